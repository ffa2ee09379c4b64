#include "UfrProjectBase.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassLogFile.h"
#include "UClassPopravka.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaManual.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UDopzatIzisk.h"
#include "UKoeffInit.h"
#include "UClassPodpisi.h"
#include "UPodpisGrid.h"
#include "UProjectDogovorCena.h"
#include "UProjectLevel.h"
#include "UProjectSeam.h"
#include "UProjectStructure.h"
#include "UProjectTreeModel.h"
#include "UdmData.h"
#include "UfmSelectPodpisPersonDB.h"
#include "UfmClassSmetaStadii.h"
#include "UfmCompany.h"
#include "UfrVidProektRabot.h"
#include "UProjectArchive.h"
#include "UShutdown.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

// Roles of the property grid's rows.
constexpr int PropNumRole = Qt::UserRole + 1;

// Property numbers whose value column has an edit button.
bool HasEditButton(int num) { return num == 0 || num == 2 || num == 3 || num == 13 || num == 14 || num == 19 || num == 29; }

// Properties whose change recalculates the project.
bool RecalcProp(int n)
{
    static const int nums[] = {0, 9, 12, 15, 16, 17, 18, 19, 20, 23, 27, 28, 29, 30, 31, 32};
    return std::find(std::begin(nums), std::end(nums), n) != std::end(nums);
}

QString KoefText(double value) { return FormatFloat(QStringLiteral("#0.00###"), value); }

// The look of the frame's pop-up menus: the program's menu font and rows
// at least 25 pixels high.
void ApplyMenuLook(QMenu *menu)
{
    menu->setFont(QFont(FFontMenu, FFontMenuSize));
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 25px; }"));
}

void Warn(const QString &text, int icon) { QVMessageBox(text, ProgramName, MB_OK | icon); }

bool AskYesNo(const QString &text, int icon = MB_ICONQUESTION)
{
    return QVMessageBox(text, ProgramName, MB_YESNO | icon) == IDYES;
}

// The value column of the property grid: a pick list where the property
// has one (list-only when the document does not let the user type the
// value), else a line editor. The typed value reaches the frame once the
// editor has closed, so the frame may refill the grid.
class TPropValueDelegate : public QStyledItemDelegate {
public:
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
        if (index.column() != 1)
            return nullptr;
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
        const int row = index.row();
        QPointer<QComboBox> guard(combo);
        QObject::connect(combo, &QComboBox::activated, combo, [this, guard, row](int i) {
            if (guard)
                FCloseUp(guard, row, guard->itemText(i));
        });
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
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
        const int row = index.row();
        QPointer<TfrProjectBase> frame(FFrame);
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
    std::function<void()> OnOpen;
    std::function<void(Qt::Key)> OnClipboardKey;
    std::function<void()> OnRightPress;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool editing = state() == EditingState;
        if (!editing && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            currentIndex().column() != TProjectTreeModel::colNum) {
            if (OnOpen)
                OnOpen();
            return;
        }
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
        if (event->button() == Qt::RightButton && OnRightPress)
            OnRightPress();
        QTreeView::mousePressEvent(event);
    }
};

} // namespace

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
    frVidProektRabot1->SetKoefProc(nullptr);
    DetachViews();
}

void TfrProjectBase::DetachViews()
{
    if (fmClassSmetaStadii)
        fmClassSmetaStadii->LoadStadii(*FNoStadii, GetLangProj());
}

void TfrProjectBase::CreateFormStadii()
{
    if (fmClassSmetaStadii)
        return;
    fmClassSmetaStadii = new TfmClassSmetaStadii(pan_Stadii, 1);
    fmClassSmetaStadii->setObjectName(QStringLiteral("fmClassSmetaStadii"));
    pan_Stadii->layout()->addWidget(fmClassSmetaStadii);
    // Edited shares come back to the frame, which recalculates.
    fmClassSmetaStadii->hwndParentForm = this;
    fmClassSmetaStadii->show();
}

void TfrProjectBase::DestroyFormStadii()
{
    delete fmClassSmetaStadii;
    fmClassSmetaStadii = nullptr;
}

bool TfrProjectBase::event(QEvent *event)
{
    if (event->type() == QEvent::Type(WM_SMETASTADII_CHANGE)) {
        ReloadSmetaSmrSumByStadii();
        return true;
    }
    return QWidget::event(event);
}

void TfrProjectBase::BuildTree()
{
    auto *tree = new TDocTree(this);
    dxProject = tree;
    dxProject->setObjectName(QStringLiteral("dxProject"));
    FModel = new TProjectTreeModel(this);
    FModel->SetNumEdited([this](ISmeta &doc, const QString &text) { NumEdited(doc, text); });
    dxProject->setModel(FModel);
    dxProject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dxProject->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxProject->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    dxProject->setWordWrap(true);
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
    connect(dxProject->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ChangeNode(); });
    connect(dxProject, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() != TProjectTreeModel::colNum)
            OpenDoc();
    });
    tree->OnOpen = [this] { OpenDoc(); };
    tree->OnClipboardKey = [this](Qt::Key key) {
        if (key == Qt::Key_C)
            FHost.CopySMT();
        else if (key == Qt::Key_V)
            FHost.PasteSMT();
        else
            FHost.CutSMT();
    };
    tree->OnRightPress = [this] {
        if (!FHost.CanShowPopup())
            FHost.SetCanShowPopup(true);
    };
    dxProject->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dxProject, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (pmDocs && FHost.CanShowPopup())
            pmDocs->popup(dxProject->viewport()->mapToGlobal(at));
    });
}

