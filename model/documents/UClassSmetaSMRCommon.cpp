/*
 * Holds the steps by which an estimate priced from construction cost reaches its sum, for concrete
 * kinds that supply Calc, their own cost field and their equipment text. A calculation opens with
 * BeginCalc, which empties the sums and the message, so that later steps can append errors to
 * FErrorMessage. The equipment counting fixes the counted part in ProcentOborud; RunKoefChangeCost
 * reuses that part to refresh the shares in the KoefChangeCost variables and runs their script,
 * and TakeIndexKoef picks up the result. SpreadAndAddCosts closes the run by applying the
 * percentages by works and then the additional costs. The rest serves the property grid, the
 * archive form and the coefficient lists around these same fields.
 */
#include "UClassSmetaSMRCommon.h"
#include "UDocumentKeys.h"

#include "Calculator.h"
#include "ConstVarSMRU.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "USmetaHead.h"
#include "UClassProcent.h"
#include "UClassTypeAndConst.h"
#include "UtilSaveStream.h"
#include "Util.h"
#include "Translation.h"

#include <algorithm>

namespace {

// Must equal the GUID of the first row of KoefChangeVars: the other rows name it as their parent,
// and GetItemByLevel finds them by it.
const QString KoefChangeRootGuid = QStringLiteral("10CACEF8-07B7-4432-9FAB-A3B067B8D520");

// One cost-change variable of the table of the estimates from
// construction cost.
struct TVarDef {
    const char *Guid;
    const char *Name;
    TKindVarItem Kind;
    // Starting value; the formula row starts at 0 and gets its real value when the script runs.
    double Value;
    const char *Size;
    uint8_t Digits;
};

// Row order matters: KoefChangeCostInit pairs row i with the i-th pair of descriptions and makes
// row 0 the root that carries the script. A new row needs a description pair at the same position.
const TVarDef KoefChangeVars[] = {
    {"10CACEF8-07B7-4432-9FAB-A3B067B8D520", "І_п", kvFormula, 0, "", 3},
    {"FCC82F82-BCD3-432C-B26C-B13372C67497", "В_відр", kvVar, 0.22, "", 2},
    {"077464C1-11BB-408A-ABA9-F26A338734DA", "П_зп", kvVar, 0.519, "грн.", 4},
    {"4D3ED51A-A10F-49BE-9AF0-916163F372BC", "З_вд", kvVar, 10628.39, "грн.", 2},
    {"E493E002-12A2-46CD-B100-DEE3D9E05266", "З_уп", kvVar, 10628.39, "грн.", 2},
    {"25C47FA4-72CA-4AE8-B257-0F8240B5C69D", "П_б", kvConst, 1, "грн.", 3},
    {"40B9F13D-EFCF-44FD-AB88-D154AD61E2E6", "П_у", kvConst, 1, "грн.", 3},
    {"EC9B033C-2A5D-4E38-B640-F705F3C36A36", "І_б", kvKoef, 1, "грн.", 3},
    {"39EE329D-5908-45D4-9402-BECCF64A6572", "І_у", kvKoef, 1, "грн.", 3},
};

// Example: with З_вд 10% above З_уп, П_б = 1, П_у = 0 and both indices 1, the result is 1 + 1.22 *
// 0.519 * 0.1 = 1.0633. With the untouched starting values the wages cancel out and the
// denominator is 2, giving 0.5, so the shares have to be set before the result means anything.
const QString KoefChangeScript =
    QStringLiteral("І_п = (1 + (1 + В_відр) * П_зп * ((З_вд / З_уп) -1)) / (П_б * І_б + П_у * І_у )");

// The descriptions that both kinds share.
const QString DescrOtch[2] = {
    QStringLiteral("Отчисления на общеобязательное государственное пенсионное и социальное страхование (ЕСВ)"),
    QStringLiteral("Відрахування  на загальнообов’язкове державне пенсійне та соціальне страхування (ЄСВ)")};
const QString DescrWageNorm[2] = {
    QStringLiteral("Уровень среднемесячной заработной платы для разряда сложности работ в строительстве 3,8, "
                   "учтенный при определении усредненных процентных показателей, грн."),
    QStringLiteral("Рівень середньомісячної заробітної плати для розряду складності робіт у будівництві 3,8, "
                   "врахований при визначенні усереднених відсоткових показників, грн.")};
const QString DescrShareSMR[2] = {
    QStringLiteral("Удельный вес стоимости строительных работ в общей стоимости расчетной базы"),
    QStringLiteral("Питома вага вартості будівельних робіт в загальній вартості розрахункової бази")};
const QString DescrShareOborud[2] = {
    QStringLiteral("Удельный вес стоимости оборудования в общей стоимости расчетной базы"),
    QStringLiteral("Питома вага вартості устаткування в загальній вартості розрахункової бази")};

// The equipment-share table: the part of the equipment cost that counts,
// by the equipment's share in the total construction cost.
double CountedEquipmentPart(double share)
{
    // Each upper bound belongs to its own band: a share of exactly 0.3 counts nothing and 0.4
    // counts 0.35. AddOborud rounds the share to 4 decimals first, so 0.30004 still falls in the
    // first band.
    if (share <= 0.3)
        return 0;
    if (share <= 0.4)
        return 0.35;
    if (share <= 0.5)
        return 0.45;
    if (share <= 0.6)
        return 0.5;
    if (share <= 0.7)
        return 0.55;
    return 0.6;
}

// A name that the list does not hold is passed over silently, so a list without the share
// variables is accepted.
void SetVar(TCollCalculator &list, const QString &name, double value)
{
    IVarItem *item = nullptr;
    if (list.VarExist(name, item))
        item->SetValue(value);
}

} // namespace

