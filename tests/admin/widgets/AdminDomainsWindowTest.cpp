// The domain half of the users window and its dialog "Домен" on the
// offscreen platform: every refusal of the dialog clicked through it, the
// tools refused while another process is attached, and the kinds of file
// that only the dialog itself knows.
#include "AdminTestSupport.h"
#include "AdminWindowTestSupport.h"
#include "FullDisk.h"
#include "GuiTestSupport.h"
#include "IBSQL.h"
#include "NetTestSupport.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UAdminGlobals.h"
#include "UCreateDatabases.h"
#include "UDomains.h"
#include "UUsersDatabase.h"
#include "UfmAddPrg.h"
#include "UfmListUsers.h"
#include "UfmMain.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Checks the domain tools of the users window and the dialog they open, by reading the recorded
// message boxes and comparing state before and after. DomainRows turns the register into one text
// and FilesUnder a folder tree into one sorted list, so that "nothing changed" becomes a plain
// comparison. Two tests go through the main window and its nested dialogs; the other two build
// TfmAddPrg directly on a TDialogRoot, which supplies a users database and lends its settings to
// the program's globals. The hook from ProjectsDatabaseCreator is shared by the whole process, so
// tests that set it have to mind what they leave in it.
QString DomainRows(TIBDatabase &db)
{
    // A null server or port reads as empty text, so a change between null and empty does not show
    // in the comparison. Both queries are ordered, which makes equal registers give equal texts;
    // the rights from HOSTS follow the domains.
    return QueryRows(db, QStringLiteral("SELECT NAMEU, NAMEW, FILENAME, COALESCE(SERVERIP, ''), COALESCE(PORTIP, ''), "
                                        "DMNTYPE, FLDELETED FROM DOMENF ORDER BY NAMEU"))
               .join(QLatin1Char('\n'))
         + QLatin1Char('\n')
         + QueryRows(db, QStringLiteral("SELECT NAMEU, NAMEW, PRAVA FROM HOSTS ORDER BY NAMEU, NAMEW")).join(QLatin1Char('\n'));
}

// Walks the folder recursively and returns paths relative to it, such as DATA/old.GDP for a file
// one level down. Folders have no entry of their own, so an added empty folder goes unnoticed.
QStringList FilesUnder(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    // Without NoDotAndDotDot the walk would enter the folder itself and its parent and not come to
    // an end.
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &file : FilesUnder(dir.filePath(sub)))
            out << sub + QLatin1Char('/') + file;
    out << dir.entryList(QDir::Files);
    // The subfolders' files come first while the list is built; sorting makes the result
    // independent of the walk.
    out.sort();
    return out;
}

