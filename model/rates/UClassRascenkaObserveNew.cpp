// The inspection line of an estimate by price collections: its data, its
// cost, the formula line and its stored record. The printed names and the
// calculation texts are in UClassRascenkaObserveNewPrint.cpp.

#include "UClassRascenkaObserveNew.h"

#include "Calculator.h"
#include "StrUtilsQV.h"
#include "UClassIBRascenkaParent.h"
#include "UClassKoefficientDC.h"
#include "UClassLogFile.h"
#include "UClassObosnovVEZ.h"
#include "UClassRascAnalytic.h"
#include "UKoeffToObserve.h"
#include "URascVariables.h"
#include "URecordStreams.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <QRegularExpression>

#include <functional>
#include <utility>

namespace {

// The hour books: their labour is given in man-hours.
const QStringList HourBooks = {QStringLiteral("СОУ3"), QStringLiteral("СОУ4"), QStringLiteral("СОУ6"),
                               QStringLiteral("СОУ7"), QStringLiteral("СОУ8"), QStringLiteral("ОНТ2"),
                               QStringLiteral("0НЧ1")};

// A default formula variable's name as the lists hold it.
QString DefaultVar(int i) { return ChangeEnglishToRussianLetters(RascVariables[i].Name); }

} // namespace

// Only inherited fields are set here; the line's own defaults (day costs, index coefficient) are
// the initialisers in the header.
TRascenkaObserveNew::TRascenkaObserveNew(TRascenkaClassType kind) : TRascenkaParent(kind)
{
    FormatPrn = fmtprCent;
    SetIsCalculate(true);
    Build = 1;
}

void TRascenkaObserveNew::SetObem(const QString &text)
{
    // Stored before the text is parsed, so GetObem shows what was typed even when it is no number;
    // the numeric indicator then keeps its former value.
    ObemUserSt = text;
    double value = 0;
    if (!ConvertFloatStr2(text, value))
        return;
    SetObemD(value);
    ObemSt = FormatFloat(fmtEasyCent, value);
    // The coefficient by volume depends on both the basis code and the indicator, so it is rebuilt
    // whenever a number is accepted. The formula code also comes through SetObem for this reason.
    SetKoeffToObserveNew(GetBasisKey(), *Poprav, value);
}

// Reads through GetZP, so a field kind of costs shows the survey cost here.
QString TRascenkaObserveNew::GetA() { return FormatFloat(fmtEasyCent, GetZP()); }

QString TRascenkaObserveNew::GetB() { return FormatFloat(fmtEasyCent, Trud); }

void TRascenkaObserveNew::SetA(const QString &text)
{
    double value = 0;
    FZPProj = ConvertFloatStr2(text, value) ? value : 0.0;
}

// Labour that fails to parse becomes 0, and GetProbleList then reports it.
void TRascenkaObserveNew::SetB(const QString &text)
{
    double value = 0;
    Trud = ConvertFloatStr2(text, value) ? value : 0.0;
}

QString TRascenkaObserveNew::GetK1() { return FormatFloat(fmtEasyCent, Kindx); }

void TRascenkaObserveNew::SetK1(const QString &text)
{
    // An empty text is no index: it would zero the cost.
    double value = 0;
    if (ConvertFloatStr3(text, value))
        Kindx = value;
}

QString TRascenkaObserveNew::get_KoefList(int Lang, bool flFullNames, int)
{
    // One lambda serves both lists, so they are printed with the same options and differ only in
    // the kind they are filtered by.
    const auto listing = [&](const TCollKoefficent &list, TVidZatrat vz) {
        return list.GetListKoef(-1, Lang, vz, true, true, flFullNames, true, 0, false, KoeffListOwnerKind);
    };
    QString text = listing(*Koeff, FVidZatrat);
    if (const TCollKoefficentDC *dc = GetKoeffDC())
        text += listing(*dc, dc->GetVidZatratSmetaKindBySmeta(FVidZatrat));
    return text;
}

// The text parameter is left untouched. The calculation text is kept in FStRaschet by CalcRasc and
// read through GetRaschetSt_.
QString TRascenkaObserveNew::CalcRasc_(Parametr &cprm, TCollRascAnalytic *CVars, QString &, int prStadSmet)
{
    return FormatFloat(fmtMillonCent, CalcRasc(cprm, CVars, prStadSmet));
}