void TfrProjectBase::BuildDetails()
{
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
    dxCommon->setItemDelegate(new TPropValueDelegate(
        this, [this] { return fl_CloseUpCommonOn; },
        [this](QWidget *editor, int row, const QString &text) {
            // A choice from the pick list: the editor closes with the value
            // and the edited handler runs once.
            if (text.trimmed().isEmpty())
                return;
            fl_CloseUpCommonOn = true;
            QTreeWidgetItem *item = dxCommon->topLevelItem(row);
            dxCommon->closePersistentEditor(item, 1);
            if (editor)
                editor->hide();
            dxCommon->setFocus();
            if (item)
                item->setText(1, text);
            fl_CloseUpCommonOn = false;
            QPointer<TfrProjectBase> self(this);
            QTimer::singleShot(0, this, [self, row, text] {
                if (self)
                    self->CommitPropValue(row, text);
            });
        },
        [this](QLineEdit *editor, const QPoint &at) {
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
    connect(dxDopZat, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *row) { DopZatLineCommand(row->data(0, Qt::UserRole).toString()); });

    // "Составляющие стоимости": the stage share form docks here.
    pan_Stadii = new QWidget(pcDocument);
    pan_Stadii->setObjectName(QStringLiteral("pan_Stadii"));
    new QVBoxLayout(pan_Stadii);
    pan_Stadii->layout()->setContentsMargins(0, 0, 0, 0);
    pcDocument->addTab(pan_Stadii, Tr(QStringLiteral("Составляющие стоимости")));

    // "Виды проектных работ".
    frVidProektRabot1 = new TfrVidProektRabot(pcDocument);
    frVidProektRabot1->setObjectName(QStringLiteral("frVidProektRabot1"));
    FNoStadii = std::make_unique<TNaborCollSmetaStadii>();
    FShownKoefProc = std::make_unique<TCollKoefProc>();
    frVidProektRabot1->SetKoefProc(FShownKoefProc.get());
    pcDocument->addTab(frVidProektRabot1, Tr(QStringLiteral("Виды проектных работ")));

    // "Подписи".
    auto *tsSigns = new QWidget(pcDocument);
    tsSigns->setObjectName(QStringLiteral("tsSigns"));
    dxSigns = new TPodpisGrid(tsSigns);
    dxSigns->setObjectName(QStringLiteral("dxSigns"));
    dxSigns->OnModified = [this] {
        if (FShownDoc) {
            FShownDoc->set_ModifyPrnOpt(true);
            FShownDoc->set_StateDoc(2);
        }
        Repaint();
    };
    auto *signBar = new QHBoxLayout;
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

QAction *TfrProjectBase::AddAction(const QString &name, const QString &caption, const std::function<void()> &run)
{
    auto *action = new QAction(Tr(caption), this);
    action->setObjectName(name);
    if (run)
        connect(action, &QAction::triggered, this, [run] { run(); });
    FActions.push_back(action);
    return action;
}

QAction *TfrProjectBase::Action(const QString &name) const
{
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
    connect(exclude, &QAction::triggered, this, [this](bool ticked) {
        TSmetaDocument *focused = getCurSmeta();
        TCollSmetaDocument *proj = getCurProj();
        if (!focused || !proj)
            return;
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
    connect(pmDocs, &QMenu::aboutToShow, this, [this] { SetWindowCommands(); });
    pmDocs->addAction(Action(QStringLiteral("actOpenDoc")));
    pmDocs->addSeparator();
    QMenu *add = pmDocs->addMenu(Tr(QStringLiteral("Добавить в проект")));
    add->setObjectName(QStringLiteral("miAddToProject"));
    ApplyMenuLook(add);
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
    add->setToolTipsVisible(true);
    for (const char *name : {"actExcludeCalc", "actSmetaDel", "actSmetaCancDel", "actShowDelDocs", "-",
                             "actProjectSave", "actProjectCalc", "actRefreshProj", "-", "actKoefSel",
                             "actVidRabot", "actRaschet", "actDopZat", "actPrintOpt", "-", "actDogovorCena", "actAct",
                             "actIspolUpdate", "actPacketPrint", "-", "actProjectModify"}) {
        if (name[0] == '-')
            pmDocs->addSeparator();
        else
            pmDocs->addAction(Action(QString::fromLatin1(name)));
    }
    SetWindowCommands();
}

// --- Loading and the tree.

void TfrProjectBase::LoadProject(const QString &guid, int kind, const QString &focusGuid, bool fromObjects)
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj)
        return;
    FSignsLang = -1;
    DetachViews();
    dxProject->setUpdatesEnabled(false);
    FModel->SetProject(nullptr);
    FShownDoc = nullptr;
    FShownPrint = nullptr;
    if (!fromObjects) {
        bool loaded = false;
        QString reason;
        try {
            TIBSQL sqBase(dmData->DBProj);
            sqBase.SetSQL(QStringLiteral("select num, name, typeprg, comment, editdate from projects where guid = :guid"));
            sqBase.ParamByName(QStringLiteral("guid")).SetString(guid);
            sqBase.ExecQuery();
            if (!sqBase.Eof()) {
                proj->NumInBase = proj->ProjNum = sqBase.Fields(0).AsInteger();
                proj->ProjName = sqBase.Fields(1).AsString();
                proj->Name = proj->ProjName;
                proj->FTypeSmeta = sqBase.Fields(2).AsInteger();
                proj->ProjComment = sqBase.Fields(3).AsString();
                proj->ProjEditDate =
                    sqBase.Fields(4).IsNull() ? 0 : DateTimeToDelphi(sqBase.Fields(4).AsDateTime());
            }
            sqBase.Close();
            ShowProgress(Tr(QStringLiteral("Загрузка проекта")));
            FHost.ReleaseDocuments();
            proj->Clear();
            proj->Guid = guid;
            const TProjectSeam &seam = ProjectSeam();
            TStreamProgress progress;
            if (seam.Progress)
                progress = [&seam](const QString &text, int, int count, QString &, int position) {
                    seam.Progress(text, count, position);
                };
            loaded = proj->LoadFromBase(sqBase, kind == 0, progress);
            sqBase.Transaction().CommitRetaining();
        } catch (const std::exception &e) {
            reason = QString::fromUtf8(e.what());
        }
        if (!loaded) {
            const QString text = Tr(QStringLiteral("Не удалось загрузить документы проекта."));
            ShowProgress(text);
            if (LogFile)
                LogFile->Write(text + QLatin1Char(' ') + reason);
            dxProject->setUpdatesEnabled(true);
            Warn(reason.isEmpty() ? text : text + QLatin1Char('\n') + reason.toHtmlEscaped(), MB_ICONERROR);
            FHost.CloseProjectWindow();
            return;
        }
        ShowProgress(QString());
        SetCaption();
        proj->KoeffToSmet(-1);
        proj->KoefProcToSmet(-1);
        ProjectCalc(false);
        proj->SortByNumber();
    }
    FModel->SetProject(proj);
    dxProject->setUpdatesEnabled(true);
    QModelIndex focus = FModel->TopIndex();
    const int at = focusGuid.isEmpty() ? -1 : proj->GetIndexByGuid(focusGuid);
    if (at >= 0)
        focus = FModel->IndexOfSmeta(proj->GetItem(at));
    dxProject->expandAll();
    FocusIndex(focus);
    ChangeNode();
}

void TfrProjectBase::FocusIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QSignalBlocker block(dxProject->selectionModel());
    dxProject->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    dxProject->scrollTo(index);
}

void TfrProjectBase::SetFocusedDocument(const QString &guid)
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj)
        return;
    QModelIndex found;
    if (proj->Guid == guid)
        found = FModel->TopIndex();
    else
        found = FModel->IndexOfSmeta(proj->GetItem(proj->GetIndexByGuid(guid)));
    if (found.isValid()) {
        FocusIndex(found);
        ChangeNode();
    }
}

ISmeta *TfrProjectBase::getCurDoc() const { return FModel->DocAt(dxProject->currentIndex()); }
TSmetaDocument *TfrProjectBase::getCurSmeta() const { return FModel->SmetaAt(dxProject->currentIndex()); }
TCollSmetaDocument *TfrProjectBase::getCurProj() const { return FHost.Project(); }

int TfrProjectBase::GetLangProj() const
{
    TCollSmetaDocument *proj = getCurProj();
    return proj ? proj->LangPrn : 0;
}

int TfrProjectBase::getSignsLang() const { return FSignsLang == -1 ? GetLangProj() : FSignsLang; }

QString TfrProjectBase::ProjectCalc(bool showMessage)
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj)
        return QString();
    QString error;
    try {
        CalcDogovorCenaByRule(*proj, nullptr, nullptr);
        error = proj->CalcDocument(nullptr, nullptr, false);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty() && LogFile)
        LogFile->Write(error);
    // A failed calculation is told to the user: when asked for, and on the
    // silent recalculations behind every edit as soon as the failure is new,
    // so that a wrong total never goes unnoticed, nor is the same failure
    // repeated after each edit that leaves it as it was.
    if (!error.isEmpty() && (showMessage || error != FShownCalcError))
        Warn(Tr(error).toHtmlEscaped(), MB_ICONWARNING);
    FShownCalcError = error;
    Repaint();
    return error;
}

void TfrProjectBase::ChangeView()
{
    const bool show = CurUser().ShowBandVidZatrat;
    for (int c : {TProjectTreeModel::colSumProj, TProjectTreeModel::colSumIzisk, TProjectTreeModel::colSumAdd})
        dxProject->setColumnHidden(c, !show);
}

void TfrProjectBase::SetCaption()
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj)
        return;
    // The name the project manager lists the project under.
    FCaption = QString::number(proj->NumInBase) + QStringLiteral(" - ") +
               (proj->ProjName.isEmpty() ? proj->Name : proj->ProjName);
    FHost.SetWindowCaption(FCaption);
}

