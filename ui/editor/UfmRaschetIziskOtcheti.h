#pragma once
// The report-compilation calculation of a survey estimate: engineering-
// geological reports (price table 311) or the programme and reports of
// engineering-geodetic surveys (price table 86). The counts and the ticked
// notes of the price table are written into the report line of a copy of
// the caller's list at once; the caller takes the copy when applied.

#include "UIziskOtchetCalc.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TCollDopZatrati;
class TDopZatrati;
class TSmetaDocument;

class TfmRaschetIziskOtcheti : public QDialog {
public:
    // type: 1 geology reports, 0 geodesy programme and reports.
    TfmRaschetIziskOtcheti(QWidget *owner, int type, int lang, const TCollDopZatrati &source, TSmetaDocument *smeta);
    ~TfmRaschetIziskOtcheti() override;

    bool Apply() const { return FApply; }
    TDopZatrati *DopZat() const { return FDopZat; }
    TCollDopZatrati &CollDopZat() { return *FCollDopzatTemp; }

    // Where error texts go (an error box by default).
    std::function<void(const QString &)> OnError;

    void ApplyClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Fill();
    void CountChanged(QLineEdit *edit, const QString &var);
    void GroupChosen(const QString &prefix, int item);
    void BoxToggled(QCheckBox *box, const QString &var, bool on);
    // Runs a change of the line; its error is shown and the dialog refilled.
    void Change(const std::function<void()> &change);

    TOtchetType FTypeRaschet;
    TSmetaDocument *FCurDoc;
    int FLang;
    std::unique_ptr<TCollDopZatrati> FCollDopzatTemp;
    TDopZatrati *FDopZat = nullptr;
    bool FApply = false;
    bool FFilling = false;

    QLineEdit *edNumber = nullptr;
    QLineEdit *edNamePrn = nullptr;
    QStackedWidget *pcPages = nullptr;
    // Geology.
    QLineEdit *edGeolCount = nullptr;
    QCheckBox *chK1 = nullptr;
    QCheckBox *chK2_1 = nullptr;
    QCheckBox *chK2_2 = nullptr;
    QButtonGroup *rgGeolK3 = nullptr;
    // Geodesy.
    QLineEdit *edProgCount = nullptr;
    QLineEdit *edOtchCount = nullptr;
    QButtonGroup *rgK1 = nullptr;
    QCheckBox *chK2 = nullptr;
    QButtonGroup *rgGeodK3 = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
};
