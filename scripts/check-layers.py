#!/usr/bin/env python3
"""Fails when a source file under src/ includes a file of a higher layer.

Layers, bottom to top: utils, platform, media, state, libs, bridge, and the
files directly in src/ (main.cpp). A file includes only its own layer or a
lower one. Inside libs/ each subsystem includes only itself and the
subsystems listed for it below. utils/ stays pure: no OS headers.

    scripts/check-layers.py [SOURCE_ROOT]     (default: the repository's src/)
"""

import re
import sys
from pathlib import Path

LAYERS = ["utils", "platform", "media", "state", "libs", "bridge", "main"]

# libs/ subsystems: (name, path prefixes inside src/, subsystems it may include).
# A libs/ file matching no prefix belongs to the shell, which wires the others.
SUBSYSTEMS = [
    ("input", ("libs/input_", "libs/rawinput_", "libs/focused_input_"), ()),
    ("audio", ("libs/audio/",), ()),
    ("mood", ("libs/mood/",), ("audio",)),
    # A theme export downloads its images through the online services' HTTP client.
    ("themes", ("libs/themes/",), ("online",)),
    ("online", ("libs/online/",), ()),
]
SHELL = ("shell", (), ("input", "audio", "mood", "themes", "online"))

OS_HEADERS = re.compile(
    r"^(unistd|fcntl|dirent|poll|signal|spawn|dlfcn|pthread|termios|syslog)\.h$"
    r"|^(sys|linux|X11|SDL2?|pulse|libav\w*|gio|glib|gtk|gdk|webkit2?)/"
)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(relative: str) -> str:
    head = relative.split("/", 1)[0]
    return head if "/" in relative and head in LAYERS else "main"


def subsystem_of(relative: str):
    for entry in SUBSYSTEMS:
        if relative.startswith(entry[1]):
            return entry
    return SHELL


def problems_in(root: Path):
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".c", ".cpp") or not path.is_file():
            continue
        source = path.relative_to(root).as_posix()
        layer = layer_of(source)
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, target = match.groups()
            where = f"src/{source}:{number}"
            if kind == "<":
                if layer == "utils" and OS_HEADERS.search(target):
                    yield f"{where}: utils/ is pure but includes the OS header <{target}>"
                continue
            target_layer = layer_of(target)
            if LAYERS.index(target_layer) > LAYERS.index(layer):
                yield f"{where}: {layer}/ includes {target}, which lies above it in {target_layer}/"
            elif layer == target_layer == "libs":
                own, target_own = subsystem_of(source), subsystem_of(target)
                if own[0] != target_own[0] and target_own[0] not in own[2]:
                    yield f"{where}: the {own[0]} subsystem includes {target} of the {target_own[0]} subsystem"


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "src"
    if not root.is_dir():
        print(f"check-layers: no folder {root}", file=sys.stderr)
        return 2
    found = list(problems_in(root))
    for problem in found:
        print(problem, file=sys.stderr)
    if found:
        print(f"check-layers: {len(found)} include(s) against the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
