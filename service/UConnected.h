#pragma once
// The workstations logged on at the service, by name (compared without
// regard to case), and the state file that keeps them across a pause or a
// stop of work.

#include <QString>

#include <cstdint>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

class TStreamI;

// A text of a request longer than its place allows.
class ELengthError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TConnectedInfo {
    QString IP;          // the workstation's own IPv4 text
    int Port = 0;        // its listener port
    QString UserName;    // set by the user report (command 113)
    QString StoredText;  // restored from the state file; compared by command 36
    int FailedProbes = 0; // probes not answered in a row
    // The address its logon really came from, which may differ from its own
    // address (a workstation behind address translation); kept in the state
    // file. Empty when unknown (a file of an older service): the own address
    // stands for it then.
    QString Peer;
};

// The one form in which workstation names are compared, by every command
// and by the upgrade locks: upper-cased (Windows-1251), so that names that
// differ only in case are one workstation.
QString WorkstationKey(const QString &name);

// The widths of an entry's texts (Windows-1251 bytes): the name and the
// addresses as the logon record holds them, the user name as a login name,
// the stored text as the name.
inline constexpr int MaxWorkstationNameBytes = 64;
inline constexpr int MaxWorkstationIPBytes = 16;
inline constexpr int MaxWorkstationUserBytes = 300;
inline constexpr int MaxWorkstationStoredBytes = 64;
// Whether the texts fit those widths (an empty text always fits).
bool FitsConnectedFields(const QString &name, const QString &ip, const QString &userName,
                         const QString &storedText = QString(), const QString &peer = QString());

class TConnectedList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const QString &Name(int i) const { return FItems[static_cast<size_t>(i)].Name; }
    TConnectedInfo &Info(int i) const { return *FItems[static_cast<size_t>(i)].Info; }

    // Index of the name by its WorkstationKey; -1 when not listed.
    int IndexOf(const QString &name) const;
    TConnectedInfo *Find(const QString &name) const;
    // Adds an entry under the name as given.
    TConnectedInfo &Add(const QString &name);
    void Delete(int i);
    void Clear() { FItems.clear(); }

    // The state file: the whole content enciphered with IDEA under the
    // state key. Plain layout: 24 filler records (u32 n = 1..24, string: one
    // fresh GUID text); u32 count, then per entry string name upper-cased,
    // string IP, u32 port; u32 count and the user names; u32 count and the
    // stored texts; u32 count and the addresses the workstations logged on
    // from (an older service reads no further than the stored texts).
    QByteArray SaveToBytes(const TStreamI &key) const;
    // Replaces the list by the file's content; an empty file is an empty
    // list. A file that cannot be read whole raises (EStreamError,
    // ECipherError) and leaves the list as it was. Entries whose texts do
    // not fit their widths, and entries beyond `maxEntries`, are left out.
    void LoadFromBytes(QByteArray bytes, const TStreamI &key, int maxEntries = INT32_MAX);

private:
    struct TItem {
        QString Name; // as it was listed
        QString Key;  // WorkstationKey(Name)
        std::unique_ptr<TConnectedInfo> Info;
    };
    std::vector<TItem> FItems;
};
