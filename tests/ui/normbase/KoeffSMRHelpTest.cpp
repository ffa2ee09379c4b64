// The normative help windows: which clause, where, and that they stay tool
// windows that free themselves.

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "UfmKoeffSMRHelp.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTextBrowser>

namespace {

// Gives the help windows a visible owner at a known place. With its top at 400, the local point y
// = 200 is 600 on the screen, which leaves room for a window 180 high above it.
class KoeffSMRHelpTest : public ::testing::Test {
protected:
    KoeffSMRHelpTest()
    {
        Owner.setGeometry(300, 400, 500, 300);
        Owner.show();
    }
    static QString Text(TfmKoeffSMRHelp *help) { return help->viewer->toPlainText(); }

    QWidget Owner;
};


TEST_F(KoeffSMRHelpTest, SMRCoefficientClauseByMethod)
{
    struct Case {
        int method;
        const char *language;
        const char *caption;
        const char *clause;
    };
    // Method 5 leads to clause 2.4 of the guidance, whose caption follows the language. Methods 1
    // and 0 lead to clause 5.2.1 of the standard, with the same caption in both languages.
    const Case cases[] = {
        {5, "ru", "КНУ Руководство по определению стоимости ПИР (приказ №281) пункт 2.4 ", "2.4 "},
        {5, "uk", "КНУ Настанова з визначення вартості ПВР (наказ №281) пункт 2.4 ", "2.4 "},
        {1, "uk", "ДСТУ Б Д.1.1-7:2013 пункт 5.2.1 ", "5.2.1 "},
        {0, "ru", "ДСТУ Б Д.1.1-7:2013 пункт 5.2.1 ", "5.2.1 "},
    };
    for (const Case &c : cases) {
        // Must be set before the window is created, since the caption is expected in this
        // language.
        ScopedLanguage language(QString::fromUtf8(c.language));
        QPointer<TfmKoeffSMRHelp> help = fmKoeffSMRHelpDlg(&Owner, QPoint(10, 200), c.method);
        ASSERT_TRUE(help);
        EXPECT_EQ(help->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(Text(help).startsWith(QString::fromUtf8(c.clause))) << Text(help).toStdString();
        EXPECT_TRUE(Text(help).contains(QStringLiteral("коефіцієнтом 0,91")));
        EXPECT_TRUE(help->isVisible());
        EXPECT_TRUE(help->windowFlags().testFlag(Qt::Tool));
        // Left edge 5 to the right of the point, bottom at it, 180 high.
        const QPoint at = Owner.mapToGlobal(QPoint(10, 200));
        EXPECT_EQ(help->height(), 180);
        // QRect::bottom() is top + height - 1, so one is added to get the edge that touches the
        // point.
        EXPECT_EQ(help->geometry().bottom() + 1, at.y());
        help->close();
        // Closing only schedules the deletion. No event loop runs here, so the deferred delete is
        // delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(help.isNull());
    }
}

TEST_F(KoeffSMRHelpTest, StageEquipmentAndSocialLosses)
{
    // Only the guidance's name is translated.
    ScopedLanguage language(QStringLiteral("uk"));
    TfmKoeffSMRHelp *stages = fmStadiiSMRHelpDlg(&Owner, QPoint(0, 250));
    EXPECT_EQ(stages->windowTitle(), QStringLiteral("ДБН А.2.2-3:2014 пункт 4.6 "));
    EXPECT_TRUE(Text(stages).contains(QStringLiteral("Склад та зміст проектної документації за стадіями проектування")));
    // Twice the design height, unlike the clause windows above.
    EXPECT_EQ(stages->height(), 2 * HelpDesignHeight);

    TfmKoeffSMRHelp *equipment = fmOborudHelpDlg(&Owner, QPoint(0, 250));
    EXPECT_EQ(equipment->windowTitle(),
              QStringLiteral("КНУ Настанова з визначення вартості ПВР (наказ №281) пункт 2.5 "));
    EXPECT_TRUE(Text(equipment).contains(QStringLiteral("понад 30 %")));

    TfmKoeffSMRHelp *losses = fmFormulaLossSocialHelpDlg(&Owner, QPoint(20, 30));
    EXPECT_EQ(losses->windowTitle(), QStringLiteral("Расчет социальных потерь"));
    EXPECT_TRUE(Text(losses).contains(
        QStringLiteral("З = Нр + Мр + Мп + Рс/г + Мтв + Рл/г + Рр/г + Ррек + Аф + Вф + Зф + Рпзф,")));
    EXPECT_EQ(losses->height(), 700);
    // This window hangs down from the point: its top left corner lies exactly there, without the
    // shift to the right used for the clause windows.
    EXPECT_EQ(losses->geometry().topLeft(), Owner.mapToGlobal(QPoint(20, 30)));

    // Several at once; each lives until closed or until its owner goes.
    QPointer<TfmKoeffSMRHelp> kept = stages;
    QPointer<TfmKoeffSMRHelp> other;
    {
        // Leaving the block destroys this owner and, with it, its child window at once, so no
        // deferred delete has to be delivered. The window owned by Owner must survive that.
        QWidget owner2;
        other = fmOborudHelpDlg(&owner2, QPoint(0, 0));
        EXPECT_TRUE(other);
    }
    EXPECT_TRUE(other.isNull());
    EXPECT_TRUE(kept);
}

} // namespace