// An unreadable file and an empty one both give empty bytes, so callers compare with text that is
// not empty.
QByteArray FileText(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders as needed and replaces an existing file. A failed open is reported as
// a test failure but leaves this function only; the calling test goes on.
void WriteText(const QString &file, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A data root of its own for the dialog, its users database open, and the
// administrator program's settings pointed at it until the test ends.
struct TDialogRoot {
    // The members are initialised before this body runs, so Saved already holds the settings as
    // they were when the lines below change them.
    TDialogRoot()
    {
        ConnectUsersDatabase(UsersDb, Dbs.Users(), DefaultIBAccount(), Dbs.Root());
        SetProgramFolder(AdminGlobals(), Dbs.Root());
        AdminGlobals().DbUser = DefaultIBUserName;
        AdminGlobals().DbPassword = DefaultIBPassword;
    }
    // Puts the settings back first; after that the members go in reverse order, the connection
    // before the databases it was opened on.
    ~TDialogRoot() { AdminGlobals() = Saved; }
    TDialogRoot(const TDialogRoot &) = delete;
    TDialogRoot &operator=(const TDialogRoot &) = delete;

    // The order of these members matters: Saved has to be copied before the constructor's body
    // alters the globals, and UsersDb has to come after Dbs so that it is destroyed while the
    // database folder still exists.
    const TAdminGlobals Saved = AdminGlobals();
    TTestDatabases Dbs;
    TIBDatabase UsersDb;
};

// Fills the dialog's edits as typed.
void FillDomainDialog(QWidget *dialog, const QString &name, const QString &server, const QString &port, const QString &path)
{
    // setText makes the edit report a changed text, so what the dialog hangs on that signal runs,
    // such as enabling "Применить" once there is a path.
    FindByName<QLineEdit>(dialog, QStringLiteral("edRM"))->setText(name);
    FindByName<QLineEdit>(dialog, QStringLiteral("edServer"))->setText(server);
    FindByName<QLineEdit>(dialog, QStringLiteral("edPort"))->setText(port);
    FindByName<QLineEdit>(dialog, QStringLiteral("edPrgPath"))->setText(path);
}

// Each refusal of "Домен", reached from the window's "Добавить" and
// "Редактировать": its message, the dialog still open, and nothing of the
// register or the data root changed.
TEST(AdminDomainDialog, RefusalsKeepItOpenAndChangeNothing)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    TEchoService service;
    TfmMain window;
    StartAdminWindowServed(window, dbs, service);
    // Set after the window has started. With no creator in place, answering yes to making the
    // absent file ends in "Ошибка создания файла.", which one of the cases expects.
    ProjectsDatabaseCreator() = {};
    const QString data = QDir(dbs.Root()).filePath(QStringLiteral("DATA"));
    // Two real databases that differ in one respect each from an acceptable projects base: this
    // one has the right version, 11, but the wrong marker table, the other has the right marker
    // and version 10. On the normative tab the second is refused for its type, so the type is
    // judged before the version.
    const QString wrongKind = QDir(data).filePath(QStringLiteral("wrongkind.GDP"));
    const QString oldVersion = QDir(data).filePath(QStringLiteral("old.GDP"));
    MakeVersionedDatabase(wrongKind, "USERS", 11);
    MakeVersionedDatabase(oldVersion, "PROJECTS", 10);
    // A port nobody listens on, so that the connection to localhost fails at once with the network
    // error quoted in its case.
    const QString closedPort = QString::number(FreePort());

    // Each case gives the tab and action, the typed fields, the answers to feed to the boxes and
    // the exact messages in order. A bare name is completed from the data folder: "other" becomes
    // DATA/other.GDP. A name already taken and a file already taken give the same message, which
    // quotes the typed path.
    const struct {
        int tab;
        bool edit;
        QString name, server, port, path;
        std::deque<int> answers;
        QStringList messages;
    } cases[] = {
        {0, false, QStringLiteral("  "), {}, {}, QStringLiteral("x"), {}, {QStringLiteral("Ошибка! Имя домена указано неверно.")}},
        {0, false, MainDomainKey, {}, {}, QStringLiteral("other"), {},
         {QStringLiteral("База данных\n") + data + QStringLiteral("/other.GDP\nуже зарегистрирована на сервере.")}},
        {0, false, QStringLiteral("NEW"), {}, {}, dbs.Projects(), {},
         {QStringLiteral("База данных\n") + dbs.Projects() + QStringLiteral("\nуже зарегистрирована на сервере.")}},
        {0, false, QStringLiteral("NEW"), {}, {}, QStringLiteral("//server/share/p.GDP"), {},
         {QStringLiteral("Файл базы данных должен находиться на локальном диске.")}},
        {0, false, QStringLiteral("NEW"), {}, {}, wrongKind, {}, {QStringLiteral("Ошибка типа базы данных.")}},
        {0, false, QStringLiteral("NEW"), {}, {}, oldVersion, {},
         {QStringLiteral("Ошибка версии базы данных.\nТребуемая версия 11\nВерсия подключаемой базы 10")}},
        {0, false, QStringLiteral("NEW"), QStringLiteral("localhost"), closedPort, oldVersion, {},
         {QStringLiteral("Ошибка подключения к базе данных.\nlocalhost/") + closedPort + QLatin1Char(':') + oldVersion
          + QStringLiteral("\nНет связи с сервером базы данных. Проверьте, что сервер базы данных запущен и доступен по "
                           "сети, затем повторите попытку.\nUnable to complete network request to host \"localhost\".\n"
                           "-Failed to establish a connection.")}},
        {0, false, QStringLiteral("NEW"), {}, {}, QStringLiteral("absent"), {amResultNo},
         {data + QStringLiteral("/absent.GDP\nУказанный файл не найден!\nСоздать файл базы проектов?")}},
        {0, false, QStringLiteral("NEW"), {}, {}, QStringLiteral("absent"), {amResultYes},
         {data + QStringLiteral("/absent.GDP\nУказанный файл не найден!\nСоздать файл базы проектов?"),
          QStringLiteral("Ошибка создания файла.")}},
        {0, true, MainDomainKey, {}, {}, oldVersion, {},
         {QStringLiteral("Ошибка версии базы данных.\nТребуемая версия 11\nВерсия подключаемой базы 10")}},
        {1, false, QStringLiteral("NEW"), {}, {}, oldVersion, {}, {QStringLiteral("Ошибка типа базы данных.")}},
        {1, true, NormativeDomainKey, {}, {}, wrongKind, {}, {QStringLiteral("Ошибка типа базы данных.")}},
    };

    WithModal([&] { window.Action(QStringLiteral("actListUser"))->trigger(); },
              [&](QWidget *dialog) {
                  auto *users = dynamic_cast<TfmListUsers *>(dialog);
                  ASSERT_NE(users, nullptr);
                  ASSERT_TRUE(users->SelectGroup(AdminsGroupKey));
                  auto *tabs = FindByName<QTabBar>(dialog, QStringLiteral("tabDomains"));
                  // Both snapshots are taken after the two prepared databases were made, so those
                  // count as part of the unchanged state.
                  const QString before = DomainRows(users->Db());
                  const QStringList filesBefore = FilesUnder(dbs.Root());
                  for (const auto &c : cases) {
                      SCOPED_TRACE((c.name + QLatin1Char(' ') + c.path).toStdString());
                      // The tab decides which kind of domain the action adds or edits, so it is
                      // switched before the action is triggered.
                      tabs->setCurrentIndex(c.tab);
                      boxes.Boxes.clear();
                      // Assigned rather than appended: an answer left unused by one case must not
                      // reach a box of the next.
                      boxes.Answers = c.answers;
                      const char *action = c.edit ? "actDomainEdit" : "actDomainAdd";
                      // The domain dialog is modal over the users window, which is itself open
                      // inside WithModal; the second function runs while both are up.
                      WithModalOver(
                          dialog, [&] { users->DomainTools()->findChild<QAction *>(QString::fromLatin1(action))->trigger(); },
                          [&](QWidget *domain) {
                              // The path is first set empty, which for an edit also clears the one
                              // the dialog was opened with, so that the disabled button can be
                              // seen.
                              FillDomainDialog(domain, c.name, c.server, c.port, QString());
                              auto *ok = FindByName<QPushButton>(domain, QStringLiteral("btOk"));
                              EXPECT_FALSE(ok->isEnabled()) << "no path, no \"Применить\"";
                              FindByName<QLineEdit>(domain, QStringLiteral("edPrgPath"))->setText(c.path);
                              // Clicking a disabled button does nothing, and the missing message
                              // below would then point to the wrong cause.
                              ASSERT_TRUE(ok->isEnabled());
                              ok->click();
                              EXPECT_EQ(boxes.Texts(), c.messages);
                              EXPECT_TRUE(domain->isVisible()) << "the dialog stays open";
                              // The refused dialog is still open and has to be closed before the
                              // next case can open its own.
                              FindByName<QPushButton>(domain, QStringLiteral("btCancel"))->click();
                          });
                  }
                  // Compared once after the loop, so a difference here does not tell which case
                  // made it.
                  EXPECT_EQ(DomainRows(users->Db()), before);
                  EXPECT_EQ(FilesUnder(dbs.Root()), filesBefore) << "no file made, moved or removed";
                  FindByName<QPushButton>(dialog, QStringLiteral("btExit"))->click();
              });
}

// "Проверить", "Сохранить" and "Восстановить" refuse while another process
// holds the domain's database open, before any file is chosen or touched;
// once it has gone they run. "Исключить" only changes the register and is
// not held back.
TEST(AdminDomainTools, RefusedWhileAnotherProcessIsAttached)
{
    // The refusals and results are compared word for word in Russian.
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    TEchoService service;
    TfmMain window;
    StartAdminWindowServed(window, dbs, service);
    QTemporaryDir dir;
    // Lies outside the data root, so the archive saved later does not disturb the comparison of
    // the root's files.
    const QString archive = dir.filePath(QStringLiteral("proj.gbx"));
    const QString spare = QDir(dbs.Root()).filePath(QStringLiteral("DATA/spare.GDP"));
    // A valid projects base, made now but registered only in the last part, where its domain is
    // excluded.
    MakeVersionedDatabase(spare, "PROJECTS", 11);

    WithModal([&] { window.Action(QStringLiteral("actListUser"))->trigger(); },
              [&](QWidget *dialog) {
                  auto *users = dynamic_cast<TfmListUsers *>(dialog);
                  ASSERT_NE(users, nullptr);
                  ASSERT_TRUE(users->SelectGroup(AdminsGroupKey));
                  auto *tabs = FindByName<QTabBar>(dialog, QStringLiteral("tabDomains"));
                  auto action = [&](const char *name) { return users->DomainTools()->findChild<QAction *>(QString::fromLatin1(name)); };
                  int chosen = 0;
                  // Stands in for the file dialog and counts its calls; the count shows whether a
                  // tool refused before or after asking for a file.
                  users->ChooseArchiveFile = [&](bool, const QString &) {
                      ++chosen;
                      return archive;
                  };

                  // The file is the one the other process opens; it has to belong to the domain
                  // that is current on the given tab, or the tool would find nobody attached.
                  const struct {
                      int tab;
                      const char *action;
                      QString file;
                      const char *impossible;
                  } cases[] = {
                      {0, "actDomainCheck", dbs.Projects(), "Проверка базы данных невозможна!"},
                      {0, "actDomainSave", dbs.Projects(), "Сохранение в архив невозможно!"},
                      {0, "actDomainRestore", dbs.Projects(), "Восстановление из архива невозможно!"},
                      {1, "actDomainCheck", dbs.Normative(), "Проверка базы данных невозможна!"},
                  };
                  const QStringList filesBefore = FilesUnder(dbs.Root());
                  for (const auto &c : cases) {
                      SCOPED_TRACE(c.action);
                      tabs->setCurrentIndex(c.tab);
                      QProcess other;
                      other.start(QStringLiteral(ADMIN_ATTACH_HELPER), {c.file});
                      // The helper's first output is the sign that it holds the database.
                      // Triggering the action sooner could run the tool before the attachment
                      // exists.
                      ASSERT_TRUE(other.waitForReadyRead(30000));
                      boxes.Boxes.clear();
                      action(c.action)->trigger();
                      EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("К базе данных подключены пользователи. \n")
                                                           + QString::fromUtf8(c.impossible)});
                      // value(0) gives a default box when none was recorded, so the check fails
                      // instead of reading past the end.
                      EXPECT_EQ(boxes.Boxes.value(0).Flags, amIconWarning);
                      // Closing the helper's input lets it finish; waiting for its end keeps its
                      // attachment from reaching into the next case.
                      other.closeWriteChannel();
                      EXPECT_TRUE(other.waitForFinished(30000));
                  }
                  // Covers the save and restore cases, which would need an archive: both refused
                  // before they asked for one.
                  EXPECT_EQ(chosen, 0) << "no archive asked for";
                  EXPECT_FALSE(QFile::exists(archive));
                  EXPECT_EQ(FilesUnder(dbs.Root()), filesBefore) << "no file made, moved or removed";

                  // Nobody attached: the window's own connections do not count.
                  for (const int tab : {0, 1}) {
                      tabs->setCurrentIndex(tab);
                      boxes.Boxes.clear();
                      action("actDomainCheck")->trigger();
                      EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Проверка завершена. Ошибок не обнаружено.")});
                  }
                  tabs->setCurrentIndex(0);
                  action("actDomainSave")->trigger();
                  // The refused attempts left the count at zero, so one means that this save asked
                  // exactly once.
                  EXPECT_EQ(chosen, 1);
                  EXPECT_TRUE(QFile::exists(archive));

                  // A registered domain removed while its file is held open.
                  const QString key = AddDomain(users->Db(), {QStringLiteral("SPARE"), spare, QString(), QString()}, DomainKindProjects);
                  users->RefreshDomains();
                  // Serves the failure message below, to show what the register held if the row is
                  // not found.
                  const QStringList keys = QueryRows(users->Db(), QStringLiteral("SELECT NAMEU FROM DOMENF WHERE DMNTYPE = 2 ORDER BY NAMEW"));
                  QAbstractItemModel *domains = users->DomainsModel();
                  int row = -1;
                  // Looks the row up by the name shown in the first column, since its position
                  // depends on how the window sorts.
                  for (int r = 0; r < domains->rowCount(); ++r)
                      if (domains->index(r, 0).data().toString() == QLatin1String("SPARE"))
                          row = r;
                  ASSERT_GE(row, 0) << keys.join(QLatin1Char(',')).toStdString();
                  FindByName<QAbstractItemView>(dialog, QStringLiteral("gridDomains"))->setCurrentIndex(domains->index(row, 0));
                  // Makes sure the selection landed on the new domain before the action removes
                  // whatever is current.
                  ASSERT_EQ(users->CurrentDomainKey(), key);
                  QProcess other;
                  other.start(QStringLiteral(ADMIN_ATTACH_HELPER), {spare});
                  ASSERT_TRUE(other.waitForReadyRead(30000));
                  boxes.Boxes.clear();
                  boxes.Answers = {amResultYes};
                  action("actDomainExclude")->trigger();
                  // The question is the sole box: no refusal comes after it although the helper
                  // holds the file open.
                  EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Исключить домен: SPARE ?")});
                  EXPECT_TRUE(QueryRows(users->Db(), QStringLiteral("SELECT NAMEU FROM DOMENF WHERE NAMEU = '%1'").arg(key)).isEmpty());
                  other.closeWriteChannel();
                  EXPECT_TRUE(other.waitForFinished(30000));
                  EXPECT_TRUE(QFile::exists(spare)) << "the file stays";
                  FindByName<QPushButton>(dialog, QStringLiteral("btExit"))->click();
              });
}

