/*
 * Provides the cell-writing helpers for estimate sheets and the blocks that several printed forms
 * share: titles, label rows, table head, additional costs and closing. A cell is normally written
 * with Put, styled with S and then adjusted with WrapOff or BottomEdge; each returns the range, so
 * the calls nest. The table head, cost rows and closing write at x.Row and move it on, while the
 * heading and label blocks take explicit row numbers and leave it alone. Column widths have to be
 * set before label rows are written, because their heights are worked out from them.
 */
#include "ConvExcelSheet.h"

#include "UClassDopzatrati.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassTypeAndConst.h"
#include "Util.h"

#include <algorithm>
#include <cmath>

// The workbook is created first because the sheet comes from it. Sheet is a plain pointer into
// that workbook and is of use only while the workbook exists.
TConvExcelSheet::TConvExcelSheet(TConvExcelContext &ctx) : Ctx(ctx), Workbook(std::make_unique<TvteXLSWorkbook>())
{
    Sheet = Workbook->AddSheet();
}

// An invalid QVariant leaves the value unset but still returns the range for styling. An empty
// QString is a valid QVariant, so it is written as an empty value.
TvteXLSRange *TConvExcelSheet::Put(int left, int top, int right, int bottom, const QVariant &value)
{
    TvteXLSRange *range = At(left, top, right, bottom);
    if (value.isValid())
        range->SetValue(value);
    return range;
}

// Styles by a style code and a border code, with the context at hand. The longer overload below
// takes alignment, font, size and frame directly and does not use the context.
TvteXLSRange *TConvExcelSheet::S(TvteXLSRange *range, int style, int border)
{
    SetStyle(Ctx, range, style, border);
    return range;
}

TvteXLSRange *TConvExcelSheet::S(TvteXLSRange *range, int horizontal, int vertical, int font, int size, bool framed)
{
    SetStyle(range, horizontal, vertical, font, size, framed);
    return range;
}

// Callers apply this to the result of S, so that the styling cannot override it afterwards.
TvteXLSRange *TConvExcelSheet::WrapOff(TvteXLSRange *range)
{
    range->WrapText = false;
    return range;
}

TvteXLSRange *TConvExcelSheet::BottomEdge(TvteXLSRange *range)
{
    range->Borders[vtexlEdgeBottom].LineStyle = vtelsThin;
    return range;
}

// Assigns widths from column 0 upwards: {4, 32, 38, 15} sets columns 0 to 3. Columns beyond the
// list keep their width.
void TConvExcelSheet::Widths(std::initializer_list<double> characters)
{
    int col = 0;
    for (double w : characters)
        Sheet->GetCol(col++)->SetExcelWidth(w);
}

void TConvExcelSheet::Height(int row, double points)
{
    Sheet->GetRow(row)->SetExcelHeight(points);
}

double TConvExcelSheet::HeightOf(int row)
{
    return Sheet->GetRow(row)->ExcelHeight();
}

// Stored texts mark line breaks with #. Formulas use the same mark but go through
// ConvExcelFormula, which keeps them on one line.
QString ConvExcelLines(const QString &text)
{
    QString lines = text;
    lines.replace(QChar('#'), QChar('\n'));
    return lines;
}

// The amount arrives already formatted and words as a number. Nothing here compares them, so the
// caller must derive both from the same value.
QString ConvExcelTotalInWords(const TConvExcelContext &ctx, const QString &caption, const QString &amount, double words)
{
    return caption + amount + QStringLiteral(" (") + MoneyAsString(true, ctx.ProjLang, words).toLower() + QChar(')');
}

// Without a customer seal the right-hand caption and date are empty strings, so the result has the
// same four parts in both cases.
TConvExcelSeal ConvExcelSealTexts(bool customerSeal)
{
    const QString date = QChar('"') + QString(6, QChar('_')) + QChar('"') + QChar(' ') + QString(21, QChar('_')) +
                         QStringLiteral(" 20   ");
    if (customerSeal)
        return {QStringLiteral("М. П. подрядчика"), QStringLiteral("М. П. заказчика"), date, date};
    return {QStringLiteral("М. П. "), QString(), date, QString()};
}

// Estimates the lines each text needs as length / width + 1 and scales the row by the larger
// count. A label of 100 characters in a width of 36 gives 100 / 36 + 1 = 3 lines, so a 15-point
// row becomes 15 * 3 + 9 = 54. Line breaks inside the texts are not counted.
double ConvExcelLabelRowHeight(double current, const QString &label, const QString &value, int labelWidth,
                               int valueWidth)
{
    // The inner max keeps a zero column width from causing a division by zero. An empty text still
    // counts as one line.
    const int n = std::max({int(label.size()) / std::max(labelWidth, 1) + 1,
                            int(value.size()) / std::max(valueWidth, 1) + 1, 1});
    return current * n + 9;
}

