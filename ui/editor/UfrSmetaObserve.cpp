/*
 * Shows the rates of an inspection estimate in an upper list and the focused rate's factors,
 * composition and coefficients in tabs below, and lets the user edit them. LoadRasc binds the
 * frame to the window's current estimate and fills the list, and UpdateRasc then refreshes
 * everything that depends on the focused rate. An edit goes from a cell delegate or a check box
 * into the rate itself, then through RecalcAndMark, which recalculates the project, marks the
 * estimate and calls UpdateRasc again. Rows hold a pointer or an index instead of data, so rows
 * and estimate must stay in step: after the list changes, LoadRasc has to run before the rows are
 * used. FFilling tells the signal handlers that a grid is being filled by code and not by the
 * user.
 */
#include "UfrSmetaObserve.h"

#include "UCellEditDelegate.h"
#include "UClassLogFile.h"
#include "UClassObosnovVEZ.h"
#include "UClassRascenkaObserve.h"
#include "UClassSmeta.h"
#include "UClassSmetaObserve.h"
#include "UConstStr.h"
#include "UClassIBRascenkaParent.h"
#include "UIBRascenkaDB.h"
#include "ULoadTechPart.h"
#include "UMDIChild.h"
#include "UParamsDef.h"
#include "UQVClipboard.h"
#include "USmetaObserveRules.h"
#include "UdmData.h"
#include "UfmKoefficent.h"
#include "UfmProject.h"
#include "IBSQL.h"
#include "Translation.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What a row stands for, kept in column 0. The rate list stores the rate's pointer here, while the
// composition and coefficient grids store an index into the focused rate's rows. RascOf, ResOf and
// KoefOf are the matching readers.
constexpr int RowObjectRole = Qt::UserRole + 1;

// The cell editor of the frame's grids: the form decides which cells open
// an editor and what they show in it, and takes the typed text itself.
class TObserveDelegate : public TCellEditDelegate {
public:
    TObserveDelegate(QObject *receiver, TCanEdit canEdit, TEdited edited,
                     std::function<QString(const QModelIndex &)> text)
        : TCellEditDelegate(receiver, std::move(canEdit), std::move(edited), true), FText(std::move(text))
    {
    }
    // Fills the editor from the form's callback instead of the cell's display text, because the
    // two differ: a name cell also shows the calculation line under the name, and a volume cell
    // shows a number where the user may have typed an expression. An editor that is not a
    // QLineEdit is left as it is.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setText(FText(index));
    }

private:
    std::function<QString(const QModelIndex &)> FText;
};

// The footer row of a grid: texts right-aligned under their columns,
// following the columns' widths and the horizontal scroll.
class TGridFooter : public QWidget {
public:
    // The footer is a sibling of the grid, not its child, so it has to ask for a repaint itself
    // whenever columns are resized, the header is laid out again or the grid scrolls sideways. The
    // grid is only borrowed and must outlive the painting.
    TGridFooter(QTreeWidget *grid, const char *name) : QWidget(grid->parentWidget()), FGrid(grid)
    {
        setObjectName(QString::fromLatin1(name));
        setFixedHeight(fontMetrics().height() + 6);
        connect(grid->header(), &QHeaderView::sectionResized, this, [this] { update(); });
        connect(grid->header(), &QHeaderView::geometriesChanged, this, [this] { update(); });
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
    }
    void SetText(int column, const QString &text)
    {
        FTexts[column] = text;
        update();
    }
    QString Text(int column) const { return FTexts.value(column); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().mid().color());
        painter.drawLine(0, 0, width(), 0);
        painter.setPen(palette().windowText().color());
        // Where the grid's viewport begins, in the footer's own coordinates; the grid's frame
        // shifts it. With an offset of 1, a column at viewport position 200 and 110 wide gets a
        // cell from 201 that is 106 wide, so its text ends 4 pixels short of the column's edge.
        const int offset = FGrid->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        for (auto it = FTexts.cbegin(); it != FTexts.cend(); ++it) {
            // A hidden column keeps its text in FTexts but is not painted; LoadRes hides the
            // volume columns without clearing their footer.
            if (FGrid->isColumnHidden(it.key()))
                continue;
            const int left = offset + FGrid->header()->sectionViewportPosition(it.key());
            const QRect cell(left, 0, FGrid->header()->sectionSize(it.key()) - 4, height());
            painter.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, it.value());
        }
    }

private:
    QTreeWidget *FGrid;
    QMap<int, QString> FTexts;
};

// The cast is unchecked, so pass only widgets created as TGridFooter, which here are dxRascFooter
// and dxResFooter.
TGridFooter *FooterOf(QWidget *w) { return static_cast<TGridFooter *>(w); }

// A grid of the frame with its column widths; the column of width 0 takes
// what the others leave.
QTreeWidget *MakeGrid(QWidget *parent, const char *name, std::initializer_list<int> widths)
{
    // The number of widths sets the number of columns: {45, 110, 0, 110, 90, 110} gives six, with
    // column 2 stretching. Stretching of the last section is switched off below, otherwise the
    // last column would compete with it for the spare room.
    auto *grid = new TEditTree(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setColumnCount(int(widths.size()));
    grid->setRootIsDecorated(false);
    grid->setWordWrap(true);
    grid->setUniformRowHeights(false);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
    grid->header()->setStretchLastSection(false);
    int column = 0;
    for (int width : widths) {
        if (width == 0)
            grid->header()->setSectionResizeMode(column, QHeaderView::Stretch);
        else
            grid->setColumnWidth(column, width);
        ++column;
    }
    return grid;
}

QString Fmt(const char *mask, double value) { return FormatFloat(QString::fromLatin1(mask), value); }

void ErrorBox(const QString &text) { QVMessageBox(text, ProgramName, MB_OK | MB_ICONERROR); }

} // namespace

// The coefficient window behind a replaceable function. It returns true only when the window was
// applied; until then the rate's own collections are not written here, so a cancelled window
// leaves nothing for the caller to recalculate.
std::function<bool(QWidget *, TRascenkaObserve &, int, int, int)> TfrSmetaObserve::EditRascKoef =
    [](QWidget *owner, TRascenkaObserve &rasc, int docType, int typeProj, int lang) {
        TfmKoefficent window(owner, 1, rasc.Koef.get(), rasc.Popr.get(), 50, rasc.GetBasisKey(), vzNone, typeProj, 0,
                             docType);
        window.SetLang(lang);
        window.exec();
        if (!window.Apply)
            return false;
        // The old coefficients are cleared before the window's are copied in, so the rate ends
        // with the window's set instead of a mixture of both. The copying has to happen while the
        // window, which holds the source collections, is still alive.
        rasc.Koef->Clear();
        rasc.Koef->AssignCopy(window.CollKoef(), 0);
        rasc.Popr->AssignFrom(window.CollPopr());
        return true;
    };

