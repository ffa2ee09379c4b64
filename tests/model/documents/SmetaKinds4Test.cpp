// The labour, inspection, road-safety audit and automation estimates: each
// kind's calculation on a small fixture, its property grid, its stored
// forms with the version steps of older stores, and the audit figures that
// belong to each audit estimate.

#include "Calculator.h"
#include "TestSupport.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaASUTP.h"
#include "UClassSmetaAuto.h"
#include "UClassSmetaManual.h"
#include "UClassSmetaObserve.h"
#include "UClassTypeAndConst.h"
#include "USmetaHead.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

namespace {

// Calculates small labour, inspection, audit and automation estimates in memory and checks sums,
// property grid and streams. Estimates are built on the fixture's one project, whose method is set
// just before construction because templates and published wages depend on it. Helpers add lines
// with known totals, the test calculates, and expected figures follow from those totals. Round
// trips go through Copy, while hand-written streams imitate older stores, so that loading has to
// supply names, versions or cost lines. The regional settings fix the separators that the expected
// texts rely on.
class SmetaKinds4Test : public ::testing::Test {
protected:
    // The project of the estimates, of that estimating method.
    TCollSmetaDocument &Project(int method)
    {
        // The same project object is handed out each time, so a later call changes the method for
        // estimates already built on it too.
        FProject.FTypeSmeta = method;
        return FProject;
    }

    // A copy through the properties stream (and the lines stream).
    template <class Kind>
    std::unique_ptr<Kind> Copy(Kind &source, bool withLines = true)
    {
        TMemoryStream props, lines;
        source.SaveToStream(props);
        if (withLines)
            source.SaveToStreamRasc(lines, {});
        auto copy = std::make_unique<Kind>(&FProject);
        // Writing leaves the stream at its end, so it is rewound before reading. Properties are
        // loaded before lines, in the order they were saved.
        props.Rewind();
        copy->LoadFromStream(props);
        if (withLines) {
            lines.Rewind();
            copy->LoadFromStreamRasc(lines, {});
        }
        return copy;
    }

    static double Var(Parametr &prm, const QString &name)
    {
        // -1 stands for a variable that was not published, which keeps it distinct from a
        // published 0.
        double value = -1;
        return prm.get(name, value) ? value : -1;
    }

    static QStringList VarNames(const TCollDopZatrati &list)
    {
        QStringList names;
        // Names keep the list's order, so comparing two results checks the sequence of the cost
        // lines as well as their presence.
        for (int i = 0; i < list.GetCount(); ++i)
            names << list.GetItem(i)->NameVar();
        return names;
    }

