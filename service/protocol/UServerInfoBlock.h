#pragma once
// The server-information block: the reply to the status request (command
// 109) and the content of the service's dump file "info.bin".
//
//   u32 magic 0xFEC5D766, u32 0, u32 0, u32 work mode, u32 connected count,
//   u32 0, string "", u16 0,
//   u32 port count N, N x (u32 port, string addresses "a;b;...;127.0.0.1;"),
//   string server name, string status text, string note, string "",
//   string "", string version (scrambled, ScrambleText),
//   u32 workstation count M, M x (string name, string IP, u32 listener
//   port, string user name)

#include <QList>
#include <QString>

#include <cstdint>

class TStream;

inline constexpr uint32_t ServerInfoMagic = 0xFEC5D766;

// Work modes of the service.
inline constexpr uint32_t wmPaused = 0;     // client service paused, or work stopped
inline constexpr uint32_t wmStarting = 2;   // work is being started
inline constexpr uint32_t wmServing = 3;
inline constexpr uint32_t wmNoParamFile = 101; // the parameter file was missing when work started

// Status text when no port could be bound.
inline const QString LocalClientsOnlyText = QStringLiteral("Тільки локальні клієнти");

struct TServerInfoPort {
    uint32_t Port = 0;
    QString Addresses;
};

struct TServerInfoWorkstation {
    QString Name;
    QString IP;
    uint32_t ListenerPort = 0;
    QString UserName;
};

struct TServerInfoBlock {
    uint32_t Magic = ServerInfoMagic;
    uint32_t WorkMode = wmPaused;
    uint32_t ConnectedCount = 0;
    QList<TServerInfoPort> Ports;
    QString ServerName;
    QString StatusText;
    QString Note;
    QString Version;   // as carried: scrambled
    QList<TServerInfoWorkstation> Workstations;

    void WriteTo(TStream &stream) const;
    // Reads the block field by field; what was read stays when the stream
    // ends early (EReadError). A wrong magic stops after the magic (false).
    // A negative count reads no entries; a count larger than the bytes left
    // could hold is refused (EReadError) before anything is allocated.
    bool ReadFrom(TStream &stream);
};
