// New and renamed kinds of design works in table VIDRAB: the id above the
// largest one, a key clash with another user, the right to edit the
// normative base, and the add dialog with the pick list over them.

#include "CellEditTestSupport.h"
#include "IBSQL.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UPIRExceptions.h"
#include "UPravaOfCurrentUser.h"
#include "URatesContext.h"
#include "UVidRabBase.h"
#include "UdmData.h"
#include "UfmVidPrRabotList.h"
#include "fmAddVidRabU.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Every test starts with a VIDRAB table that holds just the ids 57 and 3, so the first free id
// above the largest is 58. The fixture also sets globals that the tested code reads: dmData, the
// right to edit the normative base and the rates context. The destructor puts them back, because
// they outlive the test.
class AddVidRabDb : public ::testing::Test {
protected:
    AddVidRabDb()
    {
        dm.DB.SetDatabaseName(Dbs.Normative());
        dm.DB.SetAccount(DefaultIBAccount());
        dm.DB.Open();
        dmData = &dm;
        ExecCommit(dm.DB, QStringLiteral("delete from VIDRAB"));
        // The larger id goes in first, so a new id has to come from the maximum of the column and
        // not from the row stored last.
        ExecCommit(dm.DB, QStringLiteral("insert into VIDRAB (ID, NAMERU, NAMEUA) values (57, 'Чертежи', 'Креслення')"));
        // The stored Russian name has a blank at each end, and RightToEditTheNormativeBase expects
        // it back as "Смета" without them.
        ExecCommit(dm.DB, QStringLiteral("insert into VIDRAB (ID, NAMERU, NAMEUA) values (3, ' Смета ', 'Кошторис')"));
        PravaOfCurrentUser.CanEditNb = true;
        ResetRatesContext();
    }
    ~AddVidRabDb() override
    {
        // The hook set in KeyClashIsRetried captures that test's locals by reference. Clearing it
        // here keeps a later AddVidRab from calling into destroyed objects.
        VidRabBeforeInsert = nullptr;
        PravaOfCurrentUser.CanEditNb = false;
        dmData = nullptr;
        ResetRatesContext();
    }

    // Reads the name back from the table, so the checks see what was stored and not what a dialog
    // or list still shows.
    QString NameRu(int id)
    {
        QString ru, ua;
        ReadVidRabNames(dm.DB, id, ru, ua);
        return ru;
    }

    ScopedLanguage FLanguage{QStringLiteral("ru")};
    // Members are destroyed in reverse order, so dm and its connection go before Dbs.
    TTestDatabases Dbs;
    TdmData dm;
};


TEST_F(AddVidRabDb, NewIdAboveTheLargest)
{
    EXPECT_EQ(AddVidRab(dm.DB, QStringLiteral("Генплан"), QStringLiteral("Генплан")), 58);
    EXPECT_EQ(NameRu(58), QStringLiteral("Генплан"));
    RenameVidRab(dm.DB, 3, QStringLiteral("Сметная документация"), QStringLiteral("Кошторисна документація"));
    EXPECT_EQ(NameRu(3), QStringLiteral("Сметная документация"));
}

// Another user takes the id between the read and the insert: the insert
// meets the key clash and the next id is taken.
TEST_F(AddVidRabDb, KeyClashIsRetried)
{
    // A second connection to the same database plays the other user. ExecCommit commits its row at
    // once, so the insert made over dm.DB runs into it.
    TIBDatabase other;
    other.SetDatabaseName(Dbs.Normative());
    other.SetAccount(DefaultIBAccount());
    other.Open();
    std::vector<int> attempts;
    // The hook gets the attempt number, counted from 1. Only the first attempt is disturbed: id 58
    // is taken by the other connection, the insert of 58 fails, and the second attempt stores 59.
    VidRabBeforeInsert = [&](int attempt) {
        attempts.push_back(attempt);
        if (attempt == 1)
            ExecCommit(other, QStringLiteral("insert into VIDRAB (ID, NAMERU, NAMEUA) values (58, 'Другой', 'Інший')"));
    };
    EXPECT_EQ(AddVidRab(dm.DB, QStringLiteral("Мой"), QStringLiteral("Мій")), 59);
    EXPECT_EQ(attempts, (std::vector<int>{1, 2}));
    EXPECT_EQ(NameRu(58), QStringLiteral("Другой"));
    EXPECT_EQ(NameRu(59), QStringLiteral("Мой"));

    // A clash at every attempt is reported, nothing is stored.
    VidRabBeforeInsert = [&](int) {
        // Before each attempt the other connection takes the next id. The table ends at 59 here,
        // so the first attempt aims at 60 and finds it already stored.
        ExecCommit(other, QStringLiteral("insert into VIDRAB (ID, NAMERU, NAMEUA) select max(ID) + 1, 'x', 'x' from VIDRAB"));
    };
    try {
        AddVidRab(dm.DB, QStringLiteral("Ещё"), QStringLiteral("Ще"));
        FAIL() << "no error";
    } catch (const EPIRExceptions &e) {
        // Only the start of the message is compared; the text after the line break is left open.
        EXPECT_TRUE(QString::fromStdString(e.what()).startsWith(QStringLiteral("Ошибка при добавлении наименований видов работ.\n")));
    }
}

