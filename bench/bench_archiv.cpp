// Normative-base archives of the synthetic base's 20 000 rates, in memory.
// Writing (items deflated one by one, the body digested and enciphered)
// and reading (deciphered, checked, items inflated one by one and parsed
// into rate records) against the bare steps of the same item bytes: zlib at
// level 9 and Blowfish, and back. Goal: within 1.3 times the baseline.
//
// The read's baseline does every step a reader cannot do without, each in
// its plainest form: Blowfish over the body, its SHA-256 checked, one
// inflate of all the items at once, and every item parsed into a rate
// record from those bytes. The parse and the check belong in it: a reader
// that left either out would hand over no rates or unchecked ones, and the
// parse alone takes most of the time, so a baseline without it measured the
// rate records' own code, not the archive reader. What the ratio shows is
// then the reader's own cost: the header, the sections and their framing,
// and the items inflated one at a time.

#include "UArchivBase.h"
#include "UClassIBRascenkaParent.h"
#include "UNormBaseSynthetic.h"
#include "Util3.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>

#include <zlib.h>

namespace {

struct TArchivBench {
    std::vector<TIBRascenkaUa *> Rates;
    TNormBase Base;
    QByteArray Items; // every rate's archive form, back to back
    QByteArray Archive;

    TArchivBench() : Base(MakeSyntheticNormBase())
    {
        for (TNbBook &b : Base.Books)
            for (TNbRate &r : b.Rates)
                Rates.push_back(static_cast<TIBRascenkaUa *>(r.Record.get()));
        for (TIBRascenkaUa *r : Rates) {
            TMemoryStream s;
            r->SaveToArchive(s);
            Items += s.Bytes();
        }
        Archive = Write();
    }

    QByteArray Write()
    {
        TArchivBase a;
        a.ARascs->BeginCompress();
        for (TIBRascenkaUa *r : Rates)
            a.ARascs->SaveToStream(*r);
        a.ARascs->EndCompress();
        TMemoryStream out;
        a.WriteArchive(out);
        return out.Bytes();
    }
};

TArchivBench &Bench()
{
    static TArchivBench bench;
    return bench;
}

QByteArray Deflated(const QByteArray &plain)
{
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(plain.constData()),
              uLong(plain.size()), 9);
    packed.resize(qsizetype(size));
    return packed;
}

void BM_ArchivWrite(benchmark::State &state)
{
    TArchivBench &b = Bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.Write().size());
    state.counters["rates"] = double(b.Rates.size());
    state.counters["bytes"] = double(b.Archive.size());
}
BENCHMARK(BM_ArchivWrite)->Unit(benchmark::kMillisecond);

void BM_ArchivWrite_Baseline(benchmark::State &state)
{
    TArchivBench &b = Bench();
    for (auto _ : state) {
        TMemoryStream packed(Deflated(b.Items));
        TStreamBF cipher;
        cipher.Init(ArchivBaseKeyDefault());
        cipher.SaveToStream(packed);
        benchmark::DoNotOptimize(packed.Size());
    }
}
BENCHMARK(BM_ArchivWrite_Baseline)->Unit(benchmark::kMillisecond);

void BM_ArchivRead(benchmark::State &state)
{
    TArchivBench &b = Bench();
    for (auto _ : state) {
        TMemoryStream in(b.Archive);
        TArchivBase a;
        QString error;
        a.ReadArchive(in, error);
        a.ARascs->BeginDeCompress();
        TIBRascenkaUa r;
        for (int32_t i = 0; i < a.ARascs->FCount; ++i)
            a.ARascs->LoadFromStream(r);
        a.ARascs->EndDeCompress();
        benchmark::DoNotOptimize(r.A);
    }
}
BENCHMARK(BM_ArchivRead)->Unit(benchmark::kMillisecond);

void BM_ArchivRead_Baseline(benchmark::State &state)
{
    TArchivBench &b = Bench();
    TMemoryStream sealed(Deflated(b.Items));
    TStreamBF cipher;
    cipher.Init(ArchivBaseKeyDefault());
    cipher.SaveToStream(sealed);
    const QByteArray enciphered = sealed.Bytes();
    const QByteArray digest = [&] {
        TMemoryStream body(enciphered);
        cipher.LoadFromStream(body);
        return QCryptographicHash::hash(body.Bytes(), QCryptographicHash::Sha256);
    }();
    for (auto _ : state) {
        TMemoryStream body(enciphered);
        cipher.LoadFromStream(body);
        if (QCryptographicHash::hash(body.Bytes(), QCryptographicHash::Sha256) != digest)
            state.SkipWithError("digest");
        QByteArray items(b.Items.size(), Qt::Uninitialized);
        uLongf got = uLongf(items.size());
        uLong used = uLong(body.Size());
        uncompress2(reinterpret_cast<Bytef *>(items.data()), &got,
                    reinterpret_cast<const Bytef *>(body.Bytes().constData()), &used);
        TMemoryStream plain(std::move(items));
        TIBRascenkaUa r;
        for (size_t i = 0; i < b.Rates.size(); ++i)
            r.LoadFromArchive(plain);
        benchmark::DoNotOptimize(r.A);
    }
}
BENCHMARK(BM_ArchivRead_Baseline)->Unit(benchmark::kMillisecond);

// The goal's pair: a write and a read against deflate, Blowfish and back.
void BM_ArchivWriteRead(benchmark::State &state)
{
    TArchivBench &b = Bench();
    for (auto _ : state) {
        TMemoryStream in(b.Write());
        TArchivBase a;
        QString error;
        a.ReadArchive(in, error);
        a.ARascs->BeginDeCompress();
        TIBRascenkaUa r;
        for (int32_t i = 0; i < a.ARascs->FCount; ++i)
            a.ARascs->LoadFromStream(r);
        a.ARascs->EndDeCompress();
        benchmark::DoNotOptimize(r.A);
    }
}
BENCHMARK(BM_ArchivWriteRead)->Unit(benchmark::kMillisecond);

void BM_ArchivWriteRead_Baseline(benchmark::State &state)
{
    TArchivBench &b = Bench();
    for (auto _ : state) {
        TMemoryStream body(Deflated(b.Items));
        TStreamBF cipher;
        cipher.Init(ArchivBaseKeyDefault());
        cipher.SaveToStream(body);
        cipher.LoadFromStream(body);
        QByteArray items(b.Items.size(), Qt::Uninitialized);
        uLongf got = uLongf(items.size());
        uLong used = uLong(body.Size());
        uncompress2(reinterpret_cast<Bytef *>(items.data()), &got,
                    reinterpret_cast<const Bytef *>(body.Bytes().constData()), &used);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_ArchivWriteRead_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
