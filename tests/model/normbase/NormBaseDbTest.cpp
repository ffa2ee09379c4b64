// The sample normative base as the installation writes it: every row reads
// back through the normative readers, every code is unique, every link
// resolves, and a small project computed against it gives the amounts
// worked out by hand.

#include "Calculator.h"
#include "IBSQL.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UClassCollRascenkaParent.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassIBRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UClassRascenkaBase.h"
#include "UCreateDatabases.h"
#include "UDataServices.h"
#include "UIBRascenkaDB.h"
#include "UKoeffBase.h"
#include "UNormBaseText.h"
#include "UNormBaseWriter.h"
#include "URatesContext.h"
#include "URatesNames.h"
#include "UdmData.h"
#include "Translation.h"
#include "Util.h"
#include "Win1251.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// Opens one freshly made sample base for the whole suite and checks it from the outside: raw SQL
// for uniqueness and links, the normative readers for content, and a priced project for the
// arithmetic. The database pair and the data module are static and shared by the suite's tests,
// which only read them. What changes between tests is the rates context and the global dmData
// pointer, so both are set before a test and cleared after it. The write and installation tests at
// the end stay outside the fixture and make databases or folders of their own.
class SampleBaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The databases come first because the data module takes the path of the normative file
        // from them. The module then stays connected until the suite ends.
        Dbs = new TTestDatabases(TTestNormBase::Sample);
        Dm = new TdmData;
        Dm->DB.SetDatabaseName(Dbs->Normative());
        Dm->DB.SetAccount(DefaultIBAccount());
        Dm->DB.Open();
    }
    static void TearDownTestSuite()
    {
        // Reverse order of creation: the module holds an open connection to a file that belongs to
        // Dbs, so it has to go before the files do.
        delete Dm;
        delete Dbs;
        Dm = nullptr;
        Dbs = nullptr;
    }
    void SetUp() override
    {
        // Some tests load name lists into the shared rates context, so each test starts from a
        // reset one and does not depend on which tests ran before it.
        ResetRatesContext();
        dmData = Dm;
    }
    void TearDown() override
    {
        dmData = nullptr;
        ResetRatesContext();
    }

    // The rows of a query, each row's columns joined by "|".
    static QStringList Rows(const QString &sql)
    {
        // Every call runs its own query object, so Rows can be called while a test has another
        // query in use. Values are trimmed, which keeps column padding out of the comparisons.
        TIBSQL q(Dm->DB);
        q.SetSQL(sql);
        QStringList rows;
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            QStringList row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row << q.Fields(i).AsString().trimmed();
            rows << row.join(u'|');
        }
        return rows;
    }
    // Takes the first column of the first row. If there is no row, value(0) gives an empty string
    // and the result is 0, not an index out of range.
    static int Count(const QString &sql) { return Rows(sql).value(0).toInt(); }

    static inline TTestDatabases *Dbs = nullptr;
    static inline TdmData *Dm = nullptr;
    // Not static, so it is built with each test object and destroyed with it, unlike the two
    // pointers above.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
};

