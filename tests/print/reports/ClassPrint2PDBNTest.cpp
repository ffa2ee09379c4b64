// The form 2-П model by ДБН rules of an estimate from construction cost:
// the calculation text, the title block, the stages and kinds of works, the
// calculation lines and additional costs, and what a zero print keeps.

#include "ClassPrint2PUDBN.h"
#include "ReportTestSupport.h"
#include "UFReportCore.h"
#include "UReportModelTable.h"
#include "UClassCategorySMR.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"
#include "UClassTypeAndConst.h"
#include "URatesContext.h"
#include "URatesNames.h"

#include <gtest/gtest.h>

namespace {

// Project, estimate and number format for one test. The estimate is built with a pointer to the
// project, so project is declared first and destroyed after it.
struct TDbnFixture {
    // method becomes the project's TypeSmeta. In the tests below 0 cites ДБН, 1 cites ДСТУ, and
    // with 3 the captions asked for are empty.
    explicit TDbnFixture(int method = 0)
    {
        // The rates context is shared by the whole program and tests put names into it, so it is
        // reset before the estimate is built and again in the destructor; otherwise kinds of works
        // from one test could turn up in the next.
        ResetRatesContext();
        project.FDigCount = 2;
        project.LangPrn = 0;
        project.set_TypeSmeta(method);
        smeta = std::make_unique<TSmetaDocumentSMR>(&project);
        smeta->Num = QStringLiteral("3-1");
        smeta->Square = 1500;
        // 12000 грн per unit shows as 12,000 in the calculation text, which counts in thousands:
        // 1500 * 12,000 / 1.2 * 0,91 comes to 13650 thousand.
        smeta->SquareCost = 12000;
        smeta->EdIzmIndex = 0;
        smeta->RaschetK = QStringLiteral("0,5*2");
    }
    ~TDbnFixture() { ResetRatesContext(); }
    TPrintDoc &Opt() { return *smeta->PrintOpt->Item(3); }
    QString Text(const char *name)
    {
        // A new model for each text, so changes a test makes to the project or the estimate
        // between two calls are seen. No report is bound, so this serves texts that need no
        // current row.
        TClassPrint2PDBN m(&project, smeta.get());
        return m.PublishedText(QString::fromLatin1(name));
    }

    // Stands first among the members, so the decimal comma and the space between thousands are in
    // force before the project and the estimate are made and until they are gone.
    ScopedRegionalSettings regional{QChar(','), QChar(' ')};
    TCollSmetaDocument project;
    std::unique_ptr<TSmetaDocumentSMR> smeta;
};

QString DbnField(TUserDataSet &ds, int row, const QString &field)
{
    // The handler gets just the set and the field name, so the row must be put into the set before
    // the call. It stays the current row afterwards.
    ds.RecNo = row;
    return ds.OnGetValue(ds, field).toString();
}

QStringList DbnColumn(TUserDataSet &ds, const QString &field)
{
    QStringList values;
    for (int row = 0; row < ds.RangeEndCount; ++row)
        values << DbnField(ds, row, field);
    return values;
}

} // namespace

TEST(ClassPrint2PDBN, FactoryTakesThePrintOptionsOfTheConstructionCostForm)
{
    TDbnFixture f;
    f.Opt().MarginLeft = 1; // left as it is: no margin check
    auto m = CreateClassPrint2PDBN(f.smeta.get());
    EXPECT_EQ(m->TypePrint(), 3);
    EXPECT_EQ(m->PrintOpt(), &f.Opt());
    EXPECT_EQ(f.Opt().MarginLeft, 1);
    EXPECT_EQ(m->ReportForm(), nullptr);
    // The same model answers both times, so the rounding option is looked up when the caption is
    // read: 1 gives thousands, 0 gives грн.
    f.Opt().RoundDig = 1;
    EXPECT_EQ(m->PublishedText(QStringLiteral("CostStr")), "Стоимость, тыс.грн");
    f.Opt().RoundDig = 0;
    EXPECT_EQ(m->PublishedText(QStringLiteral("CostStr")), "Стоимость, грн");
}

TEST(ClassPrint2PDBN, ReportModelTableMakesItForTheDbnTemplate)
{
    TDbnFixture f;
    TReportRequest request;
    request.Model = TReportModel::Print2PDBN;
    request.TypeDoc = 3;
    request.Dbn = true;
    request.Project = &f.project;
    request.Smeta = f.smeta.get();
    const std::unique_ptr<TReportParam> model = CreateReportModel(request);
    ASSERT_NE(model, nullptr);
    EXPECT_NE(dynamic_cast<TClassPrint2PDBN *>(model.get()), nullptr);
    EXPECT_EQ(ReportTemplateFileName(QStringLiteral("/opt/b"), 3, model->SubTypePrint(), 1),
              QStringLiteral("/opt/b/report/03_DBN.rep"));
}

