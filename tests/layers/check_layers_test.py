#!/usr/bin/env python3
"""The layer check passes a tree that keeps the house rules and fails,
naming the line, on each kind of planted breach: an upward include, an
include across subsystems, a loose file in libs/, an OS header outside
platform/ (and a module's stack outside its module), a header whose
namespace is not its folder."""

import subprocess
import sys
import tempfile
from pathlib import Path

CHECKER = Path(__file__).resolve().parents[2] / "scripts" / "check-layers.py"

# Includes only downward or within a layer (and a mood-to-audio, shell-to-input
# step); OS headers in platform/ and in a module for its own stack; each
# header in its folder's namespace, with linux/ adding nothing.
CLEAN = {
    "utils/text.h": '#include <string>\n#include <unicode/utf8.h>\nnamespace utils {\nnamespace detail { }\n}\n',
    "utils/log.cpp": '#include "utils/text.h"\n#include <cstdio>\n#include <cerrno>\nnamespace utils { }\n',
    "utils/json/json.h": '// namespace utils in a comment\nnamespace utils::json {\nconst char* text = "namespace x {";\n}\n',
    "platform/folders.h": '#include "utils/text.h"\nnamespace platform { }\n',
    "platform/linux/folders.cpp": '#include "platform/folders.h"\n#include <unistd.h>\n#include <X11/Xlib.h>\n',
    "platform/linux/input_common.h": '#include <sys/stat.h>\nnamespace platform { }\n',
    "platform/linux/window_host/gtk_host.h": '#include <gtk/gtk.h>\nnamespace platform::window_host { }\n',
    "media/decoder.h": '#include "platform/folders.h"\nnamespace media {\nstruct Decoder { };\n}\n',
    "media/ffmpeg/ffmpeg_module.h": 'namespace media::ffmpeg { }\n',
    "media/ffmpeg/ffmpeg_decoder.cpp": '#include <libavformat/avformat.h>\n#include <unistd.h>\n',
    "state/paths.h": '#include "media/decoder.h"\n#include "utils/text.h"\nnamespace state { }\n',
    "state/soundpack_library/archive/zip_archive.cpp": '#include <archive.h>\n#include <archive_entry.h>\n',
    "libs/audio/engine/engine.h": '#include "state/paths.h"\nnamespace libs::audio::engine { }\n',
    "libs/mood/player.cpp": '#include "libs/audio/engine/engine.h"\n',
    "libs/input/input_manager.h": '#include "state/paths.h"\nnamespace libs::input { }\n',
    "libs/online/http_module/http_curl.cpp": '#include <curl/curl.h>\n',
    "libs/shell/startup.cpp": '#include "libs/input/input_manager.h"\n#include "libs/mood/player.cpp"\n',
    "bridge/bridge.h": 'namespace bridge {\nnamespace sound { }\n}\n',
    "main.cpp": '#include "libs/shell/startup.cpp"\n#include <csignal>\n',
}

