// The inspection estimate model: the line rows with their factors and
// labour, the works under a line, zero prints and the document code.

#include "ClassPrintObserve.h"
#include "ReportTestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassPrint.h"
#include "UClassRascenkaObserve.h"
#include "UClassResObserve.h"
#include "UClassSmeta.h"
#include "UClassSmetaObserve.h"
#include "UFReportCore.h"
#include "UReportModelTable.h"

#include <gtest/gtest.h>

namespace {

// Holds one project, one inspection estimate and one report for a test. Each test adds lines
// through Line, binds a model to host and reads cells back through Field. The estimate is built on
// a pointer to the project, so project is declared before smeta and outlives it. A test declares
// the fixture before its model, so the model goes first.
struct TObserveFixture {
    TObserveFixture()
    {
        project.FDigCount = 2;
        project.LangPrn = 0;
        project.ProjNum = 17;
        smeta = std::make_unique<TSmetaDocumentObserve>(&project);
        smeta->Num = QStringLiteral("6-1");
        // Opt reaches through smeta, so the estimate has to exist before this line.
        Opt().IsPrintSostavRabot = true;
    }
    TPrintDoc &Opt() { return *smeta->PrintOpt->Item(6); }
    // A calculated line with its factors and works (names "Работа 1" ...;
    // the works switched off are not calculated).
    TRascenkaObserve &Line(const QString &name, double k1, double k2, double k3, std::initializer_list<bool> works = {})
    {
        // The values need more digits than their columns print, so rounding shows: 1.23456 is read
        // back as 1,2346 and 12.3456 as 12,346.
        auto line = std::make_unique<TRascenkaObserve>();
        line->Name[0] = name;
        line->FStRaschet = QStringLiteral("2*3");
        line->FTrud = 1.23456;
        line->ObemVal = 1234.5;
        line->FSumma = 12.3456;
        line->k1->Value = k1;
        line->k2->Value = k2;
        line->k3->Value = k3;
        int n = 0;
        for (const bool on : works) {
            auto work = std::make_unique<TResObserve>();
            // The counter also runs over the works switched off, so a name and a value tell the
            // place in the line: the third work is worth 0.5 * 3 = 1.5 even when the second is
            // off.
            work->Name[0] = QStringLiteral("Работа %1").arg(++n);
            work->Value = 0.5 * n;
            work->IsCalc = on;
            line->Res->Add(std::move(work));
        }
        // The reference is taken before the move. The estimate then owns the line, and the
        // reference stays valid because the object itself does not move.
        TRascenkaObserve &ref = *line;
        smeta->Rasc->Add(std::move(line));
        return ref;
    }
    static QString Field(TUserDataSet &ds, int row, const QString &field)
    {
        // OnGetValue answers for the row in RecNo, so the row is set first. Reading a row of
        // Rasc_Observe also brings RascD_Observe to the works of that line, which the tests rely
        // on.
        ds.RecNo = row;
        return ds.OnGetValue(ds, field).toString();
    }

    ScopedRegionalSettings regional{QChar(','), QChar(' ')};
    TCollSmetaDocument project;
    std::unique_ptr<TSmetaDocumentObserve> smeta;
    TReport report;
    TReportHost host{&report, nullptr};
};

} // namespace

