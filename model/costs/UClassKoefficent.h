#pragma once
// Coefficients and coefficient lists.
//
// A coefficient is a factor that a rate line, an estimate, a project, a kind
// of design works, an additional-cost line or the contract price applies to
// costs. A list keeps its coefficients grouped by level in ascending order
// (0, 500, 1000, 2000); inside the groups of levels 0, 500 and 1000 items
// stand in the order of adding, and a newly added level-2000 item goes in
// front of the level-2000 items already there. A list read from its stored
// form keeps the stored order of every group.
//
// A list also forms the products of its coefficients and follows the list
// above it (UClassKoefficentCalc.cpp), and writes the texts that printed
// documents show of it (UClassKoefficentPrint.cpp).

#include "UClassKoefPopr.h"
#include "UClassVidZatrat.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class Parametr;
class TCollKoefficent;
class TCollPopravka;

// Levels of coefficients and their names in the dialogs (source texts of
// the translation layer).
inline constexpr int KoeffLevelCount = 4;
inline constexpr int KoeffLevels[KoeffLevelCount] = {0, 500, 1000, 2000};
inline const QString KoeffLevelsList[KoeffLevelCount] = {
    QStringLiteral("Обычный"),
    QStringLiteral("Складываются дробный части с 1"),
    QStringLiteral("Автоматически применяется к сборникам"),
    QStringLiteral("По виду затрат"),
};

// The owner kind with which a list asks the show rules of its coefficients.
inline constexpr int KoeffListOwnerKind = 30;

class TKoefficent : public TKoefPopr {
public:
    // Value and default value 1, formula "1", level 0, included, ktcValue.
    TKoefficent();

    int GetGlobalTypeCalc() const override { return KindKoef == 1 ? 4 : 0; }
    void Clear() override;

    // IKoefPopr.
    void set_CodeI(const QString &code) override { Code = code; }
    // An empty text restores FormulaInit, else the default value as text.
    void set_FormulaI(const QString &formula) override;
    void set_DefValI(double value) override { FDefVal = value; }
    double get_DefValI() const override { return get_DefVal(); }
    // Level 500 makes the coefficient a complicating factor (kind 1), any
    // other level an ordinary one.
    void set_LevelI(int level) override;
    int get_LevelI() const override { return Level; }
    void set_HardFaktI(bool on) override;
    bool get_HardFaktI() const override { return KindKoef == 1 && Level == 500; }
    void set_NumI(int num) override { Num = num; }
    int get_NumI() const override { return Num; }
    void set_KindKoefI(int kind) override { KindKoef = kind; }
    int get_KindKoefI() const override { return KindKoef; }
    void set_BaseKindI(int kind) override { BaseKind = kind; }
    int get_BaseKindI() const override { return BaseKind; }
    void set_ListSbI(const QString &list) override { ListSb = list; }
    QString get_ListSbI() const override { return ListSb; }
    void set_CodeParI(const QString &code) override { CodeParent = code; }
    QString get_CodeParI() const override { return CodeParent; }
    void set_StateI(int state) override { State = state; }
    int get_StateI() const override { return State; }
    bool get_IsFolderI() const override { return BaseKind % 10 == 1; }
    bool get_flKoefIsPar() const override { return flKoefIsPar; }
    // 0, 1 and 2 are stored; other values are ignored.
    void set_TypeCalcValue(int value) override;
    void set_vzK(TVidZatrat vz) override { vzK = vz; }
    TVidZatrat get_vzK() const override { return vzK; }
    void set_Sbornik(const QString &code) override { Sbornik = code; }
    QString get_Sbornik() const override { return Sbornik; }
    bool CanEditName() const override { return !flKoefIsPar; }
    QString GetClassName() const override { return QStringLiteral("TKoefficent"); }
    void AssignFromInterface(const IKoefPopr &item) override;
    void SaveToStream(TStream &stream) const override;
    void LoadFromStream(TStream &stream) override;
    QString ToString() const override;

