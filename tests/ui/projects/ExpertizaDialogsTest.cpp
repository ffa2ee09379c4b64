// The expertise cost dialog with its variant chooser, the road-safety audit
// dialog and the consequence-class creation dialog, in memory.

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "ClassCalculatorU.h"
#include "UClassDopzatrati.h"
#include "UClassNalog.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaAuto.h"
#include "UClassSmetaExpertiza.h"
#include "UProjectSeam.h"
#include "USmetaSnapshot.h"
#include "UfmSmetaAuto.h"
#include "UfmSmetaExpertizaCreate.h"
#include "Util.h"
#include "VarItemContractU.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Runs the dialogs without a user: a test fills an estimate, opens its form directly or through
// the modal function under WithModal, whose second callback receives the open window. There the
// widgets are found by object name, changed and confirmed or cancelled, and afterwards the
// estimate's own fields are compared. Forms built directly let a test call the handlers, such as
// TableChosen or AmountLeft, and look at the form's state between steps. Cancelling is checked by
// comparing snapshot bytes of the estimate taken before and after. The last tests replace the
// estimate with a small subclass that keeps its calculation type in memory.
class ExpertizaDialogTest : public ::testing::Test {
protected:
    // Sets the method on the project before the estimate is built on it. A second call destroys
    // the earlier estimate, so a reference from a previous Make must not be used afterwards; the
    // project itself stays the same.
    TSmetaDocumentExpertiza &Make(int method)
    {
        Proj.FTypeSmeta = method;
        FSmeta = std::make_unique<TSmetaDocumentExpertiza>(&Proj);
        return *FSmeta;
    }
    // An action that is not found is skipped without a failure, so a mistyped name shows itself
    // only by the dialog not reacting.
    static void Trigger(QWidget *dialog, const char *action)
    {
        if (auto *a = FindByName<QAction>(dialog, QString::fromLatin1(action)))
            a->trigger();
    }

    // Declared before FSmeta, because the estimate is built with this project's address and
    // members are destroyed in reverse order: the estimate goes first.
    TCollSmetaDocument Proj;
    std::unique_ptr<TSmetaDocumentExpertiza> FSmeta;
    // The expected captions and messages below are literal Russian texts, and the amounts are
    // compared as formatted text, so the language and the number format are set for each test.
    ScopedLanguage FLanguage{QStringLiteral("ru")};
    ScopedRegionalSettings FRegional;
};

TEST_F(ExpertizaDialogTest, AmountsAreTypedInThousandsAndStoredInHryvnias)
{
    struct TCase {
        const char *typed;
        double stored;
    };
    // Comma and point are both read as the decimal sign: "1234,5" and "1234.5" are 1234.5
    // thousand, stored as 1234500. "0,0015" is stored as 1.5, so small fractions of a thousand
    // survive, and an empty field means 0.
    for (const TCase &c : {TCase{"1234,5", 1234500}, TCase{"1234.5", 1234500}, TCase{"0,0015", 1.5},
                           TCase{"", 0}}) {
        TSmetaDocumentExpertiza &smeta = Make(2);
        // Starts as true so that the false expected below proves that actApply writes the flag.
        bool print = true;
        int result = 0;
        WithModal([&] { result = SmetaExpertizaDlg(nullptr, smeta, print); },
                  [&](QWidget *dialog) {
                      FindByName<QLineEdit>(dialog, QStringLiteral("edSMR"))->setText(QString::fromUtf8(c.typed));
                      Trigger(dialog, "actApply");
                  });
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(print);
        EXPECT_DOUBLE_EQ(smeta.SMR, c.stored) << c.typed;
        // Shown again in thousands with two to four decimals.
        TfmSmetaExpertizaCreate again(nullptr, smeta);
        again.show();
        // The expectation starts from the value in hryvnias, so 1234500 is divided by 1000 and
        // formatted as 1234.5.
        EXPECT_EQ(FindByName<QLineEdit>(&again, QStringLiteral("edSMR"))->text(),
                  FormatFloat(QStringLiteral("#,##0.00##"), RoundF(3, c.stored / 1000)));
    }
    // Checks the mask against a literal, since the loop above gets its expectation from the same
    // FormatFloat: 1234.5 has one decimal but is shown with two, with grouped thousands and a
    // decimal comma.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00##"), 1234.5), QStringLiteral("1 234,50"));
}

