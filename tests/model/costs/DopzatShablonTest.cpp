/*
 * Checks the templates that fill a list of additional costs, both in structure (variables, order,
 * flags, formulas, names) and in the sums they lead to. Most tests build a template into the
 * project's list, calculate the document through the fixture and read results back by variable
 * name. The list lives in the project and survives a calculation, while the sums and the variable
 * table are set afresh for each one. The expected figures therefore all start from a document
 * total of 10 000, and changing the golden sums shifts them.
 */
#include "DopzatTestSupport.h"

namespace {

class DopzatShablonTest : public DopzatTest {
protected:
    // The golden sums without a VAT-exempt part.
    TDopzatResult Run()
    {
        // Sums are reloaded on each call, so a test cannot vary them through the project before
        // calling this. The list is left alone, which lets a test enter values into its lines
        // first.
        project.Sums = GoldenSums();
        project.Sums.remove(QStringLiteral("EXCLUS_VAT"));
        // Several tests calculate in a loop; without clearing, variables published by one template
        // would still be defined for the next.
        prm.Clear();
        return CalcDocumentDopZat(project, prm, false);
    }
    // A variable without a line throws in LineOf instead of reading as 0, so the checks for a
    // value of 0 below also prove that the line exists.
    double Value(const QString &var) const { return LineOf(project.DopZat, var).Value; }

    TTestProject project;
    Parametr prm;
};

TEST_F(DopzatShablonTest, CostComponentColumnsByKindOfCosts)
{
    TCollDopZatrati &list = project.DopZat;
    for (TVidZatrat vz : {vzNone, vzEngGeoDSTU, vzinspVisual, vzinspTool}) {
        // The stray line shows that these kinds still empty the list, although they put nothing
        // into it.
        list.Add(Line(QStringLiteral("A"), QString()));
        DefaultShablon3P(list, vz);
        EXPECT_EQ(list.GetCount(), 0) << int(vz);
    }
    struct Case {
        TVidZatrat vz;
        int count;
        // The expected salary value at a total of 10 000, so it reads as a percentage times 100:
        // 4946 stands for 49.46 %.
        double fot;
        // One variable that the kind must have and one it must lack; this tells apart sets that
        // agree in count and salary share, such as the two survey kinds.
        const char16_t *present, *absent;
    } cases[] = {
        {vzProj, 17, 4946, u"ТИП_ПРОЕКТ", u"УСЛ_ОРГ"},
        {vzProjPlan, 17, 4946, u"ТИП_ПРОЕКТ", u"ПОЛЕВ_РАСХ"},
        {vzIzisk, 19, 3822, u"ТРАНСП_РАСХ", u"ТИП_ПРОЕКТ"},
        {vzIziskKamer, 19, 3822, u"УСЛ_ОРГ", u"ТИП_ПРОЕКТ"},
        {vzEngGeo, 19, 4437, u"ПОЛЕВ_РАСХ", u"ТИП_ПРОЕКТ"},
        {vzEngGeoKamer, 19, 4437, u"ТРАНСП_РАСХ", u"ТИП_ПРОЕКТ"},
    };
    for (const Case &c : cases) {
        // No clearing is needed between kinds, since the exact count on the next line fails if
        // lines of the previous kind remain.
        DefaultShablon3P(list, c.vz);
        EXPECT_EQ(list.GetCount(), c.count) << int(c.vz);
        EXPECT_GE(list.GetIndexByNameVar(QString::fromUtf16(c.present)), 0);
        EXPECT_EQ(list.GetIndexByNameVar(QString::fromUtf16(c.absent)), -1);
        const TDopzatResult r = Run();
        EXPECT_EQ(r.Total, 10000); // shares do not change the total
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("ФОТ")), c.fot);
        EXPECT_EQ(Value(QStringLiteral("ВТЧ1$")), 0);
        EXPECT_EQ(Value(QStringLiteral("ВТЧ$")), 0);
    }
    // The list still holds the last case of the table, so the formula carries the geology share:
    // 10 000 * 44.37 / 100 = 4437. Reordering the cases breaks the checks from here on.
    const TDopZatrati &fot = LineOf(list, QStringLiteral("ФОТ"));
    EXPECT_EQ(fot.Formula(), QStringLiteral("ФОТ = TOTAL_ESTIMATE * 44.37 / 100"));
    EXPECT_EQ(fot.TypeWizard, 1);
    EXPECT_EQ(fot.FDigCount, 255);
    // The heading takes part in the calculation as a line with the constant formula 0, which is
    // why it can stand among the shares without adding to them.
    const TDopZatrati &heading = LineOf(list, QStringLiteral("ВТЧ1$"));
    EXPECT_EQ(heading.Formula(), QStringLiteral("0"));
    EXPECT_EQ(heading.TypeWizard, 0);
    EXPECT_EQ(heading.Name[1], QStringLiteral("у тому числі по складових вартості:"));
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("ИЗНОСИНВ")), 62);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("АДМ_ПРОЧ")), 313);
}

