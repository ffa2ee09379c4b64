// The project: the kind factory, the list of estimates, the estimating
// methods, the contract price, the settings pushed down, the numbered
// properties, the settings copies and the dirty flags.

#include "SmetaTestSupport.h"
#include "TestSupport.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassIspolBase.h"
#include "UClassKoefficientDC.h"
#include "UClassNalog.h"
#include "UClassNorms.h"
#include "UClassProcent.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaStadii.h"
#include "UClassTypeAndConst.h"
#include "UDogovorCenaDocument.h"

namespace {

// Adds nothing to SmetaTest and only gives these tests a suite of their own. Tests below assign
// the globals ProjectType and DefaultProjectType and change the kind registrations without
// restoring the previous values in their own bodies, so a new test should set whatever it depends
// on.
class ProjectTest : public SmetaTest {};

// Turns the list into its numbers in list order, so that one comparison checks both the order and
// the count.
QStringList Nums(const TCollSmetaDocument &p)
{
    QStringList nums;
    for (int i = 0; i < p.GetCount(); ++i)
        nums << p.GetItem(i)->Num;
    return nums;
}

// Reads the stored flags one by one instead of asking IsModify(). A new Modify flag has to be
// added here too, or the "nothing changed" checks will not notice it.
bool AnyFlag(const TCollSmetaDocument &p)
{
    return p.ModifyProp || p.ModifyKoef || p.ModifyDopZat || p.ModifyPrnOpt || p.ModifyDCena || p.StateDoc != 0;
}


TEST_F(ProjectTest, NewProject)
{
    // The two types stand on either side of the choice of norm set: 0 takes CollNORMS, 3 takes
    // CollNORMSDSTU. ProjectType has to be assigned before the project is constructed, because the
    // constructor picks the method.
    for (int type : {0, 3}) {
        ProjectType = type;
        TCollSmetaDocument p;
        EXPECT_EQ(p.get_TypeSmeta(), type);
        EXPECT_EQ(p.CollIspBase->FTypeDSTU, type);
        EXPECT_EQ(p.GetCount(), 0);
        EXPECT_EQ(p.GetItem(0), nullptr);
        EXPECT_FALSE(p.IsModify());
        EXPECT_FALSE(AnyFlag(p));
        EXPECT_EQ(p.Prilog, QStringLiteral(" к _________________ № ______ \"____\" ______________ "));
        EXPECT_EQ(p.DopNum, QStringLiteral(" _____ "));
        EXPECT_EQ(p.DopDate, QStringLiteral(" \"____\" _________________ "));
        EXPECT_EQ(p.FDigCountKoef, 5);
        EXPECT_TRUE(p.FisDigCountKoef);
        EXPECT_EQ(p.FormatDig, QStringLiteral("#,##0.00"));
        EXPECT_EQ(p.Stadii->Count(), StadiiViewCount);
        EXPECT_EQ(p.GetTypeDC(), 0);
        EXPECT_EQ(p.DogovorCena->TypeDSTU(), type);
        if (type == 0) {
            EXPECT_EQ(p.CollNORMSProj, CollNORMS());
            EXPECT_EQ(p.FDogovorCenaIndx, 5);
        } else {
            EXPECT_EQ(p.CollNORMSProj, CollNORMSDSTU());
            // In this set the preselected entry is the last one, so the expected index follows the
            // size of the set, while the other set has the fixed position 5.
            EXPECT_EQ(p.FDogovorCenaIndx, CollNORMSDSTU()->Count() - 1);
        }
    }
    // Unbound, a program without a user gives new projects method 5.
    DefaultProjectType = nullptr;
    // ProjectType still holds 3 from the loop, so getting DefaultProjectTypeUnbound shows that the
    // constructor used its own fallback.
    EXPECT_EQ(TCollSmetaDocument().get_TypeSmeta(), DefaultProjectTypeUnbound);
}

TEST_F(ProjectTest, KindFactory)
{
    TCollSmetaDocument p;
    // Kinds 0 to 7 all answer here, tdCategory among them, although the built-in table checked at
    // the end lacks it. This part therefore relies on registrations made before the test body
    // runs.
    for (int kind = 0; kind < TypeDocCount; ++kind) {
        auto smeta = p.CreateSmeta(kind);
        ASSERT_NE(smeta, nullptr) << kind;
        EXPECT_EQ(smeta->TypeSmeta, kind);
        EXPECT_EQ(smeta->Project, &p);
    }
    EXPECT_EQ(p.GetCount(), 0); // created, not added
    EXPECT_EQ(p.CreateSmeta(-1), nullptr);
    EXPECT_EQ(p.CreateSmeta(8), nullptr);

    // A kind of a library above registers itself; a later registration
    // replaces, an empty one removes.
    RegisterSmetaKind(tdCategory, [](TCollSmetaDocument &project) -> std::unique_ptr<TSmetaDocument> {
        auto s = std::make_unique<TStubSmeta>(&project, tdCategory);
        s->Num = QStringLiteral("КН");
        return s;
    });
    EXPECT_EQ(p.CreateSmeta(tdCategory)->Num, QStringLiteral("КН"));
    RegisterSmetaKind(tdCategory, nullptr);
    EXPECT_FALSE(IsSmetaKindRegistered(tdCategory));
    EXPECT_EQ(p.CreateSmeta(tdCategory), nullptr);
    // Registering a kind out of range throws even when the factory is empty, whereas creating one
    // gives null and asking about one gives false.
    EXPECT_THROW(RegisterSmetaKind(8, nullptr), std::invalid_argument);
    EXPECT_FALSE(IsSmetaKindRegistered(-1));

    // The built-in table holds the kinds of this library.
    ResetSmetaKinds();
    const TTypeDocSet builtIn{tdBase, tdManual, tdSMR, tdObserve, tdASUTP, tdExpertiza, tdAuto};
    for (int kind = 0; kind < TypeDocCount; ++kind)
        EXPECT_EQ(IsSmetaKindRegistered(kind), builtIn.Contains(TTypeDoc(kind))) << kind;
    // After the reset tdBase must give the real class and not a stub. The estimate lives only
    // until the end of this statement, so the pointer from get() must not be kept.
    EXPECT_NE(dynamic_cast<TSmetaDocumentBase *>(p.CreateSmeta(tdBase).get()), nullptr);
}

TEST_F(ProjectTest, ListOfEstimates)
{
    TCollSmetaDocument p;
    p.Guid = QStringLiteral("P");
    p.SetDigCount(2);
    TStubSmeta &a = AddSmeta(p, tdBase, QStringLiteral("2"));
    TStubSmeta &b = AddSmeta(p, tdManual, QStringLiteral("10"));
    EXPECT_EQ(a.Parent, QStringLiteral("P"));
    EXPECT_EQ(a.FDigCount, 2);

    auto c = p.CreateSmeta(tdSMR);
    c->Num = QStringLiteral("1");
    // The list takes ownership and c is empty afterwards, so the estimate is checked through the
    // returned pointer. Like an added estimate, an inserted one receives the project's GUID as
    // Parent and its digit count.
    TSmetaDocument *inserted = p.InsertAfter(std::move(c), &a);
    EXPECT_EQ(Nums(p), (QStringList{"2", "1", "10"}));
    EXPECT_EQ(inserted->Parent, QStringLiteral("P"));
    EXPECT_EQ(inserted->FDigCount, 2);
    // Constructed with this project but never added to it: the place to insert is looked up in the
    // list, and the estimate's Project pointer does not count as membership.
    TStubSmeta outside(&p, tdBase);
    auto d = p.CreateSmeta(tdObserve);
    d->Num = QStringLiteral("3");
    p.InsertAfter(std::move(d), &outside); // not in the list: appended
    auto e = p.CreateSmeta(tdObserve);
    e->Num = QStringLiteral("4");
    p.InsertAfter(std::move(e), p.GetItem(3)); // after the last: appended
    EXPECT_EQ(Nums(p), (QStringList{"2", "1", "10", "3", "4"}));

    // By number as bytes: "10" before "2".
    p.SortByNumber();
    EXPECT_EQ(Nums(p), (QStringList{"1", "10", "2", "3", "4"}));

    // Sorting moved estimate "10" from index 2 to 1, and b still refers to it, so references to
    // estimates survive a sort. The GUID lookup is exact: the same GUID in lower case is not
    // found.
    EXPECT_EQ(p.GetIndexByGuid(b.CodeSelf), 1);
    EXPECT_EQ(p.GetIndexByGuid(b.CodeSelf.toLower()), -1);
    EXPECT_EQ(p.GetIndexByGuid(QStringLiteral("нема")), -1);
    // With five estimates, 7 and -1 are out of range and are ignored without an exception.
    p.Delete(7);
    p.Delete(-1);
    EXPECT_EQ(p.GetCount(), 5);
    // This removes the estimate numbered "1", the one that inserted points to, so that pointer
    // must not be used from here on. The estimates behind a and b stay in the list.
    p.Delete(0);
    EXPECT_EQ(Nums(p), (QStringList{"10", "2", "3", "4"}));

    // A new project: a new GUID, new estimate GUIDs, all of them changed.
    const QString oldGuid = a.CodeSelf;
    // Estimates refer to their project through Parent, so a new project GUID has to be written
    // into each of them as well; otherwise they would still name the old project.
    p.SetNewProject();
    EXPECT_NE(p.Guid, QStringLiteral("P"));
    EXPECT_EQ(a.Parent, p.Guid);
    EXPECT_NE(a.CodeSelf, oldGuid);
    EXPECT_EQ(a.StateDoc, 2);
    EXPECT_TRUE(p.IsModify());

    p.Clear();
    EXPECT_EQ(p.GetCount(), 0);
    EXPECT_FALSE(p.IsModify());
}

TEST_F(ProjectTest, ConsequenceClassList)
{
    TCollSmetaDocument p;
    // Of the four estimates only this one passes every condition. Each of the others fails exactly
    // one: the second has StateDoc 1, the third has no result, and the fourth has a result but is
    // of another kind.
    TStubSmeta &done = AddSmeta(p, tdCategory, QStringLiteral("1"));
    done.ClassResult = 2;
    TStubSmeta &deleted = AddSmeta(p, tdCategory, QStringLiteral("2"));
    deleted.ClassResult = 1;
    deleted.StateDoc = 1;
    AddSmeta(p, tdCategory, QStringLiteral("3")); // no result
    TStubSmeta &other = AddSmeta(p, tdBase, QStringLiteral("4"));
    other.ClassResult = 3;
    const std::vector<TSmetaDocument *> list = p.GetSmetaCetegoryList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], &done);
}

