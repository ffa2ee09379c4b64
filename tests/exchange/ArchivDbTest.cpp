// Archives against the normative database: what a save takes from the
// sample base under each option, a round trip into an empty database, and
// damaged archives that must leave the database as it was.

#include "ArchivDbSupport.h"

#include "UArchivBase.h"
#include "UClassObosnovVEZ.h"

#include <gtest/gtest.h>

namespace {

// Covers two helpers that turn a list of books into search bounds, with no database involved. A
// save depends on them to decide which codes fall inside a requested range and which correction
// families go along with a book.
TEST(ArchivWorkList, RangesAndCorrectionPrefixes)
{
    QStringList low, high;
    // One item with an asterisk gives one pair of bounds, so low and high are read at the same
    // index.
    ReadObosnovDiap(QStringLiteral("П40-1*П40-4"), low, high);
    // A fatal check, because the lines below index element 0 of the lists.
    ASSERT_EQ(low.size(), 1);
    EXPECT_EQ(low[0], TObosnovVEZ::MakeFullObosnov(QStringLiteral("П40-1")));
    // The upper bound keeps the eight characters of the right-hand code, 0П400004, and fills the
    // other twelve places with я up to the full twenty. Codes that continue П40-4 with digits
    // therefore sort below it and stay in the range.
    EXPECT_EQ(high[0], QStringLiteral("0П400004яяяяяяяяяяяя"));

    // The books come first in their given order, followed by the general prefixes of their
    // families. 00П1 adds nothing, 00И1 adds 00И0, and ИЗК1 adds 00И0 too, not a prefix of its own
    // letters. The lists are compared by position, so a change of order fails as well.
    const struct {
        QStringList books;
        QStringList prefixes;
    } cases[] = {
        {{"00П1"}, {"00П1"}},
        {{"00И1", "00П1"}, {"00И1", "00П1", "00И0"}},
        {{"00К1"}, {"00К1", "00К0"}},
        {{"0ЗУ1", "0ТК2"}, {"0ЗУ1", "0ТК2", "0ЗУ0", "0ТК0"}},
        {{"ИЗК1"}, {"ИЗК1", "00И0"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ArchivCorrectionPrefixes(c.books), c.prefixes) << c.books.join(u',').toStdString();
}

// The sample base is built once for the suite, while a target database is made anew for each test
// because the framework constructs a fixture object per test. A test may leave rows in Target, but
// whatever it inserts into Source must be deleted again or later tests will count it.
class ArchivDb : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Source = new TArchivSampleDb(); }
    static void TearDownTestSuite()
    {
        delete Source;
        Source = nullptr;
    }
    static TArchivSampleDb *Source;
    TArchivTargetDb Target;
};
TArchivSampleDb *ArchivDb::Source = nullptr;

// Each block uses a new TArchivBase, so no option set in one block carries over into the next.
TEST_F(ArchivDb, OptionsSelectWhatASaveTakes)
{
    // Rates, book types, books, tables, and technical parts with books.
    {
        TArchivBase a;
        a.IsSaveRasc = true;
        a.IsSaveTech = true;
        const TArchivCounts n = SaveAndCount(Source->Db, a, QStringLiteral("П1\nИ1"));
        // The expected number is queried from the sample base by the same two book prefixes, so
        // this check follows the sample data when it grows.
        EXPECT_EQ(n.Rates, Source->Count(QStringLiteral("select count(*) from RASC where OBOSNOV starting with '00П1' "
                                                         "or OBOSNOV starting with '00И1'")));
        EXPECT_EQ(n.Books, 2);
        EXPECT_EQ(n.ListBooks, 2);
        EXPECT_GT(n.Tables, 0);
        EXPECT_EQ(n.TchHtmls, 5) << "parts 1, 2, 3 of П1 and 5, 6 of И1";
        // Neither corrections nor coefficients were asked for in this block, so both counts have
        // to be zero.
        EXPECT_EQ(n.Poprs + n.Koeffs, 0);
    }
    // Rates only: nothing else, whatever the other options say.
    {
        TArchivBase a;
        a.IsSaveRascOnly = true;
        a.IsSaveTech = true;
        a.IsSaveKoeffs = true;
        a.IsSavePopr = 1;
        const TArchivCounts n = SaveAndCount(Source->Db, a, QStringLiteral("П1-1-1\nП1-1-2"));
        EXPECT_EQ(n.Rates, 2);
        EXPECT_EQ(n.Books + n.ListBooks + n.Tables + n.TchHtmls + n.Poprs + n.Koeffs, 0);
    }
    // Corrections by book: "00И0" comes with a survey book.
    {
        // The correction is serialized into the PR column by its own stream method, so the save
        // meets a record in the form it reads.
        TPopravka extra;
        extra.Code = QStringLiteral("00И00000000000000009");
        extra.set_NameI(0, QStringLiteral("Общая поправка изысканий"));
        TMemoryStream pr;
        extra.SaveToStreamBase(pr);
        ExecCommit(Source->Db, QStringLiteral("insert into POPR (CODE, PR) values ('00И00000000000000009', :B)"), pr.Bytes());
        // The bounds run from zeros to я within 00И1, which ties the general correction to the
        // whole of that book. The count below considers linked corrections, so the row needs this
        // link to be comparable.
        ExecCommit(Source->Db, QStringLiteral("insert into POPRLINK (CODEPOPR, OBOSNOV1, OBOSNOV2) values "
                                              "('00И00000000000000009', '00И10000000000000000', '00И1яяяяяяяяяяяяяяяя')"));
        TArchivBase a;
        a.IsSavePopr = 1;
        const TArchivCounts n = SaveAndCount(Source->Db, a, QStringLiteral("И1"));
        // The shared sample base is put back before the checks, with the link removed ahead of the
        // correction it points to.
        ExecCommit(Source->Db, QStringLiteral("delete from POPRLINK where CODEPOPR = '00И00000000000000009'"));
        ExecCommit(Source->Db, QStringLiteral("delete from POPR where CODE = '00И00000000000000009'"));
        // The 1 stands for the inserted 00И0 correction, which the query does not see because it
        // looks for codes under 00И1. With three linked И1 corrections the save would have to hold
        // four.
        EXPECT_EQ(n.Poprs, 1 + Source->Count(QStringLiteral("select count(*) from POPR p where CODE starting with '00И1' "
                                                             "and exists (select * from POPRLINK l where l.CODEPOPR = p.CODE)")));
        // Without this the check above could pass with no И1 corrections at all, as 1 + 0.
        EXPECT_GT(n.Poprs, 1);
        EXPECT_EQ(n.Rates + n.Books, 0);
    }
    // Corrections by list: corrections only, the rest of the save skipped.
    {
        TArchivBase a;
        a.IsSavePopr = 2;
        a.IsSaveRasc = true;
        a.IsSaveKoeffs = true;
        // In this mode the lines are codes of single corrections and not books, so two lines give
        // two corrections.
        const TArchivCounts n = SaveAndCount(Source->Db, a, QStringLiteral("П1-1-0-1\nП1-2-0-2"));
        EXPECT_EQ(n.Poprs, 2);
        EXPECT_EQ(n.Rates + n.Books + n.ListBooks + n.Tables + n.TchHtmls + n.Koeffs, 0);
    }
}

TEST_F(ArchivDb, CoefficientsAreTheLiveNormativeOnesWithTheirLevel)
{
    TArchivBase a;
    a.IsSaveKoeffs = true;
    TMemoryStream out;
    QString error;
    // The book list is empty: coefficients are taken from the whole base and not by book.
    a.SaveArchive(QString(), Source->Query(), error, {}, out);
    // Reading must start at the first byte of what was just written.
    out.Rewind();
    TArchivBase b;
    ASSERT_TRUE(b.ReadArchive(out, error));
    int n = 0;
    // Decompression has to begin before the first item is loaded. The items then come one after
    // another, FCount of them, with no access by index.
    b.AKoeffs->BeginDeCompress();
    for (int32_t i = 0; i < b.AKoeffs->FCount; ++i, ++n) {
        TKoefficent k;
        b.AKoeffs->LoadFromStream(k);
        EXPECT_NE(k.BaseKind, 0);
        EXPECT_NE(k.BaseKind, 1);
        // Works in both directions: level 1000 requires a list of books, and a list requires level
        // 1000. A ListSb of blanks counts as empty after trimming, so its level must differ from
        // 1000.
        EXPECT_EQ(k.Level == 1000, !k.ListSb.trimmed().isEmpty()) << k.Code.toStdString();
    }
    // Rules out an empty section, for which the loop would check nothing.
    EXPECT_GT(n, 0);
    EXPECT_EQ(n, Source->Count(QStringLiteral("select count(*) from KOEFF where STATE = 0 and KIND not in (0, 1)")));
}

TEST_F(ArchivDb, ATechnicalPartOfTwoListedBooksIsListedTwice)
{
    // Links part 1 to the whole of П2 in addition to its link to П1.
    ExecCommit(Source->Db, QStringLiteral("insert into TCHLINK (CODETCH, OBOSNOV1, OBOSNOV2) "
                                          "values (1, '00П20000000000000000', '00П2яяяяяяяяяяяяяяяя')"));
    TArchivBase a;
    a.IsSaveTech = true;
    const TArchivCounts n = SaveAndCount(Source->Db, a, QStringLiteral("П1\nП2"));
    // The condition on OBOSNOV1 removes just the added link and leaves the one to П1 in the shared
    // base.
    ExecCommit(Source->Db, QStringLiteral("delete from TCHLINK where CODETCH = 1 and OBOSNOV1 = '00П20000000000000000'"));
    // Three parts for П1 plus two for П2 make 5; if part 1 were listed once the count would be 4.
    EXPECT_EQ(n.TchHtmls, 5) << "parts 1, 2, 3 of П1; 1 and 4 of П2";
    EXPECT_EQ(n.Books, 2);
}

TEST_F(ArchivDb, RoundTripIntoAnEmptyDatabaseAndAgain)
{
    const QByteArray archive = Source->FullArchive(QStringLiteral("П1\nИ1"), true);
    TArchivBase a;
    QString error;
    TMemoryStream in(archive);
    ASSERT_TRUE(a.LoadArchive(Target.Query(), in, error, {})) << error.toStdString();
    const TArchivRows restored = ReadRows(Target.Db);
    // Every archived table must have received rows, otherwise the comparison below could agree on
    // empty tables.
    for (const QString &table : ArchivTables())
        EXPECT_FALSE(restored[table].isEmpty()) << table.toStdString();
    EXPECT_EQ(restored, Source->ExpectedRows({QStringLiteral("00П1"), QStringLiteral("00И1")}));

    // Again: nothing changes.
    TArchivBase again;
    // The first stream has been read through, so the second restore gets a new one over the same
    // bytes.
    TMemoryStream in2(archive);
    ASSERT_TRUE(again.LoadArchive(Target.Query(), in2, error, {}));
    EXPECT_EQ(ReadRows(Target.Db), restored);
}

TEST_F(ArchivDb, DeletingBooksDropsRatesNotInTheArchiveButKeepsABookOfAnotherType)
{
    const QByteArray archive = Source->FullArchive(QStringLiteral("П1\nИ1"), true);
    QString error;
    {
        TArchivBase a;
        TMemoryStream in(archive);
        ASSERT_TRUE(a.LoadArchive(Target.Query(), in, error, {}));
    }
    const TArchivRows restored = ReadRows(Target.Db);
    // A rate and a table the archive does not hold; a book turned to
    // another family with another name.
    ExecCommit(Target.Db, QStringLiteral("insert into RASC (OBOSNOV, CT) values ('00П10999000000000001', 1)"));
    // Both extra codes lie under 00П1, a book the archive holds, so a restore of that book has to
    // clear them away.
    ExecCommit(Target.Db, QStringLiteral("insert into TABLES (OBOSNOV, NAMERU) values ('00П10999000000000000', 'x')"));
    ExecCommit(Target.Db, QStringLiteral("update BOOK set TPBOOK = 77, NAMERU = 'чужая' where OBOSNOV = '00И1'"));
    TArchivBase a;
    TMemoryStream in(archive);
    ASSERT_TRUE(a.LoadArchive(Target.Query(), in, error, {}));
    EXPECT_EQ(Target.Count(QStringLiteral("select count(*) from RASC where OBOSNOV = '00П10999000000000001'")), 0);
    EXPECT_EQ(Target.Count(QStringLiteral("select count(*) from TABLES where OBOSNOV = '00П10999000000000000'")), 0);
    EXPECT_EQ(QueryRows(Target.Db, QStringLiteral("select TPBOOK, NAMERU from BOOK where OBOSNOV = '00И1'")),
              QStringList{QStringLiteral("77|чужая")});
    // The rest is as the first restore left it.
    TArchivRows now = ReadRows(Target.Db);
    // BOOK is left out on both sides because the И1 row differs on purpose: 77 and чужая now, the
    // archived values in the earlier snapshot.
    now.remove(QStringLiteral("BOOK"));
    TArchivRows before = restored;
    before.remove(QStringLiteral("BOOK"));
    EXPECT_EQ(now, before);
}

TEST_F(ArchivDb, DamagedArchivesLeaveTheDatabaseAsItWas)
{
    const QByteArray archive = Source->FullArchive(QStringLiteral("П1\nИ1"), true);
    QString error;
    {
        TArchivBase a;
        TMemoryStream in(archive);
        ASSERT_TRUE(a.LoadArchive(Target.Query(), in, error, {}));
    }
    // Something the delete of the books would remove if it were kept.
    ExecCommit(Target.Db, QStringLiteral("insert into RASC (OBOSNOV, CT) values ('00П10999000000000001', 1)"));
    // Taken after the extra rate goes in, so the snapshot contains a row that a completed restore
    // would delete. Its survival shows that the deletion was undone as well as the inserts.
    const TArchivRows before = ReadRows(Target.Db);

    const QByteArray saneButCut = archive.left(archive.size() - 100);
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"a bad rate in the middle of its section", WithBadSecondRate(archive)},
        {"uneven bounds of a correction", WithUnevenCorrection(archive)},
        {"cut short", saneButCut},
        {"another key", UnderAnotherKey(archive)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TArchivBase a;
        TMemoryStream in(c.bytes);
        // A new archive object per case keeps a failed load from affecting the next one. The
        // exception type matters: another kind of error would fail the test.
        EXPECT_THROW(a.LoadArchive(Target.Query(), in, error, {}), EArchivBaseDamaged);
        EXPECT_EQ(ReadRows(Target.Db), before);
    }
}

} // namespace
