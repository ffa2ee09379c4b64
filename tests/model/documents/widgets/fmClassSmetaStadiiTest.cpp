// The stage form: the dialog on a copy with its set chooser and buttons, the
// embedded form on the live sets, typed percentages, the 100 % limit of
// both the percentages and the switches, and the event to the window that
// recalculates.

#include "CellEditTestSupport.h"
#include "TestSupport.h"
#include "UfmClassSmetaStadii.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>

namespace {

// Counts the stage-change events it receives.
class TEventCounter : public QObject {
public:
    // Returns true for a counted event, so it goes no further; other events get the normal QObject
    // handling. The tests call ProcessEvents before they read Count, because the form's notice
    // arrives through the event queue.
    bool event(QEvent *e) override
    {
        if (e->type() == static_cast<QEvent::Type>(WM_SMETASTADII_CHANGE)) {
            ++Count;
            return true;
        }
        return QObject::event(e);
    }
    int Count = 0;
};

// Each test gets freshly initialised stage sets. Set 0, used by most of the tests, has three
// stages of 20, 30 and 50 percent, and the sums expected below follow from these numbers. The
// helpers work through the cells of the form, as a user would, so its own checks and messages take
// part.
class SmetaStadiiFormTest : public ::testing::Test {
protected:
    SmetaStadiiFormTest() { FSets.Init(); }

    // Types into the percentage cell of the row and answers the message box
    // that the text brings up; returns its text (empty when none showed).
    static QString TypeValue(TfmClassSmetaStadii &form, int row, const QString &text, bool expectBox)
    {
        QTreeWidget *tree = form.Tree();
        QString shown;
        if (!expectBox) {
            TypeIntoCell(tree, tree->topLevelItem(row), TfmClassSmetaStadii::dxStadii_Value, text);
            return shown;
        }
        // The message box comes up while the typing call is still running, so the typing has to
        // run inside WithModal for the box to be read and closed.
        WithModal([&] { TypeIntoCell(tree, tree->topLevelItem(row), TfmClassSmetaStadii::dxStadii_Value, text); },
                  [&](QWidget *box) {
                      shown = BoxText(box);
                      Answer(box, IDOK);
                  });
        return shown;
    }

