// The report models of the summary estimate: which estimates become rows
// (an estimate from construction cost twice), the survey, design and
// additional columns by kind of estimate and kind of costs, the stage and
// calculation texts of the second row, the selection filtering rows but not
// totals, and the factory.

#include "ClassPrint1P.h"
#include "ClassPrint3P.h"
#include "ClassPrintExp.h"
#include "ClassPrintSMR.h"
#include "UFReportCore.h"
#include "UReportModelTable.h"
#include "UClassSmetaExpertiza.h"
#include "UClassSmetaManual.h"
#include "ReportTestSupport.h"
#include "SmetaTestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"

#include <gtest/gtest.h>

namespace {

// SetUp builds one project with every case the rows depend on, and the tests then vary the method,
// the language or the options. The separators are declared before Proj, so they are in force for
// its whole life. A and Smr only point to estimates that Proj owns.
class ClassPrint1P : public ::testing::Test {
protected:
    void SetUp() override
    {
        Proj.FDigCount = 2;
        Proj.LangPrn = 0;
        // 3 gives the plain form; a test that sets 5 gets the model under the guidance, with its
        // column of additional works.
        Proj.FTypeSmeta = 3;
        // Equal to the estimates added below, 1000 + 500 + 300 + 200 + 50, so the printed total
        // agrees with the rows. An estimate added here needs this figure changed as well.
        Proj.FSummaBezNDS = 2050;
        Proj.FSummaAll = 2460;
        // 0 prints full amounts with two decimals; 1 would print thousands with five.
        Proj.PrintOpt->Item(0)->RoundDig = 0;
        A = &Stub(tdBase, "1", "Смета по сборникам", 1000);
        A->SmetaKind = 0;
        Stub(tdBase, "9", "Удалённая", 0).StateDoc = 1;
        Stub(tdCategory, "КП", "Класс последствий", 0);
        // A real estimate and not a stub, because the second row is composed from its stages, its
        // formula text and its calculation lines.
        Smr = static_cast<TSmetaDocumentSMR *>(Proj.Add(std::make_unique<TSmetaDocumentSMR>(&Proj)));
        Smr->Num = QStringLiteral("2");
        Smr->NameStrojka = QStringLiteral("От стоимости СМР");
        Smr->FSummaBezNds = 500;
        Smr->RaschetST = QStringLiteral("1234,5 * 2 / 100");
        // Starts with no calculation lines, so those a test adds are the only ones and their
        // variables are numbered from V0.
        Smr->Rasch->Clear();
        // Works on Smr, so it can only be called once that pointer is set.
        Stages({{"Проект", 100}});
        Stub(tdManual, "3", "Трудозатраты", 300).Vidzatrat = vzNone;
        Stub(tdExpertiza, "4", "Экспертиза", 200).Vidzatrat = vzNone;
        Stub(tdManual, "5", "Изыскания", 50).Vidzatrat = vzIzisk;
    }
    // The project owns the stub. The reference lets the caller set the fields that decide the
    // column, such as the kind of costs, after the estimate has been added.
    TStubSmeta &Stub(int kind, const char *num, const char *name, double sum)
    {
        auto *s = static_cast<TStubSmeta *>(Proj.Add(std::make_unique<TStubSmeta>(&Proj, kind)));
        s->Num = QString::fromUtf8(num);
        s->NameStrojka = QString::fromUtf8(name);
        s->FSummaBezNds = sum;
        return *s;
    }
    // Replaces whatever sets of stages the estimate had with a single active one, so a test may
    // call it again to change the stages. The values are percentages.
    void Stages(std::initializer_list<std::pair<const char *, double>> list)
    {
        auto set = std::make_unique<TCollSmetaStadii>();
        for (const auto &[name, value] : list) {
            auto stage = std::make_unique<TSmetaStadii>();
            stage->Name[0] = QString::fromUtf8(name);
            stage->Value = value;
            set->Add(std::move(stage));
        }
        Smr->Stadii->Clear();
        Smr->Stadii->Add(std::move(set));
        Smr->Stadii->ActiveIndex = 0;
        // Spreads 500, the estimate's own amount, over the stages by their percentages: 40 and 60
        // give 200 and 300. It comes last because it needs the stages in place.
        Smr->Stadii->Item(0)->Calculate(500);
    }
    void CalcLine(const char *name, double value)
    {
        auto line = std::make_unique<TDopZatrati>();
        line->Name[0] = QString::fromUtf8(name);
        // The count is read before the line is added, so the names run V0, V1 and stay distinct.
        line->FNameVar = QStringLiteral("V") + QString::number(Smr->Rasch->GetCount());
        line->Value = value;
        line->FDigCount = 2;
        Smr->Rasch->Add(std::move(line));
    }
    // Every row of udSmet as "mode|NN|name|iz|pr|sum|add", the name cut to
    // its first line.
    static QStringList Rows(TClassPrint1P &m)
    {
        QStringList rows;
        // The count is asked for before a record is selected, and the tests that select records
        // themselves keep the same order.
        const int count = m.GetudSmetCount();
        for (int i = 0; i < count; ++i) {
            // The published texts are those of the selected record, so it is set before the cells
            // are read. The model is left on its last record afterwards.
            m.SetudSmetRecNo(i);
            QStringList cells;
            for (const char *name : {"udSmetMode", "udSmetNN", "udSmetName", "udSmetIzSum", "udSmetPrSum", "udSmetSum",
                                     "udSmetAddSum"})
                cells << m.PublishedText(QString::fromLatin1(name)).section(QLatin1Char('\n'), 0, 0);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
    TStubSmeta *A = nullptr;
    TSmetaDocumentSMR *Smr = nullptr;
};


// The deleted estimate and the consequence-class calculation have no row;
// the 3-П estimate without a kind of costs is design work on the plain
// form and additional work under guidance 281, and so is the expertise.
TEST_F(ClassPrint1P, RowsAndColumnsByKind)
{
    auto plain = CreateClassPrint1P(&Proj, 0, nullptr);
    // Mode 1 marks the second row of the estimate from construction cost. A survey or design
    // column with nothing to show holds one space, while the last cell, additional works, is empty
    // on this form; under the guidance it holds a space too.
    EXPECT_EQ(Rows(*plain), (QStringList{
                                "0|1|Смета по сборникам| |1 000,00|1 000,00|",
                                "0|2|От стоимости СМР| |500,00|500,00|",
                                "1|2|Расчет стоимости: 1234,5 * 2 / 100 ()| |500,00|500,00|",
                                "0|3|Трудозатраты| |300,00|300,00|",
                                "0|4|Экспертиза| |200,00|200,00|",
                                "0|5|Изыскания|50,00| |50,00|",
                            }));
    // The second row repeats the 500 of the first but is counted once: 1000 + 500 + 300 + 200 =
    // 2000.
    EXPECT_EQ(plain->PublishedText(QStringLiteral("ItogoPrSum")), "2 000,00");
    EXPECT_EQ(plain->PublishedText(QStringLiteral("ItogoIzSum")), "50,00");
    EXPECT_EQ(plain->PublishedText(QStringLiteral("ItogoSum")), "2 050,00");

    // A new model is made after the change, since the factory picks the class by the method in
    // force at the call.
    Proj.FTypeSmeta = 5;
    auto metod = CreateClassPrint1P(&Proj, 0, nullptr);
    ASSERT_NE(dynamic_cast<TClassPrint1PMetod *>(metod.get()), nullptr);
    EXPECT_EQ(Rows(*metod), (QStringList{
                                "0|1|Смета по сборникам| |1 000,00|1 000,00| ",
                                "0|2|От стоимости СМР| |500,00|500,00| ",
                                "1|2|Расчет стоимости: 1234,5 * 2 / 100 ()| |500,00|500,00| ",
                                "0|3|Трудозатраты| | |300,00|300,00",
                                "0|4|Экспертиза| | |200,00|200,00",
                                "0|5|Изыскания|50,00| |50,00| ",
                            }));
    // The 2000 of the plain form is now split: 1000 + 500 stay design, 300 + 200 move to
    // additional works.
    EXPECT_EQ(metod->PublishedText(QStringLiteral("ItogoPrSum")), "1 500,00");
    EXPECT_EQ(metod->PublishedText(QStringLiteral("ItogoAddSum")), "500,00");
}

TEST_F(ClassPrint1P, SelectionFiltersRowsNotTotals)
{
    // Two estimates give three rows, as Smr brings its second row with it. The totals stay those
    // of the whole project.
    const std::vector<TSmetaDocument *> list{A, Smr};
    auto m = CreateClassPrint1P(&Proj, 0, &list);
    EXPECT_EQ(Rows(*m).size(), 3);
    EXPECT_EQ(m->PublishedText(QStringLiteral("ItogoPrSum")), "2 000,00");
    EXPECT_EQ(m->PublishedText(QStringLiteral("ItogoSum")), "2 050,00");

    // An empty list acts like a null one and gives all six rows, not an empty report.
    const std::vector<TSmetaDocument *> empty;
    EXPECT_EQ(Rows(*CreateClassPrint1P(&Proj, 0, &empty)).size(), 6) << "an empty list means all";
}

TEST_F(ClassPrint1P, StageTextWithOneAndWithTwoStages)
{
    auto m = CreateClassPrint1P(&Proj, 0, nullptr);
    m->GetudSmetCount();
    // Record 1 is the first row of the estimate from construction cost and record 2 its second;
    // the same field gives the plain stage name in one and the breakdown in the other.
    m->SetudSmetRecNo(1);
    EXPECT_EQ(m->PublishedText(QStringLiteral("udSmetStadii")), Smr->get_StadSmeta(0)) << "the first row";
    m->SetudSmetRecNo(2);
    // A no-break space ties the dash to the stage name and to the percentage, so a line cannot be
    // broken there.
    const QChar nb(0xA0);
    EXPECT_EQ(m->PublishedText(QStringLiteral("udSmetStadii")),
              QStringLiteral("По стадиям: \nПроект") + nb + QStringLiteral("- 500,00"));
    // The same model and record are read again after the stages were replaced, so the text has to
    // be composed at each reading and not kept. One stage shows only its amount; with two, each
    // shows its percentage as well, 40% of 500 being 200,00.
    Stages({{"Проект", 40}, {"Рабочая", 60}});
    EXPECT_EQ(m->PublishedText(QStringLiteral("udSmetStadii")),
              QStringLiteral("По стадиям: \nПроект") + nb + "- 40%" + nb + "- 200,00\nРабочая" + nb + "- 60%" + nb +
                  "- 300,00");
}

TEST_F(ClassPrint1P, CalculationTextOfTheSecondRow)
{
    auto m = CreateClassPrint1P(&Proj, 0, nullptr);
    m->GetudSmetCount();
    m->SetudSmetRecNo(2);
    // Added after the record was selected and still expected in the text, which is composed when
    // it is read.
    CalcLine("Командировки", 40);
    QStringList lines = m->PublishedText(QStringLiteral("udSmetName")).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "Расчет стоимости: 1234,5 * 2 / 100 ()");
    // Only the start and the end of the bracketed line are compared, along with one phrase in the
    // middle, so the values between them do not matter to the test.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("[Категория сложности = 1 ("))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("); Cтоимость СМР по итогу глав 1-9 ССР (графа 4)")));
    EXPECT_TRUE(lines[1].endsWith(QLatin1Char(']')));
    EXPECT_EQ(lines.last(), "Командировки = 40,00") << "one line: no total of the lines";

    // From the second line on, a closing total appears. It is the estimate's 500,00, not 40 + 60
    // of the lines.
    CalcLine("Прочие", 60);
    lines = m->PublishedText(QStringLiteral("udSmetName")).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.last(), "Итого с начислениями = 500,00");
}

TEST_F(ClassPrint1P, FactoryZeroPrintAndThousands)
{
    // Under method 5 the sub-form picks the sub-type, 6 giving 2 and 0 giving 1. Under method 3
    // the sub-form has no effect: 6 still gives the plain form, whose sub-type is -1.
    const struct {
        int method, subForm, subType;
        const char *form2p;
    } cases[] = {
        {5, 6, 2, "Приложение 1 к Постановлению"},
        {5, 0, 1, "Приложение 3 к Руководству\n(пункт 2.21)"},
        {3, 6, -1, "Форма № 1-П"},
    };
    for (const auto &c : cases) {
        Proj.FTypeSmeta = c.method;
        auto m = CreateClassPrint1P(&Proj, c.subForm, nullptr);
        EXPECT_EQ(m->SubTypePrint(), c.subType);
        EXPECT_EQ(m->PublishedText(QStringLiteral("Form2p")), QString::fromUtf8(c.form2p));
        EXPECT_EQ(m->TypePrint(), 0);
        // The summary covers the whole project, so there is no single estimate to return.
        EXPECT_EQ(m->SmDoc(), nullptr);
    }

    Proj.FTypeSmeta = 3;
    auto m = CreateClassPrint1P(&Proj, 0, nullptr);
    // Mode 2 blanks the figures but not the wording: the stage heading of the second row is still
    // there.
    m->SetPrintSmetZeroInt(2);
    EXPECT_EQ(Rows(*m)[0], "0||Смета по сборникам||||") << "names stay, numbers and amounts go";
    m->SetudSmetRecNo(2);
    EXPECT_TRUE(m->PublishedText(QStringLiteral("udSmetStadii")).startsWith(QStringLiteral("По стадиям: ")));

    // Back to 0, or the amounts checked next would stay blank.
    m->SetPrintSmetZeroInt(0);
    // Changed on a live model, which must follow the option at the next reading: 1000 becomes
    // 1,00000 and the design total of 2000 becomes 2,00000.
    Proj.PrintOpt->Item(0)->RoundDig = 1;
    EXPECT_EQ(m->PublishedText(QStringLiteral("THead5070")), "Полная стоимость работ, тыс.грн.");
    EXPECT_EQ(Rows(*m)[0], "0|1|Смета по сборникам| |1,00000|1,00000|");
    EXPECT_EQ(m->PublishedText(QStringLiteral("ItogoPrSum")), "2,00000");
}

// The contractor's caption in Ukrainian, spelt right.
TEST_F(ClassPrint1P, ContractorCaptionInUkrainian)
{
    Proj.LangPrn = 1;
    auto m = CreateClassPrint1P(&Proj, 0, nullptr);
    EXPECT_EQ(m->PublishedText(QStringLiteral("ProjectOrgStr")),
              QStringLiteral("найменування проєктної та вишукувальної організації"));
}

// The report window makes these forms' models from its table, and their
// kinds and sub-types name the templates.
TEST_F(ClassPrint1P, ReportWindowMakesTheModelsOfTheseForms)
{
    // Method 5 is what gives the summary a sub-type of 1 or 2, and with it the templates 00_01 and
    // 00_02.
    Proj.FTypeSmeta = 5;
    // Estimates of the real classes, not stubs, since the models made from these requests belong
    // to those particular kinds.
    auto *manual = static_cast<TSmetaDocumentManual *>(Proj.Add(std::make_unique<TSmetaDocumentManual>(&Proj)));
    auto *expertiza = static_cast<TSmetaDocumentExpertiza *>(Proj.Add(std::make_unique<TSmetaDocumentExpertiza>(&Proj)));
    const struct {
        TReportModel kind;
        TSmetaDocument *smeta;
        int subType;
        const char *file;
    } cases[] = {
        {TReportModel::Print1P, nullptr, 0, "/opt/b/report/00_01.rep"},
        {TReportModel::Print1P, nullptr, 6, "/opt/b/report/00_02.rep"},
        {TReportModel::Print3P, manual, 0, "/opt/b/report/02_01.rep"},
        {TReportModel::Print3P, manual, 6, "/opt/b/report/02_02.rep"},
        {TReportModel::PrintSMR, Smr, 0, "/opt/b/report/03_01.rep"},
        {TReportModel::PrintExp, expertiza, 0, "/opt/b/report/08.rep"},
    };
    for (const auto &c : cases) {
        TReportRequest request;
        request.Model = c.kind;
        request.Project = &Proj;
        request.Smeta = c.smeta;
        request.SubType = c.subType;
        const std::unique_ptr<TReportParam> model = CreateReportModel(request);
        ASSERT_NE(model, nullptr) << c.file;
        // The name is the form's number in two digits, followed by the sub-type in two digits
        // where there is one: 2 and 1 give 02_01.rep, while the expertise has none and gives
        // 08.rep.
        EXPECT_EQ(ReportTemplateFileName(QStringLiteral("/opt/b"), model->GetRepFileNumber(), model->SubTypePrint(), 0),
                  QString::fromUtf8(c.file));
        EXPECT_EQ(model->SmDoc(), c.smeta);
    }
    // Only the kind of model is set here, so the factory has to answer with null instead of making
    // a model around a missing estimate.
    TReportRequest none;
    none.Model = TReportModel::PrintExp;
    EXPECT_EQ(CreateReportModel(none), nullptr) << "no estimate, no model";
}

// Through the band engine: a row per estimate of the summary with the
// second row of the estimate from construction cost, and the totals, which
// the report reads from the model by name.
TEST_F(ClassPrint1P, TemplatePrintsTheSummary)
{
    // Declared before the report so that it is destroyed after it: the report's callback holds a
    // reference to this pointer.
    const std::unique_ptr<TClassPrint1P> m = CreateClassPrint1P(&Proj, 0, nullptr);
    TReport report;
    TReportHost host{&report, nullptr};
    m->SetReportForm(&host);
    // The row cells are fields of the data set udSmet, but the totals in the summary band belong
    // to no data set; they are asked for by name here.
    report.OnGetValue = [&m](const QString &name) { return QVariant(m->PublishedText(name)); };
    LoadTestReport(report, TemplateXml(R"(<report><page width="400" height="280" left="10" top="10" right="10" bottom="10">
      <masterData name="mdSmet" dataset="udSmet" height="6">
        <memo name="mRow" width="380" height="6" stretch="actual">[udSmet.udSmetMode]/[udSmet.udSmetNN]/[udSmet.udSmetIzSum]/[udSmet.udSmetPrSum]/[udSmet.udSmetSum]</memo>
      </masterData>
      <reportSummary name="rs" height="6">
        <memo name="mTotal" width="380" height="6">[ItogoStr]: [ItogoIzSum]/[ItogoPrSum]/[ItogoSum]</memo>
      </reportSummary>
    </page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(m->DataSet(rdsSmet)->Fields.last(), "udSmetMode") << "no column of additional works on this form";
    // Six rows and the summary band at 6 each take 42 of the 260 left between the margins, so
    // everything is expected on the first page.
    EXPECT_EQ(PageTexts(report.PreparedPages().Page(0)),
              (QStringList{"0/1/ /1 000,00/1 000,00", "0/2/ /500,00/500,00", "1/2/ /500,00/500,00",
                           "0/3/ /300,00/300,00", "0/4/ /200,00/200,00", "0/5/50,00/ /50,00",
                           "Итого: 50,00/2 000,00/2 050,00"}));
}

} // namespace
