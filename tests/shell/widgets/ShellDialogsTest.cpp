/*
 * Drives the connection and login dialogs through their widgets, looked up by object name, and
 * checks both the message boxes they raise and the values they hand back to the caller. Each
 * dialog is opened inside WithModal, whose second callback acts as the user while the first is
 * still blocked in the call. A box or picker opened from a dialog is handled the same way by a
 * nested WithModalOver. The login tests also need rows in the users database, which their fixture
 * inserts and commits before a dialog opens.
 */
#include "GuiTestSupport.h"
#include "PasswordHash.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "fmQVMessageBoxU.h"
#include "ufmConnect.h"
#include "ufmGetPassword.h"
#include "ufmListOfUsers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A name that matches no line edit changes nothing and fails nothing, so a renamed field shows up
// in the later expectations instead.
void Set(QWidget *dialog, const char *name, const QString &text)
{
    if (auto *e = FindByName<QLineEdit>(dialog, QString::fromLatin1(name)))
        e->setText(text);
}

// Clicks the button and answers the message box it opens.
void ClickExpectingBox(QWidget *dialog, const char *button, const QString &text, int answer)
{
    auto *b = FindByName<QPushButton>(dialog, QString::fromLatin1(button));
    // A fatal assertion leaves just this helper; the calling test carries on with its next
    // statement.
    ASSERT_TRUE(b);
    // The click does not return until the box is closed, so the text check and the answer have to
    // sit in the second callback.
    WithModalOver(
        dialog, [&] { b->click(); },
        [&](QWidget *box) {
            EXPECT_EQ(BoxText(box), text);
            Answer(box, answer);
        });
}

class ShellDialogs : public ::testing::Test {
protected:
    // The expected texts are Russian, so the language is set for the life of the fixture object,
    // which gtest builds anew for each test.
    ScopedLanguage Language{QStringLiteral("ru")};
};


