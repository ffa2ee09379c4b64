/*
 * Prices design work by points. AddRaszdel fills a list with the factors of one table, SetInVal
 * turns the text entered for a factor into points, and Calc adds the points up, multiplies them by
 * the price of a point and the coefficients, and takes the share of the counted design stages.
 * GetRaschetNumeric and GetNameForPrint put the same figures into words and read the amounts that
 * Calc left in the list, so Calc has to run before them. The table code decides the shape of the
 * data: table 1 keeps points and amounts for five sub-parts, the other tables a single value.
 * Factors, coefficients and stages are stored as nested property streams.
 */
#include "UClassRascenkaASUTP.h"

#include "UClassRascenkaParent.h"
#include "UKoeffInit.h"
#include "UKoeffTables.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <QStringList>

#include <cmath>
#include <numeric>

namespace {

// A stored part takes at least the end mark of its record.
constexpr int64_t MinPartBytes = 2;

// Shows at most two decimals and drops trailing zeros, so a coefficient of 0.125 is printed
// shortened while Calc works with the full value.
QString Pts(double v) { return FormatFloat(QStringLiteral("#0.##"), v); }

// The start value 0.0 makes std::accumulate add in double; an integer 0 would cut the fraction at
// every step.
double Sum5(const TArrayDouble5 &values) { return std::accumulate(values.begin(), values.end(), 0.0); }

// The design stages of the price list: name and the percentages of table 1
// (per sub-part) and table 2.
struct TStageDef {
    const char16_t *Name;
    TArrayDouble5 Table1;
    double Table2;
};
// In each column the two stages add up to 100 (80 + 20, 40 + 60, 50 + 50, 90 + 10, 20 + 80; table
// 2: 40 + 60), so counting both stages leaves the full amount. The texts rely on this: a stage
// coefficient is printed for two counted stages only when their sum is not 100.
const TStageDef StageDefs[2] = {
    {u"ТП (П)", {80, 40, 50, 90, 20}, 40},
    {u"РД", {20, 60, 50, 10, 80}, 60},
};

// "Стадия ТП" / "Стадія ТП" and the same of РД.
QString StageName(int stage, bool ua)
{
    const QString word = ua ? QStringLiteral("Стадія ") : QStringLiteral("Стадия ");
    return word + (stage == 0 ? QStringLiteral("ТП") : QStringLiteral("РД"));
}

} // namespace

// Builds a row in which -1 means "same as the previous sub-part". The value is taken from the
// output, so a run of -1 carries on: (3, -1, -1, 5, -1) gives 3, 3, 3, 5, 5. A -1 in first place
// gives 0.
TArrayDouble5 ArrayDouble5(double a0, double a1, double a2, double a3, double a4)
{
    const double in[ASUTP_SubPartCount] = {a0, a1, a2, a3, a4};
    TArrayDouble5 out{};
    for (int i = 0; i < ASUTP_SubPartCount; ++i)
        out[size_t(i)] = in[i] == -1 ? (i == 0 ? 0.0 : out[size_t(i - 1)]) : in[i];
    return out;
}

