// Normative-base archives of the synthetic base's 20 000 rates, in memory,
// each step against the plainest way to do the same work.
//
// BM_ArchivWrite: the archive written from the rate records (each record's
// item written, the items deflated on a second thread as they come, the
// body digested and enciphered). Its baseline does what no archive writer
// can do without, on the items' bytes as the records write them: one
// deflate at level 9, the SHA-256 digest and Blowfish, on one thread.
// The goal is on processor time (every thread of the process, as Google
// Benchmark measures it with MeasureProcessCPUTime; the same time sets how
// many iterations make a repetition's 2 s), not on the time that passes:
// the writer hides its records' writing behind the deflate on a second
// core, so a ratio of elapsed times measures whether a core is free (near 1
// with a free one). A baseline on two threads would not be closer: its
// digest and cipher run over the 470 KB of deflated body, 2 % of the
// deflate, so its second thread would have next to nothing to hide, and
// the deflate is one zlib stream that a plain baseline cannot split. In
// processor time both sides count all their work wherever it runs.
// Goal: within 1.3 times. From the profile (instructions, callgrind): the
// deflate is the same on both sides (2.85 billion), the digest and cipher
// too (0.06); the writer on top writes the 20 000 records (0.62 billion,
// 0.21 of the baseline) and hands the items over 64 KB at a time (nothing
// to speak of; handed over one by one they cost the writing thread as
// much again, more on busy cores): 1.22 in instructions. In processor time
// the records' writing is 0.14 of the baseline on one core (0.19 before
// the memory stream grew in place and texts were encoded on the stack);
// the deflate, fed from another core, ran from 0.9 to 1.13 times its time
// on one thread on 2 pinned cores of this virtual machine, from one
// minute to the next: 1.05 to 1.27 in all. Both run for 2 s a repetition:
// the goal holds in every repetition, and processor time too moves with
// what else the machine runs, less over more iterations.
// Processor time cannot see the writer wait: a hand-over that blocks its
// writing thread until the deflate has taken its items, or the reverse,
// costs time and no processor. Guard, on the time that passes: within 1.5
// times, in every repetition. A writer that never waits takes at most its
// processor time (measured: on one core the ratio of elapsed times was
// that of processor times, 1.14; on two pinned cores, quiet or with a
// program at nice 19 spinning on each, 1.01 to 1.21 against 1.10 to 1.27
// in processor time), so the guard is the processor goal with room for the
// noise of elapsed time. It catches waits of about a third of the
// baseline's time on busy cores, half of it with a free core (150 to
// 250 ms a write).
//
// BM_ArchivRead: the archive read (header checked, body deciphered, digest
// checked, sections framed, every item inflated one by one and its framing
// checked), the items' bytes handed over unparsed. Its baseline: Blowfish
// over the body, its SHA-256 checked, one inflate of all the items at once.
// Goal: within 1.3 times.
//
// BM_RateParse: every rate record read from its item's bytes, as a restore
// reads it (TIBRascenkaUa::LoadFromArchive). Its baseline is the plainest
// parse of the same bytes: one pass over them where they lie, every field
// read into a flat structure (texts decoded from Windows-1251, the kinds of
// works and their sub-kinds into plain vectors), every length checked.
// Goal: within 4 times, from the profile (instructions, callgrind): the
// records' readers do the flat pass's field reads and text decoding at
// about the same cost, and on top of it copy every property into a stream
// of the reader's own before reading it (a kind of works lies four levels
// deep: item, record, list of kinds, kind), which costs about as much again,
// and allocate those streams and an object per kind and list, about half as
// much again; with the lower rate at which the processor runs code that
// allocates, that measured 3.2 times. Reading fields where they lie would
// change every reader of the stream layer, not this one.
//
// The parse is measured apart from the read so that neither baseline runs
// the code it stands beside: a read baseline that parsed with the records'
// own code would grow with them.

#include "UArchivBase.h"
#include "UClassIBRascenkaParent.h"
#include "UNormBaseSynthetic.h"
#include "BenchPlainReader.h"
#include "Util3.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QtEndian>

#include <cstring>
#include <stdexcept>
#include <vector>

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

QByteArray Sha256(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// The digest of the bytes with the zero padding that the cipher will add.
QByteArray PaddedSha256(const QByteArray &bytes)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(bytes);
    hash.addData(QByteArray(8 - bytes.size() % 8, '\0'));
    return hash.result();
}

