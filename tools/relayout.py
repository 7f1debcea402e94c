#!/usr/bin/env python3
"""Lays a tree of this project out as folders = layers = namespaces (see
docs/layout.md), and does it again on a tree written before the move: a
tree already laid out is left as it is.

    tools/relayout.py [ROOT] [--dry-run] [--verbose]

One run:
- moves the files of src/ and tests/ where the tables below say (loose files
  of src/libs/ into libs/input/ or libs/shell/, the domain records of utils/
  into state/, each private module into a folder of its own, tests/ to the
  mirror of src/), with git mv in a git tree;
- rewrites the includes, and the moved paths that comments, string literals,
  CMake files, scripts and documents name;
- gives every namespace of src/ its folder's name (a test helper's: test),
  merges what a header's blocks now share, and rewrites every use of a name
  whose namespace changed, qualified or not, in src/, tests/, bench/ and
  tools/, through namespace aliases, using-declarations and -directives,
  macros and the code generators' strings;
- gathers what one end-to-end test module takes from another into
  tests/e2e/support/.
It writes nothing while it finds a problem: two declarations that would meet
under one name in their new namespace (RENAMES names one anew, OVERLOADS
lets functions meet on purpose), a function declared in headers of two
folders, a .cpp block that defines names of two folders (BLOCKS), a name it
cannot place. Warnings name a call that a name moving into its namespace
could now catch. The compiler checks the rest.

It reads C++ as this code base writes it (no macros that open scopes); a
file whose braces do not balance is a problem.
"""

import argparse
import ast
import os
import re
import subprocess
import sys
import time
from collections import defaultdict
from dataclasses import dataclass, field
from pathlib import Path

# --------------------------------------------------------------------------
# A small C++ reader: tokens, scopes, the names a namespace declares and the
# names a class declares.

KEYWORDS = set("""
alignas alignof asm auto bool break case catch char char8_t char16_t char32_t class concept const
consteval constexpr constinit const_cast continue co_await co_return co_yield decltype default
delete do double dynamic_cast else enum explicit export extern false final float for friend goto
if inline int long mutable namespace new noexcept nullptr operator override private protected
public register reinterpret_cast requires return short signed sizeof static static_assert
static_cast struct switch template this thread_local throw true try typedef typeid typename union
unsigned using virtual void volatile wchar_t while
""".split())


@dataclass
class Token:
    kind: str  # id, num, str, punct, pp
    text: str
    start: int
    end: int
    line: int


_ID = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
_NUM = re.compile(r"\.?[0-9](?:[eEpP][+-]|[A-Za-z0-9_.']|)*")
_RAW = re.compile(r'(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(')
_STR_PREFIX = re.compile(r'(?:u8|u|U|L)?(["\'])')


class ReadError(Exception):
    pass


def tokenize(text: str, path: str = "?"):
    """Tokens of a C++ file. Comments vanish; a preprocessor line is one
    token (its continuation lines included)."""
    tokens = []
    i, n, line = 0, len(text), 1
    at_line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if c == "/" and text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if c == "/" and text.startswith("/*", i):
            j = text.find("*/", i + 2)
            if j < 0:
                raise ReadError(f"{path}:{line}: unterminated comment")
            line += text.count("\n", i, j)
            i = j + 2
            continue
        if c == "#" and at_line_start:
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                    break
                if text[k - 1] == "\\":
                    j = k + 1
                    continue
                break
            tokens.append(Token("pp", text[i:k], i, k, line))
            line += text.count("\n", i, k)
            i = k
            continue
        at_line_start = False
        m = _RAW.match(text, i)
        if m:
            close = ")" + m.group(1) + '"'
            j = text.find(close, m.end())
            if j < 0:
                raise ReadError(f"{path}:{line}: unterminated raw string")
            end = j + len(close)
            tokens.append(Token("str", text[i:end], i, end, line))
            line += text.count("\n", i, end)
            i = end
            continue
        m = _STR_PREFIX.match(text, i)
        if m:
            quote = m.group(1)
            j = m.end()
            while j < n and text[j] != quote:
                if text[j] == "\\":
                    j += 1
                elif text[j] == "\n":
                    raise ReadError(f"{path}:{line}: line end in a literal")
                j += 1
            end = j + 1
            # A digit separator (1'000) is read with the number, so a quote here is a literal.
            tokens.append(Token("str", text[i:end], i, end, line))
            i = end
            continue
        m = _ID.match(text, i)
        if m:
            tokens.append(Token("id", m.group(0), i, m.end(), line))
            i = m.end()
            continue
        m = _NUM.match(text, i)
        if m:
            tokens.append(Token("num", m.group(0), i, m.end(), line))
            i = m.end()
            continue
        if text.startswith("::", i):
            tokens.append(Token("punct", "::", i, i + 2, line))
            i += 2
            continue
        if text.startswith("->", i):
            tokens.append(Token("punct", "->", i, i + 2, line))
            i += 2
            continue
        tokens.append(Token("punct", c, i, i + 1, line))
        i += 1
    return tokens


@dataclass(eq=False)
class Scope:
    kind: str  # file, namespace, anon, class, enum, block, linkage
    name: str = ""  # namespace: its full written name ("a::b"); class: its name
    open: int = -1  # token index of "{"
    close: int = -1  # token index of "}"
    head: int = -1  # token index of the first token of the statement that opened it
    parent: "Scope" = None
    children: list = field(default_factory=list)
    owner_class: str = ""  # block: the class of a member function defined here
    inline: bool = False

    def namespace_path(self):
        """The full name of the innermost named namespace around (and including) this scope."""
        parts = []
        scope = self
        while scope is not None:
            if scope.kind == "namespace":
                parts.append(scope.name)
            scope = scope.parent
        return "::".join(reversed(parts))


def _statement_start(tokens, index, lower):
    """Index of the first token of the statement that ends at `index`."""
    depth = 0
    j = index - 1
    while j >= lower:
        t = tokens[j].text
        if t in (")", "]"):
            depth += 1
        elif t in ("(", "["):
            if depth == 0:
                return j + 1
            depth -= 1
        elif depth == 0 and (t in (";", "{", "}") or tokens[j].kind == "pp"):
            return j + 1
        elif depth == 0 and t == ":" and j > lower and tokens[j - 1].text in ("public", "private", "protected"):
            return j + 1
        j -= 1
    return lower


def _skip_template_head(tokens, i, end):
    """Past `template < ... >` starting at i (tokens[i] is "template")."""
    if i + 1 < end and tokens[i + 1].text == "<":
        depth = 0
        j = i + 1
        while j < end:
            t = tokens[j].text
            if t == "<":
                depth += 1
            elif t == ">":
                depth -= 1
                if depth == 0:
                    return j + 1
            elif t in ("(",):
                # a default argument with parentheses: skip it whole
                j = _match(tokens, j, end)
            j += 1
    return i + 1


