#pragma once
// The frame that edits an estimate by price collections (form 2-П): the
// rate tree above (one row per line, sections as parents, the estimate's
// additional costs as closing rows, a footer with the totals) and, below a
// splitter, the container "pcRasc" of the pages of the focused line. The
// frame owns no model data: it works on the project and estimate the
// project window hands it, marks the estimate changed after every edit and
// leaves saving to the window.
//
// The line commands themselves are in USmetaBaseCommands.h; the frame's
// actions call them. What the frame needs of the windows around it comes
// through the std::function members below (empty: the step is skipped).

#include "URascRefresh.h"
#include "USmetaBaseCommands.h"
#include "USmetaBaseView.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_map>

class QAction;
class QLabel;
class QMenu;
class QModelIndex;
class QSplitter;
class QToolButton;
class QTreeView;
class TCollKoefficent;
class TCollPopravka;
class TCollSmetaDocument;
class TDopZatrati;
class TfrRascPages;
class TIBSQL;
class TSmetaBaseDelegate;
class TSmetaBaseFooter;
class TSmetaBaseTreeModel;

class TfrSmetaBase : public QWidget, public ISmetaBaseView {
public:
    explicit TfrSmetaBase(QWidget *parent = nullptr);
    ~TfrSmetaBase() override;

    // The project and the estimate the frame shows (not owned).
    void SetDocument(TCollSmetaDocument *project, TSmetaDocument *smeta);
    TCollSmetaDocument *Project() const { return FProj; }

    // Rebuilds the tree for the estimate; objectFind is the line to focus
    // (none: the top row).
    void LoadSmeta(TRascenkaParent *objectFind = nullptr);
    // The pages below show the node's line (kindUpdate as the pages take it).
    void UpdateRasc(const QModelIndex &node, int kindUpdate);
    void RefreshRasc(int kindUpdate);
    // The full closing step of an edit: the project's coefficients pushed
    // down, the project recalculated, the estimate marked, the pages and the
    // tree shown again.
    void RecalcRascKind(int kindUpdate);
    void RetranslateLang();
    // The project's print language (0 Russian, 1 Ukrainian).
    int GetLangProj() const;
    // The focused line, else the nearest earlier line: the node before the
    // focused one, then its earlier siblings; none when there is none.
    TRascenkaParent *getLastRascNode() const;
    // The delete command for the project window's cut; false when it failed.
    bool DeleteRasc();
    // Pastes the estimate lines of the program's clipboard (format of
    // copied estimate lines).
    void PasteSMT();
    // Pastes estimate lines from a stream of that format.
    void PasteSMTFrom(TStream &stream);

    // --- ISmetaBaseView.
    TSmetaDocument *Smeta() const override { return FSmeta; }
    TRascenkaParent *FocusedLine() const override;
    QList<TRascenkaParent *> SelectedLines() const override;
    void ReloadLines(TRascenkaParent *focus) override { LoadSmeta(focus); }
    // All: the full closing step (RecalcRascKind 0); else the lighter one
    // (the project recalculated without pushing its coefficients down).
    void RecalcRasc(bool all) override;

    // --- Edits of the cells, as the tree's editor commits them.
    void CellEdited(TRascenkaParent *line, int column, const QString &text);
    // The B=0 coefficient dialog for the line ("Коэффициенты (В=0)").
    void KoefB0(TRascenkaParent *line);

    // --- Parts, for the project window and tests.
    QTreeView *Tree() const { return dxDoc; }
    TSmetaBaseTreeModel *TreeModel() const { return FModel; }
    QWidget *PagesContainer() const { return pcRasc; }
    // The height of the pages below the splitter (kept between sessions);
    // 0 keeps the starting share.
    void SetPagesHeight(int height);
    // The pages of the focused line inside the container.
    TfrRascPages *RascPages() const { return pages; }
    QAction *Action(const QString &name) const;
    QMenu *PopupMenu() const { return pmRasc; }
    // The footer's texts: characteristic, basis and cost columns.
    QStringList FooterTexts() const;
    // The height the tree gives the row of a node (cached per line).
    int RowHeight(const QModelIndex &index) const;
    QToolButton *FormulaButton() const { return btFormulaAdd; }

