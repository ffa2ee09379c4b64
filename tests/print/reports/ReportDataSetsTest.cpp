// The thirteen user datasets of a bound model: which lines become rows,
// what each row answers, and a template printing them through the engine.

#include "ReportTestSupport.h"
#include "SmetaTestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassPrintFR.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"

#include <gtest/gtest.h>

namespace {

// Each test makes its own copy on the stack and declares its models after it, so a model is
// destroyed while the project, the estimate and the report it was given still exist. The texts
// that tests expect rest on the values set here: texts are written at index 1 to match LangPrn =
// 1, and sums such as "7,00" show two decimals as FDigCount = 2.
struct TDataFixture {
    TDataFixture()
    {
        project.FDigCount = 2;
        project.LangPrn = 1;
        project.set_TypeSmeta(1);
        // The project takes ownership of the estimate through the unique_ptr, so smeta is only a
        // borrowed pointer and must not be deleted. The static_cast relies on the object having
        // just been made as a TStubSmeta.
        smeta = static_cast<TStubSmeta *>(project.Add(std::make_unique<TStubSmeta>(&project, 0)));
        smeta->PrintKind = 1;
        smeta->Num = QStringLiteral("1");
        // Tests compare whole columns of additional costs, so the list must hold nothing but the
        // lines they add themselves.
        project.DopZat->Clear();
    }
    // A calculation line of the estimate.
    TDopZatrati &Rasch(const QString &var, double value, const QString &name = QString())
    {
        auto line = std::make_unique<TDopZatrati>();
        line->FNameVar = var;
        line->Value = value;
        // A line given no name prints its variable name, so tests pass a name only where the two
        // must differ.
        line->Name[1] = name.isEmpty() ? var : name;
        line->FDigCount = 255;
        // The reference is taken before the move because the unique_ptr is empty afterwards. The
        // object itself stays where it is on the heap, so callers can go on changing the line once
        // the estimate holds it.
        TDopZatrati &ref = *line;
        smeta->Rasch->Add(std::move(line));
        return ref;
    }
    // Unlike Rasch(), this keeps an empty name empty, which the test of additional costs needs for
    // its " " row.
    TDopZatrati &DopZat(const QString &name, double value, bool local)
    {
        auto line = std::make_unique<TDopZatrati>();
        line->Name[1] = name;
        line->Value = value;
        line->IsLocSmt = local;
        line->FDigCount = 255;
        TDopZatrati &ref = *line;
        project.DopZat->Add(std::move(line));
        return ref;
    }
    // The value of a field of a dataset at a row, as the engine asks it.
    static QString Field(TUserDataSet &ds, int row, const QString &field)
    {
        // The callback receives only the dataset and the field name, so the row has to be set
        // first. RecNo keeps this row after the call, and that is visible in the model's published
        // record numbers.
        ds.RecNo = row;
        return ds.OnGetValue(ds, field).toString();
    }

    // The comma is the decimal mark and the space parts the thousands, so 1500.5 is expected as "1
    // 500,50".
    ScopedRegionalSettings regional{QChar(','), QChar(' ')};
    TCollSmetaDocument project;
    TStubSmeta *smeta = nullptr;
    TReport report;
    // The host keeps the address of report, so report has to be declared before it.
    TReportHost host{&report, nullptr};
};

// Reads the rows from 0 to RangeEndCount - 1 in order, as a print would. An empty dataset gives an
// empty list, and otherwise the cursor is left on the last row.
QStringList Column(TUserDataSet &ds, const QString &field)
{
    QStringList values;
    for (int row = 0; row < ds.RangeEndCount; ++row)
        values << TDataFixture::Field(ds, row, field);
    return values;
}

} // namespace

