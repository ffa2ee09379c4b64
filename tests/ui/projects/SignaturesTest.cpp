// The signature list dialog on a copy of the caller's list (languages kept
// apart, reset to the user's defaults, "Отмена" and "Применить") and the
// signer chooser over the contacts of the customer and the designer.

#include "ProjectsTestSupport.h"
#include "UClassCompany.h"
#include "UClassUserParams.h"
#include "UPodpisiDlg.h"
#include "UfmCompany.h"
#include "UfmSelectPodpisPersonDB.h"

#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>

namespace {

// Every line as "print|post ru|post uk|name ru|name uk|heading".
QStringList Lines(const TCollPodpis &list)
{
    // Item() hands out a pointer into the list, so the texts are a snapshot: later edits of the
    // list do not change a result taken earlier, which is what the before/after comparisons of the
    // tests rest on.
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
        const TPodpis *p = list.Item(i);
        // The first arg() fills %1, the four-text call fills %2 to %5 in one pass, and the last
        // fills %6. The order of the calls matters, because each takes the lowest markers still
        // left. The third line of FillList gives "0|Составил|Склав|||0".
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(int(p->IsPrint))
                   .arg(p->Dolg[0], p->Dolg[1], p->Name[0], p->Name[1])
                   .arg(int(p->IsFreeString));
    }
    return out;
}

// Three lines of a contract-price document.
void FillList(TCollPodpis &list)
{
    // The 4 is the same number that the tests pass last to PodpisiDlg and use as the index of the
    // user's print options; keep them equal.
    list.Clear(4);
    const char *posts[3][2] = {{"Директор", "Директор"}, {"Главный инженер", "Головний інженер"}, {"Составил", "Склав"}};
    const char *names[3][2] = {{"Иванов И.И.", "Іванов І.І."}, {"Петров П.П.", "Петров П.П."}, {"", ""}};
    // The list is filled through its own stream form: a 32-bit count, then each line as TPodpis
    // writes itself. The count must equal the number of lines the loop saves.
    TMemoryStream s;
    s.WriteInt32(3);
    for (int i = 0; i < 3; ++i) {
        TPodpis p;
        for (int lang = 0; lang < 2; ++lang) {
            p.Dolg[lang] = QString::fromUtf8(posts[i][lang]);
            p.Name[lang] = QString::fromUtf8(names[i][lang]);
        }
        // The first two lines start printed and the third does not, so one click on the third
        // line's print cell has to turn it on.
        p.IsPrint = i != 2;
        p.IsFreeString = false;
        p.SaveToStream(s);
    }
    // Writing leaves the position at the end of the stream; without the rewind LoadFromStream
    // would find nothing to read.
    s.SetPosition(0);
    list.LoadFromStream(s);
}

// Holds the list handed to the dialog and guards the current user's default signatures. Those
// belong to CurUser(), outlive a test and are overwritten by the reset test, so the constructor
// keeps them and the destructor puts them back, also after a failed assertion.
class PodpisiDlgTest : public ::testing::Test {
protected:
    PodpisiDlgTest()
    {
        FillList(FList);
        FSavedDefaults.Assign(*CurUser().ps->get_PrnOpt()->Item(4)->Podpis);
    }
    ~PodpisiDlgTest() override { CurUser().ps->get_PrnOpt()->Item(4)->Podpis->Assign(FSavedDefaults); }