// The estimating method decides the taxes, the printing of the contract
// price, the contract price's norm set and the normative variant of the
// coefficients pushed into every estimate.
TEST_F(ProjectTest, EstimatingMethodSwitchTable)
{
    struct Case {
        int type;
        // The coefficient variant is not simply the method number: methods 0 and 1 are swapped (0
        // gives 1, 1 gives 0), and from 2 on the two are equal.
        int variant;
        bool taxesRebuilt;
        bool printDC;
        int normsIndex; // of the base norm set
    } cases[] = {
        {0, 1, false, false, 0}, {1, 0, true, false, 0}, {2, 2, true, true, 7},
        {3, 3, true, true, 7},   {4, 4, true, true, 10}, {5, 5, true, true, 13},
    };
    for (const Case &c : cases) {
        // Every row starts from method 1, so the row for type 1 sets the method the project
        // already has. It still expects the taxes rebuilt and the estimates marked: set_TypeSmeta
        // has no shortcut for an unchanged value, unlike SetTypeDC.
        ProjectType = 1;
        TCollSmetaDocument p;
        // Switched off first, so that finding it on later can only come from the change of method.
        // ModifyPrnOpt is expected in the same rows, that is, only where the option was really
        // turned on.
        p.PrintOpt->Item(4)->IsPrintDCCalc = false;
        p.Nalogs->SetCurrentIndex(2);
        p.DopZat->Add(std::make_unique<TDopZatrati>());
        TStubSmeta &s = AddSmeta(p, tdBase);
        s.StateDoc = 0;
        s.ParamModify = false;

        p.set_TypeSmeta(c.type);
        EXPECT_EQ(p.get_TypeSmeta(), c.type);
        // The tax variant kept, its lines the additional costs.
        EXPECT_EQ(p.Nalogs->GetCurrentIndex(), 2) << c.type;
        // When the taxes are rebuilt, the line added by hand gives way to the lines of tax variant
        // 2, which stays selected. For method 0 nothing is rebuilt and that single line remains,
        // hence 1.
        const int expectedLines = c.taxesRebuilt ? p.Nalogs->GetItem(2)->CollDZ.GetCount() : 1;
        EXPECT_EQ(p.DopZat->GetCount(), expectedLines) << c.type;
        EXPECT_EQ(p.ModifyDopZat, c.taxesRebuilt) << c.type;
        EXPECT_EQ(p.PrintOpt->Item(4)->IsPrintDCCalc, c.printDC) << c.type;
        EXPECT_EQ(p.ModifyPrnOpt, c.printDC) << c.type;
        // The contract price: the method, the base norm set of the method,
        // printing its calculation off for methods 2-5.
        EXPECT_EQ(p.DogovorCena->TypeDSTU(), c.type);
        const TCollNorms *base = c.type >= 2 ? CollNORMSDSTU() : CollNORMS();
        EXPECT_EQ(p.DogovorCena->Norma.GUID, base->GetItem(c.normsIndex)->GUID) << c.type;
        if (c.type >= 2) {
            EXPECT_FALSE(p.DogovorCena->GetIsPrintDCCalc());
        }
        EXPECT_TRUE(p.ModifyDCena);
        // Every estimate takes the coefficients of the variant and is marked.
        EXPECT_EQ(s.KoefVariants, std::vector<int>{c.variant}) << c.type;
        EXPECT_EQ(s.KoefProcVariants, std::vector<int>{c.variant}) << c.type;
        EXPECT_EQ(s.StateDoc, 2);
        EXPECT_TRUE(s.ModifyKoef);
        EXPECT_TRUE(s.RascModify);
        EXPECT_TRUE(s.ParamModify);
        EXPECT_TRUE(p.ModifyKoef);
        EXPECT_TRUE(p.ModifyProp);
        EXPECT_EQ(p.StateDoc, 2);
        EXPECT_EQ(TCollSmetaDocument::KoefVariantOf(c.type), c.variant);
    }

    TCollSmetaDocument p;
    p.set_TypeSmeta(2);
    // The values just past both ends of the range 0 to 5. The exception must come before anything
    // is assigned, since the project has to keep method 2.
    for (int bad : {6, -1}) {
        try {
            p.set_TypeSmeta(bad);
            ADD_FAILURE() << bad;
        } catch (const ESmetaDocument &e) {
            EXPECT_EQ(e.Message(), Tr(QStringLiteral("Нет такого типа проекта")));
        }
        EXPECT_EQ(p.get_TypeSmeta(), 2);
    }
}

