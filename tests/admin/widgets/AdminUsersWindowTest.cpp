// The users window from "Администрирование" on the offscreen platform:
// groups, users, passwords, the search, moving users and rights.
#include "AdminTestSupport.h"
#include "AdminWindowTestSupport.h"
#include "UAdminCore.h"
#include "GuiTestSupport.h"
#include "IBSQL.h"
#include "PasswordHash.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UUsersDatabase.h"
#include "UCreateDatabases.h"
#include "UDomains.h"
#include "UfmImportUsers.h"
#include "UfmListUsers.h"
#include "UfmMain.h"
#include "UGroupRights.h"
#include "UsersWindowSteps.h"
#include "IniFile.h"
#include "NetTestSupport.h"
#include "fmQVMessageBoxU.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QFile>
#include <QProcess>
#include <QElapsedTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Reads the shown text of one column from top to bottom, so a position in the list is the row
// number in the model; RowOf relies on that. An empty model gives an empty list and a cell without
// text gives an empty string, so comparing a whole column checks count, order and content at once.
QStringList Column(QAbstractItemModel *model, int column)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data().toString();
    return out;
}

// Compares the whole text, letter case included, and gives the first matching row, or -1 when
// there is none. The tests use -1 as the sign that a row is gone, and check for 0 or more where
// they go on to use the row.
int RowOf(QAbstractItemModel *model, const QString &text, int column = 0)
{
    return int(Column(model, column).indexOf(text));
}

// The users window on the users database of the test's databases.
struct TUsersWindowOn {
    // The members are built before this body runs, so the window is handed a database object that
    // is not connected yet. The connection is made here, and the tests then call Window.Open(),
    // which needs it.
    explicit TUsersWindowOn(TTestDatabases &dbs)
    {
        ConnectAdminUsersDatabase(Db, dbs.Users(), DefaultIBAccount(), dbs.Root());
    }
    // Must stay declared before Window: members are built in this order and destroyed in reverse,
    // so the window gets a live database object and is gone before that object is.
    TIBDatabase Db;
    TfmListUsers Window{Db};
};

// A missing action counts as not visible, so false means either hidden or absent. For NavDelete
// the later expectation of true, on a group that may be deleted, shows that the name does exist.
bool NavVisible(QWidget *window, const char *name)
{
    QAction *a = window->findChild<QAction *>(QString::fromLatin1(name));
    return a && a->isVisible();
}

} // namespace

TEST(AdminUsersWindow, GroupsUsersAndRightsFromItsAction)
{
    // The titles and messages expected below are Russian, so the language is set before any window
    // is built and holds until the end of the test.
    ScopedLanguage language(QStringLiteral("ru"));
    // Collects the texts and flags of the message boxes, while Answers supplies the replies to
    // questions, so a box does not stop the test to wait for somebody.
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    TEchoService service;
    TfmMain window;
    StartAdminWindowServed(window, dbs, service);
    // Committed before the action runs, because the window shows this value as the ticked
    // cbWindowsAuth when it opens. The last check of the test reads the same row again: working in
    // the window and leaving it must keep the 'Y'.
    ExecCommit(window.Core().ibNb, QStringLiteral("UPDATE GLOBALTBL SET PARAMETRSC = 'Y' WHERE CODE = 100"));
    QAction *action = window.Action(QStringLiteral("actListUser"));
    ASSERT_TRUE(action->isEnabled());

    // The first lambda opens the window, the second works on it while it is open and ends by
    // clicking btExit. An ASSERT that fails inside the second returns from that lambda, not from
    // the test body.
    WithModal([&] { action->trigger(); },
              [&](QWidget *dialog) {
                  auto *users = dynamic_cast<TfmListUsers *>(dialog);
                  ASSERT_NE(users, nullptr);
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Администрирование"));
                  EXPECT_TRUE(FindByName<QCheckBox>(dialog, QStringLiteral("cbWindowsAuth"))->isChecked());
                  QAbstractItemModel *groups = users->GroupsModel();
                  QAbstractItemModel *list = users->UsersModel();
                  QAbstractItemModel *domains = users->DomainsModel();
                  ASSERT_TRUE(users->SelectGroup(AdminsGroupKey));
                  EXPECT_FALSE(NavVisible(dialog, "NavDelete")) << "built-in groups offer no delete";
                  EXPECT_EQ(Column(list, 0), QStringList{BuiltInAdminUser});
                  EXPECT_EQ(Column(list, 1), QStringList{QString()}) << "no password, nothing shown";
                  EXPECT_FALSE(NavVisible(dialog, "NavUsersDelete"));

                  // A new group: stored once named, then its rights rows.
                  users->AddGroup();
                  // AddGroup puts the new row last, and the row is not in the database until it
                  // has a name.
                  const int pending = groups->rowCount() - 1;
                  // The blanks around the name are there on purpose: the stored and shown name is
                  // expected without them.
                  EXPECT_TRUE(groups->setData(groups->index(pending, 0), QStringLiteral(" Проектанти "), Qt::EditRole));
                  // A key exists once the naming has stored the group, so a key that is not empty
                  // is the proof of storing; the queries below find the group's rows by it.
                  const QString group = users->CurrentGroupKey();
                  ASSERT_FALSE(group.isEmpty());
                  // Found again by the trimmed name and not by `pending`, since a stored row need
                  // not stand where the new one was added.
                  EXPECT_EQ(groups->index(RowOf(groups, QStringLiteral("Проектанти")), 0).data().toString(),
                            QStringLiteral("Проектанти"));
                  EXPECT_TRUE(NavVisible(dialog, "NavDelete"));
                  EXPECT_EQ(Column(domains, 1), QStringList{QStringLiteral("N")}) << "the projects tab: ОСНОВНОЙ";
                  // The empty users list: a click adds a row to be named.
                  ASSERT_EQ(list->rowCount(), 0);
                  {
                      // A table view gets its mouse events through its viewport, so the press goes
                      // there. With no rows in the list, the point (10, 10) lies on empty ground.
                      // sendEvent delivers the event before it returns, so the new row can be
                      // counted on the next line, and `press` may live on the stack.
                      QWidget *viewport = FindByName<QTableView>(dialog, QStringLiteral("gridUsers"))->viewport();
                      QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)),
                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                      QCoreApplication::sendEvent(viewport, &press);
                  }
                  EXPECT_EQ(list->rowCount(), 1) << "a new row, stored once it has a login";
                  EXPECT_TRUE(QueryRows(users->Db(), QStringLiteral("SELECT NAMEU FROM USERS WHERE PARENTID = '%1'").arg(group)).isEmpty());
                  // The new row's login editor is closed first; the refresh then reads the stored
                  // users again, and as the group has none the unnamed row disappears.
                  FindByName<QTableView>(dialog, QStringLiteral("gridUsers"))->closePersistentEditor(list->index(0, 0));
                  users->RefreshUsers();
                  ASSERT_EQ(list->rowCount(), 0);
                  FindByName<QTabBar>(dialog, QStringLiteral("tabDomains"))->setCurrentIndex(1);
                  EXPECT_EQ(Column(domains, 0), QStringList{NormativeDomainKey});
                  // The defaults of a new group differ by tab: 'N' on the projects domain seen
                  // before, 'W' on the normative one here.
                  EXPECT_EQ(Column(domains, 1), QStringList{QStringLiteral("W")});
                  FindByName<QTabBar>(dialog, QStringLiteral("tabDomains"))->setCurrentIndex(0);
                  // The right is given as a small letter and shown as a capital: "w" becomes "W".
                  users->SetRightOfCurrentDomain(QStringLiteral("w"));
                  EXPECT_EQ(Column(domains, 1), QStringList{QStringLiteral("W")});

                  // Renaming onto the administrators' name in other letter case.
                  const int row = RowOf(groups, QStringLiteral("Проектанти"));
                  EXPECT_FALSE(groups->setData(groups->index(row, 0), QStringLiteral("!администраторы"), Qt::EditRole));
                  // value(0) gives an empty string when no box was recorded, so a missing message
                  // fails the comparison instead of reading past the end of the list.
                  EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("Группа с именем\n\"!администраторы\"\nуже зарегистрирована."));

                  // Two users with passwords and contacts.
                  for (const auto &[login, password] : {std::pair{"Оператор", " abc "}, std::pair{"корпус", "x"}}) {
                      users->AddUser();
                      const int r = list->rowCount() - 1;
                      // Column 1 is the password, column 0 the login, column 3 the contact. The
                      // password goes in first here, so typing the login completes the row and
                      // stores it; were the login first, the row would wait for its password.
                      EXPECT_TRUE(list->setData(list->index(r, 1), QString::fromUtf8(password), Qt::EditRole));
                      EXPECT_TRUE(list->setData(list->index(r, 0), QString::fromUtf8(login), Qt::EditRole));
                  }
                  EXPECT_EQ(Column(list, 0), QStringList({QStringLiteral("Оператор"), QStringLiteral("корпус")}));
                  EXPECT_EQ(Column(list, 1), QStringList({QStringLiteral("********"), QStringLiteral("********")}))
                      << "a mask, never the stored text";
                  EXPECT_TRUE(list->setData(list->index(0, 3), QStringLiteral("+380 44 1"), Qt::EditRole));
                  EXPECT_EQ(list->index(RowOf(list, QStringLiteral("Оператор")), 3).data().toString(), QStringLiteral("+380 44 1"));
                  // Read from the table, since the window shows just the mask. The password was
                  // typed as " abc " and the hash must verify "abc": the outer blanks are cut
                  // before hashing.
                  const QStringList hash = QueryRows(users->Db(), QStringLiteral("SELECT PSW FROM USERS WHERE NAMEV = 'Оператор'"));
                  ASSERT_EQ(hash.size(), 1);
                  EXPECT_TRUE(VerifyPassword("abc", hash[0].toStdString()));

                  // The search: groups without a matching login go.
                  FindByName<QLineEdit>(dialog, QStringLiteral("edUserFilter"))->setText(QStringLiteral("ор"));
                  FindByName<QPushButton>(dialog, QStringLiteral("btSearch"))->click();
                  EXPECT_EQ(Column(groups, 0), QStringList({AdminsGroupKey, QStringLiteral("Проектанти")}))
                      << "АДМИНИСТРАТОР matches as well";
                  EXPECT_EQ(list->rowCount(), 2);
                  FindByName<QPushButton>(dialog, QStringLiteral("btClearSearch"))->click();
                  EXPECT_GE(groups->rowCount(), 3);
                  EXPECT_EQ(users->CurrentGroupKey(), group) << "selected again";

                  // Both users dragged onto the estimators' group.
                  QMimeData *mime = list->mimeData({list->index(0, 0), list->index(1, 0)});
                  // The grid shows group names, while the constant is a key, so the name is looked
                  // up in the database first and then searched for in the model.
                  const int target = RowOf(groups, QueryRows(users->Db(), QStringLiteral("SELECT NAMEV FROM GROUPS WHERE NAMEU = '%1'")
                                                                             .arg(EstimatorsGroupKey))
                                                       .value(0));
                  ASSERT_GE(target, 0);
                  // Row and column -1 with a valid parent is Qt's way of saying "dropped on this
                  // item" as opposed to between two rows.
                  groups->dropMimeData(mime, Qt::MoveAction, -1, -1, groups->index(target, 0));
                  delete mime;
                  // The source group is still the current one, so its list is empty after the
                  // move; the count by PARENTID below shows that both users arrived at the target.
                  EXPECT_EQ(list->rowCount(), 0);
                  EXPECT_EQ(QueryRows(users->Db(), QStringLiteral("SELECT COUNT(*) FROM USERS WHERE PARENTID = '%1'")
                                                       .arg(EstimatorsGroupKey)),
                            QStringList{QStringLiteral("2")});

                  // Deleting the group after its question.
                  ASSERT_TRUE(users->SelectGroup(group));
                  // Set before the call, because the question is asked, and its answer taken,
                  // inside DeleteGroup, which works on the group selected just above.
                  boxes.Answers = {amResultYes};
                  users->DeleteGroup();
                  EXPECT_EQ(RowOf(groups, QStringLiteral("Проектанти")), -1);
                  // Deleting a group must also take its rows of HOSTS, not just the one in GROUPS.
                  EXPECT_TRUE(QueryRows(users->Db(), QStringLiteral("SELECT NAMEW FROM HOSTS WHERE NAMEU = '%1'").arg(group)).isEmpty());
                  // A picture is saved when this environment variable names a directory; the
                  // checks do not depend on it.
                  if (!qgetenv("BORVINA_SHOT_DIR").isEmpty())
                      dialog->grab().save(QDir(QString::fromLocal8Bit(qgetenv("BORVINA_SHOT_DIR"))).filePath(QStringLiteral("users.png")));
                  FindByName<QPushButton>(dialog, QStringLiteral("btExit"))->click();
              });
    EXPECT_EQ(QueryRows(window.Core().ibNb, QStringLiteral("SELECT PARAMETRSC FROM GLOBALTBL WHERE CODE = 100")),
              QStringList{QStringLiteral("Y")});
}

