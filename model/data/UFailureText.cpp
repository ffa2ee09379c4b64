#include "UFailureText.h"

#include "IBDatabase.h"
#include "Translation.h"

#include <optional>

namespace {

// The server's reason when the failure comes from a connection that could
// not be made or broke: the failure itself, or the exception it was raised
// for, however deep.
std::optional<QString> ServerAwayReason(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const EIBError *>(&e))
        return TIBDatabase::IsConnectionLost(*db) ? std::optional<QString>(db->Message()) : std::nullopt;
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception &cause) {
        return ServerAwayReason(cause);
    } catch (...) {
    }
    return std::nullopt;
}

QString ServerAwayText() { return Tr(QStringLiteral("Нет связи с сервером базы данных.")); }

} // namespace

QString FailureText(const QString &wording, const QString &reason)
{
    const QString why = reason.trimmed();
    return why.isEmpty() ? wording : wording + QLatin1Char('\n') + why;
}

QString ServerAwayWording(const std::exception &e) { return ServerAwayReason(e) ? ServerAwayText() : QString(); }

QString CommandFailureText(const std::exception &e)
{
    if (const std::optional<QString> reason = ServerAwayReason(e))
        return FailureText(ServerAwayText(), *reason);
    return QString::fromUtf8(e.what());
}
