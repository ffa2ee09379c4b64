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

} // namespace

void LoadProcentNames(TIBSQL &query)
{
    TNamedObjects<TProcentName> &names = RatesContext().VidRabName;
    names.Clear();
    try {
        query.Close();
        query.SetSQL(QStringLiteral("select ID, NAMERU, NAMEUA from VIDRAB order by ID"));
        for (query.ExecQuery(); !query.Eof(); query.Next()) {
            auto name = std::make_unique<TProcentName>();
            name->NameRU = query.FieldByName(QStringLiteral("NAMERU")).AsString().trimmed();
            name->NameUa = query.FieldByName(QStringLiteral("NAMEUA")).AsString().trimmed();
            names.Add(QString::number(query.FieldByName(QStringLiteral("ID")).AsInteger()), std::move(name));
        }
        query.Close();
    } catch (const std::exception &e) {
        names.Clear();
        query.Close();
        RaiseNamesError(e);
    }
    names.SortByText();
    auto other = std::make_unique<TProcentName>();
    other->NameRU = QStringLiteral("Прочие работы");
    other->NameUa = QStringLiteral("Інші роботи");
    names.AddSorted(QStringLiteral("-1"), std::move(other));
}

void LoadConstElNames(TIBSQL &query)
{
    TNamedObjects<TConstructivName> &names = RatesContext().ConstElList;
    names.Clear();
    try {
        query.Close();
        query.SetSQL(QStringLiteral("select ID, NAME_RU, NAME_UA from CONSTELEM order by ID"));
        for (query.ExecQuery(); !query.Eof(); query.Next()) {
            auto name = std::make_unique<TConstructivName>();
            name->NameRU = query.FieldByName(QStringLiteral("NAME_RU")).AsString().trimmed();
            name->NameUa = query.FieldByName(QStringLiteral("NAME_UA")).AsString().trimmed();
            names.Add(QString::number(query.FieldByName(QStringLiteral("ID")).AsInteger()), std::move(name));
        }
        query.Close();
    } catch (const std::exception &e) {
        names.Clear();
        query.Close();
        RaiseNamesError(e);
    }
}