TEST_F(ExpertizaDialogTest, AnUntouchedAmountKeepsItsStoredValueAndTheCalculatorWorksInThousands)
{
    TSmetaDocumentExpertiza &smeta = Make(3);
    // Both amounts have more digits than the field shows in thousands, so a value read back from
    // the text would differ from the stored one.
    smeta.SMR = 1234567.891;
    smeta.Oborud = 98765.4321;
    bool print = false;
    WithModal([&] { SmetaExpertizaDlg(nullptr, smeta, print); },
              [&](QWidget *dialog) {
                  auto *form = static_cast<TfmSmetaExpertizaCreate *>(dialog);
                  // The calculator starts from the stored amount divided by 1000, 1234567.891 /
                  // 1000 = 1234.567891, and not from the shorter text in the field.
                  EXPECT_DOUBLE_EQ(form->CalculatorStart(eaSMR), 1234.567891);
                  // The calculator's result is in thousands: stored × 1000,
                  // its list at once.
                  TCollCalculator list(QStringLiteral("СУМА_УСТАТК"));
                  // The field shows the result with four decimals, 12,3457, but the amount
                  // confirmed later is 12.34567 * 1000 = 12345.67. Taking it from the shown text
                  // would give 12345.7.
                  form->TakeCalculatorResult(eaOborud, QStringLiteral("12,34567"), 12.34567, list);
                  EXPECT_EQ(FindByName<QLineEdit>(dialog, QStringLiteral("edOborud"))->text(),
                            QStringLiteral("12,3457"));
                  // The formula is already in the estimate while the dialog is still open, before
                  // any confirmation.
                  EXPECT_EQ(smeta.OborudFormula, QStringLiteral("12,34567"));
                  Trigger(dialog, "actPrint");
              });
    EXPECT_TRUE(print);
    EXPECT_DOUBLE_EQ(smeta.SMR, 1234567.891) << "confirming an untouched amount keeps it unrounded";
    EXPECT_DOUBLE_EQ(smeta.Oborud, 12345.67);
}

TEST_F(ExpertizaDialogTest, AnUntouchedWageOfThousandsIsConfirmedUnderCommaGrouping)
{
    // Regional settings that group thousands with the comma the number
    // reader takes for a decimal point: the shown "1,780.00" is the stored
    // wage, not an error.
    ScopedRegionalSettings english(QChar('.'), QChar(','));
    struct TCase {
        const char *typed; // null: left as shown
        double stored;
    };
    // The first case confirms the shown text as it is. The second replaces it, and there the comma
    // is the decimal sign although these settings group thousands with it: "1500,5" gives 1500.5.
    for (const TCase &c : {TCase{nullptr, 1780}, TCase{"1500,5", 1500.5}}) {
        TSmetaDocumentExpertiza &smeta = Make(2);
        smeta.SumZPOsnPokaz = 1780;
        bool print = false;
        int result = 0;
        WithModal([&] { result = SmetaExpertizaDlg(nullptr, smeta, print); },
                  [&](QWidget *dialog) {
                      auto *wage = FindByName<QLineEdit>(dialog, QStringLiteral("edSumZP"));
                      // The wage is shown in full, not in thousands as the construction cost is:
                      // 1780 appears as 1,780.00.
                      EXPECT_EQ(wage->text(), QStringLiteral("1,780.00"));
                      if (c.typed)
                          wage->setText(QString::fromLatin1(c.typed));
                      Trigger(dialog, "actApply");
                  });
        EXPECT_EQ(result, 1) << (c.typed ? c.typed : "as shown");
        EXPECT_DOUBLE_EQ(smeta.SumZPOsnPokaz, c.stored);
    }
}

TEST_F(ExpertizaDialogTest, ANewCalculationOpensOnTheDefaultTableOfItsMethod)
{
    // -1 becomes 2 for methods 1 and 2, else 1.
    const int expected[6] = {1, 2, 2, 1, 1, 1};
    for (int method = 0; method < 6; ++method) {
        TSmetaDocumentExpertiza &smeta = Make(method);
        // Must be set before the form is built, because the form's constructor is what turns -1
        // into the method's default table.
        smeta.FNumberTable = -1;
        TfmSmetaExpertizaCreate form(nullptr, smeta);
        form.show();
        EXPECT_EQ(form.Opis, expected[method]) << "method " << method;
        // The description has to follow the default table too, not only the number in Opis.
        EXPECT_EQ(FindByName<QPlainTextEdit>(&form, QStringLiteral("mmOpis"))->toPlainText(),
                  smeta.getExpertizaTableName(expected[method]));
        // The cost-change tab under the guidance No. 281 only.
        EXPECT_EQ(FindByName<QTabWidget>(&form, QStringLiteral("pcMain"))->isTabVisible(1), method == 5);
    }
}