TEST(AdminUsersWindow, NoDatabaseAtOpening)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TIBDatabase none;
    // Building the window on an unconnected database is allowed and raises no box: the single text
    // expected below comes from Open, which then returns false.
    TfmListUsers users(none);
    EXPECT_FALSE(users.Open());
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Потеряно соединение с базой данных.\nНеобходимо перезагрузить программу! ")});
    EXPECT_EQ(boxes.Boxes[0].Flags, amIconError);
}

// Deleting from either grid: a built-in row stays without a question, the
// row being added goes without one, a stored row goes only after "Yes", from
// the list and from the database.
TEST(AdminUsersWindow, DeletingFromEitherGrid)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    TUsersWindowOn opened(dbs);
    TfmListUsers &users = opened.Window;
    TIBDatabase &db = opened.Db;
    ASSERT_TRUE(users.Open());
    // The new group stays selected, so the user added next lands in it.
    const QString group = AddGroupNamed(users, QStringLiteral("Проектанти"));
    ASSERT_FALSE(group.isEmpty());
    ASSERT_TRUE(AddUserWithPassword(users, QStringLiteral("оператор"), QStringLiteral("x")));
    const QString user = users.CurrentUserKey();
    ASSERT_FALSE(user.isEmpty());

    // The users grid first: the group is empty when its turn comes.
    const struct {
        const char *Grid;
        QAbstractItemModel *Model;
        // Pointers to the window's own methods let one loop run the same steps for users and for
        // groups; they are called as (users.*side.Add)().
        void (TfmListUsers::*Add)();
        void (TfmListUsers::*Delete)();
        // BuiltIn is the text of the row that cannot be deleted, Stored the text of the one made
        // above, and Key its NAMEU in Table. Question is the exact wording expected before that
        // row is deleted.
        QString BuiltIn, Stored, Key, Question, Table;
    } sides[] = {
        {"gridUsers", users.UsersModel(), &TfmListUsers::AddUser, &TfmListUsers::DeleteUser, BuiltInAdminUser,
         QStringLiteral("оператор"), user, QStringLiteral("Удалить запись пользователя с логином \"оператор\"?"),
         QStringLiteral("USERS")},
        {"gridGroups", users.GroupsModel(), &TfmListUsers::AddGroup, &TfmListUsers::DeleteGroup, AdminsGroupKey,
         QStringLiteral("Проектанти"), group, QStringLiteral("Удалить группу \"Проектанти\"?"), QStringLiteral("GROUPS")},
    };
    for (const auto &side : sides) {
        SCOPED_TRACE(side.Grid);
        auto *grid = FindByName<QTableView>(&users, QString::fromLatin1(side.Grid));
        // The group comes first, because the users model lists the users of the current group
        // alone; a row looked up earlier would belong to another list. The delete methods then
        // work on the grid's current row.
        const auto select = [&](const QString &groupKey, const QString &text) {
            ASSERT_TRUE(users.SelectGroup(groupKey));
            const int row = RowOf(side.Model, text);
            ASSERT_GE(row, 0) << text.toStdString();
            grid->setCurrentIndex(side.Model->index(row, 0));
        };
        // Asks the database and not the model, so a row that merely vanished from the grid still
        // counts as "1".
        const auto stored = [&] {
            return QueryRows(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NAMEU = '%2'").arg(side.Table, side.Key));
        };

        // On the groups side AdminsGroupKey serves twice: as the key to select by and as the name
        // shown in the grid, where RowOf finds it.
        select(AdminsGroupKey, side.BuiltIn);
        boxes.Boxes.clear();
        (users.*side.Delete)();
        EXPECT_TRUE(boxes.Boxes.isEmpty()) << "no question for a built-in row";
        EXPECT_GE(RowOf(side.Model, side.BuiltIn), 0);

        select(group, side.Stored);
        // Taken before the new row is added: the model must grow by one and come back to this
        // count, while the stored row stays untouched.
        const int rows = side.Model->rowCount();
        (users.*side.Add)();
        ASSERT_EQ(side.Model->rowCount(), rows + 1);
        (users.*side.Delete)();
        EXPECT_TRUE(boxes.Boxes.isEmpty()) << "the row being added goes without a question";
        EXPECT_EQ(side.Model->rowCount(), rows);

        // Selected again, since the deletion just before may have left another row current.
        select(group, side.Stored);
        boxes.Answers = {amResultNo};
        (users.*side.Delete)();
        // The whole list is compared, so a second box would fail the check as well as a wrong
        // wording.
        EXPECT_EQ(boxes.Texts(), QStringList{side.Question});
        EXPECT_EQ(boxes.Boxes.value(0).Flags, amYesNo | amIconWarning);
        EXPECT_GE(RowOf(side.Model, side.Stored), 0) << "kept after \"No\"";
        EXPECT_EQ(stored(), QStringList{QStringLiteral("1")});

        select(group, side.Stored);
        // The previous answer was No and the row is still there, so the same deletion can be asked
        // for again with the other answer.
        boxes.Answers = {amResultYes};
        (users.*side.Delete)();
        EXPECT_EQ(RowOf(side.Model, side.Stored), -1);
        EXPECT_EQ(stored(), QStringList{QStringLiteral("0")});
    }
    // The boxes are cleared at the start of each pass, so this counts the groups' pass: one
    // question answered No and one answered Yes. The built-in row and the row being added
    // contribute none.
    EXPECT_EQ(boxes.Boxes.size(), 2);
}

