// The user-list file: saved from one users database, merged into another.
#include "AdminTestSupport.h"
#include "IBMeta.h"
#include "IBSQL.h"
#include "PasswordHash.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UUserListFile.h"
#include "UUsersAdmin.h"
#include "UUsersDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Connects to the users database of a test set and adds the USERFACE column where it is missing.
// The check comes first because adding a column that exists is an error.
void OpenUsers(TIBDatabase &db, const TTestDatabases &dbs)
{
    ConnectUsersDatabase(db, dbs.Users(), DefaultIBAccount(), dbs.Root());
    TIBSQL q(db);
    if (!IBFieldExists(q, QStringLiteral("USERSF"), QStringLiteral("USERFACE")))
        ExecCommit(db, QStringLiteral("ALTER TABLE USERSF ADD USERFACE BLOB SUB_TYPE 1 SEGMENT SIZE 4096"));
}

// Sorted by key, so that the rows of two databases can be compared as whole lists.
const QString GroupsQuery = QStringLiteral("SELECT NAMEU, NAMEV, FLDELETED FROM GROUPS ORDER BY NAMEU");
// The order of the columns matters to the tests: the round trip looks for the group and the
// deletion flag side by side in a row, as in "|G1|Y|".
const QString UsersQuery =
    QStringLiteral("SELECT NAMEU, NAMEV, UCODE, PSW, PARENTID, FLDELETED, NAMEFIRST, ATTR1 FROM USERS ORDER BY NAMEU");
// The rows in USERSF with the contacts of U1 and U3, the two users for whom SetUp saves them;
// their keys are the user's key with EMAIL before it.
const QString ProfilesQuery = QStringLiteral("SELECT NAMEU, USERFACE FROM USERSF WHERE NAMEU IN ('EMAILU1', 'EMAILU3') ORDER BY NAMEU");

QByteArray Hash(const char *password) { return QByteArray::fromStdString(HashPassword(password, 1000)); }

// Replaces whatever the file held. The file is closed when the function returns, so the bytes are
// written out before a load reads them. A failed ASSERT leaves only this function: the test is
// marked as failed but its body goes on.
void WriteFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The source of the round trip: a group of its own, a deleted one, users
// with hashes and profiles, a deleted user and a second administrator.
class AdminUserList : public ::testing::Test {
protected:
    // The three users differ in what the load has to decide: U1 is an ordinary user with a
    // password and contacts, U2 is deleted, has no password and has an apostrophe in its login,
    // and U3 belongs to the administrators, so that loading it into another database raises a
    // question.
    void SetUp() override
    {
        OpenUsers(Source, SourceDbs);
        ExecCommit(Source, QStringLiteral("INSERT INTO GROUPS (NAMEU, NAMEV, FLDELETED, ATTR) VALUES ('G1', 'Проектанти', 'A', 7)"));
        ExecCommit(Source, QStringLiteral("INSERT INTO GROUPS (NAMEU, NAMEV, FLDELETED) VALUES ('G2', 'Старі', 'Y')"));
        AddUser(QStringLiteral("U1"), QStringLiteral("ivanova"), QStringLiteral("G1"), 11, Hash("one"));
        AddUser(QStringLiteral("U2"), QStringLiteral("o'brien"), QStringLiteral("G1"), 12, QByteArray(), "Y");
        AddUser(QStringLiteral("U3"), QStringLiteral("chief"), AdminsGroupKey, 13, Hash("three"));
        SaveUserContacts(Source, QStringLiteral("U1"), QStringLiteral("i@example.com"), QStringLiteral("+380 1"));
        SaveUserContacts(Source, QStringLiteral("U3"), QStringLiteral("c@example.com"), QString());
    }
    void AddUser(const QString &key, const QString &login, const QString &group, int code, const QByteArray &psw,
                 const char *deleted = "A")
    {
        TIBSQL q(Source);
        // Parameters carry the apostrophe of o'brien and the raw bytes of OPT unchanged, which
        // text put into the statement would not.
        q.SetSQL(QStringLiteral("INSERT INTO USERS (NAMEU, NAMEV, PARENTID, UCODE, PSW, FLDELETED, NAMEFIRST, ATTR1, OPT) "
                                "VALUES (:K, :N, :G, :C, :P, :D, :F, 6, :O)"));
        q.ParamByName(QStringLiteral("K")).SetString(key);
        q.ParamByName(QStringLiteral("N")).SetString(login);
        q.ParamByName(QStringLiteral("G")).SetString(group);
        q.ParamByName(QStringLiteral("C")).SetInteger(code);
        // No password is stored as NULL, not as an empty string.
        if (psw.isEmpty())
            q.ParamByName(QStringLiteral("P")).SetNull();
        else
            q.ParamByName(QStringLiteral("P")).SetString(QString::fromLatin1(psw));
        q.ParamByName(QStringLiteral("D")).SetString(QString::fromLatin1(deleted));
        q.ParamByName(QStringLiteral("F")).SetString(key + QStringLiteral(" full"));
        // The length is given because the first byte is zero and would end a C string at once. The
        // six bytes 00 01 FF 3C 26 3E include three that are special in XML; in base64 they are
        // AAH/ and PCY+, the text the round trip looks for.
        q.ParamByName(QStringLiteral("O")).SetBytes(QByteArray("\x00\x01\xff<&>", 6));
        q.ExecQuery();
        q.Close();
        // Makes the row permanent while the transaction stays open for the next statement.
        q.Transaction().CommitRetaining();
    }
    // Writes the list from Source and returns its path. It checks with EXPECT, because ASSERT
    // cannot be used in a function that returns a value.
    QString Saved()
    {
        const QString file = Dir.filePath(QStringLiteral("users.xml"));
        QString error;
        EXPECT_TRUE(SaveUserListFile(Source, file, error)) << error.toStdString();
        return file;
    }