TEST_F(ExpertizaDialogTest, TheChooserNumbersItsVariantsByMethod)
{
    struct TCase {
        int method, calcType, rows, firstNumber;
    };
    // The number of a variant is its row plus the first number of the method. Methods 4 and 5
    // count from 1, the others from 0, so the last of four rows under method 4 is number 4, and
    // the last of seven under method 0 is number 6.
    for (const TCase &c : {TCase{0, 0, 7, 0}, TCase{1, 0, 4, 0}, TCase{2, 0, 5, 0}, TCase{3, 0, 5, 0},
                           TCase{3, 1, 5, 0}, TCase{4, 0, 4, 1}, TCase{5, 0, 5, 1}}) {
        TfmSelectExpertiza1 form(nullptr, c.firstNumber, c.method, c.calcType, 0);
        EXPECT_EQ(form.Variants()->count(), c.rows) << "method " << c.method;
        EXPECT_EQ(form.Variants()->currentRow(), 0);
        EXPECT_EQ(form.Number(), c.firstNumber);
        form.Variants()->setCurrentRow(c.rows - 1);
        EXPECT_EQ(form.Number(), c.firstNumber + c.rows - 1);
    }
    // For method 4, with four rows counted from 1, -1 becomes number 3, which is row 2, not the
    // last row. Number 7 lies past the end and gives row 3. For method 0, counted from 0, -1
    // becomes number 6 and row 6.
    struct TRow {
        int method, number, row;
    };
    // -1 is the row count less one first; beyond the list the last row.
    for (const TRow &c : {TRow{0, -1, 6}, TRow{0, 9, 6}, TRow{3, 2, 2}, TRow{4, -1, 2}, TRow{4, 7, 3},
                          TRow{5, 1, 0}, TRow{5, 5, 4}, TRow{5, 6, 4}})
        EXPECT_EQ(ExpertizaVariantRow(c.number, c.method, 0), c.row) << c.method << " " << c.number;
    // The letter's list and the languages, verbatim.
    EXPECT_EQ(ExpertizaVariantNames(3, 1, 0)[1],
              QStringLiteral("Изменение №2 ДСТУ Б Д.1.1-7:2013 - По всем направлениям (класс последствий CC2)"));
    // The last argument selects the language: 0 above gives the Russian name, 1 here the Ukrainian
    // one.
    EXPECT_EQ(ExpertizaVariantNames(5, 0, 1)[4],
              QStringLiteral("Експертиза з питань міцності, надійності та кошторисної частини (клас наслідків CC1)"));
    TfmSelectExpertiza1 guidance(nullptr, 1, 5, 0, 0);
    EXPECT_TRUE(guidance.Group()->title().endsWith(QStringLiteral(", приложение 6)")));
    int number = 3;
    // Cancelling returns 2 and must leave the caller's number at 3.
    WithModal([&] { EXPECT_EQ(SelectExpertizaDlg(nullptr, number, 5, 0, 0), 2); },
              [](QWidget *dialog) { FindByName<QPushButton>(dialog, QStringLiteral("btnCancel"))->click(); });
    EXPECT_EQ(number, 3);
    // F2 confirms and returns 1. Row 0 is chosen under method 5, which counts from 1, so the
    // number becomes 1.
    WithModal([&] { EXPECT_EQ(SelectExpertizaDlg(nullptr, number, 5, 0, 0), 1); },
              [](QWidget *dialog) {
                  FindByName<QListWidget>(dialog, QStringLiteral("rgVariants"))->setCurrentRow(0);
                  TypeKey(dialog, Qt::Key_F2);
              });
    EXPECT_EQ(number, 1);
}

