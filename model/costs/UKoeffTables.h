#pragma once
// Fixed tables of coefficient codes (KOEFF.CODE: GUID texts in upper case,
// without braces) that the coefficient lists test. Every table lives in
// UKoeffTables.cpp and nowhere else, so rows are added in one place.

#include <QString>
#include <QStringView>

#include <span>

// Coefficient 17 of the automation-system price list: it multiplies the
// points of some parts of an automation-system estimate and is never part of
// a product of a coefficient list.
inline const QString KoeffPointCountCode = QStringLiteral("E229F2E8-F98E-42D8-AD2E-A488CEFD982C");
// Its state enables the typical-project coefficients of a list.
inline const QString KoeffTypicalProjSwitch = QStringLiteral("F6752322-AD7F-4138-9BAE-C86B5F27F544");

// Typical-project coefficients: those of the estimating method are searched
// first. Both lists begin with the switch.
inline constexpr int KoeffTypicalProjCount = 6;
extern const QStringView KoeffTypicalProj_Metod[KoeffTypicalProjCount];
extern const QStringView KoeffTypicalProj[KoeffTypicalProjCount];

// Coefficients of the normative base that stand for corrections, under
// ДБН and under ДСТУ (then its amendment); only known entries are listed.
extern const std::span<const QStringView> PoprKoefDBN;
extern const std::span<const QStringView> PoprKoefDSTU;

// Twins of one coefficient in the six normative variants (the column is the
// variant; the project type 0 uses column 1, type 1 column 0, types 2-5
// columns 2-5). An empty cell: no twin known in that variant.
inline constexpr int DbnDstuVariantCount = 6;
struct TDbnDstuKoeffRow {
    QStringView Code[DbnDstuVariantCount];
};
extern const std::span<const TDbnDstuKoeffRow> DbnDstuKoeffArr;

// Amendment coefficients that a list of variant 3 or 4 must hold.
struct TDbnDstuKoeffNewRow {
    QStringView Variant4;
    QStringView Variant3;
};
extern const std::span<const TDbnDstuKoeffNewRow> DbnDstuKoeffArrNew;
