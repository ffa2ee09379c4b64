// The folder and project commands of the project manager driven as a user
// does: the parameter dialog in its three modes, the folder choice, and
// the window's commands with their questions, on the fixture of two users
// and an administrator.

#include "GuiTestSupport.h"
#include "ManagerProgFixture.h"
#include "UClassKoefficent.h"
#include "UClassNalog.h"
#include "UClassSmeta.h"
#include "UClassUserParams.h"
#include "UManagerProgClip.h"
#include "UManagerProjectModel.h"
#include "UProjectArchive.h"
#include "UProjectSeam.h"
#include "StrUtilsQV.h"
#include "UfmManagerCreateFolder.h"
#include "UfmManagerProg.h"
#include "UfmProjectMove.h"

#include <QFile>
#include <QTemporaryDir>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using TStep = std::function<void(QWidget *)>;

// Runs `open`; each modal window that shows in turn (a dialog, then the
// message box over it, then the dialog asked again...) goes to the next
// step. A window left over, or a step never reached, fails the test.
void WithModals(const std::function<void()> &open, std::vector<TStep> steps)
{
    // A modal window blocks open() in its own event loop, so the steps cannot simply follow the
    // call. A timer fires inside that loop every 5 ms, looks at the active modal window and hands
    // each new one to the next step.
    size_t next = 0;
    // QPointer turns null when its window is destroyed. With plain pointers, a later dialog
    // created at the same address would count as already seen and its step would never run.
    std::vector<QPointer<QWidget>> seen;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *window = QApplication::activeModalWidget();
        const bool known =
            std::any_of(seen.begin(), seen.end(), [window](const QPointer<QWidget> &w) { return w == window; });
        // When a message box closes over a dialog, that dialog becomes the active modal window
        // again; being known, it does not use up a step.
        if (window && window->isVisible() && !known) {
            seen.emplace_back(window);
            // The surplus window is closed after the failure is noted, since open() would
            // otherwise stay blocked in it.
            if (next >= steps.size()) {
                ADD_FAILURE() << "an unexpected window: " << window->metaObject()->className();
                window->close();
                return;
            }
            ProcessEvents();
            steps[next++](window);
            // The limit of 5 seconds runs from the end of the last step, not from the start, so a
            // long chain of windows does not time out as a whole.
            clock.restart();
        } else if (clock.elapsed() > 5000) {
            // Nothing new has shown for 5 seconds: the polling ends and the window still open is
            // closed so that open() can return.
            poll.stop();
            if (window)
                window->close();
        }
    });
    poll.start();
    open();
    poll.stop();
    // Catches the case of too few windows; too many are reported in the timer above. An empty step
    // list therefore states that no window may show.
    EXPECT_EQ(next, steps.size()) << "windows that never showed";
}

// Answers a message box with the given button code. The text pointer is written when the box
// shows, so its target must outlive the WithModals call.
TStep Reply(int answer, QString *text = nullptr)
{
    return [answer, text](QWidget *box) {
        // The text is read before the answer, because the box may be gone once it is answered.
        if (text)
            *text = BoxText(box);
        Answer(box, answer);
    };
}

// Types the name into the parameter dialog and applies it.
TStep NameAndApply(const QString &name)
{
    // The name is captured by value: the step runs later, when the caller's argument may no longer
    // exist.
    return [name](QWidget *dialog) {
        FindByName<QPlainTextEdit>(dialog, "e_FolderName")->setPlainText(name);
        FindByName<QPushButton>(dialog, "btnOK")->click();
    };
}

TStep Cancel()
{
    return [](QWidget *dialog) { FindByName<QPushButton>(dialog, "btnCancel")->click(); };
}

// Lists the items depth first, a parent before its children, whether or not the branches are
// expanded; the expected lists depend on that order.
QStringList TreeTexts(QTreeWidget *tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        out << (*it)->text(0);
    return out;
}

// Chooses the folder of that text in the folder-choice dialog and moves.
TStep MoveTo(const QString &folder, QStringList *offered = nullptr)
{
    return [folder, offered](QWidget *dialog) {
        auto *tree = FindByName<QTreeWidget>(dialog, "tvFolders");
        // The list is taken before the selection changes, so a test can check which folders were
        // offered as well as where the move went.
        if (offered)
            *offered = TreeTexts(tree);
        // If two folders share the text, the last one wins; if none has it, the dialog's own
        // selection stays and OK moves there. Tests should name a folder that exists once.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == folder)
                tree->setCurrentItem(*it);
        FindByName<QPushButton>(dialog, "btnOk")->click();
    };
}

// Acts as user 10 on the fixture's database, with the clipboard replaced by a byte array. Tests
// open a window on a folder through Window, trigger its actions through Run with the steps for the
// windows that follow, and check the result in the tables and in the window's own state.
class ManagerProgCommandsTest : public ManagerProgFixture {
protected:
    ManagerProgCommandsTest() : data(dm.DBProj, User(10))
    {
        CurUser().UCode = 10;
        CurUser().Name = QStringLiteral("Иванов");
        // Copy and paste go through the clip member, so the tests neither read nor overwrite the
        // desktop's clipboard.
        ProjectSeam().PutProjectClip = [this](const QByteArray &bytes) { clip = bytes; };
        ProjectSeam().GetProjectClip = [this] { return clip; };
    }
    // The lambdas capture this fixture, so they must be taken out before it is destroyed. The last
    // three hooks are set by single tests and cleared here so that the next test does not inherit
    // them.
    ~ManagerProgCommandsTest() override
    {
        ProjectSeam().PutProjectClip = nullptr;
        ProjectSeam().GetProjectClip = nullptr;
        ProjectSeam().IndexKoefDlg = nullptr;
        ProjectSeam().ChooseOrganisation = nullptr;
        ProjectSeam().StadiiDlg = nullptr;
    }

