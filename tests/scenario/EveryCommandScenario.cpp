// Every command a user can reach, triggered once in each kind of window, on
// a fresh machine (ScenarioHarness.h): the built-in administrator logs in; a
// folder and a project are made in the project manager and the project gets
// one estimate of each kind the "Додати" menu offers, the forms 2-П with a
// few rates from the sample normative base. Then, in the main window with no
// child window, the project manager, the project window (its structure page
// with the project and with each estimate focused, each estimate's own page
// with a line focused) and the normative window, every enabled and visible
// command of the menu bar, the tool bars and the pop-up menu of the focused
// widget is triggered. A watchdog answers every dialog and message box that
// appears as a user who changes his mind (Escape, "Отмена", "Нет") and keeps
// what the boxes said. Afterwards the program still answers, no command
// that was cancelled changed an amount, no box reported an error that a
// cancel does not explain, and the project saves, closes and opens again
// from the manager with the same totals.
//
// The walk runs a second time answering as a user who agrees ("Да", "OK",
// the dialogs accepted), each command's changes dropped after it. In both
// walks a command that marks the project changed must have shown what it
// changed (a window, a message, a line or an amount).
//
// Programs started from the commands (the browser, the mail program, the
// help viewer) are stubs on PATH that end at once.

#include "GuiTestSupport.h"
#include "ScenarioHarness.h"
#include "ScenarioProgram.h"
#include "ScenarioSteps.h"
#include "UBorvinaProgram.h"
#include "UClassRascenkaParent.h"
#include "UClassSmeta.h"
#include "UMainForm.h"
#include "UManagerProjectModel.h"
#include "USmetaBaseTreeModel.h"
#include "UfmEditDB.h"
#include "UfmManagerProg.h"
#include "UfmBuildClassCalc.h"
#include "UfmProject.h"
#include "UfrProjectBase.h"
#include "UfrSmetaBase.h"
#include "Translation.h"
#include "fmQVMessageBoxU.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QAbstractButton>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QWidgetAction>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

const QString FolderName = QStringLiteral("Все команды");
const QString ProjectName = QStringLiteral("Проект всех команд");

// The commands the walk leaves alone, with the reason. Matched on the
// action's objectName.
struct TSkipped {
    const char *Name;
    const char *Reason;
};
const TSkipped Skipped[] = {
    {"actExit", "ends the program"},
    {"actLogOff", "logs the user out"},
    {"N185", "rewrites the rates of book 0ЭС1 in place: a repair, tested on its own"},
    // The project manager's own "Выход" closes the manager only; it has no
    // name and is left to the walk.
};

// Commands that change the project by design when the walk gives them
// something to work on (the clipboard holds what an earlier command of the
// walk copied). After each the walk drops the change: the project is read
// again from the database, unsaved, and must show the amounts it had.
const TSkipped Edits[] = {
    {"actPaste", "pastes the estimate or the lines copied before"},
    {"actCut", "cuts the focused estimate or line into the clipboard"},
    {"actPasteVidRabot", "pastes the kinds of design works copied before"},
};

// Whether the list names the action.
template <size_t N>
bool Listed(const TSkipped (&list)[N], const QAction *a)
{
    for (const TSkipped &s : list)
        if (a->objectName() == QLatin1String(s.Name))
            return true;
    return false;
}

bool IsEdit(const QAction *a) { return Listed(Edits, a); }
bool IsSkipped(const QAction *a) { return Listed(Skipped, a); }

// Texts of boxes that a command may show when it is given nothing to work
// on, or that a cancel answers: refusals, not faults.
// Russian source texts (shown through the translation).
const TSkipped AllowedErrors[] = {
    {"Тип выбранных расценок не соответствует типу сметы.",
     "lines copied from an estimate of another kind are refused"},
    {"Нет технической части к данному сборнику", "the sample base has no technical part for that book"},
};

// Commands that may mark the project changed while what they show stays as
// it was, with the reason.
const TSkipped MarkedAllowed[] = {
    {"actSmetaShowDel", "the project read again with its deleted documents holds them marked for deletion, which "
                        "counts as a change to save"},
};

// Enabled commands that may leave everything a user sees as it was, with
// the reason. Matched on the command as "state / name" ends.
const TSkipped NothingAllowed[] = {
    // What they did shows later, or was already so.
    {"actCopy", "copies into the program's clipboard: the walk's paste shows it"},
    {"actCopyPlus", "copies into the program's clipboard: the walk's paste shows it"},
    {"actCopyVidRabot", "copies into the program's clipboard: the walk's paste shows it"},
    {"actProjectCalc", "recalculates: the amounts shown were already current"},
    {"actRestore", "restores the windows' sizes: none was maximised or minimised"},
    {"actCascade", "cascades the windows: the one window is already in place"},
    {"main window / actStartScreen", "the start screen is already shown"},
    // Nothing to act on here, as in any editor.
    {"actPaste", "the clipboard holds nothing this place takes"},
    {"actPasteVidRabot", "the clipboard holds no kinds of works for this place"},
    {"estimate page 3 / actCut", "the walk's manual estimate has no line"},
    {"estimate page 3 / actRascDelete", "the walk's manual estimate has no line"},
    {"estimate page 3 / actSmeta3PNameEdit", "the walk's manual estimate has no line"},
    {"estimate page 3 / actIspolChange", "the walk's manual estimate has no line"},
    {"estimate page 8 / actCut", "the walk's inspection estimate has no line"},
    {"estimate page 8 / actRascDelete", "the walk's inspection estimate has no line"},
    {"estimate page 8 / actRascFindInDB", "the walk's inspection estimate has no line"},
    {"estimate page 8 / actTechPart", "the walk's inspection estimate has no line"},
    {"estimate page 8 / actObsRascUpdateFromDB", "the walk's inspection estimate has no line"},
    {"normative window / actClearSearch", "no search was made"},
    {"normative window / actFastSearch", "the search box is empty"},
    {"normative window / actOpenDB", "the normative window is already open and in front"},
};

QString Digits(const QString &shown) { return ScenarioDigits(shown); }

