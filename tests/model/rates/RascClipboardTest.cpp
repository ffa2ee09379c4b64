// The clipboard layouts of estimate lines and normative records, and where
// pasted lines go.

#include "Streams.h"
#include "UClassCollRascenkaParent.h"
#include "UClassIBRascenkaParent.h"
#include "UClassRascenkaBase.h"
#include "UClassRascenkaRazdel.h"
#include "URascClipboard.h"
#include "URatesContext.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

namespace {

// Checks how estimate lines and normative records pass through clipboard streams, and where pasted
// lines end up. Three layouts are covered: lines with their kind, plain records with a length, and
// normative records whose state, kind and code stand before the body. The readers hand back newly
// built items or throw EClipboardRecord, and PlaceLines then moves the lines into the list chosen
// by a TLinePlace. Line, Section and Pasted build lines that belong to no list yet, and Names
// reads a list back for comparison.
class RascClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRatesContext(); }
    void TearDown() override { ResetRatesContext(); }

    static std::unique_ptr<TRascenkaParent> Line(const QString &name, TRascenkaClassType kind = tpBase)
    {
        std::unique_ptr<TRascenkaParent> line = CreateRascenka(kind, nullptr);
        line->NameUser = name;
        return line;
    }
    // A section holding lines of those names.
    static std::unique_ptr<TRascenkaParent> Section(const QString &name, const QStringList &lines)
    {
        std::unique_ptr<TRascenkaParent> s = Line(name, tpRazdel);
        for (const QString &n : lines)
            s->GetCollRasc()->Add(Line(n));
        return s;
    }
    static QStringList Names(TCollRascenkaParent &list)
    {
        QStringList out;
        for (int i = 0; i < list.Count(); ++i)
            out << list.GetItem(i)->NameUser;
        return out;
    }
    static std::vector<std::unique_ptr<TRascenkaParent>> Pasted(const QStringList &names)
    {
        std::vector<std::unique_ptr<TRascenkaParent>> out;
        // The first letter picks the type: SX becomes a section holding the line SX.1, while p
        // becomes a plain line. The match is case-sensitive, so s1 would be a plain line.
        for (const QString &n : names)
            out.push_back(n.startsWith(QLatin1Char('S')) ? Section(n, {n + QStringLiteral(".1")}) : Line(n));
        return out;
    }
};

