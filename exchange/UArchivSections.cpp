#include "UArchivSections.h"

#include "Translation.h"
#include "UArchivText.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassIBRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "UtilSaveStream.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

QString ArchivDamagedText() { return Tr(QStringLiteral("Архив поврежден!")); }

namespace {

// Inflated bytes are taken in pieces of this size, so a damaged length
// costs no more memory than the data actually there.
constexpr int64_t ArchivInflateChunk = 1 << 20;
// Deflate never packs more than 1032 bytes into one; an item takes at least
// its two end-mark bytes.
constexpr int64_t ArchivMaxRatio = 1032;

[[noreturn]] void ArchivDamaged() { throw EArchivBaseDamaged(ArchivDamagedText()); }

} // namespace

// ---------------------------------------------------------------------------
// Items.

void TArchivListBook::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    w.Payload().WriteInt32(tpBook);
    StrToStream(w.Payload(), Name);
    w.Put(1);
    w.Payload().WriteBytes(chapt_ru);
    w.Put(2);
    w.Payload().WriteBytes(chapt_ua);
    w.Put(3);
    w.Payload().WriteBytes(tch);
    w.Put(4);
    w.End();
}

void TArchivListBook::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            tpBook = p.ReadInt32();
            StrFromStream(p, Name);
            break;
        case 2:
            chapt_ru = p.Bytes();
            break;
        case 3:
            chapt_ua = p.Bytes();
            break;
        case 4:
            tch = p.Bytes();
            break;
        default:
            break;
        }
    }
}

void TArchivBook::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteInt32(tpBook);
    StrToStream(p, Obosnov);
    StrToStream(p, NameRu);
    StrToStream(p, NameUa);
    p.WriteBool(IsSaveTch);
    w.Put(1);
    if (IsSaveTch) {
        p.WriteBytes(tch);
        w.Put(2);
    }
    p.WriteInt32(state);
    StrToStream(p, state_comment);
    w.Put(4);
    w.PutBool(5, IsDeleteBook);
    w.PutStr(6, BookTip);
    w.End();
}

void TArchivBook::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            tpBook = p.ReadInt32();
            StrFromStream(p, Obosnov);
            StrFromStream(p, NameRu);
            StrFromStream(p, NameUa);
            IsSaveTch = p.ReadBool();
            break;
        case 2:
            tch = p.Bytes();
            break;
        case 4:
            state = p.ReadInt32();
            StrFromStream(p, state_comment);
            break;
        case 5:
            IsDeleteBook = p.ReadBool();
            break;
        case 6:
            StrFromStream(p, BookTip);
            break;
        default:
            break;
        }
    }
}

void TArchivTable::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteInt32(tpTable);
    StrToStream(p, Obosnov);
    StrToStream(p, NameRu);
    StrToStream(p, NameUa);
    w.Put(1);
    w.PutInt32(2, state);
    w.End();
}

void TArchivTable::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            tpTable = p.ReadInt32();
            StrFromStream(p, Obosnov);
            StrFromStream(p, NameRu);
            StrFromStream(p, NameUa);
            break;
        case 2:
            state = p.ReadInt32();
            break;
        default:
            break;
        }
    }
}

void TArchivTchHtml::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteInt32(Code);
    p.WriteInt32(TchType);
    w.Put(1);
    p.WriteBytes(ArchivLinesToBytes(stlObosnov1));
    w.Put(2);
    p.WriteBytes(ArchivLinesToBytes(stlObosnov2));
    w.Put(3);
    p.WriteBytes(Data);
    w.Put(4);
    w.End();
}

void TArchivTchHtml::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            Code = p.ReadInt32();
            TchType = p.ReadInt32();
            break;
        case 2:
            stlObosnov1 = ArchivLinesFromBytes(p.Bytes());
            break;
        case 3:
            stlObosnov2 = ArchivLinesFromBytes(p.Bytes());
            break;
        case 4:
            Data = p.Bytes();
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// The zlib streams of a section.

// Items are deflated on a thread of their own while the writer goes on
// reading the next ones; the queue between them is bounded, so memory stays
// small whatever the section's size.
struct TCollArchivSection::TDeflater {
    static constexpr qsizetype MaxQueued = 16 * 1024 * 1024;

    z_stream Z{};
    QByteArray &Out;
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<QByteArray> Queue;
    qsizetype Queued = 0;
    bool Closing = false;
    std::exception_ptr Failure;
    std::thread Worker;

    TDeflater(int level, QByteArray &out) : Out(out)
    {
        if (deflateInit(&Z, level) != Z_OK)
            throw std::bad_alloc();
        Worker = std::thread([this] { Run(); });
    }
    ~TDeflater()
    {
        Close();
        deflateEnd(&Z);
    }

