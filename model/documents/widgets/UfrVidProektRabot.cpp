/*
 * Shows one level of a split into kinds of design works as a grid with a footer of totals, and
 * edits it in place. SetProperty turns a mode and a stage into switches and visible columns;
 * LoadProcent then fills the rows from FCollProcShowInGrid, the shown level inside the whole split
 * FProc. Rows hold plain pointers to the kinds, so a row must go before its kind does. An edit
 * runs from OpenEditor to StoreEditor, which writes percentages and sums to the kind and calls
 * CalcProcSum; that recomputes the footer and repaints the cells through RefreshCells.
 */
#include "UfrVidProektRabot.h"

#include "Calculator.h"
#include "UClassKoefProc.h"
#include "UConstStr.h"
#include "URatesContext.h"
#include "UfmVidPrRabotList.h"
#include "Util.h"
#include "Translation.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString KindsCaption = QStringLiteral("Виды проектных работ");
// Indexed by the offset from colStad0, the number StageOfColumn returns.
const QString StageCaptions[3] = {QStringLiteral("Раб. док, %"), QStringLiteral("Раб. проект, %"),
                                  QStringLiteral("Проект, %")};
const QString NoSplitText = QStringLiteral("Нет разбивки по видам проектных работ");
const QColor OtherKindBackground(254, 209, 200);
const QColor OddRowBackground(228, 236, 247);

// The view modes: what each switches (see SetProperty).
struct TModeRow {
    bool canEditProc, canEditKoef, showNonCheck, showResults, showProcCol;
    bool allStages; // the stage is -1 whatever is passed
    bool canEdit, sumColumn;
};

// Indexed by the mode number, so the order must follow TVidRabotMode. The rows that set canEdit
// (2, 7 and 11) also set showNonCheck; otherwise a kind switched off there would vanish at the
// next load and could not be switched on again.
const TModeRow Modes[] = {
    {false, false, false, false, true, true, false, false},  // 0 vrmBase
    {false, false, false, true, true, false, false, true},   // 1 vrmRascView
    {true, true, true, false, true, false, true, false},     // 2 vrmEditRasc
    {false, false, false, false, false, false, false, true}, // 3 vrmDocView
    {false, true, false, false, true, false, false, false},  // 4 vrmEditDoc
    {false, false, false, false, false, false, false, true}, // 5 vrmViewDocSMR
    {true, false, false, true, true, false, false, true},    // 6 vrmViewRascL
    {false, false, true, false, false, false, true, true},   // 7 vrmEditRascL
    {false, false, false, false, false, true, false, true},  // 8 vrmBaseViewL
    {false, true, true, false, true, false, false, false},   // 9 vrmEditRazdel
    {true, false, false, false, true, true, false, true},    // 10 vrmDEVELEDIT
    {true, true, true, false, true, false, true, true},      // 11 vrmRascViewEx
};

QString Fmt(const QString &pattern, double value) { return FormatFloat(pattern, value); }

// Decides whether a key press opens the editor with that character as its first text. Keys without
// text, such as the arrows, fail the size test and stay with the grid.
bool StartsEditor(const QString &text)
{
    return text.size() == 1 && (text[0].isDigit() || QStringLiteral("*+,-./").contains(text[0]));
}

} // namespace

