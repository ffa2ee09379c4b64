/*
 * Shows a labour estimate as a list of items above a grid of the focused item's performers, and
 * carries every edit back into the estimate. LoadSmeta takes the document from the host and builds
 * one row per item; focusing a row then leads through ItemChanged to LoadIspol, which fills the
 * grid. Rows in both trees hold bare pointers into the document, so they have to go before the
 * objects they name do. Most edits change the document first and then call RecalcAndMark, which
 * recalculates the project, sets the modified flags and repaints both trees. FLoading keeps focus
 * signals from acting while the list is being rebuilt.
 */
#include "UfrSmetaManual.h"

#include "Streams.h"
#include "Translation.h"
#include "UClassIspol.h"
#include "UClassLogFile.h"
#include "UClassRascenkaManual.h"
#include "UClassSmeta.h"
#include "UClassSmetaManual.h"
#include "UConstStr.h"
#include "UMDIChildState.h"
#include "UQVClipboard.h"
#include "URascClipboard.h"
#include "Util.h"
#include "UfmListIspol.h"
#include "fmQVMessageBoxU.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Role in column 0 under which both trees keep the address of the row's object. The row does not
// own that object.
constexpr int ObjectRole = Qt::UserRole + 1;

// The literals are UTF-8, so they are decoded before Tr looks them up.
QString ManualT(const char *text) { return Tr(QString::fromUtf8(text)); }

// The cast is unchecked: P must be the type stored in that tree, TRascenkaManual for dxList and
// TIspol for dxRasc. A null node or a row without data gives null.
template <class P>
P *PointerOf(QTreeWidgetItem *node)
{
    return node ? reinterpret_cast<P *>(node->data(0, ObjectRole).value<quintptr>()) : nullptr;
}

void ManualLogError(const QString &text)
{
    if (LogFile)
        LogFile->Write(text);
}

// The performer cells that take an editor: the count, the man-days and the
// day value, which start as "#0.##".
class TIspolCellDelegate : public QStyledItemDelegate {
public:
    explicit TIspolCellDelegate(TfrSmetaManual &frame) : QStyledItemDelegate(&frame), FFrame(frame) {}

    static bool Editable(int column)
    {
        return column == TfrSmetaManual::dxRasc_Kol || column == TfrSmetaManual::dxRasc_KolDays ||
               column == TfrSmetaManual::dxRasc_ZP1;
    }
    // Any column other than the count and the man-days falls to ZP1, so callers have to keep to
    // the columns that Editable accepts.
    static double Value(const TIspol &p, int column)
    {
        switch (column) {
        case TfrSmetaManual::dxRasc_Kol: return p.Kol;
        case TfrSmetaManual::dxRasc_KolDays: return p.KolDays;
        default: return p.ZP1;
        }
    }
    // Returning null keeps the cell read-only even though LoadIspol flags the whole row as
    // editable. For the text these cells hold, the base class creates a QLineEdit, which the two
    // methods below cast to.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!Editable(index.column()) || !Ispol(index))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // Fills the editor from the number in the performer, not from the cell's text, which may be
    // formatted differently.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (const TIspol *p = Ispol(index); line && p)
            line->setText(FormatFloat(QStringLiteral("#0.##"), Value(*p, index.column())));
    }
    // Nothing is written to the model. The text goes to IspolEdited, which changes the performer
    // itself, and the cell is repainted from there.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        TIspol *p = Ispol(index);
        if (!line || !p)
            return;
        TfrSmetaManual *frame = &FFrame;
        const QString text = line->text();
        // Column and text are copied now because neither the index nor the editor can be relied on
        // once the timer fires. The performer may also be gone by then, which IspolEdited checks
        // before using it. With the frame as context, a destroyed frame cancels the call.
        const int column = index.column();
        // The edit recalculates and rebuilds the grid: once the editor has
        // closed.
        QTimer::singleShot(0, frame, [frame, p, column, text] { frame->IspolEdited(p, column, text); });
    }

private:
    // The address is stored in column 0 only, so the lookup goes through that sibling whichever
    // cell is being edited.
    TIspol *Ispol(const QModelIndex &index) const
    {
        return reinterpret_cast<TIspol *>(index.siblingAtColumn(0).data(ObjectRole).value<quintptr>());
    }
    TfrSmetaManual &FFrame;
};

} // namespace

TfrSmetaManual::TfrSmetaManual(ISmetaManualHost &host, QWidget *parent) : QWidget(parent), FHost(host)
{
    // How the performers dialog is run is held in a replaceable function. Its result is the
    // dialog's own Apply(), not the code returned by exec(), and OpenList treats false as a
    // cancel.
    RunListIspol = [](TfmListIspol &dialog) {
        dialog.exec();
        return dialog.Apply();
    };
    Build();
}

