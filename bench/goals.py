#!/usr/bin/env python3
"""Runs the benchmark programs and prints one table of their goals.

    bench/goals.py BUILD_BIN_DIR [--repetitions N] [--only PROGRAM ...] [--busy] [benchmark options]

Every goal is a row of bench/goals.tsv (tab-separated, '#' starts a comment):

    program  figure  peer  goal  what

- program: a benchmark program of the build, or a comparison script of
  bench/ (a .py file whose "label: number" lines are its figures: the figure
  is then "script.py#label").
- figure, peer: a benchmark's name as the program prints it, optionally
  followed by "#counter" to take that counter instead of the benchmark's real
  time (ms); "#cpu_ms" takes its processor time (ms) as Google Benchmark
  measured it (the process's, with MeasureProcessCPUTime). "A - B" is A's
  value less B's in the same repetition: a part of the work that both sides
  share (B, a benchmark of its own) taken off each. Peer "-" when the goal
  is on the figure alone.
- goal: "<= X", "< X", ">= X" or "> X": on the ratio figure/peer when there
  is a peer, on the figure (ms, or the counter's value) when there is none.
  Prefixed with "each" ("each <= X"), the goal holds only when it holds in
  every repetition (the i-th figure against the i-th peer); the table shows
  the worst of them.

Each program runs once with its benchmarks repeated N times in an
interleaved order (Google Benchmark's random interleaving), so that a figure
and its peer meet the machine in the same states; each value is the median
of its repetitions. A program of bench/ without a row in the table shows as
a row without a goal, and the script then fails: every benchmark has a goal.
A program that does not end with exit status 0 fails the table too, and the
rows whose figures it lost say how it ended. The exit status is 0 when every
goal is held.

The goals are judged here alone: a benchmark fails a repetition (an error
row) only for work it could not do, never for a goal it missed. Besides
judging a median goal by one repetition, such an error in the first of
several repetitions, the others without one, makes the Google Benchmark
library of Debian 12 (1.7.1) crash while it sums them up, and the program's
later figures are lost with it.

--busy runs the table on processors that are busy with other work, as an
office server runs its database server beside ours: for the whole run, a
program at the lowest priority (nice 19) spins on each processor the script
may run on (its affinity: `taskset -c 6,7 bench/goals.py ... --busy` busies
processors 6 and 7), and the table's heading says so. It stays in the
script's session, so that its priority is low against the benchmarks (the
kernel weighs each session against the others first).
"""
import argparse
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def read_goals(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) < 4:
                raise SystemExit(f"{path}:{n}: expected program, figure, peer, goal, what")
            program, figure, peer, goal = (c.strip() for c in cols[:4])
            what = cols[4].strip() if len(cols) > 4 else ""
            m = re.fullmatch(r"(each\s+)?(<=|<|>=|>)\s*([0-9.eE+]+)", goal)
            if not m:
                raise SystemExit(f"{path}:{n}: goal '{goal}' is not '[each] <= X', '< X', '>= X' or '> X'")
            rows.append(dict(program=program, figure=figure, peer=None if peer == "-" else peer,
                             each=bool(m.group(1)), op=m.group(2), limit=float(m.group(3)), goal=goal, what=what))
    return rows


def programs_of_tree():
    names = set()
    with open(os.path.join(HERE, "CMakeLists.txt"), encoding="utf-8") as f:
        for m in re.finditer(r"borvina_bench\((\w+)", f.read()):
            names.add(m.group(1))
    return names


def run_program(binary, repetitions, extra):
    """The program's results, every benchmark of it run: benchmark name -> list
    of (real ms, counters)."""
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        out_path = out.name
    args = [binary, f"--benchmark_out={out_path}", "--benchmark_out_format=json",
            f"--benchmark_repetitions={repetitions}", "--benchmark_enable_random_interleaving=true"]
    args += extra
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
    sys.stdout.write(proc.stdout)
    results = {}
    try:
        with open(out_path, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError):
        data = {"benchmarks": []}
    finally:
        os.unlink(out_path)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    for b in data.get("benchmarks", []):
        if b.get("run_type") != "iteration":
            continue
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            results.setdefault(name, []).append((None, {"error": b.get("error_message", "error")}))
            continue
        ms = b["real_time"] * scale.get(b.get("time_unit", "ns"), 1e-6)
        counters = {k: v for k, v in b.items() if isinstance(v, (int, float)) and k not in (
            "real_time", "cpu_time", "iterations", "repetitions", "repetition_index", "threads",
            "family_index", "per_family_instance_index")}
        counters["cpu_ms"] = b.get("cpu_time", 0.0) * scale.get(b.get("time_unit", "ns"), 1e-6)
        results.setdefault(name, []).append((ms, counters))
    return results, proc.returncode


