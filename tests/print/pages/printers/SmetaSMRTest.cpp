// The printer of the estimate from construction cost on the recording
// device of 254 dots per inch whose characters are 10 pixels wide and 40
// high (one pixel per page unit; a row of any font is 50 units).
#include "RecordedPages.h"
#include "TestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"
#include "URatesContext.h"
#include "prSmetaSMR.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Prints an estimate derived from construction cost with prSmetaSMR on a fake device and compares
// the recorded texts with the expected rows. SetUp fills a complete estimate with preset results,
// each test changes the few fields it is about, and Print sends the pages to Lay.MyPages, where
// Texts and NumberOf look them up. Tests that print more than once clear the pages between prints,
// because Print here does not do so itself. CalcText gives the text of the calculation cell
// directly, and it is asked for after a Print has handed the estimate to the printer.
class SmetaSMRPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.Num = QStringLiteral("2-7");
        Smeta.NameStrojka = QStringLiteral("Поликлиника на 300 посещений");
        // The sums are preset instead of being calculated, so the tests check which figures are
        // printed and how, independently of the estimate's own arithmetic.
        Smeta.FSummaBezKoeff = 152300.5;
        Smeta.Square = 1250.456;
        Smeta.SquareCost = 25123.4;
        Smeta.SummaSMR = 26178.123;
        Smeta.MultK = 5.82;
        // A ready-made text that has to come back unchanged as a line of the calculation cell.
        Smeta.RaschetST = QStringLiteral("26178,123 * 5,82 / 100 * 1000 = 152300,50");
        Proj.ProjNum = 1024;
        Proj.NamePodryad = QStringLiteral("Проектный институт");
        Proj.NameZakaz = QStringLiteral("Управление здравоохранения");
        Proj.FDigCount = 2;
        Proj.FSummaAll = 182760.6;
        // one stage set of two stages making 100 %
        Smeta.Stadii->Clear();
        Smeta.Stadii->Add(Stages({{"Проект", 40}, {"Рабочая документация", 60}}));
        Smeta.Stadii->ActiveIndex = 0;
        // Spreads the cost before coefficients over the stages. It has to run after the set is
        // filled, and again whenever a test changes a percentage.
        Smeta.Stadii->Item(0)->Calculate(152300.5);
        Lay.MyPages.ClearMyPages();
    }

    static std::unique_ptr<TCollSmetaStadii> Stages(std::initializer_list<std::pair<const char *, double>> list)
    {
        // The set owns its stages and the caller receives the set, so ownership passes on at both
        // steps and nothing needs to be freed by hand.
        auto set = std::make_unique<TCollSmetaStadii>();
        for (const auto &[name, value] : list) {
            auto stage = std::make_unique<TSmetaStadii>();
            stage->Name[0] = QString::fromUtf8(name);
            stage->Value = value;
            set->Add(std::move(stage));
        }
        return set;
    }
    void AddKoef(double value, int level = 0)
    {
        auto k = std::make_unique<TKoefficent>();
        k->Name[0] = QStringLiteral("Коэффициент сложности");
        k->PrnName[0] = QStringLiteral("Коэффициент сложности");
        // The default and the actual value are set alike, so it makes no difference to the
        // expected text which of them is read.
        k->set_DefValI(value);
        k->set_FaktI(value);
        k->IsCalculate = true;
        k->Level = level;
        Smeta.Koeff->Add(std::move(k));
    }
    // ASSERT_TRUE ends only this helper when printing fails; the test itself continues and reports
    // its own mismatches.
    void Print() { ASSERT_TRUE(Printer.Print(Dc, Proj, &Smeta, 1, 10, 2150, 2800, 0, 0)); }
    QStringList Texts() const { return RecordedTexts(Lay.MyPages); }
    TPrintDoc &Opt() { return *Smeta.PrintOpt->Item(3); }
    // The number printed in the row whose name contains `name`.
    QString NumberOf(const QString &name) const
    {
        const QStringList t = Texts();
        // Starts at 1 because the number is the text recorded just before the name. The first
        // match wins, and trimming removes the leading space of the cell. An unknown name gives an
        // empty string, which equals no row number.
        for (qsizetype i = 1; i < t.size(); ++i)
            if (t[i].contains(name))
                return t[i - 1].trimmed();
        return QString();
    }

    // The order of these members matters: separators and language are set before the documents are
    // built, and Proj and Lay exist before Smeta and Printer refer to them.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    ScopedLanguage Russian{QStringLiteral("ru")};
    TPrLayout Lay;
    TFakeDC Dc{254, 10, 40};
    TCollSmetaDocument Proj;
    TSmetaDocumentSMR Smeta{&Proj};
    prSmetaSMR Printer{Lay};
};