TEST_F(ExpertizaDialogTest, TheLetterBoxFollowsTheMethodAndTable)
{
    struct TCase {
        int method, table;
        double koeff08;
        bool shown, checked;
        double whenTicked;
    };
    // Visibility and tick are decided separately. Under method 5 the box is hidden yet ticked,
    // because the coefficient is 1.05; under method 0 with table 3 it is hidden and unticked
    // although 0.8 is stored. Ticking gives 0.8 under method 0 and 1.05 under the other methods
    // listed.
    for (const TCase &c : {TCase{0, 4, 0.8, true, true, 0.8}, TCase{0, 4, 1, true, false, 0.8},
                           TCase{0, 3, 0.8, false, false, 0.8}, TCase{2, 1, 1.05, true, true, 1.05},
                           TCase{4, 1, 1, true, false, 1.05}, TCase{5, 1, 1.05, false, true, 1.05}}) {
        TSmetaDocumentExpertiza &smeta = Make(c.method);
        smeta.FNumberTable = c.table;
        smeta.Koeff08 = c.koeff08;
        TfmSmetaExpertizaCreate form(nullptr, smeta);
        form.show();
        auto *box = FindByName<QCheckBox>(&form, QStringLiteral("chbKoeff08"));
        // isHidden reports the box's own hidden flag, so the check does not depend on whether its
        // parents are on screen.
        EXPECT_EQ(!box->isHidden(), c.shown) << c.method << "/" << c.table;
        EXPECT_EQ(box->isChecked(), c.checked) << c.method << "/" << c.table;
        // The handler is called directly, so the outcome does not depend on the tick the box had.
        // Unticking has to give the neutral coefficient 1.
        form.Koeff08Clicked(true);
        EXPECT_DOUBLE_EQ(form.Koeff08, c.whenTicked);
        form.Koeff08Clicked(false);
        EXPECT_DOUBLE_EQ(form.Koeff08, 1.0);
    }
    // A table chosen sets the box up again.
    TSmetaDocumentExpertiza &smeta = Make(0);
    smeta.FNumberTable = 0;
    TfmSmetaExpertizaCreate form(nullptr, smeta);
    form.show();
    auto *box = FindByName<QCheckBox>(&form, QStringLiteral("chbKoeff08"));
    EXPECT_TRUE(box->isHidden());
    // Table 0 hides the box under method 0 and table 4 shows it, so the choice must update the box
    // of a form that is already open.
    form.TableChosen(4);
    EXPECT_FALSE(box->isHidden());
    // The repeat box: checking a calculation without repeat shows 0,1.
    form.PovtorClicked(true);
    // The coefficient is 0.1 while the box is ticked and returns to the neutral 1 when it is
    // cleared; the field shows it with two decimals.
    EXPECT_DOUBLE_EQ(form.KoeffPovtor, 0.1);
    EXPECT_EQ(FindByName<QLineEdit>(&form, QStringLiteral("edPovtor"))->text(), QStringLiteral("0,10"));
    form.PovtorClicked(false);
    EXPECT_DOUBLE_EQ(form.KoeffPovtor, 1.0);
}

TEST_F(ExpertizaDialogTest, TheTotalCostWarningShowsOnlyUnderTheSummaryMethods)
{
    for (int method = 0; method < 6; ++method) {
        TSmetaDocumentExpertiza &smeta = Make(method);
        TfmSmetaExpertizaCreate form(nullptr, smeta);
        form.show();
        EXPECT_FALSE(form.WarningShown());
        // The parts come to 100 + 50 = 150 while the total says 140, so the total is too small and
        // the warning is due from method 2 upwards.
        FindByName<QLineEdit>(&form, QStringLiteral("edSMR"))->setText(QStringLiteral("100"));
        FindByName<QLineEdit>(&form, QStringLiteral("edOborud"))->setText(QStringLiteral("50"));
        FindByName<QLineEdit>(&form, QStringLiteral("edGeneral"))->setText(QStringLiteral("140"));
        // Setting text from code does not move the focus, so the step that reads each field is
        // called by hand; true means that the amount was readable.
        for (TExpertizaAmount a : {eaSMR, eaOborud, eaGeneral})
            EXPECT_TRUE(form.AmountLeft(a));
        EXPECT_EQ(form.WarningShown(), method >= 2) << "method " << method;
        // With 150 the total equals the sum of its parts. Leaving the total field alone is enough
        // to take the warning down.
        FindByName<QLineEdit>(&form, QStringLiteral("edGeneral"))->setText(QStringLiteral("150"));
        form.AmountLeft(eaGeneral);
        EXPECT_FALSE(form.WarningShown());
    }
}

