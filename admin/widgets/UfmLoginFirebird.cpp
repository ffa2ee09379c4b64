/*
 * Shows the Firebird account, its port and the proxy settings on two tabs and hands back what was
 * entered. EditConnectionSettings drives the sequence: SetValues fills the fields, exec runs the
 * dialog, and after acceptance the getters return what accept stored. The getters read members and
 * not the edits, so for the user, password and port they have nothing to give before a successful
 * accept. The proxy fields follow the manual-settings check box through UpdateProxyFields.
 */
#include "UfmLoginFirebird.h"

#include "Translation.h"
#include "UAdminDialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The object name lets the field be found from outside the class; a maxLength of 0 keeps Qt's own
// default limit.
QLineEdit *LoginFirebirdEdit(QWidget *parent, const char *name, int maxLength = 0)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

// The pattern also matches an empty text, so a port may be left blank. It doesn't bound the
// number, which is why accept still has to check the conversion of the proxy port.
void DigitsOnly(QLineEdit *edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

} // namespace

TfmLoginFirebird::TfmLoginFirebird(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmLoginFirebird"));
    setWindowTitle(Tr(QStringLiteral("Настройки Firebird и прокси-сервера")));
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl"));

    auto *fb = new QWidget(tabs);
    auto *fbForm = new QFormLayout(fb);
    edUser = LoginFirebirdEdit(fb, "edUser");
    edPassword = LoginFirebirdEdit(fb, "edPassword", 12);
    edPassword->setEchoMode(QLineEdit::Password);
    edPort = LoginFirebirdEdit(fb, "edPort", 12);
    DigitsOnly(edPort);
    fbForm->addRow(Tr(QStringLiteral("Пользователь")), edUser);
    fbForm->addRow(Tr(QStringLiteral("Пароль")), edPassword);
    fbForm->addRow(Tr(QStringLiteral("Порт")), edPort);
    tabs->addTab(fb, Tr(QStringLiteral("Подключение Firebird")));

    auto *px = new QWidget(tabs);
    auto *pxLayout = new QVBoxLayout(px);
    cbUseProxy = new QCheckBox(Tr(QStringLiteral("Установить настройки прокси-сервера вручную")), px);
    cbUseProxy->setObjectName(QStringLiteral("cbUseProxy"));
    pxLayout->addWidget(cbUseProxy);
    auto *pxForm = new QFormLayout;
    edProxyServer = LoginFirebirdEdit(px, "edProxyServer");
    edProxyUser = LoginFirebirdEdit(px, "edProxyUser", 12);
    edProxyPort = LoginFirebirdEdit(px, "edProxyPort");
    DigitsOnly(edProxyPort);
    edProxyPassword = LoginFirebirdEdit(px, "edProxyPassword", 12);
    edProxyPassword->setEchoMode(QLineEdit::Password);
    const std::pair<const char *, QLineEdit *> rows[] = {
        {"Адрес", edProxyServer}, {"Пользователь", edProxyUser}, {"Порт", edProxyPort}, {"Пароль", edProxyPassword}};
    for (const auto &[caption, edit] : rows) {
        auto *label = new QLabel(Tr(QString::fromUtf8(caption)), px);
        pxForm->addRow(label, edit);
        // Label and field go into the list together, so a caption is greyed with its field.
        // cbUseProxy itself stays out of the list; otherwise switching it off would disable the
        // only control that can switch it on again.
        FProxyWidgets << label << edit;
    }
    pxLayout->addLayout(pxForm);
    cbShowPassword = new QCheckBox(Tr(QStringLiteral("Показать пароль")), px);
    cbShowPassword->setObjectName(QStringLiteral("cbShowPassword"));
    FProxyWidgets << cbShowPassword;
    pxLayout->addWidget(cbShowPassword);
    pxLayout->addStretch();
    tabs->addTab(px, Tr(QStringLiteral("Прокси-сервер")));
    connect(cbUseProxy, &QCheckBox::toggled, this, [this] { UpdateProxyFields(); });
    // This affects the proxy password alone; the Firebird password on the first tab stays masked.
    connect(cbShowPassword, &QCheckBox::toggled, this, [this](bool on) {
        edProxyPassword->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });

    auto *apply = new QPushButton(Tr(QStringLiteral("Применить")), this);
    apply->setObjectName(QStringLiteral("btnApply"));
    apply->setDefault(true);
    auto *cancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // accept is virtual, so this connection reaches the override below with its port check,
    // although it names the base class.
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    // A new check box starts unticked without emitting toggled, so the initial disabled state has
    // to be set by hand.
    UpdateProxyFields();
}

void TfmLoginFirebird::SetValues(const QString &user, const QString &password, const QString &port,
                                 const TProxyParams &proxy)
{
    // The whole structure is kept as the base of the result; accept then overwrites the members
    // that have fields here.
    FProxy = proxy;
    edUser->setText(user);
    edPassword->setText(password);
    edPort->setText(port);
    edProxyServer->setText(proxy.ProxyServer);
    edProxyUser->setText(proxy.ProxyUsername);
    edProxyPort->setText(QString::number(proxy.ProxyPort));
    edProxyPassword->setText(proxy.ProxyPassword);
    cbUseProxy->setChecked(proxy.UseProxy);
    // setChecked emits toggled only when the state changes, so an unticked box that stays unticked
    // would not refresh the fields.
    UpdateProxyFields();
}

void TfmLoginFirebird::UpdateProxyFields()
{
    for (QWidget *w : FProxyWidgets)
        w->setEnabled(cbUseProxy->isChecked());
}

// The proxy port is checked before any result member is written, so a refused entry leaves the
// dialog open and the earlier results untouched. A blank port gives 0 and "3128" gives 3128, while
// "99999999999" passes the digit validator but overflows int, so toInt fails and the warning
// appears.
void TfmLoginFirebird::accept()
{
    int proxyPort = 0;
    const QString portText = edProxyPort->text().trimmed();
    if (!portText.isEmpty()) {
        bool ok = false;
        proxyPort = portText.toInt(&ok);
        if (!ok) {
            AdminMessage(Tr(QStringLiteral("Порт прокси-сервера указан некорректно")), amIconWarning);
            edProxyPort->setFocus();
            return;
        }
    }
    FUser = edUser->text().trimmed();
    FPassword = edPassword->text().trimmed();
    FPort = edPort->text().trimmed();
    FProxy.UseProxy = cbUseProxy->isChecked();
    FProxy.ProxyServer = edProxyServer->text().trimmed();
    FProxy.ProxyUsername = edProxyUser->text().trimmed();
    FProxy.ProxyPassword = edProxyPassword->text().trimmed();
    FProxy.ProxyPort = proxyPort;
    // Only the base call closes the dialog with Accepted, so it comes after the results are
    // stored.
    QDialog::accept();
}

// The port comes last here but before the proxy in SetValues. User, password and port are all
// strings, so swapping two of them would still compile.
bool EditConnectionSettings(QWidget *owner, QString &user, QString &password, TProxyParams &proxy, QString &port)
{
    TfmLoginFirebird form(owner);
    form.SetValues(user, password, port, proxy);
    if (form.exec() != QDialog::Accepted)
        return false;
    user = form.User();
    password = form.Password();
    port = form.Port();
    proxy = form.Proxy();
    return true;
}
