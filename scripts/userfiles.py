#!/usr/bin/env python3
"""Checks that the programs write files only through the user-file rule.

    userfiles.py [SOURCE_ROOT]

The rule (TUserFile and SaveUserFile of platform/os/UserFile) writes a file
beside itself and gives it its name only when every byte has reached the
disk, each step checked; when it cannot, the earlier file stays as it was
and the caller learns the system's reason. A file opened for writing any
other way is the fault the rule mends: on a full disk the bytes a stream
still buffers are lost while it closes, the write reports success, and a
cut file takes the place of a whole one. A file moved or copied into a name
outside the rule replaces the earlier file before anyone knows the new one
is whole.

Named as a write outside the rule, in the programs' code (tests, benchmarks
and fuzzers stand outside and are not checked; comments are not read):
  - QSaveFile, which only the rule's own code may use;
  - std::ofstream and std::fstream;
  - fopen, freopen and fdopen with a mode that writes ("w", "a" or "+"),
    or with a mode that is not written out;
  - a QFile, QTemporaryFile, QFileDevice or QIODevice (an object, a
    pointer, a reference, a std::unique_ptr to one, a member of the file or
    its header, or a temporary such as QFile(name)) opened with a mode that
    writes (WriteOnly, ReadWrite, Append, Truncate, NewOnly) or with a mode
    that is not written out; a QTemporaryFile opened without one, which
    opens it for reading and writing;
  - QFile's copy, rename and resize (static or on an object), and QDir's
    rename, which write or replace the file they name;
  - POSIX open, openat and creat with O_WRONLY, O_RDWR, O_CREAT, O_TRUNC
    or O_APPEND; rename, renameat and renameat2 (with "::", "std::" or
    none);
  - std::filesystem's copy, copy_file, rename and resize_file (also under
    a namespace alias);
  - QPdfWriter, QImageWriter and QTextDocumentWriter given a file name
    rather than a device;
  - QImage's and QPixmap's save to a file name rather than a device;
  - QSettings, which writes its file itself whenever it syncs.

Each exception below names a file, a text that the line of the use holds
(comments left out), and why that use cannot or need not go through the
rule. An exception covers one write: one whose text is empty, or that the
lines of more than one write hold, covers none, and each of those writes is
named, so that a new write in an excepted file is never hidden by it. An
exception that matches no use is named as well, so that the list stays
true.

Exits 1 and names each use when there is one.
"""
import os
import re
import sys

# The rule's own implementation.
RULE_FILES = ("platform/os/UserFile.cpp", "platform/os/UserFile.h")

EXCEPTIONS = [
    ("common/UClassLogFile.cpp", "f.open(QIODevice::WriteOnly | QIODevice::Append)",
     "The program's log grows by its new lines appended at its end: written whole each time, it would cost its "
     "whole length for every line. Each append is flushed and checked; one that fails marks the log, and its "
     "next save writes it whole through the rule. The log's start and those rewrites go through the rule."),
    ("export/excel/UfmConvExcel.cpp", "file.open(QIODevice::Append)",
     "Opened only to learn whether another program holds the workbook before it is replaced; not one byte is "
     "written and the file is closed at once. The workbook itself is written through the rule."),
    ("admin/UDatabaseTools.cpp", "QFile::rename(fresh, where.Path)",
     "The database the engine restored under a new name beside the target takes the target's name only where no "
     "file has it: QFile::rename refuses a name in use, so that a database not moved aside first is never "
     "replaced. A refusal removes the restored file and gives the saved copy back."),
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
    ("service/BaseServicedU.cpp", "::rename(QFile::encodeName(part).constData()",
     "The service's archive of a database, written by the engine under a name of its own beside it (.part), "
     "takes its name in one step once the engine has finished and its mode is set: the earlier archive stays "
     "until then, and a failure removes the part and fails the job."),
    ("service/UDiskFiles.cpp", "RENAME_EXCHANGE",
     "A repacked database and the live one exchange their names in one step, the former database kept under "
     "the other name; whole files change names, nothing is written, and a refusal gives the system's reason. "
     "Databases are never the user's files."),
    ("service/UDiskFiles.cpp", "::rename(b.constData(), a.constData())",
     "Where the file system cannot exchange two names, the former database keeps a second name (a link) "
     "before the repacked one takes its place in one step, and loses it again when that is refused; nothing "
     "is written. Databases are never the user's files."),
    ("service/UDiskFiles.cpp", "O_WRONLY | O_TRUNC | O_NOFOLLOW",
     "Copies a database into the file made for the database engine (CreateClosedFile), in place so that the "
     "file keeps the owner and group the server needs; every write and the close are checked and give the "
     "system's reason, and the caller removes the copy when it fails. Databases are never the user's files."),
    ("service/UMaintenanceLog.cpp", "QFile::rename(fileName, aside)",
     "A maintenance log that cannot be read is moved aside (.damaged) for a person to see, never written over; "
     "nothing is written to it, a refusal stops the entry, and the new log is written through the rule."),
    ("common/UClassLogFile.cpp", "return std::rename(QFile::encodeName(from).constData()",
     "A program's log that has reached its size, or the log of an earlier run at the service's start, moves "
     "one number up (name to name.1, name.1 to name.2 and so on): whole, closed files change names in one step "
     "each, nothing is written, and the new log is begun through the rule."),
    ("common/UClassLogFile.cpp", "f.open(QIODevice::WriteOnly | QIODevice::Truncate)",
     "A log that has reached its size in a folder that refuses the renaming is begun again in place, so that "
     "the log keeps its size all the same; no byte of anything else is written, and the new first line says "
     "that the earlier lines could not be kept."),
    ("ui/projects/core/UProjectArchive.cpp", "QFile::rename(file, kept)",
     "A recovery file the user declined moves from the Recovery folder into the backup folder above it as it "
     "is: no byte is written, and QFile::rename refuses a name in use, so that no file of the backup folder is "
     "replaced. A refusal keeps the recovery file where it was and is reported."),
]

