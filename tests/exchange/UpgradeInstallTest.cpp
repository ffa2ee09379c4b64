// The install window of update packages offscreen, on fixtures of the three
// databases: statements and their error file, the migrations a version
// selects, missing and refused packages, the virtual update's mandatory
// rebuild, and the rule for closing with mandatory packages pending.

#include "UpgradeTestSupport.h"

#include "FullDisk.h"
#include "ShutdownSignals.h"
#include "TestFirebirdServer.h"
#include "TestSupport.h"
#include "UCreateDatabases.h"
#include "UClassIspolBase.h"
#include "UServiceLists.h"
#include "UShutdown.h"
#include "UUpgradeInstall.h"
#include "UfmUpgradeInstall.h"

#include <QProgressBar>
#include <QtEndian>
#include <QPushButton>
#include <QTextBrowser>

#include <csignal>

namespace {

// The number is padded with zeros to the twelve digits of the last group, so TestGuid(1) ends in
// 000000000001. Tests build a package and later look for its record in UPGRADE with the same n,
// and a different n gives a package that the database does not know yet.
QString TestGuid(int n) { return QStringLiteral("A0000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// Each test gets fresh members, while Source is shared by the suite. The order of the members
// matters: Key comes before InForce, which is built from its public half, and Window comes last,
// so it is destroyed before the List and the T.Ini it holds plain pointers to.
class UpgradeInstall : public ::testing::Test {
protected:
    // Built once per suite and not once per test; the tests use it to take archives from, through
    // FullArchive, and what they spoil is the bytes they got back.
    static void SetUpTestSuite() { Source = new TArchivSampleDb(); }
    static void TearDownTestSuite()
    {
        delete Source;
        // The death test below runs as a suite of its own on this same class, so the set-up can
        // come again after this tear-down; the pointer must not keep the deleted object meanwhile.
        Source = nullptr;
    }

    // With no pem given, the package is signed with the key that InForce has put in force, so its
    // signature is accepted. Returns the path of the .xml file; UpgPathOf turns it into the path
    // of the .upg file beside it.
    QString Write(const TBorvinaUpdate &u, const QString &name, const QByteArray &pem = QByteArray())
    {
        return WriteSignedPackage(u, T.Folder(), name, pem.isEmpty() ? Key.Pem : pem);
    }
    // Lists the folder and runs "Установить"; the texts of the boxes shown.
    QStringList Run(QList<int> answers = {IDOK})
    {
        List = std::make_unique<TCollBorvinaUpdate>();
        // True asks for the packages still to be installed; the last test passes false to get the
        // installed ones. The result says whether any is pending, and it is ignored here because a
        // run on an empty list is a case of its own.
        List->LoadNewUpdates(T.Folder(), T.Dm.sqNdi, true);
        return RunList(std::move(answers));
    }
    // Runs the window on List as it stands, without reading the folder again. That lets a test
    // change the files or the list between the listing and the installation, as the test of the
    // deleted header does.
    QStringList RunList(QList<int> answers = {IDOK})
    {
        // The second argument 0 opens the window for installing; 1 makes it the list of installed
        // packages. The window is kept in a member after the run, so that a test can still read
        // its buttons, its progress bar and LastErrorFile.
        Window = std::make_unique<TfmUpgradeInstall>(nullptr, 0, List.get(), T.Ini.get());
        // T.ErrorFiles and T.ErrorLines look in this folder, so the error list has to go there
        // unless a test sends it elsewhere through Prepare.
        Window->ErrorFolder = T.Docs();
        Window->ProgramFolder = T.Dir.path();
        Window->LoadPauseMs = 0;
        // Called after the defaults above, so what a test sets here wins over them; an empty
        // function means that nothing is to be changed.
        if (Prepare)
            Prepare(*Window);
        Window->show();
        // Has to exist before the click: the message boxes come up while btnInstallClick is still
        // running, and they are answered from this list. By the time the click returns, Texts
        // holds what they said.
        TUpgradeBoxes boxes(std::move(answers));
        Window->btnInstallClick();
        return boxes.Texts;
    }
    // What a test changes in the window before the run.
    std::function<void(TfmUpgradeInstall &window)> Prepare;
    // Comparing a run's boxes with a list of just this text checks two things at once: the run
    // succeeded, and no other box was shown.
    static QString Success() { return QStringLiteral("Обновление установлено успешно"); }

    static TArchivSampleDb *Source;
    // The expected texts are written in Russian, so the language is fixed for the whole test; a
    // test for another language puts its own ScopedLanguage over this one.
    ScopedLanguage Ru{QStringLiteral("ru")};
    TTestUpdateKey Key;
    // Must stay below Key, whose Public it reads while being built. When the test ends it puts the
    // former key back, so other tests are not affected.
    TScopedUpdateKey InForce{Key.Public};
    TUpgradeTarget T;
    std::unique_ptr<TCollBorvinaUpdate> List;
    std::unique_ptr<TfmUpgradeInstall> Window;
};
TArchivSampleDb *UpgradeInstall::Source = nullptr;

// A package already recorded with STATE 1 is not pending, so the run has nothing to do and still
// reports success. Its insert is there to leave a trace: if the package ran after all, the state
// afterwards would differ from the one taken before.
TEST_F(UpgradeInstall, AListWithEverythingInstalledOnlySucceeds)
{
    Write(*TestPackage(TestGuid(1), QStringLiteral("5.8.0"), QDate(2024, 1, 1),
                       {QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (77, 'x')")}),
          QStringLiteral("a"));
    ExecCommit(T.Dm.DB, QStringLiteral("insert into UPGRADE (ID, STATE) values ('%1', 1)").arg(TestGuid(1)));
    const QStringList before = T.State();
    EXPECT_EQ(Run(), QStringList{Success()});
    EXPECT_EQ(T.State(), before);
    EXPECT_TRUE(T.ErrorFiles().isEmpty());
}

TEST_F(UpgradeInstall, StatementsSkippedFailedAndCommittedOneByOne)
{
    // Comments and empty lines are passed over but counted; a failing
    // statement does not keep the next one from running.
    const QStringList base = {QStringLiteral("-- a comment"), QString(), QStringLiteral("  "),
                              QStringLiteral("insert into NO_SUCH_TABLE values (1)"),
                              QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (77, 'good')")};
    // The second list goes to the projects database. Its failing statement comes last, so the
    // error list ends with an entry of that database, which is worded differently from the entry
    // for the normative one.
    const QStringList proj = {QStringLiteral("insert into FOLDERS (CODESELF, CODEPAR, NAME) values (777, 3, 'p')"),
                              QStringLiteral("insert into NO_SUCH_TABLE values (2)")};
    Write(*TestPackage(TestGuid(1), QStringLiteral("5.8.0"), QDate(2024, 1, 1), base, proj), QStringLiteral("a"));
    const QStringList boxes = Run();
    ASSERT_EQ(boxes.size(), 1) << "no success after errors";
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("При установке обновления были зафиксированы ошибки\n"
                                                   "Список ошибок записан в файл\n")))
        << boxes[0].toStdString();
    // Five entries for the normative database and two for the projects one make 5 + 2 = 7 steps;
    // the comment, the two blank lines and both failures are among them. A bar that skipped the
    // ignored lines would stop at 4.
    EXPECT_EQ(FindByName<QProgressBar>(Window.get(), QStringLiteral("pbar"))->value(), 7);
    EXPECT_EQ(QueryRows(T.Dm.DB, QStringLiteral("select NAME from LISTBOOK where TPBOOK = 77")), QStringList{"good"});
    EXPECT_EQ(QueryRows(T.Dm.DBProj, QStringLiteral("select NAME from FOLDERS where CODESELF = 777")), QStringList{"p"});
    // The package counts as installed although two of its statements failed, so the next run does
    // not offer it again. A failure while restoring a section is treated differently, as the tests
    // further down show.
    EXPECT_EQ(T.Installed(), QStringList{TestGuid(1)}) << "errors of statements do not keep a package out";
    const QStringList lines = T.ErrorLines();
    // The failure in the normative database takes four lines: heading, statement, the database's
    // reason and an empty line. The one in the projects database takes a single line, with heading
    // and statement joined, which makes five.
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Ошибка выполнения запроса"));
    EXPECT_EQ(lines[1], base[3]);
    EXPECT_TRUE(lines[2].contains(QStringLiteral("NO_SUCH_TABLE"))) << lines[2].toStdString();
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QStringLiteral("Ошибка выполнения запроса: ") + proj[1]);
    EXPECT_TRUE(T.ErrorFiles()[0].startsWith(QStringLiteral("borvina_update_")));
}

// On a full disk the error list is not reported as written: the box after
// the run says why it could not be written, names no file as holding it,
// and nothing is left where it was to be. A full file system where the
// documents folder is, and the full device chosen when the documents
// folder is not there.
TEST_F(UpgradeInstall, OnAFullDiskTheErrorListIsNotReportedAsWritten)
{
    // Makes a package whose one statement fails for want of its table, so that the run has an
    // error to write down. The first package is recorded as installed in spite of its error, so
    // the second half needs another n to have anything pending.
    const auto failing = [&](int n) {
        Write(*TestPackage(TestGuid(n), QStringLiteral("5.8.0"), QDate(2024, 1, n),
                           {QStringLiteral("insert into NO_SUCH_TABLE values (%1)").arg(n)}),
              QStringLiteral("p%1").arg(n));
    };
    // The box must still say that there were errors, but give the reason and the place that
    // refused the file in place of the sentence about a written list. LastErrorFile stays empty,
    // so nothing later can point to a file that does not hold the errors.
    const auto expectRefused = [&](const QStringList &boxes, const QString &target) {
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
        EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("При установке обновления были зафиксированы ошибки\n")))
            << boxes[0].toStdString();
        EXPECT_FALSE(boxes[0].contains(QStringLiteral("Список ошибок записан в файл"))) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(NoSpaceReason())) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(target))) << boxes[0].toStdString();
        EXPECT_TRUE(Window->LastErrorFile().isEmpty());
    };

    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("errors.txt"));
    ASSERT_TRUE(MakeFullDevice(device));
    failing(1);
    // The error folder does not exist, which makes the window ask for a file; the answer is a
    // device that takes no data. The failure therefore comes from writing to the chosen file and
    // not from opening it in a missing folder.
    Prepare = [&](TfmUpgradeInstall &window) {
        window.ErrorFolder = dir.filePath(QStringLiteral("missing"));
        window.AskErrorFile = [&](QWidget *, const QString &) { return device; };
    };
    expectRefused(Run(), device);
    // Tidying up after a failed write must not delete what the user chose or put an ordinary file
    // in its place, so the path has to be the device still.
    EXPECT_TRUE(IsFullDevice(device));
    EXPECT_EQ(T.Installed(), QStringList{TestGuid(1)});

    TFullFileSystem full;
    // By now the half with the device has been checked; what is skipped is the half that needs a
    // file system of its own.
    if (!full.Available())
        GTEST_SKIP() << "no full file system: " << full.Why().toStdString();
    ASSERT_TRUE(full.Fill());
    failing(2);
    // Replaces the first hook as a whole. Without that the second run would again get the missing
    // folder and the device, and would not touch the full file system.
    Prepare = [&](TfmUpgradeInstall &window) { window.ErrorFolder = full.Path(); };
    expectRefused(Run(), full.Path());
    // A file may be created on a full disk even though its contents do not fit, so the folder must
    // be empty again after the refusal.
    EXPECT_EQ(full.Entries(), QStringList()) << "a file left behind";
}

