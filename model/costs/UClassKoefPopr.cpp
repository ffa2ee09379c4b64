/*
 * Supplies the text side of formulas and the fields that both kinds of item share. A formula loses
 * everything up to its first equals sign, then SetVarValues puts the values of VarList into it,
 * and the resulting text is left for others to evaluate. Variable lines are plain name=value
 * strings, split by VarLineName and VarLineValue and stored as text by TextLinesToStream and
 * TextLinesFromBytes. An item counts as following its parent while its value equals its default,
 * and FollowParent both tests that equality and renews it.
 */
#include "UClassKoefPopr.h"

#include "RegionalSettings.h"
#include "Util.h"
#include "Win1251.h"

namespace {

bool IsLatin(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
// А-Я and а-я of Windows-1251: no Ё, no Ukrainian letters.
bool IsRussianLetter(QChar c) { return c >= QChar(0x0410) && c <= QChar(0x044F); }

// Guards the two-element arrays Name and PrnName: for another language the setters do nothing and
// the getters return an empty string.
bool ValidLang(int lang) { return lang == 0 || lang == 1; }

// Whole word: the neighbours of the occurrence are delimiters or text ends.
bool IsWholeWord(const QString &text, qsizetype pos, qsizetype len)
{
    if (pos > 0 && !IsFormulaDelimiter(text[pos - 1]))
        return false;
    const qsizetype after = pos + len;
    return after >= text.size() || IsFormulaDelimiter(text[after]);
}

} // namespace

bool IsFormulaVarFirstSymb(QChar c) { return IsLatin(c) || IsRussianLetter(c); }

bool IsFormulaVarSymbol(QChar c)
{
    return IsLatin(c) || IsRussianLetter(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

bool IsFormulaDelimiter(QChar c)
{
    // A name next to some other character, such as a comma, is not a whole word, and SetVarValues
    // leaves it in place.
    switch (c.unicode()) {
    case u' ':
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u'-':
    case u'/':
        return true;
    default:
        return false;
    }
}

void TextLinesToStream(TStream &stream, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += ToWin1251(line);
        bytes += "\r\n";
    }
    // Written in one piece after the loop, so a line that cannot be converted throws before the
    // stream has received anything.
    stream.WriteBytes(bytes);
}

// A line end at the very end of the text adds no further line: a, CR LF, CR LF, b, CR LF gives
// "a", an empty line and "b". Empty bytes give an empty list.
QStringList TextLinesFromBytes(const QByteArray &bytes)
{
    QStringList lines;
    const QString text = FromWin1251(bytes);
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        lines << text.mid(start, end - start);
        // CR is tested before LF so that the pair counts as one line end; without the second test
        // each CR LF would yield an extra empty line.
        if (end < n && text[end] == u'\r')
            ++end;
        if (end < n && text[end] == u'\n')
            ++end;
        start = end;
    }
    return lines;
}

QString VarLineName(const QString &line)
{
    // The first equals sign splits the line, so a value may hold more of them: "a=b=c" has the
    // name "a" and the value "b=c". Spaces stay on both sides.
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

QString VarLineValue(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}


// ---------------------------------------------------------------------------

TKoefPopr::TKoefPopr() = default;

// Touches no value, name or formula; TKoefficent::Clear calls this first and then resets those
// itself.
void TKoefPopr::Clear()
{
    IsCalculate = true;
    VarList.clear();
    VarListNames.clear();
}

bool TKoefPopr::FollowParent(const TKoefPopr &parent)
{
    const double value = parent.get_Value();
    bool changed = false;
    // Must run before FDefVal changes, since the test compares the value with the old default.
    // With value and default 1.2 and a parent at 1.3, the value becomes 1.3 and the result is
    // true; with an own value of 1.5 just the default moves to 1.3. Should the parent later reach
    // 1.5, the two are equal and the item follows again.
    if (GetAnalogParent()) {
        changed = get_Value() != value;
        FValue = value;
        Formula = FormatFloat(QStringLiteral("#0.00#######"), value);
    }
    FDefVal = value;
    for (int l = 0; l < 2; ++l) {
        Name[l] = parent.Name[l];
        PrnName[l] = parent.PrnName[l];
    }
    return changed;
}

bool TKoefPopr::IsNameExistByLang(uint8_t lang) const
{
    return ValidLang(lang) && !Name[lang].trimmed().isEmpty();
}

bool TKoefPopr::IsNamePrnExistByLang(uint8_t lang) const
{
    return ValidLang(lang) && !PrnName[lang].trimmed().isEmpty();
}

// Spaces before the equals sign are allowed. A plain number such as "1.2" is no formula, and
// TypeCalcFromFormula then reports a typed-in value.
bool TKoefPopr::GetIsFormulaPresent() const { return Formula.trimmed().startsWith(u'='); }

QString TKoefPopr::GetFormulaDisplay() const
{
    const QString t = Formula.trimmed();
    const qsizetype eq = t.indexOf(u'=');
    return eq < 0 ? Formula : t.mid(eq + 1);
}

QString TKoefPopr::GetFormulaDigits() const { return SetVarValues(GetFormulaDisplay(), VarList); }

// Rewrites the whole first line: the name stays, and all text after its first equals sign gives
// way to the number.
bool TKoefPopr::SetValueInFristParam(double value)
{
    if (VarList.isEmpty())
        return false;
    VarList[0] = VarLineName(VarList[0]) + u'=' + FormatFloat(QStringLiteral("#0.#####"), value);
    return true;
}

// Scans with one flag that tells whether an identifier is open. The character that ends a name is
// dropped unexamined, which loses nothing, since whatever can start a name would also have
// continued it. In "2*k1+_b" it finds "k1" and "b": digits and the underscore cannot start a name.
void TKoefPopr::GetVarListFromFormula(const QString &formula, QStringList *list)
{
    if (!list)
        return;
    list->clear();
    bool reading = false;
    QString ident;
    for (const QChar c : formula) {
        if (!reading) {
            if (IsFormulaVarFirstSymb(c)) {
                ident = c;
                reading = true;
            }
        } else if (IsFormulaVarSymbol(c)) {
            ident += c;
        } else {
            *list << ident;
            reading = false;
        }
    }
    // A name that runs to the end of the text has no closing character and is added here.
    if (reading)
        *list << ident;
}

// The lines work one after another on the same text, so a later line also replaces names brought
// in by an earlier value: "a+b" with "a=b", then "b=2", becomes "b+b" and then "2+2".
void TKoefPopr::SetVarValues(const QString &formula, const QStringList &vars, QString &result)
{
    result = formula;
    for (const QString &line : vars) {
        const QString name = VarLineName(line);
        const QString value = VarLineValue(line);
        // An empty name would match without moving the search forward, and the loop might not end.
        // A blank value leaves its name standing in the formula.
        if (name.trimmed().isEmpty() || value.trimmed().isEmpty())
            continue;
        qsizetype from = 0;
        for (;;) {
            const qsizetype pos = result.indexOf(name, from, Qt::CaseSensitive);
            if (pos < 0)
                break;
            if (IsWholeWord(result, pos, name.size())) {
                result.replace(pos, name.size(), value);
                // Continues behind the inserted value: with "a=(a+1)" the new "a" would otherwise
                // be replaced without end.
                from = pos + value.size();
            } else {
                from = pos + name.size();
            }
        }
    }
}

QString TKoefPopr::SetVarValues(const QString &formula, const QStringList &vars)
{
    QString result;
    SetVarValues(formula, vars, result);
    return result;
}

void TKoefPopr::set_NameI(int lang, const QString &name)
{
    if (ValidLang(lang))
        Name[lang] = name;
}

QString TKoefPopr::get_NameI(int lang) const { return ValidLang(lang) ? Name[lang] : QString(); }

void TKoefPopr::set_NamePrnI(int lang, const QString &name)
{
    if (ValidLang(lang))
        PrnName[lang] = name;
}

QString TKoefPopr::get_NamePrnI(int lang) const { return ValidLang(lang) ? PrnName[lang] : QString(); }

// The own list is emptied before the copy, so the pointer must not be that of this item's own
// VarList.
void TKoefPopr::set_VarListI(const QStringList *list)
{
    VarList.clear();
    if (list)
        VarList = *list;
}

void TKoefPopr::set_VarListNamesI(const QStringList *list)
{
    VarListNames.clear();
    if (list)
        VarListNames = *list;
}

void TKoefPopr::AssignBaseFromInterface(const IKoefPopr &item)
{
    if (&item == this)
        return;
    Code = item.get_CodeI();
    for (int l = 0; l < 2; ++l) {
        Name[l] = item.get_NameI(l);
        PrnName[l] = item.get_NamePrnI(l);
    }
    // Assigned directly, not through set_FormulaI, which in a coefficient replaces a blank formula
    // by a default.
    Formula = item.get_FormulaI();
    FDefVal = item.get_DefValI();
    FValue = item.get_FaktI();
    IsCalculate = item.get_IsCalculate();
    TypeCalcValue = item.get_TypeCalcValue();
    VarList = item.get_VarListI();
    VarListNames = item.get_VarListNamesI();
}

// A language other than 1 counts as 0 here, unlike in get_NameI. When both texts are blank, the
// blank one of the other language comes back.
QString TKoefPopr::LangWithFallback(const QString (&texts)[2], int lang)
{
    const int l = lang == 1 ? 1 : 0;
    return texts[l].trimmed().isEmpty() ? texts[1 - l] : texts[l];
}

QString TKoefPopr::get_NameLangI(int lang) const { return LangWithFallback(Name, lang); }

QString TKoefPopr::get_NamePrnLangI(int lang) const { return LangWithFallback(PrnName, lang); }

void TKoefPopr::AppendBaseDump(QStringList &lines) const
{
    static const QString TypeCalcNames[] = {QStringLiteral("ktcNone"), QStringLiteral("ktcValue"),
                                            QStringLiteral("ktcFormula")};
    const QString fmt = QStringLiteral("#0.######");
    lines << QStringLiteral("Поля предка TKoefPopr:") << QStringLiteral("GUID: ") + Code
          << QStringLiteral("Name[0]: ") + Name[0] << QStringLiteral("Name[1]: ") + Name[1]
          << QStringLiteral("PrnName[0]: ") + PrnName[0] << QStringLiteral("PrnName[1]: ") + PrnName[1]
          << QStringLiteral("Формула: ") + Formula
          << QStringLiteral("Значення по дефолту: ") + FormatFloat(fmt, FDefVal)
          << QStringLiteral("Значення: ") + FormatFloat(fmt, FValue) << QStringLiteral("VarList: ");
    lines << VarList;
    // The value may come from a stored byte beyond ktcFormula, so it is checked before it indexes
    // the table.
    lines << QStringLiteral("TKoeffTypeCalc: ") + (TypeCalcValue <= ktcFormula ? TypeCalcNames[TypeCalcValue] : QString());
}
