// The labour, inspection, road-safety audit and automation estimates
// stored with their project in the projects database and loaded back.

#include "ProjectStorageSupport.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassIspol.h"
#include "UClassSmetaASUTP.h"
#include "UClassSmetaAuto.h"
#include "UClassSmetaManual.h"
#include "UClassSmetaObserve.h"

#include <gtest/gtest.h>

namespace {

// Builds one project holding a labour, an inspection, a road-safety audit and an automation
// estimate, saves it to a database and reads it back. The fixture must register the project kinds
// and insert the project's row before the test saves under the same Guid; its destructor closes
// the database and resets the global kinds. The test calculates before saving, recalculates after
// loading and compares the sums. It then saves the loaded project twice, with a reload between,
// and compares digests of what is stored.
class SmetaKinds4Db : public ::testing::Test {
protected:
    SmetaKinds4Db()
    {
        PrepareProjectKinds(1);
        Db.SetDatabaseName(Dbs.Projects());
        Db.SetAccount(DefaultIBAccount());
        Db.Open();
        InsertProjectsRow(Db, Guid);
    }
    ~SmetaKinds4Db() override
    {
        Db.Close();
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }

    // A new estimate of the kind in the project, changed in every part.
    template <class Kind>
    Kind &Append(TCollSmetaDocument &p, int typedoc, const QString &name)
    {
        // The typed pointer is taken before ownership moves into the project, so the returned
        // reference stays usable for as long as the project keeps the estimate.
        auto made = p.CreateSmeta(typedoc);
        auto *smeta = dynamic_cast<Kind *>(made.get());
        EXPECT_NE(smeta, nullptr) << typedoc;
        smeta->CodeSelf = GetNewId();
        smeta->NameStrojka = name;
        smeta->StateDoc = 2;
        smeta->ParamModify = smeta->RascModify = smeta->ModifyKoef = true;
        p.Add(std::move(made));
        return *smeta;
    }

    template <class Kind>
    static Kind &Find(TCollSmetaDocument &p, const QString &name)
    {
        // Name and type must both match: an estimate with the right name but another type is
        // passed over and the search goes on. Throwing at the end lets callers bind a reference
        // without a null check.
        for (int i = 0; i < p.GetCount(); ++i)
            if (p.GetItem(i)->NameStrojka == name)
                if (auto *kind = dynamic_cast<Kind *>(p.GetItem(i)))
                    return *kind;
        throw std::logic_error("no such estimate");
    }

