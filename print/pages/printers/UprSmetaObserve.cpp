/*
 * Prints the estimate for inspecting buildings as an eleven-column table followed by additional
 * costs on a coarser three-cell grid. Prepare fixes the language, the masks and both sets of
 * boundaries, and the later steps depend on them. PrintData walks the rate lines and hands a line
 * without a size value to PrintRes, which lists its resources; both send their cells through
 * PrintLineRow so that wrapping and spacing agree. Vertical position is shared through Lay.StartY,
 * which each step moves past what it has drawn.
 */
#include "UprSmetaObserve.h"

#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaObserve.h"
#include "Util.h"

#include <algorithm>

// A namespace-scope const is normally private to its file; the extern declaration in the header
// gives this one external linkage, which lets UprSmetaASUTP.cpp use the same object.
const QString PrnSampleLine =
    QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя0123456789.,;:!?-");

namespace {

// The document's captions are Ukrainian in every print language.
constexpr int Ukrainian = 1;

// Volumes: up to four decimals, grouped, blank for zero.
const QString ObemMask = QStringLiteral(",##0.####;-,##0.####; ");

// The additional cost whose zero prints as a blank.
const QString BlankIfZeroVar = QStringLiteral("ПБ_ДЦ");

// The texts of the title block: the title, the subtitle and the captions
// under the object, the contractor and the customer.
struct TTitleTexts {
    QString Title;
    QString Subtitle;
    QString UnderObject;
    QString UnderContractor;
    QString UnderCustomer;
};

// The two sets are built once, on first use, and stay alive until the program ends, so the
// returned reference can be kept. PrintTitle handles both alike; the contract's empty subtitle
// still takes up its line.
const TTitleTexts &TitleTexts(bool dogovor)
{
    static const TTitleTexts estimate{
        QStringLiteral("КОШТОРИС №"),
        QStringLiteral("на обстеження, оцінку технічного стану і паспортизацію будівель і споруд"),
        QStringLiteral("(найменування)"),
        QStringLiteral("(найменування проектної організації)"),
        QStringLiteral("(найменування організації-замовника)"),
    };
    static const TTitleTexts contract{
        QStringLiteral("Договірна ціна № "),
        QString(),
        QStringLiteral("(найменування)"),
        QStringLiteral("Найменування проектної організації: "),
        QStringLiteral("Найменування організації-замовника: "),
    };
    return dogovor ? contract : estimate;
}

} // namespace

prSmetaObserve::prSmetaObserve(TPrLayout &layout) : TPrinterFrame(layout, 6) { SampleText = PrnSampleLine; }

void prSmetaObserve::Prepare()
{
    // The print language is overridden for this printer. The texts written in this file do not
    // depend on it, being literals or picked with the Ukrainian index.
    ProjLang = Ukrainian;
    // This mask serves the estimate's additional costs only; the project's costs in PrintDopZat
    // use fmtPrn.
    fmtPrnDZ = GetFormatString(2, false, false, true);
    SetTableColumns(TableWidth());
    Podpisi = TPodpisLayout{};
    Podpisi.DolgLeft = columns[0];
    Podpisi.DolgRight = columns[5] - 10;
    // The post text wraps at columns[4], where the signature line begins, although its drawing
    // area runs on to 10 units before columns[5].
    Podpisi.DolgWrap = columns[4] - columns[0];
    Podpisi.LineLeft = columns[4];
    Podpisi.LineRight = columns[6];
    Podpisi.NameLeft = columns[6];
    Podpisi.NameRight = columns[10];
    Podpisi.NameWrap = columns[10] - columns[6];
    Podpisi.Gap = 40;
    Podpisi.AdvanceByLastSignature = true;
}

void prSmetaObserve::PrintBody()
{
    PrintData();
    PrintDopZat();
}

