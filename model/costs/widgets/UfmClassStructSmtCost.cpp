/*
 * Shows one kind of costs from a borrowed set as a tree with a totals row, and turns cell edits
 * and menu commands into changes of that set. For a refill the set is handed this form as its
 * view, and AddRow stores the cost item's address in the row it makes. A change goes into the item
 * or the table first; then the owner's recalculation runs, or a plain refill when there is none.
 * Focus is restored by GUID, because a refill replaces the rows. Handlers that change data first
 * check that the row's item still belongs to the table.
 */
#include "UfmClassStructSmtCost.h"

#include "Translation.h"
#include "UCellEditDelegate.h"
#include "UConstStr.h"
#include "UfmKoefSelect2.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// AddRow stores the address of the cost item under this role in column dxStruct_ico, and ItemOf
// reads it back. Both must keep to the same role and column.
constexpr int StructItemRole = Qt::UserRole;

// Colours of the rows and of the footer's share total.
const QColor TopLevelColor(228, 236, 247);
const QColor TotalAboveColor(254, 209, 200);
constexpr double TotalTolerance = 0.0001;

// An absent value gives an empty cell, while a zero that is present is still formatted as a
// number.
QString Cell(const std::optional<double> &value) { return value ? FormatFloat(fmtKoef0, *value) : QString(); }

} // namespace

