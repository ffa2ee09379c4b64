// A calculation's report made on the test databases and shown through a
// recorded desktop handler: the stored copy, its language, a save written
// back (or reported with its file), the calculator window's report commands
// and the printing of a calculation from its project.

#include "GuiTestSupport.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UBuildClassCalc.h"
#include "UBuildClassReportSlots.h"
#include "UBuildClassReports.h"
#include "UCategoryReportHeaders.h"
#include "UClassBuildClass.h"
#include "UClassSmeta.h"
#include "UReportContainer.h"
#include "USmetaDocumentCategory.h"
#include "USmetaKinds.h"
#include "UWordReportViewer.h"
#include "UdmReport.h"
#include "UfmBuildClassCalc.h"
#include "WordDocument.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>

#include <functional>

namespace {

// Waits up to 5 s, letting events run, until the condition holds.
bool Eventually(const std::function<bool()> &condition)
{
    // The condition is tested before each wait of 50 ms, so one that already holds costs no time;
    // 100 rounds make the 5 seconds.
    for (int i = 0; i < 100; ++i) {
        if (condition())
            return true;
        // A plain sleep would not do: the file events and timers the condition depends on are
        // delivered only while the event loop runs.
        QTest::qWait(50);
    }
    // The last wait may be the one that made the condition true, so it is tested once more.
    return condition();
}

// Opens both test databases, makes a list with one kindergarten and points the shared report
// viewer at a temporary folder and at recording handlers. A request names the list, the project
// and the estimate; showing it stores a filled copy in the projects database, writes a file to the
// folder and ends up in Opened. A later save of that file comes back through WriteBack, and a
// failure ends up in Errors. The viewer and the slot table outlive a test, so the destructor has
// to reset both.
class ReportShow : public ::testing::Test {
protected:
    ReportShow() : Regional(QChar('.'), QChar(' ')), Reports(&Proj, &Ndi)
    {
        for (auto [db, path] : {std::pair{&Proj, Dbs.Projects()}, std::pair{&Ndi, Dbs.Normative()}}) {
            db->SetDatabaseName(path);
            db->SetAccount(DefaultIBAccount());
            db->Open();
        }
        TWordReportViewer &viewer = WordReportViewer();
        viewer.Folder = Files.path();
        // Records the path where the desktop would open the document; returning true reports
        // success to the viewer.
        viewer.OpenUrl = [this](const QUrl &url) {
            Opened << url.toLocalFile();
            return true;
        };
        viewer.ShowError = [this](const QString &text) { Errors << text; };
        // The viewer hands over a plain .docx, while the database keeps it behind a header, so it
        // is packed on the way. An exception thrown here is what the viewer turns into an error
        // message.
        viewer.WriteBack = [this](const QString &p, const QString &e, const QByteArray &docx) {
            Reports.WriteBack(p, e, PackReport(docx));
        };
        TBuildClassRow row;
        row.Set(TBcCol::Id, 1);
        row.Set(TBcCol::ObjectType, BuildClassSingle);
        row.Set(TBcCol::Objectname, QStringLiteral("Дитячий садок"));
        row.Set(TBcCol::ObjectCount, 1);
        row.Set(TBcCol::MinimumWage, 8647.0);
        row.Set(TBcCol::Remont, -1);
        TBuildClassCalc(0).BuildClassObjectCreate(row, List);
        // The request points at the list itself, so objects changed later are seen without setting
        // the request up again.
        Request.List = &List;
        Request.ProjectGuid = QStringLiteral("PROJECT");
        Request.EstimId = QStringLiteral("ESTIMATE");
    }
    ~ReportShow() override
    {
        // The handlers set up by the constructor capture this fixture. They are replaced before
        // the databases close, or a late file event would call into an object that is gone.
        TWordReportViewer &viewer = WordReportViewer();
        viewer.Forget();
        viewer.Folder.clear();
        viewer.WriteBack = nullptr;
        // Stubs that do nothing are left behind, so a later call neither reaches the real desktop
        // nor hits an empty function.
        viewer.OpenUrl = [](const QUrl &) { return true; };
        viewer.ShowError = [](const QString &) {};
        // CalculatorWindow puts functions into this table that capture the fixture too.
        BuildClassReportSlots() = TBuildClassReportSlots();
        Proj.Close();
        Ndi.Close();
    }
    // The calculator window of the list, its report commands bound to the
    // test databases.
    std::unique_ptr<TfmBuildClassCalc> CalculatorWindow()
    {
        // The window reaches the reports only through this shared table, so the table is filled
        // before the window is made.
        TBuildClassReportSlots &table = BuildClassReportSlots();
        table.HasReport = [this](const QString &p, const QString &e) { return Reports.GetReportLoaded(p, e); };
        table.ShowReport = [this](QWidget *owner, const TBuildClassReportRequest &r, bool fresh) {
            return ShowBuildClassReport(owner, Reports, r, fresh);
        };
        auto window = std::make_unique<TfmBuildClassCalc>(nullptr, 1, 0, nullptr, nullptr);
        window->Bind(&List, nullptr, {Request.ProjectGuid, Request.EstimId});
        return window;
    }
    // The filled copy in the projects database.
    std::unique_ptr<TWordDocument> StoredCopy()
    {
        // LoadCopy also returns the template number through this variable; it is not needed here.
        int id = -1;
        // The copy is read from the database on every call, which is why a polling condition can
        // use this method to wait for a save.
        return std::make_unique<TWordDocument>(UnpackReport(Reports.LoadCopy(Request.ProjectGuid, Request.EstimId, id)));
    }

