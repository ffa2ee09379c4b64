#pragma once
// The settings that a project, each of its estimates and the user's defaults
// for new projects all carry, behind one interface, so that any of them can
// take its settings from any other (a new project from the user's defaults, a
// new estimate from its project) through AssignFromIps. Also the two small
// records that windows pass between them: the project row and the node of the
// tree of expertise variables.

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

// Classes of the cost model and of the documents that the settings refer to;
// their owners define them.
class TCollPrintDoc;   // print options of the documents
class TCollNalog;      // tax variants
class TCollDopZatrati; // additional costs
class TCollKoefficent; // coefficients
class TCollPayPF;      // payroll contributions
class TCompany;        // organisation
class IVarItem;        // formula variable

inline constexpr const char *IID_IProjSettings = "{0863FD25-1E6A-48E0-90CA-D63CFA5C8DC3}";
inline constexpr int NotNDSObjectCount = 8;

// Not reference-counted: the implementer's owner frees it. Collections and
// organisations stay the implementer's own objects: getters hand them out
// without copying (or give none where the implementer keeps no such
// setting), setters copy the given object's contents into the implementer's
// own object.
class IProjSettings {
public:
    virtual ~IProjSettings() = default;

    // Digits after the decimal point of the document's amounts (0-4).
    virtual void set_DigCount(uint8_t value) = 0;
    virtual uint8_t get_DigCount() = 0;
    // Digits of coefficients, and whether they apply.
    virtual void set_DigCountKoef(uint8_t value) = 0;
    virtual uint8_t get_DigCountKoef() = 0;
    virtual void set_IsDigCountKoef(bool value) = 0;
    virtual bool get_IsDigCountKoef() = 0;
    // Language of printed documents: 0 Russian, 1 Ukrainian.
    virtual void set_LangPrn(int value) = 0;
    virtual int get_LangPrn() = 0;
    virtual void set_PrnOpt(const TCollPrintDoc *value) = 0;
    virtual TCollPrintDoc *get_PrnOpt() = 0;
    virtual void set_Nalog(const TCollNalog *value) = 0;
    virtual TCollNalog *get_Nalog() = 0;
    virtual void set_DopZat(const TCollDopZatrati *value) = 0;
    virtual TCollDopZatrati *get_DopZat() = 0;
    // Coefficients by kind of costs.
    virtual void set_KoefVZ(const TCollKoefficent *value) = 0;
    virtual TCollKoefficent *get_KoefVZ() = 0;
    virtual void set_FSS(const TCollPayPF *value) = 0;
    virtual TCollPayPF *get_FSS() = 0;
    // Description of the index coefficient.
    virtual void set_KoefIndexDiscr(const QString &value) = 0;
    virtual QString get_KoefIndexDiscr() = 0;
    // The contractor and the customer.
    virtual void set_PodryadComp(const TCompany *value) = 0;
    virtual TCompany *get_PodryadComp() = 0;
    virtual void set_ZakazComp(const TCompany *value) = 0;
    virtual TCompany *get_ZakazComp() = 0;
    // Order number and address of the object.
    virtual void set_NumZak(const QString &value) = 0;
    virtual QString get_NumZak() = 0;
    virtual void set_AdresObj(const QString &value) = 0;
    virtual QString get_AdresObj() = 0;
    // Stage of design, given by its name in either language (GetStadiyaVal).
    virtual void set_StadSmeta(int lang, const QString &name) = 0;
    virtual QString get_StadSmeta(int lang) = 0;
    virtual int get_StadSmetaID() = 0;
    // Appendix text.
    virtual void set_Prilog(const QString &value) = 0;
    virtual QString get_Prilog() = 0;
    // VAT-exemption flags, indexes 0-7: false outside, setting outside ignored.
    virtual bool get_IsNotNDSObjectArr(int index) = 0;
    virtual void set_IsNotNDSObjectArr(int index, bool value) = 0;

    // Copies the settings from another implementer.
    virtual void AssignFromIps(IProjSettings *source) = 0;
    // Resets the settings to the defaults.
    virtual void DefaultReset() = 0;
    // Reserved for resetting the coefficients by kind of costs; no effect.
    virtual void DefaultKoefVZ() = 0;
};

// The eight VAT-exemption flags with the interface's range rule.
class TNotNDSObjectFlags {
public:
    bool Get(int index) const { return inRange(index) && FFlags[static_cast<size_t>(index)]; }
    void Set(int index, bool value)
    {
        if (inRange(index))
            FFlags[static_cast<size_t>(index)] = value;
    }
    void Clear() { FFlags.fill(false); }
    bool operator==(const TNotNDSObjectFlags &) const = default;

private:
    static bool inRange(int index) { return index >= 0 && index < NotNDSObjectCount; }
    std::array<bool, NotNDSObjectCount> FFlags{};
};

// One row of the projects table, as the project manager passes it between
// its windows. A new record is all zero and empty.
struct CDataProject {
    QString Guid;
    QString Comment;
    QString Name;
    int32_t Num = 0;
    int32_t CodePar = 0; // folder that holds the project
    QString Shifr;       // project cipher
    QDateTime EditDate;
    QDateTime CreateDate;
    QString OwnerName;
    double SummaAll = 0;
    double SUM_DC = 0; // contract price
    int32_t Cenalevel = 0;
    QString Strojka_Name;
    QString Zakazchik;
    QString Podrjadchik;
    QString PodrjadchikIzysk;
    int32_t ZakazchikIDOrg = 0;
    int32_t PodrjadchikIDOrg = 0;
    int32_t PodrjadchikIzyskIDOrg = 0;
    int32_t RaschOSS = 0; // summary-estimate calculation mode
    bool RaschOssChange = false;

    // Copies the identity, names, dates and parties; the sums, the price
    // level, the organisation keys and the calculation mode stay.
    void Assign(const CDataProject &source);
};

// One node of the tree of expertise variables in estimate-creation windows.
struct TvtExpertRec {
    QString Guid;
    QString GuidParent;
    int Level = 0;
    int ChildCount = 0;
    QString VarName;
    QString Name;
    QString FormulaForPrint;
    QString Value;
    bool Visible = false;
    IVarItem *Data = nullptr; // not owned
    int indx = 0;
};
