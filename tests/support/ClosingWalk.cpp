/*
 * Walks a window's commands, opens the modal windows they lead to, types a value into their fields
 * and tries the ways out, to find where an unsaved edit is lost without a question. Triggers put
 * into the test databases refuse writes while the refusal is on, so a save can be made to fail and
 * the window watched for keeping the edit and telling the reason. Timers do the work inside the
 * modal loops that block the triggering call. The list of windows the walk stands in is shared by
 * the parts, so that an answerer leaves those windows alone. Install has to run on the files
 * before a refusal is switched on.
 */
#include "ClosingWalk.h"

#include "GuiTestSupport.h"
#include "IBDatabase.h"
#include "IBSQL.h"
#include "TestDatabases.h"
#include "fmQVMessageBoxU.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest/QTest>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace {

// This goes into an SQL literal between single quotes, so it must hold no apostrophe. Box texts
// are put through simplified() before they are searched for it, so it must hold no double spaces
// or line breaks either.
const QString ReasonText = QStringLiteral("refused by the closing walk");

void Idle(int rounds = 4)
{
    // Handling one event can post another, as a closing editor does when it hands its text on, so
    // a single pass would leave work undone.
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

// The program's own box and Qt's are both boxes here; other modal windows are treated as forms.
bool IsBox(const QWidget *w) { return dynamic_cast<const TfmQVMessageBox *>(w) || qobject_cast<const QMessageBox *>(w); }

QString BoxTextOf(QWidget *w)
{
    if (auto *mb = qobject_cast<QMessageBox *>(w))
        return mb->text();
    return BoxText(w);
}

// The button of the box that gives the result; none when it has none.
QAbstractButton *BoxButton(QWidget *box, int result)
{
    if (auto *mb = qobject_cast<QMessageBox *>(box)) {
        // A result other than Yes, No or OK is looked up as Cancel.
        const QMessageBox::StandardButton wanted = result == IDYES   ? QMessageBox::Yes
                                                   : result == IDNO  ? QMessageBox::No
                                                   : result == IDOK  ? QMessageBox::Ok
                                                                     : QMessageBox::Cancel;
        return mb->button(wanted);
    }
    // The program's box marks its buttons with a "tag" property that holds the result. Hidden
    // buttons are passed over, so a box that keeps unused buttons hidden is not taken for a
    // question.
    for (QPushButton *b : box->findChildren<QPushButton *>())
        if (b->isVisible() && b->property("tag").toInt() == result)
            return b;
    return nullptr;
}

// A question about leaving with changes: a box with Yes and No.
bool IsQuestion(QWidget *box) { return BoxButton(box, IDYES) && BoxButton(box, IDNO); }

// The fields a user types into, in the order the walk tries them: the
// editable cells of the lists first (a few columns of each), then the text
// fields. A field in a list is its view with a cell, found again by the
// rows that lead to it and its column (a list read again has new indexes);
// a text field is its widget.
} // namespace

struct TWalkField {
    QWidget *Widget = nullptr;
    // Row numbers from the top level down to the cell's own row; empty for a text field, whose
    // Column stays -1.
    QList<int> Rows;
    int Column = -1;
};

namespace {

QList<int> RowsOf(QModelIndex index)
{
    // Climbs from the cell to the top level and puts each row in front: the third child of the
    // second top row gives {1, 2}.
    QList<int> rows;
    for (; index.isValid(); index = index.parent())
        rows.prepend(index.row());
    return rows;
}

QModelIndex IndexAt(const QAbstractItemModel *m, const QList<int> &rows, int column)
{
    QModelIndex index;
    for (int i = 0; i < rows.size(); ++i) {
        // Parents are taken in column 0, where tree models hang their children, and the wanted
        // column is used for the last step alone. For {1, 2} and column 4 this goes to row 1,
        // column 0, then to its child in row 2, column 4. An empty list gives an invalid index.
        index = m->index(rows[i], i + 1 == rows.size() ? column : 0, index);
        if (!index.isValid())
            return {};
    }
    return index;
}

QList<TWalkField> Fields(QWidget *window)
{
    QList<TWalkField> fields;
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        // isAncestorOf is false across a window border, so lists of other windows that are
        // children of this one are left out, though findChildren returns them.
        if (!view->isVisible() || !view->isEnabled() || !view->model() || !window->isAncestorOf(view))
            continue;
        QAbstractItemModel *m = view->model();
        QSet<int> columns;
        // Looks at the first five top rows and takes up to three columns of a list. The limits
        // keep the walk short, since a field costs several openings of the window.
        for (int r = 0; r < std::min(m->rowCount(), 5) && columns.size() < 3; ++r)
            for (int c = 0; c < m->columnCount() && columns.size() < 3; ++c) {
                const QModelIndex i = m->index(r, c);
                // A column is taken once, in the first row where it can be edited and is in view:
                // if column 2 is editable in rows 0 and 1, row 0 stands for it.
                if (columns.contains(c) || !(m->flags(i) & Qt::ItemIsEditable) || view->visualRect(i).isEmpty())
                    continue;
                fields << TWalkField{view, {r}, c};
                columns.insert(c);
            }
    }
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled() || !window->isAncestorOf(w))
            continue;
        // Parts of other controls: a list's cell editor, a spin box's or
        // a combo box's own line.
        bool part = false;
        // Looks through the parents up to the window, because an inner line edit may sit several
        // levels below the control it belongs to.
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            part = part || qobject_cast<QAbstractItemView *>(p) || qobject_cast<QAbstractSpinBox *>(p) ||
                   qobject_cast<QComboBox *>(p);
        if (part)
            continue;
        // Read-only fields are left out, as typing into them would change nothing and the walk
        // would take that for a lost edit.
        if (auto *e = qobject_cast<QLineEdit *>(w); e && !e->isReadOnly())
            fields << TWalkField{w};
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w); p && !p->isReadOnly())
            fields << TWalkField{w};
        else if (auto *t = qobject_cast<QTextEdit *>(w); t && !t->isReadOnly())
            fields << TWalkField{w};
    }
    return fields;
}