QString Describe(const QAction *a)
{
    QString name = a->objectName();
    if (name.isEmpty())
        name = QStringLiteral("\"") + a->text().remove(QLatin1Char('&')) + QStringLiteral("\"");
    return name;
}

// The entries of a menu and its sub-menus, once it had the chance to fill
// itself.
void AddMenu(QMenu *menu, QList<QPointer<QAction>> &into, int depth = 0)
{
    if (depth > 4)
        return;
    emit menu->aboutToShow();
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (QMenu *sub = a->menu()) {
            // A user cannot open a sub-menu that is off or hidden.
            if (a->isEnabled() && a->isVisible())
                AddMenu(sub, into, depth + 1);
        } else {
            into << a;
        }
    }
}

// --- Texts of the interface that were not translated: the Ukrainian
// interface shows a text with a letter only Russian has (ы, э, ъ, ё).
// Texts of the data (the normative base's names in item views and HTML
// views, the names the walk gives) are left out.
QMap<QString, QString> RussianTexts; // text -> where it was seen first

bool LooksRussian(const QString &text)
{
    static const QString letters = QStringLiteral("ыэъёЫЭЪЁ");
    for (QChar c : text)
        if (letters.contains(c))
            return true;
    return false;
}

void NoteText(QString text, const QString &where)
{
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text = text.simplified();
    if (text.isEmpty() || !LooksRussian(text) || RussianTexts.contains(text))
        return;
    for (const char *data : {"Все команды", "Проект всех команд", "2-П проектные", "2-П изыскания", "2-П геодезия",
                             "3-П", "От СМР", "Экспертиза", "Аудит дорог", "Обследование", "АСУ ТП"})
        if (text.contains(QString::fromUtf8(data)))
            return;
    RussianTexts.insert(text, where);
}

// The texts of a window a user reads: captions, labels, buttons, tabs,
// column titles, menu entries; not the cells of its lists.
void NoteTexts(QWidget *root, const QString &where)
{
    if (!root || !root->isVisible())
        return;
    NoteText(root->windowTitle(), where);
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            NoteText(label->text(), where);
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            NoteText(button->text(), where);
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            NoteText(group->title(), where);
        else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    NoteText(tabs->tabText(i), where);
        } else if (auto *header = qobject_cast<QHeaderView *>(w); header && header->model()) {
            for (int i = 0; i < header->count(); ++i)
                if (!header->isSectionHidden(i))
                    NoteText(header->model()->headerData(i, header->orientation()).toString(), where);
        } else if (auto *edit = qobject_cast<QLineEdit *>(w))
            NoteText(edit->placeholderText(), where);
        NoteText(w->toolTip(), where);
    }
}

void NoteActions(const QList<QPointer<QAction>> &actions, const QString &where)
{
    for (const QPointer<QAction> &a : actions)
        if (a && a->isVisible()) {
            NoteText(a->text(), where);
            if (a->toolTip() != a->text())
                NoteText(a->toolTip(), where);
        }
}

// --- The watchdog: every modal window that opens while a command runs is
// closed as a user who changes his mind closes it, nested ones first; a
// pop-up menu is closed (or its entries taken, when the walk asks for
// them). A command that runs longer than a minute ends the test with its
// name, so a hang is named rather than waited out.
class TWatchdog : public QObject {
public:
    TWatchdog()
    {
        FTimer.setInterval(5);
        connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
        FTimer.start();
        FThread = std::thread([this] {
            while (!FStop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                const long long started = FCommandStart;
                if (started && Now() - started > FHangMs) {
                    std::fprintf(stderr, "HANG: the command %s runs for more than a minute\n", FCommandName.data());
                    std::fflush(stderr);
                    std::abort();
                }
            }
        });
    }
    ~TWatchdog() override
    {
        FStop = true;
        FThread.join();
    }

    // The command that runs now (for the record and the hang guard).
    void Begin(const QString &command)
    {
        FKindsMet.clear();
        FCommand = command;
        FCommandName = command.toUtf8();
        FCommandStart = Now();
    }
    void End() { FCommandStart = 0; }

    // The watchdog stops answering (the road answers the dialogs itself)
    // and starts again.
    void Pause() { FTimer.stop(); }
    void Resume() { FTimer.start(); }

    // Windows the walk itself keeps open (the project manager it walks).
    void Keep(QWidget *w) { FKept.insert(w); }
    void Release(QWidget *w) { FKept.remove(w); }
    // A handler that answers the dialogs first (true: handled).
    std::function<bool(QWidget *)> Handler;
    // Answer as a user who agrees ("Да", "OK", dialogs accepted) instead of
    // one who changes his mind.
    bool Agree = false;

    // The entries of the next pop-up menu that opens.
    void CaptureNextPopup() { FCapture = true, FCaptured.clear(); }
    QList<QPointer<QAction>> Captured() { FCapture = false; return FCaptured; }

    struct TBox {
        QString Command, Text;
        bool Error = false;
        // The desktop shows such a window with no caption of its own.
        bool Untitled = false;
    };
    QList<TBox> Boxes;

private:
    static long long Now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void Tick()
    {
        if (FInTick)
            return;
        FInTick = true;
        QPointer<QWidget> modal = TickOnce();
        if (modal && FHandling && modal == FHandled) {
            // The handler has it.
            FInTick = false;
            return;
        }
        if (modal && Handler && !FHandling) {
            FHandled = modal;
            // The handler may walk a window of its own: it runs out of this
            // timer's call, so that the watchdog goes on meanwhile.
            FHandling = true;
            FInTick = false;
            QTimer::singleShot(0, this, [this, modal] {
                const bool handled = modal && Handler && Handler(modal);
                FHandling = false;
                if (!handled && modal)
                    CloseModal(modal);
            });
            return;
        }
        if (modal)
            CloseModal(modal);
        FInTick = false;
    }

