/*
 * Prices one estimate line from a two-way table of prices, picked by novelty group and difficulty
 * category. AssignFromBase copies the table from a database record, SetObem sets the quantity, and
 * CalcRasc multiplies the chosen price by quantity, corrections and coefficients, then rebuilds
 * the texts that explain the result. Group, category and kinds can come from stored data
 * unchecked, so StoredFault is consulted before they are used as indexes. Saving writes the prices
 * with the line, which lets it be recalculated after loading without the database.
 */
#include "UClassRascenkaNestandCHM.h"

#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "URaschetParts.h"
#include "Util.h"
#include "UtilSaveStream.h"

namespace {

// Indexed by the zero-based novelty group, so group 2 shows as "В". If NoviznaCount grows, letters
// must be added, or the new groups would show as empty strings.
const QString GroupLetters[TRascenkaNestandCHM::NoviznaCount] = {
    QStringLiteral("А"), QStringLiteral("Б"), QStringLiteral("В"), QStringLiteral("Г"), QStringLiteral("Д"),
};

} // namespace

TRascenkaNestandCHM::TRascenkaNestandCHM(TRascenkaClassType kind) : TRascenkaParent(kind)
{
    FIsCalculate = true;
    Koeff->Sbornik = N2Sbornik;
}

void TRascenkaNestandCHM::AssignFromBase(const TIBRascenkaKonstMetal &record)
{
    SetShortObosnov(record.getObosnov());
    GrNovizni = record.GrNovizni;
    GrHard = record.GrHard;
    Name = record.GetName(0);
    // The user's name starts as a copy of the database name; the printed description uses this
    // one.
    NameUser = Name;
    Size = record.EdIzm[0];
    ObjNorm = record.ObjNorm[0];
    SetVidZatrat(vzProj);
    State = record.State;
    State_Comment = record.State_Comment;
    // The whole table is copied, not just the chosen price, so that another group or category can
    // be picked later without the record.
    for (int g = 0; g < NoviznaCount; ++g)
        for (int c = 0; c < HardCount; ++c)
            Sum[g][c] = record.GetCost(g, c);
}

void TRascenkaNestandCHM::SetCost(int group, int category, double value)
{
    if (TIBRascenkaKonstMetal::InCostTable(group, category))
        Sum[group][category] = value;
}

double TRascenkaNestandCHM::GetCost(int group, int category) const
{
    // -1 marks a cell outside the table, which keeps it distinct from a real price of 0.
    return TIBRascenkaKonstMetal::InCostTable(group, category) ? Sum[group][category] : -1;
}

QString TRascenkaNestandCHM::GetCostSel_() const
{
    return FormatFloat(QStringLiteral("#0.#####"), GetCost(GrNovizni, GrHard));
}

QString TRascenkaNestandCHM::GrNovizniDisp() const
{
    return GrNovizni >= 0 && GrNovizni < NoviznaCount ? GroupLetters[GrNovizni] : QStringLiteral(" ");
}

// The category is stored from 0 and shown from 1: a stored 0 prints as "1".
QString TRascenkaNestandCHM::GrHardDisp() const { return QString::number(GrHard + 1); }

void TRascenkaNestandCHM::SetObem(const QString &value)
{
    // The text is kept exactly as typed for the printed calculation. Text that does not convert
    // leaves Obem and ObemSt at their previous values.
    ObemUserSt = value;
    double x = 0;
    if (ConvertFloatStr2(value, x)) {
        Obem = x;
        ObemSt = FormatFloat(fmtEasyCent, x);
    }
}

bool TRascenkaNestandCHM::SurveySums() const { return SurveyKindTakesCost(); }

TRascenkaNestandCHM::TStoredFault TRascenkaNestandCHM::StoredFault() const
{
    // The checks cover the indexes CalcRasc uses, and the first fault found is the one reported.
    // The survey kind is tested only when survey sums are kept, because otherwise it indexes
    // nothing.
    if (!TIBRascenkaKonstMetal::InCostTable(GrNovizni, GrHard))
        return sfGroup;
    if (FVidZatrat >= VidZatratCount)
        return sfVidZatrat;
    if (SurveySums() && FVidIzisk >= IziskTypeCount)
        return sfVidIzisk;
    return sfNone;
}

QString TRascenkaNestandCHM::StoredValuesFault(int Lang) const
{
    // The kinds are reported by every line kind alike (StoredKindFault).
    if (StoredFault() != sfGroup)
        return QString();
    const bool ua = Lang == 1;
    const QString what = ua ? QStringLiteral("група новизни або категорія складності поза таблицею цін")
                            : QStringLiteral("группа новизны или категория сложности вне таблицы цен");
    // The text opens with a line break tag because GetProbleList puts further problems right
    // behind it. Lang 1 gives Ukrainian, any other value Russian.
    return ua ? QStringLiteral("<br>Вартість розцінки не може бути розрахована: ") + what +
                    QStringLiteral(". Вартість прийнята рівною 0.")
              : QStringLiteral("<br>Стоимость расценки не может быть рассчитана: ") + what +
                    QStringLiteral(". Стоимость принята равной 0.");
}

