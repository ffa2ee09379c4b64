#include "ClassCalculatorU.h"

#include "RegionalSettings.h"
#include "Translation.h"
#include "Util.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

// A maximal run of characters outside a delimiter set.
struct Word {
    qsizetype Pos;
    qsizetype Len;
};

// The delimiter sets are a few characters: a plain loop beats a search.
bool isDelim(QStringView delims, QChar c)
{
    for (QChar d : delims)
        if (d == c)
            return true;
    return false;
}

std::vector<Word> wordsOf(QStringView text, QStringView delims)
{
    std::vector<Word> words;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && isDelim(delims, text[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !isDelim(delims, text[i]))
            ++i;
        if (i > start)
            words.push_back({start, i - start});
    }
    return words;
}

QStringView wordText(QStringView text, const Word &w) { return text.mid(w.Pos, w.Len); }

// Characters up to the blank go at both ends.
QString trimControl(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= u' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= u' ')
        --e;
    return s.mid(b, e - b).toString();
}

bool isBlank(QStringView s) { return trimControl(s).isEmpty(); }

// A formula text cut into chunks: words (runs of characters outside the
// delimiter set and blanks), single delimiters and single blanks.
struct Chunk {
    QString Text;
    bool IsWord = false;
    bool Removed = false;
};

bool isBlankChar(QChar c) { return c.unicode() <= u' '; }

std::vector<Chunk> chunksOf(QStringView text, QStringView delims)
{
    std::vector<Chunk> chunks;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (isDelim(delims, text[i]) || isBlankChar(text[i])) {
            chunks.push_back({text.mid(i, 1).toString(), false});
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && !isDelim(delims, text[i]) && !isBlankChar(text[i]))
            ++i;
        chunks.push_back({text.mid(start, i - start).toString(), true});
    }
    return chunks;
}

QString joinChunks(const std::vector<Chunk> &chunks)
{
    QString out;
    for (const Chunk &p : chunks)
        if (!p.Removed)
            out += p.Text;
    return out;
}

// Walks the chunks that are still there and are not blanks.
struct ChunkWalk {
    std::vector<Chunk> &P;

    bool live(qsizetype i) const { return !P[i].Removed && !(P[i].Text.size() == 1 && isBlankChar(P[i].Text[0])); }
    qsizetype prev(qsizetype i) const
    {
        for (--i; i >= 0; --i)
            if (live(i))
                return i;
        return -1;
    }
    qsizetype next(qsizetype i) const
    {
        for (++i; i < static_cast<qsizetype>(P.size()); ++i)
            if (live(i))
                return i;
        return -1;
    }
    // The chunk as one character: '\0' for none, 'w' for a word (an
    // operand), else the delimiter.
    QChar at(qsizetype i) const
    {
        if (i < 0)
            return QChar();
        return P[i].IsWord ? QChar('w') : P[i].Text[0];
    }
    // An operand ends there: a word or a closing bracket.
    bool operandEnd(qsizetype i) const { return at(i) == QChar('w') || at(i) == QChar(')'); }
    // Removes the chunks from..to and the blanks right before `from` (or,
    // with blanksAfter, right after `to`).
    void remove(qsizetype from, qsizetype to, bool blanksAfter)
    {
        for (qsizetype i = from; i <= to; ++i)
            P[i].Removed = true;
        if (blanksAfter) {
            for (qsizetype i = to + 1; i < static_cast<qsizetype>(P.size()) && !P[i].Removed && !live(i); ++i)
                P[i].Removed = true;
        } else {
            for (qsizetype i = from - 1; i >= 0 && !P[i].Removed && !live(i); --i)
                P[i].Removed = true;
        }
    }
};

int operatorLevel(QChar c)
{
    switch (c.unicode()) {
    case u'+':
    case u'-': return 1;
    case u'*':
    case u'/': return 2;
    default: return 0;
    }
}

// Cuts every whole word equal to the name (Latin letters in any case) out
// of the text with the operator that binds it: the one before it when that
// binds at least as tightly as the one after it, else the one after it.
QString removeWholeWord(const QString &text, const QString &name, QStringView delims, int &count)
{
    std::vector<Chunk> chunks = chunksOf(text, delims);
    ChunkWalk w{chunks};
    count = 0;
    for (qsizetype i = 0; i < static_cast<qsizetype>(chunks.size()); ++i) {
        if (!chunks[i].IsWord || chunks[i].Removed || !IsSameVarName(chunks[i].Text, name))
            continue;
        ++count;
        const qsizetype p = w.prev(i), n = w.next(i);
        const int before = operatorLevel(w.at(p));
        const int after = operatorLevel(w.at(n));
        const bool binaryBefore = before > 0 && w.operandEnd(w.prev(p));
        if (binaryBefore && before >= after)
            w.remove(p, i, false);
        else if (after > 0)
            w.remove(i, n, true);
        else if (before > 0) // a sign of its own
            w.remove(p, i, false);
        else
            w.remove(i, i, false);
    }
    return trimControl(joinChunks(chunks));
}

