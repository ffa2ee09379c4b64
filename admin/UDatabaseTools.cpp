#include "UDatabaseTools.h"
#include "FileModes.h"

#include "IBLog.h"
#include "IBServerName.h"
#include "IBServices.h"
#include "Translation.h"
#include "UJobStop.h"
#include "UAdminDialogs.h"
#include "UAdminGlobals.h"
#include "UAdminHelpers.h"
#include "UserFile.h"
#include "Util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString TDbReportFilter::Take(const QString &raw)
{
    QString text = raw.trimmed();
    if (FBlankGbak)
        text = text.replace(QStringLiteral("gbak:"), QStringLiteral(" "), Qt::CaseInsensitive).trimmed();
    if (text.isEmpty() || text == FLast)
        return QString();
    FLast = text;
    return text;
}

namespace {

bool IsThisMachine(const QString &server)
{
    const QString s = server.trimmed();
    return s.isEmpty() || s.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || s == QLatin1String("127.0.0.1");
}

} // namespace

TDbLocation LocateDatabase(const QString &serverAddress, const QString &databaseFile, const QString &serviceHost,
                           const QString &computerName)
{
    const QString file = databaseFile.trimmed();
    QString server = serverAddress.trimmed();
    QString path = file;
    if (server == serviceHost.trimmed()) {
        server = ServerNameFromPath(file, computerName);
        if (server != computerName && file.startsWith(server + QLatin1Char(':')))
            path = file.mid(server.size() + 1);
    } else if (!IsThisMachine(server) && file.startsWith(server + QLatin1Char(':'))) {
        path = file.mid(server.size() + 1);
    }
    if (IsThisMachine(server) || server == computerName)
        return {QString(), path};
    return {server, path};
}

