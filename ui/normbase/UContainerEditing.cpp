/*
 * Shared helpers for editing dialogs that write to the database: the button row, the guarded write
 * that closes the form on success, and the checks and values a write needs. A write callback can
 * return the refusal helper's result directly, which keeps the form open after the message.
 */
#include "UContainerEditing.h"

#include "IBSQL.h"
#include "Translation.h"
#include "fmQVMessageBoxU.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

void AddOkCancel(QDialog &form, QLayout *fields, const std::function<void()> &ok)
{
    auto *buttons = new QDialogButtonBox(&form);
    QPushButton *btnOk = buttons->addButton(Tr(QStringLiteral("ОК")), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    QPushButton *cancel = buttons->addButton(Tr(QStringLiteral("Отмена")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // OK just runs the callback; closing is left to it, for example through WriteAndClose.
    QObject::connect(btnOk, &QPushButton::clicked, &form, ok);
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
    auto *layout = new QVBoxLayout(&form);
    layout->addLayout(fields);
    layout->addWidget(buttons);
}

// An exception is shown and counts as not written, so the form and its input stay; a plain false
// adds no message here.
void WriteAndClose(QDialog &form, const std::function<bool()> &write)
{
    bool written = false;
    try {
        written = write();
    } catch (const std::exception &e) {
        QVMessageBox(QString::fromUtf8(e.what()), form.windowTitle(), MB_OK | MB_ICONERROR);
    }
    if (written)
        form.accept();
}

bool RefuseWrite(const QDialog &form, const QString &text, bool error)
{
    QVMessageBox(Tr(text), form.windowTitle(), MB_OK | (error ? MB_ICONERROR : MB_ICONWARNING));
    return false;
}

bool ObosnovExists(TIBSQL &query, const QString &table, const QString &code)
{
    query.Close();
    // The table name goes into the SQL text because an identifier cannot be a parameter; the code
    // is bound.
    query.SetSQL(QStringLiteral("select count(*) from %1 where OBOSNOV = :OBOSNOV").arg(table));
    query.ParamByName(QStringLiteral("OBOSNOV")).SetString(code);
    query.ExecQuery();
    const bool exists = query.Fields(0).AsInteger() > 0;
    query.Close();
    return exists;
}

void SetNameOrNull(TIBParam &param, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        param.SetNull();
    else
        param.SetString(trimmed);
}

int NextFamilyNumber(TIBSQL &query)
{
    const QString generator = QStringLiteral("GEN_LISTBOOK");
    qint64 number = query.Database().GenId(generator);
    query.Close();
    query.SetSQL(QStringLiteral("select coalesce(max(TPBOOK), 0) from LISTBOOK"));
    query.ExecQuery();
    const qint64 largest = query.Fields(0).AsInt64();
    query.Close();
    // A generator behind the table is moved past its largest number: with 5 drawn and 9 stored,
    // the step is 5 and the result 10. An empty table counts as 0.
    if (number <= largest)
        number = query.Database().GenId(generator, largest - number + 1);
    return int(number);
}
