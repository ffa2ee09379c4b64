// The averaged construction cost pick on SMR_DATES and SMR_COSTBUILD rows.

#include "NormbaseTestSupport.h"
#include "UfmSMRSquareCost.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

// Seeds dates and costs for housing (type 0), social objects (1) and the housing forecast (2),
// then drives the modal cost dialog over them. A test fills a Pick, Run passes its fields to the
// dialog as both input and output, and a callback works the widgets while the dialog is open. The
// incoming type and unit decide what is preselected. What the dialog hands back is checked in Pick
// once Run has returned.
class SMRSquareCostTest : public NormbaseDbTest {
protected:
    SMRSquareCostTest()
    {
        // Housing: two dates, the later one listed last whatever its ID.
        AddDate(10, 0, QDate(2024, 6, 1), QStringLiteral("Письмо 2"), QStringLiteral("Лист 2"));
        AddDate(11, 0, QDate(2023, 12, 1), QStringLiteral("Письмо 1"), QStringLiteral("Лист 1"));
        // The third decimal makes rounding visible: 12345.678 is shown as 12345,68 and handed back
        // as 12345.68.
        AddCost(1, 10, 0, 1, QStringLiteral("Киевская"), QStringLiteral("Київська"), 12345.678);
        AddCost(2, 10, 0, 2, QStringLiteral("Львовская"), QStringLiteral("Львівська"), 10000);
        AddCost(3, 11, 0, 1, QStringLiteral("Киевская"), QStringLiteral("Київська"), 11000);
        // Social objects: kinds numbered by their units.
        AddDate(20, 1, QDate(2024, 1, 1), QStringLiteral("Письмо С1"), QStringLiteral("Лист С1"));
        AddDate(21, 1, QDate(2024, 7, 1), QStringLiteral("Письмо С2"), QStringLiteral("Лист С2"));
        // Unit num costs 1000 * (num + 1), so a pick of unit 2 has to return 3000.
        for (int num = 0; num < 5; ++num)
            AddCost(100 + num, 21, 1, num, QStringLiteral("Вид %1").arg(num), QStringLiteral("Вид %1 ua").arg(num),
                    1000 * (num + 1));
        // The older social date has units 4 and 5 but no unit 3, so a focus asked for on unit 3
        // finds no row there.
        AddCost(200, 20, 1, 4, QStringLiteral("Старый"), QStringLiteral("Старий"), 1);
        AddCost(201, 20, 1, 5, QStringLiteral("Старый 2"), QStringLiteral("Старий 2"), 2);
        // Housing forecast.
        AddDate(30, 2, QDate(2025, 1, 1), QStringLiteral("Прогноз"), QStringLiteral("Прогноз ua"));
        AddCost(300, 30, 2, 1, QStringLiteral("Киевская"), QStringLiteral("Київська"), 20000);
    }

    // The arguments of one dialog run. The cost -1 and the texts "x" are marks that show what the
    // dialog wrote: after Cancel the cost is still -1, while the date and the Russian letter have
    // become empty.
    struct Pick {
        bool Applied = false;
        int TableType = 0;
        int UnitNum = 0;
        double Cost = -1;
        QString Date = QStringLiteral("x"), LetterRu = QStringLiteral("x"), LetterUa = QStringLiteral("x");
    };
    // Applied is assigned when the modal call returns, so read the results after Run and not
    // inside interact. Each callback here ends with the click or double click that closes the
    // dialog.
    void Run(Pick &pick, int lang, const std::function<void(QWidget *, QTreeWidget *)> &interact)
    {
        WithModal(
            [&] {
                pick.Applied = fmSMRSquareCostDlg(nullptr, pick.TableType, pick.UnitNum, pick.Cost, pick.Date,
                                                  pick.LetterRu, pick.LetterUa, lang);
            },
            [&](QWidget *dialog) { interact(dialog, FindByName<QTreeWidget>(dialog, QStringLiteral("dxSmrCost"))); });
    }
    // The button index equals the table type: type 0 starts with item 0 checked and type 2 with
    // item 2.
    static QRadioButton *Sphere(QWidget *dialog, int i)
    {
        return FindByName<QRadioButton>(dialog, QStringLiteral("rgSphereItem%1").arg(i));
    }
    static void Apply(QWidget *dialog) { FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click(); }
};


