/*
 * Loads report templates, prepares them with a print model's values, fonts and paper, and turns
 * the prepared pages into workbook sheets. A template passes through UnshifrReport into a TReport,
 * and the callbacks set by BindReport then supply values, fonts and column widths while the engine
 * prepares each band. The two reports share one model, which BindModelTo moves to the report being
 * built. AddPagesFrom gathers pages prepared in another report into FReport1 and records them in
 * RepPartParamList, which ExportReportWorkbook later uses to split the pages into sheets. The free
 * functions build file, sheet and action names and can be used without the window's core.
 */
#include "UFReportCore.h"

#include "RepExport.h"
#include "RepGrid.h"
#include "RepReport.h"
#include "Registry.h"
#include "Translation.h"
#include "UConstStr.h"
#include "Util3.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

QString ReportKey = ReportKeyDefault;

// Reads the key from the machine-wide registry and falls back to ReportKeyDefault when the value
// is absent or empty. ReportKey itself is not touched here, so the result takes effect only once
// it is assigned.
QString ReportKeySetting()
{
    const std::optional<QString> v =
        TRegistryStore(TRegistryScope::Machine)
            .ReadString(QStringLiteral("SOFTWARE\\Tarvimo\\") + ProgramName, QStringLiteral("ReportKey"));
    return v && !v->isEmpty() ? *v : ReportKeyDefault;
}

// Replaces the bytes in place, using the value ReportKey has at the moment of the call.
// UnshifrReport needs the same key to restore them.
void ShifrReport(QByteArray &bytes)
{
    TStreamI cipher;
    cipher.Init(ReportKey);
    TMemoryStream stream;
    stream.SetBytes(bytes);
    cipher.SaveToStream(stream);
    bytes = stream.Bytes();
}

void UnshifrReport(QByteArray &bytes, const QString &fileName)
{
    // A template already in plain markup, with or without a UTF-8 byte order mark, is returned
    // unchanged, so both forms load through the same path.
    if (bytes.startsWith('<') || bytes.startsWith("\xEF\xBB\xBF<"))
        return;
    TStreamI cipher;
    cipher.Init(ReportKey);
    TMemoryStream stream;
    stream.SetBytes(bytes);
    try {
        cipher.LoadFromStream(stream);
    } catch (const ECipherError &) {
        // A failed decryption becomes a message that names the file. The bytes are assigned only
        // after success, so the caller's array is still the original one here.
        throw TReportError(Tr(QStringLiteral("Файл \"%1\" не является шаблоном отчета: он не начинается с \"<\" и не "
                                             "является зашифрованным шаблоном"))
                               .arg(QDir::toNativeSeparators(fileName)));
    }
    bytes = stream.Bytes();
    // Zero bytes at the end are dropped after decryption, so that the markup ends with its last
    // real character: "<a/>" followed by three zeros comes back as "<a/>".
    qsizetype end = bytes.size();
    while (end > 0 && bytes[end - 1] == '\0')
        --end;
    bytes.truncate(end);
}

// Returns a reference to a function-local static, so callers set the override by assigning through
// it. An empty string means that no override is in force.
QString &ReportProgramFolderOverride()
{
    static QString folder;
    return folder;
}