// May begin an identifier of a script: a Latin letter, "_" or А..я.
bool isIdentStart(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_' || (u >= 0x0410 && u <= 0x044F);
}

// The identifiers of a script in order of first appearance: words that
// begin like an identifier and are not directly followed by "(" (function
// names).
QStringList identifiersOf(const QString &text)
{
    QStringList ids;
    for (const Word &w : wordsOf(text, DelimConst)) {
        if (!isIdentStart(text[w.Pos]))
            continue;
        const qsizetype after = w.Pos + w.Len;
        if (after < text.size() && text[after] == QChar('('))
            continue;
        const QString id = text.mid(w.Pos, w.Len);
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

const QString kNoList = QStringLiteral("Список переменных не задан");

} // namespace

bool IsSameVarName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z')
            y = static_cast<char16_t>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// TVarItem

TVarItem::TVarItem(ICollCalculator *parent, const QString &type) : Parent(parent), FVarType(type) {}

void TVarItem::SetVarName(const QString &name)
{
    FVarName = name;
    if (FVarType.isEmpty()) {
        if (name.contains(QChar('[')))
            FVarType = QStringLiteral("Array");
        else if (name.contains(QChar('.')))
            FVarType = QStringLiteral("TRascScript");
        else
            FVarType = QStringLiteral("Extended");
    }
}

uint8_t TVarItem::GetDigCount() const
{
    if (FDigCount == DigCountOfList && Parent)
        return Parent->GetDigCount();
    return FDigCount;
}

QString TVarItem::GetDiscript(int lang) const { return lang == 0 || lang == 1 ? FDiscript[lang] : QString(); }

void TVarItem::SetDiscript(int lang, const QString &text)
{
    if (lang == 0 || lang == 1)
        FDiscript[lang] = text;
}

bool TVarItem::IsDiscriptExistByLang(int lang) const
{
    return (lang == 0 || lang == 1) && !isBlank(FDiscript[lang]);
}

QString TVarItem::GetDiscriptByLang(int lang) const
{
    const QString d = IsDiscriptExistByLang(lang) ? GetDiscript(lang) : GetDiscript(AltLang(lang));
    return d.isEmpty() ? QString() : QStringLiteral(" (") + d + QChar(')');
}

void TVarItem::SaveToStream(TStream &stream) const
{
    // Written into every line of an estimate: in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    TMemoryStream &p = w.Payload();
    p.WriteDouble(FValue);
    StrToStream(p, FVarName);
    StrToStream(p, Fscript);
    p.WriteByte(FDigCount);
    StrToStream(p, FVarType);
    StrToStream(p, FDiscript[0]);
    w.Put(1);
    w.PutStr(2, FDiscript[1]);
    w.End();
}

void TVarItem::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code; (code = GetPropertyS(stream, p)) != END_OF_PROPERTY;) {
        if (code == 1) {
            FValue = p.ReadDouble();
            FVarName = StrFromStream(p);
            Fscript = StrFromStream(p);
            FDigCount = p.ReadByte();
            FVarType = StrFromStream(p);
            FDiscript[0] = StrFromStream(p);
        } else if (code == 2) {
            FDiscript[1] = StrFromStream(p);
        }
    }
}

std::unique_ptr<IVarItem> VarItemCreateBase(ICollCalculator *parent, int)
{
    return std::make_unique<TVarItem>(parent);
}

// ---------------------------------------------------------------------------
// TCollCalculator

TCollCalculator::TCollCalculator(const QString &resultVar, TVarItemCreate factory)
    : FVarItemCreate(factory ? factory : VarItemCreateBase), ResultVar(resultVar)
{
}

TCollCalculator::~TCollCalculator() = default;

IVarItem *TCollCalculator::GetItemVar(int index)
{
    return index >= 0 && index < GetCount() ? FItems[index] : nullptr;
}

int TCollCalculator::Add(std::unique_ptr<IVarItem> item)
{
    IVarItem *p = item.get();
    FOwned.push_back(std::move(item));
    return AddRef(p);
}

int TCollCalculator::AddRef(IVarItem *item)
{
    FItems.push_back(item);
    return GetCount() - 1;
}

int TCollCalculator::IndexOf(const IVarItem *item) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TCollCalculator::Delete(int index)
{
    if (index >= 0 && index < GetCount())
        FItems.erase(FItems.begin() + index);
}