    ScopedRegionalSettings FRegional{QChar('.'), QChar(' ')};
    TCollSmetaDocument FProject;
};

// ---------------------------------------------------------------------------
// Labour estimate

// A manual line with two executors: 100 x 10 days under a labour contract,
// 50 x 10 days under a civil-law contract.
void AddLabourLine(TSmetaDocumentManual &smeta)
{
    // The line and its executors are created with the estimate's own calculation type. The
    // executors give 1000 and 500, so the estimate's wages come to 1500 and the share of each
    // contract kind can be told apart.
    auto line = std::make_unique<TRascenkaManual>(smeta.FTypeCalc3P);
    line->Name = QStringLiteral("Обстеження");
    for (auto [zp, dogovor] : {std::pair{100.0, 0}, std::pair{50.0, 1}}) {
        auto ispol = line->CollIsp->CreateIspol(smeta.FTypeCalc3P);
        ispol->ZP1 = zp;
        ispol->KolDays = 10;
        ispol->DogovorType = dogovor;
        line->CollIsp->Add(std::move(ispol));
    }
    smeta.Rasc->Add(std::move(line));
}

TEST_F(SmetaKinds4Test, LabourEstimatePublishesWagesByContractKindAndMethod)
{
    struct Case {
        int method;
        int dogovor;
        double basic; // -1: not published
        double civil;
    };
    const Case cases[] = {
        {1, 0, 1000, 500},  // lines' own sums by contract
        {0, 1, 1000, 500},  // ДБН: both as well
        {3, 1, 0, 1500},    // the whole total, civil-law contract only
        {3, 0, 1500, 0},    // the whole total, labour contract only
    };
    for (const Case &c : cases) {
        TSmetaDocumentManual smeta(&Project(c.method));
        smeta.SetDigCount(2);
        smeta.SetVidZatrat(vzProj);
        smeta.Rasch->Clear(); // no additional costs
        smeta.DogovorType = c.dogovor;
        AddLabourLine(smeta);
        Parametr caller;
        smeta.CalcDocument(caller);

        EXPECT_EQ(smeta.FSummaBezNds, 1500) << c.method;
        EXPECT_EQ(smeta.FSumZP, 1500);
        Parametr published;
        smeta.GetParamsFromDoc(published);
        // A zero in the table means "not published" when the other figure is positive. For {3, 1,
        // 0, 1500} the basic wage is 0 and the civil one 1500, so BASIC_SALARY must read -1 and
        // ЗП_ГРАЖД 1500.
        EXPECT_EQ(Var(published, QStringLiteral("BASIC_SALARY")), c.basic > 0 || c.civil == 0 ? c.basic : -1)
            << c.method << "/" << c.dogovor;
        EXPECT_EQ(Var(published, QStringLiteral("ЗП_ГРАЖД")), c.civil > 0 || c.basic == 0 ? c.civil : -1)
            << c.method << "/" << c.dogovor;

        // The whole estimate is of its one kind of costs.
        for (int k = 0; k < VidZatratCount; ++k)
            EXPECT_EQ(smeta.GetSums(TVidZatrat(k)), k == vzProj ? 1500 : 0) << k;
        EXPECT_EQ(smeta.getSumSmetaKind(TVidZatratSet{vzProj}, {}), 1500);
        EXPECT_EQ(smeta.getSumSmetaKind(TVidZatratSet{vzIzisk}, {}), 0);
        EXPECT_EQ(smeta.GetSummaDopzatrati(TVidZatratSet{}), 0);
    }
}

TEST_F(SmetaKinds4Test, LabourEstimateAdditionalCostsUseCallerVariablesAndDeletedEstimateIsZero)
{
    TSmetaDocumentManual smeta(&Project(1));
    smeta.SetDigCount(2);
    smeta.SetVidZatrat(vzProj);
    smeta.Rasch->Clear();
    auto line = std::make_unique<TDopZatrati>();
    line->SetNameVar(QStringLiteral("НАДБ"));
    // BASIC_SALARY is the labour-contract share, 1000, and МНОЖ comes from the caller's parameters
    // as 0.1. So НАДБ is 100 and the total goes from 1500 to 1600.
    line->SetFormula(QStringLiteral("НАДБ = BASIC_SALARY * МНОЖ; TOTAL_ESTIMATE = TOTAL_ESTIMATE + НАДБ"));
    smeta.Rasch->Add(std::move(line));
    AddLabourLine(smeta);
    // With this flag the whole sum, additional costs included, is also reported as not subject to
    // VAT.
    smeta.IsNotNDSObject = true;

    Parametr caller;
    caller.add(QStringLiteral("МНОЖ"), false, 0.1);
    smeta.CalcDocument(caller);
    EXPECT_DOUBLE_EQ(smeta.FSummaBezNds, 1600);
    EXPECT_DOUBLE_EQ(smeta.FSummaNeoblagNDS, 1600);
    EXPECT_DOUBLE_EQ(smeta.GetSummaDopzatratiWithoutVidZatrat(), 100);
    EXPECT_DOUBLE_EQ(smeta.getSumZPForDbnDstu(), 1500);
    EXPECT_DOUBLE_EQ(smeta.getSumBezNdsSmetaKind(TVidZatratSet{vzProj}), 1500);

    // State 1 marks the estimate as deleted. Calculating again must overwrite the earlier 1600
    // with zeros, not leave the old sums standing.
    smeta.StateDoc = 1;
    smeta.CalcDocument(caller);
    EXPECT_EQ(smeta.FSummaBezNds, 0);
    EXPECT_EQ(smeta.FSummaNeoblagNDS, 0);
    EXPECT_EQ(smeta.GetSums(vzProj), 0);
}

TEST_F(SmetaKinds4Test, LabourEstimateCalculationTypeReplacesAdditionalCosts)
{
    TSmetaDocumentManual smeta(&Project(0));
    TCollDopZatrati expected;
    DefaultRasch(expected);
    EXPECT_EQ(VarNames(*smeta.Rasch), VarNames(expected));

    smeta.SetVidZatrat(vzProj);
    // Emptying the list first means that the names found afterwards can only have come from the
    // property change.
    smeta.Rasch->Clear();
    // The grid sets the calculation type by its displayed text. The change must reach the line
    // collection as well, refill the additional costs from the matching template and mark the
    // estimate as modified.
    smeta.SetPropByNum(16, QStringLiteral("За усередненим показником кошторисної вартості"));
    EXPECT_EQ(smeta.FTypeCalc3P, 1);
    EXPECT_EQ(smeta.Rasc->FTypeCalc3P, 1);
    DefaultShablon3P(expected, vzProj);
    EXPECT_EQ(VarNames(*smeta.Rasch), VarNames(expected));
    EXPECT_EQ(smeta.StateDoc, 2);
    EXPECT_TRUE(smeta.ParamModify);

    QString name, value;
    // The print language is set before reading, so that property 16 gives back the same Ukrainian
    // text that was written.
    smeta.LangPrn = 1;
    EXPECT_TRUE(smeta.GetPropByNum(16, name, value));
    EXPECT_EQ(value, QStringLiteral("За усередненим показником кошторисної вартості"));
    EXPECT_TRUE(smeta.GetPropByNum(27, name, value));
    EXPECT_EQ(value, QStringLiteral("1.00"));
    EXPECT_TRUE(name.startsWith(QStringLiteral("Коэффициент к стоимости человеко-дня")) ||
                name.startsWith(QStringLiteral("Коефіцієнт")))
        << name.toStdString();
    EXPECT_FALSE(smeta.GetPropByNum(21, name, value));
    EXPECT_EQ(value, QString());
}

TEST_F(SmetaKinds4Test, LabourEstimateRoundTripKeepsStoredAdditionalCosts)
{
    TSmetaDocumentManual smeta(&Project(1));
    smeta.SetVidZatrat(vzIzisk);
    // Setting the calculation type fills in template costs, so it has to come before the list is
    // cleared and the estimate's own МОЯ line is added.
    smeta.set_TypeCalc3P(2);
    smeta.Rasch->Clear();
    auto own = std::make_unique<TDopZatrati>();
    own->SetNameVar(QStringLiteral("МОЯ"));
    smeta.Rasch->Add(std::move(own));
    smeta.Num = QStringLiteral("3-П/1");
    smeta.NameStrojka = QStringLiteral("Трудовитрати");
    smeta.NameZakaz = QStringLiteral("Замовник");
    smeta.DogovorType = 1;
    smeta.SetVidInspection(vinspTool);
    smeta.SetStadSmeta(2);
    AddLabourLine(smeta);
    smeta.SetIsCalculate(false); // a line is on: stays on

    auto copy = Copy(smeta);
    EXPECT_EQ(copy->FVidzatrat, vzIzisk);
    EXPECT_EQ(copy->Koeff->vzColl, vzIzisk);
    EXPECT_EQ(copy->FTypeCalc3P, 2);
    EXPECT_EQ(copy->Rasc->FTypeCalc3P, 2);
    // Loading type 2 must not bring its template back: the stored МОЯ line is the whole list.
    EXPECT_EQ(VarNames(*copy->Rasch), QStringList{QStringLiteral("МОЯ")});
    EXPECT_EQ(copy->Num, smeta.Num);
    EXPECT_EQ(copy->NameZakaz, smeta.NameZakaz);
    EXPECT_EQ(copy->DogovorType, 1);
    EXPECT_EQ(copy->GetVidInspection(), vinspTool);
    EXPECT_EQ(copy->FStadSmeta, 2);
    EXPECT_EQ(copy->Rasc->FStadSmeta, 2);
    EXPECT_EQ(copy->DocVer, 2);
    EXPECT_TRUE(copy->GetIsCalculate());
    ASSERT_EQ(copy->Rasc->GetCount(), 1);
    EXPECT_EQ(copy->Rasc->GetItem(0)->CollIsp->GetCount(), 2);
    copy->LangPrn = 1;
    EXPECT_EQ(copy->GetSumZPOsnPokazStr(), QStringLiteral("Обстеження - інструментальний метод"));

    // A store of before the version tag: named after its construction name.
    TMemoryStream old;
    {
        TPropertyWriter w(old);
        TVidZatrat kind = vzProj;
        // Only the head, with its kind of costs, is written, and no version follows. Loading must
        // take the name from the construction name and raise the version to 2.
        SmetaHeadToStream(w.Payload(), smeta, &kind);
        w.Put(1);
        w.End();
    }
    old.Rewind();
    TSmetaDocumentManual read(&Project(1));
    // Emptied so that the count of 0 after loading shows that reading a store without cost lines
    // adds none.
    read.Rasch->Clear();
    read.LoadFromStream(old);
    EXPECT_EQ(read.Name, smeta.NameStrojka);
    EXPECT_EQ(read.DocVer, 2);
    EXPECT_EQ(read.FVidzatrat, vzProj);
    EXPECT_EQ(read.Rasch->GetCount(), 0);
}

// ---------------------------------------------------------------------------
// Inspection estimate

// An inspection line of 10 man-hours (norms 4 and 6 at their size value).
void AddObserveLine(TSmetaDocumentObserve &smeta)
{
    auto line = std::make_unique<TRascenkaObserve>();
    line->SetShortObosnov(QStringLiteral("ПБ1-2-3"));
    // The volume equals the size value, so the norms count in full: 4 + 6 = 10 man-hours.
    line->SizeVal = 100;
    line->ObemVal = 100;
    for (double value : {4.0, 6.0}) {
        auto res = std::make_unique<TResObserve>();
        res->Value = value;
        line->Res->Add(std::move(res));
    }
    smeta.Rasc->Add(std::move(line));
}

TEST_F(SmetaKinds4Test, InspectionEstimateNewAndByAveragedIndicator)
{
    TSmetaDocumentObserve smeta(&Project(4));
    EXPECT_EQ(smeta.TypeSmeta, 3);
    EXPECT_EQ(smeta.FStadSmeta, 10);
    EXPECT_EQ(smeta.FVidZatrat, vzProj);
    EXPECT_FALSE(smeta.FIsPokazStoimost);
    TCollDopZatrati expected;
    InitShablonObserve(expected, false, 4);
    EXPECT_EQ(VarNames(*smeta.Rasch), VarNames(expected));

    // Choosing the averaged indicator by its grid text also sets the man-hour cost in the ПБ_ЗП
    // line, 168.75 for method 4. The line is looked up after the switch and the pointer is used
    // again below.
    smeta.SetPropByNum(28, QStringLiteral("по усредненому показателю"));
    EXPECT_TRUE(smeta.FIsPokazStoimost);
    EXPECT_EQ(smeta.StateDoc, 2);
    TDopZatrati *manHour = MigratedLine(*smeta.Rasch, QStringLiteral("ПБ_ЗП"));
    ASSERT_NE(manHour, nullptr);
    EXPECT_EQ(manHour->GetDefVal(), 168.75);

    // 10 man-hours x 168.75 x contract coefficient 1, no business trips.
    smeta.SetDigCount(2);
    AddObserveLine(smeta);
    Parametr unused;
    smeta.CalcDocument(unused);
    EXPECT_EQ(smeta.FTrud, 10);
    EXPECT_DOUBLE_EQ(smeta.FSumZP, 1687.5);
    EXPECT_DOUBLE_EQ(smeta.FSummaBezNds, 1687.5);
    EXPECT_EQ(smeta.GetSummaDopzatrati(TVidZatratSet{}), smeta.FSumDopZatrati);
    EXPECT_EQ(smeta.getSumSmetaKind(TVidZatratSet{vzProj}, {}), smeta.FSummaBezNds);
    EXPECT_EQ(smeta.getSumSmetaKind(TVidZatratSet{vzIzisk}, {}), 0);

    // The method's man-hour cost follows a change of method.
    smeta.UpdateSumZPOsnPokaz(5);
    EXPECT_EQ(manHour->GetDefVal(), 222.5);

    // Switching off while a line is on leaves the estimate on.
    smeta.SetIsCalculate(false);
    EXPECT_TRUE(smeta.GetIsCalculate());
    // The lines are switched off first. Once none is on, the next call can switch off the estimate
    // itself, and its sum becomes 0.
    smeta.SetIsCalculateToDown(false);
    smeta.SetIsCalculate(false);
    EXPECT_FALSE(smeta.GetIsCalculate());
    smeta.CalcDocument(unused);
    EXPECT_EQ(smeta.FSummaBezNds, 0);
}

TEST_F(SmetaKinds4Test, InspectionEstimateByActualDataWithoutLines)
{
    TSmetaDocumentObserve smeta(&Project(1));
    smeta.SetDigCount(2);
    // A man-hour cost of 100 has no effect here: with no lines there are 0 man-hours to multiply
    // it by.
    MigratedLine(*smeta.Rasch, QStringLiteral("ПБ_ЗП"))->SetDefVal(100);
    MigratedLine(*smeta.Rasch, QStringLiteral("ПБ_АМОРТ"))->SetDefVal(250);
    Parametr unused;
    smeta.CalcDocument(unused);
    EXPECT_EQ(smeta.FTrud, 0);
    // Only the material costs remain: (0 + 250) x (1 + 0) / (1 - 0).
    EXPECT_DOUBLE_EQ(smeta.FSummaBezNds, 250);
    EXPECT_DOUBLE_EQ(smeta.FSumZP, 250);
}

TEST_F(SmetaKinds4Test, InspectionEstimateRoundTripAndVersionSteps)
{
    TSmetaDocumentObserve smeta(&Project(1));
    smeta.NameStrojka = QStringLiteral("Обстеження будівлі");
    smeta.SetDigCount(3);
    smeta.IsNotNDSObject = true;
    MigratedLine(*smeta.Rasch, QStringLiteral("ПБ_ЗП"))->SetDefVal(100);
    // Overheads of 10 % add 100 to the 1000 of wages and the 22 % charges add 220, which gives
    // 1320.
    MigratedLine(*smeta.Rasch, QStringLiteral("ПБ_НАКЛ"))->SetDefVal(10);
    AddObserveLine(smeta);
    Parametr unused;
    smeta.CalcDocument(unused);
    // 10 man-hours x 100 x (1 + 22 % charges + 10 % overheads).
    EXPECT_DOUBLE_EQ(smeta.FSummaBezNds, 1320);

    // A new estimate's first reload runs the version steps; they leave the
    // template's own lines computing what they did.
    auto copy = Copy(smeta);
    EXPECT_EQ(copy->DocVer, 8);
    EXPECT_EQ(copy->FDigCount, 3);
    EXPECT_TRUE(copy->IsNotNDSObject);
    EXPECT_EQ(copy->Rasc->GetCount(), 1);
    EXPECT_EQ(copy->FStadSmeta, 10);
    EXPECT_EQ(VarNames(*copy->Rasch), VarNames(*smeta.Rasch));
    copy->CalcDocument(unused);
    EXPECT_DOUBLE_EQ(copy->FSummaBezNds, 1320);
    EXPECT_DOUBLE_EQ(copy->FSummaNeoblagNDS, 1320);

    // Version 8 is taken as it is: a second pass changes nothing.
    TMemoryStream first, second;
    copy->SaveToStream(first);
    // The second copy is saved without being calculated, so equal bytes show that loading alone
    // leaves a version 8 store unchanged. The temporary copy lives until the end of this
    // statement, long enough to be saved.
    Copy(*copy)->SaveToStream(second);
    EXPECT_EQ(first.Bytes(), second.Bytes());

    // A store of version 3 whose summary line stands before its parts: the
    // line is put behind them with its formula.
    TSmetaDocumentObserve v3(&Project(1));
    TCollDopZatrati &lines = *v3.Rasch;
    const auto at = [&lines](const char16_t *name) {
        return lines.GetIndexByObject(MigratedLine(lines, QString::fromUtf16(name)));
    };
    // The line is taken out and put back at the front, which gives the wrong order that the
    // version step has to repair. Every other line keeps its relative order.
    lines.Insert(0, lines.Remove(at(u"ПБ_ПРОЧФОТ")));
    // The version is written with the properties, so setting it before Copy makes the load start
    // its steps from 3.
    v3.DocVer = 3;
    auto moved = Copy(v3);
    TCollDopZatrati &movedLines = *moved->Rasch;
    const auto movedAt = [&movedLines](const char16_t *name) {
        return movedLines.GetIndexByObject(MigratedLine(movedLines, QString::fromUtf16(name)));
    };
    // The summary line must directly follow the later of its two parts. If ПБ_БАНК stood at 4 and
    // ПБ_НАКЛ at 6, it would belong at 7.
    EXPECT_EQ(movedAt(u"ПБ_ПРОЧФОТ"), std::max(movedAt(u"ПБ_БАНК"), movedAt(u"ПБ_НАКЛ")) + 1);
    TDopZatrati *proch = MigratedLine(movedLines, QStringLiteral("ПБ_ПРОЧФОТ"));
    EXPECT_EQ(proch->Level, 100);
    EXPECT_EQ(proch->TypeWizard, 2);
    TDopZatrati *sum = MigratedLine(movedLines, QStringLiteral("ПБ_СУМ_ЗП"));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->Level, 100);

