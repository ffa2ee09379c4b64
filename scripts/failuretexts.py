#!/usr/bin/env python3
"""Checks that the programs tell every failure to open a database by the
failure rule.

    failuretexts.py [SOURCE_ROOT]

The rule (model/data/UFailureText) words a database that did not open in
three parts: the program's words for the database with the path it tried,
the cause told from the engine's error codes (out of reach, wrong path,
shut, no rights, login refused, not a database, disk full) with what to do,
then the engine's reason. A place that builds its own text from the
engine's message tells every cause alike, or none: the fault the rule
mends ("Error from server", a wrong password told as a wrong path).

A place is a catch clause of a try block that opens a database: calls Open
on a database object of the programs (an object declared as TIBDatabase
anywhere in them), or one of the functions below that let the failure of
an opening through to their caller. Its handler tells a text when it shows
one (a message box), logs one, throws a new exception, fails a step,
returns a text or gives one back through an error text. Such a handler is
named unless it calls the rule (or one of the service's helpers that call
it: each is checked to do so), or rethrows the failure as it is.

Each exception below names a file, a text that the first line of the
handler holds, and why that place may tell the failure its own way. An
exception that matches no place is named as well, so that the list stays
true.

Exits 1 and names each place when there is one.
"""
import os
import re
import sys

# The lexing of comments and literals and the walk of the programs' files
# are the user-file check's (userfiles.py beside this one).
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from userfiles import LEXEMES, read, source_files, without_comments  # noqa: E402

# The rule itself.
RULE_FILES = ("model/data/UFailureText.cpp", "model/data/UFailureText.h")
RULE_CALLS = ("DatabaseOpenFailureText", "OpenFailureText", "OpenFailureWording", "CauseWording",
              "CommandFailureText", "ShownFailureText", "WorkFailureText", "FailureCause")
# Helpers of the service that tell a database's failure through the rule:
# (file, function). Each one's definition must call the rule.
RULE_HELPERS = [
    ("service/UServerDatabase.cpp", "IBStatusMessage"),
    ("service/BaseServicedU.cpp", "AttachFailure"),
    ("service/BaseServicedU.cpp", "ServicedErrorText"),
]
# Functions that open a database and let a failure of the opening through
# to their caller (wrapped or as it is).
OPENERS = ("ConnectUsersDatabase", "ConnectAdminUsersDatabase", "OpenDatabase", "TryAccount", "TryConnect",
           "IniDB_Connect", "AccessUser", "Logon", "TableRowCounts", "SelectUser")

# (file, text the handler holds, reason)
EXCEPTIONS = [
    ("admin/createdb/UCreateDatabases.cpp", "throw EIBError(QString::fromUtf8(e.what()));",
     "BorvinaCreateDb, the installation step run from a terminal or a script, makes the databases itself: it "
     "says on its error output in its own English words which step failed and passes the engine's reason on; "
     "no interface language applies there."),
    ("admin/usersdb/UUsersDatabase.cpp", "std::throw_with_nested(EInvalid(e.Message().toStdString()));",
     "Passes the failure on to its callers with the database's error nested behind it; each of them (the "
     "administrator program's start and its connection settings) words it by the rule."),
]

# The database layer raises the failures it does not tell; the tests,
# benchmarks and the rest that userfiles.py leaves out are not read either.
NOT_CHECKED_HERE = ("platform/",)

DATABASE_DECLARED = [
    # TIBDatabase db; TIBDatabase &db = ...; TIBDatabase *FDb
    re.compile(r"\bTIBDatabase\b(?!\s*::)\s*(?:\*\s*|&\s*)?([A-Za-z_]\w*)\s*(?=[({;=,)\[])"),
    # std::unique_ptr<TIBDatabase> FDb
    re.compile(r"<\s*TIBDatabase\s*>\s*(?:&\s*)?([A-Za-z_]\w*)"),
]
TELLERS = re.compile(
    r"\b(?:QVMessageBox|AdminMessage|ReportError|ReportException|ServiceLog|ServicePeerLog|IBLog|Log|Fail|"
    r"LogRunFailure)\s*\("
    r"|LogFile\s*->\s*Write\s*\("
    r"|\bthrow\s+[A-Za-z_:]"
    r"|\bthrow_with_nested\s*\("
    r"|\breturn\s+(?!(?:true|false|nullptr|-?\d+|\{\s*\}|QString\s*\(\s*\))\s*;)[^;]"
    r"|\b\w*(?:[Ee]rror|[Tt]ext|[Rr]eason)\w*\s*(?:\+?=)(?!=)")


def without_strings(text):
    """The text with the insides of its string and character literals
    blanked (lengths kept), for matching braces and parentheses."""
    def blank(m):
        lexeme = m.group(0)
        if lexeme.startswith(('"', "'", "R\"")):
            return lexeme[0] + re.sub(r".", " ", lexeme[1:-1]) + lexeme[-1] if len(lexeme) > 1 else lexeme
        return lexeme
    return LEXEMES.sub(blank, text)


