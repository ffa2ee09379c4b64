/*
 * Checks the conversion of dash-separated codes into a fixed form of twenty characters and back,
 * and the functions that cut, classify and order such codes. The full form is a book of four
 * characters followed by four parts of four, padded with zeros on the left. Typed text goes
 * through MakeFullObosnov first, and the functions that take pieces by position rely on that
 * layout. Several free functions are checked beside the class methods, some with their arguments
 * in another order.
 */
#include "UClassObosnovVEZ.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// The length is found from the terminating zero, so the literals need no count.
QString q(const char16_t *s) { return QString::fromUtf16(s); }
} // namespace

TEST(ObosnovVEZ, FullAndShortForms)
{
    // The short form is made from the full code, not from the typed text, so it need not give back
    // what was typed.
    struct Case { const char16_t *typed; const char16_t *full; const char16_t *shortForm; };
    // Worked example: "к1-12-5 " is trimmed and upper-cased, its parts become 00К1, 0012 and 0005,
    // and zeros fill it to twenty. An empty part becomes 0000, and the short form stops at the
    // first such part: ОР91--3 comes back as ОР91, without the 3. Parts after the fifth are
    // dropped.
    const Case cases[] = {
        {u"к1-12-5 ", u"00К10012000500000000", u"К1-12-5"},
        {u"К1", u"00К10000000000000000", u"К1"},
        {u"00К100120005", u"00К10012000500000000", u"К1-12-5"},
        {u"ОР91-12-3", u"ОР910012000300000000", u"ОР91-12-3"},
        {u"ОР91--3", u"ОР910000000300000000", u"ОР91"},
        {u"", u"00000000000000000000", u""},
        {u"1-2-3-4-5-6-7", u"00010002000300040005", u"1-2-3-4-5"},
        {u"К1-12345-6", u"00К11234500060000000", u"К1-1234-5000-6000"},  // a long part shifts the rest
        {u"К1-12-", u"00К10012000000000000", u"К1-12"},
        {u"0ТК3-1-2-3", u"0ТК30001000200030000", u"ТК3-1-2-3"},
    };
    for (const Case &c : cases) {
        const QString full = TObosnovVEZ::MakeFullObosnov(q(c.typed));
        EXPECT_EQ(full, q(c.full)) << q(c.typed).toStdString();
        EXPECT_EQ(TObosnovVEZ::MakeShortObosnov(full, QStringLiteral("-")), q(c.shortForm)) << full.toStdString();
    }
    // Spaces around a part are dropped; a code without dashes is cut or
    // filled to the full length, a short one aligned like a part.
    EXPECT_EQ(TObosnovVEZ::MakeFullObosnov(q(u"К1- 12 -5")), q(u"00К10012000500000000"));
    // Twenty-five characters go in and the first twenty are kept.
    EXPECT_EQ(TObosnovVEZ::MakeFullObosnov(q(u"00К1001200050000000012345")), q(u"00К10012000500000000"));
    // Without a dash the text is taken as the book: upper-cased, aligned to 0П12, then filled with
    // zeros on the right.
    EXPECT_EQ(TObosnovVEZ::MakeFullObosnov(q(u"п12")), q(u"0П120000000000000000"));
    EXPECT_EQ(TObosnovVEZ::MakeShortObosnov(q(u"00К10012000500000000"), QStringLiteral(" ")), q(u"К1 12 5"));
    // A code that already holds the separator stays as it is.
    EXPECT_EQ(TObosnovVEZ::MakeShortObosnov(q(u"К1-0012"), QStringLiteral("-")), q(u"К1-0012"));
    // The fill character of FillObosnovYa counts as padding.
    EXPECT_EQ(TObosnovVEZ::MakeShortObosnov(q(u"00К10012яяяяяяяяяяяя"), QStringLiteral("-")), q(u"К1-12"));
    // The two free functions make the same round trip, with the dash as separator.
    EXPECT_EQ(MskObosnov(q(u"п1-1")), q(u"00П10001000000000000"));
    EXPECT_EQ(fn_GetBasis(q(u"00П10001000000000000")), q(u"П1-1"));
}