// Sums the widths of columns first to last, both included, and rounds once at the end so that
// fractions of single columns are not lost. A range with first above last gives 0.
int ConvExcelWidthOf(TvteXLSWorksheet &sheet, int first, int last)
{
    double width = 0;
    for (int c = first; c <= last; ++c)
        width += sheet.GetCol(c)->ExcelWidth();
    return int(std::nearbyint(width));
}

QString ConvExcelFormula(const QString &formulaDig)
{
    QString formula = formulaDig;
    formula.replace(QChar('#'), QChar(' '));
    return formula.trimmed();
}

// These forms are built during static initialization, so OrganizationUa() must work before main
// starts, and its result is fixed from then on.
const TConvExcelTitleForm ConvExcelTitleFormLabour{
    {QStringLiteral("на проектные (изыскательские) работы"), QStringLiteral("на проектні (вишукувальні) роботи")},
    QStringLiteral("Найменування ") + OrganizationUa() + QStringLiteral("-замовника: "),
};
const TConvExcelTitleForm ConvExcelTitleFormASUTP{
    {QStringLiteral("на разработку АСУТП"), QStringLiteral("на розробку АСУТП")},
    QStringLiteral("Найменування ") + OrganizationUa() + QStringLiteral("-замовника: "),
};

// Picks the heading texts for one form. For a contract price Appendix and Works stay empty, and in
// Ukrainian the customer caption comes from the form.
TConvExcelTitles ConvExcelTitlePhrases(const TConvExcelContext &ctx, const TConvExcelTitleForm &form, bool dogovor)
{
    TConvExcelTitles t;
    t.Contractor = ctx.Lang(QStringLiteral("Наименование проектной организации: "),
                            QStringLiteral("Найменування проектної організації: "));
    t.Customer = ctx.Lang(QStringLiteral("Наименование организации-заказчика: "),
                          QStringLiteral("Найменування ") + OrganizationUa() + QStringLiteral("-замовника: "));
    if (dogovor) {
        t.Title = ctx.Lang(QStringLiteral("Договорная цена № "), QStringLiteral("Договірна ціна № "));
        if (ctx.ProjLang == 1)
            t.Customer = form.ContractCustomerUa;
    } else {
        t.Appendix = ctx.Lang(QStringLiteral("Приложение к "), QStringLiteral("Додаток до"));
        t.Title = ctx.Lang(QStringLiteral("СМЕТА №"), QStringLiteral("КОШТОРИС №"));
        t.Works = ctx.Lang(form.Works[0], form.Works[1]);
    }
    return t;
}

// Writes the form title, appendix and order number into rows 1 to 3 of an estimate and returns 6.
// A contract price has none of these, so nothing is written and the result is 3, which moves what
// follows up.
int ConvExcelFormRows(TConvExcelSheet &x, const TConvExcelTitles &titles, bool dogovor, const QString &formTitle,
                      int lastCol)
{
    if (dogovor)
        return 3;
    const TCollSmetaDocument &proj = *x.Ctx.Proj;
    x.WrapOff(x.S(x.Put(lastCol, 1, formTitle), 2, 1, 1, 8, false));
    x.WrapOff(x.S(x.Put(0, 2, titles.Appendix + proj.Prilog), 1, 2, 1, 8, false));
    // A blank order number becomes a line of seven underscores to fill in by hand. Trimming serves
    // the test; a number that is present is printed unchanged.
    const QString order = proj.ZakazNum.trimmed().isEmpty() ? QString(7, QChar('_')) : proj.ZakazNum;
    x.WrapOff(x.S(x.Put(lastCol, 3, x.Ctx.Lang(QStringLiteral("Заказ № "), QStringLiteral("Замовлення № ")) + order),
                  2, 2, 1, 8, false));
    return 6;
}

// Occupies rows r and r + 1. The second is written and sized even when Works is empty, so the
// heading has the same height in each form.
void ConvExcelHeading(TConvExcelSheet &x, int r, const TConvExcelTitles &titles, const QString &num, int lastCol)
{
    x.Height(r, 24);
    x.WrapOff(x.S(x.Put(0, r, lastCol, r, titles.Title + num), 3, 3, 12, 14, false));
    x.Height(r + 1, 18);
    x.WrapOff(x.S(x.Put(0, r + 1, lastCol, r + 1, titles.Works), 3, 3, 2, 10, false));
}

