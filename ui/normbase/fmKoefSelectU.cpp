/*
 * Runs one tree dialog for four picks: a design stage, a set of estimates, a price index period
 * and an inspection method. Each pick function at the end builds a TfmKoefSelect, calls one Setup
 * method that sets KoefType and fills the tree, runs it and copies results out on KoefSelectOK.
 * Nodes carry a TKoefRec, which in index mode also points into ListRecMap. Checks and edits lead
 * to CalcValue, FactCheck weighs a typed value against the computed one, and Finish settles the
 * result. FFilling keeps the check and focus handlers quiet while code fills the tree.
 */
#include "fmKoefSelectU.h"

#include "ClassCalculatorU.h"
#include "Translation.h"
#include "UCellEditDelegate.h"
#include "UClassKoeffRecClass.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaStadii.h"
#include "UClassVidZatrat.h"
#include "UPravaOfCurrentUser.h"
#include "Util.h"
#include "UtilWidgets.h"
#include "UdmData.h"
#include "UfmFormulaDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

// The tree of the dialog: the edit tree with the heights of the rows in
// view.
class TKoefSelectTree : public TEditTree {
public:
    using TEditTree::TEditTree;

    // Height of every row that is in view when all collapsed branches stay
    // collapsed.
    int VisibleRowsHeight() const
    {
        // itemBelow steps to the next row in view and so passes over the children of collapsed
        // branches. An empty tree has no item 0, and the sum stays 0.
        int total = 0;
        for (QTreeWidgetItem *item = topLevelItem(0); item; item = itemBelow(item))
            total += indexRowSizeHint(indexFromItem(item));
        return total;
    }
    // Makes the tree measure its rows again. It is needed because the delegate's sizeHint depends
    // on column widths, which can change without any change in the items.
    void Relayout() { doItemsLayout(); }
};

// Cell editing of the dialog, the row indicator and the multi-line rows.
class TKoefSelectDelegate : public TCellEditDelegate {
public:
    TKoefSelectDelegate(QObject *receiver, TKoefSelectTree *tree, TCanEdit canEdit, TEdited edited)
        : TCellEditDelegate(receiver, std::move(canEdit), std::move(edited), false), FTree(tree)
    {
    }

    // Rows as high as the text of column 1 (in mode 10 also column 2)
    // wrapped in its width, plus 10.
    bool MultiLine = false;
    // Read only while MultiLine is set; alone it changes nothing.
    bool TwoColumns = false;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != TfmKoefSelect::vtKoef_Ind) {
            TCellEditDelegate::paint(painter, option, index);
            return;
        }
        QStyle *style = FTree->style();
        QStyleOptionButton face;
        face.rect = option.rect;
        face.state = QStyle::State_Enabled | QStyle::State_Raised;
        face.palette = option.palette;
        style->drawControl(QStyle::CE_PushButtonBevel, &face, painter, FTree);
        // Row and parent are both compared, column is not: the current cell may stand in another
        // column, and row numbers repeat under each parent. Without the parent, row 2 of one year
        // would also mark row 2 of the other years.
        const QModelIndex current = FTree->currentIndex();
        if (current.isValid() && current.row() == index.row() && current.parent() == index.parent()) {
            QStyleOption arrow;
            arrow.rect = option.rect.adjusted(4, 2, -4, -2);
            arrow.palette = option.palette;
            arrow.state = QStyle::State_Enabled;
            style->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, painter, FTree);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = TCellEditDelegate::sizeHint(option, index);
        if (!MultiLine)
            return size;
        // Wraps at the column width less 8 and adds 10 to the height: a 100 pixel column wraps at
        // 92, and text 30 high gives a row of 40. The height comes from the named columns
        // whichever cell is asked, so the cells of a row agree.
        const auto rowHeight = [&](int column) {
            const QModelIndex cell = index.siblingAtColumn(column);
            return HeigthRow(cell.data().toString(), option.font, FTree->header()->sectionSize(column) - 8) + 10;
        };
        int height = rowHeight(TfmKoefSelect::vtKoef_Name);
        if (TwoColumns)
            height = std::max(height, rowHeight(TfmKoefSelect::vtKoef_Value));
        size.setHeight(height);
        return size;
    }

private:
    TKoefSelectTree *FTree;
};

namespace {

// A tree node with the row data it shows.
class TKoefNode : public QTreeWidgetItem {
public:
    // RecOf tests this type before its cast, so a node of another kind is not taken for a
    // TKoefNode. Qt leaves values from UserType upwards to applications.
    static constexpr int NodeType = QTreeWidgetItem::UserType + 14;
    TKoefNode() : QTreeWidgetItem(NodeType) {}
    TKoefRec Rec;
};

const QColor EvenRowColor(228, 236, 247);
const QColor YearRowColor(157, 185, 235);

// The number of a typed text: "." and "," both separate the fraction.
bool ReadNumber(const QString &text, double &value) { return ConvertFloatStr3(text.trimmed(), value); }

// Index values in formula texts: always with a point.
QString FactorText(double value) { return QString::number(value, 'g', 15); }

QString CaptionOfIndexTable(int tableType)
{
    switch (tableType) {
    case 3: return Tr(QStringLiteral("Выбор индекса цен на СМР"));
    case 4: return Tr(QStringLiteral("Выбор индекса цен производителей"));
    case 5: return Tr(QStringLiteral("Выбор индекса потребительских цен"));
    default: return QString();
    }
}

QString ColumnOfIndexTable(int tableType)
{
    switch (tableType) {
    case 3: return Tr(QStringLiteral("Индекс цен на СМР"));
    case 4: return Tr(QStringLiteral("Индекс цен производителей"));
    case 5: return Tr(QStringLiteral("Индекс потребительских цен"));
    default: return QString();
    }
}

// An entry of the estimates selection: "guid=position=number".
struct TSelectEntry {
    QString Guid;
    QString Position;
    QString Number;
};

// Missing parts become empty strings through value(), so a bare guid is accepted. "A=2=15,B,"
// gives {A, 2, 15} and {B, empty, empty}; the trailing comma, which SelectionText also writes,
// adds no entry.
QList<TSelectEntry> ParseSelection(const QString &text)
{
    QList<TSelectEntry> entries;
    for (const QString &piece : text.split(QChar(','), Qt::SkipEmptyParts)) {
        const QStringList parts = piece.trimmed().split(QChar('='));
        entries.append({parts.value(0).trimmed(), parts.value(1).trimmed(), parts.value(2).trimmed()});
    }
    return entries;
}

} // namespace

