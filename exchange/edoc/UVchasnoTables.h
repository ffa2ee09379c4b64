#pragma once
// The service's codes that the windows name: document categories (the
// code is the row's index and the value sent), the signing orders, and the
// document states, each with its Russian and Ukrainian text.

#include <QString>

struct TVchasnoNamedCode {
    int Code;
    const char *Uk;
    const char *Ru;
};

inline constexpr int CategoryDocCount = 18;
extern const TVchasnoNamedCode CategoryDocAr[CategoryDocCount];
// Row 0 signs first at the sender's side ("owner"), row 1 at the
// counterparty's ("recipient").
inline constexpr int SignOrderCount = 2;
extern const TVchasnoNamedCode SignOrderAr[SignOrderCount];
inline constexpr int DocStatusCount = 9;
extern const TVchasnoNamedCode DocStatusAr[DocStatusCount];

// The row of a code; -1 when absent.
int DocStatusSearch(int code);
int CategoryDocSearch(int code);
// A row's text in a language: 1 Ukrainian, otherwise Russian.
QString VchasnoCodeText(const TVchasnoNamedCode &row, int lang);
// The text of a status or category code in the language; empty for a code
// not in the table.
QString DocStatusText(int code, int lang);
QString CategoryDocText(int code, int lang);
