// The project window as the program's start-up binds it: an estimate of a
// ДБН project prints into the own preview on the system's printer, a
// document type without a printed form says so there; the properties grid
// chooses the design stage in the stage dialog; "Смета на АСУТП" creates
// an automation estimate through its composition dialog.

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "UBorvinaProgram.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaStadii.h"
#include "UClassTypeAndConst.h"
#include "UEditorSeam.h"
#include "UPrintProject.h"
#include "UProjectSeam.h"
#include "UfmProject.h"
#include "UfrProjectBase.h"
#include "UfrSmetaASUTP.h"
#include "UClassSmetaASUTP.h"
#include "UClassSmetaDocumentBase.h"
#include "UKoeffInit.h"
#include "Util.h"
#include "unPreview.h"
#include "UfmConvExcel.h"
#include "ExcelReadBack.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// What the preview showed when it came up.
struct TSeenPreview {
    // Each starting value differs from what a working preview reports, so a field the callback did
    // not reach fails its check and cannot pass by accident: Type stays at -1 while the tests
    // expect 1 or 6.
    bool Opened = false;
    QWidget *Owner = nullptr;
    int Type = -1;
    TCollSmetaDocument *Proj = nullptr;
    TSmetaDocument *Doc = nullptr;
    int Pages = 0;
    bool SaysNoPrinter = false;
};

// Gives each test a shown project window over a project of type 0 with two estimates, Smeta2P
// (tdBase) and Observe (tdObserve). The window takes over the project, so tests reach it through
// Window->Project(), and the two estimate pointers are plain references into it. Dialogs are
// modal, so tests pass the action and a callback to WithModal; the callback inspects the dialog
// and has to close it before the action can return.
class ProgramProjectWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The links bind the project window's seams as the program does.
        Links = BorvinaMainFormLinks();
        // The project is filled while the fixture still holds it. The move into TfmProject below
        // leaves proj empty, so later changes have to go through the window.
        auto proj = std::make_unique<TCollSmetaDocument>();
        proj->set_TypeSmeta(0);
        proj->Name = QStringLiteral("Школа");
        Smeta2P = proj->Add(proj->CreateSmeta(tdBase));
        Smeta2P->Num = QStringLiteral("2-1");
        Observe = proj->Add(proj->CreateSmeta(tdObserve));
        Window = std::make_unique<TfmProject>(std::move(proj), QString());
        Window->resize(900, 600);
        Window->show();
        ProcessEvents();
    }
    // The window goes first, while the seams it may call are still bound. The seams are global, so
    // replacing them with default objects keeps this test's bindings from reaching the next one.
    void TearDown() override
    {
        Window.reset();
        EditorSeam() = TEditorSeam();
        ProjectSeam() = TProjectSeam();
    }
    // Prints the node from the window and closes the preview it opens.
    TSeenPreview Print(ISmeta *node)
    {
        // The callback fills this local by reference while the print call is still running, so it
        // has to outlive WithModal.
        TSeenPreview seen;
        // Kept as a named function because it has two uses: called directly when the preview is
        // the first dialog, or queued for the dialog that follows the form chooser.
        const std::function<void(QWidget *)> look = [&](QWidget *dialog) {
                      auto *preview = dynamic_cast<TfmPreview *>(dialog);
                      if (!preview) {
                          // A wrong dialog is recorded as a failure and still closed, because
                          // leaving it open would keep the modal call from returning.
                          ADD_FAILURE() << "not the preview: " << dialog->metaObject()->className();
                          dialog->close();
                          return;
                      }
                      seen.Opened = true;
                      seen.Owner = preview->parentWidget();
                      seen.Type = preview->TipDocumenta();
                      seen.Proj = preview->CurProj();
                      seen.Doc = preview->CurDoc();
                      // CountPages is one less than the number wanted here: 0 gives one page. A
                      // preview without pages is expected to give less than 1, which means a
                      // negative CountPages.
                      seen.Pages = preview->MyPages().CountPages + 1;
                      auto *none = preview->findChild<QLabel *>(QStringLiteral("lblNoPrinter"));
                      // A missing label counts as no message. isVisible also depends on the parent
                      // window being shown, so this has to be read before the preview is closed.
                      seen.SaysNoPrinter = none && none->isVisible();
                      preview->close();
        };
        // An estimate asks for its printed form first: the document itself.
        WithModal([&] { PrintDocOn(node, *Window); },
                  [&](QWidget *dialog) {
                      // The chooser is recognised by its object name, which does not depend on the
                      // interface language. Any other dialog is handed to look at once, which
                      // reports it if it is not the preview.
                      if (dialog->objectName() != QLatin1String("fmSelectPrintDocument")) {
                          look(dialog);
                          return;
                      }
                      // Armed before the click, because the click on btOk is what leads to the
                      // preview. Armed afterwards, the callback would come too late to close it.
                      WhenNextModalShows(dialog, look);
                      FindByName<QPushButton>(dialog, QStringLiteral("btOk"))->click();
                  });
        return seen;
    }

    // The tests compare Russian captions such as "Печать документа". As a member this is
    // constructed before SetUp runs, so the window is already built in that language.
    ScopedLanguage Language{QStringLiteral("ru")};
    TMainFormLinks Links;
    std::unique_ptr<TfmProject> Window;
    // Not owned here: both pointers refer to estimates inside the window's project and must not be
    // used once TearDown has reset Window.
    TSmetaDocument *Smeta2P = nullptr;
    TSmetaDocument *Observe = nullptr;
};

