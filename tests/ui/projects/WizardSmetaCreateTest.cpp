// The creation wizard and the analogue objects on the test databases.

#include "ProjectsTestSupport.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaSMR.h"
#include "Translation.h"
#include "UClassUserParams.h"
#include "UObjectAnalogData.h"
#include "UfmObjectAnalog.h"
#include "UfmSmetaSMRCreate.h"
#include "UfmWizardSmetaCreate.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>
#include <QRadioButton>

namespace {

// The user and the folder have different codes, so a project stored under the user's code instead
// of the folder's would show in CODEPAR.
constexpr int UserCode = 10;
constexpr int PrivateFolder = 11;

// Gives the wizard two things it looks up while storing: an open normative database and a current
// user who owns a private folder. The tables of folders, projects and documents are emptied first,
// so the tests can compare whole tables and plain row counts.
class WizardTest : public ProjectsDbTest {
protected:
    WizardTest()
    {
        dm.DB.SetDatabaseName(Dbs.Normative());
        dm.DB.SetAccount(DefaultIBAccount());
        dm.DB.Open();
        // Children go before their parents: a document names its project in PARENT, and a project
        // names its folder in CODEPAR.
        Exec("delete from DOCUMENTS");
        Exec("delete from PROJECTS");
        Exec("delete from FOLDERS");
        // The owner code has to equal the code given to the current user below, as it is what ties
        // the folder to that user. Projects made by the wizard are expected under this folder.
        Exec(QStringLiteral("insert into FOLDERS (CODESELF, CODEPAR, NAME, MODE, OWNER, OWNERCODE, ISDEL) "
                            "values (%1, 1, 'Проекты - Иванов', 0, 'x', %2, 0)")
                 .arg(PrivateFolder)
                 .arg(UserCode));
        // The current user is shared by the whole program, so the old code and name are kept
        // before they are replaced, and the destructor puts them back for the tests that follow.
        FSavedCode = CurUser().UCode;
        FSavedName = CurUser().Name;
        CurUser().UCode = UserCode;
        CurUser().Name = QStringLiteral("Иванов");
    }
    ~WizardTest() override
    {
        CurUser().UCode = FSavedCode;
        CurUser().Name = FSavedName;
    }

    // The name and number of page 0 (the embedded pages have edits of
    // those names too).
    static QPlainTextEdit *StartName(QWidget *wizard)
    {
        return FindByName<QPlainTextEdit>(FindByName<QWidget>(wizard, QStringLiteral("TabStart")), QStringLiteral("mmName"));
    }
    static QLineEdit *StartNum(QWidget *wizard)
    {
        return FindByName<QLineEdit>(FindByName<QWidget>(wizard, QStringLiteral("TabStart")), QStringLiteral("edNum"));
    }
    // Types the name on page 0 and goes to the type page.
    void ToTypePage(TfmWizardSmetaCreate &wizard, const QString &name)
    {
        StartName(&wizard)->setPlainText(name);
        wizard.Next();
        ASSERT_EQ(wizard.CurrentPage(), wpSmetaType);
    }
    // The number in the radio button's name is also the index used with Candidate. Next then opens
    // the page of that type, for example wp2P for 2 and wpSMR for 4. The wizard has to be on the
    // type page already.
    void ChooseType(TfmWizardSmetaCreate &wizard, int type)
    {
        FindByName<QRadioButton>(&wizard, QStringLiteral("rbType%1").arg(type))->setChecked(true);
        wizard.Next();
    }