// The user-list buttons and the import dialog of the users window.
TEST(AdminUsersWindow, UserListFileAndTheImportOfAccounts)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    TEchoService service;
    TfmMain window;
    StartAdminWindowServed(window, dbs, service);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.xml"));

    WithModal([&] { window.Action(QStringLiteral("actListUser"))->trigger(); },
              [&](QWidget *dialog) {
                  auto *users = dynamic_cast<TfmListUsers *>(dialog);
                  ASSERT_NE(users, nullptr);
                  // Takes the place of the file dialog. It gives the same path whatever the
                  // argument is, so the list saved first is the one loaded back at the end.
                  users->ChooseListFile = [&](bool) { return file; };
                  // Takes the place of the machine's real accounts, so the result does not depend
                  // on where the test runs. The second account has no full name.
                  users->LocalAccounts = [] {
                      return QList<TLocalAccount>{{QStringLiteral("ivanova"), QStringLiteral("Іванова Олена")},
                                                  {QStringLiteral("petrenko"), QString()}};
                  };
                  FindByName<QToolButton>(dialog, QStringLiteral("btSaveXML"))->click();
                  EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("Список пользователей сохранен в файл: ") + file);
                  EXPECT_TRUE(QFile::exists(file));

                  // The import dialog opens on top of the users window, which is still open
                  // itself; clicking btApply lets the code after this call go on.
                  WithModalOver(
                      dialog, [&] { FindByName<QToolButton>(dialog, QStringLiteral("btImportAD"))->click(); },
                      [&](QWidget *import) {
                          auto *form = dynamic_cast<TForm2 *>(import);
                          ASSERT_NE(form, nullptr);
                          EXPECT_FALSE(FindByName<QLineEdit>(import, QStringLiteral("serverip"))->isEnabled());
                          form->Pages()->setCurrentIndex(1);
                          QTreeWidget *tree = form->ComputerTree();
                          // The tree has one top item with one child per account, two here.
                          ASSERT_EQ(tree->topLevelItemCount(), 1);
                          ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
                          // One child of two is ticked, so the parent must show the partly checked
                          // state, not the full one.
                          tree->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
                          EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
                          if (!qgetenv("BORVINA_SHOT_DIR").isEmpty())
                              import->grab().save(QDir(QString::fromLocal8Bit(qgetenv("BORVINA_SHOT_DIR"))).filePath(QStringLiteral("import.png")));
                          FindByName<QPushButton>(import, QStringLiteral("btApply"))->click();
                      });
                  // Asks for both logins, so a result of one row shows that "petrenko" was not
                  // imported. The join requires the user to belong to a group that exists; the
                  // group's name is left open, which is why the text is compared by its end.
                  const QStringList imported = QueryRows(users->Db(), QStringLiteral(
                      "SELECT G.NAMEV || ':' || U.NAMEV || ':' || U.NAMEFIRST FROM USERS U JOIN GROUPS G ON G.NAMEU = U.PARENTID "
                      "WHERE U.NAMEV IN ('ivanova', 'petrenko')"));
                  ASSERT_EQ(imported.size(), 1) << "only the ticked account";
                  EXPECT_TRUE(imported[0].endsWith(QStringLiteral(":ivanova:Іванова Олена"))) << imported[0].toStdString();
                  EXPECT_GE(Column(users->GroupsModel(), 0).size(), 3) << "the lists reloaded";

                  // The list saved before the import, loaded back: nothing
                  // overwritten, the imported user stays.
                  boxes.Boxes.clear();
                  // The answer goes to the question asked during loading, which is the first box;
                  // that is why the closing message is looked for at index 1.
                  boxes.Answers = {amResultNo};
                  FindByName<QToolButton>(dialog, QStringLiteral("btLoadXML"))->click();
                  EXPECT_EQ(boxes.Texts().value(1), QStringLiteral("Список пользователей загружен из файла: ") + file);
                  // "ivanova" is not in the file, because the file was saved before the import.
                  // Loading it must not remove users it does not mention.
                  EXPECT_EQ(QueryRows(users->Db(), QStringLiteral("SELECT COUNT(*) FROM USERS WHERE NAMEV = 'ivanova'")),
                            QStringList{QStringLiteral("1")});
                  FindByName<QPushButton>(dialog, QStringLiteral("btExit"))->click();
              });
}

