#pragma once
// Payroll contributions: the percentages an employer pays on wages to the
// pension and social-insurance funds. A table of them, by the budget law or
// legal version in force, gives the contribution rate that the contract
// price applies to the wage items of the structure of estimated cost. Before
// 2011 several contributions were paid (pension fund, unemployment,
// temporary disability, accidents at work, the first five days of
// sickness); since then the single social contribution and its companions.
// The calculation recognises a contribution by its GUID, never by its name
// or position.

#include "Streams.h"

#include <QString>

#include <memory>
#include <vector>

// Contributions with a fixed role.
inline const QString PayPFGuidPension = QStringLiteral("F769EF13-67D0-41AC-A66C-5C56A3333028");
inline const QString PayPFGuidUnemployment = QStringLiteral("B17C52B3-0E3D-4344-8BFE-C17E5FE1FB78");
inline const QString PayPFGuidDisability = QStringLiteral("275B78A4-DD8B-4011-8DAF-AF686D795F29");
inline const QString PayPFGuidAccident = QStringLiteral("89919908-28F6-4E9D-B8CC-907DF7670414");
inline const QString PayPFGuidFirstDays = QStringLiteral("921D93DB-D296-4175-AD8F-DB0F0B3F0C18");
// Its presence selects the single-contribution scheme.
inline const QString PayPFGuidSingle = QStringLiteral("67157732-B8EE-46E7-B151-89E67CE70F90");
inline const QString PayPFGuidSingleBenefit = QStringLiteral("8E6187D4-B2EC-48E1-9B96-DCA8A8B444A4");
inline const QString PayPFGuidSingleFirstDays = QStringLiteral("1F17F400-6D06-47EA-9671-AA81A46FFBA9");
// Listed, but not part of the contract price.
inline const QString PayPFGuidSingleOnDisability = QStringLiteral("796A04AE-0573-4EF5-B928-D5C70922CE87");
inline const QString PayPFGuidSingleCivil = QStringLiteral("4191473F-DBB3-4EA4-87F7-81A7F09F1906");

// The highest legal version with a built-in table (versions 1 to it).
inline constexpr int PayPFLastVersion = 13;

// One contribution.
class TPayPF {
public:
    QString Guid;    // without braces
    QString Name[2]; // 0 Russian, 1 Ukrainian
    double Value = 0; // percent of the wages
    QString Formula;  // the rate as text, as last set
    QString UserVal;  // the rate as text, as last entered

    // Whether the line belongs to the contract price's list of contributions.
    bool getIsInDC() const;
    bool IsInDC() const { return getIsInDC(); }

    // Tag 1: the six fields in order.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);
};

class TCollPayPF;

// What a table needs of the window that shows it (the editor form).
class IPayPFView {
public:
    virtual ~IPayPFView() = default;
    // The table shown from now on (not owned).
    virtual void SetClassOwner(TCollPayPF *table) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void ClearNodes() = 0;
    // A row carrying the contribution, with the texts of its two columns.
    virtual void AddNode(TPayPF *item, const QString &name, const QString &value) = 0;
};

// One table of contributions.
class TCollPayPF {
public:
    TCollPayPF() = default;
    ~TCollPayPF();
    TCollPayPF(const TCollPayPF &) = delete;
    TCollPayPF &operator=(const TCollPayPF &) = delete;

    QString Name[2];  // legal basis, Russian and Ukrainian
    QString Discr[2]; // description; the built-in tables leave it empty

    int Count() const { return static_cast<int>(FItem.size()); }
    // None outside the table.
    TPayPF *GetItem(int index) const;
    TPayPF *Item(int index) const { return GetItem(index); }
    // The total rate in percent of the last Calc (not stored).
    double FSS() const { return FFSS; }
    // How that total was composed.
    const QString &FormulaFSS() const { return FFormulaFSS; }

    // Appends; the table owns the contribution.
    void Add(std::unique_ptr<TPayPF> item);
    void Clear();
    // Position of the first contribution with exactly that GUID, -1 when none.
    int GetIndexByGuid(const QString &guid) const;

    // Clear, then the built-in table of the legal version (1 to 13); other
    // versions leave the table empty and the legal basis as it was.
    void Init(int version);

    // The total rate in percent for a tax variant (its Russian name): the
    // single-contribution scheme whenever the table holds the single
    // contribution, else the old scheme. Sets FSS and FormulaFSS.
    double Calc(const QString &taxName);
    double CalcEN(const QString &taxName);
    double CalcPF(const QString &taxName);

    // Copies texts, contributions and FormulaFSS through the stream form
    // (FSS stays).
    void AssignFrom(const TCollPayPF &source);
    // Same count, and every pair of contributions with equal GUIDs has
    // exactly equal rates.
    bool IsEqul(const TCollPayPF &other) const;

    // Tags: 1 names and descriptions, 2 count and contributions, 3 FormulaFSS.
    void SaveToStream(TStream &stream) const;
    // Tag 2 frees the contributions held before. A count that the payload
    // cannot hold raises EReadError.
    void LoadFromStream(TStream &stream);

    // Fills the editor: a row per contribution, its name in the language
    // (0 Russian, 1 Ukrainian) and its rate as "#0.00###".
    void LoadWindow(IPayPFView &form, int lang);

private:
    double FFSS = 0;
    QString FFormulaFSS;
    std::vector<std::unique_ptr<TPayPF>> FItem;
};