    ScopedRegionalSettings Regional;
    TTestDatabases Dbs;
    TIBDatabase Proj;
    TIBDatabase Ndi;
    // Built on the addresses of the two databases, so it is declared after them and destroyed
    // before them.
    TdmReport Reports;
    QTemporaryDir Files;
    QStringList Opened;
    QStringList Errors;
    TCollBuildClass List;
    TBuildClassReportRequest Request;
};

TEST_F(ReportShow, FreshReportIsStoredFilledAndOpened)
{
    ASSERT_TRUE(ShowBuildClassReport(nullptr, Reports, Request, true));
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_TRUE(Opened.front().startsWith(Files.path()));
    EXPECT_TRUE(QFile::exists(Opened.front()));
    // The request's defaults lead to template 6, the Ukrainian one of variant 0.
    EXPECT_EQ(Reports.GetLangMsWordReportsByProjectId(Request.ProjectGuid, Request.EstimId), 6);
    // With a single object the report's main name is the object's own and not the heading for a
    // complex.
    EXPECT_EQ(StoredCopy()->Property(QStringLiteral("MainObjectName")), QStringLiteral("Дитячий садок"));
    EXPECT_TRUE(Errors.isEmpty());
}

// A damaged template, the main one or the block one, stops a fresh report
// from the calculator window before the stored copy is touched; the user
// is told in words, with the normal cursor, and the reader's reason goes
// to the log only.
TEST_F(ReportShow, ADamagedTemplateKeepsTheStoredCopy)
{
    ASSERT_TRUE(ShowBuildClassReport(nullptr, Reports, Request, true));
    // The window is made once a copy exists; without one the command would build at once and ask
    // nothing.
    const std::unique_ptr<TfmBuildClassCalc> window = CalculatorWindow();
    int id = -1;
    const QByteArray before = Reports.LoadCopy(Request.ProjectGuid, Request.EstimId, id);
    for (const int damaged : {6, 7}) {
        SCOPED_TRACE(damaged);
        const QByteArray good = Reports.LoadTemplate(damaged);
        const QByteArray docx = UnpackReport(good);
        // The shortened document is packed again, so the stored header and length are valid and
        // the damage lies inside the package.
        ExecCommit(Ndi, QStringLiteral("update REPORT set TEMPLATE = :B where ID = %1").arg(damaged),
                   PackReport(docx.left(docx.size() / 2)));
        // Starts as true so that the check below fails if the second box never shows.
        bool waitCursor = true;
        QString text;
        // The Ukrainian report of a stored copy is made anew after a
        // question.
        WithModal([&] { window->acReportUA->trigger(); },
                  [&](QWidget *question) {
                      // The handler of the second box is registered before the question is
                      // answered, because the answer starts the build that opens that box.
                      WhenNextModalShows(question, [&](QWidget *box) {
                          waitCursor = QApplication::overrideCursor() != nullptr;
                          text = BoxText(box);
                          Answer(box, IDOK);
                      });
                      Answer(question, IDYES);
                  });
        EXPECT_FALSE(waitCursor);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(text, Tr(QStringLiteral("Шаблон отчета поврежден; прежний отчет сохранен.")));
        EXPECT_EQ(Reports.LoadCopy(Request.ProjectGuid, Request.EstimId, id), before);
        EXPECT_EQ(id, 6);
        // The good template goes back, so that the second round has only the block template
        // damaged and does not stop at the main one.
        ExecCommit(Ndi, QStringLiteral("update REPORT set TEMPLATE = :B where ID = %1").arg(damaged), good);
    }
    // The one opening is that of the first, good report.
    EXPECT_EQ(Opened.size(), 1);
}

TEST_F(ReportShow, VariantTwoAfterVariantZeroHasItsOwnBuilderAndTemplates)
{
    ASSERT_TRUE(ShowBuildClassReport(nullptr, Reports, Request, true));
    EXPECT_EQ(Reports.GetLangMsWordReportsByProjectId(Request.ProjectGuid, Request.EstimId), 6);
    TBuildClassReportRequest second = Request;
    // Another estimate of the same project has no copy yet, so the report is built although no
    // fresh one is asked for.
    second.EstimId = QStringLiteral("ESTIMATE-2");
    second.TypeRascheta = 2;
    ASSERT_TRUE(ShowBuildClassReport(nullptr, Reports, second, false));
    EXPECT_EQ(Reports.GetLangMsWordReportsByProjectId(second.ProjectGuid, second.EstimId), 14);
    int id = -1;
    // StoredCopy reads the estimate of Request, so the second estimate's copy is loaded by hand.
    const TWordDocument copy(UnpackReport(Reports.LoadCopy(second.ProjectGuid, second.EstimId, id)));
    EXPECT_EQ(copy.Property(QStringLiteral("HiEcoDangerList1")), QStringLiteral("не встановлено."));
    EXPECT_TRUE(copy.Text().contains(QStringLiteral("ДСТУ 8855:2019")));
}

TEST_F(ReportShow, RussianCopyReopensInRussian)
{
    // Stores the bare Russian template, with no values filled in yet.
    Reports.CopyMsWordTemplate(12, Request.ProjectGuid, Request.EstimId);
    // The request asks for language 1, Ukrainian, but the template number of the stored copy
    // decides: 12 stays and is filled in Russian.
    Request.LangReport = 1;
    Request.TypeRascheta = 1;
    ASSERT_TRUE(ShowBuildClassReport(nullptr, Reports, Request, false));
    const auto copy = StoredCopy();
    EXPECT_EQ(Reports.GetLangMsWordReportsByProjectId(Request.ProjectGuid, Request.EstimId), 12);
    // This value comes from the builder and the title below from the template, so both halves are
    // shown to be Russian.
    EXPECT_EQ(copy->Property(QStringLiteral("CultureTypePrefix")), QStringLiteral("не угрожает"));
    EXPECT_TRUE(copy->Text().contains(QStringLiteral("ПОЯСНИТЕЛЬНАЯ ЗАПИСКА")));
}

TEST_F(ReportShow, SavesGoBackAndAFailedOneIsReportedWithItsFile)
{
    ASSERT_TRUE(ShowBuildClassReport(nullptr, Reports, Request, true));
    const QString path = Opened.front();
    QByteArray shown;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Each edit starts from these first bytes and not from the file, which is overwritten with
        // an unreadable fragment further down.
        shown = file.readAll();
    }
    // The user's word processor saves the document with an edit.
    const auto edit = [&](const QString &value) {
        TWordDocument doc(shown);
        doc.AddProperty(QStringLiteral("EditedByUser"), value);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(doc.Save());
    };
    edit(QStringLiteral("yes"));
    WordReportViewer().TakeSaves(); // nothing pending without a change event
    EXPECT_TRUE(Eventually([&] { return StoredCopy()->HasProperty(QStringLiteral("EditedByUser")); }));
    // A file that is not a .docx (a save half-written) is left alone.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("partial");
    }
    ProcessEvents();
    // Something that must not happen cannot be polled for, so the viewer gets a fixed 600 ms in
    // which it could wrongly store the fragment.
    QTest::qWait(600);
    // The fragment was neither stored nor reported as an error.
    EXPECT_EQ(StoredCopy()->Property(QStringLiteral("EditedByUser")), QStringLiteral("yes"));
    EXPECT_TRUE(Errors.isEmpty());
    // The copy is gone from the database: the save is reported with the file.
    ExecCommit(Proj, QStringLiteral("delete from PROJECTREPORT"));
    edit(QStringLiteral("again"));
    // With no copy left to update, WriteBack throws, and the viewer passes the failure on as a
    // message.
    ASSERT_TRUE(Eventually([&] { return !Errors.isEmpty(); }));
    // The message is HTML, so the path is looked for in its escaped form.
    EXPECT_TRUE(Errors.front().contains(path.toHtmlEscaped())) << Errors.front().toStdString();
}

