/*
 * Turns the XML contents of a collection family into a tree of positions and answers lookups on
 * it. Loading converts the bytes, parses them and descends recursively, so a position reaches its
 * parent's list before its own children are read. The parent links set there let the depth-first
 * step climb back up, and both the basis search and the text search advance by that step. The find
 * list walks the tree by its own recursion and yields HTML rows, which the page function wraps.
 */
#include "UChapterContents.h"

#include "StrUtilsQV.h"
#include "Translation.h"
#include "UClassObosnovVEZ.h"
#include "UdmSearch.h"
#include "Win1251.h"

#include <pugixml.hpp>

namespace {

QString Attr(const pugi::xml_node &node, const char *name)
{
    // An absent attribute reads as an empty string, so callers treat missing and empty alike.
    return QString::fromUtf8(node.attribute(name).as_string());
}

void LoadLevel(const pugi::xml_node &element, TChapterNode *parent, TChapterNodes &into, int lang, bool showHidden,
               int tpBase, int tpBook)
{
    for (pugi::xml_node child = element.child("SOSTAV"); child; child = child.next_sibling("SOSTAV")) {
        int state = 0;
        bool ok = false;
        const int stateValue = Attr(child, "STATE").trimmed().toInt(&ok);
        // A state that is not a number stays 0, in force; otherwise the low byte counts, so 257
        // reads as 1.
        if (ok)
            state = stateValue & 0xFF;
        QString comment;
        if (state == 1 || state == 2) {
            comment = CHRTRAN(Attr(child, "STATE_COMMENT"), QStringLiteral("{}"), QStringLiteral("<>"));
            // An empty state comment is taken from the parent, which already holds its own
            // inherited one, so a comment passes down through several levels.
            if (comment.isEmpty() && parent)
                comment = parent->Comment;
            // Skipping before the node is made also skips the recursion below, which drops the
            // whole subtree.
            if (state == 1 && !showHidden)
                continue;
        }
        auto node = std::make_unique<TChapterNode>();
        const QString nr = Attr(child, "NR");
        const QString nu = Attr(child, "NU");
        if (lang == 1)
            node->Name = nu.trimmed().isEmpty() ? nr : nu;
        else
            node->Name = nr.trimmed().isEmpty() ? nu : nr;
        node->Obosnov = Attr(child, "OB");
        node->State = state;
        node->Comment = comment;
        node->TpBase = tpBase;
        node->TpBook = tpBook;
        node->Parent = parent;
        // The pointer is taken before the move empties `node`. It stays valid as the list grows,
        // because the vector moves the owning pointers and not the positions; the children's
        // Parent links rely on this.
        TChapterNode *added = node.get();
        into.push_back(std::move(node));
        LoadLevel(child, added, added->Children, lang, showHidden, tpBase, tpBook);
    }
}

QString BookTableOf(const QString &code, int tpBase)
{
    const QString full = MskObosnov(code);
    return TObosnovVEZ::GetBook(full) + TObosnovVEZ::GetTable(full, tpBase);
}

// Headings with children are tested like leaves, and a position that fails does not stop the
// descent. The link reads base@book=basis, for example 2@5=X; the basis is substituted last, so a
// percent sign in it is not taken for a placeholder.
void CollectRows(const TChapterNodes &nodes, const QStringList &words, QString &rows)
{
    for (const auto &n : nodes) {
        if (ChapterNameMatches(n->Name, words))
            rows += SearchLinkRow(QStringLiteral("%1@%2=%3").arg(n->TpBase).arg(n->TpBook).arg(n->Obosnov), n->Obosnov,
                                  n->Name, words);
        CollectRows(n->Children, words, rows);
    }
}

} // namespace

bool IsChapterXml(const QByteArray &blob) { return blob.startsWith("<?xml "); }

