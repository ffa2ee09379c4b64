/*
 * Keeps a workbook in memory as sheets that own their ranges, rows and columns, until a writer
 * saves it. A sheet holds its ranges in two parallel lists sorted by top row, one of objects and
 * one of bare rectangles, and the height of the tallest range limits how far back a search by row
 * has to start. Requesting a range both creates it and clears what it overlaps, so a range pointer
 * lasts at most until a different, overlapping rectangle is requested, while row and column
 * pointers last as long as the sheet. Sizes are kept as integers.
 */
#include "vteExcel.h"

#include "vteWriters.h"

#include "Translation.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

int VteRoundEven(double value)
{
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 becomes 2 and
    // 3.5 becomes 4.
    return int(std::nearbyint(value));
}

} // namespace

// TvteXLSRange

void TvteXLSRange::SetValue(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        QString text = value.toString();
        // Only CR LF pairs are changed; a lone CR stays in the text.
        if (text.contains(QChar('\r')))
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        FValue = text;
    } else {
        FValue = value;
    }
}

TvteCellDataType TvteXLSRange::CellDataType() const
{
    switch (FValue.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        return vtecdtNumber;
    default:
        return vtecdtString;
    }
}

QString TvteXLSRange::ValueText() const
{
    switch (FValue.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::Bool:
        return FValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return FValue.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime:
        return FValue.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    default:
        return FValue.toString();
    }
}

// TvteXLSRow, TvteXLSCol

void TvteXLSRow::SetExcelHeight(double points)
{
    // 409.5 points is the tallest row the spreadsheet programs keep.
    FHeight = std::clamp(VteRoundEven(points * 20), 0, VteMaxRowHeight);
}

void TvteXLSCol::SetWidth(int width)
{
    FWidth = std::clamp(width, 0, 65280);
}

double TvteXLSCol::ExcelWidth() const
{
    // 438 is one character, 256 + 182, where both formulas give 1. The default 2048 reads as (2048
    // - 182) / 256, about 7.29.
    return FWidth < 438 ? FWidth / 438.0 : (FWidth - 182) / 256.0;
}

void TvteXLSCol::SetExcelWidth(double characters)
{
    // Written as a negation so that NaN also ends up as width 0.
    if (!(characters > 0)) {
        SetWidth(0);
        return;
    }
    const double width = characters >= 1 ? std::nearbyint(characters * 256) + 182 : std::nearbyint(characters * 438);
    // The cap is applied before the cast, because converting a double beyond the range of int is
    // undefined.
    SetWidth(width > 65280 ? 65280 : int(width));
}

// TvteXLSWorksheet

TvteXLSWorksheet::TvteXLSWorksheet(TvteXLSWorkbook *workbook) : FWorkbook(workbook) {}

TvteXLSWorksheet::~TvteXLSWorksheet() = default;

void TvteXLSWorksheet::SetTitle(const QString &title)
{
    FTitle = title.left(31).trimmed();
}

int TvteXLSWorksheet::IndexInWorkBook() const
{
    if (!FWorkbook)
        return -1;
    for (int i = 0; i < FWorkbook->SheetsCount(); ++i)
        if (FWorkbook->Sheets(i) == this)
            return i;
    return -1;
}

// A side passed as -1 is left alone, which lets GetRow extend only top and bottom. The bounds only
// grow; removing a range does not shrink them.
void TvteXLSWorksheet::Extend(int left, int top, int right, int bottom)
{
    if (left >= 0 && (FDimensions.Left < 0 || left < FDimensions.Left))
        FDimensions.Left = left;
    if (top >= 0 && (FDimensions.Top < 0 || top < FDimensions.Top))
        FDimensions.Top = top;
    if (right >= 0 && right > FDimensions.Right)
        FDimensions.Right = right;
    if (bottom >= 0 && bottom > FDimensions.Bottom)
        FDimensions.Bottom = bottom;
}

