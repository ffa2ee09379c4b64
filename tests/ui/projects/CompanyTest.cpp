// The organisations window on the projects database: the OKPO duplicate
// test, deleting an organisation with its contacts, the filter by category
// and search text with the counts, new organisations and contacts, banks
// and categories picked from the window, choosing, SelectOrgan's result and
// the organisations archive.

#include "ProjectsTestSupport.h"
#include "UfmBanks.h"
#include "UfmCategoryOrgs.h"
#include "UfmCompany.h"
#include "Translation.h"
#include "UtilSaveStream.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The fixture files organisations 1 and 2 under category 5, organisation 3 under 6 and
// organisation 4 under 0. Organisation 1 has a bank, an e-mail and two contacts, organisation 2
// has one contact, and 3 and 4 have none. The counts, name orders and ids in the tests below
// follow from these rows, so a row added here changes many expected values.
class CompanyTest : public ProjectsDbTest {
protected:
    CompanyTest()
    {
        Exec(QStringLiteral("insert into category (id, name) values (5, 'Проектировщики')"));
        Exec(QStringLiteral("insert into category (id, name) values (6, 'Заказчики')"));
        Exec(QStringLiteral("insert into banks (id, mfo, name, city) values (1, '300001', 'ПриватБанк', 'Київ')"));
        Exec(QStringLiteral("insert into banks (id, mfo, name, city) values (2, '305299', 'Ощадбанк', 'Львів')"));
        Company(1, QStringLiteral("ТОВ Альфа"), 5, QStringLiteral("12345678"), QStringLiteral("alfa@example.com"));
        Company(2, QStringLiteral("ПАТ Бета"), 5, QStringLiteral("87654321"));
        Company(3, QStringLiteral("ТОВ Гамма"), 6, QStringLiteral("11112222"));
        Company(4, QStringLiteral("Дельта"), 0, QString());
        Exec(QStringLiteral("update company set id_bank = 1 where id = 1"));
        Exec(QStringLiteral("insert into contacts (id, name, dolgn, id_company) values (1, 'Іваненко І.І.', 'директор', 1)"));
        Exec(QStringLiteral("insert into contacts (id, name, dolgn, id_company) values (2, 'Петренко П.П.', 'ГІП', 1)"));
        Exec(QStringLiteral("insert into contacts (id, name, dolgn, id_company) values (3, 'Сидоренко С.С.', 'інженер', 2)"));
    }

    // Stores one organisation. The texts are put straight into the SQL between quotes, so they
    // must not contain an apostrophe. An empty OKPO or e-mail is stored as an empty string rather
    // than null, as for organisation 4.
    void Company(int id, const QString &name, int category, const QString &okpo, const QString &email = QString())
    {
        Exec(QStringLiteral("insert into company (id, fullname, id_category, okpo, email) values (%1, '%2', %3, '%4', '%5')")
                 .arg(id)
                 .arg(name)
                 .arg(category)
                 .arg(okpo, email));
    }

    static QComboBox *Categories(TfmCompany &form) { return FindByName<QComboBox>(&form, QStringLiteral("cbCategory")); }
    // Selects a category by its shown name. Qt reports a change of index only when the index
    // differs, so choosing the category already shown sends no signal. A name not in the list ends
    // this helper but not the test.
    static void ChooseCategory(TfmCompany &form, const QString &name)
    {
        QComboBox *list = Categories(form);
        const int index = list->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        list->setCurrentIndex(index);
    }
    static QString CountText(TfmCompany &form) { return FindByName<QLabel>(&form, QStringLiteral("sbCount"))->text(); }
    static QAction *Action(TfmCompany &form, const char *name)
    {
        return FindByName<QAction>(&form, QString::fromLatin1(name));
    }
    // Leaves a detail field as the user does: text typed, then the focus
    // moves on.
    static void TypeDetail(TfmCompany &form, const char *name, const QString &text)
    {
        auto *edit = FindByName<QLineEdit>(&form, QString::fromLatin1(name));
        // The old text is selected so that the typed keys replace it. The text goes in key by key,
        // not through setText, so that the field's input rules apply to it.
        edit->setFocus();
        edit->selectAll();
        // Typing an empty string sends no keys and would leave the old text in place, so the
        // selection is deleted with a key instead.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
        // The signal is sent by hand, so the form's reaction does not depend on the test window
        // really losing the keyboard focus. The events are then run so that work put off by the
        // form is finished before the caller checks it.
        emit edit->editingFinished();
        ProcessEvents();
    }
};


