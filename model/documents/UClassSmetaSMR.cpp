/*
 * Calculates a design estimate as a percentage of construction cost, with the percentage taken
 * from a table by cost and category. Calc runs the chain: construction cost, table lookup,
 * change-of-cost coefficient, general coefficients, stages, additional costs. The steps pass data
 * through member fields, FSummaBezNds above all, which is overwritten on the way, so their order
 * matters. GetTypeDSTU selects the family of tables and also decides how the category is
 * understood. Saving and loading use numbered tags, and older stores are then raised step by step
 * to the current DocVer.
 */
#include "UClassSmetaSMR.h"
#include "UDocumentKeys.h"

#include "Calculator.h"
#include "ConstVarSMRU.h"
#include "UClassAct.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassTypeAndConst.h"
#include "USMRTables.h"
#include "UtilSaveStream.h"
#include "Util.h"
#include "Translation.h"

#include <algorithm>

namespace {

// The printed-document kind of the estimate from construction cost.
constexpr int PrintKindSMR = 3;
// The format version of the properties stream.
constexpr int32_t SMRDocVer = 5;

// The pairs are matched to the fields of TKoefChangeCostTexts by position, Russian first and
// Ukrainian second, so neither the pairs nor the texts in them may be reordered.
const TKoefChangeCostTexts SMRTexts = {
    {QStringLiteral("Коэффициент увеличения стоимости проектных работ"),
     QStringLiteral("Kоефіцієнт збільшення вартості проєктних робіт")},
    {QStringLiteral("Удельный вес заработной платы в структуре стоимости работ проектной организации"),
     QStringLiteral("Питома вага заробітної плати в структурі вартості робіт проєктної організації")},
    {QStringLiteral("Уровень среднемесячной заработной платы, предусмотренный в исходных данных заказчика на "
                    "разработку проектной документации для разряда сложности работ в строительстве 3,8, грн."),
     QStringLiteral("Рівень середньомісячної заробітної плати, передбачений у вихідних даних замовника на розробку "
                    "проєктної документації для розряду складності робіт у будівництві 3,8, грн.")},
    {QStringLiteral("Индекс изменения стоимости строительных работ, определенный за период с даты утверждения "
                    "Постановления по дату определения стоимости расчетной базы"),
     QStringLiteral("Індекс зміни вартості будівельних робіт, визначений за період з дати затвердження прийняття "
                    "Настанови по дату визначення вартості розрахункової бази")},
    {QStringLiteral("Индекс изменения стоимости оборудования, определенный за период с даты утверждения "
                    "Постановления по дату определения стоимости расчетной базы"),
     QStringLiteral("Індекс зміни вартості устаткування, визначений за період з дати затвердження прийняття "
                    "Настанови по дату визначення вартості розрахункової бази")},
};

constexpr int SMRPropsShown[] = {4, 9, 13, 14, 15, 17, 22, 23};
// These are the inputs of the cost by area and are shown only while TypeCalcSMR selects that way
// of calculation.
constexpr int SMRPropsShownByArea[] = {18, 19, 20};

// Writes a calculator whose writer is not const.
void SaveCalc(const std::unique_ptr<TCollCalculator> &calc, TStream &p) { calc->SaveToStream(p); }

QString CategoryRaisedMessage(int method)
{
    // The phrase is translated with its %s still in it and the name of the guide is put in
    // afterwards, so the lookup key stays the same for both guides.
    return Tr(QStringLiteral("Использование класса последствий СС1")) + QLatin1Char(' ') +
           Tr(QStringLiteral("для данной расчетной базы не предусмотрено %s."))
               .replace(QStringLiteral("%s"), Tr(method == 5 ? KnuGuideName : DstuGuideName)) +
           QLatin1Char(' ') + QLatin1Char('\r') + Tr(QStringLiteral("Класс последствий был изменен на СС2")) +
           QLatin1Char(' ');
}

} // namespace

QString SMRNotHeldMessage(const QString &tableName)
{
    return Tr(QStringLiteral("В программе нет процентного показателя таблицы \"%1\" для этой стоимости и категории. "
                             "Стоимость не рассчитана."))
        .arg(tableName);
}

