#pragma once
// The choice of an inspection factor ("Выбор коэффициента"): the rows of one
// factor set (number, name, value) in a list; "Применить" or a double click
// takes the focused row, "Отмена" closes without a choice.

#include <QDialog>

#include <cstdint>

class QPushButton;
class QTreeWidget;
class TFactorsObserve;

class TfmClassFactorsObserve : public QDialog {
public:
    // Columns of dxGrid.
    enum { dxGrid_Num = 0, dxGrid_Name, dxGrid_Val, dxGridColumnCount };

    explicit TfmClassFactorsObserve(QWidget *owner);
    ~TfmClassFactorsObserve() override;

    // Passes the form's texts through the translation layer.
    void FormCreate();
    // The rows of the factor's set with their names in the language (0
    // Russian, 1 Ukrainian); none for a factor without a set.
    void FillRows(const TFactorsObserve &factor, int Lang);
    // FFact := n, and the row numbered n becomes the focused and visible
    // one (the first row when none is numbered so).
    void SetFact(int32_t n);
    // Takes the focused row's number as the choice and closes; nothing
    // without a focused row.
    void ApplyFocused();

    bool Apply() const { return FApply; }
    int32_t Fact() const { return FFact; }

    bool FApply = false;
    int32_t FFact = 0;
    const TFactorsObserve *FClassFactors = nullptr; // not owned

private:
    QTreeWidget *dxGrid = nullptr;
    QPushButton *RzBitBtn2 = nullptr; // "Применить"
    QPushButton *RzBitBtn1 = nullptr; // "Отмена"
};

// The factor choice as the rates context asks it (TChooseFactorObserve):
// the dialog over the owner with the factor's set and row; true and the
// applied row when the user applied one.
bool ChooseFactorObserve(QObject *owner, const TFactorsObserve &factor, int lang, int32_t &fact);
// Binds the dialogs of the rate lines into the rates context; start-up
// calls it once.
void InstallRatesDialogs();
