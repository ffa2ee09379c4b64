#include "UMaintenanceMarker.h"

#include "Streams.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <unistd.h>

QString TMaintenanceMarker::FileFor(const QString &database) { return database + QStringLiteral(".maintenance"); }

void TMaintenanceMarker::Save() const
{
    QJsonObject o;
    o.insert(QStringLiteral("database"), Database);
    o.insert(QStringLiteral("pid"), Pid);
    o.insert(QStringLiteral("started"), Started.toString(Qt::ISODate));
    o.insert(QStringLiteral("shutDown"), ShutDown);
    o.insert(QStringLiteral("leftovers"), QJsonArray::fromStringList(Leftovers));
    o.insert(QStringLiteral("former"), Former);
    const QByteArray bytes = QJsonDocument(o).toJson();
    // QSaveFile syncs the new file to disk before it takes the name.
    QSaveFile f(FileFor(Database));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()
        || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !f.commit())
        throw EStreamError(QStringLiteral("The maintenance record %1 cannot be written: %2")
                               .arg(FileFor(Database), f.errorString())
                               .toStdString());
}

std::optional<TMaintenanceMarker> TMaintenanceMarker::Load(const QString &database)
{
    QFile f(FileFor(database));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(f.read(1 << 20));
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    TMaintenanceMarker m;
    m.Database = o.value(QStringLiteral("database")).toString();
    m.Pid = o.value(QStringLiteral("pid")).toInteger();
    m.Started = QDateTime::fromString(o.value(QStringLiteral("started")).toString(), Qt::ISODate);
    m.ShutDown = o.value(QStringLiteral("shutDown")).toBool();
    for (const QJsonValue &v : o.value(QStringLiteral("leftovers")).toArray())
        if (!v.toString().isEmpty())
            m.Leftovers << v.toString();
    m.Former = o.value(QStringLiteral("former")).toString();
    if (m.Database.isEmpty())
        m.Database = database;
    return m;
}

void TMaintenanceMarker::Remove() const { QFile::remove(FileFor(Database)); }

bool TMaintenanceMarker::WriterRuns() const
{
    if (Pid <= 0 || Pid == ::getpid())
        return false;
    if (::kill(static_cast<pid_t>(Pid), 0) != 0 && errno != EPERM)
        return false;
    // A number taken again by another program since: only a process of the
    // same program may still be at work.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(Pid)).symLinkTarget();
    if (exe.isEmpty())
        return true; // not ours to look at: taken as running
    return exe == QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}
