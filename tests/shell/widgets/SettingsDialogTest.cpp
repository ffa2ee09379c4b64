/*
 * Drives the settings dialog TfmParams through its own widgets and checks what reaches the user's
 * settings, a project's print options and the shell's slots. The fixture puts its own functions
 * behind the dialog's static sources and the shell slots; they count calls in the fixture's
 * fields, which the tests read after Apply or Exit. The form's third argument is its mode: 0 works
 * on User.ps, 1 and 2 on a TProjSettings. A test that cares about the document kind sets
 * PrnCurDocType before the form is shown. Modal steps run inside WithModal or WithModalOver, whose
 * second function acts on the window that the first one opens.
 */
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "UClassCompany.h"
#include "UClassKoefficent.h"
#include "UClassNalog.h"
#include "UClassPayPF.h"
#include "UClassPrint.h"
#include "UClassUserParams.h"
#include "UPravaOfCurrentUser.h"
#include "UShellSlots.h"
#include "UClassTypeAndConst.h"
#include "UfmParams.h"
#include "fmQVMessageBoxU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <functional>
#include <string>

namespace {

// Keeps what the tests share: the counters written by the hooks, a temporary home and the current
// user's settings. The hooks capture this object, so SetUp binds them for one test and TearDown
// has to unbind them before the object goes.
class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty answer means no printer, so paper sizes and least margins do not depend on the
        // machine: the list falls back to three sizes and the least margin to 70. The printer test
        // puts its own source over this one.
        TfmParams::SetPrinterSource([] { return TPrinterPapers{}; });
        // Three functions in order: the code of the current index set, the name shown for it, and
        // the change to another set. The name is the same for whatever code is set and empty when
        // there is none, so a test can tell a newly picked name from the one read here.
        TfmParams::SetNormLinks({[this] { return CurrentFolder; },
                                 [this](int) { return CurrentFolder.isEmpty() ? QString() : QStringLiteral("Индексы 2026"); },
                                 [this](const QString &code) {
                                     CurrentFolder = code;
                                     ++FolderChanges;
                                 }});
        // The throw comes before the count, so Saved counts completed saves and a refused one
        // leaves it as it was.
        ShellSlots().SaveUserParams = [this] {
            if (FailSave)
                throw std::runtime_error("users database gone");
            ++Saved;
        };
        ShellSlots().RedrawMDIChildren = [this] { ++Redrawn; };
        // User refers to the object behind CurUser(), which outlives the fixture, so it is cleared
        // here and again in TearDown to keep one test's settings out of the next.
        User.Clear();
        User.FolderExport = Home.filePath(QStringLiteral("export"));
        User.FolderArhiv = Home.filePath(QStringLiteral("archive"));
        User.FolderRezerv = Home.filePath(QStringLiteral("backup"));
        User.FolderShabloniDopZat = Home.filePath(QStringLiteral("templates"));
        // Without this right a newly picked index set is refused on Apply; the index set test
        // turns it on halfway, and TearDown puts it back.
        PravaOfCurrentUser.CanEditNb = false;
    }
    void TearDown() override
    {
        // Empty functions replace the ones set by SetUp or by a test; leaving them would let a
        // later dialog call into a destroyed fixture.
        TfmParams::SetPrinterSource({});
        TfmParams::SetNormLinks({});
        TfmParams::SetFolderPicker({});
        ShellSlots() = TShellSlots();
        PravaOfCurrentUser.CanEditNb = false;
        User.Clear();
    }
    // Types into a field as a user does and leaves it.
    static void TypeAndLeave(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        field->del();
        // Key clicks pass through the field's input filter, which setText would bypass. No focus
        // really moves here, so the signal for leaving the field is emitted by hand afterwards.
        QTest::keyClicks(field, text);
        emit field->editingFinished();
    }
    static QCheckBox *Box(QWidget *form, const char *name) { return FindByName<QCheckBox>(form, QString::fromLatin1(name)); }

    // The expected captions and messages below are written in Russian, so the language has to be
    // fixed before a form is built.
    ScopedLanguage Language{QStringLiteral("ru")};
    // Has to stay declared before HomeEnv: members are initialised in the order of declaration,
    // and HomeEnv takes its value from Home.path().
    QTemporaryDir Home;
    ScopedEnv HomeEnv{"HOME", Home.path()};
    TUserParams &User = CurUser();
    QString CurrentFolder = QStringLiteral("F-OLD");
    int FolderChanges = 0;
    int Saved = 0;
    int Redrawn = 0;
    // Makes the next SaveUserParams throw; read at the moment of the call, so a test can switch it
    // while the dialog is open.
    bool FailSave = false;
};


// Closes a dialog holding a change by its title bar's X: it asks first,
// and the change is dropped.
void CloseDroppingTheChange(TfmParams &form)
{
    // Answers No to whatever box comes up and records its text. Comparing the whole list below
    // also proves that no second box followed the question.
    TBoxRecorder boxes(IDNO);
    form.close();
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Сохранить изменения?")});
    EXPECT_FALSE(form.isVisible());
}

