/*
 * Builds small workbooks, has them written as a BIFF stream and checks the resulting records byte
 * by byte: their order, the positions they store of one another, and the fields of fonts, formats,
 * cells and page setup. Most tests go from a workbook to a record vector and then filter it by id
 * or boil it down to ids, cells or shared strings that can be compared as a whole. The last tests
 * save to disk instead and check refused saves, error messages and the compound file around the
 * stream. Rows, columns and sheets are counted from 0, and GetRangeSp takes the column before the
 * row.
 */
#include "BiffRecords.h"

#include "CompoundFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

enum : quint16 {
    IdBOF = 0x0809,
    IdEOF = 0x000A,
    IdCONTINUE = 0x003C,
    IdFONT = 0x0031,
    IdFORMAT = 0x041E,
    IdXF = 0x00E0,
    IdSST = 0x00FC,
    IdEXTSST = 0x00FF,
    IdBOUNDSHEET = 0x0085,
    IdINDEX = 0x020B,
    IdDBCELL = 0x00D7,
    IdROW = 0x0208,
    IdDIMENSIONS = 0x0200,
    IdMERGEDCELLS = 0x00E5,
    IdLABELSST = 0x00FD,
    IdNUMBER = 0x0203,
    IdBLANK = 0x0201,
    IdMULBLANK = 0x00BE,
    IdHEADER = 0x0014,
    IdFOOTER = 0x0015,
    IdSETUP = 0x00A1,
    IdLEFTMARGIN = 0x0026,
    IdWRITEACCESS = 0x005C,
};

std::vector<quint16> Ids(const std::vector<TBiffRecord> &records)
{
    std::vector<quint16> ids;
    for (const TBiffRecord &r : records)
        ids.push_back(r.Id);
    return ids;
}

// The cell records (row, column, record id, XF) in stream order.
struct TCellRec {
    int Row, Col;
    quint16 Id;
    int XF;
    bool operator==(const TCellRec &) const = default;
};

// Brings the cell records to one entry per cell, so that a test can compare them without caring
// how blanks were grouped. LABELSST, NUMBER and BLANK all begin with row, column and XF at offsets
// 0, 2 and 4. A MULBLANK entry keeps its own id, so a run of blanks still differs from a single
// BLANK.
std::vector<TCellRec> Cells(const std::vector<TBiffRecord> &records)
{
    std::vector<TCellRec> cells;
    for (const TBiffRecord &r : records) {
        if (r.Id == IdLABELSST || r.Id == IdNUMBER || r.Id == IdBLANK)
            cells.push_back({BiffU16(r.Data, 0), BiffU16(r.Data, 2), r.Id, BiffU16(r.Data, 4)});
        if (r.Id == IdMULBLANK) {
            const int first = BiffU16(r.Data, 2);
            // The last column stands in the final two bytes, after one XF per column. For columns
            // 2 to 3 the data is 10 bytes: row at 0, first column at 2, XFs at 4 and 6, last
            // column at 8.
            const int last = BiffU16(r.Data, r.Data.size() - 2);
            for (int c = first; c <= last; ++c)
                cells.push_back({BiffU16(r.Data, 0), c, IdMULBLANK, BiffU16(r.Data, 4 + 2 * (c - first))});
        }
    }
    return cells;
}

// The strings of the SST as a reader puts them together across CONTINUE
// records, with where each string's header lies (stream position, offset
// in its record from the record header, bytes left in that record before
// the header).
struct TSstString {
    QString Text;
    qsizetype HeaderPos;
    int OffsetInRecord;
    int LeftBefore;
};