bool TCollCalculator::Remove(IVarItem *item)
{
    const int i = IndexOf(item);
    Delete(i);
    return i >= 0;
}

void TCollCalculator::Move(int from, int to)
{
    if (from < 0 || from >= GetCount() || to < 0 || to >= GetCount() || from == to)
        return;
    IVarItem *item = FItems[from];
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, item);
}

void TCollCalculator::Clear() { FItems.clear(); }

void TCollCalculator::ClearAll()
{
    FItems.clear();
    FOwned.clear();
}

IVarItem *TCollCalculator::GetVarByName(const QString &name)
{
    const QString sought = trimControl(name);
    for (int i = 0; i < GetCount(); ++i) {
        if (FItems[i] && IsSameVarName(FItems[i]->GetVarName(), sought)) {
            IndxByName = i;
            return FItems[i];
        }
    }
    return nullptr;
}

bool TCollCalculator::VarExist(const QString &name, IVarItem *&item)
{
    item = GetVarByName(name);
    return item != nullptr;
}

void TCollCalculator::AddVar(const QString &name, const QString &script)
{
    IVarItem *v = GetVarByName(name);
    if (!v) {
        std::unique_ptr<IVarItem> created = FVarItemCreate(this, 0);
        created->SetVarName(name);
        v = created.get();
        Add(std::move(created));
    }
    v->SetScript(script);
}

double TCollCalculator::GetVsego()
{
    const IVarItem *v = GetVarByName(ResultVar);
    return v ? v->GetValue() : 0.0;
}

void TCollCalculator::AssingFrom(TCollCalculator &source)
{
    TMemoryStream ms;
    source.SaveToStream(ms);
    ms.Rewind();
    LoadFromStream(ms);
}

void TCollCalculator::SaveToStream(TStream &stream)
{
    // Written into every line of an estimate: in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    w.Payload().WriteInt32(GetCount());
    for (IVarItem *item : FItems) {
        const auto *v = dynamic_cast<const TVarItem *>(item);
        if (!v)
            throw std::logic_error("TCollCalculator::SaveToStream: a variable of another class needs its list's own writer");
        v->SaveToStream(w.Payload());
    }
    w.Put(1);
    w.PutStr(2, ResultVar);
    w.End();
}

void TCollCalculator::LoadFromStream(TStream &stream)
{
    if (stream.Remaining() == 0)
        return;
    Clear();
    TMemoryStream p;
    for (uint16_t code; (code = GetPropertyS(stream, p)) != END_OF_PROPERTY;) {
        if (code == 1) {
            // Every record takes at least its two end-marker bytes.
            const int32_t count = ReadListCount(p, 2);
            for (int32_t i = 0; i < count; ++i) {
                std::unique_ptr<IVarItem> item = FVarItemCreate(this, 0);
                auto *v = dynamic_cast<TVarItem *>(item.get());
                if (!v)
                    throw std::logic_error("TCollCalculator::LoadFromStream: the factory must make TVarItem objects");
                v->LoadFromStream(p);
                Add(std::move(item));
            }
        } else if (code == 2) {
            ResultVar = StrFromStream(p);
        }
    }
}

bool TCollCalculator::FindVarInScripts(const QString &name)
{
    for (IVarItem *v : FItems) {
        const QString script = v->GetScript();
        if (!script.isEmpty() && TCalculator::FindVarInFormula(script, name))
            return true;
    }
    return false;
}

QString TCollCalculator::GetFormulaCalc()
{
    QString text;
    for (IVarItem *v : FItems) {
        const QString script = v->GetScript();
        if (script.isEmpty())
            continue;
        // A text that ends with "; " needs no further separator.
        if (!text.isEmpty() && !(text.size() >= 2 && text[text.size() - 2] == QChar(';')))
            text += QStringLiteral("; ");
        text += script;
    }
    return text;
}

QString TCollCalculator::GetScriptWoVar(const QString &name)
{
    const IVarItem *v = GetVarByName(name);
    if (!v)
        return QString();
    const QString script = v->GetScript();
    const std::vector<Word> words = wordsOf(script, u";=");
    return words.empty() ? QString() : script.mid(words.back().Pos, words.back().Len);
}

void TCollCalculator::GetDiscriptVars(bool withDescr, bool withFormula, QString &text, QString &script, int lang)
{
    text.clear();
    script.clear();
    const IVarItem *result = GetVarByName(ResultVar);
    QStringList lines;
    for (IVarItem *v : FItems) {
        if (v == result) {
            if (withFormula)
                script = v->GetScript();
            continue;
        }
        if (!withDescr)
            continue;
        const auto *plain = dynamic_cast<const TVarItem *>(v);
        lines.append(QStringLiteral("  ") + v->GetVarName() + QStringLiteral(" = ") + FloatToStr(v->GetValue()) +
                     (plain ? plain->GetDiscriptByLang(lang) : QString()));
    }
    text = lines.join(QStringLiteral(";\r"));
}

