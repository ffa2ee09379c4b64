#pragma once
// Additional costs: named formula lines evaluated over a document's sums.
//
// Every project, estimate, tax variant and contract price owns an ordered
// list of additional-cost lines (TCollDopZatrati). A line has a variable
// name and either a formula text of statements "NAME = expression"
// separated by ";" (a formula line) or two lists of named parameters, input
// and computed (a calculation line). The list is evaluated from the first
// line to the last against one variable table (Calc): a line sees the
// variables of the lines above it, and the caller reads the document total
// ("TOTAL_ESTIMATE") and the VAT ("VAT") back from the table.
//
// Variable names and every identifier of a formula pass through the
// translation catalogue of the domain "dz" whenever they are assigned, so
// older names (ВСЕГО, НДС, ...) are stored under the names the rest of the
// program reads (TOTAL_ESTIMATE, VAT, ...).
//
// The list operations live in UClassDopzatratiList.cpp, the calculation in
// UClassDopzatratiCalc.cpp, the tax-line operations in
// UClassDopzatratiNalog.cpp and the built-in templates in
// UClassDopzatratiShablon.cpp.

#include "ClassCalculatorU.h"
#include "UClassKoefficent.h"
#include "UClassVidZatrat.h"
#include "UPIRExceptions.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Leksema;
class Parametr;
class TCollDopZatrati;
class TDopZatrati;
class TStream;

// A stored line that cannot be read.
class EDopZatratiRead : public EPIRExceptions {
public:
    using EPIRExceptions::EPIRExceptions;
};

// Whether the value of a line is an amount of money or a coefficient
// (printed forms show a coefficient in place of its formula text).
enum TKindDopzatrat : uint8_t {
    kdMoney = 0,
    kdKoef = 1,
};

// Captions of KindDZ by language (0 Russian, 1 Ukrainian), then value.
inline const QString ArrKindDZ[2][2] = {
    {QStringLiteral("не определен"), QStringLiteral("Сумма по документу")},
    {QStringLiteral("не визначений"), QStringLiteral("Сума по документу")},
};

// Decimals codes of lines and parameters. DigCountOfList (255, shared with
// the formula variables): a line takes the list's count, a parameter the
// document's.
inline constexpr uint8_t DigCountDefault = 254; // parameter: 8 decimals

// A variable name as it is assigned to a line, a parameter or a formula
// word: the older names that the amounts depend on become the names the
// program reads (ВСЕГО → TOTAL_ESTIMATE, ВСЕГО_ → TOTAL_ESTIMATE_, НДС →
// VAT, НЕОБЛАГНДС → EXCLUS_VAT) whatever the catalogue holds; any other name
// passes through the catalogue of the domain "dz" (unchanged without one).
QString DzName(const QString &name);
// Whether the catalogue of the domain "dz" of the current language is
// there; when it is not, says so in the program log (names the catalogue
// alone would rename stay as they are).
bool CheckDzCatalogue();

// Variable names the calculation and the lists treat specially.
inline const QString dzTotalVar = QStringLiteral("TOTAL_ESTIMATE");
inline const QString dzTotalLineVar = QStringLiteral("TOTAL_ESTIMATE_");
inline const QString dzTotalLineVarOld = QStringLiteral("ВСЕГО_");
inline const QString dzVatVar = QStringLiteral("VAT");
inline const QString dzExclusVatVar = QStringLiteral("EXCLUS_VAT");
inline const QString dzExclusVatLineVar = QStringLiteral("EXCLUS_VAT_");
inline const QString dzResultLineVar = QStringLiteral("RESULT_");
inline const QString dzCommentMark = QStringLiteral("//");

// The part of a line for one kind of costs.
class TDopZatratiSuf {
public:
    // Suffix dzNameSuf[k], hint dzHintSuf[k], value 0, included.
    void Clear(TVidZatrat k);

    QString NameVar; // suffix appended to the line's variable name
    QString Hint;    // caption of the kind of costs
    double Value = 0;
    bool IsIncludeInCalc = true; // the value is added into the line's Value
};

// A named parameter of a calculation line.
class TItemParam {
public:
    TItemParam() = default;
    TItemParam(const TItemParam &) = delete;
    TItemParam &operator=(const TItemParam &) = delete;

    bool GetIsCalc() const { return FIsCalc; }
    void SetIsCalc(bool value) { FIsCalc = value; }
    const QString &VarName() const { return FVarName; }
    const QString &Formula() const { return FFormula; }
    // The name through the catalogue of "dz"; the expression through
    // TranslFormula.
    void SetVarName(const QString &name);
    void SetFormula(const QString &formula);

