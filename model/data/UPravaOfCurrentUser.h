#pragma once
// The current user's rights and connection data: filled from the service's
// logon reply (server, users database, database account, Firebird port) and
// by the login (user, projects domain, normative domain, rights).

#include <QString>

struct TPravaOfCurrentUser {
    bool CanEditNb = false;     // may edit the normative base
    bool CanEditUserNb = false; // may edit the user norms
    bool CanAdministr = false;  // member of the administrators group
    bool flLocalInstall = false;
    bool ServerMess = false;
    QString CurUserGui;     // user key (USERS.NAMEU)
    QString CurDom;         // projects database key (DOMENF.NAMEU)
    QString CurUName;       // user display name
    QString CurDomName;     // projects database display name (DOMENF.NAMEW)
    QString CurNormativGUI; // normative base key (DOMENF.NAMEU)
    QString SrvName;        // server computer name
    QString SrvIp;          // server address
    QString IniDBPath;      // users-database path on the server
    QString username;       // database account user
    QString password;       // database account password; never logged
    QString PortIB;         // Firebird port in decimal
};

// The process-wide rights of the logged-in user (the login sets the three
// rights); the windows that offer editing read them.
extern TPravaOfCurrentUser PravaOfCurrentUser;
