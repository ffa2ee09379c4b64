#pragma once
// The dialog in which the user names the server of the service: its
// computer name or IPv4 address, and the service's port.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class TfmConnect : public QDialog {
public:
    enum class TCheck { Ok, BadPort, BadAddress };

    explicit TfmConnect(QWidget *parent = nullptr);

    // Filled by the caller before showing, read afterwards.
    QString HostName;
    QString HostAddres;
    int HostPort = 0;
    // The user accepted an address that could be recognised.
    bool flResult = false;

    // Takes the edits into the fields and checks them: the port must be a
    // number from 1 to 65535 (else a message, and the port edit gets the
    // focus); a host name must resolve to an IPv4 address, which becomes
    // the address; without a name the address must be a dotted IPv4 one.
    TCheck Validate();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Apply();
    void Browse();

    QLineEdit *edHostName;
    QLineEdit *edAddres;
    QLineEdit *Edit1;
    QPushButton *BitBtn2;
    QPushButton *BtnS;
    QPushButton *BitBtn4;
};

// Shows the dialog with the three values; on acceptance they are replaced
// by what the user gave (the address resolved) and the result is true.
bool ShowConnectDialog(QWidget *parent, QString &hostName, QString &hostAddres, int &hostPort);
