// Reading a template: its XML elements into pages, bands, objects and
// styles, fragments of includes in their place. Anything not understood
// stops the load with the file and line where it stands.
#include "RepInternal.h"

#include "Translation.h"
#include "Win1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>

using rep_detail::TExpr;
using rep_detail::TMemoText;
using rep_detail::TTemplateBand;
using rep_detail::TTemplateObject;

namespace {

// Includes nest no deeper than this (a fragment including itself stops
// here).
constexpr int RepMaxIncludeDepth = 8;

} // namespace

namespace rep_detail {

// One file of a template: its text and where its lines start.
struct TRepSource {
    // The path is used in error messages and, in Include, as the place from which the fragments
    // this file names are looked up.
    QString File;
    // The text as handed to the parser, in UTF-8 whatever the file was written in. Offsets from
    // the parser and from RepBadUtf8 count in these bytes, not in those of the file on disk.
    QByteArray Bytes;
    std::vector<ptrdiff_t> LineStarts;
    pugi::xml_document Doc;
    // 0 for the template itself, one more for each step of include below it.
    int Depth = 0;

    int Line(ptrdiff_t offset) const
    {
        if (offset < 0)
            return 0;
        return int(std::upper_bound(LineStarts.begin(), LineStarts.end(), offset) - LineStarts.begin());
    }
};

} // namespace rep_detail

using rep_detail::TRepSource;

namespace {

// Exact comparison, so element names are case-sensitive. An empty node has the name "" and matches
// no element.
bool RepIs(const pugi::xml_node &node, const char *name) { return std::strcmp(node.name(), name) == 0; }
QString RepUtf8(const char *text) { return QString::fromUtf8(text); }

// The encoding the file's XML declaration names; empty without one.
QByteArray RepDeclaredEncoding(const QByteArray &xml)
{
    // A byte order mark may stand before the declaration; it is stepped over so that the
    // declaration is still found.
    const qsizetype start = xml.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (!QByteArrayView(xml).sliced(start).startsWith("<?xml"))
        return {};
    const qsizetype end = xml.indexOf("?>", start);
    if (end < 0)
        return {};
    const QByteArray decl = xml.mid(start, end - start);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    // 8 is the length of "encoding"; the loop then steps over the equals sign and the blanks
    // around it to the opening quote.
    qsizetype i = at + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '=' || decl[i] == '\t'))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return {};
    // The value ends at the same kind of quote that opened it, as XML allows both. Lower case lets
    // Parse compare it directly: encoding="Windows-1251" comes out as windows-1251.
    const qsizetype close = decl.indexOf(decl[i], i + 1);
    return close < 0 ? QByteArray() : decl.mid(i + 1, close - i - 1).trimmed().toLower();
}

// The offset of the first byte that is not well-formed UTF-8 (overlong
// forms, surrogates and code points past U+10FFFF included); -1 when all is.
qsizetype RepBadUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Set from the lead byte: how many bytes follow it, the bits of the code point it carries,
        // and the smallest code point that needs this length.
        int more = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, cp = c & 0x07, min = 0x10000;
        } else {
            // A continuation byte (0x80 to 0xBF) with no lead before it, or a byte from 0xF8 up,
            // which starts no sequence.
            return i;
        }
        for (int k = 1; k <= more; ++k) {
            // The sequence is cut off by the end of the data or by a byte that doesn't continue
            // it. The bounds test has to come first, or the read would run past the end.
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return i;
            // Each following byte adds six bits: D0 9F starts with 0x10 and becomes 0x10 * 64 +
            // 0x1F = 0x41F.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Right in form but not allowed in value. C0 AF gives 0x2F, which is below 0x80 and so
        // overlong; ED A0 80 gives the surrogate 0xD800; lead bytes F4 to F7 can reach past
        // 0x10FFFF.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += more + 1;
    }
    return -1;
}

} // namespace