// Compares mode 0, the user's defaults, with mode 2, the print settings of a project: three top
// pages against one with four children, Reset against Default, and the kind box shown against
// hidden.
TEST_F(SettingsDialog, ModesShowTheirPagesAndCommands)
{
    TfmParams user(nullptr, 0, 0, User.ps.get());
    user.show();
    EXPECT_EQ(user.windowTitle(), QStringLiteral("Настройки"));
    EXPECT_EQ(user.pnCaption->text(), QStringLiteral("Параметры по умолчанию"));
    EXPECT_TRUE(user.btnReset->isVisible());
    EXPECT_FALSE(user.btnDefault->isVisible());
    // The text comes from the second function given to SetNormLinks, called through the dialog
    // with the current folder set.
    EXPECT_EQ(user.edIndexKoef->text(), QStringLiteral("Индексы 2026"));
    // The coefficients window is not bound: its command is off.
    EXPECT_FALSE(user.btnIndexKoef->isEnabled());
    EXPECT_EQ(user.nbNavigation->topLevelItemCount(), 3);
    EXPECT_FALSE(user.cbTypeDoc->isHidden());

    TProjSettings project;
    TfmParams print(nullptr, 0, 2, &project);
    // Set before show, because the form takes the kind to display from it; DocType() gives the
    // same 1 back below.
    print.PrnCurDocType = 1;
    print.show();
    EXPECT_EQ(print.windowTitle(), QStringLiteral("Настройки печати текущего проекта"));
    EXPECT_EQ(print.pnCaption->text(), QStringLiteral("Параметры страницы"));
    EXPECT_FALSE(print.btnReset->isVisible());
    EXPECT_TRUE(print.btnDefault->isVisible());
    EXPECT_TRUE(print.cbTypeDoc->isHidden());
    EXPECT_FALSE(print.cbNalog->isEnabled());
    EXPECT_EQ(print.nbNavigation->topLevelItemCount(), 1);
    EXPECT_EQ(print.nbNavigation->topLevelItem(0)->childCount(), 4);
    EXPECT_EQ(print.DocType(), 1);
    // Showing never marks the options changed.
    EXPECT_FALSE(print.ModifyPrintOpt());
    // Nothing answers a box here, so both forms have to close without asking, which holds as long
    // as neither counts itself changed.
    user.close();
    print.close();
}

// Apply does not look for a change first: one save and one redraw follow even from an untouched
// form. The index set is the exception, as its setter is not called unless another set was picked.
TEST_F(SettingsDialog, ApplyInUserModeStoresAndSavesEvenWithNothingChanged)
{
    TfmParams form(nullptr, 0, 0, User.ps.get());
    form.show();
    form.btnApply->click();
    EXPECT_TRUE(form.Applied());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(Saved, 1);
    EXPECT_EQ(Redrawn, 1);
    EXPECT_EQ(FolderChanges, 0);
    EXPECT_FALSE(form.ModifyProp());
    EXPECT_FALSE(form.ModifyPrintOpt());
}

// Sets one control of several kinds, applies once and compares the stored fields, so a control
// that is shown but not written back fails here.
TEST_F(SettingsDialog, ApplyStoresTheControlsIntoTheUsersSettings)
{
    TCollNalog &taxes = *User.ps->get_Nalog();
    // Two taxes at least are needed to move the active mark from one to another.
    ASSERT_GT(taxes.Count(), 1);
    const int active = taxes.GetActiveIndex();
    // Picks an index sure to differ from the active one: active 0 gives 1, active 2 gives 0.
    const int other = active == 0 ? 1 : 0;
    TfmParams form(nullptr, 0, 0, User.ps.get());
    form.show();
    form.cbDigCount->setCurrentIndex(3);
    form.cbLangPrn->setCurrentIndex(0);
    form.edPrilog->setText(QStringLiteral("Договор 7"));
    form.cbNalog->setCurrentIndex(other);
    form.chLoadRssNews->setChecked(true);
    form.seAutoSaveInterval->setValue(12);
    form.edFolderExport->setText(Home.filePath(QStringLiteral("exp2")));
    // The access token of the e-document service is entered, masked, on
    // the page "Документооборот", which the token message names.
    QTreeWidgetItem *docFlow = nullptr;
    // The page is found by its translated caption, not by position, so adding pages to the tree
    // does not break the test.
    for (QTreeWidgetItemIterator it(form.nbNavigation); *it; ++it)
        if ((*it)->text(0) == Tr(QStringLiteral("Документооборот")))
            docFlow = *it;
    ASSERT_TRUE(docFlow);
    // A click is signalled directly, since making the item current in code does not emit
    // itemClicked. The 0 is the column.
    emit form.nbNavigation->itemClicked(docFlow, 0);
    EXPECT_EQ(form.pcPages->currentWidget()->objectName(), QStringLiteral("tsDocFlow"));
    EXPECT_TRUE(form.gbVchasno->isVisible());
    EXPECT_EQ(form.edVchasnoToken->echoMode(), QLineEdit::Password);
    form.edVchasnoToken->setText(QStringLiteral("tok-9"));
    form.btnApply->click();
    EXPECT_EQ(User.ps->VchasnoToken, QStringLiteral("tok-9"));
    EXPECT_EQ(User.ps->DigCount, 3);
    EXPECT_EQ(User.ps->LangPrn, 0);
    EXPECT_EQ(User.ps->Prilog, QStringLiteral("Договор 7"));
    // Both marks are checked: choosing a tax has to clear the old one as well as set the new one.
    EXPECT_TRUE(taxes.Item(other)->active);
    EXPECT_FALSE(taxes.Item(active)->active);
    EXPECT_TRUE(User.fl_LoadRssNews);
    EXPECT_EQ(User.AutoSaveInterval, 12);
    EXPECT_EQ(User.FolderExport, Home.filePath(QStringLiteral("exp2")));
    EXPECT_EQ(Saved, 1);
}

// The exception from SaveUserParams has to be caught by the dialog and shown with its text. The
// form stays open, so the user can press Apply again once saving works.
TEST_F(SettingsDialog, AFailedSaveKeepsTheDialogOpenAndTellsTheUser)
{
    TfmParams form(nullptr, 0, 0, User.ps.get());
    WithModal([&] { form.exec(); },
              [&](QWidget *dialog) {
                  FailSave = true;
                  // The message opens over a dialog that is itself modal, so the click is wrapped
                  // again; without an answer to the box the click would not return.
                  WithModalOver(dialog, [&] { form.btnApply->click(); },
                                [&](QWidget *box) {
                                    EXPECT_TRUE(BoxText(box).contains(QStringLiteral("users database gone")));
                                    Answer(box, IDOK);
                                });
                  EXPECT_TRUE(dialog->isVisible());
                  FailSave = false;
                  form.btnApply->click();
              });
    // Two clicks but one save: the first threw before the counter was reached.
    EXPECT_EQ(Saved, 1);
}