NOT_CHECKED = ("tests", "bench", "build", "docs", "data", "scripts", "cmake")
SOURCE_SUFFIXES = (".cpp", ".h")

IDENT = r"[A-Za-z_]\w*"
# Objects whose open, copy, rename and resize write the file they name.
FILE_TYPES = ("QFile", "QTemporaryFile", "QFileDevice", "QIODevice")
# Objects whose rename moves a file into another name.
DIR_TYPES = ("QDir",)
# Pictures whose save writes the file it is given a name of.
IMAGE_TYPES = ("QImage", "QPixmap")
# What a writer may be given instead of a file name.
DEVICE_TYPES = FILE_TYPES + ("QSaveFile", "QBuffer")
# Writers that write the file they are given a name of.
NAMED_WRITERS = ("QPdfWriter", "QImageWriter", "QTextDocumentWriter")


# Every type whose objects the check follows by name.
KINDS = FILE_TYPES + DIR_TYPES + IMAGE_TYPES + ("QBuffer", "QSaveFile")
_KIND = "(" + "|".join(KINDS) + ")"
# Declared objects, each match giving (type, name).
DECLARED = [
    # QFile file(name); QFile *file = ...; const QIODevice &device
    re.compile(r"\b" + _KIND + r"\b\s*(?:\*\s*|&\s*)?(?:const\s+)?(" + IDENT + r")\s*(?=[({;=,)\[])"),
    # std::unique_ptr<QFile> FFile
    re.compile(r"<\s*" + _KIND + r"\s*>\s*(?:&\s*)?(" + IDENT + ")"),
]
# Made objects, and the name each is given before it:
# FFile(std::make_unique<QFile>(name)), file = new QFile(name).
MADE = [
    (re.compile(r"(?:std::)?make_unique\s*<\s*" + _KIND + r"\s*>"), re.compile("(" + IDENT + r")\s*(?:\(|\{|=)\s*$")),
    (re.compile(r"\bnew\s+" + _KIND + r"\b"), re.compile("(" + IDENT + r")\s*=\s*$")),
]
# auto image = widget->grab(); the picture an expression gives.
AUTO = re.compile(r"\bauto\s*[&*]?\s*(" + IDENT + r")\s*=\s*([^;]*);")
IMAGE_WORDS = re.compile(r"QImage|QPixmap|grab|toImage|pixmap")
IMAGE_EXPRESSION = re.compile(r"\b(?:QImage|QPixmap)\b|\b(?:grab|toImage|pixmap)\s*\(")
# Calls on an expression that give a picture: widget->grab().save(name).
IMAGE_CALLS = ("grab", "toImage", "pixmap", "scaled", "scaledToWidth", "scaledToHeight", "convertToFormat",
               "convertedTo", "mirrored", "transformed")

