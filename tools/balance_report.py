#!/usr/bin/env python3
"""Turns a run's balance report (timeline.csv and events.csv, written by
`pebblecove --report DIR`) into DIR/report.html: the purse and the carried catch over time,
marked at every unlock and trip, and a table of each island's time, coins earned and spent.

Usage: python3 tools/balance_report.py DIR
"""

import base64
import csv
import html
import io
import sys
from pathlib import Path

TIMELINE_FIELDS = ["time", "island", "coins", "fish", "insects", "pocket_level", "net_level"]
EVENT_FIELDS = ["time", "island", "kind", "what"]


class ReportError(Exception):
    pass


def read_csv(path, fields):
    try:
        with open(path, newline="", encoding="utf-8") as f:
            reader = csv.DictReader(f)
            if reader.fieldnames != fields:
                raise ReportError(f"{path}: header is not {','.join(fields)}")
            rows = list(reader)
    except OSError as e:
        raise ReportError(f"cannot read {path}: {e.strerror}") from e
    return rows


def read_timeline(path):
    rows = []
    for n, row in enumerate(read_csv(path, TIMELINE_FIELDS), start=2):
        try:
            rows.append({
                "time": float(row["time"]),
                "island": int(row["island"]),
                "coins": int(row["coins"]),
                "fish": float(row["fish"]),
                "insects": float(row["insects"]),
            })
        except (TypeError, ValueError) as e:
            raise ReportError(f"{path}:{n}: {e}") from e
    return rows


def read_events(path):
    rows = []
    for n, row in enumerate(read_csv(path, EVENT_FIELDS), start=2):
        try:
            rows.append({"time": float(row["time"]), "island": int(row["island"]),
                         "kind": row["kind"], "what": row["what"]})
        except (TypeError, ValueError) as e:
            raise ReportError(f"{path}:{n}: {e}") from e
    return rows


def island_table(timeline, events):
    """Per visit of an island, in the order played (an island come back to after the fifth is
    a visit of its own): arrival, trip (None while unfinished), coins earned and coins spent
    (the purse's rises and falls while there)."""
    visits = []
    previous = None
    for row in timeline:
        if previous is None or row["island"] != previous["island"]:
            visits.append({"island": row["island"], "arrival": row["time"], "trip": None,
                           "earned": 0, "spent": 0})
        if previous is not None:
            change = row["coins"] - previous["coins"]
            # The purse's change up to a row counts for the visit of the row before it: the
            # boat is paid on the island it leaves.
            entry = visits[-2] if row["island"] != previous["island"] else visits[-1]
            if change > 0:
                entry["earned"] += change
            else:
                entry["spent"] -= change
        previous = row
    for event in events:
        if event["kind"] != "trip":
            continue
        for entry in visits:
            if (entry["island"] == event["island"] and entry["trip"] is None
                    and entry["arrival"] <= event["time"]):
                entry["trip"] = event["time"]
                break
    return visits


def marks(events):
    return [e for e in events if e["kind"] in ("unlock", "trip")]


def plot_png(timeline, events, series, title, ylabel):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, ax = plt.subplots(figsize=(10, 4), dpi=100)
    times = [r["time"] for r in timeline]
    for key, label in series:
        ax.plot(times, [r[key] for r in timeline], label=label)
    for event in marks(events):
        colour = "tab:red" if event["kind"] == "trip" else "tab:grey"
        ax.axvline(event["time"], color=colour, linestyle="--", linewidth=0.8)
        ax.annotate(event["what"], xy=(event["time"], 1.0), xycoords=("data", "axes fraction"),
                    rotation=90, va="top", ha="right", fontsize=7, color=colour)
    ax.set_title(title)
    ax.set_xlabel("game time (s)")
    ax.set_ylabel(ylabel)
    if len(series) > 1:
        ax.legend(loc="upper left")
    fig.tight_layout()
    out = io.BytesIO()
    fig.savefig(out, format="png")
    plt.close(fig)
    return base64.b64encode(out.getvalue()).decode("ascii")


def seconds_text(value):
    return "—" if value is None else f"{value:.1f}"


def build_html(folder, timeline, events):
    coins_png = plot_png(timeline, events, [("coins", "coins")], "Coins over time", "coins")
    catch_png = plot_png(timeline, events, [("fish", "fish"), ("insects", "insects")],
                         "Carried catch over time", "carried")
    rows = []
    for entry in island_table(timeline, events):
        finish = None if entry["trip"] is None else entry["trip"] - entry["arrival"]
        rows.append(
            "<tr>"
            f"<td>{entry['island']}</td>"
            f"<td>{seconds_text(entry['arrival'])}</td>"
            f"<td>{seconds_text(entry['trip'])}</td>"
            f"<td>{seconds_text(finish)}</td>"
            f"<td>{entry['earned']}</td>"
            f"<td>{entry['spent']}</td>"
            "</tr>")
    event_rows = "".join(
        f"<tr><td>{e['time']:.2f}</td><td>{e['island']}</td><td>{html.escape(e['kind'])}</td>"
        f"<td>{html.escape(e['what'])}</td></tr>" for e in events)
    last = timeline[-1]["time"] if timeline else 0.0
    return f"""<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>Balance report</title>
<style>
body {{ font-family: sans-serif; margin: 2em; }}
table {{ border-collapse: collapse; margin-bottom: 2em; }}
th, td {{ border: 1px solid #999; padding: 0.2em 0.6em; text-align: right; }}
</style></head>
<body>
<h1>Balance report</h1>
<p>{html.escape(str(folder))}: {len(timeline)} seconds sampled up to {last:.1f} s of game time,
{len(events)} events.</p>
<h2>Islands</h2>
<table id="islands">
<tr><th>island</th><th>arrival (s)</th><th>trip (s)</th><th>time to finish (s)</th>
<th>coins earned</th><th>coins spent</th></tr>
{"".join(rows)}
</table>
<h2>Coins</h2>
<img alt="Coins over time" src="data:image/png;base64,{coins_png}">
<h2>Carried catch</h2>
<img alt="Carried catch over time" src="data:image/png;base64,{catch_png}">
<h2>Events</h2>
<table id="events">
<tr><th>time (s)</th><th>island</th><th>kind</th><th>what</th></tr>
{event_rows}
</table>
</body>
</html>
"""


def main(argv):
    if len(argv) != 2:
        print("usage: balance_report.py DIR", file=sys.stderr)
        return 2
    folder = Path(argv[1])
    try:
        timeline = read_timeline(folder / "timeline.csv")
        events = read_events(folder / "events.csv")
        page = build_html(folder, timeline, events)
    except ReportError as e:
        print(f"balance_report: {e}", file=sys.stderr)
        return 1
    except ImportError:
        print("balance_report: matplotlib is missing (Debian: python3-matplotlib)",
              file=sys.stderr)
        return 1
    out = folder / "report.html"
    out.write_text(page, encoding="utf-8")
    print(f"balance_report: wrote {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