void TfrProjectBase::RetranslateLang() { ChangeNode(); }

void TfrProjectBase::Repaint()
{
    dxProject->viewport()->update();
    if (FModel->Project())
        emit FModel->dataChanged(FModel->TopIndex(), FModel->TopIndex(TProjectTreeModel::colCount - 1));
    const QModelIndex top = FModel->TopIndex();
    const int n = FModel->rowCount(top);
    if (n > 0)
        emit FModel->dataChanged(FModel->index(0, 0, top), FModel->index(n - 1, TProjectTreeModel::colCount - 1, top));
}

std::vector<TSmetaDocument *> TfrProjectBase::SelectedSmets() const
{
    std::vector<TSmetaDocument *> list;
    for (const QModelIndex &row : dxProject->selectionModel()->selectedRows())
        if (TSmetaDocument *smeta = FModel->SmetaAt(row))
            list.push_back(smeta);
    TSmetaDocument *focused = getCurSmeta();
    if (focused && std::find(list.begin(), list.end(), focused) == list.end())
        list.push_back(focused);
    TCollSmetaDocument *proj = getCurProj();
    std::sort(list.begin(), list.end(),
              [proj](TSmetaDocument *a, TSmetaDocument *b) { return proj->IndexOf(a) < proj->IndexOf(b); });
    return list;
}

void TfrProjectBase::ChangeNode()
{
    SetActionsByNode();
    ISmeta *doc = getCurDoc();
    TCollSmetaDocument *proj = getCurProj();
    FShownDoc = doc;
    FShownPrint = nullptr;
    if (!doc || !proj) {
        dxCommon->clear();
        dxKoef->clear();
        dxDopZat->clear();
        LoadSigns(nullptr, FSignsLang);
        return;
    }
    if (TSmetaDocument *smeta = getCurSmeta()) {
        UpdateSmeta(*smeta);
        FShownPrint = smeta->getCurrentPrintOpt();
    } else {
        LoadSmetaProperty(proj, -1);
        LoadKoef(proj->Koeff.get(), 0, false, nullptr, nullptr, QString());
        UpdateVidRabot(proj);
        const bool hiddenActive =
            pcDocument->currentIndex() == tabDopZat || pcDocument->currentIndex() == tabStadii;
        pcDocument->setTabVisible(tabDopZat, false);
        pcDocument->setTabVisible(tabStadii, false);
        pcDocument->setTabText(tabDopZat, Tr(QStringLiteral("Начисления по смете")));
        if (hiddenActive)
            pcDocument->setCurrentIndex(tabCommon);
        FShownPrint = proj->getCurrentPrintOpt();
    }
    LoadSigns(FShownPrint, FSignsLang);
}

void TfrProjectBase::SetActionsByNode()
{
    TSmetaDocument *smeta = getCurSmeta();
    TCollSmetaDocument *proj = getCurProj();
    auto set = [this](const char *name, bool enabled) {
        if (QAction *a = Action(QString::fromLatin1(name)))
            a->setEnabled(enabled);
    };
    // Off where the focused document gives it nothing to act on, saying why.
    auto offWhy = [this](const char *name, const QString &why) {
        if (QAction *a = Action(QString::fromLatin1(name))) {
            a->setEnabled(why.isEmpty());
            a->setToolTip(why);
        }
    };
    if (smeta) {
        const bool deleted = smeta->StateDoc == 1;
        const int type = smeta->get_TypeSmeta();
        set("actSmetaDel", !deleted);
        set("actSmetaCancDel", deleted);
        set("actRaschet", !deleted);
        Action(QStringLiteral("actExcludeCalc"))->setChecked(!smeta->GetIsCalculate());
        set("actExcludeCalc", type != tdCategory);
        offWhy("actKoefSel", KoefSelOffReason(type));
        offWhy("actVidRabot", VidRabotOffReason(type));
        set("actPasteVidRabot", type == tdSMR);
        set("actSignsDown", false);
        // Documents without print settings of their own (kinds 0 and 12).
        const int printKind = TypePrintIntOf(smeta);
        set("actPrintOpt", printKind != 0 && printKind != 12);
    } else {
        offWhy("actKoefSel", QString());
        offWhy("actVidRabot", QString());
        set("actRaschet", true);
        set("actExcludeCalc", false);
        Action(QStringLiteral("actExcludeCalc"))->setChecked(false);
        set("actSmetaDel", false);
        set("actSmetaCancDel", false);
        set("actSignsDown", true);
        set("actPrintOpt", true);
    }
    Action(QStringLiteral("actDopZat"))->setVisible(false);
    SetWindowCommands();
    const bool letter = proj && proj->FTypeSmeta < 4;
    Action(QStringLiteral("actSmetaSMRCreate_7_15"))->setVisible(letter);
    Action(QStringLiteral("actSmetaExpertizaCreate_7_15"))->setVisible(letter);
    if (ProjectSeam().ShowLetterActions)
        ProjectSeam().ShowLetterActions(letter);
}

void TfrProjectBase::SetWindowCommands()
{
    // A command whose window is not bound could only pretend: it is off and
    // says why; binding the window at start-up turns it on.
    for (const TWindowCommand &c : WindowCommands)
        if (QAction *a = Action(QString::fromLatin1(c.FrameAction))) {
            const QString why = MissingWindowReason(a->objectName());
            a->setEnabled(why.isEmpty());
            a->setToolTip(why);
        }
}

void TfrProjectBase::UpdateSmeta(TSmetaDocument &smeta)
{
    LoadSmetaProperty(&smeta, -1);
    const int type = smeta.get_TypeSmeta();
    TCollKoefficentDC *dc = smeta.KoeffDC.get();
    if (dc && dc->GetCheckKoeffDCInRasc())
        dc = nullptr;
    bool check = true;
    TCollPopravka *poprav = nullptr;
    bool keep = false;
    switch (type) {
    case tdBase:
        if (auto *base = dynamic_cast<TSmetaDocumentBase *>(&smeta))
            poprav = base->Poprav.get();
        break;
    case tdManual:
        if (smeta.GetTypeCalc3P() < 0)
            keep = true; // not a form-3-П estimate object
        else if (smeta.GetTypeCalc3P() != 1 && smeta.GetTypeCalc3P() != 3) {
            check = false;
            dc = nullptr;
        }
        break;
    case tdObserve:
        if (!smeta.GetIsPokazStoimost()) {
            check = false;
            dc = nullptr;
        }
        break;
    case tdASUTP: break;
    case tdSMR:
    case tdExpertiza: dc = smeta.KoeffDC.get(); break;
    default:
        check = false;
        dc = nullptr;
        break;
    }
    if (!keep)
        LoadKoef(smeta.Koeff.get(), 10, check, poprav, dc, QString());
    pcDocument->setTabVisible(tabStadii, type == tdSMR);
    if (type == tdSMR) {
        LoadStadiiForm(smeta);
        MarkStadiiTab(smeta);
    }
    LoadSmetaManualRaschet(&smeta, QString());
    pcDocument->setTabIcon(tabDopZat, QIcon());
    pcDocument->setTabVisible(tabDopZat, true);
    UpdateVidRabot(&smeta);
}

TNaborCollSmetaStadii *TfrProjectBase::StageSetsOf(ISmeta *doc)
{
    auto *smr = dynamic_cast<TSmetaDocumentSMR *>(doc);
    return smr && smr->get_TypeSmeta() == tdSMR ? smr->Stadii.get() : nullptr;
}

