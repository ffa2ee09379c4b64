// The small pick dialogs: the value list in both variants, the colour pair
// picker with its sample, and the drop-down name list.

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UfmDopZatHint.h"
#include "UfmListBoxSel.h"
#include "UfmSelectColors.h"
#include "fmQVMessageBoxU.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Drives the pick dialogs through their own widgets and checks what reaches the caller. WithModal
// runs the call that opens a dialog and hands the open dialog to a callback, which finds widgets
// by object name and clicks or types; the outputs are compared once the call has returned. The
// fixture serves the value list in both variants and fills the outputs with stale values first, so
// that one left untouched shows up. The colour pair and the name list are tested without it, the
// name list being shown directly and reporting through a callback when it hides.
class PickDialogsTest : public ::testing::Test {
protected:
    PickDialogsTest() : FItems{{QStringLiteral("Папка 1"), &FA}, {QStringLiteral("Папка 2"), &FB}} {}

    // What a caller gets back. The values start as the opposite of a refused pick (true, a text, a
    // non-null object), so a function that returns false but leaves an output alone fails the
    // checks.
    struct Pick {
        bool Result = true;
        QString Text = QStringLiteral("stale");
        const TSelectListItem *Object = &Stale;
    };
    // The outputs are complete when Run returns, because the opening call has ended by then; that
    // is why `pick` can be captured by reference and read right after.
    void Run(bool extended, int index, Pick &pick, const std::function<void(QWidget *)> &interact)
    {
        WithModal(
            [&] {
                pick.Result = extended ? SelectFromListBoxEx(QStringLiteral("Выбор"), FItems, index, pick.Text, pick.Object)
                                       : SelectFromListBox(QStringLiteral("Куда"), FItems, index, pick.Text, pick.Object);
            },
            interact);
    }
    static void Click(QWidget *dialog, const char *name)
    {
        FindByName<QPushButton>(dialog, QString::fromUtf8(name))->click();
    }

    ScopedLanguage FLanguage{QStringLiteral("ru")};
    TSelectListItem FA{QStringLiteral("A")}, FB{QStringLiteral("B")};
    // Static because the default initialiser in Pick takes its address and has no fixture object
    // through which to reach an ordinary member.
    static inline TSelectListItem Stale{QStringLiteral("?")};
    // Built from the addresses of FA and FB, which are declared above it and therefore outlive it.
    TSelectListItems FItems;
};

TEST_F(PickDialogsTest, ListBoxPreselectsIndexAndReturnsChosenItem)
{
    Pick pick;
    // Indexes count from zero: 1 preselects "Папка 2" with FB behind it, so applying without
    // touching the list must return that text and the id "B".
    Run(false, 1, pick, [](QWidget *dialog) {
        EXPECT_EQ(FindByName<QLabel>(dialog, QStringLiteral("pnlCaption"))->text(), QStringLiteral("Куда"));
        EXPECT_TRUE(FindByName<QListWidget>(dialog, QStringLiteral("lbox"))->isVisible());
        EXPECT_FALSE(FindByName<QTreeWidget>(dialog, QStringLiteral("dxG"))->isVisible());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбор значения"));
        Click(dialog, "btnApply");
    });
    EXPECT_TRUE(pick.Result);
    EXPECT_EQ(pick.Text, QStringLiteral("Папка 2"));
    // Fatal on purpose, since the next check dereferences the pointer.
    ASSERT_NE(pick.Object, nullptr);
    EXPECT_EQ(pick.Object->id, QStringLiteral("B"));
}

TEST_F(PickDialogsTest, ListBoxWithoutChoiceWarnsAndReturnsFalse)
{
    // An index beyond the list preselects nothing; an empty list behaves the same.
    for (bool empty : {false, true}) {
        // The pass with two items has to come first, as the cleared list is not refilled. Index 5
        // lies past the end in both passes.
        if (empty)
            FItems.clear();
        Pick pick;
        QString message;
        Run(false, 5, pick, [&](QWidget *dialog) {
            // The click on Apply raises the warning over the dialog, so the click itself goes into
            // the first callback, and the second one reads and answers the box.
            WithModalOver(dialog, [&] { Click(dialog, "btnApply"); }, [&](QWidget *box) {
                message = BoxText(box);
                Answer(box, IDOK);
            });
        });
        EXPECT_EQ(message, QStringLiteral("Не выбран элемент!"));
        EXPECT_FALSE(pick.Result);
        EXPECT_TRUE(pick.Text.isEmpty());
        EXPECT_EQ(pick.Object, nullptr);
    }
}

