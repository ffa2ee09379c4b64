// The standard rate line: construction, filling from a normative record,
// the editor's accessors, the problem list and the stored record.

#include "UClassRascenkaBase.h"

#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "URatesContext.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <QStringList>

namespace {

// Full basis codes (or parts of them) of the rates that are priced by a
// formula of their own. All letters are Cyrillic.
const QStringList &FormulaRateCodes()
{
    // Built once, on the first call, and shared by all later ones. Entries have different lengths
    // because IsFormulaRateCode looks for them inside a longer code: a short entry such as
    // 0П620051 covers every full code that contains it, so shortening an entry widens the set of
    // rates it turns into formula rates.
    static const QStringList codes = {
        QStringLiteral("00И40310"),     QStringLiteral("00И40311"),     QStringLiteral("0ЗК400040004"),
        QStringLiteral("00И402940009"), QStringLiteral("00И402940010"), QStringLiteral("0П1000010112"),
        QStringLiteral("0П1000010113"), QStringLiteral("0П1000010114"), QStringLiteral("0П1000010047"),
        QStringLiteral("0П1000010074"), QStringLiteral("0П1000010084"), QStringLiteral("0П1000010097"),
        QStringLiteral("0П1000010108"), QStringLiteral("0П1000020579"), QStringLiteral("0П1000020580"),
        QStringLiteral("0П1000020581"), QStringLiteral("0П1000020582"), QStringLiteral("0П1000020583"),
        QStringLiteral("0П1000030306"), QStringLiteral("0П1000030307"), QStringLiteral("0П1000030308"),
        QStringLiteral("0П1000030309"), QStringLiteral("0П1000030310"), QStringLiteral("0П1000040052"),
        QStringLiteral("0П1000040053"), QStringLiteral("0П1000040054"), QStringLiteral("0П1000040055"),
        QStringLiteral("0П1000040056"), QStringLiteral("0П1000050160"), QStringLiteral("0П1000050161"),
        QStringLiteral("0П1000050162"), QStringLiteral("0П1000050163"), QStringLiteral("0П1000050164"),
        QStringLiteral("0П620051"),     QStringLiteral("0П620001000А"), QStringLiteral("0П620004000А"),
        QStringLiteral("0П620008000А"), QStringLiteral("0П620009000А"), QStringLiteral("0П620010000А"),
        QStringLiteral("0П620012000А"), QStringLiteral("0П620013000А"), QStringLiteral("0П620014000А"),
        QStringLiteral("0П620015000А"), QStringLiteral("0П620016000А"), QStringLiteral("0П620017000А"),
        QStringLiteral("0П620018000А"), QStringLiteral("0П620020000А"), QStringLiteral("0П620021000А"),
        QStringLiteral("0П620022000А"), QStringLiteral("0П620023000А"), QStringLiteral("0П620024000А"),
        QStringLiteral("0П620025000А"), QStringLiteral("0П620026000А"), QStringLiteral("0П620027000А"),
        QStringLiteral("0П620028000А"), QStringLiteral("ПЛ160001000500010000"), QStringLiteral("ПЛ160001000500020000"),
        QStringLiteral("ПЛ160001000500030000"), QStringLiteral("ПЛ160001000500040000"),
        QStringLiteral("ПЛ160001000500050000"), QStringLiteral("ПЛ160001000500060000"),
        QStringLiteral("0П380018000100010000"), QStringLiteral("0П380018000100020000"),
        QStringLiteral("0П380018000100030000"), QStringLiteral("0П380018000200010000"),
        QStringLiteral("0П380018000200020000"), QStringLiteral("0П380018000200030000"),
        QStringLiteral("0П380018000300010001"), QStringLiteral("0П380018000300010002"),
        QStringLiteral("0П380018000300020001"), QStringLiteral("0П380018000300020002"),
        QStringLiteral("0П380018000300030001"), QStringLiteral("0П380018000300030002"),
        QStringLiteral("0П380018000400010000"), QStringLiteral("0П380018000400020000"),
        QStringLiteral("0П380018000400030000"), QStringLiteral("0П380018000500010000"),
        QStringLiteral("0П380018000500020000"), QStringLiteral("0П380018000500030000"),
        QStringLiteral("0П380018000600010000"), QStringLiteral("0П380018000600020000"),
        QStringLiteral("0П380018000600030000"),
    };
    return codes;
}

QString Short(double value) { return FormatFloat(fmtEasyCent, value); }

// A typed number ("." or "," as decimal separator) into the value; a text
// that is no number leaves it.
void SetIfNumber(const QString &text, double &value)
{
    // Parsed into a local first, so a text that fails to convert cannot disturb the value the
    // caller passed in.
    double v = 0;
    if (ConvertFloatStr2(text, v))
        value = v;
}

// A plain number with a decimal point.
bool PlainNumber(const QString &text, double &value)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok)
        value = v;
    return ok;
}