TEST_F(DopzatShablonTest, MethodologyStructure)
{
    DefaultRaschMetod(project.DopZat);
    const TCollDopZatrati &list = project.DopZat;
    // A wrong count ends the test here, before the calculation and the lookups by name.
    ASSERT_EQ(list.GetCount(), 24);
    Run();
    // Bold and left alignment exclude each other in these lines: the two group sums are bold and
    // not left-aligned, their components the reverse.
    for (auto [var, value, bold] : {std::tuple{u"ПР", 5438.0, true}, {u"ФОТ", 3700.0, false},
                                    {u"НФОТ_ОБЩЕПРОИЗВ", 128.0, false}, {u"СТОИМ", 7675.0, true},
                                    {u"АДМ_НФОТ", 200.0, false}, {u"АДМ_ПРОЧ", 450.0, false}}) {
        const TDopZatrati &d = LineOf(list, QString::fromUtf16(var));
        EXPECT_DOUBLE_EQ(d.Value, value) << QString::fromUtf16(var).toStdString();
        EXPECT_EQ(d.FormatBold, bold);
        EXPECT_EQ(d.AlignLeft, !bold);
    }
    EXPECT_EQ(LineOf(list, QStringLiteral("АДМ_НФОТ")).Name[0],
              QStringLiteral("Отчисления на общеобязательное государственное пенсионное и социальное страхование"));
    // Formulas are compared as text, so the share must keep its trailing zero: 37.0, not 37. It
    // yields 10 000 * 37.0 / 100 = 3700.
    EXPECT_EQ(LineOf(list, QStringLiteral("ФОТ")).Formula(), QStringLiteral("ФОТ = TOTAL_ESTIMATE * 37.0 / 100"));
}

// The salary-based templates over the golden sums: basic salary 5000,
// civil contracts 1000, contributions 22 % and the previous period's sick
// pay 300 + 600 on a salary of 20000; the document total starts at 10000.
TEST_F(DopzatShablonTest, SalaryTemplatesGoldenRuns)
{
    struct Case {
        void (*build)(TCollDopZatrati &);
        QStringList vars;
        // Runs parallel to the variable list and is read by the same index, so both need the same
        // length and order. The flag explains the totals: additional pay of 415 is in the list of
        // the first two templates, but only the second sums it, hence 11961.13 against 11546.13.
        QList<bool> autosum;
        // The cost price is the running total at its own line. In the third template, profit and
        // administrative costs follow it: 14127.13 + 1412.71 + 1895.25 = 17435.09. In the first
        // two nothing is added after it, so both figures agree.
        double total, sebest;
    } cases[] = {
        {DefaultRasch,
         {"ЗП_ДОП", "ЗП_ОСН", "ЗП_ГРАЖД", "СОЦ", "МТР", "ДР", "КОМ", "ОБЩ_РАСХ", "СЕБЕСТ", "ПРИБ", "АДМИН", "НАЛОГИ",
          "ВСЕГОСМТ"},
         {false, false, false, false, true, true, true, true, false, true, true, true, false},
         11546.13,
         11546.13},
        {DefaultRaschDSTU,
         {"ЗП_ДОП", "ЗП_ОСН", "ЗП_ГРАЖД", "СОЦ", "МТР", "ДР", "КОМ", "ОБЩ_РАСХ", "СЕБЕСТ", "ПРИБ", "АДМИН", "НАЛОГИ",
          "ВСЕГОСМТ"},
         {true, false, false, false, true, true, true, true, false, true, true, true, false},
         11961.13,
         11961.13},
        {DefaultRaschMetod3P,
         {"ЗП_ДОП", "ЗП_ОСН", "СОЦ", "МТР", "ДР", "КОМ", "СО", "ОБЩ_РАСХ", "СЕБЕСТ", "ПРИБ", "АДМИН", "НАЛОГИ",
          "ВСЕГОСМТ"},
         {true, false, false, true, true, true, true, true, false, true, true, true, false},
         17435.09,
         14127.13},
    };
    for (const Case &c : cases) {
        // A leftover line that the template has to remove; the comparison of names below fails if
        // it stays.
        project.DopZat.Add(Line(QStringLiteral("СТАРОЕ"), QString()));
        c.build(project.DopZat);
        const TCollDopZatrati &list = project.DopZat;
        EXPECT_EQ(VarNames(list), c.vars);
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.GetItem(i)->fl_Autosum, c.autosum[i]) << list.GetItem(i)->NameVar().toStdString();
        const TDopzatResult r = Run();
        EXPECT_DOUBLE_EQ(r.Total, c.total);
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("ЗП_ДОП")), 415);
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("ЗП_ОСН")), 5415);
        // On a salary of 5415: 22 % of it is 1191.30, 22 % of the civil contracts 220, the first
        // sick days 300 / 20000 * 5415 = 81.225, and the contributions on sick pay 53.6085. The
        // sum 1546.1335 is rounded to 1546.13.
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("СОЦ")), 1546.13);
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("СЕБЕСТ")), c.sebest);
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("ВСЕГОСМТ")), c.total);
        const TDopZatrati &soc = LineOf(list, QStringLiteral("СОЦ"));
        EXPECT_EQ(soc.TypeZ, 1);
        // The parameter keeps its unrounded value, unlike the line: (300 + 600) / 20000 * 5415 *
        // 0.22 = 53.6085.
        EXPECT_DOUBLE_EQ(soc.v2.GetItemPrm(soc.GetV2ItemIndex(QStringLiteral("С_ТН_ЕВ")))->Summa, 53.6085);
    }
    // The project still holds the third template. 2166 is 40 % of the salary of 5415, 1412.71 is
    // 10 % of the cost price and 1895.25 is 35 % of the salary.
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("ОБЩ_РАСХ")), 2166);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("ПРИБ")), 1412.71);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("АДМИН")), 1895.25);
    const TDopZatrati &kom = LineOf(project.DopZat, QStringLiteral("КОМ"));
    EXPECT_EQ(kom.TypeZ, 1);
    EXPECT_EQ(kom.NumberPrn, QStringLiteral("5")); // its 0-based place
    EXPECT_EQ(kom.v1.Count(), 7);
}

