// The report model of an estimate from construction cost: the calculation
// base by calculation type and estimating method, the stage rows and
// columns, the table of the stage set, the detail under the name, and what
// a zero print leaves.

#include "ClassPrintSMR.h"
#include "ReportTestSupport.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a project holding one estimate from construction cost, with the area, price and
// sums that the expected texts quote. Method chooses the estimating method and Stages replaces the
// stage sets by a single active one. The project owns the estimate, and Smeta only points to it.
// The regional settings come first among the members, so the comma and the space as separators
// hold for everything after them.
class ClassPrintSMR : public ::testing::Test {
protected:
    void SetUp() override
    {
        Proj.FDigCount = 2;
        Proj.LangPrn = 0;
        // Add takes ownership and returns a pointer to the stored document; the cast is sound
        // because this very object was just created as TSmetaDocumentSMR.
        Smeta = static_cast<TSmetaDocumentSMR *>(Proj.Add(std::make_unique<TSmetaDocumentSMR>(&Proj)));
        // The outer spaces are there on purpose: the printed name is expected without them.
        Smeta->NameStrojka = QStringLiteral("  Школа на 300 мест  ");
        Smeta->Square = 120;
        // Printed in two scales: as 15500 in the line of the unit cost and as 15,500, in
        // thousands, in the formula of the base.
        Smeta->SquareCost = 15500;
        Smeta->Koef91 = 0.91;
        // Set by hand, not worked out from the area. The formula the tests expect would give 120 *
        // 15.5 / 1.2 * 0.91 = 1410.5, so the printed sum visibly comes from this field.
        Smeta->SummaSMR = 1234.5;
        Smeta->SummaSMRGeneral = 2000;
    }
    void Method(int type) { Proj.FTypeSmeta = type; }
    // One active set of stages: name, percentage, included.
    void Stages(std::initializer_list<std::tuple<const char *, double, bool>> list, double sum)
    {
        auto set = std::make_unique<TCollSmetaStadii>();
        for (const auto &[name, value, calc] : list) {
            auto stage = std::make_unique<TSmetaStadii>();
            stage->Name[0] = QString::fromUtf8(name);
            stage->Value = value;
            stage->IsCalc = calc;
            set->Add(std::move(stage));
        }
        // The old sets go first, so index 0 is the new one.
        Smeta->Stadii->Clear();
        Smeta->Stadii->Add(std::move(set));
        Smeta->Stadii->ActiveIndex = 0;
        // The amounts of the stages are worked out here, so all stages must already be in the set.
        // With a sum of 1000, a stage of 40 percent gets 400.
        Smeta->Stadii->Item(0)->Calculate(sum);
    }

    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
    TSmetaDocumentSMR *Smeta = nullptr;
};


TEST_F(ClassPrintSMR, CalculationBaseByCalculationTypeAndMethod)
{
    // The figures are taken from the document's own getters, so the table checks the wording and
    // the choice of text, not the formatting of the sums.
    const QString smr = Smeta->get_SummaSMR();
    const QString general = Smeta->GetSummaSMRGeneral();
    // With calculation type 1 and method 3 the base formula stands in the first text and the total
    // in the second. Methods 0 and 1 put the sum first and the formula second. Methods 4 and 5
    // with type 0 show no formula at all and differ only in the wording of the general cost.
    const struct {
        int calcType, method;
        bool koef91;
        QString summaSMR, formula, general;
    } cases[] = {
        {1, 3, true, "Расчетная база: 120 * 15,500 / 1.2 * 0,91", "Итого расчетной базы, тыс. грн. = " + smr,
         "Общая стоимость СМР по итогу глав 1-9 ССР (графа 7), тыс. грн. = " + general},
        {1, 3, false, "Расчетная база: 120 * 15,500 / 1.2", "Итого расчетной базы, тыс. грн. = " + smr,
         "Общая стоимость СМР по итогу глав 1-9 ССР (графа 7), тыс. грн. = " + general},
        {1, 1, true, "Стоимость СМР, тыс. грн. = " + smr, "120 * 15,500 / 1.2 * 0,91",
         "Общая стоимость строительства, тыс. грн. = " + general},
        {0, 0, false, "Стоимость СМР, тыс. грн. = " + smr, "120 * 15,500 / 1.2",
         "Общая стоимость строительства, тыс. грн. = " + general},
        {0, 4, false, "Cтоимость СМР по итогу глав 1-9 ССР (графа 4), тыс. грн. = " + smr,
         "Итого расчетной базы, тыс. грн. = " + smr,
         "Общая стоимость СМР по итогу глав 1-9 ССР (графа 7), тыс. грн. = " + general},
        {0, 5, false, "Cтоимость СМР по итогу глав 1-9 ССР (графа 4), тыс. грн. = " + smr,
         "Итого расчетной базы, тыс. грн. = " + smr,
         "Общая стоимость по итогу глав 1-9 ССР (графа 7), тыс. грн. = " + general},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1, method %2").arg(c.calcType).arg(c.method).toStdString());
        Method(c.method);
        Smeta->TypeCalcSMR = uint8_t(c.calcType);
        // A factor of 1 means no factor: it leaves the formula, and bSMRKoef91 turns false.
        Smeta->Koef91 = c.koef91 ? 0.91 : 1;
        TClassPrintSMR m(&Proj, Smeta);
        EXPECT_EQ(m.SummaSMR(), c.summaSMR);
        EXPECT_EQ(m.SMRFormula(), c.formula);
        EXPECT_EQ(m.SummaSMRGeneral(), c.general);
        EXPECT_EQ(m.PublishedValue(QStringLiteral("bSMRKoef91")).toBool(), c.koef91);
    }
}