TSmetaDocumentSMR::TSmetaDocumentSMR(TCollSmetaDocument *project)
    : TSmetaDocumentSMRCommon(project, SMRTexts),
      SummaSMRCollCalc(std::make_unique<TCollCalculator>(QStringLiteral("СУМА_БМР"))),
      SummaOborudCollCalc(std::make_unique<TCollCalculator>(QStringLiteral("СУМА_УСТАТК"))),
      SummaSMRGeneralCollCalc(std::make_unique<TCollCalculator>(QStringLiteral("СУМА_ЗАГАЛЬНА"))),
      SquareCollCalc(std::make_unique<TCollCalculator>(QStringLiteral("Х"))),
      SquareCostCollCalc(std::make_unique<TCollCalculator>(QStringLiteral("Х")))
{
    // Set before the first calculation so that the cost by area is not multiplied by an unset
    // factor; a stored value replaces it under tag 8.
    Koef91 = 0.91;
    TypeSmeta = tdSMR;
    // A new estimate is of the current format: the steps that bring older
    // stores up to date would overwrite what the user sets before the first
    // save.
    DocVer = SMRDocVer;
}

TSmetaDocumentSMR::~TSmetaDocumentSMR() = default;

// ---------------------------------------------------------------------------
// Texts and sums

QString TSmetaDocumentSMR::get_StadSmeta(int lang)
{
    // The active set's name carries a list in brackets with one piece per stage, in the order of
    // the set. Pieces of stages left out are cut away and the others get their share. With stages
    // А, Б, В, where Б is off and the shares are 40 and 60, "(А, Б, В)" becomes "(А 40%, В 60%)".
    const TCollSmetaStadii *set = Stadii->Item(Stadii->ActiveIndex);
    QString name = Stadii->GetNameActiveStad(lang);
    if (!set)
        return name;
    int included = 0;
    for (int i = 0; i < set->Count(); ++i)
        included += set->Item(i)->IsCalc ? 1 : 0;
    // With all stages included, or with an empty set, the name is already right and no shares are
    // written.
    if (included == set->Count())
        return name;
    // Finds the end of the piece that starts at the given position; the end of the text counts as
    // a mark, so an unclosed bracket does not run past it.
    const auto nextMark = [&name](int from) {
        for (int i = from; i < name.size(); ++i)
            if (name[i] == QLatin1Char(',') || name[i] == QLatin1Char(')'))
                return i;
        return int(name.size());
    };
    // Without a bracket the position is the length of the name, so the loop below does nothing.
    int pos = name.indexOf(QLatin1Char('('));
    pos = pos < 0 ? int(name.size()) : pos + 1;
    for (int i = 0; i < set->Count() && pos < name.size(); ++i) {
        const TSmetaStadii *stage = set->Item(i);
        if (stage->IsCalc) {
            pos = nextMark(pos);
            // A single remaining stage makes up the whole, so its share is not written.
            if (included > 1) {
                const QString share = QLatin1Char(' ') + FloatToStr(stage->Value) + QLatin1Char('%');
                name.insert(pos, share);
                // The position has to skip the inserted share, and then the mark, to stand at the
                // start of the next piece.
                pos += share.size();
            }
            ++pos;
        } else {
            // The piece is removed together with the comma behind it, so the position already
            // stands at the next stage and is not advanced.
            const int end = nextMark(pos);
            name.remove(pos, end - pos);
            if (pos < name.size() && name[pos] == QLatin1Char(','))
                name.remove(pos, 1);
            // When the first stage is cut, "(А, Б)" has become "( Б)"; the blank left behind the
            // bracket goes too.
            if (pos > 0 && pos < name.size() && name[pos - 1] == QLatin1Char('(') && name[pos] == QLatin1Char(' '))
                name.remove(pos, 1);
        }
    }
    // Cutting the last stage leaves the comma of the one before it: "(А, Б)" without Б is "(А,)"
    // at this point and "(А)" afterwards.
    name.replace(QStringLiteral(",)"), QStringLiteral(")"));
    return name;
}

