// The project manager window driven as a user would: the tree by role with
// its pseudo nodes, choosing a project, the quick search, the comment, the
// recent view and the reused window of fmManagerProgDLG.

#include "GuiTestSupport.h"
#include "ManagerProgFixture.h"
#include "UClassUserParams.h"
#include "UManagerProjectModel.h"
#include "UfmManagerProg.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Runs the window as Иванов. The base constructor fills the tables before data is made, and every
// window asks for the recent list through a lambda holding this, so no window may outlive the
// fixture.
class ManagerProgWindowTest : public ManagerProgFixture {
protected:
    ManagerProgWindowTest() : data(dm.DBProj, User(10)) {}

    std::unique_ptr<TfmManagerProg> Window(int folder, const QString &guid = {})
    {
        auto w = std::make_unique<TfmManagerProg>(nullptr, data, nullptr, folder, [this] { return &recent; });
        // Set before LoadFolders(), which selects the starting folder and focuses this project in
        // it.
        w->SearchProjectGuid = guid;
        w->LoadFolders();
        return w;
    }
    static QStringList Roots(TfmManagerProg &w)
    {
        auto *tree = w.findChild<QTreeWidget *>("tvFolders");
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(0);
        return out;
    }
    // Reads the model, not the painted grid, so rows scrolled out of view count too. Inside this
    // class the name hides the Rows() that takes an SQL query; the tests here read single values
    // with One() instead.
    static QStringList Rows(TfmManagerProg &w, int column = TManagerProjectModel::colName)
    {
        auto *grid = w.findChild<QTableView *>("dxManager");
        QStringList out;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            out << grid->model()->index(row, column).data().toString();
        return out;
    }
    static void Search(TfmManagerProg &w, const QString &text)
    {
        // The text is submitted with Return, as a user would do it.
        auto *edit = w.findChild<QLineEdit *>("edSearch");
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    TManagerProgData data;
    TCollLastProj recent;
};

TEST_F(ManagerProgWindowTest, TreeSelectsTheFolderAndOpensTheFocusedProject)
{
    auto w = Window(41, "A2");
    EXPECT_EQ(Roots(*w), QStringList({"Проекты - Иванов", "Общие проекты", "Корзина", "Недавно открытые проекты"}));
    ASSERT_NE(w->CurrentFolder(), nullptr);
    EXPECT_EQ(w->CurrentFolder()->CodeSelf, 41);
    // The type comes from the root above, not from the folder's own parent: 41 lies in 40, which
    // lies in 11, whose parent code is 1.
    EXPECT_EQ(w->CurFolderType, 1);
    ASSERT_NE(w->CurrentProject(), nullptr);
    EXPECT_EQ(w->CurrentProject()->Guid, "A2");
    EXPECT_TRUE(w->LastLoadError().isEmpty());

    QTest::keyClick(w->findChild<QTableView *>("dxManager"), Qt::Key_Return);
    EXPECT_TRUE(w->Apply());
    EXPECT_EQ(w->ProjectGUID(), "A2");

    // A folder without projects: opening does nothing.
    auto empty = Window(30);
    // Folder 30 has only the subfolder 50; C1 inside that one is not listed, since a folder shows
    // just its direct projects.
    EXPECT_TRUE(Rows(*empty).isEmpty());
    empty->actProjectOpenExecute();
    EXPECT_FALSE(empty->Apply());
}

TEST_F(ManagerProgWindowTest, RenamingInTheGridStoresRowAndProjectTogether)
{
    // A folder of its own makes R1 the single project there, so row 0 is certain to be it.
    Folder(43, 40, "Мосты-2", 10);
    StoredProject("R1", 43, 9, "Мост");
    auto w = Window(43, "R1");
    QAbstractItemModel *model = w->findChild<QTableView *>("dxManager")->model();
    EXPECT_TRUE(model->setData(model->index(0, TManagerProjectModel::colName), "  Новый мост "));
    // A cipher edited in the grid is not stored.
    EXPECT_FALSE(model->setData(model->index(0, TManagerProjectModel::colShifr), "Z"));
    // Reloading makes the checks below see what was stored and not what the grid still holds from
    // the edit.
    w->LoadFolders();
    EXPECT_EQ(Rows(*w), QStringList({"Новый мост"}));
    EXPECT_EQ(Rows(*w, TManagerProjectModel::colShifr), QStringList({"ШИФР-1"}));
    EXPECT_EQ(StoredName("R1"), "Новый мост");

    // An empty name is refused with a warning; the stored name stays.
    QString shown;
    // The edit does not return until its warning is answered, so the second lambda reads and
    // closes the box while the first is still running. Three blanks normalise to an empty name.
    WithModal([&] { EXPECT_FALSE(model->setData(model->index(0, TManagerProjectModel::colName), "   ")); },
              [&](QWidget *box) {
                  shown = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_EQ(shown, "Введите имя проекта");
    w->LoadFolders();
    EXPECT_EQ(Rows(*w), QStringList({"Новый мост"}));

    // A save the database refuses renames nothing, and says so.
    Exec("create exception E_NO 'refused'");
    // The trigger sits on DOCUMENTS, not on PROJECTS, so the refusal hits the saving of the
    // project's content. The row's name must stay as well, which shows that the two are changed
    // together or not at all.
    Exec("create trigger T_NO for DOCUMENTS before update as begin exception E_NO; end");
    shown.clear();
    WithModal([&] { EXPECT_FALSE(model->setData(model->index(0, TManagerProjectModel::colName), "Третий")); },
              [&](QWidget *box) {
                  shown = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(One("select NAME from PROJECTS where GUID = 'R1'"), "Новый мост");
    Exec("drop trigger T_NO");
    EXPECT_EQ(StoredName("R1"), "Новый мост");
}

TEST_F(ManagerProgWindowTest, SearchNodeListsMatchesAndGoesToTheProject)
{
    auto w = Window(40);
    w->findChild<QAction *>("actSearch")->trigger();
    EXPECT_TRUE(Roots(*w).contains("Результаты поиска"));
    EXPECT_EQ(w->CurFolderType, FolderSearchResults);
    EXPECT_TRUE(Rows(*w).isEmpty()); // nothing typed yet

    // "12" in the number 112, and the contract price 2500 reaches 12; the
    // other user's project 12 is not visible.
    Search(*w, "12");
    EXPECT_EQ(Rows(*w), QStringList({"Мост через реку", "школа №1"}));

    // A saved comment shows the search result again, not an empty list.
    auto *memo = w->findChild<QPlainTextEdit *>("mmComment");
    memo->setPlainText("it's done");
    // The comment goes to the current row, here the first match, A1. Its apostrophe is stored as a
    // backtick, as the column check below expects.
    w->findChild<QPushButton *>("btnSaveComment")->click();
    EXPECT_EQ(Rows(*w), QStringList({"Мост через реку", "школа №1"}));
    EXPECT_EQ(Rows(*w, TManagerProjectModel::colComment), QStringList({"it`s done", "срочно"}));

    // The search node survives a reload of the tree.
    w->LoadFolders();
    EXPECT_TRUE(Roots(*w).contains("Результаты поиска"));

    // Leaves the search for the folder where the current project lies: A1 stays current, its
    // folder 40 becomes selected and the search node goes away.
    w->findChild<QAction *>("actGoToProject")->trigger();
    EXPECT_FALSE(Roots(*w).contains("Результаты поиска"));
    EXPECT_EQ(w->CurrentFolder()->CodeSelf, 40);
    EXPECT_EQ(w->CurrentProject()->Guid, "A1");
}

TEST_F(ManagerProgWindowTest, RecentViewGroupsByDay)
{
    // The present moment puts the entry under today's heading. That heading is a model row of its
    // own, so one entry gives two rows, and clearing the history must remove both.
    recent.AddLastProj("A1", "112", "Мост через реку", QDateTime::currentDateTime());
    auto w = Window(FolderRecentProjects);
    EXPECT_EQ(w->CurFolderType, FolderRecentProjects);
    EXPECT_EQ(Rows(*w), QStringList({"Сегодня", "Мост через реку"}));
    w->findChild<QAction *>("actClearHistory")->trigger();
    EXPECT_TRUE(Rows(*w).isEmpty());
}

TEST_F(ManagerProgWindowTest, TreeLoadErrorIsShownAndKeepsTheWindowUsable)
{
    // The fixture has already filled the tables; closing the connection now makes the window's
    // first reading of the folders fail.
    dm.DBProj.Close();
    QString shown;
    std::unique_ptr<TfmManagerProg> w;
    // The window is made inside WithModal because Window() loads the folders at once and the error
    // box appears during that call. The pointer is declared outside so that the window can be
    // examined afterwards.
    WithModal([&] { w = Window(40); },
              [&](QWidget *box) {
                  shown = BoxText(box);
                  Answer(box, IDOK);
              });
    ASSERT_FALSE(w->LastLoadError().isEmpty());
    EXPECT_EQ(shown, "Ошибка при загрузке папок проектов.\n" + w->LastLoadError());
    // The recent projects node does not come from the FOLDERS table, so it is still there when no
    // folder could be read.
    EXPECT_EQ(Roots(*w), QStringList({"Недавно открытые проекты"}));
}

TEST_F(ManagerProgWindowTest, DialogReusesTheWindowAndKeepsTheFolder)
{
    const auto create = [this](QWidget *owner, const TLastProj *entry, int folder) {
        return new TfmManagerProg(owner, data, entry, folder, [this] { return &recent; });
    };
    const auto exitSoon = [] {
        // Must be queued before the dialog call, which blocks: the zero timer fires once the
        // dialog's event loop runs. The global pointer is read only then, so this works for the
        // first call too, when the window does not exist beforehand.
        QTimer::singleShot(0, [] { fmManagerProg->findChild<QAction *>("actExit")->trigger(); });
    };
    QString guid;
    int folder = 41;
    exitSoon();
    // Leaving by the exit action returns 2; opening a project, as at the end of this test, returns
    // 1.
    EXPECT_EQ(fmManagerProgDLG(nullptr, guid, folder, &recent, create), 2);
    TfmManagerProg *first = fmManagerProg;
    EXPECT_EQ(folder, 41);

    // Chosen in the meantime: folder 50; the next call shows it again.
    first->SelectedFolder(50);
    recent.AddLastProj("A1", "112", "Мост через реку", QDateTime::currentDateTime());
    // The entry names folder 40 so that it differs from the folder chosen in the window. After the
    // call guid has become A1 from this entry, yet folder is 50: the reused window's own choice
    // wins over both the 41 passed in and the entry's 40.
    recent.Item(0)->CodePar = 40;
    exitSoon();
    EXPECT_EQ(fmManagerProgDLG(nullptr, guid, folder, &recent, create), 2);
    EXPECT_EQ(fmManagerProg, first);
    EXPECT_EQ(guid, "A1");
    EXPECT_EQ(folder, 50);

    // Opens the current project of folder 50. C1 is the only one there, so guid changes from the
    // A1 passed in to C1.
    QTimer::singleShot(0, [] { fmManagerProg->actProjectOpenExecute(); });
    EXPECT_EQ(fmManagerProgDLG(nullptr, guid, folder, &recent, create), 1);
    EXPECT_EQ(guid, "C1");
    // The window was created without an owner, and its lambda points to this fixture's recent
    // list, so it has to go before the fixture does.
    delete fmManagerProg;
}

} // namespace
