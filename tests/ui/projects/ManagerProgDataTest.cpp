// The project manager's reads and changes on a small fixture of two users
// and an administrator: the tree by role, listing and search, folder and
// project operations with their transactions.

#include "ManagerProgFixture.h"
#include "Win1251.h"

namespace {

using ManagerProgDataTest = ManagerProgFixture;

TEST_F(ManagerProgDataTest, TreeByRole)
{
    struct Case {
        int user;
        QStringList roots;
    } cases[] = {
        {10, {"Проекты - Иванов", "Общие проекты", "Корзина"}},
        {20, {"Проекты - Петров", "Общие проекты", "Корзина"}},
        // The administrator's own root: its owner is missing from the user
        // list, so the folder's own name shows.
        {30, {"Проекты - Админ", "Проекты - Иванов", "Проекты - Петров", "Общие проекты"}},
    };
    for (const Case &c : cases) {
        TManagerProgData data(dm.DBProj, User(c.user));
        const auto roots = data.LoadFolderRoots();
        EXPECT_EQ(Texts(roots), c.roots) << c.user;
    }
    TManagerProgData data(dm.DBProj, User(10));
    const auto roots = data.LoadFolderRoots();
    TFolderNode *deep = roots[0]->Find(42);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->Text, "Опоры");
    EXPECT_TRUE(deep->Data.IsEmpty);
    EXPECT_FALSE(roots[0]->Find(40)->Data.IsEmpty);
    EXPECT_EQ(roots[1]->Find(50)->Data.UCode, -1);
    // An empty bin with a project lying in it is not empty.
    EXPECT_TRUE(roots[2]->Data.IsEmpty);
    data.SendProjectsToBin({"A3"}, 12);
    EXPECT_FALSE(data.LoadFolderRoots()[2]->Data.IsEmpty);
}

