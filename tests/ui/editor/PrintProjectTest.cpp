// Printing from the project window with the chooser, the report engine,
// the own preview and the Word report replaced by recorders: which path a
// document of the fixture project takes, the question about untranslated
// coefficient names, the labour estimate numbered first, the
// consequence-class report and its failure message, and the print steps of
// the structure frame's dialogs.

#include "ProjectWindowSupport.h"
#include "IBDatabase.h"
#include "IBSQL.h"
#include "UClassPopravka.h"
#include "UClassPrint.h"
#include "UClassRascenkaManual.h"
#include "UClassRascenkaRazdel.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaManual.h"
#include "UFolderSummary.h"
#include "UMDICommands.h"
#include "UPrintDispatch.h"
#include "UPrintProject.h"

namespace {

// Fixture order: 0-2 form 2-П, 3 form 3-П, 4 from construction cost,
// 5 inspection, 6 automation, 7 expertise, 8 consequence class, 9 audit.
constexpr int ix2P = 0, ixSMR = 4, ixExpertiza = 7, ixCategory = 8, ixAuto = 9;

// Replaces the four outward steps of printing with recorders that append a line to Log, so a test
// reads both the path taken and the order of steps. The recorders capture this fixture and must
// not be called after it is gone.
class PrintProject : public ProjectWindow {
protected:
    PrintProject()
    {
        TEditorSeam &seam = EditorSeam();
        // Returns SubType as the user's choice; -1 plays a cancelled chooser.
        seam.SelectPrintDocument = [this](QWidget *, int typeDoc, TSmetaDocument *, int) {
            Log << QStringLiteral("chooser %1").arg(typeDoc);
            return SubType;
        };
        // The entry reads type/sub-type/norms and then the model number, so "report 90/3/ДСТУ
        // model 3" is document 90, sub-type 3, without the ДБН model.
        seam.ShowReport = [this](QWidget *, const TReportRequest &r) {
            Log << QStringLiteral("report %1/%2/%3 model %4")
                       .arg(r.TypeDoc)
                       .arg(r.SubType)
                       .arg(r.Dbn ? "ДБН" : "ДСТУ")
                       .arg(int(r.Model));
        };
        seam.ShowPreview = [this](QWidget *, int typeDoc, TCollSmetaDocument &, TSmetaDocument *) {
            Log << QStringLiteral("preview %1").arg(typeDoc);
        };
        // Logs the right header, which carries the project and calculation numbers, and returns
        // CategoryBuilt so that a test can play a report that failed.
        seam.CategoryReport = [this](QWidget *, TCollSmetaDocument &, TSmetaDocument &,
                                     const TCategoryReportHeaders &h) {
            Log << QStringLiteral("word ") + h.RightHeader;
            return CategoryBuilt;
        };
    }
    // Prints the node (-1: the project) under the method, answering the
    // boxes in order.
    QStringList Print(int index, int method, std::vector<int> answers = {})
    {
        // A change of method marks the estimates changed.
        if (Proj().get_TypeSmeta() != method)
            Proj().set_TypeSmeta(method);
        // Cleared after the method is set, so the returned log holds only what printing itself
        // did.
        Log.clear();
        // The cast gives both branches one pointer type, since the project and an estimate are
        // different classes.
        ISmeta *node = index < 0 ? static_cast<ISmeta *>(&Proj()) : Proj().GetItem(index);
        AnswerEach(std::move(answers), [&] { PrintDocOn(node, *Window); });
        return Log;
    }

