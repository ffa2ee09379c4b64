#pragma once
// What the estimate from construction cost (TSmetaDocumentSMR) and the
// expertise estimate (TSmetaDocumentExpertiza) share: both price their work
// from the cost of the construction works of an object, with the object's
// category (TCategorySMR), a kind of costs, the four standard design stage
// sets, the percentages by kinds of design works, the cost-change variables
// whose result "І_п" raises the cost when the project's wages differ from
// those behind the normative tables, and the counting of equipment in the
// calculation base.
//
// The calculation runs through Calc (table): the project passes its
// variable table, the estimate's own operations (a changed kind of costs)
// pass none.

#include "PropJSONU.h"
#include "UClassCategorySMR.h"
#include "UClassKoeffRecClass.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaStadii.h"
#include "VarItemContractU.h"

#include <QString>

#include <array>
#include <memory>

// The texts of the cost-change variables that differ between the kinds:
// Russian and Ukrainian descriptions of "І_п", "П_зп", "З_вд", "І_б", "І_у".
struct TKoefChangeCostTexts {
    QString Result[2];
    QString ShareZP[2];
    QString WageCustomer[2];
    QString IndexSMR[2];
    QString IndexOborud[2];
};

class TSmetaDocumentSMRCommon : public TSmetaDocument {
public:
    TSmetaDocumentSMRCommon(TCollSmetaDocument *project, const TKoefChangeCostTexts &texts);
    ~TSmetaDocumentSMRCommon() override;

    // --- Header texts: plain reads and writes of the fields.
    void set_Num(const QString &value) override { Num = value; }
    void set_NamePodryad(const QString &value) override { NamePodryad = value; }
    QString get_NamePodryad() override { return NamePodryad; }
    void set_NameZakaz(const QString &value) override { NameZakaz = value; }
    QString get_NameZakaz() override { return NameZakaz; }
    void set_DopNum(const QString &value) override { DopNum = value; }
    QString get_DopNum() override { return DopNum; }
    void set_DopDate(const QString &value) override { DopDate = value; }
    QString get_DopDate() override { return DopDate; }
    void set_AdresObj(const QString &value) override { AdresObj = value; }
    QString get_AdresObj() override { return AdresObj; }
    void set_NumZak(const QString &value) override { ZakazNum = value; }
    QString get_NumZak() override { return ZakazNum; }
    void set_NameStrojka(const QString &value) override { NameStrojka = value; }

    // --- Kind of costs: by its name (either language); the estimate
    // recalculates.
    void set_Vidzatrat(const QString &text) override;
    // Its name in the print language.
    QString get_Vidzatrat() override;
    void SetVidzatrat(TVidZatrat kind);
    TVidZatrat GetVidzatratKind() const override { return FVidzatrat; }

    // --- Sums.
    // FSumZP times the contract-price coefficient, taken as 1 below 1.
    double GetSummaBezNDSWithKoeffDC() override;
    // The construction cost := the number the text holds; a text that is
    // no number changes nothing.
    void set_SummaSMR(const QString &text) override;
    double GetSums(TVidZatrat kind) override { return kind < VidZatratCount ? FSums[kind] : 0; }

    // --- Calculate flag ("IsCalculate" of the property bag, default 1).
    bool GetIsCalculate() override;
    void SetIsCalculate(bool value) override;

    // The base's, then the additional costs' and the stage sets'.
    void SetDigCount(uint8_t digits) override;

    // --- Coefficients.
    void DeleteKoef(const QString &guid) override;
    bool AssignKoefProcFromPar(const TCollKoefProc *list, int variant) override;
    void DeleteKoefProc(int procId, const QString &guid) override;

    // --- Calculation.
    void CalcDocument(Parametr &prm) override { Calc(&prm); }
    // The kind's calculation; the table is the project's, none when the
    // estimate recalculates itself.
    virtual void Calc(Parametr *prm) = 0;

    // --- Archive form: tag 1 the properties, 2 Koeff, 3 PrintOpt. The
    // act's organisations belong to another database: ids -1.
    void SaveToStreamArchiv(TStream &stream, const TStreamProgress &progress) override;
    void LoadFromStreamArchiv(TStream &stream, const TStreamProgress &progress = {}) override;