def _match(tokens, i, end):
    """Index of the bracket that closes tokens[i]."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    opener = tokens[i].text
    closer = pairs[opener]
    depth = 0
    j = i
    while j < end:
        t = tokens[j].text
        if t == opener:
            depth += 1
        elif t == closer:
            depth -= 1
            if depth == 0:
                return j
        j += 1
    return end - 1


def classify_open(tokens, head, brace):
    """What the "{" at `brace` opens, from its statement tokens[head:brace]."""
    words = [t.text for t in tokens[head:brace]]
    if not words:
        return "block", "", False
    k = 0
    inline = False
    while k < len(words) and words[k] in ("inline", "export"):
        inline = inline or words[k] == "inline"
        k += 1
    if k < len(words) and words[k] == "namespace":
        name = "".join(words[k + 1:])
        return ("namespace" if name else "anon"), name, inline
    if words[0] == "extern" and len(words) == 2 and tokens[head + 1].kind == "str":
        return "linkage", "", False
    i = head
    if words[0] == "template":
        i = _skip_template_head(tokens, head, brace)
    # a class or enum head: the keyword at depth 0 before any "(" or "="
    depth = 0
    j = i
    while j < brace:
        t = tokens[j].text
        if t in ("(", "[", "="):
            break
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
        elif depth == 0 and t in ("struct", "class", "union", "enum"):
            kind = "enum" if t == "enum" else "class"
            k = j + 1
            if kind == "enum" and k < brace and tokens[k].text in ("class", "struct"):
                k += 1
            while k < brace and (tokens[k].text == "alignas" or tokens[k].text == "[" and k + 1 < brace
                                  and tokens[k + 1].text == "["):
                k = _match(tokens, k + 1, brace) + 1 if tokens[k].text == "alignas" else _match(tokens, k, brace) + 1
            name = tokens[k].text if k < brace and tokens[k].kind == "id" and tokens[k].text not in ("final",) else ""
            # "struct Foo::Bar {" defines a nested class: its own name is the last part
            while k + 2 < brace and tokens[k + 1].text == "::" and tokens[k + 2].kind == "id":
                k += 2
                name = tokens[k].text
            return kind, name, False
        j += 1
    return "block", "", False


def parse_scopes(tokens, path="?"):
    """The scope tree of a file and, for every token, its innermost scope."""
    root = Scope("file", close=len(tokens))
    scope_of = [root] * len(tokens)
    stack = [root]
    paren = [0]
    for index, token in enumerate(tokens):
        scope_of[index] = stack[-1]
        t = token.text
        if token.kind != "punct":
            continue
        if t in ("(", "["):
            paren[-1] += 1
        elif t in (")", "]"):
            paren[-1] -= 1
        elif t == "{":
            current = stack[-1]
            if paren[-1] > 0:
                kind, name, inline = "block", "", False
                head = index
            else:
                head = _statement_start(tokens, index, current.open + 1)
                kind, name, inline = classify_open(tokens, head, index)
                if current.kind in ("block",) and kind == "namespace":
                    kind = "block"
            scope = Scope(kind, name, open=index, head=head, parent=current, inline=inline)
            if kind == "block" and paren[-1] == 0:
                scope.owner_class = _owner_class(tokens, head, index)
            current.children.append(scope)
            stack.append(scope)
            paren.append(0)
            scope_of[index] = scope
        elif t == "}":
            if len(stack) == 1:
                raise ReadError(f"{path}:{token.line}: unbalanced closing brace")
            scope = stack.pop()
            paren.pop()
            scope.close = index
            scope_of[index] = scope
    if len(stack) != 1:
        raise ReadError(f"{path}: {len(stack) - 1} brace(s) left open (at line {tokens[stack[-1].open].line})")
    return root, scope_of


def _owner_class(tokens, head, brace):
    """For `R Cls::name(...) ... {`, "Cls"; else ""."""
    j = head
    while j < brace:
        if tokens[j].text == "(":
            k = j - 1
            if k >= head and tokens[k].kind == "id" and k - 1 >= head and tokens[k - 1].text == "~":
                k -= 1
            if k - 2 >= head and tokens[k - 1].text == "::" and tokens[k - 2].kind == "id":
                return tokens[k - 2].text
            return ""
        j += 1
    return ""


@dataclass
class Declared:
    name: str
    kind: str  # type, function, variable, namespace, alias, using, enumerator, template
    line: int
    target: list = None  # alias and using: the chain of names it refers to
    token: int = -1


def statements(tokens, scope):
    """(first, last) token ranges of the statements directly in a namespace or
    class scope; a statement with a body ends at its "}" (and a following ";")."""
    i = scope.open + 1
    end = scope.close
    children = {child.open: child for child in scope.children}
    start = i
    while i < end:
        t = tokens[i]
        if t.kind == "pp":
            if start == i:
                start = i + 1
            i += 1
            continue
        if t.text == "{" and i in children:
            child = children[i]
            yield start, i, child
            i = child.close + 1
            if child.kind in ("class", "enum", "block") and i < end and tokens[i].text in (";",):
                i += 1
            elif child.kind in ("class", "enum"):
                # "struct X {...} name;" declares a variable too: keep it with the statement
                while i < end and tokens[i].text != ";":
                    i += 1
                i += 1
            start = i
            continue
        if t.text in ("(", "["):
            i = _match(tokens, i, end) + 1
            continue
        if t.text == ";":
            yield start, i, None
            i += 1
            start = i
            continue
        if t.text == ":" and i - 1 >= start and tokens[i - 1].text in ("public", "private", "protected"):
            i += 1
            start = i
            continue
        i += 1


def chain_at(tokens, i, end):
    """The qualified name starting at i: (names, next index)."""
    names = []
    j = i
    if j < end and tokens[j].text == "::":
        names.append("")
        j += 1
    while j < end and tokens[j].kind == "id":
        names.append(tokens[j].text)
        if j + 1 < end and tokens[j + 1].text == "::" and j + 2 < end and tokens[j + 2].kind == "id":
            j += 2
            continue
        j += 1
        break
    return names, j


def declarations(tokens, first, last, child):
    """The names one statement declares at namespace scope."""
    out = []
    i = first
    while i < last and tokens[i].text in ("export",):
        i += 1
    if i >= last and child is None:
        return out
    if i < last and tokens[i].text == "template":
        i = _skip_template_head(tokens, i, last)
    words = [t.text for t in tokens[i:last]]
    if not words and child is None:
        return out
    # attributes
    while i < last and tokens[i].text == "[" and i + 1 < last and tokens[i + 1].text == "[":
        i = _match(tokens, i, last) + 1
        words = [t.text for t in tokens[i:last]]
    if child is not None and child.kind in ("class", "enum") and child.name:
        out.append(Declared(child.name, "type", tokens[child.open].line, token=child.open))
        if child.kind == "enum":
            head_words = [t.text for t in tokens[child.head:child.open]]
            if "class" not in head_words and "struct" not in head_words:
                out.extend(_enumerators(tokens, child))
        return out
    if child is not None and child.kind == "enum" and not child.name:
        return _enumerators(tokens, child)
    if child is not None and child.kind in ("namespace", "anon", "linkage"):
        return out
    if not words:
        return out
    if words[0] == "friend" or words[0] == "static_assert":
        return out
    if words[0] == "using":
        if len(words) >= 3 and words[1] == "namespace":
            return out
        if "=" in words:
            name = words[1]
            eq = i + words.index("=")
            target, _ = chain_at(tokens, eq + 1, last)
            while target and target[0] in ("typename", "const", "struct", "class", "enum"):
                target, _ = chain_at(tokens, eq + 2, last)
                break
            out.append(Declared(name, "alias", tokens[i].line, target=target, token=i + 1))
            return out
        target, j = chain_at(tokens, i + 1, last)
        if target and len(target) >= 2:
            out.append(Declared(target[-1], "using", tokens[i].line, target=target, token=j - 1))
        return out
    if words[0] == "namespace":
        if len(words) >= 4 and words[2] == "=":
            target, _ = chain_at(tokens, i + 3, last)
            out.append(Declared(words[1], "nsalias", tokens[i].line, target=target, token=i + 1))
        return out
    if words[0] == "typedef":
        j = last - 1
        while j > i and tokens[j].kind != "id":
            j -= 1
        out.append(Declared(tokens[j].text, "alias", tokens[j].line, token=j))
        return out
    if words[0] in ("struct", "class", "union", "enum") and child is None:
        # forward declaration: "struct X;" names the type
        j = i + 1
        if j < last and tokens[j].text in ("class", "struct"):
            j += 1
        if j < last and tokens[j].kind == "id" and (j + 1 == last or tokens[j + 1].text in (":",)):
            out.append(Declared(tokens[j].text, "type", tokens[j].line, token=j))
        return out
    # a function: the name before the first "(" at depth 0 (angle brackets skipped)
    depth = 0
    j = i
    while j < last:
        t = tokens[j].text
        if t == "<":
            depth += 1
        elif t == ">":
            depth = max(0, depth - 1)
        elif t in ("=", "{") and depth == 0:
            break
        elif t == "(" and depth == 0:
            k = j - 1
            if k >= i and tokens[k].kind == "id" and tokens[k].text not in KEYWORDS:
                if k - 1 >= i and tokens[k - 1].text == "operator":
                    return out
                if k - 1 >= i and tokens[k - 1].text in ("::", "~"):
                    return out  # a member or qualified definition
                if k - 1 >= i and (tokens[k - 1].kind == "id" or tokens[k - 1].text in (">", "*", "&", "]")):
                    out.append(Declared(tokens[k].text, "function", tokens[k].line, token=k))
                    return out
            if k >= i and tokens[k].text == ">":
                return out  # operator<> or a template call
            # "decltype(...) name" or "alignas(...)": carry on past the parentheses
            j = _match(tokens, j, last)
        j += 1
    # a variable: the last name before "=", "{", "[", ";" at depth 0
    stop = last
    depth = 0
    for j in range(i, last):
        t = tokens[j].text
        if t == "<":
            depth += 1
        elif t == ">":
            depth = max(0, depth - 1)
        elif depth == 0 and t in ("=", "[", "{"):
            stop = j
            break
    if child is not None and stop == last:
        stop = min(last, child.open)
    k = stop - 1
    if k >= i and tokens[k].kind == "id" and tokens[k].text not in KEYWORDS and k > i:
        if tokens[k - 1].text != "::":
            out.append(Declared(tokens[k].text, "variable", tokens[k].line, token=k))
    return out


def _enumerators(tokens, enum_scope):
    out = []
    j = enum_scope.open + 1
    expect = True
    depth = 0
    while j < enum_scope.close:
        t = tokens[j]
        if t.text in ("(", "{", "["):
            depth += 1
        elif t.text in (")", "}", "]"):
            depth -= 1
        elif depth == 0 and t.text == ",":
            expect = True
        elif depth == 0 and expect and t.kind == "id":
            out.append(Declared(t.text, "enumerator", t.line, token=j))
            expect = False
        j += 1
    return out


def class_members(tokens, scope):
    """Names a class body declares (functions, fields, nested types)."""
    names = set()
    for first, last, child in statements(tokens, scope):
        for declared in declarations(tokens, first, last, child):
            names.add(declared.name)
        # constructors and operators are not names a call could mean
        if child is not None and child.kind == "block":
            # an inline member function "R name(...) {": the name before "("
            for j in range(first, child.open):
                if tokens[j].text == "(" and j - 1 >= first and tokens[j - 1].kind == "id":
                    names.add(tokens[j - 1].text)
                    break
    return names


def base_classes(tokens, scope):
    """The last names of the bases in a class head."""
    names = []
    j = scope.head
    while j < scope.open and tokens[j].text != ":":
        j += 1
    depth = 0
    last = None
    for k in range(j + 1, scope.open):
        t = tokens[k]
        if t.text == "<":
            depth += 1
        elif t.text == ">":
            depth -= 1
        elif depth == 0 and t.kind == "id" and t.text not in ("public", "private", "protected", "virtual"):
            last = t.text
        elif depth == 0 and t.text == ",":
            if last:
                names.append(last)
            last = None
    if last:
        names.append(last)
    return names


# --------------------------------------------------------------------------
# The layout: where files go.

LAYERS = ("utils", "platform", "media", "state", "libs", "bridge")
LIBS_INPUT = ("input_", "rawinput_", "focused_input_")

# Files of src/ that leave their folder (old path: new path, both under src/).
SRC_MOVES = {
    # the settings record and the look records: records the stores keep
    "utils/config.h": "state/app_config.h",
    "utils/config.cpp": "state/app_config.cpp",
    "utils/theme_look.h": "state/theme_look.h",
    "utils/theme_look.cpp": "state/theme_look.cpp",
    "utils/theme_records.h": "state/theme_records.h",
    "utils/theme_records.cpp": "state/theme_records.cpp",
    "utils/theme_share.h": "state/theme_share.h",
    "utils/theme_share.cpp": "state/theme_share.cpp",
    "utils/theme_manifest.h": "state/theme_manifest.h",
    "utils/theme_manifest.cpp": "state/theme_manifest.cpp",
    "utils/update_records.h": "state/update_records.h",
    "utils/update_records.cpp": "state/update_records.cpp",
    # every private module in a folder of its own, beside its table
    "platform/linux/audio_module.h": "platform/linux/audio_module/audio_module.h",
    "platform/linux/audio_module_entry.cpp": "platform/linux/audio_module/audio_module_entry.cpp",
    "platform/linux/sdl_audio_output.cpp": "platform/linux/audio_module/sdl_audio_output.cpp",
    "platform/linux/pulse_mic_activity.cpp": "platform/linux/audio_module/pulse_mic_activity.cpp",
    "platform/linux/desktop_module.h": "platform/linux/desktop_module/desktop_module.h",
    "platform/linux/desktop.cpp": "platform/linux/desktop_module/desktop.cpp",
    "libs/online/http_module.h": "libs/online/http_module/http_module.h",
    "libs/online/http_curl.cpp": "libs/online/http_module/http_curl.cpp",
}


def src_destination(rel: str):
    """Where a file of src/ belongs, or None when it stays."""
    if rel in SRC_MOVES:
        return SRC_MOVES[rel]
    parts = rel.split("/")
    if len(parts) == 2 and parts[0] == "libs":
        name = parts[1]
        folder = "input" if name.startswith(LIBS_INPUT) else "shell"
        return f"libs/{folder}/{name}"
    return None


# Test files by name (old path under tests/: new folder under tests/); files
# not named here follow their folder (TEST_FOLDERS).
TEST_FILES = {
    "base/result_test.cpp": "utils",
    "base/log_buffer_test.cpp": "utils",
    "base/text_test.cpp": "utils",
    "base/notice_test.cpp": "utils",
    "base/job_pool_test.cpp": "utils",
    "base/sha256_test.cpp": "utils",
    "base/unicode_tables_test.cpp": "utils",
    "config/json_test.cpp": "utils",
    "input/channel_test.cpp": "utils",
    "input/key_names_test.cpp": "utils",
    "base/platform_test.cpp": "platform",
    "base/ending_test.cpp": "platform",
    "base/file_test.cpp": "platform",
    "audio/decoder_test.cpp": "media",
    "audio/wav_reader_test.cpp": "media",
    "audio/resampler_test.cpp": "media",
    "audio/format_conversion_test.cpp": "media",
    "audio/wav_fixture.h": "media",
    "audio/wav_fixture.cpp": "media",
    "mood/ambiance_test.cpp": "state",
    "mood/import_test.cpp": "state",
    "mood/mood_fixture.h": "state",
    "mood/mood_mixer_test.cpp": "libs/audio",
    "packs/validator_test.cpp": "state",
    "packs/config_converter_test.cpp": "state",
    "themes/saved_themes_test.cpp": "state",
    "themes/themes_config_test.cpp": "state",
    "themes/theme_look_test.cpp": "state",
    "themes/theme_share_test.cpp": "state",
    "window/auto_start_exec_test.cpp": "state",
    "window/bridge_commands_test.cpp": "bridge",
    "window/bridge_decode_test.cpp": "bridge",
    "window/library_commands_test.cpp": "bridge",
    # shared by tests, benchmarks and fuzzers
    "themes/direct_codec.cpp": "support",
    "e2e/sni_watcher.cpp": "support",
    "e2e/webdriver.py": "e2e/support",
    "e2e/local_http.py": "e2e/support",
}
TEST_FOLDERS = {
    "app": "state",
    "base": "state",
    "config": "state",
    "packs": "state/soundpack_library",
    "input": "libs/input",
    "audio": "libs/audio",
    "mood": "libs/mood",
    "online": "libs/online",
    "shell": "libs/shell",
    "window": "libs/shell",
    "themes": "libs/themes",
    "packgen": "tools/packgen",
    "sanitizers": "support/sanitizers",
}


def test_destination(rel: str):
    """Where a file of tests/ belongs, or None when it stays."""
    if rel in TEST_FILES:
        return f"{TEST_FILES[rel]}/{rel.split('/', 1)[1]}"
    head, _, rest = rel.partition("/")
    if head in TEST_FOLDERS and rest:
        return f"{TEST_FOLDERS[head]}/{rest}"
    return None


def folder_namespace(rel: str) -> str:
    """The namespace of a file under src/: its folder path; linux/ holds the
    implementations of its parent's headers and adds nothing."""
    parts = [p for p in rel.split("/")[:-1] if p != "linux"]
    return "::".join(parts)


# Test helpers live in `test` (tests/support's namespace); the black-box and
# fuzz programs keep their own.
def test_namespace(rel: str) -> str:
    head = rel.split("/", 1)[0]
    return head if head in ("blackbox", "fuzz") else "test"


# Namespaces of the libraries we use, which a file may reopen (a hash or a
# formatter for one of our types): never renamed.
FOREIGN_NAMESPACES = {"std", "fmt", "nlohmann", "testing", "httplib"}


def is_src_namespace(name: str) -> bool:
    return name.split("::", 1)[0] in LAYERS