// The cases build on each other, because each starts from the code the one before left stored.
// From 87654321 the refused 12345678 changes nothing, then 1234 and 123456789 are stored in turn,
// the refused 11112222 leaves 123456789, and the last case empties the field. Reordering them
// means working out the stored column again.
TEST_F(CompanyTest, AnOKPOEqualToAnothersIsRefusedAPrefixOrAnExtensionTaken)
{
    TfmCompany form(nullptr, 0, QStringLiteral("2"), QString());
    form.show();
    ASSERT_EQ(form.Current(QStringLiteral("ID")), QStringLiteral("2"));
    auto *okpo = FindByName<QLineEdit>(&form, QStringLiteral("edOKPO"));
    EXPECT_EQ(okpo->text(), QStringLiteral("87654321"));

    const struct {
        const char *typed;
        bool refused;
        const char *stored;
    } cases[] = {
        {"12345678", true, "87654321"},  // Альфа's code
        {"1234", false, "1234"},         // only begins Альфа's
        {"123456789", false, "123456789"}, // extends Альфа's
        {"123456789", false, "123456789"}, // its own code again
        {"11112222", true, "123456789"}, // Гамма's
        {"", false, ""},                 // no code duplicates nothing
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        // A refusal opens a box that holds up the typing helper until it is answered, so the
        // helper has to run inside WithModal. An accepted code opens none.
        if (c.refused) {
            QString text;
            WithModal([&] { TypeDetail(form, "edOKPO", typed); },
                      [&](QWidget *box) {
                          text = BoxText(box);
                          Answer(box, IDOK);
                      });
            EXPECT_EQ(text, QStringLiteral("Организация с указанным ОКПО уже существует!")) << c.typed;
            ProcessEvents();
            // After the refusal the focus is back in the OKPO field, checked after the events have
            // run.
            EXPECT_EQ(form.focusWidget(), okpo) << c.typed;
        } else {
            TypeDetail(form, "edOKPO", typed);
        }
        // The field and the table must agree: a refused code is taken out of the field too, and
        // the stored one is shown again.
        EXPECT_EQ(okpo->text(), QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_EQ(One(QStringLiteral("select okpo from company where id = 2")), QString::fromUtf8(c.stored)) << c.typed;
        // Neither outcome may leave the organisation in editing, or the next case would start from
        // an unsaved row.
        EXPECT_EQ(form.Model()->State(), TDbState::Browse);
    }
    // Digits only.
    okpo->setFocus();
    okpo->clear();
    // The keys are typed into an emptied field and no save is made. The letter and the hyphen are
    // dropped, which leaves "123".
    QTest::keyClicks(okpo, QStringLiteral("12a-3"));
    EXPECT_EQ(okpo->text(), QStringLiteral("123"));
}

TEST_F(CompanyTest, DeletingAnOrganisationDeletesItsContactsFirst)
{
    // With the contacts bound to their organisation, the organisation row
    // can only go after its contacts.
    Exec(QStringLiteral("alter table company add constraint pk_company_test primary key (id)"));
    Exec(QStringLiteral("alter table contacts add constraint fk_contacts_test foreign key (id_company) references company (id)"));
    TfmCompany form(nullptr, 0, QStringLiteral("1"), QString());
    form.show();
    // Contacts() holds the contacts of the current organisation, here two of the three stored.
    EXPECT_EQ(form.Contacts()->Count(), 2);
    auto *del = Action(form, "actDelete");

    EXPECT_EQ(AnswerBox([&] { del->trigger(); }, IDNO), QStringLiteral("Вы действительно хотите удалить выбранную организацию?"));
    // The No must keep the contacts as well; a deletion that removed them before asking would fail
    // here.
    EXPECT_EQ(One(QStringLiteral("select count(*) from contacts where id_company = 1")), QStringLiteral("2"));

    AnswerBox([&] { del->trigger(); }, IDYES);
    EXPECT_EQ(One(QStringLiteral("select count(*) from company where id = 1")), QStringLiteral("0"));
    // Contact 3 belongs to organisation 2 and stays.
    EXPECT_EQ(Rows(QStringLiteral("select id from contacts order by id")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(form.Model()->Count(), 3);
    EXPECT_EQ(CountText(form), QStringLiteral("Количество: 3"));
    // The details and contacts follow the current row, so it must have moved off the deleted
    // organisation.
    EXPECT_NE(form.Current(QStringLiteral("ID")), QStringLiteral("1"));
}

// The label counts the organisations of the chosen category and takes no account of the search
// text. With "Все" and " тов " the grid shows two rows and the label still says 4; with
// "Проектировщики" and "гамма" the grid is empty and the label says 2. The text is matched inside
// the name, without outer spaces and in any case, as "ЕЛЬТ" finds "Дельта".
TEST_F(CompanyTest, TheListIsFilteredByCategoryAndSearchTextAndCounted)
{
    TfmCompany form(nullptr, 0, QStringLiteral("-1"), QString());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Организации"));
    QComboBox *categories = Categories(form);
    // Category 0 has one entry here, unlike the category picker, which lists it under two names.
    ASSERT_EQ(categories->count(), 3); // "Все" once, then by name
    EXPECT_EQ(categories->itemText(0), QStringLiteral("Все"));
    EXPECT_EQ(categories->itemText(1), QStringLiteral("Заказчики"));
    EXPECT_EQ(categories->itemText(2), QStringLiteral("Проектировщики"));
    EXPECT_EQ(CountText(form), QStringLiteral("Количество: 4"));
    auto *search = FindByName<QLineEdit>(&form, QStringLiteral("edSearch"));

    const struct {
        const char *category;
        const char *search;
        QStringList names;
        const char *count;
    } cases[] = {
        {"Все", "", {QStringLiteral("Дельта"), QStringLiteral("ПАТ Бета"), QStringLiteral("ТОВ Альфа"), QStringLiteral("ТОВ Гамма")}, "4"},
        {"Все", " тов ", {QStringLiteral("ТОВ Альфа"), QStringLiteral("ТОВ Гамма")}, "4"},
        {"Проектировщики", "", {QStringLiteral("ПАТ Бета"), QStringLiteral("ТОВ Альфа")}, "2"},
        {"Проектировщики", "гамма", {}, "2"},
        {"Заказчики", "Тов", {QStringLiteral("ТОВ Гамма")}, "1"},
        {"Все", "ЕЛЬТ", {QStringLiteral("Дельта")}, "4"},
    };
    for (const auto &c : cases) {
        // The text and the category are both set before the action runs, so the check sees their
        // joint result.
        search->setText(QString::fromUtf8(c.search));
        ChooseCategory(form, QString::fromUtf8(c.category));
        Action(form, "actSearch")->trigger();
        EXPECT_EQ(ColumnTexts(form.Grid(), QStringLiteral("FULLNAME")), c.names) << c.category << " / " << c.search;
        EXPECT_EQ(CountText(form), QStringLiteral("Количество: ") + QString::fromUtf8(c.count)) << c.category;
    }

    // Enter in the search field filters too; moving to an organisation
    // counts its own category and names it.
    search->clear();
    ChooseCategory(form, QStringLiteral("Все"));
    search->setText(QStringLiteral("бета"));
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(ColumnTexts(form.Grid(), QStringLiteral("FULLNAME")), QStringList{QStringLiteral("ПАТ Бета")});
    search->clear();
    // The focus is still in the search field, and Enter on the empty text brings all four
    // organisations back. The jump to the last row needs the full list.
    QTest::keyClick(search, Qt::Key_Return);
    form.Grid()->setFocus();
    // Names are sorted, so the last row is "ТОВ Гамма". It is alone in category 6, and the label
    // goes from 4 to 1 although the chosen category is still "Все".
    QTest::keyClick(form.Grid(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(form.Current(QStringLiteral("FULLNAME")), QStringLiteral("ТОВ Гамма"));
    EXPECT_EQ(CountText(form), QStringLiteral("Количество: 1"));
    EXPECT_EQ(FindByName<QLabel>(&form, QStringLiteral("sbCategory"))->text(), QStringLiteral("Категория: Заказчики"));
    // The first row is "Дельта" of category 0, for which all organisations are counted.
    QTest::keyClick(form.Grid(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(CountText(form), QStringLiteral("Количество: 4")); // Дельта is filed under "Все"
    form.grab().save(QStringLiteral("/tmp/fmCompany.png"));
}

// A new organisation gets its category from the list above the grid: "Заказчики" gives 6 and "Все"
// gives 0. The category name is already in the row before it is saved.
TEST_F(CompanyTest, ANewOrganisationTakesTheSelectedCategory)
{
    TfmCompany form(nullptr, 0, QStringLiteral("-1"), QString());
    form.show();
    const struct {
        const char *category;
        const char *name;
        const char *stored;
    } cases[] = {
        {"Заказчики", "КП Нова", "6"},
        {"Все", "ФОП Новий", "0"},
    };
    for (const auto &c : cases) {
        ChooseCategory(form, QString::fromUtf8(c.category));
        Action(form, "actAdd")->trigger();
        ProcessEvents();
        const int row = form.Grid()->CurrentRow();
        EXPECT_EQ(form.Model()->State(), TDbState::Insert);
        EXPECT_EQ(form.Model()->Value(row, QStringLiteral("CAT_NAME")), QString::fromUtf8(c.category));
        // The full name goes in before the phone, because leaving the phone field stores the whole
        // row.
        TypeIntoGrid(form.Grid(), row, 0, QString::fromUtf8(c.name));
        TypeDetail(form, "edPhone", QStringLiteral("+38(044)123-45-67"));
        EXPECT_EQ(form.Model()->State(), TDbState::Browse) << c.name; // leaving the phone saved it
        // The row is looked up by its name, which is unique among the organisations. For the first
        // case the joined columns read "6|+38(044)123-45-67".
        EXPECT_EQ(One(QStringLiteral("select id_category, phone from company where fullname = '%1'").arg(QString::fromUtf8(c.name))),
                  QString::fromUtf8(c.stored) + QStringLiteral("|+38(044)123-45-67"));
        // Both passes expect the same value, since a second save sets a bit that is already set.
        EXPECT_EQ(form.Changed(), CompanyChangedOrg);
    }
    // Letters do not reach the phone.
    auto *phone = FindByName<QLineEdit>(&form, QStringLiteral("edPhone"));
    phone->clear();
    // The phone field takes digits, plus, brackets and hyphens, as the number typed above shows,
    // while the OKPO field also drops the hyphen.
    QTest::keyClicks(phone, QStringLiteral("12ab3"));
    EXPECT_EQ(phone->text(), QStringLiteral("123"));
}

TEST_F(CompanyTest, ContactsAreAddedSavedAndDeleted)
{
    // Organisation 2 starts with one contact, so the new one can be told from it by name.
    TfmCompany form(nullptr, 0, QStringLiteral("2"), QString());
    form.show();
    EXPECT_EQ(ColumnTexts(form.ContactGrid(), QStringLiteral("NAME")), QStringList{QStringLiteral("Сидоренко С.С.")});
    FindByName<QPushButton>(&form, QStringLiteral("btnContactAdd"))->click();
    const int row = form.ContactGrid()->CurrentRow();
    EXPECT_EQ(form.Contacts()->State(), TDbState::Insert);
    // In the contact grid column 1 is the name and column 0 the post, the reverse of the order in
    // the query below.
    TypeIntoGrid(form.ContactGrid(), row, 1, QStringLiteral("Коваленко К.К."));
    TypeIntoGrid(form.ContactGrid(), row, 0, QStringLiteral("бухгалтер"));
    // Leaving the contacts saves the new one.
    FindByName<QLineEdit>(&form, QStringLiteral("edSearch"))->setFocus();
    ProcessEvents();
    EXPECT_EQ(form.Contacts()->State(), TDbState::Browse);
    // The query finds the new contact by id_company = 2, though the test did not enter it: the
    // contact takes the organisation it was added under. Sorting by id puts it last.
    EXPECT_EQ(Rows(QStringLiteral("select name, dolgn from contacts where id_company = 2 order by id")),
              (QStringList{QStringLiteral("Сидоренко С.С.|інженер"), QStringLiteral("Коваленко К.К.|бухгалтер")}));

    // Row 0 is the contact from the fixture. The new one must survive the deletion.
    form.ContactGrid()->SetCurrentRow(0);
    EXPECT_EQ(AnswerBox([&] { FindByName<QPushButton>(&form, QStringLiteral("btnContactDelete"))->click(); }, IDYES),
              QStringLiteral("Вы действительно хотите удалить выбранный контакт?"));
    EXPECT_EQ(Rows(QStringLiteral("select name from contacts where id_company = 2")), QStringList{QStringLiteral("Коваленко К.К.")});

    form.grab().save(QStringLiteral("/tmp/fmCompany-contacts.png"));
    // Another organisation shows its own contacts.
    form.Locate(QStringLiteral("ID"), QStringLiteral("1"));
    // Moving to another organisation reloads the contact grid; organisation 1 has the two contacts
    // shown.
    EXPECT_EQ(ColumnTexts(form.ContactGrid(), QStringLiteral("NAME")),
              (QStringList{QStringLiteral("Іваненко І.І."), QStringLiteral("Петренко П.П.")}));
}

// Both picks are stored in the organisation at once, without a separate save, and the window then
// shows the values of the picked bank or category. The steps share one form, so each starts from
// the state the last one left.
TEST_F(CompanyTest, BankAndCategoryArePickedForTheOrganisation)
{
    TfmCompany form(nullptr, 0, QStringLiteral("1"), QString());
    form.show();
    EXPECT_EQ(FindByName<QLineEdit>(&form, QStringLiteral("edMFO"))->text(), QStringLiteral("300001"));
    EXPECT_EQ(FindByName<QLineEdit>(&form, QStringLiteral("edBank"))->text(), QStringLiteral("ПриватБанк"));

    WithModal([&] { FindByName<QToolButton>(&form, QStringLiteral("btnBank"))->click(); },
              [&](QWidget *dialog) {
                  auto *banks = static_cast<TfmBanks *>(dialog);
                  // The picker opens on the bank the organisation already has.
                  EXPECT_EQ(banks->Model()->Value(banks->Grid()->CurrentRow(), QStringLiteral("ID")), QStringLiteral("1"));
                  banks->Grid()->SetCurrentRow(banks->Model()->Find(QStringLiteral("ID"), QStringLiteral("2")));
                  FindByName<QPushButton>(banks, QStringLiteral("btnApply"))->click();
              });
    EXPECT_EQ(One(QStringLiteral("select id_bank from company where id = 1")), QStringLiteral("2"));
    // The city is not a column filled for the organisation here; it comes from the bank just
    // picked.
    EXPECT_EQ(FindByName<QLineEdit>(&form, QStringLiteral("edCity"))->text(), QStringLiteral("Львів"));
    FindByName<QTabWidget>(&form, QStringLiteral("pcDetails"))->setCurrentIndex(1);
    form.grab().save(QStringLiteral("/tmp/fmCompany-tax.png"));

    // Filed under "Заказчики" while "Проектировщики" is shown: the list
    // follows the organisation.
    ChooseCategory(form, QStringLiteral("Проектировщики"));
    // Choosing a category can change the current row, so organisation 1 is made current again
    // before it is filed elsewhere.
    form.Locate(QStringLiteral("ID"), QStringLiteral("1"));
    WithModal([&] { Action(form, "actToCategory")->trigger(); },
              [&](QWidget *dialog) {
                  auto *categories = static_cast<TfmCategoryOrgs *>(dialog);
                  categories->Grid()->SetCurrentRow(categories->Model()->Find(QStringLiteral("ID"), QStringLiteral("6")));
                  FindByName<QPushButton>(categories, QStringLiteral("btnApply"))->click();
              });
    EXPECT_EQ(One(QStringLiteral("select id_category from company where id = 1")), QStringLiteral("6"));
    // If the list stayed on "Проектировщики", the organisation would no longer belong to the rows
    // shown. Switching to its new category keeps it visible and current.
    EXPECT_EQ(Categories(form)->currentText(), QStringLiteral("Заказчики"));
    EXPECT_EQ(form.Current(QStringLiteral("ID")), QStringLiteral("1"));
    EXPECT_EQ(form.Current(QStringLiteral("CAT_NAME")), QStringLiteral("Заказчики"));
    // Category 6 now holds organisation 1 besides organisation 3.
    EXPECT_EQ(ColumnTexts(form.Grid(), QStringLiteral("FULLNAME")),
              (QStringList{QStringLiteral("ТОВ Альфа"), QStringLiteral("ТОВ Гамма")}));

    // A category added in the picker appears in the window's list.
    WithModal([&] { Action(form, "actToCategory")->trigger(); },
              [&](QWidget *dialog) {
                  auto *categories = static_cast<TfmCategoryOrgs *>(dialog);
                  FindByName<QAction>(categories, QStringLiteral("actAdd"))->trigger();
                  TypeIntoGrid(categories->Grid(), categories->Grid()->CurrentRow(), 0, QStringLiteral("Эксперты"));
                  // The pick's cancel asks about the row not stored yet.
                  TBoxRecorder answers(IDYES);
                  FindByName<QPushButton>(categories, QStringLiteral("btnCancel"))->click();
                  EXPECT_EQ(answers.Texts, QStringList{Tr(QStringLiteral("Сохранить изменения?"))});
              });
    // A cancelled pick must still refresh the list, because the categories may have changed in the
    // picker.
    EXPECT_GE(Categories(form)->findText(QStringLiteral("Эксперты")), 0);
    // Refreshing the list must keep the selected category, and the organisation stays in category
    // 6.
    EXPECT_EQ(Categories(form)->currentText(), QStringLiteral("Заказчики"));
    EXPECT_EQ(One(QStringLiteral("select id_category from company where id = 1")), QStringLiteral("6"));
}

TEST_F(CompanyTest, AnOrganisationWithoutAFullNameCannotBeChosen)
{
    // The name is two spaces, not empty, so the test for a missing name has to ignore blanks.
    Exec(QStringLiteral("update company set fullname = '  ' where id = 4"));
    TfmCompany form(nullptr, 0, QStringLiteral("4"), QString());
    form.show();
    EXPECT_EQ(AnswerBox([&] { Action(form, "actApply")->trigger(); }, IDOK),
              QStringLiteral("Ошибка. У выбраной организации нет наименования!"));
    // The refused choice leaves the window open and its result unset: no choice made and -1 for
    // the id.
    EXPECT_FALSE(form.Apply());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.CurOrgID(), QStringLiteral("-1"));

    // Positioned by the OKPO when no id is given.
    TfmCompany byCode(nullptr, 1, QStringLiteral("-1"), QStringLiteral("12345678"));
    byCode.show();
    Action(byCode, "actApply")->trigger();
    EXPECT_TRUE(byCode.Apply());
    EXPECT_EQ(byCode.CurOrgID(), QStringLiteral("1"));
    EXPECT_EQ(byCode.CurOrgFullName(), QStringLiteral("ТОВ Альфа"));
    EXPECT_EQ(byCode.Email(), QStringLiteral("alfa@example.com"));
}

// SelectOrgan takes the name, OKPO, id and e-mail by reference, uses them to find the organisation
// and writes them back. Its result joins the choice and the changes as bits, so a cancel after a
// save still returns CompanyChangedOrg. In that case the name and OKPO are brought up to date and
// the e-mail comes back empty. A result of 0 leaves the passed values alone.
TEST_F(CompanyTest, SelectOrganReportsChoiceAndSavesInItsBits)
{
    struct Case {
        const char *what;
        bool showChoose;
        bool edit;   // the passed organisation's phone changed
        bool choose; // else cancelled
        int result;
        QString name;
        QString email;
    } cases[] = {
        {"chosen", true, false, true, fmselectOrganOK, QStringLiteral("ТОВ Альфа"), QStringLiteral("alfa@example.com")},
        {"saved and chosen", true, true, true, fmselectOrganOK | CompanyChangedOrg, QStringLiteral("ТОВ Альфа"),
         QStringLiteral("alfa@example.com")},
        {"cancelled", false, false, false, 0, QStringLiteral("старе"), QStringLiteral("old@example.com")},
        {"saved and cancelled", false, true, false, CompanyChangedOrg, QStringLiteral("ТОВ Альфа"), QString()},
    };
    for (const Case &c : cases) {
        // The name and the OKPO match no organisation, so the window can find its row just by the
        // id 1, and a value left untouched is easy to recognise.
        QString name = QStringLiteral("старе");
        QString okpo = QStringLiteral("000");
        QString id = QStringLiteral("1");
        QString email = QStringLiteral("old@example.com");
        int result = -1;
        WithModal([&] { result = SelectOrgan(name, okpo, id, email, QStringLiteral(" - отримувач"), c.showChoose); },
                  [&](QWidget *dialog) {
                      auto *form = static_cast<TfmCompany *>(dialog);
                      // The passed suffix is added to the window's title.
                      EXPECT_EQ(form->windowTitle(), QStringLiteral("Организации - отримувач"));
                      EXPECT_EQ(form->Current(QStringLiteral("ID")), QStringLiteral("1"));
                      auto *apply = FindByName<QAction>(form, QStringLiteral("actApply"));
                      auto *exit = FindByName<QAction>(form, QStringLiteral("actExit"));
                      // Without showChoose the choosing action is hidden, and the exit action
                      // reads "Выход" instead of "Отмена", since there is nothing to choose.
                      EXPECT_EQ(apply->isVisible(), c.showChoose);
                      EXPECT_EQ(apply->text(), c.showChoose ? QStringLiteral("Выбрать") : QStringLiteral("Применить"));
                      EXPECT_EQ(exit->text(), c.showChoose ? QStringLiteral("Отмена") : QStringLiteral("Выход"));
                      // Leaving the phone field stores the change before the window is closed,
                      // which is what sets the change bit.
                      if (c.edit)
                          TypeDetail(*form, "edPhone", QStringLiteral("0441112233"));
                      (c.choose ? apply : exit)->trigger();
                  });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(email, c.email) << c.what;
        // The OKPO is replaced in every case with a non-zero result, whether something was chosen
        // or just saved.
        EXPECT_EQ(okpo, c.result ? QStringLiteral("12345678") : QStringLiteral("000")) << c.what;
    }

    // Positioned by the full name when the id is unknown.
    QString name = QStringLiteral("ПАТ Бета");
    QString okpo;
    QString id = QStringLiteral("-1");
    QString email;
    int result = -1;
    WithModal([&] { result = SelectOrgan(name, okpo, id, email, QString(), true); },
              [&](QWidget *dialog) {
                  auto *apply = FindByName<QAction>(dialog, QStringLiteral("actApply"));
                  // The caption is "Применить" although showChoose is true, unlike in the loop
                  // above. Among other things this call has an empty title suffix and no known id.
                  EXPECT_EQ(apply->text(), QStringLiteral("Применить"));
                  apply->trigger();
              });
    EXPECT_EQ(result, fmselectOrganOK);
    // The id that was unknown to the caller is filled in by the choice.
    EXPECT_EQ(id, QStringLiteral("2"));
    EXPECT_EQ(okpo, QStringLiteral("87654321"));
}

TEST_F(CompanyTest, TheArchiveIsSavedAndImportedWithAReport)
{
    QTemporaryDir dir;
    TfmCompany form(nullptr, 0, QStringLiteral("1"), QString());
    form.show();
    const QString file = dir.filePath(QStringLiteral("orgs"));
    // The name is given without an extension, and the saved file gets ".tmpl". Loading takes the
    // full file name.
    EXPECT_EQ(AnswerBox([&] { EXPECT_TRUE(form.SaveArchive(file)); }, IDOK),
              QStringLiteral("Архив организаций успешно сохранен."));
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".tmpl")));

    EXPECT_EQ(AnswerBox([&] { EXPECT_TRUE(form.LoadArchive(file + QStringLiteral(".tmpl"))); }, IDOK),
              QStringLiteral("Архив организаций успешно загружен."));
    // The archive holds the four organisations and three contacts just saved. Importing it adds
    // them as new rows, even where the OKPO is already in the table, so the counts double to 8 and
    // 6.
    EXPECT_EQ(One(QStringLiteral("select count(*) from company")), QStringLiteral("8"));
    EXPECT_EQ(One(QStringLiteral("select count(*) from contacts")), QStringLiteral("6"));
    EXPECT_EQ(form.Model()->Count(), 8);
    // The import reloads the list and must return to the organisation that was current before it.
    EXPECT_EQ(form.Current(QStringLiteral("ID")), QStringLiteral("1"));
    EXPECT_EQ(form.Changed(), CompanyChangedOrg);

    // A file of another kind, a damaged archive: reported, nothing loaded.
    const QString other = dir.filePath(QStringLiteral("other.tmpl"));
    {
        // This file is written with the same stream classes but carries other content, so it reads
        // as a proper file that is not an archive of organisations. The message names the file by
        // its full path.
        TMemoryStream s; // a template of additional costs
        TPropertyWriter w(s);
        w.Payload().WriteValue<uint16_t>(0x0101);
        StrToStream(w.Payload(), QStringLiteral("шаблон"));
        w.Put(1);
        w.End();
        s.SaveToFile(other);
    }
    EXPECT_EQ(AnswerBox([&] { EXPECT_FALSE(form.LoadArchive(other)); }, IDOK),
              QStringLiteral("Файл \"%1\" не является архивом организаций.").arg(other));
    QFile whole(file + QStringLiteral(".tmpl"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = dir.filePath(QStringLiteral("cut.tmpl"));
    {
        // The inner block closes the file before it is loaded; until then the written bytes may
        // still sit in the buffer.
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Half of a good archive starts correctly and breaks off later, so the damage shows up
        // during reading and not at the first bytes.
        f.write(bytes.left(bytes.size() / 2));
    }
    const QString damaged = AnswerBox([&] { EXPECT_FALSE(form.LoadArchive(cut)); }, IDOK);
    EXPECT_EQ(damaged, QStringLiteral("Файл архива организаций поврежден. Организации не загружены."));
    // The count is still the 8 of the good import, so no organisation from the readable half may
    // remain in the table.
    EXPECT_EQ(One(QStringLiteral("select count(*) from company")), QStringLiteral("8"));
}

} // namespace