    // The modal window for the handler, if one waits.
    QWidget *TickOnce()
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            if (auto *menu = qobject_cast<QMenu *>(popup); menu && FCapture) {
                FCapture = false;
                AddMenu(menu, FCaptured);
            }
            popup->close();
            return nullptr;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || FKept.contains(modal)) {
            // A window that was closed and is shown again later (one the
            // program keeps) is a new box then.
            for (auto it = FTries.begin(); it != FTries.end();)
                it = it.key()->isVisible() ? std::next(it) : FTries.erase(it);
            return nullptr;
        }
        return modal;
    }

    void CloseModal(QWidget *modal)
    {
        // A window that is gone is forgotten: a new one may take its
        // address and is a new box.
        if (!FTries.contains(modal))
            connect(modal, &QObject::destroyed, this, [this, modal] { FTries.remove(modal); });
        int &tries = FTries[modal];
        if (qEnvironmentVariableIsSet("BORVINA_WALK_TRACE"))
            std::fprintf(stderr, "answer: %s \"%s\" try %d\n", modal->metaObject()->className(),
                         qPrintable(modal->windowTitle()), tries);
        if (tries == 0)
            NoteTexts(modal, FCommand);
        if (tries++ == 0) {
            TBox box;
            box.Command = FCommand;
            box.Untitled = modal->windowTitle().trimmed().isEmpty();
            if (auto *qv = dynamic_cast<TfmQVMessageBox *>(modal)) {
                box.Text = modal->windowTitle() + QStringLiteral(": ") + BoxText(modal);
                box.Error = (qv->Flags() & 0xF0) == MB_ICONERROR;
            } else if (auto *mb = qobject_cast<QMessageBox *>(modal)) {
                box.Text = mb->windowTitle() + QStringLiteral(": ") + mb->text();
                box.Error = mb->icon() == QMessageBox::Critical;
            } else {
                box.Text = QStringLiteral("[%1 %2] %3")
                               .arg(QString::fromLatin1(modal->metaObject()->className()), modal->objectName(),
                                    modal->windowTitle());
            }
            const QString lower = box.Text.toLower();
            for (const char *word : {"ошибка", "помилка", "exception", "error"})
                if (lower.contains(QString::fromUtf8(word)))
                    box.Error = true;
            Boxes << box;
        }
        if (tries > 400) {
            // A window that refuses every answer hides at last.
            modal->hide();
            return;
        }
        if (auto *qv = dynamic_cast<TfmQVMessageBox *>(modal)) {
            const std::initializer_list<int> no = {IDNO, IDCANCEL, IDOK, IDIGNORE};
            const std::initializer_list<int> yes = {IDYES, IDOK, IDIGNORE, IDNO, IDCANCEL};
            for (int wanted : Agree ? yes : no)
                for (QPushButton *b : qv->findChildren<QPushButton *>())
                    if (b->isVisible() && b->property("tag").toInt() == wanted) {
                        b->click();
                        return;
                    }
            qv->reject();
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            // A user who agrees confirms once; a dialog that will not take
            // it (its input refused), or that comes back anew after the
            // refusal, is then cancelled.
            const QString kind = QString::fromLatin1(modal->metaObject()->className()) + QLatin1Char('|') +
                                 modal->objectName() + QLatin1Char('|') + modal->windowTitle();
            if (tries == 1)
                ++FKindsMet[kind];
            // Answered from the event loop, not from this timer's call: a
            // window that asks before it goes (a changed document) shows
            // its question, which this timer then answers.
            QPointer<QDialog> d(dialog);
            const bool accept = Agree && tries == 1 && FKindsMet.value(kind) == 1;
            const bool close = tries % 20 == 19;
            QTimer::singleShot(0, this, [d, accept, close] {
                if (!d || !d->isVisible())
                    return;
                if (accept)
                    d->accept();
                else if (close)
                    d->close();
                else
                    d->reject();
            });
        } else {
            modal->close();
        }
    }

    QTimer FTimer;
    std::thread FThread;
    std::atomic<bool> FStop = false;
    std::atomic<long long> FCommandStart = 0;
    const long long FHangMs = qEnvironmentVariableIsSet("BORVINA_WALK_HANG_MS")
                                  ? qEnvironmentVariableIntValue("BORVINA_WALK_HANG_MS")
                                  : 60000;
    QByteArray FCommandName;
    QString FCommand;
    QSet<QWidget *> FKept;
    QHash<QWidget *, int> FTries;
    // The dialogs met during the command, by class, name and title.
    QHash<QString, int> FKindsMet;
    bool FInTick = false;
    bool FHandling = false;
    QPointer<QWidget> FHandled;
    bool FCapture = false;
    QList<QPointer<QAction>> FCaptured;
};

TWatchdog *Dog = nullptr;
QStringList Triggered;

// The commands of the menu bar and the tool bars of `root` (a window),
// after its menus had the chance to fill themselves.
QList<QPointer<QAction>> BarCommands(QWidget *root)
{
    QList<QPointer<QAction>> all;
    if (auto *window = qobject_cast<QMainWindow *>(root))
        for (QAction *a : window->menuBar()->actions())
            if (QMenu *m = a->menu(); m && a->isVisible() && a->isEnabled())
                AddMenu(m, all);
    for (QToolBar *bar : root->findChildren<QToolBar *>()) {
        if (!bar->isVisibleTo(root))
            continue;
        for (QAction *a : bar->actions()) {
            if (a->isSeparator())
                continue;
            if (auto *holder = qobject_cast<QWidgetAction *>(a)) {
                if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(holder))) {
                    if (!button->isVisibleTo(root))
                        continue;
                    if (button->defaultAction())
                        all << button->defaultAction();
                    if (button->menu())
                        AddMenu(button->menu(), all);
                }
                continue;
            }
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a)); button && button->menu())
                AddMenu(button->menu(), all);
            all << a;
        }
    }
    return all;
}

// The entries of the pop-up menu of a widget (its context menu at its
// current item, as a right click there opens it).
QList<QPointer<QAction>> PopupCommands(QWidget *widget)
{
    QList<QPointer<QAction>> all;
    if (!widget)
        return all;
    QWidget *target = widget;
    QPoint at(10, 10);
    if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        target = view->viewport();
        const QRect r = view->visualRect(view->currentIndex());
        if (r.isValid())
            at = r.center();
    }
    if (widget->contextMenuPolicy() == Qt::ActionsContextMenu) {
        for (QAction *a : widget->actions())
            if (!a->isSeparator())
                all << a;
        return all;
    }
    Dog->CaptureNextPopup();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    Idle(60);
    all = Dog->Captured();
    return all;
}

