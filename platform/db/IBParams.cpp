/*
 * Scans a statement once from left to right and copies it to the output, replacing each :NAME with
 * a question mark and noting the name. Literals and comments are taken whole before the colon is
 * considered, so a colon inside them stays text.
 */
#include "IBParams.h"

namespace {
bool IsNameChar(QChar c)
{
    // The ASCII bound comes first because isLetterOrNumber also accepts letters of other
    // alphabets.
    return (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_' || c == u'$'));
}
} // namespace

TIBParsedSQL IBParseParams(const QString &sql)
{
    TIBParsedSQL out;
    out.Text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A literal; a doubled quote inside it stands for the quote.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Takes in the closing quote; an unterminated literal runs to the end of the text.
            j = qMin(j + 1, n);
            out.Text += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            out.Text += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.Text += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && IsNameChar(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && IsNameChar(sql[j]))
                ++j;
            // For "a = :id" this notes ID and the text becomes "a = ?".
            out.Names << sql.mid(i + 1, j - i - 1).toUpper();
            out.Text += u'?';
            i = j;
        } else {
            out.Text += c;
            ++i;
        }
    }
    return out;
}
