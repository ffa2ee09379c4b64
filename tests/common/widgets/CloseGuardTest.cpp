// The closing rule of the windows that edit stored data: every way out of
// a guarded dialog (Esc, the title bar's X, Cancel, accept, a pick's
// choice) asks while changes are unsaved; Cancel keeps the window and the
// changes, Yes leaves only once the changes are stored, No drops them. At a
// shut-down nobody answers: the work is stored, or kept in the open window.
#include "GuiTestSupport.h"
#include "ShutdownSignals.h"
#include "Translation.h"
#include "UCloseGuard.h"
#include "UShutdown.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// A dialog over one stored value: the field shows the typed text; a store
// writes it unless the "database" refuses it.
class TValueDialog : public TGuardedDialog {
public:
    QString Stored = QStringLiteral("1");
    bool Refuse = false;
    int Saves = 0;
    int Drops = 0;
    int Dones = 0;
    QLineEdit *Field;

    TValueDialog()
    {
        Field = new QLineEdit(Stored, this);
        (new QVBoxLayout(this))->addWidget(Field);
        CloseGuard().SetRules({[this] { return Field->text() != Stored; },
                               [this] {
                                   ++Saves;
                                   if (Refuse) {
                                       QVMessageBox(QStringLiteral("refused"), QStringLiteral("t"), MB_ICONERROR);
                                       return false;
                                   }
                                   Stored = Field->text();
                                   return true;
                               },
                               [this] {
                                   ++Drops;
                                   Field->setText(Stored);
                               },
                               {},
                               {}});
    }
    void done(int r) override
    {
        ++Dones;
        TGuardedDialog::done(r);
    }
};

// The ways out of a dialog, as the user takes them.
const struct {
    const char *Name;
    std::function<void(TValueDialog &)> Take;
} WaysOut[] = {
    {"Esc", [](TValueDialog &d) { TypeKey(&d, Qt::Key_Escape); }},
    {"the title bar's X", [](TValueDialog &d) { d.close(); }},
    {"Cancel", [](TValueDialog &d) { d.reject(); }},
    {"OK", [](TValueDialog &d) { d.accept(); }},
    {"a pick's choice", [](TValueDialog &d) { d.done(1); }},
};

// An answer to the question and what follows it.
const struct {
    int Answer;
    bool Refuse;
    bool Closes;
    const char *Stored;
    const char *Shown;
} Answers[] = {
    {IDCANCEL, false, false, "1", "2"}, // the window and the change stay
    {IDYES, false, true, "2", "2"},     // stored, then gone
    {IDYES, true, false, "1", "2"},     // refused: the window and the change stay
    {IDNO, false, true, "1", "1"},      // dropped as asked
};

} // namespace

TEST(CloseGuard, EveryWayOutAsksAndKeepsOrDropsAsAnswered)
{
    for (const auto &way : WaysOut) {
        // Nothing unsaved: the window goes without a word.
        {
            SCOPED_TRACE(way.Name);
            TValueDialog d;
            d.show();
            TBoxRecorder boxes(IDYES);
            way.Take(d);
            ProcessEvents();
            EXPECT_TRUE(boxes.Texts.isEmpty());
            EXPECT_FALSE(d.isVisible());
        }
        for (const auto &a : Answers) {
            SCOPED_TRACE(testing::Message() << way.Name << ", answer " << a.Answer << (a.Refuse ? " refused" : ""));
            TValueDialog d;
            d.Refuse = a.Refuse;
            d.show();
            d.Field->setText(QStringLiteral("2"));
            TBoxRecorder boxes([&](const QString &text) { return text == QStringLiteral("refused") ? IDOK : a.Answer; });
            way.Take(d);
            ProcessEvents();
            ASSERT_FALSE(boxes.Texts.isEmpty()) << "left with unsaved changes unasked";
            EXPECT_EQ(boxes.Texts.first(), Tr(QStringLiteral("Сохранить изменения?")));
            EXPECT_EQ(boxes.Texts.size(), a.Refuse ? 2 : 1) << boxes.Texts.join(u'|').toStdString();
            EXPECT_EQ(d.isVisible(), !a.Closes);
            EXPECT_EQ(d.Stored, QString::fromUtf8(a.Stored));
            EXPECT_EQ(d.Field->text(), QString::fromUtf8(a.Shown));
            EXPECT_EQ(d.Saves, a.Answer == IDYES ? 1 : 0);
            EXPECT_EQ(d.Drops, a.Answer == IDNO ? 1 : 0);
            d.Field->setText(d.Stored);
        }
    }
}

// A form whose OK hands its edit to a store: each refusal brings it back
// with the edit, until it is stored or the user cancels it.
TEST(CloseGuard, AFormComesBackWithItsEditUntilStoredOrCancelled)
{
    QStringList shown;
    QString edit = QStringLiteral("a");
    int refusals = 2;
    const auto form = [&](int okTimes) {
        return [&, okTimes]() mutable {
            shown << edit;
            edit += QLatin1Char('+');
            return shown.size() <= okTimes;
        };
    };
    EXPECT_TRUE(EditUntilStored(form(3), [&] { return refusals-- <= 0; }));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("a"), QStringLiteral("a+"), QStringLiteral("a++")}));
    shown.clear();
    refusals = 5;
    EXPECT_FALSE(EditUntilStored(form(2), [&] { return refusals-- <= 0; })) << "cancelled after two refusals";
    EXPECT_EQ(shown.size(), 3);
}

// The shut-down closes every modal window as its Cancel does, again and
// again, and answers every question with the answer that keeps the work: a
// guarded window with unsaved changes stores them and goes; one whose
// store is refused stays open with them, stored once, not at each closing.
// The signal comes through the program's handler while the window waits
// for the user.
TEST(CloseGuardDeathTest, AtASignalTheWorkIsStoredOrKeptInTheWindow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "stored");
        EXPECT_EXIT(
            {
                int failures = 0;
                TShutdownSignals handler([](int) { BeginShutdown(600000, 600000); });
                TValueDialog d;
                d.Refuse = refuse;
                d.Field->setText(QStringLiteral("2"));
                QPointer<TValueDialog> window(&d);
                // Once the shut-down has tried many times, the window is
                // looked at: a refused store keeps it open.
                QTimer watch;
                QObject::connect(&watch, &QTimer::timeout, [&] {
                    if (window && window->Dones >= 20)
                        window->hide();
                });
                watch.start(0);
                TSignalAtTheFirst signal(SIGTERM, [&](QObject *o) { return o == window.data(); });
                d.exec();
                failures += ChildCheck(signal.RaisedWhileOpen, "the signal came while the window was open");
                failures += ChildCheck(ShutdownBegun(), "begun");
                failures += ChildCheck(d.Saves == 1, "stored once");
                failures += ChildCheck(d.Field->text() == QStringLiteral("2"), "the change kept in the window");
                if (refuse) {
                    failures += ChildCheck(d.Stored == QStringLiteral("1"), "nothing stored");
                    failures += ChildCheck(d.Dones >= 20, "the window stayed through the closings");
                } else {
                    failures += ChildCheck(d.Stored == QStringLiteral("2"), "the change stored");
                    failures += ChildCheck(d.result() == QDialog::Rejected, "closed as by Cancel");
                }
                ChildEndWith(failures);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