QString ConvExcelProjectDopZatName(const TConvExcelContext &ctx, const TDopZatrati &dz, bool dogovor)
{
    if (dz.KindDZ == 1 && dogovor)
        return ctx.Lang(QStringLiteral("Всего по договорной цене"), QStringLiteral("Всього за договірною ціною"));
    return dz.Name[ctx.ProjLang == 1 ? 1 : 0];
}

// Writes label and value pairs on consecutive rows from first, with labels across columns 0 and 1
// and values across 2 to 4. The widths are measured once up front, since the columns do not change
// in the loop.
void ConvExcelLabelRows(TConvExcelSheet &x, int first, std::initializer_list<TConvExcelLabelRow> rows)
{
    const int labelWidth = ConvExcelWidthOf(*x.Sheet, 0, 1);
    const int valueWidth = ConvExcelWidthOf(*x.Sheet, 2, 4);
    int y = first;
    for (const TConvExcelLabelRow &row : rows) {
        TvteXLSRange *label = x.S(x.Put(0, y, 1, y, row.Label), 0, 10);
        if (!row.LabelWrap)
            x.WrapOff(label);
        x.S(x.Put(2, y, 4, y, row.Value), row.Bold ? 6 : 0, 10);
        // The new height builds on the current one, so this must run once per row: a one-line row
        // of 15 points becomes 24, and a second pass would make it 33.
        x.Height(y, ConvExcelLabelRowHeight(x.HeightOf(y), row.Label, row.Value, labelWidth, valueWidth));
        ++y;
    }
}

QString ConvExcelObjectCaption(const TConvExcelContext &ctx)
{
    return ctx.Lang(QStringLiteral("Наименование предприятия, стройки, сооружения, стадии проектирования, этапа, вида "
                                   "проектных или изыскательских работ: "),
                    QStringLiteral("Найменування підприємства, будівництва, спорудження, стадії проектування, етапу, "
                                   "виду проектних або вишукувальних робіт: "));
}

// A name of nothing but spaces counts as missing and is replaced by a line of 47 underscores.
QString ConvExcelNameOrLine(const QString &name)
{
    return name.trimmed().isEmpty() ? QString(47, QChar('_')) : ConvExcelLines(name);
}

// Writes the captions and, below them, the column numbers 1 to 5, then moves x.Row to the first
// data row. The last caption is a parameter, so the caller can name the cost column itself.
void ConvExcelFiveColumnHead(TConvExcelSheet &x, const QString &cost)
{
    const TConvExcelContext &ctx = x.Ctx;
    const QString heads[5] = {
        QStringLiteral("№   п/п"),
        ctx.Lang(QStringLiteral("Характеристика предприятия, здания сооружения или вида работ"),
                 QStringLiteral("Характеристика підприємства, будівлі, споруди або виду робіт")),
        ctx.Lang(QStringLiteral("№№ частей, глав, таблиц, §§ и пунктов, указаний к разделу или главе Сборника цен на "
                                "проектные и изыскательские работы для строительства"),
                 QStringLiteral("№№ частин, глав, таблиць, §§ і пунктів, вказівок до розділу або глави Збірника цін "
                                "на проектні й вишукувальні роботи для будівництва")),
        ctx.Lang(QStringLiteral("Расчет стоимости"), QStringLiteral("Розрахунок вартості")),
        cost,
    };
    for (int c = 0; c < 5; ++c) {
        x.S(x.Put(c, x.Row, heads[c]), 3, 1, 2, 9, true);
        x.S(x.Put(c, x.Row + 1, c + 1), 3, 1, 2, 9, true);
    }
    x.Row += 2;
}