// Every way out of the dialog with a setting typed and not applied asks
// first: Cancel keeps the dialog and the setting, No drops it, Yes applies
// it, and a Yes whose save is refused keeps the dialog with the setting and
// the reason shown.
TEST_F(SettingsDialog, EveryWayOutAsksAboutATypedSetting)
{
    const struct {
        const char *way;
        // Each way receives the form, so one table runs all three through the same four answers,
        // twelve runs in all.
        std::function<void(TfmParams &)> leave;
    } ways[] = {
        {"Выход", [](TfmParams &form) { form.btnExit->click(); }},
        {"Esc", [](TfmParams &form) { TypeKey(&form, Qt::Key_Escape); }},
        {"title bar X", [](TfmParams &form) { form.close(); }},
    };
    enum { Cancel, No, Yes, YesRefused };
    const char *const answers[] = {"Cancel", "No", "Yes", "Yes, save refused"};
    const QString stored = User.FolderArhiv;
    const QString typed = Home.filePath(QStringLiteral("typed"));
    for (const auto &way : ways)
        for (int answer : {Cancel, No, Yes, YesRefused}) {
            SCOPED_TRACE(std::string(way.way) + ", " + answers[answer]);
            // The settings, the counter and the failure flag outlive one form, so they are put
            // back before each run; otherwise a Yes would leave the typed folder as the next run's
            // starting value.
            User.FolderArhiv = stored;
            Saved = 0;
            FailSave = answer == YesRefused;
            // Yes and the refused Yes give the same answer and differ in FailSave alone. The
            // variable is not const because the recorder reads it by reference and it is switched
            // to No later in the run.
            int reply = answer == Cancel ? IDCANCEL : answer == No ? IDNO : IDYES;
            TfmParams form(nullptr, 0, 0, User.ps.get());
            WithModal([&] { form.exec(); },
                      [&](QWidget *dialog) {
                          // The field keeps the focus and its editingFinished is not emitted, so
                          // the dialog has to notice text in a field the user has not left yet.
                          form.edFolderArhiv->setFocus();
                          form.edFolderArhiv->setText(typed);
                          // Replies by the text of the box: the question gets the answer under
                          // test, and another box, such as the reason of a failed save, gets OK.
                          TBoxRecorder boxes([&](const QString &text) {
                              return text == QStringLiteral("Сохранить изменения?") ? reply : IDOK;
                          });
                          way.leave(form);
                          ASSERT_FALSE(boxes.Texts.isEmpty());
                          EXPECT_EQ(boxes.Texts.front(), QStringLiteral("Сохранить изменения?"));
                          if (answer == YesRefused) {
                              // Two boxes in a fixed order: the question first, then the reason
                              // why the save was refused.
                              ASSERT_EQ(boxes.Texts.size(), 2);
                              EXPECT_TRUE(boxes.Texts[1].contains(QStringLiteral("users database gone")));
                          }
                          if (answer == Cancel || answer == YesRefused) {
                              EXPECT_TRUE(dialog->isVisible());
                              EXPECT_EQ(form.edFolderArhiv->text(), typed);
                              // Out at last, dropping the setting.
                              reply = IDNO;
                              // The same way out is used again under the same recorder, so the
                              // dialog asks a second time and now hears No. Without this step
                              // exec() would not return for Cancel or for the refused save.
                              way.leave(form);
                              EXPECT_FALSE(dialog->isVisible());
                          }
                      });
            EXPECT_EQ(form.Applied(), answer == Yes);
            EXPECT_EQ(Saved, answer == Yes ? 1 : 0);
            // A refused save leaves nothing of the setting in memory either.
            EXPECT_EQ(User.FolderArhiv, answer == Yes ? typed : stored);
        }
    FailSave = false;
}

// Answering No after a reset means that nothing is saved, not that the reset is undone: Saved
// stays 0 while the user's fields already hold the defaults.
TEST_F(SettingsDialog, ResetThenExitKeepsTheResetInMemoryOnly)
{
    // These three differ from what the reset gives, which is true, 5 and 0, so the checks at the
    // end cannot pass on values left untouched.
    User.fl_ShowBasisSum = false;
    User.TypeSmetaDefault = 1;
    User.ps->DigCount = 4;
    // SetUp gives the folders paths under Home without creating them; these three are made on disk
    // before the form is opened.
    for (const char *folder : {"typed-archive", "export", "backup"})
        ASSERT_TRUE(QDir(Home.path()).mkpath(QString::fromLatin1(folder)));
    TfmParams form(nullptr, 0, 0, User.ps.get());
    WithModal([&] { form.exec(); },
              [&](QWidget *dialog) {
                  // The view box changes the settings at once.
                  EXPECT_FALSE(Box(dialog, "fl_ShowBasisSum")->isChecked());
                  form.edFolderArhiv->setText(Home.filePath(QStringLiteral("typed-archive")));
                  WithModalOver(dialog, [&] { form.btnReset->click(); },
                                [&](QWidget *box) {
                                    EXPECT_EQ(BoxText(box), QStringLiteral("Вы действительно хотите сбросить настройки "
                                                                           "текущего пользователя"));
                                    Answer(box, IDYES);
                                });
                  // The box follows the reset while the form is still open, and both kinds of
                  // change are marked, so leaving has to ask.
                  EXPECT_TRUE(Box(dialog, "fl_ShowBasisSum")->isChecked());
                  EXPECT_TRUE(form.ModifyPrintOpt());
                  EXPECT_TRUE(form.ModifyProp());
                  WithModalOver(dialog, [&] { form.btnExit->click(); },
                                [&](QWidget *box) {
                                    EXPECT_EQ(BoxText(box), QStringLiteral("Сохранить изменения?"));
                                    Answer(box, IDNO);
                                });
              });
    EXPECT_FALSE(form.Applied());
    EXPECT_EQ(Saved, 0);
    EXPECT_TRUE(User.fl_ShowBasisSum);
    EXPECT_EQ(User.TypeSmetaDefault, 5);
    EXPECT_EQ(User.ps->DigCount, 0);
    // The folders as typed; the templates folder back to its default.
    EXPECT_EQ(User.FolderArhiv, Home.filePath(QStringLiteral("typed-archive")));
    EXPECT_EQ(User.FolderExport, Home.filePath(QStringLiteral("export")));
    EXPECT_TRUE(User.FolderShabloniDopZat.endsWith(QStringLiteral("client/Shablon")));
}

