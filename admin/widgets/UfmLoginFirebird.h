#pragma once
// The settings dialog of the administrator program: the Firebird account
// and port, and the proxy server.

#include "UProxyParams.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

class TfmLoginFirebird : public QDialog {
public:
    explicit TfmLoginFirebird(QWidget *owner = nullptr);

    // The fields show the values; the check box the use-proxy field.
    void SetValues(const QString &user, const QString &password, const QString &port, const TProxyParams &proxy);
    // After OK: the values as entered (trimmed; a blank proxy port is 0).
    QString User() const { return FUser; }
    QString Password() const { return FPassword; }
    QString Port() const { return FPort; }
    const TProxyParams &Proxy() const { return FProxy; }

    void accept() override;

private:
    void UpdateProxyFields();

    QLineEdit *edUser = nullptr;
    QLineEdit *edPassword = nullptr;
    QLineEdit *edPort = nullptr;
    QLineEdit *edProxyServer = nullptr;
    QLineEdit *edProxyUser = nullptr;
    QLineEdit *edProxyPort = nullptr;
    QLineEdit *edProxyPassword = nullptr;
    QCheckBox *cbShowPassword = nullptr;
    QCheckBox *cbUseProxy = nullptr;
    QList<QWidget *> FProxyWidgets;
    QString FUser;
    QString FPassword;
    QString FPort;
    TProxyParams FProxy;
};

// Opens the dialog on copies of the values and copies them back only on
// OK; whether it was confirmed.
bool EditConnectionSettings(QWidget *owner, QString &user, QString &password, TProxyParams &proxy, QString &port);
