/*
 * Fills the two name tables of the rates context from the normative database. Both loaders go
 * through LoadNames and differ in the SQL text and the column names they pass. The statement
 * belongs to the caller; it is closed before the query and again after it, on failure as well.
 */
#include "URatesNames.h"

#include "IBSQL.h"
#include "UPIRExceptions.h"
#include "URatesContext.h"
#include "Translation.h"

namespace {

[[noreturn]] void RaiseNamesError(const std::exception &e)
{
    throw EPIRExceptions(Tr(QStringLiteral("Ошибка при загрузке наименований видов работ.")) + QChar('\n') +
                         QString::fromStdString(e.what()));
}

// The names of a directory table by their ids (the name columns trimmed);
// on a failure the list is emptied and the error raised.
template <class TName>
void LoadNames(TIBSQL &query, TNamedObjects<TName> &names, const QString &sql, const QString &ruField,
               const QString &uaField)
{
    names.Clear();
    try {
        query.Close();
        query.SetSQL(sql);
        for (query.ExecQuery(); !query.Eof(); query.Next()) {
            auto name = std::make_unique<TName>();
            name->NameRU = query.FieldByName(ruField).AsString().trimmed();
            name->NameUa = query.FieldByName(uaField).AsString().trimmed();
            names.Add(QString::number(query.FieldByName(QStringLiteral("ID")).AsInteger()), std::move(name));
        }
        query.Close();
    } catch (const std::exception &e) {
        // Rows read before the failure are dropped, so the table is left empty rather than partly
        // filled.
        names.Clear();
        query.Close();
        RaiseNamesError(e);
    }
}

} // namespace

void LoadProcentNames(TIBSQL &query)
{
    TNamedObjects<TProcentName> &names = RatesContext().VidRabName;
    LoadNames(query, names, QStringLiteral("select ID, NAMERU, NAMEUA from VIDRAB order by ID"),
              QStringLiteral("NAMERU"), QStringLiteral("NAMEUA"));
    // The query orders ids as numbers, but AddSorted searches by text and needs a list sorted that
    // way. Ids 2 and 10 thus become "10", "2", and "-1" then lands in front of them.
    names.SortByText();
    auto other = std::make_unique<TProcentName>();
    other->NameRU = QStringLiteral("Прочие работы");
    other->NameUa = QStringLiteral("Інші роботи");
    names.AddSorted(QStringLiteral("-1"), std::move(other));
}

void LoadConstElNames(TIBSQL &query)
{
    LoadNames(query, RatesContext().ConstElList,
              QStringLiteral("select ID, NAME_RU, NAME_UA from CONSTELEM order by ID"), QStringLiteral("NAME_RU"),
              QStringLiteral("NAME_UA"));
}