QString IndexNotPositiveMessage()
{
    return Tr(QStringLiteral("Индексы изменения стоимости строительных работ (І_б) и оборудования (І_у) должны быть "
                             "больше нуля. Коэффициент увеличения стоимости не пересчитан."));
}

TSmetaDocumentSMRCommon::TSmetaDocumentSMRCommon(TCollSmetaDocument *project, const TKoefChangeCostTexts &texts)
    : TSmetaDocument(project),
      FPropJson(std::make_unique<TPropJSON>()),
      KoefChangeCost(std::make_unique<TCollCalculator>(VAR_KOEFF_CHANGE_VEZ, VarItemContractCreate)),
      Category(std::make_unique<TCategorySMR>()),
      Stadii(std::make_unique<TNaborCollSmetaStadii>()),
      IndxBeg(std::make_unique<TKoeffRecClass>()),
      IndxEnd(std::make_unique<TKoeffRecClass>()),
      FTexts(texts)
{
    Stadii->Init();
    // Reads FTexts and fills KoefChangeCost, so it has to run after the member initialisers.
    KoefChangeCostInit();
    // KoeffDC only borrows the calculator; ownership stays with KoefChangeCost, and the destructor
    // takes the pointer back.
    KoeffDC->SetCollCalculator(KoefChangeCost.get());
    KoeffDC->SetTypeKoefDC(1, -1);
}

TSmetaDocumentSMRCommon::~TSmetaDocumentSMRCommon()
{
    // The contract-price coefficients read the calculator.
    KoeffDC->SetCollCalculator(nullptr);
}

void TSmetaDocumentSMRCommon::set_Vidzatrat(const QString &text) { SetVidzatrat(GetVidZatratVal(text)); }

QString TSmetaDocumentSMRCommon::get_Vidzatrat() { return GetVidZatratName(FVidzatrat, LangPrn); }

void TSmetaDocumentSMRCommon::SetVidzatrat(TVidZatrat kind)
{
    FVidzatrat = kind;
    // Calc is pure virtual here, so a constructor of this class must not set the kind through this
    // method. The null table means that the estimate recalculates by itself, outside a project
    // run.
    Calc(nullptr);
}

double TSmetaDocumentSMRCommon::GetSummaBezNDSWithKoeffDC()
{
    // FSumZP is stored before the additional costs are added, so the contract-price coefficient
    // does not raise them. A coefficient of 0.9 leaves the sum as it is, while 1.2 turns 1000 into
    // 1200.
    return FSumZP * std::max(1.0, KoeffDC->GetCalcByVidZatrat());
}

void TSmetaDocumentSMRCommon::set_SummaSMR(const QString &text)
{
    double value = 0;
    if (ConvertFloatStr3(text, value))
        SMRField() = value;
}

bool TSmetaDocumentSMRCommon::GetIsCalculate()
{
    int value = 1;
    FPropJson->ValueInt(IsCalculateKey, value, 1);
    return value != 0;
}

void TSmetaDocumentSMRCommon::SetIsCalculate(bool value) { FPropJson->AddInt(IsCalculateKey, value ? 1 : 0); }

