// The calculator window of the 2013 norm on the offscreen platform: a new
// calculation, the complex object, the edit page's controls, saving,
// cancelling and the grid-and-edit base (states, filter, refresh).

#include "GuiTestSupport.h"
#include "ShutdownSignals.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UBuildClassBind.h"
#include "UClassBuildClass.h"
#include "UClassSmeta.h"
#include "USmetaDocumentCategory.h"
#include "USmetaKinds.h"
#include "UShutdown.h"
#include "UfmBuildClassCalc.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

class BuildClassWindow : public ::testing::Test {
protected:
    BuildClassWindow() : Regional(QChar('.'), QChar(' ')) { List.BuildClassResult->ObjectName = QStringLiteral("Школа"); }

    // The window of the variant on the list, shown: an empty list opens on
    // a first object.
    std::unique_ptr<TfmBuildClassCalc> Open(int variant)
    {
        auto w = std::make_unique<TfmBuildClassCalc>(nullptr, 1, variant, nullptr, nullptr);
        w->Bind(&List, nullptr, {});
        w->show();
        ProcessEvents();
        return w;
    }
    // Keys with their text, as a keyboard of any layout sends them (the
    // test library's key clicks know only ASCII).
    static void TypeChars(QWidget *edit, const QString &text)
    {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    static void Type(QLineEdit *edit, const QString &text)
    {
        edit->selectAll();
        TypeChars(edit, text);
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
    }
    // Saves the row being edited.
    static void Save(TfmBuildClassCalc &w)
    {
        w.acSave->trigger();
        ProcessEvents();
    }
    // A calculation of a complex object and two single ones, in browse
    // state.
    std::unique_ptr<TfmBuildClassCalc> TwoObjects(int variant)
    {
        auto w = Open(variant);
        Save(*w);
        w->acInsert->trigger();
        Type(w->edObjectName, QStringLiteral("Спортзал"));
        Save(*w);
        return w;
    }
    // The row of the grid's model that shows the object of that type.
    static int RowOfType(TfmBuildClassCalc &w, int type)
    {
        for (int r = 0; r < w.qMain->rowCount(); ++r)
            if (w.qMain->Row(r).Int(TBcCol::ObjectType) == type)
                return r;
        return -1;
    }

    // The objects as they are stored.
    QByteArray Stored() const
    {
        TMemoryStream s;
        List.SaveToStream(s);
        return s.Bytes();
    }

    ScopedRegionalSettings Regional;
    TCollBuildClass List;
};

TEST_F(BuildClassWindow, NewCalculationOpensOnTheEditPageWithOneObjectNamedAfterTheConstruction)
{
    for (int variant : {0, 1}) {
        List.Clear();
        auto w = Open(variant);
        EXPECT_EQ(w->State(), fsInsert) << variant;
        EXPECT_EQ(w->pcMain->currentWidget(), w->tsRecord);
        EXPECT_EQ(w->edObjectName->text(), QStringLiteral("Школа"));
        EXPECT_EQ(w->edMinimumWage->text(), QStringLiteral("8647.00"));
        EXPECT_EQ(w->edRatioMainAmount->text(), QStringLiteral("0.45"));
        EXPECT_EQ(w->edAgeUse->text(), QStringLiteral("100"));
        EXPECT_EQ(w->edRatioAmortize->text(), QStringLiteral("0.01"));
        EXPECT_EQ(w->edClassResult->text(), QStringLiteral("СС1"));
        ASSERT_EQ(List.Count(), 1) << "the object is made at once";
        EXPECT_EQ(List.First()->Id, 1);
        EXPECT_FALSE(w->lWasChange);
        EXPECT_TRUE(w->acCancel->isVisible());
        EXPECT_FALSE(w->acInsert->isVisible());
        EXPECT_TRUE(w->acSave->isEnabled());
        w->lWasChange = false;
        w->close();
    }
}

TEST_F(BuildClassWindow, SecondObjectBringsTheBoldComplexRowFirstAndItsWage)
{
    auto w = TwoObjects(0);
    EXPECT_EQ(w->State(), fsBrowse);
    ASSERT_EQ(w->qMain->rowCount(), 3);
    const TBuildClassRow &first = w->qMain->Row(0);
    EXPECT_EQ(first.Int(TBcCol::ObjectType), BuildClassComplex);
    EXPECT_EQ(first.Int(TBcCol::Id), 0);
    EXPECT_TRUE(w->qMain->data(w->qMain->index(0, int(TBcCol::Objectname)), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(w->qMain->data(w->qMain->index(1, int(TBcCol::Objectname)), Qt::FontRole).value<QFont>().bold());
    // The wage can be edited on the complex object only.
    w->lWasChange = false;
    w->SetCurrentRow(1);
    w->acEdit->trigger();
    EXPECT_FALSE(w->edMinimumWage->isEnabled());
    EXPECT_FALSE(w->edCategoryComplexity->isVisibleTo(w.get())) << "no category of a single object under a complex one";
    w->acCancel->trigger();
    w->SetCurrentRow(0);
    w->acEdit->trigger();
    EXPECT_TRUE(w->edMinimumWage->isEnabled());
    EXPECT_FALSE(w->edObjectCount->isEnabled());
    EXPECT_TRUE(w->btnAlwaysPeopleSum->isEnabled());
    w->acCancel->trigger();
    w->lWasChange = false;
}

TEST_F(BuildClassWindow, ComplexRowCanBeDeletedOnlyWithOneSingleObjectLeft)
{
    auto w = TwoObjects(0);
    w->SetCurrentRow(0);
    EXPECT_FALSE(w->acDelete->isEnabled());
    w->SetCurrentRow(2);
    EXPECT_TRUE(w->acDelete->isEnabled());
    WithModal([&] { w->acDelete->trigger(); },
              [&](QWidget *box) {
                  EXPECT_EQ(BoxText(box), Tr(QStringLiteral("Удалить текущую запись?")));
                  Answer(box, IDYES);
              });
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(w->qMain->rowCount(), 2);
    w->SetCurrentRow(RowOfType(*w, BuildClassComplex));
    EXPECT_TRUE(w->acDelete->isEnabled());
    EXPECT_TRUE(w->lWasChange);
    w->lWasChange = false;
}

TEST_F(BuildClassWindow, SaveInBrowseStateConfirmsWithTheComplexObjectsResult)
{
    auto w = TwoObjects(0);
    w->SetCurrentRow(1);
    w->acEdit->trigger();
    Type(w->edAlwaysPeople, QStringLiteral("401"));
    Save(*w);
    ASSERT_EQ(w->State(), fsBrowse);
    // The complex object's own people are its result, not the single one's.
    const int complex = RowOfType(*w, BuildClassComplex);
    EXPECT_EQ(w->qMain->Row(complex).Int(TBcCol::Classresult), 1);
    w->acSave->trigger();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    TBuildClassParams result;
    TBuildClassCalc(0).CalcBuildClassResult(List, result);
    EXPECT_EQ(result.Classresult, 1);
    EXPECT_EQ(result.Categorycomplexity, 1);
}

TEST_F(BuildClassWindow, TypedCostMakesTheLossComputedAndReadOnly)
{
    auto w = Open(0);
    Type(w->edObjectAmount, QStringLiteral("1000000"));
    EXPECT_FALSE(w->edLossEconomicAmount->isEnabled());
    EXPECT_EQ(w->edLossEconomicAmount->text(), QStringLiteral("225000.00"));
    EXPECT_EQ(w->edLossEconomicSize->text(), QStringLiteral("26.02"));
    List.First()->LossEconomicAmountFormulaResult = 77;
    Type(w->edObjectAmount, QStringLiteral("0"));
    EXPECT_TRUE(w->edLossEconomicAmount->isEnabled());
    EXPECT_EQ(w->edLossEconomicAmount->text(), QStringLiteral("77.00")) << "the formula's result again";
    EXPECT_TRUE(w->lWasChange);
    w->lWasChange = false;
}

// Values the calculation refuses, typed or from a formula: the row keeps
// what it had before the editing (the figures typed on the way to a number
// too large are undone), the field shows it again, and the user is told
// why when the editing of the field ends.
TEST_F(BuildClassWindow, AbsurdValuesAreRefusedWithAMessage)
{
    auto w = Open(0);
    Type(w->edMinimumWage, QStringLiteral("8647"));
    QTest::keyClick(w->edMinimumWage, Qt::Key_Return);
    const TBuildClassRow before = w->qMain->Row(w->CurrentRow());
    const struct {
        QLineEdit *edit;
        const char *text, *why;
    } cases[] = {
        {w->edAlwaysPeople, "99999999999", "Значение слишком велико."},
        {w->edObjectCount, "99999999999", "Значение слишком велико."},
        {w->edObjectAmount, "-1000000", "Значение не может быть отрицательным."},
        {w->edMinimumWage, "-5", "Значение не может быть отрицательным."},
        {w->edMinimumWage, "0", "Минимальный размер заработной платы должен быть больше нуля."},
        {w->edObjectAmount, "9999999999999999", "Значение слишком велико."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString shown = c.edit->text();
        Type(c.edit, QString::fromLatin1(c.text));
        QString text;
        WithModal([&] { QTest::keyClick(c.edit, Qt::Key_Return); },
                  [&](QWidget *box) {
                      text = BoxText(box);
                      Answer(box, IDOK);
                  });
        EXPECT_EQ(text, Tr(QString::fromUtf8(c.why)));
        EXPECT_EQ(c.edit->text(), shown);
        EXPECT_EQ(w->qMain->Row(w->CurrentRow()), before);
    }
    EXPECT_NE(w->edClassResult->text(), QStringLiteral("СС3"));

    // A formula whose result is refused is not taken either.
    WithModal([&] { w->btnAlwaysPeopleFormula->click(); },
              [&](QWidget *dialog) {
                  auto *edit = FindByName<QLineEdit>(dialog, QStringLiteral("edFormula"));
                  ASSERT_NE(edit, nullptr);
                  edit->setText(QStringLiteral("99999*99999*99"));
                  WhenNextModalShows(dialog, [](QWidget *box) { Answer(box, IDOK); });
                  QTest::keyClick(edit, Qt::Key_Return);
              });
    EXPECT_EQ(w->qMain->Row(w->CurrentRow()), before);
    w->lWasChange = false;
}

// Text typed into a number field that is no number: when the editing ends
// the user is told, as for any refused value, the field shows the value in
// use again and the class is the one it was. An empty field is no value
// (counted as 0, which only the minimum wage refuses); a number is taken
// and shown as the row holds it.
TEST_F(BuildClassWindow, TypedTextThatIsNoNumberIsRefusedAndTheFieldShowsTheValueInUse)
{
    auto w = Open(0);
    TBoxRecorder boxes;
    Type(w->edAlwaysPeople, QStringLiteral("30"));
    QTest::keyClick(w->edAlwaysPeople, Qt::Key_Return);
    Type(w->edObjectAmount, QStringLiteral("1000000"));
    QTest::keyClick(w->edObjectAmount, Qt::Key_Return);
    ASSERT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();
    ASSERT_EQ(w->edClassResult->text(), QStringLiteral("СС1"));
    const char *notNumber = "Значение не является числом.";
    const struct {
        QLineEdit *edit;
        const char *text;
        const char *why; // none: taken
        const char *shown;
        const char *classResult;
    } cases[] = {
        {w->edAlwaysPeople, "12abc", notNumber, "30", "СС1"},
        {w->edAlwaysPeople, "500abc", notNumber, "30", "СС1"}, // 500 alone makes СС3
        {w->edObjectAmount, "abc", notNumber, "1000000.00", "СС1"},
        {w->edObjectAmount, "1e300", notNumber, "1000000.00", "СС1"},
        {w->edObjectAmount, "90000000000x", notNumber, "1000000.00", "СС1"}, // the figures alone: СС3
        {w->edMinimumWage, "", "Минимальный размер заработной платы должен быть больше нуля.", "8647.00", "СС1"},
        {w->edAlwaysPeople, "", nullptr, "", "СС1"},
        {w->edAlwaysPeople, "12.7", "Значение должно быть целым числом.", "", "СС1"},
        {w->edObjectAmount, "2500000", nullptr, "2500000.00", "СС1"},
        {w->edAlwaysPeople, "500", nullptr, "500", "СС3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.edit->objectName().toStdString()) + " \"" + c.text + "\"");
        const TBuildClassRow before = w->qMain->Row(w->CurrentRow());
        boxes.Texts.clear();
        Type(c.edit, QString::fromUtf8(c.text));
        QTest::keyClick(c.edit, Qt::Key_Return);
        EXPECT_EQ(boxes.Texts, c.why ? QStringList{Tr(QString::fromUtf8(c.why))} : QStringList());
        EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(w->edClassResult->text(), QString::fromUtf8(c.classResult));
        if (c.why) {
            EXPECT_EQ(w->qMain->Row(w->CurrentRow()), before) << "the row keeps the value in use";
        }
    }
    const TBuildClassRow &row = w->qMain->Row(w->CurrentRow());
    EXPECT_EQ(row.Int(TBcCol::Alwayspeople), 500);
    EXPECT_EQ(row.Dbl(TBcCol::ObjectAmount), 2500000.0);
    w->lWasChange = false;
}

// Save pressed on the tool bar while a number field still holds text that
// is no number, the field not left (a tool bar button takes no focus):
// while it is typed nothing of the text is in the row (not the number its
// first characters make), and Save finishes the field before it stores
// anything: the user is told, nothing is stored, the class stays. Each
// variant of both norms' windows, as a user types and clicks.
TEST_F(BuildClassWindow, SaveWithAFieldHoldingNoNumberStoresNothingOfTheText)
{
    const struct {
        int variant;
        const char *field;
        const char *text;
    } cases[] = {
        {0, "edAlwaysPeople", "500abc"}, // 500 alone makes СС3
        {0, "edOncePeople", "12abc"},
        {0, "edObjectAmount", "1e300"}, // its first figure: a cost of 1
        {1, "edAlwaysPeople", "500abc"},
        {1, "edObjectAmount", "1e300"},
        {2, "edAlwaysPeople", "500abc"},
        {2, "edObjectAmount", "1e300"},
        {2, "edLossSocialAmount", "99999999abc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << ", " << c.field << " \"" << c.text << '"');
        List.Clear();
        const std::unique_ptr<TfmParentDetailMDI> made =
            TfmBuildClassCalc::CreateFormFactory(nullptr, 1, c.variant, nullptr, nullptr);
        auto *w = dynamic_cast<TfmBuildClassCalc *>(made.get());
        ASSERT_NE(w, nullptr);
        w->Bind(&List, nullptr, {});
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QWidget *save = w->tbMain->widgetForAction(w->acSave);
        QTest::mouseClick(save, Qt::LeftButton); // the first object as it opens
        ASSERT_EQ(w->State(), fsBrowse);
        w->acEdit->trigger();
        auto *edit = FindByName<QLineEdit>(w, QString::fromLatin1(c.field));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        const QString shown = edit->text();
        const QString classShown = w->edClassResult->text();
        const TBuildClassRow row = w->qMain->Row(w->CurrentRow());
        const QByteArray stored = Stored();

        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.text));
        EXPECT_EQ(w->qMain->Row(w->CurrentRow()), row) << "no number of the text is in the row";
        EXPECT_EQ(w->edClassResult->text(), classShown);
        ASSERT_TRUE(edit->hasFocus());
        QString told;
        QByteArray storedWhenTold;
        WithModal([&] { QTest::mouseClick(save, Qt::LeftButton); },
                  [&](QWidget *box) {
                      told = BoxText(box);
                      storedWhenTold = Stored();
                      Answer(box, IDOK);
                  });
        EXPECT_EQ(told, Tr(QStringLiteral("Значение не является числом.")));
        EXPECT_EQ(storedWhenTold, stored) << "the field is finished before anything is stored";
        EXPECT_EQ(Stored(), stored);
        EXPECT_EQ(w->State(), fsModify) << "the row stays in editing";
        EXPECT_EQ(edit->text(), shown) << "the field shows the value in use";
        EXPECT_EQ(w->edClassResult->text(), classShown);
        EXPECT_EQ(w->qMain->Row(w->CurrentRow()), row);

        // Pressed again, Save stores the row as it is in use.
        TBoxRecorder boxes;
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();
        EXPECT_EQ(w->State(), fsBrowse);
        EXPECT_EQ(Stored(), stored);
        w->lWasChange = false;
        w->close();
    }
}

// Cancel and closing ask whether to keep the changes. A field still holding
// text that is no number is not finished by that question opening over it:
// the question shows alone. Yes saves, which finishes the field first: the
// refusal follows, and nothing is stored; No drops the row's edits and the
// text with them, without a word about it.
TEST_F(BuildClassWindow, QuestionOfCancelOrCloseOverAFieldHoldingNoNumber)
{
    const QString question = Tr(QStringLiteral("Данные были изменены.")) + QLatin1Char('\n')
                             + Tr(QStringLiteral("Сохранить изменения?"));
    const QString refusal = Tr(QStringLiteral("Значение не является числом."));
    for (const bool closing : {false, true}) {
        for (const int answer : {IDYES, IDNO}) {
            SCOPED_TRACE(testing::Message() << (closing ? "closing" : "cancelling") << ", answer " << answer);
            List.Clear();
            auto w = Open(0);
            Save(*w);
            w->acEdit->trigger();
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
            w->edAlwaysPeople->setFocus();
            w->edAlwaysPeople->selectAll();
            QTest::keyClicks(w->edAlwaysPeople, QStringLiteral("500abc"));
            ASSERT_TRUE(w->lWasChange) << "the figures were taken on the way";
            const QByteArray stored = Stored();
            {
                TBoxRecorder boxes([&](const QString &text) { return text == refusal ? IDOK : answer; });
                if (closing)
                    w->close();
                else
                    QTest::mouseClick(w->tbMain->widgetForAction(w->acCancel), Qt::LeftButton);
                ProcessEvents();
                const QStringList told = answer == IDYES ? QStringList{question, refusal} : QStringList{question};
                EXPECT_EQ(boxes.Texts, told);
            }
            EXPECT_EQ(Stored(), stored);
            if (answer == IDYES) {
                EXPECT_EQ(w->State(), fsModify);
                EXPECT_TRUE(w->isVisible());
                EXPECT_EQ(w->edAlwaysPeople->text(), QStringLiteral("0"));
            } else {
                EXPECT_EQ(closing ? w->isVisible() : w->State() != fsBrowse, false);
            }
            w->lWasChange = false;
            w->close();
        }
    }
}

// The program's end by a signal that comes while the refusal of such a
// Save is open: the box goes with its keeping answer, nothing of the text
// is stored, and the window closes as its closing question's Yes closes
// it, handing back the object saved before: nothing waits for an answer,
// and no work is dropped. A shut-down cannot be undone in a process: one of its
// own, which ends with the number of failed checks.
using BuildClassWindowDeathTest = BuildClassWindow;

TEST_F(BuildClassWindowDeathTest, SignalWhileTheRefusalOfASaveIsOpenStoresNothingAndClosesTheWindow)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int failures = 0;
            const auto check = [&failures](bool ok, const char *what) {
                if (!ok) {
                    std::fprintf(stderr, "failed: %s\n", what);
                    ++failures;
                }
            };
            TShutdownSignals handler([](int) { BeginShutdown(600000, 600000); });
            TfmBuildClassCalc w(nullptr, 1, 0, nullptr, nullptr);
            w.Bind(&List, nullptr, {});
            QByteArray stored;
            std::unique_ptr<TSignalAtTheBox> signal;
            QTimer::singleShot(0, &w, [&] {
                QWidget *save = w.tbMain->widgetForAction(w.acSave);
                QTest::mouseClick(save, Qt::LeftButton); // the first object as it opens
                w.acEdit->trigger();
                w.edAlwaysPeople->setFocus();
                w.edAlwaysPeople->selectAll();
                QTest::keyClicks(w.edAlwaysPeople, QStringLiteral("500abc"));
                stored = Stored();
                signal = std::make_unique<TSignalAtTheBox>(SIGTERM);
                QTest::mouseClick(save, Qt::LeftButton);
                // Without a box the signal comes now, so that the window
                // closes all the same.
                if (!signal->RaisedWhileOpen)
                    ::raise(SIGTERM);
            });
            check(w.exec() == QDialog::Accepted, "the window handed its work back, as its Yes does");
            check(signal && signal->RaisedWhileOpen, "the signal came while the refusal was open");
            check(ShutdownBegun(), "the shut-down begun");
            check(!stored.isEmpty() && Stored() == stored, "nothing of the text stored");
            std::fflush(stderr);
            std::_Exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(BuildClassWindow, CategoryIsShownOnlyByThePublishedNorm)
{
    auto plain = Open(0);
    EXPECT_TRUE(plain->edCategoryComplexity->isVisibleTo(plain.get()));
    plain->lWasChange = false;
    plain.reset();
    List.Clear();
    auto law = Open(1);
    EXPECT_FALSE(law->edCategoryComplexity->isVisibleTo(law.get()));
    EXPECT_EQ(law->windowTitle(), QStringLiteral("ДСТУ-Н Б В.1.2-16:2013 и ЗУ от 17.01.2017 №1817-VIII"));
    law->lWasChange = false;
}

TEST_F(BuildClassWindow, RowWithoutTypeOrNameIsNotSaved)
{
    auto w = Open(0);
    Type(w->edObjectName, QString());
    WithModal([&] { w->acSave->trigger(); },
              [&](QWidget *box) {
                  EXPECT_EQ(BoxText(box), Tr(QStringLiteral("Поле \"Название объекта\" не заполнено.")));
                  EXPECT_EQ(box->windowTitle(), Tr(QStringLiteral("Сохранение")));
                  Answer(box, IDOK);
              });
    EXPECT_EQ(w->State(), fsInsert);
    Type(w->edObjectName, QStringLiteral("Гараж"));
    w->qMain->SetValue(w->CurrentRow(), TBcCol::ObjectType, QVariant());
    WithModal([&] { w->acSave->trigger(); },
              [&](QWidget *box) {
                  EXPECT_EQ(BoxText(box), Tr(QStringLiteral("Поле \"Тип объекта\" не выбрано.")));
                  Answer(box, IDOK);
              });
    EXPECT_EQ(w->State(), fsInsert);
    w->lWasChange = false;
}

TEST_F(BuildClassWindow, CancelOfChangedEditsAsksFirst)
{
    auto w = Open(0);
    Save(*w);
    w->acEdit->trigger();
    Type(w->edObjectName, QStringLiteral("Нова назва"));
    ASSERT_TRUE(w->lWasChange);
    WithModal([&] { w->acCancel->trigger(); },
              [&](QWidget *box) {
                  EXPECT_EQ(box->windowTitle(), Tr(QStringLiteral("Выход")));
                  Answer(box, IDCANCEL);
              });
    EXPECT_EQ(w->State(), fsModify) << "Cancel keeps the edits";
    EXPECT_EQ(w->edObjectName->text(), QStringLiteral("Нова назва"));
    WithModal([&] { w->acCancel->trigger(); }, [&](QWidget *box) { Answer(box, IDNO); });
    EXPECT_EQ(w->State(), fsBrowse);
    EXPECT_EQ(w->qMain->Row(0).Str(TBcCol::Objectname), QStringLiteral("Школа")) << "the row as it was";
    EXPECT_EQ(List.First()->ObjectName, QStringLiteral("Школа"));
}

TEST_F(BuildClassWindow, CancelledAdditionLeavesNoObject)
{
    auto w = Open(0);
    Save(*w);
    w->acInsert->trigger();
    EXPECT_EQ(List.Count(), 3) << "made at once, with the complex object";
    w->lWasChange = false;
    w->acCancel->trigger();
    EXPECT_EQ(w->State(), fsBrowse);
    EXPECT_EQ(w->qMain->rowCount(), 2);
    EXPECT_EQ(List.Count(), 2);
    EXPECT_EQ(List.FindById(2), nullptr);
    w->lWasChange = false;
}

TEST_F(BuildClassWindow, FilterRefreshAndStatesOfTheBase)
{
    for (const char *name : {"Жилой дом", "Школа", "Общежитие жилое"}) {
        auto o = std::make_unique<TBuildClassObject>();
        o->Id = List.Count() + 1;
        o->ObjectType = BuildClassSingle;
        o->ObjectName = QString::fromUtf8(name);
        List.Add(std::move(o));
    }
    auto w = Open(0);
    EXPECT_EQ(w->State(), fsBrowse);
    EXPECT_TRUE(w->acInsert->isVisible());
    EXPECT_FALSE(w->acCancel->isVisible());
    EXPECT_FALSE(w->acMoveUp->isVisible());
    EXPECT_EQ(w->VisibleRowCount(), 3);
    w->edFilter->setFocus();
    TypeChars(w->edFilter, QStringLiteral("жил"));
    EXPECT_EQ(w->edFilter->text(), QStringLiteral("ЖИЛ"));
    EXPECT_EQ(w->VisibleRowCount(), 2);
    w->edFilter->selectAll();
    QTest::keyClick(w->edFilter, Qt::Key_Backspace);
    EXPECT_EQ(w->VisibleRowCount(), 3);
    // The current row stays current after a refresh.
    const int row = w->qMain->RowOfId(3);
    w->SetCurrentRow(row);
    w->Refresh();
    ASSERT_GE(w->CurrentRow(), 0);
    EXPECT_EQ(w->qMain->Row(w->CurrentRow()).Int(TBcCol::Id), 3);
    // Editing hides the browse commands; cancelling without changes puts
    // the row back.
    w->acEdit->trigger();
    EXPECT_EQ(w->State(), fsModify);
    EXPECT_FALSE(w->acInsert->isVisible());
    EXPECT_TRUE(w->acCancel->isVisible());
    w->qMain->SetValue(w->CurrentRow(), TBcCol::Objectname, QStringLiteral("Змінено"));
    w->acCancel->trigger();
    EXPECT_EQ(w->State(), fsBrowse);
    EXPECT_EQ(w->qMain->Row(w->qMain->RowOfId(3)).Str(TBcCol::Objectname), QStringLiteral("Общежитие жилое"));
}

TEST_F(BuildClassWindow, RepairChoiceAndFlagsOnTheEditPage)
{
    auto w = Open(0);
    EXPECT_FALSE(w->cbRemont->isEnabled());
    w->chbObjectGO->click();
    EXPECT_EQ(w->edClassResult->text(), QStringLiteral("СС3"));
    w->chbRemont->click();
    EXPECT_TRUE(w->cbRemont->isEnabled());
    w->cbRemont->setCurrentIndex(1);
    emit w->cbRemont->activated(1);
    const TBuildClassRow &row = w->qMain->Row(w->CurrentRow());
    EXPECT_EQ(row.Int(TBcCol::Remont), 1);
    EXPECT_EQ(row.Int(TBcCol::Classresult), 2) << "the repair choice";
    EXPECT_EQ(w->edClassResult->text(), QStringLiteral("СС3")) << "the edit page shows the criteria's class";
    w->chbRemont->click();
    EXPECT_EQ(w->qMain->Row(w->CurrentRow()).Int(TBcCol::Remont), -1);
    EXPECT_FALSE(w->cbRemont->isEnabled());
    w->lWasChange = false;
}

// --- A user's hands on the edit page: keys typed into the fields and
// clicks of the mouse, which move the focus as they move it for a user.

// Closes every modal dialog other than the program's message boxes that
// opens while it lives (a formula dialog, a pick dialog), and keeps their
// names: each is a command of the page that ran.
class TDialogRecorder {
public:
    explicit TDialogRecorder(QWidget *window)
    {
        FPoll.setInterval(5);
        QObject::connect(&FPoll, &QTimer::timeout, [this, window] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog == window || !dialog->isVisible()
                || dialog->objectName() == QLatin1String("fmQVMessageBox"))
                return;
            Names << dialog->objectName();
            dialog->reject();
        });
        FPoll.start();
    }
    QStringList Names;

private:
    QTimer FPoll;
};

