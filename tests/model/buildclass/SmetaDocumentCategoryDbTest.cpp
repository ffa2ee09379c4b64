// A project holding a consequence-class calculation in the projects
// database: saved and read back, and a pasted report stored by the save in
// its transaction.

#include "BuildClassStoreFake.h"
#include "ProjectStorageSupport.h"
#include "TestDatabases.h"
#include "UClassBuildClass.h"
#include "USmetaClipboard.h"
#include "USmetaDocumentCategory.h"

#include <gtest/gtest.h>

namespace {

// Opens a projects database with one project row under Guid. The members are built in order before
// the constructor body runs, and Db is destroyed before Dbs, which supplies its file.
class SmetaDocumentCategoryDb : public ::testing::Test {
protected:
    SmetaDocumentCategoryDb()
    {
        PrepareProjectKinds(1);
        RegisterSmetaDocumentCategory();
        Db.SetDatabaseName(Dbs.Projects());
        Db.SetAccount(DefaultIBAccount());
        Db.Open();
        InsertProjectsRow(Db, Guid);
    }
    // The document kinds and the default project type are global, so they are cleared here to keep
    // one test from affecting the next.
    ~SmetaDocumentCategoryDb() override
    {
        Db.Close();
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }

    // The project takes the Guid of the row inserted by the fixture, so the save and the later
    // LoadProject refer to the same project.
    std::unique_ptr<TCollSmetaDocument> NewProject()
    {
        auto p = std::make_unique<TCollSmetaDocument>();
        p->Guid = Guid;
        p->Name = QStringLiteral("Проєкт");
        p->SetDigCount(2);
        p->StateDoc = 2;
        p->ModifyProp = p->ModifyKoef = p->ModifyDopZat = p->ModifyPrnOpt = p->ModifyDCena = true;
        return p;
    }
    TSmetaDocumentCategory &AddCalculation(TCollSmetaDocument &p)
    {
        auto made = p.CreateSmeta(tdCategory);
        // The reference cast throws if the kind registered for tdCategory creates another type.
        // Moving the pointer into the project later does not move the object, so the returned
        // reference stays valid as long as the project owns it.
        auto &calc = dynamic_cast<TSmetaDocumentCategory &>(*made);
        calc.CodeSelf = GetNewId();
        calc.Name = QStringLiteral("КН");
        calc.Num = QStringLiteral("3");
        calc.TypeRascheta = 2;
        auto o = std::make_unique<TBuildClassObject>();
        o->Id = 1;
        o->ObjectType = BuildClassSingle;
        o->ObjectName = QStringLiteral("Школа");
        o->CheckHiEcoDanger = QStringLiteral("9,");
        calc.CollBuildClass().Add(std::move(o));
        calc.CollBuildClass().BuildClassResult->Classresult = 2;
        // The result's object name is what the read-back test expects to find in NameStrojka.
        calc.CollBuildClass().BuildClassResult->ObjectName = QStringLiteral("Школа");
        calc.StateDoc = 2;
        calc.ParamModify = true;
        return static_cast<TSmetaDocumentCategory &>(*p.Add(std::move(made)));
    }
    QStringList Reports()
    {
        return QueryRows(Db, QStringLiteral("select ESTIMID, REPORTID, TEMPLATE from PROJECTREPORT order by ESTIMID"));
    }

