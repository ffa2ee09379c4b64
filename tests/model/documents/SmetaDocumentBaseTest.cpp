// The estimate by price collections: its defaults by method, the
// calculation of its lines and additional costs, its answers about sums by
// kind of costs and of estimate, its property grid, its three stored forms
// and their version steps.

#include "DocumentsTestSupport.h"
#include "SmetaBaseTestSupport.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassKoefProc.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassRascAnalytic.h"
#include "UClassTypeAndConst.h"

namespace {

class SmetaDocumentBaseTest : public SmetaBaseTest {};

TEST_F(SmetaDocumentBaseTest, NewEstimateTakesTheWagesOfTheMethod)
{
    const struct {
        int type;
        double manDay;
    } cases[] = {{0, 355}, {1, 355}, {2, 515}, {3, 513}, {4, 1350}, {5, 1780}};
    for (const auto &c : cases) {
        ProjectType = c.type;
        TCollSmetaDocument p;
        auto smeta = p.CreateSmeta(tdBase);
        auto &b = static_cast<TSmetaDocumentBase &>(*smeta);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(b.GetSumZPOsnPokaz(), c.manDay);
        EXPECT_EQ(b.GetMinZP(), 8647);
        EXPECT_EQ(b.GetSumZPOsnPokazIzysk(), 2080);
        EXPECT_EQ(b.TypeSmeta, tdBase);
        EXPECT_EQ(b.FSmetaKind, skProj);
        EXPECT_EQ(b.DocVer, 3) << "a new estimate is of the current format";
        EXPECT_TRUE(b.IsRoundBasis);
        EXPECT_TRUE(b.GetIsCalculate());
        EXPECT_EQ(b.StateDoc, 0);
        EXPECT_EQ(b.getCurrentPrintOpt(), b.PrintOpt->Item(1));
        EXPECT_EQ(b.GetDCSmetaClass(), TDCSmetaClass::Base);
    }
}

// The project changing its method carries the man-day cost along, but
// only from the value the old method gave.
TEST_F(SmetaDocumentBaseTest, ManDayCostFollowsTheMethod)
{
    ProjectType = 4;
    auto p = NewProject();
    TSmetaDocumentBase &standard = AddBase(*p, QStringLiteral("1"));
    TSmetaDocumentBase &own = AddBase(*p, QStringLiteral("2"));
    own.SetSumZPOsnPokaz(1400);
    p->set_TypeSmeta(3);
    EXPECT_EQ(standard.GetSumZPOsnPokaz(), 513);
    EXPECT_EQ(own.GetSumZPOsnPokaz(), 1400);
    p->set_TypeSmeta(4);
    EXPECT_EQ(standard.GetSumZPOsnPokaz(), 1350);
    p->set_TypeSmeta(5);
    EXPECT_EQ(standard.GetSumZPOsnPokaz(), 1780);
    p->set_TypeSmeta(2);
    EXPECT_EQ(standard.GetSumZPOsnPokaz(), 1780);
}

// Three lines, one of them in a section, and an additional cost of 20 %:
// the lines are numbered and summed unrounded, each sum rounded once; the
// additional costs run on the estimate's own table with what the estimate
// publishes.
TEST_F(SmetaDocumentBaseTest, CalculatesItsLinesAndAdditionalCosts)
{
    auto p = NewProject();
    TSmetaDocumentBase &s = AddBase(*p, QStringLiteral("1"));
    AddRate(s, 0.334, 0, 1);
    AddRate(s, 100, 2, 10);
    TCollRascenkaParent &section = AddSection(s, QStringLiteral("Розділ"));
    AddRate(section, 0.334, 0, 2);
    auto var = std::make_unique<TRascAnalytic>(QStringLiteral("МОЯ_СУММА"));
    s.AVars->AddA(std::move(var));
    s.Rasch->Add(DopLine(QStringLiteral("НАКЛ"), QStringLiteral("НАКЛ = TOTAL_ESTIMATE * 0.2")));
    s.Rasch->Add(DopLine(QStringLiteral("ВСЕГО"), QStringLiteral("TOTAL_ESTIMATE = TOTAL_ESTIMATE + НАКЛ")));

    p->CalcDocument(&s, nullptr, false);
    // Each line at its 2 decimals: 0.33 + 120 + 0.33 = 120.66.
    EXPECT_DOUBLE_EQ(s.FSumZP, 120.66);
    EXPECT_DOUBLE_EQ(s.GetSums(vzProj), 120.66);
    EXPECT_DOUBLE_EQ(s.FSummaBezNds, 144.79); // + 24.13
    EXPECT_NEAR(s.GetSummaDopzatratiSmeta(), 24.13, 1e-9);
    EXPECT_EQ(s.Rasc->GetItem(0)->Num, QStringLiteral("1"));
    EXPECT_EQ(s.Rasc->GetItem(1)->Num, QStringLiteral("2"));
    EXPECT_EQ(section.GetItem(0)->Num, QStringLiteral("3")); // numbered on through the section

    // What the additional costs saw.
    const Parametr &prm = *s.gprm;
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("SUM_ESTIMATE")), 120.66);
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("НАКЛ")), 24.13);
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("ДОГ_КОЭФ")), 1);
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("TOTAL_ESTIMATE.ПР")), 120.66);
    for (const QString &name : ArrIziskRegionVars)
        EXPECT_NE(prm.Find(name), nullptr) << name.toStdString();
    EXPECT_TRUE(prm.getStr(ArrIziskRegionPos[0]).isEmpty());
    EXPECT_NE(prm.Find(QStringLiteral("МОЯ_СУММА")), nullptr);
    EXPECT_NE(prm.Find(QStringLiteral("СУММА_2П")), nullptr); // the predefined variables at 0

    // The lines carry no split: the estimate's whole sum is other kinds of
    // works.
    EXPECT_EQ(s.Proc->GetCount(), 1);
    EXPECT_DOUBLE_EQ(s.FSummaNeoblagNDS, 0);
    s.set_IsNotNDSObject(true);
    s.CalcDocument(*s.gprm);
    EXPECT_DOUBLE_EQ(s.FSummaNeoblagNDS, 144.79);
    s.set_IsNotNDSObject(false);
    s.CalcDocument(*s.gprm);
    EXPECT_DOUBLE_EQ(s.FSummaNeoblagNDS, 0);
}

