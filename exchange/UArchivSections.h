#pragma once
// The sections of a normative-base archive and the items they carry.
//
// A section holds its items compressed, one after another, behind an item
// count: a 32-bit count, then one zlib stream (level 9) of the items back to
// back. Empty data (a section never written) means no items. Every item is
// a tagged property stream ended by the end mark.
//
// A caller writes a section with BeginCompress, SaveToStream once per item
// and EndCompress, and reads it with BeginDeCompress, LoadFromStream exactly
// FCount times and EndDeCompress. Items are deflated as they are written
// (on a thread of their own, handed over some 64 KB at a time) and inflated
// one at a time as they are read: a section is never inflated whole, and
// no item may take more than ArchivMaxItemBytes.
// Item objects are the caller's; the section keeps none of them.

#include "Streams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>

class TIBRascenkaKonstMetal;
class TIBRascenkaObserve;
class TIBRascenkaUa;
class TKoefficent;
class TPopravka;

// The largest item a reader accepts; a larger one means a damaged archive.
inline constexpr int64_t ArchivMaxItemBytes = 64ll * 1024 * 1024;

// A damaged or foreign archive: lengths or counts past what the data holds,
// compressed data that does not inflate, an item that does not read. The
// message is the user's (already translated).
class EArchivBaseDamaged : public std::runtime_error {
public:
    explicit EArchivBaseDamaged(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// An item written outside a write or read outside a read.
class EArchivBaseMisuse : public std::runtime_error {
public:
    explicit EArchivBaseMisuse(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// The text of a damaged archive, in the interface's language.
QString ArchivDamagedText();

// 255 idle, 0 writing, 1 reading.
enum TCompressDirect : uint8_t { cdWrite = 0, cdRead = 1, cdIdle = 255 };

// A book type: a LISTBOOK row.
class TArchivListBook {
public:
    void Clear() { *this = TArchivListBook(); }
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    int32_t tpBook = -1;
    QString Name;
    QByteArray chapt_ru; // LISTBOOK.CHAPTER
    QByteArray chapt_ua; // LISTBOOK.CHAPTERUA
    QByteArray tch;      // LISTBOOK.TCH
};

// A book: a BOOK row. There is no property 3; property 2 (the book's own
// technical part) is written only with IsSaveTch.
class TArchivBook {
public:
    void Clear() { *this = TArchivBook(); }
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    int32_t tpBook = -1;
    QString Obosnov; // the book code
    QString NameRu;
    QString NameUa;
    QString BookTip;
    QByteArray tch; // BOOK.TCH
    bool IsSaveTch = true;
    bool IsDeleteBook = false;
    int32_t state = 0;
    QString state_comment;
};

// A table: a TABLES row.
class TArchivTable {
public:
    void Clear() { *this = TArchivTable(); }
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    int32_t tpTable = -1;
    QString Obosnov;
    QString NameRu;
    QString NameUa;
    int32_t state = 0;
};

// A technical part: a TCH row with its TCHLINK rows, the first and second
// basis codes of each link paired by position. Data is TCH.DATA unchanged.
class TArchivTchHtml {
public:
    void Clear() { *this = TArchivTchHtml(); }
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    int32_t Code = -1;
    int32_t TchType = -1;
    QStringList stlObosnov1;
    QStringList stlObosnov2;
    QByteArray Data;
};

// The section container, alike for all nine kinds.
class TCollArchivSection {
public:
    virtual ~TCollArchivSection();
    TCollArchivSection(const TCollArchivSection &) = delete;
    TCollArchivSection &operator=(const TCollArchivSection &) = delete;

    // Empties the data (no items).
    void ClearData();
    void BeginCompress();
    void EndCompress();
    // EArchivBaseDamaged for data too short to hold its count, or a count
    // that its compressed data cannot hold.
    void BeginDeCompress();
    void EndDeCompress();
    // Items read since BeginDeCompress.
    int32_t ReadCount() const { return FRead; }
    // The next item's bytes, inflated and their framing checked, as a
    // stream at their start (valid until the next read); the typed readers
    // of the sections below parse it. EArchivBaseDamaged when the section
    // ends or the item is too large.
    TStream &ReadItem();

    TMemoryStream FData;
    int32_t FCount = 0;
    TCompressDirect flComp = cdIdle;
    int compLev = 9;

protected:
    // bookKind: the books, coefficients and technical parts name "книг" in
    // their misuse message.
    explicit TCollArchivSection(bool bookKind);
    // Runs `write` into a scratch stream and deflates what it wrote.
    template <typename Write>
    void PutItem(Write write);
    // The next item's bytes (EArchivBaseDamaged when the section ends or
    // the item is too large); `read` then parses them, and any failure of
    // that parse is EArchivBaseDamaged too.
    template <typename Read>
    void GetItem(Read read);

private:
    struct TDeflater;
    struct TInflater;
    void CheckWriting() const;
    void CheckReading() const;
    // Hands the gathered items to the deflating thread.
    void DeflateItems();
    void InflateItem();
    [[noreturn]] void MisuseError() const;

    bool FBookKind;
    std::unique_ptr<TDeflater> FComp;
    std::unique_ptr<TInflater> FDecomp;
    // Writing: the items gathered for the deflating thread; reading: the
    // item last read.
    TMemoryStream FItem;
    int32_t FRead = 0;
    static constexpr int64_t DeflateBatchBytes = 64 * 1024;
};

class TCollArchivListBook : public TCollArchivSection {
public:
    TCollArchivListBook() : TCollArchivSection(false) {}
    void SaveToStream(const TArchivListBook &item);
    void LoadFromStream(TArchivListBook &item);
};

class TCollArchivBook : public TCollArchivSection {
public:
    TCollArchivBook() : TCollArchivSection(true) {}
    // Copies IsSaveTch and IsDeleteBook into the item first.
    void SaveToStream(TArchivBook &item);
    void LoadFromStream(TArchivBook &item);

    bool IsSaveTch = true;
    bool IsDeleteBook = false;
};

class TCollArchivTable : public TCollArchivSection {
public:
    TCollArchivTable() : TCollArchivSection(false) {}
    void SaveToStream(const TArchivTable &item);
    void LoadFromStream(TArchivTable &item);
};

class TCollArchiveTchHtml : public TCollArchivSection {
public:
    TCollArchiveTchHtml() : TCollArchivSection(true) {}
    void SaveToStream(const TArchivTchHtml &item);
    void LoadFromStream(TArchivTchHtml &item);
};

// Standard rate records in their archive form.
class TCollArchivRasc : public TCollArchivSection {
public:
    TCollArchivRasc() : TCollArchivSection(false) {}
    void SaveToStream(TIBRascenkaUa &item);
    void LoadFromStream(TIBRascenkaUa &item);
};

// Inspection rate records.
class TCollArchivRascObs : public TCollArchivSection {
public:
    TCollArchivRascObs() : TCollArchivSection(false) {}
    void SaveToStream(TIBRascenkaObserve &item);
    void LoadFromStream(TIBRascenkaObserve &item);
};

// Rate records of the second kind (metal structures).
class TCollArchivRascN2 : public TCollArchivSection {
public:
    TCollArchivRascN2() : TCollArchivSection(false) {}
    void SaveToStream(TIBRascenkaKonstMetal &item);
    void LoadFromStream(TIBRascenkaKonstMetal &item);
};

class TCollArchivKoeff : public TCollArchivSection {
public:
    TCollArchivKoeff() : TCollArchivSection(true) {}
    void SaveToStream(const TKoefficent &item);
    void LoadFromStream(TKoefficent &item);
};

class TCollArchivPopr : public TCollArchivSection {
public:
    TCollArchivPopr() : TCollArchivSection(false) {}
    void SaveToStream(const TPopravka &item);
    void LoadFromStream(TPopravka &item);
};
