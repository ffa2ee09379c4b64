// The coefficient table and the correction tables of a real (embedded)
// normative database, with rows written by our own code.

#include "CostsTestSupport.h"
#include "IBSQL.h"
#include "NormativeDbTest.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassPopravka.h"
#include "UKoeffBase.h"
#include "UPIRExceptions.h"
#include "UTemplateFile.h"
#include "UdmData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Checks how coefficients and corrections travel between objects, database rows, list streams and
// the user file. MakeKoef builds a coefficient whose saved form goes into INFO, while InsertRow
// fills the other columns separately, so a test can make the two disagree and see which one wins.
// Queries run on the fixture's connection, Dm->DB, but the user file and list loading depend on
// the global dmData, which some tests clear as their last step. Rows stay in the table between the
// steps of a test, so the order of its statements matters.
std::unique_ptr<TKoefficent> MakeKoef(const QString &code, int baseKind, const QString &parent, int num = 0)
{
    auto k = std::make_unique<TKoefficent>();
    k->Code = code;
    k->BaseKind = baseKind;
    k->CodeParent = parent;
    k->Num = num;
    k->Name[0] = QStringLiteral("Коэффициент ") + code;
    k->FValue = 1.1;
    k->DocVer = 1;
    return k;
}

// A file that cannot be opened reads as empty, so a lost file would differ from one saved with
// content.
QByteArray BaseFileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}


} // namespace

TEST_F(NormativeDb, WritingAndReadingRows)
{
    TIBSQL q(Dm->DB);
    auto k = MakeKoef(QStringLiteral("K1"), 0, KoeffRootCode, 3);
    k->Sbornik = QStringLiteral("00В5");
    k->ListSb = QStringLiteral("001;002");
    k->State = 0;

    // Without a row and without the right to insert, nothing is written.
    SaveKoeffToBase(q, *k, false, false);
    EXPECT_TRUE(Column(QStringLiteral("select CODE from KOEFF")).isEmpty());

    SaveKoeffToBase(q, *k, true, false);
    // One string per row, with the columns joined by "|". The collection kept in Sbornik is stored
    // in the OBOSNOV column.
    EXPECT_EQ(Column(QStringLiteral("select CODE, KIND, STATE, OBOSNOV, CODEPAR, LISTSB, NUM from KOEFF")),
              QStringList{QStringLiteral("K1|0|0|00В5|") + KoeffRootCode + QStringLiteral("|001;002|3")});

    std::unique_ptr<TKoefficent> read;
    ASSERT_TRUE(LoadKoeffFromBase(q, QStringLiteral("K1"), read));
    EXPECT_EQ(read->Name[0], k->Name[0]);
    EXPECT_EQ(read->get_Value(), 1.1);
    EXPECT_EQ(read->ListSb, k->ListSb);
    EXPECT_EQ(read->Num, 3);
    EXPECT_EQ(read->Sbornik, QStringLiteral("00В5"));

    // The same code is updated in place.
    k->Name[0] = QStringLiteral("Другое имя");
    k->BaseKind = 200;
    k->Num = 4;
    SaveKoeffToBase(q, *k, true, false);
    // A single row in the result proves that the second save updated K1; an insert would have left
    // two.
    EXPECT_EQ(Column(QStringLiteral("select CODE, KIND, NUM from KOEFF")), QStringList{QStringLiteral("K1|200|4")});
    EXPECT_EQ(GetKoefFromBase(QStringLiteral("K1"))->Name[0], QStringLiteral("Другое имя"));

    // Matching the parent too: a row under another folder is not touched,
    // and an insert adds the coefficient under the new parent.
    k->CodeParent = QStringLiteral("OTHER");
    // The third argument permits an insert, the fourth makes the parent part of the match. No K1
    // lies under OTHER and inserting is forbidden, so this call changes nothing.
    SaveKoeffToBase(q, *k, false, true);
    EXPECT_EQ(Column(QStringLiteral("select CODEPAR from KOEFF")), QStringList{KoeffRootCode});
    SaveKoeffToBase(q, *k, true, true);
    // Both rows carry the code K1, so CODE alone does not identify a row once a coefficient lies
    // in two folders.
    EXPECT_EQ(Column(QStringLiteral("select CODEPAR from KOEFF order by CODEPAR")),
              (QStringList{KoeffRootCode, QStringLiteral("OTHER")}));

    // A failed write says that the save failed, names the coefficient and
    // gives the database's reason on a line of its own.
    auto tooLong = MakeKoef(QString(60, u'X'), 0, KoeffRootCode);
    // Caught by hand because the message is examined too. FAIL leaves the test if nothing is
    // thrown.
    try {
        SaveKoeffToBase(q, *tooLong, true, false);
        FAIL() << "a code longer than the column was written";
    } catch (const EKoeffLoadDB &e) {
        const QStringList lines = e.Message().split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2) << e.Message().toStdString();
        EXPECT_EQ(lines[0], Tr(QStringLiteral("Ошибка при сохранении коэффициента в базу")) + QStringLiteral(": ") +
                                tooLong->Code);
        // The second part is the database's own text, so one word is looked for, in any letter
        // case.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("truncation"), Qt::CaseInsensitive)) << e.Message().toStdString();
    }
}

