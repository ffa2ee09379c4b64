#pragma once
// Survey-works accruals: the additional-cost lines that the price collection
// of survey works prescribes on top of the cost of an estimate's survey
// works (internal and external transport, organisation and liquidation,
// regional wage coefficients, metrology, geology and geodesy reports).
//
// Every accrual is a calculation line (TypeZ 1) of an additional-cost list:
// builders give it its parameters, and during TCollDopZatrati::Calc the
// calculators below rewrite what depends on the normative tables (percent
// formulas, visibility, basis texts) after the inputs were evaluated and
// before the results are. Two families exist:
// - registry accruals, one line for the whole estimate, named by a variable
//   ending in 1 and built in a version (DzVer) by InitIzisk, computed by
//   IziskRaschetCalc;
// - per-group accruals, one line per survey group (".ГЛ" geology, ".ГД"
//   geodesy) and the two report lines, built by InitUNIVERS and computed
//   through the table look-ups the calculation calls by line name.
//
// The calculation of additional costs calls the calculators through
// DopzatIziskCalcBuiltIn (UDopzatIziskCalc.h).
//
// Builders, calculators and look-ups live in UDopzatIzisk.cpp (registry,
// dispatch, shared helpers), UDopzatIziskTransport.cpp,
// UDopzatIziskOrgLikv.cpp, UDopzatIziskRegion.cpp and
// UDopzatIziskOtchet.cpp.

#include "UClassVidZatrat.h"

#include <QString>
#include <QStringList>

class Parametr;
class TCollDopZatrati;
class TDopZatrati;

// --- Registry of the accruals for the whole estimate.

struct TIziskRaschItem {
    QString VarName;
    QString Name[2]; // Russian, Ukrainian
    int Ver;
};
inline constexpr int dzIziskRaschCount = 9;
extern const TIziskRaschItem dzIziskRasch[dzIziskRaschCount];

// The message for a value the user typed into a parameter of a registry
// line; empty when it is acceptable. Only the distance "П1" of the
// internal (0 to 25 km) and external (above 25 km) transport is checked.
QString CheckIziskRaschetInputVal(const QString &VarName, const QString &ParamVarName, const QString &ParamValue);

// --- Dispatch.

// Builds the registry accrual VarName (upper-cased) in version ver (0 or 1)
// into the line and returns it; DzVer takes ver when it is 0 or 1. A pair
// without a builder builds nothing. Nothing without a line. Messages for
// the user (a correction the normative database lacks) are appended to
// messages and written to the program log.
TDopZatrati *InitIzisk(const QString &VarName, TDopZatrati *line, int ver, QStringList *messages = nullptr);
// Computes one registry line by its exact variable and DzVer; nothing for
// any other line. The third argument is unused (always 0).
void IziskRaschetCalc(TDopZatrati *line, Parametr &prm, int reserved = 0);

// The survey group of a per-group accrual (viEngGeol or viEngGeodez),
// viNone for any other name.
TVidIzisk DopzatIziskType(const QString &NameVar);
// The variable of the same accrual for the other survey group; empty when
// there is none.
QString DopzatGetInvByIzks(const QString &NameVar);
// Fills a fresh line as the per-group accrual NameVar. False only without a
// line; an unknown name leaves the line as it is.
bool InitUNIVERS(const QString &NameVar, TDopZatrati *line);

// --- Internal transport (table 4).

// Registry line INTERNAL_TRANSPORT1, version 0 and version 1 (by survey
// group). Both clear the line first and attach the transport correction of
// the normative database; without it the line carries no correction and a
// message names the missing one.
void InitIziskTransportIn1(TDopZatrati &line, QStringList *messages = nullptr);
void InitIziskTransportInVer2(TDopZatrati &line, QStringList *messages = nullptr);
// Their calculators; they return the percentage (version 1: 0).
double CalcTranspIn1(TDopZatrati &line, Parametr &prm);
double CalcTranspInVer2(TDopZatrati &line, Parametr &prm);
// The per-group line "INTERNAL_TRANSPORT" + group suffix (fresh line).
void InitTransportInRaschetDefault(TDopZatrati &line, TVidIzisk group);
// The percentage of the per-group line of the group (0 without one); the
// line's basis texts name the table cell used.
double GetTranspInProcent(const TCollDopZatrati &list, TVidIzisk group);
// The table percentage for a base cost and a distance; when a cell is
// found, the two basis texts (Russian, Ukrainian) name it. perGroup chooses
// the Ukrainian cost labels of the per-group lines.
double CalcTranspIn(QString (&texts)[2], double cost, double distance, bool perGroup = false);

// --- External transport (table 5).

void InitIziskTransportOut1(TDopZatrati &line, QStringList *messages = nullptr);
double CalcTranspOut1(TDopZatrati &line, Parametr &prm);
void InitTransportOutRaschetDefault(TDopZatrati &line, TVidIzisk group);
double GetTranspOutProcent(const TCollDopZatrati &list, TVidIzisk group);
double CalcTranspOut(QString (&texts)[2], double months, double distance);

// --- Organisation and liquidation (table 6).

enum TOrgLikvKind : uint8_t {
    olOrganiz = 0,
    olLikvid = 1,
};

void InitIziskOrgLikv1(TDopZatrati &line);
void InitIziskOrgLikvVer2(TDopZatrati &line);
double CalcOrgLikv1(TDopZatrati &line, Parametr &prm);
double CalcOrgLikvVer2(TDopZatrati &line, Parametr &prm);
// The per-group lines "ORG_IZSK" / "LIQUIDAT_IZSK" + group suffix.
void InitOrgLikvidIzisk(TDopZatrati &line, TVidIzisk group, TOrgLikvKind kind);
// Sets the table variables of every survey group ("ОРГ_ПРОЦ", "ОРГ_ДОПСУМ",
// "ЛИКВ_ПРОЦ", "ЛИКВ_ДОПСУМ" with the group suffix) and rebuilds the basis
// texts and formulas of the per-group lines of the list.
void GetOrgLikvIziskParams(TCollDopZatrati &list, Parametr &prm);

// --- Regional wage coefficients (table 3) and metrology.

void InitIziskRegionKoeff_1_32(TDopZatrati &line);
void InitIziskRegionKoeff_1_08(TDopZatrati &line);
void InitIziskRegionKoeff_1_17(TDopZatrati &line);
double CalcRegionKoeff_1_32(TDopZatrati &line, Parametr &prm);
double CalcRegionKoeff_1_08(TDopZatrati &line, Parametr &prm);
double CalcRegionKoeff_1_17(TDopZatrati &line, Parametr &prm);
void InitIziskMetrolog1(TDopZatrati &line);
double CalcMetrolog1(TDopZatrati &line, Parametr &prm);
// The per-group line "METROLOG" + group suffix.
void InitMetrologRaschet(TDopZatrati &line, TVidIzisk group);

// --- Geology (table 311) and geodesy (table 86) reports.

void InitGeologOtchet(TDopZatrati &line);
void InitGeodezOtchet(TDopZatrati &line);
// Set the table variables ("ГЛ_П1", "ГЛ_П2", "ГЛ_С1", "ГЛ_СХ"; "ГД_С1",
// "ГД_С2") and the basis texts of the report line when the list has one.
void GetGeolOtchet(TCollDopZatrati &list, Parametr &prm);
void GetGeodezOtchet(TCollDopZatrati &list, Parametr &prm);