TEST_F(SampleBaseTest, EveryRateReadsBackAsWrittenAndEveryCodeIsUnique)
{
    // The same texts the installation takes by default are parsed again here and serve as the
    // expected values for what the database returns.
    const TNormBase text = ReadNormBaseDir(DefaultNormBaseDir());
    const QStringList codes = Rows(QStringLiteral("select OBOSNOV from RASC order by OBOSNOV"));
    EXPECT_EQ(codes.size(), text.RateCount());
    // A set drops duplicates, so its size equals the list's only when no code occurs twice.
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), codes.size());
    for (const char *table : {"BOOK", "TABLES", "POPR", "TCH"}) {
        const QString t = QString::fromLatin1(table);
        // Corrections and technical parts are keyed by CODE, books and tables by OBOSNOV.
        const QString key = t == u"TCH" ? QStringLiteral("CODE") : t == u"POPR" ? QStringLiteral("CODE") : QStringLiteral("OBOSNOV");
        // count(distinct) skips nulls while count(*) does not, so a row with a null key fails this
        // as well as a repeated key.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from %1").arg(t)),
                  Count(QStringLiteral("select count(distinct %1) from %2").arg(key, t)))
            << table;
    }
    EXPECT_EQ(Count(QStringLiteral("select count(*) from KOEFF")), Count(QStringLiteral("select count(distinct CODE) from KOEFF")));

    TIBSQL q(Dm->DB);
    int read = 0;
    for (const TNbBook &book : text.Books)
        for (const TNbRate &rate : book.Rates) {
            // w is the record as parsed from the text, r the one read back from the database by
            // its full code.
            const TIBRascenkaParent &w = *rate.Record;
            std::unique_ptr<TIBRascenkaParent> r;
            ASSERT_NO_THROW(r = ReadIBRascRow(q, w.FullObosnov())) << w.FullObosnov().toStdString();
            ASSERT_TRUE(r) << w.FullObosnov().toStdString();
            // Compares the dynamic types, so a rate stored as one kind and read back as another is
            // caught. The check does not stop the test; on a mismatch the reference casts below
            // throw std::bad_cast.
            EXPECT_EQ(typeid(*r), typeid(w));
            EXPECT_EQ(r->GetName(0), w.GetName(0));
            EXPECT_EQ(r->GetName(1), w.GetName(1));
            // The state is kept beside the record in TNbRate, not taken from w, so it is compared
            // with rate.State.
            EXPECT_EQ(int(r->State), rate.State);
            // The pointer casts choose the kind of record. Whatever is neither standard nor
            // inspection must be a metal structure record, and a new kind would make the reference
            // cast in the last branch throw until it gets a branch of its own.
            if (const auto *std = dynamic_cast<const TIBRascenka *>(&w)) {
                const auto &got = dynamic_cast<const TIBRascenka &>(*r);
                EXPECT_EQ(got.A, std->A);
                EXPECT_EQ(got.B, std->B);
                EXPECT_EQ(got.MinO, std->MinO);
                EXPECT_EQ(got.MaxO, std->MaxO);
                // For the three splits only the number of entries is compared, not their values.
                EXPECT_EQ(got.Proc->GetCount(), std->Proc->GetCount());
                EXPECT_EQ(got.CollProc->GetCount(), std->CollProc->GetCount());
                EXPECT_EQ(got.ProjPart->GetCount(), std->ProjPart->GetCount());
                EXPECT_EQ(got.FormulaCalc, std->FormulaCalc);
            } else if (const auto *obs = dynamic_cast<const TIBRascenkaObserve *>(&w)) {
                EXPECT_EQ(dynamic_cast<const TIBRascenkaObserve &>(*r).Res->GetCount(), obs->Res->GetCount());
            } else {
                const auto &metal = dynamic_cast<const TIBRascenkaKonstMetal &>(w);
                // One cell stands for the whole cost table.
                EXPECT_EQ(dynamic_cast<const TIBRascenkaKonstMetal &>(*r).GetCost(2, 3), metal.GetCost(2, 3));
            }
            ++read;
        }
    // Together with the unique codes above, this ties each text rate to one row and leaves no row
    // over.
    EXPECT_EQ(read, codes.size());
    // Every rate lies in a table, every table in a book, every book in a
    // family; the search forms of the names are there.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from RASC r where not exists (select * from TABLES t where "
                                   "t.OBOSNOV = substring(r.OBOSNOV from 1 for 8) || '000000000000')")),
              0);
    // The first four characters of a full code are its book and the next four its table:
    // 00П10001000000000000 belongs to book 00П1. That is why the query above pads eight characters
    // with twelve zeros to get the table's own code.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from TABLES t where not exists (select * from BOOK b where "
                                   "b.OBOSNOV = substring(t.OBOSNOV from 1 for 4))")),
              0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from BOOK b where not exists (select * from LISTBOOK l where "
                                   "l.TPBOOK = b.TPBOOK)")),
              0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from RASC where SEARCHNAME is null or SEARCHNAMEUA is null")), 0);
    // A fixed count from the sample texts; changing the state of a sample rate means changing this
    // number too.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from RASC where STATE = 1")), 2);
}