TEST_F(AddVidRabDb, RightToEditTheNormativeBase)
{
    PravaOfCurrentUser.CanEditNb = false;
    EXPECT_THROW(AddVidRab(dm.DB, QStringLiteral("А"), QStringLiteral("А")), EPIRExceptions);
    EXPECT_THROW(RenameVidRab(dm.DB, 3, QStringLiteral("А"), QStringLiteral("А")), EPIRExceptions);
    EXPECT_EQ(NameRu(3), QStringLiteral("Смета"));
    PravaOfCurrentUser.CanEditNb = true;
    // With the right restored, a refusal has to come from the name itself, either its 501 letters
    // or its characters.
    EXPECT_THROW(AddVidRab(dm.DB, QString(501, QChar(u'я')), QStringLiteral("А")), EPIRExceptions);
    EXPECT_THROW(AddVidRab(dm.DB, QStringLiteral("漢字"), QStringLiteral("А")), EPIRExceptions);
}

TEST_F(AddVidRabDb, AddDialogFromThePickList)
{
    TIBSQL q(dm.DB);
    // The names have to be in the rates context before the list is built, because the list is
    // given VidRabName from there.
    LoadProcentNames(q);
    TCollProcentRasc split;
    TfmVidPrRabotList list(nullptr, RatesContext().VidRabName, 0, split);
    list.show();
    auto *add = FindByName<QPushButton>(&list, QStringLiteral("btAddName"));
    ASSERT_TRUE(add->isEnabled());

    // An empty Ukrainian name is asked about; Cancel returns to the field.
    WithModal([&] { add->click(); },
              [&](QWidget *dialog) {
                  FindByName<QLineEdit>(dialog, QStringLiteral("edNameRu"))->setText(QStringLiteral("Генплан"));
                  auto *apply = FindByName<QPushButton>(dialog, QStringLiteral("btApply"));
                  QString asked;
                  // The question box opens while the click on btApply is still running, on top of
                  // the add dialog, so it needs its own nested handler.
                  WithModalOver(dialog, [&] { apply->click(); },
                                [&](QWidget *box) {
                                    asked = BoxText(box);
                                    Answer(box, IDCANCEL);
                                });
                  EXPECT_TRUE(asked.contains(QStringLiteral("по-украински")));
                  EXPECT_TRUE(dialog->isVisible());
                  FindByName<QLineEdit>(dialog, QStringLiteral("edNameUa"))->setText(QStringLiteral("Генплан"));
                  // Both names are filled now, so this click stores the kind without a question.
                  apply->click();
              });
    EXPECT_EQ(NameRu(58), QStringLiteral("Генплан"));
    // The names were reloaded and the new kind's row is focused.
    ASSERT_NE(list.Grid()->currentItem(), nullptr);
    EXPECT_EQ(TfmVidPrRabotList::IdOf(list.Grid()->currentItem()), 58);

    // Renaming the focused kind starts from its stored names.
    WithModal([&] { FindByName<QPushButton>(&list, QStringLiteral("btEditName"))->click(); },
              [&](QWidget *dialog) {
                  auto *ru = FindByName<QLineEdit>(dialog, QStringLiteral("edNameRu"));
                  EXPECT_EQ(ru->text(), QStringLiteral("Генплан"));
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Редактирование наименования вида работ"));
                  ru->setText(QStringLiteral("Генеральный план"));
                  FindByName<QPushButton>(dialog, QStringLiteral("btApply"))->click();
              });
    EXPECT_EQ(NameRu(58), QStringLiteral("Генеральный план"));
    EXPECT_EQ(list.Grid()->currentItem()->text(TfmVidPrRabotList::colName), QStringLiteral("Генеральный план"));

    // "Отмена" changes nothing.
    int id = -2;
    TProcentName name;
    int result = 0;
    WithModal([&] { result = AddVidRabDlg(id, name); },
              [](QWidget *dialog) { FindByName<QPushButton>(dialog, QStringLiteral("btCancel"))->click(); });
    // The start values are 0 for the result and -2 for the id. A result of 2 therefore comes from
    // the dialog, and the unchanged -2 shows that Cancel did not write to the caller's id.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(id, -2);
}

} // namespace