// A deleted estimate, and one switched off while none of its lines is on,
// calculate to all-zero totals and no split.
TEST_F(SmetaDocumentBaseTest, DeletedOrSwitchedOffEstimateCalculatesToZero)
{
    auto p = NewProject();
    TSmetaDocumentBase &s = AddBase(*p, QStringLiteral("1"));
    AddRate(s, 100, 2, 10);
    s.CalcDocument(*s.gprm);
    ASSERT_DOUBLE_EQ(s.FSummaBezNds, 120);
    s.set_IsNotNDSObject(true);
    s.CalcDocument(*s.gprm);
    s.FSummaAll = 144;

    s.StateDoc = 1;
    s.CalcDocument(*s.gprm);
    EXPECT_EQ(s.FSummaBezNds, 0);
    EXPECT_EQ(s.FSumZP, 0);
    EXPECT_EQ(s.FSummaAll, 0);
    EXPECT_EQ(s.FSummaNeoblagNDS, 0);
    EXPECT_EQ(s.Proc->GetCount(), 0);
    EXPECT_EQ(s.GetSums(vzProj), 0);

    s.StateDoc = 2;
    s.SetIsCalculate(false); // a line is on: the estimate stays on
    EXPECT_TRUE(s.GetIsCalculate());
    s.SetIsCalculateToDown(false);
    EXPECT_TRUE(s.GetIsCalculate()); // the lines only
    EXPECT_FALSE(s.Rasc->GetItem(0)->GetIsCalculate());
    s.SetIsCalculate(false);
    EXPECT_FALSE(s.GetIsCalculate());
    s.CalcDocument(*s.gprm);
    EXPECT_EQ(s.FSummaBezNds, 0);
    s.SetIsCalculate(true);
    EXPECT_TRUE(s.GetIsCalculate());
}

