#!/usr/bin/env python3
"""Checks that every place where the programs let events through while they
work is held by the table of jobs that a signal meets.

    eventpasses.py [SOURCE_ROOT] [--list]

A signal that ends the program (SIGTERM, SIGINT, SIGHUP) is taken on the
first pass of events after its arrival, wherever that pass runs: the
program's event loop, a modal window's, or a job that lets events through
while it works (the progress display of the status line, a job's progress
window, a local event loop). A job that does so must end at the signal as
its user's stop ends it, else it holds the program's close until the
deadline cuts it; a job that lets no events through holds the signal
itself. The table (tests/scenario/SignalJobs.tsv) names every such place
and either the job a user starts there, which the scenario test
ScenarioJobsAtASignal runs under each signal, or why the place is no job.

The places, in the programs' code (tests, benchmarks and fuzzers are not
read; comments and string texts are not read), by file and enclosing
function:
  - a pass of events: processEvents, or a local QEventLoop;
  - a report through a progress display that lets events through: the
    seams of the status line's progress and text (Seam().Progress,
    Seam().StatusText, func_progress, SetStatusString), the manager's job
    progress (TManagerJobProgress), a progress window of print preparations
    (ProcessMessages, fmReportPackProgressDlg).

Each line of the table: the job's name (or "-" for a place that is no
job), the places (file:function, separated by ", "), the group of the
scenario's tests that runs the job (or "-"), and what the user does (or
why the place is no job). A place of the code that the table does
not hold is named, and so is a place of the table that the code no longer
has, so that the table stays true.

With --list, prints the places found, one a line, and exits 0.

Exits 1 and names each place when there is one.
"""
import os
import re
import sys

NOT_READ = ("tests", "bench", "build", "docs", "data", "scripts", "cmake", "fuzz")
SOURCE_SUFFIXES = (".cpp", ".h")
TABLE = os.path.join("tests", "scenario", "SignalJobs.tsv")

PASSES = [
    re.compile(r"\bprocessEvents\s*\("),
    re.compile(r"\bQEventLoop\s+[A-Za-z_]\w*\s*[;({]"),
]
REPORTS = [
    re.compile(r"(?:Seam\(\)|\bseam)\s*\.\s*(?:Progress|StatusText)\b"),
    re.compile(r"\bfunc_progress\s*\("),
    re.compile(r"\bSetStatusString\s*\("),
    re.compile(r"\bProcessMessages\s*(?:\(|=)"),
    re.compile(r"\bfmReportPackProgressDlg\s*\("),
]
# A job's progress that is a variable of its own (declared where it is used).
VARIABLES = [
    re.compile(r"\bTManagerJobProgress\s+[A-Za-z_]\w*\s*[;({]"),
]
# A name declared or defined, not called: a type before it in its statement.
DECLARED = re.compile(r"[\w>*&]\s+(?:[A-Za-z_]\w*\s*::\s*)*$")
NOT_A_TYPE = ("return", "else", "new", "throw", "delete", "co_return", "case")

KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof", "static_assert",
            "defined", "__attribute__", "operator"}