// Collects the factors, then forms three figures: b in base prices, x before the percentages by
// kinds of works, and FSumma with everything applied. These go to the sums by kind of costs, to
// the split by kinds of works and finally to the two texts. With 1775 as the raw cost, an 80
// percent split and the other factors 1, x is 1775 while FSumma and b are 1420.
double TRascenkaObserveNew::CalcRasc(Parametr &cprm, TCollRascAnalytic *CVars, int prStadSmet)
{
    // A kind only a damaged record can hold prices nothing (and writes no
    // sum outside its table).
    if (PriceAsDamaged()) {
        // Reset here because the early return skips the assignment in the labour branch.
        ProjPart->SummWOConstr = 0;
        return 0;
    }
    // Unit 1 gives the results in thousands. Where rounding comes before this division, a cost of
    // 1234.567 at two digits becomes 1234.57 and then 1.23457.
    const double K = FUnitCalc == 1 ? 1000.0 : 1.0;
    // A line that is switched off adds nothing to the analytic sums of the
    // estimate: their additional costs would count it.
    const bool counted = GetIsCalculate();
    // Notes this line's number at each analytic variable it takes part in. CVars may be null. Each
    // call appends again, and nothing here clears the list.
    for (int i = 0; counted && CVars && i < CVars->Count(); ++i) {
        TRascAnalytic *var = CVars->GetItemA(i);
        if (AVars->IsVarExists(var->FVarName))
            var->FListPositions << QStringLiteral("п.") + Num;
    }
    // The percentages take their coefficients first, since the next line reads their total.
    Proc->KoefToProc(KoefsProc.get());
    // An unchanged split counts as the whole, factor 1; a changed one totalling 80 percent gives
    // 0.8. The constructive elements below follow the same pattern.
    const double g = Proc->get_ClassChange() ? Proc->get_SumProcent() / 100.0 : 1.0;
    const double l = ProjPart->GetChange() ? ProjPart->GetSumm() : 1.0;
    const double o = Kindx;
    const double w = Poprav->CalcPoprAddins();
    // dPlus starts at the neutral 1 and is handed to the hard-factor call first, then to the
    // coefficient products, so keep these calls in this order.
    double dPlus = 1;
    const double c = Poprav->CalcPopr(false) * Poprav->GetCalcHardFakt(dPlus);
    // m0 goes into the base-price cost only; m1, asked with the other flag, goes into x and FSumma
    // and later also takes the contract-price multiplier.
    const double m0 = Koeff->GetMultAllKoeff(Koeff->vzColl, false, dPlus, false);
    double m1 = Koeff->GetMultAllKoeff(Koeff->vzColl, true, dPlus, false);
    const double v = Koeff->GetMultTrud();
    const TCollKoefficentDC *dc = GetKoeffDC();
    const double mDC = dc ? dc->GetMultAllKoeffForRascBase(FVidZatrat, true, dPlus) : 1.0;

    // A formula line leaves b at 0, so its base-price sums below are 0.
    double b = 0; // the cost in base prices
    double x = 0; // the cost before the percentages by kinds of works
    if (ClassType == tpCalcObserveNew) {
        MultAllKoeffDC = mDC;
        CalcRascFortpCalc(cprm, w);
        // The formula gives the price; the percentages have no share of
        // their own in it, so the cost before them is the price itself.
        x = FSumma;
    } else {
        const double A = GetZP();
        const double T = Trud;
        const double X = GetObemD();
        const double bAdd = Poprav->CalcPoprBAdd();
        const double sAdd = Poprav->CalcPoprSouAdd();
        const uint8_t d = FDigCount;
        // The labour addition bAdd is multiplied by the volume, while sAdd is added once for the
        // whole line. With a day cost of 355, labour 0.5, volume 10 and no additions this is 355 *
        // (10 * 0.5) = 1775, and the unit cost below is 355 * 0.5 = 177.5.
        FSumma = (A + w) * (sAdd + X * (T + bAdd));
        FSummaEd = (A + w) * (sAdd + T + bAdd);
        b = FSumma * o * c * v * RascN * m0 * g;
        // Taken before l is applied, so the constructive elements have the cost without their own
        // share.
        ProjPart->SummWOConstr = b;
        b = RoundF(d, b * l) / K;
        // From here on m1 includes the contract-price coefficients; b above was formed without
        // them.
        m1 = mDC * m1;
        // g is left out on purpose of x: this is the cost that the percentages are later applied
        // to.
        x = RoundF(d, FSumma * o * c * v * RascN * m1) / K;
        x = RoundF(d, x * l);
        // Overwrites the raw product that b and x were computed from, so it has to come after
        // both.
        FSumma = RoundF(d, FSumma * o * c * RascN * m1 * v * g * l) / K;
        FSummaEd = FSummaEd * o * c * RascN * m1 * v * g * l / K;
        // The variables of the base list receive b and those of the market list receive the final
        // cost. A line that is switched off adds to neither.
        if (counted) {
            for (const QString &name : AVars->FVar_Basis)
                cprm.sum(name, b);
            for (const QString &name : AVars->FVar_Rinok)
                cprm.sum(name, FSumma);
        }
    }

    // The two Kamer kinds count as survey only when InExpedition is set; the other two kinds count
    // regardless.
    const bool survey = FVidZatrat == vzIzisk || FVidZatrat == vzEngGeo ||
                        ((FVidZatrat == vzIziskKamer || FVidZatrat == vzEngGeoKamer) && InExpedition);
    // A switched-off line is still calculated, so its unit cost and texts exist, but the figures
    // that enter the sums become zero.
    if (!counted) {
        FSumma = 0;
        x = 0;
        b = 0;
    }
    // The kind of costs is the array index, which is why damaged kinds are turned away at the top
    // and replaced on loading. The slot is assigned, not added to, so a recalculation does not
    // count the line twice.
    FSums[FVidZatrat] = FSumma;
    FSumsRub[FVidZatrat] = b;
    if (survey) {
        FSumsIzsk[FVidIzisk] = FSumma;
        FSumsRubIzsk[FVidIzisk] = b;
    }
    FSummaWOProcents = x;
    Proc->CalcItemsSums(Proc->StadProekt(), FSumma, x);
    // The texts come last because they describe the state just calculated. For a formula line they
    // also need CollRaschet1, which CalcRascFortpCalc creates if it is missing.
    FStRaschet = GetRaschetSt(prStadSmet, cprm, true);
    FStFormula = GetRaschetFormula(prStadSmet, false, true);
    return FSumma;
}

