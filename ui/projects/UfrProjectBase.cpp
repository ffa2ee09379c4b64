// The project structure frame: its widgets (the document tree, the detail
// tabs and their grids), its actions and its pop-up menus.

#include "UfrProjectBase.h"
#include "UfrProjectBasePrivate.h"

#include "Translation.h"
#include "UClassKoefProc.h"
#include "UClassSmeta.h"
#include "UClassSmetaStadii.h"
#include "UConstStr.h"
#include "UPodpisGrid.h"
#include "UProjectTreeModel.h"
#include "UfmClassSmetaStadii.h"
#include "UfrVidProektRabot.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ProjectBaseDetail;

namespace {

// The look of the frame's pop-up menus: the program's menu font and rows
// at least 25 pixels high.
void ApplyMenuLook(QMenu *menu)
{
    // The size of the menu's own font and the row height are set per menu, so each menu built
    // below passes through here, the submenu of the document menu included.
    menu->setFont(QFont(FFontMenu, FFontMenuSize));
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 25px; }"));
}

// The value column of the property grid: a pick list where the property
// has one (list-only when the document does not let the user type the
// value), else a line editor. The typed value reaches the frame once the
// editor has closed, so the frame may refill the grid.
class TPropValueDelegate : public QStyledItemDelegate {
public:
    // The frame is also the QObject parent, so the delegate is freed with it. The three callbacks
    // let the delegate ask whether a pick is being closed, finish a pick, and open the clipboard
    // menu without access to the frame's private members.
    TPropValueDelegate(TfrProjectBase *frame, std::function<bool()> closingUp,
                       std::function<void(QWidget *, int, const QString &)> closeUp,
                       std::function<void(QLineEdit *, const QPoint &)> editorMenu)
        : QStyledItemDelegate(frame), FFrame(frame), FClosingUp(std::move(closingUp)), FCloseUp(std::move(closeUp)),
          FEditorMenu(std::move(editorMenu))
    {
    }

    // A right click in the open editor shows the frame's copy and paste
    // menu.
    void HookMenu(QLineEdit *line) const
    {
        // Null is a normal argument: a list-only combo has no line editor, and the stock editor of
        // a cell need not be a QLineEdit. Such editors keep their own context menu behaviour.
        if (!line)
            return;
        line->setContextMenuPolicy(Qt::CustomContextMenu);
        QPointer<QLineEdit> guard(line);
        QObject::connect(line, &QWidget::customContextMenuRequested, line, [this, guard](const QPoint &at) {
            if (guard)
                FEditorMenu(guard, guard->mapToGlobal(at));
        });
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Column 0 holds the property's name. Returning no editor there keeps it read-only,
        // whatever edit triggers the grid has.
        if (index.column() != 1)
            return nullptr;
        // The value cell carries two settings in the roles after PropNumRole: +1 is the pick list,
        // +2 tells whether a typed value is accepted. An empty list means a plain editor.
        const QStringList pick = index.data(PropNumRole + 1).toStringList();
        if (pick.isEmpty()) {
            QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
            HookMenu(qobject_cast<QLineEdit *>(editor));
            return editor;
        }
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("dxCommon_Val"));
        combo->addItems(pick);
        combo->setEditable(index.data(PropNumRole + 2).toBool());
        HookMenu(combo->lineEdit());
        // The row is copied as a number, not kept as an index, because the grid may be refilled
        // before the value is committed and an old index would then be invalid.
        const int row = index.row();
        QPointer<QComboBox> guard(combo);
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // filling the editor in setEditorData does not commit a value.
        QObject::connect(combo, &QComboBox::activated, combo, [this, guard, row](int i) {
            if (guard)
                FCloseUp(guard, row, guard->itemText(i));
        });
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // An editable combo must also show a value that its list lacks. With the list "А", "Б" and
        // the value "В", findText gives -1: the text "В" is put in the edit line and no entry is
        // selected. With the value "Б" the index 1 is selected as well.
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const QString text = index.data().toString();
            const int i = combo->findText(text);
            if (combo->isEditable())
                combo->setEditText(text);
            if (i >= 0)
                combo->setCurrentIndex(i);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // Qt calls this when the editor is committed, for instance on Enter or loss of focus. The
    // model is not written here: the text goes to CommitPropValue. During a pick from the list the
    // closing flag is up and the call returns at once, otherwise hiding the editor or moving the
    // focus could commit the same value twice.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // A choice from the list commits itself (once).
        if (FClosingUp())
            return;
        QString text;
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            text = combo->currentText();
        else if (auto *line = qobject_cast<QLineEdit *>(editor))
            text = line->text();
        else
            return;
        // Row and text are taken now, because the editor will be gone by the time the delayed call
        // runs.
        const int row = index.row();
        QPointer<TfrProjectBase> frame(FFrame);
        // A zero delay runs the commit on a later pass of the event loop, after Qt has finished
        // closing the editor. Committing directly could rebuild the grid's items while the view
        // still works with them.
        QTimer::singleShot(0, FFrame, [frame, row, text] {
            if (frame)
                frame->CommitPropValue(row, text);
        });
    }