TEST_F(SmetaSMRPrinter, CalculationTextByTheWayTheConstructionCostIsGiven)
{
    // Type 1 works from the area: 1250.456 m2 appears as 1250,46 and the price 25123.4 as 25,1234
    // thousand. A factor of 0.91 is multiplied in under methods 0, 1 and 2, but the line naming
    // its source differs for 0 and 1 and is absent for 2; a factor of 1 leaves out both. Equipment
    // shows only when its sum is not zero and the method is 1.
    struct Case {
        const char *name;
        int method;
        int typeCalc;
        double koef91;
        double oborud;
        std::vector<const char *> lines;   // lines of the text, in order
        std::vector<const char *> missing; // pieces it must not hold
    } cases[] = {
        {"area, 0.91, method 0", 0, 1, 0.91, 0,
         {"Категория сложности = 1", "Общая площадь, м2 1250,46", "Стоимость одного м2,грн = 25123",
          "Коэф. (ДБН 1.1-7-2000 п.3.2.2) = 0,91", "Стоимость СМР, тыс. грн. = 26 178,123",
          "1250,46 * 25,1234 / 1.2 * 0,91", "Показатель стоим. проект. работ = 5,82", "Расчет стоимости проектных работ:",
          "26178,123 * 5,82 / 100 * 1000 = 152300,50"},
         {"ДСТУ"}},
        {"area, 0.91, method 1", 1, 1, 0.91, 0,
         {"Коэф. (ДСТУ Б Д.1.1-7:2013 п.5.2.1) = 0,91", "1250,46 * 25,1234 / 1.2 * 0,91"},
         {"ДБН 1.1-7-2000 п"}},
        {"area, 0.91, method 2", 2, 1, 0.91, 0, {"1250,46 * 25,1234 / 1.2 * 0,91"}, {"Коэф. ("}},
        {"area without 0.91", 0, 1, 1, 0, {"1250,46 * 25,1234 / 1.2"}, {"Коэф. (", "/ 1.2 *"}},
        {"method 1 with equipment", 1, 0, 0.91, 3500,
         {"Стоимость СМР, тыс. грн. = 26 178,123", "Общая стоимость строительства, тыс. грн. =",
          "Стоимость оборудования, тыс. грн. = 3 500,000", "Часть добавленной стоимости оборудования  =",
          "Итоговая стоимость СМР, тыс. грн. =", "Расчет итоговой стоимости СМР:", "26 178,123 + 3 500,000 *",
          "Показатель стоим. проект. работ"},
         {"Общая площадь", "/ 1.2"}},
        {"method 1 without equipment", 1, 0, 0.91, 0, {"Стоимость СМР, тыс. грн. = 26 178,123"}, {"оборудования"}},
        {"method 0 with equipment", 0, 0, 0.91, 3500, {"Стоимость СМР, тыс. грн. = 26 178,123"}, {"оборудования"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Proj.FTypeSmeta = c.method;
        // Selects whether the construction cost comes from the area (1) or is given directly (0);
        // the area lines and the division by 1.2 belong to the first way only.
        Smeta.TypeCalcSMR = uint8_t(c.typeCalc);
        Smeta.Koef91 = c.koef91;
        Smeta.SummaOborud = c.oborud;
        Lay.MyPages.ClearMyPages();
        Print();
        const QString text = Printer.CalcText();
        // "#" and carriage returns break the lines
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("[#\r]")));
        qsizetype at = 0;
        for (const char *line : c.lines) {
            qsizetype found = -1;
            // The search resumes at the line of the previous hit, not after it. The order is
            // enforced this way, while two expected pieces may still be found in the same line.
            for (qsizetype i = at; i < lines.size() && found < 0; ++i)
                if (lines[i].startsWith(QString::fromUtf8(line)) || lines[i].trimmed() == QString::fromUtf8(line))
                    found = i;
            EXPECT_GE(found, 0) << line << "\n" << text.toStdString();
            // A missing line leaves `found` at -1; taking the larger value keeps the position, so
            // the remaining lines are still checked.
            at = std::max(at, found);
        }
        for (const char *piece : c.missing)
            EXPECT_FALSE(text.contains(QString::fromUtf8(piece))) << piece;
        // the text is the calculation cell of row 1
        const QStringList t = Texts();
        // The first line of the text stands in a cell of its own record, with the leading space
        // that cells have.
        EXPECT_TRUE(t.contains(QStringLiteral(" Категория сложности = 1")));
        EXPECT_EQ(NumberOf(QStringLiteral("Стоимость проектных работ")), QStringLiteral("1"));
    }
}

