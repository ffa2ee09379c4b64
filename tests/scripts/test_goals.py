"""The goal table's runner: a program that crashes fails the table, and the
rows whose figures it lost say how it ended rather than that they were left
out; a program that ends well with its figures is judged on them."""
import os
import stat
import subprocess
import sys
import tempfile
import textwrap
import unittest

GOALS = sys.argv.pop(1)

# A benchmark program in the place of a real one: it writes the JSON report
# Google Benchmark would, with the named figures, then ends as told.
FAKE = textwrap.dedent("""\
    #!{python}
    import json, os, signal, sys
    out = [a.split("=", 1)[1] for a in sys.argv if a.startswith("--benchmark_out=")][0]
    runs = [dict(name=n, run_name=n, run_type="iteration", real_time=t, cpu_time=t, time_unit="ms")
            for n, t in {runs!r}]
    with open(out, "w") as f:
        json.dump(dict(benchmarks=runs), f)
    print("fake benchmark ran", flush=True)
    {end}
""")


class GoalTable(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.bindir = self.tmp.name

    def program(self, name, runs, end):
        path = os.path.join(self.bindir, name)
        with open(path, "w") as f:
            f.write(FAKE.format(python=sys.executable, runs=runs, end=end))
        os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)

    def table(self, rows):
        goals = os.path.join(self.bindir, "goals.tsv")
        with open(goals, "w", encoding="utf-8") as f:
            for r in rows:
                f.write("\t".join(r) + "\n")
        names = sorted({r[0] for r in rows})
        proc = subprocess.run([sys.executable, GOALS, self.bindir, "--repetitions", "1", "--goals", goals,
                               "--only", *names], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        lines = proc.stdout.splitlines()
        start = next(i for i, l in enumerate(lines) if l.startswith("Goals ("))
        return proc.returncode, lines[start + 3:-1], lines[-1]

    def test_a_crash_fails_the_table_and_names_itself_in_the_rows_it_lost(self):
        self.program("bench_crashing", [("BM_A", 10.0), ("BM_Peer", 10.0)], "os.kill(os.getpid(), signal.SIGSEGV)")
        self.program("bench_failing", [], "sys.exit(3)")
        self.program("bench_fine", [("BM_A", 12.0), ("BM_Peer", 10.0)], "")
        rc, rows, summary = self.table([
            ["bench_crashing", "BM_A", "BM_Peer", "<= 1.5", "measured before the crash"],
            ["bench_crashing", "BM_Lost", "-", "< 5", "lost with the crash"],
            ["bench_failing", "BM_Lost", "-", "< 5", "lost with the exit"],
            ["bench_fine", "BM_A", "BM_Peer", "<= 1.5", "measured"],
        ])
        self.assertEqual(rc, 1)
        held = [(r.split("|")[0].strip(), r.split("|")[4].strip(), r.split("|")[-1].strip()) for r in rows]
        self.assertEqual(held, [
            ("bench_crashing", "measured before the crash", "yes"),
            ("bench_crashing", "lost with the crash", "no: not run: the program was ended by SIGSEGV"),
            ("bench_crashing", "the program's end", "no: the program was ended by SIGSEGV"),
            ("bench_failing", "lost with the exit", "no: not run: the program ended with exit status 3"),
            ("bench_failing", "the program's end", "no: the program ended with exit status 3"),
            ("bench_fine", "measured", "yes"),
        ])
        self.assertEqual(summary, "2 of 6 goals held")

    def test_a_figure_that_was_never_measured_is_still_not_run(self):
        self.program("bench_fine", [("BM_A", 12.0)], "")
        rc, rows, summary = self.table([["bench_fine", "BM_Missing", "-", "< 5", "never measured"]])
        self.assertEqual(rc, 1)
        self.assertEqual([r.split("|")[-1].strip() for r in rows], ["no: not run"])


if __name__ == "__main__":
    unittest.main()
