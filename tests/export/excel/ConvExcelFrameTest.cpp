/*
 * Runs the export of an estimate to an .xls file from the request through to the finished dialog.
 * The fixture swaps the export's two hooks, the question for a file name and the final window, for
 * lambdas that answer from its fields and note what they were given, so ConvE1 runs without anyone
 * at the screen. Tests then compare those fields with what lies in a temporary directory. The
 * plain tests call the naming rule and both forms of SetStyle directly. The last test raises a
 * real signal in the middle of an export and therefore does so in a child process.
 */
#include "ExportFixtures.h"
#include "GuiTestSupport.h"
#include "ShutdownSignals.h"
#include "UShutdown.h"
#include "fmQVMessageBoxU.h"

#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include <csignal>

namespace {

// Write-only opening truncates, so the file ends up exactly `size` bytes long whatever it held
// before. A failed ASSERT_TRUE returns from this helper only; the calling test carries on with the
// failure recorded.
void WriteBytes(const QString &file, qsizetype size)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}

// A file that cannot be opened reads as an empty array, the same as a file of zero bytes. Tests
// that care about the difference check existence separately.
QByteArray ReadBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records the files the desktop is asked to open.
class TOpenRecorder : public QObject {
    Q_OBJECT
public:
    // The slot is passed by name as text, so renaming Open or taking it out of the slots section
    // would still compile but no longer receive the urls.
    TOpenRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    // The handler is registered for the whole process and points at this object, which is a local
    // of one test, so it has to go before the object does.
    ~TOpenRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList Opened;
public slots:
    // The url is turned back into a local path so that the list can be compared directly with a
    // dialog's RepName.
    void Open(const QUrl &url) { Opened << url.toLocalFile(); }
};

// The entry with the save dialog answering `chosen` (or cancelled when
// empty) and the final dialog recorded instead of shown.
class ConvExcelFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stands in for the save dialog: returning false means cancelled. Asked counts the
        // questions, which lets a test tell a cancelled export (1) from one refused before any
        // question (0).
        ConvExcelFileDialog = [this](QWidget *, const QString &, QString &fileName) {
            ++Asked;
            fileName = Chosen;
            return !Chosen.isEmpty();
        };
        // The dialog is only looked at during this call, so its state is copied into the fixture
        // for the checks that follow ConvE1.
        ConvExcelShowDialog = [this](TfmConvExcel &dialog) {
            Shown = true;
            Status = dialog.lb_caption->text();
            Bar = dialog.pbar->value();
            RepName = dialog.RepName;
        };
        Smeta.Num = QStringLiteral("1");
    }
    void TearDown() override
    {
        // Both lambdas capture this fixture, which is destroyed after the test. Left in place,
        // they would write into a dead object at the next export.
        ConvExcelFileDialog = {};
        ConvExcelShowDialog = {};
    }

    ScopedLanguage Russian{QStringLiteral("ru")};
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    QTemporaryDir Dir;
    TCollSmetaDocument Proj;
    // Built on the address of Proj, so it must stay declared after it; members are destroyed in
    // reverse order, and the estimate goes before its project.
    TSmetaDocumentBase Smeta{&Proj};
    QString Chosen;
    int Asked = 0;
    bool Shown = false;
    QString Status;
    // Starts at -1 so that the 0 read from a finished dialog cannot be mistaken for a field nobody
    // has set.
    int Bar = -1;
    QString RepName;
};