QString TSmetaDocumentSMR::get_SummaSMR() { return Money(3, SummaSMR); }

double TSmetaDocumentSMR::getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet)
{
    // Unlike FVidzatrat, which selects coefficients in Calc, the kind here is fixed: the sum
    // counts in full when design works are asked for and as 0 otherwise.
    return kinds.Contains(vzProj) ? FSummaBezNds : 0;
}

TPrintDoc *TSmetaDocumentSMR::getCurrentPrintOpt() { return PrintOpt->Item(PrintKindSMR); }

bool TSmetaDocumentSMR::AssignKoefFromPar(const TCollKoefficent *list, int variant)
{
    // The estimate's own list is refused, since copying a list onto itself could destroy what is
    // being read. False here means that nothing was changed.
    if (!list || list == Koeff.get())
        return false;
    return Koeff->AssignKoefFromParent(list, variant, true);
}

QString TSmetaDocumentSMR::get_MultK() const { return FormatFloat(fmtKoef, MultK); }
QString TSmetaDocumentSMR::GetSummaOborud() const { return Money(3, SummaOborud); }
QString TSmetaDocumentSMR::GetSummaSMRWithOborud() const { return Money(3, SummaSMRWithOborud); }
QString TSmetaDocumentSMR::GetSummaSMRGeneral() const { return Money(3, SummaSMRGeneral); }
// ProcentOborud is held as a fraction, so 0.25 is shown as 25. MultK, in contrast, is already a
// percentage.
QString TSmetaDocumentSMR::GetProcentOborud() const { return Money(2, ProcentOborud * 100); }

// The factor is compared after rounding because 0.91 has no exact binary form. Nearby values pass
// as well: 0.906 gives 90.6, which rounds to 91.
bool TSmetaDocumentSMR::CheckSMRKoef91() const { return RoundF(0, Koef91 * 100) == 91; }

int TSmetaDocumentSMR::getSMRTableSize() const { return SMRTableCount(GetTypeDSTU()); }

QString TSmetaDocumentSMR::getSMRTableName(int index, int lang) const
{
    // The empty case must leave first, because std::clamp needs a lower bound not above the upper
    // one and count - 1 would be -1. Otherwise an index out of range takes the nearest table: -1
    // the first, a too large one the last.
    const int count = getSMRTableSize();
    if (count == 0)
        return QString();
    const TSMRTable *table = SMRTables().Find(GetTypeDSTU(), std::clamp(index, 0, count - 1));
    return table ? table->Name[lang == 1 ? 1 : 0] : QString();
}

int TSmetaDocumentSMR::getSMRTableResidental(int index) const
{
    // Project type 0 gets 1 without a lookup, and so does an index with no table.
    if (GetTypeDSTU() == 0)
        return 1;
    const TSMRTable *table = SMRTables().Find(GetTypeDSTU(), index);
    return table ? table->Residential : 1;
}

QString TSmetaDocumentSMR::getSMRTablePrintName(int lang) const
{
    // For print the index is not clamped: an invalid table gives an empty name rather than the
    // name of its neighbour.
    return NumberTable >= 0 && NumberTable < getSMRTableSize() ? getSMRTableName(NumberTable, lang) : QString();
}

// Touches only the number of digits of one variable, and only if the coefficient holds it.
// LoadFromStream uses it for the step from version 4.
void TSmetaDocumentSMR::UpdateKoefChangeCost5()
{
    IVarItem *var = nullptr;
    if (KoefChangeCost->VarExist(VAR_P_ZP, var))
        var->SetDigCount(4);
}

void TSmetaDocumentSMR::SetTypeRascheta(int32_t value)
{
    // The category keeps its own copy of the type, so the two must be set together; writing
    // FTypeRascheta directly would leave them apart.
    TSmetaDocumentSMRCommon::SetTypeRascheta(value);
    Category->TypeRascheta = value;
}