private:
    TfrProjectBase *FFrame;
    std::function<bool()> FClosingUp;
    std::function<void(QWidget *, int, const QString &)> FCloseUp;
    std::function<void(QLineEdit *, const QPoint &)> FEditorMenu;
};

// The document tree: Enter outside the "№" column opens the document, the
// copy keys go to the window unless a cell editor is open.
class TDocTree : public QTreeView {
public:
    using QTreeView::QTreeView;
    // The hooks are filled in by BuildTree and each is tested before its call, so the tree also
    // works with none of them set.
    std::function<void()> OnOpen;
    std::function<void(Qt::Key)> OnClipboardKey;
    std::function<void()> OnRightPress;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Keys that an open cell editor leaves unhandled can reach the tree. They must not open a
        // document or move whole estimates while text is being typed.
        const bool editing = state() == EditingState;
        // In the "№" column Enter goes on to the base class, which leaves that column to in-place
        // editing.
        if (!editing && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            currentIndex().column() != TProjectTreeModel::colNum) {
            if (OnOpen)
                OnOpen();
            return;
        }
        // The test masks the Ctrl bit, so Ctrl with Shift counts too. The event ends here even
        // without a hook, which keeps the base class from copying the cell text or starting an
        // edit with the key.
        if (!editing && (event->modifiers() & Qt::ControlModifier) &&
            (event->key() == Qt::Key_C || event->key() == Qt::Key_V || event->key() == Qt::Key_X)) {
            if (OnClipboardKey)
                OnClipboardKey(Qt::Key(event->key()));
            return;
        }
        QTreeView::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // The hook runs before the base class handles the press, and so ahead of the context menu
        // request that follows it. That order lets the hook enable the pop-up in time for the same
        // click.
        if (event->button() == Qt::RightButton && OnRightPress)
            OnRightPress();
        QTreeView::mousePressEvent(event);
    }
};

} // namespace

// The order of the build steps matters: BuildDetails copies colours from the tree made by
// BuildTree, and CreateFormStadii docks into the panel and layout made by BuildDetails. The
// splitter then takes over the two halves as its children.
TfrProjectBase::TfrProjectBase(IProjectFrameHost &host, QWidget *parent) : QWidget(parent), FHost(host)
{
    setObjectName(QStringLiteral("frProjectBase"));
    BuildTree();
    BuildDetails();
    BuildActions();
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(dxProject);
    splitter->addWidget(pcDocument);
    // The stretch factors weigh how later changes of the width are shared between tree and tabs,
    // while setSizes gives the starting widths.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({700, 450});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    ChangeView();
    CreateFormStadii();
}

TfrProjectBase::~TfrProjectBase()
{
    // Child widgets are deleted by the QWidget destructor, after the frame's own members are gone.
    // The work types view must therefore let go of its coefficient object while that object still
    // exists.
    frVidProektRabot1->SetKoefProc(nullptr);
    DetachViews();
}

void TfrProjectBase::DetachViews()
{
    // LoadStadii takes a reference, so the form cannot be given null. It is switched to the
    // frame's placeholder set instead, which releases the set of the document shown before. The
    // form may be absent after DestroyFormStadii.
    if (fmClassSmetaStadii)
        fmClassSmetaStadii->LoadStadii(*FNoStadii, GetLangProj());
}

