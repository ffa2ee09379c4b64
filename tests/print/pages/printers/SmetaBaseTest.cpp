// The printer of form 2-П on the recording device of 254 dots per inch whose
// characters are 10 pixels wide and 40 high (a row of any font is 50 page
// units, one pixel per page unit).
#include "RecordedPages.h"
#include "TestSupport.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassCollRascenkaParent.h"
#include "UClassConstructiv.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficientDC.h"
#include "UClassRascenkaRazdel.h"
#include "UClassSmetaDocumentBase.h"
#include "URatesContext.h"
#include "Util.h"
#include "prSmetaBase.h"

#include <gtest/gtest.h>

namespace {

// A rate line whose printed texts are given.
class TPrintedLine : public TRascenkaParent {
public:
    // FIsCalculate is set because a line without it is left out of the printout; Off() clears it
    // for the test of such a line. The kind defaults to tpBase, which the printer accepts.
    TPrintedLine(const QString &num, const QString &text, double sum, TRascenkaClassType kind = tpBase)
        : TRascenkaParent(kind), Num(num), Text(text)
    {
        FIsCalculate = true;
        FSumma = sum;
        FDigCount = 2;
    }
    double CalcRasc(Parametr &, TCollRascAnalytic *, int) override { return FSumma; }
    void SaveToStream(TStream &, const TStreamProgress & = {}) override {}
    void LoadFromStream(TStream &, const TStreamProgress & = {}) override {}
    QString GetNumber() override { return Num; }
    QString get_HarakterForPrint(int, bool, bool) override { return Text; }
    QString get_NameForPrint(int, bool, QString &) override { return Basis; }
    // The amount is not faked: the base class formats it from the fields set in the constructor,
    // so 1500 with two decimals prints as 1 500,00.
    QString get_SummaForPrint(int Thous) override { return TRascenkaParent::get_SummaForPrint(Thous); }
    QString get_ProcItog(int, const IPrintProcOptions *) override { return Itog; }
    void Off() { FIsCalculate = false; }

    QString Num;
    QString Text;
    // The same basis text is used for every line unless a test changes it; its position on the
    // page marks where column 3 of the row begins.
    QString Basis = QStringLiteral("СЦП табл. 5");
    // The summary is returned whatever the line's kinds are, so the printer alone decides whether
    // it appears.
    QString Itog = QStringLiteral("Итоговый коэф. по видам проектных работ : 0,6");
};

// A kind of design works named in the rates context, its share of the cost.
void AddKind(TCollProcentRasc &list, int id, const QString &name, double percent, double sum, bool enabled)
{
    auto kindName = std::make_unique<TProcentName>();
    kindName->NameRU = name;
    // The rates context is reached from outside the fixture and is not reset here, so the tests
    // use different ids. The key is the id as text and must match item->ID, through which the
    // printer finds the name.
    RatesContext().VidRabName.Add(QString::number(id), std::move(kindName));
    auto item = std::make_unique<TProcentRasc>();
    item->ID = id;
    item->Set_Value(0, percent);
    // The amount is given and not worked out from the percentage, so a caller that wants them to
    // agree has to pass a matching pair, such as 60 percent and 900 of 1500.
    item->FSummaStatic = sum;
    item->FIsEnable = enabled;
    list.Add(std::move(item));
}

// Prints one estimate of form 2-П through prSmetaBase onto the fake device and replays the
// recorded pages to check texts and coordinates. A test fills Smeta.Rasc with rate lines, notes
// and sections, adds kinds of works or costs, sets options through Opt, and calls Print. Texts
// gives the drawn strings of all pages in order, for checks of wording and sequence; FirstPage
// gives every call, for checks of position and ruling. Print does not clear the pages, so a test
// that prints repeatedly clears them itself.
class SmetaBasePrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The printer refuses an estimate of another type, so this must be set before any
        // printout.
        Smeta.TypeSmeta = tdBase;
        Smeta.Num = QStringLiteral("2-1-7");
        Smeta.NameStrojka = QStringLiteral("Школа на 600 мест");
        Proj.ProjNum = 1024;
        Proj.ZakazNum = QStringLiteral("З-15");
        Proj.NamePodryad = QStringLiteral("Проектный институт");
        Proj.FDigCount = 2;
        // NameZakaz is left empty on purpose of the title test, which expects a line of
        // underscores in its place.
        Proj.FSummaAll = 1234567.89;
        Lay.MyPages.ClearMyPages();
    }

    // Lays the estimate out on pages 2000 + 150 wide and 2800 high.
    void Print()
    {
        // An exception of the printer passes through this helper to the test, while a failed
        // assertion ends the helper alone.
        ASSERT_TRUE(Printer.Print(Dc, Proj, &Smeta, 1, 10, 2150, 2800, 0, 0));
    }
    // The texts every page draws, in order.
    QStringList Texts() const
    {
        QStringList texts;
        // CountPages is the index of the last page, hence the <=; at -1 the loop does not run and
        // the list is empty.
        for (int page = 0; page <= Lay.MyPages.CountPages; ++page) {
            TFakeDC out;
            EXPECT_TRUE(Lay.MyPages.Play(page, out, 1, 1, 0, 0));
            for (const QString &call : out.Calls)
                if (call.startsWith(QStringLiteral("text ")))
                    texts << call.section(QChar(' '), 3);
        }
        return texts;
    }
    TPrintDoc &Opt() { return *Smeta.PrintOpt->Item(1); }
    // Every call of the first page.
    QStringList FirstPage() const
    {
        TFakeDC out;
        EXPECT_TRUE(Lay.MyPages.Play(0, out, 1, 1, 0, 0));
        return out.Calls;
    }

    // The separators and the language come first, so they are in force while the objects below are
    // built and destroyed.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    ScopedLanguage Russian{QStringLiteral("ru")};
    TPrLayout Lay;
    TFakeDC Dc{254, 10, 40};
    TCollSmetaDocument Proj;
    TSmetaDocumentBase Smeta{&Proj};
    prSmetaBase Printer{Lay};
};


