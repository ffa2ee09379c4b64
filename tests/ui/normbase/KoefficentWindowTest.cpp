// The coefficients window over KOEFF rows: tabs and opening tab, index sets
// and their two commands, mode 2's result, the failed read, selection
// toggles, value editing with the rights checks, the user commands, the
// filter and the templates; and the coefficient and folder editor.

#include "GuiTestSupport.h"
#include "TestDatabases.h"
#include "Translation.h"
#include "KoefTestSupport.h"
#include "UKoefUserCommands.h"
#include "UfmKoeffAdd.h"
#include "UfmKoefficent.h"
#include "UfrPopravki.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

namespace {

// Runs the window against a small KOEFF tree written before it opens, then compares the codes in
// the shown tree with what the database holds. Tests drive the window through its handlers or
// through widgets found by object name, and stand in for dialogs by replacing static hooks. The
// constructor saves the item editor and template file hooks and the destructor puts them back; a
// test that replaces the formula or clipboard hook restores it itself. Rights are switched off
// inside a test to show which writes stop.
class KoefWindowTest : public KoefDbTest {
protected:
    KoefWindowTest()
    {
        // The order of these calls matters: later tests take U1 as Rows[7] and U2 as Rows[8]. Put
        // a new row after them. The arguments begin with code, kind and parent, and the fourth
        // sets the place among siblings.
        Add("S1", 201, KoeffRootCode, 1, "", 0, 0, "Набор 1");
        Add("S2", 201, KoeffRootCode, 2, "", 0, 0, "Набор 2");
        Add("I1", 200, "S1", 0, "", 0, 2000, "Индекс 1", 1.1);
        Add("I2", 200, "S2", 0, "", 0, 2000, "Индекс 2", 1.2);
        Add("G2", 201, "S2", 1, "", 0, 0, "Группа");
        Add("I3", 200, "G2", 0, "", 0, 2000, "Индекс 3", 1.3);
        Add("F1", 1, KoeffRootCode, 0, "", 0, 0, "Папка");
        Add("U1", 0, "F1", 0, "", 0, 0, "Горные условия", 1.15);
        Add("U2", 0, KoeffRootCode, 1, "", 0, 0, "Стесненность", 1.2);
        Add("N1", 320, KoefNormativeRoot, 0, "", 0, 0, "Нормативный", 1.3);
        TIBSQL q(dm.DB);
        // The second set is made the default, so a window that simply opened the first set would
        // fail the browsing test.
        SetDefaultIndexGroup(QStringLiteral("S2"), q);
        FSavedEdit = TfmKoefficent::EditKoefItem;
        FSavedChoose = TfmKoefficent::ChooseTemplateFile;
        // The search history outlives a window, so texts left by an earlier test would break the
        // filter test's comparison.
        KoefSearchList().clear();
    }
    ~KoefWindowTest() override
    {
        // The hooks are static and the lambdas put into them capture test locals by reference, so
        // they must not stay in place after the test body has ended.
        TfmKoefficent::EditKoefItem = FSavedEdit;
        TfmKoefficent::ChooseTemplateFile = FSavedChoose;
    }
    // Opens and shows a window, then runs the event loop so that queued work is done before the
    // test looks at it. Without a list the window starts with no selection; owner -1 means no
    // owner. The caller owns the window.
    std::unique_ptr<TfmKoefficent> Open(int mode, const TCollKoefficent *list = nullptr, int owner = -1)
    {
        auto w = std::make_unique<TfmKoefficent>(nullptr, mode, list, nullptr, owner, QString(), vzNone, -1, 0, -1);
        w->show();
        ProcessEvents();
        return w;
    }
    // Walks the tree depth first, a parent before its children, collapsed branches included. A
    // result such as I2, G2, I3 therefore shows both sibling order and nesting. Each row must have
    // an object behind it, as the pointer is dereferenced unchecked.
    static QStringList Codes(TfmKoefficent &w)
    {
        QStringList codes;
        auto *tree = FindByName<QTreeWidget>(&w, QStringLiteral("dxKoef"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            codes << w.RowObject(*it)->get_CodeI();
        return codes;
    }
    // Keeps the list's own order, so comparisons with it also fix the order in which coefficients
    // were added.
    static QStringList ListCodes(const TCollKoefficent &list)
    {
        QStringList codes;
        for (int i = 0; i < list.Count(); ++i)
            codes << list.Item(i)->Code;
        return codes;
    }
    static QTreeWidget *Tree(TfmKoefficent &w) { return FindByName<QTreeWidget>(&w, QStringLiteral("dxKoef")); }
    // ASSERT_TRUE needs a void function and leaves just this helper: when the row is missing the
    // test records a failure and goes on with the old current row.
    static void Focus(TfmKoefficent &w, const char *code)
    {
        QTreeWidgetItem *row = w.FindRow(QString::fromUtf8(code));
        ASSERT_TRUE(row) << code;
        Tree(w)->setCurrentItem(row);
    }
    // Builds a coefficient in memory without touching KOEFF. Level 2000 is the level of the
    // fixture's index rows; the default 0 makes a coefficient that the index commands do not count
    // as theirs.
    static std::unique_ptr<TKoefficent> Coef(const char *code, int level = 0)
    {
        auto k = std::make_unique<TKoefficent>();
        k->Code = QString::fromUtf8(code);
        k->Level = level;
        return k;
    }

private:
    // Copies of the static hooks as they stood before the test.
    std::function<bool(QWidget *, int, bool, IKoefPopr &)> FSavedEdit;
    std::function<QString(QWidget *, bool, const QString &, const QString &)> FSavedChoose;
};

TEST_F(KoefWindowTest, BrowsingOpensOnTheDefaultIndexSetAndSetsANewDefault)
{
    // Mode 0 is browsing: there is nothing to select, so the apply button and the check column are
    // hidden.
    auto w = Open(0);
    QStringList captions;
    auto *tabs = FindByName<QTabBar>(w.get(), QStringLiteral("TabCtrl"));
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    EXPECT_EQ(captions, (QStringList{"Индексные", "Нормативные", "ДБН 1.1-7-2000", "ДСТУ Б Д.1.1-7:2013",
                                     "ДСТУ Б Д.1.1-7:2013 с изменениями",
                                     "КНУ Руководство по определению стоимости ПИР и обследования",
                                     "Пользовательские"}));
    EXPECT_EQ(w->CurTabKind(), ktIndex);
    EXPECT_FALSE(FindByName<QPushButton>(w.get(), QStringLiteral("btnApply"))->isVisible());
    EXPECT_TRUE(Tree(*w)->isColumnHidden(TfmKoefficent::colCheck));
    auto *sets = FindByName<QComboBox>(w.get(), QStringLiteral("cbFolders"));
    EXPECT_EQ(sets->currentText(), QStringLiteral("Набор 2 - (по умолчанию)"));
    // The set itself is no row of the tree; its name stands in the combo box. I2 has order 0 and
    // G2 order 1, and I3 follows as the child of G2.
    EXPECT_EQ(Codes(*w), (QStringList{"I2", "G2", "I3"}));

    // Changing the combo box from code also emits its change signal, so the tree is reread for the
    // first set.
    sets->setCurrentIndex(0);
    EXPECT_EQ(Codes(*w), (QStringList{"I1"}));
    auto *setDefault = FindByName<QPushButton>(w.get(), QStringLiteral("btnSetDefault"));
    {
        // The watcher answers the boxes with yes while it lives. Two are expected over the one
        // click.
        TYesWatcher boxes;
        setDefault->click();
        ProcessEvents();
        EXPECT_EQ(boxes.Texts.size(), 2) << boxes.Texts.join(QStringLiteral(" | ")).toStdString();
    }
    // Both flags are read: the new default must be set and the old one cleared, or two sets would
    // be marked at once.
    EXPECT_EQ(IntOf(QStringLiteral("select FL_CURRENT from KOEFF where CODE = :C"), QStringLiteral("S1")), 1);
    EXPECT_EQ(IntOf(QStringLiteral("select FL_CURRENT from KOEFF where CODE = :C"), QStringLiteral("S2")), 0);
    EXPECT_EQ(sets->currentText(), QStringLiteral("Набор 1 - (по умолчанию)"));

    // Without the right to edit the normative base the command is off.
    PravaOfCurrentUser.CanEditNb = false;
    auto second = Open(0);
    EXPECT_FALSE(FindByName<QPushButton>(second.get(), QStringLiteral("btnSetDefault"))->isEnabled());
    second->SetDefaultClick();
    EXPECT_EQ(IntOf(QStringLiteral("select FL_CURRENT from KOEFF where CODE = :C"), QStringLiteral("S1")), 1);
}

TEST_F(KoefWindowTest, ChoosingAnIndexSetReturnsExactlyItsShownIndexCoefficients)
{
    // OWN stands for a coefficient of the project's own, I1 for one taken from an index set.
    TCollKoefficent list{QString()};
    list.Add(Coef("OWN"));
    list.Add(Coef("I1", 2000));
    auto w = Open(2, &list, 0);
    EXPECT_EQ(w->Tabs(), std::vector<int>{ktIndex});
    auto *sets = FindByName<QComboBox>(w.get(), QStringLiteral("cbFolders"));
    // The set is recognised by the list's I1, which lies in S1, and this wins over the default S2.
    EXPECT_EQ(sets->currentText(), QStringLiteral("Набор 1 - (по проекту)"));
    EXPECT_FALSE(FindByName<QPushButton>(w.get(), QStringLiteral("btnSetDefault"))->isVisible());
    sets->setCurrentIndex(1);
    FindByName<QPushButton>(w.get(), QStringLiteral("btnApply"))->click();
    EXPECT_TRUE(w->Apply);
    // Mode 2 replaces the whole list, so OWN is gone as well as I1. The group G2 is passed over
    // while I3 inside it is taken. Here I3 precedes I2, the reverse of the tree's order.
    EXPECT_EQ(ListCodes(w->CollKoef()), (QStringList{"I3", "I2"}));
    EXPECT_EQ(w->CurFolderCode(), QStringLiteral("S2"));
    EXPECT_EQ(w->CurFolderName(), QStringLiteral("Набор 2"));
}

TEST_F(KoefWindowTest, AFailedReadIsShownAndRefusesTheIndexCommands)
{
    // Closed before the window is built, so that its first read of KOEFF is the one that fails.
    dm.DB.Close();
    TCollKoefficent list{QString()};
    list.Add(Coef("I1", 2000));
    TBoxWatcher boxes;
    auto w = Open(2, &list, 0);
    EXPECT_TRUE(w->ReadFailed());
    EXPECT_FALSE(boxes.Texts.isEmpty()) << "the failure is shown";
    // After a failed read the tree holds no coefficients, and applying it would hand back an empty
    // list in place of the caller's I1. Apply therefore has to stay false and the list unchanged.
    w->ApplyClick();
    ProcessEvents();
    EXPECT_FALSE(w->Apply);
    EXPECT_EQ(ListCodes(w->CollKoef()), (QStringList{"I1"}));
    // The same refusal is checked for mode 1, whose command replaces index coefficients inside the
    // list. This window is never shown; its tab is selected directly.
    auto chooser = std::make_unique<TfmKoefficent>(nullptr, 1, &list, nullptr, -1, QString(), vzNone, -1, 0, -1);
    chooser->SelectTab(ktIndex);
    chooser->SetForProjectClick();
    EXPECT_EQ(ListCodes(chooser->CollKoef()), (QStringList{"I1"}));
    // Leaves the database open, as the test found it.
    dm.DB.Open();
}

TEST_F(KoefWindowTest, SettingTheSetForTheProjectReplacesTheIndexCoefficients)
{
    TCollKoefficent list{QString()};
    list.Add(Coef("OWN"));
    list.Add(Coef("I1", 2000));
    // With a selection present, mode 1 opens on the selected tab, so the index tab has to be
    // chosen before its command can be used.
    auto w = Open(1, &list);
    EXPECT_EQ(w->CurTabKind(), ktSelected);
    w->SelectTab(ktIndex);
    EXPECT_TRUE(FindByName<QPushButton>(w.get(), QStringLiteral("btnSetProject"))->isVisible());
    FindByName<QComboBox>(w.get(), QStringLiteral("cbFolders"))->setCurrentIndex(1);
    TYesWatcher boxes;
    w->SetForProjectClick();
    // Unlike applying in mode 2, the command exchanges just the index coefficients: I1 goes, OWN
    // keeps its place, and the new set's I3 and I2 are added behind it.
    EXPECT_EQ(ListCodes(w->CollKoef()), (QStringList{"OWN", "I3", "I2"}));
    EXPECT_EQ(FindByName<QComboBox>(w.get(), QStringLiteral("cbFolders"))->currentText(),
              QStringLiteral("Набор 2 - (по проекту)"));
}

TEST_F(KoefWindowTest, TogglesKeepItemsTiedToAParameterOrAKindOfCosts)
{
    // Two kinds of tie are set up: U2 belongs to a kind of costs through vzK, and N1 is marked as
    // a parameter. U1 has no tie and serves for comparison.
    TCollKoefficent list{QString()};
    auto tied = Coef("U2");
    tied->vzK = vzProj;
    list.Add(std::move(tied));
    auto par = Coef("N1");
    par->flKoefIsPar = true;
    list.Add(std::move(par));
    auto w = Open(1, &list, 0);
    w->SelectTab(ktUser);
    // The row pointers are used again after several toggles, so a toggle must update rows in
    // place; rebuilding the tree would leave them dangling.
    QTreeWidgetItem *u1 = w->FindRow(QStringLiteral("U1"));
    QTreeWidgetItem *u2 = w->FindRow(QStringLiteral("U2"));
    ASSERT_TRUE(u1 && u2);
    EXPECT_EQ(u2->checkState(TfmKoefficent::colCheck), Qt::PartiallyChecked);
    // The second argument tells a double click (true) from a click in the check column (false).
    // For the untied U1 both switch the selection, so the two calls add it and take it out again.
    w->ToggleRow(u1, false);
    EXPECT_EQ(u1->checkState(TfmKoefficent::colCheck), Qt::Checked);
    EXPECT_TRUE(w->CollKoef().GetKoefByGuid(QStringLiteral("U1")));
    w->ToggleRow(u1, true);
    EXPECT_FALSE(w->CollKoef().GetKoefByGuid(QStringLiteral("U1")));
    // For U2 the two gestures differ: the double click leaves the item in the list, the click in
    // the check column removes it.
    w->ToggleRow(u2, true);
    EXPECT_TRUE(w->CollKoef().GetKoefByGuid(QStringLiteral("U2"))) << "a double click keeps a kind of costs";
    w->ToggleRow(u2, false);
    EXPECT_FALSE(w->CollKoef().GetKoefByGuid(QStringLiteral("U2"))) << "a click in the check column removes it";
    w->ToggleRow(w->FindRow(QStringLiteral("F1")), false);
    EXPECT_FALSE(w->CollKoef().GetKoefByGuid(QStringLiteral("F1"))) << "folders are not selected";
    w->SelectTab(ktNormative);
    // The tie to a parameter is the stronger one: even the check column, which released U2, does
    // not release N1.
    w->ToggleRow(w->FindRow(QStringLiteral("N1")), false);
    EXPECT_TRUE(w->CollKoef().GetKoefByGuid(QStringLiteral("N1"))) << "tied to a parameter";
}

TEST_F(KoefWindowTest, TypedValuesAreWrittenOnlyWithTheRight)
{
    auto w = Open(0);
    w->SelectTab(ktNormative);
    TBoxWatcher boxes;
    // The typed text is evaluated and stored as the value, 1.5, while the norm stays 1.3. That
    // kept norm is what the empty text below falls back to.
    w->ConfirmValue(w->FindRow(QStringLiteral("N1")), QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(Read(QStringLiteral("N1"))->get_FaktI(), 1.5);
    EXPECT_DOUBLE_EQ(Read(QStringLiteral("N1"))->get_DefValI(), 1.3) << "the norm of a normative row stays";
    w->ConfirmValue(w->FindRow(QStringLiteral("N1")), QString());
    EXPECT_DOUBLE_EQ(Read(QStringLiteral("N1"))->get_FaktI(), 1.3) << "an empty text resets to the norm";
    EXPECT_EQ(Read(QStringLiteral("N1"))->get_FormulaI(), QStringLiteral("1,30"));

    // An unfinished expression. The box count runs from the creation of the watcher, so 1 also
    // shows that the two earlier edits raised no box. The row's formula remains the last good one.
    w->ConfirmValue(w->FindRow(QStringLiteral("N1")), QStringLiteral("1+"));
    ProcessEvents();
    EXPECT_EQ(boxes.Texts.size(), 1) << "the evaluator's error is shown";
    EXPECT_EQ(w->RowObject(w->FindRow(QStringLiteral("N1")))->get_FormulaI(), QStringLiteral("1,30"));

    // Without the right the two places part: the window shows 2,00 and the database keeps 1.3.
    PravaOfCurrentUser.CanEditNb = false;
    w->ConfirmValue(w->FindRow(QStringLiteral("N1")), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(Read(QStringLiteral("N1"))->get_FaktI(), 1.3);
    EXPECT_EQ(w->FindRow(QStringLiteral("N1"))->text(TfmKoefficent::colValue), QStringLiteral("2,00"))
        << "the typed value stays in the window";

    w->SelectTab(ktUser);
    // The right to the normative base is still off here, yet the write goes through: user rows
    // depend on CanEditUserNb alone. A decimal point is accepted as well as a comma.
    w->ConfirmValue(w->FindRow(QStringLiteral("U2")), QStringLiteral("1.4"));
    EXPECT_DOUBLE_EQ(Read(QStringLiteral("U2"))->get_FaktI(), 1.4);
    EXPECT_DOUBLE_EQ(Read(QStringLiteral("U2"))->get_DefValI(), 1.4) << "a user row takes the result as its norm";
    PravaOfCurrentUser.CanEditUserNb = false;
    w->ConfirmValue(w->FindRow(QStringLiteral("U2")), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(Read(QStringLiteral("U2"))->get_FaktI(), 1.4);
}

// The user tab with the database refusing the update (a trigger): the edit
// says that the save failed, with the database's reason, and the editor
// comes back with the edit until the database takes it or the editor is
// cancelled; the row goes on showing what is stored. A value typed into the
// grid that the database refuses is not shown as stored either.
TEST_F(KoefWindowTest, ARefusedUpdateSaysWhyAndIsNotShownAsStored)
{
    // Makes the database refuse updates of KOEFF for as long as the object lives. Inserts and
    // reads still work, so the window can load and compare rows meanwhile.
    struct TRefusal {
        TIBDatabase &Db;
        explicit TRefusal(TIBDatabase &db) : Db(db)
        {
            // The exception is created first because the trigger names it, and dropped last for
            // the same reason.
            ExecCommit(Db, QStringLiteral("CREATE EXCEPTION E_NO_KOEFF 'coefficients refused here'"));
            ExecCommit(Db, QStringLiteral("CREATE TRIGGER KOEFF_NO_UPDATE FOR KOEFF BEFORE UPDATE AS "
                                          "BEGIN EXCEPTION E_NO_KOEFF; END"));
        }
        ~TRefusal()
        {
            ExecCommit(Db, QStringLiteral("DROP TRIGGER KOEFF_NO_UPDATE"));
            ExecCommit(Db, QStringLiteral("DROP EXCEPTION E_NO_KOEFF"));
        }
    };
    QStringList opened;
    // The first call changes the name and confirms; a later call records what it was given and
    // cancels. Cancelling ends the loop that brings the editor back after a refused save.
    TfmKoefficent::EditKoefItem = [&](QWidget *, int, bool, IKoefPopr &item) {
        opened << item.get_NameI(0);
        if (opened.size() > 1)
            return false;
        item.set_NameI(0, QStringLiteral("Не записано"));
        return true;
    };
    auto w = Open(0);
    w->SelectTab(ktUser);
    const QString stored = Read(QStringLiteral("U2"))->get_NameI(0);
    // The first line of the message must name the coefficient's code; the reason raised by the
    // trigger may stand anywhere in the text.
    const auto why = [](const QString &text, const char *code) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(0), Tr(QStringLiteral("Ошибка при сохранении коэффициента в базу")) + QStringLiteral(": ") +
                                      QString::fromLatin1(code));
        EXPECT_TRUE(text.contains(QStringLiteral("coefficients refused here"))) << text.toStdString();
    };
    {
        // The inner block ends the refusal, so the edit after it meets a database that accepts
        // updates.
        TRefusal refusal(dm.DB);
        Focus(*w, "U2");
        TBoxWatcher boxes;
        w->EditClick();
        ProcessEvents();
        ASSERT_EQ(boxes.Texts.size(), 1);
        why(boxes.Texts[0], "U2");
        // The second name is the unsaved edit, not the stored one: what the user typed survives
        // the refusal.
        EXPECT_EQ(opened, (QStringList{stored, QStringLiteral("Не записано")})) << "the editor came back with the edit";
        EXPECT_EQ(w->FindRow(QStringLiteral("U2"))->text(TfmKoefficent::colName), stored);
        EXPECT_EQ(Read(QStringLiteral("U2"))->get_NameI(0), stored);

        // Emptied so that the next count covers the grid edit alone.
        boxes.Texts.clear();
        w->ConfirmValue(w->FindRow(QStringLiteral("U2")), QStringLiteral("1,7"));
        ProcessEvents();
        ASSERT_EQ(boxes.Texts.size(), 1);
        why(boxes.Texts[0], "U2");
        // The stored 1,20 is shown again instead of the typed 1,7. This differs from a missing
        // right, where the typed value stays in the window.
        EXPECT_EQ(w->FindRow(QStringLiteral("U2"))->text(TfmKoefficent::colValue), QStringLiteral("1,20"));
        EXPECT_DOUBLE_EQ(Read(QStringLiteral("U2"))->get_FaktI(), 1.2);
    }
    // Taken by the database, the edit is stored and shown.
    opened.clear();
    // The hook counts its calls through the list just cleared, so this edit is again a first call
    // that changes the name and confirms.
    Focus(*w, "U2");
    w->EditClick();
    EXPECT_EQ(Read(QStringLiteral("U2"))->get_NameI(0), QStringLiteral("Не записано"));
    EXPECT_EQ(w->FindRow(QStringLiteral("U2"))->text(TfmKoefficent::colName), QStringLiteral("Не записано"));
}

// The value is the one column typed into (its editor is tested above): a
// name, a note or a default typed into the grid would stand there as if
// stored and go with the window.
TEST_F(KoefWindowTest, OnlyTheValueColumnTakesAnEditor)
{
    auto w = Open(0);
    for (int kind : {ktIndex, ktNormative, ktUser}) {
        SCOPED_TRACE(kind);
        w->SelectTab(kind);
        QTreeWidget *tree = Tree(*w);
        ASSERT_GT(tree->topLevelItemCount(), 0);
        QTreeWidgetItem *row = tree->topLevelItem(0);
        // Goes down from a folder with children to its first child until a coefficient is reached.
        // On the user tab this leads from F1 to U1.
        while (row && w->RowObject(row) && w->RowObject(row)->get_IsFolderI() && row->childCount() > 0)
            row = row->child(0);
        for (int column : {int(TfmKoefficent::colName), int(TfmKoefficent::colNorm), int(TfmKoefficent::colPrn),
                           int(TfmKoefficent::colNum)}) {
            // A model index is relative to its parent, so both the row and the parent are taken
            // from the item; the column is then the sole difference between the passes.
            const QModelIndex index = tree->model()->index(tree->indexFromItem(row).row(), column,
                                                           tree->indexFromItem(row).parent());
            tree->setCurrentIndex(index);
            tree->edit(index);
            ProcessEvents();
            // A closed editor may remain a hidden child of the viewport until its deletion is
            // processed, so being found is not enough: it must also be visible.
            const bool editor = !tree->viewport()->findChildren<QLineEdit *>().isEmpty() &&
                                tree->viewport()->findChild<QLineEdit *>()->isVisible();
            EXPECT_FALSE(editor) << "column " << column;
            // Closes an editor that should not have opened, so that one failing column does not
            // affect the next.
            if (QWidget *open = tree->viewport()->findChild<QLineEdit *>(); open && open->isVisible())
                QTest::keyClick(open, Qt::Key_Escape);
            ProcessEvents();
        }
    }
}

TEST_F(KoefWindowTest, UserCommandsAddDeleteRestoreAndFollowTheRight)
{
    // Writes the caller kind and the add flag into the name, so the name found later shows how the
    // editor was called: "Новый 0" is an added coefficient with caller kind 0.
    TfmKoefficent::EditKoefItem = [](QWidget *, int callerKind, bool add, IKoefPopr &item) {
        item.set_NameI(0, add ? QStringLiteral("Новый %1").arg(callerKind) : QStringLiteral("Изменен"));
        return true;
    };
    auto w = Open(0);
    w->SelectTab(ktUser);
    EXPECT_TRUE(FindByName<QAction>(w.get(), QStringLiteral("actAdd"))->isVisible());
    EXPECT_FALSE(FindByName<QAction>(w.get(), QStringLiteral("actCopyToUser"))->isVisible());
    Focus(*w, "F1");
    w->AddClick();
    const auto *added = w->RowObject(Tree(*w)->currentItem());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->get_NameI(0), QStringLiteral("Новый 0"));
    EXPECT_EQ(ParentOf(added->get_CodeI()), QStringLiteral("F1")) << "a coefficient goes into the focused folder";
    Focus(*w, "F1");
    w->AddFolderClick();
    // The code is copied out at once, since later commands reload the tree and the row object may
    // go with it.
    const QString folder = w->RowObject(Tree(*w)->currentItem())->get_CodeI();
    EXPECT_EQ(ParentOf(folder), KoeffRootCode) << "a folder added on a folder goes to the top level";
    EXPECT_EQ(IntOf(QStringLiteral("select KIND from KOEFF where CODE = :C"), folder), 1);

    Focus(*w, "F1");
    {
        // The watcher confirms the deletion. Deleting marks rows and keeps them in KOEFF: STATE
        // becomes 1 for F1 and also for U1 inside it.
        TYesWatcher boxes;
        w->DeleteClick();
    }
    EXPECT_EQ(StateOf(QStringLiteral("F1")), 1);
    EXPECT_EQ(StateOf(QStringLiteral("U1")), 1);
    EXPECT_FALSE(w->FindRow(QStringLiteral("F1")));
    // Deleted rows are out of the tree until this box is checked, so the folder can be focused for
    // restoring only afterwards.
    FindByName<QCheckBox>(w.get(), QStringLiteral("chShowDeleted"))->setChecked(true);
    EXPECT_TRUE(FindByName<QAction>(w.get(), QStringLiteral("actPurge"))->isVisible());
    Focus(*w, "F1");
    {
        TYesWatcher boxes;
        w->RestoreClick();
    }
    EXPECT_EQ(StateOf(QStringLiteral("F1")), 0);
    // Restoring does not go down the branch: F1 returns to state 0, while U1, deleted along with
    // it, stays at 1.
    EXPECT_EQ(StateOf(QStringLiteral("U1")), 1);

    w->SelectTab(ktNormative);
    EXPECT_FALSE(FindByName<QAction>(w.get(), QStringLiteral("actAdd"))->isVisible());
    EXPECT_TRUE(FindByName<QAction>(w.get(), QStringLiteral("actCopyToUser"))->isVisible());

    PravaOfCurrentUser.CanEditUserNb = false;
    w->SelectTab(ktUser);
    EXPECT_FALSE(FindByName<QAction>(w.get(), QStringLiteral("actAdd"))->isEnabled());
    // The handlers are called directly, past the disabled actions, so they have to check the right
    // themselves. An unchanged count excludes an added row, and U2's state excludes a deletion.
    const int before = Count();
    w->AddClick();
    Focus(*w, "U2");
    w->DeleteClick();
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(StateOf(QStringLiteral("U2")), 0);
}

TEST_F(KoefWindowTest, CopyIntoTheUserCoefficientsAndMove)
{
    auto w = Open(0);
    w->SelectTab(ktNormative);
    Focus(*w, "N1");
    // The command opens a modal list and does not return until that is closed. The second lambda
    // therefore works inside the dialog, picking a target and applying it.
    WithModal([&] { w->CopyToUserClick(); },
              [](QWidget *list) {
                  auto *box = FindByName<QListWidget>(list, QStringLiteral("lbox"));
                  box->setCurrentRow(1); // "Папка"
                  FindByName<QPushButton>(list, QStringLiteral("btnApply"))->click();
              });
    // After copying, the window moves to the user tab with the copy as its current row, which the
    // next lines rely on.
    EXPECT_EQ(w->CurTabKind(), ktUser);
    const IKoefPopr *copy = w->RowObject(Tree(*w)->currentItem());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->get_CodeI(), QStringLiteral("N1"));
    EXPECT_EQ(copy->get_NameI(0), QStringLiteral("Нормативный"));
    EXPECT_EQ(ParentOf(copy->get_CodeI()), QStringLiteral("F1"));
    // The copy becomes a user coefficient: its kind goes from the source's 320 to 0, besides
    // getting its own code and the chosen parent.
    EXPECT_EQ(IntOf(QStringLiteral("select KIND from KOEFF where CODE = :C"), copy->get_CodeI()), 0);

    Focus(*w, "U2");
    // The current row and the selected rows are separate states in a Qt view, so the row is also
    // selected explicitly before the move.
    Tree(*w)->currentItem()->setSelected(true);
    WithModal([&] { w->MoveClick(); },
              [](QWidget *list) {
                  auto *box = FindByName<QListWidget>(list, QStringLiteral("lbox"));
                  EXPECT_EQ(box->count(), 2) << "the top level and the one top-level folder";
                  // Row 0 is the top level, so row 1 is F1, and U2's parent changes from the root
                  // to F1.
                  box->setCurrentRow(1);
                  FindByName<QPushButton>(list, QStringLiteral("btnApply"))->click();
              });
    EXPECT_EQ(ParentOf(QStringLiteral("U2")), QStringLiteral("F1"));
}

TEST_F(KoefWindowTest, FilterByNameOrNumberKeepsItsHistory)
{
    auto w = Open(0);
    w->SelectTab(ktUser);
    auto *filter = FindByName<QComboBox>(w.get(), QStringLiteral("cbFilter"));
    EXPECT_TRUE(filter->isEnabled());
    // The text matches U1 by its value 1.15. F1 does not match itself but remains as the parent
    // that holds the match; U2 with 1.2 drops out.
    filter->setEditText(QStringLiteral("1.15"));
    w->DoFilter();
    EXPECT_EQ(Codes(*w), (QStringList{"F1", "U1"}));
    EXPECT_EQ(KoefSearchList(), (QStringList{"1.15"}));
    filter->setEditText(QStringLiteral("нет такого"));
    // The filter is applied though nothing matches, leaving an empty tree, and the history keeps
    // just the earlier text.
    w->DoFilter();
    EXPECT_TRUE(Codes(*w).isEmpty());
    EXPECT_EQ(KoefSearchList(), (QStringList{"1.15"})) << "a text that shows nothing is not kept";
    w->ClearFilter();
    // The three user rows F1, U1 and U2 are back.
    EXPECT_EQ(Codes(*w).size(), 3);
    w->SelectTab(ktIndex);
    EXPECT_FALSE(filter->isEnabled());
}

TEST_F(KoefWindowTest, TemplatesSaveTheTreeAndRefuseAnotherKind)
{
    QTemporaryDir dir;
    QString chosen = dir.filePath(QStringLiteral("mine"));
    // The lambda reads chosen by reference, so later assignments to it change which file the next
    // command gets.
    TfmKoefficent::ChooseTemplateFile = [&](QWidget *, bool, const QString &, const QString &) { return chosen; };
    auto w = Open(0);
    w->SelectTab(ktUser);
    {
        TBoxWatcher boxes;
        // The chosen name "mine" has no extension; the file is then read back as "mine.tmpl", so
        // saving adds it.
        w->SaveTemplateClick();
        ProcessEvents();
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_EQ(boxes.Texts[0].simplified(), QStringLiteral("Архив пользовательских коэффициентов успешно сохранен."));
    }
    TCollKoefficent saved{QString()};
    LoadKoeffListFromTemplate(chosen + QStringLiteral(".tmpl"), saved);
    EXPECT_EQ(ListCodes(saved), (QStringList{"F1", "U1", "U2"}));

    // The user coefficients and folders are deleted outright, so whatever the tree shows next can
    // come from the template alone.
    ExecCommit(dm.DB, QStringLiteral("delete from KOEFF where KIND in (0, 1)"));
    // Loading is given the full name with its extension, unlike saving.
    chosen += QStringLiteral(".tmpl");
    w->LoadTemplateClick();
    EXPECT_EQ(Codes(*w), (QStringList{"F1", "U1", "U2"}));

    TCollKoefficent bad{QString()};
    bad.Add(Coef("X"));
    // Kind 320 under the normative root makes this a template of normative coefficients, which the
    // user tab must refuse with one box and without adding rows.
    bad.Item(0)->BaseKind = 320;
    bad.Item(0)->CodeParent = KoefNormativeRoot;
    chosen = dir.filePath(QStringLiteral("bad.tmpl"));
    SaveKoeffListToTemplate(chosen, bad);
    const int before = Count();
    TBoxWatcher boxes;
    w->LoadTemplateClick();
    ProcessEvents();
    EXPECT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(Count(), before);
}

TEST_F(KoefWindowTest, PasteAfterOpenInsertsTheClipboardCoefficientAsAUserCoefficient)
{
    TKoefficent source;
    source.Code = QStringLiteral("N1"); // a normative code: the copy gets its own
    source.Name[0] = QStringLiteral("Из проекта");
    source.set_FaktI(1.7);
    // The payload is the coefficient's own stream form, written first because its length goes into
    // the header before it.
    TMemoryStream koef;
    source.SaveToStream(koef);
    TMemoryStream clip;
    // The header takes 1 + 4 + 4 = 9 bytes and ends with the payload's length. The coefficient's
    // bytes follow at once.
    clip.WriteValue<uint8_t>(0);
    clip.WriteValue<int32_t>(1);
    clip.WriteValue<int32_t>(static_cast<int32_t>(koef.Size()));
    clip.WriteBuffer(koef.Bytes().constData(), koef.Size());
    const auto saved = TfmKoefficent::ClipboardKoef;
    TfmKoefficent::ClipboardKoef = [&] { return clip.Bytes(); };
    // Twelve bytes are the whole header and three bytes of the coefficient. The length then
    // promises more than is there, and the reader must return nothing.
    EXPECT_FALSE(KoefFromClipboardBytes(clip.Bytes().left(12))) << "a cut payload gives nothing";

    TfmKoefficent w(nullptr, 1, nullptr, nullptr, -1, QString(), vzNone, -1, 0, -1);
    // Set before the window is shown, because the paste is carried out as part of opening.
    w.SetPasteAfterOpen(true);
    w.show();
    ProcessEvents();
    EXPECT_EQ(w.CurTabKind(), ktUser);
    const IKoefPopr *pasted = w.RowObject(Tree(w)->currentItem());
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->get_NameI(0), QStringLiteral("Из проекта"));
    // The source carries the code of an existing normative row. Keeping it would collide with that
    // row, so the copy gets a new code, and the last query confirms that N1 still has kind 320.
    EXPECT_NE(pasted->get_CodeI(), QStringLiteral("N1"));
    EXPECT_EQ(ParentOf(pasted->get_CodeI()), KoeffRootCode);
    EXPECT_EQ(IntOf(QStringLiteral("select KIND from KOEFF where CODE = :C"), QStringLiteral("N1")), 320);
    // The hook refers to the local stream by reference, so it is put back before the stream goes.
    TfmKoefficent::ClipboardKoef = saved;
}

TEST_F(KoefWindowTest, AFormulaOpensTheFormulaEditorOnTheUserAndChosenTabs)
{
    // Taken by its position in the fixture; the assertion below catches a change in the order of
    // the rows.
    TKoefficent &u2 = *Rows[8];
    ASSERT_EQ(u2.Code, QStringLiteral("U2"));
    // With a = 0,6 the formula gives 1,2, the value U2 already has, so a later 1.4 can come only
    // from the editor.
    u2.set_FormulaI(QStringLiteral("=a*2"));
    const QStringList vars{QStringLiteral("a=0,6")};
    u2.set_VarListI(&vars);
    {
        TIBSQL q(dm.DB);
        // Rows holds objects in memory; the window reads KOEFF, so the formula must be saved
        // before it opens.
        SaveKoeffToBase(q, u2, true, false);
    }
    const auto saved = TfmKoefficent::EditFormula;
    int opened = 0;
    bool confirm = true;
    // Plays the formula editor: on confirmation a becomes 0,7 and the value 0,7 * 2 = 1,4. The
    // value is set here by hand and not evaluated.
    TfmKoefficent::EditFormula = [&](QWidget *, IKoefPopr &item) {
        ++opened;
        if (!confirm)
            return false;
        const QStringList vars{QStringLiteral("a=0,7")};
        item.set_VarListI(&vars);
        item.set_FaktI(1.4);
        item.set_DefValI(1.4);
        return true;
    };
    const auto edit = [](TfmKoefficent &w, const char *code) {
        QTreeWidgetItem *row = w.FindRow(QString::fromUtf8(code));
        EXPECT_TRUE(row) << code;
        // The value cell is made current and then asked to edit, as a user would do it. The window
        // decides whether that opens the formula editor or a line editor in the cell.
        Tree(w)->setCurrentItem(row, TfmKoefficent::colValue);
        Tree(w)->editItem(row, TfmKoefficent::colValue);
        ProcessEvents();
    };

    // Without an owner the user tab writes the confirmed formula to KOEFF.
    auto w = Open(0);
    w->SelectTab(ktUser);
    edit(*w, "U2");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Read(QStringLiteral("U2"))->get_VarListI(), QStringList{QStringLiteral("a=0,7")});
    EXPECT_DOUBLE_EQ(Read(QStringLiteral("U2"))->get_FaktI(), 1.4);
    confirm = false;
    edit(*w, "U2");
    EXPECT_EQ(opened, 2);
    EXPECT_DOUBLE_EQ(Read(QStringLiteral("U2"))->get_FaktI(), 1.4) << "Cancel writes nothing";
    // U1 has a plain value, so the hook is not called and the count stays at 2.
    edit(*w, "U1");
    EXPECT_EQ(opened, 2) << "a plain value is edited in its cell";
    EXPECT_TRUE(Tree(*w)->findChild<QLineEdit *>());
    w.reset();