// A state of the windows to walk in: `arrange` brings the windows there
// (again before each command); `commands` lists what the user can click
// there.
struct TState {
    QString Name;
    std::function<bool()> Arrange;
    std::function<QList<QPointer<QAction>>()> Commands;
};

// The amounts of the project as its structure page shows them.
QStringList Totals(TMainForm &main);

// The windows of the program besides the main window and the document
// windows the walk began with: closed after each command.
void CloseStrays(TMainForm &main, const QList<QPointer<QMdiSubWindow>> &kept, const QSet<QWidget *> &keptTop)
{
    for (QMdiSubWindow *sub : main.MDIClient()->subWindowList()) {
        bool known = false;
        for (const auto &k : kept)
            known = known || k == sub;
        if (!known && !dynamic_cast<TfmProject *>(sub->widget()))
            sub->close();
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != &main && w->isVisible() && !qobject_cast<QMenu *>(w) && !keptTop.contains(w) &&
            w->isWindow() && !w->inherits("QMdiSubWindow"))
            w->close();
}

struct TWalkResult {
    QStringList Changed;
    // "state / command" of every command triggered.
    QSet<QString> Tried;
    // Commands that marked the project changed while they showed nothing:
    // no window, no message, no line.
    QStringList MarkedSilently;
    // Enabled commands that did nothing a user could see: no window, no
    // message, no line, no amount, no check mark, no focus or page moved,
    // nothing copied, opened, added to the favourites or marked changed.
    QStringList DidNothing;
};

// The addresses the commands handed to the desktop.
TUrlRecorder *OpenedUrls = nullptr;

// The walk's mode: answering as a user who agrees.
bool Agreeing = false;

// The rows of an item model, nested ones included.
int ModelRows(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    int rows = model.rowCount(parent);
    for (int r = 0, n = rows; r < n; ++r)
        rows += ModelRows(model, model.index(r, 0, parent));
    return rows;
}

// What a user sees of the program, to tell whether a command showed what
// it did.
struct TSeen {
    QStringList Totals;
    bool Modified = false;
    // The windows open, each with its page; the active one marked.
    QString Windows;
    // The rows of each list and tree of the project window.
    QString Rows;
    // Where the keyboard is: the focused widget and its current item.
    QString Focus;
    // The expanded nodes and column widths of the visible views.
    QString Views;
    QByteArray Clipboard;
    int Urls = 0;
    // The entries of the favourites menu.
    QString Favorites;
};

QString IndexPath(QModelIndex index)
{
    QStringList path;
    for (; index.isValid(); index = index.parent())
        path.prepend(QStringLiteral("%1,%2").arg(index.row()).arg(index.column()));
    return path.join(QLatin1Char('/'));
}

int ExpandedNodes(const QTreeView &view, const QModelIndex &parent = QModelIndex())
{
    const QAbstractItemModel *m = view.model();
    int n = 0;
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        if (view.isExpanded(i))
            n += 1 + ExpandedNodes(view, i);
    }
    return n;
}

QByteArray ClipboardContent()
{
    QByteArray all;
    if (const QMimeData *data = QApplication::clipboard()->mimeData())
        for (const QString &format : data->formats())
            all += format.toUtf8() + '=' + data->data(format) + '\n';
    return all;
}

TSeen Look(TMainForm &main)
{
    TSeen seen;
    seen.Totals = Totals(main);
    if (TfmProject *w = ProjectWindow(main)) {
        seen.Modified = w->Modified();
        for (QAbstractItemView *view : w->findChildren<QAbstractItemView *>())
            if (view->isVisible() && view->model())
                seen.Rows += QStringLiteral("%1:%2 ").arg(view->objectName()).arg(ModelRows(*view->model()));
    }
    QStringList windows;
    for (QMdiSubWindow *sub : main.MDIClient()->subWindowList()) {
        QString w = QString::fromLatin1(sub->widget()->metaObject()->className());
        if (auto *child = dynamic_cast<TMDIChild *>(sub->widget()))
            w += QStringLiteral(":%1").arg(child->ActivePage());
        if (sub == main.MDIClient()->activeSubWindow())
            w += QLatin1Char('*');
        const QRect r = sub->geometry();
        w += QStringLiteral("@%1,%2,%3x%4/%5").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(int(sub->windowState()));
        windows << w;
    }
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != &main && top->isVisible() && !qobject_cast<QMenu *>(top))
            windows << QString::fromLatin1(top->metaObject()->className());
    seen.Windows = windows.join(QLatin1Char(' '));
    if (QWidget *focus = QApplication::focusWidget()) {
        seen.Focus = QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(':') + focus->objectName();
        if (auto *view = qobject_cast<QAbstractItemView *>(focus))
            seen.Focus += QLatin1Char(' ') + IndexPath(view->currentIndex());
    }
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && !qobject_cast<QMenu *>(top))
            for (QAbstractItemView *view : top->findChildren<QAbstractItemView *>()) {
                if (!view->isVisible() || !view->model())
                    continue;
                if (auto *tree = qobject_cast<QTreeView *>(view))
                    seen.Views += QStringLiteral("%1+%2 ").arg(view->objectName()).arg(ExpandedNodes(*tree));
                if (view->selectionModel())
                    seen.Views += QStringLiteral("%1#%2 ")
                                      .arg(view->objectName())
                                      .arg(view->selectionModel()->selectedIndexes().size());
                if (auto *table = qobject_cast<QTableView *>(view))
                    seen.Views += QStringLiteral("%1|%2 ").arg(view->objectName()).arg(table->horizontalHeader()->length());
            }
    seen.Clipboard = ClipboardContent();
    seen.Urls = OpenedUrls ? int(OpenedUrls->Urls.size()) : 0;
    if (const QMenu *favorites = main.findChild<QMenu *>(QStringLiteral("pmFavorits")))
        for (const QAction *e : favorites->actions())
            if (e->isVisible() && !e->isSeparator())
                seen.Favorites += e->text() + QLatin1Char('\n');
    return seen;
}

