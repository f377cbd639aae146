#!/usr/bin/env python3
"""Measures the game and writes docs/performance.md: every figure with its target, the peers measured in
the same run as ratios, the machine and the spread over repeated runs.

Usage: scripts/perf-report.py BUILD_DIR [--out docs/performance.md] [--quick]
--quick runs fewer repetitions (for trying the script, not for the committed report)."""

import argparse
import datetime
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENV = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, env=kw.pop("env", ENV), **kw)


def bench_json(binary, reps, extra=()):
    """Google Benchmark results by name: each repetition's real time (in the bench's unit) and counters."""
    out = tempfile.mktemp(suffix=".json")
    cmd = [binary, f"--benchmark_out={out}", "--benchmark_out_format=json"]
    if reps > 1:
        cmd += [f"--benchmark_repetitions={reps}"]
    cmd += list(extra)
    p = run(cmd)
    if p.returncode != 0 or not os.path.exists(out):
        raise SystemExit(f"{binary} failed:\n{p.stderr[-2000:]}")
    with open(out) as f:
        data = json.load(f)
    os.unlink(out)
    results = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name = b.get("run_name", b["name"])
        name = re.sub(r"/min_time:[0-9.]+|/iterations:[0-9]+|/real_time", "", name)
        entry = results.setdefault(name, {"times": [], "unit": b["time_unit"], "counters": {}})
        entry["times"].append(b["real_time"])
        for k, v in b.items():
            if isinstance(v, (int, float)) and k not in (
                "real_time", "cpu_time", "iterations", "repetitions", "repetition_index", "threads",
                "family_index", "per_family_instance_index"):
                entry["counters"].setdefault(k, []).append(v)
    return results, p.stdout


TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def ms(entry):
    return [t * TO_MS[entry["unit"]] for t in entry["times"]]


def spread(values):
    """median, and the spread as min..max over the runs."""
    med = statistics.median(values)
    return med, min(values), max(values)


def fmt_spread(values, scale=1.0, unit="", digits=3):
    med, lo, hi = spread([v * scale for v in values])
    if len(values) == 1:
        return f"{med:.{digits}f}{unit}"
    return f"{med:.{digits}f}{unit} ({lo:.{digits}f}–{hi:.{digits}f}, {len(values)} runs)"


def callgrind_per_frame(binary, case, frames, toggle="*ProfiledFrames*", cache=False):
    """Instructions per frame of one bench_game case under callgrind, the set-up left out; with `cache`, a
    dict of every event per frame under callgrind's cache model set to this machine's 1 MB second level
    (DLmr + DLmw are the data misses of the last level)."""
    if not shutil.which("valgrind"):
        return None
    out = tempfile.mktemp(prefix="cg.")
    cmd = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", f"--toggle-collect={toggle}"]
    if cache:
        cmd += ["--cache-sim=yes", "--LL=1048576,16,64"]
    p = run(cmd + [binary, f"--profile={case}", f"--frames={frames}"])
    events = summary = None
    if os.path.exists(out):
        with open(out) as f:
            for line in f:
                if line.startswith("events:"):
                    events = line.split()[1:]
                elif line.startswith("summary:"):
                    summary = [int(x) for x in line.split()[1:]]
    for f in os.listdir(os.path.dirname(out)):
        if f.startswith(os.path.basename(out)):
            os.unlink(os.path.join(os.path.dirname(out), f))
    if not events or not summary:
        return None
    per = {e: v / frames for e, v in zip(events, summary)}
    return per if cache else per.get("Ir")


def idle_run_ratio(lanehold, reps):
    """Wall time of whole `lanehold run` processes: a bare launch (the scene loaded, one frame) and the same
    launch followed by 30 minutes of game time idle on the menu, run alternately. Medians of each, ms."""
    work = tempfile.mkdtemp(prefix="lh-idle-")
    bare = os.path.join(work, "bare.play")
    idle = os.path.join(work, "idle.play")
    with open(bare, "w") as f:
        f.write("store set TutorialUI 1\nlaunch\nframes 1\n")
    with open(idle, "w") as f:
        f.write("store set TutorialUI 1\nlaunch\nframes 1\nwait 1800\n")
    times = {"bare": [], "idle": []}
    for i in range(reps):
        for name, script in (("bare", bare), ("idle", idle)):
            data = os.path.join(work, f"data-{name}-{i}")
            t0 = time.perf_counter()
            p = run([lanehold, "--data-dir", data, "run", "--script", script])
            elapsed = (time.perf_counter() - t0) * 1000
            if p.returncode != 0:
                raise SystemExit(f"lanehold run --script {script} failed:\n{p.stderr[-1500:]}")
            times[name].append(elapsed)
    shutil.rmtree(work, ignore_errors=True)
    return times


