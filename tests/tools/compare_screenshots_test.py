#!/usr/bin/env python3
"""The screenshot comparison's counting, on tiny pictures made here.

    compare_screenshots_test.py TOOL

Each case writes two folders of 4x3 pictures and runs the tool on them, checking the share of
differing pixels, the largest channel difference, the box, the exit status and the diff picture.
The pictures are written here with every PNG row filter (none, sub, up, average, Paeth) and as
RGB and RGBA, so the tool's own reading is checked against an independent writer."""

import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

WIDTH, HEIGHT = 4, 3


def base_picture():
    # Distinct values everywhere, so a filter that is undone wrongly shows as a difference.
    return [[[(17 * x + 41 * y + 5 * c) % 256 for c in range(3)] + [255] for x in range(WIDTH)]
            for y in range(HEIGHT)]


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def write_png(path, pixels, channels, filters):
    """Writes the picture, row y filtered with filters[y % len(filters)]."""
    raw = bytearray()
    previous = [0] * (WIDTH * channels)
    for y, row in enumerate(pixels):
        line = [v for px in row for v in px[:channels]]
        kind = filters[y % len(filters)]
        out = []
        for i, v in enumerate(line):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            predicted = {0: 0, 1: left, 2: up, 3: (left + up) // 2,
                         4: paeth(left, up, up_left)}[kind]
            out.append((v - predicted) % 256)
        raw += bytes([kind] + out)
        previous = line

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    colour = 6 if channels == 4 else 2
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, colour, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw))))
        f.write(chunk(b"IEND", b""))


def changed(changes):
    pixels = base_picture()
    for (x, y, channel, delta) in changes:
        pixels[y][x][channel] = (pixels[y][x][channel] + delta) % 256
    return pixels


def read_rgba(path):
    sys.path.insert(0, os.path.dirname(TOOL))
    import compare_screenshots  # noqa: E402 (the tool under test, for reading its diff)
    return compare_screenshots.read_png(path)


# name, changes made to the second picture (x, y, channel, delta), extra arguments,
# expected: differing pixels, largest difference, box (x0, x1, y0, y1) or None.
CASES = [
    ("identical", [], [], 0, 0, None),
    ("one pixel, one channel", [(2, 1, 1, 7)], [], 1, 7, (2, 2, 1, 1)),
    ("two corners", [(0, 0, 0, 1), (3, 2, 2, -90)], [], 2, 90, (0, 3, 0, 2)),
    ("a row", [(x, 2, 0, 30) for x in range(WIDTH)], [], 4, 30, (0, 3, 2, 2)),
    ("under the threshold", [(1, 1, 0, 7), (2, 0, 1, 3)], ["--threshold", "7"], 0, 7, None),
    ("over the threshold", [(1, 1, 0, 8), (2, 0, 1, 3)], ["--threshold", "7"], 1, 8,
     (1, 1, 1, 1)),
]

LINE = re.compile(r"^(?P<name>\S+): (?P<share>[0-9.]+) % of pixels differ \((?P<count>\d+)\), "
                  r"largest channel difference (?P<largest>\d+), box (?P<box>.*)$")


def run(a, b, extra, out):
    return subprocess.run([sys.executable, TOOL, a, b, "--out", out] + extra,
                          capture_output=True, text=True, timeout=60)


def main():
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        for index, (name, changes, extra, count, largest, box) in enumerate(CASES):
            a = os.path.join(tmp, f"a{index}")
            b = os.path.join(tmp, f"b{index}")
            out = os.path.join(tmp, f"out{index}")
            os.makedirs(a)
            os.makedirs(b)
            # The same picture written two ways: the reading must not depend on the filters.
            write_png(os.path.join(a, "view.png"), base_picture(), 4, [0, 1, 2])
            write_png(os.path.join(b, "view.png"), changed(changes), 3 if index % 2 else 4,
                      [3, 4, 1])
            result = run(a, b, extra, out)
            lines = [LINE.match(line) for line in result.stdout.splitlines()]
            check(len(lines) == 1 and lines[0] is not None,
                  f"{name}: one line per picture, got {result.stdout!r} {result.stderr!r}")
            if not lines or lines[0] is None:
                continue
            m = lines[0]
            check(int(m["count"]) == count, f"{name}: {m['count']} pixels differ, not {count}")
            share = 100.0 * count / (WIDTH * HEIGHT)
            check(abs(float(m["share"]) - share) < 1e-3, f"{name}: share {m['share']}, not {share}")
            check(int(m["largest"]) == largest, f"{name}: largest {m['largest']}, not {largest}")
            want_box = "none" if box is None else "x %d-%d, y %d-%d" % box
            check(m["box"] == want_box, f"{name}: box {m['box']}, not {want_box}")
            check(result.returncode == (1 if count else 0),
                  f"{name}: exit status {result.returncode}")
            # The diff marks exactly the differing pixels in red.
            diff = os.path.join(out, "view.png")
            check(os.path.isfile(diff), f"{name}: no diff picture")
            if os.path.isfile(diff):
                w, h, rows = read_rgba(diff)
                red = {(x, y) for y in range(h) for x in range(w)
                       if rows[y][4 * x] >= 128 and rows[y][4 * x + 1] == 0}
                marked = {(x, y) for (x, y, c, d) in changes if abs(d) > 0}
                if extra:
                    marked = {(x, y) for (x, y, c, d) in changes if abs(d) > 7}
                check(red == marked, f"{name}: diff marks {sorted(red)}, not {sorted(marked)}")

        # Pictures in one folder only, and of different sizes, are named and fail the run.
        a = os.path.join(tmp, "lonely_a")
        b = os.path.join(tmp, "lonely_b")
        os.makedirs(a)
        os.makedirs(b)
        write_png(os.path.join(a, "only_here.png"), base_picture(), 4, [0])
        write_png(os.path.join(a, "same.png"), base_picture(), 4, [0])
        write_png(os.path.join(b, "same.png"), base_picture()[:2], 4, [0])
        with open(os.path.join(b, "same.png"), "rb") as f:
            data = bytearray(f.read())
        # Rewrite the height in the header (and its checksum) to match the two rows written.
        data[20:24] = struct.pack(">I", 2)
        data[29:33] = struct.pack(">I", zlib.crc32(bytes(data[12:29])) & 0xFFFFFFFF)
        with open(os.path.join(b, "same.png"), "wb") as f:
            f.write(data)
        result = run(a, b, [], os.path.join(tmp, "lonely_out"))
        check("only_here.png: only in" in result.stdout, f"the lonely picture: {result.stdout!r}")
        check("same.png: sizes differ, 4x3 and 4x2" in result.stdout,
              f"the sizes: {result.stdout!r}")
        check(result.returncode == 1, f"missing pictures: exit status {result.returncode}")

        # A file that is not a PNG is bad input: a message naming it, status 2.
        with open(os.path.join(b, "only_here.png"), "wb") as f:
            f.write(b"not a picture")
        result = run(a, b, [], os.path.join(tmp, "bad_out"))
        check(result.returncode == 2 and "not a PNG" in result.stderr,
              f"a broken file: {result.returncode} {result.stderr!r}")

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(CASES)} cases and the folder checks: {'failed' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    TOOL = os.path.abspath(sys.argv[1])
    sys.exit(main())