// Finds the zero-based row of a variant by its exact text; id counts from 1. Returns -1 for an
// empty text, for a table or id out of range and for a text that matches no variant.
int GetASUTPVarIndexByName(int table, int id, const QString &text)
{
    if (table < 0 || table >= ASUTP_TableCount || id < 1 || id > ASUTP_RascCount[table] || text.isEmpty())
        return -1;
    // Both languages of a row are tried before the next row, so a text entered in either language
    // leads to the same index.
    for (int v = 0; v < ASUTP_VariantMax; ++v) {
        for (int lang = 0; lang < 2; ++lang) {
            const QString variant = ASUTP_TableVariants(lang, table, id - 1, v);
            if (!variant.isEmpty() && variant == text)
                return v;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// TRascenkaASUTP

void TRascenkaASUTP::Clear()
{
    FBals.fill(0);
    FBal = 0;
    SelectedPunkts.fill(true);
    IsCalc = true;
    id = 0;
    tpTable = 0;
    Name[0].clear();
    Name[1].clear();
    tpCalc = 0;
    DigCount = 0;
    SelectedPunkt = 0;
}

// Takes the points of one table row, raised by `extra`. In table 1 the extra goes to each of the
// five sub-parts, so an extra of 2 raises FBal by 10; in the other tables only the first column is
// used and FBals is left alone. The row must be below the Count of the points.
void TRascenkaASUTP::SetPoints(const TASUTPFactorPoints &points, int row, double extra)
{
    if (tpTable == 1) {
        for (int j = 0; j < ASUTP_SubPartCount; ++j)
            FBals[size_t(j)] = points.Points[row][j] + extra;
        FBal = Sum5(FBals);
    } else {
        FBal = points.Points[row][0] + extra;
    }
}

// Sets the points from the entered text: with tpCalc 0 the text is the name of a variant,
// otherwise it is a number looked up in brackets. SelectedPunkt becomes the row counted from 1. It
// is zeroed first, so a text that cannot be resolved leaves 0, which keeps the factor out of
// GetHarakter and GetNameForPrint, while the old points and FInVal stay.
void TRascenkaASUTP::SetInVal(int, const QString &text)
{
    SelectedPunkt = 0;
    const TASUTPFactorPoints *points = ASUTP_Points(tpTable, int(id) - 1);
    if (!points)
        return;
    if (tpCalc == 0) {
        const int index = GetASUTPVarIndexByName(tpTable, id, text);
        // The catalogue of variant names and the points are separate tables, so a name found in
        // the first still needs a row in the second.
        if (index < 0 || index >= points->Count)
            return;
        SetPoints(*points, index, 0);
        FInVal = text;
        SelectedPunkt = uint8_t(index + 1);
        return;
    }
    double value = 0;
    if (!ConvertFloatStr2(text, value))
        return;
    FInVal = text;
    // Zero or less is a valid entry that gives no points and selects no row; the text itself is
    // kept.
    if (value <= 0) {
        FBals.fill(0);
        FBal = 0;
        return;
    }
    // The upper bounds are inclusive and must ascend, because the first bracket that holds the
    // value wins. With bounds 10, 50, 100 a value of 50 takes the second row and 50.5 the third.
    for (int k = 0; k < points->Count; ++k) {
        if (value <= points->Upper[k]) {
            SetPoints(*points, k, 0);
            SelectedPunkt = uint8_t(k + 1);
            return;
        }
    }
    // Above the top bracket every started step adds a point; the excess is
    // first rounded to a whole number, halves to even.
    const double n = std::nearbyint(value - points->Upper[points->Count - 1]);
    // With a top bound of 100 and a step of 10, 125 gives n = 25, two full steps and one started,
    // so 3 extra points; 120 gives exactly 2. 100.4 rounds to n = 0 and adds nothing.
    const double extra = std::floor(n / points->Step) + (std::fmod(n, points->Step) != 0 ? 1 : 0);
    SetPoints(*points, points->Count - 1, extra);
    // One past the last row marks a value above the top bracket. GetInVal looks up variant names
    // only for tpCalc 0, so this number never serves as an index there.
    SelectedPunkt = uint8_t(points->Count + 1);
}

// Returns the chosen variant in the asked language, whichever language it was entered in. Numbers,
// factors without a chosen row and variants with no text in that language fall back to the entered
// text.
QString TRascenkaASUTP::GetInVal(int lang) const
{
    if (tpCalc == 0 && SelectedPunkt > 0) {
        const QString variant = ASUTP_TableVariants(lang, tpTable, int(id) - 1, SelectedPunkt - 1);
        if (!variant.isEmpty())
            return variant;
    }
    return FInVal;
}

// Switches one sub-part of the factor on or off. FBal follows only in table 1; an index out of
// range is ignored.
void TRascenkaASUTP::InvertPunct(int n)
{
    if (n < 0 || n >= ASUTP_SubPartCount)
        return;
    SelectedPunkts[size_t(n)] = !SelectedPunkts[size_t(n)];
    CalcBal();
}

void TRascenkaASUTP::CalcBal()
{
    // In the other tables SetPoints writes FBal directly and does not fill FBals, so summing here
    // would destroy the factor's points.
    if (tpTable != 1)
        return;
    FBal = 0;
    for (int j = 0; j < ASUTP_SubPartCount; ++j)
        if (SelectedPunkts[size_t(j)])
            FBal += FBals[size_t(j)];
}

// Everything written to the payload before a Put goes into the property of that code. The order of
// the fields is the format: LoadFromStream reads them back one by one without names, so a new
// value belongs in a new property, which the reader's default branch skips when it does not know
// the code.
void TRascenkaASUTP::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteByte(tpTable);
    p.WriteByte(id);
    p.WriteInt32(Num);
    for (const QString *text : {&Name[0], &Name[1], &FInVal})
        StrToStream(p, *text);
    p.WriteDouble(FBal);
    for (double v : FBals)
        p.WriteDouble(v);
    // IsCalc is written as a byte of 0 or 1 and read back with ReadBool, so both must keep the
    // same width.
    for (uint8_t v : {tpCalc, F_idx, uint8_t(IsCalc), DigCount, SelectedPunkt})
        p.WriteByte(v);
    w.Put(1);
    for (bool v : SelectedPunkts)
        p.WriteBool(v);
    w.Put(2);
    w.End();
}

void TRascenkaASUTP::LoadFromStream(TStream &stream)
{
    // A stream without property 2 must load with all sub-parts switched on, so the flags are set
    // before reading.
    SelectedPunkts.fill(true);
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            tpTable = p.ReadByte();
            id = p.ReadByte();
            Num = p.ReadInt32();
            for (QString *text : {&Name[0], &Name[1], &FInVal})
                *text = StrFromStream(p);
            FBal = p.ReadDouble();
            for (double &v : FBals)
                v = p.ReadDouble();
            tpCalc = p.ReadByte();
            F_idx = p.ReadByte();
            IsCalc = p.ReadBool();
            DigCount = p.ReadByte();
            SelectedPunkt = p.ReadByte();
            break;
        case 2:
            for (bool &v : SelectedPunkts)
                v = p.ReadBool();
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// TRascenkaASUTPStad

TRascenkaASUTPStad::TRascenkaASUTPStad(int table, int stage)
{
    // Any stage other than 1 takes the first definition. For tables other than 1 and 2 only the
    // names are set and the percentages keep their initial values.
    const TStageDef &def = StageDefs[stage == 1 ? 1 : 0];
    Name[0] = Name[1] = QString::fromUtf16(def.Name);
    if (table == 1)
        ProcValue5 = def.Table1;
    else if (table == 2)
        ProcValue = def.Table2;
}

// The stage amounts that Calc puts in Summa and Summa5 are not stored; they have to be calculated
// again after loading.
void TRascenkaASUTPStad::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteBool(IsCalc);
    StrToStream(p, Name[0]);
    StrToStream(p, Name[1]);
    p.WriteDouble(ProcValue);
    for (double v : ProcValue5)
        p.WriteDouble(v);
    w.Put(1);
    w.End();
}

void TRascenkaASUTPStad::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code != 1)
            continue;
        IsCalc = p.ReadBool();
        Name[0] = StrFromStream(p);
        Name[1] = StrFromStream(p);
        ProcValue = p.ReadDouble();
        for (double &v : ProcValue5)
            v = p.ReadDouble();
    }
}