    // "Выбранные": the caller's copy takes the formula's value and variables.
    confirm = true;
    TCollKoefficent list{QString()};
    // The object in memory still has a = 0,6: the first window wrote to the database and not to
    // it. The chooser thus starts from the old variables.
    list.AddCopy(u2);
    auto chooser = Open(1, &list, 0);
    ASSERT_EQ(chooser->CurTabKind(), ktSelected);
    edit(*chooser, "U2");
    EXPECT_EQ(opened, 3);
    const TKoefficent *chosen = chooser->CollKoef().GetKoefByGuid(QStringLiteral("U2"));
    ASSERT_TRUE(chosen);
    EXPECT_DOUBLE_EQ(chosen->get_FaktI(), 1.4);
    EXPECT_EQ(chosen->get_VarListI(), QStringList{QStringLiteral("a=0,7")});
    // Confirming changes the variables and the value; the formula text stays as it was.
    EXPECT_EQ(chosen->get_FormulaI(), QStringLiteral("=a*2"));
    TfmKoefficent::EditFormula = saved;
}

TEST_F(KoefWindowTest, TheCorrectionsFrameCheckColumnTogglesTheChosenCorrections)
{
    // Builds a correction whose name repeats its code. With typeCalc 0 the value is the factor
    // itself; with 1 it is a reduction, so 0.2 gives the factor 1 - 0,20 = 0.8.
    const auto popr = [](const char *code, int typeCalc, double value, const char *formula = "",
                         const char *var = "") {
        auto p = std::make_unique<TPopravka>();
        p->Code = QString::fromUtf8(code);
        p->Name[0] = p->Code;
        p->TypeCalc = static_cast<uint8_t>(typeCalc);
        p->FValue = p->FDefVal = value;
        p->Formula = QString::fromUtf8(formula);
        if (*var)
            p->VarList << QString::fromUtf8(var);
        return p;
    };
    TCollPopravka shown;
    shown.Add(popr("P0", 0, 1.1));
    shown.Add(popr("P1", 1, 0.2));
    shown.Add(popr("PF", 0, 1, "=a+1", "a=0,5"));
    // The formula lacks its right operand, so it cannot be evaluated whatever value a has.
    shown.Add(popr("PE", 0, 1, "=a+", "a=1"));
    const auto saved = TfmKoefficent::EditFormula;
    bool confirm = true;
    // The variables are written before the answer is returned, so on Cancel the item has already
    // been changed, and the window still must not add it.
    TfmKoefficent::EditFormula = [&](QWidget *, IKoefPopr &item) {
        const QStringList vars{QStringLiteral("a=0,7")};
        item.set_VarListI(&vars);
        return confirm;
    };

    // Owner 30 is the rate line, whose tab set includes the technical part where the corrections
    // frame stands.
    TfmKoefficent w(nullptr, 1, nullptr, nullptr, 30, QString(), vzNone, 0, 0, -1);
    w.show();
    ProcessEvents();
    w.SelectTab(ktTechPart);
    auto *frame = FindByName<TfrPopravki>(&w, QStringLiteral("frPopravki1"));
    frame->LoadPopravkiFromRasc(shown, QString());
    auto *grid = FindByName<QTreeView>(frame, QStringLiteral("dxPopr"));
    ASSERT_FALSE(grid->isColumnHidden(TfrPopravki::colCheck));
    EXPECT_EQ(grid->header()->visualIndex(TfrPopravki::colCheck), 0) << "the check column comes first";
    // Sends a real click to the middle of the check cell and returns the state shown afterwards,
    // so both the frame's click handling and its repaint from the chosen list are covered.
    const auto click = [&](int row) {
        const QModelIndex cell = grid->model()->index(row, TfrPopravki::colCheck);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        ProcessEvents();
        return grid->model()->data(cell, Qt::CheckStateRole).toInt();
    };
    // Looks the correction up afresh at each use, since a second click removes it from the
    // collection.
    const auto chosen = [&](const char *code) { return w.CollPopr().GetObjectByGuid(QString::fromUtf8(code)); };

    EXPECT_EQ(click(0), Qt::Checked);
    ASSERT_TRUE(chosen("P0"));
    // A plain correction enters the collection with its value written out as the formula text.
    EXPECT_EQ(chosen("P0")->Formula, QStringLiteral("1,10"));
    EXPECT_DOUBLE_EQ(chosen("P0")->get_FaktI(), 1.1);
    EXPECT_EQ(click(0), Qt::Unchecked);
    EXPECT_FALSE(chosen("P0")) << "a second click removes it";

    EXPECT_EQ(click(1), Qt::Checked);
    ASSERT_TRUE(chosen("P1"));
    EXPECT_EQ(chosen("P1")->Formula, QStringLiteral("1 - 0,20"));
    EXPECT_DOUBLE_EQ(chosen("P1")->get_FaktI(), 0.8);
    EXPECT_DOUBLE_EQ(chosen("P1")->get_DefValI(), 0.8);

    confirm = false;
    EXPECT_EQ(click(2), Qt::Unchecked) << "Cancel in the formula editor adds nothing";
    confirm = true;
    EXPECT_EQ(click(2), Qt::Checked);
    ASSERT_TRUE(chosen("PF"));
    // The editor's a = 0,7 gives 0,7 + 1 = 1,7. The original a = 0,5 would have given 1,5.
    EXPECT_DOUBLE_EQ(chosen("PF")->get_FaktI(), 1.7) << "the variables' values from the editor";
    EXPECT_EQ(chosen("PF")->Formula, QStringLiteral("=a+1"));

    {
        TBoxWatcher boxes;
        // The formula editor confirms here, and the evaluation after it fails; the row stays
        // unchecked and nothing is added.
        EXPECT_EQ(click(3), Qt::Unchecked);
        ProcessEvents();
        EXPECT_EQ(boxes.Texts.size(), 1) << "the evaluator's error is shown";
    }
    EXPECT_FALSE(chosen("PE"));
    // P1 and PF remain: P0 was taken out by its second click and PE was never added.
    EXPECT_EQ(w.CollPopr().GetCount(), 2);
    TfmKoefficent::EditFormula = saved;
}