    int FSavedCode = 0;
    QString FSavedName;
};

TEST_F(WizardTest, TheSilentPathStoresTheDefaultProjectInThePrivateFolder)
{
    QString projectGuid, smetaGuid;
    // The silent path is run without any handler for a dialog, so it must finish without asking
    // anything. Both keys come back through the references.
    ASSERT_EQ(ShowWizardSmetaCreate(nullptr, dm, true, projectGuid, smetaGuid), 1);
    ASSERT_FALSE(projectGuid.isEmpty());
    ASSERT_FALSE(smetaGuid.isEmpty());
    EXPECT_EQ(Rows("select CODEPAR, NAME, OWNERNAME from PROJECTS"),
              QStringList{QStringLiteral("%1|Новый проект|Иванов").arg(PrivateFolder)});
    EXPECT_EQ(One(QStringLiteral("select GUID from PROJECTS")), projectGuid);
    EXPECT_EQ(Rows(QStringLiteral("select TYPEDOC, PARENT from DOCUMENTS where GUID = '%1'").arg(smetaGuid)),
              QStringList{QStringLiteral("0|%1").arg(projectGuid)});
    // Two document rows belong to the project, yet just one item is loaded as an estimate below. A
    // count of document rows is therefore not a count of estimates.
    EXPECT_EQ(One(QStringLiteral("select count(*) from DOCUMENTS where PARENT = '%1'").arg(projectGuid)),
              QStringLiteral("2"));

    // The project is read back into a fresh object by its key, so the name and kind checked are
    // those that reached the database and not values left in the wizard.
    TCollSmetaDocument loaded;
    loaded.Guid = projectGuid;
    ASSERT_TRUE(loaded.LoadFromBase(dm.sqProj, false));
    ASSERT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(loaded.GetItem(0)->get_Name(), QStringLiteral("Новая смета"));
    EXPECT_EQ(loaded.GetItem(0)->GetSmetaKind(), 0);
}

TEST_F(WizardTest, NamesLoseLineBreaksAndTheProjectNameItsApostrophes)
{
    TfmWizardSmetaCreate wizard(nullptr, dm);
    // The line break becomes a space in every name. The apostrophes turn into backticks in
    // ProjName alone, while Name and NameStrojka keep them as typed.
    ToTypePage(wizard, QStringLiteral("Дом 'А'\nкорпус 2"));
    EXPECT_EQ(wizard.Project().ProjName, QStringLiteral("Дом `А` корпус 2"));
    EXPECT_EQ(wizard.Project().Name, QStringLiteral("Дом 'А' корпус 2"));
    EXPECT_EQ(wizard.Project().NameStrojka, wizard.Project().Name);
}

TEST_F(WizardTest, PageZeroRefusesABlankName)
{
    TfmWizardSmetaCreate wizard(nullptr, dm);
    // Spaces around a line break still count as blank, so replacing the break by a space must not
    // turn the text into a valid name.
    StartName(&wizard)->setPlainText(QStringLiteral(" \n "));
    WithModal([&] { wizard.Next(); },
              [](QWidget *box) {
                  EXPECT_EQ(BoxText(box), QStringLiteral("Введите имя сметы!"));
                  Answer(box, IDOK);
              });
    EXPECT_EQ(wizard.CurrentPage(), wpStart);
}

TEST_F(WizardTest, GeodesyTakesItsOwnVatDefault)
{
    TProjSettings &ps = *CurUser().ps;
    const bool design = ps.get_IsNotNDSObjectArr(0), geodesy = ps.get_IsNotNDSObjectArr(2);
    // The two defaults are made opposite before the wizard is built. Had the geodesy estimate
    // taken the design default at index 0, the flag would be false.
    ps.set_IsNotNDSObjectArr(0, false);
    ps.set_IsNotNDSObjectArr(2, true);
    TfmWizardSmetaCreate wizard(nullptr, dm);
    ToTypePage(wizard, QStringLiteral("Съемка"));
    ChooseType(wizard, 2);
    EXPECT_EQ(wizard.CurrentPage(), wp2P);
    EXPECT_TRUE(wizard.Candidate(2)->IsNotNDSObject);
    EXPECT_EQ(wizard.Candidate(2)->GetSmetaKind(), 2);
    // The settings belong to the shared user and the fixture restores just the code and the name,
    // so the test puts both values back itself.
    ps.set_IsNotNDSObjectArr(0, design);
    ps.set_IsNotNDSObjectArr(2, geodesy);
}

TEST_F(WizardTest, GoingBackGivesTheEstimateTheNewNameAndANewGuid)
{
    TfmWizardSmetaCreate wizard(nullptr, dm);
    ToTypePage(wizard, QStringLiteral("Первое"));
    ChooseType(wizard, 0);
    // This is a copy of the key, so it can still be compared after the candidate has been given
    // another one.
    const QString first = wizard.Candidate(0)->CodeSelf;
    wizard.Next();
    ASSERT_EQ(wizard.CurrentPage(), wpFinish);
    // Three steps lead from the finish back to the start: the page of the estimate, the type page
    // and page 0.
    wizard.Back();
    wizard.Back();
    wizard.Back();
    ASSERT_EQ(wizard.CurrentPage(), wpStart);
    ToTypePage(wizard, QStringLiteral("Второе"));
    ChooseType(wizard, 0);
    // The second pass has to prepare the estimate anew although the same type is chosen. Keeping
    // the candidate of the first pass would leave the old key and the old name in it.
    EXPECT_NE(wizard.Candidate(0)->CodeSelf, first);
    EXPECT_EQ(wizard.Candidate(0)->Name, QStringLiteral("Второе"));
}

TEST_F(WizardTest, ASmrPageThatFailsToApplyKeepsTheWizardOnIt)
{
    TfmWizardSmetaCreate wizard(nullptr, dm);
    ToTypePage(wizard, QStringLiteral("Школа"));
    ChooseType(wizard, 4);
    ASSERT_EQ(wizard.CurrentPage(), wpSMR);
    // The edit is looked up inside the embedded form. The text is no number, so the page's own
    // apply fails, and Next must respect that and not move on.
    FindByName<QLineEdit>(wizard.FormSmetaSMR(), QStringLiteral("edSMR"))->setText(QStringLiteral("1.2.3"));
    WithModal([&] { wizard.Next(); },
              [](QWidget *box) {
                  EXPECT_EQ(BoxText(box), QStringLiteral("Ошибка при вводе суммы СМР!"));
                  Answer(box, IDOK);
              });
    EXPECT_EQ(wizard.CurrentPage(), wpSMR);
    // The same page accepts a corrected amount after the refusal, and the summary then shows the
    // new value, so nothing of the failed attempt remains.
    FindByName<QLineEdit>(wizard.FormSmetaSMR(), QStringLiteral("edSMR"))->setText(QStringLiteral("500"));
    wizard.Next();
    ASSERT_EQ(wizard.CurrentPage(), wpFinish);
    EXPECT_TRUE(wizard.SummaryText().contains(QStringLiteral("Стоимость СМР:   500"))) << wizard.SummaryText().toStdString();
}

TEST_F(WizardTest, TheSummaryEscapesWhatTheUserTyped)
{
    TfmWizardSmetaCreate wizard(nullptr, dm);
    // The number is typed before ToTypePage, because that call leaves page 0.
    StartNum(&wizard)->setText(QStringLiteral("<i>7</i>"));
    ToTypePage(wizard, QStringLiteral("<b>Дом</b> & сад"));
    ChooseType(wizard, 3);
    wizard.Next();
    ASSERT_EQ(wizard.CurrentPage(), wpFinish);
    const QString html = wizard.SummaryHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;Дом&lt;/b&gt; &amp; сад")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;i&gt;7&lt;/i&gt;")));
    // The escaped name contains no raw tag, so this check also requires the summary's own markup
    // to do without that tag. Styling the summary with it would break the test.
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("</table></body></html>")));
    const QStringList lines = wizard.SummaryText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Тип сметы:   Смета по форме 3-П"));
    // The plain text has an empty line between the kind of estimate and the rest, so the parts of
    // the summary are found from the third line on.
    EXPECT_EQ(lines[1], QString());
}

