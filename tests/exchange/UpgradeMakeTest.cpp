// The package builder offscreen on the sample normative base: the header
// and the lists, scripts, loading a package back, and the round trip of a
// built, signed package installed into a second normative base.

#include "UpgradeTestSupport.h"

#include "TestSupport.h"
#include "UfmUpgradeInstall.h"
#include "UfmUpgrageMake.h"

#include "vteExcel.h"
#include "vteXlsxWriter.h"

#include <QDateEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// UpgradeBookOfNode takes the text before the first dot and left-pads it with zeros to four
// characters, so "П1. Проектні роботи" gives "00П1" and "ПБ1. x" gives "0ПБ1". A node with no dot,
// with nothing before the dot, or with only punctuation there gives an empty string, meaning no
// book.
TEST(UpgradeMakeText, BooksOfNodesAndStatementsOfScripts)
{
    const struct {
        const char *node;
        const char *book;
    } nodes[] = {
        {"П1. Проектні роботи", "00П1"}, {"ПБ1. x", "0ПБ1"}, {"П1 без крапки", ""}, {"", ""}, {". x", ""}, {"?!. x", ""},
    };
    for (const auto &n : nodes)
        EXPECT_EQ(UpgradeBookOfNode(QString::fromUtf8(n.node)), QString::fromUtf8(n.book)) << n.node;

    // SplitSqlScript cuts at semicolons and drops them. An empty statement between two semicolons
    // is kept, but nothing is added after the last one, and a final statement without a semicolon
    // still counts. Lines are joined with nothing between them, so a word break across lines has
    // to come from a space in the text itself, as in " where". Runs of spaces shrink to one,
    // inside quotes too.
    const struct {
        QStringList lines;
        QStringList statements;
    } scripts[] = {
        {{"a;;b;"}, {"a", "", "b"}},
        {{"select 1 from X;", "select 2 from Y;"}, {"select 1 from X", "select 2 from Y"}},
        {{"update   T", "set A =  1", " where B = 'x  y';"}, {"update Tset A = 1 where B = 'x y'"}},
        {{"insert into T values (1)"}, {"insert into T values (1)"}},
    };
    for (const auto &s : scripts)
        EXPECT_EQ(SplitSqlScript(s.lines), s.statements) << s.lines.join(u'|').toStdString();
}

// Each test gets its own data module, window and temporary folder, while the sample base is built
// once for the suite and shared. A test that wrote to the normative base would therefore be seen
// by the tests after it.
class UpgradeMake : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Source = new TArchivSampleDb(); }
    static void TearDownTestSuite()
    {
        delete Source;
        Source = nullptr;
    }
    // The base is opened and the global dmData pointed at this fixture's Dm before the window is
    // made, so the window never exists while dmData still holds the previous module.
    void SetUp() override
    {
        Dm.DB.SetAccount(DefaultIBAccount());
        Dm.DB.SetDatabaseName(Source->Dbs.Normative());
        Dm.DB.Open();
        Saved = std::exchange(dmData, &Dm);
        Window = std::make_unique<TfmUpgrageMake>(nullptr);
        Window->show();
        ProcessEvents();
    }
    // This undoes SetUp in reverse: the window goes first, while dmData and the open base are
    // still in place, then the old pointer returns. A transaction still open is committed before
    // the base is closed.
    void TearDown() override
    {
        Window.reset();
        dmData = Saved;
        if (Dm.DB.DefaultTransaction().InTransaction())
            Dm.DB.DefaultTransaction().Commit();
        Dm.DB.Close();
    }
    // Ticks the first child node whose text starts with the code, a dot and a space; the separator
    // keeps "П1" from matching "П10. ...". Top-level nodes are group headings and are passed over.
    // A code not found fails the test but does not stop it.
    static void Tick(QTreeWidget *tree, const QString &code)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->parent() && (*it)->text(0).startsWith(code + QStringLiteral(". "))) {
                (*it)->setCheckState(0, Qt::Checked);
                return;
            }
        ADD_FAILURE() << "no book " << code.toStdString();
    }
    // Returns the codes of the ticked child nodes in tree order, not in the order of ticking. The
    // code is the text up to the first dot, without the zero padding that GetBooksList adds.
    static QStringList Ticked(QTreeWidget *tree)
    {
        QStringList codes;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->parent() && (*it)->checkState(0) == Qt::Checked)
                codes << (*it)->text(0).section(u'.', 0, 0);
        return codes;
    }
    static QStringList Lines(QListWidget *list)
    {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    static void SetLines(QListWidget *list, const QStringList &lines)
    {
        list->clear();
        list->addItems(lines);
    }
    // What the window shows, for "nothing changed".
    QStringList Shown() const
    {
        const TfmUpgrageMake &w = *Window;
        return {w.e_Name->text(), w.e_Guid->text(), w.e_ver->text(), w.mem_Discr->toPlainText(),
                w.dtp_Date->date().toString(), Lines(w.lbox_SQL).join(u'|'), Lines(w.lbox_SQLProj).join(u'|'),
                Lines(w.lbox_popr).join(u'|'), Lines(w.lbox_rasc).join(u'|'), Ticked(w.cht_Base).join(u'|'),
                Ticked(w.cht_popr).join(u'|'), Ticked(w.cht_tech).join(u'|')};
    }

    static TArchivSampleDb *Source;
    // The expected message texts are Russian. As a member this is constructed before SetUp runs,
    // so the language is already set when the window is created.
    ScopedLanguage Ru{QStringLiteral("ru")};
    TdmData Dm;
    TdmData *Saved = nullptr;
    std::unique_ptr<TfmUpgrageMake> Window;
    QTemporaryDir Dir;
};
TArchivSampleDb *UpgradeMake::Source = nullptr;

