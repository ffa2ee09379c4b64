// The shared helpers of the administrator program: texts, addresses,
// files, Firebird error texts and the users' contact profiles.
#include "IBSQL.h"
#include "IBServerName.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UAdminHelpers.h"
#include "UUsersDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pugixml.hpp>

// Runs the helpers from plain text conversions up to the users database. The text tests call
// functions with tables of input and expected output, the error texts once per interface language.
// RenameToBak works in a temporary folder. The profile test follows one user through a database in
// a fixed order: load, save, export to XML, import under another key. Its row counts at the end
// depend on what the earlier steps left.
TEST(AdminTexts, AddressesPathsAndNames)
{
    const struct {
        const char *typed;
        const char *address;
    } addresses[] = {
        {" 192,168,1,5 ", "192.168.1.5"}, {"127.0.0.1", ""},          {"", ""},
        {"  ", ""},                       {" server-1 ", "server-1"}, {"10.0.0.300", "10.0.0.300"},
    };
    for (const auto &a : addresses)
        EXPECT_EQ(NormalizeServerAddress(QString::fromUtf8(a.typed)), QString::fromUtf8(a.address)) << a.typed;

    // This computer's name, the answer for a drive path without a host: C:\DATA\X.GDB gives BUH-1,
    // while /x.gdb gives localhost.
    const QString me = QStringLiteral("BUH-1");
    // A single letter before the colon is a drive, not a host, so C: names no server but SRV:C:
    // names SRV. A port stays in the result, as in host/3051.
    const struct {
        const char *path;
        const char *server;
    } paths[] = {
        {"/x.gdb", "localhost"},        {"x.gdb", "localhost"},          {"host:/x.gdb", "host"},
        {"host/3051:/d/x.gdb", "host/3051"}, {"C:\\DATA\\X.GDB", "BUH-1"}, {"SRV:C:\\DATA\\X.GDB", "SRV"},
    };
    for (const auto &p : paths)
        EXPECT_EQ(ServerNameFromPath(QString::fromUtf8(p.path), me), QString::fromUtf8(p.server)) << p.path;

    EXPECT_EQ(TranslitFileName(QStringLiteral("ОСНОВНОЙ")), QStringLiteral("OSNOVNOI"));
    // One character gives one character: the blank and № make two underscores, the colon and blank
    // two more, and Ж becomes a single Z. All 16 positions are kept.
    EXPECT_EQ(TranslitFileName(QStringLiteral("ПРОЕКТ №2: ЇЖАК?")), QStringLiteral("PROEKT__2__IZAK_"));
    EXPECT_EQ(ReplaceQuotes(QStringLiteral("O'Neil's")), QStringLiteral("O`Neil`s"));
    EXPECT_EQ(MaskFileNameChar(QLatin1Char('/'), QLatin1Char('_')), QLatin1Char('_'));
    EXPECT_EQ(MaskFileNameChar(QLatin1Char('A'), QLatin1Char('_')), QLatin1Char('A'));
    EXPECT_EQ(NormalizeMessageText(QStringLiteral("  unavailable  database   ")), QStringLiteral("Unavailable database"));
}

TEST(AdminTexts, FirebirdErrorTextsInBothLanguages)
{
    // The code selects the first words. 335544344 is followed by the path and a line break,
    // without the server's message; the other codes, the unknown 1 included, are followed by the
    // message.
    const struct {
        const char *language;
        long code;
        const char *text;
    } cases[] = {
        {"ru", 335544569, "Ошибка SQL.\nToken unknown"},
        {"uk", 335544569, "Помилка SQL.\nToken unknown"},
        {"ru", 335544344, "Не удается найти указанный файл: /d/x.gdb\n"},
        {"uk", 335544344, "Не вдалося знайти вказаний файл: /d/x.gdb\n"},
        {"ru", 1, "Неизвестная ошибка.\nToken unknown"},
        {"uk", 1, "Невідома помилка.\nToken unknown"},
    };
    for (const auto &c : cases) {
        ScopedLanguage language(QString::fromLatin1(c.language));
        // The message goes in with outer and doubled blanks and must come out as "Token unknown".
        EXPECT_EQ(FirebirdErrorBoxText(c.code, QStringLiteral("  token  unknown "), QStringLiteral("/d/x.gdb")),
                  QString::fromUtf8(c.text))
            << c.language << " " << c.code;
    }
}