TfmKoefSelect::TfmKoefSelect(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmKoefSelect"));
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(9);
    setFont(f);
    CollSmetaStadii = std::make_unique<TCollSmetaStadii>();

    vtKoef = new TKoefSelectTree(this);
    vtKoef->setObjectName(QStringLiteral("vtKoef"));
    vtKoef->setColumnCount(4);
    vtKoef->setRootIsDecorated(false);
    vtKoef->setUniformRowHeights(false);
    vtKoef->setWordWrap(true);
    vtKoef->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vtKoef->setSelectionBehavior(QAbstractItemView::SelectRows);
    vtKoef->setAllColumnsShowFocus(true);
    QHeaderView *header = vtKoef->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(20);
    header->resizeSection(vtKoef_Ind, 20);
    header->setSectionResizeMode(vtKoef_Ind, QHeaderView::Fixed);
    // The filter sees keys before the tree does, which lets TreeKey replace the tree's own
    // handling of arrows, Enter and F2.
    vtKoef->installEventFilter(this);

    FDelegate = new TKoefSelectDelegate(
        this, vtKoef, [this](const QModelIndex &index) { return CanEditCell(vtKoef->itemFromIndex(index), index.column()); },
        [this](const QModelIndex &index, const QString &text) {
            NewText(vtKoef->itemFromIndex(index), index.column(), text);
        });
    vtKoef->setItemDelegate(FDelegate);
    QObject::connect(vtKoef, &QTreeWidget::itemDoubleClicked, this, [this] { Finish(); });
    // The check boxes stand in the name column, so text changes in the value column do not reach
    // CheckChanged. FFilling holds back the changes made by the Setup methods and by the reset
    // inside CheckChanged.
    QObject::connect(vtKoef, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node, int column) {
        if (!FFilling && column == vtKoef_Name)
            CheckChanged(node);
    });
    QObject::connect(vtKoef, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem *current) { CurrentChanged(current); });
    // In multi-line mode row heights follow the column widths, so a resize calls for a new layout.
    // The handler reads FDelegate and is therefore connected after the delegate exists.
    QObject::connect(header, &QHeaderView::sectionResized, this, [this] {
        if (FDelegate->MultiLine)
            vtKoef->Relayout();
    });

    pnlKoefName = new QWidget(this);
    pnlKoefName->setObjectName(QStringLiteral("pnlKoefName"));
    pnlKoefName->hide();

    pnlPrim = new QWidget(this);
    pnlPrim->setObjectName(QStringLiteral("pnlPrim"));
    lblPrim = new QLabel(pnlPrim);
    lblPrim->setObjectName(QStringLiteral("lblPrim"));
    memPrim = new QPlainTextEdit(pnlPrim);
    memPrim->setObjectName(QStringLiteral("memPrim"));
    memPrim->setFixedHeight(60);
    memPrim->setTabChangesFocus(true);
    pnlPoprComplex = new QWidget(pnlPrim);
    pnlPoprComplex->setObjectName(QStringLiteral("pnlPoprComplex"));
    lblPoprComplex = new QLabel(pnlPoprComplex);
    lblPoprComplex->setObjectName(QStringLiteral("lblPoprComplex"));
    edPoprComplex = new QLineEdit(pnlPoprComplex);
    edPoprComplex->setObjectName(QStringLiteral("edPoprComplex"));
    edPoprComplex->setReadOnly(true);
    lblPoprComplexFact = new QLabel(pnlPoprComplex);
    lblPoprComplexFact->setObjectName(QStringLiteral("lblPoprComplexFact"));
    edPoprComplexFact = new QLineEdit(pnlPoprComplex);
    edPoprComplexFact->setObjectName(QStringLiteral("edPoprComplexFact"));
    // Digits and the two decimal separators only.
    edPoprComplexFact->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edPoprComplexFact));
    edPoprComplexFact->installEventFilter(this);
    btPoprComplexFact = new QToolButton(pnlPoprComplex);
    btPoprComplexFact->setObjectName(QStringLiteral("btPoprComplexFact"));
    btPoprComplexFact->setText(QStringLiteral("..."));
    QObject::connect(btPoprComplexFact, &QToolButton::clicked, this, [this] { FactFormula(); });

    auto *complex = new QGridLayout(pnlPoprComplex);
    complex->setContentsMargins(0, 0, 0, 0);
    complex->addWidget(lblPoprComplex, 0, 0);
    complex->addWidget(edPoprComplex, 0, 1);
    complex->addWidget(lblPoprComplexFact, 1, 0);
    auto *fact = new QHBoxLayout;
    fact->setSpacing(5);
    fact->addWidget(edPoprComplexFact);
    fact->addWidget(btPoprComplexFact);
    complex->addLayout(fact, 1, 1);
    auto *note = new QVBoxLayout;
    note->setContentsMargins(0, 0, 0, 0);
    note->addWidget(lblPrim);
    note->addWidget(memPrim);
    auto *prim = new QHBoxLayout(pnlPrim);
    prim->setContentsMargins(0, 0, 0, 0);
    prim->addLayout(note, 1);
    prim->addWidget(pnlPoprComplex);

    panNavigate = new QWidget(this);
    panNavigate->setObjectName(QStringLiteral("panNavigate"));
    btnOK = new QPushButton(panNavigate);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnExit = new QPushButton(panNavigate);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // With both flags off, Enter in the value field or in the tree does not press one of the
    // buttons.
    for (QPushButton *b : {btnOK, btnExit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] { Finish(); });
    QObject::connect(btnExit, &QPushButton::clicked, this, [this] { done(KoefSelectCancel); });
    auto *buttons = new QHBoxLayout(panNavigate);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(vtKoef, 1);
    layout->addWidget(pnlKoefName);
    layout->addWidget(pnlPrim);
    layout->addWidget(panNavigate);
    resize(420, 200);
    FormCreate();
}

TfmKoefSelect::~TfmKoefSelect() = default;

void TfmKoefSelect::FormCreate()
{
    btnOK->setText(Tr(QStringLiteral("Применить (F2)")));
    btnExit->setText(Tr(QStringLiteral("Отмена (ESC)")));
    lblPrim->setText(Tr(QStringLiteral("Примечание")));
    lblPoprComplex->setText(Tr(QStringLiteral("Расчет")));
    lblPoprComplexFact->setText(Tr(QStringLiteral("Фактическое значение")));
    setWindowTitle(Tr(QStringLiteral("Выбор коэффициента")));
}

