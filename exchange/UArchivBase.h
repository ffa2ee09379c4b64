#pragma once
// The normative-base archive: the one container in which book types, books,
// technical parts, tables, rates of three kinds, normative coefficients and
// corrections travel between normative databases, as ".spa" files and as the
// data sections of update packages.
//
// Layout (integers little-endian, strings a 16-bit byte count and
// Windows-1251 bytes):
//   1. header, a tagged property stream: property 1 the kind GUID, the
//      writer's version text, the build, the quarter and the two-digit year
//      of the writer's normative-base stamp, the note; property 2 the content
//      list, every line followed by CR LF; property 3 the SHA-256 of the
//      deciphered body (the plain body with its zero padding); end mark;
//   2. the body length, a 64-bit signed integer;
//   3. the body: a tagged property stream of the nine sections (codes 1-9,
//      UArchivSections.h), padded with 1 to 8 zero bytes and enciphered as a
//      whole with Blowfish (ECB) under the archive key.
//
// Readers skip header and body codes they do not know, so older readers
// read archives with the digest. Every length and count read is checked
// against what remains before anything is allocated; a digest that does
// not match names a wrong key or a damaged body before any section is read.

#include "UArchivSections.h"
#include "UConstStr.h"
#include "UJobStop.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class TIBSQL;
class TIBTransaction;
class TStream;
class TMemoryStream;

// Progress of a long archive operation: block text, item text, maximum,
// time left (days; 0 none) and position. A call with empty texts and
// zeros clears the display. The dialog's routine also processes pending
// window messages, which is how a stop request arrives.
using TArchivProgress =
    std::function<void(const QString &block, const QString &item, int maximum, double timeLeft, int position)>;

// The archive kind.
inline const QString ArchivGuid = QStringLiteral("D0456737-E9E5-46D5-946E-412542825580");
// What every writer of this program puts into an archive.
inline const QString ArchivVersion = QStringLiteral("5.8.5");
inline constexpr int32_t ArchivBuild = 65537;

// The archive key: built at run time from its stored scrambled form (the
// shipped value) unless the machine setting "ArchivBaseKey" under the
// program's key gives another. Never logged or shown.
QString ArchivBaseKeyDefault();
QString ArchivBaseKeySetting();
// The key in force; start-up puts the setting here.
extern QString ArchivBaseKey;

// The code prefixes of the corrections that go with the books of a list:
// the book codes, then "00И0", "00К0", "0ЗУ0", "0ТК0" when some book code
// holds "И", "0К", "ЗУ" or "ТК".
QStringList ArchivCorrectionPrefixes(const QStringList &books);

class TArchivBase {
public:
    // An archive of the given writer's version, stamp and build (by default
    // this program's); options off.
    explicit TArchivBase(const QString &ver = ArchivVersion, int32_t ye = RoundKG, int32_t kv = RoundT,
                         int32_t build = ArchivBuild);
    ~TArchivBase();
    TArchivBase(const TArchivBase &) = delete;
    TArchivBase &operator=(const TArchivBase &) = delete;

    // Empties the GUID and the data of the tables, the three rate
    // sections, the corrections, the book types and the technical parts
    // (books and coefficients keep theirs).
    void Clear();

    // The header at the stream's position (the digest when known).
    void SaveArchiveHeader(TStream &stream) const;
    // Reads and checks the header at the stream's position; `error` is set
    // empty and then to the refusal, if any. An empty stream reads nothing
    // and leaves `error` as it was. After a successful read the stream stands
    // on the body length.
    void LoadArchiveHeader(TStream &stream, QString &error);

    // Assembles the body from the sections as they stand, enciphers it and
    // writes header, body length and body at the target's position.
    void WriteArchive(TStream &target);
    // Reads the header and the body into the sections. False when the
    // header was refused (`error` names why) or the stream is empty
    // (`error` unchanged); EArchivBaseDamaged for a body that is damaged,
    // cut short or enciphered with another key.
    bool ReadArchive(TStream &source, QString &error);
    // Fills the sections from the normative database for the work list
    // (lines of basis codes, or two codes joined by "*") and the options,
    // and writes the whole archive into the target. `error` is always
    // returned empty; database errors raise. The run's Stop, asked after
    // each item of each step, ends it there with EJobStopped: nothing is
    // written into the target then.
    void SaveArchive(const QString &workList, TIBSQL &query, QString &error, const TArchivProgress &progress,
                     TStream &target);
    // Reads every item of every section (inflated and parsed) as a restore
    // does, writing nothing: EArchivBaseDamaged for the first item that
    // does not read, or a section that holds fewer items than it says.
    void CheckItems();
    // Restores the archive in the stream into the normative database of the
    // query, in a transaction of its own: all of it, or (on any error)
    // nothing. False with `error` for a refused header (nothing written),
    // false with `error` unchanged for an empty stream; true when restored.
    // EArchivBaseDamaged for a damaged archive, database errors as raised,
    // EJobStopped when the run's Stop is asked (after each item); the
    // database is then as it was.
    // With `into`, the restore is a part of that transaction's work (a
    // whole change of it: committed at the end unless a larger whole change
    // holds it, which then decides), so that it is stored together with
    // what the caller writes there, or not at all.
    bool LoadArchive(TIBSQL &query, TStream &source, QString &error, const TArchivProgress &progress,
                     TIBTransaction *into = nullptr);
    // Deletes the rates and tables of a book (every RASC, then TABLES row
    // whose basis code begins with the book code, letter case aside), on
    // the query's transaction, without committing.
    static void DeleteBook(TIBSQL &query, const QString &book);

    // The plain body (no padding) of the sections as they stand, and its
    // reading: each code 1 to 9 into its section, other codes skipped, up to
    // the end mark. EArchivBaseDamaged when the body does not read.
    QByteArray MakePlainBody() const;
    void ReadPlainBody(TMemoryStream &body);

    // --- Header.
    QString Guid = ArchivGuid;
    QString Ver;
    int32_t Build = ArchivBuild;
    int32_t kv = 0;
    int32_t ye = 0;
    QString Prim;
    QStringList wl;
    // The SHA-256 of the deciphered body: set by WriteArchive, read by
    // LoadArchiveHeader (empty when the archive has none).
    QByteArray BodyDigest;

    // --- Sections.
    std::unique_ptr<TCollArchivListBook> AListBooks;
    std::unique_ptr<TCollArchivBook> ABooks;
    std::unique_ptr<TCollArchiveTchHtml> ATchHtmls;
    std::unique_ptr<TCollArchivTable> ATables;
    std::unique_ptr<TCollArchivRasc> ARascs;
    std::unique_ptr<TCollArchivRascObs> ARascsObs;
    std::unique_ptr<TCollArchivRascN2> ARascsN2;
    std::unique_ptr<TCollArchivKoeff> AKoeffs;
    std::unique_ptr<TCollArchivPopr> APoprs;

    // --- Run state and options.
    // The run's stop: the user's, once confirmed, and the program's end.
    TJobStop Stop;
    bool IsSaveKoeffs = false;
    // 0 none, 1 those of the archived books, 2 those whose codes begin with
    // the entries of the work list.
    int32_t IsSavePopr = 0;
    bool IsSaveRasc = false;
    bool IsSaveTech = false;
    bool IsSaveRascOnly = false;
    bool IsDeleteBook = false;

private:
    // The section of a body code (1 to 9), none for another.
    TCollArchivSection *SectionOfCode(uint16_t code) const;
};