TEST_F(ProjectTest, MethodByName)
{
    TCollSmetaDocument p;
    p.LangPrn = 1;
    EXPECT_EQ(p.get_TypeSmetaName(), QStringLiteral("ДСТУ Б Д.1.1-7:2013"));
    p.set_TypeSmetaName(QStringLiteral("ДСТУ Б Д.1.1-7:2013 Зміна №2"));
    EXPECT_EQ(p.get_TypeSmeta(), 3);
    // Latin letters without regard to case, Cyrillic ones exactly.
    p.set_TypeSmetaName(QStringLiteral("дбн д 1.1-7-2000"));
    EXPECT_EQ(p.get_TypeSmeta(), 3);
    // An unknown name is ignored silently and the method stays 3, unlike an unknown number, for
    // which set_TypeSmeta throws.
    p.set_TypeSmetaName(QStringLiteral("Невідомі правила"));
    EXPECT_EQ(p.get_TypeSmeta(), 3);
    p.LangPrn = 0;
    p.set_TypeSmetaName(QStringLiteral("КНУ Руководство по определению стоимости ПИР (приказ №281)"));
    EXPECT_EQ(p.get_TypeSmeta(), 5);
    // The table is indexed by the printing language first and by the method second.
    EXPECT_EQ(p.get_TypeSmetaName(), TypeSmetaNameArr[0][5]);
}

