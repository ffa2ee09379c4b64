#pragma once
// What the units of the survey accruals share: the shape of a survey line,
// the parameter flags of their tables, the contract-coefficient rule and
// small readers of parameters and variables. Private to those units.

#include "UClassDopzatrati.h"
#include "UDopzatIzisk.h"

#include <QString>

namespace IziskDetail {

// Deviations of a parameter from the defaults of TItemParam.
enum PrmFlag : unsigned {
    pfNoEdit = 1u << 0,        // CanEdit false
    pfNoShow = 1u << 1,        // CanShow false
    pfNoPrint = 1u << 2,       // IsPrint false
    pfNoShowFormula = 1u << 3, // CanShowFormula false
    pfNoCalcOdin = 1u << 4,    // CanCalcOdin false
    pfAddKoef = 1u << 5,       // IsAddKoef true
    pfNoAddKoefDz = 1u << 6,   // IsAddKoefDz false
    pfDigDoc = 1u << 7,        // DigCount 255: the document's decimals
};

// The running total of the additional-cost calculation (renamed by the
// catalogue of "dz" on assignment).
inline const QString kVsego = QStringLiteral("ВСЕГО");
inline const QString kDogKoefVar = QStringLiteral("ДОГ_КОЭФ");
inline const QString kDogKoefPrm = QStringLiteral("П14");
inline const QString kDogKoefName[2] = {QStringLiteral("Договорной коэффициент  изменения стоимости"),
                                        QStringLiteral("Договірний коефіцієнт зміни вартості")};
inline const QString kLF = QStringLiteral("\n");

// A new parameter appended to / inserted into the list (index outside the
// list appends), with the flags applied.
TItemParam &AddPrm(TParamList &list, const QString &var, const QString &ru, const QString &ua,
                   const QString &formula, unsigned flags = 0);
TItemParam &InsertPrm(TParamList &list, int index, const QString &var, const QString &ru, const QString &ua,
                      const QString &formula, unsigned flags = 0);
// The contract coefficient "П14" with the flags of the line.
TItemParam &AddDogKoefPrm(TParamList &list, unsigned flags);
TItemParam &InsertDogKoefPrm(TParamList &list, int index, unsigned flags);

// A calculation line named var whose display formula is
// "var = 0;" LF "ВСЕГО = ВСЕГО + var", with a final ";" on request.
void InitIziskLine(TDopZatrati &line, const QString &var, bool finalSemicolon);
// The last result parameter: ВСЕГО = ВСЕГО + the line's variable, captioned
// with the line's Name.
void AddVsegoPrm(TDopZatrati &line, unsigned flags);
// What a registry accrual shows of itself: captions, level, basis record
// and the item of the general instructions of the price collection.
struct TRegistryHead {
    QString Var;
    bool FinalSemicolon;
    int Level;
    QString Code; // 20-character basis code; empty: none
    QString NameForPrint[2];
    QString Name[2];
    QString Ref[2]; // "п.8, таблица 4" / "п.8, таблиця 4"
};
// The calculation line of a registry accrual (InitIziskLine) with the
// fields of the head and the basis text of the price collection.
void InitRegistryHead(TDopZatrati &line, const TRegistryHead &head);

// The contract coefficient "ДОГ_КОЭФ" counts as 1 (within 0.00001); a
// table without it has no contract coefficient.
bool DogKoefIsOne(const Parametr &prm);
// "П14" is shown exactly when the coefficient does not count as 1.
void ShowDogKoef(TDopZatrati &line, bool one);

// A variable of the table, 0 when undefined.
double VarValue(const Parametr &prm, const QString &name);
// The value of a parameter of the line from the last evaluation, 0 when
// missing.
double PrmValue(const TDopZatrati &line, const QString &var);
// The first parameter of that name, inputs first; none when missing.
TItemParam *FindPrm(const TDopZatrati &line, const QString &var);
// Shows or hides the parameter when it exists.
void ShowPrm(const TDopZatrati &line, const QString &var, bool show);
// Replaces the formula of the parameters of that name that hold a result
// expression (IsAddKoefDz).
void SetPrmFormula(TDopZatrati &line, const QString &var, const QString &formula);
// Evaluates an input parameter added by a repair during the calculation and
// defines it in the table, so the results of this run already see it.
void DefineRepairedInput(TItemParam &param, Parametr &prm);

// A percentage as a formula ("#0.##", decimal point) and as text.
QString PercentFormula(double value);
QString PercentText(double value);
// The caption of a survey group in the language, lower-cased on request.
QString GroupHint(int lang, TVidIzisk group, bool lower);
// The suffix of a survey group; the suffix of group 0 outside the groups.
const QString &GroupSuffix(TVidIzisk group);

} // namespace IziskDetail
