#pragma once
// The transport dialog of a survey estimate: internal transport (base of
// the expedition to the site) or external transport (travel and carriage to
// the expedition) for the geology or geodesy group. It works on a copy of
// the caller's list, evaluates it after each input and hands it back when
// applied.

#include "UTransportCalc.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCollDopZatrati;
class TDopZatrati;
class TSmetaDocument;

class TfmTransportCalc : public QDialog {
public:
    // type: 0 internal, 1 external; vi: 1 geology (2 counts as geology),
    // 3 geodesy. smeta may be nil (no sums to show).
    TfmTransportCalc(QWidget *owner, int type, int lang, const TCollDopZatrati &source, TSmetaDocument *smeta,
                     TVidIzisk vi);
    ~TfmTransportCalc() override;

    bool Apply() const { return FApply; }
    TDopZatrati *DopZat() const { return FDopZat; }
    TCollDopZatrati &CollDopZat() { return *FCollDopzatTemp; }

    // Checks and writes the inputs, then evaluates the copy; false when an
    // input was refused (its message shown).
    bool Recalc();
    // The coefficient box was switched.
    void KoefToggled(bool on);
    void ApplyClick();

    // Where error texts go (an error box by default).
    std::function<void(const QString &)> OnError;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Fill();
    void Error(const QString &text);
    double Param(const QString &var) const;

    TTransportType FTypeRaschet;
    TSmetaDocument *FCurDoc;
    int FLang;
    TVidIzisk FVi;
    std::unique_ptr<TCollDopZatrati> FCollDopzatTemp;
    TDopZatrati *FDopZat = nullptr;
    bool FApply = false;
    bool FFilling = false;

    QLineEdit *edNumber = nullptr;
    QLineEdit *edNamePrn = nullptr;
    QLabel *lbVidIzisk = nullptr;
    QLineEdit *edDistance = nullptr;
    QLineEdit *edMonths = nullptr;
    QLineEdit *edCostRub = nullptr;
    QLineEdit *edCost = nullptr;
    QLineEdit *edPercent = nullptr;
    QLineEdit *edResult = nullptr;
    QCheckBox *chKoef = nullptr;
    QLineEdit *edKoef = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
};
