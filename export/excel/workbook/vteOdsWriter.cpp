/*
 * Turns a workbook model into an OpenDocument spreadsheet, a zip package of XML parts that are
 * built as pugixml trees in memory. Save applies the sheet limits, lets ToBytes build the whole
 * package and then hands the finished bytes to SaveWorkbookFile. ToBytes walks the sheets twice:
 * OdsTable fills content.xml and registers the formatting of the ranges in one TOdsCellStyles, and
 * OdsMasterPage fills styles.xml with the page setups. The cell styles are written after the last
 * table, when their set is complete. The parts refer to each other by generated names such as ta1,
 * mp1 and pm1, so both walks must number the sheets alike.
 */
#include "vteOdsWriter.h"

#include "vteExcel.h"
#include "vteZip.h"

#include <QHash>
#include <QIODevice>

#include <pugixml.hpp>

#include <string>

namespace {

// Save passes these two limits to CheckWorkbookLimits before it builds any XML.
constexpr int OdsMaxRows = 1048576;
constexpr int OdsMaxCols = 16384;

// pugixml delivers the output in several chunks, so each write appends to what came before.
struct TOdsStringWriter : pugi::xml_writer {
    std::string Text;
    void write(const void *data, size_t size) override { Text.append(static_cast<const char *>(data), size); }
};

QByteArray OdsBytes(const pugi::xml_document &doc)
{
    TOdsStringWriter writer;
    // The raw format adds no indentation or line breaks, so paragraphs hold just the text that was
    // put into them.
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(writer.Text);
}

std::string OdsUtf8(const QString &text)
{
    // Markup characters such as & and < are escaped by pugixml when the tree is saved; text
    // escaped here or by a caller would come out escaped twice.
    return VteXmlSafe(text).toStdString();
}

std::string OdsNumber(double value)
{
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is written as 0.3.
    // QString::number ignores the user's locale, so the decimal separator is a point, as the XML
    // needs.
    return QString::number(value, 'g', 15).toStdString();
}

std::string OdsColor(TvteColor color)
{
    // A system colour has no RGB value of its own here: index 5 becomes white and every other
    // index black, so vteclWindowText with index 8 is written as #000000.
    if ((color & 0xFF000000u) == 0xFF000000u)
        color = (color & 0xFF) == 5 ? 0xFFFFFF : 0x000000;
    // Red and blue change places, as the model keeps red in the low byte: 0x0000FF becomes
    // #ff0000. The zero fill keeps six digits for small values, such as 0x00FF00, which gives
    // #00ff00.
    const quint32 rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    return ("#" + QStringLiteral("%1").arg(rgb, 6, 16, QChar('0'))).toStdString();
}

// Builds the width, line and colour string of an fo:border attribute; a medium dashed black border
// gives "1.75pt dashed #000000". The switch settles the width, and the tests after it settle the
// line. Thin and the other styles not named in the switch keep 0.75pt.
std::string OdsBorder(const TvteXLSBorder &border)
{
    const char *line = "solid";
    double width = 0.75;
    switch (border.LineStyle) {
    case vtelsNone:
        return "none";
    case vtelsMedium:
    case vtelsMediumDashed:
    case vtelsMediumDashDot:
    case vtelsMediumDashDotDot:
    case vtelsSlantedDashDot:
        width = 1.75;
        break;
    case vtelsThick:
        width = 2.5;
        break;
    case vtelsDouble:
        line = "double";
        width = 2.25;
        break;
    case vtelsHair:
        width = 0.5;
        break;
    default:
        break;
    }
    // The border values of the format know no dash-dot lines, so dash-dot is written as dashed and
    // dash-dot-dot as dotted; the width chosen above still tells medium from thin.
    if (border.LineStyle == vtelsDashed || border.LineStyle == vtelsMediumDashed || border.LineStyle == vtelsDashDot ||
        border.LineStyle == vtelsMediumDashDot)
        line = "dashed";
    if (border.LineStyle == vtelsDotted || border.LineStyle == vtelsDashDotDot || border.LineStyle == vtelsMediumDashDotDot)
        line = "dotted";
    return QStringLiteral("%1pt %2 ").arg(width).arg(QString::fromLatin1(line)).toStdString() + OdsColor(border.Color);
}

// The column width in inches: the character unit is about seven pixels of
// 96 to the inch, with five pixels of padding.
double OdsColumnInches(int width)
{
    // The width counts 1/256 of a character: 2048 is 8 characters, so 8 * 7 + 5 = 61 pixels or
    // 0.6354 inches. A width of zero or less must give 0 and not the five pixels of padding.
    return width <= 0 ? 0.0 : (width / 256.0 * 7.0 + 5.0) / 96.0;
}

// Header text with the spreadsheet's codes (&P page, &N pages, &A sheet,
// &D date, &T time, &F file, && an ampersand) as paragraph content; size,
// font and emphasis codes are dropped.
void OdsHeaderRegion(pugi::xml_node region, const QString &text)
{
    pugi::xml_node p = region.append_child("text:p");
    QString plain;
    // Puts the literal text collected so far into the paragraph. It has to run before each field
    // is appended, or text and fields would change order: "Page &P of &N" becomes "Page ", the
    // page number, " of ", the page count.
    auto flush = [&p, &plain]() {
        if (!plain.isEmpty())
            p.append_child(pugi::node_pcdata).set_value(OdsUtf8(plain).c_str());
        plain.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // An ampersand at the very end has no code after it and stays as text.
        if (c != QChar('&') || i + 1 >= text.size()) {
            plain += c;
            continue;
        }
        // Codes are matched without regard to case. The index has already moved on to the code
        // character, so a code that no branch knows disappears together with its ampersand.
        const QChar code = text[++i].toUpper();
        if (code == QChar('&')) {
            plain += c;
        } else if (code == QChar('P')) {
            flush();
            // The text inside the field is a placeholder; the program that shows the page puts in
            // the real number.
            p.append_child("text:page-number").text() = "1";
        } else if (code == QChar('N')) {
            flush();
            p.append_child("text:page-count").text() = "1";
        } else if (code == QChar('A')) {
            flush();
            p.append_child("text:sheet-name").text() = "???";
        } else if (code == QChar('D')) {
            flush();
            p.append_child("text:date");
        } else if (code == QChar('T')) {
            flush();
            p.append_child("text:time");
        } else if (code == QChar('F')) {
            flush();
            p.append_child("text:file-name");
        } else if (code.isDigit()) {
            // A font size can have several digits, and one blank after it only separates it from
            // the text: "&12 2024" drops the size 12 and the blank and keeps "2024".
            while (i + 1 < text.size() && text[i + 1].isDigit())
                ++i;
            if (i + 1 < text.size() && text[i + 1] == QChar(' '))
                ++i;
        } else if (code == QChar('"')) {
            // Skips a quoted font name such as "Arial,Bold".
            while (i + 1 < text.size() && text[i + 1] != QChar('"'))
                ++i;
            // Steps onto the closing quote; when there is none, the index passes the end of the
            // text and the outer loop stops.
            ++i;
        }
    }
    flush();
}

// Gives each distinct formatting one automatic cell style. Name must have been called for all
// ranges before Write puts the styles out. The class keeps pointers to the ranges and does not own
// them, so the workbook must stay alive and unchanged from the first Name to the end of Write.
class TOdsCellStyles {
public:
    // The automatic style's name of the range's formatting.
    QString Name(const TvteXLSRange &range)
    {
        // The key holds the data style's name and not the format text, so formats that yield no
        // data style do not split otherwise equal styles.
        const QString dataStyle = DataStyle(range.Format);
        // The key must contain every property that Write reads. A property written there but
        // absent here would let differently formatted ranges share a style, and the look of the
        // first would win.
        QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                          .arg(range.Font.Name)
                          .arg(range.Font.Size)
                          .arg(range.Font.Color)
                          .arg(range.Font.Style)
                          .arg(int(range.HorizontalAlignment))
                          .arg(int(range.VerticalAlignment))
                          .arg(range.WrapText)
                          .arg(range.Rotation)
                          .arg(dataStyle);
        // The values 2 to 5 are the bottom, left, right and top edges. The diagonals, 0 and 1,
        // stay out because Write does not put them out.
        for (int t = 2; t < 6; ++t) {
            const TvteXLSBorder &b = range.Borders[TvteXLSBorderType(t)];
            key += QStringLiteral("|%1:%2").arg(int(b.LineStyle)).arg(b.Color);
        }
        key += QStringLiteral("|%1:%2").arg(int(range.FillPattern)).arg(range.ForegroundFillPatternColor);
        const auto it = FIndex.constFind(key);
        if (it != FIndex.constEnd())
            return it.value();
        const QString name = QStringLiteral("ce%1").arg(FIndex.size() + 1);
        FIndex.insert(key, name);
        // The first range with a given key stands for all later ones, as they agree in everything
        // that Write reads.
        FRanges.push_back({name, dataStyle, &range});
        return name;
    }

