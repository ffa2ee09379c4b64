#pragma once
// The built-in analytic variables of survey estimates: name, description and
// short description of each, by group. Plain constant data, initialised at
// compile time.

#include <QStringView>

#include <cstddef>

struct TConstVarDef {
    const char16_t *Name;
    const char16_t *Discr;
    const char16_t *DiscrShort;
};

// A group of the table, in the order the groups are appended.
struct TConstVarGroup {
    const TConstVarDef *Items;
    std::size_t Count;
};

// Survey works: field, office and laboratory works in basis and current prices.
extern const TConstVarGroup IziskVars;
// Table 310: six kinds of test works, basis then current prices.
extern const TConstVarGroup IziskVars310;
// Table 294 and its second set.
extern const TConstVarGroup IziskVars294;
extern const TConstVarGroup IziskVars294_1;
// П10, parts 1 to 5, and part 1 by table.
extern const TConstVarGroup NowStVars10[5];
extern const TConstVarGroup NowStVars10_1_single;
// П62.
extern const TConstVarGroup NowStVarsP62;