TEST(ClassPrint2PDBN, CalculationTextByTypeOfCalculationAndMethod)
{
    // typeCalc 1 builds the cost from area and price per unit; 0 leaves out those lines and the
    // two factors. A Koef91 of exactly 1 drops both its factor and the К1 line, nine lines
    // becoming eight. The equipment lines need method 1 and a non-zero sum: with 500 they appear
    // for method 1 but not for 0, and without them four lines remain.
    const struct {
        int method;
        int typeCalc;
        double koef91;
        double oborud;
        QStringList lines; // "*" + text: starts with it; "~" + text: holds it
    } cases[] = {
        {1, 1, 0.91, 0, {"*Категория сложности = ", "*" + ListSmetaSMRProp(0, 0) + "= 1500,00",
                         "Стоимость одного " + ListSmetaSMRProp_EdIzm(0, 0) + ",грн = 12000",
                         "*Стоимость СМР, тыс. грн. = ", "1500 * 12,000 / 1.2 * 0,91",
                         "К1= 0,91 (ДСТУ Б Д.1.1-7:2013 п.5.2.1) ",
                         "К2 = 1.20(Общ. указ. по прим. сб. цен на проект. раб. для стр. п. 2.2)",
                         "*Показатель стоим. проект. работ = ", "Расчет показателя: (0,5*2)"}},
        {0, 1, 0.91, 0, {"*Категория сложности = ", "*" + ListSmetaSMRProp(0, 0), "*Стоимость одного ",
                         "*Стоимость СМР", "1500 * 12,000 / 1.2 * 0,91", "К1= 0,91 (ДБН 1.1-7-2000 п.3.2.2) ",
                         "*К2 = 1.20", "*Показатель", "*Расчет показателя"}},
        {1, 1, 1.0, 0, {"*Категория сложности = ", "*" + ListSmetaSMRProp(0, 0), "*Стоимость одного ",
                        "*Стоимость СМР", "1500 * 12,000 / 1.2", "*К2 = 1.20", "*Показатель",
                        "*Расчет показателя"}},
        {0, 0, 0.91, 500, {"*Категория сложности = ", "*Стоимость СМР", "*Показатель", "*Расчет показателя"}},
        {1, 0, 0.91, 0, {"*Категория сложности = ", "*Стоимость СМР", "*Показатель", "*Расчет показателя"}},
        {1, 0, 0.91, 500, {"*Категория сложности = ", "*Стоимость СМР", "*Стоимость оборудования, тыс. грн. = ",
                           "*Часть добавленной стоимости оборудования, % = ", "*Итоговая стоимость СМР, тыс. грн. = ",
                           "Расчет итоговой стоимости СМР:", "~ + ", "*Показатель", "*Расчет показателя"}},
    };
    for (const auto &c : cases) {
        TDbnFixture f(c.method);
        f.smeta->TypeCalcSMR = uint8_t(c.typeCalc);
        f.smeta->Koef91 = c.koef91;
        f.smeta->SummaOborud = c.oborud;
        // The text is one string with \r between its lines and none at the end: a trailing break
        // would add an empty line and fail the count.
        const QStringList lines = f.Text("RascName").split(QLatin1Char('\r'));
        const QString shown = lines.join(QStringLiteral(" | "));
        ASSERT_EQ(lines.size(), c.lines.size()) << shown.toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            const QString &want = c.lines[i];
            if (want.startsWith(QLatin1Char('*')))
                EXPECT_TRUE(lines[i].startsWith(want.mid(1))) << i << ": " << shown.toStdString();
            else if (want.startsWith(QLatin1Char('~')))
                EXPECT_TRUE(lines[i].contains(want.mid(1))) << i << ": " << shown.toStdString();
            else
                EXPECT_EQ(lines[i], want) << i << ": " << shown.toStdString();
        }
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" (") + f.smeta->Category->PrintPrim(c.method, 0) + ")"));
    }
}