TEST_F(UpgradeMake, OpensWithTheBooksAndAClearHeaderAndWantsAnIdentifier)
{
    TfmUpgrageMake &w = *Window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Создание обновления"));
    EXPECT_EQ(w.e_ver->text(), QStringLiteral("5.8.5"));
    EXPECT_EQ(w.dtp_Date->date(), QDate::currentDate());
    // The service records come last in each tree, after at least one other top-level node.
    for (QTreeWidget *tree : {w.cht_Base, w.cht_popr, w.cht_tech}) {
        ASSERT_GT(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(tree->topLevelItemCount() - 1)->text(0), QStringLiteral("СЛУЖЕБНЫЕ ЗАПИСИ"));
    }
    Tick(w.cht_Base, QStringLiteral("П1"));
    Tick(w.cht_Base, QStringLiteral("И1"));
    EXPECT_EQ(w.GetBooksList(w.cht_Base), (QStringList{"00П1", "00И1"}));

    // The identifier is still empty here, so creation must stop at the message and leave no file
    // at the given path.
    w.e_file->setText(Dir.filePath(QStringLiteral("p.xml")));
    TUpgradeBoxes boxes;
    w.btnCreateClick();
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Не установлен GUID")});
    EXPECT_FALSE(QFileInfo::exists(w.e_file->text()));
    w.e_Name->setText(QStringLiteral("x"));
    w.btnClearClick();
    EXPECT_TRUE(w.e_Name->text().isEmpty());
    EXPECT_EQ(Ticked(w.cht_Base), (QStringList{"П1", "И1"})) << "clearing keeps the trees";
}

