"""The check of the places that let events through: quiet on a tree whose
table holds every such place; a new place (a pass of events, a local event
loop, a report through the status line's progress, a job progress of the
manager) is named by its file and function, and so is a place of the table
that the code no longer has. Comments, texts and declarations are no
places."""
import importlib.util
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

spec = importlib.util.spec_from_file_location("eventpasses", sys.argv.pop(1))
eventpasses = importlib.util.module_from_spec(spec)
spec.loader.exec_module(eventpasses)


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


# A job that reports its progress from a lambda, the progress display that
# lets events through, and texts that only look like places.
GOOD = """
// processEvents( in a comment is no place
void TMainForm::func_progress(const QString &text, int count, int position);

void TMainForm::func_progress(const QString &text, int count, int position)
{
    State_Progress->setValue(position);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TfrProjectBase::LoadProject(const QString &guid)
{
    const QString text = "processEvents(";
    TStreamProgress progress = [](const QString &t, int, int c, QString &, int p) {
        ProjectSeam().Progress(t, c, p);
    };
    return Load(progress);
}
"""
TABLE = ("# job\tplaces\tgroup\twhat\n"
         "open\tui/Load.cpp:LoadProject\tmanager\tOpen a project\n"
         "-\tapp/Main.cpp:func_progress\t-\tThe display itself\n")


class EventPasses(unittest.TestCase):
    def tree(self, extra=None, table=TABLE):
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: __import__("shutil").rmtree(root))
        main_cpp, load_cpp = GOOD.split("bool TfrProjectBase")
        write(root, "app/Main.cpp", main_cpp)
        write(root, "ui/Load.cpp", "bool TfrProjectBase" + load_cpp)
        write(root, "tests/ui/LoadTest.cpp", "void Test() { QCoreApplication::processEvents(); }\n")
        write(root, eventpasses.TABLE, table)
        for path, text in (extra or {}).items():
            write(root, path, text)
        return root

    def run_check(self, root):
        out = io.StringIO()
        with redirect_stdout(out):
            code = eventpasses.main(["eventpasses.py", root])
        return code, out.getvalue()

    def test_a_tree_whose_table_holds_every_place_passes(self):
        code, out = self.run_check(self.tree())
        self.assertEqual(code, 0, out)
        self.assertIn("2 places in the code, 1 jobs and 1 places that are no job", out)

    def test_each_kind_of_new_place_is_named_by_its_function(self):
        cases = {
            "a pass of events": ("void TfmX::Rebuild()\n{\n    for (;;)\n        qApp->processEvents();\n}\n",
                                 "TfmX::Rebuild"),
            "a local event loop": ("void TfmX::Wait()\n{\n    QEventLoop loop;\n    loop.exec();\n}\n",
                                   "TfmX::Wait"),
            "a report through the progress": (
                "void TfmX::Copy(int n) const\n{\n    EditorSeam().Progress(Tr(\"Копия\"), n, 1);\n}\n", "TfmX::Copy"),
            "a call of the display": ("void TfmX::Step()\n{\n    MainForm->func_progress(\"@\", 0, 1);\n}\n",
                                      "TfmX::Step"),
            "a job progress of the manager": (
                "void TfmX::Paste()\n{\n    const TManagerJobProgress progress;\n    Paste(progress.Stream());\n}\n",
                "TfmX::Paste"),
            "a print preparation's window": ("void TfmX::Pack(IFolderProgress *p)\n{\n    p->ProcessMessages();\n}\n",
                                             "TfmX::Pack"),
        }
        for what, (text, function) in cases.items():
            with self.subTest(what):
                code, out = self.run_check(self.tree({"ui/New.cpp": text}))
                self.assertEqual(code, 1, out)
                self.assertIn("ui/New.cpp:" + function.split("::")[-1] + " (line", out)

    def test_a_place_the_code_no_longer_has_is_named(self):
        table = TABLE + "copy\tui/Load.cpp:CopyProject\tmanager\tCopy a project\n"
        code, out = self.run_check(self.tree(table=table))
        self.assertEqual(code, 1, out)
        self.assertIn("ui/Load.cpp:CopyProject: in the table", out)

    def test_a_row_without_its_four_fields_is_refused(self):
        code, out = self.run_check(self.tree(table=TABLE + "copy\tui/Load.cpp:LoadProject\n"))
        self.assertEqual(code, 1, out)
        self.assertIn("separated by tabs", out)

    def test_tests_texts_comments_and_declarations_are_no_places(self):
        extra = {
            "ui/Quiet.h": "class TMainForm {\n    void func_progress(const QString &t, int c, int p);\n"
                          "    std::function<void()> ProcessMessages;\n};\n",
            "ui/Quiet.cpp": "/* QEventLoop loop; */\nconst char *Help = \"processEvents() and QEventLoop loop;\";\n"
                            "const char *Raw = R\"(MainForm->func_progress(\"@\", 0, 1);)\";\n",
            "bench/Job.cpp": "void Job() { QCoreApplication::processEvents(); }\n",
        }
        code, out = self.run_check(self.tree(extra))
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
