// The batch printing dialog offscreen: the tree of a project's documents
// with their ticks, the footers and the print button following them, the
// options, a batch and a row preview on templates of the test, and the
// entry from the project structure.

#include "GuiTestSupport.h"
#include "RepExport.h"
#include "RepReport.h"
#include "SmetaTestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassPrintFR.h"
#include "UFReportCore.h"
#include "UfmFReport.h"
#include "UfmReportPackDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Drives the batch printing dialog over a project built in memory, with report templates written
// to a temporary folder. SetUp points the process-wide report folder and a model factory at test
// versions, and TearDown puts both back, so one test does not leak into the next. A test first
// adds its estimates with Est, then hands the project to the dialog, since the rows and initial
// ticks come from the project at that point. Results are read from the widgets, from the project's
// totals, or from the report window passed to a callback.
class ReportPackDialog : public SmetaTest {
protected:
    void SetUp() override
    {
        SmetaTest::SetUp();
        Proj = std::make_unique<TCollSmetaDocument>();
        Proj->SetDigCount(2);
        Proj->Num = QStringLiteral("П-7");
        Proj->Guid = GetNewId();
        Proj->NameStrojka = QStringLiteral("Житловий будинок");
        Proj->DopZat->Clear();
        QDir(Dir.path()).mkpath(QStringLiteral("report"));
        // The page counts differ on purpose, so a total tells which templates ran: 3 for the
        // contract price, 2 for the summary and 1 for each estimate.
        Put(QStringLiteral("04.rep"), Pages(3));
        Put(QStringLiteral("00.rep"), Pages(2));
        Put(QStringLiteral("06.rep"), Pages(1));
        // The contents page: its data band prints one row for each record of udSmet, with the
        // document's name on the left and its number on the right.
        Put(QStringLiteral("99.rep"), R"(<report><page width="210" height="297" left="20" top="15" right="10" bottom="10">
  <pageHeader name="PageHeader1" height="8"><memo name="mPageN" width="180" height="6" align="center">- [PageN] -</memo></pageHeader>
  <reportTitle height="14"><memo name="mTitle" width="180" height="10" align="center" font="Arial,14,bold">[NameSmeta]</memo></reportTitle>
  <masterData name="mdSmet" dataset="udSmet" height="7">
    <memo name="mRow" width="160" height="7">[udSmet.udSmetName]</memo>
    <memo name="mPage" left="160" width="20" height="7" align="right">[udSmet.udSmetPrSum]</memo>
  </masterData>
</page></report>)");
        // The override is global to the process, so the earlier value is kept for TearDown before
        // it is replaced.
        SavedFolder = ReportProgramFolderOverride();
        ReportProgramFolderOverride() = Dir.path();
        // The contract price gets a plain TClassPrintFR here, so the batch can prepare it from the
        // small template above; the list of estimates is ignored.
        ReportPackSeams().CreateClassPrintDogCena = [](TCollSmetaDocument &project,
                                                       const std::vector<TSmetaDocument *> &) {
            return std::unique_ptr<TReportParam>(std::make_unique<TClassPrintFR>(&project, nullptr, 4));
        };
    }
    void TearDown() override
    {
        // A default-constructed set of seams drops the lambda installed by SetUp.
        ReportPackSeams() = TReportPackSeams();
        ReportProgramFolderOverride() = SavedFolder;
        // The project goes before the base fixture is torn down, while whatever SmetaTest set up
        // still stands.
        Proj.reset();
        SmetaTest::TearDown();
    }
    // Builds a template of `count` page elements. Each has its own title and an mPageN header, and
    // since the only band is a short one on the last page, each element yields one prepared page:
    // Pages(3) gives three.
    static QByteArray Pages(int count)
    {
        QByteArray xml = "<report>";
        for (int i = 0; i < count; ++i) {
            xml += R"(<page width="210" height="297" left="20" top="15" right="10" bottom="10">
  <pageHeader name="PageHeader1" height="8"><memo name="mPageN" width="180" height="6" align="center">- [PageN] -</memo></pageHeader>
  <reportTitle height="12"><memo name="mTitle" width="180" height="8" font="Arial,12,bold">[FormaLong] [VarSmetaNum]</memo></reportTitle>)";
            // Only the last page carries the closing data band; with a count of 1 the first page
            // is also the last and gets it.
            if (i == count - 1)
                xml += R"(<masterData name="mdEndReport" height="2"/>)";
            xml += "</page>";
        }
        return xml + "</report>";
    }
    // Must return void because ASSERT_TRUE returns from the function it stands in. A failure here
    // leaves Put alone, not the SetUp that called it.
    void Put(const QString &name, const QByteArray &bytes)
    {
        QFile f(Dir.filePath(QStringLiteral("report/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Adds an estimate whose whole amount lies in one kind of cost, vzProj, so its total and its
    // sum by kind agree. The stub is returned for tests that need its CodeSelf.
    TStubSmeta &Est(int kind, double amount, const QString &num)
    {
        TStubSmeta &s = AddSmeta(*Proj, kind, num);
        s.Amount = amount;
        s.Sums[vzProj] = amount;
        s.Vidzatrat = vzProj;
        s.NameStrojka = QStringLiteral("Обстеження корпусу ") + num;
        return s;
    }
    // Empty when the variable is unset, and then no screenshot or PDF is written.
    static QString Shots() { return QString::fromLocal8Bit(qgetenv("BORVINA_SHOT_DIR")); }

    QTemporaryDir Dir;
    QString SavedFolder;
    std::unique_ptr<TCollSmetaDocument> Proj;
};

// The tree: the contract price and the summary at the top, the estimates
// under the summary; the ticks, the footers and the print button follow
// every change; the options enable each other and the zero prints exclude
// each other.
TEST_F(ReportPackDialog, TreeTicksFootersAndOptions)
{
    // Two estimates with money and one without: 1200 + 800.25 + 0 = 2000.25, the total expected
    // below.
    Est(tdObserve, 1200, QStringLiteral("1"));
    Est(tdObserve, 800.25, QStringLiteral("2"));
    Est(tdObserve, 0, QStringLiteral("3"));
    TfmReportPackDlg dialog;
    dialog.SetProject(Proj.get());
    dialog.show();
    ProcessEvents();
    QTreeView *grid = dialog.Grid();
    QAbstractItemModel *model = grid->model();
    ASSERT_EQ(model->rowCount(), 2);
    const QModelIndex summary = model->index(1, 0);
    ASSERT_EQ(model->rowCount(summary), 3);
    EXPECT_EQ(model->index(0, 1).data().toString(), "ДЦ");
    EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(summary.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model->index(2, 0, summary).data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << "a zero estimate";
    EXPECT_EQ(model->index(1, 5).data().toString(), "2 000,25");
    auto *print = FindByName<QPushButton>(&dialog, QStringLiteral("bbPrint"));
    auto *count = FindByName<QLabel>(&dialog, QStringLiteral("lbPrintCount"));
    auto *itogo = FindByName<QLabel>(&dialog, QStringLiteral("lbItogo"));
    EXPECT_TRUE(print->isEnabled());
    // Five rows in all: contract price, summary and three estimates. The contract price and the
    // zero estimate start unticked, which leaves three.
    EXPECT_EQ(count->text(), "3 з 5");
    EXPECT_TRUE(itogo->text().endsWith(QStringLiteral("2 000,25")));

    // Unticking the first estimate: the summary over the second one.
    ASSERT_TRUE(model->setData(model->index(0, 0, summary), Qt::Unchecked, Qt::CheckStateRole));
    // Only the summary and the second estimate stay ticked, so the total falls to 2000.25 - 1200 =
    // 800.25.
    EXPECT_EQ(count->text(), "2 з 5");
    EXPECT_TRUE(itogo->text().endsWith(QStringLiteral("800,25"))) << itogo->text().toStdString();
    EXPECT_EQ(model->index(1, 5).data().toString(), "800,25");
    // Space on the current row ticks it again.
    grid->setCurrentIndex(model->index(0, 1, summary));
    grid->setFocus();
    TypeKey(grid, Qt::Key_Space);
    EXPECT_EQ(count->text(), "3 з 5");
    // Insert toggles and moves to the next row.
    TypeKey(grid, Qt::Key_Insert);
    EXPECT_EQ(count->text(), "2 з 5");
    // Rows are counted through the tree from 0: contract price 0, summary 1, first estimate 2,
    // second estimate 3.
    EXPECT_EQ(dialog.CurrentRow(), 3);

    if (!Shots().isEmpty())
        dialog.grab().save(QDir(Shots()).filePath(QStringLiteral("batch-dialog.png")));

    auto *pageN = FindByName<QCheckBox>(&dialog, QStringLiteral("cbPrintPageN"));
    auto *sequential = FindByName<QCheckBox>(&dialog, QStringLiteral("cbSequentiallyNP"));
    auto *start = FindByName<QSpinBox>(&dialog, QStringLiteral("seStartNPage"));
    EXPECT_TRUE(pageN->isChecked());
    EXPECT_FALSE(start->isEnabled());
    sequential->setChecked(true);
    // The start number needs both boxes: sequential numbering enables it, and switching page
    // numbers off below disables it again although sequential was ticked.
    EXPECT_TRUE(start->isEnabled());
    pageN->setChecked(false);
    EXPECT_FALSE(sequential->isEnabled());
    EXPECT_FALSE(start->isEnabled());
    auto *zero = FindByName<QCheckBox>(&dialog, QStringLiteral("cbPrintSmetZero"));
    auto *zeroKoef = FindByName<QCheckBox>(&dialog, QStringLiteral("cbPrintSmetZeroKoef"));
    zero->setChecked(true);
    zeroKoef->setChecked(true);
    // The box ticked last wins, tried in both directions.
    EXPECT_FALSE(zero->isChecked());
    zero->setChecked(true);
    EXPECT_FALSE(zeroKoef->isChecked());

    // Closing gives the project its totals over all estimates again.
    dialog.reject();
    // The first estimate was still unticked at closing, so a total of 2000.25 shows that it was
    // recomputed and not left at 800.25.
    EXPECT_DOUBLE_EQ(Proj->FSummaAll, 2000.25);
}

// A project whose estimates are all zero opens with nothing ticked and
// nothing to print.
TEST_F(ReportPackDialog, AllZeroProjectPrintsNothing)
{
    Est(tdObserve, 0, QStringLiteral("1"));
    TfmReportPackDlg dialog;
    dialog.SetProject(Proj.get());
    EXPECT_FALSE(FindByName<QPushButton>(&dialog, QStringLiteral("bbPrint"))->isEnabled());
    // Three rows: contract price, summary and the one estimate. The dialog is never shown, so
    // SetProject alone must bring the footer and button up to date.
    EXPECT_EQ(FindByName<QLabel>(&dialog, QStringLiteral("lbPrintCount"))->text(), "0 з 3");
}

// "Печать": every ticked document in one report window in batch mode,
// numbered from 5 with the contents page last; a row's preview shows that
// document alone.
TEST_F(ReportPackDialog, BatchAndRowPreview)
{
    Est(tdObserve, 1200, QStringLiteral("1"));
    TfmReportPackDlg dialog;
    dialog.SetProject(Proj.get());
    // Needed for the contract price, which starts unticked.
    dialog.Pack().TickAll();
    FindByName<QCheckBox>(&dialog, QStringLiteral("cbSequentiallyNP"))->setChecked(true);
    FindByName<QSpinBox>(&dialog, QStringLiteral("seStartNPage"))->setValue(5);
    FindByName<QCheckBox>(&dialog, QStringLiteral("cbPrintContents"))->setChecked(true);
    int shown = 0;
    bool packet = false;
    int pages = 0, parts = 0;
    QStringList numbers;
    // Stands in for showing the window, so the test does not block; what the checks need is copied
    // to locals while the window is at hand.
    dialog.ShowReportWindow = [&](TfmFReport &window, bool isPacket) {
        ++shown;
        packet = isPacket;
        TPreparedPages &prepared = window.Report1().PreparedPages();
        pages = prepared.Count();
        parts = window.Core().RepPartParamList.Count();
        for (TPreparedPage &page : prepared.Pages())
            if (const TReportObject *o = page.FindObject(QStringLiteral("mPageN")))
                numbers << o->Text;
        if (isPacket && !Shots().isEmpty()) {
            const QString pdf = QDir(Shots()).filePath(QStringLiteral("batch.pdf"));
            // Both hooks replace interaction with the desktop: the file name is given without a
            // dialog, and opening the result merely reports success.
            window.AskSaveFileName = [pdf](QWidget *, const QString &, const QString &, const QString &) { return pdf; };
            window.OpenPath = [](const QString &) { return true; };
            // As the window in batch mode: the export opens its folder.
            window.Core().FPacketPrint = true;
            window.Export(reExportPDF);
        }
    };
    FindByName<QPushButton>(&dialog, QStringLiteral("bbPrint"))->click();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(packet);
    EXPECT_EQ(pages, 3 + 2 + 1 + 1) << "contract price, summary, estimate, contents";
    EXPECT_EQ(parts, 4);
    // Numbering runs on across documents: contract price 5 to 7, summary 8 and 9, estimate 10. The
    // contents page is left out of this comparison.
    EXPECT_EQ(numbers.mid(0, 6).join(QLatin1Char(',')), "- 5 -,- 6 -,- 7 -,- 8 -,- 9 -,- 10 -");
    // Row 1 is the summary, which starts after the three contract price pages: 5 + 3 = 8.
    EXPECT_EQ(dialog.Pack().Table.Row(1).mtePage, 8);
    EXPECT_FALSE(dialog.Pack().FPrinting);

    dialog.ShowReportWindow = [&](TfmFReport &window, bool isPacket) {
        ++shown;
        packet = isPacket;
        pages = window.Report1().PreparedPages().Count();
        parts = window.Core().RepPartParamList.Count();
    };
    dialog.PreviewRow(1);
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(packet);
    // The two pages of 00.rep, the summary's template; the ticks and the contents option still set
    // do not add to them.
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(parts, 0) << "a row preview registers no part";
}

// From the project structure: the dialog opens on the focused document;
// without a project nothing opens.
TEST_F(ReportPackDialog, OpensFromTheStructureOnTheFocusedDocument)
{
    TStubSmeta &focused = Est(tdObserve, 10, QStringLiteral("1"));
    // Without a project the call must return at once, as no handler is there to close a modal
    // dialog.
    DoPacketPrintOn(nullptr, nullptr, QString());
    EXPECT_EQ(fmReportPackDlg, nullptr);
    // The first callable blocks in the modal dialog; the second runs meanwhile and must close it,
    // here through bbExit, for the test to go on.
    WithModal([&] { DoPacketPrintOn(nullptr, Proj.get(), focused.CodeSelf); },
              [&](QWidget *dialog) {
                  ASSERT_EQ(dialog, fmReportPackDlg);
                  EXPECT_EQ(dialog->windowTitle(), "Пакетний друк");
                  // Row 2 is the estimate, after contract price 0 and summary 1, so the dialog
                  // found it by its CodeSelf.
                  EXPECT_EQ(fmReportPackDlg->CurrentRow(), 2);
                  FindByName<QPushButton>(dialog, QStringLiteral("bbExit"))->click();
              });
    EXPECT_EQ(fmReportPackDlg, nullptr);
}

} // namespace
