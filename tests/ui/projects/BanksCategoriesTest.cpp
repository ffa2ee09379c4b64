// The bank and category pickers on the projects database: a bank in use is
// kept, a deletion is committed at once, the bank search, editing rows,
// the duplicate category name, deleting a category with organisations and
// the two rows of category 0.

#include "ProjectsTestSupport.h"
#include "Translation.h"
#include "UfmBanks.h"
#include "UfmCategoryOrgs.h"

namespace {

// The fixture stores three banks and one organisation. Organisation 10 points at bank 1, so bank 1
// counts as in use, while banks 2 and 3 are free. The codes 300001, 305299 and 322001 share some
// digits and not others, which the search test relies on, so changing them changes its expected
// rows.
class BanksTest : public ProjectsDbTest {
protected:
    BanksTest()
    {
        Exec(QStringLiteral("insert into banks (id, mfo, name, city) values (1, '300001', 'ПриватБанк', 'Київ')"));
        Exec(QStringLiteral("insert into banks (id, mfo, name, city) values (2, '305299', 'Ощадбанк', 'Львів')"));
        Exec(QStringLiteral("insert into banks (id, mfo, name, city) values (3, '322001', 'Укрсиббанк', 'Харків')"));
        Exec(QStringLiteral("insert into company (id, fullname, id_bank, id_category) values (10, 'ТОВ Альфа', 1, 0)"));
    }
};

// The fixture files three organisations (11 to 13) under category 6 and one (14) under category 5,
// so a deletion of category 6 can be told from one that touches other categories. Category 0 is
// not inserted here, yet the tests read it from the table under the name "Все".
class CategoriesTest : public ProjectsDbTest {
protected:
    CategoriesTest()
    {
        Exec(QStringLiteral("insert into category (id, name) values (5, 'Проектировщики')"));
        Exec(QStringLiteral("insert into category (id, name) values (6, 'Заказчики')"));
        // The single arg() call fills both places of %1, so id 11 gives the row (11, 'Орг 11', 6).
        for (int id : {11, 12, 13})
            Exec(QStringLiteral("insert into company (id, fullname, id_category) values (%1, 'Орг %1', 6)").arg(id));
        Exec(QStringLiteral("insert into company (id, fullname, id_category) values (14, 'Орг 14', 5)"));
    }

