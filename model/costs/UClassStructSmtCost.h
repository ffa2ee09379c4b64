#pragma once
// The structure of estimated cost: the price of design, survey and geodetic
// works split into cost items (wages, contributions on wages, materials,
// depreciation, overheads, profit, administrative costs), each with its
// normative share of the price in percent. When a contract price is
// calculated, the wage items follow the wage coefficient, the contributions
// follow the wages at the current contribution rate, the profit follows the
// cost price, and every other item keeps its share times its own
// coefficient; the recalculated shares over the normative ones give the
// structure coefficient of a kind of costs.
//
// A set (TNaborCollStructSmtCost) holds one table per group of kinds of
// costs; a table (TCollStructSmtCost) holds its items in display order.
// Items are grouped: a head names the group it heads (KindGroupChild), its
// children carry that group as their KindGroup, and a group's values come
// from its leaves.

#include "ClassCalculatorU.h"
#include "Streams.h"
#include "UClassVidZatrat.h"

#include <QString>

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The group an item belongs to or heads.
enum TKindGroupStructSmtCost : uint8_t {
    kgSebest = 0,    // cost price
    kgPribil = 1,    // profit
    kgAdminRash = 2, // administrative costs
    kgDirect = 3,    // direct costs
    kgProduce = 4,   // general production costs
    kgChildNone = 5, // as a group the top level; as a headed group, none (a leaf)
};
// Groups met on the way down from a total (stored groups are any byte).
using TGroupSet = std::bitset<256>;

// Items with a fixed role.
inline const QString StructGuidWageProd = QStringLiteral("99BB7A90-31B1-44B6-ACA0-A7597A2A8366");
inline const QString StructGuidFSSProd = QStringLiteral("3BDFA5A1-9A97-4AEF-9916-B05E75FDE4CA");
inline const QString StructGuidWageProduce = QStringLiteral("7249A3DC-889E-491C-801E-E05FF89DD123");
inline const QString StructGuidFSSProduce = QStringLiteral("4F7FF62B-9E28-4D48-A0F0-EC533789CBA5");
inline const QString StructGuidWageAdmin = QStringLiteral("BFA6B501-4359-4F73-A042-1A4CB5B7F64A");
inline const QString StructGuidFSSAdmin = QStringLiteral("5D422951-C03C-4962-829B-053A148A6538");
inline const QString StructGuidProfit = QStringLiteral("0C2EB306-7701-452A-91DA-7A3F0FD604D7");

// One of the three wage items.
bool IsStructWageGuid(const QString &guid);
// One of the three contribution items.
bool IsStructFSSGuid(const QString &guid);

// A cost item. It is also a formula variable (FormulaVal its name,
// FormulaKoef its formula).
class TStructSmtCost : public IVarItem {
public:
    // A leaf of group 0 with coefficient 1 and profit rate 0.08.
    TStructSmtCost() = default;

    int32_t Num = 0;  // identity of the item across the tables of a set
    QString NumStr;   // number as shown (1, 2.3); empty on the cost-price head
    QString Guid;     // without braces
    TKindGroupStructSmtCost KindGroup = kgSebest;
    TKindGroupStructSmtCost KindGroupChild = kgChildNone;
    QString Name[2];  // 0 Russian, 1 Ukrainian
    double Koef = 1.0;
    double Proc = 0.08; // profit rate as a fraction; the profit item only
    QString FormulaVal;
    QString FormulaKoef;

    // The normative share, percent.
    double GetValue() const override { return FValue; }
    void SetValue(double value) override { FValue = value; }
    // The recalculated share, percent; never stored.
    double GetCalculated() const { return FCalculated; }
    void SetCalculated(double value) { FCalculated = value; }
    uint8_t GetDigCount() const override { return FDigCount; }
    void SetDigCount(uint8_t count) override { FDigCount = count; }

    bool IsHead() const { return KindGroupChild != kgChildNone; }
    // A leaf outside the profit group whose GUID has no fixed role.
    bool CanDelKoef() const;

    // IVarItem.
    QString GetVarType() const override { return QString(); }
    QString GetVarName() const override { return FormulaVal; }
    void SetVarName(const QString &name) override { FormulaVal = name; }
    QString GetScript() const override { return FormulaKoef; }
    void SetScript(const QString &script) override { FormulaKoef = script; }
    TStructSmtCost *GetObject() { return this; }

    // Tags: 1 number, GUID, group, names, share, coefficient, formula
    // texts; 2 the headed group; 3 the number text; 4 the profit rate.
    void SaveToStream(TStream &stream) const;
    // Tags that are absent keep the item's values.
    void LoadFromStream(TStream &stream);

private:
    double FValue = 0;
    uint8_t FDigCount = 0;
    double FCalculated = 0;
};

// One table: the cost items of a group of kinds of costs.
class TCollStructSmtCost {
public:
    explicit TCollStructSmtCost(TVidZatratSet vidZat);
    ~TCollStructSmtCost();
    TCollStructSmtCost(const TCollStructSmtCost &) = delete;
    TCollStructSmtCost &operator=(const TCollStructSmtCost &) = delete;