    // A store of before the version tag, without the total line: named after
    // the construction name, the total line made.
    TSmetaDocumentObserve old(&Project(1));
    old.NameStrojka = QStringLiteral("Старий");
    // The total line's variable name is taken from the migrated copy, which is still alive here,
    // so the name need not be spelled out.
    old.Rasch->DeleteByVarName(sum->NameVar());
    TMemoryStream stream;
    {
        TPropertyWriter w(stream);
        // The inspection head is written without a kind of costs, hence the null pointer. The head
        // goes under tag 1 and the cost lines under tag 2, with no version tag.
        SmetaHeadToStream(w.Payload(), old, nullptr);
        w.Put(1);
        old.Rasch->SaveToStream(w.Payload());
        w.Put(2);
        w.End();
    }
    stream.Rewind();
    TSmetaDocumentObserve read(&Project(1));
    read.LoadFromStream(stream);
    EXPECT_EQ(read.Name, QStringLiteral("Старий"));
    EXPECT_EQ(read.DocVer, 8);
    ASSERT_NE(MigratedLine(*read.Rasch, QStringLiteral("ПБ_СУМ_ЗП")), nullptr);
    read.SetDigCount(2);
    MigratedLine(*read.Rasch, QStringLiteral("ПБ_АМОРТ"))->SetDefVal(40);
    read.CalcDocument(unused);
    // No lines were stored, so there is no labour and the material cost of 40 is the whole sum.
    // This shows that the total line made on loading takes part in the calculation.
    EXPECT_DOUBLE_EQ(read.FSumZP, 40);
}