TEST_F(UpgradeMake, ScriptsListsAndTheirEditing)
{
    TfmUpgrageMake &w = *Window;
    SetLines(w.lbox_SQL, {"select 1 from A", "select 2 from B"});
    const QString file = Dir.filePath(QStringLiteral("s.sql"));
    // The second save shows that saving is repeatable: the file is overwritten rather than
    // appended to, and the semicolons go only to the file, not back into the list.
    for (int i = 0; i < 2; ++i) {
        TUpgradeBoxes boxes;
        w.SaveSqlScript(file);
        EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Скрипт успешно сохранен")});
    }
    EXPECT_EQ(ReadAllOf(file), QByteArray("select 1 from A;\r\nselect 2 from B;\r\n"));
    EXPECT_EQ(Lines(w.lbox_SQL), (QStringList{"select 1 from A", "select 2 from B"})) << "the list keeps its statements";
    // With false the statements are added to those already listed, 2 + 2 = 4; with true, below,
    // they replace the list.
    w.LoadSqlScript(file, false);
    EXPECT_EQ(Lines(w.lbox_SQL).size(), 4);
    WriteAllTo(file, "a;;b;");
    w.LoadSqlScript(file, true);
    EXPECT_EQ(Lines(w.lbox_SQL), (QStringList{"a", "", "b"}));

    // Up and down move the focused list's line; nothing at the ends.
    w.lbox_SQL->setFocus();
    // The move commands depend on keyboard focus, which a widget has only in the active window.
    // Events are processed so that the focus change arrives before it is asserted.
    QApplication::setActiveWindow(&w);
    ProcessEvents();
    ASSERT_TRUE(w.lbox_SQL->hasFocus());
    w.lbox_SQL->setCurrentRow(0);
    w.actSQLUpExecute();
    EXPECT_EQ(Lines(w.lbox_SQL), (QStringList{"a", "", "b"}));
    w.lbox_SQL->setCurrentRow(2);
    w.actSQLDownExecute();
    EXPECT_EQ(Lines(w.lbox_SQL), (QStringList{"a", "", "b"}));
    // Row 2, the empty statement, changes places with "b", and the selection follows the moved
    // line to row 1, so repeated moves carry the same line.
    w.actSQLUpExecute();
    EXPECT_EQ(Lines(w.lbox_SQL), (QStringList{"a", "b", ""}));
    EXPECT_EQ(w.lbox_SQL->currentRow(), 1);
    {
        // The queued IDYES answers the confirmation, so the deletion goes ahead and row 0, "a", is
        // removed.
        TUpgradeBoxes boxes({IDYES});
        w.lbox_SQL->setCurrentRow(0);
        w.actSQLDelExecute();
        EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Вы действительно хотите удалить выбранную строку?")});
    }
    EXPECT_EQ(Lines(w.lbox_SQL), (QStringList{"b", ""}));

    // The list the commands act on follows the page shown.
    w.pcMain->setCurrentIndex(1);
    // A page without an editable list gives a null pointer, which callers of CurrentList have to
    // allow for.
    w.pcBooks->setCurrentIndex(0);
    EXPECT_EQ(w.CurrentList(), nullptr);
    w.pcBooks->setCurrentIndex(3);
    EXPECT_EQ(w.CurrentList(), w.lbox_rasc);
    w.pcBooks->setCurrentIndex(1);
    w.pcPopr->setCurrentIndex(1);
    EXPECT_EQ(w.CurrentList(), w.lbox_popr);
    w.pcMain->setCurrentIndex(0);
    w.pcSql->setCurrentIndex(1);
    EXPECT_EQ(w.CurrentList(), w.lbox_SQLProj);
}

TEST_F(UpgradeMake, APackageThatDoesNotLoadChangesNothing)
{
    TfmUpgrageMake &w = *Window;
    w.e_Name->setText(QStringLiteral("розпочате"));
    w.e_Guid->setText(QStringLiteral("G"));
    SetLines(w.lbox_SQL, {"select 1 from A"});
    SetLines(w.lbox_rasc, {"П1-1-1"});
    Tick(w.cht_Base, QStringLiteral("П1"));
    // An unsigned package, as the builder writes it, and a file that is none.
    TBorvinaUpdate unsigned_;
    unsigned_.Guid = QStringLiteral("B");
    const QString unsignedFile = Dir.filePath(QStringLiteral("unsigned.xml"));
    unsigned_.SaveHeader(unsignedFile);
    for (const QString &file : {unsignedFile, Dir.filePath(QStringLiteral("none.xml"))}) {
        SCOPED_TRACE(file.toStdString());
        w.e_file->setText(file);
        const QStringList before = Shown();
        TUpgradeBoxes boxes;
        w.btnLoadClick();
        EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Возможно в архиве есть ошибка")});
        EXPECT_EQ(Shown(), before);
    }
}

