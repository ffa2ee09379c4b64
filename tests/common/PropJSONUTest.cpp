/*
 * Checks a bag of named JSON values: adding and reading members, reaching children, and saving and
 * loading through a property stream. The document travels as the payload of property 1, and other
 * codes are passed over on loading. A bag either owns its object or is a view over part of another
 * document, and AddToList can turn the first kind into the second. Lookups also leave their
 * outcome in HaveProperty, so that must be asked before the next lookup.
 */
#include "PropJSONU.h"
#include "TestSupport.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

QByteArray Saved(const TPropJSON &bag)
{
    TMemoryStream s;
    bag.SaveToStream(s);
    return s.Bytes();
}

// A property stream of the given records (code, payload) and the end marker.
QByteArray Stream(std::initializer_list<std::pair<uint16_t, QByteArray>> records)
{
    // The payload is collected in the writer first, and Put then closes it as one record under its
    // code, so the order of the two calls matters. Without End the reader would find no end
    // marker.
    TMemoryStream s;
    TPropertyWriter w(s);
    for (const auto &[code, payload] : records) {
        w.Payload().WriteBytes(payload);
        w.Put(code);
    }
    w.End();
    return s.Bytes();
}

} // namespace

TEST(PropJSON, FreshBagIsAnEmptyObjectInPropertyOne)
{
    TPropJSON bag;
    EXPECT_FALSE(bag.HaveProperty());
    EXPECT_TRUE(bag.OwnsObject());
    // The bytes are the code 1 in two bytes, the length 2 in four, both low byte first, then the
    // text {} and the end marker FFFF.
    EXPECT_EQ(Saved(bag), Hex("0100 02000000 7B7D FFFF"));
    EXPECT_EQ(bag.GetJsonStream()->Bytes(), QByteArray("{}"));
}

TEST(PropJSON, AddSetsOrAppendsAndGivesTheIndex)
{
    TPropJSON bag;
    // Members stay in the order they were added: an index once given does
    // not move when later names sort before it.
    EXPECT_EQ(bag.Add(QStringLiteral("Name"), QStringLiteral("first")), 0);
    EXPECT_EQ(bag.AddInt(QStringLiteral("Count"), 3), 1);
    EXPECT_EQ(bag.Add(QStringLiteral("Value"), 2.5), 2);
    // Setting an existing name replaces the value in place and returns the old index 0; the next
    // new name still gets 3.
    EXPECT_EQ(bag.Add(QStringLiteral("Name"), QStringLiteral("second")), 0);
    EXPECT_EQ(bag.Add(QStringLiteral("Abc"), QStringLiteral("last")), 3);
    EXPECT_EQ(bag.Add(QStringLiteral("Name"), QStringLiteral("third")), 0);
    // A value may change its kind, here from number to text, without losing its place.
    EXPECT_EQ(bag.Add(QStringLiteral("Count"), QStringLiteral("now a text")), 1);
    EXPECT_EQ(bag.JsonText(), QByteArray(R"({"Name":"third","Count":"now a text","Value":2.5,"Abc":"last"})"));
}

TEST(PropJSON, DocumentReadAndSavedAgainKeepsItsOrder)
{
    // The names are deliberately out of alphabetical order at both levels, so a container that
    // sorts its keys would fail the comparison.
    const QByteArray text(R"({"z":1,"Имя":"x","a":{"y":2,"b":[3,{"k":1,"c":2}]},"m":null})");
    TPropJSON bag;
    TMemoryStream s(Stream({{1, text}}));
    bag.LoadFromStream(s);
    EXPECT_EQ(bag.JsonText(), text);
    EXPECT_EQ(bag.GetChild(QStringLiteral("a"), 0)->dump(), "2") << "members of an object by their place";
    // "a" is the third member, hence index 2; the new "b" goes to the end as index 4.
    EXPECT_EQ(bag.Add(QStringLiteral("a"), QStringLiteral("changed")), 2);
    EXPECT_EQ(bag.AddInt(QStringLiteral("b"), 5), 4);
    EXPECT_EQ(bag.JsonText(), QByteArray(R"({"z":1,"Имя":"x","a":"changed","m":null,"b":5})"));
}