    // Switches a stage with a mouse click in the middle of its check cell. visualRect gives
    // viewport coordinates, so the click goes to the viewport and not to the tree. The tests show
    // the form first, which gives the cell its place on the screen.
    static void ClickCheck(TfmClassSmetaStadii &form, int row)
    {
        QTreeWidget *tree = form.Tree();
        const QRect cell = tree->visualRect(tree->model()->index(row, TfmClassSmetaStadii::dxStadii_IsCalc));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    static QString Cell(TfmClassSmetaStadii &form, int row, int column)
    {
        return form.Tree()->topLevelItem(row)->text(column);
    }
    // The footer is a tree of its own with the total in its first row, so the total is not counted
    // among the stages of Tree().
    static QString FooterTotal(TfmClassSmetaStadii &form)
    {
        return form.Footer()->topLevelItem(0)->text(TfmClassSmetaStadii::dxStadii_Value);
    }

    // Fixes the decimal comma, so expected texts such as "95,50" do not depend on the settings of
    // the machine.
    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
    ScopedLanguage FLanguage{QStringLiteral("ru")};
    TNaborCollSmetaStadii FSets;
};


TEST_F(SmetaStadiiFormTest, DialogShowsTheActiveSetOfACopy)
{
    // The active set has to be chosen before LoadWindow, which hands the sets to the form; the
    // chooser then opens on index 2.
    FSets.ActiveIndex = 2;
    TfmClassSmetaStadii form(nullptr, 0);
    FSets.LoadWindow(&form, 1);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Удельный вес стоимости проектных работ"));
    EXPECT_EQ(FindByName<QLabel>(&form, QStringLiteral("lbNabor"))->text(), QStringLiteral("Набор стадий проектирования"));
    auto *chooser = FindByName<QComboBox>(&form, QStringLiteral("cbNabor"));
    ASSERT_EQ(chooser->count(), 4);
    EXPECT_EQ(chooser->currentIndex(), 2);
    // The set and stage names stay Ukrainian although the language is Russian: they belong to the
    // data of the sets, while the captions of the form are translated.
    EXPECT_EQ(chooser->itemText(3), QStringLiteral("1 стадійне проєктування (РП)"));
    QTreeWidget *tree = FindByName<QTreeWidget>(&form, QStringLiteral("dxStadii"));
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->headerItem()->text(TfmClassSmetaStadii::dxStadii_Value), QStringLiteral("Процент,  %"));
    EXPECT_EQ(Cell(form, 1, TfmClassSmetaStadii::dxStadii_Name), QStringLiteral("Робочий проєкт (РП)"));
    EXPECT_EQ(Cell(form, 1, TfmClassSmetaStadii::dxStadii_ValSt), QStringLiteral("80-75%"));
    EXPECT_EQ(Cell(form, 1, TfmClassSmetaStadii::dxStadii_Value), QStringLiteral("80,00"));
    EXPECT_EQ(tree->topLevelItem(0)->checkState(TfmClassSmetaStadii::dxStadii_IsCalc), Qt::Checked);
    // The cost column appears only in the embedded form; EmbeddedFormWorksOnTheLiveSets checks the
    // opposite case.
    EXPECT_TRUE(tree->isColumnHidden(TfmClassSmetaStadii::dxStadii_Calc));
    EXPECT_TRUE(FindByName<QWidget>(&form, QStringLiteral("pnButtons"))->isVisible());
    EXPECT_EQ(form.Footer()->topLevelItem(0)->text(TfmClassSmetaStadii::dxStadii_Name), QStringLiteral("Общий процент"));
    EXPECT_EQ(FooterTotal(form), QStringLiteral("100,00"));
    // A different address proves that the dialog edits its own copy of the sets.
    EXPECT_NE(form.Stadii(), &FSets);

    // Choosing a set shows it and makes it active in the copy only.
    chooser->setCurrentIndex(0);
    // Set 2 has two stages and set 0 has three, so the row count shows that the tree was filled
    // again.
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(form.Stadii()->ActiveIndex, 0);
    EXPECT_EQ(FSets.ActiveIndex, 2);
    // The picture is for looking at. The result of save is not checked, so a failed write does not
    // fail the test.
    form.grab().save(QStringLiteral("/tmp/fmClassSmetaStadii-dialog.png"));