TEST_F(UpgradeMake, AToolRunsFromItsButtonAndReportsItsEnd)
{
    TvteXLSWorkbook book;
    book.AddSheet();
    book.AddSheet()->GetRangeSp(0, 0, 1, 0);
    book.Sheets(1)->GetRangeSp(0, 0, 0, 0)->SetValue(QStringLiteral("П1-2-2"));
    book.Sheets(1)->GetRangeSp(1, 0, 1, 0)->SetValue(QStringLiteral("Назва\n\n(шт)"));
    Window->ToolFiles.P72 = Dir.filePath(QStringLiteral("p72.xlsx"));
    TvteXlsxWriter().Save(book, Window->ToolFiles.P72);
    // The tool buttons are found by their caption, so renaming one makes the assertion below fail
    // before a null pointer is used.
    QPushButton *button = nullptr;
    for (QPushButton *b : Window->findChildren<QPushButton *>())
        if (b->text() == u"П72")
            button = b;
    ASSERT_TRUE(button);
    TUpgradeBoxes boxes;
    button->click();
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Формирование обновления завершено. Расценок 1")});
    // The path is read at each click, so changing it after the window is built is enough. The
    // collected texts are cleared to keep the first run's message out of the second check.
    Window->ToolFiles.P72 = Dir.filePath(QStringLiteral("missing.xlsx"));
    boxes.Texts.clear();
    button->click();
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].contains(QStringLiteral("missing.xlsx")));
    EXPECT_TRUE(Window->MMLog->toPlainText().contains(QStringLiteral("missing.xlsx"))) << "the log page keeps it";
}

// The fault this guards against: the survey list ("Изыскательские") told
// its end after its error, as if the list were made. A list that cannot be
// written says why, and only that.
TEST_F(UpgradeMake, AToolThatFailsDoesNotReportItsEnd)
{
    // The folder does not exist, so the list cannot be written there.
    Window->ToolFiles.IzkCsv = Dir.filePath(QStringLiteral("no/such/folder/izk.csv"));
    QPushButton *button = nullptr;
    for (QPushButton *b : Window->findChildren<QPushButton *>())
        if (b->text() == u"Изыскательские")
            button = b;
    ASSERT_TRUE(button);
    TUpgradeBoxes boxes;
    button->click();
    ASSERT_EQ(boxes.Texts.size(), 1) << boxes.Texts.join(u'|').toStdString();
    EXPECT_TRUE(boxes.Texts[0].contains(QStringLiteral("izk.csv"))) << boxes.Texts[0].toStdString();
    EXPECT_FALSE(boxes.Texts.contains(QStringLiteral("Формирование списка расценок завершено")));
}

