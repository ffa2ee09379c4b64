/*
 * Pins down how a cost coefficient and the list that holds it are created, stored, copied, shown
 * and ordered. Builders make objects with known fields, Saved turns them into bytes,
 * LoadFromStream reads them back, and ExpectSameStored or Codes compares the outcome. Level is the
 * state that ties the parts together: it moves with KindKoef through the interface setters and
 * decides where Add places an item. Index coefficients, level 2000, are special, since Add puts a
 * new one in front of its group while reading and copying must keep the order they find.
 */
#include "CostsTestSupport.h"
#include "TestSupport.h"
#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "UPIRExceptions.h"

#include <gtest/gtest.h>

namespace {

// Level is written straight to the field, so KindKoef keeps its initial value even for level 500;
// set_LevelI would have changed both.
std::unique_ptr<TKoefficent> MakeKoef(const QString &code, int level, TVidZatrat vz = vzNone)
{
    auto k = std::make_unique<TKoefficent>();
    k->Code = code;
    k->Level = level;
    k->vzK = vz;
    return k;
}

// A coefficient with every stored field away from its default.
TKoefficent FullKoef()
{
    // Value and default value differ on purpose, 1.25 against 1.2, so a reader that swapped them
    // would be noticed. Num and flKoefIsPar stay unset because the plain stream does not carry
    // them.
    TKoefficent k;
    k.Code = QStringLiteral("0E6C2F7A-1C1D-4C43-9A4B-1D2E3F405162");
    k.Name[0] = QStringLiteral("Коэффициент");
    k.Name[1] = QStringLiteral("Коефіцієнт ґ");
    k.PrnName[0] = QStringLiteral("Приказ №1");
    k.PrnName[1] = QStringLiteral("Наказ №1");
    k.Prim = QStringLiteral("прим");
    k.Formula = QStringLiteral("=1+Д");
    k.FValue = 1.25;
    k.FDefVal = 1.2;
    k.TypeKoef = 1;
    k.vzK = vzIziskKamer;
    k.Level = 2000;
    k.KindKoef = 2;
    k.Sbornik = QStringLiteral("00В5");
    k.VarList = {QStringLiteral("Д=0,25"), QStringLiteral("Е=1")};
    k.VarListNames = {QStringLiteral("Д=длина")};
    k.IsCalculate = false;
    k.TypeCalcValue = ktcFormula;
    k.BaseKind = 200;
    k.DocVer = 1;
    k.CodeParent = QStringLiteral("B157A84A-2887-43AD-9927-F3F546D05E86");
    k.FormulaInit = QStringLiteral("1,1");
    return k;
}

void ExpectSameStored(const TKoefficent &a, const TKoefficent &b)
{
    // A field added to the stream needs a line here and a non-default value in FullKoef; otherwise
    // its loss in a round trip goes unnoticed. Doubles are compared exactly, as they are stored in
    // full eight bytes.
    EXPECT_EQ(a.Code, b.Code);
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(a.Name[l], b.Name[l]);
        EXPECT_EQ(a.PrnName[l], b.PrnName[l]);
    }
    EXPECT_EQ(a.Prim, b.Prim);
    EXPECT_EQ(a.Formula, b.Formula);
    EXPECT_EQ(a.FValue, b.FValue);
    EXPECT_EQ(a.FDefVal, b.FDefVal);
    EXPECT_EQ(a.TypeKoef, b.TypeKoef);
    EXPECT_EQ(a.vzK, b.vzK);
    EXPECT_EQ(a.Level, b.Level);
    EXPECT_EQ(a.KindKoef, b.KindKoef);
    EXPECT_EQ(a.Sbornik, b.Sbornik);
    EXPECT_EQ(a.VarList, b.VarList);
    EXPECT_EQ(a.VarListNames, b.VarListNames);
    EXPECT_EQ(a.IsCalculate, b.IsCalculate);
    EXPECT_EQ(a.TypeCalcValue, b.TypeCalcValue);
    EXPECT_EQ(a.BaseKind, b.BaseKind);
    EXPECT_EQ(a.DocVer, b.DocVer);
    EXPECT_EQ(a.CodeParent, b.CodeParent);
    EXPECT_EQ(a.FormulaInit, b.FormulaInit);
}

// A list whose coefficients are not applied inside the rates.
class TOutsideRatesList : public TCollKoefficent {
public:
    TOutsideRatesList() : TCollKoefficent(QStringLiteral("КД")) {}
    bool GetCheckKoeffDCInRasc() const override { return false; }
};

} // namespace

