// An estimate by labour (form 3-П) as a portrait sheet laid out like the
// printed form: the manual lines with their executors, the estimate's cost
// components, the project's additional costs, the total in words, the
// signatures and the seal places.

#include "ConvExcelSheet.h"

#include "Translation.h"
#include "UClassDopzatrati.h"
#include "UClassIspol.h"
#include "UClassRascenkaManual.h"
#include "UClassSmeta.h"
#include "UClassSmetaManual.h"
#include "Util.h"

#include <algorithm>

namespace {

// The calculation variants priced from the averaged indicator of estimated
// cost: one row per executor, two header rows and the estimate's total row.
// The others are priced from wages, with two rows per executor, one per
// kind of contract.
bool ManualByIndicator(int typeCalc3P)
{
    // Any other value falls to the wages layout, so a new variant priced by the indicator has to
    // be added here.
    return typeCalc3P == 1 || typeCalc3P == 3;
}

// Writes the table part by part, with x.Row as the shared cursor: each public printing method
// starts at x.Row and leaves it on the next free row, except PrintIsp, which gets its row as an
// argument. The order of the rows is therefore the order of the calls made in SmetaManualExcel.
// The header has to come first, because PrintRasc relies on the columns it lays out for the chosen
// variant.
class TManualExport {
public:
    // The layout is decided once, at construction, so the header and the executor rows cannot
    // disagree if the calculation variant changes later.
    TManualExport(TConvExcelSheet &sheet, TSmetaDocumentManual &smeta)
        : x(sheet), Smeta(smeta), Indicator(ManualByIndicator(smeta.FTypeCalc3P))
    {
    }

    void TableHeader();
    void PrintRasc();
    void PrintIsp(const TCollIspol *executors, int e);
    void EstimateTotal();
    void CostComponents();
    void ProjectDopZat();

    int L() const { return x.Ctx.ProjLang == 1 ? 1 : 0; }
    bool Dogovor() const { return x.Ctx.PrintOpt && x.Ctx.PrintOpt->IsDogovorPrice; }
    // Decides two things that belong together: whether the total's caption ends with "including"
    // and whether the cost components are printed.
    bool Details() const { return x.Ctx.PrintOpt && x.Ctx.PrintOpt->IsPrint3P_Details; }
    // The left and right edges of a cell that has no frame of its own.
    static TvteXLSRange *SideEdges(TvteXLSRange *range)
    {
        range->Borders[vtexlEdgeLeft].LineStyle = vtelsThin;
        range->Borders[vtexlEdgeRight].LineStyle = vtelsThin;
        return range;
    }

