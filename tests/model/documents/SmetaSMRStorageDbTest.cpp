// The estimates from construction cost and of expertise stored with their
// project in the projects database and in a project archive.

#include "IBDatabase.h"
#include "IBSQL.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UClassSmeta.h"
#include "UClassSmetaExpertiza.h"
#include "UClassSmetaSMR.h"
#include "USmetaKinds.h"
#include "Util.h"

#include <gtest/gtest.h>

namespace {

// Stores one project by two routes, the projects database and an archive stream, and compares what
// comes back with what went in. Fill builds the project and Check reads the reloaded one, so a
// value changed in one has to be changed in the other. The constructor resets the estimate kinds
// before Fill asks the project to create estimates, and opens the database that the first route
// uses.
class SmetaSMRStorageDb : public ::testing::Test {
protected:
    SmetaSMRStorageDb()
    {
        ResetSmetaKinds();
        Db.SetDatabaseName(Dbs.Projects());
        Db.SetAccount(DefaultIBAccount());
        Db.Open();
    }

    // A project of method 5 with one estimate of each kind, all marked new.
    void Fill(TCollSmetaDocument &project)
    {
        project.Guid = GetNewId();
        project.Name = QStringLiteral("Проект");
        project.set_TypeSmeta(5);
        auto smr = project.CreateSmeta(tdSMR);
        auto *s = static_cast<TSmetaDocumentSMR *>(smr.get());
        s->CodeSelf = GetNewId();
        s->NameStrojka = QStringLiteral("От СМР");
        s->SummaSMR = 4321.5;
        s->NumberTable = 0;
        s->Category->SetCategory(5);
        s->KoefChangeCost->GetVarByName(QStringLiteral("З_вд"))->SetValue(12000);
        auto exp = project.CreateSmeta(tdExpertiza);
        auto *e = static_cast<TSmetaDocumentExpertiza *>(exp.get());
        e->CodeSelf = GetNewId();
        e->SMR = 2500000;
        e->SetNumberTable(5);
        e->KoeffPovtor = 1.2;
        for (TSmetaDocument *smeta : {smr.get(), exp.get()}) {
            smeta->StateDoc = 2;
            smeta->ParamModify = smeta->ModifyKoef = smeta->RascModify = true;
        }
        // The project takes ownership here, and the order fixes the indexes: Check expects the
        // construction-cost estimate at 0 and the expertise at 1.
        project.Add(std::move(smr));
        project.Add(std::move(exp));
        project.MarkProp();
    }

    static void Check(const TCollSmetaDocument &project)
    {
        // A fatal assertion leaves Check at once, so a wrong count or type is not followed by a
        // null dereference.
        ASSERT_EQ(project.Count(), 2);
        const auto *s = dynamic_cast<const TSmetaDocumentSMR *>(project.GetItem(0));
        const auto *e = dynamic_cast<const TSmetaDocumentExpertiza *>(project.GetItem(1));
        ASSERT_NE(s, nullptr);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(s->NameStrojka, QStringLiteral("От СМР"));
        EXPECT_DOUBLE_EQ(s->SummaSMR, 4321.5);
        EXPECT_EQ(s->NumberTable, 0);
        EXPECT_EQ(s->Category->FCategory, 5);
        // Fill does not set this; it comes from CreateSmeta under method 5.
        EXPECT_EQ(s->Category->TypeRascheta, 1);
        EXPECT_DOUBLE_EQ(s->KoefChangeCost->GetVarByName(QStringLiteral("З_вд"))->GetValue(), 12000);
        EXPECT_DOUBLE_EQ(e->SMR, 2500000);
        EXPECT_EQ(e->FNumberTable, 5);
        EXPECT_DOUBLE_EQ(e->KoeffPovtor, 1.2);
        EXPECT_DOUBLE_EQ(e->SumZPOsnPokaz, 1780);
    }

    // Declared before Db, so the connection is destroyed first.
    TTestDatabases Dbs;
    TIBDatabase Db;
};


TEST_F(SmetaSMRStorageDb, ProjectsDatabaseRoundTrip)
{
    TCollSmetaDocument project;
    Fill(project);
    project.SaveToBase(Db);
    // Saving has to clear the change marks that Fill set on the project and its estimates.
    EXPECT_FALSE(project.IsModify());

    TCollSmetaDocument loaded;
    // The Guid is all the empty project knows before loading.
    loaded.Guid = project.Guid;
    TIBSQL sq(Db);
    ASSERT_TRUE(loaded.LoadFromBase(sq, false));
    Check(loaded);
}

TEST_F(SmetaSMRStorageDb, ArchiveRoundTrip)
{
    TCollSmetaDocument project;
    Fill(project);
    TMemoryStream archive;
    project.SaveToArhiv(archive);
    archive.SetPosition(0);
    TCollSmetaDocument restored;
    restored.LoadFromArhiv(archive);
    Check(restored);
}

} // namespace
