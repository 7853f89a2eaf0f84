#!/usr/bin/env python3
"""Kills save-heavy headless games at random moments and checks what each kill left.

    crashtest.py GAME [--kills 1000] [--seed 1] [--jobs N] [--holds 0.3]

Each worker plays the built-in player on a save of its own, run after run, and kills every run
with SIGKILL after a random stretch of wall time (the game saves a checkpoint after every
unlock, purchase, chest and trip and every 30 s of game time, so at full speed it saves many
times a second). A headless game commits its checkpoints as a player's window does: each
commit on a thread of its own while the frames go on. In a share of the runs (--holds) another
program holds the save for a while as the game plays (a write lock, an exclusive lock or an
open read), so that checkpoints are put off and tried again, or their commit found the file
held and stays open, when the kill comes. The game's --save-log tells, before every commit, the
whole save it is about to hold ("pending ...") and "done" or "failed" once it has settled.
After each kill:

- the file passes SQLite's integrity check;
- it holds one whole save: exactly the last one that landed, or the one whose commit the kill
  interrupted, never an older one (nothing lost beyond the last checkpoint that landed) and
  never a mix of two;
- the next start on it works (the next run of the worker, and a last orderly one at the end).

Prints the counts and the wall time; exits 1 when any check failed. GAME is an optimised build; when it is
missing the run is skipped (exit 77)."""

import argparse
import concurrent.futures
import os
import pathlib
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

DIGEST = ("SELECT coalesce(group_concat(key || '=' || type || '=' || quote(value), ';'), '') "
          "FROM (SELECT key, type, value FROM kv ORDER BY key)")


COUNTS = ("kills", "runs", "integrity", "older", "mixed", "failed_starts", "mid_commit", "held",
          "killed_while_held")


def read_log(path, start, landed):
    """The last save that landed and the one pending after it, if any, from the lines the log
    gained since START. LANDED is what the file held when it was last examined: a commit that
    landed just before a kill has no "done" after it, and the next run's lines follow it."""
    pending = None
    if path.exists():
        with open(path, "rb") as log:
            log.seek(start)
            text = log.read().decode()
        for line in text.splitlines():
            if line.startswith("pending "):
                pending = line[len("pending "):]
            elif line == "done":
                landed, pending = pending, None
            elif line == "failed":
                pending = None
    return landed, pending


HOLDS = [("write lock", "BEGIN IMMEDIATE"), ("exclusive lock", "BEGIN EXCLUSIVE"),
         ("open read", "BEGIN")]


def hold_save(save_file, sql):
    """Another program's hold on the save, or None when it cannot be had at once."""
    try:
        db = sqlite3.connect(str(save_file), timeout=0.2, isolation_level=None)
        db.execute(sql)
        db.execute("SELECT count(*) FROM kv").fetchone()
        return db
    except sqlite3.Error:
        return None


def examine(save_file, log, seen):
    """What is wrong with the save a kill left; empty when it is sound. SEEN holds where the
    log stood and what the file held at the last examination, and is brought up to date."""
    if not save_file.exists():
        return []  # killed before the first save: nothing to lose yet
    # A kill mid-commit leaves a hot journal that the next opener plays back; play it back on
    # a copy, so that the game's own next start still finds the file as the kill left it.
    check = save_file.parent.parent / "check.db"
    for suffix in ("", "-journal"):
        source = pathlib.Path(str(save_file) + suffix)
        target = pathlib.Path(str(check) + suffix)
        if source.exists():
            shutil.copyfile(source, target)
        elif target.exists():
            target.unlink()
    db = sqlite3.connect(str(check))
    try:
        integrity = db.execute("PRAGMA integrity_check").fetchone()[0]
        if integrity != "ok":
            return [f"integrity: {integrity}"]
        tables = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type='table'")]
        digest = db.execute(DIGEST).fetchone()[0] if "kv" in tables else ""
    finally:
        db.close()
        for suffix in ("", "-journal"):
            pathlib.Path(str(check) + suffix).unlink(missing_ok=True)
    landed, pending = read_log(log, seen["offset"], seen["landed"])
    seen["offset"] = log.stat().st_size if log.exists() else 0
    seen["landed"] = digest
    if digest == landed:
        seen["history"].add(digest)
        return []
    if pending is not None and digest == pending:
        seen["history"].add(digest)
        return ["landed while killed"]  # the kill came after the commit, before its "done"

    def keys(text):
        return dict(item.split("=", 1) for item in text.split(";")) if text else {}
    held, last = keys(digest), keys(landed)
    differ = sorted(k for k in set(held) | set(last) if held.get(k) != last.get(k))
    kind = "older" if digest in seen["history"] else "mixed"
    return [f"{kind} save: neither the last one that landed nor the pending one; "
            f"differs from the last landed in {', '.join(differ[:8])}"]


