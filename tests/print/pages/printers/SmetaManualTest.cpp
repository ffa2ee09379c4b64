// The printer of the labour estimate (form 3-П) on the recording device of
// 254 dots per inch whose characters are 10 pixels wide and 40 high (a row
// of any font is 50 page units, one pixel per page unit).
#include "FakeDC.h"
#include "PdfPages.h"
#include "TestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassIspol.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "UClassRascenkaManual.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaManual.h"
#include "Util.h"
#include "prSmetaManual.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of a work. The pay is kol * days * zp1, and dogovor chooses the half of the fraction
// that holds the values: 0 the upper, 1 the lower. The position is UTF-8 text.
struct TPerformer {
    const char *position;
    double kol;
    double days;
    double zp1;
    int dogovor;
};

// The tests fill a project and a labour estimate by hand, print them and search the recorded texts
// or drawing calls. Nothing is recalculated on the way: the grand total is the fixed FSummaAll, so
// "15 250,40" is expected whatever works a test adds. A test that looks at other sums has to store
// them itself.
class SmetaManualPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        Proj.ProjNum = 1024;
        Proj.ZakazNum = QStringLiteral("З-15");
        Proj.NamePodryad = QStringLiteral("Проектный институт");
        Proj.FDigCount = 2;
        Proj.FSummaAll = 15250.4;
        Proj.DopZat->Clear();
        Smeta.Num = QStringLiteral("3-1");
        Smeta.NameStrojka = QStringLiteral("Школа на 600 мест");
        Smeta.Rasc->SetDigCount(2);
        Smeta.FDigCount = 2;
        // The cost and coefficient lists start empty, whatever the constructors leave in them, so
        // a test sees only the lines it has added.
        Smeta.Rasch->Clear();
        Smeta.GetKoeffDCList()->Clear();
    }
    // A work with its performers; its cost is what they earn.
    TRascenkaManual &AddWork(const QString &num, const QString &name, std::initializer_list<TPerformer> performers)
    {
        auto work = std::make_unique<TRascenkaManual>(Smeta.FTypeCalc3P);
        work->Num = num;
        work->Name = name;
        work->FDigCount = 2;
        for (const TPerformer &p : performers) {
            auto isp = work->CollIsp->CreateIspol();
            isp->Dolgnost = QString::fromUtf8(p.position);
            isp->Kol = p.kol;
            isp->KolDays = p.days;
            isp->ZP1 = p.zp1;
            isp->DogovorType = p.dogovor;
            isp->FDigCount = 2;
            // The pay is stored ready-made and added to the work: 2 * 12,5 * 800 = 20 000 for one
            // performer and 1 * 3,5 * 600 = 2 100 for another make a work of 22 100. Both sums are
            // taken before isp is moved into the list.
            isp->FZPVsego = p.kol * p.days * p.zp1;
            work->FSumma += isp->FZPVsego;
            work->CollIsp->Add(std::move(isp));
        }
        // The reference is taken before the move, because the pointer is empty afterwards. The
        // object itself stays where it is, so a test can go on changing the work inside the
        // estimate.
        TRascenkaManual &ref = *work;
        Smeta.Rasc->Add(std::move(work));
        return ref;
    }
    // The returned reference lets a test add what the parameters do not cover, such as the formula
    // text.
    TDopZatrati &AddDz(TCollDopZatrati &list, const QString &name, const QString &var, double value)
    {
        auto dz = std::make_unique<TDopZatrati>();
        dz->Name[0] = name;
        dz->SetNameVar(var);
        dz->Value = value;
        TDopZatrati &ref = *dz;
        list.Add(std::move(dz));
        return ref;
    }
    // The pages are cleared first, so a test may print many times in a loop and each time read
    // only the latest print.
    void Print()
    {
        Lay.MyPages.ClearMyPages();
        ASSERT_TRUE(Printer.Print(Dc, Proj, &Smeta, 1, 10, 2150, 2800, 0, 0));
    }
    // Plays a recorded page onto a fresh device to get its drawing calls, lines included, where
    // Texts() gives only the texts. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    QStringList Calls(int page) const
    {
        TFakeDC out;
        EXPECT_TRUE(Lay.MyPages.Play(page, out, 1, 1, 0, 0));
        return out.Calls;
    }
    QStringList Texts() const { return RecordedTexts(Lay.MyPages); }
    TPrintDoc &Opt() { return *Smeta.PrintOpt->Item(2); }

    // Declared first so that the number format and the language hold before the documents are
    // built. Proj must come before Smeta, and Lay before Printer, because each is passed to the
    // constructor of the other.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    ScopedLanguage Russian{QStringLiteral("ru")};
    TPrLayout Lay;
    TFakeDC Dc{254, 10, 40};
    TCollSmetaDocument Proj;
    TSmetaDocumentManual Smeta{&Proj};
    prSmetaManual Printer{Lay};
};