void TfrProjectBase::LoadStadiiForm(TSmetaDocument &smeta)
{
    if (TNaborCollSmetaStadii *sets = StageSetsOf(&smeta); sets && fmClassSmetaStadii)
        sets->LoadWindow(fmClassSmetaStadii, GetLangProj());
}

void TfrProjectBase::MarkStadiiTab(TSmetaDocument &smeta)
{
    TNaborCollSmetaStadii *sets = StageSetsOf(&smeta);
    const bool marked = sets && StadiiSharesMarked(*sets);
    pcDocument->setTabIcon(tabStadii, marked ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
}

void TfrProjectBase::ShowProgress(const QString &text)
{
    if (ProjectSeam().Progress)
        ProjectSeam().Progress(text, text.isEmpty() ? 0 : 65535, 0);
}

bool TfrProjectBase::TabMarked(TTab tab) const { return !pcDocument->tabIcon(tab).isNull(); }

void TfrProjectBase::UpdateVidRabot(ISmeta *doc)
{
    if (!doc)
        return;
    auto *smeta = dynamic_cast<TSmetaDocument *>(doc);
    int mode = vrmDocView;
    if (smeta && smeta->get_TypeSmeta() == tdSMR) {
        mode = vrmViewDocSMR;
        const bool change = smeta->Proc && smeta->Proc->get_ClassChange();
        pcDocument->setTabIcon(tabVidRabot, change ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    }
    if (const TCollKoefProc *koefProc = doc->get_KoefProc())
        FShownKoefProc->AssignFrom(*koefProc);
    else
        FShownKoefProc->Clear();
    frVidProektRabot1->SetProperty(mode, doc->get_StadSmetaID(), GetLangProj());
    // Views of copies: the document may go (a save drops deleted ones)
    // while the frame still shows it.
    if (const TCollProcentRasc *proc = doc->get_Proc())
        frVidProektRabot1->SetProc(*proc);
    else
        frVidProektRabot1->SetProc(TCollProcentRasc());
}

void TfrProjectBase::VidRabotClick()
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj || !ProjectSeam().VidProektRabotDlg)
        return;
    TSmetaDocument *smeta = getCurSmeta();
    bool applied = false;
    try {
        applied = ProjectSeam().VidProektRabotDlg(this, smeta, *proj, ::Language);
    } catch (const std::exception &e) {
        QVMessageBox(QString::fromUtf8(e.what()).toHtmlEscaped(), ProgramName, MB_OK | MB_ICONERROR);
        return;
    }
    if (!applied)
        return;
    // The split and the coefficients live with the document's properties; a
    // deleted coefficient may have left the rate lines too.
    if (smeta) {
        smeta->MarkParamModify();
        smeta->RascModify = true;
    } else {
        proj->MarkProp();
        for (int i = 0; i < proj->GetCount(); ++i) {
            proj->GetItem(i)->MarkParamModify();
            proj->GetItem(i)->RascModify = true;
        }
    }
    proj->KoefProcToSmet(-1);
    AfterChange();
    UpdateVidRabot(smeta ? static_cast<ISmeta *>(smeta) : proj);
}

void TfrProjectBase::ReloadSmetaSmrSumByStadii()
{
    TSmetaDocument *smeta = getCurSmeta();
    if (!smeta || smeta->get_TypeSmeta() != tdSMR)
        return;
    smeta->StateDoc = 2;
    smeta->ParamModify = true;
    MarkStadiiTab(*smeta);
    ProjectCalc(false);
    UpdateVidRabot(smeta);
}

bool TfrProjectBase::IsSmetaManual() const
{
    TCollSmetaDocument *proj = getCurProj();
    for (int i = 0; proj && i < proj->GetCount(); ++i)
        if (proj->GetItem(i)->get_TypeSmeta() == tdManual)
            return true;
    return false;
}

void TfrProjectBase::SetParamModify()
{
    TCollSmetaDocument *proj = getCurProj();
    for (int i = 0; proj && i < proj->GetCount(); ++i) {
        proj->GetItem(i)->StateDoc = 2;
        proj->GetItem(i)->ParamModify = true;
    }
}

void TfrProjectBase::NumEdited(ISmeta &doc, const QString &text)
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj || text == doc.get_Num())
        return;
    if (&doc == proj) {
        proj->set_Num(text);
        proj->StateDoc = 2;
        proj->ModifyProp = true;
        FModify = true;
        Repaint();
        return;
    }
    auto *smeta = dynamic_cast<TSmetaDocument *>(&doc);
    if (!smeta || smeta->StateDoc == 1)
        return;
    smeta->Num = text;
    smeta->StateDoc = 2;
    smeta->ParamModify = true;
    FModify = true;
    // The tree is rebuilt once the editor has gone.
    const QString guid = smeta->CodeSelf;
    QPointer<TfrProjectBase> self(this);
    QTimer::singleShot(0, this, [self, guid] {
        if (!self || !self->getCurProj())
            return;
        self->getCurProj()->SortByNumber();
        self->LoadProject(self->getCurProj()->Guid, 1, guid, true);
    });
}

// --- The right-hand grids.

void TfrProjectBase::LoadSmetaProperty(ISmeta *doc, int focusNum)
{
    FLoadingProps = true;
    dxCommon->clear();
    QTreeWidgetItem *focus = nullptr;
    for (int n : SmetaPropOrder) {
        if (!doc)
            break;
        QString name, value;
        const bool shown = doc->GetPropByNum(n, name, value);
        if (name == QStringLiteral("###"))
            break;
        if (!shown)
            continue;
        auto *item = new QTreeWidgetItem(dxCommon, {Tr(name), value});
        item->setData(0, PropNumRole, n);
        item->setData(1, PropNumRole, n);
        item->setData(1, PropNumRole + 1, SmetaPropPickList(n, GetLangProj()));
        item->setData(1, PropNumRole + 2, doc->GetCanEditByNum(n));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (n == focusNum)
            focus = item;
    }
    // An expertise calculation has no list for property 16.
    if (auto *smeta = dynamic_cast<TSmetaDocument *>(doc); smeta && smeta->get_TypeSmeta() == tdExpertiza)
        for (int i = 0; i < dxCommon->topLevelItemCount(); ++i)
            if (dxCommon->topLevelItem(i)->data(0, PropNumRole).toInt() == 16)
                dxCommon->topLevelItem(i)->setData(1, PropNumRole + 1, QStringList());
    if (!focus)
        focus = dxCommon->topLevelItem(0);
    FLoadingProps = false;
    if (focus) {
        dxCommon->setCurrentItem(focus, 1);
        dxCommon->scrollToItem(focus);
    }
    PropRowChanged();
}

void TfrProjectBase::PropRowChanged()
{
    QTreeWidgetItem *item = dxCommon->currentItem();
    const int n = item ? item->data(0, PropNumRole).toInt() : -1;
    if (auto *b = findChild<QToolButton *>(QStringLiteral("btnValEdit")))
        b->setEnabled(item && HasEditButton(n));
}

bool TfrProjectBase::ShowSetPropError(const QString &error, QTreeWidgetItem *item, const QString &old)
{
    if (error.isEmpty())
        return false;
    Warn(Tr(error).toHtmlEscaped(), MB_ICONERROR);
    RestoreCell(item, old);
    return true;
}

void TfrProjectBase::RestoreCell(QTreeWidgetItem *item, const QString &old)
{
    if (item)
        item->setText(1, old);
}