// Which kinds of estimate a set of kinds of costs names, for each of the
// sum questions.
TEST_F(SmetaDocumentBaseTest, SumQuestionsByKindOfEstimate)
{
    auto p = NewProject();
    TSmetaDocumentBase *est[3] = {&AddBase(*p, QStringLiteral("П"), skProj), &AddBase(*p, QStringLiteral("Г"), skGeol),
                                  &AddBase(*p, QStringLiteral("Д"), skGeodez)};
    for (TSmetaDocumentBase *s : est) {
        s->FSummaBezNds = 10;
        s->FSumZP = 8;
    }
    const struct {
        const char *name;
        TVidZatratSet kinds;
        bool total[3];   // getSumSmetaKind answers
        bool bezNds[3];  // getSumBezNdsSmetaKind answers
    } cases[] = {
        {"design", {vzProj}, {true, false, false}, {true, false, false}},
        {"inspection", {vzinspVisual}, {true, false, false}, {true, false, false}},
        {"design and survey", {vzProj, vzIzisk}, {false, false, false}, {true, false, false}},
        {"survey", {vzIzisk, vzIziskKamer}, {false, true, false}, {false, true, false}},
        {"geodesy", {vzEngGeo}, {false, false, true}, {false, false, true}},
        {"all survey", {vzIzisk, vzEngGeoDSTU}, {false, true, true}, {false, true, true}},
        {"empty", {}, {true, false, false}, {true, false, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(est[k]->getSumSmetaKind(c.kinds, TTypeDocSet()), c.total[k] ? 10 : 0) << k;
            // ДСТУ: the lines alone.
            EXPECT_EQ(est[k]->getSumBezNdsSmetaKind(c.kinds), c.bezNds[k] ? 8 : 0) << k;
        }
    }
}

// The additional costs of the estimate and its survey accruals by method.
TEST_F(SmetaDocumentBaseTest, AdditionalCostsAndSurveyAccrualsByMethod)
{
    for (int type : {0, 1, 5}) {
        SCOPED_TRACE(type);
        ProjectType = type;
        auto p = NewProject();
        TSmetaDocumentBase &s = AddBase(*p, QStringLiteral("Г"), skGeol);
        s.FSummaBezNds = 150;
        s.FSumZP = 100;
        s.SummaIziskDopzatrati = 20;
        const double dop = type == 0 ? 50 : 30;
        EXPECT_EQ(s.GetSummaDopzatratiSmeta(), dop);
        EXPECT_EQ(s.GetSummaDopzatrati(vzIziskOnlyGroup), dop);
        EXPECT_EQ(s.GetSummaDopzatrati(vzGeodezGroup), 0);
        EXPECT_EQ(s.getSummaIziskDopzatrati(vzIziskOnlyGroup), type == 0 ? 0 : 20);
        EXPECT_EQ(s.getSumBezNdsSmetaKind(vzIziskOnlyGroup), type == 0 ? 150 : 100);
    }
}

// The second set of survey sums reaches the additional costs under its own
// names ("СУМ_П_БАЗА_АВТО", "СУМ_П_АВТО", with and without the group
// suffixes), never in place of the first set.
TEST_F(SmetaDocumentBaseTest, TheSecondSetOfSurveySumsIsPublishedUnderItsOwnNames)
{
    auto p = NewProject();
    TSmetaDocumentBase &s = AddBase(*p, QStringLiteral("1"));
    TCollRascenkaParent &lines = *s.Rasc;
    for (int t = 1; t < IziskTypeCount; ++t) {
        lines.FSumsIzsk[t] = 10 * t;
        lines.FSumsRubIzsk[t] = 5 * t;
        lines.FSumsIzsk_Avto[t] = 1000 * t;
        lines.FSumsRubIzsk_Avto[t] = 500 * t;
    }
    Parametr prm;
    s.GetParamsFromDoc(prm);
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("СУМ_П_БАЗА")), 30);
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("СУМ_П")), 60);
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("СУМ_П_БАЗА_АВТО")), 3000);
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("СУМ_П_АВТО")), 6000);
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("СУМ_П_БАЗА_АВТО") + dzNameSufIzsk[2]), 1000);
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("СУМ_П_АВТО") + dzNameSufIzsk[3]), 3000);
}

