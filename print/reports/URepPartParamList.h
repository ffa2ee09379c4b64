#pragma once
// The report parts of a report window: one per document of a batch (or the
// single document shown), each a run of the window's prepared pages. A
// workbook export writes one worksheet per part, named after its document,
// with the document's code in the page header.

#include <QString>

#include <vector>

struct TReportPartInfo {
    // The right part of the sheet's page header.
    QString RHeader;
    // The printed page number of the part's first page.
    int FirstPageNumber = 1;
    // The part's first page among the window's prepared pages, from 1.
    int StartPageNumber = 1;
    int PageCount = 0;
    // The sheet row (from 1) repeated on every printed page; -1 none.
    int PrintTitlesLine = -1;
    // The sheet name.
    QString ListName;
};

class TRepPartParamList {
public:
    void AddReport(const QString &header, const QString &listName, int firstPageNumber, int startPage, int pageCount);
    void ClearList();
    int Count() const { return int(FParts.size()); }
    bool Has(int index) const { return index >= 0 && index < Count(); }
    TReportPartInfo &Part(int index) { return FParts.at(size_t(index)); }
    const TReportPartInfo &Part(int index) const { return FParts.at(size_t(index)); }
    // Moves the last part to the front (contents pages put before the rest).
    void MoveLastToFront();

    // -1 (or "") for an index outside the list.
    int GetStartPageNumber(int index) const;
    int GetPrintTitlesLine(int index) const;
    QString GetRHeader(int index) const;
    QString GetListName(int index) const;
    QString GetCurentListName() const { return GetListName(CurentPart); }
    // Stored only for an index inside the list.
    void SetPrintTitlesLine(int index, int row);
    void SetPageCount(int index, int count);
    // The last part whose last page is the prepared page (from 0); -1 when
    // the page ends no part.
    int LastPartPage(int page) const;

    // The part being written; -1 outside a workbook export.
    int CurentPart = -1;

private:
    std::vector<TReportPartInfo> FParts;
};