// The domain half: both tabs, a projects domain registered with a new
// database file, archived and removed again.
TEST(AdminUsersWindow, DomainsOfBothTabs)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    TEchoService service;
    TfmMain window;
    StartAdminWindowServed(window, dbs, service);
    // The hook outlives this test, while the lambda holds `dbs` by reference; it is therefore
    // cleared at the end of the body, before `dbs` is destroyed. It builds the new projects
    // database against the test's own normative one.
    ProjectsDatabaseCreator() = [&](const QString &path, const TIBAccount &account) {
        CreateProjectsDatabase(path, DefaultSqlDir(), account, dbs.Normative());
    };
    QTemporaryDir dir;
    // Where the bare name "proj2" typed in the dialog must end up: in DATA under the root of the
    // test's databases, with the extension GDP added.
    const QString created = QDir(dbs.Root()).filePath(QStringLiteral("DATA/proj2.GDP"));

    WithModal([&] { window.Action(QStringLiteral("actListUser"))->trigger(); },
              [&](QWidget *dialog) {
                  auto *users = dynamic_cast<TfmListUsers *>(dialog);
                  ASSERT_NE(users, nullptr);
                  ASSERT_TRUE(users->SelectGroup(AdminsGroupKey));
                  auto action = [&](const char *name) { return users->DomainTools()->findChild<QAction *>(QString::fromLatin1(name)); };
                  QAbstractItemModel *domains = users->DomainsModel();
                  auto *tabs = FindByName<QTabBar>(dialog, QStringLiteral("tabDomains"));
                  EXPECT_EQ(Column(domains, 0), QStringList{MainDomainKey});
                  // Two different rules show here: excluding is greyed out by the kind of the
                  // current domain, while the archive actions are hidden or shown by the tab.
                  EXPECT_FALSE(action("actDomainExclude")->isEnabled()) << "a built-in domain";
                  EXPECT_TRUE(action("actDomainSave")->isVisible());
                  tabs->setCurrentIndex(1);
                  EXPECT_EQ(Column(domains, 0), QStringList{NormativeDomainKey});
                  EXPECT_FALSE(action("actDomainSave")->isVisible()) << "archives are for projects databases";
                  EXPECT_FALSE(action("actDomainRestore")->isVisible());
                  // Back to the projects tab, where the archive action is visible and the new
                  // domain is expected.
                  tabs->setCurrentIndex(0);

                  // A bare file name on this machine: placed in DATA, made
                  // after the question.
                  boxes.Answers = {amResultYes};
                  // Fills in the domain dialog's fields through the window's hook, so the lambda
                  // that gets the open dialog has nothing left to do but press OK.
                  users->BeforeDomainDialog = [](QDialog &domain) {
                      FindByName<QLineEdit>(&domain, QStringLiteral("edRM"))->setText(QStringLiteral("PROJ2"));
                      FindByName<QLineEdit>(&domain, QStringLiteral("edPrgPath"))->setText(QStringLiteral("proj2"));
                  };
                  WithModalOver(dialog, [&] { action("actDomainAdd")->trigger(); },
                                [&](QWidget *domain) {
                                    if (!qgetenv("BORVINA_SHOT_DIR").isEmpty())
                                        domain->grab().save(QDir(QString::fromLocal8Bit(qgetenv("BORVINA_SHOT_DIR"))).filePath(QStringLiteral("domain.png")));
                                    FindByName<QPushButton>(domain, QStringLiteral("btOk"))->click();
                                });
                  // The question already carries the full path, so the bare name was resolved
                  // before it was asked. After the Yes the file must exist.
                  ASSERT_EQ(boxes.Texts().value(0), created + QStringLiteral("\nУказанный файл не найден!\nСоздать файл базы проектов?"));
                  EXPECT_TRUE(QFile::exists(created));
                  const int row = RowOf(domains, QStringLiteral("PROJ2"));
                  ASSERT_GE(row, 0);
                  EXPECT_EQ(domains->index(row, 1).data().toString(), QStringLiteral("W")) << "the administrators' full access";
                  // The domain just added becomes the current one, which the archive and exclude
                  // actions below rely on. Its key is read from the register by its name.
                  EXPECT_EQ(users->CurrentDomainKey(), QueryRows(users->Db(), QStringLiteral("SELECT NAMEU FROM DOMENF WHERE NAMEW = 'PROJ2'")).value(0));
                  EXPECT_TRUE(action("actDomainExclude")->isEnabled());

                  // Archived through the engine, then removed from the register.
                  const QString archive = dir.filePath(QStringLiteral("proj2.gbx"));
                  // Takes the place of the file dialog for archives and offers a path for saving;
                  // this test does not restore.
                  users->ChooseArchiveFile = [&](bool save, const QString &) { return save ? archive : QString(); };
                  // Drops the question about creating the file, so that the first text below is
                  // the one about the archive.
                  boxes.Boxes.clear();
                  action("actDomainSave")->trigger();
                  EXPECT_TRUE(QFile::exists(archive));
                  EXPECT_TRUE(boxes.Texts().value(0).endsWith(QStringLiteral("успешно создан."))) << boxes.Texts().join(QLatin1Char('\n')).toStdString();
                  if (!qgetenv("BORVINA_SHOT_DIR").isEmpty())
                      dialog->grab().save(QDir(QString::fromLocal8Bit(qgetenv("BORVINA_SHOT_DIR"))).filePath(QStringLiteral("domains.png")));
                  boxes.Answers = {amResultYes};
                  // Removes the domain from the list and the register; the database file itself is
                  // left on the disk.
                  action("actDomainExclude")->trigger();
                  EXPECT_EQ(RowOf(domains, QStringLiteral("PROJ2")), -1);
                  EXPECT_TRUE(QFile::exists(created)) << "the file stays";
                  FindByName<QPushButton>(dialog, QStringLiteral("btExit"))->click();
              });
    // Must be reset here: the lambda refers to local variables of this test, and a later call
    // through the hook would reach objects that no longer exist.
    ProjectsDatabaseCreator() = {};
}

namespace {

// The main program's login of `login` with `password`, in a process of its
// own on the users database: "refused", or "in nb=… usernb=… norms=…".
QString MainProgramLogin(const TTestDatabases &dbs, const QString &login, const QString &password)
{
    // A fresh, empty home directory keeps the settings of whoever runs the tests out of the login.
    // It lives until this function returns, so it outlasts the helper's work, and is then removed.
    QTemporaryDir home;
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    helper.setProcessEnvironment(env);
    // The arguments are passed as a list, without a shell, so blanks, quotes and Cyrillic letters
    // in a password reach the helper unchanged.
    helper.start(QStringLiteral(MAIN_LOGIN_HELPER), {dbs.Users(), login, password});
    // A helper that does not start, takes longer than two minutes or ends with an error gives a
    // text that is neither "refused" nor begins with "in ", so no expectation can take it for a
    // login result.
    if (!helper.waitForFinished(120000) || helper.exitCode() != 0)
        return QStringLiteral("helper failed: ") + QString::fromUtf8(helper.readAll());
    return QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
}

} // namespace

