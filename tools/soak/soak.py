#!/usr/bin/env python3
"""A long headless run of the built-in player, to show that nothing the game holds grows with
time: resident memory, scene objects, running tweens and sequences, timed routines and message
handlers.

    soak.py GAME [--hours 10] [--save-dir DIR]

GAME is an optimised build (build/release/pebblecove); when it is missing the run is skipped
(exit 77).

It samples every minute of game time and prints, for every game hour, the least and the most
each count held in that hour. What is in flight (jars, coins, their tweens) comes and goes;
what leaks raises the least. After the first hour (the first island, never seen again) every
hour sails round the same islands, so no hour's least may be above the second hour's (memory
may drift by 1 MB). Exits 1 and names what grew when something did."""

import argparse
import os
import re
import subprocess
import sys
import tempfile

LINE = re.compile(r"stats: time (?P<time>[\d.]+) s, memory (?P<memory>[\d.]+) MB, "
                  r"objects (?P<objects>\d+), tweens (?P<tweens>\d+), "
                  r"sequences (?P<sequences>\d+), routines (?P<routines>\d+), "
                  r"handlers (?P<handlers>\d+)")
METRICS = ("memory", "objects", "tweens", "sequences", "routines", "handlers")
MEMORY_DRIFT = 1.0  # MB


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game")
    parser.add_argument("--hours", type=float, default=10.0)
    parser.add_argument("--save-dir")
    args = parser.parse_args()
    if not os.path.exists(args.game):
        print(f"soak: no game at {args.game}; skipped")
        return 77
    with tempfile.TemporaryDirectory() as scratch:
        run = subprocess.run(
            [args.game, "--headless", "--autoplay", "--seconds", str(args.hours * 3600),
             "--stats-every", "60", "--save-dir", args.save_dir or scratch],
            capture_output=True, text=True)
    if run.returncode != 0:
        print(f"soak: the game exited with {run.returncode}: {run.stderr.strip()[-300:]}")
        return 1
    samples = []
    for text in run.stdout.splitlines():
        match = LINE.match(text)
        if match:
            samples.append({k: float(v) for k, v in match.groupdict().items()})
    if not samples or samples[-1]["time"] < args.hours * 3600 - 61:
        print("soak: the run printed too few stats lines")
        return 1

    hours = {}
    for sample in samples:
        hours.setdefault(int((sample["time"] - 1e-6) // 3600) + 1, []).append(sample)
    print("hour  " + "  ".join(f"{m:>13}" for m in METRICS) + "   (least-most in the hour)")
    for hour, window in sorted(hours.items()):
        cells = []
        for m in METRICS:
            low, high = min(s[m] for s in window), max(s[m] for s in window)
            cells.append(f"{low:6.1f}-{high:<6.1f}" if m == "memory" else f"{low:6.0f}-{high:<6.0f}")
        print(f"{hour:4d}  " + "  ".join(cells))
    grew = []
    if 2 in hours:
        for metric in METRICS:
            limit = min(s[metric] for s in hours[2]) + (MEMORY_DRIFT if metric == "memory" else 0)
            for hour, window in sorted(hours.items()):
                least = min(s[metric] for s in window)
                if hour > 2 and least > limit:
                    grew.append(f"{metric}: at least {least:g} in hour {hour}, above the second "
                                f"hour's {limit:g}")
    for line in grew:
        print("soak: grew:", line)
    print(f"soak: {len(samples)} samples over {args.hours:g} hours of game time; "
          f"{'nothing grew' if not grew else 'something grew'}")
    return 1 if grew else 0


if __name__ == "__main__":
    sys.exit(main())