TfmClassStructSmtCost::TfmClassStructSmtCost(QWidget *owner, std::function<void()> recalc, int mode)
    : QWidget(owner), FMode(mode), Recalc(std::move(recalc))
{
    setObjectName(QStringLiteral("fmClassStructSmtCost"));
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(9);
    setFont(f);

    dxStruct = new TEditTree(this);
    dxStruct->setObjectName(QStringLiteral("dxStruct"));
    dxStruct->setColumnCount(dxStructColumnCount);
    dxStruct->setRootIsDecorated(false);
    dxStruct->setItemsExpandable(false);
    dxStruct->setWordWrap(true);
    dxStruct->setUniformRowHeights(false);
    dxStruct->setTabKeyNavigation(true);
    dxStruct->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dxStruct->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
    dxStruct->setContextMenuPolicy(Qt::CustomContextMenu);

    // The footer: one row of totals under the tree, its columns kept as wide
    // as the tree's.
    dxStructFooter = new QTreeWidget(this);
    dxStructFooter->setObjectName(QStringLiteral("dxStructFooter"));
    dxStructFooter->setColumnCount(dxStructColumnCount);
    dxStructFooter->setHeaderHidden(true);
    dxStructFooter->setRootIsDecorated(false);
    dxStructFooter->setFocusPolicy(Qt::NoFocus);
    dxStructFooter->setSelectionMode(QAbstractItemView::NoSelection);
    dxStructFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dxStructFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With a stretched last section the footer could not keep the widths copied from the tree.
    dxStructFooter->header()->setStretchLastSection(false);
    // The footer's one row. DrawFooter fetches it as top-level item 0 without a check, and the
    // fixed height below is measured from it, so it must exist before both.
    auto *totals = new QTreeWidgetItem(dxStructFooter);
    totals->setTextAlignment(dxStruct_Proekt, Qt::AlignRight | Qt::AlignVCenter);
    totals->setTextAlignment(dxStruct_Calc, Qt::AlignRight | Qt::AlignVCenter);
    // Row height plus the frame at top and bottom plus 4 pixels: a row of 18 with a frame of 1
    // gives 18 + 2 + 4 = 24.
    dxStructFooter->setFixedHeight(dxStructFooter->sizeHintForRow(0) + 2 * dxStructFooter->frameWidth() + 4);

    QHeaderView *header = dxStruct->header();
    header->setStretchLastSection(false);
    const std::pair<int, int> widths[] = {{dxStruct_ico, 40},  {dxStruct_NumStr, 40}, {dxStruct_Name, 224},
                                          {dxStruct_Proekt, 120}, {dxStruct_Izisk, 75}, {dxStruct_Geo, 75},
                                          {dxStruct_FSS, 58},  {dxStruct_Koeff, 58},  {dxStruct_Calc, 98}};
    for (const auto &[column, width] : widths) {
        header->resizeSection(column, width);
        dxStructFooter->header()->resizeSection(column, width);
    }
    // These columns cannot be dragged; the name column takes whatever width is left over.
    for (int column : {dxStruct_ico, dxStruct_NumStr, dxStruct_FSS, dxStruct_Koeff, dxStruct_Calc})
        header->setSectionResizeMode(column, QHeaderView::Fixed);
    header->setSectionResizeMode(dxStruct_Name, QHeaderView::Stretch);
    // The loop above copies only the starting widths. This connection carries over later ones,
    // including those the stretched name column gets when the form is resized.
    QObject::connect(header, &QHeaderView::sectionResized, dxStructFooter,
                     [this](int column, int, int width) { dxStructFooter->header()->resizeSection(column, width); });
    // The survey and geodesy columns serve no table of this editor.
    for (int column : {dxStruct_Izisk, dxStruct_Geo}) {
        dxStruct->setColumnHidden(column, true);
        dxStructFooter->setColumnHidden(column, true);
    }

    // The first callback decides whether a cell may be edited and the second takes the typed text.
    // Both turn the model index into a row, so the rules themselves stay in dxStructEditing and
    // dxStructEdited.
    FDelegate = new TCellEditDelegate(
        this, [this](const QModelIndex &index) { return dxStructEditing(dxStruct->itemFromIndex(index), index.column()); },
        [this](const QModelIndex &index, const QString &text) {
            dxStructEdited(dxStruct->itemFromIndex(index), index.column(), text);
        },
        true);
    dxStruct->setItemDelegate(FDelegate);

    pmStruct = new QMenu(this);
    pmStruct->setObjectName(QStringLiteral("pmStruct"));
    miAdd = pmStruct->addAction(QString());
    miAdd->setObjectName(QStringLiteral("miAdd"));
    miEdit = pmStruct->addAction(QString());
    miEdit->setObjectName(QStringLiteral("miEdit"));
    miDel = pmStruct->addAction(QString());
    miDel->setObjectName(QStringLiteral("miDel"));
    QObject::connect(miAdd, &QAction::triggered, this, [this] { miAddClick(false); });
    QObject::connect(miEdit, &QAction::triggered, this, [this] { miAddClick(true); });
    QObject::connect(miDel, &QAction::triggered, this, [this] { miDelClick(); });
    // The row under the pointer becomes current first, because the menu setup and the menu
    // commands work on the current row. A click on empty space leaves the current row as it was.
    QObject::connect(dxStruct, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QTreeWidgetItem *node = dxStruct->itemAt(pos))
            dxStruct->setCurrentItem(node);
        pmStructPopup();
        pmStruct->popup(dxStruct->viewport()->mapToGlobal(pos));
    });
    // Rows are never collapsed.
    QObject::connect(dxStruct, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *node) { node->setExpanded(true); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dxStruct);
    layout->addWidget(dxStructFooter);
    // Comes last, since it writes to the header, the menu actions and the footer row. No set is
    // attached yet, so the footer shows blank totals.
    FormCreate();
}

TfmClassStructSmtCost::~TfmClassStructSmtCost() = default;

QTreeWidget *TfmClassStructSmtCost::Tree() const { return dxStruct; }

void TfmClassStructSmtCost::FormCreate()
{
    // Starts with an empty string per column, so dxStruct_ico and dxStruct_NumStr keep blank
    // headings.
    QStringList captions(dxStructColumnCount);
    captions[dxStruct_Name] = Tr(QStringLiteral("Наименование затраты"));
    captions[dxStruct_Proekt] = Tr(QStringLiteral("Удельный вес, %"));
    captions[dxStruct_Izisk] = Tr(QStringLiteral("Изыск."));
    captions[dxStruct_Geo] = Tr(QStringLiteral("Геодез"));
    captions[dxStruct_FSS] = Tr(QStringLiteral("ЕСВ"));
    captions[dxStruct_Koeff] = Tr(QStringLiteral("Коэф"));
    captions[dxStruct_Calc] = Tr(QStringLiteral("Значение, %"));
    dxStruct->setHeaderLabels(captions);
    QTreeWidgetItem *head = dxStruct->headerItem();
    for (int column = 0; column < dxStructColumnCount; ++column)
        head->setTextAlignment(column, Qt::AlignCenter);
    miAdd->setText(Tr(QStringLiteral("Добавить")));
    miEdit->setText(Tr(QStringLiteral("Редактировать")));
    miDel->setText(Tr(QStringLiteral("Удалить")));
    // The footer's label is translated as well, so it is drawn again along with the other texts.
    DrawFooter();
}