# Names that meet another of the same name in their new namespace, and what
# they are called there (old qualified name: new name).
RENAMES = {
    "libs::input_listener::ListenerState": "HookListenerState",
    "libs::rawinput_listener::ListenerState": "RawListenerState",
    "libs::input_listener::button_name": "hook_button_name",
    "libs::rawinput_listener::button_name": "evdev_button_name",
    "libs::focused_input_listener::run": "run_focused_listener",
    "libs::focused_input_listener::start": "start_focused_listener",
    "libs::input_worker_host::start": "start_worker_host",
    "libs::online::library_client::Context": "LibraryContext",
    "libs::online::library_flows::Context": "LibraryFlowContext",
    "libs::shell::windowed_app::run": "run_windowed_app",
    "libs::startup::run": "run_program",
    "platform::window_host::Image": "IconImage",
    "platform::window_host::MODULE_FILE": "WINDOW_MODULE_FILE",
    "state::config::Change": "ConfigChange",
    "state::saved_themes::Change": "SavedThemesChange",
    "packs_test::TempDir": "Utf8TempDir",
    "mood_test::drain": "drain_commands",
    "utils::log_buffer::CAPACITY": "LOG_CAPACITY",
}

# Functions of different files that become one overload set in their new
# namespace, by choice (new qualified name).
OVERLOADS = {
}

# A namespace block of a .cpp file whose definitions belong to several new
# namespaces is an error; these say where such a block goes (file: {old
# namespace: new namespace}).
BLOCKS = {
}


# --------------------------------------------------------------------------
# The model: every C++ file of the tree, read once.

CXX_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
CXX_ROOTS = ("src", "tests", "bench", "tools")
INCLUDE_ROOTS = ("src", "tests", "tools/packgen", "tools/moodgen")
TEST_MACROS = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "INSTANTIATE_TEST_SUITE_P",
               "TYPED_TEST_SUITE", "REGISTER_TYPED_TEST_SUITE_P", "FRIEND_TEST"}
TYPE_WORDS = {"auto", "const", "volatile", "unsigned", "signed", "int", "long", "short", "char", "bool",
              "float", "double", "void", "wchar_t", "char8_t", "char16_t", "char32_t", "struct", "class",
              "enum", "typename", "constexpr", "static", "thread_local", "mutable", "inline", "register"}


class Problem(Exception):
    pass


def new_path_of(rel: str):
    """A repository path after the moves."""
    if rel.startswith("src/"):
        moved = src_destination(rel[4:])
        return "src/" + moved if moved else rel
    if rel.startswith("tests/"):
        moved = test_destination(rel[6:])
        return "tests/" + moved if moved else rel
    return rel


def join(a, b):
    return f"{a}::{b}" if a else b


def prefixes(name):
    """a::b::c, a::b, a"""
    parts = name.split("::")
    return ["::".join(parts[:k]) for k in range(len(parts), 0, -1)]


def parent_ns(name):
    return name.rsplit("::", 1)[0] if "::" in name else ""


class Symbol:
    __slots__ = ("ns", "name", "kind", "file", "forward", "target", "block")

    def __init__(self, ns, name, kind, file, forward=False, target=None, block=None):
        self.ns, self.name, self.kind, self.file = ns, name, kind, file
        self.forward, self.target, self.block = forward, target, block


class CxxFile:
    def __init__(self, rel, text):
        self.rel = rel
        self.new_rel = new_path_of(rel)
        self.text = text
        self.tokens = tokenize(text, rel)
        self.root, self.scope_of = parse_scopes(self.tokens, rel)
        self.is_header = rel.endswith((".h", ".hpp"))
        self.area = rel.split("/", 1)[0]
        self.blocks = []  # named namespace scopes
        self.locals = {}  # block scope -> names declared in it
        self.template_params = []  # (first token, last token, names)
        self._walk(self.root)
        self._find_template_params()

    def _walk(self, scope):
        if scope.kind == "namespace":
            scope.full = join(scope.parent.namespace_path(), scope.name) if scope.parent else scope.name
            self.blocks.append(scope)
        for child in scope.children:
            self._walk(child)

    def src_rel(self):
        """The new path under src/ (None for other files)."""
        return self.new_rel[4:] if self.new_rel.startswith("src/") else None

    def own_namespace(self):
        """The namespace this file's folder gives its declarations."""
        if self.new_rel.startswith("src/"):
            return folder_namespace(self.new_rel[4:])
        if self.new_rel.startswith("tests/"):
            return test_namespace(self.new_rel[6:])
        return None

    def enclosing(self, index):
        """Scopes around a token, innermost first."""
        scope = self.scope_of[index]
        if self.tokens[index].text == "{" and scope.open == index:
            scope = scope.parent
        out = []
        while scope is not None:
            out.append(scope)
            scope = scope.parent
        return out

    def block_locals(self, scope):
        """Names a function body, lambda or statement block declares itself
        (parameters of the head included)."""
        if scope in self.locals:
            return self.locals[scope]
        names = set()
        toks = self.tokens
        ranges = [(scope.head if scope.head >= 0 else scope.open, scope.open)]
        ranges.append((scope.open + 1, scope.close))
        children = [(c.open, c.close) for c in scope.children]
        for first, last in ranges:
            j = first
            while j < last:
                skip = next((c for c in children if c[0] == j), None)
                if skip:
                    j = skip[1] + 1
                    continue
                t = toks[j]
                if t.kind == "id" and t.text not in KEYWORDS and j + 1 < len(toks):
                    prev = toks[j - 1] if j > 0 else None
                    nxt = toks[j + 1].text
                    if prev is not None and nxt in ("=", ";", "{", "[", ",", ")", ":", "(") and (
                            (prev.kind == "id" and (prev.text not in KEYWORDS or prev.text in TYPE_WORDS))
                            or prev.text in (">", "*", "&", "&&")):
                        if not (nxt == ":" and j + 2 < len(toks) and toks[j + 2].text == ":"):
                            names.add(t.text)
                    if prev is not None and prev.text in ("[", ",") and nxt in (",", "]"):
                        # structured bindings and lambda captures
                        names.add(t.text)
                j += 1
        self.locals[scope] = names
        return names

    def _find_template_params(self):
        toks = self.tokens
        for j, t in enumerate(toks):
            if t.text != "template" or j + 1 >= len(toks) or toks[j + 1].text != "<":
                continue
            depth = 0
            k = j + 1
            names = set()
            while k < len(toks):
                x = toks[k].text
                if x == "<":
                    depth += 1
                elif x == ">":
                    depth -= 1
                    if depth == 0:
                        break
                elif toks[k].kind == "id" and toks[k - 1].text in ("typename", "class", "auto", "int", "bool",
                                                                   "std::size_t", "size_t", "...") \
                        or (toks[k].kind == "id" and toks[k - 1].text == "..." ):
                    names.add(x)
                k += 1
            # the templated declaration: up to its ";" or the end of its body
            scope = self.scope_of[j]
            m = k
            while m < len(toks):
                if toks[m].text == ";" and self.scope_of[m] is scope:
                    break
                if toks[m].text == "{" and self.scope_of[m] is not scope and self.scope_of[m].open == m \
                        and self.scope_of[m].parent is scope:
                    m = self.scope_of[m].close
                    if m + 1 < len(toks) and toks[m + 1].text == ";":
                        m += 1
                    break
                m += 1
            self.template_params.append((j, m, names))

    def template_param_at(self, index, name):
        return any(first <= index <= last and name in names for first, last, names in self.template_params)


def read_tree(root: Path):
    files = {}
    for top in CXX_ROOTS:
        base = root / top
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix in CXX_SUFFIXES and path.is_file() and "node_modules" not in path.parts:
                rel = path.relative_to(root).as_posix()
                files[rel] = CxxFile(rel, path.read_text())
    return files


