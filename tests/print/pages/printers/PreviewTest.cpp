// The print preview offscreen on a fake printer of 254 dots per inch (one
// pixel per 0.1 mm): the printer's page, zoom texts, page navigation, the
// layout passes after the print settings and the printer setup, the export
// hook, a document type without a printer, and printing through the print
// dialog into a recording sink.
#include "FakeDC.h"
#include "TestSupport.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaASUTP.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaObserve.h"
#include "UClassSmetaExpertiza.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"
#include "UClassSmetaManual.h"
#include "UfmPrint.h"
#include "prvctrl.h"
#include "unPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A4 at 254 dpi with 5 mm offsets and the printable area the test gives.
TDeviceCaps Caps(int horzRes, int vertRes)
{
    // The paper size 2100 by 2970 stands before the printable size. Caps(2000, 2870) therefore
    // leaves 2100 - 50 - 2000 = 50, or 5 mm, beyond the printable area on the right, and the same
    // at the foot.
    return TDeviceCaps{254, 254, 50, 50, 2100, 2970, horzRes, vertRes};
}

// Plays the printer for the form without opening a system dialog or touching a device. The form
// owns it, while the test steers it through SetupTurnsTo and reads FOrientation and Recorder back
// through a raw pointer.
class TFakePrinter : public IPreviewPrinter {
public:
    TFakePrinter()
    {
        // 10000 dots per metre are 10000 * 0.0254 = 254 dots per inch, so the paint device agrees
        // with the resolution that Caps() reports.
        Image.setDotsPerMeterX(10000);
        Image.setDotsPerMeterY(10000);
    }
    TDeviceCaps Caps() override { return Page; }
    QPaintDevice *Device() override { return &Image; }
    int Orientation() const override { return FOrientation; }
    // A value other than 0 or 1 is ignored and the former orientation stays.
    void SetOrientation(int orientation) override
    {
        if (orientation == 0 || orientation == 1)
            FOrientation = orientation;
    }
    // Plays the setup dialog's answer: with SetupTurnsTo at 0 or more the orientation is taken
    // over and true returned, as if accepted; a negative value leaves it alone and returns false,
    // as if cancelled.
    bool Setup(QWidget *) override
    {
        if (SetupTurnsTo >= 0)
            FOrientation = SetupTurnsTo;
        return SetupTurnsTo >= 0;
    }
    // Each call makes a new sink that the caller owns. The recorded jobs stay in the printer's
    // Recorder, so the test can still read them after the sink is gone.
    std::unique_ptr<IPrintSink> Sink(const TFontec &) override
    {
        return std::make_unique<TForward>(Recorder);
    }

    // Forwards to the recorder the test keeps.
    class TForward : public IPrintSink {
    public:
        // Holds a reference to the printer's recorder, so the sink must not be used after the
        // printer is destroyed.
        explicit TForward(TRecordingSink &to) : To(to) {}
        void BeginJob() override { To.BeginJob(); }
        IPrintDC &BeginPage() override { return To.BeginPage(); }
        void EndPage() override { To.EndPage(); }
        void EndJob() override { To.EndJob(); }
        TRecordingSink &To;
    };

    // The leading colons are needed: inside the class the member Caps() hides the free function of
    // the same name.
    TDeviceCaps Page = ::Caps(2000, 2870);
    QImage Image{1, 1, QImage::Format_RGB32};
    int FOrientation = 0;
    // The outcome of the next Setup(): 0 or 1 is the orientation it turns to, -1 means the dialog
    // is cancelled.
    int SetupTurnsTo = -1;
    TRecordingSink Recorder;
};

// A document type of the tests: five pages, each drawing its number.
constexpr int FivePages = 11;