QString TCollCalculator::GetFormulaObem(bool withDescr, bool withValues, int lang, bool withFormula)
{
    if (GetCount() == 0)
        return QString();
    QString descr, formula;
    GetDiscriptVars(withDescr, withFormula, descr, formula, lang);
    if (withValues) {
        bool any;
        QString error;
        formula = TCalculator::GetExpression(formula, ResultVar, false, true, any, error, this);
    }
    if (descr.isEmpty())
        return formula;
    return QStringLiteral("( ") + formula + (formula.isEmpty() ? QString() : QStringLiteral("\n")) + descr +
           QStringLiteral(" ) ");
}

void TCollCalculator::RemoveVariableFromFormula(const QString &name, QStringView delims, const QString &scriptedVar)
{
    IVarItem *scripted = GetVarByName(scriptedVar.isEmpty() ? ResultVar : scriptedVar);
    if (!scripted)
        return;
    int removed;
    const QString text = removeWholeWord(scripted->GetScript(), name, delims, removed);
    if (removed > 0) {
        if (IVarItem *v = GetVarByName(name))
            Remove(v);
    }
    scripted->SetScript(text);
}

// ---------------------------------------------------------------------------
// TCalculator: formula texts

void TCalculator::AddResultToFormula(const QString &formula, QString &resultName, QString &text, bool &changed)
{
    text = formula;
    changed = false;
    qsizetype start = 0;
    qsizetype lastStart = 0;
    for (;;) {
        qsizetype end = text.indexOf(QChar(';'), start);
        if (end < 0)
            end = text.size();
        const QStringView stmt = QStringView(text).mid(start, end - start);
        if (!isBlank(stmt)) {
            QString insert;
            if (!stmt.contains(QChar('=')))
                insert = resultName + QStringLiteral("  = ");
            else if (stmt.startsWith(QChar('=')))
                insert = resultName + QChar(' ');
            if (!insert.isEmpty()) {
                text.insert(start, insert);
                end += insert.size();
                changed = true;
            }
        }
        lastStart = start;
        if (end >= text.size())
            break;
        start = end + 1;
    }
    const QStringView last = QStringView(text).mid(lastStart);
    if (!isBlank(last)) {
        const qsizetype eq = last.indexOf(QChar('='));
        resultName = trimControl(eq < 0 ? last : last.left(eq));
    }
}

bool TCalculator::GetVariableList(const QString &ScriptText, TCollCalculator *list, bool ChangeResultVarScript,
                                  bool DeleteIsEmtpy, QString &ChangeScriptText, QString &ResultVar, QString &error)
{
    error.clear();
    QString text;
    bool changed;
    AddResultToFormula(ScriptText, ResultVar, text, changed);
    const QStringList ids = identifiersOf(text);
    if (!list) {
        error += QChar('\n') + Tr(kNoList);
        return false;
    }
    if (DeleteIsEmtpy) {
        for (int i = list->GetCount() - 1; i >= 0; --i) {
            const IVarItem *v = list->GetItemVar(i);
            if (v && !ids.contains(v->GetVarName()))
                list->Delete(i);
        }
    }
    for (const QString &id : ids) {
        if (list->GetVarByName(id))
            continue;
        auto v = std::make_unique<TVarItem>(list);
        v->SetVarName(id);
        v->SetValue(0);
        list->Add(std::move(v));
    }
    if (IVarItem *result = list->GetVarByName(ResultVar)) {
        if (ChangeResultVarScript)
            result->SetScript(text);
        list->Move(list->IndexOf(result), list->GetCount() - 1);
        list->ResultVar = ResultVar;
    }
    ChangeScriptText = text;
    return true;
}

bool TCalculator::GetVariableList1(const QString &ScriptText, TCollCalculator *list, bool ChangeResultVarScript,
                                   bool DeleteIsEmtpy, QString &ChangeScriptText, QString &ResultVar, QString &error)
{
    QStringList statements;
    for (const QString &s : ScriptText.split(QChar(';')))
        if (!isBlank(s))
            statements.append(s);
    if (!ScriptText.contains(QChar(';')) || statements.isEmpty())
        return GetVariableList(ScriptText, list, ChangeResultVarScript, DeleteIsEmtpy, ChangeScriptText, ResultVar,
                               error);
    // Statement by statement; a variable is dropped only when no statement
    // uses it (dropping per statement would lose the inputs of the earlier
    // statements), and blank statements (a closing ";") carry nothing.
    error.clear();
    QStringList used;
    for (const QString &s : statements) {
        if (!GetVariableList(s, list, ChangeResultVarScript, false, ChangeScriptText, ResultVar, error))
            return false;
        used += identifiersOf(ChangeScriptText);
    }
    if (DeleteIsEmtpy) {
        for (int i = list->GetCount() - 1; i >= 0; --i) {
            const IVarItem *v = list->GetItemVar(i);
            if (v && !used.contains(v->GetVarName()))
                list->Delete(i);
        }
    }
    return true;
}

