#!/usr/bin/env python3
"""A thousand different players: the built-in player of many seeds, each seed a temperament of
its own, plays from a fresh save until it reaches the fifth island, and every journey must get
there within an hour of game time without a soft-lock.

    monkey.py GAME [--seeds N] [--first-seed K] [--minutes M] [--jobs J] [--keep DIR]

Most players close the game now and then, at a moment drawn from their seed, and start it
again on the same save: the run ends with the orderly quit a closed window makes (--seconds)
and a new process starts from the save, as a player's restart does. Seed 1 is the efficient
player and plays in one go.

A journey fails by kind:
  exit       the game ended with a status other than 0 (its last line is shown)
  invariant  the game found one of its own rules broken (--check-invariants, status 3)
  hang       a run did not end within the wall time it may take
  stuck      nothing changed for STUCK_AFTER seconds: no catch, no coin, no price paid
  soft-lock  things went on but no price was paid, nothing opened and no boat sailed for
             SOFT_LOCK_AFTER seconds
  late       the fifth island not reached within the hour (and none of the above)

When GAME knows --check-invariants (its --help says so), every run checks them. The table at
the end gives the seeds, how many reached the fifth island, the slowest and the median time to
it, and the failures by kind with their seeds; the exit status is 1 when any journey failed.

GAME is an optimised build of the game; when it is missing the tool exits 77 (skipped)."""

import argparse
import concurrent.futures
import csv
import json
import os
import pathlib
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

SKIPPED = 77
FIFTH_ISLAND = "Level4"  # the trip that lands on the fifth island
STUCK_AFTER = 120.0  # game seconds with nothing caught, sold or paid
SOFT_LOCK_AFTER = 600.0  # game seconds without a price paid, an unlock, a chest, an upgrade or a trip
PROGRESS = ("pay", "unlock", "chest", "upgrade", "trip")
RUN_TIMEOUT = 600  # wall seconds one run may take on a slow machine
KINDS = ("exit", "invariant", "hang", "stuck", "soft-lock", "late")


def knows_invariants(game):
    try:
        text = subprocess.run([game, "--help"], capture_output=True, text=True, timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired):
        return False
    return "--check-invariants" in text


def sessions(seed, limit):
    """The game seconds of each run of the journey: where this player closes the game."""
    if seed == 1:
        return [limit]
    rng = random.Random(f"monkey-quits-{seed}")
    if rng.random() < 0.3:  # plays in one go
        return [limit]
    mean = rng.uniform(120.0, 900.0)
    lengths, played = [], 0.0
    while played < limit:
        # Sometimes only a moment: closed again right after opening.
        length = rng.choice((rng.uniform(0.5, 5.0), rng.expovariate(1.0 / mean)))
        length = max(0.5, min(length, limit - played))
        lengths.append(round(length, 3))
        played += length
    return lengths


