#pragma once
// The workbook model of the exports: a workbook of worksheets, each a set of
// non-overlapping cell rectangles ("ranges") with one value and one format,
// plus row heights, column widths and page setup. A range over more than
// one cell is a merged area in the saved file. The whole workbook is built
// in memory and then handed to a writer (vteWriters.h: Excel 97-2003;
// vteXlsxWriter.h, vteOdsWriter.h).
//
// Rows and columns count from 0; a rectangle is left column, top row, right
// column, bottom row, all inclusive.

#include "vteExcelTypes.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

class TvteXLSWorkbook;
class TvteXLSWorksheet;

// A workbook that cannot be built or saved; the text says what and why.
class EvteExcelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TvteRect {
    int Left = -1;
    int Top = -1;
    int Right = -1;
    int Bottom = -1;
    bool operator==(const TvteRect &) const = default;
};

struct TvteXLSFont {
    QString Name = QStringLiteral("Arial");
    int Size = 10; // points
    TvteColor Color = vteclBlack;
    uint8_t Style = 0;   // TvteFontStyle bits
    uint8_t Charset = 1; // default character set
    uint8_t Pitch = 0;   // default pitch

    bool Bold() const { return Style & vtefsBold; }
    bool operator==(const TvteXLSFont &) const = default;
};

struct TvteXLSBorder {
    TvteXLSLineStyleType LineStyle = vtelsNone;
    TvteColor Color = vteclBlack;
};

// Six borders indexed by TvteXLSBorderType.
class TvteXLSBorders {
public:
    TvteXLSBorder &operator[](TvteXLSBorderType type) { return FItems[type]; }
    const TvteXLSBorder &operator[](TvteXLSBorderType type) const { return FItems[type]; }

private:
    TvteXLSBorder FItems[6];
};

class TvteXLSRange {
public:
    TvteXLSRange(const TvteXLSRange &) = delete;
    TvteXLSRange &operator=(const TvteXLSRange &) = delete;

    TvteXLSWorksheet *Worksheet() const { return FWorksheet; }
    const TvteRect &Place() const { return FPlace; }
    bool IsMerged() const { return FPlace.Left != FPlace.Right || FPlace.Top != FPlace.Bottom; }

    // A text keeps its line breaks as single line feeds (every CR LF pair
    // becomes LF); any other value is stored as it is.
    void SetValue(const QVariant &value);
    const QVariant &Value() const { return FValue; }
    // Numbers are the 16- and 32-bit integers, single, double and unsigned
    // byte; every other kind (text, empty, date, boolean, 64-bit integer, ...)
    // is written through its text form.
    TvteCellDataType CellDataType() const;
    // The text form of a value that is not a number.
    QString ValueText() const;

    TvteXLSBorders Borders;
    TvteXLSFont Font;
    TvteXLSHorizontalAlignmentType HorizontalAlignment = vtexlHAlignGeneral;
    TvteXLSVerticalAlignmentType VerticalAlignment = vtexlVAlignBottom;
    bool WrapText = false;
    uint8_t Rotation = 0; // 0-90 upward, 91-180 downward, 255 stacked
    QString Format;       // number format; empty: General
    TvteXLSFillPattern FillPattern = vtefpNone;
    TvteColor ForegroundFillPatternColor = vteclBlack;
    TvteColor BackgroundFillPatternColor = vteclBlack;
    // The writer's working record of this range; meaningful only while a
    // save runs.
    int ExportData = -1;

private:
    friend class TvteXLSWorksheet;
    TvteXLSRange(TvteXLSWorksheet *sheet, const TvteRect &place) : FWorksheet(sheet), FPlace(place) {}

    TvteXLSWorksheet *FWorksheet;
    TvteRect FPlace;
    QVariant FValue;
};

// Twips: 409.5 points.
inline constexpr int VteMaxRowHeight = 8190;

class TvteXLSRow {
public:
    explicit TvteXLSRow(int ind) : FInd(ind) {}
    int Ind() const { return FInd; }
    // Twips (1/20 point); 255 by default.
    int FHeight = 255;
    double ExcelHeight() const { return FHeight / 20.0; }
    // Points; stored × 20, rounded to the nearest integer, halves to even,
    // at most 409.5.
    void SetExcelHeight(double points);

private:
    int FInd;
};

class TvteXLSCol {
public:
    explicit TvteXLSCol(int ind) : FInd(ind) {}
    int Ind() const { return FInd; }
    // 1/256 of the width of the digit zero of the default font; 2048 by
    // default, at most 65280.
    int Width() const { return FWidth; }
    void SetWidth(int width);
    // The width in characters as the spreadsheet shows it.
    double ExcelWidth() const;
    void SetExcelWidth(double characters);

private:
    int FInd;
    int FWidth = 2048;
};

