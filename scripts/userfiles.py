#!/usr/bin/env python3
"""Checks that the programs write files only through the user-file rule.

    userfiles.py [SOURCE_ROOT]

The rule (TUserFile and SaveUserFile of platform/os/UserFile) writes a file
beside itself and gives it its name only when every byte has reached the
disk, each step checked; when it cannot, the earlier file stays as it was
and the caller learns the system's reason. A file opened for writing any
other way is the fault the rule mends: on a full disk the bytes a stream
still buffers are lost while it closes, the write reports success, and a
cut file takes the place of a whole one.

Named as a write outside the rule, in the programs' code (tests, benchmarks
and fuzzers stand outside and are not checked; comments are not read):
  - QSaveFile, which only the rule's own code may use;
  - std::ofstream and std::fstream;
  - fopen, freopen and fdopen with a mode that writes ("w", "a" or "+"),
    or with a mode that is not written out;
  - a QFile or QTemporaryFile (of the file or its header) opened with a mode
    that writes (WriteOnly, ReadWrite, Append, Truncate, NewOnly) or with a
    mode that is not written out; a QTemporaryFile opened without one, which
    opens it for reading and writing;
  - QFile's copy and resize, which write the file they name;
  - POSIX open, openat and creat with O_WRONLY, O_RDWR, O_CREAT, O_TRUNC
    or O_APPEND.

Each exception below names a file, a text that the line of the use holds,
and why that use cannot or need not go through the rule. An exception that
matches no use is named as well, so that the list stays true.

Exits 1 and names each use when there is one.
"""
import os
import re
import sys

# The rule's own implementation.
RULE_FILES = ("platform/os/UserFile.cpp", "platform/os/UserFile.h")

# (file, text the line holds, reason)
EXCEPTIONS = [
    ("common/UClassLogFile.cpp", "f.open(QIODevice::WriteOnly | QIODevice::Append)",
     "The program's log grows by its new lines appended at its end: written whole each time, it would cost its "
     "whole length for every line. Each append is flushed and checked; one that fails marks the log, and its "
     "next save writes it whole through the rule. The log's start and those rewrites go through the rule."),
    ("export/excel/UfmConvExcel.cpp", "file.open(QIODevice::Append)",
     "Opened only to learn whether another program holds the workbook before it is replaced; not one byte is "
     "written and the file is closed at once. The workbook itself is written through the rule."),
    ("platform/db/IBServices.cpp", '"/dev/tty"',
     "The process's terminal, opened only to give it up (TIOCNOTTY) before a local restore; not a file, "
     "nothing is written to it."),
    ("platform/os/FileModes.cpp", "O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW",
     "Makes the empty file that the database engine then writes a copy or an archive into: it must exist, "
     "closed to others and given the server's group, before the engine opens it, and no byte is written here. "
     "Its callers make it under a name of its own (an archive's .part or .tmp beside it, the working copy of "
     "a database) and rename it when the engine has finished, or remove it when the engine failed."),
    ("platform/os/IniFile.cpp", 'QStringLiteral(".lock")',
     "The lock file that the processes sharing an ini file take with flock: it stays empty, and the lock "
     "lives on its open descriptor. The ini file itself is written through the rule."),
    ("platform/os/PidFile.cpp", "O_RDWR | O_CREAT",
     "The pid file is locked with flock for the life of the process and read by others under that lock: a "
     "file renamed into its place would not carry the lock. Its few bytes are written while the lock is held, "
     "each step checked."),
    ("service/UDiskFiles.cpp", "O_WRONLY | O_TRUNC | O_NOFOLLOW",
     "Copies a database into the file made for the database engine (CreateClosedFile), in place so that the "
     "file keeps the owner and group the server needs; every write and the close are checked and give the "
     "system's reason, and the caller removes the copy when it fails. Databases are never the user's files."),
]

NOT_CHECKED = ("tests", "bench", "build", "docs", "data", "scripts", "cmake")
SOURCE_SUFFIXES = (".cpp", ".h")