// Triggers the commands of the state that were not triggered there yet;
// false when the state could not be arranged again (a command closed its
// window), the rest then waits for the next call.
bool Walk(TMainForm &main, const TState &state, QSet<QString> &done, TWalkResult &result,
          const QSet<QWidget *> &keptTop = {})
{
    SCOPED_TRACE(state.Name.toStdString());
    if (!state.Arrange())
        return false;
    Idle(20);
    QList<QPointer<QMdiSubWindow>> kept;
    for (QMdiSubWindow *s : main.MDIClient()->subWindowList())
        kept << s;
    const QList<QPointer<QAction>> commands = state.Commands();
    if (!Agreeing) {
        NoteActions(commands, state.Name);
        NoteTexts(&main, state.Name);
        if (QWidget *modal = QApplication::activeModalWidget())
            NoteTexts(modal, state.Name);
    }
    QSet<QAction *> seen;
    for (const QPointer<QAction> &a : commands) {
        if (!a || seen.contains(a))
            continue;
        seen.insert(a);
        if (IsSkipped(a))
            continue;
        const QString name = state.Name + QStringLiteral(" / ") + Describe(a);
        if (result.Tried.contains(name))
            continue;
        if (!state.Arrange())
            return false;
        Idle(1);
        if (!a || !a->isEnabled() || !a->isVisible())
            continue;
        const TSeen seenBefore = Look(main);
        const bool checkedBefore = a->isChecked();
        const QStringList before = seenBefore.Totals;
        const int boxes = Dog->Boxes.size();
        Dog->Begin(name);
        if (qEnvironmentVariableIsSet("BORVINA_WALK_TRACE"))
            std::fprintf(stderr, "walk: %s\n", qPrintable(name));
        result.Tried.insert(name);
        a->trigger();
        Idle(3);
        const TSeen seenAfter = Look(main);
        CloseStrays(main, kept, keptTop);
        Dog->End();
        Triggered << name;
        done.insert(Describe(a));
        const bool shown = Dog->Boxes.size() > boxes || seenAfter.Windows != seenBefore.Windows ||
                           seenAfter.Rows != seenBefore.Rows || seenAfter.Totals != seenBefore.Totals;
        if (!IsEdit(a) && !shown && seenAfter.Modified && !seenBefore.Modified)
            result.MarkedSilently << name;
        const bool acted = shown || seenAfter.Modified != seenBefore.Modified || (a && a->isChecked() != checkedBefore) ||
                           seenAfter.Focus != seenBefore.Focus || seenAfter.Views != seenBefore.Views ||
                           seenAfter.Clipboard != seenBefore.Clipboard || seenAfter.Urls != seenBefore.Urls ||
                           seenAfter.Favorites != seenBefore.Favorites;
        if (!acted)
            result.DidNothing << name;
        // What an edit, or an agreeing answer, changed is dropped: the
        // project is read again as it was saved.
        TfmProject *w = ProjectWindow(main);
        if (w && (IsEdit(a) || (Agreeing && w->Modified()))) {
            Dog->Begin(name + QStringLiteral(" (dropped)"));
            w->ReloadProject();
            Idle(5);
            Dog->End();
        }
        const QStringList after = Totals(main);
        if (before != after && !Agreeing)
            result.Changed << name + QStringLiteral(": ") + before.join(QLatin1Char(' ')) + QStringLiteral(" -> ") +
                                  after.join(QLatin1Char(' '));
    }
    return true;
}

// Walks the state to its end, arranging it again after a command that
// closed its window.
void WalkState(TMainForm &main, const TState &state, QSet<QString> &done, TWalkResult &result)
{
    for (int attempt = 0; attempt < 5; ++attempt)
        if (Walk(main, state, done, result))
            return;
    ADD_FAILURE() << "cannot arrange " << state.Name.toStdString();
}

QStringList StructureTotals(TfmProject &window)
{
    QStringList rows;
    QAbstractItemModel *m = window.Frame()->Tree()->model();
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            rows << Digits(m->index(r, 3, parent).data().toString());
            walk(m->index(r, 0, parent));
        }
    };
    walk(QModelIndex());
    return rows;
}

QStringList Totals(TMainForm &main)
{
    TfmProject *w = ProjectWindow(main);
    return w ? StructureTotals(*w) : QStringList();
}

// --- Making the project.
// The project opened again from the manager: its folder, its row, Enter.
void OpenFromManager(TMainForm &main, const QString &guid)
{
    WithModal([&] { main.Action(QStringLiteral("actManagerProj"))->trigger(); },
              [&](QWidget *dialog) {
                  auto *manager = dynamic_cast<TfmManagerProg *>(dialog);
                  ASSERT_NE(manager, nullptr);
                  auto *tree = FindByName<QTreeWidget>(manager, QStringLiteral("tvFolders"));
                  QTreeWidgetItem *folder = NodeNamed(tree, FolderName);
                  ASSERT_NE(folder, nullptr);
                  tree->setCurrentItem(folder);
                  ProcessEvents();
                  auto *grid = FindByName<QTableView>(manager, QStringLiteral("dxManager"));
                  ASSERT_GE(grid->model()->rowCount(), 1);
                  auto *projects = dynamic_cast<TManagerProjectModel *>(grid->model());
                  ASSERT_NE(projects, nullptr);
                  const int found = projects->RowOf(guid);
                  ASSERT_GE(found, 0) << "the project is not in its folder";
                  const QModelIndex row = grid->model()->index(found, TManagerProjectModel::colName);
                  grid->setFocus();
                  grid->setCurrentIndex(row);
                  QTest::keyClick(grid, Qt::Key_Return);
              });
}

