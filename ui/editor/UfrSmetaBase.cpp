/*
 * Shows one estimate as a tree of lines with a footer of totals, above a splitter pane of pages
 * for the focused line, and turns keys, menu commands and cell edits into changes of those lines.
 * The owner gives the project and estimate through SetDocument and then calls LoadSmeta, which
 * fills the model, restores the open sections and focuses a row. Moving to another row goes
 * through NodeChanged and UpdateRasc, which refresh the pages first and then take the action
 * states from them. An edited cell travels from the delegate to CellEdited, which changes the
 * line, recalculates the project and redraws. FLoading silences the tree's signals while code
 * moves the focus or expands rows, and FRowHeights caches measured heights, so a change of text or
 * width has to clear it.
 */
#include "UfrSmetaBase.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassCollRascenkaParent.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UClassRascenkaParent.h"
#include "UClassRascenkaRazdel.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UEditorSeam.h"
#include "UParamsDef.h"
#include "UQVClipboard.h"
#include "URascClipboard.h"
#include "URascLineOps.h"
#include "USmetaBaseCells.h"
#include "USmetaBaseObem.h"
#include "USmetaBaseTreeModel.h"
#include "UfmDopZatrati.h"
#include "UfmEditDB.h"
#include "UfmFormulaAdd.h"
#include "UfmSelectColors.h"
#include "UfrRascPages.h"
#include "UNormBaseHost.h"
#include "UdmData.h"
#include "Util.h"
#include "UtilWidgets.h"
#include "fmKoeffB0U.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>
#include <unordered_map>