void TSmetaDocumentSMRCommon::SetDigCount(uint8_t digits)
{
    TSmetaDocument::SetDigCount(digits);
    Rasch->SetDigCount(digits);
    Stadii->SetDigCount(digits);
}

void TSmetaDocumentSMRCommon::DeleteKoef(const QString &guid)
{
    const int index = Koeff->GetInedxByGuid(guid);
    if (index >= 0)
        Koeff->Delete(index);
}

bool TSmetaDocumentSMRCommon::AssignKoefProcFromPar(const TCollKoefProc *list, int variant)
{
    return KoefProc->AssignKoefProcFromParent(list, variant);
}

void TSmetaDocumentSMRCommon::DeleteKoefProc(int procId, const QString &guid)
{
    // The id of a kind of works is not its position, so it is looked up first; an unknown id or
    // GUID deletes nothing.
    const int kind = KoefProc->IndexOfProc(procId);
    if (kind < 0)
        return;
    // Taken by reference, because the deletion must reach the stored list and not a copy.
    TCollKoefficent &list = KoefProc->GetItem(kind)->Koef;
    const int index = list.GetInedxByGuid(guid);
    if (index >= 0)
        list.Delete(index);
}

void TSmetaDocumentSMRCommon::SaveToStreamArchiv(TStream &stream, const TStreamProgress &)
{
    TPropertyWriter w(stream);
    // The payload is written first and the Put after it gives it its tag; swapping the two would
    // file the data under the wrong number.
    SaveToStream(w.Payload());
    w.Put(1);
    Koeff->SaveToStream(w.Payload());
    w.Put(2);
    PrintOpt->SaveToStream(w.Payload());
    w.Put(3);
    w.End();
}

void TSmetaDocumentSMRCommon::LoadFromStreamArchiv(TStream &stream, const TStreamProgress &)
{
    TMemoryStream p;
    // Sections are recognised by tag, not by position, and an unknown tag is skipped because its
    // content has already been read into p.
    for (uint16_t tag = GetPropertyS(stream, p); tag != END_OF_PROPERTY; tag = GetPropertyS(stream, p)) {
        switch (tag) {
        case 1:
            LoadFromStream(p);
            // Has to follow the load, which would otherwise bring the stored organisation ids
            // back.
            ForgetActCompanies(*ActTotal);
            break;
        case 2: Koeff->LoadFromStream(p); break;
        case 3: PrintOpt->LoadFromStream(p); break;
        default: break;
        }
    }
}

// ---------------------------------------------------------------------------
// Cost-change variables

void TSmetaDocumentSMRCommon::KoefChangeCostInit()
{
    // Emptying first lets the method run again without doubling the variables.
    KoefChangeCost->ClearAll();
    // One pair per row of KoefChangeVars, in the same order: Russian first, Ukrainian second. The
    // kind's own texts are mixed with the shared ones here.
    const QString *descr[][2] = {
        {&FTexts.Result[0], &FTexts.Result[1]},
        {&DescrOtch[0], &DescrOtch[1]},
        {&FTexts.ShareZP[0], &FTexts.ShareZP[1]},
        {&FTexts.WageCustomer[0], &FTexts.WageCustomer[1]},
        {&DescrWageNorm[0], &DescrWageNorm[1]},
        {&DescrShareSMR[0], &DescrShareSMR[1]},
        {&DescrShareOborud[0], &DescrShareOborud[1]},
        {&FTexts.IndexSMR[0], &FTexts.IndexSMR[1]},
        {&FTexts.IndexOborud[0], &FTexts.IndexOborud[1]},
    };
    for (size_t i = 0; i < std::size(KoefChangeVars); ++i) {
        const TVarDef &def = KoefChangeVars[i];
        auto var = std::make_unique<TVarItemContract>(KoefChangeCost.get());
        var->Guid = QString::fromLatin1(def.Guid);
        // The empty parent marks the result variable as the top level; the other variables hang
        // under it.
        var->GuidParent = i == 0 ? QString() : KoefChangeRootGuid;
        var->SetVarName(QString::fromUtf8(def.Name));
        var->SetDiscript(0, *descr[i][0]);
        var->SetDiscript(1, *descr[i][1]);
        if (i == 0)
            var->SetScript(KoefChangeScript);
        var->SetValue(def.Value);
        var->Kind = def.Kind;
        var->Size = QString::fromUtf8(def.Size);
        var->Visible = true;
        var->SetDigCount(def.Digits);
        var->ChildCount = 0;
        // Of the table's rows this concerns the two indices І_б and І_у, which get a starting
        // period of 2021, month 11.
        if (def.Kind == kvKoef) {
            var->IndxBegYear = QStringLiteral("2021");
            var->IndxBegMonth = 11;
        }
        KoefChangeCost->Add(std::move(var));
    }
}

