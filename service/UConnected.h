#pragma once
// The workstations logged on at the service, by name (compared without
// regard to case), and the state file that keeps them across a pause or a
// stop of work.

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class TStreamI;

struct TConnectedInfo {
    QString IP;          // the workstation's own IPv4 text
    int Port = 0;        // its listener port
    QString UserName;    // set by the user report (command 113)
    QString StoredText;  // restored from the state file; compared by command 36
};

class TConnectedList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const QString &Name(int i) const { return FItems[static_cast<size_t>(i)].first; }
    TConnectedInfo &Info(int i) const { return *FItems[static_cast<size_t>(i)].second; }

    // Index of the name without regard to case; -1 when not listed.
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
    // stored texts.
    QByteArray SaveToBytes(const TStreamI &key) const;
    // Replaces the list by the file's content. A file that cannot be read
    // whole raises (EStreamError, ECipherError) and leaves the list as it
    // was.
    void LoadFromBytes(QByteArray bytes, const TStreamI &key);

private:
    std::vector<std::pair<QString, std::unique_ptr<TConnectedInfo>>> FItems;
};
