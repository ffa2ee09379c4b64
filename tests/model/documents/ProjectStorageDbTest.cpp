// The project in the projects database: what a save writes, new, changed
// and deleted estimates, a save that fails half-way, and the archive
// stream with its damaged and wrongly keyed forms.

#include "ProjectStorageSupport.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UClassCompany.h"
#include "UClassDogovorCena.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "Util3.h"
#include "UtilParallel.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <map>

namespace {

class ProjectStorageDb : public ::testing::Test {
protected:
    ProjectStorageDb()
    {
        PrepareProjectKinds();
        Db.SetDatabaseName(Dbs.Projects());
        Db.SetAccount(DefaultIBAccount());
        Db.Open();
        // Every statement that writes a DOCUMENTS row leaves a line here.
        ExecCommit(Db, QStringLiteral("create table doc_log (guid char(36), op char(1))"));
        ExecCommit(Db, QStringLiteral("create trigger doc_log_t for documents after insert or update as begin "
                                      "insert into doc_log values (new.guid, iif(inserting, 'I', 'U')); end"));
        InsertProjectsRow(Db, Guid);
    }
    ~ProjectStorageDb() override
    {
        Db.Close();
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }

    // The writes logged so far, by GUID: "I", "U", "IU"...
    std::map<QString, QString> Writes()
    {
        std::map<QString, QString> writes;
        TIBSQL q(Db);
        q.SetSQL(QStringLiteral("select guid, op from doc_log"));
        for (q.ExecQuery(); !q.Eof(); q.Next())
            writes[q.Fields(0).AsString().trimmed()] += q.Fields(1).AsString();
        q.Close();
        ExecCommit(Db, QStringLiteral("delete from doc_log"));
        return writes;
    }

    // The blob of a DOCUMENTS row.
    QByteArray Blob(const QString &guid, const QString &column)
    {
        TIBSQL q(Db);
        q.SetSQL(QStringLiteral("select ") + column + QStringLiteral(" from documents where guid = :guid"));
        q.ParamByName(QStringLiteral("guid")).SetString(guid);
        q.ExecQuery();
        const QByteArray blob = q.Eof() ? QByteArray() : q.Fields(0).AsBytes();
        q.Close();
        q.Transaction().CommitRetaining();
        return blob;
    }

    // A stored project of three estimates, loaded back.
    std::unique_ptr<TCollSmetaDocument> Stored()
    {
        MakeProject(Guid, 3, 12)->SaveToBase(Db);
        Writes();
        return LoadProject(Db, Guid);
    }

    static int Lines(const TSmetaDocument &smeta) { return static_cast<const TSmetaDocumentBase &>(smeta).Rasc->Count(); }

    TTestDatabases Dbs;
    TIBDatabase Db;
    const QString Guid = GetNewId();
};

TEST_F(ProjectStorageDb, FirstSaveWritesEveryBlobAndAnUnchangedSaveNone)
{
    auto p = MakeProject(Guid, 3, 12);
    ASSERT_TRUE(p->IsModify());
    p->SaveToBase(Db);
    EXPECT_FALSE(p->IsModify());
    EXPECT_EQ(p->StateDoc, 0);

    auto writes = Writes();
    EXPECT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[Guid], QStringLiteral("I"));
    for (const char *column : {"smets", "koefs", "dopzat", "printopt", "dc"})
        EXPECT_FALSE(Blob(Guid, QString::fromLatin1(column)).isEmpty()) << column;
    for (int i = 0; i < 3; ++i) {
        const QString guid = p->GetItem(i)->CodeSelf;
        EXPECT_EQ(writes[guid], QStringLiteral("I"));
        for (const char *column : {"smets", "koefs", "printopt", "rasc"})
            EXPECT_FALSE(Blob(guid, QString::fromLatin1(column)).isEmpty()) << column;
        EXPECT_EQ(p->GetItem(i)->StateDoc, 0);
    }
    {
        TIBSQL q(Db);
        q.SetSQL(QStringLiteral("select shifr, typeprg, sum_all from projects where guid = :guid"));
        q.ParamByName(QStringLiteral("guid")).SetString(Guid);
        q.ExecQuery();
        EXPECT_EQ(q.Fields(0).AsString().trimmed(), p->Num);
        EXPECT_EQ(q.Fields(1).AsInteger(), p->get_TypeSmeta());
        EXPECT_DOUBLE_EQ(q.Fields(2).AsDouble(), p->FSummaAll);
        EXPECT_GT(p->FSummaAll, 0);
        q.Close();
    }