TEST_F(ClassPrintSMR, FactoryPicksTheSubTypeOfMethodFive)
{
    // The sub-type becomes part of the template name: 1 stands for a file with the suffix _01, -1
    // for the one without a suffix.
    for (int method : {3, 5}) {
        Method(method);
        auto m = CreateClassPrintSMR(Smeta);
        EXPECT_EQ(m->SubTypePrint(), method == 5 ? 1 : -1);
        EXPECT_EQ(m->TypePrint(), 3);
        EXPECT_EQ(m->Proj(), &Proj);
        EXPECT_EQ(m->GetFormaShort(), "СМР");
    }
}

TEST_F(ClassPrintSMR, StageTableFollowsTheActiveSet)
{
    // Init fills in the standard sets; the cases below go by their index, up to 3, so nothing may
    // stand before them.
    Smeta->Stadii->Clear();
    Smeta->Stadii->Init();
    // The index of the active set picks the table: 0 and 2 share table 3, 1 has none and 3 has
    // table 2. Method 5 names another document for the same set.
    const struct {
        int method, active;
        const char *table;
    } cases[] = {
        {3, 0, "ДСТУ Б Д.1.1-7:2013, таблица 3"},
        {3, 1, ""},
        {3, 2, "ДСТУ Б Д.1.1-7:2013, таблица 3"},
        {3, 3, "ДСТУ Б Д.1.1-7:2013, таблица 2"},
        {5, 3, "КНУ Руководство по определению стоимости ПИР (приказ №281), таблица 2"},
    };
    for (const auto &c : cases) {
        Method(c.method);
        Smeta->Stadii->ActiveIndex = c.active;
        TClassPrintSMR m(&Proj, Smeta);
        EXPECT_EQ(m.PublishedText(QStringLiteral("StadiiTableName")), QString::fromUtf8(c.table)) << c.active;
    }
}