TEST_F(SmetaDocumentBaseTest, PropertyGrid)
{
    auto p = NewProject();
    p->LangPrn = 1;
    TSmetaDocumentBase &s = AddBase(*p, QStringLiteral("1"));
    s.LangPrn = 1;
    s.StateDoc = 0;
    s.ParamModify = false;
    QString name, value;
    for (int num = 0; num < SmetaPropCount; ++num) {
        const bool shown = num == 0 || num == 4 || num == 21 || num == 22 || num == 23 || num == 29 || num == 31;
        EXPECT_EQ(s.GetCanShowByNum(num), shown) << num;
        EXPECT_EQ(s.GetPropByNum(num, name, value), shown) << num;
        EXPECT_EQ(s.GetCanEditByNum(num), num == 4 || num == 22 || num == 29 || num == 31) << num;
    }
    EXPECT_FALSE(s.GetPropByNum(40, name, value));
    EXPECT_EQ(name, QStringLiteral("###"));

    EXPECT_TRUE(s.GetPropByNum(21, name, value));
    EXPECT_EQ(value, QStringLiteral("Проєктні"));
    EXPECT_TRUE(s.GetPropByNum(29, name, value));
    EXPECT_EQ(value, FormatFloat(fmtThousCent, 355) + QStringLiteral(" (проєктні роботи)"));

    // A survey estimate shows the rounding of the base-price sums.
    EXPECT_TRUE(s.SetPropByNum(21, QStringLiteral("Геодезические")).isEmpty());
    EXPECT_EQ(s.FSmetaKind, skGeodez);
    EXPECT_TRUE(s.GetCanShowByNum(30));
    EXPECT_TRUE(s.GetPropByNum(30, name, value));
    EXPECT_EQ(value, QStringLiteral("Так"));
    EXPECT_EQ(s.StateDoc, 2);
    EXPECT_TRUE(s.ParamModify);

    s.SetPropByNum(30, QStringLiteral("Ні"));
    EXPECT_FALSE(s.IsRoundBasis);
    s.SetPropByNum(23, QStringLiteral("Так"));
    EXPECT_TRUE(s.IsNotNDSObject);
    s.SetPropByNum(21, QStringLiteral("Невідомо"));
    EXPECT_EQ(s.FSmetaKind, skGeodez);
    s.SetPropByNum(29, QStringLiteral("1400,5"));
    EXPECT_EQ(s.GetSumZPOsnPokaz(), 1400.5);
    s.SetPropByNum(29, QStringLiteral("багато"));
    EXPECT_EQ(s.GetSumZPOsnPokaz(), 1400.5);
    s.SetPropByNum(31, QStringLiteral("9000"));
    EXPECT_EQ(s.GetMinZP(), 9000);
    EXPECT_EQ(s.GetMinZPStr(), FormatFloat(fmtThousCent, 9000));
    s.SetPropByNum(3, QStringLiteral("Замовник"));
    EXPECT_EQ(s.get_NameZakaz(), QStringLiteral("Замовник"));
    s.SetPropByNum(0, GetStadiyaName(2, 1));
    EXPECT_EQ(s.FStadSmeta, 2);
}

TEST_F(SmetaDocumentBaseTest, HeadingOfTheKindOfWorks)
{
    auto p = NewProject();
    TSmetaDocumentBase &s = AddBase(*p, QStringLiteral("1"), skGeol);
    EXPECT_EQ(s.GetSmetaVidZatratPrint(0), QStringLiteral("на изыскательские работы"));
    EXPECT_TRUE(s.GetSmetaVidZatratPrint(2).isEmpty());
    AddRate(s, 1, 0, 1, vzProj);
    EXPECT_EQ(s.GetSmetaVidZatratPrint(1), QStringLiteral("на проєктні роботи"));
    AddRate(s, 1, 0, 1, vzEngGeo);
    EXPECT_EQ(s.GetSmetaVidZatratPrint(0), QStringLiteral("на проектные (изыскательские) работы"));
    s.SetSmetaKind(skProj);
    s.Rasc->Clear();
    EXPECT_EQ(s.GetSmetaVidZatratPrint(1), QStringLiteral("на проєктні роботи"));
}