    // Adds the number styles first and then the cell styles that name them.
    void Write(pugi::xml_node styles) const
    {
        for (const auto &[name, format] : FDataStyles) {
            const TvteOdsNumberFormat nf = VteOdsNumberFormat(format);
            pugi::xml_node ns = styles.append_child("number:number-style");
            ns.append_attribute("style:name") = OdsUtf8(name).c_str();
            // The order of the child elements is the order of display, so the prefix must come
            // before the number and the suffix after it.
            if (!nf.Prefix.isEmpty())
                ns.append_child("number:text").text() = OdsUtf8(nf.Prefix).c_str();
            pugi::xml_node number = ns.append_child("number:number");
            number.append_attribute("number:decimal-places") = nf.Decimals;
            number.append_attribute("number:min-decimal-places") = nf.MinDecimals;
            number.append_attribute("number:min-integer-digits") = nf.MinIntegerDigits;
            if (nf.Grouping)
                number.append_attribute("number:grouping") = "true";
            if (!nf.Suffix.isEmpty())
                ns.append_child("number:text").text() = OdsUtf8(nf.Suffix).c_str();
        }
        // Both tables are indexed by the alignment enumerations. An empty entry means that no
        // alignment is written, as for general and fill; centring across a selection becomes plain
        // centring.
        static const char *const hNames[] = {"", "start", "center", "end", "", "justify", "center"};
        static const char *const vNames[] = {"top", "middle", "bottom", "automatic"};
        for (const TStyle &s : FRanges) {
            const TvteXLSRange &r = *s.Range;
            pugi::xml_node st = styles.append_child("style:style");
            st.append_attribute("style:name") = OdsUtf8(s.Name).c_str();
            st.append_attribute("style:family") = "table-cell";
            st.append_attribute("style:parent-style-name") = "Default";
            if (!s.DataStyle.isEmpty())
                st.append_attribute("style:data-style-name") = OdsUtf8(s.DataStyle).c_str();
            pugi::xml_node cell = st.append_child("style:table-cell-properties");
            cell.append_attribute("fo:border-left") = OdsBorder(r.Borders[vtexlEdgeLeft]).c_str();
            cell.append_attribute("fo:border-right") = OdsBorder(r.Borders[vtexlEdgeRight]).c_str();
            cell.append_attribute("fo:border-top") = OdsBorder(r.Borders[vtexlEdgeTop]).c_str();
            cell.append_attribute("fo:border-bottom") = OdsBorder(r.Borders[vtexlEdgeBottom]).c_str();
            // The bound keeps a value beyond the four known alignments from reading past the
            // table.
            if (r.VerticalAlignment < 4)
                cell.append_attribute("style:vertical-align") = vNames[r.VerticalAlignment];
            if (r.WrapText)
                cell.append_attribute("fo:wrap-option") = "wrap";
            // Angles from 1 to 90 go out as they are, while 91 to 180 mean 1 to 90 degrees the
            // other way: 135 gives 360 - 45 = 315. For 0 and for values above 180 no angle is
            // written.
            if (r.Rotation > 0 && r.Rotation <= 180)
                cell.append_attribute("style:rotation-angle") = r.Rotation <= 90 ? int(r.Rotation) : 360 - (r.Rotation - 90);
            // Patterns are reduced to a plain background: any pattern but none, hatched ones
            // included, fills the cell with the pattern's foreground colour.
            if (r.FillPattern != vtefpNone)
                cell.append_attribute("fo:background-color") = OdsColor(r.ForegroundFillPatternColor).c_str();
            if (r.HorizontalAlignment != vtexlHAlignGeneral && r.HorizontalAlignment < 7 && *hNames[r.HorizontalAlignment]) {
                // Without the source "fix" the alignment follows the type of the value and the
                // fo:text-align below has no effect.
                cell.append_attribute("style:text-align-source") = "fix";
                st.append_child("style:paragraph-properties").append_attribute("fo:text-align") =
                    hNames[r.HorizontalAlignment];
            }
            pugi::xml_node text = st.append_child("style:text-properties");
            text.append_attribute("fo:font-family") = OdsUtf8(r.Font.Name).c_str();
            const std::string size = std::to_string(r.Font.Size) + "pt";
            text.append_attribute("fo:font-size") = size.c_str();
            text.append_attribute("fo:color") = OdsColor(r.Font.Color).c_str();
            // Font.Style is a set of bits, so each flag is tested by itself and several can apply
            // together.
            if (r.Font.Style & vtefsBold)
                text.append_attribute("fo:font-weight") = "bold";
            if (r.Font.Style & vtefsItalic)
                text.append_attribute("fo:font-style") = "italic";
            if (r.Font.Style & vtefsUnderline) {
                text.append_attribute("style:text-underline-style") = "solid";
                text.append_attribute("style:text-underline-width") = "auto";
                text.append_attribute("style:text-underline-color") = "font-color";
            }
            if (r.Font.Style & vtefsStrikeOut)
                text.append_attribute("style:text-line-through-style") = "solid";
        }
    }

private:
    // Returns the name of the number style for a format, adding it on first use. The result is
    // empty when there is no format or when VteOdsNumberFormat cannot express it; the cell style
    // then carries no data style.
    QString DataStyle(const QString &format)
    {
        if (format.isEmpty() || !VteOdsNumberFormat(format).Valid)
            return QString();
        for (const auto &[name, text] : FDataStyles)
            if (text == format)
                return name;
        // The size is read before the new entry is in, so the names run N1, N2 and so on.
        FDataStyles.emplace_back(QStringLiteral("N%1").arg(FDataStyles.size() + 1), format);
        return FDataStyles.back().first;
    }

