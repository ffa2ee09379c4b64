#pragma once
// The installation of update packages in tests: a normative, a projects and
// a users database in the data module, a package folder, signed packages,
// and the program's message boxes answered while a run goes on.

#include "ArchivDbSupport.h"
#include "UpdateTestSupport.h"

#include "GuiTestSupport.h"
#include "UdmData.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

// Answers the program's message boxes that open while it lives, in turn
// with the results given (the last one for any further box), keeping their
// texts.
class TUpgradeBoxes {
public:
    explicit TUpgradeBoxes(QList<int> results = {IDOK}) : FResults(std::move(results))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *box = dynamic_cast<TfmQVMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            Texts << BoxText(box);
            Answer(box, FResults.size() > 1 ? FResults.takeFirst() : FResults.value(0, IDOK));
        });
        FTimer.start(10);
    }
    QStringList Texts;

private:
    QList<int> FResults;
    QTimer FTimer;
};

// The three databases of one installation, opened in a data module that is
// the program's while the object lives, and the folder "upgrade".
class TUpgradeTarget {
public:
    explicit TUpgradeTarget(TTestNormBase kind = TTestNormBase::Empty) : Dbs(kind)
    {
        Dm.DB.SetAccount(DefaultIBAccount());
        Dm.DB.SetDatabaseName(Dbs.Normative());
        Dm.DB.Open();
        Dm.DBProj.SetAccount(DefaultIBAccount());
        Dm.DBProj.SetDatabaseName(Dbs.Projects());
        Dm.DBProj.Open();
        Users.SetAccount(DefaultIBAccount());
        Users.SetDatabaseName(Dbs.Users());
        Users.Open();
        Ini = std::make_unique<TIBSQL>(Users);
        FSaved = std::exchange(dmData, &Dm);
        QDir(Dir.path()).mkpath(QStringLiteral("upgrade"));
        QDir(Dir.path()).mkpath(QStringLiteral("docs"));
    }
    ~TUpgradeTarget()
    {
        dmData = FSaved;
        Ini.reset();
        for (TIBDatabase *db : {&Dm.DB, &Dm.DBProj, &Users}) {
            if (db->DefaultTransaction().InTransaction())
                db->DefaultTransaction().Commit();
            db->Close();
        }
    }
    QString Folder() const { return QDir(Dir.path()).filePath(QStringLiteral("upgrade")); }
    QString Docs() const { return QDir(Dir.path()).filePath(QStringLiteral("docs")); }
    // The files of the documents folder.
    QStringList ErrorFiles() const { return QDir(Docs()).entryList(QDir::Files); }
    QStringList ErrorLines() const
    {
        const QStringList files = ErrorFiles();
        if (files.size() != 1)
            return {};
        QString text = QString::fromUtf8(ReadAllOf(QDir(Docs()).filePath(files[0])));
        if (text.endsWith(u'\n'))
            text.chop(1);
        return text.split(u'\n');
    }
    QStringList Installed() { return QueryRows(Dm.DB, QStringLiteral("select ID from UPGRADE order by ID")); }
    // What a package may change: the nine tables of the archives and
    // UPGRADE of the normative database, the folders of the projects one.
    QStringList State()
    {
        QStringList s;
        const TArchivRows rows = ReadRows(Dm.DB);
        for (auto it = rows.begin(); it != rows.end(); ++it)
            s << it.key() + QStringLiteral(": ") + it.value().join(u';');
        s << Installed().join(u';');
        s << QueryRows(Dm.DBProj, QStringLiteral("select CODESELF, NAME from FOLDERS order by CODESELF")).join(u';');
        return s;
    }

    TTestDatabases Dbs;
    TdmData Dm;
    TIBDatabase Users;
    std::unique_ptr<TIBSQL> Ini;
    QTemporaryDir Dir;

private:
    TdmData *FSaved = nullptr;
};

// A package of the test folder: identifier, version, date and statements.
inline std::unique_ptr<TBorvinaUpdate> TestPackage(const QString &guid, const QString &ver, const QDate &date,
                                                   const QStringList &sqlBase = {}, const QStringList &sqlProj = {})
{
    auto u = std::make_unique<TBorvinaUpdate>();
    u->Guid = guid;
    u->ver = ver;
    u->Name = QStringLiteral("Пакет ") + guid.left(4);
    u->Discr = QStringLiteral("перший,другий");
    u->dat = QDateTime(date, QTime(0, 0));
    u->stlSQLBase = sqlBase;
    u->stlSQLProj = sqlProj;
    return u;
}
