// Every command a user can reach in the main program with no document
// window open, triggered and cancelled, on a fresh machine with the service
// running (ScenarioHarness.h), after a performer and an organisation were
// made through their windows: the menus, tool bars and pop-up menus of the
// main window, and those of every window and dialog they open, on every
// page of their tab bars, each with a row focused where a list has rows. A watchdog answers every dialog and
// message box that appears with its cancel (never "Да"), walking the
// commands of each dialog first, nested ones too.
//
// Afterwards the program still answers, the databases hold what they held
// before the walk (a cancelled command changes nothing), the service still
// answers a client request, and no message box appeared that a cancel
// should not cause.
//
// The project manager, the project window, the estimate editor and the
// normative window have walks of their own and are left out here.

#include "GuiTestSupport.h"
#include "IBDatabase.h"
#include "IBSQL.h"
#include "ScenarioHarness.h"
#include "ScenarioProgram.h"
#include "UMainForm.h"
#include "UServiceClient.h"
#include "Translation.h"
#include "UStartup.h"
#include "fmQVMessageBoxU.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <typeinfo>
#include <utility>

namespace {

QByteArray ProgramPath;

// Commands left out of the walk, each with the reason. A name is a pattern
// of the command's path: the window ("main" for the main window), "/" and
// the action's objectName.
struct TSkipped {
    const char *Name;
    const char *Reason;
};
const TSkipped Skipped[] = {
    {"main/actExit", "ends the program"},
    {"main/actManagerProj", "opens the project manager: walked with the project windows"},
    {"main/actWizardSmetaCreate", "creates a project and opens its window: walked with the project windows"},
    {"main/mmLastProj\\d+", "opens a project in its window: walked with the project windows"},
    {"main/actOpenDB", "opens the normative window: walked with the normative window"},
    {"main/N185", "rewrites the rates of book 0ЭС1 in place: a repair, tested on its own"},
    {"main/actExplorer", "starts the desktop's file manager"},
    {"main/actAskDeveloper", "starts the desktop's e-mail program"},
    {"main/actSite", "starts the web browser"},
    {"main/actUpdatesPage", "starts the web browser"},
    {"main/actQuickStart", "starts the desktop's PDF viewer"},
    {"main/actHelp", "starts the desktop's help viewer"},
    {"main/mmHelpDoc\\d+", "opens a help document in the desktop's viewer"},
};

QString SkipReason(const QString &command)
{
    for (const TSkipped &s : Skipped)
        if (QRegularExpression(QStringLiteral("^(%1)$").arg(QString::fromLatin1(s.Name))).match(command).hasMatch())
            return QString::fromUtf8(s.Reason);
    return {};
}

// Texts of message boxes that the walk may meet without a fault: the
// questions that a cancelled command asks.
const char *const ExpectedBoxes[] = {
    // Questions before a delete, answered "Ні" (in the interface's
    // language: a Russian text here lacks its translation).
    "^Ви дійсно бажаєте видалити .*\\?$",
    // "Що нового?" on a machine where no notes of this version were put.
    "^Опис змін цієї версії не знайдено\\.",
    // The e-document commands of a user without an access token say where
    // to enter one (a fresh machine has none).
    "^Для налаштування доступу до сервісу \"Вчасно\" .*",
    // A list's "Відмінити" after its "Додати" asks about the row begun,
    // answered "Ні".
    "^Зберегти зміни\\?$",
};

bool ExpectedBox(const QString &text)
{
    for (const char *pattern : ExpectedBoxes)
        if (QRegularExpression(QString::fromUtf8(pattern)).match(text.trimmed()).hasMatch())
            return true;
    return false;
}

// Commands that close the window they belong to: tried last in the window.
bool ClosesWindow(const QAction *action)
{
    static const QRegularExpression names(QStringLiteral("^act(Exit|Close|Apply|Ok|OK|Save|Choose)$"));
    return names.match(action->objectName()).hasMatch();
}

// The content of every table of a database, a text per table.
std::map<QString, QString> Snapshot(const QString &file)
{
    std::map<QString, QString> tables;
    TIBDatabase db;
    db.SetDatabaseName(file);
    db.SetAccount(DefaultIBAccount());
    db.Open();
    QStringList names;
    {
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
        for (q.ExecQuery(); !q.Eof(); q.Next())
            names << q.Fields(0).AsString().trimmed();
    }
    static const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    for (const QString &name : names) {
        // Names from the database's own catalogue (dialect 1 has no quoted
        // names); a name of another form would not be read.
        if (!plainName.match(name).hasMatch()) {
            tables[name] = QStringLiteral("<not read>");
            continue;
        }
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("SELECT * FROM %1").arg(name));
        QStringList rows;
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            QStringList row;
            for (int i = 0; i < q.FieldCount(); ++i) {
                QString value = q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString();
                // Binary blobs (a user's options) as hex.
                if (value.contains(QChar(0)))
                    value = QStringLiteral("0x") + QString::fromLatin1(q.Fields(i).AsBytes().toHex());
                row << q.Fields(i).Name() + QLatin1Char('=') + value;
            }
            rows << row.join(QLatin1Char('|'));
        }
        rows.sort();
        tables[name] = rows.join(QLatin1Char('\n'));
    }
    db.DefaultTransaction().Commit();
    db.Close();
    return tables;
}