// The estimate kinds of the "Додати" menu: the command, the name given,
// and for a kind the program cannot make yet, why (the walk still triggers
// its command everywhere).
struct TKind {
    const char *Action;
    const char *Name;
    const char *Missing = nullptr;
};
const TKind Kinds[] = {
    {"actSmetaAdd", "2-П проектные"},
    {"actSmetaAddGL", "2-П изыскания"},
    {"actSmetaAddGD", "2-П геодезия"},
    {"actSmetaAdd3P", "3-П"},
    {"actSmetaAddSMR", "От СМР"},
    {"actSmetaAddSMR_7_15", "От СМР 7-15"},
    {"actSmetaAddExpertiza", "Экспертиза"},
    {"actSmetaAddAuto", "Аудит дорог"},
    {"actSmetaAddExpertiza_7_15", "Экспертиза 7-15"},
    {"actSmetaAddCategory8855", "КП 8855"},
    {"actSmetaAddObserve", "Обследование"},
    {"actSmetaAddASUTP", "АСУ ТП"},
};

// Opens the estimate on its page with its first line focused; false for
// the kinds without a page of their own.
bool FocusEstimateLine(TMainForm &main, int estimate)
{
    // The estimate opened last time, while its page still shows it.
    static int openedIndex = -1;
    static const void *opened = nullptr;
    TfmProject *shown = ProjectWindow(main);
    if (!shown || openedIndex != estimate || shown->ActivePage() < 2 || shown->Smeta() != opened) {
        if (!FocusNode(main, estimate))
            return false;
        Idle(5);
        if (auto *tabs = main.findChild<QTabBar *>(QStringLiteral("tc_main")); tabs && tabs->count() > 1)
            tabs->setCurrentIndex(1);
        Idle(5);
        shown = ProjectWindow(main);
        openedIndex = estimate;
        opened = shown ? shown->Smeta() : nullptr;
    }
    TfmProject *window = shown;
    if (window)
        if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
            main.MDIClient()->setActiveSubWindow(sub);
    if (!window || window->ActivePage() < 2)
        return false;
    QWidget *page = window->PageWidget(window->ActivePage());
    if (!page)
        return false;
    for (QAbstractItemView *view : page->findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || !view->model() || view->model()->rowCount() == 0)
            continue;
        view->setFocus();
        if (!view->currentIndex().isValid())
            view->setCurrentIndex(view->model()->index(0, 0));
        return true;
    }
    return true;
}

QList<QPointer<QAction>> WindowCommands(TMainForm &main)
{
    QList<QPointer<QAction>> all = BarCommands(&main);
    all << PopupCommands(QApplication::focusWidget());
    return all;
}