// Reads one template into Pages and Styles, from which TReport takes them. Parse turns bytes into
// a tree, ForEachChild walks it and opens includes on the way, and the Read methods build the
// objects. Any error leaves as a TReportError, so a half-read template stays inside the loader.
class TReportLoader {
public:
    // The template's folder bounds the includes: Include refuses a fragment that lies outside it.
    explicit TReportLoader(const QString &fileName)
    {
        const QFileInfo info(fileName);
        FRoot = info.absolutePath();
    }

    // Called once per loader, since Pages and Styles are added to, not cleared. The callback gets
    // the source an element really stands in, so an error inside a fragment names the fragment's
    // file and line.
    void Load(const QByteArray &xml, const QString &fileName)
    {
        TRepSource &source = Parse(xml, fileName, 0);
        const pugi::xml_node root = source.Doc.document_element();
        if (!RepIs(root, "report"))
            Fail(source, root, Tr(QStringLiteral("корневой элемент должен быть <report>, а не <%1>")).arg(RepUtf8(root.name())));
        CheckAttributes(source, root, {});
        ForEachChild(source, root, [this](TRepSource &src, const pugi::xml_node &node) {
            if (RepIs(node, "style"))
                ReadStyle(src, node);
            else if (RepIs(node, "page"))
                ReadPage(src, node);
            else
                UnknownElement(src, node);
        });
        // Tested after the walk, so a page that comes from an included fragment counts too.
        if (Pages.empty())
            Fail(source, root, Tr(QStringLiteral("в шаблоне нет ни одной страницы <page>")));
    }

    std::vector<std::unique_ptr<TReportPage>> Pages;
    std::vector<TReportStyle> Styles;

private:
    using TChildFn = std::function<void(TRepSource &, const pugi::xml_node &)>;

    // Being marked noreturn, this and the helpers that end in it let Bool and Choice finish with a
    // call to BadValue and no return value.
    [[noreturn]] void Fail(const TRepSource &src, const pugi::xml_node &node, const QString &why) const
    {
        throw TReportError(Tr(QStringLiteral("%1, строка %2: %3")).arg(src.File).arg(src.Line(node.offset_debug())).arg(why));
    }

    // For an element at the top of a fragment the parent named in the message is <fragment>, not
    // the element that holds the include.
    [[noreturn]] void UnknownElement(const TRepSource &src, const pugi::xml_node &node) const
    {
        Fail(src, node,
             Tr(QStringLiteral("неизвестный элемент <%1> в <%2>")).arg(RepUtf8(node.name()), RepUtf8(node.parent().name())));
    }

