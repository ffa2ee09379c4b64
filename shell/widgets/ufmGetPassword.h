#pragma once
// The login dialog: the user (picked from the registered ones), the
// password and the projects database to work with.

#include "ULogin.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TfmGetPassword : public QDialog {
public:
    TfmGetPassword(TLoginChoice &choice, QWidget *parent = nullptr);

private:
    void ShowUser();
    void PickUser();
    void Apply();

    TLoginChoice &FChoice;
    QLineEdit *edUser;
    QToolButton *btnUser;
    QLineEdit *edPassword;
    QComboBox *cbDomen;
    QLabel *lbNorms;
    QComboBox *cbNorms;
    QPushButton *btnApply;
    QPushButton *btnCancel;
};

// Shows the dialog over the choice; true when the user gave a right
// password and confirmed.
bool ShowLoginDialog(QWidget *parent, TLoginChoice &choice);
// ListUsersProc with the login dialog over `owner`.
bool ListUsersProc(QWidget *owner, const QString &address, TIBDatabase &db, bool relogin, TPravaOfCurrentUser &rights);