    struct TStyle {
        QString Name;
        QString DataStyle;
        const TvteXLSRange *Range;
    };
    // Finds the style name for a key. The iteration order of a QHash is arbitrary, so Write goes
    // through the vectors below, which keep the order of first use.
    QHash<QString, QString> FIndex;
    std::vector<TStyle> FRanges;
    std::vector<std::pair<QString, QString>> FDataStyles;
};

// Writes one cell of a range. A covered cell, hidden under a merged one, takes only the style; the
// content and the spans belong to the top left cell.
void OdsCell(pugi::xml_node row, const TvteXLSRange &range, const QString &style, bool covered)
{
    pugi::xml_node cell = row.append_child(covered ? "table:covered-table-cell" : "table:table-cell");
    cell.append_attribute("table:style-name") = OdsUtf8(style).c_str();
    if (covered)
        return;
    const TvteRect &p = range.Place();
    if (range.IsMerged()) {
        // Both ends of the place are inclusive, so columns 2 to 4 span 4 - 2 + 1 = 3.
        cell.append_attribute("table:number-columns-spanned") = p.Right - p.Left + 1;
        cell.append_attribute("table:number-rows-spanned") = p.Bottom - p.Top + 1;
    }
    if (range.CellDataType() == vtecdtNumber) {
        const double value = range.Value().toDouble();
        cell.append_attribute("office:value-type") = "float";
        // The attribute is the value to calculate with. The paragraph repeats the plain number,
        // and the number format reaches the cell through the data style.
        cell.append_attribute("office:value") = OdsNumber(value).c_str();
        cell.append_child("text:p").text() = OdsNumber(value).c_str();
        return;
    }
    const QString text = range.ValueText();
    // An empty text leaves a cell that has its style but no value type.
    if (text.isEmpty())
        return;
    cell.append_attribute("office:value-type") = "string";
    // Each line becomes a paragraph of its own. The split keeps empty parts, so blank lines
    // survive as empty paragraphs.
    for (const QString &line : text.split(QChar('\n'))) {
        pugi::xml_node p = cell.append_child("text:p");
        QString chunk = VteXmlSafe(line);
        // Splitting at the line feed leaves the carriage return of a CR LF pair at the end of the
        // line.
        chunk.remove(QChar('\r'));
        // Runs of blanks keep their width as text:s.
        QString plain;
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            // Readers collapse blanks at the start or end of a paragraph and in runs, so these go
            // out as text:s, while a single blank between characters stays text. " a  b c" becomes
            // text:s, "a", text:s with a count of 2, "b c".
            if (chunk[i] == QChar(' ') && (i == 0 || (i + 1 < chunk.size() && chunk[i + 1] == QChar(' ')) ||
                                            i + 1 == chunk.size())) {
                qsizetype n = 0;
                while (i < chunk.size() && chunk[i] == QChar(' ')) {
                    ++n;
                    ++i;
                }
                // The inner loop stops on the character after the run; without this step back the
                // ++i of the outer loop would skip it.
                --i;
                if (!plain.isEmpty())
                    p.append_child(pugi::node_pcdata).set_value(plain.toStdString().c_str());
                plain.clear();
                pugi::xml_node s = p.append_child("text:s");
                // A text:s without a count stands for one blank.
                if (n > 1)
                    s.append_attribute("text:c") = int(n);
                continue;
            }
            plain += chunk[i];
        }
        if (!plain.isEmpty())
            p.append_child(pugi::node_pcdata).set_value(plain.toStdString().c_str());
    }
}

