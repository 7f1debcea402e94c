#!/usr/bin/env python3
"""tools/relayout.py on a small tree of the earlier layout: files move,
namespaces take their folder's name and every use follows (qualified,
through an alias, unqualified from a namespace that moved, through a
using-directive), includes follow their files; two names that would meet
stop the run before anything is written; a second run finds nothing to do."""

import subprocess
import sys
import tempfile
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "tools" / "relayout.py"

TREE = {
    "src/utils/result.h": "#pragma once\nnamespace utils {\ntemplate<typename T> class Result { };\n}\n",
    "src/utils/text.h": "#pragma once\nnamespace utils::text {\nint trim(int x);\n}\n",
    "src/utils/text.cpp": '#include "utils/text.h"\nnamespace utils::text {\nint trim(int x) { return x; }\n}'
                          ' // namespace utils::text\n',
    # a record of the domain in utils/: it moves to state/ and loses utils as its parent
    "src/utils/config.h": '#pragma once\n#include "utils/result.h"\nnamespace utils::config {\nstruct AppConfig { };\n'
                          "Result<AppConfig> load();\n} // namespace utils::config\n",
    "src/state/config.h": '#pragma once\n#include "utils/config.h"\nnamespace state::config {\n'
                          "utils::config::AppConfig current_config();\n}\n",
    # loose files of libs/: input_* to input/, the rest to shell/
    "src/libs/input_manager.h": "#pragma once\nnamespace libs::input_manager {\nvoid init_focus_state();\n}\n",
    "src/libs/cli.h": '#pragma once\n#include "libs/input_manager.h"\nnamespace libs::cli {\n'
                      "struct CliArgs { };\nvoid use();\n}\n",
    "src/libs/cli.cpp": '#include "libs/cli.h"\n#include "utils/text.h"\n#include "state/config.h"\n'
                        "namespace libs::cli {\nnamespace im = libs::input_manager;\n"
                        "void use() { im::init_focus_state(); (void)utils::text::trim(1); "
                        "(void)state::config::current_config(); CliArgs args; (void)args; }\n}\n",
    "src/libs/shell/tray.h": '#pragma once\n#include "libs/cli.h"\nnamespace libs::shell::tray {\n'
                             "cli::CliArgs menu_items();\n}\n",
    "tests/shell/cli_test.cpp": '#include "libs/cli.h"\nusing namespace libs::cli;\n'
                                "void test() { use(); CliArgs args; (void)args; }\n",
    "cmake/tests.cmake": "add_executable(test_shell tests/shell/cli_test.cpp)\n",
}

EXPECTED = {
    "src/libs/shell/cli.h": ['#include "libs/input/input_manager.h"', "namespace libs::shell {", "struct CliArgs"],
    "src/libs/shell/cli.cpp": ["namespace libs::shell {", "libs::input::init_focus_state();", "utils::trim(1)",
                               "state::current_config()"],
    "src/libs/input/input_manager.h": ["namespace libs::input {"],
    "src/libs/shell/tray.h": ['#include "libs/shell/cli.h"', "namespace libs::shell {", "CliArgs menu_items();"],
    "src/state/app_config.h": ["namespace state {", "utils::Result<AppConfig> load();", "} // namespace state"],
    "src/state/config.h": ['#include "state/app_config.h"', "namespace state {", "AppConfig current_config();"],
    "src/utils/text.cpp": ["namespace utils {", "} // namespace utils"],
    "tests/libs/shell/cli_test.cpp": ['#include "libs/shell/cli.h"', "using namespace libs::shell;"],
    "cmake/tests.cmake": ["tests/libs/shell/cli_test.cpp"],
}
GONE = ["src/libs/cli.h", "src/libs/cli.cpp", "src/utils/config.h", "tests/shell/cli_test.cpp"]

# two file-level namespaces of one folder that declare the same name
CLASH = {
    "src/libs/shell/a.h": "#pragma once\nnamespace libs::shell::a {\nvoid open_twice();\n}\n",
    "src/libs/shell/b.h": "#pragma once\nnamespace libs::shell::b {\nvoid open_twice();\n}\n",
}


def write_tree(root: Path, files: dict):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def run(root: Path, *args):
    return subprocess.run([sys.executable, str(SCRIPT), str(root), *args], capture_output=True, text=True)


def snapshot(root: Path):
    return {p.relative_to(root).as_posix(): p.read_text() for p in sorted(root.rglob("*")) if p.is_file()}


def main() -> int:
    failures = []
    with tempfile.TemporaryDirectory() as temp:
        tree = Path(temp) / "tree"
        write_tree(tree, TREE)
        done = run(tree)
        if done.returncode != 0:
            failures.append(f"first run: exit {done.returncode}\n{done.stdout}{done.stderr}")
        for name, words in EXPECTED.items():
            path = tree / name
            if not path.exists():
                failures.append(f"{name} is missing")
                continue
            text = path.read_text()
            missing = [w for w in words if w not in text]
            if missing:
                failures.append(f"{name} lacks {missing}:\n{text}")
        for name in GONE:
            if (tree / name).exists():
                failures.append(f"{name} is still there")
        for name, text in snapshot(tree).items():
            if name.startswith("src/") and ("libs::cli" in text or "utils::config" in text or "utils::text" in text):
                failures.append(f"{name} still names an old namespace:\n{text}")

        before = snapshot(tree)
        again = run(tree)
        if again.returncode != 0 or snapshot(tree) != before:
            failures.append(f"second run changed the laid-out tree (exit {again.returncode})\n{again.stderr}")

        clash = Path(temp) / "clash"
        write_tree(clash, {**TREE, **CLASH})
        before = snapshot(clash)
        refused = run(clash)
        if refused.returncode != 1 or "libs::shell::open_twice" not in refused.stderr:
            failures.append(f"clash: exit {refused.returncode}, expected 1 naming libs::shell::open_twice\n"
                            f"{refused.stderr}")
        if snapshot(clash) != before:
            failures.append("clash: the refused run wrote to the tree")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
