/*
 * Turns clipboard records into rate lines in two phases. Each record is first loaded and made into
 * a line held in a local vector; only when the whole batch exists does Place hand the lines over
 * to a section or to the insertion list. The raw pointers in the result therefore refer to lines
 * that the lists now own. Standard and non-standard records differ in the making step and share
 * the placing step.
 */
#include "URascPaste.h"

#include "UClassCollRascenkaParent.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UClassRascenkaBase.h"
#include "UClassRascenkaNestandCHM.h"
#include "UClassRascenkaObserveNew.h"

#include <memory>

namespace {

struct TMadeLine {
    std::unique_ptr<TRascenkaParent> Line;
    bool KoeffDef = false;
};

bool SkippedBook(int tpBook) { return tpBook == 0 || tpBook == 5 || tpBook == 6 || tpBook > 17; }

// The line takes the record's name and unit in its language: the language
// is set before the record is assigned.
std::unique_ptr<TRascenkaParent> MakeFromStandard(const TIBRascenkaUa &record, TCollRascenkaParent &list, int lang,
                                                  bool &koeffDef)
{
    // Set up front for every kind; only the inspection branch clears it. A skipped record leaves
    // it true, which does no harm because the caller drops an entry without a line.
    koeffDef = true;
    if (record.CT == 7) {
        auto line = std::make_unique<TRascenkaBaseAx>(tpBaseAx);
        line->setLang(lang);
        line->AssignFromBase(record, true);
        return line;
    }
    const int tpBook = TObosnovVEZ::GetTPBook(record.FullObosnov());
    if (SkippedBook(tpBook))
        return nullptr;
    if (tpBook == 9 || tpBook == 17) {
        koeffDef = false;
        auto line = std::make_unique<TRascenkaObserveNew>(tpObserveNew);
        if (TRascenkaObserveNew::GetZPSizeObosnov(record.FullObosnov()) == 2) {
            line->SetZPProj(list.FMinZP);
        } else {
            line->SetZPProj(list.FSumZPOsnPokaz);
            line->SetZPIzysk(list.FSumZPOsnPokazIzysk);
        }
        line->setLang(lang);
        line->AssignFromBase(record, true);
        return line;
    }
    auto line = std::make_unique<TRascenkaBase>(tpBase);
    line->setLang(lang);
    line->AssignFromBase(record, true);
    return line;
}

void Place(std::vector<TMadeLine> made, TCollRascenkaParent *estimate, const TLinePlace &place,
           TNormPasteResult &result)
{
    // The slots stay null without an estimate, so every line then goes to the insertion list.
    TCollRascenkaParent *sections[IziskTypeCount] = {};
    if (estimate)
        for (TIziskType t : {tpIzskPolev, tpIzskKamer, tpIzskLab})
            sections[t] = estimate->GetRazdelByObosnov(t);
    const TRascenkaParent *anchor = place.After;
    for (TMadeLine &m : made) {
        // Taken before the move: m.Line is empty afterwards, while the anchor and the result still
        // need the line.
        TRascenkaParent *line = m.Line.get();
        const TIziskType t = line->IziskType;
        TCollRascenkaParent *section = t < IziskTypeCount ? sections[t] : nullptr;
        if (t != tpIzskNone && section) {
            // The anchor stays as it is here, so the next line for the insertion list still
            // follows the last one placed there.
            section->InsertAfter(std::move(m.Line), anchor);
        } else {
            if (anchor)
                place.List->InsertAfter(std::move(m.Line), anchor);
            else
                place.List->Add(std::move(m.Line));
            // Moving the anchor keeps the record order: A, B and C pasted after X give X, A, B, C,
            // where a fixed anchor would reverse them. Without a starting anchor the first line is
            // appended and the rest follow it.
            anchor = line;
        }
        result.Placed.push_back(line);
        if (m.KoeffDef)
            result.NeedKoeffDef.push_back(line);
        result.Last = line;
    }
}

} // namespace

TNormPasteResult PasteNormRecords(const std::vector<TClipRascRecord> &records, TCollRascenkaParent &estimate,
                                  const TLinePlace &place, int lang)
{
    // Owns the lines until placing, so an exception from a later record frees those already made.
    std::vector<TMadeLine> made;
    for (const TClipRascRecord &item : records) {
        TIBRascenkaUa record;
        LoadClipRascRecord(item, record);
        TMadeLine m;
        m.Line = MakeFromStandard(record, *place.List, lang, m.KoeffDef);
        if (!m.Line)
            continue;
        made.push_back(std::move(m));
    }
    TNormPasteResult result;
    Place(std::move(made), &estimate, place, result);
    return result;
}

TNormPasteResult PasteNestandRecords(const std::vector<TClipRascRecord> &records, const TLinePlace &place, int lang)
{
    std::vector<TMadeLine> made;
    for (const TClipRascRecord &item : records) {
        TIBRascenkaKonstMetal record;
        LoadClipRascRecord(item, record);
        auto line = std::make_unique<TRascenkaNestandCHM>(tpN2);
        line->setLang(lang);
        line->AssignFromBase(record);
        made.push_back({std::move(line), true});
    }
    TNormPasteResult result;
    // With no estimate passed, survey sections are not consulted.
    Place(std::move(made), nullptr, place, result);
    return result;
}