// The tables whose content differs, with the first differing rows.
QStringList Differences(const std::map<QString, QString> &before, const std::map<QString, QString> &after)
{
    QStringList out;
    std::map<QString, QString> all = before;
    all.insert(after.begin(), after.end());
    for (const auto &[name, _] : all) {
        const auto b = before.find(name);
        const auto a = after.find(name);
        const QString was = b == before.end() ? QStringLiteral("<no table>") : b->second;
        const QString is = a == after.end() ? QStringLiteral("<no table>") : a->second;
        if (was == is)
            continue;
        QStringList wasRows = was.split(QLatin1Char('\n'));
        QStringList isRows = is.split(QLatin1Char('\n'));
        QStringList gone, come;
        for (const QString &r : wasRows)
            if (!isRows.contains(r))
                gone << r;
        for (const QString &r : isRows)
            if (!wasRows.contains(r))
                come << r;
        // A row that changed shows the columns that changed.
        QStringList lines;
        for (const QString &g : gone) {
            const QStringList was = g.split(QLatin1Char('|'));
            const auto same = std::find_if(come.begin(), come.end(), [&](const QString &c) {
                return c.section(QLatin1Char('|'), 0, 0) == was.value(0);
            });
            if (same == come.end()) {
                lines << QStringLiteral("  gone: ") + g.left(300);
                continue;
            }
            const QStringList is = same->split(QLatin1Char('|'));
            for (int i = 0; i < std::max(was.size(), is.size()); ++i)
                if (was.value(i) != is.value(i))
                    lines << QStringLiteral("  ") + was.value(0) + QStringLiteral(": ") + was.value(i).left(2000)
                                 + QStringLiteral("  ->  ") + is.value(i).left(2000);
            come.erase(same);
        }
        for (const QString &c : come)
            lines << QStringLiteral("  came: ") + c.left(300);
        out << name + QStringLiteral(":\n") + lines.join(QLatin1Char('\n'));
    }
    return out;
}

// The class of a window as the program made it (its classes have no meta
// object of their own, so the dynamic type is asked).
QString ClassName(const QWidget *w)
{
    int status = 0;
    char *name = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
    const QString out = QString::fromLatin1(status == 0 && name ? name : typeid(*w).name());
    std::free(name);
    return out;
}

// The walk: every command reachable in a window, with a watchdog that walks
// and cancels each dialog that a command opens.
class TCommandWalk {
public:
    QStringList Triggered;
    QStringList SkippedSeen;
    QStringList Boxes;
    QStringList Windows;
    // Commands that opened a document window.
    QStringList Opened;
    QStringList Problems;