TEST(ObosnovVEZ, CheckTypedCode)
{
    // The check is stricter than MakeFullObosnov, which accepts lower case, empty parts and codes
    // without a dash; here all three are refused. The letters matter too: Ж2 passes as a part and
    // Я2 does not.
    struct Case { const char16_t *code; bool ok; };
    const Case cases[] = {
        {u"К1-12", true},  {u"К1--2", false}, {u"к1-12", false}, {u"К1", false},
        {u"Ф1-1", false},  {u"1-2-3", true},  {u"ОР91-12-3", true}, {u"-К1-2", false},
        {u"К1-Ж2", true},  {u"К1-Я2", false}, {u"К1 12", false},  {u"A1-12", false},  // Latin A
        {u"ЧС-1", false},  {u"ЭС1-1", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TObosnovVEZ::CheckObosnov(q(c.code)), c.ok) << q(c.code).toStdString();
        EXPECT_EQ(CheckObosnov(q(c.code)), c.ok);
    }
}

TEST(ObosnovVEZ, PartsOfFullCode)
{
    // Reads as 00К1, 0012, 0005, 0000, 0000; the expected values below are runs of these groups.
    const QString k = q(u"00К10012000500000000");
    EXPECT_EQ(TObosnovVEZ::GetBook(k), q(u"00К1"));
    EXPECT_EQ(TObosnovVEZ::GetRazdel(k), q(u"00К1"));
    // Three characters are too few for a book, so the result is empty instead of a shortened
    // piece.
    EXPECT_EQ(TObosnovVEZ::GetBook(q(u"00К")), QString());
    // 00К1 numbers its tables in two parts.
    EXPECT_EQ(TObosnovVEZ::GetTable(k), q(u"00120005"));
    EXPECT_EQ(TObosnovVEZ::GetRascBookTable(k), q(u"00К100120005"));
    EXPECT_EQ(TObosnovVEZ::GetRascNum(k), QString());
    // The second argument selects another table width: with 3 the table of this book is one part
    // instead of two.
    EXPECT_EQ(TObosnovVEZ::GetTable(k, 3), q(u"0012"));

    // The width can depend on the table number within one book: for ОР91 the numbers 7, 12 and 16
    // take a second part, while 20 does not.
    EXPECT_EQ(TObosnovVEZ::GetTable(q(u"ОР910012000300000000")), q(u"00120003"));
    EXPECT_EQ(TObosnovVEZ::GetTable(q(u"ОР910007000300000000")), q(u"00070003"));
    EXPECT_EQ(TObosnovVEZ::GetTable(q(u"ОР910016000300000000")), q(u"00160003"));
    EXPECT_EQ(TObosnovVEZ::GetTable(q(u"ОР910020000300000000")), q(u"0020"));
    EXPECT_EQ(TObosnovVEZ::GetTable(q(u"ЗУ190П19000100000000")), q(u"0П190001"));
    // A second part made of letters belongs to the table, whereas 0001 in the same place is left
    // out.
    EXPECT_EQ(TObosnovVEZ::GetTable(q(u"00П40012ОВОС00010000")), q(u"0012ОВОС"));
    EXPECT_EQ(TObosnovVEZ::GetTable(q(u"00П40012000100000000")), q(u"0012"));
    EXPECT_EQ(TObosnovVEZ::GetTable(q(u"0РН10002000300000000"), 1), q(u"00020003"));
    EXPECT_EQ(TObosnovVEZ::GetTable(q(u"0РН10002000300000000")), q(u"0002"));
    // With mode 3 this book takes two parts for table 8 and one for table 7.
    EXPECT_EQ(TObosnovVEZ::GetTable(q(u"0П210008000300000000"), 3), q(u"00080003"));
    EXPECT_EQ(TObosnovVEZ::GetTable(q(u"0П210007000300000000"), 3), q(u"0007"));
    // The code ends inside its second group, and the result is empty.
    EXPECT_EQ(TObosnovVEZ::GetTable(q(u"00К1001"), -1), QString());
    // The free function takes the mode first; without a mode it gives the same two parts as mode 1
    // here.
    EXPECT_EQ(GetTable(1, q(u"00К30001000200030000")), q(u"00010002"));
    EXPECT_EQ(GetTable(2, q(u"00К30001000200030000")), q(u"0001"));
    EXPECT_EQ(GetTable(q(u"00К30001000200030000")), q(u"00010002"));

    // The rate number always follows the default table width.
    const QString p = q(u"00П10012000500030000");
    // The table of 00П1 is the single part 0012, so the number is made of 0005 and 0003, without
    // their zeros and joined by the given separator.
    EXPECT_EQ(TObosnovVEZ::GetRascNum(p, 1, QStringLiteral(".")), q(u"5.3"));
    // Mode 3 would narrow the table of 00К1 to 0012, but the number still starts after both
    // default parts and is therefore 3, not 5.3.
    EXPECT_EQ(GetRascNum(q(u"00К10012000500030000"), 3), q(u"3"));
    EXPECT_EQ(GetRascBookTable(3, p), q(u"00П10012"));

    // The functions ending in S take the typed form and return short pieces; the two-part table of
    // К1 gives 12-5, the one-part table of П1 gives 12.
    EXPECT_EQ(TObosnovVEZ::GetBookS(q(u"к1-12-5")), q(u"К1"));
    EXPECT_EQ(TObosnovVEZ::GetTableS(q(u"к1-12-5"), QStringLiteral("-")), q(u"12-5"));
    EXPECT_EQ(TObosnovVEZ::GetTableS(q(u"П1-12-5")), q(u"12"));
    EXPECT_EQ(TObosnovVEZ::GetRascBookTableS(q(u"П1-12-5")), q(u"П1-12"));
    EXPECT_EQ(TObosnovVEZ::GetBooknum(q(u"ОР910012000300000000")), q(u"91"));
    EXPECT_EQ(TObosnovVEZ::GetBooknum(q(u"00К10012000500000000")), q(u"1"));
    // Returns the book without its leading zeros, not the whole code; a code of zeros gives an
    // empty string.
    EXPECT_EQ(TObosnovVEZ::ClearPriorZero(q(u"00П10012000500000000")), q(u"П1"));
    EXPECT_EQ(TObosnovVEZ::ClearPriorZero(q(u"0000")), QString());
    EXPECT_EQ(TObosnovVEZ::FillObosnovYa(q(u"00К10012000000000000"), QChar(0x044F)), q(u"00К10012") + QString(12, QChar(0x044F)));
    // Whole groups of zeros are replaced, even between filled ones, while the zeros inside 00К1
    // and 0001 stay.
    EXPECT_EQ(TObosnovVEZ::FillObosnovYa(q(u"00К10000000100000000"), QLatin1Char('#')), q(u"00К1####0001########"));
    EXPECT_GT(TObosnovVEZ::IsGlava(q(u"К1")), 0);
    EXPECT_GT(TObosnovVEZ::IsGlava(q(u"К1-12-5")), 0);
    // Trims first, then pads on the left; text longer than the width is not cut.
    EXPECT_EQ(RAlign(q(u" К1 "), 4), q(u"00К1"));
    EXPECT_EQ(RAlign(q(u"12345"), 4), q(u"12345"));
}

