#pragma once
// Helpers of the administrator program's window tests: a service that
// answers as one serving clients, and a main window started on a data root
// whose parameter file points at it (so the database actions are enabled).

#include "NetTestSupport.h"
#include "UProtocol.h"
#include "UServer.h"
#include "UServerInfoBlock.h"
#include "UtilSaveStream.h"

#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

class TTestDatabases;
class TfmMain;

// A service that answers every command with its own status (the status
// request with a block of a service serving clients) and records them.
class TEchoService {
public:
    TEchoService() : FPort(FreePort())
    {
        FServer = std::make_unique<TMyServer>(QStringLiteral("127.0.0.1"), FPort, FQueue,
                                              [this](TMemoryStream &s, const QString &, const QString &) {
                                                  OpenRequest(s);
                                                  s.ReadValue<uint16_t>();
                                                  const uint8_t cmd = s.ReadByte();
                                                  const QString id = StrFromStream(s);
                                                  {
                                                      std::lock_guard lock(FLock);
                                                      FCommands.append(cmd);
                                                  }
                                                  s.Clear();
                                                  WriteMessageHeader(s, CallSig, cmd, id);
                                                  if (cmd == cmdStatus) {
                                                      TServerInfoBlock block;
                                                      block.WorkMode = wmServing;
                                                      block.Ports = {{FPort, QStringLiteral("127.0.0.1;")}};
                                                      block.WriteTo(s);
                                                  }
                                                  SealReply(s, id);
                                              });
        EXPECT_TRUE(FServer->Start());
    }
    uint16_t Port() const { return FPort; }
    QList<uint8_t> Commands()
    {
        std::lock_guard lock(FLock);
        return FCommands;
    }

private:
    uint16_t FPort;
    TRequestQueue FQueue;
    std::unique_ptr<TMyServer> FServer;
    std::mutex FLock;
    QList<uint8_t> FCommands;
};

// Points the data root's parameter file at the service (interface in
// Russian), starts the window on it and shows it.
void StartAdminWindowServed(TfmMain &window, const TTestDatabases &dbs, const TEchoService &service);

// A helper program of the administrator program (its real start-up) run on
// the data root, offscreen, with a runtime folder and machine settings of
// its own; killed with the object when it is still running.
class TAdminHelperProcess {
public:
    TAdminHelperProcess(const QString &dataRoot, const QString &program, const QStringList &arguments);

private:
    // Made before the process and removed after it.
    QTemporaryDir FRuntime;
    QTemporaryDir FEtc;

public:
    QProcess Process;
};

// Sends the signal and waits up to a minute for the program to end; kills
// it when it has not ended by then. True when it ended of itself.
bool EndsOnSignal(QProcess &process, int signal);
