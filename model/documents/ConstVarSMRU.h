#pragma once
// The names of the cost-change variables of the estimates from
// construction cost and of expertise: the coefficient of the increase of
// the cost of the works and what it is computed from.

#include <QString>

inline const QString VAR_KOEFF_CHANGE_VEZ = QStringLiteral("І_п"); // result
inline const QString VAR_INDX_SMR = QStringLiteral("І_б");          // index of construction works
inline const QString VAR_INDX_OBORUD = QStringLiteral("І_у");       // index of equipment
inline const QString VAR_P_SMR = QStringLiteral("П_б");             // share of construction works
inline const QString VAR_P_OBORUD = QStringLiteral("П_у");          // share of equipment
inline const QString VAR_P_ZP = QStringLiteral("П_зп");             // share of wages