TEST_F(SmetaKinds4Test, InspectionEstimateArchiveForgetsOrganisations)
{
    TSmetaDocumentObserve smeta(&Project(1));
    // Ids of a contractor and of a customer's bank refer to records outside the estimate. Through
    // the archive both must come back as -1, while the inspection line is kept.
    smeta.ActTotal->PodryadComp->ID = 5;
    smeta.ActTotal->ZakazComp->ID_Bank = 7;
    AddObserveLine(smeta);
    TMemoryStream archive;
    smeta.SaveToStreamArchiv(archive, {});
    archive.Rewind();
    TSmetaDocumentObserve copy(&Project(1));
    copy.LoadFromStreamArchiv(archive);
    EXPECT_EQ(copy.ActTotal->PodryadComp->ID, -1);
    EXPECT_EQ(copy.ActTotal->ZakazComp->ID_Bank, -1);
    EXPECT_EQ(copy.Rasc->GetCount(), 1);
}

// ---------------------------------------------------------------------------
// Road-safety audit estimate

TEST_F(SmetaKinds4Test, AuditCostByDesignCost)
{
    struct Case {
        double design;
        double percent;
        double byPercent; // В_р
        double audit;     // В_а
        int bound;        // НТ1
        const char *boundary;
    };
    // The rate falls from 10 % to 7 % between 500 000 and 1 500 000, so 1 000 000 gives 8.5 %.
    // Results are then held between 15 000 and 1 000 000: 100 000 x 10 % = 10 000 is raised to 15
    // 000 (bound 1), and 60 000 000 x 2 % = 1 200 000 is cut to 1 000 000 (bound 2). A cost of
    // exactly 20 000 000 has a boundary text of its own.
    const Case cases[] = {
        {300000, 10, 30000, 30000, 0, "0-500.000"},
        {1000000, 8.5, 85000, 85000, 0, "500.000-1 500.000"},
        {100000, 10, 10000, 15000, 1, "0-500.000"},
        {60000000, 2, 1200000, 1000000, 2, "> 20 000.0 тис.грн."},
        {20000000, 2, 400000, 400000, 0, "= 20 000.0 тис.грн."},
        {0, 10, 0, 15000, 1, "0-500.000"},
    };
    for (const Case &c : cases) {
        TSmetaDocumentAuto smeta(&Project(1));
        smeta.SetDigCount(2);
        smeta.dzIziskLive->GetVarByName(QStringLiteral("ВП"))->SetValue(c.design);
        Parametr unused;
        smeta.CalcDocument(unused);
        const auto value = [&smeta](const char16_t *name) {
            return smeta.dzIziskLive->GetVarByName(QString::fromUtf16(name))->GetValue();
        };
        // With no design cost the variable В stays 0, although GetProcent still reports the first
        // interval's 10 and the minimum of 15 000 is charged.
        EXPECT_DOUBLE_EQ(value(u"В"), c.design == 0 ? 0 : c.percent) << c.design;
        EXPECT_DOUBLE_EQ(value(u"В_р"), c.byPercent) << c.design;
        EXPECT_DOUBLE_EQ(value(u"В_а"), c.audit) << c.design;
        EXPECT_EQ(value(u"НТ1"), c.bound) << c.design;
        EXPECT_DOUBLE_EQ(smeta.FSummaBezNds, c.audit) << c.design;
        EXPECT_EQ(smeta.GetProcent(), QString::number(c.percent)) << c.design;
        EXPECT_EQ(smeta.GetBoundaryStr(), QString::fromUtf8(c.boundary)) << c.design;
        // An audit's sum is counted under vzNone, so asking for design costs gives 0.
        EXPECT_EQ(smeta.getSumSmetaKind(TVidZatratSet{vzNone}, {}), c.audit);
        EXPECT_EQ(smeta.getSumSmetaKind(TVidZatratSet{vzProj}, {}), 0);
        // The words searched for in the note are Ukrainian, so the print language is set before
        // the note is built.
        smeta.LangPrn = 1;
        const QString note = smeta.getMinSumm();
        EXPECT_EQ(note.contains(QStringLiteral("мінімальне")), c.bound == 1) << c.design;
        EXPECT_EQ(note.contains(QStringLiteral("максимальне")), c.bound == 2) << c.design;
    }
}