// One repeated element stands for a whole gap of cells. Counts of zero or less write nothing, so
// callers can pass the computed gap without a test.
void OdsEmptyCells(pugi::xml_node row, int count)
{
    if (count <= 0)
        return;
    pugi::xml_node cell = row.append_child("table:table-cell");
    if (count > 1)
        cell.append_attribute("table:number-columns-repeated") = count;
}

// Writes one sheet as a table, its columns first and then its rows. The style collections are
// shared by all sheets: a row height or column width that an earlier sheet used keeps its style
// name.
void OdsTable(pugi::xml_node spreadsheet, pugi::xml_node autoStyles, const TvteXLSWorksheet &sheet, const QString &name,
              int index, TOdsCellStyles &cellStyles, QHash<QString, QString> &rowStyles,
              QHash<QString, QString> &colStyles)
{
    pugi::xml_node table = spreadsheet.append_child("table:table");
    table.append_attribute("table:name") = OdsUtf8(name).c_str();
    table.append_attribute("table:style-name") = ("ta" + std::to_string(index + 1)).c_str();
    {
        pugi::xml_node ta = autoStyles.append_child("style:style");
        ta.append_attribute("style:name") = ("ta" + std::to_string(index + 1)).c_str();
        ta.append_attribute("style:family") = "table";
        // This name ties the sheet to its page setup; OdsMasterPage creates the master page under
        // the same name from the same index.
        ta.append_attribute("style:master-page-name") = ("mp" + std::to_string(index + 1)).c_str();
        ta.append_child("style:table-properties").append_attribute("table:display") = "true";
    }
    const TvteRect &dim = sheet.Dimensions();
    // An empty sheet still gets one column.
    const int lastCol = std::max(dim.Right, 0);
    // Returns the style of a column width and creates it on first use, so equal widths share one
    // style.
    auto columnStyle = [&](int width) {
        const QString key = QString::number(width);
        auto it = colStyles.constFind(key);
        if (it == colStyles.constEnd()) {
            const QString styleName = QStringLiteral("co%1").arg(colStyles.size() + 1);
            pugi::xml_node co = autoStyles.append_child("style:style");
            co.append_attribute("style:name") = styleName.toStdString().c_str();
            co.append_attribute("style:family") = "table-column";
            const std::string inches = QString::number(OdsColumnInches(width), 'f', 4).toStdString() + "in";
            co.append_child("style:table-column-properties").append_attribute("style:column-width") = inches.c_str();
            it = colStyles.insert(key, styleName);
        }
        return it.value();
    };
    for (int c = 0; c <= lastCol;) {
        const TvteXLSCol *col = sheet.FindCol(c);
        const int width = col ? col->Width() : 2048;
        int n = 1;
        // Neighbouring columns without an object of their own share one repeated element, while a
        // column with an object is written alone. If column 2 is the only one with an object and
        // the last column is 5, the elements cover 2, 1 and 3 columns.
        while (c + n <= lastCol && !sheet.FindCol(c + n) && !col)
            ++n;
        pugi::xml_node tc = table.append_child("table:table-column");
        tc.append_attribute("table:style-name") = columnStyle(width).toStdString().c_str();
        if (n > 1)
            tc.append_attribute("table:number-columns-repeated") = n;
        c += n;
    }
    // Does for rows what columnStyle does for columns. Heights are in twentieths of a point, so
    // the default of 255 gives 12.75pt.
    auto rowStyle = [&](int height) {
        const QString key = QString::number(height);
        auto it = rowStyles.constFind(key);
        if (it == rowStyles.constEnd()) {
            const QString styleName = QStringLiteral("ro%1").arg(rowStyles.size() + 1);
            pugi::xml_node ro = autoStyles.append_child("style:style");
            ro.append_attribute("style:name") = styleName.toStdString().c_str();
            ro.append_attribute("style:family") = "table-row";
            pugi::xml_node props = ro.append_child("style:table-row-properties");
            const std::string points = QString::number(height / 20.0, 'f', 2).toStdString() + "pt";
            props.append_attribute("style:row-height") = points.c_str();
            // Keeps the stored height; otherwise the reading program could fit the row to its
            // content.
            props.append_attribute("style:use-optimal-row-height") = "false";
            it = rowStyles.insert(key, styleName);
        }
        return it.value();
    };

    // A negative bottom means a sheet without rows. A table needs at least one row, so a single
    // blank one is written.
    if (dim.Bottom < 0) {
        pugi::xml_node row = table.append_child("table:table-row");
        OdsEmptyCells(row, 1);
        return;
    }
    std::vector<TvteXLSRange *> ranges;
    for (int r = 0; r <= dim.Bottom;) {
        sheet.RangesOfRow(r, ranges);
        const TvteXLSRow *rowObject = sheet.FindRow(r);
        pugi::xml_node parent = table;
        // Rows inside table:table-header-rows are repeated at the top of each printed page.
        if (r == sheet.PrintTitlesRow)
            parent = table.append_child("table:table-header-rows");
        pugi::xml_node row = parent.append_child("table:table-row");
        row.append_attribute("table:style-name") = rowStyle(rowObject ? rowObject->FHeight : 255).toStdString().c_str();
        if (ranges.empty() && !rowObject) {
            int n = 1;
            // Blank rows without a row object are joined into one repeated row. The run ends
            // before a row with a row object or ranges, and before the title row, which needs its
            // own enclosing element.
            while (r + n <= dim.Bottom && r + n != sheet.PrintTitlesRow && !sheet.FindRow(r + n)) {
                std::vector<TvteXLSRange *> next;
                sheet.RangesOfRow(r + n, next);
                if (!next.empty())
                    break;
                ++n;
            }
            if (n > 1)
                row.append_attribute("table:number-rows-repeated") = n;
            OdsEmptyCells(row, lastCol + 1);
            r += n;
            continue;
        }
        // The next column to write. The loop needs the ranges of the row from left to right and
        // without overlap, including merged ranges that began in a row above. With ranges in
        // columns 1 and 3 to 4 and a last column of 5, the row is one blank, one cell, one blank,
        // two cells, one blank.
        int col = 0;
        for (const TvteXLSRange *range : ranges) {
            const TvteRect &p = range->Place();
            OdsEmptyCells(row, p.Left - col);
            // This call also registers the range's formatting for the later Write.
            const QString style = cellStyles.Name(*range);
            for (int c = p.Left; c <= p.Right; ++c)
                OdsCell(row, *range, style, c != p.Left || r != p.Top);
            col = p.Right + 1;
        }
        // Fills the row up to the last column of the sheet, so all rows have the same width.
        OdsEmptyCells(row, lastCol + 1 - col);
        ++r;
    }
}