TEST_F(ProjectTest, ContractPrice)
{
    TCollSmetaDocument p;
    TStubSmeta &s = AddSmeta(p, tdBase);
    s.StateDoc = 0;
    s.ParamModify = false;
    // Kept only to see whether the object is replaced. After SetTypeDC(1) it may point to a
    // destroyed object, so it is compared but never dereferenced; code that holds a pointer to the
    // contract price must fetch it again after a change of type.
    TDogovorCena *old = p.DogovorCena.get();

    p.SetTypeDC(0); // the same type: nothing
    EXPECT_EQ(p.DogovorCena.get(), old);
    EXPECT_FALSE(AnyFlag(p));

    p.SetTypeDC(1);
    EXPECT_NE(p.DogovorCena.get(), old);
    EXPECT_EQ(p.GetTypeDC(), 1);
    EXPECT_EQ(p.DogovorCena->Norma2.GUID, p.CollNORMSProj->GetItem(p.FDogovorCenaIndx)->GUID);
    EXPECT_TRUE(p.ModifyDCena);
    EXPECT_TRUE(p.ModifyProp);
    // The estimates' contract-price coefficients follow the new type.
    EXPECT_EQ(s.StateDoc, 2);
    EXPECT_TRUE(p.GetCheckKoeffDCInRasc()); // contract type 1 always applies them
    p.SetTypeDC(0);
    EXPECT_FALSE(p.GetCheckKoeffDCInRasc());

    // Switched on, the coefficients of type 0 in the estimates by price
    // collections, by labour and of automation go off.
    TStubSmeta &smr = AddSmeta(p, tdSMR);
    for (TStubSmeta *e : {&s, &smr})
        for (int i = 0; i < e->GetKoeffDC()->GetCount(); ++i)
            e->GetKoeffDC()->GetItem(i)->IsCalculate = true;
    // The earlier changes of contract type have already marked s. Both states are cleared so that
    // a 2 below can only come from SetCheckKoeffDCInRasc, which must leave the tdSMR estimate
    // alone.
    s.StateDoc = smr.StateDoc = 0;
    p.SetCheckKoeffDCInRasc(true);
    EXPECT_TRUE(p.GetCheckKoeffDCInRasc());
    EXPECT_FALSE(s.GetKoeffDC()->GetItem(0)->IsCalculate);
    EXPECT_EQ(s.StateDoc, 2);
    EXPECT_TRUE(smr.GetKoeffDC()->GetItem(0)->IsCalculate);
    EXPECT_EQ(smr.StateDoc, 0);

    p.SetVer(3);
    EXPECT_EQ(p.DogovorCena->ProjectVersion, 3);
    EXPECT_EQ(p.VerProj(), 3);

    // The payroll contributions of the chosen year.
    TCollPayPF table;
    table.Init(1);
    p.ModifyDCena = false;
    p.set_FSS(&table);
    EXPECT_EQ(p.GetPayPF()->Count(), table.Count());
    // The project keeps the contributions inside the contract price's Norma2, not in the caller's
    // local table. The pointer returned by get_FSS therefore belongs to the current contract price
    // object and does not outlive its replacement.
    EXPECT_EQ(p.get_FSS(), &p.DogovorCena->Norma2.PayPF);
    EXPECT_TRUE(p.ModifyDCena);
}