TEST_F(KoefWindowTest, TheUserTabSortsByRussianNamesOnAHeaderClick)
{
    // The two names sort to opposite ends, so the order shows which language is compared.
    Rows[7]->Name[1] = QStringLiteral("Яр"); // U1 shown in Ukrainian as "Яр", in Russian "Горные условия"
    {
        TIBSQL q(dm.DB);
        SaveKoeffToBase(q, *Rows[7], true, false);
    }
    // Its name comes first in the alphabet but its stored order is last, so stored and sorted
    // order differ.
    Add("U3", 0, KoeffRootCode, 2, "", 0, 0, "Абсолютная");
    auto w = Open(0);
    w->SetLang(1);
    w->SelectTab(ktUser);
    EXPECT_EQ(Codes(*w), (QStringList{"F1", "U1", "U2", "U3"})) << "the stored order first";
    QHeaderView *header = Tree(*w)->header();
    const auto clickHeader = [&](int column) {
        // Clicks the middle of the section. The position is asked from the header in viewport
        // coordinates, which stay right when the tree is scrolled sideways.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
        ProcessEvents();
    };
    clickHeader(TfmKoefficent::colValue);
    // Абсолютная, Папка, Стесненность. U1 is sorted within its folder and moves with F1.
    EXPECT_EQ(Codes(*w), (QStringList{"U3", "F1", "U1", "U2"})) << "any column compares the Russian names";
    EXPECT_TRUE(header->isSortIndicatorShown());
    clickHeader(TfmKoefficent::colName);
    // The top level is turned round, but U1 still follows its parent F1.
    EXPECT_EQ(Codes(*w), (QStringList{"U2", "F1", "U1", "U3"})) << "a second click turns the order";
    // Confirming a value reloads the tree, which must apply the chosen order again.
    w->ConfirmValue(w->FindRow(QStringLiteral("U3")), QStringLiteral("1,5"));
    EXPECT_EQ(Codes(*w), (QStringList{"U2", "F1", "U1", "U3"})) << "a reload keeps the order";

    w->SelectTab(ktNormative);
    EXPECT_FALSE(header->isSortIndicatorShown());
    Add("N2", 320, KoefNormativeRoot, 1, "", 0, 0, "Альфа");
    // Selecting the current tab again rereads its rows, which brings in the N2 just added.
    w->SelectTab(ktNormative);
    clickHeader(TfmKoefficent::colName);
    // By name N2 "Альфа" would come first, so N1 before N2 shows that the click had no effect
    // here.
    EXPECT_EQ(Codes(*w), (QStringList{"N1", "N2"})) << "other tabs keep the stored order";
}

