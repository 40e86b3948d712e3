#!/usr/bin/env python3
"""Plays every level with --simulate in both roles, with the autopilot and
with the idle player, and writes content/levels/balance.md.

    scripts/balance.py [--matches N] [--levels 1,2,...] [--binary PATH] [--out FILE]

200 matches per level, role and player by default; at most four runs at
once (the machine is shared). The targets the table is read against:
an idle player loses at least 90 % in both roles, the autopilot wins 50-80 %
as seeker and at least 35 % as hider.
"""
import argparse
import concurrent.futures as futures
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROLES = ("seeker", "hider")
BOTS = ("auto", "idle")


def run(binary, level, role, bot, matches):
    seed = 1000 * level + (0 if role == "seeker" else 500)
    cmd = [binary, "--simulate", str(matches), "--level", str(level), "--role", role, "--bot", bot, "--seed", str(seed)]
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    # A won match may offer the bonus level, played as its own line: only
    # the level's own matches count here.
    rows = [json.loads(line) for line in out.splitlines() if line.startswith("{\"level\"")]
    return [r for r in rows if r["level"] == level]


def summary(rows):
    n = len(rows) or 1
    mean = lambda key: sum(r[key] for r in rows) / n
    return {
        "matches": len(rows),
        "win": 100.0 * sum(r["outcome"] == "win" for r in rows) / n,
        "catches": mean("catches"),
        "rescues": mean("rescues"),
        "length": mean("sim_seconds"),
        "paid": mean("paid"),
        "teleports": mean("teleports"),
        "doors": mean("doors"),
    }


def targets(s):
    """Which targets a level misses, from its four summaries."""
    miss = []
    if s[("seeker", "idle")]["win"] > 10:
        miss.append("idle seeker wins %.0f %%" % s[("seeker", "idle")]["win"])
    if s[("hider", "idle")]["win"] > 10:
        miss.append("idle hider wins %.0f %%" % s[("hider", "idle")]["win"])
    w = s[("seeker", "auto")]["win"]
    if not 50 <= w <= 80:
        miss.append("autopilot seeker wins %.0f %%" % w)
    if s[("hider", "auto")]["win"] < 35:
        miss.append("autopilot hider wins %.0f %%" % s[("hider", "auto")]["win"])
    return miss


def theme(level):
    with open(os.path.join(ROOT, "content", "levels", "Level%d.json" % level)) as f:
        return json.load(f)["theme"]["name"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--matches", type=int, default=200)
    ap.add_argument("--levels", default=",".join(str(k) for k in range(1, 19)))
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "app", "vantoro"))
    ap.add_argument("--out", default=os.path.join(ROOT, "content", "levels", "balance.md"))
    ap.add_argument("--jobs", type=int, default=4)
    a = ap.parse_args()
    levels = [int(k) for k in a.levels.split(",")]
    jobs = min(max(a.jobs, 1), 4)

    results = {}
    with futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        todo = {pool.submit(run, a.binary, k, role, bot, a.matches): (k, role, bot)
                for k in levels for role in ROLES for bot in BOTS}
        for f in futures.as_completed(todo):
            results[todo[f]] = summary(f.result())

    lines = ["# Balance by simulation", "",
             "Written by `scripts/balance.py`: %d matches per level, role and player, `--simulate` with "
             "`--bot auto` (the autopilot) and `--bot idle` (a player who stands still). Means per match." % a.matches,
             "",
             "Targets on every level: the idle player loses at least 90 % in both roles; the autopilot wins "
             "50 to 80 % as seeker and at least 35 % as hider.", ""]
    lines += ["| Level | Theme | Seeker auto | Hider auto | Seeker idle | Hider idle | Targets |",
              "|---|---|---|---|---|---|---|"]
    met = 0
    for k in levels:
        s = {(r, b): results[(k, r, b)] for r in ROLES for b in BOTS}
        miss = targets(s)
        met += not miss
        lines.append("| %d | %s | %.0f %% | %.0f %% | %.0f %% | %.0f %% | %s |" % (
            k, theme(k), s[("seeker", "auto")]["win"], s[("hider", "auto")]["win"], s[("seeker", "idle")]["win"],
            s[("hider", "idle")]["win"], "met" if not miss else "; ".join(miss)))
    lines += ["", "%d of %d levels meet every target." % (met, len(levels)), ""]
    lines += ["## Per level, role and player", "",
              "| Level | Role | Player | Win % | Catches | Rescues | Length s | Coins paid | Teleports | Door shuts |",
              "|---|---|---|---|---|---|---|---|---|---|"]
    for k in levels:
        for role in ROLES:
            for bot in BOTS:
                s = results[(k, role, bot)]
                lines.append("| %d | %s | %s | %.1f | %.2f | %.2f | %.1f | %.0f | %.2f | %.2f |" % (
                    k, role, bot, s["win"], s["catches"], s["rescues"], s["length"], s["paid"], s["teleports"],
                    s["doors"]))
    with open(a.out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines[:len(levels) + 10]))


if __name__ == "__main__":
    sys.exit(main())
