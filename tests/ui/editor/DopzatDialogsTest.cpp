// The dialogs of the additional costs: the one-line dialog (names,
// percentage, renaming through CreateDopZatratiOVOSDlg), the business-trip
// and transport dialogs, the report-compilation dialog and the survey
// calculations chooser, driven through their controls.

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "UClassDopzatrati.h"
#include "UDopzatIzisk.h"
#include "UfmDopzatratiEdit.h"
#include "UfmIziskRaschetSelect.h"
#include "UfmKomandir.h"
#include "UfmRaschetIziskOtcheti.h"
#include "UfmTransportCalc.h"
#include "UfrDopzatRaschet.h"
#include "UIziskOtchetCalc.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TDopZatrati> Plain(const QString &var, const QString &formula)
{
    auto line = std::make_unique<TDopZatrati>();
    line->SetNameVar(var);
    line->SetFormula(formula);
    return line;
}

// Returns the formula of the named parameter inside a calculation line. An unknown name gives an
// empty string, so a missing parameter shows as a failed comparison and not as an access with a
// negative index.
QString ParamFormula(const TDopZatrati &line, const QString &var)
{
    const int at = line.GetV2ItemIndex(DzName(var));
    return at < 0 ? QString() : line.v2.Item(at)->Formula();
}

// Errors gathers the messages the dialogs report through OnError, so a test can compare the texts
// without a message box. It keeps growing until a test clears it.
struct Dialogs : ::testing::Test {
    ScopedLanguage Russian{QStringLiteral("ru")};
    ScopedRegionalSettings Comma{QChar(',')};
    QStringList Errors;
};

TEST_F(Dialogs, TheOneLineDialogProposesAFreeNameAndRefusesBadOnes)
{
    TCollDopZatrati list;
    list.Add(Plain(QStringLiteral("ПП1"), QStringLiteral("ПП1 = 1")));
    // The gap is deliberate: with ПП1 and ПП3 taken, the proposal is the first free number, ПП2,
    // and not the next after the highest, ПП4.
    list.Add(Plain(QStringLiteral("ПП3"), QStringLiteral("ПП3 = 3")));
    TfmDopzatratiEdit dialog(nullptr, oAdd, list, QString());
    dialog.OnError = [this](const QString &text) { Errors << text; };
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Добавление затраты"));
    auto *name = FindByName<QLineEdit>(&dialog, QStringLiteral("edVarName"));
    EXPECT_EQ(name->text(), QStringLiteral("ПП2"));

    struct TCase {
        const char16_t *Name;
        const char16_t *Error; // nullptr: accepted
    };
    const TCase cases[] = {
        {u"12", u"Имя переменной не может быть числом!\nВведите другое имя"},
        {u"ПП1", u"Переменная с таким именем уже существует.Введите другое имя"},
        {u"ПП2", nullptr}, // the new line's own name
        {u"НАЦЕНКА", nullptr},
    };
    for (const TCase &c : cases) {
        Errors.clear();
        // Setting the text does not leave the field, so the check that runs on leaving it is
        // called by hand.
        name->setText(QString::fromUtf16(c.Name));
        dialog.VarNameExit();
        if (c.Error) {
            EXPECT_EQ(Errors, QStringList{QString::fromUtf16(c.Error)}) << name->text().toStdString();
            // A refused name stays in the field for correction, but the line keeps its last
            // accepted one.
            EXPECT_NE(dialog.DopZat()->NameVar(), name->text());
        } else {
            EXPECT_TRUE(Errors.isEmpty()) << name->text().toStdString();
            EXPECT_EQ(dialog.DopZat()->NameVar(), QString::fromUtf16(c.Name));
        }
    }
    // A digit cannot start a name: typed into the empty field it is dropped.
    name->clear();
    // The key is sent to the dialog, so the name field has to hold the focus to be the one that
    // handles it.
    name->setFocus();
    TypeKey(&dialog, Qt::Key_1);
    EXPECT_TRUE(name->text().isEmpty());

    name->clear();
    Errors.clear();
    // An empty name passes through the typing checks and is caught at Apply, which reports it and
    // leaves the dialog unapplied.
    dialog.ApplyClick();
    EXPECT_EQ(Errors, QStringList{QStringLiteral("Ошибка! Не введено имя переменной.")});
    EXPECT_FALSE(dialog.Apply());
}

