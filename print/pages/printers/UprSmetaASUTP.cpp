/*
 * Prints an estimate for process-automation design work on top of prSmetaBase, whose title block
 * and total row it keeps while replacing the columns, the table, the coefficient block and the
 * additional costs. Prepare has to run before anything is drawn, because the drawing methods read
 * the column boundaries and the mask it sets. PrintBody then works down the page: each step draws
 * at Lay.StartY and leaves it below its own output. The amounts formatted here are not divided by
 * a thousand, unlike those of prSmetaBase.
 */
#include "UprSmetaASUTP.h"

#include "UClassDopzatrati.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaASUTP.h"
#include "UprSmetaObserve.h"
#include "Util.h"

prSmetaASUTP::prSmetaASUTP(TPrLayout &layout) : prSmetaBase(layout, 7) { SampleText = PrnSampleLine; }

// prSmetaBase::Prepare is not called, so its RoundDig choice of mask is not made: fmtPrn is used
// as it stands on entry.
void prSmetaASUTP::Prepare()
{
    fmtPrnDZ = fmtPrn;
    SetTableColumns(TableWidth());
    // Parts takes column boundaries, so the signature layout has to come after SetTableColumns.
    Podpisi = TPodpisLayout::Parts(columns[0], columns[2], columns[3], columns[5]);
    Podpisi.Gap = 40;
    Podpisi.AdvanceByLastSignature = true;
}

void prSmetaASUTP::PrintBody()
{
    PrintData();
    PrintKoeffDC();
    PrintDopZat();
}

void prSmetaASUTP::SetTableColumns(int32_t D)
{
    // Four shares are rounded separately and Hars takes the remainder, so the widths add up to
    // exactly D. With D = 1900 they are 76, 551, 570 and 228; Hars gets 475 and the boundaries
    // fall at 0, 76, 551, 1102, 1672 and 1900.
    NuppS = RoundPx(0.04 * D);
    NameS = RoundPx(0.29 * D);
    RaschetS = RoundPx(0.30 * D);
    MoneyS = RoundPx(0.12 * D);
    Hars = D - NuppS - NameS - RaschetS - MoneyS;
    SetColumns({NuppS, Hars, NameS, RaschetS, MoneyS});
}

QStringList prSmetaASUTP::HeaderTexts() const
{
    // The texts follow the order of the widths passed to SetColumns, one per column.
    return {
        QStringLiteral("№   п/п"),
        Lang(QStringLiteral("Характеристика предприятия, здания сооружения или вида работ"),
             QStringLiteral("Характеристика підприємства, будівлі, споруди або виду робіт")),
        Lang(QStringLiteral("№№ частей, глав, таблиц, §§ и пунктов, указаний к разделу или главе Сборника цен на "
                            "проектные и изыскательские работы для строительства"),
             QStringLiteral("№№ частин, глав, таблиць, §§ і пунктів, вказівок до розділу або глави Збірника цін на "
                            "проектні й вишукувальні роботи для будівництва")),
        Lang(QStringLiteral("Расчет стоимости"), QStringLiteral("Розрахунок вартості")),
        Lang(QStringLiteral("Стоимость, грн"), QStringLiteral("Вартість,грн")),
    };
}

QString prSmetaASUTP::TitleCaption() const
{
    return Dogovor() ? Lang(QStringLiteral("Договорная цена № "), QStringLiteral("Договірна ціна № "))
                     : Lang(QStringLiteral("СМЕТА №"), QStringLiteral("КОШТОРИС №"));
}

QString prSmetaASUTP::KindCaption() const
{
    // With an empty subtitle the base title block still moves down by that line's height.
    return Dogovor() ? QString() : Lang(QStringLiteral("на разработку АСУ ТП"), QStringLiteral("на розробку АСУ ТП"));
}

void prSmetaASUTP::PrintTableRow(int num, TCollRascenkaASUTP &table)
{
    const int L = LangIndex();
    SelectFont(1);
    // Every cell is wrapped in the body font, whatever it is drawn in.
    PrintRow({{QString::number(num), 1, 1, 37, 5, 0},
              {table.GetHarakter(L), 1, 1, 36, 5, 0},
              {table.GetNameForPrint(L, 1), 6, 1, 36, 5, 0},
              {table.GetRaschetNumeric(true, 0), 1, 1, 36, 5, 0},
              {table.FSummaSt, 7, 1, 38, 0, 10}},
             TextHeight(1), 10, false, nullptr, 10);
    Line(columns.front(), 0, columns.back(), 0);
}

