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
// BM_ContainerVsZlib puts the container's own cost beside zlib's: 1, 2, 4,
// 8, 16 and 64 MiB of text (the same HTML) and of binary records packed
// and unpacked through the container at zlibNormal and, in the same
// iteration, with compress2 (level 5) / uncompress alone, each side making
// a new buffer for its result. The counter "ratio" is the median of the
// iterations' ratios of the container's time to zlib's (the goal is at most
// 1.15 at every size); container_ms and zlib_ms are the median times,
// load1 the machine's load average at the end.

#include "EasyCompression.h"
#include "PPMCoder.h"
#include "Win1251.h"

#include <QStringList>

#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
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

// Binary content as a project's stored form has it: records of integers,
// amounts in cents, coefficients from a short list, flags and short
// Windows-1251 names.
QByteArray MakeBinary(qsizetype size)
{
    static const char *const names[] = {"Вишукування", "Проєкт", "Кошторис", "Обмірні роботи", "Топозйомка",
                                        "Геологія", "Інженерні мережі", "Робоча документація"};
    std::mt19937 rng(77);
    QByteArray out;
    out.reserve(size + 256);
    TMemoryStream s;
    int32_t id = 1000;
    while (s.Size() < size) {
        s.WriteInt32(id++);
        s.WriteInt32(id / 16);
        s.WriteDouble(double(rng() % 5000000) / 100.0);
        static const double coefficients[] = {1.0, 1.1, 1.15, 1.2, 0.85, 1.25};
        s.WriteDouble(coefficients[rng() % 6]);
        s.WriteByte(uint8_t(rng() % 4));
        const QByteArray name = ToWin1251(QString::fromUtf8(names[rng() % 8]));
        s.WriteValue<uint16_t>(uint16_t(name.size()));
        s.WriteBytes(name);
    }
    out = s.Bytes();
    out.truncate(size);
    return out;
}

const QByteArray &Content(int kind, int mib)
{
    static std::map<std::pair<int, int>, QByteArray> made;
    QByteArray &data = made[{kind, mib}];
    if (data.isEmpty()) {
        const qsizetype size = qsizetype(mib) * 1024 * 1024;
        if (kind == 0) {
            // Text: the 16 MiB sample, repeated for larger sizes.
            data = Html().left(size);
            while (data.size() < size)
                data += Html().left(size - data.size());
        } else {
            data = MakeBinary(size);
        }
    }
    return data;
}

double LoadAverage()
{
    double load = 0;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    return load;
}

// Unpacking through the container's streams: a blob loaded into a
// TECLMemoryStream and its content copied out to a memory stream.
QByteArray StreamUnpack(const QByteArray &blob)
{
    TECLMemoryStream s;
    TMemoryStream in(blob);
    s.GetCompressedDataStream()->LoadFromStream(in);
    TMemoryStream out;
    s.SaveToStream(out);
    return out.Bytes();
}

QByteArray ZlibUnpack(const QByteArray &packed, qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    uLongf len = uLongf(size);
    if (uncompress(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(packed.constData()),
                   uLong(packed.size())) != Z_OK)
        return {};
    out.truncate(qsizetype(len));
    return out;
}

// BM_ContainerVsZlib/<MiB>/<kind>/<unpack>: the container (zlibNormal)
// beside zlib alone (one stream, level 5) on the same data in the same
// iteration, the order of the sides turning round from one iteration to the
// next. Each side makes its result in a new buffer, as a caller does. kind 0
// is text, 1 binary. Unpacking is timed as the data module does it
// (ECLUnpackBlob: container_ms, ratio) and through the container's streams
// (stream_ms, stream_ratio).
void BM_ContainerVsZlib(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const int mib = int(state.range(0));
    const int kind = int(state.range(1));
    const bool unpack = state.range(2) == 1;
    const QByteArray &data = Content(kind, mib);
    const QByteArray blob = Pack(data, zlibNormal);
    const QByteArray zpacked = ZlibPack(data, 5);

    struct TSide {
        std::function<QByteArray()> Run;
        const QByteArray *Expected;
        std::vector<double> Times;
    };
    std::vector<TSide> sides;
    if (unpack) {
        sides.push_back({[&] { return ZlibUnpack(zpacked, data.size()); }, &data, {}});
        sides.push_back({[&] { return ECLUnpackBlob(blob, data.size()); }, &data, {}});
        sides.push_back({[&] { return StreamUnpack(blob); }, &data, {}});
    } else {
        sides.push_back({[&] { return ZlibPack(data, 5); }, &zpacked, {}});
        sides.push_back({[&] { return Pack(data, zlibNormal); }, &blob, {}});
    }

    size_t first = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < sides.size(); ++k) {
            TSide &side = sides[(first + k) % sides.size()];
            const auto t0 = Clock::now();
            QByteArray result = side.Run();
            side.Times.push_back(Seconds(t0, Clock::now()));
            // Checked and freed outside the time taken.
            if (result != *side.Expected)
                state.SkipWithError("result differs");
        }
        first = (first + 1) % sides.size();
        state.SetIterationTime(sides[1].Times.back());
    }
    const auto ratio = [&](const TSide &side) {
        std::vector<double> r;
        for (size_t i = 0; i < side.Times.size(); ++i)
            r.push_back(side.Times[i] / sides[0].Times[i]);
        return Median(r);
    };
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["zlib_ms"] = Median(sides[0].Times) * 1e3;
    state.counters["container_ms"] = Median(sides[1].Times) * 1e3;
    state.counters["ratio"] = ratio(sides[1]);
    if (unpack) {
        state.counters["stream_ms"] = Median(sides[2].Times) * 1e3;
        state.counters["stream_ratio"] = ratio(sides[2]);
    }
    state.counters["packed_vs_zlib"] = double(blob.size()) / double(zpacked.size());
    state.counters["load1"] = LoadAverage();
}

// Paired iterations per size: enough for a median, a few seconds each.
const bool ContainerVsZlibRegistered = [] {
    const struct {
        int MiB, Unpacks, Packs;
    } sizes[] = {{1, 61, 21}, {2, 41, 15}, {4, 31, 11}, {8, 21, 9}, {16, 15, 7}, {64, 7, 5}};
    for (const auto &size : sizes)
        for (int kind = 0; kind < 2; ++kind)
            for (int unpack = 0; unpack < 2; ++unpack)
                benchmark::RegisterBenchmark("BM_ContainerVsZlib", BM_ContainerVsZlib)
                    ->Args({size.MiB, kind, unpack})
                    ->ArgNames({"MiB", "binary", "unpack"})
                    ->Iterations(unpack ? size.Unpacks : size.Packs)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
