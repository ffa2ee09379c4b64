/*
 * Runs the service's life cycle around one state lock. StartService reads the parameter file,
 * recovers interrupted maintenance, binds the ports and publishes the address, but leaves the
 * service paused; StartWork then loads the saved workstations and turns serving on, and PauseWork
 * and StopWork save them and turn it off. Requests arrive through the port servers and share the
 * same state. Liveness probes are the exception to the locking: ProbeOutside lets the state lock
 * go while it waits on the network, so state read before a probe may have changed after it.
 */
#include "UBorvinaService.h"
#include "FileModes.h"

#include "HostInfo.h"
#include "IBDatabase.h"
#include "IniFile.h"
#include "Registry.h"
#include "UClient.h"
#include "UControlAccess.h"
#include "UProtocol.h"
#include "UServerInfoBlock.h"
#include "UServiceLog.h"
#include "UServiceProcess.h"
#include "USocket.h"
#include "UUsersDatabase.h"
#include "Util.h"
#include "Win1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString secFirebird = QStringLiteral("FIREBIRD");
const QString secProtocol = QStringLiteral("PROTOCOL");
const QString secPorts = QStringLiteral("PORTS");
const QString DefaultFirebirdPort = QStringLiteral("3050");
constexpr int LastFallbackPort = 65000;

// Notes of the server-information block.
const QString NoteParamFileMissing =
    QStringLiteral("Файл параметрів paramVEZ.ini не знайдено: служба не обслуговує клієнтів");
const QString NotePaused = QStringLiteral("Обслуговування клієнтів призупинено");

QString ErrorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

// One change of the parameter file under its lock; a failure goes to the
// service's log with the file and the reason, the file as it was.
bool ChangeParamFile(const QString &file, const std::function<void(TIniFile &)> &change,
                     std::optional<QFileDevice::Permissions> permissions = std::nullopt)
{
    QString error;
    if (ModifyIniFile(file, change, permissions, TIniCodec::Utf8, 10000, &error))
        return true;
    ServiceLog(QStringLiteral("The parameter file cannot be written: ") + error);
    return false;
}

} // namespace

// The state lock that this thread holds at the moment, which ProbeOutside unlocks for the time of
// a probe. Null means there is none to let go.
thread_local std::unique_lock<std::mutex> *TBorvinaServerServiceUA::tHeld = nullptr;

QString ServiceVersionText() { return QStringLiteral(BORVINA_VERSION); }

// The file named by UsersDatabaseFile wins when it exists; otherwise the result is the path of
// ServerInfo.gdb, whether or not that file exists.
QString ServerDatabasePath(const QString &folder)
{
    const QDir dir(folder);
    const QString second = dir.filePath(UsersDatabaseFile);
    return QFileInfo::exists(second) ? second : dir.filePath(QStringLiteral("ServerInfo.gdb"));
}

TBorvinaServerServiceUA::TBorvinaServerServiceUA(TServiceOptions options,
                                                 std::unique_ptr<IServiceMaintenance> maintenance)
    : FOptions(std::move(options)),
      FMaintenance(maintenance ? std::move(maintenance) : std::make_unique<TNoMaintenance>()),
      FQueue(FOptions.WaitBoundMs)
{
    if (!FOptions.IsLocalPeer)
        FOptions.IsLocalPeer = IsOwnAddress;
    FStateKey.Init(FOptions.StateKey.isEmpty() ? StateFileKeySetting() : FOptions.StateKey);
}

TBorvinaServerServiceUA::~TBorvinaServerServiceUA()
{
    // The servers stop first, outside the lock: Stop waits for the requests
    // in progress, which take it. The list itself changes only under it.
    for (int i = 0; i < FPorts.Count(); ++i)
        if (FPorts.Items(i).Server)
            FPorts.Items(i).Server->Stop();
    THeld lock(FLock);
    FPorts.Clear();
    SaveWorkstations();
}