// Walks the table with a record index and a position in that record's data, moving on to the next
// record at two points: before a string's header and in the middle of its characters. The two
// differ, because only a string cut in the middle has a flags byte at the start of the CONTINUE
// record. The result is empty when there is no SST.
std::vector<TSstString> ReadSst(const std::vector<TBiffRecord> &records)
{
    std::vector<TSstString> strings;
    size_t at = 0;
    while (at < records.size() && records[at].Id != IdSST)
        ++at;
    if (at == records.size())
        return strings;
    const quint32 count = BiffU32(records[at].Data, 4);
    // The first count is of cells using strings and the second of table entries. They are equal
    // here because every text has an entry of its own.
    EXPECT_EQ(BiffU32(records[at].Data, 0), count);
    size_t rec = at;
    // The strings start after the two 4-byte counts.
    qsizetype pos = 8;
    for (quint32 i = 0; i < count; ++i) {
        if (pos >= records[rec].Data.size()) {
            ++rec;
            EXPECT_EQ(records[rec].Id, IdCONTINUE);
            // A string that begins in a CONTINUE record has its header at once, so reading starts
            // at 0 here and not at 1.
            pos = 0;
        }
        const QByteArray *data = &records[rec].Data;
        TSstString s;
        s.HeaderPos = records[rec].Pos + 4 + pos;
        s.OffsetInRecord = int(pos + 4);
        // 8224 is the most data a record of this format may hold. The room is measured against
        // that limit and not against the record's actual size, since a record closed early is
        // shorter.
        s.LeftBefore = int(8224 - pos);
        int chars = BiffU16(*data, pos);
        // Flags of 1 mean two bytes per character, which the reading of the characters below
        // depends on.
        EXPECT_EQ(quint8((*data)[pos + 2]), 1) << "flags of string " << i;
        pos += 3;
        while (chars > 0) {
            // A character is never split between records, so a single odd byte left over ends the
            // record too.
            if (pos + 2 > data->size()) {
                ++rec;
                if (rec >= records.size())
                    return strings;
                EXPECT_EQ(records[rec].Id, IdCONTINUE);
                data = &records[rec].Data;
                EXPECT_EQ(quint8((*data)[0]), 1) << "a continued string starts with its flags byte";
                pos = 1;
            }
            // Takes what the record still holds. In the first record a string has 8224 - 8 - 3 =
            // 8213 bytes of room, so at most 4106 of 5000 characters fit and the other 894 come
            // from the next record.
            const int piece = std::min<int>(chars, int((data->size() - pos) / 2));
            s.Text += QString::fromUtf16(reinterpret_cast<const char16_t *>(data->constData() + pos), piece);
            pos += 2 * piece;
            chars -= piece;
        }
        strings.push_back(s);
    }
    return strings;
}

// Puts one text in each row of the first column, so that text i belongs to row i and, as the tests
// expect, to string table entry i.
TvteXLSWorksheet *SheetWithTexts(TvteXLSWorkbook &wb, const QStringList &texts)
{
    TvteXLSWorksheet *sheet = wb.AddSheet();
    for (int i = 0; i < texts.size(); ++i)
        sheet->GetRangeSp(0, i, 0, i)->SetValue(texts[i]);
    return sheet;
}

} // namespace

// The records of an empty sheet, in the order the format expects them.
TEST(BiffWriter, EmptySheetWritesTheFixedRecordSequence)
{
    TvteXLSWorkbook wb;
    wb.AddSheet();
    const QByteArray stream = BiffStreamOf(wb);
    const auto records = BiffRecordsOf(stream);

    std::vector<quint16> expected = {0x0809, 0x00E1, 0x00C1, 0x00E2, 0x005C, 0x0042, 0x0161, 0x01C0, 0x013D, 0x009C,
                                     0x0019, 0x0012, 0x0013, 0x01AF, 0x01BC, 0x003D, 0x0040, 0x008D, 0x0022, 0x000E,
                                     0x01B7, 0x00DA};
    expected.insert(expected.end(), 4, IdFONT);
    expected.insert(expected.end(), 8, IdFORMAT);
    // These 21 fixed XFs take the indexes 0 to 20, which is why the first format of a test's own
    // cells is number 21 throughout.
    expected.insert(expected.end(), 21, IdXF);
    expected.insert(expected.end(), 6, 0x0293);
    const std::vector<quint16> tail = {0x0160, 0x0085, 0x008C, 0x000A,
                                       // the sheet
                                       0x0809, 0x020B, 0x000D, 0x000C, 0x000F, 0x0011, 0x0010, 0x005F, 0x002A, 0x002B,
                                       0x0082, 0x0080, 0x0225, 0x0081, 0x0014, 0x0015, 0x0083, 0x0084, 0x0026, 0x0027,
                                       0x0028, 0x0029, 0x00A1, 0x0055, 0x0200, 0x023E, 0x001D, 0x000A};
    expected.insert(expected.end(), tail.begin(), tail.end());
    // The whole list is compared, so a record that is added, dropped or moved anywhere fails the
    // test.
    EXPECT_EQ(Ids(records), expected);

    // Copied, not bound to a reference: the vector BiffOnly returns is gone at the end of the
    // statement.
    const TBiffRecord index = BiffOnly(records, IdINDEX)[0];
    EXPECT_EQ(index.Data, QByteArray(16, '\0')) << "rows 0 and 0, no DBCELL entries";
    EXPECT_EQ(BiffOnly(records, IdDIMENSIONS)[0].Data, QByteArray(14, '\0'));
    const TBiffRecord bound = BiffOnly(records, IdBOUNDSHEET)[0];
    // BOUNDSHEET starts with the stream position of its sheet's BOF. The first BOF opens the
    // workbook part, so the sheet's is the second.
    EXPECT_EQ(BiffU32(bound.Data, 0), quint32(BiffOnly(records, IdBOF)[1].Pos));
    // After the position and two more bytes come the length 6, the flags byte 1 and the name in
    // 16-bit characters, 2 + 12 = 14 bytes. The literal is broken before the digit because \0
    // followed by 1 would be read as one octal escape.
    EXPECT_EQ(bound.Data.mid(6), QByteArray("\x06\x01S\0h\0e\0e\0t\0" "1\0", 14));
}

