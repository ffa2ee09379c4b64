/*
 * Shows a print pack as a two-level tree and drives its batch and preview runs. TReportPack owns
 * the data. The item model maps its flat table to tree positions, the delegate turns clicks into
 * dialog calls, and the dialog copies its boxes into the pack's options before each run. Edits go
 * to the pack first; its OnChanged callback leads to ShowState, which repaints the grid and
 * updates footers and buttons. SetProject has to come before a batch run, since PrintSelected does
 * nothing without a project.
 */
#include "UfmReportPackDlg.h"

#include "RepReport.h"
#include "Translation.h"
#include "UConstStr.h"
#include "UFReportCore.h"
#include "UfmFReport.h"
#include "UfmReportPackProgress.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

// Points to a dialog on the stack of DoPacketPrintOn, so it is valid only while that dialog's
// exec() runs.
TfmReportPackDlg *fmReportPackDlg = nullptr;

namespace {

// The values are the model's column numbers and the header's section numbers. pcCount must stay
// last because columnCount and the repaint ranges are computed from it.
enum TPackColumn : int { pcPrint, pcType, pcFormName, pcNum, pcName, pcSumm, pcPreview, pcCount };

// The width of the button at the right edge of a form-name cell.
constexpr int PackFormButtonWidth = 18;

} // namespace

// The table as a tree: the contract price and the summary estimate at the
// top, the estimates under the summary.
class TReportPackItemModel : public QAbstractItemModel {
public:
    // The pack is held by reference, so data() shows its current values without a copy that has to
    // be kept in step.
    explicit TReportPackItemModel(TReportPack &pack, QObject *parent) : QAbstractItemModel(parent), FPack(pack) {}

    // Rebuilds the position lists from the table. For rows of price, summary, estimate, estimate
    // it gives FTop = {0, 1}, FSummaryTop = 1 and FChildren = {2, 3}. The reset makes the view
    // drop its expanded state and current item, so the caller has to restore both.
    void Reload()
    {
        beginResetModel();
        FTop.clear();
        FChildren.clear();
        FSummaryTop = -1;
        for (int i = 0; i < FPack.Table.Count(); ++i) {
            const TReportPackRow &r = FPack.Table.Row(i);
            // Only estimates go to the second level; a row of any other type lands at the top.
            if (r.mteTypeSmeta != PackRowSmeta) {
                // The size is read before push_back, so it is the position this row is about to
                // take in FTop. With several summary rows the last one becomes the parent.
                if (r.mteTypeSmeta == PackRowSummary)
                    FSummaryTop = int(FTop.size());
                FTop.push_back(i);
            } else {
                // Estimates are reachable only through a summary row; while FSummaryTop is -1 they
                // stay out of the tree.
                FChildren.push_back(i);
            }
        }
        endResetModel();
    }
    // Repaints every row after the table changed in place.
    void Refresh()
    {
        // With an empty list the last row would be -1 and the range would have no valid corner.
        if (!FTop.empty())
            emit dataChanged(index(0, 0), index(int(FTop.size()) - 1, pcCount - 1));
        // The children need a signal of their own, because both corners of a dataChanged range
        // must have the same parent.
        if (FSummaryTop >= 0 && !FChildren.empty()) {
            const QModelIndex parent = index(FSummaryTop, 0);
            emit dataChanged(index(0, 0, parent), index(int(FChildren.size()) - 1, pcCount - 1, parent));
        }
        // The tick column's title picture depends on the ticks, so the header is repainted
        // together with the rows.
        emit headerDataChanged(Qt::Horizontal, pcPrint, pcPrint);
    }

