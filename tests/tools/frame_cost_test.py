#!/usr/bin/env python3
"""frame_cost on a surface without the HUD's counters: it still measures every view, says that
the counts are unavailable, and leaves them out of its JSON rather than writing zeros.

    frame_cost_test.py FRAME_COST

Run on SDL's offscreen driver at a tiny size, once with the counters turned off and once asking
for them (the offscreen surface's swaps do not reach the HUD with Mesa here; if a driver does
count there, the counts must then be whole and plausible)."""

import json
import os
import subprocess
import sys
import tempfile

POSES = ["start", "pond", "market", "boat"]


def main(binary):
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    env.pop("GALLIUM_HUD", None)
    with tempfile.TemporaryDirectory() as tmp:
        for name, flags in [("counters off", ["--no-counters"]), ("counters asked for", [])]:
            out = os.path.join(tmp, name.replace(" ", "_") + ".json")
            shots = os.path.join(tmp, name.replace(" ", "_"))
            result = subprocess.run(
                [binary, "--islands", "1", "--sizes", "36x64", "--frames", "2", "--json", out,
                 "--screenshots", shots] + flags,
                capture_output=True, text=True, env=env, timeout=300)
            check(result.returncode == 0,
                  f"{name}: exit status {result.returncode}: {result.stderr[-2000:]}")
            if result.returncode != 0:
                continue
            with open(out) as f:
                report = json.load(f)
            views = report["views"]
            check([v["pose"] for v in views] == POSES, f"{name}: poses {[v['pose'] for v in views]}")
            for v in views:
                where = f"{name}, {v['pose']}"
                check(v["width"] == 36 and v["height"] == 64, f"{where}: size")
                # The times and the draw calls need no counters.
                check(v["gameMs"] > 0 and v["floorMs"] > 0, f"{where}: times {v['gameMs']}")
                check(v["drawCalls"] > v["floorDrawCalls"] >= 1,
                      f"{where}: draw calls {v['drawCalls']} over the floor's "
                      f"{v['floorDrawCalls']}")
                check(v["triangles"] > 0, f"{where}: triangles")
                png = os.path.join(shots, f"island1_{v['pose']}_36x64.png")
                check(os.path.isfile(png), f"{where}: no screenshot {png}")
                if report["countsAvailable"]:
                    check(v["psPerPixel"] is not None and v["psPerPixel"] >= 1.0,
                          f"{where}: fragment shader runs per pixel {v['psPerPixel']}")
                else:
                    check(v["psPerPixel"] is None and v["samplesPassedPerPixel"] is None,
                          f"{where}: counts written though unavailable")
            if not report["countsAvailable"]:
                check("counts unavailable" in result.stdout and "n/a" in result.stdout,
                      f"{name}: the table does not say the counts are unavailable")
            if flags:
                check(not report["countsAvailable"], f"{name}: counts with the counters off")
                check("--no-counters" in result.stdout, f"{name}: the reason is not given")

    for failure in failures:
        print("FAIL:", failure)
    print("frame_cost without counters:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
