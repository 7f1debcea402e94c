#!/usr/bin/python3
"""How a pack's strokes change over time, beside real recordings of a keyboard.

    bench/soundshape.py STAGE_DIR [--reference DIR] [--pack ID]...

Prints one row per keyboard pack (and the reference) with medians over its keys:

  top of the spectrum  con: spectral contrast 12.8-20 kHz (dB, amplitude quantiles of 2 %,
                       frame by frame over the first 50 ms); 16-18 .. 22-24: the power of
                       those 2 kHz bands in the letters' mean spectrum, dB re the whole
  tail                 c5: centroid of the first 5 ms (kHz); c20-40: of 20-40 ms after the
                       onset; oct: the change between them in octaves (< 0: it darkens)
  body                 low: the share of 100-400 Hz in the first 50 ms, dB
  time                 att / tc: attack 10-90 % of the 0.25 ms RMS envelope and its
                       temporal centroid (energy, first 50 ms), ms, for presses and releases;
                       r-p: release minus press centroid, octaves (< 0: releases darker)
  spread               lvl, brt, spc, tim: key-to-key spread of the letters' level (dB SD),
                       brightness (SD of log2 centroid), spectrum (mean SD of third-octave
                       bands) and timing (SD of the temporal centroid), each divided by the
                       reference's own

Needs Debian's python3-numpy, python3-scipy and python3-soundfile; the reference is the
recordings of Debian's bucklespring-data (/usr/share/buckle/wav).
"""
from __future__ import annotations

import argparse
import json
import math
import sys
from pathlib import Path

import numpy as np
import soundfile as sf
from scipy.signal import resample_poly