TEST_F(WizardTest, CancelLeavesNoRows)
{
    // Both keys start filled and the result starts at -1, so the empty keys and the 0 must have
    // been written by the call.
    QString projectGuid = QStringLiteral("x"), smetaGuid = QStringLiteral("y");
    int result = -1;
    WithModal([&] { result = ShowWizardSmetaCreate(nullptr, dm, false, projectGuid, smetaGuid); },
              [](QWidget *dialog) {
                  auto *wizard = static_cast<TfmWizardSmetaCreate *>(dialog);
                  StartName(dialog)->setPlainText(QStringLiteral("Дом"));
                  // Three steps take the wizard from page 0 through the type page and the
                  // estimate's page to the finish, so the cancel comes when everything has been
                  // prepared and nothing may have been stored.
                  wizard->Next();
                  wizard->Next();
                  wizard->Next();
                  // Cancel opens its question on top of the wizard, which is itself modal, so the
                  // box needs a handler of its own inside this one.
                  WithModalOver(dialog, [&] { wizard->Cancel(); }, [](QWidget *box) { Answer(box, IDYES); });
              });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(projectGuid.isEmpty());
    EXPECT_TRUE(smetaGuid.isEmpty());
    EXPECT_EQ(One("select count(*) from PROJECTS"), QStringLiteral("0"));
    EXPECT_EQ(One("select count(*) from DOCUMENTS"), QStringLiteral("0"));
}