// ---------------------------------------------------------------------------
// TCollRascenkaASUTP

TCollRascenkaASUTP::TCollRascenkaASUTP(uint8_t table, uint8_t)
    : FtpTable(table), HasStads(table == 1 || table == 2), Koef(std::make_unique<TCollKoefficent>(QStringLiteral("К")))
{
    // The second argument has no effect. Koef keeps a plain pointer back to this list, so the list
    // must outlive it and stay at its address. Both stages are created for every table, even where
    // HasStads is false, which lets the other methods use Stads[0] and Stads[1] without a null
    // check.
    for (int l = 0; l < 2; ++l)
        Name2[l] = ASUTP_TableName(l, table);
    Koef->vzColl = vzProj;
    Koef->Sbornik = ASUTPSbornik;
    Koef->Parent = this;
    for (int s = 0; s < 2; ++s)
        Stads[s] = std::make_unique<TRascenkaASUTPStad>(table, s);
}

TCollRascenkaASUTP::~TCollRascenkaASUTP() = default;

// Removes the coefficients and the factors; the stages, names, table code and the results of the
// last Calc stay.
void TCollRascenkaASUTP::Clear()
{
    Koef->Clear();
    FItem.clear();
}

// Rebuilds the factors from the catalogue of the list's table. Entered values are lost, and so are
// the coefficients, because Clear empties both. A table code outside the catalogue leaves the list
// empty.
void TCollRascenkaASUTP::AddRaszdel()
{
    Clear();
    if (FtpTable >= ASUTP_TableCount)
        return;
    for (int i = 0; i < ASUTP_FactorMax && i < ASUTP_RascCount[FtpTable]; ++i) {
        const TASUTPRascDef &def = ASUTP_Rasc[FtpTable][i];
        // An id of 0 ends the filled rows of the table.
        if (def.id == 0)
            break;
        auto part = std::make_unique<TRascenkaASUTP>();
        part->id = def.id;
        part->tpTable = FtpTable;
        part->tpCalc = def.tpCalc;
        part->Name[0] = QString::fromUtf16(def.Name[0]);
        part->Name[1] = QString::fromUtf16(def.Name[1]);
        part->F_idx = uint8_t(def.F_idx);
        part->DigCount = FDigCount;
        Add(std::move(part));
    }
}

