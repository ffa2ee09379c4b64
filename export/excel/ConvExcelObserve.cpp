// An inspection estimate (inspection, technical-state assessment and
// certification of buildings) as a portrait sheet with the eleven-column
// table of the printed form. The document is Ukrainian in every print
// language.

#include "ConvExcelSheet.h"

#include "Translation.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "UClassRascenkaObserve.h"
#include "UClassSmeta.h"
#include "UClassSmetaObserve.h"
#include "UClassTypeAndConst.h"
#include "Util.h"

namespace {

// Builds the whole workbook in one language: this index selects the names and captions, and the
// project's own print language is not consulted. SmetaObserveExcel writes the heading at fixed
// rows and then lets TObserveExport add the work lines, the cost components and the project's
// costs, in that order. The three steps share the cursor x.Row, each going on where the previous
// one stopped. The number mask has to be set on the exporter before the project's costs are
// printed.
constexpr int ObserveLang = 1;

// The additional cost whose zero is left blank in the project's mask.
const QString ObserveBlankZeroVar = QStringLiteral("ПБ_ДЦ");

// The title phrases: the title before the number, the kind of works and the
// captions under the object, the contractor and the customer.
struct TObserveTitles {
    // Works is empty for a contract price, and its row in the heading is then written without
    // text.
    QString Title, Works, UnderObject, Contractor, Customer;
};

TObserveTitles ObserveTitles(bool dogovor)
{
    if (dogovor)
        return {QStringLiteral("Договірна ціна № "), QString(), QStringLiteral("(найменування)"),
                QStringLiteral("Найменування проектної організації: "),
                QStringLiteral("Найменування організації-замовника: ")};
    return {QStringLiteral("КОШТОРИС №"),
            QStringLiteral("на обстеження, оцінки технічного стану і паспортизації будівель і споруд"),
            QStringLiteral("(найменування)"), QStringLiteral("(найменування проектної ") + OrganizationUa() + QLatin1Char(')'),
            QStringLiteral("(найменування ") + OrganizationUa() + QStringLiteral("-замовника)")};
}

QString ObserveFactor(const std::unique_ptr<TFactorsObserve> &k)
{
    // A line need not have each of the three factors; a missing one gives an empty cell.
    return k ? k->GetValSt() : QString();
}

// The corrections and, below them, the coefficients of a line, trimmed;
// with `breaks` every "#" of the coefficients becomes a line break.
QString ObserveKoefText(const TRascenkaObserve &line, int lang, bool breaks)
{
    const QString popr = line.Popr ? line.Popr->GetListPopr(lang) : QString();
    QString koef = line.Koef ? line.Koef->GetListKoef(line.Koef->vzColl, lang, true, true, false, true, 0, false,
                                                      KoeffListOwnerKind)
                             : QString();
    if (breaks)
        koef.replace(QChar('#'), QChar('\n'));
    // Trimming also drops the joining line break when one of the two parts is empty, so a line
    // with coefficients alone does not start with an empty row.
    return (popr + QChar('\n') + koef).trimmed();
}

// Holds only references to the sheet and the estimate, both of which must outlive it. Every method
// skips its part when the list it prints is missing.
class TObserveExport {
public:
    TObserveExport(TConvExcelSheet &sheet, TSmetaDocumentObserve &smeta) : x(sheet), Smeta(smeta) {}

    void PrintRasc();
    void PrintResObserve(const TRascenkaObserve &line);
    void CostComponents();
    void ProjectDopZat();

    bool Dogovor() const { return x.Ctx.PrintOpt && x.Ctx.PrintOpt->IsDogovorPrice; }
    // The cells of one table row, each with its style code and border 0.
    void TableRow(std::initializer_list<std::pair<QString, int>> cells)
    {
        // Position in the list is the column, counted from 0, so a caller must give all eleven
        // cells, empty ones included; a shorter list would leave the end of the row without style
        // and frame.
        int c = 0;
        for (const auto &[value, style] : cells)
            x.S(x.Put(c++, x.Row, value), style, 0);
        ++x.Row;
    }

    TConvExcelSheet &x;
    TSmetaDocumentObserve &Smeta;
    QString Mask;
};

// Prints the lines that take part in the calculation, each followed by its resources where it has
// to be broken down.
void TObserveExport::PrintRasc()
{
    if (!Smeta.Rasc)
        return;
    const TCollRascenkaObserve &list = *Smeta.Rasc;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TRascenkaObserve *line = list.GetRasc(i);
        if (!line || !line->GetIsCalculate())
            continue;
        // The first cell shows the line's own Num, not a counter. The volume's mask has three
        // parts, for positive, negative and zero values: a negative volume keeps its minus and a
        // zero one shows a space.
        TableRow({
            {QString::number(line->Num), 1},
            {line->Name[ObserveLang] + line->FStRaschet, 0},
            {line->GetSizePrn(ObserveLang), 1},
            {FormatFloat(QStringLiteral("0.####"), line->FTrud), 1},
            {line->Size[ObserveLang], 1},
            {FormatFloat(QStringLiteral(",##0.####;-,##0.####; "), line->ObemVal), 1},
            // The line's own row names its corrections and coefficients in
            // Russian, as the printed form does.
            {ObserveKoefText(*line, 0, false), 0},
            {ObserveFactor(line->k1), 1},
            {ObserveFactor(line->k2), 1},
            {ObserveFactor(line->k3), 1},
            {FormatFloat(QStringLiteral("0.###"), line->FSumma), 2},
        });
        // Only a line with a zero SizeVal is broken down into its resources; otherwise its own row
        // is all that is printed.
        if (line->SizeVal == 0)
            PrintResObserve(*line);
    }
}