// Type 0 gives the layout of seven columns, types 1 and 5 share the one of six. Both fill the same
// table width of 2000: 80 + 740 + 170 + 400 + 170 + 200 + 240 in the first, 130 + 1120 + 170 + 200
// + 180 + 200 in the second.
TEST_F(SmetaManualPrinter, TheProjectTypeChoosesTheLayout)
{
    struct Case {
        int type;
        std::vector<int32_t> bounds;
        const char *heading;
    } cases[] = {
        {0, {0, 80, 820, 990, 1390, 1560, 1760, 2000}, " Перечень выполняемых работ"},
        {1, {0, 130, 1250, 1420, 1620, 1800, 2000}, " Наименование должностей исполнителей (производственный персонал)"},
        {5, {0, 130, 1250, 1420, 1620, 1800, 2000}, " Наименование должностей исполнителей (производственный персонал)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Proj.FTypeSmeta = c.type;
        Print();
        EXPECT_EQ(Printer.columns, c.bounds);
        // The six-column layout has boundaries 0 to 6 only, and C(7) must still give the right
        // edge of the table there.
        EXPECT_EQ(Printer.C(7), 2000);
        const QStringList t = Texts();
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.heading))) << t.join('|').toStdString();
        // the row of column numbers: seven columns in the ДБН layout, six else
        const int count = c.type == 0 ? 7 : 6;
        // No work has been added, so a text that is just a digit can come only from the row of
        // column numbers. In the six-column layout the 7 must be missing.
        for (int n = 1; n <= 7; ++n)
            EXPECT_EQ(t.count(QString::number(n)), n <= count ? 1 : 0) << n;
        EXPECT_EQ(t.contains(QStringLiteral("Исполнители")), c.type == 0);
        EXPECT_EQ(t.contains(QStringLiteral("Форма № 3-П")), true);
        EXPECT_TRUE(t.contains(QStringLiteral("СМЕТА №3-1")));
        EXPECT_TRUE(t.contains(QStringLiteral("Заказ № З-15")));
    }
}