TEST_F(SampleBaseTest, EveryCorrectionLinkResolvesAndReads)
{
    // The two queries look in opposite directions: first links whose correction is absent, then
    // corrections that no link mentions.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from POPRLINK l where not exists "
                                   "(select * from POPR p where p.CODE = l.CODEPOPR)")),
              0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from POPR p where not exists "
                                   "(select * from POPRLINK l where p.CODE = l.CODEPOPR)")),
              0);
    // Every link range begins in a book of the base and holds a rate.
    for (const QString &row : Rows(QStringLiteral("select CODEPOPR, OBOSNOV1, OBOSNOV2 from POPRLINK"))) {
        const QStringList f = row.split(u'|');
        // The low end of a range carries its book in the first four characters, and exactly one
        // book row must have that code.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from BOOK where OBOSNOV = '%1'").arg(f[1].left(4))), 1) << row.toStdString();
        TIBSQL q(Dm->DB);
        // BETWEEN includes both ends. The high end is padded with the letter я, as in
        // 00П10001яяяяяяяяяяяя, so it works only while я sorts after the digits in this column.
        q.SetSQL(QStringLiteral("select count(*) from RASC where OBOSNOV between :A and :B"));
        q.ParamByName(QStringLiteral("A")).SetString(f[1]);
        q.ParamByName(QStringLiteral("B")).SetString(f[2]);
        q.ExecQuery();
        EXPECT_GT(q.Fields(0).AsInteger(), 0) << row.toStdString();
    }
    TIBSQL q(Dm->DB);
    for (const QString &code : Rows(QStringLiteral("select CODE from POPR"))) {
        TPopravka p;
        ASSERT_NO_THROW(p.LoadFromStreamBase(q, code)) << code.toStdString();
        EXPECT_EQ(p.Code, code);
        EXPECT_TRUE(p.Name[0].contains(QStringLiteral("(образец)"))) << code.toStdString();
        EXPECT_FALSE(p.Obosnov1.isEmpty());
    }
}

TEST_F(SampleBaseTest, CoefficientsSitInTheirFoldersAndTheCurrentIndexSetReads)
{
    QSet<QString> folders;
    // Folder kinds end in 1 and coefficient kinds in 0: 201 mod 10 is 1, 200 mod 10 is 0. All
    // folders are collected first, since a row may come before its parent in the loop below.
    for (const QString &code : Rows(QStringLiteral("select CODE from KOEFF where mod(KIND, 10) = 1")))
        folders.insert(code);
    TIBSQL q(Dm->DB);
    q.SetSQL(QStringLiteral("select * from KOEFF order by KIND, NUM"));
    int rows = 0;
    for (q.ExecQuery(); !q.Eof(); q.Next(), ++rows) {
        std::unique_ptr<TKoefficent> k;
        // Builds the object from the row the query stands on, so the loop must not advance before
        // this call.
        ASSERT_NO_THROW(k = CreateKoeffFromBase(q));
        // A parent is either a listed folder or the fixed root code of the coefficient's own kind;
        // the root has no row of its own among the folders.
        EXPECT_TRUE(folders.contains(k->CodeParent) || k->CodeParent == KoeffRootOfKind(k->BaseKind))
            << k->Code.toStdString();
        EXPECT_FALSE(k->Name[0].isEmpty());
    }
    // Keeps the loop above from passing on an empty or nearly empty table.
    EXPECT_GE(rows, 10);

    QString folder;
    GetDefaultIndexKoefFolderCode(*Dm, folder);
    EXPECT_EQ(folder, QStringLiteral("B67C3ACE-1FF2-405F-9117-E6638CB7074F"));
    const auto index = GetDefaultIndexKoefList(*Dm, 0);
    ASSERT_EQ(index->GetCount(), 4);
    // The set holds four coefficients, and two of them, checked below, are bound to one
    // collection. The figure for design is still the general index alone, without theirs
    // multiplied in.
    EXPECT_EQ(index->GetKtByVidzat(vzProj), 5.12);
    EXPECT_EQ(index->GetKtByVidzat(vzIzisk), 5.48);
    // The indices of the automation price list and of the metal structures
    // act on their own collections only.
    const TKoefficent *asuIndex = index->GetKoefByGuid(QStringLiteral("5C0E8F0B-8C3D-4B4A-9E51-6A2F7D1B3C41"));
    const TKoefficent *metalIndex = index->GetKoefByGuid(QStringLiteral("8E4B2D17-3F6A-4C95-B0D8-1A7E5C9F2B63"));
    // Stops here if either code was not found, because the next lines dereference both pointers.
    ASSERT_TRUE(asuIndex && metalIndex);
    const TKoefficent &asu = *asuIndex;
    const TKoefficent &metal = *metalIndex;
    // Collection codes are filled with zeros on the left to four characters, so АСУ becomes 0АСУ
    // and П1 becomes 00П1.
    EXPECT_EQ(asu.Sbornik, QStringLiteral("0АСУ"));
    EXPECT_TRUE(asu.IsKoefIndex(vzProj, QStringLiteral("0АСУ")));
    EXPECT_FALSE(asu.IsKoefIndex(vzProj, QStringLiteral("00П1")));
    EXPECT_TRUE(metal.IsKoefIndex(vzProj, QStringLiteral("00Н2")));
    EXPECT_FALSE(metal.IsKoefIndex(vzProj, QStringLiteral("0АСУ")));
}