void TfrProjectBase::CommitPropValue(int row, const QString &text)
{
    if (fl_CloseUpCommonOn || FLoadingProps)
        return;
    QTreeWidgetItem *item = dxCommon->topLevelItem(row);
    ISmeta *doc = FShownDoc;
    TCollSmetaDocument *proj = getCurProj();
    if (!item || !doc || !proj)
        return;
    const int n = item->data(0, PropNumRole).toInt();
    item->setText(1, text);
    QString name, old;
    const bool shown = doc->GetPropByNum(n, name, old);
    if (doc != proj) {
        auto *smeta = dynamic_cast<TSmetaDocument *>(doc);
        if (!smeta || !shown || text == old)
            return;
        if (ShowSetPropError(doc->SetPropByNum(n, text), item, old))
            return;
        if (n == 23) {
            proj->ModifyDopZat = proj->DopZat->CheckNewVersion();
            if (proj->ModifyDopZat)
                proj->StateDoc = 2;
        }
        const int type = smeta->get_TypeSmeta();
        auto switchOffDC = [smeta] {
            for (int i = 0; smeta->KoeffDC && i < smeta->KoeffDC->Count(); ++i)
                smeta->KoeffDC->Item(i)->set_IsCalculate(false);
        };
        if (type == tdManual && n == 16) {
            if (smeta->GetTypeCalc3P() == 0 || smeta->GetTypeCalc3P() == 2)
                switchOffDC();
            UpdateSmeta(*smeta);
        }
        if (type == tdObserve && n == 28) {
            if (!smeta->GetIsPokazStoimost())
                switchOffDC();
            UpdateSmeta(*smeta);
        }
        if (RecalcProp(n)) {
            ProjectCalc(false);
            smeta->RascModify = true;
        }
        if (n == 9 || n == 16)
            LoadSmetaManualRaschet(smeta, QString());
        if (n == 0 || n == 15 || (n >= 17 && n <= 20))
            UpdateVidRabot(smeta);
        if (n >= 17 && n <= 20)
            LoadSmetaProperty(smeta, n);
        if (n == 21)
            CheckSmetaKind2P(*smeta);
    } else {
        if (!shown)
            return;
        if ((n == 2 || n == 3) && text.trimmed().isEmpty() && !old.trimmed().isEmpty() &&
            !AskYesNo(Tr(QStringLiteral("Вы действительно хотите удалить организацию из проекта?")))) {
            RestoreCell(item, old);
            return;
        }
        if (text == old)
            return;
        if (ShowSetPropError(proj->SetPropByNum(n, text), item, old))
            return;
        proj->MarkProp();
        if (n == 10 || n == 11 || n == 12 || n == 25)
            ProjectCalc(false);
        if (n == 0) {
            // Estimates that refuse the stage keep theirs.
            for (int i = 0; i < proj->GetCount(); ++i)
                proj->GetItem(i)->SetPropByNum(0, text);
            ProjectCalc(false);
            UpdateVidRabot(proj);
        }
    }
    SetActionsByNode();
    Repaint();
}

void TfrProjectBase::PropEditButton()
{
    QTreeWidgetItem *item = dxCommon->currentItem();
    ISmeta *doc = FShownDoc;
    TCollSmetaDocument *proj = getCurProj();
    if (!item || !doc || !proj)
        return;
    const int n = item->data(0, PropNumRole).toInt();
    const bool isProject = doc == proj;
    auto *smeta = dynamic_cast<TSmetaDocument *>(doc);
    if (n == 0) {
        int id = doc->get_StadSmetaID();
        if (!ProjectSeam().StadiiDlg || !ProjectSeam().StadiiDlg(this, smeta, *proj, id, GetLangProj()))
            return;
        if (isProject && !AskYesNo(Tr(QStringLiteral("Внимание! ")) + QLatin1Char('\n') +
                                       Tr(QStringLiteral("При изменении стадии проектирования будут пересчитаны "
                                                         "сметы по форме 2-П.")) +
                                       QLatin1Char('\n') + Tr(QStringLiteral("Изменить стадию проектирования ?")),
                                   MB_ICONWARNING))
            return;
        doc->set_StadSmetaID(id);
        item->setText(1, doc->get_StadSmeta(GetLangProj()));
        doc->set_ModifyProp(true);
        doc->set_StateDoc(2);
        ProjectCalc(false);
        UpdateVidRabot(doc);
    } else if (n == 2 || n == 3) {
        TCompany *company = n == 2 ? proj->get_PodryadComp() : proj->get_ZakazComp();
        QString id = company && company->ID >= 0 ? QString::number(company->ID) : QStringLiteral("-1");
        QString find = company && company->ID < 0 ? company->OKPO : QString();
        if (!fmCompanyDLG(this, 1, id, find))
            return;
        QString name, old;
        if (!doc->GetPropByNum(n, name, old))
            return;
        TCompany loaded;
        bool ok = false;
        try {
            ok = loaded.LoadFromBase(id.toInt(), dmData->sqProj);
        } catch (const std::exception &e) {
            if (LogFile)
                LogFile->Write(QString::fromUtf8(e.what()));
        }
        if (!ok) {
            Warn(Tr(QStringLiteral("Ошибка при загрузке организации из базы ")), MB_ICONWARNING);
            return;
        }
        if (isProject)
            (n == 2 ? proj->set_PodryadComp(&loaded) : proj->set_ZakazComp(&loaded));
        if (ShowSetPropError(doc->SetPropByNum(n, loaded.FullName), item, old))
            return;
        item->setText(1, loaded.FullName);
        doc->set_ModifyProp(true);
        doc->set_StateDoc(2);
    } else if (smeta && (n == 13 || n == 14 || n == 19)) {
        if (!EditSmrProperty(*smeta, item, n))
            return;
    } else if (smeta && n == 29) {
        if (!EditInspection(*smeta, item))
            return;
    }
    Repaint();
}

bool TfrProjectBase::ReapplyProp(ISmeta &doc, QTreeWidgetItem *item, int n)
{
    QString name, old;
    doc.GetPropByNum(n, name, old);
    const QString text = item->text(1);
    if (ShowSetPropError(doc.SetPropByNum(n, text), item, old))
        return false;
    doc.GetPropByNum(n, name, old);
    item->setText(1, old);
    return true;
}

bool TfrProjectBase::EditSmrProperty(TSmetaDocument &smeta, QTreeWidgetItem *item, int n)
{
    auto *smr = dynamic_cast<TSmetaDocumentSMR *>(&smeta);
    if (!smr || smr->get_TypeSmeta() != tdSMR)
        return false;
    QString name, value;
    if (n == 13) {
        if (!ProjectSeam().CategorySMRDlg)
            return false;
        ProjectSeam().CategorySMRDlg(this, smr->GetTypeDSTU(), *smr->Category);
        smr->set_ModifyProp(true);
        smr->GetPropByNum(13, name, value);
        item->setText(1, value);
        ProjectCalc(false);
        return true;
    }
    if (n == 14) {
        LoadStadiiForm(*smr);
        if (!ReapplyProp(*smr, item, 14))
            return false;
        MarkStadiiTab(*smr);
        ProjectCalc(false);
        return true;
    }
    // 19: the averaged cost of a unit from the normative tables.
    if (!ProjectSeam().SMRSquareCostDlg)
        return false;
    int unit = smr->EdIzmIndex;
    double cost = smr->SquareCost;
    try {
        if (!ProjectSeam().SMRSquareCostDlg(this, smr->GetTableSMRType(), GetLangProj(), unit, cost))
            return false;
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        if (LogFile)
            LogFile->Write(error);
        Warn(Tr(error).toHtmlEscaped(), MB_ICONERROR);
        return false;
    }
    smr->SquareCost = cost;
    smr->EdIzmIndex = unit;
    // The chosen cost is what the cell now says; the estimate takes it as
    // if it were typed.
    smr->GetPropByNum(19, name, value);
    item->setText(1, value);
    if (!ReapplyProp(*smr, item, 19))
        return false;
    ProjectCalc(false);
    LoadSmetaProperty(smr, 19);
    return true;
}