void BM_ArchivWrite(benchmark::State &state)
{
    TArchivBench &b = Bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.Write().size());
    state.counters["rates"] = double(b.Rates.size());
    state.counters["bytes"] = double(b.Archive.size());
    state.counters["items"] = double(b.Items.size());
}
// Processor time: every thread's of the process (the writer's second one
// too), which also sets how many iterations make the 2 s.
BENCHMARK(BM_ArchivWrite)->Unit(benchmark::kMillisecond)->MinTime(2)->MeasureProcessCPUTime();

void BM_ArchivWrite_Baseline(benchmark::State &state)
{
    TArchivBench &b = Bench();
    for (auto _ : state) {
        TMemoryStream packed(Deflated(b.Items));
        benchmark::DoNotOptimize(PaddedSha256(packed.Bytes()));
        TStreamBF cipher;
        cipher.Init(ArchivBaseKeyDefault());
        cipher.SaveToStream(packed);
        benchmark::DoNotOptimize(packed.Size());
    }
}
BENCHMARK(BM_ArchivWrite_Baseline)->Unit(benchmark::kMillisecond)->MinTime(2)->MeasureProcessCPUTime();

void BM_ArchivRead(benchmark::State &state)
{
    TArchivBench &b = Bench();
    for (auto _ : state) {
        TMemoryStream in(b.Archive);
        TArchivBase a;
        QString error;
        a.ReadArchive(in, error);
        a.ARascs->BeginDeCompress();
        int64_t bytes = 0;
        for (int32_t i = 0; i < a.ARascs->FCount; ++i)
            bytes += a.ARascs->ReadItem().Size();
        a.ARascs->EndDeCompress();
        if (bytes != b.Items.size())
            state.SkipWithError("items lost");
    }
}
BENCHMARK(BM_ArchivRead)->Unit(benchmark::kMillisecond);