TEST_F(UpgradeInstall, EachVersionRunsOnlyItsOwnMigration)
{
    // 5.3.9 gives the built-in executors their titles; 5.4.1 names the
    // kinds of books in Ukrainian; 5.3.10 does neither.
    ExecCommit(T.Dm.DB, QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (5, 'kind')"));
    // Puts both traces back before each case: a stored list with one built-in executor whose title
    // is a dash, and book kinds without a Ukrainian name. Otherwise what 5.3.9 wrote would still
    // be there when 5.3.10 is checked.
    const auto prepare = [&] {
        TCollIspolBase list(1);
        auto builtIn = std::make_unique<TIspolBase>(kndispBase);
        // The code comes from the program's own table, so the migration recognises the executor as
        // a built-in one; the dash below is a title it has to replace.
        builtIn->Code = BuiltInIspolTitles()[1].Code;
        builtIn->DolgnostUa = QStringLiteral("—");
        list.Add(std::move(builtIn));
        TMemoryStream s;
        list.SaveToStream(s);
        ExecCommit(T.Users, QStringLiteral("delete from OPTIONS where CODE = 150"));
        ExecCommit(T.Users, QStringLiteral("insert into OPTIONS (CODE, ZNACH) values (150, :B)"), s.Bytes());
        ExecCommit(T.Dm.DB, QStringLiteral("update LISTBOOK set NAMEUA = null"));
    };
    // Reads the stored list back from the users' database rather than from any object of the run,
    // so it shows what was really saved. Any answer other than the dash means that the titles were
    // given.
    const auto title = [&] {
        TIBSQL q(T.Users);
        q.SetSQL(QStringLiteral("select ZNACH from OPTIONS where CODE = 150"));
        q.ExecQuery();
        TMemoryStream s(q.Fields(0).AsBytes());
        q.Close();
        TCollIspolBase list(1);
        list.LoadFromStream(s);
        return list.Item(0)->DolgnostUa;
    };
    // The versions are picked to catch loose matching. 5.4.1 is later than 5.3.9 but must not give
    // the titles as well, and 5.3.10 shares its first two numbers with 5.3.9 but must do nothing.
    const struct {
        const char *ver;
        bool titled;
        bool kindNamed;
    } cases[] = {{"5.3.9", true, false}, {"5.4.1", false, true}, {"5.3.10", false, false}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ver);
        prepare();
        // A fresh number for each case: the package of the case before is recorded as installed by
        // now, and the same identifier would not be pending any more.
        ++n;
        Write(*TestPackage(TestGuid(n), QString::fromLatin1(c.ver), QDate(2024, 1, n)), QStringLiteral("p%1").arg(n));
        EXPECT_EQ(Run(), QStringList{Success()});
        EXPECT_EQ(title() != QStringLiteral("—"), c.titled);
        // When the query gives no row, value(0) is an empty string, which counts as not named; so
        // a case that expects a name also fails if the row itself is gone.
        EXPECT_EQ(!QueryRows(T.Dm.DB, QStringLiteral("select NAMEUA from LISTBOOK where TPBOOK = 5")).value(0).isEmpty(),
                  c.kindNamed);
    }
}

