#pragma once
// "Редактирование списка подписей": one signature list of a printed
// document, edited in either language, with the reset to the user's
// defaults of that printed-document kind. The dialog works on a copy:
// "Применить" hands the copy and the modified flag back, "Отмена" leaves
// the caller's list as it was.

#include "UClassPodpisi.h"

#include <QDialog>

#include <memory>

class QPushButton;
class QTableWidget;
class QToolButton;

class TfmPodpisi : public QDialog {
public:
    // Columns of the grid.
    enum { colPrint = 0, colDolg, colName, colFreeString, colCount };

    // A copy of the list, shown in the language (0 Russian, 1 Ukrainian);
    // typeSmeta is the printed-document kind whose defaults the reset takes.
    TfmPodpisi(QWidget *owner, const TCollPodpis &podpis, int lang, int typeSmeta);

    const TCollPodpis &Podpis() const { return *FPodpis; }
    int Lang() const { return FLang; }
    bool ModifyPrintOpt() const { return FModifyPrintOpt; }
    QTableWidget *Grid() const { return dxPodpis; }

    // Shows the list in the language.
    void SetLang(int lang);
    // "Установить по умолчанию".
    void SetDefault();

private:
    void LoadGrid();
    void CellClicked(int row, int column);
    void CellEdited(int row, int column);

    QToolButton *btnRus = nullptr;
    QToolButton *btnUkr = nullptr;
    QTableWidget *dxPodpis = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnDefault = nullptr;

    std::unique_ptr<TCollPodpis> FPodpis;
    int FLang = 0;
    int FTypeSmeta = 0;
    bool FModifyPrintOpt = false;
    bool FLoading = false;
};

// Edits the list in a modal dialog: 1 when confirmed with "Применить" (the
// list then holds the edited lines and modified whether anything was
// changed), 2 otherwise (list and modified untouched).
int PodpisiDlg(QWidget *owner, TCollPodpis &podpis, bool &modified, int lang, int typeSmeta);