void TfrProjectBase::CreateFormStadii()
{
    // A repeated call keeps the existing form, together with whatever it shows.
    if (fmClassSmetaStadii)
        return;
    // The panel is the parent and so owns the form, unless DestroyFormStadii deletes it earlier.
    fmClassSmetaStadii = new TfmClassSmetaStadii(pan_Stadii, 1);
    fmClassSmetaStadii->setObjectName(QStringLiteral("fmClassSmetaStadii"));
    pan_Stadii->layout()->addWidget(fmClassSmetaStadii);
    // Edited shares come back to the frame, which recalculates.
    fmClassSmetaStadii->hwndParentForm = this;
    fmClassSmetaStadii->show();
}

void TfrProjectBase::DestroyFormStadii()
{
    // Deleting a child widget also takes it out of its parent and layout, and deleting null does
    // nothing. Clearing the pointer matters: CreateFormStadii builds a new form and DetachViews
    // skips the form only when it is null.
    delete fmClassSmetaStadii;
    fmClassSmetaStadii = nullptr;
}

bool TfrProjectBase::event(QEvent *event)
{
    // The change message arrives as a Qt event whose type is the message number. Returning true
    // ends its handling, and other events keep their normal path through QWidget.
    if (event->type() == QEvent::Type(WM_SMETASTADII_CHANGE)) {
        ReloadSmetaSmrSumByStadii();
        return true;
    }
    return QWidget::event(event);
}

void TfrProjectBase::BuildTree()
{
    // The local variable keeps the derived type, since the hooks set further down are members of
    // TDocTree and not of QTreeView.
    auto *tree = new TDocTree(this);
    dxProject = tree;
    dxProject->setObjectName(QStringLiteral("dxProject"));
    FModel = new TProjectTreeModel(this);
    FModel->SetNumEdited([this](ISmeta &doc, const QString &text) { NumEdited(doc, text); });
    // The model has to be set before the columns are hidden or sized, because the header has no
    // sections until then. This call also creates the selection model that is connected below.
    dxProject->setModel(FModel);
    dxProject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dxProject->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A double click is an edit trigger as well as the way to open a document. The doubleClicked
    // handler below leaves out the "№" column, so a double click on a number does not open the
    // document too.
    dxProject->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    dxProject->setWordWrap(true);
    // Wrapped names make rows of different heights, so the shortcut of measuring one row for the
    // whole tree must stay off.
    dxProject->setUniformRowHeights(false);
    dxProject->setColumnHidden(TProjectTreeModel::colTypeDoc, true);
    QHeaderView *header = dxProject->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    header->resizeSection(TProjectTreeModel::colIm, 110);
    header->resizeSection(TProjectTreeModel::colNum, 60);
    for (int c : {TProjectTreeModel::colVsego, TProjectTreeModel::colSumProj, TProjectTreeModel::colSumIzisk,
                  TProjectTreeModel::colSumAdd})
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    header->resizeSection(TProjectTreeModel::colName, 280);
    // The signal follows the current row, so moving between cells of one row does not reload the
    // details. The connection belongs to this selection model: setting another model on the tree
    // would need a new one.
    connect(dxProject->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ChangeNode(); });
    connect(dxProject, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() != TProjectTreeModel::colNum)
            OpenDoc();
    });
    tree->OnOpen = [this] { OpenDoc(); };
    // The tree passes on C, V and X alone, so the last branch can stand for X without a test.
    tree->OnClipboardKey = [this](Qt::Key key) {
        if (key == Qt::Key_C)
            FHost.CopySMT();
        else if (key == Qt::Key_V)
            FHost.PasteSMT();
        else
            FHost.CutSMT();
    };
    // A right press re-enables a pop-up that the host had switched off. A request from the
    // keyboard's menu key does not come this way and still obeys the flag.
    tree->OnRightPress = [this] {
        if (!FHost.CanShowPopup())
            FHost.SetCanShowPopup(true);
    };
    dxProject->setContextMenuPolicy(Qt::CustomContextMenu);
    // Item views report the position in viewport coordinates, so it is mapped from the viewport
    // and not from the tree. The menu pointer is tested because BuildActions creates the menu
    // later than this connection.
    connect(dxProject, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (pmDocs && FHost.CanShowPopup())
            pmDocs->popup(dxProject->viewport()->mapToGlobal(at));
    });
}

