#pragma once
// The data module on the test databases: the normative, projects and users
// databases of a fresh temporary data root, open, and the module current
// (dmData) while the object lives.

#include "IBDatabase.h"
#include "TestDatabases.h"
#include "UdmData.h"

#include <utility>

struct TTestDataModule {
    TTestDataModule()
    {
        for (auto [db, path] : {std::pair{&dm.DB, Dbs.Normative()}, std::pair{&dm.DBProj, Dbs.Projects()},
                                std::pair{&Users, Dbs.Users()}}) {
            db->SetDatabaseName(path);
            db->SetAccount(DefaultIBAccount());
            db->Open();
        }
        dm.Links.UsersDatabase = [this] { return &Users; };
        dmData = &dm;
    }
    ~TTestDataModule() { dmData = nullptr; }
    TTestDataModule(const TTestDataModule &) = delete;
    TTestDataModule &operator=(const TTestDataModule &) = delete;

    TTestDatabases Dbs;
    TdmData dm;
    TIBDatabase Users;
};