class Layout:
    """Old namespaces, their names and where each goes."""

    def __init__(self, files):
        self.files = files
        self.problems = []
        self.symbols = defaultdict(list)  # old namespace -> [Symbol]
        self.namespaces = set()  # every old namespace name
        self.file_local = defaultdict(set)  # (file, namespace) -> names of its anonymous namespaces
        self.members = defaultdict(set)  # class name -> member names
        self.bases = defaultdict(set)  # class name -> base class names
        self.ns_aliases = {}  # (namespace, alias) -> target chain, from headers
        for f in files.values():
            self._collect(f)
        self.header_map = {}  # (old ns, name) -> new ns
        self._map_headers()
        self.block_new = {}  # scope -> new full name
        self.cpp_map = {}  # (file, old ns, name) -> new ns
        for f in files.values():
            self._name_blocks(f)
        self._derive()

    # ---- reading
    def _collect(self, f):
        toks = f.tokens
        for scope in f.blocks:
            self.namespaces.add(scope.full)
            parts = scope.full.split("::")
            for k in range(1, len(parts)):
                self.namespaces.add("::".join(parts[:k]))
            for first, last, child in statements(toks, scope):
                if child is not None and child.kind == "namespace":
                    self.symbols[scope.full].append(Symbol(scope.full, child.name.split("::")[0], "namespace",
                                                           f, block=scope))
                    continue
                for d in declarations(toks, first, last, child):
                    forward = d.kind == "type" and child is None
                    self.symbols[scope.full].append(Symbol(scope.full, d.name, d.kind, f, forward, d.target, scope))
                    if d.kind == "nsalias" and f.is_header:
                        self.ns_aliases[(scope.full, d.name)] = d.target
        self._collect_classes(f, f.root)

    def _collect_classes(self, f, scope, named=""):
        for child in scope.children:
            if child.kind == "anon":
                ns = child.namespace_path()
                for first, last, sub in statements(f.tokens, child):
                    for d in declarations(f.tokens, first, last, sub):
                        if d.kind not in ("using", "nsalias"):
                            self.file_local[(f.rel, ns)].add(d.name)
            if child.kind == "class" and child.name:
                self.members[child.name] |= class_members(f.tokens, child)
                self.bases[child.name] |= set(base_classes(f.tokens, child))
            self._collect_classes(f, child)

    def class_has(self, cls, name, seen=None):
        seen = seen or set()
        if cls in seen:
            return False
        seen.add(cls)
        if name in self.members.get(cls, ()):
            return True
        return any(self.class_has(base, name, seen) for base in self.bases.get(cls, ()))

    # ---- where declarations go
    def _header_block_target(self, f, scope):
        """The new namespace of a namespace block in a header, or None to let
        its declarations vote."""
        if f.area not in ("src", "tests"):
            return None
        decls = [s for s in self.symbols[scope.full] if s.block is scope]
        if scope.full.split("::")[0] in FOREIGN_NAMESPACES:
            return None
        if f.area == "src":
            if scope.parent is not None and scope.parent.kind == "namespace":
                return None  # nested: follows its parent
            if decls and all(s.forward for s in decls) and scope.full != f.rel:
                own = self._owned_elsewhere(scope.full, decls, f)
                if own:
                    return None
            return f.own_namespace()
        if f.area == "tests" and not is_src_namespace(scope.full):
            if scope.parent is not None and scope.parent.kind == "namespace":
                return None
            return f.own_namespace()
        return None

    def _owned_elsewhere(self, ns, decls, f):
        for d in decls:
            for s in self.symbols[ns]:
                if s.name == d.name and s.file is not f and not s.forward and s.file.is_header:
                    return True
        return False

    def _map_headers(self):
        self.header_block = {}
        for f in self.files.values():
            if not f.is_header:
                continue
            for scope in f.blocks:
                target = self._header_block_target(f, scope)
                if target is None:
                    continue
                self.header_block[scope] = target
                for s in self.symbols[scope.full]:
                    if s.block is not scope or s.kind == "nsalias" \
                            or s.forward and self._owned_elsewhere(scope.full, [s], f):
                        continue
                    key = (scope.full, s.name)
                    old = self.header_map.get(key)
                    if old is not None and old != target:
                        self.problems.append(f"{scope.full}::{s.name} is declared in headers of two folders "
                                             f"({old} and {target}; {f.rel}): rename one")
                    self.header_map[key] = target
        # nested namespaces of a header follow their parent
        changed = True
        while changed:
            changed = False
            for f in self.files.values():
                if not f.is_header:
                    continue
                for scope in f.blocks:
                    if scope in self.header_block or scope.parent is None or scope.parent.kind != "namespace":
                        continue
                    parent_new = self.header_block.get(scope.parent)
                    if parent_new is None:
                        continue
                    self.header_block[scope] = join(parent_new, self.rename(scope.parent.full, scope.name))
                    for s in self.symbols[scope.full]:
                        if s.block is scope:
                            self.header_map.setdefault((scope.full, s.name), self.header_block[scope])
                    changed = True

    def rename(self, ns, name):
        return RENAMES.get(f"{ns}::{name}", name)

    def new_name(self, ns, name, f=None):
        """(new namespace, new name) of a declaration, or None when unknown."""
        target = self.header_map.get((ns, name))
        if target is None and f is not None:
            target = self.cpp_map.get((f.rel, ns, name))
        if target is None:
            # a definition of another .cpp file, declared where it is used
            for (rel, n, s), t in self.cpp_map.items():
                if n == ns and s == name and any(x.name == name and x.file.rel == rel and x.kind in ("function", "variable")
                                                 for x in self.symbols[ns]):
                    target = t
                    break
        if target is None:
            return None
        kinds = {s.kind for s in self.symbols.get(ns, ()) if s.name == name}
        if kinds == {"using"}:
            # a using-declaration brings in its target's (new) name
            resolved = self.alias_target(ns, name)
            if resolved is not None:
                return target, resolved[1]
        return target, self.rename(ns, name)

    def _votes(self, f, scope):
        votes = defaultdict(int)
        toks = f.tokens
        for first, last, child in statements(toks, scope):
            if child is not None and child.kind == "namespace":
                t = self.header_map.get((scope.full, child.name.split("::")[0]))
                if t:
                    votes[t] += 1
                continue
            for d in declarations(toks, first, last, child):
                t = self.header_map.get((scope.full, d.name))
                if t:
                    votes[t] += 1
            # member definitions: "R Cls::name(" and "T Cls::member ="
            end = child.open if child is not None else last
            depth = 0
            for j in range(first, end):
                x = toks[j].text
                if x == "(":
                    depth += 1
                elif x == ")":
                    depth -= 1
                elif depth == 0 and toks[j].kind == "id" and j + 1 < end and toks[j + 1].text == "::" \
                        and (j == first or toks[j - 1].text != "::"):
                    t = self.header_map.get((scope.full, x))
                    if t:
                        votes[t] += 1
                    break
        return votes

    def _name_blocks(self, f):
        for scope in f.blocks:
            if scope in self.header_block:
                self.block_new[scope] = self.header_block[scope]
                continue
            if scope.parent is not None and scope.parent.kind == "namespace":
                parent_new = self.block_new.get(scope.parent, scope.parent.full)
                self.block_new[scope] = join(parent_new, self.rename(scope.parent.full, scope.name))
                continue
            override = BLOCKS.get(f.rel, {}).get(scope.full)
            votes = self._votes(f, scope)
            if override:
                target = override
            elif len(votes) == 1:
                target = next(iter(votes))
            elif len(votes) > 1:
                self.problems.append(f"{f.rel}:{f.tokens[scope.open].line}: the block of namespace {scope.full} "
                                     f"defines names of {sorted(votes)}: split it or name it in BLOCKS")
                target = max(votes, key=votes.get)
            else:
                target = self._fallback(f, scope)
            self.block_new[scope] = target
            for s in self.symbols[scope.full]:
                if s.block is scope and (scope.full, s.name) not in self.header_map:
                    self.cpp_map[(f.rel, scope.full, s.name)] = target

    def _fallback(self, f, scope):
        whole = self.wholesale(scope.full)
        if whole is not None:
            return whole
        stem = f.rel.rsplit(".", 1)[0]
        for suffix in (".h", ".hpp"):
            header = self.files.get(stem + suffix)
            if header is not None and header.area in ("src", "tests") \
                    and any(b.full == scope.full for b in header.blocks):
                return self.header_block.get(next(b for b in header.blocks if b.full == scope.full), scope.full)
        if f.area == "src":
            return f.own_namespace()
        if not is_src_namespace(scope.full) and f.area == "tests":
            return f.own_namespace()
        return scope.full

    def wholesale(self, ns):
        """The one new namespace every header declaration of `ns` goes to."""
        targets = {t for (n, _), t in self.header_map.items() if n == ns}
        return next(iter(targets)) if len(targets) == 1 else None

    def _derive(self):
        self.new_namespaces = set()
        for target in list(self.header_map.values()) + list(self.block_new.values()):
            parts = target.split("::")
            for k in range(1, len(parts) + 1):
                self.new_namespaces.add("::".join(parts[:k]))
        # an old namespace survives when something stays in it
        self.survivors = {ns for ns in self.namespaces if ns in self.new_namespaces}
        self.new_names = defaultdict(set)
        for (ns, name), target in self.header_map.items():
            self.new_names[target].add(self.rename(ns, name))
        self.warnings = []

    def new_namespace_of(self, ns):
        """The new full name of an old namespace that is renamed whole, or
        None when its declarations part."""
        if ns in self.survivors:
            return ns
        head, _, last = ns.rpartition("::")
        if head and (head, last) in self.header_map:
            return join(self.header_map[(head, last)], self.rename(head, last))
        return self.wholesale(ns)

    # ---- clashes
    def clashes(self):
        out = []
        by_new = defaultdict(list)
        for (ns, name), target in self.header_map.items():
            kinds = {s.kind for s in self.symbols[ns] if s.name == name}
            by_new[(target, self.rename(ns, name))].append((ns, name, kinds))
        for (rel, ns, name), target in self.cpp_map.items():
            kinds = {s.kind for s in self.symbols[ns] if s.name == name and s.file.rel == rel}
            if kinds & {"function", "variable", "type", "alias"}:
                by_new[(target, self.rename(ns, name))].append((ns, name, kinds))
        for (target, name), entries in sorted(by_new.items()):
            if target.split("::")[0] in ("test", "blackbox", "fuzz") and name in LAYERS:
                out.append(f"{target}::{name} would hide the namespace {name}")
            # what each entry stands for: itself, or what its alias names
            entities = {}
            for ns, n, kinds in entries:
                entity = (ns, n)
                if kinds <= {"using", "alias"}:
                    resolved = self.alias_target(ns, n)
                    if resolved is not None:
                        entity = resolved
                        if resolved == (target, name):
                            entity = None  # a using-declaration of itself: it goes
                if entity is not None:
                    entities.setdefault(entity, kinds)
            real = entities
            if len(real) < 2:
                continue
            kinds_all = list(real.values())
            if all(k <= {"function"} for k in kinds_all) and f"{target}::{name}" in OVERLOADS:
                continue
            if all(k <= {"namespace"} for k in kinds_all):
                continue
            where = ", ".join(f"{e[0]}::{e[1]} ({'/'.join(sorted(k))})" for e, k in sorted(real.items()))
            out.append(f"{target}::{name}: {where}")
        return out

    def alias_target(self, ns, name):
        """(new ns, new name) of what a using-declaration or alias of a header names."""
        for s in self.symbols[ns]:
            if s.name == name and s.kind in ("using", "alias") and s.target:
                chain = [c for c in s.target if c]
                for k in range(len(chain) - 1, 0, -1):
                    prefix = "::".join(chain[:k])
                    for cand in (prefix, join(ns, prefix), join(parent_ns(ns), prefix)):
                        if cand in self.namespaces:
                            hit = self.new_name(cand, chain[k])
                            if hit:
                                return hit
                return None
        return None


# --------------------------------------------------------------------------
# Rewriting one file's names.

class Edits:
    def __init__(self, text):
        self.text = text
        self.items = []  # (start, end, replacement)

    def add(self, start, end, replacement):
        self.items.append((start, end, replacement))

    def overlaps(self, start, end):
        return any(a < end and start < b for a, b, _ in self.items)

    def apply(self):
        out = []
        pos = 0
        for start, end, replacement in sorted(self.items, key=lambda e: (e[0], e[1])):
            if start < pos:
                if (start, end) == (last[0], last[1]) and replacement == last[2]:
                    continue
                raise Problem(f"overlapping edits at {start}: {last} and {(start, end, replacement)}")
            out.append(self.text[pos:start])
            out.append(replacement)
            pos = end
            last = (start, end, replacement)
        out.append(self.text[pos:])
        return "".join(out)


def line_span(text, start, end):
    """The whole lines around [start, end) when nothing else is on them, else [start, end)."""
    a = text.rfind("\n", 0, start) + 1
    b = text.find("\n", end)
    b = len(text) if b < 0 else b
    if text[a:start].strip() == "" and text[end:b].strip() == "":
        return a, min(b + 1, len(text))
    return start, end