// Creates the widgets and actions once, before any estimate is loaded, so the handlers connected
// here must cope with a null FSmeta.
void TfrSmetaManual::Build()
{
    setObjectName(QStringLiteral("frSmetaManual"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(split);

    auto *top = new QWidget(split);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    pnlDogovorType = new QWidget(top);
    pnlDogovorType->setObjectName(QStringLiteral("pnlDogovorType"));
    auto *dog = new QHBoxLayout(pnlDogovorType);
    dog->setContentsMargins(4, 2, 4, 2);
    cbDogovorType = new QCheckBox(ManualT("Гражданско-правовые договоры"), pnlDogovorType);
    cbDogovorType->setObjectName(QStringLiteral("cbDogovorType"));
    dog->addWidget(cbDogovorType);
    dog->addStretch();
    // clicked fires only for the user. LoadSmeta can therefore call setChecked to mirror the
    // document without marking it as changed.
    connect(cbDogovorType, &QCheckBox::clicked, this, [this](bool checked) { SetDogovorType(checked); });
    topLayout->addWidget(pnlDogovorType);

    dxList = new QTreeWidget(top);
    dxList->setObjectName(QStringLiteral("dxList"));
    dxList->setColumnCount(4);
    dxList->setRootIsDecorated(false);
    dxList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dxList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxList->setWordWrap(true);
    dxList->setUniformRowHeights(false);
    dxList->setAllColumnsShowFocus(true);
    dxList->header()->setStretchLastSection(false);
    dxList->header()->setSectionResizeMode(dxList_Name, QHeaderView::Stretch);
    dxList->header()->setSectionResizeMode(dxList_Sum, QHeaderView::Fixed);
    dxList->setColumnWidth(dxDocIco, 28);
    dxList->setColumnWidth(dxList_Num, 50);
    dxList->setColumnWidth(dxList_Sum, 120);
    dxList->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Context menu requests for the list are answered in eventFilter.
    dxList->installEventFilter(this);
    // While rows are added or removed, Qt moves the current item by itself. The FLoading test
    // keeps ItemChanged from running against a half-built list.
    connect(dxList, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FLoading)
            ItemChanged();
    });
    connect(dxList, &QTreeWidget::itemDoubleClicked, this, [this] { actRascEditExecute(); });
    topLayout->addWidget(dxList, 1);
    lbFooter = new QLabel(top);
    lbFooter->setObjectName(QStringLiteral("lbFooter"));
    lbFooter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    topLayout->addWidget(lbFooter);
    auto *status = new QHBoxLayout;
    lbSumma = new QLabel(top);
    pan_Summa = new QLabel(top);
    pan_Summa->setObjectName(QStringLiteral("pan_Summa"));
    pan_Summa->setFrameShape(QFrame::Panel);
    pan_Summa->setFrameShadow(QFrame::Sunken);
    pan_Summa->setMinimumWidth(140);
    pan_Summa->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->addStretch();
    status->addWidget(lbSumma);
    status->addWidget(pan_Summa);
    topLayout->addLayout(status);

    pc = new QTabWidget(split);
    pc->setObjectName(QStringLiteral("pc"));
    pc->tabBar()->hide();
    auto *tab = new QWidget(pc);
    tab->setObjectName(QStringLiteral("TabIspol"));
    auto *tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    dxRasc = new QTreeWidget(tab);
    dxRasc->setObjectName(QStringLiteral("dxRasc"));
    dxRasc->setColumnCount(8);
    dxRasc->setRootIsDecorated(false);
    dxRasc->setWordWrap(true);
    dxRasc->setUniformRowHeights(false);
    dxRasc->setItemDelegate(new TIspolCellDelegate(*this));
    dxRasc->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    dxRasc->header()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    dxRasc->header()->setMinimumHeight(dxRasc->fontMetrics().height() * 3 + 8);
    dxRasc->header()->setStretchLastSection(false);
    dxRasc->header()->setSectionResizeMode(dxRasc_Name, QHeaderView::Stretch);
    dxRasc->setColumnWidth(dxRasc_DogType, 90);
    dxRasc->setColumnWidth(dxRasc_Num, 36);
    for (int c : {dxRasc_Kol, dxRasc_KolDays, dxRasc_Koef})
        dxRasc->setColumnWidth(c, 90);
    dxRasc->setColumnWidth(dxRasc_ZP1, 150);
    dxRasc->setColumnWidth(dxRasc_Vsego, 110);
    // The rows are not user-checkable, so Qt draws the check mark but does not flip it. A click on
    // the column changes the performer, and the repaint then shows the new state.
    connect(dxRasc, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node, int column) {
        if (column == dxRasc_DogType && !dxRasc->isColumnHidden(dxRasc_DogType))
            ToggleDogovorType(node);
    });
    tabLayout->addWidget(dxRasc);
    pc->addTab(tab, ManualT("Исполнители"));
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    // The untranslated caption is kept in the "source" property, and addAction puts the action
    // into actions(). SetHeaders needs both to translate the captions again after a language
    // change.
    auto action = [this](const char *name, const char *caption, const std::function<void()> &work) {
        auto *a = new QAction(ManualT(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setProperty("source", QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this, work);
        addAction(a);
        return a;
    };
    actProjStru = action("actProjStru", "Структура проекта", [] {});
    actProjStru->setEnabled(false);
    actRascAdd = action("actRascAdd", "Добавить расценку ", [this] { actRascAddExecute(); });
    actRascEdit = action("actRascEdit", "Редактировать расценку", [this] { actRascEditExecute(); });
    actExcludeCalc = action("actExcludeCalc", "Исключить из расчета", [this] { actExcludeCalcExecute(); });
    actExcludeCalc->setCheckable(true);
    actRascDel = action("actRascDel", "Удалить расценку", [this] { actRascDelExecute(); });
    actIspolChangeDB = action("actIspolChangeDB", "Обновить исполнителей из базы", [this] { actIspolChangeDBExecute(); });
    // The project window's up and down commands.
    actMoveUp = action("RascMoveUp", "Вверх", [this] { RascMoveUp(); });
    actMoveDown = action("RascMoveDown", "Вниз", [this] { RascMoveDown(); });
    pmRasc = new QMenu(this);
    pmRasc->setObjectName(QStringLiteral("pmRasc"));

    SetHeaders();
    // Refreshes the total each time the event loop is about to go idle, so a sum changed elsewhere
    // shows up without a notification. A hidden frame skips the work.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (isVisible())
                ShowSumma();
        });
}