TEST_F(SMRSquareCostTest, HousingCostWithItsDateAndLetters)
{
    Pick pick;
    QStringList dates, rows;
    Run(pick, 0, [&](QWidget *dialog, QTreeWidget *grid) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбор усредненной стоимости жилья"));
        EXPECT_TRUE(Sphere(dialog, 0)->isChecked());
        EXPECT_TRUE(Sphere(dialog, 1)->isEnabled());
        // The forecast is offered only to a caller that comes in with type 2; types 0 and 1 find
        // its button disabled.
        EXPECT_FALSE(Sphere(dialog, 2)->isEnabled());
        auto *date = FindByName<QComboBox>(dialog, QStringLiteral("cbDate"));
        for (int i = 0; i < date->count(); ++i)
            dates << date->itemText(i);
        // Dates run upwards and the latest is preselected, here index 1 of two.
        EXPECT_EQ(date->currentIndex(), 1);
        // The name column is followed by the cost column, so the four entries expected below
        // describe two rows.
        rows = ColumnTexts(grid, 0) + ColumnTexts(grid, 1);
        EXPECT_EQ(grid->currentItem(), grid->topLevelItem(0));
        Apply(dialog);
    });
    EXPECT_EQ(dates, QStringList({"01.12.2023", "01.06.2024"}));
    EXPECT_EQ(rows, QStringList({"Киевская", "Львовская", "12345,68", "10000,00"}));
    EXPECT_TRUE(pick.Applied);
    EXPECT_DOUBLE_EQ(pick.Cost, 12345.68);
    EXPECT_EQ(pick.TableType, 0);
    // The chosen housing row has number 1, yet the unit comes back as -1: a unit is returned for
    // social objects only.
    EXPECT_EQ(pick.UnitNum, -1);
    EXPECT_EQ(pick.Date, QStringLiteral("01.06.2024"));
    EXPECT_EQ(pick.LetterRu, QStringLiteral("Письмо 2"));
    EXPECT_EQ(pick.LetterUa, QStringLiteral("Лист 2"));

    // Cancel: nothing applied, the texts emptied.
    Pick cancelled;
    Run(cancelled, 0, [&](QWidget *dialog, QTreeWidget *) {
        FindByName<QPushButton>(dialog, QStringLiteral("btnCancel"))->click();
    });
    EXPECT_FALSE(cancelled.Applied);
    EXPECT_DOUBLE_EQ(cancelled.Cost, -1);
    EXPECT_EQ(cancelled.Date, QString());
    EXPECT_EQ(cancelled.LetterRu, QString());
}

// The incoming unit picks the row for the first filling of the grid only. After a change of date
// the first row gets the focus, even when the date that has the unit is chosen again.
TEST_F(SMRSquareCostTest, SocialObjectsFocusTheUnitUntilTheDateChanges)
{
    Pick pick;
    pick.TableType = 1;
    pick.UnitNum = 3;
    QStringList focused;
    Run(pick, 1, [&](QWidget *dialog, QTreeWidget *grid) {
        EXPECT_FALSE(Sphere(dialog, 2)->isEnabled());
        focused << grid->currentItem()->text(0);
        auto *date = FindByName<QComboBox>(dialog, QStringLiteral("cbDate"));
        date->setCurrentIndex(0);
        focused << grid->currentItem()->text(0);
        date->setCurrentIndex(1);
        focused << grid->currentItem()->text(0);
        // Row 2 of the later date is unit 2. The double click applies it as the button would,
        // giving unit 2 and cost 3000.
        grid->setCurrentItem(grid->topLevelItem(2));
        DoubleClick(grid, grid->topLevelItem(2));
    });
    EXPECT_EQ(focused, QStringList({"Вид 3 ua", "Старий", "Вид 0 ua"}));
    EXPECT_TRUE(pick.Applied);
    EXPECT_EQ(pick.TableType, 1);
    EXPECT_EQ(pick.UnitNum, 2);
    EXPECT_DOUBLE_EQ(pick.Cost, 3000);
    EXPECT_EQ(pick.LetterUa, QStringLiteral("Лист С2"));

    // Switching the sphere to housing: its dates and rows, unit -1.
    Pick other;
    other.TableType = 1;
    other.UnitNum = 3;
    Run(other, 0, [&](QWidget *dialog, QTreeWidget *grid) {
        // Unit 3 came in for the social sphere. After the switch it must not leak into housing, so
        // the first row is focused and the unit becomes -1.
        Sphere(dialog, 0)->click();
        EXPECT_EQ(FindByName<QComboBox>(dialog, QStringLiteral("cbDate"))->currentText(), QStringLiteral("01.06.2024"));
        EXPECT_EQ(grid->currentItem()->text(0), QStringLiteral("Киевская"));
        Apply(dialog);
    });
    EXPECT_EQ(other.TableType, 0);
    EXPECT_EQ(other.UnitNum, -1);
    EXPECT_DOUBLE_EQ(other.Cost, 12345.68);
}

