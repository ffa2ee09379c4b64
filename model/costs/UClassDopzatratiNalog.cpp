// The tax lines of an additional-cost list: recognising them, replacing
// them by the lines of a tax variant, the result line and the migrations of
// their formulas in older documents.

#include "UClassDopzatrati.h"
#include "UClassNalog.h"
#include "Translation.h"

namespace {

const QString kEN6 = QStringLiteral("ЕН6");
const QString kEN2Total = QStringLiteral("ВСЕГОЕН2");

} // namespace

// Looks a line up first by the name DzName gives for it, then by the name as passed, so a line
// stored under either spelling is found. The result stays owned by the list and is null when
// neither name is present; callers test for that before touching a formula.
TDopZatrati *MigratedLine(TCollDopZatrati &list, const QString &name)
{
    if (TDopZatrati *d = list.GetItem(list.GetIndexByNameVar(DzName(name))))
        return d;
    return list.GetItem(list.GetIndexByNameVar(name));
}

// Matches whole words in a space-separated list and keeps searching after a partial hit. For НДС
// in "ЕНДС НДС" the hit at 1 fails because Е precedes it, and the hit at 5 passes. The comparison
// is case sensitive, and only a space counts as a separator.
bool IsNalogVarName(const QString &varName, const QString &nalogNames)
{
    // An empty name would be found at position 0 and, with an empty list, pass both boundary
    // tests, so unnamed lines would count as taxes.
    if (varName.isEmpty())
        return false;
    for (qsizetype at = nalogNames.indexOf(varName); at >= 0; at = nalogNames.indexOf(varName, at + 1)) {
        const qsizetype end = at + varName.size();
        const bool starts = at == 0 || nalogNames[at - 1] == QChar(' ');
        const bool ends = end == nalogNames.size() || nalogNames[end] == QChar(' ');
        if (starts && ends)
            return true;
    }
    return false;
}

// Uses the global tax names, not a list chosen by the caller, and returns the first matching
// position or -1.
int TCollDopZatrati::GetNalogIndex() const
{
    const QString &names = NalogsGlobRef().dzNameVarText();
    for (int i = 0; i < GetCount(); ++i)
        if (IsNalogVarName(GetItem(i)->FNameVar, names))
            return i;
    return -1;
}

int TCollDopZatrati::AddItogo(const QString &nameRu, const QString &nameUa)
{
    // An existing result line is returned untouched, so a repeated call neither duplicates it nor
    // resets its captions.
    if (const int existing = GetIndexByNameVar(dzResultLineVar); existing >= 0)
        return existing;
    // The result line takes the position of the first tax line, which moves the taxes one place
    // down and leaves them after the result.
    const int place = GetNalogIndex();
    auto line = std::make_unique<TDopZatrati>();
    line->SetNameVar(dzResultLineVar);
    line->Level = 1000;
    line->Name[0] = nameRu.isEmpty() ? QStringLiteral("Итого с учетом дополнительных начислений") : nameRu;
    line->Name[1] = nameUa.isEmpty() ? QStringLiteral("Разом із додатковими нарахуваннями") : nameUa;
    line->SetFormula(QStringLiteral("RESULT_ = TOTAL_ESTIMATE;"));
    line->TypeWizard = 2;
    line->AlignRight = true;
    Insert(place, std::move(line));
    return place;
}