    // Hands an item over; waits while the queue is full.
    void Push(QByteArray item)
    {
        std::unique_lock<std::mutex> l(Lock);
        Changed.wait(l, [this] { return Queued < MaxQueued || Failure; });
        if (Failure)
            std::rethrow_exception(Failure);
        Queued += item.size();
        Queue.push_back(std::move(item));
        Changed.notify_all();
    }

    // Ends the stream once every item is deflated; the worker's failure, if
    // any, is raised here.
    void Finish()
    {
        Close();
        if (Failure)
            std::rethrow_exception(Failure);
    }

private:
    void Close()
    {
        {
            std::lock_guard<std::mutex> l(Lock);
            Closing = true;
            Changed.notify_all();
        }
        if (Worker.joinable())
            Worker.join();
    }

    void Run()
    {
        try {
            for (;;) {
                QByteArray item;
                {
                    std::unique_lock<std::mutex> l(Lock);
                    Changed.wait(l, [this] { return !Queue.empty() || Closing; });
                    if (Queue.empty())
                        break;
                    item = std::move(Queue.front());
                    Queue.pop_front();
                    Queued -= item.size();
                    Changed.notify_all();
                }
                Put(item, false);
            }
            Put(QByteArray(), true);
        } catch (...) {
            std::lock_guard<std::mutex> l(Lock);
            Failure = std::current_exception();
            Changed.notify_all();
        }
    }

    // Deflates the bytes (all of them; `finish` ends the stream) onto the
    // end of Out.
    void Put(const QByteArray &in, bool finish)
    {
        Z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        Z.avail_in = static_cast<uInt>(in.size());
        const int flush = finish ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            const qsizetype room = std::max<qsizetype>(deflateBound(&Z, Z.avail_in), 64 * 1024);
            const qsizetype at = Out.size();
            Out.resize(at + room);
            Z.next_out = reinterpret_cast<Bytef *>(Out.data() + at);
            Z.avail_out = static_cast<uInt>(room);
            const int r = deflate(&Z, flush);
            Out.resize(at + room - Z.avail_out);
            if (r == Z_STREAM_ERROR)
                throw EWriteError();
            if (finish ? r == Z_STREAM_END : (Z.avail_in == 0 && Z.avail_out != 0))
                return;
        }
    }
};

// Inflated bytes pass through a staging buffer of fixed size: zlib decodes
// at full speed only while its output has room for a whole match, so asking
// it for an item's fields a few bytes at a time would decode the section
// symbol by symbol.
struct TCollArchivSection::TInflater {
    static constexpr qsizetype StageBytes = 64 * 1024;

    z_stream Z{};
    std::unique_ptr<char[]> Stage;
    qsizetype At = 0;   // the next staged byte not yet taken
    qsizetype Held = 0; // staged bytes
    bool Ended = false; // the zlib stream ended after the staged bytes
    bool Failed = false; // zlib refused the data after the staged bytes

    TInflater(const QByteArray &data, qsizetype from)
    {
        if (inflateInit(&Z) != Z_OK)
            throw std::bad_alloc();
        Z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData() + from));
        Z.avail_in = static_cast<uInt>(data.size() - from);
    }
    ~TInflater() { inflateEnd(&Z); }

    // Exactly `count` inflated bytes, or EArchivBaseDamaged. Data that zlib
    // refuses fails the read that reaches the last good byte before it (a
    // wrong checksum fails the section's last item); a stream that ends or
    // runs out of input fails only the read that asks for more.
    void Get(char *buffer, int64_t count)
    {
        for (;;) {
            const qsizetype n = qsizetype(std::min<int64_t>(count, Held - At));
            if (n > 0) {
                std::memcpy(buffer, Stage.get() + At, size_t(n));
                At += n;
                buffer += n;
                count -= n;
            }
            if (Failed && At == Held)
                ArchivDamaged();
            if (count == 0)
                return;
            Refill();
        }
    }

    // The length of the item that begins at the next staged byte, when its
    // whole framing (property codes and lengths up to the end mark) lies
    // among the staged bytes; -1 when it does not, or when a length is
    // negative (the careful read reports that). Stages the next bytes first
    // when every staged byte is taken, as the careful read would.
    int64_t StagedItemLength()
    {
        if (At == Held && !Ended && !Failed)
            Refill();
        const char *p = Stage.get() + At;
        const qsizetype left = Held - At;
        qsizetype total = 0;
        for (;;) {
            if (left - total < 2)
                return -1;
            uint16_t code;
            std::memcpy(&code, p + total, 2);
            total += 2;
            if (qFromLittleEndian(code) == END_OF_PROPERTY)
                return total;
            if (left - total < 4)
                return -1;
            int32_t len;
            std::memcpy(&len, p + total, 4);
            total += 4;
            len = qFromLittleEndian(len);
            if (len < 0 || len > left - total)
                return -1;
            total += len;
        }
    }

