// Holds a database file open from a process of its own until its standard
// input closes: the attachment the domain tools must see. With a table name
// it also keeps inserting rows into that table (one INTEGER column N), each
// committed on its own, so that a copy taken meanwhile meets a source that
// is being written.
//   admin_attach_helper <database> [<table>]

#include "IBDatabase.h"

#include <QString>

#include <atomic>
#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3)
        return 2;
    try {
        TIBDatabase db;
        db.SetDatabaseName(QString::fromLocal8Bit(argv[1]));
        db.SetAccount(DefaultIBAccount());
        db.Open();
        std::printf("attached\n");
        std::fflush(stdout);
        std::atomic<bool> inputClosed{false};
        std::thread reader([&inputClosed] {
            while (std::getchar() != EOF) {
            }
            inputClosed = true;
        });
        int written = 0;
        QString failure;
        if (argc == 3) {
            const QString insert = QStringLiteral("INSERT INTO %1 (N) VALUES (%2)").arg(QString::fromLocal8Bit(argv[2]));
            try {
                while (!inputClosed)
                    db.ExecuteImmediate(insert.arg(++written));
            } catch (const EIBError &e) {
                failure = e.Message();
            }
        }
        reader.join();
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
            return 1;
        }
        db.Close();
        if (argc == 3)
            std::printf("%d\n", written);
    } catch (const EIBError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