// The head of the properties stream is laid out as every rate-based kind
// lays it out; a stream of format version 1 comes up to version 3.
TEST_F(SmetaDocumentBaseTest, PropertiesStreamAndItsVersionSteps)
{
    auto p = NewProject();
    TSmetaDocumentBase &s = AddBase(*p, QStringLiteral("7"), skGeol);
    s.Name = QStringLiteral("Друга назва");
    s.Prilog = QStringLiteral("Додаток");
    s.AdresObj = QStringLiteral("Київ");
    s.Prim = QStringLiteral("примітка");
    s.FSummaBezNds = 12.5;
    s.FStadSmeta = 2;
    s.IsNotNDSObject = true;
    s.SetSumZPOsnPokaz(1400);
    s.SetSumZPOsnPokazIzysk(2500);
    s.SetVidInspection(vinspTool);
    s.Rasch->Add(DopLine(QStringLiteral("НАКЛ"), QStringLiteral("1")));
    s.Poprav->Add(std::make_unique<TPopravka>());
    s.AVars->AddA(std::make_unique<TRascAnalytic>(QStringLiteral("СУМА")));

    TMemoryStream stored;
    s.SaveToStream(stored);
    const QByteArray head = Str(s.Name) + Str(QStringLiteral("7")) + Str(QStringLiteral("Додаток")) + Str(QString()) +
                            Str(QString()) + Str(QString()) + Str(QStringLiteral(" ")) + Str(QString()) +
                            Str(QString()) + Str(QStringLiteral("Кошторис 7")) + I32(0) + I32(2) +
                            Str(QStringLiteral("Київ")) + Str(QStringLiteral("примітка")) + Dbl(12.5);
    ASSERT_TRUE(stored.Bytes().startsWith(Prop(1, head)));

    TSmetaDocumentBase copy(p.get());
    stored.Rewind();
    copy.LoadFromStream(stored);
    EXPECT_EQ(copy.Name, s.Name);
    EXPECT_EQ(copy.NameStrojka, s.NameStrojka);
    EXPECT_EQ(copy.FSmetaKind, skGeol);
    EXPECT_EQ(copy.FStadSmeta, 2);
    EXPECT_TRUE(copy.IsNotNDSObject);
    EXPECT_EQ(copy.GetSumZPOsnPokaz(), 1400);
    EXPECT_EQ(copy.GetSumZPOsnPokazIzysk(), 2500);
    EXPECT_EQ(copy.GetVidInspection(), vinspTool);
    EXPECT_EQ(copy.Rasch->GetCount(), 1);
    EXPECT_EQ(copy.Poprav->GetCount(), 1);
    EXPECT_EQ(copy.AVars->Count(), 1);
    EXPECT_EQ(copy.DocVer, 3);
    EXPECT_EQ(copy.StateDoc, 2); // the stage came through its setter
    // Read twice, the analytic variables are not doubled.
    stored.Rewind();
    copy.LoadFromStream(stored);
    EXPECT_EQ(copy.AVars->Count(), 1);

    // A new estimate keeps the user's "Нет" to rounding the base prices
    // through its first save and load.
    TSmetaDocumentBase fresh(p.get());
    fresh.IsRoundBasis = false;
    TMemoryStream first;
    fresh.SaveToStream(first);
    first.Rewind();
    TSmetaDocumentBase reloaded(p.get());
    reloaded.LoadFromStream(first);
    EXPECT_FALSE(reloaded.IsRoundBasis);
    EXPECT_EQ(reloaded.DocVer, 3);

    // Version 1 without the rounding of the base-price sums, an unknown tag.
    const QByteArray v1 = Block({{1, head}, {6, I32(1)}, {12, Byte(0)}, {99, QByteArray("xyz")}});
    TSmetaDocumentBase old(p.get());
    EXPECT_EQ(LoadBytes(old, v1), v1.size());
    EXPECT_TRUE(old.IsRoundBasis);
    EXPECT_EQ(old.DocVer, 3);
    EXPECT_EQ(old.Name, s.Name);
    EXPECT_EQ(old.GetSumZPOsnPokazIzysk(), 2080);
    TMemoryStream next;
    old.SaveToStream(next);
    EXPECT_TRUE(next.Bytes().contains(Prop(6, I32(3))));

    // Version 0: the second name becomes the estimate's name.
    TSmetaDocumentBase v0(p.get());
    LoadBytes(v0, Block({{1, head}}));
    EXPECT_EQ(v0.Name, QStringLiteral("Кошторис 7"));
    EXPECT_EQ(v0.DocVer, 3);

    // A stream cut short is the stream's read error.
    TSmetaDocumentBase cut(p.get());
    EXPECT_THROW(LoadBytes(cut, stored.Bytes().left(40)), std::exception);
}