TEST_F(WizardTest, CreateWritesTheProjectRowAndItsDocumentsTogether)
{
    TfmWizardSmetaCreate wizard(nullptr, dm);
    ToTypePage(wizard, QStringLiteral("Склад"));
    ChooseType(wizard, 0);
    wizard.Next();
    ASSERT_EQ(wizard.CurrentPage(), wpFinish);
    // A key too long for its column makes the estimate's row fail after
    // the project's rows went in.
    const QString key = wizard.Candidate(0)->CodeSelf;
    wizard.Candidate(0)->CodeSelf = key + QStringLiteral("-too-long");
    // Create tells the user about the failure in a box, which has to be answered before the call
    // returns. The result stays wscrCancel, and the project's rows are taken back together with
    // the failed document.
    WithModal([&] { wizard.Create(); }, [](QWidget *box) { Answer(box, IDOK); });
    EXPECT_EQ(wizard.WindowResult(), wscrCancel);
    EXPECT_EQ(One("select count(*) from PROJECTS"), QStringLiteral("0")) << "no project row without its documents";
    EXPECT_EQ(One("select count(*) from DOCUMENTS"), QStringLiteral("0"));
    // After the failed attempt the estimate is reached through the project. With its key put back
    // the same wizard can create again, and exactly one project row shows that the first attempt
    // left nothing behind.
    wizard.Project().GetItem(0)->CodeSelf = key;
    wizard.Create();
    EXPECT_EQ(wizard.WindowResult(), wscrFinish);
    EXPECT_EQ(Rows("select NAME, CODEPAR from PROJECTS"), QStringList{QStringLiteral("Склад|%1").arg(PrivateFolder)});
    EXPECT_EQ(One("select count(*) from DOCUMENTS"), QStringLiteral("2"));
}

// --- Analogue objects -----------------------------------------------------

class ObjectAnalogTest : public ProjectsDbTest {
protected:
    ObjectAnalogTest()
    {
        Exec("delete from ANALOG_OBJECT");
        Exec("insert into ANALOG_OBJECT (ID, OBJECT_NAME, COST_SMR, COST_OBORUD) values (1, 'Школа', 1000, 200)");
        Exec("insert into ANALOG_OBJECT (ID, OBJECT_NAME, COST_SMR, COST_OBORUD) values (2, 'Сад', 500, 0)");
        // The next id drawn from the generator is then 11, which the test of Save relies on, and
        // it cannot collide with the two fixed ids.
        Exec("set generator GEN_OBJECT to 10");
    }
};