TEST(Koefficent, NewAndCleared)
{
    TKoefficent k;
    EXPECT_EQ(k.get_Value(), 1.0);
    EXPECT_EQ(k.get_DefVal(), 1.0);
    EXPECT_EQ(k.Formula, QStringLiteral("1"));
    EXPECT_TRUE(k.IsCalculate);
    EXPECT_EQ(k.TypeCalcValue, ktcValue);
    EXPECT_EQ(k.GetClassName(), QStringLiteral("TKoefficent"));

    TKoefficent f = FullKoef();
    // These fields are not set by FullKoef. They get non-default values so that surviving Clear
    // can be told apart from being reset.
    f.Num = 7;
    f.State = 1;
    f.ListSb = QStringLiteral("1;2");
    f.flKoefIsPar = true;
    f.KoefIsParType = 2;
    f.Clear();
    EXPECT_EQ(f.Code, QString());
    EXPECT_EQ(f.Formula, QStringLiteral("1"));
    EXPECT_EQ(f.get_Value(), 1.0);
    EXPECT_EQ(f.Level, 0);
    EXPECT_EQ(f.vzK, vzNone);
    EXPECT_EQ(f.BaseKind, 0);
    EXPECT_TRUE(f.IsCalculate);
    EXPECT_TRUE(f.VarList.isEmpty());
    EXPECT_FALSE(f.flKoefIsPar);
    // These survive.
    EXPECT_EQ(f.Num, 7);
    EXPECT_EQ(f.State, 1);
    EXPECT_EQ(f.DocVer, 1);
    // Because FormulaInit survives, a cleared object that is reused still falls back to the old
    // initial formula when it is given an empty one.
    EXPECT_EQ(f.FormulaInit, QStringLiteral("1,1"));
    EXPECT_EQ(f.ListSb, QStringLiteral("1;2"));
    EXPECT_EQ(f.KoefIsParType, 2);
}

