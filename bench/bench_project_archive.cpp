// Project archives ".spr" of a project of 20 estimates with 5 000 rate
// lines in all, on the embedded engine. Writing the archive of the project
// in memory (the backup copy of an opened project) against the bare steps
// it is made of: the archive image, zlib at level 9 and CAST-128 of it.
// Restoring the archive into a folder against the reverse of those steps,
// the recalculation a restored project must have (its contract price by
// the rule, which may carry the price's coefficient into the lines, then the
// whole document: longer than the save itself) and the project's
// save. Goal: each within 1.5 times its baseline.

#include "BenchProject.h"
#include "UProjectArchive.h"
#include "UProjectDogovorCena.h"
#include "Util3.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

namespace {

constexpr int Estimates = 20;
constexpr int Lines = 5000;

struct TBench : TBenchStoredProject {
    QByteArray File;

    TBench() : TBenchStoredProject(Estimates, Lines)
    {
        TMemoryStream out;
        SaveProjectToArhive(Dm, Guid, out, 0, Project.get());
        File = out.Bytes();
    }
};

TBench &Bench()
{
    static TBench bench;
    return bench;
}

QByteArray Packed(const QByteArray &image)
{
    uLongf size = compressBound(uLong(image.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(image.constData()),
              uLong(image.size()), 9);
    packed.resize(qsizetype(size));
    return packed;
}

void BM_Archive_Write(benchmark::State &state)
{
    TBench &b = Bench();
    for (auto _ : state) {
        TMemoryStream out;
        SaveProjectToArhive(b.Dm, b.Guid, out, 0, b.Project.get());
        benchmark::DoNotOptimize(out.Size());
    }
}
BENCHMARK(BM_Archive_Write)->Unit(benchmark::kMillisecond);

void BM_Archive_Write_Baseline(benchmark::State &state)
{
    TBench &b = Bench();
    for (auto _ : state) {
        TMemoryStream image;
        b.Project->SaveToArhiv(image);
        TMemoryStream packed(Packed(image.Bytes()));
        TStreamC cipher;
        cipher.Init(ArhivKeyDefault);
        cipher.SaveToStream(packed);
        benchmark::DoNotOptimize(packed.Size());
    }
}
BENCHMARK(BM_Archive_Write_Baseline)->Unit(benchmark::kMillisecond);

void BM_Archive_Restore(benchmark::State &state)
{
    TBench &b = Bench();
    TArhivRestore restore;
    restore.UserName = QStringLiteral("bench");
    for (auto _ : state) {
        QString last;
        RestoreArchive(b.Dm, b.File, 1, restore, {}, last);
        benchmark::DoNotOptimize(last);
    }
}
BENCHMARK(BM_Archive_Restore)->Unit(benchmark::kMillisecond);

void BM_Archive_Restore_Baseline(benchmark::State &state)
{
    TBench &b = Bench();
    TMemoryStream image;
    b.Project->SaveToArhiv(image);
    const QByteArray plain = image.Bytes();
    TMemoryStream sealed(Packed(plain));
    TStreamC cipher;
    cipher.Init(ArhivKeyDefault);
    cipher.SaveToStream(sealed);
    const QByteArray enciphered = sealed.Bytes();
    for (auto _ : state) {
        TMemoryStream body(enciphered);
        cipher.LoadFromStream(body);
        QByteArray unpacked(plain.size(), Qt::Uninitialized);
        uLongf got = uLongf(plain.size());
        uLong used = uLong(body.Size());
        uncompress2(reinterpret_cast<Bytef *>(unpacked.data()), &got,
                    reinterpret_cast<const Bytef *>(body.Bytes().constData()), &used);
        TMemoryStream in(unpacked);
        TCollSmetaDocument p;
        p.LoadFromArhiv(in);
        p.SetNewProject();
        p.StateDoc = 2;
        p.ModifyProp = p.ModifyKoef = p.ModifyDopZat = p.ModifyPrnOpt = p.ModifyDCena = true;
        CalcDogovorCenaByRule(p, nullptr, nullptr);
        p.CalcDocument(nullptr, nullptr, false);
        InsertProjectsRow(b.Dm.DBProj, p.Guid);
        p.SaveToBase(b.Dm.DBProj);
    }
}
BENCHMARK(BM_Archive_Restore_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
