// The summary estimate of a project (form 1-П) as a landscape sheet laid out
// like the printed form.

#include "ConvExcelSheet.h"

#include "UClassDopzatrati.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaSMRCommon.h"
#include "UClassSmetaStadii.h"
#include "UClassTypeAndConst.h"
#include "UClassVidZatrat.h"
#include "Util.h"

namespace {

// The amounts of the summary: in thousands with three decimals when the
// project counts no decimals.
struct TSvodMoney {
    QString Mask;
    // Stays 1 for amounts in hryvnias and becomes 1000 for amounts in thousands. The caller sets
    // it together with Thousands, so the header's unit matches the figures.
    double Divisor = 1;
    QString Thousands;
    // Divides before formatting: with a divisor of 1000 the value 1234567 reaches the mask as
    // 1234.567.
    QString Text(double value) const { return FormatFloat(Mask, value / Divisor); }
};

// The text for the stage column. Construction estimates name the active stage of their own list,
// tdObserve has no stage, and the other types look theirs up by the stage id.
QString SvodStage(TSmetaDocument &smeta, int lang)
{
    switch (smeta.TypeSmeta) {
    case tdSMR:
        // The type tag alone is not relied on: if the cast fails or the estimate has no stage
        // list, the cell stays blank.
        if (auto *smr = dynamic_cast<TSmetaDocumentSMRCommon *>(&smeta); smr && smr->Stadii)
            return smr->Stadii->GetNameActiveStad(lang);
        return QString();
    case tdObserve:
        return QString();
    default:
        return GetStadiyaName(smeta.get_StadSmetaID(), lang);
    }
}

// The percentages by kind of design works in the seven-column layout.
void SvodProcents(TConvExcelSheet &x, const TCollProcentRasc &proc, const TSvodMoney &money)
{
    const int L = x.Ctx.ProjLang == 1 ? 1 : 0;
    // Border code 1 draws only the left and right edges, so the caption row continues the table's
    // columns. Columns 1-4 are left out because the caption merged over them is styled separately,
    // with code 10, which is past SetStyle's edge table and draws nothing.
    auto frame = [&x](int row) {
        x.S(x.At(0, row), 0, 1);
        x.S(x.At(5, row), 0, 1);
        x.S(x.At(6, row), 0, 1);
    };
    frame(x.Row);
    x.S(x.Put(1, x.Row, 4, x.Row, x.Ctx.Lang(QStringLiteral("По видам проектных работ:"),
                                                QStringLiteral("По видам проектних робіт:"))),
        0, 10);
    ++x.Row;
    for (int i = 0; i < proc.Count(); ++i) {
        const TProcentRasc *item = proc.GetItem(i);
        if (!item || !item->FIsEnable)
            continue;
        x.S(x.At(0, x.Row), 0, 1);
        x.S(x.Put(1, x.Row, 4, x.Row, item->GetNameValue(L)), 0, 10);
        // Written as text because of the percent sign: 12.5 becomes "12.5%". The value is the one
        // for the item's own design stage.
        x.S(x.Put(5, x.Row, FormatFloat(QStringLiteral("#0.##"), item->Get_Value(item->FStadProekt)) + QChar('%')), 1, 1);
        x.S(x.Put(6, x.Row, money.Text(item->FSummaStatic)), 10, 1);
        ++x.Row;
    }
}

} // namespace