TStructSmtCost *TfmClassStructSmtCost::ItemOf(const QTreeWidgetItem *node) const
{
    // A row with nothing stored converts to 0 and so gives a null item. The address is returned as
    // stored, without checking that the item still exists.
    return node ? reinterpret_cast<TStructSmtCost *>(node->data(dxStruct_ico, StructItemRole).value<quintptr>()) : nullptr;
}

TCollStructSmtCost *TfmClassStructSmtCost::Table() const
{
    // Looked up anew on each call, so the result follows the set and kind given last. Null when no
    // set is attached.
    return FClassOwner ? FClassOwner->GetItemVidZatrat(FCurVid) : nullptr;
}

// ---------------------------------------------------------------------------
// Filling

void TfmClassStructSmtCost::SetSource(TNaborCollStructSmtCost *set, TVidZatrat kind, int lang)
{
    // Only remembers what to show; no row changes here. It must come before EndUpdate, which reads
    // the set and the kind for the totals.
    FClassOwner = set;
    FCurVid = kind;
    FLang = lang;
}

// Painting stays off until EndUpdate, so the two calls must come in pairs.
void TfmClassStructSmtCost::BeginUpdate() { dxStruct->setUpdatesEnabled(false); }

void TfmClassStructSmtCost::EndUpdate()
{
    dxStruct->setUpdatesEnabled(true);
    // The totals are drawn once per fill, after the rows, and not for each row.
    DrawFooter();
}

void TfmClassStructSmtCost::ClearRows()
{
    dxStruct->clear();
    // The tree has just deleted its rows, so the pointers to them must go too. Row ids start again
    // at 0.
    FNodes.clear();
}

// Returns the row's id, its index in FNodes, which the caller passes as the parent of later rows.
// The first row after ClearRows gets 0, and AddRow(0, ...) then puts a row beneath it. A negative
// or unknown parent makes a top-level row.
int TfmClassStructSmtCost::AddRow(int parent, const TStructSmtCostRow &row)
{
    QTreeWidgetItem *parentNode =
        parent >= 0 && parent < static_cast<int>(FNodes.size()) ? FNodes[static_cast<size_t>(parent)] : nullptr;
    auto *node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(dxStruct);
    node->setData(dxStruct_ico, StructItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(row.Item)));
    node->setText(dxStruct_NumStr, row.NumStr);
    node->setText(dxStruct_Name, row.Name);
    node->setText(dxStruct_Proekt, Cell(row.Value));
    node->setText(dxStruct_FSS, Cell(row.FSS));
    node->setText(dxStruct_Koeff, Cell(row.Koef));
    node->setText(dxStruct_Calc, Cell(row.Calculated));
    node->setTextAlignment(dxStruct_NumStr, Qt::AlignCenter);
    for (int column : {dxStruct_Proekt, dxStruct_Izisk, dxStruct_Geo, dxStruct_Calc})
        node->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    for (int column : {dxStruct_FSS, dxStruct_Koeff})
        node->setTextAlignment(column, Qt::AlignCenter);
    // Each row gets the flag; which of its cells really open is decided by dxStructEditing.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    // Top-level rows light blue, their children in the info colour.
    const bool topLevel = parentNode == nullptr;
    // From the third level down the brush is empty, so those rows keep the tree's own background.
    const QBrush back = topLevel ? QBrush(TopLevelColor) : (parentNode->parent() == nullptr ? palette().toolTipBase() : QBrush());
    for (int column = 0; column < dxStructColumnCount; ++column) {
        node->setBackground(column, back);
        if (topLevel)
            node->setForeground(column, palette().windowText());
    }
    FNodes.push_back(node);
    return static_cast<int>(FNodes.size()) - 1;
}

