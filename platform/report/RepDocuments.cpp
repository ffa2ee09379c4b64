// Prepared pages as HTML (objects placed where they are printed) and as
// Word 2007, OpenDocument text and RTF documents with one table per page.
#include "RepExport.h"

#include "Translation.h"

#include <algorithm>
#include <cmath>

namespace {

// The number takes a decimal point whatever the user's locale, as QString::number uses the C
// locale. CSS and XML need that, so 12.5 becomes "12.50" and not "12,50".
QString DocNum(double value) { return QString::number(value, 'f', 2); }
// A twip is 1/1440 inch and an inch is 25.4 mm, so an A4 width of 210 mm gives 11905.5, rounded to
// 11906. Callers add up widths in millimetres and convert the sum, so that rounding errors do not
// pile up.
int DocTwips(double mm) { return int(std::lround(mm * 1440 / 25.4)); }

// True means there is nothing to export and error has been filled; otherwise error is left as it
// was. The four exporters call it first and stop on true, so the code after it may count on a
// first page.
bool DocNoPages(const TPreparedPages &pages, QString &error)
{
    if (pages.Count() > 0)
        return false;
    error = Tr(QStringLiteral("В отчете нет страниц"));
    return true;
}

// The lines of a cell's text.
QStringList DocLines(const QString &text) { return text.split(QLatin1Char('\n')); }

// Edges of the part of a cell in one row: left and right from its outer
// places, top and bottom from any place of the row segment.
TReportFrame DocSegmentEdges(const TGridSheet &g, int row, int col, int span)
{
    TReportFrame e;
    // Starts from zero, so that the widest edge found below decides and not the width a fresh
    // frame carries.
    e.Width = 0;
    // For a span of 3 at column 2, Left comes from column 2 alone and Right from column 4 alone,
    // while one place with a top edge among columns 2 to 4 gives the whole segment a top edge.
    for (int c = col; c < col + span; ++c) {
        const TReportFrame &b = g.Border(row, c);
        e.Left = e.Left || (c == col && b.Left);
        e.Right = e.Right || (c == col + span - 1 && b.Right);
        e.Top = e.Top || b.Top;
        e.Bottom = e.Bottom || b.Bottom;
        // Places without an edge have no say in the width. The result has one width for its four
        // edges: places with 0.5 and 1.5 give 1.5.
        if (b.Any())
            e.Width = std::max(e.Width, b.Width);
    }
    // With no edge in the segment, or with edges of zero width, the width becomes 1, so callers
    // have a positive number to write.
    if (e.Width <= 0)
        e.Width = 1;
    return e;
}

// What stands at a place of a row: the cell that starts there, a place
// covered by a cell from a row above (its span continues), or an empty
// place.
struct TDocPlace {
    // Null for an empty place.
    const TGridCell *Cell = nullptr;
    // True when the cell began in a higher row: its text was written there, and this row only
    // carries the span on.
    bool Continued = false;
    // In columns. The default of 1 lets an empty place take up one column, which keeps the walk in
    // DocRowPlaces moving.
    int Span = 1;
};

// Walks the row from left to right and covers each column exactly once. With 5 columns and a cell
// over columns 1 to 3, the result is an empty place, a place with Span 3 and another empty place.
// Callers rely on that: they add up the spans to know which column a place starts at.
std::vector<TDocPlace> DocRowPlaces(const TGridSheet &g, int row)
{
    std::vector<TDocPlace> places;
    for (int c = 0; c < g.ColCount();) {
        TDocPlace p;
        p.Cell = g.CellAt(row, c);
        if (p.Cell) {
            // CellAt also finds a cell that reaches down into this row, so the row where it starts
            // tells a new cell from a continued one.
            p.Continued = p.Cell->Row < row;
            // A cell found from a column inside its span starts at its own
            // column; the grid never lets cells overlap.
            p.Span = p.Cell->ColSpan - (c - p.Cell->Col);
        }
        places.push_back(p);
        // Jumps over the columns the place covers, so that a wide cell is listed once for the row.
        c += p.Span;
    }
    return places;
}

// --- HTML.

QString HtmlFont(const TReportFont &f)
{
    // The font name stands in single quotes because the declarations end up in a style attribute
    // with double quotes. Each declaration ends with a semicolon, so HtmlMemo can go on appending
    // to the result.
    QString css = QStringLiteral("font-family:'%1';font-size:%2pt;").arg(RepXmlEscape(f.Name)).arg(f.Size);
    if (f.Bold)
        css += QLatin1String("font-weight:bold;");
    if (f.Italic)
        css += QLatin1String("font-style:italic;");
    if (f.Underline)
        css += QLatin1String("text-decoration:underline;");
    return css;
}

// Turns a text object into one box placed by its style. Its position and size are in millimetres
// from the corner of the page box; the style sheet in ExportHtml makes the boxes absolute and
// counts padding and border within the given width and height.
QString HtmlMemo(const TReportObject &o)
{
    // CSS takes the vertical padding first, hence GapY before GapX. Without a line pitch the line
    // height is 0.4 mm per point of font size: 10 pt gives 4.00 mm, a little more than the 3.53 mm
    // the font itself measures.
    QString css = QStringLiteral("left:%1mm;top:%2mm;width:%3mm;height:%4mm;padding:%5mm %6mm;line-height:%7mm;")
                      .arg(DocNum(o.Left), DocNum(o.Top), DocNum(o.Width), DocNum(o.Height), DocNum(o.GapY),
                           DocNum(o.GapX), DocNum(o.LinePitch > 0 ? o.LinePitch : o.Font.Size * 0.4));
    css += HtmlFont(o.Font);
    // Indexed by the value of HAlign, so the order here must follow the enumeration. The alignment
    // tables of the other formats in this file depend on the same order.
    static const char *const aligns[] = {"left", "center", "right", "justify"};
    css += QStringLiteral("text-align:%1;").arg(QLatin1String(aligns[int(o.HAlign)]));
    // One width serves all the edges. An edge that is off gets no declaration and so no border.
    const QString border = QStringLiteral("%1pt solid #000;").arg(o.Frame.Width);
    if (o.Frame.Left)
        css += QLatin1String("border-left:") + border;
    if (o.Frame.Top)
        css += QLatin1String("border-top:") + border;
    if (o.Frame.Right)
        css += QLatin1String("border-right:") + border;
    if (o.Frame.Bottom)
        css += QLatin1String("border-bottom:") + border;
    // Lines are escaped one by one before they are joined, so that the line breaks put between
    // them stay markup.
    QStringList lines;
    for (const QString &line : o.Lines)
        lines << RepXmlEscape(line);
    QString inner = lines.join(QLatin1String("<br>"));
    // A block puts its text at the top by itself. For the other two positions the box becomes a
    // flex column, and the text is wrapped into a single element so that all its lines move
    // together as one item.
    if (o.VAlign != TVAlign::Top) {
        css += QStringLiteral("display:flex;flex-direction:column;justify-content:%1;")
                   .arg(o.VAlign == TVAlign::Center ? QLatin1String("center") : QLatin1String("flex-end"));
        inner = QLatin1String("<span>") + inner + QLatin1String("</span>");
    }
    return QStringLiteral("<div style=\"%1\">%2</div>\n").arg(css, inner);
}

// A line is an empty box of no thickness with one border drawn: the top border for a horizontal
// line, the left border for a vertical one. The border's width is the thickness of the line.
QString HtmlLine(const TReportObject &o)
{
    const QString w = QStringLiteral("%1pt").arg(o.LineWidth);
    // A height under 0.01 mm counts as horizontal. The width may be negative when the line was
    // drawn from right to left, which CSS does not accept: Left 50 with Width -20 becomes left 30
    // and width 20.
    if (std::abs(o.Height) < 0.01)
        return QStringLiteral("<div style=\"left:%1mm;top:%2mm;width:%3mm;height:0;border-top:%4 solid #000;\"></div>\n")
            .arg(DocNum(std::min(o.Left, o.Left + o.Width)), DocNum(o.Top), DocNum(std::abs(o.Width)), w);
    // The same turn for a line drawn upwards: Top 80 with Height -30 becomes top 50 and height 30.
    return QStringLiteral("<div style=\"left:%1mm;top:%2mm;width:0;height:%3mm;border-left:%4 solid #000;\"></div>\n")
        .arg(DocNum(o.Left), DocNum(std::min(o.Top, o.Top + o.Height)), DocNum(std::abs(o.Height)), w);
}

// --- Word 2007.

QString DocxBorders(const TReportFrame &e)
{
    // Border sizes are in eighths of a point, so 1 pt gives 8. The limits 2 and 96 stand for a
    // quarter of a point and 12 points: a hairline of 0.1 pt gives 1 and is raised to 2.
    const QString line = QStringLiteral("w:val=\"single\" w:sz=\"%1\" w:space=\"0\" w:color=\"000000\"")
                             .arg(std::clamp(int(std::lround(e.Width * 8)), 2, 96));
    QString out = QStringLiteral("<w:tcBorders>");
    // Top, left, bottom, right is the order the document schema sets for these elements. An edge
    // that is off is written as nil, which states outright that no border is drawn there.
    const std::pair<bool, const char *> edges[] = {{e.Top, "top"}, {e.Left, "left"}, {e.Bottom, "bottom"}, {e.Right, "right"}};
    for (const auto &[on, name] : edges)
        out += on ? QStringLiteral("<w:%1 %2/>").arg(QLatin1String(name), line)
                  : QStringLiteral("<w:%1 w:val=\"nil\"/>").arg(QLatin1String(name));
    return out + QStringLiteral("</w:tcBorders>");
}

// The properties of a run of text. DocxTable puts the same result into the paragraph mark and into
// the run.
QString DocxRunProps(const TReportFont &f)
{
    QString out = QStringLiteral("<w:rPr><w:rFonts w:ascii=\"%1\" w:hAnsi=\"%1\" w:cs=\"%1\"/>").arg(RepXmlEscape(f.Name));
    if (f.Bold)
        out += QLatin1String("<w:b/>");
    if (f.Italic)
        out += QLatin1String("<w:i/>");
    if (f.Underline)
        out += QLatin1String("<w:u w:val=\"single\"/>");
    // The size is in half points, so 10.5 pt gives 21. The lower limit of 2 is 1 pt, which keeps a
    // tiny or zero size from being written as 0.
    return out + QStringLiteral("<w:sz w:val=\"%1\"/></w:rPr>").arg(std::max(2, int(std::lround(f.Size * 2))));
}

// The sheet of a page's table. The table already stands where the page put
// its objects, so the bottom margin is left out: a row grown by rounding
// never moves onto a sheet of its own.
QString DocxSection(const TGridSheet &g)
{
    const TPageFormat &f = g.Format;
    // Width and height are written as they are, already turned; the orientation attribute only
    // marks the sheet as landscape.
    const bool landscape = f.Width > f.Height;
    // The smaller of the table's own offset and the page margin, and not below zero. A table at 5
    // mm with a margin of 10 mm gives 5 mm, or 283 twips, so what reaches into the margin keeps
    // its place; an offset of -2 gives 0.
    const int left = DocTwips(std::max(0.0, std::min(g.Left, f.LeftMargin)));
    const int top = DocTwips(std::max(0.0, std::min(g.Top, f.TopMargin)));
    return QStringLiteral("<w:sectPr><w:pgSz w:w=\"%1\" w:h=\"%2\"%3/><w:pgMar w:top=\"%4\" w:right=\"%5\" "
                          "w:bottom=\"%6\" w:left=\"%7\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr>")
        .arg(DocTwips(f.Width))
        .arg(DocTwips(f.Height))
        .arg(landscape ? QStringLiteral(" w:orient=\"landscape\"") : QString())
        .arg(top)
        .arg(DocTwips(f.RightMargin))
        .arg(0)
        .arg(left);
}

// Writes one page's grid as a table, row by row through DocRowPlaces. Cells that span rows must
// appear in each row they cross, so continued places are written as cells too, but without their
// text.
QString DocxTable(const TGridSheet &g)
{
    // The fixed layout holds the columns at the given widths instead of fitting them to the text,
    // and the zero side margins leave the text the full width of its cell.
    QString out = QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLayout w:type=\"fixed\"/>"
                                 "<w:tblCellMar><w:left w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/>"
                                 "</w:tblCellMar></w:tblPr><w:tblGrid>");
    for (double w : g.ColumnWidths)
        out += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(DocTwips(w));
    out += QLatin1String("</w:tblGrid>");
    for (int r = 0; r < g.RowCount(); ++r) {
        // The height is a minimum: a row whose text needs more room grows instead of cutting it.
        out += QStringLiteral("<w:tr><w:trPr><w:trHeight w:val=\"%1\" w:hRule=\"atLeast\"/></w:trPr>")
                   .arg(DocTwips(g.RowHeights[size_t(r)]));
        // The column where the current place starts. It must move by the span of each place, as
        // the widths and the edges are looked up by it.
        int c = 0;
        for (const TDocPlace &p : DocRowPlaces(g, r)) {
            // Added up in millimetres and rounded once. Two columns of 5 mm give 567 twips this
            // way, while two rounded halves of 283 would give 566.
            double width = 0;
            for (int k = c; k < c + p.Span; ++k)
                width += g.ColumnWidths[size_t(k)];
            out += QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/>").arg(DocTwips(width));
            if (p.Span > 1)
                out += QStringLiteral("<w:gridSpan w:val=\"%1\"/>").arg(p.Span);
            // A cell over several rows opens the merge with "restart" where it begins, and the
            // bare element in the rows below continues it.
            if (p.Cell && p.Cell->RowSpan > 1)
                out += p.Continued ? QStringLiteral("<w:vMerge/>") : QStringLiteral("<w:vMerge w:val=\"restart\"/>");
            // The edges are those of this row's part of the cell, so a merged cell gets its bottom
            // edge from the last row it covers.
            out += DocxBorders(DocSegmentEdges(g, r, c, p.Span));
            if (p.Cell) {
                // Indexed by the value of VAlign, so the order must follow the enumeration.
                static const char *const valigns[] = {"top", "center", "bottom"};
                out += QStringLiteral("<w:vAlign w:val=\"%1\"/>").arg(QLatin1String(valigns[int(p.Cell->VAlign)]));
            }
            out += QLatin1String("</w:tcPr>");
            // Text is written in the row where its cell starts. Other places still need a
            // paragraph, because a Word table cell must not be without one.
            if (p.Cell && !p.Continued && !p.Cell->Text.isEmpty()) {
                // "both" is Word's name for justified text.
                static const char *const aligns[] = {"left", "center", "right", "both"};
                const QString rpr = DocxRunProps(p.Cell->Font);
                // The run properties go in twice: the first time for the paragraph mark, whose
                // font size also counts for the height of the line, the second time for the text.
                // A line value of 240 with the auto rule is single spacing.
                out += QStringLiteral("<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" "
                                      "w:lineRule=\"auto\"/><w:jc w:val=\"%1\"/>%2</w:pPr><w:r>%2")
                           .arg(QLatin1String(aligns[int(p.Cell->HAlign)]), rpr);
                const QStringList lines = DocLines(p.Cell->Text);
                // All lines share one paragraph and one run, with a break between them. Without
                // the preserve attribute, spaces at the ends of a line would be lost.
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    if (i > 0)
                        out += QLatin1String("<w:br/>");
                    out += QStringLiteral("<w:t xml:space=\"preserve\">%1</w:t>").arg(RepXmlEscape(lines[i]));
                }
                out += QLatin1String("</w:r></w:p>");
            } else {
                // The size of 2 half points keeps the empty paragraph at 1 pt, so that it does not
                // stretch a low row.
                out += QLatin1String("<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/><w:rPr><w:sz w:val=\"2\"/>"
                                     "</w:rPr></w:pPr></w:p>");
            }
            out += QLatin1String("</w:tc>");
            c += p.Span;
        }
        out += QLatin1String("</w:tr>");
    }
    return out + QLatin1String("</w:tbl>");
}

