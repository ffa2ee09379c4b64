/*
 * Shows one estimate as a tree of scored parts grouped under their tables, with four pages below
 * for the focused row: sub-parts, coefficients, stages and the calculation text. LoadRasc takes
 * the estimate from the project window and has to run before there is anything to edit; FillTree
 * then stores a table number and a part number in column 0 of the rows, and the other code finds
 * its way back to the data through these two numbers. A move of the focus goes through RowChanged
 * and ShowDetails to the pages. An edit travels the other way: a delegate or click handler changes
 * the data, Recalc works out the totals, and the tree texts and affected pages are written again.
 * Language and project are asked from the window at each use.
 */
#include "UfrSmetaASUTP.h"

#include "UCellEditDelegate.h"
#include "UClassKoefficent.h"
#include "UClassLogFile.h"
#include "UClassSmeta.h"
#include "UClassSmetaASUTP.h"
#include "UColumnStrip.h"
#include "UConstStr.h"
#include "UKoefRowEdit.h"
#include "ULoadTechPart.h"
#include "USmetaASUTPRules.h"
#include "UfmKoefficent.h"
#include "UfmListBoxSel.h"
#include "UfmProject.h"
#include "UfmSmetaASUTCreate.h"
#include "Translation.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

// The value cell of a part: a closed list of the variants or a line for a
// quantity, with the button that opens the input box or the variant
// choice. The typed text reaches the frame once the editor is closed.
class TAsuValueDelegate : public QStyledItemDelegate {
public:
    // The frame is also the QObject parent, so Qt deletes the delegate together with it.
    explicit TAsuValueDelegate(TfrSmetaASUTP *frame) : QStyledItemDelegate(frame), FFrame(frame) {}

    // Returns null for table rows and for columns other than the value, and the view then opens no
    // editor there. For a part the editor is a container: the input fills it and the button sits
    // at its right edge.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const TRascenkaASUTP *part = PartOf(index);
        if (!part || index.column() != TfrSmetaASUTP::colVal)
            return nullptr;
        auto *editor = new QWidget(parent);
        editor->setObjectName(QStringLiteral("edValue"));
        editor->setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(editor);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        QWidget *input = nullptr;
        // The list holds the short names, because the cell shows the short form too and
        // setEditorData looks the current entry up by the cell's text.
        if (ASUTPIsVariantPart(*part)) {
            auto *list = new QComboBox(editor);
            list->addItems(ASUTPPartVariants(*part, FFrame->LangProj()).Short);
            input = list;
        } else {
            auto *line = new QLineEdit(editor);
            line->setFrame(false);
            line->setAlignment(Qt::AlignRight);
            input = line;
        }
        input->setObjectName(QStringLiteral("edValueInput"));
        layout->addWidget(input, 1);
        auto *button = new QToolButton(editor);
        button->setObjectName(QStringLiteral("btnValue"));
        button->setText(QStringLiteral("…"));
        // The button takes no focus, so a click on it leaves the keyboard in the input.
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        // The view gives the focus to the container; the proxy hands it on to the input, so typing
        // works at once.
        editor->setFocusProxy(input);
        // The handler gets no editor or index: it works on the tree's current row. The connection
        // ends with the button, which belongs to the editor.
        QObject::connect(button, &QToolButton::clicked, FFrame, [frame = FFrame] { frame->ValEditButtonClick(); });
        FEditor = editor;
        return editor;
    }

    // Finds the input by its type, since the container holds either a list or a line. A text that
    // is not among the variants gives index -1, which leaves the list without a selection.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (auto *list = editor->findChild<QComboBox *>())
            list->setCurrentIndex(list->findText(text));
        else if (auto *line = editor->findChild<QLineEdit *>())
            line->setText(text);
    }

    // Leaves the model alone. The text is sent to the frame with the table and part numbers
    // instead of the index, because by the time the queued call runs the rows may have been built
    // anew.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        QString text;
        if (auto *list = editor->findChild<QComboBox *>())
            text = list->currentText();
        else if (auto *line = editor->findChild<QLineEdit *>())
            text = line->text();
        // Both numbers are stored in column 0, while the index points at the value column, hence
        // the step to the sibling.
        const int table = index.siblingAtColumn(0).data(TfrSmetaASUTP::RoleTable).toInt();
        const int part = index.siblingAtColumn(0).data(TfrSmetaASUTP::RolePart).toInt();
        // The frame refreshes the tree: it runs once the editor is gone.
        QMetaObject::invokeMethod(
            FFrame, [frame = FFrame, table, part, text] { frame->ValueEdited(table, part, text); },
            Qt::QueuedConnection);
    }

    // The editor gets the full cell rectangle, so the input and its button cover the text beneath.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

    // Closes the open editor without taking its text.
    void CloseOpenEditor()
    {
        // No commitData is emitted, so setModelData does not run, and NoHint keeps the view from
        // opening a neighbouring cell.
        if (FEditor)
            emit closeEditor(FEditor, QAbstractItemDelegate::NoHint);
    }
    // Null when no editor is alive.
    QWidget *OpenEditor() const { return FEditor; }

private:
    // Gives the part behind a row, or null for a table row (part number -1), for a frame without
    // an estimate and for an unknown table.
    const TRascenkaASUTP *PartOf(const QModelIndex &index) const
    {
        const QModelIndex first = index.siblingAtColumn(0);
        const int part = first.data(TfrSmetaASUTP::RolePart).toInt();
        if (part < 0 || !FFrame->Smeta())
            return nullptr;
        const TCollRascenkaASUTP *table = ASUTPTable(*FFrame->Smeta(), first.data(TfrSmetaASUTP::RoleTable).toInt());
        return table ? table->GetRasc(part) : nullptr;
    }

    TfrSmetaASUTP *FFrame;
    // Mutable because createEditor is const. The view deletes the editor by itself, and QPointer
    // then turns null, so CloseOpenEditor cannot reach a deleted widget.
    mutable QPointer<QWidget> FEditor;
};

