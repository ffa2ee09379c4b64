#pragma once
// The administrator program's main window without its widgets: the start-up
// steps (computer, folders, settings, language, users database), the
// interface-language switch and the connection settings. The main window
// (widgets/UfmMain.h) owns one and shows what it holds.

#include "IBDatabase.h"
#include "UAdminGlobals.h"
#include "UProxyParams.h"

#include <QString>

#include <functional>

// The users database as the administrator program opens it: connected and
// brought up to date (ConnectUsersDatabase), with the column of the users'
// contact profiles. A database error becomes EInvalid.
void ConnectAdminUsersDatabase(TIBDatabase &db, const QString &databaseName, const TIBAccount &account,
                               const QString &dataRoot);

struct TAdminOptions {
    // The data root: the program folder of the shared files.
    QString DataRoot;
    // The computer's name; empty: the system's.
    QString ComputerName;
    // The registry store in which the service publishes its address;
    // empty: the machine scope.
    QString RegistryFile{};
    // The service's program when systemd has no unit of it; empty:
    // BorvinaSvc beside this program.
    QString ServiceProgram{};
    // How long a start or stop of the service is waited for, in seconds.
    int ServiceWaitSeconds = 20;
    // How the window lets the waiting page show before it asks the
    // service, in milliseconds.
    int RefreshPauseMs = 300;
};

class TAdminCore {
public:
    explicit TAdminCore(TAdminGlobals &globals = AdminGlobals());
    TAdminCore(const TAdminCore &) = delete;
    TAdminCore &operator=(const TAdminCore &) = delete;
    ~TAdminCore();

    TAdminGlobals &G;
    TProxyParams Proxy;
    // The users database (connected while the program runs, except while
    // the settings change).
    TIBDatabase ibNb;

    // The login guard has been passed in this run.
    bool AdminLoginPassed = false;

    // Run after the interface language changed (the window retranslates).
    std::function<void()> LanguageApplied;
    // Opens and closes a connection to the database with the account;
    // EIBError when it is refused (a server checks the password, the
    // embedded engine does not).
    std::function<void(const QString &database, const TIBAccount &account)> TryAccount;

    // The start-up steps: the system's proxy; the computer's name and
    // address; the folders; the settings file (account, proxy, language);
    // the users database. A users database that cannot be opened is
    // reported and left closed; the program goes on.
    void Create(const TAdminOptions &options);

    // (Re)connects the users database with the current account: the schema
    // upgrade, the built-in administrator, the profile column. EInvalid with
    // the database's message.
    void ConnectUsersDatabase();
    // The connection text of the users database: through the server of the
    // settings, or the file itself.
    QString UsersDatabaseConnection() const;

    // Makes the code the interface language and tells the window.
    void ApplyInterfaceLanguage(const QString &code);
    // A language action: applies the code and, when the settings file
    // exists, writes it there at once.
    void ChooseLanguage(const QString &code);
    QString InterfaceLanguage() const;

    // "Настройки" after its dialog was confirmed: the new account is tried
    // first (a refusal is reported, nothing written, nothing else done);
    // then the settings file gets [FIREBIRD] and PROXY, the values are taken
    // and the users database is connected with them. False when nothing
    // changed or the reconnection failed (reported). `beforeReconnect` runs
    // between the write and the reconnection (the window pauses client
    // service there).
    bool ApplyConnectionSettings(const QString &user, const QString &password, const QString &port,
                                 const TProxyParams &proxy, const std::function<void()> &beforeReconnect = {});

    // The login guard of the actions that change users, rights, the
    // schedule or the service: passed once per run, at once when the
    // built-in administrator has no password, else by the login dialog. A
    // database error is shown and the action does not run.
    bool EnsureAdministratorLogin();
    // The built-in administrator has no password (false on a database
    // error).
    bool AdminWithoutPassword();

    // The key file of the settings' secrets.
    QString KeyFile() const { return G.ProgramFolder + SettingsKeyFileName; }
};
