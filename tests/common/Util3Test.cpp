/*
 * Checks the stream ciphers built on IDEA, Blowfish and CAST against RFC vectors, the bare block
 * ciphers and each other. Two helpers copy bytes into a memory stream, pass it through a keyed
 * cipher and hand back what the stream then holds. A shared 8-byte block is the usual plaintext;
 * saving adds a whole padding block to it, so comparisons with a single cipher block look at the
 * first 8 bytes only. The last test rekeys a process-wide cipher and has to put its pass phrase
 * back.
 */
#include "TestSupport.h"
#include "Util3.h"
#include "Win1251.h"

#include <gtest/gtest.h>

namespace {

// SaveToStream replaces the stream's contents, so the cipher text is read from the same stream;
// the caller's array stays as it was.
QByteArray Enciphered(const TStreamCipher &c, const QByteArray &plain)
{
    TMemoryStream s(plain);
    c.SaveToStream(s);
    return s.Bytes();
}

// The result keeps the zeros added as padding: 13 bytes enciphered come back as 16, so a caller
// that needs the exact length must know it.
QByteArray Deciphered(const TStreamCipher &c, const QByteArray &data)
{
    TMemoryStream s(data);
    c.LoadFromStream(s);
    return s.Bytes();
}

// The key text as bytes, as the ciphers see it.
QString KeyText(const char *hex) { return FromWin1251(Hex(hex)); }

const QByteArray RfcBlock = Hex("0123456789ABCDEF");

} // namespace

TEST(StreamCipher, PaddingAndRoundTrip)
{
    struct Case {
        int Size;
        int Enciphered;
    };
    // The enciphered size is (Size / 8 + 1) * 8: 13 gives 16, and a multiple of 8 still gains a
    // whole block, so 8 gives 16.
    const Case cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {13, 16}, {16, 24}};
    TStreamI idea;
    TStreamBF bf;
    TStreamC cast;
    idea.Init(QStringLiteral("idea key"));
    bf.Init(QStringLiteral("blowfish key"));
    cast.Init(QStringLiteral("cast key"));
    // The casts give the braced list one element type; three different pointer types could not be
    // deduced.
    for (const TStreamCipher *c : {static_cast<const TStreamCipher *>(&idea), static_cast<const TStreamCipher *>(&bf),
                                   static_cast<const TStreamCipher *>(&cast)}) {
        for (const Case &k : cases) {
            QByteArray plain(k.Size, Qt::Uninitialized);
            // The bytes run from 0xA0 to at most 0xAF, so none of them can be mistaken for a
            // padding zero.
            for (int i = 0; i < k.Size; ++i)
                plain[i] = static_cast<char>(0xA0 + i);
            TMemoryStream s(plain);
            // Starting at the end shows that saving covers the whole stream whatever its position;
            // loading starts at 3 for the same reason.
            s.SetPosition(s.Size());
            c->SaveToStream(s);
            EXPECT_EQ(s.Size(), k.Enciphered) << "size " << k.Size;
            EXPECT_EQ(s.Position(), 0);
            // The size alone would also be right if the data were merely padded, so the bytes must
            // differ from the padded plaintext.
            EXPECT_NE(s.Bytes(), plain + QByteArray(k.Enciphered - k.Size, '\0'));

            s.SetPosition(3);
            c->LoadFromStream(s);
            EXPECT_EQ(s.Position(), 0);
            EXPECT_EQ(s.Bytes(), plain + QByteArray(k.Enciphered - k.Size, '\0')) << "size " << k.Size;
        }
    }
}

TEST(StreamCipher, EmptyStreamBecomesOneBlockOfZeros)
{
    TStreamC c;
    c.Init(QStringLiteral("k"));
    const QByteArray e = Enciphered(c, QByteArray());
    EXPECT_EQ(e.size(), 8);
    EXPECT_EQ(Deciphered(c, e), QByteArray(8, '\0'));
}