struct TvteXLSPageSetup {
    double LeftMargin = 2.0; // inches
    double RightMargin = 2.0;
    double TopMargin = 2.5;
    double BottomMargin = 2.5;
    double HeaderMargin = 0;
    double FooterMargin = 0;
    QString LeftHeader, CenterHeader, RightHeader;
    QString LeftFooter, CenterFooter, RightFooter;
    TvteXLSOrientationType Orientation = vtexlPortrait;
    TvteXLSPaperSizeType PaperSize = vtexlPaperA4;
    TvteXLSOrderType Order = vtexlDownThenOver;
    int32_t Zoom = 100;
    int32_t FitToPagesTall = 1;
    int32_t FitToPagesWide = 1;
    int32_t FirstPageNumber = 1;
    int32_t Copies = 0;
    bool CenterHorizontally = false;
    bool CenterVertically = false;
    bool BlackAndWhite = false;
    bool Draft = false;
    bool PrintNotes = false;
    bool PrintGridLines = false;
    bool PrintHeaders = false;
};

class TvteXLSWorksheet {
public:
    explicit TvteXLSWorksheet(TvteXLSWorkbook *workbook);
    ~TvteXLSWorksheet();
    TvteXLSWorksheet(const TvteXLSWorksheet &) = delete;
    TvteXLSWorksheet &operator=(const TvteXLSWorksheet &) = delete;

    const QString &Title() const { return FTitle; }
    // Keeps the first 31 characters, trimmed.
    void SetTitle(const QString &title);
    TvteXLSPageSetup &PageSetup() { return FPageSetup; }
    const TvteXLSPageSetup &PageSetup() const { return FPageSetup; }
    TvteXLSWorkbook *Workbook() const { return FWorkbook; }
    // Position in the workbook's list; -1 without workbook.
    int IndexInWorkBook() const;

    // The range that covers exactly the rectangle, made when absent. Every
    // earlier range that shares a cell with the rectangle and is not equal
    // to it is removed whole (references to it become invalid). Raises
    // EvteExcelError for a negative or inverted rectangle.
    TvteXLSRange *GetRangeSp(int left, int top, int right, int bottom);
    int RangesCount() const { return int(FRanges.size()); }
    TvteXLSRange *RangeByIndex(int index) const { return FRanges[size_t(index)].get(); }
    // The ranges that cover the row, ordered by their left column.
    void RangesOfRow(int row, std::vector<TvteXLSRange *> &ranges) const;
    // Height in rows of the tallest range added since the last removal.
    int MaxRangeLength() const { return FMaxRangeLength; }

    // The row (column) of that index, made with the default height (width)
    // when absent; a new one extends the dimensions.
    TvteXLSRow *GetRow(int index);
    TvteXLSCol *GetCol(int index);
    TvteXLSRow *FindRow(int index) const;
    TvteXLSCol *FindCol(int index) const;
    // In the order rows (columns) were first touched.
    int RowsCount() const { return int(FRows.size()); }
    TvteXLSRow *RowByIndex(int index) const { return FRows[size_t(index)].get(); }
    int ColsCount() const { return int(FCols.size()); }
    TvteXLSCol *ColByIndex(int index) const { return FCols[size_t(index)].get(); }

    // Everything placed on the sheet; each side -1 until something extends it.
    const TvteRect &Dimensions() const { return FDimensions; }

    // The row repeated at the top of every printed page (0-based); -1 none.
    // Written by the .xlsx and .ods writers; the Excel 97-2003 writer has no
    // place for it.
    int PrintTitlesRow = -1;

private:
    friend class TvteXLSWorkbook;
    void Extend(int left, int top, int right, int bottom);

    TvteXLSWorkbook *FWorkbook;
    QString FTitle;
    TvteXLSPageSetup FPageSetup;
    std::vector<std::unique_ptr<TvteXLSRange>> FRanges; // sorted by top row, stable
    // The rectangles of FRanges, position for position: the searches run
    // over this compact list instead of visiting every range object.
    std::vector<TvteRect> FPlaces;
    std::vector<std::unique_ptr<TvteXLSRow>> FRows;
    std::vector<std::unique_ptr<TvteXLSCol>> FCols;
    QHash<int, TvteXLSRow *> FRowIndex;
    QHash<int, TvteXLSCol *> FColIndex;
    TvteRect FDimensions;
    int FMaxRangeLength = 0;
};

class TvteXLSWorkbook {
public:
    TvteXLSWorkbook();
    ~TvteXLSWorkbook();
    TvteXLSWorkbook(const TvteXLSWorkbook &) = delete;
    TvteXLSWorkbook &operator=(const TvteXLSWorkbook &) = delete;

    const QString &UserNameOfExcel() const { return FUserNameOfExcel; }
    // Keeps the first 66 characters, trimmed.
    void SetUserNameOfExcel(const QString &name);

    int SheetsCount() const { return int(FSheets.size()); }
    TvteXLSWorksheet *Sheets(int index) const { return FSheets[size_t(index)].get(); }
    // Appended, titled "Sheet" and the smallest free number from the count
    // of sheets plus 1.
    TvteXLSWorksheet *AddSheet();
    void ClearSheets();

    // Saves as an Excel 97-2003 file (TvteExcelWriter). Raises
    // EvteExcelError; a failed save leaves an earlier file as it was.
    void SaveAsXLSToFile(const QString &fileName);

private:
    QString FUserNameOfExcel;
    std::vector<std::unique_ptr<TvteXLSWorksheet>> FSheets;
};
