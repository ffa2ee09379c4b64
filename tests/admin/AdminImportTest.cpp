// Users made from existing accounts: directory-name helpers, this
// computer's accounts from a passwd file, the ticked persons and their
// import.
#include "AdminTestSupport.h"
#include "IBMeta.h"
#include "IBSQL.h"
#include "TestDatabases.h"
#include "UImportAccounts.h"
#include "UUsersDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Follows an account from its directory or passwd form to rows in the users database. Name helpers
// reduce distinguished names and account names to unit paths, domains and logins. Local accounts
// are filtered by number and shell. The last test builds a tree of ticked nodes, collects it into
// groups by unit path, then imports those groups twice to show that a repeat leaves both tables as
// they were.
TEST(AdminImport, DirectoryNames)
{
    // A distinguished name lists the innermost unit first, so the path is built in reverse:
    // Accounting, Kyiv becomes Kyiv\Accounting.
    EXPECT_EQ(OuPathFromDn(QStringLiteral("CN=ivanova,OU=Accounting,OU=Kyiv,DC=corp")), QStringLiteral("Kyiv\\Accounting"));
    EXPECT_EQ(OuPathFromDn(QStringLiteral("CN=x,DC=corp")), QString());
    EXPECT_EQ(DomainNameFromDn(QStringLiteral("CN=x, OU=a, DC=corp, DC=com, DC=ua")), QStringLiteral("corp.com.ua"));
    EXPECT_EQ(DnFromDomainName(QStringLiteral("corp.com.ua")), QStringLiteral("DC=corp, DC=com, DC=ua"));
    EXPECT_EQ(DnFromDomainName(QString()), QString());
    // A domain may stand before the backslash, after the @ sign or in both places; each is cut
    // off.
    for (const char *account : {"ivanova@corp", "CORP\\ivanova", " ivanova ", "CORP\\ivanova@corp.ua"})
        EXPECT_EQ(LoginFromAccountName(QString::fromUtf8(account)), QStringLiteral("ivanova")) << account;
    // Pieces are trimmed and an empty one in the middle is kept, so positions hold. The final
    // separator opens no further piece: four come out, not five.
    EXPECT_EQ(SplitText(QStringLiteral(" a; b ;;c; "), QLatin1Char(';')),
              QStringList({QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c")}));
}

TEST(AdminImport, LocalAccountsThatMayLogIn)
{
    QTemporaryDir dir;
    const QString passwd = dir.filePath(QStringLiteral("passwd"));
    {
        QFile f(passwd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The third field is the user number and the last the shell. Root and svc lie below the
        // range and far above it; locked and off have shells that refuse a login.
        f.write("root:x:0:0:root:/root:/bin/bash\n"
                "svc:x:999:999:Service:/var/lib/svc:/bin/bash\n"
                "ivanova:x:1000:1000:Іванова Олена,,,:/home/ivanova:/bin/bash\n"
                "locked:x:1001:1001::/home/locked:/usr/sbin/nologin\n"
                "petrenko:x:1002:1002:Петренко:/home/petrenko:/bin/zsh\n"
                "off:x:1003:1003::/home/off:/bin/false\n"
                "far:x:65534:65534:nobody:/nonexistent:/bin/sh\n");
    }
    // no-login.defs does not exist, so built-in limits apply: 1000 is let in, 999 and 65534 are
    // not.
    QList<TLocalAccount> accounts = ListLocalAccounts(passwd, dir.filePath(QStringLiteral("no-login.defs")));
    QStringList names;
    for (const TLocalAccount &a : accounts)
        names << a.Name;
    EXPECT_EQ(names, QStringList({QStringLiteral("ivanova"), QStringLiteral("petrenko")}));
    // The comment field counts only up to its first comma.
    EXPECT_EQ(accounts.value(0).FullName, QStringLiteral("Іванова Олена"));

    const QString defs = dir.filePath(QStringLiteral("login.defs"));
    {
        QFile f(defs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Both limits are inclusive: with 1002 to 1002 petrenko stays and ivanova, 1000, drops
        // out. The remark line is skipped, and tabs or blanks may part name and value.
        f.write("# the range\nUID_MIN\t\t 1002\nUID_MAX 1002\n");
    }
    accounts = ListLocalAccounts(passwd, defs);
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts[0].Name, QStringLiteral("petrenko"));
    // A missing passwd file gives an empty list.
    EXPECT_TRUE(ListLocalAccounts(dir.filePath(QStringLiteral("none")), defs).isEmpty());
}

namespace {

// Check is 0 for unticked, 1 for partly and 2 for fully ticked. The display name is the whole
// account in capitals, domain included, which the import test later finds in NAMEFIRST.
TImportNode Person(const char *account, const char *unit, int check, const char *mail = "")
{
    TImportNode n;
    n.Element.Kind = ImportKindPerson;
    n.Element.AccountName = QString::fromUtf8(account);
    n.Element.UnitPath = QString::fromUtf8(unit);
    n.Element.EMail = QString::fromUtf8(mail);
    n.Element.DisplayName = QString::fromUtf8(account).toUpper();
    n.Check = check;
    return n;
}

} // namespace

TEST(AdminImport, TickedPersonsIntoGroupsTwice)
{
    TImportNode root;
    root.Element.Kind = ImportKindRoot;
    TImportNode unit;
    unit.Element.Kind = ImportKindUnit;
    unit.Check = 1; // partly ticked
    unit.Children = {Person("ivanova@corp", "Kyiv\\Accounting", 2, "i@corp.ua"), Person("left", "Kyiv\\Accounting", 0)};
    TImportNode other;
    other.Element.Kind = ImportKindUnit;
    other.Children = {Person("never", "Lviv", 2)}; // under an unticked unit
    // The nodes are copied here, so unit and other must be complete before this line.
    root.Children = {unit, other, Person("CORP\\petrenko", "Kyiv", 2), Person("sydorenko", "Kyiv\\Accounting", 2)};
    QList<TImportGroup> groups;
    // Groups form by unit path, not by place in the tree, in the order first met: sydorenko hangs
    // directly under the root yet joins ivanova's group. Accounts are stored as bare logins.
    CollectCheckedUsers(root, groups);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].UnitPath, QStringLiteral("Kyiv\\Accounting"));
    ASSERT_EQ(groups[0].Persons.size(), 2);
    EXPECT_EQ(groups[0].Persons[0].Account, QStringLiteral("ivanova"));
    EXPECT_EQ(groups[0].Persons[1].Account, QStringLiteral("sydorenko"));
    EXPECT_EQ(groups[1].UnitPath, QStringLiteral("Kyiv"));
    EXPECT_EQ(groups[1].Persons.value(0).Account, QStringLiteral("petrenko"));

    TRecordedBoxes boxes;
    TTestDatabases dbs;
    TIBDatabase db;
    ConnectUsersDatabase(db, dbs.Users(), DefaultIBAccount(), dbs.Root());
    TIBSQL q(db);
    // Adding a column that is already there would fail, hence the test first.
    if (!IBFieldExists(q, QStringLiteral("USERSF"), QStringLiteral("USERFACE")))
        ExecCommit(db, QStringLiteral("ALTER TABLE USERSF ADD USERFACE BLOB SUB_TYPE 1 SEGMENT SIZE 4096"));
    // The inner join drops users without a group, and a null password shows as a dash, which is
    // what imported users must have.
    const QString users = QStringLiteral("SELECT U.NAMEV, G.NAMEV, COALESCE(U.PSW, '-'), U.ATTR1, U.NAMEFIRST FROM USERS U "
                                         "JOIN GROUPS G ON G.NAMEU = U.PARENTID WHERE U.UCODE > 0 ORDER BY U.NAMEV");
    ImportUserGroups(db, groups);
    const QStringList first = QueryRows(db, users);
    EXPECT_EQ(first, QStringList({QStringLiteral("ivanova|Kyiv\\Accounting|-|6|IVANOVA@CORP"), QStringLiteral("petrenko|Kyiv|-|6|CORP\\PETRENKO"),
                                  QStringLiteral("sydorenko|Kyiv\\Accounting|-|6|SYDORENKO")}));
    // Whole rows are kept, not counts, so a second import that altered a value would show as well
    // as one that added a row.
    const QStringList all = QueryRows(db, QStringLiteral("SELECT * FROM USERS ORDER BY NAMEU"));
    const QStringList groupsRows = QueryRows(db, QStringLiteral("SELECT * FROM GROUPS ORDER BY NAMEU"));
    ImportUserGroups(db, groups);
    EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT * FROM USERS ORDER BY NAMEU")), all) << "a second import changes nothing";
    EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT * FROM GROUPS ORDER BY NAMEU")), groupsRows);
    EXPECT_TRUE(boxes.Boxes.isEmpty());
}