TEST_F(ProgramProjectWindow, PrintsAnEstimateOfADbnProjectInTheOwnPreview)
{
    // The preview is reached through a seam bound in SetUp. Checking it first separates a missing
    // binding from a failure in printing.
    ASSERT_TRUE(EditorSeam().ShowPreview);
    const TSeenPreview seen = Print(Smeta2P);
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.Owner, Window.get());
    EXPECT_EQ(seen.Type, 1);
    EXPECT_EQ(seen.Proj, Window->Project());
    EXPECT_EQ(seen.Doc, Smeta2P);
    EXPECT_GE(seen.Pages, 1);
    EXPECT_FALSE(seen.SaysNoPrinter) << "form 2-П has its printer";
}

// The structure tree's pop-up menu prints the focused document as the main
// window's "Печать документа" does.
TEST_F(ProgramProjectWindow, TheTreesPopupMenuPrintsTheFocusedDocument)
{
    TfrProjectBase *frame = Window->Frame();
    ASSERT_NE(frame, nullptr);
    // The tree is focused by CodeSelf, so an estimate that has none yet needs an identifier before
    // SetFocusedDocument can tell it apart.
    if (Smeta2P->CodeSelf.isEmpty())
        Smeta2P->CodeSelf = GetNewId();
    frame->SetFocusedDocument(Smeta2P->CodeSelf);
    ProcessEvents();
    // Looked up by object name and not by caption, so that the caption can be checked on its own
    // below.
    QAction *print = nullptr;
    for (QAction *a : frame->DocMenu()->actions())
        if (a->objectName() == QStringLiteral("actPrintDoc"))
            print = a;
    ASSERT_NE(print, nullptr) << "the pop-up menu has no print command";
    EXPECT_EQ(print->text(), QStringLiteral("Печать документа"));
    // Stays null when no preview appears or another dialog comes up, so the final comparison with
    // Smeta2P covers those cases too.
    const TSmetaDocument *printed = nullptr;
    const auto look = [&](QWidget *dialog) {
        if (auto *preview = dynamic_cast<TfmPreview *>(dialog))
            printed = preview->CurDoc();
        dialog->close();
    };
    // The estimate asks for its printed form first: the document itself.
    WithModal([&] { print->trigger(); },
              [&](QWidget *dialog) {
                  if (dialog->objectName() != QLatin1String("fmSelectPrintDocument")) {
                      look(dialog);
                      return;
                  }
                  WhenNextModalShows(dialog, look);
                  FindByName<QPushButton>(dialog, QStringLiteral("btOk"))->click();
              });
    EXPECT_EQ(printed, Smeta2P);
}