TEST_F(RascClipboardTest, EstimateLinesRoundTripWithKindsAndSectionContents)
{
    std::unique_ptr<TRascenkaParent> base = Line(QStringLiteral("Расценка"));
    base->SetObosnov(QStringLiteral("П1-12-3"));
    std::unique_ptr<TRascenkaParent> note = Line(QStringLiteral("Примечание"), tpNote);
    std::unique_ptr<TRascenkaParent> section = Section(QStringLiteral("Раздел"), {QStringLiteral("a"), QStringLiteral("b")});
    std::unique_ptr<TRascenkaParent> calc = Line(QStringLiteral("Расчет"), tpCalc);

    TMemoryStream stream;
    WriteProjLines(stream, {base.get(), note.get(), section.get(), calc.get()});
    stream.Rewind();
    // Read by hand to pin the layout, a 32-bit count and then the kind byte of the first record. A
    // round trip alone would not notice if writer and reader changed together.
    EXPECT_EQ(stream.ReadInt32(), 4);
    EXPECT_EQ(stream.ReadByte(), tpBase);
    stream.Rewind();

    std::vector<std::unique_ptr<TRascenkaParent>> back = ReadProjLines(stream);
    ASSERT_EQ(back.size(), 4u);
    const TRascenkaClassType kinds[] = {tpBase, tpNote, tpRazdel, tpCalc};
    const QString names[] = {QStringLiteral("Расценка"), QStringLiteral("Примечание"), QStringLiteral("Раздел"),
                             QStringLiteral("Расчет")};
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i]->ClassType, kinds[i]);
        EXPECT_EQ(back[i]->NameUser, names[i]);
        // Lines come back without a collection; they get one only when they are placed.
        EXPECT_EQ(back[i]->ptrCollection, nullptr);
    }
    EXPECT_EQ(back[0]->GetObosnov(), base->GetObosnov());
    EXPECT_EQ(Names(*back[2]->GetCollRasc()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(stream.Remaining(), 0);
}

// Any bad record refuses the whole paste, however many good records stand
// before it.
TEST_F(RascClipboardTest, BadEstimateLineStreamsPasteNothing)
{
    std::unique_ptr<TRascenkaParent> good = Line(QStringLiteral("x"));
    TMemoryStream one;
    WriteProjLines(one, {good.get()});
    // Dropping the four bytes of the count leaves one record: the kind byte, a 32-bit length and
    // the body. The helpers below patch it at these offsets.
    const QByteArray record = one.Bytes().mid(4);

    // The good record is written first, so with a count of 2 the tail is read as the second record
    // and the failure comes after a line has already been read.
    auto build = [&](int32_t count, const QByteArray &tail) {
        TMemoryStream s;
        s.WriteInt32(count);
        s.WriteBytes(record);
        s.WriteBytes(tail);
        return s.Bytes();
    };
    auto withKind = [&](uint8_t kind) {
        QByteArray r = record;
        r[0] = static_cast<char>(kind);
        return r;
    };
    auto withLength = [&](int32_t length) {
        QByteArray r = record;
        // The length starts at offset 1, right after the kind byte, so it is copied bytewise and
        // not through an unaligned pointer.
        memcpy(r.data() + 1, &length, 4);
        return r;
    };
    // The cases fail at different points. A count of 1000 or a length of 100000 exceeds the
    // stream, whereas the record with length 3 fits into it and fails only when its cut body is
    // loaded.
    struct Case {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"count beyond the stream", build(1000, {})},
        {"negative count", build(-1, {})},
        {"second record cut short", build(2, record.left(record.size() - 3))},
        {"length beyond the stream", build(2, withLength(100000))},
        {"negative length", build(2, withLength(-5))},
        {"kind without a line class", build(2, withKind(2))},
        {"record that does not load", build(2, withLength(3) + QByteArray(3, '\xFF'))},
        {"empty stream", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream s(c.bytes);
        // Caught by hand because the text is checked as well: each kind of damage must give the
        // same message.
        try {
            ReadProjLines(s);
            ADD_FAILURE() << "no error";
        } catch (const EClipboardRecord &e) {
            EXPECT_EQ(QString::fromStdString(e.what()), PasteLineKindErrorText());
        }
    }
}

TEST_F(RascClipboardTest, SizedRecordsRoundTripAndRefuseBadLengths)
{
    std::unique_ptr<TRascenkaParent> a = Line(QStringLiteral("a"));
    std::unique_ptr<TRascenkaParent> b = Line(QStringLiteral("b"));
    TMemoryStream s;
    WriteSizedRecords(s, {a.get(), b.get()});
    s.Rewind();
    // The reader returns raw bodies without building lines. They carry no kind in front, so the
    // caller has to know which class to create before loading one.
    std::vector<QByteArray> records = ReadSizedRecords(s);
    ASSERT_EQ(records.size(), 2u);
    TMemoryStream body(records[1]);
    std::unique_ptr<TRascenkaParent> back = CreateRascenka(tpBase, nullptr);
    back->LoadFromStream(body);
    EXPECT_EQ(back->NameUser, QStringLiteral("b"));

    QByteArray cut = s.Bytes();
    // One byte less makes the last length larger than what is left, and the call throws even
    // though the first record is whole.
    cut.chop(1);
    TMemoryStream bad(cut);
    EXPECT_THROW(ReadSizedRecords(bad), EClipboardRecord);
}

TEST_F(RascClipboardTest, NormativeRecordsAsTheNormativeWindowWritesThem)
{
    TIBRascenkaUa record;
    record.setObosnov(QStringLiteral("П1-12-3"));
    record.SetName(1, QStringLiteral("Розробка"));
    record.A = 12.5;
    TMemoryStream body;
    record.SaveToStreamV7(body, true);

    TMemoryStream s;
    // Holds the place of the count, which is overwritten with 2 after the records are written.
    // Both rewinds are needed, one to reach the count and one to read from the start.
    s.WriteInt32(0);
    for (int i = 0; i < 2; ++i) {
        // The header stands outside the body: state, state comment, kind and code, followed by the
        // body's length and bytes.
        s.WriteInt32(2);
        StrToStream(s, QStringLiteral("Отменена"));
        s.WriteInt32(7);
        StrToStream(s, record.getObosnov());
        s.WriteInt32(static_cast<int32_t>(body.Size()));
        s.WriteBytes(body.Bytes());
    }
    s.Rewind();
    s.WriteInt32(2);
    s.Rewind();

    std::vector<TClipRascRecord> items = ReadClipRascRecords(s);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].Kind, 7);
    EXPECT_EQ(items[1].StateComment, QStringLiteral("Отменена"));
    TIBRascenkaUa back;
    LoadClipRascRecord(items[1], back);
    EXPECT_EQ(back.getObosnov(), record.getObosnov());
    EXPECT_EQ(back.GetName(1), QStringLiteral("Розробка"));
    EXPECT_DOUBLE_EQ(back.A, 12.5);
    // The kind and the state come from the header, since the saved record never had them set: 7
    // goes to CT and 2 to State.
    EXPECT_EQ(back.CT, 7);
    EXPECT_EQ(static_cast<int>(back.State), 2);
    EXPECT_EQ(back.State_Comment, QStringLiteral("Отменена"));

    // The second record's body one byte short of its length.
    QByteArray cut = s.Bytes();
    cut.chop(1);
    TMemoryStream bad(cut);
    EXPECT_THROW(ReadClipRascRecords(bad), EClipboardRecord);
    // A body that does not decipher.
    TClipRascRecord garbage = items[0];
    garbage.Body = QByteArray("\x01\x02\x03", 3);
    TIBRascenkaUa other;
    EXPECT_THROW(LoadClipRascRecord(garbage, other), EClipboardRecord);
}