TEST(Koefficent, StreamFormOfEveryProperty)
{
    const TKoefficent k = FullKoef();
    const QByteArray bytes = Saved(k);
    const auto props = Properties(bytes);
    // The codes run from 1 to 12 without gaps, so property n is found at index n - 1 in the checks
    // below.
    EXPECT_EQ(PropertyCodes(bytes), (QList<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(props[1].second, Hex("03"));
    // Integers are stored low byte first: D0 07 is 0x07D0, which is 2000.
    EXPECT_EQ(props[2].second, Hex("D0 07 00 00"));
    EXPECT_EQ(props[3].second, Hex("02 00 00 00"));
    // Text is one byte per letter in Windows-1251, and the last line ends with CR LF as well.
    EXPECT_EQ(props[5].second, Hex("C4 3D 30 2C 32 35 0D 0A C5 3D 31 0D 0A")); // Д=0,25 CR LF Е=1 CR LF
    EXPECT_EQ(props[7].second, Hex("00"));
    EXPECT_EQ(props[8].second, Hex("02"));
    // Property 10 packs two 32-bit numbers: C8 is 200 for BaseKind, followed by DocVer 1.
    EXPECT_EQ(props[9].second, Hex("C8 00 00 00 01 00 00 00"));
    // Property 1 ends with value, default value and the 32-bit type.
    EXPECT_EQ(props[0].second.right(20), Hex("00 00 00 00 00 00 F4 3F 33 33 33 33 33 33 F3 3F 01 00 00 00"));

    TKoefficent r;
    TMemoryStream s(bytes);
    r.LoadFromStream(s);
    ExpectSameStored(k, r);
    // The position check shows that reading also consumes the end mark, so that data following in
    // the same stream can be read next.
    EXPECT_EQ(s.Position(), s.Size());

    // Unknown properties are passed over.
    TKoefficent u;
    TMemoryStream su(WithUnknownProperty(bytes));
    u.LoadFromStream(su);
    ExpectSameStored(k, u);

    // A stream cut short fails and keeps what was read.
    TKoefficent c;
    // Three bytes less makes the last read run past the end. The object is not rolled back: a
    // caller that catches the error holds a partly filled coefficient.
    TMemoryStream sc(bytes.left(bytes.size() - 3));
    EXPECT_THROW(c.LoadFromStream(sc), EReadError);
    EXPECT_EQ(c.Code, k.Code);
}

TEST(Koefficent, ReadingRules)
{
    // Only departmental price lists keep their price collection.
    for (const auto &[sbornik, kept] : {std::pair{"00В5", true}, {"00В2000К12", true}, {"1234", false}, {"  ", true}}) {
        TKoefficent k;
        k.Sbornik = QString::fromUtf8(sbornik);
        // The round trip drops "1234" but brings two blanks back unchanged, so a blank text is not
        // treated as a foreign collection.
        TKoefficent r;
        TMemoryStream s(Saved(k));
        r.LoadFromStream(s);
        EXPECT_EQ(r.Sbornik, kept ? k.Sbornik : QString()) << sbornik;
    }

    // Without property 9, or with 0 in it, the formula decides the kind.
    for (const auto &[formula, kind] : {std::pair{"=1+A", ktcFormula}, {"1.1", ktcValue}}) {
        TKoefficent k;
        k.Formula = QString::fromUtf8(formula);
        k.TypeCalcValue = ktcNone;
        TKoefficent r;
        TMemoryStream s(Saved(k));
        r.LoadFromStream(s);
        EXPECT_EQ(r.TypeCalcValue, kind) << formula;

        TMemoryStream without;
        // The stream is rebuilt property by property with number 9 left out. It then needs its end
        // mark and a rewind, in that order, before it can be read.
        for (const auto &p : Properties(Saved(k))) {
            TMemoryStream payload(p.second);
            if (p.first != 9)
                SetPropertyS(payload, without, p.first);
        }
        SetPropertyEnd(without);
        without.Rewind();
        TKoefficent w;
        // The preset kind must not win: for "=1+A" the result is ktcFormula, although the target
        // held ktcValue before reading.
        w.TypeCalcValue = ktcValue;
        w.Num = 42; // not in the stream: kept
        w.LoadFromStream(without);
        EXPECT_EQ(w.TypeCalcValue, kind) << formula;
        EXPECT_EQ(w.Num, 42);
    }
}

TEST(Koefficent, ArchiveForm)
{
    TKoefficent k = FullKoef();
    k.ListSb = QStringLiteral("001;002");
    k.Num = 12;
    TMemoryStream s;
    k.SaveToArchiv(s);
    const auto props = Properties(s.Bytes());
    ASSERT_EQ(props.size(), 4);
    // The archive form nests the complete plain stream as its first property, so a change to the
    // plain format changes the archive too.
    EXPECT_EQ(props[0].second, Saved(k));
    // Num is stored in the archive alone, last, as a 32-bit number: 0C is 12.
    EXPECT_EQ(props[3].second, Hex("0C 00 00 00"));

    TKoefficent r;
    s.Rewind();
    r.LoadFromArchiv(s);
    ExpectSameStored(k, r);
    EXPECT_EQ(r.ListSb, k.ListSb);
    EXPECT_EQ(r.Num, 12);
}

TEST(Koefficent, InterfaceTiesLevelAndKind)
{
    TKoefficent k;
    // Setting the level through the interface adjusts KindKoef: 500 gives 1, and 1000 gives 0
    // again.
    k.set_LevelI(500);
    EXPECT_EQ(k.KindKoef, 1);
    EXPECT_TRUE(k.get_HardFaktI());
    EXPECT_EQ(k.GetGlobalTypeCalc(), 4);
    k.set_LevelI(1000);
    EXPECT_EQ(k.KindKoef, 0);
    k.set_HardFaktI(true);
    EXPECT_EQ(k.Level, 500);
    EXPECT_EQ(k.KindKoef, 1);
    k.set_HardFaktI(false);
    EXPECT_EQ(k.Level, 0);
    EXPECT_EQ(k.KindKoef, 0);
    // Switching the hard factor off resets the level just when it was 500. Level 2000 is left as
    // it is, so an index coefficient does not lose its place.
    k.Level = 2000;
    k.set_HardFaktI(false);
    EXPECT_EQ(k.Level, 2000);

    k.set_TypeCalcValue(ktcFormula);
    // 7 is no known kind and is ignored, so ktcFormula stays; 0 is accepted and means ktcNone.
    k.set_TypeCalcValue(7);
    EXPECT_EQ(k.get_TypeCalcValue(), ktcFormula);
    k.set_TypeCalcValue(0);
    EXPECT_EQ(k.get_TypeCalcValue(), ktcNone);

    k.BaseKind = 201;
    EXPECT_TRUE(k.get_IsFolderI());
    k.BaseKind = 200;
    EXPECT_FALSE(k.get_IsFolderI());
    // An inherited coefficient does not let its name be edited.
    k.flKoefIsPar = true;
    EXPECT_FALSE(k.CanEditName());
    EXPECT_EQ(k.get_LevelI(), 2000);
    EXPECT_EQ(k.get_TpBaseI(), 0);
    EXPECT_EQ(k.get_ASUTPPatrsI(), 0);
}

TEST(Koefficent, EmptyFormulaFallsBack)
{
    ScopedRegionalSettings rs(QChar(','));
    TKoefficent k;
    k.FDefVal = 1.2;
    // A text of blanks counts as empty. With no FormulaInit the default value is written out with
    // two decimals and the regional separator, so 1.2 becomes "1,20".
    k.set_FormulaI(QStringLiteral("  "));
    EXPECT_EQ(k.Formula, QStringLiteral("1,20"));
    // FormulaInit takes precedence over the default value as the fallback, and is used as text
    // without being evaluated.
    k.FormulaInit = QStringLiteral("=A*2");
    k.set_FormulaI(QString());
    EXPECT_EQ(k.Formula, QStringLiteral("=A*2"));
    k.set_FormulaI(QStringLiteral("=B"));
    EXPECT_EQ(k.Formula, QStringLiteral("=B"));
}

TEST(Koefficent, AssignKoefFields)
{
    const TKoefficent src = FullKoef();
    {
        TKoefficent k;
        k.Level = 500;
        // Without a field list everything selected for copying is taken, and the target's own
        // level 500 gives way to the source's 2000.
        k.AssignKoef(src);
        EXPECT_EQ(k.Code, src.Code);
        EXPECT_EQ(k.Formula, src.Formula);
        EXPECT_EQ(k.VarList, src.VarList);
        EXPECT_EQ(k.get_Value(), 1.25);
        EXPECT_EQ(k.get_DefVal(), 1.2);
        EXPECT_EQ(k.Level, 2000);
        EXPECT_EQ(k.DocVer, 0);            // not copied
        EXPECT_EQ(k.FormulaInit, QString()); // not copied
    }
    {
        TKoefficent k;
        k.AssignKoef(src, QStringLiteral("value"));
        EXPECT_EQ(k.get_Value(), 1.25);
        EXPECT_EQ(k.get_DefVal(), 1.0);
        EXPECT_EQ(k.Formula, QStringLiteral("1"));
        // The variables travel with the formula. Copying the value alone leaves both the formula
        // and its variables untouched.
        EXPECT_TRUE(k.VarList.isEmpty());
    }
    {
        TKoefficent k;
        // Several fields can be named in one string, separated by commas; the value is not among
        // them here and stays 1.0.
        k.AssignKoef(src, QStringLiteral("defval,formula"));
        EXPECT_EQ(k.get_Value(), 1.0);
        EXPECT_EQ(k.get_DefVal(), 1.2);
        EXPECT_EQ(k.Formula, src.Formula);
        EXPECT_EQ(k.VarListNames, src.VarListNames);
    }
    {
        // A source bound to a kind of costs makes an index coefficient.
        TKoefficent s;
        s.vzK = vzIziskKamer;
        s.Level = 0;
        TKoefficent k;
        // The copy differs from its source on purpose: level 0 becomes 2000 because the kind of
        // costs is set.
        k.AssignKoef(s);
        EXPECT_EQ(k.Level, 2000);
    }
    TKoefficent k;
    k.Code = QStringLiteral("keep");
    // The message is checked too, hence try and catch instead of EXPECT_THROW. FAIL returns from
    // the function, so it cannot end up in the handler. The code compared afterwards shows that
    // the refusal comes before the target is changed.
    try {
        k.AssignKoef(src, QStringLiteral("name"));
        FAIL() << "no field selected";
    } catch (const EPIRExceptions &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка. Нет поля для обновления!. \nTKoefficent.AssignKoef"));
    }
    EXPECT_EQ(k.Code, QStringLiteral("keep"));
}

TEST(Koefficent, AssignKoefPar)
{
    TKoefficent parent = FullKoef(); // vzK 3
    TKoefficent own;
    own.AssignKoefPar(parent);
    EXPECT_EQ(own.Code, parent.Code);
    // The parent's value 1.25 becomes the default here, not the parent's own default 1.2.
    EXPECT_EQ(own.get_DefVal(), 1.25); // the default becomes the value

    TKoefficent other;
    // The target is bound to a different kind of costs than the parent, so nothing is copied and
    // the code stays empty.
    other.vzK = vzProj;
    other.AssignKoefPar(parent);
    EXPECT_EQ(other.Code, QString());
}

TEST(Koefficent, FromACorrection)
{
    TPopravka p;
    p.Code = QStringLiteral("00ПР000100010001");
    p.Name[0] = QStringLiteral("Поправка");
    p.FValue = 1.3;
    p.FDefVal = 1.1;
    p.Formula = QStringLiteral("1.3");
    p.TypeCalcValue = ktcValue;
    p.VarList = {QStringLiteral("X=1")};
    p.IsCalculate = false;

    TKoefficent k;
    k.AssignFromInterface(p);
    EXPECT_EQ(k.Code, p.Code);
    EXPECT_EQ(k.Name[0], p.Name[0]);
    EXPECT_EQ(k.get_Value(), 1.3);
    EXPECT_EQ(k.get_DefVal(), 1.1);
    EXPECT_EQ(k.Level, 0); // a correction has no level
    EXPECT_EQ(k.KindKoef, 0);
    EXPECT_FALSE(k.IsCalculate);
    EXPECT_EQ(k.VarList, p.VarList);

    // TypeCalc 4 on a correction turns into level 500 and KindKoef 1 on the coefficient. The
    // second assignment into the same object shows that both are worked out afresh.
    p.TypeCalc = 4; // complicating factor
    k.AssignFromInterface(p);
    EXPECT_EQ(k.Level, 500);
    EXPECT_EQ(k.KindKoef, 1);
}

TEST(Koefficent, ShowRules)
{
    struct Case {
        const char *Sbornik;
        TVidZatrat VzK;
        TVidZatrat V;
        const char *S;
        bool Loc;
    };
    // With no collection of its own, an unbound coefficient fits everywhere, while a bound one
    // needs its own kind and an empty list collection. With a departmental collection the leading
    // part must match, so "0АСУ" fits "0АСУ0002" and "0АСУ0001" fits "0АСУ", and a kind that is
    // set must match as well.
    const Case cases[] = {
        {"", vzNone, vzProj, "1234", true},
        {"", vzIzisk, vzIzisk, "", true},
        {"", vzIzisk, vzIzisk, "0001", false}, // bound to a kind, list with a price collection
        {"", vzIzisk, vzProj, "", false},
        {"0АСУ0001", vzNone, vzProj, "0АСУ", true},
        {"0АСУ", vzProj, vzProj, "0АСУ0002", true},
        {"0АСУ", vzProj, vzIzisk, "0АСУ", false},
        {"0АСУ", vzNone, vzProj, "", false},
        {"00В5", vzNone, vzNone, "00В2", false},
    };
    for (const Case &c : cases) {
        TKoefficent k;
        k.Sbornik = QString::fromUtf8(c.Sbornik);
        k.vzK = c.VzK;
        const QString s = QString::fromUtf8(c.S);
        EXPECT_EQ(k.CanShowLoc(30, c.V, s), c.Loc) << c.Sbornik << " " << c.S;
        EXPECT_EQ(k.CanShowInGrid(30, c.V, s), c.Loc);
        // A first argument of 0 skips the kind and collection rules, so even the rows that are
        // refused for 30 are shown.
        EXPECT_TRUE(k.CanShowInGrid(0, c.V, s));
        EXPECT_EQ(k.CanShow(30, c.V, s), c.Loc);
        EXPECT_TRUE(k.CanShow(0, c.V, s));
        // Switching the coefficient off outranks the exemption for 0. This comes last in the loop
        // because it alters the object the earlier checks rely on.
        k.IsCalculate = false;
        EXPECT_FALSE(k.CanShow(0, c.V, s));
    }

    // The holding list decides whether its coefficients show at all.
    TOutsideRatesList dc;
    // The item asks its holding list through Parent, so adding it to this list is enough to hide
    // it, even with 0 as the first argument.
    dc.Add(std::make_unique<TKoefficent>());
    EXPECT_FALSE(dc.GetItem(0)->GetCheckKoeffDCInRasc());
    EXPECT_FALSE(dc.GetItem(0)->CanShow(0, vzNone, QString()));
    TCollKoefficent plain(QStringLiteral("К"));
    plain.Add(std::make_unique<TKoefficent>());
    EXPECT_TRUE(plain.GetItem(0)->CheckKoeffDCInRasc());

    TKoefficent idx;
    idx.vzK = vzProj;
    // A bound coefficient is an index when the kind matches; an unbound one needs its collection
    // to match, and then the kind passed in does not matter.
    EXPECT_TRUE(idx.IsKoefIndex(vzProj, QString()));
    EXPECT_FALSE(idx.IsKoefIndex(vzIzisk, QStringLiteral("0АСУ")));
    idx.vzK = vzNone;
    idx.Sbornik = QStringLiteral("0АСУ");
    EXPECT_FALSE(idx.IsKoefIndex(vzProj, QString()));
    EXPECT_TRUE(idx.IsKoefIndex(vzProj, QStringLiteral("0АСУ0003")));
}

TEST(Koefficent, DepartmentalCodes)
{
    // Text after the recognised beginning does not matter, so "00Н20001" passes. "0АС" is too
    // short and "0асу" fails because case counts.
    for (const char *code : {"0АСУ", "00Н20001", "0П90", "00В2000П", "0В18", "0ТК7", "00В3000К1"})
        EXPECT_TRUE(TKoefficent::IsKoefVedomstPos(QString::fromUtf8(code))) << code;
    for (const char *code : {"", "1234", "00В1", "0ТК8", "0АС", "00Н1", "0асу"})
        EXPECT_FALSE(TKoefficent::IsKoefVedomstPos(QString::fromUtf8(code))) << code;
}

TEST(Koefficent, DiagnosticText)
{
    ScopedRegionalSettings rs(QChar(','));
    TKoefficent k = FullKoef();
    k.flKoefIsPar = true;
    k.IsCalculate = true;
    const QStringList lines = k.ToString().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.first(), QStringLiteral("TKoefficent") + QString(60, u'=') + QStringLiteral(": "));
    EXPECT_EQ(lines[1], QStringLiteral("Поля предка TKoefPopr:"));
    // Values are written without padding, "1,2" here, unlike the "1,20" that the formula fallback
    // produces.
    EXPECT_TRUE(lines.contains(QStringLiteral("Значення по дефолту: 1,2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Значення: 1,25")));
    const int vars = static_cast<int>(lines.indexOf(QStringLiteral("VarList: ")));
    // indexOf gives -1 for a missing line, and the offsets below would then look at unrelated
    // lines, so the run stops here instead.
    ASSERT_GT(vars, 0);
    EXPECT_EQ(lines[vars + 1], QStringLiteral("Д=0,25"));
    // The offset is 3 because the two variables take up the lines at 1 and 2.
    EXPECT_EQ(lines[vars + 3], QStringLiteral("TKoeffTypeCalc: ktcFormula"));
    EXPECT_EQ(lines[vars + 4], QStringLiteral("flKoefIsPar: True"));
    EXPECT_EQ(lines[vars + 5], QStringLiteral("Відношення до розрахунків: Включений"));
    EXPECT_EQ(lines[vars + 6], QString());
    EXPECT_EQ(lines[vars + 7], QStringLiteral("Свої поля:"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Вид коефіцієнта: ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Тип коефіцієнта: поправка")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Коефіцієнт є в предка (не видаляти): Так")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Вид витрат: vzIziskKamer")));
    EXPECT_EQ(lines.last(), QStringLiteral("Рівень: 2000 - индексный (служебный)"));
    EXPECT_FALSE(k.ToString().endsWith(QStringLiteral("\r\n")));
}

// ---------------------------------------------------------------------------
// Lists

TEST(CollKoefficent, PlacementByLevel)
{
    TCollKoefficent list(QStringLiteral("К"));
    EXPECT_EQ(list.CollName, QStringLiteral("К"));
    EXPECT_TRUE(list.IsPrintNomer);
    // The highest level is added first to show that Add sorts by level and not by time; equal
    // levels keep the order of adding, so a0 stays before d0.
    list.Add(MakeKoef("c1000", 1000));
    list.Add(MakeKoef("a0", 0));
    list.Add(MakeKoef("b500", 500));
    list.Add(MakeKoef("d0", 0));
    EXPECT_EQ(Codes(list), (QStringList{"a0", "d0", "b500", "c1000"}));

    // New index coefficients go in front of the ones already there.
    TCollKoefficent idx(QStringLiteral("К"));
    idx.Add(MakeKoef("zero", 0));
    idx.Add(MakeKoef("A", 2000));
    // The returned index is the place the item was given: B goes in front of A but behind the
    // level 0 item, which is 1.
    EXPECT_EQ(idx.Add(MakeKoef("B", 2000)), 1);
    EXPECT_EQ(Codes(idx), (QStringList{"zero", "B", "A"}));
    // Level 1000 goes between level 0 and the index group, which moves the group to indexes 2 and
    // 3.
    EXPECT_EQ(idx.Add(MakeKoef("x1000", 1000)), 1);
    EXPECT_EQ(idx.GetIndexFirstByLevel(2000), 2);
    EXPECT_EQ(idx.GetIndexLastByLevel(2000), 3);
    EXPECT_EQ(idx.GetIndexLastByLevel(500), -1);

    TCollKoefficent only(QStringLiteral("К"));
    only.Add(MakeKoef("A", 2000));
    // With nothing of a lower level in the list, the front of the index group is the front of the
    // list.
    EXPECT_EQ(only.Add(MakeKoef("B", 2000)), 0);
    EXPECT_EQ(only.Add(MakeKoef("neg", -1)), 0); // below every level: first
    EXPECT_EQ(Codes(only), (QStringList{"neg", "B", "A"}));
    for (int i = 0; i < only.GetCount(); ++i)
        EXPECT_EQ(only.GetItem(i)->Parent, &only);
}

TEST(CollKoefficent, DirectPlacementAndLookUps)
{
    TCollKoefficent list(QStringLiteral("К"));
    list.Add(MakeKoef("a", 0));
    list.Add(MakeKoef("b", 0));
    // AddFirst ignores the level: a level 2000 item lands ahead of level 0 items, which Add would
    // not do.
    EXPECT_EQ(list.AddFirst(MakeKoef("first", 2000)), 0);
    TKoefficent *a = list.GetKoefByGuid(QStringLiteral("a"));
    EXPECT_EQ(list.InsertAfter(MakeKoef("afterA", 0), a), 2);
    TKoefficent stranger;
    // An anchor that is not in this list is no error; the item goes to the end.
    EXPECT_EQ(list.InsertAfter(MakeKoef("end", 0), &stranger), 4);
    EXPECT_EQ(Codes(list), (QStringList{"first", "a", "afterA", "b", "end"}));
    EXPECT_EQ(list.GetItem(2)->Parent, &list);

    EXPECT_EQ(list.GetInedxByGuid(QStringLiteral("b")), 3);
    // Codes are matched with regard to case, so a lower-case and an upper-case code are different
    // items.
    EXPECT_EQ(list.GetInedxByGuid(QStringLiteral("B")), -1);
    EXPECT_EQ(list.GetKoefByGuid(QStringLiteral("none")), nullptr);
    EXPECT_EQ(list.GetGuidByIndex(4), QStringLiteral("end"));
    EXPECT_EQ(list.GetGuidByIndex(5), QString());
    EXPECT_EQ(list.GetItem(-1), nullptr);
    // An index outside the list is ignored. Of the five items, the second call alone removes one,
    // leaving four.
    list.Delete(9);
    list.Delete(0);
    EXPECT_EQ(list.GetCount(), 4);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(CollKoefficent, StreamForm)
{
    TCollKoefficent empty(QStringLiteral("К"));
    EXPECT_EQ(Saved(empty), Hex("00 00 00 00"));
    TMemoryStream none;
    empty.Add(MakeKoef("x", 0));
    // A stream with no bytes at all, not even a count, is accepted and leaves the list empty; the
    // item added before shows that reading clears first.
    empty.LoadFromStream(none);
    EXPECT_EQ(empty.GetCount(), 0);

    TCollKoefficent list(QStringLiteral("К"));
    auto inherited = MakeKoef("inh", 0);
    inherited->flKoefIsPar = true;
    auto changed = MakeKoef("chg", 0);
    changed->flKoefIsPar = true;
    changed->FValue = 1.5;
    list.Add(std::move(inherited));
    list.Add(std::move(changed));
    list.Add(MakeKoef("own", 500));
    const QByteArray bytes = Saved(list);
    // A 32-bit count comes first, then a flag byte before each item. The flag is 0 for the
    // inherited item whose value equals its default.
    EXPECT_EQ(bytes.left(5), Hex("03 00 00 00 00"));
    // The second flag sits after four bytes of count, one flag byte and the first item. It is 1
    // because this inherited item has value 1.5 against a default of 1.
    const int second = 5 + static_cast<int>(Saved(*list.GetItem(0)).size());
    EXPECT_EQ(bytes[second], '\x01');

    TCollKoefficent read(QStringLiteral("К"));
    TMemoryStream s(bytes);
    read.LoadFromStream(s);
    EXPECT_EQ(Codes(read), (QStringList{"inh", "chg", "own"}));
    EXPECT_FALSE(read.GetItem(0)->flKoefIsPar); // not stored
    EXPECT_EQ(read.GetItem(1)->get_Value(), 1.5);

    // A list cut short keeps the items read before the failure.
    TMemoryStream cut(bytes.left(bytes.size() - 4));
    // The cut falls inside the third item, which is not kept, while the two complete ones are. The
    // earlier content of the list is gone by then.
    EXPECT_THROW(read.LoadFromStream(cut), EReadError);
    EXPECT_EQ(Codes(read), (QStringList{"inh", "chg"}));
}

TEST(CollKoefficent, ReadingKeepsTheOrderOfIndexCoefficients)
{
    TCollKoefficent list(QStringLiteral("К"));
    list.Add(MakeKoef("zero", 0));
    list.Add(MakeKoef("A", 2000, vzProj));
    list.Add(MakeKoef("B", 2000, vzProj));
    list.Add(MakeKoef("C", 2000, vzIzisk));
    ASSERT_EQ(Codes(list), (QStringList{"zero", "C", "B", "A"}));

    const QByteArray first = Saved(list);
    QByteArray bytes = first;
    // If reading went through Add, each round would reverse the index group: C, B, A would come
    // back as A, B, C and be right again after two rounds. The order is therefore checked in each
    // round.
    for (int round = 0; round < 3; ++round) {
        TCollKoefficent read(QStringLiteral("К"));
        TMemoryStream s(bytes);
        read.LoadFromStream(s);
        EXPECT_EQ(Codes(read), (QStringList{"zero", "C", "B", "A"})) << "round " << round;
        bytes = Saved(read);
    }
    EXPECT_EQ(bytes, first);

    // Lower levels read after the index group still go in front of it.
    TCollKoefficent mixed(QStringLiteral("К"));
    TMemoryStream m;
    // The stream is written by hand because a list built with Add would already have put level 0
    // in front and could not produce this order.
    m.WriteInt32(3);
    for (const auto &[code, level] : {std::pair{"I1", 2000}, {"I2", 2000}, {"L0", 0}}) {
        m.WriteByte(1);
        MakeKoef(QString::fromUtf8(code), level)->SaveToStream(m);
    }
    m.Rewind();
    mixed.LoadFromStream(m);
    EXPECT_EQ(Codes(mixed), (QStringList{"L0", "I1", "I2"}));

    // A level of no group (damaged data) stays where it was read, at the
    // end, so the list reads back the same every time.
    TCollKoefficent damaged(QStringLiteral("К"));
    for (const auto &[code, level] : {std::pair{"L0", 0}, {"M0", 0}, {"odd", -654311424}})
        damaged.Add(MakeKoef(QString::fromUtf8(code), level));
    ASSERT_EQ(Codes(damaged), (QStringList{"odd", "L0", "M0"}));
    QByteArray stored = Saved(damaged);
    // The first round moves the odd item from the front to the end; the second shows that the
    // order then stays put.
    for (int round = 0; round < 2; ++round) {
        TCollKoefficent read(QStringLiteral("К"));
        TMemoryStream s(stored);
        read.LoadFromStream(s);
        EXPECT_EQ(Codes(read), (QStringList{"L0", "M0", "odd"})) << "round " << round;
        stored = Saved(read);
    }
}

TEST(CollKoefficent, Copies)
{
    TCollKoefficent src(QStringLiteral("К"));
    src.vzColl = vzIzisk;
    src.Sbornik = QStringLiteral("0АСУ");
    src.Add(MakeKoef("k0", 0));
    auto p = MakeKoef("p0", 0);
    // TypeKoef 1 marks a correction, which is what the second argument of AssignCopy and the two
    // block methods sort by.
    p->TypeKoef = 1;
    p->FValue = 1.4;
    src.Add(std::move(p));
    src.Add(MakeKoef("i1", 2000, vzIzisk));

    // Copies keep the order of the index group, whatever its length.
    {
        TCollKoefficent many(QStringLiteral("К"));
        many.AssignCopy(src, 0);
        many.Add(MakeKoef("i0", 2000, vzIzisk)); // a new one goes in front
        ASSERT_EQ(Codes(many), (QStringList{"k0", "p0", "i0", "i1"}));
        TCollKoefficent copy(QStringLiteral("К"));
        // Copying item by item with Add would turn i0, i1 into i1, i0, so two index rows are
        // needed to see the order being kept.
        copy.AssignCopy(many, 0);
        EXPECT_EQ(Codes(copy), (QStringList{"k0", "p0", "i0", "i1"}));
        TCollKoefficent est(QStringLiteral("К"));
        est.Add(MakeKoef("own", 0));
        est.ChangeIndexKoefs(many);
        EXPECT_EQ(Codes(est), (QStringList{"own", "i0", "i1"}));
        EXPECT_EQ(Codes(*many.GetKoefBlock()), (QStringList{"k0", "i0", "i1"}));
    }

    TCollKoefficent dst(QStringLiteral("КД"));
    dst.IsPrintNomer = false;
    dst.Add(MakeKoef("old", 0));
    // Kind and collection are taken from the source, while the list's own name and its
    // IsPrintNomer setting stay. The items are separate objects, not shared ones.
    dst.AssignCopy(src, 0);
    EXPECT_EQ(Codes(dst), (QStringList{"k0", "p0", "i1"}));
    EXPECT_EQ(dst.vzColl, vzIzisk);
    EXPECT_EQ(dst.Sbornik, QStringLiteral("0АСУ"));
    EXPECT_EQ(dst.CollName, QStringLiteral("КД"));
    EXPECT_FALSE(dst.IsPrintNomer);
    EXPECT_NE(dst.GetItem(0), src.GetItem(0));
    // The second argument selects what is copied: 0 takes everything, 1 leaves the corrections
    // out, 2 takes the corrections alone. The old content is replaced in each case.
    dst.AssignCopy(src, 1);
    EXPECT_EQ(Codes(dst), (QStringList{"k0", "i1"}));
    dst.AssignCopy(src, 2);
    EXPECT_EQ(Codes(dst), (QStringList{"p0"}));
    // Source and target are one list here; emptying the target before reading the source would
    // lose p0.
    dst.AssignCopy(dst, 0); // from itself
    EXPECT_EQ(Codes(dst), (QStringList{"p0"}));

    TCollKoefficent est(QStringLiteral("К"));
    est.Add(MakeKoef("own", 0));
    est.Add(MakeKoef("oldIndex", 2000, vzProj));
    // Just the index level is exchanged: oldIndex goes, i1 comes in, and neither own nor the
    // source's level 0 rows are affected.
    est.ChangeIndexKoefs(src);
    EXPECT_EQ(Codes(est), (QStringList{"own", "i1"}));

    const auto block = src.GetKoefBlock();
    EXPECT_EQ(block->CollName, QStringLiteral("К"));
    EXPECT_EQ(Codes(*block), (QStringList{"k0", "i1"}));

    const auto popr = src.GetPoprBlock();
    ASSERT_EQ(popr->GetCount(), 1);
    EXPECT_EQ(popr->GetItem(0)->Code, QStringLiteral("p0"));
    EXPECT_EQ(popr->GetItem(0)->get_Value(), 1.4);
    // A null argument is accepted here, as it is by ConvertPoprInKoef below.
    src.GetPoprBlock(nullptr);

    TCollKoefficent back(QStringLiteral("К"));
    // The trip back restores TypeKoef 1, and TypeCalc 4 yields level 500 with KindKoef 1, although
    // p0 began at level 0. The null call after it adds nothing, so the count stays 1.
    popr->GetItem(0)->TypeCalc = 4;
    back.ConvertPoprInKoef(popr.get());
    back.ConvertPoprInKoef(nullptr);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetItem(0)->TypeKoef, 1);
    EXPECT_EQ(back.GetItem(0)->Level, 500);
    EXPECT_EQ(back.GetItem(0)->KindKoef, 1);
}