bool ValidationReportHasErrors(const QStringList &lines)
{
    static const QRegularExpression counted(QStringLiteral("Number of .* errors\\s*:\\s*[1-9]"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const QString &line : lines)
        if (line.contains(QLatin1String("validation errors"), Qt::CaseInsensitive) || counted.match(line).hasMatch())
            return true;
    return false;
}

namespace {

const QString ConnectErrorCaption = QStringLiteral("Ошибка подключения к серверу");

// The report of one run: filtered into the view, the window kept alive.
// Each line is a safe point of the run: once the program is ending, the
// run stops there (EJobStopped), and the operation is undone as after an
// error of the engine.
class TDbToolRun {
public:
    TDbToolRun(TDbToolView &view, bool blankGbak) : FView(view), FFilter(blankGbak) {}
    void Line(const QString &raw)
    {
        Echo(raw);
        FStop.Check();
    }
    // The line shown, no safe point: the engine's own end of the run.
    void Echo(const QString &raw)
    {
        const QString text = FFilter.Take(raw);
        if (!text.isEmpty())
            FView.AddReportLine(text);
        FView.Pump();
    }
    TIBServiceOutput Output()
    {
        return [this](const QString &line) { Line(line); };
    }

private:
    TDbToolView &FView;
    TDbReportFilter FFilter;
    TJobStop FStop;
};

// A run that stopped: logged and told (nobody reads the box while the
// program ends).
void Stopped(const TDbToolJob &job, const EJobStopped &e)
{
    IBLog(QStringLiteral("The operation on %1 stopped: %2").arg(job.DatabaseFile, e.Reason));
    AdminMessage(e.Reason, amIconInformation);
}

QString Archived(const QString &archive, const char *done)
{
    return Tr(QStringLiteral("Архив ")) + QLatin1Char('\n') + archive + QLatin1Char('\n') + Tr(QString::fromUtf8(done));
}

// Gives the moved-aside copy back the target's name, over whatever the
// failed run left there, in one step.
void PutSavedCopyBack(const TDbToolJob &job)
{
    if (job.SavedCopyFile.isEmpty() || !QFileInfo::exists(job.SavedCopyFile))
        return;
    QString reason;
    if (!RenameUserFile(job.SavedCopyFile, job.DatabaseFile, reason))
        IBLog(QStringLiteral("The saved copy %1 could not take the name %2 again: %3")
                  .arg(job.SavedCopyFile, job.DatabaseFile, reason));
}

// The archive could not be written, and why.
void ArchiveNotWritten(const TDbToolJob &job, const QString &reason)
{
    IBLog(QStringLiteral("The archive %1 could not be written: %2").arg(job.ArchiveFile, reason));
    AdminMessage(Tr(QStringLiteral("Не удалось записать архив")) + QLatin1Char('\n') + job.ArchiveFile + QLatin1Char('\n')
                     + reason,
                 amIconError);
}

void RunBackup(TDbToolJob &job, TIBServices &svc, const TDbLocation &where, TCopyWriter writer, TDbToolView &view)
{
    TDbToolRun run(view, true);
    // A file of this machine is written beside the archive first and takes
    // its name only when complete: a failed backup keeps the previous one.
    const bool local = where.Server.isEmpty();
    const QString target = local ? job.ArchiveFile + QStringLiteral(".tmp") : job.ArchiveFile;
    QString reason;
    if (local) {
        QFile::remove(target);
        // Closed before the engine writes into it (to all but the server's
        // group where the server of this machine writes it), opened as far
        // as the database is once it is complete.
        if (!CreateClosedFile(target, writer, &reason)) {
            ArchiveNotWritten(job, reason);
            return;
        }
    }
    try {
        view.AddReportLine(QStringLiteral("ServiceStart"));
        svc.Backup(where.Path, target, true, run.Output());
        svc.Detach();
    } catch (const EJobStopped &e) {
        svc.Detach();
        if (local)
            QFile::remove(target);
        Stopped(job, e);
        return;
    } catch (const EIBError &e) {
        svc.Detach();
        if (local)
            QFile::remove(target);
        IBLog(QStringLiteral("Backup of %1 failed: %2").arg(job.DatabaseFile, e.Message()));
        AdminMessage(FirebirdErrorBoxText(e.IBErrorCode(), e.Message(), job.DatabaseFile), amIconError);
        return;
    }
    if (local
        && (!RestrictCopyMode(target, job.DatabaseFile, &reason) || !RenameUserFile(target, job.ArchiveFile, reason))) {
        QFile::remove(target);
        ArchiveNotWritten(job, reason);
        return;
    }
    AdminMessage(Archived(job.ArchiveFile, "успешно создан."), amIconInformation);
}

// The file the restore writes before it takes the target's name: a new
// name with the target's extension in the target's folder.
QString FreshRestoreFile(const QString &target)
{
    const QFileInfo info(target);
    const QString suffix = info.suffix();
    return info.absoluteDir().filePath(GetNewId() + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

void RunRestore(TDbToolJob &job, TIBServices &svc, const TDbLocation &where, TDbToolView &view)
{
    job.RestoreSucceeded = false;
    TDbToolRun run(view, true);
    // On a server the file is written where it belongs; here it is written
    // under a new name and renamed, so that a failure leaves the target
    // alone.
    const bool local = where.Server.isEmpty();
    const QString fresh = local ? FreshRestoreFile(where.Path) : where.Path;
    try {
        svc.Restore(job.ArchiveFile, fresh, job.ReplaceTarget, true, run.Output());
        svc.Detach();
    } catch (const EJobStopped &e) {
        svc.Detach();
        if (local)
            QFile::remove(fresh);
        PutSavedCopyBack(job);
        Stopped(job, e);
        return;
    } catch (const EIBError &e) {
        svc.Detach();
        if (local)
            QFile::remove(fresh);
        PutSavedCopyBack(job);
        IBLog(QStringLiteral("Restore of %1 from %2 failed: %3").arg(job.DatabaseFile, job.ArchiveFile, e.Message()));
        const QString text = Tr(QStringLiteral("Формат базы данных не поддерживается текущей версией СУБД."))
                           + Tr(QStringLiteral("Обратитесь к разработчикам!")) + QLatin1Char('\n') + e.Message();
        AdminMessage(FirebirdErrorBoxText(e.IBErrorCode(), text, job.DatabaseFile), amIconError);
        return;
    }
    if (local && !QFile::rename(fresh, where.Path)) {
        QFile::remove(fresh);
        PutSavedCopyBack(job);
        AdminMessage(Tr(QStringLiteral("Неизвестная ошибка во время восстановления архива")) + QStringLiteral(": ")
                         + QLatin1Char('\n') + job.ArchiveFile,
                     amIconError);
        return;
    }
    job.RestoreSucceeded = true;
    QString text = Archived(job.ArchiveFile, "успешно восстановлен.");
    if (job.DatabaseKind == 18)
        text += QLatin1Char('\n') + Tr(QStringLiteral("Для восстановление работы необходимо перезагрузить приложение."));
    AdminMessage(text, amIconInformation);
}

void RunValidation(TDbToolJob &job, TIBServices &svc, const TDbLocation &where, TDbToolView &view)
{
    TDbToolRun run(view, false);
    QStringList report;
    try {
        view.Pump();
        report = svc.Validate(where.Path, run.Output());
        svc.Detach();
    } catch (const EJobStopped &e) {
        svc.Detach();
        Stopped(job, e);
        return;
    } catch (const EIBError &e) {
        svc.Detach();
        // The engine ends a validation that found damage with an error
        // that carries its summary.
        const QStringList lines = e.Message().split(QLatin1Char('\n'));
        for (const QString &line : lines)
            run.Echo(line);
        IBLog(QStringLiteral("Validation of %1: %2").arg(job.DatabaseFile, e.Message()));
        if (ValidationReportHasErrors(lines))
            AdminMessage(Tr(QStringLiteral("Проверка завершена. Обнаружены ошибки.")), amIconError);
        else
            AdminMessage(FirebirdErrorBoxText(e.IBErrorCode(), e.Message(), job.DatabaseFile), amIconError);
        return;
    }
    if (ValidationReportHasErrors(report))
        AdminMessage(Tr(QStringLiteral("Проверка завершена. Обнаружены ошибки.")), amIconError);
    else
        AdminMessage(Tr(QStringLiteral("Проверка завершена. Ошибок не обнаружено.")), amIconInformation);
}

} // namespace

void RunDbToolJob(TDbToolJob &job, TDbToolView &view)
{
    if (job.Operation == TDbToolOperation::None)
        return;
    if (job.Operation == TDbToolOperation::Validate && job.DatabaseFile.trimmed().isEmpty())
        return;
    const TAdminGlobals &g = AdminGlobals();
    const TDbLocation where = LocateDatabase(job.ServerAddress, job.DatabaseFile, g.ServiceHost, g.ComputerName);
    view.ClearReport();
    TAdminBusy busy;
    // A file of this machine: through the server that serves it, when the
    // settings name one.
    const QString localServer = LocalServerText(g);
    TIBServices svc(where.Server.isEmpty() ? localServer : where.Server, job.Account);
    try {
        svc.Attach();
    } catch (const EIBError &e) {
        IBLog(QStringLiteral("The services of %1 refused: %2").arg(where.Server, e.Message()));
        AdminMessage(e.Message(), amIconError, Tr(ConnectErrorCaption));
        return;
    }
    switch (job.Operation) {
    case TDbToolOperation::Backup:
        RunBackup(job, svc, where, localServer.isEmpty() ? TCopyWriter::ThisProcess : TCopyWriter::Server, view);
        break;
    case TDbToolOperation::Restore:
        RunRestore(job, svc, where, view);
        break;
    case TDbToolOperation::Validate:
        RunValidation(job, svc, where, view);
        break;
    case TDbToolOperation::None:
        break;
    }
}

namespace {

// Without a window the report goes to the log.
class TLoggedDbToolView : public TDbToolView {
public:
    void ClearReport() override {}
    void AddReportLine(const QString &line) override { IBLog(line); }
    void Pump() override {}
};

void RunDbTool(TDbToolJob &job)
{
    if (AdminDialogs().DatabaseTool) {
        AdminDialogs().DatabaseTool(job);
        return;
    }
    TLoggedDbToolView view;
    RunDbToolJob(job, view);
}

} // namespace

void BackupDatabase(const QString &databaseFile, const QString &server, const QString &archiveFile, bool askLogin,
                    int databaseKind, const QString &caption, const QString &password, const QString &userName)
{
    Q_UNUSED(databaseKind);
    TDbToolJob job;
    job.Operation = TDbToolOperation::Backup;
    job.DatabaseFile = databaseFile;
    job.ServerAddress = server;
    job.ArchiveFile = archiveFile;
    job.AskLogin = askLogin;
    job.Caption = caption;
    job.Account = {userName, password};
    RunDbTool(job);
}

bool RestoreDatabase(const QString &archiveFile, const QString &databaseFile, const QString &server,
                     const QString &savedCopyFile, bool askLogin, bool replace, int databaseKind,
                     const QString &caption, const QString &password, const QString &userName)
{
    TDbToolJob job;
    job.Operation = TDbToolOperation::Restore;
    job.ArchiveFile = archiveFile;
    job.DatabaseFile = databaseFile;
    job.ServerAddress = server;
    job.SavedCopyFile = savedCopyFile;
    job.AskLogin = askLogin;
    job.ReplaceTarget = replace;
    job.DatabaseKind = databaseKind;
    job.Caption = caption;
    job.Account = {userName, password};
    RunDbTool(job);
    return job.RestoreSucceeded;
}

void ValidateDatabase(const QString &databaseFile, const QString &server, const QString &userName,
                      const QString &password)
{
    if (databaseFile.trimmed().isEmpty())
        return;
    TDbToolJob job;
    job.Operation = TDbToolOperation::Validate;
    job.DatabaseFile = databaseFile;
    job.ServerAddress = server;
    job.Caption = QStringLiteral("Validate database");
    job.Account = {userName, password};
    RunDbTool(job);
}