TEST_F(UpgradeInstall, ADeletedHeaderFileIsNamedAndLeftForAnotherRun)
{
    Write(*TestPackage(TestGuid(1), QStringLiteral("5.8.0"), QDate(2024, 1, 1)), QStringLiteral("a"));
    const QString second = Write(*TestPackage(TestGuid(2), QStringLiteral("5.8.0"), QDate(2024, 2, 1)), QStringLiteral("b"));
    List = std::make_unique<TCollBorvinaUpdate>();
    // The list is made while both packages are complete, and the header is deleted only
    // afterwards. The run thus meets a package that it knows of but cannot find, which a new
    // listing would simply not have shown.
    ASSERT_TRUE(List->LoadNewUpdates(T.Folder(), T.Dm.sqNdi, true));
    ASSERT_TRUE(QFile::remove(second));
    const QStringList boxes = RunList();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_NE(boxes[0], Success());
    EXPECT_EQ(T.Installed(), QStringList{TestGuid(1)});
    EXPECT_EQ(T.ErrorLines(), QStringList{QStringLiteral("Файл обновления не найден: ") + QDir::toNativeSeparators(second)});
    // One package is still not installed, so the button has to stay usable for another try once
    // the file is back.
    EXPECT_TRUE(FindByName<QPushButton>(Window.get(), QStringLiteral("btnInstall"))->isEnabled());
}

// The virtual package has the earlier date, and so its turn comes first. Its rebuild of the search
// names reports that it was stopped; the run then shows one box, closes the window and sets the
// flag that ends the program, before the ordinary package has had its turn.
TEST_F(UpgradeInstall, TheVirtualUpdateEndsTheProgramWhenTheRebuildStops)
{
    Write(*TestPackage(UpdateVirtualGuid, QStringLiteral("5.8.0"), QDate(2024, 1, 1)), QStringLiteral("a"));
    Write(*TestPackage(TestGuid(2), QStringLiteral("5.8.0"), QDate(2024, 2, 1),
                       {QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (77, 'x')")}),
          QStringLiteral("b"));
    List = std::make_unique<TCollBorvinaUpdate>();
    List->LoadNewUpdates(T.Folder(), T.Dm.sqNdi, true);
    Window = std::make_unique<TfmUpgradeInstall>(nullptr, 0, List.get(), T.Ini.get());
    Window->ErrorFolder = T.Docs();
    Window->LoadPauseMs = 0;
    int rebuilds = 0;
    // Stands in for the rebuild. False means that it did not finish, and the counter shows that it
    // was asked for once and not tried again.
    Window->RebuildSearchNames = [&] {
        ++rebuilds;
        return false;
    };
    Window->show();
    TUpgradeBoxes boxes;
    Window->btnInstallClick();
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Индексация нормативной базы является обязательной\n"
                                                      "Программа будет закрыта")});
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(Window->CloseFlag(), 1);
    EXPECT_FALSE(Window->isVisible());
    // The virtual package is not recorded either, so it remains pending and the rebuild will be
    // demanded again at the next start of an installation.
    EXPECT_TRUE(T.Installed().isEmpty());
    EXPECT_TRUE(QueryRows(T.Dm.DB, QStringLiteral("select NAME from LISTBOOK where TPBOOK = 77")).isEmpty())
        << "the packages after it are not touched";
}

// The fault this guards against: an installation under way when the
// program was asked to end went on through every package (its window
// refusing to close meanwhile), past the program's deadline. The signal
// goes through the program's handler in the middle of the first package's
// statements: the package ends there as a failed one does, nothing of it
// kept and not recorded, the package after it is not touched, and the
// window closes with its mandatory packages pending, so the program ends.
// A shut-down cannot be undone in a process: the run is in a child.
using UpgradeInstallDeathTest = UpgradeInstall;

