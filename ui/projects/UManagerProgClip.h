#pragma once
// The project record of the in-process clipboard (format "PROJECT") and the
// paste of such a record into a folder of the projects database.

#include "UClassRascenkaParent.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

class TdmData;
class TManagerProgData;

struct TProjectClipRecord {
    bool DeleteAfterPaste = false; // a cut, not a copy
    QString Guid;
    int32_t Num = 0;
    QString Name;
    QString Comment;
    QString OwnerName;
    QDateTime CreateDate;
    QByteArray Archive; // the project's archive image
};

// Property 1 (the row's fields), property 2 (the archive image), end mark.
QByteArray ProjectClipToBytes(const TProjectClipRecord &record);
// False when the bytes are not a whole record.
bool ProjectClipFromBytes(const QByteArray &bytes, TProjectClipRecord &record);

// Writes the recorded project into the target folder under new GUIDs: a
// copy takes the next free number and the name prefixed by "Копия - ", a
// cut keeps both and its source is deleted only once the copy is stored.
// The PROJECTS row and the documents are stored in one transaction: on any
// failure nothing of the new project stays, the source stays, and the
// failure passes to the caller. Returns the new project's GUID.
QString PasteProject(TdmData &dm, TManagerProgData &data, const TProjectClipRecord &record, int32_t target,
                     const TStreamProgress &progress = {});
