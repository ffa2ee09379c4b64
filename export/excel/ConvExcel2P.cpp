// An estimate by rates (form 2-П) as a portrait sheet laid out like the
// printed form.

#include "ConvExcelSheet.h"

#include "Translation.h"
#include "UClassCollRascenkaParent.h"
#include "UClassConstructiv.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficientDC.h"
#include "UClassProcent.h"
#include "UClassRascenkaParent.h"
#include "UClassRascenkaRazdel.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "Util.h"

#include <algorithm>
#include <cmath>

namespace {

// The blocks of the form share the sheet, the masks, the print options and
// the language.
class T2PExport {
public:
    // Holds both by reference, so the sheet and the estimate must outlive the export. Smeta2PExcel
    // keeps them as locals or arguments for the whole run.
    T2PExport(TConvExcelSheet &sheet, TSmetaDocumentBase &smeta) : x(sheet), Smeta(smeta) {}

    void PrintRasc(TCollRascenkaParent &list, bool nested);
    void PrintItog(TCollRascenkaParent &list, bool nested);
    void PrintProcents(TRascenkaParent &line);
    void PrintConstructiv(TRascenkaParent &line);
    void PrintProcentsSmeta2P(const TCollProcentRasc &proc);

    // An amount in thousands when the print options ask for it.
    QString Money(double value) const { return FormatFloat(Mask, Thousands() ? value / 1000 : value); }
    // Read from the context at each call, so PrintOpt must be set before any block prints. Without
    // print options amounts stay in whole units.
    bool Thousands() const { return x.Ctx.PrintOpt && x.Ctx.PrintOpt->RoundDig != 0; }
    bool Dogovor() const { return x.Ctx.PrintOpt && x.Ctx.PrintOpt->IsDogovorPrice; }
    // Any ProjLang other than 1 counts as language 0, so the result can be handed straight to the
    // name getters.
    int L() const { return x.Ctx.ProjLang == 1 ? 1 : 0; }

