#pragma once
// The corrections frame: the corrections of the normative base that apply
// to one basis code (mode 0), or the corrections applied to one rate line
// with their combined factor (mode 1). The normative base window shows it
// on its page "Поправки".

#include "UClassPopravka.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTreeView;
class TIBSQL;

// A correction with the link range through which it applies.
struct TPoprRow {
    std::unique_ptr<TPopravka> Popr;
    QString Low;
    QString High;
};

// What the frame keeps of the corrections it reads.
struct TPoprFilter {
    QString Name;         // a text in a name, or a number equal to the norm
    int Kind = 0;         // bits 0-1 the range, bit 2 leaves out TypeCalc 14
    bool OnlyProc = false; // only corrections meant for kinds of design works
    int CurTabKind = 0;   // 510: the corrections of the general instructions
};

// The corrections of the normative base for the basis code, one row per
// correction and link range, ordered by code. Database errors and a
// correction record that cannot be read pass to the caller.
std::vector<TPoprRow> ReadPopravki(TIBSQL &q, const QString &basis, const TPoprFilter &filter);

// A copy of a correction as the correction list window applies it: the
// formula made from its value ("1 - " in front for TypeCalc 1) and
// evaluated; the error text of the evaluation, empty on success.
QString PreparePoprToApply(TPopravka &popr);

class TfrPopravki : public QWidget {
public:
    explicit TfrPopravki(QWidget *parent = nullptr);
    ~TfrPopravki() override;

    // The check column: the model's last column, shown first.
    static constexpr int colCheck = 5;

    void SetLanguage(int lang) { FLanguage = lang == 1 ? 1 : 0; }
    int Language() const { return FLanguage; }
    void SetProperty(bool canEdit, bool canShowCheck);
    int CurTabKind = 0;

    // Mode 0: the corrections of the base for the code.
    void LoadPopravki(const QString &stObosnov, const QString &filterName, int filterKind);
    // Mode 1: a copy of a rate line's corrections, the code's one focused.
    void LoadPopravkiFromRasc(const TCollPopravka &list, const QString &focusCode);
    void ClearGrid();
    // The focused correction; none without a focused row.
    TPopravka *GetCurPopravka_ptr() const;
    // A copy of the focused correction; false without a focused row.
    bool GetCurPopravka(TPopravka &popr) const;
    // Focuses the first row whose code (short form) is the code, or with
    // `next` the first whose code sorts after it; false when there is none.
    bool SetCurPopravka(const QString &code, bool next);
    // Mode 1 only (false otherwise): the correction goes behind the focused
    // one (at the end without focus) and is focused; the focused one leaves
    // the list.
    bool InsertPopravkaAfterCur(std::unique_ptr<TPopravka> popr);
    bool DeletePopravka();
    // Rows for which this answers true show grey with the "applied" picture.
    std::function<bool(const TPopravka &)> IsMarked;
    void RefreshMarks();
    // With the check column shown: whether a correction is checked, and a
    // click in that column on a row's correction (the marks are redrawn
    // after it).
    std::function<bool(const TPopravka &)> IsChecked;
    std::function<void(const TPopravka &)> OnCheckClicked;
    void RefreshChecks();
    // A double click on a row that does not open the formula editor.
    std::function<void()> OnRowDoubleClicked;
    QTreeView *Grid() const { return dxPopr; }
    int RowCount() const;
    const TCollPopravka &Popr() const { return FPopr; }
    // Raised after a value was edited in place.
    std::function<void()> OnChangeDataNeed;
    QString ResultKoeff() const { return ft_ResultKoeff; }

protected:
    // Esc in the formula editor closes it without saving.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Resizing closes the formula editor without saving.
    void resizeEvent(QResizeEvent *event) override;

private:
    void Reload();
    void ShowRows();
    // Mode 1: the rows of FPopr, the combined factor and the footer; the
    // given correction focused.
    void ShowApplied(const TPopravka *focus);
    void ShowResult();
    void MarkRow(int row);
    void CheckRow(int row);
    void AddRow(TPopravka &p, const QString &low, const QString &high, bool firstEightOnly);
    // The in-place formula editor of the value cell of a row.
    void OpenEditor(int row, bool selectAll);
    void CloseEditor(bool save);
    QString ValueText(const TPopravka &p) const;

    int FMode = 0;
    bool FCanEdit = false;
    bool FCanShowCheck = false;
    int FLanguage = 0;
    QString FstObosnov;
    QString FFilterName;
    int FFilterKind = 0;
    QString ft_ResultKoeff;
    TCollPopravka FPopr;
    std::vector<TPoprRow> FRows;
    std::vector<TPopravka *> FRowObjects;

    QWidget *panTop = nullptr;
    QComboBox *cbox_range = nullptr;
    QCheckBox *chk_OnlyProc = nullptr;
    QLabel *lbEmpty = nullptr;
    QTreeView *dxPopr = nullptr;
    QStandardItemModel *FModel = nullptr;
    QLabel *lbFooter = nullptr;
    QWidget *panFormula = nullptr;
    QLineEdit *edFormula = nullptr;
    int FEditRow = -1;
    bool fl_CloseEditor = false; // the frame itself is closing the editor
};
