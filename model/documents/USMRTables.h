#pragma once
// The normative tables of the estimate from construction cost: for each
// estimating method, the percentages of the cost of design works by the
// cost of construction works (thousand UAH) and the category of complexity
// (1-5), with the two lookups that read them (linear interpolation between
// rows).
//
// The tables are data: the program ships them in one table file
// (data/normative/smr_percentages.txt) built into this library. A value the
// file marks as not held is never guessed at: a lookup that needs one
// reports it and answers no cost.

#include <QString>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

inline constexpr int SMRCategoryCount = 5;
// A percentage the table does not foresee for that category and cost.
inline constexpr double SMRNotForeseen = -1;
// A percentage the program does not hold.
inline const double SMRNotHeld = std::numeric_limits<double>::quiet_NaN();
inline bool SMRIsHeld(double value) { return !std::isnan(value); }

struct TSMRTable {
    std::vector<int> Methods;
    std::vector<int> Numbers;
    int Residential = 1; // 1 production, 2 non-production
    QString Name[2];     // Russian, Ukrainian
    std::vector<double> Boundary;
    std::vector<std::array<double, SMRCategoryCount>> Value;

    bool Serves(int method, int number) const;
    int HighIndex() const { return int(Boundary.size()) - 1; }
};

// A set of tables.
class TSMRTables {
public:
    // Reads the text of a table file; std::runtime_error naming the line
    // for a text that is not one.
    static TSMRTables Parse(const QString &text);
    // The first table serving the method and number; none when none.
    const TSMRTable *Find(int method, int number) const;

    std::vector<TSMRTable> Tables;
};

// The tables the program ships (parsed once).
const TSMRTables &SMRTables();
// Replaces the tables the estimates read while it lives (tests).
class TScopedSMRTables {
public:
    explicit TScopedSMRTables(TSMRTables tables);
    ~TScopedSMRTables();
    TScopedSMRTables(const TScopedSMRTables &) = delete;
    TScopedSMRTables &operator=(const TScopedSMRTables &) = delete;

private:
    const TSMRTables *FPrevious;
    TSMRTables FTables;
};

// The number of normative tables of a method: 3 for 0, 2 for 1, 7 for 2
// and 3, 8 for 4 and 5, 0 for another.
int SMRTableCount(int method);

// The result of one lookup.
struct TSMRLookup {
    double Cost = 0;      // the design cost, UAH, rounded
    double Percent = 0;   // the percentage used
    QString Formula;      // the interpolation formula text
    int Category = 1;     // the category the percentage belongs to
    bool Raised = false;  // the category was raised to find a percentage
    bool Found = false;   // the method has the table
    bool NotHeld = false; // a value the lookup needs is not held
};

// The ДБН lookup: category c (outside 1-5: 1), rounding r of the cost,
// construction cost x (thousand UAH).
TSMRLookup SMRLookupDBN(const TSMRTable &table, int c, int r, double x);
// The ДСТУ lookup: the category is raised while the table foresees no
// percentage for it.
TSMRLookup SMRLookupDSTU(const TSMRTable &table, int c, int r, double x);
