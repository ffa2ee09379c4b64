/*
 * Pins down the exact results of text helpers, largely on Russian and Ukrainian input: letter
 * swapping, trimming, file names, comma texts, pattern matching and the ordering of dotted
 * numbers. The tests share no fixture or state, so they can run alone or in any order. Simple
 * rules are checked by single calls, while the rules with many edge cases run through local tables
 * whose UTF-16 literals become QString inside the loop, with the input printed on failure.
 * Expected strings are compared character for character, so blanks at the ends and the alphabet of
 * look-alike letters matter when editing them.
 */
#include "StrUtilsQV.h"
#include "TestSupport.h"
#include "Win1251.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

TEST(StrUtils, CharacterTranslation)
{
    // Characters pair up by position, and those past the end of the shorter replacement set are
    // deleted: a becomes x, while b and c vanish.
    EXPECT_EQ(CHRTRAN(QStringLiteral("aabbcc"), QStringLiteral("abc"), QStringLiteral("x")), QStringLiteral("xx"));
    EXPECT_EQ(CHRTRAN(QStringLiteral("abcd"), QStringLiteral("ca"), QStringLiteral("CA")), QStringLiteral("AbCd"));
    EXPECT_EQ(ChangeEnglishToRussianLetters(QStringLiteral("KPAH-12 xop")), QStringLiteral("КРАН-12 хор"));
    // One Latin letter with a Cyrillic twin, here the final x, is enough for true; d and z in the
    // next check have none.
    EXPECT_TRUE(TextHaveSameLettersEnRu(QStringLiteral("КРАНx")));
    EXPECT_FALSE(TextHaveSameLettersEnRu(QStringLiteral("КРАН-12 dz")));
    EXPECT_FALSE(TextHaveSameLettersEnRu(QString()));
}

TEST(StrUtils, SearchName)
{
    // The brackets and comma are dropped but the full stop turns into a blank. With the blank
    // added at each end, that makes two blanks after 110.
    EXPECT_EQ(GetSearchName(QStringLiteral("Труба (ПЭ), d=110.")), QStringLiteral(" ТРУБА ПЭ D=110  "));
    // Look-alike Latin capitals (after upper-casing) become Cyrillic; the
    // apostrophe becomes the backquote; percent and underscore go.
    EXPECT_EQ(GetSearchName(QStringLiteral("Kpah п'ять_5%;ї")), QStringLiteral(" КРАН П`ЯТЬ5Ї "));
    // The framing blanks are added even to a null string, so the result is not empty.
    EXPECT_EQ(GetSearchName(QString()), QStringLiteral("  "));
}