TEST(StreamCipher, EcbWithoutChaining)
{
    TStreamBF c;
    c.Init(QStringLiteral("same key"));
    // Two equal full blocks and a 3-byte tail: 19 bytes, enciphered to 24.
    const QByteArray plain = QByteArray("ABCDEFGH") + QByteArray("ABCDEFGH") + QByteArray("xyz");
    const QByteArray once = Enciphered(c, plain);
    EXPECT_EQ(Enciphered(c, plain), once) << "the object is not changed by use";
    EXPECT_EQ(once.mid(0, 8), once.mid(8, 8)) << "equal blocks, equal cipher blocks";
}

TEST(StreamCipher, CastKeysFromTheKeyText)
{
    // RFC 2144 B.1 through the stream: the padding block follows the data.
    struct Case {
        const char *Key;
        const char *FirstBlock;
    };
    const Case cases[] = {
        {"0123456712", "7AC816D16E9B302E"},                       // 40 bits, 12 rounds
        {"01234567123456782345", "EB6A711A2C02271B"},             // 80 bits, 12 rounds
        {"0123456712345678234567893456789A", "238B4FE5847E44B2"}, // 128 bits, 16 rounds
        {"0123456712345678234567893456789A41424344", "238B4FE5847E44B2"}, // 20 characters: the first 16
    };
    for (const Case &k : cases) {
        TStreamC c;
        // The hex becomes text here and Init turns that text back into Windows-1251 bytes, so ten
        // hex digits reach the cipher as a 5-byte key.
        c.Init(KeyText(k.Key));
        EXPECT_EQ(Enciphered(c, RfcBlock).left(8), Hex(k.FirstBlock)) << k.Key;
    }
}

TEST(StreamCipher, IdeaKeyIsPaddedWithZerosAndCutAt16)
{
    TIdeaCipher direct;
    // The 13 elements without an initializer are zero, which spells out the padding that Init must
    // give a 3-character key.
    const uint8_t key[16] = {'a', 'b', 'c'};
    direct.SetKey(key, sizeof key);
    QByteArray expected = RfcBlock;
    // Works in place: expected goes in as the plain block and comes out as the cipher block.
    direct.EncryptECB(reinterpret_cast<uint8_t *>(expected.data()), 8);

    TStreamI c;
    c.Init(QStringLiteral("abc"));
    EXPECT_EQ(Enciphered(c, RfcBlock).left(8), expected);

    TStreamI sixteen, twenty;
    sixteen.Init(QStringLiteral("0123456789abcdef"));
    twenty.Init(QStringLiteral("0123456789abcdefWXYZ"));
    EXPECT_EQ(Enciphered(twenty, RfcBlock), Enciphered(sixteen, RfcBlock));
}