// Writes the page setup of one sheet in two linked parts: a page layout with the measures among
// the automatic styles, and a master page with the header and footer texts.
void OdsMasterPage(pugi::xml_node masters, pugi::xml_node autoStyles, const TvteXLSPageSetup &ps, int index)
{
    const std::string layout = "pm" + std::to_string(index + 1);
    pugi::xml_node pl = autoStyles.append_child("style:page-layout");
    pl.append_attribute("style:name") = layout.c_str();
    pugi::xml_node props = pl.append_child("style:page-layout-properties");
    // The sizes are portrait sizes in inches. A paper code that none of the branches below names
    // keeps A4.
    double width = 8.2677, height = 11.6929; // A4
    if (ps.PaperSize == vtexlPaperLetter) {
        width = 8.5;
        height = 11;
    } else if (ps.PaperSize == vtexlPaperA3) {
        width = 11.6929;
        height = 16.5354;
    } else if (ps.PaperSize == vtexlPaperA5) {
        width = 5.8268;
        height = 8.2677;
    } else if (ps.PaperSize == vtexlPaperLegal) {
        width = 8.5;
        height = 14;
    }
    // The swap comes after the choice of paper, since the sizes above are all upright.
    if (ps.Orientation == vtexlLandscape)
        std::swap(width, height);
    auto inches = [](double v) { return QString::number(v, 'f', 4).toStdString() + "in"; };
    props.append_attribute("fo:page-width") = inches(width).c_str();
    props.append_attribute("fo:page-height") = inches(height).c_str();
    props.append_attribute("style:print-orientation") = ps.Orientation == vtexlLandscape ? "landscape" : "portrait";
    const bool header = !(ps.LeftHeader.isEmpty() && ps.CenterHeader.isEmpty() && ps.RightHeader.isEmpty());
    const bool footer = !(ps.LeftFooter.isEmpty() && ps.CenterFooter.isEmpty() && ps.RightFooter.isEmpty());
    // In this format the page margin ends where the header begins, while the model measures
    // TopMargin from the paper's edge to the cells. With a top margin of 1 and a header margin of
    // 0.5, the page margin is 0.5 and the header area takes the other 0.5, so the cells still
    // start at 1. The footer works likewise.
    props.append_attribute("fo:margin-top") = inches(header ? ps.HeaderMargin : ps.TopMargin).c_str();
    props.append_attribute("fo:margin-bottom") = inches(footer ? ps.FooterMargin : ps.BottomMargin).c_str();
    props.append_attribute("fo:margin-left") = inches(ps.LeftMargin).c_str();
    props.append_attribute("fo:margin-right") = inches(ps.RightMargin).c_str();
    props.append_attribute("style:scale-to") = (std::to_string(ps.Zoom) + "%").c_str();
    props.append_attribute("style:first-page-number") = ps.FirstPageNumber;
    props.append_attribute("style:print-page-order") = ps.Order == vtexlOverThenDown ? "ltr" : "ttb";
    // Without any centring the attribute is left out.
    if (ps.CenterHorizontally || ps.CenterVertically)
        props.append_attribute("style:table-centering") =
            ps.CenterHorizontally && ps.CenterVertically ? "both" : (ps.CenterHorizontally ? "horizontal" : "vertical");
    // A list of the parts to print, separated by blanks; only the grid and the headers depend on
    // the setup.
    std::string print;
    if (ps.PrintGridLines)
        print += "grid ";
    if (ps.PrintHeaders)
        print += "headers ";
    print += "charts drawings objects zero-values";
    props.append_attribute("style:print") = print.c_str();
    auto area = [&](const char *style, double minHeight) {
        pugi::xml_node hs = pl.append_child(style).append_child("style:header-footer-properties");
        // A header or footer margin larger than the page margin would give a negative height, so
        // it is held at 0.
        hs.append_attribute("fo:min-height") = inches(std::max(0.0, minHeight)).c_str();
        hs.append_attribute("fo:margin-left") = "0in";
        hs.append_attribute("fo:margin-right") = "0in";
    };
    if (header)
        area("style:header-style", ps.TopMargin - ps.HeaderMargin);
    if (footer)
        area("style:footer-style", ps.BottomMargin - ps.FooterMargin);

    pugi::xml_node mp = masters.append_child("style:master-page");
    // Must match the style:master-page-name that OdsTable writes for the same index.
    mp.append_attribute("style:name") = ("mp" + std::to_string(index + 1)).c_str();
    mp.append_attribute("style:page-layout-name") = layout.c_str();
    // Only the regions with text get an element.
    auto regions = [](pugi::xml_node node, const QString &left, const QString &center, const QString &right) {
        if (!left.isEmpty())
            OdsHeaderRegion(node.append_child("style:region-left"), left);
        if (!center.isEmpty())
            OdsHeaderRegion(node.append_child("style:region-center"), center);
        if (!right.isEmpty())
            OdsHeaderRegion(node.append_child("style:region-right"), right);
    };
    if (header)
        regions(mp.append_child("style:header"), ps.LeftHeader, ps.CenterHeader, ps.RightHeader);
    else
        mp.append_child("style:header").append_attribute("style:display") = "false";
    if (footer)
        regions(mp.append_child("style:footer"), ps.LeftFooter, ps.CenterFooter, ps.RightFooter);
    else
        mp.append_child("style:footer").append_attribute("style:display") = "false";
}