// Prints the estimate's own additional costs, then the project's, in the five-column layout. The
// trimmed flag affects the names and bases of the estimate's lines; the project's names are used
// as they are.
void ConvExcelDopZatRows(TConvExcelSheet &x, const TSmetaDocument &smeta, const QString &mask, bool thousands,
                         bool trimmed, bool dogovor)
{
    const int L = x.Ctx.ProjLang == 1 ? 1 : 0;
    // The basis cell of a project's line is a framed blank.
    auto line = [&](const TDopZatrati &dz, const QString &name, const QString *basis) {
        const int y = x.Row;
        const int bold = dz.FormatBold ? 10 : 0;
        x.S(x.At(0, y), 1, 1, 1, 9, true);
        x.S(x.Put(1, y, name), dz.AlignRight ? 2 : 1, 1, 2 + bold, 9, true);
        // A null basis marks a project line. An estimate line passes a pointer even when its text
        // is empty and so keeps the other cell style.
        if (basis)
            x.S(x.Put(2, y, *basis), 0, 0);
        else
            x.S(x.At(2, y), 1, 1, 1, 9, true);
        if (dz.IsPrint)
            x.S(x.Put(3, y, ConvExcelFormula(dz.FormulaDig)), 1, 1, 1 + bold, 9, true);
        else
            x.S(x.At(3, y), 1, 1, 1, 9, true);
        // With thousands set the value is scaled before formatting, so 12500 reaches the mask as
        // 12.5.
        x.S(x.Put(4, y, FormatFloat(mask, thousands ? dz.Value / 1000 : dz.Value)), 2, 1, 1 + bold, 9, true);
        ++x.Row;
    };
    if (smeta.Rasch)
        for (int i = 0; i < smeta.Rasch->Count(); ++i) {
            const TDopZatrati *dz = smeta.Rasch->Item(i);
            // Zero lines are dropped if NameVar has text; a zero line with a blank NameVar still
            // gets its row.
            if (!dz || (dz->Value == 0 && !dz->NameVar().trimmed().isEmpty()))
                continue;
            const QString basis = trimmed ? dz->NameRaschObosnov[L].trimmed() : dz->NameRaschObosnov[L];
            line(*dz, trimmed ? dz->Name[L].trimmed() : dz->Name[L], &basis);
        }
    const TCollSmetaDocument &proj = *x.Ctx.Proj;
    if (proj.DopZat)
        for (int i = 0; i < proj.DopZat->Count(); ++i) {
            const TDopZatrati *dz = proj.DopZat->Item(i);
            if (dz && dz->IsCalc && dz->IsLocSmt)
                line(*dz, ConvExcelProjectDopZatName(x.Ctx, *dz, dogovor), nullptr);
        }
}

// Writes the total in words, the signatures and the seals below the table. The left seal and date
// span leftCol and the next column while the right ones start at column 3, so leftCol must be 0 or
// 1 to avoid an overlap.
void ConvExcel2PClosing(TConvExcelSheet &x, bool dogovor, const QString &estimateCaption, const QString &mask,
                        int leftCol, bool plainDates)
{
    const TCollSmetaDocument &proj = *x.Ctx.Proj;
    const QString caption = dogovor ? x.Ctx.Lang(QStringLiteral("Всего по договорной цене: "),
                                                 QStringLiteral("Разом за договірною ціною: "))
                                    : estimateCaption;
    // Leaves one blank row after the table; the step of two further down does the same before the
    // signatures.
    ++x.Row;
    x.WrapOff(x.S(x.Put(1, x.Row, ConvExcelTotalInWords(x.Ctx, caption, FormatFloat(mask, proj.FSummaAll), proj.FSummaAll)),
                  1, 1, 2, 9, false));
    x.Row += 2;

    x.Signatures([&x](int y, const QString &dolg, const QString &name) {
        x.S(x.Put(1, y, dolg), 1, 2, 2, 9, false);
        x.S(x.Put(2, y, QString(17, QChar('_'))), 2, 2, 2, 9, false);
        x.WrapOff(x.S(x.Put(3, y, QString(12, QChar(' ')) + name), 1, 2, 2, 9, false));
    });
    x.SealAndDate(
        [&x, leftCol](int y, const QString &left, const QString &right) {
            x.Height(y, 24);
            x.WrapOff(x.S(x.Put(leftCol, y, leftCol + 1, y, left), 3, 10));
            x.WrapOff(x.S(x.Put(3, y, 4, y, right), 3, 10));
        },
        [&x, leftCol, plainDates](int y, const QString &left, const QString &right) {
            x.Height(y, 24);
            TvteXLSRange *leftDate = x.S(x.Put(leftCol, y, leftCol + 1, y, left), 3, 10);
            // Without plainDates both dates keep the centred style with its own wrapping. With it,
            // wrapping is turned off for both, and the right-hand date gets explicit alignment and
            // size.
            if (!plainDates) {
                x.S(x.Put(3, y, 4, y, right), 3, 10);
                return;
            }
            x.WrapOff(leftDate);
            x.WrapOff(x.S(x.Put(3, y, 4, y, right), 1, 2, 2, 10, false));
        });
}