def start_times(lanehold, runs, window):
    """Milliseconds from the program's start to its first frame, over `runs` starts with a warm cache, and
    the one start with an empty cache."""
    cache = tempfile.mkdtemp(prefix="lh-cache-")
    data = tempfile.mkdtemp(prefix="lh-data-")
    shot = os.path.join(data, "shot.png")
    env = dict(ENV, LANEHOLD_START_TIMING="1", XDG_CACHE_HOME=cache)
    cmd = [lanehold, "--data-dir", data, "play", "--after", "0.2" if window else "0"]
    if not window:
        cmd += ["--screenshot", shot]
    times = []
    steps = {"window open": [], "scene read": []}
    for i in range(runs + 1):
        p = run(cmd, env=env)
        m = re.search(r"first frame \w+ ([0-9.]+) ms", p.stderr)
        if not m:
            raise SystemExit(f"no start timing from {' '.join(cmd)}:\n{p.stdout[-500:]}\n{p.stderr[-1500:]}")
        times.append(float(m.group(1)))
        for step, seen in steps.items():
            m = re.search(rf"lanehold: {step} ([0-9.]+) ms", p.stderr)
            if m and i > 0:
                seen.append(float(m.group(1)))
    shutil.rmtree(cache, ignore_errors=True)
    shutil.rmtree(data, ignore_errors=True)
    return times[0], times[1:], steps


def smaps_private_kb(pid):
    """Private and shared-library memory of a process from its smaps: (rss, private, gl_shared)."""
    rss = private = gl = 0
    current = ""
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                    parts = line.split()
                    current = parts[5] if len(parts) > 5 else ""
                    continue
                key, _, value = line.partition(":")
                if key == "Rss":
                    rss += int(value.split()[0])
                    if re.search(r"(gallium|swrast|llvm|dri|libGL|libEGL|libgbm|mesa)", current, re.I):
                        gl += int(value.split()[0])
                elif key in ("Private_Clean", "Private_Dirty"):
                    if not re.search(r"(gallium|swrast|llvm|dri|mesa)", current, re.I):
                        private += int(value.split()[0])
    except OSError:
        return None
    return rss, private, gl