bool TfrProjectBase::EditInspection(TSmetaDocument &smeta, QTreeWidgetItem *item)
{
    const int lang = GetLangProj();
    if (auto *manual = dynamic_cast<TSmetaDocumentManual *>(&smeta)) {
        int kind = manual->GetVidInspection();
        if (!ProjectSeam().VidInspection3PDlg || !ProjectSeam().VidInspection3PDlg(this, kind, lang))
            return false;
        manual->SetVidInspection(TVidInspection(kind));
        item->setText(1, manual->GetSumZPOsnPokazStr());
    } else if (auto *base = dynamic_cast<TSmetaDocumentBase *>(&smeta)) {
        int kind = base->GetVidInspection();
        double cost = base->GetSumZPOsnPokaz();
        if (!ProjectSeam().VidInspectionDlg || !ProjectSeam().VidInspectionDlg(this, kind, cost, lang))
            return false;
        base->SetVidInspection(TVidInspection(kind));
        base->SetSumZPOsnPokaz(cost);
        item->setText(1, base->GetSumZPOsnPokazStr());
    } else {
        return false;
    }
    smeta.ParamModify = true;
    smeta.StateDoc = 2;
    ProjectCalc(false);
    return true;
}

void TfrProjectBase::LoadKoef(TCollKoefficent *koef, int ownerKind, bool showCheck, TCollPopravka *poprav,
                              TCollKoefficentDC *koefDC, const QString &focusCode)
{
    // Filling the rows is no edit of them.
    const QSignalBlocker block(dxKoef);
    dxKoef->clear();
    const int lang = GetLangProj();
    QTreeWidgetItem *focus = nullptr;
    auto addRow = [&](const TKoefPopr &k, int kind) {
        auto *row = new QTreeWidgetItem(dxKoef);
        row->setData(kcName, Qt::UserRole, kind);
        row->setData(kcName, Qt::UserRole + 1, k.get_CodeI());
        const bool editable = !k.get_flKoefIsPar() && kind != 0;
        row->setFlags(editable ? row->flags() | Qt::ItemIsEditable : row->flags() & ~Qt::ItemIsEditable);
        row->setText(kcImage, QString::number(k.get_flKoefIsPar() ? 1 : 0));
        row->setData(kcImage, Qt::UserRole, k.GetAnalogParent() ? 0 : 2);
        row->setText(kcName, k.get_NameLangI(lang));
        row->setText(kcNote, k.get_NamePrnLangI(lang));
        row->setText(kcDefault, KoefText(k.get_DefVal()));
        // A value still at its default stays blank.
        row->setText(kcValue, k.get_Value() == k.get_DefVal() ? QString() : KoefText(k.get_Value()));
        row->setCheckState(kcCheck, k.get_IsCalculate() ? Qt::Checked : Qt::Unchecked);
        if (!focusCode.isEmpty() && k.get_CodeI() == focusCode)
            focus = row;
    };
    for (int i = 0; koefDC && i < koefDC->Count(); ++i)
        addRow(*koefDC->Item(i), 0);
    for (int i = 0; koef && i < koef->Count(); ++i)
        if (koef->Item(i)->CanShowInGrid(ownerKind, koef->vzColl, koef->Sbornik))
            addRow(*koef->Item(i), 1);
    for (int i = 0; poprav && i < poprav->GetCount(); ++i)
        addRow(*poprav->GetItem(i), 2);
    dxKoef->setColumnHidden(kcCheck, !showCheck);
    if (focus) {
        dxKoef->setCurrentItem(focus, kcName);
        dxKoef->scrollToItem(focus);
    }
}

void TfrProjectBase::DopZatCommand()
{
    TCollSmetaDocument *proj = getCurProj();
    const auto &open = ProjectSeam().DopZatrati;
    if (!proj || !open)
        return;
    TSmetaDocument *smeta = getCurSmeta();
    if (!smeta) {
        if (open(this, 1, *proj, nullptr, QString())) {
            proj->ModifyProp = true;
            AfterChange();
            LoadSmetaProperty(proj, -1);
        }
        return;
    }
    if (!open(this, 2, *proj, smeta, QString()))
        return;
    CalcDopZatrati(2, proj, smeta, smeta->Rasch.get());
    smeta->MarkParamModify();
    AfterChange();
    LoadSmetaManualRaschet(smeta, QString());
}

void TfrProjectBase::DopZatLineCommand(const QString &var)
{
    TCollSmetaDocument *proj = getCurProj();
    TSmetaDocument *smeta = getCurSmeta();
    const auto &open = ProjectSeam().DopZatLine;
    if (!proj || !smeta || !open || var.isEmpty() || smeta->get_TypeSmeta() == tdObserve)
        return;
    if (open(this, *proj, *smeta, var))
        AfterChange();
    LoadSmetaManualRaschet(smeta, var);
}

void TfrProjectBase::LoadSmetaManualRaschet(TSmetaDocument *smeta, const QString &focusVar)
{
    dxDopZat->clear();
    if (!smeta)
        return;
    const int lang = smeta->get_TypeSmeta() == tdObserve ? 1 : GetLangProj();
    TCollDopZatrati &costs = smeta->GetDopZat();
    QTreeWidgetItem *focus = nullptr;
    for (int i = 0; i < costs.Count(); ++i) {
        TDopZatrati *cost = costs.Item(i);
        if (!cost->IsCalc)
            continue;
        auto *row = new QTreeWidgetItem(dxDopZat, {cost->GetNameByLang(lang),
                                                   FormatFloat(QStringLiteral("#,##0.00"), cost->Value)});
        row->setData(0, Qt::UserRole, cost->NameVar());
        if (cost->NameVar() == focusVar)
            focus = row;
    }
    if (!focus)
        focus = dxDopZat->topLevelItem(0);
    if (focus)
        dxDopZat->setCurrentItem(focus);
}

void TfrProjectBase::LoadSigns(TPrintDoc *print, int lang)
{
    if (!print) {
        dxSigns->SetList(nullptr, 0);
        return;
    }
    const int shown = lang == -1 ? GetLangProj() : lang;
    btnLangBase->setText(shown == 1 ? QStringLiteral("UA") : QStringLiteral("RU"));
    dxSigns->SetList(print->Podpis.get(), shown);
}

void TfrProjectBase::ChooseSignName()
{
    TCollSmetaDocument *proj = getCurProj();
    TCollPodpis *list = dxSigns->List();
    TPodpis *line = list ? list->Item(dxSigns->currentRow()) : nullptr;
    if (!proj || !line || !dmData)
        return;
    const int lang = getSignsLang();
    QString name;
    try {
        TIBSQL sq1(dmData->DBProj), sq2(dmData->DBProj);
        int id = -1;
        QString dolgn, phone, email;
        if (SelctContactFromDB(proj->PodryadComp.get(), proj->ZakazComp.get(), dmData->DBProj, sq1, sq2, id, name,
                               dolgn, phone, email) != 1)
            return;
    } catch (const std::exception &e) {
        const QString reason = QString::fromUtf8(e.what());
        if (LogFile)
            LogFile->Write(reason);
        Warn(reason.toHtmlEscaped(), MB_ICONERROR);
        return;
    }
    line->Name[lang] = name;
    LoadSigns(FShownPrint, -1);
    if (dxSigns->OnModified)
        dxSigns->OnModified();
}