QString FieldText(const TWalkField &f)
{
    // The cell is found anew from its rows. When the list has become shorter the index is invalid
    // and the text comes out empty, which reads as an edit no longer shown.
    if (auto *view = qobject_cast<QAbstractItemView *>(f.Widget))
        return view->model() ? IndexAt(view->model(), f.Rows, f.Column).data(Qt::DisplayRole).toString() : QString();
    if (auto *e = qobject_cast<QLineEdit *>(f.Widget))
        return e->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(f.Widget))
        return p->toPlainText();
    if (auto *t = qobject_cast<QTextEdit *>(f.Widget))
        return t->toPlainText();
    return QString();
}

// Whether a value shown is the text typed (a number may show in its form).
bool ShowsTyped(const QString &shown, const QString &typed)
{
    // Spaces, including the non-breaking one, may be group separators, so they are dropped before
    // comparing. With 777 typed, "777,00" and "777.00" count as shown, while "7770" does not,
    // since a comma or point must follow the typed digits.
    QString digits = shown;
    digits.remove(QRegularExpression(QStringLiteral("[\\s\\x{00A0}]")));
    return shown.trimmed() == typed || digits == typed || digits.startsWith(typed + QLatin1Char(',')) ||
           digits.startsWith(typed + QLatin1Char('.'));
}

// Answers the windows that come up over the window the walk stands in:
// questions (a box with Yes and No) with Answer, messages with OK, other
// windows with their cancel; keeps the texts of the boxes.
class TAnswerer {
public:
    // The list is held by reference, so windows added to it later are left alone too; it has to
    // outlive the answerer.
    explicit TAnswerer(const QList<QPointer<QWidget>> &under) : FUnder(under)
    {
        // The timer also fires inside the event loop of a modal window. That is how a call blocked
        // on a box gets its answer from the same thread.
        FPoll.setInterval(5);
        QObject::connect(&FPoll, &QTimer::timeout, [this] { Tick(); });
        FPoll.start();
    }
    int Answer = IDYES;
    QStringList Boxes;
    int Questions = 0;

private:
    void Tick()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // The windows the walk stands in are themselves modal, and answering them would close what
        // is being examined.
        if (!modal || !modal->isVisible() || FUnder.contains(modal))
            return;
        // Counts the ticks spent on this window. Texts and questions are recorded at the first
        // one, so a box that takes several clicks is counted once.
        const int tried = FTries[modal]++;
        // A window that survives 101 tries, about half a second at 5 ms, is hidden, so that one
        // that will not close cannot hang the walk.
        if (tried > 100) {
            modal->hide();
            return;
        }
        if (IsBox(modal)) {
            if (tried == 0)
                Boxes << BoxTextOf(modal).simplified();
            if (tried == 0 && qEnvironmentVariableIsSet("BORVINA_WALK_TRACE"))
                std::fprintf(stderr, "    box: %s\n", qPrintable(Boxes.last()));
            QAbstractButton *b = nullptr;
            if (IsQuestion(modal)) {
                if (tried == 0)
                    ++Questions;
                // A question without a Cancel button gets No when Cancel was wanted. Yes and No
                // are sure to be found, since IsQuestion has just seen both.
                b = BoxButton(modal, Answer);
                if (!b)
                    b = BoxButton(modal, Answer == IDCANCEL ? IDNO : IDCANCEL);
            }
            // Tried in this order, and the test on b lets the first button found win, so an answer
            // already picked for a question stays. A box with none of the three is closed instead.
            for (int other : {IDOK, IDCANCEL, IDNO})
                if (!b)
                    b = BoxButton(modal, other);
            if (b)
                b->click();
            else
                modal->close();
        } else if (auto *d = qobject_cast<QDialog *>(modal); d && DialogsToo) {
            if (tried == 0 && qEnvironmentVariableIsSet("BORVINA_WALK_TRACE"))
                std::fprintf(stderr, "    window cancelled: %s\n", qPrintable(modal->windowTitle()));
            // Shown once and before the reject, while the window still holds its fields for the
            // caller to read.
            if (tried == 0 && Seen)
                Seen(modal);
            d->reject();
        } else if (DialogsToo) {
            modal->close();
        }
    }

public:
    // Other windows are cancelled too (else left to the caller), each
    // shown to Seen first.
    bool DialogsToo = true;
    std::function<void(QWidget *)> Seen;

private:
    const QList<QPointer<QWidget>> &FUnder;
    QTimer FPoll;
    QHash<QWidget *, int> FTries;
};

} // namespace

// --- The databases' refusal.

QString TWalkRefusal::Reason() { return ReasonText; }

// Puts a trigger on each user table that refuses a write while the writer's server process is
// listed in WALK_REFUSE. An empty result means success; otherwise it names the file and the first
// error, and later files are not touched. Files done before the error keep their triggers.
QString TWalkRefusal::Install(const QStringList &files)
{
    // Table names go into the statement without quotes, so a name with small letters or spaces
    // would not be understood and ends the installation with a message.
    static const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    for (const QString &file : files) {
        try {
            TIBDatabase db;
            db.SetDatabaseName(file);
            db.SetAccount(DefaultIBAccount());
            db.Open();
            // The reason becomes the exception's text, so a box that passes on the database's
            // error contains it and Told can look for it.
            ExecCommit(db, QStringLiteral("CREATE EXCEPTION E_WALK_REFUSED '%1'").arg(ReasonText));
            // A generator is not rolled back with the transaction, so refused writes stay counted
            // although the exception undoes the rest of their work.
            ExecCommit(db, QStringLiteral("CREATE GENERATOR G_WALK_REFUSED"));
            ExecCommit(db, QStringLiteral("CREATE TABLE WALK_REFUSE (PID INTEGER)"));
            QStringList tables;
            {
                TIBSQL q(db);
                // System tables and views are left out, and so is WALK_REFUSE: with a trigger of
                // its own, Off could not delete the rows that switch the refusal on. The names
                // come padded with spaces, hence the trim.
                q.SetSQL(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                        "AND RDB$VIEW_BLR IS NULL AND RDB$RELATION_NAME <> 'WALK_REFUSE' ORDER BY 1"));
                for (q.ExecQuery(); !q.Eof(); q.Next())
                    tables << q.Fields(0).AsString().trimmed();
            }
            // Ends the reading transaction before the triggers are created, so that it does not
            // hold the system tables it has read.
            db.DefaultTransaction().Commit();
            int n = 0;
            for (const QString &table : tables) {
                if (!plainName.match(table).hasMatch())
                    return QStringLiteral("%1: a table name the walk cannot write: %2").arg(file, table);
                // The switch table is read first: a write of another process,
                // or while the refusal is off, costs one read.
                ExecCommit(db, QStringLiteral(
                                   "CREATE TRIGGER WALK_REFUSE_%1 FOR %2 ACTIVE BEFORE INSERT OR UPDATE OR DELETE "
                                   "POSITION 0 AS BEGIN "
                                   "IF (EXISTS (SELECT 1 FROM WALK_REFUSE)) THEN "
                                   "IF (EXISTS (SELECT 1 FROM MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                                   "AND A.MON$SERVER_PID IN (SELECT PID FROM WALK_REFUSE))) THEN "
                                   "IF (GEN_ID(G_WALK_REFUSED, 1) > 0) THEN EXCEPTION E_WALK_REFUSED; END")
                                   .arg(++n)
                                   .arg(table));
            }
            db.Close();
        } catch (const std::exception &e) {
            return file + QStringLiteral(": ") + QString::fromUtf8(e.what());
        }
    }
    return QString();
}