// Strings continue in CONTINUE records whose first data byte is the flags
// byte; a string's header never starts with 4 or fewer bytes left in a
// record; the first string of every bucket has an EXTSST entry that points
// at its header: 8 strings a bucket, more once 128 buckets would not do.
TEST(BiffWriter, SharedStringsAcrossContinueRecords)
{
    const struct {
        const char *what;
        QStringList texts;
        // Whether the second string has to start in a CONTINUE record. With 4105 characters the
        // first ends at 8 + 3 + 8210 = 8221 and leaves 3 of 8224 bytes, so the next header moves
        // on. With 4104 it ends at 8219 and leaves 5, enough for the header and one character.
        bool secondHeaderOpensContinue;
    } cases[] = {
        {"first string leaves 3 bytes", {QString(4105, QChar('a')), QStringLiteral("bb")}, true},
        {"first string leaves 5 bytes", {QString(4104, QChar('a')), QStringLiteral("bb")}, false},
        {"a string of 5000 characters", {QString(5000, QChar(u'ї')), QStringLiteral("next")}, false},
        {"20 short strings", {}, false},
        {"1024 short strings", {}, false},
        {"1025 short strings", {}, false},
        {"5000 short strings", {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList texts = c.texts;
        // The cases without texts take their number of strings from the first word of their name,
        // so changing that word changes the test.
        if (texts.isEmpty())
            for (int i = 0, n = QString::fromLatin1(c.what).section(QChar(' '), 0, 0).toInt(); i < n; ++i)
                texts << QStringLiteral("s%1").arg(i);
        TvteXLSWorkbook wb;
        SheetWithTexts(wb, texts);
        const QByteArray stream = BiffStreamOf(wb);
        const auto records = BiffRecordsOf(stream);
        const auto strings = ReadSst(records);
        ASSERT_EQ(strings.size(), size_t(texts.size()));
        for (int i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(strings[size_t(i)].Text, texts[i]) << i;
            EXPECT_GT(strings[size_t(i)].LeftBefore, 4) << i;
        }
        if (texts.size() == 2) {
            // Offset 4 is directly behind a record header. In the SST itself a string cannot lie
            // there, as the two counts come first.
            EXPECT_EQ(strings[1].OffsetInRecord == 4, c.secondHeaderOpensContinue);
        }

        const auto ext = BiffOnly(records, IdEXTSST);
        ASSERT_EQ(ext.size(), 1u);
        // The record is found again by its position, which is unique in the stream, to get at the
        // one following it.
        const auto afterExt = std::find_if(records.begin(), records.end(),
                                           [&](const TBiffRecord &r) { return r.Pos == ext[0].Pos; }) + 1;
        ASSERT_NE(afterExt, records.end());
        EXPECT_NE(afterExt->Id, 0x003C) << "the index fits one record";
        // EXTSST holds the bucket size in two bytes and then 8 bytes per bucket: the stream
        // position of the string's header, its offset in the record and two bytes not checked
        // here.
        const int bucket = BiffU16(ext[0].Data, 0);
        const int buckets = int((ext[0].Data.size() - 2) / 8);
        // Rounded up so that 128 buckets are enough. 1024 strings still fit with 8 each, 1025 need
        // (1025 + 127) / 128 = 9 and make 114 buckets, and 5000 need 40 and make 125.
        EXPECT_EQ(bucket, texts.size() <= 1024 ? 8 : (int(texts.size()) + 127) / 128);
        EXPECT_LE(buckets, 128);
        ASSERT_EQ(buckets, (int(texts.size()) + bucket - 1) / bucket);
        for (int b = 0; b < buckets; ++b) {
            // Bucket b begins with string bucket * b. Both ways of stating the place are checked
            // against the header that ReadSst found by walking the table.
            EXPECT_EQ(qsizetype(BiffU32(ext[0].Data, 2 + 8 * b)), strings[size_t(bucket * b)].HeaderPos) << b;
            EXPECT_EQ(BiffU16(ext[0].Data, 6 + 8 * b), strings[size_t(bucket * b)].OffsetInRecord) << b;
        }
        // Each range points at its own entry, duplicates included.
        const auto labels = BiffOnly(records, IdLABELSST);
        ASSERT_EQ(labels.size(), size_t(texts.size()));
        for (size_t i = 0; i < labels.size(); ++i)
            EXPECT_EQ(BiffU32(labels[i].Data, 6), quint32(i));
    }
}

// Numbers and empty texts need no shared strings. The empty text becomes a BLANK cell that still
// carries an XF, and both SST and EXTSST are left out instead of being written empty.
TEST(BiffWriter, WorkbookWithoutTextsHasNoStringTable)
{
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *sheet = wb.AddSheet();
    sheet->GetRangeSp(0, 0, 0, 0)->SetValue(1.5);
    sheet->GetRangeSp(1, 0, 1, 0)->SetValue(QString());
    const auto records = BiffRecordsOf(BiffStreamOf(wb));
    EXPECT_TRUE(BiffOnly(records, IdSST).empty());
    EXPECT_TRUE(BiffOnly(records, IdEXTSST).empty());
    EXPECT_EQ(Cells(records), (std::vector<TCellRec>{{0, 0, IdNUMBER, 21}, {0, 1, IdBLANK, 21}}));
    // The value follows row, column and XF, 6 bytes in.
    EXPECT_DOUBLE_EQ(BiffDouble(BiffOnly(records, IdNUMBER)[0].Data, 6), 1.5);
}

// Every cell of a merged area is written with the area's XF: the value at
// the top left, blanks elsewhere; an empty text writes blanks only.
TEST(BiffWriter, MergedAreasWriteEveryCell)
{
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *sheet = wb.AddSheet();
    // Columns 1 to 3 of rows 0 and 1, as the first and third arguments are columns.
    TvteXLSRange *merged = sheet->GetRangeSp(1, 0, 3, 1);
    merged->SetValue(QStringLiteral("area"));
    merged->Borders[vtexlEdgeTop].LineStyle = vtelsThin;
    sheet->GetRangeSp(5, 0, 6, 0)->SetValue(QString());
    sheet->GetRangeSp(0, 1, 0, 1)->SetValue(2);
    const auto records = BiffRecordsOf(BiffStreamOf(wb));
    // The first XFs after the 21 fixed ones. The empty area and the number are both left at
    // default formatting but do not share an XF, because one is merged and the other is not.
    const int area = 21, plainMerged = 22, plain = 23;
    // Column 4 of row 0 belongs to no range and has no entry, so the blanks of the two areas are
    // not joined across the gap.
    EXPECT_EQ(Cells(records), (std::vector<TCellRec>{{0, 1, IdLABELSST, area},
                                                     {0, 2, IdMULBLANK, area},
                                                     {0, 3, IdMULBLANK, area},
                                                     {0, 5, IdMULBLANK, plainMerged},
                                                     {0, 6, IdMULBLANK, plainMerged},
                                                     {1, 0, IdNUMBER, plain},
                                                     {1, 1, IdMULBLANK, area},
                                                     {1, 2, IdMULBLANK, area},
                                                     {1, 3, IdMULBLANK, area}}));
    const auto rows = BiffOnly(records, IdROW);
    ASSERT_EQ(rows.size(), 2u);
    // A ROW record gives the first used column and the one after the last. Row 0 uses 1 to 6 and
    // says 1 and 7; row 1 uses 0 to 3 and says 0 and 4.
    EXPECT_EQ(BiffU16(rows[0].Data, 2), 1);
    EXPECT_EQ(BiffU16(rows[0].Data, 4), 7);
    EXPECT_EQ(BiffU16(rows[1].Data, 2), 0);
    EXPECT_EQ(BiffU16(rows[1].Data, 4), 4);
    const auto merges = BiffOnly(records, IdMERGEDCELLS);
    ASSERT_EQ(merges.size(), 1u);
    // A count of 2, then first row, last row, first column and last column of each area: rows 0 to
    // 1 with columns 1 to 3, and row 0 with columns 5 to 6. The single cell is not listed.
    EXPECT_EQ(merges[0].Data, QByteArray("\x02\0" "\0\0\x01\0\x01\0\x03\0" "\0\0\0\0\x05\0\x06\0", 18));
}

// Rows 3 to 70 are three blocks (3-34, 35-66, 67-70): INDEX lists the
// three DBCELL records, each DBCELL points back at its block's first ROW
// record and at the first cell of each of its rows.
TEST(BiffWriter, RowBlocksAndTheirIndex)
{
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *sheet = wb.AddSheet();
    // Rows 6, 11 and so on up to 66 stay without cells, and the others are one to three columns
    // wide. The cell data therefore differs in length from row to row, and a wrong offset cannot
    // hit the right record by luck.
    for (int row = 3; row <= 70; ++row)
        if (row % 5 != 1)
            sheet->GetRangeSp(0, row, row % 3, row)->SetValue(row);
    sheet->GetRow(40)->SetExcelHeight(30);
    const QByteArray stream = BiffStreamOf(wb);
    const auto records = BiffRecordsOf(stream);
    // Finds a record only when the position is exactly that of its header; a position inside a
    // record gives null and fails the assertions below.
    auto recordAt = [&records](qsizetype pos) -> const TBiffRecord * {
        for (const TBiffRecord &r : records)
            if (r.Pos == pos)
                return &r;
        return nullptr;
    };

    const TBiffRecord index = BiffOnly(records, IdINDEX)[0];
    EXPECT_EQ(BiffU32(index.Data, 4), 3u);
    // The row after the last one, 70 + 1. The block positions begin at offset 16, four bytes each.
    EXPECT_EQ(BiffU32(index.Data, 8), 71u);
    ASSERT_EQ(index.Data.size(), 16 + 3 * 4);
    const int blockTops[] = {3, 35, 67};
    const int blockRows[] = {32, 32, 4};
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        const TBiffRecord *dbcell = recordAt(BiffU32(index.Data, 16 + 4 * b));
        ASSERT_TRUE(dbcell);
        ASSERT_EQ(dbcell->Id, IdDBCELL);
        // The first field is a distance backwards from the DBCELL record itself, not a position in
        // the stream.
        const TBiffRecord *firstRow = recordAt(dbcell->Pos - BiffU32(dbcell->Data, 0));
        ASSERT_TRUE(firstRow);
        ASSERT_EQ(firstRow->Id, IdROW);
        EXPECT_EQ(BiffU16(firstRow->Data, 0), blockTops[b]);
        ASSERT_EQ(dbcell->Data.size(), 4 + 2 * blockRows[b]);
        // The first offset counts from the end of the block's first ROW record, which is 4 header
        // bytes and 16 data bytes long. With 32 ROW records ahead of the cells it is 31 * 20 =
        // 620.
        qsizetype cell = firstRow->Pos + 20;
        for (int r = 0; r < blockRows[b]; ++r) {
            // Each offset counts from the previous row's first cell, so it has to be added before
            // a row without cells is skipped, or all later rows would be off.
            cell += BiffU16(dbcell->Data, 4 + 2 * r);
            const int row = blockTops[b] + r;
            if (row % 5 == 1)
                continue; // a row without cells
            const TBiffRecord *first = recordAt(cell);
            ASSERT_TRUE(first) << row;
            EXPECT_EQ(first->Id, IdNUMBER) << row;
            EXPECT_EQ(BiffU16(first->Data, 0), row);
        }
    }
    for (const TBiffRecord &row : BiffOnly(records, IdROW)) {
        const bool tall = BiffU16(row.Data, 0) == 40;
        // Heights are in twentieths of a point: 30 points are 600, and the default 255 is 12.75
        // points. The 0x0040 flag below marks a height that was set explicitly.
        EXPECT_EQ(BiffU16(row.Data, 6), tall ? 600 : 255);
        EXPECT_EQ(BiffU16(row.Data, 12), tall ? 0x0040 : 0);
    }
}

TEST(BiffWriter, MergedCellsGoInRecordsOf1024)
{
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *sheet = wb.AddSheet();
    for (int i = 0; i < 1025; ++i)
        sheet->GetRangeSp(0, i, 1, i);
    const auto merges = BiffOnly(BiffRecordsOf(BiffStreamOf(wb)), IdMERGEDCELLS);
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_EQ(BiffU16(merges[0].Data, 0), 1024);
    // 2 + 1024 * 8 = 8194 bytes, which stays within the 8224 a record may hold.
    EXPECT_EQ(merges[0].Data.size(), 2 + 1024 * 8);
    // The one area left over: rows 0x0400 to 0x0400, that is 1024, and columns 0 to 1.
    EXPECT_EQ(merges[1].Data, QByteArray("\x01\0\x00\x04\x00\x04\0\0\x01\0", 10));
}

// Equal formatting shares one XF and one FONT record wherever it comes
// from; bold is weight 1000, regular 100.
TEST(BiffWriter, FontsAndCellFormatsAreShared)
{
    TvteXLSWorkbook wb;
    // Gives a range the same formatting each time, on either sheet, so that every difference
    // between the resulting XFs comes from the range being merged.
    auto style = [](TvteXLSRange *r) {
        r->Font.Name = QStringLiteral("Times New Roman");
        r->Font.Size = 12;
        r->Font.Style = vtefsBold;
        r->HorizontalAlignment = vtexlHAlignCenter;
        r->Borders[vtexlEdgeLeft].LineStyle = vtelsThin;
        r->SetValue(QStringLiteral("x"));
    };
    style(wb.AddSheet()->GetRangeSp(0, 0, 0, 0));
    TvteXLSWorksheet *second = wb.AddSheet();
    style(second->GetRangeSp(1, 1, 1, 1));
    second->GetRangeSp(2, 2, 2, 2)->SetValue(QStringLiteral("regular"));
    style(second->GetRangeSp(3, 3, 4, 3));
    const auto records = BiffRecordsOf(BiffStreamOf(wb));

    const auto fonts = BiffOnly(records, IdFONT);
    // The four fixed fonts, the bold one and the regular one used for the second text.
    ASSERT_EQ(fonts.size(), 6u);
    // The font size is in twentieths of a point, 12 * 20.
    EXPECT_EQ(BiffU16(fonts[4].Data, 0), 240);
    EXPECT_EQ(BiffU16(fonts[4].Data, 6), 1000);
    // The name is its length 15, the flags byte 1 and 15 characters of two bytes.
    EXPECT_EQ(fonts[4].Data.mid(14), QByteArray("\x0f\x01") + QByteArray(reinterpret_cast<const char *>(u"Times New Roman"), 30));
    EXPECT_EQ(BiffU16(fonts[5].Data, 6), 100);
    EXPECT_EQ(BiffU16(fonts[0].Data, 4), 8) << "window text resolves to black";

    const auto cells = Cells(records);
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0].XF, 21);
    EXPECT_EQ(cells[1].XF, 21);
    EXPECT_EQ(cells[2].XF, 22);
    EXPECT_EQ(cells[3].XF, 23) << "a merged area has its own XF";
    EXPECT_EQ(BiffOnly(records, IdXF).size(), 15u + 6u + 3u);
    const QByteArray xf = BiffOnly(records, IdXF)[21].Data;
    // The font index is 5 although the bold font is the fifth record, since the format leaves
    // index 4 unused. Further on, 22 is centred horizontally and bottom aligned, and 01 00 is the
    // thin left border.
    EXPECT_EQ(xf.toHex(' '), QByteArray("05 00 00 00 01 00 22 00 00 7c 01 00 08 00 00 00 00 00 08 04"));
    EXPECT_EQ(BiffOnly(records, IdXF)[22].Data.mid(4, 6).toHex(' '), QByteArray("01 00 20 00 00 7c"));
    // The sixth font record, again one higher than its place in the list.
    EXPECT_EQ(BiffU16(BiffOnly(records, IdXF)[22].Data, 0), 6);
    // The 0x20 bit marks a merged cell and is what keeps this XF apart from number 21.
    EXPECT_EQ(BiffOnly(records, IdXF)[23].Data.mid(8, 2).toHex(' '), QByteArray("20 7c"));
}