TRascenkaASUTP *TCollRascenkaASUTP::GetRasc(int i) const
{
    return i >= 0 && i < Count() ? FItem[size_t(i)].get() : nullptr;
}

void TCollRascenkaASUTP::Add(std::unique_ptr<TRascenkaASUTP> part) { FItem.push_back(std::move(part)); }

// The number of digits is held both by the list, which rounds with it, and by every factor, so
// both are changed together.
void TCollRascenkaASUTP::SetDigCount(uint8_t d)
{
    FDigCount = d;
    for (const auto &part : FItem)
        part->DigCount = d;
}

// Calc multiplies by the coefficients for FVidZatrat, while GetNameForPrint lists those for
// Koef->vzColl. The two must stay equal, or the printed coefficients would not explain the amount.
void TCollRascenkaASUTP::SetVidzatrat(TVidZatrat k)
{
    FVidZatrat = k;
    Koef->vzColl = k;
}

// Leaves m untouched when the list has no such coefficient, so callers set it to 1 beforehand.
bool TCollRascenkaASUTP::PointCountKoef(double &m) const
{
    const TKoefficent *k = Koef->GetKoefByGuid(KoeffPointCountCode);
    if (!k)
        return false;
    m = k->get_Value();
    return true;
}

// Works out the amount from the points and leaves the totals, the stage amounts and the texts in
// the list. All totals are zeroed first, so repeated calls do not add up; a table code above 2
// ends with 0.
double TCollRascenkaASUTP::Calc()
{
    FSumma = 0;
    FSumma5.fill(0);
    FBal = 0;
    FBal5.fill(0);
    const uint8_t d = FDigCount;
    // The coefficient for several identical sub-objects is no factor of
    // the product: it multiplies the points of the counted factors.
    const double k = Koef->GetMultAllKoeff(FVidZatrat, true, 1, false);
    double m = 1;
    const bool hasM = PointCountKoef(m);
    switch (FtpTable) {
    case 0:
        for (const auto &part : FItem)
            FBal += part->FBal;
        // The rounding comes before k, so FSumma may hold more decimals than the list's digits.
        // Table 0 has no stages and does not use the coefficient for identical sub-objects.
        FSumma = RoundF(d, FBal * ASUTP_Table0Mul) * k;
        break;
    case 1: {
        const TArrayDouble5 stageProc = GetStadProc5();
        for (int j = 0; j < ASUTP_SubPartCount; ++j) {
            const size_t jj = size_t(j);
            double P = 0;
            for (const auto &part : FItem) {
                if (!part->SelectedPunkts[jj])
                    continue;
                // Points multiplied by m are collected apart in P, and FBal5 keeps only the plain
                // ones. With 10 plain points, 4 counted ones and m = 3, 3 * 4 + 10 = 22 points are
                // priced and FBal5 holds 10.
                if (hasM && part->IsPointCountFactor())
                    P += part->FBals[jj];
                else
                    FBal5[jj] += part->FBals[jj];
            }
            FSumma5[jj] = RoundF(d, ((hasM ? m * P : 0.0) + FBal5[jj]) * ASUTP_Table2Mul[j] * k);
            // The stage amounts are taken from the full amount, so this loop must come before
            // FSumma5 is reduced to the counted stages. For 1000 in the first sub-part the default
            // stages get 800 and 200; with only the second one counted, FSumma5 then becomes 200.
            for (const auto &stage : Stads)
                if (stage->IsCalc)
                    stage->Summa5[jj] = RoundF(d, FSumma5[jj] * stage->ProcValue5[jj] / 100);
            FSumma5[jj] = RoundF(d, stageProc[jj] * FSumma5[jj] / 100);
        }
        FSumma = Sum5(FSumma5);
        FBal = Sum5(FBal5);
        break;
    }
    case 2: {
        double P = 0;
        for (const auto &part : FItem) {
            if (hasM && part->IsPointCountFactor())
                P += part->FBal;
            else
                FBal += part->FBal;
        }
        FSumma = RoundF(d, ((hasM ? m * P : 0.0) + FBal) * ASUTP_Table3Mul) * k;
        // As in table 1, the stages take their shares before FSumma is cut to the counted
        // percentage. The second rounding also brings the product with k back to d digits.
        for (const auto &stage : Stads)
            if (stage->IsCalc)
                stage->Summa = RoundF(d, FSumma * stage->ProcValue / 100);
        FSumma = RoundF(d, GetStadProc() * FSumma / 100);
        break;
    }
    default:
        break;
    }
    // The text quotes FSumma, FSumma5 and FBal5, so it is built only after all of them are final.
    FRaschetNumeric = GetRaschetNumeric(true, 0);
    FSummaSt = SumText(FSumma);
    return FSumma;
}

