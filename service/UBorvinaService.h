#pragma once
// The service module of BorvinaSvc: binds the listening ports and publishes
// them, keeps the parameter file "paramVEZ.ini", the state file "11" and
// the dump file "info.bin" in the service folder, starts, pauses and stops
// client work, and answers every request of the protocol in the request
// queue's turn (serving or paused command table).

#include "NumberCDU.h"
#include "UAdapterList.h"
#include "UServer.h"
#include "UServiceMaintenance.h"
#include "Util3.h"
#include "UWorkstations.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TMemoryStream;

// Sections and keys of the parameter file.
inline const QString ServiceParamFileName = QStringLiteral("paramVEZ.ini");
// [PROTOCOL] key: the group whose members may control the service from
// this machine besides its own user and root (empty: nobody else).
inline const QString ControlGroupKey = QStringLiteral("ControlGroup");
inline const QString ServiceInfoFileName = QStringLiteral("info.bin");

// The custom control code that dumps the server-information block.
inline constexpr int ControlDumpInfo = 129;

// The version text of the service (plain).
QString ServiceVersionText();

// The users database of the service: "ServerInfo2.gdb" in the folder when
// that file exists, else "ServerInfo.gdb" there (whether or not it exists).
QString ServerDatabasePath(const QString &folder);

struct TServiceOptions {
    // The service folder: the parameter, state and dump files and the users
    // database live here (the data root).
    QString Folder;
    // The first port to bind (41000).
    uint16_t BasePort = 41000;
    // What the request servers allow their clients: time-outs, the longest
    // request, connections at once (fewer when the descriptors are few).
    TServerLimits Limits;
    // The process's limit of open descriptors, which every port's
    // connections share (less a reserve); 0: the limit in force.
    int64_t DescriptorLimit = 0;
    // Time allowed for one round of liveness probes, all the workstations
    // probed at once.
    int ProbeTimeoutMs = 3000;
    // Bound of the request queue's wait, per queued request.
    int64_t WaitBoundMs = TRequestQueue::DefaultWaitBoundMs;
    // Whether a peer address is the server machine itself; empty: the
    // computer's own addresses (IsOwnAddress).
    std::function<bool(const QString &)> IsLocalPeer;
    // The user at the client end of the request being handled, when it
    // comes from this machine; -1 when unknown. Empty: the kernel's socket
    // table for the request's connection (LocalPeerUid).
    std::function<int64_t(const QString &peerIP)> PeerUid;
    // The computer name; empty: the system's.
    QString ComputerName;
    // The registry store file for the published address; empty: the
    // machine scope.
    QString RegistryFile;
    // The key of the state file; empty: the installation's setting.
    QString StateKey;
};

class TBorvinaServerServiceUA {
public:
    explicit TBorvinaServerServiceUA(TServiceOptions options,
                                     std::unique_ptr<IServiceMaintenance> maintenance = nullptr);
    // Stops the request servers, then saves the state file (when it exists).
    ~TBorvinaServerServiceUA();
    TBorvinaServerServiceUA(const TBorvinaServerServiceUA &) = delete;
    TBorvinaServerServiceUA &operator=(const TBorvinaServerServiceUA &) = delete;

    // The start of the process: reads (or creates) the parameter file, binds
    // the ports, publishes the first one; paused mode.
    void StartService();
    // Client work: start (or continue), pause, stop. Errors are logged.
    void StartWork();
    void PauseWork();
    void StopWork();
    // Control code 129 writes "info.bin"; other codes do nothing.
    void HandleServiceControl(int code);

    // One request, in the queue's turn: the sealed request in `stream` is
    // replaced by the sealed reply (empty for an empty request).
    void Dispatch(TMemoryStream &stream, const QString &localIP, const QString &peerIP);