TEST_F(NormativeDb, MissingAndUnreadableRows)
{
    TIBSQL q(Dm->DB);
    // The INFO is intact and the row exists; STATE 1 alone makes the load treat it as missing.
    InsertRow(QStringLiteral("DEAD"), 0, 1, KoeffRootCode, 0, Saved(*MakeKoef(QStringLiteral("DEAD"), 0, QString())));
    std::unique_ptr<TKoefficent> read;
    try {
        LoadKoeffFromBase(q, QStringLiteral("DEAD"), read);
        FAIL() << "a deleted row was read";
    } catch (const EKoeffNotExistInDB &e) {
        EXPECT_EQ(e.Message(), Tr(QStringLiteral("Отсуствует коэффициент в базе данных: ")) + QStringLiteral("DEAD"));
    }
    EXPECT_THROW(GetKoefFromBase(QString(50, u'Z')), EKoeffNotExistInDB);

    // The row is there but its INFO cannot be read. That raises EKoeffLoadDB, not
    // EKoeffNotExistInDB, so a caller can tell damage from absence.
    InsertRow(QStringLiteral("BROKEN"), 0, 0, KoeffRootCode, 0, Hex("01 00 FF"));
    try {
        LoadKoeffFromBase(q, QStringLiteral("BROKEN"), read);
        FAIL() << "a damaged INFO was read";
    } catch (const EKoeffLoadDB &e) {
        EXPECT_EQ(e.Message(), Tr(QStringLiteral("Ошибка при загрузке коэффициента")));
    }

    // The default value of a coefficient fetched on its own is its value.
    auto k = MakeKoef(QStringLiteral("LIVE"), 0, KoeffRootCode);
    // Stored as 3 while the value is 1.1, so getting 1.1 back shows that the stored default is
    // replaced on the way in.
    k->FDefVal = 3;
    InsertRow(k->Code, 0, 0, KoeffRootCode, 0, Saved(*k));
    EXPECT_EQ(GetKoefFromBase(QStringLiteral("LIVE"))->get_DefVal(), 1.1);
}

