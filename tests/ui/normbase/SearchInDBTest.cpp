#include "IBDatabase.h"
#include "TestDatabases.h"
#include "UdmSearch.h"
#include <gtest/gtest.h>
#include <QDebug>
TEST(SearchExplore, Names)
{
    TTestDatabases dbs(TTestNormBase::Sample);
    TIBDatabase db;
    db.SetDatabaseName(dbs.Normative());
    db.SetAccount(DefaultIBAccount());
    db.Open();
    db.DefaultTransaction().StartTransaction();
    for (const QString &r : QueryRows(db, QStringLiteral("select count(*), count(STATE) from RASC")))
        qDebug() << r;
    for (const QString &r : QueryRows(db, QStringLiteral("select first 40 OBOSNOV, CT, STATE, SEARCHNAME from RASC order by OBOSNOV")))
        qDebug() << r;
    for (const QString &r : QueryRows(db, QStringLiteral("select substring(OBOSNOV from 1 for 4), count(*) from RASC group by 1")))
        qDebug() << r;
}
