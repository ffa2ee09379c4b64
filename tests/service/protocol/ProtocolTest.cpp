// The wire, byte for byte: framing, the logon record, the server-information
// block and the two sealing layers.
#include "ULogonRecord.h"
#include "UProtocol.h"
#include "UServerInfoBlock.h"
#include "USocket.h"
#include "Streams.h"
#include "TestSupport.h"
#include "Util.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

#include <gtest/gtest.h>

namespace {

// A frame is a four-byte length, high byte first, followed by the payload. An empty payload still
// sends its length.
TEST(ProtocolGolden, Framing)
{
    EXPECT_EQ(FrameBytes(QByteArray("abc")), Hex("00 00 00 03 61 62 63"));
    EXPECT_EQ(FrameBytes(QByteArray()), Hex("00 00 00 00"));
    // The mask leaves 0x104, or 260 bytes, so two different length bytes are in use and a swapped
    // order would show.
    EXPECT_EQ(FrameBytes(QByteArray(0x01020304 & 0x1FF, 'x')).left(4), Hex("00 00 01 04"));
}

TEST(ProtocolGolden, MessageHeaderAndOptionalStrings)
{
    TMemoryStream s;
    WriteMessageHeader(s, CallSig, cmdPing, QStringLiteral("AB"));
    // Two signature bytes and one command byte come first, then the text behind a 16-bit length,
    // low byte first: 02 00 for "AB".
    EXPECT_EQ(s.Bytes(), Hex("BB 45 90 02 00 41 42"));

    // Trailing strings count only when more than the padding follows.
    TMemoryStream padded(Hex("02 00 41 42 00 00 00 00"));
    EXPECT_EQ(ReadOptionalStr(padded), QStringLiteral("AB"));
    // Four zero bytes remain here. They must be taken as cipher padding, not as two empty strings.
    EXPECT_EQ(ReadOptionalStr(padded), QString());
    TMemoryStream four(Hex("00 00 00 00"));
    EXPECT_EQ(ReadOptionalStr(four), QString());
    TMemoryStream eight(Hex("01 00 5A 00 00 00 00 00"));
    // All eight bytes remain and the limit is eight, so nothing counts as present. The refusal
    // must not move the position, because the next call reads "Z" from the same place with a limit
    // of four.
    EXPECT_EQ(ReadOptionalStr(eight, 8), QString());
    EXPECT_EQ(ReadOptionalStr(eight, 4), QStringLiteral("Z"));
}

// The logon record of a workstation's request, laid out by hand.
QByteArray ExpectedLogonRequest()
{
    // The record starts as zeros, so the comparison also proves that fields nobody set stay zero.
    QByteArray b(TLogonRecord::Size, '\0');
    const auto put = [&](int offset, const QByteArray &bytes) { b.replace(offset, bytes.size(), bytes); };
    put(8, QByteArray("PC-7[10.0.0.5:41001]"));
    // "15 апреля 2019г." in Windows-1251.
    put(73, Hex("31 35 20 E0 EF F0 E5 EB FF 20 32 30 31 39 E3 2E"));
    // 41001 is 0xA029, stored low byte first.
    put(1246, Hex("29 A0 00 00"));
    put(1250, QByteArray("10.0.0.5"));
    return b;
}

// One record is filled as the request and then completed as the reply, so the second half also
// shows that setting new fields leaves the earlier ones in place. The name, port and address read
// back at the end were set only in the first half.
TEST(ProtocolGolden, LogonRecord)
{
    TLogonRecord r;
    r.SetText(TLogonRecord::fName, QStringLiteral("PC-7[10.0.0.5:41001]"));
    r.SetText(TLogonRecord::fStamp, ClientStamp);
    r.SetInt32(TLogonRecord::oListenerPort, 41001);
    r.SetText(TLogonRecord::fIP, QStringLiteral("10.0.0.5"));
    // Compared as hex text so that a failure prints readable bytes.
    EXPECT_EQ(r.Bytes().toHex().toStdString(), ExpectedLogonRequest().toHex().toStdString());

    // The service's fields of the reply land at their offsets.
    r.SetText(TLogonRecord::fStamp, ServiceStamp);
    r.SetText(TLogonRecord::fDatabasePath, QStringLiteral("/var/lib/borvina/ServerInfo2.gdb"));
    r.SetText(TLogonRecord::fPassword, QStringLiteral("pw"));
    r.SetText(TLogonRecord::fUserName, QStringLiteral("SYSDBA"));
    r.SetInt32(TLogonRecord::oFirebirdPort, 3050);
    const QByteArray b = r.Bytes();
    // "14 февраля 2006г.", zero-terminated over the longer client stamp.
    EXPECT_EQ(b.mid(73, 18), Hex("31 34 20 F4 E5 E2 F0 E0 EB FF 20 32 30 30 36 E3 2E 00"));
    // The path has 32 characters, and the 33rd byte is its terminating zero.
    EXPECT_EQ(b.mid(148, 33), QByteArray("/var/lib/borvina/ServerInfo2.gdb") + '\0');
    EXPECT_EQ(b.mid(1172, 3), QByteArray("pw\0", 3));
    EXPECT_EQ(b.mid(1209, 7), QByteArray("SYSDBA\0", 7));
    // 3050 is 0x0BEA, stored low byte first.
    EXPECT_EQ(b.mid(1267, 4), Hex("EA 0B 00 00"));

    TMemoryStream s(b);
    const TLogonRecord back = TLogonRecord::ReadFrom(s);
    EXPECT_EQ(back.Name(), QStringLiteral("PC-7[10.0.0.5:41001]"));
    EXPECT_EQ(back.Stamp(), ServiceStamp);
    EXPECT_EQ(back.ListenerPort(), 41001);
    EXPECT_EQ(back.IP(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(back.DatabasePath(), QStringLiteral("/var/lib/borvina/ServerInfo2.gdb"));
    EXPECT_EQ(back.UserName(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(back.Password(), QStringLiteral("pw"));
    EXPECT_EQ(back.FirebirdPort(), 3050);
}

TEST(ProtocolGolden, LogonRecordFieldsAreNeverCut)
{
    TLogonRecord r;
    // 64 characters are the most the name holds. One more must throw, since a silently shortened
    // name would identify another workstation.
    r.SetText(TLogonRecord::fName, QString(64, QChar('N')));
    EXPECT_EQ(r.Name().size(), 64);
    EXPECT_THROW(r.SetText(TLogonRecord::fName, QString(65, QChar('N'))), ECodecError);
    // These 19 characters exceed the 17 bytes of the address field.
    EXPECT_THROW(r.SetText(TLogonRecord::fIP, QStringLiteral("1234:5678:9abc:def0")), ECodecError);
    // These characters do not exist in Windows-1251, so the setter must throw instead of storing
    // substitutes.
    EXPECT_THROW(r.SetText(TLogonRecord::fUserName, QStringLiteral("日本")), ECodecError);
    // A field filled to its end without a zero reads whole.
    TMemoryStream s(QByteArray(TLogonRecord::Size, 'A'));
    // The address starts at 1250 and the Firebird port at 1267, which leaves 17 bytes. With no
    // zero in the field, the reader has to stop at its width and not run on into the port.
    EXPECT_EQ(TLogonRecord::ReadFrom(s).IP(), QString(17, QChar('A')));
    TMemoryStream shortRecord(QByteArray(100, '\0'));
    EXPECT_THROW(TLogonRecord::ReadFrom(shortRecord), EReadError);
}

TEST(ProtocolGolden, ServerInformationBlock)
{
    TServerInfoBlock block;
    block.WorkMode = wmServing;
    block.ConnectedCount = 1;
    block.Ports = {{41000, QStringLiteral("10.0.0.1;127.0.0.1;")}};
    block.ServerName = QStringLiteral("SRV");
    block.StatusText = QStringLiteral("41000, 127.0.0.1, SRV");
    block.Version = QStringLiteral("V");
    block.Workstations = {{QStringLiteral("PC[10.0.0.5:41001]"), QStringLiteral("10.0.0.5"), 41001, QStringLiteral("Іван")}};
    TMemoryStream s;
    block.WriteTo(s);
    // List counts and ports take four bytes and string lengths two, all low byte first. The port
    // 41000 is 28 A0 00 00, and its 19 address characters are announced as 13 00. Lengths count
    // Windows-1251 bytes, so the four Cyrillic letters of the user name give 04 00.
    const QByteArray expected = Hex("66 D7 C5 FE  00 00 00 00  00 00 00 00  03 00 00 00  01 00 00 00  00 00 00 00"
                                    "00 00  00 00"
                                    "01 00 00 00  28 A0 00 00  13 00") + QByteArray("10.0.0.1;127.0.0.1;")
                              + Hex("03 00") + QByteArray("SRV")
                              + Hex("15 00") + QByteArray("41000, 127.0.0.1, SRV")
                              + Hex("00 00  00 00  00 00  01 00 56")
                              + Hex("01 00 00 00  12 00") + QByteArray("PC[10.0.0.5:41001]")
                              + Hex("08 00") + QByteArray("10.0.0.5") + Hex("29 A0 00 00")
                              + Hex("04 00 B2 E2 E0 ED");
    EXPECT_EQ(s.Bytes().toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    s.Rewind();
    TServerInfoBlock back;
    ASSERT_TRUE(back.ReadFrom(s));
    EXPECT_EQ(back.WorkMode, wmServing);
    // An ASSERT, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(back.Ports.size(), 1);
    EXPECT_EQ(back.Ports[0].Addresses, QStringLiteral("10.0.0.1;127.0.0.1;"));
    ASSERT_EQ(back.Workstations.size(), 1);
    EXPECT_EQ(back.Workstations[0].UserName, QStringLiteral("Іван"));
    EXPECT_EQ(back.Workstations[0].ListenerPort, 41001u);
}

TEST(ProtocolGolden, ServerInformationBlockReaderGuards)
{
    // Wrong magic: nothing after it is read.
    TMemoryStream wrong(Hex("01 02 03 04 FF FF"));
    TServerInfoBlock b;
    EXPECT_FALSE(b.ReadFrom(wrong));
    // Only the four magic bytes are consumed; the two behind them stay unread.
    EXPECT_EQ(wrong.Position(), 4);

    // A negative workstation count reads none; a huge one is refused.
    TServerInfoBlock empty;
    TMemoryStream s;
    empty.WriteTo(s);
    QByteArray bytes = s.Bytes();
    // An empty block ends with its workstation count, so replacing the last four bytes changes
    // just that number, here to -1.
    bytes.replace(bytes.size() - 4, 4, Hex("FF FF FF FF"));
    TMemoryStream negative(bytes);
    EXPECT_TRUE(b.ReadFrom(negative));
    EXPECT_TRUE(b.Workstations.isEmpty());
    // Low byte first this is 0x10000000, about 268 million entries with no data behind them. The
    // reader has to throw instead of trying to make room for them.
    bytes.replace(bytes.size() - 4, 4, Hex("00 00 00 10"));
    TMemoryStream huge(bytes);
    EXPECT_THROW(b.ReadFrom(huge), EReadError);
}

// Fixed id and pass phrase make the sealed bytes repeatable, so they can be compared with
// constants. Any change to key set-up, padding or the order of layers breaks these comparisons,
// and with them the exchange with peers that keep the old form.
TEST(ProtocolSealing, RequestAndReplyLayers)
{
    TStreamI idea;
    idea.Init(RCSRV_INIT_STR1_DEFAULT);
    const QString id = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    TMemoryStream request;
    WriteMessageHeader(request, CallSig, cmdPing, id);
    const QByteArray plainRequest = request.Bytes();
    SealRequest(request, idea);
    EXPECT_EQ(request.Bytes().toHex().toStdString(), "ab740dee4e5c3a2d4176169429a9d9cfa7fa1a8e7da956afa7a1585cfd13db4b07fe644f42035ae370755ef14a55ef45");
    OpenRequest(request, idea);
    EXPECT_EQ(request.Bytes().left(plainRequest.size()), plainRequest);
    // The header is 2 + 1 + 2 + 36 = 41 bytes. 41 % 8 is 1, so seven zeros fill it to 48, and
    // opening leaves them in the stream. Readers must therefore tolerate trailing zeros, as
    // ReadOptionalStr does.
    EXPECT_EQ(request.Bytes().mid(plainRequest.size()), QByteArray(8 - plainRequest.size() % 8, '\0'));

    TMemoryStream reply;
    WriteMessageHeader(reply, CallSig, cmdPing, id);
    SealReply(reply, id, idea);
    // The reply is 56 bytes, one cipher block longer than the sealed request, because the second
    // layer adds padding of its own.
    EXPECT_EQ(reply.Bytes().toHex().toStdString(), "448fab926953e04ff74002f75ea570bf899ec625dc3d5421e3c0892be37b767067287b2a03aaeb56bc04a68ff5e4cfa6d7e06d3b53697006");
    // The same as the two layers by hand: CAST-128 under the id, then IDEA.
    TMemoryStream byHand(plainRequest);
    TStreamC inner;
    inner.Init(id);
    inner.SaveToStream(byHand);
    // The same cipher object has already sealed and opened other streams. The match below holds
    // only if earlier use leaves no trace in the result.
    idea.SaveToStream(byHand);
    EXPECT_EQ(reply.Bytes(), byHand.Bytes());

    OpenReply(reply, id, idea);
    EXPECT_EQ(reply.Bytes().left(plainRequest.size()), plainRequest);

    // The default pass phrase is the process-wide cipher's key.
    TMemoryStream viaDefault(plainRequest);
    SealRequest(viaDefault);
    TMemoryStream viaLocal(plainRequest);
    SealRequest(viaLocal, idea);
    EXPECT_EQ(viaDefault.Bytes(), viaLocal.Bytes());
}

// Opening with the wrong key raises no error by itself; the caller notices only because the id
// does not match.
TEST(ProtocolSealing, AnotherPassPhraseGivesNoMatchingId)
{
    TStreamI ours;
    ours.Init(RCSRV_INIT_STR1_DEFAULT);
    TStreamI theirs;
    theirs.Init(QStringLiteral("another phrase!!"));
    const QString id = GetNewId();
    TMemoryStream reply;
    WriteMessageHeader(reply, CallSig, cmdPing, id);
    SealReply(reply, id, ours);
    OpenReply(reply, id, theirs);
    QString read;
    // The wrongly opened bytes are noise. A random string length may run past the end and throw,
    // which leaves the text empty, and that differs from the id as well.
    try {
        reply.ReadValue<uint16_t>();
        reply.ReadByte();
        read = StrFromStream(reply);
    } catch (const EReadError &) {
    }
    EXPECT_NE(read, id);

    TMemoryStream noId;
    WriteMessageHeader(noId, CallSig, cmdPing, QString());
    // The id keys the inner layer, so a reply without one cannot be sealed.
    EXPECT_THROW(SealReply(noId, QString(), ours), ECipherError);
}

TEST(ProtocolSealing, LivenessProbe)
{
    const QString id = GetNewId();
    TMemoryStream s;
    BuildProbe(s, id);
    // The answer replaces the probe in the same stream.
    AnswerProbe(s);
    EXPECT_TRUE(IsProbeAnswer(s, id));

    TMemoryStream other;
    BuildProbe(other, id);
    AnswerProbe(other);
    // An answer counts only for the id it was asked with.
    EXPECT_FALSE(IsProbeAnswer(other, GetNewId()));

    // Anything but a probe gets no answer, never its deciphered bytes.
    TMemoryStream notProbe;
    // Sealed with the proper key but carrying another signature, so it deciphers well and must be
    // turned down by its header.
    WriteMessageHeader(notProbe, LockSig, cmdProbe, id);
    SealRequest(notProbe);
    AnswerProbe(notProbe);
    EXPECT_EQ(notProbe.Size(), 0);
    // Seven bytes are less than one eight-byte cipher block.
    TMemoryStream garbage(QByteArray("1234567"));
    AnswerProbe(garbage);
    EXPECT_EQ(garbage.Size(), 0);
}

// Each byte is rotated left by its position, counted from one. 0x41 in position 2 becomes 0x05:
// bit 6 wraps round to bit 0, and bit 0 moves to bit 2.
TEST(ProtocolText, VersionScrambling)
{
    for (const QString &plain : {QStringLiteral("0.1"), QStringLiteral("Версія 1.2.3 — ß"), QString()}) {
        // Windows-1251 has no ß, so the second sample falls back to "x"; the empty text stays in
        // as an edge case.
        const QString onWire = ScrambleText(CanEncodeWin1251(plain) ? plain : QStringLiteral("x"));
        EXPECT_EQ(UnscrambleText(onWire), CanEncodeWin1251(plain) ? plain : QStringLiteral("x"));
    }
    // Position 8 is not rotated, position 1 by one bit.
    EXPECT_EQ(ToWin1251(ScrambleText(QStringLiteral("AAAAAAAA"))), Hex("82 05 0A 14 28 50 A0 41"));
}

} // namespace