// An upper bound or a second-rate value: a blank text means "not given".
void SetBound(const QString &text, double &value)
{
    // -1 is the mark for "not given" that IsInterpolParamExist tests with "> -1". The result of
    // PlainNumber is dropped on purpose of the rule that an unreadable text keeps the old bound:
    // "abc" changes nothing, while a blank field clears it.
    if (text.trimmed().isEmpty())
        value = -1;
    else
        PlainNumber(text, value);
}

// Both the mark -1 and a real 0 come out as an empty text, so the editor never shows the internal
// mark. A caller that must tell the two apart has to read the field itself.
QString PositiveOrEmpty(double value) { return value > 0 ? Short(value) : QString(); }

} // namespace

TRascenkaBase::TRascenkaBase(TRascenkaClassType kind) : TRascenkaParent(kind)
{
    FormatPrn = fmtprCent;
    FIsCalculate = true;
    // A new line has no interpolation range: the lower bound 0 is shown as empty, and the upper
    // bound -1 means none is given.
    Interpol_min = 0;
    Interpol_max = -1;
    if (kind == tpCalc)
        SetFormulaCalc(QStringLiteral("A * X"));
}

TRascenkaBase::~TRascenkaBase() = default;

// The parts are derived anew only when FObosnov differs from the code they were made of, or while
// the full code is still empty, which covers the first call. The result is a reference to the
// member, so a later call after a change of code overwrites what an earlier caller still holds.
const TRascenkaBase::TBookInfo &TRascenkaBase::BookInfo()
{
    if (FBookInfo.Obosnov != FObosnov || FBookInfo.Full.isEmpty()) {
        FBookInfo.Obosnov = FObosnov;
        FBookInfo.Full = GetBasisKey();
        FBookInfo.Book = TObosnovVEZ::GetBook(FBookInfo.Full);
        FBookInfo.Letter = TObosnovVEZ::GetBookLetter(FBookInfo.Full);
        FBookInfo.BookTable = TObosnovVEZ::GetRascBookTable(FBookInfo.Full);
        FBookInfo.TPBook = TObosnovVEZ::GetTPBook(FBookInfo.Full);
    }
    return FBookInfo;
}

// A substring search through the whole list, stopping at the first hit. It expects the full basis
// code, not the short one, because the entries begin with the book part.
bool TRascenkaBase::IsFormulaRateCode(const QString &fullCode)
{
    for (const QString &code : FormulaRateCodes())
        if (fullCode.contains(code))
            return true;
    return false;
}

// Works in one direction: a match sets the kind to tpCalc, and no match leaves the kind as it was,
// so a line that is already a formula rate stays one.
void TRascenkaBase::SetCalcIfNeed(const TIBRascenka &record, TRascenkaBase &line)
{
    if (IsFormulaRateCode(record.FullObosnov()))
        line.ClassType = tpCalc;
}