    void Walk(QWidget *window, const QString &path, int depth)
    {
        QSet<QAction *> done;
        QSet<QString> doneFly;
        // Menus that fill themselves anew delete their old entries.
        QList<QPointer<QAction>> last;
        // The window as it opened, then each other page of its tab bars.
        QList<QPair<QPointer<QTabBar>, int>> views{{nullptr, -1}};
        for (QTabBar *bar : window->findChildren<QTabBar *>())
            if (bar->isVisible())
                for (int i = 0; i < bar->count(); ++i)
                    if (bar->isTabVisible(i) && bar->isTabEnabled(i) && i != bar->currentIndex())
                        views.append({bar, i});
        for (const auto &[bar, index] : views) {
            if (index >= 0) {
                if (!bar || !bar->isVisible())
                    continue;
                const QString page = path + QStringLiteral("/page \"") + bar->tabText(index) + QLatin1Char('"');
                Guarded([&] { bar->setCurrentIndex(index); }, page, depth);
                Idle();
                if (!window->isVisible())
                    return;
            }
            // Commands can show or enable others: the page is walked until
            // a round finds nothing new.
            for (int round = 0; round < 3; ++round) {
                bool any = false;
                QList<QPointer<QAction>> reachable;
                for (QAction *action : Reachable(window))
                    reachable << action;
                for (const QPointer<QAction> &action : reachable) {
                    if (!action || done.contains(action))
                        continue;
                    if (ClosesWindow(action)) {
                        if (!last.contains(action))
                            last << action;
                        continue;
                    }
                    // A command disabled here may be enabled on another page.
                    if (!Fire(window, action, path, depth))
                        continue;
                    done.insert(action);
                    any = true;
                    if (!window->isVisible())
                        return;
                }
                if (!any)
                    break;
            }
            QSet<QString> flown;
            const QList<TFlyEntry> entries = std::exchange(FFlyEntries, {});
            for (const TFlyEntry &entry : entries) {
                const QString key = QString::number(quintptr(entry.Widget.data())) + entry.Text;
                if (flown.contains(key) || doneFly.contains(key))
                    continue;
                flown.insert(key);
                doneFly.insert(key);
                FireFlyEntry(entry, path, depth);
                if (!window->isVisible())
                    return;
            }
        }
        // The commands that close the window come last.
        for (const QPointer<QAction> &action : last) {
            if (!action)
                continue;
            Fire(window, action, path, depth);
            if (!window->isVisible())
                return;
        }
    }

    // Runs `work` under a watchdog: a modal window that appears is walked
    // (up to a depth) and closed with its cancel; one that will not close
    // is a fault.
    void Guarded(const std::function<void()> &work, const QString &path, int depth)
    {
        const QList<QWidget *> before = QApplication::topLevelWidgets();
        const int documents = DocumentCount();
        // Only the innermost watchdog acts: the outer ones wait for it.
        const int level = ++FLevel;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(20);
        bool reported = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (level != FLevel)
                return;
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && !FUnder.contains(modal) && modal->isVisible()) {
                poll.stop();
                Handle(modal, path, depth);
                clock.restart();
                poll.start();
                return;
            }
            if (clock.elapsed() > 15000 && !reported) {
                reported = true;
                Problems << path + QStringLiteral(": no answer within 15 s");
            }
        });
        poll.start();
        work();
        poll.stop();
        --FLevel;
        if (DocumentCount() > documents)
            Opened << path;
        // Windows a command opened without waiting for them.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && !qobject_cast<QMenu *>(w) && !FUnder.contains(w)) {
                Handle(w, path, depth);
            }
    }

