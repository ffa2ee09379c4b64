#pragma once
// Names and small helpers that several kinds of estimate documents share:
// property-stream keys, formula variables, the titles of the two estimating
// guides.

#include <QString>

#include <algorithm>
#include <cstddef>
#include <iterator>

inline const QString IsCalculateKey = QStringLiteral("IsCalculate");
inline const QString IncludeIn1PKey = QStringLiteral("IncludeIn1P");
inline const QString DogKoefVar = QStringLiteral("ДОГ_КОЭФ");
inline const QString SummaBezNdsWithDopzatVar = QStringLiteral("SUMMABEZNDS_W_DOPZAT");
inline const QString KnuGuideName = QStringLiteral("КНУ Руководство по определению стоимости ПИР (приказ №281)");
inline const QString DstuGuideName = QStringLiteral("ДСТУ Б Д.1.1-7:2013");

// Whether the property number is one of the list (the numbers a document
// shows or lets the user type in its property grid).
template <std::size_t N>
bool PropNumIn(const int (&list)[N], int num)
{
    return std::find(std::begin(list), std::end(list), num) != std::end(list);
}