void TCalculator::MoveResultVar(TCollCalculator *list, const QString &name)
{
    if (!list)
        return;
    if (IVarItem *v = list->GetVarByName(name)) {
        list->Move(list->IndexOf(v), list->GetCount() - 1);
        list->ResultVar = name;
    }
}

QString TCalculator::GetFormula(ICollCalculator *list, const QString &resultName, bool withResultVar)
{
    const IVarItem *v = list ? list->GetVarByName(resultName) : nullptr;
    if (!v)
        return QString();
    const QString script = v->GetScript();
    if (withResultVar)
        return script;
    return script.mid(script.indexOf(QChar('=')) + 1);
}

QString TCalculator::GetExpression(const QString &ScriptText, const QString &resultName, bool IsValueOneZero,
                                   bool withResultVar, bool &anyValues, QString &error, ICollCalculator *list)
{
    error.clear();
    anyValues = false;
    std::vector<Chunk> chunks = chunksOf(ScriptText, DelimConst);
    ChunkWalk w{chunks};
    // Where a term or a sum of terms begins.
    auto startsTerm = [](QChar c) {
        return c.isNull() || c == QChar('(') || c == QChar('=') || c == QChar(',') || c == QChar(';');
    };
    for (qsizetype i = 0; i < static_cast<qsizetype>(chunks.size()); ++i) {
        Chunk &chunk = chunks[i];
        if (!chunk.IsWord || chunk.Removed || chunk.Text == resultName)
            continue;
        const IVarItem *v = list ? list->GetVarByName(chunk.Text) : nullptr;
        if (!v)
            continue;
        const qsizetype p = w.prev(i), n = w.next(i);
        const QChar before = w.at(p), after = w.at(n);
        // A function's name, and the name a statement assigns, keep their
        // names.
        if (after == QChar('(') || (after == QChar('=') && (before.isNull() || before == QChar(';'))))
            continue;
        const double value = v->GetValue();
        if (IsValueOneZero && value == 1) {
            // A factor of 1 leaves with its own multiplication sign.
            const bool endsFactor = after.isNull() || after == QChar(')') || after == QChar(';') ||
                                    after == QChar(',') || operatorLevel(after) > 0;
            if ((before == QChar('*') || before == QChar('/')) && endsFactor) {
                w.remove(p, i, false);
                continue;
            }
            if (after == QChar('*') && (startsTerm(before) || operatorLevel(before) == 1)) {
                w.remove(i, n, true);
                continue;
            }
        } else if (IsValueOneZero && value == 0) {
            // A term of 0 leaves with its own "+" or "-"; a 0 anywhere else
            // stays.
            const bool endsTerm = after.isNull() || after == QChar(')') || after == QChar(';') ||
                                  after == QChar(',') || operatorLevel(after) == 1;
            if (endsTerm && operatorLevel(before) == 1) {
                const QChar beforeSign = w.at(w.prev(p));
                if (w.operandEnd(w.prev(p))) {
                    w.remove(p, i, false); // "A + B": the binary sign goes
                    continue;
                }
                if (startsTerm(beforeSign) && operatorLevel(after) == 1) {
                    // "-B + A": the first term with its sign
                    if (after == QChar('+'))
                        w.remove(p, n, true);
                    else
                        w.remove(p, i, true);
                    continue;
                }
            } else if (endsTerm && startsTerm(before) && operatorLevel(after) == 1) {
                // "B + A" or "B - A": the first term
                if (after == QChar('+'))
                    w.remove(i, n, true);
                else
                    w.remove(i, i, true);
                continue;
            }
        }
        QString text = FloatToStr(value);
        // A negative value after an operator goes in brackets, so that the
        // text reads as the same formula.
        if (text.startsWith(QChar('-')) && !startsTerm(before))
            text = QChar('(') + text + QChar(')');
        chunk.Text = text;
        chunk.IsWord = true;
        anyValues = true;
    }
    QString s = joinChunks(chunks);
    if (!withResultVar)
        s = s.mid(s.indexOf(QChar('=')) + 1);
    return s;
}

QString TCalculator::RemoveVariableFromFormula(const QString &text, const QString &name, QStringView delims)
{
    int removed;
    return removeWholeWord(text, name, delims, removed);
}

