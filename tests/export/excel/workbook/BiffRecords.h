/*
 * Saves a workbook through the writer into a byte array and cuts it into records, each a
 * little-endian 16-bit id, a 16-bit length and that many data bytes. Checks filter the records by
 * id and read fields with the U16, U32 and double helpers. Field offsets count from the start of a
 * record's data, after its 4-byte header, and must leave room for the whole field.
 */
#pragma once
// The record sequence of a workbook stream, for checks on the bytes the
// writer puts down.

#include "vteExcel.h"
#include "vteWriters.h"

#include <QByteArray>

#include <cstring>
#include <vector>

struct TBiffRecord {
    quint16 Id = 0;
    qsizetype Pos = 0; // of the record header in the stream
    QByteArray Data;
};

inline std::vector<TBiffRecord> BiffRecordsOf(const QByteArray &stream)
{
    std::vector<TBiffRecord> records;
    qsizetype at = 0;
    while (at + 4 <= stream.size()) {
        TBiffRecord r;
        r.Id = quint16(quint8(stream[at]) | (quint8(stream[at + 1]) << 8));
        const int length = quint8(stream[at + 2]) | (quint8(stream[at + 3]) << 8);
        r.Pos = at;
        r.Data = stream.mid(at + 4, length);
        records.push_back(r);
        at += 4 + length;
    }
    return records;
}

inline QByteArray BiffStreamOf(TvteXLSWorkbook &workbook)
{
    QByteArray stream;
    TvteExcelWriter().SaveAsBIFFToStream(workbook, stream);
    return stream;
}

inline quint16 BiffU16(const QByteArray &data, qsizetype at)
{
    return quint16(quint8(data[at]) | (quint8(data[at + 1]) << 8));
}

inline quint32 BiffU32(const QByteArray &data, qsizetype at)
{
    return quint32(BiffU16(data, at)) | (quint32(BiffU16(data, at + 2)) << 16);
}

inline double BiffDouble(const QByteArray &data, qsizetype at)
{
    double v;
    // The bytes are copied because the field need not lie at an address aligned for a double.
    std::memcpy(&v, data.constData() + at, 8);
    return v;
}

inline std::vector<TBiffRecord> BiffOnly(const std::vector<TBiffRecord> &records, quint16 id)
{
    std::vector<TBiffRecord> out;
    for (const TBiffRecord &r : records)
        if (r.Id == id)
            out.push_back(r);
    return out;
}