QString TRascenkaObserveNew::CheckFormulaSyntax(QString &stFormula, int &CodeError, Parametr *)
{
    return CheckFormulaSyntaxBy(stFormula, CodeError, false);
}

// Runs the formula twice. The first run lets it set the main indicator; the defaults are then
// loaded again with that indicator and the second run gives the price. Afterwards CollRaschet1 is
// filled for the printed expression.
void TRascenkaObserveNew::CalcRascFortpCalc(Parametr &cprm, double)
{
    const QString price = QStringLiteral("Ц");
    TCollCalculator list(DefaultVar(8));
    list.FDigCount = FDigCount;
    // CollRaschet1 may still be null here; it is created further down.
    InitParamsDefaultForRaschet(list, CollRaschet1.get());

    // A formula written as a bare expression computes the price.
    QString script = GetFormulaCalc().trimmed();
    if (!script.contains(QStringLiteral("Ц ="))) {
        // Only the part after the last semicolon is examined; without a semicolon that is the
        // whole text, as -1 + 1 is 0. So "К=2; А*К" has the price assignment inserted before
        // "А*К", while a last part that already holds an equals sign stays as written.
        const qsizetype last = script.lastIndexOf(QChar(';')) + 1;
        if (!script.mid(last).contains(QChar('=')))
            script.insert(last, QStringLiteral(" Ц = "));
    }
    list.AddVar(price, script);
    QString changed;
    QString resultVar = price;
    QString error;
    QString position;
    // The run's errors are not looked at here: the syntax check reports them.
    TCalculator::GetVariableList(script, &list, true, false, changed, resultVar, error);
    TCalculator::Run(&list, error, position);
    // The formula may set the main indicator.
    if (IVarItem *x = list.GetVarByName(DefaultVar(8)))
        SetObem(FloatToStr(x->GetValue()));
    // Without this reload the second run would still use the main indicator from before SetObem.
    InitParamsDefaultForRaschet(list, nullptr);
    TCalculator::Run(&list, error, position);
    const IVarItem *result = list.GetVarByName(price);
    FSumma = result ? result->GetValue() : 0.0;

    // RaschetStForCalc uses this list without a null test, so it must exist before CalcRasc builds
    // the texts.
    if (!CollRaschet1)
        CollRaschet1 = std::make_unique<TCollCalculator>(DefaultVar(8));
    // A copy is passed, so what the call writes to this argument does not reach ResultVar, which
    // is read again just below.
    QString resultVar1 = CollRaschet1->ResultVar;
    TCalculator::GetVariableList(GetstFormulaCalc(), CollRaschet1.get(), true, false, changed, resultVar1, error);
    FNameForPrintCalc =
        TCalculator::GetVariableListForPrint(&list, CollRaschet1.get(), GetDefRascVarShortName, CollRaschet1->ResultVar);
    InitParamsDefault(cprm);
}

