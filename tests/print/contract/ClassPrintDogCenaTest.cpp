// The printed contract price's estimate list: families with their totals,
// coefficient and accrual rows, the coefficient acting inside the rates or
// not, the project's own sums when the coefficients do not apply, the
// columns' formats, deleted and unselected estimates, the tax lines, and
// the factory.

#include "ClassPrintDCPokaz.h"
#include "DogCenaTestSupport.h"
#include "UClassDopzatrati.h"

#include <QRegularExpression>

namespace {

const QString Head2PPr = QStringLiteral("Сметы по форме 2-П (проектные)");

// A project with one 2-П design estimate at k = 1: heading, estimate row,
// total, nothing more.
TEST_F(DogCenaTest, OneDesignEstimateAtKoefOne)
{
    Stub2P(0, "1", 1234.5, vzProj);
    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    EXPECT_EQ(Rows(*m), (QStringList{
                            Head2PPr + "||||||",
                            Head2PPr + "|1|Смета. ||1 234,50||",
                            Head2PPr + "||Итого по сметам формы 2-П||1 234,50||1 234,50",
                        }));
    EXPECT_EQ(m->PublishedText(QStringLiteral("NeedPrintRaschet")), "");
    m->SetudSmetRecNo(1);
    EXPECT_EQ(m->PublishedText(QStringLiteral("udSmetSmet")), "*");
    EXPECT_EQ(m->PublishedText(QStringLiteral("udSmetIzSum")), "1 234,50") << "FV5";
    EXPECT_EQ(m->PublishedText(QStringLiteral("udSmetPrSum")), "0") << "FV4, zero printed";
    m->SetudSmetRecNo(2);
    EXPECT_EQ(m->PublishedText(QStringLiteral("udSmetSmet")), "");
}

// k1 = 1.10004 with the coefficient outside the rates multiplies the total
// by the coefficient rounded to 4 decimals (1000.01 × 1.1, not × 1.10004);
// inside the rates the total stays and the row says the coefficient is
// accounted for. The accruals' total follows the same rule.
TEST_F(DogCenaTest, CoefficientRowsInAndOutsideTheRates)
{
    Stub2P(0, "1", 1000.01, vzProj).Dopzatrati = 50;
    SetKoef(vzProektGroup, 1.10004);
    const struct {
        bool inRasc;
        const char *koefName, *with, *all;
    } cases[] = {
        {false, "Коэффициент изменения стоимости", "1 100,01", "1 150,01"},
        {true, "Коэффициент изменения стоимости учтен", "1 000,01", "1 050,01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inRasc);
        Proj.FCheckKoeffDCInRasc = c.inRasc;
        auto m = CreateClassPrintDogCena(&Proj, nullptr);
        EXPECT_EQ(Rows(*m).mid(3), (QStringList{
                                       QStringLiteral("|Расчет №1|") + c.koefName + "||1,10||",
                                       Head2PPr + "||Всего по сметам 2-П с учетом коэффициента||" + c.with + "||" +
                                           c.with,
                                       Head2PPr + "||Начисления по сметам||50,00||50,00",
                                       Head2PPr + "||Всего по сметам 2-П с начислениями||" + c.all + "||" + c.all,
                                   }));
        EXPECT_EQ(m->PublishedText(QStringLiteral("NeedPrintRaschet")), "*");
        EXPECT_TRUE(m->NeedRaschetPr());
        EXPECT_FALSE(m->NeedRaschetIz());
    }
}

// Coefficients not applied: no coefficient rows in any family, and the
// totals come from the project instead of the contract price.
TEST_F(DogCenaTest, CoefficientsNotAppliedUseTheProjectsSums)
{
    Stub2P(0, "1", 1000, vzProj);
    Stub(tdObserve, "2", "Обследование", 300).PokazStoimost = true;
    SetKoef(vzProektGroup, 1.2);
    Proj.FSummaBezNDS = 1300;
    Proj.FSummaAll = 1560;
    DC().FSummaDC_wo_Nalogs = 1560;
    DC().FSummaDC_full = 1872;

    auto applied = CreateClassPrintDogCena(&Proj, nullptr);
    EXPECT_EQ(Rows(*applied).filter(QStringLiteral("Расчет №1")).size(), 2) << "2-П and inspection";
    EXPECT_EQ(applied->PublishedText(QStringLiteral("ItogoSum")), "1 560,00");
    EXPECT_EQ(applied->PublishedText(QStringLiteral("SummAllName")),
              "1 872,00 (одна тысяча восемьсот семьдесят две гривны 00 копеек)");

    DC().SetIsPrintDCCalc(false);
    auto plain = CreateClassPrintDogCena(&Proj, nullptr);
    EXPECT_TRUE(Rows(*plain).filter(QStringLiteral("Расчет №1")).isEmpty());
    EXPECT_EQ(plain->PublishedText(QStringLiteral("NeedPrintRaschet")), "");
    EXPECT_EQ(plain->PublishedText(QStringLiteral("ItogoSum")), "1 300,00");
    EXPECT_EQ(plain->PublishedText(QStringLiteral("SummAllName")),
              "1 560,00 (одна тысяча пятьсот шестьдесят гривень 00 копеек)");
    EXPECT_EQ(plain->PublishedText(QStringLiteral("SummAllName2")), plain->PublishedText(QStringLiteral("SummAllName")));
    plain->SetPrintSmetZeroInt(1);
    EXPECT_EQ(plain->PublishedText(QStringLiteral("ItogoSum")), "") << "zero print";
}

// In thousands: sums multiplied by 0.001 (in the print format of
// thousands), the coefficient row never; a zero column prints empty.
TEST_F(DogCenaTest, ThousandsAndCoefficientFormat)
{
    Stub2P(1, "7", 2500000, vzIzisk);
    SetKoef(vzIziskOnlyGroup, 1.1234);
    Proj.PrintOpt->Item(4)->RoundDig = 1;
    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    EXPECT_EQ(m->PublishedText(QStringLiteral("THead5070")), "Полная стоимость работ, тыс.грн.");
    const QStringList rows = Rows(*m);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral("|7|Смета. |2 500,00000|||"))) << rows[1].toStdString();
    EXPECT_EQ(rows[3], "|Расчет №1|Коэффициент изменения стоимости|1,1234|||");
    EXPECT_TRUE(rows[4].endsWith(QStringLiteral("|2 808,50000|||2 808,50000"))) << rows[4].toStdString();
    EXPECT_TRUE(m->NeedRaschetIz());
}