TEST_F(PickDialogsTest, CancelClearsTheOutputs)
{
    for (bool extended : {false, true}) {
        Pick pick;
        // Row 0 is preselected, so there is a pick that could be returned by mistake; Cancel has
        // to clear it in both variants.
        Run(extended, 0, pick, [](QWidget *dialog) { Click(dialog, "btnCancel"); });
        EXPECT_FALSE(pick.Result);
        EXPECT_TRUE(pick.Text.isEmpty());
        EXPECT_EQ(pick.Object, nullptr);
    }
}

TEST_F(PickDialogsTest, GridConfirmsFocusedRowByEnterAndEmptyGridGivesNothing)
{
    Pick pick;
    Run(true, 0, pick, [](QWidget *dialog) {
        auto *grid = FindByName<QTreeWidget>(dialog, QStringLiteral("dxG"));
        EXPECT_TRUE(grid->isVisible());
        EXPECT_FALSE(FindByName<QListWidget>(dialog, QStringLiteral("lbox"))->isVisible());
        grid->setCurrentItem(grid->topLevelItem(1));
        // Enter is sent to the dialog, not to a button. Row 1 has just replaced the preselected
        // row 0, so getting "Папка 2" proves that the current row counts and not the initial
        // index.
        TypeKey(dialog, Qt::Key_Return);
    });
    EXPECT_TRUE(pick.Result);
    EXPECT_EQ(pick.Text, QStringLiteral("Папка 2"));
    // Compares addresses: the caller gets its own object back, not a copy.
    EXPECT_EQ(pick.Object, &FB);

    FItems.clear();
    Pick empty;
    Run(true, 0, empty, [](QWidget *dialog) { Click(dialog, "btnApply"); });
    // The plain list warns and returns false here, but the grid accepts an empty list with true. A
    // true result therefore does not promise an object, and callers of this variant must test it
    // for null.
    EXPECT_TRUE(empty.Result);
    EXPECT_TRUE(empty.Text.isEmpty());
    EXPECT_EQ(empty.Object, nullptr);
}

TEST(SelectColorsTest, CancelKeepsColoursAndOkWritesThemBack)
{
    ScopedLanguage language{QStringLiteral("ru")};
    QColor text(Qt::red), back(Qt::yellow);
    bool result = true;
    // `text` and `back` are both the starting pair and the outputs. Choosing another background
    // before Cancel makes sure that a changed picker does not leak into them.
    WithModal([&] { result = SelectColors(nullptr, text, back, QColor(1, 2, 3), QColor(4, 5, 6), false); },
              [](QWidget *dialog) {
                  FindByName<QComboBox>(dialog, QStringLiteral("cbBack"))->setCurrentIndex(0);
                  FindByName<QPushButton>(dialog, QStringLiteral("btnCancel"))->click();
              });
    EXPECT_FALSE(result);
    EXPECT_EQ(text, QColor(Qt::red));
    EXPECT_EQ(back, QColor(Qt::yellow));

    WithModal([&] { result = SelectColors(nullptr, text, back, QColor(1, 2, 3), QColor(4, 5, 6), false); },
              [](QWidget *dialog) {
                  auto *backBox = FindByName<QComboBox>(dialog, QStringLiteral("cbBack"));
                  EXPECT_EQ(backBox->itemText(0), QStringLiteral("Нет заливки"));
                  EXPECT_EQ(FindByName<QComboBox>(dialog, QStringLiteral("cbText"))->itemText(0), QStringLiteral("авто"));
                  // The extra colour is offered as the custom one.
                  EXPECT_EQ(backBox->itemText(backBox->count() - 1), QStringLiteral("Дополнительно ..."));
                  EXPECT_EQ(backBox->itemData(backBox->count() - 1).value<QColor>(), QColor(1, 2, 3));
                  backBox->setCurrentIndex(0);
                  FindByName<QPushButton>(dialog, QStringLiteral("btnOK"))->click();
              });
    EXPECT_TRUE(result);
    // Entry 0, "Нет заливки", comes back as an invalid QColor, while the text colour, whose picker
    // was not touched, stays red.
    EXPECT_FALSE(back.isValid());
    EXPECT_EQ(text, QColor(Qt::red));

    // Without the no-colour choice neither picker offers it.
    WithModal([&] { result = SelectColors(nullptr, text, back, QColor(1, 2, 3), QColor(4, 5, 6), true); },
              [](QWidget *dialog) {
                  for (const char *name : {"cbBack", "cbText"}) {
                      auto *box = FindByName<QComboBox>(dialog, QString::fromUtf8(name));
                      // value<QColor>() gives an invalid colour for an entry that holds none, so a
                      // single no-colour entry fails the check. `back` is still invalid from the
                      // previous call, and even then the choice must not appear.
                      for (int i = 0; i < box->count(); ++i)
                          EXPECT_TRUE(box->itemData(i).value<QColor>().isValid()) << name << i;
                  }
                  FindByName<QPushButton>(dialog, QStringLiteral("btnCancel"))->click();
              });
}