// Formats after the eight fixed ones get codes from 50; a text already
// listed, in any letter case, takes its code.
TEST(BiffWriter, NumberFormatCodes)
{
    const struct {
        QString format;
        int code;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("0.00"), 50},
        {QStringLiteral("#,##0.000"), 51},
        {QStringLiteral("0.00"), 50},
        {QStringLiteral("#,##0.00\"Р.\";\\-#,##0.00\"Р.\""), 7},
        {QStringLiteral("0.0e+00"), 52},
        {QStringLiteral("0.0E+00"), 52},
    };
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *sheet = wb.AddSheet();
    int row = 0;
    for (const auto &c : cases) {
        TvteXLSRange *r = sheet->GetRangeSp(0, row, 0, row);
        ++row;
        r->Format = c.format;
        r->SetValue(1.0);
    }
    const auto records = BiffRecordsOf(BiffStreamOf(wb));
    const auto xfs = BiffOnly(records, IdXF);
    const auto cells = Cells(records);
    ASSERT_EQ(cells.size(), std::size(cases));
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(BiffU16(xfs[size_t(cells[i].XF)].Data, 2), cases[i].code) << cases[i].format.toStdString();
    const auto formats = BiffOnly(records, IdFORMAT);
    // The eight fixed formats and three new ones. The repeated text, the one equal to a fixed
    // format and the one differing only in letter case add no record.
    ASSERT_EQ(formats.size(), 11u);
    const int fixed[] = {5, 6, 7, 8, 42, 41, 44, 43, 50, 51, 52};
    for (size_t i = 0; i < formats.size(); ++i)
        EXPECT_EQ(BiffU16(formats[i].Data, 0), fixed[i]);
    EXPECT_EQ(formats[8].Data.mid(2), QByteArray("\x04\0\x01" "0\0.\0" "0\0" "0\0", 11));
}