    // State, for the service's main program and the tests.
    uint32_t WorkMode() const;
    bool Serving() const;
    // The published port; 0 when no port could be bound.
    int PublishedPort() const;
    const QString &PublishedAddress() const { return FPublishedAddress; }
    // The ports being listened on.
    QList<int> ListeningPorts() const;
    // The counts of the request servers of every port, summed.
    TServerStats ServerStats() const;
    const QString &ParamFile() const { return FParamFile; }
    const QString &StateFile() const { return FStateFile; }
    const QString &ComputerName() const { return FComputerName; }
    TRequestQueue &Queue() { return FQueue; }
    // Runs the function on the workstation list under the state lock.
    void WithWorkstations(const std::function<void(TWorkstations &)> &f);

private:
    class TRequest;
    // The state lock as the calling thread holds it, so that a probe can let
    // it go for a while (ProbeOutside).
    class THeld {
    public:
        explicit THeld(std::mutex &lock) : FLock(lock), FPrevious(tHeld) { tHeld = &FLock; }
        ~THeld() { tHeld = FPrevious; }
        THeld(const THeld &) = delete;
        THeld &operator=(const THeld &) = delete;

    private:
        std::unique_lock<std::mutex> FLock;
        std::unique_lock<std::mutex> *FPrevious;
    };
    static thread_local std::unique_lock<std::mutex> *tHeld;

    // Under FLock.
    void DoStartWork();
    void DoPauseWork();
    void ReadServiceIni();
    void SaveWorkstations();
    void LoadWorkstations();
    void BindPorts();
    void RewritePortsSection();
    void Publish();
    TServiceContext Context() const;
    void WriteServerInfoBlock(TMemoryStream &stream);
    void WriteIniValue(const QString &section, const QString &key, const QString &value);
    void ForgetPort(const QString &portText);

    void DispatchServing(TRequest &r, const QString &localIP, const QString &peerIP);
    void DispatchPaused(TRequest &r, const QString &peerIP);
    // Control commands: refused (status 3, logged) unless they come from
    // this machine and from a user who may control the service.
    bool RefusedRemote(TRequest &r, const QString &peerIP);
    // Requests that act for a listed workstation (its logoff, user report,
    // lock and release): refused (status 3, logged) unless they come from
    // the address it logged on from, so that no client acts for another.
    bool RefusedForAnother(TRequest &r, const QString &workstation, const QString &peerIP);
    // The workstations' probes, made with the state lock and the request
    // turn let go (other requests are served meanwhile). A target that a
    // round under way probes is not probed again: the request waits for
    // that round's end and takes its result, and runs a round of its own
    // only for the others. So a request waits for one round at most however
    // many requests come meanwhile, and a round counts once against a
    // workstation: each result goes to the first request back in its turn.
    std::vector<TProbeResult> ProbeOutside(const std::vector<TProbeTarget> &targets);
    void ReplyServerInfo(TRequest &r);
    // Command 149: section, key and value, each optional.
    void WriteIniRequest(TRequest &r);
    void LogonWorkstation(TRequest &r, const QString &localIP, const QString &peerIP);
    void PausedLogonAnswer(TRequest &r);

    TServiceOptions FOptions;
    std::unique_ptr<IServiceMaintenance> FMaintenance;
    TStreamI FStateKey;

    mutable std::mutex FLock;
    TRequestQueue FQueue;
    TAdapterList FAddresses;
    TAdapterList FPorts;
    TWorkstations FWorkstations;
    TCollNumberCD FConfig;
    bool FServing = false;
    bool FHasProbeClient = false;
    // The rounds of probes under way (ProbeOutside), and the signal of
    // their ends.
    struct TProbeRound;
    std::mutex FRoundLock;
    std::condition_variable FRoundEnded;
    std::vector<std::shared_ptr<TProbeRound>> FRounds;
    QString FControlGroup;

    QString FFolder;
    QString FParamFile;
    QString FStateFile;
    QString FUsersDatabasePath;
    QString FComputerName;
    QString FServerAddress = QStringLiteral("127.0.0.1");
    QString FDbUser;
    QString FDbPassword;
    QString FFirebirdPort;
    QString FFirebirdServer;
    uint32_t FWorkMode = 0;
    QString FStatusText;
    QString FNote;
    int FPublishedPort = 0;
    QString FPublishedAddress = QStringLiteral("127.0.0.1");
};
