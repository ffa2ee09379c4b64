#pragma once
// What the export branches share while they fill their one sheet: ranges
// with values, the two style forms, row heights, the running row, and the
// closing blocks (signatures, seal and date places) that every form ends
// with.

#include "UfmConvExcel.h"

#include "vteExcel.h"

#include "UClassPrint.h"

#include <QVariant>

#include <initializer_list>
#include <memory>

class TConvExcelSheet {
public:
    explicit TConvExcelSheet(TConvExcelContext &ctx);

    TConvExcelContext &Ctx;
    std::unique_ptr<TvteXLSWorkbook> Workbook;
    TvteXLSWorksheet *Sheet = nullptr;
    // The running row.
    int Row = 0;

    // The range of the rectangle (columns left-right, rows top-bottom).
    TvteXLSRange *At(int left, int top, int right, int bottom) { return Sheet->GetRangeSp(left, top, right, bottom); }
    TvteXLSRange *At(int col, int row) { return At(col, row, col, row); }
    // The range with the value set; an invalid value sets none.
    TvteXLSRange *Put(int left, int top, int right, int bottom, const QVariant &value);
    TvteXLSRange *Put(int col, int row, const QVariant &value) { return Put(col, row, col, row, value); }

    // The first style form (style code, border code) and the second
    // (horizontal, vertical, font code, size, framed).
    TvteXLSRange *S(TvteXLSRange *range, int style, int border);
    static TvteXLSRange *S(TvteXLSRange *range, int horizontal, int vertical, int font, int size, bool framed);
    static TvteXLSRange *WrapOff(TvteXLSRange *range);
    static TvteXLSRange *BottomEdge(TvteXLSRange *range);

    void Widths(std::initializer_list<double> characters);
    void Height(int row, double points);
    double HeightOf(int row);

    // Every signature line of the print options that is printed: height 18,
    // the position, the line and the name placed by `place` (row, position,
    // name), the running row one down after each.
    template <class Place>
    void Signatures(Place place);
    // The seal places one row below the running row and the date lines two
    // rows below that (the form decides the columns through `seal` and
    // `date`: row, left text, right text).
    template <class Seal, class Date>
    void SealAndDate(Seal seal, Date date);
};

// "#" becomes a line break, as in every printed name.
QString ConvExcelLines(const QString &text);
// The grand total's text: caption, the amount in the mask, " (", the amount
// in words in lower case, ")".
QString ConvExcelTotalInWords(const TConvExcelContext &ctx, const QString &caption, const QString &amount,
                              double words);
// The seal and date texts: with the customer's seal both places, else only
// the left ones.
struct TConvExcelSeal {
    QString LeftSeal, RightSeal, LeftDate, RightDate;
};
TConvExcelSeal ConvExcelSealTexts(bool customerSeal);

template <class Place>
void TConvExcelSheet::Signatures(Place place)
{
    if (!Ctx.PrintOpt || !Ctx.PrintOpt->Podpis)
        return;
    const TCollPodpis &signs = *Ctx.PrintOpt->Podpis;
    const int L = Ctx.ProjLang == 1 ? 1 : 0;
    for (int i = 0; i < signs.Count(); ++i) {
        const TPodpis *sign = signs.Item(i);
        if (!sign || !sign->IsPrint)
            continue;
        Height(Row, 18);
        place(Row, sign->Dolg[L], sign->Name[L]);
        ++Row;
    }
}

template <class Seal, class Date>
void TConvExcelSheet::SealAndDate(Seal seal, Date date)
{
    const TConvExcelSeal texts = ConvExcelSealTexts(Ctx.PrintOpt && Ctx.PrintOpt->IsPrintMPZakazchik);
    ++Row;
    seal(Row, texts.LeftSeal, texts.RightSeal);
    Row += 2;
    date(Row, texts.LeftDate, texts.RightDate);
}

// The contract-price coefficient of the current estimate and the estimate's
// total with it, two rows over five columns, when the coefficient is not 1;
// amounts in the branch's mask.
void PrintKoeffDC(TConvExcelSheet &x, const QString &mask);

class TSmetaDocumentExpertiza;
// The expertise calculation into the sheet of a workbook the entry made.
void SmetaExpertizaExcel(TConvExcelContext &ctx, TSmetaDocumentExpertiza &smeta, TConvExcelSheet &x);
