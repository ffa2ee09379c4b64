"""The check of files written outside the user-file rule: quiet on a tree
that writes only through the rule or reads; each way of opening a file for
writing is named, an exception covers only its line, and an exception that
covers nothing is named too."""
import importlib.util
import os
import sys
import tempfile
import unittest

spec = importlib.util.spec_from_file_location("userfiles", sys.argv.pop(1))
userfiles = importlib.util.module_from_spec(spec)
spec.loader.exec_module(userfiles)


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


class UserFiles(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        # The rule itself may use what it wraps.
        write(self.root, "platform/os/UserFile.cpp",
              "#include <QSaveFile>\nbool TUserFile::Open() { FSave = std::make_unique<QSaveFile>(FFileName);\n"
              "    return FSave->open(QIODevice::WriteOnly); }\n")
        write(self.root, "ui/normbase/UfmEditRasc.cpp",
              "// Not written through a QSaveFile or std::ofstream of its own, nor fopen(name, \"w\").\n"
              "QList<int> Load(const QString &name) {\n"
              "    QFile file(name);\n"
              "    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};\n"
              "    FILE *f = std::fopen(\"/etc/passwd\", \"re\");\n"
              "    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);\n"
              "    QBuffer buffer; buffer.open(QIODevice::WriteOnly);\n"
              "    const QString url = QStringLiteral(\"file:///D:/\"); const char c = '\"'; int n = 1'000;\n"
              "    return {};\n}\n"
              "bool Save(const QString &name, const QByteArray &bytes, QString &error) {\n"
              "    return SaveUserFile(name, bytes, error);\n}\n")
        # Tests stand outside.
        write(self.root, "tests/support/FullDisk.cpp",
              "bool Put(const QString &p) { QFile file(p); return file.open(QIODevice::WriteOnly); }\n")

    def tearDown(self):
        self.tmp.cleanup()

    def uses(self, exceptions=()):
        return userfiles.uses(self.root, list(exceptions))

    def test_a_tree_that_writes_only_through_the_rule_passes(self):
        self.assertEqual(self.uses(), [])

    def test_each_way_of_writing_a_file_is_named(self):
        # (code in a function, the line of the use, what is named)
        cases = [
            ("QFile file(name);\nfile.open(QIODevice::WriteOnly | QIODevice::Truncate);", 3,
             "QFile opened for writing"),
            ("QFile file(name);\nif (!file.open(QIODevice::Append)) return;", 3, "QFile opened for writing"),
            ("QFile file(name);\nfile.open(mode);", 3, "QFile opened with a mode not written out"),
            ("QTemporaryFile temp;\ntemp.open();", 3, "QTemporaryFile opened for reading and writing"),
            ("QFile file(name);\nfile.resize(0);", 3, "QFile.resize"),
            ("QSaveFile file(name);", 2, "QSaveFile outside the rule"),
            ("std::ofstream out(name);", 2, "std::ofstream"),
            ('FILE *f =\n    fopen(name, "wb");', 3, 'fopen for writing ("wb")'),
            ('FILE *f = std::fopen(name, "a+");', 2, 'fopen for writing ("a+")'),
            ("FILE *f = std::fopen(name, mode);", 2, "fopen with a mode not written out"),
            ("int fd = ::open(name,\n    O_WRONLY | O_CREAT, 0600);", 2, "open for writing"),
            ("int fd = creat(name, 0600);", 2, "creat for writing"),
            ("QFile::copy(from, to);", 2, "QFile::copy"),
        ]
        for code, line, what in cases:
            with self.subTest(code=code):
                write(self.root, "export/Writer.cpp", "void Write() {\n" + code + "\n}\n")
                found = self.uses()
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(f"export/Writer.cpp:{line}: {what}: "), found)

    def test_a_member_file_of_the_header_opened_in_the_source_is_named(self):
        write(self.root, "common/Streams.h", "class TFileStream { std::unique_ptr<QFile> FFile; };\n")
        write(self.root, "common/Streams.cpp",
              "TFileStream::TFileStream(const QString &n) : FFile(std::make_unique<QFile>(n)) {\n"
              "    FFile->open(QIODevice::ReadWrite);\n}\n")
        self.assertEqual(self.uses(),
                         ["common/Streams.cpp:2: QFile opened for writing: FFile->open(QIODevice::ReadWrite);"])

    def test_an_exception_covers_its_line_only_and_one_covering_nothing_is_named(self):
        write(self.root, "common/UClassLogFile.cpp",
              "bool Append() {\n    QFile f(FFileName);\n    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))\n"
              "        return false;\n    QFile g(other);\n    g.open(QIODevice::WriteOnly);\n}\n")
        exception = ("common/UClassLogFile.cpp", "f.open(QIODevice::WriteOnly | QIODevice::Append)", "the log")
        self.assertEqual(self.uses([exception]),
                         ["common/UClassLogFile.cpp:6: QFile opened for writing: g.open(QIODevice::WriteOnly);"])
        stale = ("service/UDiskFiles.cpp", "O_WRONLY | O_TRUNC", "a copy of a database")
        self.assertEqual(self.uses([exception, stale])[-1],
                         'service/UDiskFiles.cpp: the exception for "O_WRONLY | O_TRUNC" matches no write')


if __name__ == "__main__":
    unittest.main()