TEST(ObosnovVEZ, BookLettersAndFamilies)
{
    struct Case { const char16_t *book; const char16_t *letter; int family; };
    // The family can depend on more than the letters: Н2 gives 1 for table 18 but 6 for table 5,
    // and СОУ2 gives 9 where СОУ5 gives 14. An unknown book such as Ж1 has an empty letter and
    // family -1.
    const Case cases[] = {
        {u"00К1", u"К", 2},      {u"00Н20018", u"Н2", 1},  {u"00Н20005", u"Н2", 6},   {u"00В2", u"В", 3},
        {u"0В18", u"В", 3},      {u"0В11", u"В", 10},      {u"00Ж1", u"", -1},        {u"00П1", u"П", 1},
        {u"0ТД1", u"ТД", 1},     {u"0ППЭ", u"ППЭ", 1},     {u"00Л2", u"Л", 1},        {u"00И3", u"И", 3},
        {u"00Н1", u"Н", 4},      {u"0ПБ1", u"ПБ", 5},      {u"0ТК3", u"ТК", 7},       {u"0ЗК2", u"ЗК", 8},
        {u"СОУ2", u"СОУ", 9},    {u"СОУ5", u"СОУ", 14},    {u"ГНЧ1", u"ГНЧ", 9},      {u"00НЧ", u"НЧ", 9},
        {u"ОНТ1", u"ОНТ", 9},    {u"СТ89", u"СТ", 9},      {u"ОР91", u"ОР", 10},      {u"ЗУ19", u"ЗУ", 11},
        {u"0ЭС1", u"ЭС", 14},    {u"00ПЛ", u"ПЛ", 15},     {u"000Э", u"Э", 17},       {u"0Э12", u"Э", 17},
        {u"0РН1", u"Н", 4},
    };
    for (const Case &c : cases) {
        const QString full = TObosnovVEZ::MakeFullObosnov(q(c.book));
        EXPECT_EQ(TObosnovVEZ::GetBookLetter(full), q(c.letter)) << q(c.book).toStdString();
        EXPECT_EQ(TObosnovVEZ::GetTPBook(full), c.family) << q(c.book).toStdString();
    }
    // The flag changes the answer for table 5 of Н2 from 6 to 4, while К1 stays in family 2.
    EXPECT_EQ(GetTPBook(q(u"00Н20005000000000000"), true), 4);
    EXPECT_EQ(GetTPBook(q(u"00Н20005000000000000"), false), 6);
    EXPECT_EQ(GetTPBook(q(u"00К10005000000000000"), true), 2);
    EXPECT_EQ(GetBookLetter(q(u"0")), QString());
}