class BuildClassHands : public BuildClassWindow {
protected:
    // The window of the variant as the project structure makes it, shown
    // and active on its edit page.
    std::unique_ptr<TfmBuildClassCalc> OpenActive(int variant)
    {
        std::unique_ptr<TfmParentDetailMDI> made =
            TfmBuildClassCalc::CreateFormFactory(nullptr, 1, variant, nullptr, nullptr);
        std::unique_ptr<TfmBuildClassCalc> w(dynamic_cast<TfmBuildClassCalc *>(made.release()));
        EXPECT_NE(w, nullptr);
        w->SetHiEcoDangerRows({{3, QStringLiteral("0301"), QStringLiteral("Вид"), QStringLiteral("Вид RU")}});
        w->Bind(&List, nullptr, {});
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    // Keys typed into the field, its text selected first.
    static void TypeInto(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // A click of the mouse on the control, scrolled into view first.
    static void Click(TfmBuildClassCalc &w, QWidget *control)
    {
        if (auto *scroll = w.tsRecord->findChild<QScrollArea *>())
            scroll->ensureWidgetVisible(control);
        // A box is ticked by a click on its square.
        const QPoint at = qobject_cast<QCheckBox *>(control) ? QPoint(6, control->height() / 2) : control->rect().center();
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at);
        ProcessEvents();
    }
    static void ClickTool(TfmBuildClassCalc &w, QAction *action)
    {
        QTest::mouseClick(w.tbMain->widgetForAction(action), Qt::LeftButton);
        ProcessEvents();
    }
    // One object as the variant's window stores it, with 40 people always
    // there: its class and loss computed from its inputs.
    void StoredObject(int variant)
    {
        const TBuildClassCalc calc(variant);
        TBuildClassRow row;
        row.Set(TBcCol::Id, 1);
        row.Set(TBcCol::Objectname, QStringLiteral("Школа"));
        row.Set(TBcCol::ObjectCount, 1);
        row.Set(TBcCol::AgeUse, 100);
        row.Set(TBcCol::Remont, -1);
        calc.Change(row, TBcCol::ObjectType, BuildClassSingle, List);
        calc.Change(row, TBcCol::MinimumWage, 8647.0, List);
        calc.Change(row, TBcCol::Alwayspeople, 40, List);
        calc.BuildClassObjectCreate(row, List);
    }
};

// A fraction typed into a whole-number field (the three people counts, the
// object count, the service life) is refused as text that is no number is,
// with either decimal sign: the row keeps its value and the field shows it
// again. An amount takes its fraction.
TEST_F(BuildClassHands, FractionInAWholeNumberFieldIsRefused)
{
    const QString whole = Tr(QStringLiteral("Значение должно быть целым числом."));
    for (const int variant : {0, 1, 2}) {
        List.Clear();
        auto w = OpenActive(variant);
        // Leaving the service life computes the coefficient from it, refused
        // text or not: left once first, the row then stays as it is.
        w->edAgeUse->setFocus();
        QTest::keyClick(w->edAgeUse, Qt::Key_Return);
        for (const char *field : {"edAlwaysPeople", "edOncePeople", "edOutsidePeople", "edObjectCount", "edAgeUse"}) {
            for (const char *text : {"1,5", "1.5", "2,7"}) {
                SCOPED_TRACE(testing::Message() << "variant " << variant << ", " << field << " \"" << text << '"');
                auto *edit = FindByName<QLineEdit>(w.get(), QString::fromLatin1(field));
                ASSERT_NE(edit, nullptr);
                const QString shown = edit->text();
                const TBuildClassRow before = w->qMain->Row(w->CurrentRow());
                TBoxRecorder boxes;
                TypeInto(edit, QString::fromLatin1(text));
                QTest::keyClick(edit, Qt::Key_Return);
                ProcessEvents();
                EXPECT_EQ(boxes.Texts, QStringList{whole});
                EXPECT_EQ(edit->text(), shown);
                EXPECT_EQ(w->qMain->Row(w->CurrentRow()), before);
            }
        }
        TBoxRecorder boxes;
        TypeInto(w->edAlwaysPeople, QStringLiteral("12,0"));
        QTest::keyClick(w->edAlwaysPeople, Qt::Key_Return);
        TypeInto(w->edObjectAmount, QStringLiteral("1,5"));
        QTest::keyClick(w->edObjectAmount, Qt::Key_Return);
        ProcessEvents();
        EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();
        EXPECT_EQ(w->qMain->Row(w->CurrentRow()).Int(TBcCol::Alwayspeople), 12);
        EXPECT_EQ(w->qMain->Row(w->CurrentRow()).Dbl(TBcCol::ObjectAmount), 1.5);
        w->lWasChange = false;
        w->close();
    }
}

// A click on a control of the edit page while a field holds text that is
// no number: the press takes the focus first, which finishes the field and
// brings its refusal; the click that began it then does nothing (no formula
// or pick dialog, no default, nothing cleared or ticked). The next click
// runs as usual.
TEST_F(BuildClassHands, ClickThatBringsARefusalRunsNothing)
{
    const QString refusal = Tr(QStringLiteral("Значение не является числом."));
    struct TCase {
        int variant;
        const char *control;
        TBcCol col; // the column its run changes; Count: it opens a dialog
        QVariant prepared;
    };
    const TCase cases[] = {
        {0, "btnAlwaysPeopleFormula", TBcCol::Count, {}},
        {0, "btnOncePeopleFormula", TBcCol::Count, {}},
        {0, "btnOutsidePeopleFormula", TBcCol::Count, {}},
        {0, "btnRatioAmortizeFormula", TBcCol::Count, {}},
        {0, "btnObjectAmountFormula", TBcCol::Count, {}},
        {0, "btnObjectAmountSelect", TBcCol::Count, {}},
        {0, "btnLossEconomicAmountFormula", TBcCol::Count, {}},
        {0, "btnHiEcoDangerSelect", TBcCol::Count, {}},
        {0, "btnHiEcoDangerClear", TBcCol::HiEcoDanger, 3},
        {0, "btnMinimumWageDefault", TBcCol::MinimumWage, 9000.0},
        {0, "btnLossCultureTypeClear", TBcCol::Lossculturetype, 2},
        {0, "btnSuspendTransportLevelClear", TBcCol::Suspendtransportlevel, 2},
        {0, "chbObjectGO", TBcCol::ObjectGO, 0},
        {1, "btnMinimumWageDefault", TBcCol::MinimumWage, 9000.0},
        {2, "btnObjectAmountFormula", TBcCol::Count, {}},
        {2, "btnLossSocialAmountFormula", TBcCol::Count, {}},
        {2, "btnMinimumWageDefault", TBcCol::MinimumWage, 9000.0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << ", " << c.control);
        List.Clear();
        auto w = OpenActive(c.variant);
        ASSERT_EQ(w->State(), fsInsert);
        auto *control = FindByName<QWidget>(w.get(), QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isEnabled());
        const int row = w->CurrentRow();
        if (c.col != TBcCol::Count)
            w->qMain->SetValue(row, c.col, c.prepared, true);
        const TBuildClassRow before = w->qMain->Row(row);
        {
            TBoxRecorder boxes;
            TDialogRecorder dialogs(w.get());
            TypeInto(w->edAlwaysPeople, QStringLiteral("500abc"));
            Click(*w, control);
            ASSERT_FALSE(w->edAlwaysPeople->hasFocus()) << "the click took the focus";
            EXPECT_EQ(boxes.Texts, QStringList{refusal});
            EXPECT_TRUE(dialogs.Names.isEmpty()) << dialogs.Names.join(u'|').toStdString();
            EXPECT_EQ(w->qMain->Row(row), before);
            EXPECT_EQ(w->edAlwaysPeople->text(), QStringLiteral("0"));
        }
        {
            TBoxRecorder boxes;
            TDialogRecorder dialogs(w.get());
            Click(*w, control);
            EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();
            if (c.col == TBcCol::Count)
                EXPECT_EQ(dialogs.Names.size(), 1) << "the next click runs";
            else
                EXPECT_NE(w->qMain->Row(row).Value(c.col), before.Value(c.col)) << "the next click runs";
        }
        w->lWasChange = false;
        w->close();
    }
}

// Esc in a field holding text that is no number puts the value in use back
// and forgets the refusal: the next Save stores the row without a word. The
// changed mark follows the data: text refused on the way, or typing that
// ends where it began, leaves an object as it is stored unchanged.
TEST_F(BuildClassHands, EscAndTheChangedMarkFollowTheData)
{
    for (const int variant : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "variant " << variant);
        List.Clear();
        StoredObject(variant);
        auto w = OpenActive(variant);
        ASSERT_EQ(w->State(), fsBrowse);
        w->SetCurrentRow(0);
        ClickTool(*w, w->acEdit);
        ASSERT_EQ(w->State(), fsModify);
        const TBuildClassRow stored = w->qMain->Row(w->CurrentRow());
        TBoxRecorder boxes;

        TypeInto(w->edAlwaysPeople, QStringLiteral("500abc"));
        QTest::keyClick(w->edAlwaysPeople, Qt::Key_Escape);
        ProcessEvents();
        EXPECT_EQ(w->edAlwaysPeople->text(), QStringLiteral("40"));
        EXPECT_EQ(w->qMain->Row(w->CurrentRow()), stored);
        EXPECT_FALSE(w->lWasChange);
        EXPECT_EQ(w->State(), fsModify) << "Esc in a field leaves the row in editing";

        TypeInto(w->edAlwaysPeople, QStringLiteral("500"));
        EXPECT_TRUE(w->lWasChange);
        QTest::keyClicks(w->edAlwaysPeople, QStringLiteral("a"));
        EXPECT_FALSE(w->lWasChange) << "the row is as stored";
        TypeInto(w->edAlwaysPeople, QStringLiteral("55"));
        EXPECT_TRUE(w->lWasChange);
        TypeInto(w->edAlwaysPeople, QStringLiteral("40"));
        EXPECT_FALSE(w->lWasChange) << "back where it began";
        TypeInto(w->edAlwaysPeople, QStringLiteral("55"));
        QTest::keyClick(w->edAlwaysPeople, Qt::Key_Escape);
        EXPECT_EQ(w->edAlwaysPeople->text(), QStringLiteral("40"));
        EXPECT_FALSE(w->lWasChange);

        // Nothing refused is left pending: Save stores the row at once.
        ClickTool(*w, w->acSave);
        EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();
        EXPECT_EQ(w->State(), fsBrowse);
        EXPECT_EQ(List.FindById(1)->AlwaysPeople, 40);
        w->lWasChange = false;
        w->close();
    }
}