    // Opens the window's data on the given folder. The GUID is set before LoadFolders, because the
    // loading is what selects the project; an empty one asks for no particular project.
    std::unique_ptr<TfmManagerProg> Window(int folder, const QString &guid = {})
    {
        auto w = std::make_unique<TfmManagerProg>(nullptr, data, nullptr, folder);
        w->SearchProjectGuid = guid;
        w->LoadFolders();
        return w;
    }
    // Triggers the action as a menu would: a disabled action does nothing when triggered, so an
    // empty step list on one checks that no dialog comes up.
    static void Run(TfmManagerProg &w, const char *action, std::vector<TStep> steps)
    {
        QAction *a = w.Action(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        WithModals([a] { a->trigger(); }, std::move(steps));
    }
    // Reads the names through the model attached to the grid, in the order of its rows, so a stale
    // list or a changed sort order shows up here.
    static QStringList Rows(TfmManagerProg &w)
    {
        auto *grid = w.findChild<QTableView *>("dxManager");
        QStringList out;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            out << grid->model()->index(row, TManagerProjectModel::colName).data().toString();
        return out;
    }

    TManagerProgData data;
    // Keeps the bytes of the last copy or cut, so they can be pasted more than once; empty until
    // then.
    QByteArray clip;
};

// --- The parameter dialog.

TEST_F(ManagerProgCommandsTest, FolderModeAsksTheNameOnlyAndNormalisesIt)
{
    TfmManagerCreateFolder dialog(nullptr, TfmManagerCreateFolder::ModeFolder, "Создание папки",
                                  "Введите наименование новой папки");
    // The dialog is shown without blocking, so the test can look at it directly and WithModals
    // sees just the message box.
    dialog.show();
    ProcessEvents();
    EXPECT_EQ(dialog.windowTitle(), "Создание папки");
    EXPECT_EQ(FindByName<QLabel>(&dialog, "Label1")->text(), "Введите наименование новой папки");
    EXPECT_FALSE(FindByName<QWidget>(&dialog, "e_numproj")->isVisible());
    EXPECT_EQ(FindByName<QTabWidget>(&dialog, "PageControl1")->count(), 1);
    EXPECT_FALSE(FindByName<QWidget>(&dialog, "E_Zakazchik")->isVisible());
    EXPECT_FALSE(FindByName<QWidget>(&dialog, "chbox_OpenAfterCreate")->isVisible());

    // An empty name keeps the dialog open.
    QString shown;
    WithModals([&] { FindByName<QPushButton>(&dialog, "btnOK")->click(); }, {Reply(IDOK, &shown)});
    EXPECT_EQ(shown, "Введите имя папки");
    EXPECT_FALSE(dialog.Apply);
    EXPECT_TRUE(dialog.isVisible());

    FindByName<QPlainTextEdit>(&dialog, "e_FolderName")->setPlainText("  Мост 'Южный'_%2  ");
    FindByName<QPushButton>(&dialog, "btnOK")->click();
    EXPECT_TRUE(dialog.Apply);
    // The outer spaces are trimmed, the apostrophes become backticks, and '_' and '%' each become
    // a space, which leaves two spaces before the 2.
    EXPECT_EQ(dialog.FolderName(), "Мост `Южный`  2");
}

// Gives the project dialog a project and a record that live as long as the test, so several
// dialogs can be opened on the same pair and their effects compared.
class ManagerProgProjectDialogTest : public ManagerProgCommandsTest {
protected:
    ManagerProgProjectDialogTest()
    {
        // Starts from tax entry 0, so that choosing entry 1 later is a real change.
        project.Nalogs->SetCurrentIndex(0);
        record.Name = QStringLiteral("Мост");
        record.Num = 5;
        // A customer is set from the start so that a test can see it cleared.
        record.ZakazchikIDOrg = 7;
        record.Zakazchik = QStringLiteral("Заказчик");
    }
    std::unique_ptr<TfmManagerCreateFolder> Dialog(int mode, int flag)
    {
        auto d = std::make_unique<TfmManagerCreateFolder>(nullptr, mode, "Создание проекта",
                                                          "Введите наименование проекта", &project, &record, &project,
                                                          flag);
        d->show();
        ProcessEvents();
        return d;
    }
    TCollSmetaDocument project;
    CDataProject record;
};

TEST_F(ManagerProgProjectDialogTest, CreationProposesTheNextNumberAndTheFlagGuardsTheMethod)
{
    // Flag 1 leaves the calculation method, the index coefficients and the stages open to change;
    // flag 0 below locks them and shows the warning.
    auto d = Dialog(TfmManagerCreateFolder::ModeCreateProject, 1);
    // The largest number of the fixture is 300.
    EXPECT_EQ(FindByName<QLineEdit>(d.get(), "e_numproj")->text(), "301");
    EXPECT_TRUE(FindByName<QLineEdit>(d.get(), "e_numproj")->isReadOnly());
    EXPECT_EQ(FindByName<QLineEdit>(d.get(), "e_shifrproj")->text(), "301");
    EXPECT_TRUE(FindByName<QWidget>(d.get(), "chbox_OpenAfterCreate")->isVisible());
    for (const char *name : {"cbRashetOss", "btnIndexKoef", "btnStadii"})
        EXPECT_TRUE(FindByName<QWidget>(d.get(), name)->isEnabled()) << name;
    // isHidden asks whether the label itself was hidden, whereas isVisible would also be false
    // when a parent is not showing.
    EXPECT_TRUE(FindByName<QWidget>(d.get(), "lbWarning")->isHidden());

    auto properties = Dialog(TfmManagerCreateFolder::ModeProjectProperties, 0);
    for (const char *name : {"cbRashetOss", "btnIndexKoef", "btnStadii"})
        EXPECT_FALSE(FindByName<QWidget>(properties.get(), name)->isEnabled()) << name;
    EXPECT_FALSE(FindByName<QWidget>(properties.get(), "lbWarning")->isHidden());
    EXPECT_FALSE(FindByName<QWidget>(properties.get(), "chbox_OpenAfterCreate")->isVisible());
    // This second dialog shares the record with the first and is closed without OK, so the first
    // one still starts from unchanged data.
    properties->close();

    // A method chosen differs from the record's: it is handed back as a change.
    FindByName<QComboBox>(d.get(), "cbRashetOss")->setCurrentIndex(5);
    FindByName<QLineEdit>(d.get(), "e_shifrproj")->setText("Ш-301");
    FindByName<QPushButton>(d.get(), "btnOK")->click();
    EXPECT_TRUE(d->Apply);
    EXPECT_EQ(d->Num(), 301);
    // The record came in with number 5; applying the creation dialog overwrites it with the
    // proposed 301, while the name it brought along stays.
    EXPECT_EQ(record.Num, 301);
    EXPECT_EQ(record.Shifr, "Ш-301");
    EXPECT_EQ(record.Name, "Мост");
    EXPECT_EQ(record.RaschOSS, 5);
    EXPECT_TRUE(record.RaschOssChange);
}

TEST_F(ManagerProgProjectDialogTest, ChoicesReachTheProjectOnlyOnApply)
{
    TCollSmetaStadii *stages = project.get_Stadii();
    ASSERT_NE(stages, nullptr);
    const int stage = project.get_StadSmetaID();
    // Picks a stage other than the current one, 2 when it is 1 and otherwise 1, so the later
    // comparison cannot pass by chance.
    const int newStage = stage == 1 ? 2 : 1;
    // The three hooks answer at once in place of the real dialogs, returning true as if the user
    // had confirmed; no modal window appears for them.
    ProjectSeam().StadiiDlg = [newStage](QWidget *, TSmetaDocument *, TCollSmetaDocument &, int &id, int) {
        id = newStage;
        return true;
    };
    ProjectSeam().IndexKoefDlg = [](QWidget *, TCollKoefficent &list, int, QString &name) {
        // The list is emptied through the reference received. The project's count must not change
        // yet, so the dialog has to pass a list of its own and not the project's.
        list.Clear();
        name = QStringLiteral("Индексы 2025");
        return true;
    };
    ProjectSeam().ChooseOrganisation = [](QWidget *, int current, int &chosen, QString &name) {
        // The record has no organisation in the field being chosen, which reaches the hook as -1.
        EXPECT_EQ(current, -1);
        chosen = 42;
        name = QStringLiteral("ТОВ Проект");
        return true;
    };
    // The starting values are taken before the loop, since the first pass must leave them as they
    // are and the second is compared with them too.
    const int koefCount = project.KoefVZ->GetCount();
    const int nalog = project.Nalogs->GetCurrentIndex();

    // Cancel goes first: if it changed the project, the checks before the buttons in the second
    // pass would fail. With the order reversed, the applied values would already differ from the
    // starting ones.
    for (bool apply : {false, true}) {
        auto d = Dialog(TfmManagerCreateFolder::ModeProjectProperties, 1);
        auto *taxes = FindByName<QComboBox>(d.get(), "cbox_nalog");
        ASSERT_GT(taxes->count(), 1);
        taxes->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the
        // signal is sent by hand to make the dialog react.
        emit taxes->activated(1);
        FindByName<QToolButton>(d.get(), "btnIndexKoef")->click();
        EXPECT_EQ(FindByName<QLineEdit>(d.get(), "e_IndexKoef")->text(), "Индексы 2025");
        // Changing the stage brings up a question, which is answered with Yes so that the choice
        // goes through.
        WithModals([&] { FindByName<QToolButton>(d.get(), "btnStadii")->click(); }, {Reply(IDYES)});
        // The customer is cleared, the expert chosen.
        FindByName<QToolButton>(d.get(), "btnZakazchikDel")->click();
        FindByName<QToolButton>(d.get(), "btnPodrjadchikIzyskAdd")->click();
        // Nothing reached the project yet.
        EXPECT_EQ(project.Nalogs->GetCurrentIndex(), nalog);
        // The stage, the coefficients and the tax are still the project's old ones although the
        // dialog already shows the new choices.
        EXPECT_EQ(project.KoefVZ->GetCount(), koefCount);
        EXPECT_EQ(project.get_StadSmetaID(), stage);
        FindByName<QPushButton>(d.get(), apply ? "btnOK" : "btnCancel")->click();
        EXPECT_EQ(d->Apply, apply);
    }
    EXPECT_EQ(project.Nalogs->GetCurrentIndex(), 1);
    EXPECT_EQ(project.KoefVZ->GetCount(), 0);
    EXPECT_EQ(project.get_StadSmetaID(), newStage);
    EXPECT_EQ(project.get_KoefIndexDiscr(), "Индексы 2025");
    // A cleared organisation is stored as -1 with an empty name; 7 was there before.
    EXPECT_EQ(record.ZakazchikIDOrg, -1);
    EXPECT_EQ(record.Zakazchik, "");
    EXPECT_EQ(record.PodrjadchikIzyskIDOrg, 42);
    EXPECT_EQ(record.PodrjadchikIzysk, "ТОВ Проект");
}

// --- The folder choice.

TEST_F(ManagerProgCommandsTest, FolderChoiceLeavesOutTheMovedSubtreeAndTheBin)
{
    TfmProjectMove dialog(nullptr, data, QStringLiteral("Мост\nОпора"), QString());
    // Excludes folder 41 and preselects folder 50. The tree must then lack 41 with everything
    // below it, and the bin as well, since a folder cannot move into itself.
    dialog.FFolderExclude = 41;
    dialog.FFolderDestCode = 50;
    dialog.show();
    ProcessEvents();
    auto *tree = FindByName<QTreeWidget>(&dialog, "tvFolders");
    EXPECT_EQ(TreeTexts(tree), QStringList({"Проекты - Иванов", "Дороги", "Общие проекты", "Школы"}));
    EXPECT_EQ(tree->currentItem()->text(0), "Школы");
    EXPECT_EQ(FindByName<QLineEdit>(&dialog, "e_ProjName")->text(), "Мост\nОпора");

    // A folder created on the way is selected at once, owned as its parent.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == "Дороги")
            tree->setCurrentItem(*it);
    // The new folder goes under the selected one, so the loop above first puts the selection on
    // folder 40.
    WithModals([&] { FindByName<QPushButton>(&dialog, "btnCreateFolder")->click(); }, {NameAndApply("Тоннели")});
    EXPECT_EQ(tree->currentItem()->text(0), "Тоннели");
    EXPECT_EQ(dialog.FFolderDestName, "Тоннели");
    // Parent 40 and owner 10 show that the folder was stored under the selected one and took over
    // its owner, not just added to the tree.
    EXPECT_EQ(One(QStringLiteral("select CODEPAR, OWNERCODE from FOLDERS where CODESELF = %1").arg(dialog.FFolderDestCode)),
              "40|10");
}

// --- The window's commands.

TEST_F(ManagerProgCommandsTest, CommandsFollowTheKindOfTheSelectedNode)
{
    // Each row names a starting folder and the commands it must enable: the private root 11, an
    // ordinary folder 40, the common root 30, the bin 12 and the recent projects. The common root
    // differs from the private one by allowing a rename.
    struct Case {
        int folder;
        QStringList enabled;
    } cases[] = {
        {11, {"actFolderCreate", "actProjectCreate", "actPaste", "actProjectModify", "actProjectDelete",
              "actProjectMove"}},
        {40, {"actFolderCreate", "actFolderMove", "actFolderDelete", "actFolderRename", "actProjectCreate",
              "actPaste", "actProjectModify", "actProjectDelete", "actProjectMove"}},
        {30, {"actFolderCreate", "actFolderRename", "actProjectCreate", "actPaste", "actProjectModify",
              "actProjectDelete", "actProjectMove"}},
        {12, {"actProjectModify", "actProjectDelete", "actProjectRecover"}},
        {FolderRecentProjects, {"actProjectMove"}},
    };
    // Names in this list that a case leaves out must be disabled there. A new command is covered
    // only when it is added here and to the cases that allow it.
    const QStringList all = {"actFolderCreate", "actFolderMove",    "actFolderDelete",  "actFolderRename",
                             "actFolderRecover", "actProjectCreate", "actPaste",         "actProjectModify",
                             "actProjectDelete", "actProjectMove",   "actProjectRecover"};
    for (const Case &c : cases) {
        // A new window for each case, so no enabled state carries over from the folder before.
        auto w = Window(c.folder);
        for (const QString &name : all)
            EXPECT_EQ(w->Action(name)->isEnabled(), c.enabled.contains(name)) << c.folder << " " << name.toStdString();
        // This command is checked for visibility and not for being enabled: it shows in the bin
        // and disappears elsewhere.
        EXPECT_EQ(w->Action("actTrashClear")->isVisible(), c.folder == 12) << c.folder;
    }
}

TEST_F(ManagerProgCommandsTest, CreateFolderRefusesASiblingOfTheSameName)
{
    auto w = Window(11);
    QString error;
    // The refused name leads to three windows in turn: the dialog, the error, and the dialog asked
    // again, which accepts the second name.
    Run(*w, "actFolderCreate", {NameAndApply("Дороги"), Reply(IDOK, &error), NameAndApply("Тоннели")});
    EXPECT_EQ(error, "В данной папке уже содержится папка с именем Дороги. Введите другое имя папки.");
    EXPECT_EQ(w->CurrentFolder()->CodePar, 11);
    // The folder takes owner 10 from its parent.
    EXPECT_EQ(One(QStringLiteral("select NAME, OWNERCODE, MODE from FOLDERS where CODESELF = %1")
                      .arg(w->CurrentFolder()->CodeSelf)),
              "Тоннели|10|0");

    // A cancelled dialog creates nothing; the bin takes no folder.
    Run(*w, "actFolderCreate", {Cancel()});
    // The two are the existing folder 40 and the one created above; the cancelled dialog added no
    // third.
    EXPECT_EQ(One("select count(*) from FOLDERS where CODEPAR = 11"), "2");
    auto bin = Window(12);
    // The action is disabled in the bin, so triggering it opens nothing.
    Run(*bin, "actFolderCreate", {});
    EXPECT_EQ(One("select count(*) from FOLDERS where CODEPAR = 12"), "0");
}

TEST_F(ManagerProgCommandsTest, FolderGoesToTheBinAndComesBack)
{
    // Folder 41 holds project A2, and its subfolder 42 holds A3, so the deletion can be followed
    // on two levels.
    auto w = Window(41);
    QString question;
    Run(*w, "actFolderDelete", {Reply(IDYES, &question)});
    EXPECT_TRUE(question.endsWith("Вы действительно хотите удалить выбранную папку в корзину?"));
    // The folder itself hangs under the bin with its mark set. Its direct projects are marked too,
    // while those in subfolders get their state from the folder above them.
    EXPECT_EQ(One("select CODEPAR, ISDEL from FOLDERS where CODESELF = 41"), "12|1");
    EXPECT_EQ(One("select ISDEL from PROJECTS where GUID = 'A2'"), "1");
    EXPECT_EQ(One("select ISDEL from PROJECTS where GUID = 'A3'"), "0"); // deeper: unmarked
    // The window stays on the same folder at its new place, and its type changes to that of the
    // bin, which is what enables the recover command.
    EXPECT_EQ(w->CurrentFolder()->CodeSelf, 41);
    EXPECT_EQ(w->CurFolderType, FolderRecycled);
    EXPECT_TRUE(w->Action("actFolderRecover")->isEnabled());

    QStringList offered;
    // Recovery asks for a destination instead of returning the folder to its old parent, so the
    // folder ends under 50. The bin must not be among the choices.
    Run(*w, "actFolderRecover", {MoveTo("Школы", &offered)});
    EXPECT_FALSE(offered.contains("Корзина"));
    EXPECT_EQ(One("select CODEPAR, ISDEL from FOLDERS where CODESELF = 41"), "50|0");
    EXPECT_EQ(One("select ISDEL from PROJECTS where GUID = 'A2'"), "0");
    EXPECT_EQ(w->CurrentFolder()->CodeSelf, 41);
    EXPECT_EQ(w->CurFolderType, 3);

    // Deleted inside the bin, it goes with its subtree.
    Run(*w, "actFolderDelete", {Reply(IDYES)});
    Run(*w, "actFolderDelete", {Reply(IDYES, &question)});
    EXPECT_EQ(question, "При удалении папки, все проекты, которые она содержит будут удалены. Вы действительно "
                        "хотите удалить выбранную папку?");
    // Subfolder 42 and its project A3 must go as well, although A3 never carried a mark of its
    // own.
    EXPECT_EQ(One("select count(*) from FOLDERS where CODESELF in (41, 42)"), "0");
    EXPECT_EQ(One("select count(*) from PROJECTS where GUID in ('A2', 'A3')"), "0");
}

TEST_F(ManagerProgCommandsTest, FolderRenamedInTheTreeOrThroughTheDialog)
{
    auto w = Window(40);
    auto *tree = w->findChild<QTreeWidget *>("tvFolders");
    // Changing the item's text has the effect of editing it in the tree: the name is trimmed and
    // its apostrophes replaced before it is stored, and the tree then shows the stored form.
    tree->currentItem()->setText(0, "  Дороги 'новые' ");
    EXPECT_EQ(One("select NAME from FOLDERS where CODESELF = 40"), "Дороги `новые`");
    EXPECT_EQ(tree->currentItem()->text(0), "Дороги `новые`");
    // Roots are not edited in place.
    EXPECT_FALSE(tree->topLevelItem(0)->flags() & Qt::ItemIsEditable);

    Run(*w, "actFolderRename", {NameAndApply("Автодороги")});
    EXPECT_EQ(One("select NAME from FOLDERS where CODESELF = 40"), "Автодороги");
    EXPECT_EQ(w->CurrentFolder()->CodeSelf, 40);

    // The common root may be renamed, the private root and the bin may not.
    auto root = Window(11);
    QString info;
    // The slot is called directly because the action is disabled on the private root; this reaches
    // the check that the slot makes itself.
    WithModals([&] { root->actFolderRenameExecute(); }, {Reply(IDOK, &info)});
    EXPECT_EQ(info, "Вы выбрали служебную папку, редактирование наименования недоступно.");
    auto common = Window(30);
    Run(*common, "actFolderRename", {NameAndApply("Общие")});
    EXPECT_EQ(One("select NAME from FOLDERS where CODESELF = 30"), "Общие");
}

TEST_F(ManagerProgCommandsTest, FolderMovesWithItsSubtreeToTheNewOwner)
{
    auto w = Window(40);
    QStringList offered;
    // The moved folder and those below it must not be offered, or the tree could be closed into a
    // loop.
    Run(*w, "actFolderMove", {MoveTo("Школы", &offered)});
    EXPECT_FALSE(offered.contains("Мосты"));
    EXPECT_FALSE(offered.contains("Дороги"));
    EXPECT_EQ(One("select CODEPAR, OWNERCODE from FOLDERS where CODESELF = 40"), "50|-1");
    // Folder 42 lies two levels below the moved one; it must also take the owner -1 of the
    // destination, or part of the tree would stay with the old user.
    EXPECT_EQ(One("select OWNERCODE from FOLDERS where CODESELF = 42"), "-1");
    EXPECT_EQ(w->CurrentFolder()->CodeSelf, 40);
}

TEST_F(ManagerProgCommandsTest, ProjectsGoToTheBinReturnAndAreDeleted)
{
    auto w = Window(40, "A1");
    QString question;
    Run(*w, "actProjectDelete", {Reply(IDYES, &question)});
    EXPECT_EQ(question, "Вы действительно хотите отправить в корзину все выбранные проекты ?");
    EXPECT_EQ(One("select CODEPAR, ISDEL from PROJECTS where GUID = 'A1'"), "12|1");
    // A1 was the only project in folder 40, so the grid must be empty after the command without
    // the window being reopened.
    EXPECT_TRUE(Rows(*w).isEmpty());

    auto bin = Window(12, "A1");
    EXPECT_EQ(Rows(*bin), QStringList({"Мост через реку"}));
    // The destination is folder 41; the window then leaves the bin and follows the project there,
    // keeping it selected.
    Run(*bin, "actProjectRecover", {MoveTo("Мосты")});
    EXPECT_EQ(One("select CODEPAR, ISDEL from PROJECTS where GUID = 'A1'"), "41|0");
    EXPECT_EQ(bin->CurrentFolder()->CodeSelf, 41);
    EXPECT_EQ(bin->CurrentProject()->Guid, "A1");

    // The window now stands in folder 41, so this deletion goes to the bin again. Only the one
    // made from the new window on the bin erases the project, with its own question.
    Run(*bin, "actProjectDelete", {Reply(IDYES)});
    auto again = Window(12, "A1");
    Run(*again, "actProjectDelete", {Reply(IDYES, &question)});
    EXPECT_EQ(question, "Вы действительно хотите удалить все выбранные проекты ?");
    EXPECT_EQ(One("select count(*) from PROJECTS where GUID = 'A1'"), "0");
    // The rows that depend on the project must go with it, as nothing would lead to them once the
    // project row is gone.
    EXPECT_EQ(One("select count(*) from DOCUMENTS where PARENT = 'A1'"), "0");
    EXPECT_EQ(One("select count(*) from PROJECTREPORT where PROJECTID = 'A1'"), "0");
}

TEST_F(ManagerProgCommandsTest, CopyPastedTwiceGivesTwoCopiesAndCutMovesTheProject)
{
    Folder(43, 40, "Мосты-2", 10);
    // A whole stored project is needed here, since a copy carries the project's content and not
    // just its row.
    StoredProject("R1", 43, 9, "Мост");
    auto w = Window(43, "R1");
    w->Action("actCopy")->trigger();
    ASSERT_FALSE(clip.isEmpty());

    // The clipboard keeps its bytes after a paste, so two pastes from one copy must give two
    // separate projects.
    w->SelectedFolder(41);
    w->Action("actPaste")->trigger();
    w->Action("actPaste")->trigger();
    EXPECT_EQ(Rows(*w), QStringList({"Копия - Мост", "Копия - Мост", "Опора"}));
    EXPECT_EQ(Rows(*w).size(), 3);
    // The fixture's largest number is 300, so the copies get 301 and 302 and not 10 after the
    // source's 9; two distinct GUIDs show that neither overwrote the other.
    EXPECT_EQ(One("select min(NUM), max(NUM), count(distinct GUID) from PROJECTS where NAME = 'Копия - Мост'"),
              "301|302|2");

    // Not into the bin: the command is disabled there, and refuses anyway.
    w->SelectedFolder(12);
    EXPECT_FALSE(w->Action("actPaste")->isEnabled());
    QString error;
    // The method is called directly to get past the disabled action and reach its own refusal.
    WithModals([&] { w->PasteSMT(); }, {Reply(IDOK, &error)});
    EXPECT_EQ(error, "Ошибка. Невозможно произвести вставку проекта в корзину.");

    // A cut keeps number and name and removes the source once pasted.
    w->SelectedFolder(43);
    // The cut asks first and changes nothing in the tables yet as far as this test relies on: the
    // source's removal is checked after the paste.
    Run(*w, "actCut", {Reply(IDYES)});
    w->SelectedFolder(50);
    w->Action("actPaste")->trigger();
    EXPECT_EQ(One("select NUM, NAME from PROJECTS where CODEPAR = 50 and NAME = 'Мост'"), "9|Мост");
    EXPECT_EQ(One("select count(*) from PROJECTS where GUID = 'R1'"), "0");
    // After the paste the window stands on the target folder with the new project selected. It has
    // to be found by name here, since its GUID is no longer R1.
    EXPECT_EQ(w->CurrentFolder()->CodeSelf, 50);
    EXPECT_EQ(w->CurrentProject()->Name, "Мост");
}

// Creating a project needs the project kinds and the normative database open besides the projects
// database, so these tests have a fixture of their own.
class ManagerProgCreateProjectTest : public ManagerProgCommandsTest {
protected:
    ManagerProgCreateProjectTest()
    {
        PrepareProjectKinds();
        dm.DB.SetDatabaseName(Dbs.Normative());
        dm.DB.SetAccount(DefaultIBAccount());
        dm.DB.Open();
    }
};

TEST_F(ManagerProgCreateProjectTest, CreatedProjectIsStoredWholeAndOpenedWhenAsked)
{
    auto w = Window(50);
    Run(*w, "actProjectCreate", {[](QWidget *dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Создание проекта");
            // The spaces around the name are there on purpose: the stored name is expected without
            // them.
            FindByName<QPlainTextEdit>(dialog, "e_FolderName")->setPlainText(" Школа №2 ");
            FindByName<QLineEdit>(dialog, "e_shifrproj")->setText("Ш-2");
            // This box is what makes Apply() true after the command and lets the caller pick up
            // the new project through ProjectGUID().
            FindByName<QCheckBox>(dialog, "chbox_OpenAfterCreate")->setChecked(true);
            FindByName<QPushButton>(dialog, "btnOK")->click();
        }});
    ASSERT_TRUE(w->Apply());
    const QString guid = w->ProjectGUID();
    // Number 301 follows the fixture's largest, 300, and the owner's name is the one set for the
    // current user in the fixture.
    EXPECT_EQ(One(QStringLiteral("select CODEPAR, NUM, NAME, SHIFR, OWNERNAME from PROJECTS where GUID = '%1'").arg(guid)),
              "50|301|Школа №2|Ш-2|Иванов");
    // The project also has a document row under its own GUID with TYPEDOC -1; the row in PROJECTS
    // alone would not make it a stored project.
    EXPECT_EQ(One(QStringLiteral("select count(*) from DOCUMENTS where GUID = '%1' and TYPEDOC = -1").arg(guid)), "1");
    EXPECT_EQ(StoredName(guid), "Школа №2");
}

TEST_F(ManagerProgCreateProjectTest, FailedCreationLeavesNoRowAndIsShown)
{
    Exec("create exception E_NO 'refused'");
    // Every insert into DOCUMENTS is refused, so creation fails once it comes to the project's
    // content, and a PROJECTS row written before that must not remain.
    Exec("create trigger T_NO for DOCUMENTS before insert as begin exception E_NO; end");
    auto w = Window(50);
    QString error;
    Run(*w, "actProjectCreate", {NameAndApply("Школа №2"), Reply(IDOK, &error)});
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(w->Apply());
    EXPECT_EQ(One("select count(*) from PROJECTS where NAME = 'Школа №2'"), "0");
}

TEST_F(ManagerProgCommandsTest, PropertiesStoreTheNewNameInRowAndProject)
{
    Folder(43, 40, "Мосты-2", 10);
    StoredProject("R1", 43, 9, "Мост");
    auto w = Window(43, "R1");
    // The name lives both in the PROJECTS row and in the stored project, so the new one is checked
    // in both places and in the grid, which must refresh by itself.
    Run(*w, "actProjectModify", {[](QWidget *dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Свойства проекта");
            EXPECT_EQ(FindByName<QPlainTextEdit>(dialog, "e_FolderName")->toPlainText(), "Мост");
            EXPECT_EQ(FindByName<QLineEdit>(dialog, "e_numproj")->text(), "9");
            FindByName<QPlainTextEdit>(dialog, "e_FolderName")->setPlainText("Мост через залив");
            FindByName<QPushButton>(dialog, "btnOK")->click();
        }});
    EXPECT_EQ(One("select NAME from PROJECTS where GUID = 'R1'"), "Мост через залив");
    EXPECT_EQ(StoredName("R1"), "Мост через залив");
    EXPECT_EQ(Rows(*w), QStringList({"Мост через залив"}));
}

// --- Project archives.

class ManagerProgArchiveTest : public ManagerProgCommandsTest {
protected:
    ManagerProgArchiveTest()
    {
        // Replaces the file dialog: it notes whether a save or an open was asked, the name
        // proposed and the filter, and returns Chosen. A test must set Chosen before it runs a
        // command.
        ProjectSeam().ArchiveFileDialog = [this](QWidget *, bool save, const QString &, const QString &name,
                                                 const QString &filter) {
            Asked << (save ? "save:" : "open:") + name;
            Filter = filter;
            return Chosen;
        };
    }
    // The hook captures members of this class, so it is removed here, before they are destroyed
    // and the base destructor runs.
    ~ManagerProgArchiveTest() override { ProjectSeam().ArchiveFileDialog = nullptr; }

