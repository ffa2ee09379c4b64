/*
 * Updates existing rate lines in place from normative records and deletes selected ones.
 * RefreshLinesFromBase drives the refresh: RefreshCovers filters by line kind, the lookup callback
 * fetches the record by full code, and Apply copies the part that the variant names. Since the
 * lookup is a plain function object, the loop itself does not depend on the database. The result
 * holds raw pointers to the caller's lines, so it is valid only as long as they are.
 */
#include "URascRefresh.h"

#include "Translation.h"
#include "UClassCollRascenkaParent.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UClassProcent.h"
#include "UClassRascenkaBase.h"
#include "UClassRascenkaNestandCHM.h"
#include "UClassRascenkaObserveNew.h"
#include "UIBRascenkaDB.h"

#include <algorithm>

namespace {

bool IsOneOf(TRascenkaClassType kind, std::initializer_list<TRascenkaClassType> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The record's name and unit of the language, when it has that name.
bool ApplyName(TRascenkaParent &line, const TIBRascenkaParent &record, int lang)
{
    // An empty name leaves the line untouched, unit included, and the false result keeps it out of
    // Refreshed.
    const QString name = record.GetName(lang);
    if (name.isEmpty())
        return false;
    line.Name = name;
    // The name variants overwrite the user name too, whereas rvCurrent and rvParams restore it.
    line.NameUser = name;
    line.SetSize(record.Size[lang]);
    return true;
}

bool Apply(TRascenkaParent &line, const TIBRascenkaParent &record, TRefreshVariant variant)
{
    const TRascenkaClassType kind = line.ClassType;
    // Each cast gives null when the object is of another class. The data variants test the
    // pointers they need, so a record that does not fit its line assigns nothing and yields false.
    const auto *standard = dynamic_cast<const TIBRascenka *>(&record);
    const auto *metal = dynamic_cast<const TIBRascenkaKonstMetal *>(&record);
    auto *base = dynamic_cast<TRascenkaBase *>(&line);
    auto *observe = dynamic_cast<TRascenkaObserveNew *>(&line);
    switch (variant) {
    case rvCurrent:
    case rvParams: {
        const bool withProc = variant == rvCurrent;
        // Saved here and put back after the switch on kind, so the user's wording survives
        // whatever the assignment writes.
        const QString nameUser = line.NameUser;
        bool done = false;
        if (kind == tpN2) {
            auto *nestand = dynamic_cast<TRascenkaNestandCHM *>(&line);
            if (variant == rvCurrent && nestand && metal) {
                nestand->AssignFromBase(*metal);
                done = true;
            }
        } else if (kind == tpObserveNew) {
            if (observe && standard) {
                observe->AssignFromBase(*standard, withProc);
                done = true;
            }
        } else if (base && standard) {
            base->AssignFromBase(*standard, withProc);
            if (variant == rvCurrent) {
                QString note;
                base->SetLiquidInterpolation(note);
            }
            done = true;
        }
        line.NameUser = nameUser;
        return done;
    }
    case rvProc:
        // The kinds of works are copied into the line's existing Proc; a line without one is not
        // given a new one.
        if (!line.Proc || !record.Proc)
            return false;
        line.Proc->AssignFrom(*record.Proc);
        return true;
    case rvNameRu:
    case rvNameUa:
        return ApplyName(line, record, variant == rvNameRu ? 0 : 1);
    }
    return false;
}

} // namespace

TRascLookup RascLookupFromBase(TIBSQL &query)
{
    // The statement is captured by reference, so it must outlive the returned function.
    return [&query](const QString &fullCode) { return ReadIBRascRow(query, fullCode); };
}

bool CanRefreshFromBase(const TRascenkaParent &line)
{
    return IsOneOf(line.ClassType, {tpBase, tpN2, tpCalc, tpObserveNew, tpBaseAx, tpCalcObserveNew});
}

bool RefreshCovers(TRefreshVariant variant, const TRascenkaParent &line)
{
    // The kind must be tested here, before Apply, whose rvProc and name cases do not look at it.
    // For example, tpN2 is accepted for rvCurrent alone, and tpCalc for rvCurrent and the two
    // names.
    const TRascenkaClassType kind = line.ClassType;
    switch (variant) {
    case rvCurrent:
        return IsOneOf(kind, {tpBase, tpCalc, tpBaseAx, tpObserveNew, tpN2});
    case rvParams:
    case rvProc:
        return IsOneOf(kind, {tpBase, tpBaseAx, tpObserveNew});
    case rvNameRu:
    case rvNameUa:
        return IsOneOf(kind, {tpBase, tpCalc, tpObserveNew, tpBaseAx});
    }
    return false;
}

TRefreshResult RefreshLinesFromBase(const std::vector<TRascenkaParent *> &lines, TRefreshVariant variant,
                                    const TRascLookup &lookup)
{
    TRefreshResult result;
    for (TRascenkaParent *line : lines) {
        if (!line || !RefreshCovers(variant, *line))
            continue;
        // The full code is the lookup key, and the short form is made from it only for the report.
        // Two lines with the same absent code cause two lookups and two entries in Missing.
        const QString full = TObosnovVEZ::MakeFullObosnov(line->GetObosnov());
        std::unique_ptr<TIBRascenkaParent> record = lookup(full);
        if (!record) {
            result.Missing << TObosnovVEZ::MakeShortObosnov(full, QStringLiteral("-"));
            continue;
        }
        if (Apply(*line, *record, variant))
            result.Refreshed.push_back(line);
    }
    return result;
}

QString RefreshMissingText(const QStringList &missing)
{
    if (missing.isEmpty())
        return QString();
    return Tr(QStringLiteral("Данные расценки не найдены в базе!")) + QLatin1Char('\n') +
           missing.join(QLatin1Char('\n'));
}

int DeleteSelectedLines(const std::vector<TRascenkaParent *> &selected, TCollRascenkaParent &list)
{
    int deleted = 0;
    for (TRascenkaParent *line : selected) {
        if (!line)
            continue;
        // A line freed with an earlier section is no longer in the list.
        const int index = list.GetIndexByItem(line);
        if (index < 0)
            continue;
        // The index is looked up afresh for each entry because a deletion shifts the items after
        // it. A section counts as one, however many lines go with it.
        list.Delete(index);
        ++deleted;
    }
    return deleted;
}