// Sets all the translated texts. It runs again on each load as well as on a language change,
// because one heading depends on the estimate's calculation type.
void TfrSmetaManual::SetHeaders()
{
    dxList->setHeaderLabels({QString(), ManualT("№"), ManualT("Наименование работы"), ManualT("Сумма, грн")});
    // Types 1 and 3 head the day value column as a cost indicator; other types, or no estimate,
    // head it as wages.
    const bool osn = FSmeta && (FSmeta->FTypeCalc3P == 1 || FSmeta->FTypeCalc3P == 3);
    // The labels are given by position, so their order has to match the dxRasc_ column numbers.
    dxRasc->setHeaderLabels({ManualT("Гражданско- правовой договор"), ManualT("№"), ManualT("Исполнители"), ManualT("Кол-во испол."),
                             ManualT("Кол-во чел.-дней"), ManualT("Коэффициенты"),
                             osn ? ManualT("Показатель сметной стоимости за 1 чел.-день") : ManualT("Заработная плата за 1 чел.-день"),
                             ManualT("По трудовым договорам") + QLatin1Char('\n') + ManualT("Всего")});
    lbSumma->setText(ManualT("Сумма по смете с учетом начислений"));
    pc->setTabText(0, ManualT("Исполнители"));
    cbDogovorType->setText(ManualT("Гражданско-правовые договоры"));
    for (QAction *a : actions())
        if (const QString source = a->property("source").toString(); !source.isEmpty())
            a->setText(Tr(source));
}

void TfrSmetaManual::RetranslateLang()
{
    SetHeaders();
    RepaintList();
    if (!FSmeta)
        return;
    // The performers of the focused item, or of the first.
    if (!dxList->currentItem() && dxList->topLevelItemCount() > 0)
        dxList->setCurrentItem(dxList->topLevelItem(0));
    else
        LoadIspol();
}

TRascenkaManual *TfrSmetaManual::LineOf(QTreeWidgetItem *node) const { return PointerOf<TRascenkaManual>(node); }

TIspol *TfrSmetaManual::IspolOf(QTreeWidgetItem *node) const { return PointerOf<TIspol>(node); }

TRascenkaManual *TfrSmetaManual::FocusedLine() const { return LineOf(dxList->currentItem()); }

// Walks the rows from top to bottom so that the result is in list order whatever order the user
// selected them in. DeleteSelected relies on this when it takes front() and back() as the outer
// ends.
std::vector<TRascenkaManual *> TfrSmetaManual::SelectedLines() const
{
    std::vector<TRascenkaManual *> lines;
    for (int i = 0; i < dxList->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *node = dxList->topLevelItem(i); node->isSelected())
            lines.push_back(LineOf(node));
    return lines;
}