// Deleted estimates and those outside the selection have no row; the
// project is left without a selection after the build.
TEST_F(DogCenaTest, DeletedAndUnselectedEstimates)
{
    TStubSmeta &a = Stub2P(0, "1", 100, vzProj);
    Stub2P(0, "2", 200, vzProj).StateDoc = 1;
    TStubSmeta &c = Stub2P(0, "3", 300, vzProj);
    auto all = CreateClassPrintDogCena(&Proj, nullptr);
    EXPECT_EQ(Rows(*all).filter(QStringLiteral("Смета. ")).size(), 2);

    const std::vector<TSmetaDocument *> selection{&c};
    auto some = CreateClassPrintDogCena(&Proj, &selection);
    const QStringList rows = Rows(*some);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], Head2PPr + "|3|Смета. ||300,00||");
    EXPECT_EQ(rows[2], Head2PPr + "||Итого по сметам формы 2-П||300,00||300,00") << "the sums of the selection";
    EXPECT_TRUE(Proj.OnSmtList().empty());
    (void)a;
}

// The families in their order, each with its heading only when it has an
// estimate; the other columns by kind of costs.
TEST_F(DogCenaTest, FamiliesInOrder)
{
    Stub(tdAuto, "A", "Аудит", 70);
    Stub(tdObserve, "O", "Обследование", 60);
    Stub(tdExpertiza, "E", "Экспертиза", 50, vzProj).SetStadSmeta(0);
    Stub(tdSMR, "S", "От СМР", 40, vzIzisk);
    Stub3P(0, "Z", 30, vzNone);
    Stub3P(1, "P", 20, vzNone);
    Stub3P(3, "I", 15, vzinspVisual);
    Stub2P(2, "G", 10, vzEngGeo);
    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    QStringList heads;
    for (const QString &row : Rows(*m))
        if (row.endsWith(QStringLiteral("||||||")))
            heads << row.section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(heads, (QStringList{
                         "Сметы по форме 2-П (геодезические)",
                         "Сметы по форме 3-П (показатель сметной стоимости, проектный)",
                         "Сметы по форме 3-П (показатель сметной стоимости, обследование)",
                         "Сметы по форме 3-П (заработная плата)",
                         "Сметы от СМР",
                         "Расчет стоимости государственной экспертизы",
                         "Смета на обследование, оценку технического состояния и паспортизацию зданий и сооружений "
                         "(по фактическим данным)",
                         "Расчет стоимости аудита безопасности автомобильных дорог",
                     }));
    const QStringList rows = Rows(*m);
    EXPECT_TRUE(rows.contains(QStringLiteral("Сметы по форме 3-П (показатель сметной стоимости, проектный)|P|"
                                             "Трудозатраты. |||20,00|")))
        << "a 3-П estimate without a kind in the additional column";
    EXPECT_EQ(rows.filter(QRegularExpression(QStringLiteral("^Сметы от СМР\\|S\\|От СМР\\. .*\\|40,00\\|\\|\\|$"))).size(), 1)
        << "survey work from construction cost in the survey column";
    EXPECT_TRUE(rows.contains(QStringLiteral("Расчет стоимости государственной экспертизы|E|Экспертиза. Экспертиза. ") +
                              GetStadiyaName(0, 0) + "|||50,00|"));
    EXPECT_TRUE(rows.contains(QStringLiteral("Расчет стоимости аудита безопасности автомобильных дорог||Всего по "
                                             "расчетам|||70,00|70,00")));
    EXPECT_EQ(GroupTypeHeading(1, gtAUTO), "Розрахунок вартості аудиту безпеки автомобільних доріг :");
    EXPECT_EQ(GroupTypeHeading(2, gtAUTO), "");
}