TEST_F(KoefWindowTest, RowsAreAsHighAsTheWrappedName)
{
    Add("UL", 0, KoeffRootCode, 3, "", 0, 0,
        "Коэффициент на выполнение работ в стесненных условиях застроенной части города при наличии "
        "действующих подземных коммуникаций и интенсивного движения транспорта");
    auto w = Open(0);
    w->SelectTab(ktUser);
    QTreeWidget *tree = Tree(*w);
    // A fixed column width makes the number of wrapped lines depend on the name alone.
    tree->setColumnWidth(TfmKoefficent::colName, 300);
    ProcessEvents();
    const auto height = [&](const char *code) { return tree->visualItemRect(w->FindRow(QString::fromUtf8(code))).height(); };
    // U2's short name fits on one line and serves as the measure for the long one.
    const int one = height("U2");
    const int wide = height("UL");
    EXPECT_GE(wide, 2 * one) << "the long name wraps to several lines";
    tree->setColumnWidth(TfmKoefficent::colName, 150);
    ProcessEvents();
    EXPECT_GT(height("UL"), wide) << "a narrower column gives more lines";
    // A narrower column raises just the rows that need more lines; the short name keeps its
    // height.
    EXPECT_EQ(height("U2"), one);
    w->SetLang(1);
    ProcessEvents();
    EXPECT_EQ(height("UL"), tree->visualItemRect(w->FindRow(QStringLiteral("UL"))).height());
    EXPECT_GT(height("UL"), 2 * one) << "the Russian name counts while the other language shows";
}

