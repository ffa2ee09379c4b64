// Holds an attachment to a database file from a process of its own until
// its standard input closes: the maintenance tests need a user attached.
//   db_attach_helper <database>
// Writes "ready" once attached.

#include "IBSQL.h"

#include <QString>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    try {
        TIBDatabase db;
        db.SetDatabaseName(QString::fromLocal8Bit(argv[1]));
        db.SetAccount(DefaultIBAccount());
        db.Open();
        std::printf("ready\n");
        std::fflush(stdout);
        char c = 0;
        while (::read(0, &c, 1) > 0) {
        }
        db.Close();
    } catch (const EIBError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