// --- OpenDocument text.

QString OdtBorder(bool on, double width)
{
    // Edges that are off are written as "none", so each cell style names all four borders.
    return on ? QStringLiteral("%1pt solid #000000").arg(width) : QStringLiteral("none");
}

// --- RTF.

QByteArray RtfText(const QString &text)
{
    // The result is plain ASCII whatever the text holds. ExportRtf passes cell texts, font names
    // and the creator through here.
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // These three characters are RTF's own syntax and need a backslash before them to be read
        // as text.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            // The space ends the control word and is not shown. Without it, letters that follow
            // would be read as part of the word.
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            // Other control characters, such as a carriage return, are dropped.
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
        }
    }
    return out;
}

} // namespace

// Builds the whole text in memory and saves it in one call. False comes with the message in error.
bool ExportHtml(const TPreparedPages &pages, const QString &fileName, const QString &title, QString &error)
{
    if (DocNoPages(pages, error))
        return false;
    // The page box is the reference for the absolute boxes inside it. The "pre" rule keeps spaces
    // and stops the browser from wrapping lines that are already divided, and hidden overflow cuts
    // what does not fit its box. For printing, the grey background and the gaps go and each page
    // ends with a page break.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n"
                                  "body{background:#808080;margin:0;padding:4mm 0}\n"
                                  ".page{position:relative;background:#fff;margin:0 auto 4mm auto;overflow:hidden}\n"
                                  ".page div{position:absolute;box-sizing:border-box;overflow:hidden;white-space:pre;"
                                  "color:#000;margin:0}\n"
                                  "@media print{body{background:none;padding:0}.page{margin:0;page-break-after:always}}\n"
                                  "</style>\n</head>\n<body>\n")
                       .arg(RepXmlEscape(title));
    for (const TPreparedPage &page : pages.Pages()) {
        html += QStringLiteral("<div class=\"page\" style=\"width:%1mm;height:%2mm\">\n")
                    .arg(DocNum(page.Format.Width), DocNum(page.Format.Height));
        // Object positions go out as they are, with no band offset added: they count from the
        // corner of the page.
        for (const TPreparedBand &band : page.Bands)
            for (const TReportObject &o : band.Objects) {
                if (!o.ShownOn(visExport))
                    continue;
                html += o.IsMemo() ? HtmlMemo(o) : HtmlLine(o);
            }
        html += QLatin1String("</div>\n");
    }
    html += QLatin1String("</body>\n</html>\n");
    // UTF-8 must match the charset named in the head above.
    return RepSaveBytes(fileName, html.toUtf8(), error);
}