// The alignment goes to the nodes present at the time of the call, so the Setup methods call this
// after adding their rows. The header text itself is centred whatever align says.
void TfmKoefSelect::SetColumn(int column, const QString &caption, Qt::Alignment align, int width, bool visible)
{
    QTreeWidgetItem *head = vtKoef->headerItem();
    head->setText(column, caption);
    head->setTextAlignment(column, Qt::AlignCenter);
    vtKoef->header()->resizeSection(column, width);
    vtKoef->setColumnHidden(column, !visible);
    for (QTreeWidgetItemIterator it(vtKoef); *it; ++it)
        (*it)->setTextAlignment(column, align | Qt::AlignVCenter);
}

// A null parent makes a top-level row. The tree owns the node, and the record is copied into it,
// so later changes to the caller's rec do not show; fill it before the call.
QTreeWidgetItem *TfmKoefSelect::AddNode(QTreeWidgetItem *parent, const TKoefRec &rec)
{
    auto *node = new TKoefNode;
    node->Rec = rec;
    // The delegate decides which cells open an editor.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    if (parent)
        parent->addChild(node);
    else
        vtKoef->addTopLevelItem(node);
    return node;
}

// The pointer is good as long as the node exists. A null node or one of another type gives null,
// so callers can pass currentItem() directly and test the result.
TKoefRec *TfmKoefSelect::RecOf(QTreeWidgetItem *node)
{
    return node && node->type() == TKoefNode::NodeType ? &static_cast<TKoefNode *>(node)->Rec : nullptr;
}

void TfmKoefSelect::Colour()
{
    for (QTreeWidgetItemIterator it(vtKoef); *it; ++it) {
        QTreeWidgetItem *node = *it;
        const TKoefRec *rec = RecOf(node);
        QColor back;
        // A year row is known by its negative IndxMonth. Month rows take their stripe from the
        // parity of their record key, rows of the other modes from their place among siblings: 0
        // and 2 get EvenRowColor, 1 gets white.
        if (KoefType == ktIndexSMR && rec) {
            if (rec->LRec && rec->LRec->IndxMonth < 0)
                back = YearRowColor;
            else
                back = rec->Indx % 2 == 0 ? EvenRowColor : QColor(Qt::white);
        } else {
            const int position = node->parent() ? node->parent()->indexOfChild(node) : vtKoef->indexOfTopLevelItem(node);
            back = position % 2 == 0 ? EvenRowColor : QColor(Qt::white);
        }
        for (int column = 0; column < vtKoef->columnCount(); ++column)
            node->setBackground(column, back);
    }
}

// ---------------------------------------------------------------------------
// Mode 5: stage

void TfmKoefSelect::SetupStadii(const TCollSmetaStadii &stadii, int32_t stageId)
{
    KoefType = ktStadii;
    // The dialog works on a copy of its own; the caller's collection is assigned by fmStadiiDlg
    // after OK.
    CollSmetaStadii->AssignFrom(stadii);
    FFilling = true;
    FDelegate->MultiLine = true;
    pnlPrim->hide();
    setWindowTitle(Tr(QStringLiteral("Выбор стадии проектирования")));
    QTreeWidgetItem *focus = nullptr;
    for (int i = 0; i < CollSmetaStadii->Count(); ++i) {
        const TSmetaStadii *stage = CollSmetaStadii->Item(i);
        TKoefRec rec;
        rec.Indx = stage->idStadii;
        rec.Value = stage->Value;
        rec.Discript = stage->Name[Lang == 1 ? 1 : 0];
        QTreeWidgetItem *node = AddNode(nullptr, rec);
        node->setText(vtKoef_Name, rec.Discript);
        // Should an id occur twice, the first stage with it gets the focus.
        if (!focus && rec.Indx == stageId)
            focus = node;
    }
    RootCount = vtKoef->topLevelItemCount();
    SetColumn(vtKoef_Name, Tr(QStringLiteral("Наименование стадии")), Qt::AlignLeft, 100, true);
    SetColumn(vtKoef_Value, Tr(QStringLiteral("Значение")), Qt::AlignCenter, 100, false);
    SetColumn(vtKoef_Note, Tr(QStringLiteral("Примечание")), Qt::AlignLeft, 100, false);
    vtKoef->header()->setSectionResizeMode(vtKoef_Name, QHeaderView::Stretch);
    Colour();
    // An id without a row stays in CurrentIndx and no row is made current. Finish falls back to
    // the first stage if none has become current by then.
    CurrentIndx = stageId;
    if (focus)
        vtKoef->setCurrentItem(focus, vtKoef_Name);
    else
        vtKoef->setCurrentItem(nullptr);
    FFilling = false;
}

// ---------------------------------------------------------------------------
// Mode 10: estimates of the project

