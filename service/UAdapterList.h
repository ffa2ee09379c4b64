#pragma once
// The computer's addresses and the service's listening ports: two lists of
// one kind of entry.

#include "UServer.h"

#include <QString>

#include <memory>
#include <vector>

// The mark of a port that command 114 has told the service to forget.
inline const QString ForgottenPortMark = QStringLiteral("$$");

struct TAdapterRec {
    QString IP;                       // IPv4 text; "127.0.0.1" for port entries
    QString Mark;                     // empty, or ForgottenPortMark
    int Port = 0;                     // listening port (port entries)
    std::unique_ptr<TMyServer> Server; // the port's request server
};

class TAdapterList {
public:
    // Every IPv4 address of the computer's interfaces, then "127.0.0.1".
    // Result 0.
    int ReadAdapters();
    // Adds the trimmed text when it is an IPv4 address other than 0.0.0.0.
    void AddAddress(const QString &text);
    // A new entry for the port, or none when the list has the port already.
    TAdapterRec *AddPort(int port);
    // Every entry's IP followed by ";".
    QString JoinedAddresses() const;
    // The first entry whose port in decimal equals the text gets the mark.
    void ForgetPort(const QString &portText);
    // Frees the entries whose server is missing or not listening.
    void DropInactive();

    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    TAdapterRec &Items(int i) const { return *FItems[static_cast<size_t>(i)]; }

private:
    std::vector<std::unique_ptr<TAdapterRec>> FItems;
};