    // Translates a tree position to a row number of the pack's table, the reverse of IndexOf. With
    // FTop = {0, 1} and FChildren = {2, 3}, the second child gives 3. An invalid index or a
    // position past the end gives -1.
    int TableRow(const QModelIndex &index) const
    {
        if (!index.isValid())
            return -1;
        if (index.internalId() == 0)
            return index.row() < int(FTop.size()) ? FTop[size_t(index.row())] : -1;
        return index.row() < int(FChildren.size()) ? FChildren[size_t(index.row())] : -1;
    }
    // Searches the top level and then the children, so the cost grows with the table. A row that
    // is not in the tree gives an invalid index, which callers have to test.
    QModelIndex IndexOf(int tableRow, int column = 0) const
    {
        for (int i = 0; i < int(FTop.size()); ++i)
            if (FTop[size_t(i)] == tableRow)
                return index(i, column);
        for (int i = 0; i < int(FChildren.size()); ++i)
            if (FChildren[size_t(i)] == tableRow && FSummaryTop >= 0)
                return index(i, column, index(FSummaryTop, 0));
        return QModelIndex();
    }

    // The internal id stores only the level, 0 for the top and 1 for a child. That is enough
    // because a single top row can have children; a second parent would need more than this flag.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        if (!parent.isValid())
            return row >= 0 && row < int(FTop.size()) ? createIndex(row, column, quintptr(0)) : QModelIndex();
        if (parent.internalId() == 0 && parent.row() == FSummaryTop && row >= 0 && row < int(FChildren.size()))
            return createIndex(row, column, quintptr(1));
        return QModelIndex();
    }
    // The parent is given in column 0, the column under which rowCount reports children.
    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid() || child.internalId() == 0 || FSummaryTop < 0)
            return QModelIndex();
        return createIndex(FSummaryTop, 0, quintptr(0));
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (!parent.isValid())
            return int(FTop.size());
        // Only column 0 carries children, as Qt views expect. A missing summary (-1) matches no
        // valid parent row.
        if (parent.internalId() == 0 && parent.column() == 0 && parent.row() == FSummaryTop)
            return int(FChildren.size());
        return 0;
    }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return pcCount; }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // This flag lets the standard delegate turn a click on the box into a setData call with
        // CheckStateRole.
        if (index.column() == pcPrint)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int row = TableRow(index);
        // TableRow's -1 is stopped here, before the table is read.
        if (!FPack.Table.Has(row))
            return QVariant();
        const TReportPackRow &r = FPack.Table.Row(row);
        switch (role) {
        case Qt::CheckStateRole:
            return index.column() == pcPrint ? QVariant(r.mtePrint ? Qt::Checked : Qt::Unchecked) : QVariant();
        case Qt::DisplayRole:
            switch (index.column()) {
            case pcType: return r.mteType;
            case pcFormName: return r.mteFormName;
            case pcNum: return r.mteNum;
            case pcName: return r.mteName;
            case pcSumm: return FormatFloat(FPack.FFmtSum, r.mteSumm);
            default: return QVariant();
            }
        case Qt::TextAlignmentRole:
            return index.column() == pcSumm ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        case Qt::FontRole:
            if (r.mteTypeSmeta == PackRowDogCena || r.mteTypeSmeta == PackRowSummary) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return QVariant();
        // The contract price row gets the tooltip colour from the application palette, so it
        // follows the user's theme.
        case Qt::BackgroundRole:
            if (r.mteTypeSmeta == PackRowDogCena)
                return QApplication::palette().toolTipBase();
            return QVariant();
        case Qt::ToolTipRole:
            return index.column() == pcPreview ? QVariant(Tr(QStringLiteral("Предварительный просмотр сметы")))
                                               : QVariant();
        default:
            return QVariant();
        }
    }

    // Only the tick can be changed through the model. No dataChanged is emitted here; the repaint
    // comes from Refresh, called by ShowState when the pack reports a change.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole || index.column() != pcPrint)
            return false;
        FPack.SetPrint(TableRow(index), value.toInt() == Qt::Checked);
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return QVariant();
        if (role == Qt::DecorationRole && section == pcPrint)
            return TitlePixmap();
        if (role == Qt::ToolTipRole && section == pcPreview)
            return Tr(QStringLiteral("Предварительный просмотр сметы"));
        if (role != Qt::DisplayRole)
            return QVariant();
        switch (section) {
        case pcPrint: return Tr(QStringLiteral("Выбор для печати"));
        case pcType: return Tr(QStringLiteral("Тип сметы"));
        case pcFormName: return Tr(QStringLiteral("Печатать по форме"));
        case pcNum: return Tr(QStringLiteral("№"));
        case pcName: return Tr(QStringLiteral("Наименование"));
        case pcSumm: return Tr(QStringLiteral("Всего с начислениями"));
        case pcPreview: return Tr(QStringLiteral("Предвари- тельный просмотр"));
        default: return QVariant();
        }
    }