WRITE_MODES = re.compile(r"\b(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b")
SAVE_FILE = re.compile(r"\bQSaveFile\b")
STREAMS = re.compile(r"\b(?:std::)?(w?ofstream|w?fstream|basic_ofstream|basic_fstream)\b")
FOPEN = re.compile(r"(?<![\w.>])(?:std::)?(fopen|freopen|fdopen)\s*\(")
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')
POSIX_OPEN = re.compile(r"\b(open|openat|open64|creat)\s*\(")
POSIX_RENAME = re.compile(r"\b(rename|renameat|renameat2)\s*\(")
POSIX_WRITE_FLAGS = re.compile(r"\bO_(WRONLY|RDWR|CREAT|TRUNC|APPEND)\b")
# Words that may stand before "::" of the system's own call.
SYSTEM_QUALIFIERS = ("std", "return", "co_return", "throw", "else", "do", "case", "not", "and", "or")
FILESYSTEM_ALIAS = re.compile(r"\bnamespace\s+(" + IDENT + r")\s*=\s*(?:::)?std::filesystem\s*;")
FILESYSTEM_CALLS = r"(copy|copy_file|rename|resize_file)"
# copy_file and resize_file whatever names them.
FILESYSTEM_OWN = re.compile(r"(?<![\w.>])(copy_file|resize_file)\s*\(")
METHOD_CALLS = re.compile(r"(?:\.|->)\s*(open|copy|resize|rename|save)\s*\(")
QFILE_STATIC_WRITES = re.compile(r"\bQFile::(copy|resize|rename)\s*\(")
WRITER_MADE = re.compile(
    r"(?:(?:std::)?make_unique\s*<\s*(?P<made>" + "|".join(NAMED_WRITERS) + r")\s*>\s*(?=\()"
    r"|\bnew\s+(?P<new>" + "|".join(NAMED_WRITERS) + r")\s*(?=[({])"
    r"|(?<![\w:<])(?P<object>" + "|".join(NAMED_WRITERS) + r")\b\s*(?:" + IDENT + r"\s*)?(?=[({]))")
SETTINGS_MADE = re.compile(
    r"(?:(?:std::)?make_unique\s*<\s*QSettings\s*>\s*(?=\()"
    r"|\bnew\s+QSettings\b"
    r"|(?<![\w:<])QSettings\b\s*(?:" + IDENT + r"\s*)?(?=[({;]))")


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
    """The text between the bracket at open_paren and its match."""
    close = {"(": ")", "{": "}"}[text[open_paren]]
    depth = 0
    for j in range(open_paren, len(text)):
        if text[j] in "({[":
            depth += 1
        elif text[j] in ")}]":
            depth -= 1
            if depth == 0:
                return text[open_paren + 1:j] if text[j] == close else ""
    return text[open_paren + 1:]


def arguments(text, open_paren):
    """The arguments of the call whose bracket is at open_paren, split at the
    commas outside brackets and strings."""
    args, depth, current, quoted = [], 0, "", None
    for c in call_arguments(text, open_paren):
        if quoted:
            current += c
            if c == quoted and not current.endswith("\\" + c):
                quoted = None
            continue
        if c in "\"'":
            quoted = c
        elif c in "({[":
            depth += 1
        elif c in ")}]":
            depth -= 1
        elif c == "," and depth == 0:
            args.append(current.strip())
            current = ""
            continue
        current += c
    if current.strip():
        args.append(current.strip())
    return args


def opening_bracket(text, close):
    """The offset of the bracket that the one at close ends, or -1."""
    depth = 0
    for j in range(close, -1, -1):
        if text[j] in ")}]":
            depth += 1
        elif text[j] in "({[":
            depth -= 1
            if depth == 0:
                return j
    return -1