TEST_F(ProjectTest, SettingsPushedIntoTheEstimates)
{
    TCollSmetaDocument p;
    TStubSmeta &a = AddSmeta(p, tdBase);
    TStubSmeta &b = AddSmeta(p, tdManual);
    // One call has to reach the estimates and also the project's own totals, additional costs and
    // contract price, each of which holds its own digit count.
    p.SetDigCount(3);
    EXPECT_EQ(a.FDigCount, 3);
    EXPECT_EQ(b.ActTotal->DigCount(), 3);
    EXPECT_EQ(p.ActTotal->DigCount(), 3);
    EXPECT_EQ(p.DopZat->DigCount(), 3);
    EXPECT_EQ(p.DogovorCena->DigCount(), 3);
    p.SetUnitCalc(1);
    EXPECT_EQ(b.FUnitCalc, 1);

    // The stage: its share copied into each estimate that has the stage.
    p.Stadii->ItemByIdStadii(2)->Value = 40;
    p.set_StadSmetaID(2);
    EXPECT_EQ(p.get_StadSmetaID(), 2);
    EXPECT_EQ(p.Proc->StadProekt(), 2);
    EXPECT_EQ(a.Stadii->ItemByIdStadii(2)->Value, 40);
    EXPECT_EQ(a.FStadSmeta, 2);
    EXPECT_EQ(b.Proc->StadProekt(), 2);

    // By name: the project only.
    p.set_StadSmeta(1, QStringLiteral("Робочий проєкт"));
    EXPECT_EQ(p.StadSmeta, 1);
    EXPECT_EQ(p.get_StadSmeta(0), QStringLiteral("Рабочий проект"));
    EXPECT_EQ(a.FStadSmeta, 2);

    // The coefficient list of a project type pushed without remapping.
    a.KoefChanged = true;
    a.StateDoc = b.StateDoc = 0;
    a.ModifyKoef = b.ModifyKoef = false;
    p.KoeffToSmet(-1);
    EXPECT_EQ(a.StateDoc, 2);
    EXPECT_TRUE(a.ModifyKoef);
    EXPECT_EQ(b.StateDoc, 0); // its coefficients did not change
    EXPECT_EQ(b.KoefVariants.back(), -1);

    // Deleting a coefficient the project has, from every estimate too.
    auto k = std::make_unique<TKoefficent>();
    k->Code = QStringLiteral("K-GUID");
    p.Koeff->Add(std::move(k));
    p.ModifyKoef = false;
    // The code is looked up in the project's own list first. When it is missing there, the
    // estimates are not asked at all.
    p.DeleteKoef(QStringLiteral("нема"));
    EXPECT_TRUE(a.DeletedKoef.empty());
    p.DeleteKoef(QStringLiteral("K-GUID"));
    EXPECT_EQ(b.DeletedKoef, std::vector<QString>{QStringLiteral("K-GUID")});
    EXPECT_EQ(p.Koeff->GetCount(), 0);
    EXPECT_TRUE(p.ModifyKoef);

    // The same for the coefficients of a kind of works; its list stays.
    auto kind = std::make_unique<TKoefProc>();
    kind->ProcID = 12;
    auto kk = std::make_unique<TKoefficent>();
    kk->Code = QStringLiteral("KP");
    kind->Koef.Add(std::move(kk));
    p.KoefProc->Add(std::move(kind));
    p.ModifyProp = false;
    // Both the kind's ProcID and the code have to match: the right code under kind 13 deletes
    // nothing. Under kind 12 the coefficient goes, but the kind stays in KoefProc with an empty
    // list.
    p.DeleteKoefProc(13, QStringLiteral("KP"));
    EXPECT_TRUE(a.DeletedKoefProc.empty());
    p.DeleteKoefProc(12, QStringLiteral("KP"));
    EXPECT_EQ(a.DeletedKoefProc, std::vector<QString>{QStringLiteral("12/KP")});
    EXPECT_EQ(p.KoefProc->GetCount(), 1);
    EXPECT_EQ(p.KoefProc->GetItem(0)->Koef.GetCount(), 0);
    EXPECT_TRUE(p.ModifyProp); // stored with the properties

    // The signature lines of the project's printed form into each estimate.
    a.PrintKind = 1;
    p.getCurrentPrintOpt()->Podpis->Item(0)->Name[0] = QStringLiteral("Іванов");
    // Cleared after the name is set, so that the marks come from SingsFillDown, which marks both
    // estimates.
    a.StateDoc = b.StateDoc = 0;
    p.SingsFillDown();
    EXPECT_EQ(a.getCurrentPrintOpt()->Podpis->Item(0)->Name[0], QStringLiteral("Іванов"));
    EXPECT_EQ(a.StateDoc, 2);
    EXPECT_EQ(b.StateDoc, 2);

    // Coefficient digits reach the estimates by price collections only.
    struct TDigits : TStubSmeta {
        using TStubSmeta::TStubSmeta;
        void set_DigCountKoef(uint8_t v) override { Got = v; }
        // The setter takes an unsigned byte and can never store -1, so this starting value means
        // that it was not called.
        int Got = -1;
    };
    auto base = std::make_unique<TDigits>(&p, tdBase);
    auto manual = std::make_unique<TDigits>(&p, tdManual);
    // Taken before the pointers are moved away. They stay valid because the project then owns the
    // same objects.
    TDigits &baseRef = *base, &manualRef = *manual;
    p.Add(std::move(base));
    p.Add(std::move(manual));
    p.set_DigCountKoef(3);
    EXPECT_EQ(p.get_DigCountKoef(), 3);
    EXPECT_EQ(baseRef.Got, 3);
    EXPECT_EQ(manualRef.Got, -1);
}