// Brings the service up in the paused mode; clients are served after StartWork. The order matters:
// the paths come before the parameter file, its settings before the recovery that receives them,
// and the ports before the section that records them.
void TBorvinaServerServiceUA::StartService()
{
    THeld lock(FLock);
    FPublishedPort = 0;
    FPublishedAddress = QStringLiteral("127.0.0.1");
    FStatusText.clear();
    FNote.clear();
    FWorkMode = wmPaused;
    FServing = false;

    // The closing slash is part of the folder, because file names are appended to it directly.
    FFolder = QDir(FOptions.Folder).absolutePath() + QChar('/');
    QDir().mkpath(FFolder);
    FParamFile = FFolder + ServiceParamFileName;
    FStateFile = FFolder + ServiceStateFile;
    FUsersDatabasePath = ServerDatabasePath(FFolder);

    FComputerName = FOptions.ComputerName.isEmpty() ? ::ComputerName() : FOptions.ComputerName;
    if (!FComputerName.trimmed().isEmpty()) {
        const QString resolved = ResolveHostIPv4(FComputerName);
        // A name that does not resolve leaves the address as it was.
        if (!resolved.isEmpty())
            FServerAddress = resolved;
    }
    FWorkstations.SetServerName(FComputerName);

    ReadServiceIni();
    // A maintenance cut short by the end of the last process is put right
    // before any client is served.
    try {
        FMaintenance->RecoverInterrupted(Context());
    } catch (const std::exception &e) {
        ServiceLog(QStringLiteral("Recovery of an interrupted maintenance failed: ") + ErrorText(e));
    }
    FWorkstations.List().Clear();
    FAddresses.ReadAdapters();
    // The configured ports are read from the file here, and the next call replaces them there with
    // those that were bound.
    BindPorts();
    RewritePortsSection();

    // With no port bound there are only local clients, so probing is switched off and the list
    // stays empty.
    FHasProbeClient = FPorts.Count() > 0;
    if (FHasProbeClient)
        FWorkstations.SetProbe([this](const std::vector<TProbeTarget> &targets) { return ProbeOutside(targets); });
    else {
        FWorkstations.SetProbe(nullptr);
        FWorkstations.List().Clear();
    }
    // Upgrade locks do not outlive a start of the service.
    FWorkstations.Locks() = TBlockedPrg();
    Publish();
}

