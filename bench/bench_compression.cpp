// Packing and unpacking 16 MiB of technical-part HTML (Windows-1251, Russian
// and Ukrainian, as a word processor exports it) through the blob container
// at every level. Reports MB/s and the packed size against gzip -6 and
// bzip2 -9 of the same data (counters ratio_vs_gzip6, ratio_vs_bzip2_9:
// packed size / reference size, below 1 is smaller).
//
// The PPM block coder alone: 1 MiB of the same text packed and unpacked at
// order 5 with 25 MiB of model memory (the container's normal PPM level),
// against zlib level 5 on the same data (BM_PPMText, BM_ZlibText; MB/s of
// the unpacked size both ways, packed_KiB the packed size).
//
// BM_ContainerVsZlib puts the container's own cost beside zlib's: 1 MiB of
// the same text packed and unpacked through the container at zlibNormal
// and, in the same iteration, with compress2 (level 5) / uncompress alone.
// The counter "ratio" is the median of the iterations' ratios of the
// container's time to zlib's (the goal is at most 1.15); container_ms and
// zlib_ms are the median times.

#include "EasyCompression.h"
#include "PPMCoder.h"
#include "Win1251.h"

#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <zlib.h>

#include <chrono>
#include <random>

namespace {

constexpr qsizetype DataSize = 16 * 1024 * 1024;

class THtmlGenerator {
public:
    QByteArray Make(qsizetype size)
    {
        QString html = QStringLiteral(
            "<html>\r\n<head>\r\n<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">\r\n"
            "<style>\r\np.MsoNormal {margin:0cm; font-size:12.0pt; font-family:\"Times New Roman\"}\r\n"
            "td {font-size:10.0pt; font-family:Arial}\r\n</style>\r\n</head>\r\n<body lang=RU>\r\n");
        QByteArray out = ToWin1251(html);
        while (out.size() < size) {
            QString part;
            switch (Rng() % 4) {
            case 0: part = Heading(); break;
            case 1:
            case 2: part = Paragraph(); break;
            default: part = Table(); break;
            }
            out += ToWin1251(part);
        }
        out.truncate(size);
        return out;
    }

private:
    QString Pick(const QStringList &list) { return list[int(Rng() % uint32_t(list.size()))]; }

    QString Sentence()
    {
        static const QStringList ru = {
            "стоимость", "работ", "определяется", "по", "таблице", "с", "учетом", "коэффициента", "категории",
            "сложности", "инженерно-геологических", "изысканий", "при", "выполнении", "в", "зимний", "период",
            "применяется", "повышающий", "объекта", "проектной", "документации", "стадии", "рабочий", "проект",
            "согласно", "пункту", "общих", "указаний", "сборника", "цен", "на", "проектные", "работы", "для",
            "строительства", "зданий", "и", "сооружений", "нормативной", "трудоемкости", "исполнителей",
        };
        static const QStringList uk = {
            "вартість", "робіт", "визначається", "за", "таблицею", "з", "урахуванням", "коефіцієнта", "категорії",
            "складності", "інженерно-геологічних", "вишукувань", "під", "час", "виконання", "у", "зимовий",
            "період", "застосовується", "підвищувальний", "об'єкта", "проєктної", "документації", "стадії",
            "робочий", "проєкт", "згідно", "з", "пунктом", "загальних", "вказівок", "збірника", "цін",
            "будівництва", "будівель", "і", "споруд", "нормативної", "трудомісткості", "виконавців", "їх",
        };
        const QStringList &words = Rng() % 3 ? ru : uk;
        QString s = Pick(words);
        s[0] = s[0].toUpper();
        for (int n = 4 + int(Rng() % 18); n > 0; --n) {
            s += QLatin1Char(' ') + Pick(words);
            if (Rng() % 12 == 0)
                s += QStringLiteral(" %1,%2").arg(1 + Rng() % 3).arg(Rng() % 100, 2, 10, QLatin1Char('0'));
        }
        return s + QLatin1Char('.');
    }

    QString Heading()
    {
        static const QStringList titles = {"Общие указания", "Загальні вказівки", "Техническая часть",
                                           "Технічна частина", "Примечания к таблице", "Примітки до таблиці",
                                           "Состав работ", "Склад робіт"};
        return QStringLiteral("<h2 align=center style='text-align:center'><span style='font-size:14.0pt'>%1 %2"
                              "</span></h2>\r\n")
            .arg(Pick(titles))
            .arg(Rng() % 40 + 1);
    }

