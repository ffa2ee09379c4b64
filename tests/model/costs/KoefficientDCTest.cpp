#include "CostsTestSupport.h"
#include "DogovorTestSupport.h"

namespace {

class KoefficientDCTest : public DopzatTest {
protected:
    // The coefficient of the list bound to the kind; none when absent.
    static TKoefficent *ByKind(const TCollKoefficentDC &list, TVidZatrat vz)
    {
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->vzK == vz)
                return list.GetItem(i);
        return nullptr;
    }
    // The kinds of the included coefficients.
    static QList<int> Included(const TCollKoefficentDC &list)
    {
        QList<int> kinds;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->IsCalculate)
                kinds << list.GetItem(i)->vzK;
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }

    TTestDCProject project;
    TTestDCSmeta smeta{TDCSmetaClass::Other};
};


TEST_F(KoefficientDCTest, ValueFollowsTheContractPriceOfTheProject)
{
    project.Fixed().K = {{vzIzisk, 1.15}};
    TKoefficientDC k(&project);
    k.vzK = vzIzisk;
    k.FValue = 3;
    k.FDefVal = 4;
    EXPECT_FALSE(k.IsCalculate);
    EXPECT_EQ(k.get_Value(), 1.15);
    EXPECT_EQ(k.get_DefVal(), 1.15);
    EXPECT_EQ(k.get_DefValI(), 1.15);
    EXPECT_EQ(k.get_FaktI(), 1.15);
    k.set_DefValI(2);
    EXPECT_EQ(k.get_DefValI(), 1.15);
    EXPECT_FALSE(k.CanShowFakt());
    // Nothing is cached: the next read follows the contract price.
    project.Fixed().K[vzIzisk] = 1.2;
    EXPECT_EQ(k.get_Value(), 1.2);
    k.Clear();
    EXPECT_FALSE(k.IsCalculate);

    // A coefficient of change of cost reads "І_п" of its calculator.
    TCollCalculator calculator;
    TKoefficientSMR smr(&project, &calculator);
    smr.vzK = vzProj;
    EXPECT_EQ(smr.get_Value(), 1);
    calculator.AddVar(QStringLiteral("І_п"), QString());
    calculator.GetVarByName(QStringLiteral("І_п"))->SetValue(1.07);
    EXPECT_EQ(smr.get_Value(), 1.07);
    EXPECT_EQ(TKoefficientSMR(&project, nullptr).get_Value(), 1);
}

TEST_F(KoefficientDCTest, NotAppliedWhenItChangesNothing)
{
    project.InRasc = true;
    TCollKoefficentDC list(&project, &smeta);
    list.SetTypeKoefDC(0, -1);
    TKoefficent &k = *ByKind(list, vzIzisk);
    const struct {
        double koef;
        bool inRasc;
        bool shows;
    } cases[] = {
        {1.15, true, true},
        {1.000004, true, false}, // 1 within 0.00001
        {0.999995, true, false},
        {1.0001, true, true},
        {1.15, false, false}, // the project does not apply them inside the rates
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.koef);
        project.Fixed().K = {{vzIzisk, c.koef}};
        project.InRasc = c.inRasc;
        EXPECT_EQ(k.GetCheckKoeffDCInRasc(), c.shows);
        EXPECT_EQ(k.CanShow(KoeffListOwnerKind, vzIziskKamer, QString()), c.shows);
        EXPECT_EQ(k.CanShowInGrid(KoeffListOwnerKind, vzIzisk, QString()), c.shows);
        // Shown for the owner kind 0 whatever the kind of costs.
        EXPECT_EQ(k.CanShow(0, vzEngGeo, QString()), c.shows);
    }
    // Not included, still shown and applied: inclusion is not tested.
    project.Fixed().K = {{vzIzisk, 1.15}};
    project.InRasc = true;
    EXPECT_FALSE(k.IsCalculate);
    EXPECT_TRUE(list.CanApplyKoef(k, vzIziskKamer, true));
    EXPECT_FALSE(list.CanApplyKoef(k, vzEngGeo, true));
    EXPECT_FALSE(k.CanShowInGrid(KoeffListOwnerKind, vzIziskKamer, QString()));
}