TEST(PropJSON, StoredTextEscapesAndNumbers)
{
    // With a decimal comma in force the number must still be written as 1234.5, since JSON knows
    // only the point.
    ScopedRegionalSettings decimalComma(QChar(','));
    TPropJSON bag;
    bag.Add(QStringLiteral("Имя"), QStringLiteral("Борвина/\"x\"\\\n\t\b\f\r") + QChar(1) + QChar(0x1F));
    bag.Add(QStringLiteral("Sum"), 1234.5);
    bag.AddInt(QStringLiteral("N"), -7);
    EXPECT_EQ(bag.JsonText(),
              QStringLiteral(R"({"Имя":"Борвина\/\"x\"\\\n\t\b\f\r\u0001\u001F","Sum":1234.5,"N":-7})").toUtf8());
}

TEST(PropJSON, RoundTripThroughTheStream)
{
    TPropJSON bag;
    bag.Add(QStringLiteral("Текст"), QStringLiteral("Значення ІЇЄҐ / 1"));
    bag.Add(QStringLiteral("Double"), 0.1);
    // The largest 32-bit int, to show that nothing is lost at the limit.
    bag.AddInt(QStringLiteral("Int"), 2147483647);
    TPropJSON child;
    child.AddInt(QStringLiteral("Level"), 2);
    bag.AddToList(QStringLiteral("List"), child);

    TMemoryStream s(Saved(bag));
    TPropJSON back;
    back.LoadFromStream(s);
    // Loading consumes the end marker as well, so data stored behind the bag could be read next.
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(back.JsonText(), bag.JsonText());
    EXPECT_EQ(back.ValueStr(QStringLiteral("Текст")), QStringLiteral("Значення ІЇЄҐ / 1"));
    double d = 0;
    EXPECT_TRUE(back.ValueDouble(QStringLiteral("Double"), d, -1));
    EXPECT_EQ(d, 0.1);
    int i = 0;
    EXPECT_TRUE(back.ValueInt(QStringLiteral("Int"), i, -1));
    EXPECT_EQ(i, 2147483647);
    EXPECT_EQ(back.GetChildCount(QStringLiteral("List")), 1);
    // The third argument names the object to search instead of the bag's own; a number is returned
    // as text.
    EXPECT_EQ(back.ValueStr(QStringLiteral("Level"), QString(), back.GetChild(QStringLiteral("List"), 0)), QStringLiteral("2"));
}

TEST(PropJSON, LoadSkipsOtherCodesAndSurvivesDamagedText)
{
    TPropJSON bag;
    // Records with other codes stand before and after the document, so skipping is tested on both
    // sides.
    TMemoryStream s(Stream({{7, QByteArray("ignored")}, {1, QByteArray(R"({"a":"b"})")}, {9, QByteArray()}}));
    bag.LoadFromStream(s);
    EXPECT_EQ(bag.ValueStr(QStringLiteral("a")), QStringLiteral("b"));

    // A cut-off object, an array as root, an empty text and invalid UTF-8: in these cases loading
    // does not throw but leaves an empty object, and the old member is gone too.
    for (const QByteArray &damaged : {QByteArray(R"({"a":)"), QByteArray("[1,2]"), QByteArray(""), QByteArray("\xFF\xFE")}) {
        TPropJSON d;
        d.Add(QStringLiteral("old"), QStringLiteral("x"));
        TMemoryStream ds(Stream({{1, damaged}}));
        d.LoadFromStream(ds);
        EXPECT_TRUE(d.Properties().empty()) << damaged.toStdString();
        EXPECT_EQ(d.Add(QStringLiteral("new"), 1.0), 0) << "the bag still has an object to work on";
    }

    TPropJSON cut;
    // The record promises five bytes and two follow. Unlike damaged JSON, a broken stream is
    // reported by an exception.
    TMemoryStream noEnd(Hex("0100 05000000 7B7D"));
    EXPECT_THROW(cut.LoadFromStream(noEnd), EReadError);
}

TEST(PropJSON, ValueStr)
{
    TMemoryStream s(Stream({{1, QByteArray(R"({"text":"  padded \t","null":null,"n":12.5,"i":3,"b":true,"empty":""})")}}));
    TPropJSON bag;
    bag.LoadFromStream(s);

    struct Case {
        const char *Name;
        const char *Result;
        bool Have;
    };
    // The default "x" is used for a null member only: a missing name gives an empty string. An
    // empty text counts as not having the property, the same as a missing one.
    const Case cases[] = {
        {"missing", "", false}, {"null", "x", true}, {"text", "padded", true},
        {"n", "12.5", true},    {"i", "3", true},    {"b", "true", true},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bag.ValueStr(QString::fromUtf8(c.Name), QStringLiteral("x")), QString::fromUtf8(c.Result)) << c.Name;
        // Reads the state left by the ValueStr call just before it, so the two lines must stay in
        // this order.
        EXPECT_EQ(bag.HaveProperty(), c.Have) << c.Name;
    }
}