// Where pasted lines go, by what is focused. The estimate: 1, S (s1, s2, s3), 2.
TEST_F(RascClipboardTest, PlacementByFocus)
{
    // The last case has the same focus as the second, but the pasted section SX goes to the end of
    // the estimate, because a section may not be nested.
    struct Case {
        const char *what;
        int focus; // 0 none, 1 the line s2, 2 the section (Yes), 3 the section (No)
        QStringList pasted;
        QStringList top;
        QStringList inSection;
    } cases[] = {
        {"nothing focused appends to the estimate", 0, {"p", "q"}, {"1", "S", "2", "p", "q"}, {"s1", "s2", "s3"}},
        {"a line of a section takes them after it", 1, {"p", "q"}, {"1", "S", "2"}, {"s1", "s2", "p", "q", "s3"}},
        {"section, Yes: the end of its own list", 2, {"p", "q"}, {"1", "S", "2"}, {"s1", "s2", "s3", "p", "q"}},
        {"section, No: right after the section", 3, {"p", "q"}, {"1", "S", "p", "q", "2"}, {"s1", "s2", "s3"}},
        {"a section never goes into a section", 1, {"SX"}, {"1", "S", "2", "SX"}, {"s1", "s2", "s3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TCollRascenkaParent estimate;
        estimate.Add(Line(QStringLiteral("1")));
        estimate.Add(Section(QStringLiteral("S"), {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")}));
        estimate.Add(Line(QStringLiteral("2")));
        TRascenkaParent *section = estimate.GetItem(1);
        TCollRascenkaParent *own = section->GetCollRasc();

        // The fields are the target list, the line to insert after, and the whole estimate, where
        // sections go if the target lies inside a section. Without an anchor the lines are
        // appended. For focus 2 the anchor is the section itself, which is not in its own list, so
        // the lines go to the end of that list; for focus 3 the same anchor is in the estimate, so
        // they follow it.
        TLinePlace place{&estimate, nullptr, &estimate};
        if (c.focus == 1)
            place = {own, own->GetItem(1), &estimate};
        else if (c.focus == 2)
            place = {own, section, &estimate};
        else if (c.focus == 3)
            place = {&estimate, section, &estimate};

        // The lines are handed over to the lists, and the returned pointer is the last one pasted,
        // borrowed from its list.
        TRascenkaParent *last = PlaceLines(Pasted(c.pasted), place);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->NameUser, c.pasted.last());
        EXPECT_EQ(Names(estimate), c.top);
        EXPECT_EQ(Names(*own), c.inSection);
    }
}

} // namespace