TEST_F(NormativeDb, TheRowPlacesTheCoefficient)
{
    // A coefficient moved to another folder by changing CODEPAR alone is read
    // in that folder, so that writing it back does not move it back.
    InsertRow(QStringLiteral("MOVED"), 0, 0, QStringLiteral("OLD"), 0,
              Saved(*MakeKoef(QStringLiteral("MOVED"), 0, QStringLiteral("OLD"))));
    // Changes the columns only. The coefficient inside INFO still says OLD and kind 0, so NEW and
    // 1 below can come from nowhere but the row.
    Exec(QStringLiteral("update KOEFF set CODEPAR = 'NEW', KIND = 1 where CODE = 'MOVED'"));
    TIBSQL q(Dm->DB);
    std::unique_ptr<TKoefficent> k;
    LoadKoeffFromBase(q, QStringLiteral("MOVED"), k);
    EXPECT_EQ(k->CodeParent, QStringLiteral("NEW"));
    EXPECT_EQ(k->BaseKind, 1);
    SaveKoeffToBase(q, *k, false, false);
    EXPECT_EQ(Column(QStringLiteral("select CODEPAR, KIND from KOEFF")), QStringList{QStringLiteral("NEW|1")});
}

TEST_F(NormativeDb, CurrentIndexSet)
{
    // One INFO serves all the rows: the walk through the tree has to rely on the CODE and CODEPAR
    // columns, as the stored code "x" matches none of them.
    const QByteArray info = Saved(*MakeKoef(QStringLiteral("x"), 0, QString()));
    // Two trees: SET1 holds S1A and S1B, with S1A1 one level further down under S1A; SET2 holds
    // S2A.
    InsertRow(QStringLiteral("SET1"), 201, 0, KoeffRootCode, 0, info);
    InsertRow(QStringLiteral("SET2"), 201, 0, KoeffRootCode, 0, info);
    InsertRow(QStringLiteral("S1A"), 201, 0, QStringLiteral("SET1"), 0, info);
    InsertRow(QStringLiteral("S1A1"), 200, 0, QStringLiteral("S1A"), 0, info);
    InsertRow(QStringLiteral("S1B"), 200, 0, QStringLiteral("SET1"), 0, info);
    InsertRow(QStringLiteral("S2A"), 200, 0, QStringLiteral("SET2"), 0, info);
    // Every row starts as current, so the call must also clear the marks of the other set, not
    // just add its own.
    Exec(QStringLiteral("update KOEFF set FL_CURRENT = 1"));

    TIBSQL q(Dm->DB);
    SetDefaultIndexGroup(QStringLiteral("SET1"), q);
    EXPECT_EQ(Column(QStringLiteral("select CODE from KOEFF where FL_CURRENT = 1 order by CODE")),
              (QStringList{"S1A", "S1A1", "S1B", "SET1"}));

    // Damaged data with a cycle does not make the walk endless.
    Exec(QStringLiteral("update KOEFF set CODEPAR = 'S2A' where CODE = 'SET2'"));
    // SET2 and S2A are now each other's parent. Each is marked once, the walk ends, and the marks
    // of the SET1 tree are cleared.
    SetDefaultIndexGroup(QStringLiteral("SET2"), q);
    EXPECT_EQ(Column(QStringLiteral("select CODE from KOEFF where FL_CURRENT = 1 order by CODE")),
              (QStringList{"S2A", "SET2"}));
}

