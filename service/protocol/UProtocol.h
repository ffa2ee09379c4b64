#pragma once
// The client-server protocol shared by the service, the main program and the
// administrator program: one request and one reply per TCP connection, each
// a frame of a 32-bit big-endian length and that many bytes. A request is
// signature (u16), command (byte), request id (string) and the command's
// fields, enciphered with IDEA under the protocol pass phrase; a reply is
// signature, status (byte), the request's id and the reply's fields,
// enciphered with CAST-128 keyed by the request id and then with IDEA. All
// integers inside a message are little-endian; a string is a 16-bit byte
// count and Windows-1251 bytes.

#include "UConstStr.h"
#include "Util3.h"

#include <QString>

#include <cstdint>

class TStream;
class TMemoryStream;

// Signature of the upgrade-lock requests (every other request: CallSig).
inline constexpr uint16_t LockSig = 0xAA55;

// Command codes (requests under CallSig).
inline constexpr uint8_t cmdLogon = 1;
inline constexpr uint8_t cmdLogoff = 2;
inline constexpr uint8_t cmdProbe = 6;
inline constexpr uint8_t cmdRegistered = 36;
inline constexpr uint8_t cmdStatus = 109;
inline constexpr uint8_t cmdPause = 110;
inline constexpr uint8_t cmdResume = 111;
inline constexpr uint8_t cmdSetUser = 113;
inline constexpr uint8_t cmdForgetPort = 114;
inline constexpr uint8_t cmdPing = 144;
inline constexpr uint8_t cmdWriteIni = 149;
inline constexpr uint8_t cmdMaintenance = 151;
// Command codes under LockSig.
inline constexpr uint8_t cmdLock = 1;
inline constexpr uint8_t cmdUnlock = 32;

// Status codes of replies (besides the echoed command codes).
inline constexpr uint8_t stRefused = 2;        // logoff done, not registered, lock refused
inline constexpr uint8_t stFailed = 3;         // unknown or refused command, failure while handling
inline constexpr uint8_t stLogonAccepted = 7;
inline constexpr uint8_t stLogonRefused = 10;  // protocol stamp not accepted
inline constexpr uint8_t stLockGranted = 16;
inline constexpr uint8_t stLockReleased = 32;
inline constexpr uint8_t stRegistered = 36;
inline constexpr uint8_t stPaused = 52;

// The id of a reply to a request that carries none.
inline const QString NoRequestId = QStringLiteral("56SB");
// The upgrade lock that the main program takes around update installation.
inline const QString UpgradeLockId = QStringLiteral("6476485D-FC3A-048F-E82F-9BC0082E9754");
// Protocol stamps: the service's, and the two it accepts from clients.
inline const QString ServiceStamp = QStringLiteral("14 февраля 2006г.");
inline const QString ClientStamp = QStringLiteral("15 апреля 2019г.");
inline const QString ClientStampPrevious = QStringLiteral("20 марта 2014г.");

// The service's first port, and the registry key under which it publishes
// its address (values ServiceIPValue, ServicePortValue; machine scope).
inline constexpr uint16_t DefaultServicePort = 41000;
inline const QString ServiceRegistryKey = QStringLiteral("SOFTWARE\\Tarvimo\\") + ProgramName;
inline const QString ServiceIPValue = QStringLiteral("ServerIP");
inline const QString ServicePortValue = QStringLiteral("ServerPort");

// The pid file that the running service holds in its data root.
inline const QString ServicePidFileName = QStringLiteral("BorvinaSvc.pid");

// Socket buffers of both ends.
inline constexpr int ProtocolBufferSize = 32768;
// The largest frame either end accepts; a longer announced length is
// refused before anything is allocated.
inline constexpr int32_t MaxFrameSize = 16 * 1024 * 1024;
// The largest request a server takes: a few times the longest request of
// the protocol (the logon, about 1.3 KB with its header and padding).
inline constexpr int32_t MaxRequestFrameSize = 8192;

// Settings of the installation, read from the machine registry store under
// ServiceRegistryKey; the shipped values apply when they are missing.
// The protocol pass phrase (value "ProtocolPassPhrase"; shipped value
// RCSRV_INIT_STR1_DEFAULT) and the key of the service's state file (value
// "StateFileKey"), shared by the service and the administrator program.
QString ProtocolPassPhraseSetting();
inline const QString StateFileKeyDefault = QStringLiteral("Vb6!kR2q#Tz9Wm4s");
QString StateFileKeySetting();

// Writes signature, command (or status) and id.
void WriteMessageHeader(TStream &stream, uint16_t signature, uint8_t command, const QString &id);
// Reads an optional trailing string: only when more than `minRemaining`
// bytes are left (the zero padding of the cipher is at most 8 bytes), else
// empty.
QString ReadOptionalStr(TStream &stream, int64_t minRemaining = 4);

// Sealing. Every routine works on the whole stream in place and leaves it
// at position 0. `idea` is the pass-phrase cipher (RCCC by default).
void SealRequest(TMemoryStream &stream, const TStreamI &idea = RCCC);
void OpenRequest(TMemoryStream &stream, const TStreamI &idea = RCCC);
// CAST-128 keyed with the id, then IDEA. An empty id cannot key the inner
// layer: ECipherError.
void SealReply(TMemoryStream &stream, const QString &id, const TStreamI &idea = RCCC);
void OpenReply(TMemoryStream &stream, const QString &id, const TStreamI &idea = RCCC);

// The liveness probe that the service sends to a workstation's listener,
// IDEA only: CallSig, cmdProbe, id.
void BuildProbe(TMemoryStream &stream, const QString &id, const TStreamI &idea = RCCC);
// The listener's side: turns a sealed probe into its sealed answer (the
// request's signature, cmdProbe and the same id). Anything that is not a
// probe gets no answer (the stream is emptied): deciphered bytes never go
// back in the clear.
void AnswerProbe(TMemoryStream &stream, const TStreamI &idea = RCCC);
// The service's side: whether the sealed answer carries cmdProbe and the id.
bool IsProbeAnswer(TMemoryStream &stream, const QString &id, const TStreamI &idea = RCCC);

// The version text as the server-information block carries it: scrambled
// by the program's own rotation (the byte at 1-based position p rotated
// left by p mod 8 bits), which ValidateFileNameString undoes.
QString ScrambleText(const QString &plain);
QString UnscrambleText(const QString &scrambled);