TEST_F(SmetaKinds4Test, AuditFiguresBelongToEachEstimate)
{
    TSmetaDocumentAuto first(&Project(1));
    TSmetaDocumentAuto second(&Project(1));
    first.dzIziskLive->GetVarByName(QStringLiteral("ВП"))->SetValue(1000000);
    second.dzIziskLive->GetVarByName(QStringLiteral("ВП"))->SetValue(60000000);
    Parametr unused;
    // Both estimates are calculated before either is read. If the figures were shared, the second
    // run would replace the first one's 8.5 % with 2 %.
    first.CalcDocument(unused);
    second.CalcDocument(unused);

    // The estimate printed first still shows its own interval, not the
    // second one's.
    EXPECT_EQ(first.GetProcent(), QStringLiteral("8.5"));
    EXPECT_EQ(first.get_SummaSMR(), QStringLiteral("1000000"));
    EXPECT_EQ(first.GetValueStr(), QStringLiteral("10.000-7.000"));
    // The text spells out the interpolation in thousands: 10 + (1000 - 500) x (7 - 10) / (1500 -
    // 500) = 10 - 1.5 = 8.5.
    EXPECT_EQ(first.GetRaschetK(),
              QStringLiteral("ОКРУГЛ((10.000+ (1 000.000- 500.000 ) * (7.000- 10.000 ) / (1 500.000- 500.000 )),3)"));
    EXPECT_EQ(second.GetProcent(), QStringLiteral("2"));
    EXPECT_EQ(second.GetValueStr(), QStringLiteral("2.000"));

    // The function is known to the interpreter only during an audit run.
    TCollCalculator list(QStringLiteral("Р"));
    // The same function name that audit formulas use is run outside an audit. Run must fail, which
    // shows that the two calculations above left nothing registered.
    list.AddVar(QStringLiteral("Р"), QStringLiteral("Р = РАСЧЕТК(1000000)"));
    QString error, pos;
    EXPECT_FALSE(TCalculator::Run(&list, error, pos));

    // A deleted or switched-off estimate keeps the sum 0.
    first.SetIsCalculate(false);
    first.CalcDocument(unused);
    EXPECT_EQ(first.FSummaBezNds, 0);
}

