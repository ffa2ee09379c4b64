/*
 * Implements the shared behaviour of an estimate line: storing common record parts, passing
 * settings on to the lists it owns, numbering, cost texts and the fallback for stored kinds that
 * are out of range. Pricing and the full stream format are left to derived kinds, since CalcRasc
 * answers 0 here and the base stream methods do nothing. FVidZatrat, FVidIzisk and InExpedition
 * together decide where a cost is booked and whether the line can be priced. The stage and the
 * kind of costs are mirrored in the owned lists, so they should be changed through their setters.
 */
#include "UClassRascenkaParent.h"

#include "UClassCollRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "Util.h"
#include "UtilSaveStream.h"
#include "StrUtilsQV.h"

#include <QRegularExpression>

void CallStreamProgress(const TStreamProgress &progress, int count)
{
    // Calling an empty std::function would throw, so a missing callback ends here. The out text is
    // a local that is dropped, so a receiver's answer goes nowhere.
    if (!progress)
        return;
    QString out;
    progress(QStringLiteral("@"), 0, count, out, -1);
}

TRascenkaParent::TRascenkaParent(TRascenkaClassType kind)
    : ShowAttrib(std::make_unique<TqvShowAttrib>()),
      Koeff(std::make_unique<TCollKoefficent>(QStringLiteral("К"))),
      Proc(std::make_unique<TCollProcentRasc>()),
      KoefsProc(std::make_unique<TCollKoefProc>()),
      CollProc(std::make_unique<TCollProcents>()),
      Poprav(std::make_unique<TCollPopravka>()),
      ProjPart(std::make_unique<TCollConstructivVid>()),
      ClassType(kind),
      ObemFormula(std::make_unique<TCollCalculator>(QStringLiteral("Х"))),
      CollRaschet1(std::make_unique<TCollCalculator>(QStringLiteral("Ц"))),
      AVars(std::make_unique<TAnalyticVariablesList>())
{
    // The list keeps a plain pointer back to this line, so the line must stay at one address;
    // copying is deleted in the class for a related reason, the owned parts.
    Koeff->Parent = this;
}

TRascenkaParent::~TRascenkaParent() = default;

// Both stream calls are virtual, so Src and this line should be of the same kind, or the record
// would be read by a different layout.
void TRascenkaParent::AssingFrom(TRascenkaParent &Src)
{
    TMemoryStream s;
    Src.SaveToStream(s);
    // Writing leaves the position at the end; without the rewind the load would find nothing to
    // read.
    s.Rewind();
    LoadFromStream(s);
    // Comes after the load because set_StadSmet also writes the stage into Proc, whose contents
    // the load may have just replaced.
    AssingRuntimeVar(Src);
}

QString TRascenkaParent::GetFormulaCalc() { return FFormulaCalc; }

void TRascenkaParent::SetShortObosnov(const QString &code)
{
    FObosnov = TObosnovVEZ::MakeShortObosnov(code, QStringLiteral("-"));
}

QString TRascenkaParent::GetObosnovShifr(int Lang)
{
    QString table;
    return FObosnov + QStringLiteral("\n\n") + get_NameForPrint(Lang, false, table);
}

// The call climbs to the owner. An owner switching its own lines uses SetIsCalculateToDown
// instead, otherwise each line would call back into it.
void TRascenkaParent::SetIsCalculate(bool value)
{
    FIsCalculate = value;
    if (Parent)
        Parent->SetIsCalculate(value);
}