// Makes the function that reads a rate's record from the normative base by its full code. The
// connection is tested at each lookup and not when the function is made, and a missing one is
// reported by an exception, which actRascUpdateFromDBExecute turns into a message. Each lookup
// uses a query of its own.
std::function<TRascLookup()> TfrSmetaObserve::RascLookup = []() -> TRascLookup {
    return [](const QString &fullCode) -> std::unique_ptr<TIBRascenkaParent> {
        if (!dmData || !dmData->DB.Connected())
            throw std::runtime_error(Tr(QStringLiteral("Нет соединения с нормативной базой.")).toStdString());
        std::unique_ptr<TIBSQL> query = dmData->IBSQL_dbNdiCreate();
        return ReadIBRascRow(*query, fullCode);
    };
};

TfrSmetaObserve::TfrSmetaObserve(TfmProject &window, QWidget *parent) : QWidget(parent), FWindow(window)
{
    setObjectName(QStringLiteral("frSmetaObserve"));
    // The widgets and actions must exist before Retranslate, which writes captions into them
    // without checking the pointers.
    BuildUi();
    Retranslate();
}

TfrSmetaObserve::~TfrSmetaObserve() = default;

void TfrSmetaObserve::SetCellEditing(QTreeWidget *grid, bool (TfrSmetaObserve::*canEdit)(const QModelIndex &) const,
                                     void (TfrSmetaObserve::*edited)(const QModelIndex &, const QString &),
                                     QString (TfrSmetaObserve::*text)(const QModelIndex &) const)
{
    // Binds the three member functions to this frame, so one delegate class serves all three
    // grids: canEdit decides whether an editor opens, text supplies what it shows and edited
    // receives what was typed.
    grid->setItemDelegate(new TObserveDelegate(
        this, [this, canEdit](const QModelIndex &i) { return (this->*canEdit)(i); },
        [this, edited](const QModelIndex &i, const QString &t) { (this->*edited)(i, t); },
        [this, text](const QModelIndex &i) { return (this->*text)(i); }));
}

QAction *TfrSmetaObserve::MakeAction(const char *name, void (TfrSmetaObserve::*handler)())
{
    // The action is a direct child of the frame under its object name. Action finds it by that
    // name, and UpdateRasc enables or disables it as a direct child, so neither the name nor the
    // parent can be changed in isolation.
    auto *a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
}

void TfrSmetaObserve::BuildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);

    // The rate list with its footer.
    auto *top = new QWidget(splitter);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    dxRasc = MakeGrid(top, "dxRasc", {45, 110, 0, 110, 90, 110});
    dxRasc->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dxRasc->setContextMenuPolicy(Qt::CustomContextMenu);
    SetCellEditing(dxRasc, &TfrSmetaObserve::CanEditRasc, &TfrSmetaObserve::RascEdited, &TfrSmetaObserve::RascEditText);
    topLayout->addWidget(dxRasc);
    dxRascFooter = new TGridFooter(dxRasc, "dxRascFooter");
    topLayout->addWidget(dxRascFooter);
    // Moving the focus reloads the tabs. While LoadRasc fills the list the flag holds this back,
    // and LoadRasc calls UpdateRasc once at its end.
    connect(dxRasc, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling)
            UpdateRasc();
    });
    // The grey of excluded rates follows the selection.
    connect(dxRasc, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!FFilling)
            RepaintRasc();
    });
    connect(dxRasc, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmRasc->popup(dxRasc->viewport()->mapToGlobal(p)); });

    // The parameters of the focused rate.
    pc_Params = new QTabWidget(splitter);
    pc_Params->setObjectName(QStringLiteral("pc_Params"));
    pc_Params->setMinimumHeight(130);

    auto *params = new QWidget(pc_Params);
    params->setObjectName(QStringLiteral("tsParams"));
    auto *grid = new QGridLayout(params);
    QLineEdit **boxes[3] = {&e_K1, &e_k2, &e_k3};
    QLabel **labels[3] = {&lbK1, &lbK2, &lbK3};
    const char *boxNames[3] = {"e_K1", "e_k2", "e_k3"};
    for (int i = 0; i < 3; ++i) {
        *labels[i] = new QLabel(params);
        auto *box = new QLineEdit(params);
        box->setObjectName(QString::fromLatin1(boxNames[i]));
        // Values come only from the choice.
        box->setReadOnly(true);
        *boxes[i] = box;
        auto *button = new QToolButton(params);
        button->setObjectName(QString::fromLatin1(boxNames[i]) + QStringLiteral("Btn"));
        button->setText(QStringLiteral("..."));
        // The buttons are counted from 0 and the factors from 1, so the first button passes 1 and
        // ChooseFactor opens k1.
        connect(button, &QToolButton::clicked, this, [this, i] { ChooseFactor(i + 1); });
        grid->addWidget(*labels[i], i, 0);
        grid->addWidget(box, i, 1);
        grid->addWidget(button, i, 2);
    }
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
    // The tabs are addressed elsewhere by pgParams, pgSostav and pgKoef, so the order of the
    // addTab calls has to agree with those constants; otherwise Retranslate would caption the
    // wrong pages.
    pc_Params->addTab(params, QString());

    auto *sostav = new QWidget(pc_Params);
    sostav->setObjectName(QStringLiteral("tsSostav"));
    auto *sostavLayout = new QVBoxLayout(sostav);
    sostavLayout->setContentsMargins(0, 0, 0, 0);
    sostavLayout->setSpacing(0);
    dxRes = MakeGrid(sostav, "dxRes", {30, 40, 0, 110, 100, 80, 130});
    SetCellEditing(dxRes, &TfrSmetaObserve::CanEditRes, &TfrSmetaObserve::ResEdited, &TfrSmetaObserve::ResEditText);
    // A check box does not pass through the cell delegate, so its changes arrive as itemChanged.
    // The same signal also fires for text and for filling by code, and the handler has to sort
    // those out.
    connect(dxRes, &QTreeWidget::itemChanged, this, &TfrSmetaObserve::ResItemChanged);
    sostavLayout->addWidget(dxRes);
    dxResFooter = new TGridFooter(dxRes, "dxResFooter");
    sostavLayout->addWidget(dxResFooter);
    pc_Params->addTab(sostav, QString());

    auto *koef = new QWidget(pc_Params);
    koef->setObjectName(QStringLiteral("tsKoef"));
    auto *koefLayout = new QVBoxLayout(koef);
    koefLayout->setContentsMargins(0, 0, 0, 0);
    // The band at the right is 320 pixels wide and keeps its widths.
    dxKoef = MakeGrid(koef, "dxKoef", {24, 30, 0, 120, 100, 100});
    for (int c : {dxKoefNamePrn, dxKoefDefVal, dxKoefFormula})
        dxKoef->header()->setSectionResizeMode(c, QHeaderView::Fixed);
    SetCellEditing(dxKoef, &TfrSmetaObserve::CanEditKoef, &TfrSmetaObserve::KoefEdited,
                   &TfrSmetaObserve::KoefEditText);
    // Replaces the triggers set in MakeGrid and leaves out the double click, which in this grid
    // opens the coefficient window through actKoeffExecute instead of a cell editor.
    dxKoef->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    connect(dxKoef, &QTreeWidget::itemChanged, this, &TfrSmetaObserve::KoefItemChanged);
    connect(dxKoef, &QTreeWidget::itemDoubleClicked, this, [this] { actKoeffExecute(); });
    koefLayout->addWidget(dxKoef);
    pc_Params->addTab(koef, QString());
    pc_Params->setCurrentIndex(pgSostav);

    splitter->addWidget(top);
    splitter->addWidget(pc_Params);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    // Actions and the pop-up menu of the rate list.
    QAction *add = MakeAction("actRascAdd", &TfrSmetaObserve::actRascAddExecute);
    QAction *del = MakeAction("actRascDel", &TfrSmetaObserve::actRascDelExecute);
    QAction *exclude = MakeAction("actRascExclude", &TfrSmetaObserve::actRascExcludeExecute);
    exclude->setCheckable(true);
    QAction *koefAction = MakeAction("actKoeff", &TfrSmetaObserve::actKoeffExecute);
    QAction *find = MakeAction("actFindRascInDB", &TfrSmetaObserve::actFindRascInDBExecute);
    QAction *update = MakeAction("actRascUpdateFromDB", &TfrSmetaObserve::actRascUpdateFromDBExecute);
    MakeAction("TechPartOpen", &TfrSmetaObserve::TechPartOpen);
    MakeAction("RascMoveUp", &TfrSmetaObserve::RascMoveUp);
    MakeAction("RascMoveDown", &TfrSmetaObserve::RascMoveDown);
    pmRasc = new QMenu(this);
    pmRasc->setObjectName(QStringLiteral("pmRasc"));
    pmRasc->addAction(add);
    pmRasc->addAction(del);
    pmRasc->addAction(exclude);
    pmRasc->addSeparator();
    // Cut, copy and paste are the main window's own actions, shared with this menu. They are not
    // children of the frame, so UpdateRasc does not change their enabled state, and without a main
    // window the menu simply lacks them.
    if (MDIFrame)
        for (const char *name : {"actCut", "actCopy", "actPaste"})
            if (QAction *a = MDIFrame->Action(QString::fromLatin1(name)))
                pmRasc->addAction(a);
    pmRasc->addSeparator();
    pmRasc->addAction(koefAction);
    pmRasc->addSeparator();
    pmRasc->addAction(find);
    pmRasc->addAction(update);
}