// Resource rows have no number, and they repeat the coefficients and the three factors of the line
// they belong to.
void TObserveExport::PrintResObserve(const TRascenkaObserve &line)
{
    if (!line.Res)
        return;
    // Built once before the loop, as the text is the same for each resource of the line.
    const QString koef = ObserveKoefText(line, ObserveLang, true);
    for (int i = 0; i < line.Res->GetCount(); ++i) {
        const TResObserve *res = line.Res->GetItem(i);
        if (!res)
            continue;
        TableRow({
            {QString(), 1},
            {res->Name[ObserveLang], 0},
            {res->Size[ObserveLang], 1},
            {FormatFloat(QStringLiteral("0.####"), res->Value), 1},
            {res->GetSizePrn(ObserveLang), 1},
            // Printed without a sign, and zero as a dash.
            {FormatFloat(QStringLiteral(",##0.####;,##0.####;-"), res->ObemVal), 1},
            {koef, 0},
            {ObserveFactor(line.k1), 1},
            {ObserveFactor(line.k2), 1},
            {ObserveFactor(line.k3), 1},
            {FormatFloat(QStringLiteral("0.###"), res->Trud), 2},
        });
    }
}

// Goes through the list twice: first to find the last line that will be printed, then to print,
// because that line gets a different border and amount style. If the fifth of five lines is a
// named zero, the fourth is the one that closes the block.
void TObserveExport::CostComponents()
{
    if (!Smeta.Rasch)
        return;
    const TCollDopZatrati &list = *Smeta.Rasch;
    auto printed = [&list](int i) {
        const TDopZatrati *dz = list.Item(i);
        // A line needs the calculation flag, and a zero amount drops it only if its variable name
        // is not blank.
        return dz && dz->IsCalc && !(dz->Value == 0 && !dz->NameVar().trimmed().isEmpty());
    };
    // Stays -1 when nothing qualifies, and the printing loop then does not run at all.
    int last = -1;
    for (int i = 0; i < list.Count(); ++i)
        if (printed(i))
            last = i;
    // Amounts here have two decimals whatever the project's digit count is; only the line named by
    // ObserveBlankZeroVar follows the project's setting.
    const QString twoDigits = GetFormatString(2, false, false, true);
    const QString blankZero = GetFormatString(x.Ctx.Proj->FDigCount, false, true, true);
    for (int i = 0; i <= last; ++i) {
        if (!printed(i))
            continue;
        // printed(i) has already ruled out a null entry, so the reference can be taken.
        const TDopZatrati &dz = *list.Item(i);
        const int y = x.Row;
        const int border = i == last ? 3 : 1;
        x.Height(y, 18);
        // Lines left out keep their numbers: the number is the position in
        // the list.
        x.S(x.Put(0, y, QString::number(i + 1)), 5, border);
        x.S(x.Put(1, y, 8, y, ConvExcelLines(dz.Name[ObserveLang] + (dz.IsPrint ? dz.FormulaDig : QString()))), 3,
            border);
        const bool blank = dz.NameVar() == ObserveBlankZeroVar;
        // Replaces the height of 18 set above.
        if (blank)
            x.Height(y, 24);
        x.S(x.Put(9, y, 10, y, FormatFloat(blank ? blankZero : twoDigits, dz.Value)), i == last ? 4 : 10, border);
        ++x.Row;
    }
}

// Goes on below the components with the project's costs that carry both flags. The first column
// stays empty, and zero amounts are printed.
void TObserveExport::ProjectDopZat()
{
    const TCollSmetaDocument &proj = *x.Ctx.Proj;
    if (!proj.DopZat)
        return;
    const int count = proj.DopZat->Count();
    for (int i = 0; i < count; ++i) {
        const TDopZatrati *dz = proj.DopZat->Item(i);
        if (!dz || !dz->IsCalc || !dz->IsLocSmt)
            continue;
        // Only the list's last entry closes the table.
        const bool last = i == count - 1;
        const int border = last ? 3 : 1;
        const int y = x.Row;
        x.Height(y, 24);
        x.S(x.At(0, y), last ? 0 : 3, border);
        // Under a contract price the cost of kind 1 gets a fixed caption in place of its own name;
        // the other kinds keep theirs.
        const QString name =
            dz->KindDZ == 1 && Dogovor() ? QStringLiteral("Разом за договірною ціною") : dz->Name[ObserveLang];
        x.S(x.Put(1, y, 8, y, ConvExcelLines(name + (dz->IsPrint ? dz->FormulaDig : QString()))), 3, border);
        x.S(x.Put(9, y, 10, y, FormatFloat(Mask, dz->Value)), 10, border);
        ++x.Row;
    }
}

} // namespace