// Methods 0 and 2 print man-days and day's pay as fractions, with the value above the dash for
// contract type 0 and below it for type 1. Methods 1 and 3 print one plain value, recorded with a
// leading space that the halves of a fraction do not have.
TEST_F(SmetaManualPrinter, FractionsByContractTypeWithTheWageMethodsOnly)
{
    AddWork(QStringLiteral("1"), QStringLiteral("Обмерные работы"),
            {{"Инженер", 2, 12.5, 800, 0}, {"Техник", 1, 3.5, 600, 1}});
    struct Case {
        int type;
        int calc;
        QStringList engineer;
        QStringList technician;
    } cases[] = {
        // ДБН: count, position, man-days, day's pay, total
        {0, 0, {" 2", " Инженер", "12,5", "-", "800", "-", " 20 000,00"}, {" 1", " Техник", "-", "3,5", "-", "600", " 2 100,00"}},
        {0, 2, {" 2", " Инженер", "12,5", "-", "800", "-", " 20 000,00"}, {" 1", " Техник", "-", "3,5", "-", "600", " 2 100,00"}},
        {0, 1, {" 2", " Инженер", " 12,5", " 800", " 20 000,00"}, {" 1", " Техник", " 3,5", " 600", " 2 100,00"}},
        // ДСТУ: position, count, man-days, day's pay, total
        {1, 0, {" Инженер", " 2", "12,5", "-", "800", "-", " 20 000,00"}, {" Техник", " 1", "-", "3,5", "-", "600", " 2 100,00"}},
        {2, 3, {" Инженер", " 2", " 12,5", " 800", " 20 000,00"}, {" Техник", " 1", " 3,5", " 600", " 2 100,00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 calc %2").arg(c.type).arg(c.calc).toStdString());
        Proj.FTypeSmeta = c.type;
        Smeta.FTypeCalc3P = c.calc;
        Print();
        EXPECT_EQ(Printer.Wage, c.calc == 0 || c.calc == 2);
        const QStringList t = Texts();
        SCOPED_TRACE(t.join(QChar('|')).toStdString());
        // the row starts with the count in the ДБН layout, the position else
        const qsizetype shift = c.type == 0 ? 1 : 0;
        // The position is the easiest text to find; the shift steps back to the count where that
        // is recorded first. A missing position leaves a negative index, which the next check
        // catches.
        const qsizetype engineer = t.indexOf(QStringLiteral(" Инженер")) - shift;
        ASSERT_GE(engineer, 0);
        EXPECT_EQ(t.mid(engineer, c.engineer.size()), c.engineer);
        const qsizetype technician = t.indexOf(QStringLiteral(" Техник")) - shift;
        ASSERT_GE(technician, 0);
        EXPECT_EQ(t.mid(technician, c.technician.size()), c.technician);
    }
    // the fraction bar of the man-days is inset 2 mm in its column (the
    // page's origin 150 to the right)
    Proj.FTypeSmeta = 0;
    // The last case was the other layout without fractions, so the estimate is set back and
    // printed again before the bar is looked for.
    Smeta.FTypeCalc3P = 0;
    Print();
    // With column 4 running from 1390 to 1560, the bar starts at 150 + 1390 + 20 = 1560 and ends
    // at 150 + 1560 - 20 = 1690. The comma closes the number, so 15600 would not match. The end is
    // the third field of the call; the height is not compared.
    const QString bar = QStringLiteral("line %1,").arg(150 + Printer.C(4) + 20);
    bool found = false;
    for (const QString &call : Calls(0))
        if (call.startsWith(bar) && call.section(QChar(','), 2, 2).toInt() == 150 + Printer.C(5) - 20)
            found = true;
    EXPECT_TRUE(found);
}

