/*
 * Computes, for each group of works, the coefficient by which its man-day cost has changed, using
 * small lists of script variables. The constructor fills DCMap from one shared row table, varying
 * the base cost and texts by group, and then runs the scripts through CalculateNorms.
 * GetKoeffByVidzat turns a kind of costs into a group key and returns either the user's
 * coefficient or the computed one. Saving and loading carry the whole map, so edited variables
 * travel with the contract price.
 */
#include "UClassDCPokaz.h"

#include "ClassCalculatorU.h"
#include "UStreamAssign.h"
#include "UtilSaveStream.h"

#include <stdexcept>
#include <typeinfo>

namespace {

// One variable of the built-in groups. A heading (group variable) takes the
// variables after it as its children up to the next heading.
struct TDCPokazRow {
    bool Heading;
    const char16_t *NumStr;
    const char16_t *Name;
    // Cast to TKindVarItem without a check, so the numbers must follow that enum. In the table
    // below, the rows of kind 2 are the ones with a script.
    int Kind;
    int Digits;
    double Value; // -1: the base cost of the group
    const char16_t *Script;
    const char16_t *DiscrRu; // nullptr: the group's own text
    const char16_t *DiscrUa;
};

// Each script uses only variables from rows above it, so keep that order when adding rows; the
// first row must be a heading. For design works, before rounding: the 2021 wage part is 10628.39 /
// (250 / 12) * 1.5864 * 1.22, about 987.37, which leaves 1780 - 987.37 = 792.63 as constant costs.
// The current wage part is 23812.34 / (260 / 12) * 1.5864 * 1.22, about 2127.07. Their sum of
// 2919.70 over 1780 gives a coefficient of about 1.64.
const TDCPokazRow DCPokazRows[] = {
    {true, u"", u"Г1", 4, 3, 0, u"", u"I. Распределение стоимости человеко-дня по Руководству", u"І. Розділення вартості людино-дня за Настановою"},
    {false, u"1.1", u"П_2021", 0, 3, -1, u"", nullptr, nullptr},
    {false, u"1.2", u"ЗП_2021", 0, 3, 10628.39, u"", u"Среднемесячная заработная плата, учтенная индексами и показателями согласно Руководству", u"Середньомісячна заробітна плата, що врахована індексами та показниками згідно Настанови"},
    {false, u"1.3", u"Д_2021", 1, 3, 250, u"", u"Количество рабочих дней в 2021 году", u"Кількість робочих днів у 2021 році"},
    {false, u"1.4", u"Д_м_2021", 2, 3, 0, u"Д_м_2021 = Д_2021 / 12", u"Среднее количество рабочих дней в месяце", u"Середня кількість робочих днів на місяць"},
    {false, u"1.5", u"ЗП_3_2021", 2, 4, 0, u"ЗП_3_2021 = ЗП_2021 / Д_м_2021", u"Среднедневная заработная плата разряда 3,8 в строительстве", u"Середньоденна заробітна плата розряду 3,8 в будівництві"},
    {false, u"1.6", u"К_7", 0, 4, 1.5864, u"", u"Коэффициент перехода от разряда сложности работ 3,8 до 7,0 (КНУ «Руководство по определению стоимости строительных работ», приложение 15)", u"Коефіцієнт переходу від розряду складності робіт 3,8 до 7,0 (КНУ «Настанова з визначення вартості будівельних робіт», додаток 15)"},
    {false, u"1.7", u"ЗП_7_2021", 2, 3, 0, u"ЗП_7_2021 = ЗП_3_2021 * К_7 ", u"Среднедневная заработная плата разряда 7 в строительстве", u"Середньоденна заробітна плата розряду 7 в будівництві"},
    {false, u"1.8", u"ЕСВ_2021", 1, 3, 22, u"", u"Размер ЕСВ в 2021 году, %", u"Розмір ЄСВ в 2021 році, %"},
    {false, u"1.9", u"ЗП_ЕСВ_2021", 2, 3, 0, u"ЗП_ЕСВ_2021 = ЗП_7_2021 * (1+ ЕСВ_2021 / 100 )", u"Среднедневная заработная плата разряда 7 в строительстве с учетом ЕСВ", u"Середньоденна заробітна плата розряду 7 в будівництві з урахуванням ЄСВ"},
    {false, u"1.10", u"ВИТР_пост", 2, 3, 0, u"ВИТР_пост = П_2021 - ЗП_ЕСВ_2021 ", u"Другие составляющие стоимости человеко-дня – постоянные расходы", u"Інші складові вартості людино-дня – постійні витрати"},
    {true, u"", u"Г2", 4, 3, 0, u"", u"II. Расчет стоимости человеко-дня по договору", u"ІІ. Розрахунок вартості людино-дня за договором"},
    {false, u"2.1", u"ЗП_зам", 1, 3, 23812.34, u"", u"Размер сметной заработной платы при определении стоимости строительства по данным заказчика", u"Розмір кошторисної заробітної плати під час визначення  вартості будівництва за даними замовника"},
    {false, u"2.2", u"Д_pik", 1, 3, 260, u"", u"Количество рабочих дней в текущем году", u"Кількість робочих днів у поточному році"},
    {false, u"2.3", u"Д_міс", 2, 3, 0, u"Д_міс = Д_pik / 12", u"Среднее количество рабочих дней в месяц", u"Середня кількість робочих днів на місяць"},
    {false, u"2.4", u"ЗП_3", 2, 3, 0, u"ЗП_3 = ЗП_зам / Д_міс", u"Среднедневная заработная плата разряда 3,8 в строительстве", u"Середньоденна заробітна плата розряду 3,8 в будівництві"},
    {false, u"2.5", u"ЗП_7", 2, 3, 0, u"ЗП_7 = ЗП_3 * К_7 ", u"Среднедневная заработная плата разряда 7 в строительстве", u"Середньоденна заробітна плата розряду 7 в будівництві"},
    {false, u"2.6", u"ЕСВ", 1, 3, 22, u"", u"Размер ЕСВ, %", u"Розмір ЄСВ, %"},
    {false, u"2.7", u"ЗП_ЕСВ", 2, 3, 0, u"ЗП_ЕСВ = ЗП_7 * (1+ ЕСВ / 100 )", u"Среднедневная заработная плата разряда 7 в строительстве с учетом ЕСВ", u"Середньоденна заробітна плата розряду 7 в будівництві з урахуванням ЄСВ"},
    {false, u"2.8", u"К_сп", 3, 4, 1, u"", u"Индекс потребительских цен", u"Iндекс споживчих цін"},
    {false, u"2.9", u"П_поточ", 2, 3, 0, u"П_поточ = ЗП_ЕСВ + ВИТР_пост * К_сп", nullptr, nullptr},
};

// What differs between the groups of works: the result variable, the base
// cost of a man-day and the works in the accusative and genitive case.
struct TDCPokazGroup {
    int32_t Key;
    // Becomes the value of П_2021, so it affects the result twice: through the constant costs left
    // after wages, and as the final divisor.
    double BaseCost;
    const char16_t *AccRu;
    const char16_t *AccUa;
    const char16_t *GenRu;
    const char16_t *GenUa;
};

// Found by key, so the order here does not matter. Inspection (key 8) has no entry, because its
// group is filled by DCProjNullInit and not from the row table.
const TDCPokazGroup DCPokazGroups[] = {
    {1, 1780, u"проектные работы", u"проєктні роботи", u"проектных работ", u"проєктних робіт"},
    {5, 1973, u"проектно-планировочные работы", u"проєктно-планувальні роботи", u"проектно-планировочных работ", u"проєктно-планувальних робіт"},
    {2, 2080, u"изыскательские (полевые) работы", u"вишукувальні (польові) роботи", u"изыскательских (полевых) работ", u"вишукувальних (польових) робіт"},
    {3, 1780, u"изыскательские (камеральные) работы", u"вишукувальні (камеральні) роботи", u"изыскательских (камеральных) работ", u"вишукувальних (камеральних) робіт"},
    {4, 2068, u"геодезические работы", u"геодезичні роботи", u"геодезических работ", u"геодезичних робіт"},
};

// These two names must match the Name column of the table. The rows they pick out have null texts
// there, so a mismatch would leave their descriptions empty.
const QString BaseCostVar = QStringLiteral("П_2021");
const QString CurrentCostVar = QStringLiteral("П_поточ");

// The name serves both as the variable name and as the left side of the result script, as in
// "К_проєкт = П_поточ / П_2021". An unknown key gives an empty string.
QString ResultVarOf(int32_t key)
{
    switch (key) {
    case TDCPokaz::KeyProj: return QStringLiteral("К_проєкт");
    case TDCPokaz::KeyIzisk: return QStringLiteral("К_пол");
    case TDCPokaz::KeyIziskKamer: return QStringLiteral("К_кам");
    case TDCPokaz::KeyGeo: return QStringLiteral("К_гео");
    case TDCPokaz::KeyProjPlan: return QStringLiteral("К_план");
    case TDCPokaz::KeyInsp: return QStringLiteral("К_инс");
    default: return QString();
    }
}

const TDCPokazGroup &GroupOf(int32_t key)
{
    for (const TDCPokazGroup &g : DCPokazGroups)
        if (g.Key == key)
            return g;
    throw std::logic_error("TDCPokaz: no built-in group of works for the key");
}

// Text 0 is the Russian description and text 1 the Ukrainian one. The caller still has to set the
// number, value and script, and owns the variable until it is added to a list.
std::unique_ptr<TVarItemDC> MakeVar(ICollCalculator *parent, const QString &name, int kind, int digits,
                                    const QString &discrRu, const QString &discrUa)
{
    auto v = std::make_unique<TVarItemDC>(parent, static_cast<uint8_t>(digits), QStringLiteral("Extended"));
    v->SetVarName(name);
    v->SetKind(static_cast<TKindVarItem>(kind));
    v->SetDiscript(0, discrRu);
    v->SetDiscript(1, discrUa);
    return v;
}

// Empties the group and fills it with the built-in contents of the group
// of works with that key.
void InitWorksGroup(TCollCalculatorDCPokaz &group, int32_t key)
{
    // Looked up before the group is emptied, so a key without an entry throws and leaves the group
    // as it was.
    const TDCPokazGroup &g = GroupOf(key);
    const QString accRu = QString::fromUtf16(g.AccRu), accUa = QString::fromUtf16(g.AccUa);
    const QString genRu = QString::fromUtf16(g.GenRu), genUa = QString::fromUtf16(g.GenUa);
    group.ClearAll();
    group.ResultVar = ResultVarOf(key);

    std::unique_ptr<TCollVarItemDC> heading;
    // Hands the finished heading to the group together with its children. Moving it out leaves the
    // pointer null, and the test covers the first heading row, when none is open yet.
    const auto closeHeading = [&] {
        if (heading)
            group.Add(std::move(heading));
    };
    for (const TDCPokazRow &row : DCPokazRows) {
        const QString name = QString::fromUtf16(row.Name);
        QString ru = row.DiscrRu ? QString::fromUtf16(row.DiscrRu) : QString();
        QString ua = row.DiscrUa ? QString::fromUtf16(row.DiscrUa) : QString();
        // The base cost text ends with the accusative form of the works, while the current cost
        // text needs the genitive, hence the two pairs of strings.
        if (name == BaseCostVar) {
            ru = QStringLiteral("Усредненный показатель стоимости в расчет на 1 человеко-день (КНУ «Руководство по "
                                "определению стоимости ПИР» (приказ №281), прил.7 табл.3) на ") + accRu;
            ua = QStringLiteral("Усереднений показник вартості в розрахунку на 1 людино - день (КНУ «Настанова з "
                                "визначення вартості ПВР» (наказ №281), додаток 7 таблиця 3) на ") + accUa;
        } else if (name == CurrentCostVar) {
            ru = QStringLiteral("Усредненный показатель стоимости в расчете на 1 человеко – день для ") + genRu +
                 QStringLiteral(" на текущий год");
            ua = QStringLiteral("Усереднений показник вартості в розрахунку на 1 людино - день для ") + genUa +
                 QStringLiteral("  на поточний рік");
        }
        if (row.Heading) {
            closeHeading();
            heading = std::make_unique<TCollVarItemDC>(&group, static_cast<uint8_t>(row.Digits));
            heading->SetVarName(name);
            heading->SetKind(static_cast<TKindVarItem>(row.Kind));
            heading->SetDiscript(0, ru);
            heading->SetDiscript(1, ua);
            continue;
        }
        // The parent is the heading object itself. Its address stays valid when closeHeading later
        // moves the unique_ptr into the group.
        auto v = MakeVar(heading.get(), name, row.Kind, row.Digits, ru, ua);
        v->SetNumStr(QString::fromUtf16(row.NumStr));
        // Only the П_2021 row has a negative value, so it gets 1780 for design works or 1973 for
        // design-and-planning works. Formula rows start at 0 and get their value when the scripts
        // run.
        v->SetValue(row.Value < 0 ? g.BaseCost : row.Value);
        v->SetScript(QString::fromUtf16(row.Script));
        heading->Add(std::move(v));
    }
    // No heading row follows the last one, so it is closed here; otherwise Г2 and its variables
    // would be destroyed with the local pointer.
    closeHeading();

    auto result = MakeVar(&group, group.ResultVar, kvFormula, 3, QStringLiteral("Коэффициент изменения стоимости ") + genRu,
                          QStringLiteral("Коефіцієнт зміни вартості ") + genUa);
    result->SetValue(0);
    // Spells out the names held in CurrentCostVar and BaseCostVar, so renaming either row means
    // changing this script too. The result is added after both headings, whose variables it uses.
    result->SetScript(group.ResultVar + QStringLiteral(" = П_поточ / П_2021"));
    group.Add(std::move(result));
}

using TGroupInit = void (*)(TCollCalculatorDCPokaz &);

// The built-in groups in the order they are made.
const std::pair<int32_t, TGroupInit> BuiltInGroups[] = {
    {TDCPokaz::KeyProj, TDCPokaz::DCProjInit},
    {TDCPokaz::KeyProjPlan, TDCPokaz::DCProjPlanInit},
    {TDCPokaz::KeyIzisk, TDCPokaz::DCProjIzyskInit},
    {TDCPokaz::KeyIziskKamer, TDCPokaz::DCProjIzyskKamerInit},
    {TDCPokaz::KeyGeo, TDCPokaz::DCProjGeoInit},
    {TDCPokaz::KeyInsp, TDCPokaz::DCProjNullInit},
};

} // namespace