RATE = 48000
LETTERS = ["Key" + c for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"]
DEFAULT_REFERENCE = Path("/usr/share/buckle/wav")
# Linux key codes of the letters, as the reference files are named.
LETTER_CODES = dict(zip("QWERTYUIOP", range(0x10, 0x1A)))
LETTER_CODES.update(zip("ASDFGHJKL", range(0x1E, 0x27)))
LETTER_CODES.update(zip("ZXCVBNM", range(0x2C, 0x33)))


def to_rate(x: np.ndarray, rate: int) -> np.ndarray:
    if rate == RATE:
        return x
    g = math.gcd(RATE, rate)
    return resample_poly(x, RATE // g, rate // g)


def load_pack(folder: Path) -> dict[str, tuple[np.ndarray, np.ndarray]]:
    config = json.loads((folder / "config.json").read_text())
    data, rate = sf.read(str(folder / config["audio_file"]), dtype="float64", always_2d=True)
    audio = to_rate(data.mean(axis=1), rate)
    keys = {}
    for name, d in config["definitions"].items():
        (a, b), (c, e) = d["timing"]
        cut = lambda s, t: audio[int(round(s * RATE / 1000)):int(round(t * RATE / 1000))]
        keys[name] = (cut(a, b), cut(c, e))
    return keys


def load_reference(folder: Path) -> dict[str, tuple[np.ndarray, np.ndarray]]:
    keys = {}
    for letter, code in LETTER_CODES.items():
        pair = []
        for which in (1, 0):
            path = folder / ("%02x-%d.wav" % (code, which))
            if not path.is_file():
                break
            data, rate = sf.read(str(path), dtype="float64", always_2d=True)
            pair.append(to_rate(data.mean(axis=1), rate))
        if len(pair) == 2:
            keys["Key" + letter] = (pair[0], pair[1])
    return keys


def ms(n: float) -> int:
    return int(round(n * RATE / 1000))


def onset(x: np.ndarray) -> int:
    a = np.abs(x)
    return int(np.argmax(a >= 0.1 * a.max()))


def segment(x: np.ndarray, start_ms: float, end_ms: float) -> np.ndarray:
    """From start_ms to end_ms after the onset (negative: before it), zero-padded."""
    o = onset(x)
    a, b = o + ms(start_ms), o + ms(end_ms)
    seg = x[max(a, 0):max(b, 0)]
    seg = np.concatenate([np.zeros(max(0, -a)), seg])
    return np.concatenate([seg, np.zeros(b - a - len(seg))])


def spectrum(seg: np.ndarray, size: int = 4096):
    """Power spectrum of a short segment under a Hann window; (Hz, power)."""
    w = np.hanning(len(seg))
    return np.fft.rfftfreq(size, 1 / RATE), np.abs(np.fft.rfft(seg * w, size)) ** 2


def welch(seg: np.ndarray, frame=1024, hop=256, size=4096):
    frames = np.lib.stride_tricks.sliding_window_view(seg, frame)[::hop] * np.hanning(frame)
    return np.fft.rfftfreq(size, 1 / RATE), np.mean(np.abs(np.fft.rfft(frames, size, axis=1)) ** 2, axis=0)


def centroid(f, p, lo=50.0, hi=20000.0) -> float:
    sel = (f >= lo) & (f <= hi)
    return float(np.sum(f[sel] * p[sel]) / (np.sum(p[sel]) + 1e-30))


def contrast_db(x: np.ndarray, lo=12800.0, hi=20000.0, quantile=0.02) -> float:
    """Peak-to-valley of the amplitude spectrum in lo..hi, frame by frame over the first
    50 ms: the top and bottom `quantile` of the bins, 10 log10 of their means' ratio."""
    seg = segment(x, -1.0, 50.0)
    frames = np.lib.stride_tricks.sliding_window_view(seg, 1024)[::256] * np.hanning(1024)
    f = np.fft.rfftfreq(1024, 1 / RATE)
    mag = np.abs(np.fft.rfft(frames, axis=1))[:, (f >= lo) & (f < hi)]
    k = max(1, int(round(quantile * mag.shape[1])))
    s = np.sort(mag, axis=1)
    valley, peak = s[:, :k].mean(axis=1), s[:, -k:].mean(axis=1)
    energy = np.sum(mag ** 2, axis=1)
    keep = energy > 1e-6 * energy.max()
    return float(np.mean(10 * np.log10((peak[keep] + 1e-20) / (valley[keep] + 1e-20))))


def envelope(x: np.ndarray):
    """0.25 ms RMS envelope every 0.05 ms, with 1 ms of silence ahead; (ms, amplitude)."""
    y = np.concatenate([np.zeros(ms(1.0)), x])
    n, hop = ms(0.25), ms(0.05)
    c = np.concatenate([[0.0], np.cumsum(y * y)])
    starts = np.arange(0, len(y) - n, hop)
    e = np.sqrt(np.maximum(c[starts + n] - c[starts], 0) / n)
    return (starts + n / 2) / RATE * 1000 - 1.0, e


def attack_and_centre(x: np.ndarray) -> tuple[float, float]:
    t, e = envelope(x)
    top = e.max()
    first = int(np.argmax(e >= 0.1 * top))
    ninety = int(np.argmax(e >= 0.9 * top))
    window = (t >= t[first]) & (t <= t[first] + 50.0)
    power = e[window] ** 2
    tc = float(np.sum((t[window] - t[first]) * power) / np.sum(power))
    return float(t[ninety] - t[first]), tc


THIRDS = 1000.0 * 2.0 ** (np.arange(-8, 12) / 3.0)


def thirds_db(f, p) -> np.ndarray:
    edge = 2 ** (1 / 6)
    bands = np.array([np.sum(p[(f >= c / edge) & (f < c * edge)]) for c in THIRDS])
    return 10 * np.log10(bands / (bands.sum() + 1e-30) + 1e-12)


def stroke(x: np.ndarray) -> dict:
    body = segment(x, -1.0, 50.0)
    f, p = welch(body)
    f5, p5 = spectrum(segment(x, 0.0, 5.0))
    f20, p20 = spectrum(segment(x, 20.0, 40.0))
    att, tc = attack_and_centre(x)
    total = np.sum(p[(f >= 20) & (f <= 24000)])
    return {
        "contrast": contrast_db(x),
        "c5": centroid(f5, p5),
        "c20": centroid(f20, p20),
        "low": 10 * math.log10(np.sum(p[(f >= 100) & (f < 400)]) / total + 1e-12),
        "att": att,
        "tc": tc,
        "centroid": centroid(f, p),
        "level": 10 * math.log10(np.sum(body ** 2) + 1e-20),
        "thirds": thirds_db(f, p),
        "power": p / (total + 1e-30),
        "f": f,
    }


def spread(strokes: list[dict]) -> list[float]:
    """Level (dB), brightness (octaves), spectrum (dB) and timing (ms) key to key."""
    return [float(np.std([v["level"] for v in strokes])),
            float(np.std([math.log2(v["centroid"]) for v in strokes])),
            float(np.mean(np.std([v["thirds"] for v in strokes], axis=0))),
            float(np.std([v["tc"] for v in strokes]))]


def pack_row(keys: dict) -> dict:
    letters = [k for k in LETTERS if k in keys]
    names = list(keys)
    press = {k: stroke(keys[k][0]) for k in names}
    release = {k: stroke(keys[k][1]) for k in names if keys[k][1] is not None and len(keys[k][1])}
    med = lambda d, key: float(np.median([v[key] for v in d.values()]))
    f = press[letters[0]]["f"]
    mean = np.mean([press[k]["power"] for k in letters], axis=0)
    whole = np.sum(mean[(f >= 20) & (f <= 24000)])
    top = [10 * math.log10(np.sum(mean[(f >= lo) & (f < lo + 2000)]) / whole + 1e-12)
           for lo in (16000, 18000, 20000, 22000)]
    lp = [press[k] for k in letters]
    return {
        "contrast": med(press, "contrast"),
        "top": top,
        "c5": med(press, "c5"),
        "c20": med(press, "c20"),
        "oct": float(np.median([math.log2(v["c20"] / v["c5"]) for v in press.values()])),
        "low": med(press, "low"),
        "att": med(press, "att"),
        "tc": med(press, "tc"),
        "ratt": med(release, "att"),
        "rtc": med(release, "tc"),
        "rp": float(np.median([math.log2(release[k]["centroid"] / press[k]["centroid"])
                               for k in release])),
        "spread": spread(lp) + spread([release[k] for k in letters if k in release]),
    }


HEAD = ("pack                       con 16-18 18-20 20-22 22-24    c5 c20-40   oct   low"
        "   att    tc  ratt   rtc   r-p | press: lvl brt spc tim | release: lvl brt spc tim")
UNITS = ("                            dB    dB    dB    dB    dB   kHz    kHz          dB"
         "    ms    ms    ms    ms   oct | spread key to key, x the reference's own")


def line(name: str, r: dict, ref: dict | None) -> str:
    rel = [a / b if ref else float("nan") for a, b in zip(r["spread"], ref["spread"] if ref else r["spread"])]
    return ("%-24s %5.1f %s %5.2f %6.2f %5.2f %5.1f %5.2f %5.2f %5.2f %5.2f %5.2f |"
            "        %s |          %s" % (
                name, r["contrast"], " ".join("%5.1f" % v for v in r["top"]), r["c5"] / 1000,
                r["c20"] / 1000, r["oct"], r["low"], r["att"], r["tc"], r["ratt"], r["rtc"], r["rp"],
                " ".join("%3.1f" % v for v in rel[:4]), " ".join("%3.1f" % v for v in rel[4:])))


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("stage", type=Path)
    ap.add_argument("--reference", type=Path, default=DEFAULT_REFERENCE)
    ap.add_argument("--pack", action="append", default=[])
    args = ap.parse_args()
    folder = args.stage / "soundpacks" / "keyboard"
    if not folder.is_dir():
        print("soundshape: no %s" % folder, file=sys.stderr)
        return 2
    ref_keys = load_reference(args.reference)
    ref = pack_row(ref_keys) if ref_keys else None
    print(HEAD)
    print(UNITS)
    for d in sorted(folder.iterdir()):
        if args.pack and d.name not in args.pack:
            continue
        print(line(d.name, pack_row(load_pack(d)), ref))
    if ref:
        print(line("reference (real)", ref, ref))
        for which, values in (("presses", ref["spread"][:4]), ("releases", ref["spread"][4:])):
            print("reference spread of %s: level %.2f dB, brightness %.2f oct, spectrum %.2f dB, "
                  "timing %.2f ms" % (which, *values))
    else:
        print("no reference recordings in %s (apt-get install bucklespring-data)" % args.reference)
    return 0


if __name__ == "__main__":
    sys.exit(main())