    QTemporaryDir Dir;
    // Declared before Source, because members are destroyed in reverse order: the connection has
    // to go before the databases it is opened on.
    TTestDatabases SourceDbs;
    TIBDatabase Source;
};


TEST_F(AdminUserList, RoundTripIntoAnEmptyDatabase)
{
    // The box texts compared below are the Russian ones.
    ScopedLanguage language(QStringLiteral("ru"));
    const QString file = Saved();
    QFile f(file);
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions()) << "it holds password hashes";
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<СПИСОК_ПОЛЬЗОВАТЕЛЕЙ ID=\"6701\">\r\n"))
        << bytes.left(120).toStdString();
    // Equal counts mean that each line feed follows a carriage return, so no line ends in a bare
    // one.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.contains("OPT=\"AAH/PCY+\"")) << "the options blob as base64";

    TTestDatabases targetDbs;
    TIBDatabase target;
    OpenUsers(target, targetDbs);
    TRecordedBoxes boxes;
    boxes.Answers = {amResultNo, amResultYes}; // no overwrite; the new administrator
    ASSERT_TRUE(LoadUserListFile(target, file));
    // The overwrite question, the question about administrators and the closing notice. The notice
    // finds the queue empty and gets the default OK.
    ASSERT_EQ(boxes.Boxes.size(), 3);
    EXPECT_EQ(boxes.Boxes[1].Text, QStringLiteral("Файл добавляет в группу \"!АДМИНИСТРАТОРЫ\" пользователей:\nchief\nДобавить их?"));
    EXPECT_EQ(boxes.Boxes[2].Text, QStringLiteral("Список пользователей загружен из файла: ") + file);
    EXPECT_EQ(QueryRows(target, GroupsQuery), QueryRows(Source, GroupsQuery));
    // The login is the one difference from the source: the load stores its apostrophe as a
    // backquote, so the expected rows are changed in the same way.
    EXPECT_EQ(QueryRows(target, UsersQuery), QueryRows(Source, UsersQuery).replaceInStrings(QStringLiteral("o'brien"), QStringLiteral("o`brien")));
    EXPECT_EQ(QueryRows(target, ProfilesQuery), QueryRows(Source, ProfilesQuery));
    EXPECT_EQ(QueryRows(target, QStringLiteral("SELECT PRAVA FROM HOSTS WHERE NAMEU = 'G1' AND NAMEW = '%1'").arg(NormativeDomainKey)),
              QStringList{QStringLiteral("w")}) << "a new group gets its rights rows";

    // Again without overwrite: only the deleted rows named in the file
    // become active.
    const QStringList users = QueryRows(target, UsersQuery);
    // The recorder goes on collecting, so it is emptied for the count below to cover the second
    // load alone.
    boxes.Boxes.clear();
    boxes.Answers = {amResultNo};
    ASSERT_TRUE(LoadUserListFile(target, file));
    // The overwrite question and the notice. The first load made chief an administrator here, so
    // the file no longer adds one.
    EXPECT_EQ(boxes.Boxes.size(), 2) << "nobody new among the administrators";
    EXPECT_EQ(QueryRows(target, QStringLiteral("SELECT FLDELETED FROM GROUPS WHERE NAMEU = 'G2'")), QStringList{QStringLiteral("A")});
    EXPECT_EQ(QueryRows(target, QStringLiteral("SELECT FLDELETED FROM USERS WHERE NAMEU = 'U2'")), QStringList{QStringLiteral("A")});
    QStringList expected = users;
    // Only the row of U2 has this text, so the other rows have to be unchanged after the second
    // load.
    expected.replaceInStrings(QStringLiteral("|G1|Y|"), QStringLiteral("|G1|A|"));
    EXPECT_EQ(QueryRows(target, UsersQuery), expected);
}