private:
    QList<QWidget *> FUnder;

    static int DocumentCount()
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += int(w->findChildren<QMdiSubWindow *>().size());
        return n;
    }
    int FLevel = 0;

    // Triggers the command as a user does; false when it is not there to
    // be clicked (hidden or disabled).
    bool Fire(QWidget *window, QAction *action, const QString &path, int depth)
    {
        // The window idled after the last command already.
        if (!action->isVisible() || !action->isEnabled())
            return false;
        // The user's click comes after the window has idled.
        Idle();
        FocusFirstRows(window);
        if (!action->isEnabled())
            return false;
        const QString name = path + QLatin1Char('/') + ActionName(action);
        const QString reason = SkipReason(name);
        if (!reason.isEmpty()) {
            if (!SkippedSeen.contains(name))
                SkippedSeen << name + QStringLiteral(" (") + reason + QLatin1Char(')');
            return true;
        }
        Triggered << name;
        QPointer<QAction> guard(action);
        Guarded([&] {
            if (guard)
                guard->trigger();
        }, name, depth);
        Idle();
        // A command that began an edit of a row (a list's "Добавить") is
        // undone as the user undoes it, with the list's "Отменить".
        if (!window->isVisible())
            return true;
        for (QAction *cancel : window->findChildren<QAction *>(QStringLiteral("actCancel")))
            if (cancel->isEnabled() && cancel != action) {
                Triggered << name + QStringLiteral(" + actCancel");
                Guarded([&] { cancel->trigger(); }, name + QStringLiteral(" + actCancel"), depth);
                Idle();
            }
        return true;
    }

    // The action's name; an action without one is named by its text, or by
    // its place among the window's actions.
    static QString ActionName(const QAction *action)
    {
        if (!action->objectName().isEmpty())
            return action->objectName();
        QString text = action->text();
        text.remove(QLatin1Char('&'));
        if (!text.isEmpty())
            return QLatin1Char('"') + text + QLatin1Char('"');
        const QObject *owner = action->parent();
        const QString ownerName = !owner ? QString()
                                  : owner->objectName().isEmpty() && owner->isWidgetType()
                                      ? ClassName(static_cast<const QWidget *>(owner))
                                      : owner->objectName();
        return QStringLiteral("<%1 of %2>").arg(action->toolTip(), ownerName);
    }

    // A row focused in every list of the window that has rows.
    static void FocusFirstRows(QWidget *window)
    {
        for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
            if (!view->isVisible() || !view->model() || view->model()->rowCount() == 0)
                continue;
            if (!view->currentIndex().isValid())
                view->setCurrentIndex(view->model()->index(0, 0));
        }
    }

    // The commands a user reaches in the window: its menu bar, its visible
    // tool bars and tool buttons, the pop-up menus of its visible widgets.
    QList<QAction *> Reachable(QWidget *window)
    {
        QList<QAction *> out;
        QSet<QMenu *> seenMenus;
        std::function<void(const QList<QAction *> &)> add;
        const auto addMenu = [&](QMenu *menu) {
            if (!menu || seenMenus.contains(menu))
                return;
            seenMenus.insert(menu);
            // A menu fills itself as it opens.
            emit menu->aboutToShow();
            add(menu->actions());
        };
        add = [&](const QList<QAction *> &actions) {
            for (QAction *a : actions) {
                // Separators, and the fields and labels a tool bar holds.
                if (a->isSeparator() || !a->isVisible() || qobject_cast<QWidgetAction *>(a))
                    continue;
                if (a->menu()) {
                    // A disabled menu opens nothing.
                    if (a->isEnabled())
                        addMenu(a->menu());
                    continue;
                }
                if (!out.contains(a))
                    out << a;
            }
        };
        for (QMenuBar *bar : window->findChildren<QMenuBar *>())
            if (bar->isVisible() || bar->parentWidget() == window)
                add(bar->actions());
        for (QToolBar *tb : window->findChildren<QToolBar *>())
            if (tb->isVisible())
                add(tb->actions());
        for (QToolButton *b : window->findChildren<QToolButton *>())
            if (b->isVisible()) {
                if (b->defaultAction())
                    add({b->defaultAction()});
                addMenu(b->menu());
            }
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->isVisible())
                continue;
            if (w->contextMenuPolicy() == Qt::ActionsContextMenu)
                add(w->actions());
            else if (w->contextMenuPolicy() == Qt::CustomContextMenu)
                for (const auto &[menu, entries] : PopupOf(w)) {
                    if (menu)
                        addMenu(menu);
                    else // made as it pops up, and gone again
                        for (int i = 0; i < entries.size(); ++i)
                            FFlyEntries.append({w, i, entries[i]});
                }
        }
        return out;
    }

    // The menus a widget pops up on a right click (with its first row
    // focused), with the texts of their entries.
    QList<QPair<QPointer<QMenu>, QStringList>> PopupOf(QWidget *w)
    {
        QList<QPair<QPointer<QMenu>, QStringList>> menus;
        const auto take = [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QStringList texts;
            for (QAction *a : menu->actions())
                texts << (a->isSeparator() || !a->isVisible() || !a->isEnabled() || a->menu() ? QString()
                                                                                             : a->text());
            menus.append({menu, texts});
            menu->close();
        };
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, take);
        poll.start();
        emit w->customContextMenuRequested(PopupPoint(w));
        ProcessEvents();
        poll.stop();
        take();
        return menus;
    }

    static QPoint PopupPoint(QWidget *w)
    {
        if (auto *view = qobject_cast<QAbstractItemView *>(w->parentWidget()); view && view->viewport() == w)
            if (view->currentIndex().isValid())
                return view->visualRect(view->currentIndex()).center();
        return {w->width() / 2, w->height() / 2};
    }

    // An entry of a menu that is made as it pops up: chosen from the menu
    // popped up once more, as a user chooses it.
    struct TFlyEntry {
        QPointer<QWidget> Widget;
        int Index;
        QString Text;
    };
    QList<TFlyEntry> FFlyEntries;

    void FireFlyEntry(const TFlyEntry &entry, const QString &path, int depth)
    {
        if (!entry.Widget || !entry.Widget->isVisible() || entry.Text.isEmpty())
            return;
        const QString name = path + QStringLiteral("/\"") + QString(entry.Text).remove(QLatin1Char('&'))
                             + QLatin1Char('"');
        if (const QString reason = SkipReason(name); !reason.isEmpty()) {
            SkippedSeen << name + QStringLiteral(" (") + reason + QLatin1Char(')');
            return;
        }
        Triggered << name;
        bool chosen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || chosen)
                return;
            chosen = true;
            poll.stop();
            QPointer<QAction> action = menu->actions().value(entry.Index);
            menu->hide();
            if (action && action->text() == entry.Text && action->isEnabled())
                Guarded([&] {
                    if (action)
                        action->trigger();
                }, name, depth);
            else
                Problems << name + QStringLiteral(": the entry is no longer in its menu");
        });
        poll.start();
        emit entry.Widget->customContextMenuRequested(PopupPoint(entry.Widget));
        ProcessEvents();
        poll.stop();
        Idle();
    }

    // A window that a command opened: a message box is answered with its
    // cancel, a dialog is walked, then closed as Escape closes it.
    void Handle(QWidget *w, const QString &path, int depth)
    {
        QPointer<QWidget> guard(w);
        // The desktop would show such a window with no caption of its own.
        if (w->windowTitle().trimmed().isEmpty())
            Problems << path + QStringLiteral(": a window without a title (") + ClassName(w) + QLatin1Char(')');
        if (auto *box = dynamic_cast<TfmQVMessageBox *>(w)) {
            Boxes << path + QStringLiteral(": ") + BoxText(box).simplified();
            AnswerCancel(box);
        } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
            Boxes << path + QStringLiteral(": ") + box->text().simplified();
            QAbstractButton *cancel = box->escapeButton();
            if (cancel)
                cancel->click();
            else
                box->reject();
        } else {
            const QString name = path + QStringLiteral(" > ") + (w->objectName().isEmpty() ? ClassName(w)
                                                                                              : w->objectName());
            Windows << name;
            // Qt's own dialogs (file, colour, input) are only cancelled.
            const bool ours = !ClassName(w).startsWith(QLatin1Char('Q'));
            if (ours && depth < 4) {
                FUnder << w;
                Walk(w, name, depth + 1);
                FUnder.removeAll(w);
            }
            if (guard && guard->isVisible()) {
                FUnder << w;
                Guarded([&] {
                    if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
                        dialog->reject();
                    else if (guard)
                        guard->close();
                }, name + QStringLiteral(" (Escape)"), depth + 1);
                FUnder.removeAll(w);
            }
        }
        Idle(10);
        if (guard && guard->isVisible()) {
            Problems << path + QStringLiteral(": the window \"") + guard->windowTitle()
                            + QStringLiteral("\" does not close on its cancel");
            guard->hide();
        }
    }

    static void AnswerCancel(QWidget *box)
    {
        // A user who changes his mind drops what he began: the closing
        // question of an edit is answered "Ні", the rest with their cancel.
        const bool closing = BoxText(box) == Tr(QStringLiteral("Сохранить изменения?"));
        const QList<int> answers = closing ? QList<int>{IDNO} : QList<int>{IDCANCEL, IDNO, IDABORT, IDOK};
        for (int answer : answers) {
            for (QPushButton *button : box->findChildren<QPushButton *>())
                if (button->isVisible() && button->property("tag").toInt() == answer) {
                    button->click();
                    return;
                }
        }
        box->close();
    }
};