    // Evaluates the expression against the table (unknown names count as
    // 0), with `rounding` as the evaluator's SpecialRound; Summa and
    // FormulaDig take the result, unrounded. False, with Summa 0, when the
    // name or the expression is blank, the parameter is not calculated or
    // the expression does not parse.
    bool CalcExpress(Parametr &prm, int rounding);
    // The same with the caller's token list (one parser for a whole run).
    bool CalcExpress(Parametr &prm, int rounding, Leksema &tokens);

    // The count of decimals of the value: 8 for code 254, docDigits for
    // 255, else the code itself.
    int Decimals(int docDigits) const;

    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    bool FIsCalc = true;
    QString FVarName;
    QString FFormula;
    QString Name[2]; // caption, Russian and Ukrainian
    QString FormulaDig;
    double Summa = 0;
    uint8_t DigCount = DigCountDefault;
    bool IsPrint = true;
    bool IsAddKoef = false;  // the line's coefficients are appended as factors
    bool IsAddKoefDz = true; // holds the line's result expression
    bool IsDefVal = false;   // the expression is the line's default value
    bool CanEdit = true;
    bool CanShow = true;
    bool CanShowFormula = true;
    bool CanCalcOdin = true;
};

// An owning list of parameters.
class TParamList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // Nothing outside 0..Count-1.
    TItemParam *GetItemPrm(int index) const;
    TItemParam *Item(int index) const { return GetItemPrm(index); }
    // Takes ownership; returns the index.
    int Add(std::unique_ptr<TItemParam> item);
    // Before the parameter at the index; an index outside 0..Count-1
    // appends. Returns the index.
    int Insert(int index, std::unique_ptr<TItemParam> item);
    // A new parameter with that name, captions and expression (through the
    // setters), appended; returns it.
    TItemParam &AddNew(const QString &varName, const QString &nameRu, const QString &nameUa,
                       const QString &formula);
    // Nothing outside the range.
    void Delete(int index);
    void Clear() { FItems.clear(); }

    // A 32-bit count and each parameter's property stream.
    void SaveToStream(TStream &stream) const;
    // Appends the stored parameters; nothing when no bytes remain.
    void LoadFromStream(TStream &stream);

private:
    std::vector<std::unique_ptr<TItemParam>> FItems;
};

// The normative record that justifies a calculation line.
class TRaschetObosnov {
public:
    void Clear();
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    int32_t tpBase = -1;  // kind of normative base, -1 none
    QString ObosnovFull;  // 20-character basis code
};

// The coefficients of a calculation line: published as its input parameters
// К_1, К_2, ... and multiplied into its result expression.
class TCollKoefDopzat : public TCollKoefficent {
public:
    TCollKoefDopzat() : TCollKoefficent(QStringLiteral("К")) {}

    // Replaces the line's "К_" input parameters by one per coefficient
    // (value as "#0.#####", not editable). Nothing without a line; the text
    // is left empty.
    void SetKoefToDopzat(TDopZatrati *d, QString *text = nullptr) const;
    // Multiplies the line's result expression by " * К_1 * К_2 ...". An
    // expression that already ends with those factors (applied by an
    // earlier calculation) is left as it is. Nothing without a line.
    void SetKoefFormula(TDopZatrati *d, QString *text = nullptr) const;
    // " * К_1 * К_2 ..." for the list's coefficients; empty without any.
    QString FactorText() const;
};

// One additional-cost line.
class TDopZatrati {
public:
    TDopZatrati();
    ~TDopZatrati();
    TDopZatrati(const TDopZatrati &) = delete;
    TDopZatrati &operator=(const TDopZatrati &) = delete;

    // Back to an empty formula line; FDigCount, fl_Specific, DzVer, the
    // printable descriptions and the owner stay.
    void Clear();
    // Clear, then a copy of exactly what the source's stream carries.
    void Assign(const TDopZatrati &source);
    TDopZatrati &AssignEx(const TDopZatrati &source);

    void SaveToStream(TStream &stream) const;
    // Clear, then the stored properties. A stream that cannot be read raises
    // EDopZatratiRead; the line keeps what had been read.
    void LoadFromStream(TStream &stream);

    const QString &NameVar() const { return FNameVar; }
    const QString &Formula() const { return FFormula; }
    // The name through the catalogue of "dz".
    void SetNameVar(const QString &name);
    // The formula through TranslFormula.
    void SetFormula(const QString &formula);

