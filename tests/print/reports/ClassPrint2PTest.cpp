// The form 2-П model: which lines become rows of the lines and of the
// section, what a row prints, the kinds of works and constructive elements
// under a line, zero prints and the estimate's coefficients.

#include "ClassPrint2P.h"
#include "Print2PTestSupport.h"
#include "UFReportCore.h"
#include "UReportModelTable.h"

namespace {

// One master band runs over the lines, with three detail bands beneath it. Their order here fixes
// the order of the texts on the page: kinds of works, constructive elements, then the lines inside
// a section. The memo mOn names its variable without a dataset, so it prints whatever the model
// answers for the kind that is current at that moment.
const char *const Print2PTemplate = R"(<report>
  <page name="Page1" width="400" height="2000" left="0" top="0" right="0" bottom="0">
    <masterData name="mdRasc" dataset="udRascenki" height="5">
      <memo name="mName" left="0" top="0" width="300" height="5">[udRascenki."udRascenkiName"]</memo>
      <detailData name="ddKinds" dataset="udVidRabot1" height="5">
        <memo name="mKind" left="0" top="0" width="150" height="5">[udVidRabot1."udVidRabot1Str"]</memo>
        <memo name="mOn" left="150" top="0" width="20" height="5">[udVidRabot1IsEnable]</memo>
      </detailData>
      <detailData name="ddElements" dataset="udConstructiv1" height="5">
        <memo name="mElement" left="0" top="0" width="150" height="5">[udConstructiv1."udConstructiv1Str"]</memo>
      </detailData>
      <detailData name="ddInner" dataset="udRascenkiD" height="5">
        <memo name="mInner" left="0" top="0" width="300" height="5">[udRascenkiD."udRascenkiDName"]</memo>
      </detailData>
    </masterData>
  </page>
</report>)";

} // namespace

// Adds nothing to Print2PFixture. It gives the tests a suite name of their own, while the
// estimate, its options, the report and the helpers come from the base.
class ClassPrint2P : public Print2PFixture {};

TEST_F(ClassPrint2P, FactoryMakesAnUnboundModelOfTheEstimatesFormOptions)
{
    // The factory gets the estimate alone, yet the model must also know the project, so both
    // pointers are compared below.
    auto m = CreateClassPrint2P(&Smeta);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Proj(), &Proj);
    EXPECT_EQ(m->SmDoc(), &Smeta);
    EXPECT_EQ(m->TypePrint(), 1);
    EXPECT_EQ(m->PrintOpt(), &Opt());
    // No report form is attached at this point, and the current row stands at -1 because no line
    // has been chosen yet.
    EXPECT_EQ(m->ReportForm(), nullptr);
    EXPECT_EQ(m->PublishedValue(QStringLiteral("udRascenkiRecNo")).toInt(), -1);
    EXPECT_EQ(m->PublishedText(QStringLiteral("FormaLong")), "2-П");
    EXPECT_EQ(m->PublishedText(QStringLiteral("FormaShort")), "2-П");
}

// Printed through the engine: the lines, the kinds and elements of the
// first line, the lines of the section; notes only with the option, lines
// that are not calculated never.
TEST_F(ClassPrint2P, TemplatePrintsLinesSectionsKindsAndElements)
{
    // Both passes expect the same line texts. The notes add two rows whose name is empty, one
    // after the first line and one inside the section, so they show up as extra blank texts.
    for (const bool notes : {false, true}) {
        Opt().IsPrintNote = notes;
        Opt().IsPrintFormulaSymb = false;
        // The model is made after the options are set and lives for one pass, so nothing it worked
        // out for the other option value can leak in.
        TClassPrint2P m(&Proj, &Smeta);
        Bind(m);
        LoadTestReport(Report, TemplateXml(Print2PTemplate));
        ASSERT_TRUE(Report.PrepareReport());
        ASSERT_EQ(Report.PreparedPages().Count(), 1);
        // The first line comes with its details: three kinds, each followed by its mark (an empty
        // text for the disabled one), then two elements. The line has no inner rows, so the third
        // band adds nothing here.
        QStringList expected{"Р1|осн|Р1 П|Р1 К1", "Б", "*", "В", "*", "А", "", "Фундаменты", "Кровля"};
        if (notes)
            expected << "";
        // The blank text is the section's own row, whose name is empty. Its inner lines follow
        // from the third detail band.
        expected << "" << "Д1|осн|Д1 П|Д1 К1";
        if (notes)
            expected << "";
        expected << "Д2|осн|Д2 П|Д2 К1";
        EXPECT_EQ(PageTexts(Report.PreparedPages().Page(0)), expected) << (notes ? "with notes" : "without notes");
        // The report belongs to the fixture and outlives the model of this pass, so it is emptied
        // while that model still exists and before the next template is loaded.
        Report.Clear();
    }
}