// FEditor is a child of the grid's viewport because visualRect, which places it over a cell, gives
// viewport coordinates.
TfrVidProektRabot::TfrVidProektRabot(QWidget *parent)
    : QFrame(parent),
      FOwnProc(std::make_unique<TCollProcentRasc>()),
      FOwnKoefProc(std::make_unique<TCollKoefProc>()),
      FGrid(new QTreeWidget(this)),
      FFooter(new QTreeWidget(this)),
      FEmpty(new QLabel(Tr(NoSplitText), this)),
      FMemo(new QPlainTextEdit(this)),
      FEditor(new QLineEdit(FGrid->viewport()))
{
    setObjectName(QStringLiteral("frVidProektRabot"));
    // FProc and FCollProcShowInGrid start on the form's own collection, so they can be
    // dereferenced without a null check before a split is set.
    FProc = FOwnProc.get();
    FCollProcShowInGrid = FProc;
    FKoefProc = FOwnKoefProc.get();

    FGrid->setObjectName(QStringLiteral("tlVidRab"));
    FGrid->setColumnCount(colCount);
    FGrid->setHeaderLabels({QString(), Tr(KindsCaption), Tr(StageCaptions[0]), Tr(StageCaptions[1]),
                            Tr(StageCaptions[2]), Tr(QStringLiteral("Коэф")), Tr(QStringLiteral("Результат, %")),
                            Tr(QStringLiteral("Сумма")), Tr(QStringLiteral("Процент"))});
    FGrid->setRootIsDecorated(false);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The header of a tree is not clickable by default; without this sectionClicked would not fire
    // and HeaderClicked would not run.
    FGrid->header()->setSectionsClickable(true);
    FGrid->setColumnWidth(colCheck, 24);
    FGrid->setColumnWidth(colName, 260);
    FGrid->installEventFilter(this);
    FGrid->viewport()->installEventFilter(this);

    FFooter->setObjectName(QStringLiteral("tlFooter"));
    FFooter->setColumnCount(colCount);
    FFooter->setHeaderHidden(true);
    FFooter->setRootIsDecorated(false);
    FFooter->setFixedHeight(FFooter->fontMetrics().height() + 8);
    FFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FFooter->setFocusPolicy(Qt::NoFocus);
    // The footer's single row, which CalcProcSum, ClearGrid and FooterText address as item 0.
    new QTreeWidgetItem(FFooter);
    connect(FGrid->header(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) { FFooter->setColumnWidth(column, size); });
    // The widths set above came before the connection, so the footer missed them and gets them
    // copied once.
    for (int c = 0; c < colCount; ++c)
        FFooter->setColumnWidth(c, FGrid->columnWidth(c));

    FEmpty->setObjectName(QStringLiteral("pnEmpty"));
    FEmpty->setAlignment(Qt::AlignCenter);
    FEmpty->hide();
    FMemo->setObjectName(QStringLiteral("mmPrim"));
    FMemo->hide();
    FEditor->setObjectName(QStringLiteral("edProc"));
    FEditor->hide();
    FEditor->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FGrid);
    layout->addWidget(FFooter);
    layout->addWidget(FEmpty);
    layout->addWidget(FMemo);

    connect(FGrid, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *row, int column) {
        if (column == colCheck)
            ToggleKind(row);
    });
    connect(FGrid, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row, int column) {
        TProcentRasc *kind = KindOf(row);
        if (column == colName && kind && kind->items && kind->items->Count() > 0) {
            // Going down a level replaces the rows of the grid, so the clicked row is gone
            // afterwards and the handler must return without touching it.
            LoadProcent(kind->items.get(), nullptr);
            return;
        }
        OpenEditor(row, column, QString(), true);
    });
    connect(FGrid, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *row) { FocusRow(row); });
    connect(FGrid->header(), &QHeaderView::sectionClicked, this, [this](int column) { HeaderClicked(column); });
    SetProperty(vrmBase, -1, 0);
}

TfrVidProektRabot::~TfrVidProektRabot() = default;

// ---------------------------------------------------------------------------
// Settings

void TfrVidProektRabot::SetProc(const TCollProcentRasc &proc)
{
    // The split is copied, so later edits stay in FOwnProc and do not reach the caller's
    // collection.
    FOwnProc->AssignFrom(proc);
    FProc = FOwnProc.get();
    flProcRef = false;
    LoadProcent(FProc, nullptr);
}

void TfrVidProektRabot::SetProcRef(TCollProcentRasc *proc)
{
    // Works on the caller's collection directly: edits land in it, and it must stay alive as long
    // as the form uses it. Null goes back to the form's own collection.
    FProc = proc ? proc : FOwnProc.get();
    flProcRef = proc != nullptr;
    LoadProcent(FProc, nullptr);
}

// A language above 1 falls back to 0. The value is just stored; the names change with the next
// refresh of the cells.
void TfrVidProektRabot::SetLanguage(int lang) { FLang = lang > 1 ? 0 : lang; }

void TfrVidProektRabot::SetCanEdit(bool value)
{
    FCanEdit = value;
    FGrid->setColumnHidden(colCheck, !value);
    // The footer hides the same columns as the grid, or the totals would no longer stand under
    // their columns.
    FFooter->setColumnHidden(colCheck, !value);
}

void TfrVidProektRabot::SetShowSums(bool show)
{
    FShowSumCol = show;
    FGrid->setColumnHidden(colSumma, !show);
    FFooter->setColumnHidden(colSumma, !show);
}