// These wrappers share the TGroupInit signature, which lets BuiltInGroups pair each key with a
// plain function pointer.
void TDCPokaz::DCProjInit(TCollCalculatorDCPokaz &group) { InitWorksGroup(group, KeyProj); }
void TDCPokaz::DCProjPlanInit(TCollCalculatorDCPokaz &group) { InitWorksGroup(group, KeyProjPlan); }
void TDCPokaz::DCProjIzyskInit(TCollCalculatorDCPokaz &group) { InitWorksGroup(group, KeyIzisk); }
void TDCPokaz::DCProjIzyskKamerInit(TCollCalculatorDCPokaz &group) { InitWorksGroup(group, KeyIziskKamer); }
void TDCPokaz::DCProjGeoInit(TCollCalculatorDCPokaz &group) { InitWorksGroup(group, KeyGeo); }

// Inspection has no man-day calculation: its group is a single constant of 1, so there is no
// script to run.
void TDCPokaz::DCProjNullInit(TCollCalculatorDCPokaz &group)
{
    group.ClearAll();
    group.ResultVar = ResultVarOf(KeyInsp);
    auto result = std::make_unique<TVarItemDC>(&group, static_cast<uint8_t>(3), QStringLiteral("Extended"));
    result->SetVarName(group.ResultVar);
    result->SetKind(kvConst);
    result->SetValue(1);
    group.Add(std::move(result));
}