    ScopedRegionalSettings FRegional{QChar('.'), QChar(' ')};
    // Declared before Db, so the test databases exist when the constructor asks for their path and
    // outlive the connection on destruction.
    TTestDatabases Dbs;
    TIBDatabase Db;
    const QString Guid = GetNewId();
};

TEST_F(SmetaKinds4Db, EveryKindIsStoredAndLoadedWithItsLines)
{
    auto p = std::make_unique<TCollSmetaDocument>();
    p->Guid = Guid;
    p->Name = QStringLiteral("Проєкт");
    p->SetDigCount(2);

    auto &labour = Append<TSmetaDocumentManual>(*p, tdManual, QStringLiteral("Трудовитрати"));
    labour.SetVidZatrat(vzProj);
    // With no additional costs the estimate's sum is the executor's pay alone: 120 x 5 days = 600.
    labour.Rasch->Clear();
    auto line = std::make_unique<TRascenkaManual>(0);
    line->Name = QStringLiteral("Робота");
    auto ispol = line->CollIsp->CreateIspol(0);
    ispol->ZP1 = 120;
    ispol->KolDays = 5;
    line->CollIsp->Add(std::move(ispol));
    labour.Rasc->Add(std::move(line));

    auto &inspection = Append<TSmetaDocumentObserve>(*p, tdObserve, QStringLiteral("Обстеження"));
    auto observe = std::make_unique<TRascenkaObserve>();
    observe->SetShortObosnov(QStringLiteral("ПБ1-2-3"));
    // A volume equal to the size value leaves the norm unscaled, so the resource's 8 gives a
    // labour total of 8.
    observe->SizeVal = 100;
    observe->ObemVal = 100;
    auto res = std::make_unique<TResObserve>();
    res->Value = 8;
    observe->Res->Add(std::move(res));
    inspection.Rasc->Add(std::move(observe));
    MigratedLine(*inspection.Rasch, QStringLiteral("ПБ_ЗП"))->SetDefVal(50);

    auto &audit = Append<TSmetaDocumentAuto>(*p, tdAuto, QStringLiteral("Аудит"));
    // A design cost of 1 000 000 lies halfway between 500 000 at 10 % and 1 500 000 at 7 %, so the
    // rate is 8.5 % and the audit costs 85 000.
    audit.dzIziskLive->GetVarByName(QStringLiteral("ВП"))->SetValue(1000000);
    audit.SetSmetaSelectListGuid(QStringLiteral("{1}"));

    auto &automation = Append<TSmetaASUTP>(*p, tdASUTP, QStringLiteral("АСУТП"));
    automation.Table1->AddRaszdel();
    automation.Rasch->Clear();

    p->CalcDocument(nullptr, nullptr, false);
    EXPECT_DOUBLE_EQ(labour.FSummaBezNds, 600);
    EXPECT_DOUBLE_EQ(inspection.FTrud, 8);
    EXPECT_DOUBLE_EQ(audit.FSummaBezNds, 85000);
    // Plain copies of the sums, to be matched by position with those in after.
    const double before[] = {labour.FSummaBezNds, inspection.FSummaBezNds, audit.FSummaBezNds,
                             automation.FSummaBezNds};
    p->StateDoc = 2;
    p->ModifyProp = p->ModifyKoef = p->ModifyDopZat = p->ModifyPrnOpt = p->ModifyDCena = true;
    p->SaveToBase(Db);

    auto loaded = LoadProject(Db, Guid);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetCount(), 4);
    auto &labour2 = Find<TSmetaDocumentManual>(*loaded, QStringLiteral("Трудовитрати"));
    auto &inspection2 = Find<TSmetaDocumentObserve>(*loaded, QStringLiteral("Обстеження"));
    auto &audit2 = Find<TSmetaDocumentAuto>(*loaded, QStringLiteral("Аудит"));
    auto &automation2 = Find<TSmetaASUTP>(*loaded, QStringLiteral("АСУТП"));
    ASSERT_EQ(labour2.Rasc->GetCount(), 1);
    EXPECT_EQ(labour2.Rasc->GetItem(0)->CollIsp->GetCount(), 1);
    EXPECT_EQ(labour2.FVidzatrat, vzProj);
    EXPECT_EQ(inspection2.Rasc->GetCount(), 1);
    EXPECT_EQ(audit2.GetSmetaSelectListGuid(), QStringLiteral("{1}"));
    EXPECT_EQ(audit2.dzIziskLive->GetVarByName(QStringLiteral("ВП"))->GetValue(), 1000000);
    EXPECT_EQ(automation2.Table1->Count(), automation.Table1->Count());

    // Recalculating makes the comparison depend on the loaded lines, coefficients and variables.
    loaded->CalcDocument(nullptr, nullptr, false);
    const double after[] = {labour2.FSummaBezNds, inspection2.FSummaBezNds, audit2.FSummaBezNds,
                            automation2.FSummaBezNds};
    for (size_t i = 0; i < std::size(before); ++i)
        EXPECT_DOUBLE_EQ(after[i], before[i]) << i;
    EXPECT_EQ(audit2.GetProcent(), QStringLiteral("8.5"));

    // Once brought up to date, a stored project saved again unchanged
    // stores the same bytes.
    const auto saveAll = [this](TCollSmetaDocument &project) {
        for (int i = 0; i < project.GetCount(); ++i) {
            TSmetaDocument *s = project.GetItem(i);
            s->StateDoc = 2;
            s->ParamModify = s->RascModify = s->ModifyKoef = true;
        }
        project.SaveToBase(Db);
        return StoredDigest(Db, Guid, false);
    };
    // The baseline is the save of the loaded project, not the first save, because a first load may
    // run version steps that change what is stored.
    const QByteArray second = saveAll(*loaded);
    auto third = LoadProject(Db, Guid);
    ASSERT_NE(third, nullptr);
    third->CalcDocument(nullptr, nullptr, false);
    EXPECT_EQ(saveAll(*third), second);
    EXPECT_DOUBLE_EQ(Find<TSmetaDocumentAuto>(*third, QStringLiteral("Аудит")).FSummaBezNds, 85000);
}

} // namespace
