#pragma once
// Small services that several windows of the administrator program share:
// the contact profile of a user, the texts of Firebird error codes, text and
// file-name helpers, and the address and path helpers of the domain and
// database dialogs.

#include <QString>

class TIBDatabase;
class TIBSQL;

namespace pugi {
class xml_node;
}

// Turns a text the program stores scrambled into plain text: the Ukrainian
// variant when the interface is Ukrainian and that variant is given, else
// the Russian one.
QString UnscrambleText(const QByteArray &ru, const QByteArray &ua);

// Every apostrophe becomes a backquote: names the administrator types are
// stored that way.
QString ReplaceQuotes(const QString &text);
// A default file name of a domain name: Cyrillic capitals become Latin ones,
// blanks and the characters % ^ & * @ # " № : ; ? $ become "_".
QString TranslitFileName(const QString &name);
// Each of ! " % & * / : < > ? \ | becomes the replacement.
QChar MaskFileNameChar(QChar ch, QChar replacement);
// Trimmed; every run of two blanks loses one (one pass); a Latin first
// letter upper-cased.
QString NormalizeMessageText(const QString &text);
// Trimmed, commas made dots. A dotted IPv4 address stays; "127.0.0.1" and a
// blank text give an empty text (the service's own computer); any other
// text (a host name) is returned trimmed.
QString NormalizeServerAddress(const QString &text);
// Whether the text is a dotted IPv4 address (four numbers up to 255).
bool IsDottedIPv4(const QString &text);

// Moves the file aside to the same name with the extension ".bak" (an older
// ".bak" is replaced in the same step); `backup` gets that name. True at
// once when the file does not exist; otherwise whether the move succeeded,
// with the system's reason in `reason` (when given) when it did not.
bool RenameToBak(const QString &fileName, QString &backup, QString *reason = nullptr);

// FILENAME of the registered normative base of this edition ("НОРМАТИВНАЯ
// БАЗА"), trimmed; empty when there is none. Database errors raise.
QString GetNormativeBaseFileName(TIBDatabase &db);
// Whether the table exists. Database errors raise.
bool TableExists(TIBSQL &q, const QString &table);

// The text of a Firebird error code in the interface language ("Неизвестная
// ошибка." for a code not in the table).
QString FirebirdErrorText(long code);
// The text of the error box: the code's text, a line break and the
// normalised server message; for 335544344 (file not found) the file's name
// fills the text and the message is left out.
QString FirebirdErrorBoxText(long code, const QString &message, const QString &fileName);

// The contact profile of one user: USERSF row "EMAIL" + the user's key,
// whose USERFACE holds "name=value" lines.
class _TPersonal {
public:
    explicit _TPersonal(TIBDatabase &db) : FDb(db) {}

    QString UserKey;
    QString UserName;
    // USERS.PSW as stored (its hash), never a password.
    QString Password;
    QString EMail;
    QString Phone;
    QString Company;
    QString CompanyKey;

    void Clear();
    // Fills the record for UserKey; true when the user's row exists. A
    // profile without a line gives an empty value for it. Database errors
    // raise.
    bool LoadFromBase();
    // Stores the profile row (inserted or updated). Database errors raise.
    void SaveToBase();
    // The seven attributes USERGUID, USERNAME, USERPASSWORD, USERMAIL,
    // USERPHONE, COMPANY, COMPANYGUID.
    void SaveToXml(pugi::xml_node element) const;

private:
    TIBDatabase &FDb;
};

// The values of a profile's USERFACE text.
struct TProfileValues {
    QString EMail;
    QString Phone;
    QString Company;
    QString CompanyKey;
};
TProfileValues ParseProfileText(const QString &text);

// The USERSF row key of a user's profile.
QString ProfileKey(const QString &userKey);
// The USERFACE text of a profile.
QString ProfileText(const QString &eMail, const QString &phone, const QString &companyKey, const QString &company);
// The first USERSF child of the node fills a profile that is stored; a
// node without one stores nothing.
void ImportPersonalFromXml(pugi::xml_node node, TIBDatabase &db);