namespace {

// Stands for "no colour of its own": paint starts from it and keeps the palette colour when the
// line has no ShowAttrib or its stored colour equals this value.
constexpr int clNone = 0x1FFFFFFF;

bool IsOneOf(int kind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// A stored colour (0x00BBGGRR, or a system colour of the interface).
QColor ToQColor(int32_t c, const QPalette &pal)
{
    // The two system colours are resolved through the palette given, so they follow the interface
    // theme. Other values are split by bytes with red lowest: 0x00FF8000 gives red 0, green 128,
    // blue 255.
    if (c == clWindow)
        return pal.color(QPalette::Base);
    if (c == clWindowText)
        return pal.color(QPalette::Text);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Packs the bytes in the order ToQColor reads them, red lowest: red 0, green 128, blue 255 gives
// 0x00FF8000. Alpha is dropped.
int32_t FromQColor(const QColor &c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// The row picture and the state picture of a line (indexes of Pictures()).
int RowPicture(TRascenkaParent &line)
{
    // Being left out of the calculation wins over having a remark: such a line of these types
    // shows picture 7 even if its Prim text is filled. For other types the exclusion is not
    // pictured here.
    if (!line.GetIsCalculate() && IsOneOf(line.ClassType, {tpBase, tpTextPos, tpN2, tpObserveNew, tpBaseAx}))
        return 7;
    return line.GetPrim().trimmed().isEmpty() ? 0 : 9;
}

int StatePicture(TRascenkaParent &line)
{
    switch (line.ClassType) {
    case tpNote: return 1;
    case tpTextPos: return 2;
    case tpRazdel: {
        // The folder follows the section's stored Expanded flag, not the view. The two agree
        // because storeExpanded writes the flag whenever the user opens or closes a section.
        auto *section = dynamic_cast<TRascenkaRazdel *>(&line);
        return section && section->Expanded ? 6 : 5;
    }
    case tpCalc:
    case tpCalcObserveNew: return 11;
    default:
        return line.InExpedition && vzKamerGroup.Contains(line.get_VidZatratVal()) ? 10 : 0;
    }
}

// The pictures of the rows; 0 draws nothing.
QIcon Picture(int index)
{
    const QStyle *s = QApplication::style();
    switch (index) {
    case 1:
    case 9: return s->standardIcon(QStyle::SP_FileDialogInfoView);
    case 2: return s->standardIcon(QStyle::SP_FileIcon);
    case 5: return s->standardIcon(QStyle::SP_DirClosedIcon);
    case 6: return s->standardIcon(QStyle::SP_DirOpenIcon);
    case 7: return s->standardIcon(QStyle::SP_DialogCancelButton);
    case 10: return s->standardIcon(QStyle::SP_DriveNetIcon);
    case 11: return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    case 12: return s->standardIcon(QStyle::SP_MessageBoxWarning);
    default: return {};
    }
}

// The basis-code cell: the code in the print language and, in developer
// mode, the analytic variables the line sums into.
QString ObosnovCellText(TRascenkaParent &line, int lang)
{
    // Both paint and RowHeight take the text from here. They have to agree: the variables add
    // three lines or more to the cell, and a row measured without them would cut them off.
    QString text = line.GetObosnovShifr(lang);
    if (flDevelMode && line.AVars && (!line.AVars->FVar_Basis.isEmpty() || !line.AVars->FVar_Rinok.isEmpty()))
        text += QLatin1Char('\n') + Tr(QStringLiteral("Имя переменной:")) + QLatin1Char('\n') +
                line.AVars->GetVar_BasisString() + QLatin1Char('\n') + line.AVars->GetVar_RinokString();
    return text;
}

} // namespace

// The footer row under the tree: bold texts under the characteristic,
// basis and cost columns, following the header's sections.
class TSmetaBaseFooter : public QWidget {
public:
    TSmetaBaseFooter(QTreeView *tree, QWidget *parent) : QWidget(parent), FTree(tree)
    {
        setObjectName(QStringLiteral("dxDocFooter"));
        QFont f = font();
        // The bold font has to be set before the height is taken, because fontMetrics() measures
        // the widget's current font.
        f.setBold(true);
        setFont(f);
        setFixedHeight(fontMetrics().height() + 8);
    }
    // Indexed by model column and filled by UpdateFooter; a column with an empty text is skipped
    // in painting.
    QString Texts[TSmetaBaseTreeModel::ColumnCount];

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        QHeaderView *h = FTree->header();
        // Header positions count from the tree's viewport, while the footer paints from its own
        // left edge, so the distance between the two is added. With the viewport 1 pixel to the
        // right, a section at 64 that is 99 wide gets its text from 68 with a width of 93.
        const int dx = FTree->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
        p.setPen(palette().color(QPalette::ButtonText));
        for (int c = 0; c < TSmetaBaseTreeModel::ColumnCount; ++c) {
            if (h->isSectionHidden(c) || Texts[c].isEmpty())
                continue;
            const QRect r(dx + h->sectionViewportPosition(c) + 3, 0, h->sectionSize(c) - 6, height());
            const Qt::Alignment a =
                c == TSmetaBaseTreeModel::colHaracter ? Qt::AlignLeft : Qt::Alignment(Qt::AlignRight);
            p.drawText(r, int(a | Qt::AlignVCenter), Texts[c]);
        }
    }

private:
    QTreeView *FTree;
};

// Draws the cells as the estimator expects them (colours of the line, bold
// sections, grey excluded lines, pictures) and opens the editors.
class TSmetaBaseDelegate : public QStyledItemDelegate {
public:
    TSmetaBaseDelegate(TfrSmetaBase &frame, TSmetaBaseTreeModel &model)
        : QStyledItemDelegate(&frame), FFrame(frame), FModel(model)
    {
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QTreeView *tree = FFrame.Tree();
        const QPalette &pal = tree->palette();
        TRascenkaParent *line = FModel.LineAt(index);
        const bool selected = opt.state & QStyle::State_Selected;
        const bool focusedCell = index == tree->currentIndex();
        // The colours are settled in order of strength: the focused cell, then a section that is
        // not selected, then a selected row, then an ordinary row. The starting values are also
        // what a row without a line, such as an additional cost, is drawn with.
        QColor back = selected ? pal.color(QPalette::Inactive, QPalette::Highlight) : pal.color(QPalette::Base);
        QColor text = selected ? pal.color(QPalette::Inactive, QPalette::HighlightedText) : pal.color(QPalette::Text);
        if (focusedCell) {
            back = pal.color(QPalette::Active, QPalette::Highlight);
            text = pal.color(QPalette::Active, QPalette::HighlightedText);
        } else if (line) {
            int32_t lineText = clNone, lineBack = clNone;
            if (line->ShowAttrib) {
                lineText = line->ShowAttrib->GetTextColor();
                lineBack = line->ShowAttrib->GetBackColor();
            }
            // A section has its own palette pair as the ground. The line's stored colours replace
            // it only when they are real ones, neither clNone nor the default window colours.
            if (line->ClassType == tpRazdel && !selected) {
                back = pal.color(QPalette::ToolTipBase);
                text = pal.color(QPalette::ToolTipText);
                if (lineText != clNone && lineText != clWindowText)
                    text = ToQColor(lineText, pal);
                if (lineBack != clNone && lineBack != clWindow)
                    back = ToQColor(lineBack, pal);
            } else if (selected) {
                // In a selected row the line's own colours stay visible except in the column of
                // the current cell, which keeps the inactive highlight. This lets the estimator
                // see both the selection and the colouring.
                if (index.column() != tree->currentIndex().column()) {
                    if (lineText != clNone && lineText != clWindowText)
                        text = ToQColor(lineText, pal);
                    if (lineBack != clNone && lineBack != clWindow)
                        back = ToQColor(lineBack, pal);
                }
            } else {
                if (lineText != clNone && lineText != clWindowText)
                    text = ToQColor(lineText, pal);
                if (lineBack != clNone && lineBack != clWindow)
                    back = ToQColor(lineBack, pal);
                // Comes after the stored text colour so that grey wins on an excluded line; its
                // background colour stays. Sections and selected rows do not reach this branch.
                if (!line->get_IsCalculate())
                    text = pal.color(QPalette::Disabled, QPalette::Text);
            }
        }
        // The cell is painted wholly here, without the base class's paint, so the background and
        // grid lines are drawn by hand. The painter is shared with the cells drawn after this one,
        // hence save and restore.
        p->save();
        p->fillRect(opt.rect, back);
        p->setPen(pal.color(QPalette::Midlight));
        p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
        p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
        if (index.column() == TSmetaBaseTreeModel::colIco) {
            // The remarks picture of the column, then the state and row
            // pictures of the node.
            int x = opt.rect.left() + 1;
            const bool remarks = line && !line->GetProbleList(FFrame.GetLangProj()).isEmpty();
            // A picture number of 0 takes no room, so the others close up to the left. Each
            // picture is 14 wide with a step of 15: a line with a warning and a remark has them at
            // offsets 1 and 16.
            for (int pic : {remarks ? 12 : 0, line ? StatePicture(*line) : 0, line ? RowPicture(*line) : 0}) {
                if (!pic)
                    continue;
                Picture(pic).paint(p, QRect(x, opt.rect.top() + 2, 14, 14));
                x += 15;
            }
        } else {
            p->setFont(opt.font);
            p->setPen(text);
            const QRect r = opt.rect.adjusted(3, 1, -3, -1);
            const QString shown = index.column() == TSmetaBaseTreeModel::colObosnov && line
                                      ? ObosnovCellText(*line, FFrame.GetLangProj())
                                      : opt.text;
            p->drawText(r, int(opt.displayAlignment) | Qt::TextWordWrap, shown);
        }
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only the width comes from the standard hint. The height is the frame's cached measure,
        // because the column texts wrap.
        return {QStyledItemDelegate::sizeHint(option, index).width(), FFrame.RowHeight(index)};
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Returning null is how a cell is kept read-only, and rows without a line are never
        // editable. The characteristic column gives a memo without asking the line; whether its
        // name may change is checked later, in CellEdited.
        TRascenkaParent *line = FModel.LineAt(index);
        if (!line)
            return nullptr;
        switch (index.column()) {
        case TSmetaBaseTreeModel::colObosnov:
            if (!CanEditObosnovCell(*line))
                return nullptr;
            break;
        case TSmetaBaseTreeModel::colEdIzm:
            if (!line->CanEditSize())
                return nullptr;
            break;
        case TSmetaBaseTreeModel::colObem:
            if (!line->CanEditObem())
                return nullptr;
            break;
        case TSmetaBaseTreeModel::colHaracter: {
            auto *memo = new QPlainTextEdit(parent);
            memo->setObjectName(QStringLiteral("dxDocHaracterEdit"));
            return memo;
        }
        default:
            return nullptr;
        }
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("dxDocEdit"));
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The editor is filled from the line itself, not from the drawn text, which for the basis
        // code depends on the print language and may carry the developer's variable names.
        TRascenkaParent *line = FModel.LineAt(index);
        if (!line)
            return;
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor)) {
            memo->setPlainText(line->NameUser);
            return;
        }
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit)
            return;
        switch (index.column()) {
        case TSmetaBaseTreeModel::colObosnov: edit->setText(line->GetObosnov()); break;
        case TSmetaBaseTreeModel::colEdIzm: edit->setText(line->GetSize()); break;
        case TSmetaBaseTreeModel::colObem: edit->setText(line->GetObem()); break;
        default: break;
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // Nothing is written to the model here: the text is handed to the frame's CellEdited,
        // which applies the rules, recalculates and shows messages.
        TRascenkaParent *line = FModel.LineAt(index);
        if (!line)
            return;
        QString text;
        if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
            text = memo->toPlainText();
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            text = edit->text();
        // The tree is rebuilt by the edit: after the editor has gone.
        const int column = index.column();
        // The text and column are copied because the editor and the index may be gone when the
        // call runs. The frame is the timer's context, so the call is dropped if the frame is
        // destroyed first, and the line is looked up again in case it has left the tree.
        QTimer::singleShot(0, &FFrame, [frame = &FFrame, line, column, text] {
            if (frame->TreeModel()->IndexOf(line).isValid())
                frame->CellEdited(line, column, text);
        });
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        QRect r = option.rect;
        // The memo is at least 60 pixels high and may cover the rows below: a row of 36 gets an
        // editor of 60, a row of 80 one of 80.
        if (qobject_cast<QPlainTextEdit *>(editor))
            r.setHeight(std::max(r.height(), 60));
        editor->setGeometry(r);
    }

private:
    TfrSmetaBase &FFrame;
    TSmetaBaseTreeModel &FModel;
};

TfrSmetaBase::TfrSmetaBase(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frSmetaBase"));
    Build();
}

TfrSmetaBase::~TfrSmetaBase()
{
    // The tree asks the frame for row heights while it goes: it goes while
    // the frame's members are still there, but no longer through its filter.
    dxDoc->viewport()->removeEventFilter(this);
    dxDoc->removeEventFilter(this);
    delete Splitter;
}

