#pragma once
// The batch printing dialog "Пакетная печать": the project's contract
// price, summary estimate and estimates as a tree with a tick per document,
// the printed form of each (a button at the right of its cell opens the
// choice), a preview button per row, the sum over the ticked estimates, and
// the options of the run (page numbers, numbering through the pack, the
// contents page, blank pages for two-sided printing, sheet names, zero
// prints). "Печать" renders the ticked documents into one report window.

#include "UReportPack.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeView;
class TfmFReport;
class TReportPackItemModel;

class TfmReportPackDlg : public QDialog {
public:
    explicit TfmReportPackDlg(QWidget *owner = nullptr);
    ~TfmReportPackDlg() override;

    // Stores the project and fills the table.
    void SetProject(TCollSmetaDocument *project);
    TReportPack &Pack() { return FPack; }
    // Makes the table's current row the grid's.
    void ShowCurrentRow();
    // The table row of the grid's current item; -1 when none.
    int CurrentRow() const;

    // The batch run (bbPrint) and the preview of one row.
    void PrintSelected();
    void PreviewRow(int row);
    // The printed-form menu of the row, under its cell.
    void ShowFormMenu(int row);

    // Shows a prepared report window (batch: packet mode); tests look
    // instead.
    std::function<void(TfmFReport &window, bool packet)> ShowReportWindow;

    QTreeView *Grid() const { return DBGridEh1; }

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ReadOptions();
    void ShowState();
    void ZeroBoxChanged(QCheckBox *changed);

    TReportPack FPack;
    TReportPackItemModel *FModel = nullptr;
    bool FPrintPreviewExecuting = false;
    bool FZeroGuard = false;
    QTreeView *DBGridEh1 = nullptr;
    QLabel *lbPrintCount = nullptr;
    QLabel *lbItogo = nullptr;
    QCheckBox *cbPrintPageN = nullptr;
    QCheckBox *cbSequentiallyNP = nullptr;
    QSpinBox *seStartNPage = nullptr;
    QCheckBox *cbPrintContents = nullptr;
    QCheckBox *cbPrintFromNewSheet = nullptr;
    QCheckBox *cbSheetNameXlsx = nullptr;
    QCheckBox *cbPrintSmetZero = nullptr;
    QCheckBox *cbPrintSmetZeroKoef = nullptr;
    QPushButton *bbPrint = nullptr;
    QPushButton *bbExit = nullptr;
};

// The open dialog; none outside DoPacketPrintOn.
extern TfmReportPackDlg *fmReportPackDlg;

// Batch printing of the project from the document of that key: nothing
// without a project; after a calculation error the user is asked whether
// to go on.
void DoPacketPrintOn(QWidget *owner, TCollSmetaDocument *project, const QString &guid);
