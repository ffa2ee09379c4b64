"""The check of the failure texts: quiet on a tree where every failure to
open a database is told by the failure rule, passed on as it is or named
with its reason; a place that builds its own text is named, and so are an
exception without a place and a helper of the rule that does not call it."""
import importlib.util
import os
import sys
import tempfile
import unittest

spec = importlib.util.spec_from_file_location("failuretexts", sys.argv.pop(1))
failuretexts = importlib.util.module_from_spec(spec)
spec.loader.exec_module(failuretexts)


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


HEADER = "#pragma once\nclass TdmData {\npublic:\n    TIBDatabase DB;\n    TIBDatabase DBProj;\n};\n"
HELPERS = "QString IBStatusMessage(const EIBError &e) { return CauseWording(FailureCause(e)); }\n"

# A login as the program has it: the normative database's failure worded
# by the rule, the projects database's passed on, the caller showing what
# it was given; a failure of a statement (no opening) is not a place.
GOOD = """
QString TdmData::TryConnect(const TPravaOfCurrentUser &prava)
{
    try {
        DB.SetDatabaseName(ndiPath);
        DB.Open();
    } catch (const EIBError &e) {
        DB.ForceClose();
        IBLog(Text("ОШИБКА - Подключение к нормативной базе"));  // a { brace in a comment
        return DatabaseOpenFailureText(TDatabaseRole::Normative, e, ndiPath);
    }
    try {
        DBProj.Open();
    } catch (const EIBError &) {
        DBProj.ForceClose();
        throw;
    }
    try {
        RunStatement(DB, "select '}' from rdb$database");
    } catch (const EIBError &e) {
        IBLog(e.Message());
    }
    return {};
}

void TMainForm::InitWindow()
{
    try {
        Logon();
    } catch (const std::exception &e) {
        QVMessageBox(FromDatabase(e) ? ShownFailureText(e) : QStringLiteral("Error from server"), ProgramName, 0);
    }
}
"""


class FailureTexts(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        write(self.root, "model/data/UdmData.h", HEADER)
        write(self.root, "model/data/UdmData.cpp", GOOD)
        write(self.root, "service/UServerDatabase.cpp", HELPERS)
        self.helpers = [("service/UServerDatabase.cpp", "IBStatusMessage")]

    def tearDown(self):
        self.tmp.cleanup()

    def places(self, exceptions=()):
        return failuretexts.places(self.root, list(exceptions), self.helpers)

    def test_a_tree_that_tells_every_failure_by_the_rule_passes(self):
        self.assertEqual(self.places(), [])

    def test_a_login_that_shows_its_own_text_is_named(self):
        write(self.root, "app/widgets/UMainFormLogin.cpp", """
void TMainForm::InitWindow()
{
    try {
        loggedIn = Logon();
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("Exception: ") + QString::fromUtf8(e.what()));
        QVMessageBox(QStringLiteral("Error from server"), ProgramName, MB_OK);
    }
}
""")
        self.assertEqual(self.places(), [
            "app/widgets/UMainFormLogin.cpp:6: a failure to open a database told without the rule: "
            "} catch (const std::exception &e) {"])

    def test_a_database_opened_on_an_object_of_another_file_and_its_own_text_returned_are_named(self):
        write(self.root, "model/data/UdmDataReconnect.cpp", """
QString TdmData::Reconnect()
{
    try {
        DBProj.Open();
    }
    catch (const EIBError &e)
    {
        return Text("Ошибка при подключении к нормативной базе данных");
    }
    return QString();
}
""")
        self.assertEqual(self.places(), [
            "model/data/UdmDataReconnect.cpp:7: a failure to open a database told without the rule: "
            "catch (const EIBError &e)"])

    def test_a_failure_logged_or_failed_with_the_engines_text_alone_is_named(self):
        write(self.root, "service/BaseServicedU.cpp", """
void Run()
{
    TIBDatabase db;
    try {
        db.Open();
    } catch (const EIBError &e) {
        Fail(QStringLiteral("Неизвестная ошибка.") + e.Message());
    }
    try {
        db.Open();
    } catch (const EIBError &e) {
        Fail(IBStatusMessage(e));
    }
}
""")
        self.assertEqual(self.places(), [
            "service/BaseServicedU.cpp:7: a failure to open a database told without the rule: "
            "} catch (const EIBError &e) {"])

    def test_a_clause_after_the_one_that_catches_the_database_error_is_not_a_place(self):
        write(self.root, "service/UServerDatabase.cpp", HELPERS + """
void Upgrade()
{
    try {
        TIBDatabase db;
        db.Open();
    } catch (const EIBError &e) {
        ServiceLog(IBStatusMessage(e));
    } catch (const std::exception &e) {
        ServiceLog(QString::fromUtf8(e.what()));
    }
}
""")
        self.assertEqual(self.places(), [])

    def test_an_exception_covers_its_place_and_one_without_a_place_is_named(self):
        write(self.root, "admin/createdb/UCreateDatabases.cpp", """
void Create()
{
    TIBDatabase users;
    try {
        ConnectUsersDatabase(users, name, account, root);
    } catch (const EInvalid &e) {
        throw EIBError(QString::fromUtf8(e.what()));
    }
}
""")
        self.assertEqual(len(self.places()), 1)
        covering = ("admin/createdb/UCreateDatabases.cpp", "throw EIBError(QString::fromUtf8(e.what()));", "why")
        stale = ("admin/UDomains.cpp", "IBLog(e.Message());", "why")
        self.assertEqual(self.places([covering, stale]),
                         ['admin/UDomains.cpp: the exception for "IBLog(e.Message());" matches no place'])

    def test_a_helper_that_does_not_call_the_rule_is_named_and_not_taken_for_it(self):
        write(self.root, "service/UServerDatabase.cpp",
              "QString IBStatusMessage(const EIBError &e) { return QStringLiteral(\"Неизвестная ошибка.\"); }\n"
              "void Run()\n{\n    TIBDatabase db;\n    try {\n        db.Open();\n"
              "    } catch (const EIBError &e) {\n        ServiceLog(IBStatusMessage(e));\n    }\n}\n")
        self.assertEqual(self.places(), [
            "service/UServerDatabase.cpp: the helper IBStatusMessage does not call the rule",
            "service/UServerDatabase.cpp:7: a failure to open a database told without the rule: "
            "} catch (const EIBError &e) {"])

    def test_tests_and_the_database_layer_are_not_read(self):
        bad = "void F()\n{\n    TIBDatabase db;\n    try {\n        db.Open();\n    } catch (const EIBError &e) {\n" \
              "        IBLog(e.Message());\n    }\n}\n"
        write(self.root, "tests/shell/LoginTest.cpp", bad)
        write(self.root, "platform/db/IBDatabase.cpp", bad)
        self.assertEqual(self.places(), [])


if __name__ == "__main__":
    unittest.main()
