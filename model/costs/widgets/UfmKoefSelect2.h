#pragma once
// The row dialog of the structure of estimated cost ("Выбор коэффициента" in
// its one mode): the number, the Russian and Ukrainian names and, for the
// profit item, the profit percentage of one cost item, edited in a list of
// parameters.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class QPushButton;
class QTreeWidgetItem;
class TCellEditDelegate;
class TCollStructSmtCost;
class TEditTree;
class TKoeffRecClass;

enum TKoeffType2 { kt2StructSmtCost = 0 };

// One row of the list: its label (Discript) and its value text (ValueStr).
// LRec links the row to the record it shows where a dialog keeps records
// of its own (the index records of the price-index pick, owned by that
// dialog); none otherwise.
struct TKoefRec {
    int32_t Indx = 0;
    int32_t Check = 0;
    double Value = 0;
    QString ValueStr;
    QString Discript;
    TKoeffRecClass *LRec = nullptr;
};

class TfmKoefSelect2 : public QDialog {
public:
    // Columns of vtKoef.
    enum { vtKoef_Hidden = 0, vtKoef_Name = 1, vtKoef_Value = 2, vtKoef_Note = 3 };

    explicit TfmKoefSelect2(QWidget *owner);
    ~TfmKoefSelect2() override;

    int RootCount = 0;
    TKoeffType2 KoefType = kt2StructSmtCost;
    double CurrentValue = 0;
    int32_t CurrentIndx = 0;   // the edited cost item on entry, the chosen row on OK
    int Lang = 0;              // language of the row labels: 0 Russian, 1 Ukrainian
    TCollStructSmtCost *CollStructSmtCost = nullptr; // not owned
    std::vector<TKoefRec> Rows;                       // RootCount rows

    // Passes the form's texts through the translation layer.
    void FormCreate();
    // Shows the rows.
    void FillTree();
    // The row's value text as it stands.
    QString RowValue(int row) const;
    // OK: takes an open editor's text, refuses a number under which the
    // item would head its own group, and closes with result 1.
    void vtKoefDblClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void vtKoefNewText(QTreeWidgetItem *node, int column, QString text);
    bool vtKoefKeyDown(QKeyEvent *event);

    TEditTree *vtKoef = nullptr;
    QWidget *panNavigate = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
    TCellEditDelegate *FDelegate = nullptr;
    bool FFilling = false;
};

// Edits the cost item at `StruCurrent` of the table in a modal dialog with
// the caption (translated); `Lang` picks the labels. Returns 1 when the user
// confirmed, and then has written the rows back into the item: a changed
// number regroups it (refused while the dialog is open when the item would
// head its own group), the names, and for the profit item the percentage
// when it reads as a number.
int fmStructSmtCostDlg(QWidget *AOwner, const QString &Caption, TCollStructSmtCost *Coll, int Lang, int StruCurrent);