QString ReportProgramFolder()
{
    if (!ReportProgramFolderOverride().isEmpty())
        return ReportProgramFolderOverride();
    // The application folder is known only once an application object exists; without one the
    // result is empty.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

// Numbers are padded to two digits, a negative subType is left out, and only variant 1 adds a
// suffix. Document 3 with subtype 1 and variant 1 gives report/03_01_DBN.rep under the program
// folder; with subtype -1 and variant 0 it gives report/03.rep.
QString ReportTemplateFileName(const QString &programFolder, int docNumber, int subType, int variant)
{
    QString name = QStringLiteral("report/") + QStringLiteral("%1").arg(docNumber, 2, 10, QLatin1Char('0'));
    if (subType >= 0)
        name += QStringLiteral("_%1").arg(subType, 2, 10, QLatin1Char('0'));
    if (variant == 1)
        name += QStringLiteral("_DBN");
    name += QStringLiteral(".rep");
    return QDir(programFolder).filePath(name);
}

namespace {

double FReportRound2(double v) { return std::round(v * 100) / 100; }

} // namespace

// Widens or narrows the columns whose memo names begin with an underscore until the row's right
// edge meets the band width, or a smaller limit set by a MaxWidth line. Columns are deduced from
// the left edges of the memos, new boundaries are computed, and every memo tied to a boundary is
// moved with it. A band without stretchable width is left with rounded coordinates only.
void AlignBandColumns(TPrintBand &band)
{
    constexpr int MaxColumns = 30;
    std::vector<TReportObject> &objects = band.Objects;
    double limit = -1;
    std::vector<int> memos;
    double stretchSum = 0;
    auto stretchable = [&objects](int i) { return objects[size_t(i)].Name.startsWith(QLatin1Char('_')); };
    for (int i = 0; i < int(objects.size()); ++i) {
        TReportObject &o = objects[size_t(i)];
        if (o.IsLine() && o.Name.startsWith(QLatin1String("MaxWidth")))
            limit = o.Width;
        // Invisible memos named _xx_ take no part, so they neither create columns nor add to the
        // stretchable width.
        if (!o.IsMemo() || (!o.Visible && o.Name.startsWith(QLatin1String("_xx_"))))
            continue;
        o.Left = FReportRound2(o.Left);
        o.Top = FReportRound2(o.Top);
        o.Width = FReportRound2(o.Width);
        o.Height = FReportRound2(o.Height);
        memos.push_back(i);
        if (stretchable(i))
            stretchSum += o.Width;
    }
    if (stretchSum < 0.1)
        return;
    // Column detection compares a memo only with the latest column, so equal left edges must stand
    // next to each other. The stable sort keeps the original order of memos with the same
    // position.
    std::stable_sort(memos.begin(), memos.end(), [&objects](int a, int b) {
        const TReportObject &x = objects[size_t(a)];
        const TReportObject &y = objects[size_t(b)];
        return x.Left != y.Left ? x.Left < y.Left : x.Top < y.Top;
    });

    // Columns from 1; the memo defining each and where every memo starts.
    std::vector<int> defining(1, -1);
    std::vector<int> startCol(objects.size(), 0);
    for (int i : memos) {
        const TReportObject &o = objects[size_t(i)];
        const int last = int(defining.size()) - 1;
        if (last == 0 || std::abs(o.Left - objects[size_t(defining[size_t(last)])].Left) >= 0.01) {
            // Memos beyond the thirtieth column keep a start column of 0, which the final loop
            // never visits, so their left edge stays where it was.
            if (last >= MaxColumns)
                continue;
            defining.push_back(i);
            startCol[size_t(i)] = last + 1;
            continue;
        }
        const TReportObject &d = objects[size_t(defining[size_t(last)])];
        // The narrowest memo defines a column, because a wider one starting at the same place may
        // span several. At equal width a stretchable memo wins, otherwise the column would be
        // treated as fixed.
        if (o.Width < d.Width || (o.Width == d.Width && stretchable(i) && !stretchable(defining[size_t(last)])))
            defining[size_t(last)] = i;
        startCol[size_t(i)] = last;
    }
    const int n = int(defining.size()) - 1;
    std::vector<double> x(size_t(MaxColumns) + 2, 0.0);
    for (int k = 1; k <= n; ++k)
        x[size_t(k)] = objects[size_t(defining[size_t(k)])].Left;
    // The extra boundary after the last column is the right edge of its defining memo. At least
    // one column exists here, since a stretchable width was found above.
    x[size_t(n) + 1] = objects[size_t(defining[size_t(n)])].Right();

    double target = FReportRound2(band.Width);
    if (limit >= 0 && limit < target)
        target = limit;
    // Positive when the row has to grow and negative when it has to shrink; a difference below
    // 0.01 is not worth moving anything for.
    const double d = target - x[size_t(n) + 1];
    if (std::abs(d) < 0.01)
        return;

    // A memo's right edge is tied to the first boundary within 1.01 of it, which tolerates small
    // gaps between cells. A memo that matches none keeps 0 here and its width is not changed.
    std::vector<int> endBoundary(objects.size(), 0);
    for (int i : memos) {
        const double right = objects[size_t(i)].Right();
        for (int k = 1; k <= n + 1; ++k)
            if (std::abs(x[size_t(k)] - right) <= 1.01) {
                endBoundary[size_t(i)] = k;
                break;
            }
    }

    int count = 0;
    for (int k = 1; k <= n; ++k)
        if (stretchable(defining[size_t(k)]))
            ++count;
    // Each stretchable column gets a rounded share in proportion to its width, and the last one
    // takes what is left, so rounding errors do not add up. With 10 to distribute over columns of
    // 30 and 60, the first gets 10 * 30 / 90 = 3.33 and the last 6.67.
    double remainder = d;
    std::vector<double> nx(x.size(), 0.0);
    nx[1] = x[1];
    for (int k = 1; k <= n; ++k) {
        const double w = x[size_t(k) + 1] - x[size_t(k)];
        double share = 0;
        if (stretchable(defining[size_t(k)])) {
            if (count >= 2) {
                share = FReportRound2(d * w / stretchSum);
                remainder -= share;
                --count;
            } else {
                share = FReportRound2(remainder);
                remainder = 0;
                count = 0;
            }
        }
        // A column that would come out at 1 or less keeps its old width, so shrinking cannot make
        // it vanish or turn negative.
        const double nw = w + share > 1 ? w + share : w;
        nx[size_t(k) + 1] = nx[size_t(k)] + nw;
    }
    // Boundaries are applied from left to right, because a width is computed from the memo's Left,
    // which must already have its new value when the end boundary is reached.
    for (int k = 1; k <= MaxColumns && k <= n + 1; ++k) {
        for (int i : memos)
            if (startCol[size_t(i)] == k)
                objects[size_t(i)].Left = nx[size_t(k)];
        for (int i : memos)
            if (endBoundary[size_t(i)] == k)
                objects[size_t(i)].Width = nx[size_t(k)] - objects[size_t(i)].Left;
    }
}

// Draws a bottom border under the visible memos that reach the lowest edge of the band, except a
// memo named "1". Both passes round the edge the same way, which makes the exact comparison
// reliable. BindReport also registers it as a function for templates.
void DoBandDelimiter(TPrintBand &band)
{
    double lowest = -1;
    for (const TReportObject &o : band.Objects)
        if (o.IsMemo() && o.Visible)
            lowest = std::max(lowest, FReportRound2(o.Top + o.Height));
    for (TReportObject &o : band.Objects)
        if (o.IsMemo() && o.Visible && FReportRound2(o.Top + o.Height) == lowest && o.Name != QLatin1String("1"))
            o.Frame.Bottom = true;
}

// --- Exports.

QString ReportExportActionName(TReportExportKind kind)
{
    // Indexed directly by the enum value, so the order here must follow TReportExportKind, and a
    // new kind needs its name at the matching place.
    static const char *const names[] = {"a_Export_PDF",    "a_Export_RTF",  "a_Export_ODS", "a_Export_ODT",
                                        "a_Export_HTML5", "a_Export_DOCX", "a_Export_XLSX"};
    return QString::fromLatin1(names[kind]);
}

// Looks for the stored text, ignoring case, anywhere in the action names. An empty setting means
// PDF, an unknown one ends as XLSX, and of several matches the last wins: "od" fits both ODS and
// ODT and gives ODT.
TReportExportKind DefaultReportExportKind(const QString &stored)
{
    const QString wanted = (stored.isEmpty() ? QStringLiteral("PDF") : stored).toUpper();
    TReportExportKind chosen = reExportXLSX;
    for (int k = reExportPDF; k <= reExportXLSX; ++k)
        if (ReportExportActionName(TReportExportKind(k)).toUpper().contains(wanted))
            chosen = TReportExportKind(k);
    return chosen;
}

// Replaces characters that Windows forbids in file names, then cuts the name so that folder and
// name together stay within 250 characters. A folder of 240 characters leaves 10 for the name, and
// one of 250 or more leaves an empty name.
QString ReportExportName(const QString &modelName, const QString &folder)
{
    QString name = modelName;
    for (QChar &c : name)
        if (QStringLiteral("/\\|*?:<>\"").contains(c))
            c = QLatin1Char('_');
    const int room = 250 - int(folder.size());
    return room > 0 ? name.left(room) : QString();
}

// Adds a separator only when the folder lacks one, and none for an empty folder, so the result
// stays a bare relative name. Folder "out", name "Act" and code "pdf" give out/Act_E-mail.pdf.
QString ReportMailFileName(const QString &folder, const QString &exportName, const QString &formatCode)
{
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QDir::separator()))
        dir += QLatin1Char('/');
    return dir + exportName + QStringLiteral("_E-mail.") + formatCode;
}