// The sum of the counted stages' percentages: 100 for both at their defaults, 0 when none is
// counted, which makes the amount of table 2 zero.
double TCollRascenkaASUTP::GetStadProc() const
{
    double proc = 0;
    for (const auto &stage : Stads)
        if (stage->IsCalc)
            proc += stage->ProcValue;
    return proc;
}

TArrayDouble5 TCollRascenkaASUTP::GetStadProc5() const
{
    TArrayDouble5 proc{};
    for (const auto &stage : Stads)
        if (stage->IsCalc)
            for (int j = 0; j < ASUTP_SubPartCount; ++j)
                proc[size_t(j)] += stage->ProcValue5[size_t(j)];
    return proc;
}

void TCollRascenkaASUTP::CheckIndexAndAtutoKoeff(const TCollKoefficent *parentList)
{
    Koef->DeleteWhenParentHasSbornik(KoeffASUTPSmetaCode, parentList, ASUTPSbornik);
}

bool TCollRascenkaASUTP::AssignKoefFromParent(const TCollKoefficent *parentList, int where)
{
    CheckIndexAndAtutoKoeff(parentList);
    return Koef->AssignKoefFromParent(parentList, where, true);
}

// A code that is not in the list is ignored.
void TCollRascenkaASUTP::DeleteKoef(const QString &guid)
{
    const int index = Koef->GetInedxByGuid(guid);
    if (index >= 0)
        Koef->Delete(index);
}

// The table name, then one line "Ф<number>: <value>" for every factor with a chosen row. Without
// such factors only the name remains.
QString TCollRascenkaASUTP::GetHarakter(int lang) const
{
    QString text = Name2[lang == 1 ? 1 : 0] + QChar('\n');
    for (const auto &part : FItem)
        if (part->SelectedPunkt > 0)
            text += QChar(u'Ф') + QString::number(part->F_idx) + QStringLiteral(": ") + part->GetInVal(lang) +
                    QChar('\n');
    return text.trimmed();
}

QString TCollRascenkaASUTP::GetNameASUTPPatrs(int lang, bool full, bool withShortName, int index)
{
    QString text = full ? NameASUTPPatrsFull(lang, index) : NameASUTPPatrsMidShort(lang, index);
    if (withShortName)
        text += QStringLiteral(" (") + NameASUTPPatrsShort(lang, index) + QChar(')');
    return text;
}

QString TCollRascenkaASUTP::GetNameASUTPPatrsShort(int lang, int index) { return NameASUTPPatrsShort(lang, index); }

QString TCollRascenkaASUTP::GetNameASUTPPatrsShortSmall(int lang, int index)
{
    return NameASUTPPatrsShortSmall(lang, index);
}

QString TCollRascenkaASUTP::GetTable2MulStr(int index)
{
    return index >= 0 && index < ASUTP_SubPartCount ? Pts(ASUTP_Table2Mul[index]) : QString();
}

// The position of the factor counts from 1 and the variant index from 0; only the first is shifted
// for the catalogue.
QString TCollRascenkaASUTP::GetASUTP_TableVariantsFULL(int lang, int factorPosition, int variantIndex) const
{
    return ASUTP_TableVariantsFULL(lang, FtpTable, factorPosition - 1, variantIndex);
}