FILE_TYPES = r"(QFile|QTemporaryFile)"
DECLARED = [
    # QFile file(name); QFile *file = ...; const QFile &file
    re.compile(r"\b" + FILE_TYPES + r"\b\s*(?:\*\s*|&\s*)?([A-Za-z_]\w*)\s*(?=[({;=,)])"),
    # std::unique_ptr<QFile> FFile
    re.compile(r"<\s*" + FILE_TYPES + r"\s*>\s*(?:&\s*)?([A-Za-z_]\w*)"),
]
# FFile(std::make_unique<QFile>(name)), file = new QFile(name): the type,
# then the name before it.
MADE = [
    (re.compile(r"(?:std::)?make_unique\s*<\s*" + FILE_TYPES + r"\s*>"),
     re.compile(r"([A-Za-z_]\w*)\s*(?:\(|\{|=)\s*$")),
    (re.compile(r"\bnew\s+" + FILE_TYPES + r"\b"), re.compile(r"([A-Za-z_]\w*)\s*=\s*$")),
]
WRITE_MODES = re.compile(r"\b(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b")
SAVE_FILE = re.compile(r"\bQSaveFile\b")
STREAMS = re.compile(r"\b(?:std::)?(w?ofstream|w?fstream|basic_ofstream|basic_fstream)\b")
FOPEN = re.compile(r"(?<![\w.>])(?:std::)?(fopen|freopen|fdopen)\s*\(")
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
POSIX_OPEN = re.compile(r"\b(open|openat|open64|creat)\s*\(")
POSIX_WRITE_FLAGS = re.compile(r"\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b")
# A text without any of these opens no file for writing.
NEEDLES = ("QSaveFile", "fstream", "open", "creat", "QFile")
METHOD_CALLS = re.compile(r"(?:\.|->)\s*(open|copy|resize)\s*\(")
OBJECT_BEFORE = re.compile(r"([A-Za-z_]\w*)\s*$")
QFILE_STATIC_WRITES = re.compile(r"\bQFile::(copy|resize)\s*\(")


# Comments, and the literals in which "//", "/*" or a quote start no
# comment or literal: raw strings, strings, numbers with digit separators
# (1'000) and characters.
LEXEMES = re.compile(
    r"//[^\n]*"
    r"|/\*.*?(?:\*/|\Z)"
    r"|R\"([^()\\\s]{0,16})\(.*?\)\1\""
    r"|\"(?:[^\"\\\n]|\\.)*\"?"
    r"|(?<![\w.])\d[\w'.]*"
    r"|'(?:[^'\\\n]|\\.)*'?",
    re.S)


def without_comments(text):
    """The text with its comments blanked out (line breaks kept), string and
    character literals as they are."""
    def blank(m):
        lexeme = m.group(0)
        return re.sub(r"[^\n]", " ", lexeme) if lexeme.startswith(("//", "/*")) else lexeme
    return LEXEMES.sub(blank, text)


def call_arguments(text, open_paren):
    """The text between the parenthesis at open_paren and its match."""
    depth = 0
    for j in range(open_paren, len(text)):
        if text[j] == "(":
            depth += 1
        elif text[j] == ")":
            depth -= 1
            if depth == 0:
                return text[open_paren + 1:j]
    return text[open_paren + 1:]


def file_objects(texts):
    """The names of the QFile and QTemporaryFile objects of the texts, with
    their types."""
    names = {}
    for text in texts:
        if "QFile" not in text and "QTemporaryFile" not in text:
            continue
        for pattern in DECLARED:
            for kind, name in pattern.findall(text):
                names.setdefault(name, kind)
        for made, named in MADE:
            for m in made.finditer(text):
                name = named.search(text, max(0, m.start() - 80), m.start())
                if name:
                    names.setdefault(name.group(1), m.group(1))
    return names