    TConvExcelSheet &x;
    TSmetaDocumentBase &Smeta;
    // Empty after construction: the caller fills it before the first Print call, since Money
    // formats with it.
    QString Mask;
    QString MaskDZ;
};

// Prints a list depth first: each line's row, its breakdowns, then, for a section, the section's
// own list through a recursive call, and last the list's total. nested is false only for the
// estimate's top list; it selects the total's label, the progress steps and the breakdown after
// the total. All blocks write at x.Row and move it on, so the order of calls is the order of rows.
void T2PExport::PrintRasc(TCollRascenkaParent &list, bool nested)
{
    const TPrintDoc *opt = x.Ctx.PrintOpt;
    const bool formula = opt && opt->IsPrintFormulaSymb;
    const bool note = opt && opt->IsPrintNote;
    const bool osn = opt && opt->IsPrintOsnPokaz;
    const bool fullNames = opt && opt->IsPrintKoefsFullNames;
    for (int i = 0; i < list.Count(); ++i) {
        TRascenkaParent *line = list.GetItem(i);
        if (!line)
            continue;
        // A note depends only on the print option and is not asked whether it is calculated; a
        // line of another kind must be calculated to appear.
        if (line->ClassType == tpNote ? !note : !line->get_IsCalculate())
            continue;
        switch (line->ClassType) {
        case tpBase:
        case tpNote:
        case tpTextPos:
        case tpRazdel:
        case tpN2:
        case tpCalc:
        case tpObserveNew:
            break;
        default:
            // A line of a kind this form has no place for is left out.
            continue;
        }
        // The row is fixed here and x.Row moves on only after all five cells are written, so the
        // breakdowns below start on the next free row.
        const int y = x.Row;
        x.S(x.Put(0, y, line->GetNumber()), 20, 4);
        x.S(x.Put(1, y, line->get_HarakterForPrint(L(), note, osn)), 0, 4);
        QString table;
        QString name = ConvExcelLines(line->get_NameForPrint(L(), formula, table));
        // The corrections, coefficients and percent totals join the name in the same cell, each
        // starting on a new line. Blank ones are skipped so that they leave no empty lines.
        for (const QString &more :
             {line->get_PoprList(L(), fullNames), line->get_KoefList(L(), fullNames, Smeta.GetTypeDSTU()),
              line->get_ProcItog(L(), opt)}) {
            if (!more.trimmed().isEmpty())
                name += QChar('\n') + more.trimmed();
        }
        if (line->ProjPart && line->ProjPart->GetChange())
            name += QChar('\n') + line->ProjPart->GetItogString(L()).trimmed();
        x.S(x.Put(2, y, name), 41, 4);
        // With formulas on, the cell holds two lines: the formula first, then the calculation
        // string.
        x.S(x.Put(3, y, formula ? line->GetRaschetFormula_() + QChar('\n') + line->GetRaschetString()
                                : line->GetRaschetString()),
            0, 4);
        // The line formats its own sum, so the scale goes in as a 1 or 0 flag instead of through
        // Money.
        x.S(x.Put(4, y, line->get_SummaForPrint(Thousands() ? 1 : 0)), 10, 4);
        ++x.Row;

        const bool section = line->ClassType == tpRazdel;
        // Sections are left out here: their split by kinds of work follows their total, under a
        // separate option, at the end of the nested call.
        if (opt && opt->IsPrintVidRabotRasc && !section && line->get_Proc() && line->get_Proc()->Count() > 0)
            PrintProcents(*line);
        if (opt && opt->IsPrintProjPartRasc && !section && line->ProjPart && line->ProjPart->Count() > 0)
            PrintConstructiv(*line);
        // The progress range counts only the lines of the top list, so lines inside sections must
        // not step it.
        if (!nested)
            x.Ctx.ProgressStep();
        // The section's heading row is already written, so its lines and total come out beneath
        // it. A section without a list gets neither lines nor a total.
        if (section)
            if (auto *razdel = dynamic_cast<TRascenkaRazdel *>(line); razdel && razdel->CollRasc)
                PrintRasc(*razdel->CollRasc, true);
    }
    PrintItog(list, nested);
    // Sections only; the same table for the whole estimate is printed by Smeta2PExcel after the
    // coefficient rows.
    if (nested && opt && opt->IsPrintVidRabotRazdel && list.Proc && list.Proc->Count() > 0)
        PrintProcentsSmeta2P(*list.Proc);
}

// Writes one row from the sum stored in the list and adds up nothing itself, so lines left out of
// the print do not change the total. An empty list still gets its row. The section label takes
// precedence over the contract price label.
void T2PExport::PrintItog(TCollRascenkaParent &list, bool nested)
{
    const int y = x.Row;
    // The cells without text get the label's style too, so that the row looks uniform across the
    // form.
    for (int c : {0, 2, 3})
        x.S(x.At(c, y), 1, 1, 2, 9, true);
    const QString label = nested ? x.Ctx.Lang(QStringLiteral("Итого по разделу"), QStringLiteral("Разом по розділу"))
                          : Dogovor()
                              ? x.Ctx.Lang(QStringLiteral("Итого по договорной цене"), QStringLiteral("Разом за договірною ціною"))
                              : x.Ctx.Lang(QStringLiteral("Итого по смете"), QStringLiteral("Всього по кошторису"));
    x.S(x.Put(1, y, label), 1, 1, 2, 9, true);
    x.S(x.Put(4, y, Money(list.FSummaBezNds)), 2, 1, 1, 9, true);
    ++x.Row;
}

// The line must have a percent collection, which PrintRasc checks first; its coefficients may be
// missing. Writes a heading row, then one row per enabled kind of work.
void T2PExport::PrintProcents(TRascenkaParent &line)
{
    const TCollProcentRasc &proc = *line.get_Proc();
    const TCollKoefProc *koefs = line.get_KoefProc();
    int y = x.Row;
    x.S(x.At(0, y), 0, 1);
    x.S(x.Put(1, y, x.Ctx.Lang(QStringLiteral("По видам проектных работ:"), QStringLiteral("По видам проектних робіт:"))),
        6, 6);
    x.S(x.At(2, y), 0, 6);
    x.S(x.At(3, y), 0, 4);
    x.S(x.At(4, y), 0, 1);
    ++x.Row;
    for (int i = 0; i < proc.Count(); ++i) {
        const TProcentRasc *item = proc.GetItem(i);
        if (!item || !item->FIsEnable)
            continue;
        // Coefficients are matched by the ID of the kind of work, not by position. With a match
        // the name stays in column 1 and the coefficients take column 2; without one the name
        // spans both.
        const TKoefProc *entry = koefs ? koefs->ItemOfProc(item->ID) : nullptr;
        y = x.Row;
        x.S(x.At(0, y), 0, 1);
        if (entry) {
            x.S(x.Put(2, y, entry->GetKoefList(L())), 40, 1);
            x.S(x.Put(1, y, item->GetNameValue(L())), 0, 1);
        } else {
            x.S(x.Put(1, y, 2, y, item->GetNameValue(L())), 0, 1);
        }
        // Builds share, multipliers and sum as one text: a share of 12.5 with no coefficients and
        // a sum of 300 starts as "12.5%" and goes on with " = " and the formatted 300.
        QString calc = FormatFloat(QStringLiteral("#0.##"), item->Get_Value(item->FStadProekt)) + QChar('%');
        if (entry && entry->Koef.GetCount() > 0) {
            QString labour;
            calc += entry->Koef.GetListMult(labour, QString());
        }
        calc += QStringLiteral(" = ") + Money(item->FSummaStatic);
        x.S(x.Put(3, y, calc), 1, 1);
        // The sum already stands in the calculation text, so the amount column gets only its
        // style.
        x.S(x.At(4, y), 10, 1);
        ++x.Row;
    }
}

// Needs line.ProjPart, which PrintRasc checks before calling.
void T2PExport::PrintConstructiv(TRascenkaParent &line)
{
    TCollConstructivVid &parts = *line.ProjPart;
    int y = x.Row;
    x.S(x.At(0, y), 0, 1);
    x.S(x.Put(1, y, 2, y,
              x.Ctx.Lang(QStringLiteral("По видам конструктивных элементов:"),
                         QStringLiteral("За видами конструктивних елементів:"))),
        6, 6);
    x.S(x.At(3, y), 0, 4);
    x.S(x.At(4, y), 0, 1);
    ++x.Row;
    const TCollConstructiv *set = parts.GetCurrentConstructiv();
    // Without a current set the loop does not run and only the heading row remains.
    for (int i = 0; set && i < set->Count(); ++i) {
        const TConstructivElement *e = set->Getitem(i);
        if (!e || !e->FIsEnable)
            continue;
        y = x.Row;
        x.S(x.At(0, y), 0, 1);
        x.S(x.Put(1, y, 2, y, e->GetNameValue(L())), 0, 10);
        // The element's sum is worked out here from the collection's SummWOConstr, whereas the
        // kinds of work print a stored sum.
        x.S(x.Put(3, y,
                  FormatFloat(QStringLiteral("#0.##"), e->FValue) + QChar('%') + QStringLiteral(" = ") +
                      Money(e->Summ(parts.SummWOConstr))),
            1, 1);
        x.S(x.At(4, y), 10, 1);
        ++x.Row;
    }
}

// Serves both a section and the whole estimate. Unlike PrintProcents, it puts the share in column
// 3 and the sum in the amount column, and shows no coefficients.
void T2PExport::PrintProcentsSmeta2P(const TCollProcentRasc &proc)
{
    int y = x.Row;
    x.S(x.At(0, y), 0, 1);
    x.S(x.Put(1, y, x.Ctx.Lang(QStringLiteral("По видам проектных работ:"), QStringLiteral("По видам проектних робіт:"))),
        0, 10);
    x.S(x.At(2, y), 0, 10);
    x.S(x.At(3, y), 0, 1);
    x.S(x.At(4, y), 0, 1);
    ++x.Row;
    // The thousands of the project's print options of this kind.
    const TPrintDoc *projOpt = x.Ctx.Proj->PrintOpt ? x.Ctx.Proj->PrintOpt->Item(1) : nullptr;
    const bool thousands = projOpt && projOpt->RoundDig != 0;
    for (int i = 0; i < proc.Count(); ++i) {
        const TProcentRasc *item = proc.GetItem(i);
        if (!item || !item->FIsEnable)
            continue;
        y = x.Row;
        x.S(x.At(0, y), 0, 1);
        x.S(x.Put(1, y, item->GetNameValue(L())), 0, 10);
        x.S(x.Put(3, y, FormatFloat(QStringLiteral("#0.##"), item->Get_Value(item->FStadProekt)) + QChar('%')), 1, 1);
        x.S(x.Put(4, y, FormatFloat(Mask, thousands ? item->FSummaStatic / 1000 : item->FSummaStatic)), 10, 1);
        ++x.Row;
    }
}

} // namespace