// Declares the prefixes on the root element. pugixml treats a name like "table:table" as a plain
// string and checks no prefix, so a new prefix used in these parts has to be added here.
void OdsNamespaces(pugi::xml_node root)
{
    root.append_attribute("xmlns:office") = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
    root.append_attribute("xmlns:style") = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
    root.append_attribute("xmlns:text") = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
    root.append_attribute("xmlns:table") = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
    root.append_attribute("xmlns:fo") = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
    root.append_attribute("xmlns:number") = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
    root.append_attribute("xmlns:svg") = "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0";
    root.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
    root.append_attribute("xmlns:meta") = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0";
    root.append_attribute("office:version") = "1.2";
}

pugi::xml_node OdsRoot(pugi::xml_document &doc, const char *name)
{
    // With a declaration node in the tree pugixml does not write its own default one, and this one
    // also states the encoding.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child(name);
    OdsNamespaces(root);
    return root;
}

} // namespace

// Reduces a spreadsheet number format to a prefix, one number and a suffix. The first pass cuts
// out the first section, the second sorts its characters. "$"#,##0.00 gives the prefix $,
// grouping, at least one integer digit and two fixed decimals.
TvteOdsNumberFormat VteOdsNumberFormat(const QString &format)
{
    TvteOdsNumberFormat nf;
    // The first section only, up to an unquoted ";".
    QString section;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QChar('"'))
            quoted = !quoted;
        if (!quoted && c == QChar(';'))
            break;
        // An escaped character is rewritten as a quoted one, \- as "-", so the second pass has to
        // know only one form of literal. It also keeps an escaped semicolon from ending the
        // section.
        if (!quoted && c == QChar('\\') && i + 1 < format.size()) {
            section += QChar('"');
            section += format[++i];
            section += QChar('"');
            continue;
        }
        section += c;
    }
    // Points to where literal text goes: the prefix until the number has ended, the suffix from
    // then on.
    QString *literal = &nf.Prefix;
    bool inNumber = false, afterNumber = false, decimals = false;
    int integerZeros = 0;
    quoted = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        const bool digit = !quoted && (c == QChar('0') || c == QChar('#') || c == QChar('?'));
        // A comma or point belongs to the number only after a digit placeholder has started it;
        // before that it is literal text.
        const bool numberPart =
            !afterNumber && !quoted && (digit || (inNumber && (c == QChar(',') || c == QChar('.'))));
        // The first character that is not part of the number ends it for good. An opening quote
        // does so too, so 0.00" kg" gives two decimals and the suffix " kg".
        if (inNumber && !afterNumber && !numberPart) {
            afterNumber = true;
            literal = &nf.Suffix;
        }
        if (c == QChar('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted) {
            literal->append(c);
            continue;
        }
        if (numberPart) {
            inNumber = true;
            if (c == QChar('.'))
                decimals = true;
            else if (c == QChar(','))
                nf.Grouping = true;
            else if (decimals) {
                // After the point every placeholder adds a possible decimal, but only 0 makes it
                // compulsory: 0.0# gives Decimals 2 and MinDecimals 1.
                ++nf.Decimals;
                if (c == QChar('0'))
                    ++nf.MinDecimals;
            } else if (c == QChar('0')) {
                // Before the point only zeros count, so #,##0 asks for one integer digit.
                ++integerZeros;
            }
            continue;
        }
        if (c == QChar('_') || c == QChar('*')) {
            // The character after the code is its argument and is skipped with it: 0_) has no
            // suffix.
            ++i; // padding and fill characters take no text
            continue;
        }
        // Percent, text and bracket codes and unquoted letters, as in dates, General or the E of
        // an exponent, do not fit a plain number. A fresh value is returned so that nothing of the
        // partly filled nf gets out.
        if (c == QChar('@') || c == QChar('%') || c == QChar('[') || c.isLetter())
            return TvteOdsNumberFormat();
        literal->append(c);
    }
    // A section of literals alone has no number to format.
    if (!inNumber)
        return TvteOdsNumberFormat();
    nf.MinIntegerDigits = integerZeros;
    nf.Valid = true;
    return nf;
}