TEST_F(Dialogs, APercentageIsWrittenWithTheRegionalSeparator)
{
    TCollDopZatrati list;
    TfmDopzatratiEdit dialog(nullptr, oAdd, list, QString());
    dialog.OnError = [this](const QString &text) { Errors << text; };
    FindByName<QRadioButton>(&dialog, QStringLiteral("rbPercent"))->click();
    FindByName<QLineEdit>(&dialog, QStringLiteral("edPercentVar"))->setText(QStringLiteral("СУММА_2П"));
    // Typed with a point on purpose: the input takes it, and the formula is written with the comma
    // of the current settings, 7.5 becoming 7,5.
    FindByName<QLineEdit>(&dialog, QStringLiteral("edPercent"))->setText(QStringLiteral("7.5"));
    dialog.ApplyClick();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();
    ASSERT_TRUE(dialog.Apply());
    // The list is empty, so the line takes the first proposed name, ПП1. The percentage becomes an
    // ordinary formula, and TypeWizard records that it was made as a percentage.
    EXPECT_EQ(dialog.DopZat()->Formula(), QStringLiteral("ПП1 = СУММА_2П * 7,5 / 100"));
    EXPECT_EQ(dialog.DopZat()->TypeWizard, 1);
}

TEST_F(Dialogs, RenamingAStandardLineRenamesItsUses)
{
    TCollDopZatrati list;
    list.Add(Plain(QStringLiteral("ПР"), QStringLiteral("ПР = 5")));
    // The second line uses the first in its formula, which gives the renaming a reference to
    // follow.
    list.Add(Plain(QStringLiteral("ИТОГ"), QStringLiteral("ИТОГ = ПР * 2")));
    bool applied = false;
    WithModal([&] { applied = CreateDopZatratiOVOSDlg(nullptr, list, QStringLiteral("ПР"), QStringLiteral("Инфляция")); },
              [](QWidget *dialog) {
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Инфляция"));
                  FindByName<QRadioButton>(dialog, QStringLiteral("rbFormula"))->click();
                  auto *name = FindByName<QLineEdit>(dialog, QStringLiteral("edVarName"));
                  name->setText(QStringLiteral("РИСК"));
                  // The cast holds because this function opens the one-line dialog. The new name
                  // has to be checked before Apply, and setting the text alone does not do that.
                  static_cast<TfmDopzatratiEdit *>(dialog)->VarNameExit();
                  FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
              });
    ASSERT_TRUE(applied);
    EXPECT_EQ(list.GetItem(0)->NameVar(), QStringLiteral("РИСК"));
    // The renaming reaches three places: the line's variable, the left side of its own formula and
    // the formulas that use it. The value 5 and the factor 2 stay as they were.
    EXPECT_EQ(list.GetItem(0)->Formula(), QStringLiteral("РИСК = 5"));
    EXPECT_EQ(list.GetItem(1)->Formula(), QStringLiteral("ИТОГ = РИСК * 2"));

    // Cancelled: the list stays.
    WithModal([&] { applied = CreateDopZatratiOVOSDlg(nullptr, list, QStringLiteral("РИСК"), QStringLiteral("x")); },
              [](QWidget *dialog) { FindByName<QPushButton>(dialog, QStringLiteral("btnCancel"))->click(); });
    EXPECT_FALSE(applied);
    EXPECT_EQ(list.GetItem(0)->NameVar(), QStringLiteral("РИСК"));
}