// The order of the steps matters here. The code and the kind of costs must be in place before the
// coefficients are judged, and the formula is set before the kind is decided. Fields the record
// leaves open, such as a zero k4 or an absent ProjPart, keep what the line had before, so the
// result can depend on the line's earlier state when it is not a new one.
void TRascenkaBase::AssignFromBase(const TIBRascenka &record, bool WithProc)
{
    SetShortObosnov(record.getObosnov());
    FA = record.A;
    FB = record.B;
    k1 = record.k1;
    k2 = record.k2;
    State = record.State;
    State_Comment = record.State_Comment;
    for (int lang = 0; lang < 2; ++lang)
        FObosnovPrint[lang] = record.GetObosnovPrint(lang);
    // A k4 of 0 in the record means no value of its own: the line keeps its present k4, which is 1
    // in a new line.
    if (record.k4 != 0)
        k4 = record.k4;
    SetVidZatrat(record.VidZatrat);
    // Rates of the survey group of costs, and those whose letter group is ЗК, carry no stage
    // multipliers, so all of them become neutral. This has to follow the copying of k1, k2 and k4
    // above, or the record's values would come back. It also replaces the defaults of a new line,
    // such as k3 = 0.5 and k5 = 0.6.
    if (vzIziskGroup.Contains(FVidZatrat) || BookInfo().Letter == u"ЗК")
        k1 = k2 = k3 = k4 = k5 = k6 = k7 = kPredP = 1;
    Name = record.GetNameByLang(FLang);
    Size = record.GetSizeByLang(FLang);
    NameUser = Name;
    // Both pairs start from the record's bounds. The editor's SetInterpol_Min and SetInterpol_Max
    // change only Interpol_min and Interpol_max, so MinO and MaxO go on holding the bounds of the
    // record.
    MaxO = Interpol_max = record.MaxO;
    MinO = Interpol_min = record.MinO;
    SetVidIzisk(record.VidIzisk);
    for (int lang = 0; lang < 2; ++lang) {
        Sostav[lang] = record.Sostav[lang];
        Category[lang] = record.Category[lang];
    }
    IziskType = record.IziskType;
    std::copy(std::begin(record.CenaIzisk), std::end(record.CenaIzisk), std::begin(CenaIzisk));
    AVars->Assign(*record.AVars);
    SetFormulaCalc(record.FormulaCalc);
    SetCalcIfNeed(record, *this);
    // A formula in the record is enough to make a formula rate, even when the basis code is not in
    // the list that SetCalcIfNeed checks.
    if (!record.FormulaCalc.isEmpty())
        ClassType = tpCalc;
    SetSbornikInKoeffs();
    if (WithProc) {
        Proc->AssignFrom(*record.Proc);
        CollProc->AssignFrom(*record.CollProc);
        if (record.ProjPart)
            ProjPart->AssignFrom(*record.ProjPart);
    }
}

void TRascenkaBase::ConvertToCalc()
{
    // The formula is taken while the line still has its old kind; ClassType changes only at the
    // end, since a formula rate is described by its own script.
    const QString formula = GetRaschetFormula(FStadSmet, true, true);
    SetFormulaCalc(formula);
    // Drops the first and the last character, whatever they are, from the text as the setter
    // stored it: "(A + B * X)" becomes "A + B * X". The formula must therefore arrive with one
    // enclosing pair.
    SetFormulaCalc(FFormulaCalc.mid(1, FFormulaCalc.size() - 2));
    ClassType = tpCalc;
}

// The formula of CollRaschet1 takes precedence, and the line's own one serves only when that is
// empty. SaveToStream stores the result of this method, so after loading FFormulaCalc holds the
// formula that was in effect, not necessarily the one the field had.
QString TRascenkaBase::GetFormulaCalc()
{
    const QString formula = CollRaschet1->GetFormulaCalc();
    return formula.isEmpty() ? FFormulaCalc : formula;
}

QString TRascenkaBase::GetObosnovShifr(int Lang)
{
    return ClassType == tpCalc ? FObosnov : TRascenkaParent::GetObosnovShifr(Lang);
}

// The typed text is kept in every case, but X and its display text follow only when it reads as a
// number. After "12,5" X is 12.5; typing "abc" next changes ObemUserSt alone and X stays 12.5.
void TRascenkaBase::SetObem(const QString &value)
{
    ObemUserSt = value;
    double x = 0;
    if (ConvertFloatStr2(value, x)) {
        FObem = x;
        ObemSt = Short(x);
    }
}

QString TRascenkaBase::GetA() { return Short(Get_A()); }

QString TRascenkaBase::GetB() { return Short(Get_B()); }

void TRascenkaBase::SetA(const QString &value)
{
    double v = 0;
    Set_A(ConvertFloatStr2(value, v) ? v : 0.0);
}

