/*
 * Settles who works, with which projects database and which rights, and builds the user picker's
 * tree. ListUsersProc drives the login: it makes a TLoginChoice over the user list, tries it
 * without a dialog, shows the dialog if needed, then hands the result to the list and copies the
 * rights out. SelectUser reloads the database lists for each user chosen, and TakeResult freezes
 * the current selection into FResult, the only thing ListUsersProc reads back. LoadPickTree and
 * FilterPickTree stand apart from that state: one reads groups and users by SQL, the other narrows
 * a tree already loaded.
 */
#include "ULogin.h"

#include "UClassLogFile.h"
#include "UUsersDatabase.h"

#include <QRegularExpression>

#include <memory>

TLoginChoice::TLoginChoice(TUserList &list, const QString &currentUserKey) : FList(list)
{
    const QString account = GetUserNameWindows();
    LogFile->Write(QStringLiteral("UserNameWindows: ") + account);
    FUsers = FList.LoadUserList();
    // Remembered keys are checked against the loaded list because the user may have been deleted
    // since.
    const auto live = [&](const QString &key) {
        return std::any_of(FUsers.begin(), FUsers.end(), [&](const auto &u) { return u.second == key; });
    };
    // The match is recorded even without system authentication, but is used only with it. The
    // first of several equal names wins.
    for (const auto &[name, key] : FUsers)
        if (name.toUpper() == account.toUpper()) {
            FAccountUserKey = key;
            break;
        }
    QString preselected;
    if (FList.FIsWindowsAutentification && !FAccountUserKey.isEmpty())
        preselected = FAccountUserKey;
    if (preselected.isEmpty()) {
        const QString remembered = GetLastUserFromIni(currentUserKey);
        if (live(remembered))
            preselected = remembered;
    }
    // The built-in administrator only while it is live; else the first live
    // user, so that a deleted user is never offered.
    if (preselected.isEmpty() && live(BuiltInAdminUser))
        preselected = BuiltInAdminUser;
    if (preselected.isEmpty() && !FUsers.isEmpty())
        preselected = FUsers.first().second;
    // With no live users the key is still empty here.
    SelectUser(preselected);
}

void TLoginChoice::SelectUser(const QString &userKey)
{
    FUserKey = userKey;
    FUserName = userKey;
    // A key that is not among the live users keeps the key itself as its name.
    for (const auto &[name, key] : FUsers)
        if (key == userKey) {
            FUserName = name;
            break;
        }
    // The older edition grants databases to the user itself.
    FList.LoadDomenList(FList.FIsNewServerEdition ? FList.GetUserGroup(userKey) : userKey);
    // The two lists run in parallel: FDomainIndex picks the name from one and the key from the
    // other.
    FDomainNames = FList.ListWorkPlaces;
    FDomainKeys = FList.ListWorkGUI;
    const QString remembered = LoadLastComp(FList.ibINI(), userKey).first;
    // A remembered database no longer granted gives -1, which becomes 0 if there is any database;
    // with none it stays -1 and CanApply is false.
    FDomainIndex = FDomainKeys.indexOf(remembered);
    if (FDomainIndex < 0 && !FDomainKeys.isEmpty())
        FDomainIndex = 0;
}

void TLoginChoice::SetDomainIndex(int index)
{
    // With three databases, 2 is kept, while 3 or -5 becomes -1.
    FDomainIndex = index >= 0 && index < FDomainKeys.size() ? index : -1;
}

void TLoginChoice::TakeResult()
{
    // Both callers check CanApply first, so the index is valid here.
    FResult.UserKey = FUserKey;
    FResult.UserName = FUserName;
    FResult.DomKey = FDomainKeys.value(FDomainIndex);
    FResult.DomName = FDomainNames.value(FDomainIndex);
    FResult.NbKind = LoginNormativeKind;
    SaveLastComp(FList.ibINI(), FResult.UserKey, FResult.DomKey, FResult.NbKind);
}

bool TLoginChoice::CheckEmptyPassword()
{
    bool easy;
    if (FList.FIsWindowsAutentification)
        easy = !FAccountUserKey.isEmpty() && FUserKey == FAccountUserKey;
    else
        easy = FList.UserExist(FUserKey) && FList.GetPsw(FUserKey).isEmpty();
    // A user whose group may use no projects database gets the dialog (where
    // "Применить" stays closed), never a database it has no right to.
    if (!easy || !CanApply())
        return false;
    TakeResult();
    return true;
}

bool TLoginChoice::Apply(const QString &password)
{
    // A refusal leaves FResult and the remembered choice as they were.
    if (!CanApply() || !FList.PasswordCorrec(FUserKey, password))
        return false;
    TakeResult();
    return true;
}