def read_csv(path):
    if not path.exists():
        return []
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def journey(game, seed, limit, invariants, keep):
    """Plays one seed's journey; returns (time to the fifth island or None, restarts, faults)."""
    folder = pathlib.Path(tempfile.mkdtemp(prefix=f"monkey-{seed}-"))
    faults = []
    events = []  # (journey time, kind, what)
    samples = []  # (journey time, coins, fish, insects)
    played = 0.0
    reached = None
    runs = 0
    try:
        for k, length in enumerate(sessions(seed, limit)):
            runs += 1
            report = folder / f"report{k}"
            dump = folder / f"dump{k}.json"
            command = [game, "--headless", "--autoplay", "--seed", str(seed),
                       "--seconds", repr(length), "--save-dir", str(folder / "save"),
                       "--report", str(report), "--dump-state", str(dump)]
            if invariants:
                command.append("--check-invariants")
            try:
                done = subprocess.run(command, capture_output=True, text=True,
                                      timeout=RUN_TIMEOUT)
            except subprocess.TimeoutExpired:
                faults.append(("hang", f"run {k + 1} still going after {RUN_TIMEOUT} s"))
                break
            for row in read_csv(report / "events.csv"):
                events.append((played + float(row["time"]), row["kind"], row["what"]))
            for row in read_csv(report / "timeline.csv"):
                samples.append((played + float(row["time"]), row["coins"], row["fish"],
                                row["insects"]))
            if done.returncode != 0:
                last = (done.stderr.strip().splitlines() or [""])[-1][-200:]
                kind = "invariant" if done.returncode == 3 else "exit"
                faults.append((kind, f"run {k + 1} at {played:.0f} s: status "
                                     f"{done.returncode}: {last}"))
                break
            try:
                with open(dump) as f:
                    played += float(json.load(f)["time"])
            except (OSError, ValueError, KeyError):
                faults.append(("exit", f"run {k + 1} wrote no state dump"))
                break
            reached = next((t for t, kind, what in events
                            if kind == "trip" and what == FIFTH_ISLAND), None)
            if reached is not None:
                break
    finally:
        if keep:
            shutil.copytree(folder, pathlib.Path(keep) / f"seed{seed}", dirs_exist_ok=True)
        shutil.rmtree(folder, ignore_errors=True)

    end = reached if reached is not None else played
    if not any(kind in ("exit", "invariant", "hang") for kind, _ in faults):
        # Nothing changing at all: the player stands or walks on the spot.
        last_change, last_seen = 0.0, None
        for t, *seen in samples:
            if t > end:
                break
            if seen != last_seen:
                if t - last_change > STUCK_AFTER:
                    faults.append(("stuck", f"nothing changed from {last_change:.0f} s to {t:.0f} s"))
                    break
                last_change, last_seen = t, seen
        else:
            if end - last_change > STUCK_AFTER:
                faults.append(("stuck", f"nothing changed from {last_change:.0f} s on"))
        last = 0.0
        for t in [t for t, kind, _ in events if kind in PROGRESS and t <= end] + [end]:
            if t - last > SOFT_LOCK_AFTER:
                faults.append(("soft-lock", f"nothing paid or opened and no boat from {last:.0f} s "
                                            f"to {t:.0f} s"))
                break
            last = t
        if reached is None and not faults:
            faults.append(("late", f"not on the fifth island after {played:.0f} s"))
    return reached, runs - 1, faults


def minutes(seconds):
    return f"{seconds / 60.0:.1f} min"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game")
    parser.add_argument("--seeds", type=int, default=100)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--minutes", type=float, default=60.0)
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)) or 2)
    parser.add_argument("--keep", help="copy every journey's saves, reports and dumps here")
    args = parser.parse_args()
    if not os.access(args.game, os.X_OK):
        print(f"monkey: no optimised game at {args.game}; skipped")
        return SKIPPED
    invariants = knows_invariants(args.game)
    limit = args.minutes * 60.0
    seeds = list(range(args.first_seed, args.first_seed + args.seeds))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = dict(zip(seeds, pool.map(
            lambda s: journey(args.game, s, limit, invariants, args.keep), seeds)))

    times = {seed: r[0] for seed, r in results.items() if r[0] is not None and not r[2]}
    restarts = sum(r[1] for r in results.values())
    failed = {seed: r[2] for seed, r in results.items() if r[2]}
    print(f"monkey: {len(seeds)} seeds ({seeds[0]} to {seeds[-1]}), "
          f"{len(times)} reached the fifth island within {args.minutes:g} min, "
          f"{restarts} restarts, invariants {'checked' if invariants else 'not known to GAME'}")
    if times:
        slowest = max(times, key=times.get)
        print(f"  time to the fifth island: median {minutes(statistics.median(times.values()))}, "
              f"slowest {minutes(times[slowest])} (seed {slowest}), "
              f"fastest {minutes(min(times.values()))}")
    if not failed:
        print("  failures: none")
    for kind in KINDS:
        hit = sorted(seed for seed, faults in failed.items() if faults[0][0] == kind)
        if hit:
            print(f"  {kind} ({len(hit)}): seeds {', '.join(map(str, hit))}")
    for seed in sorted(failed):
        for kind, what in failed[seed]:
            print(f"    seed {seed}: {kind}: {what}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