QString TfrProjectBase::CheckSmetaKind2P(TSmetaDocument &smeta)
{
    const TCheckKind2P check = CheckSmetaKind2PResult(smeta);
    if (!check.Error.isEmpty())
        Warn(check.Error, MB_ICONERROR);
    if (!check.CostVars.isEmpty()) {
        const QString question =
            Tr(QStringLiteral("Требуется перефоримровать расчеты, иначе стоимость сметы может быть рассчитана "
                              "некорректно")) +
            QLatin1Char('\n') + Tr(QStringLiteral("Список расчетов:")) + QLatin1Char('\n') +
            check.CostNames.join(QLatin1Char('\n')) + QLatin1Char('\n') +
            Tr(QStringLiteral("Выполнить операцию переформирования расчетов сейчас?"));
        if (AskYesNo(question.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")).prepend(
                QStringLiteral("<html>")))) {
            ReformSurveyCosts(smeta, check.CostVars);
            smeta.StateDoc = 2;
            smeta.ParamModify = true;
            LoadSmetaManualRaschet(&smeta, QString());
        }
    }
    return check.Error;
}

// --- Document commands.

void TfrProjectBase::AfterChange()
{
    if (TCollSmetaDocument *proj = getCurProj())
        proj->StateDoc = 2;
    FModify = true;
    ProjectCalc(false);
    SetActionsByNode();
}

void TfrProjectBase::AddAndShow(std::unique_ptr<TSmetaDocument> smeta, bool applyKoef)
{
    TCollSmetaDocument *proj = getCurProj();
    if (smeta->get_IsNotNDSObject())
        proj->ModifyDopZat = proj->DopZat->CheckNewVersion();
    TSmetaDocument *added = proj->Add(std::move(smeta));
    proj->StateDoc = 2;
    if (applyKoef)
        proj->KoeffToSmet(-1);
    LoadProject(proj->Guid, 1, added->CodeSelf, true);
}

void TfrProjectBase::CreateDocument(QAction *sender)
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj || !sender)
        return;
    const QString name = sender->objectName();
    const TProjectSeam &seam = ProjectSeam();
    if (name.startsWith(QStringLiteral("actSmetaBase"))) {
        const int survey = name == QStringLiteral("actSmetaBaseIzCreate")     ? 1
                           : name == QStringLiteral("actSmetaBaseIzGDCreate") ? 2
                                                                              : 0;
        auto smeta = CreateSmeta(tdBase, *proj);
        if (!smeta || !seam.SmetaCreate)
            return;
        if (auto *base = dynamic_cast<TSmetaDocumentBase *>(smeta.get())) {
            base->SetSmetaKind(survey);
            if (survey > 0) {
                for (const char *var : {"SUPPL_TABLE3_1", "SUPPL_TABLE3_2", "SUPPL_TABLE3_3"}) {
                    auto line = std::make_unique<TDopZatrati>();
                    InitIzisk(QString::fromLatin1(var), line.get(), 0);
                    base->GetDopZat().Add(std::move(line));
                }
                base->SetStadSmeta(10);
                base->IsRoundBasis = false;
            }
        }
        smeta->set_IsNotNDSObject(CurUser().ps->get_IsNotNDSObjectArr(NotNdsEntryOf(tdBase, survey)));
        if (!seam.SmetaCreate(this, CurUser().fl_IziskChapters, survey, *smeta))
            return;
        AddAndShow(std::move(smeta), true);
    } else if (name == QStringLiteral("actSmetaResCreate") || name == QStringLiteral("actSmetaObserve")) {
        const bool observe = name == QStringLiteral("actSmetaObserve");
        auto smeta = CreateSmeta(observe ? tdObserve : tdManual, *proj);
        if (!smeta || !seam.SmetaCreate)
            return;
        if (observe)
            smeta->SetStadSmeta(10);
        if (!seam.SmetaCreate(this, observe ? smeta->GetIsPokazStoimost() : true, 0, *smeta))
            return;
        AddAndShow(std::move(smeta), false);
    } else if (name == QStringLiteral("actSmetaASUTPCreate")) {
        auto smeta = CreateSmeta(tdASUTP, *proj);
        if (!smeta || !seam.SmetaASUTCreate || !seam.SmetaASUTCreate(this, 0, *smeta))
            return;
        if (seam.InitASUTPSmetaKoef)
            seam.InitASUTPSmetaKoef(*smeta);
        if (smeta->get_IsNotNDSObject())
            proj->ModifyDopZat = proj->DopZat->CheckNewVersion();
        TSmetaDocument *added = proj->Add(std::move(smeta));
        proj->StateDoc = 2;
        proj->KoeffToSmet(-1);
        ProjectCalc(false);
        LoadProject(proj->Guid, 1, added->CodeSelf, true);
    } else if (name.startsWith(QStringLiteral("actSmetaSMR")) || name.startsWith(QStringLiteral("actSmetaExpertiza")) ||
               name == QStringLiteral("actSmetaAutoCreate")) {
        const bool smr = name.startsWith(QStringLiteral("actSmetaSMR"));
        const bool auto_ = name == QStringLiteral("actSmetaAutoCreate");
        const bool edit = name.endsWith(QStringLiteral("Edit"));
        const int type = smr ? tdSMR : auto_ ? tdAuto : tdExpertiza;
        std::unique_ptr<TSmetaDocument> made;
        TSmetaDocument *smeta = nullptr;
        if (edit) {
            smeta = getCurSmeta();
            if (!smeta || smeta->get_TypeSmeta() != type)
                return;
        } else {
            made = CreateSmeta(type, *proj);
            smeta = made.get();
        }
        if (!smeta)
            return;
        // The actions of letter 7/15-6135 make calculation type 1.
        if (made && name.endsWith(QStringLiteral("_7_15")))
            if (auto *common = dynamic_cast<TSmetaDocumentSMRCommon *>(smeta))
                common->SetTypeRascheta(1);
        // The error text the estimate's calculation left.
        auto calcError = [smeta] {
            auto *common = dynamic_cast<TSmetaDocumentSMRCommon *>(smeta);
            return common ? common->FErrorMessage : QString();
        };
        // The expertise dialog comes back while the calculation fails.
        for (;;) {
            bool print = false;
            bool confirmed = false;
            if (smr && seam.SmetaSMRCreate)
                confirmed = seam.SmetaSMRCreate(this, *proj, *smeta, print);
            else if (auto_ && seam.SmetaAutoDlg)
                confirmed = seam.SmetaAutoDlg(
                    this, *smeta, print, Tr(QStringLiteral("Расчет стоимости аудита безопасности автомобильных дорог")));
            else if (!smr && !auto_ && seam.SmetaExpertizaDlg)
                confirmed = seam.SmetaExpertizaDlg(this, *proj, *smeta, print);
            if (!confirmed) {
                if (auto_)
                    ProjectCalc(false);
                return;
            }
            if (made) {
                if (made->get_IsNotNDSObject())
                    proj->ModifyDopZat = proj->DopZat->CheckNewVersion();
                proj->Add(std::move(made));
                proj->StateDoc = 2;
            }
            smeta->StateDoc = 2;
            smeta->ParamModify = true;
            proj->KoeffToSmet(-1);
            ProjectCalc(false);
            const QString error = calcError();
            const bool expertiza = !smr && !auto_;
            if (!error.isEmpty()) {
                Warn(Tr(error).toHtmlEscaped(), MB_ICONERROR);
                if (expertiza)
                    continue;
            }
            LoadProject(proj->Guid, 1, smeta->CodeSelf, true);
            if (print) {
                if (expertiza)
                    ProjectCalc(false);
                const auto &printer = smr ? seam.PrintSMR : auto_ ? seam.PrintAuto : seam.PrintExpertiza;
                if (printer)
                    printer(*smeta);
            }
            return;
        }
    } else if (name.startsWith(QStringLiteral("actSmetaCategoryCreate"))) {
        auto smeta = CreateSmeta(tdCategory, *proj);
        if (smeta && name.endsWith(QStringLiteral("_8855")))
            smeta->SetTypeRascheta(2);
        if (!smeta || !seam.SmetaCategoryDlg || !seam.SmetaCategoryDlg(this, *smeta))
            return;
        proj->ModifyProp = true;
        proj->StateDoc = 2;
        smeta->StateDoc = 2;
        smeta->ParamModify = true;
        TSmetaDocument *added = proj->Add(std::move(smeta));
        LoadProject(proj->Guid, 1, added->CodeSelf, true);
    }
}