// The kinds the window never opens (a normative base ДСТУ, a company base):
// a bare name goes into DATADSTU with GDU, the kind's question is asked and
// the file made; the ДСТУ norms copy brings the search file, an older one
// kept as ".sba".
TEST(AdminDomainDialog, KindsOfTheDstuFolder)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    // Without a main window nothing else would connect the users database or set the folder and
    // account the dialog works with.
    TDialogRoot root;
    TTestDatabases &dbs = root.Dbs;
    TIBDatabase &usersDb = root.UsersDb;
    // Makes a real base from the SQL scripts and the test's normative database. The function
    // refers to this test's databases, so it is removed again at the end, before they are gone.
    ProjectsDatabaseCreator() = [&](const QString &path, const TIBAccount &account) {
        CreateProjectsDatabase(path, DefaultSqlDir(), account, dbs.Normative());
    };
    const QString dstu = QDir(dbs.Root()).filePath(QStringLiteral("DATADSTU"));
    // The two search files have different contents, so the checks after the loop can tell which
    // bytes ended up under which name.
    WriteText(QDir(dstu).filePath(QStringLiteral("NDIDSTU.SRC")), "search of the ДСТУ base");
    WriteText(QDir(dstu).filePath(QStringLiteral("user2.SRC")), "older search");

    // The marker is the table by which the finished file is recognised: BOOK for a normative base,
    // PROJECTS for a company base. The question also differs by kind.
    const struct {
        int kind;
        const char *name;
        const char *question;
        const char *marker;
    } cases[] = {
        {2, "user2", "Создать файл нормативной базы ДСТУ?", "BOOK"},
        {3, "firms", "Создать файл базы проектов ДСТУ?", "PROJECTS"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // For "user2" this gives DATADSTU/user2.GDU. The domain name typed is USER2, while the
        // file keeps the spelling of the path field.
        const QString file = QDir(dstu).filePath(QString::fromUtf8(c.name) + QStringLiteral(".GDU"));
        boxes.Boxes.clear();
        boxes.Answers = {amResultYes};
        TfmAddPrg dialog(usersDb, c.kind, false);
        // Shown without exec, so the click below returns here and the dialog's result can be read
        // at once.
        dialog.show();
        FillDomainDialog(&dialog, QString::fromUtf8(c.name).toUpper(), QString(), QString(), QString::fromUtf8(c.name));
        FindByName<QPushButton>(&dialog, QStringLiteral("btOk"))->click();
        EXPECT_EQ(boxes.Texts(), QStringList{file + QStringLiteral("\nУказанный файл не найден!\n") + QString::fromUtf8(c.question)});
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Path(), file);
        QString error;
        // Opens the new file and looks for the marker, which an empty or wrongly filled file under
        // the right name would not pass.
        EXPECT_TRUE(CheckDatabaseVersion(file, DefaultIBAccount(), QString::fromLatin1(c.marker), error)) << error.toStdString();
    }
    // The new search file took over the name user2.SRC with the bytes of NDIDSTU.SRC, and the
    // bytes it displaced moved to user2.sba.
    EXPECT_EQ(FileText(QDir(dstu).filePath(QStringLiteral("user2.SRC"))), QByteArray("search of the ДСТУ base"));
    EXPECT_EQ(FileText(QDir(dstu).filePath(QStringLiteral("user2.sba"))), QByteArray("older search"));

    // The ДСТУ norms file now exists: accepted by its kind's check alone.
    boxes.Boxes.clear();
    TfmAddPrg again(usersDb, 2, false);
    again.show();
    FillDomainDialog(&again, QStringLiteral("USER2"), QString(), QString(), QStringLiteral("user2"));
    FindByName<QPushButton>(&again, QStringLiteral("btOk"))->click();
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(again.result(), QDialog::Accepted);

    // The creator still refers to this test's databases, which are destroyed when the test
    // returns.
    ProjectsDatabaseCreator() = {};
}