// The inspection by averaged indicator takes the design coefficient even
// when the coefficients act inside the rates, and sets no need flag.
TEST_F(DogCenaTest, InspectionByIndicatorCoefficient)
{
    TStubSmeta &o = Stub(tdObserve, "O", "Обследование", 1000, vzProj);
    o.PokazStoimost = true;
    o.Dopzatrati = 10;
    SetKoef(vzProektGroup, 1.5);
    Proj.FCheckKoeffDCInRasc = true;
    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    EXPECT_EQ(Rows(*m).mid(2), (QStringList{
                                   GroupTypeHeading(0, gtOBS_OsnPokaz) +
                                       "||Всего по сметам на обследование||1 000,00||1 000,00",
                                   "|Расчет №1|Коэффициент изменения стоимости||1,50||",
                                   GroupTypeHeading(0, gtOBS_OsnPokaz) +
                                       "||Всего по сметам на обследование с учетом коэффициента||1 500,00||1 500,00",
                                   GroupTypeHeading(0, gtOBS_OsnPokaz) + "||Начисления по сметам||10,00||10,00",
                                   GroupTypeHeading(0, gtOBS_OsnPokaz) +
                                       "||Всего по сметам на обследование с начислениями||1 510,00||1 510,00",
                               }));
    EXPECT_EQ(m->PublishedText(QStringLiteral("NeedPrintRaschet")), "");
}

// The tax lines of the contract price when its coefficients apply, else
// the project's additional costs; the line that carries the sum is named
// by the form.
TEST_F(DogCenaTest, TaxLines)
{
    auto line = [](const char *name, int kind, bool calc) {
        auto l = std::make_unique<TDopZatrati>();
        l->Name[0] = QString::fromUtf8(name);
        l->KindDZ = kind;
        l->IsCalc = calc;
        return l;
    };
    DC().FNalog.Clear();
    DC().FNalog.Add(line("НДС", 0, true));
    DC().FNalog.Add(line("Скрыто", 0, false));
    DC().FNalog.Add(line("Итого", 1, true));
    DC().FNalog.Add(line("", 0, true));
    Proj.DopZat->Clear();
    Proj.DopZat->Add(line("Доп", 0, true));
    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    ASSERT_EQ(m->GetDopZatratCount(), 3);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        m->DopZatratCurrent = i;
        m->SetPublished(QStringLiteral("DopZatratRecNo"), i);
        names << m->PublishedText(QStringLiteral("DopZatratName"));
    }
    EXPECT_EQ(names, (QStringList{"НДС", "Всего по договорной цене", " "}));
    DC().SetIsPrintDCCalc(false);
    EXPECT_EQ(m->GetDopZatratCount(), 1);
}