def file_object_write(text, call, kind):
    """[(offset, what)] when the call on a file object writes."""
    if call.group(1) != "open":
        return [(call.start(), f"{kind}.{call.group(1)}")]
    args = call_arguments(text, call.end() - 1)
    if WRITE_MODES.search(args):
        return [(call.start(), f"{kind} opened for writing")]
    if re.search(r"\bReadOnly\b", args):
        return []
    if not args.strip() and kind == "QTemporaryFile":
        return [(call.start(), "QTemporaryFile opened for reading and writing")]
    return [(call.start(), f"{kind} opened with a mode not written out")]


def writes_in(text, companion_texts):
    """(offset, what) of each write outside the rule in one source text."""
    found = []
    if not any(needle in text for needle in NEEDLES):
        return found
    for m in SAVE_FILE.finditer(text):
        found.append((m.start(), "QSaveFile outside the rule"))
    for m in STREAMS.finditer(text):
        found.append((m.start(), f"std::{m.group(1)}"))
    for m in FOPEN.finditer(text):
        args = call_arguments(text, m.end() - 1)
        modes = STRING.findall(args)
        if not modes:
            found.append((m.start(), f"{m.group(1)} with a mode not written out"))
        elif re.search(r"[wa+]", modes[-1]):
            found.append((m.start(), f'{m.group(1)} for writing ("{modes[-1]}")'))
    for m in POSIX_OPEN.finditer(text):
        # The system's call, with or without "::", not a member of a class.
        before = text[max(0, m.start() - 2):m.start()]
        if before.endswith((".", ">")) or (before == "::" and re.search(r"\w\s*$", text[max(0, m.start() - 40):m.start() - 2])):
            continue
        args = call_arguments(text, m.end() - 1)
        if m.group(1) == "creat" or POSIX_WRITE_FLAGS.search(args):
            found.append((m.start(), f"{m.group(1)} for writing"))
    for m in QFILE_STATIC_WRITES.finditer(text):
        found.append((m.start(), f"QFile::{m.group(1)}"))
    names = file_objects([text] + companion_texts)
    calls = METHOD_CALLS.finditer(text) if names else ()
    for m in calls:
        name = OBJECT_BEFORE.search(text, max(0, m.start() - 80), m.start())
        kind = names.get(name.group(1)) if name else None
        if kind:
            found += file_object_write(text, m, kind)
    return sorted(found)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def source_files(root):
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root).replace(os.sep, "/")
        if rel == ".":
            dirs[:] = [d for d in dirs if d not in NOT_CHECKED and not d.startswith(".")]
            rel = ""
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        for f in sorted(files):
            if f.endswith(SOURCE_SUFFIXES):
                yield (rel + "/" + f).lstrip("/")


def uses(root, exceptions=None):
    """Each write outside the rule that no exception covers, and each
    exception that covers none, as lines of text."""
    exceptions = EXCEPTIONS if exceptions is None else exceptions
    files = sorted(source_files(root))
    present = set(files)
    stripped = {}

    def text_of(rel):
        if rel not in stripped:
            stripped[rel] = without_comments(read(os.path.join(root, rel)))
        return stripped[rel]

    used = set()
    out = []
    for rel in files:
        if rel in RULE_FILES:
            continue
        stem = os.path.splitext(rel)[0]
        companions = [text_of(stem + s) for s in SOURCE_SUFFIXES if stem + s != rel and stem + s in present]
        text = text_of(rel)
        lines = read(os.path.join(root, rel)).splitlines()
        for offset, what in writes_in(text, companions):
            number = text.count("\n", 0, offset) + 1
            line = lines[number - 1].strip() if number <= len(lines) else ""
            covering = [k for k, (path, holds, _) in enumerate(exceptions) if path == rel and holds in line]
            if covering:
                used.update(covering)
                continue
            out.append(f"{rel}:{number}: {what}: {line}")
    for k, (path, holds, _) in enumerate(exceptions):
        if k not in used:
            out.append(f"{path}: the exception for \"{holds}\" matches no write")
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = uses(root)
    for line in found:
        print("outside the rule:", line)
    if found:
        print(f"{len(found)} finding(s); files are written through TUserFile or SaveUserFile "
              "(platform/os/UserFile.h), or named with a reason in scripts/userfiles.py.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
