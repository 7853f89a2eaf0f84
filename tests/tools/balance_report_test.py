#!/usr/bin/env python3
"""Runs tools/balance_report.py on the checked-in report of a short two-island run and checks
the page it writes, then on two tiny runs side by side (--compare). Exits 77 (skipped) where
matplotlib is not installed."""

import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77


def write_run(folder, coins, events):
    """A run's report folder: `coins` as (time, island, purse) rows, `events` as CSV lines."""
    folder.mkdir()
    header = "time,island,coins,fish,insects,pocket_level,net_level\n"
    (folder / "timeline.csv").write_text(
        header + "".join(f"{t}.00,{i},{c},0,0,1,1\n" for t, i, c in coins))
    (folder / "events.csv").write_text("time,island,kind,what\n" + "".join(
        line + "\n" for line in events))


def compare_runs(tool, tmp, check):
    """Two tiny runs side by side: each visit's time, upgrades and longest wait while paying
    per run, the totals over the visits both finished, and the charts of both."""
    write_run(tmp / "never", [(0, 1, 0), (1, 1, 10), (2, 1, 20), (3, 1, 0), (4, 2, 0),
                              (5, 2, 30), (6, 2, 0), (7, 3, 0)],
              ["2.20,1,pay,Boat1", "2.90,1,unlock,Boat1", "3.50,1,trip,Level1",
               "5.10,2,pay,Boat2", "5.90,2,unlock,Boat2", "6.50,2,trip,Level2"])
    # The boat paid in two stretches: the wait is the last one, 3.00 to 3.90. The upgrades
    # count on the island they were bought on, the second island's although it is unfinished.
    write_run(tmp / "upgrade", [(0, 1, 0), (1, 1, 250), (2, 1, 50), (3, 1, 60), (4, 1, 0),
                                (5, 2, 0), (6, 2, 0)],
              ["1.50,1,upgrade,FishPocket 2", "2.60,1,pay,Boat1", "3.00,1,pay,Boat1",
               "3.90,1,unlock,Boat1", "4.50,1,trip,Level1", "5.50,2,upgrade,InsectNet 2"])
    out = tmp / "compare" / "out"
    run = subprocess.run([sys.executable, tool, "--compare", f"never={tmp / 'never'}",
                          f"upgrade={tmp / 'upgrade'}", "--out", str(out)],
                         capture_output=True, text=True)
    check(run.returncode == 0, f"compare: tool failed ({run.returncode}): {run.stderr}")
    page = (out / "report.html").read_text(encoding="utf-8") if run.returncode == 0 else ""
    table = re.search(r'<table id="islands">(.*?)</table>', page, re.S)
    header = re.findall(r"<th>(.*?)</th>", table.group(1)) if table else []
    check(header == ["visit", "island", "never time (s)", "never upgrades",
                     "never longest pay (s)", "upgrade time (s)", "upgrade upgrades",
                     "upgrade longest pay (s)"], f"compare: header {header}")
    rows = re.findall(r"<tr>(<td>.*?)</tr>", table.group(1)) if table else []
    cells = [re.findall(r"<td>(.*?)</td>", row) for row in rows]
    expected = [["1", "1", "3.5", "0", "0.7", "4.5", "1", "0.9"],
                ["2", "2", "2.5", "0", "0.8", "—", "1", "—"],
                ["3", "3", "—", "0", "—", "—", "—", "—"],
                ["total (1 finished by all)", "", "3.5", "0", "0.8", "4.5", "2", "0.9"]]
    check(cells == expected, f"compare: island table {cells}")
    # Printed as plain text too, a row a line, in the same order.
    printed = [line.split() for line in run.stdout.splitlines()]
    check([row for row in printed if row[:1] in (["1"], ["2"], ["3"])]
          == [[c for c in row if c] for row in expected[:3]], f"compare: printed {run.stdout}")
    check(any(row[-6:] == expected[3][2:] and row[0] == "total" for row in printed),
          f"compare: printed totals {run.stdout}")
    alts = re.findall(r'<img alt="([^"]*)" src="data:image/png;base64,iVBORw0KGg', page)
    check(alts == ["Coins over time", "never: coins over time", "never: carried catch over time",
                   "upgrade: coins over time", "upgrade: carried catch over time"],
          f"compare: plots {alts}")

    # A run given without its label, or one label twice, is one line of error and no page.
    for bad in ([str(tmp / "never"), f"upgrade={tmp / 'upgrade'}"],
                [f"a={tmp / 'never'}", f"a={tmp / 'upgrade'}"]):
        bad_out = tmp / "bad"
        run = subprocess.run([sys.executable, tool, "--compare", *bad, "--out", str(bad_out)],
                             capture_output=True, text=True)
        check(run.returncode == 1 and run.stderr.count("\n") == 1 and "--compare" in run.stderr,
              f"compare {bad}: status {run.returncode}, {run.stderr!r}")
        check(not bad_out.exists(), f"compare {bad}: a page was written")
    # --compare wants a folder for its page.
    run = subprocess.run([sys.executable, tool, "--compare", f"never={tmp / 'never'}"],
                         capture_output=True, text=True)
    check(run.returncode == 2, f"compare without --out: status {run.returncode}")