TEST_F(NormativeDb, UserCoefficientsFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(KoeffUsersFileName);
    const QString log = dir.filePath(QStringLiteral("test.log"));
    OpenLogFile(log);

    // Nothing to save: no file.
    InsertRow(QStringLiteral("IDX"), 200, 0, KoeffRootCode, 0, Saved(*MakeKoef(QStringLiteral("IDX"), 200, KoeffRootCode)));
    SaveKoeffUserToFile(name);
    EXPECT_FALSE(QFile::exists(name));

    // Writes kind and number to the columns and to INFO alike, but the collection to its column
    // only.
    const auto row = [&](const char *code, int kind, int state, int num, const char *obosnov) {
        InsertRow(QString::fromUtf8(code), kind, state, KoeffRootCode, num,
                  Saved(*MakeKoef(QString::fromUtf8(code), kind, KoeffRootCode, num)), QString::fromUtf8(obosnov));
    };
    row("C2", 0, 0, 2, "");
    // Inserted ahead of C1a, so the order of insertion cannot produce the expected list.
    row("C1b", 0, 0, 1, "0002");
    row("C1a", 0, 0, 1, "0001");
    row("F1", 1, 0, 5, "");
    row("GONE", 0, 1, 0, "");
    SaveKoeffUserToFile(name);
    TTemplateFile t;
    LoadTemplateFile(name, t);
    EXPECT_EQ(t.Mask, tmplKoeffUsers);
    EXPECT_EQ(t.Title, Tr(QStringLiteral("архив пользовательских коэффициентов")));
    TCollKoefficent list(QStringLiteral("К"));
    LoadKoeffListFromTemplate(name, list);
    // F1 leads in spite of its number 5, being of kind 1. C1a and C1b share number 1 and are
    // ordered by collection 0001 and 0002, then C2 follows with number 2. GONE is left out for its
    // state and IDX for its kind.
    EXPECT_EQ(Codes(list), (QStringList{"F1", "C1a", "C1b", "C2"})); // folders first, then by number and collection

    // A failure is logged and leaves the previous file whole.
    const QByteArray before = BaseFileBytes(name);
    // With number 9 it sorts behind the readable rows, so the save has good data in hand before it
    // fails and must still not touch the old file.
    InsertRow(QStringLiteral("BAD"), 0, 0, KoeffRootCode, 9, Hex("01 00"));
    SaveKoeffUserToFile(name);
    // The exception does not reach the caller; the unchanged bytes and the log entry are the only
    // signs of the failure.
    EXPECT_EQ(BaseFileBytes(name), before);
    const QStringList lines = LogFile->Lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains(QStringLiteral("SaveKoeffUserToFile"))) << lines.last().toStdString();

    // Clearing the global pointer stands for a missing database. It comes after the steps that
    // need one.
    dmData = nullptr;
    SaveKoeffUserToFile(name); // no database: nothing, no failure
    EXPECT_EQ(BaseFileBytes(name), before);
    OpenLogFile(QString());
}

TEST_F(NormativeDb, ReadingAListConfirmsRowKinds)
{
    // The column says 201 and INFO says 0, while the list below carries 5, so the result shows
    // which of the three is taken.
    InsertRow(QStringLiteral("FOLDERLIKE"), 201, 0, KoeffRootCode, 0,
              Saved(*MakeKoef(QStringLiteral("FOLDERLIKE"), 0, KoeffRootCode)));
    TCollKoefficent list(QStringLiteral("К"));
    for (const char *code : {"FOLDERLIKE", "NOTINTABLE"}) {
        auto k = MakeKoef(QString::fromUtf8(code), 5, QString());
        // DocVer 0 marks a kind not yet confirmed; it is what makes loading the list look the code
        // up in the table.
        k->DocVer = 0;
        list.Add(std::move(k));
    }
    auto confirmed = MakeKoef(QStringLiteral("FOLDERLIKE"), 7, QString());
    list.Add(std::move(confirmed)); // DocVer 1: not looked up
    TMemoryStream s;
    list.SaveToStream(s);

    // Each call reads the same saved bytes from the start, so the three loads differ only in the
    // state of the database.
    const auto read = [&](TCollKoefficent &into) {
        TMemoryStream in(s.Bytes());
        into.LoadFromStream(in);
    };
    TCollKoefficent r(QStringLiteral("К"));
    read(r);
    ASSERT_EQ(r.GetCount(), 3);
    // The kind comes from the row's column: 5 becomes 201, not the 0 kept in INFO.
    EXPECT_EQ(r.GetItem(0)->BaseKind, 201);
    EXPECT_EQ(r.GetItem(0)->DocVer, 1);
    EXPECT_EQ(r.GetItem(1)->BaseKind, 5); // missing from the table: kept
    // The lookup counts as done even when no row is found, so saving this list and loading it
    // again would not repeat it.
    EXPECT_EQ(r.GetItem(1)->DocVer, 1);
    EXPECT_EQ(r.GetItem(2)->BaseKind, 7);

    // A damaged row is a failure of the load, not a missing coefficient.
    Exec(QStringLiteral("update KOEFF set INFO = null where CODE = 'FOLDERLIKE'"));
    // Only the kind is wanted here, yet an empty INFO still stops the load.
    EXPECT_THROW(read(r), EKoeffLoadDB);

    // Without a normative database the kinds stay unconfirmed.
    dmData = nullptr;
    read(r);
    EXPECT_EQ(r.GetItem(0)->BaseKind, 5);
    // DocVer stays 0 along with the old kind, so a later load with a database can still confirm
    // it.
    EXPECT_EQ(r.GetItem(0)->DocVer, 0);
}