    // The rate stream is stored enciphered with the estimate's GUID.
    TMemoryStream plain;
    p->GetItem(0)->SaveToStreamRasc(plain, {});
    EXPECT_NE(Blob(p->GetItem(0)->CodeSelf, QStringLiteral("rasc")).left(int(plain.Size())), plain.Bytes());

    const QByteArray stored = StoredDigest(Db, Guid, false);
    p->SaveToBase(Db);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(StoredDigest(Db, Guid, false), stored);

    // What is loaded is what was saved, and nothing of it is marked changed.
    auto back = LoadProject(Db, Guid);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->IsModify());
    ASSERT_EQ(back->GetCount(), 3);
    back->CalcDocument(nullptr, nullptr, false);
    EXPECT_DOUBLE_EQ(back->FSummaBezNDS, p->FSummaBezNDS);
    EXPECT_EQ(back->Name, p->Name);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back->GetItem(i)->CodeSelf, p->GetItem(i)->CodeSelf);
        EXPECT_EQ(Lines(*back->GetItem(i)), 4);
    }
    back->SaveToBase(Db);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(ProjectStorageDb, NewChangedAndDeletedEstimates)
{
    auto p = Stored();
    ASSERT_EQ(p->GetCount(), 3);
    auto *changed = static_cast<TSmetaDocumentBase *>(p->GetItem(0));
    TSmetaDocument *deleted = p->GetItem(1);
    const QString changedGuid = changed->CodeSelf, deletedGuid = deleted->CodeSelf;
    const QByteArray smetsBefore = Blob(changedGuid, QStringLiteral("smets"));
    const QByteArray rascBefore = Blob(changedGuid, QStringLiteral("rasc"));

    AppendRate(*changed->Rasc, 1, 0, 1); // the lines alone
    changed->StateDoc = 2;
    changed->RascModify = true;
    deleted->StateDoc = 1;
    TSmetaDocument &added = AppendEstimate(*p, 4, 2);
    TSmetaDocument &never = AppendEstimate(*p, 5, 1); // deleted before it was ever saved
    never.StateDoc = 1;
    const QString addedGuid = added.CodeSelf, neverGuid = never.CodeSelf;
    p->SaveToBase(Db);

    auto writes = Writes();
    EXPECT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[changedGuid], QStringLiteral("U"));
    EXPECT_EQ(writes[deletedGuid], QStringLiteral("U"));
    EXPECT_EQ(writes[addedGuid], QStringLiteral("I"));
    EXPECT_EQ(Blob(changedGuid, QStringLiteral("smets")), smetsBefore); // not flagged, not written
    EXPECT_NE(Blob(changedGuid, QStringLiteral("rasc")), rascBefore);
    EXPECT_EQ(changed->StateDoc, 0);
    EXPECT_FALSE(changed->RascModify);
    EXPECT_EQ(deleted->StateDoc, 1);

    auto live = LoadProject(Db, Guid);
    ASSERT_EQ(live->GetCount(), 3);
    EXPECT_EQ(live->GetIndexByGuid(deletedGuid), -1);
    EXPECT_EQ(live->GetIndexByGuid(neverGuid), -1);
    ASSERT_GE(live->GetIndexByGuid(addedGuid), 0);
    EXPECT_EQ(Lines(*live->GetItem(live->GetIndexByGuid(changedGuid))), 5);
    EXPECT_EQ(Lines(*live->GetItem(live->GetIndexByGuid(addedGuid))), 2);

    auto all = LoadProject(Db, Guid, true);
    ASSERT_EQ(all->GetCount(), 4);
    EXPECT_EQ(all->GetItem(all->GetIndexByGuid(deletedGuid))->StateDoc, 1);

    TIBSQL q(Db);
    all->DeleteAllSmetsFromBaseProject(q);
    EXPECT_EQ(LoadProject(Db, Guid, true)->GetCount(), 3);
    EXPECT_TRUE(Blob(deletedGuid, QStringLiteral("smets")).isEmpty());
}