    // The caption of the language, else (blank after trimming) of the other
    // one; empty for another language value.
    QString GetNameByLang(int lang) const;
    QString GetDescrPrintable(int lang) const;
    void SetDescrPrintable(int lang, const QString &text);

    // FDigCount; 255 gives the owning list's count (255 without an owner).
    uint8_t GetDigCount() const;
    void SetDigCount(uint8_t value) { FDigCount = value; }
    bool GetIsDigCountProj() const { return FDigCount == DigCountOfList; }

    // The number of the first input parameter marked IsDefVal whose
    // expression reads as a number, else FDefVal.
    double GetDefVal() const;
    // FDefVal, and the expression of the first IsDefVal input parameter.
    void SetDefVal(double value);

    // The formula that a calculation evaluates: the default-value statement,
    // the formula, and with fl_Autosum the statement that adds the line to
    // TOTAL_ESTIMATE.
    QString GetFormulaEx() const;

    // Renames the line's own variable inside its formula.
    void Rename(const QString &newName);

    TDopZatratiSuf &getDopZat(TVidZatrat vz) { return FItem[vz < VidZatratCount ? vz : 0]; }
    const TDopZatratiSuf &getDopZat(TVidZatrat vz) const { return FItem[vz < VidZatratCount ? vz : 0]; }

    // The printable description of a survey calculation line; the parts
    // with numbers only when printSmetZero is false.
    QString getNamePrintable(int lang, bool printSmetZero) const;

    // The percent-of-a-variable form NAME = VARIABLE * PERCENT.
    bool GetProcentString(QString &variable, double &percent) const;

    // Parameters by exact variable name; -1 when none.
    int GetV1ItemIndex(const QString &varName) const;
    int GetV2ItemIndex(const QString &varName) const;
    // Appends the name of every input parameter whose name contains text.
    void GetV1ListVar(const QString &text, QStringList &list) const;

    // Parameters by name, the input one first: false for a formula line
    // (except the captions) or without such a parameter.
    // GetFormulaItemParam also sets Value to 0, whatever it finds.
    bool GetFormulaItemParam(const QString &varName, QString &expression);
    bool SetFormulaItemParam(const QString &varName, const QString &expression, const QString &factorText);
    bool GetValueItemParam(const QString &varName, double &value) const;
    bool SetValueItemParam(const QString &varName, double value);
    bool GetNameItemParam(const QString &varName, QString &caption) const;
    QString GetNameItemParam(const QString &varName) const;

    // Switches a coefficient factor of a report calculation on (the new
    // input parameter is appended and multiplied into the result
    // expression) and off. Problems are reported through the message.
    void AddKoef(std::unique_ptr<TItemParam> param, const QString &prefix, QString &message);
    void DelKoef(const QString &name, bool isPrefix, QString &message);

    // Messages of the statements that did not parse in the last
    // calculation ("line: statement: reason"); not stored.
    const QStringList &CalcErrors() const { return FCalcErrors; }

    std::array<TDopZatratiSuf, VidZatratCount> FItem;
    uint8_t FDigCount = DigCountOfList;
    TCollDopZatrati *Parent = nullptr; // owning list, not owned
    QString FDescrPrintable[2];        // not stored
    QString FNameVar;
    QString FFormula;
    double FDefVal = 0;
    TCollKoefDopzat Koeff;
    TRaschetObosnov Obosnov;
    TKindDopzatrat Kind = kdMoney;
    QString NameRaschObosnov[2];
    QString NameRaschObosnov_Kt[2];         // not stored
    QString NameRaschObosnov_KtFullName[2]; // not stored
    QString NumberPrn = QStringLiteral("1");
    QString NameForPrint[2];
    QString NamePrim[2];
    QString Name[2];
    int32_t TypeWizard = 0; // 0 absolute value, 1 percent of a variable, 2 formula
    int32_t Level = 10;
    int32_t Num = -1;
    bool fl_Autosum = false;
    double Value = 0;
    QString FormulaDig;
    bool IsCalc = true;
    bool IsLocSmt = false;
    bool IsPrint = true;
    bool fl_Specific = false;
    bool AlignLeft = true;
    bool AlignRight = false;
    bool FormatBold = false;
    uint8_t TypeZ = 0; // 0 formula line, 1 calculation line
    TParamList v1;     // input parameters
    TParamList v2;     // computed parameters
    int32_t KindDZ = 0; // 1: the line carries the sum for the document
    int32_t DzVer = 0;

private:
    friend class TCollDopZatrati;
    TItemParam *FirstParamByName(const QString &varName) const;
    QStringList FCalcErrors;
};