TWalkRefusal::TWalkRefusal(const QStringList &files)
{
    // One connection for each file stays open as long as the object lives, and On, Off and Count
    // work through these. They share the rows and the generator made by Install.
    for (const QString &file : files) {
        auto db = std::make_shared<TIBDatabase>();
        db->SetDatabaseName(file);
        db->SetAccount(DefaultIBAccount());
        db->Open();
        FDbs << db;
    }
}

TWalkRefusal::~TWalkRefusal()
{
    // Comes before the closing, as it needs the connections. Rows left behind would stay in the
    // file after the walk.
    Off();
    for (const auto &db : FDbs)
        db->Close();
}

void TWalkRefusal::On()
{
    // Guards against a second row for the same process, and together with the test in Off makes
    // repeated calls harmless.
    if (FOn)
        return;
    // Stores the server process of this very connection, so the refusal covers the connections
    // served by that process. It is committed at once, since other transactions would not see the
    // row before that.
    for (const auto &db : FDbs)
        ExecCommit(*db, QStringLiteral("INSERT INTO WALK_REFUSE (PID) SELECT MON$SERVER_PID FROM MON$ATTACHMENTS "
                                       "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    FOn = true;
}

void TWalkRefusal::Off()
{
    if (!FOn)
        return;
    for (const auto &db : FDbs)
        ExecCommit(*db, QStringLiteral("DELETE FROM WALK_REFUSE"));
    FOn = false;
}

// Gives the total over all the files since the triggers were installed. It is not set back between
// steps, so callers take the difference of two readings.
qint64 TWalkRefusal::Count()
{
    qint64 n = 0;
    for (const auto &db : FDbs) {
        TIBSQL q(*db);
        // A step of 0 reads the generator without moving it, and RDB$DATABASE is used because it
        // holds exactly one row.
        q.SetSQL(QStringLiteral("SELECT GEN_ID(G_WALK_REFUSED, 0) FROM RDB$DATABASE"));
        q.ExecQuery();
        n += q.Fields(0).AsInt64();
        q.Close();
        db->DefaultTransaction().Commit();
    }
    return n;
}

// --- The walk.

TClosingWalk::TClosingWalk(TWalkRefusal &refusal) : FRefusal(refusal) {}

QString TClosingWalk::ClassName(const QWidget *w)
{
    int status = 0;
    // typeid on the object itself gives its real class, not QWidget. The demangled name is
    // allocated with malloc and so goes to free, which accepts null when demangling failed; the
    // raw name is used then.
    char *name = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
    const QString out = QString::fromLatin1(status == 0 && name ? name : typeid(*w).name());
    std::free(name);
    return out;
}

QString TClosingWalk::Name(const QAction *action)
{
    if (!action->objectName().isEmpty())
        return action->objectName();
    // An action without an object name goes by its caption in quotes, without the mnemonic sign:
    // "&Open" becomes "Open". Skip patterns have to be written for this form.
    return QLatin1Char('"') + QString(action->text()).remove(QLatin1Char('&')) + QLatin1Char('"');
}

QString TClosingWalk::SkipReason(const QString &command) const
{
    // The pattern must fit the whole path of the command, and the brackets keep alternatives such
    // as a|b inside the anchors. The first fitting entry wins, and an empty result means the
    // command is not skipped.
    for (const TSkip &s : Skips)
        if (QRegularExpression(QStringLiteral("^(%1)$").arg(s.Pattern)).match(command).hasMatch())
            return s.Reason;
    return {};
}

// Collects commands from menu bars, tool bars, tool buttons and context menus, each action once.
// Disabled ones are returned too, so callers have to test isEnabled themselves.
QList<QAction *> TClosingWalk::Commands(QWidget *window) const
{
    QList<QAction *> out;
    QSet<QMenu *> seen;
    // Declared before addMenu and filled in after it, because the two call each other to go down
    // through submenus.
    std::function<void(const QList<QAction *> &)> add;
    const auto addMenu = [&](QMenu *menu) {
        if (!menu || seen.contains(menu))
            return;
        // Noted before its actions are read, so a menu reached in two ways is read once and one
        // that leads back to itself does not loop.
        seen.insert(menu);
        // Menus filled or updated at the moment they open get their items this way, without being
        // shown.
        emit menu->aboutToShow();
        add(menu->actions());
    };
    add = [&](const QList<QAction *> &actions) {
        for (QAction *a : actions) {
            if (a->isSeparator() || !a->isVisible() || qobject_cast<QWidgetAction *>(a))
                continue;
            // An action that holds a menu is not a command itself. The menu is followed only when
            // the action is enabled, as a user could not open it otherwise.
            if (a->menu()) {
                if (a->isEnabled())
                    addMenu(a->menu());
                continue;
            }
            if (!out.contains(a))
                out << a;
        }
    };
    // findChildren also reaches windows that are children of this one, so here and below the
    // widget's own window is compared.
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        if (bar->window() == window)
            add(bar->actions());
    for (QToolBar *tb : window->findChildren<QToolBar *>())
        if (tb->isVisible() && tb->window() == window)
            add(tb->actions());
    for (QToolButton *b : window->findChildren<QToolButton *>())
        if (b->isVisible() && b->window() == window) {
            if (b->defaultAction())
                add({b->defaultAction()});
            addMenu(b->menu());
        }
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->isVisible() && w->window() == window && w->contextMenuPolicy() == Qt::ActionsContextMenu)
            add(w->actions());
    return out;
}

// Triggers the commands of one window and hands each to WalkWindow. The arrange function has to
// bring the window back to its starting state before a command; when it returns false the walk of
// this window ends or the command is passed over.
void TClosingWalk::WalkCommands(QWidget *window, const QString &path, const std::function<bool()> &arrange, int depth)
{
    QSet<QString> done;
    // A command can enable others: rounds until nothing new comes.
    for (int round = 0; round < 2; ++round) {
        if (!arrange())
            return;
        bool any = false;
        // Guarded pointers, because triggering a command can rebuild a menu and delete actions
        // that are still waiting in this list.
        QList<QPointer<QAction>> commands;
        for (QAction *a : Commands(window))
            commands << a;
        for (const QPointer<QAction> &a : commands) {
            // The action is tested again after arrange, which may itself have deleted it.
            if (!a || !arrange() || !a || !a->isVisible() || !a->isEnabled())
                continue;
            const QString name = path + QLatin1Char('/') + Name(a);
            if (done.contains(name))
                continue;
            // Noted before the skip tests, so a skipped command is not looked at again in the
            // second round. Two actions with the same name on the same path count as one.
            done.insert(name);
            any = true;
            // Commands that leave the window: they are its ways out.
            static const QRegularExpression leaves(QStringLiteral("(?i)(exit|close|cancel|apply|ok|choose|save|post)$"));
            // Applies to opened windows alone: at depth 1 actClose is left to WalkField as a way
            // out, while in the starting window it is walked like the rest.
            if (depth > 0 && leaves.match(a->objectName()).hasMatch())
                continue;
            if (const QString reason = SkipReason(name); !reason.isEmpty()) {
                if (!SkippedSeen.contains(name))
                    SkippedSeen << name + QStringLiteral(" (") + reason + QLatin1Char(')');
                continue;
            }
            // A walk narrowed down while its faults are looked into.
            if (const QString only = qEnvironmentVariable("BORVINA_WALK_ONLY");
                depth == 0 && !only.isEmpty() && !QRegularExpression(only).match(name).hasMatch())
                continue;
            Triggered << name;
            if (qEnvironmentVariableIsSet("BORVINA_WALK_TRACE"))
                std::fprintf(stderr, "walk: %s\n", qPrintable(name));
            WalkWindow(window, a, name, arrange, depth);
        }
        if (!any)
            break;
    }
}

// Triggers the command and, once a modal window other than a box comes up, calls inside with it.
// trigger() does not return until that window is gone, so the work is done from the timer, within
// the window's own loop. The result is false when no such window came.
bool TClosingWalk::Open(QWidget *owner, QAction *command, const std::function<void(QWidget *)> &inside)
{
    QPointer<QAction> action(command);
    bool ran = false;
    // Messages the command shows on its own, or once its window is gone:
    // answered as a user who drops what he began.
    auto answerer = std::make_unique<TAnswerer>(FUnder);
    answerer->Answer = IDNO;
    // Forms are left to the timer below; an answerer that cancelled them could close the window
    // before it is handed to inside.
    answerer->DialogsToo = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (ran || !modal || !modal->isVisible() || FUnder.contains(modal) || modal == owner || IsBox(modal))
            return;
        // Set before inside runs: its own event loops would otherwise let this timer take a second
        // window as the one opened.
        ran = true;
        poll.stop();
        // Removed while inside runs, because Edit and Take bring answerers of their own, and this
        // one would give No to a question they mean to answer with Yes.
        answerer.reset();
        QPointer<QWidget> opened(modal);
        // From here on the window counts as one the walk stands in, so the answerers made inside
        // leave it open.
        FUnder << opened;
        inside(modal);
        // If inside left the window open it has to be closed here, or trigger() would never
        // return.
        if (opened && opened->isVisible())
            Leave(opened);
        FUnder.removeAll(opened);
        // The guarded pointer turns null when the window has been deleted, so such entries are
        // cleared out as well.
        FUnder.removeAll(nullptr);
        // Covers what the command shows after its window has gone. This one keeps DialogsToo on,
        // so further forms are cancelled and not walked.
        answerer = std::make_unique<TAnswerer>(FUnder);
        answerer->Answer = IDNO;
    });
    poll.start();
    // Without this a modal owner would itself be answered or cancelled as soon as the timers start
    // to run.
    if (owner)
        FUnder << owner;
    if (action)
        action->trigger();
    // Gives the timer a chance when the window is opened by a queued call and trigger() has
    // already returned.
    Idle();
    poll.stop();
    FUnder.removeAll(owner);
    return ran;
}