    TConvExcelSheet &x;
    TSmetaDocumentManual &Smeta;
    const bool Indicator;
    // Empty until the caller sets it, which must happen before ProjectDopZat. EstimateTotal and
    // CostComponents do not use it; they build their masks from the estimate's own digit count.
    QString Mask;
};

// Takes three rows in the indicator layout and four in the wages layout, the last being the row of
// column numbers, and leaves x.Row on the first data row.
void TManualExport::TableHeader()
{
    const TConvExcelContext &ctx = x.Ctx;
    // Both arrays have the same shape, so the cells of the indicator layout can pick their
    // captions by column number.
    const QString *captions = Indicator ? HeaderTextManual4 : HeaderTextManual;
    const int h = x.Row;
    x.S(x.At(2, h, 3, h), 3, 1, 2, 9, true);
    if (Indicator) {
        auto cell = [this](int left, int top, int right, int bottom, const QVariant &value) {
            x.S(x.Put(left, top, right, bottom, value), 3, 1, 2, 9, true);
        };
        cell(2, h, 3, h, ctx.Caption(HeaderTextManual2, 1, 0));
        // These columns have no sub-captions and span both caption rows. Columns 2 and 3 share the
        // caption above them and get their own in the second row.
        for (int c : {0, 1, 4, 5, 6})
            cell(c, h, c, h + 1, ctx.Caption(captions, 7, c));
        for (int c : {2, 3})
            cell(c, h + 1, c, h + 1, ctx.Caption(captions, 7, c));
        for (int c = 0; c < 7; ++c)
            cell(c, h + 2, c, h + 2, c + 1);
        x.Row = h + 3;
    } else {
        auto cell = [this](int left, int top, int right, int bottom, const QVariant &value) {
            x.S(x.Put(left, top, right, bottom, value), 40, 0);
        };
        // Three caption rows here, because column 4 is split into a common caption and one row for
        // each kind of contract.
        cell(0, h, 0, h + 2, ctx.Caption(HeaderTextManual, 7, 0));
        cell(1, h, 1, h + 2, ctx.Caption(HeaderTextManual, 7, 1));
        cell(2, h, 3, h, ctx.Caption(HeaderTextManual2, 1, 0));
        cell(2, h + 1, 2, h + 2, ctx.Caption(HeaderTextManual, 7, 2));
        cell(3, h + 1, 3, h + 2, ctx.Caption(HeaderTextManual, 7, 3));
        cell(4, h, 4, h, ctx.Caption(HeaderTextManual, 7, 4));
        cell(4, h + 1, 4, h + 1, ctx.Caption(HeaderTextManual3, 2, 0));
        cell(4, h + 2, 4, h + 2, ctx.Caption(HeaderTextManual3, 2, 1));
        // Column 5 is split differently: the daily wage caption covers two rows, and the civil-law
        // payment has the third, level with the civil-law caption of column 4.
        cell(5, h, 5, h + 1, ctx.Caption(HeaderTextManual, 7, 5));
        cell(5, h + 2, 5, h + 2, ctx.Caption(HeaderTextManual5, 1, 0));
        cell(6, h, 6, h + 2, ctx.Caption(HeaderTextManual, 7, 6));
        for (int c = 0; c < 7; ++c)
            cell(c, h + 3, c, h + 3, c + 1);
        x.Row = h + 4;
    }
    ctx.ProgressStep();
    ctx.Status(Tr(QStringLiteral("Вывод данных")));
}

// Each manual line becomes a block of k rows for its executors followed by one row for the line's
// total. With two executors in the wages layout and y = 20, k is 4: the executors take rows 20 to
// 23, the total stands in row 24 and the next line starts at row 25.
void TManualExport::PrintRasc()
{
    const TCollRascenkaManual &list = *Smeta.Rasc;
    for (int i = 0; i < list.GetCount(); ++i) {
        TRascenkaManual *line = list.GetItem(i);
        if (!line)
            continue;
        const TCollIspol *executors = line->CollIsp.get();
        // At least one executor is counted even if the list is missing or empty. With k = 0 the
        // name's range would end above its own first row.
        int k = std::max(executors ? executors->GetCount() : 0, 1);
        if (!Indicator)
            k *= 2;
        const int y = x.Row;
        // The number's range ends one row lower than the name's, because it also covers the total
        // row, where column 1 holds the total's caption.
        x.S(x.Put(0, y, 0, y + k, line->get_Num()), 3, 1, 2, 9, true);
        x.S(x.Put(1, y, 1, y + k - 1, line->get_Name()), 1, 1, 2, 9, true);
        PrintIsp(executors, y);
        // PrintIsp does not move the cursor, so the total row is found from k and not from the
        // executors actually written.
        x.Row = y + k;
        x.S(x.Put(1, x.Row, x.Ctx.Lang(QStringLiteral("Итого по расценке"), QStringLiteral("Всього за розцінкою"))),
            1, 1, 2, 9, true);
        // Only column 6 carries the sum; columns 2 to 5 are styled empty so that the row keeps its
        // frame.
        for (int c = 2; c <= 6; ++c)
            x.S(c == 6 ? x.Put(c, x.Row, line->get_Summa()) : x.At(c, x.Row), 2, 1, 2, 9, true);
        ++x.Row;
    }
}

// Writes the executors from row e down. The row is a local copy, so the caller's cursor stays as
// it was; a missing entry is skipped without using up a row.
void TManualExport::PrintIsp(const TCollIspol *executors, int e)
{
    if (!executors)
        return;
    for (int i = 0; i < executors->GetCount(); ++i) {
        const TIspol *p = executors->GetItem(i);
        if (!p)
            continue;
        if (Indicator) {
            x.S(x.Put(2, e, p->get_Kol()), 3, 1, 2, 9, true);
            x.S(x.Put(3, e, p->get_Name(L())), 1, 1, 2, 9, true);
            x.S(x.Put(4, e, p->get_KolDays()), 3, 1, 2, 9, true);
            x.S(x.Put(5, e, p->get_ZP1()), 3, 1, 1, 9, true);
            x.S(x.Put(6, e, p->get_ZPVsego()), 2, 1, 1, 9, true);
            ++e;
            continue;
        }
        // The values stand in the row of the executor's kind of contract,
        // a dash in the other.
        const QString none = QStringLiteral(" - ");
        // Type 0 puts the values in the upper row, every other type in the lower one, in the order
        // of the two captions under column 4. For a civil-law executor at e = 10, row 10 gets the
        // dashes and row 11 the days and the daily pay.
        const bool labour = p->DogovorType == 0;
        x.S(x.Put(2, e, 2, e + 1, p->get_Kol()), 3, 1, 2, 9, true);
        x.S(x.Put(3, e, 3, e + 1, p->get_Name(L())), 1, 1, 2, 9, true);
        x.S(x.Put(4, e, labour ? p->get_KolDays() : none), 3, 1, 2, 9, true);
        x.S(x.Put(4, e + 1, labour ? none : p->get_KolDays()), 3, 1, 2, 9, true);
        x.S(x.Put(5, e, labour ? p->get_ZP1() : none), 3, 1, 1, 9, true);
        x.S(x.Put(5, e + 1, labour ? none : p->get_ZP1()), 3, 1, 1, 9, true);
        // The executor's total is not split by kind of contract, so it spans both rows, as the
        // quantity and the post do.
        x.S(x.Put(6, e, 6, e + 1, p->get_ZPVsego()), 2, 1, 1, 9, true);
        e += 2;
    }
}

// Called for the indicator layout only. The caption announces a breakdown only when Details()
// holds, since CostComponents then prints one right below.
void TManualExport::EstimateTotal()
{
    const int y = x.Row;
    x.S(x.At(0, y), 0, 1);
    QString caption;
    if (Details())
        caption = Dogovor() ? x.Ctx.Lang(QStringLiteral("Итого по договорной цене\nв том числе:"),
                                         QStringLiteral("Всього за договірною ціною,\nу тому числі:"))
                            : x.Ctx.Lang(QStringLiteral("Итого по смете\nв том числе:"),
                                         QStringLiteral("Всього по кошторису,\nу тому числі:"));
    else
        caption = Dogovor() ? x.Ctx.Lang(QStringLiteral("Итого по договорной цене"),
                                         QStringLiteral("Всього за договірною ціною"))
                            : x.Ctx.Lang(QStringLiteral("Итого по смете"), QStringLiteral("Всього по кошторису"));
    // The height is the same with and without the caption's second line.
    x.Height(y, 29.25);
    x.S(x.Put(1, y, 5, y, caption), 0, 1);
    x.S(x.Put(6, y, FormatFloat(GetRoundString(Smeta.FDigCount, true), Smeta.FSummaBezNds)), 10, 1);
    ++x.Row;
}

// Prints the estimate's cost lines with running numbers. Headings get no number and skipped lines
// use none up, so the printed numbers have no gaps.
void TManualExport::CostComponents()
{
    if (!Smeta.Rasch)
        return;
    // The combined width of the merged text columns, compared below with the number of characters
    // in the text as an estimate of whether it wraps.
    const int textWidth = ConvExcelWidthOf(*x.Sheet, 1, 5);
    // A long name or a formula line makes the row taller by this much.
    const double extra = 11;
    const QString printed = GetRoundString(Smeta.FDigCount, true);
    const QString blankZero = GetRoundString(Smeta.FDigCount, false);
    int n = 1;
    for (int i = 0; i < Smeta.Rasch->Count(); ++i) {
        const TDopZatrati *dz = Smeta.Rasch->Item(i);
        if (!dz)
            continue;
        // A "$" in the variable name marks a heading: it is printed even at zero and gets no
        // number, no currency and no formula line.
        const bool heading = dz->NameVar().contains(QChar('$'));
        // A zero amount removes a line only if its variable name is not blank.
        if (!heading && dz->Value == 0 && !dz->NameVar().trimmed().isEmpty())
            continue;
        const int y = x.Row;
        // The base for the additions below. A long name that also has a formula ends up 6 + 11 +
        // 11 = 28 higher than the row was.
        double height = x.HeightOf(y) + 6;
        QString number;
        if (!heading && dz->NameVar() == QStringLiteral("ЗП_ГРАЖД")) {
            // The wages under civil-law contracts are a part of item 1.
            number = QStringLiteral("1а.");
            // Makes the numbering go on from item 1 whatever came before: the increment at the end
            // of the loop turns this into 2, so the rows read 1., 1а., 2.
            n = 1;
        } else if (!heading) {
            number = QString::number(n) + QChar('.');
        }
        QString text = dz->Name[L()];
        if (!heading) {
            // Added before the width check, so that the currency counts towards the length of the
            // text.
            text += QChar(',') + QStringLiteral("грн");
            if (textWidth < text.size())
                height += extra;
            if (!dz->FormulaDig.isEmpty()) {
                text += QChar('\n') + ConvExcelFormula(dz->FormulaDig) + QStringLiteral(" = ") +
                        FormatFloat(printed, dz->Value);
                height += extra;
            }
        }
        x.Height(y, height);
        SideEdges(x.S(x.Put(0, y, number), 3, 1, 2, 9, false));
        SideEdges(x.S(x.Put(1, y, 5, y, text), 1, 1, 2, 9, false));
        SideEdges(x.S(x.Put(6, y, FormatFloat(blankZero, dz->Value)), 2, 1, 2, 9, false));
        // Reached only by lines that were printed, since the skipped ones leave the loop body
        // earlier.
        if (!heading)
            ++n;
        ++x.Row;
    }
}

// Adds the project's costs that are flagged both as calculated and as belonging to local
// estimates. They carry no number, and a zero amount is printed too.
void TManualExport::ProjectDopZat()
{
    const TCollSmetaDocument &proj = *x.Ctx.Proj;
    if (!proj.DopZat)
        return;
    for (int i = 0; i < proj.DopZat->Count(); ++i) {
        const TDopZatrati *dz = proj.DopZat->Item(i);
        if (!dz || !dz->IsCalc || !dz->IsLocSmt)
            continue;
        const int y = x.Row;
        // An offset to the font code, so the name goes from 2 to 12 and the amount from 1 to 11.
        const int bold = dz->FormatBold ? 10 : 0;
        x.Height(y, x.HeightOf(y) + 6);
        SideEdges(x.S(x.At(0, y), 1, 1, 1, 9, false));
        const QString text = ConvExcelProjectDopZatName(x.Ctx, *dz, Dogovor()) + QChar(' ') +
                             (dz->IsPrint ? ConvExcelFormula(dz->FormulaDig) : QString());
        SideEdges(x.S(x.Put(1, y, 5, y, text), dz->AlignRight ? 2 : 1, 1, 2 + bold, 9, false));
        SideEdges(x.S(x.Put(6, y, FormatFloat(Mask, dz->Value)), 2, 1, 1 + bold, 9, false));
        ++x.Row;
    }
}

} // namespace