// The bounds are running sums of the column widths. For 2000 the widths are 100, 620, 540, 500 and
// 240; for 1000 they are 80, 20, 400, 300 and 200, so the second column shrinks to 20 while the
// last bound still equals the table's width.
TEST_F(SmetaBasePrinter, ColumnsOfATableTwoMetresWideAreClampedToTheirLimits)
{
    struct Case {
        int32_t W;
        std::vector<int32_t> bounds;
    } cases[] = {
        {2000, {0, 100, 720, 1260, 1760, 2000}},
        // a narrow table: every share below its minimum
        {1000, {0, 80, 100, 500, 800, 1000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.W);
        Printer.SetTableColumns(c.W);
        EXPECT_EQ(Printer.columns, c.bounds);
    }
    // The loop left the printer with the widths of the narrow table, so they are set again before
    // the single widths are read.
    Printer.SetTableColumns(2000);
    EXPECT_EQ(Printer.Hars, 620);
    EXPECT_EQ(Printer.NameS, 540);
}

// The estimate has no rate lines here, so what prints is the frame: title, column numbers and
// totals.
TEST_F(SmetaBasePrinter, TitleBlockAndNumbersRowAndGrandTotalInWords)
{
    Print();
    const QStringList t = Texts();
    EXPECT_TRUE(t.contains(QStringLiteral("Форма № 2-П")));
    EXPECT_TRUE(t.contains(QStringLiteral("Заказ № З-15")));
    EXPECT_TRUE(t.contains(QStringLiteral("СМЕТА №2-1-7")));
    EXPECT_TRUE(t.contains(QStringLiteral(" Проектный институт")));
    // empty customer: 34 underscores
    EXPECT_TRUE(t.contains(QChar(' ') + QString(34, QChar('_'))));
    // the row of column numbers shows exactly 1 to 5
    for (const char *n : {"1", "2", "3", "4", "5"})
        EXPECT_EQ(t.count(QString::fromLatin1(n)), 1) << n;
    EXPECT_FALSE(t.contains(QStringLiteral("6")));
    // The filter keeps the texts with the label, so this sees the amount and the beginning of the
    // words; the wrapped whole is checked in the next test.
    const QString total = t.filter(QStringLiteral("Всего по смете")).join(QChar(' '));
    EXPECT_TRUE(total.contains(QStringLiteral("1 234 567,89"))) << total.toStdString();
    EXPECT_TRUE(total.contains(QStringLiteral("(один миллион"))) << total.toStdString();
}

// The grand total in words is printed whole however many lines it takes:
// the first line begins with the label and the amount, the lines follow one
// row apart inside the box from the left edge to the right edge less 1 mm,
// and together they read the whole amount in words.
TEST_F(SmetaBasePrinter, GrandTotalInWordsIsWholeOnOneTwoOrThreeLines)
{
    const QString ru = QStringLiteral("Всего по смете: 136 556,00 (сто тридцать шесть тысяч пятьсот пятьдесят шесть "
                                      "гривень 00 копеек)");
    const QString uk = QStringLiteral("Всього по кошторису: 169 867,00 (сто шістдесят дев`ять тисяч вісімсот "
                                      "шістдесят сім гривень 00 копійок)");
    struct Case {
        int lang;
        double total;
        int32_t pageWidth;
        const QString &text;
        qsizetype lines;
    } cases[] = {
        {0, 136556, 2150, ru, 1}, {0, 136556, 800, ru, 2}, {0, 136556, 550, ru, 3},
        {1, 169867, 2150, uk, 1}, {1, 169867, 800, uk, 2}, {1, 169867, 550, uk, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lang << " " << c.pageWidth);
        Proj.LangPrn = c.lang;
        Proj.FSummaAll = c.total;
        Lay.MyPages.ClearMyPages();
        ASSERT_TRUE(Printer.Print(Dc, Proj, &Smeta, 1, 10, c.pageWidth, 2800, 0, 0));
        // The text calls from the one that begins the total to the one that
        // closes its bracket.
        QStringList lines;
        std::vector<std::vector<int>> rects;
        // The first three words with their colon, such as " Всего по смете:", tell the grand total
        // from other rows with similar wording.
        const QString first = QChar(' ') + c.text.section(QChar(' '), 0, 2);
        // The total may run over a page end, so the search goes on from page to page until the
        // last collected line closes the bracket.
        for (int page = 0; page <= Lay.MyPages.CountPages && (lines.isEmpty() || !lines.back().endsWith(')'));
             ++page) {
            for (const QString &call : PageCalls(Lay.MyPages, page)) {
                if (!call.startsWith(QStringLiteral("text ")))
                    continue;
                const QString text = call.section(QChar(' '), 3);
                if (lines.isEmpty() && !text.startsWith(first))
                    continue;
                // Once the total has begun, every text is taken up to the bracket, so a foreign
                // text in between would spoil the joined string below.
                lines << text;
                rects.push_back(TextRect({call}, text));
                if (text.endsWith(QChar(')')))
                    break;
            }
        }
        QStringList trimmed;
        for (const QString &l : lines)
            trimmed << l.trimmed();
        // Each line is trimmed and joined with one blank, so a word lost, doubled or cut at a line
        // end makes the strings differ.
        EXPECT_EQ(trimmed.join(QChar(' ')), c.text);
        EXPECT_EQ(lines.size(), c.lines) << trimmed.join(QChar('|')).toStdString();
        // the table starts 15 mm from the page's edge
        const int right = 150 + c.pageWidth - 150 - 10;
        for (size_t i = 0; i < rects.size(); ++i) {
            ASSERT_EQ(rects[i].size(), 4u);
            EXPECT_EQ(rects[i][0], 150) << i;
            EXPECT_EQ(rects[i][2], right) << i;
            // the ink (10 pixels a character, trailing blanks aside) stays in the box
            QString ink = lines[qsizetype(i)];
            // Trailing blanks draw nothing and may hang over the edge; a leading blank is counted,
            // since it shifts the visible text.
            while (ink.endsWith(QChar(' ')))
                ink.chop(1);
            EXPECT_LE(int(ink.size()) * 10, rects[i][2] - rects[i][0]) << ink.toStdString();
            if (i > 0) {
                // Each line's top equals the bottom of the one before, so the lines neither
                // overlap nor leave a gap.
                EXPECT_EQ(rects[i][1], rects[i - 1][3]) << i;
            }
        }
    }
}

// RoundDig of 1 switches the table to thousands of hryvnias, and IsDogovorPrice replaces the title
// and drops the form's caption.
TEST_F(SmetaBasePrinter, ContractPriceAndThousandsChangeTitleAndHeader)
{
    Opt().IsDogovorPrice = true;
    Opt().RoundDig = 1;
    Print();
    const QStringList t = Texts();
    EXPECT_FALSE(t.contains(QStringLiteral("Форма № 2-П")));
    EXPECT_TRUE(t.contains(QStringLiteral("Договорная цена №2-1-7")));
    EXPECT_TRUE(t.join(QChar(' ')).contains(QStringLiteral("тыс.грн")));
    // amounts in thousands with three more decimals
    EXPECT_EQ(FormatFloat(Printer.fmtPrn, 1234567.89 / 1000), QStringLiteral("1 234,56789"));
    EXPECT_EQ(Printer.fmtPrnDZ, Printer.fmtPrn);
    // the grand total stays in hryvnias
    EXPECT_TRUE(t.filter(QStringLiteral("Всего по договорной цене")).join(QChar(' ')).contains(QStringLiteral("1 234 567,89")));
}

// The language is taken from the project's LangPrn, not from the interface language, which the
// fixture holds at Russian.
TEST_F(SmetaBasePrinter, UkrainianTextsForTheUkrainianPrintLanguage)
{
    Proj.LangPrn = 1;
    Proj.FTypeSmeta = 1;
    Print();
    const QStringList t = Texts();
    EXPECT_TRUE(t.contains(QStringLiteral("КОШТОРИС №2-1-7")));
    EXPECT_TRUE(t.contains(QStringLiteral("Ч.ч.")) || t.join(QChar(' ')).contains(QStringLiteral("Ч.ч.")));
    // The joined texts are searched because the label may be a part of a longer text.
    EXPECT_TRUE(t.join(QChar(' ')).contains(QStringLiteral("Всього за кошторисом")));
}

TEST_F(SmetaBasePrinter, AnEstimateOfAnotherKindIsRefusedBeforeAnythingIsRecorded)
{
    TSmetaDocument other(&Proj);
    other.TypeSmeta = -1;
    // Print of the printer is called directly with the other document, as the helper would pass
    // Smeta.
    EXPECT_THROW(Printer.Print(Dc, Proj, &other, 1, 10, 2150, 2800, 0, 0), EPrintSmeta);
    EXPECT_EQ(Lay.MyPages.CountPages, -1);
}

// Covers a calculated line, a switched-off line, a note and a section in one list, printed with
// and without notes.
TEST_F(SmetaBasePrinter, RateLinesSectionsAndTotals)
{
    TCollRascenkaParent &rasc = *Smeta.Rasc;
    rasc.Add(std::make_unique<TPrintedLine>(QStringLiteral("1"), QStringLiteral("Обмерные работы"), 1500));
    auto off = std::make_unique<TPrintedLine>(QStringLiteral("2"), QStringLiteral("Выключенная строка"), 700);
    off->Off();
    rasc.Add(std::move(off));
    auto note = std::make_unique<TRascenkaNote>();
    note->SetHaracter(QStringLiteral("Примечание к смете"));
    rasc.Add(std::move(note));
    auto section = std::make_unique<TRascenkaRazdel>(&rasc);
    // The raw pointer is taken before the move, since section is null afterwards; the list owns
    // the object from then on.
    TRascenkaRazdel *raw = section.get();
    rasc.Add(std::move(section));
    raw->CollRasc->Add(std::make_unique<TPrintedLine>(QStringLiteral("3"), QStringLiteral("Изыскания"), 250));
    raw->CollRasc->FSummaBezNds = 250;
    // The totals are given by hand and agree with the lines: 1500 + 250 = 1750, without the 700 of
    // the switched-off line.
    rasc.FSummaBezNds = 1750;

    for (bool notes : {false, true}) {
        SCOPED_TRACE(notes);
        Lay.MyPages.ClearMyPages();
        Opt().IsPrintNote = notes;
        Print();
        const QStringList t = Texts();
        EXPECT_TRUE(t.contains(QStringLiteral(" Обмерные работы")));
        // wrapped lines begin with a blank
        EXPECT_TRUE(t.contains(QStringLiteral(" 1 500,00")));
        // A piece of the text is searched in the joined texts, so the line would be noticed even
        // if it were wrapped.
        EXPECT_FALSE(t.join(QChar(' ')).contains(QStringLiteral("Выключенная")));
        EXPECT_EQ(t.contains(QStringLiteral(" Примечание к смете")), notes);
        EXPECT_TRUE(t.contains(QStringLiteral(" Изыскания")));
        const qsizetype section = t.indexOf(QStringLiteral("Итого по разделу"));
        ASSERT_GE(section, 0);
        EXPECT_EQ(t.value(section + 1), QStringLiteral("250,00"));
        const qsizetype total = t.indexOf(QStringLiteral("Итого по смете"));
        // The section's total has to come before the estimate's, and each amount directly follows
        // its label.
        ASSERT_GT(total, section);
        EXPECT_EQ(t.value(total + 1), QStringLiteral("1 750,00"));
    }
}

// The estimate itself is of the right type, so the printer starts and fails at the line of kind
// tpManual. Unlike a refused estimate, nothing is asserted here about pages already recorded.
TEST_F(SmetaBasePrinter, ALineOfAKindWithoutPrintedFormStopsTheLayout)
{
    Smeta.Rasc->Add(std::make_unique<TPrintedLine>(QStringLiteral("1"), QStringLiteral("Ручная"), 10, tpManual));
    EXPECT_THROW(Print(), EPrintSmeta);
}

// The four lines cover the rule: a line that is not calculated is dropped whatever its value, and
// among the calculated ones a zero is dropped if the line has a variable name.
TEST_F(SmetaBasePrinter, AdditionalCostsOfZeroPrintOnlyWithoutAVariable)
{
    struct Line {
        const char *name;
        const char *var;
        double value;
        bool calc;
        bool printed;
    } lines[] = {
        {"Непредвиденные", "NEPR", 0, true, false},
        {"Командировочные", "", 0, true, true},
        {"Транспорт", "TRANS", 120.5, true, true},
        {"Отключенные", "", 80, false, false},
    };
    Smeta.Rasch->Clear();
    for (const Line &l : lines) {
        auto dz = std::make_unique<TDopZatrati>();
        dz->Name[0] = QString::fromUtf8(l.name);
        dz->SetNameVar(QString::fromUtf8(l.var));
        dz->Value = l.value;
        dz->IsCalc = l.calc;
        Smeta.Rasch->Add(std::move(dz));
    }
    auto proj = std::make_unique<TDopZatrati>();
    proj->Name[0] = QStringLiteral("НДС проекта");
    proj->Value = 300;
    // This flag lets a cost of the project appear in the printout of a single estimate.
    proj->IsLocSmt = true;
    Proj.DopZat->Clear();
    Proj.DopZat->Add(std::move(proj));
    Print();
    const QString all = Texts().join(QChar('|'));
    for (const Line &l : lines)
        EXPECT_EQ(all.contains(QString::fromUtf8(l.name)), l.printed) << l.name;
    EXPECT_TRUE(all.contains(QStringLiteral(" 120,50")));
    EXPECT_TRUE(all.contains(QStringLiteral("НДС проекта")));
    EXPECT_TRUE(all.contains(QStringLiteral(" 300,00")));
}

// Adds one note at a time and prints after each, so the end of the table creeps down the page and
// at some length passes its end. With IsSolidPodp the grand total and the last signature must
// share a page at every length.
TEST_F(SmetaBasePrinter, SolidSignaturesKeepTheGrandTotalWithThem)
{
    // The page of the first text containing `what`.
    auto pageOf = [this](const QString &what) {
        for (int page = 0; page <= Lay.MyPages.CountPages; ++page) {
            TFakeDC out;
            Lay.MyPages.Play(page, out, 1, 1, 0, 0);
            if (out.Calls.join(QChar('|')).contains(what))
                return page;
        }
        // A text that is on no page gives -1, so a lost signature also breaks the comparison of
        // pages when the option is on.
        return -1;
    };
    // Without this switch the added notes would not print and the table would keep its length.
    Opt().IsPrintNote = true;
    const QString lastSignature = QStringLiteral("М. П.");
    int split = 0;
    for (int n = 1; n <= 60; ++n) {
        auto note = std::make_unique<TRascenkaNote>();
        note->SetHaracter(QStringLiteral("Строка %1").arg(n));
        Smeta.Rasc->Add(std::move(note));
        for (bool solid : {false, true}) {
            Lay.MyPages.ClearMyPages();
            Opt().IsSolidPodp = solid;
            Print();
            const int total = pageOf(QStringLiteral("Всего по смете"));
            const int signatures = pageOf(lastSignature);
            ASSERT_GE(total, 0);
            if (solid)
                EXPECT_EQ(total, signatures) << n;
            else if (total != signatures)
                ++split;
        }
    }
    // without the option some length leaves the signatures alone on a page
    EXPECT_GT(split, 0);
}

// Checks the rows that follow a line within its own cells: first the summaries, then the optional
// lists of kinds and elements. Positions are compared as well as texts, because the rows must stay
// in columns 3 and 4.
TEST_F(SmetaBasePrinter, KindsOfWorksAndConstructiveElementsGoOnUnderColumnThree)
{
    auto owned = std::make_unique<TPrintedLine>(QStringLiteral("1"), QStringLiteral("Проект школы"), 1500);
    // The reference stays usable after the move, as the object itself does not change its place,
    // and lets the test fill the line that is already in the list.
    TPrintedLine &line = *owned;
    Smeta.Rasc->Add(std::move(owned));
    // a disabled kind changes the split
    AddKind(*line.Proc, 9101, QStringLiteral("Обмерные чертежи"), 60, 900, true);
    AddKind(*line.Proc, 9102, QStringLiteral("Рабочая документация"), 40, 600, false);
    auto koef = std::make_unique<TKoefProc>();
    // The coefficient is tied to the enabled kind by its id.
    koef->ProcID = 9101;
    line.KoefsProc->Add(std::move(koef));

    auto elementName = std::make_unique<TConstructivName>();
    elementName->NameRU = QStringLiteral("Фундаменты");
    RatesContext().ConstElList.Add(QStringLiteral("9201"), std::move(elementName));
    TCollConstructiv set;
    // The second element is switched off and has no name in the rates context; the first alone is
    // expected in the printout.
    for (auto [id, share, on] : {std::tuple{9201, 30.0, true}, std::tuple{9202, 70.0, false}}) {
        auto e = std::make_unique<TConstructivElement>();
        e->SetId(id);
        e->SetValue(share);
        e->SetISEnable(on);
        set.AddItem(std::move(e));
    }
    line.ProjPart->AddItem(set);
    // The element's amount is its share of this sum: 30 percent of 1500 gives the 450,00 expected
    // below.
    line.ProjPart->SummWOConstr = 1500;

    struct Case {
        bool kinds;
        bool parts;
    } cases[] = {{false, false}, {true, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.kinds);
        Lay.MyPages.ClearMyPages();
        Opt().IsPrintVidRabotRasc = k.kinds;
        Opt().IsPrintProjPartRasc = k.parts;
        Print();
        const QStringList calls = FirstPage();
        const QString all = calls.join(QChar('|'));
        // the summaries of a changed split print either way
        const std::vector<int> itog = TextRect(calls, QStringLiteral("Итоговый коэф."));
        ASSERT_EQ(itog.size(), 4u);
        // Two words are compared and not the whole string, because the summary may be wrapped in
        // the narrow column.
        EXPECT_TRUE(all.contains(line.ProjPart->GetItogString(0).section(QChar(' '), 0, 1)));
        // column 3 goes on right below the basis text of the line, from its
        // left boundary + 5 (the page starts 150 from the left)
        const std::vector<int> basis = TextRect(calls, QStringLiteral("СЦП табл. 5"));
        ASSERT_EQ(basis.size(), 4u);
        // For the table of 2000 this is 1260 + 5 + 150 = 1415.
        EXPECT_EQ(itog[0], Printer.columns[2] + 5 + 150);
        // The basis text takes one line here, so the summary starts exactly one line of that font
        // below it.
        EXPECT_EQ(itog[1], basis[1] + Printer.TextHeight(1));

        EXPECT_EQ(all.contains(QStringLiteral("в т.ч.:")), k.kinds);
        EXPECT_EQ(all.contains(QStringLiteral("Обмерные чертежи")), k.kinds);
        // A disabled kind is left out of the list even when the list is printed, although it is
        // what makes the summary appear.
        EXPECT_FALSE(all.contains(QStringLiteral("Рабочая документация")));
        EXPECT_EQ(all.contains(QStringLiteral("60% = 900,00")), k.kinds);
        EXPECT_EQ(all.contains(QStringLiteral("Фундаменты")), k.parts);
        EXPECT_EQ(all.contains(QStringLiteral("30% = 450,00")), k.parts);
        if (k.kinds) {
            // the kind's row is below the summary, its percentage in column 4
            const std::vector<int> kind = TextRect(calls, QStringLiteral("Обмерные чертежи"));
            const std::vector<int> calc = TextRect(calls, QStringLiteral("60% = 900,00"));
            EXPECT_GT(kind[1], itog[1]);
            EXPECT_EQ(calc[0], Printer.columns[3] + 5 + 150);
            // Equal tops show that name and calculation stand in the same row; the calculation
            // begins at 1760 + 5 + 150 = 1915.
            EXPECT_EQ(calc[1], kind[1]);
        }
    }
}

// Sixty kinds under one line are more than the first page holds. The test looks at both sides of
// the break: the closing rule on the first page and the place where the list resumes on the
// second.
TEST_F(SmetaBasePrinter, KindsThatDoNotFitGoOnAfterTheColumnNumbersOfTheNextPage)
{
    auto owned = std::make_unique<TPrintedLine>(QStringLiteral("1"), QStringLiteral("Проект школы"), 1500);
    TPrintedLine &line = *owned;
    Smeta.Rasc->Add(std::move(owned));
    for (int i = 0; i < 60; ++i)
        AddKind(*line.Proc, 9400 + i, QStringLiteral("Вид %1").arg(i), 1, 10, true);
    Opt().IsPrintVidRabotRasc = true;
    Print();
    ASSERT_GE(Lay.MyPages.CountPages, 1);
    TFakeDC second;
    ASSERT_TRUE(Lay.MyPages.Play(1, second, 1, 1, 0, 0));
    // the page is ruled across where the table closes before the break
    const QStringList first = FirstPage();
    // The last kind on the first page is the starting point, so that horizontal lines drawn
    // earlier, such as those of the header, do not count as the closing one.
    qsizetype lastKind = -1;
    for (qsizetype i = 0; i < first.size(); ++i)
        if (first[i].contains(QStringLiteral(" Вид ")))
            lastKind = i;
    ASSERT_GE(lastKind, 0);
    bool closed = false;
    for (qsizetype i = lastKind; i < first.size(); ++i) {
        const QStringList xy = first[i].section(QChar(' '), 1, 1).split(QChar(','));
        // A closing line runs over the full table, from x = 150 to x = 2150, with equal heights at
        // both ends. The numbers are compared as strings, and value() yields an empty one for
        // calls with fewer fields.
        closed = closed || (first[i].startsWith(QStringLiteral("line ")) && xy.value(0) == u"150" &&
                            xy.value(2) == u"2150" && xy.value(1) == xy.value(3));
    }
    EXPECT_TRUE(closed);
    // the next kind starts 1 mm below the row of column numbers
    std::vector<int> five;
    std::vector<int> kind;
    for (const QString &call : second.Calls) {
        // The whole text must be 5, so that an amount or a kind's number with that digit is not
        // taken for the column number. The first match of each sort is kept.
        if (five.empty() && call.startsWith(QStringLiteral("text ")) && call.section(QChar(' '), 3) == u"5")
            five = TextRect({call}, QStringLiteral("5"));
        if (kind.empty() && call.contains(QStringLiteral(" Вид ")))
            kind = TextRect({call}, QStringLiteral(" Вид "));
    }
    ASSERT_EQ(five.size(), 4u);
    ASSERT_EQ(kind.size(), 4u);
    EXPECT_EQ(kind[1], five[3] + 10);
}

// The section and the estimate each have their own list of kinds and their own switch; both
// switches are turned together here, so two headings appear or none.
TEST_F(SmetaBasePrinter, KindsOfWorksSummariesOfSectionsAndTheEstimate)
{
    auto section = std::make_unique<TRascenkaRazdel>(Smeta.Rasc.get());
    TRascenkaRazdel *raw = section.get();
    Smeta.Rasc->Add(std::move(section));
    raw->CollRasc->Add(std::make_unique<TPrintedLine>(QStringLiteral("1"), QStringLiteral("Изыскания"), 250));
    raw->CollRasc->FSummaBezNds = 250;
    AddKind(*raw->CollRasc->Proc, 9111, QStringLiteral("Инженерные изыскания"), 100, 250, true);
    Smeta.Proc->Clear();
    AddKind(*Smeta.Proc, 9112, QStringLiteral("Вся смета"), 75.5, 1000, true);
    AddKind(*Smeta.Proc, 9113, QStringLiteral("Отключенный вид"), 24.5, 1, false);

    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        Lay.MyPages.ClearMyPages();
        Opt().IsPrintVidRabotRazdel = on;
        Opt().IsPrintVidRabotSmeta = on;
        Print();
        const QStringList t = Texts();
        // One heading belongs to the section and one to the estimate.
        EXPECT_EQ(t.count(QStringLiteral(" По видам проектных работ:")), on ? 2 : 0);
        const qsizetype sectionTotal = t.indexOf(QStringLiteral("Итого по разделу"));
        const qsizetype kind = t.indexOf(QStringLiteral(" Инженерные изыскания"));
        const qsizetype total = t.indexOf(QStringLiteral("Итого по смете"));
        const qsizetype whole = t.indexOf(QStringLiteral(" Вся смета"));
        if (!on) {
            EXPECT_EQ(kind, -1);
            EXPECT_EQ(whole, -1);
            continue;
        }
        // the section's summary follows its total, the estimate's the
        // estimate's total; percentage then amount
        EXPECT_GT(kind, sectionTotal);
        EXPECT_LT(kind, total);
        // Percentages print without padding zeros, 100% and 75,5%, while amounts keep two
        // decimals.
        EXPECT_EQ(t.value(kind + 1), QStringLiteral("100%"));
        EXPECT_EQ(t.value(kind + 2), QStringLiteral("250,00"));
        EXPECT_GT(whole, total);
        EXPECT_EQ(t.value(whole + 1), QStringLiteral("75,5%"));
        EXPECT_EQ(t.value(whole + 2), QStringLiteral("1 000,00"));
        EXPECT_FALSE(t.contains(QStringLiteral(" Отключенный вид")));
    }
}

