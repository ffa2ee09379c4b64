/*
 * Edits the name of one LISTBOOK row in a small modal dialog. The constructor chosen fixes the
 * mode, and OK leads through WriteAndClose to SetSection, which trims and checks the name, then
 * inserts or updates and commits. All statements run on the caller's FQuery, so it is closed
 * before each new SQL text and again in done, whichever way the dialog ends.
 */
#include "UfmEditSection.h"

#include "IBSQL.h"
#include "Translation.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

TfmEditSection::TfmEditSection(QWidget *owner, TIBSQL &query) : QDialog(owner), FQuery(query), FActionType(tyAdd)
{
    Build();
    setWindowTitle(Tr(QStringLiteral("Новый раздел")));
}

TfmEditSection::TfmEditSection(QWidget *owner, TIBSQL &query, const TSectionInfo &info)
    : QDialog(owner), FQuery(query), FActionType(tyEdit), FSection(info)
{
    Build();
    setWindowTitle(Tr(QStringLiteral("Редактирование раздела")));
    edName->setText(info.Name);
}

void TfmEditSection::Build()
{
    setObjectName(QStringLiteral("fmEditSection"));
    setModal(true);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(256);
    edName->setMinimumWidth(360);
    auto *form = new QFormLayout;
    form->addRow(Tr(QStringLiteral("Наименование раздела")), edName);
    AddOkCancel(*this, form, [this] { OkClick(); });
}

void TfmEditSection::OkClick()
{
    WriteAndClose(*this, [this] { return SetSection(); });
}

bool TfmEditSection::SetSection()
{
    const QString name = edName->text().trimmed();
    if (name.isEmpty())
        return RefuseWrite(*this, QStringLiteral("Укажите наименование раздела"), false);
    FQuery.Close();
    // The mode stays tyAdd after a successful insert, so a second call would insert another row
    // rather than update the first.
    if (FActionType == tyAdd) {
        InsertNew(name);
    } else {
        FQuery.SetSQL(QStringLiteral("update LISTBOOK set NAME = :NAME where TPBOOK = :TPBOOK"));
        FQuery.ParamByName(QStringLiteral("NAME")).SetString(name);
        FQuery.ParamByName(QStringLiteral("TPBOOK")).SetInteger(FSection.TpBook);
        FQuery.ExecQuery();
        FQuery.Close();
    }
    FQuery.Transaction().CommitRetaining();
    // Reached only once the commit has returned; an exception from a statement or the commit
    // leaves the remembered name as it was.
    FSection.Name = name;
    return true;
}

void TfmEditSection::InsertNew(const QString &name)
{
    const int tpBook = NextFamilyNumber(FQuery);
    // NextFamilyNumber works on this same statement, so it is closed before its SQL is replaced.
    FQuery.Close();
    FQuery.SetSQL(QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (:TPBOOK, :NAME)"));
    FQuery.ParamByName(QStringLiteral("TPBOOK")).SetInteger(tpBook);
    FQuery.ParamByName(QStringLiteral("NAME")).SetString(name);
    FQuery.ExecQuery();
    FQuery.Close();
    FSection.TpBook = tpBook;
}

void TfmEditSection::done(int result)
{
    FQuery.Close();
    QDialog::done(result);
}