    // Turns the bytes of one file into a tree that the loader keeps. The order matters: text is
    // brought to UTF-8 first, then line starts are found in that text, because both checks below
    // need them to report a line.
    TRepSource &Parse(const QByteArray &xml, const QString &fileName, int depth)
    {
        auto source = std::make_unique<TRepSource>();
        source->File = fileName;
        // A template declared in Windows-1251 is read in it; any other must
        // be UTF-8, and a byte that is not stops the load where it stands
        // rather than print as a replacement character.
        const QByteArray encoding = RepDeclaredEncoding(xml);
        const bool win1251 = encoding == "windows-1251" || encoding == "cp1251";
        // After the conversion the declaration in the text still names windows-1251. This does no
        // harm because load_buffer below is told outright that the bytes are UTF-8.
        source->Bytes = win1251 ? FromWin1251(xml).toUtf8() : xml;
        source->Depth = depth;
        source->LineStarts.push_back(0);
        for (qsizetype i = 0; i < source->Bytes.size(); ++i)
            if (source->Bytes[i] == '\n')
                source->LineStarts.push_back(i + 1);
        // Converted text comes from toUtf8 and needs no check; bytes taken as they came do. There
        // is no tree yet, so the error is thrown here and not through Fail, which needs a node.
        if (!win1251) {
            const qsizetype bad = RepBadUtf8(source->Bytes);
            if (bad >= 0)
                throw TReportError(
                    Tr(QStringLiteral("%1, строка %2: %3"))
                        .arg(fileName)
                        .arg(source->Line(bad))
                        .arg(Tr(QStringLiteral("текст не в кодировке UTF-8; шаблон в кодировке windows-1251 должен "
                                               "объявить её: <?xml version=\"1.0\" encoding=\"windows-1251\"?>"))));
        }
        // Text of blanks alone is kept when it is all an element holds, so <memo> </memo> prints a
        // space, while the indentation between elements is dropped and isn't taken for stray text
        // by ForEachChild.
        const pugi::xml_parse_result result =
            source->Doc.load_buffer(source->Bytes.constData(), size_t(source->Bytes.size()),
                                    pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
        if (!result)
            throw TReportError(Tr(QStringLiteral("%1, строка %2: %3"))
                                   .arg(fileName)
                                   .arg(source->Line(result.offset))
                                   .arg(Tr(QStringLiteral("ошибка XML: %1")).arg(RepUtf8(result.description()))));
        // Held by pointer, so the reference returned stays good when an include adds further
        // sources while the including file is still being walked.
        FSources.push_back(std::move(source));
        return *FSources.back();
    }

    // The children of an element, the elements of included fragments in
    // their place; text between elements is not allowed.
    void ForEachChild(TRepSource &src, const pugi::xml_node &parent, const TChildFn &fn)
    {
        for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
            // The flags given in Parse already keep these nodes out of the tree; the test keeps
            // the walk right should the flags change.
            if (node.type() == pugi::node_comment || node.type() == pugi::node_declaration ||
                node.type() == pugi::node_pi)
                continue;
            if (node.type() != pugi::node_element)
                Fail(src, parent, Tr(QStringLiteral("текст вне элемента в <%1>")).arg(RepUtf8(parent.name())));
            // Handled here, so an include works wherever children are read this way: in the
            // report, a page, a band and a fragment. ReadMemo walks its own children and doesn't
            // accept one.
            if (RepIs(node, "include"))
                Include(src, node, fn);
            else
                fn(src, node);
        }
    }

    // Runs the caller's fn over the fragment's elements, so they are judged as if they stood in
    // the including element: a fragment used in a band may hold memos, one used in a page may hold
    // bands. The file is parsed again for each include of it.
    void Include(TRepSource &src, const pugi::xml_node &node, const TChildFn &fn)
    {
        CheckAttributes(src, node, {"file"});
        const QString name = Attr(src, node, "file");
        if (name.isEmpty())
            Fail(src, node, Tr(QStringLiteral("у <include> нет атрибута file")));
        // The template has depth 0, so a chain of eight includes loads and the ninth stops. This
        // is also what ends a fragment that includes itself.
        if (src.Depth + 1 > RepMaxIncludeDepth)
            Fail(src, node, Tr(QStringLiteral("слишком глубокая вложенность включаемых файлов")));
        // The fragment is found beside the file that includes it and must
        // lie inside the template's folder.
        const QString base = QFileInfo(src.File).absolutePath();
        // cleanPath resolves the ".." steps before the folder is compared. With the template in
        // /t, a fragment in /t/parts may name ../b.xml, which is /t/b.xml, but not ../../b.xml.
        const QString path = QDir::cleanPath(QDir(base).absoluteFilePath(name));
        // The slash at the end keeps a sibling folder from matching: without it /t2/b.xml would
        // begin with /t.
        const QString folder = QDir::cleanPath(FRoot) + QLatin1Char('/');
        if (QDir::isAbsolutePath(name) || !path.startsWith(folder))
            Fail(src, node, Tr(QStringLiteral("файл \"%1\" лежит вне папки шаблонов")).arg(name));
        const QFileInfo info(path);
        if (info.exists()) {
            // The test above looks at the path as text. This one follows symbolic links, so a link
            // inside the folder that leads out of it is refused too. A canonical path exists only
            // for an existing file; a missing one goes on to the error of opening it.
            const QString canonical = info.canonicalFilePath();
            const QString canonicalRoot = QDir(FRoot).canonicalPath() + QLatin1Char('/');
            if (!canonical.startsWith(canonicalRoot))
                Fail(src, node, Tr(QStringLiteral("файл \"%1\" лежит вне папки шаблонов")).arg(name));
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            Fail(src, node, Tr(QStringLiteral("не удалось открыть файл \"%1\"")).arg(name));
        TRepSource &fragment = Parse(file.readAll(), path, src.Depth + 1);
        const pugi::xml_node root = fragment.Doc.document_element();
        if (!RepIs(root, "fragment"))
            Fail(fragment, root,
                 Tr(QStringLiteral("корневой элемент должен быть <fragment>, а не <%1>")).arg(RepUtf8(root.name())));
        CheckAttributes(fragment, root, {});
        ForEachChild(fragment, root, fn);
    }

    // A misspelt attribute stops the load instead of being ignored and leaving its default in
    // force. Names are compared exactly, with case.
    void CheckAttributes(const TRepSource &src, const pugi::xml_node &node, std::initializer_list<const char *> allowed)
    {
        for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
            const bool known = std::any_of(allowed.begin(), allowed.end(),
                                           [&](const char *a) { return std::strcmp(a, attr.name()) == 0; });
            if (!known)
                Fail(src, node, Tr(QStringLiteral("неизвестный атрибут %1 у <%2>")).arg(RepUtf8(attr.name()), RepUtf8(node.name())));
        }
    }