    TTestDatabases Dbs;
    TIBDatabase Db;
    const QString Guid = GetNewId();
};

TEST_F(SmetaDocumentCategoryDb, SavedAndReadBack)
{
    auto p = NewProject();
    const QString id = AddCalculation(*p).CodeSelf;
    p->SaveToBase(Db);
    auto back = LoadProject(Db, Guid);
    ASSERT_NE(back, nullptr);
    TSmetaDocument *doc = back->GetItem(0);
    ASSERT_NE(doc, nullptr);
    auto *calc = dynamic_cast<TSmetaDocumentCategory *>(doc);
    ASSERT_NE(calc, nullptr);
    // trimmed() lets the comparison hold even if the database pads the id with blanks.
    EXPECT_EQ(calc->CodeSelf.trimmed(), id);
    EXPECT_EQ(calc->TypeRascheta, 2);
    EXPECT_EQ(calc->Num, QStringLiteral("3"));
    EXPECT_EQ(calc->NameStrojka, QStringLiteral("Школа"));
    ASSERT_EQ(calc->CollBuildClass().Count(), 1);
    EXPECT_EQ(calc->CollBuildClass().First()->CheckHiEcoDanger, QStringLiteral("9,"));
    EXPECT_TRUE(Reports().isEmpty()) << "a calculation without a report stores none";
}

TEST_F(SmetaDocumentCategoryDb, PastedReportIsStoredByTheSaveUnderItsTemplate)
{
    TBuildClassStoreFake store;
    TCollSmetaDocument source;
    source.Guid = GetNewId();
    TSmetaDocumentCategory &original = AddCalculation(source);
    // The source project is never saved, so its report exists only in this map, under the source's
    // Guid and the calculation's id. The entry must be there before the clip is written and
    // pasted.
    store.Copies[{source.Guid, original.CodeSelf}] = {16, QByteArray("russian")};
    TMemoryStream clip;
    WriteSmetsClip(clip, {&original});
    clip.SetPosition(0);

    auto p = NewProject();
    TSmetaDocument *pasted = PasteSmetsIntoProject(*p, ReadSmetsClip(clip, *p), nullptr);
    ASSERT_NE(pasted, nullptr);
    p->SaveToBase(Db);
    // The row carries the id of the pasted document, not a reference to the source, with report id
    // 16 and the bytes unchanged.
    EXPECT_EQ(Reports(), QStringList{pasted->CodeSelf + QStringLiteral("|16|russian")});

    // The copy the user edits afterwards is not overwritten by later saves.
    ExecCommit(Db, QStringLiteral("update PROJECTREPORT set TEMPLATE = :B"), QByteArray("edited"));
    // Sets the same marks as AddCalculation once more, so the second save does not depend on what
    // the first one left in them. The edited text must survive that save.
    pasted->StateDoc = 2;
    pasted->ParamModify = true;
    p->SaveToBase(Db);
    EXPECT_EQ(Reports(), QStringList{pasted->CodeSelf + QStringLiteral("|16|edited")});
}

TEST_F(SmetaDocumentCategoryDb, FailedStoreFailsTheSaveAndTheNextSaveStoresTheCopy)
{
    TBuildClassStoreFake store;
    TCollSmetaDocument source;
    source.Guid = GetNewId();
    TSmetaDocumentCategory &original = AddCalculation(source);
    store.Copies[{source.Guid, original.CodeSelf}] = {14, QByteArray("new")};
    TMemoryStream clip;
    WriteSmetsClip(clip, {&original});
    clip.SetPosition(0);
    auto p = NewProject();
    TSmetaDocument *pasted = PasteSmetsIntoProject(*p, ReadSmetsClip(clip, *p), nullptr);
    // Inserting the copy fails inside the save.
    ExecCommit(Db, QStringLiteral("create exception no_report 'no report'"));
    // The trigger names the exception, so the exception has to be created and committed first. It
    // then raises on every insert into PROJECTREPORT, which makes StoreReport throw in the middle
    // of the save.
    ExecCommit(Db, QStringLiteral("create trigger report_fails for PROJECTREPORT before insert as begin exception "
                                  "no_report; end"));
    EXPECT_THROW(p->SaveToBase(Db), std::exception);
    EXPECT_TRUE(Reports().isEmpty());
    // Zero rows show that the document's own insert was rolled back together with the failed
    // report.
    EXPECT_EQ(QueryRows(Db, QStringLiteral("select count(*) from DOCUMENTS where GUID = '%1'").arg(pasted->CodeSelf)),
              QStringList{"0"})
        << "the document goes with its report or not at all";
    ExecCommit(Db, QStringLiteral("drop trigger report_fails"));
    // The project is saved again without marking anything as changed. The failed save must
    // therefore have kept both the change marks and the waiting report in memory.
    p->SaveToBase(Db);
    EXPECT_EQ(Reports(), QStringList{pasted->CodeSelf + QStringLiteral("|14|new")}) << "the next save stores it";
}

} // namespace
