#include "UUpgradeInstall.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UArchivBase.h"
#include "UClassBorvinaUpdate.h"
#include "UClassLogFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

QString UpgradeText(const char *text) { return Tr(QString::fromUtf8(text)); }

QString UpgradeErrorOf(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const EIBError *>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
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

// A statement that the run passes over: empty, or a comment line.
bool UpgradeSkipped(const QString &statement)
{
    const QString t = statement.trimmed();
    return t.isEmpty() || t.startsWith(QStringLiteral("--"));
}

// The statements for the normative database: each committed on its own,
// failed or not; a failure is four lines of the error list.
void UpgradeRunNormative(const QStringList &sql, TIBSQL &q, const TUpgradeInstallLinks &links, QStringList &errors)
{
    for (const QString &statement : sql) {
        UpgradeStep(links);
        if (UpgradeSkipped(statement))
            continue;
        try {
            q.Close();
            q.SetSQL(statement);
            q.ExecQuery();
        } catch (const std::exception &e) {
            // One line for the database's message, however many it has.
            errors << UpgradeText("Ошибка выполнения запроса") << statement
                   << UpgradeErrorOf(e).split(u'\n', Qt::SkipEmptyParts).join(u' ') << QString();
        }
        q.Close();
        q.Transaction().CommitRetaining();
    }
}

// The statements for the projects database: committed when they succeed;
// a failure is one line.
void UpgradeRunProjects(const QStringList &sql, TIBSQL &q, const TUpgradeInstallLinks &links, QStringList &errors)
{
    for (const QString &statement : sql) {
        UpgradeStep(links);
        if (UpgradeSkipped(statement))
            continue;
        try {
            q.Close();
            q.SetSQL(statement);
            q.ExecQuery();
            q.Close();
            q.Transaction().CommitRetaining();
        } catch (const std::exception &e) {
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

// Everything of one package; false when it was refused or not recorded.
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

    const TMigrationContext &m = links.Migration;
    QStringList &errors = run.Errors;
    TMigrationContext ctx = m;
    ctx.Errors = &errors;

    UpgradeStatus(links, UpgradeText("Выполнение скрипта обновления"));
    if (links.ProgressReset)
        links.ProgressReset(int(u.stlSQLBase.size() + u.stlSQLProj.size()));
    UpgradeRunNormative(u.stlSQLBase, *m.Ndi, links, errors);
    if (links.Proj)
        UpgradeRunProjects(u.stlSQLProj, *links.Proj, links, errors);

    UpgradeStatus(links, UpgradeText("Выполнение сервисных функций"));
    if (isVirtual && links.RebuildSearchNames && !links.RebuildSearchNames()) {
        run.RebuildStopped = true;
        return;
    }
    RunMigrationBeforeData(u.ver, ctx);
    UpgradeStatus(links, QString());

    for (int i = 0; i < 5; ++i) {
        TMemoryStream &section = UpgradeSection(u, i);
        if (section.Size() == 0)
            continue;
        section.Rewind();
        if (!links.RestoreSection || !links.RestoreSection(section)) {
            const QString line = UpgradeText("Ошибка при восстановлении данных обновления") +
                                 QStringLiteral(" (%1): ").arg(QLatin1String(UpgradeSectionNames[i])) +
                                 QDir::toNativeSeparators(path);
            run.ErrorText += line + QLatin1Char('\n');
            errors << line;
            return;
        }
    }
    LoadVersionNames(u.ver, ctx);

    const QString recorded = u.SetInstalled(*m.Ndi);
    if (!recorded.isEmpty()) {
        run.ErrorText += recorded + QLatin1Char('\n');
        errors << recorded;
        if (links.ShowError)
            links.ShowError(recorded);
        return;
    }
    ++run.Installed;
    RunMigrationAfterRecord(u.ver, ctx);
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

TUpgradeRunResult RunUpgradeInstall(TCollBorvinaUpdate &list, const TUpgradeInstallLinks &links)
{
    TUpgradeRunResult run;
    for (int i = 0; i < list.Count(); ++i) {
        TBorvinaUpdate &u = *list.Item(i);
        if (u.IsInstall)
            continue;
        try {
            UpgradeInstallOne(u, links, run);
        } catch (const std::exception &e) {
            // A migration or a restore that raised: the package stays
            // unrecorded, the run goes on.
            const QString line = UpgradeText("Ошибка при установке обновления: ") + QDir::toNativeSeparators(u.FName);
            LogFile->Write(line + QStringLiteral(": ") + UpgradeErrorOf(e));
            run.ErrorText += line + QLatin1Char('\n');
            run.Errors << line << UpgradeErrorOf(e) << QString();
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