QString ReportSheetName(const QString &listName, int sheetNumber, bool numbered)
{
    QString name = numbered ? QStringLiteral("(%1)").arg(sheetNumber) + listName : listName;
    QString out;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u == 2)
            out += QLatin1Char(' ');
        else if (u == 4 || u == 31 || QStringLiteral(":*?/\\[]").contains(c))
            continue;
        else
            out += c;
    }
    while (out.startsWith(QLatin1Char('\'')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('\'')))
        out.chop(1);
    return out.left(31);
}

// An ampersand starts a control code in workbook headers, so a literal one has to be doubled.
// Apply this to the text only, before the codes are added.
QString ReportHeaderText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

namespace {

// Bands whose objects a workbook leaves out: page and column headers and
// footers with their children.
bool FReportHiddenFromExport(const TPreparedBand &band)
{
    switch (band.Kind) {
    case TBandKind::PageHeader:
    case TBandKind::PageFooter:
    case TBandKind::ColumnHeader:
    case TBandKind::ColumnFooter:
        return true;
    // Of the child bands, only those chained to a column header, or carrying its child name, are
    // left out.
    case TBandKind::Child:
        return band.ChainKind == TBandKind::ColumnHeader || band.Name.startsWith(QLatin1String("_ColumnHeader_Child"));
    default:
        return false;
    }
}

} // namespace