// Sets up a small project with one estimate and a five-page document type whose layout routine
// notes its calls. Tests open a form with Open(), work its widgets by object name, and judge the
// result by the form's state, the fake printer and Widths.
class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.TypeSmeta = tdBase;
        Smeta.Num = QStringLiteral("2-1-7");
        Proj.FDigCount = 2;
        // The routine captures this fixture, so TearDown has to replace it before the fixture goes
        // away.
        RegisterPreviewPrinter(FivePages, [this](TPrLayout &lay, IPrintDC &, TCollSmetaDocument &, TSmetaDocument *,
                                                  int32_t, int32_t, int32_t w, int32_t, int32_t, int32_t) {
            // One width is added per layout pass, so Widths.size() tells the tests how many times
            // the pages were laid out.
            Widths.push_back(w);
            for (int i = 1; i <= 5; ++i) {
                lay.MyPages.NewPage();
                lay.MyPages.Text(0, 0, 100, 50, QString::number(i), 0);
            }
        });
    }
    void TearDown() override
    {
        // The routine and the two hooks live outside the fixture but capture it or a test's local
        // variables. Left in place, a preview opened by a later test could call into destroyed
        // objects.
        RegisterPreviewPrinter(FivePages, {});
        ConvE = {};
        PreviewPrintSettings = {};
    }
    // Opens a preview of Smeta on a new fake printer and lays it out once through UpdateShow, so
    // tests of the five-page type start with one entry in Widths. The window is not shown yet; a
    // test that checks visibility calls show() itself.
    std::unique_ptr<TfmPreview> Open(int type)
    {
        auto printer = std::make_unique<TFakePrinter>();
        // The raw pointer is taken before the move, which empties the unique_ptr. It is good only
        // while the form lives, and the next Open() redirects it to the new form's printer.
        Printer = printer.get();
        auto form = std::make_unique<TfmPreview>(nullptr, type, &Proj, &Smeta, nullptr, std::move(printer));
        form->UpdateShow();
        return form;
    }
    template <class T>
    static T *Find(QWidget *form, const char *name)
    {
        T *w = form->findChild<T *>(QString::fromLatin1(name));
        // A missing widget is reported by name, but the test goes on and nullptr is returned, so a
        // caller that uses the result at once would crash after the message.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static void Enter(QWidget *w)
    {
        QTest::keyClick(w, Qt::Key_Return);
    }

    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    ScopedLanguage Russian{QStringLiteral("ru")};
    // Declared before Smeta, which is built with its address; members are destroyed in reverse
    // order, so the project outlives the estimate.
    TCollSmetaDocument Proj;
    TSmetaDocumentBase Smeta{&Proj};
    TFakePrinter *Printer = nullptr;
    std::vector<int32_t> Widths;
};