// A row that cannot be written in the middle of a save: the database keeps
// the project as it was, the project in memory stays changed, and the
// next save writes it all.
TEST_F(ProjectStorageDb, AFailureHalfWayLeavesTheStoredProjectAsItWas)
{
    auto p = Stored();
    const QByteArray before = StoredDigest(Db, Guid);
    p->Name = QStringLiteral("Нова назва");
    p->ModifyProp = true;
    p->StateDoc = 2;
    for (int i = 0; i < 3; ++i) {
        auto *smeta = static_cast<TSmetaDocumentBase *>(p->GetItem(i));
        AppendRate(*smeta->Rasc, 1, 0, 1);
        smeta->StateDoc = 2;
        smeta->RascModify = true;
    }
    AppendEstimate(*p, 4, 1);
    p->CalcDocument(nullptr, nullptr, false);

    // The third estimate cannot be written.
    ExecCommit(Db, QStringLiteral("create exception doc_refused 'refused'"));
    ExecCommit(Db, QStringLiteral("create trigger doc_refuse for documents before update as begin "
                                  "if (new.guid = '%1') then exception doc_refused; end")
                       .arg(p->GetItem(2)->CodeSelf));
    Writes();
    try {
        p->SaveToBase(Db);
        FAIL() << "saved";
    } catch (const EProjectSave &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("refused"))) << e.Message().toStdString();
    }
    EXPECT_EQ(StoredDigest(Db, Guid), before);
    EXPECT_TRUE(p->IsModify());
    EXPECT_EQ(p->StateDoc, 2);
    EXPECT_TRUE(p->ModifyProp);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p->GetItem(i)->StateDoc, 2);
        EXPECT_TRUE(p->GetItem(i)->RascModify);
    }
    EXPECT_EQ(LoadProject(Db, Guid)->GetCount(), 3);

    ExecCommit(Db, QStringLiteral("drop trigger doc_refuse"));
    p->SaveToBase(Db);
    EXPECT_FALSE(p->IsModify());
    auto back = LoadProject(Db, Guid);
    ASSERT_EQ(back->GetCount(), 4);
    EXPECT_EQ(back->Name, QStringLiteral("Нова назва"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Lines(*back->GetItem(back->GetIndexByGuid(p->GetItem(i)->CodeSelf))), 5);
}

// Two workstations (two connections) open one project: the first save
// wins, the later one writes nothing and says who saved, and its changes go
// into a copy beside the project.
TEST_F(ProjectStorageDb, ALaterSaveOverAnotherSaveIsRefusedAndGoesIntoACopy)
{
    Stored();
    ExecCommit(Db, QStringLiteral("update projects set codepar = 7, ownername = 'Власник' where guid = '%1'").arg(Guid));
    TIBDatabase other;
    other.SetDatabaseName(Dbs.Projects());
    other.SetAccount(DefaultIBAccount());
    other.Open();
    auto mine = LoadProject(Db, Guid, true);
    auto theirs = LoadProject(other, Guid, true);
    ASSERT_TRUE(mine && theirs);
    const QString firstEstimate = mine->GetItem(0)->CodeSelf;

    struct TSaverReset {
        ~TSaverReset() { SetProjectSaver(QString()); }
    } reset;
    SetProjectSaver(QStringLiteral("Петро (WS-B[10.0.0.2:41001])"));
    theirs->Name = QStringLiteral("Їхня назва");
    theirs->ModifyProp = true;
    theirs->StateDoc = 2;
    theirs->SaveToBase(other);
    const QByteArray theirsStored = StoredDigest(Db, Guid);

    SetProjectSaver(QStringLiteral("Ганна (WS-A[10.0.0.1:41001])"));
    mine->Name = QStringLiteral("Моя назва");
    mine->ModifyProp = true;
    mine->StateDoc = 2;
    AppendEstimate(*mine, 4, 2);
    mine->GetItem(1)->StateDoc = 1; // deleted here, not in the other save
    try {
        mine->SaveToBase(Db);
        FAIL() << "saved over the other save";
    } catch (const EProjectSaveConflict &e) {
        EXPECT_EQ(e.SavedBy, QStringLiteral("Петро (WS-B[10.0.0.2:41001])"));
        EXPECT_TRUE(e.SavedAt.isValid());
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Петро"))) << e.Message().toStdString();
    }
    EXPECT_EQ(StoredDigest(Db, Guid), theirsStored);
    EXPECT_TRUE(mine->IsModify());

    mine->SaveToBaseAsCopy(Db);
    EXPECT_NE(mine->Guid, Guid);
    EXPECT_EQ(mine->StateDoc, 0); // only the deleted estimate is left for the window to drop
    EXPECT_EQ(StoredDigest(Db, Guid), theirsStored);
    const QStringList rows = QueryRows(
        Db, QStringLiteral("select guid, name, codepar, ownername from projects where guid in ('%1', '%2') order by num")
                .arg(Guid, mine->Guid));
    EXPECT_EQ(rows, (QStringList{Guid + QStringLiteral("|Проєкт|7|Власник"),
                                 mine->Guid + QStringLiteral("|") + Tr(QStringLiteral("Копия - ")) +
                                     QStringLiteral("Моя назва|7|Власник")}));
    auto copy = LoadProject(Db, mine->Guid, true);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetCount(), 3); // the deleted estimate stayed out
    EXPECT_EQ(copy->GetIndexByGuid(firstEstimate), -1);
    auto original = LoadProject(Db, Guid, true);
    EXPECT_EQ(original->GetCount(), 3);
    EXPECT_EQ(original->Name, QStringLiteral("Їхня назва"));

    // The copy is this workstation's own now: its next saves go through,
    // and so do the other workstation's on the original.
    mine->Name = QStringLiteral("Моя назва 2");
    mine->ModifyProp = true;
    mine->StateDoc = 2;
    EXPECT_NO_THROW(mine->SaveToBase(Db));
    EXPECT_NO_THROW(mine->SaveToBase(Db));
    theirs->ModifyProp = true;
    EXPECT_NO_THROW(theirs->SaveToBase(other));
    other.Close();
}

