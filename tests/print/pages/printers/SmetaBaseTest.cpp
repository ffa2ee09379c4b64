// The printer of form 2-П on the recording device of 254 dots per inch whose
// characters are 10 pixels wide and 40 high (a row of any font is 50 page
// units, one pixel per page unit).
#include "FakeDC.h"
#include "TestSupport.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassCollRascenkaParent.h"
#include "UClassDopzatrati.h"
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
    QString get_SummaForPrint(int Thous) override { return TRascenkaParent::get_SummaForPrint(Thous); }
    void Off() { FIsCalculate = false; }

    QString Num;
    QString Text;
};

class SmetaBasePrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.TypeSmeta = tdBase;
        Smeta.Num = QStringLiteral("2-1-7");
        Smeta.NameStrojka = QStringLiteral("Школа на 600 мест");
        Proj.ProjNum = 1024;
        Proj.ZakazNum = QStringLiteral("З-15");
        Proj.NamePodryad = QStringLiteral("Проектный институт");
        Proj.FDigCount = 2;
        Proj.FSummaAll = 1234567.89;
        Lay.MyPages.ClearMyPages();
    }

    // Lays the estimate out on pages 2000 + 150 wide and 2800 high.
    void Print()
    {
        ASSERT_TRUE(Printer.Print(Dc, Proj, &Smeta, 1, 10, 2150, 2800, 0, 0));
    }
    // The texts every page draws, in order.
    QStringList Texts() const
    {
        QStringList texts;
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

    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    ScopedLanguage Russian{QStringLiteral("ru")};
    TPrLayout Lay;
    TFakeDC Dc{254, 10, 40};
    TCollSmetaDocument Proj;
    TSmetaDocumentBase Smeta{&Proj};
    prSmetaBase Printer{Lay};
};

} // namespace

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
    Printer.SetTableColumns(2000);
    EXPECT_EQ(Printer.Hars, 620);
    EXPECT_EQ(Printer.NameS, 540);
}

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
    const QString total = t.filter(QStringLiteral("Всего по смете")).join(QChar(' '));
    EXPECT_TRUE(total.contains(QStringLiteral("1 234 567,89"))) << total.toStdString();
    EXPECT_TRUE(total.contains(QStringLiteral("(один миллион"))) << total.toStdString();
}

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

TEST_F(SmetaBasePrinter, UkrainianTextsForTheUkrainianPrintLanguage)
{
    Proj.LangPrn = 1;
    Proj.FTypeSmeta = 1;
    Print();
    const QStringList t = Texts();
    EXPECT_TRUE(t.contains(QStringLiteral("КОШТОРИС №2-1-7")));
    EXPECT_TRUE(t.contains(QStringLiteral("Ч.ч.")) || t.join(QChar(' ')).contains(QStringLiteral("Ч.ч.")));
    EXPECT_TRUE(t.join(QChar(' ')).contains(QStringLiteral("Всього за кошторисом")));
}

TEST_F(SmetaBasePrinter, AnEstimateOfAnotherKindIsRefusedBeforeAnythingIsRecorded)
{
    TSmetaDocument other(&Proj);
    other.TypeSmeta = -1;
    EXPECT_THROW(Printer.Print(Dc, Proj, &other, 1, 10, 2150, 2800, 0, 0), EPrintSmeta);
    EXPECT_EQ(Lay.MyPages.CountPages, -1);
}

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
    TRascenkaRazdel *raw = section.get();
    rasc.Add(std::move(section));
    raw->CollRasc->Add(std::make_unique<TPrintedLine>(QStringLiteral("3"), QStringLiteral("Изыскания"), 250));
    raw->CollRasc->FSummaBezNds = 250;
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
        EXPECT_FALSE(t.join(QChar(' ')).contains(QStringLiteral("Выключенная")));
        EXPECT_EQ(t.contains(QStringLiteral(" Примечание к смете")), notes);
        EXPECT_TRUE(t.contains(QStringLiteral(" Изыскания")));
        const qsizetype section = t.indexOf(QStringLiteral("Итого по разделу"));
        ASSERT_GE(section, 0);
        EXPECT_EQ(t.value(section + 1), QStringLiteral("250,00"));
        const qsizetype total = t.indexOf(QStringLiteral("Итого по смете"));
        ASSERT_GT(total, section);
        EXPECT_EQ(t.value(total + 1), QStringLiteral("1 750,00"));
    }
}

TEST_F(SmetaBasePrinter, ALineOfAKindWithoutPrintedFormStopsTheLayout)
{
    Smeta.Rasc->Add(std::make_unique<TPrintedLine>(QStringLiteral("1"), QStringLiteral("Ручная"), 10, tpManual));
    EXPECT_THROW(Print(), EPrintSmeta);
}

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
        return -1;
    };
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