// "Печать документа" of the project (the summary) and of an estimate of
// each kind that prints in the own preview opens the preview, whose
// "Экспорт" writes the shown document's workbook.
TEST_F(ProgramProjectWindow, ThePreviewExportsTheShownDocumentToAWorkbook)
{
    // SetUp binds the window's links but does not make this call. It comes before the check of
    // ConvE, which the export relies on.
    BorvinaProgramParts().BindModel();
    ASSERT_TRUE(ConvE);
    TCollSmetaDocument &proj = *Window->Project();
    auto add = [&proj](TTypeDoc type, const QString &num) {
        TSmetaDocument *smeta = proj.Add(proj.CreateSmeta(type));
        smeta->Num = num;
        return smeta;
    };
    TSmetaDocument *manual = add(tdManual, QStringLiteral("3-1"));
    TSmetaDocument *asutp = add(tdASUTP, QStringLiteral("А-1"));
    TSmetaDocument *expertiza = add(tdExpertiza, QStringLiteral("Э-1"));
    // SetUp leaves this estimate without a number; the title "КОШТОРИС №О-1" looked for in its
    // workbook needs one.
    Observe->Num = QStringLiteral("О-1");
    // Identities, so that each document can be focused in the structure.
    proj.SetNewProject();
    // Three estimates were added after the window was built, so the frame loads the project again.
    // This has to follow SetNewProject, since it passes the project's Guid, and the table of cases
    // below copies the identifiers as well.
    Window->Frame()->LoadProject(proj.Guid, 1, QString(), true);
    QTemporaryDir dir;
    QString chosen;
    // Stands in for the file dialog and answers as a user who confirms. It holds chosen by
    // reference, so each round sets the path before it triggers the export.
    ConvExcelFileDialog = [&chosen](QWidget *, const QString &, QString &fileName) {
        fileName = chosen;
        return true;
    };
    QStringList written;
    // Records the report name in place of showing the export dialog, which would otherwise wait
    // for a user. The order of the entries follows the order of the cases.
    ConvExcelShowDialog = [&written](TfmConvExcel &dialog) { written << dialog.RepName; };
    const struct {
        QString guid;
        int type;
        const char *file;
        const char *title;
    } cases[] = {
        {proj.Guid, 0, "svod.xls", "СВОДНАЯ СМЕТА"},
        {Smeta2P->CodeSelf, 1, "smeta.xlsx", "СМЕТА №2-1"},
        {manual->CodeSelf, 2, "form3p.xls", "СМЕТА №3-1"},
        {Observe->CodeSelf, 6, "observe.xls", "КОШТОРИС №О-1"},
        {asutp->CodeSelf, 7, "asutp.xls", "СМЕТА №А-1"},
        {expertiza->CodeSelf, 8, "expertiza.xls", "Расчет стоимости государственной экспертизы № Э-1"},
    };
    QStringList expected;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        chosen = dir.filePath(QString::fromLatin1(c.file));
        // The expected name goes through ConvExcelFileName as well, so the test does not spell out
        // how a chosen name such as smeta.xlsx is turned into the written one.
        expected << ConvExcelFileName(chosen);
        Window->Frame()->SetFocusedDocument(c.guid);
        // Declared inside the loop so that each round starts at -1; a type left over from the
        // previous document cannot satisfy the check.
        int type = -1;
        const std::function<void(QWidget *)> exportShown = [&](QWidget *dialog) {
            if (auto *preview = dynamic_cast<TfmPreview *>(dialog))
                type = preview->TipDocumenta();
            auto *button = dialog->findChild<QToolButton *>(QStringLiteral("spExport"));
            EXPECT_TRUE(button && button->isEnabled());
            // EXPECT_TRUE records a failure but does not stop the callback, so the pointer still
            // needs its own test before the click.
            if (button)
                button->click();
            dialog->close();
        };
        // An estimate asks for its printed form first: the document itself.
        WithModal([&] { Window->PrintDoc(); },
                  [&](QWidget *dialog) {
                      if (dialog->objectName() != QLatin1String("fmSelectPrintDocument")) {
                          exportShown(dialog);
                          return;
                      }
                      WhenNextModalShows(dialog, exportShown);
                      FindByName<QPushButton>(dialog, QStringLiteral("btOk"))->click();
                  });
        EXPECT_EQ(type, c.type);
    }
    // Both hooks are global and refer to locals of this test. They are cleared before the next
    // ASSERT, because a failing ASSERT returns at once and would leave them pointing at destroyed
    // variables.
    ConvExcelFileDialog = {};
    ConvExcelShowDialog = {};
    // Equal lists mean equal length and order, which is what lets the loop below use the same
    // index for written and cases.
    ASSERT_EQ(written, expected);
    for (int i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        const nlohmann::json book = ReadXls(written[i]);
        ASSERT_TRUE(book.is_object());
        bool found = false;
        // Searches the first sheet for a text cell that begins with the title. A prefix is enough,
        // so "СМЕТА №2-1" is also found when more text follows it in the cell; numeric cells are
        // skipped.
        for (const auto &cell : book["sheets"][0]["cells"])
            if (cell["value"].is_string() &&
                QString::fromStdString(cell["value"].get<std::string>()).startsWith(QString::fromUtf8(cases[i].title)))
                found = true;
        EXPECT_TRUE(found) << cases[i].title;
    }
}

