/*
 * Packs a project record into tagged bytes and back, and stores such a record as a new project in
 * a folder. The reader takes the fields of property 1 in the order in which the writer puts them,
 * so both functions must change together. PasteProject loads the archive into a fresh document,
 * gives it a new identity, recalculates it and saves it along with its PROJECTS row; for a cut it
 * then deletes the source.
 */
#include "UManagerProgClip.h"

#include "UClassAct.h"
#include "UClassSmeta.h"
#include "UDataServices.h"
#include "UManagerProgData.h"
#include "Translation.h"
#include "UProjectDogovorCena.h"
#include "Util.h"
#include "UtilSaveStream.h"
#include "UdmData.h"
#include "IBSQL.h"

QByteArray ProjectClipToBytes(const TProjectClipRecord &record)
{
    TMemoryStream out;
    TPropertyWriter w(out);
    TMemoryStream &p = w.Payload();
    p.WriteByte(record.DeleteAfterPaste ? 1 : 0);
    StrToStream(p, record.Guid);
    p.WriteInt32(record.Num);
    StrToStream(p, record.Name);
    StrToStream(p, record.Comment);
    StrToStream(p, record.OwnerName);
    p.WriteDouble(DateTimeToDelphi(record.CreateDate));
    w.Put(1);
    w.Payload().WriteBytes(record.Archive);
    w.Put(2);
    w.End();
    return out.Bytes();
}

bool ProjectClipFromBytes(const QByteArray &bytes, TProjectClipRecord &record)
{
    TMemoryStream in;
    in.WriteBytes(bytes);
    in.SetPosition(0);
    // Filled apart and copied out at the end, so a damaged record leaves the caller's one
    // untouched.
    TProjectClipRecord read;
    bool fields = false;
    bool archive = false;
    try {
        TMemoryStream p;
        // Properties with other codes are skipped; a stream error on the way ends in false.
        for (uint16_t code = GetPropertyS(in, p); code != END_OF_PROPERTY; code = GetPropertyS(in, p)) {
            if (code == 1) {
                read.DeleteAfterPaste = p.ReadByte() != 0;
                read.Guid = StrFromStream(p);
                read.Num = p.ReadInt32();
                read.Name = StrFromStream(p);
                read.Comment = StrFromStream(p);
                read.OwnerName = StrFromStream(p);
                read.CreateDate = DelphiToDateTime(p.ReadDouble());
                fields = true;
            } else if (code == 2) {
                read.Archive = p.Bytes();
                archive = true;
            }
        }
    } catch (const EStreamError &) {
        return false;
    }
    if (!fields || !archive)
        return false;
    record = read;
    return true;
}

QString PasteProject(TdmData &dm, TManagerProgData &data, const TProjectClipRecord &record, int32_t target,
                     const TStreamProgress &progress)
{
    TCollSmetaDocument project;
    {
        TMemoryStream archive;
        archive.WriteBytes(record.Archive);
        archive.SetPosition(0);
        project.Guid = record.Guid;
        project.LoadFromArhiv(archive, QString(), progress);
    }
    if (project.ActTotal)
        project.ActTotal->Clear();

    TInsertProjectRow row;
    row.NumInBase = record.Num;
    row.Name = record.Name;
    if (!record.DeleteAfterPaste) {
        // If the highest number is 41, the copy becomes 42; a cut keeps its own.
        row.NumInBase = dm.GetProjectMaxNumber() + 1;
        row.Name = Tr(QStringLiteral("Копия - ")) + record.Name;
    }
    project.SetNewProject();
    project.Name = row.Name;
    project.NumInBase = row.NumInBase;
    // Read after SetNewProject, so that the row and the stored documents share the new GUID.
    row.Guid = project.Guid;
    row.ProjComment = record.Comment;
    row.Num_ = project.Num;

    CalcDogovorCenaByRule(project, nullptr, nullptr);
    project.CalcDocument(nullptr, nullptr, false);
    project.StateDoc = 2;
    project.ModifyProp = project.ModifyKoef = project.ModifyDopZat = project.ModifyPrnOpt = project.ModifyDCena = true;
    // The row and the documents go in together: a failure leaves nothing.
    project.SaveToBase(dm.DBProj, progress,
                       [&](TIBSQL &q) { InsertProjectRow(q, row, target, record.OwnerName, record.CreateDate); });
    // DeleteProject has a transaction of its own, so it waits for the save: when that throws, this
    // is not reached and the source stays.
    if (record.DeleteAfterPaste)
        data.DeleteProject(record.Guid);
    return row.Guid;
}
