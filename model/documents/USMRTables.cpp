/*
 * Parses a text of percentage tables and looks up in them the percentage and cost for an amount,
 * with the formula as text where the percentage is interpolated. Parse builds checked tables,
 * SMRTables hands out the set in force, and Find picks the table that a lookup then walks. The
 * lookups rely on what CheckTable enforces: two rows at least and strictly ascending boundaries
 * from 0. Malformed table rows throw with their line number, while a percentage not held is
 * flagged in the result.
 */
#include "USMRTables.h"

#include "Util.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

// The text of the shipped table file, built into the library.
extern const char *const SMRPercentagesText;

namespace {

const TSMRTables *CurrentTables = nullptr;

[[noreturn]] void Fail(int line, const QString &what)
{
    throw std::runtime_error(QStringLiteral("smr_percentages, line %1: %2").arg(line).arg(what).toStdString());
}

// Empty parts are skipped, so "0,,1" gives 0 and 1; an empty text gives an empty list, which
// CheckTable rejects for methods and numbers.
std::vector<int> IntList(const QString &text, int line)
{
    std::vector<int> list;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        list.push_back(part.toInt(&ok));
        if (!ok)
            Fail(line, QStringLiteral("not a number list: ") + text);
    }
    return list;
}

// The two marks become special values: "?" can end a lookup as not held, while "-" lets
// SMRLookupDSTU go on to the next category.
double Cell(const QString &text, int line)
{
    if (text == QLatin1String("?"))
        return SMRNotHeld;
    if (text == QLatin1String("-"))
        return SMRNotForeseen;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || value < 0)
        Fail(line, QStringLiteral("not a percentage: ") + text);
    return value;
}

void CheckTable(const TSMRTable &t, int line)
{
    if (t.Methods.empty() || t.Numbers.empty())
        Fail(line, QStringLiteral("a table without methods or numbers"));
    if (t.Boundary.size() < 2 || t.Boundary.front() != 0)
        Fail(line, QStringLiteral("a table needs two rows at least, the first at 0"));
    // Equal neighbours would make Interpolate divide by zero, and the row searches stop at the
    // first larger boundary.
    for (size_t i = 1; i < t.Boundary.size(); ++i)
        if (t.Boundary[i] <= t.Boundary[i - 1])
            Fail(line, QStringLiteral("boundaries must ascend"));
}

// The number texts of the formulas: the money mask of the digits, blank
// for zero.
QString Num(int digits, double value) { return FormatFloat(GetRoundString(digits, false), value); }

QString InterpolationText(double v0, double x, double b0, double v1, double b1, int digits)
{
    return Num(digits, v0) + QStringLiteral("+ (") + Num(digits, x) + QStringLiteral("- ") + Num(digits, b0) +
           QStringLiteral(" ) * (") + Num(digits, v1) + QStringLiteral("- ") + Num(digits, v0) +
           QStringLiteral(" ) / (") + Num(digits, b1) + QStringLiteral("- ") + Num(digits, b0) + QStringLiteral(" )");
}

// Straight line between two rows, rounded to three decimals: 5 at 100 and 4 at 200 give 5 + 50 *
// (-1) / 100 = 4.5 at 150.
double Interpolate(double v0, double x, double b0, double v1, double b1)
{
    return RoundF(3, v0 + (x - b0) * (v1 - v0) / (b1 - b0));
}

int Column(int c) { return c >= 1 && c <= SMRCategoryCount ? c - 1 : 0; }

} // namespace

bool TSMRTable::Serves(int method, int number) const
{
    return std::find(Methods.begin(), Methods.end(), method) != Methods.end() &&
           std::find(Numbers.begin(), Numbers.end(), number) != Numbers.end();
}