void TfrSmetaObserve::Retranslate()
{
    dxRasc->setHeaderLabels({Tr(QStringLiteral("№")), Tr(QStringLiteral("Обоснование")),
                             Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Ед. изм.")),
                             Tr(QStringLiteral("Объем")), Tr(QStringLiteral("Трудоемкость"))});
    dxRes->setHeaderLabels({QString(), Tr(QStringLiteral("№")), Tr(QStringLiteral("Наименование")),
                            Tr(QStringLiteral("Ед. изм.")), Tr(QStringLiteral("Трудоемкость")),
                            Tr(QStringLiteral("Объем")), Tr(QStringLiteral("Трудоемк. итог"))});
    dxKoef->setHeaderLabels({QString(), QString(), Tr(QStringLiteral("Наименование")),
                             Tr(QStringLiteral("Примечание для печати")), Tr(QStringLiteral("По умолчанию")),
                             Tr(QStringLiteral("Значение"))});
    pc_Params->setTabText(pgParams, Tr(QStringLiteral("Параметры")));
    pc_Params->setTabText(pgSostav, Tr(QStringLiteral("Состав работ")));
    pc_Params->setTabText(pgKoef, Tr(QStringLiteral("Коэффициенты")));
    lbK1->setText(Tr(QStringLiteral("Характеристика объекта")));
    lbK2->setText(Tr(QStringLiteral("Состояние строительных конструкций ")));
    lbK3->setText(Tr(QStringLiteral("Характеристика условий проведения работ")));
    const std::pair<const char *, const char *> captions[] = {
        {"actRascAdd", "Добавить расценку"},
        {"actRascDel", "Удалить расценку"},
        {"actRascExclude", "Исключить из расчета"},
        {"actKoeff", "Коэффициенты"},
        {"actFindRascInDB", "Найти расценку в нормативной базе"},
        {"actRascUpdateFromDB", "Обновить из нормативной базы"},
    };
    // The object name selects the action and the Russian caption is the key given to Tr, so a
    // changed caption here also needs its translation. A name with no action is passed over.
    for (const auto &[name, caption] : captions)
        if (QAction *a = Action(QString::fromLatin1(name)))
            a->setText(Tr(QString::fromUtf8(caption)));
}

// Returns null for an unknown name. Several callers use the result for actRascDel and
// actRascExclude without a check, so those two names must go on existing.
QAction *TfrSmetaObserve::Action(const QString &name) const { return findChild<QAction *>(name); }

// ---------------------------------------------------------------------------
// Loading and showing.

void TfrSmetaObserve::LoadRasc(int, TRascenkaObserve *focus)
{
    // An estimate of another kind gives null here, and the frame then shows an empty list and its
    // commands do nothing. Both pointers are borrowed from the window's estimate, so LoadRasc has
    // to be called again whenever the window switches to another one.
    FSmeta = dynamic_cast<TSmetaDocumentObserve *>(FWindow.Smeta());
    FCollRasc = FSmeta ? FSmeta->Rasc.get() : nullptr;
    TCollSmetaDocument *project = FWindow.Project();
    FLang = project ? project->LangPrn : 0;
    if (FSmeta)
        ParamDef().SetCurSmeta(FSmeta->TypeSmeta * 10);
    {
        // Clearing the list and setting the current row would otherwise run the focus and
        // selection handlers for a half-filled list. The block ends before UpdateRasc below, which
        // then runs once for the finished list.
        const QSignalBlocker block(dxRasc);
        FFilling = true;
        dxRasc->clear();
        QTreeWidgetItem *focused = nullptr;
        for (int i = 0; FCollRasc && i < FCollRasc->GetCount(); ++i) {
            TRascenkaObserve *rasc = FCollRasc->GetRasc(i);
            auto *item = new QTreeWidgetItem(dxRasc);
            item->setData(0, RowObjectRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(rasc)));
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            // The first row is taken as a fallback and replaced if the wanted rate turns up later.
            // With the wanted rate in row 4, focused is row 0 and then row 4; with no wanted rate,
            // or one not in the list, it stays row 0.
            if (rasc == focus || !focused)
                focused = item;
        }
        if (focused) {
            dxRasc->setCurrentItem(focused);
            dxRasc->scrollToItem(focused);
        }
        FFilling = false;
    }
    UpdateRasc();
}