    // Edits a cell through its real editor: the cell is made current, the editor is looked up
    // among the visible line edits of the viewport, and Return commits the text. ASSERT_NE leaves
    // this helper alone, not the test that called it.
    static void TypeCell(QTableWidget *grid, int row, int column, const QString &text)
    {
        grid->setCurrentCell(row, column);
        grid->editItem(grid->item(row, column));
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        ProcessEvents();
    }
    // Clicks the middle of the cell, so the tests expect a check cell to react there and not just
    // on its box. visualItemRect is in viewport coordinates, hence the event goes to the viewport
    // and not to the grid.
    static void ClickCell(QTableWidget *grid, int row, int column)
    {
        const QRect cell = grid->visualItemRect(grid->item(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // The window titles, captions and questions compared below are Russian, so the language is set
    // before a dialog is built.
    ScopedLanguage FLanguage{QStringLiteral("ru")};
    TCollPodpis FList;
    TCollPodpis FSavedDefaults;
};

// Adds organisations and contacts to the fresh projects database. Both queries run over the
// connection that the base constructor has already opened.
class SignerChooserTest : public ProjectsDbTest {
protected:
    SignerChooserTest() : sq1(dm.DBProj), sq2(dm.DBProj)
    {
        // Organisation 1 has a short name, while 2 and 3 have an empty one and can be captioned by
        // their full name alone. Organisation 3 gets no contacts.
        Exec(QStringLiteral("insert into company (id, name, fullname, id_category) values (1, 'Альфа', 'ТОВ Альфа', 0)"));
        Exec(QStringLiteral("insert into company (id, name, fullname, id_category) values (2, '', 'ПАТ Бета', 0)"));
        Exec(QStringLiteral("insert into company (id, name, fullname, id_category) values (3, '', 'Гамма', 0)"));
        // The spaces around the name are deliberate: the chooser is expected to show and return it
        // trimmed.
        Exec(QStringLiteral("insert into contacts (id, name, dolgn, phone, id_company) values (1, ' Іваненко І.І. ', 'директор', '111', 1)"));
        Exec(QStringLiteral("insert into contacts (id, name, dolgn, id_company) values (2, 'Петренко П.П.', 'ГІП', 1)"));
        Exec(QStringLiteral("insert into contacts (id, name, dolgn, id_company) values (3, 'Сидоренко С.С.', 'інженер', 2)"));
        // Just the ids are set. Names and contacts have to come from the database when the chooser
        // opens, which the first test checks at its end.
        Zakaz.ID = 1;
        Podryad.ID = 2;
    }

    // Group captions, each followed by its rows as "post|name".
    static QStringList Shown(TfmSelectPodpisPersonDB &form)
    {
        // The model is two levels deep: groups at the top, contacts below them with the post in
        // column 0 and the name in column 1. An empty model gives an empty list.
        QStringList out;
        QStandardItemModel *model = form.Model();
        for (int g = 0; g < model->rowCount(); ++g) {
            QStandardItem *group = model->item(g);
            out << group->text();
            for (int r = 0; r < group->rowCount(); ++r)
                out << group->child(r, 0)->text() + QLatin1Char('|') + group->child(r, 1)->text();
        }
        return out;
    }

    TIBSQL sq1;
    TIBSQL sq2;
    TCompany Zakaz;
    TCompany Podryad;
};


TEST_F(PodpisiDlgTest, UkrainianEditsLeaveTheRussianLinesAndApplyHandsThemBack)
{
    const QStringList before = Lines(FList);
    bool modified = false;
    int result = 0;
    // The 1 selects the Ukrainian texts, the same index as in Dolg[1] and Name[1]; a 0 selects the
    // Russian ones.
    WithModal([&] { result = PodpisiDlg(nullptr, FList, modified, 1, 4); },
              [&](QWidget *dialog) {
                  auto *form = static_cast<TfmPodpisi *>(dialog);
                  EXPECT_EQ(form->windowTitle(), QStringLiteral("Редактирование списка подписей"));
                  EXPECT_TRUE(FindByName<QToolButton>(form, QStringLiteral("btnUkr"))->isChecked());
                  QTableWidget *grid = form->Grid();
                  // Stops the callback here if rows are missing, since item() returns null for a
                  // cell that does not exist and the next lines dereference it.
                  ASSERT_EQ(grid->rowCount(), 3);
                  EXPECT_EQ(grid->item(1, TfmPodpisi::colDolg)->text(), QStringLiteral("Головний інженер"));
                  EXPECT_EQ(grid->item(0, TfmPodpisi::colPrint)->checkState(), Qt::Checked);

                  TypeCell(grid, 1, TfmPodpisi::colDolg, QStringLiteral("Головний інженер проєкту"));
                  TypeCell(grid, 1, TfmPodpisi::colName, QStringLiteral("Петренко П.П."));
                  ClickCell(grid, 2, TfmPodpisi::colPrint);
                  ClickCell(grid, 2, TfmPodpisi::colFreeString);
                  EXPECT_EQ(grid->item(2, TfmPodpisi::colPrint)->checkState(), Qt::Checked);
                  EXPECT_EQ(Lines(FList), before); // the caller's list waits for "Применить"

                  // Russian shows the Russian lines as they were.
                  FindByName<QToolButton>(form, QStringLiteral("btnRus"))->click();
                  EXPECT_EQ(grid->item(1, TfmPodpisi::colDolg)->text(), QStringLiteral("Главный инженер"));
                  // The picture is for looking at; no assertion depends on it or on the save
                  // succeeding.
                  dialog->grab().save(QStringLiteral("/tmp/fmPodpisi.png"));
                  FindByName<QPushButton>(form, QStringLiteral("btnApply"))->click();
              });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(modified);
    EXPECT_EQ(Lines(FList), (QStringList{before[0],
                                         QStringLiteral("1|Главный инженер|Головний інженер проєкту|Петров П.П.|Петренко П.П.|0"),
                                         QStringLiteral("1|Составил|Склав|||1")}));

    // Applied without a change: confirmed, not modified.
    modified = true;
    // The flag goes in as true, so the check below passes only if the dialog itself writes false.
    WithModal([&] { result = PodpisiDlg(nullptr, FList, modified, 0, 4); },
              [&](QWidget *dialog) { FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click(); });
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(modified);
}

TEST_F(PodpisiDlgTest, CancelLeavesTheCallersListAndFlag)
{
    const QStringList before = Lines(FList);
    // Both starting values are tried, because one alone could not tell a flag left untouched from
    // one set to that same value.
    for (bool flag : {false, true}) {
        bool modified = flag;
        int result = 0;
        WithModal([&] { result = PodpisiDlg(nullptr, FList, modified, 0, 4); },
                  [&](QWidget *dialog) {
                      auto *form = static_cast<TfmPodpisi *>(dialog);
                      TypeCell(form->Grid(), 0, TfmPodpisi::colDolg, QStringLiteral("Генеральный директор"));
                      ClickCell(form->Grid(), 0, TfmPodpisi::colPrint);
                      // Proves that the edits reached the form, so the unchanged list below is due
                      // to the cancel and not to typing that failed.
                      EXPECT_TRUE(form->ModifyPrintOpt());
                      FindByName<QPushButton>(form, QStringLiteral("btnCancel"))->click();
                  });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(modified, flag);
        EXPECT_EQ(Lines(FList), before);
    }
}

TEST_F(PodpisiDlgTest, ResetTakesTheUsersDefaultsOnlyWhenConfirmed)
{
    TCollPodpis defaults;
    defaults.Clear(4);
    // Item(0) is used straight after Clear(4), with nothing added: a cleared list is expected to
    // hold a line already.
    defaults.Item(0)->Dolg[0] = QStringLiteral("Начальник отдела");
    defaults.Item(0)->Dolg[1] = QStringLiteral("Начальник відділу");
    CurUser().ps->get_PrnOpt()->Item(4)->Podpis->Assign(defaults);
    const QStringList before = Lines(FList);

    // Answering no must keep the lines and the unmodified state; answering yes must replace the
    // lines and mark the form modified.
    const struct {
        int answer;
        QStringList lines;
        bool modified;
    } cases[] = {{IDNO, before, false}, {IDYES, Lines(defaults), true}};
    for (const auto &c : cases) {
        // Each case gets a new form built from FList. Nothing is applied, so the first case cannot
        // affect the second.
        TfmPodpisi form(nullptr, FList, 1, 4);
        form.show();
        EXPECT_EQ(AnswerBox([&] { FindByName<QPushButton>(&form, QStringLiteral("btnDefault"))->click(); }, c.answer),
                  QStringLiteral("Вы действительно хотите установить настройки печати по умолчанию?"));
        EXPECT_EQ(Lines(form.Podpis()), c.lines) << c.answer;
        EXPECT_EQ(form.ModifyPrintOpt(), c.modified);
        EXPECT_EQ(form.Grid()->rowCount(), form.Podpis().Count());
        // The form was opened with language 1, so the grid shows the Ukrainian post: "Директор"
        // after no, "Начальник відділу" after yes.
        EXPECT_EQ(form.Grid()->item(0, TfmPodpisi::colDolg)->text(), form.Podpis().Item(0)->Dolg[1]);
    }
}

TEST_F(SignerChooserTest, ContactsAreGroupedUnderTheCustomerAndTheDesigner)
{
    // The leading digit is a role key that becomes the role's name: 1, 3 and 5 are known here.
    // Text with the unknown 9 comes back unchanged, and empty text stays empty.
    EXPECT_EQ(TfmSelectPodpisPersonDB::GroupCaption(QStringLiteral("1Альфа")), QStringLiteral("  Заказчик Альфа"));
    EXPECT_EQ(TfmSelectPodpisPersonDB::GroupCaption(QStringLiteral("3Бета")), QStringLiteral("  Генподрядчик Бета"));
    EXPECT_EQ(TfmSelectPodpisPersonDB::GroupCaption(QStringLiteral("9Бета")), QStringLiteral("9Бета"));
    EXPECT_EQ(TfmSelectPodpisPersonDB::GroupCaption(QString()), QString());
    {
        // The role names follow the interface language.
        ScopedLanguage uk(QStringLiteral("uk"));
        EXPECT_EQ(TfmSelectPodpisPersonDB::GroupCaption(QStringLiteral("1Альфа")), QStringLiteral("  Замовник Альфа"));
        EXPECT_EQ(TfmSelectPodpisPersonDB::GroupCaption(QStringLiteral("5Бета")), QStringLiteral("  Проєктувальник Бета"));
    }

    // Goes in as the contact to open on and comes back as the chosen one, here from 2 to 1.
    int contact = 2;
    QString name, dolgn, phone = QStringLiteral("x"), email = QStringLiteral("x");
    int result = 0;
    // The designer is passed before the customer, yet the customer's group is shown first.
    WithModal([&] { result = SelctContactFromDB(&Podryad, &Zakaz, dm.DBProj, sq1, sq2, contact, name, dolgn, phone, email); },
              [&](QWidget *dialog) {
                  auto *form = static_cast<TfmSelectPodpisPersonDB *>(dialog);
                  EXPECT_EQ(form->windowTitle(), QStringLiteral("Выбор подписанта из базы организаций"));
                  EXPECT_EQ(Shown(*form), (QStringList{QStringLiteral("  Заказчик Альфа"),
                                                       QStringLiteral("директор|Іваненко І.І."),
                                                       QStringLiteral("ГІП|Петренко П.П."),
                                                       QStringLiteral("  Проектировщик ПАТ Бета"),
                                                       QStringLiteral("інженер|Сидоренко С.С.")}));
                  // Row 1 is the designer's group. It is open although the current contact lies in
                  // the customer's group.
                  EXPECT_TRUE(form->List()->isExpanded(form->Model()->index(1, 0)));
                  // Opened on the caller's contact.
                  EXPECT_EQ(form->CurrentContact()->data(ContactIdRole).toString(), QStringLiteral("2"));
                  auto *apply = FindByName<QPushButton>(form, QStringLiteral("btnApply"));
                  EXPECT_TRUE(apply->isEnabled());
                  // A group row cannot be chosen.
                  form->List()->setCurrentIndex(form->Model()->index(0, 0));
                  EXPECT_FALSE(apply->isEnabled());
                  form->FocusContact(QStringLiteral("1"));
                  EXPECT_TRUE(apply->isEnabled());
                  dialog->grab().save(QStringLiteral("/tmp/fmSelectPodpisPersonDB.png"));
                  form->List()->setFocus();
                  // Return in the list must choose the current contact just as the apply button
                  // would.
                  QTest::keyClick(form->List(), Qt::Key_Return);
              });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(contact, 1);
    EXPECT_EQ(name, QStringLiteral("Іваненко І.І."));
    EXPECT_EQ(dolgn, QStringLiteral("директор"));
    // Phone and e-mail went in as "x" and are expected back empty, although contact 1 has a phone
    // in its row.
    EXPECT_EQ(phone, QString());
    EXPECT_EQ(email, QString());
    // The caller's organisations were read again.
    EXPECT_EQ(Zakaz.FullName, QStringLiteral("ТОВ Альфа"));
    // Podryad was given nothing but its id, so this one contact was loaded by the chooser.
    EXPECT_EQ(Podryad.ContactCount(), 1);
}

TEST_F(SignerChooserTest, NothingToChooseReturnsTwo)
{
    // An organisation this database does not hold, whose record asks for
    // contacts to be entered; and one without contacts.
    TCompany foreign;
    foreign.ID = 99;
    foreign.FullName = QStringLiteral("Чужа");
    // The id of -1 marks an entry that is no real contact. It is shown as a prompt, but apply
    // stays disabled on it.
    auto placeholder = std::make_unique<TContact>();
    placeholder->id = -1;
    foreign.AddContact(std::move(placeholder));
    TCompany empty;
    // Organisation 3 exists but has no contacts, so its group is left out entirely. It also serves
    // as the designer in each case.
    empty.ID = 3;

    const struct {
        TCompany *zakaz;
        QStringList shown;
        Qt::Key key;
    } cases[] = {
        {&foreign, {QStringLiteral("  Заказчик Чужа"), QStringLiteral("Введите контакты|")}, Qt::Key_Return},
        {&empty, {}, Qt::Key_Return},
        {&empty, {}, Qt::Key_Escape},
    };
    for (const auto &c : cases) {
        int contact = -1;
        // A name set beforehand shows that the caller's values survive when nothing is chosen.
        QString name = QStringLiteral("старе"), dolgn, phone, email;
        int result = 0;
        WithModal([&] { result = SelctContactFromDB(&empty, c.zakaz, dm.DBProj, sq1, sq2, contact, name, dolgn, phone, email); },
                  [&](QWidget *dialog) {
                      auto *form = static_cast<TfmSelectPodpisPersonDB *>(dialog);
                      EXPECT_EQ(Shown(*form), c.shown);
                      EXPECT_FALSE(FindByName<QPushButton>(form, QStringLiteral("btnApply"))->isEnabled());
                      form->List()->setFocus();
                      // With nothing to choose, Return ends with the same result 2 as Escape.
                      QTest::keyClick(form->List(), c.key);
                  });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(name, QStringLiteral("старе"));
    }
}

TEST_F(SignerChooserTest, TheOrganisationsWindowIsOpenedAndTheListReloaded)
{
    // Opens on contact 3, who belongs to organisation 2; that is why the organisations window is
    // expected to stand on 2.
    TfmSelectPodpisPersonDB form(nullptr, &Podryad, &Zakaz, dm.DBProj, sq1, sq2, 3);
    form.show();
    WithModal([&] { FindByName<QPushButton>(&form, QStringLiteral("btnOrgList"))->click(); },
              [&](QWidget *dialog) {
                  auto *organisations = static_cast<TfmCompany *>(dialog);
                  EXPECT_EQ(organisations->Current(QStringLiteral("ID")), QStringLiteral("2"));
                  // The contact is committed while the organisations window is open, so it can
                  // appear in the chooser only if the list is read again after that window closes.
                  Exec(QStringLiteral("insert into contacts (id, name, dolgn, id_company) values (4, 'Коваль К.К.', 'кошторисник', 2)"));
                  FindByName<QAction>(organisations, QStringLiteral("actExit"))->trigger();
              });
    // mid(3) skips the customer's caption and its two contacts, leaving the designer's group with
    // the new row.
    EXPECT_EQ(Shown(form).mid(3), (QStringList{QStringLiteral("  Проектировщик ПАТ Бета"),
                                               QStringLiteral("інженер|Сидоренко С.С."),
                                               QStringLiteral("кошторисник|Коваль К.К.")}));
    // The reload must keep the selection on the contact that was current before.
    EXPECT_EQ(form.CurrentContact()->data(ContactIdRole).toString(), QStringLiteral("3"));
}

} // namespace