TEST_F(ProgramProjectWindow, ADocumentTypeWithoutAPrintedFormSaysSoInThePreview)
{
    // The inspection estimate prints in the own preview; without its
    // printer routine the preview says it has none.
    const TPrinterRoutine *routine = PreviewPrinterOf(6);
    ASSERT_NE(routine, nullptr);
    // A copy, not the pointer, because the loop registers an empty routine under the same type.
    // The copy is what the first round registers and what is put back after the loop.
    const TPrinterRoutine inspection = *routine;
    for (bool registered : {true, false}) {
        SCOPED_TRACE(registered);
        RegisterPreviewPrinter(6, registered ? inspection : TPrinterRoutine());
        const TSeenPreview seen = Print(Observe);
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(seen.Type, 6);
        EXPECT_EQ(seen.Doc, Observe);
        EXPECT_EQ(seen.SaysNoPrinter, !registered);
        // Compares two truth values, so it checks both directions: at least one page with the
        // routine registered, and fewer than one without it.
        EXPECT_EQ(seen.Pages >= 1, registered);
    }
    RegisterPreviewPrinter(6, inspection);
}

TEST_F(ProgramProjectWindow, ChoosesTheDesignStageOfTheEstimateOrTheProject)
{
    const auto &choose = ProjectSeam().StadiiDlg;
    ASSERT_TRUE(choose);
    TCollSmetaDocument &proj = *Window->Project();
    // Fills the project's own list of stages, which the "project" case shows and which the count
    // check below needs to be the longer one.
    TCollSmetaStadii::InitFromListStadiiView(*proj.get_Stadii());
    // The estimate has stages of its own, fewer than the project's.
    TCollSmetaStadii &own = *Smeta2P->get_Stadii();
    own.Clear();
    for (int id : {41, 42, 43}) {
        auto stage = std::make_unique<TSmetaStadii>();
        stage->idStadii = id;
        own.Add(std::move(stage));
    }
    // The estimate has three stages. If the project had three too, the row count could not show
    // which of the two lists the dialog had loaded.
    ASSERT_GT(proj.get_Stadii()->Count(), own.Count());
    const struct {
        const char *name;
        TSmetaDocument *smeta;
        // The list the dialog is expected to show. A null smeta asks for the project's stages, a
        // given one for the estimate's own.
        TCollSmetaStadii *stages;
        bool confirm;
    } cases[] = {
        {"estimate, confirmed", Smeta2P, Smeta2P->get_Stadii(), true},
        {"project, confirmed", nullptr, proj.get_Stadii(), true},
        {"estimate, cancelled", Smeta2P, Smeta2P->get_Stadii(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at the first stage, while the callback selects the second row. For the estimate,
        // id goes in as 41 and comes back as 42 when confirmed, or stays 41 when cancelled.
        int id = c.stages->Item(0)->idStadii;
        int rows = -1;
        bool chosen = false;
        WithModal([&] { chosen = choose(Window.get(), c.smeta, proj, id, 0); },
                  [&](QWidget *dialog) {
                      auto *tree = FindByName<QTreeWidget>(dialog, QStringLiteral("vtKoef"));
                      rows = tree->topLevelItemCount();
                      // The row is changed in the cancelled case too; otherwise an unchanged id
                      // would not prove that closing the dialog discards the selection.
                      tree->setCurrentItem(tree->topLevelItem(1));
                      if (c.confirm)
                          FindByName<QPushButton>(dialog, QStringLiteral("btnOK"))->click();
                      else
                          dialog->close();
                  });
        EXPECT_EQ(rows, c.stages->Count()) << "the stages of the document";
        EXPECT_EQ(chosen, c.confirm);
        EXPECT_EQ(id, c.stages->Item(c.confirm ? 1 : 0)->idStadii);
    }
}

TEST_F(ProgramProjectWindow, CreatesAnAutomationEstimateThroughItsCompositionDialog)
{
    TCollSmetaDocument &proj = *Window->Project();
    // Taken before the dialog opens. Items are counted from zero and the new estimate is appended,
    // so the old count is also its index.
    const int count = proj.GetCount();
    WithModal([&] { Window->Project_SmetaASUTPAdd(); },
              [&](QWidget *dialog) {
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Создание сметы на АСУТП"));
                  FindByName<QLineEdit>(dialog, QStringLiteral("e_Num"))->setText(QStringLiteral("А-1"));
                  FindByName<QLineEdit>(dialog, QStringLiteral("e_Name"))->setText(QStringLiteral("Котельня"));
                  // Ticks the box for the third table and leaves the first alone; the checks below
                  // expect seven rows in Table3 and none in Table1.
                  FindByName<QCheckBox>(dialog, QStringLiteral("chbox_t3"))->setChecked(true);
                  FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
              });
    ASSERT_EQ(proj.GetCount(), count + 1);
    auto *made = dynamic_cast<TSmetaASUTP *>(proj.GetItem(count));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Num, QStringLiteral("А-1"));
    EXPECT_EQ(made->NameStrojka, QStringLiteral("Котельня"));
    EXPECT_EQ(made->Table1->Count(), 0);
    EXPECT_EQ(made->Table3->Count(), 7);
    // The filled table alone gets the price list's coefficient.
    ASSERT_EQ(made->Table3->Koef->Count(), 1);
    // Compared by code, so the check names which coefficient was added and not merely that there
    // is one.
    EXPECT_EQ(made->Table3->Koef->GetItem(0)->Code, KoeffASUTPSmetaCode);
    EXPECT_EQ(made->Table1->Koef->Count(), 0);

    // Opened, it shows its one table with its parts on page 5.
    Window->SetSmetaGuid(made->CodeSelf);
    EXPECT_EQ(Window->ActivePage(), pgAsutp);
    auto *frame = dynamic_cast<TfrSmetaASUTP *>(Window->PageWidget(pgAsutp));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->RascTree()->topLevelItemCount(), 1);
    // The same seven as in Table3: the single top-level item stands for the table and its children
    // for the rows.
    EXPECT_EQ(frame->RascTree()->topLevelItem(0)->childCount(), 7);
}