void prSmetaObserve::SetTableColumns(int32_t D)
{
    stNum = ColumnWidth(D, 0.03, 50, 60);
    stVi = ColumnWidth(D, 0.10, 110, 120);
    stTi = ColumnWidth(D, 0.09, 110, 120);
    stV = ColumnWidth(D, 0.09, 110, 120);
    // The one column given as a plain share, without the two limits passed for the others: a table
    // 1900 units wide makes it 133.
    stV2 = RoundPx(0.07 * D);
    stKi = ColumnWidth(D, 0.10, 90, 100);
    stK1 = ColumnWidth(D, 0.05, 90, 100);
    stK2 = ColumnWidth(D, 0.05, 90, 100);
    stK3 = ColumnWidth(D, 0.05, 90, 100);
    stVsego = ColumnWidth(D, 0.07, 110, 120);
    // The name column absorbs whatever the others leave, limits and rounding included, which keeps
    // the total at exactly D.
    stName = D - (stNum + stVi + stTi + stV + stV2 + stKi + stK1 + stK2 + stK3 + stVsego);
    SetColumns({stNum, stName, stVi, stTi, stV, stV2, stKi, stK1, stK2, stK3, stVsego});
    // Copied from columns, so it must follow SetColumns. The third cell runs from the end of the
    // K1 column to the right edge and so covers K2, K3 and the labour total.
    columns2 = {columns[0], columns[1], columns[8], columns[11]};
}

QStringList prSmetaObserve::HeaderTexts() const
{
    // One text per column, in the order of SetColumns; a '#' inside a text marks a line break.
    return {
        QStringLiteral("№"),
        QStringLiteral("Види робіт"),
        QStringLiteral("Одиниця виміру"),
        QStringLiteral("Трудомісткість на од.виміру # люд.-год."),
        QStringLiteral("Од. виміру#обсягу робіт"),
        QStringLiteral("Обсяги робіт"),
        QStringLiteral("Коефіцієнти"),
        QStringLiteral("складність об`єкта К1"),
        QStringLiteral("стан конструкцій К2"),
        QStringLiteral("місце проведення обстеж. К3"),
        QStringLiteral("Трудомісткість люд.-год."),
    };
}

void prSmetaObserve::PrintTitle()
{
    const TTitleTexts &t = TitleTexts(Dogovor());
    const int32_t right = RightEdge();
    // Heights are reckoned in page units while StartY is in device units; Lay.Sym converts between
    // them.
    auto advance = [this](double units) { Lay.StartY += RoundPx(units * Lay.Sym); };

    advance(30);
    const int32_t h3 = TextHeight(3) + 20;
    SelectFont(3);
    Text(0, 0, right, h3, t.Title + SmDoc->Num, 37);
    advance(h3);

    const int32_t h1 = TextHeight(1) + 20;
    SelectFont(1);
    Text(0, 0, right, h1, t.Subtitle, 33);
    advance(1.5 * h1);

    // The object: one centred text over as many lines as it wraps into.
    int font = PrintOpt && PrintOpt->IsBoldNameDoc ? 5 : 1;
    SelectFont(font);
    int32_t L = TextHeight(font);
    QStringList lines;
    // Wrapping here serves only to find the height. The name itself is drawn by a single call, so
    // the rectangle must be tall enough for all its lines.
    Wrap(lines, right, SmDoc->NameStrojka);
    const int32_t objectHeight = int32_t(lines.size()) * L + 10;
    if (!lines.isEmpty())
        Text(0, 10, right, objectHeight, SmDoc->NameStrojka.trimmed(), DT_CENTER);
    // An empty name still moves down by the 10 units of padding.
    advance(objectHeight);

    // A rule, the caption under it, then the next name.
    auto ruleAndCaption = [&](const QString &caption) {
        Line(0, 10, right, 10);
        advance(20);
        SelectFont(0);
        Text(0, 0, right, TextHeight(0), caption, 37);
        advance(70);
    };
    // Draws a name line by line, each centred in its own strip. Three lines of height 40 occupy
    // the strips 0-40, 40-80 and 80-120, and the position then moves by 120.
    auto organisation = [&](const QString &name, bool bold) {
        const int f = bold ? 5 : 1;
        SelectFont(f);
        const int32_t l = TextHeight(f);
        // A missing name leaves one blank line, so the rule that follows keeps its distance and
        // there is room to write the name by hand.
        if (name.trimmed().isEmpty()) {
            advance(l);
            return;
        }
        QStringList rows;
        Wrap(rows, right, name.trimmed());
        for (int i = 0; i < rows.size(); ++i)
            Text(0, i * l, right, (i + 1) * l, rows[i], 37);
        advance(double(rows.size()) * l);
    };
    // Each caption belongs to the name above it, so the order has to be name, rule and caption,
    // then the next name.
    ruleAndCaption(t.UnderObject);
    organisation(Proj->NamePodryad, PrintOpt && PrintOpt->IsBoldPodryad);
    ruleAndCaption(t.UnderContractor);
    organisation(Proj->NameZakaz, PrintOpt && PrintOpt->IsBoldZakaz);

    // The last caption is drawn separately from ruleAndCaption because it is wrapped to the sheet
    // width first.
    Line(0, 10, right, 10);
    advance(20);
    font = 0;
    SelectFont(font);
    L = TextHeight(font);
    Wrap(lines, right, t.UnderCustomer);
    for (int i = 0; i < lines.size(); ++i)
        Text(0, i * L, right, (i + 1) * L, lines[i], 37);
    advance(L + 40);
}