TEST_F(ClassPrint2P, RowValuesOfLinesAndOfTheSection)
{
    Opt().IsPrintNote = true;
    Opt().IsPrintOsnPokaz = true;
    Opt().IsPrintFormulaSymb = true;
    TClassPrint2P m(&Proj, &Smeta);
    Bind(m);
    TUserDataSet &rows = *m.DataSet(rdsRascenki);
    // Three rows are the line Р1, the note of the estimate and the section. With notes off the
    // section would move up to index 1, which is the index other tests use.
    ASSERT_EQ(rows.RangeEndCount, 3);
    EXPECT_EQ(Column(rows, QStringLiteral("udRascenkiStr")),
              (QStringList{"Р1 работа +прим +показ", "Примечание сметы", " - Раздел 1"}));
    EXPECT_EQ(Column(rows, QStringLiteral("udRascenkiValue")), (QStringList{"Р1 A+B\rР1 1\r2", "", ""}))
        << "the formula in symbols above the numbers, \"#\" a break";
    // A note and a section have no sum of their own in this column. The section's subtotal is a
    // separate variable, checked further down.
    EXPECT_EQ(Column(rows, QStringLiteral("udRascenkiSum")), (QStringList{"Р1 грн", "", ""}));
    EXPECT_EQ(Column(rows, QStringLiteral("udRascenkiIsRazdel")), (QStringList{"", "", "Раздел"}));
    EXPECT_EQ(Column(rows, QStringLiteral("udRascenkiVRno100")), (QStringList{"*", "", ""}));
    EXPECT_EQ(Column(rows, QStringLiteral("udRascenkiCno100")), (QStringList{"*", "", ""}));
    // Names read as variables answer for the current row.
    const QStringList isNote{Field(rows, 0, QStringLiteral("udRascenkiName")), m.PublishedText("udRascenkiIsNote"),
                             Field(rows, 1, QStringLiteral("udRascenkiName")), m.PublishedText("udRascenkiIsNote")};
    EXPECT_EQ(isNote, (QStringList{"Р1\rосн\rР1 П\rР1 К1", "", "", "Прим"}));
    // These two show how the name was requested from the rate: with the formula, as the option of
    // symbols is on, and in language 0.
    EXPECT_TRUE(Rate->NameWithFormula);
    EXPECT_EQ(Rate->NameLang, 0);

    // The section's rows and its subtotal; any other row's subtotal is the
    // blank zero of the mask.
    Field(rows, 0, QStringLiteral("udRascenkiName"));
    EXPECT_EQ(m.PublishedText(QStringLiteral("udRascenkiRazdelSum")), " ");
    EXPECT_EQ(m.DataSet(rdsRascenkiD)->RangeEndCount, 0);
    Field(rows, 2, QStringLiteral("udRascenkiName"));
    EXPECT_EQ(m.PublishedText(QStringLiteral("udRascenkiRazdelSum")), "1 234 567,89");
    // Moving to the section has refilled this dataset, which was empty for the first row. Its note
    // takes a row between the two lines because notes are switched on.
    TUserDataSet &inner = *m.DataSet(rdsRascenkiD);
    EXPECT_EQ(Column(inner, QStringLiteral("udRascenkiDStr")),
              (QStringList{"Д1 работа +прим +показ", "Примечание раздела", "Д2 работа +прим +показ"}));
    EXPECT_EQ(Column(inner, QStringLiteral("udRascenkiDSum")), (QStringList{"Д1 грн", "", "Д2 грн"}));
    EXPECT_EQ(m.PublishedText(QStringLiteral("RazdelItogoStr")), "Итого по разделу");

    // The total of the estimate's lines.
    EXPECT_EQ(m.PublishedText(QStringLiteral("ItogoSum")), "7 654 321,50");
}