QString TCalculator::RemoveVariableInDollarSigns(const QString &text)
{
    QString s = text;
    for (;;) {
        const qsizetype a = s.indexOf(QStringLiteral("$$"));
        if (a < 0)
            break;
        const qsizetype b = s.indexOf(QStringLiteral("$$"), a + 2);
        if (b < 0)
            break;
        s.remove(a, b + 2 - a);
    }
    return trimControl(s);
}

bool TCalculator::FindVarInFormula(const QString &text, const QString &name)
{
    for (const Word &w : wordsOf(text, DelimConst))
        if (w.Len == name.size() && CompareTextWin1251(text.mid(w.Pos, w.Len), name) == 0)
            return true;
    return false;
}

QString TCalculator::ChangeCommaToPointForReal(const QString &script)
{
    if (!script.contains(QChar(',')))
        return script;
    QString out = script;
    bool converted = false;
    auto isInt = [](QStringView w) {
        int v;
        return Str_is_int(w.toString(), v);
    };
    for (const Word &w : wordsOf(script, DelimConst)) {
        const qsizetype after = w.Pos + w.Len;
        const bool commaNumber = after + 1 < script.size() && script[after] == QChar(',') &&
                                 script[after + 1].unicode() >= u'0' && script[after + 1].unicode() <= u'9' &&
                                 isInt(wordText(script, w));
        if (!commaNumber) {
            converted = false;
        } else if (!converted) {
            out[after] = QChar('.');
            converted = true;
        } else {
            converted = false; // "1,5,3": the second comma separates
        }
    }
    return out;
}

namespace {

const QString kFuncRound = QStringLiteral("ОКРУГЛ");
const QString kFuncRoundDown = QStringLiteral("ОКРУГЛВНИЗ");

bool isOldOperator(QChar c) { return DelimConstCalcOld.contains(c); }

bool isOperandChar(QStringView s, qsizetype i)
{
    const QChar c = s[i];
    if (c.isLetterOrNumber() || c == QChar('_') || c == QChar('.'))
        return true;
    // A decimal comma between digits belongs to the number.
    return c == QChar(',') && i > 0 && i + 1 < s.size() && s[i - 1].isDigit() && s[i + 1].isDigit();
}

// Index of the bracket matching the one at `at`, searching in `step`
// direction; -1 when there is none.
qsizetype matchingBracket(QStringView s, qsizetype at, int step)
{
    int depth = 0;
    for (qsizetype i = at; i >= 0 && i < s.size(); i += step) {
        const QChar c = s[i];
        if (c == QChar('(') || c == QChar('['))
            depth += step;
        else if (c == QChar(')') || c == QChar(']'))
            depth -= step;
        if (depth == 0)
            return i;
    }
    return -1;
}

// A name or a number alone.
bool isPlainOperand(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!isOperandChar(s, i))
            return false;
    return true;
}

// One operand of the old form alone: a name, a number or a bracketed
// group, with a sign of its own or not.
bool isSingleOperand(QStringView s)
{
    s = s.trimmed();
    if (s.startsWith(QChar('-')))
        s = s.mid(1).trimmed();
    if (s.isEmpty())
        return false;
    if (s.front() == QChar('(') || s.front() == QChar('['))
        return matchingBracket(s, 0, 1) == s.size() - 1;
    return isPlainOperand(s);
}

// The count of decimals of a number written as the right operand, as the
// old evaluator takes it (rounded half to even, kept within +-64); false
// when the operand is no number.
bool literalCount(QStringView s, int &n)
{
    s = s.trimmed();
    bool negative = false;
    if (s.startsWith(QChar('-'))) {
        negative = true;
        s = s.mid(1).trimmed();
    }
    if (s.isEmpty() || s.count(QChar('.')) > 1)
        return false;
    for (QChar c : s)
        if (!c.isDigit() && c != QChar('.'))
            return false;
    const double v = s == u"." ? 0.0 : s.toString().toDouble();
    const double r = std::nearbyint(negative ? -v : v);
    n = static_cast<int>(std::clamp(r, -64.0, 64.0));
    return true;
}

QString bracketed(const QString &s) { return isPlainOperand(s) ? s : QChar('(') + s + QChar(')'); }

QString callOf(const QString &func, const QString &operand, const QString &count)
{
    // "2,3" would be read as a decimal number: a blank keeps the comma a
    // separator of the arguments.
    const bool glued = !operand.isEmpty() && operand.back().isDigit() && !count.isEmpty() && count.front().isDigit();
    return func + QChar('(') + operand + (glued ? QStringLiteral(", ") : QStringLiteral(",")) + count + QChar(')');
}