// Prepares a page for the grid: hides header and footer objects and turns separating lines into
// cell borders. A child or data footer band no higher than 1 acts as a separator, and the next
// master band, if named, gets a top border on the memos at its upper edge.
void BeforeExportPageExel(TPreparedPage &page)
{
    bool separator = false;
    TPreparedBand *previous = nullptr;
    for (TPreparedBand &band : page.Bands) {
        if (FReportHiddenFromExport(band)) {
            for (TReportObject &o : band.Objects)
                if (!o.Name.isEmpty()) {
                    // Leaves out the export flag but keeps preview and print. Unnamed objects are
                    // skipped here and in AfterExportPageExel, so the two conditions must stay
                    // alike.
                    o.Visibility = visPreview | visPrint;
                    o.Visible = false;
                }
        } else if (band.Kind == TBandKind::MasterData) {
            if (separator && !band.Name.isEmpty())
                for (TReportObject &o : band.Objects)
                    if (o.IsMemo() && o.Top - band.Top <= 1)
                        o.Frame.Top = true;
            separator = false;
        } else if (band.Kind == TBandKind::Child || band.Kind == TBandKind::DataFooter) {
            separator = false;
            const bool line = std::any_of(band.Objects.begin(), band.Objects.end(), [&band](const TReportObject &o) {
                return o.IsLine() && o.Height == 0 && o.Left - band.Left <= 1;
            });
            // A zero-height line at the left edge of the band becomes the bottom border of the
            // master band directly before it, on memos ending within 2 of that band's lower edge.
            // Any other band in between, even a hidden one, breaks this link.
            if (line && previous && previous->Kind == TBandKind::MasterData && !previous->Name.isEmpty())
                for (TReportObject &o : previous->Objects)
                    if (o.IsMemo() && std::abs(o.Bottom() - previous->Top - previous->Height) <= 2)
                        o.Frame.Bottom = true;
            if (band.Height <= 1)
                separator = true;
        }
        previous = &band;
    }
}

// Makes the objects hidden by BeforeExportPageExel visible again with fixed values, not remembered
// ones. The borders added there remain.
void AfterExportPageExel(TPreparedPage &page)
{
    for (TPreparedBand &band : page.Bands)
        if (FReportHiddenFromExport(band))
            for (TReportObject &o : band.Objects)
                if (!o.Name.isEmpty()) {
                    o.Visibility = visAll;
                    o.Visible = true;
                }
}

