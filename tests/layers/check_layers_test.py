#!/usr/bin/env python3
"""The layer check passes a tree whose includes all go downward and fails,
naming the line, on each kind of planted upward include."""

import subprocess
import sys
import tempfile
from pathlib import Path

CHECKER = Path(__file__).resolve().parents[2] / "scripts" / "check-layers.py"

# Includes only downward or within a layer (and a mood-to-audio, shell-to-input step).
CLEAN = {
    "utils/text.h": '#include <string>\n',
    "utils/log.cpp": '#include "utils/text.h"\n#include <cstdio>\n',
    "platform/folders.h": '#include "utils/text.h"\n',
    "platform/linux/folders.cpp": '#include "platform/folders.h"\n#include <unistd.h>\n',
    "media/decoder.h": '#include "platform/folders.h"\n',
    "state/paths.h": '#include "media/decoder.h"\n#include "utils/text.h"\n',
    "libs/audio/engine.h": '#include "state/paths.h"\n',
    "libs/mood/player.cpp": '#include "libs/audio/engine.h"\n',
    "libs/input_manager.h": '#include "state/paths.h"\n',
    "libs/startup.cpp": '#include "libs/input_manager.h"\n#include "libs/mood/player.cpp"\n',
    "main.cpp": '#include "libs/startup.cpp"\n',
}

# (file planted into the clean tree, its text, words the report must contain)
PLANTED = [
    ("utils/json.cpp", '#include "state/paths.h"\n', ["src/utils/json.cpp:1", "state/paths.h"]),
    ("platform/global_hook.h", '\n#include "libs/input_manager.h"\n', ["src/platform/global_hook.h:2", "libs/"]),
    ("media/wav.cpp", '#include "state/paths.h"\n', ["src/media/wav.cpp:1", "state/"]),
    ("state/library.h", '#include "libs/audio/engine.h"\n', ["src/state/library.h:1"]),
    ("libs/audio/engine_start.cpp", '#include "libs/input_manager.h"\n', ["engine_start.cpp:1", "input subsystem"]),
    ("libs/input_worker.cpp", '#include "libs/mood/player.cpp"\n', ["input_worker.cpp:1", "mood subsystem"]),
    ("libs/audio/mixer.cpp", '#include "libs/startup.cpp"\n', ["mixer.cpp:1", "shell subsystem"]),
    ("utils/file.cpp", '#  include <fcntl.h>\n', ["src/utils/file.cpp:1", "<fcntl.h>"]),
    ("utils/view.cpp", '#include <X11/Xlib.h>\n', ["<X11/Xlib.h>"]),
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
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