const QString Position = QStringLiteral("Інженер-кошторисник");
const QString Organisation = QStringLiteral("ТОВ «Проектбуд»");

// The data the walk works on, made through the windows: a performer of
// the user's own list and a named organisation (the lists then have rows
// for their commands, deletes included).
void MakeData(TMainForm &main)
{
    WithModal([&] { main.Action(QStringLiteral("actIspolBase"))->trigger(); },
              [&](QWidget *list) {
                  // The user's own performers: the list enables its commands as it idles.
                  FindByName<QTabBar>(list, QStringLiteral("tcIspols"))->setCurrentIndex(1);
                  Idle(200);
                  WithModalOver(list, [&] { FindByName<QAction>(list, QStringLiteral("actAdd"))->trigger(); },
                                [&](QWidget *position) {
                                    FindByName<QLineEdit>(position, QStringLiteral("edDolgnost"))
                                        ->setText(QStringLiteral("Инженер-сметчик"));
                                    FindByName<QLineEdit>(position, QStringLiteral("edDolgnostUa"))->setText(Position);
                                    FindByName<QPushButton>(position, QStringLiteral("btApply"))->click();
                                });
                  auto *rows = FindByName<QTreeWidget>(list, QStringLiteral("dxIspols"));
                  EXPECT_FALSE(rows->findItems(Position, Qt::MatchContains | Qt::MatchRecursive, 0).isEmpty()
                               && rows->findItems(Position, Qt::MatchContains | Qt::MatchRecursive, 1).isEmpty())
                      << "the new performer is not in the list";
                  FindByName<QAction>(list, QStringLiteral("actExit"))->trigger();
              });
    WithModal([&] { main.Action(QStringLiteral("actCompany"))->trigger(); },
              [&](QWidget *list) {
                  FindByName<QAction>(list, QStringLiteral("actAdd"))->trigger();
                  ProcessEvents();
                  auto *grid = FindByName<QTableView>(list, QStringLiteral("grOrg"));
                  QLineEdit *editor = nullptr;
                  for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
                      if (e->isVisible())
                          editor = e;
                  ASSERT_NE(editor, nullptr) << "the new organisation opens no editor for its name";
                  editor->setText(Organisation);
                  FindByName<QAction>(list, QStringLiteral("actSave"))->trigger();
                  ProcessEvents();
                  FindByName<QAction>(list, QStringLiteral("actExit"))->trigger();
              });
}