TEST_F(AdminUserList, OverwriteKeepsKeyGroupAndCode)
{
    ScopedLanguage language(QStringLiteral("ru"));
    const QString file = Saved();
    TTestDatabases targetDbs;
    TIBDatabase target;
    OpenUsers(target, targetDbs);
    ExecCommit(target, QStringLiteral("INSERT INTO GROUPS (NAMEU, NAMEV, FLDELETED) VALUES ('T1', 'Інші', 'A')"));
    // Hashed once and used for both stored users, so that the unchanged password can be compared
    // as text further down.
    const QString own = QString::fromLatin1(Hash("own"));
    // Differs from the file's user in key, group, code and the case of the login. The load has to
    // match it with ivanova by name alone.
    ExecCommit(target, QStringLiteral("INSERT INTO USERS (NAMEU, NAMEV, PARENTID, UCODE, PSW, FLDELETED, ATTR1) VALUES "
                                      "('T-U1', 'IVANOVA', 'T1', 99, '%1', 'A', 1)").arg(own));
    ExecCommit(target, QStringLiteral("INSERT INTO USERS (NAMEU, NAMEV, PARENTID, UCODE, PSW, FLDELETED, ATTR1) VALUES "
                                      "('T-U3', 'chief', '%1', 98, '%2', 'A', 1)").arg(AdminsGroupKey, own));
    TRecordedBoxes boxes;
    // One answer is enough: chief is an administrator in the target already, so there is no second
    // question.
    boxes.Answers = {amResultYes};
    ASSERT_TRUE(LoadUserListFile(target, file));
    const QStringList ivanova = QueryRows(target, QStringLiteral("SELECT NAMEU, PARENTID, UCODE, NAMEFIRST, ATTR1, PSW FROM USERS WHERE NAMEU = 'T-U1'"));
    ASSERT_EQ(ivanova.size(), 1);
    // The order follows the SELECT: key, group and code have to be the target's, full name and
    // ATTR1 the file's, and the hash is at index 5.
    const QStringList v = ivanova[0].split(QLatin1Char('|'));
    EXPECT_EQ(v.mid(0, 5), QStringList({QStringLiteral("T-U1"), QStringLiteral("T1"), QStringLiteral("99"),
                                         QStringLiteral("U1 full"), QStringLiteral("6")}));
    EXPECT_TRUE(VerifyPassword("one", v[5].toStdString())) << "the file's hash";
    const QStringList chief = QueryRows(target, QStringLiteral("SELECT PSW FROM USERS WHERE NAMEU = 'T-U3'"));
    EXPECT_EQ(chief, QStringList{own}) << "an administrator keeps the password he has";
    // Both were merged into the users of the same name, so the keys from the file must not appear
    // as further rows.
    EXPECT_TRUE(QueryRows(target, QStringLiteral("SELECT NAMEU FROM USERS WHERE NAMEU IN ('U1', 'U3')")).isEmpty());
}

// A users database of its own and the file to load into it.
class AdminUserListLoad : public ::testing::Test {
protected:
    void SetUp() override { OpenUsers(Db, Dbs); }
    QString File() const { return Dir.filePath(QStringLiteral("list.xml")); }

    // Held for the whole test, since the expected texts are Russian. A test that needs another
    // language sets one in an inner scope.
    ScopedLanguage Language{QStringLiteral("ru")};
    QTemporaryDir Dir;
    TTestDatabases Dbs;
    TIBDatabase Db;
    // Bound before SetUp runs, so no box of a load can wait for a user. It is destroyed first and
    // gives the dialogs back before the connection closes.
    TRecordedBoxes Boxes;
};