private:
    // Stages the next inflated bytes; called once every staged byte is taken.
    void Refill()
    {
        if (Ended)
            ArchivDamaged();
        if (!Stage)
            Stage = std::make_unique<char[]>(size_t(StageBytes));
        Z.next_out = reinterpret_cast<Bytef *>(Stage.get());
        Z.avail_out = static_cast<uInt>(StageBytes);
        const int r = inflate(&Z, Z_NO_FLUSH);
        At = 0;
        Held = StageBytes - qsizetype(Z.avail_out);
        if (r == Z_STREAM_END)
            Ended = true;
        else if (r != Z_OK && r != Z_BUF_ERROR)
            Failed = true;
        else if (Held == 0 && Z.avail_in == 0)
            ArchivDamaged();
    }
};

// ---------------------------------------------------------------------------
// The section.

TCollArchivSection::TCollArchivSection(bool bookKind) : FBookKind(bookKind) {}

TCollArchivSection::~TCollArchivSection() = default;

void TCollArchivSection::MisuseError() const
{
    throw EArchivBaseMisuse(FBookKind ? Tr(QStringLiteral("Ошибка. Архив книг не был проинициализирован"))
                                      : Tr(QStringLiteral("Ошибка. Архив не был проинициализирован")));
}

void TCollArchivSection::CheckWriting() const
{
    if (flComp != cdWrite || !FComp)
        MisuseError();
}

void TCollArchivSection::CheckReading() const
{
    if (flComp != cdRead || !FDecomp)
        MisuseError();
}

void TCollArchivSection::ClearData()
{
    FComp.reset();
    FDecomp.reset();
    FData.Clear();
    FCount = 0;
    FRead = 0;
    flComp = cdIdle;
}

void TCollArchivSection::BeginCompress()
{
    FComp.reset();
    FDecomp.reset();
    FCount = 0;
    FRead = 0;
    FData.SetBytes(QByteArray(4, '\0'));
    FData.SetPosition(4);
    FItem.Clear();
    FComp = std::make_unique<TDeflater>(compLev, FData.Bytes());
    flComp = cdWrite;
}

void TCollArchivSection::EndCompress()
{
    if (FComp) {
        DeflateItems();
        const std::unique_ptr<TDeflater> comp = std::move(FComp);
        comp->Finish();
        FData.Rewind();
        FData.WriteInt32(FCount);
    }
    FData.Rewind();
    flComp = cdIdle;
}

void TCollArchivSection::BeginDeCompress()
{
    FComp.reset();
    FDecomp.reset();
    FRead = 0;
    FData.Rewind();
    if (FData.Size() == 0) {
        FCount = 0;
    } else {
        if (FData.Size() < 4)
            ArchivDamaged();
        const int32_t count = FData.ReadInt32();
        if (count < 0 || count > (FData.Size() - 4 + 64) * (ArchivMaxRatio / 2))
            ArchivDamaged();
        FCount = count;
        FDecomp = std::make_unique<TInflater>(FData.Bytes(), 4);
    }
    if (!FDecomp)
        FDecomp = std::make_unique<TInflater>(QByteArray(), 0);
    flComp = cdRead;
}

void TCollArchivSection::EndDeCompress()
{
    FDecomp.reset();
    FData.Rewind();
    flComp = cdIdle;
}

void TCollArchivSection::DeflateItems()
{
    if (FItem.Size() == 0)
        return;
    QByteArray items = std::move(FItem.Bytes());
    FItem.Clear();
    FItem.Bytes().reserve(DeflateBatchBytes + DeflateBatchBytes / 4);
    FComp->Push(std::move(items));
}

void TCollArchivSection::InflateItem()
{
    if (FRead >= FCount)
        ArchivDamaged();
    QByteArray &item = FItem.Bytes();
    // The next item reuses the room of the last, unless that was large.
    if (item.capacity() > ArchivInflateChunk)
        item.clear();
    else
        item.resize(0);
    // Most items lie whole among the staged bytes: they are taken in one
    // copy. Others are taken field by field, across the refills.
    if (const int64_t staged = FDecomp->StagedItemLength(); staged >= 0) {
        item.resize(qsizetype(staged));
        FDecomp->Get(item.data(), staged);
        FItem.Rewind();
        ++FRead;
        return;
    }
    const auto take = [&](int64_t count) {
        if (item.size() + count > ArchivMaxItemBytes)
            ArchivDamaged();
        while (count > 0) {
            const int64_t piece = std::min(count, ArchivInflateChunk);
            const qsizetype at = item.size();
            item.resize(at + piece);
            FDecomp->Get(item.data() + at, piece);
            count -= piece;
        }
    };
    for (;;) {
        const qsizetype at = item.size();
        take(2);
        uint16_t code;
        std::memcpy(&code, item.constData() + at, 2);
        code = qFromLittleEndian(code);
        if (code == END_OF_PROPERTY)
            break;
        take(4);
        int32_t len;
        std::memcpy(&len, item.constData() + at + 2, 4);
        len = qFromLittleEndian(len);
        if (len < 0)
            ArchivDamaged();
        take(len);
    }
    FItem.Rewind();
    ++FRead;
}