QString TRascenkaParent::GetstFormulaCalc()
{
    static const QRegularExpression delimiters(QStringLiteral("[;=]"));
    // "Ц=А+В*Х; С=Ц*2" splits into "Ц", "А+В*Х", " С" and "Ц*2", giving "Ц*2". Skipping empty
    // parts keeps a closing ";" from producing an empty result.
    const QStringList words = GetFormulaCalc().split(delimiters, Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.last().trimmed();
}

QString TRascenkaParent::get_PoprList(int Lang, bool flFullNames) { return Poprav->get_PoprList(Lang, flFullNames); }

QString TRascenkaParent::get_Summa() { return FormatFloat(GetFormatString(FDigCount, false, false, true), FSumma); }

QString TRascenkaParent::get_SummaBasis()
{
    // FVidZatrat is used as an array index below and may come from a damaged record, so it is
    // tested for membership first.
    if (!vzVidzatrat.Contains(FVidZatrat))
        return QStringLiteral("0.0");
    return FormatFloat(QStringLiteral("#,##0.#########"), FSumsRub[FVidZatrat]);
}

void TRascenkaParent::set_StadSmet(int stage)
{
    FStadSmet = stage;
    Proc->set_StadProekt(stage);
}

QString TRascenkaParent::get_SummaForPrint(int Thous)
{
    if (Thous == 1)
        return FormatFloat(GetFormatString(FDigCount, true, false, true), FSumma / 1000.0);
    return get_Summa();
}

void TRascenkaParent::SetVidZatrat(TVidZatrat vz)
{
    FVidZatrat = vz;
    // The list keeps its own copy of the kind; assigning FVidZatrat directly would leave the two
    // different.
    Koeff->vzColl = vz;
}

bool TRascenkaParent::HasKoef() { return Koeff->GetCount() > 0; }

double TRascenkaParent::CalcRasc(Parametr &, TCollRascAnalytic *, int) { return 0; }

// A kind that stores data has to override this together with LoadFromStream; with the empty pair
// AssingFrom would carry over only the stage and the owner.
void TRascenkaParent::SaveToStream(TStream &, const TStreamProgress &) {}

void TRascenkaParent::LoadFromStream(TStream &, const TStreamProgress &) {}

void TRascenkaParent::PrefetchListsForSave() const
{
    // The head of each list object (the list's own fields; its items, when
    // it has any, are left to come in when read).
    const auto ask = [](const void *list) {
        if (list) {
            __builtin_prefetch(list);
            // Reaches 64 bytes further, so that list fields beyond the first cache line are
            // requested too. A prefetch is only a hint and does not alter the data.
            __builtin_prefetch(static_cast<const char *>(list) + 64);
        }
    };
    ask(ShowAttrib.get());
    ask(Koeff.get());
    ask(Proc.get());
    ask(KoefsProc.get());
    ask(CollProc.get());
    ask(Poprav.get());
    ask(ProjPart.get());
    ask(ObemFormula.get());
    ask(CollRaschet1.get());
    ask(AVars.get());
}

void TRascenkaParent::SaveHeadRecord(TStream &p) const
{
    // Strings are stored without tags, so their order is the format: LoadHeadRecord must walk the
    // same five fields in the same order.
    for (const QString *text : {&FObosnov, &Name, &NameUser, &Size, &Sostav[0]})
        StrToStream(p, *text);
    p.WriteByte(FVidZatrat);
}

uint8_t TRascenkaParent::LoadHeadRecord(TStream &p)
{
    for (QString *text : {&FObosnov, &Name, &NameUser, &Size, &Sostav[0]})
        *text = StrFromStream(p);
    return p.ReadByte();
}

void TRascenkaParent::SaveVolumeRecord(TStream &p, double volume, const QString &text, double userVolume,
                                       const QString &userText) const
{
    p.WriteDouble(volume);
    StrToStream(p, text);
    p.WriteDouble(userVolume);
    StrToStream(p, userText);
    // The sum closes the record, and LoadVolumeRecord puts it straight into FSumma while the other
    // four values go to the caller's variables.
    p.WriteDouble(FSumma);
}

void TRascenkaParent::LoadVolumeRecord(TStream &p, double &volume, QString &text, double &userVolume,
                                       QString &userText)
{
    volume = p.ReadDouble();
    text = StrFromStream(p);
    userVolume = p.ReadDouble();
    userText = StrFromStream(p);
    FSumma = p.ReadDouble();
}

void TRascenkaParent::SaveListRecords(TPropertyWriter &w) const
{
    TMemoryStream &p = w.Payload();
    Koeff->SaveToStream(p);
    // Each Put files under its number the list just written to the payload, so every save must
    // stay directly before its own Put.
    w.Put(2);
    Proc->SaveToStream(p);
    w.Put(3);
    Poprav->SaveToStream(p);
    w.Put(4);
    CollProc->SaveToStream(p);
    w.Put(5);
}

void TRascenkaParent::LoadListRecord(uint16_t code, TStream &p)
{
    switch (code) {
    case 3: Proc->LoadFromStream(p); break;
    case 4: Poprav->LoadFromStream(p); break;
    case 5: CollProc->LoadFromStream(p); break;
    default: break;
    }
}

bool TRascenkaParent::AssignKoefFromParent(const TCollKoefficent *Ck, const TCollPopravka *Cp, int where)
{
    bool result = Koeff ? Koeff->AssignKoefFromParent(Ck, where, true) : false;
    if (Poprav) {
        // Both lists follow their owner, whatever the first answered.
        const bool poprChanged = Poprav->AssignKoefFromParent(Cp);
        result = result && poprChanged;
    }
    return result;
}

bool TRascenkaParent::AssignKoefProcFromParent(const TCollKoefProc *Ck, int where)
{
    return KoefsProc ? KoefsProc->AssignKoefProcFromParent(Ck, where) : false;
}

bool TRascenkaParent::GetCommonKoef(const TKoefficent *KoefPar, const TPopravka *, int Lang, QString &text)
{
    // Cleared before the checks, so a false answer for a missing coefficient never leaves the
    // caller's old text in place.
    text.clear();
    if (!KoefPar || !Koeff)
        return false;
    return Koeff->GetCommonKoef(KoefPar, KoefPar->Level, text, false, Lang);
}

void TRascenkaParent::AssingRuntimeVar(const TRascenkaParent &Src)
{
    set_StadSmet(Src.FStadSmet);
    Parent = Src.Parent;
}

void TRascenkaParent::KoeffAdd(std::unique_ptr<TKoefficent> K) { Koeff->Add(std::move(K)); }

void TRascenkaParent::KoefDel(int idx) { Koeff->Delete(idx); }

void TRascenkaParent::ReNumRascAll(const QString &, int &, int, int &StartPos)
{
    if (GetIsCalculate()) {
        // With StartPos 4, a counted line becomes "5"; an uncounted one after it gets no number
        // and leaves the counter at 5, so the next counted line is "6".
        ++StartPos;
        Num = QString::number(StartPos);
    } else {
        Num.clear();
    }
}

void TRascenkaParent::SetProcentState(int ID, bool State)
{
    if (TProcentRasc *item = Proc->GetItem(Proc->IndexOfID(ID)))
        item->set_IsEnable(State);
}

void TRascenkaParent::SetStateKTP(bool state)
{
    // Looks for a coefficient in the opposite state, so a repeated call with the same state finds
    // none left to flip, and one call changes at most one.
    if (TKoefficent *k = Koeff->GetKoeffTypicalProj(!state))
        k->IsCalculate = state;
}

QString TRascenkaParent::IsRascWEmptyKoeffsNames(int lang)
{
    return Poprav->IsExistEmptyNamesByLang(lang) ? FObosnov : QString();
}

bool TRascenkaParent::SurveyKindTakesCost() const
{
    // Office kinds depend on InExpedition, so switching that flag can also change the answer of
    // StoredKindDamaged for an unchanged survey kind.
    return FVidZatrat == vzIzisk || FVidZatrat == vzEngGeo ||
           ((FVidZatrat == vzIziskKamer || FVidZatrat == vzEngGeoKamer) && InExpedition);
}

bool TRascenkaParent::StoredKindDamaged() const
{
    return FVidZatrat >= VidZatratCount || (SurveyKindTakesCost() && FVidIzisk >= IziskTypeCount);
}

QString TRascenkaParent::StoredKindFault(int Lang) const
{
    if (!StoredKindDamaged())
        return QString();
    const bool ua = Lang == 1;
    // One test is enough to pick the text: when the kind of costs is within range, only the survey
    // kind can have made the line damaged.
    const bool costs = FVidZatrat >= VidZatratCount;
    const QString what = costs ? (ua ? QStringLiteral("невідомий вид витрат") : QStringLiteral("неизвестный вид затрат"))
                               : (ua ? QStringLiteral("невідомий вид вишукувань")
                                     : QStringLiteral("неизвестный вид изысканий"));
    return ua ? QStringLiteral("<br>Вартість розцінки не може бути розрахована: ") + what +
                    QStringLiteral(". Вартість прийнята рівною 0.")
              : QStringLiteral("<br>Стоимость расценки не может быть рассчитана: ") + what +
                    QStringLiteral(". Стоимость принята равной 0.");
}

bool TRascenkaParent::PriceAsDamaged()
{
    if (!StoredKindDamaged())
        return false;
    ClearSums();
    // ClearSums covers just the arrays by kind, so the two totals are zeroed separately.
    FSumma = 0;
    FSummaWOProcents = 0;
    // Percentages take up their coefficients first, then the item sums are worked out from zero
    // amounts, which replaces shares left by an earlier calculation.
    Proc->KoefToProc(KoefsProc.get());
    Proc->CalcItemsSums(Proc->StadProekt(), 0, 0);
    return true;
}

QString TRascenkaParent::GetProbleList(int Lang)
{
    // Findings are joined as "<br>" fragments, so an empty result means that none of these checks
    // found a problem.
    QString text = StoredKindFault(Lang);
    if (NameUser.isEmpty()) {
        if (Lang == 1)
            text += QStringLiteral("<br>Відсутня найменування робіт або одиниці виміру розцінки. ") +
                    QStringLiteral(" Можливо в базі даних вони відсутня на вибраному мовою.") +
                    QStringLiteral(" Спробуйте оновити ім") + QChar('`') +
                    QStringLiteral("я розцінки відповідно до необхідного вам мовою.");
        else
            text += QStringLiteral("<br>Отсутствует наименования работ или единицы измерения расценки. ") +
                    QStringLiteral(" Возможно в базе данных они отсутствует на выбраном языке.") +
                    QStringLiteral(" Попробуйте обновить имя расценки в соответствии с требуемым вам языком.");
    }
    if (Proc->get_ClassChange() && KoefsProc->GetCount() == 0)
        text += Lang == 1 ? QStringLiteral("<br>Сума за видами робіт не дорівнює 100%")
                          : QStringLiteral("<br>Сумма по видам работ не равна 100%");
    return text;
}

void TRascenkaParent::SetRascN(const QString &value)
{
    int n = 1;
    RascN = Str_is_int(value, n) ? n : 1;
}

QString TRascenkaParent::get_VidZatrat() { return GetVidZatratName(FVidZatrat, 0); }

QString TRascenkaParent::get_VidIzisk() { return GetVidIziskName(FVidIzisk, 0); }

void TRascenkaParent::SetDigCountKoef(uint8_t count) { Poprav->DigCountKoef = count; }

void TRascenkaParent::SetIsDigCountKoef(bool value) { Poprav->IsDigCountKoef = value; }

QString TRascenkaParent::GetBasisKey() const { return TObosnovVEZ::MakeFullObosnov(FObosnov); }

QString TRascenkaParent::get_booknum() { return TObosnovVEZ::GetBooknum(GetBasisKey()); }

QString TRascenkaParent::get_tablenum()
{
    // A blank code is answered before it reaches the code parser; get_punktnum does the same.
    if (FObosnov.trimmed().isEmpty())
        return QString();
    return TObosnovVEZ::GetTableS(GetBasisKey(), QStringLiteral("-"));
}

QString TRascenkaParent::get_punktnum()
{
    if (FObosnov.trimmed().isEmpty())
        return QString();
    return TObosnovVEZ::GetRascNum(GetBasisKey(), -1, QStringLiteral("-"));
}

QString TRascenkaParent::GetObemNameShort(int Lang)
{
    return Lang == 1 ? QStringLiteral("Розр.показ.") : QStringLiteral("Осн.показ.");
}

namespace {
QString ByLangWithFallback(const QString (&texts)[2], int lang)
{
    // Language 1 selects index 1 and every other value index 0, so the index stays within the
    // pair. With lang 1 and an empty texts[1] the result is texts[0]; two empty texts give an
    // empty one.
    const int own = lang == 1 ? 1 : 0;
    return texts[own].isEmpty() ? texts[1 - own] : texts[own];
}
} // namespace

QString TRascenkaParent::GetSostavByLang(int Lang) const { return ByLangWithFallback(Sostav, Lang); }

QString TRascenkaParent::GetCategoryByLang(int Lang) const { return ByLangWithFallback(Category, Lang); }

void TRascenkaParent::SetSbornikInKoeffs()
{
    const QString key = GetBasisKey();
    if (TKoefficent::IsKoefVedomstPos(key))
        Koeff->Sbornik = TObosnovVEZ::GetBook(key);
}

void TRascenkaParent::DeleteKoefProc(int ID_Proc, const QString &GuidKoef)
{
    // Proc takes its coefficients from KoefsProc, so it is refreshed after a deletion; when
    // nothing was deleted it is left alone.
    if (KoefsProc->DeleteKoef(ID_Proc, GuidKoef))
        Proc->KoefToProc(KoefsProc.get());
}

// The request passes from owner to owner through Parent, and a line without one ends it with null.
TCollKoefficentDC *TRascenkaParent::GetKoeffDC() { return Parent ? Parent->GetKoeffDC() : nullptr; }

ICollCalculator *TRascenkaParent::GetCollRaschet1() { return ptrCollection; }

void TRascenkaParent::ClearSums()
{
    ZeroSumArrays(FSums, FSumsRub, FSumsIzsk, FSumsRubIzsk, FSumsIzsk_Avto, FSumsRubIzsk_Avto);
}

QString TRascenkaParent::GetVarName() const
{
    return AVars->FVar_Rinok.isEmpty() ? QString() : AVars->FVar_Rinok.first();
}