TEST_F(DopzatShablonTest, ContributionParametersOfTheTemplates)
{
    DefaultRasch(project.DopZat);
    const TDopZatrati &rasch = LineOf(project.DopZat, QStringLiteral("СОЦ"));
    EXPECT_EQ(rasch.Name[0], QStringLiteral("Отчисления на социальные мероприятия"));
    EXPECT_EQ(rasch.v1.GetItemPrm(0)->Name[0],
              QStringLiteral("Затраты на оплату первых 5 дней врем. нетрудосп. за предыдущий период"));
    // This template fills the parameter names in the first language slot only.
    for (const TParamList *params : {&rasch.v1, &rasch.v2})
        for (int i = 0; i < params->Count(); ++i)
            EXPECT_TRUE(params->GetItemPrm(i)->Name[1].isEmpty());

    // Building the second template drops the lines of the first, so the reference taken above must
    // not be used past this point.
    DefaultRaschDSTU(project.DopZat);
    const TDopZatrati &soc = LineOf(project.DopZat, QStringLiteral("СОЦ"));
    QStringList inputs, computed;
    for (int i = 0; i < soc.v1.Count(); ++i)
        inputs << soc.v1.GetItemPrm(i)->VarName() + QChar('=') + soc.v1.GetItemPrm(i)->Formula();
    for (int i = 0; i < soc.v2.Count(); ++i)
        computed << soc.v2.GetItemPrm(i)->VarName();
    EXPECT_EQ(inputs, (QStringList{"М1=М_ФАКТ_Н5", "М2=М_ФАКТ_ВН", "ЗП_ПРЕД=ЗП_ФАКТ_ПП"}));
    EXPECT_EQ(computed, (QStringList{"КР_ТД", "КР_ГПД", "КР_ТН", "С_Н5", "С_ТН", "С_ТН_ЕВ", "СОЦ", "TOTAL_ESTIMATE"}));
    const TItemParam &total = *soc.v2.GetItemPrm(7);
    // The contributions line is not summed automatically; this last parameter adds its result to
    // the document total instead. Switching on the automatic sum as well would count the
    // contributions twice.
    EXPECT_EQ(total.Formula(), QStringLiteral("TOTAL_ESTIMATE + СОЦ"));
    EXPECT_FALSE(total.IsPrint);
    EXPECT_FALSE(total.CanShow);
    EXPECT_EQ(total.Name[1], soc.Name[1]);
    EXPECT_TRUE(soc.v2.GetItemPrm(0)->CanEdit);
    EXPECT_FALSE(soc.v2.GetItemPrm(3)->CanEdit);
    EXPECT_EQ(soc.v2.GetItemPrm(3)->DigCount, 254);
    EXPECT_EQ(LineOf(project.DopZat, QStringLiteral("СЕБЕСТ")).Formula(), QStringLiteral("СЕБЕСТ = TOTAL_ESTIMATE;"));
}

