/*
 * Checks how one TDopZatrati line translates its names, assembles its formula, picks its captions,
 * stores itself and takes coefficients. Most tests build a line in memory, call a method or two
 * and compare the resulting text. The stream tests save a line, split the bytes into properties,
 * drop, shorten or cut some of them, and load the result into a fresh line. A line holds two
 * parameter lists, v1 and v2: coefficients are added to v1 as parameters and appear as factors in
 * the formulas of v2. The interface language is state shared between calls, so the test that
 * switches it ends by selecting "uk".
 */
#include "CostsTestSupport.h"
#include "DopzatTestSupport.h"
#include "Translation.h"

#include <algorithm>

namespace {

// The body is empty, so all setup comes from DopzatTest; the separate type only gives these tests
// their own suite name.
class DopzatLineTest : public DopzatTest {};

// ---------------------------------------------------------------------------
// Renaming through the "dz" catalogue

TEST_F(DopzatLineTest, TranslFormulaRenamesOlderNamesWordByWord)
{
    // A word changes only if the catalogue has an entry for it, so ФОТ, ЕН3 and ВЗ come back as
    // they were. ВСЕГО_ has an entry of its own and becomes TOTAL_ESTIMATE_. Text between words
    // must survive exactly, such as the two spaces before the minus sign in the second case.
    struct Case {
        const char16_t *text, *expected;
    } cases[] = {
        {u"ФОТ = ВСЕГО * 49.46 / 100", u"ФОТ = TOTAL_ESTIMATE * 49.46 / 100"},
        {u"НДС = ((ВСЕГО + ЕН3)  - НЕОБЛАГНДС) * 0.2;", u"VAT = ((TOTAL_ESTIMATE + ЕН3)  - EXCLUS_VAT) * 0.2;"},
        // every occurrence, across lines and statements
        {u"ВСЕГО = ВСЕГО + ЕН5;\nВСЕГО_ = ВСЕГО;", u"TOTAL_ESTIMATE = TOTAL_ESTIMATE + ЕН5;\nTOTAL_ESTIMATE_ = TOTAL_ESTIMATE;"},
        // whole words only; numbers and words after a digit stay
        {u"ВСЕГО1 = ВСЕГО.ПР + 0,95ВСЕГО", u"ВСЕГО1 = ВСЕГО.ПР + 0,95ВСЕГО"},
        {u"ВЗ=(ВСЕГО*0,01/0,94)", u"ВЗ=(TOTAL_ESTIMATE*0,01/0,94)"},
        {u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TranslFormula(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected));
}

// The names are data: a Russian interface must rename them just the same,
// or totals would be read under names no line writes.
TEST_F(DopzatLineTest, CatalogueRenamesInEveryInterfaceLanguage)
{
    for (const char *lang : {"uk", "ru"}) {
        UseLanguage(QString::fromLatin1(lang));
        EXPECT_EQ(TrDomain(DomainDz, QStringLiteral("ВСЕГО")), QStringLiteral("TOTAL_ESTIMATE")) << lang;
        EXPECT_EQ(TrDomain(DomainDz, QStringLiteral("ВСЕГО_")), QStringLiteral("TOTAL_ESTIMATE_")) << lang;
        EXPECT_EQ(TrDomain(DomainDz, QStringLiteral("НДС")), QStringLiteral("VAT")) << lang;
        EXPECT_EQ(TrDomain(DomainDz, QStringLiteral("НЕОБЛАГНДС")), QStringLiteral("EXCLUS_VAT")) << lang;
        // A name without an entry comes back unchanged. ВСЕГОЕН2 begins with ВСЕГО but is a
        // different name, so no part of it may be replaced.
        for (const char16_t *kept : {u"ЕН2", u"ЕН3", u"ЕН5", u"ЕН6", u"ВЗ", u"ВСЕГОЕН2", u"ВСЕГОЕН3"})
            EXPECT_EQ(TrDomain(DomainDz, QString::fromUtf16(kept)), QString::fromUtf16(kept)) << lang;
    }
    // The selected language outlives the loop, which ends on "ru". The checks above are EXPECTs,
    // so a mismatch does not skip this call.
    UseLanguage(QStringLiteral("uk"));
}

// SetNameVar translates at once. Assign has to cope with a source that still holds older names, in
// the name as well as in the formula.
TEST_F(DopzatLineTest, NamesAreTranslatedOnAssignmentAndOnLoad)
{
    TDopZatrati d;
    d.SetNameVar(QStringLiteral("НДС"));
    EXPECT_EQ(d.NameVar(), QStringLiteral("VAT"));
    // A line stored with its older name reads back renamed.
    d.FNameVar = QStringLiteral("ВСЕГО_");
    // Writing FNameVar and FFormula directly goes around the setters, which is how the older
    // spelling gets into d at all.
    d.FFormula = QStringLiteral("ВСЕГО_ = ВСЕГО;");
    TDopZatrati copy;
    copy.Assign(d);
    EXPECT_EQ(copy.NameVar(), QStringLiteral("TOTAL_ESTIMATE_"));
    EXPECT_EQ(copy.Formula(), QStringLiteral("TOTAL_ESTIMATE_ = TOTAL_ESTIMATE;"));
}

TEST_F(DopzatLineTest, RenameReplacesWholeNamesOnly)
{
    // Each case renames X to Y. In "A = X1 + X;" the digit continues the first name, so X1 stays,
    // and only the X before the semicolon changes.
    struct Case {
        const char16_t *formula, *expected;
    } cases[] = {
        {u"A = X1 + X;", u"A = X1 + Y;"},
        {u"A = X", u"A = Y"},
        {u"A = X1", u"A = X1"},
        // a name that merely ends in X is another variable
        {u"A = AX + X", u"A = AX + Y"},
        // the per-kind forms follow the variable
        {u"A = X.ПР + X*2", u"A = Y.ПР + Y*2"},
    };
    for (const Case &c : cases) {
        TDopZatrati d;
        // Rename is given just the new name and takes the old one from the line, so the name must
        // be set before the call.
        d.SetNameVar(QStringLiteral("X"));
        d.SetFormula(QString::fromUtf16(c.formula));
        d.Rename(QStringLiteral("Y"));
        EXPECT_EQ(d.Formula(), QString::fromUtf16(c.expected)) << QString::fromUtf16(c.formula).toStdString();
    }
}

// ---------------------------------------------------------------------------
// Formula, default value, decimals, captions

TEST_F(DopzatLineTest, GetFormulaExAddsDefaultAndAutosumStatements)
{
    // The decimal separator comes from regional settings. Pinning it to a point for this scope
    // gives "1.5" in the expected text; under the settings used by the next test the same kind of
    // number is written with a comma.
    ScopedRegionalSettings point(QChar('.'));
    // The statements come in a fixed order: default value, own formula, addition to the total. A
    // zero default is written only when there is no formula, so N gives "N = 0;" while КОМ does
    // not get a second assignment. "X = 1 " has no semicolon, so one is added before the total
    // statement; without it the two statements would run together.
    struct Case {
        const char16_t *name, *formula;
        double def;
        bool autosum;
        const char16_t *expected;
    } cases[] = {
        {u"N", u"", 0, false, u"N = 0;"},
        {u"A", u"A = B;", 1.5, false, u"A = 1.5;A = B;"},
        {u"NAME", u"", 5, true, u"NAME = 5;TOTAL_ESTIMATE = TOTAL_ESTIMATE + NAME;"},
        {u"КОМ", u"КОМ = 0;", 0, true, u"КОМ = 0;TOTAL_ESTIMATE = TOTAL_ESTIMATE + КОМ;"},
        {u"X", u"X = 1 ", 0, true, u"X = 1 ;TOTAL_ESTIMATE = TOTAL_ESTIMATE + X;"},
    };
    for (const Case &c : cases) {
        TDopZatrati d;
        d.SetNameVar(QString::fromUtf16(c.name));
        d.SetFormula(QString::fromUtf16(c.formula));
        d.SetDefVal(c.def);
        d.fl_Autosum = c.autosum;
        EXPECT_EQ(d.GetFormulaEx(), QString::fromUtf16(c.expected));
    }
}

TEST_F(DopzatLineTest, DefaultValueLivesInTheFirstDefaultParameter)
{
    TDopZatrati d;
    // With no default parameter in v1 the value is kept in the line itself.
    d.SetDefVal(7);
    EXPECT_EQ(d.GetDefVal(), 7);
    TItemParam &p = d.v1.AddNew(QStringLiteral("P"), QString(), QString(), QStringLiteral("0"));
    p.IsDefVal = true;
    // The value goes into the parameter as text, with a decimal comma, and into the line's own
    // field too. The last check relies on that second copy: it gets 2.5, not the earlier 7.
    d.SetDefVal(2.5);
    EXPECT_EQ(p.Formula(), QStringLiteral("2,5"));
    // A decimal point is read as well as a comma.
    p.SetFormula(QStringLiteral("4.25"));
    EXPECT_EQ(d.GetDefVal(), 4.25);
    p.SetFormula(QStringLiteral("A + 1")); // not a number: the field answers
    EXPECT_EQ(d.GetDefVal(), 2.5);
}

TEST_F(DopzatLineTest, DigCountOfTheListAppliesThroughTheOwner)
{
    auto line = std::make_unique<TDopZatrati>();
    // The reference is taken before the pointer is moved into the list. The move hands over
    // ownership but leaves the object where it is, so d stays valid while the list holds the line.
    TDopZatrati &d = *line;
    EXPECT_EQ(d.GetDigCount(), 255); // no owner
    EXPECT_TRUE(d.GetIsDigCountProj());
    TCollDopZatrati list;
    list.SetDigCount(3);
    list.Add(std::move(line));
    // The line has no count of its own yet, so it answers with the 3 set on the list.
    EXPECT_EQ(d.GetDigCount(), 3);
    // A count set on the line wins over the list, and GetIsDigCountProj turns false to show that
    // the list's value no longer applies.
    d.SetDigCount(1);
    EXPECT_EQ(d.GetDigCount(), 1);
    EXPECT_FALSE(d.GetIsDigCountProj());
}

TEST_F(DopzatLineTest, CaptionsFallBackToTheOtherLanguage)
{
    TDopZatrati d;
    d.Name[0] = QStringLiteral("Рус");
    // A caption of spaces counts as empty, so language 1 falls back to language 0.
    d.Name[1] = QStringLiteral("  ");
    EXPECT_EQ(d.GetNameByLang(1), QStringLiteral("Рус"));
    EXPECT_EQ(d.GetNameByLang(0), QStringLiteral("Рус"));
    d.Name[0].clear();
    d.Name[1] = QStringLiteral("Укр");
    EXPECT_EQ(d.GetNameByLang(0), QStringLiteral("Укр"));
    // There is no caption slot 2, and such an index gives an empty string instead of falling back.
    EXPECT_EQ(d.GetNameByLang(2), QString());
    // The printable description follows the same rule: set for language 1 only, it also answers
    // for language 0.
    d.SetDescrPrintable(1, QStringLiteral("опис"));
    EXPECT_EQ(d.GetDescrPrintable(0), QStringLiteral("опис"));
}

TEST_F(DopzatLineTest, PercentFormIsRecognised)
{
    // The form looked for is the line's own name, an equals sign, a variable, an asterisk and a
    // number. The number may use a comma or a point, and "/ 100" after it does not change it, so
    // "ВСЕГО * 49.46 / 100" gives 49.46. In the fourth case the statement for Х is passed over and
    // the one that assigns П is used, with the suffix .ПР kept in the variable.
    struct Case {
        const char16_t *name, *formula;
        bool ok;
        const char16_t *variable;
        double percent;
    } cases[] = {
        {u"П", u"П = СУММА * 12,5", true, u"СУММА", 12.5},
        {u"П", u"П = СУММА + 1", false, u"", 0},
        {u"ФОТ", u"ФОТ = ВСЕГО * 49.46 / 100", true, u"TOTAL_ESTIMATE", 49.46},
        {u"П", u"Х = 1; П = ЗП.ПР*3", true, u"ЗП.ПР", 3},
        {u"П", u"П = СУММА", false, u"", 0}, // the run reaches the end
    };
    for (const Case &c : cases) {
        TDopZatrati d;
        d.SetNameVar(QString::fromUtf16(c.name));
        d.SetFormula(QString::fromUtf16(c.formula));
        QString variable;
        double percent = 0;
        EXPECT_EQ(d.GetProcentString(variable, percent), c.ok) << QString::fromUtf16(c.formula).toStdString();
        // The outputs are compared only on success; what they hold after a failed match is not
        // part of the contract tested here.
        if (c.ok) {
            EXPECT_EQ(variable, QString::fromUtf16(c.variable));
            EXPECT_DOUBLE_EQ(percent, c.percent);
        }
    }
}

// ---------------------------------------------------------------------------
// Stored form

// A calculation line with every stored field away from its default.
std::unique_ptr<TDopZatrati> FullLine()
{
    // A field left at its default would hide a loss, because a fresh line would show the same
    // value after loading. When a stored field is added to the class, it needs a non-default value
    // here too.
    auto d = std::make_unique<TDopZatrati>();
    d->Name[0] = QStringLiteral("Имя");
    d->Name[1] = QStringLiteral("Ім'я ґ");
    d->SetNameVar(QStringLiteral("ЛИН"));
    d->SetFormula(QStringLiteral("ЛИН = 1;"));
    d->FormulaDig = QStringLiteral("1#2");
    d->Value = 12.5;
    d->IsCalc = false;
    d->IsLocSmt = true;
    d->IsPrint = false;
    d->AlignLeft = false;
    d->AlignRight = true;
    d->FormatBold = true;
    d->TypeZ = 1;
    // AddNew returns a reference to the parameter inside v1, so the assignments below change the
    // stored parameter and not a copy.
    TItemParam &in = d->v1.AddNew(QStringLiteral("П1"), QStringLiteral("вход"), QStringLiteral("вхід"),
                                  QStringLiteral("2"));
    in.DigCount = 3;
    in.IsDefVal = true;
    in.IsAddKoef = true;
    in.IsAddKoefDz = false;
    in.CanEdit = false;
    in.CanShow = false;
    in.CanShowFormula = false;
    in.CanCalcOdin = false;
    // This flag is written through its field and read back in the stream test through GetIsCalc.
    in.FIsCalc = false;
    in.IsPrint = false;
    in.Summa = 2;
    in.FormulaDig = QStringLiteral(" 2");
    d->v2.AddNew(QStringLiteral("ЛИН"), QString(), QString(), QStringLiteral("П1 * 3"));
    d->KindDZ = 1;
    // The field is written directly because П1 is marked as the default parameter: SetDefVal(3.5)
    // would also replace its formula "2" with "3,5".
    d->FDefVal = 3.5;
    d->fl_Autosum = true;
    d->fl_Specific = true;
    d->NumberPrn = QStringLiteral("7");
    d->NameForPrint[0] = QStringLiteral("печать");
    d->NameForPrint[1] = QStringLiteral("друк");
    d->TypeWizard = 1;
    d->Level = 120;
    d->Num = 4;
    d->NameRaschObosnov[0] = QStringLiteral("обоснование");
    d->NameRaschObosnov[1] = QStringLiteral("обґрунтування");
    d->SetDigCount(4);
    d->Koeff.Add(NewKoef(QStringLiteral("K1"), 1.1));
    d->Obosnov.tpBase = 1;
    d->Obosnov.ObosnovFull = QStringLiteral("00И000R1000000000000");
    d->NamePrim[0] = QStringLiteral("прим");
    d->NamePrim[1] = QStringLiteral("прим ua");
    d->Kind = kdKoef;
    d->DzVer = 1;
    return d;
}

TEST_F(DopzatLineTest, StreamCarriesEveryStoredField)
{
    const auto d = FullLine();
    const QByteArray bytes = Saved(*d);
    // A full line writes properties 1 to 13, each once and in rising order. Code that drops
    // properties by number, as the tests of older streams do, depends on these codes staying put.
    EXPECT_EQ(PropertyCodes(bytes), (QList<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    TDopZatrati r;
    TMemoryStream s(bytes);
    r.LoadFromStream(s);
    // Saving the loaded line again must give the same bytes. That alone would miss a field the
    // writer leaves out, since it would be absent both times, so the values are also checked one
    // by one below.
    EXPECT_EQ(Saved(r), bytes);
    EXPECT_EQ(r.Name[1], d->Name[1]);
    EXPECT_EQ(r.NameVar(), QStringLiteral("ЛИН"));
    EXPECT_EQ(r.Value, 12.5);
    EXPECT_TRUE(r.IsLocSmt);
    EXPECT_FALSE(r.IsCalc);
    EXPECT_EQ(r.TypeZ, 1);
    // A fatal check, because the next line dereferences the first parameter.
    ASSERT_EQ(r.v1.Count(), 1);
    const TItemParam &in = *r.v1.GetItemPrm(0);
    EXPECT_EQ(in.VarName(), QStringLiteral("П1"));
    EXPECT_EQ(in.DigCount, 3);
    EXPECT_TRUE(in.IsDefVal);
    EXPECT_TRUE(in.IsAddKoef);
    EXPECT_FALSE(in.IsAddKoefDz);
    EXPECT_FALSE(in.CanCalcOdin);
    EXPECT_FALSE(in.GetIsCalc());
    EXPECT_EQ(r.v2.Count(), 1);
    EXPECT_EQ(r.FDefVal, 3.5);
    EXPECT_EQ(r.Level, 120);
    EXPECT_EQ(r.Num, 4);
    EXPECT_EQ(r.FDigCount, 4);
    EXPECT_EQ(r.Koeff.GetCount(), 1);
    EXPECT_EQ(r.Obosnov.ObosnovFull, d->Obosnov.ObosnovFull);
    EXPECT_EQ(r.Kind, kdKoef);
    EXPECT_EQ(r.DzVer, 1);
}

// Properties 4 and 5 of a parameter carry a second byte; readers take the
// first and accept the short form as well.
TEST_F(DopzatLineTest, ParameterFlagsReadFromBothPayloadLengths)
{
    TItemParam p;
    p.IsAddKoef = true;
    p.IsAddKoefDz = false;
    p.CanCalcOdin = false;
    const auto props = Properties(Saved(p));
    // Fatal as well, since the elements are indexed below. Codes start at 1 and indexes at 0, so
    // props[3] is property 4 and props[4] is property 5.
    ASSERT_EQ(props.size(), 7);
    EXPECT_EQ(props[3].second, Hex("01 00"));
    EXPECT_EQ(props[4].second, Hex("00 00"));

    TMemoryStream shortForm;
    for (const auto &[code, payload] : props) {
        // Properties 4 and 5 are cut to their first byte and the others are copied whole, which
        // builds the short form from a current stream.
        TMemoryStream part(code == 4 || code == 5 ? payload.left(1) : payload);
        SetPropertyS(part, shortForm, code);
    }
    SetPropertyEnd(shortForm);
    // Writing leaves the position at the end of the stream, so it has to go back to the start
    // before the parameter can be read.
    shortForm.Rewind();
    TItemParam r;
    r.LoadFromStream(shortForm);
    EXPECT_TRUE(r.IsAddKoef);
    EXPECT_FALSE(r.IsAddKoefDz);
    EXPECT_FALSE(r.CanCalcOdin);
}

// The stream of a line without the given properties.
QByteArray Without(const QByteArray &bytes, std::initializer_list<uint16_t> codes)
{
    // The remaining properties are written again in their old order, and a new end mark closes the
    // stream. Without the mark the result would look damaged instead of older.
    TMemoryStream out;
    for (const auto &[code, payload] : Properties(bytes)) {
        if (std::find(codes.begin(), codes.end(), code) != codes.end())
            continue;
        TMemoryStream p(payload);
        SetPropertyS(p, out, code);
    }
    SetPropertyEnd(out);
    return out.Bytes();
}

TEST_F(DopzatLineTest, OlderStreamWithoutKindTakesItFromTheName)
{
    // KindDZ is saved as 5, which none of the cases expects, and property 3 is then left out. The
    // 1 or 0 that comes back can therefore only have been worked out from the name: the total
    // line, in either spelling, gives 1 and another name gives 0.
    struct Case {
        const char16_t *name;
        int kind;
    } cases[] = {{u"TOTAL_ESTIMATE_", 1}, {u"ВСЕГО_", 1}, {u"ИТОГ", 0}};
    for (const Case &c : cases) {
        TDopZatrati d;
        // Set through the field, because SetNameVar would turn ВСЕГО_ into its newer form before
        // it was saved.
        d.FNameVar = QString::fromUtf16(c.name);
        d.KindDZ = 5;
        TDopZatrati r;
        TMemoryStream s(Without(Saved(d), {3}));
        r.LoadFromStream(s);
        EXPECT_EQ(r.KindDZ, c.kind) << QString::fromUtf16(c.name).toStdString();
    }
    // An older line with only its first properties reads with defaults.
    TDopZatrati old;
    old.SetNameVar(QStringLiteral("СТАР"));
    old.TypeZ = 1;
    TDopZatrati r;
    // Properties 1 to 6 remain, together with one the reader does not know and must pass over.
    // Name and TypeZ still arrive, while FDigCount and Kind keep the values of a fresh line.
    TMemoryStream s(WithUnknownProperty(Without(Saved(old), {7, 8, 9, 10, 11, 12, 13})));
    r.LoadFromStream(s);
    EXPECT_EQ(r.NameVar(), QStringLiteral("СТАР"));
    EXPECT_EQ(r.TypeZ, 1);
    EXPECT_EQ(r.FDigCount, 255);
    EXPECT_EQ(r.Kind, kdMoney);
}

TEST_F(DopzatLineTest, DamagedStreamRaisesTheReadErrorAndKeepsWhatWasRead)
{
    TDopZatrati d;
    d.SetNameVar(QStringLiteral("ЛИН"));
    d.Name[0] = QStringLiteral("Имя");
    const QByteArray bytes = Saved(d);
    const auto props = Properties(bytes);
    // Cut inside property 2, after the whole of property 1.
    const int cut = 6 + props[0].second.size() + 3;
    TDopZatrati r;
    TMemoryStream s(bytes.left(cut));
    // A try block is used instead of EXPECT_THROW because the message is checked too. FAIL leaves
    // the test if nothing is thrown.
    try {
        r.LoadFromStream(s);
        FAIL() << "no error";
    } catch (const EDopZatratiRead &e) {
        // The two sentences are translated separately and joined by a line break. Going through Tr
        // here keeps the check independent of the selected language.
        EXPECT_EQ(e.Message(), Tr(QStringLiteral("Ошибка при чтении структуры дополнительных затрат.")) + QChar('\n') +
                                   Tr(QStringLiteral("Возможно не все данные будут загружены")));
    }
    // Each property takes effect as it is read, so the name and caption from property 1 survive
    // the error.
    EXPECT_EQ(r.NameVar(), QStringLiteral("ЛИН"));
    EXPECT_EQ(r.Name[0], QStringLiteral("Имя"));
}

// ---------------------------------------------------------------------------
// Parameters and coefficients of calculation lines

TEST_F(DopzatLineTest, ParameterLookupsServeCalculationLinesOnly)
{
    TDopZatrati d;
    d.SetNameVar(QStringLiteral("Р"));
    // А stands in both lists with different formulas, so the result shows which list is searched
    // first; Б is only in v2.
    d.v1.AddNew(QStringLiteral("А"), QStringLiteral("вход А"), QString(), QStringLiteral("1"));
    d.v2.AddNew(QStringLiteral("А"), QStringLiteral("расчёт А"), QString(), QStringLiteral("2"));
    d.v2.AddNew(QStringLiteral("Б"), QStringLiteral("расчёт Б"), QString(), QStringLiteral("3"));
    QString expression;
    d.Value = 9;
    EXPECT_FALSE(d.GetFormulaItemParam(QStringLiteral("А"), expression)); // a formula line
    EXPECT_EQ(d.Value, 0);                                                 // cleared all the same
    d.TypeZ = 1;
    EXPECT_TRUE(d.GetFormulaItemParam(QStringLiteral("А"), expression));
    EXPECT_EQ(expression, QStringLiteral("1")); // the input parameter first
    EXPECT_TRUE(d.GetFormulaItemParam(QStringLiteral("Б"), expression));
    EXPECT_EQ(expression, QStringLiteral("3"));
    // The value is stored as the parameter's formula text, "1,25", and GetValueItemParam turns
    // that text back into a number.
    EXPECT_TRUE(d.SetValueItemParam(QStringLiteral("Б"), 1.25));
    // It has no starting value, so it may be read only after a call that returned true.
    double v;
    EXPECT_TRUE(d.GetValueItemParam(QStringLiteral("Б"), v));
    EXPECT_EQ(v, 1.25);
    EXPECT_EQ(d.v2.GetItemPrm(1)->Formula(), QStringLiteral("1,25"));
    EXPECT_EQ(d.GetNameItemParam(QStringLiteral("А")), QStringLiteral("вход А"));
    EXPECT_FALSE(d.GetValueItemParam(QStringLiteral("В"), v));
    // Indexes are zero-based within their own list, and -1 means that the name is not there.
    EXPECT_EQ(d.GetV2ItemIndex(QStringLiteral("Б")), 1);
    EXPECT_EQ(d.GetV1ItemIndex(QStringLiteral("Б")), -1);
    EXPECT_EQ(d.v1.GetItemPrm(5), nullptr);
}

TEST_F(DopzatLineTest, CoefficientsBecomeParametersAndFactorsOnce)
{
    TDopZatrati d;
    d.SetNameVar(QStringLiteral("Р"));
    d.TypeZ = 1;
    // The parameter named like the line takes the factors without any flag. БАЗА takes them
    // because IsAddKoef is set.
    d.v2.AddNew(QStringLiteral("Р"), QString(), QString(), QStringLiteral("A+B"));
    TItemParam &base = d.v2.AddNew(QStringLiteral("БАЗА"), QString(), QString(), QStringLiteral("A"));
    base.IsAddKoef = true;
    auto k1 = NewKoef(QStringLiteral("K1"), 1.2);
    k1->Name[0] = QStringLiteral("Первый");
    k1->PrnName[0] = QStringLiteral("п.1");
    d.Koeff.Add(std::move(k1));
    d.Koeff.Add(NewKoef(QStringLiteral("K2"), 1.5));

    for (int run = 0; run < 2; ++run) { // a second calculation changes nothing
        // The first call turns the coefficients into parameters of v1 and the second writes their
        // names into the formulas of v2. On the second run both must recognise their earlier work,
        // or v1 would grow to four entries and the factors would be applied twice.
        d.Koeff.SetKoefToDopzat(&d);
        d.Koeff.SetKoefFormula(&d);
        ASSERT_EQ(d.v1.Count(), 2);
        EXPECT_EQ(d.v1.GetItemPrm(0)->VarName(), QStringLiteral("К_1"));
        EXPECT_EQ(d.v1.GetItemPrm(0)->Formula(), QStringLiteral("1,2"));
        EXPECT_EQ(d.v1.GetItemPrm(0)->Name[0], QStringLiteral("Первый ( п.1 ) "));
        EXPECT_FALSE(d.v1.GetItemPrm(0)->CanEdit);
        // The brackets keep the factors on the whole sum. With A = 1 and B = 2 the result is 3 *
        // 1.2 * 1.5 = 5.4; without them it would be 1 + 2 * 1.2 * 1.5 = 4.6.
        EXPECT_EQ(d.v2.GetItemPrm(0)->Formula(), QStringLiteral("(A+B) * К_1 * К_2"));
        EXPECT_EQ(base.Formula(), QStringLiteral("(A) * К_1 * К_2"));
    }

    TDopZatrati plain;
    plain.SetNameVar(QStringLiteral("Р"));
    plain.TypeZ = 1;
    plain.v2.AddNew(QStringLiteral("Р"), QString(), QString(), QStringLiteral("A+B"));
    // With no coefficients the formula is left alone and gets no brackets.
    plain.Koeff.SetKoefFormula(&plain);
    EXPECT_EQ(plain.v2.GetItemPrm(0)->Formula(), QStringLiteral("A+B"));
}

TEST_F(DopzatLineTest, AddKoefAndDelKoefSwitchAFactor)
{
    TDopZatrati d;
    d.SetNameVar(QStringLiteral("Р"));
    d.TypeZ = 1;
    TItemParam &own = d.v2.AddNew(QStringLiteral("Р"), QString(), QString(), QStringLiteral("П1 * П2"));
    // Makes a new parameter on each call, because AddKoef takes a unique_ptr and so becomes its
    // owner.
    auto param = [](const char16_t *name) {
        auto p = std::make_unique<TItemParam>();
        p->SetVarName(QString::fromUtf16(name));
        p->SetFormula(QStringLiteral("1,1"));
        return p;
    };
    QString message;
    // The square brackets mark where the original formula ends. They let a later call replace or
    // remove the factor without touching the asterisk inside "П1 * П2".
    d.AddKoef(param(u"КТ01"), QStringLiteral("КТ"), message);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(own.Formula(), QStringLiteral("[П1 * П2] * КТ01"));
    // Another factor of the same prefix replaces the first.
    d.AddKoef(param(u"КТ02"), QStringLiteral("КТ"), message);
    EXPECT_EQ(own.Formula(), QStringLiteral("[П1 * П2] * КТ02"));
    EXPECT_EQ(d.GetV1ItemIndex(QStringLiteral("КТ01")), -1);
    EXPECT_EQ(d.GetV1ItemIndex(QStringLiteral("КТ02")), 0);

    // With false the full name must match. КТ09 is not there, so an error is reported and the
    // formula stays as it was.
    d.DelKoef(QStringLiteral("КТ09"), false, message);
    EXPECT_EQ(message, Tr(QStringLiteral("Ошибка 101")));
    EXPECT_EQ(own.Formula(), QStringLiteral("[П1 * П2] * КТ02"));
    // With true the text is a prefix, so КТ finds КТ02. The factor, the square brackets and the
    // parameter in v1 all go, and the message left by the failed call is cleared.
    d.DelKoef(QStringLiteral("КТ"), true, message);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(own.Formula(), QStringLiteral("П1 * П2"));
    EXPECT_EQ(d.v1.Count(), 0);

    TDopZatrati bare;
    bare.SetNameVar(QStringLiteral("Р"));
    bare.TypeZ = 1;
    // This line has no parameter in v2 named after it, so there is no formula to extend and the
    // message names the missing variable.
    bare.AddKoef(param(u"КТ01"), QString(), message);
    EXPECT_EQ(message, Tr(QStringLiteral("Ошибка при обращении к переменной: ")) + QStringLiteral("Р"));
    EXPECT_EQ(bare.v1.Count(), 1); // appended all the same
}

TEST_F(DopzatLineTest, PrintableNameOfSurveyLinesWithAndWithoutNumbers)
{
    TDopZatrati d;
    d.SetNameVar(QStringLiteral("EXTERNAL_TRANSPORT1"));
    d.TypeZ = 1;
    // The formulas are all "0" and the numbers are put in Summa, so the printed values can only
    // come from Summa.
    for (auto [name, value] : {std::pair{u"П1", 12.5}, {u"П2", 3.0}, {u"П3", 1000.25}})
        d.v1.AddNew(QString::fromUtf16(name), QString(), QString(), QStringLiteral("0")).Summa = value;
    // Set for language 0 only, yet it also closes the Ukrainian text below, through the language
    // fallback.
    d.SetDescrPrintable(0, QStringLiteral(" (доп.)"));
    EXPECT_EQ(d.getNamePrintable(0, false),
              QStringLiteral("Расстояние: 12,5 км.\nПродолжительность изыск.: 3 мес.\n"
                             "Стоимость работ, выполняемых в полевых условиях (базис), руб.: 1000,25 (доп.)"));
    // Without numbers the labels and line breaks stay, but each value goes together with the unit
    // after it, such as "км.".
    EXPECT_EQ(d.getNamePrintable(1, true),
              QStringLiteral("Відстань: \nТривалість вишук.: \n"
                             "Вартість робіт, які виконуються в польових умовах (базис), крб.:  (доп.)"));

    TDopZatrati org;
    org.SetNameVar(QStringLiteral("ORGANIZ_LIQUIDAT1"));
    org.TypeZ = 1;
    org.v1.AddNew(QStringLiteral("П2.ГЛ"), QString(), QString(), QStringLiteral("0")).Summa = 150.5;
    // A parameter with CanShow off gives no line in the text at all, not even its label.
    org.v1.AddNew(QStringLiteral("П2.ГД"), QString(), QString(), QStringLiteral("0")).CanShow = false;
    EXPECT_EQ(org.getNamePrintable(0, false), QStringLiteral("Сумма (геология), руб.: 150,5\n"));
}

} // namespace
