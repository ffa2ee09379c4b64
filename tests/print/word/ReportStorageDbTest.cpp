// The storage of Word reports on the test databases: the templates a fresh
// installation holds, the copies of estimates, their stored form, a
// template that is missing, and the deletion of a project's copies.

#include "CompoundFile.h"
#include "IBSQL.h"
#include "TestDatabases.h"
#include "UReportContainer.h"
#include "UReportTemplates.h"
#include "UdmReport.h"
#include "WordDocument.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Works on the report storage alone: templates are read from the normative database, copies are
// kept in the projects database under project and estimate, and both are checked with plain
// queries. Copying a template replaces the estimate's copy, writing back changes an existing one,
// and a failure of either must leave the old copy as it was. Tests break templates or add a
// trigger in the databases themselves and then call the storage as the program would.
class ReportStorage : public ::testing::Test {
protected:
    ReportStorage() : Reports(&Proj, &Ndi)
    {
        for (auto [db, path] : {std::pair{&Proj, Dbs.Projects()}, std::pair{&Ndi, Dbs.Normative()}}) {
            db->SetDatabaseName(path);
            db->SetAccount(DefaultIBAccount());
            db->Open();
        }
    }
    ~ReportStorage() override
    {
        Proj.Close();
        Ndi.Close();
    }
    QStringList Copies()
    {
        // A row comes back as its columns joined by a bar, such as P|E|8; the ordering keeps lists
        // of several copies comparable.
        return QueryRows(Proj, QStringLiteral("select PROJECTID, ESTIMID, REPORTID from PROJECTREPORT order by ESTIMID"));
    }

    TTestDatabases Dbs;
    TIBDatabase Proj;
    TIBDatabase Ndi;
    TdmReport Reports;
};

TEST_F(ReportStorage, FreshInstallationHoldsTheTemplatesInTheirStoredForm)
{
    EXPECT_EQ(QueryRows(Ndi, QStringLiteral("select count(*) from REPORT where ID between 6 and 13 and TYPEID = 4")),
              QStringList{"8"});
    for (int id = 6; id <= 13; ++id) {
        const QByteArray stored = Reports.LoadTemplate(id);
        // The header takes 12 bytes, so this has to hold before the numbers at 4 and 8 are read.
        ASSERT_GE(stored.size(), 12) << id;
        EXPECT_EQ(stored.left(4), QByteArray("BDOC"));
        EXPECT_EQ(qFromLittleEndian<quint32>(stored.constData() + 4), 1u) << "the aspect";
        // The length counts what follows the header and not the header itself.
        EXPECT_EQ(qFromLittleEndian<quint32>(stored.constData() + 8), quint32(stored.size() - 12));
        EXPECT_TRUE(TWordDocument::IsDocx(UnpackReport(stored))) << id;
    }
    EXPECT_EQ(QueryRows(Ndi, QStringLiteral("select NAME from REPORT where ID = 7")),
              QStringList{"Расчет КП и КС по ДСТУ для одиночного объекта"});
    // The login adds only what is missing.
    ExecCommit(Ndi, QStringLiteral("delete from REPORT where ID = 9"));
    ExecCommit(Ndi, QStringLiteral("update REPORT set NAME = 'kept' where ID = 8"));
    // One template was deleted and one renamed: the result 1 counts the added row, and the name
    // that survives shows that existing rows are not rewritten.
    EXPECT_EQ(InstallReportTemplates(Ndi, DefaultReportTemplateDir(), true), 1);
    EXPECT_EQ(QueryRows(Ndi, QStringLiteral("select NAME from REPORT where ID = 8")), QStringList{"kept"});
    EXPECT_FALSE(Reports.LoadTemplate(9).isEmpty());
}

TEST_F(ReportStorage, RebuildingLeavesOneCopyUnderTheNewTemplate)
{
    // Without a copy the answer is -1, not an exception.
    EXPECT_EQ(Reports.GetLangMsWordReportsByProjectId(QStringLiteral("P"), QStringLiteral("E")), -1);
    EXPECT_FALSE(Reports.GetReportLoaded(QStringLiteral("P"), QStringLiteral("E")));
    Reports.CopyMsWordTemplate(6, QStringLiteral("P"), QStringLiteral("E"));
    Reports.CopyMsWordTemplate(8, QStringLiteral("P"), QStringLiteral("E"));
    // Project and estimate together have one copy, so the second call replaces 6 by 8.
    EXPECT_EQ(Copies(), QStringList{"P|E|8"});
    EXPECT_EQ(Reports.GetLangMsWordReportsByProjectId(QStringLiteral("P"), QStringLiteral("E")), 8);
    int id = -1;
    // The copy is the stored template byte for byte, header included.
    EXPECT_EQ(Reports.LoadCopy(QStringLiteral("P"), QStringLiteral("E"), id), Reports.LoadTemplate(8));
    EXPECT_EQ(id, 8);
}

