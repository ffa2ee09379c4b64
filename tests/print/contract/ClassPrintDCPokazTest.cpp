// The averaged-indicator contract price: five 3-П families with their own
// coefficients, totals with the coefficient equal to the plain ones (the
// coefficient acts inside the rates), the variables of a group's
// calculation as the ДСТУ-view tables, and the cameral survey table.

#include "ClassPrintDCPokaz.h"
#include "DogCenaTestSupport.h"
#include "UClassDCPokaz.h"
#include "VarItemDCU.h"

namespace {

class DCPokazTest : public DogCenaTest {
protected:
    void SetUp() override
    {
        DogCenaTest::SetUp();
        Proj.FTypeDC = 1;
        Proj.DogovorCena = CreateDogovorCena(1);
        DC().SetIsPrintDCCalc(true);
        SetGroupKoef(vzProj, 1.1);
        SetGroupKoef(vzProjPlan, 1.25);
        SetGroupKoef(vzIziskKamer, 1.3);
    }
    TDCPokaz &Pokaz() { return static_cast<TDCPokaz &>(DC()); }
    void SetGroupKoef(TVidZatrat kind, double k)
    {
        TCollCalculatorDCPokaz *group = Pokaz().GetDCPokaz(kind);
        ASSERT_NE(group, nullptr);
        group->CheckKoefByUser = false;
        group->KoefByUser = k;
        group->CheckKoefByUser = true;
    }
    static QStringList Heads(TClassPrintDogCena &m)
    {
        QStringList heads;
        for (const QString &row : Rows(m))
            if (row.endsWith(QStringLiteral("||||||")))
                heads << row.section(QLatin1Char('|'), 0, 0);
        return heads;
    }
};

// A project-planning estimate gets its own family with its wage-based sum
// and k(vzProjPlan); the coefficient is accounted for, so the total with it
// repeats the plain total.
TEST_F(DCPokazTest, ProjectPlanningFamily)
{
    TStubSmeta &s = Stub3P(1, "8", 500, vzProjPlan);
    s.Dopzatrati = 20;
    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    ASSERT_NE(dynamic_cast<TClassPrintDCPokaz *>(m.get()), nullptr);
    const QString head = GroupTypeHeading(0, gt3PSSPrPlan);
    EXPECT_EQ(head, "Сметы по форме 3-П (показатель сметной стоимости, проектно-планировочный)");
    const QString row = GroupTypeHeading(0, gt3PSSPr);
    const QString total = GroupTypeHeading(0, gt2PPr);
    EXPECT_EQ(Rows(*m), (QStringList{
                            head + "||||||",
                            row + "|8|Трудозатраты. ||500,00||",
                            total + "||Итого по сметам формы 3-П||500,00||500,00",
                            "|Расчет №1|Коэффициент изменения стоимости учтен||1,25||",
                            total + "||Всего по сметам 3-П с учетом коэффициента||500,00||500,00",
                            total + "||Начисления по сметам||20,00||20,00",
                            total + "||Всего по сметам 3-П с начислениями||520,00||520,00",
                        }));
    EXPECT_TRUE(m->NeedRaschetPr());
}

// A cameral survey estimate stands under the cameral heading, not under the
// field survey one; the five families keep their order.
TEST_F(DCPokazTest, FamiliesByKind)
{
    Stub3P(3, "K", 100, vzIziskKamer);
    Stub3P(1, "G", 40, vzEngGeoKamer);
    Stub3P(1, "F", 60, vzIzisk);
    Stub3P(1, "P", 70, vzProj);
    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    EXPECT_EQ(Heads(*m), (QStringList{GroupTypeHeading(0, gt3PSSPr), GroupTypeHeading(0, gt3PSSGl),
                                      GroupTypeHeading(0, gt3PSSGlKamer), GroupTypeHeading(0, gt3PSSGd)}));
    const QStringList rows = Rows(*m);
    const int kamer = int(rows.indexOf(GroupTypeHeading(0, gt3PSSGlKamer) + "||||||"));
    ASSERT_GE(kamer, 0);
    EXPECT_TRUE(rows[kamer + 1].contains(QStringLiteral("|K|Трудозатраты. |100,00|")));
    EXPECT_EQ(rows[kamer + 3], "|Расчет №1|Коэффициент изменения стоимости учтен|1,30|||");
}

// The variables of a group: a list before its members, a text variable
// without name, the formula under the description; no total line.
TEST_F(DCPokazTest, VariablesOfTheCameralTable)
{
    auto group = std::make_unique<TCollCalculatorDCPokaz>(QStringLiteral("R"));
    auto list = std::make_unique<TCollVarItemDC>(group.get(), uint8_t(3));
    list->SetVarName(QStringLiteral("Г"));
    list->SetKind(kvConst);
    list->SetNumStr(QStringLiteral("1"));
    list->SetDiscript(0, QStringLiteral("Заработная плата"));
    auto member = std::make_unique<TVarItemDC>(list.get(), uint8_t(3), QStringLiteral("Extended"));
    member->SetVarName(QStringLiteral("ЗП"));
    member->SetKind(kvFormula);
    member->SetNumStr(QStringLiteral("1.1"));
    member->SetDiscript(0, QStringLiteral("Ставка"));
    member->SetScript(QStringLiteral("ЗП := 2 * 3;"));
    member->SetValue(6);
    list->Add(std::move(member));
    group->Add(std::move(list));
    auto text = std::make_unique<TVarItemDC>(group.get(), uint8_t(3), QStringLiteral("Extended"));
    text->SetVarName(QStringLiteral("Т"));
    text->SetKind(KvString);
    text->SetDiscript(0, QStringLiteral("Примечание"));
    group->Add(std::move(text));
    Pokaz().DCMap[TDCPokaz::KeyIziskKamer] = std::move(group);
    DC().Norma2.NaborStru.SetTypeDSTUView(5);
    Proj.FSums[vzIziskKamer] = 100;

    auto m = CreateClassPrintDogCena(&Proj, nullptr);
    EXPECT_EQ(TableText(*m, dcR7, 6), (QStringList{
                                          "1|Заработная плата|Г| | | ",
                                          "1.1|Ставка\nЗП := 2 * 3;|ЗП|6,00| | ",
                                          "|Примечание|| | | ",
                                      }));
    EXPECT_EQ(m->PublishedText(QStringLiteral("R7_Head0")),
              "Расчет коэффициента изменения стоимости изыскательских (камеральных) работ");
    EXPECT_EQ(m->PublishedText(QStringLiteral("R3_Head2")), "Наименование и формула расчета");
    EXPECT_EQ(m->PublishedText(QStringLiteral("R3_Head5")), "Коэффициент изменения уровня составляющих стоимости");

    DC().SetCheckKoefByUser(vzIziskKamer, true);
    EXPECT_EQ(m->TableCount(dcR7), 0) << "a hand-set coefficient";
    Proj.FSums[vzIziskKamer] = 0;
    DC().SetCheckKoefByUser(vzIziskKamer, false);
    EXPECT_EQ(m->TableCount(dcR7), 0) << "no cameral sums";
}

} // namespace