TEST_F(ProjectTest, NamesAndOrganisations)
{
    TCollSmetaDocument p;
    p.set_NamePodryad(QStringLiteral("ТОВ \"Проєкт\""));
    EXPECT_EQ(p.PodryadComp->FullName, QStringLiteral("ТОВ \"Проєкт\""));
    // Gives the organisation an identity, so that its clearing shows: a blank name has to reset ID
    // to -1 as well as empty FullName.
    p.PodryadComp->ID = 4;
    // Blanks only: the organisation is cleared, the blanks are the name.
    p.set_NamePodryad(QStringLiteral("   "));
    EXPECT_EQ(p.get_NamePodryad(), QStringLiteral("   "));
    EXPECT_EQ(p.PodryadComp->ID, -1);
    EXPECT_TRUE(p.PodryadComp->FullName.isEmpty());
    p.set_NameZakaz(QStringLiteral("Замовник"));
    EXPECT_EQ(p.ZakazComp->FullName, QStringLiteral("Замовник"));
    p.set_NameExpert(QStringLiteral("Експертиза"));
    EXPECT_EQ(p.get_NameExpert(), QStringLiteral("Експертиза"));
    p.set_NameExpert(QString());
    EXPECT_TRUE(p.get_NameExpert().isEmpty());

    TCompany other;
    other.FullName = QStringLiteral("Інша");
    other.ID = 9;
    p.set_ZakazComp(&other);
    EXPECT_EQ(p.get_ZakazComp()->ID, 9);
    // The setter copies the values into the project's own organisation object, so the caller keeps
    // ownership of other and may destroy it.
    EXPECT_NE(p.get_ZakazComp(), &other);

    // What only estimates fill answers empty on the project.
    EXPECT_TRUE(p.get_SummaAll().isEmpty());
    EXPECT_TRUE(p.get_Vidzatrat().isEmpty());
    EXPECT_TRUE(p.CanEditModifyKoef());
    EXPECT_EQ(p.get_CodeSelf(), p.Guid);
}

// Each setter of a stored value marks the blob that holds it, so that the
// next save writes it.
TEST_F(ProjectTest, SettersMarkTheBlobTheyChange)
{
    enum Blob { Prop, Koef, DopZat, PrnOpt, DCena };
    // The lambdas in the table capture these three by reference and run only in the loop below, so
    // they must be declared in the scope that encloses both.
    TCollNalog taxes;
    TCollDopZatrati lines;
    TCollKoefficent byKind(QStringLiteral("К"));
    struct Case {
        const char *what;
        std::function<void(TCollSmetaDocument &)> set;
        // The complete set of flags the setter may raise: the loop also fails on a flag that is
        // raised but not listed. For example, set_Nalog marks the properties but not the
        // additional costs, while set_KoefVZ marks two blobs.
        std::vector<Blob> blobs;
    } cases[] = {
        {"Name", [](auto &p) { p.set_Name(QStringLiteral("Н")); }, {Prop}},
        {"Num", [](auto &p) { p.set_Num(QStringLiteral("1")); }, {Prop}},
        {"NameStrojka", [](auto &p) { p.set_NameStrojka(QStringLiteral("Н")); }, {Prop}},
        {"AdresObj", [](auto &p) { p.set_AdresObj(QStringLiteral("А")); }, {Prop}},
        {"NumZak", [](auto &p) { p.set_NumZak(QStringLiteral("З")); }, {Prop}},
        {"DopDate", [](auto &p) { p.set_DopDate(QStringLiteral("Д")); }, {Prop}},
        {"NamePodryad", [](auto &p) { p.set_NamePodryad(QStringLiteral("П")); }, {Prop}},
        {"NameExpert", [](auto &p) { p.set_NameExpert(QStringLiteral("Е")); }, {Prop}},
        {"LangPrn", [](auto &p) { p.set_LangPrn(1); }, {Prop}},
        {"DigCount", [](auto &p) { p.SetDigCount(2); }, {Prop}},
        {"DigCountKoef", [](auto &p) { p.set_DigCountKoef(3); }, {Prop}},
        {"IsDigCountKoef", [](auto &p) { p.set_IsDigCountKoef(false); }, {Prop}},
        {"stage", [](auto &p) { p.set_StadSmetaID(1); }, {Prop}},
        {"KoefIndexDiscr", [](auto &p) { p.set_KoefIndexDiscr(QStringLiteral("І")); }, {Prop}},
        {"taxes", [&](auto &p) { p.set_Nalog(&taxes); }, {Prop}},
        {"KoefVZ", [&](auto &p) { p.set_KoefVZ(&byKind); }, {Prop, Koef}},
        {"DopZat", [&](auto &p) { p.set_DopZat(&lines); }, {DopZat}},
        {"PrnOpt", [](auto &p) { p.set_PrnOpt(PrintDocDef); }, {PrnOpt}},
        {"printed form", [](auto &p) { p.setPrintCurFormInt(0); }, {PrnOpt}},
        {"CheckKoeffDCInRasc", [](auto &p) { p.SetCheckKoeffDCInRasc(true); }, {Prop}},
        {"TypeDC", [](auto &p) { p.SetTypeDC(1); }, {Prop, DCena}},
        {"version", [](auto &p) { p.SetVer(2); }, {Prop, DCena}},
        {"property grid", [](auto &p) { p.SetPropByNum(7, QStringLiteral("З-1")); }, {Prop}},
    };
    for (const Case &c : cases) {
        // A fresh project for each row, so that no flag is left over from the previous setter.
        TCollSmetaDocument p;
        c.set(p);
        const std::vector<Blob> &b = c.blobs;
        auto has = [&b](Blob x) { return std::find(b.begin(), b.end(), x) != b.end(); };
        EXPECT_EQ(p.StateDoc, 2) << c.what;
        EXPECT_EQ(p.ModifyProp, has(Prop)) << c.what;
        EXPECT_EQ(p.ModifyKoef, has(Koef)) << c.what;
        EXPECT_EQ(p.ModifyDopZat, has(DopZat)) << c.what;
        EXPECT_EQ(p.ModifyPrnOpt, has(PrnOpt)) << c.what;
        EXPECT_EQ(p.ModifyDCena, has(DCena)) << c.what;
        EXPECT_TRUE(p.IsModify()) << c.what;
    }
    // Setting what is already there changes nothing.
    TCollSmetaDocument same;
    same.set_Name(QString());
    same.SetDigCount(0);
    same.set_LangPrn(0);
    same.SetVer(0);
    same.SetCheckKoeffDCInRasc(false);
    EXPECT_FALSE(AnyFlag(same));
    // Clear keeps the contract price's flag only.
    same.SetTypeDC(1);
    same.set_DopZat(&lines);
    same.Clear();
    EXPECT_TRUE(same.ModifyDCena);
    EXPECT_FALSE(same.ModifyProp || same.ModifyDopZat || same.StateDoc);
}