// The printed result is checked against plain numbers: FSumZP of 1000 times 1.25 gives 1 250,00.
// With a coefficient of 1 the row is left out.
TEST_F(SmetaBasePrinter, ContractPriceCoefficientRowsOnlyWhenItIsNotOne)
{
    TCollKoefficentDC &dc = *Smeta.GetKoeffDCList();
    dc.Clear();
    Smeta.FSumZP = 1000;
    for (double value : {1.0, 1.25}) {
        SCOPED_TRACE(value);
        // Each pass starts from an empty list, so the coefficients of the two passes do not
        // multiply or print together.
        dc.Clear();
        auto k = std::make_unique<TKoefficent>();
        k->Name[0] = QStringLiteral("Договорной коэффициент");
        k->set_DefValI(value);
        k->IsCalculate = true;
        dc.Add(std::move(k));
        Lay.MyPages.ClearMyPages();
        Print();
        const QStringList t = Texts();
        const qsizetype row = t.indexOf(QStringLiteral(" Итого по смете с учетом коэффициента: "));
        if (value == 1) {
            EXPECT_EQ(row, -1);
            continue;
        }
        ASSERT_GE(row, 0);
        EXPECT_EQ(t.value(row + 1), QStringLiteral(" 1 250,00"));
        const qsizetype name = t.indexOf(QStringLiteral(" Договорной коэффициент"));
        ASSERT_GE(name, 0);
        EXPECT_EQ(t.value(name + 1), QStringLiteral(" 1,25"));
        // The coefficient is listed below the plain subtotal, which prints unchanged.
        EXPECT_GT(name, t.indexOf(QStringLiteral("Итого по смете")));
    }
}

} // namespace