// Works on a copy because the font used for measuring is changed in each cell. Whatever the caller
// puts in that field, -1 in this file, is overwritten.
void prSmetaObserve::PrintLineRow(const std::vector<TRowCell> &cells)
{
    // Every cell is wrapped in the body font, whatever it is drawn in.
    std::vector<TRowCell> measured = cells;
    for (TRowCell &c : measured)
        c.MeasureFont = 1;
    SelectFont(1);
    PrintRow(measured, TextHeight(1), 10, false, nullptr, 10);
}

void prSmetaObserve::PrintData()
{
    auto *doc = dynamic_cast<TSmetaDocumentObserve *>(SmDoc);
    // A document of another type, or one without rate lines, prints no table rows; PrintBody still
    // goes on to the additional costs.
    if (!doc || !doc->Rasc)
        return;
    const TCollRascenkaObserve &list = *doc->Rasc;
    for (int i = 0; i < list.GetCount(); ++i) {
        TRascenkaObserve *line = list.GetRasc(i);
        if (!line || !line->GetIsCalculate())
            continue;
        // Corrections come first, then coefficients, with '#' as the line break between them.
        // Either list may be absent and then adds an empty string.
        const QString popravki =
            ((line->Popr ? line->Popr->GetListPopr(Ukrainian) : QString()) + QChar('#') +
             (line->Koef ? line->Koef->GetListKoef(line->Koef->vzColl, Ukrainian, true, true, false, true, 0, false,
                                                   KoeffListOwnerKind)
                         : QString()))
                .trimmed();
        // A factor that is not set prints as an empty cell.
        auto factor = [](const std::unique_ptr<TFactorsObserve> &k) { return k ? k->GetValSt() : QString(); };
        PrintLineRow({
            {QString::number(line->Num), 1, -1, 37, 5, 0},
            {line->Name[Ukrainian] + QChar('#') + line->FStRaschet, 1, -1, 36, 5, 0},
            {line->GetSizePrn(Ukrainian), 1, -1, 37, 5, 0},
            {FormatFloat(QStringLiteral("0.####"), line->FTrud), 1, -1, 37, 5, 0},
            {line->Size[Ukrainian], 1, -1, 37, 5, 0},
            {FormatFloat(ObemMask, line->ObemVal), 1, -1, 37, 5, 0},
            {popravki, 6, -1, 36, 5, 0},
            {factor(line->k1), 1, -1, 37, 5, 0},
            {factor(line->k2), 1, -1, 37, 5, 0},
            {factor(line->k3), 1, -1, 37, 5, 0},
            {FormatFloat(QStringLiteral("0.###"), line->FSumma), 7, -1, 38, 0, 10},
        });
        // Resources are listed only for a line whose size value is exactly zero. They receive the
        // same correction text, so it is not composed again.
        if (line->SizeVal == 0)
            PrintRes(*line, popravki);
        // Drawn after the resources, so that a rate line and its resources form one block between
        // two horizontal rules.
        Line(columns.front(), 0, columns.back(), 0);
    }
}

