#pragma once
// The coefficient sets the program carries in itself: the official index
// sets that bring base prices of design and survey works to the dates of
// the orders that introduced them, the index coefficients of some
// departmental price lists, and the complicating factors of the price list
// for the technical documentation of automation systems (АСУТП). Every
// coefficient is added by level.

#include "UClassKoefficent.h"

#include <QString>

#include <cstdint>

// The folder of the departmental index coefficients.
inline const QString KoeffVedomstFolderCode = QStringLiteral("721EDF3E-CD5C-4E11-9C2F-81E2C3BA29D0");
// The index coefficient of the automation-system price list.
inline const QString KoeffASUTPSmetaCode = QStringLiteral("D78440FC-C1D2-42D4-B6AA-6239DD69A9AD");
// Number of built-in index sets (0 the base, 4 the newest).
inline constexpr int IndexKoefSetCount = 5;

// Empties the list and fills it with the index set of that number: its
// folder and its coefficients; other numbers leave the list empty.
void InitIndexKoef(int setNumber, TCollKoefficent &list);
// Adds the index coefficients of the special survey price lists.
void InitIndexKoef_V2V3(TCollKoefficent &list);
// Adds the index coefficients of the geodesy and mapping price lists under
// the given folder.
void InitTKKoef(TCollKoefficent &list, const QString &folderCode);
// Empties the list and fills it with the complicating factors of table 1.1
// (0), 2.1 (1) or 3.1 (2) of the automation-system price list, the
// point-count coefficient last; any other table leaves the list empty.
void InitASUTPKoef(TCollKoefficent &list, uint8_t table);
// Adds the index coefficient of the automation-system price list.
void InitASUTPSmetaKoef(TCollKoefficent &list);