TEST_F(ShellDialogs, ConnectDialogKeepsABadPortAndAcceptsAResolvedName)
{
    QString name = QStringLiteral("localhost");
    QString address;
    int port = 41000;
    bool accepted = false;
    WithModal([&] { accepted = ShowConnectDialog(nullptr, name, address, port); },
              [&](QWidget *dialog) {
                  // Shown with the caller's values, and checked once.
                  EXPECT_EQ(FindByName<QLineEdit>(dialog, QStringLiteral("edAddres"))->text(), QStringLiteral("127.0.0.1"));
                  // Zero is not positive, "abc" and the empty string are not numbers, and 70000
                  // lies above 65535, the highest TCP port. One message covers all four, and the
                  // dialog must stay open for the next attempt.
                  for (const QString &bad : {QStringLiteral("0"), QStringLiteral("abc"), QString(), QStringLiteral("70000")}) {
                      Set(dialog, "Edit1", bad);
                      ClickExpectingBox(dialog, "BitBtn2", QStringLiteral("Порт - целое положительное число"), IDOK);
                      EXPECT_TRUE(dialog->isVisible()) << bad.toStdString();
                  }
                  ClickExpectingBox(dialog, "BtnS", QStringLiteral("Броузер не поддерживается вашей ОС"), IDOK);
                  // The spaces around the number are part of the check: " 41003 " has to come back
                  // as 41003.
                  Set(dialog, "Edit1", QStringLiteral(" 41003 "));
                  Set(dialog, "edAddres", QString());
                  FindByName<QPushButton>(dialog, QStringLiteral("BitBtn2"))->click();
              });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(name, QStringLiteral("localhost"));
    EXPECT_EQ(address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(port, 41003);
}

// The last part, 256, is one above the largest value an IPv4 octet can hold, and the empty name
// offers nothing else to resolve. Retry returns to the dialog, while Cancel ends it with false and
// the caller's address unchanged.
TEST_F(ShellDialogs, ConnectDialogRefusesAnAddressOutOfRange)
{
    QString name;
    QString address = QStringLiteral("10.0.0.256");
    int port = 41000;
    // Starts as true so that the final false can only come from the call.
    bool accepted = true;
    WithModal([&] { accepted = ShowConnectDialog(nullptr, name, address, port); },
              [&](QWidget *dialog) {
                  ClickExpectingBox(dialog, "BitBtn2", QStringLiteral("Не удалось распознать адрес"), IDRETRY);
                  EXPECT_TRUE(dialog->isVisible());
                  ClickExpectingBox(dialog, "BitBtn2", QStringLiteral("Не удалось распознать адрес"), IDCANCEL);
              });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(address, QStringLiteral("10.0.0.256"));
}

namespace {

// Prepares two users in different groups, each with its own password, and records U1 as the last
// user. The dialogs read these rows through the same Ini.DBINI that the tests pass to
// ListUsersProc.
class LoginDialog : public UsersDb {
protected:
    void SetUp() override
    {
        UsersDb::SetUp();
        TIBSQL q(Ini.DBINI);
        q.SetSQL(QStringLiteral("INSERT INTO USERS (NAMEU, NAMEV, PARENTID, PSW, FLDELETED, UCODE) "
                                "VALUES ('U1', 'Иванов', :g, :p, 'A', 1)"));
        q.ParamByName(QStringLiteral("g")).SetString(QStringLiteral("1E81A0BE-1BCE-4008-BFD3-9F29DB52A77E"));
        // PSW receives the output of HashPassword, so typing "secret" in the dialog has to match
        // through the hash and not by comparing plain text.
        q.ParamByName(QStringLiteral("p")).SetString(QString::fromStdString(HashPassword("secret", 1000)));
        q.ExecQuery();
        q.SetSQL(QStringLiteral("INSERT INTO GROUPS (NAMEU, NAMEV, ATTR, FLDELETED) VALUES ('G2', 'Гости', 0, 'A')"));
        q.ExecQuery();
        q.SetSQL(QStringLiteral("INSERT INTO USERS (NAMEU, NAMEV, PARENTID, PSW, FLDELETED, UCODE) "
                                "VALUES ('U2', 'Гость', 'G2', :p, 'A', 2)"));
        q.ParamByName(QStringLiteral("p")).SetString(QString::fromStdString(HashPassword("guest", 1000)));
        q.ExecQuery();
        // Commits the inserted rows while keeping the transaction context open for further use.
        Ini.TransIni.CommitRetaining();
        // This is why the login dialog opens with Иванов already filled in, without a user being
        // picked.
        SaveLastUserToIni(QStringLiteral("U1"));
    }
    ScopedLanguage Language{QStringLiteral("ru")};
};


// Both attempts run in one dialog: the wrong password must leave it open, and the right one must
// close it with the rights filled in for U1 and the chosen domain.
TEST_F(LoginDialog, AWrongPasswordIsToldAndTheRightOneLogsIn)
{
    TPravaOfCurrentUser rights;
    bool ok = false;
    WithModal([&] { ok = ListUsersProc(nullptr, QStringLiteral("127.0.0.1"), Ini.DBINI, false, rights); },
              [&](QWidget *dialog) {
                  EXPECT_EQ(FindByName<QLineEdit>(dialog, QStringLiteral("edUser"))->text(), QStringLiteral("Иванов"));
                  auto *domains = FindByName<QComboBox>(dialog, QStringLiteral("cbDomen"));
                  ASSERT_EQ(domains->count(), 1);
                  // The item's data is compared, not its visible caption; the same value is
                  // expected in rights.CurDom.
                  EXPECT_EQ(domains->currentData().toString(), QStringLiteral("ОСНОВНОЙ"));
                  auto *password = FindByName<QLineEdit>(dialog, QStringLiteral("edPassword"));
                  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
                  dialog->grab().save(QStringLiteral("/tmp/borvina-login.png"));
                  password->setText(QStringLiteral("wrong"));
                  ClickExpectingBox(dialog, "btnApply", QStringLiteral("Пароль введён неверно."), IDOK);
                  EXPECT_TRUE(dialog->isVisible());
                  password->setText(QStringLiteral("secret"));
                  FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
              });
    EXPECT_TRUE(ok);
    EXPECT_EQ(rights.CurUserGui, QStringLiteral("U1"));
    EXPECT_EQ(rights.CurDom, QStringLiteral("ОСНОВНОЙ"));
}

TEST_F(LoginDialog, AUserPickedWithoutAProjectsDatabaseCannotApply)
{
    TPravaOfCurrentUser rights;
    bool ok = true;
    WithModal([&] { ok = ListUsersProc(nullptr, QStringLiteral("127.0.0.1"), Ini.DBINI, false, rights); },
              [&](QWidget *dialog) {
                  auto *pick = FindByName<QToolButton>(dialog, QStringLiteral("btnUser"));
                  // The picker is a second modal window above the login dialog, so its handler
                  // runs to the end before the login fields are checked.
                  WithModalOver(
                      dialog, [&] { pick->click(); },
                      [&](QWidget *picker) {
                          auto *tree = FindByName<QTreeWidget>(picker, QStringLiteral("tvUsers"));
                          auto *apply = FindByName<QPushButton>(picker, QStringLiteral("btnApply"));
                          // Groups with users; the focused user is the current one.
                          ASSERT_EQ(tree->topLevelItemCount(), 2);
                          EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Иванов"));
                          EXPECT_EQ(FindByName<QMenu>(picker, QStringLiteral("pmGroups"))->actions().size(), 2);
                          // The top-level items are groups, and a group cannot be applied as a
                          // user.
                          tree->setCurrentItem(tree->topLevelItem(0));
                          EXPECT_FALSE(apply->isEnabled());
                          // The lower-case "гос" has to find "Гость", so case is ignored. The tree
                          // shrinks from two groups to one and the selection lands on the user,
                          // which enables the button again.
                          FindByName<QLineEdit>(picker, QStringLiteral("edFilter"))->setText(QStringLiteral("гос"));
                          ASSERT_EQ(tree->topLevelItemCount(), 1);
                          EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Гость"));
                          picker->grab().save(QStringLiteral("/tmp/borvina-users.png"));
                          ASSERT_TRUE(apply->isEnabled());
                          apply->click();
                      });
                  // The picked name reaches the login dialog, but this user has no domain to
                  // offer, so applying stays disabled and Cancel is the way out.
                  EXPECT_EQ(FindByName<QLineEdit>(dialog, QStringLiteral("edUser"))->text(), QStringLiteral("Гость"));
                  EXPECT_EQ(FindByName<QComboBox>(dialog, QStringLiteral("cbDomen"))->count(), 0);
                  EXPECT_FALSE(FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->isEnabled());
                  FindByName<QPushButton>(dialog, QStringLiteral("btnCancel"))->click();
              });
    EXPECT_FALSE(ok);
}

} // namespace
} // namespace