// The lines stream tells the progress how many lines it holds; the archive
// form carries the lines, the coefficients and the print options, and its
// act's organisations belong to no database.
TEST_F(SmetaDocumentBaseTest, LinesStreamAndArchiveForm)
{
    auto p = NewProject();
    TSmetaDocumentBase &s = AddBase(*p, QStringLiteral("1"));
    AddRate(s, 100, 2, 10);
    TCollRascenkaParent &section = AddSection(s, QStringLiteral("Розділ"));
    AddRate(section, 5, 0, 1);
    AddRate(section, 6, 0, 1);
    AddKoef(*s.Rasc->GetItem(0), 1.1);
    s.ActTotal->PodryadComp->ID = 5;
    s.ActTotal->ZakazComp->ID_Bank = 6;
    s.PrintOpt->Item(1)->IsPrintNote = !s.PrintOpt->Item(1)->IsPrintNote;
    auto koef = std::make_unique<TKoefficent>();
    koef->Code = QStringLiteral("K-EST");
    s.Koeff->Add(std::move(koef));

    std::vector<int> counts;
    const TStreamProgress progress = [&](const QString &text, int, int count, QString &, int) {
        if (text == QStringLiteral("@"))
            counts.push_back(count);
    };
    TMemoryStream lines;
    s.SaveToStreamRasc(lines, progress);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), 3); // every line at every depth, sections not counted

    TSmetaDocumentBase copy(p.get());
    lines.Rewind();
    copy.LoadFromStreamRasc(lines, {});
    ASSERT_EQ(copy.Rasc->Count(), 2);
    ASSERT_NE(copy.Rasc->GetItem(1)->GetCollRasc(), nullptr);
    EXPECT_EQ(copy.Rasc->GetItem(1)->GetCollRasc()->Count(), 2);
    EXPECT_EQ(copy.Count_(), 2);
    EXPECT_EQ(copy.get_rasc(0), copy.Rasc->GetItem(0));
    EXPECT_EQ(copy.get_rasc(2), nullptr);

    TMemoryStream archive;
    s.SaveToStreamArchiv(archive, {});
    TSmetaDocumentBase restored(p.get());
    archive.Rewind();
    restored.LoadFromStreamArchiv(archive);
    EXPECT_EQ(restored.NameStrojka, s.NameStrojka);
    EXPECT_EQ(restored.Rasc->Count(), 2);
    EXPECT_EQ(restored.Rasc->GetItem(0)->Koeff->GetCount(), 1);
    EXPECT_EQ(restored.Koeff->GetCount(), 1);
    EXPECT_EQ(restored.PrintOpt->Item(1)->IsPrintNote, s.PrintOpt->Item(1)->IsPrintNote);
    EXPECT_EQ(restored.ActTotal->PodryadComp->ID, -1);
    EXPECT_EQ(restored.ActTotal->ZakazComp->ID_Bank, -1);
    s.CalcDocument(*s.gprm);
    restored.CalcDocument(*restored.gprm);
    EXPECT_DOUBLE_EQ(restored.FSumZP, s.FSumZP);
    EXPECT_GT(restored.FSumZP, 131); // the line's coefficient came along
}