// --- Through the project structure's entry: a document's copy.

class BuildClassEntry : public ::testing::Test {
protected:
    BuildClassEntry()
    {
        ResetSmetaKinds();
        RegisterSmetaDocumentCategory();
        Project.Guid = GetNewId();
        auto made = Project.CreateSmeta(tdCategory);
        Doc = dynamic_cast<TSmetaDocumentCategory *>(made.get());
        Doc->CodeSelf = GetNewId();
        Doc->Num = QStringLiteral("5");
        Doc->NameStrojka = QStringLiteral("Лікарня");
        TBuildClassCalc calc(0);
        for (int id = 1; id <= 2; ++id) {
            TBuildClassRow row;
            row.Set(TBcCol::Id, id);
            row.Set(TBcCol::ObjectType, BuildClassSingle);
            row.Set(TBcCol::Objectname, QStringLiteral("Корпус %1").arg(id));
            row.Set(TBcCol::ObjectCount, 1);
            row.Set(TBcCol::MinimumWage, 8647.0);
            row.Set(TBcCol::Remont, -1);
            calc.BuildClassObjectCreate(row, Doc->CollBuildClass());
        }
        Project.Add(std::move(made));
    }
    ~BuildClassEntry() override { ResetSmetaKinds(); }
    QByteArray Stream() const
    {
        TMemoryStream s;
        Doc->SaveToStream(s);
        return s.Bytes();
    }

