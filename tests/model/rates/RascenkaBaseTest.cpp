// The standard rate line's data: creation by kind, the editor's accessors,
// filling from a normative record, and the stored record (every tag, the
// build-0 migration of percentage coefficients, unknown tags, the list
// factory).

#include "RascenkaBaseTestSupport.h"

#include "StrUtilsQV.h"
#include "UClassCollRascenkaParent.h"
#include "UClassIBRascenkaParent.h"
#include "UClassKoefProc.h"
#include "UClassRascenkaRazdel.h"
#include "UtilSaveStream.h"

namespace {

// Drives a standard rate line through its life as data: constructed by kind, edited as text,
// filled from a normative record, saved as a tagged record and read back. Record supplies the
// normative input and FullLine a line whose stored fields are set away from their defaults, so a
// field lost while loading shows up in the comparison. The stream tests save a line, bring the
// stream back to its start and load it into a fresh line, where a build-0 record is also migrated.
// The fixture resets the shared rates context before and after each test and pins the decimal
// comma that the expected number texts rely on.
class RascenkaBaseTest : public StandardLineTest {};

TEST_F(RascenkaBaseTest, NewLineByKind)
{
    for (TRascenkaClassType kind : {tpBase, tpTextPos, tpCalc, tpBaseAx}) {
        TRascenkaBase line(kind);
        // Only the formula kind starts with a formula, and it is held in Russian letters, so the
        // Latin literal has to go through the same conversion before the two can compare equal.
        EXPECT_EQ(line.FFormulaCalc, kind == tpCalc ? ChangeEnglishToRussianLetters(QStringLiteral("A * X")) : QString())
            << int(kind);
        EXPECT_TRUE(line.GetIsCalculate());
        EXPECT_EQ(line.FormatPrn, fmtprCent);
        EXPECT_EQ(line.Interpol_min, 0);
        // -1 stands for "no upper bound" and reads back as an empty text. The lower bound has no
        // such mark and simply starts at 0.
        EXPECT_EQ(line.Interpol_max, -1);
        EXPECT_EQ(line.GetInterpol_Max(), QString());
        EXPECT_EQ(line.Build, 0);
        EXPECT_TRUE(line.FCheckRegionKoef);
    }
    TRascenkaBase line(tpBase);
    // Four of the seven stage coefficients do not start at 1 (k3 0,50, k5 0,60, k6 0,45, k7 0,50),
    // so a calculation that needs neutral stages must set them itself.
    EXPECT_EQ(QStringList({line.GetK1(), line.GetK2(), line.GetK3(), line.GetK4(), line.GetK5(), line.GetK6(),
                           line.GetK7(), line.GetKPred()}),
              QStringList({"1,00", "1,00", "0,50", "1,00", "0,60", "0,45", "0,50", "1,00"}));
}

TEST_F(RascenkaBaseTest, EditorAccessorsParseTolerantly)
{
    TRascenkaBase line(tpBase);
    // The quantity lives in two forms: the number used for calculation and the text as typed.
    // "1,5" gives 1.5, returns unchanged from GetObem and is also kept formatted as "1,50" in
    // ObemSt.
    line.SetObem(QStringLiteral("1,5"));
    EXPECT_EQ(line.GetObemD(), 1.5);
    EXPECT_EQ(line.GetObem(), QStringLiteral("1,5"));
    EXPECT_EQ(line.ObemSt, QStringLiteral("1,50"));
    // Unreadable text replaces the typed form but leaves the number alone, so after this call the
    // line shows a word and still calculates with 1.5.
    line.SetObem(QStringLiteral("много"));
    EXPECT_EQ(line.GetObemD(), 1.5);
    EXPECT_EQ(line.GetObem(), QStringLiteral("много"));

    line.SetA(QStringLiteral("12.5"));
    line.SetB(QStringLiteral("3,25"));
    EXPECT_EQ(line.GetA(), QStringLiteral("12,50"));
    EXPECT_EQ(line.GetB(), QStringLiteral("3,25"));
    // Setters differ on bad input: A falls back to 0, while K1 below keeps its last good value,
    // 1.3. Sharing one parser between them must not level this out.
    line.SetA(QStringLiteral("abc"));
    EXPECT_EQ(line.Get_A(), 0);
    line.SetK1(QStringLiteral("1,3"));
    line.SetK1(QStringLiteral("abc"));
    EXPECT_EQ(line.k1, 1.3);

    line.SetInterpol_Max(QStringLiteral("7.5"));
    EXPECT_EQ(line.Interpol_max, 7.5);
    line.SetInterpol_Max(QStringLiteral("7,5"));
    EXPECT_EQ(line.Interpol_max, 7.5);
    // Blank text clears the upper bound back to -1 rather than 0, which would be a real bound.
    // Point and comma were both accepted as the decimal sign just above.
    line.SetInterpol_Max(QStringLiteral("   "));
    EXPECT_EQ(line.Interpol_max, -1);
    EXPECT_EQ(line.GetInterpol_Max(), QString());
    line.SetInterpol_Min(QStringLiteral("4.5"));
    // The lower bound keeps 4.5 when the new text is not a number, as K1 does.
    line.SetInterpol_Min(QStringLiteral("x"));
    EXPECT_EQ(line.GetInterpol_Min(), QStringLiteral("4,50"));
    // Surrounding blanks are ignored when a number is parsed.
    line.SetInterpolA_A2(QStringLiteral(" 150.5 "));
    line.SetInterpolA_Max2(QString());
    EXPECT_EQ(line.InterpolA_A2, 150.5);
    EXPECT_EQ(line.InterpolA_Max2, -1);
    EXPECT_EQ(line.GetInterpolA_Max2(), QString());

    // Variables are looked up by name and returned as formatted text. The lower bound answers to
    // both the Cyrillic and the Latin spelling, and a name without a value gives an empty string.
    EXPECT_EQ(line.GetVariableValue(QStringLiteral("A2")), QStringLiteral("150,50"));
    EXPECT_EQ(line.GetVariableValue(QStringLiteral("Хмин")), QStringLiteral("4,50"));
    EXPECT_EQ(line.GetVariableValue(QStringLiteral("Xmin")), QStringLiteral("4,50"));
    EXPECT_EQ(line.GetVariableValue(QStringLiteral("Х2")), QString());

    // What the editor may change, by kind and mode.
    EXPECT_FALSE(line.CanEditObosnov());
    EXPECT_TRUE(TRascenkaBase(tpTextPos).CanEditObosnov());
    EXPECT_TRUE(TRascenkaBase(tpCalc).CanEditObosnov());
    EXPECT_TRUE(line.HavePopr());
    EXPECT_FALSE(TRascenkaBase(tpCalc).HavePopr());
    // The mode decides which bound is open for editing: with tpInterpolMin the lower one is, the
    // upper one is not.
    line.SetInterpol(tpInterpolMin);
    EXPECT_TRUE(line.CanEditInterpol_Min());
    EXPECT_FALSE(line.CanEditInterpol_Max());
}

// A normative record of book П1 with every field the line takes.
std::unique_ptr<TIBRascenkaUa> Record(const QString &code)
{
    auto record = std::make_unique<TIBRascenkaUa>();
    record->setObosnov(code);
    // Only the Russian name, index 0, is filled. A line set to language 1 therefore has to fall
    // back to it.
    record->SetName(0, QStringLiteral("Проектирование"));
    record->Size[0] = QStringLiteral("объект");
    record->A = 100;
    record->B = 2;
    record->k1 = 1.1;
    record->k2 = 0.9;
    record->k4 = 0.8;
    record->VidZatrat = vzProj;
    record->MinO = 5;
    record->MaxO = 50;
    record->Sostav[1] = QStringLiteral("склад");
    record->Category[0] = QStringLiteral("категория");
    record->IziskType = tpIzskKamer;
    record->CenaIzisk[2] = 7.5;
    record->AVars->AddVar(QStringLiteral("СУМ_П"));
    record->State = ssPartDeleted;
    record->State_Comment = QStringLiteral("частично");
    record->SetObosnovPrint(1, QStringLiteral("табл. 1"));
    // One percentage item is enough to tell the two forms of AssignFromBase apart, as the line
    // starts with an empty split.
    auto item = std::make_unique<TProcentRasc>();
    item->ID = 3;
    record->Proc->Add(std::move(item));
    return record;
}

TEST_F(RascenkaBaseTest, FillingFromANormativeRecord)
{
    auto record = Record(QStringLiteral("П1-2-3"));
    TRascenkaBase line(tpBase);
    line.setLang(1); // the Ukrainian name is missing: the Russian one stands in
    // The second argument decides whether the percentage split is taken over: false leaves Proc
    // empty, true further down brings the record's single item.
    line.AssignFromBase(*record, false);
    EXPECT_EQ(line.FObosnov, QStringLiteral("П1-2-3"));
    EXPECT_EQ(line.Name, QStringLiteral("Проектирование"));
    EXPECT_EQ(line.NameUser, line.Name);
    EXPECT_EQ(line.Size, QStringLiteral("объект"));
    EXPECT_EQ(line.FA, 100);
    EXPECT_EQ(line.k1, 1.1);
    EXPECT_EQ(line.k4, 0.8);
    EXPECT_EQ(line.MinO, 5);
    // The record's upper limit becomes the line's upper interpolation bound, replacing the -1 of a
    // new line.
    EXPECT_EQ(line.Interpol_max, 50);
    // The kind of costs is kept in the coefficient list, not in a field of the line itself.
    EXPECT_EQ(line.Koeff->vzColl, vzProj);
    EXPECT_EQ(line.CenaIzisk[2], 7.5);
    EXPECT_EQ(line.IziskType, tpIzskKamer);
    EXPECT_TRUE(line.AVars->IsVarExists(QStringLiteral("СУМ_П")));
    EXPECT_EQ(line.State, ssPartDeleted);
    EXPECT_EQ(line.FObosnovPrint[1], QStringLiteral("табл. 1"));
    EXPECT_EQ(line.ClassType, tpBase);
    EXPECT_EQ(line.Proc->GetCount(), 0);
    line.AssignFromBase(*record, true);
    EXPECT_EQ(line.Proc->GetCount(), 1);

    // A record without k4 keeps the default.
    record->k4 = 0;
    // A zero k4 in the record means "not given". Copied as it is, it would wipe out any cost
    // multiplied by it.
    TRascenkaBase noK4(tpBase);
    noK4.AssignFromBase(*record, false);
    EXPECT_EQ(noK4.k4, 1);

    // Survey rates and book ЗК take no stage coefficients.
    for (const auto &[code, vz] : {std::pair{QStringLiteral("И1-1-1"), vzIzisk}, std::pair{QStringLiteral("ЗК1-1-1"), vzProj}}) {
        auto r = Record(code);
        r->VidZatrat = vz;
        TRascenkaBase survey(tpBase);
        survey.AssignFromBase(*r, false);
        // All eight must be exactly 1, which overrides both the record's 1.1, 0.9 and 0.8 and
        // defaults such as 0.5 for k3. The expected list needs round brackets: with braces it
        // would hold the two numbers 8 and 1.
        EXPECT_EQ(QList<double>({survey.k1, survey.k2, survey.k3, survey.k4, survey.k5, survey.k6, survey.k7,
                                 survey.kPredP}),
                  QList<double>(8, 1.0))
            << code.toStdString();
    }

    // Formula rates: by a formula of the record or by the list of codes.
    auto withFormula = Record(QStringLiteral("П1-2-3"));
    // A formula in the record turns the line into tpCalc although it was constructed as tpBase.
    withFormula->FormulaCalc = QStringLiteral("A * X * 2");
    TRascenkaBase formula(tpBase);
    formula.AssignFromBase(*withFormula, false);
    EXPECT_EQ(formula.ClassType, tpCalc);
    EXPECT_EQ(formula.FFormulaCalc, ChangeEnglishToRussianLetters(QStringLiteral("A * X * 2")));
    TRascenkaBase listed(tpBase);
    // No formula is set here, so the code by itself makes the line a formula rate. The temporary
    // record is gone after this statement and only the line is examined.
    listed.AssignFromBase(*Record(QStringLiteral("П62-51-1")), false);
    EXPECT_EQ(listed.ClassType, tpCalc);
    EXPECT_TRUE(TRascenkaBase::IsFormulaRateCode(QStringLiteral("ПЛ160001000500030000")));
    EXPECT_FALSE(TRascenkaBase::IsFormulaRateCode(QStringLiteral("00П1000200030000")));
}

// A line with every stored field different from its default.
std::unique_ptr<TRascenkaBase> FullLine()
{
    auto line = MakeRate(123.5, 4.25, 7, QStringLiteral("П1-2-3"), tpCalc);
    line->Name = QStringLiteral("Имя");
    line->NameUser = QStringLiteral("Имя пользователя");
    line->Size = QStringLiteral("га");
    line->Sostav[0] = QStringLiteral("состав");
    line->Sostav[1] = QStringLiteral("склад");
    line->Category[0] = QStringLiteral("кат");
    line->Category[1] = QStringLiteral("кат. укр");
    line->k1 = 1.1;
    line->k2 = 1.2;
    line->k3 = 1.3;
    line->k4 = 1.4;
    line->k5 = 1.5;
    line->k6 = 1.6;
    line->k7 = 1.7;
    line->kPredP = 1.8;
    line->ObemSt = QStringLiteral("7,00");
    line->ObemUser = 9;
    line->ObemUserSt = QStringLiteral("7");
    line->FSumma = 555.5;
    line->Interpol = tpInterpolA;
    line->Interpol_min = 2;
    line->Interpol_max = 70;
    line->MinO = 1;
    line->MaxO = 80;
    AddKoef(*line, 1.15);
    // SetSplit clears and refills Proc, so it has to run before Proc is handed to CollProc two
    // lines below.
    SetSplit(*line, 60, 40);
    AddPopr(*line, 0, 1.05);
    line->CollProc->Add(*line->Proc);
    line->FIsCalculate = false;
    // Build 1 keeps the loader from migrating. With 0 the loaded copy would come back as build 1
    // and no longer save to the same bytes.
    line->Build = 1;
    line->SetVidIzisk(viEngGeophiz);
    line->Prim = QStringLiteral("примечание");
    line->InExpedition = true;
    line->IziskType = tpIzskLab;
    line->CenaIzisk[0] = 1;
    line->CenaIzisk[3] = 4;
    line->AVars->AddVar(QStringLiteral("СУМ.Б"));
    line->SetFormulaCalc(QStringLiteral("А * Х + 1"));
    line->InterpolA_A2 = 150;
    line->InterpolA_Max2 = 90;
    line->InterpolRascObosnov = QStringLiteral("П1-2-4");
    TCollConstructiv set;
    set.NameColl = QStringLiteral("вариант");
    line->ProjPart->AddItem(set);
    line->FCheckRegionKoef = false;
    line->State = ssDeleted;
    line->State_Comment = QStringLiteral("исключена");
    line->ObemFormula->AddVar(QStringLiteral("Х"), QStringLiteral("Х = Д * 2"));
    line->FObosnovPrint[0] = QStringLiteral("печать");
    line->FObosnovPrint[1] = QStringLiteral("друк");
    line->InterpolRascObosnovPrint = QStringLiteral("вторая");
    line->RascN = 3;
    line->CollRaschet1->AddVar(QStringLiteral("Д"), QStringLiteral("Д = 5"));
    line->ShowAttrib->SetBackColor(0x00112233);
    return line;
}


TEST_F(RascenkaBaseTest, RecordRoundTripOfEveryTag)
{
    auto source = FullLine();
    TMemoryStream stream;
    int calls = 0;
    // The callback is expected once per save and once per load, which makes two calls by the end;
    // the second save passes no callback and adds none.
    const TStreamProgress progress = [&calls](const QString &text, int, int, QString &, int) {
        EXPECT_EQ(text, QStringLiteral("@"));
        ++calls;
    };
    source->SaveToStream(stream, progress);
    EXPECT_EQ(calls, 1);
    QList<uint16_t> expected;
    // The record must hold tags 1 to 29 in ascending order without 19, which the line does not
    // use. A new stored field needs its tag added to this expectation.
    for (uint16_t tag = 1; tag <= 29; ++tag)
        if (tag != 19)
            expected.append(tag);
    // RecordTags rewinds the stream before and after reading, which is why the load below can
    // start without a rewind of its own.
    EXPECT_EQ(RecordTags(stream), expected);

    TRascenkaBase copy(tpCalc);
    copy.LoadFromStream(stream, progress);
    EXPECT_EQ(calls, 2);
    TMemoryStream again;
    copy.SaveToStream(again);
    // Saving the loaded copy must reproduce the first record byte for byte, so a field that is
    // written but not read back is caught if its value differs from the default. A field never
    // written would pass, hence the checks by name.
    EXPECT_EQ(again.Bytes(), stream.Bytes());
    // A few fields by name besides the byte-for-byte comparison.
    EXPECT_EQ(copy.FObosnov, QStringLiteral("П1-2-3"));
    EXPECT_EQ(copy.kPredP, 1.8);
    EXPECT_EQ(copy.InterpolRascObosnov, QStringLiteral("П1-2-4"));
    EXPECT_EQ(copy.Category[1], QStringLiteral("кат. укр"));
    EXPECT_EQ(copy.RascN, 3);
    EXPECT_EQ(copy.State, ssDeleted);
    EXPECT_FALSE(copy.FCheckRegionKoef);
    EXPECT_FALSE(copy.GetIsCalculate());
    EXPECT_EQ(copy.Koeff->vzColl, vzProj);
    EXPECT_EQ(copy.ShowAttrib->GetBackColor(), 0x00112233);
    EXPECT_EQ(copy.GetFormulaCalc(), source->GetFormulaCalc());
}

TEST_F(RascenkaBaseTest, Build0RecordsMigrateTheirPercentageCoefficients)
{
    int ids = 0;
    // Identifiers come from a counter, so the migrated coefficient gets the predictable code ID-1.
    // The lambda refers to a local variable; the fixture resets the context once the test is over.
    RatesContext().NewId = [&ids] { return QStringLiteral("ID-%1").arg(++ids); };
    auto source = MakeRate(100, 2, 10);
    SetSplit(*source, 60, 40);
    // Index 1 is the item with ID 2, the number expected below as ProcID. The first item stays
    // without a coefficient and must not produce an entry.
    TProcentRasc *withKoef = source->Proc->GetItem(1);
    withKoef->KoefFormula = QStringLiteral(" 1.2 ");
    withKoef->SetKoefVal(1.2);
    withKoef->Prim = QStringLiteral("сложность");
    // Migration depends on build 0, so the test stops here if new lines ever start with a higher
    // build.
    ASSERT_EQ(source->Build, 0);
    TMemoryStream stream;
    source->SaveToStream(stream);
    stream.Rewind();

    TRascenkaBase copy(tpBase);
    copy.LoadFromStream(stream);
    EXPECT_EQ(copy.Build, 1);
    ASSERT_EQ(copy.KoefsProc->GetCount(), 1);
    const TKoefProc *kinds = copy.KoefsProc->GetItem(0);
    EXPECT_EQ(kinds->ProcID, 2);
    ASSERT_EQ(kinds->Koef.GetCount(), 1);
    const TKoefficent *koef = kinds->Koef.GetItem(0);
    // The migrated coefficient gets a new identifier as its code, the item's remark as its name in
    // both languages, and the item's value as both current and default value.
    EXPECT_EQ(koef->Code, QStringLiteral("ID-1"));
    EXPECT_EQ(koef->Name[0], QStringLiteral("сложность"));
    EXPECT_EQ(koef->Name[1], QStringLiteral("сложность"));
    EXPECT_EQ(koef->get_Value(), 1.2);
    EXPECT_EQ(koef->get_DefVal(), 1.2);

    // Saved again with build 1: read once more, nothing is added.
    TMemoryStream second;
    copy.SaveToStream(second);
    second.Rewind();
    TRascenkaBase again(tpBase);
    again.LoadFromStream(second);
    EXPECT_EQ(again.KoefsProc->GetItem(0)->Koef.GetCount(), 1);

    // A kind that has an entry already receives the coefficient there; a
    // record without tag 9 is migrated too; unknown tags are skipped.
    auto entry = std::make_unique<TKoefProc>();
    // The entry for kind 2 exists but is empty. After loading there must still be one entry, now
    // with one coefficient, and not a second entry for the same kind.
    entry->ProcID = 2;
    source->KoefsProc->Add(std::move(entry));
    TMemoryStream full;
    source->SaveToStream(full);
    full.Rewind();
    TMemoryStream old;
    {
        // The record is copied tag by tag through the writer's own payload buffer: GetPropertyS
        // fills it and Put writes it out under the same code. Tag 9 is read but not put, so the
        // loader has to treat its absence as build 0.
        TPropertyWriter w(old);
        for (uint16_t code = GetPropertyS(full, w.Payload()); code != END_OF_PROPERTY;
             code = GetPropertyS(full, w.Payload()))
            if (code != 9)
                w.Put(code);
        // Two foreign tags close the record, one inside the range of used numbers and one beyond
        // it, with a text and an integer as content. Neither may disturb the fields checked below.
        w.PutStr(19, QStringLiteral("не наш"));
        w.PutInt32(99, 7);
        w.End();
    }
    old.Rewind();
    TRascenkaBase migrated(tpBase);
    migrated.LoadFromStream(old);
    EXPECT_EQ(migrated.FObosnov, QStringLiteral("П1-1-1"));
    EXPECT_EQ(migrated.Build, 1);
    EXPECT_EQ(migrated.Proc->GetCount(), 2);
    ASSERT_EQ(migrated.KoefsProc->GetCount(), 1);
    EXPECT_EQ(migrated.KoefsProc->GetItem(0)->Koef.GetCount(), 1);
}

TEST_F(RascenkaBaseTest, ListMakesEveryKindFromItsByte)
{
    TCollRascenkaParent list;
    for (TRascenkaClassType kind : {tpBase, tpTextPos, tpCalc, tpBaseAx})
        list.Add(MakeRate(10, 1, 2, QStringLiteral("П1-1-1"), kind));
    auto note = std::make_unique<TRascenkaNote>();
    note->SetHaracter(QStringLiteral("примечание"));
    list.Add(std::move(note));
    // The section owns a nested list, so saving and loading the outer list has to recurse into it.
    auto section = std::make_unique<TRascenkaRazdel>(&list);
    section->CollRasc->Add(MakeRate(1, 1, 1));
    list.Add(std::move(section));

    TMemoryStream stream;
    list.SaveToStream(stream);
    // A stored kind 0 is a standard rate.
    QByteArray bytes = stream.Bytes();
    // Offset 4 is the kind byte of the first item, which was saved as tpBase. Overwriting it with
    // 0 must still give a tpBase line, so the expected kinds stay as they were added.
    bytes[4] = 0;
    TMemoryStream zero(bytes);
    TCollRascenkaParent copy;
    copy.LoadFromStream(zero);
    // Four rates, a note and a section make six. The assertion stops the test before an index
    // could run past a shorter list.
    ASSERT_EQ(copy.Count(), 6);
    const TRascenkaClassType kinds[] = {tpBase, tpTextPos, tpCalc, tpBaseAx, tpNote, tpRazdel};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(copy.GetItem(i)->ClassType, kinds[i]) << i;
    // The right ClassType is not enough: the factory must also create the derived class for this
    // kind.
    EXPECT_NE(dynamic_cast<TRascenkaBaseAx *>(copy.GetItem(3)), nullptr);
    EXPECT_EQ(copy.GetItem(4)->GetHaracter(), QStringLiteral("примечание"));
    EXPECT_EQ(copy.GetItem(5)->GetCollRasc()->Count(), 1);
    // A nested line must point to the section's own list as its parent, not to the outer one.
    EXPECT_EQ(copy.GetItem(5)->GetCollRasc()->GetItem(0)->Parent, copy.GetItem(5)->GetCollRasc());
}

} // namespace