TEST_F(ReportShow, CalculatorWindowBuildsAndOpensTheReport)
{
    {
        const std::unique_ptr<TfmBuildClassCalc> window = CalculatorWindow();
        EXPECT_FALSE(window->acReportOpen->isEnabled()) << "no stored copy yet";
        ASSERT_TRUE(window->acReportRU->isEnabled());
        // With no stored copy the command asks nothing, so it can be triggered directly; variant 0
        // in Russian gives template 8.
        window->acReportRU->trigger();
        ASSERT_EQ(Opened.size(), 1);
        EXPECT_EQ(Reports.GetLangMsWordReportsByProjectId(Request.ProjectGuid, Request.EstimId), 8);
        EXPECT_TRUE(window->acReportOpen->isEnabled());
        EXPECT_FALSE(window->acReportUA1817->isEnabled()) << "the law's templates belong to variant 1";
        // Rebuilding a stored copy asks first.
        WithModal([&] { window->acReportUA->trigger(); },
                  [](QWidget *box) {
                      EXPECT_TRUE(BoxText(box).contains(Tr(QStringLiteral("из шаблона по умолчанию."))));
                      Answer(box, IDNO);
                  });
        // After the answer No the Russian copy stays; a rebuild would have left 6.
        EXPECT_EQ(Reports.GetLangMsWordReportsByProjectId(Request.ProjectGuid, Request.EstimId), 8);
    }
}

