#!/usr/bin/env python3
"""The house rules of src/: folders are layers and namespaces.

- Includes go downward or stay in their layer. Layers, bottom to top: utils,
  platform, media, state, libs, bridge, and the files directly in src/
  (main.cpp). Inside libs/ each subsystem includes only itself and the
  subsystems listed for it below.
- src/libs/ holds folders only, one per subsystem.
- OS and desktop headers (POSIX, X11, GTK, GLib, WebKitGTK, SDL, libpulse,
  libcurl, libarchive, FFmpeg, libpng) are included only in src/platform/,
  where every OS facility sits behind a small header. A private module's
  folder (one of MODULES: a library the program opens with dlopen, behind a
  table header of its own) may include the headers of the one library stack
  it wraps and the POSIX headers it hands that stack files with.
- A header's namespace is its folder path, with linux/ (the implementations
  of its parent's headers) adding nothing: src/libs/themes/x.h is
  libs::themes, src/platform/linux/window_host/x.h is platform::window_host.
  A header may nest namespaces inside its own.

    scripts/check-layers.py [SOURCE_ROOT]     (default: the repository's src/)
"""

import re
import sys
from pathlib import Path

LAYERS = ["utils", "platform", "media", "state", "libs", "bridge", "main"]

# libs/ subsystems: (name, subsystems it may include).
SUBSYSTEMS = {
    "input": (),
    "audio": (),
    "mood": ("audio",),
    # A theme export downloads its images through the online services' HTTP client.
    "themes": ("online",),
    "online": (),
    # The shell wires the others together.
    "shell": ("input", "audio", "mood", "themes", "online"),
}

POSIX = re.compile(
    r"^(unistd|fcntl|dirent|poll|signal|spawn|dlfcn|pthread|termios|syslog|pwd|grp|sched|semaphore|netdb|"
    r"libgen|fnmatch|glob|wordexp|utime|ftw|aio|mqueue)\.h$|^(sys|linux|netinet|arpa)/"
)
STACKS = {
    "X11": re.compile(r"^X11/"),
    "GTK": re.compile(r"^(gtk|gdk|webkit2?|libdbusmenu-[\w.-]+)/"),
    "GLib": re.compile(r"^(glib|gio|gobject|gmodule)(/|\.h$|-object\.h$)|^glib-object\.h$|^gdk-pixbuf/"),
    "SDL": re.compile(r"^SDL2?(/|\.h$)"),
    "libpulse": re.compile(r"^pulse/"),
    "libcurl": re.compile(r"^curl/"),
    "libarchive": re.compile(r"^archive(_entry)?\.h$"),
    "FFmpeg": re.compile(r"^lib(av\w*|sw\w+|postproc)/"),
    "libpng": re.compile(r"^png\.h$"),
}
# Module folders (inside src/) and the library stack each wraps.
MODULES = {
    "media/ffmpeg": "FFmpeg",
    "state/soundpack_library/archive": "libarchive",
    "libs/online/http_module": "libcurl",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
NAMESPACE = re.compile(r"\b(inline\s+)?namespace\s+([A-Za-z_][\w:]*)\s*\{|\bnamespace\s*\{|[{}]")


def layer_of(relative: str) -> str:
    head = relative.split("/", 1)[0]
    return head if "/" in relative and head in LAYERS else "main"


def subsystem_of(relative: str):
    """The libs/ subsystem of a path inside src/ (None outside libs/ or for a loose file)."""
    parts = relative.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "libs" else None


def folder_namespace(relative: str) -> str:
    return "::".join(p for p in relative.split("/")[:-1] if p != "linux")


def os_header_stack(target: str):
    if POSIX.search(target):
        return "POSIX"
    for stack, pattern in STACKS.items():
        if pattern.search(target):
            return stack
    return None


def module_of(relative: str):
    for folder, stack in MODULES.items():
        if relative.startswith(folder + "/"):
            return folder, stack
    return None


def code_only(text: str) -> str:
    """The text without comments, string and character literals and
    preprocessor lines (kept as blank lines, so line numbers stay)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == "#" and (i == 0 or text[text.rfind("\n", 0, i) + 1:i].strip() == ""):
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0 or text[k - 1] != "\\":
                    break
                j = k + 1
            k = n if k < 0 else k
            out.append("\n" * text.count("\n", i, k))
            i = k
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^()\\ ]{0,16})\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                end = n if end < 0 else end + len(m.group(1)) + 2
                out.append("\n" * text.count("\n", i, end))
                i = end
            else:
                out.append(c)
                i += 1
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(" ")
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def top_level_namespaces(text: str):
    """(line, name) of each namespace a header opens at file level."""
    code = code_only(text)
    depth = 0
    for m in NAMESPACE.finditer(code):
        token = m.group(0)
        if token == "}":
            depth = max(0, depth - 1)
            continue
        if depth == 0 and m.group(2):
            yield code.count("\n", 0, m.start()) + 1, m.group(2)
        depth += 1


def problems_in(root: Path):
    libs = root / "libs"
    if libs.is_dir():
        for path in sorted(libs.iterdir()):
            if path.is_file():
                yield f"src/libs/{path.name}: src/libs/ holds one folder per subsystem, no loose files"
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".c", ".cpp") or not path.is_file():
            continue
        source = path.relative_to(root).as_posix()
        layer = layer_of(source)
        text = path.read_text(errors="replace")
        module = module_of(source)
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, target = match.groups()
            where = f"src/{source}:{number}"
            if kind == "<":
                stack = os_header_stack(target)
                if stack is None or layer == "platform":
                    continue
                if module and stack in ("POSIX", module[1]):
                    continue
                yield f"{where}: the {stack} header <{target}> belongs behind a header of src/platform/"
                continue
            target_layer = layer_of(target)
            if LAYERS.index(target_layer) > LAYERS.index(layer):
                yield f"{where}: {layer}/ includes {target}, which lies above it in {target_layer}/"
            elif layer == target_layer == "libs":
                own, other = subsystem_of(source), subsystem_of(target)
                if own and other and own != other and other not in SUBSYSTEMS.get(own, ()):
                    yield f"{where}: the {own} subsystem includes {target} of the {other} subsystem"
        if path.suffix in (".h", ".hpp") and "/" in source:
            expected = folder_namespace(source)
            for number, name in top_level_namespaces(text):
                if name != expected:
                    yield f"src/{source}:{number}: namespace {name} in a header of src/{source.rsplit('/', 1)[0]}/, " \
                          f"whose namespace is {expected}"


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "src"
    if not root.is_dir():
        print(f"check-layers: no folder {root}", file=sys.stderr)
        return 2
    found = list(problems_in(root))
    for problem in found:
        print(problem, file=sys.stderr)
    if found:
        print(f"check-layers: {len(found)} problem(s) with the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