TEST_F(AdminUserListLoad, FilesThatAreRefusedOrPartlyTaken)
{
    TIBDatabase &db = Db;
    TRecordedBoxes &boxes = Boxes;
    const QString file = File();

    // Each refusal shows exactly one box and asks nothing. The root's ID decides whether the file
    // is a user list: another number and a missing one are refused with the same text.
    const struct {
        const char *content; // none: no file
        const char *message;
    } refused[] = {
        {nullptr, "Не найден файл! "},
        {"not xml <", "Ошибка создания списка пользователей! "},
        {"<L ID=\"6702\"/>", "Данный файл не является списком пользователей программы %1!"},
        {"<L/>", "Данный файл не является списком пользователей программы %1!"},
        // Its entities would make the names: no document type is read.
        {"<?xml version=\"1.0\"?><!DOCTYPE L [<!ENTITY i \"x\">]><L ID=\"6701\"><GROUP NAMEU=\"GI\" NAMEV=\"&i;\"/></L>",
         "Ошибка создания списка пользователей! "},
    };
    for (const auto &c : refused) {
        // Removes the file of the case before, so that a case without content really finds none.
        QFile::remove(file);
        if (c.content)
            WriteFile(file, c.content);
        boxes.Boxes.clear();
        EXPECT_FALSE(LoadUserListFile(db, file));
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.message).replace(QStringLiteral("%1"), ProgramTitle())})
            << (c.content ? c.content : "none");
    }
    // The document with an entity must not have left its group behind either.
    EXPECT_TRUE(QueryRows(db, QStringLiteral("SELECT NAMEV FROM GROUPS WHERE NAMEU = 'GI'")).isEmpty());

    const QByteArray hash = Hash("pw");
    // What the load accepts: a root of any name with the right ID, and record tags in either case,
    // as group and Users show. The others each test one decision: an ATTR that is no number, a
    // parent group that does not exist, an unknown tag, a password that is no hash, and a user
    // with a mail address.
    WriteFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><any ID=\"6701\">"
                    "<group NAMEU=\"GX\" NAMEV=\"Група\" ATTR=\"x\"/>"
                    "<Users NAMEV=\"orphan\" NAMEU=\"K1\" PARENTID=\"NOGROUP\" PSW=\"" + hash + "\"/>"
                    "<USER NAMEV=\"skipped\" NAMEU=\"K2\" PARENTID=\"GX\"/>"
                    "<USERS NAMEV=\"clear\" NAMEU=\"K3\" PARENTID=\"GX\" PSW=\"secret\"/>"
                    "<USERS NAMEV=\"member\" NAMEU=\"K4\" PARENTID=\"GX\" USERMAIL=\"m@example.com\"/>"
                    "</any>");
    boxes.Boxes.clear();
    boxes.Answers = {amResultNo};
    EXPECT_TRUE(LoadUserListFile(db, file));
    // An ATTR that cannot be read as a number does not stop the group: it is stored with 65535.
    EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT NAMEV, ATTR FROM GROUPS WHERE NAMEU = 'GX'")),
              QStringList{QStringLiteral("Група|65535")});
    // K1 keeps a parent that no group has, and an ATTR1 missing in the file becomes 6. K2 and K3
    // are left out, yet the load as a whole succeeds.
    EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT NAMEU, PARENTID, ATTR1 FROM USERS WHERE NAMEU STARTING WITH 'K' ORDER BY NAMEU")),
              QStringList({QStringLiteral("K1|NOGROUP|6"), QStringLiteral("K4|GX|6")}))
        << "USER skipped, a password in clear refused";
    EXPECT_TRUE(boxes.Texts().contains(QStringLiteral("Пароль пользователя clear в файле не является хешем пароля: пользователь пропущен.")))
        << boxes.Texts().join(QLatin1Char('\n')).toStdString();
    // The hash is stored exactly as it stands in the file, not hashed again.
    EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT PSW FROM USERS WHERE NAMEU = 'K1'")), QStringList{QString::fromLatin1(hash)});
    // Read back through the program's own list of a group, which shows that the address was saved
    // where that list looks for it.
    const auto member = RefreshUsers(db, QStringLiteral("GX"));
    ASSERT_EQ(member.size(), 1);
    EXPECT_EQ(member[0].EMail, QStringLiteral("m@example.com"));
}

TEST_F(AdminUserListLoad, NewAdministratorsOnlyAfterTheQuestion)
{
    TIBDatabase &db = Db;
    TRecordedBoxes &boxes = Boxes;
    const QString file = File();
    // Two ways into the administrators: intruder names a group of the file that only bears the
    // administrators' name, helper uses the real key. Both have to be found before the question is
    // asked; plain belongs to another group and is no part of it.
    WriteFile(file, QStringLiteral("<L ID=\"6701\"><GROUP NAMEU=\"A\" NAMEV=\"!АДМИНИСТРАТОРЫ\"/>"
                                   "<USERS NAMEV=\"intruder\" NAMEU=\"K1\" PARENTID=\"A\"/>"
                                   "<USERS NAMEV=\"helper\" NAMEU=\"K2\" PARENTID=\"%1\"/>"
                                   "<USERS NAMEV=\"plain\" NAMEU=\"K3\" PARENTID=\"%2\"/></L>")
                        .arg(AdminsGroupKey, EstimatorsGroupKey)
                        .toUtf8());
    // The first No declines overwriting, the second declines the administrators.
    boxes.Answers = {amResultNo, amResultNo};
    EXPECT_TRUE(LoadUserListFile(db, file));
    // Stops the test here if a box is missing, as the next check reads the second one.
    ASSERT_GE(boxes.Boxes.size(), 2);
    EXPECT_EQ(boxes.Boxes[1].Text, QStringLiteral("Файл добавляет в группу \"!АДМИНИСТРАТОРЫ\" пользователей:\n"
                                                  "intruder, helper\nДобавить их?"));
    // Declining drops the two administrators only; the rest of the file is still loaded.
    EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT NAMEU FROM USERS WHERE NAMEU STARTING WITH 'K'")), QStringList{QStringLiteral("K3")});
}