// What one old rounding operator computes, written in the script language
// (Booleans count 1 and 0 there). The operand comes as written (its blanks
// kept in a plain call); the result is one call or one bracketed group.
QString oldOperatorCall(QChar op, const QString &operandAsWritten, const QString &countAsWritten)
{
    const QString operand = operandAsWritten.trimmed();
    const QString count = countAsWritten.trimmed();
    const QString l = bracketed(operand);
    const QString truncated = callOf(kFuncRoundDown, operand, QStringLiteral("0"));
    // "$" with 0: cut towards zero, then one unit away from zero when
    // something was cut.
    const QString awayFromZero = QStringLiteral("(") + truncated + QStringLiteral("+(") + l + QChar('>') + truncated +
                                 QStringLiteral(")-(") + l + QChar('<') + truncated + QStringLiteral("))");
    // "|": the absolute value rounded; with 0 the value or 0 below zero.
    const auto absRounded = [&](const QString &n) {
        return callOf(kFuncRound, l + QStringLiteral("*(1-2*(") + l + QStringLiteral("<0))"), n);
    };
    const QString positive = QStringLiteral("(") + l + QStringLiteral("*(") + l + QStringLiteral(">0))");

    int n = 0;
    if (literalCount(count, n)) {
        const QString digits = QString::number(n);
        switch (op.unicode()) {
        case u'^': return callOf(kFuncRound, operandAsWritten, digits);
        case u'#': return n != 0 ? callOf(kFuncRound, operandAsWritten, digits) : callOf(kFuncRoundDown, operandAsWritten, digits);
        case u'$': return n != 0 ? callOf(kFuncRound, operandAsWritten, digits) : awayFromZero;
        default: return n != 0 ? absRounded(digits) : positive;
        }
    }
    if (op == QChar('^'))
        return callOf(kFuncRound, operandAsWritten, count);
    // A count that only the run knows: both cases, the one that applies
    // times 1 and the other times 0.
    const QString c = bracketed(count);
    const QString nonZero = QStringLiteral("((") + c + QStringLiteral(">0.5) OR (") + c + QStringLiteral("< -0.5))");
    const QString rounded = op == QChar('|') ? absRounded(count) : callOf(kFuncRound, operand, count);
    const QString atZero = op == QChar('#') ? truncated : op == QChar('$') ? awayFromZero : positive;
    return QStringLiteral("(") + rounded + QChar('*') + nonZero + QChar('+') + atZero + QStringLiteral("*NOT") +
           nonZero + QChar(')');
}

// Rewrites every "operand op count" of an expression of the old form, with
// its operands: a number, a name (either with a sign of its own), a call or
// a bracketed group on the left; the same on the right. The rounding
// operators bind tightest and associate to the left. Empty when the text
// cannot be read that way.
std::optional<QString> rewriteOldOperators(const QString &expr)
{
    // One operator with plain operands becomes at most some sixty times its
    // text. An operator whose operand holds another one copies that whole
    // rewrite several times over, so nested operators would grow the text
    // exponentially: a text beyond this bound is not rewritten.
    const qsizetype limit = 64 * expr.size() + 4096;
    QString s = expr;
    // Every comma of the old form is a decimal point.
    for (qsizetype i = 1; i + 1 < s.size(); ++i)
        if (s[i] == QChar(',') && s[i - 1].isDigit() && s[i + 1].isDigit())
            s[i] = QChar('.');
    // Everything before the last rewrite is free of operators.
    qsizetype from = 0;
    for (;;) {
        qsizetype p = -1;
        for (qsizetype i = from; i < s.size() && p < 0; ++i)
            if (isOldOperator(s[i]))
                p = i;
        if (p < 0)
            return s;

        qsizetype q = p - 1;
        while (q >= 0 && s[q] == QChar(' '))
            --q;
        if (q < 0)
            return std::nullopt;
        qsizetype left;
        if (s[q] == QChar(')') || s[q] == QChar(']')) {
            left = matchingBracket(s, q, -1);
            if (left < 0)
                return std::nullopt;
            while (left > 0 && isOperandChar(s, left - 1)) // a call: take its name
                --left;
        } else if (isOperandChar(s, q)) {
            left = q;
            while (left > 0 && isOperandChar(s, left - 1))
                --left;
            // A sign of its own ("-A" at the start, after an operator or an
            // opening bracket) belongs to the operand.
            qsizetype m = left - 1;
            while (m >= 0 && s[m] == QChar(' '))
                --m;
            if (m >= 0 && s[m] == QChar('-')) {
                qsizetype b = m - 1;
                while (b >= 0 && s[b] == QChar(' '))
                    --b;
                if (b < 0 || QStringView(u"([+-*/=").contains(s[b]) || isOldOperator(s[b]))
                    left = m;
            }
        } else {
            return std::nullopt;
        }

        qsizetype r = p + 1;
        while (r < s.size() && s[r] == QChar(' '))
            ++r;
        const qsizetype rightStart = r;
        if (r < s.size() && s[r] == QChar('-')) {
            ++r;
            while (r < s.size() && s[r] == QChar(' '))
                ++r;
        }
        if (r >= s.size())
            return std::nullopt;
        qsizetype end;
        if (s[r] == QChar('(') || s[r] == QChar('[')) {
            end = matchingBracket(s, r, 1);
            if (end < 0)
                return std::nullopt;
            ++end;
        } else if (isOperandChar(s, r)) {
            end = r;
            while (end < s.size() && isOperandChar(s, end))
                ++end;
        } else {
            return std::nullopt;
        }
        const QString call =
            oldOperatorCall(s[p], s.mid(left, q + 1 - left), s.mid(rightStart, end - rightStart).remove(QChar(' ')));
        if (s.size() - (end - left) + call.size() > limit)
            return std::nullopt;
        s.replace(left, end - left, call);
        from = left;
    }
}

} // namespace

