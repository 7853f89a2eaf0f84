#!/usr/bin/env python3
"""An interrupted journey resumes exactly from its save, for several seeds at once.

For each seed the built-in player plays from a fresh save to a moment picked at random from
the seed (anywhere in the journey) and quits the way a player closing the game does. Then:

1. the game is started and closed again before it has finished starting (one frame): the save
   must come out of that untouched;
2. the game is started without a player and closed as soon as it stands: everything the
   player had (coins, carry mode, net, pocket and net levels and amounts, backpack, island,
   every area's lock state and what it still asks or holds, chests, the guide arrow) must be
   what it was at the quit, and every key of the save must hold what it held (the journey's
   clock only goes on by the frames the run stood);
3. the built-in player goes on from that save until the fifth island's boat takes it back to
   the second island, within the journey's time.

What the quit settles is compared as settled: coins and jars still flying count as landed, a
chest being opened as opened, the guide's last goal on its way as shown. A quit while sailing
(the screen fading to black) leaves the player on the island it was leaving, its boat open to
be taken again. The reopened run may write keys the quit did not, for places of the island
shown during the quit itself or built in its last frame; their state is compared all the same.

    resume_test.py GAME [--seeds N] [--first-seed K] [--quit-at S]

--quit-at puts the quit at S game seconds for every seed instead, to look at one moment.
GAME is an optimised build of the game (the debug one would take minutes per run); when it
is missing the test is skipped (exit 77)."""

import argparse
import concurrent.futures
import csv
import json
import os
import pathlib
import random
import subprocess
import sys
import tempfile

SKIPPED = 77
QUIT_FROM, QUIT_TO = 20.0, 1700.0  # game seconds: from the first island to the fifth
FRAME = 1.0 / 60.0
# The whole journey, before and after the quit: the efficient player of seed 1, and the
# players of every other seed, who dawdle and stray.
JOURNEY_BY = 45 * 60.0
VARIED_JOURNEY_BY = 75 * 60.0
RUN_TIMEOUT = 600  # wall seconds for one run, on a slow machine


def run(game, folder, seed, seconds, *extra):
    """Runs the game on the save in `folder`; returns the error text, or None."""
    done = subprocess.run(
        [game, "--headless", "--check-invariants", "--seed", str(seed), "--seconds", repr(seconds),
         "--save-dir", str(folder / "save"), *extra],
        capture_output=True, text=True, timeout=RUN_TIMEOUT)
    if done.returncode != 0:
        return f"exit status {done.returncode}: {done.stderr.strip()[-300:]}"
    return None


def read_dump(path):
    with open(path) as f:
        return json.load(f)


def held(dump):
    """What the player has and what the island looks like, flattened to comparable fields."""
    fields = {}
    player = dump.get("player") or {}
    for key in ("coin", "carryType", "isHasInsectNet"):
        fields[f"player.{key}"] = player.get(key)
    for carrier in ("fishPocket", "insectNet"):
        record = player.get(carrier)
        # The net's record only exists once the net is there; the stored amounts are whole.
        fields[f"player.{carrier}"] = (None if record is None
                                       else {"level": record["level"],
                                             "amount": record["amount"]})
    pack = player.get("backPack")
    # The amounts are what is carried; jars still flying to the back at the quit are counted
    # in them already and stand on the stack when the game is opened again.
    fields["player.backPack"] = (None if pack is None
                                 else {k: pack[k] for k in ("fishAmount", "insectAmount")})
    level = dump.get("level") or {}
    fields["level.index"] = level.get("index")
    fields["level.root"] = level.get("root")
    for area in level.get("areas", []):
        state = {k: area.get(k) for k in ("class", "lockState", "remaining", "colliderEnabled")}
        fields[f"area {area['path']}"] = state
    for chest in level.get("chests", []):
        # A chest still to open must be where it was; an opened one is gone either way (shrunk
        # to nothing where it was opened, hidden where it was restored).
        fields[f"chest {chest['path']}"] = (
            {"opened": True} if chest.get("opened")
            else {"opened": False, "shown": chest.get("shown")})
    panel = dump.get("statusPanel") or {}
    for key in ("fish", "insects", "coins", "island"):
        fields[f"statusPanel.{key}"] = panel.get(key)
    return fields


