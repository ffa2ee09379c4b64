#pragma once
// Sending recorded pages to a printer: what the user chose in the print
// dialog, the device that receives the jobs and pages (the printer, or a
// recorder in tests), and the selection of the pages of every copy.

#include "UfmPrint.h"
#include "uPrPage.h"

class IPrintDC;

// The print dialog's choice.
struct TPrintChoice {
    // Copies; each is one print job of the chosen pages in ascending order.
    int Copies = 1;
    // 0 all pages, 1 odd, 2 even.
    int Diapason = 0;
    // 0 all, 1 the page shown, 2 the page list.
    int Pages = 0;
    // The page list (numbers from 1).
    TArrInt Nums;
    // "Постраничная печать": prints the same pages.
    bool PageByPage = false;
    // The page shown in the preview, numbered from 1.
    int CurrentPage = 1;
};

// Where the pages go: a job holds pages; each page is drawn on the context
// BeginPage returns until EndPage.
class IPrintSink {
public:
    virtual ~IPrintSink() = default;
    virtual void BeginJob() = 0;
    virtual IPrintDC &BeginPage() = 0;
    virtual void EndPage() = 0;
    virtual void EndJob() = 0;
};

// The value occurs in the array.
bool ValInArr(const TArrInt &arr, int32_t value);
// Page number n (from 1) passes the range and the page test of the choice.
bool PageChosen(const TPrintChoice &choice, int32_t n);
// One job per copy (none for a count of 0 or less), each replaying the
// chosen pages at scale 1 in ascending order; a choice naming no recorded
// page still opens and closes every job.
void PrintRecordedPages(const TMyMetaPage &pages, const TPrintChoice &choice, IPrintSink &sink);