void TfrProjectBase::OpenDoc()
{
    TSmetaDocument *smeta = getCurSmeta();
    TCollSmetaDocument *proj = getCurProj();
    if (!smeta || !proj || smeta->StateDoc == 1)
        return;
    switch (smeta->get_TypeSmeta()) {
    case tdSMR: CreateDocument(Action(QStringLiteral("actSmetaSMREdit"))); return;
    case tdExpertiza: CreateDocument(Action(QStringLiteral("actSmetaExpertizaEdit"))); return;
    case tdAuto: {
        bool print = false;
        const TProjectSeam &seam = ProjectSeam();
        if (seam.SmetaAutoDlg &&
            seam.SmetaAutoDlg(this, *smeta, print,
                              Tr(QStringLiteral("Расчет стоимости аудита безопасности автомобильных дорог")))) {
            smeta->StateDoc = 2;
            smeta->ParamModify = true;
            proj->KoeffToSmet(-1);
            LoadProject(proj->Guid, 1, smeta->CodeSelf, true);
            if (print && seam.PrintAuto)
                seam.PrintAuto(*smeta);
        }
        ProjectCalc(false);
        return;
    }
    case tdCategory:
        if (ProjectSeam().BuildClassParams && ProjectSeam().BuildClassParams(this, *proj, *smeta)) {
            proj->ModifyProp = true;
            proj->StateDoc = 2;
            smeta->StateDoc = 2;
            smeta->ParamModify = true;
            LoadProject(proj->Guid, 1, smeta->CodeSelf, true);
        }
        return;
    default: FHost.SetSmetaGuid(smeta->CodeSelf);
    }
}

void TfrProjectBase::DeleteSelected()
{
    if (!getCurSmeta())
        return;
    const std::vector<TSmetaDocument *> selected = SelectedSmets();
    QString text = Tr(QStringLiteral("Вы действительно хотите удалить выделенные документы?")).toHtmlEscaped();
    for (TSmetaDocument *smeta : selected)
        text += QStringLiteral("<br>") + smeta->get_NameStrojka().toHtmlEscaped();
    if (!AskYesNo(QStringLiteral("<html>") + text))
        return;
    for (TSmetaDocument *smeta : selected)
        smeta->StateDoc = 1;
    AfterChange();
}

void TfrProjectBase::CancelDelete()
{
    TSmetaDocument *smeta = getCurSmeta();
    if (!smeta || !AskYesNo(Tr(QStringLiteral("Вы действительно хотите восстановить выбранные сметы?"))))
        return;
    smeta->StateDoc = 2;
    AfterChange();
}

void TfrProjectBase::ShowDeletedDocs()
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj)
        return;
    if ((FModify || proj->IsModify()) && FHost.AskToSave() == IDCANCEL)
        return;
    LoadProject(proj->Guid, 0, QString(), false);
}

bool TfrProjectBase::SaveProject()
{
    // A save is not cut short by the deadline of a shut-down.
    const TShutdownKeepingWrite keeping;
    // The deleted documents leave the tree and the project only once the
    // project is stored; a failed save keeps every mark and every row, so
    // that nothing the user did is lost and the next save writes it all.
    const auto failed = [this](const std::exception &e) {
        const QString reason = QString::fromUtf8(e.what());
        if (LogFile)
            LogFile->Write(QStringLiteral("Project save failed: ") + reason);
        // The program is ending and nobody can be told: the changes go to a
        // recovery file, which the next start offers to restore.
        if (ShutdownBegun())
            return KeepInRecoveryFile();
        Warn(Tr(QStringLiteral("Проект не сохранен.")).toHtmlEscaped() + QStringLiteral("<br>") + reason.toHtmlEscaped(),
             MB_ICONERROR);
        Repaint();
        return false;
    };
    try {
        FHost.SaveProj1();
    } catch (const EProjectSaveConflict &e) {
        // Somebody else saved the project since it was opened: the changes
        // made here can still go into a copy, the other save stays.
        const QString reason = QString::fromUtf8(e.what());
        if (LogFile)
            LogFile->Write(QStringLiteral("Project save refused: ") + reason);
        if (!AskYesNo(reason.toHtmlEscaped() + QStringLiteral("<br><br>") +
                          Tr(QStringLiteral("Сохранить проект как копию?")).toHtmlEscaped(),
                      MB_ICONWARNING | MB_KEEPYES)) {
            Repaint();
            return false;
        }
        try {
            FHost.SaveProjCopy();
        } catch (const std::exception &copyFailure) {
            return failed(copyFailure);
        }
        if (TCollSmetaDocument *proj = getCurProj())
            FHost.SetWindowCaption(proj->Name);
    } catch (const std::exception &e) {
        return failed(e);
    }
    ClearDelDocs();
    FModify = false;
    Repaint();
    return true;
}

bool TfrProjectBase::KeepInRecoveryFile()
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj)
        return false;
    try {
        const QString file =
            SaveProjectRecovery(*proj, CurUser().FolderRezerv, CurUser().Name, QDateTime::currentDateTime());
        if (LogFile)
            LogFile->Write(QStringLiteral("Project kept in the recovery file ") + file);
        FModify = false;
        return true;
    } catch (const std::exception &e) {
        if (LogFile)
            LogFile->Write(QStringLiteral("Project recovery file not written: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrProjectBase::ClearDelDocs()
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj)
        return;
    TSmetaDocument *focused = getCurSmeta();
    const bool focusedRemoved = focused && focused->StateDoc == 1;
    const QString focusGuid = focused && !focusedRemoved ? focused->CodeSelf : QString();
    DetachViews();
    FModel->SetProject(nullptr);
    for (int i = proj->GetCount() - 1; i >= 0; --i)
        if (proj->GetItem(i)->StateDoc == 1)
            proj->Delete(i);
    FModel->SetProject(proj);
    dxProject->expandAll();
    const int at = focusGuid.isEmpty() ? -1 : proj->GetIndexByGuid(focusGuid);
    FocusIndex(at >= 0 ? FModel->IndexOfSmeta(proj->GetItem(at)) : FModel->TopIndex());
    ChangeNode();
}

void TfrProjectBase::PurgeDeleted()
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj ||
        !AskYesNo(Tr(QStringLiteral("Вы действительно хотите безвозвратно очистить все удаленные документы?"))))
        return;
    // Purging after a failed save would drop documents whose deletion was
    // never stored.
    if (FModify && !SaveProject())
        return;
    try {
        proj->DeleteAllSmetsFromBaseProject(dmData->sqProj);
    } catch (const std::exception &e) {
        const QString reason = QString::fromUtf8(e.what());
        if (LogFile)
            LogFile->Write(reason);
        Warn(reason.toHtmlEscaped(), MB_ICONERROR);
        return;
    }
    FModify = true;
    proj->StateDoc = 2;
}

void TfrProjectBase::ExcludeSelected()
{
    if (getCurSmeta())
        Action(QStringLiteral("actExcludeCalc"))->trigger();
}