TEST(PropJSON, ValueIntAndValueDouble)
{
    TMemoryStream s(Stream({{1, QByteArray(R"({"12a":"12a","42":" 42 ","int":7,"whole":3.0,"half":3.5,"big":1e12,)"
                                            R"("null":null,"comma":"12,5","dot":"1.25","word":"abc","yes":true})")}}));
    TPropJSON bag;
    bag.LoadFromStream(s);

    struct IntCase {
        const char *Name;
        bool Found;
        int Value;
    };
    // Found tells whether the member exists, not whether it was usable. " 42 " is trimmed and 3.0
    // is taken as 3, but 12a, 3.5 and 1e12, which exceeds an int, give the default 5 and still
    // count as found.
    const IntCase ints[] = {{"12a", true, 5},  {"42", true, 42},   {"int", true, 7},  {"whole", true, 3},
                            {"half", true, 5}, {"big", true, 5},   {"null", true, 5}, {"missing", false, 5}};
    for (const IntCase &c : ints) {
        // Starts at -1 so that the default 5 is seen to be written even when the name is missing.
        int v = -1;
        EXPECT_EQ(bag.ValueInt(QString::fromUtf8(c.Name), v, 5), c.Found) << c.Name;
        EXPECT_EQ(v, c.Value) << c.Name;
    }

    struct DoubleCase {
        const char *Name;
        bool Found;
        double Value;
    };
    // Text is read with either a comma or a point; null and a missing name both give the default
    // -2 but differ in Found.
    const DoubleCase doubles[] = {{"comma", true, 12.5}, {"dot", true, 1.25}, {"half", true, 3.5},
                                  {"int", true, 7},      {"null", true, -2},  {"missing", false, -2}};
    for (const DoubleCase &c : doubles) {
        double v = 0;
        EXPECT_EQ(bag.ValueDouble(QString::fromUtf8(c.Name), v, -2), c.Found) << c.Name;
        EXPECT_EQ(v, c.Value) << c.Name;
    }
    double v = 0;
    // Text that is no number and a boolean throw here, whereas ValueInt falls back to its default
    // for unusable text.
    for (const char *name : {"word", "yes"})
        EXPECT_THROW(bag.ValueDouble(QString::fromUtf8(name), v, 0), EInvalid) << name;
}

TEST(PropJSON, FieldsAndChildren)
{
    TMemoryStream s(Stream({{1, QByteArray(R"({"list":[10,"b",null],"obj":{"x":1,"y":"z"},"s":"text"})")}}));
    TPropJSON bag;
    bag.LoadFromStream(s);

    EXPECT_EQ(bag.GetChildCount(QStringLiteral("missing")), 0);
    EXPECT_EQ(bag.GetChild(QStringLiteral("missing"), 0), nullptr);
    EXPECT_FALSE(bag.HaveProperty());
    // A member that is neither list nor object has no children, so its count is 0, as for a
    // missing name.
    EXPECT_EQ(bag.GetChildCount(QStringLiteral("s")), 0);
    EXPECT_EQ(bag.GetChildCount(QStringLiteral("list")), 3);
    EXPECT_EQ(bag.GetChildCount(QStringLiteral("obj")), 2);

    ASSERT_NE(bag.GetChild(QStringLiteral("list"), 1), nullptr);
    EXPECT_TRUE(bag.HaveProperty());
    EXPECT_EQ(*bag.GetChild(QStringLiteral("list"), 1), "b");
    // Members of an object are reached by their position, like elements of a list.
    EXPECT_EQ(*bag.GetChild(QStringLiteral("obj"), 1), "z");
    // The last valid index is 2; an index equal to the count or below zero gives null and clears
    // HaveProperty.
    EXPECT_EQ(bag.GetChild(QStringLiteral("list"), 3), nullptr);
    EXPECT_FALSE(bag.HaveProperty());
    EXPECT_EQ(bag.GetChild(QStringLiteral("list"), -1), nullptr);

    ASSERT_NE(bag.GetField(QStringLiteral("s")), nullptr);
    EXPECT_TRUE(bag.HaveProperty());
    EXPECT_EQ(bag.GetField(QStringLiteral("nope")), nullptr);
    EXPECT_FALSE(bag.HaveProperty());
    // A null name asks for the object itself, with its three members.
    const TJsonValue *whole = bag.GetField(QString());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->size(), 3u);
    EXPECT_FALSE(bag.HaveProperty()) << "the whole object leaves HaveProperty as it was";
}

