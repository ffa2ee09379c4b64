/*
 * Shows a performers list in a grid and turns clicks, typed values and tool bar commands into
 * calls on a TListIspolWork object, which holds the list and its rules. A grid row carries just
 * the performer's code, so a handler looks the performer up in the current list, changes it
 * through the work object and rebuilds the grid from there. The list is read at the first show,
 * not in the constructor. Unsaved state is the work object's FModify plus a rate typed but not
 * applied; closing, refreshing and applying consult it. Storing runs from SaveList to SaveStep,
 * and a false from either keeps the window open.
 */
#include "UfmListIspol.h"

#include "Translation.h"
#include "UClassIspol.h"
#include "UClassIspolBase.h"
#include "UClassLogFile.h"
#include "UClassSmeta.h"
#include "UClassVidZatrat.h"
#include "UConstStr.h"
#include "UFailureText.h"
#include "UdmData.h"
#include "UfmJobPos.h"
#include "UfmSmetaManualQuestion.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Role on column 0 that holds the performer's code. Rows keep the code and no pointer, so a reload
// that replaces the performers leaves nothing stale in the grid.
constexpr int CodeRole = Qt::UserRole + 1;

QString T(const char *text) { return Tr(QString::fromUtf8(text)); }

// LogFile may be null; the text is then dropped, and callers that need the user to know show a
// message box of their own.
void LogError(const QString &text)
{
    if (LogFile)
        LogFile->Write(text);
}

// Typed characters of the number cells: digits, "," and "." only.
class TNumberKeys : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key before the edit sees it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent *>(event)->text();
            // Only a single printable character is judged: "a", "-" and a space are swallowed,
            // while Backspace, Enter and the arrows carry a control character or no text and pass.
            // Pasted text does not come this way, so whoever receives the text must still cope
            // with something that is no number.
            if (text.size() == 1 && text[0].isPrint() && !text[0].isDigit() && text[0] != QLatin1Char(',') &&
                text[0] != QLatin1Char('.'))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The grid's editors: only where the rules allow, starting with the rules'
// text; the edited text goes to the dialog once the editor has closed.
class TIspolDelegate : public QStyledItemDelegate {
public:
    // The form is passed as the QObject parent because a view does not take ownership of its
    // delegate; it goes when the form goes.
    explicit TIspolDelegate(TfmListIspol &form) : QStyledItemDelegate(&form), FForm(form) {}

    // The rows are flagged editable as a whole, so this is the gate that makes a cell read-only: a
    // null editor means the view opens nothing. The decision is the work object's CanEdit, asked
    // per performer and column.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TIspolBase *p = Performer(index);
        if (!p || !FForm.Work().CanEdit(*p, index.column()))
            return nullptr;
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The filter is a child of the editor and is destroyed with it.
        editor->installEventFilter(new TNumberKeys(editor));
        return editor;
    }
    // The editor starts from EditText and not from the text shown in the cell, so the work object
    // can offer another form of the value for editing than for display.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        const TIspolBase *p = Performer(index);
        if (line && p)
            line->setText(FForm.Work().EditText(*p, index.column()));
    }
    // Nothing is written to the model here. The text goes to CellEdited, and the cell shows a new
    // value only once the grid has been rebuilt from the list; a refused text therefore leaves the
    // old cell as it was.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            return;
        // Code, column and text are copied out now because the editor and the index may no longer
        // exist when the timer fires. The form is the timer's context, so a call still pending
        // when the form is destroyed is dropped.
        const QString code = index.siblingAtColumn(0).data(CodeRole).toString();
        const QString text = line->text();
        const int column = index.column();
        TfmListIspol *form = &FForm;
        // The edit may ask questions and rebuilds the grid: not while the
        // editor is still committing.
        QTimer::singleShot(0, form, [form, code, column, text] { form->CellEdited(code, column, text); });
    }