TEST(StreamCipher, KeyTextLimitsZeroCharacterAndEmptyText)
{
    TStreamBF b56, b60;
    b56.Init(QString(56, QChar('k')));
    // Blowfish takes at most 56 key bytes, so the four characters after them must make no
    // difference.
    b60.Init(QString(56, QChar('k')) + QStringLiteral("XXXX"));
    EXPECT_EQ(Enciphered(b60, RfcBlock), Enciphered(b56, RfcBlock));

    TStreamC ab, abZero;
    ab.Init(QStringLiteral("ab"));
    // The key text ends at the first zero character: "cd" behind it is ignored.
    abZero.Init(QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd"));
    EXPECT_EQ(Enciphered(abZero, RfcBlock), Enciphered(ab, RfcBlock));

    TStreamC keep;
    keep.Init(QStringLiteral("ab"));
    keep.Init(QString());
    // A text that starts with a zero character counts as empty, so this call, like the one before
    // it, must leave the "ab" key in force.
    keep.Init(QString(QChar(u'\0')));
    EXPECT_EQ(Enciphered(keep, RfcBlock), Enciphered(ab, RfcBlock)) << "no key bytes: the key stays";
}

TEST(StreamCipher, KeyBytesAreWindows1251)
{
    // Eight characters make eight bytes in Windows-1251 but 15 in UTF-8, so a key taken in the
    // other encoding would give another cipher block.
    const QString key = QStringLiteral("Код ІЇЄҐ");
    const QByteArray k = ToWin1251(key);
    TBlowfishCipher direct;
    direct.SetKey(reinterpret_cast<const uint8_t *>(k.constData()), k.size());
    QByteArray expected = RfcBlock;
    direct.EncryptECB(reinterpret_cast<uint8_t *>(expected.data()), 8);

    TStreamBF c;
    c.Init(key);
    EXPECT_EQ(Enciphered(c, RfcBlock).left(8), expected);
}

TEST(StreamCipher, RefusesUnkeyedUseAndDamagedSizesUntouched)
{
    TStreamI unkeyed;
    TMemoryStream s(QByteArray("data"));
    // The key has to be checked before the padding is added, or the four bytes would already have
    // grown.
    EXPECT_THROW(unkeyed.SaveToStream(s), ECipherError);
    EXPECT_EQ(s.Bytes(), QByteArray("data"));

    TStreamC c;
    c.Init(QStringLiteral("k"));
    // 10 bytes encipher to 16, and three more make 19, which is not a whole number of blocks.
    const QByteArray damaged = Enciphered(c, QByteArray("0123456789")) + QByteArray("xyz");
    TMemoryStream d(damaged);
    EXPECT_THROW(c.LoadFromStream(d), ECipherError);
    EXPECT_EQ(d.Bytes(), damaged);
}

TEST(StreamCipher, WrongKeyGivesOtherBytesWithoutError)
{
    TStreamBF right, wrong;
    right.Init(QStringLiteral("right"));
    wrong.Init(QStringLiteral("wrong"));
    const QByteArray plain("a property stream");
    // A wrong key is not reported: the 17 bytes come back as 24 different ones, so callers cannot
    // rely on an exception to notice it.
    const QByteArray back = Deciphered(wrong, Enciphered(right, plain));
    EXPECT_EQ(back.size(), 24);
    EXPECT_NE(back.left(plain.size()), plain);
}

TEST(ProcessWideCiphers, KeyedAsTheProgramNeedsThem)
{
    // Both names must denote one object, so keying either keys the other.
    EXPECT_EQ(&RCSRV, &RCCC);
    EXPECT_EQ(RCSRV_INIT_STR1, RCSRV_INIT_STR1_DEFAULT);
    EXPECT_EQ(RCSRV_INIT_STR1_DEFAULT.size(), 33);

    // RCCC is keyed at start with the pass phrase, of which IDEA takes 16.
    TStreamI first16;
    first16.Init(RCSRV_INIT_STR1_DEFAULT.left(16));
    EXPECT_TRUE(RCCC.IsKeyed());
    EXPECT_EQ(Enciphered(RCCC, RfcBlock), Enciphered(first16, RfcBlock));

    // The installation's pass phrase replaces the shipped one.
    SetProtocolPassPhrase(QStringLiteral("installation pass phrase"));
    TStreamI installed;
    installed.Init(QStringLiteral("installation pass phrase"));
    EXPECT_EQ(Enciphered(RCCC, RfcBlock), Enciphered(installed, RfcBlock));
    EXPECT_EQ(RCSRV_INIT_STR1, QStringLiteral("installation pass phrase"));
    // The phrase and the key outlive this test, and the checks at its top expect the default.
    SetProtocolPassPhrase(RCSRV_INIT_STR1_DEFAULT);

    // The others are keyed by their users before every use.
    static_assert(std::is_same_v<decltype(RCBRSERVER), TStreamC>);
    static_assert(std::is_same_v<decltype(RCBR), TStreamC>);
    static_assert(std::is_same_v<decltype(RCBF), TStreamBF>);
    RCBR.Init(QStringLiteral("1-2-3"));
    TStreamC byCode;
    byCode.Init(QStringLiteral("1-2-3"));
    EXPECT_EQ(Enciphered(RCBR, RfcBlock), Enciphered(byCode, RfcBlock));
}