TEST_F(UpgradeInstallDeathTest, ASignalInTheMiddleOfAPackageEndsTheRunThere)
{
    // In this style the child process starts the test program anew and runs this test from its
    // beginning up to the exit check, instead of going on from a copy of a process that may have
    // several threads. The child therefore has its own fixture and databases.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QStringList many;
    // Three hundred statements keep the progress bar moving long enough for the signal to fall
    // between two of them. Their codes run from 1000 to 1299, so the count of rows from 1000
    // upwards covers them all.
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (%1, 'first')").arg(1000 + i);
    Write(*TestPackage(TestGuid(1), QStringLiteral("5.8.0"), QDate(2024, 1, 1), many), QStringLiteral("a"));
    Write(*TestPackage(TestGuid(2), QStringLiteral("5.8.0"), QDate(2024, 1, 2),
                       {QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (77, 'second')")}),
          QStringLiteral("b"));
    // What fails inside the child is not seen by the parent as a failed expectation. The child
    // counts its failed checks and ends with the outcome, and the parent looks at nothing but the
    // exit code, which has to be 0.
    EXPECT_EXIT(
        {
            int failures = 0;
            TShutdownSignals handler([](int) { BeginShutdown(600000, 600000); });
            List = std::make_unique<TCollBorvinaUpdate>();
            List->LoadNewUpdates(T.Folder(), T.Dm.sqNdi, true);
            TfmUpgradeInstall window(nullptr, 0, List.get(), T.Ini.get());
            window.ErrorFolder = T.Docs();
            window.LoadPauseMs = 0;
            QTimer::singleShot(0, &window, [&] { FindByName<QPushButton>(&window, QStringLiteral("btnInstall"))->click(); });
            TSignalWhileRunning signal(SIGTERM, QStringLiteral("pbar"));
            window.exec();
            failures += ChildCheck(signal.Raised, "the signal came while the statements ran");
            failures += ChildCheck(window.CloseFlag() == 1, "closed with mandatory packages pending");
            failures += ChildCheck(T.Installed().isEmpty(), "no package recorded");
            failures += ChildCheck(QueryRows(T.Dm.DB, QStringLiteral("select count(*) from LISTBOOK where TPBOOK >= 1000 "
                                                                     "or TPBOOK = 77")) == QStringList{QStringLiteral("0")},
                                   "nothing of either package kept");
            ChildEndWith(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(UpgradeInstall, ClosingWithAMandatoryPackagePending)
{
    // Priority 1 is mandatory and 2 is not. The first case expects no question, so its answer is
    // not used. With 1 the question comes: a no keeps the window open with flag 0, a yes closes it
    // with flag 1, which ends the program.
    const struct {
        int priority;
        QList<int> answers;
        int boxes;
        bool stays;
        int flag;
    } cases[] = {
        {2, {IDOK}, 0, false, 0},
        {1, {IDNO}, 1, true, 0},
        {1, {IDYES}, 1, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.priority * 10 + c.answers[0]);
        TCollBorvinaUpdate list;
        auto u = TestPackage(TestGuid(1), QStringLiteral("5.8.0"), QDate(2024, 1, 1));
        u->Priority = c.priority;
        list.Add(std::move(u));
        TfmUpgradeInstall window(nullptr, 0, &list);
        window.show();
        TUpgradeBoxes boxes(c.answers);
        FindByName<QPushButton>(&window, QStringLiteral("btnClose"))->click();
        // Lets the events left by the click be handled, so that the window's visibility is read
        // after the closing has settled.
        ProcessEvents();
        // Ends the test on a wrong count, because the check below reads the first text and would
        // run past the end of an empty list.
        ASSERT_EQ(boxes.Texts.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.Texts[0], QStringLiteral("В списке обязательных обновлений есть не установленные!\n"
                                                     "При закрытии окна без их установки приложение будет закрыто.\n"
                                                     "Вы действительно хотите отменить установку обновлений?"));
        }
        EXPECT_EQ(window.isVisible(), c.stays);
        EXPECT_EQ(window.CloseFlag(), c.flag);
    }
}

// Each case leaves one unacceptable package in the folder and expects the same outcome: unchanged
// databases, one box that is not the success message, and an error list that opens with the
// structure error. Then a good package is put beside the last bad one, and it has to install.
TEST_F(UpgradeInstall, HostilePackagesChangeNothingAndTheNextOneInstalls)
{
    const QByteArray archive = Source->FullArchive(QStringLiteral("П1"), true);
    // The statements would work if they were run, so a refusal that came too late would show in
    // the state. The word hostile also serves as the pattern that the first case looks for in the
    // .upg file.
    const QStringList base = {QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (77, 'hostile')")};
    const QStringList proj = {QStringLiteral("insert into FOLDERS (CODESELF, CODEPAR, NAME) values (777, 3, 'hostile')")};
    // The cases can share one identifier because a refused package is not recorded, so it is
    // pending again in each following case.
    const auto package = [&](const QString &ver = QStringLiteral("5.8.0")) {
        auto u = TestPackage(TestGuid(1), ver, QDate(2024, 1, 1), base, proj);
        u->memData.SetBytes(archive);
        return u;
    };
    const auto upgOf = [&](const QString &xml) { return UpgPathOf(xml); };
    // Changes the first place where the pattern occurs. It throws when there is none, since
    // otherwise an unchanged package would be tested and the case would say nothing about the
    // change it is named for.
    const auto replaceIn = [](const QString &file, const QByteArray &from, const QByteArray &to) {
        QByteArray bytes = ReadAllOf(file);
        const qsizetype at = bytes.indexOf(from);
        if (at < 0)
            throw std::runtime_error("not found");
        WriteAllTo(file, bytes.replace(at, from.size(), to));
    };
    TTestUpdateKey other;
    // Two cases break or replace the signature of the .upg file and one cuts that file in half. In
    // the others the signatures are made with the key in force, so they have to be refused for
    // something else: halves of two packages, a DOCTYPE, an unreadable archive or a version used
    // as a path.
    const struct {
        const char *name;
        std::function<void()> make;
    } cases[] = {
        {"a tampered byte", [&] { replaceIn(upgOf(Write(*package(), QStringLiteral("h"))), "hostile", "hostilf"); }},
        {"another key", [&] {
             const QString xml = Write(*package(), QStringLiteral("h"));
             // Just the .upg file is signed again with the other key; the header keeps its valid
             // signature, so checking the header alone would let the package through.
             SignUpdateFile(upgOf(xml), other.Pem);
         }},
        {"mixed halves", [&] {
             // Both files end up correctly signed, but they come from two packages that differ in
             // their name, so what must be noticed is that the halves do not belong together.
             const QString xml = Write(*package(), QStringLiteral("h"));
             auto b = package();
             b->Name = QStringLiteral("інший");
             const QString otherXml = Write(*b, QStringLiteral("other"));
             // The old .upg has to go first, because QFile::rename does not overwrite an existing
             // file. Removing the other header afterwards leaves a single package in the folder.
             QFile::remove(upgOf(xml));
             QFile::rename(upgOf(otherXml), upgOf(xml));
             QFile::remove(otherXml);
         }},
        {"a truncated .upg", [&] {
             const QString upg = upgOf(Write(*package(), QStringLiteral("h")));
             const QByteArray bytes = ReadAllOf(upg);
             WriteAllTo(upg, bytes.left(bytes.size() / 2));
         }},
        {"a DOCTYPE", [&] {
             const QString upg = upgOf(Write(*package(), QStringLiteral("h")));
             replaceIn(upg, "<UPGRADE_BORVINA", "<!DOCTYPE x [<!ENTITY e \"e\">]><UPGRADE_BORVINA");
             // Signed once more after the change, so that the signature fits the new content and
             // the refusal has to come from the DOCTYPE.
             SignUpdateFile(upg, Key.Pem);
         }},
        {"a wrong archive key", [&] {
             auto u = package();
             // The archive is exchanged before the package is written and signed, so both
             // signatures are right and the fault is found when the archive itself is opened.
             u->memData.SetBytes(UnderAnotherKey(archive));
             Write(*u, QStringLiteral("h"));
         }},
        {"a version leading out of the folder", [&] { Write(*package(QStringLiteral("5/../../x")), QStringLiteral("h")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears out the package of the case before, which would otherwise be listed together with
        // the new one and add its own error.
        for (const QString &f : QDir(T.Folder()).entryList(QDir::Files))
            QFile::remove(QDir(T.Folder()).filePath(f));
        // The names of these files carry the time to the minute, and several cases can run within
        // one minute. With the old files gone, the lines read below belong to this run.
        for (const QString &f : T.ErrorFiles())
            QFile::remove(QDir(T.Docs()).filePath(f));
        c.make();
        // Taken after the package is made and before the run, so the comparison covers what the
        // run itself did to the databases.
        const QStringList before = T.State();
        const QStringList boxes = Run();
        EXPECT_EQ(T.State(), before);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_NE(boxes[0], Success());
        const QStringList lines = T.ErrorLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Ошибка в структуре обновления: "))) << lines[0].toStdString();
    }

    // A refused package keeps none of the later ones out.
    for (const QString &f : T.ErrorFiles())
        QFile::remove(QDir(T.Docs()).filePath(f));
    // The package of the last case is still in the folder. This one has a later date and so comes
    // after it, which makes the run pass over a refusal before it gets to something it can
    // install.
    Write(*TestPackage(TestGuid(2), QStringLiteral("5.8.0"), QDate(2024, 3, 1),
                       {QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (78, 'later')")}),
          QStringLiteral("later"));
    Run();
    EXPECT_EQ(T.Installed(), QStringList{TestGuid(2)});
    EXPECT_EQ(QueryRows(T.Dm.DB, QStringLiteral("select NAME from LISTBOOK where TPBOOK = 78")), QStringList{"later"});
}

// The archive with its books' section saying two items more than it holds.
QByteArray WithMissingBooks(const QByteArray &archive)
{
    TMemoryStream in(archive);
    TArchivBase b;
    QString error;
    b.ReadArchive(in, error);
    QByteArray data = b.ABooks->FData.Bytes();
    // The section begins with its number of items as a 32-bit little-endian integer. A count of 1
    // is written back as 3, so a reader that trusts it looks for two items beyond the end of the
    // data.
    const int32_t count = qFromLittleEndian<int32_t>(data.constData());
    EXPECT_GE(count, 1);
    qToLittleEndian<int32_t>(count + 2, data.data());
    b.ABooks->FData.SetBytes(data);
    TMemoryStream out;
    b.WriteArchive(out);
    return out.Bytes();
}

// A correctly signed package whose archive does not read to its last item
// runs none of its statements: it is refused whole, again at the next run.
TEST_F(UpgradeInstall, AnArchiveThatDoesNotReadToItsEndRunsNoStatement)
{
    const QByteArray rates = Source->FullArchive(QStringLiteral("П1\nИ1"), true);
    // The number tells which part of the package gets the spoiled bytes: 0 is the main data, 1 the
    // corrections. Both have to be read through to the end before the first statement runs.
    const struct {
        const char *name;
        int section;
        QByteArray bytes;
    } cases[] = {
        {"a section saying more items than it holds", 0, WithMissingBooks(Source->FullArchive(QStringLiteral("П1"), true))},
        {"a bad rate in the middle of its section", 0, WithBadSecondRate(rates)},
        {"a correction whose bounds do not pair", 1,
         WithUnevenCorrection(Source->FullArchive(QStringLiteral("И1"), false))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &f : QDir(T.Folder()).entryList(QDir::Files))
            QFile::remove(QDir(T.Folder()).filePath(f));
        // Nothing is wrong with these statements, and they touch both databases. If they ran
        // before the archive had been checked, the comparison of the states would show their rows.
        auto u = TestPackage(TestGuid(1), QStringLiteral("5.8.0"), QDate(2024, 1, 1),
                             {QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (77, 'first')"),
                              QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (78, 'second')")},
                             {QStringLiteral("insert into FOLDERS (CODESELF, CODEPAR, NAME) values (777, 3, 'x')")});
        (c.section == 0 ? u->memData : u->memDataPopr).SetBytes(c.bytes);
        Write(*u, QStringLiteral("p"));
        const QStringList before = T.State();
        // A refusal leaves no record in UPGRADE, so the package is pending again. The second run
        // has to refuse it in the same way and again change nothing.
        for (int run = 0; run < 2; ++run) {
            for (const QString &f : T.ErrorFiles())
                QFile::remove(QDir(T.Docs()).filePath(f));
            const QStringList boxes = Run();
            EXPECT_EQ(T.State(), before) << "run " << run;
            ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
            EXPECT_NE(boxes[0], Success());
            const QStringList lines = T.ErrorLines();
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Ошибка в структуре обновления: "))) << lines[0].toStdString();
        }
    }
}

// The main data restores, then the corrections are refused by the database. The package must not
// be recorded, no correction may stay behind, and the button remains enabled because the package
// is still pending.
TEST_F(UpgradeInstall, ASectionThatFailsToRestoreIsRolledBackAndNotRecorded)
{
    const QByteArray good = Source->FullArchive(QStringLiteral("П1"), true);
    auto u = TestPackage(TestGuid(1), QStringLiteral("5.8.0"), QDate(2024, 1, 1));
    u->memData.SetBytes(good);
    u->memDataPopr.SetBytes(Source->FullArchive(QStringLiteral("И1"), false));
    Write(*u, QStringLiteral("a"));
    // A sound archive that the database refuses half-way.
    ExecCommit(T.Dm.DB, QStringLiteral("create exception E_TEST_POPR 'corrections refused'"));
    // The trigger refuses just the rows whose code starts with 00И1, the ones this package's
    // corrections bring. The archive therefore passes its check, and the failure comes in the
    // middle of the restoring.
    ExecCommit(T.Dm.DB, QStringLiteral("create trigger T_TEST_POPR for POPR before insert as "
                                       "begin if (new.CODE starting with '00И1') then exception E_TEST_POPR; end"));
    const QStringList boxes = Run();
    // The first box tells of the failed restoring at the moment it happens, with the database's
    // reason; the second is the closing message about the errors of the run.
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("corrections refused"))) << boxes[0].toStdString();
    EXPECT_NE(boxes[1], Success());
    EXPECT_TRUE(T.Installed().isEmpty());
    EXPECT_EQ(QueryRows(T.Dm.DB, QStringLiteral("select count(*) from POPR where CODE starting with '00И1'")),
              QStringList{"0"});
    const QStringList lines = T.ErrorLines();
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("(DATAPOPR)"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral("corrections refused"))) << lines[2].toStdString();
    EXPECT_TRUE(FindByName<QPushButton>(Window.get(), QStringLiteral("btnInstall"))->isEnabled());
}

// The archive of corrections with a bound of its last correction longer
// than the column that keeps it: the archive reads to its end, the
// database refuses the row (string right truncation) when it is written.
QByteArray WithOverlongBound(const QByteArray &archive)
{
    // The last correction is the one changed, so any before it have already been written when the
    // database refuses the row.
    return WithCorrections(archive, [](std::vector<std::unique_ptr<TPopravka>> &poprs) {
        ASSERT_FALSE(poprs.empty());
        const QString overlong = QStringLiteral("00И10009000000000000000000000");
        // The same value is added to both lists of bounds, so they keep equal lengths: A and B
        // become A;X and B;X. Extending one list alone would make the bounds uneven, and the
        // archive would be refused before any statement ran.
        poprs.back()->Obosnov1 += QLatin1Char(';') + overlong;
        poprs.back()->Obosnov2 += QLatin1Char(';') + overlong;
    });
}

// A sound package whose statements for both databases apply and whose
// first section restores, but whose last section the database refuses:
// nothing of it is kept, neither in the normative database nor in the
// projects one, and it stays pending, so the next run meets the same
// database it found. The user reads first what happened, in the language
// of the interface, then the database's own reason.
TEST_F(UpgradeInstall, APackageTheDatabaseRefusesHalfWayKeepsNothingAndSaysWhyInTheUsersLanguage)
{
    // Covers the Russian set by the fixture for the length of this test, so the expected texts
    // below are Ukrainian.
    ScopedLanguage uk(QStringLiteral("uk"));
    // The second statement changes the row made by the first, so the package's statements depend
    // on one another; undoing the package has to take back both, and the row in the projects
    // database too.
    auto u = TestPackage(TestGuid(1), QStringLiteral("5.8.0"), QDate(2024, 1, 1),
                         {QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (77, 'first')"),
                          QStringLiteral("update LISTBOOK set NAME = 'changed' where TPBOOK = 77")},
                         {QStringLiteral("insert into FOLDERS (CODESELF, CODEPAR, NAME) values (777, 3, 'x')")});
    u->memData.SetBytes(Source->FullArchive(QStringLiteral("П1"), true));
    u->memDataPopr.SetBytes(WithOverlongBound(Source->FullArchive(QStringLiteral("И1"), false)));
    Write(*u, QStringLiteral("p"));
    const QStringList before = T.State();
    // The second run shows that the first left nothing in the way: had the row 77 or a record in
    // UPGRADE stayed, the state or the messages would not be the same again.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        for (const QString &f : T.ErrorFiles())
            QFile::remove(QDir(T.Docs()).filePath(f));
        const QStringList boxes = Run();
        EXPECT_EQ(T.State(), before);
        ASSERT_EQ(boxes.size(), 2) << boxes.join(u'|').toStdString();
        // Ends with a line break because the technical part follows on its own line. The reason
        // must be found beyond the length of this sentence; if it is missing, indexOf gives -1 and
        // the check fails as well.
        const QString lead = QStringLiteral("Оновлення \"Пакет A000\" не встановлено, жодну з його змін не збережено.\n");
        EXPECT_TRUE(boxes[0].startsWith(lead + QStringLiteral("Помилка під час відновлення даних оновлення (DATAPOPR)")))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].indexOf(QStringLiteral("string right truncation")) > lead.size()) << boxes[0].toStdString();
        const QStringList lines = T.ErrorLines();
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0] + QLatin1Char('\n'), lead);
        EXPECT_TRUE(lines[2].contains(QStringLiteral("string right truncation"))) << lines[2].toStdString();
        EXPECT_TRUE(FindByName<QPushButton>(Window.get(), QStringLiteral("btnInstall"))->isEnabled());
    }
}

// A package whose statements change the structure of the database cannot
// run in one transaction (what such a statement makes is usable only once
// committed): its statements are committed one by one, and when the
// package then fails it is marked as partly installed, is not pending at
// the next check, and its statements do not run a second time.
TEST_F(UpgradeInstall, APartlyInstalledPackageIsMarkedAndNotRunAgain)
{
    // The insert uses the column that the first statement adds, so it can work only after that
    // statement has been committed. This is what makes the package one whose statements are kept
    // one by one.
    auto u = TestPackage(TestGuid(1), QStringLiteral("5.8.0"), QDate(2024, 1, 1),
                         {QStringLiteral("alter table LISTBOOK add EXTRA integer"),
                          QStringLiteral("insert into LISTBOOK (TPBOOK, NAME, EXTRA) values (77, 'first', 5)")});
    u->memDataPopr.SetBytes(WithOverlongBound(Source->FullArchive(QStringLiteral("И1"), false)));
    Write(*u, QStringLiteral("p"));
    const QStringList boxes = Run();
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'|').toStdString();
    const QString lead = QStringLiteral("Обновление \"Пакет A000\" установлено не полностью: часть его изменений уже "
                                        "сохранена в базе данных. Повторно оно не будет устанавливаться, пока "
                                        "администратор не удалит его отметку из таблицы UPGRADE.\n");
    EXPECT_TRUE(boxes[0].startsWith(lead)) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].indexOf(QStringLiteral("string right truncation")) > lead.size()) << boxes[0].toStdString();
    // QueryRows joins the columns of a row with a bar, so the expected row is the identifier, a
    // bar and the state. There is one row: the mark takes the place of the ordinary record.
    EXPECT_EQ(QueryRows(T.Dm.DB, QStringLiteral("select ID, STATE from UPGRADE")),
              QStringList{TestGuid(1) + QStringLiteral("|%1").arg(UpgradeStatePartly)});
    EXPECT_EQ(QueryRows(T.Dm.DB, QStringLiteral("select EXTRA from LISTBOOK where TPBOOK = 77")), QStringList{"5"});
    // The failed section is still rolled back as a whole; what stays of the package is the work of
    // its statements, here the new column and the row with 5 in it.
    EXPECT_EQ(QueryRows(T.Dm.DB, QStringLiteral("select count(*) from POPR")), QStringList{"0"});
    // The mark takes the package off the pending ones, so the button has nothing left to install.
    // After a full rollback it stays enabled instead.
    EXPECT_FALSE(FindByName<QPushButton>(Window.get(), QStringLiteral("btnInstall"))->isEnabled());

    List = std::make_unique<TCollBorvinaUpdate>();
    EXPECT_FALSE(List->LoadNewUpdates(T.Folder(), T.Dm.sqNdi, true)) << "not pending at the next check";
    EXPECT_EQ(RunList(), QStringList{Success()});
    // A second run of the statements would have added the row again or failed on the existing
    // column; one row and the success message together show that they ran once.
    EXPECT_EQ(QueryRows(T.Dm.DB, QStringLiteral("select count(*) from LISTBOOK where TPBOOK = 77")), QStringList{"1"});
}

// A package that writes in both databases is stored with two commits, the
// projects database's first. When the normative database then refuses its
// commit (a commit trigger that sees the package's record), the projects'
// part is stored already: the package is marked as partly installed, and
// the next check does not run its statements again.
TEST_F(UpgradeInstall, APackageWhoseLastCommitIsRefusedIsMarkedPartlyInstalled)
{
    Write(*TestPackage(TestGuid(1), QStringLiteral("5.8.0"), QDate(2024, 1, 1),
                       {QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (77, 'x')")},
                       {QStringLiteral("insert into FOLDERS (CODESELF, CODEPAR, NAME) values (777, 3, 'p')")}),
          QStringLiteral("p"));
    ExecCommit(T.Dm.DB, QStringLiteral("create exception E_TEST_COMMIT 'commit refused'"));
    // The trigger refuses the commit that would record the package with STATE 1. The mark for a
    // partly installed package has another state, so the later commit that stores the mark gets
    // through.
    ExecCommit(T.Dm.DB, QStringLiteral("create trigger T_TEST_COMMIT active on transaction commit as begin "
                                       "if (exists(select * from UPGRADE where ID = '%1' and STATE = 1)) "
                                       "then exception E_TEST_COMMIT; end")
                            .arg(TestGuid(1)));
    const QStringList boxes = Run();
    ASSERT_EQ(boxes.size(), 2) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Обновление \"Пакет A000\" установлено не полностью")))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("commit refused"))) << boxes[0].toStdString();
    EXPECT_EQ(QueryRows(T.Dm.DB, QStringLiteral("select ID, STATE from UPGRADE")),
              QStringList{TestGuid(1) + QStringLiteral("|%1").arg(UpgradeStatePartly)});
    // The refused commit takes the normative row with it, while the projects' row, committed
    // before, stays. The two checks together show the order of the two commits.
    EXPECT_TRUE(QueryRows(T.Dm.DB, QStringLiteral("select NAME from LISTBOOK where TPBOOK = 77")).isEmpty());
    EXPECT_EQ(QueryRows(T.Dm.DBProj, QStringLiteral("select NAME from FOLDERS where CODESELF = 777")), QStringList{"p"});

    List = std::make_unique<TCollBorvinaUpdate>();
    EXPECT_FALSE(List->LoadNewUpdates(T.Folder(), T.Dm.sqNdi, true)) << "not pending at the next check";
    EXPECT_EQ(RunList(), QStringList{Success()});
    EXPECT_EQ(QueryRows(T.Dm.DBProj, QStringLiteral("select count(*) from FOLDERS where CODESELF = 777")),
              QStringList{"1"});
}

