// The print dialog and its page lists.
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "UfmPrint.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

// The result tells whether the whole text could be read, and the list holds what was read before
// the first bad item: "1,,2" fails but leaves 1. Order and duplicates are kept, and a backward
// range such as "10-3" is valid but empty.
TEST(PageList, AnalysisPosReadsNumbersAndRanges)
{
    struct Case {
        const char *text;
        // The last page cuts ranges only: with 5 pages "4-9" gives 4 and 5, while the single
        // number 12 is kept as typed. Callers must therefore still expect numbers beyond the
        // document.
        int pageCount;
        bool ok;
        TArrInt nums;
    } cases[] = {
        {"1,2,3-10", 100, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"5 , 7", 100, true, {5, 7}},
        {" 3-4 ,1", 100, true, {3, 4, 1}},
        {"10-3", 100, true, {}},
        {"3,3,1", 100, true, {3, 3, 1}},
        {"1,2,", 100, true, {1, 2}},
        {"", 100, true, {}},
        {"1,,2", 100, false, {1}},
        {"2,x,3", 100, false, {2}},
        {"1--3", 100, false, {}},
        {"1-2-3", 100, false, {}},
        {"-3", 100, false, {}},
        {"3-", 100, false, {}},
        {" ", 100, false, {}},
        // Ranges stop at the document's last page.
        {"1-2000000000", 5, true, {1, 2, 3, 4, 5}},
        {"4-9,2", 5, true, {4, 5, 2}},
        {"7-9", 5, true, {}},
        {"12", 5, true, {12}},
        {"1-99999999999", 5, false, {}},
    };
    for (const Case &c : cases) {
        // The 99 must be gone afterwards in every case, also when reading fails.
        TArrInt nums{99};
        EXPECT_EQ(AnalysisPos(QString::fromUtf8(c.text), nums, c.pageCount), c.ok) << c.text;
        EXPECT_EQ(nums, c.nums) << c.text;
    }
}

namespace {

// Gives each test a new, visible dialog in Russian for a document of 5 pages. The expected texts
// depend on that language and the cut page ranges on that count.
class PrintDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dialog = std::make_unique<TfmPrint>(nullptr, 5);
        Dialog->show();
        // The focus checks need an active window, and showing the dialog does not guarantee that
        // it is one.
        QApplication::setActiveWindow(Dialog.get());
        ProcessEvents();
    }

    template <class T>
    T *Find(const char *name)
    {
        return FindByName<T>(Dialog.get(), QString::fromLatin1(name));
    }

    // Clicks "Печать" and returns the text of the message box it shows
    // (empty when none shows).
    QString PrintRefused()
    {
        QString shown;
        // The message box is modal and holds up the click until it is answered, so reading and
        // closing it happen in the second callback.
        WithModal([&] { Find<QPushButton>("btnPrint")->click(); },
                  [&](QWidget *box) {
                      shown = BoxText(box);
                      Answer(box, IDOK);
                  });
        return shown;
    }

    // Set before SetUp creates the dialog and, being declared first, restored only after the
    // dialog is destroyed.
    ScopedLanguage Language{QStringLiteral("ru")};
    std::unique_ptr<TfmPrint> Dialog;
};


TEST_F(PrintDialog, StartsWithOneCopyOfAllPages)
{
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Параметры печати"));
    EXPECT_EQ(Find<QLineEdit>("e_count")->text(), QStringLiteral("1"));
    EXPECT_TRUE(Find<QRadioButton>("rbtn_All")->isChecked());
    EXPECT_FALSE(Find<QLineEdit>("e_nums")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("chbox_PrintBad")->isChecked());
    auto *range = Find<QComboBox>("cbox_Diapason");
    ASSERT_EQ(range->count(), 3);
    EXPECT_EQ(range->itemText(2), QStringLiteral("Четные страницы"));
    EXPECT_EQ(Dialog->Copies(), 1);
    // Diapason is the index of the entry chosen in the combo box.
    EXPECT_EQ(Dialog->Diapason(), 0);
    // Pages gives 0 for all pages, 1 for the current page and 2 for the typed list.
    EXPECT_EQ(Dialog->Pages(), 0);
    EXPECT_FALSE(Dialog->Apply);
}

TEST_F(PrintDialog, ThePageChoiceEnablesTheList)
{
    auto *nums = Find<QLineEdit>("e_nums");
    QTest::mouseClick(Find<QRadioButton>("rbtn_Nums"), Qt::LeftButton);
    EXPECT_TRUE(nums->isEnabled());
    EXPECT_TRUE(nums->hasFocus());
    EXPECT_EQ(Dialog->Pages(), 2);
    QTest::mouseClick(Find<QRadioButton>("rbtn_Curent"), Qt::LeftButton);
    EXPECT_FALSE(nums->isEnabled());
    EXPECT_EQ(Dialog->Pages(), 1);
    EXPECT_FALSE(Find<QRadioButton>("rbtn_Nums")->isChecked());
    QTest::mouseClick(Find<QRadioButton>("rbtn_All"), Qt::LeftButton);
    EXPECT_EQ(Dialog->Pages(), 0);
}

