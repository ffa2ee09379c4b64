#pragma once
// Fixtures of the project manager's window tests: a fresh projects
// database behind the data module, small readers of its rows, and typing
// into the cells of a grid as the user does.

#include "GuiTestSupport.h"
#include "IBSQL.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UDbTableModel.h"
#include "UDocumentsModel.h"
#include "UdmData.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

class ProjectsDbTest : public ::testing::Test {
protected:
    ProjectsDbTest()
    {
        dm.DBProj.SetDatabaseName(Dbs.Projects());
        dm.DBProj.SetAccount(DefaultIBAccount());
        dm.DBProj.Open();
        // Rows of the fixtures take small ids; new rows take theirs above.
        for (const char *generator : {"GEN_COMPANY", "GEN_CONTACTS", "GEN_BANKS", "GEN_CATEGORY"})
            Exec(QStringLiteral("set generator %1 to 1000").arg(QLatin1String(generator)));
        FSavedDm = dmData;
        dmData = &dm;
    }
    // New projects take the unbound method again: the method a test bound
    // (PrepareProjectKinds) does not reach the tests after it.
    ~ProjectsDbTest() override
    {
        dmData = FSavedDm;
        DefaultProjectType = nullptr;
    }

    void Exec(const QString &sql) { ExecCommit(dm.DBProj, sql); }

    // The rows of a query as texts "a|b|c", read over a connection of its
    // own, so that only committed data are seen.
    QStringList Rows(const QString &sql)
    {
        TIBDatabase other;
        other.SetDatabaseName(Dbs.Projects());
        other.SetAccount(DefaultIBAccount());
        other.Open();
        return QueryRows(other, sql);
    }
    QString One(const QString &sql)
    {
        const QStringList rows = Rows(sql);
        return rows.isEmpty() ? QString() : rows.first();
    }

    TTestDatabases Dbs;
    TdmData dm;
    ScopedLanguage FLanguage{QStringLiteral("ru")};

private:
    TdmData *FSavedDm = nullptr;
};

// The open cell editor of the grid; none when no editor is open.
inline QLineEdit *GridEditor(TDbGrid *grid)
{
    for (QLineEdit *editor : grid->viewport()->findChildren<QLineEdit *>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Opens the cell's editor, puts the text into it and leaves it with Enter,
// as the user does.
inline void TypeIntoGrid(TDbGrid *grid, int row, int column, const QString &text)
{
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    if (!GridEditor(grid))
        grid->edit(index);
    QLineEdit *editor = GridEditor(grid);
    ASSERT_NE(editor, nullptr) << "no editor in row " << row << " column " << column;
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    ProcessEvents();
}

// The texts of a column of the grid's shown rows.
inline QStringList ColumnTexts(TDbGrid *grid, const QString &field)
{
    QStringList out;
    for (int row = 0; row < grid->DbModel()->Count(); ++row)
        out << grid->DbModel()->Value(row, field);
    return out;
}

// Runs the trigger, which opens a message box, answers it and returns its
// text.
inline QString AnswerBox(const std::function<void()> &trigger, int answer)
{
    QString text;
    WithModal(trigger, [&](QWidget *box) {
        text = BoxText(box);
        Answer(box, answer);
    });
    return text;
}
