// The texts that show how a coefficient list entered a cost: one line per
// coefficient, and the chain of factors (calculation string) or the same
// chain with the coefficients' variable names (formula).

#include "UClassKoefficent.h"
#include "UKoeffTables.h"
#include "Util.h"

namespace {

// The group of the complicating factors opens with this text when the
// caller gives no opening text of its own.
const QString GroupOpen = QStringLiteral(" * ( 1 ");

QString Factor(double value) { return FormatFloat(QStringLiteral("#0.######"), value); }

// The coefficient line: number, formula, value and name, ended by a line
// feed.
QString KoefLine(const TCollKoefficent &list, int index, int level, bool showNum, int lang, bool fullNames)
{
    const TKoefficent &k = *list.GetItem(index);
    QString line = showNum ? list.GetShowNum(index, level) : QString();
    line += list.GetstFormula(index) + FormatFloat(fmtEasyCent, k.get_Value()) + QStringLiteral(" (") +
            list.GetstName(index, lang, fullNames) + QStringLiteral(").\n");
    return line;
}

// How one of the chains is built.
struct TChainRules {
    TVidZatrat Vz;       // kind of costs asked of the show rule
    bool Names;          // variable names instead of values
    bool Labour;         // labour coefficients go to the labour text; else every kind but 0 counts as
                         // a complicating factor
    bool SkipPointCount; // the point-count coefficient is left out
    bool SkipTypical;    // typical-project coefficients are left out
    bool With2000;       // the index level is walked
    bool IndexNameAnyKind; // every index coefficient (not only kind 0) is named by the first index position
};

// Walks the levels 0, 500, 1000 and 2000 in turn, each over the whole list.
// The complicating factors above 1 gather in the group text (opened by the
// caller's text or GroupOpen), the others in the tail; both join the main
// text after the last coefficient of the level-500 pass. A value chain
// writes the tail even without a group; a formula writes neither then.
QString Chain(const TCollKoefficent &list, const TChainRules &r, QString *labour, const QString &stPlus)
{
    QString main;
    QString group = stPlus;
    QString tail;
    const int count = list.GetCount();
    const int firstIndex = list.GetIndexFirstByLevel(2000);
    const auto term = [&](int i, const TKoefficent &k, double value) {
        if (!r.Names)
            return Factor(value);
        const bool byFirst = k.Level == 2000 && (r.IndexNameAnyKind || k.KindKoef == 0);
        return list.CollName + QString::number((byFirst ? firstIndex : i) + 1);
    };
    for (int level : {0, 500, 1000, 2000}) {
        if (level == 2000 && !r.With2000)
            continue;
        for (int i = 0; i < count; ++i) {
            const TKoefficent &k = *list.GetItem(i);
            if (level == 500 && group.isEmpty())
                group = GroupOpen;
            const bool skipped = k.Level != level || (r.SkipPointCount && k.Code == KoeffPointCountCode) ||
                                 (r.SkipTypical && TCollKoefficent::IsKoeffTypicalProj(k.Code) >= 0) ||
                                 !k.CanShow(KoeffListOwnerKind, r.Vz, list.Sbornik);
            if (!skipped) {
                const double v = k.get_Value();
                const bool additive = r.Labour ? k.KindKoef == 1 : k.KindKoef != 0;
                if (r.Labour && k.KindKoef == 2)
                    (*labour += QStringLiteral(" * ")) += term(i, k, v);
                else if (additive && v > 1) {
                    // An increment met before the level-500 pass (a labour
                    // coefficient counted as a complicating factor) opens
                    // the group too, so the text keeps its brackets paired.
                    if (group.isEmpty())
                        group = GroupOpen;
                    (group += QStringLiteral(" + ")) += term(i, k, v - 1);
                }
                else if (additive)
                    (tail += QStringLiteral(" * ")) += term(i, k, v);
                else
                    (main += QStringLiteral(" * ")) += term(i, k, v);
            }
            if (level == 500 && i == count - 1) {
                const bool increments = group != GroupOpen;
                if (increments)
                    main += group + QStringLiteral(" )");
                if (increments || !r.Names)
                    main += tail;
                if (!r.Names) {
                    group.clear();
                    tail.clear();
                }
            }
        }
    }
    return main;
}

} // namespace