TEST(BiffWriter, PageSetupHeaderAndUserName)
{
    TvteXLSWorkbook wb;
    wb.SetUserNameOfExcel(QString(60, QChar('u')));
    TvteXLSWorksheet *sheet = wb.AddSheet();
    TvteXLSPageSetup &ps = sheet->PageSetup();
    ps.LeftMargin = 0.5;
    ps.Orientation = vtexlLandscape;
    ps.LeftHeader = QStringLiteral("Borvina 5.8.5");
    ps.RightHeader = QStringLiteral("Ф.2");
    ps.FirstPageNumber = 3;
    // A footer past the 255 characters the format holds is cut there.
    ps.CenterFooter = QString(300, QChar(u'ж'));
    const auto records = BiffRecordsOf(BiffStreamOf(wb));
    // The limit covers the whole string with its section code, so fewer than 255 of the footer's
    // own characters remain.
    EXPECT_EQ(BiffU16(BiffOnly(records, IdFOOTER)[0].Data, 0), 255);
    // Each section is introduced by its code, and the empty centre section leaves no &C behind.
    const QString header = QStringLiteral("&LBorvina 5.8.5&RФ.2");
    const QByteArray headerData = BiffOnly(records, IdHEADER)[0].Data;
    EXPECT_EQ(BiffU16(headerData, 0), header.size());
    EXPECT_EQ(headerData.mid(2), QByteArray("\x01") + QByteArray(reinterpret_cast<const char *>(header.utf16()), header.size() * 2));
    EXPECT_DOUBLE_EQ(BiffDouble(BiffOnly(records, IdLEFTMARGIN)[0].Data, 0), 0.5);
    const QByteArray setup = BiffOnly(records, IdSETUP)[0].Data;
    ASSERT_EQ(setup.size(), 34);
    EXPECT_EQ(BiffU16(setup, 0), 9);
    EXPECT_EQ(BiffU16(setup, 4), 3);
    // The 0x0080 bit makes the first page number count. Landscape shows as the portrait bit 0x0002
    // being clear.
    EXPECT_EQ(BiffU16(setup, 10), 0x0080) << "landscape, first page not 1";
    const QByteArray access = BiffOnly(records, IdWRITEACCESS)[0].Data;
    ASSERT_EQ(access.size(), 112);
    // Of the 60 characters 54 are kept: two length bytes, one flags byte and 108 bytes of text
    // make 111, and a space fills the record up to its fixed 112.
    EXPECT_EQ(BiffU16(access, 0), 54);
    EXPECT_EQ(access.mid(111), QByteArray(" "));
}