TEST_F(NormativeDb, NormativeCorrections)
{
    TPopravka p;
    p.Code = QStringLiteral("00ПР0012000100050010");
    p.Name[0] = QStringLiteral("Поправка на сложность");
    p.FValue = 1.2;
    p.FDefVal = 1.2;
    p.TypeCalc = 3;
    p.ProcArr = {QStringLiteral("4")};
    TMemoryStream pr;
    // The correction's own data goes into PR. Its ranges are kept apart, as rows of POPRLINK, and
    // are added below.
    p.SaveToStreamBase(pr);
    {
        TIBSQL q(Dm->DB);
        q.SetSQL(QStringLiteral("insert into POPR (CODE, PR) values (:CODE, :PR)"));
        q.ParamByName(QStringLiteral("CODE")).SetString(p.Code);
        q.ParamByName(QStringLiteral("PR")).SetBytes(pr.Bytes());
        q.ExecQuery();
        q.Close();
        // Commits the inserted row while keeping the transaction usable for the statements that
        // follow.
        q.Transaction().CommitRetaining();
    }
    for (const auto &[a, b] : {std::pair{"00ПР0012000100010001", "00ПР0012000100010009"},
                               {"00ПР0012000200010001", "00ПР0012000200010009"}})
        Exec(QStringLiteral("insert into POPRLINK (CODEPOPR, OBOSNOV1, OBOSNOV2) values (:C, :A, :B)"),
             {{"C", p.Code}, {"A", QString::fromUtf8(a)}, {"B", QString::fromUtf8(b)}});

    TIBSQL q(Dm->DB);
    TPopravka r;
    // Gathers one correction from both tables: the data from PR, and the ranges as two lists
    // joined with ";".
    r.LoadFromStreamBase(q, p.Code);
    EXPECT_EQ(r.Code, p.Code);
    EXPECT_EQ(r.Name[0], p.Name[0]);
    EXPECT_EQ(r.get_Value(), 1.2);
    EXPECT_EQ(r.TypeCalc, 3);
    EXPECT_EQ(r.ProcArr, p.ProcArr);
    const QStringList starts = r.Obosnov1.split(u';');
    const QStringList ends = r.Obosnov2.split(u';');
    EXPECT_EQ(starts.size(), 2);
    EXPECT_EQ(ends.size(), 2);
    EXPECT_TRUE(starts.contains(QStringLiteral("00ПР0012000100010001")));
    // The two lists run in parallel: the end of a range stands at the same position as its start.
    // The order of the ranges themselves is not relied on, so the position is looked up by the
    // start.
    EXPECT_EQ(ends[starts.indexOf(QStringLiteral("00ПР0012000200010001"))], QStringLiteral("00ПР0012000200010009"));

    // No range: nothing is loaded and the code is not set.
    Exec(QStringLiteral("delete from POPRLINK"));
    TPopravka none;
    // Filled beforehand to show that a load which finds no range still clears the old one.
    none.Obosnov1 = QStringLiteral("stale");
    none.LoadFromStreamBase(q, p.Code);
    // The row in POPR still exists, so the missing range alone is what leaves the code and name
    // empty.
    EXPECT_EQ(none.Code, QString());
    EXPECT_EQ(none.Obosnov1, QString());
    EXPECT_EQ(none.Name[0], QString());
}