TEST_F(Dialogs, TheBusinessTripShowsItsResultsAndACancelLeavesTheList)
{
    TCollDopZatrati list;
    // The dialog is neither shown nor run modally here; its fields are filled and the calculation
    // is called directly.
    TfmKomandir dialog(nullptr, list, 0, 0, kmAdd, -1, 0, QString());
    const char *names[] = {"edP1", "edP2", "edP3", "edP4", "edP5", "edP6", "edP7"};
    const char *values[] = {"2", "5", "1", "30", "100", "1", "200"};
    for (int i = 0; i < 7; ++i)
        FindByName<QLineEdit>(&dialog, QLatin1String(names[i]))->setText(QLatin1String(values[i]));
    ASSERT_TRUE(dialog.Recalc());
    // 2 workers for 5 days at 30 give 300. Together with the two sums of 800 that makes the 1900
    // of the total.
    EXPECT_EQ(FindByName<QLineEdit>(&dialog, QStringLiteral("edSutoch"))->text(), QStringLiteral("300,00"));
    EXPECT_EQ(FindByName<QLineEdit>(&dialog, QStringLiteral("edJilie"))->text(), QStringLiteral("800,00"));
    EXPECT_EQ(FindByName<QLineEdit>(&dialog, QStringLiteral("edProezd"))->text(), QStringLiteral("800,00"));
    EXPECT_EQ(FindByName<QLineEdit>(&dialog, QStringLiteral("edTotal"))->text(), QStringLiteral("1900,00"));
    // The dialog is not shown, so isVisible() would be false for any of its controls. isHidden()
    // tells whether the hint itself was switched off.
    EXPECT_TRUE(FindByName<QWidget>(&dialog, QStringLiteral("lbHint"))->isHidden());
    // 6 days on the road are more than the 5 days of the trip, and that brings up the hint.
    FindByName<QLineEdit>(&dialog, QStringLiteral("edP3"))->setText(QStringLiteral("6"));
    dialog.Recalc();
    EXPECT_FALSE(FindByName<QWidget>(&dialog, QStringLiteral("lbHint"))->isHidden());
    // A word in place of a number makes the calculation fail, and the message names the field by
    // its caption.
    FindByName<QLineEdit>(&dialog, QStringLiteral("edP1"))->setText(QStringLiteral("два"));
    dialog.OnError = [this](const QString &text) { Errors << text; };
    EXPECT_FALSE(dialog.Recalc());
    EXPECT_EQ(Errors, QStringList{QStringLiteral("Ошибка при вводе параметра: \"Количество командированых работников\"")});
    // The whole-number inputs refuse a fraction with either decimal sign
    // (the field would show it rounded while the sums took it); an amount
    // takes it.
    const struct {
        const char *field, *text, *caption;
    } fractions[] = {
        {"edP1", "1,5", "Количество командированых работников"},
        {"edP2", "4.5", "Количество дней в командировке"},
        {"edP3", "0,5", "Количество дней в дороге"},
        {"edP6", "1.5", "Количество выездов"},
    };
    for (const auto &f : fractions) {
        // The inputs are set anew in each round, so the one fraction is the only wrong value and
        // the message can name no other field.
        for (int i = 0; i < 7; ++i)
            FindByName<QLineEdit>(&dialog, QLatin1String(names[i]))->setText(QLatin1String(values[i]));
        FindByName<QLineEdit>(&dialog, QLatin1String(f.field))->setText(QLatin1String(f.text));
        Errors.clear();
        EXPECT_FALSE(dialog.Recalc()) << f.field;
        EXPECT_EQ(Errors, QStringList{QStringLiteral("Ошибка при вводе параметра: \"%1\"").arg(QString::fromUtf8(f.caption))});
    }
    // The rounds end with a fraction still in edP6. The count fields are put right so that 30,5 is
    // the one fraction left, and 2 * 5 * 30,5 gives 305.
    FindByName<QLineEdit>(&dialog, QStringLiteral("edP1"))->setText(QStringLiteral("2"));
    FindByName<QLineEdit>(&dialog, QStringLiteral("edP6"))->setText(QStringLiteral("1"));
    FindByName<QLineEdit>(&dialog, QStringLiteral("edP4"))->setText(QStringLiteral("30,5"));
    Errors.clear();
    EXPECT_TRUE(dialog.Recalc());
    EXPECT_TRUE(Errors.isEmpty());
    EXPECT_EQ(FindByName<QLineEdit>(&dialog, QStringLiteral("edSutoch"))->text(), QStringLiteral("305,00"));

    list.Add(Plain(QStringLiteral("А1"), QStringLiteral("А1 = 1")));
    // Both start with values the call could not be expected to produce. Cancel has to turn the
    // result to false and leave the index and the list alone.
    int index = 7;
    bool applied = true;
    WithModal([&] { applied = fmKomandirDlg(nullptr, list, 0, 0, kmAdd, index, 0, QString()); },
              [](QWidget *d) { FindByName<QPushButton>(d, QStringLiteral("btnCancel"))->click(); });
    EXPECT_FALSE(applied);
    EXPECT_EQ(index, 7);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(Dialogs, TransportDistancesAndTheCoefficientBox)
{
    struct TCase {
        int Type;
        const char *Distance;
        bool Accepted;
    };
    // The types meet at 25. Type 0 takes 25 and refuses 25,5; type 1 refuses 25, takes 26, and
    // takes 0 as well.
    const TCase cases[] = {
        {0, "25", true}, {0, "25,5", false}, {0, "3", true},
        {1, "25", false}, {1, "26", true},   {1, "0", true},
    };
    TCollDopZatrati list;
    for (const TCase &c : cases) {
        TfmTransportCalc dialog(nullptr, c.Type, 0, list, nullptr, viEngGeol);
        dialog.OnError = [this](const QString &text) { Errors << text; };
        Errors.clear();
        FindByName<QLineEdit>(&dialog, QStringLiteral("edDistance"))->setText(QLatin1String(c.Distance));
        // The second type has the months as a further input. They are filled in so that the
        // distance alone decides the outcome.
        if (c.Type == 1)
            FindByName<QLineEdit>(&dialog, QStringLiteral("edMonths"))->setText(QStringLiteral("2"));
        EXPECT_EQ(dialog.Recalc(), c.Accepted) << c.Type << " " << c.Distance;
        // A refusal has to come with a message, and an accepted distance without one.
        EXPECT_EQ(Errors.isEmpty(), c.Accepted) << c.Type << " " << c.Distance;
    }

    TfmTransportCalc internal(nullptr, 0, 0, list, nullptr, viEngGeodez);
    auto *box = FindByName<QCheckBox>(&internal, QStringLiteral("chKoef"));
    auto *field = FindByName<QLineEdit>(&internal, QStringLiteral("edKoef"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(field->isEnabled());
    // The coefficient is shown even while its box is unticked. The disabled field is a proposal
    // and has no part in the formula.
    EXPECT_EQ(field->text(), QStringLiteral("1,25"));
    box->setChecked(true);
    EXPECT_TRUE(field->isEnabled());
    // The reference is kept across both changes of the box, so the dialog has to alter its line in
    // place and not replace it with a new one.
    const TDopZatrati &line = *internal.DopZat();
    EXPECT_EQ(ParamFormula(line, QStringLiteral("INTERNAL_TRANSPORT.ГД")), QStringLiteral("П3 * П4 / 100 * П6 * КОЭФ1"));
    box->setChecked(false);
    // Unticking takes the factor out of the formula again, and the parameter КОЭФ1 itself is
    // removed too: the negative index below means that it is not there.
    EXPECT_EQ(ParamFormula(line, QStringLiteral("INTERNAL_TRANSPORT.ГД")), QStringLiteral("П3 * П4 / 100 * П6"));
    EXPECT_EQ(ParamFormula(line, QStringLiteral("ВНУТР_ТРАНСП_Р.ГД")), QStringLiteral("П2 * П4 / 100 * П6"));
    EXPECT_LT(line.GetV1ItemIndex(DzName(QStringLiteral("КОЭФ1"))), 0);
    EXPECT_EQ(list.GetCount(), 0) << "the caller's list is untouched";
}

TEST_F(Dialogs, ReportCoefficientsFollowTheBoxesAndGroups)
{
    TCollDopZatrati list;
    TfmRaschetIziskOtcheti geology(nullptr, 1, 0, list, nullptr);
    geology.OnError = [this](const QString &text) { Errors << text; };
    auto *k21 = FindByName<QCheckBox>(&geology, QStringLiteral("chK2_1"));
    auto *k22 = FindByName<QCheckBox>(&geology, QStringLiteral("chK2_2"));
    k21->setChecked(true);
    // The two boxes exclude each other. Ticking the second clears the first without an error, and
    // the line behind the dialog is checked as well as the controls.
    k22->setChecked(true);
    EXPECT_FALSE(k21->isChecked());
    EXPECT_TRUE(OtchetBox(*geology.DopZat(), QStringLiteral("К2_2")));
    EXPECT_FALSE(OtchetBox(*geology.DopZat(), QStringLiteral("К2_1")));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'|').toStdString();

    // A geodesy line with the third permits coefficient opens on it.
    TCollDopZatrati geodezList;
    // The reference points to the line inside the list. The choice has to be set before the dialog
    // is built, since the dialog takes its starting state from that line.
    TDopZatrati &line = OtchetLine(geodezList, otGeodez);
    SetOtchetGroup(line, otGeodez, QStringLiteral("К3_"), 3);
    TfmRaschetIziskOtcheti geodesy(nullptr, 0, 0, geodezList, nullptr);
    EXPECT_TRUE(FindByName<QRadioButton>(&geodesy, QStringLiteral("rgGeodK33"))->isChecked());
    FindByName<QRadioButton>(&geodesy, QStringLiteral("rgK11"))->click();
    // The second click replaces the first choice. The group reads 2, and the parameter К1_1 that
    // the first click brought is gone from the line.
    FindByName<QRadioButton>(&geodesy, QStringLiteral("rgK12"))->click();
    EXPECT_EQ(OtchetGroupItem(*geodesy.DopZat(), QStringLiteral("К1_")), 2);
    EXPECT_LT(geodesy.DopZat()->GetV1ItemIndex(QStringLiteral("К1_1")), 0);
}

TEST_F(Dialogs, TheChooserKeepsOneLinePerVariable)
{
    TCollDopZatrati list;
    TfmIziskRaschetSelect chooser(nullptr, 0, list);
    QTreeWidget *rows = chooser.Rows();
    ASSERT_EQ(rows->topLevelItemCount(), dzIziskRaschCount);
    EXPECT_EQ(rows->topLevelItem(1)->text(0), QStringLiteral("Внутренний транспорт по составляющим"));
    rows->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Both ticked rows lead to the same variable, INTERNAL_TRANSPORT1. The selection counts two
    // rows, but the list receives a single line, and its DzVer shows that the second row's version
    // is the one kept.
    rows->topLevelItem(1)->setCheckState(0, Qt::Checked);
    rows->setCurrentItem(rows->topLevelItem(1));
    // Compares addresses: the frame shows the choice's own line and not a copy, so what is edited
    // there belongs to the row.
    EXPECT_EQ(chooser.Frame()->Dopzat(), &chooser.Choice().RowLine(1));
    chooser.UpdateRaschetList(list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0)->NameVar(), QStringLiteral("INTERNAL_TRANSPORT1"));
    EXPECT_EQ(list.GetItem(0)->DzVer, 1);
    EXPECT_EQ(chooser.GetSelectedDopzat().GetCount(), 2);

    // Unticked: listed for deletion.
    rows->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(chooser.RaschetForDel(), QStringList{QStringLiteral("INTERNAL_TRANSPORT1")});
}

TEST_F(Dialogs, TheVariableListInsertsItsChoice)
{
    TCollDopZatrati list;
    list.Add(Plain(QStringLiteral("А1"), QStringLiteral("А1 = 1")));
    TfmDopzatratiEdit dialog(nullptr, oAdd, list, QString());
    dialog.show();
    FindByName<QRadioButton>(&dialog, QStringLiteral("rbFormula"))->click();
    auto *formula = FindByName<QPlainTextEdit>(&dialog, QStringLiteral("meFormula"));
    formula->setPlainText(QStringLiteral("ПП1 = "));
    // Setting the text puts the cursor back at the start. Without this move the variable would be
    // inserted before "ПП1 = " and not after it.
    formula->moveCursor(QTextCursor::End);
    // The first argument tells which button opened the variable list: 1 inserts at the formula's
    // cursor, 2 fills the percentage's variable.
    dialog.VarChosen(1, QStringLiteral("А1"));
    EXPECT_EQ(formula->toPlainText(), QStringLiteral("ПП1 = А1"));
    // From the percentage's button the choice fills its field.
    dialog.VarChosen(2, QStringLiteral("SUM_ESTIMATE"));
    EXPECT_EQ(FindByName<QLineEdit>(&dialog, QStringLiteral("edPercentVar"))->text(), QStringLiteral("SUM_ESTIMATE"));
    dialog.ApplyClick();
    EXPECT_TRUE(dialog.Apply());
    // The formula option is still the chosen one, so the variable filled in for the percentage
    // leaves the result untouched.
    EXPECT_EQ(dialog.DopZat()->Formula(), QStringLiteral("ПП1 = А1"));
}

} // namespace
