/*
 * Provides the table shared by printers of four-column estimates: number, name, calculation and
 * cost. Prepare sets the amount masks, the column boundaries and the signature layout, and the row
 * methods then rely on them. Coefficient and additional-cost rows go through FourRow, which wraps
 * the cells, tests the page, draws and advances Lay.StartY, so rows stack in the order of the
 * calls.
 */
#include "prSmetaFourCol.h"

#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaSMRCommon.h"
#include "Util.h"

#include <algorithm>

namespace {

// The owner kind of the coefficient texts of these estimates.
constexpr int KoefOwnerKind = 30;

} // namespace

TFourColumnPrinter::TFourColumnPrinter(TPrLayout &layout, int printKind) : TPrinterFrame(layout, printKind) {}

void TFourColumnPrinter::SetTableColumns(int32_t W)
{
    const int32_t num = ColumnWidth(W, 0.06, 80, 100);
    const int32_t calc = ColumnWidth(W, 0.38, 650, 750);
    const int32_t cost = ColumnWidth(W, 0.30, 200, 250);
    // The name column takes what the other three leave, so the widths add up to W: with W = 1900
    // and widths 100, 720 and 250 it gets 830.
    SetColumns({num, W - calc - cost - num, calc, cost});
}

QStringList TFourColumnPrinter::HeaderTexts() const
{
    return {QStringLiteral("№   п/п"), Lang(QStringLiteral("Наименование"), QStringLiteral("Найменування")),
            Lang(QStringLiteral("Расчет стоимости"), QStringLiteral("Розрахунок вартості")),
            Lang(QStringLiteral("Стоимость, грн."), QStringLiteral("Вартість, грн."))};
}

void TFourColumnPrinter::Prepare()
{
    fmtPrn = AmountMask(false);
    fmtPrnDZ = fmtPrn;
    // The boundaries read below exist only after this call, so it must come first.
    SetTableColumns(TableWidth());
    const int32_t c0 = columns[0];
    const int32_t c2 = columns[2];
    const int32_t c3 = columns[3];
    const int32_t c4 = columns[4];
    TPodpisLayout &p = Podpisi;
    p = TPodpisLayout();
    p.DolgLeft = c0;
    p.DolgRight = c2 - 100;
    p.DolgWrap = c2 - c0 - 100;
    p.LineLeft = c2 - 100;
    p.LineRight = c3 - 280;
    p.NameLeft = c3 - 280;
    p.NameRight = c4 - 10;
    // Equals NameRight - NameLeft, that is (c4 - 10) - (c3 - 280); DolgWrap follows from its edges
    // in the same way. Changing an edge means changing its wrap width too.
    p.NameWrap = c4 - c3 + 270;
    p.Gap = 40;
    p.AdvanceByLastSignature = true;
    // BreakNums is copied here, so a derived printer has to set it before Prepare runs, as in its
    // constructor.
    p.SealTableNums = BreakNums;
}

QString TFourColumnPrinter::WithoutLineEnds(QString text)
{
    // Strips any mix of trailing CR and LF, so "a\r\n\n" becomes "a"; line ends inside the text
    // stay.
    while (text.endsWith(QChar('\n')) || text.endsWith(QChar('\r')))
        text.chop(1);
    return text;
}

QString TFourColumnPrinter::Amount(double value) const { return FormatFloat(fmtPrn, value); }

TRowCell TFourColumnPrinter::Cell(const QString &text, int font, uint16_t format, int32_t left, int32_t right)
{
    return TRowCell{text, font, -1, format, left, right, right};
}

TFourColumnPrinter::TRow TFourColumnPrinter::Cells(const QString &num, const QString &name, const QString &calc,
                                                   const QString &cost, int costFont)
{
    return {Cell(num, 1, 37), Cell(name), Cell(calc), Cell(cost, costFont, 38, 0, 10)};
}

