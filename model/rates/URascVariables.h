#pragma once
// The default formula variables of a rate line: the line's own data (main
// indicator, parameters A and B, interpolation bounds, the contract-price
// coefficient) under fixed names that price formulas, main-indicator
// formulas and coefficient formulas may use beside the user's variables.
//
// Names are used after ChangeEnglishToRussianLetters, so the Latin "X" of
// entry 0 and the Cyrillic "Х" of entry 8 name one variable.

#include <QString>
#include <QStringList>

struct TRascVariable {
    QString Name;
    QString Discript[2]; // Russian, Ukrainian
    QString ShortName;
};

inline constexpr int CountRascVariables = 10;

// X, А, В, Ц, А2, Хмин, Хмакс, Хмакс2, Х, Кд.
extern const TRascVariable RascVariables[CountRascVariables];

// Empties the list, then one line per variable in table order: the name,
// " = " and the description in the language (1 Ukrainian, else Russian).
void InitDefaultRascVariables(QStringList &list, int Lang);
// The name is one of the ten names, both compared after
// ChangeEnglishToRussianLetters.
bool RascVariablesIsExist(const QString &name);
// The short name of a default variable; empty for another name.
QString GetDefRascVarShortName(const QString &name);