TDCPokaz::TDCPokaz()
{
    // The order of BuiltInGroups affects only construction. The map sorts by key, so calculation
    // and saving go through 1, 2, 3, 4, 5, 8.
    for (const auto &[key, init] : BuiltInGroups) {
        auto group = std::make_unique<TCollCalculatorDCPokaz>(ResultVarOf(key));
        init(*group);
        DCMap[key] = std::move(group);
    }
    // A new contract price gives the coefficients of its built-in values
    // at once, not 0 until its first calculation.
    CalculateNorms(ProjectVersion, QString(), 0);
}

TDCPokaz::~TDCPokaz() = default;

// The order of the tests matters: the empty and geodetic kinds are settled before the vzVidzatrat
// test, which sends every kind outside that set to inspection. A kind that passes all three tests
// is its own key, so it needs an entry with the same number in DCMap.
int32_t TDCPokaz::GetDCPokazKey(TVidZatrat k)
{
    if (vzEmpty.Contains(k))
        return KeyProj;
    if (vzGeodezGroupDSTU.Contains(k))
        return KeyGeo;
    if (!vzVidzatrat.Contains(k))
        return KeyInsp;
    return k;
}

TCollCalculatorDCPokaz *TDCPokaz::GetDCPokaz(TVidZatrat k) const
{
    // Uses find because operator[] would insert a null group, which the loops over DCMap would
    // then dereference. The map keeps ownership, and LoadFromStream frees the groups, so do not
    // hold the returned pointer across a load.
    const auto it = DCMap.find(GetDCPokazKey(k));
    return it != DCMap.end() ? it->second.get() : nullptr;
}

