/*
 * Keeps in a list of corrections the one that lowers a rate as the number of structures grows. The
 * rate code selects a table of bands and a multiplier, the volume times the multiplier gives the
 * count, and the count is spread over the bands. The coefficient is the average of the band
 * coefficients weighted by the count in each. Every table has a fixed correction code, so a
 * repeated call rewrites or removes its earlier correction instead of adding a second one.
 */
#include "UKoeffToObserve.h"

#include "StrUtilsQV.h"
#include "Translation.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UPIRExceptions.h"
#include "Util.h"

#include <climits>
#include <exception>

namespace {

constexpr int TableCount = 7;
constexpr int BandCount = 7;

// Indexed by table like table_text, table_brd and table_koef, so a new table needs a row at the
// same place in each.
const QString KOEF_SOU[TableCount] = {
    QStringLiteral("301BDF16-C957-486E-82AF-8AAF20E3CB60"), QStringLiteral("063242FB-BD03-470F-A7AD-CF687C2FF9BF"),
    QStringLiteral("0F5F6588-CDFC-4679-A689-8EB1C583CD47"), QStringLiteral("C0E44B9B-83CE-4472-8850-66E9266A7F1D"),
    QStringLiteral("0F9B9877-4945-4369-9CA6-83EABD0C59ED"), QStringLiteral("89338414-B0F5-45C6-AB78-4817AFBA13EC"),
    QStringLiteral("FD3D7B9E-E0E9-4361-84DD-B4BC05EF695D"),
};

const QString table_text[TableCount] = {
    QStringLiteral("Табл. 10"),    QStringLiteral("Табл 15"),     QStringLiteral("Табл 17"),
    QStringLiteral("Табл 20 п.1"), QStringLiteral("Табл 20 п.2"), QStringLiteral("Табл 20 п.3"),
    QStringLiteral("Табл 20 п.4"),
};

// Indexed by the multiplier index of FindTable, which can differ from the table index: number 0016
// of table 0009 uses the bands of row 0 with multiplier 1, the other numbers of 0009 with
// multiplier 10.
constexpr int table_mult[TableCount] = {10, 1, 10, 2, 5, 5, 2};

// Band boundaries; INT_MAX is a band without an upper boundary.
constexpr int table_brd[TableCount][BandCount] = {
    {0, 50, 75, 100, 150, 200, INT_MAX},
    {0, 10, 25, 50, 100, INT_MAX, INT_MAX},
    {0, 500, 1000, 2000, 3000, INT_MAX, INT_MAX},
    {0, 2, 4, 6, 8, 10, INT_MAX},
    {0, 5, 10, 15, 20, INT_MAX, INT_MAX},
    {0, 5, 7, 10, 15, 20, INT_MAX},
    {0, 2, 4, 6, 8, 10, INT_MAX},
};

// k(j) applies to the band from b(j-1) to b(j); k0 is never used.
constexpr double table_koef[TableCount][BandCount] = {
    {0.0, 1.0, 0.95, 0.9, 0.8, 0.7, 0.6},
    {0.0, 1.0, 0.8, 0.7, 0.6, 0.5, 0.5},
    {0.0, 1.0, 0.9, 0.8, 0.7, 0.6, 0.6},
    {0.0, 1.0, 0.9, 0.85, 0.8, 0.75, 0.75},
    {0.0, 1.0, 0.9, 0.8, 0.75, 0.75, 0.75},
    {0.0, 1.0, 0.95, 0.85, 0.8, 0.75, 0.75},
    {0.0, 1.0, 0.95, 0.9, 0.85, 0.8, 0.75},
};

const QString SouKoefName = QStringLiteral("Коефіціент, що враховує кількість конструкцій");
const QString SouDocument = QStringLiteral("СОУ Д.1.2-0249543-001:2008. ");
const QString BandFormat = QStringLiteral("#,##0.00###");

// The table index and the multiplier index of a rate; false for a rate that
// is not served.
bool FindTable(const QString &table, const QString &number, int &t, int &m)
{
    struct Row {
        const char16_t *Table;
        std::initializer_list<const char16_t *> Numbers; // empty: any number
        int T, M;
    };
    // The first match wins, so the row for 0009 with number 0016 must stay ahead of the row that
    // takes any number of 0009.
    static const Row rows[] = {
        {u"0009", {u"0016"}, 0, 1},         {u"0009", {}, 0, 0},        {u"0014", {u"0001", u"0005"}, 1, 1},
        {u"0014", {u"0002"}, 2, 2},         {u"0016", {u"0001", u"0004"}, 2, 2},
        {u"0019", {u"0001"}, 3, 3},         {u"0019", {u"0002"}, 4, 4}, {u"0019", {u"0003"}, 5, 5},
        {u"0019", {u"0004"}, 6, 6},
    };
    for (const Row &r : rows) {
        if (table != QStringView(r.Table))
            continue;
        // An empty number list matches at once; otherwise one of the listed numbers has to be
        // equal.
        bool match = r.Numbers.size() == 0;
        for (const char16_t *n : r.Numbers)
            match = match || number == QStringView(n);
        if (match) {
            t = r.T;
            m = r.M;
            return true;
        }
    }
    return false;
}

} // namespace