// Seven Russian captions, then the same seven in Ukrainian. Position is the column number, so both
// halves must keep the same length and order.
const QString HeaderTextManual[14] = {
    QStringLiteral("№   п/п"),
    QStringLiteral("Перечень выполняемых работ"),
    QStringLiteral("количество"),
    QStringLiteral("должность"),
    QStringLiteral("Количество чел.-дней"),
    QStringLiteral("Основная заработная плата за 1 день,грн"),
    QStringLiteral("Всего заработная плата исполнителей работ,грн"),
    QStringLiteral("№   п/п"),
    QStringLiteral("Перелік виконуваних робіт"),
    QStringLiteral("кількість"),
    QStringLiteral("посада"),
    QStringLiteral("Кількість люд.-днів"),
    QStringLiteral("Основна заробітна плата за 1 день,грн"),
    QStringLiteral("Всього заробітна плата виконавців робіт,грн"),
};

// Must match HeaderTextManual entry for entry, because TableHeader swaps one array for the other.
// The wording differs in the last two columns, which here speak of the cost indicator and the
// plain total.
const QString HeaderTextManual4[14] = {
    QStringLiteral("№  п/п"),
    QStringLiteral("Перечень выполняемых работ"),
    QStringLiteral("количество"),
    QStringLiteral("должность"),
    QStringLiteral("Количество чел.-дней"),
    QStringLiteral("Показатель сметной стоимости в расчете на 1 чел-день,грн"),
    QStringLiteral("Всего,грн"),
    QStringLiteral("№  п/п"),
    QStringLiteral("Перелік виконуваних робіт"),
    QStringLiteral("кількість"),
    QStringLiteral("посада"),
    QStringLiteral("Кількість люд.-днів"),
    QStringLiteral("Показник кошторисної вартості розраховуючи на 1 люд-день,грн"),
    QStringLiteral("Всього,грн"),
};

