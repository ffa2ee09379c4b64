/*
 * Runs a dialog that edits the table of banks and lets the user pick one. The constructor sets the
 * SQL, opens the model and places the cursor; adding, deleting and searching then work on that
 * model through the base list form. Choose records the bank's ID and sets FApply, which SelectBank
 * reads once the dialog has closed.
 */
#include "UfmBanks.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UConstStr.h"
#include "Win1251.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>

namespace {

QList<TDbField> BankFields()
{
    return {{QStringLiteral("ID"), 0, QStringLiteral("Код")},
            {QStringLiteral("MFO"), 10, QStringLiteral("МФО")},
            {QStringLiteral("NAME"), 64, QStringLiteral("Наименование")},
            {QStringLiteral("CITY"), 64, QStringLiteral("Город")}};
}

QList<TDbColumn> BankColumns()
{
    // ID is among the fields but has no column here: the SQL statements and the row lookups need
    // it, while the grid does not show it.
    return {{QStringLiteral("MFO"), QStringLiteral("МФО"), 80, false, QStringLiteral("[0-9]*")}, {QStringLiteral("NAME"), QStringLiteral("Наименование"), 250},
            {QStringLiteral("CITY"), QStringLiteral("Город"), 120}};
}

} // namespace

TfmBanks::TfmBanks(QWidget *owner, TIBDatabase &db, const QString &bankId)
    : TfmDbList(owner, db, BankFields(), BankColumns())
{
    setObjectName(QStringLiteral("fmBanks"));
    setWindowTitle(Tr(QStringLiteral("Банки")));
    setMinimumSize(500, 400);

    auto *lbSearch = new QLabel(Tr(QStringLiteral(" Поиск  ")), this);
    lbSearch->setObjectName(QStringLiteral("lbSearch"));
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setToolTip(Tr(QStringLiteral("Поиск по имени,")) + QLatin1Char('\n') +
                         Tr(QStringLiteral("при вводе цифр - по МФО")) + QLatin1Char('\n') +
                         Tr(QStringLiteral("F3 - поиск далее")));
    actSearch = edSearch->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    actSearch->setObjectName(QStringLiteral("actSearch"));
    ToolBar->addSeparator();
    ToolBar->addWidget(lbSearch);
    ToolBar->addWidget(edSearch);
    connect(actSearch, &QAction::triggered, this, [this] { Search(); });
    connect(edSearch, &QLineEdit::returnPressed, this, [this] { Search(); });
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] { Search(); });

    LayOutPicker();

    Model()->SelectSQL = QStringLiteral("select id, city, mfo, name from banks order by name");
    Model()->InsertSQL = QStringLiteral("insert into banks (id, name, city, mfo) values (:ID, :NAME, :CITY, :MFO)");
    // The where clause uses the key from before the edit, so the row is still found when the ID
    // itself is changed.
    Model()->UpdateSQL =
        QStringLiteral("update banks set id = :ID, name = :NAME, city = :CITY, mfo = :MFO where id = :OLD_ID");
    Model()->DeleteSQL = {QStringLiteral("delete from banks where id = :OLD_ID")};
    Model()->Open();
    // The lookup needs the loaded rows and so follows Open. A bankId that is not in the list gives
    // a negative row, and the cursor goes to the first bank.
    const int row = Model()->Find(QStringLiteral("ID"), bankId);
    Grid()->SetCurrentRow(row >= 0 ? row : 0);
    UpdateActions();
}

void TfmBanks::AddRow()
{
    // A new row is not started while another is still being edited; the request is simply ignored.
    if (Model()->IsEditing())
        return;
    AppendRow(QStringLiteral("GEN_BANKS"), {}, false);
}

void TfmBanks::DeleteRow()
{
    const int row = Grid()->CurrentRow();
    if (Model()->IsEditing() || row < 0)
        return;
    const QString id = Model()->Value(row, QStringLiteral("ID"));
    try {
        // Companies refer to banks by id_bank, so a bank in use is kept. Counting before the
        // question spares the user from confirming a deletion that would then be refused.
        const int used = QueryCount(Model()->Database(), QStringLiteral("select count(*) from company where id_bank = :id"),
                                    [&](TIBSQL &q) { q.ParamByName(QStringLiteral("id")).SetInteger(id.toLongLong()); });
        if (used > 0) {
            QVMessageBox(Tr(QStringLiteral("Выбранный банк используется в организациях. Удалить банк невозможно.")),
                         ProgramName, MB_OK | MB_ICONWARNING);
            return;
        }
        if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите удалить выбраный банк?")), ProgramName,
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        Model()->Delete(row);
        // The cursor stays at the same position, now the next bank, unless the last row went:
        // after deleting row 4 of five, Count is 4 and the cursor moves to row 3.
        Grid()->SetCurrentRow(qMin(row, Model()->Count() - 1));
    } catch (const std::exception &e) {
        ShowDbError(e);
    }
}

void TfmBanks::Search()
{
    // A pending edit has to be posted before the filter changes the rows; if that fails, the
    // search is not made.
    if (!PostEdit())
        return;
    // Filtering changes row numbers, so the current bank is remembered by its ID and looked up
    // again afterwards.
    const QString id = Model()->Value(Grid()->CurrentRow(), QStringLiteral("ID"));
    const QString text = UpperWin1251(edSearch->text().trimmed());
    if (text.isEmpty()) {
        Model()->SetFilter(nullptr);
    } else {
        // The text is captured by value because the model keeps the filter after this method
        // returns. Both sides are upper-cased, so case does not matter, and a match anywhere in
        // one of the three fields is enough: "305" finds an MFO that contains it as well as a
        // name.
        Model()->SetFilter([text](const TDbRecord &row) {
            for (const char *field : {"CITY", "MFO", "NAME"})
                if (UpperWin1251(row.value(QString::fromLatin1(field))).contains(text))
                    return true;
            return false;
        });
    }
    Model()->Refilter();
    const int row = Model()->Find(QStringLiteral("ID"), id);
    // When the remembered bank is filtered out, the cursor goes to the first row.
    Grid()->SetCurrentRow(row >= 0 ? row : 0);
    UpdateActions();
}

void TfmBanks::Choose()
{
    // The choice is refused while an edit cannot be posted, so the dialog does not close over
    // unsaved input.
    if (!PostEdit())
        return;
    const int row = Grid()->CurrentRow();
    if (row < 0)
        return;
    FCurBankID = Model()->Value(row, QStringLiteral("ID"));
    FApply = true;
    accept();
}

bool SelectBank(TIBDatabase *db, QString &bankId)
{
    if (!db)
        return false;
    TfmBanks form(DefaultOwner(), *db, bankId);
    form.exec();
    // Closing the dialog without a choice leaves the caller's bankId untouched.
    if (!form.Apply())
        return false;
    bankId = form.CurBankID();
    return true;
}