void TfmKoefSelect::SetupSmetaSelect(TCollSmetaDocument *project, const QString &selection, const QString &formula,
                                     double value, int32_t index, double mult)
{
    KoefType = ktSmetaSelect;
    Proj = project;
    MultObem = mult;
    FormulaForValue = formula;
    CurrentValue = value;
    CurrentIndx = index;
    FFilling = true;
    FDelegate->MultiLine = true;
    FDelegate->TwoColumns = true;
    setWindowTitle(Tr(QStringLiteral("Сметная стоимость")));
    lblPrim->hide();
    memPrim->hide();
    // Zero means no typed value, so the field stays empty. Another value is tested by FactCheck
    // below, which clears the field if the number times MultObem equals the computed sum.
    edPoprComplexFact->setText(value == 0 ? QString() : FloatToStr(value));

    const QList<TSelectEntry> entries = ParseSelection(selection);
    // Without a project the list stays empty and the sum is rounded to two digits.
    const int digits = project ? project->get_DigCount() : 2;
    const QString mask = GetFormatString(uint8_t(digits), false, false, true);
    QTreeWidgetItem *focus = nullptr;
    for (int i = 0; project && i < project->GetCount(); ++i) {
        TSmetaDocument *smeta = project->GetItem(i);
        if (!smeta || smeta->TypeSmeta == tdAuto)
            continue;
        TKoefRec rec;
        // Indx is the position in the project, not in the tree: with a tdAuto document at position
        // 1, the second row has Indx 2. The position is also what SmetaSelectList stores.
        rec.Indx = i;
        // Each estimate is rounded before it is added, so the total matches the rounded amounts:
        // 10.004 twice counts as 10.00 twice and gives 20.00, not 20.01.
        rec.Value = RoundF(digits, smeta->FSummaBezNds);
        rec.ValueStr = smeta->Num;
        rec.Discript = smeta->CodeSelf;
        // Matches by guid first, then by a non-empty number, and by position just for an entry
        // without a number. "X=3=15" can so check the estimate numbered 15 wherever it stands, but
        // not a different one that has moved to position 3.
        bool checked = std::any_of(entries.begin(), entries.end(),
                                   [&](const TSelectEntry &e) { return e.Guid == smeta->CodeSelf; });
        if (!checked)
            checked = std::any_of(entries.begin(), entries.end(), [&](const TSelectEntry &e) {
                return !e.Number.isEmpty() && e.Number == smeta->Num;
            });
        if (!checked)
            checked = std::any_of(entries.begin(), entries.end(), [&](const TSelectEntry &e) {
                return e.Number.isEmpty() && e.Position == QString::number(i);
            });
        rec.Check = checked ? 1 : 0;
        QTreeWidgetItem *node = AddNode(nullptr, rec);
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(vtKoef_Name, checked ? Qt::Checked : Qt::Unchecked);
        node->setText(vtKoef_Name, smeta->Num + QStringLiteral(" (") + TypePrintShortOf(smeta, 0) + QChar(')'));
        node->setText(vtKoef_Value, smeta->get_NameStrojka());
        node->setText(vtKoef_Note, FormatFloat(mask, smeta->FSummaBezNds));
        if (i == index)
            focus = node;
    }
    RootCount = vtKoef->topLevelItemCount();
    SetColumn(vtKoef_Name, Tr(QStringLiteral("№")), Qt::AlignLeft, 150, true);
    SetColumn(vtKoef_Value, Tr(QStringLiteral("Наименование")), Qt::AlignCenter, 100, true);
    SetColumn(vtKoef_Note, Tr(QStringLiteral("Всего с начислениями")), Qt::AlignCenter, 170, true);
    vtKoef->header()->setSectionResizeMode(vtKoef_Value, QHeaderView::Stretch);
    Colour();
    if (focus)
        vtKoef->setCurrentItem(focus, vtKoef_Name);
    // The checks are in place, so the sum is worked out once for the whole list. CalcValue
    // overwrites CurrentValue, and FactCheck afterwards puts back a typed value that counts.
    FFilling = false;
    CalcValue();
    FactCheck();
}

// ---------------------------------------------------------------------------
// Mode 14: price index

void TfmKoefSelect::SetupIndexSMR(int tableType, const QString &firstYear, const QString &begYear,
                                  const QString &endYear, int32_t begMonth, int32_t endMonth, const QString &note,
                                  double value, bool fact)
{
    KoefType = ktIndexSMR;
    CurrentIndx = tableType;
    YearBegin = firstYear;
    IndxBegYear = begYear;
    IndxEndYear = endYear;
    IndxBegMonth = begMonth;
    IndxEndMonth = endMonth;
    // There is nothing to list without the data module. The exception leaves the pick function
    // before its dialog is shown.
    if (!dmData)
        throw std::runtime_error("no data module");

    // The years of the table with their counts of months.
    struct TYear {
        QString Year;
        int Count;
    };
    std::vector<TYear> years;
    std::unique_ptr<TIBSQL> q = dmData->IBSQL_dbNdiCreate();
    {
        // The block ends the life of this guard before the same query object gets new SQL in the
        // loop below.
        TCloseQuery close{*q};
        if (firstYear.isEmpty()) {
            q->SetSQL(QStringLiteral("select ID_YEAR, count(*) as CNT from SMR_INDEX where TABLETYPE_ID = :TABLETYPE_ID "
                                     "group by ID_YEAR order by ID_YEAR"));
        } else {
            q->SetSQL(QStringLiteral("select ID_YEAR, count(*) as CNT from SMR_INDEX where TABLETYPE_ID = :TABLETYPE_ID "
                                     "and upper(ID_YEAR) >= upper(:ID_YEAR) group by ID_YEAR order by ID_YEAR"));
            q->ParamByName(QStringLiteral("ID_YEAR")).SetString(firstYear);
        }
        q->ParamByName(QStringLiteral("TABLETYPE_ID")).SetInteger(tableType);
        for (q->ExecQuery(); !q->Eof(); q->Next())
            years.push_back({q->FieldByName(QStringLiteral("ID_YEAR")).AsString().trimmed(),
                             q->FieldByName(QStringLiteral("CNT")).AsInteger()});
    }

    ListRecMap.clear();
    // Ignores case, as the upper() in the queries does, and surrounding spaces, which the field
    // values have already lost.
    const auto sameYear = [](const QString &a, const QString &b) {
        return a.trimmed().toUpper() == b.trimmed().toUpper();
    };
    FFilling = true;
    QTreeWidgetItem *focus = nullptr;
    for (size_t k = 0; k < years.size(); ++k) {
        // A year takes the multiple of ColumnMax and its months the numbers after it: with k = 1
        // the year has key ColumnMax and its second month ColumnMax + 2. Ascending keys therefore
        // give a year, its months, then the next year. CalcValue and TakePeriod rely on this
        // order.
        const int yearKey = ColumnMax * int(k);
        auto year = std::make_unique<TKoeffRecClass>();
        year->Indx = yearKey;
        // The value 1 keeps a year row neutral in the product of CalcValue, and the month -1
        // further down marks it as a year.
        year->Value = 1.0;
        year->Discript = years[k].Year;
        year->IndxYear = years[k].Year;
        year->IndxMonth = -1;
        year->ChildCount = years[k].Count;
        TKoefRec yearRec;
        yearRec.Indx = yearKey;
        yearRec.Value = 1.0;
        yearRec.Discript = year->Discript;
        // The node gets a bare pointer while ListRecMap takes ownership below. The record must
        // therefore stay in the map as long as the node is used.
        yearRec.LRec = year.get();
        QTreeWidgetItem *yearNode = AddNode(nullptr, yearRec);
        yearNode->setText(vtKoef_Name, yearRec.Discript);
        ListRecMap.emplace(yearKey, std::move(year));

        TCloseQuery close{*q};
        q->SetSQL(QStringLiteral("select ID_YEAR, ID_MONTH, KOEFF from SMR_INDEX where upper(ID_YEAR) = upper(:ID_YEAR) "
                                 "and TABLETYPE_ID = :TABLETYPE_ID order by ID_YEAR, ID_MONTH"));
        q->ParamByName(QStringLiteral("ID_YEAR")).SetString(years[k].Year);
        q->ParamByName(QStringLiteral("TABLETYPE_ID")).SetInteger(tableType);
        int n = 0;
        // A year holds at most twelve months; keys of further rows would
        // run into the next year's.
        for (q->ExecQuery(); !q->Eof() && n < ColumnMax - 1; q->Next()) {
            ++n;
            auto month = std::make_unique<TKoeffRecClass>();
            month->Indx = yearKey + n;
            month->Value = q->FieldByName(QStringLiteral("KOEFF")).AsDouble();
            month->IndxYear = q->FieldByName(QStringLiteral("ID_YEAR")).AsString().trimmed();
            month->IndxMonth = q->FieldByName(QStringLiteral("ID_MONTH")).AsInteger();
            month->Discript = (month->IndxYear + QChar(' ') + GetMonthName(month->IndxMonth, Lang)).trimmed();
            // The period passed in appears as checks on its two end months; the months between
            // stay unchecked though they count in the product. If both ends are the same month,
            // one box is checked.
            const bool isBeg = sameYear(month->IndxYear, begYear) && month->IndxMonth == begMonth;
            const bool isEnd = sameYear(month->IndxYear, endYear) && month->IndxMonth == endMonth;
            month->Check = isBeg || isEnd ? 1 : 0;
            TKoefRec rec;
            rec.Indx = month->Indx;
            rec.Value = month->Value;
            rec.ValueStr = FloatToStr(month->Value);
            rec.Discript = month->Discript;
            rec.Check = month->Check;
            rec.LRec = month.get();
            QTreeWidgetItem *node = AddNode(yearNode, rec);
            node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
            node->setCheckState(vtKoef_Name, month->Check ? Qt::Checked : Qt::Unchecked);
            node->setText(vtKoef_Name, rec.Discript);
            node->setText(vtKoef_Value, rec.ValueStr);
            if (month->Check) {
                yearNode->setExpanded(true);
                if (!focus)
                    focus = node;
            }
            ListRecMap.emplace(month->Indx, std::move(month));
        }
        // A year of the period is opened even if none of its months matched.
        if (sameYear(years[k].Year, begYear) || sameYear(years[k].Year, endYear))
            yearNode->setExpanded(true);
    }
    RootCount = int(years.size());

    setWindowTitle(CaptionOfIndexTable(tableType));
    SetColumn(vtKoef_Ind, QString(), Qt::AlignLeft, 20, false);
    SetColumn(vtKoef_Name, Tr(QStringLiteral("Год, месяц")), Qt::AlignCenter, 200, true);
    SetColumn(vtKoef_Value, ColumnOfIndexTable(tableType), Qt::AlignCenter, 350, true);
    SetColumn(vtKoef_Note, QString(), Qt::AlignLeft, 100, false);
    vtKoef->setRootIsDecorated(true);
    // The indicator column is hidden in this mode, so the branch marks are drawn in the name
    // column instead.
    vtKoef->setTreePosition(vtKoef_Name);
    Colour();
    memPrim->setPlainText(note);
    // The value passed in is shown when fact marks it as typed; otherwise the field stays empty
    // and CalcValue works the value out again from the checks.
    edPoprComplexFact->setText(fact ? FloatToStr(value) : QString());
    if (focus)
        vtKoef->setCurrentItem(focus, vtKoef_Name);
    FFilling = false;
    CalcValue();
    FactCheck();
}

