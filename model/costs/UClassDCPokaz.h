#pragma once
// The contract price with a recalculated averaged indicator (contract type
// 1). The coefficient of change of cost of a group of works is not taken
// from the structure of estimated cost but computed from the averaged cost
// of one man-day of that group: the normative cost of the base year (2021)
// is split into a wage part and constant other costs; the wage part is
// recomputed from the wage that the customer gives for the current year,
// the constant part is indexed with the consumer price index, and the
// coefficient is the current cost of a man-day over the base cost.
//
// Each group of works is a list of script variables (an indicator group)
// run by the script calculator. A project of this type applies its
// contract coefficients inside the estimates' rates, so the calculation of
// the contract price itself takes the estimates' sums with coefficient 1.

#include "UClassDogovorCena.h"
#include "VarItemDCU.h"

#include <cstdint>
#include <map>
#include <memory>

class TDCPokaz : public TDogovorCena {
public:
    // Group keys and the result variables of the built-in groups.
    static constexpr int32_t KeyProj = 1;        // design works
    static constexpr int32_t KeyIzisk = 2;       // survey works, field
    static constexpr int32_t KeyIziskKamer = 3;  // survey works, office
    static constexpr int32_t KeyGeo = 4;         // engineering-geodetic works
    static constexpr int32_t KeyProjPlan = 5;    // design-and-planning works
    static constexpr int32_t KeyInsp = 8;        // inspection

    // The plain contract price and the six built-in groups, computed.
    TDCPokaz();
    ~TDCPokaz() override;

    // The group of a kind of costs: the empty kind uses the design group,
    // the geodetic kinds the geodesy group, the inspection kinds the
    // inspection group; none when the map lacks it.
    TCollCalculatorDCPokaz *GetDCPokaz(TVidZatrat k) const;
    static int32_t GetDCPokazKey(TVidZatrat k);

    // 1 while the coefficients are not applied and for the inspection
    // kinds; else the user's coefficient of the kind's group when set, else
    // the group's result. A kind whose group is absent gives 1.
    double GetKoeffByVidzat(TVidZatrat k) const override;
    // Runs every group's scripts in ascending key order; the arguments are
    // not used. A group whose run fails keeps what it computed before.
    void CalculateNorms(int projectVersion, const QString &taxName, double wage) override;
    // The user flag of the kind's group (false, and nothing set, without).
    bool GetCheckKoefByUser(TVidZatrat k) const override;
    void SetCheckKoefByUser(TVidZatrat k, bool on) override;
    // Takes the source's stream, method and count of decimals; the tax
    // variant is not used and nothing is computed.
    void AssignFrom(const TDogovorCena &source, const TNalog *variant) override;
    // An empty stream changes nothing; otherwise the stored groups replace
    // the map.
    void LoadFromStream(TStream &stream) override;
    // Tag 1 the groups in ascending key order, 2 the print flags, 3 the
    // print texts.
    void SaveToStream(TStream &stream) const override;

    // Each empties the group (freeing its variables) and fills it with the
    // built-in contents of its group of works.
    static void DCProjInit(TCollCalculatorDCPokaz &group);
    static void DCProjPlanInit(TCollCalculatorDCPokaz &group);
    static void DCProjIzyskInit(TCollCalculatorDCPokaz &group);
    static void DCProjIzyskKamerInit(TCollCalculatorDCPokaz &group);
    static void DCProjGeoInit(TCollCalculatorDCPokaz &group);
    static void DCProjNullInit(TCollCalculatorDCPokaz &group);

    // The groups by key, in ascending key order.
    std::map<int32_t, std::unique_ptr<TCollCalculatorDCPokaz>> DCMap;
};