// The shared caption above the quantity and post columns, used by both layouts.
const QString HeaderTextManual2[2] = {QStringLiteral("Исполнители"), QStringLiteral("Виконавці")};

// Two captions per language, labour contracts first. PrintIsp writes its two rows in this same
// order.
const QString HeaderTextManual3[4] = {
    QStringLiteral("по трудовым договорам"),
    QStringLiteral("по гражданско-правовым договорам"),
    QStringLiteral("за трудовими договорами"),
    QStringLiteral("за цивільно-правовими договорами"),
};

const QString HeaderTextManual5[2] = {QStringLiteral("Вознаграждение по ГПД за 1 день,грн"),
                                      QStringLiteral("Винагорода за ЦПД за 1 день,грн")};

// Sets up the context, writes the heading, runs the table methods in their printed order and hands
// over the workbook. Throws EvteExcelError if the context's document is missing or is not an
// estimate of this type.
std::unique_ptr<TvteXLSWorkbook> SmetaManualExcel(TConvExcelContext &ctx)
{
    auto *smeta = dynamic_cast<TSmetaDocumentManual *>(ctx.SmDoc);
    if (!smeta)
        throw EvteExcelError(Tr(QStringLiteral("Документ не является сметой по форме 3-П")).toStdString());
    TCollSmetaDocument &proj = *ctx.Proj;
    // The language and the print options must be in the context before the titles are built and
    // before the exporter asks for them.
    ctx.ProjLang = proj.LangPrn;
    ctx.PrintOpt = smeta->getCurrentPrintOpt();
    const TPrintDoc *opt = ctx.PrintOpt;
    const bool dog = opt && opt->IsDogovorPrice;
    const TConvExcelTitles titles = ConvExcelTitlePhrases(ctx, ConvExcelTitleFormLabour, dog);
    ctx.Status(Tr(QStringLiteral("Инициализация файла")));

    TConvExcelSheet x(ctx);
    TManualExport e(x, *smeta);
    e.Mask = GetFormatString(proj.FDigCount, false, false, true);
    ConvExcelPageSetup(*x.Sheet, false);
    x.Widths({4, 25, 6, 20, 7, 12, 12});

    const int r = ConvExcelFormRows(x, titles, dog, QStringLiteral("Форма № 3-П"), 6);
    ConvExcelHeading(x, r, titles, smeta->Num, 6);
    const QString objLabel =
        ctx.Lang(QStringLiteral("Наименование предприятия, стройки, сооружения, стадии проектирования, этапа, вида "
                                "проектных или изыскательских работ : "),
                 QStringLiteral("Найменування підприємства, будівництва, спорудження, стадії проектування, етапу, "
                                "виду проектних або вишукувальних робіт: "));
    const QString object = ConvExcelLines(smeta->NameStrojka);
    x.S(x.Put(0, r + 2, 1, r + 2, objLabel), 1, 1, 2, 10, false);
    x.S(x.Put(2, r + 2, 6, r + 2, object), opt && opt->IsBoldNameDoc ? 6 : 0, 10);
    // Excel does not fit the height of merged cells by itself, so the height is worked out from
    // both texts and the widths of the columns they span.
    x.Height(r + 2, ConvExcelLabelRowHeight(12.75, objLabel, object, ConvExcelWidthOf(*x.Sheet, 0, 1),
                                            ConvExcelWidthOf(*x.Sheet, 2, 6)));
    // An empty or blank name is replaced by a line of 47 underscores.
    auto orLine = [](const QString &text) { return text.trimmed().isEmpty() ? QString(47, QChar('_')) : text; };
    x.Height(r + 3, 24);
    x.WrapOff(x.S(x.Put(0, r + 3, 6, r + 3, titles.Contractor + orLine(proj.NamePodryad)), 1, 2, 2, 10, false));
    x.Height(r + 4, 24);
    x.WrapOff(x.S(x.Put(0, r + 4, 6, r + 4, titles.Customer + orLine(proj.NameZakaz)), 1, 2, 2, 10, false));
    x.Row = r + 6;

    e.TableHeader();
    e.PrintRasc();
    // An empty row that carries the table's outer edges on.
    for (int c : {0, 6})
        TManualExport::SideEdges(x.S(x.At(c, x.Row), 3, 1, 2, 9, false));
    ++x.Row;
    // The wages layout has no such row and goes straight on to the components.
    if (e.Indicator)
        e.EstimateTotal();
    if (e.Details())
        e.CostComponents();
    e.ProjectDopZat();
    // The table's bottom edge.
    x.S(x.At(0, x.Row, 6, x.Row), 1, 1, 2, 9, false)->Borders[vtexlEdgeTop].LineStyle = vtelsThin;
    ++x.Row;

    x.WrapOff(x.S(x.Put(1, x.Row,
                        ConvExcelTotalInWords(ctx,
                                              dog ? ctx.Lang(QStringLiteral("Всего по договорной цене: "),
                                                             QStringLiteral("Разом за договірною ціною: "))
                                                  : ctx.Lang(QStringLiteral("Всего по смете: "),
                                                             QStringLiteral("Всього по кошторису: ")),
                                              FormatFloat(e.Mask, proj.FSummaAll), proj.FSummaAll)),
                  1, 1, 2, 9, false));
    // Leaves one empty row between the total in words and the signatures.
    x.Row += 2;

    x.Signatures([&x](int y, const QString &dolg, const QString &name) {
        x.S(x.Put(1, y, dolg), 1, 2, 2, 9, false);
        x.S(x.Put(2, y, 3, y, QString(17, QChar('_'))), 3, 2, 2, 9, false);
        x.WrapOff(x.S(x.Put(4, y, 6, y, QString(12, QChar(' ')) + name), 3, 2, 2, 9, false));
    });
    // The first function writes the seal row, the second the date row; the date's right-hand cell
    // is one column wider.
    x.SealAndDate(
        [&x](int y, const QString &left, const QString &right) {
            x.Height(y, 24);
            x.WrapOff(x.S(x.Put(1, y, 2, y, left), 3, 10));
            x.WrapOff(x.S(x.Put(4, y, 5, y, right), 3, 10));
        },
        [&x](int y, const QString &left, const QString &right) {
            x.Height(y, 24);
            x.S(x.Put(1, y, 2, y, left), 3, 10);
            x.S(x.Put(4, y, 6, y, right), 3, 10);
        });
    // Workbook is a member of a local object, so it is not moved implicitly on return. After this
    // x no longer holds the workbook.
    return std::move(x.Workbook);
}