// A project of three kinds of estimates by price collections: the totals
// are rounded after every addition (0.1 + 0.2 is 0.3, not the float sum),
// the project's additional costs see the sums per kind, and the contract
// price gets exactly the published set of variables.
TEST_F(SmetaDocumentBaseTest, ProjectTotalsAndPublishedVariables)
{
    auto p = NewProject();
    TSmetaDocumentBase &a = AddBase(*p, QStringLiteral("1"));
    AddRate(a, 0.1, 0, 1);
    TSmetaDocumentBase &b = AddBase(*p, QStringLiteral("2"));
    AddRate(b, 0.2, 0, 1);
    TSmetaDocumentBase &geol = AddBase(*p, QStringLiteral("3"), skGeol);
    AddRate(geol, 100, 0, 1, vzIzisk);
    TSmetaDocumentBase &geod = AddBase(*p, QStringLiteral("4"), skGeodez);
    AddRate(geod, 50, 0, 1, vzEngGeo);
    geod.set_IsNotNDSObject(true);
    p->DopZat->Clear();
    p->DopZat->Add(DopLine(QStringLiteral("ПРОВЕРКА"),
                           QStringLiteral("ПРОВЕРКА = СУММА_2П") + dzNameSuf[vzProj] + QStringLiteral(" * 1000 + TOTAL_ESTIMATE") +
                               dzNameSuf[vzEngGeo]));

    p->CalcDocument(nullptr, nullptr, false);
    EXPECT_EQ(p->getSums(vzProj), 0.3);
    EXPECT_EQ(p->FSummaBezNDS, 150.3);
    EXPECT_EQ(p->FSummaAll, 150.3); // no line sets the total
    EXPECT_EQ(p->FSummaNeoblagNDS, 50);
    EXPECT_DOUBLE_EQ(p->DopZat->GetItem(0)->Value, 350);

    Parametr prm;
    p->GetParametrsForDC(prm, nullptr, false);
    QStringList expected = {QStringLiteral("СУММА_2П"),
                            QStringLiteral("ПРОЕКТ_ТИП"),
                            QStringLiteral("СУММ_3П"),
                            QStringLiteral("СУММА_СМР"),
                            QStringLiteral("СУММА_ЭКСПЕРТ"),
                            QStringLiteral("СУММА_ОБСЛЕД"),
                            QStringLiteral("СУММА_ОБСЛЕД_ЗП_ОСН"),
                            QStringLiteral("СУММА_АВТО"),
                            QStringLiteral("СУММА_2П_НЕБЛАГНДС"),
                            QStringLiteral("СУММА_3П_НЕБЛАГНДС"),
                            QStringLiteral("СУММА_СМР_НЕБЛАГНДС"),
                            QStringLiteral("СУММА_ЭКСПЕРТ_НЕБЛАГНДС"),
                            QStringLiteral("СУММА_ОБСЛЕД_НЕБЛАГНДС"),
                            QStringLiteral("СУММА_ОБСЛЕД_ЗП_НЕБЛАГНДС"),
                            QStringLiteral("СУММА_ОБСЛЕД_ДОП_НЕБЛАГНДС"),
                            QStringLiteral("СУММА_ОБСЛЕД_ДОП"),
                            QStringLiteral("СУММА_АВТО_НЕБЛАГНДС"),
                            QStringLiteral("EXCLUS_VAT")};
    for (const char16_t *base : {u"СУММА_2П", u"СУММА_2П_ДОП", u"СУММ_3П", u"СУММА_3П_ДОП", u"СУММА_2П_НЕБЛАГНДС",
                                 u"СУММА_3П_НЕБЛАГНДС"})
        for (const QString &suffix : dzNameSuf)
            expected << QString::fromUtf16(base) + suffix;
    EXPECT_EQ(prm.Count(), expected.size());
    for (const QString &name : expected)
        EXPECT_NE(prm.Find(name), nullptr) << name.toStdString();
    EXPECT_EQ(Var(prm, QStringLiteral("ПРОЕКТ_ТИП")), 100);
    EXPECT_EQ(Var(prm, QStringLiteral("СУММА_2П")), 0);
    EXPECT_DOUBLE_EQ(Var(prm, QStringLiteral("СУММА_2П") + dzNameSuf[vzProj]), 0.3); // a plain sum query
    EXPECT_EQ(Var(prm, QStringLiteral("СУММА_2П") + dzNameSuf[vzIzisk]), 100);
    EXPECT_EQ(Var(prm, QStringLiteral("СУММА_2П") + dzNameSuf[vzEngGeo]), 50);
    EXPECT_EQ(Var(prm, QStringLiteral("СУММА_2П_НЕБЛАГНДС") + dzNameSuf[vzEngGeo]), 50);
    EXPECT_EQ(Var(prm, QStringLiteral("СУММА_2П_НЕБЛАГНДС") + dzNameSuf[vzIzisk]), 0);
    EXPECT_EQ(Var(prm, QStringLiteral("EXCLUS_VAT")), 50);
}

