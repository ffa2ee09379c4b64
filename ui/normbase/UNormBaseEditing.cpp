/*
 * Writes edited rates and corrections to the database through the caller's query object and
 * records the changes in text files in the data root. WriteEditedRasc and WritePopr both look up
 * first whether the code has a row, then combine that with the way the editor was closed to
 * update, insert or refuse. A correction is spread over a row and its range links, so its
 * statements run one after another and are committed together at the end. Refusals and questions
 * go out through callbacks, which keeps widgets out of the writing code.
 */
#include "UNormBaseEditing.h"

#include "DataRoot.h"
#include "IBSQL.h"
#include "Streams.h"
#include "Translation.h"
#include "UClassIBRascenkaParent.h"
#include "UClassLogFile.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UConstStr.h"
#include "UContainerEditing.h"
#include "UIBRascenkaDB.h"
#include "UPravaOfCurrentUser.h"

#include <QDir>

#include <utility>

// Both runners start empty, and calling one before it is bound throws std::bad_function_call.
TRascEditorRun RunRascEditor;
TPoprEditorRun RunPoprEditor;

namespace {

// Creates the folder when it is missing, so even asking for a file name can touch the disk.
QString InDataRoot(const QString &name)
{
    const QString root = DataRoot();
    QDir().mkpath(root);
    return QDir(root).filePath(name);
}

bool RascExists(TIBSQL &query, const QString &full) { return ObosnovExists(query, QStringLiteral("RASC"), full); }

bool PoprExists(TIBSQL &query, const QString &code)
{
    query.Close();
    query.SetSQL(QStringLiteral("select count(*) from POPR where CODE = :CODE"));
    query.ParamByName(QStringLiteral("CODE")).SetString(code);
    query.ExecQuery();
    // A count gives one row even when nothing matches, so the field can be read without testing
    // Eof.
    const bool exists = query.Fields(0).AsInteger() > 0;
    query.Close();
    return exists;
}

// Values are bound after SetSQL because the parameters belong to that text. Closing on both sides
// lets the next statement reuse the same query object.
void Run(TIBSQL &query, const QString &sql, const std::function<void(TIBSQL &)> &bind)
{
    query.Close();
    query.SetSQL(sql);
    bind(query);
    query.ExecQuery();
    query.Close();
}

// Null means that the record is not logged: either the kind is another one or the object is not a
// TIBRascenka.
TIBRascenka *Ordinary(TIBRascenkaParent &record, TRascKind kind)
{
    return kind == rkOrdinary ? dynamic_cast<TIBRascenka *>(&record) : nullptr;
}

// The row of the old code takes the edited record; ordinary rates log the
// differences first.
void UpdateRow(TIBSQL &query, TIBRascenkaParent &old, TIBRascenkaParent &edited, TRascKind kind)
{
    TIBRascenka *before = Ordinary(old, kind);
    TIBRascenka *after = Ordinary(edited, kind);
    if (before && after)
        WriteEditorLog(before->GetCompareInfo(after));
    // The row is found by the old code while the values come from the edited record, and this is
    // how a rate can move to a new code.
    UpdateIBRascRow(query, old.FObosnov, edited);
}

void InsertRow(TIBSQL &query, TIBRascenkaParent &edited, TRascKind kind)
{
    if (Ordinary(edited, kind))
        WriteEditorLog(edited.GetNewRascInfo());
    query.Close();
    InsertIBRascRow(query, edited);
    query.Transaction().CommitRetaining();
}

// This text and the one below go to the deletion record and are not executed here, so the code
// stands in them as a literal with its quotes doubled: A'B becomes 'A''B'.
QString DeleteLinksSql(const QString &code)
{
    return QStringLiteral("delete from POPRLINK where CODEPOPR = '%1';").arg(QString(code).replace('\'', "''"));
}

QString DeletePoprSql(const QString &code)
{
    return QStringLiteral("delete from POPR where CODE = '%1';").arg(QString(code).replace('\'', "''"));
}

} // namespace