// Wrapping comes first because the tallest cell fixes the row height: three lines of 40 units make
// R = 120. The page test must precede the drawing, since a break changes where the row starts.
// Returns the height in page units, while StartY moves by the rounded pixels.
int32_t TFourColumnPrinter::FourRow(const TRow &cells, TRules rules, TBreak pageTest)
{
    const int32_t row = RowHeight(1);
    std::vector<QStringList> lines;
    const int32_t R = row * int32_t(WrapCells(columns, cells, lines));
    // Closes the table on the old page with a rule at the current position, drawn before the break
    // moves on.
    if (pageTest == TBreak::ClosedNums && !Fits(R))
        Line(columns.front(), 0, columns.back(), 0);
    if (pageTest != TBreak::None)
        BreakIfNeeded(R, true);
    DrawCells(columns, cells, lines, row);
    if (rules == TRules::Framed) {
        // The list holds boundaries, one more than there are columns, so five of them give four
        // frames.
        for (size_t i = 0; i + 1 < columns.size(); ++i)
            GRec(columns[i], 0, columns[i + 1], R);
    } else if (rules == TRules::ColumnsAndBottom) {
        PrintColumns(columns, R);
    } else {
        for (int32_t x : columns)
            Line(x, 0, x, R);
    }
    Lay.StartY += RoundPx(R * Lay.Sym);
    return R;
}

// Returns false with nothing drawn and StartY unchanged when there is no coefficient list or it
// yields no text.
bool TFourColumnPrinter::PrintKoefRow(const TSmetaDocumentSMRCommon &smeta, int number)
{
    const TCollKoefficent *koef = smeta.Koeff.get();
    if (!koef)
        return false;
    const int L = LangIndex();
    // Whether the estimate's coefficients give a text at all, the index
    // level included.
    if (koef->GetListKoef(koef->vzColl, L, true, true, false, true, 0, false, KoefOwnerKind).isEmpty())
        return false;
    const QString fmt = GetRoundString(Proj->FDigCount, true);
    // This second list is built with different flags and can be empty although the first was not;
    // the row is then printed with an empty calculation cell.
    QString calc = koef->GetListKoef(koef->vzColl, L, true, false, false, false, 0, false, KoefOwnerKind);
    if (!calc.isEmpty()) {
        QString labour;
        // Trailing line ends are cut so that '#' alone separates the list from the sum. The sum
        // before coefficients is followed by the multipliers, and labour just receives an output
        // that is not used here.
        calc = WithoutLineEnds(calc) + QChar('#') + FormatFloat(fmt, smeta.FSummaBezKoeff) +
               koef->GetListMult(labour, QString());
    }
    const QString name =
        Dogovor() ? Lang(QStringLiteral("Всего по договорной цене стоимость проектных работ с учетом коэффициентов"),
                         QStringLiteral("Всього за договірною ціною вартість проектних робіт з урахуванням коефіцієнтів"))
                  : Lang(QStringLiteral("Всего по смете стоимость проектных работ с учетом коэффициентов"),
                         QStringLiteral("Всього по кошторису вартість проектних робіт з урахуванням коефіцієнтів"));
    // The amount follows the project's digit count through fmt rather than fmtPrn, and the row is
    // placed without a page test.
    FourRow(Cells(QString::number(number), name, calc, FormatFloat(fmt, smeta.FSummaBezStad), 7),
            TRules::ColumnsAndBottom, TBreak::None);
    return true;
}

// The number cell stays empty. IsPrint hides the formula alone, the amount is still shown, and
// bold applies to the name and the amount but not to the formula.
void TFourColumnPrinter::DopZatRow(const TDopZatrati &dz, const QString &name)
{
    FourRow({Cell(), Cell(name, dz.FormatBold ? 5 : 1, uint16_t(dz.AlignRight ? 38 : 36), 0, 10),
             Cell(dz.IsPrint ? dz.FormulaDig : QString(), 7, 36, 0, 10),
             Cell(FormatFloat(fmtPrnDZ, dz.Value), dz.FormatBold ? 8 : 7, 38, 0, 10)},
            TRules::Framed, TBreak::Nums);
}

void TFourColumnPrinter::PrintDopZat()
{
    const int L = LangIndex();
    for (const TDopZatrati *dz : EstimateDopZat(false))
        DopZatRow(*dz, dz->Name[L]);
    // Project lines follow the estimate's own and take their names through ProjectDopZatName,
    // which may depend on the line as well as on its stored name.
    for (const TDopZatrati *dz : ProjectDopZat())
        DopZatRow(*dz, ProjectDopZatName(*dz, dz->Name[L]));
}

void TFourColumnPrinter::PrintGrandTotal(const QString &label)
{
    PrintTotalInWords(label, RowHeight(1), BreakNums, BreakNums);
}