// Reads FMode, FStad, FCanEditKoef and FShowProcCol, so these must be set first. With FShowProcCol
// on, stage 3 and all false, ColumnOfStage gives colStad2, and that column and the result are
// shown; with all true the three stage columns are shown and the result is hidden.
void TfrVidProektRabot::ShowAll(bool all)
{
    FShowAll = all;
    std::array<bool, colCount> visible{};
    for (int c = 0; c < colCount; ++c)
        visible[size_t(c)] = !FGrid->isColumnHidden(c);
    visible[colKoef] = FCanEditKoef;
    visible[colProcent] = FMode == vrmDocView || FMode == vrmViewDocSMR;
    visible[colResult] = false;
    visible[colStad0] = visible[colStad1] = visible[colStad2] = false;
    if (FShowProcCol) {
        if (all) {
            visible[colStad0] = visible[colStad1] = visible[colStad2] = true;
        } else {
            if (const int column = ColumnOfStage(FStad); column >= 0) {
                visible[size_t(column)] = true;
                FGrid->setColumnWidth(column, 80);
            }
            visible[colResult] = FStad != -1;
        }
    }
    for (int c = colStad0; c < colCount; ++c) {
        // The sum column is left alone here because SetShowSums decides about it.
        if (c == colSumma)
            continue;
        FGrid->setColumnHidden(c, !visible[size_t(c)]);
        FFooter->setColumnHidden(c, !visible[size_t(c)]);
    }
}

// Changes the switches and repaints the cells, but neither reloads the rows nor recomputes the
// footer. FShowNonCheck and the empty panel take effect in LoadProcent, so set the mode before
// loading the split.
void TfrVidProektRabot::SetProperty(int mode, int stage, int lang)
{
    SetLanguage(lang);
    FMode = TVidRabotMode(mode);
    // Keeps the index inside Modes; a number outside it leaves the switches and columns as they
    // were.
    if (mode < 0 || mode > vrmRascViewEx)
        return;
    const TModeRow &m = Modes[mode];
    FCanEditProc = m.canEditProc;
    FCanEditKoef = m.canEditKoef;
    FShowNonCheck = m.showNonCheck;
    FShowResults = m.showResults;
    FShowProcCol = m.showProcCol;
    FStad = m.allStages ? -1 : stage;
    SetCanEdit(m.canEdit);
    SetShowSums(m.sumColumn);
    ShowAll(mode == vrmBaseViewL ? false : FStad == -1);
    RefreshCells();
}

int TfrVidProektRabot::StageOfColumn(int column)
{
    return column >= colStad0 && column <= colStad2 ? column - colStad0 : -1;
}

// Several stages share a column: 0 and 7 use colStad0, while 2 to 6 and 10 use colStad2. A column
// therefore does not tell the stage, which is why OpenEditor takes FStad when a single stage is
// shown.
int TfrVidProektRabot::ColumnOfStage(int stage)
{
    switch (stage) {
    case 0:
    case 7: return colStad0;
    case 1: return colStad1;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 10: return colStad2;
    default: return -1;
    }
}

// ---------------------------------------------------------------------------
// Loading and totals

TProcentRasc *TfrVidProektRabot::KindOf(const QTreeWidgetItem *row) const
{
    // LoadProcent stores the address of the kind as an integer in the name column; the row does
    // not own the kind.
    return row ? reinterpret_cast<TProcentRasc *>(row->data(colName, Qt::UserRole).value<quintptr>()) : nullptr;
}

void TfrVidProektRabot::ShowEmptyScreen(bool show)
{
    FEmpty->setVisible(show);
    FGrid->setVisible(!show);
    FFooter->setVisible(!show);
}

// FCurProcItem and FModify are reset along with the rows, so a caller that needs to know of
// changes must read FModify before a reload.
void TfrVidProektRabot::ClearGrid()
{
    CloseEditor();
    QTreeWidgetItem *footer = FFooter->topLevelItem(0);
    for (int c = 0; c < colCount; ++c)
        if (c != colSumma)
            footer->setText(c, QString());
    FGrid->clear();
    FCurProcItem = nullptr;
    FModify = false;
}

