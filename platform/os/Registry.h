#pragma once
// The key/value store in place of the Windows registry. Each scope is one
// ini file whose sections are the key paths ("SOFTWARE\Tarvimo\...") and
// whose keys are the value names; paths and names are matched without
// regard to case, as in the registry.
//   machine scope: $BORVINA_ETC/registry.ini, else /etc/borvina/registry.ini
//   user scope:    $XDG_CONFIG_HOME/borvina/registry.ini (~/.config when unset)
// Every read looks at the file as it is now; every write re-reads it under
// the lock of "registry.ini.lock" beside it (ModifyIniFile; the lock file
// stays), changes one value and replaces the file whole, so that several
// processes may share one store.

#include <QString>

#include <optional>

enum class TRegistryScope { Machine, User };

class TRegistryStore {
public:
    explicit TRegistryStore(TRegistryScope scope);
    // A store on any file (tests).
    explicit TRegistryStore(const QString &fileName) : FFileName(fileName) {}

    static QString MachineFileName();
    static QString UserFileName();
    const QString &FileName() const { return FFileName; }

    bool KeyExists(const QString &key) const;
    bool ValueExists(const QString &key, const QString &name) const;
    std::optional<QString> ReadString(const QString &key, const QString &name) const;
    // None when the value is missing or not a decimal integer.
    std::optional<int> ReadInteger(const QString &key, const QString &name) const;

    // Each creates the key when missing; false when the store cannot be
    // written (no rights, no folder, no room, lock not had within a few
    // seconds), the file then as it was and Error() saying why.
    bool WriteString(const QString &key, const QString &name, const QString &value);
    bool WriteInteger(const QString &key, const QString &name, int value);
    bool DeleteValue(const QString &key, const QString &name);
    // Why the last write failed: the file and the system's reason.
    const QString &Error() const { return FError; }

private:
    template <typename Change>
    bool Modify(Change change);

    QString FFileName;
    QString FError;
};
