/*
 * Keeps one open normative database per test suite, because opening it for every test would repeat
 * the whole setup, and wipes only the three tables that tests fill. Tests write rows with Exec or
 * InsertRow and read results back with Column, all over the connection held in Dm. Both writers
 * commit, so rows outlive a test until the next SetUp removes them.
 */
#pragma once
// A fixture with a real (embedded) normative database per test suite, its
// coefficient and correction tables emptied before each test; the data
// module points at it while a test runs.

#include "IBSQL.h"
#include "TestDatabases.h"
#include "UdmData.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <initializer_list>
#include <utility>

class NormativeDb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Dbs = new TTestDatabases;
        Dm = new TdmData;
        Dm->DB.SetDatabaseName(Dbs->Normative());
        Dm->DB.SetAccount(DefaultIBAccount());
        Dm->DB.Open();
    }
    static void TearDownTestSuite()
    {
        // The data module goes first: its connection is open on the database that Dbs provides.
        delete Dm;
        delete Dbs;
        Dm = nullptr;
        Dbs = nullptr;
    }
    void SetUp() override
    {
        dmData = Dm;
        // Table names cannot be bound as SQL parameters, so they are joined into the text. Exec
        // commits each delete.
        for (const char *table : {"KOEFF", "POPR", "POPRLINK"})
            Exec(QStringLiteral("delete from ") + QString::fromUtf8(table));
    }
    void TearDown() override { dmData = nullptr; }

    // Runs a statement with text parameters given as NAME, value pairs.
    void Exec(const QString &sql, std::initializer_list<std::pair<const char *, QString>> params = {})
    {
        TIBSQL q(Dm->DB);
        q.SetSQL(sql);
        for (const auto &[name, value] : params)
            q.ParamByName(QString::fromUtf8(name)).SetString(value);
        q.ExecQuery();
        q.Close();
        // CommitRetaining makes the change permanent but keeps the transaction context open.
        q.Transaction().CommitRetaining();
    }
    void InsertRow(const QString &code, int kind, int state, const QString &parent, int num, const QByteArray &info,
                   const QString &obosnov = QString())
    {
        TIBSQL q(Dm->DB);
        q.SetSQL(QStringLiteral("insert into KOEFF (CODE, KIND, STATE, OBOSNOV, INFO, CODEPAR, LISTSB, NUM) "
                                "values (:CODE, :KIND, :STATE, :OBOSNOV, :INFO, :CODEPAR, '', :NUM)"));
        q.ParamByName(QStringLiteral("CODE")).SetString(code);
        q.ParamByName(QStringLiteral("KIND")).SetInteger(kind);
        q.ParamByName(QStringLiteral("STATE")).SetInteger(state);
        q.ParamByName(QStringLiteral("OBOSNOV")).SetString(obosnov);
        q.ParamByName(QStringLiteral("INFO")).SetBytes(info);
        q.ParamByName(QStringLiteral("CODEPAR")).SetString(parent);
        q.ParamByName(QStringLiteral("NUM")).SetInteger(num);
        q.ExecQuery();
        q.Close();
        q.Transaction().CommitRetaining();
    }
    // Returns one string per row, fields trimmed and joined with a bar: a row holding "A  " and 5
    // becomes "A|5". No rows give an empty list.
    QStringList Column(const QString &sql)
    {
        TIBSQL q(Dm->DB);
        q.SetSQL(sql);
        QStringList values;
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            QStringList row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row << q.Fields(i).AsString().trimmed();
            values << row.join(u'|');
        }
        q.Close();
        return values;
    }

    // Static members are shared by every fixture derived from this one, so suites must run one
    // after another.
    static inline TTestDatabases *Dbs = nullptr;
    static inline TdmData *Dm = nullptr;
};
