#pragma once
// "Выбор расчетов по изыскательским работам": the chooser of the new-style
// survey calculations. One ticked row per calculation the estimate shall
// carry; the focused row's inputs are edited in the calculation frame.

#include "UIziskOtchetCalc.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCollDopZatrati;
class TfrDopzatRaschet;

class TfmIziskRaschetSelect : public QDialog {
public:
    TfmIziskRaschetSelect(QWidget *owner, int lang, const TCollDopZatrati &source);
    ~TfmIziskRaschetSelect() override;

    bool Apply() const { return FApply; }
    const QStringList &RaschetForDel() const { return FChoice.RaschetForDel(); }
    // Copies of the ticked rows' lines, in row order.
    TCollDopZatrati &GetSelectedDopzat();
    // Deletes the unticked calculations from the list, then overwrites or
    // appends the ticked ones.
    void UpdateRaschetList(TCollDopZatrati &dest) const { FChoice.UpdateRaschetList(dest); }

    TIziskRaschetChoice &Choice() { return FChoice; }
    QTreeWidget *Rows() const { return tlRaschets; }
    TfrDopzatRaschet *Frame() const { return frRaschet; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void RowChanged(QTreeWidgetItem *row);

    TIziskRaschetChoice FChoice;
    std::unique_ptr<TCollDopZatrati> FSelected;
    int FLang;
    bool FApply = false;
    QTreeWidget *tlRaschets = nullptr;
    TfrDopzatRaschet *frRaschet = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
};