TEST_F(SampleBaseTest, TechnicalPartsContentsAndNameTables)
{
    // The full form has twenty characters: П1-1-2 becomes 00П1, 0001, 0002 and eight zeros.
    const QString schoolRate = TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-1-2"));
    QStringList types;
    Dm->GetTechPathAvailableTypes(schoolRate, &types);
    EXPECT_EQ(types, (QStringList{QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("40")}));
    const int code = Dm->GetTechPathCode(schoolRate, 30);
    EXPECT_EQ(code, 2);
    bool fileMode = false;
    // fileMode is set by the call. Only when it is true is the returned string the path of a file,
    // hence the check before opening it.
    const QString file = Dm->GetTechPathHtmlFile(code, fileMode);
    ASSERT_TRUE(fileMode);
    QFile html(file);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    // This document is stored in Windows-1251, whereas the per-book documents below are read as
    // UTF-8.
    EXPECT_TRUE(FromWin1251(html.readAll()).contains(QStringLiteral("Таблица П1-1 (образец)")));
    // A rate with no technical part of the asked type gives -1, not an error.
    EXPECT_EQ(Dm->GetTechPathCode(TObosnovVEZ::MakeFullObosnov(QStringLiteral("П2-1-1")), 30), -1);

    // The older per-book document of П1.
    QString bookFile;
    // The return value is a message for the user and is empty on success; the path of the document
    // comes back through bookFile.
    EXPECT_EQ(Dm->GetTechPart(schoolRate, bookFile), QString());
    EXPECT_TRUE(bookFile.endsWith(QStringLiteral(".htm")));
    QFile doc(bookFile);
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(doc.readAll()).contains(QStringLiteral("Сборник П1 (образец)")));
    EXPECT_EQ(Dm->GetTechPart(TObosnovVEZ::MakeFullObosnov(QStringLiteral("И1-1-1")), bookFile),
              Tr(QStringLiteral("Нет технической части к данному сборнику")));
    // The automation estimate opens the technical part of its price list by
    // the collection code alone.
    EXPECT_EQ(Dm->GetTechPart(QStringLiteral("0АСУ"), bookFile), QString());
    QFile asu(bookFile);
    ASSERT_TRUE(asu.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(asu.readAll()).contains(QStringLiteral("Ценник на АСУТП (образец)")));

    // Contents of every family: XML whose top positions are its books.
    for (const QString &row : Rows(QStringLiteral("select TPBOOK from LISTBOOK"))) {
        TIBSQL q(Dm->DB);
        q.SetSQL(QStringLiteral("select CHAPTER, CHAPTERUA from LISTBOOK where TPBOOK = :T"));
        q.ParamByName(QStringLiteral("T")).SetInteger(row.toInt());
        q.ExecQuery();
        // Taken as bytes so that the XML reader can apply the encoding named in the declaration
        // itself.
        const QByteArray xml = q.Fields(0).AsBytes();
        EXPECT_EQ(xml, q.Fields(1).AsBytes());
        ASSERT_TRUE(xml.startsWith("<?xml ")) << row.toStdString();
        QXmlStreamReader r(xml);
        QStringList books;
        int depth = 0;
        while (!r.atEnd()) {
            r.readNext();
            // The order of the conditions matters: depth grows only on a SOSTAV start element, and
            // only the outermost ones are books. Tables nested inside them reach depth 2 and are
            // passed over.
            if (r.isStartElement() && r.name() == u"SOSTAV" && ++depth == 1)
                books << TObosnovVEZ::GetBook(TObosnovVEZ::MakeFullObosnov(r.attributes().value(QStringLiteral("OB")).toString()));
            if (r.isEndElement() && r.name() == u"SOSTAV")
                --depth;
        }
        EXPECT_FALSE(r.hasError());
        q.Close();
        // Both lists are compared in order, so the contents must name the books sorted by code and
        // must leave none out.
        EXPECT_EQ(books, Rows(QStringLiteral("select OBOSNOV from BOOK where TPBOOK = %1 order by OBOSNOV").arg(row.toInt())))
            << row.toStdString();
    }

    // Kinds of works and constructive elements load into the program's
    // name lists; construction-cost rows join their dates.
    TIBSQL q(Dm->DB);
    // Fills the list in the rates context, so it has to run before the count is read.
    LoadProcentNames(q);
    EXPECT_EQ(RatesContext().VidRabName.Count(), 9 + 1); // with "other works"
    LoadConstElNames(q);
    EXPECT_EQ(RatesContext().ConstElList.Count(), 6);
    EXPECT_EQ(Rows(QStringLiteral("select c.SUMMA from SMR_COSTBUILD c join SMR_DATES d on d.ID = c.ID_DATE "
                                  "where c.TABLETYPE_ID = 0 and c.NUM = 3")),
              QStringList{QStringLiteral("17325.75")});
    EXPECT_EQ(Count(QStringLiteral("select count(*) from SMR_INDEX where ID_YEAR = '2021' and TABLETYPE_ID = 3")), 12);
}