TEST_F(ProjectTest, PropertiesByNumber)
{
    // The interface language is Ukrainian while LangPrn stays 0, so property 11 shows the printing
    // language, Russian, under its Ukrainian name.
    ScopedLanguage language(QStringLiteral("uk"));
    TCollSmetaDocument p;
    p.set_NameStrojka(QStringLiteral("Школа"));
    p.set_StadSmetaID(2);
    p.SetDigCount(2);
    QString name, value;
    struct Shown {
        int num;
        QString value;
    } shown[] = {
        {0, QStringLiteral("Проект")},         {1, QStringLiteral("Школа")},
        {2, QString()},                        {4, p.Prilog},
        {10, QStringLiteral("2")},             {11, QStringLiteral("Російська")},
        {12, QStringLiteral("НДС 20%")},       {25, QStringLiteral("ДСТУ Б Д.1.1-7:2013")},
    };
    for (const Shown &s : shown) {
        EXPECT_TRUE(p.GetPropByNum(s.num, name, value)) << s.num;
        EXPECT_EQ(name, ListSmetaProp[0][size_t(s.num)]) << s.num;
        EXPECT_EQ(value, s.value) << s.num;
    }
    // value still holds the text of the previous property, so finding it empty proves that the
    // call clears it for a hidden property instead of leaving the old result.
    for (int hidden : {5, 6, 9, 13, 24, 26, 32}) {
        EXPECT_FALSE(p.GetPropByNum(hidden, name, value)) << hidden;
        EXPECT_TRUE(value.isEmpty());
    }
    EXPECT_FALSE(p.GetPropByNum(40, name, value));
    EXPECT_EQ(name, QStringLiteral("###"));
    EXPECT_TRUE(value.isEmpty());
    // Only 1 to 8 count as editable, yet SetPropByNum below also accepts 0, 10, 11, 12 and 25. The
    // answer is therefore a hint for the caller and does not restrict the setter.
    for (int num = 0; num < SmetaPropCount; ++num)
        EXPECT_EQ(p.GetCanEditByNum(num), num >= 1 && num <= 8) << num;

    // Setting by number.
    EXPECT_EQ(p.SetPropByNum(6, QStringLiteral("01.02.2024")), QString());
    EXPECT_EQ(p.DopDate, QStringLiteral("01.02.2024"));
    EXPECT_EQ(p.SetPropByNum(0, QStringLiteral("Рабочая документация")), QString());
    EXPECT_EQ(p.StadSmeta, 0);
    EXPECT_EQ(p.SetPropByNum(11, QStringLiteral("українська ")), QString());
    EXPECT_EQ(p.LangPrn, 1);
    p.SetPropByNum(11, QStringLiteral("English"));
    EXPECT_EQ(p.LangPrn, 1);
    EXPECT_EQ(p.SetPropByNum(10, QStringLiteral("3")), QString());
    EXPECT_EQ(p.FDigCount, 3);
    EXPECT_THROW(p.SetPropByNum(10, QStringLiteral("три")), EInvalid);
    EXPECT_EQ(p.FDigCount, 3);
    EXPECT_EQ(p.SetPropByNum(25, QStringLiteral("ДСТУ Б Д.1.1-7:2013 Зміна №1")), QString());
    EXPECT_EQ(p.get_TypeSmeta(), 2);

    // The tax system by name: the variant and its lines.
    EXPECT_EQ(p.SetPropByNum(12, QStringLiteral("Єдиний податок 5%")), QString());
    EXPECT_EQ(p.Nalogs->GetActiveName(0), QStringLiteral("Единый налог 5%"));
    EXPECT_GE(p.DopZat->GetIndexByNameVar(QStringLiteral("ЕН5")), 0);
    EXPECT_TRUE(p.ModifyDopZat);
    const int lines = p.DopZat->GetCount();
    // Cleared to show that even a rejected name marks the project as changed, although the tax
    // variant and the number of lines stay the same.
    p.StateDoc = 0;
    EXPECT_EQ(p.SetPropByNum(12, QStringLiteral("Податок на розкіш")),
              Tr(QStringLiteral("Ошибка при установке системы налогообложения")));
    EXPECT_EQ(p.Nalogs->GetActiveName(0), QStringLiteral("Единый налог 5%"));
    EXPECT_EQ(p.DopZat->GetCount(), lines);
    EXPECT_EQ(p.StateDoc, 2);

    struct Lang {
        const char16_t *text;
        int lang;
    } langs[] = {{u"Русский", 0}, {u" російська", 0}, {u"УКРАИНСКИЙ", 1}, {u"українська ", 1}, {u"Укр", -1}};
    // Case and outer blanks do not matter, even for Cyrillic, but the whole word is needed: "Укр"
    // gives -1. Method names are stricter, since their Cyrillic letters must match in case.
    for (const Lang &l : langs)
        EXPECT_EQ(TCollSmetaDocument::GetLangPrnFromString(QString::fromUtf16(l.text)), l.lang);
}

