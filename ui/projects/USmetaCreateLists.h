#pragma once
// The fixed lists of the estimate creation dialogs: the kinds of costs and
// the calculation types a labour estimate offers, and the two category
// tables of an object of an estimate from construction cost (by type of
// object and by architectural and technical characteristic), which the
// program ships as data (data/normative/smr_categories.txt, built in).

#include "UClassTypeAndConst.h"

#include <QString>

#include <stdexcept>
#include <vector>

// One row of a category table. Category 0: a row that cannot be chosen (a
// group, or the metro row whose category is not given here).
struct TCategorySMRRow {
    int Level = 0; // 0 top group, 1 second level, 2 third level
    QString Num;
    QString Name;
    int Category = 0;
};

// Parsed once from the built-in text; std::runtime_error naming the line
// when the text is damaged.
const std::vector<TCategorySMRRow> &CategorySMRObjectRows();
const std::vector<TCategorySMRRow> &CategorySMRCharRows();
// The parser (tests): the two tables of a text of the data file's form.
void ParseCategorySMRText(const QString &text, std::vector<TCategorySMRRow> &objects,
                          std::vector<TCategorySMRRow> &characteristics);

// The kinds of costs a labour estimate offers, in the order of the list of
// kinds, in the language (0 Russian, 1 Ukrainian); the engineering-geodesy
// works of the ДСТУ (code 7) are left out.
TTextWithIdList SmetaCreateVidZatratRows(int lang);
// The four calculation types of a labour estimate, each with its value.
TTextWithIdList SmetaCreateTypeCalc3PRows(int lang);