TEST_F(KoefficientDCTest, BuiltInSetsByListTypeAndContractType)
{
    TCollKoefficentDC list(&project, &smeta);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.CollName, QStringLiteral("КД"));
    EXPECT_EQ(list.SmetaKind(), -1);

    list.SetTypeKoefDC(0, -1);
    ASSERT_EQ(list.GetCount(), 3);
    QStringList codes;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TKoefficent &k = *list.GetItem(i);
        codes << k.Code;
        EXPECT_EQ(k.GetClassName(), QStringLiteral("TKoefficientDC"));
        EXPECT_EQ(k.CodeParent, QStringLiteral("68CD2623-2E1F-49B6-B897-B8E7ADCFEAFE"));
        EXPECT_EQ(k.BaseKind, 200);
        EXPECT_EQ(k.Num, 1);
        EXPECT_EQ(k.Level, 2000);
        EXPECT_EQ(k.Formula, QStringLiteral("1"));
        EXPECT_FALSE(k.IsCalculate);
        EXPECT_EQ(k.PrnName[0], QStringLiteral("КНУ \"Руководство по определению стоимости ПИР\" (приказ №281), п.3.3"));
    }
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"278C5489-ECBA-4AB7-9A28-00BE86EB552D", "84933FDA-8999-46A1-BE84-8383709B27CE",
                                  "DD3761B8-A5CE-49C9-9387-38706A099692"}));
    EXPECT_EQ(ByKind(list, vzIzisk)->Name[1], QStringLiteral("Договірний коефіцієнт зміни вартості вишукувальних робіт"));

    // The project's contract type 1: five coefficients; an estimate by
    // labour prints the other reference.
    project.TypeDC = 1;
    TTestDCSmeta manual(TDCSmetaClass::Manual);
    TCollKoefficentDC pokaz(&project, &manual);
    pokaz.SetTypeKoefDC(0, -1);
    ASSERT_EQ(pokaz.GetCount(), 5);
    EXPECT_EQ(ByKind(pokaz, vzIziskKamer)->Code, QStringLiteral("D2525CE2-C000-4ED5-8712-09C0D3D9412B"));
    EXPECT_EQ(ByKind(pokaz, vzProjPlan)->Code, QStringLiteral("CEBF5264-CDEB-4A81-9A00-969A372D8A1A"));
    EXPECT_EQ(ByKind(pokaz, vzIzisk)->Name[0],
              QStringLiteral("Договорной коэффициент изменения стоимости изыскательских (полевых) работ"));
    EXPECT_EQ(ByKind(pokaz, vzProj)->PrnName[1],
              QStringLiteral("КНУ \"Настанова з визначення вартості ПВР\" (наказ №281), п.4.6"));
    // An explicit contract type wins over the project's.
    pokaz.SetTypeKoefDC(0, 0);
    EXPECT_EQ(pokaz.GetCount(), 3);

    // List type 1: the one coefficient of change of cost.
    TCollCalculator calculator;
    list.SetCollCalculator(&calculator);
    list.SetTypeKoefDC(1, 0);
    ASSERT_EQ(list.GetCount(), 1);
    const TKoefficent &smr = *list.GetItem(0);
    EXPECT_EQ(smr.GetClassName(), QStringLiteral("TKoefficientSMR"));
    EXPECT_EQ(smr.Level, 0);
    EXPECT_TRUE(smr.IsCalculate);
    EXPECT_EQ(smr.vzK, vzProj);
    EXPECT_EQ(smr.Name[1], QStringLiteral("Kоефіцієнт збільшення вартості проєктних робіт"));
    EXPECT_TRUE(smr.PrnName[0].isEmpty());
    calculator.AddVar(QStringLiteral("І_п"), QString());
    calculator.GetVarByName(QStringLiteral("І_п"))->SetValue(1.3);
    // The product of a list of type 1 is its value even inside the rates.
    project.TypeDC = 0;
    project.InRasc = true;
    EXPECT_EQ(list.GetCalcByVidZatrat(), 1.3);
    EXPECT_EQ(list.GetNameLang(0), QStringLiteral("Коэффициент увеличения стоимости проектных работ"));
    EXPECT_TRUE(list.GetIsActive());
}

