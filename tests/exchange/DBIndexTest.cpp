// The rebuild of the rates' search names on the sample normative base.

#include "ArchivDbSupport.h"

#include "StrUtilsQV.h"
#include "TestSupport.h"
#include "UDBIndex.h"
#include "UIBRascenkaDB.h"
#include "UJobStop.h"

#include <gtest/gtest.h>

namespace {

TEST(DBIndexCounter, TimeLeftAndRowsDone)
{
    // The expected texts are Russian, so the language is set before the first call and put in
    // force for this scope only.
    ScopedLanguage ru(QStringLiteral("ru"));
    // The time left is the time per row so far times the rows to go: 12000 ms / 200 = 60 ms, and
    // 60 ms * 4800 = 288 s, which is 04:48.
    EXPECT_EQ(DBIndexCounterText(12000, 200, 5000), QStringLiteral("Осталось: 04:48   Обработано: 200 из 5000"));
    // One row took an hour and two are left, so the text changes from minutes and seconds to
    // hours.
    EXPECT_EQ(DBIndexCounterText(3600000, 1, 3), QStringLiteral("Осталось: 2:00:00   Обработано: 1 из 3"))
        << "hours from one hour up";
    EXPECT_EQ(DBIndexCounterText(5000, 10, 10), QStringLiteral("Осталось: 00:00   Обработано: 10 из 10"));
}

// GoogleTest makes a new fixture object for each test, so each one starts from its own sample base
// and may wipe or damage rows freely.
class DBIndex : public ::testing::Test {
protected:
    QString SearchName(const QString &obosnov)
    {
        const QStringList rows =
            QueryRows(Db.Db, QStringLiteral("select SEARCHNAME from RASC where OBOSNOV = '%1'").arg(obosnov));
        // The marker tells a rate that is not in the table from one whose search name is empty.
        return rows.isEmpty() ? QStringLiteral("<none>") : rows[0];
    }
    std::unique_ptr<TIBRascenkaParent> Rate(const QString &obosnov)
    {
        TIBSQL q(Db.Db);
        auto r = ReadIBRascRow(q, obosnov);
        Db.Db.DefaultTransaction().CommitRetaining();
        return r;
    }
    TArchivSampleDb Db;
};

TEST_F(DBIndex, NamesAreFixedAndIndexedByTheirBooksLanguage)
{
    // A standard rate with a Latin "A" (and "o") among Cyrillic letters, and
    // one of a survey book "00И", which keeps its letters.
    const QString mixed = TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-1-90"));
    {
        // The block ends the life of the statement before the rebuild starts working on the same
        // database.
        TIBSQL q(Db.Db);
        TIBRascenkaUa r;
        r.setObosnov(QStringLiteral("П1-1-90"));
        r.SetName(0, QStringLiteral("Пpoект Aрки"));
        r.SetName(1, QStringLiteral("Проєкт"));
        WriteIBRascRow(q, r);
        TIBRascenkaUa s;
        s.setObosnov(QStringLiteral("И1-1-90"));
        s.SetName(0, QStringLiteral("Сьемка A"));
        WriteIBRascRow(q, s);
        TIBRascenkaUa blank;
        blank.setObosnov(QStringLiteral("П1-1-91"));
        WriteIBRascRow(q, blank);
    }
    const QString survey = TObosnovVEZ::MakeFullObosnov(QStringLiteral("И1-1-90"));
    const QString blankCode = TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-1-91"));
    // RASC holds codes in their full form, so the conditions use the results of MakeFullObosnov
    // and not the short codes given to setObosnov.
    ExecCommit(Db.Db, QStringLiteral("update RASC set SEARCHNAME = 'OLD' where OBOSNOV = '%1'").arg(blankCode));
    // Every other search name wiped, to be rebuilt.
    ExecCommit(Db.Db, QStringLiteral("update RASC set SEARCHNAME = null where OBOSNOV <> '%1'").arg(blankCode));

    int calls = 0;
    TDBIndexCallbacks cb;
    cb.Progress = [&](int, int, const QString &, const QString &) { ++calls; };
    EXPECT_TRUE(RebuildSearchNames(Db.Db, cb));
    // Progress is called once per row, the blank rate included, although its search name is left
    // alone.
    EXPECT_EQ(calls, Db.Count(QStringLiteral("select count(*) from RASC")));

    auto fixed = Rate(mixed);
    EXPECT_EQ(fixed->GetName(0), QStringLiteral("Проект Арки")) << "Cyrillic letters stored back into RS";
    EXPECT_EQ(SearchName(mixed), GetSearchName(QStringLiteral("Проект Арки")).trimmed());
    EXPECT_EQ(Rate(survey)->GetName(0), QStringLiteral("Сьемка A")) << "books \"00И\" keep their letters";
    EXPECT_EQ(SearchName(blankCode), QStringLiteral("OLD")) << "a blank search name keeps the old one";
    // Metal structures by the Russian name, inspection by the Ukrainian.
    for (const QString &book : {QStringLiteral("00Н2"), QStringLiteral("0ПБ1")}) {
        const QStringList codes =
            QueryRows(Db.Db, QStringLiteral("select OBOSNOV from RASC where OBOSNOV starting with '%1'").arg(book));
        ASSERT_FALSE(codes.isEmpty()) << book.toStdString();
        // Index 1 is the Ukrainian name and index 0 the Russian one. The expected value is
        // computed from the name as stored after the rebuild, so letters put right by the run are
        // already in it.
        const int lang = book == u"0ПБ1" ? 1 : 0;
        EXPECT_EQ(SearchName(codes[0]), GetSearchName(Rate(codes[0])->GetName(lang)).trimmed()) << book.toStdString();
    }
}

TEST_F(DBIndex, ADatabaseWithoutTheColumnGetsItAndAStopLeavesTheRest)
{
    ExecCommit(Db.Db, QStringLiteral("ALTER TABLE RASC DROP SEARCHNAME"));
    // The connection is opened again after the column is dropped, so the check below works on a
    // new one.
    Db.Db.Close();
    Db.Db.Open();
    EXPECT_FALSE(Srv_CheckDBIndex(Db.Db));
    TJobStop stop;
    TDBIndexCallbacks cb;
    cb.Stop = &stop;
    // The stop is asked for from inside the run, at the third row. That row's name is already
    // written and no fourth follows, hence the count of exactly 3 below.
    cb.Progress = [&](int done, int, const QString &, const QString &) {
        if (done == 3)
            stop.Request();
    };
    // The text is filled beforehand to prove that the run itself empties it.
    QString error = QStringLiteral("not cleared");
    EXPECT_FALSE(RebuildSearchNames(Db.Db, cb, &error)) << "stopped";
    EXPECT_TRUE(error.isEmpty()) << "a stop is no error";
    EXPECT_TRUE(Srv_CheckDBIndex(Db.Db));
    EXPECT_EQ(Db.Count(QStringLiteral("select count(*) from RASC where SEARCHNAME is not null")), 3);
}

TEST_F(DBIndex, AnErrorEndsTheRunAsNotFinished)
{
    const QStringList codes = QueryRows(Db.Db, QStringLiteral("select OBOSNOV from RASC order by OBOSNOV"));
    ASSERT_GT(codes.size(), 2);
    // The second code in order is spoilt, and the size check above makes sure that there is a rate
    // on either side of it.
    ExecCommit(Db.Db, QStringLiteral("update RASC set RS = :B where OBOSNOV = '%1'").arg(codes[1]),
               QByteArray("\x01\x00\xff\xff\xff\x7f\x00\x00", 8));
    // Empty callbacks are allowed: the run must do without Progress, Stop and an error text.
    EXPECT_FALSE(RebuildSearchNames(Db.Db, {}));
}

} // namespace
