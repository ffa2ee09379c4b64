"""The check of files written outside the user-file rule: quiet on a tree
that writes only through the rule or reads; each way of opening, moving or
copying a file into a name is named; an exception covers only its one write,
so that a write planted in a copy of each excepted file of the tree is named;
and an exception that covers nothing is named too."""
import importlib.util
import os
import re
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1)
# The source tree the script checks: the excepted files are copied from it.
TREE = os.path.dirname(os.path.dirname(os.path.abspath(SCRIPT)))
spec = importlib.util.spec_from_file_location("userfiles", SCRIPT)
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
              "    QPdfWriter writer(&buffer); QPdfWriter onFile(file.Device());\n"
              "    auto measure = std::make_unique<QPdfWriter>(FMeasureBuffer.get());\n"
              "    QImage image(size, QImage::Format_RGB32); image.save(&buffer, \"PNG\");\n"
              "    painter.save(); doc.save(out, \"  \", pugi::format_indent);\n"
              "    QIODevice *device = file.Device(); device->write(bytes);\n"
              "    if (QFile(name).open(QIODevice::ReadOnly)) QDir().mkpath(folder);\n"
              "    model->rename(from, to); std::copy(a.begin(), a.end(), out);\n"
              "    if (open(this, *proj, kind)) return {};\n"
              "    QSettings::Format format; std::unique_ptr<QSettings> FSettings;\n"
              "    const QString url = QStringLiteral(\"file:///D:/\"); const char c = '\"'; int n = 1'000;\n"
              "    return {};\n}\n"
              "bool Save(const QString &name, const QByteArray &bytes, QString &error) {\n"
              "    return SaveUserFile(name, bytes, error);\n}\n"
              "class QSettings;\n"
              "bool TItem::rename(const QString &from, const QString &to) { return true; }\n")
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
            # Moved or copied into a name.
            ("std::filesystem::copy_file(from, to);", 2, "std::filesystem::copy_file"),
            ("std::filesystem::rename(from, to, error);", 2, "std::filesystem::rename"),
            ("namespace fs = std::filesystem;\nfs::copy(from, to);", 3, "std::filesystem::copy"),
            ("QFile::rename(from, to);", 2, "QFile::rename"),
            ("QFile file(from);\nif (!file.rename(to)) return;", 3, "QFile.rename"),
            ("QDir().rename(from, to);", 2, "QDir.rename"),
            ("QDir folder(path);\nfolder.rename(from, to);", 3, "QDir.rename"),
            ("if (::rename(from, to) != 0) return;", 2, "rename"),
            ("return std::rename(from, to) == 0;", 2, "rename"),
            ("::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);", 2, "renameat2"),
            # Opened through the device it is known by.
            ("QIODevice *device = new QFile(name);\ndevice->open(QIODevice::WriteOnly);", 3,
             "QIODevice opened for writing"),
            ("std::unique_ptr<QIODevice> device = std::make_unique<QFile>(name);\n"
             "device->open(QIODevice::ReadWrite);", 3, "QIODevice opened for writing"),
            ("const auto put = [](QIODevice &out) {\n    out.open(QIODevice::Append); };", 3,
             "QIODevice opened for writing"),
            ("QFile(name).open(QIODevice::WriteOnly);", 2, "QFile opened for writing"),
            ("return ::open(name, O_WRONLY | O_CREAT);", 2, "open for writing"),
            # Writers, settings and pictures that write the file they name.
            ("QPdfWriter writer(fileName);", 2, "QPdfWriter on a file name"),
            ('auto pdf = std::make_unique<QPdfWriter>(QStringLiteral("out.pdf"));', 2, "QPdfWriter on a file name"),
            ('QImageWriter(name, "png").write(image);', 2, "QImageWriter on a file name"),
            ("QSettings settings(name, QSettings::IniFormat);\nsettings.setValue(key, value);", 2,
             "QSettings, which writes its file itself"),
            ('QImage image(size, QImage::Format_RGB32);\nimage.save(name, "PNG");', 3, "QImage.save to a file name"),
            ('if (!widget->grab().save(file, "PNG")) return;', 2, "QPixmap.save to a file name"),
            ("auto shot = label->grab();\nshot.save(path);", 3, "QPixmap.save to a file name"),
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

    def test_an_exception_covers_one_write_only(self):
        write(self.root, "export/Log.cpp",
              "void Append() {\n    QFile f(name);\n    f.open(QIODevice::Append);\n"
              "    QFile g(other);\n    g.open(QIODevice::Append);\n}\n")
        # Its text in two writes' lines: both are named.
        wide = ("export/Log.cpp", "open(QIODevice::Append)", "the log")
        self.assertEqual(
            self.uses([wide]),
            [f"export/Log.cpp:{n}: QFile opened for writing: {o}.open(QIODevice::Append); [the exception for "
             "\"open(QIODevice::Append)\" matches 2 writes and covers none]" for n, o in ((3, "f"), (5, "g"))])
        # No text: it covers nothing.
        self.assertEqual(self.uses([("export/Log.cpp", "", "the log")]),
                         ["export/Log.cpp:3: QFile opened for writing: f.open(QIODevice::Append);",
                          "export/Log.cpp:5: QFile opened for writing: g.open(QIODevice::Append);",
                          "export/Log.cpp: an exception with no text covers nothing"])
        # In a comment only: not held.
        write(self.root, "export/Log.cpp",
              "void Append() {\n    QFile f(name);\n    f.open(QIODevice::Append); // the log's\n}\n")
        self.assertEqual(self.uses([("export/Log.cpp", "the log's", "the log")])[0],
                         "export/Log.cpp:3: QFile opened for writing: f.open(QIODevice::Append); // the log's")

    def test_a_write_planted_in_each_excepted_file_of_the_tree_is_named(self):
        files = sorted({path for path, _, _ in userfiles.EXCEPTIONS})
        self.assertGreater(len(files), 0)
        for path in files:
            exceptions = [e for e in userfiles.EXCEPTIONS if e[0] == path]
            with self.subTest(path=path), tempfile.TemporaryDirectory() as root:
                # The excepted file and its header or source, as the tree has them.
                stem = os.path.splitext(path)[0]
                for name in (stem + suffix for suffix in userfiles.SOURCE_SUFFIXES):
                    if os.path.exists(os.path.join(TREE, name)):
                        with open(os.path.join(TREE, name), encoding="utf-8") as f:
                            write(root, name, f.read())
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    original = f.read()
                if not original.endswith("\n"):
                    original += "\n"
                self.assertEqual(userfiles.uses(root, exceptions), [], "the copy as it is passes")
                # A plain new write, and one whose line holds an exception's
                # text, as a copy of the excepted use would.
                for holds in [None] + [e[1] for e in exceptions]:
                    line = "    planted.open(QIODevice::WriteOnly);"
                    if holds is not None:
                        line += f' const char *why = R"planted({holds})planted";'
                    write(root, path, original + "void Planted(const QString &name) {\n    QFile planted(name);\n"
                          + line + "\n}\n")
                    found = userfiles.uses(root, exceptions)
                    planted = f"{path}:{original.count(chr(10)) + 3}: QFile opened for writing: {line.strip()}"
                    self.assertIn(planted, [f.split(" [the exception")[0] for f in found], found)
                    if holds is not None:
                        # The excepted use, whose line holds that text as
                        # well, is named too: the exception covers neither.
                        self.assertEqual(len(found), 2, found)
                # Its text emptied, each write of the file is named.
                write(root, path, original)
                found = userfiles.uses(root, [(p, "", why) for p, _, why in exceptions])
                named = [f for f in found if re.match(re.escape(path) + r":\d+: ", f)]
                self.assertEqual(len(named), len(exceptions), found)
                self.assertIn(f"{path}: an exception with no text covers nothing", found)

if __name__ == "__main__":
    unittest.main()