TEST_F(KoefficientDCTest, KindsOfCostsThatACoefficientCovers)
{
    project.Fixed().K = {{vzProj, 1.2}, {vzIzisk, 1.1}, {vzEngGeo, 1.3}};
    TCollKoefficentDC list(&project, &smeta);
    list.SetTypeKoefDC(0, -1);

    // Contract type 0: kind 3 belongs to the survey group.
    list.SetVidZatratSet(vzIziskKamer);
    EXPECT_EQ(Included(list), QList<int>{vzIzisk});
    EXPECT_EQ(list.SetOfVidZatrat(), vzIziskOnlyGroup);
    const std::pair<TVidZatrat, TVidZatrat> contractKinds0[] = {
        {vzNone, vzProj},  {vzProj, vzProj},    {vzProjPlan, vzProj},      {vzIzisk, vzIzisk},
        {vzIziskKamer, vzIzisk}, {vzEngGeo, vzEngGeo}, {vzEngGeoKamer, vzEngGeo}, {vzEngGeoDSTU, vzNone},
        {vzinspTool, vzNone},
    };
    for (auto [kind, contract] : contractKinds0)
        EXPECT_EQ(list.SetVidZatrat(kind), contract) << int(kind);

    // Inside the rates the product covers the kind's group, included or not.
    project.InRasc = true;
    EXPECT_EQ(list.GetCalcByVidZatratInRasc(vzEngGeoKamer), 1.3);
    EXPECT_EQ(list.GetNameLang(1), QStringLiteral("Договірний коефіцієнт зміни вартості геодезичних робіт"));
    EXPECT_EQ(list.GetKoeffCalculate(vzProjPlan), 1.2);
    EXPECT_EQ(list.GetCalcByVidZatrat(), 1); // applied in the rates, not on the sums
    project.InRasc = false;
    EXPECT_EQ(list.GetCalcByVidZatratInRasc(vzEngGeoKamer), 1);
    EXPECT_EQ(list.GetCalcByVidZatrat(), 1.1); // the included survey coefficient
    EXPECT_EQ(list.GetKoeffCalculate(vzProjPlan), 1.1);
    EXPECT_EQ(list.GetNameLang(0), QStringLiteral("Договорной коэффициент изменения стоимости изыскательских работ"));
    EXPECT_TRUE(list.GetIsActive());

    // The survey kind of an estimate includes its group.
    list.SetSmetakind(2);
    EXPECT_EQ(Included(list), QList<int>{vzEngGeo});
    list.SetSmetakind(7);
    EXPECT_EQ(Included(list), QList<int>{});
    EXPECT_FALSE(list.GetIsActive());
    EXPECT_EQ(list.MultDefVal(), 1);

    // Contract type 1: each kind its own coefficient, geodesy grouped.
    project.TypeDC = 1;
    TCollKoefficentDC pokaz(&project, &smeta);
    pokaz.SetTypeKoefDC(0, -1);
    pokaz.SetVidZatratSet(vzIziskKamer);
    EXPECT_EQ(Included(pokaz), QList<int>{vzIziskKamer});
    pokaz.SetVidZatratSet(vzEngGeoKamer);
    EXPECT_EQ(Included(pokaz), QList<int>{vzEngGeo});
    pokaz.SetVidZatratSet(vzNone);
    EXPECT_EQ(Included(pokaz), QList<int>{vzProj});
    const std::pair<TVidZatrat, TVidZatrat> contractKinds1[] = {
        {vzNone, vzProj}, {vzProjPlan, vzProjPlan}, {vzEngGeoKamer, vzEngGeo}, {vzinspTool, vzinspTool}};
    for (auto [kind, contract] : contractKinds1)
        EXPECT_EQ(pokaz.SetVidZatrat(kind), contract) << int(kind);
}

TEST_F(KoefficientDCTest, EstimateByPriceCollectionsShowsItsOwnSurveyKind)
{
    project.Fixed().K = {{vzProj, 1.2}, {vzIzisk, 1.1}, {vzEngGeo, 1.3}};
    project.InRasc = true;
    TTestDCSmeta base(TDCSmetaClass::Base, 1);
    TCollKoefficentDC list(&project, &base);
    list.SetTypeKoefDC(0, -1);
    for (TVidZatrat v : {vzNone, vzProj, vzEngGeo})
        EXPECT_EQ(list.GetVidZatratSmetaKindBySmeta(v), vzIzisk) << int(v);
    base.Kind = 5;
    EXPECT_EQ(list.GetVidZatratSmetaKindBySmeta(vzProj), vzNone);

    // The survey coefficient applies to every rate of the survey estimate.
    base.Kind = 1;
    TKoefficent &survey = *ByKind(list, vzIzisk);
    EXPECT_TRUE(list.CanApplyKoef(survey, vzProj, true));
    EXPECT_FALSE(list.CanApplyKoef(*ByKind(list, vzProj), vzProj, true));
    EXPECT_TRUE(survey.CanShow(KoeffListOwnerKind, vzEngGeo, QString()));

    // Under contract type 1 the kind of the rate decides.
    project.TypeDC = 1;
    EXPECT_EQ(list.GetVidZatratSmetaKindBySmeta(vzEngGeoKamer), vzEngGeo);
}

