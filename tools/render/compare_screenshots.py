#!/usr/bin/env python3
"""Compares two folders of screenshots picture by picture.

    compare_screenshots.py DIR_A DIR_B [--out DIR] [--threshold N]

For every PNG found in both folders (by name) it prints the share of pixels that differ, the
largest difference of any channel (0 to 255) and the bounding box of the differing pixels
(x0, y0, x1, y1, inclusive, from the top left), and writes a diff picture into the --out folder
(DIR_B/diff by default): the second picture dimmed, each differing pixel in red, the
brighter the larger its difference. A pixel differs when a channel is off by more than the
threshold (0 by default). Pictures in only one folder, or of different sizes, are named.

Exit status: 0 when every picture matches, 1 when any differs or is missing, 2 on bad input.
Only the standard library is used (zlib and struct), for 8-bit RGB and RGBA pictures.
"""

import argparse
import os
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# The second picture shows through the diff at a quarter of its brightness.
_DIM = bytes(v // 4 for v in range(256))


class PngError(Exception):
    pass


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """Returns (width, height, rows) with each row a bytes object of RGBA pixels."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(PNG_SIGNATURE):
        raise PngError(f"{path}: not a PNG file")
    pos = len(PNG_SIGNATURE)
    header = None
    idat = []
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise PngError(f"{path}: the {kind.decode('latin-1')} chunk is cut short")
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise PngError(f"{path}: no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise PngError(f"{path}: only 8-bit RGB or RGBA pictures without interlacing are read "
                       f"(depth {depth}, colour type {colour}, interlace {interlace})")
    channels = 4 if colour == 6 else 3
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error as e:
        raise PngError(f"{path}: the picture data does not decompress ({e})") from e
    stride = width * channels
    if len(raw) < height * (stride + 1):
        raise PngError(f"{path}: the picture data is cut short")
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                up_left = previous[i - channels] if i >= channels else 0
                line[i] = (line[i] + _paeth(left, previous[i], up_left)) & 0xFF
        elif kind != 0:
            raise PngError(f"{path}: row {y} has an unknown filter {kind}")
        previous = line
        if channels == 3:
            rgba = bytearray(width * 4)
            rgba[0::4], rgba[1::4], rgba[2::4] = line[0::3], line[1::3], line[2::3]
            rgba[3::4] = b"\xff" * width
            line = rgba
        rows.append(bytes(line))
    return width, height, rows


def write_png(path, width, height, rows):
    """Writes RGBA rows (bytes, top first) as an 8-bit RGBA PNG."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(PNG_SIGNATURE)
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def compare(a, b, threshold=0):
    """Compares two pictures (as read_png gives them) of the same size.

    Returns (differing pixels, largest channel difference, bounding box or None, diff rows)."""
    width, height, rows_a = a
    _, _, rows_b = b
    differing = 0
    largest = 0
    box = None
    diff_rows = []
    for y in range(height):
        row_a, row_b = rows_a[y], rows_b[y]
        grey = bytearray(row_b.translate(_DIM))
        grey[3::4] = b"\xff" * width
        if row_a != row_b:
            for x in range(width):
                i = 4 * x
                d = max(abs(row_a[i + c] - row_b[i + c]) for c in range(4))
                largest = max(largest, d)
                if d > threshold:
                    differing += 1
                    grey[i:i + 4] = bytes((128 + d // 2, 0, 0, 255))
                    if box is None:
                        box = [x, y, x, y]
                    else:
                        box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
        diff_rows.append(bytes(grey))
    return differing, largest, (tuple(box) if box else None), diff_rows


def pngs_in(folder):
    return sorted(name for name in os.listdir(folder)
                  if name.lower().endswith(".png") and os.path.isfile(os.path.join(folder, name)))


def main(argv):
    parser = argparse.ArgumentParser(description="Compare two folders of screenshots.")
    parser.add_argument("dir_a")
    parser.add_argument("dir_b")
    parser.add_argument("--out", help="folder for the diff pictures (DIR_B/diff by default)")
    parser.add_argument("--threshold", type=int, default=0,
                        help="a channel off by this much or less still counts as the same")
    args = parser.parse_args(argv)
    for folder in (args.dir_a, args.dir_b):
        if not os.path.isdir(folder):
            print(f"compare_screenshots: {folder} is not a folder", file=sys.stderr)
            return 2
    out = args.out or os.path.join(args.dir_b, "diff")
    names_a, names_b = set(pngs_in(args.dir_a)), set(pngs_in(args.dir_b))
    status = 0
    for name in sorted(names_a ^ names_b):
        print(f"{name}: only in {args.dir_a if name in names_a else args.dir_b}")
        status = 1
    for name in sorted(names_a & names_b):
        try:
            a = read_png(os.path.join(args.dir_a, name))
            b = read_png(os.path.join(args.dir_b, name))
        except (OSError, PngError) as e:
            print(f"compare_screenshots: {e}", file=sys.stderr)
            return 2
        if a[:2] != b[:2]:
            print(f"{name}: sizes differ, {a[0]}x{a[1]} and {b[0]}x{b[1]}")
            status = 1
            continue
        differing, largest, box, diff_rows = compare(a, b, args.threshold)
        share = differing / float(a[0] * a[1])
        where = "none" if box is None else "x %d-%d, y %d-%d" % (box[0], box[2], box[1], box[3])
        print(f"{name}: {share * 100:.6f} % of pixels differ ({differing}), "
              f"largest channel difference {largest}, box {where}")
        if differing:
            status = 1
        os.makedirs(out, exist_ok=True)
        write_png(os.path.join(out, name), a[0], a[1], diff_rows)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