def matching(code, at, opening, closing):
    """The offset just past the bracket that closes the one at `at`."""
    depth = 0
    for j in range(at, len(code)):
        if code[j] == opening:
            depth += 1
        elif code[j] == closing:
            depth -= 1
            if depth == 0:
                return j + 1
    return len(code)


TRY = re.compile(r"\btry\s*\{")
CATCH = re.compile(r"\s*catch\s*\(")


def try_blocks(code):
    """(try body start, try body end, [(catch start, handler start, handler
    end, declaration)]) of each try block of the code (literals blanked)."""
    for m in TRY.finditer(code):
        body_end = matching(code, m.end() - 1, "{", "}")
        catches = []
        at = body_end
        while True:
            c = CATCH.match(code, at)
            if not c:
                break
            declaration_end = matching(code, c.end() - 1, "(", ")")
            brace = code.find("{", declaration_end)
            if brace < 0:
                break
            end = matching(code, brace, "{", "}")
            catches.append((c.start() + len(c.group(0)) - len(c.group(0).lstrip()), brace + 1, end - 1,
                            code[c.end():declaration_end - 1]))
            at = end
        yield m.end(), body_end - 1, catches


def database_names(texts):
    names = set()
    for text in texts:
        if "TIBDatabase" not in text:
            continue
        for pattern in DATABASE_DECLARED:
            names.update(pattern.findall(text))
    return names


def opens_database(body, names):
    for m in re.finditer(r"([A-Za-z_]\w*)\s*(?:\.|->)\s*Open\s*\(\s*\)", body):
        if m.group(1) in names:
            return True
    return re.search(r"\b(?:" + "|".join(OPENERS) + r")\s*\(", body) is not None


def calls_rule(handler, helpers):
    return re.search(r"\b(?:" + "|".join(RULE_CALLS + tuple(helpers)) + r")\s*\(", handler) is not None


def only_rethrows(handler):
    """Whether the handler's telling is a rethrow of the failure as it is."""
    rest = re.sub(r"\bthrow\s*;", "", handler)
    return re.search(r"\bthrow\s*;", handler) is not None and not TELLERS.search(rest)


def function_bodies(code, name):
    """The bodies of the definitions of the function (its overloads) in the
    code."""
    bodies = []
    for m in re.finditer(r"\b" + re.escape(name) + r"\s*\(", code):
        close = matching(code, m.end() - 1, "(", ")")
        after = re.match(r"\s*(?:const\s*)?\{", code[close:])
        if after:
            brace = close + after.end() - 1
            bodies.append(code[brace:matching(code, brace, "{", "}")])
    return bodies


def places(root, exceptions=None, helpers=None):
    """Each place that tells a failure to open a database its own way, each
    exception that matches none, and each helper of the rule that does not
    call it, as lines of text."""
    exceptions = EXCEPTIONS if exceptions is None else exceptions
    helpers = RULE_HELPERS if helpers is None else helpers
    files = sorted(f for f in source_files(root) if not f.startswith(NOT_CHECKED_HERE))
    code = {rel: without_strings(without_comments(read(os.path.join(root, rel)))) for rel in files}
    names = database_names(code.values())
    out = []
    helper_names = []
    # In their order: a helper may tell through one named before it.
    for path, name in helpers:
        bodies = function_bodies(code.get(path, ""), name)
        if not bodies:
            out.append(f"{path}: the helper {name} of the rule is not defined there")
        elif not any(calls_rule(body, helper_names) for body in bodies):
            out.append(f"{path}: the helper {name} does not call the rule")
        else:
            helper_names.append(name)
    used = set()
    for rel in files:
        if rel in RULE_FILES:
            continue
        text = code[rel]
        if "try" not in text:
            continue
        lines = read(os.path.join(root, rel)).splitlines()
        for body_start, body_end, catches in try_blocks(text):
            if not opens_database(text[body_start:body_end], names):
                continue
            database_caught = False
            for catch_start, start, end, declaration in catches:
                # Every failure of the database layer is an EIBError: a
                # clause after the one that catches it meets none.
                if database_caught:
                    continue
                database_caught = re.search(r"\bEIBError\b", declaration) is not None
                handler = text[start:end]
                if not TELLERS.search(handler) or calls_rule(handler, helper_names) or only_rethrows(handler):
                    continue
                number = text.count("\n", 0, catch_start) + 1
                first = lines[number - 1].strip() if number <= len(lines) else ""
                handler_lines = "\n".join(lines[number - 1:text.count("\n", 0, end) + 1])
                covering = [k for k, (path, holds, _) in enumerate(exceptions)
                            if path == rel and holds in handler_lines]
                if covering:
                    used.update(covering)
                    continue
                out.append(f"{rel}:{number}: a failure to open a database told without the rule: {first}")
    for k, (path, holds, _) in enumerate(exceptions):
        if k not in used:
            out.append(f"{path}: the exception for \"{holds}\" matches no place")
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = places(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} place(s) tell a failure to open a database without the failure rule "
              "(model/data/UFailureText); word it there, or name the place with its reason in EXCEPTIONS",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