TEST_F(ExpertizaDialogTest, AnUnreadableAmountIsReportedAndKeepsTheDialogOpen)
{
    TSmetaDocumentExpertiza &smeta = Make(2);
    TfmSmetaExpertizaCreate form(nullptr, smeta);
    form.show();
    // Two decimal signs in one number make it unreadable, unlike an empty field, which counts as
    // 0.
    FindByName<QLineEdit>(&form, QStringLiteral("edSMR"))->setText(QStringLiteral("12,3,4"));
    QString text;
    // AmountLeft shows its message in a modal box before it returns false, so the box has to be
    // answered inside WithModal.
    WithModal([&] { EXPECT_FALSE(form.AmountLeft(eaSMR)); },
              [&](QWidget *box) {
                  text = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_EQ(text, QStringLiteral("Ошибка при вводе суммы СМР!"));
    // Confirming reads the amount again and reports it again, so the earlier message does not let
    // the bad text through; the completion flag stays false.
    WithModal([&] { EXPECT_FALSE(form.ApplyData(0)); }, [](QWidget *box) { Answer(box, IDOK); });
    EXPECT_FALSE(form.fl_CheckComplit);
}

TEST_F(ExpertizaDialogTest, CancelLeavesTheEstimateAsItWasOnOpening)
{
    // The tax choice, the summary flag, a calculator list, a cost-change
    // variable and the signatures change the estimate at once; "Отмена"
    // puts them back.
    TSmetaDocumentExpertiza &smeta = Make(5);
    // Creates the cost-change variables before the snapshot is taken, so that they belong to the
    // state to be restored and variable 1 exists to be edited.
    smeta.KoefChangeCostInit();
    // With at least two taxes the list offers a real choice; the last one is picked below.
    ASSERT_GE(Proj.get_Nalog()->GetCount(), 2);
    const QByteArray before = TSmetaSnapshot::Bytes(smeta);
    // Compared separately at the end, next to the snapshot bytes.
    const int state = smeta.StateDoc;
    WithModal([&] { bool print = false; EXPECT_EQ(SmetaExpertizaDlg(nullptr, smeta, print), 2); },
              [&](QWidget *dialog) {
                  auto *form = static_cast<TfmSmetaExpertizaCreate *>(dialog);
                  auto *taxes = FindByName<QComboBox>(dialog, QStringLiteral("cbNalog"));
                  form->TaxChosen(taxes->count() - 1);
                  form->IncludeChosen(0);
                  TCollCalculator list(QStringLiteral("СУМА_БМР"));
                  form->TakeCalculatorResult(eaSMR, QStringLiteral("2*3"), 6, list);
                  auto *var = dynamic_cast<TVarItemContract *>(smeta.KoefChangeCost->GetItemVar(1));
                  ASSERT_TRUE(var);
                  var->SetValue(var->GetValue() + 7);
                  smeta.StateDoc = 2;
                  form->Podpis->Item(0)->Name[0] = QStringLiteral("Иванов");
                  // Proves that the edits reached the estimate while the dialog was open. Without
                  // this check the equality after cancelling could hold simply because nothing had
                  // changed.
                  ASSERT_NE(TSmetaSnapshot::Bytes(smeta), before);
                  Trigger(dialog, "actCancel");
              });
    EXPECT_EQ(TSmetaSnapshot::Bytes(smeta), before);
    EXPECT_EQ(smeta.StateDoc, state);
}

TEST_F(ExpertizaDialogTest, ConfirmationWritesTheFormBackAndEmptiesAnUnreadableDate)
{
    TSmetaDocumentExpertiza &smeta = Make(4);
    bool print = false;
    WithModal([&] { SmetaExpertizaDlg(nullptr, smeta, print); },
              [&](QWidget *dialog) {
                  auto *form = static_cast<TfmSmetaExpertizaCreate *>(dialog);
                  FindByName<QLineEdit>(dialog, QStringLiteral("edIdent"))->setText(QStringLiteral("Э-1"));
                  FindByName<QPlainTextEdit>(dialog, QStringLiteral("mmProjectName"))->setPlainText(QStringLiteral("Школа"));
                  // An empty date is not an error here: the dialog still confirms and stores an
                  // empty WDate.
                  FindByName<QLineEdit>(dialog, QStringLiteral("edDogvrDate"))->clear();
                  FindByName<QRadioButton>(dialog, QStringLiteral("rbVal1"))->setChecked(true);
                  form->OrganisationChosen(17, QStringLiteral("ДП Експертиза"));
                  form->TableChosen(3);
                  // F2 confirms the dialog in the same way as in the variant chooser, and the
                  // fields below are read only after it has closed.
                  TypeKey(dialog, Qt::Key_F2);
              });
    EXPECT_EQ(smeta.Num, QStringLiteral("Э-1"));
    EXPECT_EQ(smeta.NameStrojka, QStringLiteral("Школа"));
    EXPECT_EQ(smeta.WDate, QString());
    // The chosen radio button is stored as a coefficient, 1.1, not as the button's index.
    EXPECT_DOUBLE_EQ(smeta.Val, 1.1);
    EXPECT_EQ(smeta.TypeCalc, 1);
    EXPECT_EQ(smeta.GetIdPodryad(), 17);
    EXPECT_EQ(smeta.NamePodryad, QStringLiteral("ДП Експертиза"));
    EXPECT_EQ(smeta.FNumberTable, 3);
}

// --- The road-safety audit -----------------------------------------------

class SmetaAutoTest : public ::testing::Test {
protected:
    // Must come before Smeta, which is built with its address and must be destroyed before it.
    TCollSmetaDocument Proj;
    TSmetaDocumentAuto Smeta{&Proj};
    ScopedLanguage FLanguage{QStringLiteral("ru")};
    ScopedRegionalSettings FRegional;
};

TEST_F(SmetaAutoTest, TheVariablesHangUnderTheTotalWithTheHiddenOneLeftOut)
{
    TfmSmetaAuto form(nullptr, Smeta, QStringLiteral("Аудит"));
    form.show();
    QTreeWidget *tree = form.Tree();
    // There is one root, the total, and the variables are its direct children.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *top = tree->topLevelItem(0);
    EXPECT_EQ(top->text(TfmSmetaAuto::colName), QStringLiteral("В_а"));
    QStringList children;
    for (int i = 0; i < top->childCount(); ++i)
        children << top->child(i)->text(TfmSmetaAuto::colName);
    // Comparing whole lists checks the order of the variables as well as their names.
    EXPECT_EQ(children, (QStringList{QStringLiteral("В_р"), QStringLiteral("В"), QStringLiteral("В_max"),
                                     QStringLiteral("В_min"), QStringLiteral("ВП")}));
    // The search is recursive, so the hidden variable may not appear at a deeper level either.
    EXPECT_TRUE(tree->findItems(QStringLiteral("НТ1"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    EXPECT_EQ(top->background(0).color(), QColor(175, 210, 235));
    EXPECT_EQ(FindByName<QLabel>(&form, QStringLiteral("lbHeading"))->text(), QStringLiteral("Аудит"));
}

TEST_F(SmetaAutoTest, CancelAfterAnOrganisationAndADesignCostRestoresTheEstimate)
{
    Smeta.Num = QStringLiteral("А-1");
    // Taken after the number is set, so the number is part of what cancelling has to keep.
    const QByteArray before = TSmetaSnapshot::Bytes(Smeta);
    bool print = false;
    int result = 0;
    WithModal([&] { result = fmSmetaAutoDlg(nullptr, Smeta, print, QStringLiteral("Аудит")); },
              [&](QWidget *dialog) {
                  auto *form = static_cast<TfmSmetaAuto *>(dialog);
                  form->OrganisationChosen(5, QStringLiteral("ТОВ Дороги"));
                  form->VPChosen(2500000, QStringLiteral("guid=0=1,"));
                  form->IncludeChosen(1);
                  // The design cost's selection list is written to the estimate at once, which is
                  // why Escape has to undo it.
                  EXPECT_EQ(Smeta.GetSmetaSelectListGuid(), QStringLiteral("guid=0=1,"));
                  ASSERT_NE(TSmetaSnapshot::Bytes(Smeta), before);
                  TypeKey(dialog, Qt::Key_Escape);
              });
    // Only "not confirmed" is required here; 1 is the result of a confirmation.
    EXPECT_NE(result, 1);
    EXPECT_EQ(TSmetaSnapshot::Bytes(Smeta), before);
}

TEST_F(SmetaAutoTest, RemovingTheExecutorStoresAnEmptyNameAndNoOrganisation)
{
    // The name and the identifier are filled first so that the delete button has something to
    // remove; -1 then stands for no organisation.
    Smeta.NamePodryad = QStringLiteral("ТОВ");
    Smeta.SetIdPodryad(9);
    bool print = false;
    WithModal([&] { EXPECT_EQ(fmSmetaAutoDlg(nullptr, Smeta, print, QStringLiteral("Аудит")), 1); },
              [&](QWidget *dialog) {
                  FindByName<QToolButton>(dialog, QStringLiteral("btnOrgDel"))->click();
                  // The print button also confirms: the dialog returns 1 and sets the print flag.
                  FindByName<QPushButton>(dialog, QStringLiteral("btnPrint"))->click();
              });
    EXPECT_TRUE(print);
    EXPECT_EQ(Smeta.NamePodryad, QString());
    EXPECT_EQ(Smeta.GetIdPodryad(), -1);
}

// --- The consequence-class calculation -----------------------------------

class TCategoryStandIn : public TSmetaDocument {
public:
    // Built without a project. The dialog reads and writes the variant through the two overridden
    // methods, so the test sees the result directly in Type.
    explicit TCategoryStandIn(int type) : TSmetaDocument(nullptr), Type(type) {}
    int GetTypeRascheta() const override { return Type; }
    void SetTypeRascheta(int32_t value) override { Type = value; }
    int Type;
};

TEST(SmetaCategoryTest, TheVariantFollowsTheLawBoxExceptForTheNewStandard)
{
    ScopedLanguage language(QStringLiteral("ru"));
    struct TCase {
        int type;
        bool untick;
        int stored;
        bool boxShown;
    };
    // For type 0 the box decides: left as shown it stores 1, switched over it stores 0. Type 2
    // hides the box and stays 2 in both cases.
    for (const TCase &c : {TCase{0, false, 1, true}, TCase{0, true, 0, true}, TCase{2, false, 2, false},
                           TCase{2, true, 2, false}}) {
        TCategoryStandIn smeta(c.type);
        int result = 0;
        WithModal([&] { result = FmSmetaCategoryDlg(nullptr, smeta); },
                  [&](QWidget *dialog) {
                      auto *box = FindByName<QCheckBox>(dialog, QStringLiteral("chbLaw"));
                      EXPECT_EQ(!box->isHidden(), c.boxShown);
                      if (c.type == 2) {
                          EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Создание расчета КП (ДСТУ 8855:2019)"));
                      }
                      // Reverses whatever state the box opened with. For type 2 this changes a
                      // hidden box, which shows that its state is ignored there.
                      if (c.untick)
                          box->setChecked(!box->isChecked());
                      FindByName<QLineEdit>(dialog, QStringLiteral("edNum"))->setText(QStringLiteral("7"));
                      FindByName<QLineEdit>(dialog, QStringLiteral("edName"))->setText(QStringLiteral("  Мост "));
                      TypeKey(dialog, Qt::Key_F2);
                  });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(smeta.Type, c.stored) << c.type << " " << c.untick;
        // Name keeps the text exactly as typed, spaces included, while NameStrojka receives it
        // trimmed.
        EXPECT_EQ(smeta.Name, QStringLiteral("  Мост "));
        EXPECT_EQ(smeta.NameStrojka, QStringLiteral("Мост"));
        EXPECT_EQ(smeta.Num, QStringLiteral("7"));
    }
}

TEST(SmetaCategoryTest, AnEmptyNameIsRefused)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TCategoryStandIn smeta(0);
    TfmSmetaCategoryCreate form(nullptr, smeta);
    form.show();
    // Spaces alone count as an empty name, because the name is judged after trimming.
    form.NameEdit()->setText(QStringLiteral("   "));
    QString text;
    WithModal([&] { form.Apply(); },
              [&](QWidget *box) {
                  text = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_EQ(text, QStringLiteral("Введите имя сметы!"));
    // After the message the form stays open for a correction, and nothing has been written to the
    // estimate's NameStrojka.
    EXPECT_FALSE(form.isHidden());
    EXPECT_EQ(smeta.NameStrojka, QString());
}

} // namespace
