#pragma once
// A fresh set of the three databases (users, normative, projects) at the
// current structure in a temporary data root. BORVINA_ROOT points at that
// root while the object lives. The set is built from the base DDL scripts by
// the installation step once, by the build (tests/CMakeLists.txt), and copied
// for each object. The set with the sample normative base (the one the
// installation writes) is made once per test program from that set.

#include "UCreateDatabases.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

class TIBDatabase;

// Runs one statement in the database's default transaction, ":B" bound to
// the blob when one is given, and commits it retaining.
void ExecCommit(TIBDatabase &db, const QString &sql, const QByteArray &blob = QByteArray());
// The rows of a query in the database's default transaction, each as its
// trimmed texts joined by "|".
QStringList QueryRows(TIBDatabase &db, const QString &sql);

// What the normative database of a set holds: no normative rows, or the
// sample normative base of data/normbase.
enum class TTestNormBase { Empty, Sample };

class TTestDatabases {
public:
    explicit TTestDatabases(TTestNormBase normBase = TTestNormBase::Empty);
    ~TTestDatabases();
    TTestDatabases(const TTestDatabases &) = delete;
    TTestDatabases &operator=(const TTestDatabases &) = delete;

    const TDatabaseSet &Set() const { return FSet; }
    const QString &Root() const { return FSet.Root; }
    const QString &Users() const { return FSet.Users; }
    const QString &Normative() const { return FSet.Normative; }
    const QString &Projects() const { return FSet.Projects; }

private:
    QTemporaryDir FDir;
    TDatabaseSet FSet;
    bool FHadRoot;
    QByteArray FOldRoot;
};