// Checks how printer capabilities become the sheet's size and margins in 0.1 mm. In the first row
// the width is 2000 - 50 = 1950 and the height 2870 - 50 = 2820.
TEST(PreviewGeometry, MissingMarginsAndTheFiveMillimetres)
{
    struct Case {
        const char *name;
        TDeviceCaps caps;
        TPreviewGeometry g;
    } cases[] = {
        // 5 mm offsets, printable to 5 mm from the right and the foot
        {"all margins", Caps(2000, 2870), {1950, 2820, 50, 50, 50, 50, 50, 50}},
        // printable to the edges: 10 mm right, 21 mm foot, then 5 mm each
        {"no right and bottom", Caps(2050, 2920), {2050 - 100 - 50, 2920 - 210 - 50, 50, 50, 100, 210, 50, 50}},
        // 600 dpi: device pixels into 0.1 mm
        {"600 dpi", TDeviceCaps{600, 600, 118, 118, 4960, 7016, 4724, 6780}, {1950, 2820, 50, 50, 50, 50, 50, 50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // For the 600 dpi row, the offset 118 gives 118 * 254 / 600 = 49.95, rounded to 50, and
        // the printable width 4724 gives 1999.8, rounded to 2000; less the margin of 50 that is
        // 1950, as at 254 dpi.
        const TPreviewGeometry g = PrinterGeometry(c.caps);
        // The fields are compared as one vector, so a failure prints all eight values side by
        // side.
        EXPECT_EQ(std::vector<int32_t>({g.Wd, g.Ht, g.mLeft, g.mTop, g.mRight, g.mBottom, g.minLeft, g.minTop}),
                  std::vector<int32_t>({c.g.Wd, c.g.Ht, c.g.mLeft, c.g.mTop, c.g.mRight, c.g.mBottom, c.g.minLeft,
                                        c.g.minTop}));
    }
}

// Typed zooms are rounded to a whole percent, with halves going to the even number: 75,5 becomes
// 76 and 76.5 also becomes 76. Comma and point both serve as the decimal sign, and blanks are
// dropped. Text that is no number, or a zoom as small as 10, gives 100 % rather than the nearest
// limit.
TEST_F(Preview, ZoomTexts)
{
    const auto form = Open(1);
    QComboBox *zoom = Find<QComboBox>(form.get(), "cbMash");
    EXPECT_EQ(zoom->currentText(), QStringLiteral("100 %"));
    struct Case {
        const char *typed;
        const char *shown;
        double k;
    } cases[] = {
        {"150", "150 %", 1.5},   {"75,5", "76 %", 0.76}, {"10", "100 %", 1.0},  {"5", "100 %", 1.0},
        {"abc", "100 %", 1.0},   {"1 2 0", "120 %", 1.2}, {"76.5 %", "76 %", 0.76}, {"1.2.3", "100 %", 1.0},
    };
    // The rows share one form, so their order matters: "10" and "1.2.3" follow a row at 76 %,
    // which shows that a refused text returns to 100 % and does not keep the former zoom.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        zoom->setEditText(QString::fromUtf8(c.typed));
        Enter(zoom->lineEdit());
        EXPECT_EQ(zoom->currentText(), QString::fromUtf8(c.shown));
        EXPECT_DOUBLE_EQ(form->Zoom(), c.k);
        // the sheet grows with the zoom
        EXPECT_EQ(form->Current.Wd, RoundPx(form->Normal.Wd * c.k));
    }
    // an item of the list
    form->cbMashClick(0);
    // Item 0 of the list is 300 %.
    EXPECT_DOUBLE_EQ(form->Zoom(), 3.0);
    EXPECT_EQ(Find<THexDump>(form.get(), "Scb")->ItemHeight(), 64);
}

TEST_F(Preview, PagesAndTheirNavigation)
{
    const auto form = Open(FivePages);
    EXPECT_EQ(Find<QLabel>(form.get(), "STpg")->text(), QStringLiteral("из 5"));
    QLineEdit *pgn = Find<QLineEdit>(form.get(), "PGN");
    EXPECT_EQ(pgn->text(), QStringLiteral("1"));
    // the printer routine got the printable width less the right margin
    EXPECT_EQ(Widths, std::vector<int32_t>{2000 - 50});
    // Pages are typed from 1 to 5. Of these entries 3 and 5 turn the page, while 0 and 6 lie just
    // outside the range and x is no number.
    for (const char *typed : {"3", "0", "6", "x", "5"}) {
        pgn->setText(QString::fromLatin1(typed));
        Enter(pgn);
    }
    // 0, 6 and x put the page shown back
    EXPECT_EQ(form->CurrentPage(), 5);
    // 9 is past the last page, so the box must return to 5, the page still shown.
    pgn->setText(QStringLiteral("9"));
    Enter(pgn);
    EXPECT_EQ(pgn->text(), QStringLiteral("5"));

    // the page view paints the page shown on its sheet
    form->resize(800, 600);
    form->show();
    const QImage shot = Find<THexDump>(form.get(), "Scb")->grab().toImage();
    // The first point lies on the grey around the sheet, the second on the white paper.
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(128, 128, 128));
    EXPECT_EQ(shot.pixelColor(40, 40), QColor(Qt::white));
}