// Unlike the coefficients, an unreadable or cleared text gives 0 here. A rate with B 0 and A above
// 0 counts as priced by A alone, which opens interpolation by a second rate and the
// typical-project coefficient.
void TRascenkaBase::SetB(const QString &value)
{
    double v = 0;
    Set_B(ConvertFloatStr2(value, v) ? v : 0.0);
}

QString TRascenkaBase::GetK1() { return Short(k1); }
QString TRascenkaBase::GetK2() { return Short(k2); }
QString TRascenkaBase::GetK3() { return Short(k3); }
QString TRascenkaBase::GetK4() { return Short(k4); }
QString TRascenkaBase::GetK5() { return Short(k5); }
QString TRascenkaBase::GetK6() { return Short(k6); }
QString TRascenkaBase::GetK7() { return Short(k7); }
QString TRascenkaBase::GetKPred() { return Short(kPredP); }
void TRascenkaBase::SetK1(const QString &value) { SetIfNumber(value, k1); }
void TRascenkaBase::SetK2(const QString &value) { SetIfNumber(value, k2); }
void TRascenkaBase::SetK3(const QString &value) { SetIfNumber(value, k3); }
void TRascenkaBase::SetK4(const QString &value) { SetIfNumber(value, k4); }
void TRascenkaBase::SetK5(const QString &value) { SetIfNumber(value, k5); }
void TRascenkaBase::SetK6(const QString &value) { SetIfNumber(value, k6); }
void TRascenkaBase::SetK7(const QString &value) { SetIfNumber(value, k7); }
void TRascenkaBase::SetKPred(const QString &value) { SetIfNumber(value, kPredP); }

QString TRascenkaBase::GetInterpol_Min() { return Interpol_min == 0 ? QString() : Short(Interpol_min); }

// A blank text is no number and so keeps Xmin; to remove the lower bound, 0 has to be typed.
void TRascenkaBase::SetInterpol_Min(const QString &value) { PlainNumber(value, Interpol_min); }

QString TRascenkaBase::GetInterpol_Max() { return PositiveOrEmpty(Interpol_max); }

void TRascenkaBase::SetInterpol_Max(const QString &value) { SetBound(value, Interpol_max); }

QString TRascenkaBase::GetInterpolA_A2() { return PositiveOrEmpty(InterpolA_A2); }

void TRascenkaBase::SetInterpolA_A2(const QString &value) { SetBound(value.trimmed(), InterpolA_A2); }

QString TRascenkaBase::GetInterpolA_Max2() { return PositiveOrEmpty(InterpolA_Max2); }

void TRascenkaBase::SetInterpolA_Max2(const QString &value) { SetBound(value.trimmed(), InterpolA_Max2); }

// An empty result is ambiguous: it comes back for an unknown name and also for a known bound that
// is not given.
QString TRascenkaBase::GetVariableValue(const QString &name)
{
    if (name == u"A")
        return GetA();
    if (name == u"B")
        return GetB();
    if (name == u"Xmin" || name == u"Хмин")
        return GetInterpol_Min();
    if (name == u"Xmax" || name == u"Хмакс")
        return GetInterpol_Max();
    if (name == u"A2")
        return GetInterpolA_A2();
    if (name == u"Xmax2" || name == u"Хмакс2")
        return GetInterpolA_Max2();
    return QString();
}

bool TRascenkaBase::CanEditSize()
{
    return ClassType == tpBase || ClassType == tpTextPos || ClassType == tpCalc || ClassType == tpBaseAx;
}

// An upper bound of 0 passes as given, although GetInterpol_Max shows it as empty. Only -1 stands
// for a missing bound.
bool TRascenkaBase::IsInterpolParamExist() { return Interpol_max > -1 && Interpol_min >= 0 && Get_B() > 0; }

bool TRascenkaBase::IsInterpolAParamExist()
{
    // The basis code is examined last, so BookInfo() is consulted only for rates that already pass
    // the cheaper tests.
    return ClassType != tpCalc && Get_B() == 0 && Get_A() > 0 && BookInfo().Book != u"0П46";
}

bool TRascenkaBase::IsNeedKoeffForTypicalProjects()
{
    return ClassType != tpCalc && ClassType != tpBaseAx && Get_B() == 0 && Get_A() > 0 &&
           BookInfo().Book != u"0П46";
}