TEST(ClassPrint2PDBN, TitleBlock)
{
    TDbnFixture f;
    // Spaces alone count as no value: NamePodryad prints as 34 underscores, the order number as a
    // blank to fill in, and the cipher falls back on the project number П-7.
    f.project.ZakazNum = QStringLiteral("   ");
    f.project.NamePodryad = QStringLiteral("   ");
    f.project.NameZakaz = QStringLiteral("Заказчик");
    f.project.Num = QStringLiteral("П-7");
    // Thirty characters, longer than the cipher has room for: VarSmetaShifr takes the first 26,
    // while the caption of the estimate prints the number whole.
    f.smeta->Num = QStringLiteral("123456789012345678901234567890");
    // # marks a line break inside a name and prints as \n in the title.
    f.smeta->NameStrojka = QStringLiteral("Школа#корпус 2");
    EXPECT_EQ(f.Text("NamePodryad"), QString(34, QLatin1Char('_')));
    EXPECT_EQ(f.Text("NameZakazchik"), "Заказчик");
    EXPECT_EQ(f.Text("ZakazNum"), "Заказ № _______");
    EXPECT_EQ(f.Text("NameSmeta"), "СМЕТА № 123456789012345678901234567890");
    EXPECT_EQ(f.Text("VarSmetaShifr"), "П-7_ЛС СМР_12345678901234567890123456");
    f.Opt().PrintTitle = 1;
    f.project.ZakazNum = QStringLiteral("З-15");
    EXPECT_EQ(f.Text("VarSmetaShifr"), "З-15_ЛС СМР_12345678901234567890123456");
    EXPECT_EQ(f.Text("ProjectNameTitle"), "Школа\nкорпус 2");
    EXPECT_EQ(f.Text("NppStr"), "№ п/п");
    EXPECT_EQ(f.Text("HaracterStr"), "Характеристика предприятия, здания сооружения или вида работ");

    TDbnFixture ua(1);
    ua.project.LangPrn = 1;
    EXPECT_EQ(ua.Text("NppStr"), "Чер гове чис ло");
    EXPECT_EQ(ua.Text("StadiiStr"), " у тому числі по стадіях проектування:  ");
    EXPECT_EQ(ua.Text("VidRabotStr"), "По видам проектних робіт:");
    EXPECT_EQ(ua.Text("ProjectOrgStr"), "Найменування проектної (вишукувальної) організації: ");
    TDbnFixture other(3);
    EXPECT_EQ(other.Text("RascStr"), "");
    EXPECT_EQ(other.Text("ProjectOrgStr"), "");
}

TEST(ClassPrint2PDBN, StagesAndKindsStartWithABreakPerLine)
{
    TDbnFixture f;
    EXPECT_EQ(f.Text("VidRabotName"), "");
    // The texts come from the active set of stages, so the changes must go there; its stages are
    // switched off one by one to start from none.
    TCollSmetaStadii &set = *f.smeta->Stadii->Item(f.smeta->Stadii->ActiveIndex);
    for (int i = 0; i < set.Count(); ++i)
        set.Item(i)->IsCalc = false;
    EXPECT_EQ(f.Text("StadiiName"), "");
    set.Item(0)->IsCalc = true;
    set.Item(0)->Name[0] = QStringLiteral("Проект");
    set.Item(0)->Value = 40;
    set.Item(0)->Calc = 1234.5;
    // The break stands before each line, not between lines, so the name, percentage and sum
    // columns stay level as long as they have the same number of lines. Stage percentages have two
    // decimals, those of the kinds below have none.
    EXPECT_EQ(f.Text("StadiiName"), "\rПроект");
    EXPECT_EQ(f.Text("StadiiValue"), "\r40,00 %");
    EXPECT_EQ(f.Text("StadiiCalc"), "\r1234,50");

    // The middle kind is switched off and must leave no gap: three kinds give two lines in each
    // column.
    for (const auto &[id, name, on] : {std::tuple{1, "Архитектура", true}, std::tuple{2, "Сметы", false},
                                       std::tuple{3, "Конструкции", true}}) {
        auto kindName = std::make_unique<TProcentName>();
        kindName->NameRU = QString::fromUtf8(name);
        // The kind below is given an ID but no name; the name is found in the shared context under
        // that ID as a string, so both must use the same id.
        RatesContext().VidRabName.Add(QString::number(id), std::move(kindName));
        auto kind = std::make_unique<TProcentRasc>();
        kind->ID = id;
        kind->FIsEnable = on;
        kind->Set_Value(f.smeta->FStadSmeta, 50);
        kind->FSummaStatic = 1000.5;
        f.smeta->Proc->Add(std::move(kind));
    }
    EXPECT_EQ(f.Text("VidRabotName"), "\rАрхитектура\rКонструкции");
    EXPECT_EQ(f.Text("VidRabotName1"), "\rАрхитектура\rКонструкции");
    EXPECT_EQ(f.Text("VidRabotValue"), "\r50%\r50%");
    EXPECT_EQ(f.Text("VidRabotSum"), "\r1 000,50\r1 000,50");
}