def objects(texts):
    """The names of the objects of the texts whose calls may write a file,
    with their types."""
    names = {}
    for text in texts:
        if not any(kind in text for kind in KINDS) and not IMAGE_WORDS.search(text):
            continue
        for pattern in DECLARED:
            for kind, name in pattern.findall(text):
                names.setdefault(name, kind)
        for made_pattern, named in MADE:
            for m in made_pattern.finditer(text):
                name = named.search(text, max(0, m.start() - 80), m.start())
                if name:
                    names.setdefault(name.group(1), m.group(1))
        for name, expression in AUTO.findall(text) if IMAGE_WORDS.search(text) else ():
            if IMAGE_EXPRESSION.search(expression):
                names.setdefault(name, "QImage" if "QImage" in expression or "toImage" in expression else "QPixmap")
    return names


def receiver(text, call_start, names):
    """The type of what a method is called on: a named object, a temporary
    (QFile(name).open) or a picture an expression gives (grab().save)."""
    before = text[max(0, call_start - 200):call_start].rstrip()
    name = re.search("(" + IDENT + r")$", before)
    if name:
        return names.get(name.group(1))
    if not before.endswith((")", "}")):
        return None
    end = len(before) - 1
    start = opening_bracket(before, end)
    if start < 0:
        return None
    callee = re.search(r"(?<![\w:])((?:\w+::)*)(" + IDENT + r")\s*$", before[:start])
    if not callee:
        return None
    word = callee.group(2)
    if word in KINDS and not callee.group(1) and not re.search(r"\bnew\s*$", before[:callee.start(2)]):
        return word
    if word in IMAGE_CALLS:
        return "QImage" if word in ("toImage", "convertToFormat", "convertedTo", "mirrored") else "QPixmap"
    return None


def is_device(argument, names):
    """Whether a writer's argument is a device rather than a file name."""
    argument = argument.strip()
    if argument.startswith("&") or re.search(r"(?:\bDevice|\.get|\bdevice)\s*\(\s*\)$", argument):
        return True
    name = re.fullmatch(r"(?:\*\s*)?(" + IDENT + r")", argument)
    return bool(name) and names.get(name.group(1)) in DEVICE_TYPES


def open_write(args_text, kind, offset):
    """[(offset, what)] when an open with these arguments writes."""
    if WRITE_MODES.search(args_text):
        return [(offset, f"{kind} opened for writing")]
    if re.search(r"\bReadOnly\b", args_text):
        return []
    if not args_text.strip() and kind == "QTemporaryFile":
        return [(offset, "QTemporaryFile opened for reading and writing")]
    return [(offset, f"{kind} opened with a mode not written out")]


def method_write(text, call, kind, names):
    """[(offset, what)] when the call on an object of the kind writes."""
    method = call.group(1)
    if kind in FILE_TYPES:
        if method == "open":
            return open_write(call_arguments(text, call.end() - 1), kind, call.start())
        if method in ("copy", "resize", "rename") and kind != "QIODevice":
            return [(call.start(), f"{kind}.{method}")]
    elif kind in DIR_TYPES:
        if method == "rename":
            return [(call.start(), f"{kind}.rename")]
    elif kind in IMAGE_TYPES:
        args = arguments(text, call.end() - 1)
        if method == "save" and args and not is_device(args[0], names):
            return [(call.start(), f"{kind}.save to a file name")]
    return []


def system_call(text, m):
    """Whether the call at m is the system's (with or without "::" or
    "std::"), not a member of a class or an object."""
    before = text[max(0, m.start() - 40):m.start()]
    if before.endswith((".", ">")) or re.search(r"(?:\.|->)\s*$", before):
        return False
    qualifier = re.search(r"(" + IDENT + r")?\s*::\s*$", before)
    return not qualifier or not qualifier.group(1) or qualifier.group(1) in SYSTEM_QUALIFIERS