QList<TPickGroup> LoadPickTree(TIBDatabase &db, bool onlyWithPassword, const QString &currentUserKey)
{
    QList<TPickGroup> tree;
    TIBSQL groups(db);
    groups.SetSQL(QStringLiteral("SELECT NAMEU, NAMEV FROM GROUPS WHERE FLDELETED = 'A'"));
    groups.ExecQuery();
    // The key is selected first, but TPickGroup starts with the name, hence field 1 before field
    // 0.
    for (; !groups.Eof(); groups.Next())
        tree.append({groups.Fields(1).AsString().trimmed(), groups.Fields(0).AsString().trimmed(), {}});
    groups.Close();

    TIBSQL users(db);
    users.SetSQL(QStringLiteral("SELECT NAMEU, NAMEV, PSW FROM USERS WHERE FLDELETED = 'A' AND PARENTID = :grp"));
    // One statement serves every group: only the parameter changes, and the cursor is closed
    // before the next run.
    for (TPickGroup &g : tree) {
        users.ParamByName(QStringLiteral("grp")).SetString(g.Key);
        users.ExecQuery();
        for (; !users.Eof(); users.Next()) {
            const QString key = users.Fields(0).AsString().trimmed();
            const bool noPassword = users.Fields(2).AsString().trimmed().isEmpty();
            // This holds even when the administrator is the current user, unlike the next test.
            if (key == BuiltInAdminUser && noPassword)
                continue;
            if (onlyWithPassword && noPassword && key != currentUserKey)
                continue;
            g.Users.append({users.Fields(1).AsString().trimmed(), key});
        }
        users.Close();
    }
    const auto byName = [](const auto &a, const auto &b) { return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0; };
    tree.removeIf([](const TPickGroup &g) { return g.Users.isEmpty(); });
    for (TPickGroup &g : tree)
        std::stable_sort(g.Users.begin(), g.Users.end(), byName);
    std::stable_sort(tree.begin(), tree.end(), byName);
    return tree;
}

QList<TPickGroup> FilterPickTree(const QList<TPickGroup> &tree, const QString &filter)
{
    static const QRegularExpression separators(QStringLiteral("[ ,]+"));
    // "iv, pet" gives IV and PET, which match "Petrov Ivan": words may stand in any order and
    // anywhere in the name. A filter of blanks and commas alone gives no words, so the whole tree.
    const QStringList words = filter.toUpper().split(separators, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return tree;
    QList<TPickGroup> out;
    for (const TPickGroup &g : tree) {
        TPickGroup kept{g.Name, g.Key, {}};
        for (const TPickUser &u : g.Users) {
            const QString name = u.Name.toUpper();
            if (std::all_of(words.begin(), words.end(), [&](const QString &w) { return name.contains(w); }))
                kept.Users.append(u);
        }
        if (!kept.Users.isEmpty())
            out.append(kept);
    }
    return out;
}

bool ListUsersProc(const QString &address, TIBDatabase &db, bool relogin, TPravaOfCurrentUser &rights,
                   const TLoginDialog &dialog)
{
    auto list = std::make_unique<TUserList>(db);
    list->Address = address;
    list->CheckVersionServer();

    TLoginResult result;
    if (rights.flLocalInstall && list->UserExist(BuiltInAdminUser)) {
        result.UserKey = result.UserName = BuiltInAdminUser;
        result.DomKey = result.DomName = MainDomainKey;
        result.NbKind = RememberedNormativeKind;
    } else {
        TLoginChoice choice(*list, rights.CurUserGui);
        // Called on a relogin too, where it may already fill and remember a result before the
        // dialog opens.
        const bool easy = choice.CheckEmptyPassword();
        // A dialog that returns true must have had Apply succeed, since the result is taken from
        // the choice unchecked. An empty `dialog` counts as cancelled, and `rights` stays
        // untouched.
        if (relogin || !easy) {
            if (!dialog || !dialog(choice))
                return false;
        }
        result = choice.Result();
    }
    // Comes before the list's normative base and rights are read below, so that they are read for
    // this user.
    list->SetCurrentUser(result.UserName, result.UserKey, result.DomName, result.DomKey, result.NbKind);
    rights.CurUserGui = result.UserKey;
    rights.CurUName = result.UserName;
    rights.CurDom = result.DomKey;
    rights.CurDomName = result.DomName;
    rights.CurNormativGUI = list->CurNormativGUI;
    rights.CanEditNb = PravaOfCurrentUser.CanEditNb = list->CanEditNb;
    rights.CanEditUserNb = PravaOfCurrentUser.CanEditUserNb = list->CanEditUserNb;
    rights.CanAdministr = PravaOfCurrentUser.CanAdministr = list->CanAdministr;
    LogFile->Write(QStringLiteral("Login: ") + result.UserName + QStringLiteral(", ") + result.DomName);
    return true;
}