// The column captions of the table in each print language: Russian,
// Ukrainian, and empty for any other language, as every table's captions.
TEST_F(DogCenaTest, TableCaptionsByThePrintLanguage)
{
    const struct {
        int lang;
        const char *head10, *head70;
    } cases[] = {{0, "№\rп/п", "всего"}, {1, "Ч.ч.", "всього"}, {2, "", ""}, {-1, "", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang);
        Proj.LangPrn = c.lang;
        auto m = CreateClassPrintDogCena(&Proj, nullptr);
        EXPECT_EQ(m->PublishedText(QStringLiteral("THead10")), QString::fromUtf8(c.head10));
        EXPECT_EQ(m->PublishedText(QStringLiteral("THead70")), QString::fromUtf8(c.head70));
        for (const char *name : {"THead20", "THead30", "THead40", "THead50", "THead60"})
            EXPECT_EQ(m->PublishedText(QString::fromLatin1(name)).isEmpty(), c.lang != 0 && c.lang != 1) << name;
    }
}

TEST_F(DogCenaTest, FactoryAndTexts)
{
    const struct {
        int method, typeDC, subType;
        bool pokaz;
        const char *dstu;
    } cases[] = {
        {0, 0, -1, false, ""},
        {1, 0, -1, false, ""},
        {3, 0, 1, false, "ДСТУ Б Д.1.1-7:2013"},
        {5, 1, 1, true, "КНУ Руководство по определению стоимости ПИР (приказ №281) "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        Proj.FTypeSmeta = c.method;
        Proj.FTypeDC = c.typeDC;
        auto m = CreateClassPrintDogCena(&Proj, nullptr);
        EXPECT_EQ(m->SubTypePrint(), c.subType);
        EXPECT_EQ(dynamic_cast<TClassPrintDCPokaz *>(m.get()) != nullptr, c.pokaz);
        EXPECT_EQ(m->PublishedText(QStringLiteral("PrintTypeDSTU")), QString::fromUtf8(c.dstu));
        EXPECT_EQ(m->TypePrint(), 4);
    }
    Proj.Num = QStringLiteral("17");
    Proj.LangPrn = 1;
    DC().PrintTypeDC = 1;
    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    EXPECT_EQ(m->PublishedText(QStringLiteral("NameProjectWorkR")), "до договірної ціни № 17");
    EXPECT_EQ(m->PublishedText(QStringLiteral("NameSmetaR")), "РОЗРАХУНОК № 1");
    EXPECT_EQ(m->PublishedText(QStringLiteral("VarSmetaShifrR")), "Р1_17");
    EXPECT_EQ(m->PublishedText(QStringLiteral("PrintTypeDC")), "тверда");
    EXPECT_EQ(m->PublishedText(QStringLiteral("FormaLong")), "Договорная цена");
    EXPECT_EQ(m->PublishedText(QStringLiteral("ItogoPrSum")), "");
    EXPECT_EQ(m->PublishedText(QStringLiteral("TypeDCSt")), "1");

    // The contractor's caption in Ukrainian, spelt right, by method.
    const struct {
        int method;
        const char16_t *caption;
    } captions[] = {
        {0, u"найменування проєктної організації"},
        {3, u"Найменування проєктної організації\u00A0- генерального проєктувальника"},
    };
    for (const auto &c : captions) {
        SCOPED_TRACE(c.method);
        Proj.FTypeSmeta = c.method;
        EXPECT_EQ(CreateClassPrintDogCena(&Proj, nullptr)->PublishedText(QStringLiteral("ProjectOrgStr")),
                  QString::fromUtf16(c.caption));
    }
}

} // namespace
