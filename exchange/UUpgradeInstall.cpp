#include "UUpgradeInstall.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UArchivBase.h"
#include "UClassBorvinaUpdate.h"
#include "UClassLogFile.h"
#include "UFailureText.h"
#include "UJobStop.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <vector>

namespace {

QString UpgradeText(const char *text) { return Tr(QString::fromUtf8(text)); }

QString UpgradeErrorOf(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const EIBError *>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

// The reason of a failure that ended a package: a database's failure names
// the database and its cause (by the engine's codes, with what to do)
// before the engine's reason.
QString UpgradeReasonOf(const std::exception &e)
{
    const QString reason = UpgradeErrorOf(e);
    if (!FromDatabase(e))
        return reason;
    return WorkFailureText(QString(), FailureDatabase(e), CauseWording(FailureCause(e)), reason);
}

void UpgradeStatus(const TUpgradeInstallLinks &links, const QString &text)
{
    if (links.Status)
        links.Status(text);
}

void UpgradeStep(const TUpgradeInstallLinks &links)
{
    if (links.ProgressStep)
        links.ProgressStep();
}

// A statement that met a lost connection is no error of its own: the
// package's work before it is gone with the connection, so the package
// ends there. So does one whose connection could not be opened again (the
// file moved, refused or shut meanwhile), or whose database's disk is
// full: no statement after it can run.
void UpgradeRaiseLost(const std::exception &e)
{
    const auto *db = dynamic_cast<const EIBError *>(&e);
    if (db && (TIBDatabase::IsConnectionLost(*db) || db->AtOpening() || IBFailureOf(*db) == TIBFailure::NoSpace))
        throw *db;
}

// A statement that the run passes over: empty, or a comment line.
bool UpgradeSkipped(const QString &statement)
{
    const QString t = statement.trimmed();
    return t.isEmpty() || t.startsWith(QStringLiteral("--"));
}

// The statements for the normative database: each committed on its own,
// failed or not; a failure is four lines of the error list. Inside the
// package's whole change the commits wait for its end (the engine undoes a
// failed statement alone, the others stay).
void UpgradeRunNormative(const QStringList &sql, TIBSQL &q, const TUpgradeInstallLinks &links, QStringList &errors)
{
    for (const QString &statement : sql) {
        UpgradeStep(links);
        links.Stop->Check();
        if (UpgradeSkipped(statement))
            continue;
        try {
            q.Close();
            q.SetSQL(statement);
            q.ExecQuery();
        } catch (const std::exception &e) {
            UpgradeRaiseLost(e);
            // One line for the database's message, however many it has.
            errors << UpgradeText("Ошибка выполнения запроса") << statement
                   << UpgradeErrorOf(e).split(u'\n', Qt::SkipEmptyParts).join(u' ') << QString();
        }
        q.Close();
        q.Transaction().CommitRetaining();
    }
}

// The statements for the projects database: committed when they succeed
// (inside the whole change: at its end); a failure is one line.
void UpgradeRunProjects(const QStringList &sql, TIBSQL &q, const TUpgradeInstallLinks &links, QStringList &errors)
{
    for (const QString &statement : sql) {
        UpgradeStep(links);
        links.Stop->Check();
        if (UpgradeSkipped(statement))
            continue;
        try {
            q.Close();
            q.SetSQL(statement);
            q.ExecQuery();
            q.Close();
            q.Transaction().CommitRetaining();
        } catch (const std::exception &e) {
            UpgradeRaiseLost(e);
            q.Close();
            LogFile->Write(QStringLiteral("Update statement failed: ") + UpgradeErrorOf(e));
            errors << UpgradeText("Ошибка выполнения запроса: ") + statement;
        }
    }
}

TMemoryStream &UpgradeSection(TBorvinaUpdate &u, int i)
{
    TMemoryStream *s[5] = {&u.memData, &u.memDataPopr, &u.memDataPoprList, &u.memDataTech, &u.memRascOnly};
    return *s[i];
}

const char *const UpgradeSectionNames[5] = {"DATA", "DATAPOPR", "DATAPOPRLIST", "DATATECH", "DATARASCONLY"};

// The package's content is not needed once it is worked on.
void UpgradeRelease(TBorvinaUpdate &u)
{
    for (int i = 0; i < 5; ++i)
        UpgradeSection(u, i).SetBytes(QByteArray());
    u.stlSQLBase.clear();
    u.stlSQLProj.clear();
}

// A package refused: its file and the reason, then an empty line.
void UpgradeRefuse(TUpgradeRunResult &run, const QString &path, const QString &reason)
{
    const QString line = UpgradeText("Ошибка в структуре обновления") + QStringLiteral(": ") + QDir::toNativeSeparators(path);
    LogFile->Write(QStringLiteral("Update package refused: ") + path + QStringLiteral(": ") + reason);
    run.ErrorText += line + QLatin1Char('\n');
    run.Errors << line << reason << QString();
}

QString UpgradeLostText(const QString &path)
{
    return UpgradeText("Соединение с базой данных прервалось во время установки обновления") + QStringLiteral(": ") + path;
}

// The name lists read again from the database, after a package's work
// that they may have been read from was dropped.
void UpgradeReloadNames(const TMigrationContext &m)
{
    try {
        if (m.ReloadWorkKinds)
            m.ReloadWorkKinds();
        if (m.ReloadConstElements)
            m.ReloadConstElements();
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("Update: the name lists were not read again: ") + UpgradeErrorOf(e));
    }
}

// Whether the engine takes one of the statements for a change of the
// database's structure. Each is prepared, not run, in a read-only
// transaction of its own; one that does not prepare changes nothing (it
// fails when run as well).
bool UpgradeChangesStructure(const QStringList &sql, TIBDatabase &db)
{
    TIBTransaction look(db);
    look.SetReadOnly(true);
    TIBSQL q(db, look);
    for (const QString &statement : sql) {
        if (UpgradeSkipped(statement))
            continue;
        try {
            q.SetSQL(statement);
            q.Prepare();
        } catch (const EIBError &e) {
            if (TIBDatabase::IsConnectionLost(e) || e.AtOpening())
                throw;
            continue;
        }
        if (q.ChangesStructure())
            return true;
    }
    return false;
}

// A package that cannot be installed: what failed, in the interface's
// language, and the database's reason.
class EUpgradePackage : public std::runtime_error {
public:
    EUpgradePackage(const QString &what, const QString &reason)
        : std::runtime_error(what.toStdString()), What(what), Reason(reason)
    {
    }
    QString What;
    QString Reason;
};

// The work of a package in one transaction: from Begin on a whole change,
// which Commit stores and anything else drops. A transaction that the
// engine dropped with its connection, and that a later statement started
// anew, has lost the work before: Commit refuses it.
class TUpgradeWork {
public:
    explicit TUpgradeWork(TIBTransaction &transaction) : Transaction(transaction) {}
    void Begin()
    {
        if (!Transaction.InTransaction())
            Transaction.StartTransaction();
        FHandle = Transaction.Handle();
        FWhole.emplace(Transaction);
    }
    bool Wrote() const { return FWhole && Transaction.HasWrites(); }
    bool Lost() const { return Transaction.Handle() != FHandle; }
    void Commit()
    {
        FWhole->Done();
        FWhole.reset();
    }