TEST(ConvExcelNames, TheContentDecidesTheExtension)
{
    // An .xls ending is kept in whatever case it was typed, an .xlsx ending in either case is
    // replaced, and a foreign ending stays with .xls added after it.
    const struct {
        const char *chosen, *written;
    } cases[] = {
        {"/tmp/smeta", "/tmp/smeta.xls"},
        {"/tmp/smeta.XLS", "/tmp/smeta.XLS"},
        {"/tmp/smeta.xlsx", "/tmp/smeta.xls"},
        {"/tmp/smeta.XlSx", "/tmp/smeta.xls"},
        {"/tmp/smeta.txt", "/tmp/smeta.txt.xls"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConvExcelFileName(QString::fromLatin1(c.chosen)), QString::fromLatin1(c.written)) << c.chosen;
}

TEST(ConvExcelStyles, BothFormsOfSetStyle)
{
    TCollSmetaDocument proj;
    TSmetaDocumentBase smeta{&proj};
    TPrintDoc &opt = *smeta.PrintOpt->Item(1);
    // Three fonts that differ in both name and size, so each expected row shows which entry a
    // style took: style 30 takes entry 0, styles 1 and 20 entry 1, style 11 entry 2. Styles 40,
    // 51, 60 and 99 expect Arial at 8 or 10, sizes that none of the entries has.
    opt.Fonts[0] = {QStringLiteral("Times New Roman"), 12};
    opt.Fonts[1] = {QStringLiteral("Arial"), 9};
    opt.Fonts[2] = {QStringLiteral("Courier New"), 8};
    TConvExcelContext ctx;
    ctx.Proj = &proj;
    ctx.SmDoc = &smeta;
    ctx.SmetaDocType = 1;
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *sheet = wb.AddSheet();
    int row = 0;
    // Hands out a cell not used before on each call, so that nothing set by an earlier style or
    // border code can leak into the next check.
    auto first = [&](int style, int border) {
        TvteXLSRange *r = sheet->GetRangeSp(0, row, 0, row);
        ++row;
        SetStyle(ctx, r, style, border);
        return r;
    };
    const struct {
        int style;
        TvteXLSHorizontalAlignmentType h;
        TvteXLSVerticalAlignmentType v;
        const char *font;
        int size;
        bool bold;
    } styles[] = {
        {1, vtexlHAlignCenter, vtexlVAlignTop, "Arial", 9, false},
        {20, vtexlHAlignCenter, vtexlVAlignTop, "Arial", 9, false},
        {11, vtexlHAlignRight, vtexlVAlignTop, "Courier New", 8, true},
        {30, vtexlHAlignCenter, vtexlVAlignCenter, "Times New Roman", 12, true},
        {40, vtexlHAlignCenter, vtexlVAlignTop, "Arial", 8, false},
        {51, vtexlHAlignLeft, vtexlVAlignCenter, "Arial", 10, true},
        {60, vtexlHAlignCenter, vtexlVAlignTop, "Arial", 8, false},
        {99, vtexlHAlignGeneral, vtexlVAlignBottom, "Arial", 10, false},
    };
    // The border code stays at 7 throughout, a value the border table below does not list; this
    // loop checks alignment, font and wrapping only.
    for (const auto &s : styles) {
        const TvteXLSRange *r = first(s.style, 7);
        EXPECT_EQ(r->HorizontalAlignment, s.h) << s.style;
        EXPECT_EQ(r->VerticalAlignment, s.v) << s.style;
        EXPECT_EQ(r->Font.Name, QString::fromLatin1(s.font)) << s.style;
        EXPECT_EQ(r->Font.Size, s.size) << s.style;
        EXPECT_EQ(r->Font.Bold(), s.bold) << s.style;
        EXPECT_TRUE(r->WrapText) << s.style;
    }
    // The flags stand for left, right, top and bottom. Code 3, for example, draws both sides and
    // the bottom but no top, while code 4 draws both sides and the top but no bottom.
    const struct {
        int border;
        bool left, right, top, bottom;
    } borders[] = {{0, 1, 1, 1, 1}, {1, 1, 1, 0, 0}, {2, 0, 0, 1, 1}, {3, 1, 1, 0, 1},
                   {4, 1, 1, 1, 0}, {5, 0, 0, 0, 1}, {6, 0, 0, 1, 0}, {10, 0, 0, 0, 0}};
    for (const auto &b : borders) {
        const TvteXLSRange *r = first(0, b.border);
        EXPECT_EQ(r->Borders[vtexlEdgeLeft].LineStyle == vtelsThin, b.left) << b.border;
        EXPECT_EQ(r->Borders[vtexlEdgeRight].LineStyle == vtelsThin, b.right) << b.border;
        EXPECT_EQ(r->Borders[vtexlEdgeTop].LineStyle == vtelsThin, b.top) << b.border;
        EXPECT_EQ(r->Borders[vtexlEdgeBottom].LineStyle == vtelsThin, b.bottom) << b.border;
    }

    TvteXLSRange *times = sheet->GetRangeSp(1, 0, 1, 0);
    // The form without a context takes its font from the numbers alone: 12 gives Times New Roman
    // and a thin top edge here, 14 is the size. The call with 9 below leaves the font name and the
    // top edge as they were.
    SetStyle(times, 3, 2, 12, 14, true);
    EXPECT_EQ(times->Font.Name, QStringLiteral("Times New Roman"));
    EXPECT_TRUE(times->Font.Bold());
    EXPECT_EQ(times->Font.Size, 14);
    EXPECT_EQ(times->HorizontalAlignment, vtexlHAlignCenter);
    EXPECT_EQ(times->VerticalAlignment, vtexlVAlignBottom);
    EXPECT_EQ(times->Borders[vtexlEdgeTop].LineStyle, vtelsThin);
    TvteXLSRange *kept = sheet->GetRangeSp(1, 1, 1, 1);
    SetStyle(kept, 0, 0, 9, 7, false);
    EXPECT_EQ(kept->Font.Name, QStringLiteral("Arial")) << "remainder 9 keeps the new range's font";
    EXPECT_FALSE(kept->Font.Bold());
    EXPECT_EQ(kept->HorizontalAlignment, vtexlHAlignGeneral);
    EXPECT_EQ(kept->Borders[vtexlEdgeTop].LineStyle, vtelsNone);
}

// A chosen ".xlsx" is written as ".xls"; the dialog comes up finished.
TEST_F(ConvExcelFrame, WritesTheWorkbookUnderTheNameItsContentNeeds)
{
    // The name is chosen with the ending that has to change, so the checks can show both that the
    // .xls exists and that nothing was left under the chosen name.
    Chosen = Dir.filePath(QStringLiteral("smeta.xlsx"));
    ConvE1(1, &Proj, &Smeta, nullptr);
    EXPECT_TRUE(Shown);
    EXPECT_EQ(RepName, Dir.filePath(QStringLiteral("smeta.xls")));
    EXPECT_TRUE(QFile::exists(RepName));
    EXPECT_FALSE(QFile::exists(Chosen));
    EXPECT_EQ(Status, QStringLiteral("Экспорт файла завершен"));
    // By the time the dialog is shown the bar has been put back to 0.
    EXPECT_EQ(Bar, 0);
    EXPECT_EQ(ReadXls(RepName)["sheets"][0]["name"], "Sheet1");
}

TEST_F(ConvExcelFrame, CancelledOrLockedTargetsWriteNothing)
{
    // An empty answer makes the hook return false, which is how a cancelled dialog looks to the
    // export.
    Chosen.clear();
    ConvE1(1, &Proj, &Smeta, nullptr);
    EXPECT_EQ(Asked, 1);
    EXPECT_FALSE(Shown);

    // Another program holds the file: its lock file lies beside it.
    Chosen = Dir.filePath(QStringLiteral("held.xls"));
    // Ten known bytes make any overwriting visible: they must survive the refused export, and the
    // later successful one must leave a longer file.
    WriteBytes(Chosen, 10);
    // The lock name is built from the file's own name, held.xls between ".~lock." and "#", and
    // must lie in the same directory.
    WriteBytes(Dir.filePath(QStringLiteral(".~lock.held.xls#")), 1);
    EXPECT_TRUE(ConvExcelFileLocked(Chosen));
    // The first function runs the export, the second inspects and answers the message box that the
    // export raises meanwhile.
    WithModal([&] { ConvE1(1, &Proj, &Smeta, nullptr); },
              [](QWidget *box) {
                  EXPECT_TRUE(BoxText(box).contains(QStringLiteral("Выбраный файл уже открыт")));
                  Answer(box, IDOK);
              });
    EXPECT_FALSE(Shown);
    EXPECT_EQ(ReadBytes(Chosen), QByteArray(10, 'x'));

    // An existing file that is not held is replaced without a question.
    QFile::remove(Dir.filePath(QStringLiteral(".~lock.held.xls#")));
    EXPECT_FALSE(ConvExcelFileLocked(Chosen));
    EXPECT_EQ(ReadBytes(Chosen), QByteArray(10, 'x')) << "the check leaves the file as it was";
    ConvE1(1, &Proj, &Smeta, nullptr);
    EXPECT_TRUE(Shown);
    EXPECT_GT(ReadBytes(Chosen).size(), 10);
}

TEST_F(ConvExcelFrame, DocumentsWithoutAnExportSaySoAndWriteNothing)
{
    Chosen = Dir.filePath(QStringLiteral("x.xls"));
    // No estimate is passed for these types, and Asked stays 0 over both runs: the refusal comes
    // before the question for a file name.
    for (int type : {12, 4}) {
        WithModal([&] { ConvE1(type, &Proj, nullptr, nullptr); },
                  [](QWidget *box) {
                      EXPECT_TRUE(BoxText(box).contains(QStringLiteral("нет экспорта")));
                      Answer(box, IDOK);
                  });
    }
    EXPECT_EQ(Asked, 0);
    EXPECT_FALSE(QFile::exists(Chosen));
}

// The branches of estimates take only their own kind of estimate; a wrong
// one ends the export before anything is written.
TEST_F(ConvExcelFrame, AnEstimateOfAnotherKindIsRefusedBeforeAnythingIsWritten)
{
    Chosen = Dir.filePath(QStringLiteral("x.xls"));
    for (int type : {2, 6, 7, 8}) {
        SCOPED_TRACE(type);
        EXPECT_THROW(ConvE1(type, &Proj, &Smeta, nullptr), EvteExcelError);
        EXPECT_FALSE(Shown);
        EXPECT_FALSE(QFile::exists(Chosen));
    }
}

// The open button takes a file of 4097 bytes or more for a workbook; a
// smaller one is reported as a failed export.
TEST_F(ConvExcelFrame, OpenButtonOpensOnlyARealWorkbook)
{
    // Has to exist before the first click, or the url would go to the real desktop.
    TOpenRecorder recorder;
    TfmConvExcel dialog(nullptr);
    dialog.RepName = Dir.filePath(QStringLiteral("small.xls"));
    // One byte below the limit, and 4097 further down is the first size accepted. The recorder
    // goes from no entry to one and stays at one once the file is removed.
    WriteBytes(dialog.RepName, 4096);
    WithModal([&] { dialog.btnExecClick(); },
              [](QWidget *box) {
                  EXPECT_EQ(BoxText(box), QStringLiteral("Ошибка при выводе документа"));
                  Answer(box, IDOK);
              });
    EXPECT_TRUE(recorder.Opened.isEmpty());
    WriteBytes(dialog.RepName, 4097);
    dialog.btnExecClick();
    EXPECT_EQ(recorder.Opened, QStringList{dialog.RepName});
    QFile::remove(dialog.RepName);
    dialog.btnExecClick();
    EXPECT_EQ(recorder.Opened.size(), 1) << "a missing file only closes the dialog";
}

// The fault this guards against: the export to MS Excel let the events
// through with no stop point, so a signal that came meanwhile waited for the
// whole export and its file, and a stop there would have gone past the
// export's caller. The signal goes through the program's handler while the
// export runs, lines left: the export ends there, writes no file and shows
// no window. A shut-down cannot be undone in a process: the run is in a
// child.
using ConvExcelFrameDeathTest = ConvExcelFrame;

TEST_F(ConvExcelFrameDeathTest, ASignalDuringTheExportEndsItAndWritesNothing)
{
    // In this style the child starts the test program afresh and runs this test up to the
    // EXPECT_EXIT, so the fixture and the lines added below are built again there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Chosen = Dir.filePath(QStringLiteral("stopped.xls"));
    // Enough lines to give the timer a chance to catch the bar below its middle. The list's total
    // is kept in step by hand, 400 times 100 making 40000.
    for (int i = 0; i < 400; ++i) {
        Smeta.Rasc->Add(std::make_unique<TExportLine>(QString::number(i + 1), QStringLiteral("Обмерные работы"), 100));
        Smeta.Rasc->FSummaBezNds += 100;
    }
    // Failures recorded inside the child would not reach the parent, so each check is counted and
    // the count decides how the child ends; exit code 0 is the one accepted. The handler must be
    // in place before the signal is raised, since SIGTERM by default ends the process at once.
    EXPECT_EXIT(
        {
            int failures = 0;
            TShutdownSignals handler([](int) { BeginShutdown(600000, 600000); });
            // Raised from the export's own pass of events, once its bar
            // has moved and lines are left.
            bool raised = false;
            QTimer signal;
            QObject::connect(&signal, &QTimer::timeout, [&] {
                // The export makes its own dialog, so it is looked up among the top-level windows.
                // The bar must have moved but not reached half: with a maximum of 401, values 1 to
                // 199 qualify.
                for (QWidget *window : QApplication::topLevelWidgets())
                    if (auto *dialog = dynamic_cast<TfmConvExcel *>(window);
                        dialog && !raised && dialog->pbar->value() > 0 &&
                        dialog->pbar->value() < dialog->pbar->maximum() / 2) {
                        // Set before the signal goes out, so a further timer event cannot raise it
                        // a second time.
                        raised = true;
                        ::raise(SIGTERM);
                    }
            });
            signal.start(0);
            ConvE1(1, &Proj, &Smeta, nullptr);
            failures += ChildCheck(raised, "the signal came while the export ran");
            failures += ChildCheck(ShutdownBegun(), "the shut-down begun");
            failures += ChildCheck(!Shown, "no window of a finished export");
            failures += ChildCheck(!QFileInfo::exists(Chosen), "no file written");
            ChildEndWith(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

#include "ConvExcelFrameTest.moc"

} // namespace