def worker(game, folder, kills, rng_seed, holds):
    rng = random.Random(rng_seed)
    counts = {name: 0 for name in COUNTS}
    faults = []
    save_dir = folder / "save"
    log = folder / "save.log"
    # Before the first save lands the file holds none: an empty one is the save that stands.
    # The history holds every save that stood after a kill, to tell an older one from a mix.
    seen = {"offset": 0, "landed": "", "history": {""}}
    for _ in range(kills):
        seed = rng.randrange(1, 1_000_000)
        kill_after = rng.uniform(0.02, 0.6)
        hold = rng.choice(HOLDS) if rng.random() < holds else None
        hold_from = rng.uniform(0.0, kill_after)
        hold_for = rng.uniform(0.02, 0.3)
        log_before = log.stat().st_size if log.exists() else 0
        started = time.monotonic()
        run = subprocess.Popen(
            [game, "--headless", "--autoplay", "--seed", str(seed), "--seconds", "100000",
             "--save-dir", str(save_dir), "--save-log", str(log)],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        counts["runs"] += 1
        holder = None
        if hold is not None:
            # Only once the game plays (a line in its log): a hold at its start would refuse
            # the start itself, which is another matter.
            while time.monotonic() - started < kill_after:
                if time.monotonic() - started >= hold_from and log.exists() and \
                        log.stat().st_size > log_before:
                    holder = hold_save(save_dir / "Pebblecove.db", hold[1])
                    break
                time.sleep(0.005)
            if holder is not None:
                counts["held"] += 1
                held_since = time.monotonic()
                while time.monotonic() - held_since < hold_for and \
                        time.monotonic() - started < kill_after:
                    time.sleep(0.005)
                if time.monotonic() - started < kill_after:
                    holder.close()
                    holder = None
        time.sleep(max(0.0, kill_after - (time.monotonic() - started)))
        if run.poll() is not None:
            if holder is not None:
                holder.close()
            counts["failed_starts"] += 1
            faults.append(f"a start ended by itself with {run.returncode}: "
                          f"{run.stderr.read().strip()[-200:]}")
            continue
        run.send_signal(signal.SIGKILL)
        run.wait()
        run.stderr.close()
        if holder is not None:
            counts["killed_while_held"] += 1
            holder.close()
        counts["kills"] += 1
        for problem in examine(save_dir / "Pebblecove.db", log, seen):
            if problem == "landed while killed":
                counts["mid_commit"] += 1
                continue
            counts[problem.split(" ", 1)[0].rstrip(":")] += 1
            faults.append(problem)
    # A last orderly run on what the kills left.
    final = subprocess.run([game, "--headless", "--seconds", "1", "--save-dir", str(save_dir)],
                           capture_output=True, text=True)
    counts["runs"] += 1
    if final.returncode != 0:
        counts["failed_starts"] += 1
        faults.append(f"the start after the last kill failed: {final.stderr.strip()[-200:]}")
    return counts, faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game")
    parser.add_argument("--kills", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=max(1, min(8, (os.cpu_count() or 2))))
    parser.add_argument("--holds", type=float, default=0.3,
                        help="share of the runs in which another program holds the save a while")
    args = parser.parse_args()
    if not os.path.exists(args.game):
        print(f"crashtest: no game at {args.game}; skipped")
        return 77
    jobs = max(1, min(args.jobs, args.kills))
    share = [args.kills // jobs + (1 if i < args.kills % jobs else 0) for i in range(jobs)]
    totals = {name: 0 for name in COUNTS}
    all_faults = []
    started = time.monotonic()
    with tempfile.TemporaryDirectory() as scratch:
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            futures = []
            for i, kills in enumerate(share):
                folder = pathlib.Path(scratch) / f"worker{i}"
                folder.mkdir()
                futures.append(pool.submit(worker, args.game, folder, kills, args.seed * 1000 + i,
                                           args.holds))
            for future in futures:
                counts, faults = future.result()
                for key in totals:
                    totals[key] += counts[key]
                all_faults += faults
    for fault in all_faults[:20]:
        print("crashtest:", fault)
    print(f"crashtest: {totals['kills']} kills, {totals['integrity']} damaged files, "
          f"{totals['older']} older saves, {totals['mixed']} mixed saves, "
          f"{totals['failed_starts']} failed starts in {totals['runs']} runs "
          f"({totals['mid_commit']} kills came between a commit and its log line; the save was "
          f"held by another program in {totals['held']} runs, {totals['killed_while_held']} of "
          f"them killed while held); {time.monotonic() - started:.0f} s")
    return 1 if all_faults else 0


if __name__ == "__main__":
    sys.exit(main())