// A workbook past the format's limits is refused before anything is
// written; an earlier file stays whole.
TEST(BiffWriter, LimitsAreCheckedBeforeWriting)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.xls"));
    {
        QFile earlier(file);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // Each case goes just past one limit. The messages name places as a user sees them, so row
    // index 65536 is reported as 65537 and column 2, row 4 as C5. The second case sets no cell at
    // all: asking for the row is enough to be refused.
    const struct {
        const char *what;
        std::function<void(TvteXLSWorksheet &)> fill;
        const char *message;
    } cases[] = {
        {"row 65 537", [](TvteXLSWorksheet &s) { s.GetRangeSp(0, 65536, 0, 65536); }, "65537"},
        {"a height on row 65 537", [](TvteXLSWorksheet &s) { s.GetRow(65536); }, "65537"},
        {"column 257", [](TvteXLSWorksheet &s) { s.GetRangeSp(250, 0, 256, 0); }, "257"},
        {"32 768 characters", [](TvteXLSWorksheet &s) { s.GetRangeSp(2, 4, 2, 4)->SetValue(QString(32768, 'x')); }, "C5"},
        {"no sheet", nullptr, ""},
    };
    for (const auto &c : cases) {
        TvteXLSWorkbook wb;
        // Without a fill function no sheet is added, which is the refused state of the last case.
        if (c.fill)
            c.fill(*wb.AddSheet());
        try {
            wb.SaveAsXLSToFile(file);
            ADD_FAILURE() << c.what << ": saved";
        } catch (const EvteExcelError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.message))) << e.what();
        }
        QFile earlier(file);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("earlier")) << c.what;
    }
    TvteXLSWorkbook ok;
    // The largest values still allowed, all in one cell: column 256, row 65536 and 32767
    // characters.
    ok.AddSheet()->GetRangeSp(255, 65535, 255, 65535)->SetValue(QString(32767, 'x'));
    EXPECT_NO_THROW(ok.SaveAsXLSToFile(file));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("book.xls")}) << "no temporary left";
}