void prSmetaASUTP::PrintData()
{
    auto *doc = dynamic_cast<TSmetaASUTP *>(SmDoc);
    int num = 0;
    if (doc) {
        // The number rises only for a table that is printed, so the numbering has no gaps: with
        // Table2 empty, Table1 gets 1 and Table3 gets 2.
        for (TCollRascenkaASUTP *table : {doc->Table1.get(), doc->Table2.get(), doc->Table3.get()})
            if (table && table->Count() > 0)
                PrintTableRow(++num, *table);
    }
    const QString label = Dogovor() ? Lang(QStringLiteral("Итого по договорной цене"),
                                           QStringLiteral("Разом за договірною ціною"))
                                    : Lang(QStringLiteral("Итого по смете"), QStringLiteral("Всього по кошторису"));
    // The sum belongs to the document, so this row appears even when the cast above yields null.
    // The last argument rules all column boundaries, in line with the five-cell rows above.
    PrintTotalRow(label, FormatFloat(fmtPrn, SmDoc->FSumZP), true);
}

void prSmetaASUTP::PrintKoeffDC()
{
    const TCollKoefficentDC *dc = SmDoc->GetKoeffDCList();
    if (!dc)
        return;
    const double k = dc->GetCalcByVidZatrat();
    if (k == 1)
        return;
    const int32_t r = TextHeight(1) + 10;
    BreakIfNeeded(r, true);
    SelectFont(1);
    int32_t h = 0;
    int32_t most = 0;
    // The cells of a row share one StartY, and most is passed through all of them to give the row
    // height; StartY may therefore move only after the last cell.
    MultiStrInRamka(columns[0], columns[1], r, QString(), 1, 36, h, most, true);
    MultiStrInRamka(columns[1], columns[3], r, dc->GetNameLang(LangIndex()), 1, 36, h, most, true);
    MultiStrInRamka(columns[3], columns[4], r, FormatFloat(QStringLiteral("##0.00##"), k), 1, 38, h, most, true);
    MultiStrInRamka(columns[4], columns[5], r, QString(), 1, 36, h, most, true);
    Lay.StartY += RoundPx(most * Lay.Sym);

    // Without this reset the second row would start from the height of the first.
    most = 0;
    MultiStrInRamka(columns[0], columns[1], r, QString(), 1, 36, h, most, false);
    MultiStrInRamka(columns[1], columns[3], r,
                    Lang(QStringLiteral("Итого по смете с учетом коэффициента: "),
                         QStringLiteral("Всього по кошторису з урахуванням коефіцієнта: ")),
                    1, 36, h, most, false);
    MultiStrInRamka(columns[3], columns[5] - 10, r, FormatFloat(fmtPrn, SmDoc->GetSummaBezNDSWithKoeffDC()), 7, 38,
                    h, most, false);
    // Boundaries 2 and 4 are left out, so the label and the amount each span two columns.
    PrintColumns({columns[0], columns[1], columns[3], columns[5]}, most);
    Lay.StartY += RoundPx(most * Lay.Sym);
}

void prSmetaASUTP::PrintDopZat()
{
    const int L = LangIndex();
    // Builds the five cells for both kinds of cost. FormatBold moves the name from font 1 to 5 and
    // the amount from 7 to 8, AlignRight affects the name alone, and the formula stays blank
    // unless IsPrint is set.
    auto cells = [this](const TDopZatrati &dz, const QString &name, const QString &basis) {
        return std::vector<TRowCell>{
            {QString(), 1, -1, 36, 0, 10},
            {name, dz.FormatBold ? 5 : 1, -1, uint16_t(dz.AlignRight ? 38 : 36), 0, 10},
            {basis, 1, -1, 36, 0, 10},
            {dz.IsPrint ? dz.FormulaDig : QString(), 7, -1, 36, 0, 10},
            {FormatFloat(fmtPrnDZ, dz.Value), dz.FormatBold ? 8 : 7, -1, 38, 0, 10},
        };
    };
    for (const TDopZatrati *dz : EstimateDopZat(true))
        PrintRow(cells(*dz, dz->Name[L], dz->NameRaschObosnov[L]), TextHeight(1), 10);
    // The project's costs have no basis text, and their 10 extra units go into the line height
    // instead of the argument after it.
    for (const TDopZatrati *dz : ProjectDopZat())
        PrintRow(cells(*dz, ProjectDopZatName(*dz, dz->Name[L]), QString()), TextHeight(1) + 10, 0);
}

void prSmetaASUTP::PrintTotal()
{
    PrintTotalInWords(Dogovor() ? Lang(QStringLiteral("Всего по договорной цене: "),
                                       QStringLiteral("Разом за договірною ціною: "))
                                : Lang(QStringLiteral("Всего по смете: "), QStringLiteral("Всього по кошторису: ")),
                      TextHeight(1) + 10, true);
}
