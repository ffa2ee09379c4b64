#pragma once
// The walk of the closing rule over the windows a program opens, taken from
// the program itself: every command a window offers (its menus, tool bars,
// tool buttons and pop-up menus, as the every-command walks take them) is
// triggered, and each window it opens is opened again for each way out of
// it: Esc, the title bar's X, and every control of the window that leaves
// it or reads its rows again (an exit, close, cancel or refresh, by
// objectName). In each opening one field is edited as a user edits it (a
// cell of an editable list first, else a text field), with the databases
// refusing every write of the program (a trigger on every table, TWalkRefusal),
// and the way out is taken.
//
// A window edits stored data when a way out asked about the edit, or when
// the edit itself went to the database (and was refused). For such a
// window, with the edit still shown (not stored, since every write is
// refused):
// - a way out that closes the window, or drops the edit, without a
//   question is a fault (a refused edit still shown so is "shown as
//   stored");
// - asked, Cancel must keep the window and the edit; Yes, whose store is
//   refused, must keep them and show the database's reason; No must drop
//   the edit (or close the window); a refresh that finds nothing else to
//   read may leave it shown, held as unsaved (the next way out asks).
// A write refused must be told with its reason whenever it happens. The
// walk tries up to three fields of a window until one makes it edit stored
// data.

#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAbstractItemView;
class QAction;
class QRegularExpression;
class QWidget;
class TIBDatabase;
struct TWalkField;

// The databases refusing every write of this process while switched on: a
// trigger on each table (before insert, update or delete) raises an
// exception whose text is Reason() when a row of WALK_REFUSE names the
// process, and counts the refusals in a generator. Install() puts the
// triggers in before the program runs.
class TWalkRefusal {
public:
    // Puts the exception, the generator, the switch table and the triggers
    // into each database; the error text, empty when done.
    static QString Install(const QStringList &files);
    static QString Reason();

    explicit TWalkRefusal(const QStringList &files);
    ~TWalkRefusal();
    TWalkRefusal(const TWalkRefusal &) = delete;
    TWalkRefusal &operator=(const TWalkRefusal &) = delete;

    void On();
    void Off();
    // The writes refused so far, in all the databases.
    qint64 Count();

private:
    QList<std::shared_ptr<TIBDatabase>> FDbs;
    bool FOn = false;
};

class TClosingWalk {
public:
    explicit TClosingWalk(TWalkRefusal &refusal);

    // Commands left out, each a pattern of "path/name" (a regular
    // expression matched whole) with its reason.
    struct TSkip {
        QString Pattern;
        QString Reason;
    };
    QList<TSkip> Skips;
    // How deep the walk goes into the windows that windows open.
    int MaxDepth = 2;

    // Walks the commands of the window (the main window, or a modal window
    // the walk stands in), `arrange` bringing it into its state before each
    // command (false: the state is gone, the rest of the window is left).
    void WalkCommands(QWidget *window, const QString &path, const std::function<bool()> &arrange, int depth = 0);
    // Walks a document window that is open (not modal): its first field
    // edited, then its closing through `close`, asked as every way out is.
    // The field is the cell of the view when one is given.
    void WalkDocument(QWidget *window, const QString &path, const std::function<void()> &close,
                      QAbstractItemView *view = nullptr, const QModelIndex &cell = QModelIndex());

    // What the walk met.
    QStringList Windows;        // every window a command opened, by path
    QStringList EditingWindows; // those that edit stored data
    QStringList NoField;        // those with nothing to edit
    int WaysTried = 0;          // openings with an edit and a way out taken
    QStringList Lines;          // each window's ways and what they did
    QStringList Faults;
    QStringList Triggered;      // commands triggered
    QStringList SkippedSeen;
    // Prints what the walk met: the counts, each window's ways and what
    // they did, the windows that edit stored data (and the commands left out).
    void Print(bool skipped) const;

private:
    struct TWay {
        QString Name;
        // Finds the control in a fresh opening of the window (none: Esc, X).
        QString Control;
        // Takes the way itself, when given.
        std::function<void()> Run = {};
    };
    // A page of the window: a tab of one of its tab bars (none: as it opens).
    struct TPage {
        int Bar = -1;
        int Index = -1;
        QString Text;
    };
    struct TOutcome {
        bool Asked = false;
        bool Closed = false;
        bool Shown = false;
        bool Refused = false;
        QStringList Boxes;
    };

    // Opens the window the command opens and runs `inside` in it (from its
    // own event loop); closes it afterwards as a user who drops his edit.
    // False when no window opened.
    bool Open(QWidget *owner, QAction *command, const std::function<void(QWidget *)> &inside);
    void WalkWindow(QWidget *owner, QAction *command, const QString &path, const std::function<bool()> &arrange,
                    int depth);
    // One field of a page of the window, through every way out and every
    // control that saves: 1 walked, 0 no such field, -1 the state is gone.
    int WalkField(QWidget *owner, QAction *command, const std::function<bool()> &arrange, const QString &where,
                  const QString &cls, const TPage &page, int field, bool &editing, QStringList &faults);
    bool SelectPage(QWidget *window, const TPage &page);
    // Edits the field of that place among the window's fields; false when
    // the window has no such field. The value typed is kept for Shown().
    bool Edit(QWidget *window, int field);
    bool EditCell(QAbstractItemView *view, const QModelIndex &cell);
    // The field of a row added by the window's "Добавить" (an action or a
    // button named ...Add or ...Insert), first of its editable cells.
    static constexpr int AddedRow = -1;
    bool EditAddedRow(QWidget *window);
    bool EditField(const TWalkField &f);
    bool Shown(QWidget *window) const;
    // The same field of another window of the same kind shows the value.
    bool Shown(QWidget *window, int field) const;
    QList<TWay> Ways(QWidget *window) const;
    // The controls that save or apply (by objectName).
    QList<TWay> Saves(QWidget *window) const;
    // The window's enabled commands and buttons whose objectName matches.
    QList<TWay> Controls(QWidget *window, const QRegularExpression &names) const;
    // A fault when writes were refused and no box told the reason.
    void Told(qint64 refused, const QStringList &boxes, const QString &way, QStringList &faults) const;
    void Trace(const QString &where, const QString &field, const QString &way, const QString &what) const;
    // Takes the way out, answering the windows that come up: questions with
    // `answer`, messages with OK, other windows with their cancel.
    TOutcome Take(QWidget *window, const TWay &way, int answer);
    // Leaves the window whatever it holds (No, then its hiding).
    void Leave(QWidget *window);
    QList<QAction *> Commands(QWidget *window) const;
    QString SkipReason(const QString &command) const;
    static QString Name(const QAction *action);
    static QString ClassName(const QWidget *w);

    TWalkRefusal &FRefusal;
    // The field edited in the current opening: its view and cell, or its
    // widget, and the text typed.
    QPointer<QWidget> FFieldWidget;
    QList<int> FFieldRows;
    int FFieldColumn = -1;
    QString FTyped;
    QString FFieldName;
    // The boxes the edit itself brought up.
    QStringList FEditBoxes;
    // Told of each window that comes up while a way is taken.
    std::function<void(QWidget *)> FCameBack;
    // The windows walked, by the command and what it opened.
    QSet<QString> FWalked;
    // The windows the walk stands in (their own commands' windows come on
    // top of them).
    QList<QPointer<QWidget>> FUnder;
};