void TfmClassStructSmtCost::ExpandAll() { dxStruct->expandAll(); }

void TfmClassStructSmtCost::DrawFooter()
{
    QTreeWidgetItem *totals = dxStructFooter->topLevelItem(0);
    totals->setText(dxStruct_Name, Tr(QStringLiteral("Всего")));
    // Without a set the totals are blank, and a colour left from an earlier fill is removed.
    if (!FClassOwner) {
        totals->setText(dxStruct_Proekt, QString());
        totals->setText(dxStruct_Calc, QString());
        totals->setBackground(dxStruct_Proekt, QBrush());
        return;
    }
    // Both totals come from the set for the current kind; they are not summed from the rows shown.
    const double share = FClassOwner->GetValByVidzat(FCurVid);
    totals->setText(dxStruct_Proekt, FormatFloat(QStringLiteral("##0.00##"), share));
    totals->setText(dxStruct_Calc, FormatFloat(QStringLiteral("##0.00##"), FClassOwner->GetCalcByVidzat(FCurVid)));
    // The shares should make 100: yellow below, light red above.
    QBrush back;
    if (share < 100 - TotalTolerance)
        back = QBrush(Qt::yellow);
    else if (share > 100 + TotalTolerance)
        back = QBrush(TotalAboveColor);
    // Set even when the brush is empty, so that the warning colour goes away once the shares make
    // 100.
    totals->setBackground(dxStruct_Proekt, back);
}

QTreeWidgetItem *TfmClassStructSmtCost::NodeByGuid(const QString &guid) const
{
    // Visits a parent before its children. Rows that carry no item are passed over.
    for (QTreeWidgetItemIterator it(dxStruct); *it; ++it) {
        const TStructSmtCost *item = ItemOf(*it);
        if (item && item->Guid == guid)
            return *it;
    }
    return nullptr;
}

void TfmClassStructSmtCost::FindItemByGuid(const QString &guid)
{
    if (QTreeWidgetItem *node = NodeByGuid(guid))
        dxStruct->setCurrentItem(node);
}

void TfmClassStructSmtCost::Refill()
{
    // The set fills the form through its view interface, which is why the form passes itself.
    if (FClassOwner)
        FClassOwner->LoadWindow(*this, FCurVid, FLang);
}

void TfmClassStructSmtCost::AfterChange(const QString &focusGuid)
{
    // A given recalculation is relied on to refill the form, so Refill runs only in its absence.
    if (Recalc)
        Recalc();
    else
        Refill();
    // Must follow the refill, as a row focused earlier would be cleared by it. An empty GUID asks
    // for no particular row.
    if (!focusGuid.isEmpty())
        FindItemByGuid(focusGuid);
}

// ---------------------------------------------------------------------------
// Editing

bool TfmClassStructSmtCost::dxStructEditing(const QTreeWidgetItem *node, int column) const
{
    const TStructSmtCost *item = ItemOf(node);
    // A row with children is closed to editing in all its columns, as is a row without an item.
    if (FMode != 1 || !item || node->childCount() > 0)
        return false;
    if (column == dxStruct_Koeff)
        // The calculation sets the coefficients of the wages and their
        // contributions.
        return !IsStructWageGuid(item->Guid) && !IsStructFSSGuid(item->Guid);
    return column == dxStruct_NumStr || column == dxStruct_Proekt;
}

void TfmClassStructSmtCost::dxStructEdited(QTreeWidgetItem *node, int column, const QString &text)
{
    TStructSmtCost *item = ItemOf(node);
    TCollStructSmtCost *table = Table();
    // Rows whose item has left the table since they were shown.
    if (!item || !table || table->IndexOf(item) < 0)
        return;
    if (column == dxStruct_NumStr) {
        item->NumStr = text;
        node->setText(dxStruct_NumStr, text);
        return;
    }
    if (column != dxStruct_Koeff && column != dxStruct_Proekt)
        return;
    // Text that does not read as a number brings a message and leaves the item unchanged.
    double value = 0;
    if (!ConvertFloatStr2(text, value)) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при вводе значения!")), ProgramName, MB_OK | MB_ICONERROR);
        return;
    }
    if (column == dxStruct_Koeff)
        item->Koef = value;
    else
        item->SetValue(value);
    // The cell's text is not set here; the refill builds the row again from the changed item.
    AfterChange(item->Guid);
}