class Rewriter:
    def __init__(self, layout: Layout, f: CxxFile):
        self.L = layout
        self.f = f
        self.t = f.tokens
        self.edits = Edits(f.text)
        self.directives = {}  # token index of "using" -> (old target, scope, needed set)
        self.alias_kept = set()  # namespace aliases some reference still goes through
        self.alias_decls = []  # (token index of "namespace", old target)
        self.last_alias = None
        self.log = []

    # ---- where a token sits, before and after
    def namespaces_around(self, index):
        """(old full name, new full name, scope) of the named namespaces around a token, innermost first."""
        out = []
        for scope in self.f.enclosing(index):
            if scope.kind == "namespace":
                out.append((scope.full, self.L.block_new.get(scope, scope.full), scope))
        return out

    def innermost_new(self, index):
        around = self.namespaces_around(index)
        return around[0][1] if around else ""

    def visible_in_new(self, index, ns):
        inner = self.innermost_new(index)
        return inner == ns or inner.startswith(ns + "::")

    def directives_in(self, scope, before):
        """Old targets of the using-directives of a scope (file root included) before a token."""
        out = []
        toks = self.t
        first = scope.open + 1 if scope.kind != "file" else 0
        end = min(before, scope.close if scope.kind != "file" else len(toks))
        j = first
        children = {c.open: c for c in scope.children if c.kind != "anon"}
        while j < end:
            if j in children:
                j = children[j].close + 1
                continue
            if toks[j].text == "using" and j + 1 < end and toks[j + 1].text == "namespace":
                chain, k = chain_at(toks, j + 2, len(toks))
                target = self.resolve_namespace_chain(j, chain, directive=True)
                if target:
                    out.append((target, j))
                j = k
                continue
            j += 1
        return out

    def aliases_in(self, scope, before):
        toks = self.t
        first = scope.open + 1 if scope.kind != "file" else 0
        end = min(before, scope.close if scope.kind != "file" else len(toks))
        out = {}
        j = first
        children = {c.open: c for c in scope.children if c.kind != "anon"}
        while j < end:
            if j in children:
                j = children[j].close + 1
                continue
            if toks[j].text == "namespace" and j + 2 < end and toks[j + 1].kind == "id" and toks[j + 2].text == "=":
                chain, k = chain_at(toks, j + 3, len(toks))
                target = self.resolve_namespace_chain(j, chain)
                if target:
                    out[toks[j + 1].text] = (target, j)
                j = k
                continue
            j += 1
        return out

    def usings_in(self, scope, before):
        """name -> (old ns, name) of the using-declarations of a scope before a token."""
        key = id(scope)
        cache = self.__dict__.setdefault("_usings", {})
        if key not in cache:
            toks = self.t
            first = scope.open + 1 if scope.kind != "file" else 0
            end = scope.close if scope.kind != "file" else len(toks)
            found = []
            j = first
            children = {c.open: c for c in scope.children if c.kind != "anon"}
            while j < end:
                if j in children:
                    j = children[j].close + 1
                    continue
                if toks[j].text == "using" and j + 1 < end and toks[j + 1].text != "namespace" \
                        and (j + 2 >= end or toks[j + 2].text != "="):
                    chain, k = chain_at(toks, j + 1, len(toks))
                    if len(chain) >= 2:
                        found.append((j, chain))
                    j = k
                    continue
                j += 1
            cache[key] = found
        out = {}
        for j, chain in cache[key]:
            if j >= before:
                break
            names = [c for c in chain if c]
            ns = self.resolve_namespace_chain(j, chain[:-1]) if len(chain) >= 2 else None
            if ns is not None:
                out[names[-1]] = (ns, names[-1])
        return out

    # ---- old lookups
    def lookup_namespace(self, index, name):
        """The old full namespace a leading name means at a token."""
        L = self.L
        for scope in self.f.enclosing(index):
            if scope.kind in ("block", "class", "namespace", "anon", "file"):
                aliases = self.aliases_in(scope, index)
                if name in aliases:
                    self.last_alias = aliases[name][1]
                    return aliases[name][0]
            if scope.kind == "namespace":
                for ns in prefixes(scope.full):
                    cand = join(ns, name)
                    if cand in L.namespaces:
                        return cand
                    if (ns, name) in L.ns_aliases:
                        target = self.resolve_plain(L.ns_aliases[(ns, name)], ns)
                        if target:
                            return target
            if scope.kind in ("namespace", "file", "block", "anon"):
                for target, _ in self.directives_in(scope, index):
                    cand = join(target, name)
                    if cand in L.namespaces:
                        return cand
        return name if name in L.namespaces else None

    def resolve_plain(self, chain, context):
        chain = [c for c in chain if c]
        full = "::".join(chain)
        for base in (context, parent_ns(context), ""):
            cand = join(base, full)
            if cand in self.L.namespaces:
                return cand
        return None

    def resolve_namespace_chain(self, index, chain, directive=False):
        """The old namespace a chain of namespace names means (whole chain)."""
        if not chain:
            return None
        if chain[0] == "":
            names = chain[1:]
            full = "::".join(names)
            return full if full in self.L.namespaces else None
        head = self.lookup_namespace(index, chain[0])
        if head is None:
            return None
        full = head
        for name in chain[1:]:
            full = join(full, name)
            if full not in self.L.namespaces:
                return None
        return full

    def lookup_unqualified(self, index, name):
        """What an unqualified name means at a token: (old ns, name, via) or None.
        `via` is "enclosing", ("directive", token) or "local"."""
        L = self.L
        f = self.f
        if f.template_param_at(index, name):
            return None
        for scope in f.enclosing(index):
            if scope.kind == "block":
                if name in f.block_locals(scope):
                    return None
                if scope.owner_class and L.class_has(scope.owner_class, name):
                    return None
            elif scope.kind == "class":
                if L.class_has(scope.name, name):
                    return None
            elif scope.kind == "enum":
                continue
            if scope.kind in ("namespace", "file", "block", "anon"):
                usings = self.usings_in(scope, index)
                if name in usings:
                    ns, n = usings[name]
                    if self.declares(ns, n):
                        return ns, n, "using"
                for child in scope.children:
                    if child.kind == "anon" and child.open < index:
                        usings = self.usings_in(child, index)
                        if name in usings and self.declares(*usings[name]):
                            return usings[name][0], name, "using"
            if scope.kind == "anon":
                ns = scope.namespace_path()
                if name in L.file_local.get((f.rel, ns), ()):
                    return None
            if scope.kind == "namespace":
                if name in L.file_local.get((f.rel, scope.full), ()):
                    return None
                for ns in prefixes(scope.full):
                    if self.declares(ns, name):
                        return ns, name, "enclosing"
            if scope.kind in ("namespace", "file", "block", "anon"):
                for target, token in self.directives_in(scope, index):
                    if self.declares(target, name):
                        return target, name, ("directive", token)
        return None

    def declares(self, ns, name):
        """Whether a namespace declares a name this file can see (headers, and its own)."""
        return any(s.name == name and (s.file.is_header or s.file is self.f) and s.kind != "nsalias"
                   for s in self.L.symbols.get(ns, ()))

    # ---- the pass
    def run(self):
        toks = self.t
        n = len(toks)
        self.rename_blocks()
        i = 0
        while i < n:
            t = toks[i]
            if t.kind == "pp":
                self.macro(i)
                i += 1
                continue
            if t.text == "namespace":
                i = self.namespace_statement(i)
                continue
            if t.text == "using" and i + 1 < n and toks[i + 1].text == "namespace":
                i = self.directive(i)
                continue
            if t.kind != "id" and not (t.text == "::" and i + 1 < n and toks[i + 1].kind == "id"):
                i += 1
                continue
            prev = toks[i - 1].text if i > 0 else ""
            if prev == "~" and t.kind == "id" and (i < 2 or toks[i - 2].text != "::"):
                own = self.renamed_class(i, t.text)
                if own is not None:
                    self.edits.add(t.start, t.end, own)
                i += 1
                continue
            trailing = prev == "->" and t.kind == "id" and t.text[:1].isupper() and i > 1 \
                and toks[i - 2].text in (")", "mutable", "noexcept", "const", "override")
            if (prev in (".", "->", "::", "~") and not trailing) or (t.kind == "id" and t.text in KEYWORDS):
                i += 1
                continue
            chain, j = chain_at(toks, i, n)
            if prev in ("struct", "class", "union", "enum") and j < n and toks[j].text in ("{", ":", ";", "final"):
                self.declared_name(i, chain, j)
                i = j
                continue
            if self.in_test_macro(i):
                i = j
                continue
            self.reference(i, chain, j)
            i = j
        self.finish_directives()
        self.generated_code()
        self.check_file_locals()
        for i, target in self.alias_decls:
            # an alias of a namespace that stays, which no reference goes through any more
            if i not in self.alias_kept and self.alias_was_used(i):
                self.delete_statement(i)
        return self.edits

    def alias_was_used(self, i):
        alias = self.t[i + 1].text
        return any(t.text == alias and k + 1 < len(self.t) and self.t[k + 1].text == "::"
                   and self.t[k - 1].text not in ("::", ".", "->")
                   for k, t in enumerate(self.t) if k > i + 2)

    def generated_code(self):
        """Namespaces named in string literals: the code generators' output."""
        L = self.L
        strings = [t for t in self.t if t.kind == "str"]
        words = set()
        for t in strings:
            words |= set(re.findall(r"[A-Za-z_]\w*", t.text))
        for t in strings:
            def repl(m):
                old = m.group(2)
                if old not in L.namespaces or old in L.survivors:
                    return m.group(0)
                new = L.new_namespace_of(old)
                if new is None:
                    votes = defaultdict(int)
                    for w in words:
                        if (old, w) in L.header_map:
                            votes[L.header_map[(old, w)]] += 1
                    if len(votes) != 1:
                        L.problems.append(f"{self.f.rel}:{t.line}: cannot tell where generated namespace {old} goes")
                        return m.group(0)
                    new = next(iter(votes))
                return m.group(1) + new
            new_text = re.sub(r"(namespace\s+)([A-Za-z_][\w:]*)", repl, t.text)
            if new_text != t.text and not self.edits.overlaps(t.start, t.end):
                self.edits.add(t.start, t.end, new_text)

    def declared_name(self, i, chain, j):
        """The name of a class or enum where it is defined: renamed with it."""
        if len(chain) != 1:
            return
        scope = self.f.scope_of[i]
        for ns in prefixes(scope.namespace_path()) if scope.namespace_path() else ():
            if self.declares(ns, chain[0]):
                new = self.L.rename(ns, chain[0])
                if new != chain[0]:
                    self.edits.add(self.t[i].start, self.t[i].end, new)
                return

    def renamed_class(self, i, name):
        """A class's own name inside its body (constructors, destructor): its new name or None."""
        for scope in self.f.enclosing(i):
            if scope.kind == "class" and scope.name == name or scope.kind == "block" and scope.owner_class == name:
                new = self.L.rename(scope.namespace_path(), name)
                return new if new != name else None
        return None

    def macro(self, index):
        """The names in a macro's body, read where the macro is defined."""
        pp = self.t[index]
        m = re.match(r"\s*#\s*define\s+\w+(\(([^)]*)\))?", pp.text)
        if not m:
            return
        params = {p.strip() for p in (m.group(2) or "").split(",")}
        body = tokenize(pp.text[m.end():], self.f.rel)
        base = pp.start + m.end()
        L = self.L
        for k, t in enumerate(body):
            if t.kind != "id" or t.text in KEYWORDS or t.text in params:
                continue
            trailing = k > 1 and body[k - 1].text == "->" and body[k - 2].text == ")" and t.text[:1].isupper()
            if k > 0 and body[k - 1].text in (".", "->", "::", "#") and not trailing:
                continue
            if k + 1 < len(body) and body[k + 1].text == "::":
                continue  # qualified names in macros are written whole already
            found = self.lookup_unqualified(index, t.text)
            if found is None:
                continue
            ns, symbol, via = found
            hit = L.new_name(ns, symbol, self.f)
            if hit is None:
                continue
            new_ns, new_name = hit
            if self.visible_in_new(index, new_ns) or via != "enclosing":
                text = new_name
            else:
                text = f"{new_ns}::{new_name}"
            if text != t.text:
                self.edits.add(base + t.start, base + t.end, text)

    def in_test_macro(self, i):
        toks = self.t
        depth = 0
        j = i - 1
        while j >= 0 and j > i - 12:
            x = toks[j].text
            if x == ")":
                depth += 1
            elif x == "(":
                if depth == 0:
                    return j > 0 and toks[j - 1].text in TEST_MACROS
                depth -= 1
            elif x in (";", "{", "}"):
                return False
            j -= 1
        return False

    def emit(self, index, ns, name, kind_force_full=False):
        """How to write ns::name at a token."""
        if not kind_force_full and self.innermost_new(index) == ns and not self.shadowed(index, name):
            return name
        return f"{ns}::{name}" if ns else name

    def shadowed(self, index, name):
        f, L = self.f, self.L
        for scope in f.enclosing(index):
            if scope.kind == "block":
                if name in f.block_locals(scope):
                    return True
                if scope.owner_class and L.class_has(scope.owner_class, name):
                    return True
            elif scope.kind == "class" and L.class_has(scope.name, name):
                return True
        return f.template_param_at(index, name)

    def statement_kind(self, i):
        """'using-decl', 'alias' or '' for the statement a chain at i sits in."""
        toks = self.t
        if i > 0 and toks[i - 1].text == "using":
            return "using-decl"
        if i > 1 and toks[i - 1].text == "=" and toks[i - 3].text == "using" if i > 2 else False:
            return "alias"
        return ""

    def reference(self, i, chain, j):
        L, toks = self.L, self.t
        names = [c for c in chain]
        start = i
        # a qualified name: its longest namespace prefix
        if len(names) > 1:
            if names[0] == "":
                k = 1
                ns = ""
                head_relative = False
            else:
                self.last_alias = None
                ns = self.lookup_namespace(i, names[0])
                alias = self.last_alias
                k = 1
                head_relative = ns is not None and ns != names[0]
                if ns is None:
                    ns = None
            if ns is not None:
                while k < len(names) - 1 and join(ns, names[k]) in L.namespaces:
                    ns = join(ns, names[k])
                    k += 1
                if ns == "" and k == 1:
                    ns = None
            if ns is not None and ns in L.namespaces:
                symbol = names[k]
                symbol_token = self.token_of_chain(i, k)
                before = len(self.edits.items)
                self.qualified(i, symbol_token, ns, symbol, head_relative, names, alias if k == 1 else None)
                if alias is not None and len(self.edits.items) == before:
                    self.alias_kept.add(alias)
                return
        # an unqualified name (perhaps a class followed by ::member)
        if names[0] == "":
            return
        before = len(self.edits.items)
        self.unqualified(i, names[0])
        if len(self.edits.items) > before:
            # "Cls::Cls(" and "Cls::~Cls(": the constructor and destructor follow their class
            renamed = self.edits.items[-1][2].rsplit("::", 1)[-1]
            toks = self.t
            if len(names) >= 2 and names[1] == names[0]:
                k = self.token_of_chain(i, 1)
                self.edits.add(toks[k].start, toks[k].end, renamed)
            elif len(names) == 1 and j + 2 < len(toks) and toks[j].text == "::" and toks[j + 1].text == "~" \
                    and toks[j + 2].text == names[0]:
                self.edits.add(toks[j + 2].start, toks[j + 2].end, renamed)

    def check_file_locals(self):
        """A helper of this file's anonymous namespace that meets a name moving
        into the namespace around it: overloads would now compete."""
        L = self.L
        for (rel, ns), names in L.file_local.items():
            if rel != self.f.rel:
                continue
            scope = next((b for b in self.f.blocks if b.full == ns), None)
            new = L.block_new.get(scope, ns) if scope is not None else ns
            for name in sorted(names):
                # the helper hides what lies further out; only a neighbour in its own namespace competes
                for outer in [new] if new else ():
                    if name not in L.new_names.get(outer, ()):
                        continue
                    before = any(n == name and t == outer for (o, n), t in L.header_map.items()
                                 if o in prefixes(ns) and t == o)
                    if not before:
                        L.warnings.append(f"{self.f.rel}: its own {name} now meets {outer}::{name}")

    def check_capture(self, i, name):
        """An unqualified call that meant none of our names: would a name that
        moves into the namespace around it now catch it?"""
        toks = self.t
        if i + 1 >= len(toks) or toks[i + 1].text != "(" or self.shadowed(i, name):
            return
        for scope in self.f.enclosing(i):
            if scope.kind in ("namespace", "anon") and name in self.L.file_local.get((self.f.rel, scope.namespace_path()), ()):
                return
        inner = self.innermost_new(i)
        if not inner:
            return
        for ns in prefixes(inner):
            if name in self.L.new_names.get(ns, ()):
                self.L.warnings.append(f"{self.f.rel}:{toks[i].line}: the call {name}(...) now also sees {ns}::{name}")
                return

    def token_of_chain(self, i, k):
        """Token index of the k-th name of the chain starting at i."""
        toks = self.t
        j = i
        if toks[j].text == "::":
            j += 1
        return j + 2 * (k - (1 if toks[i].text == "::" else 0))

    def qualified(self, i, symbol_token, ns, symbol, head_relative, names, alias=None):
        L = self.L
        hit = L.new_name(ns, symbol, self.f)
        if hit is None:
            if ns in L.survivors and L.wholesale(ns) in (None, ns):
                return
            if any(s.name == symbol and s.kind == "namespace" for s in L.symbols.get(ns, ())):
                hit = (L.new_namespace_of(ns), symbol)
            else:
                whole = L.new_namespace_of(ns)
                if whole is None:
                    L.problems.append(f"{self.f.rel}:{self.t[i].line}: cannot place {ns}::{symbol}")
                    return
                hit = (whole, symbol)
        new_ns, new_name = hit
        changed = (new_ns, new_name) != (ns, symbol)
        if not changed and head_relative:
            # a relative or aliased head: still right where the code now sits?
            if self.alias_head_survives(i, names[0]) or self.block_unmoved(i):
                return
            changed = True
        if not changed:
            return
        kind = self.statement_kind(i)
        text = self.emit(i, new_ns, new_name, kind_force_full=kind == "using-decl")
        if alias is not None and ns not in L.survivors and L.new_namespace_of(ns) == new_ns \
                and self.alias_still_used(alias, names[0], ns):
            # an alias that follows its namespace to the new name: uses keep going through it
            if new_name == symbol:
                self.alias_kept.add(alias)
                return
            text = f"{names[0]}::{new_name}"
        start = self.t[i].start
        end = self.t[symbol_token].end
        if kind == "using-decl" and self.redundant_using(i, new_ns):
            self.delete_statement(i - 1)
            return
        self.edits.add(start, end, text)
        self.log.append(f"{self.f.rel}:{self.t[i].line}: {self.f.text[start:end]} -> {text}")

    def alias_head_survives(self, i, head):
        for scope in self.f.enclosing(i):
            aliases = self.aliases_in(scope, i)
            if head in aliases:
                return aliases[head][0] in self.L.survivors
        return False

    def block_unmoved(self, i):
        around = self.namespaces_around(i)
        return all(old == new for old, new, _ in around)

    def redundant_using(self, i, new_ns):
        """A using-declaration at namespace scope that names its own namespace."""
        scope = self.f.scope_of[i]
        return scope.kind == "namespace" and self.L.block_new.get(scope, scope.full) == new_ns

    def delete_statement(self, first):
        toks = self.t
        j = first
        while j < len(toks) and toks[j].text != ";":
            j += 1
        a, b = line_span(self.f.text, toks[first].start, toks[j].end)
        self.edits.add(a, b, "")

    def unqualified(self, i, name):
        L = self.L
        own = self.renamed_class(i, name)
        if own is not None:
            self.edits.add(self.t[i].start, self.t[i].end, own)
            return
        found = self.lookup_unqualified(i, name)
        if found is None:
            self.check_capture(i, name)
            return
        ns, symbol, via = found
        hit = L.new_name(ns, symbol, self.f)
        if hit is None:
            return
        new_ns, new_name = hit
        if (new_ns, new_name) == (ns, symbol) and via == "enclosing" and self.visible_in_new(i, new_ns):
            return
        if isinstance(via, tuple):
            self.directives.setdefault(via[1], set()).add(new_ns)
            if new_name != symbol:
                self.edits.add(self.t[i].start, self.t[i].end, new_name)
            return
        if via == "using":
            if new_name != symbol:
                self.edits.add(self.t[i].start, self.t[i].end, new_name)
            return
        if self.visible_in_new(i, new_ns):
            if new_name != symbol:
                self.edits.add(self.t[i].start, self.t[i].end, new_name)
            return
        text = f"{new_ns}::{new_name}"
        self.edits.add(self.t[i].start, self.t[i].end, text)
        self.log.append(f"{self.f.rel}:{self.t[i].line}: {symbol} -> {text}")

    # ---- namespace statements
    def namespace_statement(self, i):
        toks = self.t
        n = len(toks)
        if i + 2 < n and toks[i + 1].kind == "id" and toks[i + 2].text == "=":
            chain, j = chain_at(toks, i + 3, n)
            target = self.resolve_namespace_chain(i, chain)
            if target is not None and target not in self.L.survivors:
                new_target = self.L.new_namespace_of(target)
                alias = toks[i + 1].text
                if new_target is None or not self.alias_still_used(i, alias, target):
                    self.delete_statement(i)
                else:
                    self.edits.add(toks[i + 3].start, toks[j - 1].end, new_target)
            elif target is not None:
                self.alias_decls.append((i, target))
            return j
        # a block head: skip to its "{" (rename_blocks does the names)
        j = i + 1
        while j < n and toks[j].text not in ("{", ";"):
            j += 1
        return j + 1

    def alias_still_used(self, i, alias, target):
        """Whether uses of an alias of a namespace renamed whole stay uses of it
        (a nested namespace that keeps its name under a new parent)."""
        head, _, last = target.rpartition("::")
        return bool(head) and (head, last) in self.L.header_map

    def directive(self, i):
        toks = self.t
        chain, j = chain_at(toks, i + 2, len(toks))
        target = self.resolve_namespace_chain(i, chain, directive=True)
        if target is not None:
            self.directives.setdefault(i, set())
        return j + 1 if j < len(toks) and toks[j].text == ";" else j

    def included_headers(self):
        out = set()
        for t in self.t:
            if t.kind == "pp":
                m = INCLUDE_LINE.match(t.text)
                if m:
                    here = os.path.dirname(self.f.rel)
                    for base in (here,) + INCLUDE_ROOTS:
                        cand = os.path.normpath(os.path.join(base, m.group(2)))
                        if cand in self.L.files:
                            out.add(cand)
                            break
        return out

    def finish_directives(self):
        toks = self.t
        L = self.L
        for i in sorted(self.directives):
            chain, j = chain_at(toks, i + 2, len(toks))
            target = self.resolve_namespace_chain(i, chain, directive=True)
            if target is None:
                continue
            # the new homes of what the headers this file includes declare there,
            # and of what the file was seen to use through the directive
            included = self.included_headers()
            homes = {L.header_map[(target, s.name)] for s in L.symbols.get(target, ())
                     if s.file.rel in included and (target, s.name) in L.header_map}
            whole = L.new_namespace_of(target)
            if not homes and not self.directives[i]:
                # nothing seen to need it: kept while an included header still opens that namespace
                keep = whole if whole is not None else target
                opened = any(L.block_new.get(b, b.full) == keep or L.block_new.get(b, b.full).startswith(keep + "::")
                             for rel in included for b in L.files[rel].blocks)
                homes = {keep} if opened else set()
            wanted = sorted(homes | self.directives[i])
            wanted = [w for w in wanted if not self.visible_in_new(i, w)]
            current = "::".join(c for c in chain if c)
            if wanted == [current] and chain[0] != "":
                continue
            if wanted == [target] and chain[0] != "" and target == current:
                continue
            end = toks[j].end if j < len(toks) and toks[j].text == ";" else toks[j - 1].end
            if not wanted:
                a, b = line_span(self.f.text, toks[i].start, end)
                self.edits.add(a, b, "")
                continue
            line_start = self.f.text.rfind("\n", 0, toks[i].start) + 1
            indent = self.f.text[line_start:toks[i].start]
            if indent.strip():
                indent = ""
            text = ("\n" + indent).join(f"using namespace {w};" for w in wanted)
            self.edits.add(toks[i].start, end, text)

    # ---- namespace blocks
    def rename_blocks(self):
        L, toks, text = self.L, self.t, self.f.text
        blocks = self.f.blocks
        merged = set()
        for scope in blocks:
            new_full = L.block_new.get(scope, scope.full)
            parent = scope.parent
            parent_new = ""
            if parent is not None and parent.kind == "namespace":
                parent_new = L.block_new.get(parent, parent.full)
            if parent_new and new_full.startswith(parent_new + "::"):
                written = new_full[len(parent_new) + 2:]
            elif parent_new:
                L.problems.append(f"{self.f.rel}:{toks[scope.open].line}: nested namespace {scope.full} "
                                  f"would leave its parent ({new_full} in {parent_new})")
                continue
            else:
                written = new_full
            scope.written_new = written
            if written == scope.name:
                continue
            first = scope.head
            while toks[first].text != "namespace":
                first += 1
            name_start = toks[first + 1].start
            name_end = toks[scope.open - 1].end
            self.edits.add(name_start, name_end, written)
        # closing comments and merging of neighbours that now share a name
        for scope in blocks:
            written = getattr(scope, "written_new", scope.name)
            close = toks[scope.close]
            line_end = text.find("\n", close.end)
            line_end = len(text) if line_end < 0 else line_end
            tail = text[close.end:line_end]
            m = re.match(r"(\s*//\s*namespace\s+)([\w:]+)", tail)
            follower = self.next_block(scope)
            if follower is not None and follower not in merged:
                follower_written = getattr(follower, "written_new", follower.name)
                between = text[close.end + (m.end() if m else 0):toks[follower.head].start]
                if follower_written == written and between.strip() == "" \
                        and (written != scope.name or follower_written != follower.name):
                    # "} // namespace a" and "namespace a {" next to each other: one block
                    head_end = toks[follower.open].end
                    nl = text.find("\n", head_end)
                    if nl >= 0 and text[head_end:nl].strip() == "":
                        head_end = nl + 1
                    start = text.rfind("\n", 0, close.start) + 1
                    self.edits.add(start, head_end, "")
                    self.drop_name_edit(follower)
                    merged.add(follower)
                    continue
            if m and m.group(2) != written:
                s = close.end + m.start(2)
                self.edits.add(s, s + len(m.group(2)), written)

    def next_block(self, scope):
        siblings = scope.parent.children if scope.parent is not None else []
        k = siblings.index(scope)
        if k + 1 < len(siblings) and siblings[k + 1].kind == "namespace":
            return siblings[k + 1]
        return None

    def drop_name_edit(self, scope):
        toks = self.t
        first = scope.head
        while toks[first].text != "namespace":
            first += 1
        start = toks[first + 1].start
        self.edits.items = [e for e in self.edits.items if e[0] != start]