QString TRascenkaNestandCHM::GetProbleList(int Lang)
{
    return StoredValuesFault(Lang) + TRascenkaParent::GetProbleList(Lang);
}

QString TRascenkaNestandCHM::get_KoefList(int Lang, bool flFullNames, int)
{
    const QString list =
        Koeff->GetListKoef(Koeff->vzColl, Lang, true, true, flFullNames, true, 0, false, KoeffListOwnerKind);
    // An empty list gives no text at all, so the heading never stands alone.
    if (list.isEmpty())
        return QString();
    return (Lang == 1 ? QStringLiteral("Коефіцієнти: ") : QStringLiteral("Коэффициенты: ")) + QChar('\n') + list;
}

QString TRascenkaNestandCHM::get_NameForPrint(int, bool withParams, QString &TableStr)
{
    TableStr.clear();
    // Book 1, table 2, item 3 end as "табл. 1-2 п.3". The language argument is not used, and a '#'
    // parts this reference from the parameters.
    QString text = QStringLiteral("ЦРКДНО ЧМ-91 табл. ") + get_booknum() + QChar('-') + get_tablenum() +
                   QStringLiteral(" п.") + get_punktnum();
    if (withParams)
        text += QChar('#') + QStringLiteral("гр.Новизны=") + GrNovizniDisp() + QStringLiteral("; ") +
                QStringLiteral("Категория сложности=") + GrHardDisp() + QStringLiteral("; ") + QStringLiteral("Цена=") +
                GetCostSel_() + QStringLiteral("; ") + QStringLiteral("Кол-во: Х=") + ObemUserSt;
    return text;
}

QString TRascenkaNestandCHM::get_HarakterForPrint(int Lang, bool withPrim, bool)
{
    // Trimming removes the line break left over when the unit is empty; the note below is joined
    // in the same way.
    QString text = (NameUser + QChar('\n') + Size).trimmed();
    if (withPrim)
        text = (text + QChar('\n') + Prim).trimmed();
    if (RascN != 1)
        text += QChar('\n') + (Lang == 1 ? QStringLiteral("Кількість (N): ") : QStringLiteral("Количество (N): ")) +
                QString::number(RascN);
    return text;
}

double TRascenkaNestandCHM::CalcRasc(Parametr &cprm, TCollRascAnalytic *, int prStadSmet)
{
    // Cleared before any check, so a line that is switched off or has a stored fault ends with
    // zeros instead of its previous sums.
    ZeroSumArrays(FSums, FSumsRub, FSumsIzsk, FSumsRubIzsk);
    FSumma = 0;
    PriceAsDamaged();
    // A group, category or kind outside its table (stored data only) prices
    // nothing; the problem list says why.
    if (GetIsCalculate() && StoredFault() == sfNone) {
        const uint8_t d = FDigCount;
        const double P = Sum[GrNovizni][GrHard];
        const double C = Poprav->CalcPopr(true);
        // Yb and F differ only in the multiplier asked from Koeff, and each is rounded once, at
        // the end. With P = 100, Obem = 2 and C = 1.1 the base is 220; multipliers of 1.2 and 1.5
        // make Yb 264 and F 330.
        const double Yb = RoundF(d, Koeff->GetMultAllKoeff(FVidZatrat, false, 1, false) * (P * Obem) * C);
        const double F = RoundF(d, Koeff->GetMultAllKoeff(FVidZatrat, true, 1, false) * (P * Obem) * C);
        FSumma = F;
        FSums[FVidZatrat] = F;
        FSumsRub[FVidZatrat] = Yb;
        // The same amounts filed a second time by survey kind; they are not added to FSumma.
        if (SurveySums()) {
            FSumsIzsk[FVidIzisk] = F;
            FSumsRubIzsk[FVidIzisk] = Yb;
        }
    }
    FStRaschet = GetRaschetSt(prStadSmet, cprm, true);
    FStFormula = GetRaschetFormula(prStadSmet, false, true);
    return FSumma;
}

QString TRascenkaNestandCHM::CalcRasc_(Parametr &cprm, TCollRascAnalytic *CVars, QString &text, int prStadSmet)
{
    text = FormatFloat(fmtMillonCent, CalcRasc(cprm, CVars, prStadSmet));
    return text;
}

QString TRascenkaNestandCHM::GetRaschetSt_(int prStadSmeta, Parametr &cprm)
{
    QString text;
    // Runs a full calculation to refresh FStRaschet, so the line's sums change too. The formatted
    // cost is discarded, and the null analytics pointer is fine because CalcRasc ignores that
    // argument.
    CalcRasc_(cprm, nullptr, text, prStadSmeta);
    return FStRaschet;
}