// Makes the item's row both current and the only selected one. If no row holds the item, focus and
// selection stay as they were.
void TfrSmetaManual::FocusLine(const TRascenkaManual *line)
{
    for (int i = 0; i < dxList->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *node = dxList->topLevelItem(i); LineOf(node) == line) {
            dxList->clearSelection();
            dxList->setCurrentItem(node);
            node->setSelected(true);
            dxList->scrollToItem(node);
            return;
        }
}

// Rebuilds everything from the host's current estimate. The row of the given item gets the focus,
// else the first row. The focus pointer is only compared with the rows, so it may name an item
// that is not in the list.
void TfrSmetaManual::LoadSmeta(const QString & /*guid*/, const TRascenkaManual *focus)
{
    FLoading = true;
    dxList->setUpdatesEnabled(false);
    dxRasc->setUpdatesEnabled(false);
    dxList->clear();
    dxRasc->clear();
    // An estimate of another kind fails the cast and gives null. Both trees then stay empty and
    // the total is blank.
    FSmeta = dynamic_cast<TSmetaDocumentManual *>(FHost.ManualSmeta());
    TCollSmetaDocument *proj = Proj();
    if (FSmeta) {
        cbDogovorType->setChecked(FSmeta->DogovorType == 1);
        const int type = proj ? proj->FTypeSmeta : 0;
        // The contract kind is chosen either per performer, in the grid's column, or for the whole
        // estimate, in the panel; exactly one of the two is shown. For example, calculation type 2
        // in a project of type 1 shows the column, while the same type in a project of type 3
        // shows the panel.
        const bool column = (FSmeta->FTypeCalc3P == 0 || FSmeta->FTypeCalc3P == 2) && type != 2 && type != 3 && type != 4;
        dxRasc->setColumnHidden(dxRasc_DogType, !column);
        pnlDogovorType->setVisible(!column);
        for (int i = 0; i < FSmeta->Rasc->GetCount(); ++i) {
            auto *node = new QTreeWidgetItem(dxList);
            node->setData(0, ObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(FSmeta->Rasc->GetItem(i))));
        }
    }
    SetHeaders();
    // Numbers are assigned before RepaintList, which copies them into the rows.
    Renumber();
    RepaintList();
    // Cleared before a row is focused, so from here on the focus signal reaches ItemChanged again.
    FLoading = false;
    QTreeWidgetItem *node = nullptr;
    for (int i = 0; i < dxList->topLevelItemCount() && focus; ++i)
        if (LineOf(dxList->topLevelItem(i)) == focus)
            node = dxList->topLevelItem(i);
    if (!node && dxList->topLevelItemCount() > 0)
        node = dxList->topLevelItem(0);
    if (node) {
        dxList->setCurrentItem(node);
        node->setSelected(true);
    }
    dxRasc->clearSelection();
    // Needed even though focusing a row may already have triggered it: an empty list sends no
    // signal, and the grid must still be cleared.
    ItemChanged();
    dxList->setUpdatesEnabled(true);
    dxRasc->setUpdatesEnabled(true);
    ShowSumma();
}

// Brings the exclude action, the numbers and the grid in line with the focused item. With nothing
// focused, only the grid is emptied.
void TfrSmetaManual::ItemChanged()
{
    dxRasc->clear();
    TRascenkaManual *line = FocusedLine();
    if (!line)
        return;
    // The action is checked when the item is left out of the calculation, the reverse of
    // GetIsCalculate. setChecked does not emit triggered, so this does not run
    // actExcludeCalcExecute.
    actExcludeCalc->setChecked(!line->GetIsCalculate());
    Renumber();
    RepaintList();
    LoadIspol();
}

// Rebuilds the grid from the focused item's performers and focuses the given one, else the first.
// Because the rows are recreated, any row pointer taken from dxRasc earlier is invalid afterwards.
void TfrSmetaManual::LoadIspol(const TIspol *focus)
{
    dxRasc->clear();
    TRascenkaManual *line = FocusedLine();
    if (!line)
        return;
    QTreeWidgetItem *focused = nullptr;
    for (int i = 0; i < line->CollIsp->GetCount(); ++i) {
        TIspol *p = line->CollIsp->GetItem(i);
        // Recalculated here so that the texts RepaintGrid reads below are current.
        p->CalcIspol();
        auto *node = new QTreeWidgetItem(dxRasc);
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        node->setData(0, ObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(p)));
        if (p == focus)
            focused = node;
    }
    RepaintGrid();
    if (!focused && dxRasc->topLevelItemCount() > 0)
        focused = dxRasc->topLevelItem(0);
    if (focused) {
        // The count column becomes current because it is editable, so typing opens an editor at
        // once.
        dxRasc->setCurrentItem(focused, dxRasc_Kol);
        dxRasc->scrollToItem(focused);
    }
}