TEST_F(KoefWindowTest, F3EditsIndexCoefficientsInTheChoosingModes)
{
    QStringList edited;
    TfmKoefficent::EditKoefItem = [&](QWidget *, int callerKind, bool add, IKoefPopr &item) {
        // Records code, caller kind and add flag, so "U2:0:0" is an edit of U2 and not an
        // addition.
        edited << item.get_CodeI() + QStringLiteral(":%1:%2").arg(callerKind).arg(add);
        item.set_NameI(0, QStringLiteral("Изменен"));
        return true;
    };
    const auto pressF3 = [](TfmKoefficent &w, const char *code) {
        Focus(w, code);
        w.activateWindow();
        // Key presses reach the tree only in an active window with the focus on it, so both are
        // settled before F3 is sent.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        Tree(w)->setFocus();
        TypeKey(&w, Qt::Key_F3);
        ProcessEvents();
    };
    {
        // In browsing mode the index tab ignores F3, while the same window edits a user row.
        auto w = Open(0);
        ASSERT_EQ(w->CurTabKind(), ktIndex);
        pressF3(*w, "I2");
        EXPECT_TRUE(edited.isEmpty()) << "browsing edits no index coefficient";
        w->SelectTab(ktUser);
        pressF3(*w, "U2");
        EXPECT_EQ(edited, QStringList{QStringLiteral("U2:0:0")});
    }
    edited.clear();
    // Mode 1 allows the edit on the index tab although the edit action is hidden there, so the key
    // is the way in.
    auto w = Open(1);
    w->SelectTab(ktIndex);
    EXPECT_FALSE(FindByName<QAction>(w.get(), QStringLiteral("actEdit"))->isVisible());
    FindByName<QComboBox>(w.get(), QStringLiteral("cbFolders"))->setCurrentIndex(1);
    // G2 is a folder of kind 201, and F3 leaves it alone; I3 inside it is a coefficient and is
    // edited.
    pressF3(*w, "G2");
    EXPECT_TRUE(edited.isEmpty()) << "not a group of the set";
    pressF3(*w, "I3");
    EXPECT_EQ(edited, QStringList{QStringLiteral("I3:0:0")});
    EXPECT_EQ(w->FindRow(QStringLiteral("I3"))->text(TfmKoefficent::colName), QStringLiteral("Изменен"));
    // The new name must reach KOEFF as well as the shown row.
    EXPECT_EQ(Read(QStringLiteral("I3"))->get_NameI(0), QStringLiteral("Изменен"));
}