// The server restarts between two statements of a package, or its
// administrator shuts the database down there: the work of the statement
// before is gone with the connection, so the package is neither recorded
// nor kept in part, though after a restart the statements after it run on
// a new connection; a shut database is named so. With the database back
// the next run installs it whole.
TEST(UpgradeInstallServed, AConnectionLostInTheMiddleOfAPackageKeepsNoneOfIt)
{
    TTestFirebirdServer server;
    // A machine without the server skips the test, but a server that is there and does not start
    // is a failure.
    if (server.Missing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Running()) << server.Error().toStdString();
    ScopedLanguage ru(QStringLiteral("ru"));
    const TDatabaseSet set = CreateDatabaseSet(QDir(server.DataFolder()).filePath(QStringLiteral("root")),
                                               DefaultSqlDir(), server.Account(), QString(), server.ServerText());
    TIBDatabase db;
    db.SetDatabaseName(server.Connection(set.Normative));
    db.SetAccount(server.Account());
    db.Open();
    TTestUpdateKey key;
    TScopedUpdateKey inForce(key.Public);
    const QString shutWording =
        QStringLiteral("База данных закрыта администратором для обслуживания. Повторите попытку позже.");
    const auto gfix = [&](const QStringList &args) {
        const QString error = server.Gfix(set.Normative, args);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    };
    // Both cases work on one database, and each ends with its package installed. The second
    // therefore needs its own package number and its own book codes, or it would find the traces
    // of the first.
    const struct {
        const char *Name;
        bool Shut;
        int Package;
        QStringList Books;
    } cases[] = {
        {"the server restarted", false, 1, {"77", "78", "79"}},
        {"the database shut", true, 2, {"87", "88", "89"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        QStringList sql;
        for (const QString &book : c.Books)
            sql << QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (%1, 'x')").arg(book);
        WriteSignedPackage(*TestPackage(TestGuid(c.Package), QStringLiteral("5.8.0"), QDate(2024, 1, 1), sql),
                           dir.path(), QStringLiteral("p"), key.Pem);

        TIBSQL ndi(db), ndi2(db);
        TUpgradeInstallLinks links;
        links.Migration.Ndi = &ndi;
        links.Migration.Ndi2 = &ndi2;
        links.Migration.ProgramFolder = dir.path();
        int steps = 0;
        links.ProgressStep = [&] {
            // The connection is lost at the second step, when the work of an earlier statement is
            // not yet committed. The counter is not set back, so the second installation goes on
            // from higher numbers and is not disturbed.
            if (++steps != 2)
                return;
            if (c.Shut) {
                // A full shut-down with a forced wait of 0 seconds drops the open connections at
                // once, so the installation loses its own in the middle of the package.
                gfix({QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"), QStringLiteral("0")});
                return;
            }
            server.Stop();
            ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        };
        // Lists the folder anew for each run, so whether the package is still pending is decided
        // by what the database holds and not by what an earlier list remembered.
        const auto install = [&] {
            TCollBorvinaUpdate list;
            list.LoadNewUpdates(dir.path(), ndi, true);
            return RunUpgradeInstall(list, links);
        };
        const QString books = QStringLiteral("select TPBOOK from LISTBOOK where TPBOOK between %1 and %2 order by TPBOOK")
                                  .arg(c.Books.first(), c.Books.last());

        const TUpgradeRunResult lost = install();
        // The database has to be back in normal mode before the queries below and the second
        // installation can connect to it.
        if (c.Shut)
            gfix({QStringLiteral("-online"), QStringLiteral("normal")});
        EXPECT_EQ(lost.Installed, 0);
        EXPECT_FALSE(
            lost.Errors.filter(QStringLiteral("Соединение с базой данных прервалось во время установки обновления: "))
                .isEmpty())
            << lost.Errors.join(u'\n').toStdString();
        // The wording about the administrator has to appear when the database was shut and must
        // not appear after a restart, so one comparison covers both cases.
        EXPECT_EQ(lost.Errors.filter(shutWording).isEmpty(), !c.Shut) << lost.Errors.join(u'\n').toStdString();
        EXPECT_TRUE(QueryRows(db, books).isEmpty());
        EXPECT_TRUE(QueryRows(db, QStringLiteral("select ID from UPGRADE where ID = '%1'").arg(TestGuid(c.Package)))
                        .isEmpty());

        const TUpgradeRunResult whole = install();
        EXPECT_EQ(whole.Installed, 1) << whole.Errors.join(u'\n').toStdString();
        // The query sorts by code and the codes of a case are listed in rising order, so equality
        // means that all three rows are there, once each.
        EXPECT_EQ(QueryRows(db, books), c.Books);
    }
}

// The update check names a refused package once, with why, also when
// nothing else in the folder is to be installed; the install run that
// follows does not name it again.
TEST_F(UpgradeInstall, TheUpdateCheckNamesARefusedPackageOnceWithWhy)
{
    const QString bad = Write(*TestPackage(TestGuid(1), QStringLiteral("5.8.0"), QDate(2024, 1, 1)), QStringLiteral("bad"));
    // The name is changed after signing, by one letter, so the header still reads as a package and
    // the signature is what no longer fits.
    WriteAllTo(bad, ReadAllOf(bad).replace(QStringLiteral("Пакет A000").toUtf8(), QStringLiteral("Пакет B000").toUtf8()));
    // Counts the boxes of a single check: the refused package must be named once, with its path
    // and the reason, whether or not something else is pending.
    const auto check = [&](bool pending) {
        TUpgradeBoxes boxes;
        EXPECT_EQ(HasPendingUpdates(T.Folder()), pending);
        ASSERT_EQ(boxes.Texts.size(), 1) << boxes.Texts.join(u'|').toStdString();
        EXPECT_EQ(boxes.Texts[0], QStringLiteral("Пакет обновления отклонен: ") + QDir::toNativeSeparators(bad) +
                                      QStringLiteral(": Подпись не соответствует содержимому"));
    };
    check(false);
    Write(*TestPackage(TestGuid(2), QStringLiteral("5.8.0"), QDate(2024, 3, 1),
                       {QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (78, 'good')")}),
          QStringLiteral("good"));
    check(true);
    EXPECT_EQ(Run(), QStringList{Success()});
    // The refused package still lies in the folder, but the check has named it already, so the run
    // leaves no error file for it.
    EXPECT_TRUE(T.ErrorFiles().isEmpty());
    EXPECT_EQ(T.Installed(), QStringList{TestGuid(2)});
}

TEST(UpgradeErrorFile, NameAndFallbacks)
{
    // The time 9:05 is written as 09-05: the parts are padded, which keeps the names in order of
    // time, and there is no colon, which Windows does not allow in file names.
    EXPECT_EQ(UpgradeErrorFileName(QDateTime(QDate(2026, 3, 7), QTime(9, 5))), QStringLiteral("borvina_update_2026-03-07_09-05.txt"));
    // The documents folder cannot take it: the save dialog is asked again
    // while its choice fails; a cancel writes to the temporary folder and
    // opens the file there instead of the message.
    ScopedLanguage ru(QStringLiteral("ru"));
    QTemporaryDir dir;
    TCollBorvinaUpdate list;
    TfmUpgradeInstall window(nullptr, 1, &list);
    window.ErrorFolder = dir.filePath(QStringLiteral("missing"));
    const QString chosen = dir.filePath(QStringLiteral("chosen.txt"));
    // The first answer lies in a folder that does not exist, so writing fails and the question
    // comes again; the second can be written. After that the list is empty, and the empty answer
    // given then stands for a cancel.
    QStringList asked{dir.filePath(QStringLiteral("no/such/place.txt")), chosen};
    int questions = 0;
    window.AskErrorFile = [&](QWidget *, const QString &suggested) {
        EXPECT_TRUE(suggested.startsWith(window.ErrorFolder));
        ++questions;
        return asked.isEmpty() ? QString() : asked.takeFirst();
    };
    QString opened;
    window.OpenFile = [&](const QString &f) { opened = f; };
    {
        // Kept in a block of its own so that it is gone before the next one is made and the boxes
        // of the two saves are not mixed.
        TUpgradeBoxes boxes;
        window.SaveExceptionsList({QStringLiteral("перший"), QStringLiteral("другий")});
        EXPECT_EQ(questions, 2);
        EXPECT_EQ(window.LastErrorFile(), chosen);
        EXPECT_EQ(QString::fromUtf8(ReadAllOf(chosen)), QStringLiteral("перший\nдругий\n"));
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_TRUE(boxes.Texts[0].endsWith(QDir::toNativeSeparators(chosen)));
    }
    TUpgradeBoxes boxes;
    window.SaveExceptionsList({QStringLiteral("третій")});
    EXPECT_TRUE(boxes.Texts.isEmpty());
    // LastErrorFile follows the fallback as well, so it names the file that was really written and
    // not the one suggested before.
    EXPECT_EQ(opened, window.LastErrorFile());
    EXPECT_TRUE(opened.startsWith(QDir(GetTempQVDir()).absolutePath())) << opened.toStdString();
    // This file is in the program's temporary folder and not in the test's own, so nothing else
    // here would delete it.
    QFile::remove(opened);
}

TEST_F(UpgradeInstall, ThePageAndTheListOfInstalledPackages)
{
    Write(*TestPackage(TestGuid(1), QStringLiteral("5.8.0"), QDate(2024, 1, 1)), QStringLiteral("a"));
    Run();
    TCollBorvinaUpdate installed;
    // False turns the selection round: the list now holds the package that the run above has
    // recorded.
    installed.LoadNewUpdates(T.Folder(), T.Dm.sqNdi, false);
    TfmUpgradeInstall window(nullptr, 1, &installed);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Список установленных обновлений"));
    // The window has not been shown yet, so isVisible would be false for any of its buttons.
    // Asking relative to the window tells whether the button itself is hidden.
    EXPECT_FALSE(FindByName<QPushButton>(&window, QStringLiteral("btnInstall"))->isVisibleTo(&window));
    const QString page = window.PageHtml();
    EXPECT_TRUE(page.contains(QStringLiteral("Ольвента - БОРВИНА")));
    EXPECT_TRUE(page.contains(QStringLiteral("версия 5.8.5")));
    EXPECT_TRUE(page.contains(QStringLiteral("Пакет A000"))) << "the package recorded";
    EXPECT_TRUE(page.contains(QStringLiteral("checkedExist.bmp")));
    // The page refers to the picture by its bare name, so the browser has to supply it itself. A
    // null image here would mean a page with a broken picture even though its text is right.
    const QImage picture =
        FindByName<QTextBrowser>(&window, QStringLiteral("HTMLViewer1"))->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("checkedExist.bmp"))).value<QImage>();
    EXPECT_FALSE(picture.isNull());
    // Nothing pending: closing asks nothing.
    window.show();
    TUpgradeBoxes boxes;
    window.close();
    ProcessEvents();
    EXPECT_TRUE(boxes.Texts.isEmpty());
    EXPECT_EQ(window.CloseFlag(), 0);
}

} // namespace