    // --- Cost-change variables.
    // Empties KoefChangeCost and appends the nine variables.
    void KoefChangeCostInit();
    // The variables of KoefChangeCost whose parent GUID is the one given
    // (the list argument is not used).
    int GetCountByLevel(TCollCalculator *list, const QString &parentGuid);
    // The index-th variable (from 0) of the list whose parent GUID is the
    // one given; none when none.
    TVarItemContract *GetItemByLevel(TCollCalculator *list, const QString &parentGuid, int index);
    // The descriptions of "І_б" and "І_у" (when present) become the kind's.
    void UpdateKoefChangeCost();

    // --- The property grid: what both kinds store alike (the header
    // numbers, 9 the kind of costs, 15 the construction cost through the
    // kind's SMRField, 18 the area, 20 the coefficient 0.91), then the
    // kind's own numbers (SetOwnPropByNum); every set marks the estimate
    // changed except one that answers the error text of a value that is no
    // number.
    QString SetPropByNum(int num, const QString &value) override;

    // --- Category.
    void SetTypeRascheta(int32_t value) override;
    // 1 for a calculation per letter 7/15-6135, else 0.
    int GetTypeRascheta() const override { return FTypeRascheta; }

    // --- Fields.
    std::array<double, VidZatratCount> FSums{};
    TVidZatrat FVidzatrat = vzNone;
    double FSummaBezKoeff = 0;
    double FSummaWOProc = 0;
    double FSummaBezStad = 0;
    int32_t FTypeRascheta = 0;
    std::unique_ptr<TPropJSON> FPropJson;
    QString FErrorMessage;
    double SummaSMRGeneral = 0;
    double ProcentOborud = 0;
    double ProcentSMRInGeneral = 0;
    double ProcentOborudInGeneral = 0;
    QString RaschetOborudStr;
    double SumProc = 1;
    std::unique_ptr<TCollCalculator> KoefChangeCost;
    std::unique_ptr<TCategorySMR> Category;
    // The four standard design stage sets (hides the base's stage list,
    // which these kinds do not use).
    std::unique_ptr<TNaborCollSmetaStadii> Stadii;
    double IndexKoef = 0;
    double Square = 0;
    double SquareCost = 0;
    double Koef91 = 0;
    int32_t EdIzmIndex = -1;
    std::unique_ptr<TKoeffRecClass> IndxBeg;
    std::unique_ptr<TKoeffRecClass> IndxEnd;

protected:
    // The common head of the properties stream with the kind-of-costs byte.
    void SaveHead(TStream &p) const;
    void LoadHead(TStream &p);
    // The equipment counting of both kinds (var counted part p, var share
    // of construction sb, construction cost c, equipment cost e, total t,
    // var share of equipment su, keep the counted part): the construction
    // cost with the counted part of the equipment. The share of equipment
    // is the estimate's own equipment amount (OwnOborud) over the total; the
    // text is built by the kind (OborudShareText).
    double AddOborud(double &p, double &sb, double c, double e, double t, double &su, QString &text, bool keep);
    // The estimate's own equipment amount and the text of its share.
    virtual double OwnOborud() const = 0;
    virtual QString OborudShareText(double share) = 0;
    // The text is emptied before counting (the expertise estimate).
    virtual bool ClearsOborudText() const { return false; }
    // The construction cost that grid number 15 sets.
    virtual double &SMRField() = 0;
    virtual void SetOwnPropByNum(int, const QString &) {}
    // Steps of the calculation that both kinds run: the cost-change
    // variables from the costs divided by their indices. An index of 0 or
    // less is refused with a message in FErrorMessage, and the variables
    // keep their values. False then.
    bool RunKoefChangeCost(double smr, double oborud, double general, double &indexSmr, double &indexOborud);
    // Under method 5 the value of "І_п" (at least 1) when the variable is
    // present; else IndexKoef stays.
    void TakeIndexKoef();
    // The start of both calculations: the sums 0 and no message; false,
    // with nothing of an earlier calculation left to count, for a deleted
    // or switched-off estimate.
    bool BeginCalc();
    // The end of both: the cost before the percentages by kinds of works
    // spread over them (SumProc), the sum of the kind of costs, the
    // percentages' item sums, and the additional costs on the estimate's
    // own table, whose total becomes FSummaBezNds.
    void SpreadAndAddCosts(double beforeProc);
    // A text of the estimate's number masks.
    static QString Money(int digits, double value, bool printZero = true);

private:
    TKoefChangeCostTexts FTexts;
};

// The message of an index of change of cost of 0 or less.
QString IndexNotPositiveMessage();