void TfrVidProektRabot::LoadProcent(TCollProcentRasc *list, const TProcentRasc *focus)
{
    FCollProcShowInGrid = list ? list : FProc;
    // Counts the kinds of the level, not the rows: when all its kinds are switched off and left
    // out, the grid is shown empty instead of the panel.
    const bool empty = FCollProcShowInGrid->Count() == 0;
    const bool panelModes = FMode == vrmBase || FMode == vrmRascView || FMode == vrmDocView ||
                            FMode == vrmViewDocSMR || FMode == vrmEditRazdel;
    ShowEmptyScreen(empty && panelModes);
    ClearGrid();
    for (int i = 0; i < FCollProcShowInGrid->Count(); ++i) {
        TProcentRasc *kind = FCollProcShowInGrid->GetItem(i);
        if (!kind->FIsEnable && !FShowNonCheck)
            continue;
        auto *row = new QTreeWidgetItem(FGrid);
        row->setData(colName, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(kind)));
    }
    // This also fills the cell texts, which sortItems compares, so it has to run before the sort.
    CalcProcSum();
    FGrid->sortItems(colName, Qt::AscendingOrder);
    QTreeWidgetItem *target = focus ? GetNodeById(focus->ID) : nullptr;
    if (!target && FGrid->topLevelItemCount() > 0)
        target = FGrid->topLevelItem(0);
    FGrid->setCurrentItem(target);
    // The signal of setCurrentItem comes just when the current row changes. The direct call also
    // resets the heading and the memo when there is no row.
    FocusRow(target);
}

// Puts the path of the kind within FProc into the name heading and its note into the memo. Memo
// text not yet stored by PrimSave is overwritten.
void TfrVidProektRabot::FocusRow(QTreeWidgetItem *row)
{
    FCurProcItem = KindOf(row);
    QString path;
    if (FCurProcItem)
        FProc->GetPathToItem(FCurProcItem, path);
    FGrid->headerItem()->setText(colName, path.isEmpty() ? Tr(KindsCaption) : path);
    FMemo->setPlainText(FCurProcItem ? FCurProcItem->Prim : QString());
}

void TfrVidProektRabot::CalcProcSum()
{
    // The totals cover the shown level, so inside a kind they are those of its sub-kinds. The
    // coefficients are handed to the level first, so that the sums and cells are read after them.
    TCollProcentRasc &level = *FCollProcShowInGrid;
    level.KoefToProc(FKoefProc);
    double sums[3];
    // The same choice as in CellText, so that a stage total matches the figures above it: results
    // when FShowResults is set, plain values otherwise.
    for (int stage = 0; stage < 3; ++stage)
        sums[stage] = FShowResults ? level.CalcItemsResult(stage) : level.CalcItems(stage);
    const double current = level.CalcItemsResult(FStad);
    const QString mask = QStringLiteral("##0.###");
    QTreeWidgetItem *footer = FFooter->topLevelItem(0);
    footer->setText(colStad0, Fmt(mask, RoundF(3, sums[0])));
    footer->setText(colStad1, Fmt(mask, RoundF(3, sums[1])));
    footer->setText(colStad2, Fmt(mask, RoundF(3, sums[2])));
    footer->setText(colProcent, Fmt(mask, RoundF(3, current)));
    footer->setText(colResult, Fmt(mask, RoundF(3, current)));
    footer->setText(colSumma, Fmt(mask, level.get_SumStatic()));
    footer->setText(colName,
                    FShowAll ? QString() : Tr(QStringLiteral("Сумма процентов по выбранным видам проектных работ")));
    RefreshCells();
}

QString TfrVidProektRabot::FooterText(int column) const { return FFooter->topLevelItem(0)->text(column); }

bool TfrVidProektRabot::ParentEnabled(const TProcentRasc &kind) const
{
    // kind.Parent is the collection that holds the kind, and the Parent of that is the kind above.
    // A top-level kind has none above and counts as enabled; levels further up are not looked at.
    const TProcentRasc *parent = kind.Parent ? kind.Parent->Parent : nullptr;
    return !parent || parent->FIsEnable;
}