TEST(PropJSON, BagOverAnotherDocumentsObject)
{
    TPropJSON doc;
    TPropJSON a, b;
    a.AddInt(QStringLiteral("n"), 1);
    b.AddInt(QStringLiteral("n"), 2);
    // Adding hands the object of a over to the document; a no longer owns it but remains a view of
    // that list entry.
    doc.AddToList(QStringLiteral("List"), a);
    doc.AddToList(QStringLiteral("List"), b);
    EXPECT_FALSE(a.OwnsObject());

    // A wrapper over the first child keeps working while the list grows and
    // the document gains fields around it.
    TPropJSON first(doc.GetChild(QStringLiteral("List"), 0));
    // Adds 100 entries and 100 fields, enough to make contiguous storage move its elements. The
    // views made earlier must still reach theirs.
    for (int i = 0; i < 100; ++i) {
        TPropJSON more;
        more.AddInt(QStringLiteral("n"), 100 + i);
        doc.AddToList(QStringLiteral("List"), more);
        doc.AddInt(QStringLiteral("f") + QString::number(i), i);
    }
    first.Add(QStringLiteral("name"), QStringLiteral("first"));
    // Both first and a are views of entry 0, so "name" and "via" end up beside "n" in one object,
    // which then has three members.
    a.Add(QStringLiteral("via"), QStringLiteral("a"));
    b.AddInt(QStringLiteral("n"), 20);
    EXPECT_EQ(doc.ValueStr(QStringLiteral("name"), QString(), doc.GetChild(QStringLiteral("List"), 0)), QStringLiteral("first"));
    EXPECT_EQ(doc.ValueStr(QStringLiteral("via"), QString(), doc.GetChild(QStringLiteral("List"), 0)), QStringLiteral("a"));
    EXPECT_EQ(doc.ValueStr(QStringLiteral("n"), QString(), doc.GetChild(QStringLiteral("List"), 1)), QStringLiteral("20"));
    // Two entries from the start and 100 from the loop.
    EXPECT_EQ(doc.GetChildCount(QStringLiteral("List")), 102);
    EXPECT_EQ(first.GetField(QString()), nullptr) << "the whole object of a bag it does not own: Properties()";
    EXPECT_EQ(first.Properties().size(), 3u);

    // A bag may be laid over a JSON null, which becomes an object once a member is added; over a
    // number the constructor throws instead.
    TJsonValue null;
    TPropJSON overNull(&null);
    overNull.AddInt(QStringLiteral("x"), 1);
    EXPECT_EQ(null.dump(), R"({"x":1})");
    TJsonValue number = 5;
    EXPECT_THROW(TPropJSON{&number}, std::invalid_argument);
}

TEST(PropJSON, AddToListCopiesWhatItMayNotMove)
{
    TPropJSON doc;
    doc.Add(QStringLiteral("text"), QStringLiteral("t"));
    TPropJSON other;
    other.AddInt(QStringLiteral("k"), 1);
    doc.AddToList(QStringLiteral("text"), other);
    EXPECT_TRUE(other.OwnsObject()) << "a field of another kind is left alone";
    EXPECT_EQ(doc.JsonText(), QByteArray(R"({"text":"t"})"));

    // The list field is created before the copy is taken, so the copy inside holds an empty "self"
    // list and the nesting ends there.
    doc.AddToList(QStringLiteral("self"), doc);
    EXPECT_EQ(doc.JsonText(), QByteArray(R"({"text":"t","self":[{"text":"t","self":[]}]})"));

    // A bag over part of a document is copied; so is a document that would
    // end up inside itself.
    TPropJSON part(doc.GetChild(QStringLiteral("self"), 0));
    // Since part is a view, target receives a copy, and the change made to part afterwards does
    // not show in it.
    TPropJSON target;
    target.AddToList(QStringLiteral("L"), part);
    part.Add(QStringLiteral("text"), QStringLiteral("changed"));
    EXPECT_EQ(target.JsonText(), QByteArray(R"({"L":[{"text":"t","self":[]}]})"));
    // Here doc would become a child of its own descendant. It is copied instead, so it still owns
    // its object and no cycle arises.
    part.AddToList(QStringLiteral("inner"), doc);
    EXPECT_TRUE(doc.OwnsObject());
    EXPECT_EQ(part.GetChildCount(QStringLiteral("inner")), 1);
}
