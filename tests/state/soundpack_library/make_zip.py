#!/usr/bin/env python3
"""Builds a ZIP archive for the pack tests from a JSON description.

usage: make_zip.py OUT.zip SPEC.json
SPEC: {"method": "store|deflate|bzip2|lzma|zstd|xz",
       "entries": [{"name": "...", "text": "..."} | {"name": "...", "zeros": N}
                   | {"name": "...", "symlink": "target"} | {"name": "dir/", "dir": true}]}
Python's zipfile writes the first four methods; Zstandard (93) and XZ (95)
entries are written by hand with the zstd and xz tools, which zipfile lacks.
"""
import json
import struct
import subprocess
import sys
import zipfile
import zlib

METHODS = {"store": zipfile.ZIP_STORED, "deflate": zipfile.ZIP_DEFLATED,
           "bzip2": zipfile.ZIP_BZIP2, "lzma": zipfile.ZIP_LZMA}


def entry_bytes(entry):
    if "zeros" in entry:
        return b"\0" * entry["zeros"]
    return entry.get("text", "").encode("utf-8")


def with_zipfile(out, method, entries):
    with zipfile.ZipFile(out, "w", compression=METHODS[method]) as archive:
        for entry in entries:
            info = zipfile.ZipInfo(entry["name"])
            info.compress_type = METHODS[method]
            if "symlink" in entry:
                info.create_system = 3
                info.external_attr = (0o120777 << 16)
                archive.writestr(info, entry["symlink"])
            elif entry.get("dir"):
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            else:
                info.create_system = 3
                info.external_attr = (0o100644 << 16)
                archive.writestr(info, entry_bytes(entry))


def by_hand(out, method, entries):
    code, tool = {"zstd": (93, ["zstd", "-q", "-c"]), "xz": (95, ["xz", "-c", "--format=xz"])}[method]
    local, central = bytearray(), bytearray()
    for entry in entries:
        name = entry["name"].encode("utf-8")
        data = entry_bytes(entry)
        packed = subprocess.run(tool, input=data, stdout=subprocess.PIPE, check=True).stdout
        crc = zlib.crc32(data) & 0xFFFFFFFF
        offset = len(local)
        flags = 0x800  # names are UTF-8
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, flags, code, 0, 0x21, crc,
                             len(packed), len(data), len(name), 0) + name + packed
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (3 << 8) | 63, 63, flags, code, 0,
                               0x21, crc, len(packed), len(data), len(name), 0, 0, 0, 0,
                               0o100644 << 16, offset) + name
    count = len(entries)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, len(central), len(local), 0)
    with open(out, "wb") as f:
        f.write(bytes(local) + bytes(central) + end)


def main():
    out, spec_path = sys.argv[1], sys.argv[2]
    with open(spec_path, encoding="utf-8") as f:
        spec = json.load(f)
    method = spec.get("method", "deflate")
    if method in METHODS:
        with_zipfile(out, method, spec["entries"])
    else:
        by_hand(out, method, spec["entries"])


if __name__ == "__main__":
    main()
