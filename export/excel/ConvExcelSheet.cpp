#include "ConvExcelSheet.h"

#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "Util.h"

TConvExcelSheet::TConvExcelSheet(TConvExcelContext &ctx) : Ctx(ctx), Workbook(std::make_unique<TvteXLSWorkbook>())
{
    Sheet = Workbook->AddSheet();
}

TvteXLSRange *TConvExcelSheet::Put(int left, int top, int right, int bottom, const QVariant &value)
{
    TvteXLSRange *range = At(left, top, right, bottom);
    if (value.isValid())
        range->SetValue(value);
    return range;
}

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

QString ConvExcelLines(const QString &text)
{
    QString lines = text;
    lines.replace(QChar('#'), QChar('\n'));
    return lines;
}

QString ConvExcelTotalInWords(const TConvExcelContext &ctx, const QString &caption, const QString &amount, double words)
{
    return caption + amount + QStringLiteral(" (") + MoneyAsString(true, ctx.ProjLang, words).toLower() + QChar(')');
}

TConvExcelSeal ConvExcelSealTexts(bool customerSeal)
{
    const QString date = QChar('"') + QString(6, QChar('_')) + QChar('"') + QChar(' ') + QString(21, QChar('_')) +
                         QStringLiteral(" 20   ");
    if (customerSeal)
        return {QStringLiteral("М. П. подрядчика"), QStringLiteral("М. П. заказчика"), date, date};
    return {QStringLiteral("М. П. "), QString(), date, QString()};
}
