#!/usr/bin/env python3
"""Runs tools/balance_report.py on the checked-in report of a short two-island run and checks
the page it writes. Exits 77 (skipped) where matplotlib is not installed."""

import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIPPED = 77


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
        # on the island it leaves); island 2 has not sailed yet: 25 earned, 20 spent.
        check(cells == [["1", "0.0", "6.5", "6.5", "70", "70"],
                        ["2", "7.0", "—", "—", "25", "20"]], f"island table: {cells}")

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