bool TCollDopZatrati::CheckNewVersion()
{
    bool result = false;
    TDopZatrati *vat = MigratedLine(*this, QStringLiteral("НДС"));
    auto vatLacksExclus = [&] { return !vat->FFormula.contains(dzExclusVatVar); };
    if (TDopZatrati *en6 = MigratedLine(*this, kEN6)) {
        result = !en6->FFormula.contains(dzExclusVatVar);
        // Both taxes are shares of the final sum, hence the common divisor. With ВСЕГО 1000 and
        // nothing exempt it is 0.77333, so ЕН6 is 77.59 and НДС 215.52; the sum is 1293.10, of
        // which they are 6% and one sixth. The exempt part carries ЕН6 alone: 940 / 0.94 * 0.06 =
        // 60.
        if (result)
            en6->SetFormula(QStringLiteral(
                "ЕН6 = (ВСЕГО - НЕОБЛАГНДС) * 0.06 / (1.0-1.0/6.0-0.06) + (НЕОБЛАГНДС / (1 - 0.06) * 0.06);"));
        if (vat) {
            result = vatLacksExclus();
            if (result)
                vat->SetFormula(QStringLiteral("НДС = (ВСЕГО - НЕОБЛАГНДС) / (1.0-1.0/6.0-0.06) / 6;"));
        }
    } else if (vat) {
        result = vatLacksExclus();
        // Without an ЕН6 line the tax is simply added on top: 1000 gives 200.
        if (result)
            vat->SetFormula(QStringLiteral("НДС = (ВСЕГО - НЕОБЛАГНДС) * 0.2"));
    }
    return result;
}

bool TCollDopZatrati::CheckNewVersionEN2()
{
    TDopZatrati *line = GetItem(GetIndexByNameVar(kEN2Total));
    if (!line)
        return false;
    // The formula is replaced without comparing it first, so true means the line exists, not that
    // its text differed. The second statement carries the increased sum back into ВСЕГО for what
    // follows.
    line->SetFormula(QStringLiteral("ВСЕГОЕН2 = ВСЕГО + ЕН2;\nВСЕГО =ВСЕГОЕН2;"));
    return true;
}

namespace {

// Keeps the destination's lines that are no tax lines and appends copies of
// the source's lines from `from` on.
void replaceNalogLines(TCollDopZatrati &dest, const TCollDopZatrati &source, int from, const QString &nalogNames,
                       bool local)
{
    // Kept lines change owner twice, out of the list and back, so they survive as the same objects
    // in their old order; tax lines are destroyed at the end of their loop pass.
    std::vector<std::unique_ptr<TDopZatrati>> kept;
    while (dest.GetCount() > 0) {
        std::unique_ptr<TDopZatrati> line = dest.Remove(0);
        if (!IsNalogVarName(line->FNameVar, nalogNames))
            kept.push_back(std::move(line));
    }
    dest.Clear();
    for (auto &line : kept)
        dest.Add(std::move(line));
    // A negative start means the source has no tax line; the old taxes are gone by then and
    // nothing replaces them.
    if (from < 0)
        return;
    for (int i = from; i < source.GetCount(); ++i) {
        const int at = dest.AddNew(*source.GetItem(i));
        if (local)
            dest.GetItem(at)->IsLocSmt = true;
    }
}

} // namespace

void AssignNalogs(TCollDopZatrati *dest, const TCollDopZatrati &source, const QString &nalogNames, bool local)
{
    if (!dest)
        return;
    // The destination is emptied before the source is read, so a list assigned to itself must be
    // read from a copy.
    if (dest == &source) {
        TCollDopZatrati copy;
        copy.Assign(source);
        replaceNalogLines(*dest, copy, 0, nalogNames, local);
        return;
    }
    replaceNalogLines(*dest, source, 0, nalogNames, local);
}

void AssignNalogsExpertiza(TCollDopZatrati *dest, const TCollDopZatrati &source, const QString &nalogNames,
                           bool local)
{
    if (!dest)
        return;
    TCollDopZatrati copy;
    const TCollDopZatrati *from = &source;
    if (dest == &source) {
        copy.Assign(source);
        from = &copy;
    }
    // Copies from the first tax line to the end of the source, including any other lines after it.
    // The start index comes from the global names, while nalogNames decides what is removed from
    // the destination. The index is computed before the call, so the destination is still intact
    // then.
    replaceNalogLines(*dest, *from, from->GetNalogIndex(), nalogNames, local);
}