TEST_F(KoefficientDCTest, StoredListsAndTheirMigration)
{
    TTestDCSmeta manual(TDCSmetaClass::Manual);
    TCollKoefficentDC list(&project, &manual);
    list.SetTypeKoefDC(0, -1);
    // A stored coefficient of an older document.
    TKoefficent &old = *list.GetItem(1);
    old.DocVer = 1;
    old.Level = 2000;
    old.PrnName[0] = QStringLiteral("старое");
    list.GetItem(0)->DocVer = 2;
    list.GetItem(0)->PrnName[0] = QStringLiteral("новое");
    list.GetItem(2)->IsCalculate = true;
    const QByteArray bytes = Saved(list);

    // Read back in the stored order, by the list type's class.
    TCollKoefficentDC copy(&project, &manual);
    TMemoryStream s(bytes);
    copy.LoadFromStream(s);
    EXPECT_EQ(Saved(copy), bytes);
    EXPECT_EQ(copy.GetItem(0)->GetClassName(), QStringLiteral("TKoefficientDC"));
    EXPECT_TRUE(copy.GetItem(2)->IsCalculate);

    TCollKoefficentDC smr(&project, &manual);
    smr.SetTypeKoefDC(1, 0);
    TMemoryStream s2(bytes);
    smr.LoadFromStream(s2);
    ASSERT_EQ(smr.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(smr.GetItem(i)->GetClassName(), QStringLiteral("TKoefficientSMR"));
    // A list of type 1 is not migrated.
    smr.UpdateDocVer(2);
    EXPECT_EQ(smr.GetItem(1)->PrnName[0], QStringLiteral("старое"));

    // Type 0: only coefficients below version 2, and only for version 2.
    copy.UpdateDocVer(3);
    EXPECT_EQ(copy.GetItem(1)->PrnName[0], QStringLiteral("старое"));
    copy.UpdateDocVer(2);
    EXPECT_EQ(copy.GetItem(0)->PrnName[0], QStringLiteral("новое"));
    EXPECT_EQ(copy.GetItem(1)->PrnName[0],
              QStringLiteral("КНУ \"Руководство по определению стоимости ПИР\" (приказ №281), п.4.6"));
    EXPECT_EQ(copy.GetItem(1)->DocVer, 2);
    EXPECT_EQ(copy.GetItem(1)->Level, 2000);

    // An empty stream empties the list.
    TMemoryStream empty;
    copy.LoadFromStream(empty);
    EXPECT_EQ(copy.GetCount(), 0);
}

TEST_F(KoefficientDCTest, WithoutAProjectTheListAsksAnEmptyOne)
{
    TCollKoefficentDC list;
    EXPECT_EQ(list.Proj().GetTypeDC(), 0);
    EXPECT_FALSE(list.GetCheckKoeffDCInRasc());
    EXPECT_EQ(list.Smeta().GetDCSmetaClass(), TDCSmetaClass::Other);
    list.SetTypeKoefDC(0, -1);
    ASSERT_EQ(list.GetCount(), 3);
    for (int i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(list.GetItem(i)->get_Value(), 1);
    EXPECT_EQ(list.GetCalcByVidZatrat(), 1);
    EXPECT_FALSE(list.GetItem(0)->CheckKoeffDCInRasc());
    std::unique_ptr<TKoefficent> extracted = list.Extract(0);
    EXPECT_EQ(extracted->get_Value(), 1);

    // The empty project computes a contract price of nothing.
    auto project = CreateEmptyDogovorCenaProject();
    EXPECT_EQ(project->CalculateDogovorCena(nullptr, nullptr, false, true, nullptr), 0);
    project->SetTypeDC(1);
    EXPECT_NE(dynamic_cast<TDCPokaz *>(&project->GetDogovorCena()), nullptr);
    EXPECT_TRUE(project->GetCheckKoeffDCInRasc());
    EXPECT_EQ(project->GetDogovorCena().Norma2.GUID, CollNORMS()->GetItem(5)->GUID);
}

} // namespace