// Writes the smallest package Word needs: the list of content types, the relation that leads to
// the main document, and the document itself with its formatting written inline, so no styles part
// is needed.
bool ExportDocx(const TPreparedPages &pages, const QString &fileName, QString &error)
{
    if (DocNoPages(pages, error))
        return false;
    const std::vector<TGridSheet> grids = RepPageGrids(pages);
    QString body;
    for (size_t i = 0; i < grids.size(); ++i) {
        body += DocxTable(grids[i]);
        // A page break in a tiny paragraph of its own between the tables,
        // so that they stay apart and each begins a sheet.
        if (i + 1 < grids.size())
            body += QLatin1String("<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"20\" "
                                  "w:lineRule=\"exact\"/><w:rPr><w:sz w:val=\"2\"/></w:rPr></w:pPr><w:r><w:rPr>"
                                  "<w:sz w:val=\"2\"/></w:rPr><w:br w:type=\"page\"/></w:r></w:p>");
    }
    // One section on the first page's sheet.
    body += DocxSection(grids.front());
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        body.toUtf8() + "</w:body></w:document>";
    std::vector<TRepZipEntry> entries;
    // The defaults cover the parts by extension; the override marks document.xml as the main
    // document, which the plain xml type would not tell.
    entries.push_back({QStringLiteral("[Content_Types].xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/word/document.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                       "</Types>",
                       false});
    // The way in: a reader follows this relation to find the main document, so its target must
    // match the name of the entry added last.
    entries.push_back({QStringLiteral("_rels/.rels"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                       "Target=\"word/document.xml\"/></Relationships>",
                       false});
    entries.push_back({QStringLiteral("word/document.xml"), document, false});
    const QByteArray zip = RepZip(entries, error);
    // An empty archive means that packing failed; nothing is saved then.
    return !zip.isEmpty() && RepSaveBytes(fileName, zip, error);
}

// OpenDocument keeps formatting apart from content, so one walk over the grids fills two strings
// at once: styles with the definitions and body with the elements that refer to them by name. A
// name must be built the same way in both. Table 1 uses T1, its second column T1C2 and its third
// row T1R3.
bool ExportOdt(const TPreparedPages &pages, const QString &fileName, const QString &creator, QString &error)
{
    if (DocNoPages(pages, error))
        return false;
    const std::vector<TGridSheet> grids = RepPageGrids(pages);
    QString styles;
    QString body;
    // Runs on through all tables, so cell style names do not repeat within the document. A
    // paragraph style takes the number of its cell: S7 goes with P7.
    int styleNo = 0;
    for (size_t t = 0; t < grids.size(); ++t) {
        const TGridSheet &g = grids[t];
        double width = 0;
        for (double w : g.ColumnWidths)
            width += w;
        const QString tn = QStringLiteral("T%1").arg(t + 1);
        // From the second table on, the style asks for a page break before the table, so no
        // separate paragraph is needed for it.
        styles += QStringLiteral("<style:style style:name=\"%1\" style:family=\"table\"><style:table-properties "
                                 "style:width=\"%2mm\" table:align=\"left\"%3/></style:style>")
                      .arg(tn, DocNum(width),
                           t > 0 ? QStringLiteral(" fo:break-before=\"page\"") : QString());
        body += QStringLiteral("<table:table table:name=\"%1\" table:style-name=\"%1\">").arg(tn);
        for (int c = 0; c < g.ColCount(); ++c) {
            styles += QStringLiteral("<style:style style:name=\"%1C%2\" style:family=\"table-column\">"
                                     "<style:table-column-properties style:column-width=\"%3mm\"/></style:style>")
                          .arg(tn)
                          .arg(c + 1)
                          .arg(DocNum(g.ColumnWidths[size_t(c)]));
            body += QStringLiteral("<table:table-column table:style-name=\"%1C%2\"/>").arg(tn).arg(c + 1);
        }
        for (int r = 0; r < g.RowCount(); ++r) {
            // A minimum height, as in the Word table, so that a row can grow with its text.
            styles += QStringLiteral("<style:style style:name=\"%1R%2\" style:family=\"table-row\">"
                                     "<style:table-row-properties style:min-row-height=\"%3mm\"/></style:style>")
                          .arg(tn)
                          .arg(r + 1)
                          .arg(DocNum(g.RowHeights[size_t(r)]));
            body += QStringLiteral("<table:table-row table:style-name=\"%1R%2\">").arg(tn).arg(r + 1);
            int c = 0;
            for (const TDocPlace &p : DocRowPlaces(g, r)) {
                // Unlike Word, OpenDocument wants a covered cell for each column a span hides: a
                // continued place with Span 3 gives three of them. They carry no style or text.
                if (p.Continued) {
                    for (int k = 0; k < p.Span; ++k)
                        body += QLatin1String("<table:covered-table-cell/>");
                    c += p.Span;
                    continue;
                }
                const TReportFrame e = DocSegmentEdges(g, r, c, p.Span);
                // The bottom edge of a merged cell is its last row's.
                TReportFrame edges = e;
                // The cell is described once, in its first row. One that starts in row 2 and spans
                // 3 rows takes its bottom edge from row 4.
                if (p.Cell && p.Cell->RowSpan > 1)
                    edges.Bottom = DocSegmentEdges(g, r + p.Cell->RowSpan - 1, c, p.Span).Bottom;
                const QString cs = QStringLiteral("S%1").arg(++styleNo);
                // OpenDocument says "middle" where Word says "center". An empty place has no
                // alignment of its own and takes the first entry, top.
                static const char *const valigns[] = {"top", "middle", "bottom"};
                styles += QStringLiteral("<style:style style:name=\"%1\" style:family=\"table-cell\"><style:table-cell-properties "
                                         "fo:padding=\"0mm\" fo:border-left=\"%2\" fo:border-top=\"%3\" fo:border-right=\"%4\" "
                                         "fo:border-bottom=\"%5\" style:vertical-align=\"%6\"/></style:style>")
                              .arg(cs, OdtBorder(edges.Left, edges.Width), OdtBorder(edges.Top, edges.Width),
                                   OdtBorder(edges.Right, edges.Width), OdtBorder(edges.Bottom, edges.Width),
                                   QLatin1String(valigns[p.Cell ? int(p.Cell->VAlign) : 0]));
                body += QStringLiteral("<table:table-cell table:style-name=\"%1\"").arg(cs);
                if (p.Span > 1)
                    body += QStringLiteral(" table:number-columns-spanned=\"%1\"").arg(p.Span);
                if (p.Cell && p.Cell->RowSpan > 1)
                    body += QStringLiteral(" table:number-rows-spanned=\"%1\"").arg(p.Cell->RowSpan);
                body += QLatin1String(" office:value-type=\"string\">");
                if (p.Cell && !p.Cell->Text.isEmpty()) {
                    const TReportFont &f = p.Cell->Font;
                    // The order follows HAlign; left and right are named start and end here.
                    static const char *const aligns[] = {"start", "center", "end", "justify"};
                    const QString ps = QStringLiteral("P%1").arg(styleNo);
                    styles += QStringLiteral("<style:style style:name=\"%1\" style:family=\"paragraph\"><style:paragraph-properties "
                                             "fo:text-align=\"%2\" fo:margin-top=\"0mm\" fo:margin-bottom=\"0mm\"/>"
                                             "<style:text-properties fo:font-family=\"'%3'\" fo:font-size=\"%4pt\" "
                                             "fo:font-weight=\"%5\" fo:font-style=\"%6\"%7/></style:style>")
                                  .arg(ps, QLatin1String(aligns[int(p.Cell->HAlign)]), RepXmlEscape(f.Name))
                                  .arg(f.Size)
                                  .arg(f.Bold ? QStringLiteral("bold") : QStringLiteral("normal"),
                                       f.Italic ? QStringLiteral("italic") : QStringLiteral("normal"),
                                       f.Underline ? QStringLiteral(" style:text-underline-style=\"solid\"") : QString());
                    // Escaped before joining, so that the line break elements stay markup.
                    QStringList lines;
                    for (const QString &line : DocLines(p.Cell->Text))
                        lines << RepXmlEscape(line);
                    body += QStringLiteral("<text:p text:style-name=\"%1\">%2</text:p>")
                                .arg(ps, lines.join(QLatin1String("<text:line-break/>")));
                } else {
                    body += QLatin1String("<text:p/>");
                }
                body += QLatin1String("</table:table-cell>");
                // The cell itself stands for its first column, so a span of 3 is followed by two
                // covered cells. With the continued places above, each row then describes all the
                // columns.
                for (int k = 1; k < p.Span; ++k)
                    body += QLatin1String("<table:covered-table-cell/>");
                c += p.Span;
            }
            body += QLatin1String("</table:table-row>");
        }
        body += QLatin1String("</table:table>");
    }
    // Shared by the content, the styles and the metadata, each of which declares the namespaces on
    // its own root element.
    const QByteArray ns = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                          "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                          "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
                          "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" office:version=\"1.2\"";
    const QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " + ns +
                               "><office:automatic-styles>" + styles.toUtf8() +
                               "</office:automatic-styles><office:body><office:text>" + body.toUtf8() +
                               "</office:text></office:body></office:document-content>";
    // Size and margins of the first page serve the whole document.
    const TPageFormat &f = pages.Page(0).Format;
    const TGridSheet &g0 = grids.front();
    // The margins follow the rule of DocxSection: the smaller of table offset and page margin, not
    // below zero, and no bottom margin. The master page must name the layout "pm1" defined before
    // it; text without a master page of its own uses the one called "Standard".
    const QByteArray pageStyles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles " + ns +
        "><office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties " +
        QStringLiteral("fo:page-width=\"%1mm\" fo:page-height=\"%2mm\" style:print-orientation=\"%3\" fo:margin-top=\"%4mm\" "
                       "fo:margin-bottom=\"%5mm\" fo:margin-left=\"%6mm\" fo:margin-right=\"%7mm\"")
            .arg(DocNum(f.Width), DocNum(f.Height),
                 f.Width > f.Height ? QStringLiteral("landscape") : QStringLiteral("portrait"),
                 DocNum(std::max(0.0, std::min(g0.Top, f.TopMargin))), DocNum(0),
                 DocNum(std::max(0.0, std::min(g0.Left, f.LeftMargin))), DocNum(f.RightMargin))
            .toUtf8() +
        "/></style:page-layout></office:automatic-styles><office:master-styles><style:master-page "
        "style:name=\"Standard\" style:page-layout-name=\"pm1\"/></office:master-styles></office:document-styles>";
    const QByteArray meta = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-meta " + ns +
                            "><office:meta><meta:generator>" + RepXmlEscape(creator).toUtf8() +
                            "</meta:generator></office:meta></office:document-meta>";
    // Lists the package itself and its three XML parts. The paths must match the entry names
    // below; the mimetype entry and the manifest are not listed.
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>";
    std::vector<TRepZipEntry> entries;
    // OpenDocument wants this entry first in the archive and uncompressed, so that the file's type
    // can be read at a fixed place. It is the one entry with true as its last field.
    entries.push_back({QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", true});
    entries.push_back({QStringLiteral("META-INF/manifest.xml"), manifest, false});
    entries.push_back({QStringLiteral("content.xml"), content, false});
    entries.push_back({QStringLiteral("styles.xml"), pageStyles, false});
    entries.push_back({QStringLiteral("meta.xml"), meta, false});
    const QByteArray zip = RepZip(entries, error);
    return !zip.isEmpty() && RepSaveBytes(fileName, zip, error);
}

// Builds the body first and the head after it, because the font table at the top of the file has
// to list the fonts that the cells turn out to use.
bool ExportRtf(const TPreparedPages &pages, const QString &fileName, const QString &creator, QString &error)
{
    if (DocNoPages(pages, error))
        return false;
    const std::vector<TGridSheet> grids = RepPageGrids(pages);
    QStringList fonts;
    // Gives the font's place in the table and adds the name on first use. Names are appended at
    // the end, so a number already written into the body stays valid.
    auto fontIndex = [&fonts](const QString &name) {
        qsizetype i = fonts.indexOf(name);
        if (i < 0) {
            fonts << name;
            i = fonts.size() - 1;
        }
        return int(i);
    };
    // Takes number 0, the one the head names as the default font.
    fontIndex(QStringLiteral("Arial"));
    QByteArray body;
    for (size_t t = 0; t < grids.size(); ++t) {
        const TGridSheet &g = grids[t];
        const TPageFormat &f = g.Format;
        // One section on the first page's sheet; a page break (in a tiny
        // paragraph of its own, so that the tables stay apart) before every
        // further page's table.
        if (t > 0)
            body += "\\pard\\plain\\fs2\\sl-20\\slmult0\\page\\par\n";
        else
            body += "\\sectd\\pgwsxn" + QByteArray::number(DocTwips(f.Width)) + "\\pghsxn" +
                    QByteArray::number(DocTwips(f.Height)) + (f.Width > f.Height ? "\\lndscpsxn" : "") + "\\marglsxn" +
                    QByteArray::number(DocTwips(std::max(0.0, std::min(g.Left, f.LeftMargin)))) + "\\margtsxn" +
                    QByteArray::number(DocTwips(std::max(0.0, std::min(g.Top, f.TopMargin)))) + "\\margrsxn" +
                    QByteArray::number(DocTwips(f.RightMargin)) + "\\margbsxn0\n";
        for (int r = 0; r < g.RowCount(); ++r) {
            // Used twice: RTF gives all the cell definitions of a row first and then all the
            // contents. Both passes go over the same list, so their counts agree.
            const std::vector<TDocPlace> places = DocRowPlaces(g, r);
            body += "\\trowd\\trgaph0\\trleft0\\trrh" + QByteArray::number(DocTwips(g.RowHeights[size_t(r)]));
            // RTF places a cell by its right edge, measured from the start of the row, so the
            // widths are summed across the whole row. The sum stays in millimetres: two columns of
            // 5 mm end at 283 and 567 twips.
            double right = 0;
            int c = 0;
            for (const TDocPlace &p : places) {
                // \clvmgf opens a vertical merge and \clvmrg continues it in the rows below.
                if (p.Cell && p.Cell->RowSpan > 1)
                    body += p.Continued ? "\\clvmrg" : "\\clvmgf";
                if (p.Cell)
                    body += p.Cell->VAlign == TVAlign::Center   ? "\\clvertalc"
                            : p.Cell->VAlign == TVAlign::Bottom ? "\\clvertalb"
                                                                : "\\clvertalt";
                const TReportFrame e = DocSegmentEdges(g, r, c, p.Span);
                // The width is in twips, 20 to a point, and RTF allows 75 at most: 1 pt gives 20,
                // while 4 pt would give 80 and is cut to 75.
                const QByteArray line = "\\brdrs\\brdrw" + QByteArray::number(std::clamp(int(std::lround(e.Width * 20)), 1, 75));
                if (e.Top)
                    body += "\\clbrdrt" + line;
                if (e.Left)
                    body += "\\clbrdrl" + line;
                if (e.Bottom)
                    body += "\\clbrdrb" + line;
                if (e.Right)
                    body += "\\clbrdrr" + line;
                for (int k = c; k < c + p.Span; ++k)
                    right += g.ColumnWidths[size_t(k)];
                // Closes the definition of this cell: the merge, alignment and border words before
                // it belong to it, so it must come last.
                body += "\\cellx" + QByteArray::number(DocTwips(right));
                c += p.Span;
            }
            body += "\n";
            for (const TDocPlace &p : places) {
                if (p.Cell && !p.Continued && !p.Cell->Text.isEmpty()) {
                    const TReportFont &font = p.Cell->Font;
                    static const char *const aligns[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
                    // The braces keep font and style from running on into the next cell. The size
                    // is in half points, 9 pt giving 18, and the space ends the last control word
                    // before the text begins.
                    body += "\\pard\\intbl" + QByteArray(aligns[int(p.Cell->HAlign)]) + "{\\f" +
                            QByteArray::number(fontIndex(font.Name)) + "\\fs" +
                            QByteArray::number(std::max(2, int(std::lround(font.Size * 2)))) + (font.Bold ? "\\b" : "") +
                            (font.Italic ? "\\i" : "") + (font.Underline ? "\\ul" : "") + " " + RtfText(p.Cell->Text) +
                            "}\\cell\n";
                } else {
                    // An empty or continued place still needs its \cell to match its \cellx. The 1
                    // pt size keeps it from raising the row.
                    body += "\\pard\\intbl{\\fs2 }\\cell\n";
                }
            }
            body += "\\row\n";
        }
    }
    // Code page 1251 and charset 204 stand for Cyrillic. Text beyond ASCII does not depend on
    // them, as RtfText writes it as Unicode codes.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl";
    for (qsizetype i = 0; i < fonts.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 " + RtfText(fonts[i]) + ";}";
    // The star lets readers that do not know the generator group skip it. The closing \pard leaves
    // the table's paragraph settings before the last paragraph ends the document.
    out += "}\n{\\*\\generator " + RtfText(creator) + ";}\n" + body + "\\pard\\par}\n";
    return RepSaveBytes(fileName, out, error);
}