// Keeps the text after the last semicolon or equals sign, that is, the right side of the final
// assignment. "Ц=355 * 2" with no additions and " * 1.20" as stK gives "(355 * 2 ) * 1.20"; an
// empty expression gives "( )" and stK.
QString TRascenkaObserveNew::RaschetStForCalc(const QString &stPrAddins, const QString &stK, Parametr &)
{
    bool anyValues = false;
    QString error;
    const QString expression = TCalculator::GetExpression(GetFormulaCalc(), CollRaschet1->ResultVar, false, true,
                                                          anyValues, error, CollRaschet1.get());
    static const QRegularExpression delimiters(QStringLiteral("[;=]"));
    const QStringList words = expression.split(delimiters, Qt::SkipEmptyParts);
    const QString last = words.isEmpty() ? QString() : words.last().trimmed();
    return QChar('(') + last + QChar(' ') + stPrAddins.trimmed() + QChar(')') + stK;
}

// X goes back through SetObem, not into the field, so that the shown text and the coefficient by
// volume follow the new value.
void TRascenkaObserveNew::GetParamsCalc(ICollCalculator &list)
{
    // In this order: X, А, В, Хмин, Хмакс, А2, Хмакс2.
    const std::pair<int, std::function<void(double)>> targets[] = {
        {0, [this](double v) { SetObem(FloatToStr(v)); }},
        {1, [this](double v) { Set_A(v); }},
        {2, [this](double v) { Set_B(v); }},
        {5, [this](double v) { Interpol_min = v; }},
        {6, [this](double v) { Interpol_max = v; }},
        {4, [this](double v) { InterpolA_A2 = v; }},
        {7, [this](double v) { InterpolA_Max2 = v; }},
    };
    // The numbers are positions in RascVariables, not in this table. A variable absent from the
    // list leaves its field as it was.
    for (const auto &[index, apply] : targets)
        if (const IVarItem *var = list.GetVarByName(DefaultVar(index)))
            apply(var->GetValue());
}

// Both costs stay stored, so a change of the kind of costs switches the price without a new entry
// of wages.
double TRascenkaObserveNew::GetZP() const { return vzPolevGroup.Contains(FVidZatrat) ? FZPIzysk : FZPProj; }

// The whole book code is compared before the letter group, ignoring case. The result decides the
// division by eight in AssignFromBase as well as the printed units.
int TRascenkaObserveNew::GetZPSizeObosnov(const QString &fullCode)
{
    const QString book = TObosnovVEZ::GetBook(fullCode);
    const QString letter = TObosnovVEZ::GetBookLetter(fullCode);
    for (const QString &hourBook : HourBooks)
        if (book.compare(hourBook, Qt::CaseInsensitive) == 0)
            return 1;
    if (letter.compare(QStringLiteral("ГНЧ"), Qt::CaseInsensitive) == 0)
        return 1;
    if (letter.compare(QStringLiteral("Э"), Qt::CaseInsensitive) == 0)
        return 2;
    return 0;
}