TEST_F(ObjectAnalogTest, NewAndChangedRowsAreWrittenBySave)
{
    TObjectAnalogList list;
    list.Load(dm.DBProj);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Row(0).FL, QString());
    list.SetValue(0, oaName, QStringLiteral("Школа №2"));
    const int added = list.Append();
    list.SetValue(added, oaName, QStringLiteral("Больница"));
    list.SetValue(added, oaCategoryComplexity, 3);
    EXPECT_EQ(list.Row(0).FL, QStringLiteral("U"));
    EXPECT_EQ(list.Row(added).FL, QStringLiteral("I")) << "a new row stays new when edited";
    EXPECT_TRUE(list.Modified());
    // Save writes the marked rows, gives the new one its id from the generator and clears the
    // marks, so a second Save would not insert the row again.
    list.Save(dm.DBProj);
    EXPECT_FALSE(list.Modified());
    EXPECT_EQ(list.Row(added).Id, 11);
    EXPECT_EQ(list.Row(added).FL, QString());
    // A field that was not set reads as an empty text after the last bar. The extra parentheses
    // keep the macro from splitting the list at its commas.
    EXPECT_EQ(Rows("select ID, OBJECT_NAME, CATEGORY_COMPLEXITY from ANALOG_OBJECT order by ID"),
              (QStringList{QStringLiteral("1|Школа №2|"), QStringLiteral("2|Сад|"), QStringLiteral("11|Больница|3")}));
}

TEST_F(ObjectAnalogTest, DeletingAnUnsavedRowWritesNothing)
{
    TObjectAnalogList list;
    list.Load(dm.DBProj);
    const int added = list.Append();
    // The row exists in the list alone, so deleting it needs no statement to the database.
    // Afterwards index 1 is again the stored object with id 2.
    list.Delete(dm.DBProj, added);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(One("select count(*) from ANALOG_OBJECT"), QStringLiteral("2"));
    // For a stored row Delete removes the database row itself, without waiting for Save. Dropping
    // the other changes later does not bring it back.
    list.Delete(dm.DBProj, 1);
    EXPECT_EQ(Rows("select ID from ANALOG_OBJECT"), QStringList{QStringLiteral("1")}) << "a stored row goes at once";
}