// A normative base made where the disk has room for the base but not for
// its search file: the earlier search file keeps its name and its bytes,
// the half-made base goes, and the message gives the file and the system's
// reason.
TEST(AdminDomainDialog, ASearchFileWithoutRoomKeepsTheEarlierOneAndSaysWhy)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TDialogRoot root;
    // The search file is larger than the room the disk keeps after the base.
    WriteText(QDir(root.Dbs.Root()).filePath(QStringLiteral("SEARCH.GDB")), QByteArray(16 << 20, 's'));

    // The file system holds 32 MiB and the search file written above is 16 MiB. The fill below
    // takes up room so that the base can be made but the copy of the search file cannot be
    // finished.
    TFullFileSystem full(32 << 20);
    // Where such a file system cannot be set up, the test is skipped with the reason instead of
    // failing.
    if (!full.Available())
        GTEST_SKIP() << "no full file system: " << full.Why().toStdString();
    // The search file of a base carries its name with the extension SRC, so this one stands where
    // the copy for norms.GDB has to go.
    ASSERT_TRUE(full.Put(QStringLiteral("norms.SRC"), "earlier search"));
    ASSERT_TRUE(full.Fill(8 << 20));
    const QString file = full.FilePath(QStringLiteral("norms.GDB"));
    const QString searchCopy = full.FilePath(QStringLiteral("norms.SRC"));

    // One answer for the question whether to create the file; the second box reports the failure.
    boxes.Answers = {amResultYes};
    TfmAddPrg dialog(root.UsersDb, 1, false);
    dialog.show();
    FillDomainDialog(&dialog, QStringLiteral("NORMS"), QString(), QString(), file);
    FindByName<QPushButton>(&dialog, QStringLiteral("btOk"))->click();
    // Stops the test unless both boxes are there, since the next line indexes the second.
    ASSERT_EQ(boxes.Texts().size(), 2) << boxes.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.Texts()[1], QStringLiteral("Ошибка создания файла.\nНе удалось записать файл «%1»: %2")
                                    .arg(searchCopy, NoSpaceReason()));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The earlier bytes are found under both names: the ".sba" copy was made before the new search
    // file was attempted, and the failure left norms.SRC with its earlier content.
    EXPECT_EQ(FileText(searchCopy), QByteArray("earlier search"));
    EXPECT_EQ(FileText(full.FilePath(QStringLiteral("norms.sba"))), QByteArray("earlier search"));
    // The complete listing is compared, so a leftover norms.GDB or a partly written file under
    // another name would fail it.
    EXPECT_EQ(full.Entries(), QStringList({QStringLiteral("norms.SRC"), QStringLiteral("norms.sba")}))
        << "the half-made base and its archive are gone";
}

} // namespace