// What the administrator sets in the users window holds where it counts:
// at the main program's login. Passwords of any length (the short limit is
// the Firebird account's, not the users'), and a right on the normative
// base, 'n' included, that a reload, a new window and the login keep.
TEST(AdminUsersWindow, PasswordsAndNormsRightsHoldAtTheMainProgramsLogin)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    const QString second = QStringLiteral("NORMS2");
    struct TCase {
        QString Login;
        QString Password;
    };
    const TCase passwords[] = {
        {QStringLiteral("one"), QStringLiteral("я")},
        {QStringLiteral("twelve"), QStringLiteral("Пароль-2026!")},
        {QStringLiteral("thirteen"), QStringLiteral("Пароль-2026!x")},
        {QStringLiteral("sixtyfour"), QStringLiteral("Довгий пароль кошторисника, у якому 64 знаки: і ї є ґ, 012345678")},
        {QStringLiteral("secret"), QStringLiteral("Secret-Pass-2026")},
    };
    // Guards the table itself: the cases stand for lengths on both sides of 12, and a later edit
    // of a text must not shift them. size() counts characters here, so a Cyrillic letter is one
    // although it takes two bytes in UTF-8.
    ASSERT_EQ(passwords[0].Password.size(), 1);
    ASSERT_EQ(passwords[1].Password.size(), 12);
    ASSERT_EQ(passwords[2].Password.size(), 13);
    ASSERT_EQ(passwords[3].Password.size(), 64);
    // The key of the denied group is kept outside the block, because the window opened a second
    // time needs it.
    QString denied, userNorms;
    {
        // The connection and the window live in this block alone, so both are closed before the
        // window is opened anew and before the main program logs in.
        TIBDatabase db;
        ConnectAdminUsersDatabase(db, dbs.Users(), DefaultIBAccount(), dbs.Root());
        // One arg() call fills each "%1", so key, name and file name all come from NORMS2, and the
        // `norms=` part of the login result can be compared with the same constant. The row must
        // be there before the window reads the domains.
        ExecCommit(db, QStringLiteral("INSERT INTO DOMENF (NAMEU, NAMEW, DMNTYPE, FLDELETED, VERSION, FILENAME) "
                                      "VALUES ('%1', '%1', 1, 'A', 11, '/x/%1.GDB')")
                           .arg(second));
        TfmListUsers users(db);
        ASSERT_TRUE(users.Open());
        auto *tabs = FindByName<QTabBar>(&users, QStringLiteral("tabDomains"));
        QAbstractItemModel *domains = users.DomainsModel();
        // Reads the list of the tab that is open now, so a right on a normative base can be read
        // while tab 1 is current. That is why the tab is set again after each change made on the
        // projects tab.
        const auto rightOn = [&](const QString &domain) {
            return domains->index(RowOf(domains, domain), 1).data().toString();
        };

        // A group denied the normative base: 'n' on it holds after the
        // window reloads the list.
        denied = AddGroupNamed(users, QStringLiteral("Без нормативної бази"));
        ASSERT_FALSE(denied.isEmpty());
        tabs->setCurrentIndex(1);
        ASSERT_EQ(rightOn(NormativeDomainKey), QStringLiteral("W")) << "a new group's default";
        EXPECT_EQ(SetDomainRight(users, 1, NormativeDomainKey, QStringLiteral("n")), QStringLiteral("N"));
        // Reads the rights again from the database. The 'W' given to a new group must not be
        // handed out a second time to one that has its own 'N'.
        users.RefreshDomains();
        EXPECT_EQ(rightOn(NormativeDomainKey), QStringLiteral("N")) << "no automatic W for a group with rows";
        // Its users work in the projects database.
        EXPECT_EQ(SetDomainRight(users, 0, MainDomainKey, QStringLiteral("w")), QStringLiteral("W"));
        tabs->setCurrentIndex(1);
        EXPECT_EQ(rightOn(NormativeDomainKey), QStringLiteral("N"));
        // The denied group is still the selected one, so all five users belong to it and share its
        // rights at the login below.
        for (const TCase &c : passwords)
            EXPECT_TRUE(AddUserWithPassword(users, c.Login, c.Password));

        // A group on the user norms of a second norms base ('z').
        userNorms = AddGroupNamed(users, QStringLiteral("Власні норми"));
        EXPECT_EQ(SetDomainRight(users, 0, MainDomainKey, QStringLiteral("w")), QStringLiteral("W"));
        tabs->setCurrentIndex(1);
        // Written straight to the database, past the window, so the list shows it after
        // RefreshDomains and not before.
        SetGroupRight(db, QStringLiteral("z"), second, userNorms, DomainKindNormative);
        users.RefreshDomains();
        EXPECT_EQ(rightOn(second), QStringLiteral("Z"));
        // The 'W' a new group starts with on the built-in normative base gives way once the group
        // has a right on another one.
        EXPECT_EQ(rightOn(NormativeDomainKey), QStringLiteral("N")) << "one accessible norms base";
        EXPECT_TRUE(AddUserWithPassword(users, QStringLiteral("zuser"), QStringLiteral("z")));
        // And one reading it ('r').
        const QString reader = AddGroupNamed(users, QStringLiteral("Читачі"));
        // A new group starts with 'N' on the projects domain, so each group whose users log in
        // below is given 'W' there first.
        EXPECT_EQ(SetDomainRight(users, 0, MainDomainKey, QStringLiteral("w")), QStringLiteral("W"));
        tabs->setCurrentIndex(1);
        SetGroupRight(db, QStringLiteral("r"), second, reader, DomainKindNormative);
        users.RefreshDomains();
        EXPECT_EQ(rightOn(second), QStringLiteral("R"));
        EXPECT_TRUE(AddUserWithPassword(users, QStringLiteral("ruser"), QStringLiteral("r")));
    }
    {
        // The window opened again reads what was stored.
        TIBDatabase db;
        // A connection of its own, so what it reads is what was committed and not something the
        // first window kept in memory.
        ConnectAdminUsersDatabase(db, dbs.Users(), DefaultIBAccount(), dbs.Root());
        TfmListUsers users(db);
        ASSERT_TRUE(users.Open());
        FindByName<QTabBar>(&users, QStringLiteral("tabDomains"))->setCurrentIndex(1);
        ASSERT_TRUE(users.SelectGroup(denied));
        QAbstractItemModel *domains = users.DomainsModel();
        EXPECT_EQ(domains->index(RowOf(domains, NormativeDomainKey), 1).data().toString(), QStringLiteral("N"));
    }
    // Covers both windows: none of the steps above may have raised a message.
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(QLatin1Char('|')).toStdString();

    // The main program: each password whole gets in, the normative base
    // not editable; cut to 12 characters it is refused.
    const QString deniedRights = QStringLiteral("in nb=0 usernb=0 norms=") + NormativeDomainKey;
    for (const TCase &c : passwords) {
        EXPECT_EQ(MainProgramLogin(dbs, c.Login, c.Password), deniedRights) << c.Login.toStdString();
        // For the passwords of 13, 64 and 16 characters the first 12 are a different password:
        // "Secret-Pass-2026" becomes "Secret-Pass-". The one of exactly 12 would stay whole when
        // cut, so it is tried below with its last character missing.
        if (c.Password.size() > 12) {
            EXPECT_EQ(MainProgramLogin(dbs, c.Login, c.Password.left(12)), QStringLiteral("refused"))
                << c.Login.toStdString();
        }
    }
    EXPECT_EQ(MainProgramLogin(dbs, QStringLiteral("twelve"), QStringLiteral("Пароль-2026")), QStringLiteral("refused"));
    EXPECT_EQ(MainProgramLogin(dbs, QStringLiteral("zuser"), QStringLiteral("z")),
              QStringLiteral("in nb=0 usernb=1 norms=") + second);
    EXPECT_EQ(MainProgramLogin(dbs, QStringLiteral("ruser"), QStringLiteral("r")),
              QStringLiteral("in nb=0 usernb=0 norms=") + second);
}

namespace {

// A group with a right on the projects database and its user "ivanova"
// with the password "secret", made in the window; the keys in `group` and
// `user`.
void AddIvanova(TTestDatabases &dbs, QString &group, QString &user)
{
    // The window and its connection end with this function, so later connections and the main
    // program find the user in the database.
    TUsersWindowOn opened(dbs);
    TfmListUsers &users = opened.Window;
    ASSERT_TRUE(users.Open());
    group = AddGroupNamed(users, QStringLiteral("Проектанти"));
    ASSERT_FALSE(group.isEmpty());
    // Without this step the group would keep the 'N' that new groups have on the projects domain,
    // and its user is meant to get into the main program.
    ASSERT_EQ(SetDomainRight(users, 0, MainDomainKey, QStringLiteral("w")), QStringLiteral("W"));
    ASSERT_TRUE(AddUserWithPassword(users, QStringLiteral("ivanova"), QStringLiteral("secret")));
    user = users.CurrentUserKey();
    ASSERT_FALSE(user.isEmpty());
}

// The message that refuses blanks typed as a password.
const QString BlanksRefused = QStringLiteral("Пароль не может состоять из одних пробелов. Чтобы пользователь входил "
                                             "без пароля, удалите пароль командой \"Удалить пароль\".");

// Gives the column as it is stored, that is the hash and not the password. The result is also
// empty when no user has this key, so an empty answer shows a removed password only together with
// a check that the user is still there.
QString StoredPassword(TIBDatabase &db, const QString &user)
{
    return QueryRows(db, QStringLiteral("SELECT PSW FROM USERS WHERE NAMEU = '%1'").arg(user)).value(0);
}

} // namespace