TRascenkaObserve *TfrSmetaObserve::RascOf(const QTreeWidgetItem *item) const
{
    if (!item || !FCollRasc)
        return nullptr;
    // The pointer is handed out only after the list confirms that it still holds the rate, so a
    // row left over from a deleted rate gives null instead of a dangling pointer.
    auto *rasc = reinterpret_cast<TRascenkaObserve *>(item->data(0, RowObjectRole).value<quintptr>());
    // A rate the list no longer holds is none.
    return FCollRasc->GetIndexByItem(rasc) >= 0 ? rasc : nullptr;
}

TResObserve *TfrSmetaObserve::ResOf(const QTreeWidgetItem *item) const
{
    TRascenkaObserve *rasc = FocusedRasc();
    if (!item || !rasc)
        return nullptr;
    // The stored number is a position in the composition of the rate focused now. It is therefore
    // meaningful only while dxRes shows that same rate, which UpdateRasc ensures by reloading the
    // grid.
    return rasc->Res->GetItem(item->data(0, RowObjectRole).toInt());
}

IKoefPopr *TfrSmetaObserve::KoefOf(const QTreeWidgetItem *item) const
{
    TRascenkaObserve *rasc = FocusedRasc();
    if (!item || !rasc)
        return nullptr;
    // The rows are collected anew at each call and found by position, so LoadKoef and this method
    // must both use ObserveKoefRows to agree on the order. A position outside the collected rows
    // gives null.
    const std::vector<IKoefPopr *> rows = ObserveKoefRows(*rasc);
    const int index = item->data(0, RowObjectRole).toInt();
    return index >= 0 && index < int(rows.size()) ? rows[size_t(index)] : nullptr;
}

TRascenkaObserve *TfrSmetaObserve::FocusedRasc() const { return RascOf(dxRasc->currentItem()); }

std::vector<TRascenkaObserve *> TfrSmetaObserve::SelectedRasc() const
{
    // Walks the rows from top to bottom instead of asking the tree for its selection, whose order
    // is not promised. Copying relies on this to keep the rates in list order.
    std::vector<TRascenkaObserve *> selected;
    for (int i = 0; i < dxRasc->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = dxRasc->topLevelItem(i);
        if (item->isSelected())
            if (TRascenkaObserve *rasc = RascOf(item))
                selected.push_back(rasc);
    }
    return selected;
}

QTreeWidgetItem *TfrSmetaObserve::RascItem(const TRascenkaObserve *rasc) const
{
    // A null rate ends the loop at once, so it gives null and does not match a row for which
    // RascOf has no rate.
    for (int i = 0; rasc && i < dxRasc->topLevelItemCount(); ++i)
        if (RascOf(dxRasc->topLevelItem(i)) == rasc)
            return dxRasc->topLevelItem(i);
    return nullptr;
}

void TfrSmetaObserve::FillRascRow(QTreeWidgetItem *item, TRascenkaObserve &rasc) const
{
    // A number of 0 is shown as blank. The volume mask below does the same through its third
    // section, a single space used for zero, while the labour column writes zero out as a number.
    item->setText(dxRasc_Num, rasc.Num == 0 ? QString() : QString::number(rasc.Num));
    item->setText(dxRasc_Obosnov, rasc.GetObosnov());
    item->setText(dxRasc_Name, rasc.GetNameByLang(FLang) + QLatin1Char('\n') + rasc.RaschetSt());
    item->setText(dxRasc_EdIzm, rasc.GetSizeByLang(FLang));
    item->setText(dxRasc_Obem, Fmt("#0.00###;-#0.00###; ", rasc.ObemVal));
    item->setText(dxRasc_Val, Fmt("#,##0.00#", rasc.Summa()));
    for (int c : {dxRasc_Obem, dxRasc_Val})
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignTop);
    for (int c : {dxRasc_Num, dxRasc_Obosnov, dxRasc_Name, dxRasc_EdIzm})
        item->setTextAlignment(c, Qt::AlignLeft | Qt::AlignTop);
    const bool excluded = !rasc.GetIsCalculate();
    item->setIcon(dxRasc_Num, excluded ? dxRasc->style()->standardIcon(QStyle::SP_DialogCancelButton) : QIcon());
    // An excluded rate is shown grey unless it is selected or focused.
    const bool grey = excluded && !item->isSelected() && dxRasc->currentItem() != item;
    for (int c = 0; c < dxRascColumnCount; ++c)
        item->setForeground(c, grey ? QBrush(Qt::gray) : QBrush());
}

void TfrSmetaObserve::UpdateRasc()
{
    // The boxes and footer texts are emptied first, so that with no focused rate they stay blank
    // instead of keeping the figures of the rate shown before.
    e_K1->clear();
    e_k2->clear();
    e_k3->clear();
    ft_ResSum.clear();
    ft_ResTrud.clear();
    ft_RascTrud.clear();
    TRascenkaObserve *rasc = FocusedRasc();
    QAction *exclude = Action(QStringLiteral("actRascExclude"));
    if (rasc) {
        // Renumbering comes before RepaintRasc at the end of this method, which writes the numbers
        // into the rows.
        FCollRasc->ReNum();
        // Setting the check mark from code does not emit triggered, the signal that MakeAction
        // connects, so this does not run the exclude command.
        exclude->setChecked(!rasc->GetIsCalculate());
        e_K1->setText(Fmt("#0.##", rasc->k1->Value));
        e_k2->setText(Fmt("#0.##", rasc->k2->Value));
        e_k3->setText(Fmt("#0.##", rasc->k3->Value));
        ft_ResSum = Fmt("0.###", rasc->Res->SummaValue());
        ft_ResTrud = Fmt("0.###", rasc->Trud());
        ft_RascTrud = Fmt("0.###", FCollRasc->Summa());
    }
    // Only the frame's own actions are direct children, so those of the main window keep their
    // state. Adding a rate stays enabled because it needs no focused rate; the other actions work
    // on one.
    for (QAction *a : findChildren<QAction *>(Qt::FindDirectChildrenOnly))
        if (a->objectName() != QStringLiteral("actRascAdd"))
            a->setEnabled(rasc != nullptr);
    FooterOf(dxRascFooter)->SetText(dxRasc_Val, ft_RascTrud);
    FooterOf(dxResFooter)->SetText(dxRes_Val, ft_ResSum);
    FooterOf(dxResFooter)->SetText(dxRes_TrudItog, ft_ResTrud);
    LoadRes(rasc);
    LoadKoef(rasc);
    RepaintRasc();
}