QString TfrVidProektRabot::CellText(const TProcentRasc &kind, int column) const
{
    const QString number = QStringLiteral("#0.######");
    switch (column) {
    case colName: return kind.GetNameValue(FLang);
    case colStad0:
    case colStad1:
    case colStad2: {
        const int stage = StageOfColumn(column);
        return Fmt(number, FShowResults ? kind.get_ResultP(stage) : kind.Get_Value(stage));
    }
    case colResult: return Fmt(number, kind.get_ResultP(FStad));
    case colKoef: return Fmt(number, kind.GetKoefVal());
    // Taken for the kind's own stage FStadProekt, unlike the result column, which uses the form's
    // FStad.
    case colProcent:
        return Fmt(number, FMode == vrmViewDocSMR ? kind.get_ResultP(kind.FStadProekt) : kind.Get_Value(kind.FStadProekt)) +
               QStringLiteral(" %");
    case colSumma:
        switch (FMode) {
        case vrmRascView:
        case vrmDocView:
        case vrmViewDocSMR:
        case vrmRascViewEx: return Fmt(QStringLiteral("#,##0.00#"), kind.FSummaStatic);
        case vrmViewRascL: return Fmt(QStringLiteral("#,##0.00#"), kind.get_ResultEnterSum());
        case vrmEditRascL:
        case vrmBaseViewL:
        case vrmDEVELEDIT: return Fmt(QStringLiteral("#,##0.00#"), kind.FEnterSum);
        default: return QString();
        }
    default: return QString();
    }
}

void TfrVidProektRabot::FillRow(QTreeWidgetItem *row, int index)
{
    const TProcentRasc *kind = KindOf(row);
    if (!kind)
        return;
    const bool focused = row == FGrid->currentItem() || row->isSelected();
    const bool parentOn = ParentEnabled(*kind);
    for (int c = 0; c < colCount; ++c) {
        if (c != colCheck)
            row->setText(c, CellText(*kind, c));
        // The sum greys with the kind's own switch; the name, stages, coefficient and result grey
        // with the switch of the kind above. A kind switched off under an enabled parent thus
        // keeps a normal name beside a grey sum.
        const bool grey = !focused && (c == colSumma ? !kind->FIsEnable
                                                     : (c == colName || c == colResult || c == colKoef ||
                                                        StageOfColumn(c) >= 0) && !parentOn);
        row->setForeground(c, grey ? QBrush(Qt::gray) : QBrush());
        QBrush background;
        // The kind with ID -1 takes precedence over the striping, which colours the rows at
        // positions 1, 3, 5 and so on.
        if (!focused && (FMode == vrmRascView || FMode == vrmDocView) && kind->ID == -1)
            background = QBrush(OtherKindBackground);
        else if (!focused && index % 2 == 1)
            background = QBrush(OddRowBackground);
        row->setBackground(c, background);
    }
    row->setCheckState(colCheck, kind->FIsEnable ? Qt::Checked : Qt::Unchecked);
    // Without Qt::ItemIsUserCheckable a click does not flip the box by itself; ToggleKind changes
    // the kind and the box is redrawn from FIsEnable.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The state image: a kind with coefficients of its own, else one with
    // sub-kinds.
    QIcon mark;
    if (FKoefProc && FKoefProc->IndexOfProc(kind->ID) >= 0)
        mark = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    else if (kind->items && kind->items->Count() > 0)
        mark = style()->standardIcon(QStyle::SP_DirIcon);
    row->setIcon(colName, mark);
}

void TfrVidProektRabot::RefreshCells()
{
    for (int i = 0; i < FGrid->topLevelItemCount(); ++i)
        FillRow(FGrid->topLevelItem(i), i);
}

// Null when the kind has no row, for example because it is switched off and the mode leaves such
// kinds out. With equal IDs the last row wins.
QTreeWidgetItem *TfrVidProektRabot::GetNodeById(int id) const
{
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < FGrid->topLevelItemCount(); ++i)
        if (const TProcentRasc *kind = KindOf(FGrid->topLevelItem(i)); kind && kind->ID == id)
            found = FGrid->topLevelItem(i);
    return found;
}

// ---------------------------------------------------------------------------
// Switching and operations

void TfrVidProektRabot::ToggleKind(QTreeWidgetItem *row)
{
    TProcentRasc *kind = KindOf(row);
    // A kind cannot be switched while the kind above it is off, the same condition that greys its
    // name.
    if (!FCanEdit || !kind || !ParentEnabled(*kind))
        return;
    kind->set_IsEnable(!kind->FIsEnable);
    FModify = true;
    CalcProcSum();
}

