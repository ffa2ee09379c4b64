// The editors of sections, books and tables of the normative base write
// their rows themselves: numbering of new sections, refused codes, names
// stored as null or empty text.

#include "NormbaseTestSupport.h"
#include "IBSQL.h"
#include "TestDatabases.h"
#include "UClassObosnovVEZ.h"
#include "UfmEditBook.h"
#include "UfmEditSection.h"
#include "UfmEditTable.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Drives the section, book and table editors as a user would and then compares the rows they
// wrote. A test builds a dialog over a TIBSQL on dm.DB, fills its line edits by object name and
// presses btnOk through ClickOk. It then checks the message texts, the dialog result and the table
// contents read back through Rows. The dialogs are not run modally, so a refused form stays usable
// and can be corrected and pressed again.
class EditContainersTest : public NormbaseDbTest {
protected:
    // ASSERT_NE needs a function returning void, and its failure leaves just this helper: the
    // calling test runs on with the field unset.
    void SetText(QWidget &form, const char *name, const QString &text)
    {
        auto *edit = form.findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
    }
    // Clicks "ОК", answering the boxes; the texts shown.
    QStringList ClickOk(QDialog &form)
    {
        // The watcher has to exist before the click. click() runs the button's slot at once, so a
        // message box opens and must be answered before click() returns.
        TBoxWatcher boxes(IDOK);
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        return boxes.Texts;
    }
    // Expected rows are written as column values joined by a bar. Queries wrap nullable columns in
    // coalesce so that null can be told from empty text.
    QStringList Rows(const QString &sql) { return QueryRows(dm.DB, sql); }
};

TEST_F(EditContainersTest, NewSectionsAreNumberedFromOneAndNamesAreEdited)
{
    TIBSQL q(dm.DB);
    {
        TfmEditSection form(nullptr, q);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Новый раздел"));
        // Until a save succeeds the form has no number to report; -1 stands for that.
        EXPECT_EQ(form.GetCurTpBook(), -1);
        SetText(form, "edName", QStringLiteral("  Изыскания  "));
        EXPECT_TRUE(ClickOk(form).isEmpty());
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.GetCurTpBook(), 1);
    }
    {
        TfmEditSection form(nullptr, q);
        SetText(form, "edName", QStringLiteral("Проектирование"));
        ClickOk(form);
        EXPECT_EQ(form.GetCurTpBook(), 2);
    }
    {
        // Passing a TSectionInfo switches the form to editing. Section 1 is updated in place,
        // which is why the final query finds two rows and not three.
        TfmEditSection form(nullptr, q, TSectionInfo{1, QStringLiteral("Изыскания")});
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Редактирование раздела"));
        SetText(form, "edName", QStringLiteral("Инженерные изыскания"));
        ClickOk(form);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Rows(QStringLiteral("select TPBOOK, NAME from LISTBOOK order by TPBOOK")),
              (QStringList{QStringLiteral("1|Инженерные изыскания"), QStringLiteral("2|Проектирование")}));
}

