/*
 * Edits the code and the two names of one TABLES row. OK leads to SetTable, which derives the
 * stored key from the typed code, checks it in add mode, writes through the caller's FQuery and
 * commits. In edit mode the code only selects the row and never changes. FObosnov is filled after
 * the commit, so it stays empty while nothing has been written.
 */
#include "UfmEditTable.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassObosnovVEZ.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

TfmEditTable::TfmEditTable(QWidget *owner, TIBSQL &query) : QDialog(owner), FQuery(query), FActionType(tyAdd)
{
    Build();
    setWindowTitle(Tr(QStringLiteral("Новая таблица")));
    edObosnov->setFocus();
}

TfmEditTable::TfmEditTable(QWidget *owner, TIBSQL &query, const TTableInfo &info)
    : QDialog(owner), FQuery(query), FActionType(tyEdit), FInfo(info)
{
    Build();
    setWindowTitle(Tr(QStringLiteral("Редактирование таблицы")));
    // The field gets the form returned by fn_GetBasis, for display only; SetTable goes back to
    // FInfo.Obosnov for the key.
    edObosnov->setText(fn_GetBasis(info.Obosnov));
    edObosnov->setReadOnly(true);
    edNameRu->setText(info.NameRu);
    edNameUa->setText(info.NameUa);
    edNameRu->setFocus();
}

void TfmEditTable::Build()
{
    setObjectName(QStringLiteral("fmEditTable"));
    setModal(true);
    edObosnov = new QLineEdit(this);
    edObosnov->setObjectName(QStringLiteral("edObosnov"));
    edObosnov->setMaxLength(12);
    edNameRu = new QLineEdit(this);
    edNameRu->setObjectName(QStringLiteral("edNameRu"));
    edNameRu->setMinimumWidth(360);
    edNameUa = new QLineEdit(this);
    edNameUa->setObjectName(QStringLiteral("edNameUa"));
    auto *form = new QFormLayout;
    form->addRow(Tr(QStringLiteral("Обоснование")), edObosnov);
    form->addRow(Tr(QStringLiteral("Наименование (рус.)")), edNameRu);
    form->addRow(Tr(QStringLiteral("Наименование (укр.)")), edNameUa);
    AddOkCancel(*this, form, [this] { OkClick(); });
}

void TfmEditTable::OkClick()
{
    WriteAndClose(*this, [this] { return SetTable(); });
}

bool TfmEditTable::Refuse(const QString &text, bool error)
{
    return RefuseWrite(*this, text, error);
}

bool TfmEditTable::SetTable()
{
    // Edit mode takes the key from the record passed in, since the field shows a converted form of
    // it.
    const QString typed = FActionType == tyEdit ? FInfo.Obosnov.trimmed() : edObosnov->text().trimmed();
    if (typed.isEmpty())
        return Refuse(QStringLiteral("Укажите обоснование и наименование"), false);
    const QString full = TObosnovVEZ::MakeFullObosnov(typed);
    // Only the book and table parts are joined, so whatever else the full code holds plays no part
    // in the key or in the duplicate check.
    const QString code = TObosnovVEZ::GetBook(full) + TObosnovVEZ::GetTable(full);
    FQuery.Close();
    if (FActionType == tyAdd) {
        const int tpTable = TObosnovVEZ::GetTPBook(full);
        if (tpTable == -1 || !TObosnovVEZ::CheckObosnov(typed))
            return Refuse(QStringLiteral("Обоснование указано некорректно"), true);
        // The lookup uses the joined code, the same value that is stored, so two different
        // spellings that reduce to one code count as duplicates.
        if (ObosnovExists(FQuery, QStringLiteral("TABLES"), code))
            return Refuse(QStringLiteral("Таблица с таким обоснованием уже существует"), false);
        FQuery.SetSQL(QStringLiteral("insert into TABLES (TPTABLE, OBOSNOV, NAMERU, NAMEUA) "
                                     "values (:TPTABLE, :OBOSNOV, :NAMERU, :NAMEUA)"));
        FQuery.ParamByName(QStringLiteral("TPTABLE")).SetInteger(tpTable);
    } else {
        FQuery.SetSQL(QStringLiteral("update TABLES set NAMERU = :NAMERU, NAMEUA = :NAMEUA "
                                     "where OBOSNOV = :OBOSNOV"));
    }
    // Both SQL texts name these three parameters, so the binding is shared; TPTABLE exists only in
    // the insert and is bound in its branch.
    FQuery.ParamByName(QStringLiteral("OBOSNOV")).SetString(code);
    FQuery.ParamByName(QStringLiteral("NAMERU")).SetString(edNameRu->text().trimmed());
    SetNameOrNull(FQuery.ParamByName(QStringLiteral("NAMEUA")), edNameUa->text());
    FQuery.ExecQuery();
    FQuery.Close();
    FQuery.Transaction().CommitRetaining();
    FObosnov = code;
    return true;
}

void TfmEditTable::done(int result)
{
    FQuery.Close();
    QDialog::done(result);
}
