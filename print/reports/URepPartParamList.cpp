/*
 * Holds the parts in the order of adding, except where the last one is moved to the front; page
 * numbers are stored as given and not worked out here.
 */
#include "URepPartParamList.h"

void TRepPartParamList::AddReport(const QString &header, const QString &listName, int firstPageNumber, int startPage,
                                  int pageCount)
{
    TReportPartInfo part;
    part.RHeader = header;
    part.ListName = listName;
    part.FirstPageNumber = firstPageNumber;
    part.StartPageNumber = startPage;
    part.PageCount = pageCount;
    FParts.push_back(part);
}

void TRepPartParamList::ClearList() { FParts.clear(); }

void TRepPartParamList::MoveLastToFront()
{
    // Only the order of the parts changes below; the start pages stored in them stay as they were.
    if (FParts.size() < 2)
        return;
    TReportPartInfo last = FParts.back();
    FParts.pop_back();
    FParts.insert(FParts.begin(), last);
}

int TRepPartParamList::GetStartPageNumber(int index) const { return Has(index) ? Part(index).StartPageNumber : -1; }
int TRepPartParamList::GetPrintTitlesLine(int index) const { return Has(index) ? Part(index).PrintTitlesLine : -1; }
QString TRepPartParamList::GetRHeader(int index) const { return Has(index) ? Part(index).RHeader : QString(); }
QString TRepPartParamList::GetListName(int index) const { return Has(index) ? Part(index).ListName : QString(); }

void TRepPartParamList::SetPrintTitlesLine(int index, int row)
{
    if (Has(index))
        Part(index).PrintTitlesLine = row;
}

void TRepPartParamList::SetPageCount(int index, int count)
{
    if (Has(index))
        Part(index).PageCount = count;
}

int TRepPartParamList::LastPartPage(int page) const
{
    // Starts count from 1 and page from 0, so a part ends at start + count - 2: start 3 with 2
    // pages ends at page 3. The loop goes on after a match, so a later one wins.
    int found = -1;
    for (int i = 0; i < Count(); ++i)
        if (Part(i).StartPageNumber + Part(i).PageCount == page + 2)
            found = i;
    return found;
}