void TfrSmetaBase::Build()
{
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(12);
    setFont(f);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    layout->addWidget(Splitter);

    auto *top = new QWidget(Splitter);
    top->setObjectName(QStringLiteral("pnDoc"));
    top->setMinimumHeight(134);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    dxDoc = new QTreeView(top);
    dxDoc->setObjectName(QStringLiteral("dxDoc"));
    // The model is a child of the tree and goes with it, while the delegate below belongs to the
    // frame and so outlives the tree that draws through it.
    FModel = new TSmetaBaseTreeModel(dxDoc);
    dxDoc->setModel(FModel);
    FDelegate = new TSmetaBaseDelegate(*this, *FModel);
    dxDoc->setItemDelegate(FDelegate);
    dxDoc->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dxDoc->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A double click is left out on purpose of the triggers, as it opens the additional costs
    // dialog; Enter is added by eventFilter.
    dxDoc->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    dxDoc->setUniformRowHeights(false);
    dxDoc->setAllColumnsShowFocus(true);
    dxDoc->setContextMenuPolicy(Qt::CustomContextMenu);
    dxDoc->setAlternatingRowColors(false);
    dxDoc->setIndentation(10);
    dxDoc->installEventFilter(this);
    dxDoc->viewport()->installEventFilter(this);
    QHeaderView *h = dxDoc->header();
    h->setStretchLastSection(false);
    h->setSectionsMovable(false);
    // Starting widths in the order of the model's columns. The loop reads ColumnCount entries, so
    // a new column needs a width here. The value of the stretched column is replaced at layout.
    const int widths[] = {64, 42, 99, 307, 69, 72, 95, 80};
    for (int c = 0; c < TSmetaBaseTreeModel::ColumnCount; ++c)
        h->resizeSection(c, widths[c]);
    h->setSectionResizeMode(TSmetaBaseTreeModel::colIco, QHeaderView::Fixed);
    h->setSectionResizeMode(TSmetaBaseTreeModel::colHaracter, QHeaderView::Stretch);
    h->setMinimumSectionSize(16);
    topLayout->addWidget(dxDoc);
    FFooter = new TSmetaBaseFooter(dxDoc, top);
    topLayout->addWidget(FFooter);
    Splitter->addWidget(top);

    pcRasc = new QWidget(Splitter);
    pcRasc->setObjectName(QStringLiteral("pcRasc"));
    pcRasc->setMinimumHeight(230);
    auto *pagesLayout = new QVBoxLayout(pcRasc);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pages = new TfrRascPages(pcRasc);
    pages->setObjectName(QStringLiteral("frRascPages"));
    pagesLayout->addWidget(pages);
    // An edit made in the pages needs a recalculation, a mere marking of the line only a redraw,
    // and the additional costs are edited in the frame's own dialog.
    pages->OnLineEdited = [this](TRascenkaParent *) { PagesEditedLine(); };
    pages->OnLineMarked = [this](TRascenkaParent *) { Repaint(); };
    pages->OnEditDopzat = [this] { EditDopZatRow(); };
    Splitter->addWidget(pcRasc);
    // When the window grows, the extra height goes to the tree and the pages keep theirs.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    // The tree keeps most of the height; the pages start at their least.
    Splitter->setSizes({1000, pcRasc->minimumHeight()});

    // A child of the viewport, so SetbtFormulaAdd can place it with the cell's visualRect as it
    // stands. IsEditing has to pass it over among the viewport's children.
    btFormulaAdd = new QToolButton(dxDoc->viewport());
    btFormulaAdd->setObjectName(QStringLiteral("btFormulaAdd"));
    btFormulaAdd->setText(QStringLiteral("…"));
    btFormulaAdd->setToolTip(Tr(QStringLiteral("Расчет основного показателя")));
    btFormulaAdd->hide();
    connect(btFormulaAdd, &QToolButton::clicked, this, [this] {
        if (!FCurRasc)
            return;
        // An outside handler takes the click over entirely. Without one the pages do the work, but
        // only while they show the focused line.
        if (OnFormulaAdd)
            OnFormulaAdd(FCurRasc);
        else if (pages->CurRasc() == FCurRasc)
            pages->MainIndicatorByFormula();
    });

    // The heights depend on the widths of the measured columns.
    // The heights depend on the widths of the measured columns. The header
    // resizes its stretched column while the tree lays itself out: the new
    // layout follows once that is over.
    connect(h, &QHeaderView::sectionResized, this, [this](int, int, int) {
        // The cached heights go at once, but the new layout is queued only once: several sections
        // resized in one pass share a single doItemsLayout through FRelayoutQueued.
        FRowHeights.clear();
        if (FRelayoutQueued)
            return;
        FRelayoutQueued = true;
        QTimer::singleShot(0, this, [this] {
            FRelayoutQueued = false;
            dxDoc->doItemsLayout();
            SetbtFormulaAdd();
            FFooter->update();
        });
    });
    connect(dxDoc->horizontalScrollBar(), &QScrollBar::valueChanged, FFooter, qOverload<>(&QWidget::update));
    connect(dxDoc->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { SetbtFormulaAdd(); });
    connect(dxDoc->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Code that moves the focus itself sets FLoading and then refreshes what it needs,
                // so the pages are not loaded twice.
                if (FLoading)
                    return;
                // A move between the cells of one row needs only the formula button placed again;
                // the pages are reloaded when the row, its parent or the line behind the index
                // differs.
                if (current.row() != previous.row() || current.parent() != previous.parent() ||
                    FModel->LineAt(current) != FModel->LineAt(previous))
                    NodeChanged(current);
                else
                    SetbtFormulaAdd();
            });
    auto storeExpanded = [this](const QModelIndex &index, bool expanded) {
        // Expansion done by the code while loading is not written back, for instance when
        // LoadSmeta opens the parents of the focused row. Only the user's own opening and closing
        // is remembered in the section.
        if (FLoading)
            return;
        if (auto *section = dynamic_cast<TRascenkaRazdel *>(FModel->LineAt(index)))
            section->Expanded = expanded;
    };
    connect(dxDoc, &QTreeView::expanded, this, [storeExpanded](const QModelIndex &i) { storeExpanded(i, true); });
    connect(dxDoc, &QTreeView::collapsed, this, [storeExpanded](const QModelIndex &i) { storeExpanded(i, false); });
    connect(dxDoc, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (FModel->DopZatAt(index))
            EditDopZatRow();
    });
    connect(dxDoc, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex at = dxDoc->indexAt(pos);
        TRascenkaParent *line = FModel->LineAt(at);
        const bool editing = IsEditing();
        // The entry is offered for the line under the mouse and hidden while a cell editor is
        // open. The action itself tests the focused line again before it opens the dialog.
        miKoefB0->setVisible(!editing && line && AfterSetObem(line) == 2);
        UpdateActions();
        pmRasc->popup(dxDoc->viewport()->mapToGlobal(pos));
    });

    // The menu finds its entries by object name, so the actions have to exist before it is built.
    BuildActions();
    BuildMenu();
}

