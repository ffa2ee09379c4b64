#pragma once
// The form-2-П frame as the project window's copy and paste see it.

#include "UClassSmetaDocumentBase.h"
#include "USmetaBaseView.h"

#include <QList>

// The estimate, the focus and the selection it is given; it records
// reloads and recalculations.
class TFakeSmetaView : public ISmetaBaseView {
public:
    TSmetaDocument *Smeta() const override { return Estimate; }
    TRascenkaParent *FocusedLine() const override { return Focus; }
    QList<TRascenkaParent *> SelectedLines() const override { return Selected; }
    void ReloadLines(TRascenkaParent *focus) override
    {
        ++Reloads;
        Focus = focus;
    }
    void RecalcRasc(bool all) override { Recalcs << all; }

    TSmetaDocumentBase *Estimate = nullptr;
    TRascenkaParent *Focus = nullptr;
    QList<TRascenkaParent *> Selected;
    int Reloads = 0;
    QList<bool> Recalcs;
};