// Blanks typed in the password cell are refused with a message and change
// nothing: the main program never lets anybody in with blanks. The user
// loses the password only through "Удалить пароль", after a question whose
// No (the answer a shut-down gives) keeps it.
TEST(AdminUsersWindow, BlanksNeverRemoveAPasswordOnlyTheRemovalDoesAfterTheQuestion)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    QString group, user;
    AddIvanova(dbs, group, user);
    // Kept for both windows below: comparing the stored text with it shows that PSW was not
    // rewritten, which is stricter than verifying the password again.
    QString hash;
    {
        TUsersWindowOn opened(dbs);
        TfmListUsers &users = opened.Window;
        ASSERT_TRUE(users.Open());
        ASSERT_TRUE(users.SelectGroup(group));
        ASSERT_TRUE(users.SelectUser(user));
        QAbstractItemModel *list = users.UsersModel();
        hash = StoredPassword(opened.Db, user);
        ASSERT_TRUE(VerifyPassword("secret", hash.toStdString()));
        // One space, four spaces, a tab, a no-break space, and an ideographic space followed by a
        // plain one: blanks outside ASCII count as blanks too.
        const QString blanks[] = {QStringLiteral(" "), QStringLiteral("    "), QStringLiteral("\t"),
                                  QString(QChar(0x00A0)), QString(QChar(0x3000)) + QLatin1Char(' ')};
        for (const QString &typed : blanks) {
            boxes.Boxes.clear();
            EXPECT_FALSE(list->setData(list->index(RowOf(list, QStringLiteral("ivanova")), 1), typed, Qt::EditRole));
            EXPECT_EQ(boxes.Texts(), QStringList{BlanksRefused});
            EXPECT_EQ(boxes.Boxes.value(0).Flags, amIconError);
            EXPECT_EQ(StoredPassword(opened.Db, user), hash) << typed.size();
        }
        // An editor left empty is no change: the cell never shows the
        // password.
        boxes.Boxes.clear();
        EXPECT_TRUE(list->setData(list->index(RowOf(list, QStringLiteral("ivanova")), 1), QString(), Qt::EditRole));
        EXPECT_TRUE(boxes.Boxes.isEmpty());
        EXPECT_EQ(StoredPassword(opened.Db, user), hash);
        EXPECT_EQ(list->index(RowOf(list, QStringLiteral("ivanova")), 1).data().toString(), QStringLiteral("********"));
    }
    // The window is closed by now. Neither an empty password nor blanks may pass for a user who
    // has one; "x" stands beside them as an ordinary wrong password.
    for (const char *typed : {"", "    ", "x"})
        EXPECT_EQ(MainProgramLogin(dbs, QStringLiteral("ivanova"), QString::fromUtf8(typed)), QStringLiteral("refused"))
            << '"' << typed << '"';
    EXPECT_TRUE(MainProgramLogin(dbs, QStringLiteral("ivanova"), QStringLiteral("secret")).startsWith(QStringLiteral("in ")));

    {
        TUsersWindowOn opened(dbs);
        TfmListUsers &users = opened.Window;
        ASSERT_TRUE(users.Open());
        ASSERT_TRUE(users.SelectGroup(group));
        ASSERT_TRUE(users.SelectUser(user));
        auto *remove = users.findChild<QAction *>(QStringLiteral("actRemovePassword"));
        ASSERT_NE(remove, nullptr);
        EXPECT_TRUE(remove->isEnabled());
        EXPECT_TRUE(FindByName<QTableView>(&users, QStringLiteral("gridUsers"))->actions().contains(remove))
            << "offered on the users list as well";
        const QString question =
            QStringLiteral("Удалить пароль пользователя \"ivanova\"? Он будет входить в программу без пароля.");
        boxes.Boxes.clear();
        boxes.Answers = {amResultNo};
        remove->trigger();
        EXPECT_EQ(boxes.Texts(), QStringList{question});
        // Works out the answer from the flags the question was shown with, so a change of buttons
        // or default in that question would fail here.
        EXPECT_EQ(QVMessageBoxKeepingAnswer(boxes.Boxes.value(0).Flags), IDNO) << "a shut-down answers No";
        EXPECT_EQ(StoredPassword(opened.Db, user), hash);

        boxes.Boxes.clear();
        boxes.Answers = {amResultYes};
        remove->trigger();
        EXPECT_EQ(boxes.Texts(), QStringList{question});
        // The password is gone but the user is not: the row stays current, its cell shows no mask
        // and the action turns grey.
        EXPECT_TRUE(StoredPassword(opened.Db, user).isEmpty());
        EXPECT_EQ(users.CurrentUserKey(), user);
        EXPECT_EQ(users.UsersModel()->index(RowOf(users.UsersModel(), QStringLiteral("ivanova")), 1).data().toString(),
                  QString());
        EXPECT_FALSE(remove->isEnabled()) << "nothing left to remove";
    }
    // With no password stored, the login succeeds whatever is typed, which is what the question
    // warned about.
    EXPECT_TRUE(MainProgramLogin(dbs, QStringLiteral("ivanova"), QStringLiteral("anything")).startsWith(QStringLiteral("in ")));
}

// A new user is created only once the window has taken its password:
// blanks typed for it are refused with the message whether its login came
// first or after them, nothing of it is stored, and the main program lets
// nobody in by that name. A password taken afterwards creates it.
TEST(AdminUsersWindow, ANewUserIsCreatedOnlyWithAPasswordTaken)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    QString group, user;
    AddIvanova(dbs, group, user);
    const struct {
        QString Login;
        // Decides the order of typing: true means the login, then the blanks; false means the
        // blanks first and the login after their refusal. Both orders must end without a stored
        // user.
        bool LoginFirst;
        QString Blanks;
    } cases[] = {
        {QStringLiteral("petrenko"), true, QStringLiteral("   ")},
        {QStringLiteral("sydorenko"), false, QStringLiteral("\t")},
        {QStringLiteral("kovalenko"), true, QString(QChar(0x00A0))},
    };
    // Takes the connection as an argument because the two windows below each have their own. It
    // searches by login, since a user that was not stored has no key to look for.
    const auto stored = [](TIBDatabase &db, const QString &login) {
        return QueryRows(db, QStringLiteral("SELECT NAMEU FROM USERS WHERE NAMEV = '%1'").arg(login));
    };
    {
        TUsersWindowOn opened(dbs);
        TfmListUsers &users = opened.Window;
        ASSERT_TRUE(users.Open());
        ASSERT_TRUE(users.SelectGroup(group));
        QAbstractItemModel *list = users.UsersModel();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.Login.toStdString());
            users.AddUser();
            const int r = list->rowCount() - 1;
            // Accepting the login returns true even though nothing is stored: the row takes the
            // text and waits for its password.
            const auto typeLogin = [&] { return list->setData(list->index(r, 0), c.Login, Qt::EditRole); };
            boxes.Boxes.clear();
            if (c.LoginFirst) {
                EXPECT_TRUE(typeLogin());
                EXPECT_TRUE(stored(opened.Db, c.Login).isEmpty()) << "nothing before its password";
            }
            // Refusing the blanks leaves the row in place. For "sydorenko" the tab is refused
            // first, the login is then accepted, and the row still lacks a password, so the table
            // stays without it.
            EXPECT_FALSE(list->setData(list->index(r, 1), c.Blanks, Qt::EditRole));
            if (!c.LoginFirst) {
                EXPECT_TRUE(typeLogin());
            }
            // Exactly one message: typing the login raises none in either order.
            EXPECT_EQ(boxes.Texts(), QStringList{BlanksRefused});
            EXPECT_TRUE(stored(opened.Db, c.Login).isEmpty());
            // Esc (the refresh) drops the row.
            users.RefreshUsers();
            EXPECT_EQ(RowOf(list, c.Login), -1);
        }
    }
    // Tried after the window is closed. No such users exist, so an empty password must be refused
    // as well as the blanks that were typed.
    for (const auto &c : cases)
        for (const QString &typed : {QString(), c.Blanks})
            EXPECT_EQ(MainProgramLogin(dbs, c.Login, typed), QStringLiteral("refused")) << c.Login.toStdString();

    // The login first, then blanks, then a password: the password creates
    // the user, who gets in with it.
    {
        TUsersWindowOn opened(dbs);
        TfmListUsers &users = opened.Window;
        ASSERT_TRUE(users.Open());
        ASSERT_TRUE(users.SelectGroup(group));
        QAbstractItemModel *list = users.UsersModel();
        users.AddUser();
        const int r = list->rowCount() - 1;
        EXPECT_TRUE(list->setData(list->index(r, 0), QStringLiteral("petrenko"), Qt::EditRole));
        EXPECT_FALSE(list->setData(list->index(r, 1), QStringLiteral("  "), Qt::EditRole));
        // The refusal just before did not spoil the row: the same row takes a real password, and
        // that completes and stores it.
        EXPECT_TRUE(list->setData(list->index(r, 1), QStringLiteral("p-2026"), Qt::EditRole));
        const QStringList key = stored(opened.Db, QStringLiteral("petrenko"));
        // One row, so the two attempts at the password did not store the user twice.
        ASSERT_EQ(key.size(), 1);
        EXPECT_EQ(users.CurrentUserKey(), key[0]);
    }
    EXPECT_EQ(MainProgramLogin(dbs, QStringLiteral("petrenko"), QString()), QStringLiteral("refused"));
    EXPECT_TRUE(MainProgramLogin(dbs, QStringLiteral("petrenko"), QStringLiteral("p-2026")).startsWith(QStringLiteral("in ")));
}