void TfmClassStructSmtCost::pmStructPopup()
{
    const TStructSmtCost *item = ItemOf(dxStruct->currentItem());
    if (!item)
        return;
    miDel->setVisible(item->CanDelKoef());
    if (item->CanDelKoef())
        miEdit->setVisible(true);
    // The profit item, known by its GUID, offers no adding.
    miAdd->setVisible(item->Guid != StructGuidProfit);
}

void TfmClassStructSmtCost::miAddClick(bool edit)
{
    QTreeWidgetItem *node = dxStruct->currentItem();
    const TStructSmtCost *focused = ItemOf(node);
    TCollStructSmtCost *table = Table();
    if (!focused || !table || table->IndexOf(focused) < 0)
        return;
    const int index = table->GetIndexByGuid(focused->Guid);
    if (index < 0)
        return;
    const int lang = GetLanguageCodeForLangInterface();
    QString focusGuid;
    if (edit) {
        fmStructSmtCostDlg(this, QStringLiteral("Редактирование статьи затрат"), table, lang, index);
    } else {
        auto added = std::make_unique<TStructSmtCost>();
        added->Guid = GetNewId();
        // On a row with children the new item takes the kind of that group's children; on a row
        // without children it takes the focused item's own kind and so becomes its sibling.
        added->KindGroup = node->childCount() > 0 ? focused->KindGroupChild : focused->KindGroup;
        // Ownership passes to the table in the next step, so a plain pointer is kept to reach the
        // item afterwards.
        TStructSmtCost *item = added.get();
        // The item has to be in the table before the dialog opens, because the dialog finds the
        // item it edits by position.
        const int pos = table->InsertAfter(std::move(added), table->Item(index));
        item->Num = pos;
        // Any result but 1 counts as a cancel. The item is then looked up again for deletion,
        // since its position may have changed while the dialog was open.
        if (fmStructSmtCostDlg(this, QStringLiteral("Добавление статьи затрат"), table, lang, pos) != 1) {
            // A cancelled addition leaves no empty item behind.
            table->Delete(table->IndexOf(item));
            return;
        }
        focusGuid = item->Guid;
    }
    // Sorting can move items, so index and pos must not be used after it; the new row is found
    // again by its GUID.
    table->SortByNumStr();
    AfterChange(focusGuid);
}

void TfmClassStructSmtCost::miDelClick()
{
    const TStructSmtCost *item = ItemOf(dxStruct->currentItem());
    if (!item || item->IsHead() || !Table() || Table()->IndexOf(item) < 0)
        return;
    // Copied because the item itself may be gone by the time the question is answered.
    const QString guid = item->Guid;
    // Only a Yes deletes: No, Esc and closing the question keep the item.
    const int answer = QVMessageBox(Tr(QStringLiteral("Вы действительно хотите удалить данный вид стоимости ?")),
                                    ProgramName, MB_YESNO | MB_ICONQUESTION);
    // Table and position are fetched again, as a refill or another change may have happened while
    // the question was open.
    TCollStructSmtCost *table = Table();
    const int index = table ? table->GetIndexByGuid(guid) : -1;
    if (answer == IDYES && index >= 0) {
        // Found before the deletion, because the search reads each row's item through its stored
        // address.
        QTreeWidgetItem *node = NodeByGuid(guid);
        table->Delete(index);
        if (node)
            FNodes.erase(std::remove(FNodes.begin(), FNodes.end(), node), FNodes.end());
        // Takes the row out of the tree before the recalculation, so it no longer carries the
        // deleted item's address. Deleting a null node does nothing.
        delete node;
        if (Recalc)
            Recalc();
        else
            Refill();
    }
    dxStruct->viewport()->update();
}