int TSmetaDocumentSMRCommon::GetCountByLevel(TCollCalculator *, const QString &parentGuid)
{
    int count = 0;
    for (int i = 0; i < KoefChangeCost->GetCount(); ++i)
        if (auto *var = dynamic_cast<TVarItemContract *>(KoefChangeCost->GetItemVar(i)))
            count += var->GuidParent == parentGuid ? 1 : 0;
    return count;
}

TVarItemContract *TSmetaDocumentSMRCommon::GetItemByLevel(TCollCalculator *list, const QString &parentGuid,
                                                          int index)
{
    if (!list)
        return nullptr;
    for (int i = 0; i < list->GetCount(); ++i)
        if (auto *var = dynamic_cast<TVarItemContract *>(list->GetItemVar(i)); var && var->GuidParent == parentGuid)
            if (index-- == 0)
                return var;
    return nullptr;
}

void TSmetaDocumentSMRCommon::UpdateKoefChangeCost()
{
    const std::pair<const QString *, const QString *> updates[] = {{&VAR_INDX_SMR, FTexts.IndexSMR},
                                                                    {&VAR_INDX_OBORUD, FTexts.IndexOborud}};
    for (const auto &[name, texts] : updates) {
        TVarItem *var = nullptr;
        if (KoefChangeCost->VarExistObject(*name, var) && var)
            for (int lang = 0; lang < 2; ++lang)
                var->SetDiscript(lang, texts[lang]);
    }
}

QString TSmetaDocumentSMRCommon::SetPropByNum(int num, const QString &value)
{
    // Header numbers are tried first, then the numbers below, and what is left goes to the kind's
    // SetOwnPropByNum.
    if (!SetHeaderPropByNum(num, value)) {
        double number = 0;
        switch (num) {
        case 9: set_Vidzatrat(value); break;
        case 15:
        case 18:
            // Leaves before MarkParamModify, so a text that is no number changes neither the field
            // nor the modified mark.
            if (!ConvertFloatStr3(value, number))
                return Tr(QStringLiteral("Ошибка при вводе значения"));
            (num == 15 ? SMRField() : Square) = number;
            break;
        case 20:
            // A result of 0 or less keeps the old coefficient, though the estimate is still marked
            // as changed.
            if (const double koef = GetSMRKoef91Val(value); koef > 0)
                Koef91 = koef;
            break;
        default: SetOwnPropByNum(num, value); break;
        }
    }
    MarkParamModify();
    return QString();
}

void TSmetaDocumentSMRCommon::SetTypeRascheta(int32_t value) { FTypeRascheta = value; }

// ---------------------------------------------------------------------------
// Stream head

void TSmetaDocumentSMRCommon::SaveHead(TStream &p) const
{
    const uint8_t kind = FVidzatrat;
    SaveCommonHead(p, &kind);
}

void TSmetaDocumentSMRCommon::LoadHead(TStream &p)
{
    uint8_t kind = 0;
    LoadCommonHead(p, &kind);
    FVidzatrat = TVidZatrat(kind);
}

// ---------------------------------------------------------------------------
// Calculation steps

QString TSmetaDocumentSMRCommon::Money(int digits, double value, bool printZero)
{
    return FormatFloat(GetRoundString(digits, printZero), value);
}

double TSmetaDocumentSMRCommon::AddOborud(double &p, double &sb, double c, double e, double t, double &su,
                                          QString &text, bool keep)
{
    // p is both input and output and is zeroed below, so the earlier counted part must be saved
    // for a call with keep.
    const double remembered = p;
    if (ClearsOborudText())
        text.clear();
    p = 0;
    sb = 1;
    su = 0;
    // No total means no share to compute: the construction cost comes back alone, with shares 1
    // and 0, and p stays 0 even with keep.
    if (t == 0)
        return c;
    // Uses the estimate's own equipment amount and not e, so dividing e by an index does not move
    // the share to another band.
    const double share = RoundF(4, OwnOborud() / t);
    text = OborudShareText(share);
    p = keep ? remembered : CountedEquipmentPart(share);
    // Example without keep: c = 60, e = 40, t = 100 and own equipment 40 give share 0.4 and part
    // 0.35. Then 14 is counted, the total is 74, sb = 0.8108 and su = 0.1892.
    const double counted = RoundF(4, e * p);
    const double total = c + counted;
    if (total != 0) {
        sb = c / total;
        su = counted / total;
    }
    return total;
}

