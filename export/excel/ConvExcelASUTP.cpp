// An automation-system estimate as a portrait sheet in the shape of form
// 2-П: one row per price table that holds parts, the estimate's total, the
// contract-price coefficient, the additional costs, the total in words, the
// signatures and the seal places. The amounts of the price tables and of
// the estimate's total are numbers in the project's mask, so that the
// workbook can sum them.

#include "ConvExcelSheet.h"

#include "Translation.h"
#include "UClassDopzatrati.h"
#include "UClassRascenkaASUTP.h"
#include "UClassSmeta.h"
#include "UClassSmetaASUTP.h"
#include "Util.h"

namespace {

class TASUTPExport {
public:
    TASUTPExport(TConvExcelSheet &sheet, TSmetaASUTP &smeta) : x(sheet), Smeta(smeta) {}

    void Headings(int r, const TConvExcelTitles &titles);
    void PriceTables();
    void EstimateTotal();

    int L() const { return x.Ctx.ProjLang == 1 ? 1 : 0; }
    bool Dogovor() const { return x.Ctx.PrintOpt && x.Ctx.PrintOpt->IsDogovorPrice; }
    // An amount as a number cell in the money mask.
    void Amount(int col, int row, double value)
    {
        x.S(x.Put(col, row, value), 10, 0)->Format = Mask;
    }

    TConvExcelSheet &x;
    TSmetaASUTP &Smeta;
    QString Mask;
};

void TASUTPExport::Headings(int r, const TConvExcelTitles &titles)
{
    const TCollSmetaDocument &proj = *x.Ctx.Proj;
    // The bold marks of the heading values are those of form 2-П.
    const TPrintDoc *opt2P = Smeta.PrintOpt ? Smeta.PrintOpt->Item(1) : nullptr;
    ConvExcelLabelRows(x, r + 2,
                       {{ConvExcelObjectCaption(x.Ctx), ConvExcelLines(Smeta.NameStrojka),
                         opt2P && opt2P->IsBoldNameDoc},
                        {titles.Contractor, ConvExcelNameOrLine(proj.NamePodryad), opt2P && opt2P->IsBoldPodryad},
                        {titles.Customer, ConvExcelNameOrLine(proj.NameZakaz), opt2P && opt2P->IsBoldZakaz, false}});
}

void TASUTPExport::PriceTables()
{
    // Empty tables take no number.
    int n = 1;
    for (TCollRascenkaASUTP *table : {Smeta.Table1.get(), Smeta.Table2.get(), Smeta.Table3.get()}) {
        if (!table || table->Count() == 0)
            continue;
        const int y = x.Row;
        x.S(x.Put(0, y, n), 1, 0);
        x.S(x.Put(1, y, table->GetHarakter(L())), 0, 0);
        x.S(x.Put(2, y, table->GetNameForPrint(L(), 1)), 0, 0);
        x.S(x.Put(3, y, table->FRaschetNumeric), 0, 0);
        Amount(4, y, table->FSumma);
        ++x.Row;
        ++n;
    }
}

void TASUTPExport::EstimateTotal()
{
    const int y = x.Row;
    x.S(x.At(0, y), 1, 0);
    x.S(x.Put(1, y, Dogovor() ? x.Ctx.Lang(QStringLiteral("Итого по договорной цене"),
                                           QStringLiteral("Разом за договірною ціною"))
                              : x.Ctx.Lang(QStringLiteral("Итого по смете"), QStringLiteral("Всього по кошторису"))),
        0, 0);
    x.S(x.At(2, y), 0, 0);
    x.S(x.At(3, y), 0, 0);
    Amount(4, y, Smeta.FSumZP);
    ++x.Row;
}

} // namespace

std::unique_ptr<TvteXLSWorkbook> SmetaASUTPExcel(TConvExcelContext &ctx)
{
    auto *smeta = dynamic_cast<TSmetaASUTP *>(ctx.SmDoc);
    if (!smeta)
        throw EvteExcelError(Tr(QStringLiteral("Документ не является сметой на разработку АСУТП")).toStdString());
    TCollSmetaDocument &proj = *ctx.Proj;
    ctx.ProjLang = proj.LangPrn;
    ctx.PrintOpt = smeta->getCurrentPrintOpt();
    const bool dog = ctx.PrintOpt && ctx.PrintOpt->IsDogovorPrice;
    const TConvExcelTitles titles = ConvExcelTitlePhrases(ctx, ConvExcelTitleFormASUTP, dog);
    ctx.Status(Tr(QStringLiteral("Инициализация файла")));

    TConvExcelSheet x(ctx);
    TASUTPExport e(x, *smeta);
    e.Mask = GetFormatString(proj.FDigCount, false, false, true);
    ConvExcelPageSetup(*x.Sheet, false);
    x.Widths({4, 30, 20, 24, 14});

    const int r = ConvExcelFormRows(x, titles, dog, QStringLiteral("Форма № 2-П"), 4);
    ConvExcelHeading(x, r, titles, smeta->Num, 4);
    e.Headings(r, titles);
    x.Row = r + 6;

    ConvExcelFiveColumnHead(x, ctx.Lang(QStringLiteral("Стоимость, грн"), QStringLiteral("Вартість,грн")));
    ctx.ProgressStep();
    ctx.Status(Tr(QStringLiteral("Вывод данных")));

    e.PriceTables();
    e.EstimateTotal();
    PrintKoeffDC(x, e.Mask);
    ConvExcelDopZatRows(x, *smeta, e.Mask, false, false, dog);

    ConvExcel2PClosing(x, dog, ctx.Lang(QStringLiteral("Всего по смете "), QStringLiteral("Всього по кошторису ")),
                       e.Mask, 0, true);
    return std::move(x.Workbook);
}
