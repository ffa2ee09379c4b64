// The test databases behind the data module's project database, with one
// stored project of the given size (estimates by price collections).
#pragma once

#include "ProjectStorageSupport.h"
#include "TestDatabases.h"
#include "UdmData.h"

#include <memory>

struct TBenchStoredProject {
    TTestDatabases Dbs;
    TdmData Dm;
    QString Guid = GetNewId();
    std::unique_ptr<TCollSmetaDocument> Project;

    TBenchStoredProject(int estimates, int lines)
    {
        PrepareProjectKinds();
        Dm.DBProj.SetDatabaseName(Dbs.Projects());
        Dm.DBProj.SetAccount(DefaultIBAccount());
        Dm.DBProj.Open();
        dmData = &Dm;
        InsertProjectsRow(Dm.DBProj, Guid);
        Project = MakeProject(Guid, estimates, lines);
        Project->SaveToBase(Dm.DBProj);
    }
};