    // The answer of the holding list; true for a coefficient in no list.
    virtual bool GetCheckKoeffDCInRasc() const;
    // Show rules by owner kind (0: show everything included), kind of costs
    // and price-collection code.
    virtual bool CanShow(int ownerKind, TVidZatrat vz, const QString &sbornik) const;
    virtual bool CanShowInGrid(int ownerKind, TVidZatrat vz, const QString &sbornik) const;
    bool CanShowLoc(int ownerKind, TVidZatrat vz, const QString &sbornik) const;
    // An index coefficient of that kind of costs or price collection.
    bool IsKoefIndex(TVidZatrat vz, const QString &sbornik) const;

    // Copies the source; `fields` empty copies everything, else the words
    // "value", "defval" and "formula" in it select the optional fields.
    // EPIRExceptions when a non-empty text selects none.
    void AssignKoef(const TKoefficent &source, const QString &fields = QString());
    // Takes everything from the parent coefficient when it is bound to the
    // same kind of costs (or to none); the default becomes the value.
    void AssignKoefPar(const TKoefficent &parent);

    // The coefficient with the KOEFF row fields, as whole rows travel.
    void SaveToArchiv(TStream &stream) const;
    void LoadFromArchiv(TStream &stream);

    // The basis code begins with a departmental price-list code.
    static bool IsKoefVedomstPos(const QString &basisCode);

    template <class T>
    static TKoefficent *GetThisObjectEx(T *object)
    {
        return ObjectAs<TKoefficent>(object);
    }

    bool CheckKoeffDCInRasc() const { return GetCheckKoeffDCInRasc(); }
    QString NameLang(int lang) const { return get_NameLangI(lang); }
    QString NamePrnLang(int lang) const { return get_NamePrnLangI(lang); }
    bool IsFolder_() const { return get_IsFolderI(); }

    QString CodeParent;  // KOEFF folder that holds the coefficient
    int BaseKind = 0;    // KOEFF.KIND: 0 user, 1 user folder, 200 index, 201 index folder
    int Num = 0;         // sort number inside its folder
    int State = 0;       // KOEFF.STATE, 0 live
    int DocVer = 0;      // 0 until the row kind has been confirmed
    QString Prim;
    QString FormulaInit; // restored when the formula is set empty
    int KindKoef = 0;    // 0 ordinary, 1 complicating factor, 2 labour
    int TypeKoef = 0;    // 0 coefficient, 1 a correction carried as a coefficient
    QString Sbornik;     // price collection the coefficient is bound to
    QString ListSb;      // KOEFF.LISTSB
    bool flKoefIsPar = false;
    QString KoefIsParNum;
    int KoefIsParType = 0; // 1 from the parent list, 2 the parent had inherited it
    TCollKoefficent *Parent = nullptr; // the holding list, not owned
    TVidZatrat vzK = vzNone;           // kind of costs; vzNone = every kind
    int Level = 0;
    uint8_t StateVid = 0; // marker of the kinds-of-work editor
};

class TCollKoefficent {
public:
    // `prefix`: the coefficients' variable names ("К", "КД" for contract
    // prices).
    explicit TCollKoefficent(const QString &prefix);
    virtual ~TCollKoefficent();
    TCollKoefficent(const TCollKoefficent &) = delete;
    TCollKoefficent &operator=(const TCollKoefficent &) = delete;

    // The coefficient applies to a cost of kind v: it is included, shows in
    // the list for that kind and the list's price collection, and it is not a
    // typical-project coefficient switched off while IsB0 holds.
    virtual bool CanApplyKoef(const TKoefficent &koef, TVidZatrat v, bool IsB0) const;
    // True for an ordinary list.
    virtual bool GetCheckKoeffDCInRasc() const { return true; }
    bool CheckKoeffDCInRasc() const { return GetCheckKoeffDCInRasc(); }

    void Clear();
    int GetCount() const { return static_cast<int>(FItem.size()); }
    int Count() const { return GetCount(); }
    // Nothing outside 0..Count-1.
    TKoefficent *GetItem(int index) const;
    TKoefficent *Item(int index) const { return GetItem(index); }
    void Delete(int index);
    // Deletes this list's coefficient of that code when the parent list
    // holds a coefficient bound to the price collection `sbornik` (the
    // parent then brings that collection's index coefficient itself).
    // Nothing without a parent.
    void DeleteWhenParentHasSbornik(const QString &guid, const TCollKoefficent *parent, const QString &sbornik);

