// Enciphering and deciphering 64 MiB in place with each stream cipher (IDEA,
// Blowfish, CAST-128), through the same wrappers the program uses.
// bench/cipher_speed.sh sets the figures beside `openssl speed`.
#include "Util3.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int64_t Size = 64ll << 20;

QByteArray data()
{
    QByteArray b(Size, Qt::Uninitialized);
    std::mt19937 rng(7);
    for (char &c : b)
        c = static_cast<char>(rng());
    return b;
}

template <class TCipher, bool Enciphering>
void Run(benchmark::State &state)
{
    TCipher c;
    c.Init(QStringLiteral("Qe7Vt!mz0Rp^Lk8wNb2$Hs5cXy9Gd&Uf3"));
    TMemoryStream s(data());
    for (auto _ : state) {
        if (Enciphering) {
            // The padding brings it to 64 MiB again.
            s.SetSize(Size - 8);
            c.SaveToStream(s);
        } else {
            c.LoadFromStream(s);
        }
        benchmark::DoNotOptimize(s.Bytes().constData());
    }
    state.SetBytesProcessed(state.iterations() * Size);
}

BENCHMARK(Run<TStreamI, true>)->Name("IDEA/encipher")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Run<TStreamI, false>)->Name("IDEA/decipher")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Run<TStreamBF, true>)->Name("Blowfish/encipher")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Run<TStreamBF, false>)->Name("Blowfish/decipher")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Run<TStreamC, true>)->Name("CAST-128/encipher")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Run<TStreamC, false>)->Name("CAST-128/decipher")->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
