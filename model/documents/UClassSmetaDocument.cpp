/*
 * Implements what the kinds of estimate inherit: header texts and stage, the common head of the
 * stored properties, the publishing of sums as variables, and the choice of a printed form.
 * Interface setters that change a stored value end in MarkParamModify, while the setters by grid
 * number mostly assign the fields directly and leave the marking to the caller. Sums are published
 * through virtual getters, so GetParamsFromDoc gives a kind's own figures once that kind has
 * calculated them. A missing project or print entry is answered with a default rather than treated
 * as an error. The two free functions at the end turn an estimate into an index of the printed
 * kinds and its short name.
 */
#include "UClassSmetaDocument.h"

#include "Calculator.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassRascAnalytic.h"
#include "UClassSmeta.h"
#include "UClassSmetaStadii.h"
#include "UClassTypeAndConst.h"
#include "UStreamAssign.h"
#include "Util.h"
#include "UtilSaveStream.h"

namespace {

// The names the estimate publishes with the kinds of survey (1-3).
const QString SumPBase = QStringLiteral("СУМ_П_БАЗА");
const QString SumP = QStringLiteral("СУМ_П");
const QString SumPBaseAvto = QStringLiteral("СУМ_П_БАЗА_АВТО");
const QString SumPAvto = QStringLiteral("СУМ_П_АВТО");
const QString SumEstimateVar = QStringLiteral("SUM_ESTIMATE");
const QString SmetaRubVar = QStringLiteral("СМЕТА_РУБ");
const QString KoefVar = QStringLiteral("КОЭФ");

// Publishes a survey sum and its three per-kind forms: the sum over the
// kinds of survey 1-3 under the name, each kind's under the name with its
// suffix.
template <class Sum>
void PublishIzisk(Parametr &prm, const QString &name, Sum sum)
{
    // Kind 0 is left out of both the total and the suffixed names. With sums 10, 20 and 30 the
    // plain name gets 60. The callable runs twice for each kind, so it must not change anything.
    prm.add(name, false, sum(1) + sum(2) + sum(3));
    for (int t = 1; t < VidIziskCount; ++t)
        prm.add(name + dzNameSufIzsk[t], false, sum(t));
}

} // namespace

// Members are built in the order the class declares them, not in the order of this list. KoeffDC
// is given this while Koeff, Rasch, Proc and the other members declared after it are still null,
// so its constructor must not reach for them through the pointer.
TSmetaDocument::TSmetaDocument(TCollSmetaDocument *project)
    : Stadii(std::make_unique<TCollSmetaStadii>()),
      Prilog(project ? project->Prilog : QString()),
      KoeffDC(std::make_unique<TCollKoefficentDC>(project, this)),
      Koeff(std::make_unique<TCollKoefficent>(QStringLiteral("КО"))),
      Rasch(std::make_unique<TCollDopZatrati>()),
      Proc(std::make_unique<TCollProcentRasc>()),
      KoefProc(std::make_unique<TCollKoefProc>()),
      ActTotal(std::make_unique<TActTotal>()),
      PrintOpt(std::make_unique<TCollPrintDoc>()),
      AVars(std::make_unique<TCollRascAnalytic>()),
      gprm(std::make_unique<Parametr>())
{
    TCollSmetaStadii::InitFromListStadiiView(*Stadii);
    // Project is still null on this object during this call, so anything that asks the estimate
    // for project settings here gets the values for no project.
    KoeffDC->SetTypeKoefDC(0, -1);
    Project = project;
}

// Defined here, where the owned classes are complete: the header only declares them, and
// unique_ptr can't delete an incomplete type.
TSmetaDocument::~TSmetaDocument() = default;

void TSmetaDocument::MarkParamModify()
{
    StateDoc = 2;
    ParamModify = true;
}

// Assigns without comparing or marking, so the caller has to mark the properties changed. The
// stage, number 0, is refused here although SetCommonPropValue accepts it.
bool TSmetaDocument::SetHeaderPropByNum(int num, const QString &value)
{
    switch (num) {
    case 2: NamePodryad = value; return true;
    case 3: NameZakaz = value; return true;
    case 5: DopNum = value; return true;
    case 6: DopDate = value; return true;
    case 7: ZakazNum = value; return true;
    case 8: AdresObj = value; return true;
    case 4:
    case 22:
    case 23: return SetCommonPropValue(num, value);
    default: return false;
    }
}