namespace {

// FillTree runs through the numbers 0 to 2, the same ones that Table() maps to a table.
constexpr int TableCount = 3;

// The value cell of the coefficient grid edits the formula, not the shown
// value.
class TKoefDelegate : public TCellEditDelegate {
public:
    using TCellEditDelegate::TCellEditDelegate;
    // FillKoef puts the formula into RoleFormula beside the displayed value. The other columns are
    // filled by the base class.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (line && index.column() == TfrSmetaASUTP::koefFormula)
            line->setText(index.data(TfrSmetaASUTP::RoleFormula).toString());
        else
            TCellEditDelegate::setEditorData(editor, index);
    }
};

// Rows of the coefficient grid are tinted by the coefficient's level.
QColor LevelColor(int level)
{
    // The levels are matched exactly, so 999 gets no tint. The invalid colour of the default
    // branch tells FillKoef to leave the row's background as it is.
    switch (level) {
    case 2000: return QColor(255, 233, 255);
    case 1000: return QColor(224, 255, 255);
    case 500: return QColor(255, 235, 215);
    case 0: return QColor(220, 255, 216);
    default: return QColor();
    }
}

// The number of digits is passed in because parts and tables each carry their own.
QString PointsText(uint8_t digits, double value)
{
    return FormatFloat(GetFormatString(digits, false, false, false), value);
}

// Differs from PointsText in the last format flag; the stage grid uses it for its sums and footer.
QString SumText(uint8_t digits, double value)
{
    return FormatFloat(GetFormatString(digits, false, false, true), value);
}

// Up to two decimals without trailing zeros: 40 stays 40, and 33.333 is cut to two places.
QString ProcText(double value) { return FormatFloat(QStringLiteral("#0.##"), value); }

// Starts as a flat grid without editing; callers that need a hierarchy or editors switch them on
// afterwards. The number of captions sets the number of columns.
QTreeWidget *NewGrid(QWidget *parent, const char *name, const QStringList &captions)
{
    auto *grid = new QTreeWidget(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setColumnCount(int(captions.size()));
    grid->setHeaderLabels(captions);
    grid->setRootIsDecorated(false);
    grid->setUniformRowHeights(true);
    grid->setAllColumnsShowFocus(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

// A tree with its strips above and below it.
QWidget *WithStrips(QWidget *parent, QWidget *above, QTreeWidget *tree, QWidget *below)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (above)
        layout->addWidget(above);
    // The stretch of 1 gives the tree all spare height, while the strips keep their own. Either
    // strip may be null.
    layout->addWidget(tree, 1);
    if (below)
        layout->addWidget(below);
    return box;
}

} // namespace

// The choice of coefficients sits behind a replaceable function, by default a modal window. It
// returns false when nothing was applied and leaves the result untouched in that case.
std::function<bool(QWidget *, const TASUTPKoefRequest &, TCollKoefficent &)> TfrSmetaASUTP::SelectKoef =
    [](QWidget *owner, const TASUTPKoefRequest &request, TCollKoefficent &result) {
        TfmKoefficent window(owner, 1, request.Koef, nullptr, request.OwnerKind, ASUTPSbornik, request.Vz,
                             request.TypeProj, 0, request.SmetaType);
        window.SetLang(request.Lang);
        window.exec();
        // The window's Apply flag decides, not the return value of exec.
        if (!window.Apply)
            return false;
        result.AssignCopy(window.CollKoef(), 0);
        return true;
    };

// Builds the widgets without data; the tree stays empty until LoadRasc is called.
TfrSmetaASUTP::TfrSmetaASUTP(TfmProject *window, QWidget *parent) : QWidget(parent), FWindow(window)
{
    setObjectName(QStringLiteral("frSmetaASUTP"));
    BuildUi();
}

TfrSmetaASUTP::~TfrSmetaASUTP() = default;

// Creates the actions, the tree with its footer and the pages, then stacks them in a splitter.
// BuildPages has to come before the splitter, which takes over the tab widget made there.
void TfrSmetaASUTP::BuildUi()
{
    actRascASUTPEdit = new QAction(Tr(QStringLiteral("Редактировать")), this);
    actRascASUTPEdit->setObjectName(QStringLiteral("actRascASUTPEdit"));
    connect(actRascASUTPEdit, &QAction::triggered, this, [this] { actRascASUTPEditExecute(); });
    actKoef = new QAction(Tr(QStringLiteral("Коэффициенты")), this);
    actKoef->setObjectName(QStringLiteral("actKoef"));
    connect(actKoef, &QAction::triggered, this, [this] { actKoefExecute(); });
    actTechPart = new QAction(this);
    actTechPart->setObjectName(QStringLiteral("TechPartOpen"));
    connect(actTechPart, &QAction::triggered, this, [this] { TechPartOpen(); });

    // The captions stand in the order of the column numbers colNum, colName, colVal and colBal.
    dxRasc = NewGrid(this, "dxRasc",
                     {Tr(QStringLiteral("Номер")), Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Значение")),
                      Tr(QStringLiteral("Баллы"))});
    dxRasc->setRootIsDecorated(true);
    // Long names wrap onto further lines, so rows differ in height and the uniform height set by
    // NewGrid has to go.
    dxRasc->setUniformRowHeights(false);
    dxRasc->setWordWrap(true);
    dxRasc->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dxRasc->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The user cannot fold a table; together with expandAll in FillTree this keeps the parts in
    // view.
    dxRasc->setItemsExpandable(false);
    dxRasc->header()->setStretchLastSection(false);
    dxRasc->header()->setSectionResizeMode(colName, QHeaderView::Stretch);
    dxRasc->setColumnWidth(colNum, 70);
    dxRasc->setColumnWidth(colVal, 220);
    dxRasc->setColumnWidth(colBal, 90);
    // Only a part's value cell opens an editor.
    FValueDelegate = new TAsuValueDelegate(this);
    dxRasc->setItemDelegate(FValueDelegate);
    dxRasc->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dxRasc, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) { ShowRascMenu(pos); });
    // Refills the pages for the new row. FillTree blocks this signal while it rebuilds and calls
    // RowChanged itself.
    connect(dxRasc, &QTreeWidget::currentItemChanged, this, [this] { RowChanged(); });
    FRascFooter = new TColumnStrip(dxRasc, false, this);
    FRascFooter->setObjectName(QStringLiteral("dxRascFooter"));
    // The points cell is the second one, and ShowRascTexts writes the total to it by that index,
    // 1.
    FRascFooter->SetCells({{{colName}, Tr(QStringLiteral("Общее колличество балов")), Qt::AlignLeft},
                           {{colBal}, QString(), Qt::AlignRight}});

    BuildPages();

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(WithStrips(splitter, nullptr, dxRasc, FRascFooter));
    splitter->addWidget(pc);
    // Spare height is shared 3 to 2 between the tree and the pages.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

