#pragma once
// The administrators' login dialog: one of the administrators chosen from a
// list, and the password, checked against its stored hash. A wrong password
// asks whether to try again.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class TIBDatabase;

class TfmPassword : public QDialog {
public:
    TfmPassword(TIBDatabase &db, QWidget *owner = nullptr);

    // Fills the list of administrators (database errors raise).
    void LoadAdministrators();
    // The result flag: a right password was given.
    bool Passed() const { return FPassed; }
    const QString &UserName() const { return FUserName; }
    const QString &UserKey() const { return FUserKey; }

    void accept() override;

private:
    TIBDatabase &FDb;
    QComboBox *cbUsers = nullptr;
    QLineEdit *edPassword = nullptr;
    QStringList FKeys;
    bool FPassed = false;
    QString FUserName;
    QString FUserKey;
};

// Shows the dialog modally; whether a right password was given.
bool ShowAdministratorLogin(QWidget *owner, TIBDatabase &db);