// Runs through the methods from 0 to TypeSmetaCount - 1 and checks that merely opening the form
// leaves the user's choice alone. The exit is not wrapped for a box, so it must not ask either.
TEST_F(SettingsDialog, OpeningAndExitKeepEveryMethodOfTheUser)
{
    // Filling the method list once set the first method as the user's,
    // which the next save of the user's settings stored.
    for (int method = 0; method < TypeSmetaCount; ++method) {
        User.TypeSmetaDefault = static_cast<uint8_t>(method);
        TfmParams form(nullptr, 0, 0, User.ps.get());
        form.show();
        // The method number is read from the item's data, not from its row, so the check does not
        // rest on the order of the list.
        EXPECT_EQ(form.cbTypeSmeta->currentData().toInt(), method);
        form.btnExit->click();
        EXPECT_EQ(User.TypeSmetaDefault, method);
    }
    EXPECT_EQ(Saved, 0);
}

// These controls write to the user as they change, before Apply. Exit still asks about them, but
// No does not bring the old values back; it leaves them unsaved.
TEST_F(SettingsDialog, ViewBoxesAndTheMethodChangeTheUserAtOnce)
{
    TfmParams form(nullptr, 0, 0, User.ps.get());
    form.show();
    Box(&form, "fl_ShowDopzat")->setChecked(false);
    Box(&form, "chShowBandVidZatrat")->setChecked(false);
    // Changing the index in code is enough here, although it does not emit activated; the tests
    // that switch cbTypeDoc emit that signal themselves.
    form.cbTypeSmeta->setCurrentIndex(2);
    form.chAutoSave->setChecked(false);
    EXPECT_FALSE(form.seAutoSaveInterval->isEnabled());
    WithModal([&] { form.btnExit->click(); }, [](QWidget *box) { Answer(box, IDNO); });
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(User.fl_ShowDopzat);
    EXPECT_FALSE(User.ShowBandVidZatrat);
    EXPECT_EQ(User.TypeSmetaDefault, 2);
    EXPECT_FALSE(User.AutoSaveEnabled);
    EXPECT_EQ(Saved, 0);
}

// Picking an index set changes just the shown name; the folder is set on Apply, and then only with
// the right. A refusal concerns this one setting and does not stop the others from being saved.
TEST_F(SettingsDialog, TheDefaultIndexSetChangesOnlyWithTheRightToEditTheBase)
{
    // Bound before the forms are made, as the button is off while this slot is empty. The choice
    // comes back through the two references, and true says that something was chosen.
    ShellSlots().OpenIndexKoefWindow = [](QWidget *, TCollKoefficent &, int, QString &code, QString &name) {
        code = QStringLiteral("F-NEW");
        name = QStringLiteral("Индексы 2027");
        return true;
    };
    {
        TfmParams form(nullptr, 0, 0, User.ps.get());
        WithModal([&] { form.exec(); },
                  [&](QWidget *dialog) {
                      ASSERT_TRUE(form.btnIndexKoef->isEnabled());
                      form.btnIndexKoef->click();
                      // The new name is shown at once, while FolderChanges is still 0 after the
                      // refused Apply.
                      EXPECT_EQ(form.edIndexKoef->text(), QStringLiteral("Индексы 2027"));
                      WithModalOver(dialog, [&] { form.btnApply->click(); },
                                    [&](QWidget *box) {
                                        EXPECT_TRUE(BoxText(box).contains(QStringLiteral("правом редактирования")));
                                        Answer(box, IDOK);
                                    });
                  });
        EXPECT_EQ(FolderChanges, 0);
        EXPECT_EQ(CurrentFolder, QStringLiteral("F-OLD"));
        EXPECT_EQ(Saved, 1); // the rest of the settings are stored
    }
    // The second form is built after the right is given and goes through the same pick and Apply;
    // the setter then runs exactly once, with the new code.
    PravaOfCurrentUser.CanEditNb = true;
    TfmParams form(nullptr, 0, 0, User.ps.get());
    form.show();
    form.btnIndexKoef->click();
    form.btnApply->click();
    EXPECT_EQ(FolderChanges, 1);
    EXPECT_EQ(CurrentFolder, QStringLiteral("F-NEW"));
}