// Prints the resources as rows of the main table. They have no number, and they repeat the
// parent's corrections and factors. Font 6 sets these cells apart from the parent's font 1, except
// for the name and the labour figure.
void prSmetaObserve::PrintRes(const TRascenkaObserve &line, const QString &popravki)
{
    if (!line.Res)
        return;
    auto factor = [](const std::unique_ptr<TFactorsObserve> &k) { return k ? k->GetValSt() : QString(); };
    for (int i = 0; i < line.Res->GetCount(); ++i) {
        const TResObserve *res = line.Res->GetItem(i);
        if (!res)
            continue;
        // Compared with the rate line, the two unit columns trade sources: Size fills the third
        // cell and GetSizePrn the fifth.
        PrintLineRow({
            {QString(), 1, -1, 37, 5, 0},
            {res->Name[Ukrainian], 1, -1, 36, 5, 0},
            {res->Size[Ukrainian], 6, -1, 37, 5, 0},
            {FormatFloat(QStringLiteral("0.####"), res->Value), 6, -1, 37, 5, 0},
            {res->GetSizePrn(Ukrainian), 6, -1, 37, 5, 0},
            {FormatFloat(ObemMask, res->ObemVal), 6, -1, 37, 5, 0},
            {popravki, 6, -1, 36, 5, 0},
            {factor(line.k1), 6, -1, 37, 5, 0},
            {factor(line.k2), 6, -1, 37, 5, 0},
            {factor(line.k3), 6, -1, 37, 5, 0},
            {FormatFloat(QStringLiteral("0.###"), res->Trud), 7, -1, 38, 0, 10},
        });
    }
}

// Bold switches the name from font 1 to 5 and the value from 7 to 8; right alignment applies to
// the name alone, since the value has a fixed format.
void prSmetaObserve::PrintDopZatRow(const QString &num, const QString &name, const QString &value, bool bold,
                                    bool right)
{
    PrintRowOn(columns2,
               {
                   {num, 1, -1, 37, 0, 10},
                   {name, bold ? 5 : 1, -1, uint16_t(right ? 38 : 36), 0, 10},
                   {value, bold ? 8 : 7, -1, 38, 0, 10},
               },
               TextHeight(1) + 10, 0, false);
}

void prSmetaObserve::PrintDopZat()
{
    // Built with the project's number of decimals, unlike fmtPrnDZ with its fixed two.
    const QString blankIfZero = GetFormatString(Proj->FDigCount, false, true, true);
    int num = 0;
    // Only the estimate's costs are numbered, from 1 and independently of the rate lines above.
    // The formula is appended to the name, because this grid has no column for it.
    for (const TDopZatrati *dz : EstimateDopZat(false)) {
        const QString value = FormatFloat(dz->NameVar() == BlankIfZeroVar ? blankIfZero : fmtPrnDZ, dz->Value);
        PrintDopZatRow(QString::number(++num), dz->Name[Ukrainian] + (dz->IsPrint ? dz->FormulaDig : QString()), value,
                       dz->FormatBold, dz->AlignRight);
    }
    for (const TDopZatrati *dz : ProjectDopZat())
        PrintDopZatRow(QString(),
                       ProjectDopZatName(*dz, dz->Name[Ukrainian] + (dz->IsPrint ? dz->FormulaDig : QString())),
                       FormatFloat(fmtPrn, dz->Value), dz->FormatBold, dz->AlignRight);
    // Closes the table on the narrower grid; its outer edges coincide with those of the main
    // table.
    Line(columns2.front(), 0, columns2.back(), 0);
}

void prSmetaObserve::PrintTotal()
{
    PrintTotalInWords(Dogovor() ? QStringLiteral("Разом за договірною ціною: ")
                                : QStringLiteral("Всього по кошторису: "),
                      TextHeight(1) + 10, true);
}