// A built package, signed, loaded back and installed into an empty
// normative base: what it carries equals the five archives restored alone.
TEST_F(UpgradeMake, RoundTripThroughASignedPackage)
{
    TfmUpgrageMake &w = *Window;
    // The package is signed with this key, and its public half is in force until the end of the
    // test, which covers both the loading into the window and the installation.
    TTestUpdateKey key;
    TScopedUpdateKey inForce(key.Public);
    w.e_Guid->setText(QStringLiteral("B0000000-0000-0000-0000-000000000001"));
    w.e_Name->setText(QStringLiteral("Оновлення зразка"));
    // The line break and the comma check that the description survives being written and read back
    // unchanged.
    w.mem_Discr->setPlainText(QStringLiteral("перший рядок\nдругий, з комою"));
    w.dtp_Date->setDate(QDate(2025, 4, 3));
    w.e_ver->setText(QStringLiteral("5.8.1"));
    Tick(w.cht_Base, QStringLiteral("П1"));
    Tick(w.cht_Base, QStringLiteral("П2"));
    Tick(w.cht_popr, QStringLiteral("И1"));
    SetLines(w.lbox_popr, {"И1-1-0-1", "П1-2-0-2"});
    // ПБ1 is not ticked in any tree, so its rates can reach the package only through this list;
    // the query on '0ПБ1' below relies on that.
    SetLines(w.lbox_rasc, {"И1-1-1", "ПБ1-1-1", "ПБ1-2-1"});
    // This script is meant for the normative base and the next one for the project base. The
    // values 77 and 777 mark the rows the scripts add, so they can be found after the
    // installation.
    SetLines(w.lbox_SQL, {"insert into LISTBOOK (TPBOOK, NAME) values (77, 'з пакета')"});
    SetLines(w.lbox_SQLProj, {"insert into FOLDERS (CODESELF, CODEPAR, NAME) values (777, 3, 'з пакета')"});
    QDir(Dir.path()).mkpath(QStringLiteral("upgrade"));
    const QString xml = QDir(Dir.path()).filePath(QStringLiteral("upgrade/sample.xml"));
    w.e_file->setText(xml);
    {
        TUpgradeBoxes boxes;
        w.btnCreateClick();
        EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Формирование обновления завершено!")});
    }
    // The package is a pair of files, and both are signed after they are written. SignUpdateFile
    // returns an empty string on success.
    for (const QString &f : {xml, UpgPathOf(xml)})
        ASSERT_EQ(SignUpdateFile(f, key.Pem), QString());

    // Loaded back into a cleared window.
    const QStringList built = Shown();
    w.btnClearClick();
    // Clearing the window keeps the ticks, so they are removed by hand. Otherwise the comparison
    // with the earlier snapshot could pass without the load restoring them.
    for (QTreeWidget *tree : {w.cht_Base, w.cht_popr})
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            (*it)->setCheckState(0, Qt::Unchecked);
    SetLines(w.lbox_SQLProj, {});
    {
        TUpgradeBoxes boxes;
        w.btnLoadClick();
        EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(u'|').toStdString();
    }
    EXPECT_EQ(Shown(), built);

    // The package's five archives restored alone into one base ...
    TBorvinaUpdate package;
    ASSERT_TRUE(package.LoadHeader(xml, false));
    TArchivTargetDb alone;
    for (TMemoryStream *s : {&package.memData, &package.memDataPopr, &package.memDataPoprList, &package.memDataTech,
                             &package.memRascOnly}) {
        s->Rewind();
        TArchivBase a;
        QString error;
        // A page with nothing chosen may leave its archive empty, and an empty stream is not
        // passed to the loader.
        if (s->Size() > 0) {
            ASSERT_TRUE(a.LoadArchive(alone.Query(), *s, error, {})) << error.toStdString();
        }
    }
    const TArchivRows expected = ReadRows(alone.Db);
    // Only the two books ticked in the base tree arrive as books; the listed rates of И1 and ПБ1
    // do not bring theirs along.
    EXPECT_EQ(expected[QStringLiteral("BOOK")].size(), 2);
    EXPECT_NE(QueryRows(alone.Db, QStringLiteral("select count(*) from RASC where OBOSNOV starting with '0ПБ1'")),
              QStringList{"0"}) << "the rates listed";
    EXPECT_FALSE(expected[QStringLiteral("POPR")].isEmpty());

    // ... and the package installed into another.
    TUpgradeTarget target;
    TCollBorvinaUpdate list;
    ASSERT_TRUE(list.LoadNewUpdates(QFileInfo(xml).path(), target.Dm.sqNdi, true));
    TfmUpgradeInstall install(nullptr, 0, &list, target.Ini.get());
    install.ErrorFolder = target.Docs();
    install.LoadPauseMs = 0;
    install.show();
    {
        TUpgradeBoxes boxes;
        install.btnInstallClick();
        EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Обновление установлено успешно")});
    }
    TArchivRows installed = ReadRows(target.Dm.DB);
    EXPECT_EQ(QueryRows(target.Dm.DB, QStringLiteral("select NAME from LISTBOOK where TPBOOK = 77")),
              QStringList{QStringLiteral("з пакета")});
    // The row added by the package's script is checked above and then taken out, because the base
    // used for comparison received the archives without the scripts. Rows are text with fields
    // parted by bars, so "77|" matches only the key 77.
    installed[QStringLiteral("LISTBOOK")].removeIf([](const QString &row) { return row.startsWith(QStringLiteral("77|")); });
    for (const QString &table : ArchivTables())
        EXPECT_EQ(installed[table], expected[table]) << table.toStdString();
    EXPECT_EQ(QueryRows(target.Dm.DBProj, QStringLiteral("select NAME from FOLDERS where CODESELF = 777")),
              QStringList{QStringLiteral("з пакета")});
    // The installation leaves exactly one record of the package, with the header's identifier,
    // name and date, and state 1.
    EXPECT_EQ(QueryRows(target.Dm.DB, QStringLiteral("select ID, NAME, DATE_UPG, STATE from UPGRADE")),
              QStringList{QStringLiteral("B0000000-0000-0000-0000-000000000001|Оновлення зразка|2025-04-03 00:00:00|1")});
    EXPECT_TRUE(target.ErrorFiles().isEmpty());
}

} // namespace