void TfrVidProektRabot::ClearProcents()
{
    // Covers every stage slot of the top-level kinds, not just the three that have a column.
    for (int i = 0; i < FProc->Count(); ++i)
        for (int stage = 0; stage < ProcStadSlots; ++stage)
            FProc->GetItem(i)->FValue[stage] = 0;
    ReLoadProcent(FCurProcItem);
}

void TfrVidProektRabot::CopyProcentToSum()
{
    // Overwrites the entered sum of each top-level kind with its value in stage slot 0: a value of
    // 40 gives an FEnterSum of 40.
    for (int i = 0; i < FProc->Count(); ++i)
        FProc->GetItem(i)->FEnterSum = FProc->GetItem(i)->FValue[0];
    ReLoadProcent(FCurProcItem);
}

void TfrVidProektRabot::CheckAll(bool state)
{
    for (int i = 0; i < FProc->Count(); ++i)
        FProc->GetItem(i)->set_IsEnable(state);
    CalcProcSum();
}

// Orders the collection itself, by name for 0 and by value for 5; other numbers change nothing.
// The rows of the grid stay where they are.
void TfrVidProektRabot::SortBy(int kind)
{
    if (kind == 0)
        FProc->SortByName(FLang);
    else if (kind == 5)
        FProc->SortByVal();
}

void TfrVidProektRabot::AddNodeProcent()
{
    // The list is built anew from what is chosen: the kinds the grid shows go,
    // and the focused one is found again by its ID.
    const std::optional<int> focusId = FCurProcItem ? std::optional<int>(FCurProcItem->ID) : std::nullopt;
    FCurProcItem = nullptr;
    if (FCollProcShowInGrid != FProc)
        FProc->AssignFrom(*FCollProcShowInGrid);
    SelectVidRab(this, RatesContext().VidRabName, FLang, *FProc);
    LoadProcent(FProc, focusId ? FProc->GetItem(FProc->IndexOfID(*focusId)) : nullptr);
}

void TfrVidProektRabot::AddSubNodeProcent()
{
    QVMessageBox(QStringLiteral("Текст этого собития закомментирован TfrVidProektRabot.AddSubNodeProcent"),
                 ProgramName, MB_OK | MB_ICONINFORMATION);
}

bool TfrVidProektRabot::DeleteVid()
{
    TProcentRasc *kind = FCurProcItem;
    if (!kind)
        return false;
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите удалить вид проектных работ?")), ProgramName,
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // The row goes first because it points at the kind, and CalcProcSum below reads the kind of
    // each remaining row. Removing the row can make another one current and run FocusRow, which
    // changes FCurProcItem; the local pointer still names the kind to delete.
    delete FGrid->currentItem();
    FCurProcItem = nullptr;
    FProc->DeleteObject(kind);
    CalcProcSum();
    FocusRow(FGrid->currentItem());
    FModify = true;
    return true;
}

void TfrVidProektRabot::MoveProcUp()
{
    QTreeWidgetItem *row = FGrid->currentItem();
    const int index = FGrid->indexOfTopLevelItem(row);
    // indexOfTopLevelItem gives -1 when there is no current row, so this test covers that case as
    // well as the first row.
    if (index <= 0)
        return;
    // The collection and the grid must change together. The kinds are swapped while both rows
    // still stand at their old positions.
    FCollProcShowInGrid->SwapItems(KindOf(row), KindOf(FGrid->topLevelItem(index - 1)));
    FGrid->takeTopLevelItem(index);
    FGrid->insertTopLevelItem(index - 1, row);
    FGrid->setCurrentItem(row);
    RefreshCells();
}

void TfrVidProektRabot::MoveProcDown()
{
    QTreeWidgetItem *row = FGrid->currentItem();
    const int index = FGrid->indexOfTopLevelItem(row);
    // A missing row needs its own test here, since its index -1 would pass the range check. With
    // five rows, the one at index 4 stays put.
    if (!row || index >= FGrid->topLevelItemCount() - 1)
        return;
    FCollProcShowInGrid->SwapItems(KindOf(row), KindOf(FGrid->topLevelItem(index + 1)));
    FGrid->takeTopLevelItem(index);
    FGrid->insertTopLevelItem(index + 1, row);
    FGrid->setCurrentItem(row);
    RefreshCells();
}

void TfrVidProektRabot::FolderUp()
{
    TProcentRasc *parentKind = FCollProcShowInGrid->Parent;
    if (!parentKind)
        return;
    // The level above is the collection the parent kind lies in. Passing that kind as the focus
    // brings the user back to the row they came down from.
    LoadProcent(parentKind->Parent ? parentKind->Parent : FProc, parentKind);
}