TEST_F(Preview, PrintSettingsAndPrinterSetupLayThePagesOutAgain)
{
    const auto form = Open(FivePages);
    // A reference to the estimate's own settings for this document type, so what the form or the
    // hook stores there is seen through opt without fetching it again.
    TPrintDoc &opt = *Smeta.PrintOpt->Item(FivePages);
    EXPECT_EQ(form->PrintOpt(), &opt);
    EXPECT_FALSE(Find<QToolButton>(form.get(), "btnPrintDocOpt")->isEnabled());

    // print settings that turn the page
    int calls = 0;
    // The hook stands in for the settings dialog. It reports back through its reference arguments,
    // and the return value true means accepted; the checks after the click follow what the form
    // does with orientation, state and the modified flag.
    PreviewPrintSettings = [&](QWidget *, IProjSettings *settings, int type, int &state, bool &modified) {
        ++calls;
        EXPECT_EQ(settings, static_cast<IProjSettings *>(&Smeta));
        EXPECT_EQ(type, FivePages);
        opt.Orientation = 1;
        state = 2;
        modified = true;
        return true;
    };
    // The button was disabled while no hook was set. SetTipDoc makes the form look again now that
    // there is one.
    form->SetTipDoc(FivePages);
    ASSERT_TRUE(Find<QToolButton>(form.get(), "btnPrintDocOpt")->isEnabled());
    Find<QToolButton>(form.get(), "btnPrintDocOpt")->click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Printer->Orientation(), 1);
    EXPECT_TRUE(Smeta.ParamModify);
    EXPECT_EQ(Smeta.get_StateDoc() & 2, 2);
    // One pass from Open() and one from the accepted settings. The two accepted printer setups
    // below bring the count to 4, the cancelled one adds none, and the font size makes it 5.
    EXPECT_EQ(Widths.size(), 2u);

    // a printer setup back to portrait stores 0, one to landscape 1
    Printer->SetupTurnsTo = 0;
    Find<QToolButton>(form.get(), "btnPrinterSetup")->click();
    EXPECT_EQ(opt.Orientation, 0);
    Printer->SetupTurnsTo = 1;
    Find<QToolButton>(form.get(), "btnPrinterSetup")->click();
    EXPECT_EQ(opt.Orientation, 1);
    EXPECT_EQ(Widths.size(), 4u);
    // a cancelled setup changes nothing
    Printer->SetupTurnsTo = -1;
    Find<QToolButton>(form.get(), "btnPrinterSetup")->click();
    EXPECT_EQ(Widths.size(), 4u);

    // the font boxes lay out again without changing the pages' fonts
    QComboBox *size = Find<QComboBox>(form.get(), "FontSize");
    EXPECT_EQ(size->currentText(), QStringLiteral("10"));
    // A copy, not a reference, so that a change to the stored font would show in the comparison
    // below.
    const TFontsDiscr before = opt.Fonts[1];
    size->setCurrentIndex(4);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test has to
    // emit it by hand.
    emit size->activated(4);
    EXPECT_EQ(FontSizePitch, 12);
    EXPECT_EQ(Widths.size(), 5u);
    EXPECT_EQ(opt.Fonts[1], before);
}

TEST_F(Preview, AQueuedLayoutPassAndClosing)
{
    const auto form = Open(FivePages);
    form->show();
    // The pass is only queued here: the count stays at 1 until processEvents runs it.
    form->PostFirstShow();
    EXPECT_EQ(Widths.size(), 1u);
    QApplication::processEvents();
    EXPECT_EQ(Widths.size(), 2u);
    // closing empties the page store and ignores the boxes from then on
    form->close();
    // CountPages is the index of the last page, so -1 means an empty store and 0 a single page.
    EXPECT_EQ(form->MyPages().CountPages, -1);
    // Item 0 would set 300 % on an open form; here the zoom has to stay at 1.0.
    form->cbMashClick(0);
    EXPECT_DOUBLE_EQ(form->Zoom(), 1.0);
}

TEST_F(Preview, ExportButtonCallsTheRegisteredHook)
{
    {
        // The inner block destroys this form before the hook is set, so the enabled button below
        // belongs to a form opened with the hook in place.
        const auto form = Open(1);
        EXPECT_FALSE(Find<QToolButton>(form.get(), "spExport")->isEnabled());
    }
    std::vector<std::tuple<int, TCollSmetaDocument *, TSmetaDocument *, TDopZatrati *>> exported;
    ConvE = [&](int type, TCollSmetaDocument *proj, TSmetaDocument *doc, TDopZatrati *dz) {
        exported.emplace_back(type, proj, doc, dz);
    };
    const auto form = Open(1);
    QToolButton *button = Find<QToolButton>(form.get(), "spExport");
    ASSERT_TRUE(button->isEnabled());
    button->click();
    // Stops the test if the count is wrong, since exported[0] is read next.
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0], std::make_tuple(1, &Proj, static_cast<TSmetaDocument *>(&Smeta), nullptr));
}

TEST_F(Preview, ADocumentTypeWithoutPrinterSaysSo)
{
    // No layout routine is registered for type 12, so the store stays empty and the label takes
    // the place of the page view.
    const auto form = Open(12);
    // Qt's isVisible() is true only when the window itself is shown, so the checks below need this
    // call.
    form->show();
    EXPECT_EQ(form->MyPages().CountPages, -1);
    EXPECT_EQ(Find<QLabel>(form.get(), "STpg")->text(), QStringLiteral("из 0"));
    EXPECT_TRUE(Find<QLabel>(form.get(), "lblNoPrinter")->isVisible());
    EXPECT_FALSE(Find<THexDump>(form.get(), "Scb")->isVisible());

    // form 2-П has its printer
    const auto smeta = Open(1);
    smeta->show();
    EXPECT_GE(smeta->MyPages().CountPages, 0);
    EXPECT_FALSE(Find<QLabel>(smeta.get(), "lblNoPrinter")->isVisible());
    // BORVINA_SHOT=file.png keeps a picture of the window
    smeta->resize(900, 700);
    if (qEnvironmentVariableIsSet("BORVINA_SHOT"))
        smeta->grab().save(qEnvironmentVariable("BORVINA_SHOT"));
}

