#!/usr/bin/env python3
"""Copies the game's content folder for the web page's data file with the spacing between the
JSON files' tokens left out: the pretty-printed files are most of what the data file unpacks to,
and a quarter of it once compressed. Strings, numbers and every other byte stay as they are, so
the content fingerprint (engine/app/Recording.cpp, which leaves out the same spacing) names the
page's content as the desktop's.
  pack_content.py CONTENT_DIR OUT_DIR
"""
import os
import shutil
import sys

SPACING = b' \t\n\r'


def without_spacing(data: bytes) -> bytes:
    out = bytearray()
    in_string = False
    escaped = False
    for byte in data:
        if in_string:
            out.append(byte)
            if escaped:
                escaped = False
            elif byte == 0x5C:  # backslash
                escaped = True
            elif byte == 0x22:  # closing quote
                in_string = False
        elif byte in SPACING:
            continue
        else:
            out.append(byte)
            in_string = byte == 0x22
    return bytes(out)


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    source, target = sys.argv[1], sys.argv[2]
    if os.path.isdir(target):
        shutil.rmtree(target)
    for folder, _, names in os.walk(source):
        into = os.path.join(target, os.path.relpath(folder, source))
        os.makedirs(into, exist_ok=True)
        for name in names:
            with open(os.path.join(folder, name), 'rb') as f:
                data = f.read()
            if name.endswith('.json'):
                data = without_spacing(data)
            with open(os.path.join(into, name), 'wb') as f:
                f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main())
