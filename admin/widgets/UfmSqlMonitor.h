#pragma once
// The SQL monitor: a statement typed against a database file of this
// machine, its result as an HTML table, and the statements of this run to
// step through.

#include "USqlMonitor.h"

#include <QDialog>

#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTextBrowser;

class TfmSqlMonitor : public QDialog {
public:
    // The account and dialect of the users database's connection.
    TfmSqlMonitor(const TIBAccount &account, int dialect, QWidget *owner = nullptr);

    int HistoryIndex = -1;

    // The database file to open; empty when cancelled (tests answer it).
    std::function<QString()> AskDatabaseFile;
    // The account when "Запрос пароля при подключении" is ticked; false
    // when cancelled (tests answer it).
    std::function<bool(TIBAccount &account)> AskLogin;

    void ConnectDatabase();
    void Prev();
    void Next();
    void Execute();
    // What the state allows: "Следующий", "Предыдущий", "Выполнить".
    void UpdateActions();

    TSqlMonitorSession &Session() { return FSession; }
    QAction *Action(const QString &name) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ShowHistoryEntry();

    TIBAccount FAccount;
    int FDialect;
    TSqlMonitorSession FSession;
    QLineEdit *Edit1 = nullptr;
    QPlainTextEdit *sMemo = nullptr;
    QTextBrowser *viewer = nullptr;
    QCheckBox *RzCheckBox1 = nullptr;
    QAction *ToolButton1 = nullptr;
    QAction *cmPrev = nullptr;
    QAction *cmNext = nullptr;
    QAction *cmExecute = nullptr;
    QAction *ToolButton8 = nullptr;
};

// The monitor over the owner, modally.
void ShowSqlMonitor(QWidget *owner, const TIBAccount &account, int dialect);