// The labour text is a by-product that is dropped. GetRaschetNumeric appends the result directly
// after the price and adds no separator of its own.
QString TCollRascenkaASUTP::ListMult() const
{
    QString labour;
    return Koef->GetListMult(labour, QString());
}

QString TCollRascenkaASUTP::SumText(double value) const
{
    return FormatFloat(GetFormatString(FDigCount, false, false, true), value);
}

// Describes the stage share as coefficients. One counted stage gives its name and coefficients,
// for example "КС = 0.4" for 40 %; two give only the coefficients that differ from 1; none gives
// an empty text, as do tables without stages.
QString TCollRascenkaASUTP::StageText(int lang) const
{
    if (FtpTable != 1 && FtpTable != 2)
        return QString();
    const bool ua = lang == 1;
    const bool s0 = Stads[0]->IsCalc;
    const bool s1 = Stads[1]->IsCalc;
    QStringList lines;
    // True when exactly one stage is counted; the branch below with s0 then means both.
    if (s0 != s1) {
        const int stage = s0 ? 0 : 1;
        const TRascenkaASUTPStad &st = *Stads[stage];
        if (FtpTable == 1) {
            lines << StageName(stage, ua);
            for (int j = 0; j < ASUTP_SubPartCount; ++j)
                lines << QChar(u'К') + NameASUTPPatrsShortSmall(lang, j) + QStringLiteral(" = ") +
                             Pts(st.ProcValue5[size_t(j)] / 100);
        } else if (stage == 0) {
            lines << StageName(0, ua) << QStringLiteral("КС = ") + Pts(st.ProcValue / 100);
        } else {
            lines << StageName(1, ua) + QStringLiteral("; ") + QStringLiteral("КС = ") + Pts(st.ProcValue / 100);
        }
    } else if (s0) {
        if (FtpTable == 1) {
            const TArrayDouble5 proc = GetStadProc5();
            for (int j = 0; j < ASUTP_SubPartCount; ++j)
                if (proc[size_t(j)] != 100)
                    lines << QStringLiteral("КС") + NameASUTPPatrsShortSmall(lang, j) + QStringLiteral(" = ") +
                                 Pts(proc[size_t(j)] / 100);
        } else if (GetStadProc() != 100) {
            lines << QStringLiteral("КС = ") + Pts(GetStadProc() / 100);
        }
    }
    return lines.join(QChar('\n'));
}

// Builds the printed justification: table, chosen rows, points, price of a point, coefficients and
// stage. A nameLength above 1 selects the full names of sub-parts and coefficients.
QString TCollRascenkaASUTP::GetNameForPrint(int lang, int nameLength) const
{
    const bool ua = lang == 1;
    const bool fullNames = nameLength > 1;
    QString text = (ua ? QStringLiteral("Цінник на АСУТП") : QStringLiteral("Ценник на АСУТП")) + QChar('\n') +
                   QStringLiteral("Табл. ") + QString::number(FtpTable + 1) + QStringLiteral(".2") + QChar('\n');
    for (int i = 0; i < Count(); ++i) {
        const TRascenkaASUTP &part = *FItem[size_t(i)];
        // Skipped factors still take up their number: if the second factor has no row, the third
        // is printed as "п.3." followed by its row.
        if (part.SelectedPunkt == 0)
            continue;
        text += QStringLiteral("п.") + QString::number(i + 1) + QChar('.') + QString::number(part.SelectedPunkt) +
                QStringLiteral(", ");
        // Table 1 has points per sub-part, and these are printed after the loop instead.
        if (FtpTable != 1)
            text += (ua ? QStringLiteral(" бали Ф") : QStringLiteral(" баллы Ф")) + QString::number(part.F_idx) +
                    QChar('=') + Pts(part.FBal);
        text += QChar('\n');
    }
    const auto partName = [&](int j) { return GetNameASUTPPatrs(lang, fullNames, false, j); };
    if (FtpTable == 1)
        for (int j = 0; j < ASUTP_SubPartCount; ++j)
            text += QStringLiteral("\n\"") + partName(j) + QStringLiteral("\"\n") +
                    (ua ? QStringLiteral("Бали ") : QStringLiteral("Баллы ")) + QChar('=') + Pts(FBal5[size_t(j)]) +
                    QChar('\n');
    // The prices for tables 0 and 2 are part of the wording, while Calc multiplies by
    // ASUTP_Table0Mul and ASUTP_Table3Mul. A change of those constants needs the same change in
    // both languages here; table 1 prints its constants directly.
    switch (FtpTable) {
    case 0:
        text += ua ? QStringLiteral("Табл. 1.3, ціна 1-го бала 2760 крб.")
                   : QStringLiteral("Табл. 1.3, цена 1-го балла 2760 руб.");
        break;
    case 1:
        text += ua ? QStringLiteral("Табл. 2.3, ціна 1-го бала, крб. ") : QStringLiteral("Табл. 2.3, цена 1-го балла, руб ");
        for (int j = 0; j < ASUTP_SubPartCount; ++j)
            text += QChar('\n') + partName(j) + QChar('=') + GetTable2MulStr(j) + QChar(' ');
        break;
    case 2:
        text += ua ? QStringLiteral("Табл. 3.3, ціна 1-го бала 4380 крб.")
                   : QStringLiteral("Табл. 3.3, цена 1-го балла 4380 руб.");
        break;
    default:
        break;
    }
    QString koefs =
        Koef->GetListKoef(Koef->vzColl, lang, true, true, fullNames, true, 0, false, KoeffListOwnerKind);
    // The heading is added only when some coefficient is listed.
    if (!koefs.trimmed().isEmpty())
        koefs = (ua ? QStringLiteral("Коефіціенти: ") : QStringLiteral("Коэффициенты: ")) + QChar('\n') + koefs;
    return (text.trimmed() + QChar('\n') + koefs.trimmed() + QChar('\n') + StageText(lang)).trimmed();
}

