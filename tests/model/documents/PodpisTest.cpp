// Signature lines: the defaults of each printed-document kind, the stored
// form (tagged and older lines), partial blocks, the bound of 16 slots and
// copies.

#include "DocumentsTestSupport.h"
#include "TestSupport.h"
#include "UClassPodpisi.h"

#include <gtest/gtest.h>

namespace {

// The printed lines of a block in slot order: "slot:post", with "*" after a
// heading line.
QString Printed(const TCollPodpis &block)
{
    // Hidden lines are skipped but keep their number, so "0:...|2:..." means that slot 1 is not
    // printed. A printed heading with an empty post, like slot 2 of kind 4, comes out as "2:*".
    QStringList lines;
    for (int i = 0; i < block.Count(); ++i) {
        const TPodpis *line = block.Item(i);
        if (line->IsPrint)
            lines << QStringLiteral("%1:%2%3").arg(i).arg(line->Dolg[0], line->IsFreeString ? QStringLiteral("*") : QString());
    }
    return lines.join(QStringLiteral("|"));
}

// Builds one line in the tagged form: the 16-bit mark -2, then a property block whose only tag is
// 1. The caller chooses the payload, so it can also be too short.
QByteArray TaggedLine(const QByteArray &tag1)
{
    return I16(-2) + Block({{1, tag1}});
}

// Each text is written twice, for index 0 and index 1 of Dolg and then of Name. The two switch
// bytes come last, so a payload can end before them and still hold all the texts.
QByteArray LinePayload(const QString &post, const QString &name, bool print, bool heading)
{
    return Str(post) + Str(post) + Str(name) + Str(name) + Byte(print) + Byte(heading);
}

} // namespace

TEST(PodpisTest, DefaultsOfEachKind)
{
    // Kind -1 stands for Clear() without an argument, which must give the same printed lines as
    // kind 1.
    const std::pair<int, const char *> table[] = {
        {-1, "2:Главный инженер проекта|3:Смету составил"},
        {0, "0:Руководитель проектной организации|2:Главный инженер проекта|3:Смету составил"},
        {1, "2:Главный инженер проекта|3:Смету составил"},
        {4, "0:М.П.*|1:Руководитель организации-заказчика|2:*|3:М.П.*|"
            "4:Руководитель проектной организации-генерального проектировщика|5:Договорную цену составил"},
        {8, "0:Руководитель проектной организации|2:Главный инженер проекта|3:Эксперт"},
        {10, "0:ИСПОЛНИТЕЛЬ|1:ЗАКАЗЧИК"},
        {12, "0:Руководитель проектной организации|2:Главный инженер проекта|3:Эксперт"},
    };
    for (const auto &[kind, expected] : table) {
        TCollPodpis block;
        // Slot 7 is not printed for any kind in the table, so a name left behind here would not
        // show in Printed() and has to be checked directly.
        block.Item(7)->Name[0] = QStringLiteral("Петров");
        if (kind >= 0)
            block.Clear(kind);
        else
            block.Clear();
        EXPECT_EQ(block.Count(), 16);
        EXPECT_EQ(Printed(block), QString::fromUtf8(expected)) << kind;
        EXPECT_TRUE(block.Item(7)->Name[0].isEmpty()) << kind;
    }
    // Kind 10 empties the unused posts in both languages instead of only hiding them. Printed()
    // can't tell these two apart, hence the look at the texts themselves.
    TCollPodpis act;
    act.Clear(10);
    EXPECT_TRUE(act.Item(2)->Dolg[0].isEmpty());
    EXPECT_TRUE(act.Item(2)->Dolg[1].isEmpty());
    EXPECT_EQ(act.Item(0)->Dolg[1], QStringLiteral("ВИКОНАВЕЦЬ"));
    TCollPodpis fresh;
    EXPECT_EQ(fresh.Item(3)->Dolg[1], QStringLiteral("Кошторис склав"));
    // The slots are 0 to 15; an index outside that range gives a null pointer, so a caller with an
    // unchecked index must test the result.
    EXPECT_EQ(fresh.Item(16), nullptr);
    EXPECT_EQ(fresh.Item(-1), nullptr);
}

