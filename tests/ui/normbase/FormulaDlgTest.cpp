// The one-line formula dialog and its two evaluating wrappers.

#include "NormbaseTestSupport.h"
#include "UfmFormulaDlg.h"
#include "UfmKoeffSMRHelp.h"

#include <QLineEdit>
#include <QTextBrowser>

namespace {

// Each test opens a modal dialog beside a visible line edit, acts on it from a callback, and
// checks the return code, formula and value once the modal call has ended. FormulaDlg hands back
// text, while the two wrappers also evaluate it. Enter accepts and closing does not: the plain
// dialog answers 1 or 2, the wrappers 1 or 255.
class FormulaDlgTest : public ::testing::Test {
protected:
    FormulaDlgTest()
    {
        // The field is placed and shown first because the dialog takes its position from it. With
        // a height of 24, the dialog's corner belongs at (2, 28) in the field's own coordinates.
        Field.setGeometry(600, 120, 200, 24);
        Field.show();
    }

    // Opens `open` and types the formula into the dialog's edit, then Enter.
    static void Type(const std::function<void()> &open, const QString &formula)
    {
        // The callback runs while `open` is still inside the modal call. Enter ends that call, so
        // whatever `open` assigns is ready once Type returns.
        WithModal(open, [&](QWidget *dialog) {
            auto *edit = FindByName<QLineEdit>(dialog, QStringLiteral("edFormula"));
            edit->setText(formula);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }

    // The comma is the decimal separator here, which is why "2,5*2" can be expected to give 5.
    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
    ScopedLanguage FLanguage{QStringLiteral("ru")};
    QLineEdit Field;
};


TEST_F(FormulaDlgTest, EnterTakesTheTextClosingKeepsIt)
{
    QString formula = QStringLiteral("2*3");
    int result = -1;
    WithModal([&] { result = FormulaDlg(nullptr, &Field, formula, QStringLiteral("Формула площади")); },
              [&](QWidget *dialog) {
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Формула площади"));
                  EXPECT_EQ(dialog->pos(), Field.mapToGlobal(QPoint(2, Field.height() + 4)));
                  auto *edit = FindByName<QLineEdit>(dialog, QStringLiteral("edFormula"));
                  EXPECT_EQ(edit->text(), QStringLiteral("2*3"));
                  EXPECT_TRUE(edit->hasFocus());
                  // The formula string is both input and output: the edit starts with its text,
                  // and Enter writes "2*4" back into it.
                  edit->setText(QStringLiteral("2*4"));
                  QTest::keyClick(edit, Qt::Key_Return);
              });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(formula, QStringLiteral("2*4"));

    // Escape and closing the window must both give 2 and drop the typed "9", leaving the "2*4"
    // accepted in the first part.
    for (bool byKey : {true, false}) {
        WithModal([&] { result = FormulaDlg(nullptr, &Field, formula, QStringLiteral("Формула расчета")); },
                  [&](QWidget *dialog) {
                      FindByName<QLineEdit>(dialog, QStringLiteral("edFormula"))->setText(QStringLiteral("9"));
                      if (byKey)
                          QTest::keyClick(dialog, Qt::Key_Escape);
                      else
                          dialog->close();
                  });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(formula, QStringLiteral("2*4"));
    }
}

TEST_F(FormulaDlgTest, ExpressionEvaluatorWithVAtZero)
{
    struct Case {
        const char *formula;
        int result;
        double value;
    };
    // V counts as 0, so "V + 2*3" gives 6 and "(V+10)/4" gives 2.5. The last three rows hold an
    // unknown name, an open bracket and blanks; they expect 255 and the untouched starting value
    // of -1.
    const Case cases[] = {
        {"V + 2*3", 1, 6},   {"2,5*2", 1, 5},  {"(V+10)/4", 1, 2.5},
        {"A + 1", 255, -1},  {"(1+", 255, -1}, {"   ", 255, -1},
    };
    for (const Case &c : cases) {
        double value = -1;
        QString formula;
        int result = -1;
        Type([&] { result = ShowFormulaDlg(nullptr, &Field, value, formula, QStringLiteral("Площадь")); },
             QString::fromUtf8(c.formula));
        EXPECT_EQ(result, c.result) << c.formula;
        EXPECT_DOUBLE_EQ(value, c.value) << c.formula;
    }
    // Closed without Enter: 255 and nothing taken.
    double value = -1;
    QString formula = QStringLiteral("V+1");
    int result = -1;
    // With V at 0 the given "V+1" would evaluate to 1, so a value still at -1 shows that closing
    // does not evaluate the formula passed in.
    WithModal([&] { result = ShowFormulaDlg(nullptr, &Field, value, formula, QStringLiteral("Площадь")); },
              [](QWidget *dialog) { dialog->close(); });
    EXPECT_EQ(result, 255);
    EXPECT_DOUBLE_EQ(value, -1);
}

TEST_F(FormulaDlgTest, ScriptCalculatorRoundsUnlessTheFormulaDoes)
{
    struct Case {
        const char *formula;
        int digits;
        double value;
    };
    // 1.02 * 1.03 is 1.0506, which three decimals turn into 1.051. In "(10/3)^1" the 1 is a count
    // of decimals and not a power, hence 3.3 although the caller asks for three.
    const Case cases[] = {
        {"10/3", 3, 3.333},                    // the list's decimals
        {"10/3", 254, 10.0 / 3},               // not rounded
        {"ОКРУГЛ(10/3, 1)", 3, 3.3},           // the formula's own rounding
        {"(10/3)^1", 3, 3.3},                  // old notation rewritten into ОКРУГЛ
        {"1,02 * 1.03", 3, 1.051},             // both decimal separators
        {"Х = 7", 3, 7},                       // written with the result variable
    };
    for (const Case &c : cases) {
        TBoxWatcher boxes;
        double value = -1;
        QString formula;
        int result = -1;
        Type([&] {
            result = ShowFormulaClassCalculatorDlg(nullptr, &Field, value, formula, c.digits,
                                                   QStringLiteral("Формула расчета"));
        },
             QString::fromUtf8(c.formula));
        EXPECT_EQ(result, 1) << c.formula;
        EXPECT_DOUBLE_EQ(value, c.value) << c.formula;
        // The text comes back exactly as typed, old notation included; the rewriting serves the
        // calculation alone.
        EXPECT_EQ(formula, QString::fromUtf8(c.formula));
        EXPECT_TRUE(boxes.Texts.isEmpty()) << c.formula;
    }
}

TEST_F(FormulaDlgTest, ScriptCalculatorFailureIsShownNotReturned)
{
    for (const char *bad : {"НЕТФУНКЦИИ(1)", "2 +* 3"}) {
        TBoxWatcher boxes;
        double value = 42;
        QString formula;
        int result = -1;
        Type([&] { result = ShowFormulaClassCalculatorDlg(nullptr, &Field, value, formula, 3, QStringLiteral("Ф")); },
             QString::fromUtf8(bad));
        EXPECT_EQ(result, 255) << bad;
        EXPECT_DOUBLE_EQ(value, 42) << bad;
        // This assertion ends the test when there is no box, so the reads of Texts[0] below never
        // index an empty list.
        ASSERT_EQ(boxes.Texts.size(), 1) << bad;
        EXPECT_TRUE(boxes.Texts[0].startsWith(QStringLiteral("Ошибка при вычислении формулы ") + QString::fromUtf8(bad)))
            << boxes.Texts[0].toStdString();
        EXPECT_TRUE(boxes.Texts[0].contains(QStringLiteral("Проверьте:")));
    }
    // An empty formula runs nothing.
    TBoxWatcher boxes;
    double value = 42;
    QString formula;
    int result = -1;
    // The empty formula shares the code 255 with a failed one; the absence of a message box is
    // what tells them apart.
    Type([&] { result = ShowFormulaClassCalculatorDlg(nullptr, &Field, value, formula, 3, QStringLiteral("Ф")); },
         QString());
    EXPECT_EQ(result, 255);
    EXPECT_TRUE(boxes.Texts.isEmpty());
}

TEST_F(FormulaDlgTest, RoundingHelpLeavesTheFocusInTheDialog)
{
    QString formula;
    // A QPointer becomes null when its widget is destroyed, so the check after the dialog proves
    // deletion and not mere hiding.
    QPointer<QWidget> help;
    WithModal([&] { FormulaDlg(nullptr, &Field, formula, QStringLiteral("Формула расчета")); },
              [&](QWidget *dialog) {
                  auto *edit = FindByName<QLineEdit>(dialog, QStringLiteral("edFormula"));
                  QTest::keyClick(edit, Qt::Key_F1);
                  ProcessEvents();
                  for (QWidget *w : QApplication::topLevelWidgets())
                      if (w->objectName() == QStringLiteral("fmKoeffSMRHelp") && w->isVisible())
                          help = w;
                  ASSERT_TRUE(help);
                  EXPECT_EQ(help->windowTitle(), QStringLiteral("Операнды округления в формуле"));
                  EXPECT_TRUE(FindByName<QTextBrowser>(help, QStringLiteral("viewer"))
                                  ->toPlainText()
                                  .contains(QStringLiteral("округление в большую сторону")));
                  // Right edge at the edit's bottom-right corner, 20 below it.
                  const QPoint corner = edit->mapToGlobal(QPoint(edit->width(), edit->height()));
                  // QRect::right() is left + width - 1, so 1 is added to compare it with the
                  // corner, which lies one pixel past the edit.
                  EXPECT_EQ(help->geometry().right() + 1, corner.x());
                  EXPECT_EQ(help->geometry().top(), corner.y() + 20);
                  EXPECT_EQ(help->height(), 200);
                  EXPECT_EQ(QApplication::activeWindow(), dialog);
                  EXPECT_TRUE(edit->hasFocus());
                  QTest::keyClick(edit, Qt::Key_Return);
              });
    // The help window belongs to the dialog and went with it.
    ProcessEvents();
    EXPECT_TRUE(help.isNull());
}

} // namespace