TEST_F(SmetaKinds4Test, AuditRecordRoundTripAndGrid)
{
    TSmetaDocumentAuto smeta(&Project(1));
    EXPECT_EQ(smeta.TypeSmeta, 7);
    EXPECT_EQ(smeta.FStadSmeta, 3);
    EXPECT_EQ(smeta.GetIdPodryad(), -1);
    EXPECT_EQ(smeta.GetIncludeIn1P(), 0);
    smeta.Num = QStringLiteral("А-1");
    smeta.NameStrojka = QStringLiteral("Аудит");
    smeta.NamePodryad = QStringLiteral("Експерт");
    smeta.set_NameZakaz(QStringLiteral("Замовник"));
    smeta.SetSmetaSelectListGuid(QStringLiteral("{A};{B}"));
    smeta.SetIdPodryad(12);
    // The grid takes the yes/no property as text; ТАК turns into 1 in GetIncludeIn1P.
    smeta.SetPropByNum(32, QStringLiteral("ТАК"));
    smeta.dzIziskLive->GetVarByName(QStringLiteral("ВП"))->SetValue(300000);

    // The lines stream is left out: the audit's variables travel in the properties stream, and the
    // copy can be calculated from them, 300 000 x 10 % = 30 000.
    auto copy = Copy(smeta, false);
    EXPECT_EQ(copy->Num, smeta.Num);
    EXPECT_EQ(copy->NameStrojka, smeta.NameStrojka);
    EXPECT_EQ(copy->NamePodryad, smeta.NamePodryad);
    EXPECT_EQ(copy->NameZakaz, QStringLiteral("Замовник"));
    EXPECT_EQ(copy->GetSmetaSelectListGuid(), QStringLiteral("{A};{B}"));
    EXPECT_EQ(copy->GetIdPodryad(), 12);
    EXPECT_EQ(copy->GetIncludeIn1P(), 1);
    ASSERT_EQ(copy->dzIziskLive->GetCount(), 7);
    auto *item = dynamic_cast<TVarItemExpert *>(copy->dzIziskLive->GetVarByName(QStringLiteral("ВП")));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetValue(), 300000);
    EXPECT_EQ(item->GetKind(), kvVar);
    EXPECT_FALSE(dynamic_cast<TVarItemExpert *>(copy->dzIziskLive->GetVarByName(QStringLiteral("НТ1")))->GetVisible());
    Parametr unused;
    copy->CalcDocument(unused);
    EXPECT_EQ(copy->FSummaBezNds, 30000);

    // A record that ends after the contractor leaves the customer empty.
    TMemoryStream shortRecord;
    {
        TPropertyWriter w(shortRecord);
        // Fields are read back by position, so this order has to match the loader's. Writing stops
        // after the contractor and the customer is left out.
        StrToStream(w.Payload(), smeta.Num);
        StrToStream(w.Payload(), smeta.NameStrojka);
        w.Payload().WriteInt32(7);
        smeta.dzIziskLive->SaveToStream(w.Payload());
        smeta.FPropJson->SaveToStream(w.Payload());
        StrToStream(w.Payload(), smeta.NamePodryad);
        w.Put(1);
        w.End();
    }
    shortRecord.Rewind();
    // The target already holds the customer Замовник from the round trip, so an empty name
    // afterwards shows that loading clears the old value.
    copy->LoadFromStream(shortRecord);
    EXPECT_EQ(copy->NameZakaz, QString());
    EXPECT_EQ(copy->NamePodryad, smeta.NamePodryad);

    QString name, value;
    EXPECT_TRUE(smeta.GetPropByNum(32, name, value));
    EXPECT_EQ(value, GetTextRuByBoolean(true, smeta.LangPrn));
    EXPECT_FALSE(smeta.GetPropByNum(0, name, value));
    EXPECT_FALSE(smeta.GetPropByNum(40, name, value));
    EXPECT_EQ(name, QStringLiteral("###"));
}