double TDCPokaz::GetKoeffByVidzat(TVidZatrat k) const
{
    // With FIsPrintDCCalc off, every kind gets 1, whatever its group holds. Kinds in
    // vzInspOnlyGroup leave here too, so a user coefficient set on their group is not applied.
    if (!FIsPrintDCCalc || vzInspOnlyGroup.Contains(k))
        return 1.0;
    TCollCalculatorDCPokaz *group = GetDCPokaz(k);
    if (!group)
        return 1.0;
    // With the flag on, a user value of 1.2 is returned even if the scripts gave 1.64.
    return group->CheckKoefByUser ? group->KoefByUser : group->GetVsego();
}

void TDCPokaz::CalculateNorms(int, const QString &, double)
{
    for (const auto &[key, group] : DCMap) {
        std::unique_ptr<TCollCalculatorDCPokaz> flat = group->GetList();
        QString error, position;
        // The error text and position are not passed on; after a failed run the loop continues
        // with the next group.
        TCalculator::Run(flat.get(), error, position);
    }
}

bool TDCPokaz::GetCheckKoefByUser(TVidZatrat k) const
{
    const TCollCalculatorDCPokaz *group = GetDCPokaz(k);
    return group && group->CheckKoefByUser;
}

void TDCPokaz::SetCheckKoefByUser(TVidZatrat k, bool on)
{
    if (TCollCalculatorDCPokaz *group = GetDCPokaz(k))
        group->CheckKoefByUser = on;
}

