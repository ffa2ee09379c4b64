// Holds a database file open from a process of its own until its standard
// input closes: the attachment the domain tools must see.
//   admin_attach_helper <database>

#include "IBDatabase.h"

#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    try {
        TIBDatabase db;
        db.SetDatabaseName(QString::fromLocal8Bit(argv[1]));
        db.SetAccount(DefaultIBAccount());
        db.Open();
        std::printf("attached\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        db.Close();
    } catch (const EIBError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