TEST(AdminFiles, RenameToBak)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("PROJ.GDP"));
    QString backup;
    // True is returned and the backup name filled in even when there is no file, so a caller must
    // not take success as proof that a backup exists.
    EXPECT_TRUE(RenameToBak(file, backup));
    EXPECT_EQ(backup, dir.filePath(QStringLiteral("PROJ.bak")));
    EXPECT_FALSE(QFile::exists(backup)) << "a missing file moves nothing";

    // The first round moves into a free name, the second meets the PROJ.bak of the first.
    for (const char *content : {"old", "new"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing flushes the buffered bytes before the file is moved.
        f.close();
        ASSERT_TRUE(RenameToBak(file, backup));
    }
    EXPECT_FALSE(QFile::exists(file));
    QFile bak(backup);
    ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
    EXPECT_EQ(bak.readAll(), QByteArray("new")) << "an older backup is replaced";
}

TEST(AdminProfile, ReadsWritesAndLeavesMissingLinesEmpty)
{
    TTestDatabases dbs;
    TIBDatabase db;
    ConnectUsersDatabase(db, dbs.Users(), DefaultIBAccount(), dbs.Root());
    // Committed on its own, because Firebird lets later statements use a new column only after the
    // commit.
    ExecCommit(db, QStringLiteral("ALTER TABLE USERSF ADD USERFACE BLOB SUB_TYPE 1 SEGMENT SIZE 4096"));
    ExecCommit(db, QStringLiteral("INSERT INTO USERS (NAMEU, NAMEV, PSW) VALUES ('K1', 'ivanova', 'pbkdf2-sha256$1$a$b')"));
    // The profile's key is EMAIL plus the user's key, and its text holds name=value lines parted
    // by character 10. Phone and company key are left out on purpose.
    ExecCommit(db, QStringLiteral("INSERT INTO USERSF (NAMEU, VERSION, USERFACE) VALUES ('EMAILK1', 11, "
                                  "'userMail=iv@corp.example' || ASCII_CHAR(10) || 'Company=Альфа' || ASCII_CHAR(10))"));
    _TPersonal p(db);
    p.UserKey = QStringLiteral("K1");
    // Set before loading to prove that LoadFromBase clears old values too.
    p.Phone = QStringLiteral("stale");
    ASSERT_TRUE(p.LoadFromBase());
    EXPECT_EQ(p.UserName, QStringLiteral("ivanova"));
    EXPECT_EQ(p.Password, QStringLiteral("pbkdf2-sha256$1$a$b"));
    EXPECT_EQ(p.EMail, QStringLiteral("iv@corp.example"));
    EXPECT_EQ(p.Company, QStringLiteral("Альфа"));
    EXPECT_EQ(p.Phone, QString()) << "a line the profile lacks is empty";
    EXPECT_EQ(p.CompanyKey, QString());

    p.Phone = QStringLiteral("+380 44 000");
    p.SaveToBase();
    // Saving writes all four lines in a fixed order, the empty CompanyID included, and no line
    // break after the last one.
    EXPECT_EQ(QueryRows(db, QStringLiteral("select version, userface from usersf where nameu = 'EMAILK1'")),
              QStringList{QStringLiteral("11|userMail=iv@corp.example\nuserPhoine=+380 44 000\nCompanyID=\n"
                                         "Company=Альфа")});
    _TPersonal other(db);
    other.UserKey = QStringLiteral("NONE");
    EXPECT_FALSE(other.LoadFromBase());

    pugi::xml_document doc;
    pugi::xml_node users = doc.append_child("USERS");
    p.SaveToXml(users.append_child("USERSF"));
    std::string attributes;
    for (pugi::xml_attribute a : users.child("USERSF").attributes())
        attributes += std::string(a.name()) + " ";
    EXPECT_EQ(attributes, "USERGUID USERNAME USERPASSWORD USERMAIL USERPHONE COMPANY COMPANYGUID ");
    // With a new key the import has to add a row, EMAILK2, beside EMAILK1.
    users.child("USERSF").attribute("USERGUID").set_value("K2");
    ImportPersonalFromXml(users, db);
    EXPECT_EQ(QueryRows(db, QStringLiteral("select count(*) from usersf where nameu = 'EMAILK2'")),
              QStringList{QStringLiteral("1")});
    // An empty node adds and removes nothing: the two rows remain.
    pugi::xml_node bare = doc.append_child("USERS");
    ImportPersonalFromXml(bare, db);
    EXPECT_EQ(QueryRows(db, QStringLiteral("select count(*) from usersf")), QStringList{QStringLiteral("2")});
}
