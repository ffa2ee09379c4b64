#pragma once
// The SQL monitor without its window: the statements of this run, the page
// that shows a result as an HTML table, and the monitor's own connection to
// a database file of this machine.

#include "IBDatabase.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TIBSQL;

// The statements run in this program's run, oldest first; each once.
QStringList &SqlHistory();
// Appends the trimmed statement when it is not there yet; its index, or -1
// when it was there already.
int AddToSqlHistory(const QString &statement);

// One column of a result as the page needs it.
struct TSqlColumn {
    QString Name;
    int Type = 0; // Firebird type code
    int Length = 0;
};

// Widths in percent: a blob weighs 6, another column its declared length;
// weights adding up to nothing share 100 evenly (integer division).
std::vector<int> SqlColumnWidths(const std::vector<TSqlColumn> &columns);
// The opening tag of a cell of the type: numbers to the right, dates,
// times and blobs centred, texts and the rest to the left.
QString SqlCellOpening(int type);

// The page shown while a statement runs.
QString SqlWaitingPage();
// The page of an executed statement: its columns and up to maxRows rows
// (every text escaped), then a line with the number of rows left out.
QString SqlResultPage(TIBSQL &q, int maxRows = 5000);

// The monitor's connection: one database, one transaction that it never
// commits by itself.
class TSqlMonitorSession {
public:
    TSqlMonitorSession();
    ~TSqlMonitorSession();
    TSqlMonitorSession(const TSqlMonitorSession &) = delete;
    TSqlMonitorSession &operator=(const TSqlMonitorSession &) = delete;

    // Disconnects (an open transaction is committed), then connects to the
    // file and starts the transaction; EIBError when refused, leaving it
    // disconnected with no name.
    void Connect(const QString &databaseFile, const TIBAccount &account, int dialect);
    bool Connected() const;
    // The database of the last successful Connect; empty before.
    const QString &DatabaseName() const { return FName; }
    // Runs the statement (connecting again to the last database when
    // needed): the result page; the history gets the statement (its new
    // index in addedAt, -1 when it was there). The database's error raises
    // and the history stays.
    QString Execute(const QString &statement, int maxRows = 5000, int *addedAt = nullptr);
    // Rolls the transaction back and disconnects; never raises.
    void Close() noexcept;

private:
    void Disconnect();

    QString FName;
    TIBAccount FAccount;
    int FDialect = 1;
    std::unique_ptr<TIBDatabase> FDb;
    std::unique_ptr<TIBTransaction> FTransaction;
};