// Numbers are given while printing and do not come from the list. The pay under civil contracts
// gets "1а.", ordinary lines count on from 2, and a line whose variable starts with "$" gets no
// number and uses none up. In layout 1 the additional wage moves to the front without a number, so
// the last line is 4 there and 5 in layout 0.
TEST_F(SmetaManualPrinter, BreakdownOfTheAdditionalCostsNumbersItsLines)
{
    AddWork(QStringLiteral("1"), QStringLiteral("Обмерные работы"), {{"Инженер", 1, 10, 100, 0}});
    TCollDopZatrati &r = *Smeta.Rasch;
    // This line with a value of zero must leave no row, while the unnamed one at the end, also
    // zero, is printed and numbered.
    AddDz(r, QStringLiteral("Непредвиденные"), QStringLiteral("NEPR"), 0);
    AddDz(r, QStringLiteral("Вознаграждение по ГПД"), QStringLiteral("ЗП_ГРАЖД"), 50);
    AddDz(r, QStringLiteral("Дополнительная зарплата"), QStringLiteral("ЗП_ДОП"), 83);
    TDopZatrati &social = AddDz(r, QStringLiteral("Отчисления"), QStringLiteral("SOC"), 22);
    // Printed without its leading "=" and followed by the stored Value, which gives "(1000*0,22 =
    // 22,00)". The printer does not work the formula out.
    social.FormulaDig = QStringLiteral("=1000*0,22");
    AddDz(r, QStringLiteral("Пояснение к расчету"), QStringLiteral("$NOTE"), 0);
    AddDz(r, QStringLiteral("Прочие"), QStringLiteral("OTHER"), 5);
    AddDz(r, QStringLiteral("Без имени"), QString(), 0);
    Opt().IsPrint3P_Details = true;

    struct Case {
        int type;
        // number (empty: none) and the label's start, in print order
        std::vector<std::pair<QString, QString>> rows;
    } cases[] = {
        {1,
         {{QString(), QStringLiteral("Дополнительная зарплата")},
          {QStringLiteral("1а."), QStringLiteral("Вознаграждение по ГПД,грн. ")},
          {QStringLiteral("2."), QStringLiteral("Отчисления,грн. (1000*0,22 = 22,00)")},
          {QString(), QStringLiteral("Пояснение к расчету")},
          {QStringLiteral("3."), QStringLiteral("Прочие,грн.")},
          {QStringLiteral("4."), QStringLiteral("Без имени,грн.")}}},
        // ДБН: the additional wage takes its place in the list
        {0,
         {{QStringLiteral("1а."), QStringLiteral("Вознаграждение по ГПД,грн. ")},
          {QStringLiteral("2."), QStringLiteral("Дополнительная зарплата,грн.")},
          {QStringLiteral("3."), QStringLiteral("Отчисления,грн.")},
          {QString(), QStringLiteral("Пояснение к расчету")},
          {QStringLiteral("4."), QStringLiteral("Прочие,грн.")},
          {QStringLiteral("5."), QStringLiteral("Без имени,грн.")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Proj.FTypeSmeta = c.type;
        Print();
        const QStringList t = Texts();
        SCOPED_TRACE(t.join(QChar('|')).toStdString());
        EXPECT_FALSE(t.join(QChar('|')).contains(QStringLiteral("Непредвиденные")));
        // The search starts at the total of the work, so the work's own texts above it cannot be
        // taken for cost lines. Each label is then looked for after the one before, which checks
        // the print order as well.
        const qsizetype from0 = t.indexOf(c.type == 0 ? QStringLiteral("Итого по расценке")
                                                     : QStringLiteral("Итого основная заработная плата"));
        qsizetype from = from0;
        ASSERT_GE(from, 0);
        for (const auto &[num, label] : c.rows) {
            SCOPED_TRACE(label.toStdString());
            qsizetype at = -1;
            for (qsizetype i = from; i < t.size(); ++i)
                if (t[i].trimmed().startsWith(label.trimmed())) {
                    at = i;
                    break;
                }
            ASSERT_GT(at, from);
            // Before a line without a number stands some text of the previous row, such as its
            // sum. It only must not look like a number: at most four characters ending in a dot,
            // as "1а." or "2." do.
            if (num.isEmpty())
                EXPECT_FALSE(t[at - 1].endsWith(QChar('.')) && t[at - 1].size() <= 4) << t[at - 1].toStdString();
            else
                EXPECT_EQ(t[at - 1], num);
            from = at;
        }
    }
}

TEST_F(SmetaManualPrinter, ContractPriceRowsOnlyWhenTheProductIsNotOne)
{
    AddWork(QStringLiteral("1"), QStringLiteral("Обмерные работы"), {{"Инженер", 1, 10, 100, 0}});
    Smeta.FSumZP = 1000;
    Smeta.FSummaBezNds = 1000;
    Print();
    EXPECT_FALSE(Texts().join(QChar('|')).contains(QStringLiteral("Итого с учетом коэффициента")));

    auto dc = std::make_unique<TKoefficent>();
    dc->Name[0] = QStringLiteral("Договорной коэффициент");
    // The single coefficient makes the product 1,125, so 1000 becomes 1 125,00. It is printed with
    // three decimals although sums have two. Without coefficients the first print has no such row.
    dc->set_DefValI(1.125);
    dc->IsCalculate = true;
    Smeta.GetKoeffDCList()->Add(std::move(dc));
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Proj.FTypeSmeta = type;
        Print();
        const QStringList t = Texts();
        SCOPED_TRACE(t.join(QChar('|')).toStdString());
        const qsizetype coef = t.indexOf(QStringLiteral(" 1,125"));
        // Must hold before the next line reads the text at coef - 1, since the operator does not
        // check the index.
        ASSERT_GT(coef, 0);
        EXPECT_TRUE(t[coef - 1].contains(QStringLiteral("Договорной коэффициент")));
        const qsizetype with = t.indexOf(QStringLiteral(" Итого с учетом коэффициента "));
        ASSERT_GT(with, coef);
        EXPECT_EQ(t.value(with + 1), QStringLiteral(" 1 125,00"));
    }
}

TEST_F(SmetaManualPrinter, AContinuedDstuWorkGoesOnWithoutTheNumberRow)
{
    Proj.FTypeSmeta = 1;
    AddWork(QStringLiteral("1"), QStringLiteral("Первая работа"), {{"Инженер", 1, 10, 100, 0}});
    TRascenkaManual &big = AddWork(QStringLiteral("2"), QStringLiteral("Большая работа"), {});
    // Sixty rows of at least 50 units need 3000, more than the page height of 2800, so the work
    // has to break. The performers are added through the reference after the work is already in
    // the estimate; count and pay are left out because only their names are looked at.
    for (int i = 0; i < 60; ++i) {
        auto isp = big.CollIsp->CreateIspol();
        isp->Dolgnost = QStringLiteral("Исполнитель %1").arg(i + 1);
        isp->KolDays = 12.5;
        isp->ZP1 = 900;
        big.CollIsp->Add(std::move(isp));
    }
    Print();
    ASSERT_GE(Lay.MyPages.CountPages, 1);
    const QStringList second = RecordedTexts(Lay.MyPages, 1);
    SCOPED_TRACE(second.join(QChar('|')).toStdString());
    // the page header, then the next performer at once
    EXPECT_EQ(second.value(1), QStringLiteral("-2-"));
    // The header takes the first three texts of the page, so index 3 is the first text below it.
    EXPECT_TRUE(second.value(3).startsWith(QStringLiteral(" Исполнитель "))) << second.value(3).toStdString();
    for (int n = 1; n <= 6; ++n)
        EXPECT_FALSE(second.contains(QString::number(n))) << n;
    // every performer printed once
    const QStringList all = Texts();
    // The whole text is compared, so "Исполнитель 1" is not counted again in "Исполнитель 10".
    // This catches a performer lost or printed twice at the page break.
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(all.count(QStringLiteral(" Исполнитель %1").arg(i)), 1) << i;
}

TEST_F(SmetaManualPrinter, AWorkWithoutPerformersPrintsItsTexts)
{
    AddWork(QStringLiteral("7"), QStringLiteral("Работа без исполнителей"), {});
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Proj.FTypeSmeta = type;
        Print();
        const QStringList t = Texts();
        SCOPED_TRACE(t.join(QChar('|')).toStdString());
        const qsizetype name = t.indexOf(QStringLiteral(" Работа без исполнителей"));
        ASSERT_GT(name, 0);
        EXPECT_EQ(t[name - 1], QStringLiteral(" 7"));
        // The layout of type 0 closes even an empty work with its total, a bare "0" without
        // decimals. The other layout prints only number and name.
        if (type == 0)
            EXPECT_EQ(t.mid(name + 1, 2), (QStringList{QStringLiteral("Итого по расценке"), QStringLiteral("0")}));
        else
            EXPECT_FALSE(t.contains(QStringLiteral("Итого по расценке")));
    }
}

// The estimate grows by one work per turn, which moves its end down the page through 40 positions.
// With the solid setting the total and the seal must share a page at every length.
TEST_F(SmetaManualPrinter, SolidSignaturesKeepTheGrandTotalWithThem)
{
    Proj.FTypeSmeta = 1;
    Opt().Podpis->Item(0)->IsPrint = true;
    Opt().Podpis->Item(0)->Dolg[0] = QStringLiteral("Главный инженер проекта");
    int split = 0;
    for (int n = 1; n <= 40; ++n) {
        AddWork(QString::number(n), QStringLiteral("Работа %1").arg(n), {{"Инженер", 1, 1, 100, 0}});
        for (bool solid : {false, true}) {
            Opt().IsSolidPodp = solid;
            Print();
            const int total = PageOfText(Lay.MyPages, QStringLiteral("Всего по смете"));
            const int signatures = PageOfText(Lay.MyPages, QStringLiteral("М. П."));
            ASSERT_GE(total, 0);
            if (solid)
                EXPECT_EQ(total, signatures) << n;
            else if (total != signatures)
                ++split;
        }
    }
    // Without the setting at least one length must separate the two. Otherwise no position would
    // have put the rule to the test and the equality above would prove nothing.
    EXPECT_GT(split, 0);
}

TEST_F(SmetaManualPrinter, ContractPriceAndIndicatorWording)
{
    AddWork(QStringLiteral("1"), QStringLiteral("Обмерные работы"), {{"Инженер", 1, 10, 100, 0}});
    AddDz(*Smeta.Rasch, QStringLiteral("Накладные"), QStringLiteral("NAKL"), 50);
    Smeta.FTypeCalc3P = 1;
    Smeta.FSummaBezNds = 1050;
    Opt().IsPrint3P_Details = true;
    auto dz = std::make_unique<TDopZatrati>();
    // The "#" inside a name is not printed and the formula follows in brackets: " НДС20%
    // (1050*0,2)". The numbers belong together: 1000 for the work plus 50 of overheads is 1050,
    // the tax on it 210, the sum 1260.
    dz->Name[0] = QStringLiteral("НДС#20%");
    dz->FormulaDig = QStringLiteral("1050*0,2");
    dz->Value = 210;
    dz->IsLocSmt = true;
    Proj.DopZat->Add(std::move(dz));
    auto total = std::make_unique<TDopZatrati>();
    total->Name[0] = QStringLiteral("Всего с НДС");
    total->Value = 1260;
    total->IsLocSmt = true;
    // Marks the project's total line, whose own name is replaced by the contract price wording
    // when that is switched on.
    total->KindDZ = 1;
    Proj.DopZat->Add(std::move(total));

    for (bool dogovor : {false, true}) {
        SCOPED_TRACE(dogovor);
        Opt().IsDogovorPrice = dogovor;
        Print();
        const QString all = Texts().join(QChar('|'));
        SCOPED_TRACE(all.toStdString());
        EXPECT_EQ(all.contains(QStringLiteral("Форма № 3-П")), !dogovor);
        EXPECT_EQ(all.contains(QStringLiteral("Договорная цена № 3-1")), dogovor);
        EXPECT_EQ(all.contains(QStringLiteral("СМЕТА №3-1")), !dogovor);
        EXPECT_EQ(all.contains(QStringLiteral(" Итого по смете")), !dogovor);
        EXPECT_EQ(all.contains(QStringLiteral(" Итого по договорной цене")), dogovor);
        EXPECT_TRUE(all.contains(QStringLiteral(" в том числе по составляющим стоимости:")));
        EXPECT_TRUE(all.contains(QStringLiteral(" НДС20% (1050*0,2)")));
        EXPECT_TRUE(all.contains(QStringLiteral(" 210,00")));
        EXPECT_EQ(all.contains(QStringLiteral(" Всего с НДС")), !dogovor);
        // The bar at the end of the pattern closes the text, so the table row is not confused with
        // the total in words, where a colon follows the same phrase.
        EXPECT_EQ(all.contains(QStringLiteral(" Всего по договорной цене|")), dogovor);
        EXPECT_EQ(all.contains(QStringLiteral("Всего по договорной цене: 15 250,40")), dogovor);
        EXPECT_EQ(all.contains(QStringLiteral("Всего по смете: 15 250,40 (пятнадцать тысяч")), !dogovor);
    }
}

TEST_F(SmetaManualPrinter, UkrainianTextsForTheUkrainianPrintLanguage)
{
    // The performer carries both names, and the Ukrainian one must be the one printed. The work
    // has a single name, which is printed as it stands.
    AddWork(QStringLiteral("1"), QStringLiteral("Обміри будівлі"), {{"Инженер", 1, 10, 100, 0}})
        .CollIsp->GetItem(0)
        ->DolgnostUa = QStringLiteral("Інженер");
    // The print language belongs to the project: the fixture keeps the program's language at
    // Russian, and the texts must still come out in Ukrainian.
    Proj.LangPrn = 1;
    struct Case {
        int type;
        QStringList texts;
    } cases[] = {
        {0,
         {QStringLiteral("КОШТОРИС №3-1"), QStringLiteral("Замовлення № З-15"), QStringLiteral(" Перелік виконуваних робіт"),
          QStringLiteral("Виконавці"), QStringLiteral(" Інженер"), QStringLiteral("Всього за розцінкою")}},
        {1,
         {QStringLiteral("КОШТОРИС №3-1"), QStringLiteral(" Найменування посад виконавців (виробничий персонал)"),
          QStringLiteral(" Інженер"), QStringLiteral("Разом основна заробітна плата")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Proj.FTypeSmeta = c.type;
        Print();
        const QStringList t = Texts();
        SCOPED_TRACE(t.join(QChar('|')).toStdString());
        for (const QString &text : c.texts)
            EXPECT_TRUE(t.contains(text)) << text.toStdString();
        EXPECT_TRUE(t.join(QChar('|')).contains(QStringLiteral("Всього по кошторису: 15 250,40 (")));
    }
}

TEST_F(SmetaManualPrinter, TheHeaderTakesTheOrderNumberWhenTheProjectAsks)
{
    for (int title : {0, 1}) {
        SCOPED_TRACE(title);
        // The setting is read from the project's own print options, not from those of the estimate
        // that Opt() returns. With 0 the header begins with 1024, with 1 it begins with З-15; the
        // rest stays the same.
        Proj.PrintOpt->Item(2)->PrintTitle = title;
        Print();
        EXPECT_TRUE(RecordedTexts(Lay.MyPages, 0).contains((title == 1 ? QStringLiteral("З-15") : QStringLiteral("1024")) +
                                               QStringLiteral("_ЛС 3-П_3-1")));
    }
}

TEST_F(SmetaManualPrinter, OnlyALabourEstimateIsPrinted)
{
    TSmetaDocumentBase other(&Proj);
    // The casts give the list one element type; a bare nullptr next to a pointer to another class
    // would not compile. A wrong document raises EPrintSmeta, while a device without resolution
    // further down only makes Print return false. Neither may leave a page behind.
    for (TSmetaDocument *doc : {static_cast<TSmetaDocument *>(nullptr), static_cast<TSmetaDocument *>(&other)}) {
        Lay.MyPages.ClearMyPages();
        EXPECT_THROW(Printer.Print(Dc, Proj, doc, 1, 10, 2150, 2800, 0, 0), EPrintSmeta);
        EXPECT_EQ(Lay.MyPages.CountPages, -1);
    }
    // a device without resolution prints nothing
    TFakeDC blind(0);
    EXPECT_FALSE(Printer.Print(blind, Proj, &Smeta, 1, 10, 2150, 2800, 0, 0));
    EXPECT_EQ(Lay.MyPages.CountPages, -1);
}

TEST_F(SmetaManualPrinter, BothLayoutsReachThePdf)
{
    AddWork(QStringLiteral("1"), QStringLiteral("Обмерные работы здания школы с составлением обмерных чертежей"),
            {{"Ведущий инженер", 1, 12.5, 1200, 0}, {"Инженер II категории", 2, 10, 950, 0}, {"Техник", 1, 4, 700, 1}});
    AddWork(QStringLiteral("2"), QStringLiteral("Составление технического отчета"), {{"Главный специалист", 1, 3, 1500, 0}});
    Smeta.FSumZP = 42700;
    Smeta.FSummaBezNds = 46244.1;
    // 42700 * 0,083 = 3544,1, and together with the wages this gives the 46244,1 stored above.
    AddDz(*Smeta.Rasch, QStringLiteral("Дополнительная заработная плата"), QStringLiteral("ЗП_ДОП"), 3544.1)
        .FormulaDig = QStringLiteral("=42700*0,083");
    // Equal to the pay of the one performer with contract type 1: 1 * 4 * 700 = 2800.
    AddDz(*Smeta.Rasch, QStringLiteral("Вознаграждение по ГПД"), QStringLiteral("ЗП_ГРАЖД"), 2800);
    Opt().IsPrint3P_Details = true;
    Opt().Podpis->Item(0)->IsPrint = true;
    Opt().Podpis->Item(0)->Dolg[0] = QStringLiteral("Главный инженер проекта");
    Opt().Podpis->Item(0)->Name[0] = QStringLiteral("И. И. Иванов");
    Proj.NameZakaz = QStringLiteral("Отдел образования");
    QTemporaryDir dir;
    // When the environment variable names a directory, the files are written there and stay for
    // viewing. Otherwise they go to the temporary directory, which is deleted at the end of the
    // test. The type in the file name keeps the two layouts apart.
    const QString keep = qEnvironmentVariable("BORVINA_KEEP_PDF_DIR");
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        Proj.FTypeSmeta = type;
        const QString file = (keep.isEmpty() ? dir.path() : keep) + QStringLiteral("/form3p-%1.pdf").arg(type);
        // Page size and offsets come from the PDF device here, not from the fixed numbers of the
        // other tests. The vertical offset is passed before the horizontal one. A failed ASSERT
        // leaves only the lambda, so the checks on the text still run.
        const QStringList pages = LayoutIntoPdf(file, Opt().Fonts, Lay, [&](IPrintDC &dc, const TDeviceCaps &caps) {
            ASSERT_TRUE(Printer.Print(dc, Proj, &Smeta, 1, 10, caps.HorzRes, caps.VertRes, caps.PhysicalOffsetY,
                                      caps.PhysicalOffsetX));
        });
        // Line breaks and repeated spaces become single spaces, so a text that wraps in its cell
        // can still be found as one phrase.
        const QString text = pages.join(QChar('\n')).simplified();
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(QStringLiteral("Форма № 3-П")));
        EXPECT_TRUE(text.contains(QStringLiteral("СМЕТА №3-1")));
        EXPECT_TRUE(text.contains(QStringLiteral("Ведущий инженер")));
        EXPECT_TRUE(text.contains(QStringLiteral("Составление технического отчета")));
        EXPECT_TRUE(text.contains(QStringLiteral("Вознаграждение по ГПД,грн.")));
        EXPECT_TRUE(text.contains(QStringLiteral("Всего по смете: 15 250,40 (пятнадцать тысяч")));
        EXPECT_TRUE(text.contains(QStringLiteral("И. И. Иванов")));
    }
}

} // namespace
