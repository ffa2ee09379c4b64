// The estimate base: its defaults, header texts and dirty flags, the
// published variables, the choice of printed forms, settings copies and the
// printed kind names.

#include "SmetaTestSupport.h"
#include "UClassAct.h"
#include "UClassKoefficientDC.h"
#include "UClassProcent.h"
#include "UClassSmetaStadii.h"

namespace {

// The fixture adds nothing of its own; estimates are built inside the tests, on a project, on a
// null project or as TStubSmeta when a document kind is needed.
class SmetaDocumentTest : public SmetaTest {};

// Reads a published number by name. The function returns a value, so it uses EXPECT_TRUE: a
// missing name is reported with its text and the test goes on.
double Var(const Parametr &prm, const QString &name)
{
    // The start value -1 differs from the amounts compared below, so a variable that was not found
    // fails the comparison as well.
    double v = -1;
    EXPECT_TRUE(prm.get(name, v)) << name.toStdString();
    return v;
}


TEST_F(SmetaDocumentTest, NewEstimate)
{
    TCollSmetaDocument project;
    // Set before the estimate is built, because its constructor is what takes the text over from
    // the project.
    project.Prilog = QStringLiteral("Додаток 5");
    TSmetaDocument smeta(&project);
    EXPECT_EQ(smeta.DopNum, QStringLiteral(" "));
    EXPECT_EQ(smeta.Prilog, QStringLiteral("Додаток 5"));
    EXPECT_EQ(smeta.DocVer, 1);
    EXPECT_EQ(smeta.FStadSmeta, 0);
    EXPECT_EQ(smeta.FDigCount, 0);
    EXPECT_EQ(smeta.StateDoc, 0);
    EXPECT_EQ(smeta.TypeSmeta, -1);
    EXPECT_EQ(smeta.Project, &project);
    EXPECT_EQ(smeta.Stadii->Count(), StadiiViewCount);
    // The contract-price coefficients of the project's contract type.
    EXPECT_EQ(smeta.GetKoeffDC()->TypeKoefDC(), 0);
    EXPECT_GT(smeta.GetKoeffDC()->GetCount(), 0);
    // Proj() refers to the project through its interface, so the pointer is cast to that same
    // interface before the addresses are compared.
    EXPECT_EQ(&smeta.GetKoeffDC()->Proj(), static_cast<IDogovorCenaProject *>(&project));
    // Settings asked of the project.
    project.FDigCountKoef = 3;
    // The project changes after the estimate was built and the estimate's answers follow, so these
    // getters read the project and not a copy taken at construction.
    project.FisDigCountKoef = false;
    EXPECT_EQ(smeta.get_DigCountKoef(), 3);
    EXPECT_FALSE(smeta.get_IsDigCountKoef());
    EXPECT_EQ(smeta.get_DopZat(), project.DopZat.get());
    project.FTypeSmeta = 4;
    EXPECT_EQ(smeta.GetTypeDSTU(), 4);

    // Without a project the getters must not dereference it and answer with fixed values: 5
    // digits, the flag set, no cost lines, type 0.
    TSmetaDocument orphan(nullptr);
    EXPECT_EQ(orphan.get_DigCountKoef(), 5);
    EXPECT_TRUE(orphan.get_IsDigCountKoef());
    EXPECT_EQ(orphan.get_DopZat(), nullptr);
    EXPECT_EQ(orphan.GetTypeDSTU(), 0);
}

TEST_F(SmetaDocumentTest, HeaderTextsAndDirtyFlags)
{
    TSmetaDocument smeta(nullptr);
    // set_NameStrojka and set_Name write one shared text; it is set through one pair and read
    // through the other, in both directions.
    smeta.set_NameStrojka(QStringLiteral("Проєкт"));
    EXPECT_EQ(smeta.get_Name(), QStringLiteral("Проєкт"));
    // A changed header text sets two marks together: StateDoc becomes 2 and ParamModify true.
    EXPECT_EQ(smeta.StateDoc, 2);
    EXPECT_TRUE(smeta.ParamModify);
    smeta.set_Name(QStringLiteral("Вишукування"));
    EXPECT_EQ(smeta.get_NameStrojka(), QStringLiteral("Вишукування"));

    // ModifyPrnOpt and ModifyProp are one flag.
    smeta.set_ModifyPrnOpt(false);
    EXPECT_FALSE(smeta.get_ModifyProp());
    smeta.set_ModifyProp(true);
    EXPECT_TRUE(smeta.get_ModifyPrnOpt());
    // The base drops this flag: the setter is accepted, but the getter still answers false.
    smeta.set_ModifyDopZat(true);
    EXPECT_FALSE(smeta.get_ModifyDopZat());

    // Each setter of a stored value marks the properties changed; setting
    // the same value marks nothing.
    struct Case {
        const char *what;
        // The setter under test, held as a function so that setters with different signatures fit
        // one table.
        std::function<void(TSmetaDocument &)> set;
    } cases[] = {
        {"Prilog", [](TSmetaDocument &s) { s.set_Prilog(QStringLiteral("Д")); }},
        {"stage by id", [](TSmetaDocument &s) { s.set_StadSmetaID(2); }},
        {"stage by name", [](TSmetaDocument &s) { s.set_StadSmeta(1, QStringLiteral("Проєкт")); }},
        {"VAT flag", [](TSmetaDocument &s) { s.set_IsNotNDSObject(true); }},
        {"print options", [](TSmetaDocument &s) { s.set_PrnOpt(PrintDocDef); }},
    };
    // A new estimate for each row, since marks left by an earlier setter would hide one that marks
    // nothing.
    for (const Case &c : cases) {
        TSmetaDocument s(nullptr);
        c.set(s);
        EXPECT_EQ(s.StateDoc, 2) << c.what;
        EXPECT_TRUE(s.ParamModify) << c.what;
    }
    TSmetaDocument same(nullptr);
    // The values written here equal those of an estimate without a project: an empty text, stage 0
    // and a false flag. The setters compare before they store.
    same.set_Prilog(QString());
    same.set_StadSmetaID(0);
    same.set_IsNotNDSObject(false);
    same.SetDigCount(2); // follows the project's count: nothing to store
    EXPECT_EQ(same.StateDoc, 0);
    EXPECT_FALSE(same.ParamModify);

    // The stage: SetStadSmeta also moves the percentages, the id setter
    // alone does not.
    TSmetaDocument staged(nullptr);
    // The first argument picks the language of the name. The name in language 0 is found as stage
    // 2, and the same stage reads back in language 1 with the other spelling.
    staged.set_StadSmeta(0, QStringLiteral("Проект"));
    EXPECT_EQ(staged.get_StadSmetaID(), 2);
    EXPECT_EQ(staged.Proc->StadProekt(), 2);
    EXPECT_EQ(staged.get_StadSmeta(1), QStringLiteral("Проєкт"));
    // The estimate is now at stage 1 while Proc stays at 2; code that needs the percentages to
    // follow has to go through the setter by name.
    staged.set_StadSmetaID(1);
    EXPECT_EQ(staged.Proc->StadProekt(), 2);
    // The digit count is handed on to ActTotal, which keeps its own value.
    staged.SetDigCount(3);
    EXPECT_EQ(staged.ActTotal->DigCount(), 3);
}

TEST_F(SmetaDocumentTest, PublishedVariables)
{
    TStubSmeta smeta(nullptr, tdBase);
    // The amounts differ from one another, so a variable filled from the wrong source shows up in
    // the comparison.
    smeta.FSumZP = 1000;
    smeta.Sums[vzNone] = 5;
    smeta.Sums[vzProj] = 800;
    smeta.SumsRub[vzProj] = 80;
    // The first element belongs to no kind of survey and stays out of the total: 10 + 20 + 30 = 60
    // is expected for СУМ_П, and 1 + 2 + 3 = 6 for СУМ_П_БАЗА below.
    smeta.SumsIzsk = {7, 10, 20, 30};
    smeta.SumsRubIzsk = {0, 1, 2, 3};
    auto index = std::make_unique<TKoefficent>();
    index->Level = 2000;
    index->vzK = vzProj;
    index->set_DefValI(1.25);
    index->FValue = 1.25;
    // The list takes ownership of the coefficient, so its fields are filled before the move.
    smeta.Koeff->Add(std::move(index));

    Parametr prm;
    smeta.GetParamsFromDoc(prm);
    // No contract-price coefficient acts: the sum as it is.
    EXPECT_EQ(Var(prm, QStringLiteral("TOTAL_ESTIMATE")), 1000);
    EXPECT_EQ(Var(prm, QStringLiteral("SUM_ESTIMATE")), 1000);
    EXPECT_EQ(Var(prm, QStringLiteral("СУМ_П")), 60);
    EXPECT_EQ(Var(prm, QStringLiteral("СУМ_П.ГФ")), 20);
    EXPECT_EQ(Var(prm, QStringLiteral("СУМ_П_БАЗА")), 6);
    EXPECT_EQ(Var(prm, QStringLiteral("СУМ_П_АВТО.ГД")), 0);
    EXPECT_EQ(Var(prm, QStringLiteral("TOTAL_ESTIMATE.ПР")), 800);
    EXPECT_EQ(Var(prm, QStringLiteral("СМЕТА_РУБ.ПР")), 80);
    // ".___" of the kinds of survey replaces that of the kinds of costs.
    EXPECT_EQ(Var(prm, QStringLiteral("TOTAL_ESTIMATE.___")), 7);
    EXPECT_EQ(Var(prm, QStringLiteral("КОЭФ.ПР")), 1.25);
    // Asked directly and not through Var, which would report the missing name as a failure. Just
    // one coefficient was added, for vzProj, so no variable appears for the other kind.
    double none = 0;
    EXPECT_FALSE(prm.get(QStringLiteral("КОЭФ.ИП"), none));
}

TEST_F(SmetaDocumentTest, PrintedFormChoice)
{
    TStubSmeta smeta(nullptr, tdBase);
    smeta.PrintKind = 1;
    // A reference to the estimate's own print entry, so changes made here act on the estimate at
    // once.
    TPrintDoc &opt = *smeta.getCurrentPrintOpt();
    opt.PrintFormList.clear();
    // The list holds two names per form, language 0 then language 1. Twelve entries make six
    // forms, and form 2 in language 1 is entry 2 * 2 + 1 = 5.
    for (int i = 0; i < 6; ++i)
        opt.PrintFormList << QStringLiteral("Форма %1").arg(i) << QStringLiteral("Форма UA %1").arg(i);
    opt.PrintFormNum = -1;
    EXPECT_EQ(smeta.getPrintFormCount(), 6);
    // Reading has a side effect: the unset number is also written back to the entry, as the next
    // check shows.
    EXPECT_EQ(smeta.getPrintCurFormInt(), 0); // -1 becomes 0
    EXPECT_EQ(opt.PrintFormNum, 0);
    EXPECT_EQ(smeta.getPrintFormStr(2, 1), QStringLiteral("Форма UA 2"));
    EXPECT_EQ(smeta.getPrintFormStr(6, 0), QString());
    EXPECT_EQ(smeta.getPrintFormStr(-1, 0), QString());

    // Valid numbers run from 0 to 5. The setter ignores 6, keeps the old choice and leaves the
    // estimate unmarked.
    smeta.setPrintCurFormInt(6);
    EXPECT_EQ(smeta.getPrintCurFormInt(), 0);
    EXPECT_EQ(smeta.StateDoc, 0);
    smeta.setPrintCurFormInt(5);
    EXPECT_EQ(smeta.getPrintCurFormInt(), 5);
    EXPECT_EQ(smeta.StateDoc, 2);
    EXPECT_TRUE(smeta.ParamModify); // the print options are stored with the properties
    smeta.LangPrn = 1;
    EXPECT_EQ(smeta.getPrintCurFormStr(), QStringLiteral("Форма UA 5"));
    // Written past the setter. A number beyond the list is not corrected as -1 was: it reads as -1
    // and the form name is empty.
    opt.PrintFormNum = 9;
    EXPECT_EQ(smeta.getPrintCurFormInt(), -1);
    EXPECT_EQ(smeta.getPrintCurFormStr(), QString());

    // No kind or no print entry: no forms.
    TSmetaDocument base(nullptr);
    EXPECT_EQ(base.getPrintFormCount(), 0);
    EXPECT_EQ(base.getPrintCurFormInt(), -1);
    // Here PrintKind is set but the document kind is -1, so there is still no print entry to
    // choose from.
    TStubSmeta noKind(nullptr, -1);
    noKind.PrintKind = 1;
    EXPECT_EQ(noKind.getPrintCurFormInt(), -1);
}

TEST_F(SmetaDocumentTest, PropertiesOfTheBase)
{
    TSmetaDocument smeta(nullptr);
    // Filled beforehand to show that a property the base does not know clears both texts.
    QString name = QStringLiteral("x"), value = QStringLiteral("y");
    EXPECT_FALSE(smeta.GetPropByNum(4, name, value));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_TRUE(value.isEmpty());
    EXPECT_FALSE(smeta.GetPropByNum(33, name, value));
    EXPECT_EQ(name, QStringLiteral("###"));
    EXPECT_EQ(TSmetaDocument::PropName(22), QStringLiteral("Наименование сметы (вида проектных или изыскательских работ)"));
    EXPECT_EQ(smeta.SetPropByNum(4, QStringLiteral("z")), QString());
    EXPECT_EQ(smeta.get_SummaAll(), QStringLiteral("0,00"));
    // The fraction is shown as far as the value has it, three digits here, while zero above still
    // gets two.
    smeta.FSummaAll = 1234567.891;
    EXPECT_EQ(smeta.get_SummaAll(), QStringLiteral("1 234 567,891"));
}

TEST_F(SmetaDocumentTest, SettingsCopies)
{
    TCollSmetaDocument project;
    project.LangPrn = 1;
    // Flipped from the value the project started with, so that the copy carries a setting someone
    // changed.
    project.PrintOpt->Item(1)->IsPrintNote = !project.PrintOpt->Item(1)->IsPrintNote;
    TSmetaDocument smeta(&project);
    smeta.AssignFromIps(&project);
    EXPECT_EQ(smeta.LangPrn, 1);
    EXPECT_EQ(smeta.PrintOpt->Item(1)->IsPrintNote, project.PrintOpt->Item(1)->IsPrintNote);
    EXPECT_TRUE(smeta.ParamModify);

    // What an estimate does not keep: none, 0, false, empty; setters do
    // nothing.
    smeta.set_DigCount(3);
    EXPECT_EQ(smeta.get_DigCount(), 0);
    EXPECT_EQ(smeta.get_Nalog(), nullptr);
    EXPECT_EQ(smeta.get_KoefVZ(), nullptr);
    EXPECT_EQ(smeta.get_FSS(), nullptr);
    EXPECT_EQ(smeta.get_PodryadComp(), nullptr);
    smeta.set_IsNotNDSObjectArr(0, true);
    EXPECT_FALSE(smeta.get_IsNotNDSObjectArr(0));
    smeta.set_KoefIndexDiscr(QStringLiteral("індекси"));
    EXPECT_TRUE(smeta.get_KoefIndexDiscr().isEmpty());

    // DefaultReset: the print defaults of every kind.
    smeta.DefaultReset();
    EXPECT_EQ(Saved(*smeta.PrintOpt), Saved(*PrintDocDef));

    // AssignFrom: the source's properties stream, and its project; the
    // coefficients stay.
    TStubSmeta source(&project, tdBase), target(nullptr, tdBase);
    source.Num = QStringLiteral("2-1");
    source.NameStrojka = QStringLiteral("Проєкт");
    source.SetStadSmeta(1);
    // Added to the target alone: a copy that took over the source's list would not leave exactly
    // this one.
    target.Koeff->Add(std::make_unique<TKoefficent>());
    target.AssignFrom(source);
    EXPECT_EQ(target.Num, QStringLiteral("2-1"));
    EXPECT_EQ(target.NameStrojka, QStringLiteral("Проєкт"));
    EXPECT_EQ(target.FStadSmeta, 1);
    EXPECT_EQ(target.Project, &project);
    EXPECT_EQ(target.Koeff->GetCount(), 1);
}

TEST_F(SmetaDocumentTest, PrintedKindNames)
{
    struct Case {
        int typedoc, printKind;
        const char16_t *ru, *ua;
        // These narrow the name within one document kind. They stay -1 where a row does not need
        // them: tdBase gives three different names by smetaKind with the same print kind 1.
        int smetaKind = -1, calc3P = -1, rascheta = -1;
    } cases[] = {
        {tdBase, 1, u"2-П (проект.)", u"2-П (проєкт.)", 0},
        {tdBase, 1, u"2-П (геол.)", u"2-П (геол.)", 1},
        {tdBase, 1, u"2-П", u"2-П", -1},
        {tdManual, 2, u"3-П (ОП)", u"3-П (ОП)", -1, 3},
        {tdSMR, 3, u"СМР", u"БМР"},
        {tdObserve, 6, u"Обслед.", u"Обстеж."},
        {tdASUTP, 7, u"АСУТП", u"АСУТП"},
        {tdExpertiza, 8, u"РСЭ", u"РВЕ"},
        {tdCategory, 9, u"Р КПиКС", u"Р КН(В)"},
        {tdCategory, 9, u"Р КП", u"Р КП", -1, -1, 2},
        {tdAuto, 12, u"Аудит", u"Аудит"},
        {-1, 0, u"1-П", u"1-П"},
    };
    for (const Case &c : cases) {
        TStubSmeta smeta(nullptr, c.typedoc);
        smeta.SmetaKind = c.smetaKind;
        smeta.TypeCalc3P = c.calc3P;
        smeta.TypeRascheta = c.rascheta;
        EXPECT_EQ(TypePrintIntOf(&smeta), c.printKind) << c.typedoc;
        EXPECT_EQ(TypePrintShortOf(&smeta, 0), QString::fromUtf16(c.ru)) << c.typedoc;
        EXPECT_EQ(TypePrintShortOf(&smeta, 1), QString::fromUtf16(c.ua)) << c.typedoc;
    }
    // A null document is accepted and treated like the unknown kind -1 in the last row: print kind
    // 0 and its name.
    EXPECT_EQ(TypePrintIntOf(nullptr), 0);
    EXPECT_EQ(TypePrintShortOf(nullptr, 0), QStringLiteral("1-П"));
}

} // namespace