def ending(returncode):
    """How a program that did not end well ended, for the table's rows."""
    if returncode < 0:
        try:
            name = signal.Signals(-returncode).name
        except ValueError:
            name = f"signal {-returncode}"
        return f"the program was ended by {name}"
    return f"the program ended with exit status {returncode}"


def run_script(script, bindir):
    """A comparison script of bench/ (script_vs_python.py): its "label: number"
    lines as results whose counters are the labels."""
    proc = subprocess.run([sys.executable, os.path.join(HERE, script), os.path.join(bindir, "bench_script")],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    sys.stdout.write(proc.stdout)
    counters = {}
    for line in proc.stdout.splitlines():
        label, colon, rest = line.partition(":")
        m = re.match(r"\s*([-+0-9.eE]+)", rest)
        if colon and m:
            counters[label.strip()] = float(m.group(1))
    if proc.returncode != 0:
        return {script: [(None, {"error": f"exit status {proc.returncode}"})]}
    return {script: [(0.0, counters)]}


def values(results, figure):
    """Every repetition's value of a figure ("name", "name#counter", or
    "A - B": A's less B's of the same repetition); (values, unit, error)."""
    if " - " in figure:
        minuend, _, subtrahend = figure.partition(" - ")
        a, unit, err = values(results, minuend.strip())
        b, _, berr = values(results, subtrahend.strip())
        err = err or berr or (None if len(a) == len(b) else "not as many repetitions")
        if err:
            return None, "", err
        return [x - y for x, y in zip(a, b)], unit, None
    name, _, counter = figure.partition("#")
    runs = results.get(name)
    if not runs:
        return None, "", "not run"
    errors = [c["error"] for ms, c in runs if ms is None]
    if errors:
        return None, "", errors[0]
    if counter:
        vals = [c[counter] for _, c in runs if counter in c]
        if not vals:
            return None, "", f"no counter {counter}"
        return vals, counter, None
    return [ms for ms, _ in runs], "ms", None


def value(results, figure):
    """The median of a figure; (value, unit, error)."""
    vals, unit, err = values(results, figure)
    return (None if err else statistics.median(vals)), unit, err


def holds(op, measured, limit):
    return {"<=": measured <= limit, "<": measured < limit, ">=": measured >= limit, ">": measured > limit}[op]


def fmt(x):
    if x is None:
        return "-"
    if abs(x) >= 100:
        return f"{x:.0f}"
    if abs(x) >= 1:
        return f"{x:.2f}"
    return f"{x:.3g}"


# Spins while the script lives (a script killed leaves nothing spinning).
SPIN = """
import os, sys
parent = int(sys.argv[1])
while os.getppid() == parent:
    for _ in range(1000000):
        pass
"""


class BusyProcessors:
    """A program at nice 19 spinning on each processor of the script's
    affinity, from entering the block to leaving it."""

    def __init__(self):
        self.cpus = sorted(os.sched_getaffinity(0))
        self.procs = []

    def __enter__(self):
        for cpu in self.cpus:
            def pin(cpu=cpu):
                os.sched_setaffinity(0, {cpu})
                os.nice(19)
            self.procs.append(subprocess.Popen([sys.executable, "-c", SPIN, str(os.getpid())],
                                               preexec_fn=pin, stdin=subprocess.DEVNULL))
        return self

    def __exit__(self, *exc):
        for p in self.procs:
            p.kill()
        for p in self.procs:
            p.wait()

    def heading(self):
        return f"busy: a program at nice 19 spinning on each of processors {','.join(map(str, self.cpus))}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bindir")
    ap.add_argument("--repetitions", type=int, default=3)
    ap.add_argument("--only", nargs="*", default=[])
    ap.add_argument("--goals", default=os.path.join(HERE, "goals.tsv"))
    ap.add_argument("--busy", action="store_true",
                    help="a program at nice 19 spins on each processor of the script's affinity throughout")
    a, a.extra = ap.parse_known_args()
    if not a.busy:
        return run_table(a, "quiet")
    with BusyProcessors() as busy:
        return run_table(a, busy.heading())


