#pragma once
// A zip package built in memory (libzip), for the .xlsx and .ods writers.

#include <QByteArray>
#include <QString>

#include <vector>

class TvteZipPackage {
public:
    // Entries are written in the order they are added; a stored entry is
    // not compressed (the .ods "mimetype" must be).
    void Add(const QString &name, QByteArray data, bool stored = false);
    // The archive's bytes; raises EvteExcelError when libzip fails.
    QByteArray Bytes() const;

private:
    struct TEntry {
        QString Name;
        QByteArray Data;
        bool Stored;
    };
    std::vector<TEntry> FEntries;
};

// The text without the characters XML 1.0 cannot hold (controls other than
// tab, line feed and carriage return, unpaired surrogates).
QString VteXmlSafe(const QString &text);

class TvteXLSWorkbook;

// Sheet names a spreadsheet program accepts, one per sheet, for every
// format the workbook is written in: the characters
// [ ] : * ? / \ become "_", a name is at most 31 characters, an empty name
// becomes "SheetN", and a name already taken (without regard to case) gets
// " (2)", " (3)", ... at its end.
std::vector<QString> VteSheetNames(const TvteXLSWorkbook &workbook);
// The sheet name quoted for a cell reference: 'name', quotes doubled.
QString VteQuotedSheetName(const QString &name);
// "&L" left "&C" centre "&R" right, each part only when not empty; cut to
// the 255 characters a page header or footer of Excel holds.
inline constexpr qsizetype VteMaxHeaderLength = 255;
QString VteHeaderText(const QString &left, const QString &center, const QString &right);
