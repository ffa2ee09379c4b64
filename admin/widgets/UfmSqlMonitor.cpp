/*
 * Runs typed SQL statements against a database file the user picks and shows each result as HTML.
 * ConnectDatabase opens the file through FSession, Execute sends the editor's text to it, and Prev
 * and Next bring earlier statements from SqlHistory() back into the editor. HistoryIndex is the
 * position in that history, with -1 for none. After a move, a connection attempt or a statement,
 * UpdateActions brings the buttons in step with the history and the connection.
 */
#include "UfmSqlMonitor.h"

#include "Translation.h"
#include "UAdminDialogs.h"
#include "UFailureText.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QSyntaxHighlighter>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Key words, strings and comments of the statement editor.
class TSqlMonitorHighlighter : public QSyntaxHighlighter {
public:
    explicit TSqlMonitorHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
    {
        FKeyword.setForeground(QColor(0, 0, 160));
        FKeyword.setFontWeight(QFont::Bold);
        FString.setForeground(QColor(160, 0, 0));
        FComment.setForeground(QColor(0, 128, 0));
        FComment.setFontItalic(true);
    }

protected:
    // Colours one line by itself. The patterns run in the order key words, strings, comments, and
    // a later setFormat overwrites an earlier one: in select 'from' -- where, select stays a key
    // word, from takes the string colour and where the comment colour.
    void highlightBlock(const QString &text) override
    {
        static const QRegularExpression keywords(
            QStringLiteral("\\b(select|from|where|and|or|not|in|is|null|as|join|left|right|inner|outer|on|order|"
                           "group|by|having|insert|into|values|update|set|delete|create|alter|drop|table|view|"
                           "index|procedure|trigger|generator|sequence|execute|block|begin|end|distinct|first|"
                           "skip|union|all|like|containing|starting|with|between|exists|case|when|then|else|"
                           "commit|rollback|returning)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        // The closing quote is optional, so a string still being typed is coloured to the end of
        // the line.
        static const QRegularExpression strings(QStringLiteral("'[^']*'?"));
        static const QRegularExpression comments(QStringLiteral("--.*$"));
        for (const auto *re : {&keywords, &strings, &comments}) {
            const QTextCharFormat &format = re == &keywords ? FKeyword : re == &strings ? FString : FComment;
            for (auto it = re->globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                setFormat(int(m.capturedStart()), int(m.capturedLength()), format);
            }
        }
    }

private:
    QTextCharFormat FKeyword;
    QTextCharFormat FString;
    QTextCharFormat FComment;
};

QString AskSqlMonitorFile(QWidget *owner)
{
    return QFileDialog::getOpenFileName(owner, Tr(QStringLiteral("Путь к файлу базы данных")), QString(),
                                        Tr(QStringLiteral("Базы данных")) + QStringLiteral(" (*.fdb *.gdb *.GDP *.gdp *.FDB *.GDB);;")
                                            + Tr(QStringLiteral("Все файлы")) + QStringLiteral(" (*)"));
}

// The account goes in and out: its user name fills the field, the password field starts empty, and
// the account changes only when the dialog is accepted.
bool AskSqlMonitorLogin(QWidget *owner, TIBAccount &account)
{
    QDialog dialog(owner);
    dialog.setWindowTitle(Tr(QStringLiteral("Подключение к базе данных")));
    auto *form = new QFormLayout(&dialog);
    auto *user = new QLineEdit(account.UserName, &dialog);
    auto *password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(Tr(QStringLiteral("Пользователь:")), user);
    form->addRow(Tr(QStringLiteral("Пароль:")), password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Spaces around the user name are dropped, but the password is taken as typed, since spaces
    // may belong to it.
    account = {user->text().trimmed(), password->text()};
    return true;
}

} // namespace

TfmSqlMonitor::TfmSqlMonitor(const TIBAccount &account, int dialect, QWidget *owner)
    : QDialog(owner), FAccount(account), FDialect(dialect)
{
    setObjectName(QStringLiteral("fmSqlMonitor"));
    setWindowTitle(Tr(QStringLiteral("SQL монитор")));
    resize(900, 640);
    AskDatabaseFile = [this] { return AskSqlMonitorFile(this); };
    AskLogin = [this](TIBAccount &account) { return AskSqlMonitorLogin(this, account); };

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    RzCheckBox1 = new QCheckBox(Tr(QStringLiteral("Запрос пароля при подключении")), bar);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    bar->addWidget(RzCheckBox1);
    auto add = [&](const char *name, const char *text, QStyle::StandardPixmap picture) {
        QAction *action = bar->addAction(style()->standardIcon(picture), Tr(QString::fromUtf8(text)));
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(action->text());
        return action;
    };
    ToolButton1 = add("ToolButton1", "Подключиться", QStyle::SP_DriveHDIcon);
    cmPrev = add("cmPrev", "Предыдущий", QStyle::SP_ArrowBack);
    cmNext = add("cmNext", "Следующий", QStyle::SP_ArrowForward);
    cmExecute = add("cmExecute", "Выполнить", QStyle::SP_MediaPlay);
    ToolButton8 = add("ToolButton8", "Выход", QStyle::SP_DialogCloseButton);
    layout->addWidget(bar);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    layout->addWidget(Edit1);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    sMemo = new QPlainTextEdit(splitter);
    sMemo->setObjectName(QStringLiteral("sMemo"));
    sMemo->setFont(QFont(QStringLiteral("Monospace"), 10));
    // The document is the highlighter's parent and deletes it.
    new TSqlMonitorHighlighter(sMemo->document());
    viewer = new QTextBrowser(splitter);
    viewer->setObjectName(QStringLiteral("viewer"));
    // A clicked link must not load another page over the result.
    viewer->setOpenLinks(false);
    splitter->addWidget(sMemo);
    splitter->addWidget(viewer);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    connect(ToolButton1, &QAction::triggered, this, &TfmSqlMonitor::ConnectDatabase);
    connect(cmPrev, &QAction::triggered, this, &TfmSqlMonitor::Prev);
    connect(cmNext, &QAction::triggered, this, &TfmSqlMonitor::Next);
    connect(cmExecute, &QAction::triggered, this, &TfmSqlMonitor::Execute);
    connect(ToolButton8, &QAction::triggered, this, &QDialog::accept);
    UpdateActions();
}

QAction *TfmSqlMonitor::Action(const QString &name) const
{
    for (QAction *a : {ToolButton1, cmPrev, cmNext, cmExecute, ToolButton8})
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Each showing starts at the newest statement: with three in the history the index becomes 2. With
// an empty history it becomes -1 and the editor keeps its text.
void TfmSqlMonitor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    HistoryIndex = int(SqlHistory().size()) - 1;
    ShowHistoryEntry();
    UpdateActions();
}

void TfmSqlMonitor::ShowHistoryEntry()
{
    if (HistoryIndex >= 0 && HistoryIndex < SqlHistory().size())
        sMemo->setPlainText(SqlHistory()[HistoryIndex]);
}

// With three statements, index 2 allows only going back, 0 only going forward, and 1 both. With an
// empty history the index and the last position are both -1, so neither is allowed. Executing
// depends on the open connection, not on the history.
void TfmSqlMonitor::UpdateActions()
{
    const int last = int(SqlHistory().size()) - 1;
    cmNext->setEnabled(HistoryIndex < last);
    cmPrev->setEnabled(HistoryIndex > 0 && last >= 0);
    cmExecute->setEnabled(FSession.Connected());
}

void TfmSqlMonitor::Prev()
{
    // Stops at -1, where ShowHistoryEntry leaves the editor alone. The button stops earlier, at 0.
    HistoryIndex = qMax(HistoryIndex - 1, -1);
    ShowHistoryEntry();
    UpdateActions();
}

void TfmSqlMonitor::Next()
{
    const int last = int(SqlHistory().size()) - 1;
    // The index stops at the last statement, or at -1 when the history is empty, so a direct call
    // past the end stays in range.
    HistoryIndex = HistoryIndex < last ? HistoryIndex + 1 : last;
    ShowHistoryEntry();
    UpdateActions();
}

void TfmSqlMonitor::ConnectDatabase()
{
    // An empty name means cancelled: the present connection stays as it is.
    const QString file = AskDatabaseFile ? AskDatabaseFile().trimmed() : QString();
    if (file.isEmpty())
        return;
    Edit1->clear();
    // A copy, so a login typed for this file is not kept for the next one.
    TIBAccount account = FAccount;
    // The question comes only with the box ticked; otherwise the account given to the constructor
    // is used. A missing AskLogin counts as cancelled.
    if (RzCheckBox1->isChecked() && !(AskLogin && AskLogin(account))) {
        UpdateActions();
        return;
    }
    try {
        FSession.Connect(file, account, FDialect);
        Edit1->setText(FSession.DatabaseName());
    } catch (const EIBError &e) {
        AdminMessage(OpenFailureText(e, file), amIconError);
    }
    UpdateActions();
}

void TfmSqlMonitor::Execute()
{
    TAdminBusy busy;
    viewer->setHtml(SqlWaitingPage());
    // Lets the waiting page be painted before the statement blocks this thread. User input is held
    // back, so a second click cannot start Execute inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        int added = -1;
        viewer->setHtml(FSession.Execute(sMemo->toPlainText(), 5000, &added));
        // The value stays -1 when the statement was not added to the history; the position is then
        // left where it was.
        if (added >= 0)
            HistoryIndex = added;
    } catch (const EIBError &e) {
        AdminMessage(e.Message(), amIconError);
    }
    UpdateActions();
}

// Accepting, rejecting and closing the window all end here, so the connection is closed whichever
// way the dialog is left.
void TfmSqlMonitor::done(int result)
{
    FSession.Close();
    QDialog::done(result);
}

void ShowSqlMonitor(QWidget *owner, const TIBAccount &account, int dialect)
{
    TfmSqlMonitor monitor(account, dialect, owner);
    monitor.exec();
}