TEST_F(Preview, PrintP1TakesTheDialogsChoice)
{
    const auto form = Open(FivePages);
    form->show();
    // Range 0 is all pages, 1 the odd and 2 the even ones, applied on top of the list: 1-4 with
    // even gives 2 and 4. Each copy is a job of its own. A list past the end still begins and ends
    // a job per copy, with no pages in it, whereas a cancelled dialog begins none.
    struct Case {
        const char *name;
        const char *copies;
        int range;
        const char *list; // nullptr: all pages
        bool cancel;
        std::vector<std::vector<int>> jobs;
    } cases[] = {
        {"3 copies odd", "3", 1, nullptr, false, {{1, 3, 5}, {1, 3, 5}, {1, 3, 5}}},
        {"even of 1-4", "1", 2, "1-4", false, {{2, 4}}},
        {"list past the end", "2", 0, "7, 9", false, {{}, {}}},
        {"cancelled", "1", 0, nullptr, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one printer, so the jobs of the former row are dropped first.
        Printer->Recorder.Jobs.clear();
        form->cbMashClick(4); // 50 %: printing puts the box's zoom back
        // Queued before the click, because the click does not return while the modal dialog is
        // open; the timer fires inside the dialog's own event loop. Holding c by reference is
        // sound, as the row outlives the dialog.
        QTimer::singleShot(0, [&c] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (c.cancel) {
                dialog->reject();
                return;
            }
            dialog->findChild<QLineEdit *>(QStringLiteral("e_count"))->setText(QString::fromLatin1(c.copies));
            dialog->findChild<QComboBox *>(QStringLiteral("cbox_Diapason"))->setCurrentIndex(c.range);
            if (c.list) {
                QTest::mouseClick(dialog->findChild<QRadioButton *>(QStringLiteral("rbtn_Nums")), Qt::LeftButton);
                dialog->findChild<QLineEdit *>(QStringLiteral("e_nums"))->setText(QString::fromLatin1(c.list));
            }
            dialog->findChild<QPushButton *>(QStringLiteral("btnPrint"))->click();
        });
        Find<QToolButton>(form.get(), "ToolButton4")->click();
        EXPECT_EQ(Printer->Recorder.Jobs, c.jobs);
        // After a print the zoom is back at 100 %; a cancelled dialog leaves the 50 % set above.
        EXPECT_DOUBLE_EQ(form->Zoom(), c.cancel ? 0.5 : 1.0);
    }
}

