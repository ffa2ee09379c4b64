#include "UControlAccess.h"

#include <QFile>
#include <QStringList>

#include <arpa/inet.h>
#include <cstring>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

// "0100007F:A028" (tcp) or 32 hex digits and a port (tcp6) -> the dotted
// IPv4 address and port; false for an address that is no IPv4 one.
bool ParseEnd(const QByteArray &field, QString &ip, uint16_t &port)
{
    const qsizetype colon = field.indexOf(':');
    if (colon < 0)
        return false;
    const QByteArray addr = field.left(colon);
    bool ok = false;
    port = static_cast<uint16_t>(field.mid(colon + 1).toUInt(&ok, 16));
    if (!ok)
        return false;
    // The kernel prints each 32-bit word of the address as it lies in memory.
    const auto word = [&](qsizetype at, uint32_t &out) {
        bool okWord = false;
        out = addr.mid(at, 8).toUInt(&okWord, 16);
        return okWord;
    };
    uint32_t v4 = 0;
    if (addr.size() == 8) {
        if (!word(0, v4))
            return false;
    } else if (addr.size() == 32) {
        uint32_t w[4] = {};
        for (int i = 0; i < 4; ++i)
            if (!word(i * 8, w[i]))
                return false;
        // Only an IPv4 address mapped into IPv6 (::ffff:a.b.c.d).
        in6_addr mapped{};
        std::memcpy(&mapped, w, sizeof(w));
        if (!IN6_IS_ADDR_V4MAPPED(&mapped))
            return false;
        v4 = w[3];
    } else {
        return false;
    }
    in_addr a{};
    a.s_addr = v4;
    char buf[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &a, buf, sizeof(buf)))
        return false;
    ip = QString::fromLatin1(buf);
    return true;
}

int64_t FindIn(const QString &table, const TConnectionEnds &ends)
{
    QFile f(table);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    f.readLine(); // the heading
    while (!f.atEnd()) {
        const QList<QByteArray> fields = f.readLine().simplified().split(' ');
        if (fields.size() < 8)
            continue;
        QString localIP, remoteIP;
        uint16_t localPort = 0, remotePort = 0;
        // The client's socket: its local end is the connection's peer end.
        if (!ParseEnd(fields[1], localIP, localPort) || !ParseEnd(fields[2], remoteIP, remotePort))
            continue;
        if (localIP == ends.PeerIP && localPort == ends.PeerPort && remoteIP == ends.LocalIP
            && remotePort == ends.LocalPort) {
            bool ok = false;
            const qlonglong uid = fields[7].toLongLong(&ok);
            return ok ? uid : -1;
        }
    }
    return -1;
}

} // namespace

int64_t LocalPeerUid(const TConnectionEnds &ends, const QString &procNet)
{
    if (ends.PeerIP.isEmpty() || ends.PeerPort == 0)
        return -1;
    const int64_t uid = FindIn(procNet + QStringLiteral("/tcp"), ends);
    return uid >= 0 ? uid : FindIn(procNet + QStringLiteral("/tcp6"), ends);
}

bool IsControlUser(int64_t uid, uid_t serviceUid, const QString &groupName)
{
    if (uid < 0)
        return false;
    if (uid == 0 || uid == static_cast<int64_t>(serviceUid))
        return true;
    const QByteArray groupText = groupName.trimmed().toLocal8Bit();
    if (groupText.isEmpty())
        return false;
    std::vector<char> buf(16384);
    struct group g {};
    struct group *gr = nullptr;
    if (::getgrnam_r(groupText.constData(), &g, buf.data(), buf.size(), &gr) != 0 || !gr)
        return false;
    std::vector<char> pbuf(16384);
    passwd p{};
    passwd *pw = nullptr;
    if (::getpwuid_r(static_cast<uid_t>(uid), &p, pbuf.data(), pbuf.size(), &pw) != 0 || !pw)
        return false;
    if (pw->pw_gid == gr->gr_gid)
        return true;
    for (char **m = gr->gr_mem; m && *m; ++m)
        if (std::strcmp(*m, pw->pw_name) == 0)
            return true;
    return false;
}