// ---------------------------------------------------------------------------
// Mode 16: inspection method

void TfmKoefSelect::SetupVidInspection(int32_t method, double cost, bool withCost)
{
    KoefType = ktVidInspection;
    CurrentIndx = method;
    CurrentValue = withCost ? cost : 0;
    FWithCost = withCost;
    FFilling = true;
    FDelegate->MultiLine = true;
    pnlPrim->hide();
    setWindowTitle(Tr(QStringLiteral("Выбор показателя стоимости за 1 чел.-день")));
    QTreeWidgetItem *focus = nullptr;
    for (int i = 0; i < 3; ++i) {
        TKoefRec rec;
        rec.Indx = i;
        rec.Discript = VidInspectionArr[i].Name[Lang == 1 ? 1 : 0];
        // The row of the given method shows the cost passed in, the other rows the tabulated
        // SumZP. Without costs the given row holds 0, which stays out of sight because the column
        // is hidden.
        rec.Value = i == method ? CurrentValue : VidInspectionArr[i].SumZP;
        rec.ValueStr = FloatToStr(rec.Value);
        QTreeWidgetItem *node = AddNode(nullptr, rec);
        node->setText(vtKoef_Name, rec.Discript);
        node->setText(vtKoef_Value, rec.ValueStr);
        if (i == method)
            focus = node;
    }
    RootCount = 3;
    SetColumn(vtKoef_Name, Tr(QStringLiteral("Наименование метода")), Qt::AlignLeft, 100, true);
    SetColumn(vtKoef_Value, Tr(QStringLiteral("Стоимость")), Qt::AlignCenter, 100, withCost);
    SetColumn(vtKoef_Note, QString(), Qt::AlignLeft, 100, false);
    vtKoef->header()->setSectionResizeMode(vtKoef_Name, QHeaderView::Stretch);
    Colour();
    if (focus)
        vtKoef->setCurrentItem(focus, vtKoef_Name);
    FFilling = false;
}

// ---------------------------------------------------------------------------
// Checks, values and editing

void TfmKoefSelect::CurrentChanged(QTreeWidgetItem *node)
{
    // The row arrow is painted from the current index, so the whole view is redrawn; otherwise the
    // old row could keep its arrow.
    vtKoef->viewport()->update();
    const TKoefRec *rec = RecOf(node);
    if (FFilling || !rec)
        return;
    // In the two modes driven by check boxes the current row has no part in the result, so it is
    // not stored for them.
    if (KoefType == ktStadii) {
        CurrentIndx = rec->Indx;
    } else if (KoefType == ktVidInspection) {
        CurrentIndx = rec->Indx;
        CurrentValue = FWithCost ? rec->Value : 0;
    }
}

