#pragma once
// The cost summary of a project folder: one row per project lying directly
// in the folder (its survey, design and other sums, its contract price and
// taxes) and the folder's tax totals by tax type. The project manager fills
// a TFolder from the projects database and hands it to the report of
// document type 11, which reads the rows, the totals and the print options.

#include "UClassVidZatrat.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class IProjSettings;
class TCollPrintDoc;
class TCollSmetaDocument;
class TIBSQL;

// One tax total of a folder.
class TNDSClass {
public:
    QString NameNDS;            // the tax type's name in the interface language
    double SumDCNeoblagNDS = 0; // stays 0
    double SumNDS = 0;
    int NalogIndex = 0; // the tax type
};

using TNDSList = std::vector<std::unique_ptr<TNDSClass>>;

// The sums of one project a summary row is computed from: the project's
// sum functions, each with the last argument 0 (TProjectGagSums).
class IGagSums {
public:
    virtual ~IGagSums() = default;
    // Estimates by price collections: the wages and the additional costs.
    virtual double SumZP2p(TVidZatratSet kinds, int calcType) = 0;
    virtual double DopZat2p(TVidZatratSet kinds, int calcType) = 0;
    // Estimates by labour: the wages, the additional costs, the totals.
    virtual double SumZP3p(TVidZatratSet kinds, int calcType) = 0;
    virtual double DopZat3p(TVidZatratSet kinds, int calcType) = 0;
    virtual double Sum3p(TVidZatratSet kinds, int calcType) = 0;
    // Estimates from construction cost and expertise calculations.
    virtual double SumSMR(TVidZatratSet kinds) = 0;
    virtual double SumExpertiza(TVidZatratSet kinds) = 0;
    // Inspection estimates: the wages of one calculation kind (0 by actual
    // data, 1 by the averaged indicator) and their additional costs.
    virtual double SumZPObserve(int showCost) = 0;
    virtual double DopZatObserve(int showCost) = 0;
};

// The sum functions of a loaded project.
class TProjectGagSums : public IGagSums {
public:
    explicit TProjectGagSums(TCollSmetaDocument &project) : FProject(project) {}
    double SumZP2p(TVidZatratSet kinds, int calcType) override;
    double DopZat2p(TVidZatratSet kinds, int calcType) override;
    double SumZP3p(TVidZatratSet kinds, int calcType) override;
    double DopZat3p(TVidZatratSet kinds, int calcType) override;
    double Sum3p(TVidZatratSet kinds, int calcType) override;
    double SumSMR(TVidZatratSet kinds) override;
    double SumExpertiza(TVidZatratSet kinds) override;
    double SumZPObserve(int showCost) override;
    double DopZatObserve(int showCost) override;

private:
    TCollSmetaDocument &FProject;
};

// One project row of the summary.
class TGag {
public:
    // The tax totals belong to the folder; the row adds its taxes to them.
    TGag(int lang, TNDSList *dopZatratList);

    // Computes the row from a project whose contract price is computed.
    void SetProj(TCollSmetaDocument &project);
    // The same with the project's sums given apart.
    void SetProj(TCollSmetaDocument &project, IGagSums &sums);

    const QString &GroupName() const { return FGroupName; }
    int Lang() const { return FLang; }
    double V3() const { return FV3; }
    double V4() const { return FV4; } // survey
    double V5() const { return FV5; } // design
    double V6() const { return FV6; } // other
    double V7() const { return FV7; } // contract-price total
    double SumDCNeoblagNDS() const { return FSumDCNeoblagNDS; }
    double SumNDS() const { return FSumNDS; }
    int NalogIndex() const { return FNalogIndex; }
    const QString &ObosnStr() const { return FObosnStr; }
    const QString &SmetName() const { return FSmetName; }
    const QString &NumStr() const { return FNumStr; }
    TNDSList *DopZatratList() const { return FDopZatratList; }

private:
    void AddTaxes(TCollSmetaDocument &project);

    QString FGroupName;
    int FLang = 0;
    double FV3 = 0;
    double FV4 = 0;
    double FV5 = 0;
    double FV6 = 0;
    double FV7 = 0;
    double FSumDCNeoblagNDS = 0;
    double FSumNDS = 0;
    int FNalogIndex = 0;
    QString FObosnStr;
    QString FSmetName;
    QString FNumStr;
    TNDSList *FDopZatratList = nullptr;
};

// What the gathering of a folder asks of its progress window.
class IFolderProgress {
public:
    virtual ~IFolderProgress() = default;
    virtual void SetDocCount(int count) = 0;
    // The 0-based index of the document in work.
    virtual void setCurrentDoc(int index) = 0;
    // Shows the window without waiting for it.
    virtual void ShowProgress() = 0;
    // Runs the message loop once, so that the window stays alive.
    virtual void ProcessMessages() = 0;
    // The user pressed "Прервать".
    virtual bool Aborted() const = 0;
};

// The summary of one folder.
class TFolder {
public:
    // The statements belong to the caller: sq lists the projects, sqlBase
    // loads each one. ps gives the print options (none: no options).
    TFolder(int32_t codeSelf, TIBSQL &sq, TIBSQL &sqlBase, int lang, IProjSettings *ps);
    TFolder(const TFolder &) = delete;
    TFolder &operator=(const TFolder &) = delete;

    // Fills the rows, in project-number order. True when stopped, by an
    // error or by the user, with the (translated) reason in error; the
    // rows gathered until then stay. A project that does not load is
    // skipped.
    bool LoadFolder(IFolderProgress *progress, QString &error);
    // Appends the row of a loaded project whose contract price is computed.
    TGag &AddProject(TCollSmetaDocument &project);

    int Count() const { return static_cast<int>(FItem.size()); }
    TGag *Item(int index) const;
    TGag *GetItem(int index) const { return Item(index); }
    TCollPrintDoc *PrintOpt() const;
    TCollPrintDoc *GetPrintOpt() const { return PrintOpt(); }
    // The settings the print options come from (the user's defaults).
    IProjSettings *Settings() const { return ps; }
    int Lang() const { return FLang; }
    int32_t CodeSelf() const { return FCodeSelf; }
    // The folder's name as the project manager shows it.
    const QString &Name() const { return FName; }
    void SetName(const QString &name) { FName = name; }
    const TNDSList &DopZatratList() const { return FDopZatratList; }

    // Plain sums over the rows, computed when read.
    double ItogoSum() const;    // V7
    double ItogoSumPr() const;  // V5
    double ItogoSumIz() const;  // V4
    double ItogoSumAdd() const; // V6
    // The tax totals' SumNDS plus ItogoSum.
    double ItogoSumNDS() const;

private:
    std::vector<std::unique_ptr<TGag>> FItem;
    TNDSList FDopZatratList;
    int32_t FCodeSelf = 0;
    QString FName;
    TIBSQL &sq;
    TIBSQL &sqlBase;
    int FLang = 0;
    IProjSettings *ps = nullptr;
};