void TfrVidProektRabot::PrimSave()
{
    if (!FCurProcItem)
        return;
    FCurProcItem->Prim = FMemo->toPlainText();
    FModify = true;
}

void TfrVidProektRabot::PrimClear()
{
    if (!FCurProcItem)
        return;
    FCurProcItem->Prim.clear();
    FMemo->clear();
    FModify = true;
}

void TfrVidProektRabot::HeaderClicked(int column)
{
    // A second click on the same column reverses the order; a different column starts ascending.
    FSortAscending = column == FSortColumn ? !FSortAscending : true;
    FSortColumn = column;
    std::vector<QTreeWidgetItem *> rows;
    // Taking a row out hands its ownership to this method, so each row collected here has to be
    // added back. The order of the collection does not change.
    while (FGrid->topLevelItemCount() > 0)
        rows.push_back(FGrid->takeTopLevelItem(0));
    const auto key = [this, column](const QTreeWidgetItem *row) -> double {
        const TProcentRasc *kind = KindOf(row);
        switch (column) {
        case colCheck: return kind->FIsEnable ? 1 : 0;
        case colStad0:
        case colStad1:
        case colStad2:
            return FShowResults ? kind->get_ResultP(StageOfColumn(column)) : kind->Get_Value(StageOfColumn(column));
        case colKoef: return kind->GetKoefVal();
        // The result and the percentage sort by the value of the kind's own
        // stage; the sum by the sum the mode shows.
        case colResult:
        case colProcent: return kind->Get_Value(kind->FStadProekt);
        case colSumma: return ConvertFloatStr(row->text(colSumma).isEmpty() ? QStringLiteral("0") : row->text(colSumma));
        default: return 0;
        }
    };
    // Equal numbers fall back to the name, ascending in either direction: values 10, 20, 10 sorted
    // descending give 20 first, then the two tens by name. Clicking the name column reverses the
    // name order itself.
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        if (column != colName) {
            const double ka = key(a);
            const double kb = key(b);
            if (ka != kb)
                return FSortAscending ? ka < kb : ka > kb;
        }
        const int byName = a->text(colName).compare(b->text(colName), Qt::CaseInsensitive);
        return column == colName && !FSortAscending ? byName > 0 : byName < 0;
    });
    for (QTreeWidgetItem *row : rows)
        FGrid->addTopLevelItem(row);
    // The striping goes by row position, so it has to be redrawn after the rows moved.
    RefreshCells();
}

// ---------------------------------------------------------------------------
// In-place editing

bool TfrVidProektRabot::IsEditorOpen() const { return FEditor->isVisible(); }

// Opens the editor over a cell and returns false when the mode, the column or KoefEditStart
// refuses. A start text, the character just typed, replaces the current value; without one the
// editor shows that value. The coefficient depends on FCanEditKoef, the stages and the sum on
// FCanEditProc.
bool TfrVidProektRabot::OpenEditor(QTreeWidgetItem *row, int column, const QString &start, bool byDoubleClick)
{
    TProcentRasc *kind = KindOf(row);
    if (!kind)
        return false;
    QString text = start;
    if (column == colKoef) {
        if (!FCanEditKoef || !KoefEditStart)
            return false;
        QString preset;
        if (!KoefEditStart(*kind, preset))
            return false;
        if (text.isEmpty())
            text = preset;
    } else if (!FCanEditProc) {
        return false;
    } else if (StageOfColumn(column) >= 0) {
        // With all stages shown the column names the stage. With a single one the form's stage
        // counts: for FStad 7 the column is colStad0, but slot 7 is edited, not slot 0.
        FEditStage = FShowAll ? StageOfColumn(column) : FStad;
        if (text.isEmpty()) {
            // The text typed earlier is offered in preference to the number; StoreEditor keeps
            // both.
            text = kind->Get_ValueSt(FEditStage);
            if (text.isEmpty())
                text = Fmt(byDoubleClick ? QStringLiteral("#0.#####") : QStringLiteral("#0.####"),
                           kind->Get_Value(FEditStage));
        }
    } else if (column == colSumma) {
        FEditStage = -1;
        if (text.isEmpty())
            text = Fmt(QStringLiteral("#.##"), kind->FSummaStatic);
    } else {
        return false;
    }
    FEditColumn = column;
    // A persistent index follows its cell when other rows come or go and turns invalid when its
    // own row is removed, which StoreEditor tests.
    FEditIndex = FGrid->indexFromItem(row, column);
    FEditor->setGeometry(FGrid->visualRect(FEditIndex));
    FEditor->setText(text);
    FEditor->setCursorPosition(int(text.size()));
    FEditor->show();
    FEditor->setFocus();
    return true;
}