TEST_F(ProjectTest, PrintedFormOfTheProject)
{
    TCollSmetaDocument p;
    TPrintDoc &opt = *p.getCurrentPrintOpt();
    // Each form takes two neighbouring entries, one per language, so four entries make two forms.
    // Form 1 in language 1 is entry 1 * 2 + 1 = 3, "Ф2 ua"; form 2 does not exist, so setting it
    // is ignored and marks nothing. The stored -1 reads as form 0.
    opt.PrintFormList = QStringList{"Ф1", "Ф1 ua", "Ф2", "Ф2 ua"};
    opt.PrintFormNum = -1;
    EXPECT_EQ(p.getPrintCurFormInt(), 0);
    EXPECT_EQ(p.getPrintCurFormStr(), QStringLiteral("Ф1"));
    p.setPrintCurFormInt(2);
    EXPECT_EQ(p.getPrintCurFormInt(), 0);
    EXPECT_FALSE(p.ModifyPrnOpt);
    p.setPrintCurFormInt(1);
    p.LangPrn = 1;
    EXPECT_EQ(p.getPrintCurFormStr(), QStringLiteral("Ф2 ua"));
    EXPECT_EQ(p.getPrintFormStr(5, 0), QString());
    EXPECT_TRUE(p.ModifyPrnOpt);
    opt.PrintFormList.clear();
    EXPECT_EQ(p.getPrintCurFormInt(), -1);
    EXPECT_EQ(p.getPrintCurFormStr(), QString());
}

// A new project takes the user's defaults; DefaultReset brings the
// built-in ones.
TEST_F(ProjectTest, SettingsCopies)
{
    TCollSmetaDocument source;
    source.Prilog = QStringLiteral("Додаток 3");
    source.StadSmeta = 1;
    source.LangPrn = 1;
    source.FDigCount = 2;
    // Inverted rather than set to a fixed value, so that the source differs from the default
    // whatever the default is, and a missed copy shows.
    source.PrintOpt->Item(2)->IsPrintNote = !source.PrintOpt->Item(2)->IsPrintNote;
    source.Nalogs->SetCurrentIndex(3);
    source.DopZat->Add(std::make_unique<TDopZatrati>());
    source.DopZat->GetItem(0)->SetNameVar(QStringLiteral("ПП1"));
    auto k = std::make_unique<TKoefficent>();
    k->Code = QStringLiteral("VZ-1");
    source.KoefVZ->Add(std::move(k));
    source.PodryadComp->FullName = QStringLiteral("не копіюється");

    TCollSmetaDocument p;
    p.AssignFromIps(&source);
    EXPECT_EQ(p.Prilog, QStringLiteral("Додаток 3"));
    EXPECT_EQ(p.StadSmeta, 1);
    EXPECT_EQ(p.LangPrn, 1);
    EXPECT_EQ(p.FDigCount, 2);
    EXPECT_EQ(p.PrintOpt->Item(2)->IsPrintNote, source.PrintOpt->Item(2)->IsPrintNote);
    EXPECT_EQ(p.Nalogs->GetCurrentIndex(), 3);
    EXPECT_EQ(p.DopZat->GetItem(0)->NameVar(), QStringLiteral("ПП1"));
    EXPECT_GE(p.KoefVZ->GetInedxByGuid(QStringLiteral("VZ-1")), 0);
    // The coefficient was put only into the source's KoefVZ, so finding it here shows that
    // AssignFromIps also adds the KoefVZ coefficients to the project's general list.
    EXPECT_GE(p.Koeff->GetInedxByGuid(QStringLiteral("VZ-1")), 0);
    EXPECT_TRUE(p.PodryadComp->FullName.isEmpty());
    EXPECT_TRUE(p.ModifyProp && p.ModifyKoef && p.ModifyDopZat && p.ModifyPrnOpt);

    p.DefaultReset();
    EXPECT_EQ(p.LangPrn, 0);
    EXPECT_EQ(p.FDigCount, 0);
    // Comparing the saved forms covers all the stored print options at once, not just the note
    // flag changed above.
    EXPECT_EQ(Saved(*p.PrintOpt), Saved(*PrintDocDef));
    // The expected index comes from a newly made tax list instead of a written number, so the
    // check follows the built-in default if it changes. The next check ties the additional costs
    // to that same variant by the number of lines.
    EXPECT_EQ(p.Nalogs->GetCurrentIndex(), TCollNalog().GetCurrentIndex());
    EXPECT_EQ(p.DopZat->GetCount(), p.Nalogs->GetItem(p.Nalogs->GetCurrentIndex())->CollDZ.GetCount());
}

} // namespace