void TfmKoefSelect::CheckChanged(QTreeWidgetItem *node)
{
    TKoefRec *rec = RecOf(node);
    if (!rec || !(node->flags() & Qt::ItemIsUserCheckable))
        return;
    const bool checked = node->checkState(vtKoef_Name) == Qt::Checked;
    // itemChanged reports other changes of the name column as well, such as its text or
    // background. With the check state unchanged there is nothing to recompute.
    if (rec->Check == int(checked))
        return;
    rec->Check = checked ? 1 : 0;
    // In index mode the count below, CalcValue and TakePeriod read the record in ListRecMap and
    // not the node, so both copies must carry the same check.
    if (rec->LRec)
        rec->LRec->Check = uint8_t(rec->Check);
    if (KoefType == ktIndexSMR) {
        // Two months make a period; a third check starts over.
        int count = 0;
        for (const auto &[key, record] : ListRecMap)
            count += record->IndxMonth >= 0 && record->Check ? 1 : 0;
        if (count > 2) {
            // The month just clicked is cleared too: with January and March checked, checking May
            // leaves no check, and CalcValue falls back to 1. FFilling stops setCheckState from
            // entering this method again for the rows it clears.
            FFilling = true;
            for (QTreeWidgetItemIterator it(vtKoef); *it; ++it) {
                if (TKoefRec *r = RecOf(*it); r && ((*it)->flags() & Qt::ItemIsUserCheckable)) {
                    r->Check = 0;
                    (*it)->setCheckState(vtKoef_Name, Qt::Unchecked);
                }
            }
            for (auto &[key, record] : ListRecMap)
                record->Check = 0;
            FFilling = false;
        }
        CalcValue();
        FactCheck();
    } else if (KoefType == ktSmetaSelect) {
        // A typed value is not weighed here; for estimates Finish does that.
        CalcValue();
    }
}

// CurrentValue is overwritten along with FComputed, so a typed value has to be put back by a
// FactCheck that runs after this.
void TfmKoefSelect::SetComputed(double value, const QString &text)
{
    FComputed = value;
    CurrentValue = value;
    edPoprComplex->setText(text);
}

void TfmKoefSelect::CalcValue()
{
    if (KoefType == ktSmetaSelect) {
        // The list is rebuilt from the checks on every call, in the form guid=position=number that
        // ParseSelection reads back. With two digits, checked estimates of 100.25 and 50.10 show
        // 150.35.
        SmetaSelectList.clear();
        double sum = 0;
        for (int i = 0; i < vtKoef->topLevelItemCount(); ++i) {
            const TKoefRec *rec = RecOf(vtKoef->topLevelItem(i));
            if (!rec || !rec->Check)
                continue;
            SmetaSelectList << rec->Discript + QChar('=') + QString::number(rec->Indx) + QChar('=') + rec->ValueStr;
            sum += rec->Value;
        }
        const int digits = Proj ? Proj->get_DigCount() : 2;
        const double value = RoundF(digits, sum);
        SetComputed(value, FormatFloat(GetFormatString(uint8_t(digits), false, false, true), value));
    } else if (KoefType == ktIndexSMR) {
        // The chained index from the first checked month through the second
        // (to the end without one); a year row passed counts as 1.
        double product = 1;
        QStringList factors;
        int checked = 0;
        // The walk needs ascending keys. With January 1.01, February 1.02 and March 1.03 and the
        // outer two checked, the product 1.061106 is rounded to 1.061, and the formula reads "1.01
        // * 1.02 * 1.03". A period that runs into the next year gets a further factor 1 from that
        // year's row.
        for (const auto &[key, record] : ListRecMap) {
            const bool isChecked = record->IndxMonth >= 0 && record->Check;
            if (isChecked)
                ++checked;
            if (checked == 0)
                continue;
            product *= record->Value;
            factors << FactorText(record->Value);
            // The second checked month is already multiplied in when the loop stops, so both ends
            // belong to the period.
            if (checked == 2 && isChecked)
                break;
        }
        FormulaForValue = factors.join(QStringLiteral(" * "));
        // Without a checked month the value is 1 and the formula is empty.
        const double value = checked == 0 ? 1.0 : RoundF(3, product);
        SetComputed(value, FloatToStr(value));
    }
}

// The caller asks this after Finish, where FactCheck has cleared a number that did not count. What
// is left in the field thus tells whether the returned value was typed.
bool TfmKoefSelect::FactIsNumber() const
{
    double v;
    return ReadNumber(edPoprComplexFact->text(), v);
}

// A typed number counts when, times MultObem, it is neither 0 nor the computed value; otherwise
// the field is cleared and the computed value stands. With MultObem 1000 and 2.5 typed, 2500 is
// taken if 2400 was computed, while a computed 2500 clears the field. CalcValue must run first, as
// the comparison needs a current FComputed.
void TfmKoefSelect::FactCheck()
{
    double typed = 0;
    if (ReadNumber(edPoprComplexFact->text(), typed)) {
        const double value = typed * MultObem;
        if (value != 0 && value != FComputed) {
            CurrentValue = value;
            return;
        }
    }
    edPoprComplexFact->clear();
    CurrentValue = FComputed;
}

void TfmKoefSelect::FactFormula()
{
    double value = 0;
    // Three digits match the rounding that CalcValue gives an index. On OK the result goes into
    // the field alone and reaches CurrentValue with the next FactCheck, at the latest in Finish.
    const int digits = KoefType == ktIndexSMR ? 3 : DigCountNotSet;
    if (ShowFormulaClassCalculatorDlg(this, edPoprComplexFact, value, FormulaForValue, digits,
                                      QStringLiteral("Формула расчета")) == FormulaDlgOK)
        edPoprComplexFact->setText(FloatToStr(value));
}

// The one rule for editable cells, shared by the delegate, TreeKey and NewText. Stages and
// estimates have no editable cell.
bool TfmKoefSelect::CanEditCell(QTreeWidgetItem *node, int column) const
{
    const TKoefRec *rec = RecOf(node);
    if (!rec || column != vtKoef_Value)
        return false;
    if (KoefType == ktIndexSMR)
        return rec->LRec && rec->LRec->IndxMonth >= 0; // year rows take no edits
    if (KoefType == ktVidInspection)
        return FWithCost;
    return false;
}

void TfmKoefSelect::NewText(QTreeWidgetItem *node, int column, const QString &text)
{
    TKoefRec *rec = RecOf(node);
    double value = 0;
    // Text that does not read as a number is dropped, and the cell keeps its old value.
    if (!rec || !CanEditCell(node, column) || !ReadNumber(text, value))
        return;
    if (KoefType == ktIndexSMR) {
        // Confirming an unchanged number must not set isEdit, or WriteEditedIndices would update
        // that row in the database for nothing.
        if (value == rec->Value)
            return;
        rec->Value = value;
        rec->ValueStr = FloatToStr(value);
        // The shared record has to follow the node, because CalcValue multiplies the values in
        // ListRecMap and WriteEditedIndices saves from there.
        rec->LRec->Value = value;
        rec->LRec->isEdit = true;
        node->setText(vtKoef_Value, rec->ValueStr);
        CalcValue();
        FactCheck();
    } else if (KoefType == ktVidInspection) {
        // The record is updated before the row is made current below: if the row changes,
        // CurrentChanged copies the record's value into CurrentValue, and an old one would undo
        // the edit.
        rec->Value = value;
        rec->ValueStr = FloatToStr(value);
        node->setText(vtKoef_Value, rec->ValueStr);
        CurrentValue = value;
        CurrentIndx = rec->Indx;
        vtKoef->setCurrentItem(node, column);
    }
}