// Another tool may store the edit date with tenths of a millisecond; it is
// read in whole milliseconds. A save over it goes through unless the date
// changed to another millisecond after the load.
TEST_F(ProjectStorageDb, AnEditDateFinerThanAMillisecondIsTheOneLoaded)
{
    const struct {
        const char *Stored;
        const char *ChangedAfterLoad; // nullptr: nobody saved in between
        bool Conflict;
    } cases[] = {
        {"2024-03-07 10:15:30.1234", nullptr, false},
        {"2024-03-07 10:15:30.0009", nullptr, false},
        {"2024-03-07 10:15:30.9999", nullptr, false},
        {"2024-03-07 10:15:30.0000", nullptr, false},
        {"2024-03-07 10:15:30.1234", "2024-03-07 10:15:30.1244", true},
        {"2024-03-07 10:15:30.9999", "2024-03-07 10:15:31.0000", true},
    };
    Stored();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Stored) + " / " + (c.ChangedAfterLoad ? c.ChangedAfterLoad : "-"));
        const auto setDate = [&](const char *date) {
            ExecCommit(Db, QStringLiteral("update projects set editdate = '%1' where guid = '%2'")
                               .arg(QLatin1String(date), Guid));
        };
        setDate(c.Stored);
        auto p = LoadProject(Db, Guid, true);
        ASSERT_TRUE(p);
        if (c.ChangedAfterLoad)
            setDate(c.ChangedAfterLoad);
        p->Name = QStringLiteral("Назва");
        p->ModifyProp = true;
        p->StateDoc = 2;
        if (c.Conflict) {
            EXPECT_THROW(p->SaveToBase(Db), EProjectSaveConflict);
            EXPECT_TRUE(p->IsModify());
        } else {
            EXPECT_NO_THROW(p->SaveToBase(Db));
            EXPECT_FALSE(p->IsModify());
            // And the next save of the same object, over its own date.
            p->ModifyProp = true;
            p->StateDoc = 2;
            EXPECT_NO_THROW(p->SaveToBase(Db));
        }
    }
}