TEST_F(ManagerProgDataTest, ListAndSearchByArea)
{
    TManagerProgData data(dm.DBProj, User(10));
    EXPECT_EQ(Guids(data.ProjectsOfFolder(40)), QStringList{"A1"});
    struct Case {
        QString text;
        int area;
        QStringList found;
    } cases[] = {
        // 112 contains 12; C1 stays by its contract price (2500 >= 12);
        // Петров's project numbered 12 is not his to see.
        {"12", saEverywhere, {"A1", "C1"}},
        {"Мост", saEverywhere, {"A1"}},
        {"мост", saName, {"A1"}},
        {"шф", saShifr, {"A1"}},
        {"30", saNum, {"C1"}},
        {"СРОЧНО", saComment, {"C1"}},
        {"1500", saSum, {"A1", "C1"}},
        {"2000,5", saSum, {"C1"}},
        {"abc", saSum, {}},
        {"", saEverywhere, {}},
        {"Свая", saShifr, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Guids(data.SearchProjects(c.text, c.area, poNum)), c.found) << c.text.toStdString() << c.area;
    TManagerProgData admin(dm.DBProj, User(30));
    EXPECT_EQ(Guids(admin.SearchProjects("12", saEverywhere, poNum)), (QStringList{"B1", "A1", "C1"}));
}

// The lists come in the engine's order of each column: its collation for
// the texts (Ґ, Є, Ї, І sort by their Windows-1251 codes, not as in
// Unicode), empty dates first. A folder and a search alike.
TEST_F(ManagerProgDataTest, ListsComeInTheEnginesOrderOfEachColumn)
{
    Project("O1", 40, 7, "Ґанок", "Б-2", "", 300);
    Project("O2", 40, 3, "Єва", "А-9", "", 900);
    Project("O3", 40, 50, "Ігор", "В-1", "", 100);
    Project("O4", 40, 1, "Їжак", "А-10", "", 1200);
    Exec("update PROJECTS set EDITDATE = '2022-02-02' where GUID = 'A1'");
    Exec("update PROJECTS set EDITDATE = '2024-05-01' where GUID = 'O1'");
    Exec("update PROJECTS set EDITDATE = '2023-01-01' where GUID = 'O3'");
    Exec("update PROJECTS set EDITDATE = '2025-03-03' where GUID = 'O4'");
    TManagerProgData data(dm.DBProj, User(10));
    const struct Case {
        TProjectOrder order;
        QStringList folder;
    } cases[] = {
        {poNum, {"O4", "O2", "O1", "O3", "A1"}},
        {poName, {"O1", "O2", "O4", "O3", "A1"}},
        {poShifr, {"O4", "O2", "O1", "O3", "A1"}},
        {poSumAll, {"O3", "O1", "O2", "O4", "A1"}},
        {poEditDate, {"O2", "A1", "O3", "O1", "O4"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Guids(data.ProjectsOfFolder(40, c.order)), c.folder) << c.order;
    QStringList unordered = Guids(data.ProjectsOfFolder(40, poOther));
    unordered.sort();
    EXPECT_EQ(unordered, (QStringList{"A1", "O1", "O2", "O3", "O4"}));

    // Sums of at least 100: the folder's five and the common school, whose
    // name sorts last and whose estimate total (0; it is found by its
    // contract price) first; what the filter drops leaves no gap.
    EXPECT_EQ(Guids(data.SearchProjects("100", saSum, poName)), (QStringList{"O1", "O2", "O4", "O3", "A1", "C1"}));
    EXPECT_EQ(Guids(data.SearchProjects("100", saSum, poSumAll)), (QStringList{"C1", "O3", "O1", "O2", "O4", "A1"}));

    // Two rows of one GUID (a damaged table) are both listed.
    Exec("insert into PROJECTS (GUID, CODEPAR, NUM, NAME) values ('O3', 40, 2, 'Ігор')");
    EXPECT_EQ(Guids(data.ProjectsOfFolder(40, poNum)), (QStringList{"O4", "O3", "O2", "O1", "O3", "A1"}));
}

// The lists are read unsorted and ordered here: their order must be the
// engine's own ORDER BY of each column, on values where a plain byte order
// and the engine could part: every Windows-1251 byte, texts that differ
// only past the end of the shorter one or by trailing blanks, an empty text
// and NULL, negative numbers and fractions, times of one day. No two rows
// are equal in a column, so the engine's order is the one answer.
TEST_F(ManagerProgDataTest, ListOrderIsTheEnginesOrderByOfEachColumn)
{
    std::vector<QByteArray> names;
    for (int b = 1; b < 256; ++b)
        if (b != ' ')
            names.push_back(QByteArray(1, static_cast<char>(b)));
    for (const char *text : {"A\x01", "A\t", "A\x1f", "A!", "AB", "A\xff", "AA", "AA!", "AC ", "AC\t",
                             "\xc0\xe0", "\xc0 \x01"})
        names.push_back(QByteArray(text));
    names.push_back(QByteArray()); // the empty text
    const int n = static_cast<int>(names.size()) + 1; // and one NULL
    Folder(60, 11, "Порядок", 10);
    TIBSQL q(dm.DBProj);
    q.SetSQL(QStringLiteral("insert into PROJECTS (GUID, CODEPAR, NUM, NAME, SHIFR, COMMENT, SUM_ALL, EDITDATE, ISDEL) "
                            "values (:guid, 60, :num, :name, :shifr, 'метка', :sum, :edit, 0)"));
    for (int i = 0; i < n; ++i) {
        q.ParamByName(QStringLiteral("guid")).SetString(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')));
        // Each column in an order of its own, so that no two columns agree.
        const int k = (i * 37) % n;
        const auto text = [&](int at) { return FromWin1251(names[static_cast<size_t>(at)]); };
        if (i == n - 1)
            q.ParamByName(QStringLiteral("name")).SetNull();
        else
            q.ParamByName(QStringLiteral("name")).SetString(text(i));
        if (k == n - 1)
            q.ParamByName(QStringLiteral("shifr")).SetNull();
        else
            q.ParamByName(QStringLiteral("shifr")).SetString(text(k));
        if (k == 3)
            q.ParamByName(QStringLiteral("num")).SetNull();
        else
            q.ParamByName(QStringLiteral("num")).SetInteger((k - n / 2) * 7);
        if (i == 7)
            q.ParamByName(QStringLiteral("sum")).SetNull();
        else
            q.ParamByName(QStringLiteral("sum")).SetDouble((n - k) * 0.25 - 20 + i * 1e-6);
        if (k == 11)
            q.ParamByName(QStringLiteral("edit")).SetNull();
        else
            q.ParamByName(QStringLiteral("edit"))
                .SetDateTime(QDateTime(QDate(2024, 3, 1).addDays(k % 9), QTime(0, 0).addSecs((i * 611) % 86400)));
        q.ExecQuery();
        q.Close();
    }
    q.Transaction().CommitRetaining();

    TManagerProgData data(dm.DBProj, User(10));
    const struct Case {
        TProjectOrder order;
        const char *column;
    } cases[] = {{poNum, "NUM"}, {poName, "NAME"}, {poShifr, "SHIFR"}, {poSumAll, "SUM_ALL"}, {poEditDate, "EDITDATE"}};
    for (const Case &c : cases) {
        const QStringList engine =
            Rows(QStringLiteral("select GUID from PROJECTS where CODEPAR = 60 order by %1").arg(c.column));
        ASSERT_EQ(engine.size(), n);
        EXPECT_EQ(Guids(data.ProjectsOfFolder(60, c.order)), engine) << c.column;
        // The search: the same rows found by their comment.
        EXPECT_EQ(Guids(data.SearchProjects(QStringLiteral("МЕТКА"), saComment, c.order)), engine) << c.column;
    }

    // A list refilled in place, as the manager's grid refills its own, is
    // the list read afresh whatever it held before (more rows, fewer, a
    // search's with rows the filter dropped), record by record, and keeps
    // its room while it does not grow.
    const auto records = [](const std::vector<CDataProject> &list) {
        QStringList out;
        for (const CDataProject &p : list)
            out << QStringList{p.Guid, QString::number(p.CodePar), QString::number(p.Num), p.Name, p.Comment,
                               p.EditDate.toString(Qt::ISODateWithMs), p.Shifr, p.CreateDate.toString(Qt::ISODate),
                               p.OwnerName, QString::number(p.SummaAll, 'g', 17), QString::number(p.SUM_DC),
                               QString::number(p.Cenalevel), p.Strojka_Name}
                       .join(QLatin1Char('|'));
        return out;
    };
    std::vector<CDataProject> kept;
    for (const Case &c : cases) {
        data.ProjectsOfFolder(60, c.order, kept);
        ASSERT_EQ(int(kept.size()), n);
        EXPECT_EQ(records(kept), records(data.ProjectsOfFolder(60, c.order))) << c.column;
        const CDataProject *room = kept.data();
        data.ProjectsOfFolder(40, c.order, kept);
        EXPECT_EQ(records(kept), records(data.ProjectsOfFolder(40, c.order))) << c.column;
        data.SearchProjects(QStringLiteral("Мост"), saName, c.order, kept);
        EXPECT_EQ(records(kept), records(data.SearchProjects(QStringLiteral("Мост"), saName, c.order))) << c.column;
        data.SearchProjects(QStringLiteral("МЕТКА"), saComment, c.order, kept);
        EXPECT_EQ(records(kept), records(data.SearchProjects(QStringLiteral("МЕТКА"), saComment, c.order)))
            << c.column;
        EXPECT_EQ(kept.data(), room) << c.column;
    }
    data.SearchProjects(QString(), saName, poNum, kept);
    EXPECT_TRUE(kept.empty());
}

TEST(ManagerCommands, EnabledByFolderType)
{
    // The node: a root (CodePar 1, 2, 3), a folder (CodePar 40), none.
    const auto folder = [](int par) {
        CDataFolder f;
        f.CodePar = par;
        return f;
    };
    const CDataFolder privateRoot = folder(1), bin = folder(2), common = folder(3), inner = folder(40);
    struct Case {
        int type;
        const CDataFolder *node;
        // recover, move/delete, rename, archive, create/paste, modify/delete, project recover,
        // clear bin, clear history, project move
        QString expected;
    } cases[] = {
        {1, &privateRoot, "0001110001"}, {1, &inner, "0111110001"}, {3, &common, "0011110001"},
        {2, &bin, "0001011100"},         {2, &inner, "1111011100"}, {-1, nullptr, "0000000001"},
        {-2, nullptr, "0000000011"},     {0, nullptr, "0001110001"},
    };
    for (const Case &c : cases) {
        const TManagerCommands m = ManagerCommands(c.type, c.node);
        const bool flags[] = {m.FolderRecover,       m.FolderMoveDelete, m.FolderRename,      m.FolderArchive,
                              m.CreatePaste,         m.ProjectModifyDelete, m.ProjectRecover, m.TrashClearVisible,
                              m.HistoryClearVisible, m.ProjectMove};
        QString got;
        for (bool f : flags)
            got += f ? '1' : '0';
        EXPECT_EQ(got, c.expected) << c.type << " " << (c.node ? c.node->CodePar : 0);
    }
}

TEST_F(ManagerProgDataTest, NameNormalisation)
{
    EXPECT_EQ(NormaliseManagerName("  Мост 'Северный'_%2  "), "Мост `Северный`  2");
    EXPECT_EQ(NormaliseManagerName(" _%x_% "), "x");
    EXPECT_EQ(NormaliseManagerName("   "), "");
}

TEST_F(ManagerProgDataTest, CreateFolderRefusesDuplicateSibling)
{
    TManagerProgData data(dm.DBProj, User(30));
    const auto roots = data.LoadFolderRoots();
    // Created by the administrator inside Иванов's root: Иванов owns it.
    const int code = data.CreateFolder(roots[1]->Data, "Новая");
    EXPECT_GT(code, 100);
    EXPECT_EQ(One(QStringLiteral("select CODEPAR, OWNERCODE, OWNER from FOLDERS where CODESELF = %1").arg(code)),
              "11|10|Админ");
    EXPECT_THROW(data.CreateFolder(roots[1]->Data, "Новая"), EFolderDuplicate);
    EXPECT_NO_THROW(data.CreateFolder(roots[3]->Data, "Новая"));
    EXPECT_EQ(One("select count(*) from FOLDERS where NAME = 'Новая'"), "2");
}

TEST_F(ManagerProgDataTest, BinAndRestoreFolder)
{
    TManagerProgData data(dm.DBProj, User(10));
    data.SendFolderToBin(40, 12);
    EXPECT_EQ(One("select CODEPAR, ISDEL from FOLDERS where CODESELF = 40"), "12|1");
    EXPECT_EQ(Rows("select GUID, ISDEL from PROJECTS where GUID in ('A1','A2') order by GUID"),
              (QStringList{"A1|1", "A2|0"}));
    EXPECT_NE(data.LoadFolderRoots()[2]->Find(42), nullptr);
    data.RestoreFolder(40, 30);
    EXPECT_EQ(One("select CODEPAR, ISDEL from FOLDERS where CODESELF = 40"), "30|0");
    EXPECT_EQ(One("select ISDEL from PROJECTS where GUID = 'A1'"), "0");
}

TEST_F(ManagerProgDataTest, CommonFolderInBinStaysVisibleToItsSender)
{
    // A common folder (owner -1) sent to Иванов's bin must stay in his bin
    // so that he can restore it.
    TManagerProgData data(dm.DBProj, User(10));
    data.SendFolderToBin(50, 12);
    const auto roots = data.LoadFolderRoots();
    ASSERT_EQ(roots[2]->Text, "Корзина");
    EXPECT_NE(roots[2]->Find(50), nullptr);
    EXPECT_FALSE(roots[2]->Data.IsEmpty);
}

TEST_F(ManagerProgDataTest, DeleteInBinAndClearBinTakeTheWholeSubtree)
{
    TManagerProgData data(dm.DBProj, User(10));
    data.SendFolderToBin(40, 12);
    data.DeleteFolderTree(41);
    EXPECT_EQ(Rows("select CODESELF from FOLDERS where CODESELF in (40,41,42) order by 1"), QStringList{"40"});
    EXPECT_EQ(Rows("select GUID from PROJECTS where GUID in ('A1','A2','A3')"), QStringList{"A1"});
    EXPECT_EQ(One("select count(*) from DOCUMENTS where PARENT in ('A2','A3')"), "0");
    EXPECT_EQ(One("select count(*) from PROJECTREPORT where PROJECTID in ('A2','A3')"), "0");

    data.SendProjectsToBin({"C1"}, 12);
    data.ClearBin(12);
    EXPECT_EQ(One("select count(*) from FOLDERS where CODESELF in (40,41,42)"), "0");
    EXPECT_EQ(One("select count(*) from PROJECTS where GUID in ('A1','C1')"), "0");
    EXPECT_EQ(One("select count(*) from DOCUMENTS where PARENT in ('A1','C1')"), "0");
    EXPECT_EQ(One("select count(*) from PROJECTREPORT"), "1"); // B1's
    EXPECT_EQ(One("select count(*) from FOLDERS where CODESELF = 12"), "1");
}

TEST_F(ManagerProgDataTest, FailedClearBinLeavesEverything)
{
    TManagerProgData data(dm.DBProj, User(10));
    data.SendFolderToBin(40, 12);
    // A trigger refuses the delete of the deepest folder's project: nothing
    // of the subtree may go.
    Exec("create exception E_NO 'refused'");
    Exec("create trigger T_NO for PROJECTS before delete as begin if (old.GUID = 'A3') then exception E_NO; end");
    EXPECT_THROW(data.ClearBin(12), EIBError);
    EXPECT_EQ(One("select count(*) from FOLDERS where CODESELF in (40,41,42)"), "3");
    EXPECT_EQ(One("select count(*) from PROJECTS where GUID in ('A1','A2','A3')"), "3");
    EXPECT_EQ(One("select count(*) from DOCUMENTS where PARENT in ('A1','A2','A3')"), "6");
}

TEST_F(ManagerProgDataTest, MoveFolderGivesTheNewOwnerToItsSubtree)
{
    TManagerProgData data(dm.DBProj, User(10));
    data.MoveFolder(40, 50);
    EXPECT_EQ(Rows("select CODESELF, CODEPAR, OWNERCODE from FOLDERS where CODESELF in (40,41,42) order by 1"),
              (QStringList{"40|50|-1", "41|40|-1", "42|41|-1"}));
    EXPECT_THROW(data.MoveFolder(50, 42), std::runtime_error); // below itself
    EXPECT_EQ(One("select CODEPAR from FOLDERS where CODESELF = 50"), "30");
}

TEST_F(ManagerProgDataTest, ProjectsToBinMoveAndDelete)
{
    TManagerProgData data(dm.DBProj, User(10));
    data.SendProjectsToBin({"A1", "A2"}, 12);
    EXPECT_EQ(Rows("select GUID, CODEPAR, ISDEL from PROJECTS where GUID in ('A1','A2') order by 1"),
              (QStringList{"A1|12|1", "A2|12|1"}));
    data.MoveProjects({"A2"}, 50);
    EXPECT_EQ(One("select CODEPAR, ISDEL from PROJECTS where GUID = 'A2'"), "50|0");
    data.DeleteProject("A1");
    EXPECT_EQ(One("select count(*) from PROJECTS where GUID = 'A1'"), "0");
    EXPECT_EQ(One("select count(*) from DOCUMENTS where PARENT = 'A1'"), "0");
    EXPECT_EQ(One("select count(*) from PROJECTREPORT where PROJECTID = 'A1'"), "0");
    data.SaveComment("A2", "it's");
    EXPECT_EQ(One("select COMMENT from PROJECTS where GUID = 'A2'"), "it`s");
}

} // namespace
