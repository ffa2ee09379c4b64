/*
 * Keeps two lists of variable names, market and basis, and turns them into delimited text and into
 * a property stream and back. Names added singly or as text end up in addUpper, which upper-cases
 * them and drops repeats, and the lookups upper-case their argument to match. The text form goes
 * through splitDelimited and joinDelimited, the stream form through linesToPayload and
 * linesFromPayload. Loading stores lines as they stand, bypassing addUpper, so it relies on the
 * saved names being in upper case already.
 */
#include "UClassAnalyticVariablesList.h"

#include "UtilSaveStream.h"
#include "Win1251.h"

namespace {

// The list is searched by exact comparison, so the name is upper-cased first. A repeated name
// leaves the list as it was, and the first occurrence keeps its place.
void addUpper(QStringList &list, const QString &name)
{
    const QString n = UpperWin1251(name);
    if (!list.contains(n))
        list.append(n);
}

// The delimited-text reading of a string list: items separated by the
// delimiter; outside double quotes, blanks and control characters also
// separate; a quoted item may hold anything, "" standing for one quote.
// Empty items are left out: an empty name names no variable.
QStringList splitDelimited(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&]() {
        while (i < n && text[i].unicode() <= u' ')
            ++i;
    };
    skipBlanks();
    // Every pass moves forward: an item starting at a delimiter comes out empty, and the delimiter
    // is then stepped over below. For example, a;;"b;c" d gives a, b;c and d.
    while (i < n) {
        QString item;
        if (text[i] == QChar('"')) {
            ++i;
            // A quoted item with no closing quote runs to the end of the text.
            while (i < n) {
                if (text[i] == QChar('"')) {
                    if (i + 1 < n && text[i + 1] == QChar('"')) {
                        item += QChar('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const qsizetype start = i;
            // A quote met after the first character is an ordinary character here: a"b stays one
            // item.
            while (i < n && text[i].unicode() > u' ' && text[i] != CharDelim)
                ++i;
            item = text.mid(start, i - start);
        }
        if (!item.isEmpty())
            items.append(item);
        skipBlanks();
        if (i < n && text[i] == CharDelim) {
            ++i;
            skipBlanks();
        }
    }
    return items;
}

// Quotes what splitDelimited would otherwise break up: A B becomes "A B", and A"B becomes "A""B".
// An empty item leaves only its delimiter and is lost when read back.
QString joinDelimited(const QStringList &list)
{
    QString out;
    for (qsizetype k = 0; k < list.size(); ++k) {
        const QString &item = list[k];
        if (k > 0)
            out += CharDelim;
        bool quote = false;
        for (QChar c : item)
            quote = quote || c.unicode() <= u' ' || c == QChar('"') || c == CharDelim;
        if (quote)
            out += QChar('"') + QString(item).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QChar('"');
        else
            out += item;
    }
    return out;
}

void linesToPayload(TMemoryStream &payload, const QStringList &lines)
{
    // Most lines of an estimate have no variables.
    if (lines.isEmpty())
        return;
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    payload.WriteBytes(ToWin1251(text));
}

// Lines end at CR LF, CR or LF; a last line needs no end.
QStringList linesFromPayload(TMemoryStream &payload)
{
    const QString text = FromWin1251(payload.ReadAll());
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QChar('\r') || text[i] == QChar('\n')) {
            lines.append(text.mid(start, i - start));
            // CR LF counts as one end: in "A\r\nB" the CR at 1 closes A, the LF is skipped and the
            // next line starts at 3. Without this an empty line would follow each name.
            if (text[i] == QChar('\r') && i + 1 < text.size() && text[i + 1] == QChar('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

} // namespace

void TAnalyticVariablesList::Clear()
{
    FVar_Rinok.clear();
    FVar_Basis.clear();
}

// The source is saved before Clear, so assigning a list to itself keeps its names. Writing leaves
// the position at the end, hence the Rewind before loading.
void TAnalyticVariablesList::Assign(const TAnalyticVariablesList &source)
{
    TMemoryStream ms;
    source.SaveToStream(ms);
    ms.Rewind();
    Clear();
    LoadFromStream(ms);
}

void TAnalyticVariablesList::AddVar(const QString &name)
{
    // Upper-cased before the test, so that a name typed with a small ".б" is also filed under
    // basis.
    const QString n = UpperWin1251(name);
    addUpper(n.contains(QStringLiteral(".Б")) ? FVar_Basis : FVar_Rinok, n);
}

void TAnalyticVariablesList::AddVar_Basis(const QString &name) { addUpper(FVar_Basis, name); }
void TAnalyticVariablesList::AddVar_Rinok(const QString &name) { addUpper(FVar_Rinok, name); }

void TAnalyticVariablesList::AddVarList_Basis(const QString &text)
{
    for (const QString &name : splitDelimited(text))
        AddVar_Basis(name);
}

void TAnalyticVariablesList::AddVarList_Rinok(const QString &text)
{
    for (const QString &name : splitDelimited(text))
        AddVar_Rinok(name);
}

void TAnalyticVariablesList::SetVarList_Basis(const QString &text)
{
    FVar_Basis.clear();
    AddVarList_Basis(text);
}

void TAnalyticVariablesList::SetVarList_Rinok(const QString &text)
{
    FVar_Rinok.clear();
    AddVarList_Rinok(text);
}

void TAnalyticVariablesList::DelVar_Rinok(const QString &name) { FVar_Rinok.removeAll(UpperWin1251(name)); }

QString TAnalyticVariablesList::GetVar_BasisString() const { return joinDelimited(FVar_Basis); }
QString TAnalyticVariablesList::GetVar_RinokString() const { return joinDelimited(FVar_Rinok); }

bool TAnalyticVariablesList::IsVarExists(const QString &name) const
{
    return IsVarBasisExists(name) || IsVarRinokExists(name);
}

bool TAnalyticVariablesList::IsVarBasisExists(const QString &name) const
{
    return FVar_Basis.contains(UpperWin1251(name));
}

bool TAnalyticVariablesList::IsVarRinokExists(const QString &name) const
{
    return FVar_Rinok.contains(UpperWin1251(name));
}

void TAnalyticVariablesList::SaveToStream(TStream &stream) const
{
    // Written into every line of an estimate: in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    // Each payload is filled first and then closed by Put with its code.
    linesToPayload(w.Payload(), FVar_Rinok);
    w.Put(1);
    linesToPayload(w.Payload(), FVar_Basis);
    w.Put(2);
    w.End();
}

void TAnalyticVariablesList::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    // A property with another code is read and passed over. A list whose property does not arrive
    // keeps its present names, so a caller wanting only the loaded ones clears first, as Assign
    // does.
    for (uint16_t code; (code = GetPropertyS(stream, p)) != END_OF_PROPERTY;) {
        if (code == 1)
            FVar_Rinok = linesFromPayload(p);
        else if (code == 2)
            FVar_Basis = linesFromPayload(p);
    }
}