    int SubType = 0;
    bool CategoryBuilt = true;
    QStringList Log;
};

// The rows share one open project, and the method left by one row carries over to the next, where
// Print sets it only if it differs.
TEST_F(PrintProject, EachDocumentTakesThePathOfItsMethodAndTheChoice)
{
    struct Case {
        const char *name;
        int index;
        int method;
        int subType;
        QStringList log;
    };
    // The chooser entry comes first wherever a chooser is shown, and a cancelled one leaves it as
    // the only entry. In the first row the 5 is never used, as the ДБН project has no chooser.
    // Construction cost with sub-type 2 is reported as sub-type 0, so only model 7 tells it from
    // the plain document.
    const Case cases[] = {
        {"project, ДБН: own preview, no chooser", -1, 0, 5, {"preview 0"}},
        {"project, ДСТУ", -1, 1, 2, {"chooser 0", "report 0/2/ДСТУ model 0"}},
        {"project, chooser cancelled", -1, 3, -1, {"chooser 0"}},
        {"2-П of a ДБН project: own preview whatever chosen", ix2P, 0, 3, {"chooser 1", "preview 1"}},
        {"2-П under method 2, checking form", ix2P, 2, 3, {"chooser 1", "report 90/3/ДСТУ model 3"}},
        {"2-П under method 5, form 3-На", ix2P, 5, 4, {"chooser 1", "report 91/4/ДСТУ model 4"}},
        {"2-П, chooser cancelled", ix2P, 2, -1, {"chooser 1"}},
        {"construction cost of a ДБН project: ДБН model", ixSMR, 0, 0, {"chooser 3", "report 3/0/ДБН model 1"}},
        {"construction cost, sub-type 2", ixSMR, 1, 2, {"chooser 3", "report 3/0/ДСТУ model 7"}},
        {"expertise, sub-type 5: own preview", ixExpertiza, 1, 5, {"chooser 8", "preview 8"}},
        {"audit under method 4", ixAuto, 4, 6, {"chooser 12", "report 12/6/ДСТУ model 9"}},
        {"consequence class: Word report, no chooser", ixCategory, 1, 0, {"word П-1_Р КПиКС_9"}},
    };
    Open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SubType = c.subType;
        EXPECT_EQ(Print(c.index, c.method), c.log);
    }
    // The command prints the focused node: here the project.
    Proj().set_TypeSmeta(0);
    // The command is given no node, so the focus has to be set first. The last row left method 1,
    // and the method goes back to 0 to get the preview without a chooser.
    Window->Frame()->SetFocusedDocument(Proj().Guid);
    Log.clear();
    DispatchMDICommand(*Window, 1100);
    EXPECT_EQ(Log, QStringList{"preview 0"});
    // No node: nothing at all.
    Log.clear();
    // A null node has to end printing before the chooser or any output step is reached.
    PrintDocOn(nullptr, *Window);
    EXPECT_TRUE(Log.isEmpty());
}

TEST_F(PrintProject, WithoutTheChooserTheDocumentItselfIsPrinted)
{
    // A missing chooser is not a cancelled one: printing goes on with sub-type 0, so 2-П under
    // method 2 gives "report 1/0" where a cancel would give no report.
    EditorSeam().SelectPrintDocument = nullptr;
    const struct {
        const char *name;
        int index;
        int method;
        QStringList log;
    } cases[] = {
        {"2-П of a ДБН project", ix2P, 0, {"preview 1"}},
        {"2-П under method 2", ix2P, 2, {"report 1/0/ДСТУ model 2"}},
        {"project under method 1", -1, 1, {"report 0/0/ДСТУ model 0"}},
        {"construction cost of a ДБН project", ixSMR, 0, {"report 3/0/ДБН model 1"}},
    };
    Open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Print(c.index, c.method), c.log);
    }
}

// A program without the report window still prints what the report
// window would: the own preview shows the document (the form the user chose
// has no own printer there, so the document itself).
TEST_F(PrintProject, WithoutTheReportWindowTheOwnPreviewPrintsTheDocument)
{
    EditorSeam().ShowReport = nullptr;
    // The checking form under method 2 is reported as document 90 when there is a report window;
    // here it falls back to preview 1, the requested document. A cancelled chooser still stops
    // before the fallback.
    const struct {
        const char *name;
        int index;
        int method;
        int subType;
        QStringList log;
    } cases[] = {
        {"project under method 1", -1, 1, 0, {"chooser 0", "preview 0"}},
        {"2-П under method 5", ix2P, 5, 0, {"chooser 1", "preview 1"}},
        {"2-П, checking form", ix2P, 2, 3, {"chooser 1", "preview 1"}},
        {"construction cost of a ДБН project", ixSMR, 0, 0, {"chooser 3", "preview 3"}},
        {"2-П, chooser cancelled", ix2P, 2, -1, {"chooser 1"}},
    };
    Open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SubType = c.subType;
        EXPECT_EQ(Print(c.index, c.method), c.log);
    }
}

