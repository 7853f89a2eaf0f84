#!/usr/bin/env python3
"""The built-in player's whole journey, from a fresh save, for several seeds at once. Seed 1,
the efficient player, reaches the second island within 10 minutes of game time and the fifth
within 45, sails from the fifth back to the second, and never goes 5 minutes without an unlock
or a trip before it gets there. Every other seed is a player of its own temperament, who
dawdles and strays: it must reach the fifth island within 60 minutes, sail on to the second
within 75, and never go 10 minutes without an unlock or a trip.

    journey_test.py GAME [--seeds N] [--seconds S]

GAME is an optimised build of the game (the debug one would take minutes per run); when it
is missing the test is skipped (exit 77)."""

import argparse
import concurrent.futures
import csv
import os
import pathlib
import subprocess
import sys
import tempfile

SKIPPED = 77
# (second island by, fifth island by, longest stall, whole run) in game seconds.
EFFICIENT = (10 * 60.0, 45 * 60.0, 5 * 60.0, 45 * 60.0)
VARIED = (20 * 60.0, 60 * 60.0, 10 * 60.0, 75 * 60.0)


def journey(game, seed, seconds):
    """Runs one journey; returns a list of what went wrong (empty when it held)."""
    second_island_by, fifth_island_by, longest_stall, whole = EFFICIENT if seed == 1 else VARIED
    seconds = seconds if seconds is not None else whole
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        run = subprocess.run(
            [game, "--headless", "--check-invariants", "--autoplay", "--seed", str(seed),
             "--seconds", str(seconds),
             "--save-dir", str(folder / "save"), "--report", str(folder / "report")],
            capture_output=True, text=True, timeout=900)
        if run.returncode != 0:
            return [f"exit status {run.returncode}: {run.stderr.strip()[-300:]}"]
        with open(folder / "report" / "events.csv", newline="") as f:
            events = [(float(r["time"]), int(r["island"]), r["kind"], r["what"])
                      for r in csv.DictReader(f)]
    trips = [(t, island, what) for t, island, kind, what in events if kind == "trip"]
    faults = []
    arrived = {what: t for t, _, what in reversed(trips)}  # the first arrival at each
    if arrived.get("Level1", float("inf")) > second_island_by:
        faults.append(f"second island reached at {arrived.get('Level1')}")
    if arrived.get("Level4", float("inf")) > fifth_island_by:
        faults.append(f"fifth island reached at {arrived.get('Level4')}")
    wrap = next((t for t, island, what in trips if island == 5 and what == "Level1"), None)
    if wrap is None:
        faults.append("never sailed from the fifth island back to the second")
    last = 0.0
    for t, _, _, _ in events:
        if wrap is not None and t > wrap:
            break
        if t - last > longest_stall:
            faults.append(f"nothing unlocked and no trip from {last:.0f} s to {t:.0f} s")
        last = t
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--seeds", type=int, default=20)
    parser.add_argument("--seconds", type=float, default=None,
                        help="game seconds of each run (default 45 min for seed 1, 75 for others)")
    args = parser.parse_args()
    if not os.access(args.game, os.X_OK):
        print(f"journey_test: no optimised game at {args.game}; skipped")
        return SKIPPED
    seeds = range(1, args.seeds + 1)
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        results = dict(zip(seeds, pool.map(lambda s: journey(args.game, s, args.seconds), seeds)))
    failed = {seed: faults for seed, faults in results.items() if faults}
    for seed, faults in failed.items():
        for fault in faults:
            print(f"seed {seed}: {fault}")
    print(f"journey_test: {len(results) - len(failed)} of {len(results)} journeys held")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
