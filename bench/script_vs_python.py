#!/usr/bin/env python3
"""The rate list of bench_script beside Python 3 running the same statements.

Runs BM_RunRateList of bench_script (the path of the binary is the first
argument; build-release/bin/bench_script by default) and times the Python 3
that runs this script on the twenty variables' statements, compiled once:

- "statements": the compiled statements executed over a namespace that
  holds the inputs and the rate's parameter object (the goal: the script
  calculator within 2 times this);
- "whole list": as the calculator runs a list, the inputs and the parameter
  object put into a fresh namespace, the statements executed, every
  variable read back and rounded to its count of decimals.

Five paired rounds (the benchmark once, then Python); the times are the
medians, the ratios the medians of the rounds' ratios.
"""

import json
import math
import statistics
import subprocess
import sys
import timeit
import types
from pathlib import Path

HERE = Path(__file__).resolve().parent
DEFAULT_BINARY = HERE.parent / "build-release" / "bin" / "bench_script"

NOT_SET = 254  # stored unrounded
ROUNDS = 5


def round_f(x, i):
    """Half away from zero, as the calculator's RoundF."""
    i = int(round(i))
    p = 10.0 ** i
    r = math.floor(abs(x) * p + 0.5) / p
    return -r if x < 0 else r


def round_up(x, i):
    p = 10.0 ** int(round(i))
    return (math.trunc(x * p) + (1 if x >= 0 else -1)) / p


def round_down(x, i):
    p = 10.0 ** int(round(i))
    return math.trunc(x * p) / p


FUNCTIONS = {
    "RoundF": round_f,
    "ОКРУГЛ": round_f,
    "ОКРУГЛВВЕРХ": round_up,
    "ОКРУГЛВНИЗ": round_down,
    "POWER": lambda x, i: x ** int(round(i)),
    "СТЕПЕНЬ": lambda x, i: x ** i,
}

# The list of bench_script.cpp: name, value, digits; the statements below.
INPUTS = [("L", 125.5), ("B", 12), ("H", 3.6), ("N", 4), ("К1", 1.15), ("К2", 0.9)]
PARAMETERS = [("X", 250), ("A", 1200), ("B", 15.5), ("Xmin", 100), ("R", 0)]
RESULTS = [("S", 2), ("V", 3), ("КС", NOT_SET), ("XX", NOT_SET), ("Ц1", 2), ("Ц2", 2), ("Д", 4), ("Ц3", 0),
           ("Ц", 2)]

STATEMENTS = """
S = ОКРУГЛ(L * B, 2)
V = S * H
if N > 3:
    КС = 1.2
else:
    КС = 1
if Р.X < Р.Xmin:
    XX = Р.Xmin
else:
    XX = Р.X
Ц1 = Р.A + Р.B * (XX - Р.Xmin)
Ц2 = ОКРУГЛ(Ц1 * К1 * К2 * КС, 2)
Д = СТЕПЕНЬ(V / 1000, 0.6)
Ц3 = ОКРУГЛВВЕРХ(Ц2 * Д, 0)
Р.R = Ц3 + ОКРУГЛВНИЗ(S / 100, 1)
Ц = ОКРУГЛ(Р.R * 1.2, 2)
"""

CODE = compile(STATEMENTS, "<rate list>", "exec")


def run_list():
    ns = dict(FUNCTIONS)
    for name, value in INPUTS:
        ns[name] = value
    p = types.SimpleNamespace()
    for name, value in PARAMETERS:
        setattr(p, name, value)
    ns["Р"] = p
    exec(CODE, ns)
    out = {}
    for name, value in INPUTS:
        out[name] = ns[name]
    for name, value in PARAMETERS:
        out["Р." + name] = getattr(p, name)
    out["Р.R"] = round_f(p.R, 2)
    for name, digits in RESULTS:
        v = ns[name]
        out[name] = v if digits == NOT_SET else round_f(v, digits)
    return out


def namespace():
    ns = dict(FUNCTIONS)
    for name, value in INPUTS:
        ns[name] = value
    ns["Р"] = types.SimpleNamespace(**dict(PARAMETERS))
    return ns


def python_us(fn, number=20000):
    return timeit.timeit(fn, number=number) / number * 1e6


def calculator_us(binary):
    out = subprocess.run([str(binary), "--benchmark_filter=BM_RunRateList", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    run = json.loads(out)["benchmarks"][0]
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[run["time_unit"]]
    return run["real_time"] * scale, run["result"]


def main():
    binary = Path(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_BINARY
    result = run_list()["Ц"]
    ns = namespace()
    ours, statements, whole = [], [], []
    # Paired rounds: each side once per round, so that a busy moment of the
    # machine falls on both.
    for _ in range(ROUNDS):
        us, our_result = calculator_us(binary)
        ours.append(us)
        statements.append(python_us(lambda: exec(CODE, ns)))
        whole.append(python_us(run_list))
    ratio = statistics.median(o / p for o, p in zip(ours, statements))
    ratio_whole = statistics.median(o / p for o, p in zip(ours, whole))
    version = sys.version.split()[0]
    rows = [
        ("script calculator, whole list", f"{statistics.median(ours):8.3f} us per run (result {our_result:.2f})"),
        (f"python {version}, statements", f"{statistics.median(statements):8.3f} us per run"),
        (f"python {version}, whole list", f"{statistics.median(whole):8.3f} us per run (result {result:.2f})"),
        ("ratio to the statements", f"{ratio:8.3f} (goal: at most 2)"),
        ("ratio to the whole list", f"{ratio_whole:8.3f}"),
    ]
    for label, text in rows:
        print(f"{label + ':':34}{text}")

if __name__ == "__main__":
    main()