// ---------------------------------------------------------------------------
// Automation estimate

// Table 0 scored as the price list's example: 25 points, 69000.
void ScoreTableZero(TSmetaASUTP &smeta)
{
    TCollRascenkaASUTP &t = *smeta.Table1;
    t.AddRaszdel();
    // Both arrays are indexed by F_idx - 1, not by the part's place in the table, so the order of
    // the parts does not matter but F_idx must stay within 1 to 4. Part 2 takes its value in
    // column 1, the others in column 0.
    const char16_t *values[] = {u"II степень", u"Дискретний", u"25", u"2600"};
    const int column[] = {0, 1, 0, 0};
    for (int i = 0; i < t.Count(); ++i) {
        TRascenkaASUTP &part = *t.GetRasc(i);
        part.SetInVal(column[part.F_idx - 1], QString::fromUtf16(values[part.F_idx - 1]));
    }
}

TEST_F(SmetaKinds4Test, AutomationEstimateSumsChosenTables)
{
    TSmetaASUTP smeta(&Project(1));
    EXPECT_EQ(smeta.TypeSmeta, 4);
    EXPECT_EQ(smeta.FVidzatrat, vzProj);
    // A new table has no kind of costs of its own, while the estimate starts as design work.
    EXPECT_EQ(smeta.Table1->Vidzatrat(), vzNone);
    EXPECT_EQ(smeta.getSumSmetaKind(TVidZatratSet{vzIzisk}, {}), 0);
    smeta.SetDigCount(0);
    ScoreTableZero(smeta);
    // Without additional costs the estimate's sum equals the table's 69000.
    smeta.Rasch->Clear();

    Parametr unused;
    smeta.CalcDocument(unused);
    EXPECT_EQ(smeta.FSumZP, 69000);
    EXPECT_EQ(smeta.FBal, 25);
    EXPECT_EQ(smeta.GetBalSt(), QStringLiteral("25"));
    EXPECT_EQ(smeta.FSummaBezNds, 69000);
    EXPECT_EQ(smeta.getSumSmetaKind(TVidZatratSet{vzProj}, {}), 69000);
    EXPECT_EQ(smeta.getSumBezNdsSmetaKind(TVidZatratSet{vzProj}), 69000);

    // Tables left out add nothing; the additional costs see a zero base.
    smeta.Table1->IsCalc = false;
    smeta.CalcDocument(unused);
    EXPECT_EQ(smeta.FSumZP, 0);
    EXPECT_EQ(smeta.FBal, 0);
    EXPECT_EQ(smeta.FSummaBezNds, 0);

    // The table is switched on again first, so the zero that follows can only come from the
    // estimate's own switch.
    smeta.Table1->IsCalc = true;
    smeta.SetIsCalculate(false);
    smeta.CalcDocument(unused);
    EXPECT_EQ(smeta.FSummaBezNds, 0);
}

