#pragma once
// The multi-mode pick dialog: one form serves the small picks that the
// project properties, the creation dialogs and the formula editor open —
// a design stage of a stage set, the estimates of the project whose sums
// make a value, a period of a monthly price index with the chained index
// over it, and the method of inspection with its cost per man-day. Each
// pick is a free function that fills the form for its mode, shows it
// modally and copies the choice back into the caller's variables; it
// returns the form's modal result, 1 when the caller's variables were
// updated.

#include "UfmKoefSelect2.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;
class TCollSmetaDocument;
class TCollSmetaStadii;
class TKoeffRecClass;
class TKoefSelectDelegate;
class TKoefSelectTree;

enum TKoeffType {
    ktStadii = 5,
    ktSmetaSelect = 10,
    ktIndexSMR = 14,
    ktVidInspection = 16,
};

// Modal results of the pick dialogs.
inline constexpr int KoefSelectOK = 1;
inline constexpr int KoefSelectCancel = 2;

class TfmKoefSelect : public QDialog {
public:
    // Columns of vtKoef: the row indicator, then three set up per mode.
    enum { vtKoef_Ind = 0, vtKoef_Name = 1, vtKoef_Value = 2, vtKoef_Note = 3 };

    explicit TfmKoefSelect(QWidget *owner);
    ~TfmKoefSelect() override;

    // --- Filling the form for a mode (the pick functions call these).
    // Stage: a working copy of the set; the row of the stage id is focused.
    void SetupStadii(const TCollSmetaStadii &stadii, int32_t stageId);
    // Estimates of the project: the selection text checks the rows, the
    // given value goes to the fact field.
    void SetupSmetaSelect(TCollSmetaDocument *project, const QString &selection, const QString &formula,
                          double value, int32_t index, double mult);
    // Price index of a table type (3, 4 or 5): reads the years and months
    // of SMR_INDEX from the normative database of dmData (from the first
    // year on, when one is given); the months of the given period are
    // checked. Database errors pass on.
    void SetupIndexSMR(int tableType, const QString &firstYear, const QString &begYear, const QString &endYear,
                       int32_t begMonth, int32_t endMonth, const QString &note, double value, bool fact);
    // Inspection method: the given method's row shows the given cost;
    // without costs only the names are shown.
    void SetupVidInspection(int32_t method, double cost, bool withCost);

    // Places the dialog's top-left corner 2 pixels below the control's
    // left bottom corner; none leaves the place to the window system.
    void PlaceUnder(QWidget *control);
    // Places the dialog's top-right corner at the screen point.
    void PlaceTopRight(const QPoint &point);

    // "Применить (F2)" and a double click: finishes the mode and closes
    // with result 1.
    void Finish();
    // Mode 14 after result 1: writes the months whose value was edited back
    // into SMR_INDEX, each committed at once; only with the right to edit
    // the normative base (otherwise the edited values served this pick
    // only). Database errors pass on.
    void WriteEditedIndices();

    // Modes 10 and 14: forms the computed value (and, in mode 10, the
    // selection) from the checked rows.
    void CalcValue();
    // Modes 10 and 14: a typed fact value (times MultObem) that is neither
    // 0 nor the computed value becomes the value; otherwise the fact field
    // is emptied and the computed value stays.
    void FactCheck();
    // The fact field holds a number.
    bool FactIsNumber() const;
    // Opens the formula dialog of the fact field ("..." or F4).
    void FactFormula();
    // The selection of mode 10 as the caller keeps it: each entry
    // "guid=position=number" followed by ",".
    QString SelectionText() const;
    // The period of mode 14 from the checked months ('' and -1 when
    // missing).
    void TakePeriod();
    // The row data of a node; none for another node.
    static TKoefRec *RecOf(QTreeWidgetItem *node);