TEST_F(SmetaSMRPrinter, IndicatorCalculationOnlyWhenThereIsOne)
{
    Print();
    EXPECT_FALSE(Printer.CalcText().contains(QStringLiteral("Расчет показателя")));
    // Set after the print, with no second Print: CalcText reads the estimate the printer was
    // given, so the new text shows at once. The empty field before it left the whole section out.
    Smeta.RaschetK = QStringLiteral("5,1 + (6,2 - 5,1) * 0,65");
    EXPECT_TRUE(Printer.CalcText().contains(QStringLiteral("##Расчет показателя:# (5,1 + (6,2 - 5,1) * 0,65)")));
}

TEST_F(SmetaSMRPrinter, StageTotalOnlyWhenThePercentagesAreNot100)
{
    // The second stage is varied against a fixed first stage of 40 %: 60 makes 100 and no total
    // row, 59.5 makes 99.5 and a total shown as "99,50 %".
    struct Case {
        double second;
        bool total;
    } cases[] = {{60, false}, {59.5, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.second);
        Smeta.Stadii->Item(0)->Item(1)->Value = c.second;
        // The stage sums still belong to the old percentage until this call, and the total
        // compared below is taken from Summa().
        Smeta.Stadii->Item(0)->Calculate(152300.5);
        Lay.MyPages.ClearMyPages();
        Print();
        const QStringList t = Texts();
        const qsizetype heading = IndexOf(t, QStringLiteral("в том числе по стадиям проектирования"));
        ASSERT_GE(heading, 0);
        const qsizetype stage = t.indexOf(QStringLiteral(" Рабочая документация"));
        ASSERT_GT(stage, heading);
        EXPECT_EQ(t.value(stage + 1), QStringLiteral(" %1 %").arg(c.total ? QStringLiteral("59,50") : QStringLiteral("60,00")));
        const qsizetype total = IndexOf(t, QStringLiteral("Итого с учетом стадий проектирования"));
        EXPECT_EQ(total >= 0, c.total);
        if (c.total) {
            EXPECT_GT(total, stage);
            EXPECT_TRUE(t.contains(QStringLiteral(" 99,50 %")));
            // Formatted with the printer's own number format, so the expectation follows the
            // decimals of the project instead of repeating them.
            EXPECT_TRUE(t.contains(QStringLiteral(" ") + FormatFloat(Printer.fmtPrn, Smeta.Stadii->Item(0)->Summa())));
        }
    }
}

TEST_F(SmetaSMRPrinter, CoefficientRowNumbersTheRowsAfterIt)
{
    Print();
    // Row 1 is the cost of the work itself. Without coefficients the stages follow directly as row
    // 2.
    EXPECT_EQ(NumberOf(QStringLiteral("в том числе по стадиям")), QStringLiteral("2"));
    EXPECT_FALSE(Texts().join(QChar('|')).contains(QStringLiteral("с учетом коэффициентов")));

    AddKoef(1.15);
    // The cost with the coefficient applied: 152300.50 × 1.15 = 175145.575, rounded to 175145.58.
    // It is preset because nothing in the test recalculates the estimate.
    Smeta.FSummaBezStad = 175145.58;
    Opt().IsPrintVidRabotSmeta = true;
    auto kindName = std::make_unique<TProcentName>();
    kindName->NameRU = QStringLiteral("Архитектурные решения");
    // The kind of work carries only an ID; its printed name is looked up here by the ID written as
    // text. The key "9501" must therefore agree with the ID set below.
    RatesContext().VidRabName.Add(QStringLiteral("9501"), std::move(kindName));
    auto kind = std::make_unique<TProcentRasc>();
    kind->ID = 9501;
    kind->Set_Value(0, 35);
    // 35 % of 175145.58, that is 61300.95, also preset to match the percentage.
    kind->FSummaStatic = 61300.95;
    kind->FIsEnable = true;
    Smeta.Proc->Add(std::move(kind));
    // NumberOf returns the first match. Records left from the first print would still give 2 for
    // the stages, where 3 is now expected.
    Lay.MyPages.ClearMyPages();
    Print();
    const QStringList t = Texts();
    // The coefficient row takes number 2 and pushes the stages to 3 and the kinds of work to 4, so
    // the numbers are counted over the rows present and not fixed.
    EXPECT_EQ(NumberOf(QStringLiteral("с учетом коэффициентов")), QStringLiteral("2"));
    EXPECT_EQ(NumberOf(QStringLiteral("в том числе по стадиям")), QStringLiteral("3"));
    EXPECT_EQ(NumberOf(QStringLiteral("По видам проектных работ:")), QStringLiteral("4"));
    const QString all = t.join(QChar('|'));
    EXPECT_TRUE(all.contains(QStringLiteral("1,15 (Коэффициент сложности)"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("152 300,50 * 1,15"))) << all.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("175 145,58")) || t.contains(QStringLiteral(" 175 145,58")));
    EXPECT_TRUE(t.contains(QStringLiteral(" Архитектурные решения")));
    EXPECT_TRUE(t.contains(QStringLiteral(" 35%")));
    EXPECT_TRUE(all.contains(QStringLiteral("Итого по смете с учетом коэффициента к видам проектных работ:")));
}