    // --- What the frame calls outside itself.
    // Whenever the focused line changes or must be shown again (none for an
    // additional-cost row or no row).
    std::function<void(TRascenkaParent *)> OnFocusedLineChanged;
    // The project window's copy, paste and cut of lines, and of the kinds
    // of design works of a line.
    std::function<void()> OnCopySMT, OnPasteSMT, OnCutSMT, OnCopyVidRabot, OnPasteVidRabot;
    // Shows the project structure (a left press while the right button is held).
    std::function<void()> OnGoProjStru;
    // The action of the main-indicator calculator button; default: the
    // pages' main indicator by formula.
    std::function<void(TRascenkaParent *)> OnFormulaAdd;
    // The formula choice of a new calculation line (the line's default
    // formula given); false cancels. Default: the pages' formula chooser.
    std::function<bool(QWidget *owner, QString &formula)> SelectFormula;
    // The message box; default: the program's message box.
    TSmetaAsk Ask;
    // The record of a full basis code; default: table RASC of the normative
    // database.
    TRascLookup Lookup;
    // The B=0 coefficient dialog; default: the normative window's dialog.
    std::function<int(TRascenkaParent *line, int lang, std::unique_ptr<TCollKoefficent> &koef,
                      std::unique_ptr<TCollPopravka> &popr, bool &checkKoeffOut, int typeDSTU)>
        KoefB0Dialog;
    // The additional-costs editor of the estimate (mode 2); true when
    // applied. Default: the program's editor.
    std::function<bool(QWidget *owner, TCollSmetaDocument &project, TSmetaDocument *smeta)> EditDopZat;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Build();
    void BuildActions();
    void BuildMenu();
    QAction *NewAction(const char *name, const QString &caption, const std::function<void()> &run);
    void NodeChanged(const QModelIndex &node);
    void SetbtFormulaAdd();
    void UpdateActions();
    void UpdateFooter();
    void Repaint();
    void ExpandFromLines(const QModelIndex &parent);
    int AskBox(const QString &text, int flags);
    TRascLookup CurrentLookup();
    // The estimate's lines recalculated and shown after a command that kept
    // the focus.
    void AfterLineCommand(bool recalc);
    // The lines, footer and marks shown again after a recalculation.
    void ShowRecalculated(int kindUpdate);
    void OpenEditor(TRascenkaParent *line, int column);
    // Whether a cell editor is open.
    bool IsEditing() const;
    // Commands of the menu.
    void MoveRasc(bool up);
    void ExcludeCalc();
    void RascColor();
    void SmetaCalc();
    void RascAdd();
    void FindRascInDB();
    void Refresh(TRefreshVariant variant);
    void TextPos(int kind);
    void DeleteCmd();
    void EditDopZatRow();
    // The pages changed the focused line: the project recalculated, the
    // row repainted (the pages refill themselves).
    void PagesEditedLine();
    void ShowNormBase(const QString &code, bool find);

    TCollSmetaDocument *FProj = nullptr;
    TSmetaDocument *FSmeta = nullptr;
    TRascenkaParent *FCurRasc = nullptr;
    QString FCurObosnov;
    QString FCurKoefCode;
    int FocusedParam = -1;
    bool FLoading = false;
    bool FRelayoutQueued = false;
    std::unique_ptr<TIBSQL> FSql;
    // Row heights per line (or additional cost), for the widths of the
    // characteristic and basis-code columns they were measured at.
    mutable std::unordered_map<const void *, int> FRowHeights;
    mutable int FHeightWidths[2] = {-1, -1};

    QSplitter *Splitter = nullptr;
    QTreeView *dxDoc = nullptr;
    TSmetaBaseTreeModel *FModel = nullptr;
    TSmetaBaseDelegate *FDelegate = nullptr;
    TSmetaBaseFooter *FFooter = nullptr;
    QWidget *pcRasc = nullptr;
    TfrRascPages *pages = nullptr;
    QToolButton *btFormulaAdd = nullptr;
    QMenu *pmRasc = nullptr;
    QMenu *miTest = nullptr;
    QAction *miKoefB0 = nullptr;
};