void TfrProjectBase::BuildDetails()
{
    // Tabs are addressed by index, as with tabCommon at the end of this method. The order of the
    // addTab calls therefore has to agree with the tab constants.
    pcDocument = new QTabWidget(this);
    pcDocument->setObjectName(QStringLiteral("pcDocument"));

    // "Общие": the numbered properties.
    auto *tsCommon = new QWidget(pcDocument);
    tsCommon->setObjectName(QStringLiteral("tsCommon"));
    dxCommon = new QTreeWidget(tsCommon);
    dxCommon->setObjectName(QStringLiteral("dxCommon"));
    dxCommon->setColumnCount(2);
    dxCommon->setHeaderLabels({Tr(QStringLiteral("Свойство")), Tr(QStringLiteral("Значение"))});
    dxCommon->setRootIsDecorated(false);
    dxCommon->setWordWrap(true);
    dxCommon->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    dxCommon->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    dxCommon->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The second callback finishes a pick from the list. A blank entry is ignored and the editor
    // stays open; otherwise the value is put in the cell and then committed by row number, which
    // works because the properties are top-level items.
    dxCommon->setItemDelegate(new TPropValueDelegate(
        this, [this] { return fl_CloseUpCommonOn; },
        [this](QWidget *editor, int row, const QString &text) {
            // A choice from the pick list: the editor closes with the value
            // and the edited handler runs once.
            if (text.trimmed().isEmpty())
                return;
            // The flag stays up from here until the editor is hidden and the focus has moved.
            // These steps can make Qt commit the editor, and setModelData skips the commit while
            // the flag is set.
            fl_CloseUpCommonOn = true;
            QTreeWidgetItem *item = dxCommon->topLevelItem(row);
            dxCommon->closePersistentEditor(item, 1);
            // The combo is still inside its own activated signal at this point, so it is hidden at
            // once but not deleted here.
            if (editor)
                editor->hide();
            dxCommon->setFocus();
            if (item)
                item->setText(1, text);
            fl_CloseUpCommonOn = false;
            QPointer<TfrProjectBase> self(this);
            // The commit waits until the combo's signal has returned, since the frame may refill
            // the grid and with it remove the row being edited.
            QTimer::singleShot(0, this, [self, row, text] {
                if (self)
                    self->CommitPropValue(row, text);
            });
        },
        [this](QLineEdit *editor, const QPoint &at) {
            // popup() returns at once, so the editor is remembered for the copy and paste actions,
            // which run later and test it before use.
            FMenuEditor = editor;
            PopupMenu1->popup(at);
        }));
    // The editor's clipboard menu.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ApplyMenuLook(PopupMenu1);
    QAction *copy = PopupMenu1->addAction(Tr(QStringLiteral("Копировать")));
    copy->setObjectName(QStringLiteral("miPropCopy"));
    connect(copy, &QAction::triggered, this, [this] {
        if (FMenuEditor)
            FMenuEditor->copy();
    });
    QAction *paste = PopupMenu1->addAction(Tr(QStringLiteral("Вставить")));
    paste->setObjectName(QStringLiteral("miPropPaste"));
    connect(paste, &QAction::triggered, this, [this] {
        if (FMenuEditor)
            FMenuEditor->paste();
    });
    // A selected row without the focus looks as in the document tree.
    {
        QPalette palette = dxCommon->palette();
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            palette.setColor(QPalette::Inactive, role, dxProject->palette().color(QPalette::Inactive, role));
        dxCommon->setPalette(palette);
    }
    connect(dxCommon, &QTreeWidget::currentItemChanged, this, [this] { PropRowChanged(); });
    auto *btnValEdit = new QToolButton(tsCommon);
    btnValEdit->setObjectName(QStringLiteral("btnValEdit"));
    btnValEdit->setText(QStringLiteral("…"));
    btnValEdit->setToolTip(Tr(QStringLiteral("Выбрать значение")));
    connect(btnValEdit, &QToolButton::clicked, this, [this] { PropEditButton(); });
    auto *commonLayout = new QVBoxLayout(tsCommon);
    commonLayout->setContentsMargins(2, 2, 2, 2);
    commonLayout->addWidget(dxCommon, 1);
    auto *commonButtons = new QHBoxLayout;
    commonButtons->addStretch(1);
    commonButtons->addWidget(btnValEdit);
    commonLayout->addLayout(commonButtons);
    pcDocument->addTab(tsCommon, Tr(QStringLiteral("Общие")));

    // "Коэффициенты".
    dxKoef = new QTreeWidget(pcDocument);
    dxKoef->setObjectName(QStringLiteral("dxKoef"));
    dxKoef->setColumnCount(kcCount);
    // The empty first and last captions keep the four named ones above their own columns.
    dxKoef->setHeaderLabels({QString(), Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Примечание")),
                             Tr(QStringLiteral("По умолчанию")), Tr(QStringLiteral("Значение")), QString()});
    dxKoef->setRootIsDecorated(false);
    dxKoef->setAlternatingRowColors(true);
    {
        QPalette palette = dxKoef->palette();
        palette.setColor(QPalette::AlternateBase, QColor(228, 236, 247));
        dxKoef->setPalette(palette);
    }
    dxKoef->header()->setSectionResizeMode(kcName, QHeaderView::Stretch);
    pcDocument->addTab(dxKoef, Tr(QStringLiteral("Коэффициенты")));

    // "Начисления по смете".
    dxDopZat = new QTreeWidget(pcDocument);
    dxDopZat->setObjectName(QStringLiteral("dxDopZat"));
    dxDopZat->setColumnCount(2);
    dxDopZat->setHeaderLabels({Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Значение"))});
    dxDopZat->setRootIsDecorated(false);
    dxDopZat->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    pcDocument->addTab(dxDopZat, Tr(QStringLiteral("Начисления по смете")));
    // The command key of a line is stored in the user role of column 0, so a double click works
    // the same in either column.
    connect(dxDopZat, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *row) { DopZatLineCommand(row->data(0, Qt::UserRole).toString()); });

    // "Составляющие стоимости": the stage share form docks here.
    pan_Stadii = new QWidget(pcDocument);
    pan_Stadii->setObjectName(QStringLiteral("pan_Stadii"));
    // CreateFormStadii adds the form through the panel's layout(), which would be null without
    // this line.
    new QVBoxLayout(pan_Stadii);
    pan_Stadii->layout()->setContentsMargins(0, 0, 0, 0);
    pcDocument->addTab(pan_Stadii, Tr(QStringLiteral("Составляющие стоимости")));

    // "Виды проектных работ".
    frVidProektRabot1 = new TfrVidProektRabot(pcDocument);
    frVidProektRabot1->setObjectName(QStringLiteral("frVidProektRabot1"));
    // Both placeholders exist before a document is shown: FNoStadii for the share form in
    // DetachViews, and FShownKoefProc so that the work types view has an object to point at from
    // the start.
    FNoStadii = std::make_unique<TNaborCollSmetaStadii>();
    FShownKoefProc = std::make_unique<TCollKoefProc>();
    frVidProektRabot1->SetKoefProc(FShownKoefProc.get());
    pcDocument->addTab(frVidProektRabot1, Tr(QStringLiteral("Виды проектных работ")));

    // "Подписи".
    auto *tsSigns = new QWidget(pcDocument);
    tsSigns->setObjectName(QStringLiteral("tsSigns"));
    dxSigns = new TPodpisGrid(tsSigns);
    dxSigns->setObjectName(QStringLiteral("dxSigns"));
    // Without a shown document the edit marks nothing and just repaints. Otherwise the document
    // gets its print options flag and state 2, the same state that the exclusion command gives to
    // the estimates it changes.
    dxSigns->OnModified = [this] {
        if (FShownDoc) {
            FShownDoc->set_ModifyPrnOpt(true);
            FShownDoc->set_StateDoc(2);
        }
        Repaint();
    };
    auto *signBar = new QHBoxLayout;
    // The languages are 1 for Ukrainian, 0 for Russian and -1 for that of the project. The helper
    // captures by reference but is called just within this method; the click handler holds its own
    // copy of lang, because it runs long after the method has ended.
    auto langButton = [&](const char *name, const QString &caption, int lang) {
        auto *b = new QToolButton(tsSigns);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, lang] {
            FSignsLang = lang;
            LoadSigns(FShownPrint, FSignsLang);
        });
        signBar->addWidget(b);
    };
    langButton("btnLangUkr", Tr(QStringLiteral("Украинский")), 1);
    langButton("btnLangRus", Tr(QStringLiteral("Русский")), 0);
    langButton("btnLangProj", Tr(QStringLiteral("Язык проекта")), -1);
    btnLangBase = new QToolButton(tsSigns);
    btnLangBase->setObjectName(QStringLiteral("btnLangBase"));
    btnLangBase->setAutoRaise(true);
    connect(btnLangBase, &QToolButton::clicked, this, [this] {
        // This switches between the two languages: 0 gives (0 + 1) % 2 = 1, and 1 gives (1 + 1) %
        // 2 = 0. It starts from getSignsLang() and not from the field, which may hold -1 and would
        // then give 0 whatever the project's language.
        FSignsLang = (getSignsLang() + 1) % 2;
        LoadSigns(FShownPrint, FSignsLang);
    });
    // The language menu: Russian (tag 0) and Ukrainian (tag 1).
    menu_Lang = new QMenu(btnLangBase);
    menu_Lang->setObjectName(QStringLiteral("menu_Lang"));
    ApplyMenuLook(menu_Lang);
    for (const auto &[caption, tag] : {std::pair{"Русский", 0}, std::pair{"Украинский", 1}}) {
        QAction *item = menu_Lang->addAction(Tr(QString::fromUtf8(caption)));
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, item] {
            FSignsLang = item->data().toInt();
            LoadSigns(FShownPrint, FSignsLang);
        });
    }
    btnLangBase->setMenu(menu_Lang);
    // The button has two parts in this mode: its body runs the switch above, and its arrow opens
    // the language menu.
    btnLangBase->setPopupMode(QToolButton::MenuButtonPopup);
    signBar->addWidget(btnLangBase);
    // The initials from a contact of the project's organisations.
    auto *btnInitials = new QToolButton(tsSigns);
    btnInitials->setObjectName(QStringLiteral("btnInitials"));
    btnInitials->setText(Tr(QStringLiteral("Фамилия")) + QStringLiteral("…"));
    connect(btnInitials, &QToolButton::clicked, this, [this] { ChooseSignName(); });
    signBar->addWidget(btnInitials);
    signBar->addStretch(1);
    auto *signLayout = new QVBoxLayout(tsSigns);
    signLayout->setContentsMargins(2, 2, 2, 2);
    signLayout->addLayout(signBar);
    signLayout->addWidget(dxSigns, 1);
    pcDocument->addTab(tsSigns, Tr(QStringLiteral("Подписи")));
    pcDocument->setCurrentIndex(tabCommon);
}

