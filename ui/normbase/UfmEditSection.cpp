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
    FSection.Name = name;
    return true;
}

// The number is taken and the row inserted by one statement, so that no
// other statement of ours runs between reading the largest number and using
// it. The number is then read back by the name within the same transaction.
void TfmEditSection::InsertNew(const QString &name)
{
    FQuery.SetSQL(QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) "
                                 "select coalesce(max(TPBOOK), 0) + 1, cast(:NAME as varchar(256)) from LISTBOOK"));
    FQuery.ParamByName(QStringLiteral("NAME")).SetString(name);
    FQuery.ExecQuery();
    FQuery.Close();
    FQuery.SetSQL(QStringLiteral("select max(TPBOOK) from LISTBOOK where NAME = :NAME"));
    FQuery.ParamByName(QStringLiteral("NAME")).SetString(name);
    FQuery.ExecQuery();
    if (FQuery.Eof() || FQuery.Fields(0).IsNull()) {
        FQuery.Close();
        throw std::runtime_error("the new section was not stored");
    }
    FSection.TpBook = int(FQuery.Fields(0).AsInteger());
    FQuery.Close();
}

void TfmEditSection::done(int result)
{
    FQuery.Close();
    QDialog::done(result);
}