    TCollSmetaDocument Project;
    TSmetaDocumentCategory *Doc = nullptr;
};

TEST_F(BuildClassEntry, CancelAfterAnEditOrADeleteLeavesTheDocumentAsItWas)
{
    const QByteArray before = Stream();
    TBuildClassObject *kept = Doc->CollBuildClass().GetItem(2);
    bool confirmed = true;
    WithModal([&] { confirmed = OpenBuildClassCalculator(nullptr, Project, *Doc, nullptr, nullptr); },
              [&](QWidget *dialog) {
                  auto *w = dynamic_cast<TfmBuildClassCalc *>(dialog);
                  ASSERT_NE(w, nullptr);
                  EXPECT_EQ(w->windowTitle(), QStringLiteral("ДСТУ-Н Б В.1.2-16:2013, ") +
                                                  Tr(QStringLiteral("Номер расчета:")) + QStringLiteral(" 5"));
                  w->SetCurrentRow(2);
                  WithModalOver(w, [&] { w->acDelete->trigger(); }, [](QWidget *box) { Answer(box, IDYES); });
                  w->SetCurrentRow(1);
                  w->acEdit->trigger();
                  w->qMain->SetValue(w->CurrentRow(), TBcCol::Alwayspeople, 999);
                  w->acSave->trigger();
                  // Closing: the changes are not to be saved.
                  WithModalOver(w, [&] { w->close(); }, [](QWidget *box) { Answer(box, IDNO); });
              });
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(Stream(), before) << "the document's objects are untouched";
    EXPECT_EQ(Doc->CollBuildClass().GetItem(2), kept);
}