    // A missing attribute and an empty one both give an empty string. Where the difference
    // matters, callers test node.attribute() first.
    QString Attr(const TRepSource &, const pugi::xml_node &node, const char *name) const
    {
        return RepUtf8(node.attribute(name).value());
    }

    [[noreturn]] void BadValue(const TRepSource &src, const pugi::xml_node &node, const char *name) const
    {
        Fail(src, node,
             Tr(QStringLiteral("неверное значение атрибута %1: \"%2\"")).arg(RepUtf8(name), RepUtf8(node.attribute(name).value())));
    }

    double Number(const TRepSource &src, const pugi::xml_node &node, const char *name, double def) const
    {
        const pugi::xml_attribute attr = node.attribute(name);
        if (!attr)
            return def;
        bool ok = false;
        const double v = QString::fromUtf8(attr.value()).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            BadValue(src, node, name);
        return v;
    }

    // A number from 0 to 10000, both ends included.
    double Length(const TRepSource &src, const pugi::xml_node &node, const char *name, double def) const
    {
        const double v = Number(src, node, name, def);
        if (v < 0 || v > 10000)
            BadValue(src, node, name);
        return v;
    }

    // Whole decimal numbers only: "12.0" and values beyond the range of int are refused.
    int Integer(const TRepSource &src, const pugi::xml_node &node, const char *name, int def) const
    {
        const pugi::xml_attribute attr = node.attribute(name);
        if (!attr)
            return def;
        bool ok = false;
        const int v = QString::fromUtf8(attr.value()).trimmed().toInt(&ok);
        if (!ok)
            BadValue(src, node, name);
        return v;
    }

    bool Bool(const TRepSource &src, const pugi::xml_node &node, const char *name, bool def) const
    {
        const pugi::xml_attribute attr = node.attribute(name);
        if (!attr)
            return def;
        const QString v = QString::fromUtf8(attr.value()).trimmed().toLower();
        if (v == QLatin1String("true") || v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("0"))
            return false;
        BadValue(src, node, name);
    }

