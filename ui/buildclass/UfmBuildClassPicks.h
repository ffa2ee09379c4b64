#pragma once
// Small modal windows of the consequence-class calculators: the choice of a
// high-danger kind of object, the object cost as area times the averaged
// cost of one m² (or unit), and the windows that only show an explanatory
// picture. Each dialog is a free function that runs the window and copies
// the choice back; on Cancel every argument keeps its value.

#include "UHiEcoDanger.h"

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

inline constexpr int BcPickOK = 1;
inline constexpr int BcPickCancel = 2;

// The node colours: white for an odd id, light grey for an even one.
QColor HiEcoDangerNodeColor(int id);

class TfmSelectHiEcoDanger : public QDialog {
public:
    // The kinds in their order; the node of the current id is selected and
    // focused (none for an id that is not listed).
    TfmSelectHiEcoDanger(QWidget *owner, const std::vector<THiEcoDangerRow> &rows, int currentId);

    // The focused node's id and "SHIFR - NAMERU"; result OK.
    void Apply();

    QTreeWidget *tvHiEcoDanger = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
    int CurrentPos = 0;
    QString CurrentValue;

private:
    void MarkFocused(QTreeWidgetItem *current, QTreeWidgetItem *previous);
};

// Opens at the mouse; OK gives the chosen id and its text.
int SelectHiEcoDangerDlg(QWidget *owner, int &id, QString &text, const std::vector<THiEcoDangerRow> &rows);

// The unit name and the quantity label of a unit index (-1 to 5) in the
// language; empty outside.
QString EdIzmUnitName(int index, int lang);
QString EdIzmQuantityLabel(int index, int lang);

// The object cost and its formula text from an area and the cost of one m²:
// RoundF(3, area × cost), and the area "#0.##" (2 decimals), " * ", the
// cost (5 decimals) with the regional separator.
double SelectCostSumma(double square, double squareCost);
QString SelectCostFormula(double square, double squareCost);

// What the cost dialog edits.
struct TSelectCostValues {
    double Cost = 0;
    int EdIzmIndex = -1;
    int TableSMRType = 0;
    QString Formula;
    QString LetterUA;
    QString LetterRU;
    QString DateLetter;
    double Square = 0;
    double SquareCost = 0;
};

class TfmSelectCost : public QDialog {
public:
    TfmSelectCost(QWidget *owner, QWidget *anchor, const TSelectCostValues &values, int lang);

    // Reads both inputs and computes the cost and its formula.
    void Calc();
    // Shows the inputs, the unit, the letter and the total.
    void ShowValues();
    const TSelectCostValues &Values() const { return FValues; }

    QLineEdit *edSquareCost = nullptr;
    QLineEdit *edSquare = nullptr;
    QLineEdit *edSumma = nullptr;
    QLineEdit *edDateLetter = nullptr;
    QLineEdit *edLetter = nullptr;
    QLabel *lblEdIzm = nullptr;
    QLabel *lblSquare = nullptr;
    QToolButton *btnLang = nullptr;
    QToolButton *btnSquareCostFormula = nullptr;
    QToolButton *btnSquareFormula = nullptr;
    QPushButton *btnSelectCost = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
    int Lang = 1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Formula(QLineEdit *edit, QString &formula, double &value);
    void SelectCost();

    QWidget *FAnchor;
    TSelectCostValues FValues;
    QString FSquareCostFormula;
    QString FSquareFormula;
};

int SelectCostDlg(QWidget *owner, QWidget *anchor, int lang, TSelectCostValues &values);

// A tool window with one fixed picture, centred on its owner.
class TfmBuildClassPicture : public QDialog {
public:
    TfmBuildClassPicture(QWidget *owner, const QString &caption, const QString &resource, const char *name);
    QLabel *imgPicture = nullptr;
};

// "Расчет возможного экономического убытка" and "Сроки эксплуатации зданий
// и сооружений ДБН В.1.2-14:2018", shown modally.
struct TfmPictureLossEconomicSize {
    static void CreateForm(QWidget *owner);
};
struct TfmPictureAgeUse {
    static void CreateForm(QWidget *owner);
};
// The loss picture of the 2019 norm (formula 4.1).
struct TfmPictureLossEconomicSize8855 {
    static void CreateForm(QWidget *owner);
};

// The one-line formula dialog under the edit, evaluated by the expression
// evaluator with "V" = 1: true with the value and the formula text when
// confirmed with a formula that evaluates; otherwise both stay.
bool BuildClassFormula(QWidget *owner, QWidget *anchor, QString &formula, double &value);