void TfrSmetaASUTP::BuildPages()
{
    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));

    dxSostav = NewGrid(pc, "dxSostav", {QString(), Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Баллы"))});
    dxSostav->header()->setStretchLastSection(false);
    dxSostav->header()->setSectionResizeMode(sostName, QHeaderView::Stretch);
    dxSostav->setColumnWidth(sostSelected, 30);
    dxSostav->setColumnWidth(sostBal, 90);
    // A click toggles a sub-part only in the check column. The row's position is passed on as the
    // sub-part number, which holds because FillSostav adds one row per sub-part in order.
    connect(dxSostav, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *row, int column) {
        if (column == sostSelected)
            SostavClick(dxSostav->indexOfTopLevelItem(row));
    });
    pc->addTab(dxSostav, Tr(QStringLiteral("Состав фактора")));

    dxKoef = NewGrid(pc, "dxKoef",
                     {QString(), Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Примечание для печати")),
                      Tr(QStringLiteral("По умолчанию")), Tr(QStringLiteral("Значение"))});
    dxKoef->header()->setStretchLastSection(false);
    dxKoef->header()->setSectionResizeMode(koefName, QHeaderView::Stretch);
    // The band at the right: 320 pixels that the user does not resize.
    dxKoef->setColumnWidth(koefIco, 24);
    for (int c : {koefNamePrn, koefDefVal, koefFormula})
        dxKoef->header()->setSectionResizeMode(c, QHeaderView::Fixed);
    // 140 + 95 + 85 make up the 320 pixels of the band; a change to one width has to be balanced
    // in the others to keep that total.
    dxKoef->setColumnWidth(koefNamePrn, 140);
    dxKoef->setColumnWidth(koefDefVal, 95);
    dxKoef->setColumnWidth(koefFormula, 85);
    // A double click is left out of the triggers because it opens the coefficient choice,
    // connected below.
    dxKoef->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::AnyKeyPressed);
    // The first function tells which cells may be edited, the second receives the finished text.
    // The icon and the default value stay read-only.
    dxKoef->setItemDelegate(new TKoefDelegate(
        this,
        [](const QModelIndex &index) {
            const int c = index.column();
            return c == koefName || c == koefNamePrn || c == koefFormula;
        },
        [this](const QModelIndex &index, const QString &text) { KoefEdited(index.row(), index.column(), text); },
        true));
    connect(dxKoef, &QTreeWidget::itemDoubleClicked, this, [this] { actKoefExecute(); });
    pc->addTab(dxKoef, Tr(QStringLiteral("Коэффициенты")));

    tsStad = new QWidget(pc);
    tsStad->setObjectName(QStringLiteral("tsStad"));
    chbox_tp = new QCheckBox(Tr(QStringLiteral("Стадия \"Технический проект\"")), tsStad);
    chbox_tp->setObjectName(QStringLiteral("chbox_tp"));
    chbox_p = new QCheckBox(Tr(QStringLiteral("Стадия \"Рабочая документация\"")), tsStad);
    chbox_p->setObjectName(QStringLiteral("chbox_p"));
    // The signal clicked comes from the user and not from setChecked, so FillStad can set the
    // boxes without starting a recalculation.
    connect(chbox_tp, &QCheckBox::clicked, this, [this](bool on) { StageClicked(0, on); });
    connect(chbox_p, &QCheckBox::clicked, this, [this](bool on) { StageClicked(1, on); });
    const QString proc = QStringLiteral("%");
    const QString sum = Tr(QStringLiteral("Сумма"));
    dxStad = NewGrid(tsStad, "dxStad", {Tr(QStringLiteral("Наименование")), proc, sum, proc, sum, proc, sum});
    dxStad->header()->setStretchLastSection(false);
    dxStad->header()->setSectionResizeMode(stadName, QHeaderView::Stretch);
    // Percent and sum columns alternate from stadS0Proc on: offsets 0, 2 and 4 get 60 pixels,
    // offsets 1, 3 and 5 get 110. A column put between them would shift the pattern.
    for (int c = stadS0Proc; c < stadCount; ++c)
        dxStad->setColumnWidth(c, (c - stadS0Proc) % 2 == 0 ? 60 : 110);
    dxStad->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The percents of the two stages can be typed in; the sums and the overall columns are
    // results.
    dxStad->setItemDelegate(new TCellEditDelegate(
        this, [](const QModelIndex &index) { return index.column() == stadS0Proc || index.column() == stadS1Proc; },
        [this](const QModelIndex &index, const QString &text) {
            StadProcEdited(index.row(), index.column() == stadS0Proc ? 0 : 1, text);
        },
        true));
    FStadBands = new TColumnStrip(dxStad, true, tsStad);
    FStadBands->setObjectName(QStringLiteral("dxStadBands"));
    // Each band spans a percent column and its sum. The two stage captions start empty, and
    // FillStad writes the stage names into them.
    FStadBands->SetCells({{{stadName}, QString()},
                          {{stadS0Proc, stadS0Sum}, QString()},
                          {{stadS1Proc, stadS1Sum}, QString()},
                          {{stadAllProc, stadAllSum}, Tr(QStringLiteral("Всего"))}});
    FStadFooter = new TColumnStrip(dxStad, false, tsStad);
    FStadFooter->setObjectName(QStringLiteral("dxStadFooter"));
    std::vector<TColumnStrip::TCell> footer;
    // One footer cell per column, so FillStad can address a cell by its column number.
    for (int c = stadName; c < stadCount; ++c)
        footer.push_back({{c}, QString(), c == stadName ? Qt::AlignLeft : Qt::AlignRight});
    FStadFooter->SetCells(footer);
    auto *checks = new QHBoxLayout;
    checks->addWidget(chbox_tp);
    checks->addWidget(chbox_p);
    checks->addStretch();
    auto *stadLayout = new QVBoxLayout(tsStad);
    stadLayout->addLayout(checks);
    stadLayout->addWidget(WithStrips(tsStad, FStadBands, dxStad, FStadFooter), 1);
    pc->addTab(tsStad, Tr(QStringLiteral("Стадии раздела")));

    mem_raschet = new QPlainTextEdit(pc);
    mem_raschet->setObjectName(QStringLiteral("mem_raschet"));
    mem_raschet->setReadOnly(true);
    pc->addTab(mem_raschet, Tr(QStringLiteral("Расчет раздела")));
    pc->setCurrentIndex(pgRaschet);
}

