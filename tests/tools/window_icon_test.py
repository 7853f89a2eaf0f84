#!/usr/bin/env python3
"""The game's window carries the game's icon, pixel for pixel.

Runs under an X server (the test runs it through xvfb-run): starts the game windowed, waits
until its window is there, reads the window's _NET_WM_ICON with xprop and compares it with
the PNG the program has built in, then ends the game with SIGTERM (the orderly quit).

    window_icon_test.py GAME ICON_PNG"""

import os
import pathlib
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

WINDOW_WAIT = 120.0  # wall seconds for the window to appear, on a slow machine


def read_png_rgba(path):
    """(width, height, [0xAARRGGBB...]) of an 8-bit RGBA, non-interlaced PNG."""
    data = pathlib.Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 6, 0), "only 8-bit RGBA without interlace"
    raw = zlib.decompress(idat)
    stride, rows, previous = width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + guess) & 0xFF
        rows.append(line)
        previous = line
    pixels = []
    for line in rows:
        for x in range(width):
            r, g, b, a = line[x * 4:x * 4 + 4]
            pixels.append((a << 24) | (r << 16) | (g << 8) | b)
    return width, height, pixels


def window_icon(name):
    """The window's _NET_WM_ICON as numbers, or None while no such window is there."""
    done = subprocess.run(["xprop", "-notype", "-name", name, "32c", "_NET_WM_ICON"],
                          capture_output=True, text=True)
    if done.returncode != 0 or "=" not in done.stdout:
        return None
    return [int(v) for v in done.stdout.split("=", 1)[1].replace(",", " ").split()]


def server_answers():
    """Whether the X server at DISPLAY takes a connection: under a loaded machine the game may
    otherwise start before it does, and find no display."""
    deadline = time.monotonic() + WINDOW_WAIT
    while time.monotonic() < deadline:
        if subprocess.run(["xprop", "-root", "-notype", "_NET_SUPPORTED"], capture_output=True).returncode == 0:
            return True
        time.sleep(0.2)
    return False


def main():
    game, png = sys.argv[1], sys.argv[2]
    width, height, expected = read_png_rgba(png)
    if not server_answers():
        print(f"FAIL: the X server at DISPLAY={os.environ.get('DISPLAY')} never answered")
        return 1
    with tempfile.TemporaryDirectory(prefix="pebblecove-icon-") as scratch:
        game_run = subprocess.Popen([game, "--skip-title", "--save-dir", os.path.join(scratch, "save")],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        icon = None
        deadline = time.monotonic() + WINDOW_WAIT
        try:
            while icon is None and game_run.poll() is None and time.monotonic() < deadline:
                icon = window_icon("Pebblecove")
                if icon is None:
                    time.sleep(0.2)
        finally:
            if game_run.poll() is None:
                os.kill(game_run.pid, signal.SIGTERM)
            _, errors = game_run.communicate(timeout=WINDOW_WAIT)
    if icon is None:
        print(f"FAIL: no window named Pebblecove with an icon (game exit {game_run.returncode}: "
              f"{errors.strip()[-300:]})")
        return 1
    if icon[:2] != [width, height]:
        print(f"FAIL: the window's icon is {icon[0]}x{icon[1]}, not {width}x{height}")
        return 1
    wrong = sum(1 for got, want in zip(icon[2:], expected) if got != want)
    if len(icon) - 2 != len(expected) or wrong:
        print(f"FAIL: {wrong} of the icon's {len(expected)} pixels differ from {png}")
        return 1
    if game_run.returncode != 0:
        print(f"FAIL: the game quit with status {game_run.returncode}: {errors.strip()[-300:]}")
        return 1
    print(f"the window's icon is {png}, {width}x{height}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
