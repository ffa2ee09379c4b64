// The automation estimate model: the rows of the filled tables, the
// calculation of table 2, the coefficients, the price composition with the
// stage percentages, and the factors with the split of their points.

#include "ClassPrintASUTP.h"
#include "ReportTestSupport.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassRascenkaASUTP.h"
#include "UClassSmeta.h"
#include "UClassSmetaASUTP.h"
#include "UReportModelTable.h"

#include <gtest/gtest.h>

namespace {

// An ordinary struct and not a test fixture class: a test creates it itself, so a loop can have a
// fresh estimate for each case. The project is declared before the estimate and so outlives it,
// and likewise the report outlives the host that points to it.
struct TASUTPFixture {
    TASUTPFixture()
    {
        project.FDigCount = 0;
        project.LangPrn = 0;
        smeta = std::make_unique<TSmetaASUTP>(&project);
        smeta->Num = QStringLiteral("7-1");
    }
    // A factor of the table with its selected sub-point and points.
    static TRascenkaASUTP &Factor(TCollRascenkaASUTP &table, int id, int subPoint, double points,
                                  std::array<double, 5> parts = {})
    {
        // Used both as the identifier and as the index of the factor. All five parts start as
        // selected, and a test clears the ones it wants left out through the returned reference.
        auto f = std::make_unique<TRascenkaASUTP>();
        f->id = uint8_t(id);
        f->F_idx = uint8_t(id);
        f->SelectedPunkt = uint8_t(subPoint);
        f->FBal = points;
        for (int j = 0; j < 5; ++j) {
            f->FBals[size_t(j)] = parts[size_t(j)];
            f->SelectedPunkts[size_t(j)] = true;
        }
        TRascenkaASUTP &ref = *f;
        table.Add(std::move(f));
        return ref;
    }
    // Binds a model and moves it to the table row.
    std::unique_ptr<TClassPrintASUTP> Bound(int row = 0)
    {
        // The model keeps working with the fixture's estimate and host, so it must not outlive the
        // fixture. Reading the name is what makes the row current, and the other datasets and
        // variables then answer for that table.
        auto m = CreateClassPrintASUTP(smeta.get());
        m->SetReportForm(&host);
        TUserDataSet &rows = *m->DataSet(rdsRascenki);
        rows.RecNo = row;
        rows.OnGetValue(rows, QStringLiteral("udRascenkiName"));
        return m;
    }
    // Walks through the rows by setting the row number, so afterwards the last row is the current
    // one.
    static QStringList Column(TUserDataSet &ds, const QString &field)
    {
        QStringList values;
        for (int row = 0; row < ds.RangeEndCount; ++row) {
            ds.RecNo = row;
            values << ds.OnGetValue(ds, field).toString();
        }
        return values;
    }

    ScopedRegionalSettings regional{QChar(','), QChar(' ')};
    TCollSmetaDocument project;
    std::unique_ptr<TSmetaASUTP> smeta;
    TReport report;
    TReportHost host{&report, nullptr};
};

} // namespace

TEST(ClassPrintASUTP, OnlyFilledTablesAreRows)
{
    TASUTPFixture f;
    // One factor is enough to make the table count as filled. The other tables stay empty and give
    // no rows.
    TASUTPFixture::Factor(*f.smeta->Table3, 1, 1, 2);
    // Two coefficients that differ in code and in being applied. The output must hold just the
    // applied one, shown by its number, value and print name.
    for (const bool on : {true, false}) {
        auto k = std::make_unique<TKoefficent>();
        k->Code = on ? QStringLiteral("K-on") : QStringLiteral("K-off");
        k->FValue = k->FDefVal = 1.2;
        k->Sbornik = f.smeta->Table3->Koef->Sbornik;
        k->Name[0] = QStringLiteral("Усложнение");
        k->PrnName[0] = QStringLiteral("п. 3");
        k->IsCalculate = on;
        f.smeta->Table3->Koef->Add(std::move(k));
    }
    auto m = f.Bound();
    EXPECT_EQ(m->PublishedValue(QStringLiteral("udRascenkiCount")).toInt(), 1);
    TUserDataSet &rows = *m->DataSet(rdsRascenki);
    EXPECT_EQ(TASUTPFixture::Column(rows, QStringLiteral("udRascenkiName")), QStringList{"Ценник на АСУТП, часть 3"});
    EXPECT_EQ(TASUTPFixture::Column(*m->KtDataSet(), QStringLiteral("N3")),
              (QStringList{"Коэффициенты: ", "К1=1,20 (п. 3)."}))
        << "the heading row, then the coefficients applied";

    // The same estimate is also requested through the general table of models, which must know
    // this kind too.
    TReportRequest request;
    request.Model = TReportModel::PrintASUTP;
    request.Smeta = f.smeta.get();
    EXPECT_NE(CreateReportModel(request), nullptr);
}

