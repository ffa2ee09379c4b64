#include "TestSupport.h"
#include "UtilParallel.h"
#include "UtilSaveStream.h"

#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

namespace {

// A small persistent object with the usual save/load pair.
struct Sample {
    int32_t Count = 0;
    double Value = 0;
    QString Name;

    void SaveToStream(TStream &s) const
    {
        TPropertyWriter w(s);
        w.PutInt32(1, Count);
        w.PutDouble(2, Value);
        w.PutStr(3, Name);
        w.End();
    }
    void LoadFromStream(TStream &s)
    {
        TMemoryStream p;
        for (uint16_t code; (code = GetPropertyS(s, p)) != END_OF_PROPERTY;) {
            switch (code) {
            case 1: Count = p.ReadInt32(); break;
            case 2: Value = p.ReadDouble(); break;
            case 3: Name = StrFromStream(p); break;
            default: break;
            }
        }
    }
};

} // namespace

TEST(PropertyStream, ObjectWithoutPropertiesIsTheEndMarker)
{
    TMemoryStream s;
    TPropertyWriter(s).End();
    EXPECT_EQ(s.Bytes(), Hex("FF FF"));
}

TEST(PropertyStream, RecordLayout)
{
    TMemoryStream s;
    Sample obj{7, 1.5, QStringLiteral("AБ")};
    obj.SaveToStream(s);
    EXPECT_EQ(s.Bytes(), Hex("0100 04000000 07000000"
                             "0200 08000000 000000000000F83F"
                             "0300 04000000 0200 41C1"
                             "FFFF"));
    s.Rewind();
    Sample back;
    back.LoadFromStream(s);
    EXPECT_EQ(back.Count, 7);
    EXPECT_EQ(back.Value, 1.5);
    EXPECT_EQ(back.Name, QStringLiteral("AБ"));
    EXPECT_EQ(s.Remaining(), 0);
}

// A payload written straight into the destination gives the bytes of one
// written through the scratch stream: empty, nested, after other records, and
// into a file as into memory.
TEST(PropertyStream, DirectPayloadsAreTheSameBytes)
{
    const Sample inner{7, 1.5, QStringLiteral("AБ")};
    const auto write = [&](TStream &dest, bool direct) {
        TPropertyWriter w(dest);
        w.PutInt32(1, 42);
        const auto payload = [&](TStream &p) {
            p.WriteInt32(2);
            inner.SaveToStream(p);
            inner.SaveToStream(p);
        };
        const auto empty = [](TStream &) {};
        if (direct) {
            w.PutDirect(2, payload);
            w.PutDirect(3, empty);
            w.PutDirect(4, [&](TStream &p) { TPropertyWriter(p).PutDirect(5, payload); });
        } else {
            payload(w.Payload());
            w.Put(2);
            w.Put(3);
            TPropertyWriter nested(w.Payload());
            payload(nested.Payload());
            nested.Put(5);
            w.Put(4);
        }
        w.End();
    };
    TMemoryStream copied, direct;
    write(copied, false);
    write(direct, true);
    EXPECT_EQ(direct.Bytes(), copied.Bytes());
    EXPECT_EQ(direct.Position(), direct.Size());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("direct.bin"));
    {
        TFileStream f(file, TFileStream::fmCreate);
        write(f, true);
        f.Commit();
    }
    TMemoryStream fromFile;
    fromFile.LoadFromFile(file);
    EXPECT_EQ(fromFile.Bytes(), copied.Bytes());
}

// Writers take the scratch room that earlier writers of their thread left:
// a writer after one that put a long property, a payload whose bytes the
// caller kept, writers nested in each other and writers on many threads at
// once each put their own bytes and nothing else.
TEST(PropertyStream, WritersPutOnlyTheirOwnBytes)
{
    QByteArray kept;
    {
        TMemoryStream s;
        TPropertyWriter w(s);
        w.Payload().WriteBytes(QByteArray(1000, 'x'));
        kept = w.Payload().Bytes();
        w.Put(1);
        w.PutInt32(2, 7);
        w.End();
        EXPECT_EQ(s.Bytes(), Hex("0100 E8030000") + QByteArray(1000, 'x') + Hex("0200 04000000 07000000 FFFF"));
    }
    EXPECT_EQ(kept, QByteArray(1000, 'x'));

    TMemoryStream s;
    TPropertyWriter outer(s);
    for (int i = 0; i < 20; ++i) {
        TPropertyWriter inner(outer.Payload());
        TPropertyWriter innermost(inner.Payload());
        innermost.PutStr(3, QStringLiteral("AБ"));
        innermost.End();
        inner.Put(4);
        inner.End();
    }
    outer.Put(5);
    outer.End();
    const QByteArray inner = Hex("0400 0C000000 0300 04000000 0200 41C1 FFFF FFFF");
    EXPECT_EQ(s.Bytes(), Hex("0500 90010000") + inner.repeated(20) + Hex("FFFF"));

    const Sample sample{7, 1.5, QStringLiteral("AБ")};
    TMemoryStream one;
    sample.SaveToStream(one);
    std::vector<int> same(64, 0);
    ParallelFor(same.size(),
                [&](size_t i) {
                    for (int n = 0; n < 50; ++n) {
                        TMemoryStream t;
                        sample.SaveToStream(t);
                        same[i] += t.Bytes() == one.Bytes();
                    }
                },
                8);
    EXPECT_EQ(same, std::vector<int>(64, 50));
}