// The coefficient and folder editor.
class KoeffAddTest : public ::testing::Test {
protected:
    // Fixes the comma as decimal separator and Russian as the language, since the tests compare
    // formatted values and message texts; both end with the test.
    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
    ScopedLanguage FLanguage{QStringLiteral("ru")};
};

TEST_F(KoeffAddTest, ValuesAreReadWithCommaOrPointAndRefusedOtherwise)
{
    const struct {
        const char *Text;
        bool Applied;
    } cases[] = {{"1,15", true}, {"1.15", true}, {"abc", false}};
    for (const auto &c : cases) {
        TKoefficent k;
        // Starts from 1, so a refused entry can be told from one that was written.
        k.set_FaktI(1);
        TfmKoeffAdd dialog(nullptr, 0, oAdd, k);
        FindByName<QLineEdit>(&dialog, QStringLiteral("edValue"))->setText(QString::fromUtf8(c.Text));
        FindByName<QPlainTextEdit>(&dialog, QStringLiteral("memNameRu"))->setPlainText(QStringLiteral("Имя"));
        TBoxWatcher boxes;
        dialog.show();
        dialog.ApplyClick();
        ProcessEvents();
        EXPECT_EQ(dialog.Apply, c.Applied) << c.Text;
        if (c.Applied) {
            EXPECT_DOUBLE_EQ(k.get_FaktI(), 1.15) << c.Text;
            EXPECT_DOUBLE_EQ(k.get_DefValI(), 1.15) << c.Text;
            // The text is kept as typed, with its comma or point, while both spellings give the
            // number 1.15.
            EXPECT_EQ(k.get_FormulaI(), QString::fromUtf8(c.Text));
            EXPECT_EQ(k.get_NameI(0), QStringLiteral("Имя"));
        } else {
            EXPECT_EQ(boxes.Texts, (QStringList{"Ошибка при вводе значения"}));
            EXPECT_DOUBLE_EQ(k.get_FaktI(), 1);
            // A refused value stops the whole apply: the valid name typed beside it is not written
            // either.
            EXPECT_TRUE(k.get_NameI(0).isEmpty());
        }
    }
}