TSMRTables TSMRTables::Parse(const QString &text)
{
    TSMRTables set;
    // Set while inside a table. The pointer into Tables stays valid because the next emplace_back
    // comes only after "end" has reset it.
    TSMRTable *table = nullptr;
    int start = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const int line = n + 1;
        const QString row = lines[n].trimmed();
        if (row.isEmpty() || row.startsWith(QLatin1Char('#')))
            continue;
        if (!table) {
            if (!row.startsWith(QLatin1String("table ")))
                Fail(line, QStringLiteral("a table is expected"));
            table = &set.Tables.emplace_back();
            start = line;
            for (const QString &field : row.mid(6).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString key = field.section(QLatin1Char('='), 0, 0);
                const QString value = field.section(QLatin1Char('='), 1);
                if (key == QLatin1String("methods"))
                    table->Methods = IntList(value, line);
                else if (key == QLatin1String("numbers"))
                    table->Numbers = IntList(value, line);
                else if (key == QLatin1String("residential"))
                    table->Residential = IntList(value, line).at(0);
                else
                    Fail(line, QStringLiteral("unknown field: ") + key);
            }
            continue;
        }
        if (row == QLatin1String("end")) {
            CheckTable(*table, start);
            table = nullptr;
        } else if (row.startsWith(QLatin1String("name.ru "))) {
            table->Name[0] = row.mid(8).trimmed();
        } else if (row.startsWith(QLatin1String("name.ua "))) {
            table->Name[1] = row.mid(8).trimmed();
        } else {
            const QStringList cells = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (cells.size() != SMRCategoryCount + 1)
                Fail(line, QStringLiteral("a row needs a boundary and five percentages"));
            bool ok = false;
            table->Boundary.push_back(cells[0].toDouble(&ok));
            if (!ok)
                Fail(line, QStringLiteral("not a boundary: ") + cells[0]);
            std::array<double, SMRCategoryCount> values{};
            for (int c = 0; c < SMRCategoryCount; ++c)
                values[size_t(c)] = Cell(cells[c + 1], line);
            table->Value.push_back(values);
        }
    }
    if (table)
        Fail(start, QStringLiteral("a table without its end"));
    return set;
}

// The first match in text order wins when several tables serve the same pair; the pointer is good
// only while this set lives unchanged.
const TSMRTable *TSMRTables::Find(int method, int number) const
{
    for (const TSMRTable &t : Tables)
        if (t.Serves(method, number))
            return &t;
    return nullptr;
}

const TSMRTables &SMRTables()
{
    // Parsed once, on the first call, even when a scoped set is in force; a parse error passes to
    // the caller, and the next call tries again.
    static const TSMRTables shipped = TSMRTables::Parse(QString::fromUtf8(SMRPercentagesText));
    return CurrentTables ? *CurrentTables : shipped;
}

// Scopes nest: each remembers the set before it and restores it at its end, so they must end in
// reverse order of creation.
TScopedSMRTables::TScopedSMRTables(TSMRTables tables) : FPrevious(CurrentTables), FTables(std::move(tables))
{
    CurrentTables = &FTables;
}

TScopedSMRTables::~TScopedSMRTables() { CurrentTables = FPrevious; }

int SMRTableCount(int method)
{
    switch (method) {
    case 0: return 3;
    case 1: return 2;
    case 2:
    case 3: return 7;
    case 4:
    case 5: return 8;
    default: return 0;
    }
}