void TSmetaDocument::SaveCommonHead(TStream &p, const uint8_t *kind) const
{
    // This order is the stored format. LoadCommonHead reads the same fields in the same sequence,
    // so a field added, dropped or moved in one must be changed alike in the other.
    for (const QString *text : {&Name, &Num, &Prilog, &NamePodryad, &NameZakaz, &WDate, &DopNum, &DopDate, &ZakazNum,
                                &NameStrojka})
        StrToStream(p, *text);
    p.WriteInt32(TypeSmeta);
    p.WriteInt32(FStadSmeta);
    StrToStream(p, AdresObj);
    // Nothing in the stream tells whether this byte is present. A kind that passes a pointer when
    // saving must also pass one when loading, or each later field is read from the wrong position.
    if (kind)
        p.WriteByte(*kind);
    StrToStream(p, Prim);
    p.WriteDouble(FSummaBezNds);
}

void TSmetaDocument::LoadCommonHead(TStream &p, uint8_t *kind)
{
    for (QString *text :
         {&Name, &Num, &Prilog, &NamePodryad, &NameZakaz, &WDate, &DopNum, &DopDate, &ZakazNum, &NameStrojka})
        StrFromStream(p, *text);
    TypeSmeta = p.ReadInt32();
    // Goes through the setter so that the percentages get the stage too. The setter also marks the
    // estimate changed, so a caller that wants a clean state after loading has to reset StateDoc
    // and ParamModify afterwards.
    SetStadSmeta(p.ReadInt32());
    StrFromStream(p, AdresObj);
    if (kind)
        *kind = p.ReadByte();
    StrFromStream(p, Prim);
    FSummaBezNds = p.ReadDouble();
}

void TSmetaDocument::SetParamText(QString &field, const QString &value)
{
    // Writing back an equal text, as an editor does on leaving a field, must not make the estimate
    // count as changed.
    if (field == value)
        return;
    field = value;
    MarkParamModify();
}

uint8_t TSmetaDocument::get_DigCountKoef() { return Project ? Project->FDigCountKoef : 5; }

bool TSmetaDocument::get_IsDigCountKoef() { return Project ? Project->FisDigCountKoef : true; }

TCollDopZatrati *TSmetaDocument::get_DopZat() { return Project ? Project->DopZat.get() : nullptr; }

int TSmetaDocument::GetTypeDSTU() const { return Project ? Project->FTypeSmeta : 0; }

// The member Name stays untouched, although SaveCommonHead stores it as a separate text.
void TSmetaDocument::set_Name(const QString &value) { set_NameStrojka(value); }

void TSmetaDocument::set_NameStrojka(const QString &value) { SetParamText(NameStrojka, value); }

void TSmetaDocument::set_Prilog(const QString &value) { SetParamText(Prilog, value); }

void TSmetaDocumentHeaded::set_Num(const QString &value) { SetParamText(Num, value); }
void TSmetaDocumentHeaded::set_NamePodryad(const QString &value) { SetParamText(NamePodryad, value); }
void TSmetaDocumentHeaded::set_NameZakaz(const QString &value) { SetParamText(NameZakaz, value); }
void TSmetaDocumentHeaded::set_DopNum(const QString &value) { SetParamText(DopNum, value); }
void TSmetaDocumentHeaded::set_DopDate(const QString &value) { SetParamText(DopDate, value); }
void TSmetaDocumentHeaded::set_AdresObj(const QString &value) { SetParamText(AdresObj, value); }
void TSmetaDocumentHeaded::set_NumZak(const QString &value) { SetParamText(ZakazNum, value); }

// The language is ignored: the stage code is looked up by the name alone.
void TSmetaDocument::set_StadSmeta(int, const QString &name) { SetStadSmeta(GetStadiyaVal(name)); }

QString TSmetaDocument::get_StadSmeta(int lang) { return GetStadiyaName(FStadSmeta, lang); }

// There is no early return for an equal code: after set_StadSmetaID the percentages may still hold
// another stage, and this call brings them back in line.
void TSmetaDocument::SetStadSmeta(int code)
{
    FStadSmeta = code;
    Proc->set_StadProekt(code);
    MarkParamModify();
}

void TSmetaDocument::set_StadSmetaID(int id)
{
    if (FStadSmeta == id)
        return;
    FStadSmeta = id;
    MarkParamModify();
}

void TSmetaDocument::set_IsNotNDSObject(bool value)
{
    if (IsNotNDSObject == value)
        return;
    IsNotNDSObject = value;
    MarkParamModify();
}