void TDCPokaz::AssignFrom(const TDogovorCena &source, const TNalog *)
{
    // Compares exact types, so even a class derived from TDCPokaz is refused. The check comes
    // before any change to this object.
    if (typeid(source) != typeid(*this))
        throw std::logic_error("TDCPokaz::AssignFrom: the source is a contract price of another type");
    AssignThroughStream<TDogovorCena>(*this, source);
    // The method and the count of decimals are copied separately, after the stream copy.
    SetTypeDSTU(source.TypeDSTU());
    set_DigCount(source.DigCount());
}

void TDCPokaz::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    // The count comes first because the groups follow one another without tags: a key, then the
    // group's own stream.
    p.WriteInt32(static_cast<int32_t>(DCMap.size()));
    for (const auto &[key, group] : DCMap) {
        p.WriteInt32(key);
        group->SaveToStream(p);
    }
    // Put writes what the payload has gathered under the tag, and the same payload then collects
    // the next record. Fields must therefore be written before their own Put.
    w.Put(1);
    p.WriteBool(FIsPrintDCCalc);
    p.WriteBool(CheckStructSt);
    w.Put(2);
    WritePrintFields(p);
    w.Put(3);
    w.End();
}

// Restores the stored groups without running their scripts; call CalculateNorms when the
// coefficients must be computed anew.
void TDCPokaz::LoadFromStream(TStream &stream)
{
    // Returning before the map is cleared keeps the built-in groups from the constructor.
    if (stream.Remaining() == 0)
        return;
    // From here on the groups come from the stream alone. If it has no record 1 the map stays
    // empty, and GetKoeffByVidzat answers 1.
    DCMap.clear();
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1: {
            // The smallest group is a 4-byte key plus a 2-byte end marker, so 60 remaining bytes
            // allow at most 10 groups and a count of 11 raises. Dividing the remainder avoids the
            // overflow that multiplying a huge count could cause.
            const int32_t count = p.ReadInt32();
            // Each group takes its key and at least an end marker.
            if (count < 0 || count > p.Remaining() / 6)
                throw EReadError();
            for (int32_t i = 0; i < count; ++i) {
                const int32_t key = p.ReadInt32();
                auto group = std::make_unique<TCollCalculatorDCPokaz>();
                // Has to consume exactly what the group wrote, since the next key follows
                // directly.
                group->LoadFromStream(p);
                // If a key occurs twice, the later group replaces the earlier one, which is freed.
                DCMap[key] = std::move(group);
            }
            break;
        }
        case 2:
            FIsPrintDCCalc = p.ReadBool();
            CheckStructSt = p.ReadBool();
            break;
        case 3:
            ReadPrintFields(p);
            break;
        // GetPropertyS has already taken the whole record out of the stream, so an unknown tag is
        // skipped by doing nothing.
        default:
            break;
        }
    }
}
