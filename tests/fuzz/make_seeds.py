#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into seeds/<target>/.

usage: make_seeds.py [FAULTS_DIR]
Small inputs of each reader's kinds: valid, damaged and hostile. The
compressed sound seeds (MP3, Ogg Vorbis, FLAC, AAC in MP4) are made with the
ffmpeg program when they are missing; FAULTS_DIR adds inputs
that once broke a reader. Files named found-* are inputs the fuzzers found,
kept as they were (each has a test of its own beside its fix).
"""
import io
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SEEDS = os.path.join(HERE, "seeds")


def put(target, name, data):
    folder = os.path.join(SEEDS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def wav(channels=1, rate=8000, frames=64, bits=16, fmt=1):
    """A PCM (fmt 1) or float (fmt 3) WAV of a short sine."""
    samples = []
    for i in range(frames):
        v = 0.5 * math.sin(2 * math.pi * 440 * i / rate)
        for _ in range(channels):
            if fmt == 3:
                samples.append(struct.pack("<f", v))
            elif bits == 8:
                samples.append(struct.pack("<B", int(128 + v * 127)))
            elif bits == 16:
                samples.append(struct.pack("<h", int(v * 32767)))
            elif bits == 24:
                samples.append(struct.pack("<i", int(v * 8388607))[:3])
            else:
                samples.append(struct.pack("<i", int(v * 2147483647)))
    data = b"".join(samples)
    block = channels * bits // 8
    header = struct.pack("<HHIIHH", fmt, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(header)) + header + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def zip_bytes(entries, method=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression=method) as archive:
        for name, data in entries:
            # A fixed date, so the seeds come out the same on every run.
            archive.writestr(zipfile.ZipInfo(name, date_time=(2025, 1, 1, 0, 0, 0)), data, compress_type=method)
    return buffer.getvalue()


def compressed_sounds():
    """MP3, Ogg Vorbis, FLAC and AAC-in-MP4 files of a tenth of a second."""
    if not shutil.which("ffmpeg"):
        return {}
    out = {}
    with tempfile.TemporaryDirectory() as tmp:
        for name, codec in (("sine.mp3", "libmp3lame"), ("sine.ogg", "libvorbis"), ("sine.flac", "flac"), ("sine.m4a", "aac")):
            kept = os.path.join(SEEDS, "audio_decode", name)
            if os.path.exists(kept):  # an encoder may number its streams at random: keep what is there
                with open(kept, "rb") as f:
                    out[name] = f.read()
                continue
            path = os.path.join(tmp, name)
            done = subprocess.run(["ffmpeg", "-v", "quiet", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.1:sample_rate=22050",
                                   "-ac", "1", "-c:a", codec, "-b:a", "32k", path])
            if done.returncode == 0:
                with open(path, "rb") as f:
                    out[name] = f.read()
    return out


def settings():
    put("settings_file", "empty-object", "{}")
    put("settings_file", "full", json.dumps({
        "version": "1.0.0", "keyboard_soundpack": "keyboard/eg-oreo", "mouse_soundpack": "mouse/ping",
        "enable_sound": True, "enable_keyboard_sound": True, "enable_mouse_sound": False, "volume": 50.0,
        "mouse_volume": 80.0, "enable_volume_boost": False, "auto_start": False, "start_minimized": False,
        "start_hidden": False, "selected_audio_device": "Built-in Audio", "enabled_keyboards": ["kbd1"],
        "enabled_mice": [], "play_on_screen_keyboard": True, "mute_while_mic_in_use": False,
        "pinned_soundpacks": ["keyboard/eg-oreo"], "soundpacks_seen": ["mouse/ping"],
        "soundpack_added_at": {"keyboard/eg-oreo": "2025-01-02T03:04:05Z"}, "theme": "dark",
        "active_theme_id": "th-0123456789abcdef0123456789abcdef", "custom_css": "", "floating_dock": True,
        "landscape_mode": False, "ambiance_is_muted": False, "ambiance_global_volume": 50.0,
        "ambiance_active_sounds": {"rain": 0.5},
        "ambiance_custom_sounds": [{"id": "c1", "name": "Mine", "file_name": "sound-00000000000000000000000000000000.mp3"}],
        "mute_mood_with_sounds": True, "auto_update": True, "enable_telemetry": False,
        "last_updated": "2025-01-02T03:04:05.123Z"}, indent=2))
    put("settings_file", "migrations", '{"keyboard_soundpack": "oreo", "mouse_soundpack": "test-mouse", "selected_audio_device": "3"}')
    put("settings_file", "wrong-types", '{"volume": "loud", "enable_sound": 1, "enabled_keyboards": {}, "keyboard_soundpack": null}')
    put("settings_file", "damaged", '{"volume": 50.0,')
    put("settings_file", "not-utf8", b'{"theme": "\xff\xfe"}')
    put("settings_file", "bom", b'\xef\xbb\xbf{}')
    put("settings_file", "duplicate-key", '{"volume": 1.0, "volume": 2.0}')
    put("settings_file", "deep", "[" * 200 + "]" * 200)


def manifest():
    put("manifest", "valid", json.dumps({
        "app": {"name": "Clackwave", "version": "0.1.0", "description": "Mechanical keyboard sound simulator",
                "build_date": "2025-01-02T03:04:05Z", "git_commit": None, "git_branch": "main", "build_type": "release"},
        "compatibility": {"min_os_version": "Linux", "supported_architectures": ["x86_64"]},
        "paths": {"config": "/d/config.json", "themes": "/d/themes.json", "soundpack_cache": "/d/soundpack_cache.json",
                  "soundpacks_dir": "/app/soundpacks", "data_dir": "/d"},
        "metadata": {"created_at": "2025-01-02T03:04:05.123Z", "last_updated": "2025-01-02T03:04:05.123456+02:00",
                     "platform": "linux"}}, indent=2))
    put("manifest", "missing-parts", '{"app": {"name": "Clackwave"}}')
    put("manifest", "bad-time", '{"metadata": {"created_at": "2025-13-40T25:61:61Z"}}')


V2_SINGLE = {"id": "p", "name": "P", "author": "me", "version": "1.0", "config_version": "2",
             "definition_method": "single", "audio_file": "sound.wav", "soundpack_type": "Keyboard",
             "options": {"recommended_volume": 0.8, "random_pitch": True},
             "definitions": {"KeyA": {"timing": [[0, 30]]}, "Space": {"timing": [[30, 60], [60, 90]]}}}
V2_MULTI = {"name": "M", "config_version": 2, "definition_method": "multi", "soundpack_type": "Mouse",
            "definitions": {"MouseLeft": {"audio_file": "a.wav", "timing": [[0, 20], [20, 40]]},
                            "MouseRight": {"audio_file": "b.wav", "timing": []}}}
V1_SINGLE = {"id": "old", "name": "Old", "sound": "sound.wav", "defines": {"30": [0, 30], "57": [30, 20]}}
V1_MULTI = {"id": "old-multi", "name": "OldMulti", "key_define_type": "multi", "defines": {"30": "1.wav", "31": "2.wav", "1": "1.wav"}}


def packs():
    put("pack_config", "v2-single", json.dumps(V2_SINGLE))
    put("pack_config", "v2-multi", json.dumps(V2_MULTI))
    put("pack_config", "v1", json.dumps(V1_SINGLE))
    put("pack_config", "newer", '{"name": "N", "config_version": "9", "definitions": {}}')
    put("pack_config", "odd-times", '{"name": "T", "audio_file": "sound.wav", "definitions": '
        '{"KeyA": {"timing": [[-5, 1e30]]}, "KeyB": {"timing": [[50, 10]]}, "KeyC": {"timing": [[0, 1e39]]}}}')
    put("pack_config", "outside-file", '{"name": "O", "definition_method": "multi", "definitions": '
        '{"KeyA": {"audio_file": "../../etc/passwd", "timing": [[0, 10]]}}}')
    put("pack_convert", "single", b"\0" + json.dumps(V1_SINGLE).encode())
    put("pack_convert", "multi", b"\0" + json.dumps(V1_MULTI).encode())
    put("pack_convert", "mouse", b"\1" + json.dumps({"id": "m", "name": "Mouse", "sound": "sound.wav", "defines": {"1": [0, 10], "2": [10, 10]}}).encode())
    put("pack_convert", "bad-sound", b"\0" + b'{"sound": 5, "defines": {"30": [0]}}')
    put("pack_convert", "outside-file", b"\0" + b'{"key_define_type": "multi", "defines": {"30": "../escape.wav"}}')


def zips():
    config = json.dumps(V2_SINGLE)
    sound = wav(frames=32)
    put("zip_install", "pack", b"\2" + zip_bytes([("config.json", config), ("sound.wav", sound)]))
    put("zip_install", "nested-stored", b"\0" + zip_bytes([("p/", ""), ("p/config.json", config), ("p/sound.wav", sound)], zipfile.ZIP_STORED))
    put("zip_install", "mouse-no-id", b"\1" + zip_bytes([("config.json", '{"name": "Mouse pack", "type": "mouse"}')]))
    put("zip_install", "traversal", b"\2" + zip_bytes([("config.json", config), ("../evil.wav", sound), ("/abs.wav", sound)]))
    put("zip_install", "two-configs", b"\2" + zip_bytes([("config.json", config), ("x/CONFIG.JSON", config)]))
    put("zip_install", "clutter", b"\2" + zip_bytes([("__MACOSX/._config.json", "x"), ("config.json", config), (".DS_Store", "")]))
    put("zip_install", "bad-id", b"\2" + zip_bytes([("config.json", '{"name": "P", "id": "a/b"}')]))


def sounds(faults):
    files = {"u8.wav": wav(bits=8), "s16-stereo.wav": wav(channels=2), "s24.wav": wav(bits=24, rate=44100),
             "s32.wav": wav(bits=32, rate=48000), "f32.wav": wav(fmt=3, bits=32), "empty-data.wav": wav(frames=0)}
    files.update(compressed_sounds())
    for name in ("huge-claimed-length.mp3", "mood-1hz.wav", "mood-24mhz.wav"):
        path = os.path.join(faults, name) if faults else ""
        if path and os.path.exists(path):
            with open(path, "rb") as f:
                files[name] = f.read()
    extensions = ["mp3", "wav", "ogg", "m4a", "flac", "WAV", "txt"]
    for name, data in sorted(files.items()):
        put("audio_decode", name, data)
        extension = name.rsplit(".", 1)[1].lower()
        put("mood_import", name, bytes([extensions.index(extension)]) + data)


def worker_lines(faults):
    lines = ["K\tkbd1\tKeyA\tdown", "K\tkbd1\tKeyA\tup", "K\t-\tShiftLeft\tdown", "K\t-\tShiftLeft\tup",
             "K\tkbd1\tControlLeft\tdown", "K\tkbd1\tAltLeft\tdown", "K\tkbd1\tKeyM\tdown", "K\tkbd1\tKeyM\tup",
             "M\tmouse1\tMouseLeft\tdown", "M\tmouse1\tMouseLeft\tup", "M\tmouse2\tMouseWheelUp\tdown",
             "K\tkbd2\tKeyB\tdown"]
    put("worker_lines", "session", b"\1" + "\n".join(lines).encode())
    put("worker_lines", "filtered", b"\6" + "\n".join(lines).encode())
    put("worker_lines", "malformed", b"\0" + b"K\tkbd1\tKeyA\n\tdown\nX\t\t\t\nK\tkbd1\tKeyA\tdown\textra\n")
    path = os.path.join(faults, "worker-line-named-UP.txt") if faults else ""
    if path and os.path.exists(path):
        with open(path, "rb") as f:
            put("worker_lines", "named-UP", b"\1" + f.read())


def command_line():
    def args(*a):
        return "\0".join(a).encode()
    put("command_line", "switches", args("/usr/bin/clackwave", "--headless", "--soundpack", "cherrymx-blue-abs",
                                         "--mouse-soundpack=mouse/ping", "--minimized"))
    put("command_line", "worker", args("clackwave", "--input-worker"))
    put("command_line", "install-link", args("clackwave", "clackwave://install/kx-0123456789abcdef0123456789abcdef"))
    put("command_line", "theme-link", args("clackwave", "CLACKWAVE://theme/th-0123456789abcdef0123456789abcdef/?x#y"))
    put("command_line", "bad-link", args("clackwave", "clackwave://install/../../x\x1b[31m" + "é" * 130))
    put("command_line", "theme-file", args("clackwave", "./my theme.KXTHEME", "--soundpack"))


def hand_over():
    put("hand_over", "fresh", b"\0\x05clackwave://install/kx-0123456789abcdef0123456789abcdef")
    put("hand_over", "old", b"\0\x7fclackwave://theme/th-0123456789abcdef0123456789abcdef")
    put("hand_over", "future", b"\0\x80clackwave://x")
    put("hand_over", "not-text", b"\0\x01\xff\xfe")
    put("hand_over", "folder", b"\1\x01")


def pack_cache():
    entry = {"id": "keyboard/a", "name": "A", "author": None, "description": None, "version": "1.0", "tags": [],
             "icon": None, "soundpack_type": "Keyboard", "folder_path": "keyboard/a", "last_modified": 1,
             "last_accessed": 1, "config_version": 2, "is_valid_v2": True, "validation_status": "valid",
             "can_be_converted": False, "last_error": None}
    mouse = dict(entry, id="mouse/b", name="B", soundpack_type="Mouse", folder_path="mouse/b", config_version=1,
                 is_valid_v2=False, validation_status="v1_needs_conversion", can_be_converted=True)
    cache = {"soundpacks": {"keyboard/a": entry, "mouse/b": mouse}, "last_scan": 1735786800,
             "cache_version": 4, "count": {"keyboard": 1, "mouse": 1}}
    put("pack_cache", "current", json.dumps(cache, indent=2))
    stale = dict(cache, soundpacks={"keyboard/a": entry})
    put("pack_cache", "stale", json.dumps(stale))
    put("pack_cache", "wrong-types", '{"soundpacks": [], "last_scan": -1, "cache_version": "4"}')
    put("pack_cache", "damaged", '{"soundpacks": {"keyboard/a": {')


def themes():
    """Theme files zipped from the starter manifests, the manifests, image references, pictures."""
    root = os.path.dirname(os.path.dirname(HERE))
    folder = os.path.join(root, "assets", "starter-themes")
    png = png_bytes()
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not name.endswith(".json"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            manifest = f.read()
        stem = name[:-5]
        put("theme_manifest", stem, manifest)
        put("theme_file", stem, zip_bytes([("theme.json", manifest)]))
    put("theme_file", "with-image", zip_bytes([("theme.json", json.dumps({"version": 1, "name": "Pic",
        "background": {"image": "bg.png"}})), ("bg.png", png)]))
    put("theme_file", "traversal", zip_bytes([("theme.json", "{}"), ("../x.png", png)]))
    for i, ref in enumerate(["/custom-images/img-0123456789abcdef0123456789abcdef.png", "/custom-images/../x.png",
                             "https://example.com/a.png", "/custom-images/a b.png", "/custom-images/con.png"]):
        put("image_path", f"ref{i}", ref)
    put("image_decode", "tiny.png", png)
    put("image_decode", "tiny.bmp", bmp_bytes())
    put("image_decode", "tiny.gif", bytes.fromhex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b"))
    put("image_decode", "huge-header.png", png[:16] + struct.pack(">II", 60000, 60000) + png[24:])


def png_bytes(width=2, height=2):
    """An RGBA PNG, one colour."""
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    rows = b"".join(b"\0" + b"\x10\x80\xf0\xff" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def bmp_bytes(width=2, height=2):
    """A 24-bit BMP."""
    row = b"\x10\x80\xf0" * width
    row += b"\0" * ((4 - len(row) % 4) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def online():
    """Release lists, library descriptions, checksum lists, release addresses."""
    release = {"tag_name": "v1.2.3", "name": "1.2.3", "body": "Notes", "published_at": "2025-01-02T03:04:05Z",
               "prerelease": False, "assets": [{"name": "Clackwave-1.2.3-x86_64.AppImage",
                                                "browser_download_url": "https://example.com/a.AppImage",
                                                "content_type": "application/octet-stream", "size": 1000}]}
    put("online_records", "releases", b"\0" + json.dumps([release]).encode())
    put("online_records", "pack", b"\1" + json.dumps({"pack": {
        "id": "kx-0123456789abcdef0123456789abcdef", "name": "P", "author": "me", "type": "keyboard",
        "category": "keyboard", "revision": 3, "checksum": "ab" * 32, "zipSize": 1234}}).encode())
    put("online_records", "theme", b"\2" + json.dumps({"theme": {
        "id": "th-0123456789abcdef0123456789abcdef", "name": "T", "author": "me", "description": "d",
        "colorsLabel": "Dark", "hasLogo": True, "hasBackground": False, "size": 99, "checksum": "cd" * 32}}).encode())
    put("online_records", "sums", b"\3" + b"Clackwave.AppImage\n" + ("ab" * 32).encode() + b"  Clackwave.AppImage\n")
    put("online_records", "tag-url", b"\3" + b"https://github.com/o/r/releases/tag/v1.2.3")


def main():
    faults = sys.argv[1] if len(sys.argv) > 1 else None
    settings()
    manifest()
    packs()
    zips()
    sounds(faults)
    worker_lines(faults)
    command_line()
    hand_over()
    pack_cache()
    themes()
    online()


if __name__ == "__main__":
    main()