    QString Paragraph()
    {
        QString p = QStringLiteral("<p class=MsoNormal style='text-indent:35.4pt;text-align:justify'>"
                                   "<span style='font-size:11.0pt'>%1. ")
                        .arg(Rng() % 60 + 1);
        for (int n = 1 + int(Rng() % 4); n > 0; --n)
            p += Sentence() + QLatin1Char(' ');
        return p + QStringLiteral("</span></p>\r\n");
    }

    QString Table()
    {
        QString t = QStringLiteral("<table class=MsoTableGrid border=1 cellspacing=0 cellpadding=0 "
                                   "style='border-collapse:collapse'>\r\n<tr><td width=60><b>№ п/п</b></td>"
                                   "<td width=300><b>Наименование работ</b></td><td width=90><b>Обоснование</b></td>"
                                   "<td width=80><b>Цена, грн</b></td></tr>\r\n");
        for (int r = 2 + int(Rng() % 12); r > 0; --r) {
            t += QStringLiteral("<tr><td width=60>%1</td><td width=300>%2</td><td width=90>СОУ%3-%4-%5</td>"
                                "<td width=80 align=right>%6,%7</td></tr>\r\n")
                     .arg(Rng() % 200 + 1)
                     .arg(Sentence())
                     .arg(Rng() % 9 + 1)
                     .arg(Rng() % 40 + 1)
                     .arg(Rng() % 12 + 1)
                     .arg(Rng() % 90000 + 100)
                     .arg(Rng() % 100, 2, 10, QLatin1Char('0'));
        }
        return t + QStringLiteral("</table>\r\n");
    }

    std::mt19937 Rng{20240607};
};

const QByteArray &Html()
{
    static const QByteArray data = THtmlGenerator().Make(DataSize);
    return data;
}

int64_t GzipSize(const QByteArray &data, int level)
{
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY); // gzip wrapper
    QByteArray out(qsizetype(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    const int64_t n = int64_t(zs.total_out);
    deflateEnd(&zs);
    return n;
}

int64_t Bzip2Size(const QByteArray &data, int blockSize)
{
    unsigned len = unsigned(data.size() + data.size() / 100 + 600);
    QByteArray out(qsizetype(len), '\0');
    BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char *>(data.constData()), unsigned(data.size()),
                             blockSize, 0, 0);
    return len;
}

const int64_t &Gzip6() { static const int64_t n = GzipSize(Html(), 6); return n; }
const int64_t &Bzip2_9() { static const int64_t n = Bzip2Size(Html(), 9); return n; }

QByteArray Pack(const QByteArray &data, uint8_t level)
{
    TECLMemoryStream s(0, level);
    s.WriteBuffer(data.constData(), data.size());
    TMemoryStream out;
    s.GetCompressedDataStream()->SaveToStream(out);
    return out.Bytes();
}

void Report(benchmark::State &state, int64_t packed)
{
    state.SetBytesProcessed(state.iterations() * Html().size());
    state.counters["packed_MiB"] = double(packed) / (1024.0 * 1024.0);
    state.counters["ratio_vs_gzip6"] = double(packed) / double(Gzip6());
    state.counters["ratio_vs_bzip2_9"] = double(packed) / double(Bzip2_9());
}

void BM_Pack(benchmark::State &state)
{
    const auto level = uint8_t(state.range(0));
    const QByteArray &data = Html();
    Gzip6();
    Bzip2_9();
    int64_t packed = 0;
    for (auto _ : state)
        packed = Pack(data, level).size();
    Report(state, packed);
}

void BM_Unpack(benchmark::State &state)
{
    const auto level = uint8_t(state.range(0));
    const QByteArray blob = Pack(Html(), level);
    for (auto _ : state) {
        TECLMemoryStream s;
        TMemoryStream in(blob);
        s.GetCompressedDataStream()->LoadFromStream(in);
        TMemoryStream out;
        s.SaveToStream(out);
        if (out.Size() != Html().size())
            state.SkipWithError("unpacked size differs");
    }
    Report(state, blob.size());
}

void Levels(benchmark::internal::Benchmark *b)
{
    b->ArgName("level");
    for (int level = zlibFastest; level <= bzipMax; ++level)
        b->Arg(level);
    b->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

BENCHMARK(BM_Pack)->Apply(Levels);
BENCHMARK(BM_Unpack)->Apply(Levels);

const QByteArray &Text1MiB()
{
    static const QByteArray data = THtmlGenerator().Make(1024 * 1024);
    return data;
}

const uint8_t *Bytes(const QByteArray &b) { return reinterpret_cast<const uint8_t *>(b.constData()); }

QByteArray PPMPack(const QByteArray &data)
{
    QByteArray out;
    PPMCompressBuffer(Bytes(data), data.size(), out, PPM_NORMAL_SA, PPM_NORMAL_MO);
    return out;
}

QByteArray ZlibPack(const QByteArray &data, int level)
{
    uLongf len = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(len), '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &len, Bytes(data), uLong(data.size()), level);
    out.truncate(qsizetype(len));
    return out;
}

void ReportText(benchmark::State &state, qsizetype packed)
{
    state.SetBytesProcessed(state.iterations() * Text1MiB().size());
    state.counters["packed_KiB"] = double(packed) / 1024.0;
}

// Argument 0 packs, 1 unpacks.
void BM_PPMText(benchmark::State &state)
{
    const QByteArray &data = Text1MiB();
    const QByteArray packed = PPMPack(data);
    QByteArray out(data.size(), '\0');
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(PPMPack(data).size());
        } else if (PPMDecompressBuffer(Bytes(packed), packed.size(), reinterpret_cast<uint8_t *>(out.data()),
                                       out.size()) != data.size()) {
            state.SkipWithError("unpacked size differs");
        }
    }
    ReportText(state, packed.size());
}