TEST_F(PrintDialog, PrintTakesTheChoice)
{
    Find<QLineEdit>("e_count")->setText(QStringLiteral("3"));
    Find<QComboBox>("cbox_Diapason")->setCurrentIndex(1);
    Find<QCheckBox>("chbox_PrintBad")->setChecked(true);
    QTest::mouseClick(Find<QRadioButton>("rbtn_Nums"), Qt::LeftButton);
    // "4-100" is cut at page 5 and gives 4 and 5, so page 5 appears twice in the result: once on
    // its own and once from the range.
    Find<QLineEdit>("e_nums")->setText(QStringLiteral("1-3, 5, 4-100"));
    Find<QPushButton>("btnPrint")->click();
    EXPECT_TRUE(Dialog->Apply);
    EXPECT_FALSE(Dialog->isVisible());
    // The choices stay readable after the dialog has closed, which is when a caller needs them.
    EXPECT_EQ(Dialog->Copies(), 3);
    EXPECT_EQ(Dialog->Diapason(), 1);
    EXPECT_EQ(Dialog->Pages(), 2);
    EXPECT_TRUE(Dialog->PrintBad());
    EXPECT_EQ(Dialog->Nums(), (TArrInt{1, 2, 3, 5, 4, 5}));

    // Showing the dialog again asks anew.
    Dialog->show();
    // Showing resets Apply, so a caller must read it before showing the same dialog again.
    EXPECT_FALSE(Dialog->Apply);
}

TEST_F(PrintDialog, AWrongPageListKeepsTheDialogOpen)
{
    QTest::mouseClick(Find<QRadioButton>("rbtn_Nums"), Qt::LeftButton);
    Find<QLineEdit>("e_nums")->setText(QStringLiteral("1,,2"));
    EXPECT_EQ(PrintRefused(), QStringLiteral("Ошибка при вводе номеров страниц!"));
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_FALSE(Dialog->Apply);

    // The list is read only when "номера" is chosen.
    QTest::mouseClick(Find<QRadioButton>("rbtn_All"), Qt::LeftButton);
    // The faulty "1,,2" is still in the box, yet printing goes ahead because the list is not in
    // use.
    Find<QPushButton>("btnPrint")->click();
    EXPECT_TRUE(Dialog->Apply);
}

TEST_F(PrintDialog, CopiesMustBeOneToAThousand)
{
    auto *count = Find<QLineEdit>("e_count");
    for (const char *text : {"0", "1001", "-2", "abc", ""}) {
        count->setText(QString::fromLatin1(text));
        // Copies falls back to 1 for a text it cannot accept, so its result alone does not tell a
        // wrong entry from a real 1. The refusal by the print button makes that difference.
        EXPECT_EQ(Dialog->Copies(), 1) << text;
        EXPECT_EQ(PrintRefused(), QStringLiteral("Ошибка при вводе количества копий")) << text;
        EXPECT_TRUE(Dialog->isVisible()) << text;
    }
    // The upper limit itself is accepted; 1001 above was refused.
    count->setText(QStringLiteral("1000"));
    EXPECT_EQ(Dialog->Copies(), 1000);
    Find<QPushButton>("btnPrint")->click();
    EXPECT_TRUE(Dialog->Apply);
}

TEST_F(PrintDialog, LeavingTheCopiesBoxChecksIt)
{
    auto *count = Find<QLineEdit>("e_count");
    auto *range = Find<QComboBox>("cbox_Diapason");
    count->setFocus();
    ASSERT_TRUE(count->hasFocus());
    count->setText(QStringLiteral("x"));
    QString shown;
    WithModal(
        [&] {
            // Moving the focus away is what triggers the check. The events are handled inside this
            // callback so that the box appears while WithModal is waiting for it.
            range->setFocus();
            ProcessEvents();
        },
        [&](QWidget *box) {
            shown = BoxText(box);
            Answer(box, IDOK);
        });
    EXPECT_EQ(shown, QStringLiteral("Ошибка при вводе количества копий"));
    QApplication::setActiveWindow(Dialog.get()); // back from the message box
    ProcessEvents();
    // After a wrong entry the focus returns to the copies box, so the user can correct it.
    EXPECT_TRUE(count->hasFocus());

    // A count moves the up-down there; its arrows step within 1 to 1000.
    count->setText(QStringLiteral("999"));
    // Leaving the box with a valid count passes 999 to the up-down. The first step up then reaches
    // 1000, the second is held there, and one step down gives 999 again.
    range->setFocus();
    ProcessEvents();
    auto *up = Find<QToolButton>("btnUp");
    up->click();
    EXPECT_EQ(count->text(), QStringLiteral("1000"));
    up->click();
    EXPECT_EQ(count->text(), QStringLiteral("1000"));
    Find<QToolButton>("btnDown")->click();
    EXPECT_EQ(Dialog->Copies(), 999);
}

TEST_F(PrintDialog, CancelAndEscapeConfirmNothing)
{
    Find<QPushButton>("btnCancel")->click();
    EXPECT_FALSE(Dialog->Apply);
    EXPECT_FALSE(Dialog->isVisible());

    // The same dialog is shown again after each close, so every way of ending it starts from a
    // visible, active window.
    Dialog->show();
    QApplication::setActiveWindow(Dialog.get());
    ProcessEvents();
    TypeKey(Dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_FALSE(Dialog->Apply);

    Dialog->show();
    QApplication::setActiveWindow(Dialog.get());
    ProcessEvents();
    // Ctrl+P confirms as the print button does. The dialog still has its starting values, one copy
    // of all pages, so no message box gets in the way.
    TypeKey(Dialog.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(Dialog->Apply);
}

TEST(PrintDialogTexts, FollowTheInterfaceLanguage)
{
    // The language has to be set before the dialog is constructed. The fixture is not used here
    // because it fixes the language to Russian.
    ScopedLanguage language(QStringLiteral("uk"));
    TfmPrint dialog(nullptr, 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметри друку"));
    EXPECT_EQ(FindByName<QPushButton>(&dialog, QStringLiteral("btnPrint"))->text(), QStringLiteral("Друк"));
    EXPECT_EQ(FindByName<QComboBox>(&dialog, QStringLiteral("cbox_Diapason"))->itemText(1),
              QStringLiteral("Непарні сторінки"));
}

} // namespace