    TIBTransaction &Transaction;

private:
    Firebird::ITransaction *FHandle = nullptr;
    std::optional<TIBWholeChange> FWhole;
};

// The mark of a package partly installed, committed at once in a
// transaction of its own (the package's work stays pending in its own).
void UpgradeMarkPartly(TBorvinaUpdate &u, TIBDatabase &db)
{
    TIBTransaction own(db);
    TIBSQL q(db, own);
    const QString error = u.SetInstalled(q, UpgradeStatePartly);
    if (!error.isEmpty()) {
        const qsizetype cut = error.indexOf(u'\n');
        throw EUpgradePackage(error.left(cut), cut < 0 ? QString() : error.mid(cut + 1));
    }
    own.Commit();
}

// The record replaces the mark: in the package's transaction.
void UpgradeUnmark(const TBorvinaUpdate &u, TIBSQL &q)
{
    q.Close();
    q.SetSQL(QStringLiteral("delete from UPGRADE where ID = :ID and STATE = :STATE"));
    q.ParamByName(QStringLiteral("ID")).SetString(u.Guid);
    q.ParamByName(QStringLiteral("STATE")).SetInteger(UpgradeStatePartly);
    q.ExecQuery();
    q.Close();
}

// A package that failed once its work began: the user is told at once, in
// the interface's language first and with the database's reason after it;
// the error file gets the same lines.
void UpgradeFailed(TBorvinaUpdate &u, bool partly, const QString &what, const QString &reason,
                   const TUpgradeInstallLinks &links, TUpgradeRunResult &run)
{
    const QString lead =
        partly ? UpgradeText("Обновление \"%1\" установлено не полностью: часть его изменений уже сохранена в базе данных. "
                             "Повторно оно не будет устанавливаться, пока администратор не удалит его отметку из "
                             "таблицы UPGRADE.")
                     .arg(u.Name)
               : UpgradeText("Обновление \"%1\" не установлено, ни одно из его изменений не сохранено.").arg(u.Name);
    LogFile->Write(QStringLiteral("Update package %1 failed%2: %3: %4")
                       .arg(u.Guid, partly ? QStringLiteral(" (partly installed)") : QString(), what, reason));
    run.ErrorText += lead + QLatin1Char('\n');
    run.Errors << lead << what << reason.split(u'\n', Qt::SkipEmptyParts).join(u' ') << QString();
    if (links.ShowError)
        links.ShowError(reason.isEmpty() ? lead + QLatin1Char('\n') + what
                                         : lead + QLatin1Char('\n') + what + QLatin1Char('\n') + reason);
}

// Everything of one package once it is loaded and checked.
void UpgradeApply(TBorvinaUpdate &u, const TUpgradeInstallLinks &links, TUpgradeRunResult &run)
{
    const bool isVirtual = IsUpdateVirtual(u.Guid);
    const QString path = QDir::toNativeSeparators(u.FName);
    const TMigrationContext &m = links.Migration;
    QStringList &errors = run.Errors;
    TMigrationContext ctx = m;
    ctx.Errors = &errors;

    // The normative database's work holds the record and is committed
    // last; the other transactions the package writes in before it.
    auto norm = std::make_unique<TUpgradeWork>(m.Ndi->Transaction());
    std::vector<std::unique_ptr<TUpgradeWork>> others;
    for (TIBSQL *q : {m.Ndi2, links.Proj, m.Ini}) {
        if (!q || &q->Transaction() == &norm->Transaction)
            continue;
        bool known = false;
        for (const auto &w : others)
            known = known || &w->Transaction == &q->Transaction();
        if (!known)
            others.push_back(std::make_unique<TUpgradeWork>(q->Transaction()));
    }
    const auto beginAll = [&] {
        norm->Begin();
        for (const auto &w : others)
            w->Begin();
    };

    // A statement that changes a database's structure must be committed
    // before the ones after it can use what it made: such a package's
    // statements commit one by one, under the mark.
    const bool inSteps = UpgradeChangesStructure(u.stlSQLBase, m.Ndi->Database()) ||
                         (links.Proj && UpgradeChangesStructure(u.stlSQLProj, links.Proj->Database()));
    bool marked = false;
    try {
        if (inSteps) {
            UpgradeMarkPartly(u, m.Ndi->Database());
            marked = true;
        } else {
            beginAll();
        }

        UpgradeStatus(links, UpgradeText("Выполнение скрипта обновления"));
        if (links.ProgressReset)
            links.ProgressReset(int(u.stlSQLBase.size() + u.stlSQLProj.size()));
        UpgradeRunNormative(u.stlSQLBase, *m.Ndi, links, errors);
        if (links.Proj)
            UpgradeRunProjects(u.stlSQLProj, *links.Proj, links, errors);
        if (inSteps)
            beginAll();

        links.Stop->Check();
        UpgradeStatus(links, UpgradeText("Выполнение сервисных функций"));
        if (isVirtual && links.RebuildSearchNames && !links.RebuildSearchNames()) {
            // Nothing of the package is kept; it runs again at the next start.
            run.RebuildStopped = true;
            if (marked)
                UpgradeFailed(u, true, UpgradeText("Индексация нормативной базы является обязательной"), QString(),
                              links, run);
            u.IsInstall = marked;
            return;
        }
        RunMigrationBeforeData(u.ver, ctx);
        UpgradeStatus(links, QString());

        for (int i = 0; i < 5; ++i) {
            TMemoryStream &section = UpgradeSection(u, i);
            if (section.Size() == 0)
                continue;
            links.Stop->Check();
            section.Rewind();
            QString reason;
            if (!links.RestoreSection || !links.RestoreSection(section, norm->Transaction, reason))
                throw EUpgradePackage(UpgradeText("Ошибка при восстановлении данных обновления") +
                                          QStringLiteral(" (%1): ").arg(QLatin1String(UpgradeSectionNames[i])) + path,
                                      reason);
        }
        LoadVersionNames(u.ver, ctx);

        links.Stop->Check();
        const QString recorded = u.SetInstalled(*m.Ndi);
        if (!recorded.isEmpty()) {
            const qsizetype cut = recorded.indexOf(u'\n');
            throw EUpgradePackage(recorded.left(cut), cut < 0 ? QString() : recorded.mid(cut + 1));
        }
        RunMigrationAfterRecord(u.ver, ctx);

        // Stored: one commit per database. Between the first of them and
        // the last, the normative database's, the package is partly
        // installed, and the mark says so.
        bool lost = norm->Lost();
        bool several = false;
        for (const auto &w : others) {
            lost = lost || w->Lost();
            several = several || w->Wrote();
        }
        if (lost)
            throw EUpgradePackage(UpgradeLostText(path), QString());
        if (several && !marked) {
            UpgradeMarkPartly(u, m.Ndi->Database());
            marked = true;
        }
        for (const auto &w : others)
            w->Commit();
        if (marked)
            UpgradeUnmark(u, *m.Ndi);
        norm->Commit();
    } catch (const std::exception &e) {
        // Whatever was not committed is rolled back as the works end.
        const auto *refused = dynamic_cast<const EUpgradePackage *>(&e);
        const auto *db = dynamic_cast<const EIBError *>(&e);
        others.clear();
        norm.reset();
        u.IsInstall = marked;
        const bool lost = db && TIBDatabase::IsConnectionLost(*db);
        const QString what = refused ? refused->What
                             : lost  ? UpgradeLostText(path)
                                     : UpgradeText("Ошибка при установке обновления: ") + path;
        // The database and its cause are named before the engine's reason
        // (a database shut by its administrator: the package is installed
        // once it is online; a full disk; a connection opened again and
        // refused).
        const QString reason = refused ? refused->Reason : UpgradeReasonOf(e);
        UpgradeFailed(u, marked, what, reason, links, run);
        // The name lists may have been read from the work now dropped.
        UpgradeReloadNames(m);
        return;
    }
    ++run.Installed;
}

// Everything of one package.
void UpgradeInstallOne(TBorvinaUpdate &u, const TUpgradeInstallLinks &links, TUpgradeRunResult &run)
{
    const bool isVirtual = IsUpdateVirtual(u.Guid);
    const QString path = u.FName;
    if (!QFileInfo::exists(path) && !isVirtual) {
        const QString line = UpgradeText("Файл обновления не найден: ") + QDir::toNativeSeparators(path);
        run.ErrorText += line + QLatin1Char('\n');
        run.Errors << line;
        return;
    }
    if (links.ReconnectNorm && !links.ReconnectNorm())
        run.Errors << UpgradeText("Ошибка при переподключении к базе. Обновление: ") + QDir::toNativeSeparators(path);
    UpgradeStatus(links, UpgradeText("Загрузка данных обновления"));

    // The whole package is read and checked before any of it runs.
    try {
        const bool loaded = u.LoadHeader(path, false);
        if (!loaded && !(isVirtual && !QFileInfo::exists(path))) {
            UpgradeRefuse(run, path, UpgradeText("Полный файл обновления отсутствует или не подписан"));
            return;
        }
    } catch (const EUpdateStructure &e) {
        UpgradeRefuse(run, path, e.Reason());
        return;
    }
    const QString refusal = CheckUpdateContent(u);
    if (!refusal.isEmpty()) {
        UpgradeRefuse(run, path, refusal);
        return;
    }
    UpgradeApply(u, links, run);
}

} // namespace