// A copy that cannot be written leaves the project as it was in memory,
// still the original and still changed, and nothing in the database.
TEST_F(ProjectStorageDb, ACopyThatFailsLeavesTheProjectAsItWas)
{
    auto p = Stored();
    p->Name = QStringLiteral("Нова назва");
    p->ModifyProp = true;
    p->StateDoc = 2;
    QStringList estimates;
    for (int i = 0; i < p->GetCount(); ++i)
        estimates << p->GetItem(i)->CodeSelf;
    const QStringList before = QueryRows(Db, QStringLiteral("select guid from projects order by guid"));
    ExecCommit(Db, QStringLiteral("create exception doc_refused 'refused'"));
    ExecCommit(Db, QStringLiteral("create trigger doc_refuse for documents before insert as begin "
                                  "if (new.typedoc <> -1) then exception doc_refused; end"));
    EXPECT_THROW(p->SaveToBaseAsCopy(Db), EProjectSave);
    EXPECT_EQ(p->Guid, Guid);
    EXPECT_EQ(p->Name, QStringLiteral("Нова назва"));
    EXPECT_TRUE(p->IsModify());
    for (int i = 0; i < p->GetCount(); ++i) {
        EXPECT_EQ(p->GetItem(i)->CodeSelf, estimates[i]);
        EXPECT_EQ(p->GetItem(i)->Parent, Guid);
    }
    EXPECT_EQ(QueryRows(Db, QStringLiteral("select guid from projects order by guid")), before);
    ExecCommit(Db, QStringLiteral("drop trigger doc_refuse"));
    // Still the loaded original: its save goes through.
    EXPECT_NO_THROW(p->SaveToBase(Db));
    EXPECT_EQ(LoadProject(Db, Guid)->Name, QStringLiteral("Нова назва"));
}

// Loads the project with the estimates' lines deciphered on that many
// threads.
std::unique_ptr<TCollSmetaDocument> LoadProjectOn(unsigned threads, TIBDatabase &db, const QString &guid)
{
    const unsigned before = ParallelForThreads.exchange(threads);
    struct TRestore {
        unsigned Threads;
        ~TRestore() { ParallelForThreads = Threads; }
    } restore{before};
    return LoadProject(db, guid);
}

// Everything the project holds of an estimate, in its stored forms.
QByteArray EstimateBytes(TSmetaDocument &smeta)
{
    TMemoryStream s;
    StrToStream(s, smeta.CodeSelf);
    s.WriteInt32(smeta.StateDoc);
    smeta.SaveToStream(s);
    smeta.SaveToStreamRasc(s, {});
    smeta.Koeff->SaveToStream(s);
    smeta.PrintOpt->SaveToStream(s);
    return s.Bytes();
}

TEST_F(ProjectStorageDb, AParallelLoadReadsWhatASequentialOneReads)
{
    auto made = MakeProject(Guid, 9, 700);
    made->SaveToBase(Db);
    auto one = LoadProjectOn(1, Db, Guid);
    auto many = LoadProjectOn(8, Db, Guid);
    ASSERT_TRUE(one && many);
    ASSERT_EQ(one->GetCount(), 9);
    ASSERT_EQ(many->GetCount(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        TSmetaDocument &a = *one->GetItem(i);
        TSmetaDocument &b = *many->GetItem(i);
        EXPECT_TRUE(EstimateBytes(a) == EstimateBytes(b));
        // And both read every line that was saved.
        EXPECT_EQ(Lines(b), Lines(*made->GetItem(made->GetIndexByGuid(b.CodeSelf))));
        EXPECT_FALSE(b.ParamModify || b.RascModify || b.ModifyKoef);
    }
    TMemoryStream a, b;
    one->SaveToArhiv(a);
    many->SaveToArhiv(b);
    EXPECT_TRUE(a.Bytes() == b.Bytes());
    EXPECT_FALSE(many->IsModify());
}

TEST_F(ProjectStorageDb, ADamagedEstimateFailsTheLoadOnAnyNumberOfThreads)
{
    auto made = MakeProject(Guid, 6, 60);
    made->SaveToBase(Db);
    // Lines that are no whole number of cipher blocks: no key reads them.
    const QString damaged = made->GetItem(3)->CodeSelf;
    {
        TIBSQL q(Db);
        q.SetSQL(QStringLiteral("update documents set rasc = :rasc where guid = :guid"));
        q.ParamByName(QStringLiteral("rasc")).SetBytes(Blob(damaged, QStringLiteral("rasc")).chopped(3));
        q.ParamByName(QStringLiteral("guid")).SetString(damaged);
        q.ExecQuery();
        q.Close();
        q.Transaction().CommitRetaining();
    }
    QStringList failures;
    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        try {
            LoadProjectOn(threads, Db, Guid);
            ADD_FAILURE() << "loaded";
        } catch (const ECipherError &e) {
            failures << QString::fromUtf8(e.what());
        }
    }
    ASSERT_EQ(failures.size(), 2);
    EXPECT_EQ(failures[0], failures[1]);
    // The deleted rows are not read, so without it the project loads.
    ExecCommit(Db, QStringLiteral("update documents set state = 1 where guid = '%1'").arg(damaged));
    auto rest = LoadProjectOn(8, Db, Guid);
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->GetCount(), 5);
}