TEST_F(ReportStorage, MissingTemplateKeepsTheOldCopyAndSaysSo)
{
    Reports.CopyMsWordTemplate(6, QStringLiteral("P"), QStringLiteral("E"));
    ExecCommit(Ndi, QStringLiteral("delete from REPORT where ID = 10"));
    // A template can be missing in two ways, with no row at all or with a row whose content is
    // NULL; both give the same exception.
    EXPECT_THROW(Reports.CopyMsWordTemplate(10, QStringLiteral("P"), QStringLiteral("E")), EReportTemplate);
    ExecCommit(Ndi, QStringLiteral("update REPORT set TEMPLATE = NULL where ID = 12"));
    EXPECT_THROW(Reports.CopyMsWordTemplate(12, QStringLiteral("P"), QStringLiteral("E")), EReportTemplate);
    EXPECT_EQ(Copies(), QStringList{"P|E|6"});
}

// A template that is there but is no readable report is refused before
// the estimate's copy goes: a package cut short, one without its main
// document, and one whose part claims more than a report may unpack.
TEST_F(ReportStorage, DamagedTemplateKeepsTheOldCopy)
{
    Reports.CopyMsWordTemplate(6, QStringLiteral("P"), QStringLiteral("E"));
    int id = -1;
    const QByteArray before = Reports.LoadCopy(QStringLiteral("P"), QStringLiteral("E"), id);
    const QByteArray docx = UnpackReport(Reports.LoadTemplate(8));
    ASSERT_TRUE(TWordDocument::IsDocx(docx));

    QByteArray noMain = docx;
    // The new name has the same length, so the offsets inside the ZIP file stay right and just the
    // main document cannot be found.
    noMain.replace("word/document.xml", "word/documenX.xml"); // the names in the headers only
    // The first entry of the central directory claims 4 GB unpacked.
    QByteArray bomb = docx;
    // These four bytes open an entry of the ZIP central directory, whose unpacked size stands 24
    // bytes further on.
    const qsizetype central = bomb.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    // The value stays just below 0xFFFFFFFF, which ZIP reserves to say that the size is kept
    // elsewhere.
    qToLittleEndian<quint32>(0xFFFFFFF0u, bomb.data() + central + 24);

    const struct {
        const char *what;
        QByteArray docx;
    } cases[] = {
        {"cut short", docx.left(docx.size() / 2)},
        {"no main document", noMain},
        {"a part too large", bomb},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Makes sure that each case really is unreadable before the storage is tried with it.
        ASSERT_FALSE(TWordDocument::IsDocx(c.docx));
        // Each case overwrites template 8 completely, so nothing has to be restored between
        // rounds; the packing gives it a valid header.
        ExecCommit(Ndi, QStringLiteral("update REPORT set TEMPLATE = :B where ID = 8"), PackReport(c.docx));
        EXPECT_THROW(Reports.CopyMsWordTemplate(8, QStringLiteral("P"), QStringLiteral("E")), EReportTemplateDamaged);
        EXPECT_EQ(Copies(), QStringList{"P|E|6"});
        // Compared by content as well, since a copy replaced under the same number would pass the
        // check above.
        EXPECT_EQ(Reports.LoadCopy(QStringLiteral("P"), QStringLiteral("E"), id), before);
    }
}