// Writes the calculation as a formula. For table 1 it also refills FRaschetNumeric5, one line per
// sub-part, so a call changes the list even when the result is not used.
QString TCollRascenkaASUTP::GetRaschetNumeric(bool withSum, int nameVariant)
{
    double m = 1;
    const bool hasM = PointCountKoef(m);
    // The terms of the points and, apart, those the coefficient for several
    // identical sub-objects multiplies: "(a + b + (c + d)*m)".
    const auto points = [&](const QStringList &plain, const QStringList &counted, const QString &open,
                            const QString &close) {
        QString text = plain.join(QStringLiteral(" + "));
        if (!counted.isEmpty()) {
            QString group = counted.join(QStringLiteral(" + "));
            // A single term needs no brackets: 4 with m = 2 gives "4*2", while 2 and 4 give "( 2 +
            // 4 )*2" with the brackets of table 1.
            if (counted.size() > 1)
                group = open + group + close;
            text += (text.isEmpty() ? QString() : QStringLiteral(" + ")) + group + QChar('*') + Pts(m);
        }
        return text;
    };

    if (FtpTable == 0 || FtpTable == 2) {
        QStringList plain;
        QStringList counted;
        for (const auto &part : FItem)
            if (part->FBal > 0)
                (FtpTable == 2 && hasM && part->IsPointCountFactor() ? counted : plain) << Pts(part->FBal);
        if (plain.isEmpty() && counted.isEmpty())
            return QString();
        QString text = points(plain, counted, QStringLiteral(" ( "), QStringLiteral(" ) "));
        // Without the outer brackets the price would seem to multiply only the last term.
        if (plain.size() + counted.size() > 1)
            text = QChar('(') + text + QChar(')');
        text += QStringLiteral(" * ") + Pts(FtpTable == 0 ? ASUTP_Table0Mul : ASUTP_Table3Mul) + ListMult();
        if (FtpTable == 2 && GetStadProc() != 100)
            text += QStringLiteral(" * ") + Pts(GetStadProc() / 100);
        if (withSum)
            text += QStringLiteral(" = ") +
                    (FtpTable == 0 ? SumText(FSumma) : FormatFloat(GetRoundString(FDigCount, true), FSumma));
        return text;
    }
    if (FtpTable != 1)
        return QString();

    const TArrayDouble5 stageProc = GetStadProc5();
    QString text;
    QStringList sums;
    for (int j = 0; j < ASUTP_SubPartCount; ++j) {
        const size_t jj = size_t(j);
        QString line;
        if (nameVariant == 0) {
            QStringList plain;
            QStringList counted;
            for (const auto &part : FItem)
                if (part->SelectedPunkts[jj] && part->FBal > 0)
                    (hasM && part->IsPointCountFactor() ? counted : plain) << Pts(part->FBals[jj]);
            line = points(plain, counted, QStringLiteral("( "), QStringLiteral(" )"));
            if (line.contains(QChar('+')))
                line = QChar('(') + line + QChar(')');
        } else {
            line = Pts(FBal5[jj]);
        }
        // Cleared before the check for an empty line, so a sub-part that has lost its terms does
        // not keep the text of an earlier call.
        FRaschetNumeric5[jj].clear();
        if (line.isEmpty())
            continue;
        line += QStringLiteral(" * ") + FormatFloat(QStringLiteral("0#"), ASUTP_Table2Mul[j]) + ListMult();
        if (stageProc[jj] != 100)
            line += QStringLiteral(" * ") + Pts(stageProc[jj] / 100);
        if (withSum)
            line += QStringLiteral(" = ") + SumText(FSumma5[jj]);
        FRaschetNumeric5[jj] = line;
        text += line + QStringLiteral("\r\n");
    }
    // The closing line lists all five amounts, zeros included, so that they visibly add up to the
    // total; it is written whatever withSum says.
    for (double sum : FSumma5)
        sums << SumText(sum);
    text += sums.join(QStringLiteral(" + ")) + QStringLiteral(" = ") + SumText(RoundF(FDigCount, FSumma));
    return text.trimmed();
}