void TClosingWalk::Leave(QWidget *window)
{
    QPointer<QWidget> w(window);
    // Dropping changes must not meet a refused write, which could hold the window open.
    FRefusal.Off();
    // A list's pending row first, as Escape drops it; then the window.
    for (int i = 0; i < 3 && w && w->isVisible(); ++i)
        Take(w, {QStringLiteral("X"), QString()}, IDNO);
    if (w && w->isVisible()) {
        // Reported as a fault, then hidden all the same, because hiding a dialog ends its loop and
        // lets the walk go on.
        Faults << QStringLiteral("%1 (%2): does not close when its changes are dropped").arg(w->windowTitle(), ClassName(w));
        w->hide();
    }
}

bool TClosingWalk::Edit(QWidget *window, int field)
{
    if (field == AddedRow)
        return EditAddedRow(window);
    // The number refers to the order given by Fields. The window is opened afresh for each trial,
    // so the same number has to lead to the same field each time.
    const QList<TWalkField> fields = Fields(window);
    if (field >= fields.size())
        return false;
    return EditField(fields[field]);
}

bool TClosingWalk::EditAddedRow(QWidget *window)
{
    // The whole object name must fit, with an optional prefix: actAdd, btnInsert and navListAdd
    // do, actAddGroup does not.
    static const QRegularExpression adds(QStringLiteral("(?i)^(act|btn|bt|nav\\w*)?(add|insert)$"));
    QObject *add = nullptr;
    for (QAction *a : Commands(window))
        if (!add && a->isEnabled() && adds.match(a->objectName()).hasMatch())
            add = a;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (!add && b->isVisible() && b->isEnabled() && b->window() == window && adds.match(b->objectName()).hasMatch())
            add = b;
    if (!add)
        return false;
    {
        // A window the addition opens (a form of its own) is cancelled:
        // only a row added in the list is walked here.
        TAnswerer answerer(FUnder);
        answerer.Answer = IDYES;
        if (auto *a = qobject_cast<QAction *>(add))
            a->trigger();
        else
            static_cast<QAbstractButton *>(add)->click();
        Idle();
    }
    // The new row is found through the focus: from the focused widget up to the nearest list,
    // whose current row is taken as the one added. If the focus is not in a list of this window
    // there is nothing to edit.
    QWidget *focus = QApplication::focusWidget();
    QAbstractItemView *view = nullptr;
    for (QWidget *w = focus; w && !view; w = w->parentWidget())
        view = qobject_cast<QAbstractItemView *>(w);
    if (!view || !window->isAncestorOf(view) || !view->model() || !view->currentIndex().isValid())
        return false;
    // A cell editor the addition opened is finished as it is.
    if (focus != view && view->isAncestorOf(focus))
        QTest::keyClick(focus, Qt::Key_Escape);
    const QModelIndex current = view->currentIndex();
    // Uses the first cell of the row that is editable and in view.
    for (int c = 0; c < view->model()->columnCount(current.parent()); ++c) {
        const QModelIndex cell = current.siblingAtColumn(c);
        if ((view->model()->flags(cell) & Qt::ItemIsEditable) && !view->visualRect(cell).isEmpty()) {
            const bool edited = EditField(TWalkField{view, RowsOf(cell), c});
            // Put in front after the edit, since EditField sets the name itself.
            FFieldName = QStringLiteral("a row added: ") + FFieldName;
            return edited;
        }
    }
    return false;
}