# Keys formed from the name of a place of the island: the place's own, or with these endings.
PLACE_KEY_ENDINGS = ("", "unlockCoin", "unLockFishAmount", "unLockInsectAmount", "IsOpened")


def place_names(dump):
    level = dump.get("level") or {}
    names = set()
    for thing in level.get("areas", []) + level.get("chests", []):
        names.update(thing["path"].split("/"))
    return names


def sailing_boats(dump):
    """The open boats whose trigger is off: the player had set sail when the game closed."""
    return [area["path"] for area in (dump.get("level") or {}).get("areas", [])
            if area.get("class") == "BoatArea" and area.get("lockState") == "UnLock"
            and not area.get("colliderEnabled")]


def compare(quit, back):
    """What the reopened game does not hold as the quit left it, one line each."""
    expected, found = held(quit), held(back)
    faults = []
    # Closed while sailing (the screen fading to black): the trip was not made, and the boat
    # waits open to be taken again. The guide arrow, put away for the trip, is back.
    sailing = sailing_boats(quit)
    for path in sailing:
        expected[f"area {path}"]["colliderEnabled"] = True
    # Every start is in backpack mode, whatever mode the quit was in: the carry mode is not
    # kept, what each carrier holds is, and the counters show the jars on the back.
    if expected["player.carryType"] == "Creel":
        pack = expected["player.backPack"] or {}
        expected["statusPanel.fish"] = f"{pack.get('fishAmount', 0.0):g}"
        expected["statusPanel.insects"] = f"{pack.get('insectAmount', 0.0):g}"
    expected["player.carryType"] = "NonCreel"
    faults += differences(expected, found, "state")

    # On the first island the guide comes back at the goal the quit kept; that may be the last
    # goal, if it was on its way (shown a moment after the one before it) when the game closed,
    # and past the last goal it may already guide freely again. On every later island it
    # guides freely, choosing afresh where it points.
    kept = quit["save"].get("ArrowGoalIndex", {}).get("value")
    arrow = back.get("arrow")
    first_island = (quit.get("level") or {}).get("index") == 0
    if quit.get("arrow") is None and not sailing:
        if arrow is not None:
            faults.append(f"state arrow: none at the quit, {arrow} after")
    elif arrow is None:
        faults.append(f"state arrow: {quit.get('arrow')} at the quit, none after")
    elif first_island:
        on_the_way = arrow.get("guide") == "goals" and arrow["goal"] == kept
        past_it = arrow.get("guide") == "free" and kept == 6
        if arrow["furthestRevealed"] != kept or not (on_the_way or past_it):
            faults.append(f"state arrow: goal {kept} kept at the quit, {arrow} after")
    elif arrow.get("guide") != "free":
        faults.append(f"state arrow: a free guide off the first island, {arrow} after")

    # The back holds a jar for every fish and insect carried.
    pack = (back.get("player") or {}).get("backPack") or {}
    for jars, amount in (("fishJars", "fishAmount"), ("insectJars", "insectAmount")):
        if pack.get(jars) != pack.get(amount):
            faults.append(f"reopened, the back carries {pack.get(jars)} {jars} for "
                          f"{amount} {pack.get(amount)}")

    # Every key of the quit comes back alike. A new key may only be that of a place of the
    # island first written by the reopened run (a place shown during the quit itself, or
    # built in its last frame), whose state is compared above.
    before, after = saved(quit), saved(back)
    # The journey's clock goes on by the frames the reopened run stood.
    clock = "JourneyTime"
    if clock in before and clock in after:
        gone_on = after[clock][1] - before[clock][1]
        if not 0 < gone_on <= 7 * FRAME:
            faults.append(f"save key {clock}: {before[clock]} at the quit, {after[clock]} after, "
                          f"not the reopened run's frames on")
        after[clock] = before[clock]
    names = place_names(back)
    for key in sorted(set(before) | set(after)):
        if key in before and before[key] != after.get(key, "(absent)"):
            faults.append(f"save key {key}: {before[key]} at the quit, "
                          f"{after.get(key, '(absent)')} after")
        elif key not in before and not any(
                key == name + ending for name in names for ending in PLACE_KEY_ENDINGS):
            faults.append(f"save key {key}: absent at the quit, {after[key]} after")
    return faults