TEST_F(SmetaSMRPrinter, TitleHeaderAndContractPriceCaptions)
{
    for (bool dogovor : {false, true}) {
        SCOPED_TRACE(dogovor);
        Opt().IsDogovorPrice = dogovor;
        AddKoef(1.1);
        auto dz = std::make_unique<TDopZatrati>();
        dz->Name[0] = QStringLiteral("Итог проекта");
        // Kind 1 marks the row whose name depends on the print option: the contract-price caption
        // replaces "Итог проекта" when the option is on, and the row keeps its own name otherwise.
        dz->KindDZ = 1;
        dz->Value = 182760.6;
        dz->IsLocSmt = true;
        // The project outlives a pass of the loop, so the row of the first pass is removed before
        // a new one is added.
        Proj.DopZat->Clear();
        Proj.DopZat->Add(std::move(dz));
        Lay.MyPages.ClearMyPages();
        Print();
        const QStringList t = Texts();
        const QString all = t.join(QChar('|'));
        EXPECT_TRUE(t.contains(QStringLiteral("1024_ЛС СМР_2-7")));
        // Each caption is compared with the flag, so one line checks both that it appears in its
        // own mode and that it is absent in the other.
        EXPECT_EQ(t.contains(QStringLiteral("Договорная цена №2-7")), dogovor);
        // The whole text has to match, spaces included: this title has a space after "№", while
        // the contract-price title and the Ukrainian one below have none.
        EXPECT_EQ(t.contains(QStringLiteral("СМЕТА № 2-7")), !dogovor);
        EXPECT_EQ(t.contains(QStringLiteral("на проектные и изыскательские работы")), !dogovor);
        EXPECT_TRUE(t.contains(QStringLiteral("(наименование строительства)")));
        EXPECT_EQ(t.contains(QStringLiteral("Наименование проектной организации: ")), dogovor);
        EXPECT_EQ(t.contains(QStringLiteral("(наименование проектной организации)")), !dogovor);
        EXPECT_EQ(t.contains(QStringLiteral("Наименование организации-заказчика: ")), dogovor);
        EXPECT_EQ(t.contains(QStringLiteral("(наименование организации-заказчика)")), !dogovor);
        EXPECT_EQ(all.contains(QStringLiteral("Всего по договорной цене стоимость проектных работ")), dogovor);
        EXPECT_EQ(all.contains(QStringLiteral("Всего по смете стоимость проектных работ")), !dogovor);
        EXPECT_EQ(t.contains(QStringLiteral(" Всего по договорной цене")), dogovor);
        EXPECT_EQ(t.contains(QStringLiteral(" Итог проекта")), !dogovor);
        const QString total = t.filter(dogovor ? QStringLiteral("Всего по договорной цене: ")
                                               : QStringLiteral("Всего по смете: "))
                                  .join(QChar(' '));
        EXPECT_TRUE(total.contains(QStringLiteral("182 760,60 (сто восемьдесят две тысячи"))) << total.toStdString();
        // the names under the title with their rules
        EXPECT_TRUE(t.contains(QStringLiteral(" Проектный институт")));
        EXPECT_TRUE(t.contains(QStringLiteral(" Управление здравоохранения")));
        // Each pass adds a coefficient; without this the second pass would print with two.
        Smeta.Koeff->Clear();
    }

    // From here the same estimate is printed in Ukrainian, with no coefficients left and the cost
    // row of the last pass still in the project.
    Proj.LangPrn = 1;
    Lay.MyPages.ClearMyPages();
    Opt().IsDogovorPrice = false;
    Print();
    const QStringList ua = Texts();
    EXPECT_TRUE(ua.contains(QStringLiteral("1024_ЛК БМР_2-7")));
    EXPECT_TRUE(ua.contains(QStringLiteral("КОШТОРИС №2-7")));
    EXPECT_TRUE(ua.join(QChar('|')).contains(QStringLiteral("Всього по кошторису: ")));
}

