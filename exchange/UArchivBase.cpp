/*
 * Builds the archive container from nine in-memory sections and takes it apart again. Writing goes
 * from the plain body to its digest, then to the enciphered body, and only then to header, length
 * and body in the target. Reading runs the other way: header checks, length check, deciphering,
 * digest comparison and last the split into sections. Both directions share the key in force and
 * the section codes. A refused header comes back as text in an error argument, while a damaged
 * body raises EArchivBaseDamaged.
 */
#include "UArchivBase.h"

#include "Registry.h"
#include "Translation.h"
#include "UArchivText.h"
#include "Util.h"
#include "Util3.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

#include <QCryptographicHash>

// While this is empty ArchivKeyInForce takes the default key, so reading and writing work even
// before a setting has been put here.
QString ArchivBaseKey;

QString ArchivBaseKeyDefault()
{
    // The shipped key, kept scrambled so that it stands nowhere in plain.
    static const char stored[] = "\xdc\x85\x4b\xb4\x69\x49\x27\x54\x96\x31\x7a\x45\xaa\x92\xb6\x61\x8a\x98"
                                 "\x89\x87\x2a\xd9\x2a\x6c\x80\xfc\x73\x07\xe7\x97\x98\x69\x7e\xc9\xb2\xe6";
    return ValidateFileNameString(QByteArray(stored, sizeof(stored) - 1));
}

QString ArchivBaseKeySetting()
{
    const std::optional<QString> v = TRegistryStore(TRegistryScope::Machine)
                                         .ReadString(QStringLiteral("SOFTWARE\\Tarvimo\\") + ProgramName,
                                                     QStringLiteral("ArchivBaseKey"));
    return v && !v->isEmpty() ? *v : ArchivBaseKeyDefault();
}

namespace {

// These codes are stored in the archives, so renumbering one would make existing archives
// unreadable.
constexpr uint16_t ArchivHeaderIdentity = 1;
constexpr uint16_t ArchivHeaderContents = 2;
constexpr uint16_t ArchivHeaderDigest = 3;

QString ArchivKeyInForce() { return ArchivBaseKey.isEmpty() ? ArchivBaseKeyDefault() : ArchivBaseKey; }

// The digest of a plain body as the reader sees it deciphered: with the
// 1 to 8 zero bytes that enciphering appends.
QByteArray ArchivPaddedDigest(const QByteArray &plain)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(plain);
    // A body of 21 bytes gets 3 zeros and one of 24 gets 8, never none. This has to match the
    // padding of the cipher, or the digests of writer and reader differ.
    const QByteArray padding(8 - plain.size() % 8, '\0');
    hash.addData(padding);
    return hash.result();
}

QString ArchivNotArchiveText()
{
    return Tr(QStringLiteral("Файл не является архивом программы \"Ольвента - Борвина\""));
}

} // namespace

// The year comes before the quarter in the parameters, but after it in the members and in the
// stored header.
TArchivBase::TArchivBase(const QString &ver, int32_t ye_, int32_t kv_, int32_t build)
    : Ver(ver), Build(build), kv(kv_), ye(ye_), AListBooks(std::make_unique<TCollArchivListBook>()),
      ABooks(std::make_unique<TCollArchivBook>()), ATchHtmls(std::make_unique<TCollArchiveTchHtml>()),
      ATables(std::make_unique<TCollArchivTable>()), ARascs(std::make_unique<TCollArchivRasc>()),
      ARascsObs(std::make_unique<TCollArchivRascObs>()), ARascsN2(std::make_unique<TCollArchivRascN2>()),
      AKoeffs(std::make_unique<TCollArchivKoeff>()), APoprs(std::make_unique<TCollArchivPopr>())
{
}

TArchivBase::~TArchivBase() = default;

void TArchivBase::Clear()
{
    // With the GUID empty a header written now would be refused on reading, so Guid has to be set
    // again before the object writes an archive. The version, stamp, note, content list and digest
    // stay as they were.
    Guid.clear();
    ATables->ClearData();
    ARascs->ClearData();
    ARascsObs->ClearData();
    ARascsN2->ClearData();
    APoprs->ClearData();
    AListBooks->ClearData();
    ATchHtmls->ClearData();
}

TCollArchivSection *TArchivBase::SectionOfCode(uint16_t code) const
{
    // MakePlainBody and ReadPlainBody call this for 1 to 9 without a null test, so each of these
    // codes must have a section. Null is for other codes read from a body, which are then skipped.
    switch (code) {
    case 1: return ABooks.get();
    case 2: return ATables.get();
    case 3: return ARascs.get();
    case 4: return AKoeffs.get();
    case 5: return APoprs.get();
    case 6: return AListBooks.get();
    case 7: return ARascsObs.get();
    case 8: return ARascsN2.get();
    case 9: return ATchHtmls.get();
    default: return nullptr;
    }
}

void TArchivBase::SaveArchiveHeader(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    StrToStream(p, Guid);
    StrToStream(p, Ver);
    p.WriteInt32(Build);
    p.WriteInt32(kv);
    p.WriteInt32(ye);
    StrToStream(p, Prim);
    w.Put(ArchivHeaderIdentity);
    p.WriteBytes(ArchivLinesToBytes(wl));
    w.Put(ArchivHeaderContents);
    if (!BodyDigest.isEmpty()) {
        p.WriteBytes(BodyDigest);
        w.Put(ArchivHeaderDigest);
    }
    w.End();
}