// Refreshes the texts of the rows that exist; it neither adds nor removes any. After an insertion
// LoadSmeta has to run first.
void TfrSmetaManual::RepaintList()
{
    if (!FSmeta)
        return;
    const QString sumFormat = GetRoundString(FSmeta->FDigCount, true);
    for (int i = 0; i < dxList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = dxList->topLevelItem(i);
        TRascenkaManual *line = LineOf(node);
        if (!line)
            continue;
        node->setIcon(dxDocIco, style()->standardIcon(line->GetIsCalculate() ? QStyle::SP_FileIcon
                                                                              : QStyle::SP_DialogCancelButton));
        node->setText(dxList_Num, line->Num);
        node->setText(dxList_Name, line->Name);
        node->setText(dxList_Sum, FormatFloat(sumFormat, line->FSumma));
        node->setTextAlignment(dxList_Sum, Qt::AlignRight | Qt::AlignVCenter);
    }
    lbFooter->setText(ManualT("Всего прямые затраты по смете ") + QStringLiteral("  ") +
                      FormatFloat(sumFormat, FSmeta->FSumZP));
}

// Like RepaintList, it updates the existing rows in place, which leaves the current cell where it
// was after an edit.
void TfrSmetaManual::RepaintGrid()
{
    TCollSmetaDocument *proj = Proj();
    const int lang = proj ? proj->LangPrn : 0;
    for (int i = 0; i < dxRasc->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = dxRasc->topLevelItem(i);
        const TIspol *p = IspolOf(node);
        if (!p)
            continue;
        node->setData(dxRasc_DogType, Qt::CheckStateRole, p->DogovorType == 1 ? Qt::Checked : Qt::Unchecked);
        node->setText(dxRasc_Name, p->get_Name(lang));
        node->setForeground(dxRasc_Name, QBrush(Qt::darkBlue));
        node->setText(dxRasc_Kol, p->get_Kol());
        node->setText(dxRasc_KolDays, p->get_KolDays());
        node->setText(dxRasc_Koef, p->GetKoefValStr());
        node->setText(dxRasc_ZP1, p->get_ZP1());
        node->setText(dxRasc_Vsego, p->get_ZPVsego());
        for (int c : {dxRasc_Kol, dxRasc_KolDays, dxRasc_ZP1, dxRasc_Vsego})
            node->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// The total is formatted with the project's digit count, whereas the list uses the estimate's own.
// Without either object the label is blank.
void TfrSmetaManual::ShowSumma()
{
    TCollSmetaDocument *proj = Proj();
    pan_Summa->setText(FSmeta && proj ? FormatFloat(GetFormatString(proj->FDigCount, false, false, true),
                                                    FSmeta->FSummaBezNds)
                                      : QString());
}

// Both counters start from zero on each call, so repeating it does not make the numbers grow.
void TfrSmetaManual::Renumber()
{
    if (!FSmeta)
        return;
    int razdel = 0;
    int pos = 0;
    FSmeta->Rasc->ReNumRascAll(QString(), razdel, pos);
}

// Does not test FSmeta; callers must have done so.
void TfrSmetaManual::MarkChanged()
{
    FSmeta->StateDoc = 2;
    FSmeta->RascModify = true;
}

// The common end of an edit. The calculation comes first because the repaints read the sums it
// produces. Rows are only refreshed here, so a caller that changed the set of items or performers
// has to rebuild the rows itself.
void TfrSmetaManual::RecalcAndMark()
{
    if (!FSmeta)
        return;
    // With no project the sums stay as they are, but the estimate is still marked as changed.
    if (TCollSmetaDocument *proj = Proj())
        proj->CalcDocument(nullptr, nullptr, false);
    MarkChanged();
    Renumber();
    RepaintList();
    RepaintGrid();
    ShowSumma();
}

// Runs the performers dialog and returns it only if the user applied it, so that the caller can
// read the choice from it. Null means a cancel or an error already reported. FSmeta must not be
// null. A null line opens the list with no performers preset, as for a new item.
std::unique_ptr<TfmListIspol> TfrSmetaManual::OpenList(int kind, TRascenkaManual *line)
{
    TCollSmetaDocument *proj = Proj();
    auto dialog = std::make_unique<TfmListIspol>(this, kind, FSmeta->FTypeCalc3P, FSmeta->FVidzatrat,
                                                 proj ? proj->LangPrn : 0, proj ? proj->Guid : QString(),
                                                 proj ? proj->FTypeSmeta : 1);
    if (line) {
        dialog->SetActiveIspol(*line->CollIsp);
        if (kind == likItem)
            dialog->SetRascName(line->Name);
    }
    try {
        if (RunListIspol(*dialog))
            return dialog;
    } catch (const std::exception &e) {
        ManualLogError(QStringLiteral("performers list: ") + QString::fromUtf8(e.what()));
        QVMessageBox(QString::fromUtf8(e.what()), ProgramName, MB_OK | MB_ICONERROR);
    }
    return nullptr;
}

void TfrSmetaManual::actRascAddExecute()
{
    if (FHost.ManualActivePage() != pgSmeta3P || !FSmeta)
        return;
    std::unique_ptr<TfmListIspol> dialog = OpenList(likItem, nullptr);
    if (!dialog)
        return;
    auto made = std::make_unique<TRascenkaManual>(FSmeta->FTypeCalc3P, tpManual);
    // Taken before the move below: the collection then owns the item, and this pointer is what
    // later steps use to fill and focus it.
    TRascenkaManual *line = made.get();
    line->Name = dialog->RascName();
    FSmeta->Rasc->InsertAfter(std::move(made), FocusedLine());
    dialog->GetCollIsps(*line->CollIsp);
    // The new item has no row yet, so the list is rebuilt before RecalcAndMark, which only
    // refreshes existing rows.
    LoadSmeta(QString(), line);
    RecalcAndMark();
    LoadIspol();
}

// Replaces the focused item's performers with those chosen in the dialog. Only likItem also takes
// over the name; likUpdate leaves it alone. A cancelled dialog changes nothing.
void TfrSmetaManual::RepriceFocused(int kind)
{
    TRascenkaManual *line = FocusedLine();
    if (!line || !FSmeta)
        return;
    std::unique_ptr<TfmListIspol> dialog = OpenList(kind, line);
    if (!dialog)
        return;
    if (kind == likItem)
        line->Name = dialog->RascName().trimmed();
    // The grid's rows refer to the performers being replaced.
    dxRasc->clear();
    dialog->GetCollIsps(*line->CollIsp);
    RecalcAndMark();
    LoadIspol();
}

void TfrSmetaManual::actRascEditExecute() { RepriceFocused(likItem); }

void TfrSmetaManual::actIspolChangeDBExecute() { RepriceFocused(likUpdate); }

// Deletes the selected items, or the focused one if none is selected. With ask set, any answer but
// Yes leaves everything in place.
void TfrSmetaManual::DeleteSelected(bool ask)
{
    if (!FocusedLine() || !FSmeta)
        return;
    if (ask && QVMessageBox(ManualT("Вы действительно хотите удалить выбранную расценку?"), ProgramName,
                            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::vector<TRascenkaManual *> lines = SelectedLines();
    if (lines.empty())
        lines.push_back(FocusedLine());
    // The item the list focuses afterwards: the one after the last deleted,
    // else the one before the first.
    const TRascenkaManual *next = nullptr;
    const int last = FSmeta->Rasc->GetIndexByItem(lines.back());
    for (int i = last + 1; i < FSmeta->Rasc->GetCount() && !next; ++i)
        if (std::find(lines.begin(), lines.end(), FSmeta->Rasc->GetItem(i)) == lines.end())
            next = FSmeta->Rasc->GetItem(i);
    for (int i = FSmeta->Rasc->GetIndexByItem(lines.front()) - 1; i >= 0 && !next; --i)
        if (std::find(lines.begin(), lines.end(), FSmeta->Rasc->GetItem(i)) == lines.end())
            next = FSmeta->Rasc->GetItem(i);
    // Removing rows moves the current item, and without the flag each move would reload the grid.
    // The grid is emptied first because its rows point to performers of the items about to go.
    FLoading = true;
    dxRasc->clear();
    for (TRascenkaManual *line : lines) {
        // The row is removed before its item is deleted, so no row is left with a dangling
        // address.
        for (int i = dxList->topLevelItemCount() - 1; i >= 0; --i)
            if (LineOf(dxList->topLevelItem(i)) == line)
                delete dxList->takeTopLevelItem(i);
        FSmeta->Rasc->Delete(FSmeta->Rasc->GetIndexByItem(line));
    }
    FLoading = false;
    RecalcAndMark();
    FocusLine(next);
    // Called whether or not FocusLine found a row, so that the grid is refilled or stays empty to
    // match the list.
    ItemChanged();
}

// The value 100 is the mark DeleteRasc sets to skip the question; a menu click finds no such mark
// and asks.
void TfrSmetaManual::actRascDelExecute() { DeleteSelected(actRascDel->data().toInt() != 100); }

// Deletes without asking and reports a std::exception through the result and the log instead of
// letting it out. True does not mean that something was deleted: with nothing focused it is
// returned as well.
bool TfrSmetaManual::DeleteRasc()
{
    // The call is marked on the action for its duration, so that the
    // deletion asks nothing.
    actRascDel->setData(100);
    bool ok = true;
    try {
        actRascDelExecute();
    } catch (const std::exception &e) {
        ManualLogError(QStringLiteral("delete labour items: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    actRascDel->setData(0);
    return ok;
}

void TfrSmetaManual::actExcludeCalcExecute()
{
    TRascenkaManual *focused = FocusedLine();
    if (!focused || !FSmeta)
        return;
    // The focused item toggles; the other selected ones follow it.
    const bool calculate = !focused->GetIsCalculate();
    std::vector<TRascenkaManual *> lines = SelectedLines();
    if (std::find(lines.begin(), lines.end(), focused) == lines.end())
        lines.push_back(focused);
    for (TRascenkaManual *line : lines)
        line->SetIsCalculate(calculate);
    RecalcAndMark();
    // Triggering a checkable action has already flipped its mark, so it is set again from the
    // item's real state.
    actExcludeCalc->setChecked(!focused->GetIsCalculate());
}

void TfrSmetaManual::RascMoveUp() { MoveFocused(-1); }

void TfrSmetaManual::RascMoveDown() { MoveFocused(1); }

// Swaps the current row with its neighbour, -1 for up and 1 for down. Keyboard focus decides the
// target: performers if the grid has it, estimate items otherwise.
void TfrSmetaManual::MoveFocused(int step)
{
    if (!FSmeta)
        return;
    const auto target = [step](QTreeWidget *tree, QTreeWidgetItem *node) -> QTreeWidgetItem * {
        const int index = node ? tree->indexOfTopLevelItem(node) : -1;
        // Stops at both ends: in a list of three, index 2 with step 1 gives 3, which is out of
        // range, so nothing moves.
        if (index < 0 || index + step < 0 || index + step >= tree->topLevelItemCount())
            return nullptr;
        return tree->topLevelItem(index + step);
    };
    if (dxRasc->hasFocus()) {
        TRascenkaManual *line = FocusedLine();
        QTreeWidgetItem *node = dxRasc->currentItem();
        QTreeWidgetItem *other = target(dxRasc, node);
        if (!line || !other)
            return;
        TIspol *p = IspolOf(node);
        line->CollIsp->SwapItems(p, IspolOf(other));
        MarkChanged();
        // A swap marks the document without recalculating it. Passing p keeps the moved performer
        // current, so repeated commands carry the same one further.
        LoadIspol(p);
        dxRasc->setFocus();
        return;
    }
    QTreeWidgetItem *node = dxList->currentItem();
    QTreeWidgetItem *other = target(dxList, node);
    if (!other)
        return;
    TRascenkaManual *line = LineOf(node);
    FSmeta->Rasc->SwapItems(line, LineOf(other));
    MarkChanged();
    // The full rebuild puts the rows in the new order, renumbers them and focuses the moved item
    // again.
    LoadSmeta(QString(), line);
}

// Applies a finished cell edit, called from the delegate's timer after the editor has closed.
void TfrSmetaManual::IspolEdited(TIspol *ispol, int column, const QString &text)
{
    TRascenkaManual *line = FocusedLine();
    // By now the focus may have moved or the performers may have been replaced. The pointer is
    // looked up in the focused item's collection before it is dereferenced.
    if (!line || line->CollIsp->GetIndexByItem(ispol) < 0)
        return;
    const QString typed = text.trimmed();
    QString current;
    switch (column) {
    case dxRasc_Kol: current = ispol->get_Kol(); break;
    case dxRasc_KolDays: current = ispol->get_KolDays(); break;
    case dxRasc_ZP1: current = ispol->get_ZP1(); break;
    default: return;
    }
    // Text equal to what the cell shows changes nothing, so the document is not marked as
    // modified.
    if (typed == current)
        return;
    switch (column) {
    case dxRasc_Kol: ispol->set_Kol(typed); break;
    case dxRasc_KolDays: ispol->set_KolDays(typed); break;
    default: ispol->set_ZP1(typed); break;
    }
    RecalcAndMark();
}

void TfrSmetaManual::ToggleDogovorType(QTreeWidgetItem *node)
{
    TIspol *p = IspolOf(node);
    if (!p || !FSmeta)
        return;
    p->DogovorType = p->DogovorType == 1 ? 0 : 1;
    RecalcAndMark();
}

// Sets the contract kind of the whole estimate. It does not go through RecalcAndMark because this
// is a parameter change: ParamModify is set, not RascModify, and the item numbers are unaffected.
void TfrSmetaManual::SetDogovorType(bool civil)
{
    if (!FSmeta)
        return;
    FSmeta->DogovorType = civil ? 1 : 0;
    if (TCollSmetaDocument *proj = Proj())
        proj->CalcDocument(nullptr, nullptr, false);
    FSmeta->StateDoc = 2;
    FSmeta->ParamModify = true;
    RepaintList();
    RepaintGrid();
    ShowSumma();
}

bool TfrSmetaManual::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dxList && event->type() == QEvent::ContextMenu) {
        // The menu is refilled on each request. Clearing deletes the separators, which the menu
        // owns, but not the actions, which belong to the frame or the window.
        pmRasc->clear();
        pmRasc->addAction(actProjStru);
        pmRasc->addSeparator();
        pmRasc->addActions({actRascAdd, actRascEdit, actExcludeCalc, actRascDel, actIspolChangeDB});
        pmRasc->addSeparator();
        // The main window's clipboard commands, when the frame sits in it.
        for (const char *name : {"actCut", "actCopy", "actPaste"})
            if (QAction *a = window()->findChild<QAction *>(QString::fromLatin1(name)))
                pmRasc->addAction(a);
        pmRasc->addSeparator();
        pmRasc->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        // True marks the request as handled, so the list does not process it too.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Saves each selected item to a stream of its own and stores them as sized records, which lets
// PasteSMT read them back one by one. Only the selection counts here; a focused but unselected
// item is not copied.
void TfrSmetaManual::CopySMT()
{
    std::vector<QByteArray> records;
    for (TRascenkaManual *line : SelectedLines()) {
        TMemoryStream body;
        line->SaveToStream(body);
        records.push_back(body.Bytes());
    }
    TMemoryStream stream;
    WriteSizedRecordBytes(stream, records);
    // Writing leaves the position at the end, so it is moved back to the start before the stream
    // is handed over.
    stream.SetPosition(0);
    ClipBoardSP().SetAsHandle(cbRascProjRes, stream, nullptr, nullptr);
}

void TfrSmetaManual::CutSMT()
{
    // Nothing focused: nothing to cut, nothing to ask.
    if (!FSmeta || !FocusedLine())
        return;
    // The question is asked here because DeleteRasc suppresses the one for deletion.
    if (QVMessageBox(ManualT("Вы действительно хотите вырезать выбранную расценку?"), ProgramName,
                     MB_YESNO | MB_ICONQUESTION) == IDYES)
        DeleteRasc();
}

void TfrSmetaManual::PasteSMT()
{
    TMemoryStream *stream = ClipBoardSP().GetAsHandle(cbRascProjRes);
    if (!stream || !FSmeta)
        return;
    // All records are read into this local list before the estimate is touched. If any of them
    // fails to load, the items built so far are released and nothing has been inserted.
    std::vector<std::unique_ptr<TRascenkaManual>> lines;
    try {
        stream->SetPosition(0);
        for (const QByteArray &record : ReadSizedRecords(*stream)) {
            auto line = std::make_unique<TRascenkaManual>(FSmeta->FTypeCalc3P, tpManual);
            TMemoryStream body(record);
            line->LoadFromStream(body);
            lines.push_back(std::move(line));
        }
    } catch (const std::exception &e) {
        // A damaged store pastes nothing.
        ManualLogError(QStringLiteral("paste labour items: ") + QString::fromUtf8(e.what()));
        QVMessageBox(PasteLineKindErrorText(), ProgramName, MB_OK | MB_ICONERROR);
        return;
    }
    if (lines.empty())
        return;
    // Pasting goes after the focused item, else after the first. In an empty estimate the anchor
    // is null.
    const TRascenkaManual *anchor = FocusedLine();
    if (!anchor && FSmeta->Rasc->GetCount() > 0)
        anchor = FSmeta->Rasc->GetItem(0);
    for (auto &line : lines) {
        const TRascenkaManual *placed = line.get();
        FSmeta->Rasc->InsertAfter(std::move(line), anchor);
        // Each item becomes the anchor for the next, which keeps the copied order: X and Y pasted
        // after F give F, X, Y. With a fixed anchor they would come out as F, Y, X.
        anchor = placed;
    }
    FSmeta->RascModify = true;
    // After the loop the anchor is the last pasted item, so that one gets the focus. The rows must
    // exist before RecalcAndMark repaints them with the new sums.
    LoadSmeta(QString(), anchor);
    RecalcAndMark();
}