bool TSmetaDocumentSMRCommon::RunKoefChangeCost(double smr, double oborud, double general, double &indexSmr,
                                                double &indexOborud)
{
    // When a variable is absent, the index passed in by the caller stays in force and is the one
    // checked below.
    IVarItem *item = nullptr;
    if (KoefChangeCost->VarExist(VAR_INDX_SMR, item))
        indexSmr = item->GetValue();
    if (KoefChangeCost->VarExist(VAR_INDX_OBORUD, item))
        indexOborud = item->GetValue();
    if (indexSmr <= 0 || indexOborud <= 0) {
        // A division by such an index would make the shares meaningless.
        FErrorMessage = FErrorMessage.isEmpty() ? IndexNotPositiveMessage()
                                                : FErrorMessage + QChar('\n') + IndexNotPositiveMessage();
        return false;
    }
    // Keeps the counted part already in ProcentOborud, so that must be set before this call; the
    // returned cost is not needed here, only the shares. Example: 100 / 1.25 = 80 and 50 / 1 = 50
    // with part 0.35 give 80 + 17.5 = 97.5, hence shares 0.8205 and 0.1795.
    AddOborud(ProcentOborud, ProcentSMRInGeneral, smr / indexSmr, oborud / indexOborud, general,
              ProcentOborudInGeneral, RaschetOborudStr, true);
    // The shares go in before the script runs, because its denominator is built from them.
    SetVar(*KoefChangeCost, VAR_P_SMR, ProcentSMRInGeneral);
    SetVar(*KoefChangeCost, VAR_P_OBORUD, ProcentOborudInGeneral);
    QString error;
    QString position;
    // A script error leaves the variables as they were.
    TCalculator::Run(KoefChangeCost.get(), error, position);
    return true;
}

void TSmetaDocumentSMRCommon::TakeIndexKoef()
{
    IVarItem *item = nullptr;
    // Reads the value left by the last script run, so RunKoefChangeCost has to come first. A
    // result of 0.97 becomes 1, while 1.063 is kept.
    if (GetTypeDSTU() == 5 && KoefChangeCost->VarExist(VAR_KOEFF_CHANGE_VEZ, item))
        IndexKoef = std::max(1.0, item->GetValue());
}

bool TSmetaDocumentSMRCommon::BeginCalc()
{
    FSummaBezNds = 0;
    FSums.fill(0);
    FErrorMessage.clear();
    // StateDoc 1 is the deleted state. The caller has to stop on false, since going on would fill
    // the emptied sums again.
    if (StateDoc != 1 && GetIsCalculate())
        return true;
    // Nothing of an earlier calculation may count in the project.
    FSumZP = FSummaNeoblagNDS = 0;
    return false;
}

void TSmetaDocumentSMRCommon::SpreadAndAddCosts(double beforeProc)
{
    FSummaWOProc = beforeProc;
    // The coefficients must reach the percentages before their sum is read on the next line.
    Proc->KoefToProc(KoefProc.get());
    const double total = Proc->get_SumProcent() / 100;
    // A percentage sum of 0 is taken as the whole cost, not as nothing. With 80 percent, 10000
    // becomes 8000; with 0 it stays 10000.
    SumProc = total == 0 ? 1 : total;
    FSummaBezNds = RoundF(FDigCount, beforeProc * SumProc);
    FSums.fill(0);
    // A kind outside the array's range leaves all the sums by kind at 0 instead of writing past
    // the end.
    if (FVidzatrat < VidZatratCount)
        FSums[FVidzatrat] = FSummaBezNds;
    Proc->CalcItemsSums(FStadSmeta, FSummaBezNds, FSummaWOProc);
    // Saved now because the last line replaces FSummaBezNds with the total that includes the
    // additional costs; FSums also keeps the value without them.
    FSumZP = FSummaBezNds;

    Parametr &prm = *gprm;
    // Cleared so that variables of an earlier calculation cannot enter this one. The zero entries
    // come next and the document's own values after them, and Rasch->Calc needs both in place.
    prm.Clear();
    InitDopzatratiNull(prm);
    GetParamsFromDoc(prm);
    Rasch->Calc(prm, false, FDigCount);
    prm.get(dzTotalVar, FSummaBezNds);
}