TEST(ObosnovVEZ, CompareBookOrdersByLettersThenNumber)
{
    struct Case { const char16_t *a; const char16_t *b; int order; };
    // The last pair has numbers of 20 and 21 digits, beyond what 64 bits hold, so they must be
    // ordered without overflowing.
    const Case cases[] = {
        {u"К2", u"К10", -1},
        {u"К10", u"К10", 0},
        {u"К1", u"П1", -1},
        {u"ТК3", u"К3", 1},
        {u"ab1", u"AB2", -1},     // Latin case ignored
        {u"Э", u"Э1", -1},        // no digits: number 0
        {u"ПЛ", u"ПЛ", 0},
        {u"К", u"К0", 0},
        {u"К99999999999999999999", u"К100000000000000000000", -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TObosnovVEZ::CompareBook(q(c.a), q(c.b)), c.order) << q(c.a).toStdString() << " " << q(c.b).toStdString();
        // Swapping the arguments must negate the result; std::sort depends on such a consistent
        // order.
        EXPECT_EQ(TObosnovVEZ::CompareBook(q(c.b), q(c.a)), -c.order);
    }
    QStringList books{q(u"П10"), q(u"Э"), q(u"П1"), q(u"К3"), q(u"П2")};
    // Testing for below zero turns the three-way result into the strict "less" that std::sort
    // requires: equal books must give false.
    std::sort(books.begin(), books.end(),
              [](const QString &x, const QString &y) { return TObosnovVEZ::CompareBook(x, y) < 0; });
    EXPECT_EQ(books, (QStringList{q(u"К3"), q(u"П1"), q(u"П2"), q(u"П10"), q(u"Э")}));
}