// Payloads written in place give the bytes of payloads written apart:
// after other bytes, empty, with writers of either kind nested in them,
// through PutDirect, with a payload that no Put took, and when the writer
// is left without End (as when a write fails). Where they cannot go in
// place (into a file, or over a memory stream's middle) they go apart.
TEST(PropertyStream, PayloadsInPlaceAreTheSameBytes)
{
    using TPayloads = TPropertyWriter::TPayloads;
    const Sample inner{7, 1.5, QStringLiteral("AБ")};
    const auto write = [&](TStream &dest, TPayloads payloads, bool end) {
        dest.WriteInt32(0x11223344);
        TPropertyWriter w(dest, payloads);
        TMemoryStream &p = w.Payload();
        w.PutInt32(1, 42);
        w.Put(2);
        StrToStream(p, QStringLiteral("Ї"));
        inner.SaveToStream(p);
        {
            TPropertyWriter nested(p, payloads);
            nested.PutStr(1, QStringLiteral("x"));
            inner.SaveToStream(nested.Payload());
            nested.Put(2);
            nested.End();
        }
        w.Put(3);
        w.PutDirect(4, [&](TStream &s) { inner.SaveToStream(s); });
        w.PutStr(5, QString());
        p.WriteInt32(-1); // put by nobody
        if (end)
            w.End();
    };
    for (const bool end : {true, false}) {
        TMemoryStream apart, inPlace;
        write(apart, TPayloads::Apart, end);
        write(inPlace, TPayloads::InPlace, end);
        EXPECT_EQ(inPlace.Bytes(), apart.Bytes()) << "end " << end;
        EXPECT_EQ(inPlace.Position(), inPlace.Size());
        if (end) {
            inPlace.SetPosition(4);
            std::vector<uint16_t> codes;
            TMemoryStream p;
            for (uint16_t code; (code = GetPropertyS(inPlace, p)) != END_OF_PROPERTY;)
                codes.push_back(code);
            EXPECT_EQ(codes, (std::vector<uint16_t>{1, 2, 3, 4, 5}));
            EXPECT_EQ(inPlace.Remaining(), 0);
        }
    }

    TMemoryStream apart;
    write(apart, TPayloads::Apart, true);
    TMemoryStream over(QByteArray(apart.Size() + 10, 'z'));
    write(over, TPayloads::InPlace, true);
    EXPECT_EQ(over.Bytes().left(apart.Size()), apart.Bytes());
    EXPECT_EQ(over.Bytes().mid(apart.Size()), QByteArray(10, 'z'));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("inplace.bin"));
    {
        TFileStream f(file, TFileStream::fmCreate);
        write(f, TPayloads::InPlace, true);
        f.Commit();
    }
    TMemoryStream fromFile;
    fromFile.LoadFromFile(file);
    EXPECT_EQ(fromFile.Bytes(), apart.Bytes());
}

TEST(PropertyStream, EmptyAndNegativeLengthsGiveEmptyPayloads)
{
    TMemoryStream s(Hex("0500 00000000  0600 FBFFFFFF  0700 01000000 2A  FFFF"));
    TMemoryStream p;
    EXPECT_EQ(GetPropertyS(s, p), 5);
    EXPECT_EQ(p.Size(), 0);
    EXPECT_EQ(GetPropertyS(s, p), 6);
    EXPECT_EQ(p.Size(), 0);
    EXPECT_EQ(s.Position(), 12); // right behind the length field
    EXPECT_EQ(GetPropertyS(s, p), 7);
    EXPECT_EQ(p.Position(), 0);
    EXPECT_EQ(p.ReadByte(), 0x2A);
    EXPECT_EQ(GetPropertyS(s, p), END_OF_PROPERTY);
}

TEST(PropertyStream, UnknownCodesArePassedOver)
{
    TMemoryStream s(Hex("0100 04000000 07000000"
                        "6300 03000000 AABBCC"
                        "0300 03000000 0100 5A"
                        "FFFF"));
    Sample obj;
    obj.LoadFromStream(s);
    EXPECT_EQ(obj.Count, 7);
    EXPECT_EQ(obj.Name, QStringLiteral("Z"));
}