// The ordered, owning list of additional-cost lines.
class TCollDopZatrati {
public:
    TCollDopZatrati() = default;
    ~TCollDopZatrati() = default;
    TCollDopZatrati(const TCollDopZatrati &) = delete;
    TCollDopZatrati &operator=(const TCollDopZatrati &) = delete;

    // Frees every line; KoeffDC back to 1.
    void Clear();
    int GetCount() const { return static_cast<int>(FItem.size()); }
    int Count() const { return GetCount(); }
    // Nothing outside 0..Count-1.
    TDopZatrati *GetItem(int index) const;
    TDopZatrati *Item(int index) const { return GetItem(index); }
    uint8_t DigCount() const { return FDigCount; }
    void SetDigCount(uint8_t value) { FDigCount = value; }

    // Appends; the list becomes the owner, and a line whose Num is -1 gets
    // its index. Returns the index.
    int Add(std::unique_ptr<TDopZatrati> line);
    // Before the line at the index; an index outside 0..Count-1 appends.
    int Insert(int index, std::unique_ptr<TDopZatrati> line);
    // Appends a copy.
    int AddNew(const TDopZatrati &line);
    // Nothing outside the range.
    void Delete(int index);
    bool DeleteByVarName(const QString &varName);
    // Takes the line out without freeing it; nothing outside the range.
    std::unique_ptr<TDopZatrati> Remove(int index);
    // A copy of exactly what the source's stream carries, and its count of
    // decimals.
    void Assign(const TCollDopZatrati &source);

    int GetIndexByObject(const TDopZatrati *line) const;
    // The first line of that exact name and, for a version of 0 or more, of
    // that DzVer; -1 when none.
    int GetIndexByNameVar(const QString &varName, int version = -1) const;

    // Adds or updates the total line "TOTAL_ESTIMATE_" (level 1000).
    void AddVsego(const QString &nameRu, const QString &nameUa);
    bool IsVarVsegoExist() const;
    // No line has that name.
    bool IsVarNameValide(const QString &varName) const;
    // "ПП" and the smallest free number 1-10000; "OUTOFCOUNT" when all are
    // taken.
    QString GetNextVarName() const;
    // Renames the variable in the formula of every line (not the line
    // itself, nor parameter expressions).
    void RenameVar(const QString &oldName, const QString &newName);
    // By Level, then Num.
    void SortByLevel2();
    // Num of every line := its index; returns the count.
    int ReNum();
    // Moves a line within its level group; the new index or -1.
    int MoveUp(int index);
    int MoveDown(int index);
    // The variables a line may use, as "NAME = caption" lines.
    bool GetListVars(const QString &varName, QStringList *list, bool addCurrent, int lang) const;
    // Syntax check of a line against the lines above it: empty when
    // correct, else the message.
    QString CheckSpell(const QString &lineVarName, const QString &paramName) const;
    QString CheckSpell(int index, const QString &target) const;

    // Every line's variable and its ten per-kind forms, with 0.
    void IniVariablesZero(Parametr &prm) const;
    // Evaluates every line in list order against the table; in estimate
    // mode only the lines marked IsLocSmt. Statements and computed
    // parameters that do not parse are passed over; each is recorded on its
    // line (CalcErrors), in CalcErrors of the list and, when new, in the
    // program log.
    void Calc(Parametr &prm, bool estimateMode, uint8_t docDigits);
    // The messages of every line of the last calculation.
    QStringList CalcErrors() const;

    // --- Tax lines.
    // The first line whose variable is one of the built-in tax variables;
    // -1 when none.
    int GetNalogIndex() const;
    // Inserts the result line "RESULT_" before the first tax line (appends
    // without one) unless it exists; returns the index of the existing line,
    // else of the first tax line (-1 when appended).
    int AddItogo(const QString &nameRu, const QString &nameUa);
    // Migrates the tax formulas of older documents; true when the VAT line
    // needed it.
    bool CheckNewVersion();
    // Migrates the single-tax total line ВСЕГОЕН2.
    bool CheckNewVersionEN2();

    // A 32-bit count and each line's stream.
    void SaveToStream(TStream &stream) const;
    // Nothing on an empty stream; else the list is replaced by the stored
    // lines. A line that cannot be read ends the read with its error; the
    // lines before it stay.
    void LoadFromStream(TStream &stream);

