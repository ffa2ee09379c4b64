// Tokens of the script language.
#include "FsInternal.h"

#include <charconv>

// Cuts the script text into tokens and folds names to capitals, so that spelling in either case
// means the same name. Each call of Next skips blanks and comments through SkipBlanks, looks at
// one character to choose the token's class, and leaves FPos just behind the token. Identifiers
// become keywords when the shared table holds them. The folding rules stand twice, in fsUpperName
// and in Next, and must stay equal, or a name folded by one would not match the same name folded
// by the other.
QString fsUpperName(const QString &name)
{
    // Most names are written in capitals already: no copy then.
    const auto lower = [](char16_t c) {
        if (c < 0x80)
            return c >= u'a' && c <= u'z';
        // Fixed offsets serve this block: а (0x0430) minus 0x20 is А (0x0410), and ё (0x0451)
        // minus 0x50 is Ё (0x0401). Codes from 0x0400 to 0x042F are capitals, so the test needs
        // one comparison.
        if (c >= 0x0400 && c <= 0x045F) // the Cyrillic capitals, then а..я and ѐ..џ
            return c >= 0x0430;
        return QChar(c).isLower();
    };
    const QChar *s = name.constData();
    qsizetype i = 0;
    const qsizetype n = name.size();
    while (i < n && !lower(s[i].unicode()))
        ++i;
    if (i == n)
        return name;
    QString out = name;
    QChar *d = out.data();
    for (; i < n; ++i) {
        const char16_t c = d[i].unicode();
        if (c >= u'a' && c <= u'z')
            d[i] = QChar(static_cast<char16_t>(c - 0x20));
        else if (c >= 0x0430 && c <= 0x044F) // а..я
            d[i] = QChar(static_cast<char16_t>(c - 0x20));
        else if (c >= 0x0450 && c <= 0x045F) // ѐ..џ: ё, є, і, ї, ...
            d[i] = QChar(static_cast<char16_t>(c - 0x50));
        else if (c >= 0x80)
            d[i] = d[i].toUpper();
    }
    return out;
}