bool TCalculator::ChangeFuncDeprRus(const QString &ScriptText, QString &text, const QString &resultName)
{
    text = ScriptText;
    if (wordsOf(ScriptText, DelimConstCalcOld).size() <= 1)
        return false;

    // The classic statement: one operand, one operator, a count of plain
    // digits, written as "name = call".
    qsizetype op = -1;
    int operators = 0;
    for (qsizetype i = 0; i < ScriptText.size(); ++i) {
        if (isOldOperator(ScriptText[i])) {
            op = op < 0 ? i : op;
            ++operators;
        }
    }
    const QStringView tail = QStringView(ScriptText).mid(op + 1).trimmed();
    const bool classic = operators == 1 && !ScriptText.contains(QChar(';')) && ScriptText.count(QChar('=')) <= 1 &&
                         !tail.isEmpty() &&
                         std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; });
    if (classic) {
        QString out;
        QString t = ScriptText;
        const qsizetype eq = t.indexOf(QChar('='));
        if (eq == 0) {
            out = resultName;
            t = t.mid(1);
        } else if (eq > 0) {
            out = t.left(eq);
            t = t.mid(eq + 1);
        }
        const qsizetype p = t.indexOf(ScriptText[op]);
        const QString left = t.left(p);
        if (isSingleOperand(left)) {
            QString operand = left;
            for (qsizetype i = 1; i + 1 < operand.size(); ++i)
                if (operand[i] == QChar(',') && operand[i - 1].isDigit() && operand[i + 1].isDigit())
                    operand[i] = QChar('.');
            text = out + QStringLiteral("= ") + oldOperatorCall(ScriptText[op], operand, tail.toString());
            return true;
        }
    }

    // Any other text: statement by statement, each operator with its own
    // operands.
    QStringList statements = ScriptText.split(QChar(';'));
    for (QString &stmt : statements) {
        if (std::none_of(stmt.begin(), stmt.end(), isOldOperator))
            continue;
        const qsizetype eq = stmt.indexOf(QChar('='));
        const std::optional<QString> expr = rewriteOldOperators(stmt.mid(eq + 1));
        if (!expr) {
            text = ScriptText;
            return false;
        }
        stmt = stmt.left(eq + 1) + *expr;
    }
    text = statements.join(QChar(';'));
    return text != ScriptText;
}

QString TCalculator::GetNextVarName(ICollCalculator *list, const QString &prefix)
{
    for (int i = 1; i <= 10000; ++i) {
        const QString name = prefix + QString::number(i);
        if (!list || !list->GetVarByName(name))
            return name;
    }
    return QStringLiteral("OUTOFCOUNT");
}

QString TCalculator::GetVariableListForPrint(ICollCalculator *source, ICollCalculator *print,
                                             const TGetDefRascVarShortName &shortName, const QString &resultName)
{
    QString text;
    if (!source || !print)
        return text;
    for (int i = 0; i < print->GetCount(); ++i) {
        IVarItem *v = print->GetItemVar(i);
        if (!v || v->GetVarName() == resultName)
            continue;
        const IVarItem *src = source->GetVarByName(v->GetVarName());
        if (!src)
            continue;
        v->SetValue(src->GetValue());
        text += QChar(' ') + v->GetVarName() + QChar('=') + FormatFloat(QStringLiteral("#0.####"), v->GetValue());
        const QString sn = shortName ? shortName(v->GetVarName()) : QString();
        if (!sn.isEmpty())
            text += QStringLiteral(" ( ") + sn + QStringLiteral(" ) ");
        text += QStringLiteral("; ");
    }
    return text;
}
