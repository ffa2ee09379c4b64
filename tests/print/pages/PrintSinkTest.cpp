// Recorded pages sent to a recording print sink: copies, odd and even
// pages, the page shown and page lists.
#include "FakeDC.h"
#include "uPrintSink.h"

#include <gtest/gtest.h>

TEST(PrintRecordedPages, CopiesRangesAndPageLists)
{
    TMyMetaPage pages;
    for (int i = 1; i <= 5; ++i) {
        pages.NewPage();
        pages.Text(0, 0, 100, 50, QString::number(i), 0);
    }
    struct Case {
        const char *name;
        TPrintChoice choice;
        std::vector<std::vector<int>> jobs;
    } cases[] = {
        {"3 copies odd", {3, 1, 0, {}, false, 1}, {{1, 3, 5}, {1, 3, 5}, {1, 3, 5}}},
        {"even of 1-4", {1, 2, 2, {1, 2, 3, 4}, false, 1}, {{2, 4}}},
        {"page shown", {2, 0, 1, {}, false, 3}, {{3}, {3}}},
        {"odd page shown that is even", {1, 1, 1, {}, false, 4}, {{}}},
        {"list past the end", {2, 0, 2, {6, 9}, false, 1}, {{}, {}}},
        {"no copies", {0, 0, 0, {}, false, 1}, {}},
        // page-by-page printing sends the pages as without it
        {"page by page", {1, 0, 0, {}, true, 1}, {{1, 2, 3, 4, 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingSink sink;
        PrintRecordedPages(pages, c.choice, sink);
        EXPECT_EQ(sink.Jobs, c.jobs);
    }
}