def run_table(a, mode):

    goals = read_goals(a.goals)
    programs = sorted(programs_of_tree() | {g["program"] for g in goals})
    if a.only:
        programs = [p for p in programs if p in a.only]
    table = []
    for program in programs:
        rows = [g for g in goals if g["program"] == program]
        binary = os.path.join(a.bindir, program)
        if program.endswith(".py") and rows:
            print(f"== bench/{program}", flush=True)
            results = run_script(program, a.bindir)
            for g in rows:
                fig, unit, err = value(results, g["figure"])
                if err:
                    table.append([program, g["figure"], "", "", g["what"], g["goal"], "no: " + err])
                    continue
                held = {"<=": fig <= g["limit"], "<": fig < g["limit"],
                        ">=": fig >= g["limit"], ">": fig > g["limit"]}[g["op"]]
                table.append([program, f"{g['figure']} {fmt(fig)}", "", "", g["what"], g["goal"],
                              "yes" if held else "no"])
            continue
        if not rows:
            table.append([program, "(no goal)", "", "", "", "", "no"])
            continue
        if not os.access(binary, os.X_OK):
            for g in rows:
                table.append([program, g["figure"], g["peer"] or "", "", g["what"], g["goal"], "not built"])
            continue
        print(f"== {program}", flush=True)
        results, returncode = run_program(binary, a.repetitions, a.extra)
        for g in rows:
            fig, unit, err = value(results, g["figure"])
            peer, punit, perr = value(results, g["peer"]) if g["peer"] else (None, "", None)
            err = err or perr
            if err == "not run" and returncode != 0:
                # Its figures were lost with it, not left out.
                err = "not run: " + ending(returncode)
            if not err and g["peer"] and min(values(results, g["peer"])[0] if g["each"] else [peer]) <= 0:
                # A difference of two figures can come out at nothing or less.
                err = "a peer's figure of 0 or less"
            if err:
                table.append([program, g["figure"], g["peer"] or "", "", g["what"], g["goal"], "no: " + err])
                continue
            measured = fig / peer if g["peer"] else fig
            held = holds(g["op"], measured, g["limit"])
            if g["each"]:
                # Every repetition's own ratio (or figure); the worst is shown.
                figs, _, _ = values(results, g["figure"])
                peers = values(results, g["peer"])[0] if g["peer"] else None
                each = [f / p for f, p in zip(figs, peers)] if peers else figs
                worst = max(each) if g["op"] in ("<=", "<") else min(each)
                held = all(holds(g["op"], m, g["limit"]) for m in each)
                measured = worst
                if not g["peer"]:
                    fig = worst
            table.append([program, f"{g['figure']} {fmt(fig)} {unit}",
                          f"{g['peer']} {fmt(peer)} {punit}" if g["peer"] else "",
                          fmt(measured) if g["peer"] else "", g["what"], g["goal"], "yes" if held else "no"])
        if returncode != 0:
            # A program that crashed after its last goal's figures still
            # failed: the table does not hold.
            print(f"{program}: {ending(returncode)}", flush=True)
            table.append([program, "", "", "", "the program's end", "exit status 0", "no: " + ending(returncode)])

    load = os.getloadavg()
    print()
    print(f"Goals (medians of {a.repetitions} interleaved repetitions; {mode}; load average "
          f"{load[0]:.2f} {load[1]:.2f} {load[2]:.2f} at the end)")
    head = ["benchmark", "figure", "peer", "ratio", "what", "goal", "held"]
    widths = [max(len(str(r[i])) for r in table + [head]) for i in range(len(head))]
    line = " | ".join(h.ljust(w) for h, w in zip(head, widths))
    print(line)
    print("-+-".join("-" * w for w in widths))
    for r in table:
        print(" | ".join(str(c).ljust(w) for c, w in zip(r, widths)))
    missed = [r for r in table if r[-1] != "yes"]
    print(f"{len(table) - len(missed)} of {len(table)} goals held")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