TvteXLSRange *TvteXLSWorksheet::GetRangeSp(int left, int top, int right, int bottom)
{
    if (left < 0 || top < 0 || right < left || bottom < top)
        throw EvteExcelError(Tr(QStringLiteral("Неверная область ячеек: столбцы %1-%2, строки %3-%4"))
                                 .arg(left)
                                 .arg(right)
                                 .arg(top)
                                 .arg(bottom)
                                 .toStdString());
    const TvteRect want{left, top, right, bottom};
    // No range before this position reaches row `top`: none is taller than
    // FMaxRangeLength rows.
    const int from = top - FMaxRangeLength + 1;
    // With the tallest range at 3 rows and top at 10, the search starts at row 8: a range starting
    // at 7 ends at row 9 at the latest.
    size_t pos = size_t(std::lower_bound(FPlaces.begin(), FPlaces.end(), from,
                                         [](const TvteRect &p, int row) { return p.Top < row; }) -
                        FPlaces.begin());
    TvteXLSRange *found = nullptr;
    bool removed = false;
    size_t insertAt = pos;
    while (pos < FPlaces.size() && FPlaces[pos].Top <= bottom) {
        // A copy, since the erase below would invalidate a reference into the list.
        const TvteRect p = FPlaces[pos];
        if (p == want) {
            found = FRanges[pos].get();
        } else if (p.Left <= right && left <= p.Right && p.Top <= bottom && top <= p.Bottom) {
            // Both lists lose the same position to stay parallel, and pos is not advanced because
            // the next range has moved into it.
            FRanges.erase(FRanges.begin() + std::ptrdiff_t(pos));
            FPlaces.erase(FPlaces.begin() + std::ptrdiff_t(pos));
            removed = true;
            continue;
        }
        ++pos;
        // Keeps the new range behind those with the same or a smaller top row, so the lists stay
        // sorted for lower_bound.
        if (p.Top <= top)
            insertAt = pos;
    }
    if (!found) {
        auto range = std::unique_ptr<TvteXLSRange>(new TvteXLSRange(this, want));
        found = range.get();
        const size_t at = std::min(insertAt, FRanges.size());
        FRanges.insert(FRanges.begin() + std::ptrdiff_t(at), std::move(range));
        FPlaces.insert(FPlaces.begin() + std::ptrdiff_t(at), want);
    }
    if (removed) {
        // The tallest range may be among the removed ones, so the height is measured again; the
        // new rectangle is already in the list.
        FMaxRangeLength = 1;
        for (const TvteRect &p : FPlaces)
            FMaxRangeLength = std::max(FMaxRangeLength, p.Bottom - p.Top + 1);
    } else {
        FMaxRangeLength = std::max(FMaxRangeLength, bottom - top + 1);
    }
    Extend(left, top, right, bottom);
    return found;
}

void TvteXLSWorksheet::RangesOfRow(int row, std::vector<TvteXLSRange *> &ranges) const
{
    ranges.clear();
    const int from = row - FMaxRangeLength + 1;
    size_t pos = size_t(std::lower_bound(FPlaces.begin(), FPlaces.end(), from,
                                         [](const TvteRect &p, int top) { return p.Top < top; }) -
                        FPlaces.begin());
    for (; pos < FPlaces.size() && FPlaces[pos].Top <= row; ++pos)
        if (FPlaces[pos].Bottom >= row)
            ranges.push_back(FRanges[pos].get());
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const TvteXLSRange *a, const TvteXLSRange *b) { return a->FPlace.Left < b->FPlace.Left; });
}

TvteXLSRow *TvteXLSWorksheet::GetRow(int index)
{
    if (TvteXLSRow *row = FindRow(index))
        return row;
    FRows.push_back(std::make_unique<TvteXLSRow>(index));
    // The index may hold raw pointers because the objects live behind unique_ptr and do not move
    // when the vector grows.
    FRowIndex.insert(index, FRows.back().get());
    Extend(-1, index, -1, index);
    return FRows.back().get();
}

TvteXLSCol *TvteXLSWorksheet::GetCol(int index)
{
    if (TvteXLSCol *col = FindCol(index))
        return col;
    FCols.push_back(std::make_unique<TvteXLSCol>(index));
    FColIndex.insert(index, FCols.back().get());
    Extend(index, -1, index, -1);
    return FCols.back().get();
}

TvteXLSRow *TvteXLSWorksheet::FindRow(int index) const
{
    return FRowIndex.value(index, nullptr);
}

TvteXLSCol *TvteXLSWorksheet::FindCol(int index) const
{
    return FColIndex.value(index, nullptr);
}

// TvteXLSWorkbook

TvteXLSWorkbook::TvteXLSWorkbook() : FUserNameOfExcel(QStringLiteral("Morvela")) {}

TvteXLSWorkbook::~TvteXLSWorkbook() = default;

void TvteXLSWorkbook::SetUserNameOfExcel(const QString &name)
{
    FUserNameOfExcel = name.left(66).trimmed();
}

TvteXLSWorksheet *TvteXLSWorkbook::AddSheet()
{
    // If the only sheet is titled "sheet2", the count starts at 2, finds it taken regardless of
    // case and settles on Sheet3.
    int n = SheetsCount() + 1;
    auto taken = [this](const QString &title) {
        for (const auto &s : FSheets)
            if (s->Title().compare(title, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    while (taken(QStringLiteral("Sheet%1").arg(n)))
        ++n;
    FSheets.push_back(std::make_unique<TvteXLSWorksheet>(this));
    FSheets.back()->FTitle = QStringLiteral("Sheet%1").arg(n);
    return FSheets.back().get();
}

void TvteXLSWorkbook::ClearSheets()
{
    // Destroys the sheets with all their ranges, so every pointer obtained from them becomes
    // invalid.
    FSheets.clear();
}

void TvteXLSWorkbook::SaveAsXLSToFile(const QString &fileName)
{
    TvteExcelWriter writer;
    writer.Save(*this, fileName);
}