TEST(SelectColorsTest, SampleWithoutBackgroundIsWhiteHatchedGrey)
{
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    DrawSimpleSelectedColor(QColor(Qt::blue), QColor(), painter, image.rect(), QString());
    // Ends painting on the image before it is refilled and handed to begin() again; a paint device
    // takes one painter at a time.
    painter.end();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)); // shrunk by 2 pixels
    int white = 0, grey = 0;
    // Scans x 4 to 55 and y 4 to 25, well inside the shrunken area. Only the presence of both
    // colours is required, not the exact hatch pattern.
    for (int y = 4; y < 26; ++y)
        for (int x = 4; x < 56; ++x) {
            const QColor c = image.pixelColor(x, y);
            white += c == QColor(Qt::white);
            grey += c == QColor(128, 128, 128);
        }
    EXPECT_GT(white, 0);
    EXPECT_GT(grey, 0);

    image.fill(Qt::black);
    painter.begin(&image);
    DrawSimpleSelectedColor(QColor(Qt::blue), QColor(Qt::green), painter, image.rect(), QString());
    painter.end();
    EXPECT_EQ(image.pixelColor(30, 15), QColor(Qt::green));
}

TEST(DopZatHintTest, ChoiceNamesAndCallsOpenerBackOnEveryHide)
{
    // The owner and `calls` are declared before the hint, so the hint is destroyed first: the
    // owner never deletes a child that lives on the stack, and the callback's reference stays
    // valid.
    QWidget owner;
    std::vector<int> calls;
    TfmDopZatHint hint(&owner, [&](int openType) { calls.push_back(openType); });
    struct Case {
        QString Line;
        Qt::Key Key;
        QString CurVar;
    };
    // The name ends at the first "=", so "Площадь=12,5=x" gives "Площадь"; a line without "=" is a
    // name as a whole. Escape must empty CurVar.
    const Case cases[] = {
        {QStringLiteral("Площадь=12,5=x"), Qt::Key_Return, QStringLiteral("Площадь")},
        {QStringLiteral("Длина"), Qt::Key_Return, QStringLiteral("Длина")},
        {QStringLiteral("Длина"), Qt::Key_Escape, QString()},
    };
    int openType = 0;
    for (const Case &c : cases) {
        // The tested line goes first because Enter is pressed without moving the selection.
        hint.LoadVars({c.Line, QStringLiteral("Другое=1")});
        hint.FOpenType = ++openType;
        hint.CurVar = QStringLiteral("stale");
        hint.show();
        ProcessEvents();
        TypeKey(&hint, c.Key);
        ProcessEvents();
        EXPECT_FALSE(hint.isVisible()) << c.Line.toStdString();
        EXPECT_EQ(hint.CurVar, c.CurVar) << c.Line.toStdString();
        // One hint is reused, so after pass 2 exactly two calls must have been made, the last with
        // 2; Escape counts like Enter.
        ASSERT_EQ(calls.size(), size_t(openType));
        EXPECT_EQ(calls.back(), openType);
    }
}

} // namespace