// Builds the whole package in memory and leaves the workbook unchanged.
QByteArray TvteOdsWriter::ToBytes(const TvteXLSWorkbook &workbook) const
{
    const std::vector<QString> names = VteSheetNames(workbook);
    TvteZipPackage zip;
    // OpenDocument wants the mimetype entry first in the package and uncompressed, so it is added
    // before all others and is the only one with the third argument set.
    zip.Add(QStringLiteral("mimetype"), QByteArrayLiteral("application/vnd.oasis.opendocument.spreadsheet"), true);

    pugi::xml_document content;
    pugi::xml_node root = OdsRoot(content, "office:document-content");
    // The automatic styles must stand before the body in the document, yet they are filled while
    // the tables are written; creating both nodes now fixes their order.
    pugi::xml_node autoStyles = root.append_child("office:automatic-styles");
    pugi::xml_node spreadsheet = root.append_child("office:body").append_child("office:spreadsheet");
    TOdsCellStyles cellStyles;
    QHash<QString, QString> rowStyles, colStyles;
    for (int s = 0; s < workbook.SheetsCount(); ++s)
        OdsTable(spreadsheet, autoStyles, *workbook.Sheets(s), names[size_t(s)], s, cellStyles, rowStyles, colStyles);
    // Has to follow the loop, since each table can still add styles.
    cellStyles.Write(autoStyles);

    pugi::xml_document styles;
    pugi::xml_node sroot = OdsRoot(styles, "office:document-styles");
    pugi::xml_node common = sroot.append_child("office:styles");
    pugi::xml_node def = common.append_child("style:style");
    // Every cell style names this one as its parent.
    def.append_attribute("style:name") = "Default";
    def.append_attribute("style:family") = "table-cell";
    pugi::xml_node defText = def.append_child("style:text-properties");
    defText.append_attribute("fo:font-family") = "Arial";
    defText.append_attribute("fo:font-size") = "10pt";
    // Page layouts belong to styles.xml, next to the master pages that use them, and not to the
    // automatic styles of content.xml.
    pugi::xml_node pageStyles = sroot.append_child("office:automatic-styles");
    pugi::xml_node masters = sroot.append_child("office:master-styles");
    for (int s = 0; s < workbook.SheetsCount(); ++s)
        OdsMasterPage(masters, pageStyles, workbook.Sheets(s)->PageSetup(), s);

    pugi::xml_document meta;
    pugi::xml_node mroot = OdsRoot(meta, "office:document-meta");
    mroot.append_child("office:meta").append_child("meta:initial-creator").text() =
        OdsUtf8(workbook.UserNameOfExcel()).c_str();

    // The manifest lists the parts of the package, with "/" for the document itself. A part added
    // to the zip below also needs an entry here.
    pugi::xml_document manifest;
    {
        pugi::xml_node decl = manifest.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        pugi::xml_node m = manifest.append_child("manifest:manifest");
        m.append_attribute("xmlns:manifest") = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
        m.append_attribute("manifest:version") = "1.2";
        auto entry = [&m](const char *path, const char *type) {
            pugi::xml_node e = m.append_child("manifest:file-entry");
            e.append_attribute("manifest:full-path") = path;
            e.append_attribute("manifest:media-type") = type;
        };
        entry("/", "application/vnd.oasis.opendocument.spreadsheet");
        entry("content.xml", "text/xml");
        entry("styles.xml", "text/xml");
        entry("meta.xml", "text/xml");
    }
    zip.Add(QStringLiteral("content.xml"), OdsBytes(content));
    zip.Add(QStringLiteral("styles.xml"), OdsBytes(styles));
    zip.Add(QStringLiteral("meta.xml"), OdsBytes(meta));
    zip.Add(QStringLiteral("META-INF/manifest.xml"), OdsBytes(manifest));
    return zip.Bytes();
}

void TvteOdsWriter::Save(TvteXLSWorkbook &workbook, const QString &fileName)
{
    CheckWorkbookLimits(workbook, OdsMaxRows, OdsMaxCols);
    // The bytes are complete before SaveWorkbookFile is called, so an exception while building
    // leaves this method before any output begins.
    const QByteArray bytes = ToBytes(workbook);
    SaveWorkbookFile(fileName, [&bytes](QIODevice &device) {
        // A short write counts as a failure just like an error result, and the device's message
        // becomes the text of the exception.
        if (device.write(bytes) != bytes.size())
            throw EvteExcelError(device.errorString().toStdString());
    });
}
