// The data services that hand out model objects, on fixtures in the test
// databases.

#include "IBSQL.h"
#include "TestDataModule.h"
#include "TestSupport.h"
#include "UClassIspolBase.h"
#include "UClassKoefficent.h"
#include "UDataServices.h"
#include "UKoeffBase.h"
#include "UPIRExceptions.h"
#include "UdmData.h"

#include <gtest/gtest.h>

namespace {

// Runs services that load coefficients and executor lists or insert a project, against database
// rows the tests put there themselves. The fixture inherits the data module, so a test reaches the
// coefficients through dm.DB, the projects through dm.DBProj and the options through Users. Each
// database test writes its rows first, calls the service, then checks the returned objects or
// reads back what was inserted. Koef and Ispol prepare the two kinds of stored data: coefficient
// rows and serialised executor lists.
class DataServicesDb : public ::testing::Test, protected TTestDataModule {
protected:
    // A KOEFF row of that kind and number; current when asked.
    void Koef(const QString &code, int kind, const QString &name, int num, bool current,
              const QString &parent = KoeffRootCode)
    {
        TKoefficent k;
        k.Code = code;
        k.BaseKind = kind;
        k.CodeParent = parent;
        k.Num = num;
        k.Name[0] = name;
        k.Name[1] = name + QStringLiteral(" (укр)");
        k.DocVer = 1;
        TIBSQL q(dm.DB);
        SaveKoeffToBase(q, k, true, false);
        q.Transaction().CommitRetaining();
        // The flag is set by a separate update that finds the row by CODE, so the row has to be
        // saved first.
        if (current)
            ExecCommit(dm.DB, QStringLiteral("update KOEFF set FL_CURRENT = 1 where CODE = '%1'").arg(code));
    }
    static QByteArray Ispol(const QString &position)
    {
        // The list's own stream form is what the blob columns hold, so these bytes can be bound
        // directly to :B.
        TCollIspolBase list(1);
        auto item = std::make_unique<TIspolBase>();
        item->Dolgnost = position;
        list.Add(std::move(item));
        TMemoryStream s;
        list.SaveToStream(s);
        return s.Bytes();
    }

};

TEST_F(DataServicesDb, CurrentIndexCoefficientsWithTheirDstuCounterparts)
{
    // Starts with a value so that the check proves the service empties the string when no set is
    // current.
    QString code = QStringLiteral("old");
    GetDefaultIndexKoefFolderCode(dm, code);
    EXPECT_TRUE(code.isEmpty());
    EXPECT_EQ(GetDefaultIndexKoefList(dm, 1)->GetCount(), 0);

    // Two sets of kind 201, of which only SET-4 is current. The coefficients of kind 200 that
    // follow are attached to SET-4 through their parent code, except the last one, which stays
    // under the root and is not current.
    Koef(QStringLiteral("SET-4"), 201, QStringLiteral("Индексы 4"), 0, true);
    Koef(QStringLiteral("SET-3"), 201, QStringLiteral("Индексы 3"), 0, false);
    Koef(QStringLiteral("A4EA6FFB-6F1D-4233-9484-702140DF98C6"), 200, QStringLiteral("ДБН проект"), 2, true,
         QStringLiteral("SET-4"));
    Koef(QStringLiteral("OWN"), 200, QStringLiteral("Свой"), 1, true, QStringLiteral("SET-4"));
    Koef(QStringLiteral("BDB8FE9E-AB91-4594-846A-EDBC4FF9C8F5"), 200, QStringLiteral("ДСТУ проект"), 3, false);

    GetDefaultIndexKoefFolderCode(dm, code);
    EXPECT_EQ(code, QStringLiteral("SET-4"));
    QString name;
    GetDefaultIndexKoefFolderName(dm, 1, name);
    EXPECT_EQ(name, QStringLiteral("Индексы 4 (укр)"));
    GetDefaultIndexKoefFolderName(dm, 0, name);
    EXPECT_EQ(name, QStringLiteral("Индексы 4"));

    // The numbers put OWN (1) before the other coefficient (2), although OWN was inserted later.
    std::unique_ptr<TCollKoefficent> dbn = GetDefaultIndexKoefList(dm, 0);
    ASSERT_EQ(dbn->GetCount(), 2);
    EXPECT_EQ(dbn->CollName, QStringLiteral("К"));
    EXPECT_EQ(dbn->GetItem(0)->Code, QStringLiteral("OWN")); // by NUM
    EXPECT_EQ(dbn->GetItem(1)->Name[0], QStringLiteral("ДБН проект"));

    std::unique_ptr<TCollKoefficent> dstu = GetDefaultIndexKoefList(dm, 1);
    ASSERT_EQ(dstu->GetCount(), 2);
    // A coefficient without a counterpart passes through unchanged. The other is replaced by its
    // pair, which is found even though it is neither current nor a child of SET-4.
    EXPECT_EQ(dstu->GetItem(0)->Name[0], QStringLiteral("Свой"));
    EXPECT_EQ(dstu->GetItem(1)->Name[0], QStringLiteral("ДСТУ проект"));

    // A counterpart missing from the database: no list.
    ExecCommit(dm.DB, QStringLiteral("delete from KOEFF where CODE = 'BDB8FE9E-AB91-4594-846A-EDBC4FF9C8F5'"));
    // The gap raises an exception instead of giving a shorter list. The list for 0 needs no
    // counterparts, so it still loads.
    EXPECT_THROW(GetDefaultIndexKoefList(dm, 1), EKoeffNotExistInDB);
    EXPECT_EQ(GetDefaultIndexKoefList(dm, 0)->GetCount(), 2);
}

TEST_F(DataServicesDb, CounterpartTable)
{
    // The size and both end entries are fixed, so a row dropped, or added at either end, is
    // noticed.
    ASSERT_EQ(DbnDstuIndexKoeffArr.size(), 16u);
    EXPECT_EQ(QStringView(DbnDstuIndexKoeffArr[0].DBNKoeff), QStringLiteral("A4EA6FFB-6F1D-4233-9484-702140DF98C6"));
    EXPECT_EQ(QStringView(DbnDstuIndexKoeffArr[15].DSTUKoeff),
              QStringLiteral("F45ABB57-38BD-4E12-A468-8A0EB0D1FCEF"));
}

TEST_F(DataServicesDb, ExecutorsOfAProjectOrTheDefaults)
{
    ExecCommit(dm.DBProj, QStringLiteral("insert into PROJECTS (GUID, CODEPAR, NUM, ISPOL) values ('P1', 1, 1, :B)"),
         Ispol(QStringLiteral("Свій інженер")));
    ExecCommit(dm.DBProj, QStringLiteral("insert into PROJECTS (GUID, CODEPAR, NUM) values ('P2', 1, 2)"));
    // No default list yet: an empty one of the method.
    std::unique_ptr<TCollIspolBase> none = LoadIspolsFromBase(dm, false, QStringLiteral("P2"), 3);
    EXPECT_EQ(none->Count(), 0);
    // Even an empty list carries the method passed by the caller.
    EXPECT_EQ(none->FTypeDSTU, 3);

    ExecCommit(Users, QStringLiteral("insert into OPTIONS (CODE, ZNACH) values (150, :B)"), Ispol(QStringLiteral("Типовий")));
    EXPECT_EQ(LoadIspolsFromBase(dm, false, QStringLiteral("P1"), 1)->Item(0)->Dolgnost, QStringLiteral("Свій інженер"));
    // With true the project's own list is passed over, although P1 has one. The defaults also
    // serve P2, whose ISPOL is null, and an empty project code.
    EXPECT_EQ(LoadIspolsFromBase(dm, true, QStringLiteral("P1"), 1)->Item(0)->Dolgnost, QStringLiteral("Типовий"));
    EXPECT_EQ(LoadIspolsFromBase(dm, false, QStringLiteral("P2"), 1)->Item(0)->Dolgnost, QStringLiteral("Типовий"));
    EXPECT_EQ(LoadIspolsFromBase(dm, false, QString(), 1)->Item(0)->Dolgnost, QStringLiteral("Типовий"));
}

TEST_F(DataServicesDb, NewProjectRows)
{
    TCollIspolBase ispol(1);
    TInsertProjectRow row;
    row.Guid = QStringLiteral("NEW-GUID");
    row.NumInBase = 40;
    row.Name = QStringLiteral("Школа");
    row.TypeSmeta = 3;
    row.ProjComment = QStringLiteral("примітка");
    row.Num_ = QStringLiteral("2026-7");
    // The row only points to this local list, so the list has to outlive both InsertProject calls.
    row.CollIspBase = &ispol;
    const QDateTime created(QDate(2026, 1, 2), QTime(3, 4, 5));
    // The sentinel row's number is never counted: the first project is 1.
    InsertProject(dm, row, 101, -1, QStringLiteral("Олена"), created);
    // Passing -1 asks for the next number, which is written back into the row over the 40 it came
    // with.
    EXPECT_EQ(row.NumInBase, 1);

    TIBSQL q(dm.DBProj);
    q.SetSQL(QStringLiteral("select CODEPAR, NUM, NAME, TYPEPRG, COMMENT, SHIFR, CREATEDATE, OWNERNAME, ISPOL, "
                            "EDITDATE from PROJECTS where GUID = 'NEW-GUID'"));
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsInteger(), 101);
    EXPECT_EQ(q.Fields(1).AsInteger(), 1);
    EXPECT_EQ(q.Fields(2).AsString(), QStringLiteral("Школа"));
    EXPECT_EQ(q.Fields(3).AsInteger(), 3);
    EXPECT_EQ(q.Fields(4).AsString(), QStringLiteral("примітка"));
    // Num_ goes to SHIFR as text, apart from the counted number in NUM.
    EXPECT_EQ(q.Fields(5).AsString(), QStringLiteral("2026-7"));
    EXPECT_EQ(q.Fields(6).AsDateTime(), created);
    EXPECT_EQ(q.Fields(7).AsString(), QStringLiteral("Олена"));
    TMemoryStream stored;
    ispol.SaveToStream(stored);
    EXPECT_EQ(q.Fields(8).AsBytes(), stored.Bytes());
    EXPECT_FALSE(q.Fields(9).IsNull());
    q.Close();
    // A project also gets a row in DOCUMENTS under the same GUID, and that row names itself as its
    // parent.
    q.SetSQL(QStringLiteral("select PARENT, STATE, TYPEDOC from DOCUMENTS where GUID = 'NEW-GUID'"));
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString().trimmed(), QStringLiteral("NEW-GUID"));
    EXPECT_EQ(q.Fields(1).AsInteger(), 0);
    EXPECT_EQ(q.Fields(2).AsInteger(), -1);
    q.Close();

    // A given number is kept.
    row.Guid = QStringLiteral("SECOND");
    row.NumInBase = 77;
    InsertProject(dm, row, 101, 77, QString(), created);
    EXPECT_EQ(row.NumInBase, 77);
    // The kept number counts from now on: the highest is 77, not 2.
    EXPECT_EQ(dm.GetProjectMaxNumber(), 77);
}

} // namespace
