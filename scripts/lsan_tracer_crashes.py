#!/usr/bin/env python3
"""Prints, one a line, the failed tests of a ctest log in which the leak
checker itself crashed and no sanitizer reported a finding.

The leak checker stops every thread of the process with a tracer at exit; when
a thread is ending at that moment (the Firebird client's do, on a busy
machine), the tracer itself can die ("Tracer caught signal 11"). The test
fails, or a test waiting for that process sees it end with an error.
scripts/sanitize.sh runs such tests again, and they must pass then: a real
failure fails again. A test with a sanitizer's finding is not printed.

    lsan_tracer_crashes.py [--regex] BUILD_DIR/Testing/Temporary/LastTest.log

With --regex, prints one ctest regular expression matching exactly those
tests (nothing when there are none).
"""
import re
import sys

HEADER = re.compile(r"^\d+/\d+ Testing: (.+)$")
CRASH = "LeakSanitizer has encountered a fatal error"
FINDINGS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
            "runtime error:")


def tracer_crashes(lines):
    name, body = None, []
    for line in lines:
        m = HEADER.match(line)
        if m:
            name, body = m.group(1), []
            continue
        if name is None:
            continue
        body.append(line)
        if line.startswith("Test Failed") or line.startswith("Test Passed"):
            text = "".join(body)
            if line.startswith("Test Failed") and CRASH in text and \
                    not any(f in text for f in FINDINGS):
                yield name
            name = None


def ctest_regex(names):
    """A ctest -R expression matching exactly these test names."""
    return "^(" + "|".join(re.escape(n) for n in names) + ")$"


def main():
    args = sys.argv[1:]
    as_regex = args[:1] == ["--regex"]
    with open(args[-1], encoding="utf-8", errors="replace") as log:
        names = list(tracer_crashes(log))
    if as_regex:
        if names:
            print(ctest_regex(names))
    else:
        for name in names:
            print(name)


if __name__ == "__main__":
    main()