// The question depends on two settings together, the print language and the full-names option, and
// is put before the chooser opens.
TEST_F(PrintProject, UntranslatedCoefficientNamesAreAskedAboutOnlyWithFullNames)
{
    Open();
    auto &smeta = static_cast<TSmetaDocumentBase &>(*Proj().GetItem(ix2P));
    // A line whose correction has a Russian name only.
    auto note = std::make_unique<TRascenkaNote>();
    note->SetObosnov(QStringLiteral("П1-1-1"));
    auto correction = std::make_unique<TPopravka>();
    // Only index 0 is filled, so the name is missing once LangPrn is 1.
    correction->Name[0] = QStringLiteral("Поправка");
    note->Poprav->Add(std::move(correction));
    smeta.Rasc->Add(std::move(note));
    Proj().LangPrn = 1;
    // The options are changed through this pointer between prints, and each following print has to
    // see the new value.
    TPrintDoc *print = smeta.getCurrentPrintOpt();
    ASSERT_NE(print, nullptr);

    print->IsPrintKoefsFullNames = false;
    EXPECT_EQ(Print(ix2P, 0), (QStringList{"chooser 1", "preview 1"}));
    print->IsPrintKoefsFullNames = true;
    // Answering No leaves the log empty: not even the chooser was opened.
    EXPECT_EQ(Print(ix2P, 0, {IDNO}), QStringList());
    EXPECT_EQ(Print(ix2P, 0, {IDYES}), (QStringList{"chooser 1", "preview 1"}));
    // In the language the names exist in, nothing is asked.
    Proj().LangPrn = 0;
    // The full-names option is still on here, so the language alone removes the question.
    EXPECT_EQ(Print(ix2P, 0), (QStringList{"chooser 1", "preview 1"}));
}

TEST_F(PrintProject, ALabourEstimateIsNumberedBeforeItPrints)
{
    Open();
    auto smeta = std::make_unique<TSmetaDocumentManual>(&Proj());
    smeta->CodeSelf = GetNewId();
    // The starting numbers are out of order and one is blank, so keeping or sorting the old values
    // could not give 1, 2, 3.
    for (const char *num : {"7", "", "3"}) {
        auto line = std::make_unique<TRascenkaManual>(smeta->FTypeCalc3P);
        line->Num = QString::fromLatin1(num);
        smeta->Rasc->Add(std::move(line));
    }
    // Taken before the move below, which empties the smart pointer; from then on the project holds
    // the estimate and this reference reaches it.
    TSmetaDocumentManual &manual = *smeta;
    Proj().Add(std::move(smeta));
    Proj().set_TypeSmeta(1);
    SubType = 5;
    Log.clear();
    // Print takes an index into the project, while this estimate is at hand as an object, so the
    // log is cleared and the call made directly.
    PrintDocOn(&manual, *Window);
    // The simplified form prints as sub-type 1.
    EXPECT_EQ(Log, (QStringList{"chooser 2", "report 2/1/ДСТУ model 5"}));
    QStringList nums;
    for (int i = 0; i < manual.Rasc->GetCount(); ++i)
        nums << manual.Rasc->GetItem(i)->Num;
    // Numbers follow the position of the line: "7" becomes 1, the blank becomes 2 and "3" stays 3.
    EXPECT_EQ(nums, (QStringList{"1", "2", "3"}));
}

TEST_F(PrintProject, AConsequenceClassReportMarksTheCalculationOrTellsWhatIsMissing)
{
    Open();
    TSmetaDocument &calc = *Proj().GetItem(ixCategory);
    calc.Num = QStringLiteral("КП-1");
    // Set before the two marks are reset, because a change of method marks estimates as changed.
    // Print then finds the method already at 1 and leaves the marks alone, so what is checked
    // below comes from printing.
    Proj().set_TypeSmeta(1);
    calc.StateDoc = 0;
    calc.ParamModify = false;
    CategoryBuilt = false;
    // The single IDOK closes the failure message. A report that was not built must leave the state
    // and the changed mark as they were.
    EXPECT_EQ(Print(ixCategory, 1, {IDOK}), QStringList{"word П-1_Р КПиКС_КП-1"});
    EXPECT_EQ(calc.StateDoc, 0);
    EXPECT_FALSE(calc.ParamModify);

    // The state is still 0 after the failed attempt, so the 2 expected below can come only from
    // the successful report.
    CategoryBuilt = true;
    EXPECT_EQ(Print(ixCategory, 1), QStringList{"word П-1_Р КПиКС_КП-1"});
    EXPECT_EQ(calc.StateDoc, 2);
    EXPECT_TRUE(calc.ParamModify);
    EXPECT_EQ(Focused(), &calc);
}