def writes_in(text, companion_texts):
    """(offset, what) of each write outside the rule in one source text."""
    found = []
    names = objects([text] + companion_texts)
    # Each kind of use is looked for only in a text that holds its name.
    if "QSaveFile" in text:
        found += [(m.start(), "QSaveFile outside the rule") for m in SAVE_FILE.finditer(text)]
    if "fstream" in text:
        found += [(m.start(), f"std::{m.group(1)}") for m in STREAMS.finditer(text)]
    for m in FOPEN.finditer(text) if "open" in text else ():
        modes = STRING.findall(call_arguments(text, m.end() - 1))
        if not modes:
            found.append((m.start(), f"{m.group(1)} with a mode not written out"))
        elif re.search(r"[wa+]", modes[-1]):
            found.append((m.start(), f'{m.group(1)} for writing ("{modes[-1]}")'))
    for m in POSIX_OPEN.finditer(text) if "open" in text or "creat" in text else ():
        args = arguments(text, m.end() - 1)
        # A device's own open(mode) has one argument; the system's has the
        # path and the flags.
        if not system_call(text, m) or len(args) < 2:
            continue
        flags = " ".join(args[1:] if m.group(1) != "openat" else args[2:])
        if m.group(1) == "creat" or POSIX_WRITE_FLAGS.search(flags):
            found.append((m.start(), f"{m.group(1)} for writing"))
    for m in POSIX_RENAME.finditer(text) if "rename" in text else ():
        if system_call(text, m) and len(arguments(text, m.end() - 1)) >= 2:
            found.append((m.start(), m.group(1)))
    if "filesystem" in text or "copy_file" in text or "resize_file" in text:
        aliases = ["(?:::)?(?:std::)?filesystem"] + FILESYSTEM_ALIAS.findall(text)
        qualified = re.compile(r"(?<![\w.>:])(?:" + "|".join(aliases) + r")::" + FILESYSTEM_CALLS + r"\s*\(")
        spans = []
        for m in qualified.finditer(text):
            found.append((m.start(), f"std::filesystem::{m.group(1)}"))
            spans.append(range(m.start(), m.end()))
        for m in FILESYSTEM_OWN.finditer(text):
            if not any(m.start() in span for span in spans):
                found.append((m.start(), f"std::filesystem::{m.group(1)}"))
    if "QFile::" in text:
        found += [(m.start(), f"QFile::{m.group(1)}") for m in QFILE_STATIC_WRITES.finditer(text)]
    for m in METHOD_CALLS.finditer(text):
        kind = receiver(text, m.start(), names)
        if kind:
            found += method_write(text, m, kind, names)
    for m in WRITER_MADE.finditer(text) if "Writer" in text else ():
        kind = m.group("made") or m.group("new") or m.group("object")
        args = arguments(text, m.end())
        if args and not is_device(args[0], names):
            found.append((m.start(), f"{kind} on a file name"))
    for m in SETTINGS_MADE.finditer(text) if "QSettings" in text else ():
        if not re.search(r"\b(?:class|struct)\s+$", text[max(0, m.start() - 20):m.start()]):
            found.append((m.start(), "QSettings, which writes its file itself"))
    if not found:
        return found
    # Nothing that a string or a character holds is a call.
    literals = [(m.start(), m.end()) for m in LEXEMES.finditer(text) if m.group(0)[:1] in "R\"'"]
    return sorted({(offset, what) for offset, what in found
                   if not any(start <= offset < end for start, end in literals)})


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

    # (file, line number, what, line as written, the exceptions whose text
    # the line holds)
    writes = []
    for rel in files:
        if rel in RULE_FILES:
            continue
        stem = os.path.splitext(rel)[0]
        companions = [text_of(stem + s) for s in SOURCE_SUFFIXES if stem + s != rel and stem + s in present]
        text = text_of(rel)
        code_lines = text.splitlines()
        lines = read(os.path.join(root, rel)).splitlines()
        for offset, what in writes_in(text, companions):
            number = text.count("\n", 0, offset) + 1
            line = lines[number - 1].strip() if number <= len(lines) else ""
            code = code_lines[number - 1] if number <= len(code_lines) else ""
            holding = [k for k, (path, holds, _) in enumerate(exceptions) if path == rel and holds and holds in code]
            writes.append((rel, number, what, line, holding))
    # What each exception's text is found in: it covers a write only when
    # that is the one write whose line holds it.
    matched = {}
    for index, (_, _, _, _, holding) in enumerate(writes):
        for k in holding:
            matched.setdefault(k, []).append(index)
    out = []
    for index, (rel, number, what, line, holding) in enumerate(writes):
        if any(matched[k] == [index] for k in holding):
            continue
        too_wide = [exceptions[k][1] for k in holding]
        note = "".join(f" [the exception for \"{holds}\" matches {len(matched[k])} writes and covers none]"
                       for k, holds in zip(holding, too_wide))
        out.append(f"{rel}:{number}: {what}: {line}{note}")
    for k, (path, holds, _) in enumerate(exceptions):
        if not holds:
            out.append(f"{path}: an exception with no text covers nothing")
        elif k not in matched:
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