bool NormBaseEditingOn() { return (flDevelMode || flEditorMode) && PravaOfCurrentUser.CanEditNb; }

TRascKind RascKindOfFamily(int tpBook)
{
    if (tpBook == 5)
        return rkObserve;
    if (tpBook == 6)
        return rkN2;
    return rkOrdinary;
}

QString EditorLogFileName() { return InDataRoot(QStringLiteral("borvinaua_editor.log")); }

void WriteEditorLog(const QString &entry)
{
    if (!entry.isEmpty())
        TLogProgram::Write(EditorLogFileName(), entry);
}

QString SwapABLogBlock(const QString &shortCode, const QDateTime &at)
{
    // LF comes before CR here, the reverse of the Windows line end. With no AM/PM mark in the
    // format, hh runs from 00 to 23.
    const QString end = QStringLiteral("\n\r");
    const QString rule(67, QLatin1Char('-'));
    return rule + end + QStringLiteral("#editrasc=") + shortCode + end + QStringLiteral("#datetime=")
           + at.toString(QStringLiteral("dd.MM.yy - hh:mm")) + end + rule + end;
}

QString PoprDeletionFileName(const QDate &day)
{
    return InDataRoot(QStringLiteral("Удаление поправок_ua_%1_%2_%3.txt").arg(day.year()).arg(day.month()).arg(day.day()));
}

std::unique_ptr<TIBRascenkaParent> CopyRasc(TIBRascenkaParent &record)
{
    // The copy is made by a round trip through the stored form, so LoadIBRasc builds a new object
    // from the blob. State and State_Comment are carried over separately below.
    auto copy = LoadIBRasc(record.CT, record.TPBASE, record.FShifr, IBRascToBlob(record), record.FObosnov,
                           record.tpBook);
    copy->State = record.State;
    copy->State_Comment = record.State_Comment;
    return copy;
}

TRascWrite WriteEditedRasc(TIBSQL &query, TIBRascenkaParent &old, TIBRascenkaParent &edited, TEditClose close,
                           TRascKind kind, const TEditPrompts &prompts)
{
    TRascWrite done;
    // From here on ecEdit and ecEditNext are treated alike; going on to the next item is not done
    // here.
    if (close == ecNone)
        return done;
    // The lookup comes before the way of closing. Closing as new with the code unchanged therefore
    // updates the existing row, and Added stays false.
    if (RascExists(query, edited.FObosnov)) {
        // The code of another rate: its row stays the only one of that code
        // (RASC does not refuse a second row of one code by itself).
        if (edited.FObosnov != old.FObosnov) {
            prompts.Tell(Tr(QStringLiteral("Расценка с обоснованием ")) + edited.getObosnov()
                         + Tr(QStringLiteral(" уже есть в базе.")));
            return done;
        }
        UpdateRow(query, old, edited, kind);
        done.Written = true;
    } else if (close == ecNew) {
        InsertRow(query, edited, kind);
        done.Written = done.Added = true;
    } else if (kind == rkObserve) {
        prompts.Tell(Tr(QStringLiteral("Расценки с указанным обоснованием ")) + edited.getObosnov()
                     + Tr(QStringLiteral(" нет в базе, вы выбрали не добавить,")) + QLatin1Char(' ')
                     + Tr(QStringLiteral("а \"Изменить\" поэтому расценка не будет добавлена!")));
    } else if (prompts.Ask(Tr(QStringLiteral("Расценки с указанным обоснованием ")) + edited.getObosnov()
                           + Tr(QStringLiteral(" нет в базе.")) + QStringLiteral(" \n")
                           + Tr(QStringLiteral("Добавить расценку ?")))) {
        // The rate moves to the new code: its old row takes it.
        UpdateRow(query, old, edited, kind);
        // Added stays false, since a row changes its code and none is inserted.
        done.Written = true;
    }
    return done;
}

bool SwapRascAB(TIBSQL &query, TIBRascenka &record, const QDateTime &at)
{
    // The exchange is made in the caller's record first and stays there even when the rate has no
    // row and false is returned.
    std::swap(record.A, record.B);
    if (!RascExists(query, record.FObosnov))
        return false;
    UpdateIBRascRow(query, record.FObosnov, record);
    WriteEditorLog(SwapABLogBlock(record.getObosnov(), at));
    return true;
}

