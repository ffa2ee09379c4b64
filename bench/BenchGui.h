// What the window benchmarks share: an offscreen application with the
// process's texts in UTF-8, and a fresh database set whose normative
// database the data module reads.
#pragma once

#include "IBDatabase.h"
#include "UCreateDatabases.h"
#include "UdmData.h"

#include <QApplication>
#include <QTemporaryDir>

#include <clocale>
#include <memory>

struct TBenchGui {
    int Argc = 1;
    char Arg0[8] = "bench";
    char *Argv[1] = {Arg0};
    std::unique_ptr<QApplication> App;

    TBenchGui()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
    }
};

struct TBenchNormativeGui : TBenchGui {
    QTemporaryDir Dir;
    TDatabaseSet Set =
        CreateDatabaseSet(Dir.filePath(QStringLiteral("root")), DefaultSqlDir(), DefaultIBAccount());
    TdmData Dm;

    // Connects the data module to the normative database; call it once the
    // base holds what the benchmark reads.
    void ConnectDataModule()
    {
        Dm.DB.SetDatabaseName(Set.Normative);
        Dm.DB.SetAccount(DefaultIBAccount());
        Dm.DB.Open();
        dmData = &Dm;
    }
};
