#!/usr/bin/env python3
"""Turns a run's balance report (timeline.csv and events.csv, written by
`pebblecove --report DIR`) into DIR/report.html: the purse and the carried catch over time,
marked at every unlock and trip, and a table of each island's time, coins earned and spent,
upgrades bought and the longest single wait while paying a price. The table is printed too.

Several runs (the built-in player's upgrade policies, say) go side by side in one report:
each island's time, upgrades and longest wait per run in one table, with totals, and the
charts of every run.

Usage: python3 tools/balance_report.py DIR
       python3 tools/balance_report.py --compare LABEL=DIR LABEL=DIR [...] --out OUT
"""

import argparse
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


def visit_of(visits, event):
    """The visit an event happened in: the last one on its island that had begun (the first
    row of an island comes up to a second after the arrival)."""
    found = None
    for entry in visits:
        if entry["island"] == event["island"] and entry["arrival"] <= event["time"] + 1.0:
            found = entry
    return found


def add_events(visits, events):
    """Counts each visit's upgrades and finds its longest wait while paying a price: from
    the last `pay` row of an area to its unlock (None where no price was paid off)."""
    for entry in visits:
        entry["upgrades"] = 0
        entry["longest_pay"] = None
    paying = {}  # (island, area) -> when paying it last started
    for event in events:
        entry = visit_of(visits, event)
        key = (event["island"], event["what"])
        if event["kind"] == "pay":
            paying[key] = event["time"]
        elif event["kind"] == "trip":
            paying = {k: t for k, t in paying.items() if k[0] != event["island"]}
        elif entry is None:
            continue
        elif event["kind"] == "upgrade":
            entry["upgrades"] += 1
        elif event["kind"] == "unlock" and key in paying:
            wait = event["time"] - paying.pop(key)
            if entry["longest_pay"] is None or wait > entry["longest_pay"]:
                entry["longest_pay"] = wait
    return visits


def finish_time(entry):
    return None if entry["trip"] is None else entry["trip"] - entry["arrival"]


def marks(events):
    return [e for e in events if e["kind"] in ("unlock", "trip")]