bool WritePopr(TIBSQL &query, TPopravka &popr, const QStringList &firsts, const QStringList &lasts, TEditClose close,
               const std::function<void(const QString &)> &refuse)
{
    if (close == ecNone)
        return false;
    // The full form is used for the lookup, the links and the row alike, so that they match. It is
    // also stored in popr, where it remains after a refusal.
    const QString code = TObosnovVEZ::MakeFullObosnov(popr.Code);
    popr.Code = code;
    const bool exists = PoprExists(query, code);
    if (close == ecNew && exists) {
        refuse(Tr(QStringLiteral("Поправка с таким кодом уже существует в базе")));
        return false;
    }
    if (close != ecNew && !exists) {
        refuse(Tr(QStringLiteral("Вы выбрали команду \"Редактировать\", но в базе нет поправки с введенным кодом. "
                                 "Редактирование не будет выполнено.")));
        return false;
    }
    const QChar fill(0x044F); // code 255 of Windows-1251: above every code character
    // The links are replaced as a whole, so a range dropped in the editor disappears without
    // comparing the old and new lists.
    Run(query, QStringLiteral("delete from POPRLINK where CODEPOPR = :CODE"),
        [&](TIBSQL &s) { s.ParamByName(QStringLiteral("CODE")).SetString(code); });
    // Starts and ends are paired by position, and the surplus of the longer list is ignored: three
    // starts with two ends give two links.
    for (qsizetype i = 0; i < firsts.size() && i < lasts.size(); ++i)
        Run(query, QStringLiteral("insert into POPRLINK (CODEPOPR, OBOSNOV1, OBOSNOV2) values (:CODE, :O1, :O2)"),
            [&](TIBSQL &s) {
                s.ParamByName(QStringLiteral("CODE")).SetString(code);
                s.ParamByName(QStringLiteral("O1")).SetString(TObosnovVEZ::MakeFullObosnov(firsts[i].trimmed()));
                // Only the end is filled. Zeros keep the start low and the filled end sorts high,
                // so a text comparison takes in the codes under the end's group.
                s.ParamByName(QStringLiteral("O2"))
                    .SetString(TObosnovVEZ::FillObosnovYa(TObosnovVEZ::MakeFullObosnov(lasts[i].trimmed()), fill));
            });
    TMemoryStream pr;
    popr.SaveToStreamBase(pr);
    // After the two refusals above, exists is true only for an edit and false only for a new
    // correction, so it alone selects the statement.
    Run(query,
        exists ? QStringLiteral("update POPR set PR = :PR where CODE = :CODE")
               : QStringLiteral("insert into POPR (CODE, PR) values (:CODE, :PR)"),
        [&](TIBSQL &s) {
            s.ParamByName(QStringLiteral("CODE")).SetString(code);
            s.ParamByName(QStringLiteral("PR")).SetBytes(pr.Bytes());
        });
    // One commit after the last statement covers the old links, the new links and the row.
    query.Transaction().CommitRetaining();
    return true;
}

void DeletePopr(TIBSQL &query, const QString &code, const QDate &day)
{
    Run(query, QStringLiteral("delete from POPRLINK where CODEPOPR = :CODE"),
        [&](TIBSQL &s) { s.ParamByName(QStringLiteral("CODE")).SetString(code); });
    Run(query, QStringLiteral("delete from POPR where CODE = :CODE"),
        [&](TIBSQL &s) { s.ParamByName(QStringLiteral("CODE")).SetString(code); });
    query.Transaction().CommitRetaining();
    // Written after the commit, so a deletion that throws leaves no entry. The links statement
    // comes first, in the order the deletions ran.
    const QString file = PoprDeletionFileName(day);
    TLogProgram::Write(file, DeleteLinksSql(code));
    TLogProgram::Write(file, DeletePoprSql(code));
}