// ---------------------------------------------------------------------------
// Stored record

void TRascenkaBase::SaveToStream(TStream &stream, const TStreamProgress &progress)
{
    // An estimate holds thousands of lines: their properties go in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    // Values are gathered in this buffer, and w.Put(tag) then closes them as one property;
    // PutBool, PutStr and the like do both at once. The order of the writes before each Put must
    // match the reads under the same tag in LoadFromStream, because the fields inside a property
    // carry no names.
    TMemoryStream &p = w.Payload();
    SaveHeadRecord(p);
    p.WriteDouble(Get_A());
    p.WriteDouble(Get_B());
    p.WriteDouble(k1);
    p.WriteDouble(k2);
    SaveVolumeRecord(p, FObem, ObemSt, ObemUser, ObemUserSt);
    p.WriteByte(Interpol);
    p.WriteDouble(Interpol_min);
    p.WriteDouble(Interpol_max);
    p.WriteDouble(MinO);
    p.WriteDouble(MaxO);
    w.Put(1);
    // Goes after tag 1, because reading the coefficients back under tag 2 needs the kind of costs
    // that tag 1 restores.
    SaveListRecords(w);
    w.PutBool(6, FIsCalculate);
    w.PutDouble(7, k3);
    KoefsProc->SaveToStream(p);
    w.Put(8);
    w.PutInt32(9, Build);
    w.PutByte(10, FVidIzisk);
    w.PutStr(11, Prim);
    w.PutBool(12, InExpedition);
    p.WriteByte(IziskType);
    // The number of prices is not stored, so a change of IziskTypeCount changes the layout of this
    // property for lines already saved.
    for (double price : CenaIzisk)
        p.WriteDouble(price);
    w.Put(13);
    AVars->SaveToStream(p);
    w.Put(14);
    w.PutStr(15, GetFormulaCalc());
    w.PutDouble(16, k4);
    p.WriteDouble(InterpolA_A2);
    p.WriteDouble(InterpolA_Max2);
    StrToStream(p, InterpolRascObosnov);
    w.Put(17);
    p.WriteDouble(k5);
    p.WriteDouble(k6);
    p.WriteDouble(k7);
    w.Put(18);
    ProjPart->SaveToStream(p);
    w.Put(20);
    w.PutDouble(21, kPredP);
    w.PutBool(22, FCheckRegionKoef);
    StrToStream(p, State_Comment);
    p.WriteInt32(State);
    w.Put(23);
    ObemFormula->SaveToStream(p);
    w.Put(24);
    StrToStream(p, FObosnovPrint[0]);
    StrToStream(p, FObosnovPrint[1]);
    w.Put(25);
    w.PutStr(26, InterpolRascObosnovPrint);
    StrToStream(p, Sostav[1]);
    StrToStream(p, Category[0]);
    StrToStream(p, Category[1]);
    p.WriteInt32(RascN);
    w.Put(27);
    CollRaschet1->SaveToStream(p);
    w.Put(28);
    ShowAttrib->SaveToStream(p);
    w.Put(29);
    w.End();
    CallStreamProgress(progress);
}