// ---------------------------------------------------------------------------
// Loading and the focused row

TCollSmetaDocument *TfrSmetaASUTP::Project() const { return FWindow ? FWindow->Project() : nullptr; }

// Falls back to 0 when there is no project.
int TfrSmetaASUTP::LangProj() const
{
    const TCollSmetaDocument *project = Project();
    return project ? project->LangPrn : 0;
}

// Null for a number outside 0 to 2, which covers the -1 that RowTable gives for a missing row, and
// also for a table the estimate does not have.
TCollRascenkaASUTP *TfrSmetaASUTP::Table(int table) const
{
    switch (table) {
    case 0: return Table1;
    case 1: return Table2;
    case 2: return Table3;
    default: return nullptr;
    }
}

int TfrSmetaASUTP::RowTable(const QTreeWidgetItem *row) { return row ? row->data(0, RoleTable).toInt() : -1; }

// The value -1 means a table's own row as well as no row at all; callers that must tell them apart
// check the row first.
int TfrSmetaASUTP::RowPart(const QTreeWidgetItem *row) { return row ? row->data(0, RolePart).toInt() : -1; }

TCollRascenkaASUTP *TfrSmetaASUTP::FocusedTable() const
{
    const QTreeWidgetItem *row = dxRasc->currentItem();
    return row ? Table(RowTable(row)) : nullptr;
}

// Null on a table's own row: the code counts on GetRasc giving null for part number -1.
TRascenkaASUTP *TfrSmetaASUTP::FocusedPart() const
{
    const TCollRascenkaASUTP *table = FocusedTable();
    return table ? table->GetRasc(RowPart(dxRasc->currentItem())) : nullptr;
}

// A negative part asks for the table's own row. Null when the table is not in the tree, as with an
// empty one, or when the part number is not found.
QTreeWidgetItem *TfrSmetaASUTP::RowOf(int table, int part) const
{
    for (int i = 0; i < dxRasc->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = dxRasc->topLevelItem(i);
        if (RowTable(top) != table)
            continue;
        if (part < 0)
            return top;
        for (int j = 0; j < top->childCount(); ++j)
            if (RowPart(top->child(j)) == part)
                return top->child(j);
    }
    return nullptr;
}

// Takes the estimate that the window holds now. The table pointers are borrowed from it, so this
// has to run again whenever the window gets another estimate or a table object is replaced. An
// estimate of another kind fails the cast and leaves the tree empty. The arguments name the row to
// focus: a table number and a part id.
void TfrSmetaASUTP::LoadRasc(int table, int num)
{
    FSmeta = FWindow ? dynamic_cast<TSmetaASUTP *>(FWindow->Smeta()) : nullptr;
    Table1 = FSmeta ? FSmeta->Table1.get() : nullptr;
    Table2 = FSmeta ? FSmeta->Table2.get() : nullptr;
    Table3 = FSmeta ? FSmeta->Table3.get() : nullptr;
    FillTree(table, num);
}