bool TClosingWalk::EditCell(QAbstractItemView *view, const QModelIndex &cell)
{
    return EditField(TWalkField{view, RowsOf(cell), cell.column()});
}

bool TClosingWalk::EditField(const TWalkField &f)
{
    // A question the edit asks (a recalculation, a reset) is agreed to.
    TAnswerer answerer(FUnder);
    answerer.Answer = IDYES;
    // The place is kept as widget, rows and column, so that Shown can look later whether the typed
    // value is still there, even after the list has been read again.
    FFieldWidget = f.Widget;
    FFieldRows = f.Rows;
    FFieldColumn = f.Column;
    const QString before = FieldText(f);
    // The value has to differ from the one already there, or nothing would count as changed: a
    // field that shows 777 gets 778.
    FTyped = before.trimmed() == QStringLiteral("777") ? QStringLiteral("778") : QStringLiteral("777");
    FFieldName = f.Widget->objectName().isEmpty() ? ClassName(f.Widget) : f.Widget->objectName();
    if (auto *view = qobject_cast<QAbstractItemView *>(f.Widget)) {
        FFieldName += QStringLiteral("[%1,%2]").arg(f.Rows.value(f.Rows.size() - 1)).arg(f.Column);
        const QModelIndex index = IndexAt(view->model(), f.Rows, f.Column);
        view->setFocus();
        view->setCurrentIndex(index);
        view->edit(index);
        Idle(2);
        // The editor is recognised by the focus inside the list's viewport, which works whatever
        // kind of editor the list creates.
        QWidget *editor = QApplication::focusWidget();
        if (!editor || !view->viewport()->isAncestorOf(editor))
            return true; // the cell opened no editor here (a window of its own may have come)
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->selectAll();
            QTest::keyClicks(line, FTyped);
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor)) {
            spin->selectAll();
            QTest::keyClicks(spin, FTyped);
        } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // Takes the next entry and goes round at the end: with three entries, index 2 gives (2
            // + 1) % 3 = 0. The max keeps an empty list from dividing by zero.
            combo->setCurrentIndex((combo->currentIndex() + 1) % std::max(1, combo->count()));
        }
        // Enter commits the editor's text to the list, where a program may store it at once; the
        // refusal is already on by then.
        QTest::keyClick(editor, Qt::Key_Return);
    } else if (auto *line = qobject_cast<QLineEdit *>(f.Widget)) {
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, FTyped);
        // Finished as a user leaves the field.
        line->clearFocus();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(f.Widget)) {
        plain->setFocus();
        plain->selectAll();
        QTest::keyClicks(plain, FTyped);
        plain->clearFocus();
    } else if (auto *text = qobject_cast<QTextEdit *>(f.Widget)) {
        text->setFocus();
        text->selectAll();
        QTest::keyClicks(text, FTyped);
        text->clearFocus();
    }
    Idle();
    // Kept for the callers, since a refused write may be told while the edit is made and not at
    // the way out.
    FEditBoxes = answerer.Boxes;
    return true;
}

bool TClosingWalk::Shown(QWidget *window) const
{
    if (!window || !window->isVisible() || !FFieldWidget)
        return false;
    return ShowsTyped(FieldText({FFieldWidget, FFieldRows, FFieldColumn}), FTyped);
}

QList<TClosingWalk::TWay> TClosingWalk::Controls(QWidget *window, const QRegularExpression &names) const
{
    QStringList found;
    // Looks up the controls by object name, so those without a fitting name are not found. Actions
    // come first, and a button named like one already found is not added again.
    for (QAction *a : Commands(window))
        if (a->isEnabled() && names.match(a->objectName()).hasMatch() && !found.contains(a->objectName()))
            found << a->objectName();
    // Checkable buttons are left out, as a click on them switches a state and is no way out and no
    // save.
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->isEnabled() && b->window() == window && !b->isCheckable() &&
            names.match(b->objectName()).hasMatch() && !found.contains(b->objectName()))
            found << b->objectName();
    QList<TWay> ways;
    for (const QString &n : found)
        ways << TWay{n, n};
    return ways;
}

QList<TClosingWalk::TWay> TClosingWalk::Ways(QWidget *window) const
{
    static const QRegularExpression leaves(QStringLiteral("(?i)(exit|close|cancel|refresh|reload)$"));
    // Esc and X have an empty control, and Take tells them apart by the name. The others are
    // matched at the end of the object name, so btnClose fits and btnCloseAll does not.
    return QList<TWay>{{QStringLiteral("Esc"), QString()}, {QStringLiteral("X"), QString()}} + Controls(window, leaves);
}