def differences(before, after, what):
    """Every field of `before` that `after` does not hold alike, one line each."""
    lines = []
    for key in sorted(set(before) | set(after)):
        if before.get(key, "(absent)") != after.get(key, "(absent)"):
            lines.append(f"{what} {key}: {before.get(key, '(absent)')} at the quit, "
                         f"{after.get(key, '(absent)')} after")
    return lines


def read_trips(report):
    with open(report / "events.csv", newline="") as f:
        return [(float(r["time"]), int(r["island"]), r["what"])
                for r in csv.DictReader(f) if r["kind"] == "trip"]


def ended(trips):
    """Whether the fifth island's boat has taken the player back to the second island."""
    return any(island == 5 and what == "Level1" for _, island, what in trips)


def saved(dump):
    return {key: (entry["type"], entry["value"]) for key, entry in dump["save"].items()}


def resume(game, seed, quit_at=None):
    """Runs one interrupted journey; returns (quit moment, list of what went wrong)."""
    if quit_at is None:
        quit_at = round(random.Random(seed).uniform(QUIT_FROM, QUIT_TO), 2)
    faults = []
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        error = run(game, folder, seed, quit_at, "--autoplay", "--dump-state",
                    str(folder / "quit.json"), "--report", str(folder / "before"))
        if error:
            return quit_at, [f"first run: {error}"]
        quit = read_dump(folder / "quit.json")
        if not quit.get("player"):
            return quit_at, ["first run: no player in the state dump"]

        # Closed while still starting: the game scene is there but nothing in it has read
        # the save, so nothing may write over it.
        error = run(game, folder, seed, FRAME, "--dump-state", str(folder / "early.json"))
        if error:
            return quit_at, [f"run closed while starting: {error}"]
        faults += differences(saved(quit), saved(read_dump(folder / "early.json")),
                              "save, after a run closed while starting:")

        # Closed as soon as the game stands: a few frames, nobody playing.
        error = run(game, folder, seed, 6 * FRAME, "--dump-state", str(folder / "back.json"))
        if error:
            return quit_at, faults + [f"run closed at once: {error}"]
        faults += compare(quit, read_dump(folder / "back.json"))

        # The rest of the journey from the save; its timeline starts at 0 again.
        journey_by = JOURNEY_BY if seed == 1 else VARIED_JOURNEY_BY
        error = run(game, folder, seed, journey_by - quit_at, "--autoplay", "--report",
                    str(folder / "after"))
        if error:
            return quit_at, faults + [f"resumed run: {error}"]
        trips = read_trips(folder / "after")
        if not ended(read_trips(folder / "before")) and not ended(trips):
            last = trips[-1] if trips else "none"
            faults.append(f"resumed journey never sailed from the fifth island back to the "
                          f"second within {journey_by - quit_at:.0f} s (last trip: {last})")
    return quit_at, faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--seeds", type=int, default=4)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--quit-at", type=float)
    args = parser.parse_args()
    if not os.access(args.game, os.X_OK):
        print(f"resume_test: no optimised game at {args.game}; skipped")
        return SKIPPED
    seeds = range(args.first_seed, args.first_seed + args.seeds)
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 2)) as pool:
        results = dict(zip(seeds, pool.map(lambda s: resume(args.game, s, args.quit_at), seeds)))
    failed = 0
    for seed, (quit_at, faults) in results.items():
        print(f"seed {seed}: quit at {quit_at:.2f} s: "
              f"{'resumed alike' if not faults else f'{len(faults)} differences'}")
        for fault in faults:
            print(f"  {fault}")
        failed += 1 if faults else 0
    print(f"resume_test: {len(results) - failed} of {len(results)} journeys resumed alike")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