QString TRascenkaNestandCHM::GetRaschetSt(int, Parametr &, bool)
{
    FStRaschet.clear();
    if (Obem == 0)
        return FStRaschet;
    QString plus;
    // Must run before GetListMult: it receives plus by reference, and the same string is then
    // handed to the coefficients' text.
    const QString hardFakt = Poprav->GetRaschetStringHardFakt(plus);
    const QString popr = CorrectionPart(Poprav->GetRaschetString(false), hardFakt);
    QString labour;
    FStRaschet = GetCostSel_() + QStringLiteral(" * ") + ObemUserSt + popr + Koeff->GetListMult(labour, plus);
    return FStRaschet;
}

QString TRascenkaNestandCHM::GetRaschetFormula(int, bool, bool)
{
    const QString addins = AdditionPart(Poprav->GetRaschetFormulaAddins());
    QString plus;
    // Called for plus alone, which GetFormulaKoefs takes below; the returned text is dropped.
    // Unlike GetRaschetSt, the formula is built for a zero quantity as well.
    Poprav->GetRaschetFormulaHardFakt(plus);
    const QString popr = CorrectionPart(Poprav->GetRaschetFormula(true), QString());
    QString labour;
    return QStringLiteral("(Цена * X") + addins.trimmed() + QChar(')') + popr + Koeff->GetFormulaKoefs(labour, plus);
}

bool TRascenkaNestandCHM::AssignKoefFromParent(const TCollKoefficent *Ck, const TCollPopravka *Cp, int where)
{
    // Runs before the base class takes over the owner's coefficients; what this call answers does
    // not affect the result returned.
    if (Koeff)
        Koeff->DeleteWhenParentHasSbornik(KoeffN2IndexCode, Ck, N2Sbornik);
    // The corrections follow the owner whatever the coefficients answered:
    // a correction changed above must reach the line even when its
    // coefficients stay.
    return TRascenkaParent::AssignKoefFromParent(Ck, Cp, where);
}

void TRascenkaNestandCHM::SaveToStream(TStream &stream, const TStreamProgress &)
{
    // A line of an estimate: in place, as TRascenkaBase.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    TMemoryStream &p = w.Payload();
    // The values of tag 1 have no labels, so their order and types must match LoadFromStream
    // exactly.
    SaveHeadRecord(p);
    SaveVolumeRecord(p, Obem, ObemSt, ObemUser, ObemUserSt);
    p.WriteBool(FIsCalculate);
    p.WriteInt32(Build);
    StrToStream(p, Prim);
    p.WriteInt32(GrNovizni);
    p.WriteInt32(GrHard);
    // The note a second time: the stored layout has it twice.
    StrToStream(p, Prim);
    // Written group by group, with the categories inside each. The number of prices is not stored,
    // so changing either table dimension changes the format.
    for (const auto &row : Sum)
        for (double price : row)
            p.WriteDouble(price);
    w.Put(1);
    Koeff->SaveToStream(p);
    w.Put(2);
    Poprav->SaveToStream(p);
    w.Put(3);
    StrToStream(p, State_Comment);
    p.WriteInt32(State);
    w.Put(4);
    StrToStream(p, Sostav[1]);
    StrToStream(p, Category[0]);
    StrToStream(p, Category[1]);
    w.Put(5);
    w.End();
}

void TRascenkaNestandCHM::LoadFromStream(TStream &stream, const TStreamProgress &)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            // The kind, like the group and category below, is taken as stored without a range
            // check; StoredFault catches bad values before pricing. Tag 2 relies on this kind, so
            // tag 1 has to come first.
            SetVidZatrat(static_cast<TVidZatrat>(LoadHeadRecord(p)));
            LoadVolumeRecord(p, Obem, ObemSt, ObemUser, ObemUserSt);
            FIsCalculate = p.ReadBool();
            Build = p.ReadInt32();
            Prim = StrFromStream(p);
            GrNovizni = p.ReadInt32();
            GrHard = p.ReadInt32();
            // Overwrites the note just read, but cannot be dropped: the prices that follow would
            // be read from the wrong place.
            Prim = StrFromStream(p);
            for (auto &row : Sum)
                for (double &price : row)
                    price = p.ReadDouble();
            break;
        case 2: {
            Koeff->LoadFromStream(p);
            // Set again after the load so that the coefficients follow the line's own kind of
            // costs and collection, whatever their record held; get_KoefList lists by vzColl.
            Koeff->vzColl = FVidZatrat;
            Koeff->Sbornik = N2Sbornik;
            if (TKoefficent *index = Koeff->GetKoefByGuid(KoeffN2IndexCode)) {
                index->Level = 2000;
                index->Sbornik = N2Sbornik;
            }
            break;
        }
        case 3:
            Poprav->LoadFromStream(p);
            break;
        case 4:
            State_Comment = StrFromStream(p);
            // Only the low byte of the stored number is kept: 258 would become 2.
            State = static_cast<TSbornikState>(static_cast<uint8_t>(p.ReadInt32()));
            break;
        case 5:
            Sostav[1] = StrFromStream(p);
            Category[0] = StrFromStream(p);
            Category[1] = StrFromStream(p);
            break;
        default:
            break;
        }
    }
}