TEST(PreviewDocuments, TheEstimateFromConstructionCostAndTheExpertiseCalculationShow)
{
    // This test does not use the fixture, so it sets the separators and the language itself.
    ScopedRegionalSettings regional(QChar(','), QChar(' '));
    ScopedLanguage russian(QStringLiteral("ru"));
    TCollSmetaDocument proj;
    proj.ProjNum = 1024;
    proj.FDigCount = 2;
    proj.FTypeSmeta = 1;
    proj.FSummaAll = 182760.6;
    proj.NamePodryad = QStringLiteral("Проектный институт");
    proj.NameZakaz = QStringLiteral("Управление здравоохранения");

    TSmetaDocumentSMR smr(&proj);
    smr.Num = QStringLiteral("2-7");
    smr.NameStrojka = QStringLiteral("Поликлиника на 300 посещений в смену");
    smr.TypeCalcSMR = 1;
    smr.Square = 1250.46;
    smr.SquareCost = 25123.4;
    smr.SummaSMR = 26178.123;
    smr.MultK = 5.82;
    smr.RaschetST = QStringLiteral("26178,123 * 5,82 / 100 * 1000 = 152300,50");
    // The sums of this estimate are filled in by hand; of its parts, just the stages are
    // calculated below.
    smr.FSummaBezKoeff = 152300.5;
    smr.Stadii->ActiveIndex = 0;
    smr.Stadii->Item(0)->Item(0)->Value = 19.5;
    smr.Stadii->FSummaSmt = 152300.5;
    smr.Stadii->Calculate();
    auto koef = std::make_unique<TKoefficent>();
    koef->PrnName[0] = QStringLiteral("Реконструкция");
    koef->set_DefValI(1.2);
    koef->set_FaktI(1.2);
    koef->IsCalculate = true;
    smr.Koeff->Add(std::move(koef));
    // Agrees with the coefficient above: 152300.5 * 1.2 = 182760.6, which is also the project's
    // total.
    smr.FSummaBezStad = 182760.6;
    auto cost = std::make_unique<TDopZatrati>();
    cost->Name[0] = QStringLiteral("Командировочные расходы");
    cost->FormulaDig = QStringLiteral("182760,60 * 0,05");
    cost->Value = 9138.03;
    // Emptied first, so the travel cost is the one row whatever the new document starts with:
    // 182760.60 * 0.05 = 9138.03.
    smr.Rasch->Clear();
    smr.Rasch->Add(std::move(cost));

    TSmetaDocumentExpertiza exp(&proj);
    exp.Num = QStringLiteral("5-1");
    exp.NameStrojka = QStringLiteral("Школа на 600 мест");
    exp.NameZakaz = QStringLiteral("14/25");
    exp.WDate = QStringLiteral("01.09.2025");
    exp.NamePodryad = QStringLiteral("Экспертная организация");
    exp.Prim = QStringLiteral("Стоимость определена без учета НДС");
    exp.SMR = 26178123;
    exp.FSummaBezKoeff = 41250.75;
    exp.Koeff08 = 0.8;
    // Called last, after the document's fields are filled in.
    exp.Calc(nullptr);

    struct Case {
        int type;
        TSmetaDocument *doc;
        const char *shot;
        const char *text;
    } cases[] = {
        {3, &smr, "smr", "Поликлиника на 300 посещений в смену"},
        {8, &exp, "expertiza", "Расчет стоимости государственной экспертизы № 5-1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shot);
        auto printer = std::make_unique<TFakePrinter>();
        TfmPreview form(nullptr, c.type, &proj, c.doc, nullptr, std::move(printer));
        form.UpdateShow();
        form.show();
        // Stops here if nothing was laid out, because page 0 is played back next.
        ASSERT_GE(form.MyPages().CountPages, 0);
        EXPECT_FALSE(form.findChild<QLabel *>(QStringLiteral("lblNoPrinter"))->isVisible());
        TFakeDC out;
        // The store counts pages from 0, unlike the page box, which counts from 1.
        ASSERT_TRUE(form.MyPages().Play(0, out, 1, 1, 0, 0));
        // The calls are joined with a bar between them, so the text is found only if it was drawn
        // whole in one call.
        EXPECT_TRUE(out.Calls.join(QChar('|')).contains(QString::fromUtf8(c.text)));
        // BORVINA_SHOT_DIR=folder keeps a picture of each window there
        form.resize(1000, 1300);
        if (!qEnvironmentVariableIsSet("BORVINA_SHOT_DIR"))
            continue;
        // CountPages is the last index, so one is added to reach the last page number.
        for (int page = 1; page <= form.MyPages().CountPages + 1; ++page) {
            form.findChild<QLineEdit *>(QStringLiteral("PGN"))->setText(QString::number(page));
            // setText alone does not finish the edit in Qt; PGNExit applies the number as leaving
            // the box would.
            form.PGNExit();
            form.grab().save(qEnvironmentVariable("BORVINA_SHOT_DIR") +
                             QStringLiteral("/preview-%1-%2.png").arg(QString::fromLatin1(c.shot)).arg(page));
        }
    }
}

TEST_F(Preview, SummaryAndLabourEstimateShowOffscreen)
{
    Proj.Num = QStringLiteral("12");
    Proj.NameStrojka = QStringLiteral("Школа на 600 мест");
    Proj.FSummaAll = 15250.4;
    auto owned = std::make_unique<TSmetaDocumentManual>(&Proj);
    // Taken before the move into Proj. Moving the unique_ptr hands over ownership but leaves the
    // object where it is, so the reference stays good.
    TSmetaDocumentManual &labour = *owned;
    labour.Num = QStringLiteral("3-1");
    labour.NameStrojka = QStringLiteral("Обмерные работы");
    labour.FSummaBezNds = 15250.4;
    auto work = std::make_unique<TRascenkaManual>(0);
    work->Num = QStringLiteral("1");
    work->Name = QStringLiteral("Обмеры здания");
    auto isp = work->CollIsp->CreateIspol();
    isp->Dolgnost = QStringLiteral("Инженер");
    isp->KolDays = 10;
    // 10 days at 1525.04 make 15250.40, the sum set by hand for the estimate and the project.
    isp->ZP1 = 1525.04;
    work->CollIsp->Add(std::move(isp));
    labour.Rasc->Add(std::move(work));
    Proj.Add(std::move(owned));

    struct Case {
        // Type 0 is the summary of the whole project and takes no document; here shot is the name
        // of the environment variable itself.
        int type;
        TSmetaDocument *doc;
        const char *shot;
    } cases[] = {{0, nullptr, "BORVINA_SHOT_1P"}, {2, &labour, "BORVINA_SHOT_3P"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        auto printer = std::make_unique<TFakePrinter>();
        TfmPreview form(nullptr, c.type, &Proj, c.doc, nullptr, std::move(printer));
        form.UpdateShow();
        form.resize(900, 1000);
        form.show();
        EXPECT_GE(form.MyPages().CountPages, 0);
        EXPECT_FALSE(Find<QLabel>(&form, "lblNoPrinter")->isVisible());
        // the sheet shows something besides white paper
        const QImage sheet = Find<THexDump>(&form, "Scb")->grab().toImage();
        int dark = 0;
        // Every second pixel of every second row is enough. The limit of 100 leaves out the grey
        // of 128 around the sheet, so what is counted is dark drawing.
        for (int y = 0; y < sheet.height(); y += 2)
            for (int x = 0; x < sheet.width(); x += 2)
                dark += qGray(sheet.pixel(x, y)) < 100 ? 1 : 0;
        EXPECT_GT(dark, 100);
        // BORVINA_SHOT_1P / _3P=file.png keep a picture of the window
        if (qEnvironmentVariableIsSet(c.shot))
            form.grab().save(qEnvironmentVariable(c.shot));
    }
}

TEST_F(Preview, InspectionAndAutomationEstimatesHaveTheirPrinters)
{
    // These estimates refer to Proj but are not added to it. They are declared outside the loop so
    // that they outlive the forms that show them.
    TSmetaDocumentObserve observe(&Proj);
    observe.Num = QStringLiteral("О-12");
    TSmetaASUTP asutp(&Proj);
    asutp.Num = QStringLiteral("А-3");
    struct Case {
        int type;
        TSmetaDocument *doc;
        const char *title;
    } cases[] = {{6, &observe, "КОШТОРИС №О-12"}, {7, &asutp, "СМЕТА №А-3"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        auto form = std::make_unique<TfmPreview>(nullptr, c.type, &Proj, c.doc, nullptr,
                                                 std::make_unique<TFakePrinter>());
        form->UpdateShow();
        form->resize(900, 700);
        form->show();
        // A last index of 0: the empty estimate still fills exactly one page.
        EXPECT_EQ(form->MyPages().CountPages, 0);
        EXPECT_TRUE(RecordedTexts(form->MyPages()).contains(QString::fromUtf8(c.title)));
        EXPECT_FALSE(Find<QLabel>(form.get(), "lblNoPrinter")->isVisible());
        // the sheet shows the page's texts and rules
        const QImage shot = Find<THexDump>(form.get(), "Scb")->grab().toImage();
        int dark = 0;
        // Sampled as in the summary test: the surrounding grey has a lightness of 128 and is not
        // counted, so an empty sheet would fail.
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                dark += shot.pixelColor(x, y).lightness() < 100 ? 1 : 0;
        EXPECT_GT(dark, 100);
        // BORVINA_SHOT=file.png keeps a picture of each window, the type
        // before the extension
        if (qEnvironmentVariableIsSet("BORVINA_SHOT"))
            form->grab().save(qEnvironmentVariable("BORVINA_SHOT").replace(QStringLiteral(".png"),
                                                                           QStringLiteral("-%1.png").arg(c.type)));
    }
}

} // namespace