// Uses the language stored in the line, so printing code calls setLang before it.
QString TRascenkaObserveNew::GetZPSizeName()
{
    const bool ua = FLang == 1;
    switch (GetZPSize()) {
    case 0:
        return ua ? QStringLiteral("люд.-день") : QStringLiteral("чел.-день");
    case 1:
        return ua ? QStringLiteral("люд.-год.") : QStringLiteral("чел.-час");
    default:
        return QString();
    }
}

// Thous is not read: CalcRasc has already divided the unit cost when thousands are asked for.
QString TRascenkaObserveNew::GetSummaForPrintEd(int) const { return FormatFloat(fmtEasyCent, FSummaEd); }

void TRascenkaObserveNew::AssignFromBase(const TIBRascenka &Src, bool WithProc)
{
    // The code goes in first, because GetZPSize and GetBasisKey below are derived from it.
    SetShortObosnov(Src.getObosnov());
    State = Src.State;
    State_Comment = Src.State_Comment;
    // A day cost of 355 becomes 44.375 and 2080 becomes 260. The division works on what the line
    // holds, so a second call without fresh day costs would divide again, giving 5.547.
    if (GetZPSize() == 1) {
        // The caller put day costs in; an hour book works with an eight-hour
        // day.
        FZPProj = RoundF(3, FZPProj / 8);
        FZPIzysk = RoundF(3, FZPIzysk / 8);
    }
    Set_B(Src.B);
    SetVidZatrat(Src.VidZatrat);
    Name = Src.GetNameByLang(FLang);
    NameUser = Name;
    Size = Src.GetSizeByLang(FLang);
    SetVidIzisk(Src.VidIzisk);
    IziskType = Src.IziskType;
    for (int l = 0; l < 2; ++l) {
        Sostav[l] = Src.Sostav[l];
        Category[l] = Src.Category[l];
    }
    AVars->Assign(*Src.AVars);
    SetFormulaCalc(Src.FormulaCalc);
    // A record with a formula turns the line into a formula line; one without a formula leaves the
    // class type unchanged.
    if (!GetFormulaCalc().isEmpty())
        ClassType = tpCalcObserveNew;
    const QString full = GetBasisKey();
    const int tpBook = TObosnovVEZ::GetTPBook(full);
    if (tpBook == 7 || tpBook == 8 || tpBook == 10)
        Koeff->Sbornik = TObosnovVEZ::GetBook(full);
    if (WithProc) {
        Proc->AssignFrom(*Src.Proc);
        CollProc->AssignFrom(*Src.CollProc);
        ProjPart->AssignFrom(*Src.ProjPart);
    }
}

// The test for 1 must match the one in GetStadKoefFormulaSymb, so that the text with values and
// the text with letters show the same factors.
QString TRascenkaObserveNew::GetStadKoefFormulaDig(int)
{
    return Kindx != 1 ? QStringLiteral(" * ") + GetK1() : QString();
}

QString TRascenkaObserveNew::GetStadKoefFormulaSymb(int)
{
    return Kindx != 1 ? QStringLiteral(" * Кинд") : QString();
}

QString TRascenkaObserveNew::GetProbleList(int Lang)
{
    const bool ua = Lang == 1;
    QString text;
    if (GetObemD() == 0)
        text += ua ? QStringLiteral("<br>Значення основного показника дорівнює нулю")
                   : QStringLiteral("<br>Значение основного показателя равно нулю");
    if (GetZP() == 0)
        text += ua ? QStringLiteral("<br>Вартість одного люд.-день дорівнює нулю. ") + QChar('\n') +
                         QStringLiteral("(Введення вартості люд.-дня проводиться на вкладці \"Розрахунок розцінки\")")
                   : QStringLiteral("<br>Стоимость одного чел.-день равна нулю. ") + QChar('\n') +
                         QStringLiteral("(Ввод стоимости чел.-дня производится на вкладке \"Расчет расценки\")");
    if (Trud == 0)
        text += ua ? QStringLiteral("<br>Трудовитрати по розцінці рівні 0")
                   : QStringLiteral("<br>Трудозатраты по расценке равны 0");
    text += TRascenkaParent::GetProbleList(Lang);
    // Cuts the leading "<br>", four characters, of the first message. When only the parent reports
    // something, its text is cut in the same way and so has to begin with that tag too.
    text.remove(0, 4);
    if (text.isEmpty())
        return text;
    return QStringLiteral("<html><body><font face = \"Arial\" style=\"font-size: 10pt\">") + text +
           QStringLiteral("</font></body></html>");
}