TEST(ReportDataSets, BindingMakesThirteenDatasetsAndUnbindingRemovesThem)
{
    TDataFixture f;
    const char *names[] = {"udRasch",   "udRascenki", "udVidRabot",  "udDopZatrat", "udPodpisi",
                           "udConstructiv", "udSmet", "udRascenkiD", "udIsp",       "udVidRabot1",
                           "udVidRabot2", "udConstructiv1", "udConstructiv2"};
    {
        // The model lives in an inner block so that its destructor has run before the last loop
        // looks for the datasets again.
        TClassPrintFR m(&f.project, f.smeta, 1);
        EXPECT_EQ(f.report.FindDataSet(QStringLiteral("udRasch")), nullptr) << "factories bind nothing";
        m.SetReportForm(&f.host);
        for (const char *name : names) {
            TUserDataSet *ds = f.report.FindDataSet(QString::fromLatin1(name));
            // The next line dereferences ds, so a missing dataset must end the test here and not
            // merely be noted.
            ASSERT_NE(ds, nullptr) << name;
            EXPECT_EQ(ds->UserName, QString::fromLatin1(name));
        }
        EXPECT_EQ(m.DataSet(rdsPodpisi)->Fields,
                  (QStringList{"PodpisiDolg", "PodpisiName", "PodpisiPlace"}));
        EXPECT_EQ(m.PublishedValue(QStringLiteral("udRascenkiRecNo")).toInt(), -1);
        EXPECT_EQ(m.PublishedValue(QStringLiteral("RaschRecNo")).toInt(), 0);

        // Bound to another report, the first one loses the datasets.
        TReport other;
        TReportHost otherHost{&other, nullptr};
        m.SetReportForm(&otherHost);
        EXPECT_EQ(f.report.FindDataSet(QStringLiteral("udRasch")), nullptr);
        EXPECT_NE(other.FindDataSet(QStringLiteral("udRasch")), nullptr);
        // The second report is destroyed before the model, since it was declared later, so the
        // model is moved off it first. Being bound to the first report again also lets the final
        // loop check what the model's destructor removes.
        m.SetReportForm(&f.host);
    }
    for (const char *name : names)
        EXPECT_EQ(f.report.FindDataSet(QString::fromLatin1(name)), nullptr) << name << " outlives its model";
}

