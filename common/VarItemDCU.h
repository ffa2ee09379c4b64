#pragma once
// Formula variables that keep every attribute in a JSON property bag, so
// that new attributes need no change of the stored form: the plain
// variable TVarItemDC, the group TCollVarItemDC whose children live in its
// own document (under "List"), and the list TCollCalculatorDCPokaz of such
// variables and groups, used by the contract price with an averaged
// indicator and the road-safety-audit estimate.

#include "ClassCalculatorU.h"
#include "PropJSONU.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Kind of a variable of these documents.
enum TKindVarItem : uint8_t { kvConst = 0, kvVar = 1, kvFormula = 2, kvKoef = 3, KvString = 4 };

class TVarItemDC : public TPropJSON, public IVarItem {
public:
    // A bag over the given object (not owned; null becomes an empty object)
    // or a new one; "VarType" and "DigCount" are written into it.
    TVarItemDC(ICollCalculator *parent, uint8_t digCount, const QString &type, TJsonValue *object = nullptr);

    QString GetVarType() const override;
    QString GetVarName() const override;
    // Stores the name only; the type does not follow it.
    void SetVarName(const QString &name) override;
    QString GetScript() const override;
    void SetScript(const QString &script) override;
    double GetValue() const override;
    void SetValue(double value) override;
    // 255 gives the parent list's count.
    uint8_t GetDigCount() const override;
    void SetDigCount(uint8_t count) override;
    void SetVarType(const QString &type);

    TKindVarItem GetKind() const;
    void SetKind(TKindVarItem kind);
    QString GetNumStr() const;
    void SetNumStr(const QString &text);
    int GetLevel() const;
    void SetLevel(int level);
    bool GetVisible() const;
    void SetVisible(bool visible);
    bool GetIsFact() const;
    void SetIsFact(bool fact);
    QString GetIndxBegYear() const;
    void SetIndxBegYear(const QString &year);
    int GetIndxBegMonth() const;
    void SetIndxBegMonth(int month);
    QString GetIndxEndYear() const;
    void SetIndxEndYear(const QString &year);
    int GetIndxEndMonth() const;
    void SetIndxEndMonth(int month);
    // "DiscriptUa" for language 1, "DiscriptRu" otherwise.
    QString GetDiscript(int lang) const;
    void SetDiscript(int lang, const QString &text);

    // Reads the bag's JSON stream (groups forget the wrappers of their
    // former children).
    virtual void LoadFromStream(TStream &stream);

    ICollCalculator *FParent;
    int TypeItemDC = 0; // 0 a plain variable, 1 a group

protected:
    QString Text(const char *name, const QString &def = QString()) const;
    double Number(const char *name, double def) const;
    int Integer(const char *name, int def) const;
};

// A group variable: a variable and a list of its children at once.
class TCollVarItemDC : public TVarItemDC, public ICollCalculator {
public:
    TCollVarItemDC(ICollCalculator *parent, uint8_t digCount, TJsonValue *object = nullptr);

    using TPropJSON::Add;
    using TVarItemDC::GetDigCount;
    // Moves the child's properties into this group's "List"; the child goes
    // on working on them there.
    void AddChild(TVarItemDC &child);

    // ICollCalculator. The wrappers of the children belong to the group and
    // live as long as it does (one per child, made again on each call).
    IVarItem *GetItemVar(int index) override;
    int GetCount() override;
    uint8_t GetDigCount() override { return TVarItemDC::GetDigCount(); }
    // The object must be a TVarItemDC; its properties move into "List" and
    // the group keeps the object. -1 for another class.
    int Add(std::unique_ptr<IVarItem> item) override;
    // The first child whose name equals the trimmed name, Latin letters
    // compared without regard to case.
    IVarItem *GetVarByName(const QString &name) override;

    void LoadFromStream(TStream &stream) override;

private:
    std::map<const TJsonObject *, std::unique_ptr<TVarItemDC>> FWrappers;
    std::vector<std::unique_ptr<IVarItem>> FAdded;
};

// The item factory of the contract-price lists: key 1 a group, else a
// plain variable of type "Extended"; both with count 254.
std::unique_ptr<IVarItem> VarItemDCCreate(ICollCalculator *parent, int key);

class TCollCalculatorDCPokaz : public TCollCalculator {
public:
    explicit TCollCalculatorDCPokaz(const QString &ResultVar = QString(), TVarItemCreate factory = nullptr);

    // Property 1: count, then per item its TypeItemDC and JSON stream;
    // property 2: ResultVar, KoefByUser, CheckKoefByUser.
    void SaveToStream(TStream &stream) override;
    // Nothing for an empty stream; otherwise emptied and refilled by the
    // factory keyed by each stored TypeItemDC.
    void LoadFromStream(TStream &stream) override;

    // The flat form in which the list runs: the children of every group,
    // then each plain variable, in order, as one list with 3 decimals. It
    // refers to variables of this list and its groups and owns none.
    std::unique_ptr<TCollCalculatorDCPokaz> GetList();

    bool CheckKoefByUser = false;
    double KoefByUser = 0;
};
