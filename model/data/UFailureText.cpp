#include "UFailureText.h"

#include "IBDatabase.h"
#include "Translation.h"

QString FailureText(const QString &wording, const QString &reason)
{
    const QString why = reason.trimmed();
    return why.isEmpty() ? wording : wording + QLatin1Char('\n') + why;
}

QString CommandFailureText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const EIBError *>(&e); db && TIBDatabase::IsConnectionLost(*db))
        return FailureText(Tr(QStringLiteral("Нет связи с сервером базы данных.")), db->Message());
    return QString::fromUtf8(e.what());
}
