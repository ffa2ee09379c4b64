/*
 * Reads, adds and renames rows of VIDRAB, turning database errors into the program's own
 * exception. Both writing paths check the right and the names before they open a transaction, and
 * drop that transaction when the database refuses. Adding computes the id itself and so may
 * collide with another user; it alone repeats its work.
 */
#include "UVidRabBase.h"

#include "IBDatabase.h"
#include "IBSQL.h"
#include "UClassLogFile.h"
#include "UPIRExceptions.h"
#include "UPravaOfCurrentUser.h"
#include "Translation.h"
#include "Win1251.h"

std::function<void(int attempt)> VidRabBeforeInsert;

namespace {

constexpr int NameLength = 500;

[[noreturn]] void RaiseDbError(const EIBError &e)
{
    throw EPIRExceptions(Tr(QStringLiteral("Ошибка при добавлении наименований видов работ.")) + QChar('\n') +
                         e.Message());
}

void CheckCanEdit(const QString &nameRu, const QString &nameUa)
{
    if (!PravaOfCurrentUser.CanEditNb)
        throw EPIRExceptions(Tr(QStringLiteral("Нет права на редактирование нормативной базы.")));
    // Whether the text can be encoded is asked first; the length that counts is that in
    // Windows-1251, not in QString units.
    for (const QString *name : {&nameRu, &nameUa})
        if (!CanEncodeWin1251(*name) || Win1251Length(*name) > NameLength)
            throw EPIRExceptions(
                Tr(QStringLiteral("Наименование вида работ длиннее 500 знаков или содержит недопустимые символы.")));
}

// Another transaction holds or has just stored the same key.
bool IsKeyClash(const EIBError &e)
{
    switch (e.IBErrorCode()) {
    case 335544665: // unique key violation
    case 335544349: // duplicate value in a unique index
    case 335544345: // lock conflict
    case 335544336: // deadlock / update conflict
        return true;
    default: return e.SQLCode() == -803;
    }
}

} // namespace

void ReadVidRabNames(TIBDatabase &db, int id, QString &nameRu, QString &nameUa)
{
    try {
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("select NAMERU, NAMEUA from VIDRAB where ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ExecQuery();
        // A missing row is not an error: both names come back empty.
        nameRu = q.Eof() ? QString() : q.FieldByName(QStringLiteral("NAMERU")).AsString().trimmed();
        nameUa = q.Eof() ? QString() : q.FieldByName(QStringLiteral("NAMEUA")).AsString().trimmed();
        q.Close();
    } catch (const EIBError &e) {
        RaiseDbError(e);
    }
}

int AddVidRab(TIBDatabase &db, const QString &nameRu, const QString &nameUa)
{
    CheckCanEdit(nameRu, nameUa);
    // Each attempt has a transaction of its own, so the largest id is read afresh after a clash.
    // If 41 is the largest, the new id is 42; when another user stores 42 first, the next attempt
    // reads 42 and tries 43.
    for (int attempt = 1;; ++attempt) {
        TIBTransaction tr(db);
        try {
            tr.StartTransaction();
            TIBSQL q(db, tr);
            // The coalesce gives an empty table the id 1, as max is null there.
            q.SetSQL(QStringLiteral("select coalesce(max(ID), 0) + 1 as N from VIDRAB"));
            q.ExecQuery();
            const int id = q.FieldByName(QStringLiteral("N")).AsInteger();
            q.Close();
            if (VidRabBeforeInsert)
                VidRabBeforeInsert(attempt);
            q.SetSQL(QStringLiteral("insert into VIDRAB (ID, NAMERU, NAMEUA) values (:ID, :NAMERU, :NAMEUA)"));
            q.ParamByName(QStringLiteral("ID")).SetInteger(id);
            q.ParamByName(QStringLiteral("NAMERU")).SetString(nameRu);
            q.ParamByName(QStringLiteral("NAMEUA")).SetString(nameUa);
            q.ExecQuery();
            tr.Commit();
            return id;
        } catch (const EIBError &e) {
            tr.Drop();
            // A clash in attempts 1 to 4 falls through to the next round without a log entry. A
            // clash in the fifth, or another error in any attempt, is logged and raised.
            if (!IsKeyClash(e) || attempt >= VidRabInsertAttempts) {
                if (LogFile)
                    LogFile->Write(QStringLiteral("VIDRAB: ") + e.Message());
                RaiseDbError(e);
            }
        }
    }
}

void RenameVidRab(TIBDatabase &db, int id, const QString &nameRu, const QString &nameUa)
{
    CheckCanEdit(nameRu, nameUa);
    TIBTransaction tr(db);
    try {
        tr.StartTransaction();
        TIBSQL q(db, tr);
        // The id is given and does not change, so there is no key to compete for and one attempt
        // is enough.
        q.SetSQL(QStringLiteral("update VIDRAB set NAMERU = :NAMERU, NAMEUA = :NAMEUA where ID = :ID"));
        q.ParamByName(QStringLiteral("ID")).SetInteger(id);
        q.ParamByName(QStringLiteral("NAMERU")).SetString(nameRu);
        q.ParamByName(QStringLiteral("NAMEUA")).SetString(nameUa);
        q.ExecQuery();
        tr.Commit();
    } catch (const EIBError &e) {
        tr.Drop();
        if (LogFile)
            LogFile->Write(QStringLiteral("VIDRAB: ") + e.Message());
        RaiseDbError(e);
    }
}
