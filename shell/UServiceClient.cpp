/*
 * Connects the program with its service: it sends requests, reports the logoff, checks whether the
 * service runs and starts the listener that answers its probes. SendStreamToServer goes through
 * the global MYCli, which must be set first, and CloseApplication builds on it.
 */
#include "UServiceClient.h"

#include "DataRoot.h"
#include "PidFile.h"
#include "UClassLogFile.h"
#include "UProtocol.h"
#include "Util.h"

#include <QDir>

QString ComputerNameForServer;
QString TCPIPAddr;
int SuperPort = 0;
TMyClient *MYCli = nullptr;
TLivenessListener *MySrv = nullptr;

namespace {

// The highest listener port is one below this.
constexpr int ListenerPortLimit = 65000;

const QString MachineDataRoot = QStringLiteral("/var/lib/borvina");

} // namespace

void SendStreamToServer(TMemoryStream &stream)
{
    // The same stream carries the request out and the reply back, so an empty stream after the
    // exchange counts as a failure. Callers see EInvalid in each case; the cause of a failed
    // exchange goes to the log only.
    if (!MYCli)
        throw EInvalid("");
    try {
        MYCli->Exchange(stream);
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("SendStreamToServer: ") + QString::fromUtf8(e.what()));
        throw EInvalid("");
    }
    if (stream.Size() == 0)
        throw EInvalid("");
}

void CloseApplication()
{
    try {
        TServiceRequest request(CallSig, cmdLogoff);
        request.AddStr(ComputerNameForServer);
        TMemoryStream stream(request.Stream().Bytes());
        // Sealing comes last, once the computer name is in the request.
        SealRequest(stream);
        SendStreamToServer(stream);
    } catch (const std::exception &) {
        // The service may be gone; the program ends all the same.
    }
}

bool CheckStatusServer()
{
    QStringList roots{DataRoot()};
    if (!roots.contains(MachineDataRoot))
        roots << MachineDataRoot;
    for (const QString &root : roots)
        if (TPidFile::RunningPid(QDir(root).filePath(ServicePidFileName)) != 0)
            return true;
    return false;
}

TLivenessListener::TLivenessListener(const QString &address, uint16_t port)
    : FServer(address, port, FQueue, [](TMemoryStream &stream, const QString &, const QString &) { AnswerProbe(stream); })
{
    FServer.SetAnswerEmpty(false);
    FServer.SetLeaveBeforeReply(true);
}

bool TLivenessListener::Start() { return FServer.Start(); }

std::unique_ptr<TLivenessListener> StartLivenessListener(const QString &address, int firstPort)
{
    // Tries one port after another up to 64999 and frees each listener that fails to start. A
    // first port of 0 begins at 1; 65000 or more gives null at once.
    for (int port = std::max(firstPort, 1); port < ListenerPortLimit; ++port) {
        auto listener = std::make_unique<TLivenessListener>(address, static_cast<uint16_t>(port));
        if (listener->Start())
            return listener;
    }
    return nullptr;
}
