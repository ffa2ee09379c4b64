/*
 * Lets the user edit a host name, an address and a port, and hands them back only when they pass
 * the checks. ShowConnectDialog copies the caller's values into the dialog's public fields, runs
 * it and copies them back if flResult is set. Validate is the centre: it moves the edits into the
 * fields and checks them, both when the dialog appears and when Apply is pressed. Since the dialog
 * works on copies, a cancel leaves the caller's values as they were.
 */
#include "ufmConnect.h"

#include "HostInfo.h"
#include "Translation.h"
#include "UConstStr.h"
#include "fmQVMessageBoxU.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Dotted IPv4 text of four parts of 0 to 255.
bool IsIPv4Text(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    // Capture 0 is the whole match, so the parts start at 1.
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}

} // namespace

TfmConnect::TfmConnect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmConnect"));
    setWindowTitle(Tr(QStringLiteral("Подключение к серверу")));
    edHostName = new QLineEdit(this);
    edHostName->setObjectName(QStringLiteral("edHostName"));
    edAddres = new QLineEdit(this);
    edAddres->setObjectName(QStringLiteral("edAddres"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BitBtn2 = new QPushButton(Tr(QStringLiteral("Применить")), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setDefault(true);
    BtnS = new QPushButton(Tr(QStringLiteral(" Поиск")), this);
    BtnS->setObjectName(QStringLiteral("BtnS"));
    BtnS->setToolTip(Tr(QStringLiteral("Найти сервер")));
    BitBtn4 = new QPushButton(Tr(QStringLiteral("Отменить")), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));

    auto *form = new QFormLayout;
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(edHostName, 1);
    nameRow->addWidget(BtnS);
    form->addRow(Tr(QStringLiteral("Имя")), nameRow);
    form->addRow(Tr(QStringLiteral("IP адрес")), edAddres);
    form->addRow(Tr(QStringLiteral("Порт")), Edit1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn4);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(BitBtn2, &QPushButton::clicked, this, [this] { Apply(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtnS, &QPushButton::clicked, this, [this] { Browse(); });
}

// The edits are filled here and not in the constructor because the caller sets the fields after
// construction. The Validate call then reports a port out of range, or resolves a given name, as
// soon as the dialog appears; its result is not needed.
void TfmConnect::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    edHostName->setText(HostName);
    edAddres->setText(HostAddres);
    Edit1->setText(QString::number(HostPort));
    Validate();
}

// Name and address reach the fields before any check, so they change even when the result is not
// Ok; HostPort changes only once the port has passed.
TfmConnect::TCheck TfmConnect::Validate()
{
    HostName = edHostName->text().trimmed();
    HostAddres = edAddres->text().trimmed();
    bool ok = false;
    const int port = Edit1->text().trimmed().toInt(&ok);
    // Empty text or "80a" clears ok; "70000" converts but is out of range.
    if (!ok || port < 1 || port > 65535) {
        QVMessageBox(Tr(QStringLiteral("Порт - целое положительное число")), windowTitle(), MB_OK | MB_ICONWARNING);
        Edit1->setFocus();
        return TCheck::BadPort;
    }
    HostPort = port;
    // A name outranks the address: whatever was typed as the address is replaced by the resolved
    // one. The typed address counts only when the name is empty.
    if (!HostName.isEmpty()) {
        const QString resolved = ResolveHostIPv4(HostName);
        if (resolved.isEmpty())
            return TCheck::BadAddress;
        HostAddres = resolved;
    } else if (!IsIPv4Text(HostAddres)) {
        return TCheck::BadAddress;
    }
    // Shows the user the trimmed name and the address really used. The failing returns above leave
    // the edits as typed.
    edHostName->setText(HostName);
    edAddres->setText(HostAddres);
    return TCheck::Ok;
}

// The only place that sets flResult to true. After an unrecognised address, Retry keeps the dialog
// open with its text, and any other answer closes it as rejected.
void TfmConnect::Apply()
{
    const TCheck check = Validate();
    if (check == TCheck::Ok) {
        flResult = true;
        accept();
        return;
    }
    // A bad port has had its message; the dialog stays.
    if (check == TCheck::BadPort)
        return;
    if (QVMessageBox(Tr(QStringLiteral("Не удалось распознать адрес")), ProgramName, MB_RETRYCANCEL | MB_ICONWARNING)
        != IDRETRY) {
        flResult = false;
        reject();
    }
}

void TfmConnect::Browse()
{
    // This system has no network folder to browse for computers.
    QVMessageBox(Tr(QStringLiteral("Броузер не поддерживается вашей ОС")), windowTitle(), MB_OK | MB_ICONINFORMATION);
}

bool ShowConnectDialog(QWidget *parent, QString &hostName, QString &hostAddres, int &hostPort)
{
    TfmConnect dialog(parent);
    dialog.HostName = hostName;
    dialog.HostAddres = hostAddres;
    dialog.HostPort = hostPort;
    dialog.exec();
    // flResult starts false, so Escape or the window's close button counts as a refusal, like the
    // cancel button.
    if (!dialog.flResult)
        return false;
    hostName = dialog.HostName;
    hostAddres = dialog.HostAddres;
    hostPort = dialog.HostPort;
    return true;
}