TEST(ClassPrintASUTP, TableTwoAddsItsPartSums)
{
    TASUTPFixture f;
    TCollRascenkaASUTP &table = *f.smeta->Table2;
    TASUTPFixture::Factor(table, 1, 1, 2);
    // The sums are entered by hand and not calculated from the factor. Zero parts are skipped, so
    // the text reads 120 + 30 = 150 without any "+ 0".
    table.FSumma5 = {0, 120, 0, 30, 0};
    table.FSumma = 150;
    auto m = f.Bound();
    EXPECT_EQ(m->PublishedText(QStringLiteral("udRascenkiValue")), " 120 + 30 = 150");
    // The mode is changed on the bound model, and the next reading already gives an empty text.
    m->SetPrintSmetZeroInt(1);
    EXPECT_EQ(m->PublishedText(QStringLiteral("udRascenkiValue")), "");
}

TEST(ClassPrintASUTP, FactorsOfTableTwoSplitTheirPointsAtTheThresholds)
{
    TASUTPFixture f;
    TCollRascenkaASUTP &table = *f.smeta->Table2;
    // The five parts add up to the 31 points of the factor: 8 + 4 + 6 + 7 + 6.
    TRascenkaASUTP &factor = TASUTPFixture::Factor(table, 2, 7, 31, {8, 4, 6, 7, 6});
    // Leaves the first, third and fourth parts, 8, 6 and 7, so the 4 and the last 6 must not be
    // printed.
    factor.SelectedPunkts = {true, false, true, true, false};
    TASUTPFixture::Factor(table, 3, 0, 5);  // no sub-point
    TASUTPFixture::Factor(table, 4, 2, 0);  // no points
    auto m = f.Bound();
    const QStringList texts = TASUTPFixture::Column(*m->FkDataSet(), QStringLiteral("N3"));
    // One heading and one factor. The two factors added last are dropped, one for lack of a
    // sub-point and the other for lack of points.
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts[0], "Табл. 2.2");
    const QString s = texts[1];
    EXPECT_TRUE(s.startsWith(QStringLiteral("п.2.6, п.2.7,  баллы Ф2 ("))) << s.toStdString();
    // Each part is split at 6: 8 gives 6+2, 7 gives 6+1, and 6 itself gives 6+0 with nothing above
    // the threshold.
    for (const char *part : {"=8 (6+2)", "=6 (6+0)", "=7 (6+1)"})
        EXPECT_TRUE(s.contains(QString::fromUtf8(part))) << part << ": " << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("(4+0)"))) << "a part not selected";
    // Two separators mean exactly three parts in the list.
    EXPECT_EQ(s.count(QStringLiteral("; ")), 2);
    EXPECT_EQ(TASUTPFixture::Column(*m->FkDataSet(), QStringLiteral("N2")).value(1), "Ф2: " + factor.GetInVal(0));
}

TEST(ClassPrintASUTP, StagePercentagesOfTableOne)
{
    // The factor КС is the share of the calculated stages. 40 + 60 makes the full 100% and is not
    // shown, 40 + 50 gives 0,9, and stage РД alone with 60 gives 0,6 and is also named in the
    // heading.
    const struct {
        bool tp, rd;
        double tpProc, rdProc;
        QString heading;
    } cases[] = {
        {true, true, 40, 60, "Табл. 1.3, цена 1-го балла 2760 руб."},
        {true, true, 40, 50, "Табл. 1.3, цена 1-го балла 2760 руб., КС = 0,9"},
        {false, true, 40, 60, "Табл. 1.3, цена 1-го балла 2760 руб., п. 2.4 Стадия РД, КС = 0,6"},
    };
    for (const auto &c : cases) {
        // A fresh estimate for each case, so the stages and the factor of the previous one do not
        // add up.
        TASUTPFixture f;
        TCollRascenkaASUTP &table = *f.smeta->Table1;
        TASUTPFixture::Factor(table, 1, 1, 2);
        // The first stage is ТП and the second is РД. A stage that is not calculated keeps its
        // percentage, but this does not count towards КС.
        table.Stads[0]->IsCalc = c.tp;
        table.Stads[0]->ProcValue = c.tpProc;
        table.Stads[1]->IsCalc = c.rd;
        table.Stads[1]->ProcValue = c.rdProc;
        auto m = f.Bound();
        EXPECT_EQ(TASUTPFixture::Column(*m->CnDataSet(), QStringLiteral("N3")), QStringList{c.heading});
    }
}