// The last argument picks the names: 0 gives Russian and 1 Ukrainian. With 2 the names are blank,
// but the rows can still be chosen by their costs.
TEST_F(SMRSquareCostTest, ForecastAndLanguagesOfNames)
{
    Pick forecast;
    forecast.TableType = 2;
    // Starts at 0 so that the -1 checked below can only come from the dialog.
    forecast.UnitNum = 0;
    Run(forecast, 1, [&](QWidget *dialog, QTreeWidget *grid) {
        EXPECT_TRUE(Sphere(dialog, 2)->isEnabled());
        EXPECT_TRUE(Sphere(dialog, 2)->isChecked());
        EXPECT_EQ(ColumnTexts(grid, 0), QStringList({"Київська"}));
        Apply(dialog);
    });
    EXPECT_EQ(forecast.TableType, 2);
    EXPECT_EQ(forecast.UnitNum, -1);
    EXPECT_DOUBLE_EQ(forecast.Cost, 20000);
    EXPECT_EQ(forecast.Date, QStringLiteral("01.01.2025"));

    // Another language: no names, costs still.
    Pick none;
    Run(none, 2, [&](QWidget *dialog, QTreeWidget *grid) {
        EXPECT_EQ(ColumnTexts(grid, 0), QStringList({"", ""}));
        EXPECT_EQ(ColumnTexts(grid, 1), QStringList({"12345,68", "10000,00"}));
        Apply(dialog);
    });
    EXPECT_DOUBLE_EQ(none.Cost, 12345.68);
}

TEST_F(SMRSquareCostTest, SphereWithoutDatesAndUnknownType)
{
    // Cost rows carry the ID of their date, so they go first and none is left pointing at a
    // deleted date.
    Exec(QStringLiteral("delete from SMR_COSTBUILD where TABLETYPE_ID = 1"));
    Exec(QStringLiteral("delete from SMR_DATES where TABLETYPE_ID = 1"));
    Pick pick;
    pick.TableType = 1;
    Run(pick, 0, [&](QWidget *dialog, QTreeWidget *grid) {
        EXPECT_EQ(FindByName<QComboBox>(dialog, QStringLiteral("cbDate"))->count(), 0);
        EXPECT_EQ(grid->topLevelItemCount(), 0);
        Apply(dialog);
    });
    // With no date to choose, Apply counts as nothing applied, unlike the date without rows below.
    EXPECT_FALSE(pick.Applied);
    EXPECT_EQ(pick.TableType, 1);

    // A date without rows closes applied with nothing chosen.
    AddDate(40, 0, QDate(2030, 1, 1), QStringLiteral("Пусто"), QStringLiteral("Порожньо"));
    Pick empty;
    Run(empty, 0, [&](QWidget *dialog, QTreeWidget *grid) {
        EXPECT_EQ(grid->topLevelItemCount(), 0);
        Apply(dialog);
    });
    // The date of 2030 is the latest and so preselected, but it has no rows. True therefore does
    // not prove that a row was chosen: the cost is 0 and the date empty.
    EXPECT_TRUE(empty.Applied);
    EXPECT_DOUBLE_EQ(empty.Cost, 0);
    EXPECT_EQ(empty.Date, QString());

    int type = 7, unit = 0;
    double cost = 0;
    QString date, ru, ua;
    try {
        // Called without WithModal, because the error has to come before a dialog opens and waits
        // for input.
        fmSMRSquareCostDlg(nullptr, type, unit, cost, date, ru, ua, 0);
        ADD_FAILURE() << "no error for table type 7";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка при выборе типа таблиц"));
    }
}

} // namespace
