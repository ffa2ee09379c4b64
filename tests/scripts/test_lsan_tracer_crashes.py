"""Which failed tests scripts/sanitize.sh runs again: only those where the
leak checker's tracer crashed and no sanitizer found anything."""
import importlib.util
import re
import sys
import unittest

spec = importlib.util.spec_from_file_location("crashes", sys.argv.pop(1))
crashes = importlib.util.module_from_spec(spec)
spec.loader.exec_module(crashes)

TRACER = """Tracer caught signal 11: addr=0x198 pc=0x7f52662e80f0 sp=0x7f525f5cdd10
==7731==LeakSanitizer has encountered a fatal error.
==7731==HINT: LeakSanitizer does not work under ptrace (strace, gdb, etc)
"""


def section(number, name, body, passed):
    return (f"{number}/9 Testing: {name}\n{number}/9 Test: {name}\n"
            f"Output:\n{body}<end of output>\n"
            f"Test {'Passed' if passed else 'Failed'}.\n")


class TracerCrashes(unittest.TestCase):
    LOG = "".join([
        section(1, "a:OnlyTheTracer", "[  PASSED  ] 2 tests.\n" + TRACER, False),
        section(2, "b:ChildTracerFailsTheTest",
                TRACER + "x.cpp:332: Failure\n[  FAILED  ] 1 test\n", False),
        section(3, "c:RealLeak", TRACER + "==1==ERROR: LeakSanitizer: detected memory leaks\n", False),
        section(4, "d:UseAfterFree", TRACER + "==1==ERROR: AddressSanitizer: heap-use-after-free\n", False),
        section(5, "e:Undefined", TRACER + "x.cpp:10:5: runtime error: member call\n", False),
        section(6, "f:PassedDespiteTheTracer", TRACER, True),
        section(7, "g:PlainFailure", "x.cpp:1: Failure\n", False),
        section(8, "h.dots:And(Parens)", TRACER, False),
    ])

    def test_only_tracer_crashes_without_findings_are_run_again(self):
        names = list(crashes.tracer_crashes(self.LOG.splitlines(keepends=True)))
        self.assertEqual(names, ["a:OnlyTheTracer", "b:ChildTracerFailsTheTest",
                                 "h.dots:And(Parens)"])

    def test_the_regex_matches_exactly_those_names(self):
        names = list(crashes.tracer_crashes(self.LOG.splitlines(keepends=True)))
        pattern = re.compile(crashes.ctest_regex(names))
        self.assertTrue(all(pattern.match(n) for n in names))
        for other in ("c:RealLeak", "h.dotsXAnd(Parens)", "a:OnlyTheTracerX", "xa:OnlyTheTracer"):
            self.assertIsNone(pattern.match(other), other)


if __name__ == "__main__":
    unittest.main()