TEST_F(DopzatShablonTest, InspectionTemplateShowingTheCost)
{
    for (auto [method, rate] : {std::pair{0, 64.38}, {3, 64.125}, {4, 168.75}, {5, 222.5}, {1, 64.38}}) {
        // A new list for each method, because this template appends and a shared list would
        // collect several lines with the same variable.
        TCollDopZatrati list;
        InitShablonObserve(list, true, method);
        EXPECT_DOUBLE_EQ(LineOf(list, QStringLiteral("ПБ_ЗП")).GetDefVal(), rate) << method;
    }
    project.DopZat.Add(Line(QStringLiteral("ПЕРВАЯ"), QString()));
    InitShablonObserve(project.DopZat, true, 4); // appended behind what is there
    const TCollDopZatrati &list = project.DopZat;
    EXPECT_EQ(VarNames(list),
              (QStringList{"ПЕРВАЯ", "ПБ_ТРУД", "ПБ_ЗП", "ПБ_СУМ_ЗП", "ДОГ_КОЭФ", "ПБ_СУМ", "КОМ", "ПБ_ДЦ"}));
    const TDopZatrati &kom = LineOf(list, QStringLiteral("КОМ"));
    EXPECT_EQ(kom.NumberPrn, QStringLiteral("7")); // its 1-based place
    EXPECT_EQ(kom.Level, 100);
    EXPECT_EQ(kom.TypeWizard, 0);
    EXPECT_EQ(kom.Name[0], QStringLiteral("Командировки производственного персонала"));
    const TDopZatrati &sumZp = LineOf(list, QStringLiteral("ПБ_СУМ_ЗП"));
    EXPECT_FALSE(sumZp.IsPrint);
    EXPECT_EQ(sumZp.Level, 100);
    EXPECT_EQ(sumZp.TypeWizard, 2);
    EXPECT_EQ(sumZp.FDigCount, 255);
    const TDopZatrati &koef = LineOf(list, QStringLiteral("ДОГ_КОЭФ"));
    EXPECT_EQ(koef.Kind, kdKoef);
    EXPECT_EQ(koef.FDigCount, 4);
    EXPECT_EQ(koef.Level, 10);
    EXPECT_EQ(LineOf(list, QStringLiteral("ПБ_ТРУД")).FDigCount, 3);

    // Only the labour input is entered; the rate stays at the default of method 4, giving 100 *
    // 168.75 = 16875.
    LineOf(list, QStringLiteral("ПБ_ТРУД")).SetDefVal(100);
    const TDopzatResult r = Run();
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("ПБ_СУМ")), 16875);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("ПБ_ДЦ")), 16875);
    EXPECT_DOUBLE_EQ(r.Total, 16875); // the contract price replaces the total
}

TEST_F(DopzatShablonTest, InspectionTemplateByActualData)
{
    InitShablonObserve(project.DopZat, false, 0);
    TCollDopZatrati &list = project.DopZat;
    EXPECT_EQ(VarNames(list),
              (QStringList{"ПБ_ТРУД", "ПБ_ЗП", "ПБ_ФОТ", "ПБ_НАКЛ", "ПБ_БАНК", "ПБ_ПРОЧФОТ", "КОМ", "ПБ_АМОРТ", "ПБ_ПРОЧ",
                           "ПБ_МТ", "ПБ_ПЛАН", "ПБ_ДОР", "ПБ_ГОС", "ПБ_РАСХ", "ПБ_ДЦ", "ПБ_СУМ_ЗП"}));
    // Not entered below, so the calculation uses this default as 22 %.
    EXPECT_EQ(LineOf(list, QStringLiteral("ПБ_ФОТ")).GetDefVal(), 22);
    EXPECT_EQ(LineOf(list, QStringLiteral("ПБ_ПРОЧФОТ")).FDigCount, 4);
    EXPECT_EQ(LineOf(list, QStringLiteral("ПБ_ПРОЧФОТ")).TypeWizard, 2);
    for (auto [var, value] : {std::pair{u"ПБ_ТРУД", 100.0}, {u"ПБ_ЗП", 50.0}, {u"ПБ_НАКЛ", 10.0}, {u"ПБ_БАНК", 2.0},
                              {u"ПБ_АМОРТ", 100.0}, {u"ПБ_ПРОЧ", 50.0}, {u"ПБ_ПЛАН", 10.0}, {u"ПБ_ДОР", 1.0},
                              {u"ПБ_ГОС", 1.0}})
        LineOf(list, QString::fromUtf16(var)).SetDefVal(value);
    const TDopzatResult r = Run();
    // The two percentages entered above are added: 10 + 2 = 12, which enters the price as 0.12.
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("ПБ_ПРОЧФОТ")), 12);
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("ПБ_МТ")), 150);
    // (100 * 50 * (1 + 0.22 + 0.12) + 150) * 1.1 / 0.98
    EXPECT_DOUBLE_EQ(Value(QStringLiteral("ПБ_ДЦ")), 7688.78);
    EXPECT_DOUBLE_EQ(r.Total, 7688.78);
}

} // namespace