namespace {

// Row heights of empty rows above the content marker: 0.6 pt.
constexpr double FReportFlatRowMm = 0.6 * 25.4 / 72;

bool FReportIsTitleRowCell(const TGridCell *cell, const char *text)
{
    return cell && cell->Text.trimmed() == QLatin1String(text);
}

// The leftmost and the next cell that begin in the row.
std::pair<const TGridCell *, const TGridCell *> FReportFirstCells(const TGridSheet &sheet, int row)
{
    const TGridCell *first = nullptr;
    const TGridCell *second = nullptr;
    for (const TGridCell &c : sheet.Cells) {
        if (c.Row != row)
            continue;
        // A new leftmost cell pushes the former one into second place, so one pass finds both in
        // any cell order. Either result is null when the row has too few cells.
        if (!first || c.Col < first->Col) {
            second = first;
            first = &c;
        } else if (!second || c.Col < second->Col) {
            second = &c;
        }
    }
    return {first, second};
}

// Finishes a built sheet: finds the row to repeat as print titles and flattens empty rows. A null
// list, or one without this part, skips the titles only.
void FReportFinishSheet(TGridSheet &sheet, TRepPartParamList *parts, int part)
{
    // The print titles: the column-number row "1", "2", ...
    for (int r = 0; r < sheet.RowCount() && parts && parts->Has(part); ++r) {
        // A row counts as the column-number row when its first cell is "1" and the next one "1" or
        // "2". If the second cell does not fit, the choice is reset to -1 and a later row can
        // still claim it. The stored line counts from 1, so row index 4 is kept as 5.
        const auto [first, second] = FReportFirstCells(sheet, r);
        if (FReportIsTitleRowCell(first, "1") && parts->GetPrintTitlesLine(part) < 0)
            parts->SetPrintTitlesLine(part, r + 1);
        if (parts->GetPrintTitlesLine(part) == r + 1 && !FReportIsTitleRowCell(second, "1") &&
            !FReportIsTitleRowCell(second, "2"))
            parts->SetPrintTitlesLine(part, -1);
    }
    if (parts && parts->Has(part))
        sheet.PrintTitlesRow = parts->GetPrintTitlesLine(part);

    // Empty rows are made thin until the first row of the content marker.
    std::vector<bool> text(size_t(sheet.RowCount()), false);
    std::vector<bool> keep(size_t(sheet.RowCount()), false);
    std::vector<bool> marker(size_t(sheet.RowCount()), false);
    for (TGridCell &c : sheet.Cells) {
        // The text is blanked with a space instead of being cleared, so the row still counts as
        // filled below and is not flattened.
        if (c.Name == QLatin1String("_md03Oglavlenie") && !c.Text.isEmpty())
            c.Text = QStringLiteral(" ");
        // A cell spanning several rows marks each of them, otherwise the lower rows of a merged
        // cell would be taken for empty ones.
        for (int r = c.Row; r < c.Row + c.RowSpan && r < sheet.RowCount(); ++r) {
            if (!c.Text.isEmpty())
                text[size_t(r)] = true;
            if (c.Name.startsWith(QLatin1String("mNoFlatten")))
                keep[size_t(r)] = true;
            if (c.Name == QLatin1String("_mdp1") || c.Name == QLatin1String("_mdp3"))
                marker[size_t(r)] = true;
        }
    }
    for (int r = 0; r < sheet.RowCount(); ++r) {
        // The first marker row is doubled in height and ends the pass, so rows below it keep their
        // heights. Without a marker every empty row of the sheet is flattened, except those kept
        // by mNoFlatten cells.
        if (marker[size_t(r)]) {
            sheet.RowHeights[size_t(r)] *= 2;
            break;
        }
        if (!text[size_t(r)] && !keep[size_t(r)])
            sheet.RowHeights[size_t(r)] = FReportFlatRowMm;
    }
    if (sheet.Format.PaperSize == -1)
        sheet.Format.PaperSize = 9;
}

} // namespace

// Writes the prepared pages through the registered workbook writer. Missing pages, a missing
// writer or an exception while building the grid give false with a message in error; after that
// the writer's own result is returned.
bool ExportReportWorkbook(TPreparedPages &pages, TRepPartParamList *parts, const QString &leftHeader,
                          const QString &fileName, TWorkbookFormat format, QString &error)
{
    if (pages.Count() == 0) {
        error = Tr(QStringLiteral("В отчете нет страниц"));
        return false;
    }
    if (!ReportWorkbookWriter()) {
        error = Tr(QStringLiteral("Запись книг Excel и OpenDocument не подключена"));
        return false;
    }
    // An empty part list is treated like no list at all, so the code below needs to test only one
    // pointer. Sheets are numbered only when there are at least two parts.
    TRepPartParamList *list = parts && parts->Count() > 0 ? parts : nullptr;
    const bool numbered = list && list->Count() >= 2;
    std::vector<TGridPart> gridParts;
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            gridParts.push_back({list->Part(i).StartPageNumber - 1, list->Part(i).PageCount,
                                 ReportSheetName(list->Part(i).ListName, i + 1, numbered)});
    TGridOptions options;
    options.NoEmptyRows = true;
    options.NoPageBreaks = true;
    options.BeforePage = [](int, TPreparedPage &copy) { BeforeExportPageExel(copy); };
    options.AfterPage = [](int, TPreparedPage &copy) { AfterExportPageExel(copy); };
    std::vector<TGridSheet> sheets;
    try {
        sheets = BuildGrid(pages, gridParts, options);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    for (int s = 0; s < int(sheets.size()); ++s) {
        TGridSheet &sheet = sheets[size_t(s)];
        // The sheet index doubles as the part index, so sheets must stay in the order of
        // gridParts. CurentPart follows the loop and returns to -1 afterwards.
        if (list)
            list->CurentPart = s;
        // In these header codes &8 sets the font size and &P prints the page number. The space
        // after &8 matters: without it a text beginning with a digit would be read as part of the
        // size.
        sheet.HeaderLeft = QStringLiteral("&8 ") + ReportHeaderText(leftHeader);
        sheet.HeaderCenter = QStringLiteral("&8&P");
        sheet.HeaderRight = QStringLiteral("&8 ") + ReportHeaderText(list ? list->GetRHeader(s) : QString());
        FReportFinishSheet(sheet, list, s);
    }
    if (list)
        list->CurentPart = -1;
    return ReportWorkbookWriter()(sheets, fileName, format, error);
}

// --- The window's core.

TFReportCore::TFReportCore() : FReport1(std::make_unique<TReport>()), FReport2(std::make_unique<TReport>())
{
    ProgramFolder = ReportProgramFolder();
    FHost.Report = FReport1.get();
    // The callbacks capture this object, so it must stay at the same address for as long as the
    // reports can call them.
    BindReport(*FReport1);
    BindReport(*FReport2);
}

TFReportCore::~TFReportCore()
{
    // The model's datasets leave the report before the reports go.
    FClassPrintFR.reset();
}

// Takes ownership of the model. The old one is destroyed first, so its datasets are gone from the
// report before the new model is attached; a null pointer just detaches the current one.
void TFReportCore::SetClassPrintFR(std::unique_ptr<TReportParam> model)
{
    FClassPrintFR.reset();
    FClassPrintFR = std::move(model);
    if (FClassPrintFR)
        FClassPrintFR->SetReportForm(&FHost);
}

void TFReportCore::BindModelTo(TReport &report)
{
    // The model's datasets live in the report its template is built in
    // (the secondary report while a batch renders its documents).
    if (FHost.Report == &report)
        return;
    FHost.Report = &report;
    if (FClassPrintFR)
        FClassPrintFR->SetReportForm(&FHost);
}

// Without a model the subtype is -1, which gives the file name without a subtype.
QString TFReportCore::TemplateFileFor(int docNumber, int variant) const
{
    return ReportTemplateFileName(ProgramFolder, docNumber, FClassPrintFR ? FClassPrintFR->SubTypePrint() : -1,
                                  variant);
}

// Loads a template and, unless it is for the designer, applies the page settings and prepares it.
// Exceptions become false with a message. FHost.PrepareReport points to the report only during
// this work and is cleared on both ways out.
bool TFReportCore::LoadReport(TReport &report, int docNumber, int variant, bool designer, bool clear, QString &error)
{
    const QString fileName = TemplateFileFor(docNumber, variant);
    FDesignerShow = designer;
    if (clear)
        report.Clear();
    BindModelTo(report);
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw TReportError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
        QByteArray bytes = file.readAll();
        UnshifrReport(bytes, fileName);
        report.LoadFromBytes(bytes, fileName);
        report.FileName = fileName;
        FHost.PrepareReport = &report;
        if (!designer)
            ApplyPageSettings(report);
        // Styles belong to the loaded template, so they can be set only after loading, and they
        // must be in place before preparation.
        ApplyStyles(report);
        if (!designer)
            report.PrepareReport(clear);
        FHost.PrepareReport = nullptr;
        return true;
    } catch (const std::exception &e) {
        FHost.PrepareReport = nullptr;
        error = QString::fromUtf8(e.what());
        return false;
    }
}