TEST(PropertyStream, ShortStreamsFailWithReadError)
{
    const char *cases[] = {
        "0100",                   // code, then nothing
        "0100 04000000 0700",     // payload cut short
        "01",                     // half a code
        "0100 04000000 07000000", // no end marker
        "0100 FFFFFF7F 00",       // length far past the end
    };
    for (const char *c : cases) {
        TMemoryStream s(Hex(c));
        Sample obj;
        EXPECT_THROW(obj.LoadFromStream(s), EReadError) << c;
    }
    try {
        TMemoryStream s(Hex("0100"));
        Sample().LoadFromStream(s);
        FAIL() << "a short stream was read";
    } catch (const EReadError &e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
}

TEST(PropertyStream, SetPropertyLeavesSourceRewound)
{
    TMemoryStream src(Hex("010203"));
    src.SetPosition(3);
    TMemoryStream dst;
    SetPropertyS(src, dst, 0x1234);
    EXPECT_EQ(dst.Bytes(), Hex("3412 03000000 010203"));
    EXPECT_EQ(src.Position(), 0);
    EXPECT_EQ(src.Size(), 3);
}

TEST(PropertyStream, Strings)
{
    TMemoryStream s;
    StrToStream(s, QString());
    StrToStream(s, QStringLiteral("AБ"));
    EXPECT_EQ(s.Bytes(), Hex("0000 0200 41C1"));
    s.Rewind();
    EXPECT_EQ(StrFromStream(s), QString());
    EXPECT_EQ(StrFromStream(s), QStringLiteral("AБ"));

    TMemoryStream negative(Hex("FEFF 4141"));
    EXPECT_THROW(StrFromStream(negative), EReadError);
    TMemoryStream cut(Hex("0500 4141"));
    EXPECT_THROW(StrFromStream(cut), EReadError);
}

TEST(PropertyStream, TooLongOrUnencodableTextIsRefused)
{
    TMemoryStream s;
    EXPECT_NO_THROW(StrToStream(s, QString(32767, QChar('x'))));
    const int64_t before = s.Size();
    EXPECT_THROW(StrToStream(s, QString(32768, QChar('x'))), EWriteError);
    EXPECT_THROW(StrToStream(s, QStringLiteral("日")), std::runtime_error);
    EXPECT_EQ(s.Size(), before); // nothing half-written
}

TEST(PropertyStream, StringLists)
{
    TMemoryStream s;
    StringListToStream(s, {QStringLiteral("a"), QString(), QStringLiteral("Ї")});
    EXPECT_EQ(s.Bytes(), Hex("03000000 0100 61 0000 0100 AF"));
    s.Rewind();
    QStringList list{QStringLiteral("old")};
    StringListFromStream(s, list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("Ї")}));

    TMemoryStream shortCount(Hex("0300"));
    StringListFromStream(shortCount, list);
    EXPECT_TRUE(list.isEmpty());

    TMemoryStream hugeCount(Hex("FFFFFF7F 0000"));
    EXPECT_THROW(StringListFromStream(hugeCount, list), EReadError);
}

TEST(PropertyStream, StreamAsText)
{
    TMemoryStream s(Hex("00 20 41 1F"));
    QString text;
    StreamToStringXML(s, text);
    EXPECT_EQ(text, QString::fromUtf16(u"\x20\x21\x20\x20\x41\x20\x40"));
    EXPECT_EQ(s.Position(), s.Size());

    TMemoryStream back;
    StreamFromStringXML(text, back);
    EXPECT_EQ(back.Bytes(), Hex("00 20 41 1F"));
    EXPECT_EQ(back.Position(), back.Size());

    StreamFromStringXML(QStringLiteral("A "), back);
    EXPECT_EQ(back.Bytes(), Hex("41"));

    // Every byte value survives the round trip.
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    TMemoryStream full(all);
    StreamToStringXML(full, text);
    for (QChar ch : text)
        EXPECT_GE(ch.unicode(), 32);
    StreamFromStringXML(text, back);
    EXPECT_EQ(back.Bytes(), all);
}

// Writes grow the stream's array in place; an array it shares with another
// owner is copied first, and the bytes stay terminated for callers that
// hand them on as text.
TEST(MemoryStream, WritesGrowOnlyItsOwnBytes)
{
    QByteArray shared("abc");
    shared.reserve(64);
    const QByteArray other = shared; // a second owner of the same block
    TMemoryStream s(shared);
    s.SetPosition(3);
    s.WriteBuffer("de", 2);
    s.WriteByte('f');
    EXPECT_EQ(s.Bytes(), QByteArray("abcdef"));
    EXPECT_EQ(other, QByteArray("abc"));
    EXPECT_EQ(shared, QByteArray("abc"));

    TMemoryStream grown;
    grown.Bytes().reserve(4);
    for (int i = 0; i < 1000; ++i) {
        grown.WriteInt32(i);
        ASSERT_EQ(grown.Size(), 4 * (i + 1));
        ASSERT_EQ(grown.Bytes().constData()[grown.Size()], '\0');
    }
    grown.Rewind();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(grown.ReadInt32(), i);

    // Written over its middle, a stream keeps its size.
    grown.SetPosition(8);
    grown.WriteInt32(-1);
    EXPECT_EQ(grown.Size(), 4000);
}