// For example, FSumZP 1000 with a coefficient of 0.9 gives 900.
double TSmetaDocument::GetSummaBezNDSWithKoeffDC() { return FSumZP * KoeffDC->GetCalcByVidZatrat(); }

QString TSmetaDocument::get_SummaAll() { return FormatFloat(fmtThousCent, FSummaAll); }

void TSmetaDocument::SetDigCount(uint8_t digits)
{
    FDigCount = digits;
    ActTotal->SetDigCount(digits);
}

bool TSmetaDocument::GetPropByNum(int num, QString &name, QString &value)
{
    // PropName is reached only for a number out of range, so a valid number comes back with an
    // empty name.
    name = num >= 0 && num < SmetaPropCount ? QString() : PropName(num);
    value.clear();
    return false;
}

bool TSmetaDocument::GetCommonPropValue(int num, QString &value)
{
    switch (num) {
    case 0: value = get_StadSmeta(LangPrn); return true;
    case 4: value = Prilog; return true;
    case 22: value = NameStrojka; return true;
    case 23: value = GetTextRuByBoolean(IsNotNDSObject, LangPrn); return true;
    default: return false;
    }
}

// Number 0 does mark the properties changed, because it goes through SetStadSmeta. The other three
// are plain assignments that the caller must mark.
bool TSmetaDocument::SetCommonPropValue(int num, const QString &value)
{
    switch (num) {
    case 0: set_StadSmeta(LangPrn, value); return true;
    case 4: Prilog = value; return true;
    case 22: NameStrojka = value; return true;
    case 23: IsNotNDSObject = GetBooleanByTextRu(value); return true;
    default: return false;
    }
}

QString TSmetaDocument::PropName(int num)
{
    return num >= 0 && num < SmetaPropCount ? ListSmetaProp[1][size_t(num)] : QStringLiteral("###");
}

// The lists are emptied in place, so pointers handed out by the getters stay valid. KoeffDC and
// Stadii keep their contents.
void TSmetaDocument::Clear()
{
    Koeff->Clear();
    Rasch->Clear();
    Proc->Clear();
    KoefProc->Clear();
    ActTotal->Clear();
    PrintOpt->Clear();
    AVars->Clear();
    gprm->Clear();
}

void TSmetaDocument::GetParamsFromDoc(Parametr &prm)
{
    prm.add(dzTotalVar, false, GetSummaBezNDSWithKoeffDC());
    prm.add(SumEstimateVar, false, FSumZP);
    PublishIzisk(prm, SumPBase, [this](int t) { return GetSumsRubIzsk(t); });
    PublishIzisk(prm, SumP, [this](int t) { return GetSumsIzsk(t); });
    PublishIzisk(prm, SumPBaseAvto, [this](int t) { return GetSumsRubIzsk_Avto(t); });
    PublishIzisk(prm, SumPAvto, [this](int t) { return GetSumsIzsk_Avto(t); });
    for (int k = 0; k < VidZatratCount; ++k) {
        const TVidZatrat kind = TVidZatrat(k);
        prm.add(dzTotalVar + dzNameSuf[k], false, GetSums(kind));
        prm.add(SumEstimateVar + dzNameSuf[k], false, GetSums(kind));
        prm.add(SmetaRubVar + dzNameSuf[k], false, GetSumsRub(kind));
    }
    // The names with ".___" of the kinds of survey replace those of the
    // kinds of costs.
    for (int t = 0; t < VidIziskCount; ++t) {
        // Unlike PublishIzisk, this loop includes kind 0. It must stay after the loop over the
        // kinds of costs, since the later value is the one meant to remain under a shared name.
        prm.add(dzTotalVar + dzNameSufIzsk[t], false, GetSumsIzsk(t));
        prm.add(SumEstimateVar + dzNameSufIzsk[t], false, GetSumsIzsk(t));
        prm.add(SmetaRubVar + dzNameSufIzsk[t], false, GetSumsRubIzsk(t));
    }
    for (int k = 0; k < VidZatratCount; ++k) {
        const int index = Koeff->GetIndexByVidzat(TVidZatrat(k));
        // A kind of costs without a coefficient publishes nothing, so an entry already in the
        // table under that name is left as it was.
        if (index >= 0)
            prm.add(KoefVar + dzNameSuf[k], false, Koeff->GetItem(index)->get_Value());
    }
}

void TSmetaDocument::set_PrnOpt(const TCollPrintDoc *value)
{
    if (!value)
        return;
    PrintOpt->Assign(*value);
    MarkParamModify();
}

