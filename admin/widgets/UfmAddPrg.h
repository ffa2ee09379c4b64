#pragma once
// The domain dialog "Домен": a domain's name, server, Firebird port and
// database path, checked for kind and structure version; a missing file on
// this machine is offered to be created.

#include <QDialog>

#include <functional>

class QLineEdit;
class QLabel;
class TIBDatabase;

class TfmAddPrg : public QDialog {
public:
    // kind: 0 projects base, 1 normative base, 2 normative base ДСТУ,
    // 3 company base.
    TfmAddPrg(TIBDatabase &usersDb, int kind, bool editing, QWidget *owner = nullptr);

    void SetValues(const QString &name, const QString &path, const QString &server, const QString &port);
    QString Name() const;
    QString Path() const;
    QString Server() const;
    QString Port() const;
    bool NameExists() const { return FNameExists; }

    // Whether an address is one the service listens on (this machine).
    std::function<bool(const QString &address)> IsServiceAddress;
    // The file dialog (tests answer it).
    std::function<QString()> ChooseFile;

    void accept() override;

private:
    TIBDatabase &FUsersDb;
    int FKind;
    bool FEditing;
    bool FNameExists = false;
    QLineEdit *edRM = nullptr;
    QLineEdit *edServer = nullptr;
    QLineEdit *edPort = nullptr;
    QLineEdit *edPrgPath = nullptr;
};