TEST_F(ReportStorage, WriteBackNeedsTheCopyAndAFailedStoreKeepsTheOldOne)
{
    // WriteBack updates and never creates: without a copy it throws.
    EXPECT_THROW(Reports.WriteBack(QStringLiteral("P"), QStringLiteral("E"), QByteArray("x")), std::exception);
    Reports.CopyMsWordTemplate(6, QStringLiteral("P"), QStringLiteral("E"));
    // The bytes are stored as given; WriteBack does not ask whether they are a document.
    Reports.WriteBack(QStringLiteral("P"), QStringLiteral("E"), QByteArray("edited"));
    int id = -1;
    EXPECT_EQ(Reports.LoadCopy(QStringLiteral("P"), QStringLiteral("E"), id), QByteArray("edited"));
    // Replacing the copy in the statement's transaction: delete and insert
    // go together.
    ExecCommit(Proj, QStringLiteral("create exception no_copy 'no copy'"));
    // The trigger lets the deletion through and fails the insertion after it, the moment at which
    // the old copy could be lost.
    ExecCommit(Proj, QStringLiteral("create trigger no_copy_t for PROJECTREPORT before insert as begin exception no_copy; end"));
    EXPECT_THROW(Reports.StoreReportNow(QStringLiteral("P"), QStringLiteral("E"), 8, QByteArray("new")), std::exception);
    EXPECT_EQ(Reports.LoadCopy(QStringLiteral("P"), QStringLiteral("E"), id), QByteArray("edited"));
    // The template number is the old one too, not the 8 of the failed store.
    EXPECT_EQ(id, 6);
}

TEST_F(ReportStorage, ProjectDeletionRemovesItsCopies)
{
    // Two projects, so that deleting one can be seen to spare the copy of the other.
    for (const char *guid : {"11111111-1111-1111-1111-111111111111", "22222222-2222-2222-2222-222222222222"})
        ExecCommit(Proj, QStringLiteral("insert into PROJECTS (GUID, NUM, NAME) values ('%1', 1, 'p')").arg(QLatin1String(guid)));
    Reports.CopyMsWordTemplate(6, QStringLiteral("11111111-1111-1111-1111-111111111111"), QStringLiteral("A"));
    Reports.CopyMsWordTemplate(6, QStringLiteral("11111111-1111-1111-1111-111111111111"), QStringLiteral("B"));
    Reports.CopyMsWordTemplate(6, QStringLiteral("22222222-2222-2222-2222-222222222222"), QStringLiteral("C"));
    // The trigger of the projects table.
    ExecCommit(Proj, QStringLiteral("delete from PROJECTS where GUID = '11111111-1111-1111-1111-111111111111'"));
    // Both copies of the first project, A and B, are gone without any call to the storage.
    EXPECT_EQ(Copies(), QStringList{"22222222-2222-2222-2222-222222222222|C|6"});
    // The project manager's own deletion.
    Reports.DeleteMsWordReportsByProjectId(QStringLiteral("22222222-2222-2222-2222-222222222222"));
    EXPECT_TRUE(Copies().isEmpty());
}

TEST_F(ReportStorage, StoredFormWithAPackageOpensABinaryOnlyOneDoesNot)
{
    const QByteArray docx = UnpackReport(Reports.LoadTemplate(6));
    // A copy written by another installation: the header, then a compound
    // file with the package and the other streams an embedding keeps.
    TCompoundFileWriter legacy;
    legacy.AddStream(QStringLiteral("\x01CompObj"), QByteArray(20, '\1'));
    legacy.AddStream(QStringLiteral("Package"), docx);
    const QByteArray file = legacy.ToBytes();
    // The header is written by hand: the signature, the number 1 and the length of the compound
    // file, four bytes each.
    QByteArray stored(12, '\0');
    qToLittleEndian<quint32>(ReportSignature, stored.data());
    qToLittleEndian<quint32>(1, stored.data() + 4);
    qToLittleEndian<quint32>(quint32(file.size()), stored.data() + 8);
    // Unpacking returns just the content of the Package stream.
    EXPECT_EQ(UnpackReport(stored + file), docx);

    TCompoundFileWriter binary;
    binary.AddStream(QStringLiteral("WordDocument"), QByteArray(600, 'w'));
    const QByteArray binaryFile = binary.ToBytes();
    // Only the length changes for the second file; the signature and the number stay valid.
    qToLittleEndian<quint32>(quint32(binaryFile.size()), stored.data() + 8);
    // A sound container without a package has its own exception, apart from the one for broken
    // data.
    EXPECT_THROW(UnpackReport(stored + binaryFile), ELegacyReport);
    // The signature alone is shorter than the header.
    EXPECT_THROW(UnpackReport(QByteArray("BDOC")), EReportContainer);
    // The header promises the whole file, but 100 bytes follow.
    EXPECT_THROW(UnpackReport(stored + binaryFile.left(100)), EReportContainer);
}

} // namespace