// Rebuilds an archive with the property stream of tag 1 enciphered by the
// key, as the enciphered archive formats store it.
QByteArray CipherProperties(const QByteArray &archive, const QString &key)
{
    TMemoryStream in(archive), out;
    TPropertyWriter w(out);
    TMemoryStream p;
    for (uint16_t tag = GetPropertyS(in, p); tag != END_OF_PROPERTY; tag = GetPropertyS(in, p)) {
        if (tag == 1) {
            TStreamBF cipher;
            cipher.Init(key);
            cipher.SaveToStream(p);
        }
        p.Rewind();
        w.Payload().LoadFromStream(p);
        w.Put(tag);
    }
    w.End();
    return out.Bytes();
}

// What a first save stores, byte for byte: every blob of every row (the
// lines enciphered) against the digest of the bytes the storage has always
// written. Stored projects, archives and other workstations read these
// bytes, so a change of the writers' or the cipher's speed must leave them
// as they are. The project is the same on every run: fixed GUIDs, and lines
// with texts, a note, a coefficient and values in every kind of field the
// benchmark's lines leave at their defaults.
TEST_F(ProjectStorageDb, AFirstSaveStoresTheSameBytesAsEver)
{
    const QString guid = QStringLiteral("7D1E5A30-2C4B-4F7A-9E21-0B5C3D6A8F14");
    InsertProjectsRow(Db, guid);
    auto p = MakeProject(guid, 3, 12);
    for (int i = 0; i < p->GetCount(); ++i)
        p->GetItem(i)->CodeSelf = QStringLiteral("7D1E5A30-2C4B-4F7A-9E21-0B5C3D6A8F2%1").arg(i);
    auto &smeta = static_cast<TSmetaDocumentBase &>(*p->GetItem(1));
    for (int i = 0; i < smeta.Rasc->Count(); ++i) {
        auto *line = static_cast<TRascenkaBase *>(smeta.Rasc->GetItem(i));
        line->Prim = i % 2 ? QStringLiteral("примітка %1 — «Ґ»").arg(i) : QString();
        line->NameUser = QStringLiteral("Вишукування на об'єкті №%1").arg(i);
        line->k3 = 1.0 + i / 8.0;
        line->Build = i;
        line->State_Comment = QStringLiteral("ok");
    }
    auto koef = std::make_unique<TKoefficent>();
    koef->Code = QStringLiteral("K-1");
    koef->Name[1] = QStringLiteral("Коефіцієнт складності");
    smeta.Rasc->GetItem(0)->Koeff->Add(std::move(koef));
    p->CalcDocument(nullptr, nullptr, false);
    p->SaveToBase(Db);
    EXPECT_EQ(QString::fromLatin1(StoredDigest(Db, guid, false).toHex()),
              QStringLiteral("482b2ff32fa529a1cbb3a9cb076557d2ea3428339049e88d09765fd01da33fb8"));
}