    TVidZatratSet VidZat;        // the kinds of costs the table serves
    double KoefByUser = 0;       // structure coefficient entered by the user
    bool CheckKoefByUser = false; // use KoefByUser instead of the calculation
    int32_t Ver = 0;             // 1 once brought to the current grouping

    int Count() const { return static_cast<int>(FItem.size()); }
    // None outside the table.
    TStructSmtCost *GetItem(int index) const;
    TStructSmtCost *Item(int index) const { return GetItem(index); }
    int DigCount() const { return FDigCount; }

    // Appends; the table owns the item. Returns its position.
    int Add(std::unique_ptr<TStructSmtCost> item);
    // Right behind `after` (first occurrence), or at the end when it is not
    // in the table; returns the position.
    int InsertAfter(std::unique_ptr<TStructSmtCost> item, const TStructSmtCost *after);
    // Frees the item at the position; outside the table nothing happens.
    void Delete(int index);
    void Clear();

    // -1 when none.
    int GetIndexByGuid(const QString &guid) const;
    int GetIndexByNum(int num) const;
    int IndexOf(const TStructSmtCost *item) const;
    // The parent of a dotted number: the item whose number is the
    // next-to-last part (for 2.10 the item numbered 2); for a single part,
    // the item with the empty number; none when there is no such item.
    TStructSmtCost *GetGroupByNum(const QString &numStr) const;

    // Normative / recalculated total of a group: its leaves plus the totals
    // of the groups its heads head. A group met again inside itself adds
    // nothing, so a damaged grouping cannot recurse forever.
    double CalcGroupVal(TKindGroupStructSmtCost group) const;
    double CalcGroupCalc(TKindGroupStructSmtCost group) const;
    // Whether putting the item into the group would make a group head
    // itself, directly or through other heads.
    bool WouldHeadItself(const TStructSmtCost &item, TKindGroupStructSmtCost group) const;
    // Gives the item a new number and puts it into the group that the
    // number's parent (GetGroupByNum) heads; without a parent its group
    // stays. A number whose group the item would head itself is refused:
    // false, and nothing changes.
    bool SetItemNumStr(TStructSmtCost &item, const QString &numStr);
    bool CanSetItemNumStr(const TStructSmtCost &item, const QString &numStr) const;

    // Recalculates every item for the project version, the contribution
    // rate (fraction) and the wage coefficient.
    void CalcItems(int ProjectVersion, double FSS, double ZPkoef);
    // Orders the items by their dotted numbers and puts each leaf into the
    // group of the nearest head before it.
    void SortByNumStr();
    void set_DigCount(int digCount);

    // The built-in items of a normative version and method type.
    void Init(int version, int typeDSTU);

    // Tags: 1 the kinds (bits 0-7), 2 count and items, 3 the user's
    // coefficient, 4 Ver.
    void SaveToStream(TStream &stream) const;
    // Clears the items first. A count that the payload cannot hold raises
    // EReadError.
    void LoadFromStream(TStream &stream);

private:
    double GroupTotal(TKindGroupStructSmtCost group, bool calculated, const TGroupSet &open) const;
    // GetGroupByNum as it will be once `renamed` carries the number.
    TStructSmtCost *ParentOfNumber(const QString &numStr, const TStructSmtCost *renamed) const;

    std::vector<std::unique_ptr<TStructSmtCost>> FItem;
    int32_t FDigCount = 0;
};

class TNaborCollStructSmtCost;

// One row of the cost-structure editor as a set lays it out.
struct TStructSmtCostRow {
    TStructSmtCost *Item = nullptr; // none on the header rows of the ДБН layout
    QString NumStr;
    QString Name;
    std::optional<double> Value;      // the share column
    std::optional<double> Koef;       // the coefficient column
    std::optional<double> FSS;        // the contribution-rate column
    std::optional<double> Calculated; // the recalculated column
};

// What a set needs of the editor that shows one of its tables.
class IStructSmtCostView {
public:
    virtual ~IStructSmtCostView() = default;
    // The set, kind and language shown from now on (the set is not owned).
    virtual void SetSource(TNaborCollStructSmtCost *set, TVidZatrat kind, int lang) = 0;
    virtual void BeginUpdate() = 0;
    // Ends the update; the view draws its footer from the set then.
    virtual void EndUpdate() = 0;
    virtual void ClearRows() = 0;
    // A row under the parent row (-1: the top level); returns its id.
    virtual int AddRow(int parent, const TStructSmtCostRow &row) = 0;
    virtual void ExpandAll() = 0;
};

// The tables of one norms set.
class TNaborCollStructSmtCost {
public:
    TNaborCollStructSmtCost() = default;
    ~TNaborCollStructSmtCost();
    TNaborCollStructSmtCost(const TNaborCollStructSmtCost &) = delete;
    TNaborCollStructSmtCost &operator=(const TNaborCollStructSmtCost &) = delete;

    QString Name[2];  // title of the source document
    QString Discr[2]; // description; the built-in sets leave it empty
    QString DocNum;   // number and date of the source document