// An excluded stage is neither a row of udStadii nor a line of the stage
// columns; a zero print keeps the names and drops the figures.
TEST_F(ClassPrintSMR, OnlyIncludedStagesPrint)
{
    Method(3);
    // The included stages make up 100 percent by themselves, so a total that also counted the
    // excluded 10 would show as 110.
    Stages({{"Проект", 40, true}, {"Эскиз", 10, false}, {"Рабочая документация", 60, true}}, 1000);
    // Feeds only the last column: 400 * 1.5 = 600 and 600 * 1.5 = 900.
    Smeta->IndexKoef = 1.5;
    TReport report;
    TReportHost host{&report, nullptr};
    {
        // The inner block ends the model while the report lives on, so the lookup after it can
        // show that the data set is gone.
        TClassPrintSMR m(&Proj, Smeta);
        m.SetReportForm(&host);
        TUserDataSet *ds = report.FindDataSet(QStringLiteral("udStadii"));
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(ds->RangeEndCount, 2);
        EXPECT_EQ(ds->Fields, (QStringList{"UdStadiiName", "UdStadiiValue", "UdStadiiCalc", "UdStadiiCalcIndex"}));
        QStringList rows;
        for (int row = 0; row < ds->RangeEndCount; ++row) {
            ds->RecNo = row;
            QStringList cells;
            // The names are passed with a space on each side, and must still find their column.
            for (const QString &field : ds->Fields)
                cells << ds->OnGetValue(*ds, QStringLiteral(" ") + field + QStringLiteral(" ")).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        EXPECT_EQ(rows, (QStringList{"Проект|40,00 %|400,00|600,00", "Рабочая документация|60,00 %|600,00|900,00"}));
        // Every line of a column opens with a carriage return, the first one too, so the names,
        // percentages and amounts stay level with each other.
        EXPECT_EQ(m.PublishedText(QStringLiteral("StadiiName")), "\rПроект\rРабочая документация");
        EXPECT_EQ(m.PublishedText(QStringLiteral("StadiiValue")), "\r40,00 %\r60,00 %");
        EXPECT_EQ(m.PublishedText(QStringLiteral("StadiiCalc")), "\r400,00\r600,00");
        EXPECT_EQ(m.PublishedText(QStringLiteral("StadiiAllValue")), "100,00 %");
        // There are two rows, 0 and 1; a number beyond them answers an empty text.
        m.udStadiiRecNo = 5;
        EXPECT_EQ(m.PublishedText(QStringLiteral("UdStadiiName")), "") << "outside the rows";

        m.SetPrintSmetZeroInt(2);
        // The loop above left the set on its last row.
        ds->RecNo = 0;
        EXPECT_EQ(ds->OnGetValue(*ds, QStringLiteral("UdStadiiName")).toString(), "Проект");
        EXPECT_EQ(ds->OnGetValue(*ds, QStringLiteral("UdStadiiCalc")).toString(), "");
        EXPECT_EQ(m.PublishedText(QStringLiteral("StadiiName")), "\rПроект\rРабочая документация");
        // The total of the percentages is a figure as well, so it goes with the amounts.
        EXPECT_EQ(m.PublishedText(QStringLiteral("StadiiAllValue")), "");
    }
    EXPECT_EQ(report.FindDataSet(QStringLiteral("udStadii")), nullptr) << "freed with the model";
}

TEST_F(ClassPrintSMR, NameCarriesTheDetailUnlessAZeroPrint)
{
    Method(3);
    Smeta->TypeCalcSMR = 0;
    TClassPrintSMR m(&Proj, Smeta);
    // The trimmed name comes first, then the detail, each part on a new line.
    const QString name = m.PublishedText(QStringLiteral("ProjectName"));
    EXPECT_TRUE(name.startsWith(QStringLiteral("Школа на 300 мест\nКатегория сложности = 1 ("))) << name.toStdString();
    EXPECT_TRUE(name.contains(QStringLiteral("\nCтоимость СМР по итогу глав 1-9 ССР (графа 4), тыс. грн. = ")));
    EXPECT_FALSE(name.contains(QStringLiteral("оборудования"))) << "no equipment, no equipment lines";
    EXPECT_TRUE(name.contains(QStringLiteral("\nПоказатель стоим. проект. работ = ")));

    // Changed after the model was created: the detail is put together from the document on each
    // call.
    Smeta->SummaOborud = 300;
    // The separator passed in goes between the parts of the detail.
    const QString withEquipment = m.GetSMRDetail(QStringLiteral("; "));
    EXPECT_TRUE(withEquipment.contains(QStringLiteral("; Cтоимость оборудования по итогу глав 1-9 ССР (графа 5)")));
    EXPECT_TRUE(withEquipment.contains(QStringLiteral("; Расчетная база:\n"))) << "the sum's own break stays";
    EXPECT_TRUE(withEquipment.contains(QStringLiteral("; Итого расчетной базы, тыс. грн. = ")));

    m.SetPrintSmetZeroInt(1);
    EXPECT_EQ(m.PublishedText(QStringLiteral("ProjectName")), "Школа на 300 мест");
}

TEST_F(ClassPrintSMR, DetailOfTheCalculationFromTheArea)
{
    Method(2);
    Smeta->TypeCalcSMR = 1;
    Smeta->EdIzmIndex = 0;
    // Set before the model is created; the Ukrainian wording below follows from it.
    Proj.LangPrn = 1;
    TClassPrintSMR m(&Proj, Smeta);
    // Splitting also cuts at breaks inside a part, so the indexes below count printed lines, not
    // parts.
    const QStringList lines = m.GetSMRDetail(QStringLiteral("\n")).split(QLatin1Char('\n'));
    // An assertion and not an expectation, because the lines are indexed up to 6 right after it.
    ASSERT_GE(lines.size(), 7);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("= 120,00")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Вартість одного ")));
    // The unit cost is printed whole here, while the next line shows the same 15500 as 15,500
    // thousand.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",грн (з ПДВ) = 15500")));
    EXPECT_EQ(lines[3], "Розрахункова база: 120 * 15,500 / 1.2 * 0,91");
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Разом розрахункової бази, тис. грн. = ")));
    // The trailing space belongs to the text. This factor uses the regional comma, while K2 in the
    // next line has a point.
    EXPECT_EQ(lines[5], "К1= 0,91 (ДСТУ Б Д.1.1-7:2013 п.5.2.1) ");
    EXPECT_EQ(lines[6], "К2 = 1.20 (ПДВ 20%)");
}

} // namespace