// A group name with an apostrophe is looked up as it is stored (with a
// backquote): loading the file again, or into a database that has the
// group, finds it instead of adding it twice or failing on its key.
TEST_F(AdminUserListLoad, AGroupNameWithAnApostropheIsFoundAsStored)
{
    TIBDatabase &db = Db;
    TRecordedBoxes &boxes = Boxes;
    const QString file = File();
    ExecCommit(db, QStringLiteral("INSERT INTO GROUPS (NAMEU, NAMEV, FLDELETED) VALUES ('OLD', 'О`Брайен', 'A')"));
    // GA differs from the stored group in outer blanks, case and the kind of apostrophe, and still
    // has to be taken for it. GB has no counterpart and is added under its own key.
    WriteFile(file, "<L ID=\"6701\"><GROUP NAMEU=\"GA\" NAMEV=\" о'брайен \"/><GROUP NAMEU=\"GB\" NAMEV=\"Д'Артаньян\"/>"
                    "<USERS NAMEV=\"a'b\" NAMEU=\"K1\" PARENTID=\"GA\"/><USERS NAMEV=\"c\" NAMEU=\"K2\" PARENTID=\"GB\"/></L>");
    // The second pass meets the rows written by the first and has to end with the same result.
    for (int load = 0; load < 2; ++load) {
        boxes.Answers = {amResultYes};
        EXPECT_TRUE(LoadUserListFile(db, file)) << boxes.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT NAMEU, NAMEV FROM GROUPS WHERE NAMEU IN ('OLD', 'GA', 'GB') ORDER BY NAMEU")),
                  QStringList({QStringLiteral("GB|Д`Артаньян"), QStringLiteral("OLD|О`Брайен")}))
            << "load " << load;
        // The file puts K1 into GA. As that group was matched with OLD, the user's parent has to
        // be changed to OLD, or it would point at a key that was never stored.
        EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT NAMEU, NAMEV, PARENTID FROM USERS WHERE NAMEU STARTING WITH 'K' ORDER BY NAMEU")),
                  QStringList({QStringLiteral("K1|a`b|OLD"), QStringLiteral("K2|c|GB")}))
            << "load " << load;
    }
}