// The folder does not exist, so the save fails on opening the file and not on a limit. It must
// still surface as EvteExcelError with the file's name in the message.
TEST(BiffWriter, FailedSaveNamesTheFile)
{
    TvteXLSWorkbook wb;
    wb.AddSheet();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("missing/book.xls"));
    try {
        wb.SaveAsXLSToFile(file);
        ADD_FAILURE() << "saved";
    } catch (const EvteExcelError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("book.xls"))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(file));
}

// The file is a compound file whose one stream "Workbook" holds the
// records; a save replaces an existing file.
TEST(BiffWriter, SavedFileHoldsTheWorkbookStream)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.xls"));
    // The second round saves over the first one's file, so text left from the first would show.
    for (const char *text : {"first", "second"}) {
        TvteXLSWorkbook wb;
        wb.AddSheet()->GetRangeSp(0, 0, 0, 0)->SetValue(QString::fromLatin1(text));
        wb.SaveAsXLSToFile(file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        TCompoundFileReader reader(f.readAll());
        EXPECT_EQ(reader.StreamNames(), QStringList{QStringLiteral("Workbook")});
        // The workbook is written a second time for this comparison, so the check also demands
        // that saving does not change it and that equal workbooks give equal bytes.
        EXPECT_EQ(reader.Stream(QStringLiteral("Workbook")), BiffStreamOf(wb));
        EXPECT_EQ(ReadSst(BiffRecordsOf(reader.Stream(QStringLiteral("Workbook"))))[0].Text, QString::fromLatin1(text));
    }
}
