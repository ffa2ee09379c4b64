// Writes rows into a database file from a process of its own: the test of
// shared access runs two of these beside its own connection.
//   db_writer_helper <database> <tag> <rows>

#include "IBSQL.h"

#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    try {
        TIBDatabase db;
        db.SetDatabaseName(QString::fromLocal8Bit(argv[1]));
        db.SetAccount(DefaultIBAccount());
        db.Open();
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("insert into w (tag, n) values (:tag, :n)"));
        const int rows = QString::fromLatin1(argv[3]).toInt();
        for (int i = 0; i < rows; ++i) {
            q.SetSQL(q.SQL());
            q.ParamByName(QStringLiteral("tag")).SetString(QString::fromLatin1(argv[2]));
            q.ParamByName(QStringLiteral("n")).SetInteger(i);
            q.ExecQuery();
            db.DefaultTransaction().CommitRetaining();
        }
        db.Close();
    } catch (const EIBError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
