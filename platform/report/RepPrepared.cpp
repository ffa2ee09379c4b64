/*
 * Looks up, joins and reorders prepared pages, and refreshes a memo's Lines when its text changes,
 * since painting reads Lines and not Text.
 */
#include "RepPrepared.h"

#include "RepMeasure.h"

#include <algorithm>
#include <iterator>

// The first match in band order wins, ignoring case; the pointer leads into the band's own vector.
TReportObject *TPreparedPage::FindObject(const QString &name)
{
    for (TPreparedBand &band : Bands)
        for (TReportObject &object : band.Objects)
            if (object.Name.compare(name, Qt::CaseInsensitive) == 0)
                return &object;
    return nullptr;
}

TPreparedPages::TPreparedPages() = default;
TPreparedPages::~TPreparedPages() = default;

void TPreparedPages::AppendFrom(const TPreparedPages &other)
{
    // Inserting a vector's own range into itself is not allowed, hence the copy.
    if (&other == this) {
        const std::vector<TPreparedPage> copy = FPages;
        FPages.insert(FPages.end(), copy.begin(), copy.end());
        return;
    }
    FPages.insert(FPages.end(), other.FPages.begin(), other.FPages.end());
}

void TPreparedPages::MoveToFront(int first, int count)
{
    const int total = Count();
    first = std::clamp(first, 0, total);
    count = std::clamp(count, 0, total - first);
    // With five pages, first 3 and count 4, count becomes 2 and the order 3 4 0 1 2.
    std::rotate(FPages.begin(), FPages.begin() + first, FPages.begin() + first + count);
}

void TPreparedPages::SetMemoText(TReportObject &memo, const QString &text) const
{
    memo.Text = text;
    if (!memo.IsMemo())
        return;
    if (FMeasurer)
        memo.Lines = WrapText(*FMeasurer, memo.Font, text, memo.Width - 2 * memo.GapX, memo.WordWrap);
    else
        memo.Lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