TEST_F(ClassPrint2P, KindsOfWorksListEnabledOnesFirst)
{
    TClassPrint2P m(&Proj, &Smeta);
    Bind(m);
    // The kinds and elements belong to a line, so a row must be made current before their datasets
    // are read.
    Field(*m.DataSet(rdsRascenki), 0, QStringLiteral("udRascenkiName"));
    TUserDataSet &kinds = *m.DataSet(rdsVidRabot1);
    ASSERT_EQ(kinds.RangeEndCount, 3);
    // Б and В are enabled and make up 60% + 40% = 100%. The disabled А still gets a row with its
    // 10%, but after them.
    EXPECT_EQ(Column(kinds, QStringLiteral("udVidRabot1Str")), (QStringList{"Б", "В", "А"}));
    QStringList marks;
    for (int row = 0; row < 3; ++row) {
        // The mark is read as a variable rather than as a field of the row, so some field of that
        // row has to be fetched first to make it current.
        Field(kinds, row, QStringLiteral("udVidRabot1Str"));
        marks << m.PublishedText(QStringLiteral("udVidRabot1IsEnable"));
    }
    EXPECT_EQ(marks, (QStringList{"*", "*", ""}));
    EXPECT_EQ(Column(kinds, QStringLiteral("udVidRabot1Value")), (QStringList{"60%", "40%", "10%"}));
    EXPECT_EQ(Column(kinds, QStringLiteral("udVidRabot1Sum")), (QStringList{"60,000", "40,000", "10,000"}))
        << "the mask of shares: three decimals at least";

    TUserDataSet &elements = *m.DataSet(rdsConstructiv1);
    EXPECT_EQ(Column(elements, QStringLiteral("udConstructiv1Str")), (QStringList{"Фундаменты", "Кровля"}));
    EXPECT_EQ(Column(elements, QStringLiteral("udConstructiv1Value")), (QStringList{"30%", "70%"}));
    // The sums agree with the shares above: 600 is 30% and 1 400 is 70% of 2 000.
    EXPECT_EQ(Column(elements, QStringLiteral("udConstructiv1Sum")), (QStringList{"600,00", "1 400,00"}));
}

TEST_F(ClassPrint2P, BlockCaptionsFollowTheLastNameComposed)
{
    // Only the option for kinds of works is switched on. The option for elements stays off, which
    // is why the two captions below differ in their ending.
    Opt().IsPrintVidRabotRasc = true;
    TClassPrint2P m(&Proj, &Smeta);
    Bind(m);
    TUserDataSet &rows = *m.DataSet(rdsRascenki);
    // This must be read before any name is fetched, because composing a name is what replaces the
    // default caption.
    EXPECT_EQ(m.PublishedText(QStringLiteral("udVidRabot1Header")), "По видам проектных работ:")
        << "no name composed yet";
    Field(rows, 0, QStringLiteral("udRascenkiName"));
    EXPECT_EQ(m.PublishedText(QStringLiteral("udVidRabot1Header")), "Р1 итог видов\r в т.ч.:");
    EXPECT_TRUE(m.PublishedText(QStringLiteral("udConstructiv1Header"))
                    .startsWith(QStringLiteral("Итоговый коэф. по видам конструктивных элементов")));
    EXPECT_FALSE(m.PublishedText(QStringLiteral("udConstructiv1Header")).contains(QStringLiteral("в т.ч.")))
        << "the option of constructive elements is off";
    EXPECT_EQ(m.PublishedText(QStringLiteral("udVidRabotRascCorrect")), "*");

    // A line whose shares are whole prints the plain caption.
    Rate->Proc->GetItem(0)->FIsEnable = true;
    Rate->Proc->GetItem(0)->Set_Value(0, 0);
    // The shares were changed behind the model's back. Fetching the name again makes it compose
    // the captions anew, and the plain caption and the empty mark follow from that.
    Field(rows, 0, QStringLiteral("udRascenkiName"));
    EXPECT_EQ(m.PublishedText(QStringLiteral("udVidRabot1Header")), "По видам проектных работ:");
    EXPECT_EQ(m.PublishedText(QStringLiteral("udVidRabotRascCorrect")), "");
}

