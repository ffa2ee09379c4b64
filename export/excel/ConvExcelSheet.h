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

// The height of a row that holds a label and a value side by side: the
// row's height times the larger count of lines the two take in their widths
// (characters), plus 9.
double ConvExcelLabelRowHeight(double current, const QString &label, const QString &value, int labelWidth,
                               int valueWidth);
// The rounded sum of the widths of the columns from `first` to `last`, in
// characters.
int ConvExcelWidthOf(TvteXLSWorksheet &sheet, int first, int last);
// A formula of an additional-cost line as printed: "#" becomes a blank,
// trimmed.
QString ConvExcelFormula(const QString &formulaDig);

// The title phrases of the estimates by labour and of the automation
// estimate: the appendix caption, the title before the number, the kind of
// works, the contractor's and the customer's labels. A contract price has
// neither appendix nor kind of works.
struct TConvExcelTitles {
    QString Appendix, Title, Works, Contractor, Customer;
};
// What differs between those forms: the kind of works (Russian,
// Ukrainian) and the Ukrainian customer's label of a contract price.
struct TConvExcelTitleForm {
    QString Works[2];
    QString ContractCustomerUa;
};
extern const TConvExcelTitleForm ConvExcelTitleFormLabour;
extern const TConvExcelTitleForm ConvExcelTitleFormASUTP;
TConvExcelTitles ConvExcelTitlePhrases(const TConvExcelContext &ctx, const TConvExcelTitleForm &form, bool dogovor);
// The form's title (row 1) and the order (row 3) in the last column, the
// appendix and the project's appendix text in row 2; none of them for a
// contract price. Answers the row the heading starts at: 6, or 3 for a
// contract price.
int ConvExcelFormRows(TConvExcelSheet &x, const TConvExcelTitles &titles, bool dogovor, const QString &formTitle,
                      int lastCol);
// The heading over the columns: in row r the title and the estimate's
// number (height 24), in row r + 1 the kind of works (height 18).
void ConvExcelHeading(TConvExcelSheet &x, int r, const TConvExcelTitles &titles, const QString &num, int lastCol);
// The object, contractor and customer rows under the heading of the forms
// in the shape of 2-П, from row `first` on: the label over columns 0-1 and
// its value over columns 2-4 (bold or not), each row as tall as the longer
// of the two needs.
struct TConvExcelLabelRow {
    QString Label, Value;
    bool Bold = false;
    bool LabelWrap = true;
};
void ConvExcelLabelRows(TConvExcelSheet &x, int first, std::initializer_list<TConvExcelLabelRow> rows);
// The object caption of those forms.
QString ConvExcelObjectCaption(const TConvExcelContext &ctx);
// A contractor's or customer's name as those forms print it: a blank one
// as a line to fill in by hand, "#" as line breaks.
QString ConvExcelNameOrLine(const QString &name);
// The caption row of their five-column table and the column numbers under
// it; `cost` is the caption of the amounts' column.
void ConvExcelFiveColumnHead(TConvExcelSheet &x, const QString &cost);

// The caption of a project's additional-cost line: the line that carries
// the document's sum reads as the total by contract price when the
// document is one.
QString ConvExcelProjectDopZatName(const TConvExcelContext &ctx, const TDopZatrati &dz, bool dogovor);

// The additional-cost rows under the table of the forms in the shape of
// 2-П, from the running row on: the estimate's own lines (those of no value
// that carry a variable's name left out) with their basis, then the
// project's lines counted in the local estimates. Amounts in `mask`, in
// thousands when `thousands`; `trimmed`: the names and the basis of the
// estimate's lines as trimmed text.
void ConvExcelDopZatRows(TConvExcelSheet &x, const TSmetaDocument &smeta, const QString &mask, bool thousands,
                         bool trimmed, bool dogovor);

// The closing of the forms in the shape of 2-П: one row below the running
// row the grand total in words (under the contract price's caption, or else
// `estimateCaption`; the project's total in `mask`), two rows lower the
// signatures (position in column 1, a line in column 2, the name in column
// 3), then the seal places and the date lines, the left ones over the
// columns `leftCol` and `leftCol` + 1, the right ones over columns 3-4, all
// 24 points high. The date lines wrap in the style of the
// seal places, or with `plainDates` do not wrap and the right one is in the
// plain text style.
void ConvExcel2PClosing(TConvExcelSheet &x, bool dogovor, const QString &estimateCaption, const QString &mask,
                        int leftCol, bool plainDates);

// The contract-price coefficient of the current estimate and the estimate's
// total with it, two rows over five columns, when the coefficient is not 1;
// amounts in the branch's mask.
void PrintKoeffDC(TConvExcelSheet &x, const QString &mask);

class TSmetaDocumentExpertiza;
// The expertise calculation into the sheet of a workbook the entry made.
void SmetaExpertizaExcel(TConvExcelContext &ctx, TSmetaDocumentExpertiza &smeta, TConvExcelSheet &x);