// "Выход" with changes the database refuses (a name longer than its
// column): Yes saves, the save fails and the user is told; the window
// stays open with the changes, which are still to be saved or dropped.
TEST_F(ObjectAnalogTest, ExitWhoseSaveFailsKeepsTheWindowAndItsChanges)
{
    TfmObjectAnalog form(nullptr, dm.DBProj, false, 1);
    form.show();
    ProcessEvents();
    const QString tooLong(600, QChar(u'Ш'));
    // The grid has one column in front of the list's fields, hence the + 1. Setting the text of
    // the cell goes through the form's handler, which must carry the change into the list and mark
    // it.
    form.Grid()->item(0, oaName + 1)->setText(tooLong);
    ASSERT_TRUE(form.List().Modified());
    const QString question = Tr(QStringLiteral("Сохранить изменения объектов-аналогов ?"));
    // The question about saving gets Yes and any other box OK, while the texts are kept in order.
    // The first exit must give two of them: the question and the message about the failed save.
    TBoxRecorder boxes([&](const QString &text) { return text == question ? IDYES : IDOK; });
    QTest::mouseClick(FindByName<QPushButton>(&form, QStringLiteral("btnExit")), Qt::LeftButton);
    ProcessEvents();
    ASSERT_EQ(boxes.Texts.size(), 2) << boxes.Texts.join(u'|').toStdString();
    EXPECT_EQ(boxes.Texts.first(), question);
    EXPECT_TRUE(form.isVisible()) << "the window stays open";
    EXPECT_EQ(form.result(), 0);
    EXPECT_TRUE(form.List().Modified());
    // The list keeps the refused text while the database keeps the old name, so the user can still
    // correct it.
    EXPECT_EQ(form.List().Row(0).Value[oaName].toString(), tooLong);
    EXPECT_EQ(One("select OBJECT_NAME from ANALOG_OBJECT where ID = 1"), QStringLiteral("Школа"));
    // The name is corrected and the recorded texts are cleared, so the second exit is judged
    // alone: it asks once, saves, and closes without a further message.
    form.List().SetValue(0, oaName, QStringLiteral("Школа №3"));
    boxes.Texts.clear();
    QTest::mouseClick(FindByName<QPushButton>(&form, QStringLiteral("btnExit")), Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(boxes.Texts, QStringList{question});
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(One("select OBJECT_NAME from ANALOG_OBJECT where ID = 1"), QStringLiteral("Школа №3"));
}

// The database refusing every write of an analogue object (a trigger),
// while the object lives.
struct TAnalogRefusal {
    explicit TAnalogRefusal(TIBDatabase &db) : Db(db)
    {
        // The exception has to exist before the trigger that raises it. Each statement is
        // committed on its own, so the refusal is in force for the form's transactions too.
        ExecCommit(Db, QStringLiteral("CREATE EXCEPTION E_NO_ANALOG 'analogue objects refused here'"));
        // The trigger fires on inserts and updates but not on deletes, so reading and deleting
        // objects still work while it exists.
        ExecCommit(Db, QStringLiteral("CREATE TRIGGER ANALOG_NO_WRITE FOR ANALOG_OBJECT BEFORE INSERT OR UPDATE "
                                      "AS BEGIN EXCEPTION E_NO_ANALOG; END"));
    }
    ~TAnalogRefusal()
    {
        // The trigger goes first, since the exception cannot be dropped while the trigger depends
        // on it.
        ExecCommit(Db, QStringLiteral("DROP TRIGGER ANALOG_NO_WRITE"));
        ExecCommit(Db, QStringLiteral("DROP EXCEPTION E_NO_ANALOG"));
    }
    // The connection is held by reference and used again in the destructor, so it must outlive
    // this object.
    TIBDatabase &Db;
};

// The text is translated at each call, so it matches the box in whatever language is in force at
// that moment.
const QString AnalogQuestion() { return Tr(QStringLiteral("Сохранить изменения объектов-аналогов ?")); }

// Answers the question as asked and the refusal with OK; keeps the texts.
TBoxRecorder AnswerAnalog(int answer)
{
    // The answer is captured by value because the recorder goes on using it after this function
    // has returned.
    return TBoxRecorder([answer](const QString &text) { return text == AnalogQuestion() ? answer : IDOK; });
}

// An edited name, and each way out of the list: Cancel keeps the window and
// the change; Yes whose save the database refuses says why (its reason on
// a line of its own) and keeps them; No drops them.
TEST_F(ObjectAnalogTest, EveryWayOutOfAnEditAsksAndKeepsWhatIsNotStored)
{
    const struct {
        const char *Name;
        std::function<void(TfmObjectAnalog &)> Take;
    } ways[] = {
        {"Выход", [](TfmObjectAnalog &f) { FindByName<QPushButton>(&f, QStringLiteral("btnExit"))->click(); }},
        {"Esc", [](TfmObjectAnalog &f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"the title bar's X", [](TfmObjectAnalog &f) { f.close(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Name);
        // Each way out gets a form of its own, since the last answer closes it. The name in the
        // database is unchanged by then, so the next round starts from the same row.
        TfmObjectAnalog form(nullptr, dm.DBProj, false, 1);
        form.show();
        ProcessEvents();
        form.Grid()->item(0, oaName + 1)->setText(QStringLiteral("Школа №9"));
        ASSERT_TRUE(form.List().Modified());
        // What has to hold after an exit that did not go through: the window, the mark in the list
        // and the edited cell remain, and the database still has the old name.
        const auto kept = [&] {
            EXPECT_TRUE(form.isVisible());
            EXPECT_TRUE(form.List().Modified());
            EXPECT_EQ(form.Grid()->item(0, oaName + 1)->text(), QStringLiteral("Школа №9"));
            EXPECT_EQ(One("select OBJECT_NAME from ANALOG_OBJECT where ID = 1"), QStringLiteral("Школа"));
        };
        {
            // The recorder lives to the end of this block, so it is gone before the next one with
            // another answer takes over.
            TBoxRecorder boxes = AnswerAnalog(IDCANCEL);
            way.Take(form);
            ProcessEvents();
            EXPECT_EQ(boxes.Texts, QStringList{AnalogQuestion()});
            kept();
        }
        {
            // The refusal is declared before the recorder and ends with the block, so the trigger
            // is out of the database before the answer No is tried.
            TAnalogRefusal refusal(dm.DBProj);
            TBoxRecorder boxes = AnswerAnalog(IDYES);
            way.Take(form);
            ProcessEvents();
            ASSERT_EQ(boxes.Texts.size(), 2);
            // The message is one fixed line and then the database's reason. The line break is part
            // of the check, as the reason has to stand on a line of its own.
            EXPECT_TRUE(boxes.Texts[1].startsWith(Tr(QStringLiteral("Изменения не сохранены.")) + u'\n'));
            EXPECT_TRUE(boxes.Texts[1].contains(QStringLiteral("analogue objects refused here")));
            kept();
        }
        TBoxRecorder boxes = AnswerAnalog(IDNO);
        way.Take(form);
        ProcessEvents();
        EXPECT_EQ(boxes.Texts, QStringList{AnalogQuestion()});
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(One("select OBJECT_NAME from ANALOG_OBJECT where ID = 1"), QStringLiteral("Школа"));
    }
}

// In pick mode a row added is not stored: the pick's cancel and Esc ask
// about it, and "Применить" on it asks too: a refused save hands back
// nothing and keeps the list open, a dropped row leaves the list as stored
// to choose from, and only a stored row is handed back, with its id.
TEST_F(ObjectAnalogTest, APickHandsBackOnlyAStoredRow)
{
    const struct {
        const char *Name;
        std::function<void(TfmObjectAnalog &)> Take;
    } ways[] = {
        {"Отмена", [](TfmObjectAnalog &f) { FindByName<QPushButton>(&f, QStringLiteral("btnCancel"))->click(); }},
        {"Esc", [](TfmObjectAnalog &f) { QTest::keyClick(&f, Qt::Key_Escape); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Name);
        TfmObjectAnalog form(nullptr, dm.DBProj, true, 1);
        form.show();
        ProcessEvents();
        FindByName<QPushButton>(&form, QStringLiteral("btnAdd"))->click();
        ASSERT_EQ(form.List().Count(), 3);
        // The order matters: Cancel and a refused Yes leave the form open for the next answer,
        // while No drops the row and closes it, so it has to come last.
        for (const int answer : {IDCANCEL, IDYES, IDNO}) {
            SCOPED_TRACE(answer);
            TAnalogRefusal refusal(dm.DBProj);
            TBoxRecorder boxes = AnswerAnalog(answer);
            way.Take(form);
            ProcessEvents();
            // value(0) gives an empty text when no box came up, so a missing question fails the
            // check and does not end in an index out of range.
            EXPECT_EQ(boxes.Texts.value(0), AnalogQuestion());
            EXPECT_EQ(form.isVisible(), answer != IDNO);
            // A result of 1 is what a completed pick returns. None of these ways out may give it,
            // even when the window closes.
            EXPECT_NE(form.result(), 1);
        }
        EXPECT_EQ(One("select count(*) from ANALOG_OBJECT"), QStringLiteral("2"));
    }

    TfmObjectAnalog form(nullptr, dm.DBProj, true, 1);
    form.show();
    ProcessEvents();
    auto *apply = FindByName<QPushButton>(&form, QStringLiteral("btnApply"));
    FindByName<QPushButton>(&form, QStringLiteral("btnAdd"))->click();
    // Apply works on the current row. Index 2 is the added one after the two stored rows, so the
    // click below tries to pick an object that has no id yet.
    ASSERT_EQ(form.Grid()->currentRow(), 2) << "the added row is current";
    {
        TAnalogRefusal refusal(dm.DBProj);
        TBoxRecorder boxes = AnswerAnalog(IDYES);
        apply->click();
        ProcessEvents();
        EXPECT_EQ(boxes.Texts.size(), 2);
        EXPECT_TRUE(form.isVisible()) << "nothing handed back";
        // -1 means that nothing was chosen, and it differs from any id in the table.
        EXPECT_EQ(form.ChosenId(), -1);
    }
    {
        // There is no refusal here: No on Apply drops the added row but does not end the pick,
        // unlike No on a cancel. The list goes back to its two stored rows and has no changes
        // left.
        TBoxRecorder boxes = AnswerAnalog(IDNO);
        apply->click();
        ProcessEvents();
        EXPECT_EQ(boxes.Texts, QStringList{AnalogQuestion()});
        EXPECT_TRUE(form.isVisible()) << "the list as stored, to choose from";
        EXPECT_EQ(form.List().Count(), 2);
        EXPECT_FALSE(form.List().Modified());
    }
    // The second stored row is made current. With nothing modified no question comes up, so no
    // recorder is needed, and the pick hands back id 2 with its cost of 500.
    form.Grid()->setCurrentCell(1, 1);
    apply->click();
    ProcessEvents();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), 1);
    EXPECT_EQ(form.ChosenId(), 2);
    EXPECT_EQ(form.ChosenSMR(), 500);
}

// The construction-cost dialog takes the analogue object of a pick only
// when one is handed back: a row added in the pick and not stored never
// becomes the estimate's analogue (id 0) nor its amounts (0).
TEST_F(ObjectAnalogTest, TheEstimateTakesOnlyAStoredAnalogue)
{
    TCollSmetaDocument project;
    std::unique_ptr<TSmetaDocument> made = project.CreateSmeta(tdSMR);
    auto *smr = static_cast<TSmetaDocumentSMR *>(made.get());
    // The estimate starts with the stored object 1 and its amounts, 1000 and 200. A pick that
    // handed over the unsaved row would replace them with 0, which the checks at the end would
    // show.
    smr->ObjectAnalogId = QStringLiteral("1");
    smr->SummaSMR = 1000;
    smr->SummaOborud = 200;
    TfmSmetaSMRCreate form(nullptr, smr);
    form.LoadWindow(0, smr);
    WithModal([&] { FindByName<QPushButton>(&form, QStringLiteral("btnObjectAnalog"))->click(); },
              [&](QWidget *dialog) {
                  // This runs inside the modal pick list opened by the button of the cost dialog.
                  // The added row becomes current, so Apply tries to hand it back.
                  FindByName<QPushButton>(dialog, QStringLiteral("btnAdd"))->click();
                  {
                      // The inner block ends the refusal and the first recorder before the cancel
                      // below is answered by a recorder of its own.
                      TAnalogRefusal refusal(dm.DBProj);
                      TBoxRecorder boxes = AnswerAnalog(IDYES);
                      FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
                      ProcessEvents();
                  }
                  // Still open: the pick is cancelled, its row dropped.
                  if (dialog->isVisible()) {
                      TBoxRecorder boxes = AnswerAnalog(IDNO);
                      FindByName<QPushButton>(dialog, QStringLiteral("btnCancel"))->click();
                  }
              });
    // The values are read from the form's own copy, where a picked object would be entered; the
    // estimate passed in would not show it before an apply.
    EXPECT_EQ(form.Smeta()->ObjectAnalogId, QStringLiteral("1"));
    EXPECT_EQ(form.Smeta()->SummaSMR, 1000);
    EXPECT_EQ(form.Smeta()->SummaOborud, 200);
}

} // namespace
