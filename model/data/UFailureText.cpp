#include "UFailureText.h"

#include "IBDatabase.h"
#include "IBServerName.h"
#include "Translation.h"

#include <optional>

namespace {

// The database error a failure comes from: the failure itself, or the
// exception it was raised for, however deep.
std::optional<EIBError> DatabaseCause(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const EIBError *>(&e))
        return *db;
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception &cause) {
        return DatabaseCause(cause);
    } catch (...) {
    }
    return std::nullopt;
}

// The database error when it says that the database is out of reach.
std::optional<EIBError> OutOfReachCause(const std::exception &e)
{
    std::optional<EIBError> cause = DatabaseCause(e);
    if (cause && !TIBDatabase::IsConnectionLost(*cause))
        cause.reset();
    return cause;
}

QString OutOfReachWordingOf(const EIBError &cause)
{
    if (TIBDatabase::IsDatabaseShut(cause))
        return Tr(QStringLiteral("База данных закрыта администратором для обслуживания. Повторите попытку позже."));
    return Tr(QStringLiteral("Нет связи с сервером базы данных."));
}

// Whether the connection text names a server ("host:path",
// "host/port:path"), not a file of this computer.
bool NamesServer(const QString &connection)
{
    return connection.contains(QLatin1Char(':')) && !ServerNameFromPath(connection.trimmed(), QString()).isEmpty();
}

} // namespace

QString FailureText(const QString &wording, const QString &reason)
{
    const QString why = reason.trimmed();
    return why.isEmpty() ? wording : wording + QLatin1Char('\n') + why;
}

QString OutOfReachWording(const std::exception &e)
{
    const std::optional<EIBError> cause = OutOfReachCause(e);
    return cause ? OutOfReachWordingOf(*cause) : QString();
}

bool FromShutDatabase(const std::exception &e)
{
    const std::optional<EIBError> cause = DatabaseCause(e);
    return cause && TIBDatabase::IsDatabaseShut(*cause);
}

QString OpenFailureWording(const std::exception &e, const QString &connection)
{
    const QString outOfReach = OutOfReachWording(e);
    if (!outOfReach.isEmpty())
        return outOfReach;
    if (NamesServer(connection))
        return Tr(QStringLiteral("Не корректный путь при сетевом подключении")) + QLatin1Char(' ') + connection;
    return Tr(QStringLiteral("Не удалось открыть базу данных")) + QLatin1Char(' ') + connection;
}

QString OpenFailureText(const std::exception &e, const QString &connection)
{
    const std::optional<EIBError> cause = DatabaseCause(e);
    return FailureText(OpenFailureWording(e, connection), cause ? cause->Message() : QString::fromUtf8(e.what()));
}

QString CommandFailureText(const std::exception &e)
{
    if (const std::optional<EIBError> cause = OutOfReachCause(e))
        return FailureText(OutOfReachWordingOf(*cause), cause->Message());
    return QString::fromUtf8(e.what());
}