// Loads the settings, first creating the file with defaults when it is missing. It is called both
// at service start and at start of work, so a changed file takes effect at the next start of work
// without rebinding the ports.
void TBorvinaServerServiceUA::ReadServiceIni()
{
    // Taken before the file is created: a file made in this call leaves FConfig empty, and the
    // next call, which finds the file, adds the entry.
    const bool existed = QFileInfo::exists(FParamFile);
    if (!existed) {
        // Made inside the lock only when still missing: the administrator
        // program may have written it meanwhile.
        ChangeParamFile(
            FParamFile,
            [](TIniFile &file) {
                if (file.Loaded())
                    return;
                file.WriteString(secFirebird, QStringLiteral("USERNAME"), DefaultIBUserName);
                file.WriteString(secFirebird, QStringLiteral("PASSWORD"), DefaultIBPassword);
                file.WriteString(secFirebird, QStringLiteral("PORT"), DefaultFirebirdPort);
                file.WriteInteger(secProtocol, QStringLiteral("NT_SERVER"), 1);
            },
            // The file holds the database password: readable by its owner only.
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const TIniFile ini(FParamFile);
    FDbUser = ini.ReadString(secFirebird, QStringLiteral("USERNAME"), DefaultIBUserName).trimmed();
    FDbPassword = ini.ReadString(secFirebird, QStringLiteral("PASSWORD"), DefaultIBPassword).trimmed();
    FFirebirdPort = ini.ReadString(secFirebird, QStringLiteral("PORT"), DefaultFirebirdPort);
    FFirebirdServer = ini.ReadString(secFirebird, QStringLiteral("SERVER")).trimmed();
    FControlGroup = ini.ReadString(secProtocol, ControlGroupKey).trimmed();
    FConfig.Clear();
    if (existed)
        FConfig.Add(ServiceConfigCode);
}

// Opens a server on the base port and on the ports of the PORTS section, and falls back to one
// higher port when none of them listens. Afterwards the list holds listening servers only, or
// nothing.
void TBorvinaServerServiceUA::BindPorts()
{
    FPorts.Clear();
    // The base port goes first, so it is the published one when it binds. A repeat of it in the
    // section is ignored, because AddPort refuses a port already listed.
    FPorts.AddPort(FOptions.BasePort);
    const TIniFile ini(FParamFile);
    for (const auto &[key, value] : ini.ReadSectionValues(secPorts)) {
        bool ok = false;
        const int port = value.trimmed().toInt(&ok);
        if (ok && port > 0 && port <= 65535)
            FPorts.AddPort(port);
    }
    // One descriptor budget for the connections of every port, so that the
    // files and the database engine always have theirs, and one share of it
    // for each address, whichever ports its connections come to.
    const int64_t descriptors = FOptions.DescriptorLimit > 0 ? FOptions.DescriptorLimit : TConnectionBudget::DescriptorLimit();
    TServerLimits limits = FOptions.Limits;
    // The descriptor limit can lower the configured maximum but not raise it.
    limits.MaxConnections =
        std::min(limits.MaxConnections, ConnectionsForDescriptors(descriptors, std::max(FPorts.Count(), 1)));
    const int places = TConnectionBudget::PlacesFor(descriptors);
    const auto budget =
        std::make_shared<TConnectionBudget>(places, TConnectionBudget::ShareOf(places, limits.MaxConnectionsPerPeer));
    // Its lines are counted already: not throttled again.
    budget->SetLog(ServiceLog);
    // Limits, budget and error sink are set before Start, so that the first connection already
    // meets them. A failed start is logged and leaves the entry in place, for the caller to drop
    // or replace.
    const auto makeServer = [this, budget, limits](TAdapterRec &rec) {
        rec.Server = std::make_unique<TMyServer>(
            rec.IP, static_cast<uint16_t>(rec.Port), FQueue,
            [this](TMemoryStream &stream, const QString &local, const QString &peer) { Dispatch(stream, local, peer); });
        rec.Server->SetLimits(limits);
        rec.Server->SetBudget(budget);
        rec.Server->SetErrorSink(ServicePeerLog);
        if (!rec.Server->Start())
            ServiceLog(rec.Server->LastError());
    };
    for (int i = 0; i < FPorts.Count(); ++i)
        makeServer(FPorts.Items(i));
    // After this the first entry is a port that listens, which Publish relies on.
    FPorts.DropInactive();
    if (FPorts.Count() > 0)
        return;
    // None of the configured ports: the first free one from the next on.
    for (int port = FOptions.BasePort + 1; port < LastFallbackPort; ++port) {
        FPorts.Clear();
        makeServer(*FPorts.AddPort(port));
        if (FPorts.Items(0).Server->Listening())
            return;
    }
    FPorts.Clear();
    ServiceLog(QStringLiteral("No port could be bound: local clients only"));
}

// Replaces the section with the ports now listening, under the keys 1, 2 and so on. The old keys
// must be erased first, or a longer earlier list would leave its tail behind.
void TBorvinaServerServiceUA::RewritePortsSection()
{
    ChangeParamFile(FParamFile, [this](TIniFile &ini) {
        ini.EraseSection(secPorts);
        for (int i = 0; i < FPorts.Count(); ++i)
            ini.WriteInteger(secPorts, QString::number(i + 1), FPorts.Items(i).Port);
    });
}

// Records the first listening port, with the loopback address, in the parameter file and the
// registry, where local programs can read it. Without a port it returns early and leaves both
// stores as they are.
void TBorvinaServerServiceUA::Publish()
{
    if (FPorts.Count() == 0) {
        FStatusText = LocalClientsOnlyText;
        FPublishedAddress = QStringLiteral("127.0.0.1");
        FPublishedPort = 0;
        return;
    }
    FPublishedPort = FPorts.Items(0).Port;
    FPublishedAddress = QStringLiteral("127.0.0.1");
    FStatusText = QString::number(FPublishedPort) + QStringLiteral(", ") + FPublishedAddress + QStringLiteral(", ")
                + FComputerName;
    ChangeParamFile(FParamFile, [this](TIniFile &ini) {
        ini.WriteInteger(secProtocol, QStringLiteral("FACTPORT"), FPublishedPort);
        ini.WriteString(secProtocol, QStringLiteral("FACTIP"), FPublishedAddress);
    });
    TRegistryStore registry = FOptions.RegistryFile.isEmpty() ? TRegistryStore(TRegistryScope::Machine)
                                                              : TRegistryStore(FOptions.RegistryFile);
    if (!registry.WriteString(ServiceRegistryKey, ServiceIPValue, FPublishedAddress)
        || !registry.WriteInteger(ServiceRegistryKey, ServicePortValue, FPublishedPort))
        ServiceLog(QStringLiteral("The service address cannot be published: %1").arg(registry.Error()));
}

// One round of liveness probes: the targets it probes, what it found, and
// which of its results a request has taken (each goes to one request only,
// so that a round counts once against a workstation however many requests
// it answers).
struct TBorvinaServerServiceUA::TProbeRound {
    // Fixed once the round is listed in FRounds, which lets the probing thread read it without
    // FRoundLock.
    std::vector<TProbeTarget> Targets;
    QHash<QString, size_t> Index; // a target's key: its place in Targets
    // Runs parallel to Targets and is filled when the round ends, as is Taken.
    std::vector<TProbeResult> Results;
    std::vector<bool> Taken;
    // Set under FRoundLock together with the results; waiting requests test it.
    bool Ended = false;

    static QString Key(const TProbeTarget &t) { return t.Name + QChar('\n') + t.IP + QChar(':') + QString::number(t.Port); }
};

// Probes the targets with the state lock released, so that other requests go on meanwhile, and
// takes the lock back before returning or throwing. The results match the targets by position.
std::vector<TProbeResult> TBorvinaServerServiceUA::ProbeOutside(const std::vector<TProbeTarget> &targets)
{
    // Each target's result comes from a round under way that probes it
    // (it began before this request asked, and ends within one probe time),
    // or from the round this request runs for the targets that no round
    // under way probes. So a request waits for one round at most, however
    // many ask meanwhile.
    std::vector<std::pair<std::shared_ptr<TProbeRound>, size_t>> from(targets.size());
    const auto probe = [&] {
        std::unique_lock lock(FRoundLock);
        std::shared_ptr<TProbeRound> own;
        for (size_t k = 0; k < targets.size(); ++k) {
            const QString key = TProbeRound::Key(targets[k]);
            for (const auto &round : FRounds) {
                const auto at = round->Index.constFind(key);
                if (at != round->Index.cend()) {
                    from[k] = {round, *at};
                    break;
                }
            }
            if (from[k].first)
                continue;
            if (!own)
                own = std::make_shared<TProbeRound>();
            own->Index.insert(key, own->Targets.size());
            from[k] = {own, own->Targets.size()};
            own->Targets.push_back(targets[k]);
        }
        if (own) {
            // Listed before the lock is released, so that requests arriving during the probe can
            // join this round.
            FRounds.push_back(own);
            lock.unlock();
            std::vector<TProbeResult> found;
            std::exception_ptr failure;
            try {
                found = ProbeListeners(own->Targets, FOptions.ProbeTimeoutMs);
            } catch (...) {
                // Kept until the round has been closed: if the exception left at once, Ended would
                // stay false and the requests that joined would wait for ever. They get NotProbed,
                // and the exception goes on in this thread alone.
                failure = std::current_exception();
            }
            lock.lock();
            // Fills the places without a result; after a failure that is the whole list.
            found.resize(own->Targets.size(), TProbeResult::NotProbed);
            own->Results = std::move(found);
            own->Taken.assign(own->Targets.size(), false);
            own->Ended = true;
            // A finished round must not be joined, or a later request would be given an old
            // result.
            FRounds.erase(std::find(FRounds.begin(), FRounds.end(), own));
            FRoundEnded.notify_all();
            if (failure)
                std::rethrow_exception(failure);
        }
        // The request's own round has ended by now, so this waits for the joined ones. With no
        // targets it returns at once.
        FRoundEnded.wait(lock, [&] {
            return std::all_of(from.begin(), from.end(), [](const auto &f) { return f.first->Ended; });
        });
    };
    std::unique_lock<std::mutex> *held = tHeld;
    if (held)
        held->unlock();
    try {
        RunOutsideTurn(probe);
    } catch (...) {
        // The caller's lock object must be locked again before the exception reaches code that
        // counts on it.
        if (held)
            held->lock();
        throw;
    }
    if (held)
        held->lock();
    // Under the state lock again: the first request back applies a result,
    // the others find it applied.
    std::vector<TProbeResult> results(targets.size(), TProbeResult::NotProbed);
    std::lock_guard lock(FRoundLock);
    for (size_t k = 0; k < targets.size(); ++k) {
        TProbeRound &round = *from[k].first;
        const size_t i = from[k].second;
        // When two requests share a round for one workstation, the first back takes the result and
        // the second gets NotProbed, so a single silence is not counted twice.
        if (!round.Taken[i]) {
            round.Taken[i] = true;
            results[k] = round.Results[i];
        }
    }
    return results;
}

void TBorvinaServerServiceUA::StartWork()
{
    THeld lock(FLock);
    DoStartWork();
}

// Needs the state lock held by the caller; StartWork is the variant that takes it.
void TBorvinaServerServiceUA::DoStartWork()
{
    try {
        FNote.clear();
        FUsersDatabasePath = ServerDatabasePath(FFolder);
        // Tested before ReadServiceIni, which would create the missing file and so hide its
        // absence.
        if (!QFileInfo::exists(FParamFile)) {
            FNote = NoteParamFileMissing;
            FWorkMode = wmNoParamFile;
            ServiceLog(FNote);
            return;
        }
        FWorkMode = wmStarting;
        ReadServiceIni();
        LoadWorkstations();
        FWorkMode = wmServing;
        FServing = true;
        // Set before the call below, because Context copies this entry for the maintenance.
        if (TNumberCD *config = FConfig.Find(ServiceConfigCode))
            config->WorkMode = static_cast<int>(FWorkMode);
        ServiceLog(QStringLiteral("Client service started"));
        FMaintenance->WorkStarted(Context());
        // Last: the probes let the state lock go while they wait.
        FWorkstations.PurgeWorkstations();
    } catch (const std::exception &e) {
        // The mode reached so far stays: an exception from WorkStarted leaves the service serving.
        ServiceLog(QStringLiteral("Start of work failed: ") + ErrorText(e));
    }
}

void TBorvinaServerServiceUA::PauseWork()
{
    THeld lock(FLock);
    DoPauseWork();
}

// Needs the state lock held by the caller. The ports stay open and the maintenance schedule goes
// on; StopWork is the one that stops the schedule.
void TBorvinaServerServiceUA::DoPauseWork()
{
    SaveWorkstations();
    FServing = false;
    FWorkMode = wmPaused;
    FNote = NotePaused;
    ServiceLog(QStringLiteral("Client service paused"));
}

void TBorvinaServerServiceUA::StopWork()
{
    THeld lock(FLock);
    try {
        // Has its own handler so that a failure here does not keep the workstations from being
        // saved.
        FMaintenance->StopSchedule();
    } catch (const std::exception &e) {
        ServiceLog(QStringLiteral("Stopping the schedule failed: ") + ErrorText(e));
    }
    SaveWorkstations();
    FServing = false;
    FWorkMode = wmPaused;
    ServiceLog(QStringLiteral("Client service stopped"));
}

// Writes the list encoded with the state key; a failure is logged and goes no further. The path is
// empty until StartService has run, so destroying a service that was never started writes nothing.
void TBorvinaServerServiceUA::SaveWorkstations()
{
    // Only an existing file is written: the administrator program creates it.
    if (FStateFile.isEmpty() || !QFileInfo::exists(FStateFile))
        return;
    try {
        TMemoryStream(FWorkstations.List().SaveToBytes(FStateKey)).SaveToFile(FStateFile);
        RestrictCopyMode(FStateFile, FUsersDatabasePath);
    } catch (const std::exception &e) {
        ServiceLog(QStringLiteral("The state file %1 cannot be written: %2").arg(FStateFile, ErrorText(e)));
    }
}

void TBorvinaServerServiceUA::LoadWorkstations()
{
    QFile f(FStateFile);
    // No readable file is not an error: the list stays as it is.
    if (!f.open(QIODevice::ReadOnly))
        return;
    try {
        FWorkstations.List().LoadFromBytes(f.readAll(), FStateKey, TWorkstations::MaxWorkstations);
    } catch (const std::exception &e) {
        ServiceLog(QStringLiteral("The state file %1 cannot be read: %2").arg(FStateFile, ErrorText(e)));
    }
}

// Reacts to the one code that asks for info.bin and ignores the others. The file is written under
// the state lock.
void TBorvinaServerServiceUA::HandleServiceControl(int code)
{
    if (code != ControlDumpInfo)
        return;
    THeld lock(FLock);
    try {
        TMemoryStream s;
        WriteServerInfoBlock(s);
        s.SaveToFile(FFolder + ServiceInfoFileName);
    } catch (const std::exception &e) {
        ServiceLog(QStringLiteral("info.bin cannot be written: ") + ErrorText(e));
    }
}

// Needs the state lock held, and collects the whole block before writing it out.
void TBorvinaServerServiceUA::WriteServerInfoBlock(TMemoryStream &stream)
{
    TServerInfoBlock block;
    // First: the probes let the state lock go while they wait.
    block.ConnectedCount = static_cast<uint32_t>(FWorkstations.ConnectedCount(FServing));
    block.WorkMode = FWorkMode;
    const QString addresses = FAddresses.JoinedAddresses();
    for (int i = 0; i < FPorts.Count(); ++i)
        if (FPorts.Items(i).Mark != ForgottenPortMark)
            block.Ports.append({static_cast<uint32_t>(FPorts.Items(i).Port), addresses});
    block.ServerName = FComputerName;
    block.StatusText = FStatusText;
    block.Note = FNote;
    block.Version = ScrambleText(ServiceVersionText());
    const TConnectedList &list = FWorkstations.List();
    for (int i = 0; i < list.Count(); ++i) {
        const TConnectedInfo &info = list.Info(i);
        block.Workstations.append(
            {UpperWin1251(list.Name(i)), info.IP, static_cast<uint32_t>(info.Port), info.UserName});
    }
    block.WriteTo(stream);
}

// An empty value is ignored like an empty section or key, so this cannot be used to clear a
// setting.
void TBorvinaServerServiceUA::WriteIniValue(const QString &section, const QString &key, const QString &value)
{
    if (section.isEmpty() || key.isEmpty() || value.isEmpty())
        return;
    try {
        ChangeParamFile(FParamFile, [&](TIniFile &ini) { ini.WriteString(section, key, value); });
    } catch (const std::exception &e) {
        ServiceLog(QStringLiteral("Writing the parameter file failed: ") + ErrorText(e));
    }
}

// Marks the port in memory and removes its keys from the file, comparing the values as text. The
// server itself goes on listening until the ports are bound anew.
void TBorvinaServerServiceUA::ForgetPort(const QString &portText)
{
    FPorts.ForgetPort(portText);
    ChangeParamFile(FParamFile, [&](TIniFile &ini) {
        for (const auto &[key, value] : ini.ReadSectionValues(secPorts))
            if (value == portText)
                ini.DeleteKey(secPorts, key);
    });
}

// Returns a copy, so the maintenance can use it after the state lock is released; the caller holds
// the lock while it is made. Config keeps its defaults when FConfig has no entry.
TServiceContext TBorvinaServerServiceUA::Context() const
{
    TServiceContext c;
    c.ServiceFolder = FFolder;
    c.ParamFile = FParamFile;
    c.UsersDatabasePath = FUsersDatabasePath;
    c.ComputerName = FComputerName;
    c.ServerAddress = FServerAddress;
    c.DbUser = FDbUser;
    c.DbPassword = FDbPassword;
    c.FirebirdPort = FFirebirdPort;
    c.FirebirdServer = FFirebirdServer;
    if (const TNumberCD *config = FConfig.Find(ServiceConfigCode))
        c.Config = *config;
    return c;
}

uint32_t TBorvinaServerServiceUA::WorkMode() const
{
    // A plain guard is enough in these readers: they run no probe, so the lock need not be let go
    // midway.
    std::lock_guard lock(FLock);
    return FWorkMode;
}

bool TBorvinaServerServiceUA::Serving() const
{
    std::lock_guard lock(FLock);
    return FServing;
}

// Zero while no port is published, as when only local clients are possible.
int TBorvinaServerServiceUA::PublishedPort() const
{
    std::lock_guard lock(FLock);
    return FPublishedPort;
}

// Ports marked as forgotten are included, since their servers still listen.
QList<int> TBorvinaServerServiceUA::ListeningPorts() const
{
    std::lock_guard lock(FLock);
    QList<int> out;
    for (int i = 0; i < FPorts.Count(); ++i)
        out.append(FPorts.Items(i).Port);
    return out;
}

// Adds up the counters of the present servers. They are asked one after another, so the sum is not
// a picture of a single instant.
TServerStats TBorvinaServerServiceUA::ServerStats() const
{
    std::lock_guard lock(FLock);
    TServerStats sum;
    for (int i = 0; i < FPorts.Count(); ++i) {
        if (!FPorts.Items(i).Server)
            continue;
        const TServerStats s = FPorts.Items(i).Server->Stats();
        sum.Accepted += s.Accepted;
        sum.Served += s.Served;
        sum.Evicted += s.Evicted;
        sum.Refused += s.Refused;
        sum.TooLong += s.TooLong;
        sum.TimedOut += s.TimedOut;
        sum.Open += s.Open;
        sum.Held += s.Held;
    }
    return sum;
}

// The function runs under the state lock and must not call the public methods that take it, such
// as Serving, or the thread would block on itself. If it starts a probe, the lock is let go for
// that time and the list may change.
void TBorvinaServerServiceUA::WithWorkstations(const std::function<void(TWorkstations &)> &f)
{
    THeld lock(FLock);
    f(FWorkstations);
}