QAction *TfrSmetaBase::NewAction(const char *name, const QString &caption, const std::function<void()> &run)
{
    auto *a = new QAction(Tr(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    // The caption is kept untranslated, as RetranslateLang translates from it again when the
    // interface language changes.
    a->setProperty("caption", caption);
    connect(a, &QAction::triggered, this, [this, run] {
        // Commands run from Qt's event loop, through which an exception must not escape. What a
        // command throws is shown in a message box here, so the commands need no handlers of their
        // own.
        try {
            run();
        } catch (const std::exception &e) {
            AskBox(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR);
        }
    });
    return a;
}

void TfrSmetaBase::BuildActions()
{
    auto shortcut = [this](QAction *a, const QKeySequence &keys) {
        a->setShortcut(keys);
        // The key works while the focus is in the frame or in any widget inside it, the pages
        // included. Qt considers a shortcut only for an action added to a widget, hence addAction.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    };
    NewAction("actProjStru", QStringLiteral("Структура проекта"), [] {});
    NewAction("actRascMoveUp", QStringLiteral("Вверх"), [this] { MoveRasc(true); });
    NewAction("actRascMoveDown", QStringLiteral("Вниз"), [this] { MoveRasc(false); });
    NewAction("actRascAdd", QStringLiteral("Расценку"), [this] { RascAdd(); })
        ->setToolTip(Tr(QStringLiteral("Добавить расценку")));
    NewAction("actRascInsert", QStringLiteral("Вставить расценку"), [this] {
        if (FSmeta)
            OpenEditor(InsertEmptyLine(*this, tpBase), TSmetaBaseTreeModel::colObosnov);
    });
    NewAction("actRascTextPos", QStringLiteral("Текстовую позицию"), [this] { TextPos(tpTextPos); });
    NewAction("actRascCalcAdd", QStringLiteral("Расчет"), [this] { TextPos(tpCalc); })
        ->setToolTip(Tr(QStringLiteral("Добавить расчет")));
    // From the menu a note is added as a text line; the project window's
    // command inserts an empty note.
    NewAction("actRascNoteAdd", QStringLiteral("Примечание"), [this] {
        if (FSmeta)
            OpenEditor(InsertEmptyLine(*this, tpNote), TSmetaBaseTreeModel::colHaracter);
    });
    NewAction("actRascNoteAddMenu", QStringLiteral("Примечание"), [this] { TextPos(tpNote); });
    NewAction("actRazdelAdd", QStringLiteral("Раздел"), [this] {
        if (!FSmeta)
            return;
        dxDoc->clearSelection();
        OpenEditor(AddRazdel(*this), TSmetaBaseTreeModel::colHaracter);
    });
    NewAction("actRazdelIziskAdd", QStringLiteral("Распределить по разделам"), [this] {
        if (FSmeta)
            DistributeSurveyRates(*this, [this](const QString &t, int f) { return AskBox(t, f); });
    });
    NewAction("actRascDelete", QStringLiteral("Удалить"), [this] { DeleteCmd(); });
    QAction *exclude = NewAction("actExcludeCalc", QStringLiteral("Исключить из расчета"), [this] { ExcludeCalc(); });
    exclude->setCheckable(true);
    NewAction("actRascColor", QStringLiteral("Цвет"), [this] { RascColor(); })
        ->setToolTip(Tr(QStringLiteral("Установить цвет на расценке")));
    NewAction("actSmetaCalc", QStringLiteral("Рассчитать проект"), [this] { SmetaCalc(); });
    NewAction("actSelectAll", QStringLiteral("Выбрать все"), [this] { dxDoc->selectAll(); });
    QAction *copy = NewAction("actCopy", QStringLiteral("Копировать"), [this] {
        if (OnCopySMT)
            OnCopySMT();
    });
    QAction *paste = NewAction("actPaste", QStringLiteral("Вставить"), [this] {
        if (OnPasteSMT)
            OnPasteSMT();
    });
    QAction *cut = NewAction("actCut", QStringLiteral("Вырезать"), [this] {
        if (OnCutSMT)
            OnCutSMT();
    });
    // The tree takes these keys itself (an open editor keeps its own).
    for (auto [a, key] : {std::pair{copy, Qt::Key_C}, {paste, Qt::Key_V}, {cut, Qt::Key_X}}) {
        a->setShortcut(QKeySequence(Qt::CTRL | key));
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    NewAction("actCopyVidRabot", QStringLiteral("Копировать виды работ"), [this] {
        if (OnCopyVidRabot)
            OnCopyVidRabot();
    });
    NewAction("actPasteVidRabot", QStringLiteral("Вставить виды работ"), [this] {
        if (OnPasteVidRabot)
            OnPasteVidRabot();
    });
    shortcut(NewAction("miKoef", QStringLiteral("Коэффициенты"), [this] { pages->KoefSelClick(); }),
             QKeySequence(Qt::Key_F7));
    NewAction("pmKoefB0", QStringLiteral("Коэффициенты (В=0)"), [this] {
        if (FCurRasc && AfterSetObem(FCurRasc) == 2) {
            KoefB0(FCurRasc);
            MarkRascModified(*this);
        }
    });
    shortcut(NewAction("miVidRabot", QStringLiteral("Виды проектных работ"), [this] { pages->VidRabotClick(); }),
             QKeySequence(Qt::Key_F8));
    NewAction("miConvertToCalc", QStringLiteral("Преобразовать в расчет"),
              [this] { pages->ConvertToCalc(); });
    shortcut(NewAction("actFindRascInDB", QStringLiteral("Найти расценку в нормативной базе"),
                       [this] { FindRascInDB(); }),
             QKeySequence(Qt::Key_F3));
    NewAction("actRefreshFromDB", QStringLiteral("Текущую расценку"), [this] { Refresh(rvCurrent); });
    NewAction("actrefreshFromDBRasc", QStringLiteral("Параметры расценки"), [this] { Refresh(rvParams); });
    NewAction("actRefreshFromDBProc", QStringLiteral("Виды проектных работ"), [this] { Refresh(rvProc); });
    NewAction("actUpdateNameRU", QStringLiteral("Загрузить русское наименование"), [this] { Refresh(rvNameRu); });
    NewAction("actUpdateNameUA", QStringLiteral("Загрузить украинское наименование"), [this] { Refresh(rvNameUa); });
    NewAction("actCalcInCalculator", QStringLiteral("Расчет в калькулятор"), [this] { pages->CalcInCalculator(); });
}

void TfrSmetaBase::BuildMenu()
{
    pmRasc = new QMenu(this);
    pmRasc->setObjectName(QStringLiteral("pmRasc"));
    pmRasc->setStyleSheet(QStringLiteral("QMenu::item { min-height: 25px; padding-left: 24px; padding-right: 24px; }"));
    auto add = [this](QMenu *m, const char *name) { m->addAction(Action(QString::fromLatin1(name))); };
    add(pmRasc, "actProjStru");
    pmRasc->addSeparator();
    QMenu *addMenu = pmRasc->addMenu(Tr(QStringLiteral("Добавить")));
    addMenu->setObjectName(QStringLiteral("miAdd"));
    add(addMenu, "actRazdelAdd");
    addMenu->addSeparator();
    add(addMenu, "actRascAdd");
    add(addMenu, "actRascTextPos");
    Action(QStringLiteral("actRascTextPos"))->setVisible(false);
    add(addMenu, "actRascCalcAdd");
    addMenu->addSeparator();
    add(addMenu, "actRascNoteAddMenu");
    add(pmRasc, "actRascDelete");
    add(pmRasc, "actExcludeCalc");
    add(pmRasc, "miConvertToCalc");
    pmRasc->addSeparator();
    add(pmRasc, "actCopy");
    add(pmRasc, "actPaste");
    add(pmRasc, "actCut");
    pmRasc->addSeparator();
    add(pmRasc, "actCopyVidRabot");
    add(pmRasc, "actPasteVidRabot");
    pmRasc->addSeparator();
    add(pmRasc, "miKoef");
    miKoefB0 = Action(QStringLiteral("pmKoefB0"));
    pmRasc->addAction(miKoefB0);
    add(pmRasc, "miVidRabot");
    pmRasc->addSeparator();
    add(pmRasc, "actFindRascInDB");
    QMenu *refresh = pmRasc->addMenu(Tr(QStringLiteral("Обновить из нормативной базы")));
    refresh->setObjectName(QStringLiteral("miRefresh"));
    add(refresh, "actRefreshFromDB");
    refresh->addSeparator();
    add(refresh, "actrefreshFromDBRasc");
    add(refresh, "actRefreshFromDBProc");
    pmRasc->addSeparator();
    QMenu *names = pmRasc->addMenu(Tr(QStringLiteral("Обновить имя расценки")));
    names->setObjectName(QStringLiteral("miUpdateName"));
    add(names, "actUpdateNameRU");
    add(names, "actUpdateNameUA");
    miTest = pmRasc->addMenu(QStringLiteral("TEST"));
    miTest->setObjectName(QStringLiteral("miTest"));
    add(miTest, "actRazdelIziskAdd");
    add(pmRasc, "actCalcInCalculator");
    miTest->menuAction()->setVisible(flDevelMode);
    Action(QStringLiteral("actCalcInCalculator"))->setVisible(flDevelMode);
}

QAction *TfrSmetaBase::Action(const QString &name) const
{
    // Returns the first direct child with the name, or null. Callers such as UpdateActions use the
    // result without a check, so a name renamed in BuildActions has to be changed in them too.
    for (QAction *a : findChildren<QAction *>(name, Qt::FindDirectChildrenOnly))
        return a;
    return nullptr;
}

void TfrSmetaBase::SetDocument(TCollSmetaDocument *project, TSmetaDocument *smeta)
{
    // Only stores the pointers; the frame does not delete them. The tree and pages still show the
    // former estimate until LoadSmeta is called.
    FProj = project;
    FSmeta = smeta;
}

int TfrSmetaBase::GetLangProj() const { return FProj ? FProj->LangPrn : 0; }

int TfrSmetaBase::AskBox(const QString &text, int flags)
{
    // All questions and messages of the frame pass through here, including those asked by the line
    // operations through their callbacks, so setting Ask replaces them together.
    return Ask ? Ask(text, flags) : QVMessageBox(text, ProgramName, flags);
}

void TfrSmetaBase::LoadSmeta(TRascenkaParent *objectFind)
{
    dxDoc->setColumnHidden(TSmetaBaseTreeModel::colBasis, !CurUser().fl_ShowBasisSum);
    miTest->menuAction()->setVisible(flDevelMode);
    Action(QStringLiteral("actCalcInCalculator"))->setVisible(flDevelMode);
    // Without an estimate, or with one of another class, this is null and the tree is filled with
    // no lines. The call is therefore also the way to empty the frame.
    auto *smeta = dynamic_cast<TSmetaDocumentBase *>(FSmeta);
    FLoading = true;
    FRowHeights.clear();
    std::vector<TDopZatrati *> dopzat;
    // Additional costs get rows only when the user's setting asks for them, and only those taking
    // part in the calculation.
    if (smeta && CurUser().fl_ShowDopzat && smeta->Rasch)
        for (int i = 0; i < smeta->Rasch->Count(); ++i)
            if (TDopZatrati *dz = smeta->Rasch->GetItem(i); dz && dz->IsCalc)
                dopzat.push_back(dz);
    FModel->SetDopZat(std::move(dopzat), smeta ? smeta->FDigCount : 2);
    FModel->SetLines(smeta ? smeta->Rasc.get() : nullptr, GetLangProj());
    ExpandFromLines({});
    FLoading = false;
    // Packs type and kind into one number: type 2 and kind 3 give 23. The pairs stay distinct
    // while the kind is below 10.
    if (smeta)
        ParamDef().SetCurSmeta(smeta->TypeSmeta * 10 + smeta->FSmetaKind);
    // A line that is not in the tree, like no line at all, falls back to the first row. An empty
    // tree leaves the index invalid, and NodeChanged then clears the pages.
    QModelIndex focus = objectFind ? FModel->IndexOf(objectFind) : QModelIndex();
    if (!focus.isValid())
        focus = FModel->index(0, 0);
    dxDoc->clearSelection();
    // The focus is set with the signals silenced, and NodeChanged is called once at the end.
    // Otherwise the pages would load here and again below, and opening the parents would be stored
    // as the user's choice.
    FLoading = true;
    if (focus.isValid()) {
        for (QModelIndex p = focus.parent(); p.isValid(); p = p.parent())
            dxDoc->expand(p);
        dxDoc->selectionModel()->setCurrentIndex(focus, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        if (FModel->rowCount(focus) > 0)
            dxDoc->expand(focus);
        dxDoc->scrollTo(focus);
    }
    FLoading = false;
    UpdateFooter();
    NodeChanged(focus);
}

void TfrSmetaBase::ExpandFromLines(const QModelIndex &parent)
{
    // Goes down only into sections, setting each from its stored flag, the nested ones under a
    // closed section too, so they are right once it is opened. Callers hold FLoading meanwhile.
    const int rows = FModel->rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex i = FModel->index(r, 0, parent);
        if (auto *section = dynamic_cast<TRascenkaRazdel *>(FModel->LineAt(i))) {
            dxDoc->setExpanded(i, section->Expanded);
            ExpandFromLines(i);
        }
    }
}

void TfrSmetaBase::UpdateFooter()
{
    // Cleared first, so that the footer is empty when no estimate is set.
    for (QString &t : FFooter->Texts)
        t.clear();
    if (FSmeta) {
        const QString fmt = GetFormatString(FSmeta->FDigCount, false, false, true);
        FFooter->Texts[TSmetaBaseTreeModel::colHaracter] = Tr(QStringLiteral("Сумма по смете"));
        FFooter->Texts[TSmetaBaseTreeModel::colStoimost] = FormatFloat(fmt, FSmeta->FSummaBezNds);
        FFooter->Texts[TSmetaBaseTreeModel::colBasis] = FormatFloat(fmt, FSmeta->getSummaRub());
    }
    FFooter->update();
}

QStringList TfrSmetaBase::FooterTexts() const
{
    return {FFooter->Texts[TSmetaBaseTreeModel::colHaracter], FFooter->Texts[TSmetaBaseTreeModel::colBasis],
            FFooter->Texts[TSmetaBaseTreeModel::colStoimost]};
}

void TfrSmetaBase::NodeChanged(const QModelIndex &node)
{
    SetbtFormulaAdd();
    UpdateRasc(node, 0);
}

void TfrSmetaBase::UpdateRasc(const QModelIndex &node, int kindUpdate)
{
    TRascenkaParent *line = FModel->LineAt(node);
    const bool dopzat = !line && FModel->DopZatAt(node);
    // Has to be worked out before FCurRasc is overwritten. A refresh in place is enough only if
    // the pages already show this line of this estimate; after a change of either they are loaded
    // anew.
    const bool sameLine = line && line == FCurRasc && pages->CurRasc() == line && pages->Smeta() == FSmeta;
    FCurRasc = line;
    FCurObosnov = FCurRasc ? FCurRasc->GetObosnov() : QString();
    if (sameLine)
        pages->RefreshRasc(kindUpdate);
    else if (dopzat)
        pages->UpdateRascDopzat(FSmeta);
    else
        pages->UpdateRasc(FSmeta, FCurRasc);
    // The pages stay usable on an additional cost row, which has no line; on an empty tree they
    // are disabled.
    pcRasc->setEnabled(FCurRasc != nullptr || dopzat);
    // Follows the pages' update, because the action states are read from them.
    UpdateActions();
    if (OnFocusedLineChanged)
        OnFocusedLineChanged(FCurRasc);
}

void TfrSmetaBase::SetPagesHeight(int height)
{
    if (height <= 0)
        return;
    const QList<int> sizes = Splitter->sizes();
    // The total is raised when needed to leave the tree 100 pixels. Panes of 500 and 230 with a
    // height of 300 become 430 and 300; a height of 700 gives 100 and 700. The splitter still
    // applies the panes' minimum heights.
    const int total = std::max(sizes.value(0) + sizes.value(1), height + 100);
    Splitter->setSizes({total - height, height});
}

void TfrSmetaBase::PagesEditedLine()
{
    // The edit came from the pages, so they are not reloaded, unlike in ShowRecalculated; only the
    // tree, its footer and the actions are brought up to date.
    CalcProjectOf(*this, true);
    MarkRascModified(*this);
    UpdateActions();
    Repaint();
}

void TfrSmetaBase::RefreshRasc(int kindUpdate) { UpdateRasc(dxDoc->currentIndex(), kindUpdate); }

void TfrSmetaBase::UpdateActions()
{
    // The pages hold the states of the line they show (none: all off).
    const TRascPageStates &st = pages->States();
    for (const char *name : {"actRefreshFromDB", "actrefreshFromDBRasc", "actRefreshFromDBProc"})
        Action(QString::fromLatin1(name))->setEnabled(st.RefreshFromDB);
    Action(QStringLiteral("actFindRascInDB"))->setEnabled(st.FindInDB);
    QAction *exclude = Action(QStringLiteral("actExcludeCalc"));
    exclude->setEnabled(st.Exclude);
    // setChecked emits toggled but not triggered, so showing the state does not run ExcludeCalc.
    exclude->setChecked(st.ExcludeChecked);
    Action(QStringLiteral("miConvertToCalc"))->setEnabled(st.ConvertToCalc);
    Action(QStringLiteral("miVidRabot"))->setEnabled(st.VidRabot);
}

void TfrSmetaBase::SetbtFormulaAdd()
{
    const QModelIndex cur = dxDoc->currentIndex();
    TRascenkaParent *line = FModel->LineAt(cur);
    const QModelIndex cell = cur.siblingAtColumn(TSmetaBaseTreeModel::colObem);
    const QRect r = cell.isValid() ? dxDoc->visualRect(cell) : QRect();
    // The button is shown only while the current cell is the volume of a line of these types and
    // is at least partly in view. Scrolling, resizing and focus changes call this again, as the
    // button does not move with the cell.
    const bool show = line && cur.column() == TSmetaBaseTreeModel::colObem &&
                      IsOneOf(line->ClassType, {tpBase, tpObserveNew, tpBaseAx}) && r.isValid() &&
                      dxDoc->viewport()->rect().intersects(r);
    if (show) {
        const QSize s(22, 20);
        // Hangs under the cell, flush with its right edge: a cell from 500 to 571 puts the button
        // at 550 to 571, starting one pixel below the cell.
        btFormulaAdd->setGeometry(r.right() - s.width() + 1, r.bottom() + 1, s.width(), s.height());
        btFormulaAdd->raise();
    }
    btFormulaAdd->setVisible(show);
}

void TfrSmetaBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    SetbtFormulaAdd();
}

int TfrSmetaBase::RowHeight(const QModelIndex &index) const
{
    QHeaderView *h = dxDoc->header();
    const int wHar = h->sectionSize(TSmetaBaseTreeModel::colHaracter) - 6;
    const int wObs = h->sectionSize(TSmetaBaseTreeModel::colObosnov) - 6;
    // The cache is valid for one pair of column widths. It is checked here as well, since the tree
    // may ask for a height during layout with widths that have just changed.
    if (wHar != FHeightWidths[0] || wObs != FHeightWidths[1]) {
        FRowHeights.clear();
        FHeightWidths[0] = wHar;
        FHeightWidths[1] = wObs;
    }
    TRascenkaParent *line = FModel->LineAt(index);
    TDopZatrati *dz = line ? nullptr : FModel->DopZatAt(index);
    // The key is the address of the line or additional cost, so the cache knows nothing of a
    // changed text: Repaint and LoadSmeta clear it after edits and reloads.
    const void *key = line ? static_cast<const void *>(line) : static_cast<const void *>(dz);
    if (key)
        if (auto it = FRowHeights.find(key); it != FRowHeights.end())
            return it->second;
    const QFont &f = dxDoc->font();
    const int lineHeight = std::max(1, QFontMetrics(f).boundingRect(QStringLiteral("ЙрЦу96")).height());
    auto count = [&](const QString &text, int width) {
        // Turns the measured height into whole lines, rounding up: a text 40 high at a line height
        // of 15 is 2.67, so 3 lines, and the row becomes 3 * 15 + 4 = 49.
        return static_cast<int>(std::ceil(double(HeigthRow(text, f, width)) / lineHeight));
    };
    int lines = 2;
    if (line) {
        lines = count(HaracterMeasureText(*line), wHar);
        // A section gets one line more than its text needs; the taller of the characteristic and
        // the basis code then decides.
        if (line->ClassType == tpRazdel)
            ++lines;
        lines = std::max({1, lines, count(ObosnovCellText(*line, GetLangProj()), wObs)});
    } else if (dz) {
        lines = std::max(1, count(FModel->data(index.siblingAtColumn(TSmetaBaseTreeModel::colHaracter)).toString(), wHar));
    }
    const int height = lines * lineHeight + 4;
    if (key)
        FRowHeights[key] = height;
    return height;
}

TRascenkaParent *TfrSmetaBase::FocusedLine() const { return FModel->LineAt(dxDoc->currentIndex()); }

QList<TRascenkaParent *> TfrSmetaBase::SelectedLines() const
{
    // The selection lists rows in no dependable order, so it only marks the lines, and the walk
    // below puts them in order. Rows of additional costs have no line and drop out.
    QSet<const TRascenkaParent *> chosen;
    for (const QModelIndex &i : dxDoc->selectionModel()->selectedRows())
        if (TRascenkaParent *line = FModel->LineAt(i))
            chosen.insert(line);
    // In tree order: the lines walked depth first.
    QList<TRascenkaParent *> lines;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        const int rows = FModel->rowCount(parent);
        // Stops as soon as all the chosen lines are found. The walk uses the model, so lines
        // inside closed sections are found too.
        for (int r = 0; r < rows && lines.size() < chosen.size(); ++r) {
            const QModelIndex i = FModel->index(r, 0, parent);
            TRascenkaParent *line = FModel->LineAt(i);
            if (!line)
                continue;
            if (chosen.contains(line))
                lines << line;
            if (line->GetCollRasc())
                walk(i);
        }
    };
    if (!chosen.isEmpty())
        walk({});
    return lines;
}

TRascenkaParent *TfrSmetaBase::getLastRascNode() const
{
    const QModelIndex cur = dxDoc->currentIndex();
    if (TRascenkaParent *line = FModel->LineAt(cur))
        return line;
    if (!cur.isValid())
        return nullptr;
    // On a row without a line, such as an additional cost, the answer is the visible row above it.
    // If that one has no line either, the nearest earlier sibling with a line is taken, and null
    // if there is none.
    const QModelIndex above = dxDoc->indexAbove(cur);
    if (TRascenkaParent *line = FModel->LineAt(above))
        return line;
    for (int r = cur.row() - 1; r >= 0; --r)
        if (TRascenkaParent *line = FModel->LineAt(FModel->index(r, 0, cur.parent())))
            return line;
    return nullptr;
}

void TfrSmetaBase::Repaint()
{
    // The heights have to go before the layout, which asks for them again through sizeHint and
    // would otherwise get those of the old texts.
    FRowHeights.clear();
    dxDoc->doItemsLayout();
    dxDoc->viewport()->update();
    UpdateFooter();
    SetbtFormulaAdd();
}

void TfrSmetaBase::RecalcRascKind(int kindUpdate)
{
    if (!FProj || !FSmeta)
        return;
    CalcProjectOf(*this, true);
    ShowRecalculated(kindUpdate);
}

void TfrSmetaBase::ShowRecalculated(int kindUpdate)
{
    // Does not recalculate: the caller has done so already. CellEdited relies on this to keep to a
    // single recalculation for a volume edit.
    MarkRascModified(*this);
    UpdateRasc(dxDoc->currentIndex(), kindUpdate);
    Repaint();
}

void TfrSmetaBase::RecalcRasc(bool all)
{
    if (all) {
        RecalcRascKind(0);
        return;
    }
    AfterLineCommand(true);
}

void TfrSmetaBase::AfterLineCommand(bool recalc)
{
    if (recalc)
        CalcProjectOf(*this, false);
    ShowRecalculated(0);
}

void TfrSmetaBase::RetranslateLang()
{
    // Only actions made by NewAction carry the caption property; others are left alone.
    for (QAction *a : findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        if (const QString caption = a->property("caption").toString(); !caption.isEmpty())
            a->setText(Tr(caption));
    // Makes the header read its titles again in the new language.
    FModel->headerDataChanged(Qt::Horizontal, 0, TSmetaBaseTreeModel::ColumnCount - 1);
    UpdateFooter();
    QModelIndex node = dxDoc->currentIndex();
    if (!node.isValid())
        node = FModel->index(0, 0);
    NodeChanged(node);
}

bool TfrSmetaBase::IsEditing() const
{
    // Open cell editors are direct children of the viewport, which is how they are recognised; the
    // type test leaves out its other children.
    for (QWidget *w : dxDoc->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != btFormulaAdd && w->isVisible() && (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)))
            return true;
    return false;
}

void TfrSmetaBase::OpenEditor(TRascenkaParent *line, int column)
{
    // Null is allowed, so a command can pass on the result of an insertion that did not take
    // place.
    if (!line)
        return;
    const QModelIndex i = FModel->IndexOf(line, column);
    if (!i.isValid())
        return;
    dxDoc->setFocus();
    // The row becomes current first, so the pages show the line before its editor opens. The
    // delegate may still refuse the editor for this cell.
    dxDoc->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    dxDoc->edit(i);
}

bool TfrSmetaBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dxDoc && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & Qt::ControlModifier) {
            // Every key pressed with Ctrl is the tree's: no selection or
            // focus moves by Ctrl+A or Ctrl with an arrow.
            if (key->key() == Qt::Key_C)
                Action(QStringLiteral("actCopy"))->trigger();
            else if (key->key() == Qt::Key_V)
                Action(QStringLiteral("actPaste"))->trigger();
            else if (key->key() == Qt::Key_X)
                Action(QStringLiteral("actCut"))->trigger();
            return true;
        }
        // Enter opens the editor of the current cell and is then swallowed. While an editor is
        // open the key passes on.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !IsEditing()) {
            const QModelIndex cur = dxDoc->currentIndex();
            if (cur.isValid() && FModel->LineAt(cur))
                dxDoc->edit(cur);
            return true;
        }
    }
    // Accepting the override tells Qt to deliver the combination as an ordinary key press instead
    // of firing a shortcut. That is how the Ctrl keys reach the branch above.
    if (watched == dxDoc && event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & Qt::ControlModifier) {
            event->accept();
            return true;
        }
    }
    // The type first: a tree being destroyed still sends events through its
    // viewport, and is no longer a tree to ask for it.
    if (event->type() == QEvent::MouseButtonPress && watched == dxDoc->viewport()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Pressing the left button while the right one is held is a gesture for going to the
        // project structure. The press is swallowed, so the row under the mouse is not selected.
        if (mouse->button() == Qt::LeftButton && (mouse->buttons() & Qt::RightButton)) {
            if (OnGoProjStru)
                OnGoProjStru();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrSmetaBase::CellEdited(TRascenkaParent *line, int column, const QString &text)
{
    if (!line || !FSmeta)
        return;
    // A branch that ends in break goes on to the full recalculation at the end; one that returns
    // has either changed nothing or done its own recalculation and redraw.
    switch (column) {
    case TSmetaBaseTreeModel::colObosnov:
        switch (EditObosnov(*line, text, CurrentLookup())) {
        case oeNone:
            return;
        case oeNotFound:
            AskBox(ObosnovNotFoundText(text), MB_OK | MB_ICONWARNING);
            // Redraws the row with the code it holds, after the typed one was refused.
            Repaint();
            return;
        case oeChanged:
            break;
        }
        break;
    case TSmetaBaseTreeModel::colHaracter:
        // An unchanged text returns early, so leaving the editor without typing neither marks the
        // estimate nor recalculates it.
        if (!line->CanEditName() || text == line->GetHaracter())
            return;
        line->SetHaracter(text);
        FSmeta->StateDoc = 2;
        break;
    case TSmetaBaseTreeModel::colEdIzm:
        if (!line->CanEditSize() || text == line->GetSize())
            return;
        line->SetSize(text);
        FSmeta->StateDoc = 2;
        break;
    case TSmetaBaseTreeModel::colObem: {
        // The new volume is already in the line when this returns; the result keeps the old one,
        // which RestoreObem needs if the totals prove too large.
        const TObemResult r = ChangeObem(line, text);
        if (r.Change == ocNone)
            return;
        if (r.Change == ocBadNumber || r.Change == ocNegative) {
            AskBox(r.Change == ocNegative ? ObemNegativeText() : ObemErrorText(), MB_OK | MB_ICONERROR);
            Repaint();
            return;
        }
        // The one recalculation of the edit: its totals are also what an
        // indicator whose cost the estimate cannot hold is judged by, so that
        // such a value is refused before it reaches anything and the totals
        // go back to what they were.
        CalcProjectOf(*this, true);
        // Written as "not within the limit" instead of "above it" so that NaN is refused too: a
        // comparison with NaN is false, and the negation makes it true. Both the line's sum and
        // the estimate's total are tested.
        if (!(std::fabs(line->get_SummaDbl()) <= MaxMoneyAmount)
            || !(std::fabs(FSmeta->get_SummaBezNds()) <= MaxMoneyAmount)) {
            // The old volume goes back first and the project is calculated again, so that the
            // totals no longer contain the refused value when the message appears.
            RestoreObem(line, r.Old);
            CalcProjectOf(*this, true);
            AskBox(ObemTooLargeText(text), MB_OK | MB_ICONERROR);
            UpdateRasc(dxDoc->currentIndex(), 0);
            Repaint();
            return;
        }
        if (!r.Note.isEmpty())
            AskBox(r.Note, MB_OK | MB_ICONINFORMATION);
        FSmeta->StateDoc = 2;
        if (r.After == 2) {
            // The coefficient dialog may change the line's lists: the
            // totals are taken again after it.
            KoefB0(line);
            break;
        }
        // The totals were taken above, so only the display follows; falling through to the end
        // would calculate the project a second time.
        ShowRecalculated(0);
        return;
    }
    default:
        return;
    }
    RecalcRascKind(0);
}

void TfrSmetaBase::KoefB0(TRascenkaParent *line)
{
    if (!line)
        return;
    std::unique_ptr<TCollKoefficent> koef;
    std::unique_ptr<TCollPopravka> popr;
    bool checkOut = false;
    const int typeDstu = FSmeta ? FSmeta->GetTypeDSTU() : 0;
    const int result = KoefB0Dialog ? KoefB0Dialog(line, GetLangProj(), koef, popr, checkOut, typeDstu)
                                    : fmKoefficentB0Dlg(line, GetLangProj(), koef, popr, checkOut, typeDstu);
    // The dialog hands its lists back through these pointers. If either is missing nothing is
    // applied, and the line keeps its coefficients and corrections.
    if (!koef || !popr)
        return;
    ApplyKoefB0(*line, result, checkOut, *koef, *popr);
    // The pages showing the line take the lists and recalculate through
    // the frame; another line is recalculated here.
    if (pages->CurRasc() == line) {
        // The line's own lists are passed, as they stand after ApplyKoefB0, not the dialog's, so
        // the pages and the line agree.
        pages->UpdatedxDoc(*line->Koeff, *line->Poprav);
        UpdateActions();
    } else {
        RecalcRascKind(0);
    }
}

TRascLookup TfrSmetaBase::CurrentLookup()
{
    // A lookup set from outside comes first. Without a data module the result is an empty lookup;
    // otherwise the query object is made on first need and kept for later calls.
    if (Lookup)
        return Lookup;
    if (!dmData)
        return {};
    if (!FSql)
        FSql = std::make_unique<TIBSQL>(dmData->DB);
    return RascLookupFromBase(*FSql);
}

void TfrSmetaBase::MoveRasc(bool up)
{
    TRascenkaParent *line = FocusedLine();
    // Only the focused line moves, whatever else is selected. A refused move ends here, before the
    // estimate is marked.
    if (!line || !MoveLine(*line, up))
        return;
    CalcProjectOf(*this, false);
    MarkRascModified(*this);
    FModel->Reload();
    // After the reload the open sections and the focus have to be set again. This is done
    // silently, because the same line stays focused and the pages already show it.
    FLoading = true;
    ExpandFromLines({});
    const QModelIndex i = FModel->IndexOf(line);
    dxDoc->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FLoading = false;
    Repaint();
}

void TfrSmetaBase::ExcludeCalc()
{
    TRascenkaParent *focused = FocusedLine();
    if (!focused)
        return;
    QList<TRascenkaParent *> selected = SelectedLines();
    // With no line selected the command works on the focused one alone.
    if (selected.isEmpty())
        selected << focused;
    ToggleExcludeCalc(std::vector<TRascenkaParent *>(selected.begin(), selected.end()), *focused);
    AfterLineCommand(true);
}

void TfrSmetaBase::RascColor()
{
    TRascenkaParent *line = FocusedLine();
    if (!line || !line->ShowAttrib)
        return;
    const QPalette &pal = dxDoc->palette();
    // System colours are resolved to the current palette here, so the dialog gets colours it can
    // show.
    QColor text = ToQColor(line->ShowAttrib->GetTextColor(), pal);
    QColor back = ToQColor(line->ShowAttrib->GetBackColor(), pal);
    const bool section = line->ClassType == tpRazdel;
    // The dialog is given the same ground colours that paint uses for an uncoloured line, which
    // differ between a section and other lines.
    const QColor extraBack = pal.color(section ? QPalette::ToolTipBase : QPalette::Base);
    const QColor extraText = pal.color(section ? QPalette::ToolTipText : QPalette::Text);
    if (!SelectColors(this, text, back, extraBack, extraText, true))
        return;
    QList<TRascenkaParent *> selected = SelectedLines();
    if (selected.isEmpty())
        selected << line;
    // The colours chosen from the focused line go to all the selected lines that can hold them.
    // Colours do not enter the sums, so the estimate is marked and redrawn without a
    // recalculation.
    for (TRascenkaParent *l : selected)
        if (l->ShowAttrib) {
            l->ShowAttrib->SetTextColor(FromQColor(text));
            l->ShowAttrib->SetBackColor(FromQColor(back));
        }
    MarkRascModified(*this);
    dxDoc->viewport()->update();
}

void TfrSmetaBase::SmetaCalc()
{
    CalcProjectOf(*this, false);
    // The tree is filled again from the start, so the focus goes to the first row.
    LoadSmeta(nullptr);
}

void TfrSmetaBase::TextPos(int kind)
{
    if (!FSmeta)
        return;
    TRascenkaParent *line = AddTextLine(
        *this, kind, [this](const QString &t, int f) { return AskBox(t, f); },
        [this](TRascenkaParent &l) {
            QString formula = l.GetFormulaCalc();
            // The frame's own hook comes first, then the dialog of the pages; with neither set,
            // the line keeps the formula it has. Returning false reports a cancelled choice to
            // AddTextLine, and the line's formula is not touched.
            if (SelectFormula) {
                if (!SelectFormula(this, formula))
                    return false;
            } else if (TfrRascPages::SelectFormulaDialog) {
                QString chosen;
                if (!TfrRascPages::SelectFormulaDialog(this, formula, chosen))
                    return false;
                formula = chosen;
            }
            l.SetFormulaCalc(formula);
            return true;
        });
    // No line means nothing was added: the estimate's state stays as it was, and OpenEditor
    // ignores the null.
    if (line)
        FSmeta->StateDoc = 2;
    OpenEditor(line, TSmetaBaseTreeModel::colHaracter);
}

void TfrSmetaBase::DeleteCmd()
{
    if (!FSmeta)
        return;
    DeleteLines(*this, [this](const QString &t, int f) { return AskBox(t, f); });
    // Takes the keyboard back to the tree after the question box, so that the next key acts on the
    // lines.
    dxDoc->setFocus();
}

bool TfrSmetaBase::DeleteRasc()
{
    // For callers that want a result instead of an exception. True says only that nothing was
    // thrown: it is also returned without an estimate.
    try {
        DeleteCmd();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TfrSmetaBase::PasteSMTFrom(TStream &stream)
{
    if (!FSmeta)
        return;
    PasteProjLines(*this, stream, [this](const QString &t, int f) { return AskBox(t, f); });
}

void TfrSmetaBase::PasteSMT()
{
    const TMemoryStream *held = ClipBoardSP().GetAsHandle(cbRascProjBase);
    if (!held)
        return;
    // The held clipboard stream is const, so the paste reads through a stream of its own made from
    // the same bytes.
    TMemoryStream stream(held->Bytes());
    try {
        PasteSMTFrom(stream);
    } catch (const EClipboardRecord &e) {
        // Only a bad clipboard record is reported here; other exceptions go on to the caller.
        AskBox(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR);
    }
}

void TfrSmetaBase::Refresh(TRefreshVariant variant)
{
    if (!FSmeta)
        return;
    RefreshFromBase(*this, variant, CurrentLookup(), [this](const QString &t, int f) { return AskBox(t, f); });
}

void TfrSmetaBase::ShowNormBase(const QString &code, bool find)
{
    TfmEditDB *window = nullptr;
    // An open norm base window is looked for among all the widgets of the application, and the
    // pointer stays null when there is none. In that case the editor seam opens one, if it is set.
    for (QWidget *w : QApplication::allWidgets())
        if ((window = dynamic_cast<TfmEditDB *>(w)))
            break;
    if (window) {
        if (find) {
            window->FindRasc(code, true);
        } else {
            // Without a code to find, the window goes to the collection last set as current in the
            // parameters.
            window->FindRasc(ParamDef().CurSbornik(), false);
            window->SetSbornik(ParamDef().CurSbornik());
        }
        // Inside an MDI area the subwindow has to be activated, as show() alone would leave it
        // behind the others.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        window->show();
    } else if (EditorSeam().OpenNormBase) {
        EditorSeam().OpenNormBase(ParamDef().CurSbornik(), find ? code : QString());
    }
    // Set after either way of opening, so the norm base shows its texts in the project's print
    // language.
    if (NormBaseHost)
        NormBaseHost->SetLangNormBase(GetLangProj());
}

void TfrSmetaBase::RascAdd()
{
    // Adds no line itself: it only brings up the norm base, where the user picks the rate.
    if (FSmeta)
        ShowNormBase(QString(), false);
}

void TfrSmetaBase::FindRascInDB()
{
    TRascenkaParent *line = FCurRasc;
    if (!line || !FSmeta)
        return;
    // The form of the code is checked before the norm base is opened, so a malformed one gets a
    // message and no search. Lines of types other than those below are passed over silently.
    if (!TObosnovVEZ::CheckObosnov(line->GetObosnov())) {
        AskBox(BadObosnovText(line->GetObosnov()), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (IsOneOf(line->ClassType, {tpBase, tpN2, tpCalc, tpObserveNew, tpBaseAx, tpCalcObserveNew}))
        ShowNormBase(line->GetObosnov(), true);
}

void TfrSmetaBase::EditDopZatRow()
{
    if (!FProj || !FSmeta)
        return;
    // The dialog's result is not used: the project is recalculated and the tree filled again after
    // a cancel too. The full reload is needed because the additional cost rows are collected only
    // in LoadSmeta.
    const bool applied = EditDopZat ? EditDopZat(this, *FProj, FSmeta)
                                    : ShowDopZatrati(this, 2, *FProj, FSmeta, QString());
    (void)applied;
    SmetaCalc();
}