    // One of the words, as its index; def when the attribute is missing.
    int Choice(const TRepSource &src, const pugi::xml_node &node, const char *name, std::initializer_list<const char *> words,
               int def) const
    {
        const pugi::xml_attribute attr = node.attribute(name);
        if (!attr)
            return def;
        const QString v = QString::fromUtf8(attr.value()).trimmed();
        int i = 0;
        for (const char *w : words) {
            // The index returned is the word's place in the list, so callers that cast it to an
            // enum depend on the order of the words.
            if (v.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
                return i;
            ++i;
        }
        BadValue(src, node, name);
    }

    // Compiles while loading, so a bad expression is reported with the file and line of its
    // element and not first when the report runs. Compile knows no position, so its message is
    // thrown again through Fail. A missing attribute gives an empty expression.
    TExpr Expression(const TRepSource &src, const pugi::xml_node &node, const char *name) const
    {
        const pugi::xml_attribute attr = node.attribute(name);
        if (!attr)
            return TExpr();
        try {
            return TExpr::Compile(QString::fromUtf8(attr.value()));
        } catch (const TReportError &e) {
            Fail(src, node, e.Message());
        }
    }

    // Changes only what the element states; the rest of the font stays as the caller passed it in.
    void ReadFont(const TRepSource &src, const pugi::xml_node &node, TReportFont &font) const
    {
        if (node.attribute("font"))
            font.Name = Attr(src, node, "font");
        font.Size = Number(src, node, "size", font.Size);
        if (font.Size <= 0 || font.Size > 500)
            BadValue(src, node, "size");
        font.Bold = Bool(src, node, "bold", font.Bold);
        font.Italic = Bool(src, node, "italic", font.Italic);
        font.Underline = Bool(src, node, "underline", font.Underline);
    }

    void ReadStyle(TRepSource &src, const pugi::xml_node &node)
    {
        CheckAttributes(src, node, {"name", "font", "size", "bold", "italic", "underline"});
        TReportStyle style;
        style.Name = Attr(src, node, "name");
        if (style.Name.isEmpty())
            Fail(src, node, Tr(QStringLiteral("у стиля нет имени")));
        ReadFont(src, node, style.Font);
        if (node.first_child())
            Fail(src, node, Tr(QStringLiteral("<style> не может иметь содержимого")));
        // A style read again under the same name, case aside, takes the place of the earlier one,
        // so a template can include shared styles and then override some. "Head", "Body", "head"
        // leaves two styles, the first now being "head".
        auto same = [&](const TReportStyle &s) { return s.Name.compare(style.Name, Qt::CaseInsensitive) == 0; };
        auto it = std::find_if(Styles.begin(), Styles.end(), same);
        if (it != Styles.end())
            *it = style;
        else
            Styles.push_back(style);
    }

    void ReadPage(TRepSource &src, const pugi::xml_node &node)
    {
        CheckAttributes(src, node,
                        {"name", "paper", "width", "height", "orientation", "left", "top", "right", "bottom", "mirror"});
        auto page = std::make_unique<TReportPage>();
        page->Name = Attr(src, node, "name");
        TPageFormat &f = page->Format;
        f.PaperSize = Integer(src, node, "paper", f.PaperSize);
        f.Width = Length(src, node, "width", f.Width);
        f.Height = Length(src, node, "height", f.Height);
        // Without the attribute the page is portrait, whatever the format's own default.
        f.Landscape = Choice(src, node, "orientation", {"portrait", "landscape"}, 0) == 1;
        f.LeftMargin = Length(src, node, "left", f.LeftMargin);
        f.TopMargin = Length(src, node, "top", f.TopMargin);
        f.RightMargin = Length(src, node, "right", f.RightMargin);
        f.BottomMargin = Length(src, node, "bottom", f.BottomMargin);
        f.MirrorMargins = Bool(src, node, "mirror", f.MirrorMargins);
        // The margins must leave some room to print in: a width of 210 with margins of 100 and 110
        // leaves 0 and is refused.
        if (f.Width - f.LeftMargin - f.RightMargin <= 0 || f.Height - f.TopMargin - f.BottomMargin <= 0)
            Fail(src, node, Tr(QStringLiteral("поля страницы больше её размера")));
        TReportPage::TBands &bands = *page->Bands;
        ForEachChild(src, node, [&](TRepSource &s, const pugi::xml_node &child) {
            // The slot is tested, not the XML, so a second band of the kind is caught even when
            // one of the two comes from an include. masterData bands don't use this: a page may
            // have several, kept in file order.
            auto single = [&](std::unique_ptr<TTemplateBand> &slot, TBandKind kind) {
                if (slot)
                    Fail(s, child, Tr(QStringLiteral("второй <%1> на странице")).arg(RepUtf8(child.name())));
                slot = ReadBand(s, child, kind);
            };
            if (RepIs(child, "pageHeader"))
                single(bands.PageHeader, TBandKind::PageHeader);
            else if (RepIs(child, "pageFooter"))
                single(bands.PageFooter, TBandKind::PageFooter);
            else if (RepIs(child, "reportTitle"))
                single(bands.ReportTitle, TBandKind::ReportTitle);
            else if (RepIs(child, "reportSummary"))
                single(bands.ReportSummary, TBandKind::ReportSummary);
            else if (RepIs(child, "columnHeader"))
                single(bands.ColumnHeader, TBandKind::ColumnHeader);
            else if (RepIs(child, "columnFooter"))
                single(bands.ColumnFooter, TBandKind::ColumnFooter);
            else if (RepIs(child, "masterData"))
                bands.Masters.push_back(ReadBand(s, child, TBandKind::MasterData));
            else
                UnknownElement(s, child);
        });
        // Added when fully read, so pages stand in the order of the file.
        Pages.push_back(std::move(page));
    }

    // Reads a band and, by calling itself, the bands inside it. The caller gives the kind, and the
    // kind decides which attributes and children are accepted: details nest in master data,
    // subdetails in details, and a group footer inside its group header.
    std::unique_ptr<TTemplateBand> ReadBand(TRepSource &src, const pugi::xml_node &node, TBandKind kind)
    {
        const bool isData =
            kind == TBandKind::MasterData || kind == TBandKind::DetailData || kind == TBandKind::SubdetailData;
        // The list grows with the kind, so an attribute that means nothing for this band is an
        // error rather than ignored.
        std::vector<const char *> allowed = {"name", "height", "visible", "startNewPage", "onBeforePrint"};
        if (isData) {
            allowed.push_back("dataset");
            allowed.push_back("keepTogether");
        }
        if (kind == TBandKind::DataHeader || kind == TBandKind::GroupHeader)
            allowed.push_back("reprint");
        if (kind == TBandKind::GroupHeader)
            allowed.push_back("condition");
        if (kind == TBandKind::PageHeader || kind == TBandKind::PageFooter)
            allowed.push_back("firstPage");
        for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute())
            if (std::none_of(allowed.begin(), allowed.end(), [&](const char *a) { return std::strcmp(a, attr.name()) == 0; }))
                Fail(src, node,
                     Tr(QStringLiteral("неизвестный атрибут %1 у <%2>")).arg(RepUtf8(attr.name()), RepUtf8(node.name())));

        auto band = std::make_unique<TTemplateBand>();
        band->Kind = kind;
        band->Name = Attr(src, node, "name");
        band->Height = Length(src, node, "height", 0);
        band->VisibleExpr = Expression(src, node, "visible");
        band->StartNewPage = Bool(src, node, "startNewPage", false);
        // Read for bands of all kinds. Where the kind doesn't allow the attribute, the check above
        // has already refused it, so the default results.
        band->KeepTogether = Bool(src, node, "keepTogether", false);
        band->Reprint = Bool(src, node, "reprint", false);
        band->PrintOnFirstPage = Bool(src, node, "firstPage", true);
        band->DataSet = Attr(src, node, "dataset").trimmed();
        if (kind == TBandKind::GroupHeader) {
            // Only presence is tested here; whether the text is a valid expression is up to
            // Compile.
            if (!node.attribute("condition"))
                Fail(src, node, Tr(QStringLiteral("у <groupHeader> нет условия condition")));
            band->Condition = Expression(src, node, "condition");
        }
        // Names separated by semicolons, in order. "A; B;" gives A and B; the second test drops
        // parts that hold nothing but blanks.
        for (const QString &f : Attr(src, node, "onBeforePrint").split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!f.trimmed().isEmpty())
                band->Functions.push_back(f.trimmed());

        ForEachChild(src, node, [&](TRepSource &s, const pugi::xml_node &child) {
            // For the bands that may stand once in this one. Groups and details are lists instead,
            // and keep the order in which they are written.
            auto single = [&](std::unique_ptr<TTemplateBand> &slot, TBandKind childKind) {
                if (slot)
                    Fail(s, child, Tr(QStringLiteral("второй <%1> в <%2>")).arg(RepUtf8(child.name()), RepUtf8(node.name())));
                slot = ReadBand(s, child, childKind);
            };
            // An element is matched together with the kind of this band, so one that is known but
            // in the wrong place, such as a dataHeader in a page header, falls through to the
            // unknown element error.
            if (RepIs(child, "memo"))
                band->Objects.push_back(ReadMemo(s, child));
            else if (RepIs(child, "line"))
                band->Objects.push_back(ReadLine(s, child));
            else if (RepIs(child, "child"))
                single(band->Child, TBandKind::Child);
            else if (isData && RepIs(child, "dataHeader"))
                single(band->Header, TBandKind::DataHeader);
            else if (isData && RepIs(child, "dataFooter"))
                single(band->Footer, TBandKind::DataFooter);
            else if (isData && RepIs(child, "groupHeader"))
                band->Groups.push_back(ReadBand(s, child, TBandKind::GroupHeader));
            else if (kind == TBandKind::GroupHeader && RepIs(child, "groupFooter"))
                single(band->Footer, TBandKind::GroupFooter);
            else if (kind == TBandKind::MasterData && RepIs(child, "detailData"))
                band->Details.push_back(ReadBand(s, child, TBandKind::DetailData));
            else if (kind == TBandKind::DetailData && RepIs(child, "subdetailData"))
                band->Details.push_back(ReadBand(s, child, TBandKind::SubdetailData));
            else
                UnknownElement(s, child);
        });
        return band;
    }