void BM_ArchivRead_Baseline(benchmark::State &state)
{
    TArchivBench &b = Bench();
    TMemoryStream sealed(Deflated(b.Items));
    const QByteArray digest = PaddedSha256(sealed.Bytes());
    TStreamBF cipher;
    cipher.Init(ArchivBaseKeyDefault());
    cipher.SaveToStream(sealed);
    const QByteArray enciphered = sealed.Bytes();
    for (auto _ : state) {
        TMemoryStream body(enciphered);
        cipher.LoadFromStream(body);
        if (Sha256(body.Bytes()) != digest)
            state.SkipWithError("digest");
        QByteArray items(b.Items.size(), Qt::Uninitialized);
        uLongf got = uLongf(items.size());
        uLong used = uLong(body.Size());
        if (uncompress2(reinterpret_cast<Bytef *>(items.data()), &got,
                        reinterpret_cast<const Bytef *>(body.Bytes().constData()), &used) != Z_OK)
            state.SkipWithError("inflate");
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_ArchivRead_Baseline)->Unit(benchmark::kMillisecond);

void BM_RateParse(benchmark::State &state)
{
    TArchivBench &b = Bench();
    for (auto _ : state) {
        TMemoryStream items(b.Items);
        TIBRascenkaUa r;
        double sum = 0;
        for (size_t i = 0; i < b.Rates.size(); ++i) {
            r.LoadFromArchive(items);
            sum += r.A;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RateParse)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the plain parse

struct TPlainKindList;

struct TPlainKind {
    int32_t Id = 0, Stage = 0, ParentId = 0;
    bool Enabled = false;
    double Value[3] = {}, KoefValue = 0, Static = 0, Entered = 0;
    QString Ispol, ValueText[3], Note, KoefFormula;
    std::vector<TPlainKindList> Sub; // none or one
};

struct TPlainKindList {
    QString Name, Code;
    int32_t Estimate = 0;
    std::vector<TPlainKind> Items;
};

struct TPlainRate {
    QString Code, Name[2], Size[2], Sostav[2], Category[2], Print[2], Formula;
    double A = 0, B = 0, K1 = 0, K2 = 0, K4 = 0, MinO = 0, MaxO = 0, Survey[3] = {}, Wages = 0, Labour = 0;
    int32_t Costs = 0, State = 0;
    uint8_t SurveyKind = 0, SurveyType = 0;
    TPlainKindList Kinds;
    std::vector<TPlainKindList> Variants;
    QString MarketVars, BasisVars;
};

void ParseKindList(TPlainReader &r, TPlainKindList &list);

void ParseKind(TPlainReader &r, TPlainKind &k)
{
    uint16_t code;
    TPlainReader p(nullptr, nullptr);
    while (r.Next(code, p)) {
        switch (code) {
        case 1:
            k.Id = p.Int();
            k.Enabled = p.Byte() != 0;
            k.Stage = p.Int();
            for (double &v : k.Value)
                v = p.Double();
            break;
        case 2:
            if (!p.AtEnd()) {
                k.Sub.resize(1);
                ParseKindList(p, k.Sub[0]);
            }
            break;
        case 3: k.Ispol = p.Str(); break;
        case 4:
            for (QString &t : k.ValueText)
                t = p.Str();
            break;
        case 5: k.Note = p.Str(); break;
        case 6:
            k.KoefValue = p.Double();
            k.KoefFormula = p.Str();
            break;
        case 7: k.Static = p.Double(); break;
        case 8: k.Entered = p.Double(); break;
        case 9: k.ParentId = p.Int(); break;
        default: break;
        }
    }
}

void ParseKindList(TPlainReader &r, TPlainKindList &list)
{
    list.Items.clear();
    uint16_t code;
    TPlainReader p(nullptr, nullptr);
    while (r.Next(code, p)) {
        switch (code) {
        case 1: list.Name = p.Str(); break;
        case 2: {
            const int32_t n = p.Int();
            if (n < 0)
                throw std::runtime_error("negative count");
            for (int32_t i = 0; i < n; ++i)
                ParseKind(p, list.Items.emplace_back());
            break;
        }
        case 3: list.Estimate = p.Int(); break;
        case 4: list.Code = p.Str(); break;
        default: break;
        }
    }
}

void ParseRecord(TPlainReader &r, TPlainRate &rate)
{
    uint16_t code;
    TPlainReader p(nullptr, nullptr);
    while (r.Next(code, p)) {
        switch (code) {
        case 1:
            for (int l = 0; l < 2; ++l) {
                rate.Name[l] = p.Str();
                rate.Size[l] = p.Str();
            }
            rate.Sostav[0] = p.Str();
            for (double *v : {&rate.A, &rate.B, &rate.K1, &rate.K2, &rate.MinO, &rate.MaxO})
                *v = p.Double();
            rate.Costs = p.Int();
            break;
        case 2: ParseKindList(p, rate.Kinds); break;
        case 3: {
            rate.Variants.clear();
            const int32_t n = p.AtEnd() ? 0 : p.Int();
            for (int32_t i = 0; i < n; ++i)
                ParseKindList(p, rate.Variants.emplace_back());
            break;
        }
        case 4:
            rate.Category[0] = p.Str();
            rate.Category[1] = p.Str();
            break;
        case 5: rate.K4 = p.Double(); break;
        case 6: rate.SurveyKind = p.Byte(); break;
        case 7:
            rate.SurveyType = p.Byte();
            for (double &v : rate.Survey)
                v = p.Double();
            break;
        case 8: {
            uint16_t c;
            TPlainReader lines(nullptr, nullptr);
            while (p.Next(c, lines))
                (c == 1 ? rate.MarketVars : rate.BasisVars) = lines.RestText();
            break;
        }
        case 9: rate.Formula = p.Str(); break;
        case 10:
            rate.Wages = p.Double();
            rate.Labour = p.Double();
            break;
        case 11:
            // Structural elements: the synthetic base has none.
            if (!p.AtEnd() && p.Int() != 0)
                throw std::runtime_error("structural elements");
            break;
        case 12:
            rate.Print[0] = p.Str();
            rate.Print[1] = p.Str();
            break;
        case 13: rate.Sostav[1] = p.Str(); break;
        default: break;
        }
    }
}

// One item: the basis code, the record, the state.
void ParseItem(TPlainReader &r, TPlainRate &rate)
{
    uint16_t code;
    TPlainReader p(nullptr, nullptr);
    while (r.Next(code, p)) {
        switch (code) {
        case 1: rate.Code = p.Str(); break;
        case 2: ParseRecord(p, rate); break;
        case 3: rate.State = p.Int(); break;
        default: break;
        }
    }
}

void BM_RateParse_Baseline(benchmark::State &state)
{
    TArchivBench &b = Bench();
    for (auto _ : state) {
        TPlainReader items(b.Items.constData(), b.Items.constData() + b.Items.size());
        TPlainRate rate;
        double sum = 0;
        try {
            for (size_t i = 0; i < b.Rates.size(); ++i) {
                ParseItem(items, rate);
                sum += rate.A;
            }
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        if (!items.AtEnd())
            state.SkipWithError("items left over");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RateParse_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