    // --- State, as the modes use it.
    int RootCount = 0;
    TKoeffType KoefType = ktStadii;
    double CurrentValue = 0;
    int32_t CurrentIndx = 0; // stage id, method, or (mode 14) the table type
    double MultObem = 1.0;
    QString Discript;
    QString FormulaForValue;
    QString IndxBegYear, IndxEndYear;
    QString YearBegin;
    int32_t IndxBegMonth = -1, IndxEndMonth = -1;
    // Mode 14: the index records by key (13 x year position + month
    // number); year records have month -1.
    std::map<int, std::unique_ptr<TKoeffRecClass>> ListRecMap;
    std::unique_ptr<TCollSmetaStadii> CollSmetaStadii;
    int32_t ColumnMax = 13;
    int32_t Lang = 0;
    TCollSmetaDocument *Proj = nullptr; // not owned
    QStringList SmetaSelectList;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void FormCreate();
    void SetColumn(int column, const QString &caption, Qt::Alignment align, int width, bool visible);
    QTreeWidgetItem *AddNode(QTreeWidgetItem *parent, const TKoefRec &rec);
    void Colour();
    bool CanEditCell(QTreeWidgetItem *node, int column) const;
    void NewText(QTreeWidgetItem *node, int column, const QString &text);
    void CheckChanged(QTreeWidgetItem *node);
    void CurrentChanged(QTreeWidgetItem *node);
    bool TreeKey(QKeyEvent *event);
    void FitRows();
    void SetComputed(double value, const QString &text);

    TKoefSelectTree *vtKoef = nullptr;
    TKoefSelectDelegate *FDelegate = nullptr;
    QWidget *pnlKoefName = nullptr;
    QWidget *pnlPrim = nullptr;
    QLabel *lblPrim = nullptr;
    QPlainTextEdit *memPrim = nullptr;
    QWidget *pnlPoprComplex = nullptr;
    QLabel *lblPoprComplex = nullptr;
    QLineEdit *edPoprComplex = nullptr;
    QLabel *lblPoprComplexFact = nullptr;
    QLineEdit *edPoprComplexFact = nullptr;
    QToolButton *btPoprComplexFact = nullptr;
    QWidget *panNavigate = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
    QWidget *FPlaceControl = nullptr;
    bool FPlaceTopRight = false;
    QPoint FTopRight;
    bool FFilling = false;
    bool FWithCost = false;
    double FComputed = 0; // modes 10 and 14: the computed value
};

// A design stage of the set (copied into the dialog); on 1 the stage id is
// the chosen stage's and the set is the dialog's copy.
int fmStadiiDlg(QWidget *owner, TCollSmetaStadii &stadii, int32_t &stageId, int lang, QWidget *placeControl = nullptr);

// The estimates of the project whose sums (without VAT) make a value; the
// dialog's top-right corner is at the screen point. On 1: the value, the
// formula text, the index and the selection text (entries
// "guid=position=number" each followed by ",") are the dialog's.
int fmSelectSmetaDlg(QWidget *owner, const QPoint &topRight, TCollSmetaDocument *project, QString &selection,
                     QString &formula, double &value, int32_t &index, double mult);

// A period of the monthly price index of the table type (3 construction
// works, 4 producer prices, 5 consumer prices), from the first year on when
// one is given. On 1: the value (the chained index, or the typed fact
// value), the period, the note, the formula text and whether the value is a
// fact value. Database errors pass on.
int fmKoefIndexSMRSelectDlg(QWidget *owner, int tableType, const QString &firstYear, QString &begYear,
                            QString &endYear, int32_t &begMonth, int32_t &endMonth, int lang, double &value,
                            QString &note, QString &formula, bool &fact);

// The method of inspection with its cost per man-day; on 1 both are the
// chosen ones.
int fmVidInspectionDlg(QWidget *owner, uint8_t &method, double &cost, int lang, QWidget *placeControl = nullptr);
// The same pick without costs; on 1 the method is the chosen one.
int fmVidInspection3PDlg(QWidget *owner, uint8_t &method, int lang, QWidget *placeControl = nullptr);