void SetKoeffToObserveNew(const QString &fullCode, TCollPopravka &list, double volume)
{
    if (TObosnovVEZ::GetBook(fullCode) != QStringLiteral("СОУ1"))
        return;
    int t = 0, m = 0;
    // Characters 4 to 7 of the code are the table and 8 to 11 the number, counted from 0. A code
    // too short to hold a full table matches no row and leaves the list alone.
    if (!FindTable(fullCode.mid(4, 4), fullCode.mid(8, 4), t, m))
        return;
    const int *b = table_brd[t];
    const double *k = table_koef[t];
    const double n = table_mult[m] * volume;

    // Finds the first boundary not below n. A count equal to a boundary stays in the lower band:
    // in row 0, 75 gives i = 2 and 76 gives i = 3. Zero or a negative count gives i = 0 and ends
    // in the removal below, so n is positive when it becomes the divisor.
    int i = BandCount - 1;
    for (int j = 0; j < BandCount; ++j)
        if (n <= b[j]) {
            i = j;
            break;
        }
    const int existing = list.GetIndexByCode(KOEF_SOU[t]);
    if (i < 2) {
        // The whole count lies in the first band, where the coefficient is 1.
        list.Delete(existing);
        return;
    }

    double sum = 0;
    QString text;
    try {
        for (int j = 0; j < i; ++j) {
            // A band that n passes counts with its full width, the last one with the remainder. In
            // row 0 a volume of 12 with multiplier 10 gives n = 120 and parts 50, 25, 25 and 20:
            // 50 * 1 + 25 * 0.95 + 25 * 0.9 + 20 * 0.8 = 112.25, and 112.25 / 120 is about 0.9354.
            const double w = n > b[j + 1] ? static_cast<double>(b[j + 1]) - b[j] : n - b[j];
            sum += w * k[j + 1];
            text += QStringLiteral(" + ") + fv(BandFormat, w) + QStringLiteral(" * ") + fv(BandFormat, k[j + 1]);
        }
    } catch (const std::exception &e) {
        throw EPIRExceptions(Tr(QStringLiteral("Ошибка в процедуре формирования коэффициента от объема.\n")) +
                             QString::fromUtf8(e.what()));
    }
    // Drops the " + " before the first term; it is three characters long and must match the
    // separator used in the loop.
    text.remove(0, 3);
    const double value = RoundF(4, sum / n);
    const QString formula = QStringLiteral("=(") + text + QStringLiteral(")/") + fv(BandFormat, n);

    // The list is changed only from here on, so an error while the formula was being built leaves
    // the former correction intact.
    TPopravka *p = list.GetItem(existing);
    std::unique_ptr<TPopravka> fresh;
    if (!p) {
        fresh = std::make_unique<TPopravka>();
        p = fresh.get();
    }
    // A reused correction is emptied first, so that the fields set below do not mix with its
    // former contents.
    p->Clear();
    p->Code = KOEF_SOU[t];
    p->Name[0] = SouKoefName;
    p->Name[1] = SouKoefName;
    p->PrnName[0] = SouDocument + table_text[t];
    p->FValue = value;
    p->FDefVal = value;
    p->TypeCalc = 9;
    p->Formula = formula;
    // A new correction enters the list only when it is filled in, and the list takes ownership; an
    // existing one was changed in place.
    if (fresh)
        list.Add(std::move(fresh));
}