TEST_F(ClassPrint2P, ZeroPrints)
{
    Opt().IsPrintFormulaSymb = true;
    // Mode 0 is the ordinary print. Mode 2 keeps the name with its line breaks and the
    // percentages, but loses the coefficient part and the money. Mode 1 gives the bare name with
    // its "#" left as it is, and no percentages either.
    const struct {
        int zero;
        QString name, value, sum, razdel, percent;
        bool formula;
    } cases[] = {
        {0, "Р1\rосн\rР1 П\rР1 К1", "Р1 A+B\rР1 1\r2", "Р1 грн", "1 234 567,89", "60%", true},
        {2, "Р1\rосн\rР1 П", "", "", "", "60%", false},
        {1, "Р1#осн", "", "", "", "", false},
    };
    for (const auto &c : cases) {
        // Each mode gets a new model, so neither the mode nor a row chosen earlier carries over to
        // the next case.
        TClassPrint2P m(&Proj, &Smeta);
        Bind(m);
        m.SetPrintSmetZeroInt(c.zero);
        TUserDataSet &rows = *m.DataSet(rdsRascenki);
        // This has to come first: it moves to the line, and the flag on the rate and the detail
        // datasets checked below answer for that move.
        EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiName")), c.name) << c.zero;
        EXPECT_EQ(Rate->NameWithFormula, c.formula) << c.zero;
        EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiValue")), c.value) << c.zero;
        EXPECT_EQ(Field(rows, 0, QStringLiteral("udRascenkiSum")), c.sum) << c.zero;
        EXPECT_EQ(Field(*m.DataSet(rdsVidRabot1), 0, QStringLiteral("udVidRabot1Value")), c.percent) << c.zero;
        // The sums of elements are blank in both zero prints, unlike the percentages, which mode 2
        // keeps.
        EXPECT_EQ(Field(*m.DataSet(rdsConstructiv1), 0, QStringLiteral("udConstructiv1Sum")).isEmpty(), c.zero != 0);
        // Index 1 is the section here, since notes are off and take no row.
        Field(rows, 1, QStringLiteral("udRascenkiName"));
        EXPECT_EQ(m.PublishedText(QStringLiteral("udRascenkiRazdelSum")), c.razdel) << c.zero;
        EXPECT_EQ(m.PublishedText(QStringLiteral("ItogoSum")).isEmpty(), c.zero != 0) << c.zero;
    }
}

TEST_F(ClassPrint2P, ThousandsGiveTheSectionSubtotalFiveDecimals)
{
    // The sum 1 234 567,89 becomes 1 234,56789 in thousands. Shifting the point by three places
    // needs three more decimals than the usual two, otherwise the kopecks would be lost.
    Opt().RoundDig = 1;
    TClassPrint2P m(&Proj, &Smeta);
    Bind(m);
    Field(*m.DataSet(rdsRascenki), 1, QStringLiteral("udRascenkiName"));
    EXPECT_EQ(m.PublishedText(QStringLiteral("udRascenkiRazdelSum")), "1 234,56789");
    EXPECT_EQ(Field(*m.DataSet(rdsRascenki), 0, QStringLiteral("udRascenkiSum")), "Р1 тыс");
}

TEST_F(ClassPrint2P, EstimateCoefficientsLoseOneLineFeed)
{
    // This model is asked while the estimate still has no coefficients, so the heading must not
    // appear by itself either.
    TClassPrint2P empty(&Proj, &Smeta);
    EXPECT_EQ(empty.PublishedText(QStringLiteral("SmetaKoefList")), "") << "no coefficients";

    for (const char *code : {"К-1", "К-2"}) {
        auto k = std::make_unique<TKoefficent>();
        k->Code = QString::fromUtf8(code);
        Smeta.Koeff->Add(std::move(k));
    }
    TClassPrint2P m(&Proj, &Smeta);
    // Line feeds stand between the heading and the entries but not after the last one, so the
    // exact comparison would catch a leftover feed at the end.
    EXPECT_EQ(m.PublishedText(QStringLiteral("SmetaKoefList")), "Коэффициенты по смете:\nК-1 у Р1\nК-2 у Р1");
    Proj.LangPrn = 1;
    TClassPrint2P ua(&Proj, &Smeta);
    EXPECT_TRUE(ua.PublishedText(QStringLiteral("SmetaKoefList")).startsWith(QStringLiteral("Коефіцієнти за кошторисом:\n")));
}

