/*
 * Shows the login state held in a TLoginChoice and passes the user's actions back to it. The
 * dialog keeps no copy of that state: ShowUser redraws from it, PickUser gives it another user and
 * redraws, the projects box reports each new index, and Apply hands over the password and closes
 * only if it is accepted. ListUsersProc at the end plugs this dialog, as a callback, into the
 * overload that takes one.
 */
#include "ufmGetPassword.h"

#include "Translation.h"
#include "UConstStr.h"
#include "fmQVMessageBoxU.h"
#include "ufmListOfUsers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The choice is held by reference and must outlive the dialog.
TfmGetPassword::TfmGetPassword(TLoginChoice &choice, QWidget *parent) : QDialog(parent), FChoice(choice)
{
    setObjectName(QStringLiteral("fmGetPassword"));
    setWindowTitle(ProgramName);
    // Kept above the other windows of the program while it is up.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    // The name changes only through the picker, so the text shown stays that of the choice.
    edUser->setReadOnly(true);
    btnUser = new QToolButton(this);
    btnUser->setObjectName(QStringLiteral("btnUser"));
    btnUser->setArrowType(Qt::DownArrow);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    cbDomen = new QComboBox(this);
    cbDomen->setObjectName(QStringLiteral("cbDomen"));
    lbNorms = new QLabel(Tr(QStringLiteral("Нормы")), this);
    lbNorms->setObjectName(QStringLiteral("lbNorms"));
    lbNorms->hide();
    cbNorms = new QComboBox(this);
    cbNorms->setObjectName(QStringLiteral("cbNorms"));
    cbNorms->addItems({Tr(QStringLiteral("Методика расчёта ДБН")), Tr(QStringLiteral("Методика расчёта ДСТУ"))});
    cbNorms->hide();
    btnApply = new QPushButton(Tr(QStringLiteral("Применить")), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setDefault(true);
    btnCancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout;
    auto *userRow = new QHBoxLayout;
    userRow->setSpacing(0);
    userRow->addWidget(edUser, 1);
    userRow->addWidget(btnUser);
    grid->addWidget(new QLabel(Tr(QStringLiteral("Пользователь:")), this), 0, 0);
    grid->addLayout(userRow, 0, 1);
    grid->addWidget(new QLabel(Tr(QStringLiteral("Пароль:")), this), 1, 0);
    grid->addWidget(edPassword, 1, 1);
    grid->addWidget(new QLabel(Tr(QStringLiteral("Проекты:")), this), 2, 0);
    grid->addWidget(cbDomen, 2, 1);
    grid->addWidget(lbNorms, 3, 0);
    grid->addWidget(cbNorms, 3, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(btnUser, &QToolButton::clicked, this, [this] { PickUser(); });
    connect(cbDomen, &QComboBox::currentIndexChanged, this, [this](int i) { FChoice.SetDomainIndex(i); });
    connect(btnApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes after the widgets and connections exist, so the index signal is already live during
    // this first fill.
    ShowUser();
    edPassword->setFocus();
}

// Redraws everything that depends on the current user; to be called after each change of user in
// the choice.
void TfmGetPassword::ShowUser()
{
    edUser->setText(FChoice.UserName());
    cbNorms->setCurrentIndex(0);
    // Without this, clear() would report index -1 and the first addItem index 0, each overwriting
    // the stored index before it is read below. With index 2 stored, the box would come up on the
    // first entry. The block ends with the method.
    const QSignalBlocker block(cbDomen);
    cbDomen->clear();
    // Names and keys are parallel lists: entry i of one belongs to entry i of the other.
    for (int i = 0; i < FChoice.DomainNames().size(); ++i)
        cbDomen->addItem(FChoice.DomainNames()[i], FChoice.DomainKeys()[i]);
    cbDomen->setCurrentIndex(FChoice.DomainIndex());
    btnApply->setEnabled(FChoice.CanApply());
}

void TfmGetPassword::PickUser()
{
    const QString key = SelectUser(this, FChoice.List().ibINI(), FChoice.List().FIsWindowsAutentification,
                                   FChoice.UserKey());
    // An empty key means the picker was left without a choice; the user, the database and the
    // password typed so far then stay.
    if (!key.isEmpty()) {
        FChoice.SelectUser(key);
        ShowUser();
        // What was typed belonged to the user shown before.
        edPassword->clear();
        edPassword->setFocus();
    }
    // Back on top once the picker has gone.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
    });
}

// On a refusal the dialog stays open with the text selected, so typing replaces it at once.
void TfmGetPassword::Apply()
{
    if (FChoice.Apply(edPassword->text())) {
        accept();
        return;
    }
    QVMessageBox(Tr(QStringLiteral("Пароль введён неверно.")), ProgramName, MB_OK | MB_ICONWARNING);
    edPassword->setFocus();
    edPassword->selectAll();
}

// A picked user or database goes to the choice immediately, not on confirmation, so after false
// the choice need not be as it was passed in.
bool ShowLoginDialog(QWidget *parent, TLoginChoice &choice)
{
    TfmGetPassword dialog(choice, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The lambda supplies only the window; the other arguments pass through unchanged. It opens a new
// dialog each time it is called.
bool ListUsersProc(QWidget *owner, const QString &address, TIBDatabase &db, bool relogin, TPravaOfCurrentUser &rights)
{
    return ListUsersProc(address, db, relogin, rights,
                         [owner](TLoginChoice &choice) { return ShowLoginDialog(owner, choice); });
}