def plot_png(timeline, events, series, title, ylabel):
    """A chart of `series` (key, label) over the timeline, marked at every unlock and trip
    of `events`; `timeline` may instead be a list of (label, rows), one line each."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, ax = plt.subplots(figsize=(10, 4), dpi=100)
    runs = timeline if timeline and isinstance(timeline[0], tuple) else [(None, timeline)]
    for run, rows in runs:
        times = [r["time"] for r in rows]
        for key, label in series:
            name = label if run is None else f"{run}: {label}" if len(series) > 1 else run
            ax.plot(times, [r[key] for r in rows], label=name)
    for event in marks(events):
        colour = "tab:red" if event["kind"] == "trip" else "tab:grey"
        ax.axvline(event["time"], color=colour, linestyle="--", linewidth=0.8)
        ax.annotate(event["what"], xy=(event["time"], 1.0), xycoords=("data", "axes fraction"),
                    rotation=90, va="top", ha="right", fontsize=7, color=colour)
    ax.set_title(title)
    ax.set_xlabel("game time (s)")
    ax.set_ylabel(ylabel)
    if len(series) * len(runs) > 1:
        ax.legend(loc="upper left")
    fig.tight_layout()
    out = io.BytesIO()
    fig.savefig(out, format="png")
    plt.close(fig)
    return base64.b64encode(out.getvalue()).decode("ascii")


def seconds_text(value):
    return "—" if value is None else f"{value:.1f}"


PAGE_HEAD = """<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>Balance report</title>
<style>
body { font-family: sans-serif; margin: 2em; }
table { border-collapse: collapse; margin-bottom: 2em; }
th, td { border: 1px solid #999; padding: 0.2em 0.6em; text-align: right; }
</style></head>
<body>"""


def build_html(folder, timeline, events):
    coins_png = plot_png(timeline, events, [("coins", "coins")], "Coins over time", "coins")
    catch_png = plot_png(timeline, events, [("fish", "fish"), ("insects", "insects")],
                         "Carried catch over time", "carried")
    rows = []
    for entry in add_events(island_table(timeline, events), events):
        rows.append(
            "<tr>"
            f"<td>{entry['island']}</td>"
            f"<td>{seconds_text(entry['arrival'])}</td>"
            f"<td>{seconds_text(entry['trip'])}</td>"
            f"<td>{seconds_text(finish_time(entry))}</td>"
            f"<td>{entry['earned']}</td>"
            f"<td>{entry['spent']}</td>"
            f"<td>{entry['upgrades']}</td>"
            f"<td>{seconds_text(entry['longest_pay'])}</td>"
            "</tr>")
    event_rows = "".join(
        f"<tr><td>{e['time']:.2f}</td><td>{e['island']}</td><td>{html.escape(e['kind'])}</td>"
        f"<td>{html.escape(e['what'])}</td></tr>" for e in events)
    last = timeline[-1]["time"] if timeline else 0.0
    return f"""{PAGE_HEAD}
<h1>Balance report</h1>
<p>{html.escape(str(folder))}: {len(timeline)} seconds sampled up to {last:.1f} s of game time,
{len(events)} events.</p>
<h2>Islands</h2>
<table id="islands">
<tr><th>island</th><th>arrival (s)</th><th>trip (s)</th><th>time to finish (s)</th>
<th>coins earned</th><th>coins spent</th><th>upgrades</th><th>longest pay (s)</th></tr>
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


def compare_table(runs):
    """One row per visit, in the order played, with each run's time to finish, upgrades and
    longest wait while paying; then the totals over the visits every run finished. `runs` is
    a list of (label, timeline, events). Returns (header, rows), rows of text cells."""
    tables = [add_events(island_table(timeline, events), events) for _, timeline, events in runs]
    header = ["visit", "island"]
    for label, _, _ in runs:
        header += [f"{label} time (s)", f"{label} upgrades", f"{label} longest pay (s)"]
    rows = []
    totals = [0.0] * len(runs)
    upgrades = [0] * len(runs)
    longest = [None] * len(runs)
    for n in range(max((len(t) for t in tables), default=0)):
        islands = sorted({str(t[n]["island"]) for t in tables if n < len(t)})
        row = [str(n + 1), "/".join(islands)]
        finished_by_all = all(n < len(t) and t[n]["trip"] is not None for t in tables)
        for i, table in enumerate(tables):
            if n >= len(table):
                row += ["—", "—", "—"]
                continue
            entry = table[n]
            row += [seconds_text(finish_time(entry)), str(entry["upgrades"]),
                    seconds_text(entry["longest_pay"])]
            upgrades[i] += entry["upgrades"]
            if entry["longest_pay"] is not None and (longest[i] is None
                                                     or entry["longest_pay"] > longest[i]):
                longest[i] = entry["longest_pay"]
            if finished_by_all:
                totals[i] += finish_time(entry)
        rows.append(row)
    finished = sum(1 for n in range(len(rows))
                   if all(n < len(t) and t[n]["trip"] is not None for t in tables))
    total = [f"total ({finished} finished by all)", ""]
    for i in range(len(runs)):
        total += [seconds_text(totals[i]), str(upgrades[i]), seconds_text(longest[i])]
    rows.append(total)
    return header, rows


def text_table(header, rows):
    """The table as plain text, columns padded, for a terminal or a note."""
    widths = [max(len(r[c]) for r in [header] + rows) for c in range(len(header))]
    lines = []
    for r in [header] + rows:
        cells = [r[0].ljust(widths[0])] + [r[c].rjust(widths[c]) for c in range(1, len(r))]
        lines.append("  ".join(cells).rstrip())
    lines.insert(1, "  ".join("-" * w for w in widths))
    return "\n".join(lines)


def build_compare_html(runs, header, rows):
    coins_png = plot_png([(label, timeline) for label, timeline, _ in runs], [],
                         [("coins", "coins")], "Coins over time", "coins")
    head = "".join(f"<th>{html.escape(h)}</th>" for h in header)
    body = "".join("<tr>" + "".join(f"<td>{html.escape(c)}</td>" for c in row) + "</tr>"
                   for row in rows)
    sections = []
    for label, timeline, events in runs:
        name = html.escape(label)
        run_coins = plot_png(timeline, events, [("coins", "coins")], f"{label}: coins over time",
                             "coins")
        run_catch = plot_png(timeline, events, [("fish", "fish"), ("insects", "insects")],
                             f"{label}: carried catch over time", "carried")
        last = timeline[-1]["time"] if timeline else 0.0
        sections.append(
            f"<h2>{name}</h2>\n<p>{len(timeline)} seconds sampled up to {last:.1f} s of game "
            f"time, {len(events)} events.</p>\n"
            f'<img alt="{name}: coins over time" src="data:image/png;base64,{run_coins}">\n'
            f'<img alt="{name}: carried catch over time" '
            f'src="data:image/png;base64,{run_catch}">\n')
    labels = ", ".join(html.escape(label) for label, _, _ in runs)
    return f"""{PAGE_HEAD}
<h1>Balance report: {labels}</h1>
<h2>Islands</h2>
<table id="islands">
<tr>{head}</tr>
{body}
</table>
<h2>Coins</h2>
<img alt="Coins over time" src="data:image/png;base64,{coins_png}">
{"".join(sections)}</body>
</html>
"""


def read_run(folder):
    return read_timeline(folder / "timeline.csv"), read_events(folder / "events.csv")


def single_table(timeline, events):
    header = ["island", "arrival (s)", "trip (s)", "time to finish (s)", "coins earned",
              "coins spent", "upgrades", "longest pay (s)"]
    rows = [[str(e["island"]), seconds_text(e["arrival"]), seconds_text(e["trip"]),
             seconds_text(finish_time(e)), str(e["earned"]), str(e["spent"]), str(e["upgrades"]),
             seconds_text(e["longest_pay"])]
            for e in add_events(island_table(timeline, events), events)]
    return header, rows


def parse_runs(pairs):
    runs = []
    for pair in pairs:
        label, sep, folder = pair.partition("=")
        if not sep or not label or not folder:
            raise ReportError(f"--compare takes LABEL=DIR, not {pair!r}")
        if any(label == seen for seen, _ in runs):
            raise ReportError(f"--compare: the label {label!r} is given twice")
        runs.append((label, Path(folder)))
    return runs


def main(argv):
    parser = argparse.ArgumentParser(
        prog="balance_report.py",
        description="Draws the balance report of one run, or of several side by side.")
    parser.add_argument("folder", nargs="?", type=Path,
                        help="a run's report folder; report.html is written into it")
    parser.add_argument("--compare", nargs="+", metavar="LABEL=DIR",
                        help="runs to put side by side, each with its label")
    parser.add_argument("--out", type=Path, help="with --compare: the folder of report.html")
    args = parser.parse_args(argv[1:])
    if (args.folder is None) == (args.compare is None) or (args.compare and not args.out):
        parser.print_usage(sys.stderr)
        print("balance_report.py: give DIR, or --compare LABEL=DIR ... --out OUT",
              file=sys.stderr)
        return 2
    try:
        if args.compare:
            runs = [(label, *read_run(folder)) for label, folder in parse_runs(args.compare)]
            header, rows = compare_table(runs)
            page = build_compare_html(runs, header, rows)
            out_dir = args.out
        else:
            timeline, events = read_run(args.folder)
            header, rows = single_table(timeline, events)
            page = build_html(args.folder, timeline, events)
            out_dir = args.folder
        out_dir.mkdir(parents=True, exist_ok=True)
        out = out_dir / "report.html"
        out.write_text(page, encoding="utf-8")
    except ReportError as e:
        print(f"balance_report: {e}", file=sys.stderr)
        return 1
    except OSError as e:
        print(f"balance_report: cannot write {e.filename}: {e.strerror}", file=sys.stderr)
        return 1
    except ImportError:
        print("balance_report: matplotlib is missing (Debian: python3-matplotlib)",
              file=sys.stderr)
        return 1
    print(text_table(header, rows))
    print(f"balance_report: wrote {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