void Road(TMainForm &main)
{
    TWatchdog dog;
    Dog = &dog;
    dog.Agree = Agreeing;
    QSet<QString> done;
    TWalkResult result;

    // 1. The main window with no child window.
    WalkState(main, {QStringLiteral("main window"), [&] { return main.Children().isEmpty(); },
                [&] { return WindowCommands(main); }},
         done, result);
    // The walk may have opened windows (a new project of the wizard ...).
    for (QMdiSubWindow *s : main.MDIClient()->subWindowList())
        s->close();
    Idle(20);

    // 2. The project and its estimates.
    Dog->Pause();
    CreateFolderAndProject(main, FolderName, ProjectName);
    Dog->Resume();
    Idle(20);
    TfmProject *window = ProjectWindow(main);
    ASSERT_NE(window, nullptr) << "the new project did not open";
    QStringList made;
    for (const TKind &kind : Kinds) {
        ASSERT_TRUE(FocusNode(main, -1));
        QAction *add = main.Action(QString::fromLatin1(kind.Action));
        Idle(20);
        if (!add->isEnabled() || !add->isVisible())
            continue;
        const int before = EstimateNodes(*window).size();
        TCreation creation{QString::fromUtf8(kind.Name), {}};
        const QString name = creation.Name;
        Dog->Handler = [&](QWidget *d) { return AnswerCreation(d, creation); };
        Dog->Begin(QStringLiteral("create ") + name);
        add->trigger();
        Idle(40);
        Dog->End();
        Dog->Handler = nullptr;
        window = ProjectWindow(main);
        ASSERT_NE(window, nullptr);
        if (kind.Missing)
            EXPECT_EQ(EstimateNodes(*window).size(), before) << kind.Action << " makes its kind now: " << kind.Missing;
        else if (EstimateNodes(*window).size() == before)
            ADD_FAILURE() << "no estimate was made by " << kind.Action;
        else
            made << QString::fromLatin1(kind.Action);
        if (QString::fromLatin1(kind.Action) == QStringLiteral("actSmetaAdd")) {
            // Its page is open: a few rates.
            if (auto *tabs = main.findChild<QTabBar *>(QStringLiteral("tc_main")))
                tabs->setCurrentIndex(1);
            Idle(20);
            if (TfrSmetaBase *frame = window->SmetaBaseFrame(); frame && window->ActivePage() == 2) {
                AddRate(*frame, QStringLiteral("П1-1-1"), QStringLiteral("300"));
                AddRate(*frame, QStringLiteral("П1-1-2"), QStringLiteral("1000"));
            } else {
                ADD_FAILURE() << "the form-2-П estimate did not open on its page";
            }
        }
    }
    for (const TWatchdog::TBox &b : Dog->Boxes)
        std::printf("  creation box: %s | %s\n", qPrintable(b.Command), qPrintable(b.Text));
    Dog->Boxes.clear();
    Dog->Begin(QStringLiteral("first save"));
    main.Action(QStringLiteral("actSmetaSave"))->trigger();
    Idle(20);
    Dog->End();
    const QStringList start = Totals(main);
    std::printf("  made: %s\n  totals: %s\n", qPrintable(made.join(QLatin1Char(' '))),
                qPrintable(start.join(QLatin1Char(' '))));

    // 3. The project window: the project node, each estimate node, each
    // estimate's page.
    const auto projectCommands = [&] { return WindowCommands(main); };
    WalkState(main, {QStringLiteral("project node"), [&] { return FocusNode(main, -1); }, projectCommands}, done, result);
    const int estimates = window ? EstimateNodes(*ProjectWindow(main)).size() : 0;
    for (int i = 0; i < estimates; ++i)
        WalkState(main, {QStringLiteral("estimate node %1").arg(i), [&, i] { return FocusNode(main, i); }, projectCommands},
             done, result);
    for (int i = 0; i < estimates; ++i) {
        if (!FocusEstimateLine(main, i) || ProjectWindow(main)->ActivePage() < 2)
            continue;
        WalkState(main, {QStringLiteral("estimate page %1").arg(i), [&, i] { return FocusEstimateLine(main, i); },
                    projectCommands},
             done, result);
    }

    // 4. The normative window.
    ShowStructure(main);
    main.Action(QStringLiteral("actOpenDB"))->trigger();
    Idle(100);
    QPointer<QMdiSubWindow> normSub;
    for (TMDIChild *c : main.Children())
        if (dynamic_cast<TfmEditDB *>(c))
            normSub = qobject_cast<QMdiSubWindow *>(c->parentWidget());
    if (!normSub) {
        ADD_FAILURE() << "the normative window did not open";
    } else {
        const auto arrange = [&] {
            if (!normSub)
                return false;
            main.MDIClient()->setActiveSubWindow(normSub);
            auto *base = dynamic_cast<TfmEditDB *>(normSub->widget());
            if (!base)
                return false;
            if (QTreeView *rates = base->findChild<QTreeView *>(QStringLiteral("dxRasc")); rates && rates->model()) {
                rates->setFocus();
                if (!rates->currentIndex().isValid() && rates->model()->rowCount() > 0)
                    rates->setCurrentIndex(rates->model()->index(0, 0));
            }
            return true;
        };
        WalkState(main, {QStringLiteral("normative window"), arrange, projectCommands}, done, result);
        if (normSub)
            normSub->close();
        Idle(20);
    }

    // 5. The project manager (over the open project). A command may close
    // it (opening a project does): it opens again and the walk goes on.
    // Agreeing there deletes the folder and the project the walk stands on;
    // the agreeing walk leaves the manager to the first.
    ShowStructure(main);
    for (int opening = 0; opening < 8 && !Agreeing; ++opening) {
        bool complete = false;
        bool shown = false;
        std::function<bool(QWidget *)> walkManager = [&](QWidget *d) {
            auto *m = dynamic_cast<TfmManagerProg *>(d);
            if (!m || shown)
                return false;
            shown = true;
            Dog->Keep(m);
            QPointer<QDialog> manager = m;
            auto *tree = m->findChild<QTreeWidget *>(QStringLiteral("tvFolders"));
            auto *grid = m->findChild<QTableView *>(QStringLiteral("dxManager"));
            const QSet<QWidget *> keptTop = {m};
            const auto folderFocus = [&] {
                if (!manager || !manager->isVisible() || !tree)
                    return false;
                if (QTreeWidgetItem *folder = NodeNamed(tree, FolderName); folder && tree->currentItem() != folder)
                    tree->setCurrentItem(folder);
                tree->setFocus();
                return true;
            };
            const auto projectFocus = [&] {
                if (!folderFocus() || !grid || grid->model()->rowCount() == 0)
                    return false;
                grid->setFocus();
                if (!grid->currentIndex().isValid())
                    grid->setCurrentIndex(grid->model()->index(0, TManagerProjectModel::colName));
                return true;
            };
            complete = Walk(main, {QStringLiteral("manager folder"), folderFocus, [&] {
                                       QList<QPointer<QAction>> all = BarCommands(m);
                                       all << PopupCommands(tree);
                                       return all;
                                   }},
                            done, result, keptTop) &&
                       Walk(main, {QStringLiteral("manager project"), projectFocus, [&] {
                                       QList<QPointer<QAction>> all = BarCommands(m);
                                       all << PopupCommands(grid);
                                       return all;
                                   }},
                            done, result, keptTop);
            if (manager) {
                Dog->Release(manager);
                if (manager->isVisible())
                    manager->reject();
            }
            return true;
        };
        Dog->Handler = walkManager;
        Dog->Begin(QStringLiteral("manager"));
        main.Action(QStringLiteral("actManagerProj"))->trigger();
        Idle(40);
        Dog->End();
        Dog->Handler = nullptr;
        if (!shown) {
            ADD_FAILURE() << "the project manager did not open";
            break;
        }
        if (complete)
            break;
    }

    // 5b. The consequence-class calculations in their calculator windows:
    // their commands walked as in the other windows (a command that closes
    // the window opens it again).
    {
        ShowStructure(main);
        const QModelIndexList nodes = EstimateNodes(*ProjectWindow(main));
        int calculations = 0;
        for (int i = 0; i < nodes.size(); ++i) {
            if (!FocusNode(main, i))
                continue;
            TSmetaDocument *smeta = ProjectWindow(main)->Frame()->getCurSmeta();
            if (!smeta || smeta->TypeSmeta != tdCategory)
                continue;
            ++calculations;
            for (int opening = 0; opening < 8; ++opening) {
                bool complete = false;
                bool shown = false;
                Dog->Handler = [&](QWidget *d) {
                    auto *calc = dynamic_cast<TfmBuildClassCalc *>(d);
                    if (!calc || shown)
                        return false;
                    shown = true;
                    Dog->Keep(calc);
                    QPointer<QDialog> window = calc;
                    const auto arrange = [&] {
                        if (!window || !window->isVisible())
                            return false;
                        // Each command starts from the objects' grid.
                        if (calc->State() != fsBrowse)
                            calc->acCancel->trigger();
                        Idle(2);
                        return window && window->isVisible() && calc->State() == fsBrowse;
                    };
                    complete = Walk(main, {QStringLiteral("calculator"), arrange, [&] { return BarCommands(calc); }},
                                    done, result, {calc});
                    if (window) {
                        Dog->Release(window);
                        if (window->isVisible())
                            window->reject();
                    }
                    return true;
                };
                FocusNode(main, i);
                Dog->Begin(QStringLiteral("calculator"));
                ProjectWindow(main)->Frame()->findChild<QAction *>(QStringLiteral("actOpenDoc"))->trigger();
                Idle(40);
                Dog->End();
                Dog->Handler = nullptr;
                if (!shown) {
                    ADD_FAILURE() << "the calculation did not open in its window";
                    break;
                }
                if (complete)
                    break;
            }
        }
        EXPECT_GT(calculations, 0) << "no consequence-class calculation was made";
    }

    // 6. The program answers; nothing a cancel left changed an amount.
    ShowStructure(main);
    window = ProjectWindow(main);
    ASSERT_NE(window, nullptr) << "the project window is gone after the walk";
    const QStringList after = Totals(main);
    EXPECT_EQ(after, start) << "the walk changed the amounts";
    for (const QString &c : result.Changed)
        ADD_FAILURE() << "the command changed amounts: " << c.toStdString();
    // The Ukrainian interface shows no text that was left in Russian.
    for (auto it = RussianTexts.cbegin(); it != RussianTexts.cend(); ++it)
        ADD_FAILURE() << "a text without its Ukrainian translation: \"" << it.key().toStdString() << "\" (in "
                      << it.value().toStdString() << ")";
    for (const QString &c : result.MarkedSilently) {
        bool allowed = false;
        for (const TSkipped &m : MarkedAllowed)
            allowed = allowed || c.endsWith(QStringLiteral(" / ") + QString::fromUtf8(m.Name));
        if (!allowed)
            ADD_FAILURE() << "the command marked the project changed but showed nothing: " << c.toStdString();
    }
    for (const QString &c : result.DidNothing) {
        bool allowed = false;
        for (const TSkipped &m : NothingAllowed) {
            const QString name = QString::fromUtf8(m.Name);
            allowed = allowed || c.endsWith(name.contains(QLatin1Char('/')) ? name : QStringLiteral(" / ") + name);
        }
        if (!allowed)
            ADD_FAILURE() << "the command is enabled but did nothing a user could see: " << c.toStdString();
    }
    for (const TWatchdog::TBox &b : Dog->Boxes)
        if (b.Untitled)
            ADD_FAILURE() << "a window without a title: " << b.Command.toStdString() << " | " << b.Text.toStdString();
    for (const TWatchdog::TBox &b : Dog->Boxes) {
        if (Agreeing)
            break; // an agreeing answer may well end in a refusal
        bool allowed = false;
        for (const TSkipped &e : AllowedErrors)
            allowed = allowed || b.Text.contains(Tr(QString::fromUtf8(e.Name))) ||
                      b.Text.contains(QString::fromUtf8(e.Name));
        if (b.Error && !allowed)
            ADD_FAILURE() << "an error box: " << b.Command.toStdString() << " | " << b.Text.toStdString();
        else
            std::printf("  box: %s | %s\n", qPrintable(b.Command), qPrintable(b.Text.left(160)));
    }
    QStringList distinct(done.begin(), done.end());
    distinct.sort();
    std::printf("  %d commands triggered (%d distinct): %s\n", int(Triggered.size()), int(distinct.size()),
                qPrintable(distinct.join(QLatin1Char(' '))));
    // A walk that reaches the commands at all reaches this many.
    // The agreeing walk leaves the project manager out.
    EXPECT_GT(distinct.size(), Agreeing ? 70 : 100);
    for (const char *name : {"actSmetaSave", "actPrint", "actRascDelete", "actCut", "actPaste", "actOpenDB",
                             "actDocKoefSel"})
        EXPECT_TRUE(done.contains(QString::fromLatin1(name))) << name << " was never triggered";
    if (Agreeing)
        return;
    EXPECT_TRUE(done.contains(QStringLiteral("actProjectDelete"))) << "actProjectDelete was never triggered";

    // 7. Saved, closed, opened again: the same amounts.
    const QString guid = window->ProjectGuid();
    Dog->Begin(QStringLiteral("save"));
    main.Action(QStringLiteral("actSmetaSave"))->trigger();
    Idle(20);
    Dog->End();
    window = ProjectWindow(main);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->Project()->StateDoc, 2) << "the project still counts as changed after saving";
    const int boxes = Dog->Boxes.size();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        sub->close();
    Idle(20);
    EXPECT_EQ(Dog->Boxes.size(), boxes) << "closing the saved project asked a question";
    ASSERT_EQ(ProjectWindow(main), nullptr) << "the project window did not close";
    Dog->Pause();
    OpenFromManager(main, guid);
    Idle(20);
    window = ProjectWindow(main);
    ASSERT_NE(window, nullptr) << "the project did not open again";
    ShowStructure(main);
    EXPECT_EQ(Totals(main), start) << "the reopened project differs";
}

