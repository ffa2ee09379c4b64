/*
 * Builds the two lists from one entry type: address entries keep port 0 and have no server, while
 * port entries carry the loopback address and get their server from the service afterwards.
 */
#include "UAdapterList.h"

#include "HostInfo.h"

#include <QHostAddress>

int TAdapterList::ReadAdapters()
{
    Clear();
    for (const QString &a : LocalIPv4Addresses())
        AddAddress(a);
    AddAddress(QStringLiteral("127.0.0.1"));
    return 0;
}

void TAdapterList::AddAddress(const QString &text)
{
    const QString t = text.trimmed();
    QHostAddress a;
    if (!a.setAddress(t) || a.protocol() != QAbstractSocket::IPv4Protocol || a.toIPv4Address() == 0)
        return;
    auto rec = std::make_unique<TAdapterRec>();
    rec->IP = t;
    FItems.push_back(std::move(rec));
}

TAdapterRec *TAdapterList::AddPort(int port)
{
    for (const auto &rec : FItems)
        if (rec->Port == port)
            return nullptr;
    auto rec = std::make_unique<TAdapterRec>();
    rec->IP = QStringLiteral("127.0.0.1");
    rec->Port = port;
    FItems.push_back(std::move(rec));
    // The pointer survives growth of the vector, because an entry is its own heap object; it ends
    // when the entry is erased.
    return FItems.back().get();
}

QString TAdapterList::JoinedAddresses() const
{
    QString out;
    for (const auto &rec : FItems)
        out += rec->IP + QChar(';');
    return out;
}

void TAdapterList::ForgetPort(const QString &portText)
{
    for (const auto &rec : FItems)
        if (QString::number(rec->Port) == portText) {
            // The entry and its server stay; the mark keeps the port out of the server-information
            // block.
            rec->Mark = ForgottenPortMark;
            return;
        }
}

void TAdapterList::DropInactive()
{
    std::erase_if(FItems, [](const std::unique_ptr<TAdapterRec> &rec) {
        return !rec->Server || !rec->Server->Listening();
    });
}