void Road(TMainForm &main, const TDatabaseSet &databases, TUrlRecorder &urls)
{
    EXPECT_EQ(main.Core().CurrentUser.CurUserGui, QStringLiteral("АДМИНИСТРАТОР"));
    ASSERT_TRUE(main.Children().isEmpty());
    Idle();
    MakeData(main);
    if (::testing::Test::HasFailure())
        return;

    const auto users = Snapshot(databases.Users);
    const auto projects = Snapshot(databases.Projects);
    const auto company = projects.find(QStringLiteral("COMPANY"));
    ASSERT_TRUE(company != projects.end() && company->second.contains(Organisation))
        << "the new organisation is not stored";
    const auto normative = Snapshot(databases.Normative);

    TCommandWalk walk;
    QElapsedTimer clock;
    clock.start();
    walk.Guarded([&] { walk.Walk(&main, QStringLiteral("main"), 0); }, QStringLiteral("main"), 0);
    const qint64 walked = clock.elapsed();

    // The program still answers: its event loop runs a timer at once.
    bool answered = false;
    QTimer::singleShot(0, &main, [&] { answered = true; });
    Idle(50);
    EXPECT_TRUE(answered) << "the program does not answer after the walk";
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a window stays open after the walk";
    EXPECT_EQ(main.Core().CurrentUser.CurUserGui, QStringLiteral("АДМИНИСТРАТОР"));
    EXPECT_TRUE(main.Children().isEmpty())
        << "commands opened a document window: " << walk.Opened.join(QStringLiteral(", ")).toStdString();
    // The service still answers this workstation.
    ASSERT_NE(MYCli, nullptr);
    EXPECT_TRUE(TestOfConnectedServer(*MYCli, ComputerNameForServer)) << "the service does not answer after the walk";

    for (const auto &[name, before] :
         {std::pair{"users", &users}, std::pair{"projects", &projects}, std::pair{"normative", &normative}}) {
        const QString file = QString::fromLatin1(name) == QStringLiteral("users") ? databases.Users
                             : QString::fromLatin1(name) == QStringLiteral("projects") ? databases.Projects
                                                                                        : databases.Normative;
        const QStringList changed = Differences(*before, Snapshot(file));
        EXPECT_TRUE(changed.isEmpty()) << "the walk changed the " << name << " database:\n"
                                       << changed.join(QLatin1Char('\n')).toStdString();
    }

    for (const QString &box : walk.Boxes) {
        const QString text = box.section(QStringLiteral(": "), 1);
        EXPECT_TRUE(ExpectedBox(text)) << "unexpected message: " << box.toStdString();
    }
    EXPECT_TRUE(walk.Problems.isEmpty()) << walk.Problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(urls.Urls.isEmpty()) << "commands asked the desktop to start a program: "
                                     << urls.Urls.join(QStringLiteral(", ")).toStdString();

    // The walk reached the windows of the menus.
    for (const char *command : {"main/actSettings", "main/actIspolBase", "main/actKoefDB", "main/actCompany",
                                "main/actFavoritesEdit", "main/actWhatsNew", "main/actAbout2", "main/actStartScreen",
                                "main/actLogOff", "main/actRussian", "main/actUkrainian"})
        EXPECT_TRUE(walk.Triggered.contains(QString::fromLatin1(command))) << command << " was not triggered";

    std::cout << "Walked in " << walked << " ms; triggered " << walk.Triggered.size() << " commands:\n  "
              << walk.Triggered.join(QStringLiteral("\n  ")).toStdString() << "\nskipped:\n  "
              << walk.SkippedSeen.join(QStringLiteral("\n  ")).toStdString() << "\nwindows:\n  " << walk.Windows.join(QStringLiteral("\n  ")).toStdString() << "\nmessages:\n  "
              << walk.Boxes.join(QStringLiteral("\n  ")).toStdString() << std::endl;
}

} // namespace

TEST(MainEveryCommand, NoDocumentWindowCommandsCancelCleanly)
{
    TScenarioMachine machine;
    const QString error = machine.Install();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QByteArray program = ProgramPath;
    char local[] = "/LOCAL";
    char *argv[] = {program.data(), local, nullptr};
    const TDatabaseSet databases = machine.Databases();
    const int rc = RunProgram(2, argv, [&](TMainForm &main) {
        // The outside programs the commands ask the desktop for.
        TUrlRecorder urls;
        try {
            Road(main, databases, urls);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the walk ended with: " << e.what();
        }
    });
    EXPECT_EQ(rc, 0);
}

int main(int argc, char **argv)
{
    ProgramPath = argv[0];
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

