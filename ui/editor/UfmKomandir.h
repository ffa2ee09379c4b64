#pragma once
// The business-trip dialog "Командировочные расходы": seven inputs of the
// trip written into the business-trip line of a copy of the caller's list,
// the copy evaluated after each input and its results shown at once.

#include "UKomandirCalc.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TCollDopZatrati;

class TfmKomandir : public QDialog {
public:
    // nalogNames: the tax lines' variable marker of the project (kept for
    // the caller's sake; the line goes before the result line anyway).
    TfmKomandir(QWidget *owner, const TCollDopZatrati &source, double sumDoc, int lang, TKomandirMode mode,
                int index, int typeSmeta, const QString &nalogNames);

    bool Apply() const { return FApply; }
    TKomandirCalc &Calc() { return FCalc; }
    TCollDopZatrati &CollDopZat() { return FCalc.List(); }
    int CurNumber() const { return FCalc.CurNumber(); }

    // Writes the inputs and evaluates; false (with the message shown) when
    // a value is refused.
    bool Recalc();
    void ApplyClick();

    // Where error texts go (an error box by default).
    std::function<void(const QString &)> OnError;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Fill();
    void StoreTexts();

    TKomandirCalc FCalc;
    int FLang;
    QString FNalogsNameVarList;
    bool FApply = false;

    QLineEdit *edNumber = nullptr;
    QLineEdit *edName = nullptr;
    QLineEdit *edNamePrn = nullptr;
    std::array<QLineEdit *, KomandirInputCount> edInputs{};
    QLineEdit *edSutoch = nullptr;
    QLineEdit *edJilie = nullptr;
    QLineEdit *edProezd = nullptr;
    QLineEdit *edTotal = nullptr;
    QLabel *lbHint = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
};

// Runs the dialog; when applied the caller's list takes the dialog's copy
// and index the business-trip line's index in it. mode: 1 add, 2 edit;
// typeSmeta -1 for a project's lines.
bool fmKomandirDlg(QWidget *owner, TCollDopZatrati &list, double sumDoc, int lang, int mode, int &index,
                   int typeSmeta, const QString &nalogNames);