TEST(PodpisTest, StoredFormAndRoundTrip)
{
    // Kind 4 has printed, hidden and heading lines, so the round trip covers both values of both
    // switches.
    TCollPodpis block;
    block.Clear(4);
    block.Item(1)->Name[0] = QStringLiteral("Іванов І.І.");
    block.Item(1)->Name[1] = QStringLiteral("Іванов І.І.");
    const QByteArray saved = Saved(block);
    // Count, then per line the mark -2 and a block with one tag.
    EXPECT_EQ(saved.left(4), I32(16));
    // The 32-bit count fills bytes 0 to 3, which puts the mark of the first line at offset 4.
    EXPECT_EQ(saved.mid(4, 2), I16(-2));

    TCollPodpis copy;
    EXPECT_EQ(LoadBytes(copy, saved), saved.size());
    EXPECT_EQ(Saved(copy), saved);
    EXPECT_EQ(Printed(copy), Printed(block));
    EXPECT_EQ(copy.Item(1)->Name[0], QStringLiteral("Іванов І.І."));

    // One line written by hand: exactly the layout the reader expects.
    TCollPodpis one;
    LoadBytes(one, I32(1) + TaggedLine(LinePayload(QStringLiteral("Пост"), QStringLiteral("Имя"), true, true)));
    EXPECT_EQ(one.Count(), 1);
    // Saving gives back the same bytes with count 1: the block writes as many lines as it read,
    // not all 16 slots.
    EXPECT_EQ(Saved(one), I32(1) + TaggedLine(LinePayload(QStringLiteral("Пост"), QStringLiteral("Имя"), true, true)));
}

TEST(PodpisTest, ShorterStoredBlockFillsItsSlotsOnly)
{
    // The count and five lines are written by hand, because saving the whole block after Clear(10)
    // would write 16 lines.
    TCollPodpis stored;
    stored.Clear(10);
    TMemoryStream s;
    s.WriteInt32(5);
    for (int i = 0; i < 5; ++i)
        stored.Item(i)->SaveToStream(s);

    TCollPodpis block;
    // Slot 9 lies behind the five stored lines. Its text must survive the load, and Item(9) must
    // still reach it although Count() drops to 5.
    block.Item(9)->Dolg[0] = QStringLiteral("Слот 9");
    LoadBytes(block, s.Bytes());
    EXPECT_EQ(block.Count(), 5);
    EXPECT_EQ(Printed(block), QStringLiteral("0:ИСПОЛНИТЕЛЬ|1:ЗАКАЗЧИК"));
    EXPECT_EQ(block.Item(9)->Dolg[0], QStringLiteral("Слот 9"));
    EXPECT_EQ(block.Item(3)->Dolg[0], QString()); // the act's emptied post
    // The text in slot 9 does not appear in the saved bytes, since only the first Count() lines
    // are written.
    EXPECT_EQ(Saved(block), s.Bytes());

    // A copy takes the count and the slots of its source.
    TCollPodpis full;
    full.Item(12)->Dolg[0] = QStringLiteral("Слот 12");
    block.Assign(full);
    EXPECT_EQ(block.Count(), 16);
    EXPECT_EQ(block.Item(12)->Dolg[0], QStringLiteral("Слот 12"));
    EXPECT_EQ(Saved(block), Saved(full));
}

