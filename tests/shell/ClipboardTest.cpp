// The program's own clipboard: formats, stores and the removal of one rate.

#include "TestSupport.h"
#include "UQVClipboard.h"
#include "Win1251.h"

#include <gtest/gtest.h>

namespace {

// Low byte first, as the payloads store numbers: 3 gives 03 00 00 00. The cast to unsigned keeps
// the shifts well defined for negative values.
QByteArray I32(int32_t v)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out += char((uint32_t(v) >> (8 * i)) & 0xFF);
    return out;
}

// The 16-bit length counts Windows-1251 bytes, low byte first, so "П1-1-1" starts with 06 00
// although its UTF-8 form is longer.
QByteArray Str(const QString &text)
{
    const QByteArray b = ToWin1251(text);
    return QByteArray(1, char(b.size() & 0xFF)) + QByteArray(1, char(b.size() >> 8)) + b;
}

// One rate as the normative base window puts it: state, state comment,
// kind, short code, record length and record.
QByteArray Item(int state, const QString &comment, int ct, const QString &code, const QByteArray &record)
{
    return I32(state) + Str(comment) + I32(ct) + Str(code) + I32(int32_t(record.size())) + record;
}

TEST(Clipboard, FormatsAreRegisteredInOrder)
{
    TQVCLipboard &c = ClipBoardSP();
    // The clipboard is shared by the whole process, so other code may have added formats behind
    // the first fifteen.
    ASSERT_GE(c.Count(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(c.FormatName(i), ClipboardFormatNames[i]);
    // Registering a known name returns its existing number and adds nothing.
    EXPECT_EQ(c.RegisterC(QStringLiteral("SMETABASE")), cbSmetaBase);
    EXPECT_EQ(c.RegisterC(QStringLiteral("RASCOBSERVEBASE")), cbRascObsBase);
    EXPECT_EQ(c.RegisterC(QStringLiteral("SIGNS")), cbSigns);

    TQVCLipboard own;
    for (const QString &name : ClipboardFormatNames)
        own.RegisterC(name);
    // Fifteen names fill 0 to 14. The lower-case spelling is therefore a new format and gets 15,
    // and the next new name gets 16.
    EXPECT_EQ(own.RegisterC(QStringLiteral("SMETABASE")), 5);
    EXPECT_EQ(own.RegisterC(QStringLiteral("smetabase")), 15); // names compared with case
    EXPECT_EQ(own.RegisterC(QStringLiteral("NEW")), 16);
    // A registered format without data does not count as present.
    EXPECT_FALSE(own.HasFormat(16));
}

TEST(Clipboard, StoresAreCopiedAndEmptied)
{
    TQVCLipboard c;
    for (const QString &name : ClipboardFormatNames)
        c.RegisterC(name);
    EXPECT_EQ(c.GetAsHandle(cbProj), nullptr);
    TMemoryStream *stream = nullptr;
    const QStringList *list1 = nullptr;
    const QStringList *list2 = nullptr;
    c.GetAsHandle(cbProj, stream, list1, list2);
    EXPECT_EQ(stream, nullptr);
    EXPECT_FALSE(c.GetCommentsAsHandle(cbProj, list1, list2));

    TMemoryStream payload(QByteArray("project bytes"));
    // A position in the middle shows that the whole stream is copied, not just the part from there
    // on.
    payload.SetPosition(5);
    const QStringList comments{QStringLiteral("a"), QStringLiteral("b")};
    c.SetAsHandle(cbProj, payload, &comments, nullptr);
    ASSERT_TRUE(c.HasFormat(cbProj));
    EXPECT_EQ(c.GetAsHandle(cbProj)->Bytes(), QByteArray("project bytes")); // from the start
    QString text1, text2;
    EXPECT_NE(c.GetAsHandle(cbProj, text1, text2), nullptr);
    EXPECT_EQ(text1, QStringLiteral("a\nb"));
    EXPECT_EQ(text2, QString());
    ASSERT_TRUE(c.GetCommentsAsHandle(cbProj, list1, list2));
    EXPECT_EQ(*list1, comments);
    // The list passed as null comes back as an empty list, not as a null pointer.
    EXPECT_TRUE(list2->isEmpty());

    // Out of range: nothing anywhere.
    c.SetAsHandleEx(99, payload, QStringLiteral("x"), QStringLiteral("y"));
    c.SetAsHandleEx(-1, payload, QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_FALSE(c.HasFormat(99));
    EXPECT_FALSE(c.HasFormat(-1));

    c.CopyPlusStr = {QStringLiteral("П1-1-1 Изыскания"), QStringLiteral("П1-1-2 Съёмка")};
    EXPECT_EQ(c.GetHintText(), QStringLiteral("П1-1-1 Изыскания\nП1-1-2 Съёмка"));
    c.Clear(-1); // only the copy-plus list
    EXPECT_TRUE(c.GetHintText().isEmpty());
    EXPECT_TRUE(c.HasFormat(cbProj));

    c.SetAsHandleEx(cbKoeff, payload, QString(), QString());
    c.Clear(cbProj);
    EXPECT_EQ(c.GetAsHandle(cbProj), nullptr);
    EXPECT_TRUE(c.HasFormat(cbKoeff));
    c.Clear();
    EXPECT_FALSE(c.HasFormat(cbKoeff));
    // The pointer still refers to a list from an earlier call. Only after this reset does null
    // prove that a cleared store hands out no list.
    list1 = nullptr;
    c.GetAsHandle(cbKoeff, stream, list1, list2);
    EXPECT_EQ(list1, nullptr);
}

// A payload is a count followed by items of varying length, so removing one means walking the
// length fields of those before it, lowering the count and dropping the same index from both text
// lists.
TEST(Clipboard, DeletingOneRateKeepsTheOthersByteForByte)
{
    TQVCLipboard c;
    for (const QString &name : ClipboardFormatNames)
        c.RegisterC(name);
    // The three items differ in comment, code and record length, down to an empty comment and an
    // empty record, so a wrongly measured item would shift the bytes that follow.
    const QByteArray a = Item(0, QString(), 1, QStringLiteral("П1-1-1"), QByteArray("\x01\x02\x03", 3));
    const QByteArray b = Item(1, QStringLiteral("<b>исключена</b>"), 1, QStringLiteral("П1-1-2"), QByteArray(40, 'b'));
    const QByteArray d = Item(2, QStringLiteral("частично"), 7, QStringLiteral("2024/П1-1-3"), QByteArray());
    TMemoryStream payload(I32(3) + a + b + d);
    const QStringList codes{QStringLiteral("П1-1-1"), QStringLiteral("П1-1-2"), QStringLiteral("2024/П1-1-3")};
    const QStringList names{QStringLiteral("Первая"), QStringLiteral("Вторая"), QStringLiteral("Третья")};
    for (int format : {cbRascBase, cbRascObsBase, cbRascNestandCHM}) {
        c.SetAsHandle(format, payload, &codes, &names);
        // Valid indexes are 0 to 2; those outside change nothing.
        c.DeleteByIndex(format, 3);  // beyond the items
        c.DeleteByIndex(format, -1);
        EXPECT_EQ(c.GetAsHandle(format)->Bytes(), payload.Bytes());
        c.DeleteByIndex(format, 1);
        EXPECT_EQ(c.GetAsHandle(format)->Bytes(), I32(2) + a + d) << format;
        const QStringList *list1 = nullptr;
        const QStringList *list2 = nullptr;
        ASSERT_TRUE(c.GetCommentsAsHandle(format, list1, list2));
        EXPECT_EQ(*list1, (QStringList{codes[0], codes[2]}));
        EXPECT_EQ(*list2, (QStringList{names[0], names[2]}));
        // Two items are left, so the second goes before the first. The emptied payload remains in
        // the store as a bare zero count.
        c.DeleteByIndex(format, 1);
        c.DeleteByIndex(format, 0);
        EXPECT_EQ(c.GetAsHandle(format)->Bytes(), I32(0));
    }

    // Other formats are left as they are.
    c.SetAsHandle(cbRascBaseSend, payload, &codes, &names);
    // The index is valid and the payload well formed, so only the format keeps the item from being
    // removed.
    c.DeleteByIndex(cbRascBaseSend, 0);
    EXPECT_EQ(c.GetAsHandle(cbRascBaseSend)->Bytes(), payload.Bytes());

    // A payload that breaks off stays as it is.
    TMemoryStream broken(I32(2) + a + b.left(10));
    c.SetAsHandle(cbRascBase, broken, &codes, &names);
    c.DeleteByIndex(cbRascBase, 0);
    EXPECT_EQ(c.GetAsHandle(cbRascBase)->Bytes(), broken.Bytes());
}

} // namespace