// Callers pass the untranslated caption. A null handler leaves the connection to the caller, for
// commands that need the action itself or its tick: the wrapper made here drops the signal's
// checked argument.
QAction *TfrProjectBase::AddAction(const QString &name, const QString &caption, const std::function<void()> &run)
{
    auto *action = new QAction(Tr(caption), this);
    action->setObjectName(name);
    if (run)
        connect(action, &QAction::triggered, this, [run] { run(); });
    // The list serves the lookup by name in Action(), while the frame owns the action as its
    // parent.
    FActions.push_back(action);
    return action;
}

QAction *TfrProjectBase::Action(const QString &name) const
{
    // The match is exact and the first one wins, so names must stay unique. An unknown name gives
    // null, and the menus below pass the result straight to addAction, so each name they list has
    // to be registered first.
    for (QAction *a : FActions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TfrProjectBase::BuildActions()
{
    struct TCreate {
        const char *name;
        const char *caption;
    };
    static const TCreate creates[] = {
        {"actSmetaBaseCreate", "Смета по форме 2-П (проектные)"},
        {"actSmetaBaseIzCreate", "Смета по форме 2-П (прочие изыскания)"},
        {"actSmetaBaseIzGDCreate", "Смета по форме 2-П (геодезия)"},
        {"actSmetaResCreate", "Смета по форме 3-П"},
        {"actSmetaSMRCreate", "Смета от стоимости СМР"},
        {"actSmetaSMRCreate_7_15", "Смета от стоимости СМР (письмо №7/15-6135)"},
        {"actSmetaSMREdit", "Редактировать СМР"},
        {"actSmetaExpertizaCreate", "Расчет стоимости экспертизы"},
        {"actSmetaExpertizaCreate_7_15", "Расчет стоимости экспертизы (письмо №7/15-6135)"},
        {"actSmetaExpertizaEdit", "Редактирование расчета экспертизы"},
        {"actSmetaCategoryCreate", "Расчет КП и КС (ДСТУ-Н Б В.1.2-16:2013) (отменен)"},
        {"actSmetaCategoryCreate_8855", "Расчет КП (ДСТУ 8855:2019)"},
        {"actSmetaObserve", "Смета на обследование зданий"},
        {"actSmetaASUTPCreate", "Смета на АСУТП"},
        {"actSmetaAutoCreate", "Расчет стоимости аудита безопасности автомобильных дорог"},
    };
    // All entries share one handler, which receives the action and so can tell which command was
    // chosen. The two editing commands are in the table as well, though the "add to project"
    // submenu leaves them out.
    for (const TCreate &c : creates) {
        QAction *a = AddAction(QString::fromLatin1(c.name), QString::fromUtf8(c.caption), nullptr);
        connect(a, &QAction::triggered, this, [this, a] { CreateDocument(a); });
    }
    AddAction(QStringLiteral("actOpenDoc"), QStringLiteral("Открыть локальную смету"), [this] { OpenDoc(); });
    AddAction(QStringLiteral("actSmetaDel"), QStringLiteral("Удалить из проекта"), [this] { DeleteSelected(); });
    AddAction(QStringLiteral("actSmetaCancDel"), QStringLiteral("Отменить удаление"), [this] { CancelDelete(); });
    AddAction(QStringLiteral("actShowDelDocs"), QStringLiteral("Отображать удаленные документы"),
              [this] { ShowDeletedDocs(); });
    AddAction(QStringLiteral("actSmetaDeleteAll"), QString(), [this] { PurgeDeleted(); });
    QAction *exclude = AddAction(QStringLiteral("actExcludeCalc"), QStringLiteral("Исключить из расчета"), nullptr);
    exclude->setCheckable(true);
    // The argument is the state after the click. Ticked means excluded, hence the negation: a tick
    // passes false to both calculation setters, and clearing it passes true.
    connect(exclude, &QAction::triggered, this, [this](bool ticked) {
        TSmetaDocument *focused = getCurSmeta();
        TCollSmetaDocument *proj = getCurProj();
        if (!focused || !proj)
            return;
        // The change covers the whole selection; the focused estimate serves just as a condition
        // for running at all. AfterChange follows once, after the loop, and not for each estimate.
        for (TSmetaDocument *smeta : SelectedSmets()) {
            // The lines first: the estimate switches off only once none of
            // its lines is calculated.
            smeta->SetIsCalculateToDown(!ticked);
            smeta->SetIsCalculate(!ticked);
            smeta->StateDoc = 2;
            smeta->RascModify = true;
        }
        AfterChange();
    });
    AddAction(QStringLiteral("actProjectSave"), QStringLiteral("Сохранить"), [this] { SaveProject(); });
    // Commands of the project level.
    AddAction(QStringLiteral("actKoefSel"), QStringLiteral("Коэффициенты"), [this] { KoefSelClick(); });
    AddAction(QStringLiteral("actKoeffAdd"), QStringLiteral("Выбрать коэффициент из списка"), [this] { KoeffAddClick(); });
    AddAction(QStringLiteral("actKoefAddLine"), QStringLiteral("Создать коэффициент"), [this] { KoefAddLineClick(); });
    AddAction(QStringLiteral("actKoeffDel"), QStringLiteral("Удалить коэффицент"), [this] { KoeffDelClick(); });
    AddAction(QStringLiteral("actKoefSendToBase"), QStringLiteral("Скопировать коэффициент в базу"),
              [this] { KoefSendToBaseClick(); });
    AddAction(QStringLiteral("actVidRabot"), QStringLiteral("Виды проектных работ"), [this] { VidRabotClick(); });
    AddAction(QStringLiteral("actRaschet"), QStringLiteral("Начисления"), [this] { DopZatCommand(); });
    AddAction(QStringLiteral("actDopZat"), QStringLiteral("Система налогообложения"), [this] { NalogClick(); });
    AddAction(QStringLiteral("actPrintOpt"), QStringLiteral("Настройки печати проекта"), [this] { PrintOptClick(); });
    AddAction(QStringLiteral("actDogovorCena"), QStringLiteral("Договорная цена"), [this] { DogovorCenaClick(); });
    // Two commands share this handler and differ in its argument, 0 or 1. The document menu uses
    // neither of them but actDogovorCena, which has the same caption and a handler of its own.
    AddAction(QStringLiteral("actDogCena"), QStringLiteral("Договорная цена"), [this] { DogCenaClick(0); });
    AddAction(QStringLiteral("actDogovorCenaPokaz"), QStringLiteral("Договорная цена"), [this] { DogCenaClick(1); });
    AddAction(QStringLiteral("actAct"), QStringLiteral("Акт выполненных работ"), [this] { ActClick(); });
    AddAction(QStringLiteral("actPasteVidRabot"), QStringLiteral("Вставить виды работ"), nullptr);
    AddAction(QStringLiteral("actIspolUpdate"), QStringLiteral("Список исполнителей"), [this] { IspolUpdateClick(); });
    AddAction(QStringLiteral("actSignsCopy"), QStringLiteral("Копировать"), [this] { SignsCopyClick(); });
    AddAction(QStringLiteral("actSignsPaste"), QStringLiteral("Вставить"), [this] { SignsPasteClick(); });
    AddAction(QStringLiteral("actSignsDown"), QStringLiteral("Распространить"), [this] { SignsDownClick(); });
    AddAction(QStringLiteral("actPacketPrint"), QStringLiteral("Пакетная печать..."), [this] { PacketPrintClick(); });
    AddAction(QStringLiteral("actProjectModify"), QStringLiteral("Свойства проекта"), [this] { ProjectModifyClick(); });
    AddAction(QStringLiteral("actRefreshProj"), QStringLiteral("Обновить из базы"), [this] { RefreshProjClick(); });
    AddAction(QStringLiteral("actProjectCalc"), QStringLiteral("Рассчитать проект"), [this] { ProjectCalc(true); });
    AddAction(QStringLiteral("actKomandir"), QStringLiteral("Командировочные расходы"), nullptr);
    BuildKoefGridEvents();

    pmDocs = new QMenu(this);
    pmDocs->setObjectName(QStringLiteral("pmDocs"));
    ApplyMenuLook(pmDocs);
    // The reason of a command that is off shows as its tooltip.
    pmDocs->setToolTipsVisible(true);
    // The states of the commands depend on the current selection and project, so they are
    // refreshed each time just before the menu opens.
    connect(pmDocs, &QMenu::aboutToShow, this, [this] { SetWindowCommands(); });
    pmDocs->addAction(Action(QStringLiteral("actOpenDoc")));
    pmDocs->addSeparator();
    QMenu *add = pmDocs->addMenu(Tr(QStringLiteral("Добавить в проект")));
    add->setObjectName(QStringLiteral("miAddToProject"));
    ApplyMenuLook(add);
    // A "-" stands for a separator. The loop looks at the first character alone, so a command name
    // must not begin with a hyphen.
    for (const char *name : {"actSmetaBaseCreate", "actSmetaBaseIzGDCreate", "actSmetaBaseIzCreate", "-",
                             "actSmetaResCreate", "actSmetaSMRCreate", "actSmetaSMRCreate_7_15",
                             "actSmetaExpertizaCreate", "actSmetaAutoCreate", "actSmetaExpertizaCreate_7_15",
                             "actSmetaCategoryCreate_8855", "actSmetaCategoryCreate", "-", "actSmetaObserve",
                             "actSmetaASUTPCreate"}) {
        if (name[0] == '-')
            add->addSeparator();
        else
            add->addAction(Action(QString::fromLatin1(name)));
    }
    // Showing tooltips is a setting of each menu and is not taken over from the parent menu, so
    // the submenu needs it too.
    add->setToolTipsVisible(true);
    // The menu holds the same action objects that Action() returns, so a change of their text,
    // tick or enabled state shows here without rebuilding the menu.
    for (const char *name : {"actExcludeCalc", "actSmetaDel", "actSmetaCancDel", "actShowDelDocs", "-",
                             "actProjectSave", "actProjectCalc", "actRefreshProj", "-", "actKoefSel",
                             "actVidRabot", "actRaschet", "actDopZat", "actPrintOpt", "-", "actDogovorCena", "actAct",
                             "actIspolUpdate", "actPacketPrint", "-", "actProjectModify"}) {
        if (name[0] == '-')
            pmDocs->addSeparator();
        else
            pmDocs->addAction(Action(QString::fromLatin1(name)));
    }
    // This gives the commands a valid state from the start, before the menu has been opened for
    // the first time.
    SetWindowCommands();
}