# (file planted into the clean tree, its text, words the report must contain)
PLANTED = [
    ("utils/json.cpp", '#include "state/paths.h"\n', ["src/utils/json.cpp:1", "state/paths.h"]),
    ("platform/global_hook.h", '\n#include "libs/input/input_manager.h"\n', ["src/platform/global_hook.h:2", "libs/"]),
    ("media/wav.cpp", '#include "state/paths.h"\n', ["src/media/wav.cpp:1", "state/"]),
    ("state/library.h", '#include "libs/audio/engine/engine.h"\n', ["src/state/library.h:1"]),
    ("libs/audio/engine/engine_start.cpp", '#include "libs/input/input_manager.h"\n',
     ["engine_start.cpp:1", "input subsystem"]),
    ("libs/input/input_worker.cpp", '#include "libs/mood/player.cpp"\n', ["input_worker.cpp:1", "mood subsystem"]),
    ("libs/audio/mixer.cpp", '#include "libs/shell/startup.cpp"\n', ["mixer.cpp:1", "shell subsystem"]),
    # a loose file in libs/
    ("libs/cli.h", 'namespace libs { }\n', ["src/libs/cli.h", "no loose files"]),
    # OS headers outside platform/, in every layer
    ("utils/file.cpp", '#  include <fcntl.h>\n', ["src/utils/file.cpp:1", "<fcntl.h>"]),
    ("utils/view.cpp", '#include <X11/Xlib.h>\n', ["<X11/Xlib.h>", "X11"]),
    ("media/probe.cpp", '\n#include <sys/stat.h>\n', ["src/media/probe.cpp:2", "POSIX", "<sys/stat.h>"]),
    ("state/json_store.cpp", '#include <unistd.h>\n', ["src/state/json_store.cpp:1", "<unistd.h>"]),
    ("libs/shell/deep_link.cpp", '#include <sys/stat.h>\n', ["deep_link.cpp:1", "<sys/stat.h>"]),
    ("libs/shell/tray.cpp", '#include <gtk/gtk.h>\n', ["tray.cpp:1", "GTK"]),
    ("libs/shell/opener.cpp", '#include <gio/gio.h>\n', ["opener.cpp:1", "GLib"]),
    ("libs/audio/output.cpp", '#include <SDL2/SDL.h>\n', ["output.cpp:1", "SDL"]),
    ("libs/audio/mic.cpp", '#include <pulse/pulseaudio.h>\n', ["mic.cpp:1", "libpulse"]),
    ("bridge/app.cpp", '#include <sys/utsname.h>\n', ["src/bridge/app.cpp:1", "<sys/utsname.h>"]),
    ("main2.cpp", '#include <pthread.h>\n', ["src/main2.cpp:1", "<pthread.h>"]),
    # a module's stack is its own: not in the layer around it, not in another module
    ("libs/online/http.cpp", '#include <curl/curl.h>\n', ["src/libs/online/http.cpp:1", "libcurl"]),
    ("state/soundpack_library/zip_reader.cpp", '#include <archive.h>\n', ["zip_reader.cpp:1", "libarchive"]),
    ("media/decoder.cpp", '#include <libavcodec/avcodec.h>\n', ["src/media/decoder.cpp:1", "FFmpeg"]),
    ("media/ffmpeg/extra.cpp", '#include <curl/curl.h>\n', ["src/media/ffmpeg/extra.cpp:1", "libcurl"]),
    ("media/ffmpeg/window.cpp", '#include <gtk/gtk.h>\n', ["src/media/ffmpeg/window.cpp:1", "GTK"]),
    # namespaces: a file-level sub-namespace, another layer's namespace, one
    # left over from another folder, the global namespace's own name
    ("libs/shell/tray.h", '#pragma once\nnamespace libs::shell::tray {\n}\n',
     ["src/libs/shell/tray.h:2", "libs::shell::tray", "libs::shell"]),
    ("media/wav.h", 'namespace libs::audio::engine { }\n', ["src/media/wav.h:1", "whose namespace is media"]),
    ("libs/themes/theme_file.h", '// a look\n\nnamespace utils::theme_share {\n}\n',
     ["src/libs/themes/theme_file.h:3", "utils::theme_share"]),
    ("state/json_store.h", 'namespace state { }\nnamespace json_store { }\n',
     ["src/state/json_store.h:2", "json_store"]),
    ("platform/linux/audio_module.h", 'namespace platform::audio_module { }\n',
     ["audio_module.h:1", "whose namespace is platform"]),
    ("state/soundpack_library/archive/zip_module.h", 'namespace state::soundpack_library::zip_module { }\n',
     ["zip_module.h:1", "state::soundpack_library::archive"]),
]


def write_tree(root: Path, files: dict):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def check(root: Path):
    run = subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True, text=True)
    return run.returncode, run.stderr


def main() -> int:
    failures = []
    with tempfile.TemporaryDirectory() as temp:
        clean = Path(temp) / "clean"
        write_tree(clean, CLEAN)
        code, report = check(clean)
        if code != 0:
            failures.append(f"clean tree: exit {code}\n{report}")
        for index, (name, text, words) in enumerate(PLANTED):
            tree = Path(temp) / f"planted{index}"
            write_tree(tree, {**CLEAN, name: text})
            code, report = check(tree)
            if code != 1:
                failures.append(f"{name}: exit {code}, expected 1\n{report}")
            missing = [word for word in words if word not in report]
            if missing:
                failures.append(f"{name}: report lacks {missing}\n{report}")
            if len(report.strip().splitlines()) != 2:
                failures.append(f"{name}: expected one problem and the summary\n{report}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