// Takes one way out with a fixed answer to questions and reports what became of the window and the
// edit. The window may be deleted on the way, so it is watched through a guarded pointer.
TClosingWalk::TOutcome TClosingWalk::Take(QWidget *window, const TWay &way, int answer)
{
    TOutcome out;
    QPointer<QWidget> w(window);
    // The count is only ever compared with this reading, so earlier refusals do not show up in
    // this outcome.
    const qint64 refusedBefore = FRefusal.Count();
    TAnswerer answerer(FUnder);
    answerer.Answer = answer;
    answerer.Seen = FCameBack;
    // A closing given by the caller goes before the named ways.
    if (way.Run) {
        way.Run();
    } else if (way.Control.isEmpty() && way.Name == QLatin1String("Esc")) {
        QWidget *target = QApplication::focusWidget();
        // Esc goes to the focused widget, as a real key press would, so a list can drop its
        // pending row first. If the focus lies in another window, the key is sent to the window
        // itself.
        if (!target || target->window() != w)
            target = w;
        QTest::keyClick(target, Qt::Key_Escape);
    } else if (way.Control.isEmpty()) {
        w->close();
    } else {
        // The control is looked up again by name because the window is a new one for each trial.
        // Actions are preferred to buttons; a control that is disabled by now is not triggered.
        QObject *control = nullptr;
        for (QAction *a : Commands(w))
            if (a->objectName() == way.Control)
                control = a;
        if (!control)
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>(way.Control))
                if (b->isVisible() && b->isEnabled())
                    control = b;
        if (auto *a = qobject_cast<QAction *>(control); a && a->isEnabled())
            a->trigger();
        else if (auto *b = qobject_cast<QAbstractButton *>(control))
            b->click();
    }
    // Runs while the answerer is still alive, so questions that come up late are answered too and
    // the closing has time to finish.
    Idle();
    // Plain messages do not count: a way out that only reports an error has not asked about the
    // changes.
    out.Asked = answerer.Questions > 0;
    out.Boxes = answerer.Boxes;
    out.Closed = !w || !w->isVisible();
    out.Shown = !out.Closed && Shown(w);
    out.Refused = FRefusal.Count() > refusedBefore;
    return out;
}

namespace {

// The tab bars of the window itself, in a stable order.
QList<QTabBar *> TabBars(QWidget *window)
{
    QList<QTabBar *> bars;
    // A bar with a single tab has no other page to go to.
    for (QTabBar *bar : window->findChildren<QTabBar *>())
        if (bar->isVisible() && bar->window() == window && bar->count() > 1)
            bars << bar;
    return bars;
}

} // namespace

bool TClosingWalk::SelectPage(QWidget *window, const TPage &page)
{
    // A negative bar stands for the page the window opens on, which needs no switching.
    if (page.Bar < 0)
        return true;
    const QList<QTabBar *> bars = TabBars(window);
    if (page.Bar >= bars.size() || page.Index >= bars[page.Bar]->count())
        return false;
    // Changing the page may itself bring up a question; No is given, as nothing has been edited
    // yet.
    TAnswerer answerer(FUnder);
    answerer.Answer = IDNO;
    bars[page.Bar]->setCurrentIndex(page.Index);
    Idle();
    // The program may turn the change down and stay on its page, so the result is checked and not
    // assumed.
    return window->isVisible() && bars[page.Bar]->currentIndex() == page.Index;
}

// Opens the window once to learn its class, title and pages, then has WalkField open it anew for
// each field and way out, and at last goes on to the commands inside it.
void TClosingWalk::WalkWindow(QWidget *owner, QAction *command, const QString &path,
                              const std::function<bool()> &arrange, int depth)
{
    QString title, cls;
    // The first entry is the page the window opens on; other tabs are added until there are eight
    // entries in all.
    QList<TPage> pages{{-1, -1, QString()}};
    bool opened = Open(owner, command, [&](QWidget *w) {
        title = w->windowTitle();
        cls = ClassName(w);
        const QList<QTabBar *> bars = TabBars(w);
        for (int b = 0; b < bars.size(); ++b)
            for (int i = 0; i < bars[b]->count() && pages.size() < 8; ++i)
                if (i != bars[b]->currentIndex() && bars[b]->isTabVisible(i) && bars[b]->isTabEnabled(i))
                    pages << TPage{b, i, bars[b]->tabText(i)};
    });
    if (!opened)
        return;
    const QString where = path + QStringLiteral(" > ") + cls;
    // The same command of the same window opens the same window in every
    // state of the walk: walked once.
    const QString key = ClassName(owner) + QLatin1Char('/') + Name(command) + QLatin1Char('>') + cls +
                        QLatin1Char('|') + title;
    if (FWalked.contains(key))
        return;
    // Noted before the trials, so a window that leads back to itself through its own commands is
    // not walked again.
    FWalked.insert(key);
    Windows << where;
    bool editing = false;
    bool anyField = false;
    QStringList faults;
    for (const TPage &page : pages) {
        const QString at = page.Bar < 0 ? where : where + QStringLiteral(" (page \"") + page.Text + QStringLiteral("\")");
        bool pageEditing = false;
        // Tries up to three fields on the opening page and two on the others, and stops at the
        // first that proves the page edits stored data. Some fields, such as a search line, prove
        // nothing, hence more than one.
        for (int field = 0; field < (page.Bar < 0 ? 3 : 2) && !pageEditing; ++field) {
            if (!arrange())
                return;
            const int found = WalkField(owner, command, arrange, at, cls, page, field, pageEditing, faults);
            // Below zero means the starting state could not be restored, so no further opening of
            // this window would tell anything.
            if (found < 0)
                return;
            anyField = anyField || found > 0;
            // The fields are numbered without gaps, so when this number has none, higher ones have
            // none either.
            if (found == 0)
                break;
        }
        editing = editing || pageEditing;
    }
    // A row added in a list of the window, as its "Добавить" adds one.
    if (arrange()) {
        bool added = false;
        if (WalkField(owner, command, arrange, where, cls, pages.first(), AddedRow, added, faults) < 0)
            return;
        editing = editing || added;
    }
    if (!anyField)
        NoField << where;
    // Faults are passed on only if some trial showed that the window edits stored data. Closing a
    // window unasked loses nothing when its field was, say, a filter.
    if (editing) {
        EditingWindows << where;
        for (const QString &f : faults)
            Faults << where + QStringLiteral(": ") + f;
    }
    // The windows this one opens.
    if (depth + 1 < MaxDepth) {
        if (!arrange())
            return;
        Open(owner, command, [&](QWidget *w) {
            // Inside an opened window the starting state cannot be made again, so its arrange just
            // tells whether the window is still there. Once it has closed, the rest of its
            // commands are passed over.
            QPointer<QWidget> window(w);
            WalkCommands(w, where, [window] { return window && window->isVisible(); }, depth + 1);
        });
    }
}

