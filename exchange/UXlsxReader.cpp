/*
 * Turns an .xlsx package into plain tables of cell texts. The file is opened as a zip, the shared
 * strings are loaded first, then the relationships and the workbook part, which together lead from
 * each listed sheet to its worksheet part. Cells are placed by their references into rows grown on
 * demand, and the growth of all sheets draws on one budget. A part, row, column or sheet target
 * that is refused raises EXlsxRead, so a partial list of sheets is not returned.
 */
#include "UXlsxReader.h"

#include <pugixml.hpp>

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A workbook part larger than this is refused.
constexpr zip_uint64_t XlsxMaxPartBytes = 256ull * 1024 * 1024;

// Rows and cells a workbook may spread over, per byte of its file and at
// least: an empty cell before a far one costs as much as a written one, so
// a few bytes naming row 1 048 576 would otherwise take gigabytes.
constexpr qint64 XlsxSlotsPerFileByte = 16;
// The floor is 1 048 576 slots. A file of 10 000 bytes would earn only 160 000 and gets the floor;
// above 65 536 bytes the size rule takes over.
constexpr qint64 XlsxMinSlots = 1 << 20;

// The archive is only read, so it is discarded rather than closed with a write-back, also when an
// exception unwinds.
struct TXlsxZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using TXlsxZip = std::unique_ptr<zip_t, TXlsxZipCloser>;