# --------------------------------------------------------------------------
# Paths: includes, mentions in comments, strings and the other text files.

INCLUDE_LINE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(")')


class Paths:
    def __init__(self, old_files):
        self.old = set(old_files)  # every repository path before the moves
        self.moves = {rel: new_path_of(rel) for rel in old_files if new_path_of(rel) != rel}
        self.new = {self.moves.get(rel, rel) for rel in old_files}
        # src-relative and repository-relative mentions, longest first
        self.repo_pairs = sorted(self.moves.items(), key=lambda p: -len(p[0]))
        self.src_pairs = sorted(((o[4:], n[4:]) for o, n in self.moves.items()
                                 if o.startswith("src/") and n.startswith("src/")), key=lambda p: -len(p[0]))
        self.repo_pattern = self._pattern([o for o, _ in self.repo_pairs])
        self.src_pattern = self._pattern([o for o, _ in self.src_pairs])

    @staticmethod
    def _pattern(paths):
        if not paths:
            return None
        return re.compile(r"(?<![\w.-])(" + "|".join(re.escape(p) for p in paths) + r")(?![\w/.-]*[\w-])")

    def check(self):
        problems = []
        for rel in self.moves.values():
            if rel.startswith("tests/") and rel.endswith((".h", ".hpp")):
                twin = "src/" + rel[6:]
                if twin in self.new:
                    problems.append(f"{rel} and {twin} would be included by the same name")
        news = list(self.moves.values())
        for rel in set(news):
            if news.count(rel) > 1:
                problems.append(f"two files move to {rel}")
        for old, new in self.moves.items():
            if new in self.old and new not in self.moves:
                problems.append(f"{old} would move onto {new}, which is there already")
        return problems

    def resolve_include(self, including, name):
        """(old target, how it was found) for a quoted include, or None."""
        here = os.path.dirname(including)
        cand = os.path.normpath(os.path.join(here, name))
        if cand in self.old:
            return cand, "here"
        for root in INCLUDE_ROOTS:
            cand = os.path.normpath(os.path.join(root, name))
            if cand in self.old:
                return cand, root
        return None

    def include_text(self, including_new, target_new, how):
        here = os.path.dirname(including_new)
        if how == "here" and os.path.dirname(target_new) == here:
            return os.path.basename(target_new)
        for root in (how,) if how != "here" else ():
            if target_new.startswith(root + "/"):
                return target_new[len(root) + 1:]
        for root in INCLUDE_ROOTS:
            if target_new.startswith(root + "/"):
                return target_new[len(root) + 1:]
        return os.path.relpath(target_new, here)

    def rewrite_pp(self, f, token_text):
        """A preprocessor line with its include renamed, or None."""
        m = INCLUDE_LINE.match(token_text)
        if not m:
            return None
        found = self.resolve_include(f.rel, m.group(2))
        if found is None:
            return None
        target, how = found
        target_new = self.moves.get(target, target)
        if target_new == target and f.new_rel == f.rel:
            return None
        text = self.include_text(f.new_rel, target_new, how)
        if text == m.group(2):
            return None
        return token_text[:m.start(2)] + text + token_text[m.end(2):]

    def mention(self, text, src_too):
        def repo(m):
            return self.moves[m.group(1)]
        out = self.repo_pattern.sub(repo, text) if self.repo_pattern else text
        if src_too and self.src_pattern:
            lookup = dict(self.src_pairs)
            out = self.src_pattern.sub(lambda m: lookup[m.group(1)], out)
        return out


def tidy(old, new):
    """After the edits: include blocks that were sorted stay sorted, and no
    run of blank lines the file did not have before."""
    if new == old:
        return new
    def blocks(lines):
        run = []
        for k, line in enumerate(lines):
            if line.startswith('#include "'):
                run.append(k)
            else:
                if run:
                    yield run
                run = []
        if run:
            yield run
    old_lines = old.split("\n")
    sorted_before = all([old_lines[k] for k in run] == sorted(old_lines[k] for k in run) for run in blocks(old_lines))
    lines = new.split("\n")
    if sorted_before:
        for run in blocks(lines):
            chosen = sorted(lines[k] for k in run)
            for k, line in zip(run, chosen):
                lines[k] = line
    new = "\n".join(lines)
    if "\n\n\n" not in old:
        while "\n\n\n" in new:
            new = new.replace("\n\n\n", "\n\n")
    # an opening brace followed by a blank line where the original had none
    return new


def comment_spans(f):
    """[start, end) of the text between tokens (comments and blanks)."""
    pos = 0
    for t in f.tokens:
        if t.start > pos:
            yield pos, t.start
        pos = t.end
    if pos < len(f.text):
        yield pos, len(f.text)


def path_edits(f, paths, edits):
    """Include lines, and the moved paths that comments and string literals name."""
    for t in f.tokens:
        if t.kind == "pp":
            new = paths.rewrite_pp(f, t.text)
            if new is not None:
                edits.add(t.start, t.end, new)
            continue
        if t.kind == "str":
            new = paths.mention(t.text, src_too=False)
            if new != t.text and not edits.overlaps(t.start, t.end):
                edits.add(t.start, t.end, new)
    for a, b in comment_spans(f):
        chunk = f.text[a:b]
        if "/" not in chunk:
            continue
        new = paths.mention(chunk, src_too=True)
        if new != chunk and not edits.overlaps(a, b):
            edits.add(a, b, new)


# --------------------------------------------------------------------------
# The end-to-end tests: what one test module takes from another goes into one
# support package (tests/e2e/support/), beside the WebDriver client and the
# local HTTP server.

E2E = "tests/e2e"
E2E_SUPPORT = "tests/e2e/support/__init__.py"
E2E_HELPERS = ("webdriver", "local_http")
E2E_SUPPORT_DOC = '"""What the end-to-end tests share: the program\'s layout in a copy of the\nstage, a private session bus, the window test base class, the waits and\nthe small files the tests hand the program."""\n'


class PyModule:
    def __init__(self, rel, text):
        self.rel = rel
        self.text = text
        self.lines = text.split("\n")
        self.tree = ast.parse(text, rel)
        self.defs = {}  # top-level name -> node
        for node in self.tree.body:
            for name in self.bound(node):
                self.defs[name] = node

    @staticmethod
    def bound(node):
        if isinstance(node, (ast.FunctionDef, ast.AsyncFunctionDef, ast.ClassDef)):
            return [node.name]
        if isinstance(node, ast.Assign):
            return [t.id for t in node.targets if isinstance(t, ast.Name)]
        if isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            return [node.target.id]
        return []

    def span(self, node):
        """1-based first and last line of a node with its decorators and the
        comment lines right above it."""
        first = min([node.lineno] + [d.lineno for d in getattr(node, "decorator_list", [])])
        while first > 1 and self.lines[first - 2].strip().startswith("#"):
            first -= 1
        return first, node.end_lineno

    def source(self, node):
        first, last = self.span(node)
        return "\n".join(self.lines[first - 1:last])


def names_used(node):
    return {n.id for n in ast.walk(node) if isinstance(n, ast.Name)}


def e2e_relayout(root: Path, all_files, texts, new_files, problems):
    """Fills texts (rel -> new text) and new_files (rel -> text)."""
    test_mods = {}
    for rel in all_files:
        if rel.startswith(E2E + "/") and rel.count("/") == 2 and rel.endswith("_e2e_test.py"):
            test_mods[Path(rel).stem] = rel
    support_rel = E2E_SUPPORT
    consumers = {}
    for rel in all_files:
        if not rel.endswith(".py") or rel.startswith(("ui/", "tools/")) or "node_modules" in rel:
            continue
        text = texts.get(rel) or (root / rel).read_text()
        if re.search(r"^\s*(from|import)\s+(\w+_e2e_test|" + "|".join(E2E_HELPERS) + r")\b", text, re.M):
            try:
                consumers[rel] = PyModule(rel, text)
            except SyntaxError as error:
                problems.append(f"{rel}: {error}")
    if not consumers:
        return
    modules = {stem: consumers.get(rel) or PyModule(rel, (root / rel).read_text()) for stem, rel in test_mods.items()}

    # what each module gives the others
    needed = defaultdict(set)
    method_refs = set()  # (module, class, method)
    aliases = {}  # (consumer rel, alias) -> module stem
    for rel, mod in consumers.items():
        own = Path(rel).stem
        for node in mod.tree.body:
            if isinstance(node, ast.ImportFrom) and node.module in modules and node.module != own:
                needed[node.module] |= {a.name for a in node.names}
            if isinstance(node, ast.Import):
                for a in node.names:
                    if a.name in modules and a.name != own:
                        aliases[(rel, a.asname or a.name)] = a.name
        for node in ast.walk(mod.tree):
            if isinstance(node, ast.Attribute) and isinstance(node.value, ast.Name) \
                    and (rel, node.value.id) in aliases:
                needed[aliases[(rel, node.value.id)]].add(node.attr)
        for node in ast.walk(mod.tree):
            if isinstance(node, ast.Attribute) and isinstance(node.value, ast.Attribute) \
                    and isinstance(node.value.value, ast.Name) and (rel, node.value.value.id) in aliases:
                method_refs.add((aliases[(rel, node.value.value.id)], node.value.attr, node.attr))
    if not needed:
        return

    # the closure of each module's moving definitions
    moving = {}
    for stem, mod in modules.items():
        wanted = set(needed.get(stem, ()))
        # a test class borrowed for one method stays; the method moves (below)
        for (m, cls, meth) in method_refs:
            if m == stem and cls in wanted and is_test_class(mod.defs.get(cls)):
                wanted.discard(cls)
        closure = set()
        todo = list(wanted)
        while todo:
            name = todo.pop()
            if name in closure or name not in mod.defs:
                if name not in mod.defs:
                    problems.append(f"{mod.rel}: no top-level {name} to share")
                continue
            closure.add(name)
            todo += [n for n in names_used(mod.defs[name]) if n in mod.defs and n not in closure]
        moving[stem] = closure

    # borrowed methods go to the first base class that moves
    moved_methods = []  # (module, class node, method node, base name)
    for (stem, cls, meth) in sorted(method_refs):
        mod = modules[stem]
        if cls in moving[stem]:
            continue
        node = mod.defs.get(cls)
        base = first_moving_base(mod, node, moving, modules, stem)
        method = next((m for m in node.body if isinstance(m, ast.FunctionDef) and m.name == meth), None) if node else None
        if base is None or method is None:
            problems.append(f"{mod.rel}: cannot share {cls}.{meth}")
            continue
        moved_methods.append((stem, node, method, base))
        for n in names_used(method):
            if n in mod.defs and n not in moving[stem] and n != cls:
                moving[stem].add(n)

    # the support package: imports the moved code uses, then the code
    support_old = (root / support_rel).read_text() if (root / support_rel).exists() else ""
    order = sorted(modules, key=lambda stem: (-sum(1 for other in moving if other != stem and
                                                   any(n in names_used(modules[other].defs[d])
                                                       for d in moving[other] for n in moving[stem])), stem))
    moved_method_names = {m.name for _, _, m, _ in moved_methods}
    method_nodes = defaultdict(list)
    for stem, cls_node, method, base in moved_methods:
        method_nodes[base].append((modules[stem], method))
    pieces = []
    used = set()
    for stem in order:
        mod = modules[stem]
        # inside what moves: the delegations that become inherited go
        inner_drop = set()
        for node in ast.walk(mod.tree):
            if isinstance(node, ast.ClassDef):
                for method in node.body:
                    if isinstance(method, ast.FunctionDef) and delegates(method, moved_method_names) \
                            or borrows(method, moved_method_names):
                        first, last = mod.span(method)
                        inner_drop |= set(range(first, last + 1))
        run = []
        for node in mod.tree.body + [None]:
            names = PyModule.bound(node) if node is not None else []
            if names and set(names) & moving[stem]:
                run.append(node)
                used |= names_used(node)
                continue
            if run:
                first, last = mod.span(run[0])[0], mod.span(run[-1])[1]
                lines = [mod.lines[k - 1] for k in range(first, last + 1) if k not in inner_drop]
                text = re.sub(r"\n{4,}", "\n\n\n", "\n".join(lines))
                text = re.sub(r"\n\n\n(?=[ \t])", "\n\n", text)
                for moved in run:
                    for owner, method in method_nodes.get((stem, PyModule.bound(moved)[0]), ()):
                        text += "\n\n" + dedent_to(owner, method, 4)
                        used |= names_used(method)
                pieces.append(text)
                run = []
    imports = []
    from_names = defaultdict(list)
    import_sources = [modules[stem] for stem in order]
    for stem in order:
        mod = modules[stem]
        for node in mod.tree.body:
            if isinstance(node, ast.Import):
                for a in node.names:
                    line = f"import {a.name}" + (f" as {a.asname}" if a.asname else "")
                    if (a.asname or a.name.split(".")[0]) in used and a.name not in modules and line not in imports \
                            and line not in support_old:
                        imports.append(line)
            elif isinstance(node, ast.ImportFrom) and node.module not in modules:
                module = ("." + node.module) if node.module in E2E_HELPERS else node.module
                for a in node.names:
                    if (a.asname or a.name) in used and a.name not in from_names[module]:
                        from_names[module].append(a.name)
    imports.sort()
    std_from = sorted(wrapped_import(m, sorted(n)) for m, n in from_names.items() if n and not m.startswith("."))
    own = sorted(wrapped_import(m, sorted(n)) for m, n in from_names.items() if n and m.startswith("."))
    imports = [l for l in imports + std_from if l not in support_old]
    moved_names = set().union(*moving.values())
    head = support_old.rstrip("\n") if support_old else E2E_SUPPORT_DOC.rstrip("\n")
    body = "\n".join(imports + ([""] if imports and own else []) + own)
    new_support = head + ("\n" + body if body else "") + "\n\n\n" + "\n\n\n".join(pieces) + "\n"
    new_files[support_rel] = new_support

    # the modules without what moved, importing it from support
    for rel, mod in list(consumers.items()) + [(r, modules[Path(r).stem]) for r in test_mods.values()
                                               if r not in consumers]:
        stem = Path(rel).stem
        drop = []  # (first, last) 1-based line ranges to remove
        if stem in modules:
            for node in mod.tree.body:
                names = PyModule.bound(node)
                if names and set(names) & moving[stem]:
                    drop.append(mod.span(node))
            for m_stem, cls_node, method, base in moved_methods:
                if m_stem == stem:
                    drop.append(mod.span(method))
        # delegating methods: "def m(self, ...): [return] <X>.m(self, ...)", and
        # borrowed ones: "m = <X>.<Class>.m"
        for node in ast.walk(mod.tree):
            if isinstance(node, ast.ClassDef):
                for method in node.body:
                    if isinstance(method, ast.FunctionDef) and delegates(method, moved_method_names) \
                            or borrows(method, moved_method_names):
                        drop.append(mod.span(method))
        lines = list(mod.lines)
        replace = {}  # 1-based line -> new text
        wants = set()
        for node in mod.tree.body:
            if isinstance(node, ast.ImportFrom) and node.module in modules and node.module != stem:
                replace[node.lineno] = None
                wants |= {a.name for a in node.names}
                for k in range(node.lineno + 1, node.end_lineno + 1):
                    replace[k] = None
            elif isinstance(node, ast.ImportFrom) and node.module in E2E_HELPERS:
                replace[node.lineno] = lines[node.lineno - 1].replace(f"from {node.module} import",
                                                                     f"from support.{node.module} import", 1)
            elif isinstance(node, ast.Import) and any((rel, a.asname or a.name) in aliases for a in node.names):
                replace[node.lineno] = None
        # attribute uses of an imported module: "window.X" -> "X"
        edits = []
        for node in ast.walk(mod.tree):
            if isinstance(node, ast.Attribute) and isinstance(node.value, ast.Name) \
                    and (rel, node.value.id) in aliases:
                edits.append((node.lineno, node.col_offset, node.value.end_col_offset + 1, ""))
                wants.add(node.attr)
        dropped_lines = set()
        for first, last in drop:
            dropped_lines |= set(range(first, last + 1))
        remaining = {node.id for node in ast.walk(mod.tree)
                     if isinstance(node, ast.Name) and node.lineno not in dropped_lines}
        remaining |= {node.attr for node in ast.walk(mod.tree)
                      if isinstance(node, ast.Attribute) and isinstance(node.value, ast.Name)
                      and (rel, node.value.id) in aliases and node.lineno not in dropped_lines}
        if stem in modules:
            wants |= remaining & moving[stem]
        wants &= remaining & moved_names
        # imports only the moved code used
        if stem in modules and drop:
            for node in mod.tree.body:
                if isinstance(node, ast.Import) and node.lineno not in replace:
                    if all((a.asname or a.name.split(".")[0]) not in remaining for a in node.names):
                        replace[node.lineno] = None
                elif isinstance(node, ast.ImportFrom) and node.lineno not in replace and node.lineno == node.end_lineno:
                    keep = [a for a in node.names if (a.asname or a.name) in remaining]
                    if not keep:
                        replace[node.lineno] = None
                    elif len(keep) < len(node.names):
                        line = lines[node.lineno - 1]
                        comment = line[line.index("  #"):] if "  #" in line else ""
                        replace[node.lineno] = (" " * node.col_offset + f"from {node.module} import "
                                                + ", ".join(a.name + (f" as {a.asname}" if a.asname else "")
                                                            for a in keep) + comment)
        for line_no, start, end, text in sorted(edits, reverse=True):
            line = lines[line_no - 1]
            lines[line_no - 1] = line[:start] + text + line[end:]
        for first, last in drop:
            for k in range(first, last + 1):
                replace[k] = None
        if wants:
            first_replaced = [node.lineno for node in mod.tree.body if isinstance(node, ast.ImportFrom)
                              and node.module in modules and node.module != stem]
            anchor = first_replaced[0] if first_replaced else support_import_anchor(mod)
            text = wrapped_import("support", sorted(wants), "  # noqa: E402")
            existing = replace.get(anchor, lines[anchor - 1])
            replace[anchor] = (existing + "\n" if existing is not None else "") + text
        out = []
        for k, line in enumerate(lines, 1):
            if k in replace:
                if replace[k] is not None:
                    out.append(replace[k])
                continue
            out.append(line)
        new = "\n".join(out)
        if not re.search(r"\n{4,}", mod.text):
            new = re.sub(r"\n{4,}", "\n\n\n", new)
        if not re.search(r"\n\n\n(?=[ \t])", mod.text):
            new = re.sub(r"\n\n\n(?=[ \t])", "\n\n", new)
        if new != mod.text:
            texts[rel] = new


def wrapped_import(module, names, comment=""):
    line = f"from {module} import {', '.join(names)}{comment}"
    if len(line) <= 120:
        return line
    out = f"from {module} import ({comment}\n"
    row = "   "
    for name in names:
        if len(row) + len(name) + 2 > 116:
            out += row.rstrip() + "\n"
            row = "   "
        row += f" {name},"
    return out + row + "\n)"


def is_test_class(node):
    return isinstance(node, ast.ClassDef) and any(
        isinstance(m, ast.FunctionDef) and m.name.startswith("test_") for m in node.body)


def first_moving_base(mod, node, moving, modules, stem):
    """(module, class) of the first base of a class that moves to support: one
    of its own module or one it imports from another test module."""
    imported = {}
    for item in mod.tree.body:
        if isinstance(item, ast.ImportFrom) and item.module in modules:
            for a in item.names:
                imported[a.asname or a.name] = (item.module, a.name)
    todo = [b.id for b in getattr(node, "bases", []) if isinstance(b, ast.Name)]
    while todo:
        name = todo.pop(0)
        if name in moving.get(stem, ()):
            return stem, name
        if name in imported and imported[name][1] in moving.get(imported[name][0], ()):
            return imported[name]
        base = mod.defs.get(name)
        todo += [b.id for b in getattr(base, "bases", []) if isinstance(b, ast.Name)]
    return None


def borrows(node, names):
    """A class attribute "m = <something>.m" for a method that moves."""
    return isinstance(node, ast.Assign) and len(node.targets) == 1 and isinstance(node.targets[0], ast.Name) \
        and node.targets[0].id in names and isinstance(node.value, ast.Attribute) and node.value.attr == node.targets[0].id


def delegates(method, names):
    """A method whose whole body calls Something.<its own name>(self, <its parameters>)."""
    if method.name not in names or len(method.body) != 1:
        return False
    stmt = method.body[0]
    call = stmt.value if isinstance(stmt, (ast.Return, ast.Expr)) else None
    if not isinstance(call, ast.Call) or not isinstance(call.func, ast.Attribute) or call.func.attr != method.name:
        return False
    params = [a.arg for a in method.args.args]
    return [a.id for a in call.args if isinstance(a, ast.Name)] == params and len(call.args) == len(params)


def dedent_to(mod, node, indent):
    first, last = mod.span(node)
    lines = mod.lines[first - 1:last]
    current = len(lines[0]) - len(lines[0].lstrip())
    return "\n".join((" " * indent + l[current:]) if l.strip() else "" for l in lines)


def support_import_anchor(mod):
    """The line after which a module imports from support: its last top-level import."""
    last = 1
    for node in mod.tree.body:
        if isinstance(node, (ast.Import, ast.ImportFrom)):
            last = node.end_lineno
    return last


# --------------------------------------------------------------------------
# The run.

TEXT_SKIP = ("build", "node_modules", ".git", "seeds", "e2e-artifacts")
# This script and the tests of it and of the house check name old paths on purpose.
UNTOUCHED = {"tools/relayout.py", "tests/tools/relayout_test.py", "tests/layers/check_layers_test.py"}


def names_in_prose(layout, text):
    """Qualified names of our code in a document's code spans (`libs::shell::tray::Tray`)."""
    def rename(m):
        chain = m.group(0).split("::")
        for k in range(len(chain) - 1, 0, -1):
            ns = "::".join(chain[:k])
            if ns not in layout.namespaces:
                continue
            hit = layout.new_name(ns, chain[k])
            if hit is None:
                whole = layout.new_namespace_of(ns)
                hit = (whole, chain[k]) if whole else None
            if hit is None:
                return m.group(0)
            return "::".join([hit[0], hit[1]] + chain[k + 1:]) if hit[0] else "::".join([hit[1]] + chain[k + 1:])
        return m.group(0)
    return re.sub(r"(?<=`)[A-Za-z_]\w*(?:::[A-Za-z_~]\w*)+(?=[`(])", rename, text)


def repo_files(root: Path):
    """Every file of the tree, as repository paths (git's list when there is one)."""
    try:
        out = subprocess.run(["git", "-C", str(root), "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                             capture_output=True, check=True).stdout.decode()
        rels = [r for r in out.split("\0") if r and (root / r).is_file()]
    except (OSError, subprocess.CalledProcessError):
        rels = [p.relative_to(root).as_posix() for p in root.rglob("*") if p.is_file()
                and not any(part.startswith(TEXT_SKIP) for part in p.relative_to(root).parts)]
    return sorted(rels)


def is_git(root: Path):
    return subprocess.run(["git", "-C", str(root), "rev-parse", "--is-inside-work-tree"],
                          capture_output=True).returncode == 0


def move(root: Path, old: str, new: str, git: bool):
    (root / new).parent.mkdir(parents=True, exist_ok=True)
    if git:
        tracked = subprocess.run(["git", "-C", str(root), "ls-files", "--error-unmatch", old],
                                 capture_output=True).returncode == 0
        if tracked:
            subprocess.run(["git", "-C", str(root), "mv", old, new], check=True)
            return
    os.rename(root / old, root / new)


def remove_empty_dirs(root: Path, rels):
    for rel in sorted({os.path.dirname(r) for r in rels}, key=lambda d: -d.count("/")):
        d = root / rel
        while d != root and d.is_dir() and not any(d.iterdir()):
            d.rmdir()
            d = d.parent


def relayout(root: Path, write: bool, verbose: bool):
    started = time.monotonic()
    all_files = repo_files(root)
    files = read_tree(root)
    layout = Layout(files)
    problems = list(layout.problems)
    problems += [f"clash: {c}" for c in layout.clashes()]
    paths = Paths(all_files)
    problems += paths.check()
    texts = {}
    new_files = {}
    logs = []
    if not problems:
        for rel, f in files.items():
            rewriter = Rewriter(layout, f)
            edits = rewriter.run()
            path_edits(f, paths, edits)
            try:
                new = edits.apply()
            except Problem as error:
                problems.append(f"{rel}: {error}")
                continue
            new = tidy(f.text, new)
            if new != f.text:
                texts[rel] = new
            logs += rewriter.log
        problems += layout.problems[len(problems):] if False else [p for p in layout.problems if p not in problems]
        skip_text = set(files) | UNTOUCHED
        for rel in all_files:
            if rel in skip_text or any(part in TEXT_SKIP for part in rel.split("/")[:-1]):
                continue
            if rel.startswith(("ui/", "assets/")):
                continue
            try:
                text = (root / rel).read_text()
            except (UnicodeDecodeError, OSError):
                continue
            new = paths.mention(text, src_too=False)
            if rel.endswith(".md"):
                new = names_in_prose(layout, new)
            if new != text:
                texts[rel] = new
        e2e_relayout(root, all_files, texts, new_files, problems)
    if problems:
        for problem in problems:
            print(f"relayout: {problem}", file=sys.stderr)
        print(f"relayout: {len(problems)} problem(s); nothing written", file=sys.stderr)
        return 1
    for warning in sorted(set(layout.warnings)):
        print(f"relayout: warning: {warning}", file=sys.stderr)
    if verbose:
        for line in logs:
            print(line)
    print(f"relayout: {len(paths.moves)} file(s) to move, {len(texts)} to rewrite, {len(new_files)} to write "
          f"({time.monotonic() - started:.1f} s)")
    if not write:
        return 0
    git = is_git(root)
    for rel, text in texts.items():
        (root / rel).write_text(text)
    for rel, text in new_files.items():
        (root / rel).parent.mkdir(parents=True, exist_ok=True)
        (root / rel).write_text(text)
        if git:
            subprocess.run(["git", "-C", str(root), "add", rel], check=True)
    for old, new in sorted(paths.moves.items()):
        move(root, old, new, git)
    remove_empty_dirs(root, paths.moves)
    print(f"relayout: done in {time.monotonic() - started:.1f} s")
    return 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("root", nargs="?", default=str(Path(__file__).resolve().parent.parent),
                        help="the tree to lay out (default: this repository)")
    parser.add_argument("--dry-run", action="store_true", help="check and report, write nothing")
    parser.add_argument("--verbose", action="store_true", help="list every name written anew")
    args = parser.parse_args(argv)
    return relayout(Path(args.root), write=not args.dry_run, verbose=args.verbose)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