// Hides the editor and drops what was typed without storing it. FEditColumn and FEditStage stay
// set, because StoreEditor still reads them after closing.
void TfrVidProektRabot::CloseEditor()
{
    // Read before hiding, because a hidden widget loses the focus.
    const bool hadFocus = FEditor->hasFocus();
    FEditor->hide();
    FEditIndex = QPersistentModelIndex();
    if (hadFocus)
        FGrid->setFocus();
}

void TfrVidProektRabot::StoreEditor()
{
    QTreeWidgetItem *row = FEditIndex.isValid() ? FGrid->itemFromIndex(FEditIndex) : nullptr;
    TProcentRasc *kind = KindOf(row);
    if (!kind || FEditColumn < 0) {
        CloseEditor();
        QVMessageBox(Tr(QStringLiteral("Ошибка записи значения!")), ProgramName, MB_OK | MB_ICONERROR);
        return;
    }
    const QString text = FEditor->text().trimmed();
    // An empty input leaves the old value in place; it does not write zero.
    if (text.isEmpty()) {
        CloseEditor();
        return;
    }
    // The coefficient is not written here: the trimmed text goes to KoefEdited as it stands,
    // without being parsed.
    if (FEditColumn == colKoef) {
        CloseEditor();
        if (KoefEdited)
            KoefEdited(*kind, text);
        return;
    }
    double value = 0;
    const QString error = GetFloatStr(text, value);
    if (!error.isEmpty()) {
        QVMessageBox(error, ProgramName, MB_OK | MB_ICONERROR);
        // The editor was not closed before the message, so its cell and text are still there and
        // the user can correct the input.
        FEditor->show();
        FEditor->setFocus();
        FEditor->selectAll();
        return;
    }
    CloseEditor();
    // An entered sum ends here; RecalcSumRasc and the posted event follow a changed percentage.
    if (FEditColumn == colSumma) {
        kind->FEnterSum = value;
        FModify = true;
        CalcProcSum();
        return;
    }
    kind->Set_Value(FEditStage, value);
    kind->Set_ValueSt(FEditStage, text);
    CalcProcSum();
    if (RecalcSumRasc)
        RecalcSumRasc();
    // Posted, not sent, so the receiver handles it after this method has returned. Qt takes
    // ownership of the event and deletes it.
    if (FParentHandle)
        QCoreApplication::postEvent(FParentHandle, new QEvent(static_cast<QEvent::Type>(WM_VIDRAB_CHANGE)));
}

bool TfrVidProektRabot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FEditor) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                StoreEditor();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                CloseEditor();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && FEditor->isVisible()) {
            // A message box of the editor's own takes the focus for a while.
            if (QApplication::activeModalWidget() == nullptr)
                CloseEditor();
        }
        return false;
    }
    if (watched == FGrid && event->type() == QEvent::KeyPress && !IsEditorOpen()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        QTreeWidgetItem *row = FGrid->currentItem();
        int column = FGrid->currentColumn();
        // When a single stage is shown, keys pressed in another column go to that stage, except in
        // an editable coefficient column. With FStad 1 and the name column current, typing 4 opens
        // colStad1 with the text 4.
        if (StageOfColumn(column) < 0 && !FShowAll && !(column == colKoef && FCanEditKoef))
            column = ColumnOfStage(FStad);
        // When OpenEditor refuses, its false lets the key go on to the grid's normal handling.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return OpenEditor(row, column, QString(), false);
        if (StartsEditor(key->text()))
            return OpenEditor(row, column, key->text(), false);
    }
    return QFrame::eventFilter(watched, event);
}

void TfrVidProektRabot::resizeEvent(QResizeEvent *event)
{
    // The editor took its geometry from the cell at the old size and would no longer cover it;
    // text not yet stored is dropped.
    CloseEditor();
    QFrame::resizeEvent(event);
}
