#pragma once
// What the project window and the line commands of a form-2-П estimate need
// of the frame that shows it: the estimate, the focused and selected lines,
// and showing it again after they changed it. The frame implements it; the
// paste, add, refresh and delete commands are written against it so they can
// be tested without the frame's widgets.

#include <QList>

class TRascenkaParent;
class TSmetaDocument;

class ISmetaBaseView {
public:
    virtual ~ISmetaBaseView() = default;

    // The estimate shown; none before LoadSmeta.
    virtual TSmetaDocument *Smeta() const = 0;
    // The line or section with the focus; none when nothing is focused or
    // the focus is on an additional-cost row.
    virtual TRascenkaParent *FocusedLine() const = 0;
    // The selected lines and sections, in tree order.
    virtual QList<TRascenkaParent *> SelectedLines() const = 0;
    // Shows the estimate's lines again (after lines were added, moved or
    // deleted) and focuses `focus` when given.
    virtual void ReloadLines(TRascenkaParent *focus) = 0;
    // Recalculates the estimate (every line, or only the focused one), shows
    // the new totals and marks the project modified.
    virtual void RecalcRasc(bool all) = 0;
};