QString TCollKoefficent::GetShowNum(int index, int level) const
{
    QString text = CollName;
    if (IsPrintNomer) {
        // All index coefficients share the number of the first of them.
        const int first = level == 2000 ? GetIndexFirstByLevel(2000) : -1;
        text += QString::number((first >= 0 ? first : index) + 1);
    }
    return text + u'=';
}

QString TCollKoefficent::GetstFormula(int index) const
{
    const TKoefficent *k = GetItem(index);
    return k && k->GetIsFormulaPresent() ? k->GetFormulaDigits() + QStringLiteral(" = ") : QString();
}

QString TCollKoefficent::GetstName(int index, int lang, bool fullNames) const
{
    const TKoefficent *k = GetItem(index);
    if (!k)
        return QString();
    if (fullNames)
        return k->get_NameLangI(lang) + QStringLiteral(". ") + k->get_NamePrnLangI(lang);
    return k->get_NamePrnLangI(lang);
}

QString TCollKoefficent::GetListKoef(int level, int lang, TVidZatrat vzPar, bool ShowNum, bool /*flWithIndexKoef*/,
                                     bool flFullNames, bool Include2000, uint8_t userFilter, bool NoParent,
                                     int tpOwner) const
{
    QString result;
    for (int i = 0; i < GetCount(); ++i) {
        const TKoefficent &k = *FItem[static_cast<size_t>(i)];
        if ((NoParent && k.flKoefIsPar) || (!Include2000 && k.Level == 2000) || (userFilter == 1 && k.BaseKind == 0) ||
            (userFilter == 2 && k.BaseKind != 0))
            continue;
        if (!k.CanShow(tpOwner, vzPar, Sbornik))
            continue;
        bool write = true;
        if (level == 0)
            write = k.Level == 0 && k.KindKoef != 1;
        else if (level == 500 || level == 1000 || level == 2000)
            write = k.Level == level;
        if (write)
            result += KoefLine(*this, i, k.Level, ShowNum, lang, flFullNames);
    }
    return result;
}

QString TCollKoefficent::GetListKoef(TVidZatrat vzPar, int lang, bool ShowNum, bool flWithIndexKoef, bool flFullNames,
                                     bool Include2000, uint8_t userFilter, bool NoParent, int tpOwner) const
{
    QString result;
    for (int level : KoeffLevels) {
        if (level == 2000 && !flWithIndexKoef)
            continue;
        result += GetListKoef(level, lang, vzPar, ShowNum, flWithIndexKoef, flFullNames, Include2000, userFilter,
                              NoParent, tpOwner);
    }
    return result;
}

bool TCollKoefficent::GetCommonKoef(const TKoefficent *koef, int level, QString &result, bool flFullNames,
                                    int lang) const
{
    result.clear();
    const int index = koef ? GetInedxByGuid(koef->Code) : -1;
    if (index < 0 || !GetItem(index)->CanShow(KoeffListOwnerKind, vzColl, Sbornik))
        return false;
    result = KoefLine(*this, index, level, true, lang, flFullNames);
    return true;
}

QString TCollKoefficent::GetListMult(QString &labour, const QString &stPlus) const
{
    const TChainRules rules{vzColl, false, true, true, false, true, false};
    return Chain(*this, rules, &labour, stPlus);
}

QString TCollKoefficent::GetFormulaKoefs(QString &labour, const QString &stPlus) const
{
    const TChainRules rules{vzColl, true, true, false, false, true, false};
    return Chain(*this, rules, &labour, stPlus);
}

QString TCollKoefficent::GetListMultForRascBase(TVidZatrat v, bool Inc2000, const QString &stPlus) const
{
    const TChainRules rules{v, false, false, true, IsKoeffForTypicalProjectsEnable() < 1, Inc2000, false};
    return Chain(*this, rules, nullptr, stPlus);
}

QString TCollKoefficent::GetFormulaKoefsForRascBase(bool Inc2000, const QString &stPlus) const
{
    const TChainRules rules{vzColl, true, false, true, true, Inc2000, true};
    return Chain(*this, rules, nullptr, stPlus);
}

QString TCollKoefficent::GetFormulaTypicalProj() const
{
    // The term " + K<n>" of the calculation with everything up to its "+"
    // taken away; the Latin letter is the one the printed formulas use.
    for (const auto *list : {&KoeffTypicalProj_Metod, &KoeffTypicalProj})
        for (QStringView code : *list)
            for (int index = 0; index < GetCount(); ++index)
                if (GetItem(index)->Code == code)
                    return QStringLiteral(" K") + QString::number(index + 1);
    return QString();
}
