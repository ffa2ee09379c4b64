#pragma once
// A fixture over one copy of the normative database per test suite, opened
// with the default account, and a fresh rates context per test.

#include "IBSQL.h"
#include "TestDatabases.h"
#include "URatesContext.h"

#include <gtest/gtest.h>

class NormativeDbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Dbs = new TTestDatabases;
        Db = new TIBDatabase;
        Db->SetDatabaseName(Dbs->Normative());
        Db->SetAccount(DefaultIBAccount());
        Db->Open();
    }
    static void TearDownTestSuite()
    {
        delete Db;
        delete Dbs;
    }
    void SetUp() override { ResetRatesContext(); }
    void TearDown() override { ResetRatesContext(); }

    // Runs one statement and commits it.
    static void Exec(const QString &sql)
    {
        TIBSQL q(*Db);
        q.SetSQL(sql);
        q.ExecQuery();
        q.Close();
        q.Transaction().CommitRetaining();
    }

    static inline TTestDatabases *Dbs = nullptr;
    static inline TIBDatabase *Db = nullptr;
};