// Adds two rows under the estimate's total: the coefficient, then the total with it applied.
// Prints nothing without an estimate or its coefficient list.
void PrintKoeffDC(TConvExcelSheet &x, const QString &mask)
{
    TSmetaDocument *smeta = x.Ctx.SmDoc;
    const TCollKoefficentDC *dc = smeta ? smeta->GetKoeffDCList() : nullptr;
    if (!dc)
        return;
    const double k = dc->GetCalcByVidZatrat();
    // A coefficient of exactly 1 would only repeat the total above; 1.01 prints both rows.
    if (k == 1)
        return;
    const int L = x.Ctx.ProjLang == 1 ? 1 : 0;
    int y = x.Row;
    for (int c : {0, 2, 4})
        x.S(x.At(c, y), 1, 1, 2, 9, true);
    x.S(x.Put(1, y, dc->GetNameLang(L)), 1, 1, 2, 9, true);
    x.S(x.Put(3, y, FormatFloat(QStringLiteral("##0.00##"), k)), 2, 1, 1, 9, true);
    // x.Row still points at the coefficient's row here; it moves past both rows at the end.
    y = x.Row + 1;
    for (int c : {0, 2, 3})
        x.S(x.At(c, y), 1, 1, 2, 9, true);
    x.S(x.Put(1, y, x.Ctx.Lang(QStringLiteral("Итого по смете с учетом коэффициента: "),
                               QStringLiteral("Всього за кошторисом з урахуванням коефіцієнта: "))),
        1, 1, 2, 9, true);
    x.S(x.Put(4, y, FormatFloat(mask, RoundF(x.Ctx.Proj->FDigCount, smeta->GetSummaBezNDSWithKoeffDC()))), 2, 1, 1, 9,
        true);
    x.Row += 2;
}

