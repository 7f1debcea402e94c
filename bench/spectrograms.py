#!/usr/bin/python3
"""Spectrograms and listening files of every built-in pack beside real recordings:
   bench/spectrograms.py STAGE_DIR [OUT_DIR] [--reference DIR]

Writes to OUT_DIR (default: the current folder), all panels on the same axes and one
colour scale:
  spectrogram_10keys_side_by_side.png  ten strokes (press and release) of the reference and
                                       of every keyboard pack, ten clicks of every mouse pack
  spectrogram_10keys_logfreq.png       the same on a log frequency axis
  spectrogram_first_press_zoom.png     the first 50 ms of the first press, close up
  listen_<source>.wav                  ten seconds of typing through each source
Needs Debian's python3-numpy, python3-scipy, python3-soundfile and python3-matplotlib;
the reference is the recordings of Debian's bucklespring-data.
"""
import argparse
import sys
from pathlib import Path

import numpy as np
import soundfile as sf

sys.path.insert(0, str(Path(__file__).resolve().parent))
import soundshape  # noqa: E402

import matplotlib  # noqa: E402
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

SR = soundshape.RATE
WORD = ["KeyT", "KeyH", "KeyE", "KeyQ", "KeyU", "KeyI", "KeyC", "KeyK", "KeyB", "KeyR"]
CLICKS = ["MouseLeft"] * 6 + ["MouseRight", "MouseLeft", "MouseRight", "MouseLeft"]
DUR = 1.45
COLUMNS = 4


def mix(events, bank, dur):
    out = np.zeros(int(dur * SR) + SR)
    for t, k, ev in events:
        x = bank[k][ev]
        if x is None:
            continue
        i = int(round(t * SR))
        out[i:i + len(x)] += x[:len(out) - i]
    return out[:int(dur * SR)]


def spec(x, nfft, hop):
    win = np.hanning(nfft)
    nfr = 1 + (len(x) - nfft) // hop
    fr = np.stack([x[i * hop:i * hop + nfft] * win for i in range(nfr)])
    power = np.abs(np.fft.rfft(fr, axis=1)) ** 2 / (win ** 2).sum() * 2
    return 10 * np.log10(power + 1e-14).T


def figure(panels, nfft, hop, fname, tmax, title, t0=0.0, fmax=24000, logf=False):
    shown = [spec(x[int(t0 * SR):int((t0 + tmax) * SR) + nfft], nfft, hop) for _, x in panels]
    vmax = max(s.max() for s in shown)
    vmin = vmax - 90
    rows = (len(panels) + COLUMNS - 1) // COLUMNS
    fig, axs = plt.subplots(rows, COLUMNS, figsize=(3.4 * COLUMNS, 3.6 * rows), sharey=True, squeeze=False)
    for ax in axs.flat[len(panels):]:
        ax.axis("off")
    im = None
    for ax, (name, _), s in zip(axs.flat, panels, shown):
        tt = (np.arange(s.shape[1]) * hop + nfft / 2) / SR * (1000 if tmax < 0.5 else 1)
        ff = np.arange(s.shape[0]) * SR / nfft
        im = ax.pcolormesh(tt, ff / 1000, s, vmin=vmin, vmax=vmax, cmap="magma", shading="auto")
        ax.set_title(name, fontsize=9)
        ax.set_xlabel("ms" if tmax < 0.5 else "s", fontsize=8)
        ax.set_ylim(0.05 if logf else 0, fmax / 1000)
        if logf:
            ax.set_yscale("log")
    for row in axs:
        row[0].set_ylabel("kHz")
    fig.colorbar(im, ax=axs, label="dB (one scale for all panels)", shrink=0.6)
    fig.suptitle(title)
    fig.savefig(fname, dpi=80)
    plt.close(fig)


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("stage", type=Path)
    ap.add_argument("out", type=Path, nargs="?", default=Path("."))
    ap.add_argument("--reference", type=Path, default=soundshape.DEFAULT_REFERENCE)
    args = ap.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)

    sets = {}
    reference = soundshape.load_reference(args.reference)
    if reference:
        sets["reference"] = reference
    else:
        print("no reference recordings in %s (apt-get install bucklespring-data)" % args.reference)
    kinds = {}
    for kind in ("keyboard", "mouse"):
        for d in sorted((args.stage / "soundpacks" / kind).iterdir()):
            sets[d.name] = soundshape.load_pack(d)
            kinds[d.name] = kind

    # Ten consecutive keystrokes, the same timing for every source.
    rng = np.random.default_rng(11)
    ev10, t = [], 0.05
    for k in WORD:
        dwell = rng.uniform(0.07, 0.11)
        ev10 += [(t, k, 0), (t + dwell, k, 1)]
        t += 0.125 * np.exp(rng.normal(0, 0.2))
    evm = [(a, CLICKS[i // 2], e) for i, (a, k, e) in enumerate(ev10)]
    panels = []
    for name, bank in sets.items():
        if kinds.get(name) == "mouse":
            panels.append(("mouse: %s" % name, mix(evm, bank, DUR)))
        else:
            panels.append(("reference (real recordings)" if name == "reference" else name, mix(ev10, bank, DUR)))

    figure(panels, 1024, 128, str(args.out / "spectrogram_10keys_side_by_side.png"), DUR,
           "10 keystrokes (press+release), same timing, STFT 1024/128, linear 0-24 kHz")
    figure(panels, 1024, 128, str(args.out / "spectrogram_10keys_logfreq.png"), DUR,
           "10 keystrokes, log frequency 50 Hz-24 kHz", logf=True)
    figure(panels, 128, 4, str(args.out / "spectrogram_first_press_zoom.png"), 0.05,
           "first press (KeyT / MouseLeft) close-up: 50 ms from 2 ms before the press, STFT 128/4",
           t0=0.048)

    # Ten seconds of random letters, about 8 keys a second, with a human's jitter.
    rng = np.random.default_rng(5)
    letters = list(soundshape.LETTERS)
    evs, t = [], 0.3
    while t < 9.7:
        k = letters[rng.integers(len(letters))]
        dwell = float(np.clip(rng.normal(0.09, 0.02), 0.05, 0.15))
        evs += [(t, k, 0), (t + dwell, k, 1)]
        gap = 0.112 * np.exp(rng.normal(0, 0.3))
        if rng.random() < 0.05:
            gap += rng.uniform(0.1, 0.25)  # a pause between words
        t += gap
    keys = len(evs) // 2
    for name, bank in sets.items():
        if kinds.get(name) == "mouse":
            continue
        y = mix(evs, bank, 10.0)
        top = np.abs(y).max()
        gain = min(1.0, 0.97 / top)
        sf.write(str(args.out / ("listen_%s.wav" % name)), y * gain, SR, subtype="PCM_16")
        print("listen_%s.wav: %d keys in 10 s (%.1f/s), peak %.2f, gain %.1f dB"
              % (name, keys, keys / 10, top, 20 * np.log10(gain)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
