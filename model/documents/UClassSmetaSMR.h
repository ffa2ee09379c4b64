#pragma once
// The estimate from construction cost (document kind 2, printed kind 3).
//
// TSmetaDocumentSMR prices design works as a percentage of the cost of the
// construction works of the object being designed. The construction cost
// (thousand UAH) is given, or is a floor area times a cost per unit with
// VAT; the equipment counts by its share in the total construction cost.
// The percentage comes from a normative table of the project's estimating
// method (USMRTables.h) by the object's category, interpolated between the
// table's rows; the cost is spread over the active design stage set, the
// percentages by kinds of works and the additional costs.
//
// All amounts of the construction side are in thousands of hryvnias; the
// estimate's own sums are in hryvnias.

#include "UClassSmetaSMRCommon.h"

#include <memory>

// The message of a lookup that needs a percentage the program does not hold.
QString SMRNotHeldMessage(const QString &tableName);

class TSmetaDocumentSMR : public TSmetaDocumentSMRCommon {
public:
    explicit TSmetaDocumentSMR(TCollSmetaDocument *project);
    ~TSmetaDocumentSMR() override;

    // --- Texts and sums.
    // The active stage set's name, with the included stages' percentages
    // when not every stage is included.
    QString get_StadSmeta(int lang) override;
    QString get_SummaBezStadii() override { return get_SummaSMR(); }
    // SummaSMR with 3 decimals.
    QString get_SummaSMR() override;
    // The cost when the set holds vzProj, whatever the estimate's kind.
    double getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet) override;
    TPrintDoc *getCurrentPrintOpt() override;
    bool AssignKoefFromPar(const TCollKoefficent *list, int variant) override;

    // --- The property grid.
    bool GetCanShowByNum(int num) override;
    bool GetCanEditByNum(int num) override;
    bool GetPropByNum(int num, QString &name, QString &value) override;

    // --- Calculation.
    void Calc(Parametr *prm) override;
    // The cost of design works from the table before coefficients.
    double CalcSummaSmt();
    double AddOborudToSummaSMR(double &Procent, double &Procent_SMR, double SMRCost, double Oborud,
                               double SMRCostGeneral, double &Procent_Oborud, QString &text, bool NoFindProcent);

    // --- Storage: tags 1-23 and the end mark; the reader brings a stored
    // estimate up to DocVer 5.
    void SaveToStream(TStream &stream) const override;
    void LoadFromStream(TStream &stream) override;

    // --- Other operations.
    void SetTypeRascheta(int32_t value) override;
    int GetTableSMRType() const { return FTableSMRType; }
    void SetTableSMRType(int value) { FTableSMRType = value; }
    QString GetLetter(int lang) const { return lang == 1 ? FLetter[1] : FLetter[0]; }
    void SetLetter(int lang, const QString &text) { FLetter[lang == 1 ? 1 : 0] = text; }
    // MultK in the coefficient format.
    QString get_MultK() const;
    QString GetSummaOborud() const;
    QString GetSummaSMRWithOborud() const;
    QString GetSummaSMRGeneral() const;
    QString GetProcentOborud() const;
    // Koef91 x 100 rounds to 91.
    bool CheckSMRKoef91() const;
    // The normative tables of the project's method.
    int getSMRTableSize() const;
    QString getSMRTableName(int index, int lang) const;
    // 1 production, 2 non-production; 1 under method 0.
    int getSMRTableResidental(int index) const;
    // The name of the chosen table; empty when there is none.
    QString getSMRTablePrintName(int lang) const;
    // "П_зп" (when present) gets 4 decimals.
    void UpdateKoefChangeCost5();

    // --- Fields.
    QString FLetter[2];
    int32_t FTableSMRType = 0;
    double SummaSMR = 0;
    double SummaOborud = 0;
    double SummaSMRWithOborud = 0;
    QString ObjectAnalogId;
    QString SummaSMRFormula;
    QString SummaOborudFormula;
    QString SummaSMRGeneralFormula;
    QString SquareFormula;
    QString SquareCostFormula;
    std::unique_ptr<TCollCalculator> SummaSMRCollCalc;
    std::unique_ptr<TCollCalculator> SummaOborudCollCalc;
    std::unique_ptr<TCollCalculator> SummaSMRGeneralCollCalc;
    std::unique_ptr<TCollCalculator> SquareCollCalc;
    std::unique_ptr<TCollCalculator> SquareCostCollCalc;
    double MultK = 0;
    QString RaschetST;
    QString RaschetK;
    uint8_t TypeCalcSMR = 0;
    int32_t NumberTable = -1;
    bool OborudVisible = false;
    QString DateLetter;

protected:
    double OwnOborud() const override { return SummaOborud; }
    QString OborudShareText(double share) override;
    double &SMRField() override { return SummaSMR; }
    // 17 the calculation type by its name.
    void SetOwnPropByNum(int num, const QString &value) override;

private:
    // The calculation type named by the grid's value of number 17.
    int GridTypeCalc() const;
};