QString TSmetaDocumentSMR::OborudShareText(double share)
{
    // Takes the share as a fraction and shows it as a percentage: 50 of 200 with share 0.25 reads
    // as 50/200=25, apart from the decimals.
    return GetSummaOborud() + QLatin1Char('/') + GetSummaSMRGeneral() + QLatin1Char('=') + Money(2, share * 100);
}

// ---------------------------------------------------------------------------
// The property grid

int TSmetaDocumentSMR::GridTypeCalc() const { return GetTypeCalcSMRVal(GetTypeCalcSMRName(TypeCalcSMR, LangPrn)); }

bool TSmetaDocumentSMR::GetCanShowByNum(int num)
{
    return PropNumIn(SMRPropsShown, num) || (PropNumIn(SMRPropsShownByArea, num) && GridTypeCalc() == 1);
}

bool TSmetaDocumentSMR::GetCanEditByNum(int num)
{
    // The construction cost can be typed only when it is not derived from the area; otherwise Calc
    // would overwrite the entry. Numbers 19 and 20 are shown by area but cannot be edited here.
    return num == 4 || num == 18 || num == 22 || (num == 15 && GridTypeCalc() == 0);
}

bool TSmetaDocumentSMR::GetPropByNum(int num, QString &name, QString &value)
{
    // The result of the base call is not used: whether the property is shown is decided by this
    // class below. The name is then replaced and adjusted before that check, so it is filled in
    // even when the method returns false.
    TSmetaDocument::GetPropByNum(num, name, value);
    name = PropName(num);
    const int projectType = GetTypeDSTU();
    switch (num) {
    case 13:
        // This is the same condition under which the category is treated as a consequence class,
        // so the label follows the meaning of the value.
        if (FTypeRascheta == 1 || projectType == 4 || projectType == 5)
            name = QStringLiteral("Класс последствий");
        break;
    case 18:
        // An index of -1 means that no unit is chosen; the general name from PropName then stays.
        if (EdIzmIndex != -1)
            name = ListSmetaSMRProp(EdIzmIndex, 0);
        break;
    case 19:
        if (EdIzmIndex != -1)
            name = QStringLiteral("Стоимость ") + ListSmetaSMRProp_EdIzm(EdIzmIndex, 0);
        break;
    case 20:
        if (projectType == 5)
            name = Tr(QStringLiteral("Коэффициент")) + QStringLiteral(" 0.91 (") + Tr(KnuGuideName) + QLatin1Char(')');
        break;
    case 27: name = Tr(QStringLiteral("Коэффициент увеличения стоимости проектных работ")); break;
    default: break;
    }
    if (!GetCanShowByNum(num))
        return false;
    switch (num) {
    case 4: value = Prilog; break;
    case 9: value = get_Vidzatrat(); break;
    case 13: value = Category->get_Category(); break;
    case 14: value = Stadii->GetNameActiveStad(LangPrn); break;
    case 15: value = get_SummaSMR(); break;
    case 17: value = GetTypeCalcSMRName(TypeCalcSMR, LangPrn); break;
    case 18: value = FormatFloat(QStringLiteral("#0.##"), Square); break;
    case 19: value = FormatFloat(QStringLiteral("#0.##"), SquareCost); break;
    case 20: value = GetSMRKoef91Name(LangPrn, Koef91); break;
    case 22: value = NameStrojka; break;
    case 23: value = GetTextRuByBoolean(IsNotNDSObject, LangPrn); break;
    default: break;
    }
    return true;
}

void TSmetaDocumentSMR::SetOwnPropByNum(int num, const QString &value)
{
    if (num != 17)
        return;
    // A text that matches neither way of calculation is ignored and the present one stays.
    if (const int type = GetTypeCalcSMRVal(value); type == 0 || type == 1)
        TypeCalcSMR = uint8_t(type);
}

// ---------------------------------------------------------------------------
// Calculation