// Seven lines go in and five rows come out: X1 goes because its sum is zero, and OFF goes in spite
// of its value 10 because it is not calculated.
TEST(ReportDataSets, CalculationRowsDropOnlyZeroLinesOfAVariable)
{
    TDataFixture f;
    f.Rasch(QStringLiteral("X1"), 0);                     // dropped
    f.Rasch(QStringLiteral("$X1"), 0, QStringLiteral("Heading")); // kept, no sum
    f.Rasch(QStringLiteral("  "), 0, QStringLiteral("Text"));     // kept
    TDopZatrati &trip = f.Rasch(QStringLiteral("BUSINESS_TRIP"), 1500.5);
    // The "#" does not reach the print: the expected text of this formula is "1000+500,5".
    trip.FormulaDig = QStringLiteral("1000#+500,5");
    TDopZatrati &koef = f.Rasch(QStringLiteral("K1"), 1.25);
    // A coefficient fills the value column with "1,25" and leaves its sum empty, the reverse of a
    // plain money line such as X2.
    koef.Kind = kdKoef;
    koef.FDigCount = 2;
    f.Rasch(QStringLiteral("OFF"), 10).IsCalc = false;     // not calculated
    TDopZatrati &hidden = f.Rasch(QStringLiteral("X2"), 7);
    // Clearing IsPrint does not drop the row or its sum "7,00"; only the value text becomes empty.
    hidden.IsPrint = false;

    TClassPrintFR m(&f.project, f.smeta, 1);
    m.SetReportForm(&f.host);
    TUserDataSet &ds = *m.DataSet(rdsRasch);
    ASSERT_EQ(ds.RangeEndCount, 5);
    EXPECT_EQ(m.GetSmtRaschCount(), 5);
    EXPECT_EQ(Column(ds, QStringLiteral("RaschNameVar")),
              (QStringList{"$X1", "  ", "BUSINESS_TRIP", "K1", "X2"}));
    EXPECT_EQ(Column(ds, QStringLiteral("RaschSum")), (QStringList{"", "0", "1 500,50", "", "7,00"}));
    EXPECT_EQ(Column(ds, QStringLiteral("RaschValue")), (QStringList{"", "", "1000+500,5", "1,25", ""}))
        << "a money line shows its formula, a coefficient its value, an unprinted line nothing";
    EXPECT_EQ(m.PublishedText(QStringLiteral("IsRaschCom")), "*");
    EXPECT_EQ(TDataFixture::Field(ds, 0, QStringLiteral("RaschIsServiceVar")), "*")
        << "not a field of the dataset, but answered by name";
    EXPECT_EQ(TDataFixture::Field(ds, 1, QStringLiteral("RaschIsServiceVar")), "");

    // Field names are trimmed; an unknown one gives "".
    EXPECT_EQ(TDataFixture::Field(ds, 2, QStringLiteral("  RaschNameVar ")), "BUSINESS_TRIP");
    EXPECT_EQ(TDataFixture::Field(ds, 2, QStringLiteral("NoSuchField")), "");

    // A zero print keeps the rows but no amount.
    m.SetPrintSmetZeroInt(1);
    EXPECT_EQ(Column(ds, QStringLiteral("RaschSum")), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(Column(ds, QStringLiteral("RaschValue")), (QStringList{"", "", "", "", ""}));
}

TEST(ReportDataSets, AdditionalCostsOfAProjectOrOnlyTheEstimatesLocalOnes)
{
    TDataFixture f;
    f.DopZat(QStringLiteral("Всі"), 100, false);
    f.DopZat(QStringLiteral("Місцеві"), 20, true);
    f.DopZat(QString(), 30, true);
    f.DopZat(QStringLiteral("Вимкнено"), 40, true).IsCalc = false;
    // The expected total "10,00" comes from this field and not from the listed costs, whose
    // calculated lines add up to 150.
    f.project.FSummaAll = 10;

    // Without an estimate the three calculated costs are listed; with one, only the two marked
    // local remain. The line with IsCalc off is missing from both, and the empty name prints as a
    // single space.
    const struct {
        bool withSmeta;
        int kind;
        QStringList names;
    } cases[] = {
        {false, 0, {"Всі", "Місцеві", " "}},
        {true, 1, {"Місцеві", " "}},
    };
    for (const auto &c : cases) {
        TClassPrintFR m(&f.project, c.withSmeta ? f.smeta : nullptr, c.kind);
        m.SetReportForm(&f.host);
        TUserDataSet &ds = *m.DataSet(rdsDopZatrat);
        EXPECT_EQ(Column(ds, QStringLiteral("DopZatratName")), c.names);
        // The total is the same on every row.
        for (const QString &total : Column(ds, QStringLiteral("SummAllName")))
            EXPECT_TRUE(total.startsWith(QStringLiteral("Всього за кошторисом  10,00"))) << total.toStdString();
        // The last Column() call stopped on the final row, so the published number is 2 in the
        // first case and 1 in the second.
        EXPECT_EQ(m.PublishedValue(QStringLiteral("DopZatratRecNo")).toInt(), ds.RangeEndCount - 1)
            << "the cursor follows the engine";
    }
}

TEST(ReportDataSets, OnlyPrintedSignaturesBecomeRows)
{
    TDataFixture f;
    TCollPodpis &podpis = *f.smeta->PrintOpt->Item(1)->Podpis;
    // The loop and the expected rows use index 15, so a shorter list must stop the test here.
    ASSERT_EQ(podpis.Count(), 16);
    for (int i = 0; i < podpis.Count(); ++i) {
        podpis.Item(i)->IsPrint = i == 2 || i == 5 || i == 15;
        podpis.Item(i)->Dolg[1] = QStringLiteral("Посада %1").arg(i);
        podpis.Item(i)->Name[1] = QStringLiteral("Особа %1").arg(i);
    }
    TClassPrintFR m(&f.project, f.smeta, 1);
    m.SetReportForm(&f.host);
    TUserDataSet &ds = *m.DataSet(rdsPodpisi);
    EXPECT_EQ(Column(ds, QStringLiteral("PodpisiDolg")), (QStringList{"Посада 2", "Посада 5", "Посада 15"}));
    EXPECT_EQ(Column(ds, QStringLiteral("PodpisiName")), (QStringList{"Особа 2", "Особа 5", "Особа 15"}));
    EXPECT_EQ(Column(ds, QStringLiteral("PodpisiPlace")), QStringList(3, QStringLiteral("_________________")));

    // Changed print options in the dialog: the rows are counted anew.
    podpis.Item(0)->IsPrint = true;
    EXPECT_EQ(ds.RangeEndCount, 3) << "counts are fixed until the dialog changes the options";
    // Stands in for the settings dialog, so the test runs without a window; returning true with
    // this answer makes the model report changed options.
    ReportSeams().ShowPrintSettings = [](const TPrintSettingsRequest &, TPrintSettingsAnswer &a) {
        a = {2, true};
        return true;
    };
    m.ParamsDialogShowModal();
    EXPECT_TRUE(m.NeedModifyPrintOpt());
    // The seams are shared by the whole program, so the replacement is taken out before later
    // tests run. The check above is an EXPECT, which does not leave the test early and skip this
    // reset.
    ReportSeams() = TReportSeams();
    EXPECT_EQ(ds.RangeEndCount, 4);
    // Signature 0 now comes before 2, 5 and 15, so row 0 has changed its meaning along with the
    // count.
    EXPECT_EQ(TDataFixture::Field(ds, 0, QStringLiteral("PodpisiDolg")), "Посада 0");
}

TEST(ReportDataSets, ATemplatePrintsTheRowsOfTheModel)
{
    TDataFixture f;
    f.Rasch(QStringLiteral("A"), 10, QStringLiteral("Перша"));
    f.Rasch(QStringLiteral("B"), 0);
    f.Rasch(QStringLiteral("C"), 2.5, QStringLiteral("Друга"));
    TClassPrintFR m(&f.project, f.smeta, 1);
    m.SetReportForm(&f.host);
    // Names outside the datasets, such as VarSmetaShifr, are answered here. The lambda holds the
    // model by reference, so the report may be prepared only while m exists.
    f.report.OnGetValue = [&m](const QString &name) { return QVariant(m.PublishedText(name)); };
    // The two memos name their fields differently, one in quotes and one without, so both
    // spellings are covered.
    LoadTestReport(f.report, TemplateXml(R"(<report>
  <page name="Page1">
    <reportTitle name="Title" height="5"><memo name="mShifr" left="0" top="0" width="100" height="5">[VarSmetaShifr]</memo></reportTitle>
    <masterData name="mdRasch" dataset="udRasch" height="5">
      <memo name="mVar" left="0" top="0" width="20" height="5">[udRasch."RaschNameVar"]</memo>
      <memo name="mSum" left="20" top="0" width="40" height="5">[udRasch.RaschSum]</memo>
    </masterData>
  </page>
</report>)"));
    ASSERT_TRUE(f.report.PrepareReport());
    const QString pages = DumpPreparedPages(f.report.PreparedPages());
    EXPECT_TRUE(pages.contains(QStringLiteral("mShifr \"0_ЛК 2-П_1\""))) << pages.toStdString();
    // Matching both memos in one string shows that the variable and its sum were printed from the
    // same row.
    EXPECT_TRUE(pages.contains(QStringLiteral("mVar \"A\"\n    mSum \"10,00\"\n"))) << pages.toStdString();
    EXPECT_TRUE(pages.contains(QStringLiteral("mVar \"C\"\n    mSum \"2,50\"\n"))) << pages.toStdString();
    EXPECT_FALSE(pages.contains(QStringLiteral("mVar \"B\""))) << pages.toStdString();
}

TEST(ReportDataSets, KindsOfWorkAreTheEnabledPercentagesOfTheEstimate)
{
    TDataFixture f;
    const struct {
        int id;
        bool enabled;
        // Item 2 is disabled and gives no row. Of the others, 40 prints without decimals, 12.345
        // is rounded to "12,35%", and a zero sum prints as a single space.
        double percent, sum;
    } items[] = {{1, true, 40, 1234.5}, {2, false, 60, 10}, {3, true, 12.345, 0}};
    for (const auto &i : items) {
        auto item = std::make_unique<TProcentRasc>();
        item->ID = i.id;
        item->FIsEnable = i.enabled;
        // The percentage is stored under the estimate's own FStadSmeta, the index under which the
        // model is expected to find it.
        item->Set_Value(f.smeta->FStadSmeta, i.percent);
        item->FSummaStatic = i.sum;
        f.smeta->Proc->Add(std::move(item));
    }
    TClassPrintFR m(&f.project, f.smeta, 1);
    m.SetReportForm(&f.host);
    TUserDataSet &ds = *m.DataSet(rdsVidRabot);
    EXPECT_EQ(Column(ds, QStringLiteral("udVidRabotValue")), (QStringList{"40%", "12,35%"}));
    EXPECT_EQ(Column(ds, QStringLiteral("udVidRabotSum")), (QStringList{"1 234,50", " "}));
    // A zero print of kind 1 leaves out the percentages and the sums.
    m.SetPrintSmetZeroInt(1);
    EXPECT_EQ(Column(ds, QStringLiteral("udVidRabotValue")), (QStringList{"", ""}));
    EXPECT_EQ(Column(ds, QStringLiteral("udVidRabotSum")), (QStringList{"", ""}));
    // The project's own percentages have no value text.
    TClassPrintFR project(&f.project, nullptr, 0);
    // The count is asked without binding a report, and the two enabled items of the estimate do
    // not enter it because this model was given no estimate.
    EXPECT_EQ(project.GetudVidRabotCount(), 0);
}