TEST_F(SmetaSMRPrinter, ZeroCostLinesWithAVariableAreSkipped)
{
    // A zero is dropped only when the row has a variable name. A zero without one still prints,
    // and a value other than zero prints with its variable.
    struct Line {
        const char *name;
        const char *var;
        double value;
        bool printed;
    } lines[] = {
        {"Непредвиденные", "NEPR", 0, false},
        {"Командировочные", "", 0, true},
        {"Транспорт", "TRANS", 120.5, true},
    };
    Smeta.Rasch->Clear();
    for (const Line &l : lines) {
        auto dz = std::make_unique<TDopZatrati>();
        dz->Name[0] = QString::fromUtf8(l.name);
        dz->SetNameVar(QString::fromUtf8(l.var));
        dz->Value = l.value;
        Smeta.Rasch->Add(std::move(dz));
    }
    Print();
    const QString all = Texts().join(QChar('|'));
    for (const Line &l : lines)
        EXPECT_EQ(all.contains(QString::fromUtf8(l.name)), l.printed) << l.name;
    EXPECT_TRUE(all.contains(QStringLiteral("120,50")));
}

TEST_F(SmetaSMRPrinter, AnEstimateOfAnotherKindIsRefusedBeforeAnythingIsRecorded)
{
    TSmetaDocumentBase base(&Proj);
    base.TypeSmeta = tdBase;
    // a document that says it is from construction cost but is not one
    TSmetaDocument pretender(&Proj);
    // The type tag alone must not be enough. This object carries the right tag but is not a
    // TSmetaDocumentSMR, and using it as one would read fields it does not have.
    pretender.TypeSmeta = tdSMR;
    // A braced list in a range-based for needs elements of one type, hence the casts of the null
    // pointer and of the derived class to the common base pointer.
    for (TSmetaDocument *doc : {static_cast<TSmetaDocument *>(nullptr), static_cast<TSmetaDocument *>(&base),
                                &pretender}) {
        ExpectRefusedBeforeRecording(Lay, [&] { Printer.Print(Dc, Proj, doc, 1, 10, 2150, 2800, 0, 0); });
    }
    // a device without resolution: nothing recorded, nothing raised
    TFakeDC none(0, 10, 40);
    // A zero resolution is answered with false and no exception, although the estimate itself is
    // valid.
    EXPECT_FALSE(Printer.Print(none, Proj, &Smeta, 1, 10, 2150, 2800, 0, 0));
    EXPECT_EQ(Lay.MyPages.CountPages, -1);
}

TEST_F(SmetaSMRPrinter, RowsThatDoNotFitRepeatTheColumnNumbers)
{
    Smeta.Rasch->Clear();
    for (int i = 0; i < 60; ++i) {
        auto dz = std::make_unique<TDopZatrati>();
        // No variable name is set and the values run from 100 to 159, so no row falls under the
        // rule for zero costs and all 60 are there to fill the pages.
        dz->Name[0] = QStringLiteral("Затраты %1").arg(i);
        dz->Value = 100 + i;
        Smeta.Rasch->Add(std::move(dz));
    }
    Opt().IsSolidPodp = true;
    Print();
    ASSERT_GE(Lay.MyPages.CountPages, 1);
    // Page 0 is left out because it opens with the title; the repeated numbers are expected from
    // the second page on.
    for (int page = 1; page <= Lay.MyPages.CountPages; ++page) {
        const QStringList t = RecordedTexts(Lay.MyPages, page);
        SCOPED_TRACE(page);
        // the page header, then the column numbers
        ASSERT_GE(t.size(), 7);
        // The first three texts are the page header, so entries 3 to 6 must be the numbers of the
        // four columns. The size check above guarantees that they exist.
        EXPECT_EQ(t.mid(3, 4), (QStringList{"1", "2", "3", "4"}));
    }
    // the total stays with the signatures
    EXPECT_EQ(PageOfText(Lay.MyPages, QStringLiteral("Всего по смете: ")), PageOfText(Lay.MyPages, QStringLiteral("М. П.")));
}

} // namespace