void TfrSmetaObserve::RepaintRasc()
{
    // Writing texts and colours changes the items, and the block keeps the tree's own signals
    // quiet meanwhile. The rows are repainted in place, so focus, selection and scroll position
    // survive.
    const QSignalBlocker block(dxRasc);
    for (int i = 0; i < dxRasc->topLevelItemCount(); ++i)
        if (TRascenkaObserve *r = RascOf(dxRasc->topLevelItem(i)))
            FillRascRow(dxRasc->topLevelItem(i), *r);
}

void TfrSmetaObserve::LoadRes(TRascenkaObserve *rasc)
{
    // The line focused before keeps the focus when the rate has it.
    int focusId = -1;
    if (TResObserve *res = ResOf(dxRes->currentItem()))
        focusId = res->id;
    // Setting check states emits itemChanged, which ResItemChanged would take for clicks by the
    // user. The flag is a plain bool without nesting: it is false again when this method returns,
    // even if a caller had set it.
    FFilling = true;
    const QSignalBlocker block(dxRes);
    dxRes->clear();
    // The volume columns belong to rates computed from their composition.
    const bool own = rasc && rasc->SizeVal == 0;
    // A rate with SizeVal 0 gets its volumes from the composition lines, so the two columns appear
    // only for it. CanEditRes applies the same test, and the two have to change together.
    dxRes->setColumnHidden(dxRes_Obem, !own);
    dxRes->setColumnHidden(dxRes_TrudItog, !own);
    QTreeWidgetItem *focused = nullptr;
    bool matched = false;
    for (int i = 0; rasc && i < rasc->Res->GetCount(); ++i) {
        const TResObserve *res = rasc->Res->GetItem(i);
        auto *item = new QTreeWidgetItem(dxRes);
        item->setData(0, RowObjectRole, i);
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
        item->setCheckState(dxRes_Check, res->IsCalc ? Qt::Checked : Qt::Unchecked);
        item->setText(dxRes_Num, QString::number(res->id));
        item->setText(dxRes_Name, (res->GetNameByLang(FLang) + QLatin1Char('\n') + res->stRaschet).trimmed());
        item->setText(dxRes_EdIzm, res->GetSizeByLang(FLang));
        item->setText(dxRes_Val, Fmt("#,##0.00#", res->Value));
        item->setText(dxRes_Obem, Fmt("#0.##;-#0.##; ", res->ObemVal));
        item->setText(dxRes_TrudItog, Fmt("#0.00", res->Trud));
        for (int c : {dxRes_Val, dxRes_Obem, dxRes_TrudItog})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignTop);
        if (!focused)
            focused = item;
        // The first line with the remembered id takes the focus from the fallback row, and matched
        // keeps a later line with the same id from taking it over. An id of 2 among 1, 2, 3
        // focuses the second row; an id that is absent leaves the first.
        if (!matched && res->id == focusId) {
            focused = item;
            matched = true;
        }
    }
    if (focused)
        dxRes->setCurrentItem(focused);
    FFilling = false;
}