namespace fs_detail {

namespace {

const QHash<QString, Kw> &keywords()
{
    static const QHash<QString, Kw> map = [] {
        // The order must match enum Kw, as a word's index is cast straight to its value: ARRAY has
        // index 1 and becomes Kw::Array. A keyword added in one place alone shifts those after it.
        const char *names[] = {"AND", "ARRAY", "BEGIN", "BREAK", "CASE", "CONST", "CONTINUE", "DIV", "DO", "DOWNTO",
                               "ELSE", "END", "EXCEPT", "EXIT", "FINALLY", "FOR", "FUNCTION", "GOTO", "IF", "IN",
                               "IS", "LABEL", "MOD", "NOT", "OF", "OR", "PROCEDURE", "PROGRAM", "REPEAT", "SHL",
                               "SHR", "THEN", "TO", "TRY", "UNTIL", "USES", "VAR", "WHILE", "WITH", "XOR"};
        QHash<QString, Kw> m;
        for (int i = 0; i < static_cast<int>(std::size(names)); ++i)
            m.insert(QString::fromLatin1(names[i]), static_cast<Kw>(i));
        return m;
    }();
    return map;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLatinOrUnderscore(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }

} // namespace

void Lexer::SkipBlanks()
{
    const qsizetype n = FText.size();
    const QChar *s = FText.constData();
    while (FPos < n) {
        const char16_t c = s[FPos].unicode();
        if (c <= u' ' || s[FPos].isSpace()) {
            ++FPos;
        } else if (c == u'/' && FPos + 1 < n && s[FPos + 1] == u'/') {
            while (FPos < n && s[FPos] != u'\n')
                ++FPos;
        } else if (c == u'{') {
            // Comments do not nest: the first closing brace ends one. Without a closing mark the
            // rest of the text is comment, and the next token is End.
            const qsizetype e = FText.indexOf(u'}', FPos + 1);
            FPos = e < 0 ? n : e + 1;
        } else if (c == u'(' && FPos + 1 < n && s[FPos + 1] == u'*') {
            const qsizetype e = FText.indexOf(QStringLiteral("*)"), FPos + 2);
            FPos = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
}

void Lexer::Next(Token &t)
{
    SkipBlanks();
    const qsizetype n = FText.size();
    const QChar *s = FText.constData();
    // The caller may pass the same token again and again. Pos and Key are set afresh here, while
    // Int, Float, Text and Len hold leftovers unless the kind read sets them; Len is set for names
    // and keywords alone.
    t.Pos = static_cast<int32_t>(FPos);
    t.Key = Kw::None;
    if (FPos >= n) {
        t.Kind = Tok::End;
        return;
    }
    const char16_t c = s[FPos].unicode();
    const auto identChar = [&](char16_t ch, bool first) {
        if (isLatinOrUnderscore(ch) || (!first && isDigit(ch)))
            return true;
        return FExtended && ch >= 0x80 && !QChar(ch).isSpace();
    };

    if (identChar(c, true)) {
        const qsizetype start = FPos;
        while (FPos < n && identChar(s[FPos].unicode(), false))
            ++FPos;
        t.Len = static_cast<int32_t>(FPos - start);
        t.Text = QString(s + start, t.Len);
        // Upper case in place (the text is this token's own).
        QChar *d = t.Text.data();
        for (qsizetype i = 0; i < t.Len; ++i) {
            const char16_t ch = d[i].unicode();
            if ((ch >= u'a' && ch <= u'z') || (ch >= 0x0430 && ch <= 0x044F))
                d[i] = QChar(static_cast<char16_t>(ch - 0x20));
            else if (ch >= 0x0450 && ch <= 0x045F)
                d[i] = QChar(static_cast<char16_t>(ch - 0x50));
            else if (ch >= 0x80)
                d[i] = d[i].toUpper();
        }
        const auto it = keywords().constFind(t.Text);
        if (it != keywords().constEnd()) {
            t.Kind = Tok::Keyword;
            t.Key = *it;
        } else {
            t.Kind = Tok::Ident;
        }
        return;
    }

    if (isDigit(c)) {
        const qsizetype start = FPos;
        while (FPos < n && isDigit(s[FPos].unicode()))
            ++FPos;
        bool real = false;
        // A digit must follow the point, so 1..5 gives Int 1, DotDot and Int 5 instead of a broken
        // fraction.
        if (FPos + 1 < n && s[FPos] == u'.' && isDigit(s[FPos + 1].unicode())) {
            real = true;
            ++FPos;
            while (FPos < n && isDigit(s[FPos].unicode()))
                ++FPos;
        }
        if (FPos < n && (s[FPos] == u'E' || s[FPos] == u'e')) {
            qsizetype e = FPos + 1;
            if (e < n && (s[e] == u'+' || s[e] == u'-'))
                ++e;
            // FPos moves past the E when a digit follows it; otherwise, as in 12else, the number
            // ends at 12 and the letters start the next token.
            if (e < n && isDigit(s[e].unicode())) {
                real = true;
                FPos = e;
                while (FPos < n && isDigit(s[FPos].unicode()))
                    ++FPos;
            }
        }
        const std::string text = FText.mid(start, FPos - start).toStdString();
        if (!real) {
            const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), t.Int);
            // A whole number beyond int64_t falls through to Float: 9223372036854775807 is still
            // Int, 9223372036854775808 is not.
            if (ec == std::errc() && p == text.data() + text.size()) {
                t.Kind = Tok::Int;
                return;
            }
        }
        std::from_chars(text.data(), text.data() + text.size(), t.Float);
        t.Kind = Tok::Float;
        return;
    }

    if (c == u'$') {
        qsizetype e = FPos + 1;
        uint64_t v = 0;
        bool overflow = false;
        while (e < n) {
            const char16_t h = s[e].unicode();
            int d = isDigit(h) ? h - u'0' : (h >= u'A' && h <= u'F') ? h - u'A' + 10 : (h >= u'a' && h <= u'f') ? h - u'a' + 10 : -1;
            if (d < 0)
                break;
            // Bits in the top four places would be lost by the next multiplication by 16. Sixteen
            // digits fit, and $FFFFFFFFFFFFFFFF becomes -1 as a signed value; $1F gives 1 * 16 +
            // 15 = 31.
            overflow |= v >> 60 != 0;
            v = v * 16 + static_cast<uint64_t>(d);
            ++e;
        }
        if (e > FPos + 1 && !overflow) {
            FPos = e;
            t.Kind = Tok::Int;
            t.Int = static_cast<int64_t>(v);
            return;
        }
        ++FPos;
        t.Kind = Tok::Other;
        return;
    }

    if (c == u'\'') {
        QString text;
        qsizetype p = FPos + 1;
        for (;;) {
            // A literal must close on its own line; the error points at the opening quote. A
            // doubled quote stands for one, so 'it''s' yields it's.
            if (p >= n || s[p] == u'\n' || s[p] == u'\r')
                throw ParseError{MsgUnterminatedString(), t.Pos};
            if (s[p] == u'\'') {
                if (p + 1 < n && s[p + 1] == u'\'') {
                    text += QChar(u'\'');
                    p += 2;
                    continue;
                }
                break;
            }
            text += s[p++];
        }
        FPos = p + 1;
        t.Kind = Tok::String;
        t.Text = text;
        return;
    }

    ++FPos;
    // Zero at the end of the text matches none of the second characters tested below. There is no
    // := token: a colon and an equals sign come out separately, and assignment in the parser
    // expects Eq.
    const char16_t next = FPos < n ? s[FPos].unicode() : 0;
    switch (c) {
    case u'+': t.Kind = Tok::Plus; return;
    case u'-': t.Kind = Tok::Minus; return;
    case u'*': t.Kind = Tok::Star; return;
    case u'/': t.Kind = Tok::Slash; return;
    case u'=': t.Kind = Tok::Eq; return;
    case u'(': t.Kind = Tok::LParen; return;
    case u')': t.Kind = Tok::RParen; return;
    case u'[': t.Kind = Tok::LBracket; return;
    case u']': t.Kind = Tok::RBracket; return;
    case u',': t.Kind = Tok::Comma; return;
    case u';': t.Kind = Tok::Semicolon; return;
    case u':': t.Kind = Tok::Colon; return;
    case u'@': t.Kind = Tok::At; return;
    case u'<':
        if (next == u'>' || next == u'=') {
            ++FPos;
            t.Kind = next == u'>' ? Tok::Ne : Tok::Le;
        } else {
            t.Kind = Tok::Lt;
        }
        return;
    case u'>':
        if (next == u'=') {
            ++FPos;
            t.Kind = Tok::Ge;
        } else {
            t.Kind = Tok::Gt;
        }
        return;
    case u'.':
        if (next == u'.') {
            ++FPos;
            t.Kind = Tok::DotDot;
        } else {
            t.Kind = Tok::Dot;
        }
        return;
    default: t.Kind = Tok::Other; return;
    }
}

} // namespace fs_detail
