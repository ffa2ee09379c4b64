#include "HostInfo.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

QString ComputerName()
{
    const QString name = QHostInfo::localHostName();
    return name.trimmed().isEmpty() ? QStringLiteral("localhost") : name;
}

QStringList LocalIPv4Addresses()
{
    QStringList out;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        if (nic.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &e : nic.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                out.append(a.toString());
        }
    }
    return out;
}

QString ResolveHostIPv4(const QString &hostName)
{
    const QHostInfo info = QHostInfo::fromName(hostName);
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    return QString();
}

bool IsOwnAddress(const QString &address)
{
    QHostAddress a;
    if (!a.setAddress(address.trimmed()))
        return false;
    bool mapped = false;
    const quint32 v4 = a.toIPv4Address(&mapped);
    if (mapped)
        a = QHostAddress(v4);
    if (a.isLoopback())
        return true;
    const auto own = QNetworkInterface::allAddresses();
    for (const QHostAddress &o : own)
        if (o.isEqual(a, QHostAddress::TolerantConversion))
            return true;
    return false;
}