// Rebuilds the rows and then focuses the part whose id is num. The id is used instead of the
// position because parts may have been added or removed since the caller noted it.
void TfrSmetaASUTP::FillTree(int table, int num)
{
    {
        // Clearing the tree changes the current row, and without the block RowChanged would run
        // against a half-built tree.
        const QSignalBlocker block(dxRasc);
        dxRasc->clear();
        for (int t = 0; t < TableCount; ++t) {
            const TCollRascenkaASUTP *coll = Table(t);
            // An empty table gets no row, so a top-level position is not a table number: with
            // tables 0 and 2 filled, the second top-level row carries table 2. Use RoleTable.
            if (!coll || coll->Count() == 0)
                continue;
            auto *top = new QTreeWidgetItem(dxRasc);
            top->setData(0, RoleTable, t);
            // Marks the row as a table's own; RowPart and the value delegate tell it from a part
            // by this.
            top->setData(0, RolePart, -1);
            QFont bold = top->font(colName);
            bold.setBold(true);
            for (int c = 0; c < colRascCount; ++c) {
                top->setFont(c, bold);
                top->setBackground(c, palette().color(QPalette::Button));
            }
            for (int i = 0; i < coll->Count(); ++i) {
                auto *row = new QTreeWidgetItem(top);
                row->setData(0, RoleTable, t);
                row->setData(0, RolePart, i);
                // Items of a QTreeWidget are not editable by default, so without this flag the
                // view would not ask the delegate for an editor. Table rows stay without it.
                row->setFlags(row->flags() | Qt::ItemIsEditable);
            }
        }
        dxRasc->expandAll();
        ShowRascTexts();
    }
    QTreeWidgetItem *focus = nullptr;
    if (const TCollRascenkaASUTP *coll = Table(table))
        for (int i = 0; i < coll->Count() && !focus; ++i)
            if (coll->GetRasc(i)->id == num)
                focus = RowOf(table, i);
    // Reached with a table of -1, an id that is gone or a table that was emptied. In an empty tree
    // the focus stays null, and the scroll below is skipped.
    if (!focus)
        focus = dxRasc->topLevelItem(0);
    {
        const QSignalBlocker block(dxRasc);
        dxRasc->setCurrentItem(focus, colName);
    }
    if (focus)
        dxRasc->scrollToItem(focus);
    // The signal was blocked while the focus was set, so the pages are filled here, once.
    RowChanged();
}