private:
    // The tick column's title: none, all or some ticked.
    QPixmap TitlePixmap() const
    {
        QPixmap pixmap(14, 14);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setPen(QApplication::palette().color(QPalette::Text));
        painter.drawRect(1, 1, 11, 11);
        // A value of 1 draws a tick and 2 a filled square; any other value leaves the box empty.
        if (FPack.TitlePicture == 1) {
            painter.drawLine(3, 7, 5, 10);
            painter.drawLine(5, 10, 10, 3);
        } else if (FPack.TitlePicture == 2) {
            painter.fillRect(4, 4, 6, 6, QApplication::palette().color(QPalette::Text));
        }
        return pixmap;
    }

    TReportPack &FPack;
    // Table row numbers of the top-level rows, indexed by their position in the tree.
    std::vector<int> FTop;
    // Table row numbers of the estimates, indexed by their position under the summary.
    std::vector<int> FChildren;
    // Position of the summary in FTop, not its table row; -1 when the table has none.
    int FSummaryTop = -1;
};

namespace {

// The form-name cell's button and the preview button.
class TReportPackDelegate : public QStyledItemDelegate {
public:
    // The dialog is the parent because a Qt view does not take ownership of its delegate.
    TReportPackDelegate(TfmReportPackDlg &dialog, TReportPackItemModel &model)
        : QStyledItemDelegate(&dialog), FDialog(dialog), FModel(model)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The preview cell is nothing but a button, so the standard painting is skipped.
        if (index.column() == pcPreview) {
            QStyleOptionButton button;
            button.rect = option.rect.adjusted(2, 1, -2, -1);
            button.text = QStringLiteral("...");
            // Row numbers repeat on the two levels, so the parent is compared too. Otherwise
            // pressing the button of the first top row would also sink that of the first estimate.
            button.state = QStyle::State_Enabled | (FPressedRow == index.row() && FPressedParent == index.parent()
                                                        ? QStyle::State_Sunken
                                                        : QStyle::State_Raised);
            QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
            return;
        }
        // The standard cell is painted first, so that the form button lies on top of its text and
        // background.
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() == pcFormName && !index.data().toString().trimmed().isEmpty()) {
            QStyleOptionButton button;
            button.rect = ButtonRect(option.rect);
            button.text = QStringLiteral("▾");
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
        }
    }

    // Works like a button: the press is remembered, and the action runs only when the release
    // comes in the same cell. Other events go on to the standard delegate, which handles the tick
    // boxes.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (index.column() == pcFormName || index.column() == pcPreview) {
            // The cast is made before the type is known, so the pointer may be used only after the
            // event type has been tested, as both conditions below do.
            auto *mouse = static_cast<QMouseEvent *>(event);
            const int row = FModel.TableRow(index);
            if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                if (index.column() == pcPreview) {
                    FPressedRow = index.row();
                    FPressedParent = index.parent();
                } else if (ButtonRect(option.rect).contains(mouse->position().toPoint())) {
                    // The press must hit the button itself; for the release it is enough to be in
                    // the form-name cell of the same row.
                    FButtonDown = row;
                }
            } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
                const bool preview = index.column() == pcPreview && FPressedRow == index.row() &&
                                     FPressedParent == index.parent();
                const bool form = index.column() == pcFormName && FButtonDown == row;
                // Both marks are cleared before the action, because the menu and the report window
                // can handle further events before the call returns. A pressed row of -1 matches
                // no cell, so FPressedParent can keep its old value.
                FPressedRow = -1;
                FButtonDown = -1;
                if (preview)
                    FDialog.PreviewRow(row);
                else if (form)
                    FDialog.ShowFormMenu(row);
                return preview || form;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    // Used for both painting and hit testing, so the drawn and the clickable areas agree. A cell
    // 100 wide and 20 high at 0,0 has right() = 99, which gives x = 82, y = 1, width 17 and height
    // 18, one pixel clear of the edges.
    static QRect ButtonRect(const QRect &cell)
    {
        return QRect(cell.right() - PackFormButtonWidth + 1, cell.top() + 1, PackFormButtonWidth - 1, cell.height() - 2);
    }

    TfmReportPackDlg &FDialog;
    TReportPackItemModel &FModel;
    // A table row number, unique over both levels, so it needs no parent beside it.
    int FButtonDown = -1;
    // A row within its parent, meaningful only together with FPressedParent.
    int FPressedRow = -1;
    QPersistentModelIndex FPressedParent;
};

} // namespace