    // Archives are written to a temporary directory, which is deleted together with the fixture.
    QTemporaryDir Dir;
    QString Chosen;
    QStringList Asked;
    QString Filter;
};

TEST_F(ManagerProgArchiveTest, ProjectGoesToAnArchiveAndComesBackIntoAChosenFolder)
{
    // The slash and the colon cannot stand in a file name everywhere, so this name tests the
    // conversion of the proposed file name.
    StoredProject("R1", 40, 112, "Мост / через: реку");
    auto w = Window(40, "R1");
    Chosen = Dir.filePath("мост");
    QString shown;
    Run(*w, "actArhivSave", {Reply(IDOK, &shown)});
    EXPECT_EQ(shown, "Проект успешно сохранен в архив");
    // The proposal is made of the number, an underscore and the name, then converted as a whole.
    EXPECT_EQ(Asked, QStringList{"save:" + MakeFileNameFromString("112_Мост / через: реку")});
    EXPECT_EQ(Filter, "Проекты (*.spr)|*.spr|Все файлы|*.*");
    // The chosen path had no extension, so ".spr" was added to it.
    ASSERT_TRUE(QFile::exists(Dir.filePath("мост.spr")));
    // A name that ends with ".spr" takes no second extension.
    Chosen = Dir.filePath("второй.spr");
    Run(*w, "actProjectSaveArhiv", {Reply(IDOK)});
    EXPECT_TRUE(QFile::exists(Dir.filePath("второй.spr")));
    EXPECT_FALSE(QFile::exists(Dir.filePath("второй.spr.spr")));

    Chosen = Dir.filePath("мост.spr");
    Run(*w, "actArhivLoad", {MoveTo("Школы"), Reply(IDOK, &shown)});
    EXPECT_EQ(shown, "Архив проектов загружен!");
    // The slash and the colon are back, as the name is read from the archive and not from the file
    // name.
    EXPECT_EQ(One("select count(*) from PROJECTS where CODEPAR = 50 and NAME = 'Мост / через: реку'"), "1");
    EXPECT_EQ(w->SearchFolderCode, 50);
    ASSERT_NE(w->CurrentFolder(), nullptr);
    EXPECT_EQ(w->CurrentFolder()->CodeSelf, 50);
    // The list is sorted because the test is about which projects are there, not about their order
    // in the grid.
    QStringList listed = Rows(*w);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Мост / через: реку", "школа №1"}));
    ASSERT_NE(w->CurrentProject(), nullptr);
    EXPECT_EQ(w->CurrentProject()->Name, "Мост / через: реку");
}

TEST_F(ManagerProgArchiveTest, UnknownOrDamagedFilesAreShownAndStoreNothing)
{
    StoredProject("R1", 40, 112, "Мост");
    auto w = Window(40, "R1");
    Chosen = Dir.filePath("мост.spr");
    Run(*w, "actArhivSave", {Reply(IDOK)});
    QFile file(Chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A valid archive is kept in memory as the source for the truncated one.
    const QByteArray good = file.readAll();
    file.close();
    const int before = One("select count(*) from PROJECTS").toInt();

    // Writes the file and makes it the next answer of the file dialog. The local QFile closes on
    // return, so its bytes are on disk before the load command reads them.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile out(Dir.filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        Chosen = out.fileName();
    };
    QString shown;
    write("чужой.spr", "not an archive at all");
    Run(*w, "actArhivLoad", {Reply(IDOK, &shown)});
    EXPECT_EQ(shown, "Ошибка! Файл неизвестного формата!");
    // The beginning is intact, so the file is recognised as an archive but found damaged, which
    // gives a different message from the unknown format above.
    write("обрезан.spr", good.left(good.size() - 16));
    // One step only: the error must come before any folder choice, as an extra window would fail
    // the test.
    Run(*w, "actArhivLoad", {Reply(IDOK, &shown)});
    EXPECT_EQ(shown, "Файл архива повреждён. Ничего не восстановлено.");
    EXPECT_EQ(One("select count(*) from PROJECTS").toInt(), before);
    // Cancel in the folder choice stores nothing either.
    Chosen = Dir.filePath("мост.spr");
    Run(*w, "actArhivLoad", {[](QWidget *d) { FindByName<QPushButton>(d, "btnCancel")->click(); }});
    EXPECT_EQ(One("select count(*) from PROJECTS").toInt(), before);
}

// The fault this guards against: a project of the archive that the
// database refused was said, and then "Архив проектов загружен!" as if all
// of it came in. The database refuses the project (a constraint of its
// own): its reason alone is told.
TEST_F(ManagerProgArchiveTest, ARefusedProjectIsNotToldAsLoaded)
{
    StoredProject("R1", 40, 112, "Мост");
    auto w = Window(40, "R1");
    Chosen = Dir.filePath("мост.spr");
    Run(*w, "actArhivSave", {Reply(IDOK)});
    // The constraint is added after the archive has been saved, so it is the loading of the copy
    // that runs into it.
    Exec("alter table PROJECTS add constraint NO_BRIDGES check (NAME <> 'Мост')");
    const int before = One("select count(*) from PROJECTS").toInt();
    QString shown;
    // Exactly one message may follow the folder choice; a success message after the error would
    // count as an unexpected window and fail the test.
    Run(*w, "actArhivLoad", {MoveTo("Школы"), Reply(IDOK, &shown)});
    EXPECT_TRUE(shown.startsWith("Ошибка при сохранении проекта\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("NO_BRIDGES")) << "the database's reason: " << shown.toStdString();
    EXPECT_EQ(One("select count(*) from PROJECTS").toInt(), before);
}

TEST_F(ManagerProgArchiveTest, FolderArchiveAndHiddenCopyCommands)
{
    // The project sits in subfolder 41 while the window stands on 40, so the archive has to take
    // in the whole subtree.
    StoredProject("R1", 41, 112, "Мост");
    auto w = Window(40);
    Chosen = Dir.filePath("дороги");
    QString shown;
    Run(*w, "actFolderSaveArhiv", {Reply(IDOK, &shown)});
    EXPECT_EQ(shown, "Папка проектов успешно сохранена в архив");
    // For a folder the file dialog is opened with no proposed name.
    EXPECT_EQ(Asked, QStringList{"save:"});
    TArhivHeader header;
    QFile file(Dir.filePath("дороги.spr"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const TArhivBody body = ReadArchive(file.readAll(), &header);
    ASSERT_TRUE(body.IsFolder);
    // The three are the selected folder 40 and the two below it, 41 and 42.
    EXPECT_EQ(body.Folders.size(), 3u);

    // The copy commands sit in a hidden submenu.
    auto *send = w->findChild<QMenu *>("pmSendCopy");
    ASSERT_NE(send, nullptr);
    // Hiding the submenu does not disable the actions in it, so they can still be triggered below.
    EXPECT_FALSE(send->menuAction()->isVisible());
    QString mailed;
    // The hook writes to a local variable, so it is cleared right after the command instead of in
    // the destructor.
    ProjectSeam().MailAttachment = [&](const QString &path) {
        mailed = path;
        return true;
    };
    w = Window(41, "R1");
    Run(*w, "actProjectSendMail", {});
    ProjectSeam().MailAttachment = nullptr;
    // The attachment is named after the project alone, without the number that the proposed
    // archive name carries.
    EXPECT_TRUE(mailed.endsWith("/Мост.spr")) << mailed.toStdString();
    EXPECT_TRUE(QFile::exists(mailed));
    Chosen = Dir.filePath("дискета.spr");
    // This save ends without a message, unlike the archive commands above, hence the empty step
    // list.
    Run(*w, "actProjectSaveTo35", {});
    EXPECT_EQ(ReadArchive([&] {
                  QFile f(Chosen);
                  f.open(QIODevice::ReadOnly);
                  return f.readAll();
              }())
                  .Projects.size(),
              1u);
}

TEST_F(ManagerProgCommandsTest, GridLayoutIsAppliedAndStoredFromTheColumnDialog)
{
    // The option belongs to the current user, who is shared between tests, so it is put back at
    // the end.
    const QString saved = CurUser().DxManagerOption();
    // Each entry gives a column, whether it shows, and after '@' its width: here Shifr is hidden
    // and Comment is 222 wide. The option must be set before the window is made, which applies it.
    CurUser().SetDxManagerOption("dxManager;dxManagerShifr=0*0@60;dxManagerComment=1*0@222;");
    auto w = Window(40);
    auto *grid = w->findChild<QTableView *>("dxManager");
    EXPECT_TRUE(grid->isColumnHidden(TManagerProjectModel::colShifr));
    EXPECT_EQ(grid->columnWidth(TManagerProjectModel::colComment), 222);

    int stores = 0;
    // Counts the requests to save, so that closing the column dialog is seen to store the layout
    // once and not once for each changed column.
    w->SaveUserOptions = [&] { ++stores; };
    WithModal([&] { w->Action("actGridCustomize")->trigger(); },
              [](QWidget *dialog) {
                  auto *list = FindByName<QListWidget>(dialog, "RzCheckList1");
                  // The items follow the model's column numbers, so a column constant can pick its
                  // item directly.
                  ASSERT_EQ(list->count(), TManagerProjectModel::colCount);
                  list->item(TManagerProjectModel::colShifr)->setCheckState(Qt::Checked);
                  list->item(TManagerProjectModel::colDate)->setCheckState(Qt::Unchecked);
                  FindByName<QPushButton>(dialog, "btnExit")->click();
              });
    EXPECT_EQ(stores, 1);
    const QString stored = CurUser().DxManagerOption();
    // The leading dxManager entry and the column entries each end with a semicolon, so the count
    // shows that none was lost or doubled.
    EXPECT_EQ(stored.count(u';'), 8) << stored.toStdString();
    EXPECT_TRUE(stored.contains("dxManagerShifr=1*")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("dxManagerDate=0*")) << stored.toStdString();
    // Comment was not touched in the dialog, so its visibility and its width of 222 must come back
    // exactly as they were read.
    EXPECT_TRUE(stored.contains("dxManagerComment=1*0@222;")) << stored.toStdString();
    CurUser().SetDxManagerOption(saved);
}

} // namespace
