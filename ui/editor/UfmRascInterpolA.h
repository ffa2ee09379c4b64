#pragma once
// Interpolation of a B=0 rate by its parameter A against a second rate of
// the same table (the line's interpolation mode 4), and the choice of a
// ready formula for a calculation line.
//
// The interpolation works on a copy of the line: the user sets the copy's
// main indicator, A and upper bound, picks the second rate among the
// table's normative records and sets that rate's upper bound; the copy
// prices itself live. Only a confirmed choice reaches the line.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TIBRascenka;
class TRascenkaParent;

// The working state of the dialog, apart from its widgets.
class TRascInterpolAWork {
public:
    // A copy of the line (same kind and owner); the estimate's stage.
    TRascInterpolAWork(TRascenkaParent &line, int stage);
    ~TRascInterpolAWork();
    TRascInterpolAWork(const TRascInterpolAWork &) = delete;
    TRascInterpolAWork &operator=(const TRascInterpolAWork &) = delete;

    // The parameter A a record contributes: its labour for a record of
    // kind 5, else its A.
    static double RecordA(const TIBRascenka &record);

    // The table's records; the one the line names as its second rate
    // becomes the second rate, with the line's stored upper bound.
    void SetRecords(std::vector<std::unique_ptr<TIBRascenka>> records);
    int Count() const { return static_cast<int>(FRecords.size()); }
    TIBRascenka *Record(int index) const;
    // The record of the line's own code.
    bool IsOwn(int index) const;
    int SecondIndex() const { return FSecond; }
    // The row to focus at opening: the second rate, else the line's own
    // rate, else the first; -1 without records.
    int StartIndex() const;

    // A row change: the record becomes the second rate (none outside).
    void SetSecond(int index);
    // A double click: false (nothing changed) for the line's own rate.
    bool ChooseSecond(int index);
    // A typed upper bound of a record (empty is 0); false for a bad number.
    bool SetRecordMax(int index, const QString &text);
    // The fields of the current rate; false for a bad number.
    bool SetA(const QString &text);
    bool SetMax(const QString &text);
    void SetObem(double value);

    // The copy takes the second rate's A and upper bound and prices itself;
    // the calculation text, " = " and its sum (empty without a second rate).
    QString UpdateFormula();

    enum TApply { apOk, apSameRate, apNoSecondRate };
    // Confirmation: refused for the line's own rate or without a second
    // rate; else the copy takes the second rate's codes and values.
    TApply Apply();
    // After apApply: the line takes the second rate's values, its upper
    // bound and the copy's main indicator.
    void CopyBack(TRascenkaParent &line);

    TRascenkaParent &Copy() const { return *FRasc; }

private:
    void TakeSecond();

    std::unique_ptr<TRascenkaParent> FRasc;
    QString FOwnCode; // full basis code of the line
    std::vector<std::unique_ptr<TIBRascenka>> FRecords;
    int FSecond = -1;
    int FStage = 0;
};

class TfmRascInterpolA : public QDialog {
public:
    enum { colState = 0, colObosnov, colName, colMax, colA, colCount };

    TfmRascInterpolA(QWidget *owner, TRascenkaParent &line, int stage, int lang);
    ~TfmRascInterpolA() override;

    TRascInterpolAWork &Work() { return FWork; }
    bool FApply = false;

    // The user's actions, for the dialog's own widgets and tests.
    void RowChanged(int index);
    void RowDoubleClicked(int index);
    void MaxEdited(int index, const QString &text);
    void AEdited();
    void MaxFieldEdited();
    void ObemEdited();
    void ApplyClick();
    QTreeWidget *List() const { return dxRasc; }
    QString FormulaText() const;

    // The table's records for the book-and-table prefix of a full code;
    // read from the normative database unless replaced (tests).
    static std::function<std::vector<std::unique_ptr<TIBRascenka>>(const QString &prefix)> LoadRecords;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Build();
    void FillList();
    void RefreshStates();
    void Recalc();

    TRascenkaParent &FLine;
    TRascInterpolAWork FWork;
    int FLang = 0;
    bool FFilling = false;
    QLineEdit *edObosnov = nullptr;
    QLineEdit *edName = nullptr;
    QLineEdit *edSize = nullptr;
    QLineEdit *edA = nullptr;
    QLineEdit *edMax = nullptr;
    QLineEdit *edObem = nullptr;
    QTreeWidget *dxRasc = nullptr;
    QLabel *lbFormula = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
};

// Opens the dialog for the line; true when confirmed (the line then holds
// the second rate, its upper bound and the main indicator).
bool fmRascInterpolADlg(QWidget *owner, TRascenkaParent *line, int Stad, int Lang);

// The choice among the eight ready formulas: true on "Применить" with the
// focused row's formula.
class TfmInterpolSelect : public QDialog {
public:
    TfmInterpolSelect(QWidget *owner, const QString &current);
    QTreeWidget *List() const { return lvFormula; }
    QString Selected() const;

private:
    QTreeWidget *lvFormula = nullptr;
};
bool SelectFormula(const QString &current, QString &SelectedFormula, QWidget *owner = nullptr);