// Prepares the template already in the report again with the model's current settings, without
// reading the file. A report with no pages gives false and leaves error untouched.
bool TFReportCore::RebuildReport(TReport &report, QString &error)
{
    if (report.PageCount() == 0)
        return false;
    BindModelTo(report);
    try {
        FHost.PrepareReport = &report;
        ApplyPageSettings(report);
        ApplyStyles(report);
        report.PrepareReport(true);
        FHost.PrepareReport = nullptr;
        return true;
    } catch (const std::exception &e) {
        FHost.PrepareReport = nullptr;
        error = QString::fromUtf8(e.what());
        return false;
    }
}

void TFReportCore::ApplyPageSettings(TReport &report)
{
    TReportParam *m = FClassPrintFR.get();
    if (!m)
        return;
    // Runs before the margins are read, so that the pages get the validated values.
    m->ValidateMarginsPrintOpt();
    const int width = m->GetPaperWidth();
    const int height = m->GetPaperHeight();
    for (int i = 0; i < report.PageCount(); ++i) {
        TPageFormat &f = report.Page(i).Format;
        // Orientation follows from the paper size itself, and equal sides count as portrait. The
        // model's lengths are divided by ten: a width of 2100 becomes 210.0.
        f.Landscape = width > height;
        f.PaperSize = m->GetPaperSize();
        f.Width = width / 10.0;
        f.Height = height / 10.0;
        f.LeftMargin = m->GetMarginLeft() / 10.0;
        f.TopMargin = m->GetMarginTop() / 10.0;
        f.RightMargin = m->GetMarginRight() / 10.0;
        f.BottomMargin = m->GetMarginBottom() / 10.0;
        f.MirrorMargins = m->GetMirrorField();
    }
}