void TSmetaDocumentSMR::Calc(Parametr *)
{
    // Reset before BeginCalc, so that a calculation refused there does not keep the index of the
    // previous run.
    IndexKoef = 0;
    if (!BeginCalc())
        return;
    // The result is in thousands, as SummaSMR is everywhere here. An area of 1000 at 24000 per
    // unit gives 24000000 / 1.2 = 20000000, times 0.91 = 18200000, divided by 1000 = 18200. It
    // must be ready before the table lookup, which reads SummaSMR.
    if (TypeCalcSMR == 1)
        SummaSMR = RoundF(3, Square * SquareCost / 1.2 * Koef91 / 1000);
    // Also sets SummaSMRWithOborud and MultK, which the printed calculation below needs. The cost
    // is kept here because FSummaBezNds is about to be multiplied by the coefficients.
    FSummaBezKoeff = CalcSummaSmt();

    double indexSmr = 1;
    double indexOborud = 1;
    RunKoefChangeCost(SummaSMR, SummaOborud, SummaSMRGeneral, indexSmr, indexOborud);

    FSummaBezNds = Koeff->GetMultAllKoeff(FVidzatrat, true, 1, false) * FSummaBezKoeff;
    // Keeps the sum as it is before the stages take their part.
    FSummaBezStad = FSummaBezNds;
    // The text shows the cost before coefficients, with thousands turned into full units. For
    // 18200 thousand and 5 percent it reads as 18200000 * 5/100 = 910000, in the format of Money.
    RaschetST = Money(FDigCount, SummaSMRWithOborud * 1000) + QStringLiteral(" * ") + get_MultK() +
                QStringLiteral("/100") + QStringLiteral(" = ") + Money(FDigCount, FSummaBezKoeff);

    // The stages divide this sum, so it must be set before Calculate, whose result goes on to the
    // additional costs.
    Stadii->FSummaSmt = FSummaBezNds;
    TakeIndexKoef();
    SpreadAndAddCosts(Stadii->Calculate());
    // Taken last, so that it matches FSummaBezNds as the stages and additional costs have left it.
    FSummaNeoblagNDS = IsNotNDSObject ? FSummaBezNds : 0;
}

double TSmetaDocumentSMR::CalcSummaSmt()
{
    // Starts with construction cost alone; this stays the base for project types outside 1 to 5,
    // where equipment is not added.
    SummaSMRWithOborud = SummaSMR;
    int cat = Category->FCategory;
    const int method = GetTypeDSTU();
    if (method >= 1 && method <= 5) {
        // Fills the equipment shares and the text of their calculation as well, through reference
        // parameters bound to the fields. The lookup must follow it, since the table is entered
        // with the cost including equipment.
        SummaSMRWithOborud = AddOborudToSummaSMR(ProcentOborud, ProcentSMRInGeneral, SummaSMR, SummaOborud,
                                                 SummaSMRGeneral, ProcentOborudInGeneral, RaschetOborudStr, false);
        // Cleared before the search, so that a missing table gives a cost of 0 and no message from
        // an earlier run.
        FErrorMessage.clear();
        FSummaBezNds = 0;
        if (const TSMRTable *table = SMRTables().Find(method, NumberTable)) {
            const TSMRLookup found = SMRLookupDSTU(*table, cat, FDigCount, SummaSMRWithOborud);
            RaschetK = found.Formula;
            MultK = found.Percent;
            FSummaBezNds = found.Cost;
            if (found.Raised)
                FErrorMessage = CategoryRaisedMessage(method);
            // Comes after the message about the raised class and replaces it when both apply: a
            // cost that could not be calculated matters more.
            if (found.NotHeld)
                FErrorMessage = SMRNotHeldMessage(table->Name[LangPrn == 1 ? 1 : 0]);
            // The lookup may work with another class than the one given, so the class really used
            // is carried to SetCategory below.
            cat = found.Category;
        }
    } else if (NumberTable >= 0 && NumberTable <= 2) {
        if (const TSMRTable *table = SMRTables().Find(0, NumberTable)) {
            // This lookup gets SummaSMR without equipment and does not return a changed category
            // to the caller, so cat stays as it was.
            const TSMRLookup found = SMRLookupDBN(*table, cat, 0, SummaSMR);
            RaschetK = found.Formula;
            MultK = found.Percent;
            FSummaBezNds = found.Cost;
            if (found.NotHeld)
                FErrorMessage = SMRNotHeldMessage(table->Name[LangPrn == 1 ? 1 : 0]);
        }
    }
    // A raised class is stored in the estimate itself: after the calculation the grid shows it,
    // and the next run starts from it.
    Category->SetCategory(cat);
    return FSummaBezNds;
}

