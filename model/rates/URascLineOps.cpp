/*
 * Both edits work in place on existing lines: one swaps neighbours inside the owning list, the
 * other writes one common flag.
 */
#include "URascLineOps.h"

#include "UClassCollRascenkaParent.h"
#include "UClassRascenkaParent.h"

bool MoveLine(TRascenkaParent &line, bool up)
{
    TCollRascenkaParent *list = line.ptrCollection;
    if (!list)
        return false;
    const int index = list->GetIndexByItem(&line);
    const TRascenkaParent *other = index < 0 ? nullptr : list->GetItem(up ? index - 1 : index + 1);
    return other && list->SwapItems(&line, other);
}

bool ToggleExcludeCalc(const std::vector<TRascenkaParent *> &selected, TRascenkaParent &focused)
{
    // Read once before the loop, because the focused line may itself be among the selected ones.
    const bool state = !focused.GetIsCalculate();
    for (TRascenkaParent *line : selected)
        if (line)
            line->SetIsCalculate(state);
    return state;
}