// Reads properties until the end mark and dispatches on the tag. A tag absent from the record
// leaves its fields at their present values, so a record with fewer properties loads into a new
// line with the defaults. Tags not handled here go to LoadListRecord.
void TRascenkaBase::LoadFromStream(TStream &stream, const TStreamProgress &progress)
{
    CallStreamProgress(progress);
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1: {
            SetVidZatrat(static_cast<TVidZatrat>(LoadHeadRecord(p)));
            Set_A(p.ReadDouble());
            Set_B(p.ReadDouble());
            k1 = p.ReadDouble();
            k2 = p.ReadDouble();
            LoadVolumeRecord(p, FObem, ObemSt, ObemUser, ObemUserSt);
            Interpol = p.ReadByte();
            Interpol_min = p.ReadDouble();
            Interpol_max = p.ReadDouble();
            MinO = p.ReadDouble();
            MaxO = p.ReadDouble();
            break;
        }
        case 2:
            Koeff->LoadFromStream(p);
            // The collection takes its kind of costs from the line rather than from its own
            // record, so tag 1 must have been read by now.
            Koeff->vzColl = FVidZatrat;
            SetSbornikInKoeffs();
            break;
        case 6:
            FIsCalculate = p.ReadBool();
            break;
        case 7:
            k3 = p.ReadDouble();
            break;
        case 8:
            KoefsProc->LoadFromStream(p);
            break;
        case 9:
            Build = p.ReadInt32();
            break;
        case 10:
            FVidIzisk = static_cast<TVidIzisk>(p.ReadByte());
            break;
        case 11:
            Prim = StrFromStream(p);
            break;
        case 12:
            InExpedition = p.ReadBool();
            break;
        case 13:
            IziskType = static_cast<TIziskType>(p.ReadByte());
            for (double &price : CenaIzisk)
                price = p.ReadDouble();
            break;
        case 14:
            AVars->LoadFromStream(p);
            break;
        case 15:
            // Put straight into the field, not through SetFormulaCalc as in AssignFromBase: the
            // text was already the formula in effect when it was saved.
            FFormulaCalc = StrFromStream(p);
            break;
        case 16:
            k4 = p.ReadDouble();
            break;
        case 17:
            InterpolA_A2 = p.ReadDouble();
            InterpolA_Max2 = p.ReadDouble();
            InterpolRascObosnov = StrFromStream(p);
            break;
        case 18:
            k5 = p.ReadDouble();
            k6 = p.ReadDouble();
            k7 = p.ReadDouble();
            break;
        case 20:
            ProjPart->LoadFromStream(p);
            break;
        case 21:
            kPredP = p.ReadDouble();
            break;
        case 22:
            FCheckRegionKoef = p.ReadBool();
            break;
        case 23:
            State_Comment = StrFromStream(p);
            // Stored as 32 bits, but only the low byte counts: 259 would be read as 3.
            State = static_cast<TSbornikState>(static_cast<uint8_t>(p.ReadInt32()));
            break;
        case 24:
            ObemFormula->LoadFromStream(p);
            break;
        case 25:
            FObosnovPrint[0] = StrFromStream(p);
            FObosnovPrint[1] = StrFromStream(p);
            break;
        case 26:
            InterpolRascObosnovPrint = StrFromStream(p);
            break;
        case 27:
            Sostav[1] = StrFromStream(p);
            Category[0] = StrFromStream(p);
            Category[1] = StrFromStream(p);
            RascN = p.ReadInt32();
            break;
        case 28:
            CollRaschet1->LoadFromStream(p);
            break;
        case 29:
            ShowAttrib->LoadFromStream(p);
            break;
        default:
            LoadListRecord(code, p);
            break;
        }
    }
    // Done after the loop, since the percentages and the coefficient lists must both be loaded
    // before one is moved into the other. Setting Build to 1 makes the next save record it, so the
    // coefficients are not added a second time on a later load.
    if (Build == 0) {
        MigrateProcKoefs();
        Build = 1;
    }
}

void TRascenkaBase::MigrateProcKoefs()
{
    for (int i = 0; i < Proc->GetCount(); ++i) {
        const TProcentRasc *item = Proc->GetItem(i);
        // The comparison is textual: "1" and " 1 " are skipped as neutral, while "1.0" would still
        // get a coefficient of its own.
        if (item->KoefFormula.trimmed() == u"1")
            continue;
        auto koef = std::make_unique<TKoefficent>();
        koef->Code = RatesContext().NewId();
        koef->Name[0] = koef->Name[1] = item->Prim;
        // Value and default are both the evaluated result, so the coefficient starts out unchanged
        // from its default. The formula text itself is not carried over.
        koef->FValue = koef->FDefVal = item->GetKoefVal();
        // The list takes ownership of the coefficient in either branch. When two percentages share
        // an ID, the first creates the group and the second finds it here, so both end up in one
        // group.
        if (TKoefProc *kind = KoefsProc->ItemOfProc(item->ID)) {
            kind->Koef.Add(std::move(koef));
        } else {
            auto kinds = std::make_unique<TKoefProc>();
            kinds->ProcID = item->ID;
            kinds->Koef.Add(std::move(koef));
            KoefsProc->Add(std::move(kinds));
        }
    }
}