// A load is one change: a name the database cannot hold is refused before
// anything is written, naming its record; a user the engine refuses undoes
// the groups and users merged before it.
TEST_F(AdminUserListLoad, AllOfTheFileOrNothing)
{
    TIBDatabase &db = Db;
    TRecordedBoxes &boxes = Boxes;
    const QString file = File();
    // Groups, users and rights rows as one text such as "5/3/40". HOSTS is counted too because a
    // new group brings rows there.
    const auto counts = [&] {
        return QueryRows(db, QStringLiteral("SELECT COUNT(*) FROM GROUPS")).join(QString()) + QLatin1Char('/')
             + QueryRows(db, QStringLiteral("SELECT COUNT(*) FROM USERS")).join(QString()) + QLatin1Char('/')
             + QueryRows(db, QStringLiteral("SELECT COUNT(*) FROM HOSTS")).join(QString());
    };
    const QString before = counts();

    // One character over the limit of 300. The message quotes only the first 60 characters and an
    // ellipsis.
    const QString longName = QString(301, QChar(0x0416)); // Ж
    // Two valid records come first, so the faulty one is record 3, and a load that wrote as it
    // read would leave G1 and K1 behind.
    const QString head = QStringLiteral("<L ID=\"6701\"><GROUP NAMEU=\"G1\" NAMEV=\"Перша\"/>"
                                        "<USERS NAMEV=\"u1\" NAMEU=\"K1\" PARENTID=\"G1\"/>");
    const struct {
        QString Tail;
        QString Message;
    } cases[] = {
        {QStringLiteral("<GROUP NAMEU=\"G2\" NAMEV=\"%1\"/></L>").arg(longName),
         QStringLiteral("Запись 3 файла: Имя длиннее 300 знаков.\n") + longName.left(60) + QStringLiteral("...")},
        {QStringLiteral("<USERS NAMEV=\"%1\" NAMEU=\"K2\" PARENTID=\"G1\"/></L>").arg(longName),
         QStringLiteral("Запись 3 файла: Имя длиннее 300 знаков.\n") + longName.left(60) + QStringLiteral("...")},
        // A full name is refused, never cut to its column; 64 characters
        // are taken (the last case).
        {QStringLiteral("<USERS NAMEV=\"u2\" NAMEU=\"K2\" PARENTID=\"G1\" NAMEFIRST=\"%1\"/></L>").arg(QString(65, QChar(0x0457))),
         QStringLiteral("Запись 3 файла: ФИО пользователя \"u2\" длиннее 64 знаков.")},
        {QStringLiteral("<USERS NAMEV=\" o'neil \" NAMEU=\"K2\" PARENTID=\"G1\" NAMEFIRST=\"%1\"/></L>")
             .arg(QString(64, QLatin1Char('x')) + QLatin1Char('y')),
         QStringLiteral("Запись 3 файла: ФИО пользователя \"o`neil\" длиннее 64 знаков.")},
        // Characters Windows-1251 lacks, named, not the engine's words.
        {QStringLiteral("<GROUP NAMEU=\"G2\" NAMEV=\"Група \u65E5\"/></L>"),
         QStringLiteral("Запись 3 файла: Знак «\u65E5» (U+65E5) нельзя сохранить в базе пользователей.\nГрупа \u65E5")},
        {QStringLiteral("<USERS NAMEV=\"u2\" NAMEU=\"K2\" PARENTID=\"G1\" NAMEFIRST=\"Коваль \u0101\"/></L>"),
         QStringLiteral("Запись 3 файла: ФИО пользователя \"u2\": Знак «\u0101» (U+0101) нельзя сохранить в базе пользователей.")},
    };
    for (const auto &c : cases) {
        WriteFile(file, (head + c.Tail).toUtf8());
        boxes.Boxes.clear();
        EXPECT_FALSE(LoadUserListFile(db, file));
        // The refusal is the only box: the records are checked before the overwrite question is
        // asked.
        EXPECT_EQ(boxes.Texts(), QStringList{c.Message});
        EXPECT_EQ(counts(), before);
    }

    // The engine refuses the second user (a flag longer than its column):
    // the group and the user before it go too.
    WriteFile(file, (head + QStringLiteral("<USERS NAMEV=\"u2\" NAMEU=\"K2\" PARENTID=\"G1\" ADMINF=\"XY\"/></L>")).toUtf8());
    boxes.Boxes.clear();
    boxes.Answers = {amResultYes};
    EXPECT_FALSE(LoadUserListFile(db, file));
    // Guards the calls of last() below, which must not be made on an empty list.
    ASSERT_FALSE(boxes.Texts().isEmpty());
    // The error comes after the overwrite question, so it is looked for at the end. Only its
    // beginning and end are compared, as the engine's own words stand between them.
    EXPECT_TRUE(boxes.Texts().last().startsWith(QStringLiteral("Ошибка записи: пользователь u2, GUID K2 \n")))
        << boxes.Texts().last().toStdString();
    EXPECT_TRUE(boxes.Texts().last().endsWith(QStringLiteral("\nСписок пользователей не загружен.")));
    EXPECT_EQ(counts(), before);
    EXPECT_TRUE(QueryRows(db, QStringLiteral("SELECT NAMEU FROM GROUPS WHERE NAMEU = 'G1'")).isEmpty());

    // The same file without the fault loads whole, a full name of 64
    // characters whole.
    const QString fullName = QString(63, QChar(0x0457)) + QLatin1Char('x');
    // The name has 63 Cyrillic characters and an x, exactly 64. In UTF-8 it takes 127 bytes, so
    // the limit has to count characters.
    WriteFile(file, (head + QStringLiteral("<USERS NAMEV=\"u2\" NAMEU=\"K2\" PARENTID=\"G1\" NAMEFIRST=\"%1\"/></L>").arg(fullName))
                        .toUtf8());
    boxes.Answers = {amResultYes};
    EXPECT_TRUE(LoadUserListFile(db, file));
    EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT NAMEU FROM USERS WHERE NAMEU STARTING WITH 'K' ORDER BY NAMEU")),
              QStringList({QStringLiteral("K1"), QStringLiteral("K2")}));
    EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT NAMEFIRST FROM USERS WHERE NAMEU = 'K2'")), QStringList{fullName});
}