// Fills the language and print options of the context first, because the export and the helpers
// read them from there, then writes the sheet from top to bottom. A missing document fails the
// cast just as one of another type does, and both throw before a workbook is made.
std::unique_ptr<TvteXLSWorkbook> Smeta2PExcel(TConvExcelContext &ctx)
{
    auto *smeta = dynamic_cast<TSmetaDocumentBase *>(ctx.SmDoc);
    if (!smeta)
        throw EvteExcelError(Tr(QStringLiteral("Документ не является сметой по форме 2-П")).toStdString());
    TCollSmetaDocument &proj = *ctx.Proj;
    ctx.ProjLang = proj.LangPrn;
    const int L = ctx.ProjLang == 1 ? 1 : 0;
    smeta->Rasc->setLang(L);
    // May be null, hence the opt checks below; each option then counts as off.
    ctx.PrintOpt = smeta->PrintOpt ? smeta->PrintOpt->Item(1) : nullptr;
    const TPrintDoc *opt = ctx.PrintOpt;
    const bool dog = opt && opt->IsDogovorPrice;
    const bool thousands = opt && opt->RoundDig != 0;

    TConvExcelSheet x(ctx);
    T2PExport e(x, *smeta);
    // Dividing by 1000 moves the amount three places, so the mask gets three more digits: with
    // FDigCount 2 it is asked for 5, and 1234.56 can show as 1.23456.
    e.Mask = GetFormatString(uint8_t(proj.FDigCount + (thousands ? 3 : 0)), false, false, true);
    e.MaskDZ = e.Mask;
    const QString title3 = dog ? ctx.Lang(QStringLiteral("Договорная цена № "), QStringLiteral("Договірна ціна № "))
                               : ctx.Lang(QStringLiteral("СМЕТА №"), QStringLiteral("КОШТОРИС №"));
    const QString title4 = dog ? QString() : smeta->GetSmetaVidZatratPrint(L);
    const QString title5 = ctx.Lang(QStringLiteral("Наименование проектной организации: "),
                                    QStringLiteral("Найменування проектної організації: "));
    const QString title6 = ctx.Lang(QStringLiteral("Наименование организации-заказчика: "),
                                    QStringLiteral("Найменування організації-замовника: "));
    // One step for each line of the top list, plus one for the finished heading.
    ctx.ProgressRange(smeta->Rasc->Count() + 1);
    ctx.Status(Tr(QStringLiteral("Инициализация файла")));

    ConvExcelPageSetup(*x.Sheet, false);
    x.Widths({4, 30, 20, 24, 14});

    x.Row = 1;
    // A contract price has no form captions and starts at row 3; an estimate uses rows 1 and 2 for
    // them and starts at row 5.
    if (dog) {
        x.Row = 3;
    } else {
        // Without wrapping, the caption can run past its narrow column instead of folding inside
        // it.
        x.WrapOff(x.S(x.Put(4, 1, QStringLiteral("Форма № 2-П")), 2, 1, 1, 8, false));
        x.WrapOff(x.S(x.Put(0, 2, ctx.Lang(QStringLiteral("Приложение к "), QStringLiteral("Додаток до")) + proj.Prilog),
                      1, 2, 1, 8, false));
        // A blank order number becomes seven underscores, to be filled in by hand.
        const QString order = proj.ZakazNum.trimmed().isEmpty() ? QString(7, QChar('_')) : proj.ZakazNum;
        x.WrapOff(x.S(x.Put(4, 2, ctx.Lang(QStringLiteral("Заказ № "), QStringLiteral("Замовлення № ")) + order), 2, 2, 1,
                      8, false));
        x.Row = 5;
    }

    // The heading and the three label rows.
    const int r = x.Row;
    x.Height(r, 24);
    x.WrapOff(x.S(x.Put(0, r, 4, r, title3 + smeta->Num), 3, 3, 12, 14, false));
    x.Height(r + 1, 18);
    // For a contract price title4 is empty, but the row is kept so that the offsets from r hold
    // for both kinds.
    x.WrapOff(x.S(x.Put(0, r + 1, 4, r + 1, title4), 3, 3, 2, 10, false));
    ConvExcelLabelRows(x, r + 2,
                       {{ConvExcelObjectCaption(ctx), ConvExcelLines(smeta->NameStrojka), opt && opt->IsBoldNameDoc},
                        {title5, ConvExcelNameOrLine(proj.NamePodryad), opt && opt->IsBoldPodryad},
                        {title6, ConvExcelNameOrLine(proj.NameZakaz), opt && opt->IsBoldZakaz, false}});
    // Two title rows, three label rows and one spare: a start at row 5 puts the table head at row
    // 11.
    x.Row = r + 6;

    ConvExcelFiveColumnHead(x, thousands ? ctx.Lang(QStringLiteral("Стоимость, тыс.грн"),
                                                    QStringLiteral("Вартість, тис.грн"))
                                         : ctx.Lang(QStringLiteral("Стоимость, грн"), QStringLiteral("Вартість,грн")));
    ctx.ProgressStep();
    ctx.Status(Tr(QStringLiteral("Вывод данных")));

    e.PrintRasc(*smeta->Rasc, false);
    PrintKoeffDC(x, e.Mask);
    if (opt && opt->IsPrintVidRabotSmeta && smeta->get_Proc())
        e.PrintProcentsSmeta2P(*smeta->get_Proc());
    ConvExcelDopZatRows(x, *smeta, e.MaskDZ, thousands, true, dog);

    ConvExcel2PClosing(x, dog, ctx.Lang(QStringLiteral("Всего по смете: "), QStringLiteral("Всього по кошторису: ")),
                       e.Mask, 1, false);
    // A member is not moved implicitly on return, so the move is spelled out; x must not be used
    // for writing afterwards.
    return std::move(x.Workbook);
}
