/*
 * Asks for an administrator's name and password and tells the caller whether they matched.
 * ShowAdministratorLogin creates the dialog, fills the list, runs it modally and then reads the
 * flag. The list must be filled before the dialog runs, since accept() finds the user's key in
 * FKeys by the row chosen in the combo box. A dialog left without a right password leaves the flag
 * false.
 */
#include "UfmPassword.h"

#include "Translation.h"
#include "UAdminDialogs.h"
#include "UAdminGlobals.h"
#include "UUserList.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmPassword::TfmPassword(TIBDatabase &db, QWidget *owner) : QDialog(owner), FDb(db)
{
    setObjectName(QStringLiteral("fmPassword"));
    setWindowTitle(Tr(QStringLiteral("Введите пароль")));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbUsers = new QComboBox(this);
    cbUsers->setObjectName(QStringLiteral("cbUsers"));
    cbUsers->setEditable(false);
    cbUsers->setMinimumWidth(220);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    form->addRow(Tr(QStringLiteral("Пользователь")), cbUsers);
    form->addRow(Tr(QStringLiteral("Пароль")), edPassword);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(Tr(QStringLiteral("Применить")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(Tr(QStringLiteral("Отмена")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfmPassword::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(cbUsers, &QComboBox::currentIndexChanged, this, [this] { edPassword->setFocus(); });
}

void TfmPassword::LoadAdministrators()
{
    // Cleared before the query, so a database error leaves no result of an earlier login behind.
    FPassed = false;
    FUserName.clear();
    FUserKey.clear();
    QStringList names;
    // Both lists must come in the same order: accept() takes the key at the index of the chosen
    // name.
    TUserList(FDb).GetAdministrators(names, FKeys);
    cbUsers->clear();
    cbUsers->addItems(names);
    if (!names.isEmpty())
        cbUsers->setCurrentIndex(0);
    edPassword->setFocus();
}

void TfmPassword::accept()
{
    const int index = cbUsers->currentIndex();
    // With no administrators the index is -1 and there is no key to check: the dialog closes as
    // refused.
    if (index < 0 || index >= FKeys.size()) {
        FPassed = false;
        reject();
        return;
    }
    const QString key = FKeys[index].trimmed();
    const QString password = edPassword->text();
    if (TUserList(FDb).PasswordCorrec(password, key)) {
        FPassed = true;
        FUserName = cbUsers->currentText();
        FUserKey = key;
        edPassword->clear();
        QDialog::accept();
        return;
    }
    // The wrong password is wiped before the question, so another try starts with an empty field.
    edPassword->clear();
    if (AdminMessage(Tr(QStringLiteral("Пароль введен неверно!")) + QLatin1Char('\n') + Tr(QStringLiteral("Повторить?")),
                     amYesNo | amIconWarning)
        == amResultYes) {
        edPassword->setFocus();
        return;
    }
    FPassed = false;
    reject();
}

bool ShowAdministratorLogin(QWidget *owner, TIBDatabase &db)
{
    TfmPassword dialog(db, owner);
    dialog.LoadAdministrators();
    dialog.exec();
    return dialog.Passed();
}