def main(tool, data):
    try:
        import matplotlib  # noqa: F401
    except ImportError:
        print("matplotlib is not installed; the balance report cannot be drawn here")
        return SKIPPED
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)

    with tempfile.TemporaryDirectory() as tmp:
        folder = Path(tmp) / "run"
        shutil.copytree(data, folder)
        run = subprocess.run([sys.executable, tool, str(folder)], capture_output=True, text=True)
        check(run.returncode == 0, f"tool failed ({run.returncode}): {run.stderr}")
        page_file = folder / "report.html"
        check(page_file.is_file(), "no report.html")
        page = page_file.read_text(encoding="utf-8") if page_file.is_file() else ""
        images = re.findall(r'<img alt="([^"]*)" src="data:image/png;base64,([A-Za-z0-9+/=]+)"',
                            page)
        check([alt for alt, _ in images] == ["Coins over time", "Carried catch over time"],
              f"plots: {[alt for alt, _ in images]}")
        for alt, data64 in images:
            check(data64.startswith("iVBORw0KGg"), f"{alt} is not a PNG")
        table = re.search(r'<table id="islands">(.*?)</table>', page, re.S)
        check(table is not None, "no island table")
        rows = re.findall(r"<tr>(<td>.*?)</tr>", table.group(1)) if table else []
        cells = [re.findall(r"<td>(.*?)</td>", row) for row in rows]
        # Island 1: 6.48 s from arrival to the trip, 30 + 40 earned, 20 + 50 spent (the boat
        # on the island it leaves), one upgrade, and the fish shop paid off 1.0 s after paying
        # began (the boat 0.8 s); island 2 has not sailed yet: 25 earned, 20 spent.
        check(cells == [["1", "0.0", "6.5", "6.5", "70", "70", "1", "1.0"],
                        ["2", "7.0", "—", "—", "25", "20", "0", "0.4"]], f"island table: {cells}")
        # The same table is printed, for a note.
        printed = [line.split() for line in run.stdout.splitlines()]
        check(["1", "0.0", "6.5", "6.5", "70", "70", "1", "1.0"] in printed,
              f"printed table: {run.stdout}")

        # The journey goes round: the second island come back to after the fifth is a row of
        # its own, with its own time, purse and trip.
        wrap = Path(tmp) / "wrap"
        wrap.mkdir()
        header = "time,island,coins,fish,insects,pocket_level,net_level\n"
        rows = [(0, 2, 0), (1, 2, 40), (2, 5, 10), (3, 5, 30), (4, 2, 0), (5, 2, 15), (6, 3, 15)]
        (wrap / "timeline.csv").write_text(
            header + "".join(f"{t}.00,{i},{c},0,0,1,1\n" for t, i, c in rows))
        (wrap / "events.csv").write_text("time,island,kind,what\n1.50,2,trip,Level4\n"
                                         "3.50,5,trip,Level1\n5.50,2,trip,Level2\n")
        run = subprocess.run([sys.executable, tool, str(wrap)], capture_output=True, text=True)
        check(run.returncode == 0, f"wrap: tool failed ({run.returncode}): {run.stderr}")
        page = (wrap / "report.html").read_text(encoding="utf-8") if run.returncode == 0 else ""
        table = re.search(r'<table id="islands">(.*?)</table>', page, re.S)
        rows = re.findall(r"<tr>(<td>.*?)</tr>", table.group(1)) if table else []
        cells = [re.findall(r"<td>(.*?)</td>", row)[:3] for row in rows]
        check(cells == [["2", "0.0", "1.5"], ["5", "2.0", "3.5"], ["2", "4.0", "5.5"],
                        ["3", "6.0", "—"]], f"wrap: island table: {cells}")

        compare_runs(tool, Path(tmp), check)

        # A folder without the report is one line of error and no page.
        empty = Path(tmp) / "empty"
        empty.mkdir()
        run = subprocess.run([sys.executable, tool, str(empty)], capture_output=True, text=True)
        check(run.returncode == 1, f"empty folder: status {run.returncode}")
        check(run.stderr.count("\n") == 1 and "cannot read" in run.stderr,
              f"empty folder: {run.stderr!r}")
        check(not (empty / "report.html").exists(), "empty folder got a page")

    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
