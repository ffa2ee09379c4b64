#pragma once
// The proxy settings of the administrator program (section PROXY of the
// parameter file) and the system's proxy. The proxy password is kept sealed
// under the machine key of the data root (SecretBox), never in clear.

#include <QString>

#include <string>
#include <utility>

class TIniFile;

struct TSystemProxy {
    bool Use = false;
    QString Host;
    int Port = 80;
};

class TProxyParams {
public:
    int ProxyPort = 0;
    QString ProxyServer;
    QString ProxyUsername;
    QString ProxyPassword;
    bool UseProxy = false;
    int SysProxyPort = 80;
    QString SysProxyServer;
    bool UseSysProxy = false;

    void Clear() { *this = TProxyParams(); }
    void Assign(const TProxyParams &other) { *this = other; }
    // Section PROXY. The password is opened with the key file; a value that
    // cannot be opened (another machine's key, a changed value) reads as
    // empty. Nothing changes when the file is missing.
    void LoadFromIni(const QString &fileName, const QString &keyFile);
    // Writes the section into `ini` (keys in table order); the password
    // sealed with the key file, made when missing (mode 0600). ECipherError
    // or std::runtime_error when the key cannot be had.
    void SaveToIni(TIniFile &ini, const QString &keyFile) const;
    // Fills the three system-proxy fields from the system's settings.
    void ReadSystemProxy();

    // The system's proxy for HTTP: (use, text) of "http_proxy" (or
    // "HTTP_PROXY") as "host:port" (scheme, account and path dropped).
    static std::pair<bool, QString> QuerySystemProxy();
    // Host and port of the protocol's entry of a proxy text such as
    // "http=h:8080;https=s:443" or "h:8080": port 80 and an empty host
    // without one; port 0 when the port is not a number.
    static TSystemProxy ParseSystemProxy(const QString &protocol, bool use, const QString &text);
    static TSystemProxy ParseSystemProxy(const QString &protocol);
};

bool operator==(const TProxyParams &a, const TProxyParams &b);

// The machine key of the data root's settings (32 bytes), made with mode
// 0600 when the file is missing. std::runtime_error when it cannot be read
// or made, or holds something else than a key.
std::string SettingsKey(const QString &keyFile);
