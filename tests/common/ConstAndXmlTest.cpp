/*
 * Checks shared helpers against fixed expected values: version comparison, the character sets for
 * formula names, program texts that must fit Windows-1251, and XML attributes handled through
 * pugixml. The simpler tests walk a table or a string in a loop and stream the failing input into
 * the message. The attribute test writes a small document, compares its serialized text, then
 * reads the same nodes back. Each test builds its own input, so none relies on another having run.
 */
#include "TestSupport.h"
#include "UConstStr.h"
#include "Util.h"
#include "Win1251.h"
#include "uCalcUtils.h"
#include "uQVNativeXml.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(Versions, CompareVersionsForUpdate)
{
    struct Case { const char *a; const char *b; int order; };
    // Parts compare as numbers: 8.5 is below 8.10, though as text "5" sorts after "1". A part
    // missing on one side ends in a tie, so 5.8 equals 5.8.5. An unreadable part also gives 0,
    // unless an earlier part has decided: 5.1.x is below 6.1.1 because 5 < 6. The last row holds
    // numbers too large for 32 bits.
    const Case cases[] = {
        {"5.8.5", "5.8.10", -1}, {"2.10.1", "2.9.5", 1}, {"5.8.5", "5.8.5", 0}, {"5.8", "5.8.5", 0},
        {"1.2", "1.2.0", 0},     {"5.x.1", "5.1.1", 0},  {"5.1.x", "6.1.1", -1}, {"5 8 6", "5.8.5", 1},
        {"05.8.5", "5.8.5", 0},  {"5.-1.5", "5.1.5", 0}, {"99999999999.1", "100000000000.0", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareVersionsForUpdate(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order)
            << c.a << " / " << c.b;
}

TEST(FormulaCharSets, Members)
{
    for (QChar c : QStringLiteral("AZaz") + QStringLiteral("АЯая"))
        EXPECT_TRUE(FormulaVarsFirstSymb.Contains(c)) << int(c.unicode());
    // Ё and ё lie outside the А to я run in Unicode, so a plain range does not take them in.
    // Digits and the underscore are refused here but accepted after the first symbol.
    for (QChar c : QStringLiteral("0_ЁёІЇЄҐії.$"))
        EXPECT_FALSE(FormulaVarsFirstSymb.Contains(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("09_zЩ"))
        EXPECT_TRUE(FormulaVarsSymbols.Contains(c)) << int(c.unicode());
    for (QChar c : QStringLiteral(" .Ё-\u4E2D"))
        EXPECT_FALSE(FormulaVarsSymbols.Contains(c)) << int(c.unicode());
    for (QChar c : QStringLiteral(" ()*+-/"))
        EXPECT_TRUE(FormulaDelimiters.Contains(c)) << int(c.unicode());
    for (QChar c : QStringLiteral(",.^a"))
        EXPECT_FALSE(FormulaDelimiters.Contains(c)) << int(c.unicode());
}

TEST(ProgramConstants, TextsHaveWin1251Form)
{
    EXPECT_TRUE(CanEncodeWin1251(ProgramName));
    EXPECT_TRUE(CanEncodeWin1251(stClientDateVersion[0] + stClientDateVersion[1]));
    EXPECT_EQ(LangCaption[1][1], QStringLiteral("Українська"));
    EXPECT_EQ(CallSig, 0x45BB);
}

namespace {
std::string xmlText(const pugi::xml_document &doc)
{
    // Raw format without a declaration gives one line with no indentation, so a test can compare
    // the whole document with a single literal.
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}
} // namespace

TEST(XmlAttributes, WriteAndRead)
{
    // The comma and space set here must not reach the file: -1234567.5 is still expected with a
    // dot and no grouping.
    ScopedRegionalSettings pin(QChar(','), QChar(' '));
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("root");
    pugi::xml_node item = AddChild(root, QStringLiteral("Позиция"));
    // Line breaks and tabs are each replaced by a space, so \r\n turns into two spaces and the
    // text read back differs from the text written.
    WriteAttributeAnsiString(item, QStringLiteral("Имя"), QStringLiteral("Кран\r\nбашенный\t«КБ»"));
    WriteAttributeFloatQV(item, QStringLiteral("a"), 2);
    WriteAttributeFloatQV(item, QStringLiteral("b"), 1.23456789);
    WriteAttributeFloatQV(item, QStringLiteral("c"), -1234567.5);
    WriteAttributeIntegerQV(item, QStringLiteral("n"), -42);
    WriteAttributeIntegerQV(item, QStringLiteral("n"), 7); // rewrites, no second attribute
    EXPECT_EQ(xmlText(doc), std::string("<root><Позиция Имя=\"Кран  башенный «КБ»\" a=\"2.0\" b=\"1.2345679\" "
                                        "c=\"-1234567.5\" n=\"7\"/></root>"));

    const pugi::xml_node read = doc.child("root").child("Позиция");
    EXPECT_EQ(ReadAttributeAnsiString(read, QStringLiteral("Имя"), QStringLiteral("x")),
              QStringLiteral("Кран  башенный «КБ»"));
    EXPECT_EQ(ReadAttributeAnsiString(read, QStringLiteral("нет"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(ReadAttributeIntegerQV(read, QStringLiteral("n"), -1), 7);
    // An attribute that exists but holds no number gives the default, just as a missing one does.
    EXPECT_EQ(ReadAttributeIntegerQV(read, QStringLiteral("Имя"), -1), -1);
    EXPECT_EQ(ReadAttributeIntegerQV(read, QStringLiteral("нет"), 5), 5);
    EXPECT_TRUE(HasAttributeQV(read, QStringLiteral("a")));
    EXPECT_FALSE(HasAttributeQV(read, QStringLiteral("z")));
}

TEST(XmlAttributes, EmptyValueReadsAsDefault)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<r e=\"\" n=\" 12 \"/>"));
    const pugi::xml_node r = doc.child("r");
    // An empty value cannot be told from a missing attribute by reading it; HasAttributeQV is what
    // separates the two.
    EXPECT_EQ(ReadAttributeAnsiString(r, QStringLiteral("e"), QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_TRUE(HasAttributeQV(r, QStringLiteral("e")));
    EXPECT_EQ(ReadAttributeIntegerQV(r, QStringLiteral("n"), 0), 12);
}

// The readers refuse a document that declares a document type before its
// root: found in any letter case after the XML declaration and comments,
// and nowhere else.
TEST(NativeXml, DocumentTypeDeclarationBeforeTheRoot)
{
    // The third row starts with the UTF-8 byte order mark, which the scan has to step over. An
    // unclosed comment has to end the scan with false.
    const struct {
        const char *xml;
        bool declared;
    } cases[] = {
        {"<!DOCTYPE L [<!ENTITY i \"x\">]><L>&i;</L>", true},
        {"<?xml version=\"1.0\"?>\n<!-- a list -->\n<!doctype L><L/>", true},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><!DocType L SYSTEM \"l.dtd\"><L/>", true},
        {"<?xml version=\"1.0\"?><L/>", false},
        {"<!-- <!DOCTYPE L> --><L/>", false},
        {"<L><![CDATA[<!DOCTYPE L>]]></L>", false},
        {"", false},
        {"<!-- never closed", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HasDocumentTypeDeclaration(QByteArray(c.xml)), c.declared) << c.xml;
}