double TSmetaDocumentSMR::AddOborudToSummaSMR(double &Procent, double &Procent_SMR, double SMRCost, double Oborud,
                                              double SMRCostGeneral, double &Procent_Oborud, QString &text,
                                              bool NoFindProcent)
{
    // Passes everything on unchanged. The results come back through the three percentages and the
    // text, so callers must hand in variables they want overwritten.
    return AddOborud(Procent, Procent_SMR, SMRCost, Oborud, SMRCostGeneral, Procent_Oborud, text, NoFindProcent);
}

// ---------------------------------------------------------------------------
// Storage

void TSmetaDocumentSMR::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    // Every block is written to the payload and closed by Put with its tag. Several tags hold more
    // than one value, and LoadFromStream must read those in exactly this order. A new value
    // therefore needs its own tag or a place at the end of the list of tags, not in the middle of
    // a block.
    TMemoryStream &p = w.Payload();
    SaveHead(p);
    p.WriteDouble(SummaSMR);
    w.Put(1);
    Category->SaveToStream(p);
    w.Put(2);
    Stadii->SaveToStream(p);
    w.Put(3);
    Proc->SaveToStream(p);
    w.Put(4);
    KoefProc->SaveToStream(p);
    w.Put(5);
    Rasch->SaveToStream(p);
    w.Put(6);
    p.WriteByte(TypeCalcSMR);
    p.WriteDouble(Square);
    p.WriteDouble(SquareCost);
    w.Put(7);
    w.PutDouble(8, Koef91);
    w.PutInt32(9, NumberTable);
    ActTotal->SaveToStream(p);
    w.Put(10);
    w.PutInt32(11, DocVer);
    w.PutInt32(12, EdIzmIndex);
    w.PutBool(13, IsNotNDSObject);
    p.WriteDouble(SummaOborud);
    StrToStream(p, ObjectAnalogId);
    p.WriteDouble(SummaSMRGeneral);
    w.Put(14);
    // The texts carry no marks of their own; their place in the list identifies them, so this list
    // and the one for tag 15 must stay alike. The same holds for tags 16 and 19.
    for (const QString *text : {&DateLetter, &FLetter[0], &FLetter[1]})
        StrToStream(p, *text);
    w.Put(15);
    for (const QString *text :
         {&SummaSMRFormula, &SummaOborudFormula, &SummaSMRGeneralFormula, &SquareFormula, &SquareCostFormula})
        StrToStream(p, *text);
    w.Put(16);
    w.PutInt32(17, FTypeRascheta);
    w.PutBool(18, OborudVisible);
    for (const auto *calc :
         {&SummaSMRCollCalc, &SummaOborudCollCalc, &SummaSMRGeneralCollCalc, &SquareCollCalc, &SquareCostCollCalc})
        SaveCalc(*calc, p);
    w.Put(19);
    w.PutInt32(20, FTableSMRType);
    KoefChangeCost->SaveToStream(p);
    w.Put(21);
    KoeffDC->SaveToStream(p);
    w.Put(22);
    FPropJson->SaveToStream(p);
    w.Put(23);
    w.End();
}