// Calls ShowPrintSettings three times on one project: left without applying, applied in mode 1,
// and applied in mode 2 with a callback. Mode 1 reports the change through the result, mode 2
// through the callback.
TEST_F(SettingsDialog, PrintModeApplyMarksTheDocumentAndTheReportWindowTakesOver)
{
    TProjSettings project;
    // A value of its own that no step touches; it is checked after Apply to show that storing one
    // box does not disturb the margins.
    project.PrintOpt->Item(1)->MarginLeft = 150;
    TParamsResult result;
    // Starts as true so that the false expected after the first call can come only from the call
    // itself.
    bool applied = true;
    WithModal([&] { applied = ShowPrintSettings(nullptr, 1, &project, 1, result); },
              [&](QWidget *dialog) {
                  auto *mirror = FindByName<QCheckBox>(dialog, QStringLiteral("chMirrorField"));
                  // Turns the box to the opposite of what it shows, which makes a change whatever
                  // the default is, so that Exit has something to ask about.
                  mirror->setChecked(!mirror->isChecked());
                  WithModalOver(dialog, [&] { FindByName<QPushButton>(dialog, QStringLiteral("btnExit"))->click(); },
                                [](QWidget *box) { Answer(box, IDNO); });
              });
    EXPECT_FALSE(applied);
    EXPECT_EQ(result.StateDoc, 0);
    EXPECT_FALSE(result.ModifyPrintOpt);
    EXPECT_FALSE(project.PrintOpt->Item(1)->MirrorField);

    WithModal([&] { applied = ShowPrintSettings(nullptr, 1, &project, 1, result); },
              [&](QWidget *dialog) {
                  FindByName<QCheckBox>(dialog, QStringLiteral("chMirrorField"))->setChecked(true);
                  FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
              });
    EXPECT_TRUE(applied);
    EXPECT_EQ(result.StateDoc, 2);
    EXPECT_TRUE(result.ModifyPrintOpt);
    EXPECT_EQ(result.PrnCurDocType, 1);
    EXPECT_TRUE(project.PrintOpt->Item(1)->MirrorField);
    EXPECT_EQ(project.PrintOpt->Item(1)->MarginLeft, 150);

    int reapplied = 0;
    // The result still holds true and 2 from the call before, so the false and 0 expected below
    // also show that it is filled anew.
    WithModal([&] { applied = ShowPrintSettings(nullptr, 2, &project, 1, result, [&] { ++reapplied; }); },
              [&](QWidget *dialog) {
                  FindByName<QCheckBox>(dialog, QStringLiteral("chMirrorField"))->setChecked(false);
                  FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
              });
    EXPECT_EQ(reapplied, 1);
    EXPECT_FALSE(result.ModifyPrintOpt);
    EXPECT_EQ(result.StateDoc, 0);
    EXPECT_FALSE(project.PrintOpt->Item(1)->MirrorField);
}