// A part of the package; empty (and `found` false) when missing.
QByteArray XlsxPart(zip_t *zip, const QString &name, bool *found = nullptr)
{
    QByteArray path = name.toUtf8();
    if (path.startsWith('/'))
        path.remove(0, 1);
    zip_stat_t st;
    zip_stat_init(&st);
    // An entry whose size is unknown counts as missing, because the buffer below is allocated from
    // that size.
    if (zip_stat(zip, path.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        if (found)
            *found = false;
        return QByteArray();
    }
    // The declared unpacked size is tested before the allocation, so a small archive cannot demand
    // gigabytes.
    if (st.size > XlsxMaxPartBytes)
        throw EXlsxRead("workbook part too large: " + path.toStdString());
    zip_file_t *f = zip_fopen(zip, path.constData(), 0);
    if (!f)
        throw EXlsxRead("workbook part unreadable: " + path.toStdString());
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    // The buffer starts uninitialized: after a short read its tail would pass for content.
    if (n < 0 || zip_uint64_t(n) != st.size)
        throw EXlsxRead("workbook part unreadable: " + path.toStdString());
    if (found)
        *found = true;
    return data;
}

// A required part that is missing arrives here as empty data, which has no document element, so it
// is reported as not parsing.
void XlsxParse(pugi::xml_document &doc, const QByteArray &data, const char *what)
{
    if (!doc.load_buffer(data.constData(), size_t(data.size())))
        throw EXlsxRead(std::string("workbook part does not parse: ") + what);
}

// Text of a string item: its "t" or the "t" of its runs.
QString XlsxItemText(const pugi::xml_node &si)
{
    if (pugi::xml_node t = si.child("t"))
        return QString::fromUtf8(t.text().get());
    QString text;
    // Formatted text is split into runs: "ab" and "cd" give "abcd".
    for (const pugi::xml_node &r : si.children("r"))
        text += QString::fromUtf8(r.child("t").text().get());
    return text;
}

// Zero-based column of a reference such as "AB12"; -1 when none.
int XlsxColumn(const char *ref)
{
    // Letters are base-26 digits from 1 to 26: "AB" gives 1 * 26 + 2 = 28, so index 27. The limit
    // is tested inside the loop so that a long run of letters cannot overflow.
    int column = 0;
    bool any = false;
    for (; *ref >= 'A' && *ref <= 'Z'; ++ref) {
        column = column * 26 + (*ref - 'A' + 1);
        any = true;
        if (column > 16384)
            return -1;
    }
    return any ? column - 1 : -1;
}

// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml"; a target with a leading slash
// already counts from the package root.
QString XlsxTarget(const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

QString TXlsxSheet::Cell(int row, int column) const
{
    if (row < 0 || row >= int(Rows.size()))
        return QString();
    return Rows[size_t(row)].value(column);
}

std::vector<TXlsxSheet> ReadXlsxWorkbook(const QString &fileName)
{
    int error = 0;
    TXlsxZip zip(zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error));
    if (!zip)
        throw EXlsxRead("not a workbook: " + fileName.toStdString());

    QStringList shared;
    bool found = false;
    const QByteArray sharedBytes = XlsxPart(zip.get(), QStringLiteral("xl/sharedStrings.xml"), &found);
    // A workbook without shared strings may lack this part. Empty items are kept, since cells
    // refer to strings by position.
    if (found) {
        pugi::xml_document doc;
        XlsxParse(doc, sharedBytes, "sharedStrings.xml");
        for (const pugi::xml_node &si : doc.child("sst").children("si"))
            shared << XlsxItemText(si);
    }

    pugi::xml_document rels;
    XlsxParse(rels, XlsxPart(zip.get(), QStringLiteral("xl/_rels/workbook.xml.rels")), "workbook.xml.rels");
    pugi::xml_document book;
    XlsxParse(book, XlsxPart(zip.get(), QStringLiteral("xl/workbook.xml")), "workbook.xml");

    qint64 slotsLeft = std::max(XlsxMinSlots, XlsxSlotsPerFileByte * QFileInfo(fileName).size());
    // Called before each resize, so memory is not taken for slots the budget cannot cover.
    auto spend = [&slotsLeft](qint64 count) {
        slotsLeft -= count;
        if (slotsLeft < 0)
            throw EXlsxRead("workbook spreads over more cells than its size holds");
    };
    QSet<QString> targets;
    std::vector<TXlsxSheet> sheets;
    for (const pugi::xml_node &s : book.child("workbook").child("sheets").children("sheet")) {
        const char *rid = s.attribute("r:id").value();
        QString target;
        for (const pugi::xml_node &r : rels.child("Relationships").children("Relationship"))
            if (std::strcmp(r.attribute("Id").value(), rid) == 0)
                target = XlsxTarget(QString::fromUtf8(r.attribute("Target").value()));
        if (target.isEmpty())
            throw EXlsxRead("sheet without its part");
        if (targets.contains(target))
            throw EXlsxRead("two sheets of one part");
        targets.insert(target);
        pugi::xml_document doc;
        XlsxParse(doc, XlsxPart(zip.get(), target), "worksheet");
        TXlsxSheet sheet;
        sheet.Name = QString::fromUtf8(s.attribute("name").value());
        int nextRow = 0;
        for (const pugi::xml_node &row : doc.child("worksheet").child("sheetData").children("row")) {
            // The row number is optional: a row without one follows the previous row, so after row
            // 5 (index 4) it gets index 5.
            const int r = row.attribute("r") ? row.attribute("r").as_int() - 1 : nextRow;
            if (r < 0 || r > 1048575)
                throw EXlsxRead("row out of range");
            nextRow = r + 1;
            if (int(sheet.Rows.size()) <= r) {
                spend(r + 1 - qint64(sheet.Rows.size()));
                sheet.Rows.resize(size_t(r) + 1);
            }
            QStringList &cells = sheet.Rows[size_t(r)];
            int nextColumn = 0;
            for (const pugi::xml_node &c : row.children("c")) {
                const int column = c.attribute("r") ? XlsxColumn(c.attribute("r").value()) : nextColumn;
                if (column < 0)
                    throw EXlsxRead("cell out of range");
                nextColumn = column + 1;
                const char *type = c.attribute("t").value();
                QString text;
                if (std::strcmp(type, "s") == 0) {
                    // A missing or out-of-range index gives an empty text, not an error.
                    const int index = c.child("v").text().as_int(-1);
                    text = shared.value(index);
                } else if (std::strcmp(type, "inlineStr") == 0) {
                    text = XlsxItemText(c.child("is"));
                } else {
                    text = QString::fromUtf8(c.child("v").text().get());
                }
                if (cells.size() <= column) {
                    // Only the growth is paid for: a cell in column D of a row holding one cell
                    // costs 3.
                    spend(column + 1 - cells.size());
                    cells.resize(column + 1);
                }
                cells[column] = text;
            }
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}
