/*
 * Supplies the fixed rows offered when an estimate is created. The two category tables are parsed
 * together from a built-in tab-separated text at the first request and then kept, so the
 * references handed out stay valid. Parsing stops with an exception at the first bad line instead
 * of skipping it. The lists of cost kinds and calculation types are built anew on each call.
 */
#include "USmetaCreateLists.h"

#include "UClassVidZatrat.h"

#include <QStringList>

extern const char *const SMRCategoriesText;

namespace {

[[noreturn]] void Damaged(int line)
{
    throw std::runtime_error("the category table is damaged at line " + std::to_string(line));
}

// A category cell: empty for none, else 1-5.
int CategoryOf(const QString &cell, int line)
{
    if (cell.isEmpty())
        return 0;
    bool ok = false;
    const int value = cell.toInt(&ok);
    if (!ok || value < 1 || value > 5)
        Damaged(line);
    return value;
}

struct TCategoryTables {
    std::vector<TCategorySMRRow> Objects;
    std::vector<TCategorySMRRow> Characteristics;
};

const TCategoryTables &Tables()
{
    // If parsing throws, the static stays uninitialised and the next call tries again.
    static const TCategoryTables tables = [] {
        TCategoryTables t;
        ParseCategorySMRText(QString::fromUtf8(SMRCategoriesText), t.Objects, t.Characteristics);
        return t;
    }();
    return tables;
}

} // namespace

void ParseCategorySMRText(const QString &text, std::vector<TCategorySMRRow> &objects,
                          std::vector<TCategorySMRRow> &characteristics)
{
    objects.clear();
    characteristics.clear();
    // Null until a section heading is met, so a data row before the first heading fits neither
    // branch and is reported as damaged.
    std::vector<TCategorySMRRow> *into = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // With a trailing carriage return left on, the section headings would not compare equal.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line == QLatin1String("[objects]")) {
            into = &objects;
            continue;
        }
        if (line == QLatin1String("[characteristics]")) {
            into = &characteristics;
            continue;
        }
        const QStringList cells = line.split(QLatin1Char('\t'));
        TCategorySMRRow row;
        // The cells "1", "2.1", "Name", "3" give level 1, number 2.1 and category 3. Split keeps
        // empty parts, so a row without a category must still end with its tab to have four cells.
        if (into == &objects && cells.size() == 4) {
            bool ok = false;
            row.Level = cells[0].toInt(&ok);
            if (!ok || row.Level < 0 || row.Level > 2)
                Damaged(i + 1);
            row.Num = cells[1];
            row.Name = cells[2];
            row.Category = CategoryOf(cells[3], i + 1);
        } else if (into == &characteristics && cells.size() == 2) {
            // This table has no number column, so the rows get "0" and keep the default level 0.
            row.Num = QStringLiteral("0");
            row.Name = cells[0];
            row.Category = CategoryOf(cells[1], i + 1);
        } else {
            Damaged(i + 1);
        }
        into->push_back(row);
    }
}

const std::vector<TCategorySMRRow> &CategorySMRObjectRows() { return Tables().Objects; }
const std::vector<TCategorySMRRow> &CategorySMRCharRows() { return Tables().Characteristics; }

TTextWithIdList SmetaCreateVidZatratRows(int lang)
{
    TTextWithIdList rows;
    for (const TVidZatratItem &item : ListVidZatrat)
        if (item.Code != vzEngGeoDSTU)
            rows.append({item.Name[lang == 1 ? 1 : 0], int(item.Code)});
    return rows;
}

TTextWithIdList SmetaCreateTypeCalc3PRows(int lang)
{
    TTextWithIdList rows;
    for (int id = 0; id < 4; ++id) {
        const QString name = GetTypeCalc3PName(id, lang);
        // The value is looked up by the name just obtained, so it need not equal the loop's id.
        rows.append({name, GetTypeCalc3PVal(name)});
    }
    return rows;
}