// The program's end (SIGTERM) with the question "Удалить пароль …?" open:
// the question gets the answer that keeps the password.
TEST(AdminUsersWindow, ASignalWhileTheRemovalIsAskedKeepsThePassword)
{
    TTestDatabases dbs;
    QString group, user;
    {
        ScopedLanguage language(QStringLiteral("ru"));
        // Language and recorder are needed just for preparing the user here. The program under
        // test is a separate process, which takes its language from the ini file written below.
        TRecordedBoxes boxes;
        AddIvanova(dbs, group, user);
    }
    {
        TIniFile ini(QDir(dbs.Root()).filePath(QStringLiteral("paramVEZ.ini")));
        // No service answers there; the program does not need one for this.
        ini.WriteString(QStringLiteral("PROTOCOL"), QStringLiteral("FACTIP"), QStringLiteral("127.0.0.1"));
        ini.WriteInteger(QStringLiteral("PROTOCOL"), QStringLiteral("FACTPORT"), FreePort());
        ini.WriteString(QStringLiteral("LANGUAGE"), QStringLiteral("Interface"), QStringLiteral("ru"));
        // Has to succeed before the helper starts, as the helper works from this root directory
        // and its settings; the question expected below depends on the language set here.
        ASSERT_TRUE(ini.UpdateFile());
    }
    TAdminHelperProcess helper(dbs.Root(), QStringLiteral(REMOVE_PASSWORD_SIGNAL_HELPER), {group, user});
    QProcess &admin = helper.Process;
    ASSERT_TRUE(admin.waitForStarted(30000));
    // Until the question is on the screen (or the program has ended).
    QString line;
    QElapsedTimer clock;
    clock.start();
    // Lines other than the question are read and skipped. Waiting output is taken before the state
    // is looked at, so what an ended program wrote last is still read. The pauses are 100 ms each,
    // and the whole wait is bounded by two minutes.
    while (!line.startsWith(QLatin1String("asked: ")) && clock.elapsed() < 120000) {
        if (admin.canReadLine()) {
            line = QString::fromUtf8(admin.readLine()).trimmed();
            continue;
        }
        if (admin.state() == QProcess::NotRunning)
            break;
        admin.waitForReadyRead(100);
    }
    // Without the question there is nothing to answer by signal, so the helper is stopped before
    // the failing check below leaves the test.
    if (!line.startsWith(QLatin1String("asked: ")))
        admin.kill();
    ASSERT_EQ(line, QStringLiteral("asked: Удалить пароль пользователя \"ivanova\"? Он будет входить в программу без пароля."))
        << admin.readAllStandardError().toStdString();
    ASSERT_TRUE(EndsOnSignal(admin, SIGTERM)) << "the program did not end on SIGTERM";
    // A process that dies of the signal itself is reported by Qt as a crash, so a normal exit with
    // code 0 shows that the program handled SIGTERM and closed in order.
    EXPECT_EQ(admin.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
    // Ending the program must not bring up another box after the question.
    EXPECT_FALSE(QString::fromUtf8(admin.readAllStandardOutput()).contains(QLatin1String("box: ")));
    // Opened after the program has ended, so it shows the state that program left behind.
    TIBDatabase db;
    ConnectAdminUsersDatabase(db, dbs.Users(), DefaultIBAccount(), dbs.Root());
    EXPECT_TRUE(VerifyPassword("secret", StoredPassword(db, user).toStdString())) << "the password stays";
}

// What the window stores is what the users database holds, never cut nor
// left to the engine: the Ukrainian apostrophe "ʼ" (U+02BC) as the
// apostrophe of the stored texts (in names a backquote, as every
// apostrophe), and a full name longer than its column, or a character
// Windows-1251 lacks, refused with a message naming the user.
TEST(AdminUsersWindow, NamesAndFullNamesAreStoredWholeOrRefused)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    TUsersWindowOn opened(dbs);
    TfmListUsers &users = opened.Window;
    ASSERT_TRUE(users.Open());
    const QString group = AddGroupNamed(users, QStringLiteral("Обʼєднання"));
    ASSERT_FALSE(group.isEmpty()) << boxes.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QueryRows(opened.Db, QStringLiteral("SELECT NAMEV FROM GROUPS WHERE NAMEU = '%1'").arg(group)),
              QStringList{QStringLiteral("Об`єднання")});
    boxes.Boxes.clear();
    // Differs from the stored name in letter case and in the kind of apostrophe. Both apostrophes
    // become a backquote and case is ignored, so the two names are equal; the message shows the
    // name already converted.
    EXPECT_TRUE(AddGroupNamed(users, QStringLiteral("об'єднання")).isEmpty()) << "the same name";
    EXPECT_EQ(boxes.Texts().value(0), QStringLiteral("Группа с именем\n\"об`єднання\"\nуже зарегистрирована."));
    users.RefreshGroups(); // the refused row dropped, as Esc drops it
    boxes.Boxes.clear();
    // The character has no place in Windows-1251, so the group is refused with the character and
    // its code in the message, and not stored with a substitute.
    EXPECT_TRUE(AddGroupNamed(users, QStringLiteral("Група \u65E5")).isEmpty());
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Знак «\u65E5» (U+65E5) нельзя сохранить в базе пользователей.")});
    users.RefreshGroups();
    ASSERT_TRUE(users.SelectGroup(group));

    ASSERT_TRUE(AddUserWithPassword(users, QStringLiteral("марʼяна"), QStringLiteral("x")));
    const QString user = users.CurrentUserKey();
    const auto stored = [&](const char *column) {
        return QueryRows(opened.Db, QStringLiteral("SELECT %1 FROM USERS WHERE NAMEU = '%2'").arg(QString::fromLatin1(column), user))
            .value(0);
    };
    EXPECT_EQ(stored("NAMEV"), QStringLiteral("мар`яна"));
    QAbstractItemModel *list = users.UsersModel();
    // Finds the row by the login as stored, with the backquote, and clears the boxes first, so the
    // checks after a call see the messages of that call alone.
    const auto typeFullName = [&](const QString &text) {
        boxes.Boxes.clear();
        return list->setData(list->index(RowOf(list, QStringLiteral("мар`яна")), 2), text, Qt::EditRole);
    };
    // 63 Cyrillic letters and an "x" make 64 characters, the longest name allowed, though more
    // bytes than that in UTF-8. The different last letter would expose a name cut short. Typed
    // with a blank on each side it has 66 characters, so the blanks must go before the length is
    // checked.
    const QString longest = QString(63, QChar(0x0457)) + QLatin1Char('x');
    ASSERT_TRUE(typeFullName(QLatin1Char(' ') + longest + QLatin1Char(' ')));
    EXPECT_EQ(stored("NAMEFIRST"), longest) << "64 characters whole";
    const struct {
        QString Typed;
        QString Message;
    } refused[] = {
        {longest + QLatin1Char('y'), QStringLiteral("ФИО пользователя \"мар`яна\" длиннее 64 знаков.")},
        {QString(65, QChar(0x0416)), QStringLiteral("ФИО пользователя \"мар`яна\" длиннее 64 знаков.")},
        {QStringLiteral("Коваль \u0101"),
         QStringLiteral("ФИО пользователя \"мар`яна\": Знак «\u0101» (U+0101) нельзя сохранить в базе пользователей.")},
    };
    for (const auto &c : refused) {
        EXPECT_FALSE(typeFullName(c.Typed)) << c.Typed.toStdString();
        EXPECT_EQ(boxes.Texts(), QStringList{c.Message});
        EXPECT_EQ(boxes.Boxes.value(0).Flags, amIconError);
        EXPECT_EQ(stored("NAMEFIRST"), longest) << "nothing stored, nothing cut";
    }
    EXPECT_TRUE(typeFullName(QStringLiteral("Марʼяна Вʼюн")));
    EXPECT_TRUE(boxes.Boxes.isEmpty());
    // In a full name the same apostrophe becomes a plain one, unlike in logins and group names,
    // where it becomes a backquote.
    EXPECT_EQ(stored("NAMEFIRST"), QStringLiteral("Мар'яна В'юн"));
}