QString CheckUpdateContent(TBorvinaUpdate &update)
{
    if (!update.ver.isEmpty() && VersionNamesFile(QStringLiteral("."), update.ver, QString()).isEmpty())
        return UpgradeText("Версия обновления \"%1\" указывает на файл вне папки обновлений").arg(update.ver);
    for (int i = 0; i < 5; ++i) {
        TMemoryStream &section = UpgradeSection(update, i);
        if (section.Size() == 0)
            continue;
        TMemoryStream copy(section.Bytes());
        TArchivBase archive;
        QString error;
        try {
            if (!archive.ReadArchive(copy, error))
                return UpgradeText("Раздел %1 не читается").arg(QLatin1String(UpgradeSectionNames[i])) + QStringLiteral(": ") + error;
            archive.CheckItems();
        } catch (const std::exception &e) {
            return UpgradeText("Раздел %1 не читается").arg(QLatin1String(UpgradeSectionNames[i])) + QStringLiteral(": ") +
                   UpgradeErrorOf(e);
        }
        section.Rewind();
    }
    return QString();
}

TUpgradeRunResult RunUpgradeInstall(TCollBorvinaUpdate &list, const TUpgradeInstallLinks &given)
{
    TJobStop programEnd;
    TUpgradeInstallLinks links = given;
    if (!links.Stop)
        links.Stop = &programEnd;
    TUpgradeRunResult run;
    for (int i = 0; i < list.Count(); ++i) {
        TBorvinaUpdate &u = *list.Item(i);
        if (u.IsInstall)
            continue;
        if (links.Stop->Requested()) {
            // The packages from here on stay pending, untouched.
            const QString why = links.Stop->Reason();
            LogFile->Write(QStringLiteral("Update installation stopped: ") + why);
            run.Stopped = true;
            run.ErrorText += why + QLatin1Char('\n');
            run.Errors << why;
            break;
        }
        try {
            UpgradeInstallOne(u, links, run);
        } catch (const std::exception &e) {
            // Raised before the package's work began (reading it, a lost
            // connection): nothing of it ran, it stays unrecorded, the run
            // goes on.
            const QString line = UpgradeText("Ошибка при установке обновления: ") + QDir::toNativeSeparators(u.FName);
            const QString reason = UpgradeReasonOf(e);
            LogFile->Write(line + QStringLiteral(": ") + reason);
            run.ErrorText += line + QLatin1Char('\n');
            run.Errors << line << reason << QString();
        }
        UpgradeRelease(u);
        UpgradeStatus(links, QString());
        if (run.RebuildStopped)
            break;
        if (links.PackageDone)
            links.PackageDone();
    }
    return run;
}

QString UpgradeErrorFileName(const QDateTime &when)
{
    return QStringLiteral("borvina_update_") + when.toString(QStringLiteral("yyyy-MM-dd_hh-mm")) + QStringLiteral(".txt");
}