TEST(PodpisTest, OlderLinesAndBlankNames)
{
    // The older line: the texts and IsPrint, no mark, no heading switch.
    const QByteArray older = Str(QStringLiteral("Директор")) + Str(QStringLiteral("Директор")) +
                             Str(QStringLiteral("/__________________/")) + Str(QStringLiteral("___")) + Byte(1);
    // The mark -1 stands in place of the first text and means that it is empty. Only three texts
    // follow: the second post and the two names.
    const QByteArray emptyFirst = I16(-1) + Str(QString()) + Str(QStringLiteral("Сидоров")) + Str(QString()) + Byte(0);
    const QByteArray tagged = TaggedLine(LinePayload(QStringLiteral("Пост"), QStringLiteral("/__________________/"), true, true));
    TCollPodpis block;
    // Set beforehand to show that an older line, which has no heading switch, turns the switch off
    // instead of leaving it alone.
    block.Item(0)->IsFreeString = true;
    // The form is chosen for each line by how it begins, so one block may mix all three.
    LoadBytes(block, I32(3) + older + emptyFirst + tagged);
    EXPECT_EQ(block.Count(), 3);
    EXPECT_EQ(block.Item(0)->Dolg[0], QStringLiteral("Директор"));
    EXPECT_TRUE(block.Item(0)->Name[0].isEmpty()); // the blank signature line
    EXPECT_EQ(block.Item(0)->Name[1], QStringLiteral("___"));
    EXPECT_TRUE(block.Item(0)->IsPrint);
    EXPECT_FALSE(block.Item(0)->IsFreeString);
    EXPECT_TRUE(block.Item(1)->Dolg[0].isEmpty());
    EXPECT_EQ(block.Item(1)->Name[0], QStringLiteral("Сидоров"));
    EXPECT_TRUE(block.Item(2)->Name[0].isEmpty());
    EXPECT_TRUE(block.Item(2)->IsFreeString);
}

TEST(PodpisTest, TaggedLineWithoutItsSwitchesKeepsThem)
{
    TCollPodpis block;
    // Both switches are set before the load because a tag that ends after its four texts must
    // leave them as they were, unlike an older line.
    block.Item(0)->IsPrint = true;
    block.Item(0)->IsFreeString = true;
    const QByteArray texts = Str(QStringLiteral("П")) + Str(QStringLiteral("П")) + Str(QString()) + Str(QString());
    // Any mark below -1 starts a tagged line; unknown tags are read past.
    LoadBytes(block, I32(2) + TaggedLine(texts) + I16(-5) + Block({{7, Byte(9)}, {1, texts + Byte(1)}}));
    EXPECT_EQ(block.Item(0)->Dolg[0], QStringLiteral("П"));
    EXPECT_TRUE(block.Item(0)->IsPrint);
    EXPECT_TRUE(block.Item(0)->IsFreeString);
    // Tag 7 comes before tag 1 here, so the reader has to step over its payload to find the texts.
    // The payload of tag 1 ends after IsPrint, and IsFreeString keeps its default.
    EXPECT_EQ(block.Item(1)->Dolg[1], QStringLiteral("П"));
    EXPECT_TRUE(block.Item(1)->IsPrint);
    EXPECT_FALSE(block.Item(1)->IsFreeString);
}

TEST(PodpisTest, CountsAndShortLinesFromDamagedStores)
{
    // More lines than slots: the first 16 are taken, the rest read past.
    TMemoryStream s;
    s.WriteInt32(18);
    for (int i = 0; i < 18; ++i) {
        TPodpis line;
        line.Dolg[0] = QStringLiteral("Строка %1").arg(i);
        line.SaveToStream(s);
    }
    const QByteArray after = QByteArray("tail");
    TCollPodpis block;
    EXPECT_EQ(LoadBytes(block, s.Bytes() + after), s.Size());
    EXPECT_EQ(block.Count(), 16);
    EXPECT_EQ(block.Item(15)->Dolg[0], QStringLiteral("Строка 15"));
    EXPECT_EQ(Saved(block).left(4), I32(16));

    // Negative, huge and cut-short counts are read errors; lines read
    // before the break keep what was read.
    const QByteArray line0 = TaggedLine(LinePayload(QStringLiteral("Первая"), QString(), false, false));
    // In order: a negative count, a huge count with a single line behind it, two bytes where the
    // count needs four, and a second line that ends after one of its four texts.
    const QByteArray cases[] = {I32(-1), I32(0x7FFFFFFF) + line0, QByteArray("\x01\x00", 2),
                                I32(2) + line0 + I16(-2) + Prop(1, Str(QStringLiteral("Обрыв")))};
    for (const QByteArray &bytes : cases) {
        TCollPodpis damaged;
        EXPECT_THROW(LoadBytes(damaged, bytes), EReadError) << bytes.toHex().constData();
    }
    // The last case is the one with a complete first line before the break, so slot 0 must hold
    // that line after the exception.
    TCollPodpis partial;
    EXPECT_THROW(LoadBytes(partial, cases[3]), EReadError);
    EXPECT_EQ(partial.Item(0)->Dolg[0], QStringLiteral("Первая"));
}
