/*
 * Moves estimates between projects through a stream. Writing stores each one as its type, its
 * length and its archive record; reading has the target project build an estimate of each type and
 * loads the record into it. Pasting then takes over the estimates read and inserts them, so a
 * damaged stream fails before the paste has touched the project.
 */
#include "USmetaClipboard.h"

#include "Streams.h"
#include "Translation.h"
#include "UClassAct.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "URascClipboard.h"
#include "URecordStreams.h"
#include "Util.h"
#include "UtilSaveStream.h"

QString PasteSmetaErrorText()
{
    return Tr(QStringLiteral("Смета в буфере обмена повреждена: вставка невозможна."));
}

void WriteSmetsClip(TStream &stream, const std::vector<TSmetaDocument *> &smets)
{
    // The count is written last, so that a failed write leaves none that lies.
    const int64_t countPos = stream.Position();
    stream.WriteInt32(0);
    int32_t count = 0;
    for (TSmetaDocument *smeta : smets) {
        // Null entries are left out of the count too: three pointers with one null among them give
        // 2.
        if (!smeta)
            continue;
        TMemoryStream record;
        smeta->SaveToStreamArchiv(record, TStreamProgress());
        stream.WriteInt32(smeta->TypeSmeta);
        WriteSizedBytes(stream, record.Bytes());
        ++count;
    }
    PatchInt32(stream, countPos, count);
}

std::vector<std::unique_ptr<TSmetaDocument>> ReadSmetsClip(TStream &stream, TCollSmetaDocument &project)
{
    std::vector<std::unique_ptr<TSmetaDocument>> smets;
    try {
        // A type and a length at least per estimate.
        const int32_t count = ReadListCount(stream, 8);
        smets.reserve(count);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t type = stream.ReadInt32();
            const QByteArray bytes = ReadSizedBytes(stream);
            std::unique_ptr<TSmetaDocument> smeta = project.CreateSmeta(type);
            if (!smeta)
                throw EClipboardRecord("no estimate of the type");
            smeta->TypeSmeta = type;
            // The record gets a stream of its own, so that a load cannot run on into the bytes of
            // the next estimate.
            TMemoryStream record(bytes);
            smeta->LoadFromStreamArchiv(record);
            smets.push_back(std::move(smeta));
        }
    } catch (const std::exception &) {
        // The cause is replaced by the one text for the user; the estimates built so far are freed
        // with the list.
        throw EClipboardRecord(PasteSmetaErrorText().toStdString());
    }
    return smets;
}

TSmetaDocument *PasteSmetsIntoProject(TCollSmetaDocument &project, std::vector<std::unique_ptr<TSmetaDocument>> smets,
                                      const TSmetaDocument *after)
{
    TSmetaDocument *last = nullptr;
    for (std::unique_ptr<TSmetaDocument> &smeta : smets) {
        if (smeta->ActTotal)
            smeta->ActTotal->Clear();
        smeta->CodeSelf = GetNewId();
        smeta->Parent = project.Guid;
        smeta->RascModify = true;
        smeta->ModifyKoef = true;
        smeta->StateDoc = 2;
        // Each estimate goes after the one placed before it: A and B pasted after X give X, A, B.
        // Passing `after` every time would give X, B, A.
        TSmetaDocument *placed = project.InsertAfter(std::move(smeta), last ? last : after);
        last = placed;
    }
    if (!last)
        return nullptr;
    // Comes after the loop, when all the pasted estimates are in the project and can receive the
    // coefficients.
    const int code = project.KoefVariantOfMethod();
    project.KoeffToSmet(code);
    project.KoefProcToSmet(code);
    return last;
}
