/*
 * Replaces the program's dialog hooks with ones that record each box and answer it without a user,
 * and builds small databases for the tests. The hooks found at construction are kept in FSaved and
 * put back by the destructor, so nested recorders must end in the reverse order of their creation.
 */
#include "AdminTestSupport.h"

#include "IBDatabase.h"

TRecordedBoxes::TRecordedBoxes() : FSaved(AdminDialogs())
{
    AdminDialogs().MessageBox = [this](const QString &text, int flags) {
        Boxes.append({text, flags});
        // Each box takes a queued answer, a plain notice too; with none left, the low four bits of
        // the flags decide.
        if (Answers.empty())
            return (flags & 0xF) == amYesNo ? amResultNo : amResultOk;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    };
    AdminDialogs().CaptionedMessageBox = [this](const QString &text, const QString &caption, int flags) {
        const int answer = AdminDialogs().MessageBox(text, flags);
        Boxes.back().Caption = caption;
        return answer;
    };
    AdminDialogs().Busy = {};
    AdminDialogs().DatabaseTool = {};
}

TRecordedBoxes::~TRecordedBoxes() { AdminDialogs() = FSaved; }

QStringList TRecordedBoxes::Texts() const
{
    QStringList out;
    for (const TBox &b : Boxes)
        out << b.Text;
    return out;
}

void MakeVersionedDatabase(const QString &file, const char *marker, int version)
{
    TIBDatabase db;
    db.SetDatabaseName(file);
    db.SetAccount(DefaultIBAccount());
    db.SetForcedWrites(false);
    db.CreateDatabase();
    if (marker)
        db.ExecuteImmediate(QStringLiteral("CREATE TABLE %1 (ID INTEGER)").arg(QString::fromLatin1(marker)));
    if (version >= 0)
        db.ExecuteImmediate(QStringLiteral("CREATE PROCEDURE GETVERSION RETURNS (V INTEGER) AS BEGIN V = %1; SUSPEND; END")
                                .arg(version));
    db.Close();
}