// With no printer a margin is held between 70 and 500, and the field and the form's own copy of
// the options get the same bounded number.
TEST_F(SettingsDialog, MarginsAreClampedToThePrinterAndTheGreatestMargin)
{
    TProjSettings project;
    TfmParams form(nullptr, 0, 1, &project);
    form.PrnCurDocType = 1;
    form.show();
    TPrintDoc &doc = *form.PrintOptions().Item(1);
    struct Case {
        QLineEdit *field;
        const char *typed;
        const char *shown;
        // Points to the member that belongs to the field, so one loop compares each side with its
        // own stored value.
        int32_t TPrintDoc::*stored;
    } cases[] = {
        {form.edMarginLeft, "50", "70", &TPrintDoc::MarginLeft},
        {form.edMarginTop, "600", "500", &TPrintDoc::MarginTop},
        {form.edMarginRight, "120", "120", &TPrintDoc::MarginRight},
        {form.edMarginBottom, "70", "70", &TPrintDoc::MarginBottom},
    };
    // For example, 50 typed on the left becomes 70 and 600 at the top becomes 500, while 120 and
    // the limit 70 itself stay as typed.
    for (const Case &c : cases) {
        TypeAndLeave(c.field, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(doc.*c.stored, QString::fromLatin1(c.shown).toInt()) << c.typed;
    }
    EXPECT_TRUE(form.ModifyPrintOpt());
    // Letters never reach the field; a number that is not whole is refused
    // with the side's message and nothing is stored.
    form.edMarginLeft->clear();
    // Typed as keys, so the x is stopped by the field's filter and 80 is left.
    QTest::keyClicks(form.edMarginLeft, QStringLiteral("8x0"));
    EXPECT_EQ(form.edMarginLeft->text(), QStringLiteral("80"));
    form.edMarginTop->setText(QStringLiteral("1,5"));
    // The left field is passed, yet the answer is about the top one, so the check does not stop at
    // the field it is given. The left 80 is valid but is not stored either, and the value stays
    // 70.
    EXPECT_EQ(form.CheckPrintOpt(form.edMarginLeft), QStringLiteral("Ошибка при вводе отступа сверху!"));
    EXPECT_EQ(doc.MarginLeft, 70);
    WithModalOver(&form, [&] { emit form.edMarginTop->editingFinished(); },
                  [&](QWidget *box) {
                      EXPECT_EQ(BoxText(box), QStringLiteral("Ошибка при вводе отступа сверху!"));
                      Answer(box, IDOK);
                  });
    // Apply bounds every field, a text that is no number counting as 0.
    form.edMarginTop->setText(QStringLiteral("abc"));
    // The text is read as 0 and then raised to the least margin, 70.
    form.ValidateMargins();
    EXPECT_EQ(form.edMarginTop->text(), QStringLiteral("70"));
    CloseDroppingTheChange(form);
}

// Checks both directions: typed sides choose the paper and the orientation, and a chosen paper or
// orientation rewrites the sides.
TEST_F(SettingsDialog, PaperSizesFollowTheTypedSidesAndTheOrientation)
{
    TProjSettings project;
    TfmParams form(nullptr, 0, 1, &project);
    form.PrnCurDocType = 1;
    form.show();
    ASSERT_EQ(form.cbPaperSize->count(), 3); // no printer: the fallback list
    TPrintDoc &doc = *form.PrintOptions().Item(1);
    struct Case {
        const char *w, *h;
        const char *paper;
        // The orientation expected once the width field has been left, together with the two sides
        // as they then stand.
        bool landscape;
        const char *leftW, *leftH;
    } cases[] = {
        {"2100", "2970", "A4", false, "2100", "2970"},
        {"2970", "2100", "A4", true, "2970", "2100"},
        {"2000", "1000", "Пользовательский", true, "2000", "1480"},
        {"4200", "2970", "A3", true, "4200", "2970"},
        {"1500", "2500", "Пользовательский", true, "2500", "1500"},
        {"12000", "3000", "Пользовательский", true, "10000", "3000"},
    };
    // One form serves all rows, so the orientation carries over. The row 1500 by 2500 fits no
    // listed size and starts from the landscape left by A3, so its sides come out swapped, 2500 by
    // 1500. Limits show in two others: a height of 1000 is raised to 1480, a width of 12000 cut to
    // 10000.
    for (const Case &c : cases) {
        form.edPaperWidth->selectAll();
        form.edPaperWidth->del();
        form.edPaperHeight->setText(QString::fromLatin1(c.h));
        // The height is already in place, so the last key of the width completes the pair. The
        // paper is checked before the field is left, the bounds and the orientation after.
        QTest::keyClicks(form.edPaperWidth, QString::fromLatin1(c.w));
        EXPECT_EQ(form.cbPaperSize->currentText(), QString::fromUtf8(c.paper)) << c.w << "x" << c.h;
        emit form.edPaperWidth->editingFinished();
        EXPECT_EQ(form.rbLandscape->isChecked(), c.landscape) << c.w << "x" << c.h;
        EXPECT_EQ(form.edPaperWidth->text(), QString::fromLatin1(c.leftW)) << c.w << "x" << c.h;
        EXPECT_EQ(form.edPaperHeight->text(), QString::fromLatin1(c.leftH)) << c.w << "x" << c.h;
        EXPECT_EQ(doc.PaperWidth, QString::fromLatin1(c.leftW).toInt());
        EXPECT_EQ(doc.PaperHeight, QString::fromLatin1(c.leftH).toInt());
    }

    // Choosing A3 while landscape is selected.
    form.rbLandscape->click();
    form.cbPaperSize->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, the signal of a choice made by the user, so it is
    // sent by hand. Index 2 is A3 in the fallback list.
    emit form.cbPaperSize->activated(2);
    EXPECT_EQ(form.edPaperWidth->text(), QStringLiteral("4200"));
    EXPECT_EQ(form.edPaperHeight->text(), QStringLiteral("2970"));
    EXPECT_EQ(doc.PaperSize, PaperA3);
    // Turning it to portrait swaps the sides and keeps A3.
    form.rbPortrait->click();
    EXPECT_EQ(form.edPaperWidth->text(), QStringLiteral("2970"));
    EXPECT_EQ(form.edPaperHeight->text(), QStringLiteral("4200"));
    EXPECT_EQ(form.cbPaperSize->currentText(), QStringLiteral("A3"));
    EXPECT_EQ(doc.Orientation, 0);
    CloseDroppingTheChange(form);
}

// The printer's papers replace the fallback list, but not one for one: A6 is left out, and A3 is
// added at the end though the printer does not offer it.
TEST_F(SettingsDialog, PrinterPapersAndUnprintableBordersGiveTheListAndTheLeastMargins)
{
    TfmParams::SetPrinterSource([] {
        TPrinterPapers p;
        p.HasPhysicalPrinter = true;
        // Four borders packed into a rectangle, left 42, top 95, right 42 and bottom 120; it is
        // not an area, and its width and height mean nothing.
        p.Unprintable = QRect(QPoint(42, 95), QPoint(42, 120));
        p.Papers = {{QStringLiteral("Letter"), 1, 215.9, 279.4},
                    {QStringLiteral("A5"), 11, 148, 210},
                    {QStringLiteral("A6"), 70, 105, 148},
                    {QStringLiteral("A4"), 9, 210, 297}};
        return p;
    });
    TProjSettings project;
    TfmParams form(nullptr, 0, 1, &project);
    form.show();
    QStringList names;
    for (int i = 0; i < form.cbPaperSize->count(); ++i)
        names << form.cbPaperSize->itemText(i);
    EXPECT_EQ(names, (QStringList{"Letter", "A5", "A4", "A3"}));
    // The larger of 70 and the printer's border wins on each side: 42 gives 70, while 95 and 120
    // stay.
    EXPECT_EQ(form.PageField(), QRect(QPoint(70, 95), QPoint(70, 120)));
    form.close();
}

// Which option boxes are shown depends on the document kind. A box that is hidden or disabled for
// the kind is shown unticked, and Apply stores it as false even if it was true before.
TEST_F(SettingsDialog, OptionsFollowTheKindAndHiddenOnesAreStoredFalse)
{
    // Kind 4 with every seal and line option on.
    TPrintDoc &stored = *User.ps->PrintOpt->Item(4);
    stored.IsPrintMPZakazchik = stored.IsPrintMPProektir = stored.IsPrintPrilogKStr = stored.IsPrintNomZakazaStr = true;
    stored.IsObjNameTitle = true;
    TfmParams form(nullptr, 0, 0, User.ps.get());
    form.PrnCurDocType = 4;
    form.show();
    EXPECT_TRUE(Box(&form, "chIsPrintMPZakazchik")->isHidden());
    EXPECT_FALSE(Box(&form, "chIsPrintMPZakazchik")->isChecked());
    EXPECT_FALSE(Box(&form, "chIsObjNameTitle")->isEnabled());
    EXPECT_TRUE(Box(&form, "chIsPrintDCCalc")->isHidden());
    // The boxes already differ from the stored flags, but that comes from filling the form and
    // does not count as a change by the user.
    EXPECT_FALSE(form.ModifyPrintOpt());
    form.btnApply->click();
    EXPECT_FALSE(stored.IsPrintMPZakazchik);
    EXPECT_FALSE(stored.IsPrintMPProektir);
    EXPECT_FALSE(stored.IsPrintPrilogKStr);
    EXPECT_FALSE(stored.IsPrintNomZakazaStr);
    EXPECT_FALSE(stored.IsObjNameTitle);

    // Kind 1: the kinds-of-works boxes decide the percentage box; every box
    // is stored the moment it changes.
    TfmParams one(nullptr, 0, 0, User.ps.get());
    one.PrnCurDocType = 1;
    one.show();
    QCheckBox *proc = Box(&one, "chIsPrintProcKoefsInFormula");
    proc->setChecked(true);
    EXPECT_TRUE(one.PrintOptions().Item(1)->IsPrintProcKoefsInFormula());
    EXPECT_TRUE(one.ModifyPrintOpt());
    // Ticking this box both disables and clears the percentage box set just above, and the cleared
    // value reaches the form's options without Apply.
    Box(&one, "chIsPrintVidRabotRasc")->setChecked(true);
    EXPECT_FALSE(proc->isEnabled());
    EXPECT_FALSE(proc->isChecked());
    EXPECT_FALSE(one.PrintOptions().Item(1)->IsPrintProcKoefsInFormula());
    EXPECT_TRUE(one.PrintOptions().Item(1)->IsPrintVidRabotRasc);
    EXPECT_TRUE(Box(&one, "chIsPrintFormulaSymb")->isEnabled());
    EXPECT_TRUE(Box(&one, "chIsPrintObshDogSum")->isHidden());

    // Kind 10 shows the act group instead.
    one.cbTypeDoc->setCurrentIndex(10);
    emit one.cbTypeDoc->activated(10);
    EXPECT_FALSE(Box(&one, "chIsPrintObshDogSum")->isHidden());
    EXPECT_TRUE(one.gbTextInfo->isHidden());
    EXPECT_FALSE(one.pnActTitles->isHidden());
    CloseDroppingTheChange(one);
}

// The form holds typed titles for the kind on show and does not carry them over when the kind
// changes, so the first title is lost even though Apply follows.
TEST_F(SettingsDialog, TitlesOfTheShownKindOnlyAreApplied)
{
    TfmParams form(nullptr, 0, 0, User.ps.get());
    form.PrnCurDocType = 1;
    form.show();
    // Keys are added to the title already there, so the whole text is read back into typed for the
    // comparison.
    QTest::keyClicks(form.edTitleRu, QStringLiteral(" X"));
    EXPECT_TRUE(form.ModifyPrintOpt());
    const QString typed = form.edTitleRu->text();
    // Another kind before Apply drops the typed title.
    form.cbTypeDoc->setCurrentIndex(2);
    emit form.cbTypeDoc->activated(2);
    QTest::keyClicks(form.edTitleUa, QStringLiteral(" Y"));
    const QString typedUa = form.edTitleUa->text();
    form.btnApply->click();
    // Title 0 belongs to the edTitleRu field and title 1 to edTitleUa.
    EXPECT_NE(User.ps->PrintOpt->Item(1)->GetNameSmetaTitle(0), typed);
    EXPECT_EQ(User.ps->PrintOpt->Item(2)->GetNameSmetaTitle(1), typedUa);
}

// The suffix is cut when looking for the family, and Apply stores the name without it. What the
// boxes cannot show, here size 13 and a font that is not installed, has to survive Apply
// unchanged.
TEST_F(SettingsDialog, AFontWithTheCyrSuffixIsShownAndStoredByItsFamily)
{
    QStringList families;
    for (const QString &f : QFontDatabase::families(QFontDatabase::Cyrillic))
        if (QFontDatabase::isSmoothlyScalable(f))
            families << f;
    // The rest needs a real scalable Cyrillic family, so a machine without one skips the test
    // instead of failing it.
    if (families.isEmpty())
        GTEST_SKIP() << "no Cyrillic font installed";
    const QString family = families.last();
    User.ps->PrintOpt->Item(1)->Fonts[1] = {family + QStringLiteral(" CYR"), 13};
    User.ps->PrintOpt->Item(1)->Fonts[2] = {QStringLiteral("No Such Font"), 10};
    TfmParams form(nullptr, 0, 0, User.ps.get());
    form.PrnCurDocType = 1;
    form.show();
    EXPECT_EQ(form.cbFontText->currentText(), family);
    // 13 is stored but the box shows 6; the check after Apply proves that the shown 6 does not
    // overwrite the 13.
    EXPECT_EQ(form.cbSizeText->currentText(), QStringLiteral("6"));
    EXPECT_EQ(form.cbFontDigits->currentIndex(), 0);
    form.btnApply->click();
    EXPECT_EQ(User.ps->PrintOpt->Item(1)->Fonts[1].Name, family);
    EXPECT_EQ(User.ps->PrintOpt->Item(1)->Fonts[1].sz, 13);
    // The box for this font stood at its first entry, yet the stored name is still the missing
    // font's.
    EXPECT_EQ(User.ps->PrintOpt->Item(2 - 1)->Fonts[2].Name, QStringLiteral("No Such Font"));
}

// One tree serves both languages: index 1 of the names and posts is Ukrainian, index 0 Russian,
// and the two buttons choose which of them the columns show and edit.
TEST_F(SettingsDialog, SignaturesAreEditedInTheChosenLanguage)
{
    TProjSettings project;
    project.LangPrn = 1;
    TfmParams form(nullptr, 0, 1, &project);
    form.PrnCurDocType = 1;
    form.show();
    EXPECT_TRUE(form.btnSignsUa->isChecked());
    TCollPodpis &lines = *form.PrintOptions().Item(1)->Podpis;
    ASSERT_GT(form.tlPodpis->topLevelItemCount(), 0);
    QTreeWidgetItem *first = form.tlPodpis->topLevelItem(0);
    // Column 2 holds the name. The edit goes straight into the form's options, under the language
    // chosen at that moment.
    first->setText(2, QStringLiteral("Петренко П.П."));
    EXPECT_EQ(lines.Item(0)->Name[1], QStringLiteral("Петренко П.П."));
    const bool printed = lines.Item(0)->IsPrint;
    // A click on column 0 flips the print mark. The item is fetched from the tree again, so the
    // step holds even if the edit refilled the tree.
    emit form.tlPodpis->itemClicked(form.tlPodpis->topLevelItem(0), 0);
    EXPECT_EQ(lines.Item(0)->IsPrint, !printed);
    form.btnSignsRu->click();
    EXPECT_EQ(form.tlPodpis->topLevelItem(0)->text(1), lines.Item(0)->Dolg[0]);
    EXPECT_TRUE(form.ModifyPrintOpt());
    CloseDroppingTheChange(form);
}

// Default copies the user's print options into the form after a confirmation; the project receives
// them on Apply. The 333 and 100 tell the two sources apart at each stage.
TEST_F(SettingsDialog, SetDefaultTakesTheUsersPrintOptions)
{
    User.ps->PrintOpt->Item(3)->MarginRight = 333;
    TProjSettings project;
    project.PrintOpt->Item(3)->MarginRight = 100;
    TfmParams form(nullptr, 0, 1, &project);
    form.PrnCurDocType = 3;
    WithModal([&] { form.exec(); },
              [&](QWidget *dialog) {
                  WithModalOver(dialog, [&] { form.btnDefault->click(); }, [&](QWidget *box) { Answer(box, IDYES); });
                  EXPECT_EQ(form.edMarginRight->text(), QStringLiteral("333"));
                  EXPECT_TRUE(form.ModifyPrintOpt());
                  // Not in the document until Apply.
                  EXPECT_EQ(project.PrintOpt->Item(3)->MarginRight, 100);
                  form.btnApply->click();
              });
    EXPECT_EQ(project.PrintOpt->Item(3)->MarginRight, 333);
}


// Applies twice, first untouched and then with one organisation cleared, to show that Apply
// neither alters an organisation by itself nor touches the other one.
TEST_F(SettingsDialog, OrganisationsOfTheDefaultsAreShownClearedAndKeptWhenUntouched)
{
    TCompany podr, zak;
    podr.ID = 4;
    podr.FullName = QStringLiteral("ТОВ «Проєкт-Сервіс»");
    zak.ID = 9;
    zak.FullName = QStringLiteral("Міська рада");
    User.ps->set_PodryadComp(&podr);
    User.ps->set_ZakazComp(&zak);
    // Both organisations as stored.
    const auto stored = [this] {
        // Comparing the saved bytes covers whatever SaveToStream writes, so a change in a field
        // that the test does not name is caught too.
        TMemoryStream stream;
        User.ps->PodryadComp->SaveToStream(stream);
        User.ps->ZakazComp->SaveToStream(stream);
        return stream.Bytes();
    };
    const QByteArray before = stored();
    {
        TfmParams form(nullptr, 0, 0, User.ps.get());
        form.show();
        EXPECT_EQ(form.edPodr->text(), podr.FullName);
        EXPECT_EQ(form.edZak->text(), zak.FullName);
        // Without the organisations dialog its command is off.
        EXPECT_FALSE(form.btnPodrChoose->isEnabled());
        form.btnApply->click();
    }
    EXPECT_EQ(stored(), before);
    {
        TfmParams form(nullptr, 0, 0, User.ps.get());
        form.show();
        form.btnPodrClear->click();
        EXPECT_TRUE(form.edPodr->text().isEmpty());
        form.btnApply->click();
    }
    // A cleared organisation is stored with ID -1 and an empty name, while the customer keeps its
    // 9.
    EXPECT_EQ(User.ps->PodryadComp->ID, -1);
    EXPECT_TRUE(User.ps->PodryadComp->FullName.isEmpty());
    EXPECT_EQ(User.ps->ZakazComp->ID, 9);
    EXPECT_EQ(User.ps->ZakazComp->FullName, zak.FullName);
}

// Declining leaves the form unmarked. A confirmed reset goes into the user's table at once, and
// the No given on the way out does not take it back.
TEST_F(SettingsDialog, PayrollTableIsResetOnlyWhenConfirmed)
{
    // Starts from another table than the reset gives, so the comparison with Init(11) at the end
    // fails if the reset did nothing.
    User.ps->FSS->Init(5);
    TfmParams form(nullptr, 0, 0, User.ps.get());
    WithModal([&] { form.exec(); },
              [&](QWidget *dialog) {
                  WithModalOver(dialog, [&] { form.btnSetCurrentFSS->click(); },
                                [&](QWidget *box) {
                                    EXPECT_EQ(BoxText(box), QStringLiteral("Установить текущие параметры отчислений ЕСВ?"));
                                    Answer(box, IDNO);
                                });
                  EXPECT_FALSE(form.ModifyUserParams());
                  WithModalOver(dialog, [&] { form.btnSetCurrentFSS->click(); }, [&](QWidget *box) { Answer(box, IDYES); });
                  EXPECT_TRUE(form.ModifyUserParams());
                  WithModalOver(dialog, [&] { form.btnExit->click(); }, [](QWidget *box) { Answer(box, IDNO); });
              });
    TCollPayPF v11;
    v11.Init(11);
    EXPECT_TRUE(User.ps->FSS->IsEqul(v11));
}

} // namespace