// Each entry is followed by a comma, the last one included; with nothing checked the text is
// empty. CalcValue must have filled SmetaSelectList, which Finish sees to.
QString TfmKoefSelect::SelectionText() const
{
    QString text;
    for (const QString &entry : SmetaSelectList)
        text += entry + QChar(',');
    return text;
}

// Goes by key order and not by the order of clicks, so the earlier month becomes the beginning. A
// single checked month sets the beginning and leaves the end at an empty year and month -1.
void TfmKoefSelect::TakePeriod()
{
    IndxBegYear.clear();
    IndxEndYear.clear();
    IndxBegMonth = -1;
    IndxEndMonth = -1;
    int n = 0;
    for (const auto &[key, record] : ListRecMap) {
        if (record->IndxMonth < 0 || !record->Check)
            continue;
        if (n == 0) {
            IndxBegYear = record->IndxYear;
            IndxBegMonth = record->IndxMonth;
        } else if (n == 1) {
            IndxEndYear = record->IndxYear;
            IndxEndMonth = record->IndxMonth;
        }
        ++n;
    }
}

void TfmKoefSelect::Finish()
{
    // An editor still open is committed first, so that NewText has taken the typed number before
    // the results are read.
    FDelegate->CommitOpenEditor();
    QTreeWidgetItem *node = vtKoef->currentItem();
    switch (KoefType) {
    case ktStadii:
        // Confirming without a current row takes the first stage. If the list is empty, the id
        // passed in is kept.
        if (!node)
            node = vtKoef->topLevelItem(0);
        if (const TKoefRec *rec = RecOf(node)) {
            CurrentIndx = rec->Indx;
            CurrentValue = rec->Value;
        }
        break;
    case ktSmetaSelect:
        CalcValue();
        // CalcValue has just put the sum into CurrentValue, so an empty field needs no further
        // step.
        if (!edPoprComplexFact->text().isEmpty())
            FactCheck();
        break;
    case ktIndexSMR:
        // CalcValue goes before FactCheck; the other way round the computed index would overwrite
        // a typed one.
        CalcValue();
        FactCheck();
        Discript = memPrim->toPlainText();
        TakePeriod();
        break;
    case ktVidInspection:
        if (const TKoefRec *rec = RecOf(node)) {
            CurrentIndx = rec->Indx;
            CurrentValue = FWithCost ? rec->Value : 0;
        }
        break;
    }
    done(KoefSelectOK);
}

void TfmKoefSelect::WriteEditedIndices()
{
    // Without the right to edit the base, a user's changed indices still count in the value of
    // this pick but are not stored.
    if (KoefType != ktIndexSMR || !PravaOfCurrentUser.CanEditNb || !dmData)
        return;
    std::unique_ptr<TIBSQL> q = dmData->IBSQL_dbNdiCreate();
    for (const auto &[key, record] : ListRecMap) {
        if (record->IndxMonth < 0 || !record->isEdit)
            continue;
        TCloseQuery close{*q};
        q->SetSQL(QStringLiteral("update SMR_INDEX set KOEFF = :KOEFF where ID_YEAR = :ID_YEAR and "
                                 "ID_MONTH = :ID_MONTH and TABLETYPE_ID = :TABLETYPE_ID"));
        q->ParamByName(QStringLiteral("KOEFF")).SetDouble(record->Value);
        q->ParamByName(QStringLiteral("ID_YEAR")).SetString(record->IndxYear);
        q->ParamByName(QStringLiteral("ID_MONTH")).SetInteger(record->IndxMonth);
        // In index mode CurrentIndx holds the table type that SetupIndexSMR was given, not a row.
        q->ParamByName(QStringLiteral("TABLETYPE_ID")).SetInteger(CurrentIndx);
        q->ExecQuery();
        q->Close();
        // The commit comes after each row and keeps the transaction usable for the next. A failure
        // later in the loop therefore leaves the earlier updates stored.
        q->Transaction().CommitRetaining();
    }
}

// ---------------------------------------------------------------------------
// Keys, placement and size

bool TfmKoefSelect::TreeKey(QKeyEvent *event)
{
    // A true result consumes the key. While an editor is open its keys are not touched here, so
    // typing Space or an arrow does not move the current cell.
    if (vtKoef->IsEditing())
        return false;
    QTreeWidgetItem *current = vtKoef->currentItem();
    const int column = std::max(vtKoef->currentColumn(), 0);
    switch (event->key()) {
    case Qt::Key_F2:
        // F2 opens the editor on an editable cell and confirms the dialog anywhere else.
        if (CanEditCell(current, column))
            vtKoef->EditCurrent();
        else
            btnOK->click();
        return true;
    case Qt::Key_Escape:
        // The keys belong to an editable cell.
        if (!CanEditCell(current, column))
            btnExit->click();
        return true;
    default: break;
    }
    // Enter on the numeric keypad arrives with KeypadModifier, so that modifier has to pass.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The result decides whether the tree still gets the key.
        return vtKoef->EditCurrent();
    case Qt::Key_Right:
    case Qt::Key_Left: {
        const QModelIndex index = vtKoef->currentIndex();
        if (!index.isValid())
            return true;
        // Steps over hidden columns and stays put at the edge. The key is consumed in either case,
        // so the arrows do not fold or unfold a year.
        const int step = event->key() == Qt::Key_Right ? 1 : -1;
        for (int c = index.column() + step; c >= 0 && c < vtKoef->columnCount(); c += step) {
            if (!vtKoef->isColumnHidden(c)) {
                vtKoef->setCurrentIndex(index.siblingAtColumn(c));
                break;
            }
        }
        return true;
    }
    default: return false;
    }
}

