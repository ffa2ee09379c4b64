// The creation dialogs of estimates and their pickers, in memory: the
// dialog of forms 2-П and 3-П and of inspection, the category dialog, the
// table chooser and the construction-cost dialog.

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "UClassCategorySMR.h"
#include "UClassDopzatrati.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaManual.h"
#include "UClassSmetaObserve.h"
#include "UClassSmetaSMR.h"
#include "UClassCollRascenkaParent.h"
#include "UfmCategorySMR.h"
#include "UfmSmetaCreate.h"
#include "UfmSmetaSMRCreate.h"
#include "USmetaCreateLists.h"
#include "fmQVMessageBoxU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

namespace {

// The estimates come from Proj and stay owned by the test that made them, so they are gone before
// the fixture destroys Proj. The language is Russian because the message and caption texts are
// compared with Russian literals.
class SmetaCreateTest : public ::testing::Test {
protected:
    std::unique_ptr<TSmetaDocument> Make(int type) { return Proj.CreateSmeta(type); }

    TCollSmetaDocument Proj;
    ScopedLanguage FLanguage{QStringLiteral("ru")};
    ScopedRegionalSettings FRegional;
};

// --- The dialog of forms 2-П and 3-П -------------------------------------

TEST_F(SmetaCreateTest, KindsOfCostsLeaveOutTheGeodesyOfTheDstuAndStartOnDesign)
{
    // The rows are asked for by language number, apart from the language of the fixture: with
    // Russian in force, language 1 still has to give the Ukrainian text checked below.
    for (int lang : {0, 1}) {
        const TTextWithIdList rows = SmetaCreateVidZatratRows(lang);
        ASSERT_EQ(rows.size(), 9) << "language " << lang;
        for (const TTextWithId &row : rows)
            EXPECT_NE(row.Id, int(vzEngGeoDSTU)) << row.Text.toStdString();
        EXPECT_EQ(rows[1].Id, int(vzProj));
    }
    EXPECT_EQ(SmetaCreateVidZatratRows(1)[1].Text, QStringLiteral("Проєктні роботи"));

    auto smeta = Make(tdManual);
    TfmSmetaCreate form(nullptr, smeta.get(), 0, true);
    auto *kinds = FindByName<QComboBox>(&form, QStringLiteral("cbVidZatrat"));
    ASSERT_TRUE(kinds);
    EXPECT_EQ(kinds->count(), 9);
    EXPECT_EQ(kinds->currentIndex(), 1);
    EXPECT_EQ(kinds->currentData().toInt(), int(vzProj));
    // findData gives -1 when no row carries the value, so this kind cannot be picked in the box at
    // all.
    EXPECT_EQ(kinds->findData(int(vzEngGeoDSTU)), -1);
}

TEST_F(SmetaCreateTest, LabourTypesDecideTheContractCoefficientBox)
{
    auto smeta = Make(tdManual);
    TfmSmetaCreate form(nullptr, smeta.get(), 0, true);
    auto *types = FindByName<QComboBox>(&form, QStringLiteral("cbTypeCalc"));
    auto *dc = FindByName<QCheckBox>(&form, QStringLiteral("chbKoeffDC"));
    ASSERT_TRUE(types && dc);
    ASSERT_EQ(types->count(), 4);
    EXPECT_EQ(types->currentIndex(), 1) << "a labour estimate starts on type 1";
    EXPECT_TRUE(dc->isEnabled());
    // Row -> whether the box stays usable.
    const std::map<int, bool> rows{{0, false}, {1, true}, {2, false}, {3, true}};
    // Each round first puts the box into the enabled and ticked state, so rows 0 and 2 have to
    // both disable and untick it, and rows 1 and 3 have to leave both alone.
    for (const auto &[row, enabled] : rows) {
        dc->setEnabled(true);
        dc->setChecked(true);
        types->setCurrentIndex(row);
        // setCurrentIndex does not raise activated, which Qt keeps for a choice by the user, so
        // the signal is sent by hand to reach the dialog's handler.
        emit types->activated(row);
        EXPECT_EQ(dc->isEnabled(), enabled) << "row " << row;
        EXPECT_EQ(dc->isChecked(), enabled) << "row " << row;
    }
    // The map is walked in key order, so the loop already ended on row 3. The line states the row
    // that the stored calculation type is compared with.
    types->setCurrentIndex(3);
    form.ApplyChanges();
    EXPECT_EQ(smeta->GetTypeCalc3P(), 3);
    EXPECT_EQ(smeta->GetVidzatratKind(), vzProj);
}

TEST_F(SmetaCreateTest, SurveyKindsMakeSectionsAndTheTotalLineDesignNever)
{
    // Kind -> sections and total line expected.
    for (int kind : {0, 1, 2}) {
        auto smeta = Make(tdBase);
        auto *base = static_cast<TSmetaDocumentBase *>(smeta.get());
        // The estimate holds a cost line before the dialog opens. Kind 0 must still report no
        // total line, so IsVarVsegoExist cannot be answered merely by the list having something in
        // it.
        auto line = std::make_unique<TDopZatrati>();
        line->SetNameVar(QStringLiteral("ДОП1"));
        smeta->Rasch->Add(std::move(line));
        TfmSmetaCreate form(nullptr, smeta.get(), kind, true);
        auto *chapters = FindByName<QCheckBox>(&form, QStringLiteral("chbChapters"));
        ASSERT_TRUE(chapters);
        // The form is not shown here, so isVisible would be false for any child. isHidden tells
        // whether the panel itself was hidden: for kind 0 it is true, and the negation matches
        // kind != 0, which is false.
        EXPECT_EQ(!FindByName<QWidget>(&form, QStringLiteral("pnChapters"))->isHidden(), kind != 0) << "kind " << kind;
        // Kind 0 gets the tick as well, although its panel is hidden, and must still end without
        // sections: the kind decides before the box does.
        chapters->setChecked(true); // whatever the box shows
        form.ApplyChanges();
        EXPECT_EQ(base->GetSmetaKind(), kind);
        EXPECT_EQ(base->Rasc->GetCount() > 0, kind != 0) << "kind " << kind;
        EXPECT_EQ(smeta->Rasch->IsVarVsegoExist(), kind != 0) << "kind " << kind;
    }
}

// SetSmetaType writes into the estimate at once, without ApplyChanges. Going from 2 back to 0
// shows that 0 is stored as a real kind and not taken as nothing chosen.
TEST_F(SmetaCreateTest, TheWizardsDesignTypeSetsTheKindBack)
{
    auto smeta = Make(tdBase);
    TfmSmetaCreate form(nullptr, smeta.get(), 0, true);
    form.SetSmetaType(2);
    EXPECT_EQ(smeta->GetSmetaKind(), 2);
    form.SetSmetaType(0);
    EXPECT_EQ(smeta->GetSmetaKind(), 0);
}

TEST_F(SmetaCreateTest, ABlankNameIsRefusedByTheButtonOnly)
{
    auto smeta = Make(tdBase);
    smeta->Name = QStringLiteral("старое");
    TfmSmetaCreate form(nullptr, smeta.get(), 0, true);
    FindByName<QPlainTextEdit>(&form, QStringLiteral("mmName"))->setPlainText(QStringLiteral("   "));
    form.show();
    // The click does not return until the message box is answered, so the answer comes from the
    // second callback while the first is still running.
    WithModal([&] { FindByName<QPushButton>(&form, QStringLiteral("btnApply"))->click(); },
              [](QWidget *box) {
                  EXPECT_EQ(BoxText(box), QStringLiteral("Введите имя сметы!"));
                  Answer(box, IDOK);
              });
    // Apply is read after the box has been answered, with no handler for another box around it: it
    // tells how the click ended, here that the name was refused.
    EXPECT_FALSE(form.Apply());
    EXPECT_TRUE(form.isVisible()) << "the dialog stays open";
    EXPECT_EQ(smeta->Name, QStringLiteral("старое"));
    // ApplyChanges called directly does not pass the button's check. It stores the name trimmed,
    // so three spaces become an empty name and the old one is lost; a caller that needs a name
    // must check it beforehand.
    form.ApplyChanges();
    EXPECT_EQ(smeta->Name, QString());
    form.close();
}

TEST_F(SmetaCreateTest, InspectionSetsItsIndicatorAtOnceAndEnablesNothingUntilReopened)
{
    auto smeta = Make(tdObserve);
    auto *observe = static_cast<TSmetaDocumentObserve *>(smeta.get());
    // The indicator is switched off before the form is built, so the value found after the click
    // comes from the click.
    observe->SetIsPokazStoimost(false);
    TfmSmetaCreate form(nullptr, smeta.get(), 0, false);
    auto *box = FindByName<QCheckBox>(&form, QStringLiteral("chbChapters"));
    auto *dc = FindByName<QCheckBox>(&form, QStringLiteral("chbKoeffDC"));
    ASSERT_TRUE(box && dc);
    EXPECT_EQ(box->text(), QStringLiteral("Расчет по усредненому показателю"));
    EXPECT_FALSE(dc->isEnabled());
    // click raises the clicked signal as a user would, which setChecked does not. The estimate is
    // changed right here with no ApplyChanges, while the coefficient box keeps the disabled state
    // it had when the form was opened.
    box->click();
    EXPECT_TRUE(observe->FIsPokazStoimost);
    EXPECT_FALSE(dc->isEnabled());
}

// --- The category tables -------------------------------------------------

TEST(CategorySMRTables, HoldEveryRowOfTheShippedTable)
{
    const auto &rows = CategorySMRObjectRows();
    // The category counts below add up to this total: 5 + 22 + 55 + 34 + 9 + 17 = 142. A row added
    // to the table changes this number and the count of its category together.
    ASSERT_EQ(rows.size(), 142u);
    int groups = 0;
    std::map<int, int> byCategory;
    int twins = 0;
    for (const TCategorySMRRow &row : rows) {
        if (row.Level < 2 && row.Category == 0)
            ++groups;
        // The map creates a missing category with 0, so a category without rows shows up below as
        // a plain mismatch.
        ++byCategory[row.Category];
        // The comparison adds 1 or 0. Two rows share the number 2.2.6, so a number alone does not
        // identify a row; the dialog has to look at the category too.
        twins += row.Num == QStringLiteral("2.2.6");
        EXPECT_LE(row.Name.size(), 255) << row.Num.toStdString();
    }
    // Category 0 has one row more than there are groups, 17 against 16: that row lies at level 2
    // or deeper, so the level test leaves it out. Category 0 therefore does not by itself mean a
    // group.
    EXPECT_EQ(groups, 16);
    EXPECT_EQ(byCategory[1], 5);
    EXPECT_EQ(byCategory[2], 22);
    EXPECT_EQ(byCategory[3], 55);
    EXPECT_EQ(byCategory[4], 34);
    EXPECT_EQ(byCategory[5], 9);
    EXPECT_EQ(byCategory[0], 17) << "the groups and the metro row";
    EXPECT_EQ(twins, 2);
    EXPECT_EQ(CategorySMRCharRows().size(), 5u);
}

TEST(CategorySMRTables, ADamagedTextNamesItsLine)
{
    std::vector<TCategorySMRRow> objects, chars;
    // This row stands in a named section but ends in 9. The next text ends in 1 but has no section
    // line before it, so its row belongs to no table. Either is refused with std::runtime_error.
    EXPECT_THROW(ParseCategorySMRText(QStringLiteral("[objects]\n0\t1\tx\t9\n"), objects, chars), std::runtime_error);
    EXPECT_THROW(ParseCategorySMRText(QStringLiteral("0\t1\tx\t1\n"), objects, chars), std::runtime_error);
}

// --- The category dialog --------------------------------------------------

class CategoryDialogTest : public ::testing::Test {
protected:
    ScopedLanguage FLanguage{QStringLiteral("ru")};
};

TEST_F(CategoryDialogTest, TheSecondTwinRowReopensOnItselfAndKeepsItsCategory)
{
    TCategorySMR cat;
    cat.SetCategory(3);
    // The number matches two rows and only the category tells them apart. The loaded variant has
    // category 3, so the row selected must show 3 in column 2; taking the first match by number
    // could return another category on applying.
    cat.Num = QStringLiteral("2.2.6");
    cat.TableType = 0;
    TfmCategorySMR form(nullptr);
    form.SetTypeDSTU(0);
    form.LoadCategory(&cat);
    auto *tree = FindByName<QTreeWidget>(&form, QStringLiteral("tvObjects"));
    ASSERT_TRUE(tree && tree->currentItem());
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("2.2.6"));
    EXPECT_EQ(tree->currentItem()->text(2), QStringLiteral("3"));
    form.ApplyChoice();
    EXPECT_TRUE(form.Apply());
    EXPECT_EQ(cat.FCategory, 3);
    EXPECT_EQ(cat.TableType, 0);
}