TEST_F(ProjectStorageDb, ArchiveRoundTrip)
{
    auto p = Stored();
    p->PodryadComp->ID = 7;
    p->PodryadComp->FullName = QStringLiteral("ТОВ Підрядник");
    p->ExpertComp->ID_Bank = 9;
    p->CalcDocument(nullptr, nullptr, false);
    TMemoryStream archive;
    QStringList shown;
    p->SaveToArhiv(archive, [&](const QString &text, int, int, QString &, int) { shown << text; });
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.front(), Tr(QStringLiteral("Сохранение проекта в архив")));
    EXPECT_TRUE(shown.back().isEmpty()); // the display ended

    // Restored as a new project of this database, saved and loaded.
    TCollSmetaDocument restored;
    restored.Guid = GetNewId();
    archive.Rewind();
    restored.LoadFromArhiv(archive);
    ASSERT_EQ(restored.GetCount(), 3);
    EXPECT_EQ(restored.PodryadComp->FullName, QStringLiteral("ТОВ Підрядник"));
    EXPECT_EQ(restored.PodryadComp->ID, -1);
    EXPECT_EQ(restored.ExpertComp->ID_Bank, -1);
    restored.SetNewProject();
    restored.StateDoc = 2;
    restored.ModifyProp = true;
    InsertProjectsRow(Db, restored.Guid);
    restored.SaveToBase(Db);
    auto back = LoadProject(Db, restored.Guid);
    ASSERT_EQ(back->GetCount(), 3);
    back->CalcDocument(nullptr, nullptr, false);
    EXPECT_DOUBLE_EQ(back->FSummaBezNDS, p->FSummaBezNDS);
    EXPECT_EQ(back->Name, p->Name);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Lines(*back->GetItem(i)), 4);

    // No estimates: the count -1, and back with none.
    TCollSmetaDocument empty;
    empty.Guid = GetNewId();
    TMemoryStream none;
    empty.SaveToArhiv(none, {});
    TCollSmetaDocument emptyBack;
    none.Rewind();
    emptyBack.LoadFromArhiv(none);
    EXPECT_EQ(emptyBack.GetCount(), 0);

    // Enciphered properties: the right key restores, a wrong one nothing.
    const QByteArray keyed = CipherProperties(archive.Bytes(), ProjectArchivePassPhrase());
    TCollSmetaDocument fromKeyed;
    TMemoryStream keyedStream(keyed);
    fromKeyed.LoadFromArhiv(keyedStream, ProjectArchiveFormatCiphered1);
    EXPECT_EQ(fromKeyed.GetCount(), 3);
    EXPECT_EQ(fromKeyed.Name, p->Name);

    const struct {
        const char *name;
        QByteArray bytes;
        QString format;
    } damaged[] = {
        {"wrong key", CipherProperties(archive.Bytes(), QStringLiteral("another key 12345")),
         ProjectArchiveFormatCiphered2},
        {"cut short", archive.Bytes().left(int(archive.Size() * 2 / 3)), QString()},
        {"the end cut short", archive.Bytes().left(int(archive.Size()) - 40), QString()},
        {"no properties", QByteArray(), QString()},
        {"garbage", QByteArray(500, '\x5a'), QString()},
    };
    for (const auto &c : damaged) {
        SCOPED_TRACE(c.name);
        TCollSmetaDocument target;
        AppendEstimate(target, 1, 1);
        TMemoryStream s(c.bytes);
        try {
            target.LoadFromArhiv(s, c.format);
            ADD_FAILURE() << "restored";
        } catch (const EProjectArchive &e) {
            EXPECT_EQ(e.Message(), Tr(QStringLiteral(
                                       "Архив проекта поврежден или зашифрован другим ключом. Проект не восстановлен.")));
        }
        EXPECT_EQ(target.GetCount(), 0);
    }
}

} // namespace

namespace {

// A save whose process is killed half-way leaves the stored project as it
// was; one killed right after the save, as the save left it. Either way
// the next load reads it, and the next save works.
TEST_F(ProjectStorageDb, AProcessKilledDuringASave)
{
    const QString helper = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath() +
                           QStringLiteral("/project_save_kill_helper");
    MakeProject(Guid, 4, 20)->SaveToBase(Db);
    const QString name = LoadProject(Db, Guid)->Name;
    const struct {
        const char *step;
        bool saved;
    } cases[] = {{"0", false}, {"2", false}, {"3", false}, {"after", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        const QByteArray before = StoredDigest(Db, Guid);
        // The killed process's engine state must reach nobody: the database
        // is closed here while it runs, and it has a lock folder of its own.
        Db.Close();
        QTemporaryDir lock;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD_LOCK"), lock.path());
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(helper, {Dbs.Projects(), Guid, QString::fromLatin1(c.step)});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
        Db.Open();

        auto back = LoadProject(Db, Guid);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->GetCount(), 4);
        if (c.saved) {
            EXPECT_NE(StoredDigest(Db, Guid), before);
            EXPECT_EQ(back->Name, name + QStringLiteral(" (змінено)"));
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(Lines(*back->GetItem(i)), 6);
        } else {
            EXPECT_EQ(StoredDigest(Db, Guid), before);
            EXPECT_EQ(back->Name, name);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(Lines(*back->GetItem(i)), 5);
        }
    }
    // The database takes the next save.
    auto p = LoadProject(Db, Guid);
    p->Name = QStringLiteral("Після збою");
    p->ModifyProp = true;
    p->SaveToBase(Db);
    EXPECT_EQ(LoadProject(Db, Guid)->Name, QStringLiteral("Після збою"));
}

} // namespace