TChapterNodes LoadChapterXml(const QByteArray &blob, int lang, bool showHidden, int tpBase, int tpBook)
{
    if (!IsChapterXml(blob))
        throw EChapterError("contents not in the XML form");
    // The text is UTF-8 from here on, and the parser is told so explicitly; an encoding named in
    // the XML declaration must not decide.
    const QByteArray text = FromWin1251(blob).toUtf8();
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.constData(), static_cast<size_t>(text.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed)
        throw EChapterError(parsed.description());
    TChapterNodes top;
    LoadLevel(doc.document_element(), nullptr, top, lang, showHidden, tpBase, tpBook);
    return top;
}

TChapterNode *NextChapterNode(const TChapterNode *node, const TChapterNodes &top)
{
    if (!node)
        return nullptr;
    if (!node->Children.empty())
        return node->Children.front().get();
    // Without children, the step climbs until some level has a following sibling. With A(A1, A2)
    // and B the order is A, A1, A2, B; from A2 the climb reaches A, whose sibling is B. The last
    // sibling matches nothing in the inner loop, which causes the climb.
    for (const TChapterNode *n = node; n; n = n->Parent) {
        const TChapterNodes &siblings = n->Parent ? n->Parent->Children : top;
        for (size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i].get() == n)
                return siblings[i + 1].get();
    }
    return nullptr;
}

TChapterNode *SearchNode(const TChapterNodes &top, const QString &basis, int tpBase)
{
    const QString section = TObosnovVEZ::GetRazdel(MskObosnov(basis));
    TChapterNode *node = nullptr;
    for (const auto &t : top)
        if (TObosnovVEZ::GetRazdel(MskObosnov(t->Obosnov)) == section) {
            node = t.get();
            break;
        }
    const QString wanted = BookTableOf(basis, tpBase);
    // The walk does not stop at the end of the section found: it runs on through the later top
    // positions. With no matching section it does not start.
    for (; node; node = NextChapterNode(node, top)) {
        const TChapterNode *compared = node;
        if (node->Obosnov.trimmed().isEmpty()) {
            compared = NextChapterNode(node, top);
            if (!compared)
                return nullptr;
        }
        // The next position lends its basis for the comparison, but the blank position itself is
        // returned.
        if (node->Children.empty() && BookTableOf(compared->Obosnov, tpBase) == wanted)
            return node;
    }
    return nullptr;
}

TChapterNode *SearchChapterText(TChapterNode *from, const TChapterNodes &top, const QString &text)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    const QString wanted = text.toUpper();
    // The start position is tested too, so finding a further match means passing the position
    // after the last hit. The search does not wrap to the top.
    for (TChapterNode *n = from; n; n = NextChapterNode(n, top))
        if (n->Name.toUpper().contains(wanted))
            return n;
    return nullptr;
}

QStringList ChapterFindWords(const QString &text)
{
    // A blank at the end leaves an empty last word, as two blanks in a row
    // leave one between them: neither ever matches.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char(' '));
}

bool ChapterNameMatches(const QString &name, const QStringList &words)
{
    if (words.isEmpty())
        return false;
    const QString upper = name.toUpper();
    // Words are looked for separately, as parts of the name in any order: "wall bri" matches
    // "Brick wall".
    for (const QString &w : words)
        if (w.isEmpty() || !upper.contains(w.toUpper()))
            return false;
    return true;
}

QString ChapterFindRows(const TChapterNodes &top, const QStringList &words)
{
    QString rows;
    CollectRows(top, words, rows);
    return rows;
}

QString ChapterFindPage(const QString &rows)
{
    if (rows.isEmpty())
        return QStringLiteral("<html><body><font face=\"Microsoft Sans Serif\" size=\"3\"><p align=\"center\"><b><i><br>"
                              "<font color=\"#808080\">%1</font></i></b></p></font></body></html>")
            .arg(Tr(QStringLiteral("Нет записей удовлетворяющих условию поиска")).toHtmlEscaped());
    // The rows are joined in unescaped, so they must already be finished HTML.
    return QStringLiteral("<html><body><font face=\"Microsoft Sans Serif\" style=\"font-size:10.0pt\">"
                          "<table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" "
                          "style=\"border-collapse: collapse\">")
           + rows + QStringLiteral("</table></font></body></html>");
}
