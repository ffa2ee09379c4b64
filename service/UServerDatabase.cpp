/*
 * Adds missing columns to the users database and turns the engine's errors into text for the log.
 * The upgrade stops at its first failure and writes one line; an engine error is worded by
 * IBStatusMessage, from its cause if that is known, else from a table of codes. Either way the
 * engine's own text follows on a new line, tidied by CollapseBlanks.
 */
#include "UServerDatabase.h"

#include "IBSQL.h"
#include "UFailureText.h"
#include "UServiceLog.h"
#include "UUsersDatabase.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

void UpgradeServerDatabase(const QString &usersDatabasePath, const TIBAccount &account, const TNumberCD &config)
{
    if (config.WorkMode != 3)
        return;
    try {
        TIBDatabase db;
        db.SetDatabaseName(usersDatabasePath);
        db.SetAccount(account);
        db.Open();
        // Declared after the connection, so when a statement throws the query is destroyed first,
        // while its connection still exists.
        TIBSQL q(db);
        if (!FieldExists(q, QStringLiteral("DOMENF"), QStringLiteral("FSCHED"))) {
            ExecUpgradeStatement(q, QStringLiteral("ALTER TABLE DOMENF ADD FSCHED CHAR(1) CHARACTER SET NONE DEFAULT \"A\""));
            // The default serves only rows inserted later; rows already there would keep NULL
            // without this.
            ExecUpgradeStatement(q, QStringLiteral("UPDATE DOMENF SET FSCHED = 'A'"));
        }
        // Each step looks for its own column, so a later start adds whichever ones a failure left
        // missing.
        if (!FieldExists(q, QStringLiteral("USERSF"), QStringLiteral("USERFACE")))
            ExecUpgradeStatement(q, QStringLiteral("ALTER TABLE USERSF ADD USERFACE BLOB SUB_TYPE 1 SEGMENT SIZE 4096"));
        if (!FieldExists(q, QStringLiteral("DOMENF"), QStringLiteral("PORTIP")))
            ExecUpgradeStatement(q, QStringLiteral("ALTER TABLE DOMENF ADD PORTIP VARCHAR(5)"));
        q.Close();
        db.Close();
    } catch (const EIBError &e) {
        // Both texts go into one arg call, so a "%2" inside the path is not taken for a place to
        // fill.
        ServiceLog(QStringLiteral("The users database %1 was not brought up to date: %2")
                       .arg(usersDatabasePath, IBStatusMessage(e)));
    } catch (const std::exception &e) {
        ServiceLog(QStringLiteral("The users database %1 was not brought up to date: %2")
                       .arg(usersDatabasePath, QString::fromUtf8(e.what())));
    }
}

QString IBStatusMessage(long code, const QString &context)
{
    static const std::pair<long, const char16_t *> messages[] = {
        {335544373, u"Неизвестная ошибка при открытии файла базы."},
        {335740930, u"Указаны неверные параметры."},
        {335740932, u"Указанный параметр не доступен для данной операции."},
        {335740948, u"Операция не определена."},
        {335740951, u"Не указана база данных."},
        {336330754, u"Необходимо указать размер страницы."},
        {336330766, u"Для перезаписи существующей базы данных установите соответствующую опцию."},
        {336723983, u"Защищенная база не может быть открыта."},
        {336723986, u"Пропущено имя пользователя."},
        {336723987, u"Неизвестная ошибка при добавлении записи в базу."},
        {336723988, u"Неизвестная ошибка при изменении записи в базе."},
        {336723989, u"Неизвестная ошибка при поиске/изменении записи в базе."},
        {336723990, u"Информация о пользователе не найдена."},
        {336723991, u"Неизвестная ошибка при удалении записи из базы."},
        {336723992, u"Неизвестная ошибка при поиске/удалении записи из базы."},
        {336723996, u"Неизвестная ошибка при поиске/отображении записи из базы."},
    };
    QString text = QStringLiteral("Неизвестная ошибка.");
    // No two entries share a code, so at most one matches; a code not listed keeps the general
    // text set above.
    for (const auto &[c, message] : messages)
        if (c == code)
            text = QString::fromUtf16(message);
    if (!context.isEmpty())
        text += QLatin1Char('\n') + CollapseBlanks(context);
    return text;
}

QString IBStatusMessage(const EIBError &error)
{
    // A failure whose cause the engine's codes tell is told by it, in the
    // log's words, never as an unknown error.
    const TDatabaseFailureCause cause = FailureCause(error);
    if (cause != TDatabaseFailureCause::Other)
        return CauseWording(cause, false) + QLatin1Char('\n') + CollapseBlanks(error.Message());
    return IBStatusMessage(error.IBErrorCode(), error.Message());
}

QString CollapseBlanks(const QString &text)
{
    // Only spaces are joined, while tabs and line breaks inside the text stay: "  no   such  file
    // " becomes "No such file".
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    QString result = text.trimmed();
    result.replace(blanks, QStringLiteral(" "));
    // An empty text has no first character to change.
    if (!result.isEmpty())
        result[0] = result[0].toUpper();
    return result;
}

qint64 FileSize(const QString &path)
{
    const QFileInfo info(path);
    // A folder also gives -1, whereas an empty file gives 0, so callers can tell the two apart.
    return info.exists() && info.isFile() ? info.size() : -1;
}