    // The shipped catalogue carries the form's texts.
    ScopedLanguage ukrainian(QStringLiteral("uk"));
    // This form is built after the language change and its texts are read before it is shown or
    // given any sets, so they are set in the constructor.
    TfmClassSmetaStadii translated(nullptr, 0);
    EXPECT_EQ(translated.windowTitle(), QStringLiteral("Питома вага вартості проєктних робіт"));
    EXPECT_EQ(FindByName<QPushButton>(&translated, QStringLiteral("btnExit"))->text(), QStringLiteral("Вихід"));
}

TEST_F(SmetaStadiiFormTest, TypedPercentagesNeverExceedAHundred)
{
    TfmClassSmetaStadii form(nullptr, 0);
    TEventCounter project;
    form.hwndParentForm = &project;
    FSets.LoadWindow(&form, 0);
    form.show();
    // Refers to set 0 of the form's copy. It has to be taken after LoadWindow, which provides that
    // copy.
    TCollSmetaStadii &shown = *form.Stadii()->Item(0);

    // 20 + 60 + 50 makes 130 %, so the text is refused, and both the value and the cell go back to
    // 30.
    EXPECT_EQ(TypeValue(form, 1, QStringLiteral("60"), true),
              QStringLiteral("Ошибка при вводе значения. Суммарный процент не должен превышать 100%!"));
    EXPECT_EQ(shown.Item(1)->Value, 30);
    EXPECT_EQ(Cell(form, 1, TfmClassSmetaStadii::dxStadii_Value), QStringLiteral("30,00"));
    ProcessEvents();
    EXPECT_EQ(project.Count, 1); // recalculated all the same

    // Text that is not a number and an empty cell bring up the short message. Unlike the refused
    // sum above, neither sends an event, so the count stays at 1.
    EXPECT_EQ(TypeValue(form, 1, QStringLiteral("abc"), true), QStringLiteral("Ошибка при вводе значения!"));
    EXPECT_EQ(TypeValue(form, 1, QString(), true), QStringLiteral("Ошибка при вводе значения!"));
    EXPECT_EQ(shown.Item(1)->Value, 30);
    ProcessEvents();
    EXPECT_EQ(project.Count, 1);

    // A decimal point is accepted although the settings use a comma. The total becomes 20 + 25.5 +
    // 50 = 95.5.
    EXPECT_EQ(TypeValue(form, 1, QStringLiteral("25.5"), false), QString());
    EXPECT_EQ(shown.Item(1)->Value, 25.5);
    EXPECT_EQ(FooterTotal(form), QStringLiteral("95,50"));
    // Fractions that add up to exactly 100 are taken.
    EXPECT_EQ(TypeValue(form, 0, QStringLiteral("24,5"), false), QString());
    // 24.5 + 25.5 + 50 is exactly 100, so the limit refuses only sums above it.
    EXPECT_EQ(FooterTotal(form), QStringLiteral("100,00"));
    ProcessEvents();
    // One event came from the refused 60 and one from each of the two accepted values.
    EXPECT_EQ(project.Count, 3);
    // The caller's sets are untouched until "Применить".
    EXPECT_EQ(FSets.Item(0)->Item(1)->Value, 30);
}

TEST_F(SmetaStadiiFormTest, SwitchingStagesKeepsTheLimit)
{
    TfmClassSmetaStadii form(nullptr, 0);
    TEventCounter project;
    form.hwndParentForm = &project;
    FSets.LoadWindow(&form, 0);
    form.show();
    TCollSmetaStadii &shown = *form.Stadii()->Item(0);

    // Switching off the first stage takes its 20 out of GetProcentSum, which drops from 100 to 80.
    ClickCheck(form, 0);
    EXPECT_FALSE(shown.Item(0)->IsCalc);
    EXPECT_EQ(form.Tree()->topLevelItem(0)->checkState(TfmClassSmetaStadii::dxStadii_IsCalc), Qt::Unchecked);
    EXPECT_EQ(shown.GetProcentSum(), 80);
    EXPECT_EQ(FooterTotal(form), QStringLiteral("100,00")); // every stage, included or not
    EXPECT_EQ(form.Tree()->topLevelItem(0)->foreground(TfmClassSmetaStadii::dxStadii_Name).color(), QColor(Qt::gray));
    // The limit counts only the included stages: 50 + 50 is 100 and is accepted, although all
    // three values together make 120.
    EXPECT_EQ(TypeValue(form, 1, QStringLiteral("50"), false), QString());

    // Including it again would make 120 %.
    QString shownText;
    WithModal([&] { ClickCheck(form, 0); },
              [&](QWidget *box) {
                  shownText = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_EQ(shownText, QStringLiteral("При включении выбранной стадии общий процент по всем стадиям будет больше 100%\n"
                                        "Включить выбранную стадию невозможно."));
    EXPECT_FALSE(shown.Item(0)->IsCalc);
    ProcessEvents();
    // The count matches one event for each of the three actions so far: the stage switched off,
    // the 50 typed and the refused switch.
    EXPECT_EQ(project.Count, 3);

    // With the third stage off, only 50 is included, so the first stage fits again: 20 + 50 = 70.
    ClickCheck(form, 2);
    ClickCheck(form, 0);
    EXPECT_TRUE(shown.Item(0)->IsCalc);
    // The gray is removed and not replaced by another colour, so the cell has no foreground of its
    // own and follows the palette.
    EXPECT_FALSE(form.Tree()->topLevelItem(0)->data(TfmClassSmetaStadii::dxStadii_Name, Qt::ForegroundRole).isValid());
}

TEST_F(SmetaStadiiFormTest, ApplyCopiesBackAndExitDoesNot)
{
    for (const char *button : {"btnExit", "btnApply"}) {
        TNaborCollSmetaStadii sets;
        // Each pass needs its own sets, because the pass with btnApply changes them.
        sets.Init();
        bool applied = false;
        WithModal([&] { applied = ExecSmetaStadiiDialog(sets, 0); },
                  [&](QWidget *dialog) {
                      // The widget handed over is the modal dialog itself, here the stage form,
                      // which is why the cast needs no check.
                      auto *form = static_cast<TfmClassSmetaStadii *>(dialog);
                      FindByName<QComboBox>(dialog, QStringLiteral("cbNabor"))->setCurrentIndex(1);
                      // 35 is below the stored 40, so the limit is kept and no message box
                      // interrupts the typing.
                      TypeIntoCell(form->Tree(), form->Tree()->topLevelItem(0), TfmClassSmetaStadii::dxStadii_Value,
                                   QStringLiteral("35"));
                      FindByName<QPushButton>(dialog, QString::fromUtf8(button))->click();
                      ProcessEvents();
                  });
        const bool apply = QString::fromUtf8(button) == QStringLiteral("btnApply");
        EXPECT_EQ(applied, apply);
        // Apply brings back both changes, the chosen set and the typed value; Exit drops both.
        EXPECT_EQ(sets.ActiveIndex, apply ? 1 : 0);
        EXPECT_EQ(sets.Item(1)->Item(0)->Value, apply ? 35 : 40);
    }
}

TEST_F(SmetaStadiiFormTest, EmbeddedFormWorksOnTheLiveSets)
{
    QWidget frame;
    frame.resize(700, 220);
    TfmClassSmetaStadii form(&frame, 1);
    TEventCounter project;
    form.hwndParentForm = &project;
    // The sum to be split and the Calculate call have to come before LoadWindow, so that the cells
    // show costs from the start: the third stage gets 50 % of 1000, which is 500.
    FSets.FSummaSmt = 1000;
    FSets.Calculate();
    FSets.LoadWindow(&form, 0);
    frame.show();
    EXPECT_EQ(form.Stadii(), &FSets);
    EXPECT_FALSE(FindByName<QWidget>(&form, QStringLiteral("pnTop"))->isVisible());
    EXPECT_FALSE(FindByName<QWidget>(&form, QStringLiteral("pnButtons"))->isVisible());
    EXPECT_FALSE(form.Tree()->isColumnHidden(TfmClassSmetaStadii::dxStadii_Calc));
    EXPECT_EQ(form.Tree()->headerItem()->text(TfmClassSmetaStadii::dxStadii_Calc), QStringLiteral("Стоимость, грн."));
    EXPECT_EQ(Cell(form, 2, TfmClassSmetaStadii::dxStadii_Calc), QStringLiteral("500,00"));
    // The form takes up the whole area of the frame it is embedded in.
    EXPECT_EQ(form.geometry(), frame.rect());

    TypeValue(form, 0, QStringLiteral("15"), false);
    EXPECT_EQ(FSets.Item(0)->Item(0)->Value, 15);
    // The percentages now make 15 + 30 + 50 = 95, so the sum is 950 and the first stage costs 150.
    // The test does not call Calculate again: typing a value is enough to bring the costs up to
    // date.
    EXPECT_DOUBLE_EQ(FSets.Summa(), 950);
    EXPECT_EQ(Cell(form, 0, TfmClassSmetaStadii::dxStadii_Calc), QStringLiteral("150,00"));
    ProcessEvents();
    EXPECT_EQ(project.Count, 1);
    frame.grab().save(QStringLiteral("/tmp/fmClassSmetaStadii-embedded.png"));
}

} // namespace