TEST_F(PrintProject, TitleLinesOfTheWordReportNameTheProjectOrTheOrder)
{
    Open();
    TSmetaDocument &calc = *Proj().GetItem(ixCategory);
    // Thirty characters, longer than the header takes: the right headers keep 26 of them, while
    // EstimNumber keeps the whole number.
    calc.Num = QString(30, QLatin1Char('9'));
    Proj().ZakazNum = QStringLiteral("З-5");
    TPrintDoc *print = calc.getCurrentPrintOpt();
    for (int title : {0, 1}) {
        SCOPED_TRACE(title);
        if (print)
            print->PrintTitle = title;
        const TCategoryReportHeaders h = CategoryReportHeaders(Proj(), calc);
        // Title 1 puts the order number in front and title 0 the project number. Without print
        // options there is no title to set, and the project number is expected in both passes.
        const QString number = title && print ? QStringLiteral("З-5") : QStringLiteral("П-1");
        EXPECT_EQ(h.EstimNumber, calc.Num);
        EXPECT_EQ(h.RightHeader, number + QStringLiteral("_Р КПиКС_") + QString(26, QLatin1Char('9')));
        EXPECT_EQ(h.RightHeaderUa, number + QStringLiteral("_Р КН(В)_") + QString(26, QLatin1Char('9')));
        // Only the ending is compared, and it is spelled differently in the two languages. The
        // version text is fixed here, so it has to change together with the one in the headers.
        EXPECT_TRUE(h.LeftHeader.endsWith(QStringLiteral("версия 5.8.5")));
        EXPECT_TRUE(h.LeftHeaderUA.endsWith(QStringLiteral("версія 5.8.5")));
    }
}

TEST_F(PrintProject, TheDialogsPrintStepsReachTheWindowThatShowsTheEstimate)
{
    // Binds the print steps in ProjectSeam, so it has to run before they are copied into the list
    // below.
    BindEditorPrinting();
    Open();
    Proj().set_TypeSmeta(1);
    SubType = 0;
    const std::pair<int, const char *> cases[] = {
        {ixSMR, "chooser 3"}, {ixExpertiza, "chooser 8"}, {ixAuto, "chooser 12"}};
    // Runs parallel to cases: the iterator moves on once per row, so both lists must keep the same
    // order and length.
    const auto printers = {ProjectSeam().PrintSMR, ProjectSeam().PrintExpertiza, ProjectSeam().PrintAuto};
    auto printer = printers.begin();
    for (const auto &[index, chooser] : cases) {
        SCOPED_TRACE(chooser);
        Log.clear();
        ASSERT_TRUE(*printer);
        (*printer++)(*Proj().GetItem(index));
        // Stops the test on an empty log, since front() may not be called on an empty list.
        ASSERT_FALSE(Log.isEmpty());
        // Only the first entry matters here: the chooser's document number shows that the step
        // found the window and passed on the right estimate.
        EXPECT_EQ(Log.front(), QString::fromUtf8(chooser));
    }
    // An estimate no window shows prints nothing.
    TCollSmetaDocument other;
    // This estimate belongs to a separate collection that is open in no window, so the step that
    // printed construction cost above must now do nothing.
    other.Add(other.CreateSmeta(tdSMR));
    Log.clear();
    ProjectSeam().PrintSMR(*other.GetItem(0));
    EXPECT_TRUE(Log.isEmpty());
}

TEST_F(PrintProject, TheFolderSummaryGoesToTheReportWindowAsDocumentEleven)
{
    BindEditorPrinting();
    ASSERT_TRUE(ProjectSeam().PrintFolder);
    TFolder *requested = nullptr;
    // Replaces the fixture's recorder to look at the request itself: a folder summary carries the
    // folder but no project and no estimate.
    EditorSeam().ShowReport = [&](QWidget *, const TReportRequest &r) {
        EXPECT_EQ(r.Model, TReportModel::PrintFolder);
        EXPECT_EQ(r.TypeDoc, 11);
        EXPECT_EQ(r.Project, nullptr);
        EXPECT_EQ(r.Smeta, nullptr);
        requested = r.Folder;
    };
    TIBDatabase db;
    TIBSQL unused(db);
    TFolder folder(40, unused, unused, 1, nullptr);
    ProjectSeam().PrintFolder(nullptr, folder);
    // Also proves that the handler ran. If it had not, the pointer would still be null and the
    // checks inside it would have been skipped unnoticed.
    EXPECT_EQ(requested, &folder);
    // Without a report window nothing happens.
    EditorSeam().ShowReport = nullptr;
    // The step has to notice the empty handler and return without calling it.
    ProjectSeam().PrintFolder(nullptr, folder);
}

} // namespace