def window_memory(lanehold, seconds):
    data = tempfile.mkdtemp(prefix="lh-data-")
    p = subprocess.Popen([lanehold, "--data-dir", data, "play", "--after", str(seconds)], env=ENV,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = (0, 0, 0)
    while p.poll() is None:
        s = smaps_private_kb(p.pid)
        if s and s[0] > peak[0]:
            peak = s
        time.sleep(0.05)
    shutil.rmtree(data, ignore_errors=True)
    return peak


def headless_peak_kb(lanehold, script):
    data = tempfile.mkdtemp(prefix="lh-data-")
    p = run(["/usr/bin/time", "-f", "%M", lanehold, "--data-dir", data, "run", "--script", script])
    shutil.rmtree(data, ignore_errors=True)
    lines = [l for l in p.stderr.strip().splitlines() if l.strip().isdigit()]
    return int(lines[-1]) if lines else None


def machine():
    cpu = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem = ""
    try:
        with open("/proc/meminfo") as f:
            kb = int(f.readline().split()[1])
            mem = f"{kb / 1048576:.0f} GiB"
    except OSError:
        pass
    cxx = run(["c++", "--version"]).stdout.splitlines()
    commit = run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"]).stdout.strip()
    dirty = run(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no"]).stdout.strip()
    return {
        "cpu": cpu, "cores": os.cpu_count(), "memory": mem, "kernel": platform.release(),
        "compiler": cxx[0] if cxx else "?", "commit": commit + (" (with local changes)" if dirty else ""),
        "load": os.getloadavg(),
    }


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "performance.md"))
    ap.add_argument("--quick", action="store_true")
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    reps = 2 if a.quick else 5
    bench = lambda n: os.path.join(build, "bench", n)
    lanehold = os.path.join(build, "lanehold")
    m = machine()
    started = datetime.datetime.now(datetime.timezone.utc)
    print("perf-report: the game's frame (bench_game)...", flush=True)
    game, _ = bench_json(bench("bench_game"), reps)
    print("perf-report: instruction counts (callgrind)...", flush=True)
    ir = {case: callgrind_per_frame(bench("bench_game"), case, frames)
          for case, frames in (("menu", 600), ("defeat", 600), ("100", 60 if a.quick else 240),
                               ("1000", 60 if a.quick else 120), ("5000", 10 if a.quick else 30))}
    floor_ir = {n: callgrind_per_frame(bench("bench_game"), f"floor:{n}", frames, toggle="*ProfiledFloorFrames*")
                for n, frames in ((100, 240), (1000, 120), (5000, 30))}
    print("perf-report: cache misses (callgrind's cache model)...", flush=True)
    misses = {}
    for n, frames in ((100, 120), (1000, 60), (5000, 15)):
        misses[n] = (callgrind_per_frame(bench("bench_game"), str(n), frames, cache=True),
                     callgrind_per_frame(bench("bench_game"), f"floor:{n}", frames, toggle="*ProfiledFloorFrames*",
                                         cache=True))
    print("perf-report: idle minutes in a real run...", flush=True)
    idle_runs = idle_run_ratio(lanehold, 3 if a.quick else 7)
    print("perf-report: physics, navigation, store, render...", flush=True)
    phys, _ = bench_json(bench("bench_physics"), reps)
    nav, _ = bench_json(bench("bench_navigation"), reps)
    store, _ = bench_json(bench("bench_store"), reps)
    render, _ = bench_json(bench("bench_render"), 1)
    print("perf-report: cold starts and memory...", flush=True)
    shot_cold, shot, shot_steps = start_times(lanehold, 3 if a.quick else 7, window=False)
    win_cold, win, win_steps = start_times(lanehold, 3 if a.quick else 7, window=True)
    headless_kb = headless_peak_kb(lanehold, os.path.join(ROOT, "tests", "e2e", "battle_defeat.play"))
    wmem = window_memory(lanehold, 3.0)
    m["load_end"] = os.getloadavg()

    L = []
    w = L.append
    w("# Performance")
    w("")
    w("Written by `make perf-report` (scripts/perf-report.py); do not edit by hand. Times are wall time, the")
    w("median of the repeated runs with the spread (lowest–highest) beside it. Instruction counts come from")
    w("valgrind's callgrind and do not move with the machine's load; use them to compare two versions.")
    w("")
    w("## The crowd frame against its floor")
    w("")
    w("bench_game runs the floor (bench/crowd_floor.h: only the per-enemy work a crowd frame needs, in plain")
    w("arrays, on the same lanes) beside the real game, in the same process and the same run. The ratio is the")
    w("game's frame over the floor's at the same number of enemies (the game holds about 8 % more on average:")
    w("its spawner's own clones between top-ups), each repetition of the game against the floor's median.")
    w("")
    w("| enemies | game, ms | floor, ms | game / floor | target | met | instructions a frame, game / floor | "
      "last-level data misses an enemy-frame, game / floor |")
    w("|---|---|---|---|---|---|---|---|")
    for n in (100, 1000, 5000):
        g, fl = game.get(f"BM_GameFrame/{n}"), game.get(f"BM_FloorFrame/{n}")
        if not g or not fl:
            continue
        fmed = statistics.median(ms(fl))
        ratios = [t / fmed for t in ms(g)]
        target = 1.6 if n >= 1000 else None
        met = "" if target is None else ("yes" if statistics.median(ratios) <= target else "**no**")
        gi, fi = ir.get(str(n)), floor_ir.get(n)
        instr = f"{gi:,.0f} / {fi:,.0f} ({gi / fi:.2f})" if gi and fi else "–"
        gm, fm = misses.get(n, (None, None))
        miss = "–"
        if gm and fm:
            gmi = (gm.get("DLmr", 0) + gm.get("DLmw", 0)) / n
            fmi = (fm.get("DLmr", 0) + fm.get("DLmw", 0)) / n
            miss = f"{gmi:.2f} / {fmi:.2f}"
        w(f"| {n} | {fmt_spread(ms(g))} | {fmt_spread(ms(fl))} | {fmt_spread(ratios, digits=2)} | "
          f"{'≤ %.1f' % target if target else '–'} | {met} | {instr} | {miss} |")
    w("")
    w("The machine has no hardware counters for `perf stat` here, so misses come from callgrind's cache model "
      "(`--cache-sim=yes --LL=1048576,16,64`, this machine's 1 MB second-level cache per core).")
    w("")
    w("## Machine")
    w("")
    w(f"- CPU: {m['cpu']}, {m['cores']} logical cores; memory {m['memory']}; Linux {m['kernel']}")
    w(f"- Compiler: {m['compiler']}; build type RelWithDebInfo (`-O2 -g`)")
    w(f"- Commit {m['commit']}, measured {started:%Y-%m-%d %H:%M} UTC")
    w(f"- Load average at the start {m['load'][0]:.1f}, at the end {m['load_end'][0]:.1f}: other builds share "
      "this machine, so wall times carry their noise; the instruction counts do not.")
    w("- GL: Mesa's software rasteriser (llvmpipe) through SDL's offscreen driver; no display or GPU.")
    w("")

    def frame_row(name, n):
        e = game.get(f"BM_GameFrame/{n}")
        if not e:
            return None
        t = ms(e)
        live = statistics.median(e["counters"].get("live_mean", [n]))
        per = [x * 1000 / live for x in t]
        return t, per, live, e

    w("## The real game's frame (bench/bench_game)")
    w("")
    w("The default scene with the app's whole platform, a returning player's save, the run started by a press")
    w("on the menu's start button; every controller at work. The crowd is kept at N live enemies by cloning the")
    w("spawner's template along the lanes every half second (untimed); the base is given health enough to last")
    w("and bosses are left out, since one takes all the base has left. Deaths at the warriors and at the base")
    w("and the spawner's own clones go on inside the timed frames.")
    w("")
    w("| live enemies (target) | frame, ms | per live enemy, µs | target | met | deaths/s | enemies fighting |")
    w("|---|---|---|---|---|---|---|")
    per_enemy = {}
    for n, target in ((100, None), (500, None), (1000, 0.25), (5000, 1.5)):
        r = frame_row("", n)
        if not r:
            continue
        t, per, live, e = r
        per_enemy[n] = statistics.median(per)
        met = "" if target is None else ("yes" if statistics.median(t) <= target else "**no**")
        deaths = statistics.median(e["counters"].get("deaths_per_s", [0]))
        fighting = statistics.median(e["counters"].get("fighting_mean", [0]))
        w(f"| {n} ({live:.0f} on average) | {fmt_spread(t)} | {fmt_spread(per, digits=3)} | "
          f"{'≤ %.2f ms' % target if target else '–'} | {met} | {deaths:.0f} | {fighting:.1f} |")
    if per_enemy:
        lo, hi = min(per_enemy.values()), max(per_enemy.values())
        flat = hi / lo
        w("")
        w(f"Cost per enemy from 100 to 5000: {lo:.3f}–{hi:.3f} µs, a ratio of {flat:.2f} "
          f"(target: flat within 30 %, ratio ≤ 1.30: {'met' if flat <= 1.3 else '**not met**'}).")
    w("")
    w("### Idle frames")
    w("")
    w("| frame | wall time, µs | instructions a frame | target | met |")
    w("|---|---|---|---|---|")
    for label, name, case in (("menu", "BM_IdleMenu", "menu"), ("defeat screen", "BM_IdleDefeat", "defeat")):
        e = game.get(name)
        if not e:
            continue
        t = [x * 1000 for x in ms(e)]
        med = statistics.median(t)
        instr = ir.get(case)
        w(f"| {label} | {fmt_spread(t, digits=2)} | {f'{instr:,.0f}' if instr else '–'} | ≤ 0.6 µs | "
          f"{'yes' if med <= 0.6 else '**no**'} |")
    bare, idle = idle_runs["bare"], idle_runs["idle"]
    ratio = statistics.median(idle) / statistics.median(bare)
    w("")
    w(f"30 idle minutes on the menu in a real process (`lanehold run`: launch, one frame, `wait 1800`): "
      f"{fmt_spread(idle, digits=0)} ms against a bare launch (launch, one frame) of {fmt_spread(bare, digits=0)} "
      f"ms, {ratio:.2f} times (target ≤ 2: {'met' if ratio <= 2 else '**not met**'}). Whole processes, timed "
      "from outside, run alternately.")
    crowd_ir = [(n, ir.get(str(n))) for n in (100, 1000, 5000) if ir.get(str(n))]
    if crowd_ir:
        w("")
        w("Instructions a frame (callgrind), and per live enemy: " + "; ".join(
            f"{n} enemies {v:,.0f} ({v / n:,.0f} each)" for n, v in crowd_ir) + ".")
    w("")

    w("## Peers, measured in the same run")
    w("")
    w("| what | ours | peer | peer / ours |")
    w("|---|---|---|---|")
    po, pb = phys.get("BM_OurGrid"), phys.get("BM_BulletCollisionWorld")
    if po and pb:
        r = [b / o for o, b in zip(ms(po), ms(pb))]
        w(f"| physics step, 2000 bodies and 200 triggers | {fmt_spread(ms(po))} ms | Bullet collision world "
          f"(triggers only): {fmt_spread(ms(pb))} ms | {fmt_spread(r, digits=2)} |")
    for n in (100, 500, 1000):
        o, d = nav.get(f"BM_Ours/{n}"), nav.get(f"BM_DetourCrowdLean/{n}")
        if o and d:
            r = [b / a for a, b in zip(ms(o), ms(d))]
            w(f"| navigation, {n} agents | {fmt_spread(ms(o))} ms | lean DetourCrowd: {fmt_spread(ms(d))} ms | "
              f"{fmt_spread(r, digits=2)} |")
    so = store.get("BM_StoreWrite_Ours")
    for peer, label in (("BM_StoreWrite_WholeFileRewrite", "whole-file preference rewrite"),
                        ("BM_StoreWrite_SqliteWalNormal", "bare SQLite, WAL + synchronous NORMAL"),
                        ("BM_StoreWrite_SqliteDefaults", "SQLite defaults (DELETE, FULL)")):
        sp = store.get(peer)
        if so and sp:
            om, pm = so["counters"]["median_us"], sp["counters"]["median_us"]
            r = [b / a for a, b in zip(om, pm)]
            w(f"| one saved-state write, median | {fmt_spread(om, digits=2)} µs | {label}: "
              f"{fmt_spread(pm, digits=2)} µs | {fmt_spread(r, digits=1)} |")
    if so:
        w("")
        w(f"Our store's worst single write: {fmt_spread(so['counters']['max_us'], digits=0)} µs; its 99th "
          f"percentile {fmt_spread(so['counters']['p99_us'], digits=1)} µs. The store measured is the one on "
          "this commit, which commits every write on its own; a store that commits once per frame changes "
          "these figures.")
    w("")

    w("## Start and memory")
    w("")
    w("| figure | measured | target | met |")
    w("|---|---|---|---|")
    med = statistics.median(shot)
    w(f"| start to the first frame, headless offscreen screenshot path | {fmt_spread(shot, digits=0)} ms "
      f"(empty cache: {shot_cold:.0f} ms) | ≤ 100 ms | {'yes' if med <= 100 else '**no**'} |")
    med = statistics.median(win)
    w(f"| start to the first shown frame, window (offscreen driver) | {fmt_spread(win, digits=0)} ms "
      f"(empty cache: {win_cold:.0f} ms) | ≤ 200 ms | {'yes' if med <= 200 else '**no**'} |")
    if headless_kb:
        w(f"| peak memory headless (15 minutes of play to defeat, `run`) | {headless_kb / 1024:.1f} MB | ≤ 40 MB | "
          f"{'yes' if headless_kb <= 40 * 1024 else '**no**'} |")
    if wmem[0]:
        w(f"| window private memory (smaps, GL driver excluded), peak over 3 s of play | {wmem[1] / 1024:.1f} MB "
          f"(resident {wmem[0] / 1024:.1f} MB, of it the GL driver's {wmem[2] / 1024:.1f} MB) | ≤ 80 MB | "
          f"{'yes' if wmem[1] <= 80 * 1024 else '**no**'} |")
    w("")
    w("The start is timed inside the program (`LANEHOLD_START_TIMING=1`): from its statics' set-up to the end of "
      "the first frame (the screenshot's render finished with glFinish; in the window, the first present). "
      "The font atlas is read from the user's cache folder; the empty-cache start bakes it once.")
    w("")
    w("Where a start's time goes (medians of the warm starts, ms after start): the scene is read and built on "
      "its own thread while SDL and the window open, and the first frame waits for both.")
    w("")
    w("| path | window open | scene read | first frame |")
    w("|---|---|---|---|")
    for name, steps, total in (("screenshot", shot_steps, shot), ("window", win_steps, win)):
        cells = [f"{statistics.median(steps[k]):.0f}" if steps[k] else "–" for k in ("window open", "scene read")]
        w(f"| {name} | {cells[0]} | {cells[1]} | {statistics.median(total):.0f} |")
    w("")

    w("## Draw calls")
    w("")
    w("| figures on the field | draw calls | target | met |")
    w("|---|---|---|---|")
    for n in (50, 500, 1000, 5000):
        e = render.get(f"BM_FrameRender/{n}")
        if e:
            dc = max(e["counters"].get("draw_calls", [0]))
            w(f"| {n} | {dc:.0f} | ≤ 60 | {'yes' if dc <= 60 else '**no**'} |")
    w("")

    notes = os.path.join(ROOT, "docs", "performance-notes.md")
    if os.path.exists(notes):
        with open(notes) as f:
            w(f.read().rstrip())
        w("")
    with open(a.out, "w") as f:
        f.write("\n".join(L))
    print(f"perf-report: wrote {a.out}")


if __name__ == "__main__":
    main()