void TfrSmetaObserve::LoadKoef(TRascenkaObserve *rasc)
{
    // The flag and the block serve the same purpose as in LoadRes, since the check states set
    // below would otherwise reach KoefItemChanged. No row is made current here, so the focus in
    // this grid is lost with each refill.
    FFilling = true;
    const QSignalBlocker block(dxKoef);
    dxKoef->clear();
    if (rasc) {
        const std::vector<IKoefPopr *> rows = ObserveKoefRows(*rasc);
        for (int i = 0; i < int(rows.size()); ++i) {
            const IKoefPopr &k = *rows[size_t(i)];
            auto *item = new QTreeWidgetItem(dxKoef);
            item->setData(0, RowObjectRole, i);
            item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
            // The state picture: the value differs from the default one.
            if (k.CanShowFakt())
                item->setIcon(dxKoefIco, dxKoef->style()->standardIcon(QStyle::SP_MessageBoxInformation));
            item->setCheckState(dxKoefCheckImage, k.get_IsCalculate() ? Qt::Checked : Qt::Unchecked);
            item->setText(dxKoefName, k.get_NameLangI(FLang));
            item->setText(dxKoefNamePrn, k.get_NamePrnLangI(FLang));
            item->setText(dxKoefDefVal, Fmt("#0.00###", k.get_DefValI()));
            item->setText(dxKoefFormula, ObserveKoefValueText(k));
            for (int c : {dxKoefDefVal, dxKoefFormula})
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    FFilling = false;
}

void TfrSmetaObserve::RetranslateLang()
{
    Retranslate();
    // Without a focused rate the first row is given the focus, so that the tabs have something to
    // show. FLang is not read again here: the names stay in the language that LoadRasc took from
    // the project.
    if (!FocusedRasc() && dxRasc->topLevelItemCount() > 0)
        dxRasc->setCurrentItem(dxRasc->topLevelItem(0));
    UpdateRasc();
}

// ---------------------------------------------------------------------------
// Recalculation.

void TfrSmetaObserve::MarkChanged()
{
    // The one place that marks the estimate as changed. MoveRasc uses it alone, while the other
    // changes reach it through RecalcAndMark.
    if (!FSmeta)
        return;
    FSmeta->StateDoc = 2;
    FSmeta->RascModify = true;
}

void TfrSmetaObserve::RecalcAndMark()
{
    // The last step of each edit and command that alters figures or texts. A failed calculation is
    // logged and shown, yet the estimate is still marked and repainted, because the rate has
    // already been changed. UpdateRasc clears dxRes and dxKoef, so a caller must not use an item
    // of those grids after this returns.
    if (TCollSmetaDocument *project = FWindow.Project()) {
        try {
            project->CalcDocument(nullptr, nullptr, false);
        } catch (const std::exception &e) {
            const QString text = QString::fromUtf8(e.what());
            if (LogFile)
                LogFile->Write(QStringLiteral("TfrSmetaObserve.RecalcAndMark: ") + text);
            ErrorBox(text);
        }
    }
    MarkChanged();
    UpdateRasc();
}

// ---------------------------------------------------------------------------
// Cell editing.

bool TfrSmetaObserve::CanEditRasc(const QModelIndex &index) const
{
    TRascenkaObserve *rasc = RascOf(dxRasc->topLevelItem(index.row()));
    const int c = index.column();
    // Columns other than volume, name and unit are refused silently; only a refusal that depends
    // on the rate itself brings up the message below.
    if (!rasc || (c != dxRasc_Obem && c != dxRasc_Name && c != dxRasc_EdIzm))
        return false;
    if (!ObserveRascCellsEditable(*rasc)) {
        // The message goes once the view has given up opening the editor.
        QTimer::singleShot(0, const_cast<TfrSmetaObserve *>(this),
                           [] { QVMessageBox(ObserveVolumeInCompositionText(), ProgramName, MB_OK | MB_ICONINFORMATION); });
        return false;
    }
    return true;
}

QString TfrSmetaObserve::RascEditText(const QModelIndex &index) const
{
    TRascenkaObserve *rasc = RascOf(dxRasc->topLevelItem(index.row()));
    if (!rasc)
        return QString();
    switch (index.column()) {
    case dxRasc_Obem:
        // The stored text comes first, so an expression is edited as it was typed. The number is
        // used only when there is no text.
        return rasc->Obem.isEmpty() ? Fmt("#0.00###", rasc->ObemVal) : rasc->Obem;
    case dxRasc_Name: return rasc->GetNameByLang(FLang);
    case dxRasc_EdIzm: return rasc->GetSizeByLang(FLang);
    default: return index.data().toString();
    }
}

void TfrSmetaObserve::RascEdited(const QModelIndex &index, const QString &text)
{
    TRascenkaObserve *rasc = RascOf(dxRasc->topLevelItem(index.row()));
    // The check made before the editor opened is repeated here, so a rate that may not be edited
    // is not written to even if its state changed meanwhile.
    if (!rasc || !ObserveRascCellsEditable(*rasc))
        return;
    switch (index.column()) {
    case dxRasc_Obem:
        TakeVolume(text, rasc->Obem, rasc->ObemVal);
        break;
    case dxRasc_Name:
    case dxRasc_EdIzm: {
        QString *texts = index.column() == dxRasc_Name ? rasc->Name : rasc->Size;
        const QString shown = index.column() == dxRasc_Name ? rasc->GetNameByLang(FLang) : rasc->GetSizeByLang(FLang);
        // An editor closed without a change neither recalculates the project nor marks the
        // estimate. The comparison is with the bare name or unit, which is what RascEditText put
        // in the editor, and not with the cell's longer text.
        if (text != shown) {
            // There are two text slots: language 1 writes to slot 1, and any other value, 0 or 2
            // for example, writes to slot 0. KoefEdited chooses its slot in the same way.
            texts[FLang == 1 ? 1 : 0] = text;
            RecalcAndMark();
        } else {
            UpdateRasc();
        }
        break;
    }
    default:
        break;
    }
}

bool TfrSmetaObserve::CanEditRes(const QModelIndex &index) const
{
    // The volumes of a rate computed from its composition; the other cells
    // of the composition are not edited.
    TRascenkaObserve *rasc = FocusedRasc();
    return rasc && rasc->SizeVal == 0 && index.column() == dxRes_Obem && ResOf(dxRes->topLevelItem(index.row()));
}

QString TfrSmetaObserve::ResEditText(const QModelIndex &index) const
{
    const TResObserve *res = ResOf(dxRes->topLevelItem(index.row()));
    if (!res)
        return QString();
    return res->Obem.isEmpty() ? Fmt("#0.##", res->ObemVal) : res->Obem;
}

void TfrSmetaObserve::ResEdited(const QModelIndex &index, const QString &text)
{
    TResObserve *res = ResOf(dxRes->topLevelItem(index.row()));
    // CanEditRes is asked again, so a volume is stored only for the volume column of a rate that
    // is still computed from its composition.
    if (res && CanEditRes(index))
        TakeVolume(text, res->Obem, res->ObemVal);
}

void TfrSmetaObserve::TakeVolume(const QString &typed, QString &text, double &value)
{
    QString error;
    // text and value refer to the fields of the rate or composition line itself, so a stored edit
    // is already in the model when the recalculation starts. A failed or unchanged edit only
    // refreshes the grids, which puts the stored values back into the cells.
    const TObserveEdit edit = EditObserveVolume(typed, text, value, error);
    if (edit == TObserveEdit::Failed)
        ErrorBox(error);
    if (edit == TObserveEdit::Stored)
        RecalcAndMark();
    else
        UpdateRasc();
}

void TfrSmetaObserve::TakeTick(QTreeWidgetItem *item, int column, bool current, const std::function<void(bool)> &store)
{
    // itemChanged does not say what changed, so the box is compared with the stored state, and an
    // equal one means there is nothing to do.
    const bool on = item->checkState(column) == Qt::Checked;
    if (on == current)
        return;
    // The new state is stored at once, while the recalculation waits for the event loop: it clears
    // the grid and would delete this item while its own itemChanged is still being handled. The
    // timer is tied to the frame, so it does not fire after the frame is gone.
    store(on);
    // The grid is filled anew once the click is over.
    QTimer::singleShot(0, this, [this] { RecalcAndMark(); });
}

void TfrSmetaObserve::ResItemChanged(QTreeWidgetItem *item, int column)
{
    // Changes made while the grid is being filled, and changes in columns without the check box,
    // are not ticks by the user. KoefItemChanged filters its signals in the same way.
    if (FFilling || column != dxRes_Check)
        return;
    if (TResObserve *res = ResOf(item))
        TakeTick(item, column, res->IsCalc, [res](bool on) { res->IsCalc = on; });
}

bool TfrSmetaObserve::CanEditKoef(const QModelIndex &index) const
{
    const int c = index.column();
    // The default value is not editable, and the check box column is handled by KoefItemChanged
    // instead of an editor.
    return (c == dxKoefName || c == dxKoefNamePrn || c == dxKoefFormula) && KoefOf(dxKoef->topLevelItem(index.row()));
}

QString TfrSmetaObserve::KoefEditText(const QModelIndex &index) const
{
    const IKoefPopr *k = KoefOf(dxKoef->topLevelItem(index.row()));
    if (!k)
        return QString();
    // The value column opens with the formula, which may differ from the calculated text in the
    // cell; the name and the print note open with the text shown.
    return index.column() == dxKoefFormula ? k->get_FormulaI() : index.data().toString();
}

void TfrSmetaObserve::KoefEdited(const QModelIndex &index, const QString &text)
{
    QTreeWidgetItem *item = dxKoef->topLevelItem(index.row());
    IKoefPopr *k = KoefOf(item);
    if (!k)
        return;
    // A value goes through EditObserveKoefValue, and a failed or unchanged one leaves early
    // without marking the estimate. A name or note has no such check and always goes on to the
    // recalculation.
    if (index.column() == dxKoefFormula) {
        QString error;
        const TObserveEdit edit = EditObserveKoefValue(*k, text, error);
        if (edit == TObserveEdit::Failed) {
            ErrorBox(error);
            UpdateRasc();
            return;
        }
        if (edit == TObserveEdit::Unchanged) {
            UpdateRasc();
            return;
        }
    } else {
        // The text is put into the item first because both texts are read back from the row below.
        // The itemChanged this emits is for a text column, which KoefItemChanged ignores.
        item->setText(index.column(), text);
    }
    // The name and the print note are taken from their cells.
    const int lang = FLang == 1 ? 1 : 0;
    // Name and note are both written whichever column was edited. This has to come before
    // RecalcAndMark, which refills the grid and deletes the item.
    k->set_NameI(lang, item->text(dxKoefName));
    k->set_NamePrnI(lang, item->text(dxKoefNamePrn));
    RecalcAndMark();
}

void TfrSmetaObserve::KoefItemChanged(QTreeWidgetItem *item, int column)
{
    if (FFilling || column != dxKoefCheckImage)
        return;
    if (IKoefPopr *k = KoefOf(item))
        TakeTick(item, column, k->get_IsCalculate(), [k](bool on) { k->set_IsCalculate(on); });
}

// ---------------------------------------------------------------------------
// Commands.

void TfrSmetaObserve::actRascAddExecute()
{
    // Only opens the normative base window; no rate is added to the list here, so nothing is
    // recalculated or marked. The command works only while this frame's page is the active one.
    if (FWindow.ActivePage() != pgObserve || !MDIFrame)
        return;
    // The normative base window at the current inspection collection, in
    // the project's language.
    MDIFrame->OpenNormBaseByObosnov(QString(), true);
    MDIFrame->SetLangNormBase(FLang);
}

void TfrSmetaObserve::actFindRascInDBExecute()
{
    TRascenkaObserve *rasc = FocusedRasc();
    if (!rasc || FWindow.ActivePage() != pgObserve || !MDIFrame)
        return;
    MDIFrame->OpenNormBaseByObosnov(rasc->GetObosnov(), false);
    MDIFrame->SetLangNormBase(FLang);
}

void TfrSmetaObserve::actRascDelExecute()
{
    TRascenkaObserve *rasc = FocusedRasc();
    if (!rasc)
        return;
    QAction *del = Action(QStringLiteral("actRascDel"));
    // The value 100 on the action is DeleteRasc's sign that the question is to be skipped. The
    // question names the focused rate, while the selection decides what is deleted.
    if (del->data().toInt() != 100 &&
        QVMessageBox(Tr(QStringLiteral("Вы действительно хотите удалить расценку ")) + rasc->GetObosnov() +
                         QStringLiteral("?"),
                     ProgramName, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The focus goes to the rate that takes the place of the first one
    // deleted.
    int place = -1;
    for (TRascenkaObserve *selected : SelectedRasc()) {
        // The index is looked up afresh for each rate, because every deletion shifts those after
        // it. With rows 2 and 4 of 0 to 4 selected, row 2 goes first, row 4 is then found at 3,
        // and place stays 2, where the former row 3 now stands.
        const int index = FCollRasc->GetIndexByItem(selected);
        if (index >= 0) {
            place = place < 0 ? index : std::min(place, index);
            FCollRasc->Delete(index);
        }
    }
    const int count = FCollRasc->GetCount();
    // The clamp covers deletion at the end of the list: with rows 3 and 4 of five deleted, place
    // is 3 but only three rates remain, so row 2 gets the focus. The list is reloaded before the
    // recalculation so that no row still refers to a deleted rate.
    LoadRasc(0, count > 0 ? FCollRasc->GetRasc(std::clamp(place, 0, count - 1)) : nullptr);
    RecalcAndMark();
}

bool TfrSmetaObserve::DeleteRasc()
{
    QAction *del = Action(QStringLiteral("actRascDel"));
    // Switches off the question in actRascDelExecute for this one call; the value is put back to 0
    // below, after a caught failure too, so that the next deletion from the menu asks again.
    del->setData(100);
    bool ok = true;
    try {
        actRascDelExecute();
    } catch (const std::exception &e) {
        if (LogFile)
            LogFile->Write(QStringLiteral("TfrSmetaObserve.DeleteRasc: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    del->setData(0);
    // True means that no exception came out, not that something was deleted: without a focused
    // rate the command returns quietly. A failed recalculation does not give false either, since
    // RecalcAndMark handles it itself.
    return ok;
}

void TfrSmetaObserve::actRascExcludeExecute()
{
    TRascenkaObserve *rasc = FocusedRasc();
    if (!rasc)
        return;
    // The focused rate turns over and the other selected ones follow it.
    const bool calculate = !rasc->GetIsCalculate();
    for (TRascenkaObserve *selected : SelectedRasc())
        selected->SetIsCalculate(calculate);
    // The focused rate need not be among the selected ones, as the focus can rest on a row that
    // has been deselected, so it is set separately. Setting it twice to the same state changes
    // nothing.
    rasc->SetIsCalculate(calculate);
    RecalcAndMark();
}

void TfrSmetaObserve::actKoeffExecute()
{
    TRascenkaObserve *rasc = FocusedRasc();
    // An empty EditRascKoef is allowed and makes the command do nothing; calling an empty
    // std::function would throw.
    if (!rasc || !FSmeta || !EditRascKoef)
        return;
    TCollSmetaDocument *project = FWindow.Project();
    const int typeProj = project ? project->get_TypeSmeta() : 0;
    bool applied = false;
    try {
        applied = EditRascKoef(this, *rasc, FSmeta->TypeSmeta, typeProj, FLang);
    } catch (const std::exception &e) {
        ErrorBox(QString::fromUtf8(e.what()));
        return;
    }
    // A cancelled window leaves the estimate unmarked and the project without a recalculation.
    if (applied)
        RecalcAndMark();
}

void TfrSmetaObserve::actRascUpdateFromDBExecute()
{
    TRascenkaObserve *rasc = FocusedRasc();
    if (!rasc || !RascLookup)
        return;
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите обновить параметры расценки из нормативной базы?")),
                     ProgramName, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    bool found = false;
    try {
        // There are two ways to fail: an exception for trouble with the database, which is logged
        // and shown, and false for a code the base does not have, which is only shown. Both return
        // before RecalcAndMark, so the estimate is not marked.
        found = RefreshObserveFromBase(*rasc, RascLookup());
    } catch (const std::exception &e) {
        // A failure of the database: the rate stays as it was.
        const QString text = QString::fromUtf8(e.what());
        if (LogFile)
            LogFile->Write(QStringLiteral("TfrSmetaObserve.actRascUpdateFromDBExecute: ") + text);
        ErrorBox(text);
        return;
    }
    if (!found) {
        ErrorBox(Tr(QStringLiteral("Ошибка. Расценка не найдена в базе!")));
        return;
    }
    RecalcAndMark();
}

void TfrSmetaObserve::TechPartOpen()
{
    TRascenkaObserve *rasc = FocusedRasc();
    if (!rasc)
        return;
    // An empty code has a full form of zeros: the short one tells.
    const QString code = rasc->GetBasisKey();
    // Both forms of the code are tested: the short one for being empty and the full one for its
    // format.
    if (rasc->GetObosnov().trimmed().isEmpty() || !TObosnovVEZ::CheckObosnov(code)) {
        ErrorBox(Tr(QStringLiteral("Не выбрана расценка")));
        return;
    }
    QString error;
    // A failure with an empty error text is passed over silently; only one that brings a text is
    // shown.
    if (!LoadTechPart(code, error) && !error.isEmpty())
        ErrorBox(error);
}

void TfrSmetaObserve::MoveRasc(int delta)
{
    TRascenkaObserve *rasc = FocusedRasc();
    if (!rasc)
        return;
    // The neighbour is one row up for -1 and one row down for 1. At either end there is none to
    // swap with, and the check below ends the move before anything is marked.
    TRascenkaObserve *other = FCollRasc->GetRasc(FCollRasc->GetIndexByItem(rasc) + delta);
    if (!other || !FCollRasc->SwapItems(rasc, other))
        return;
    // A move marks the estimate but does not recalculate the project. The rates are renumbered for
    // their new places, and LoadRasc rebuilds the rows with the focus still on the moved rate.
    MarkChanged();
    FCollRasc->ReNum();
    LoadRasc(0, rasc);
}

void TfrSmetaObserve::RascMoveUp() { MoveRasc(-1); }

void TfrSmetaObserve::RascMoveDown() { MoveRasc(1); }

void TfrSmetaObserve::ChooseFactor(int factor)
{
    TRascenkaObserve *rasc = FocusedRasc();
    if (!rasc)
        return;
    // 1 and 2 select k1 and k2, and any other number selects k3.
    TFactorsObserve *k = factor == 1 ? rasc->k1.get() : factor == 2 ? rasc->k2.get() : rasc->k3.get();
    // The factor's own window stores the choice, and true from it means there is something to
    // recalculate.
    if (k && k->LoadWindow(this, FLang))
        RecalcAndMark();
}

// ---------------------------------------------------------------------------
// Clipboard.

void TfrSmetaObserve::CopySMT()
{
    const std::vector<TRascenkaObserve *> selected = SelectedRasc();
    if (selected.empty())
        return;
    TMemoryStream stream;
    WriteObserveLines(stream, selected);
    // Codes and names go along as two parallel lists in the order of the rates in the stream, so
    // entry 0 of each describes the first rate written.
    QStringList codes, names;
    for (const TRascenkaObserve *r : selected) {
        codes << r->GetObosnov();
        names << r->GetNameByLang(FLang);
    }
    ClipBoardSP().SetAsHandle(cbRascProjObs, stream, &codes, &names);
}

void TfrSmetaObserve::PasteSMT(bool)
{
    TQVCLipboard &clip = ClipBoardSP();
    TMemoryStream *stream = clip.HasFormat(cbRascProjObs) ? clip.GetAsHandle(cbRascProjObs) : nullptr;
    if (!stream || !FCollRasc)
        return;
    // The stream belongs to the clipboard and may have been read or written before, so reading has
    // to start from its beginning; this is what allows the same rates to be pasted again.
    stream->SetPosition(0);
    std::vector<std::unique_ptr<TRascenkaObserve>> lines;
    try {
        // All the rates are read into a separate list before any is placed, so a record that fails
        // half-way leaves the estimate untouched.
        lines = ReadObserveLines(*stream);
    } catch (const EClipboardRecord &e) {
        // A damaged stream pastes nothing.
        ErrorBox(QString::fromStdString(e.what()));
        return;
    }
    // The rates are handed over to the estimate's list, with the focused rate as the reference for
    // their place. The last one placed is returned to receive the focus; null means nothing was
    // placed, and then nothing is reloaded or marked.
    TRascenkaObserve *last = PlaceObserveLines(*FCollRasc, FocusedRasc(), std::move(lines));
    if (!last)
        return;
    // The list is rebuilt first, because the recalculation only repaints existing rows and would
    // not show the new rates.
    LoadRasc(0, last);
    RecalcAndMark();
}

void TfrSmetaObserve::PasteFromClipboard(bool send)
{
    // Without an estimate shown there is nothing to paste into.
    if (!FCollRasc)
        return;
    TQVCLipboard &clip = ClipBoardSP();
    // send only selects which of the two base formats is looked for. Records from the base are
    // tried first, then rates copied from a project, and if neither is present the user is told
    // that the types do not match.
    const int base = send ? cbRascObsBaseSend : cbRascObsBase;
    try {
        if (clip.HasFormat(base)) {
            TMemoryStream *stream = clip.GetAsHandle(base);
            stream->SetPosition(0);
            std::vector<std::unique_ptr<TRascenkaObserve>> lines =
                ObserveLinesFromRecords(ReadClipRascRecords(*stream));
            if (TRascenkaObserve *last = PlaceObserveLines(*FCollRasc, FocusedRasc(), std::move(lines))) {
                LoadRasc(0, last);
                RecalcAndMark();
            }
        } else if (clip.HasFormat(cbRascProjObs)) {
            PasteSMT(send);
        } else {
            ErrorBox(Tr(QStringLiteral("Тип выбранных расценок не соответствует типу сметы.")) + QLatin1Char('\n') +
                     Tr(QStringLiteral("Произвести вставку таких расценок невозможно!")));
        }
    } catch (const EClipboardRecord &e) {
        // A damaged stream pastes nothing.
        ErrorBox(QString::fromStdString(e.what()));
    }
    // The clipboard is emptied after a paste, after a refusal and after a damaged stream alike,
    // unlike a direct PasteSMT, which leaves its format in place for another paste.
    clip.Clear();
}

void TfrSmetaObserve::CutSMT()
{
    if (SelectedRasc().empty())
        return;
    // Nothing is copied here, so CopySMT has to have run before, or the rates are simply deleted.
    // The deletion goes through DeleteRasc, so the user is not asked a second time.
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите вырезать выбранную расценку?")), ProgramName,
                     MB_YESNO | MB_ICONQUESTION) == IDYES)
        DeleteRasc();
}