bool TfmKoefSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == vtKoef && TreeKey(key))
            return true;
        // F4 in the value field does the same as the "..." button beside it.
        if (watched == edPoprComplexFact && key->key() == Qt::Key_F4) {
            FactFormula();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmKoefSelect::keyPressEvent(QKeyEvent *event)
{
    if (vtKoef->IsEditing()) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Reached by F2 and Esc when the focus is outside the tree and the focused widget left the key
    // unhandled. From the tree these keys are taken earlier, in eventFilter.
    if (event->key() == Qt::Key_F2) {
        btnOK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        btnExit->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog also calls reject when the window is closed by its title bar, so that way out returns
// KoefSelectCancel as the button does.
void TfmKoefSelect::reject() { done(KoefSelectCancel); }

// The place is just stored; showEvent applies it once the size is known. The later of the two
// Place calls wins, and a null control leaves the initial position to Qt.
void TfmKoefSelect::PlaceUnder(QWidget *control)
{
    FPlaceControl = control;
    FPlaceTopRight = false;
}

void TfmKoefSelect::PlaceTopRight(const QPoint &point)
{
    FTopRight = point;
    FPlaceTopRight = true;
    FPlaceControl = nullptr;
}

void TfmKoefSelect::FitRows()
{
    // Wide enough for the shown columns, then high enough for every row in
    // view and the shown panels.
    int columns = 0;
    for (int c = 0; c < vtKoef->columnCount(); ++c)
        if (!vtKoef->isColumnHidden(c))
            columns += vtKoef->header()->sectionSize(c);
    // The indentation is added in index mode, where months are nested under years; the other lists
    // are flat.
    const int frame = 2 * vtKoef->frameWidth() + vtKoef->indentation() * (KoefType == ktIndexSMR ? 1 : 0) + 4;
    // A temporary minimum width makes the layout widen the dialog to fit the columns. The widths
    // have to settle before the rows are measured, because wrapped text takes its height from
    // them.
    vtKoef->setMinimumWidth(columns + frame);
    layout()->activate();
    resize(std::max(width(), layout()->minimumSize().width()), height());
    layout()->activate();
    vtKoef->Relayout();
    const int header = vtKoef->header()->isHidden() ? 0 : vtKoef->header()->sizeHint().height();
    int rows = vtKoef->VisibleRowsHeight() + header + 2 * vtKoef->frameWidth() + 2;
    // The rows get at most two thirds of the work area: with 900 pixels available a longer list is
    // cut to 600, and the tree scrolls.
    if (const QScreen *s = screen())
        rows = std::min(rows, s->availableGeometry().height() * 2 / 3);
    vtKoef->setMinimumHeight(rows);
    layout()->activate();
    resize(width(), std::max(height(), layout()->minimumSize().height()));
    // The tree gives up its temporary minimum and the dialog gets one instead: the fitted size
    // plus 10 both ways, below which the user cannot shrink it.
    vtKoef->setMinimumSize(0, 0);
    setMinimumSize(size() + QSize(10, 10));
    resize(minimumSize());
}

void TfmKoefSelect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The size comes before the position, since the top right placement subtracts the final frame
    // width.
    FitRows();
    if (FPlaceControl)
        move(FPlaceControl->mapToGlobal(QPoint(0, FPlaceControl->height() + 2)));
    else if (FPlaceTopRight)
        move(FTopRight.x() - frameGeometry().width(), FTopRight.y());
    // Clear of the bottom of the work area.
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        const QRect frame = frameGeometry();
        // With the work area ending at 1039 and a frame 300 high, a window reaching too low moves
        // up to 729. The maximum keeps the title bar in sight when the frame is higher than the
        // area.
        if (frame.bottom() > area.bottom() - 10)
            move(x(), std::max(area.top(), area.bottom() - 10 - frame.height()));
    }
    if (vtKoef->currentItem())
        vtKoef->scrollToItem(vtKoef->currentItem());
    // With the focus in the tree, TreeKey gets the keys from the start.
    vtKoef->setFocus();
}

// ---------------------------------------------------------------------------
// The picks

int fmStadiiDlg(QWidget *owner, TCollSmetaStadii &stadii, int32_t &stageId, int lang, QWidget *placeControl)
{
    TfmKoefSelect form(owner);
    // The language has to be set before SetupStadii, which chooses the stage names by it.
    form.Lang = lang;
    form.SetupStadii(stadii, stageId);
    form.PlaceUnder(placeControl);
    const int result = form.exec();
    if (result == KoefSelectOK) {
        stageId = form.CurrentIndx;
        stadii.AssignFrom(*form.CollSmetaStadii);
    }
    return result;
}

int fmSelectSmetaDlg(QWidget *owner, const QPoint &topRight, TCollSmetaDocument *project, QString &selection,
                     QString &formula, double &value, int32_t &index, double mult)
{
    TfmKoefSelect form(owner);
    form.SetupSmetaSelect(project, selection, formula, value, index, mult);
    form.PlaceTopRight(topRight);
    const int result = form.exec();
    // A cancelled dialog leaves the caller's value, formula, index and selection untouched.
    if (result == KoefSelectOK) {
        value = form.CurrentValue;
        formula = form.FormulaForValue;
        index = form.CurrentIndx;
        selection = form.SelectionText();
    }
    return result;
}

int fmKoefIndexSMRSelectDlg(QWidget *owner, int tableType, const QString &firstYear, QString &begYear,
                            QString &endYear, int32_t &begMonth, int32_t &endMonth, int lang, double &value,
                            QString &note, QString &formula, bool &fact)
{
    TfmKoefSelect form(owner);
    form.Lang = lang;
    form.SetupIndexSMR(tableType, firstYear, begYear, endYear, begMonth, endMonth, note, value, fact);
    const int result = form.exec();
    if (result == KoefSelectOK) {
        // The edited indices are stored before the outputs are assigned, so an exception raised
        // there leaves the caller's values as they were.
        form.WriteEditedIndices();
        value = form.CurrentValue;
        begYear = form.IndxBegYear;
        endYear = form.IndxEndYear;
        begMonth = form.IndxBegMonth;
        endMonth = form.IndxEndMonth;
        fact = form.FactIsNumber();
        note = form.Discript;
        formula = form.FormulaForValue;
    }
    return result;
}

int fmVidInspectionDlg(QWidget *owner, uint8_t &method, double &cost, int lang, QWidget *placeControl)
{
    TfmKoefSelect form(owner);
    form.Lang = lang;
    form.SetupVidInspection(method, cost, true);
    form.PlaceUnder(placeControl);
    const int result = form.exec();
    if (result == KoefSelectOK) {
        // The cost is the one in the picked row, either tabulated or typed over, so method and
        // cost belong together.
        method = uint8_t(form.CurrentIndx);
        cost = form.CurrentValue;
    }
    return result;
}

int fmVidInspection3PDlg(QWidget *owner, uint8_t &method, int lang, QWidget *placeControl)
{
    TfmKoefSelect form(owner);
    form.Lang = lang;
    // Without costs the value column is hidden and CanEditCell refuses edits, so the method is the
    // sole result.
    form.SetupVidInspection(method, 0, false);
    form.PlaceUnder(placeControl);
    const int result = form.exec();
    if (result == KoefSelectOK)
        method = uint8_t(form.CurrentIndx);
    return result;
}