// Stays in one column, where SMRLookupDSTU may move to a higher category. x is in thousands of the
// cost's unit: 4.5 percent at x = 150 costs 4.5 / 100 * 150 * 1000 = 6750.
TSMRLookup SMRLookupDBN(const TSMRTable &table, int c, int r, double x)
{
    TSMRLookup out;
    out.Found = true;
    const int col = Column(c);
    out.Category = col + 1;
    const auto V = [&](int row) { return table.Value[size_t(row)][size_t(col)]; };
    const auto &B = table.Boundary;
    const int h = table.HighIndex();
    double p = 0;
    // Below the second boundary the second row's percentage holds flat; SMRLookupDSTU takes the
    // first row's there.
    if (x < B[1]) {
        p = V(1);
    } else if (x >= B[size_t(h)]) {
        p = V(h);
    } else {
        // Finds the last row whose boundary is not above x; the branches before ensure that j + 1
        // is still a row.
        int j = 1;
        while (j + 1 <= h && B[size_t(j + 1)] <= x)
            ++j;
        if (x == B[size_t(j)] && SMRIsHeld(V(j)) && !SMRIsHeld(V(j + 1))) {
            // On a boundary the next row does not count.
            p = V(j);
        } else if (!SMRIsHeld(V(j)) || !SMRIsHeld(V(j + 1))) {
            out.NotHeld = true;
            return out;
        } else {
            p = Interpolate(V(j), x, B[size_t(j)], V(j + 1), B[size_t(j + 1)]);
            out.Formula = QStringLiteral("(") +
                          InterpolationText(V(j), x, B[size_t(j)], V(j + 1), B[size_t(j + 1)], r + 3) +
                          QStringLiteral(")^3");
        }
    }
    // A percentage below 0 ends here too, with Percent and Cost left untouched.
    if (!SMRIsHeld(p) || p < 0) {
        out.NotHeld = !SMRIsHeld(p);
        return out;
    }
    out.Percent = p;
    out.Cost = RoundF(r, p / 100 * x * 1000);
    return out;
}

TSMRLookup SMRLookupDSTU(const TSMRTable &table, int c, int r, double x)
{
    TSMRLookup out;
    out.Found = true;
    const auto &B = table.Boundary;
    const int h = table.HighIndex();
    // Tries the asked category, then each higher one until a column foresees a percentage.
    // Clamping makes category 7 start at 5, where SMRLookupDBN would take 1.
    for (int cat = std::clamp(c, 1, SMRCategoryCount); cat <= SMRCategoryCount; ++cat) {
        out.Category = cat;
        out.Formula.clear();
        const auto V = [&](int row) { return table.Value[size_t(row)][size_t(cat - 1)]; };
        double p = 0;
        if (x < B[1]) {
            p = V(0);
        } else if (x >= B[size_t(h)]) {
            p = V(h);
        } else {
            int j = 1;
            // j ends on the row at or below x, or on the row above when that one is not foreseen:
            // with boundaries 100 and 200, x = 150 and "-" at 200, j is the row of 200 and the
            // category is passed over.
            for (int i = 0; i <= h; ++i) {
                if (x >= B[size_t(i)])
                    j = i;
                if (x <= B[size_t(i)]) {
                    if (x < B[size_t(i)] && V(i) == SMRNotForeseen)
                        j = i;
                    break;
                }
            }
            p = V(j);
            if (SMRIsHeld(p) && p != SMRNotForeseen) {
                // The next row can be not foreseen here only with x exactly on boundary j;
                // repeating V(j) keeps the mark out of the arithmetic and yields V(j).
                double next = V(j + 1) == SMRNotForeseen ? V(j) : V(j + 1);
                // On a boundary the next row does not count.
                if (!SMRIsHeld(next) && x == B[size_t(j)])
                    next = V(j);
                if (!SMRIsHeld(next)) {
                    out.NotHeld = true;
                    return out;
                }
                p = Interpolate(V(j), x, B[size_t(j)], next, B[size_t(j + 1)]);
                out.Formula = QStringLiteral("ОКРУГЛ((") +
                              InterpolationText(V(j), x, B[size_t(j)], next, B[size_t(j + 1)], r + 3) +
                              QStringLiteral("),3)");
            }
        }
        if (!SMRIsHeld(p)) {
            out.NotHeld = true;
            return out;
        }
        if (p != SMRNotForeseen) {
            out.Percent = p;
            out.Cost = RoundF(r, p / 100 * x * 1000);
            return out;
        }
        // Stays set when the last category fails too; the result then names that category but
        // carries no percentage.
        out.Raised = true;
    }
    // No column foresees a percentage: no cost.
    return out;
}