TEST_F(SmetaKinds4Test, AutomationEstimateRoundTripAndGrid)
{
    TSmetaASUTP smeta(&Project(1));
    smeta.SetDigCount(0);
    ScoreTableZero(smeta);
    // The kind of costs is set by its displayed name and must be passed on to the tables, not just
    // kept in the estimate.
    smeta.SetPropByNum(9, GetVidZatratName(vzIzisk, 1));
    smeta.NameStrojka = QStringLiteral("АСУТП");
    EXPECT_EQ(smeta.FVidzatrat, vzIzisk);
    EXPECT_EQ(smeta.Table3->Vidzatrat(), vzIzisk);

    // Starts at -1 so that a progress callback that is not called with "@" fails the check. The
    // count passed with that call is 4, one for each scored part of the first table.
    int reported = -1;
    TMemoryStream lines;
    smeta.SaveToStreamRasc(lines, [&reported](const QString &text, int, int count, QString &, int) {
        if (text == QStringLiteral("@"))
            reported = count;
    });
    EXPECT_EQ(reported, 4);

    auto copy = Copy(smeta);
    EXPECT_EQ(copy->FVidzatrat, vzIzisk);
    EXPECT_EQ(copy->Table2->Vidzatrat(), vzIzisk);
    EXPECT_EQ(copy->Table1->Count(), 4);
    EXPECT_EQ(copy->DocVer, 1);
    copy->SetDigCount(0);
    Parametr unused;
    // Cleared after loading, since the copy brings its stored additional costs with it. The scores
    // alone must give 69000 again.
    copy->Rasch->Clear();
    copy->CalcDocument(unused);
    EXPECT_EQ(copy->FSumZP, 69000);

    // A store without a version: named after its construction name.
    TMemoryStream old;
    {
        TPropertyWriter w(old);
        TVidZatrat kind = vzProj;
        SmetaHeadToStream(w.Payload(), smeta, &kind);
        w.Put(1);
        w.End();
    }
    old.Rewind();
    TSmetaASUTP read(&Project(1));
    read.LoadFromStream(old);
    EXPECT_EQ(read.Name, QStringLiteral("АСУТП"));
    EXPECT_EQ(read.DocVer, 1);

    // A coefficient only a table holds is not the estimate's to delete.
    auto koef = std::make_unique<TKoefficent>();
    koef->Code = QStringLiteral("ТАБЛ");
    smeta.Table1->Koef->Add(std::move(koef));
    // The count is taken after the coefficient is added, so an unchanged count means that
    // DeleteKoef on the estimate did not reach into the table.
    const int before = smeta.Table1->Koef->GetCount();
    smeta.DeleteKoef(QStringLiteral("ТАБЛ"));
    EXPECT_EQ(smeta.Table1->Koef->GetCount(), before);

    QString name, value;
    // An unknown property number returns false, with "###" as its name and an empty value.
    EXPECT_FALSE(smeta.GetPropByNum(40, name, value));
    EXPECT_EQ(name, QStringLiteral("###"));
    EXPECT_EQ(value, QString());
}

} // namespace