def blank(text):
    """The text with comments, string and character literals blanked out
    (newlines kept, so that offsets and lines stay)."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = ")" + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
            out.append('""' + "".join(ch if ch == "\n" else " " for ch in text[i + 2:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * max(0, j - i - 2) + (c if j - i >= 2 else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


HEAD = re.compile(r"([A-Za-z_~]\w*(?:\s*::\s*[A-Za-z_~]\w*)*)\s*\((?:[^()]|\([^()]*\))*\)\s*"
                  r"(?:const\s*)?(?:noexcept\s*)?(?:override\s*|final\s*)*(?:->\s*[\w:<>,\s*&]+)?$")
INIT_LIST = re.compile(r"\)\s*(?:const\s*)?(?:noexcept\s*)?:(?!:)")


def function_name(head):
    """The name of the function whose body a brace after `head` opens; None
    for any other block (a lambda, a control statement, a class)."""
    head = " ".join(head.split())
    m = INIT_LIST.search(head)
    if m:
        head = head[:m.start() + 1]
    m = HEAD.search(head)
    if not m:
        return None
    name = re.sub(r"\s+", "", m.group(1))
    if name.split("::")[-1] in KEYWORDS:
        return None
    before = head[:m.start()].rstrip()
    # A lambda's parameter list follows its capture list.
    if before.endswith("]") or before.endswith("=") or before.endswith("return") or before.endswith(","):
        return None
    return name.split("::")[-1]


def statement_start(text, at):
    """Where the statement that holds the offset begins."""
    return max(text.rfind(c, 0, at) for c in ";{}") + 1


def declared(text, at):
    """Whether the name at the offset is declared or defined there."""
    before = text[statement_start(text, at):at]
    m = DECLARED.search(before)
    if not m:
        return False
    words = re.findall(r"[A-Za-z_]\w*", before[:m.start() + 1])
    return bool(words) and words[-1] not in NOT_A_TYPE


def places_of(text):
    """(line, function) of every place in the text (blanked): the function
    whose body holds it, or whose head does (an initialiser)."""
    hits = []
    for pattern in PASSES + VARIABLES:
        hits += [m.start() for m in pattern.finditer(text)]
    for pattern in REPORTS:
        hits += [m.start() for m in pattern.finditer(text) if not declared(text, m.start())]
    hits.sort()
    found = []
    if not hits:
        return found
    stack = []
    last = 0
    h = 0

    def take(upto, name):
        nonlocal h
        while h < len(hits) and hits[h] < upto:
            names = [s for s in stack if s]
            found.append((text.count("\n", 0, hits[h]) + 1, name or (names[-1] if names else "(file)")))
            h += 1

    for i, ch in enumerate(text):
        if ch == "{":
            name = function_name(text[last:i])
            take(i, name)
            stack.append(name)
            last = i + 1
        elif ch == "}":
            take(i, None)
            if stack:
                stack.pop()
            last = i + 1
        elif ch == ";":
            take(i, None)
            last = i + 1
    take(len(text) + 1, None)
    return found


def code_places(root):
    """{"file:function": [line, ...]} of the programs' code."""
    places = {}
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        top = rel.split(os.sep)[0]
        if rel != "." and (top in NOT_READ or top.startswith(".")):
            dirs[:] = []
            continue
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = blank(f.read())
            relpath = os.path.relpath(path, root).replace(os.sep, "/")
            for line, function in places_of(text):
                places.setdefault(relpath + ":" + function, []).append(line)
    return places


def read_table(root):
    """[(job, [places], what)] of the table."""
    rows = []
    with open(os.path.join(root, TABLE), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 4 or not all(f.strip() for f in fields):
                raise ValueError("%s:%d: a row is a job (or -), its places, its group (or -) and what the user "
                                 "does (or why the place is no job), separated by tabs" % (TABLE, number))
            rows.append((fields[0], [p.strip() for p in fields[1].split(",") if p.strip()], fields[3]))
    return rows


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    places = code_places(root)
    if "--list" in argv:
        for place in sorted(places):
            print(place, ",".join(str(n) for n in places[place]))
        return 0
    try:
        rows = read_table(root)
    except (OSError, ValueError) as e:
        print(e)
        return 1
    held = {}
    for job, row_places, _ in rows:
        for place in row_places:
            held.setdefault(place, []).append(job)
    faults = 0
    for place in sorted(places):
        if place not in held:
            lines = ",".join(str(n) for n in places[place])
            print("%s (line %s): events let through or progress reported, and the table %s does not hold it: "
                  "add the job a user starts there (and run it in ScenarioJobsAtASignal), or say why it is "
                  "no job" % (place, lines, TABLE))
            faults += 1
    for place in sorted(held):
        if place not in places:
            print("%s: in the table %s, not in the code any more" % (place, TABLE))
            faults += 1
    jobs = sorted({job for job, _, _ in rows if job != "-"})
    print("%d places in the code, %d jobs and %d places that are no job in the table"
          % (len(places), len(jobs), sum(1 for job, p, _ in rows if job == "-" for _ in p)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