    int Count() const { return static_cast<int>(FItem.size()); }
    TCollStructSmtCost *GetItem(int index) const;
    TCollStructSmtCost *Item(int index) const { return GetItem(index); }
    // Estimating-method type of the norms: 0 ДБН, 1 to 5 the ДСТУ variants.
    int TypeDSTU() const { return FTypeDSTU; }
    void SetTypeDSTU(int type) { FTypeDSTU = type; }
    // The type whose rules the totals and the editor follow; -1 until known.
    int TypeDSTUView() const { return FTypeDSTUView; }
    void SetTypeDSTUView(int type) { FTypeDSTUView = type; }
    int DigCount() const { return FDigCount; }
    void Set_digcount(int digCount);

    void Add(std::unique_ptr<TCollStructSmtCost> table);
    void Clear();

    // The first table serving the kind: its position (-1) or itself (none).
    int GetIndexByVidzat(TVidZatrat kind) const;
    TCollStructSmtCost *GetItemVidZatrat(TVidZatrat kind) const;
    TCollStructSmtCost *ItemVidZatrat(TVidZatrat kind) const { return GetItemVidZatrat(kind); }
    // Position of the item with that number in the kind's table, -1 when none.
    int GetIndexByVidzatNum(TVidZatrat kind, int num) const;

    // Group totals in the kind's table, 0 without one.
    double CalcGroupVal(TVidZatrat kind, TKindGroupStructSmtCost group) const;
    double CalcGroupCalc(TVidZatrat kind, TKindGroupStructSmtCost group) const;
    // Normative / recalculated total of the kind's table: under the ДСТУ
    // rule (view types 1 to 4) its leaves and the profit item, else every
    // item. 0 without a table.
    double GetValByVidzat(TVidZatrat kind) const;
    double GetCalcByVidzat(TVidZatrat kind) const;
    double GetValByVidzatDSTU(TVidZatrat kind) const;
    double GetCalcByVidzatDSTU(TVidZatrat kind) const;
    // The structure coefficient of the kind: the user's when the table says
    // so, else recalculated over normative total (4 decimals); 0 becomes 1.
    double GetKoeffByVidzat(TVidZatrat kind) const;
    double KoeffByVidzat(TVidZatrat kind) const { return GetKoeffByVidzat(kind); }

    // CalcItems on every table.
    void Calc(int ProjectVersion, double FSS, double ZPkoef);

    // Look-ups by item number over the tables that serve the kind (vzNone:
    // every table), in order.
    int GetMaxNumByGroup(TKindGroupStructSmtCost group, TVidZatrat kind) const;
    QString GetNameByNum(int num, TVidZatrat kind, int lang) const;
    QString GetNumStrByNum(int num, TVidZatrat kind) const;
    // Share, recalculated share and coefficient of the kind's item with that
    // number, its group in `group`; 0 and group 0 when none.
    double GetValByParam(TVidZatrat kind, int num, TKindGroupStructSmtCost &group) const;
    double GetCalcByParam(TVidZatrat kind, int num, TKindGroupStructSmtCost &group) const;
    double GetKoefByParam(TVidZatrat kind, int num, TKindGroupStructSmtCost &group) const;
    // The GUID of an item with that number in any table (the last table's
    // when several hold one); empty when none.
    QString GetGuidByNum(int num) const;

    // Builds the three built-in tables of the normative version and method
    // type and names the source document. Meant for a new set: the tables
    // are appended.
    void Init(int version, int typeDSTU);

    // Tags: 1 the five texts, 2 count and tables, 3 TypeDSTU, 4 TypeDSTUView.
    void SaveToStream(TStream &stream) const;
    // An empty tag 2 ends the reading. Afterwards (also after a failure) an
    // unknown view type takes the method type, and tables not yet brought
    // to the current grouping are brought to it.
    void LoadFromStream(TStream &stream);

    // Fills the editor with the kind's table in the language (0 Russian,
    // 1 Ukrainian): the ДСТУ layout for view types 1 to 5, else the ДБН one.
    void LoadWindow(IStructSmtCostView &form, TVidZatrat kind, int lang);

private:
    const TStructSmtCost *FindByNum(int num, TVidZatrat kind) const;
    const TStructSmtCost *ItemByParam(TVidZatrat kind, int num, TKindGroupStructSmtCost &group) const;
    double TotalByVidzat(TVidZatrat kind, bool calculated, bool dstuRule) const;
    void MigrateGrouping();
    void LoadWindowDSTU(IStructSmtCostView &form, TVidZatrat kind, int lang);
    void LoadWindowDBN(IStructSmtCostView &form, TVidZatrat kind);
    void AddChild(IStructSmtCostView &form, int parent, TCollStructSmtCost &table, TVidZatrat kind,
                  TKindGroupStructSmtCost group, int lang, TGroupSet open);
    void AddDBNRows(IStructSmtCostView &form, int parent, TVidZatrat kind, int first, int last,
                    const QString &fssGuid);

    std::vector<std::unique_ptr<TCollStructSmtCost>> FItem;
    int32_t FDigCount = 0;
    int32_t FTypeDSTU = 0;
    int32_t FTypeDSTUView = -1;
};