TEST(StrUtils, SplittingShorteningTrimming)
{
    QStringList list{QStringLiteral("old")};
    // The previous contents of the list are discarded. An empty item between separators is kept,
    // but the final separator does not add one.
    GetStrings(QStringLiteral("a;;b;"), QLatin1Char(';'), list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    GetStrings(QString(), QLatin1Char(';'), list);
    EXPECT_TRUE(list.isEmpty());

    EXPECT_EQ(GetSmallName(QStringLiteral("abcdef"), 6), QStringLiteral("abcdef"));
    // The limit counts the characters kept, not the dots, so a cut name can be longer than the
    // original: six characters become seven.
    EXPECT_EQ(GetSmallName(QStringLiteral("abcdef"), 4), QStringLiteral("abcd..."));

    EXPECT_EQ(Trim1310(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(Trim1310(QStringLiteral(" \r\n ")), QString());
    // Blanks, CR and LF are stripped from both ends, but a tab stops the trimming and stays.
    EXPECT_EQ(Trim1310(QStringLiteral("\r\n\ta b\t \n")), QStringLiteral("\ta b\t"));

    EXPECT_TRUE(IsEmptyStr(QString()));
    EXPECT_TRUE(IsEmptyStr(QStringLiteral("   ")));
    EXPECT_FALSE(IsEmptyStr(QStringLiteral(" \t ")));
}

TEST(StrUtils, RemoveControlCharacters)
{
    // Leading white space disappears, and each later run shrinks to one blank, including the one
    // at the end.
    EXPECT_EQ(RemoveCaret(QStringLiteral("\t a\r\n\r\nb  \tc ")), QStringLiteral("a b c "));
    EXPECT_EQ(RemoveCaret(QStringLiteral("   ")), QString());
    EXPECT_EQ(RemoveCaret2(QStringLiteral("1,5\r\n'x'")), QStringLiteral("1.5 x"));
    EXPECT_EQ(RemoveCaret2(QStringLiteral(" \r\n ")), QString());
    // Line breaks become one blank, whereas a tab is removed without a replacement, which joins
    // the words around it.
    EXPECT_EQ(RemoveUnChar(QStringLiteral("Итого.\r\nДалее\tx;\ny")), QStringLiteral("Итого. Далееx; y"));
    EXPECT_EQ(ClearFileName(QStringLiteral("  Смета №5 (ПД) - їжак, v2.1 ")), QStringLiteral("Смета 5 ПД жак v2 1"));
}

TEST(StrUtils, MarkWords)
{
    // The search ignores case and the mark holds the word as spelled in the list, so "Кран" comes
    // out as "кран". A text colour of 0 adds no font tag, and a background of 0xFFFFFF adds no
    // span.
    EXPECT_EQ(MarkWordsEx(QStringLiteral("Кран и кран"), {QStringLiteral("кран")}, fsBold, 0xFFFF00, 0),
              QStringLiteral("<b><span style=\"background-color: #ffff00\">кран</b></span> и "
                             "<b><span style=\"background-color: #ffff00\">кран</b></span>"));
    EXPECT_EQ(MarkWordsEx(QStringLiteral("ab"), {QStringLiteral("A")}, fsItalic | fsUnderline | fsStrikeOut, 0xFFFFFF,
                          0x0000FF),
              QStringLiteral("<i><u><s><font face color=\"#0000ff\">A</i></u></s></font>b"));
    // Later words are found inside the marks of earlier ones.
    EXPECT_EQ(MarkWordsEx(QStringLiteral("x"), {QStringLiteral("x"), QStringLiteral("b")}, fsBold, 0xFFFFFF, 0),
              QStringLiteral("<<b>b</b>>x</<b>b</b>>"));
    EXPECT_EQ(MarkWordsEx(QString(), {QStringLiteral("x")}, fsBold, 0xFFFFFF, 0), QString());
}

TEST(StrUtils, FileNameFromTitle)
{
    struct Case { const char16_t *text; const char16_t *name; };
    // A backslash separates folders and comes out as "/", while a slash in the text is an ordinary
    // character replaced by "_". That is why "../../x" stays a single name. Empty parts at the
    // front or in the middle are dropped, but an empty last part becomes "_" so that a file name
    // remains.
    const Case cases[] = {
        {u"Проект: 5/7 \"Школа\"?", u"Проект__5_7__Школа__"},
        {u"12\\12-Школа №5", u"12/12-Школа_№5"},
        {u"a\\b\\c*d", u"a/b/c_d"},
        // Nothing may lead out of the caller's folder.
        {u"..", u"_"},
        {u"..\\..\\etc\\passwd", u"_/_/etc/passwd"},
        {u"x\\..", u"x/_"},
        {u"../../x", u".._.._x"},
        {u"a/..\\b", u"a_../b"},
        {u". .\\x", u"_/x"},
        {u"", u"_"},
        {u"dir\\", u"dir/_"},
        {u"\\etc\\passwd", u"etc/passwd"},
        {u"\\\\server\\share\\x", u"server/share/x"},
        {u"a\\\\b", u"a/b"},
        {u"\\x", u"x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MakeFileNameFromString(QString::fromUtf16(c.text)), QString::fromUtf16(c.name))
            << QString::fromUtf16(c.text).toStdString();
    // Step by step: ":" first, so a drive letter stays a folder name.
    EXPECT_EQ(MakeFileNameFromString(QStringLiteral("C:\\Док\\a b")), QStringLiteral("C_/Док/a_b"));

    // Long names are cut after their first "_"; without one the name falls back.
    const QString longName = QStringLiteral("Проект") + QString(250, QLatin1Char('x'));
    EXPECT_EQ(MakeFileNameFromString(QStringLiteral("d\\") + longName), QStringLiteral("d/_"));
    const QString longWithBlank = QStringLiteral("Смета 5") + QString(250, QLatin1Char('y'));
    EXPECT_EQ(MakeFileNameFromString(longWithBlank), QStringLiteral("Смета_"));
    // A name of 250 characters passes whole even without "_"; the 256 characters of longName above
    // do not.
    EXPECT_EQ(MakeFileNameFromString(QString(250, QLatin1Char('z'))), QString(250, QLatin1Char('z')));
}

TEST(StrUtils, RomanNumerals)
{
    EXPECT_EQ(ArabicToRome(1994), QStringLiteral("MCMXCIV"));
    EXPECT_EQ(ArabicToRome(3888), QStringLiteral("MMMDCCCLXXXVIII"));
    EXPECT_EQ(ArabicToRome(4), QStringLiteral("IV"));
    // Zero and negative numbers have no Roman form and give an empty string, not an error.
    EXPECT_EQ(ArabicToRome(0), QString());
    EXPECT_EQ(ArabicToRome(-5), QString());
}

TEST(StrUtils, CommaText)
{
    const QStringList items{QStringLiteral("a"), QString(), QStringLiteral("b c"), QStringLiteral("x\"y"),
                            QStringLiteral("1,2")};
    const QString text = ListToCommaText(items);
    EXPECT_EQ(text, QStringLiteral("a,,\"b c\",\"x\"\"y\",\"1,2\""));
    EXPECT_EQ(CommaTextToList(text), items);
    // A lone empty item needs the quotes, as otherwise the text would be empty, just like that of
    // a list without items.
    EXPECT_EQ(ListToCommaText({QString()}), QStringLiteral("\"\""));
    // Unquoted blanks separate items, as the list class reads comma texts.
    EXPECT_EQ(CommaTextToList(QStringLiteral(" a b ,c,")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString()}));
}

TEST(StrUtils, DeleteDoubleSpaceCutsStatements)
{
    const QStringList lines{QStringLiteral("a :=  1;  b"), QStringLiteral(":=    2;"), QStringLiteral("c;")};
    // Input and output are both comma texts. Each line is cut at its semicolon and the rest moves
    // to the front of the next line: "b" left over from the first joins ":=    2;" to give "b:=
    // 2", with runs of blanks reduced to one.
    EXPECT_EQ(CommaTextToList(DeleteDoubleSpace(ListToCommaText(lines))),
              (QStringList{QStringLiteral("a := 1"), QStringLiteral("b:= 2"), QStringLiteral("c")}));
}

TEST(StrUtils, ChangeStr)
{
    EXPECT_EQ(ChangeStr(QStringLiteral("Кран кран КРАН"), QStringLiteral("кран"), QStringLiteral("вал")),
              QStringLiteral("вал вал вал"));
    // The new text holds the old one: only the first is replaced.
    EXPECT_EQ(ChangeStr(QStringLiteral("ab ab"), QStringLiteral("AB"), QStringLiteral("xaby")),
              QStringLiteral("xaby ab"));
    // Each search starts again from the beginning of the changed text.
    EXPECT_EQ(ChangeStr(QStringLiteral("aabb"), QStringLiteral("ab"), QString()), QString());
    // An empty search text changes nothing, although an empty string could be found at any
    // position.
    EXPECT_EQ(ChangeStr(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
}

TEST(StrUtils, SmallPredicates)
{
    EXPECT_TRUE(Beetween(5, 5, 7));
    EXPECT_FALSE(Beetween(8, 5, 7));
    // Strings are compared as text, so the zero padding is what makes the order agree with the
    // numbers.
    EXPECT_TRUE(Beetween(QStringLiteral("0010"), QStringLiteral("0007"), QStringLiteral("0016")));
    EXPECT_FALSE(Beetween(QStringLiteral("0017"), QStringLiteral("0007"), QStringLiteral("0016")));
    // Byte order: Cyrillic letters come after the Latin ones.
    EXPECT_TRUE(Beetween(QStringLiteral("Я"), QStringLiteral("Z"), QStringLiteral("я")));
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_TRUE(IntToBool(2));
    EXPECT_FALSE(IntToBool(0));
    // Only positive values count as true here, unlike the built-in C++ conversion, which turns -1
    // into true.
    EXPECT_FALSE(IntToBool(-1));
    const QStringList list{QStringLiteral("Кран"), QStringLiteral("Вал")};
    EXPECT_TRUE(ValueInList(list, QStringLiteral(" кРАН ")));
    EXPECT_FALSE(ValueInList(list, QStringLiteral("кран"), Qt::CaseSensitive));
    EXPECT_TRUE(IntIn(3, {1, 2, 3}));
    EXPECT_FALSE(IntIn(4, {1, 2, 3}));

    std::unique_ptr<QString> p = std::make_unique<QString>();
    // The result tells whether there was an object to free, so a second call on the emptied
    // pointer returns false.
    EXPECT_TRUE(FreeAndNilCl(p));
    EXPECT_FALSE(p);
    EXPECT_FALSE(FreeAndNilCl(p));

    const auto copy = StrPCopyMem(QStringLiteral("Щ1"));
    // The literal is split because a hex escape takes in every hex digit that follows, and "\xD91"
    // would be read as one character.
    EXPECT_EQ(std::strcmp(copy.get(), "\xD9" "1"), 0);
    // A character without a Windows-1251 code throws instead of being replaced.
    EXPECT_THROW(StrPCopyMem(QStringLiteral("\u4E2D")), ECodecError);
}

TEST(StrUtils, CompareStrLike)
{
    struct Case { const char16_t *pattern; const char16_t *text; bool match; };
    // The two sides are not interchangeable: text that ends first can match, but a pattern that
    // ends first does not. In "*-5-7" against "К1-5-" the star takes "К1", "-5-" agrees and the
    // text is used up, hence true. "*X" fails on "ABC" because the star finds no X to stop at.
    const Case cases[] = {
        {u"ЭС1*", u"ЭС1-12", true},
        {u"ЭС1-1", u"ЭС1-12", false},
        {u"ЭС1-12", u"ЭС1", true},   // a text used up matches
        {u"", u"", true},
        {u"", u"x", false},
        {u"*", u"", true},
        {u"x", u"", true},
        {u"*", u"anything", true},
        {u"*12", u"112", true},      // the run takes more after a false start
        {u"*AB", u"AAB", true},
        {u"00К1*-5", u"00К1-12-5", true},
        {u"*X", u"ABC", false},
        {u"A*C", u"ABBC", true},
        {u"A*C", u"ABBD", false},
        {u"*1", u"121", true},
        {u"A**B", u"AxxB", true},
        {u"A?C", u"ABC", false},     // the single wildcard is not interpreted
        {u"A?C", u"A?C", true},
        {u"*-5-7", u"К1-5-", true},  // text used up inside the pattern's tail
        {u"*-5", u"К1-5-6", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareStrLike(QString::fromUtf16(c.pattern), QString::fromUtf16(c.text)), c.match)
            << QString::fromUtf16(c.pattern).toStdString() << " / " << QString::fromUtf16(c.text).toStdString();
}

TEST(StrUtils, DottedNumberOrder)
{
    struct Case { const char16_t *a; const char16_t *b; int order; };
    // Parts are split at dots or blanks and numbers compare by value, so 02 equals 2 and a shorter
    // number precedes its own extensions. The last pair exceeds 64 bits, so a conversion to a
    // built-in integer would not do.
    const Case cases[] = {
        {u"2", u"10", -1},
        {u"А.2", u"А.10", -1},
        {u"1.2", u"1.2.1", -1},
        {u"1.10", u"1.10.1", -1},
        {u"1.2", u"1.10", -1},
        {u"1.02", u"1.2", 0},
        {u"1 2", u"1.2", 0},
        {u"б.1", u"А.1", 1},
        {u"99999999999999999999.1", u"100000000000000000000", -1},
    };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf16(c.a), b = QString::fromUtf16(c.b);
        EXPECT_EQ(CompareByLetterNumber(a, b), c.order) << a.toStdString() << " / " << b.toStdString();
        // Swapping the arguments must flip the sign, or sorting with this comparison would be
        // unreliable.
        EXPECT_EQ(CompareByLetterNumber(b, a), -c.order);
    }
    QStringList list{QStringLiteral("1.10.1"), QStringLiteral("1.10"), QStringLiteral("2"), QStringLiteral("1.2")};
    // The indexes count from zero: item 3 is "1.2" and item 1 is "1.10", which plain text order
    // would put the other way round.
    EXPECT_EQ(CompareListByLetterNumber(list, 3, 1), -1);
    std::sort(list.begin(), list.end(), [](const QString &x, const QString &y) { return CompareByLetterNumber(x, y) < 0; });
    EXPECT_EQ(list, (QStringList{QStringLiteral("1.2"), QStringLiteral("1.10"), QStringLiteral("1.10.1"),
                                 QStringLiteral("2")}));
}