// Fills the sheet from top to bottom along the running row: title, header, estimates, totals,
// percentages, additional costs, closing. ctx.Proj must be set, which ConvE1 checks before it
// calls a branch.
std::unique_ptr<TvteXLSWorkbook> SmetaSvodExcel(TConvExcelContext &ctx)
{
    TCollSmetaDocument &proj = *ctx.Proj;
    // SetStyle takes its fonts from SmDoc's print options when there is a document. Clearing it
    // makes the project's own options apply.
    ctx.SmDoc = nullptr;
    ctx.ProjLang = proj.LangPrn;
    // Item 0 belongs to document type 0, this summary. The result may be null, so later uses test
    // it first.
    ctx.PrintOpt = proj.PrintOpt ? proj.PrintOpt->Item(0) : nullptr;
    const int L = ctx.ProjLang == 1 ? 1 : 0;

    TSvodMoney money;
    // Mask and divisor hang on the same test, FDigCount == 0. Changing one without the other would
    // print amounts a thousand times off their unit.
    money.Mask = GetFormatString(proj.FDigCount, proj.FDigCount == 0, true, true);
    if (proj.FDigCount == 0) {
        money.Divisor = 1000;
        money.Thousands = ctx.Lang(QStringLiteral("тыс."), QStringLiteral("тис."));
    }
    const QString titles[2][5] = {
        {QStringLiteral("СВОДНАЯ СМЕТА "), QStringLiteral("на проектные и изыскательские работы"),
         QStringLiteral("(наименование строительства)"), QStringLiteral("(наименование проектной организации)"),
         QStringLiteral("(наименование организации-заказчика)")},
        {QStringLiteral("ЗВЕДЕНИЙ КОШТОРИС "), QStringLiteral("на проектні та вишукувальні роботи"),
         QStringLiteral("(найменування будівництва)"), QStringLiteral("(найменування проектної ") + OrganizationUa() + QLatin1Char(')'),
         QStringLiteral("(найменування організації-замовника)")},
    };
    const QString *title = titles[L];

    TConvExcelSheet x(ctx);
    ConvExcelPageSetup(*x.Sheet, true);
    x.Widths({5, 30, 38, 15, 13, 13, 15});

    // Title block.
    x.WrapOff(x.S(x.Put(6, 1, QStringLiteral("Форма № 1-П")), 2, 1, 1, 8, false));
    x.Height(2, 24);
    // A blank number drops the "№" sign too, so the title does not end in a lone sign.
    const QString num = proj.Num.trimmed().isEmpty() ? QString() : QStringLiteral("№") + proj.Num;
    x.WrapOff(x.S(x.Put(0, 2, 6, 2, title[0] + num), 3, 3, 12, 14, false));
    x.Height(3, 18);
    x.WrapOff(x.S(x.Put(0, 3, 6, 3, title[1]), 3, 3, 2, 10, false));
    x.Height(4, 18);
    // Rows 4, 6 and 8 hold the names, and the row under each holds its small caption in brackets.
    // Moving one of a pair means moving the other.
    x.BottomEdge(x.S(x.Put(0, 4, 6, 4, ConvExcelLines(proj.NameStrojka)), 3, 2, 12, 12, false));
    x.S(x.Put(0, 5, 6, 5, title[2]), 3, 1, 2, 8, false);
    x.Height(6, 24);
    x.BottomEdge(x.S(x.Put(0, 6, 6, 6, ConvExcelLines(proj.NamePodryad)), 3, 2, 2, 10, false));
    x.S(x.Put(0, 7, 6, 7, title[3]), 3, 1, 2, 8, false);
    x.Height(8, 24);
    x.BottomEdge(x.S(x.Put(0, 8, 6, 8, ConvExcelLines(proj.NameZakaz)), 3, 2, 2, 10, false));
    x.S(x.Put(0, 9, 6, 9, title[4]), 3, 1, 2, 8, false);
    x.Row = 11;

    // Table header.
    const int h = x.Row;
    // Doubled because the group caption from HeaderTextSvod2 contains a line break and needs two
    // lines.
    x.Height(h, x.HeightOf(h) * 2);
    // Covers one row over the three amount columns, leaving row h + 1 for their own captions. The
    // unit reads "тыс.грн." in thousands and "грн." otherwise.
    x.S(x.Put(4, h, 6, h, ctx.Caption(HeaderTextSvod2, 1, 0) + money.Thousands + QStringLiteral("грн") + QChar('.')),
        3, 1, 2, 9, true);
    // The first four columns have no group above them, so their captions span both header rows.
    for (int c = 0; c < 4; ++c)
        x.S(x.Put(c, h, c, h + 1, ctx.Caption(HeaderTextSvod, 7, c)), 3, 1, 2, 9, true);
    for (int c = 4; c < 7; ++c)
        x.S(x.Put(c, h + 1, ctx.Caption(HeaderTextSvod, 7, c)), 3, 1, 2, 9, true);
    // Column numbers 1 to 7 close the header. With h = 11 they stand in row 13 and the first
    // estimate goes into row 14.
    for (int c = 0; c < 7; ++c)
        x.S(x.Put(c, h + 2, c + 1), 3, 1, 2, 9, true);
    x.Row = h + 3;

    // One row per estimate; a consequence-class calculation and an estimate
    // deleted until the next save keep their positions.
    const int size = PrintFont[1].sz;
    for (int i = 0; i < proj.Count(); ++i) {
        TSmetaDocument *smeta = proj.Item(i);
        if (!smeta || smeta->TypeSmeta == tdCategory || smeta->StateDoc == 1)
            continue;
        const int y = x.Row;
        // Numbered by position in the project, not by printed row: if the second of three
        // estimates is skipped, the rows read 1 and 3 with no gap between them.
        x.S(x.Put(0, y, QString::number(i + 1)), 3, 1, 2, size, true);
        x.S(x.Put(1, y, SvodStage(*smeta, L)), 1, 1, 2, size, true);
        x.S(x.Put(2, y, ConvExcelLines(smeta->get_Name())), 1, 1, 2, size, true);
        x.S(x.Put(3, y, smeta->get_Num()), 3, 1, 2, size, true);
        // Rounded in hryvnias first and scaled afterwards: with no decimals 1234567.4 becomes
        // 1234567 and prints as 1234.567.
        x.S(x.Put(4, y, money.Text(RoundF(proj.FDigCount, smeta->getSumSmetaKind(vzIziskGroup, TTypeDocSet())))), 2, 1,
            1, size, true);
        x.S(x.Put(5, y, money.Text(RoundF(proj.FDigCount, smeta->getSumSmetaKind(vzProektGroup, TTypeDocSet())))), 2,
            1, 1, size, true);
        x.S(x.Put(6, y, money.Text(smeta->get_SummaBezNds())), 2, 1, 1, size, true);
        ++x.Row;
    }

    // Totals: numbers that sum in the spreadsheet.
    {
        const int y = x.Row;
        x.S(x.At(0, y), 0, 0);
        x.S(x.Put(1, y, ctx.Lang(QStringLiteral("Итого"), QStringLiteral("Всього"))), 2, 0);
        x.S(x.At(2, y), 0, 0);
        x.S(x.At(3, y), 0, 0);
        // In the order of columns 4, 5 and 6. The first two are rounded as in the estimate rows,
        // while the third is the project's stored total.
        const double sums[3] = {RoundF(proj.FDigCount, proj.getSumSmetaKind(vzIziskGroup, TTypeDocSet())),
                                RoundF(proj.FDigCount, proj.getSumSmetaKind(vzProektGroup, TTypeDocSet())),
                                proj.FSummaBezNDS};
        for (int k = 0; k < 3; ++k) {
            // The cell keeps the scaled number, and the mask becomes its display format. The
            // estimate rows above hold formatted text instead.
            TvteXLSRange *cell = x.S(x.Put(4 + k, y, sums[k] / money.Divisor), 10, 0);
            cell->Format = money.Mask;
        }
        ++x.Row;
    }

    if (ctx.PrintOpt && ctx.PrintOpt->IsPrintVidRabotSmeta && proj.get_Proc())
        SvodProcents(x, *proj.get_Proc(), money);

    // The project's additional costs.
    if (proj.DopZat) {
        for (int i = 0; i < proj.DopZat->Count(); ++i) {
            const TDopZatrati *dz = proj.DopZat->Item(i);
            if (!dz || !dz->IsCalc)
                continue;
            const int y = x.Row;
            x.Height(y, x.HeightOf(y) + 6);
            // Added to a font code it turns on bold in SetStyle: 2 + 10 = 12 is bold Times New
            // Roman, 1 + 10 = 11 bold Arial.
            const int bold = dz->FormatBold ? 10 : 0;
            x.S(x.At(0, y), 1, 1, 1, 9, true);
            x.S(x.Put(1, y, dz->Name[L]), dz->AlignRight ? 2 : 1, 3, 2 + bold, 9, true);
            // IsPrint decides only whether the formula appears. The line and its amount are
            // printed either way, and the empty cell still gets its frame.
            if (dz->IsPrint) {
                QString formula = dz->FormulaDig;
                formula.replace(QChar('#'), QChar(' '));
                x.S(x.Put(2, y, formula.trimmed()), 1, 3, 1 + bold, 9, true);
            } else {
                x.S(x.At(2, y), 1, 3, 1, 9, true);
            }
            for (int c = 3; c <= 5; ++c)
                x.S(x.At(c, y), 1, 1, 2, 9, true);
            TvteXLSRange *amount = x.S(x.Put(6, y, dz->Value / money.Divisor), 2, 3, 1 + bold, 9, true);
            amount->Format = money.Mask;
            ++x.Row;
        }
    }

    // Grand total with the amount in words (in hryvnias).
    ++x.Row;
    // The figure follows the mask and may be in thousands, but the words are built from the
    // undivided sum.
    x.WrapOff(x.S(x.Put(1, x.Row,
                        ConvExcelTotalInWords(ctx,
                                              ctx.Lang(QStringLiteral("Всего по сводной смете "),
                                                       QStringLiteral("Всього по зведеному кошторису ")),
                                              money.Text(proj.FSummaAll), proj.FSummaAll)),
                  1, 1, 2, 9, false));
    x.Row += 2;

    // Signatures moves the running row itself, so this callback must only write into the row it is
    // given.
    x.Signatures([&x](int y, const QString &dolg, const QString &name) {
        x.S(x.Put(1, y, dolg), 1, 2, 2, 9, false);
        x.S(x.Put(2, y, QString(17, QChar('_'))), 3, 2, 2, 9, false);
        // Style 0 aligns left, so the twelve blanks are what set the name off from the signature
        // line.
        x.WrapOff(x.S(x.Put(4, y, 6, y, QString(12, QChar(' ')) + name), 0, 10));
    });
    // The first callback places the seals, the second the dates. Only the right date uses the
    // second style form, aligned left instead of centred like the rest.
    x.SealAndDate(
        [&x](int y, const QString &left, const QString &right) {
            x.Height(y, 24);
            x.WrapOff(x.S(x.Put(0, y, 1, y, left), 3, 10));
            x.WrapOff(x.S(x.Put(4, y, 6, y, right), 3, 10));
        },
        [&x](int y, const QString &left, const QString &right) {
            x.Height(y, 24);
            x.WrapOff(x.S(x.Put(0, y, 1, y, left), 3, 10));
            x.WrapOff(x.S(x.Put(4, y, 6, y, right), 1, 2, 2, 10, false));
        });
    // The workbook is a member of x, not a local variable, so it has to be moved out explicitly.
    // x.Sheet must not be used after this.
    return std::move(x.Workbook);
}