    // Inserts by level and takes ownership; returns the index.
    int Add(std::unique_ptr<TKoefficent> item);
    // At index 0; returns 0.
    int AddFirst(std::unique_ptr<TKoefficent> item);
    // Right after `existing`, or at the end when it is not in the list.
    int InsertAfter(std::unique_ptr<TKoefficent> item, const TKoefficent *existing);
    // Adds a copy (all fields) by level.
    int AddCopy(const TKoefficent &source);

    int GetIndexLastByLevel(int level) const;
    int GetIndexFirstByLevel(int level) const;
    int GetInedxByGuid(const QString &guid) const;
    TKoefficent *GetKoefByGuid(const QString &guid) const;
    QString GetGuidByIndex(int index) const;

    // Empties the list and copies the source's items (0 all, 1 only TypeKoef
    // 0, 2 only TypeKoef 1), with its kind of costs and price collection.
    void AssignCopy(const TCollKoefficent &source, uint8_t copyType);
    // Replaces the level-2000 items by copies of the source's.
    void ChangeIndexKoefs(const TCollKoefficent &source);
    // Copies of the items with TypeKoef 0.
    void GetKoefBlock(TCollKoefficent &target) const;
    std::unique_ptr<TCollKoefficent> GetKoefBlock() const;
    // The items with TypeKoef 1 as corrections.
    void GetPoprBlock(TCollPopravka *target) const;
    std::unique_ptr<TCollPopravka> GetPoprBlock() const;
    // Adds each correction as a coefficient with TypeKoef 1.
    void ConvertPoprInKoef(const TCollPopravka *source);

    // A 32-bit count, then per item a byte (0 inherited and at its default,
    // 1 otherwise) and the item's stream form.
    void SaveToStream(TStream &stream) const;
    // Empties the list and reads the stored form. Items not yet confirmed
    // against the normative database (DocVer 0) take their row kind from
    // KOEFF when a database is connected.
    void LoadFromStream(TStream &stream);

    // Removes the item from the list without freeing it; nothing outside
    // the range.
    std::unique_ptr<TKoefficent> Extract(int index);

    // --- Products. Nothing is rounded here; an empty list gives dPlus.
    // The complicating factors (kind 1) that show for the list's kind of
    // costs: each value above 1 adds its excess to dPlus, the others
    // multiply; the sum times that product.
    double GetMultAddKoef(double dPlus) const;
    // The applicable ordinary coefficients (kind 0) multiplied, the
    // point-count coefficient left out and the index level (2000) only with
    // flWithIndexKoef, times the additive factor of dPlus.
    double GetMultAllKoeff(TVidZatrat v, bool flWithIndexKoef, double dPlus, bool IsB0) const;
    // The product for a rate of the normative base (IsB0 true).
    double GetMultAllKoeffForRascBase(TVidZatrat v, bool flWithIndexKoef, double dPlus) const;
    // The product for the road-safety audit: no index level, no coefficient
    // that stands for a correction.
    double GetMultAllKoeff_Avto(TVidZatrat v, double dPlus) const;
    // The product of the labour coefficients (kind 2); 1 when none shows.
    double GetMultTrud() const;

    // --- Typical projects.
    // Position of the code in KoeffTypicalProj_Metod, else in
    // KoeffTypicalProj (0-5); -1 for any other code.
    static int IsKoeffTypicalProj(const QString &guid);
    // An included coefficient of the list is a typical-project coefficient.
    bool IsKoeffTypicalProj() const;
    // The first typical-project coefficient of the list (method list first)
    // whose inclusion equals `included`; nothing when none.
    TKoefficent *GetKoeffTypicalProj(bool included) const;
    // -1 without the switch; 1 when it is included and has a formula; else 0.
    int IsKoeffForTypicalProjectsEnable() const;