// Property 29, the method of inspection: on a form-2-П estimate the grid's
// edit button opens its pick dialog (with the cost per man-day), and the
// chosen method goes into the estimate. The form-3-П pick, bound beside it,
// shows the methods without their costs.
TEST_F(ProgramProjectWindow, ThePropertyOfTheInspectionMethodOpensItsDialog)
{
    TfrProjectBase *frame = Window->Frame();
    ASSERT_NE(frame, nullptr);
    // Shared by both dialogs, which have the same title and tree and differ in whether column 2,
    // the cost, is shown. It picks the third row, index 2, which both callers expect to come back
    // as vinspTool.
    const auto pick = [](QWidget *dialog, bool costShown) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбор показателя стоимости за 1 чел.-день"));
        auto *tree = FindByName<QTreeWidget>(dialog, QStringLiteral("vtKoef"));
        EXPECT_EQ(tree->isColumnHidden(2), !costShown);
        tree->setCurrentItem(tree->topLevelItem(2));
        FindByName<QPushButton>(dialog, QStringLiteral("btnOK"))->click();
    };

    if (Smeta2P->CodeSelf.isEmpty())
        Smeta2P->CodeSelf = GetNewId();
    frame->SetFocusedDocument(Smeta2P->CodeSelf);
    ProcessEvents();
    QTreeWidget *grid = frame->PropGrid();
    QTreeWidgetItem *row = nullptr;
    // Rows are matched by the property number stored in the first column's data under Qt::UserRole
    // + 1, so neither the caption nor the position of the row matters.
    for (int r = 0; r < grid->topLevelItemCount(); ++r)
        if (grid->topLevelItem(r)->data(0, Qt::UserRole + 1).toInt() == 29)
            row = grid->topLevelItem(r);
    ASSERT_NE(row, nullptr);
    // PropEditButton takes no argument, so the property to edit has to be made the current row
    // beforehand.
    grid->setCurrentItem(row, 1);
    // The checks inside pick run only if a dialog appears. Without this flag, a button that opens
    // nothing would skip them silently.
    bool opened = false;
    WithModal([&] { frame->PropEditButton(); },
              [&](QWidget *dialog) {
                  opened = true;
                  pick(dialog, true);
              });
    EXPECT_TRUE(opened) << "the dialog is bound at start-up";
    EXPECT_EQ(dynamic_cast<TSmetaDocumentBase *>(Smeta2P)->GetVidInspection(), vinspTool);
    EXPECT_EQ(Smeta2P->StateDoc, 2);

    ASSERT_TRUE(ProjectSeam().VidInspection3PDlg);
    int kind = 0;
    bool chosen = false;
    // Reset, because the value left by the grid's dialog would otherwise satisfy the check for
    // this second one.
    opened = false;
    // Calls the seam directly, without the grid. The choice comes back through kind, and the
    // return value tells whether it was confirmed.
    WithModal([&] { chosen = ProjectSeam().VidInspection3PDlg(Window.get(), kind, 0); },
              [&](QWidget *dialog) {
                  opened = true;
                  pick(dialog, false);
              });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(kind, vinspTool);
}

} // namespace
