#pragma once
// The editor of a payroll-contribution table: a borderless form that the
// settings dialog and the contract-price window put on a panel of theirs.
// One row per contribution, its name and its rate; the rate can be edited
// when the owner allows it. After a change the owner's recalculation runs
// and the changed contribution is focused again.

#include "UClassPayPF.h"

#include <QWidget>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class TCellEditDelegate;

class TfmClassPayFSS : public QWidget, public IPayPFView {
public:
    // Columns of dxPayPF.
    enum { dxPayPF_Name = 0, dxPayPF_Val = 1 };

    // `recalc` runs after every change (may be empty); the rate column is
    // editable only with `edit`.
    TfmClassPayFSS(QWidget *owner, std::function<void()> recalc, bool edit);
    ~TfmClassPayFSS() override;

    // Called after a change, with no sender (may be empty).
    std::function<void(QObject *sender)> OnValueChange;

    TCollPayPF *ClassOwner() const { return FClassOwner; }
    QTreeWidget *Tree() const { return dxPayPF; }

    // Passes the form's texts through the translation layer.
    void FormCreate();
    // Focuses the first row, from the top, whose contribution has exactly
    // that GUID.
    void FindItemByGuid(const QString &guid);
    // Takes a typed rate for the row (the rate column's edit).
    void dxPayPFEdited(QTreeWidgetItem *node, const QString &text);

    // IPayPFView.
    void SetClassOwner(TCollPayPF *table) override { FClassOwner = table; }
    void BeginUpdate() override;
    void EndUpdate() override;
    void ClearNodes() override;
    void AddNode(TPayPF *item, const QString &name, const QString &value) override;

private:
    TPayPF *ItemOf(const QTreeWidgetItem *node) const;

    QTreeWidget *dxPayPF = nullptr;
    TCellEditDelegate *FDelegate = nullptr;
    std::function<void()> Recalc;
    TCollPayPF *FClassOwner = nullptr;
    bool FEdit = false;
};
