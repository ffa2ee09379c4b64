#pragma once
// What the crash test of the scenario's save and the program it runs
// share: the stored state of a project, read straight from the projects
// database, as one line of text.

#include "ProjectStorageSupport.h"

#include <QStringList>

// The project as the database holds it: a digest of its DOCUMENTS rows
// with every blob, the totals of its PROJECTS row and the time of its last
// save (which every save writes, in the same transaction as the rows).
struct TStoredProject {
    QString Documents;
    QString Totals;
    QString EditDate;

    QString Text() const { return Documents + QLatin1Char(' ') + Totals + QLatin1Char(' ') + EditDate; }
    static TStoredProject FromText(const QStringList &words, int first)
    {
        TStoredProject s;
        if (words.size() >= first + 3) {
            s.Documents = words[first];
            s.Totals = words[first + 1];
            s.EditDate = words[first + 2];
        }
        return s;
    }
};

inline TStoredProject ReadStoredProject(TIBDatabase &db, const QString &guid)
{
    TStoredProject s;
    s.Documents = QString::fromLatin1(StoredDigest(db, guid, false).toHex());
    TIBSQL q(db);
    q.SetSQL(QStringLiteral("select sum_all, sum_dc, editdate from projects where guid = :guid"));
    q.ParamByName(QStringLiteral("guid")).SetString(guid);
    q.ExecQuery();
    if (!q.Eof()) {
        s.Totals = QString::number(q.Fields(0).AsDouble(), 'f', 2) + QLatin1Char('|') +
                   QString::number(q.Fields(1).AsDouble(), 'f', 2);
        s.EditDate = q.Fields(2).IsNull() ? QStringLiteral("-")
                                          : q.Fields(2).AsDateTime().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    }
    q.Close();
    q.Transaction().CommitRetaining();
    return s;
}