    // What memos and lines share. Position and size are read with Number, not Length, so negative
    // values pass here; ReadMemo then refuses a negative size.
    void ReadCommon(const TRepSource &src, const pugi::xml_node &node, TTemplateObject &t) const
    {
        TReportObject &o = t.Object;
        o.Name = Attr(src, node, "name");
        o.Left = Number(src, node, "left", 0);
        o.Top = Number(src, node, "top", 0);
        o.Width = Number(src, node, "width", 0);
        o.Height = Number(src, node, "height", 0);
        t.VisibleExpr = Expression(src, node, "visible");
        // When given, the list replaces the default completely: "print export" sets these two
        // flags, and an empty value sets none. This is apart from visible, which is an expression
        // evaluated later.
        if (node.attribute("visibility")) {
            o.Visibility = 0;
            for (const QString &word : Attr(src, node, "visibility").split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (word == QLatin1String("preview"))
                    o.Visibility |= visPreview;
                else if (word == QLatin1String("print"))
                    o.Visibility |= visPrint;
                else if (word == QLatin1String("export"))
                    o.Visibility |= visExport;
                else
                    BadValue(src, node, "visibility");
            }
        }
    }

    TTemplateObject ReadMemo(const TRepSource &src, const pugi::xml_node &node)
    {
        CheckAttributes(src, node,
                        {"name", "left", "top", "width", "height", "tag", "style", "font", "size", "bold", "italic",
                         "underline", "frame", "frameWidth", "align", "valign", "wrap", "stretch", "lineSpacing", "gapX",
                         "gapY", "visible", "visibility", "format", "tags"});
        TTemplateObject t;
        TReportObject &o = t.Object;
        o.Kind = TObjectKind::Memo;
        ReadCommon(src, node, t);
        if (o.Width < 0 || o.Height < 0)
            Fail(src, node, Tr(QStringLiteral("у <memo> отрицательная ширина или высота")));
        o.Tag = Integer(src, node, "tag", 0);
        // Kept as a name and not looked up here, so a style may be defined after the pages that
        // use it.
        o.Style = Attr(src, node, "style");
        o.Format = Attr(src, node, "format");
        ReadFont(src, node, o.Font);
        // "all" and "none" count only when they stand alone. Otherwise the value is a list of
        // edges: "left bottom" sets two, and "left all" is an error.
        if (node.attribute("frame")) {
            const QString frame = Attr(src, node, "frame").trimmed();
            if (frame == QLatin1String("all")) {
                o.Frame.Left = o.Frame.Top = o.Frame.Right = o.Frame.Bottom = true;
            } else if (frame != QLatin1String("none")) {
                for (const QString &edge : frame.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    if (edge == QLatin1String("left"))
                        o.Frame.Left = true;
                    else if (edge == QLatin1String("top"))
                        o.Frame.Top = true;
                    else if (edge == QLatin1String("right"))
                        o.Frame.Right = true;
                    else if (edge == QLatin1String("bottom"))
                        o.Frame.Bottom = true;
                    else
                        BadValue(src, node, "frame");
                }
            }
        }
        o.Frame.Width = Length(src, node, "frameWidth", o.Frame.Width);
        // The word's index becomes the enumerator, so these lists must keep the order of their
        // enums: align="right" is index 2. Adding or moving an enumerator means changing the list
        // as well.
        o.HAlign = THAlign(Choice(src, node, "align", {"left", "center", "right", "justify"}, 0));
        o.VAlign = TVAlign(Choice(src, node, "valign", {"top", "center", "bottom"}, 0));
        o.WordWrap = Bool(src, node, "wrap", true);
        o.StyleTags = Bool(src, node, "tags", false);
        o.Stretch = TStretch(Choice(src, node, "stretch", {"none", "actual", "max"}, 0));
        o.LineSpacing = Length(src, node, "lineSpacing", 0);
        o.GapX = Length(src, node, "gapX", o.GapX);
        o.GapY = Length(src, node, "gapY", o.GapY);
        // Text and CDATA pieces are joined in order and not trimmed, so ab<!-- x -->cd reads as
        // abcd. Elements are refused, and CDATA or escapes are the way to write a "<" in the text.
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                o.Text += RepUtf8(child.value());
            else if (child.type() != pugi::node_comment)
                Fail(src, child, Tr(QStringLiteral("в <memo> допустим только текст")));
        }
        try {
            // The source text stays in Object.Text beside the compiled one. Compiling now lets an
            // unclosed bracket be reported at the memo's place in the file.
            t.Text = TMemoText::Compile(o.Text);
        } catch (const TReportError &e) {
            Fail(src, node, e.Message());
        }
        return t;
    }

    TTemplateObject ReadLine(const TRepSource &src, const pugi::xml_node &node)
    {
        CheckAttributes(src, node, {"name", "left", "top", "width", "height", "lineWidth", "visible", "visibility"});
        TTemplateObject t;
        t.Object.Kind = TObjectKind::Line;
        ReadCommon(src, node, t);
        t.Object.LineWidth = Length(src, node, "lineWidth", 1);
        if (node.first_child())
            Fail(src, node, Tr(QStringLiteral("<line> не может иметь содержимого")));
        return t;
    }

    QString FRoot;
    // Nodes are handles into these documents, so the sources have to outlive the walk. The
    // finished pages hold copies of the strings, so the sources can go with the loader.
    std::vector<std::unique_ptr<TRepSource>> FSources;
};

// fileName isn't opened here: it appears in messages, and its folder is where includes are sought.
// It should therefore be the path the bytes came from.
void TReport::LoadFromBytes(const QByteArray &xml, const QString &fileName)
{
    // Loading destroys the present pages and their bands, so it is refused while a report is being
    // built.
    if (FRun)
        throw TReportError(Tr(QStringLiteral("шаблон нельзя загрузить во время построения отчета")));
    TReportLoader loader(fileName);
    loader.Load(xml, fileName);
    // Reached only when the whole template was read. If Load throws, the report keeps its earlier
    // pages, styles and file name.
    FPages = std::move(loader.Pages);
    FStyles = std::move(loader.Styles);
    FileName = fileName;
}

// An unreadable file throws before anything of the report has changed; the rest is as in
// LoadFromBytes.
void TReport::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TReportError(Tr(QStringLiteral("не удалось открыть файл шаблона \"%1\": %2")).arg(fileName, file.errorString()));
    LoadFromBytes(file.readAll(), fileName);
}
