// Copy, cut and paste of a project through the clipboard record, on the
// test projects database.

#include "ProjectStorageSupport.h"
#include "ProjectsTestSupport.h"
#include "UManagerProgClip.h"
#include "UManagerProgData.h"

namespace {

// The fixture stores one project with number 7 in folder 11 and fills a clipboard record whose
// archive bytes come from that same project. Each paste test hands the record to PasteProject with
// folder 40 as the target, then reads the tables by SQL to see what was added and what became of
// the source. DeleteAfterPaste is the switch between copy and cut, so a test sets it on the record
// before pasting. The round-trip test needs no paste: it turns the record into bytes and back.
class ManagerProgClipTest : public ProjectsDbTest {
protected:
    ManagerProgClipTest()
    {
        PrepareProjectKinds();
        // Both tables are emptied so that 7 is the largest number in use; the copies' expected 8
        // and 9 rest on this.
        Exec("delete from PROJECTS");
        Exec("delete from FOLDERS");
        Exec("insert into FOLDERS (CODESELF, CODEPAR, NAME, OWNERCODE) values (11, 1, 'Проекты - Иванов', 10)");
        Exec("insert into FOLDERS (CODESELF, CODEPAR, NAME, OWNERCODE) values (40, 11, 'Дороги', 10)");
        auto project = MakeProject(Source, 2, 5);
        project->Name = QStringLiteral("Мост");
        InsertProjectsRow(dm.DBProj, Source);
        Exec(QStringLiteral("update PROJECTS set CODEPAR = 11, NUM = 7, NAME = 'Мост' where GUID = '%1'").arg(Source));
        project->SaveToBase(dm.DBProj);
        TMemoryStream archive;
        // The archive holds the project's content itself, so a paste can still build the new
        // project when the cut removes the source.
        project->SaveToArhiv(archive);
        Record.Guid = Source;
        Record.Num = 7;
        Record.Name = QStringLiteral("Мост");
        Record.Comment = QStringLiteral("примечание");
        Record.OwnerName = QStringLiteral("Иванов");
        Record.CreateDate = QDateTime(QDate(2024, 3, 5), QTime(10, 30));
        Record.Archive = archive.Bytes();
    }

    // Code 10 is the OWNERCODE of both folders, so the user pastes into a folder of their own.
    TManagerUser User() const
    {
        TManagerUser user;
        user.UCode = 10;
        user.DisplayName = QStringLiteral("Иванов");
        return user;
    }

    const QString Source = QStringLiteral("6A0C1E55-0000-4000-8000-000000000001");
    TProjectClipRecord Record;
};

TEST_F(ManagerProgClipTest, RecordRoundTripAndDamage)
{
    Record.DeleteAfterPaste = true;
    const QByteArray bytes = ProjectClipToBytes(Record);
    TProjectClipRecord read;
    ASSERT_TRUE(ProjectClipFromBytes(bytes, read));
    EXPECT_TRUE(read.DeleteAfterPaste);
    EXPECT_EQ(read.Guid, Record.Guid);
    EXPECT_EQ(read.Num, 7);
    EXPECT_EQ(read.Name, Record.Name);
    EXPECT_EQ(read.Comment, Record.Comment);
    EXPECT_EQ(read.OwnerName, Record.OwnerName);
    EXPECT_EQ(read.CreateDate, Record.CreateDate);
    EXPECT_EQ(read.Archive, Record.Archive);
    // Property 1 starts with its code, length, the cut flag and the GUID.
    EXPECT_EQ(bytes.left(2), QByteArray("\x01\x00", 2));
    // Two bytes of code and four of length come first, which puts the cut flag at offset 6; it is
    // 1 because DeleteAfterPaste was set above.
    EXPECT_EQ(bytes.at(6), '\x01');
    // Three bytes end inside the length field, and size - 1 loses just the last byte: a record
    // short by any of these amounts must be refused as a whole.
    for (int cut : {3, 40, int(bytes.size()) - 1})
        EXPECT_FALSE(ProjectClipFromBytes(bytes.left(cut), read)) << cut;
}

TEST_F(ManagerProgClipTest, PasteCopyTwiceGivesTwoNumberedCopies)
{
    TManagerProgData data(dm.DBProj, User());
    const QString first = PasteProject(dm, data, Record, 40);
    const QString second = PasteProject(dm, data, Record, 40);
    EXPECT_NE(first, Source);
    EXPECT_NE(first, second);
    // The largest number is 7, so the first paste takes 8 and the second 9. Both get the prefix
    // once, as each is made from the record and not from the earlier copy.
    EXPECT_EQ(Rows("select NUM, NAME, COMMENT, OWNERNAME from PROJECTS where CODEPAR = 40 order by NUM"),
              (QStringList{"8|Копия - Мост|примечание|Иванов", "9|Копия - Мост|примечание|Иванов"}));
    const auto copy = LoadProject(dm.DBProj, second);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Count(), 2);
    // The source's own document rows must stay under its GUID; a copy that moved them instead of
    // adding new ones would lower this count.
    EXPECT_EQ(One(QStringLiteral("select count(*) from DOCUMENTS where PARENT = '%1'").arg(Source)), "3");
}

TEST_F(ManagerProgClipTest, PasteCutKeepsNumberAndNameAndRemovesTheSource)
{
    TManagerProgData data(dm.DBProj, User());
    Record.DeleteAfterPaste = true;
    const QString moved = PasteProject(dm, data, Record, 40);
    // The number stays 7 although the source still held it when the paste began; a cut takes no
    // new number.
    EXPECT_EQ(One(QStringLiteral("select NUM, NAME, CODEPAR from PROJECTS where GUID = '%1'").arg(moved)), "7|Мост|40");
    EXPECT_EQ(One(QStringLiteral("select count(*) from PROJECTS where GUID = '%1'").arg(Source)), "0");
    EXPECT_EQ(One(QStringLiteral("select count(*) from DOCUMENTS where PARENT = '%1'").arg(Source)), "0");
}

TEST_F(ManagerProgClipTest, FailureMidPasteLeavesNoRow)
{
    TManagerProgData data(dm.DBProj, User());
    // The estimates' rows are refused: the project's own rows went in first.
    Exec("create exception E_NO 'refused'");
    // Rows with TYPEDOC -1 pass and the others raise, so the paste breaks off after part of its
    // work is written.
    Exec("create trigger T_NO for DOCUMENTS before insert as begin if (new.TYPEDOC <> -1) then exception E_NO; end");
    // Both modes run on the same database, so a row left by the copy would also show in the cut's
    // counts. For the cut, the total of 1 also proves that the source survives a failed paste.
    for (bool cut : {false, true}) {
        Record.DeleteAfterPaste = cut;
        EXPECT_ANY_THROW(PasteProject(dm, data, Record, 40)) << cut;
        EXPECT_EQ(One("select count(*) from PROJECTS where CODEPAR = 40"), "0") << cut;
        EXPECT_EQ(One("select count(*) from PROJECTS"), "1") << cut;
        // Looks for document rows whose project is gone, which the counts on PROJECTS alone would
        // not reveal.
        EXPECT_EQ(One("select count(*) from DOCUMENTS where PARENT not in (select GUID from PROJECTS)"), "0") << cut;
    }
}

} // namespace
