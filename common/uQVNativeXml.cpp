/*
 * Reads and writes XML attributes through pugixml, turning Qt strings into UTF-8 and back, and
 * checks raw bytes for a document type. The three writers end in setAttribute; only the text
 * writer blanks control characters first.
 */
#include "uQVNativeXml.h"

#include "Util.h"

namespace {

QByteArray utf8(const QString &s) { return s.toUtf8(); }

void setAttribute(pugi::xml_node &node, const QString &name, const QString &value)
{
    const QByteArray n = utf8(name);
    // An attribute already there is reused, so writing a name twice replaces its value and adds no
    // duplicate.
    pugi::xml_attribute a = node.attribute(n.constData());
    if (!a)
        a = node.append_attribute(n.constData());
    a.set_value(utf8(value).constData());
}

} // namespace

QString CorrectXMLString2(const QString &text)
{
    QString s = text;
    for (QChar &c : s)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return s;
}

QString ReadAttributeAnsiString(const pugi::xml_node &node, const QString &name, const QString &def)
{
    // For a missing attribute pugixml returns an empty string, never null, so looking at the first
    // character covers both cases.
    const char *v = node.attribute(utf8(name).constData()).value();
    return *v ? QString::fromUtf8(v) : def;
}

void WriteAttributeAnsiString(pugi::xml_node &node, const QString &name, const QString &value)
{
    setAttribute(node, name, CorrectXMLString2(value));
}

void WriteAttributeFloatQV(pugi::xml_node &node, const QString &name, double value)
{
    setAttribute(node, name, FormatFlt(QStringLiteral("#0.0######"), value));
}

void WriteAttributeIntegerQV(pugi::xml_node &node, const QString &name, int value)
{
    setAttribute(node, name, QString::number(value));
}

int ReadAttributeIntegerQV(const pugi::xml_node &node, const QString &name, int def)
{
    bool ok = false;
    const int v = QString::fromUtf8(node.attribute(utf8(name).constData()).value()).trimmed().toInt(&ok, 10);
    return ok ? v : def;
}

bool HasAttributeQV(const pugi::xml_node &node, const QString &name)
{
    return !node.attribute(utf8(name).constData()).empty();
}

pugi::xml_node AddChild(pugi::xml_node &node, const QString &name)
{
    return node.append_child(utf8(name).constData());
}

bool HasDocumentTypeDeclaration(const QByteArray &xml)
{
    qsizetype at = 0;
    for (;;) {
        at = xml.indexOf('<', at);
        if (at < 0)
            return false;
        // Nine characters are the length of "<!DOCTYPE"; near the end of the data mid returns
        // fewer and the comparison with it fails.
        const QByteArray rest = xml.mid(at, 9).toUpper();
        if (rest.startsWith("<?")) {
            const qsizetype end = xml.indexOf("?>", at + 2);
            if (end < 0)
                return false;
            at = end + 2;
        } else if (rest.startsWith("<!--")) {
            // The search starts behind the opening mark, so "<!-->" does not close itself. The
            // whole comment is jumped over, and a "<!DOCTYPE" inside it does not count.
            const qsizetype end = xml.indexOf("-->", at + 4);
            if (end < 0)
                return false;
            at = end + 3;
        } else {
            // The first other markup: a declaration, or the root element.
            return rest.startsWith("<!DOCTYPE");
        }
    }
}