// Stores the settings, factors, coefficients, both stages and the table names as properties 1 to
// 6. The results of Calc and the kind of costs set by SetVidzatrat are not stored. Progress is
// reported once at the start and after each factor.
void TCollRascenkaASUTP::SaveToStream(TStream &stream, const TASUTPProgress &progress) const
{
    CallStreamProgress(progress, 0);
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteBool(IsCalc);
    p.WriteByte(FtpTable);
    p.WriteBool(HasStads);
    StrToStream(p, Name1);
    p.WriteByte(FDigCount);
    w.Put(1);
    p.WriteInt32(Count());
    for (const auto &part : FItem) {
        part->SaveToStream(p);
        CallStreamProgress(progress, 0);
    }
    w.Put(2);
    Koef->SaveToStream(p);
    w.Put(3);
    Stads[0]->SaveToStream(p);
    w.Put(4);
    Stads[1]->SaveToStream(p);
    w.Put(5);
    StrToStream(p, Name2[0]);
    StrToStream(p, Name2[1]);
    w.Put(6);
    w.End();
}

// Reads properties in whatever order they come and skips unknown codes; what the stream lacks
// keeps its present value. Factors are appended to those already held, so a list in use has to be
// cleared first.
void TCollRascenkaASUTP::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            IsCalc = p.ReadBool();
            FtpTable = p.ReadByte();
            HasStads = p.ReadBool();
            Name1 = StrFromStream(p);
            FDigCount = p.ReadByte();
            break;
        case 2: {
            const int32_t count = ReadListCount(p, MinPartBytes);
            for (int32_t i = 0; i < count; ++i) {
                auto part = std::make_unique<TRascenkaASUTP>();
                part->LoadFromStream(p);
                Add(std::move(part));
            }
            break;
        }
        case 3: {
            Koef->LoadFromStream(p);
            // Set again after loading, so the list belongs to this collection whatever the stream
            // held.
            Koef->Sbornik = ASUTPSbornik;
            // Documents of older versions kept the price index without a
            // code, at the level of the collection's coefficients.
            for (int i = Koef->GetCount() - 1; i >= 0; --i) {
                // Going from the end down, taking an item out does not shift the items still to be
                // visited.
                const TKoefficent *k = Koef->GetItem(i);
                // Both signs are needed: an item with a code, or one at another level, is an
                // ordinary coefficient and stays as it is.
                if (!k->Code.trimmed().isEmpty() || k->Level != 1000)
                    continue;
                std::unique_ptr<TKoefficent> index = Koef->Extract(i);
                index->Code = KoeffASUTPSmetaCode;
                index->Level = 2000;
                index->Sbornik = ASUTPSbornik;
                Koef->Add(std::move(index));
            }
            break;
        }
        case 4:
            Stads[0]->LoadFromStream(p);
            break;
        case 5:
            Stads[1]->LoadFromStream(p);
            break;
        case 6:
            Name2[0] = StrFromStream(p);
            Name2[1] = StrFromStream(p);
            break;
        default:
            break;
        }
    }
}