TEST_F(KoeffAddTest, AFolderHasNoValueAndCancelUndoesTheFormulaEditor)
{
    TKoefficent folder;
    folder.BaseKind = 1;
    // A folder starts here with the value 2, so the zeros after applying show that the dialog
    // cleared it.
    folder.set_FaktI(2);
    TfmKoeffAdd add(nullptr, 2, oAdd, folder);
    EXPECT_EQ(add.windowTitle(), QStringLiteral("Добавление папки"));
    add.show();
    EXPECT_FALSE(FindByName<QWidget>(&add, QStringLiteral("panPrn"))->isVisible());
    add.ApplyClick();
    EXPECT_DOUBLE_EQ(folder.get_FaktI(), 0);
    EXPECT_DOUBLE_EQ(folder.get_DefValI(), 0);

    const auto saved = TfmKoeffAdd::EditFormula;
    // Writes straight into the item it is given, as the formula editor would: the formula =2*3 and
    // its value 6.
    TfmKoeffAdd::EditFormula = [](QWidget *, IKoefPopr &item) {
        item.set_FormulaI(QStringLiteral("=2*3"));
        item.set_FaktI(6);
        return true;
    };
    TKoefficent k;
    k.set_FormulaI(QStringLiteral("1,1"));
    k.set_FaktI(1.1);
    // At level 1000 the check box is disabled, and applying must hand the level back unchanged.
    k.Level = 1000;
    TfmKoeffAdd edit(nullptr, 0, oEdit, k);
    EXPECT_FALSE(FindByName<QCheckBox>(&edit, QStringLiteral("chHard"))->isEnabled());
    FindByName<QRadioButton>(&edit, QStringLiteral("rbFormula"))->setChecked(true);
    edit.FormulaClick();
    EXPECT_EQ(FindByName<QLabel>(&edit, QStringLiteral("lbResult"))->text(), QStringLiteral("6,00"));
    // The formula editor has already been confirmed by now, so Cancel must undo its result and
    // bring back both 1,1 and 1.1.
    edit.CancelClick();
    EXPECT_EQ(k.get_FormulaI(), QStringLiteral("1,1"));
    EXPECT_DOUBLE_EQ(k.get_FaktI(), 1.1);
    EXPECT_FALSE(edit.Apply);

    // The same coefficient goes through the same steps again, this time ending with Apply, which
    // keeps the formula, its value and the formula type.
    TfmKoeffAdd again(nullptr, 0, oEdit, k);
    FindByName<QRadioButton>(&again, QStringLiteral("rbFormula"))->setChecked(true);
    again.FormulaClick();
    again.ApplyClick();
    EXPECT_EQ(k.get_FormulaI(), QStringLiteral("=2*3"));
    EXPECT_DOUBLE_EQ(k.get_FaktI(), 6);
    EXPECT_EQ(k.get_TypeCalcValue(), ktcFormula);
    EXPECT_EQ(k.Level, 1000);
    TfmKoeffAdd::EditFormula = saved;
}

} // namespace