void BM_ZlibText(benchmark::State &state)
{
    const QByteArray &data = Text1MiB();
    const QByteArray packed = ZlibPack(data, 5);
    QByteArray out(data.size(), '\0');
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(ZlibPack(data, 5).size());
        } else {
            uLongf len = uLongf(out.size());
            if (uncompress(reinterpret_cast<Bytef *>(out.data()), &len, Bytes(packed), uLong(packed.size())) != Z_OK ||
                len != uLongf(data.size()))
                state.SkipWithError("unpacked size differs");
        }
    }
    ReportText(state, packed.size());
}

void PackUnpack(benchmark::internal::Benchmark *b)
{
    b->ArgName("unpack")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}

BENCHMARK(BM_PPMText)->Apply(PackUnpack);
BENCHMARK(BM_ZlibText)->Apply(PackUnpack);

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Pack (range 0) or unpack (range 1) 1 MiB through the container and through
// zlib alone, alternating which goes first.
void BM_ContainerVsZlib(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const bool unpack = state.range(0) == 1;
    const QByteArray data = Html().left(1024 * 1024);
    const QByteArray blob = Pack(data, zlibNormal);
    // The zlib side gets its buffers made once: only the method is timed.
    QByteArray zpacked(qsizetype(compressBound(uLong(data.size()))), Qt::Uninitialized);
    uLongf zlen = uLongf(zpacked.size());
    compress2(reinterpret_cast<Bytef *>(zpacked.data()), &zlen, reinterpret_cast<const Bytef *>(data.constData()),
              uLong(data.size()), 5);
    QByteArray zout(data.size(), Qt::Uninitialized);

    // The result is checked outside the time taken.
    QByteArray result;
    const auto ours = [&] {
        if (!unpack) {
            result = Pack(data, zlibNormal);
            return;
        }
        TECLMemoryStream s;
        TMemoryStream in(blob);
        s.GetCompressedDataStream()->LoadFromStream(in);
        TMemoryStream out;
        s.SaveToStream(out);
        result = out.Bytes();
    };
    const auto theirs = [&] {
        if (!unpack) {
            uLongf len = uLongf(zpacked.size());
            return compress2(reinterpret_cast<Bytef *>(zpacked.data()), &len,
                             reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), 5) == Z_OK;
        }
        uLongf len = uLongf(zout.size());
        return uncompress(reinterpret_cast<Bytef *>(zout.data()), &len,
                          reinterpret_cast<const Bytef *>(zpacked.constData()), zlen) == Z_OK &&
               len == uLongf(data.size());
    };

    std::vector<double> ourTimes, zlibTimes;
    bool first = true;
    for (auto _ : state) {
        double t[2];
        for (int k = 0; k < 2; ++k) {
            const bool container = (k == 0) == first;
            const auto t0 = Clock::now();
            bool ok = true;
            if (container)
                ours();
            else
                ok = theirs();
            t[container ? 0 : 1] = Seconds(t0, Clock::now());
            if (!ok || (container && result != (unpack ? data : blob)))
                state.SkipWithError("result differs");
            result.clear();
        }
        first = !first;
        ourTimes.push_back(t[0]);
        zlibTimes.push_back(t[1]);
        state.SetIterationTime(t[0]);
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < ourTimes.size(); ++i)
        ratios.push_back(ourTimes[i] / zlibTimes[i]);
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["container_ms"] = Median(ourTimes) * 1e3;
    state.counters["zlib_ms"] = Median(zlibTimes) * 1e3;
    state.counters["ratio"] = Median(ratios);
}
BENCHMARK(BM_ContainerVsZlib)
    ->ArgName("unpack")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