void TFReportCore::ApplyStyles(TReport &report)
{
    TReportParam *m = FClassPrintFR.get();
    if (!m)
        return;
    struct TStyleRule {
        const char *Name;
        int Font; // 0 header, 1 text, 2 digits, 3 explainer
        bool Bold;
    };
    // Ties the template's style names to the four fonts of the print options. Bold is overwritten
    // for every style found, and styles the template lacks are skipped.
    const TStyleRule rules[] = {
        {"Style10", 0, false},
        {"Style20", 1, false},
        {"Style21", 1, m->GetTextIsBoldNameDoc()},
        {"Style22", 1, m->GetTextIsBoldPodryad()},
        {"Style23", 1, m->GetTextIsBoldZakaz()},
        {"Style30", 2, false},
        {"Style31", 2, m->GetDigitsIsBoldItog()},
        {"Style40", 3, false},
    };
    for (const TStyleRule &r : rules) {
        TReportStyle *style = report.FindStyle(QString::fromLatin1(r.Name));
        if (!style)
            continue;
        switch (r.Font) {
        case 0:
            style->Font.Name = m->GetHeaderFontName();
            style->Font.Size = m->GetHeaderFontSize();
            break;
        case 1:
            style->Font.Name = m->GetTextFontName();
            style->Font.Size = m->GetTextFontSize();
            break;
        case 2:
            style->Font.Name = m->GetDigitsFontName();
            style->Font.Size = m->GetDigitsFontSize();
            break;
        default:
            style->Font.Name = m->GetExplainerFontName();
            style->Font.Size = m->GetExplainerFontSize();
            break;
        }
        style->Font.Bold = r.Bold;
    }
}

// Resolves a name used in a template: page numbers first, then values published by the model, then
// the model's own GetValue. Without a model other names give an empty string.
QVariant TFReportCore::GetValue(TReport &report, const QString &name)
{
    const bool numbered = report.Preparing() && FPrintPageNumb;
    // CurrentPageIndex counts from 0, so with FStartPageNumb 5 the third page gives 2 + 5 = 7.
    // Outside preparation, or with page numbers off, the result is 0.
    if (name.compare(QLatin1String("PageN"), Qt::CaseInsensitive) == 0)
        return numbered ? report.CurrentPageIndex() + FStartPageNumb : 0;
    if (name.compare(QLatin1String("StartPageN"), Qt::CaseInsensitive) == 0)
        return numbered ? FStartPageNumb : 0;
    if (!FClassPrintFR)
        return QString();
    if (FClassPrintFR->HasPublished(name))
        return FClassPrintFR->PublishedText(name);
    return FClassPrintFR->GetValue(name);
}

// The memo's Tag selects the font: the tens choose header, text, digits or explainer, and the last
// digit decides about bold. Tags 10, 20, 30 and 40 leave the memo's own bold setting, and other
// tags change nothing.
void TFReportCore::ApplyFontRole(TReportObject &memo)
{
    TReportParam *m = FClassPrintFR.get();
    if (!m || !m->PrintOpt())
        return;
    auto set = [&memo](const QString &name, int size) {
        memo.Font.Name = name;
        memo.Font.Size = size;
    };
    switch (memo.Tag) {
    case 10:
    case 11:
    case 12:
        set(m->GetHeaderFontName(), m->GetHeaderFontSize());
        if (memo.Tag == 11)
            memo.Font.Bold = m->GetTextIsBoldNameDoc();
        else if (memo.Tag == 12)
            memo.Font.Bold = true;
        break;
    case 20:
    case 21:
    case 22:
    case 23:
        set(m->GetTextFontName(), m->GetTextFontSize());
        if (memo.Tag == 21)
            memo.Font.Bold = m->GetTextIsBoldNameDoc();
        else if (memo.Tag == 22)
            memo.Font.Bold = m->GetTextIsBoldPodryad();
        else if (memo.Tag == 23)
            memo.Font.Bold = m->GetTextIsBoldZakaz();
        break;
    case 30:
    case 31:
    case 32:
        set(m->GetDigitsFontName(), m->GetDigitsFontSize());
        if (memo.Tag == 31)
            memo.Font.Bold = m->GetDigitsIsBoldItog();
        else if (memo.Tag == 32)
            memo.Font.Bold = true;
        break;
    case 40:
        set(m->GetExplainerFontName(), m->GetExplainerFontSize());
        break;
    default:
        break;
    }
}