template <typename Write>
void TCollArchivSection::PutItem(Write write)
{
    CheckWriting();
    // Items are gathered behind one another and handed to the deflating
    // thread a batch at a time: handed over one by one, their buffers and
    // the queue's lock went back and forth between the threads for every
    // item, which cost the writing thread about as much again as writing
    // them. An item whose writing fails leaves nothing behind.
    const int64_t start = FItem.Size();
    FItem.SetPosition(start);
    try {
        write(static_cast<TStream &>(FItem));
    } catch (...) {
        FItem.Bytes().truncate(qsizetype(start));
        FItem.SetPosition(start);
        throw;
    }
    ++FCount;
    if (FItem.Size() >= DeflateBatchBytes)
        DeflateItems();
}

TStream &TCollArchivSection::ReadItem()
{
    CheckReading();
    InflateItem();
    return FItem;
}

template <typename Read>
void TCollArchivSection::GetItem(Read read)
{
    TStream &item = ReadItem();
    try {
        read(item);
    } catch (const EArchivBaseDamaged &) {
        throw;
    } catch (const std::exception &) {
        ArchivDamaged();
    }
}

void TCollArchivListBook::SaveToStream(const TArchivListBook &item)
{
    PutItem([&](TStream &s) { item.SaveToStream(s); });
}

void TCollArchivListBook::LoadFromStream(TArchivListBook &item)
{
    GetItem([&](TStream &s) { item.LoadFromStream(s); });
}

void TCollArchivBook::SaveToStream(TArchivBook &item)
{
    item.IsSaveTch = IsSaveTch;
    item.IsDeleteBook = IsDeleteBook;
    PutItem([&](TStream &s) { item.SaveToStream(s); });
}

void TCollArchivBook::LoadFromStream(TArchivBook &item)
{
    GetItem([&](TStream &s) { item.LoadFromStream(s); });
}

void TCollArchivTable::SaveToStream(const TArchivTable &item)
{
    PutItem([&](TStream &s) { item.SaveToStream(s); });
}

void TCollArchivTable::LoadFromStream(TArchivTable &item)
{
    GetItem([&](TStream &s) { item.LoadFromStream(s); });
}

void TCollArchiveTchHtml::SaveToStream(const TArchivTchHtml &item)
{
    PutItem([&](TStream &s) { item.SaveToStream(s); });
}

void TCollArchiveTchHtml::LoadFromStream(TArchivTchHtml &item)
{
    GetItem([&](TStream &s) { item.LoadFromStream(s); });
}

void TCollArchivRasc::SaveToStream(TIBRascenkaUa &item)
{
    PutItem([&](TStream &s) { item.SaveToArchive(s); });
}

void TCollArchivRasc::LoadFromStream(TIBRascenkaUa &item)
{
    GetItem([&](TStream &s) { item.LoadFromArchive(s); });
}

void TCollArchivRascObs::SaveToStream(TIBRascenkaObserve &item)
{
    PutItem([&](TStream &s) { item.SaveToArchive(s); });
}

void TCollArchivRascObs::LoadFromStream(TIBRascenkaObserve &item)
{
    GetItem([&](TStream &s) { item.LoadFromArchive(s); });
}

void TCollArchivRascN2::SaveToStream(TIBRascenkaKonstMetal &item)
{
    PutItem([&](TStream &s) { item.SaveToArchive(s); });
}

void TCollArchivRascN2::LoadFromStream(TIBRascenkaKonstMetal &item)
{
    GetItem([&](TStream &s) { item.LoadFromArchive(s); });
}

void TCollArchivKoeff::SaveToStream(const TKoefficent &item)
{
    PutItem([&](TStream &s) { item.SaveToArchiv(s); });
}

void TCollArchivKoeff::LoadFromStream(TKoefficent &item)
{
    GetItem([&](TStream &s) { item.LoadFromArchiv(s); });
}

void TCollArchivPopr::SaveToStream(const TPopravka &item)
{
    PutItem([&](TStream &s) { item.SaveToArchive(s); });
}

void TCollArchivPopr::LoadFromStream(TPopravka &item)
{
    GetItem([&](TStream &s) { item.LoadFromArchive(s); });
}
