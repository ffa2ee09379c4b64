// Fuzz target of the stored forms of the persistent objects (libFuzzer;
// built and run by scripts/fuzz.sh). The first byte picks the kind of
// object; the rest is read as its stored form, as a damaged project or
// template would be. A read may fail with an exception; what was read must
// then save and read back, and after one round of migration its saved form
// must stay the same: a project that opens must never fail to be saved
// again, nor change each time it is saved.

#include "ClassCalculatorU.h"
#include "Foundation.h"
#include "PropJSONU.h"
#include "Streams.h"
#include "UClassAnalyticVariablesList.h"
#include "UClassDCPokaz.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassNalog.h"
#include "UClassNorms.h"
#include "UClassPayPF.h"
#include "UClassPopravka.h"
#include "UClassRascAnalytic.h"
#include "UClassStructSmtCost.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

template <typename T>
QByteArray Saved(T &object)
{
    TMemoryStream out;
    object.SaveToStream(out);
    return out.Bytes();
}

// Reads the bytes into a fresh object; then its saved form must read back,
// and from the second round on the saved form must stay the same (the first
// read may still migrate older or incomplete data).
template <typename T>
void RoundTrip(const std::function<std::unique_ptr<T>()> &make, const QByteArray &bytes)
{
    std::unique_ptr<T> first = make();
    try {
        TMemoryStream in(bytes);
        first->LoadFromStream(in);
    } catch (const std::exception &) {
        return;
    }
    QByteArray saved = Saved(*first);
    QByteArray previous;
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<T> next = make();
        TMemoryStream again(saved);
        next->LoadFromStream(again);
        previous = saved;
        saved = Saved(*next);
    }
    if (saved != previous) {
        std::fprintf(stderr, "ONCE  %s\nTWICE %s\n", previous.toHex(' ').constData(), saved.toHex(' ').constData());
        std::abort();
    }
}

template <typename T>
std::function<std::unique_ptr<T>()> Plain()
{
    return [] { return std::make_unique<T>(); };
}

// A new contract price has its norm sets on method 5 and its own method 0
// until a project sets it; a stored one always has the two alike.
template <typename T>
std::function<std::unique_ptr<T>()> ContractPrice()
{
    return [] {
        auto price = std::make_unique<T>();
        price->SetTypeDSTU(0);
        return price;
    };
}

} // namespace

#ifdef STORED_FUZZ_SEEDS

namespace {

void WriteSeed(const QString &folder, int kind, const QByteArray &saved)
{
    QFile f(QDir(folder).filePath(QStringLiteral("seed-%1-%2").arg(kind).arg(qHash(saved))));
    if (!f.open(QIODevice::WriteOnly))
        std::exit(1);
    f.write(QByteArray(1, char(kind)) + saved);
}

} // namespace

// Writes the saved forms of the built-in objects as the seed corpus.
int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    TCollDopZatrati rasch;
    DefaultRasch(rasch);
    WriteSeed(folder, 0, Saved(rasch));
    TCollDopZatrati method;
    DefaultRaschMetod(method);
    WriteSeed(folder, 0, Saved(method));
    WriteSeed(folder, 3, Saved(NalogsGlobRef()));
    TCollNorms norms;
    norms.Init(1);
    WriteSeed(folder, 4, Saved(norms));
    TCollPayPF pay;
    pay.Init(11);
    WriteSeed(folder, 5, Saved(pay));
    TNaborCollStructSmtCost structure;
    structure.Init(7, 1);
    WriteSeed(folder, 7, Saved(structure));
    TDogovorCena price;
    WriteSeed(folder, 12, Saved(price));
    TDCPokaz indicator;
    WriteSeed(folder, 13, Saved(indicator));
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 14) {
    case 0: RoundTrip(Plain<TCollDopZatrati>(), bytes); break;
    case 1: RoundTrip<TCollKoefficent>([] { return std::make_unique<TCollKoefficent>(QStringLiteral("К")); }, bytes); break;
    case 2: RoundTrip(Plain<TCollKoefProc>(), bytes); break;
    case 3: RoundTrip(Plain<TCollNalog>(), bytes); break;
    case 4: RoundTrip(Plain<TCollNorms>(), bytes); break;
    case 5: RoundTrip(Plain<TCollPayPF>(), bytes); break;
    case 6: RoundTrip(Plain<TCollPopravka>(), bytes); break;
    case 7: RoundTrip(Plain<TNaborCollStructSmtCost>(), bytes); break;
    case 8: RoundTrip<TCollCalculator>([] { return std::make_unique<TCollCalculator>(); }, bytes); break;
    case 9: RoundTrip<TPropJSON>([] { return std::make_unique<TPropJSON>(); }, bytes); break;
    case 10: RoundTrip(Plain<TAnalyticVariablesList>(), bytes); break;
    case 11: RoundTrip(Plain<TCollRascAnalytic>(), bytes); break;
    case 12: RoundTrip(ContractPrice<TDogovorCena>(), bytes); break;
    case 13: RoundTrip(ContractPrice<TDCPokaz>(), bytes); break;
    }
    return 0;
}

#endif