    int StepArr = 100;
    double KoeffDC = 1.0; // not stored

private:
    void TakeLine(TDopZatrati &line, int index);
    // The line to the index; the lines between shift.
    void MoveTo(int from, int to);
    // MoveDown (step 1) and MoveUp (step -1).
    int MoveInGroup(int index, int step);
    void CalcFormulaLine(TDopZatrati &line, Parametr &prm, uint8_t docDigits, Leksema &tokens);
    void CalcRaschetLine(TDopZatrati &line, Parametr &prm, uint8_t docDigits, Leksema &tokens);
    void CalcIziskAuxVars(const TDopZatrati &line, Parametr &prm);

    uint8_t FDigCount = 0;
    std::vector<std::unique_ptr<TDopZatrati>> FItem;
};

// Renames every identifier of a formula through the catalogue of "dz".
QString TranslFormula(const QString &text);
// The formula with the whole-word occurrences of oldName replaced.
QString RenameVarInFormula(const QString &formula, const QString &oldName, const QString &newName);

// The trimmed text begins with the comment mark.
bool IsCommentLine(const QString &text, const QString &mark = dzCommentMark);

// The predefined variables of additional-cost formulas: a Russian
// description (may be empty) and the name.
struct TDzConst {
    QString Discr;
    QString Name;
};
inline constexpr int dzConstCount = 28;
extern const TDzConst dzConst[dzConstCount];

// The three regional wage sums of the survey calculations.
inline const QString ArrIziskRegionVars[3] = {
    QStringLiteral("СУММА_РАЙОН_НАДБАВ1"),
    QStringLiteral("СУММА_РАЙОН_НАДБАВ2"),
    QStringLiteral("СУММА_РАЙОН_НАДБАВ3"),
};
// The text variables that name the rates carrying each regional
// coefficient (1.32, 1.08, 1.17), in the order of ArrIziskRegionVars.
inline const QString ArrIziskRegionPos[3] = {
    QStringLiteral("REGION_KOEFF_POS_1_32"),
    QStringLiteral("REGION_KOEFF_POS_1_08"),
    QStringLiteral("REGION_KOEFF_POS_1_17"),
};

// Every predefined variable (and its "dz" translation), alone and with each
// suffix of dzNameSuf, and the regional sums, with 0.
void InitDopzatratiNull(Parametr &prm);

// --- Free functions on lists.
void Dopzat_AppendVsego(TCollDopZatrati &list, const QString &nameRu, const QString &nameUa);
// Adds or updates "EXCLUS_VAT_" in front of the first of ЕН6, ЕН3, VAT,
// ЕН10 (appended without one).
void Dopzat_NeoblagNDS_Add(TCollDopZatrati &list, const QString &nameRu = QString(),
                           const QString &nameUa = QString());
void Dopzat_NeoblagNDS_Del(TCollDopZatrati &list);

// The whole variable name is one of the blank-separated names of the text. A
// part of a name does not count: a user's line "В" or "ЕН" is no tax line,
// and assigning taxes must not drop it.
bool IsNalogVarName(const QString &varName, const QString &nalogNames);

// The line a migration rewrites: under its stored (translated) name first,
// then under the name as the rules give it; stored documents hold the former,
// older ones the latter.
TDopZatrati *MigratedLine(TCollDopZatrati &list, const QString &name);
// Replaces the tax lines of the destination by copies of the source lines
// (marked IsLocSmt with local); nothing without a destination.
void AssignNalogs(TCollDopZatrati *dest, const TCollDopZatrati &source, const QString &nalogNames, bool local);
// The same, taking the source from its first tax line on.
void AssignNalogsExpertiza(TCollDopZatrati *dest, const TCollDopZatrati &source, const QString &nalogNames,
                           bool local);

// --- Built-in templates of new estimates.
// Clears the list and appends the cost-component shares of the kind of
// costs (design, survey or geodesy column; empty for other kinds).
void DefaultShablon3P(TCollDopZatrati &list, TVidZatrat vz);
// Clears the list and appends the methodology cost structure.
void DefaultRaschMetod(TCollDopZatrati &list);
// Clear the list and append the salary-based templates.
void DefaultRasch(TCollDopZatrati &list);
void DefaultRaschDSTU(TCollDopZatrati &list);
void DefaultRaschMetod3P(TCollDopZatrati &list);
// Appends the inspection template (method: the estimating method 0-5).
void InitShablonObserve(TCollDopZatrati &list, bool showCost, int method);
// Makes the line the business-trip calculation.
void InitKomandirRaschetDefault(TDopZatrati &line, int number);