// Save refused through the question of Cancel: with text that is no number
// in a field, Cancel asks, Yes saves, the save is refused and the row stays
// in editing, still changed. The next Cancel asks again; No drops the row's
// edits, but the row saved before in the window (people 40 -> 55) is still a
// change: closing the window asks, and Yes hands it back. In every variant's
// window, as a user clicks and types.
TEST_F(BuildClassEntry, SaveRefusedThroughTheQuestionKeepsEveryChangeToBeAskedAbout)
{
    const QString question = Tr(QStringLiteral("Данные были изменены.")) + QLatin1Char('\n')
                             + Tr(QStringLiteral("Сохранить изменения?"));
    const QString refusal = Tr(QStringLiteral("Значение не является числом."));
    for (const int variant : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "variant " << variant);
        Doc->TypeRascheta = variant;
        Doc->CollBuildClass().FindById(1)->AlwaysPeople = 40;
        bool confirmed = false;
        WithModal([&] { confirmed = OpenBuildClassCalculator(nullptr, Project, *Doc, nullptr, nullptr); },
                  [&](QWidget *dialog) {
                      auto *w = dynamic_cast<TfmBuildClassCalc *>(dialog);
                      ASSERT_NE(w, nullptr);
                      w->activateWindow();
                      ASSERT_TRUE(QTest::qWaitForWindowActive(w));
                      const auto click = [w](QAction *a) {
                          QTest::mouseClick(w->tbMain->widgetForAction(a), Qt::LeftButton);
                          ProcessEvents();
                      };
                      const auto type = [](QLineEdit *edit, const QString &text) {
                          edit->setFocus();
                          edit->selectAll();
                          QTest::keyClicks(edit, text);
                      };
                      w->SetCurrentRow(w->qMain->RowOfId(1));
                      click(w->acEdit);
                      type(w->edAlwaysPeople, QStringLiteral("55"));
                      click(w->acSave);
                      ASSERT_EQ(w->State(), fsBrowse);
                      w->SetCurrentRow(w->qMain->RowOfId(1));
                      click(w->acEdit);
                      type(w->edAlwaysPeople, QStringLiteral("500abc"));
                      {
                          TBoxRecorder boxes([&](const QString &text) { return text == refusal ? IDOK : IDYES; });
                          click(w->acCancel);
                          EXPECT_EQ(boxes.Texts, QStringList({question, refusal}));
                          EXPECT_EQ(w->State(), fsModify) << "the refused row stays in editing";
                      }
                      {
                          TBoxRecorder boxes(IDNO);
                          click(w->acCancel);
                          EXPECT_EQ(boxes.Texts, QStringList{question}) << "the change is asked about again";
                          EXPECT_EQ(w->State(), fsBrowse);
                      }
                      {
                          TBoxRecorder boxes(IDYES);
                          w->close();
                          ProcessEvents();
                          EXPECT_EQ(boxes.Texts, QStringList{question}) << "the row saved before is a change";
                      }
                      if (w->isVisible()) {
                          w->lWasChange = false;
                          w->close();
                      }
                  });
        EXPECT_TRUE(confirmed);
        EXPECT_EQ(Doc->CollBuildClass().FindById(1)->AlwaysPeople, 55) << "the row saved before is handed back";
    }
}

TEST_F(BuildClassEntry, ConfirmedWindowHandsTheObjectsBack)
{
    bool confirmed = false;
    WithModal([&] { confirmed = OpenBuildClassCalculator(nullptr, Project, *Doc, nullptr, nullptr); },
              [&](QWidget *dialog) {
                  auto *w = dynamic_cast<TfmBuildClassCalc *>(dialog);
                  ASSERT_NE(w, nullptr);
                  w->SetCurrentRow(1);
                  w->acEdit->trigger();
                  w->qMain->SetValue(w->CurrentRow(), TBcCol::Oncepeople, 1001);
                  w->acSave->trigger(); // the row
                  w->SetCurrentRow(0);
                  w->acEdit->trigger();
                  w->qMain->SetValue(w->CurrentRow(), TBcCol::Oncepeople, 1001);
                  w->acSave->trigger(); // the complex row
                  w->acSave->trigger(); // the window
              });
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(Doc->CollBuildClass().GetItem(1)->OncePeople, 1001);
    EXPECT_EQ(Doc->GetClassResult(), 3);
    EXPECT_EQ(Doc->NameStrojka, Doc->CollBuildClass().First()->ObjectName);
}

} // namespace