// A small project priced against the sample base, by hand:
//   П1-1-1, X = 300 m2, working project (S = kwp = 1.1), correction
//     П1-1-0-1 (1.1): (4500 + 12 * 300) * 1.1 * 1.1 = 9801.00
//   П1-2-1, X = 400 places, working project, additive correction П1-2-0-1
//     (350): (18000 + 95 * 400 + 350) * 1.1 = 61985.00
//   П1-1-1, X = 80 m2 below the lower bound 100, interpolated by it,
//     working project, with the design index of the current set (5.12):
//     ((0.6 * 80 + 0.4 * 100) * 12 + 4500) * 1.1 = 6111.60 in base prices,
//     6111.60 * 5.12 = 31291.392 -> 31291.39
//   П1-2-3 (priced by A alone), working project, user coefficient 1.15:
//     2500 * 1.1 * 1.15 = 3162.50
//   total 9801.00 + 61985.00 + 31291.39 + 3162.50 = 106239.89
TEST_F(SampleBaseTest, SmallProjectComputedEndToEnd)
{
    // The names of kinds of works are loaded before any line is built, as SetUp has just reset the
    // context.
    TIBSQL q(Dm->DB);
    LoadProcentNames(q);
    TCollRascenkaParent project;
    // Reads a rate, turns it into a project line with quantity x and hands it to the project. The
    // returned reference stays good after the move, because only the owning pointer moves, not the
    // line itself.
    const auto line = [&](const QString &code, double x) -> TRascenkaBase & {
        std::unique_ptr<TIBRascenkaParent> rec = ReadIBRascRow(q, code);
        EXPECT_TRUE(rec) << code.toStdString();
        auto l = std::make_unique<TRascenkaBase>(tpBase);
        l->AssignFromBase(dynamic_cast<const TIBRascenka &>(*rec), true);
        l->FObem = x;
        TRascenkaBase &ref = *l;
        project.Add(std::move(l));
        return ref;
    };
    const auto correction = [&](TRascenkaBase &l, const QString &code) {
        auto p = std::make_unique<TPopravka>();
        p->LoadFromStreamBase(q, TObosnovVEZ::MakeFullObosnov(code));
        // An empty Code after loading would mean the correction was not filled from the base, and
        // the amounts below would then be wrong for a reason hard to see.
        EXPECT_FALSE(p->Code.isEmpty()) << code.toStdString();
        l.Poprav->Add(std::move(p));
    };
    TRascenkaBase &house = line(QStringLiteral("П1-1-1"), 300);
    correction(house, QStringLiteral("П1-1-0-1"));
    TRascenkaBase &school = line(QStringLiteral("П1-2-1"), 400);
    correction(school, QStringLiteral("П1-2-0-1"));
    TRascenkaBase &small = line(QStringLiteral("П1-1-1"), 80);
    // 80 lies below the lower bound of 100, so the line is told to interpolate by the minimum: 0.6
    // * 80 + 0.4 * 100 = 88 is priced in place of 80.
    small.SetInterpol(tpInterpolMin);
    std::unique_ptr<TKoefficent> index;
    ASSERT_TRUE(LoadKoeffFromBase(q, QStringLiteral("491BA96F-8DD3-4B57-9049-2572CD4224C2"), index));
    // The index goes on this one line only, so the other lines stay in base prices.
    small.Koeff->Add(std::move(index));
    TRascenkaBase &grounds = line(QStringLiteral("П1-2-3"), 1);
    std::unique_ptr<TKoefficent> urgent;
    ASSERT_TRUE(LoadKoeffFromBase(q, QStringLiteral("A1D7EC5E-0522-41E6-AABE-BEA59C01D46E"), urgent));
    grounds.Koeff->Add(std::move(urgent));

    // Amounts to the kopeck, working project.
    project.SetDigCount(2);
    project.SetStad(1);
    Parametr cprm;
    // Fills the sums of the lines as it goes, so the references taken above can be checked
    // afterwards.
    const double total = project.CalcRascColl(cprm, nullptr, 1);
    EXPECT_DOUBLE_EQ(house.FSumma, 9801.00);
    EXPECT_DOUBLE_EQ(school.FSumma, 61985.00);
    EXPECT_DOUBLE_EQ(grounds.FSumma, 3162.50);
    // The sum in base prices is kept apart from the final amount: 6111.60 here, and 6111.60 * 5.12
    // rounded to 31291.39 in FSumma.
    EXPECT_DOUBLE_EQ(small.FSumsRub[vzProj], 6111.60);
    EXPECT_DOUBLE_EQ(small.FSumma, 31291.39);
    EXPECT_DOUBLE_EQ(total, 106239.89);
    // The split by kinds of works came with the rate.
    EXPECT_EQ(house.Proc->GetCount(), 7);
}

} // namespace