// Writes the texts of one row from the data. Language 1 takes the second name, any other value the
// first.
void TfrSmetaASUTP::ShowRascRow(QTreeWidgetItem *row)
{
    const int lang = LangProj();
    const TCollRascenkaASUTP *table = Table(RowTable(row));
    if (!table)
        return;
    const TRascenkaASUTP *part = table->GetRasc(RowPart(row));
    // No part means a table's own row: it shows the table's name and total points, rounded by the
    // table's digits, while a part below uses its own digits.
    if (!part) {
        row->setText(colName, table->Name2[lang == 1 ? 1 : 0]);
        row->setText(colBal, PointsText(table->DigCount(), table->Bal()));
        row->setTextAlignment(colBal, Qt::AlignRight | Qt::AlignVCenter);
        return;
    }
    row->setText(colNum, QString::number(part->id));
    row->setText(colName, part->Name[lang == 1 ? 1 : 0]);
    row->setText(colVal, part->GetInVal(lang));
    row->setTextAlignment(colVal, (part->tpCalc == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    row->setText(colBal, PointsText(part->DigCount, part->Bal()));
    row->setTextAlignment(colBal, Qt::AlignRight | Qt::AlignVCenter);
}

// Rewrites the texts in place instead of rebuilding the rows, so the focus and the selection
// survive an edit. All rows are done because one value also changes its table's total and the
// grand total in the footer.
void TfrSmetaASUTP::ShowRascTexts()
{
    for (int i = 0; i < dxRasc->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = dxRasc->topLevelItem(i);
        ShowRascRow(top);
        for (int j = 0; j < top->childCount(); ++j)
            ShowRascRow(top->child(j));
    }
    FRascFooter->SetText(1, FSmeta ? FSmeta->GetBalSt() : QString());
}

// Empties the pages and fills them for the focused row. The stage page is enabled just for a table
// that has stages.
void TfrSmetaASUTP::RowChanged()
{
    dxStad->clear();
    dxSostav->clear();
    dxKoef->clear();
    mem_raschet->clear();
    const TCollRascenkaASUTP *table = FocusedTable();
    pc->setTabEnabled(pgStad, table && table->HasStads);
    ShowDetails();
}

// The sub-parts belong to the focused part; the coefficients, the calculation text and the stages
// belong to its whole table, so they look the same on each row of that table.
void TfrSmetaASUTP::ShowDetails()
{
    const TCollRascenkaASUTP *table = FocusedTable();
    FillSostav(FocusedPart());
    FillKoef(table);
    mem_raschet->setPlainText(table ? table->RaschetNumeric() : QString());
    FillStad(table);
}

void TfrSmetaASUTP::RetranslateLang()
{
    // With no current row the pages would stay empty, so the first one is taken. The signal is
    // blocked because RowChanged follows anyway and would run twice.
    if (!dxRasc->currentItem() && dxRasc->topLevelItemCount() > 0) {
        const QSignalBlocker block(dxRasc);
        dxRasc->setCurrentItem(dxRasc->topLevelItem(0), colName);
    }
    RowChanged();
}

// ---------------------------------------------------------------------------
// The pages

void TfrSmetaASUTP::FillSostav(const TRascenkaASUTP *part)
{
    dxSostav->clear();
    // Only the factors of table 1 are scored per sub-part.
    if (!part || part->tpTable != 1)
        return;
    const int lang = LangProj();
    for (int j = 0; j < ASUTP_SubPartCount; ++j) {
        auto *row = new QTreeWidgetItem(dxSostav);
        row->setCheckState(sostSelected, part->PunctSelected(j) ? Qt::Checked : Qt::Unchecked);
        // Qt must not flip the box by itself: SostavClick inverts the data and then sets the mark
        // from it, so the two cannot drift apart.
        row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
        row->setText(sostName, TCollRascenkaASUTP::GetNameASUTPPatrs(lang, true, false, j));
        row->setText(sostBal, FormatFloat(QStringLiteral("#0"), part->Bals(j)));
        row->setTextAlignment(sostBal, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void TfrSmetaASUTP::FillKoef(const TCollRascenkaASUTP *table)
{
    const QSignalBlocker block(dxKoef);
    dxKoef->clear();
    if (!table)
        return;
    const int lang = LangProj();
    const TCollKoefficent &list = *table->Koef;
    for (int i = 0; i < list.Count(); ++i) {
        const TKoefficent *k = list.GetItem(i);
        if (!k->CanShow(60, table->Vidzatrat(), list.Sbornik))
            continue;
        auto *row = new QTreeWidgetItem(dxKoef);
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        // Coefficients that fail CanShow are skipped, so a grid row may differ from the list
        // position: if items 0 and 2 are shown, row 1 carries 2. KoefEdited reads the position
        // from here.
        row->setData(0, RoleKoef, i);
        if (k->get_flKoefIsPar())
            row->setIcon(koefIco, style()->standardIcon(QStyle::SP_FileLinkIcon));
        if (k->CanShowFakt())
            row->setIcon(koefFormula, style()->standardIcon(QStyle::SP_DialogApplyButton));
        row->setText(koefName, k->get_NameLangI(lang));
        row->setText(koefNamePrn, k->get_NamePrnLangI(lang));
        row->setText(koefDefVal, KoefRowNumberText(k->get_DefValI()));
        row->setText(koefFormula, KoefRowValueText(*k));
        // The cell displays the value; the formula is kept beside it for the cell editor.
        row->setData(koefFormula, RoleFormula, k->get_FormulaI());
        for (int c : {koefDefVal, koefFormula})
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        const QColor tint = LevelColor(k->Level);
        if (tint.isValid())
            for (int c = 0; c < koefCount; ++c)
                row->setBackground(c, tint);
    }
}

// Fills the check boxes, bands, rows and footer of the stage page. It also runs for no table or
// one without stages, and then clears what the previous table left.
void TfrSmetaASUTP::FillStad(const TCollRascenkaASUTP *table)
{
    const QSignalBlocker block(dxStad);
    dxStad->clear();
    const bool stages = table && table->HasStads;
    const TASUTPStadGrid grid = stages ? ASUTPStadGrid(*table, LangProj()) : TASUTPStadGrid();
    for (QCheckBox *box : {chbox_tp, chbox_p}) {
        const QSignalBlocker blockBox(box);
        // chbox_tp stands for stage 0 and chbox_p for stage 1, as in the calls to StageClicked.
        box->setChecked(stages && grid.Counts[box == chbox_tp ? 0 : 1]);
    }
    for (int s = 0; s < 2; ++s) {
        const bool shown = stages && grid.Counts[size_t(s)];
        // A stage that is not counted loses both its columns, percent and sum; the overall columns
        // remain.
        dxStad->setColumnHidden(s == 0 ? stadS0Proc : stadS1Proc, !shown);
        dxStad->setColumnHidden(s == 0 ? stadS0Sum : stadS1Sum, !shown);
        // The names are read even when the table has no stages, so both entries of Stads must
        // exist in any table that gets here.
        FStadBands->SetText(s == 0 ? bandS0 : bandS1, table ? table->Stads[s]->Name[LangProj() == 1 ? 1 : 0] : QString());
    }
    // Done before the early return below, otherwise the sums of the last table would stay in the
    // footer.
    for (int c = 0; c < stadCount; ++c)
        FStadFooter->SetText(c, QString());
    FStadBands->update();
    FStadFooter->update();
    if (!stages)
        return;
    const uint8_t d = table->DigCount();
    const QColor tip = palette().color(QPalette::ToolTipBase);
    for (const TASUTPStadRow &r : grid.Rows) {
        auto *row = new QTreeWidgetItem(dxStad);
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        row->setText(stadName, r.Name);
        for (int s = 0; s < 2; ++s) {
            // The sum of a stage sits in the column right after its percent, hence the + 1 below.
            const int procColumn = s == 0 ? stadS0Proc : stadS1Proc;
            row->setText(procColumn, ProcText(r.Proc[size_t(s)]));
            row->setText(procColumn + 1, SumText(d, r.Summa[size_t(s)]));
            // The tint marks the cells that accept input.
            row->setBackground(procColumn, tip);
        }
        row->setText(stadAllProc, ProcText(r.ProcAll));
        row->setText(stadAllSum, SumText(d, r.SummaAll));
        for (int c = stadS0Proc; c < stadCount; ++c)
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    FStadFooter->SetText(stadName, Tr(QStringLiteral("Итого")));
    FStadFooter->SetText(stadS0Sum, SumText(d, grid.FooterSumma[0]));
    FStadFooter->SetText(stadS1Sum, SumText(d, grid.FooterSumma[1]));
    FStadFooter->SetText(stadAllSum, SumText(d, grid.FooterAll));
}

// ---------------------------------------------------------------------------
// Editing

void TfrSmetaASUTP::Error(const QString &text) { QVMessageBox(text, ProgramName, MB_OK | MB_ICONERROR); }

// Recalculates the estimate and reports a failure, but draws nothing: the callers refresh the tree
// and the pages afterwards, also after a failure. The stage handlers pass false, since they do not
// touch the coefficients.
void TfrSmetaASUTP::Recalc(bool pushKoef)
{
    if (!FSmeta)
        return;
    const QString error = RecalcAndMarkASUTP(Project(), *FSmeta, pushKoef);
    if (!error.isEmpty())
        Error(Tr(error));
}

// The common end of both input ways, the cell editor and the button. The part is looked up again
// by its numbers, because the call from the cell arrives queued and the part may be gone by then.
void TfrSmetaASUTP::ValueEdited(int table, int part, const QString &text)
{
    const TCollRascenkaASUTP *coll = Table(table);
    TRascenkaASUTP *rasc = coll ? coll->GetRasc(part) : nullptr;
    if (!rasc)
        return;
    const int lang = LangProj();
    // Leaving the cell as it was changes nothing.
    if (text == rasc->GetInVal(lang))
        return;
    // A refused text is reported, but the method goes on, so the tree is redrawn with what the
    // part really holds.
    if (!SetASUTPPartValue(*rasc, lang, text))
        Error(Tr(QStringLiteral("Ошибка при вводе значения!")));
    // The part's state is refreshed before the totals are worked out.
    rasc->RefreshState();
    Recalc();
    ShowRascTexts();
    ShowDetails();
}

// Asks for a number or a variant, depending on the part, and passes the result to ValueEdited as
// text. Cancelling leaves the part and the open editor as they were.
void TfrSmetaASUTP::ValEditButtonClick()
{
    QTreeWidgetItem *row = dxRasc->currentItem();
    TRascenkaASUTP *part = FocusedPart();
    if (!part)
        return;
    const int table = RowTable(row);
    const int index = RowPart(row);
    const int lang = LangProj();
    QString chosen;
    if (!ASUTPIsVariantPart(*part)) {
        bool ok = false;
        const QString typed =
            QInputDialog::getText(this, Tr(QStringLiteral("Ввод значения параметра")),
                                  Tr(QStringLiteral("Введите значение")), QLineEdit::Normal, part->GetInVal(lang), &ok);
        if (!ok)
            return;
        double value = 0;
        // The conversion serves as a check, so that the message can quote the typed text. What
        // goes on is the text itself, not the converted number.
        if (!ConvertFloatStr3(typed, value)) {
            Error(Tr(QStringLiteral("Ошибка при вводе.")) + QLatin1Char('\n') + Tr(QStringLiteral("Значение:")) +
                  QStringLiteral(" \"") + typed + QStringLiteral("\" ") + Tr(QStringLiteral("не является числом.")));
            return;
        }
        chosen = typed;
    } else {
        const TASUTPVariantList variants = ASUTPPartVariants(*part, lang);
        TSelectListItems items;
        // The dialog lists the full names, whereas the cell works with the short ones.
        for (const QString &full : variants.Full)
            items.emplace_back(full, nullptr);
        QString full;
        const TSelectListItem *object = nullptr;
        if (!SelectFromListBoxEx(QStringLiteral("Выбор значения фактора"), items, ASUTPCurrentVariant(*part, lang),
                                 full, object))
            return;
        // Turns the picked full name back into its short form, which ValueEdited expects.
        if (!ASUTPShortOfFull(variants, full, chosen)) {
            Error(Tr(QStringLiteral("Ошибка при выборе значения!")));
            return;
        }
    }
    // The value goes in as if typed into the cell; the open editor closes
    // without taking its own text.
    FValueDelegate->CloseOpenEditor();
    ValueEdited(table, index, chosen);
}

// Toggles one sub-part of the focused part. The range check also stops the -1 that
// indexOfTopLevelItem gives for a row that is not in the grid.
void TfrSmetaASUTP::SostavClick(int subPart)
{
    TRascenkaASUTP *part = FocusedPart();
    if (!part || part->tpTable != 1 || subPart < 0 || subPart >= ASUTP_SubPartCount)
        return;
    part->InvertPunct(subPart);
    // The mark is read back from the part, and the row stays in place because it is the one being
    // clicked.
    if (QTreeWidgetItem *row = dxSostav->topLevelItem(subPart))
        row->setCheckState(sostSelected, part->PunctSelected(subPart) ? Qt::Checked : Qt::Unchecked);
    Recalc();
    ShowRascTexts();
    const TCollRascenkaASUTP *table = FocusedTable();
    mem_raschet->setPlainText(table ? table->RaschetNumeric() : QString());
}

void TfrSmetaASUTP::KoefEdited(int row, int column, const QString &text)
{
    TCollRascenkaASUTP *table = FocusedTable();
    QTreeWidgetItem *item = dxKoef->topLevelItem(row);
    // The grid row is translated into the list position through RoleKoef.
    TKoefficent *k = table && item ? table->Koef->GetItem(item->data(0, RoleKoef).toInt()) : nullptr;
    if (!k)
        return;
    const int lang = LangProj();
    // Both names are written together further down, so the one that was not edited is taken from
    // its cell.
    QString name = item->text(koefName);
    QString namePrn = item->text(koefNamePrn);
    if (column == koefFormula) {
        QString error;
        // A refusal without an error text ends quietly. With a text the grid is refilled first, so
        // it shows the stored value again behind the message.
        if (!SetKoefRowValue(*k, text, error)) {
            if (!error.isEmpty()) {
                FillKoef(table);
                Error(Tr(error));
            }
            return;
        }
    } else if (column == koefName) {
        name = text;
    } else if (column == koefNamePrn) {
        namePrn = text;
    } else {
        return;
    }
    SetKoefRowNames(*k, lang, name, namePrn);
    Recalc();
    ShowRascTexts();
    FillKoef(table);
    // FillKoef has created new rows, so the cell is focused again by its number. The row may be
    // missing if fewer coefficients are shown now.
    if (QTreeWidgetItem *again = dxKoef->topLevelItem(row))
        dxKoef->setCurrentItem(again, column);
    mem_raschet->setPlainText(table->RaschetNumeric());
    FillStad(table);
}

void TfrSmetaASUTP::StageClicked(int stage, bool counts)
{
    TCollRascenkaASUTP *table = FocusedTable();
    if (!table || !table->HasStads || stage < 0 || stage > 1)
        return;
    // Switches the stage in or out of the calculation; FillStad then shows or hides its columns
    // accordingly.
    table->Stads[stage]->IsCalc = counts;
    Recalc(false);
    ShowRascTexts();
    FillStad(table);
    mem_raschet->setPlainText(table->RaschetNumeric());
}

// The grid row is passed on as the stage row number, so the rows must stay in the order in which
// ASUTPStadGrid delivers them.
void TfrSmetaASUTP::StadProcEdited(int row, int stage, const QString &text)
{
    TCollRascenkaASUTP *table = FocusedTable();
    if (!table || !table->HasStads)
        return;
    if (!SetASUTPStadProc(*table, stage, row, text)) {
        // Puts the stored percent back into the grid before the message appears.
        FillStad(table);
        Error(Tr(QStringLiteral("Ошибка при вводе значения")));
        return;
    }
    Recalc(false);
    ShowRascTexts();
    FillStad(table);
    mem_raschet->setPlainText(table->RaschetNumeric());
}

// ---------------------------------------------------------------------------
// Commands

void TfrSmetaASUTP::actKoefExecute()
{
    QTreeWidgetItem *row = dxRasc->currentItem();
    TCollRascenkaASUTP *table = FocusedTable();
    if (!row || !table || !FSmeta)
        return;
    const int t = RowTable(row);
    const TRascenkaASUTP *part = table->GetRasc(RowPart(row));
    // Called from a table's own row, this moves the focus to the part with id 1 afterwards, or to
    // the first row of the tree if there is none.
    const int num = part ? part->id : 1;
    TCollSmetaDocument *project = Project();
    TASUTPKoefRequest request;
    request.Koef = table->Koef.get();
    // Tables 0, 1 and 2 give the owner kinds 60, 61 and 62.
    request.OwnerKind = 60 + t;
    request.Vz = FSmeta->FVidzatrat;
    request.TypeProj = project ? project->get_TypeSmeta() : 0;
    request.SmetaType = FSmeta->TypeSmeta;
    request.Lang = LangProj();
    // The choice goes into a list of its own; the table's list is overwritten after a confirmed
    // choice, so a cancel or an exception does not copy anything into it.
    TCollKoefficent result{QString()};
    try {
        if (!SelectKoef || !SelectKoef(this, request, result))
            return;
    } catch (const std::exception &e) {
        Error(Tr(QString::fromUtf8(e.what())));
        return;
    }
    table->Koef->AssignCopy(result, 0);
    Recalc();
    // The parts are rebuilt rather than just rewritten, and the focus returns by table number and
    // part id.
    FillTree(t, num);
    dxRasc->setFocus();
}

void TfrSmetaASUTP::actRascASUTPEditExecute()
{
    // Works without a focused row too: an estimate whose tables were all
    // taken out shows none, and this is the way to put them back.
    if (!FSmeta)
        return;
    QTreeWidgetItem *row = dxRasc->currentItem();
    // The table number and part id are noted before the dialog, which may remove the focused part;
    // FillTree then falls back to the first row.
    const int table = row ? RowTable(row) : -1;
    const TRascenkaASUTP *part = FocusedPart();
    const int num = part ? part->id : -1;
    // The counts have to be taken before the dialog changes the tables, because
    // InitNewASUTPTablesKoef works from the earlier state.
    const TASUTPTableCounts before = ASUTPTableCounts(*FSmeta);
    if (!SmetaASUTCreateDlg(this, *FSmeta, 1))
        return;
    InitNewASUTPTablesKoef(*FSmeta, before);
    FSmeta->StateDoc = 2;
    FSmeta->RascModify = true;
    FSmeta->ParamModify = true;
    Recalc();
    // The project is marked along with the estimate, if there is one.
    if (TCollSmetaDocument *project = Project())
        project->StateDoc = 2;
    FillTree(table, num);
}

void TfrSmetaASUTP::TechPartOpen()
{
    QString error;
    try {
        // A failure without an error text is passed over in silence as well.
        if (LoadTechPart(ASUTPSbornik, error) || error.isEmpty())
            return;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        // Exceptions go to the log, if one is open, and are then shown like an ordinary failure.
        if (LogFile)
            LogFile->Write(error);
    }
    Error(Tr(error));
}

void TfrSmetaASUTP::ShowRascMenu(const QPoint &pos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmRasc"));
    menu.setStyleSheet(QStringLiteral("QMenu::item { min-height: 25px; }"));
    menu.addAction(Tr(QStringLiteral("Структура проекта")));
    menu.addSeparator();
    menu.addAction(actRascASUTPEdit);
    menu.addAction(actKoef);
    // Null when the click lands below the last row; the coefficients are then disabled as they are
    // on a part.
    const QTreeWidgetItem *row = dxRasc->itemAt(pos);
    // The menu offers the coefficients on a table's row; the command stays
    // available to the main window whatever the menu showed.
    actKoef->setEnabled(row && RowPart(row) < 0);
    // exec returns after the menu has closed, so the action is enabled again once the choice is
    // made. The two actions belong to the frame and outlive this local menu.
    menu.exec(dxRasc->viewport()->mapToGlobal(pos));
    actKoef->setEnabled(true);
}