TEST_F(ClassPrint2P, ALineWithoutAPositionRaisesItsText)
{
    for (const TRascenkaClassType kind : {tpManual, tpNone, tpRazdelCalc}) {
        // A separate project and estimate are used so that the line under test is the single row.
        TCollSmetaDocument proj;
        TSmetaDocumentBase smeta(&proj);
        Add(*smeta.Rasc, QStringLiteral("Р"), kind);
        TClassPrint2P m(&proj, &smeta);
        TReport report;
        TReportHost host{&report, nullptr};
        m.SetReportForm(&host);
        TUserDataSet &rows = *m.DataSet(rdsRascenki);
        // The line is still counted as a row. The exception comes later, when its text is
        // requested.
        ASSERT_EQ(rows.RangeEndCount, 1);
        try {
            Field(rows, 0, QStringLiteral("udRascenkiName"));
            // Reached only when the name was returned without an exception, which makes the test
            // fail for that kind.
            ADD_FAILURE() << "kind " << int(kind) << " printed";
        } catch (const std::runtime_error &e) {
            // The text is compared in full, so it has to match the model's message character by
            // character.
            EXPECT_STREQ(e.what(), "Указанного типа расцеки нет!");
        }
    }
}

TEST_F(ClassPrint2P, UnboundModelKeepsDetailListsEmpty)
{
    TClassPrint2P m(&Proj, &Smeta);
    // The main list is counted without a report form: the line and the section. The lists below
    // them stay empty, although a bound model gives inner lines for the section chosen here.
    EXPECT_EQ(m.GetudRascenkiCount(), 2);
    m.SetudRascenkiRecNo(1);
    EXPECT_EQ(m.GetudRascenkiDCount(), 0);
    EXPECT_EQ(m.GetudVidRabot1Count(), 0);
}

// The report window makes the models of an estimate by rates from its
// table, and finds their templates by the request's document type.
TEST_F(ClassPrint2P, ReportModelTableMakesTheFormsOfAnEstimateByRates)
{
    // The document type gives the number in the file name. Subtypes 4 and 5 of type 91 share one
    // template, while subtype 6 leads to the variant with the suffix _01.
    const struct {
        TReportModel kind;
        int typeDoc, subType;
        const char *file;
        const char *forma;
    } cases[] = {
        {TReportModel::Print2P, 1, 0, "/opt/b/report/01.rep", "2-П"},
        {TReportModel::Print2P, 1, 1, "/opt/b/report/01.rep", "2-П"},
        {TReportModel::Print2PP, 90, 3, "/opt/b/report/90.rep", "2-П(п)"},
        {TReportModel::Print2P3Na, 91, 4, "/opt/b/report/91.rep", "3-На"},
        {TReportModel::Print2P3Na, 91, 5, "/opt/b/report/91.rep", "3-На"},
        {TReportModel::Print2P3Na, 91, 6, "/opt/b/report/91_01.rep", "3-На"},
    };
    for (const auto &c : cases) {
        TReportRequest request;
        request.Model = c.kind;
        request.TypeDoc = c.typeDoc;
        request.SubType = c.subType;
        request.Project = &Proj;
        request.Smeta = &Smeta;
        const std::unique_ptr<TReportParam> model = CreateReportModel(request);
        ASSERT_NE(model, nullptr) << c.file;
        EXPECT_EQ(model->SmDoc(), &Smeta);
        EXPECT_EQ(model->GetFormaShort(), QString::fromUtf8(c.forma));
        // The variant is taken from the model and not from the request, so this also checks that
        // the factory passed the subtype on correctly.
        EXPECT_EQ(ReportTemplateFileName(QStringLiteral("/opt/b"), c.typeDoc, model->SubTypePrint(), 0),
                  QString::fromUtf8(c.file));
    }
    // The estimate is present here, so the refusal is due to the type alone: 90 goes with Print2PP
    // in the table above, not with Print2P3Na.
    TReportRequest wrongType;
    wrongType.Model = TReportModel::Print2P3Na;
    wrongType.TypeDoc = 90;
    wrongType.Smeta = &Smeta;
    EXPECT_EQ(CreateReportModel(wrongType), nullptr);
    TReportRequest none;
    none.Model = TReportModel::Print2P;
    EXPECT_EQ(CreateReportModel(none), nullptr) << "no estimate, no model";
}