TEST_F(CategoryDialogTest, AGroupRowLeavesTheCategoryUnchanged)
{
    TCategorySMR cat;
    cat.SetCategory(4);
    cat.Num = QStringLiteral("1.5");
    TfmCategorySMR form(nullptr);
    form.SetTypeDSTU(0);
    form.LoadCategory(&cat);
    auto *tree = FindByName<QTreeWidget>(&form, QStringLiteral("tvObjects"));
    ASSERT_TRUE(tree);
    // The recursive flag is needed to reach rows below the top level, and the exact match keeps
    // 2.1 from also finding numbers that merely begin with it. Exactly one row is required, since
    // the test then selects the first hit.
    const QList<QTreeWidgetItem *> group = tree->findItems(QStringLiteral("2.1"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(group.size(), 1);
    tree->setCurrentItem(group.first());
    WithModal([&] { form.ApplyChoice(); },
              [](QWidget *box) {
                  EXPECT_EQ(BoxText(box), QStringLiteral("Не выбрана категория сложности!"));
                  Answer(box, IDOK);
              });
    // The refused choice leaves both the category and the number of the loaded variant, so the two
    // cannot drift apart.
    EXPECT_FALSE(form.Apply());
    EXPECT_EQ(cat.FCategory, 4);
    EXPECT_EQ(cat.Num, QStringLiteral("1.5"));
}

TEST_F(CategoryDialogTest, TheDstuPageChangesTheCategoryOnlyWhenAWholeNumberIsChosen)
{
    QTemporaryDir dir;
    // The folder is static, shared by every dialog of this class, so it points at an empty
    // temporary folder here and is cleared at the end. The checks in between are of the kind that
    // continue after a failure, so the clearing is still reached.
    TfmCategorySMR::DocFolder = dir.path();
    for (int method : {4, 5}) {
        TCategorySMR cat;
        cat.SetCategory(1);
        cat.TableType = 0;
        cat.TypeRascheta = 0;
        TfmCategorySMR form(nullptr);
        form.SetTypeDSTU(method);
        form.LoadCategory(&cat);
        // isVisibleTo asks whether the button would show if the form were shown, which it is not.
        // On this page the choice is made by a link, so the button is out of the way.
        EXPECT_FALSE(FindByName<QPushButton>(&form, QStringLiteral("btnApply"))->isVisibleTo(&form));
        // Not a number: nothing is stored, the variant stays as it was.
        form.LinkChosen(QUrl(QStringLiteral("abc")));
        // 2.5 is a number but not a whole one and is refused like abc. It must not be cut to 2,
        // which would change the category.
        form.LinkChosen(QUrl(QStringLiteral("2.5")));
        EXPECT_FALSE(form.Apply());
        EXPECT_EQ(cat.TableType, 0);
        EXPECT_EQ(cat.TypeRascheta, 0);
        EXPECT_EQ(cat.FCategory, 1);
        // The number in the link is not the category itself: 3 stores category 4 and the number
        // СС2. The table type goes from 0 to 2 and the calculation type from 0 to 1 in the same
        // step, so the four fields describe one choice.
        form.LinkChosen(QUrl(QStringLiteral("3")));
        EXPECT_TRUE(form.Apply());
        EXPECT_EQ(cat.TableType, 2);
        EXPECT_EQ(cat.TypeRascheta, 1);
        EXPECT_EQ(cat.FCategory, 4) << "class 2 under consequence classes";
        EXPECT_EQ(cat.Num, QStringLiteral("СС2"));
    }
    TfmCategorySMR::DocFolder.clear();
}

TEST_F(CategoryDialogTest, ACancelledDialogLeavesTheVariantAlone)
{
    TCategorySMR cat;
    TfmCategorySMR form(nullptr);
    form.SetTypeDSTU(4);
    form.LoadCategory(&cat);
    // The variant was loaded under method 4, whose page stores table type 2 and calculation type 1
    // on a choice. Both are still 0 after the reject, so loading alone must not write them.
    form.reject();
    EXPECT_EQ(cat.TableType, 0);
    EXPECT_EQ(cat.TypeRascheta, 0);
}

TEST_F(CategoryDialogTest, TheTableChooserListsTheTablesOfTheMethod)
{
    // Method -> tables.
    for (const auto &[method, count] : std::map<int, int>{{0, 3}, {1, 2}, {2, 7}, {4, 8}, {5, 8}, {9, 0}}) {
        TfmSelectSMRTable form(nullptr, 1, method, 1);
        EXPECT_EQ(form.List()->topLevelItemCount(), count) << "method " << method;
        if (count > 1) {
            EXPECT_EQ(form.SelectedIndex(), 1);
        }
    }
    int index = 0;
    // The index goes in as 0 and comes back through the reference as 4, while the return value 1
    // says that the choice was accepted. Method 2 has seven tables, so the fifth row exists.
    WithModal([&] { EXPECT_EQ(SelectSMRTableDlg(nullptr, index, 2, 0), 1); },
              [](QWidget *dialog) {
                  auto *list = FindByName<QTreeWidget>(dialog, QStringLiteral("lbTables"));
                  list->setCurrentItem(list->topLevelItem(4));
                  FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
              });
    EXPECT_EQ(index, 4);
}

// --- The construction-cost dialog -----------------------------------------

class SmetaSMRCreateTest : public SmetaCreateTest {
protected:
    // The method is set on the project before the estimate is made. Each call replaces the
    // estimate held by the fixture, so a pointer from an earlier call is dead afterwards; the
    // loops keep their form inside the body so that it goes before the next call.
    TSmetaDocumentSMR *NewSMR(int method)
    {
        Proj.FTypeSmeta = method;
        FSmr = Make(tdSMR);
        return static_cast<TSmetaDocumentSMR *>(FSmr.get());
    }
    std::unique_ptr<TSmetaDocument> FSmr;
};

TEST_F(SmetaSMRCreateTest, ANewEstimateOpensOnTheLastTableOfItsMethod)
{
    for (const auto &[method, last] : std::map<int, int>{{0, 2}, {1, 1}, {2, 6}, {3, 6}, {4, 7}, {5, 7}}) {
        TSmetaDocumentSMR *smr = NewSMR(method);
        // -1 stands for no table chosen yet. The dialog then takes the last one: method 0 has
        // three tables and opens on index 2, method 4 has eight and opens on 7.
        smr->NumberTable = -1;
        TfmSmetaSMRCreate form(nullptr, smr);
        form.LoadWindow(method, smr);
        EXPECT_EQ(form.TableIndex(), last) << "method " << method;
        // The dialog works on its own copy. The chosen index is visible through the form, while
        // the estimate passed in keeps -1.
        EXPECT_EQ(smr->NumberTable, -1) << "the caller's estimate is not touched";
    }
}

TEST_F(SmetaSMRCreateTest, TheAveragedCostForcesTheFirstTableUnderTheDstu)
{
    for (int method : {0, 1, 2, 3, 4, 5}) {
        TSmetaDocumentSMR *smr = NewSMR(method);
        smr->NumberTable = 1;
        TfmSmetaSMRCreate form(nullptr, smr);
        form.LoadWindow(method, smr);
        form.SetTypeCalcSMR(1);
        auto *choose = FindByName<QPushButton>(&form, QStringLiteral("btnTable"));
        // Method 0 keeps table 1 and lets the user change it. Methods 1 to 5 are moved to table 0,
        // and the button is disabled so that no other table can be chosen while the averaged cost
        // is on.
        EXPECT_EQ(form.TableIndex(), method == 0 ? 1 : 0) << "method " << method;
        EXPECT_EQ(choose->isEnabled(), method == 0) << "method " << method;
    }
}

TEST_F(SmetaSMRCreateTest, EquipmentFollowsMethodTableAndPurpose)
{
    // In all the cases the two flags are opposite: either the equipment is shown outright or the
    // panel offering it is shown. For example, method 2 with table 1 shows the equipment, and with
    // table 3 it offers the choice.
    struct Case {
        int Method, Table;
        bool Oborud, Choice;
    };
    // Production tables force equipment, except those of methods 2-5 other
    // than table 1, which offer the choice unticked.
    const Case cases[] = {
        {1, 0, false, true}, {1, 1, true, false}, {2, 1, true, false}, {2, 3, false, true},
        {4, 0, false, true}, {4, 1, true, false}, {4, 5, false, true}, {5, 2, false, true},
    };
    for (const Case &c : cases) {
        TSmetaDocumentSMR *smr = NewSMR(c.Method);
        smr->NumberTable = c.Table;
        TfmSmetaSMRCreate form(nullptr, smr);
        form.LoadWindow(c.Method, smr);
        form.SetTypeDSTU(c.Method);
        auto *choice = FindByName<QWidget>(&form, QStringLiteral("pnOborudChoice"));
        EXPECT_EQ(form.OborudVisible(), c.Oborud) << c.Method << "/" << c.Table;
        EXPECT_EQ(!choice->isHidden(), c.Choice) << c.Method << "/" << c.Table;
        // The expected state is asked from the estimate and not listed in the cases: the box is
        // usable just where the table's purpose is 2.
        EXPECT_EQ(FindByName<QCheckBox>(&form, QStringLiteral("chb91"))->isEnabled(),
                  smr->getSMRTableResidental(c.Table) == 2)
            << c.Method << "/" << c.Table;
    }
}

TEST_F(SmetaSMRCreateTest, TheWarningComparesTheTotalRoundedToNineDecimals)
{
    // The parts add up to 100 + 50 = 150. The first total is short by one unit of the ninth
    // decimal, which survives the rounding and must warn; an equal or a larger total must not.
    for (const auto &[general, warned] : std::map<double, bool>{{149.999999999, true}, {150, false}, {151, false}}) {
        TSmetaDocumentSMR *smr = NewSMR(1);
        smr->SummaSMR = 100;
        smr->SummaOborud = 50;
        smr->SummaSMRGeneral = general;
        // Hidden equipment counts as 0. Without this line the parts would come to 100, and
        // 149.999999999 would no longer be too small.
        smr->OborudVisible = true;
        TfmSmetaSMRCreate form(nullptr, smr);
        form.LoadWindow(1, smr);
        EXPECT_EQ(form.WarningShown(), warned) << general;
    }
}

TEST_F(SmetaSMRCreateTest, TheUnitCostIsRoundedUnlessTheFormulaRoundsItself)
{
    TSmetaDocumentSMR *smr = NewSMR(1);
    TfmSmetaSMRCreate form(nullptr, smr);
    form.LoadWindow(1, smr);
    auto *edit = FindByName<QLineEdit>(&form, QStringLiteral("edSquareCost"));
    // The value passed is the same 12.34567 in both calls, so the formula's text decides: without
    // rounding of its own the unit cost is cut to two decimals, 12,35, and with ОКРУГЛ to four it
    // shows 12,3457.
    form.TakeCalculatorResult(amSquareCost, QStringLiteral("Х = 12.34567;"), 12.34567, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("12,35"));
    form.TakeCalculatorResult(amSquareCost, QStringLiteral("Х = ОКРУГЛ(12.34567; 4);"), 12.34567, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("12,3457"));
    // The two-decimal rule belongs to the unit cost. The area keeps its third decimal.
    form.TakeCalculatorResult(amSquare, QStringLiteral("Х = 2.345;"), 2.345, nullptr);
    EXPECT_EQ(FindByName<QLineEdit>(&form, QStringLiteral("edSquare"))->text(), QStringLiteral("2,345"));
}

TEST_F(SmetaSMRCreateTest, CancelChangesNothing)
{
    TSmetaDocumentSMR *smr = NewSMR(2);
    smr->NumberTable = 3;
    smr->SummaSMR = 10;
    smr->TypeCalcSMR = 0;
    // The change marks are cleared right before the dialog opens, so a mark found afterwards was
    // set by the dialog.
    Proj.ModifyProp = false;
    Proj.StateDoc = 0;
    smr->StateDoc = 0;
    // Both flags start as true, so the false values below must have been written by the call.
    bool print = true;
    bool applied = true;
    WithModal([&] { applied = SmetaSMRCreateDlg(nullptr, Proj, *smr, print); },
              [](QWidget *dialog) {
                  auto *form = static_cast<TfmSmetaSMRCreate *>(dialog);
                  // Under method 2 this also moves the form to the first table. The check that
                  // table 3 survives therefore covers a change made indirectly as well as the
                  // typed amount.
                  form->SetTypeCalcSMR(1);
                  FindByName<QLineEdit>(dialog, QStringLiteral("edSMR"))->setText(QStringLiteral("99"));
                  FindByName<QPushButton>(dialog, QStringLiteral("btnCancel"))->click();
              });
    EXPECT_FALSE(applied);
    EXPECT_FALSE(print);
    EXPECT_EQ(smr->NumberTable, 3);
    EXPECT_EQ(smr->TypeCalcSMR, 0);
    EXPECT_EQ(smr->SummaSMR, 10);
    EXPECT_EQ(smr->StateDoc, 0);
    EXPECT_FALSE(Proj.ModifyProp);
    EXPECT_EQ(Proj.StateDoc, 0);
}

TEST_F(SmetaSMRCreateTest, ApplyStoresTheAmountsOrNothing)
{
    TSmetaDocumentSMR *smr = NewSMR(2);
    smr->NumberTable = 0;
    TfmSmetaSMRCreate form(nullptr, smr);
    form.LoadWindow(2, smr);
    // The amount is typed with a space between the thousands and a decimal comma, and both must be
    // understood: 1 234,5 is stored as 1234.5.
    FindByName<QLineEdit>(&form, QStringLiteral("edSMR"))->setText(QStringLiteral("1 234,5"));
    FindByName<QLineEdit>(&form, QStringLiteral("edGeneral"))->setText(QStringLiteral("2000"));
    EXPECT_TRUE(form.ApplyChanges());
    EXPECT_DOUBLE_EQ(smr->SummaSMR, 1234.5);
    EXPECT_DOUBLE_EQ(smr->SummaSMRGeneral, 2000);
    EXPECT_DOUBLE_EQ(smr->SummaOborud, 0) << "hidden equipment counts 0";

    // With two points the text is no number. The refusal comes before anything is stored, so the
    // 1234.5 of the first apply is still there.
    FindByName<QLineEdit>(&form, QStringLiteral("edSMR"))->setText(QStringLiteral("1.2.3"));
    WithModal([&] { EXPECT_FALSE(form.ApplyChanges()); },
              [](QWidget *box) {
                  EXPECT_EQ(BoxText(box), QStringLiteral("Ошибка при вводе суммы СМР!"));
                  Answer(box, IDOK);
              });
    EXPECT_DOUBLE_EQ(smr->SummaSMR, 1234.5);
}

} // namespace