// One list of additional costs against the project's last totals or an
// estimate's own variables; the project's count of decimals (0 here) does
// not round them.
TEST_F(SmetaDocumentBaseTest, OneAdditionalCostCalculation)
{
    auto p = NewProject(0);
    TSmetaDocumentBase &s = AddBase(*p, QStringLiteral("1"));
    AddRate(s, 100, 0, 1);
    TCollDopZatrati list;
    list.SetDigCount(2);
    auto total = DopLine(QStringLiteral("ИТОГ"), QStringLiteral("ИТОГ = П + 1"));
    total->v1.AddNew(QStringLiteral("П"), QStringLiteral("П"), QStringLiteral("П"),
                     QStringLiteral("TOTAL_ESTIMATE * 1.2345")).DigCount = DigCountOfList;
    list.Add(std::move(total));
    list.Add(DopLine(QStringLiteral("ДОГ"), QStringLiteral("ДОГ = ДОГ_КОЭФ + SUM_ESTIMATE")));

    CalcDopZatrati(1, p.get(), nullptr, &list); // never calculated: zeros
    EXPECT_EQ(list.GetItem(0)->Value, 1);
    EXPECT_EQ(p->FSummaBezNDS, 0);

    p->CalcDocument(nullptr, nullptr, false);
    CalcDopZatrati(1, p.get(), nullptr, &list);
    EXPECT_DOUBLE_EQ(list.GetItem(0)->Value, 124.45);
    EXPECT_EQ(list.GetItem(1)->Value, 0); // not the estimate's variables

    CalcDopZatrati(0, p.get(), &s, &list);
    EXPECT_DOUBLE_EQ(list.GetItem(1)->Value, 101);
    EXPECT_EQ(p->FSummaBezNDS, 100); // nothing recalculated
}

TEST_F(SmetaDocumentBaseTest, CoefficientsOfKindsOfWorksAndPercentages)
{
    auto p = NewProject();
    TSmetaDocumentBase &s = AddBase(*p, QStringLiteral("1"));
    AddRate(s, 100, 0, 1);
    auto entry = std::make_unique<TKoefProc>();
    entry->ProcID = 12;
    auto koef = std::make_unique<TKoefficent>();
    koef->Code = QStringLiteral("K-12");
    entry->Koef.Add(std::move(koef));
    s.KoefProc->Add(std::move(entry));
    s.DeleteKoefProc(12, QStringLiteral("OTHER"));
    EXPECT_EQ(s.KoefProc->GetCount(), 1);
    s.DeleteKoefProc(12, QStringLiteral("K-12"));
    EXPECT_EQ(s.KoefProc->GetCount(), 0); // left empty, the entry goes

    auto item = std::make_unique<TProcentRasc>();
    item->ID = 3;
    s.Proc->Add(std::move(item));
    s.SetProcentState(3, 0);
    EXPECT_FALSE(s.Proc->GetItem(0)->FIsEnable);
    s.SetProcentState(3, 1);
    EXPECT_TRUE(s.Proc->GetItem(0)->FIsEnable);
}

// The estimates that keep the contract header texts of their own (by price
// collections and by labour) give each text back, and only a changed text
// marks the properties to be saved.
TEST_F(SmetaDocumentBaseTest, HeaderTextsOfTheKindsThatKeepThemMarkOnlyAChange)
{
    const struct {
        const char *Name;
        void (ISmeta::*Set)(const QString &);
        QString (ISmeta::*Get)();
    } texts[] = {
        {"Num", &ISmeta::set_Num, &ISmeta::get_Num},
        {"NamePodryad", &ISmeta::set_NamePodryad, &ISmeta::get_NamePodryad},
        {"NameZakaz", &ISmeta::set_NameZakaz, &ISmeta::get_NameZakaz},
        {"DopNum", &ISmeta::set_DopNum, &ISmeta::get_DopNum},
        {"DopDate", &ISmeta::set_DopDate, &ISmeta::get_DopDate},
        {"AdresObj", &ISmeta::set_AdresObj, &ISmeta::get_AdresObj},
        {"NumZak", &ISmeta::set_NumZak, &ISmeta::get_NumZak},
    };
    TCollSmetaDocument p;
    for (const int kind : {int(tdBase), int(tdManual)}) {
        for (const auto &t : texts) {
            SCOPED_TRACE(std::string(t.Name) + " of kind " + std::to_string(kind));
            auto smeta = p.CreateSmeta(kind);
            ISmeta &header = *smeta;
            (header.*t.Set)(QStringLiteral("Текст"));
            EXPECT_EQ((header.*t.Get)(), QStringLiteral("Текст"));
            EXPECT_EQ(smeta->StateDoc, 2);
            EXPECT_TRUE(smeta->ParamModify);
            smeta->StateDoc = 0;
            smeta->ParamModify = false;
            (header.*t.Set)(QStringLiteral("Текст"));
            EXPECT_EQ(smeta->StateDoc, 0);
            EXPECT_FALSE(smeta->ParamModify);
        }
    }
}

} // namespace
