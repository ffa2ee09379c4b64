// Fuzz target of the service's request dispatcher (libFuzzer; built and run
// by scripts/fuzz.sh). The input after its first byte is the plain text of a
// request: signature, command, id and the rest; it is sealed as a client
// seals it and handed to the dispatcher of a service that serves (first byte
// even) or is paused (odd), as if it came from another computer. Whatever
// the bytes, the dispatcher must answer with a sealed reply or nothing:
// never crash, hang or leak.

#include "UBorvinaService.h"
#include "UProtocol.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

const QString Foreign = QStringLiteral("198.51.100.77");

// Two services in a folder of their own for the whole run.
struct TServices {
    QTemporaryDir Dir;
    std::unique_ptr<TBorvinaServerServiceUA> Serving;
    std::unique_ptr<TBorvinaServerServiceUA> Paused;

    TServices()
    {
        Serving = Make(QStringLiteral("serving"), 42100);
        Serving->StartService();
        Serving->StartWork();
        Paused = Make(QStringLiteral("paused"), 42200);
        Paused->StartService();
    }

    std::unique_ptr<TBorvinaServerServiceUA> Make(const QString &name, int port)
    {
        QDir(Dir.path()).mkpath(name);
        TServiceOptions o;
        o.Folder = Dir.filePath(name);
        o.BasePort = port;
        o.ComputerName = QStringLiteral("localhost");
        o.RegistryFile = Dir.filePath(name + QStringLiteral("/registry.ini"));
        o.StateKey = QStringLiteral("fuzz state key");
        o.ProbeTimeoutMs = 50;
        o.IsLocalPeer = [](const QString &peer) { return peer != Foreign; };
        return std::make_unique<TBorvinaServerServiceUA>(o);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TServices services;
    if (size < 1)
        return 0;
    TBorvinaServerServiceUA &svc = (data[0] & 1) ? *services.Paused : *services.Serving;
    TMemoryStream s(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    if (s.Size() > 0)
        SealRequest(s);
    svc.Dispatch(s, QStringLiteral("10.1.2.3"), Foreign);
    // A reply is sealed whole: blocks of 8 bytes or nothing.
    if (s.Size() % 8 != 0)
        std::abort();
    return 0;
}