TEST_F(ReportShow, PrintingACalculationOpensItsReport)
{
    // The registry of document kinds is shared by the whole process, so it is cleared before the
    // test and again at its end.
    ResetSmetaKinds();
    RegisterSmetaDocumentCategory();
    TCollSmetaDocument project;
    project.Guid = Request.ProjectGuid;
    auto made = project.CreateSmeta(tdCategory);
    // The plain pointer stays usable after the document moves into the project, since the move
    // passes on ownership and not the object itself.
    auto *calc = dynamic_cast<TSmetaDocumentCategory *>(made.get());
    // The same project and estimate as in Request, so that StoredCopy finds the report.
    calc->CodeSelf = Request.EstimId;
    calc->Num = QStringLiteral("7");
    calc->LangPrn = 1; // the report follows the document's print language
    TSmetaDocument &doc = *project.Add(std::move(made));
    const TCategoryReportHeaders headers = CategoryReportHeaders(project, doc);
    EXPECT_FALSE(CategoryReport(nullptr, Reports, project, doc, headers)) << "no objects, no report";
    calc->CollBuildClass().Assign(List);
    ASSERT_TRUE(CategoryReport(nullptr, Reports, project, doc, headers));
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_EQ(StoredCopy()->Property(QStringLiteral("EstimNumber")), QStringLiteral("7"));
    // Print language 1 picks the Ukrainian header.
    EXPECT_EQ(StoredCopy()->Property(QStringLiteral("LeftHeader")), headers.LeftHeaderUA);
    ResetSmetaKinds();
}

} // namespace