// Tries one field with each way out and each saving control, in a freshly opened window every
// time. Gives 1 when the field was tried, 0 when there is no such field, and -1 when arrange
// failed. The editing flag is raised here and not lowered.
int TClosingWalk::WalkField(QWidget *owner, QAction *command, const std::function<bool()> &arrange,
                            const QString &where, const QString &cls, const TPage &page, int field, bool &editing,
                            QStringList &faults)
{
    QStringList line;
    // The ways out, and the controls that save, as the window offers them
    // with an edit made.
    QList<TWay> ways, saves;
    QString fieldName;
    bool has = false;
    Open(owner, command, [&](QWidget *w) {
        // Returning early leaves the window open, and Open then closes it through Leave.
        if (!SelectPage(w, page))
            return;
        // Switched on before the edit, because a list may write the row as soon as its cell is
        // committed.
        FRefusal.On();
        if (Edit(w, field)) {
            has = true;
            // Collected after the edit, as Save and Cancel are often disabled until something has
            // changed.
            ways = Ways(w);
            saves = Saves(w);
        }
        fieldName = FFieldName;
    });
    // Needed for the case where the page or the field was not found and the steps inside ended
    // early.
    FRefusal.Off();
    if (!has)
        return 0;
    for (const TWay &way : ways) {
        if (!arrange())
            return -1;
        Open(owner, command, [&](QWidget *w) {
            if (!SelectPage(w, page))
                return;
            const qint64 before = FRefusal.Count();
            FRefusal.On();
            if (!Edit(w, field))
                return;
            ++WaysTried;
            QStringList boxes = FEditBoxes;
            // A refusal at this point means the edit itself tried to write, which proves that the
            // field belongs to stored data.
            const bool editRefused = FRefusal.Count() > before;
            if (editRefused)
                editing = true;
            // Taken before the way out: an edit that was not visible to begin with, for example in
            // a cell without an editor, cannot be reported as lost.
            const bool shown = Shown(w);
            // Cancel comes first because it should change nothing, so Yes and No can be tried in
            // the same window afterwards.
            TOutcome first = Take(w, way, IDCANCEL);
            boxes << first.Boxes;
            QString what;
            if (!first.Asked) {
                // Without a question there are three ends: closed, still open without the typed
                // value, or still open with it. The first two are faults when the value was shown
                // before.
                what = first.Closed ? QStringLiteral("closed unasked")
                       : shown && !first.Shown ? QStringLiteral("dropped the edit unasked")
                                               : QStringLiteral("kept");
                if (shown && (first.Closed || !first.Shown))
                    faults << QStringLiteral("%1: %2 with the edit of %3 unstored%4")
                                  .arg(way.Name, what, fieldName,
                                       editRefused ? QStringLiteral(" (refused, shown as stored)") : QString());
            } else {
                editing = true;
                what = QStringLiteral("asked");
                if (first.Closed || !first.Shown) {
                    faults << way.Name + QStringLiteral(": Cancel did not keep the window and the edit");
                } else {
                    // The refusal is still on, so a save fails here and the window has to stay
                    // with the edit. When no write was refused, the answer is noted but not
                    // judged.
                    TOutcome yes = Take(w, way, IDYES);
                    boxes << yes.Boxes;
                    if (yes.Refused) {
                        if (yes.Closed || !yes.Shown)
                            faults << way.Name + QStringLiteral(": Yes whose save was refused did not keep the "
                                                                "window and the edit");
                        what += QStringLiteral(", Yes refused and kept");
                    } else {
                        what += yes.Closed ? QStringLiteral(", Yes stored") : QStringLiteral(", Yes kept");
                    }
                    // No can be tried only while the window is still open, so a Yes that closed it
                    // ends the trial.
                    if (!yes.Closed) {
                        TOutcome no = Take(w, way, IDNO);
                        boxes << no.Boxes;
                        what += no.Closed ? QStringLiteral(", No closed") : QStringLiteral(", No dropped");
                        if (!no.Closed && no.Shown) {
                            // A way that reads the rows again and finds
                            // nothing else to show (a list with nothing
                            // stored to read) leaves the edit where it was:
                            // no loss, so long as the window still holds it
                            // as unsaved and asks at the next way out.
                            TOutcome again = Take(w, {QStringLiteral("Esc"), QString()}, IDCANCEL);
                            boxes << again.Boxes;
                            if (!again.Asked)
                                faults << way.Name + QStringLiteral(": No kept the edit shown, and the window no longer "
                                                                    "holds it as unsaved");
                            // Cuts off the ", No dropped" added just above and puts the more exact
                            // ending in its place.
                            what = what.chopped(QStringLiteral(", No dropped").size()) +
                                   QStringLiteral(", No read again, the edit still unsaved");
                        }
                    }
                }
            }
            Told(FRefusal.Count() - before, boxes, way.Name, faults);
            FRefusal.Off();
            line << way.Name + QStringLiteral(": ") + what;
            Trace(where, fieldName, way.Name, what);
        });
        // The steps inside can return before their own Off, and the next opening must start
        // without the refusal.
        FRefusal.Off();
    }
    // The controls that save: a window that writes while it is open edits
    // stored data whether or not its ways out ask; a form whose store, once
    // it closed, is refused comes back with the edit.
    for (const TWay &save : saves) {
        if (!arrange())
            return -1;
        Open(owner, command, [&](QWidget *w) {
            if (!SelectPage(w, page))
                return;
            const qint64 before = FRefusal.Count();
            FRefusal.On();
            if (!Edit(w, field))
                return;
            QStringList boxes = FEditBoxes;
            bool cameBack = false;
            // Called for each form that the answerer is about to cancel. A form that comes back is
            // a new window with new widgets, so it is known by its class and by the same field
            // number showing the typed value.
            FCameBack = [&](QWidget *d) { cameBack = cameBack || (ClassName(d) == cls && Shown(d, field)); };
            TOutcome out = Take(w, save, IDYES);
            // Cleared at once, because the function refers to locals of this block and Take hands
            // it to every answerer it makes.
            FCameBack = nullptr;
            boxes << out.Boxes;
            QString what = out.Refused ? QStringLiteral("refused") : QStringLiteral("not refused");
            if (out.Refused && !out.Closed) {
                editing = true;
                what += QStringLiteral(", kept");
                if (!out.Shown)
                    faults << save.Name + QStringLiteral(": a refused save did not keep the edit");
            } else if (out.Refused) {
                // The window closed first and its write was refused afterwards, so the edit
                // survives only if the form was opened again with it.
                what += cameBack ? QStringLiteral(", came back with the edit") : QStringLiteral(", lost");
                if (!cameBack)
                    faults << save.Name + QStringLiteral(": closed, and its refused store lost the edit");
            }
            Told(FRefusal.Count() - before, boxes, save.Name, faults);
            FRefusal.Off();
            line << save.Name + QStringLiteral(": ") + what;
            Trace(where, fieldName, save.Name, what);
        });
        FRefusal.Off();
    }
    Lines << where + QStringLiteral(" [") + fieldName + QStringLiteral("] ") + line.join(QStringLiteral("; "));
    return 1;
}