void TSmetaDocumentSMR::LoadFromStream(TStream &stream)
{
    // Reset because the constructor has set the current version: a store without tag 11 would
    // otherwise skip the steps below.
    DocVer = 0;
    // The category of a project under ДСТУ 8855:2019 is a consequence class,
    // whatever was stored and whatever stopped the reading.
    struct TConsequenceClass {
        // The destructor does the work, so it runs after the version steps and also when a read
        // throws. It overrides what tag 2 or tag 17 gave the category but leaves FTypeRascheta as
        // stored.
        TSmetaDocumentSMR &smeta;
        ~TConsequenceClass()
        {
            const int type = smeta.GetTypeDSTU();
            if (type == 4 || type == 5)
                smeta.Category->TypeRascheta = 1;
        }
    } consequenceClass{*this};

    TMemoryStream p;
    // Each block arrives in its own payload, so an unknown tag can be passed over without
    // disturbing the ones behind it, and fields whose tag is absent keep their values.
    for (uint16_t tag = GetPropertyS(stream, p); tag != END_OF_PROPERTY; tag = GetPropertyS(stream, p)) {
        switch (tag) {
        case 1:
            LoadHead(p);
            SummaSMR = p.ReadDouble();
            break;
        case 2: Category->LoadFromStream(p); break;
        case 3: Stadii->LoadFromStream(p); break;
        case 4: Proc->LoadFromStream(p); break;
        case 5: KoefProc->LoadFromStream(p); break;
        case 6: Rasch->LoadFromStream(p); break;
        case 7:
            TypeCalcSMR = p.ReadByte();
            Square = p.ReadDouble();
            SquareCost = p.ReadDouble();
            break;
        case 8: Koef91 = p.ReadDouble(); break;
        case 9: NumberTable = p.ReadInt32(); break;
        case 10: ActTotal->LoadFromStream(p); break;
        case 11: DocVer = p.ReadInt32(); break;
        case 12: EdIzmIndex = p.ReadInt32(); break;
        case 13: IsNotNDSObject = p.ReadBool(); break;
        case 14:
            SummaOborud = p.ReadDouble();
            StrFromStream(p, ObjectAnalogId);
            SummaSMRGeneral = p.ReadDouble();
            break;
        case 15:
            for (QString *text : {&DateLetter, &FLetter[0], &FLetter[1]})
                StrFromStream(p, *text);
            break;
        case 16:
            for (QString *text :
                 {&SummaSMRFormula, &SummaOborudFormula, &SummaSMRGeneralFormula, &SquareFormula, &SquareCostFormula})
                StrFromStream(p, *text);
            break;
        // Goes through the setter, not the field, so that the category read under tag 2 gets the
        // type too.
        case 17: SetTypeRascheta(p.ReadInt32()); break;
        case 18: OborudVisible = p.ReadBool(); break;
        case 19:
            for (auto *calc : {&SummaSMRCollCalc, &SummaOborudCollCalc, &SummaSMRGeneralCollCalc, &SquareCollCalc,
                               &SquareCostCollCalc})
                (*calc)->LoadFromStream(p);
            break;
        case 20: FTableSMRType = p.ReadInt32(); break;
        case 21: KoefChangeCost->LoadFromStream(p); break;
        case 22: KoeffDC->LoadFromStream(p); break;
        case 23: FPropJson->LoadFromStream(p); break;
        default: break;
        }
    }
    // Each step tests for exactly one version and leaves the next, so a store of version 0 passes
    // through all of them and one of version 3 through the last two. A version above 4 matches
    // none. The steps wait for the whole stream because they read fields from several tags.
    if (DocVer == 0) {
        Name = NameStrojka;
        DocVer = 1;
    }
    if (DocVer == 1) {
        // Table index 1 turns the equipment fields on; for other tables the stored or initial
        // setting stays.
        if (NumberTable == 1)
            OborudVisible = true;
        DocVer = 2;
    }
    if (DocVer == 2) {
        // Derives the type of table from the unit: a chosen unit gives 1, an index of -1 gives 0.
        // It replaces whatever tag 20 supplied.
        FTableSMRType = EdIzmIndex != -1 ? 1 : 0;
        DocVer = 3;
    }
    if (DocVer == 3) {
        // Runs before the step for version 4, which adjusts a variable of the same coefficient.
        UpdateKoefChangeCost();
        DocVer = 4;
    }
    if (DocVer == 4) {
        UpdateKoefChangeCost5();
        DocVer = SMRDocVer;
    }
}