// Families written with numbers of their own (the sample base) are skipped,
// and a number once handed out is never handed out again, even when its
// row is gone: two editors adding at once cannot take the same number.
TEST_F(EditContainersTest, NewSectionNumbersComeFromTheGeneratorPastWrittenFamilies)
{
    Exec(QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (7, 'Семь')"));
    TIBSQL q(dm.DB);
    // The written 7 moves the generator on to 8. The second call gives 9 although no row 8 was
    // inserted: asking uses a number up, not saving.
    EXPECT_EQ(NextFamilyNumber(q), 8);
    EXPECT_EQ(NextFamilyNumber(q), 9);
    {
        TfmEditSection form(nullptr, q);
        SetText(form, "edName", QStringLiteral("Новый"));
        ClickOk(form);
        EXPECT_EQ(form.GetCurTpBook(), 10);
    }
    // Only row 7 is left after this, so a rule of highest number plus one would give 8. The
    // generator goes on to 11.
    Exec(QStringLiteral("delete from LISTBOOK where TPBOOK = 10"));
    EXPECT_EQ(NextFamilyNumber(q), 11);
}

TEST_F(EditContainersTest, BlankSectionNameIsRefusedAndNothingWritten)
{
    TIBSQL q(dm.DB);
    TfmEditSection form(nullptr, q);
    SetText(form, "edName", QStringLiteral("   "));
    EXPECT_EQ(ClickOk(form), QStringList{QStringLiteral("Укажите наименование раздела")});
    // A dialog's result starts as Rejected, so this shows that the refused click did not accept
    // the form.
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(Rows(QStringLiteral("select TPBOOK from LISTBOOK")).isEmpty());
}

TEST_F(EditContainersTest, TablesAreAddedOnceWithNullUkrainianName)
{
    TIBSQL q(dm.DB);
    const QString full = TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-2"));
    // The stored code is the book part followed by the table part of the full code, not the text
    // as typed.
    const QString code = TObosnovVEZ::GetBook(full) + TObosnovVEZ::GetTable(full);
    {
        TfmEditTable form(nullptr, q);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Новая таблица"));
        // The blanks round the code must be dropped, or Obosnov() below would differ from the code
        // made from "П1-2".
        SetText(form, "edObosnov", QStringLiteral(" П1-2 "));
        EXPECT_TRUE(ClickOk(form).isEmpty());
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.Obosnov(), code);
    }
    // In SQL, joining null to text gives null. The brackets therefore prove that the empty Russian
    // name is stored as empty text, while coalesce shows that the Ukrainian one is null.
    EXPECT_EQ(Rows(QStringLiteral("select TPTABLE, OBOSNOV, '[' || NAMERU || ']', coalesce(NAMEUA, '<null>') "
                                  "from TABLES")),
              QStringList{QStringLiteral("1|%1|[]|<null>").arg(code)});
    {
        // Another name does not help: a table is a duplicate by its code alone.
        TfmEditTable form(nullptr, q);
        SetText(form, "edObosnov", QStringLiteral("П1-2"));
        SetText(form, "edNameRu", QStringLiteral("Другая"));
        EXPECT_EQ(ClickOk(form), QStringList{QStringLiteral("Таблица с таким обоснованием уже существует")});
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
    {
        // Editing starts from the stored code, which the form shows in its short form and locks,
        // so an edit can change the names but not the code.
        TfmEditTable form(nullptr, q, TTableInfo{code, QString(), QString()});
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Редактирование таблицы"));
        auto *edCode = form.findChild<QLineEdit *>(QStringLiteral("edObosnov"));
        EXPECT_TRUE(edCode->isReadOnly());
        EXPECT_EQ(edCode->text(), fn_GetBasis(code));
        SetText(form, "edNameRu", QStringLiteral(" Таблица 2 "));
        SetText(form, "edNameUa", QStringLiteral("Таблиця 2"));
        ClickOk(form);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Rows(QStringLiteral("select OBOSNOV, NAMERU, NAMEUA from TABLES")),
              QStringList{QStringLiteral("%1|Таблица 2|Таблиця 2").arg(code)});
}

TEST_F(EditContainersTest, BadTableCodesAreRefused)
{
    TIBSQL q(dm.DB);
    // Blank text is reported as a missing value; the other two codes are filled in but malformed,
    // and get the message for an incorrect code.
    const struct {
        QString code;
        QString message;
    } cases[] = {
        {QStringLiteral("  "), QStringLiteral("Укажите обоснование и наименование")},
        {QStringLiteral("Ж1-2"), QStringLiteral("Обоснование указано некорректно")},
        {QStringLiteral("П1--2"), QStringLiteral("Обоснование указано некорректно")},
    };
    // Each case gets a new form, so neither the text nor the result of the case before can carry
    // over.
    for (const auto &c : cases) {
        TfmEditTable form(nullptr, q);
        SetText(form, "edObosnov", c.code);
        EXPECT_EQ(ClickOk(form), QStringList{c.message}) << c.code.toStdString();
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(Rows(QStringLiteral("select OBOSNOV from TABLES")).isEmpty());
}

TEST_F(EditContainersTest, BooksStoreTheirTechnicalPartAndClearingItStoresNull)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tch.docx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(5000, 'x'));
    // Closing flushes the buffered bytes, so the editor finds all 5000 of them when it reads the
    // file by its path.
    file.close();
    TIBSQL q(dm.DB);
    // A typed code needs at least 3 characters.
    const QString code = TObosnovVEZ::GetBook(TObosnovVEZ::MakeFullObosnov(QStringLiteral("П12")));
    {
        TfmEditBook form(nullptr, q);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Новый сборник"));
        SetText(form, "edObosnov", QStringLiteral("П12"));
        SetText(form, "edNameRu", QStringLiteral("Сборник 1"));
        // A path to a file that does not exist stops the save. The same form is then given the
        // real path and accepted, so a refusal loses none of the other fields.
        SetText(form, "edTch", dir.filePath(QStringLiteral("missing.docx")));
        EXPECT_EQ(ClickOk(form), QStringList{QStringLiteral("Файл технической части указан некорректно")});
        SetText(form, "edTch", path);
        EXPECT_EQ(ClickOk(form), QStringList());
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.Obosnov(), code);
    }
    // BOOKTIP keeps the extension of the chosen file with its dot, here ".docx" from tch.docx.
    EXPECT_EQ(Rows(QStringLiteral("select TPBOOK, OBOSNOV, NAMERU, coalesce(NAMEUA, '<null>'), BOOKTIP from BOOK")),
              QStringList{QStringLiteral("1|%1|Сборник 1|<null>|.docx").arg(code)});
    {
        TIBSQL read(dm.DB);
        read.SetSQL(QStringLiteral("select TCH from BOOK"));
        read.ExecQuery();
        // TCH holds the packed form of the file, so the bytes are compared with PackBookTechPart
        // of the same content and not with the content itself.
        EXPECT_EQ(read.Fields(0).AsBytes(), PackBookTechPart(QByteArray(5000, 'x')));
        read.Close();
    }
    {
        TfmEditBook form(nullptr, q);
        SetText(form, "edObosnov", QStringLiteral("П12"));
        SetText(form, "edNameRu", QStringLiteral("Другой"));
        EXPECT_EQ(ClickOk(form), QStringList{QStringLiteral("Сборник с таким обоснованием уже существует")});
    }
    {
        TfmEditBook form(nullptr, q, TBookInfo{code, QStringLiteral("Сборник 1"), QString(), 1});
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Редактирование сборника"));
        auto *box = form.findChild<QLineEdit *>(QStringLiteral("edTch"));
        // For a stored technical part the box shows a marker instead of a path, as the row keeps
        // no file name.
        EXPECT_EQ(box->text(), QStringLiteral("<заполнено>"));
        form.findChild<QToolButton *>(QStringLiteral("btnTch"))->click(); // clears
        EXPECT_TRUE(box->text().isEmpty());
        SetText(form, "edNameUa", QStringLiteral("Збірник 1"));
        ClickOk(form);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // Clearing the part must empty both columns, the data and its extension. The case expression
    // turns the blob into a word that can be compared as text.
    EXPECT_EQ(Rows(QStringLiteral("select NAMEUA, coalesce(BOOKTIP, '<null>'), "
                                  "case when TCH is null then 'null' else 'data' end from BOOK")),
              QStringList{QStringLiteral("Збірник 1|<null>|null")});
}

} // namespace