void TFReportCore::BindReport(TReport &report)
{
    TReport *r = &report;
    report.OnGetValue = [this, r](const QString &name) { return GetValue(*r, name); };
    report.FormatNumber = [](double value, const QString &format) { return FormatFloat(format, value); };
    // The model's BeforePrint is put off until the first band of the document; the flag makes it
    // run once for each document started.
    report.OnBeginDoc = [this] { FInitFRVariable = true; };
    report.OnBeforePrintBand = [this, r](TPrintBand &band) {
        if (FInitFRVariable) {
            FInitFRVariable = false;
            if (FClassPrintFR)
                FClassPrintFR->BeforePrint(*r);
        }
        if (band.Name == QLatin1String("mdVidRabot") || band.Name == QLatin1String("hdVidRabot") ||
            band.Name == QLatin1String("ftVidRabot"))
            band.Visible = FClassPrintFR && FClassPrintFR->GetIsPrintVidRabotSmeta();
        if (band.Name.startsWith(QLatin1Char('_')))
            AlignBandColumns(band);
    };
    report.OnBeforePrintObject = [this](TPrintBand &, TReportObject &object) {
        if (!object.IsMemo())
            return;
        ApplyFontRole(object);
        // Comes after ApplyFontRole because the spacing is computed from the font the memo finally
        // has.
        if (LineSpacingRule)
            object.LineSpacing = LineSpacingRule(object.Font);
    };
    // A batch printed on both sides starts each document on the front of a
    // sheet.
    report.OnAfterPrintBand = [this, r](const TPrintBand &band) {
        // The page index counts from 0, so a document ending on its third page has index 2, (2 +
        // 1) % 2 is 1, and a blank fourth page is added.
        if (FPrintFromNewSheet && band.Kind == TBandKind::MasterData &&
            band.Name.startsWith(QLatin1String("mdEndReport")) && (r->CurrentPageIndex() + 1) % 2 == 1)
            r->NewPage();
    };
    report.RegisterFunction(QStringLiteral("DoBandDelimiter"), DoBandDelimiter);
}

void TFReportCore::ClearReport(TReport &report) { report.Clear(); }

// Appends the prepared pages of another report to FReport1 and, when asked, records them as a
// part. An empty report, or FReport1 itself, is ignored.
void TFReportCore::AddPagesFrom(TReport &report, bool advancePageNumbers, bool asContents, bool addPart)
{
    const int added = report.PreparedPages().Count();
    if (added == 0 || &report == FReport1.get())
        return;
    TPreparedPages &pages = FReport1->PreparedPages();
    const int start = pages.Count() + 1;
    const bool part = addPart && FClassPrintFR;
    // The part is recorded before FStartPageNumb moves on, since it must hold the number of its
    // own first page.
    if (part)
        RepPartParamList.AddReport(FClassPrintFR->GetRightText(), FClassPrintFR->GetSheetNomerXLSX(), FStartPageNumb,
                                   start, added);
    if (!pages.Measurer())
        pages.SetMeasurer(report.PreparedPages().Measurer());
    pages.AppendFrom(report.PreparedPages());
    FAdvancePageNumbers = advancePageNumbers;
    if (asContents) {
        // Contents are prepared last but stand first, so both the pages and their part record move
        // to the front; moving only one would make parts point at the wrong pages.
        pages.MoveToFront(start - 1, added);
        if (part)
            RepPartParamList.MoveLastToFront();
        ReNumberPageN();
    }
    if (advancePageNumbers)
        FStartPageNumb += added;
}

// Recomputes page positions and numbers after the order has changed. With parts of 2 and 3 pages
// the start positions are 1 and 3; the first printed numbers are 1 and 3 when numbering runs on,
// and 1 and 1 when each part starts anew.
void TFReportCore::ReNumberPageN()
{
    int start = 1;
    int first = 1;
    for (int i = 0; i < RepPartParamList.Count(); ++i) {
        TReportPartInfo &part = RepPartParamList.Part(i);
        part.StartPageNumber = start;
        part.FirstPageNumber = first;
        start += part.PageCount;
        if (FAdvancePageNumbers)
            first += part.PageCount;
    }
    TPreparedPages &pages = FReport1->PreparedPages();
    int number = FStartPageNumb;
    for (int p = 0; p < pages.Count(); ++p) {
        TPreparedPage &page = pages.Page(p);
        // Only a filled mPageN memo in a page header that is the page's first band is rewritten;
        // an empty one stays empty, so pages printed without a number do not gain one.
        if (!page.Bands.empty() && page.Bands.front().Kind == TBandKind::PageHeader)
            for (TReportObject &o : page.Bands.front().Objects)
                if (o.IsMemo() && o.Name == QLatin1String("mPageN") && !o.Text.isEmpty()) {
                    const QString text = QStringLiteral("- %1 -").arg(number);
                    if (pages.Measurer())
                        pages.SetMemoText(o, text);
                    else {
                        // Without a measurer nothing recalculates the line breaks, so the text and
                        // its single line are set together.
                        o.Text = text;
                        o.Lines = QStringList{text};
                    }
                    break;
                }
        // The number advances on pages without a visible number too, so the following pages keep
        // their place in the count.
        ++number;
        if (!FAdvancePageNumbers && RepPartParamList.LastPartPage(p) >= 0)
            number = 1;
    }
}