TEST(ClassPrint2PDBN, ZeroPrintBlanksTheCalculationSumsOnly)
{
    TDbnFixture f;
    f.smeta->FSummaBezKoeff = 1000;
    f.smeta->FSummaBezStad = 900;
    f.smeta->FSumZP = 800;
    auto line = std::make_unique<TDopZatrati>();
    line->Name[0] = QStringLiteral("Строка");
    line->Value = 10;
    // # is dropped when the formula prints: 5#*2 becomes 5*2.
    line->FormulaDig = QStringLiteral("5#*2");
    f.smeta->Rasch->Clear();
    f.smeta->Rasch->Add(std::move(line));
    auto off = std::make_unique<TDopZatrati>();
    off->Name[0] = QStringLiteral("Выкл");
    off->IsCalc = false;
    // A line that is switched off still takes a row, with empty cells, whereas kinds of works and
    // signatures that are off leave theirs out.
    f.smeta->Rasch->Add(std::move(off));
    f.project.DopZat->Clear();
    auto dz = std::make_unique<TDopZatrati>();
    dz->Name[0] = QStringLiteral("НДС");
    dz->Value = 200;
    dz->FormulaDig = QStringLiteral("1000*0,2");
    dz->FDigCount = 255;
    f.project.DopZat->Add(std::move(dz));
    f.project.FSummaAll = 1200;

    for (const int zero : {0, 2}) {
        TClassPrint2PDBN m(&f.project, f.smeta.get());
        TReport report;
        TReportHost host{&report, nullptr};
        m.SetReportForm(&host);
        m.SetPrintSmetZeroInt(zero);
        const bool blank = zero != 0;
        TUserDataSet &rasch = *m.DataSet(rdsRasch);
        EXPECT_EQ(DbnColumn(rasch, QStringLiteral("RaschName")), (QStringList{"Строка", ""})) << "every line is a row";
        EXPECT_EQ(DbnColumn(rasch, QStringLiteral("RaschRashet")), (QStringList{blank ? "" : "5*2", ""}));
        EXPECT_EQ(DbnColumn(rasch, QStringLiteral("RaschValue")), (QStringList{blank ? "" : "10,00", ""}));
        TUserDataSet &dop = *m.DataSet(rdsDopZatrat);
        EXPECT_EQ(DbnColumn(dop, QStringLiteral("DopZatratValue")), QStringList{blank ? "" : "200,00"});
        EXPECT_EQ(DbnColumn(dop, QStringLiteral("DopZatratRashet")), QStringList{blank ? "" : "1000*0,2"});
        // The grand total stands in the same row as the blanked sums yet keeps its figure in both
        // modes, like the cost and the sum of kinds below; of the sums read from the model
        // directly, StadiiAllSum is the one that goes blank.
        EXPECT_TRUE(DbnField(dop, 0, QStringLiteral("SummAllName")).startsWith(QStringLiteral("Всего по смете: 1 200,00 (")));
        EXPECT_EQ(m.PublishedText(QStringLiteral("StadiiAllSum")).isEmpty(), blank);
        EXPECT_EQ(m.PublishedText(QStringLiteral("CostName")), "1 000,00");
        EXPECT_EQ(m.PublishedText(QStringLiteral("KoefCostName")), "900,00");
        EXPECT_TRUE(m.PublishedText(QStringLiteral("KoefRashetName")).startsWith(QStringLiteral("1 000,00")));
        EXPECT_EQ(m.PublishedText(QStringLiteral("VidRabotAllSum")), "800,00");
    }
}

TEST(ClassPrint2PDBN, OnlyMarkedSignaturesAreRows)
{
    TDbnFixture f;
    TCollPodpis &podpis = *f.Opt().Podpis;
    for (int i = 0; i < podpis.Count(); ++i)
        podpis.Item(i)->IsPrint = false;
    podpis.Item(1)->IsPrint = true;
    podpis.Item(1)->Dolg[0] = QStringLiteral("Главный инженер");
    TClassPrint2PDBN m(&f.project, f.smeta.get());
    TReport report;
    TReportHost host{&report, nullptr};
    m.SetReportForm(&host);
    TUserDataSet &rows = *m.DataSet(rdsPodpisi);
    // Item 1 of the list becomes row 0 of the set: rows number the marked signatures, not the
    // list.
    EXPECT_EQ(DbnColumn(rows, QStringLiteral("PodpisiDolg")), QStringList{"Главный инженер"});
    EXPECT_EQ(DbnColumn(rows, QStringLiteral("PodpisiPlace")), QStringList{"_________________"});
}