namespace {

// A write that fails half-way leaves the database as it was: the sample
// written a second time runs into the technical parts' key.
TEST(NormBaseWrite, AFailedWriteLeavesNothingBehind)
{
    // Uses databases of its own, because a write is attempted here and the fixture's base is
    // shared. Declared before db, they are destroyed after the connection.
    TTestDatabases dbs(TTestNormBase::Sample);
    TIBDatabase db;
    db.SetDatabaseName(dbs.Normative());
    db.SetAccount(DefaultIBAccount());
    db.Open();
    const auto count = [&](const char *table) {
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("select count(*) from ") + QString::fromLatin1(table));
        q.ExecQuery();
        return q.Fields(0).AsInteger();
    };
    const int rates = count("RASC");
    const int books = count("BOOK");
    const int koeffs = count("KOEFF");
    // Without rows to begin with, the comparisons after the failed write would hold trivially.
    EXPECT_GT(rates, 0);
    EXPECT_ANY_THROW(WriteNormBase(db, ReadNormBaseDir(DefaultNormBaseDir())));
    EXPECT_EQ(count("RASC"), rates);
    EXPECT_EQ(count("BOOK"), books);
    EXPECT_EQ(count("KOEFF"), koeffs);
}

// A sample whose texts cannot be read stops the installation before any
// database file is made.
TEST(NormBaseWrite, InstallationRefusesBrokenTextsBeforeMakingFiles)
{
    QTemporaryDir dir;
    const QString texts = dir.filePath(QStringLiteral("normbase"));
    QDir().mkpath(texts);
    QFile f(texts + QStringLiteral("/10-book.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The two bytes are the letter П in UTF-8. The literal is split after them because a hex
    // escape would otherwise take in the digit 1 as well. The unknown key stands on the third
    // line, which is the 3 in the expected message.
    f.write("[book]\ncode: \xD0\x9F" "1\nprice: 5\n");
    // Closing flushes the text to disk before the installation reads it.
    f.close();
    const QString root = dir.filePath(QStringLiteral("root"));
    // Caught by hand and not with EXPECT_THROW, since the message must be examined too. Reaching
    // FAIL means the broken text was accepted.
    try {
        CreateDatabaseSet(root, DefaultSqlDir(), DefaultIBAccount(), texts);
        FAIL() << "no error";
    } catch (const ENormBaseText &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("10-book.txt:3: unknown key \"price\""))) << e.what();
    }
    // Works out the same file names from the same root, so the check follows the installation if
    // the naming changes.
    const TDatabaseSet set = DatabaseSetIn(root);
    for (const QString &file : {set.Users, set.Normative, set.Projects})
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
}

} // namespace