    // --- Index coefficients by kind of costs.
    // The first level-2000 coefficient bound to v; -1 when none.
    int GetIndexByVidzat(TVidZatrat v) const;
    // The value of the last level-2000 coefficient that shows for v; 0 when
    // none.
    double GetKtByVidzat(TVidZatrat v) const;

    // Brings the list in step with the parent list: with where >= 0 every
    // coefficient first becomes its twin of that normative variant (twins
    // taken from the parent first); inherited coefficients the parent lacks
    // or excludes go; each included parent coefficient (index coefficients
    // only WithIndex) is added or followed. A value the user set keeps, its
    // default follows the parent. True when something changed; false and
    // nothing changed without a parent.
    bool AssignKoefFromParent(const TCollKoefficent *parent, int where, bool WithIndex);
    // Puts the table's values into the variable lines of every coefficient
    // that has some and evaluates its formula: the default value becomes the
    // result rounded to 3 decimals, the value the default. A formula that
    // does not evaluate leaves the coefficient as it was.
    void UpdateVar(const Parametr &table);

    // --- Printed texts (line feed: one character 10; numbers with the
    // regional decimal separator).
    // CollName, the number (i + 1; for level 2000 the position + 1 of the
    // first index coefficient) when IsPrintNomer, then "=".
    QString GetShowNum(int index, int level) const;
    // The formula with the values of its variables and " = ", or nothing.
    QString GetstFormula(int index) const;
    // The print name, or with full names the name, ". " and the print name.
    QString GetstName(int index, int lang, bool fullNames) const;
    // The coefficient lines of one level (0: ordinary, no complicating
    // factors; 500, 1000, 2000: that level; any other: every level).
    // userFilter 1 leaves out user coefficients (BaseKind 0), 2 all others.
    QString GetListKoef(int level, int lang, TVidZatrat vzPar, bool ShowNum, bool flWithIndexKoef, bool flFullNames,
                        bool Include2000, uint8_t userFilter, bool NoParent, int tpOwner) const;
    // The lines of levels 0, 500, 1000 and, with flWithIndexKoef, 2000.
    QString GetListKoef(TVidZatrat vzPar, int lang, bool ShowNum, bool flWithIndexKoef, bool flFullNames,
                        bool Include2000, uint8_t userFilter, bool NoParent, int tpOwner) const;
    // The line of this list's coefficient with the code of `koef`, numbered
    // for `level`; false and an empty text when the list lacks it or it does
    // not show.
    bool GetCommonKoef(const TKoefficent *koef, int level, QString &result, bool flFullNames, int lang) const;
    // The calculation string: " * " and each factor, the complicating
    // factors above 1 grouped after the opening text stPlus (or " * ( 1 ")
    // and closed by " )"; labour factors go to `labour`.
    QString GetListMult(QString &labour, const QString &stPlus) const;
    // The same chain with the coefficients' variable names.
    QString GetFormulaKoefs(QString &labour, const QString &stPlus) const;
    // The calculation string and formula for a rate of the normative base.
    QString GetListMultForRascBase(TVidZatrat v, bool Inc2000, const QString &stPlus) const;
    QString GetFormulaKoefsForRascBase(bool Inc2000, const QString &stPlus) const;
    // " K" and the number of the list's first typical-project coefficient;
    // empty when it has none.
    QString GetFormulaTypicalProj() const;

    int StepArr = 100;
    void *Parent = nullptr; // the owner (rate line, estimate, project ...), not owned
    TVidZatrat vzColl = vzNone;
    QString Sbornik;
    QString CollName;
    bool IsPrintNomer = true;

protected:
    // Stores the item at the index and makes the list its holder.
    int InsertAt(int index, std::unique_ptr<TKoefficent> item);

private:
    // Where Add puts an item of that level.
    int PlaceByLevel(int level) const;
    // Adds an item read or copied in list order: an index coefficient goes
    // after those of its group already there, so the group keeps its order;
    // an item of a level outside the four groups goes to the end.
    int AddInListOrder(std::unique_ptr<TKoefficent> item);

    std::vector<std::unique_ptr<TKoefficent>> FItem;
};