private:
    // Looks the performer up by the row's code in the list as it is now; callers test the result
    // for null.
    TIspolBase *Performer(const QModelIndex &index) const
    {
        const QString code = index.siblingAtColumn(0).data(CodeRole).toString();
        TCollIspolBase &list = *FForm.Work().CollIsp;
        return list.Item(list.GetIndexByCode(code));
    }

    TfmListIspol &FForm;
};

// likItem has no title of its own and shares the project list's through the default branch.
QString Caption(int kind)
{
    switch (kind) {
    case likBase: return T("Базовый список исполнителей");
    case likUpdate: return T("Обновить список исполнителей из базы");
    default: return T("Список исполнителей проекта");
    }
}

} // namespace

// The work object comes first because Build reads its kind, and ApplyKindAndType needs the widgets
// Build has made. No database is touched here, so a missing connection shows up only when the
// window is shown or a command needs it.
TfmListIspol::TfmListIspol(QWidget *owner, int kind, int smtType, int vidzat, int lang, const QString &projGuid,
                           int projType, int vidInspection, TdmData *dm)
    : TGuardedDialog(owner),
      FWork(std::make_unique<TListIspolWork>(kind, smtType, vidzat, lang, projGuid, projType, vidInspection)),
      FDm(dm)
{
    // The work object asks and reports through these two functions. Any answer but Yes, closing
    // the box included, counts as No.
    FWork->Prompts.Ask = [this](const QString &text) {
        return QVMessageBox(text, ProgramName, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    FWork->Prompts.Error = [](const QString &text) { QVMessageBox(text, ProgramName, MB_OK | MB_ICONERROR); };
    // Every way out with changes not stored asks first; a project's list
    // asks the recalculation question as part of its Yes.
    CloseGuard().SetRules({[this] { return Unsaved(); }, [this] { return SaveList(); }, {}, {}});
    Build();
    ApplyKindAndType();
    // Centres on the owner's top-level window, using the size Build has set. With an owner centred
    // at (960, 540), the centre of a 900 by 560 window is (449, 279), which puts its top left
    // corner at (511, 261).
    if (owner)
        move(owner->window()->geometry().center() - rect().center());
}

TfmListIspol::~TfmListIspol() = default;

// The module given to the constructor wins over the program's global one, looked up at each call.
// With neither, it throws: showEvent and SaveStep turn that into a message, the other callers let
// it pass on.
TdmData &TfmListIspol::Dm() const
{
    TdmData *dm = FDm ? FDm : dmData;
    if (!dm)
        throw EdmDataConnect(Tr(QStringLiteral("Нет соединения с базой проектов.")).toStdString());
    return *dm;
}

void TfmListIspol::Build()
{
    setObjectName(QStringLiteral("fmListIspol"));
    setWindowTitle(Caption(FWork->FKind));
    auto *layout = new QVBoxLayout(this);
    auto *tb = new QToolBar(this);
    tb->setObjectName(QStringLiteral("tbMain"));
    tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Creates a named action, connects it and adds it to the bar, so the order of the calls below
    // is the order of the buttons.
    auto action = [&](const char *name, const char *caption, const std::function<void()> &work) {
        auto *a = new QAction(T(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, work);
        tb->addAction(a);
        return a;
    };
    actAdd = action("actAdd", "Добавить", [this] { actAddExecute(); });
    actEdit = action("actEdit", "Редактировать", [this] { actEditExecute(); });
    actDel = action("actDel", "Удалить", [this] { actDelExecute(); });
    actSave = action("actSave", "Сохранить", [this] { actApplyExecute(); });
    actApply = action("actApply", "Применить", [this] { actApplyExecute(); });
    actExit = action("actExit", "Выход", [this] { close(); });
    tb->addSeparator();
    btLang = new QToolButton(tb);
    btLang->setObjectName(QStringLiteral("btLang"));
    btLang->setToolTip(T("Выбрать язык списка исполнителей"));
    btLang->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(btLang);
    actLangRu = menu->addAction(T("Русский"), this, [this] { SetLang(0); });
    actLangRu->setObjectName(QStringLiteral("actLangRu"));
    actLangUa = menu->addAction(T("Украинский"), this, [this] { SetLang(1); });
    actLangUa->setObjectName(QStringLiteral("actLangUa"));
    btLang->setMenu(menu);
    // A click on the button itself flips between 0 and 1; its arrow opens the menu, where a
    // language is chosen outright.
    connect(btLang, &QToolButton::clicked, this, [this] { SetLang(FWork->Lang == 1 ? 0 : 1); });
    tb->addWidget(btLang);
    actRefresh = action("actRefresh", "Обновить", [this] { actRefreshExecute(); });
    actRefresh->setToolTip(T("Обновить исполнителей из базы"));
    actSave->setVisible(false);
    layout->addWidget(tb);

    auto *name = new QGroupBox(T("Название расценки"), this);
    name->setObjectName(QStringLiteral("gbRascName"));
    auto *nameLayout = new QVBoxLayout(name);
    mmRascName = new QPlainTextEdit(name);
    mmRascName->setObjectName(QStringLiteral("mmRascName"));
    mmRascName->setFixedHeight(60);
    nameLayout->addWidget(mmRascName);
    gbRascName = name;
    // Only a text that differs from the stored name marks the list as changed. Typing the old name
    // back does not take the mark off again.
    connect(mmRascName, &QPlainTextEdit::textChanged, this, [this] {
        if (mmRascName->toPlainText() != FWork->FRascName)
            FWork->FModify = true;
    });
    layout->addWidget(name);

    auto *rate = new QHBoxLayout;
    lbStavka = new QLabel(this);
    lbStavka->setObjectName(QStringLiteral("lbStavka"));
    e_Stavka = new QLineEdit(this);
    e_Stavka->setObjectName(QStringLiteral("e_Stavka"));
    e_Stavka->setMaximumWidth(120);
    e_Stavka->installEventFilter(new TNumberKeys(e_Stavka));
    btStavkaApply = new QPushButton(T("Применить"), this);
    btStavkaApply->setObjectName(QStringLiteral("btStavkaApply"));
    btSetStavkaRasc = new QPushButton(T("Установить ЗП в расценке"), this);
    btSetStavkaRasc->setObjectName(QStringLiteral("btSetStavkaRasc"));
    // Enter belongs to the rate edit, not to a default button.
    btStavkaApply->setAutoDefault(false);
    btSetStavkaRasc->setAutoDefault(false);
    rate->addWidget(lbStavka);
    rate->addWidget(e_Stavka);
    rate->addWidget(new QLabel(T("грн"), this));
    rate->addWidget(btStavkaApply);
    rate->addWidget(btSetStavkaRasc);
    rate->addStretch();
    layout->addLayout(rate);
    // editingFinished comes on Enter and also when the focus leaves, so the modified mark decides:
    // passing through the edit without typing applies nothing.
    connect(e_Stavka, &QLineEdit::editingFinished, this, [this] {
        if (e_Stavka->isModified())
            SetStavka();
    });
    connect(btStavkaApply, &QPushButton::clicked, this, [this] { SetStavka(); });
    connect(btSetStavkaRasc, &QPushButton::clicked, this, [this] { btSetStavkaRascClick(); });

    tcIspols = new QTabBar(this);
    tcIspols->setObjectName(QStringLiteral("tcIspols"));
    // The tab's index doubles as the performer kind: it is compared with kndispUser and handed to
    // Rows, so the order of the two tabs must not change.
    tcIspols->addTab(T("Базовые исполнители"));
    tcIspols->addTab(T("Пользовательские исполнители"));
    // Connected after the tabs are added, since the first addTab already emits currentChanged and
    // RebuildGrid would then reach for a grid that does not exist yet.
    connect(tcIspols, &QTabBar::currentChanged, this, [this] { RebuildGrid(); });
    layout->addWidget(tcIspols);

    dxIspols = new QTreeWidget(this);
    dxIspols->setObjectName(QStringLiteral("dxIspols"));
    dxIspols->setRootIsDecorated(false);
    dxIspols->setAllColumnsShowFocus(true);
    dxIspols->setColumnCount(5);
    dxIspols->setItemDelegate(new TIspolDelegate(*this));
    // The edit key is left out of the triggers because F2 is a shortcut of the window, set up
    // below.
    dxIspols->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    // Mouse events of an item view arrive at its viewport, so the tick column's presses have to be
    // caught there.
    dxIspols->viewport()->installEventFilter(this);
    dxIspols->header()->setStretchLastSection(false);
    dxIspols->header()->setSectionResizeMode(licDolgnost, QHeaderView::Stretch);
    dxIspols->header()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    dxIspols->setColumnWidth(licCheck, 30);
    dxIspols->setColumnWidth(licDolgnost, 330);
    for (int c : {licIdx, licZP, licZPRasc})
        dxIspols->setColumnWidth(c, 150);
    layout->addWidget(dxIspols, 1);

    sbStatus = new QStatusBar(this);
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    sbStatus->setSizeGripEnabled(false);
    layout->addWidget(sbStatus);

    // F2 applies, except on the position column, where it edits the
    // position.
    new QShortcut(QKeySequence(Qt::Key_F2), this, [this] {
        if (dxIspols->hasFocus() && dxIspols->currentColumn() == licDolgnost)
            actEditExecute();
        else
            actApplyExecute();
    });
    // aboutToBlock comes whenever the event loop has run out of work, so buttons and status text
    // catch up with any change without being told. UpdateIdle runs very often for that reason and
    // has to stay cheap.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { UpdateIdle(); });
    resize(900, 560);
}

// Fits the window to the list's kind and to whether it works by main indicators. The ticks and the
// work item's own value column exist only for likItem and likUpdate; the index column goes when
// main indicators replace the tariff rate.
void TfmListIspol::ApplyKindAndType()
{
    const int kind = FWork->FKind;
    const bool item = kind == likItem || kind == likUpdate;
    const bool osn = FWork->ByOsnPokaz();
    actApply->setVisible(kind != likBase);
    actRefresh->setVisible(kind == likItem || kind == likProject);
    gbRascName->setVisible(kind == likItem);
    btSetStavkaRasc->setVisible(item || (kind == likProject && osn));
    // In a project's list the same button has another job; btSetStavkaRascClick makes the same
    // distinction by kind.
    if (kind == likProject)
        btSetStavkaRasc->setText(T("Установить ОП по умолчанию"));
    lbStavka->setText(osn ? T("Основной показатель") : T("Тарифная ставка"));
    dxIspols->setColumnHidden(licCheck, !item);
    dxIspols->setColumnHidden(licIdx, osn);
    dxIspols->setColumnHidden(licZPRasc, !item);
    dxIspols->setHeaderLabels(
        {QString(), T("Должность"), T("Индекс (тарифный коэффициент)"),
         osn ? T("Показатель сметной стоимости за 1 чел.-день в проекте") : T("ЗП за 1 чел-день в проекте, грн"),
         osn ? T("Показатель сметной стоимости за 1 чел.-день в расценке") : T("ЗП за 1 чел-день в расценке, грн")});
    // Room for the wrapped captions, which are longer for main indicators: with a font height of
    // 16 this gives 5 * 16 + 8 = 88 pixels, otherwise 3 * 16 + 8 = 56.
    dxIspols->header()->setMinimumHeight(dxIspols->fontMetrics().height() * (osn ? 5 : 3) + 8);
    btLang->setText(FWork->Lang == 1 ? QStringLiteral("UA") : QStringLiteral("RU"));
}

void TfmListIspol::SetRascName(const QString &name)
{
    FWork->FRascName = name;
    // setPlainText fires textChanged at once, and the editor may return the text in another form
    // than it got, CR LF as LF for one. The comparison there would then mark the list as changed,
    // so the flag is put back to what it was.
    const bool modify = FWork->FModify;
    mmRascName->setPlainText(name);
    FWork->FModify = modify;
}

void TfmListIspol::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (FShown)
        return;
    // Set before loading, so a failed load is reported once and not tried again each time the
    // window is shown.
    FShown = true;
    try {
        LoadIspols(FWork->WithDB);
    } catch (const std::exception &e) {
        LogError(QStringLiteral("performers list: ") + QString::fromUtf8(e.what()));
        QVMessageBox(QString::fromUtf8(e.what()), ProgramName, MB_OK | MB_ICONERROR);
    }
}

// Reads the list and, only if the work object reports success, refreshes the rate and the grid;
// otherwise the screen stays as it is. An empty focusCode keeps the focus on the performer that
// had it.
void TfmListIspol::LoadIspols(bool withDefault, const QString &focusCode)
{
    if (tcIspols->currentIndex() != 0 && tcIspols->currentIndex() != 1)
        return;
    if (!FWork->LoadIspols(Dm(), withDefault))
        return;
    ShowStavka();
    RebuildGrid(focusCode);
}

void TfmListIspol::SaveCollIsp() { FWork->SaveCollIsp(Dm()); }

void TfmListIspol::ShowStavka()
{
    // The pattern asks for two decimals and allows a third: 12.5 is shown with two, 12.345 with
    // three.
    e_Stavka->setText(FormatFloat(QStringLiteral("#,##0.00#"), FWork->StavkaValue()));
    // The rate just shown counts as applied; with the mark left on, Unsaved would report a change
    // nobody typed.
    e_Stavka->setModified(false);
}

TIspolBase *TfmListIspol::PerformerOf(QTreeWidgetItem *item) const
{
    if (!item)
        return nullptr;
    TCollIspolBase &list = *FWork->CollIsp;
    return list.Item(list.GetIndexByCode(item->data(0, CodeRole).toString()));
}

QString TfmListIspol::FocusedCode() const
{
    const TIspolBase *p = PerformerOf(dxIspols->currentItem());
    return p ? p->Code : QString();
}

void TfmListIspol::RebuildGrid(const QString &focusCode)
{
    // Read before clear, which destroys the rows the focused code is taken from.
    const QString focus = focusCode.isEmpty() ? FocusedCode() : focusCode;
    dxIspols->clear();
    QTreeWidgetItem *focused = nullptr;
    for (TIspolBase *p : FWork->Rows(tcIspols->currentIndex())) {
        auto *item = new QTreeWidgetItem(dxIspols);
        // The flag for user ticking is left out on purpose of the tick column: the view must not
        // toggle the box itself, since eventFilter does it through TickRow and the list.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        item->setData(0, CodeRole, p->Code);
        item->setData(licCheck, Qt::CheckStateRole, FWork->IsTicked(*p) ? Qt::Checked : Qt::Unchecked);
        for (int c : {licDolgnost, licIdx, licZP, licZPRasc})
            item->setText(c, FWork->CellText(*p, c));
        for (int c : {licIdx, licZP, licZPRasc})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (p->Code == focus)
            focused = item;
    }
    // A code that is not on this tab, or was deleted, simply sets no focus.
    if (focused) {
        dxIspols->setCurrentItem(focused, licDolgnost);
        dxIspols->scrollToItem(focused);
    }
}

bool TfmListIspol::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dxIspols->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        QTreeWidgetItem *item = dxIspols->itemAt(pos);
        if (item && !dxIspols->isColumnHidden(licCheck) && dxIspols->columnAt(pos.x()) == licCheck) {
            // A double click counts as one toggle: its second press and the
            // double click itself change nothing.
            if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                const qint64 now = QDateTime::currentMSecsSinceEpoch();
                const TIspolBase *p = PerformerOf(item);
                // Say the interval is 400 ms: a press at 1000 toggles, one on the same performer
                // at 1200 is skipped and clears the memory, so a third at 1300 toggles again.
                // Comparing codes and not rows matters, because the first toggle has already
                // rebuilt the grid.
                const bool secondPress = p && p->Code == FLastTickCode &&
                                         now - FLastTickMs <= QApplication::doubleClickInterval();
                if (!secondPress) {
                    FLastTickCode = p ? p->Code : QString();
                    FLastTickMs = now;
                    // TickRow rebuilds the grid and so destroys this item; it must not be used
                    // afterwards.
                    TickRow(item);
                } else {
                    FLastTickCode.clear();
                }
            }
            // Eaten for any button, so the view neither starts an editor nor handles the press in
            // the tick column itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmListIspol::TickRow(QTreeWidgetItem *item)
{
    const TIspolBase *p = PerformerOf(item);
    if (!p)
        return;
    // The code is copied first, so finding the row again does not depend on the performer object
    // after Tick.
    const QString code = p->Code;
    FWork->Tick(*p);
    RebuildGrid(code);
}

// Arrives from a timer, after the editor has closed, so the performer is looked up afresh and may
// be gone by then. Recalc runs before the rebuild because one changed value can alter other cells.
void TfmListIspol::CellEdited(const QString &code, int column, const QString &text)
{
    TCollIspolBase &list = *FWork->CollIsp;
    TIspolBase *p = list.Item(list.GetIndexByCode(code));
    if (!p)
        return;
    if (!FWork->SetCell(*p, column, text))
        return;
    FWork->Recalc();
    RebuildGrid(code);
}

bool TfmListIspol::SetStavka()
{
    if (tcIspols->currentIndex() != 0 && tcIspols->currentIndex() != 1)
        return true;
    // Cleared before the text is tried: a refusal may open an error box, which takes the focus,
    // fires editingFinished and would start this method a second time.
    e_Stavka->setModified(false);
    if (!FWork->SetStavka(e_Stavka->text()))
        return false;
    RebuildGrid();
    return true;
}

void TfmListIspol::btSetStavkaRascClick()
{
    if (FWork->FKind == likProject) {
        FWork->CollIsp->OsnPokazDefault();
        // SetStavka reads the edit's text, so the default must be shown first; otherwise the old
        // text would be applied on top of it.
        ShowStavka();
        SetStavka();
        return;
    }
    FWork->SetStavkaRasc();
    RebuildGrid();
}

void TfmListIspol::SetLang(int lang)
{
    // The list in memory holds both languages: it is shown again, and
    // nothing that is not stored yet is lost.
    FWork->Lang = lang == 1 ? 1 : 0;
    btLang->setText(FWork->Lang == 1 ? QStringLiteral("UA") : QStringLiteral("RU"));
    RebuildGrid();
}

// Works on the user tab only. The new position is stored and the list reloaded at once, without
// waiting for the Apply command.
void TfmListIspol::actAddExecute()
{
    if (tcIspols->currentIndex() != kndispUser)
        return;
    auto p = std::make_unique<TIspolBase>(kndispUser);
    p->Code = GetNewId();
    if (AddJobPosDlg(this, *p) != 1)
        return;
    // Kept before the move, after which p is empty; the reload needs the code to focus the new
    // row.
    const QString code = p->Code;
    FWork->AddPosition(std::move(p), PerformerOf(dxIspols->currentItem()));
    SaveCollIsp();
    LoadIspols(false, code);
}

void TfmListIspol::actEditExecute()
{
    TIspolBase *p = PerformerOf(dxIspols->currentItem());
    if (!p || tcIspols->currentIndex() != kndispUser)
        return;
    if (EditJobPosDlg(this, *p) != 1)
        return;
    // Copied because the reload may replace the performer p points to.
    const QString code = p->Code;
    SaveCollIsp();
    LoadIspols(false, code);
    // Done after the reload, so the ticked performers take over the position as it was stored; the
    // second rebuild shows the result.
    FWork->CopyPositionsToTicked();
    RebuildGrid(code);
}

void TfmListIspol::actDelExecute()
{
    TIspolBase *p = PerformerOf(dxIspols->currentItem());
    if (!p || tcIspols->currentIndex() != kndispUser)
        return;
    if (QVMessageBox(T("Вы действительно хотите удалить выбранного исполнителя?"), ProgramName,
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Unlike adding and editing, no SaveCollIsp follows here. The pointer p must not be used after
    // this call; the rebuild finds its focus by code.
    FWork->DeletePosition(p);
    RebuildGrid();
}

void TfmListIspol::actRefreshExecute()
{
    // Reading the base's list again drops what is typed here: asked first,
    // as every way out of the window is.
    if (!CloseGuard().MayLeave())
        return;
    FWork->RefreshFromDefault(Dm());
    ShowStavka();
    RebuildGrid();
}

// Applying a project's list with nothing changed still asks which estimates to recalculate. In the
// other cases SaveList applies a typed rate and stores, and the window closes only when that
// succeeded.
void TfmListIspol::actApplyExecute()
{
    if (FWork->FKind == likProject && !Unsaved()) {
        // Nothing to store: the question only says which estimates to
        // recalculate; closing it closes the list unapplied.
        int index = FWork->SelectQuestion;
        if (fmSmetaManualQuestionDlg(this, index) != 1) {
            // Puts the initial answer back, so the caller does not receive a choice from a
            // question that was closed.
            FWork->SelectQuestion = 255;
            reject();
            return;
        }
        FWork->SelectQuestion = index;
        // Runs even without changes: no code in this window sets the work object's Apply flag, on
        // which ListIspolProjectDlg's result depends.
        if (!SaveStep())
            return;
    } else if (!SaveList()) {
        return;
    }
    accept();
}

bool TfmListIspol::Unsaved() const { return FWork->FModify || e_Stavka->isModified(); }

bool TfmListIspol::SaveList()
{
    // A typed rate that is no number was refused with its message: the
    // list is not stored without it.
    if (e_Stavka->isModified() && !SetStavka())
        return false;
    if (FWork->FKind == likProject) {
        // The question works on a copy, so closing it leaves the earlier answer untouched.
        int index = FWork->SelectQuestion;
        if (fmSmetaManualQuestionDlg(this, index) != 1)
            return false;
        FWork->SelectQuestion = index;
    }
    return SaveStep();
}

bool TfmListIspol::SaveStep()
{
    try {
        // The name is taken from the editor here because typing only sets the changed flag and
        // never updates FRascName.
        return FWork->SaveStep(Dm(), mmRascName->toPlainText());
    } catch (const std::exception &e) {
        const QString text = FailureText(T("Изменения не сохранены."), CommandFailureText(e));
        LogError(QStringLiteral("performers list: ") + text);
        QVMessageBox(text, ProgramName, MB_OK | MB_ICONERROR);
        return false;
    }
}

void TfmListIspol::UpdateIdle()
{
    sbStatus->showMessage(FWork->FModify ? T("Список изменен") : QString());
    // Offers the button only while a typed rate waits to be applied.
    btStavkaApply->setEnabled(e_Stavka->isModified());
    const bool user = tcIspols->currentIndex() == kndispUser;
    actAdd->setEnabled(user);
    actDel->setEnabled(user);
    actEdit->setEnabled(user);
    actApply->setEnabled(true);
}

void ShowListIspolBase(QWidget *owner, int lang)
{
    TfmListIspol dialog(owner, likBase, -1, vzNone, lang, QString(), 1);
    dialog.exec();
}

bool ListIspolProjectDlg(QWidget *owner, TCollSmetaDocument &project, int vidzat, int smtType, int lang,
                         int &selectQuestion, TCollIspolBase &list)
{
    TfmListIspol dialog(owner, likProject, smtType, vidzat, lang, project.Guid, project.FTypeSmeta);
    dialog.SetSelectQuestion(selectQuestion);
    dialog.exec();
    // Handed back before the check, so the caller receives the answer of an unapplied run as well.
    selectQuestion = dialog.SelectQuestion();
    if (!dialog.Apply())
        return false;
    // The list once more as stored, and stored again.
    dialog.LoadIspols(false);
    dialog.SaveCollIsp();
    TMemoryStream copy;
    dialog.CollIspBase().SaveToStream(copy);
    // Writing leaves the position at the end; reading has to start from the beginning. The round
    // trip through the stream fills the caller's list from the dialog's, which ends with this
    // function.
    copy.SetPosition(0);
    list.LoadFromStream(copy);
    return true;
}