// The fields of a record are written to the shared payload first, and Put then closes it under its
// code. The codes and the field order inside each record must agree with LoadFromStream.
void TRascenkaObserveNew::SaveToStream(TStream &stream, const TStreamProgress &progress)
{
    // A line of an estimate: in place, as TRascenkaBase.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    TMemoryStream &p = w.Payload();
    SaveHeadRecord(p);
    p.WriteDouble(FZPProj);
    p.WriteDouble(Trud);
    SaveVolumeRecord(p, FObem, ObemSt, ObemUser, ObemUserSt);
    p.WriteBool(FIsCalculate);
    p.WriteInt32(Build);
    StrToStream(p, Prim);
    StrToStream(p, GetFormulaCalc());
    w.Put(1);
    SaveListRecords(w);
    PutRecord(w, 6, *KoefsProc);
    PutRecord(w, 7, *AVars);
    PutRecord(w, 8, *ProjPart);
    StrToStream(p, State_Comment);
    p.WriteInt32(State);
    w.Put(9);
    w.PutDouble(10, Kindx);
    PutRecord(w, 11, *ObemFormula);
    // These three texts share record 12 and have no names in it, so the loader must read them in
    // this same order.
    for (const QString *text : {&Sostav[1], &Category[0], &Category[1]})
        StrToStream(p, *text);
    w.Put(12);
    PutRecord(w, 13, *CollRaschet1);
    w.PutDouble(14, FZPIzysk);
    w.End();
    CallStreamProgress(progress);
}

void TRascenkaObserveNew::LoadFromStream(TStream &stream, const TStreamProgress &progress)
{
    CallStreamProgress(progress);
    TMemoryStream p;
    // Each pass reads one code with its payload into p, so records may be absent; their fields
    // then keep the values the line already has.
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1: {
            // The kind arrives as a plain byte so that its range can be tested before the cast to
            // the enumeration.
            const uint8_t vz = LoadHeadRecord(p);
            if (vz < VidZatratCount) {
                FVidZatrat = static_cast<TVidZatrat>(vz);
            } else {
                // Sums are indexed by it: a value outside the table is never
                // taken.
                FVidZatrat = vzNone;
                LogFile->Write(QStringLiteral("Расценка %1: недопустимое значение %2 (вида затрат) заменено нулевым")
                                   .arg(FObosnov)
                                   .arg(vz));
            }
            FZPProj = p.ReadDouble();
            Trud = p.ReadDouble();
            LoadVolumeRecord(p, FObem, ObemSt, ObemUser, ObemUserSt);
            FIsCalculate = p.ReadBool();
            Build = p.ReadInt32();
            Prim = StrFromStream(p);
            FFormulaCalc = StrFromStream(p);
            break;
        }
        case 2:
            Koeff->LoadFromStream(p);
            // The kind saved with the list is dropped, because CalcRasc passes vzColl on to the
            // coefficient products.
            Koeff->vzColl = vzNone;
            break;
        case 6:
            KoefsProc->LoadFromStream(p);
            break;
        case 7:
            AVars->LoadFromStream(p);
            break;
        case 8:
            ProjPart->LoadFromStream(p);
            break;
        case 9:
            State_Comment = StrFromStream(p);
            // Only the low byte is taken as the state: a stored 258 would give 2.
            State = static_cast<TSbornikState>(p.ReadInt32() & 0xFF);
            break;
        case 10:
            Kindx = p.ReadDouble();
            break;
        case 11:
            ObemFormula->LoadFromStream(p);
            break;
        case 12:
            Sostav[1] = StrFromStream(p);
            Category[0] = StrFromStream(p);
            Category[1] = StrFromStream(p);
            break;
        case 13:
            CollRaschet1->LoadFromStream(p);
            break;
        // Without this record a new line keeps its default survey cost; the design cost travels in
        // record 1.
        case 14:
            FZPIzysk = p.ReadDouble();
            break;
        default:
            // Codes not handled above go to the parent's loader, the counterpart of
            // SaveListRecords.
            LoadListRecord(code, p);
            break;
        }
    }
}