void TSmetaDocument::AssignFromIps(IProjSettings *source)
{
    if (!source)
        return;
    LangPrn = source->get_LangPrn();
    // A source without print options leaves the estimate's own in place; its language is taken all
    // the same.
    if (const TCollPrintDoc *opt = source->get_PrnOpt())
        PrintOpt->Assign(*opt);
    MarkParamModify();
}

void TSmetaDocument::DefaultReset()
{
    PrintOpt->Clear();
    MarkParamModify();
}

void TSmetaDocument::AssignFrom(const TSmetaDocument &source)
{
    AssignThroughStream(*this, source);
    // The common head doesn't carry the project, so the pointer is copied separately. It is not
    // owned.
    Project = source.Project;
}

int TSmetaDocument::getPrintFormCount()
{
    const TPrintDoc *opt = getCurrentPrintOpt();
    // The list is flat, with two names for each form, one per language. Six entries make three
    // forms, and an odd last entry is not counted.
    return opt ? int(opt->PrintFormList.size() / 2) : 0;
}

QString TSmetaDocument::getPrintFormStr(int index, int lang)
{
    const TPrintDoc *opt = getCurrentPrintOpt();
    if (!opt || index < 0 || index >= getPrintFormCount())
        return QString();
    // Form 1 has its names at 2 (language 0) and 3 (language 1). The bounds check protects only
    // the list access: language 2 would pick the next form's name, so callers must pass 0 or 1.
    const qsizetype at = qsizetype(lang) + 2 * qsizetype(index);
    return at >= 0 && at < opt->PrintFormList.size() ? opt->PrintFormList.at(at) : QString();
}

int TSmetaDocument::getPrintCurFormInt()
{
    TPrintDoc *opt = getCurrentPrintOpt();
    if (TypeSmeta < 0 || !opt || getPrintFormCount() == 0)
        return -1;
    // -1 means no form chosen yet. The first query settles on form 0 and stores it in the options
    // without marking them changed; any other number out of range is left stored and answered with
    // -1.
    if (opt->PrintFormNum == -1)
        opt->PrintFormNum = 0;
    return opt->PrintFormNum >= 0 && opt->PrintFormNum < getPrintFormCount() ? opt->PrintFormNum : -1;
}

QString TSmetaDocument::getPrintCurFormStr()
{
    const int current = getPrintCurFormInt();
    return current < 0 ? QString() : getPrintFormStr(current, LangPrn);
}

void TSmetaDocument::setPrintCurFormInt(int index)
{
    TPrintDoc *opt = getCurrentPrintOpt();
    // An invalid index is ignored and the previous choice stays.
    if (TypeSmeta < 0 || !opt || index < 0 || index >= getPrintFormCount())
        return;
    opt->PrintFormNum = index;
    MarkParamModify();
}

// ---------------------------------------------------------------------------

int TypePrintIntOf(const TSmetaDocument *smeta)
{
    if (!smeta)
        return 0;
    // The results index the tables of short names used by TypePrintShortOf, so they must stay in
    // step with the order of those tables.
    switch (smeta->TypeSmeta) {
    case tdASUTP: return 7;
    case tdBase: return 1;
    case tdManual: return 2;
    case tdSMR: return 3;
    case tdExpertiza: return 8;
    case tdAuto: return 12;
    case tdObserve: return 6;
    case tdCategory: return 9;
    default: return 0;
    }
}

QString TypePrintShortOf(const TSmetaDocument *smeta, int lang)
{
    // A null estimate gives kind 0, and the switch below reads the estimate only for kinds 1, 2
    // and 9, so null never gets dereferenced.
    const int kind = TypePrintIntOf(smeta);
    const bool ua = lang == 1;
    QString name = ua ? TipDocumentsShortUa[kind] : TipDocumentsShort[kind];
    switch (kind) {
    case 1:
        // The range check also covers the base answer of -1, which leaves the name without a
        // suffix.
        if (const int sk = smeta->GetSmetaKind(); sk >= 0 && sk < 3)
            name += ua ? SmetaKindArrayUa[sk] : SmetaKindArray[sk];
        break;
    case 2:
        if (const int t = smeta->GetTypeCalc3P(); t >= 0 && t < 4)
            name += TypeCalc3PArray[t];
        break;
    case 9:
        // Type 2 replaces the whole name instead of extending it, and does so in both languages.
        if (smeta->GetTypeRascheta() == 2)
            name = QStringLiteral("Р КП");
        break;
    default:
        break;
    }
    return name;
}