void TClosingWalk::Told(qint64 refused, const QStringList &boxes, const QString &way, QStringList &faults) const
{
    // Refused writes must reach the user: one box with the reason is enough for all the refusals
    // of a trial, whether it came with the edit or with the way out.
    if (refused <= 0)
        return;
    for (const QString &b : boxes)
        if (b.contains(TWalkRefusal::Reason()))
            return;
    faults << way + QStringLiteral(": %1 refused write(s) not told with the database's reason (%2)")
                        .arg(refused)
                        .arg(boxes.join(QStringLiteral(" | ")));
}

void TClosingWalk::Trace(const QString &where, const QString &field, const QString &way, const QString &what) const
{
    if (qEnvironmentVariableIsSet("BORVINA_WALK_TRACE"))
        std::fprintf(stderr, "  %s [%s] %s: %s\n", qPrintable(where), qPrintable(field), qPrintable(way),
                     qPrintable(what));
}

QList<TClosingWalk::TWay> TClosingWalk::Saves(QWidget *window) const
{
    // Matches the end of the object name, so actPost and btnSave fit and btnSaveAs does not.
    static const QRegularExpression saving(QStringLiteral("(?i)(save|post|apply)$"));
    return Controls(window, saving);
}

bool TClosingWalk::Shown(QWidget *window, int field) const
{
    // Goes by the field's number and not by the remembered widget, which belongs to the window
    // that has closed.
    const QList<TWalkField> fields = Fields(window);
    return field < fields.size() && ShowsTyped(FieldText(fields[field]), FTyped);
}

// For a window that is already open and is closed by the caller's function. It is not opened anew,
// so Cancel, Yes and No are tried one after another on the same edit.
void TClosingWalk::WalkDocument(QWidget *window, const QString &path, const std::function<void()> &close,
                                QAbstractItemView *view, const QModelIndex &cell)
{
    QPointer<QWidget> w(window);
    const QString where = path + QStringLiteral(" > ") + ClassName(window);
    Windows << where;
    const qint64 before = FRefusal.Count();
    FRefusal.On();
    // A given cell is edited as asked; without a list, the first field found is taken.
    if (view ? !EditCell(view, cell) : !Edit(window, 0)) {
        FRefusal.Off();
        NoField << where;
        return;
    }
    ++WaysTried;
    const TWay way{QStringLiteral("closing"), QString(), close};
    QStringList faults, boxes = FEditBoxes;
    const bool shown = Shown(w);
    QString what;
    TOutcome first = Take(w, way, IDCANCEL);
    boxes << first.Boxes;
    if (!first.Asked) {
        what = first.Closed ? QStringLiteral("closed unasked") : QStringLiteral("kept");
        // Here only closing is a fault. A value that is no longer shown while the window stays
        // open is noted as kept.
        if (shown && first.Closed)
            faults << way.Name + QStringLiteral(": closed unasked with the edit of ") + FFieldName + QStringLiteral(" unstored");
    } else {
        what = QStringLiteral("asked");
        EditingWindows << where;
        if (first.Closed || !first.Shown) {
            faults << way.Name + QStringLiteral(": Cancel did not keep the window and the edit");
        } else {
            TOutcome yes = Take(w, way, IDYES);
            boxes << yes.Boxes;
            what += yes.Refused ? QStringLiteral(", Yes refused") : QStringLiteral(", Yes not refused");
            if (yes.Refused && (yes.Closed || !yes.Shown))
                faults << way.Name + QStringLiteral(": Yes whose save was refused did not keep the window and the edit");
            if (!yes.Closed) {
                // Lifted before No, so that a write made while closing is not refused and does not
                // hold the window open.
                FRefusal.Off();
                TOutcome no = Take(w, way, IDNO);
                what += no.Closed ? QStringLiteral(", No closed") : QStringLiteral(", No kept");
                if (!no.Closed)
                    faults << way.Name + QStringLiteral(": No did not close the window");
            }
        }
    }
    Told(FRefusal.Count() - before, boxes, way.Name, faults);
    // Told has taken its count by now; the window is left to the caller without the refusal.
    FRefusal.Off();
    Trace(where, FFieldName, way.Name, what);
    Lines << where + QStringLiteral(" [") + FFieldName + QStringLiteral("] ") + way.Name + QStringLiteral(": ") + what;
    for (const QString &f : faults)
        Faults << where + QStringLiteral(": ") + f;
}

void TClosingWalk::Print(bool skipped) const
{
    std::printf("Walked %d windows (%d with nothing to edit), %d of them edit stored data; %d ways out taken with an "
                "edit; %d commands triggered.\n",
                int(Windows.size()), int(NoField.size()), int(EditingWindows.size()), WaysTried, int(Triggered.size()));
    for (const QString &l : Lines)
        std::printf("  %s\n", qPrintable(l));
    std::printf("Editing windows:\n");
    for (const QString &w : EditingWindows)
        std::printf("  %s\n", qPrintable(w));
    if (skipped) {
        std::printf("Skipped:\n");
        for (const QString &s : SkippedSeen)
            std::printf("  %s\n", qPrintable(s));
    }
    // Written out at once, so the report is not held in a buffer if the test program ends abruptly
    // later.
    std::fflush(stdout);
}