TEST(ClassPrintObserve, UncalculatedLinesGiveNoRows)
{
    TObserveFixture f;
    f.Line(QStringLiteral("Обмер"), 1, 1, 1).FIsCalculate = false;
    auto m = CreateClassPrintObserve(f.smeta.get());
    EXPECT_EQ(m->TypePrint(), 6);
    m->SetReportForm(&f.host);
    TUserDataSet *rows = f.report.FindDataSet(QStringLiteral("Rasc_Observe"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->RangeEndCount, 0);
    // The columns are there even when no line gives a row.
    EXPECT_EQ(rows->Fields.size(), 11);
    EXPECT_EQ(m->DataSet(rdsRascenki)->RangeEndCount, 0) << "no rate rows of form 2-П";
}

TEST(ClassPrintObserve, LineRowsAndTheirWorks)
{
    TObserveFixture f;
    f.Line(QStringLiteral("Обмер"), 1, 1.25, 0.5, {true, false, true});
    f.Line(QStringLiteral("Без работ"), 1.1, 1, 1);
    auto m = CreateClassPrintObserve(f.smeta.get());
    m->SetReportForm(&f.host);
    TUserDataSet &rows = *f.report.FindDataSet(QStringLiteral("Rasc_Observe"));
    TUserDataSet &works = *f.report.FindDataSet(QStringLiteral("RascD_Observe"));
    ASSERT_EQ(rows.RangeEndCount, 2);
    EXPECT_EQ(f.Field(rows, 0, QStringLiteral("N2")), "Обмер\r2*3");
    EXPECT_EQ(f.Field(rows, 0, QStringLiteral("N4")), "1,2346");
    EXPECT_EQ(f.Field(rows, 0, QStringLiteral("N5")), "1 234,5");
    // A factor of 1 prints as a dash; other factors print without trailing zeros.
    EXPECT_EQ((QStringList{f.Field(rows, 0, "N7"), f.Field(rows, 0, "N8"), f.Field(rows, 0, "N9")}),
              (QStringList{"-", "1,25", "0,5"}));
    EXPECT_EQ(f.Field(rows, 0, QStringLiteral("N10")), "12,346");
    EXPECT_EQ(f.Field(rows, 0, QStringLiteral(" N12 ")), "") << "no such column";

    // The works of the current line: a heading, then the calculated works
    // by their place in the line.
    f.Field(rows, 0, QStringLiteral("N1"));
    // One heading and two calculated works: the second of the three works is off.
    ASSERT_EQ(works.RangeEndCount, 3);
    const QStringList names{f.Field(works, 0, "N2"), f.Field(works, 1, "N2"), f.Field(works, 2, "N2")};
    EXPECT_EQ(names, (QStringList{"Состав работ:", "1. Работа 1", "3. Работа 3"}));
    EXPECT_EQ((QStringList{f.Field(works, 0, "P"), f.Field(works, 1, "P")}), (QStringList{"*", ""}));
    EXPECT_EQ(f.Field(works, 2, QStringLiteral("N4")), "1,5");
    f.Field(rows, 1, QStringLiteral("N1"));
    EXPECT_EQ(works.RangeEndCount, 0) << "a line without works";
    EXPECT_EQ(m->PublishedText(QStringLiteral("THead07")), "сложность\nобъекта\rК1");

    // Without the option no works are listed.
    f.Opt().IsPrintSostavRabot = false;
    // The first model is still alive when this one binds to the same report, so both sets are
    // looked up again by name instead of reusing rows and works.
    auto plain = CreateClassPrintObserve(f.smeta.get());
    plain->SetReportForm(&f.host);
    TUserDataSet &rows2 = *f.report.FindDataSet(QStringLiteral("Rasc_Observe"));
    f.Field(rows2, 0, QStringLiteral("N1"));
    EXPECT_EQ(f.report.FindDataSet(QStringLiteral("RascD_Observe"))->RangeEndCount, 0);
}

TEST(ClassPrintObserve, ZeroPrintAndDocumentCode)
{
    TObserveFixture f;
    f.Line(QStringLiteral("Обмер"), 1, 1, 1, {true});
    f.smeta->FSummaBezNds = 2500;
    // The number has 27 characters; the document code below keeps the first 26 of them.
    f.smeta->Num = QStringLiteral("123456789012345678901234567");
    auto rasch = std::make_unique<TDopZatrati>();
    rasch->Name[0] = QStringLiteral("Зарплата");
    // The "#" is a mark inside the stored formula and does not reach the print: 10#*2 comes out as
    // 10*2.
    rasch->FormulaDig = QStringLiteral("10#*2");
    rasch->Value = 20;
    // With 255 here the sum is still expected with the two decimals of the project, 20,00.
    rasch->FDigCount = 255;
    // Cleared first, so that the cost added next is the only row of rdsRasch.
    f.smeta->Rasch->Clear();
    f.smeta->Rasch->Add(std::move(rasch));
    for (const int zero : {0, 1}) {
        auto m = CreateClassPrintObserve(f.smeta.get());
        m->SetReportForm(&f.host);
        // The mode is set after the binding and still takes effect, because cells are answered
        // when they are read.
        m->SetPrintSmetZeroInt(zero);
        const bool blank = zero != 0;
        TUserDataSet &rows = *f.report.FindDataSet(QStringLiteral("Rasc_Observe"));
        EXPECT_EQ(f.Field(rows, 0, QStringLiteral("N10")).isEmpty(), blank);
        TUserDataSet &works = *f.report.FindDataSet(QStringLiteral("RascD_Observe"));
        EXPECT_EQ(f.Field(works, 1, QStringLiteral("N10")), "");
        EXPECT_EQ(m->PublishedText(QStringLiteral("ItogoSum")), blank ? "" : "2 500,00");
        TUserDataSet &calc = *m->DataSet(rdsRasch);
        ASSERT_EQ(calc.RangeEndCount, 1);
        // A zero print keeps the name of the cost but drops its formula along with the sum.
        EXPECT_EQ(f.Field(calc, 0, QStringLiteral("RaschName")), blank ? "Зарплата" : "Зарплата\r10*2");
        EXPECT_EQ(f.Field(calc, 0, QStringLiteral("RaschSum")), blank ? "" : "20,00");
        EXPECT_EQ(m->PublishedText(QStringLiteral("VarSmetaShifr")), "17_ОБСЛЕД_12345678901234567890123456");
    }
    // With this title option the code starts with the order number instead of the project number
    // 17.
    f.Opt().PrintTitle = 1;
    f.project.ZakazNum = QStringLiteral("З-9");
    // Published texts can be read from a model that was never bound to a report.
    EXPECT_TRUE(CreateClassPrintObserve(f.smeta.get())->PublishedText("VarSmetaShifr").startsWith("З-9_ОБСЛЕД_"));

    TReportRequest request;
    request.Model = TReportModel::PrintObserve;
    request.TypeDoc = 6;
    request.Smeta = f.smeta.get();
    const std::unique_ptr<TReportParam> model = CreateReportModel(request);
    ASSERT_NE(model, nullptr);
    // No sub-type suffix is expected, which is how a negative sub-type is named; sub-type 0 would
    // ask for 06_00.rep.
    EXPECT_EQ(ReportTemplateFileName(QStringLiteral("/opt/b"), 6, model->SubTypePrint(), 0),
              QStringLiteral("/opt/b/report/06.rep"));
}