int RunWalk(int argc, char **argv)
{
    return RunProgram(argc, argv, [](TMainForm &main) {
        // What the commands open goes to the recorder while the road runs.
        TUrlRecorder urls;
        OpenedUrls = &urls;
        Road(main);
        OpenedUrls = nullptr;
    });
}

// Stubs of the programs the commands start: they end at once.
void PutStubsOnPath(const QString &folder)
{
    const QString bin = QDir(folder).filePath(QStringLiteral("stub-bin"));
    QDir().mkpath(bin);
    for (const char *name : {"xdg-open", "xdg-email", "x-www-browser", "sensible-browser", "firefox", "gio",
                             "kde-open", "gnome-open", "exo-open"}) {
        QFile f(QDir(bin).filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
    qputenv("BROWSER", QFile::encodeName(QDir(bin).filePath(QStringLiteral("xdg-open"))));
}

} // namespace

TEST(EveryCommand, NoCommandCrashesHangsOrLosesData)
{
    // BORVINA_WALK_AGREE: the second walk, answering "Да" and "OK".
    Agreeing = qEnvironmentVariableIsSet("BORVINA_WALK_AGREE");
    TScenarioMachine machine;
    const QString error = machine.Install();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    PutStubsOnPath(machine.Folder());
    QByteArray program("scenario_every_command");
    char local[] = "/LOCAL";
    char *argv[] = {program.data(), local, nullptr};
    EXPECT_EQ(RunWalk(2, argv), 0);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