// Builds the grid, the footer, the options and the buttons, then attaches the pack's callbacks.
// The callbacks come last because ShowState uses the labels, boxes and buttons without testing
// them.
TfmReportPackDlg::TfmReportPackDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmReportPackDlg"));
    setWindowTitle(Tr(QStringLiteral("Пакетная печать")));
    resize(900, 560);
    auto *layout = new QVBoxLayout(this);

    FModel = new TReportPackItemModel(FPack, this);
    DBGridEh1 = new QTreeView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(FModel);
    DBGridEh1->setItemDelegate(new TReportPackDelegate(*this, *FModel));
    DBGridEh1->setAlternatingRowColors(true);
    QPalette palette = DBGridEh1->palette();
    palette.setColor(QPalette::AlternateBase, QColor(228, 236, 247));
    DBGridEh1->setPalette(palette);
    DBGridEh1->setUniformRowHeights(true);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Turns off cell editors only; ticks still work, since the delegate handles their clicks
    // itself.
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->header()->setSectionsClickable(true);
    DBGridEh1->header()->setStretchLastSection(false);
    DBGridEh1->header()->setSectionResizeMode(pcName, QHeaderView::Stretch);
    // Lets eventFilter see Space and Insert before the tree does.
    DBGridEh1->installEventFilter(this);
    connect(DBGridEh1->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == pcPrint)
            FPack.TitleClick();
    });
    layout->addWidget(DBGridEh1, 1);

    auto *footer = new QHBoxLayout;
    lbPrintCount = new QLabel(this);
    lbPrintCount->setObjectName(QStringLiteral("lbPrintCount"));
    lbItogo = new QLabel(this);
    lbItogo->setObjectName(QStringLiteral("lbItogo"));
    footer->addWidget(lbPrintCount);
    footer->addStretch();
    footer->addWidget(lbItogo);
    layout->addLayout(footer);

    auto box = [this](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cbPrintPageN = box("cbPrintPageN", Tr(QStringLiteral("Печатать номера страниц")));
    cbPrintPageN->setChecked(true);
    cbSequentiallyNP = box("cbSequentiallyNP", Tr(QStringLiteral("Сквозная нумерация.  Начинать с")));
    seStartNPage = new QSpinBox(this);
    seStartNPage->setObjectName(QStringLiteral("seStartNPage"));
    seStartNPage->setRange(1, 999999);
    seStartNPage->setValue(1);
    cbPrintContents = box("cbPrintContents", Tr(QStringLiteral("Печатать ")) + QLatin1Char('"') +
                                                 Tr(QStringLiteral("Содержание")) + QLatin1Char('"'));
    cbPrintFromNewSheet =
        box("cbPrintFromNewSheet", Tr(QStringLiteral("Начинать смету с нового листа (для двусторонней печати)")));
    cbSheetNameXlsx = box("cbSheetNameXlsx",
                          Tr(QStringLiteral("При экспорте в Excel для имени листа использовать наименование сметы")));
    cbPrintSmetZero = box("cbPrintSmetZero", Tr(QStringLiteral("Печатать нулевые сметы")));
    cbPrintSmetZeroKoef =
        box("cbPrintSmetZeroKoef", Tr(QStringLiteral("Печатать нулевые сметы с поправочными коэффициентами")));
    auto *options = new QGridLayout;
    auto *numbering = new QHBoxLayout;
    numbering->addWidget(cbSequentiallyNP);
    numbering->addWidget(seStartNPage);
    numbering->addStretch();
    options->addWidget(cbPrintPageN, 0, 0);
    options->addLayout(numbering, 1, 0);
    options->addWidget(cbPrintContents, 2, 0);
    options->addWidget(cbPrintFromNewSheet, 3, 0);
    options->addWidget(cbSheetNameXlsx, 0, 1);
    options->addWidget(cbPrintSmetZero, 1, 1);
    options->addWidget(cbPrintSmetZeroKoef, 2, 1);
    layout->addLayout(options);
    // Connected after cbPrintPageN got its initial tick. Earlier, that tick's signal would run
    // ShowState while bbPrint is still null.
    connect(cbPrintPageN, &QCheckBox::toggled, this, [this] { ShowState(); });
    connect(cbSequentiallyNP, &QCheckBox::toggled, this, [this] { ShowState(); });
    connect(cbPrintSmetZero, &QCheckBox::toggled, this, [this] { ZeroBoxChanged(cbPrintSmetZero); });
    connect(cbPrintSmetZeroKoef, &QCheckBox::toggled, this, [this] { ZeroBoxChanged(cbPrintSmetZeroKoef); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bbPrint = new QPushButton(Tr(QStringLiteral("Печать")), this);
    bbPrint->setObjectName(QStringLiteral("bbPrint"));
    bbPrint->setDefault(true);
    bbExit = new QPushButton(Tr(QStringLiteral("Выход")), this);
    bbExit->setObjectName(QStringLiteral("bbExit"));
    buttons->addWidget(bbPrint);
    buttons->addWidget(bbExit);
    layout->addLayout(buttons);
    connect(bbPrint, &QPushButton::clicked, this, [this] { PrintSelected(); });
    connect(bbExit, &QPushButton::clicked, this, &QDialog::reject);

    // The lambda holds this dialog's address, so the destructor takes it back.
    FPack.OnChanged = [this] { ShowState(); };
    // Pending events can include clicks on this dialog, which is one reason PrintSelected and
    // PreviewRow test FPrinting before they start.
    FPack.ProcessMessages = [] { QApplication::processEvents(); };
    FPack.OnLoadError = [](const QString &) {
        QVMessageBox(Tr(QStringLiteral("Ошибка загрузки отчета")), ProgramName, MB_ICONERROR);
    };
    // The default viewer, which can be replaced from outside. It gets a reference to a window that
    // is destroyed right after the call, so a replacement must not keep it.
    ShowReportWindow = [](TfmFReport &window, bool packet) { window.ShowReport(packet, nullptr); };
    ShowState();
}

TfmReportPackDlg::~TfmReportPackDlg()
{
    // Stops the pack from calling ShowState on a dialog that is being torn down.
    FPack.OnChanged = nullptr;
    if (fmReportPackDlg == this)
        fmReportPackDlg = nullptr;
}

// The order matters: the pack fills its table, Reload maps it, the tree is expanded again after
// the reset, and only then are the columns measured. The name column is skipped because it
// stretches.
void TfmReportPackDlg::SetProject(TCollSmetaDocument *project)
{
    FPack.SetProject(project);
    FModel->Reload();
    DBGridEh1->expandAll();
    for (int c = 0; c < pcCount; ++c)
        if (c != pcName)
            DBGridEh1->resizeColumnToContents(c);
    ShowCurrentRow();
    ShowState();
}

void TfmReportPackDlg::ShowCurrentRow()
{
    const QModelIndex index = FModel->IndexOf(FPack.Table.RecNo);
    // When the table's current row has no place in the tree, the grid's selection stays as it was.
    if (index.isValid())
        DBGridEh1->setCurrentIndex(index);
}

int TfmReportPackDlg::CurrentRow() const { return FModel->TableRow(DBGridEh1->currentIndex()); }

// Copies the boxes as they stand, enabled or not. With page numbers off, SequentiallyNP can still
// be true if its box kept the tick.
void TfmReportPackDlg::ReadOptions()
{
    TReportPackOptions &o = FPack.Options;
    o.PrintPageN = cbPrintPageN->isChecked();
    o.SequentiallyNP = cbSequentiallyNP->isChecked();
    o.StartNPage = seStartNPage->value();
    o.PrintContents = cbPrintContents->isChecked();
    o.PrintFromNewSheet = cbPrintFromNewSheet->isChecked();
    o.SheetNameXlsx = cbSheetNameXlsx->isChecked();
    o.PrintSmetZero = cbPrintSmetZero->isChecked();
    o.PrintSmetZeroKoef = cbPrintSmetZeroKoef->isChecked();
}

void TfmReportPackDlg::ShowState()
{
    // Covers a call made before the model exists.
    if (!FModel)
        return;
    FModel->Refresh();
    lbPrintCount->setText(FPack.PrintFooter);
    lbItogo->setText(FPack.NameFooter);
    // Printing stays off during a run, even if the pack has documents to print.
    bbPrint->setEnabled(FPack.PrintEnabled && !FPack.FPrinting);
    cbSequentiallyNP->setEnabled(cbPrintPageN->isChecked());
    // The start number needs both boxes. Clearing the page-number box disables it although the
    // numbering box keeps its tick.
    seStartNPage->setEnabled(cbPrintPageN->isChecked() && cbSequentiallyNP->isChecked());
}

// Keeps the two zero-estimate boxes from being ticked together; both may be clear. Ticking
// cbPrintSmetZeroKoef clears cbPrintSmetZero, whose own toggled signal comes back here and stops
// at the guard.
void TfmReportPackDlg::ZeroBoxChanged(QCheckBox *changed)
{
    if (FZeroGuard || !changed->isChecked())
        return;
    FZeroGuard = true;
    (changed == cbPrintSmetZero ? cbPrintSmetZeroKoef : cbPrintSmetZero)->setChecked(false);
    FZeroGuard = false;
}

// Runs the batch into one hidden report window, shows it if the pack says so, and then brings the
// grid back in line with the pack.
void TfmReportPackDlg::PrintSelected()
{
    if (FPack.FPrinting || !FPack.Project())
        return;
    ReadOptions();
    const int current = CurrentRow();
    // Hands the grid's selection to the table. After the run ShowCurrentRow goes the other way,
    // from RecNo to the grid.
    if (current >= 0)
        FPack.Table.RecNo = current;
    const std::unique_ptr<TfmReportPackProgress> progress =
        fmReportPackProgressDlg(this, Tr(QStringLiteral("Пакетная печать")), QString(), 0, FPack.FPrintCnt);
    std::unique_ptr<TfmFReport> window(CreateClassfmFReport(this));
    // Keeps the grid from repainting while events are handled during the run; it must be switched
    // on again before the Refresh below.
    DBGridEh1->setUpdatesEnabled(false);
    window->SetPrintDocOptEnable(false);
    const bool show = FPack.PrintSelected(window->Core(), progress.get());
    // The progress window goes away before the report window opens over the dialog.
    progress->hide();
    DBGridEh1->setUpdatesEnabled(true);
    FModel->Refresh();
    if (show)
        ShowReportWindow(*window, true);
    // The window is a child of the dialog, but it is destroyed here so that report windows do not
    // pile up until the dialog closes.
    window.reset();
    ShowCurrentRow();
    ShowState();
}

void TfmReportPackDlg::PreviewRow(int row)
{
    // Refuses a second preview while one is open, a preview during a batch run, and a row the
    // table does not have.
    if (FPrintPreviewExecuting || FPack.FPrinting || !FPack.Table.Has(row))
        return;
    FPrintPreviewExecuting = true;
    ReadOptions();
    // PrintCurrentSmeta takes no row argument, so the row is made the table's current one first.
    FPack.Table.RecNo = row;
    std::unique_ptr<TfmFReport> window(CreateClassfmFReport(this));
    TFReportCore &core = window->Core();
    FPack.PreparePreview(core);
    if (FPack.PrintCurrentSmeta(core, core.Report1())) {
        // The callback captures a bare pointer, valid only until window.reset() below.
        TfmFReport *w = window.get();
        if (TReportParam *model = core.ClassPrintFR())
            model->OnReportApply = [w] { w->ApplyParam(); };
        ShowReportWindow(*window, false);
    }
    window.reset();
    // Any new early return after the flag is set must clear it too, or previews stay blocked for
    // the rest of the dialog's life.
    FPrintPreviewExecuting = false;
    ShowState();
}

// Builds the menu afresh on each call, so the check marks show the present choice. Each action
// carries the form's tag, and that tag, not the menu position, goes back to ChooseForm.
void TfmReportPackDlg::ShowFormMenu(int row)
{
    const std::vector<TReportPackForm> items = FPack.FormMenu(row);
    if (items.empty())
        return;
    QMenu pmPrnForm(this);
    pmPrnForm.setObjectName(QStringLiteral("pmPrnForm"));
    for (const TReportPackForm &item : items) {
        QAction *a = pmPrnForm.addAction(item.Caption);
        a->setCheckable(true);
        a->setChecked(item.Checked);
        a->setData(item.Tag);
    }
    const QModelIndex cell = FModel->IndexOf(row, pcFormName);
    const QRect rect = DBGridEh1->visualRect(cell);
    // visualRect gives viewport coordinates, so the viewport does the mapping; the tree's own
    // origin would be off by the header's height. Closing the menu without a choice returns null
    // and leaves the form unchanged.
    QAction *chosen = pmPrnForm.exec(DBGridEh1->viewport()->mapToGlobal(rect.bottomLeft()));
    if (chosen)
        FPack.ChooseForm(row, chosen->data().toInt());
}

bool TfmReportPackDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int row = CurrentRow();
        if (key->key() == Qt::Key_Space && row >= 0) {
            FPack.TogglePrint(row);
            // Consumes the key. Passed on to the tree, Space on the tick column would toggle the
            // box a second time.
            return true;
        }
        if (key->key() == Qt::Key_Insert && row >= 0) {
            FPack.TogglePrint(row);
            // Follows the visible order across levels: from an expanded summary it goes to the
            // first estimate. On the last row the selection stays.
            const QModelIndex next = DBGridEh1->indexBelow(DBGridEh1->currentIndex());
            if (next.isValid())
                DBGridEh1->setCurrentIndex(next);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Accepting, rejecting and the window's close button all end here, so one override covers every
// way exec() finishes.
void TfmReportPackDlg::done(int result)
{
    // The project's totals are again those of all its estimates.
    FPack.RestoreProjectTotals();
    QDialog::done(result);
}

void DoPacketPrintOn(QWidget *owner, TCollSmetaDocument *project, const QString &guid)
{
    if (!project)
        return;
    TfmReportPackDlg dialog(owner);
    dialog.SetProject(project);
    // When the key is not found, the row selected by SetProject stays current.
    if (dialog.Pack().Table.Locate(guid))
        dialog.ShowCurrentRow();
    const QString error = dialog.Pack().FErrorString;
    if (!error.isEmpty() &&
        QVMessageBox(error + QLatin1Char('\n') + Tr(QStringLiteral("Продолжить печать документа?")), ProgramName,
                     MB_YESNO | MB_ICONWARNING) != IDYES) {
        // exec() has not run, so done() will not be called and the totals are restored by hand.
        dialog.Pack().RestoreProjectTotals();
        return;
    }
    fmReportPackDlg = &dialog;
    dialog.exec();
    fmReportPackDlg = nullptr;
}