// One caption per column in a single language, read directly by index. The order must match the
// cells that PrintRasc and PrintResObserve pass to TableRow.
const QString HeaderTextSmetaObserve[11] = {
    QStringLiteral("№"),
    QStringLiteral("Види робіт"),
    QStringLiteral("Одиниця виміру"),
    QStringLiteral("Трудомісткість на од.виміру\nлюд.-год."),
    QStringLiteral("Од. виміру     обсягу робіт"),
    QStringLiteral("Обсяги робіт"),
    QStringLiteral("Коефіцієнти"),
    QStringLiteral("скадність об`єкта К1"),
    QStringLiteral("стан конструкцій К2"),
    QStringLiteral("місце проведення обстеж. К3"),
    QStringLiteral("Трудомісткість люд.-год."),
};

// Throws EvteExcelError if the context's document is missing or of another type. Otherwise the
// heading takes rows 1 to 9, the table head rows 11 and 12, and the data starts at row 13.
std::unique_ptr<TvteXLSWorkbook> SmetaObserveExcel(TConvExcelContext &ctx)
{
    auto *smeta = dynamic_cast<TSmetaDocumentObserve *>(ctx.SmDoc);
    if (!smeta)
        throw EvteExcelError(Tr(QStringLiteral("Документ не является сметой на обследование")).toStdString());
    TCollSmetaDocument &proj = *ctx.Proj;
    // Set before the shared helpers are called, so that they work from this language too and not
    // from one left in the context.
    ctx.ProjLang = ObserveLang;
    ctx.PrintOpt = smeta->getCurrentPrintOpt();
    const bool dog = ctx.PrintOpt && ctx.PrintOpt->IsDogovorPrice;
    const TObserveTitles titles = ObserveTitles(dog);

    TConvExcelSheet x(ctx);
    TObserveExport e(x, *smeta);
    e.Mask = GetFormatString(proj.FDigCount, false, false, true);
    ConvExcelPageSetup(*x.Sheet, false);
    // Eleven widths, one for each column of HeaderTextSmetaObserve.
    x.Widths({3.09, 23, 9.07, 7.2, 6, 6, 11.98, 4.7, 4.7, 4.7, 7.09});

    x.Height(1, 24);
    x.WrapOff(x.S(x.Put(0, 1, 10, 1, titles.Title + smeta->Num), 30, 10));
    x.Height(2, 18);
    x.WrapOff(x.S(x.Put(0, 2, 10, 2, titles.Works), 1, 10));
    x.Height(4, 18);
    x.BottomEdge(x.S(x.Put(0, 4, 10, 4, smeta->NameStrojka), 5, 10));
    x.S(x.Put(0, 5, 10, 5, titles.UnderObject), 60, 10);
    x.Height(6, 24);
    x.BottomEdge(x.WrapOff(x.S(x.Put(0, 6, 10, 6, proj.NamePodryad), 5, 10)));
    x.S(x.Put(0, 7, 10, 7, titles.Contractor), 60, 10);
    x.Height(8, 24);
    x.BottomEdge(x.WrapOff(x.S(x.Put(0, 8, 10, 8, proj.NameZakaz), 5, 10)));
    x.S(x.Put(0, 9, 10, 9, titles.Customer), 60, 10);

    for (int c = 0; c < 11; ++c) {
        x.S(x.Put(c, 11, HeaderTextSmetaObserve[c]), 40, 0);
        x.S(x.Put(c, 12, c + 1), 40, 0);
    }
    x.Row = 13;

    e.PrintRasc();
    e.CostComponents();
    e.ProjectDopZat();

    // Leaves an empty row between the table and the total in words.
    ++x.Row;
    x.WrapOff(x.S(x.Put(1, x.Row,
                        ConvExcelTotalInWords(ctx,
                                              dog ? QStringLiteral("Всього за договірню ціною: ")
                                                  : QStringLiteral("Всього по кошторису: "),
                                              FormatFloat(e.Mask, proj.FSummaAll), proj.FSummaAll)),
                  0, 10));
    x.Row += 2;

    x.Signatures([&x](int y, const QString &dolg, const QString &name) {
        x.S(x.Put(0, y, 4, y, dolg), 3, 10);
        x.S(x.Put(6, y, 9, y, name), 3, 10);
    });
    x.SealAndDate(
        [&x](int y, const QString &left, const QString &right) {
            x.Height(y, 24);
            x.WrapOff(x.S(x.Put(0, y, 2, y, left), 3, 10));
            x.WrapOff(x.S(x.Put(6, y, 10, y, right), 3, 10));
        },
        [&x](int y, const QString &left, const QString &right) {
            x.Height(y, 24);
            x.WrapOff(x.S(x.Put(0, y, 2, y, left), 3, 10));
            x.WrapOff(x.S(x.Put(6, y, 10, y, right), 1, 2, 2, 10, false));
        });
    // The explicit move is needed because a member of a local object is not moved implicitly; x
    // must not be used for the workbook afterwards.
    return std::move(x.Workbook);
}