// A new group of the file whose key a stored group of another name holds
// (or an earlier group of the same file) is named with that group, in the
// interface language; nothing of the file is loaded.
TEST_F(AdminUserListLoad, AGroupKeyHeldByAnotherGroupIsNamedAndNothingLoaded)
{
    TIBDatabase &db = Db;
    TRecordedBoxes &boxes = Boxes;
    const QString file = File();
    // Holds the key G1 under a name that the file does not use, so the group cannot be matched by
    // name and its key is taken.
    ExecCommit(db, QStringLiteral("INSERT INTO GROUPS (NAMEU, NAMEV, FLDELETED) VALUES ('G1', 'Стара назва', 'A')"));
    const auto counts = [&] {
        return QueryRows(db, QStringLiteral("SELECT COUNT(*) FROM GROUPS")).join(QString()) + QLatin1Char('/')
             + QueryRows(db, QStringLiteral("SELECT COUNT(*) FROM USERS")).join(QString()) + QLatin1Char('/')
             + QueryRows(db, QStringLiteral("SELECT COUNT(*) FROM HOSTS")).join(QString());
    };
    const QString before = counts();
    // Records are counted over groups and users together, so the faulty group is record 3 after a
    // group and a user. An XML comment does not count: in the last case the second group is still
    // record 2.
    const struct {
        const char *Language;
        QString Content;
        QString Message;
    } cases[] = {
        {"ru",
         QStringLiteral("<L ID=\"6701\"><GROUP NAMEU=\"G0\" NAMEV=\"Перша\"/><USERS NAMEV=\"u1\" NAMEU=\"K1\" PARENTID=\"G0\"/>"
                        "<GROUP NAMEU=\"G1\" NAMEV=\"Нова назва\"/></L>"),
         QStringLiteral("Запись 3 файла: Группа \"Нова назва\" с ключом G1: под этим ключом уже хранится группа "
                        "\"Стара назва\".\nСписок пользователей не загружен.")},
        {"uk",
         QStringLiteral("<L ID=\"6701\"><GROUP NAMEU=\"G0\" NAMEV=\"Перша\"/><GROUP NAMEU=\"G1\" NAMEV=\"Нова назва\"/></L>"),
         QStringLiteral("Запис 2 файлу: Група \"Нова назва\" з ключем G1: під цим ключем уже зберігається група "
                        "\"Стара назва\".\nСписок користувачів не завантажено.")},
        {"ru",
         QStringLiteral("<L ID=\"6701\"><GROUP NAMEU=\"G0\" NAMEV=\"Перша\"/><!-- a note --><GROUP NAMEU=\"G0\" NAMEV=\"Друга\"/></L>"),
         QStringLiteral("Запись 2 файла: Группа \"Друга\" с ключом G0: под этим ключом уже хранится группа \"Перша\"."
                        "\nСписок пользователей не загружен.")},
    };
    for (const auto &c : cases) {
        // Overrides the fixture's Russian for this pass only, so that the message is checked in
        // the language of the case.
        ScopedLanguage language(QString::fromLatin1(c.Language));
        WriteFile(file, c.Content.toUtf8());
        boxes.Boxes.clear();
        boxes.Answers = {amResultNo};
        EXPECT_FALSE(LoadUserListFile(db, file));
        // Box 0 is the overwrite question, so the error is box 1. value() gives an empty text when
        // there is no such box, which fails the check instead of reading past the end.
        EXPECT_EQ(boxes.Texts().value(1), c.Message) << c.Language;
        EXPECT_EQ(boxes.Boxes.value(1).Flags, amIconError);
        EXPECT_EQ(counts(), before);
    }
    // The stored group keeps its name: a shared key must not turn into a renaming.
    EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT NAMEV FROM GROUPS WHERE NAMEU = 'G1'")), QStringList{QStringLiteral("Стара назва")});
}

// The Ukrainian apostrophe "ʼ" (U+02BC), which Windows-1251 lacks, is stored
// as the apostrophe the stored texts use: in names (made a backquote, as
// every apostrophe of a name) and in full names. A name so written is the
// same name as one written with "'".
TEST_F(AdminUserListLoad, TheUkrainianApostropheIsStoredAsTheApostrophe)
{
    TIBDatabase &db = Db;
    TRecordedBoxes &boxes = Boxes;
    const QString file = File();
    ExecCommit(db, QStringLiteral("INSERT INTO GROUPS (NAMEU, NAMEV, FLDELETED) VALUES ('OLD', 'Об`єднання', 'A')"));
    // The same character is written as an escape in one name and directly in the others. GA has to
    // be matched with OLD, which is stored with a backquote, while GB is new.
    WriteFile(file, QStringLiteral("<L ID=\"6701\"><GROUP NAMEU=\"GA\" NAMEV=\"Об\u02BCєднання\"/>"
                                   "<GROUP NAMEU=\"GB\" NAMEV=\"Сімʼї\"/>"
                                   "<USERS NAMEV=\"марʼяна\" NAMEU=\"K1\" PARENTID=\"GA\" NAMEFIRST=\"Марʼяна Вʼюн\"/>"
                                   "<USERS NAMEV=\"petro\" NAMEU=\"K2\" PARENTID=\"GB\"/></L>")
                        .toUtf8());
    boxes.Answers = {amResultNo};
    EXPECT_TRUE(LoadUserListFile(db, file)) << boxes.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT NAMEU, NAMEV FROM GROUPS WHERE NAMEU IN ('OLD', 'GA', 'GB') ORDER BY NAMEU")),
              QStringList({QStringLiteral("GB|Сім`ї"), QStringLiteral("OLD|Об`єднання")}));
    // The two columns differ: the login gets a backquote and the full name a plain apostrophe. K1
    // has moved to OLD along with its group, and K2, without a full name, shows an empty one.
    EXPECT_EQ(QueryRows(db, QStringLiteral("SELECT NAMEU, NAMEV, PARENTID, NAMEFIRST FROM USERS WHERE NAMEU STARTING WITH 'K' ORDER BY NAMEU")),
              QStringList({QStringLiteral("K1|мар`яна|OLD|Мар'яна В'юн"), QStringLiteral("K2|petro|GB|")}));
    // The search has to bring both the case and the apostrophe to the stored form, as the login is
    // kept as мар`яна.
    EXPECT_TRUE(FindUserByName(db, QStringLiteral("МАР'ЯНА"))) << "the same login as typed with \"'\"";
}