    // Makes the row with this name current. It searches by name because both rows of category 0
    // carry the same id. A failed ASSERT leaves this helper alone, not the calling test, which
    // then goes on with the row that was current before.
    static void Focus(TfmCategoryOrgs &form, const QString &name)
    {
        const int row = form.Model()->Find(QStringLiteral("NAME"), name);
        ASSERT_GE(row, 0) << name.toStdString();
        form.Grid()->SetCurrentRow(row);
    }
};


TEST_F(BanksTest, ABankInUseIsKeptAndADeletionIsCommittedAtOnce)
{
    // The last argument is the id of the bank to start on, here the one in use.
    TfmBanks form(nullptr, dm.DBProj, QStringLiteral("1"));
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Банки"));
    EXPECT_EQ(form.Model()->Value(form.Grid()->CurrentRow(), QStringLiteral("NAME")), QStringLiteral("ПриватБанк"));
    auto *del = FindByName<QAction>(&form, QStringLiteral("actDelete"));

    // The delete action opens a message box and returns once it is answered, so AnswerBox runs the
    // action, gives the answer and hands back the box's text. The refusal is a plain notice with
    // OK, and no question comes before it.
    EXPECT_EQ(AnswerBox([&] { del->trigger(); }, IDOK),
              QStringLiteral("Выбранный банк используется в организациях. Удалить банк невозможно."));
    EXPECT_EQ(One(QStringLiteral("select count(*) from banks where id = 1")), QStringLiteral("1"));

    // Once the organisation uses another bank, the first can go; the
    // question's No keeps it, Yes deletes it for every connection.
    Exec(QStringLiteral("update company set id_bank = 2 where id = 10"));
    // The organisation was changed by SQL while the form stayed open, and the same action now asks
    // instead of refusing. The use of a bank therefore has to be looked up at each deletion, not
    // remembered from when the form opened.
    EXPECT_EQ(AnswerBox([&] { del->trigger(); }, IDNO), QStringLiteral("Вы действительно хотите удалить выбраный банк?"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from banks where id = 1")), QStringLiteral("1"));
    AnswerBox([&] { del->trigger(); }, IDYES);
    EXPECT_EQ(Rows(QStringLiteral("select id from banks order by id")), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    // The form's own rows must follow the table: three banks less the deleted one.
    EXPECT_EQ(form.Model()->Count(), 2);
    form.grab().save(QStringLiteral("/tmp/fmBanks.png"));
}

// Each case lists the names expected in the grid, sorted by name. "30" is found in 300001 and
// 305299 but not in 322001, and "5299" shows that the digits may stand anywhere in the code. "
// БАНК " matches all three names, so the outer spaces are dropped and the case is ignored. "ЛЬВІВ"
// matches a city, and an empty text brings back the whole list.
TEST_F(BanksTest, SearchFindsCodesNamesAndCitiesInAnyCase)
{
    TfmBanks form(nullptr, dm.DBProj, QStringLiteral("-1"));
    form.show();
    auto *search = FindByName<QLineEdit>(&form, QStringLiteral("edSearch"));
    const struct {
        const char *text;
        QStringList names;
    } cases[] = {
        {"30", {QStringLiteral("Ощадбанк"), QStringLiteral("ПриватБанк")}},
        {"5299", {QStringLiteral("Ощадбанк")}},
        {"2001", {QStringLiteral("Укрсиббанк")}},
        {"приват", {QStringLiteral("ПриватБанк")}},
        {" БАНК ", {QStringLiteral("Ощадбанк"), QStringLiteral("ПриватБанк"), QStringLiteral("Укрсиббанк")}},
        {"ЛЬВІВ", {QStringLiteral("Ощадбанк")}},
        {"xyz", {}},
        {"", {QStringLiteral("Ощадбанк"), QStringLiteral("ПриватБанк"), QStringLiteral("Укрсиббанк")}},
    };
    for (const auto &c : cases) {
        // Setting the text alone is not relied on to filter; Enter in the focused field starts the
        // search.
        search->setText(QString::fromUtf8(c.text));
        search->setFocus();
        QTest::keyClick(search, Qt::Key_Return);
        EXPECT_EQ(ColumnTexts(form.Grid(), QStringLiteral("NAME")), c.names) << c.text;
    }
}

// One new row is followed through its life: inserted, saved, edited and cancelled, edited and
// saved, then chosen. The later steps reuse its row number and id, so their order matters.
TEST_F(BanksTest, RowsAreAddedEditedCancelledAndChosen)
{
    TfmBanks form(nullptr, dm.DBProj, QStringLiteral("2"));
    form.show();
    auto *add = FindByName<QAction>(&form, QStringLiteral("actAdd"));
    auto *save = FindByName<QAction>(&form, QStringLiteral("actSave"));
    auto *cancel = FindByName<QAction>(&form, QStringLiteral("actCancel"));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(save->isEnabled());

    add->trigger();
    EXPECT_EQ(form.Model()->State(), TDbState::Insert);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(save->isEnabled() && cancel->isEnabled());
    const int row = form.Grid()->CurrentRow();
    // The new row has its id before it is saved, which lets the test look for it in the table both
    // before and after.
    const QString id = form.Model()->Value(row, QStringLiteral("ID"));
    EXPECT_FALSE(id.isEmpty());
    // Only digits reach the MFO.
    TypeIntoGrid(form.Grid(), row, 0, QStringLiteral("3510"));
    QLineEdit *editor = nullptr;
    form.Grid()->edit(form.Model()->index(row, 0));
    editor = GridEditor(form.Grid());
    ASSERT_NE(editor, nullptr);
    // End puts the caret behind the stored text and clears a selection, so the typed keys extend
    // "3510" instead of replacing it. Of "a5" just the 5 is taken, which gives "35105".
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("a5"));
    EXPECT_EQ(editor->text(), QStringLiteral("35105"));
    QTest::keyClick(editor, Qt::Key_Return);
    ProcessEvents();
    TypeIntoGrid(form.Grid(), row, 1, QStringLiteral("Райффайзен Банк"));
    // The typed values are still in the form alone; the table gets the row with the save.
    EXPECT_EQ(One(QStringLiteral("select count(*) from banks where id = ") + id), QStringLiteral("0"));
    save->trigger();
    EXPECT_EQ(form.Model()->State(), TDbState::Browse);
    // One() joins the columns of a row with "|".
    EXPECT_EQ(One(QStringLiteral("select mfo, name from banks where id = ") + id), QStringLiteral("35105|Райффайзен Банк"));

    // "Отменить" asks about the edit; dropped (No), the row shows and keeps
    // the stored values.
    TypeIntoGrid(form.Grid(), row, 2, QStringLiteral("Одеса"));
    EXPECT_EQ(form.Model()->State(), TDbState::Edit);
    {
        // The recorder answers No to boxes opened while it lives and keeps their texts, so it has
        // to exist before the action is triggered.
        TBoxRecorder boxes(IDNO);
        cancel->trigger();
        EXPECT_EQ(boxes.Texts, QStringList{Tr(QStringLiteral("Сохранить изменения?"))});
    }
    // The city was not filled in when the row was saved, so going back to the stored value means
    // an empty text.
    EXPECT_EQ(form.Model()->Value(row, QStringLiteral("CITY")), QString());
    EXPECT_EQ(One(QStringLiteral("select city from banks where id = ") + id), QString());

    // Esc asks about an added row, and drops it on No; Enter saves an edit.
    add->trigger();
    // Three banks from the fixture, the saved one and the row just added make five.
    EXPECT_EQ(form.Model()->Count(), 5);
    form.Grid()->setFocus();
    {
        TBoxRecorder boxes(IDNO);
        QTest::keyClick(form.Grid(), Qt::Key_Escape);
        EXPECT_EQ(boxes.Texts.size(), 1);
    }
    EXPECT_EQ(form.Model()->Count(), 4);
    // Esc was spent on dropping the added row, so it must not close the window as well.
    EXPECT_TRUE(form.isVisible());
    TypeIntoGrid(form.Grid(), row, 2, QStringLiteral("Одеса"));
    QTest::keyClick(form.Grid(), Qt::Key_Return);
    EXPECT_EQ(One(QStringLiteral("select city from banks where id = ") + id), QStringLiteral("Одеса"));

    // Choosing leaves two results for the caller to read: Apply() tells that a choice was made and
    // CurBankID() tells which bank.
    FindByName<QPushButton>(&form, QStringLiteral("btnApply"))->click();
    EXPECT_TRUE(form.Apply());
    EXPECT_EQ(form.CurBankID(), id);

    QString none = QStringLiteral("1");
    // Without a database the pick fails at once and the passed id keeps its value.
    EXPECT_FALSE(SelectBank(nullptr, none));
    EXPECT_EQ(none, QStringLiteral("1"));
}

TEST_F(CategoriesTest, AnotherCategorysNameIsRefusedItsOwnKept)
{
    TfmCategoryOrgs form(nullptr, dm.DBProj, 1, QStringLiteral("6"));
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Категории организаций"));
    // "Все" comes first and "Без категории" last, with the stored categories sorted by name
    // between them. The first and last rows both stand for category 0.
    EXPECT_EQ(ColumnTexts(form.Grid(), QStringLiteral("NAME")),
              (QStringList{QStringLiteral("Все"), QStringLiteral("Заказчики"), QStringLiteral("Проектировщики"),
                           QStringLiteral("Без категории")}));
    EXPECT_EQ(form.Model()->Value(form.Grid()->CurrentRow(), QStringLiteral("NAME")), QStringLiteral("Заказчики"));

    const int row = form.Grid()->CurrentRow();
    // The row of category 6 gets the name that category 5 already has.
    TypeIntoGrid(form.Grid(), row, 0, QStringLiteral("Проектировщики"));
    EXPECT_EQ(AnswerBox([&] { FindByName<QAction>(&form, QStringLiteral("actSave"))->trigger(); }, IDOK),
              QStringLiteral("Такая категория уже существут!"));
    // After the refusal the row stays in editing, so the user can correct the name, and the table
    // still holds the old one.
    EXPECT_EQ(form.Model()->State(), TDbState::Edit);
    EXPECT_EQ(One(QStringLiteral("select name from category where id = 6")), QStringLiteral("Заказчики"));

    // Back to its own name: saved.
    TypeIntoGrid(form.Grid(), row, 0, QStringLiteral("Заказчики"));
    // The name equals the one stored for this very category, so the duplicate test must leave out
    // the row being saved. Otherwise an edit could not be taken back by retyping the old name.
    FindByName<QAction>(&form, QStringLiteral("actSave"))->trigger();
    EXPECT_EQ(form.Model()->State(), TDbState::Browse);
    EXPECT_EQ(form.IsChangeCategory(), CategorySaved);

    // A new category with a new name.
    FindByName<QAction>(&form, QStringLiteral("actAdd"))->trigger();
    ProcessEvents();
    const int added = form.Grid()->CurrentRow();
    const QString id = form.Model()->Value(added, QStringLiteral("ID"));
    TypeIntoGrid(form.Grid(), added, 0, QStringLiteral("Эксперты"));
    FindByName<QAction>(&form, QStringLiteral("actSave"))->trigger();
    EXPECT_EQ(One(QStringLiteral("select name from category where id = ") + id), QStringLiteral("Эксперты"));
    // The bits add up while the form lives: CategorySaved remains from the earlier save and
    // CategoryAdded joins it.
    EXPECT_EQ(form.IsChangeCategory(), CategorySaved | CategoryAdded);
}

TEST_F(CategoriesTest, DeletingMovesTheOrganisationsToCategoryZero)
{
    TfmCategoryOrgs form(nullptr, dm.DBProj, 1, QStringLiteral("6"));
    form.show();
    auto *del = FindByName<QAction>(&form, QStringLiteral("actDelete"));

    EXPECT_EQ(AnswerBox([&] { del->trigger(); }, IDNO), QStringLiteral("Удалить выбранную категорию?"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from company where id_category = 6")), QStringLiteral("3"));
    // A deletion answered with No reports no change to the caller.
    EXPECT_EQ(form.IsChangeCategory(), 0);

    AnswerBox([&] { del->trigger(); }, IDYES);
    EXPECT_EQ(One(QStringLiteral("select count(*) from category where id = 6")), QStringLiteral("0"));
    // The organisations are kept and moved to category 0, while organisation 14 stays in category
    // 5.
    EXPECT_EQ(Rows(QStringLiteral("select id from company where id_category = 0 order by id")),
              (QStringList{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")}));
    EXPECT_EQ(One(QStringLiteral("select id_category from company where id = 14")), QStringLiteral("5"));
    EXPECT_EQ(form.IsChangeCategory(), CategoryDeleted);

    // Neither row of category 0 can be deleted or edited.
    for (const QString &name : {QStringLiteral("Все"), QStringLiteral("Без категории")}) {
        Focus(form, name);
        EXPECT_FALSE(del->isEnabled()) << name.toStdString();
        // The action is triggered although it is disabled; the check after the loop shows that
        // category 0 is still stored.
        del->trigger();
        EXPECT_FALSE(form.Model()->flags(form.Model()->index(form.Grid()->CurrentRow(), 0)) & Qt::ItemIsEditable);
    }
    // Both rows shown for category 0 rest on this one stored record, whose name is "Все".
    EXPECT_EQ(One(QStringLiteral("select name from category where id = 0")), QStringLiteral("Все"));
}

// The first two cases give the same id 0, so the returned name alone tells the caller which row
// was picked. The third is an ordinary category for comparison.
TEST_F(CategoriesTest, BothRowsOfCategoryZeroAreChosenWithTheirNames)
{
    const struct {
        QString row;
        QString id;
        QString name;
    } cases[] = {
        {QStringLiteral("Без категории"), QStringLiteral("0"), QStringLiteral("Без категории")},
        {QStringLiteral("Все"), QStringLiteral("0"), QStringLiteral("Все")},
        {QStringLiteral("Проектировщики"), QStringLiteral("5"), QStringLiteral("Проектировщики")},
    };
    for (const auto &c : cases) {
        QString id = QStringLiteral("6");
        QString name = QStringLiteral("Заказчики");
        // SelectCategory returns 0 or a set of bits, so -1 shows that the call has not delivered a
        // result.
        int result = -1;
        // SelectCategory does not return until its dialog closes, so the second function works on
        // the open dialog and has to close it.
        WithModal([&] { result = SelectCategory(&dm.DBProj, id, name); },
                  [&](QWidget *dialog) {
                      auto *form = static_cast<TfmCategoryOrgs *>(dialog);
                      Focus(*form, c.row);
                      FindByName<QPushButton>(form, QStringLiteral("btnApply"))->click();
                  });
        // Equality with CategoryChosen also shows that a mere choice sets none of the change bits.
        EXPECT_EQ(result, CategoryChosen) << c.row.toStdString();
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(name, c.name);
    }

    // Cancelled: nothing changes; no database: 0 at once.
    QString id = QStringLiteral("6");
    QString name = QStringLiteral("Заказчики");
    int result = -1;
    WithModal([&] { result = SelectCategory(&dm.DBProj, id, name); },
              [&](QWidget *dialog) { FindByName<QPushButton>(dialog, QStringLiteral("btnCancel"))->click(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(id, QStringLiteral("6"));
    // No dialog opens without a database, so the call needs no WithModal around it.
    EXPECT_EQ(SelectCategory(nullptr, id, name), 0);
}

} // namespace
