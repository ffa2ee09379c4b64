#pragma once
// The modal window "Дополнительные затраты": the additional-cost lines
// (accruals) of a whole project or of one estimate. It edits a working copy
// and copies it back only when the user applies: plain formula lines, the
// standard calculations (business trip, transport, metrology, report
// compilation, survey calculations, risks, inflation, contract
// coefficient), the tax system of a project, rounding and print flags of
// each line, their order, templates, a line's coefficients and printing
// one calculation.

#include "UDopZatratiWork.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCollSmetaDocument;
class TSmetaDocument;
class TfrDopzatRaschet;

class TfmDopZatrati : public QDialog {
public:
    // cMode 1: the project's lines (smt nil); 2: the lines of estimate smt.
    // variableToSet: the line the caller came from (the window opens on
    // the first line regardless).
    TfmDopZatrati(QWidget *owner, int cMode, TCollSmetaDocument *proj, TSmetaDocument *smt,
                  const QString &variableToSet = QString());
    ~TfmDopZatrati() override;

    TCollSmetaDocument *CurProj() const { return FCurProj; }
    TCollDopZatrati &DopZatResult() { return FWork->List(); }
    // The line of the focused row; nil when none.
    TDopZatrati *CurDz() const;
    bool Modify() const { return FWork->Modify; }
    void SetModify(bool on) { FWork->Modify = on; }
    bool apply = false;

    // Recalculates the working copy as the document would; a failure
    // becomes "Ошибка. Нет процедуры пересчета дополнительных затрат!".
    void Refresh();

    // The commands; the tool bar, menus and keys run them, tests may too.
    void AddClick();
    // With full (Ctrl held down) always the one-line dialog.
    void EditClick(bool full = false);
    void DelClick();
    void ClearClick();
    void MoveClick(bool up);
    void KoefSelClick();
    void LoadTemplateClick();
    void SaveTemplateClick();
    void PrintRaschetClick();
    void ApplyClick();
    void NalogChosen(int index);
    void AddRisk();
    void AddInflation();
    void AddDogKoef();
    void AddKomandir();
    void AddTransport(bool external, TVidIzisk group);
    void AddOtchet(bool geolog);
    void AddMetrolog(TVidIzisk group);
    void SelectIziskRaschet();

    // Asks the name of a template file (empty: cancelled); a file dialog by
    // default.
    std::function<QString(bool save)> AskTemplateFile;

    QTreeWidget *Grid() const { return dxDopZat; }
    TfrDopzatRaschet *Frame() const { return frRaschet; }
    QMenu *AddRaschetMenu() const { return pmAddRaschet; }
    // Reloads the grid, focusing the line of that variable (else the
    // first row).
    void LoadDopZat(const QString &focusVar = QString());

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildLayout();
    QAction *AddAction(const char *name, const QString &caption, const std::function<void()> &run);
    void BuildAddMenu();
    void SetVisibleRaschet();
    void FillNalogList();
    void ShowDetails();
    void SetCheckBoxs(TDopZatrati *line);
    void PaintRow(QTreeWidgetItem *row, const TDopZatrati &line);
    void RefreshState();
    void Calc();
    void AddDopzatratiInCollDopzatrat(std::unique_ptr<TDopZatrati> line, const QString &caption);
    // Replaces the working copy by a dialog's copy and reloads at the line.
    void TakeList(const TCollDopZatrati &list, const QString &focusVar);
    bool Ask(const QString &text);
    void Info(const QString &text);
    void Error(const QString &text);
    int Lang() const;
    int TypeSmeta() const;
    bool IsEstimateByRates(int *kind = nullptr) const;
    QString NalogNames() const;

    int FOrigNalogIdx = -1;
    int FCurNalogIdx = -1;
    TCollSmetaDocument *FCurProj;
    TSmetaDocument *FCurSmt;
    TDopZatMode FMode;
    std::unique_ptr<TDopZatratiWork> FWork;
    bool FMuted = false;

    QToolButton *btnAddRaschet = nullptr;
    QMenu *pmAddRaschet = nullptr;
    QWidget *pnNalog = nullptr;
    QComboBox *cbNalog = nullptr;
    QWidget *pnKind = nullptr;
    QComboBox *cbKind = nullptr;
    QTreeWidget *dxDopZat = nullptr;
    QCheckBox *chLocSmt = nullptr;
    QCheckBox *chExclude = nullptr;
    QCheckBox *chPrintFormula = nullptr;
    QComboBox *cbRound = nullptr;
    QStackedWidget *pcDetail = nullptr;
    QTextEdit *meFormula = nullptr;
    TfrDopzatRaschet *frRaschet = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnApply = nullptr;
};

// The open window; nil when none. The two callbacks below act on it.
extern TfmDopZatrati *fmDopZatrati;
// Sets Modify of the open window.
void SetModifyState();
// Recalculates the open window's working copy.
void RefreshDopzat();

// Prints one calculation line through the report seam; nothing while the
// program has no report of a calculation.
void PrintDocDopzatratiOn(QWidget *owner, TCollSmetaDocument *proj, TSmetaDocument *smt, TDopZatrati *dz);

// Runs the window modally on the project (mode 1) or the estimate (mode
// 2); true when the user applied (the document then holds the lines).
bool ShowDopZatrati(QWidget *owner, int mode, TCollSmetaDocument &proj, TSmetaDocument *smt,
                    const QString &variable);
// Binds the project structure's seam to the window and its calculation
// dialogs (the program's start-up runs it).
void BindDopZatratiSeam();