// A new user that lacks its password (its login typed) or its login (its
// password typed) is kept when the administrator moves on from it, however:
// to another user, to another group, to a new user or group, to the search,
// to "Выход". The message says what it lacks (for the password the one that
// refuses storing a new user without one), the row stays current with that
// cell open, nothing is stored and the window stays. Typing what it lacked
// stores it.
TEST(AdminUsersWindow, ANewUserThatLacksItsPasswordOrLoginIsKeptWhenTheAdministratorMovesOn)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    QString group, ivanova;
    AddIvanova(dbs, group, ivanova);
    TUsersWindowOn opened(dbs);
    TfmListUsers &users = opened.Window;
    ASSERT_TRUE(users.Open());
    ASSERT_TRUE(users.SelectGroup(group));
    QAbstractItemModel *list = users.UsersModel();
    QAbstractItemModel *groups = users.GroupsModel();
    auto *gridUsers = FindByName<QTableView>(&users, QStringLiteral("gridUsers"));
    auto *gridGroups = FindByName<QTableView>(&users, QStringLiteral("gridGroups"));
    const auto stored = [&](const QString &login) {
        return QueryRows(opened.Db, QStringLiteral("SELECT NAMEU FROM USERS WHERE NAMEV = '%1'").arg(login));
    };
    const struct {
        const char *Name;
        std::function<void()> Run;
    } moves[] = {
        {"another user", [&] { gridUsers->setCurrentIndex(list->index(RowOf(list, QStringLiteral("ivanova")), 0)); }},
        {"another group", [&] { gridGroups->setCurrentIndex(groups->index(RowOf(groups, AdminsGroupKey), 0)); }},
        {"a new user", [&] { users.AddUser(); }},
        {"a new group", [&] { users.AddGroup(); }},
        {"the search",
         [&] {
             FindByName<QLineEdit>(&users, QStringLiteral("edUserFilter"))->setText(QStringLiteral("iv"));
             FindByName<QPushButton>(&users, QStringLiteral("btSearch"))->click();
         }},
        // Leaving the window asks first: Yes tries to store the row.
        {"Выход",
         [&] {
             // A recorder for this one move: it takes the question about saving and answers Yes.
             // The message about what the row lacks still goes to `boxes`, so the common check
             // after each move fits this one too.
             TBoxRecorder answers(IDYES);
             FindByName<QPushButton>(&users, QStringLiteral("btExit"))->click();
             EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Сохранить изменения?")});
         }},
    };
    const struct {
        const char *Name;
        // The column that is filled in: 0 for the login, 1 for the password.
        int Typed;
        QString Text;
        // The other of the two columns, whose cell must be current after the refused move.
        int Lacking;
        QString Message;
    } rows[] = {
        {"a login", 0, QStringLiteral("petrenko"), 1,
         QStringLiteral("Введите пароль нового пользователя: без пароля он не сохраняется.")},
        {"a password", 1, QStringLiteral("p-2026"), 0, QStringLiteral("Имя пользователя не может быть пустым.")},
    };
    for (const auto &r : rows) {
        for (const auto &move : moves) {
            SCOPED_TRACE(testing::Message() << r.Name << ", then " << move.Name);
            users.AddUser();
            // The new row is the last one; the text is typed into it, and after the move it must
            // still be at this place.
            const int row = list->rowCount() - 1;
            // To the cell typed in (leaving the login's editor).
            gridUsers->setCurrentIndex(list->index(row, r.Typed));
            ASSERT_TRUE(list->setData(list->index(row, r.Typed), r.Text, Qt::EditRole));
            boxes.Boxes.clear();
            move.Run();
            // The move is taken back once it is over.
            QCoreApplication::processEvents();
            EXPECT_EQ(boxes.Texts(), QStringList{r.Message});
            EXPECT_EQ(boxes.Boxes.value(0).Flags, amIconError);
            EXPECT_EQ(users.CurrentGroupKey(), group);
            // The move to a new user would give row + 2 if a second row were added beside the
            // unfinished one.
            ASSERT_EQ(list->rowCount(), row + 1) << "the row stays, and no other";
            EXPECT_EQ(gridUsers->currentIndex(), list->index(row, r.Lacking)) << "current, the cell it lacks";
            EXPECT_EQ(list->index(row, 0).data().toString(), r.Typed == 0 ? r.Text : QString());
            // Rejected is the value a dialog starts with; leaving through "Выход" as a finished
            // dialog would change it.
            EXPECT_EQ(users.result(), int(QDialog::Rejected)) << "the window stays";
            EXPECT_TRUE(stored(QStringLiteral("petrenko")).isEmpty());
            // Esc drops it.
            users.RefreshUsers();
        }
    }
    // The search move left "iv" in the field. It is emptied and the search run again, so the steps
    // below have the administrators' group to move to.
    FindByName<QLineEdit>(&users, QStringLiteral("edUserFilter"))->clear();
    users.DoUserSearch(false);
    ASSERT_TRUE(users.SelectGroup(group));

    // Kept, then given its password: stored, and current.
    users.AddUser();
    const int row = list->rowCount() - 1;
    ASSERT_TRUE(list->setData(list->index(row, 0), QStringLiteral("petrenko"), Qt::EditRole));
    // The same kind of refused move as above; this time the row then gets its password rather than
    // being dropped.
    gridGroups->setCurrentIndex(groups->index(RowOf(groups, AdminsGroupKey), 0));
    QCoreApplication::processEvents();
    ASSERT_EQ(RowOf(list, QStringLiteral("petrenko")), row);
    ASSERT_TRUE(list->setData(list->index(row, 1), QStringLiteral("p-2026"), Qt::EditRole));
    const QStringList key = stored(QStringLiteral("petrenko"));
    ASSERT_EQ(key.size(), 1);
    // Storing gives the row its key, and the new user and its group stay current.
    EXPECT_EQ(users.CurrentUserKey(), key[0]);
    EXPECT_EQ(users.CurrentGroupKey(), group);
}

// A new user with its login and no password is not stored yet: every way
// out of the window (Esc, the window's X) and the navigators' refresh and
// cancel, which read the rows again, ask first. Cancel keeps the row;
// Yes says what it lacks and keeps it, for its password; No drops it.
TEST(AdminUsersWindow, APendingNewUserIsDroppedOnlyWhenTheAdministratorSaysSo)
{
    ScopedLanguage language(QStringLiteral("ru"));
    // Two recorders share the work: this one gets the message about what the row lacks, and the
    // TBoxRecorder made for each answer gets the question and replies to it.
    TRecordedBoxes lacks;
    TTestDatabases dbs;
    QString group, ivanova;
    AddIvanova(dbs, group, ivanova);
    TUsersWindowOn opened(dbs);
    TfmListUsers &users = opened.Window;
    ASSERT_TRUE(users.Open());
    QAbstractItemModel *list = users.UsersModel();
    const auto action = [&](const char *name) { return FindByName<QAction>(&users, QString::fromLatin1(name)); };
    const struct {
        const char *Name;
        // Whether this way hides the window once the answer is No; the navigators' actions leave
        // it open.
        bool Closes;
        std::function<void()> Take;
    } ways[] = {
        {"Esc", true, [&] { QTest::keyClick(&users, Qt::Key_Escape); }},
        {"the window's X", true, [&] { users.close(); }},
        {"the users' refresh", false, [&] { action("NavUsersRefresh")->trigger(); }},
        {"the users' cancel", false, [&] { action("NavUsersCancel")->trigger(); }},
        {"the groups' refresh", false, [&] { action("NavRefresh")->trigger(); }},
        {"the groups' cancel", false, [&] { action("NavCancel")->trigger(); }},
    };
    const QString question = QStringLiteral("Сохранить изменения?");
    const QString lack = QStringLiteral("Введите пароль нового пользователя: без пароля он не сохраняется.");
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Name);
        // Needed in each pass, since a way that closes the window has hidden it by the end of the
        // previous one.
        users.show();
        ASSERT_TRUE(users.SelectGroup(group));
        // Also the index of the row added next, because new rows go to the end.
        const int rows = list->rowCount();
        users.AddUser();
        ProcessEvents();
        ASSERT_EQ(list->rowCount(), rows + 1);
        ASSERT_TRUE(list->setData(list->index(rows, 0), QStringLiteral("petrenko"), Qt::EditRole));
        // The unfinished row is still there, still last, and still has the login that was typed.
        const auto pending = [&] {
            return list->rowCount() == rows + 1 && list->index(rows, 0).data().toString() == QStringLiteral("petrenko");
        };
        // The order matters: Cancel and Yes both leave the row unfinished, so one row serves all
        // three answers, and No, which drops it, has to be last.
        for (const int answer : {IDCANCEL, IDYES, IDNO}) {
            SCOPED_TRACE(answer);
            lacks.Boxes.clear();
            // Made before the way is taken, so that it is in place when the question comes, and
            // replaced in the next round by one with another answer.
            TBoxRecorder answers(answer);
            way.Take();
            ProcessEvents();
            EXPECT_EQ(answers.Texts, QStringList{question}) << "asked first";
            // Yes tries to store the row, which fails for want of a password and gives one
            // message; Cancel and No try nothing and give none.
            EXPECT_EQ(lacks.Texts(), answer == IDYES ? QStringList{lack} : QStringList());
            if (answer == IDNO) {
                EXPECT_EQ(users.isVisible(), !way.Closes);
                EXPECT_EQ(list->rowCount(), rows) << "dropped as asked";
            } else {
                EXPECT_TRUE(users.isVisible()) << "the window stays";
                EXPECT_TRUE(pending()) << "the row stays";
            }
        }
        // After all three answers nothing may have been stored, the attempt under Yes included.
        EXPECT_TRUE(QueryRows(opened.Db, QStringLiteral("SELECT NAMEU FROM USERS WHERE NAMEV = 'petrenko'")).isEmpty());
        users.RefreshUsers();
    }
}