// Rows of USERS that this connection has read by walking the table rather
// than an index. The monitoring tables show the state of when a
// transaction first reads them: each call reads them in one of its own.
qint64 UsersReadByWalking(TIBDatabase &db)
{
    // A transaction apart from the connection's default one, so the figures are taken anew at each
    // call and the caller's work is not committed along with it.
    TIBTransaction fresh(db);
    TIBSQL q(db, fresh);
    // Goes from the table's statistics to their record counters and keeps only this connection's,
    // so that the work of others does not count.
    q.SetSQL(QStringLiteral("SELECT R.MON$RECORD_SEQ_READS FROM MON$TABLE_STATS T "
                            "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID "
                            "JOIN MON$ATTACHMENTS A ON A.MON$STAT_ID = T.MON$STAT_ID "
                            "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION AND T.MON$TABLE_NAME = 'USERS'"));
    q.ExecQuery();
    // Without a statistics row for USERS there is nothing counted yet, which is taken as 0.
    const qint64 rows = q.Eof() ? 0 : q.Fields(0).AsInt64();
    q.Close();
    fresh.Commit();
    return rows;
}

// Each user of a list is looked up by its login and its code through an
// index: a load into an office of many users reads not one whole pass of
// the table, let alone one per user, and finds what the lookups always
// found.
TEST_F(AdminUserListLoad, EachUserIsLookedUpWithoutReadingTheWholeTable)
{
    // Also the limit for the check below: walking the table once reads at least this many rows.
    constexpr int Stored = 800;
    // Makes the users S1 to S800 in one statement, with the codes 1 to 800 and logins ending in
    // the same number. The first arg fills the count, the second the group.
    Db.ExecuteImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                       "INSERT INTO USERS (NAMEU, NAMEV, PARENTID, FLDELETED, UCODE) VALUES "
                                       "('S' || :I, 'КОШТОРИСНИК' || :I, '%2', 'A', :I); I = I + 1; END END")
                            .arg(Stored)
                            .arg(EstimatorsGroupKey));
    // Commits the users, so that they are there for the load whichever transaction it reads in.
    Db.DefaultTransaction().Commit();
    // One record for each lookup: a login stored in capitals as S7, a new login with the free code
    // 900, and a new login with code 10, which S10 has. The last one ends up with 901, the code
    // after the 900 just given to K2.
    WriteFile(File(), QStringLiteral("<L ID=\"6701\">"
                                     "<USERS NAMEV=\"кошторисник7\" NAMEU=\"K1\" PARENTID=\"%1\" UCODE=\"5000\"/>"
                                     "<USERS NAMEV=\"новий\" NAMEU=\"K2\" PARENTID=\"%1\" UCODE=\"900\"/>"
                                     "<USERS NAMEV=\"другий\" NAMEU=\"K3\" PARENTID=\"%1\" UCODE=\"10\"/></L>")
                          .arg(EstimatorsGroupKey)
                          .toUtf8());
    // The counter runs for the whole connection, so only the difference between two readings
    // belongs to the load.
    const qint64 before = UsersReadByWalking(Db);
    Boxes.Answers = {amResultNo};
    ASSERT_TRUE(LoadUserListFile(Db, File())) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
    // A single walk over the table would add at least 800 and fail here. The limit leaves room for
    // a few rows read in other ways.
    EXPECT_LT(UsersReadByWalking(Db) - before, Stored);
    // The login in another case is the stored user's and is left as it is;
    // a free code is kept, a taken one gives way to the next.
    EXPECT_EQ(QueryRows(Db, QStringLiteral("SELECT NAMEU, NAMEV, UCODE FROM USERS WHERE NAMEU IN ('S7', 'K1', 'K2', 'K3') "
                                           "ORDER BY NAMEU")),
              QStringList({QStringLiteral("K2|новий|900"), QStringLiteral("K3|другий|901"),
                           QStringLiteral("S7|КОШТОРИСНИК7|7")}));
}

} // namespace