void TArchivBase::LoadArchiveHeader(TStream &stream, QString &error)
{
    if (stream.Size() == 0)
        return;
    error.clear();
    BodyDigest.clear();
    bool identified = false;
    try {
        TMemoryStream p;
        for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
            switch (code) {
            case ArchivHeaderIdentity: {
                QString guid;
                try {
                    StrFromStream(p, guid);
                } catch (const EStreamError &) {
                    guid.clear();
                }
                if (guid != ArchivGuid) {
                    error = ArchivNotArchiveText();
                    return;
                }
                Guid = guid;
                StrFromStream(p, Ver);
                Build = p.ReadInt32();
                // Compared unsigned, so a negative build such as -1 counts as 4294967295 and is
                // refused as too new. Ver is read first because the message names it.
                if (static_cast<uint32_t>(Build) > static_cast<uint32_t>(ArchivBuild)) {
                    error = Tr(QStringLiteral("Данный тип архива создан в программе версии ")) + Ver +
                            Tr(QStringLiteral(" и не подерживается в данной версии программы"));
                    return;
                }
                kv = p.ReadInt32();
                ye = p.ReadInt32();
                // The year decides first and the quarter only within the same year: a program
                // stamped year 24, quarter 2 refuses 24/3 and 25/1 but takes 24/2 and 23/4.
                if (ye > RoundKG || (ye == RoundKG && kv > RoundT)) {
                    error = Tr(QStringLiteral("Архив создан в программе более старшей версии!"));
                    return;
                }
                StrFromStream(p, Prim);
                identified = true;
                break;
            }
            case ArchivHeaderContents:
                if (!ArchivContentListFits(p.Bytes())) {
                    error = ArchivDamagedText();
                    return;
                }
                wl = ArchivLinesFromBytes(p.Bytes());
                break;
            case ArchivHeaderDigest:
                BodyDigest = p.Bytes();
                break;
            default:
                break;
            }
        }
    } catch (const EStreamError &) {
        // A stream that breaks off after a good identity is a damaged archive; before that it is
        // not taken for an archive at all.
        error = identified ? ArchivDamagedText() : ArchivNotArchiveText();
        return;
    }
    if (!identified)
        error = ArchivNotArchiveText();
}

QByteArray TArchivBase::MakePlainBody() const
{
    TMemoryStream body;
    for (uint16_t code = 1; code <= 9; ++code) {
        TCollArchivSection *s = SectionOfCode(code);
        body.WriteValue<uint16_t>(code);
        const int64_t size = s->FData.Size();
        // The section length is stored in 32 bits, so a larger section is refused, not cut.
        if (size > INT32_MAX)
            throw EWriteError();
        body.WriteInt32(static_cast<int32_t>(size));
        body.WriteBytes(s->FData.Bytes());
    }
    SetPropertyEnd(body);
    return std::move(body.Bytes());
}

void TArchivBase::ReadPlainBody(TMemoryStream &body)
{
    // Emptied first, so a section that the body lacks ends up empty and does not keep data of an
    // earlier archive.
    for (uint16_t code = 1; code <= 9; ++code)
        SectionOfCode(code)->ClearData();
    try {
        for (uint16_t code = body.ReadValue<uint16_t>(); code != END_OF_PROPERTY; code = body.ReadValue<uint16_t>()) {
            // Unlike a record's properties, a section's length is never
            // negative: such a body is damaged, not short of a field.
            const int32_t length = body.ReadInt32();
            if (length < 0 || length > body.Remaining())
                throw EArchivBaseDamaged(ArchivDamagedText());
            if (TCollArchivSection *s = SectionOfCode(code))
                s->FData.SetBytes(body.Bytes().mid(body.Position(), length));
            body.SetPosition(body.Position() + length);
        }
    } catch (const EStreamError &) {
        throw EArchivBaseDamaged(ArchivDamagedText());
    }
}

void TArchivBase::WriteArchive(TStream &target)
{
    TMemoryStream body(MakePlainBody());
    // Taken while the body is still plain, as SaveToStream enciphers it in place, and before
    // SaveArchiveHeader, which writes the digest.
    BodyDigest = ArchivPaddedDigest(body.Bytes());
    TStreamBF cipher;
    cipher.Init(ArchivKeyInForce());
    cipher.SaveToStream(body);
    SaveArchiveHeader(target);
    target.WriteInt64(body.Size());
    target.WriteBytes(body.Bytes());
}

bool TArchivBase::ReadArchive(TStream &source, QString &error)
{
    if (source.Size() == 0)
        return false;
    LoadArchiveHeader(source, error);
    if (!error.isEmpty())
        return false;
    TMemoryStream body;
    try {
        const int64_t length = source.ReadInt64();
        // Padding makes a body a multiple of 8 and at least 8 long, 24 for a plain 21. The test
        // precedes the resize, so a wrong length never sets the allocation.
        if (length < 8 || length % 8 != 0 || length > source.Remaining())
            throw EArchivBaseDamaged(ArchivDamagedText());
        body.Bytes().resize(length);
        source.ReadBuffer(body.Bytes().data(), length);
    } catch (const EStreamError &) {
        throw EArchivBaseDamaged(ArchivDamagedText());
    }
    TStreamBF cipher;
    cipher.Init(ArchivKeyInForce());
    cipher.LoadFromStream(body);
    // An archive without a digest goes straight on to ReadPlainBody, whose length tests are then
    // what is left to notice a wrong key.
    if (!BodyDigest.isEmpty()) {
        if (QCryptographicHash::hash(body.Bytes(), QCryptographicHash::Sha256) != BodyDigest)
            throw EArchivBaseDamaged(Tr(QStringLiteral("Архив поврежден или зашифрован другим ключом!")));
    }
    body.Rewind();
    ReadPlainBody(body);
    return true;
}
