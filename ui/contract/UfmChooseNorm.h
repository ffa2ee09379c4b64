#pragma once
// "Выбор варианта норм": the norms of the project's list, one node each,
// with the basis of the focused one (its wage parameters, payroll
// contributions, cost structure and working time). The dialog works on a
// copy of the list in which the norm in use shows its own values.

#include "UClassNorms.h"

#include <QDialog>

class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TfmChooseNorm : public QDialog {
public:
    explicit TfmChooseNorm(QWidget *owner);
    ~TfmChooseNorm() override;

    // The list's copy with the norm in use (same GUID, the last one that
    // matches) in place of its entry, focused; with no match the last node
    // is focused.
    void LoadNorms(const TNorms &findNorm, const TCollNorms &collNormsProj, int lang);

    // "Применить": the norm of the focused node's parent, or of the node
    // itself at the top; a node without a norm gives none.
    void ApplyClick();

    QTreeWidget *Norms() const { return dxNorms; }
    QListWidget *Info() const { return lbox_info; }

    bool apply = false;
    // The chosen norm, owned by the dialog (the caller copies it).
    const TNorms *FNorma = nullptr;

private:
    void ShowInfo(QTreeWidgetItem *node);
    const TNorms *NormOf(const QTreeWidgetItem *node) const;

    TCollNorms CollNorms;
    int FLang = 0;
    QTreeWidget *dxNorms = nullptr;
    QListWidget *lbox_info = nullptr;
};
