#pragma once
// The report model of the cost summary of a project folder (document type
// 11): one udSmet row per project with its survey, design, other and total
// costs, the folder's taxes as udDopZatrat rows, and the grand total with
// taxes in figures and words. It has no project and no estimate: its
// language and print options are the folder's.

#include "UClassPrintFR.h"

class TFolder;
class TGag;
class TNDSClass;

class TClassPrintFolder : public TClassPrintFR {
public:
    // The kind given is not used: the summary is always document type 11.
    TClassPrintFolder(TFolder *folder, int typePrint = 11);

    const TPublishedTable &Published() const override;

    // The user's default project settings, in the print-settings dialog's
    // mode for them.
    IProjSettings *GetParamsDialog() override;
    int GetParamsDialogMode() override { return 1; }
    void ParamsDialogBefore() override {}
    bool NeedModifyPrintOpt() override { return true; }

    int GetDopZatratCount() override;
    QString GetDopZatratName() override;
    QString GetDopZatratRashet() override { return QString(); }
    QString GetDopZatratRasshifr() override { return QString(); }
    QString GetDopZatratNBold() override { return QString(); }
    QString GetDopZatratValue() override;
    QString GetDopZatratNAlignRight() override { return QStringLiteral("*"); }
    QString GetudSmetName() override;
    QString GetudSmetStadii() override;
    QString GetudSmetCol_4() override;
    QString GetudSmetCol_5() override;
    QString GetudSmetCol_6() override;
    QString GetudSmetCol_7() override;
    int GetudSmetCount() override;
    QString GetItogoStr() override;
    QString GetItogoSum() override;
    QString GetVarSmetaShifr() override { return QString(); }
    QString GetVarSmetaNum() override;
    QString GetNameProjectWork() override { return QString(); }
    QString GetProjectNameTitle() override { return QString(); }
    QString GetNamePodryad() override { return QString(); }
    QString GetNameZakazchik() override { return QString(); }
    QString GetAdresObjecta() override { return QString(); }
    QString GetProjectOrgStr() override;
    QString GetSummAllName() override;
    QString GetSummAllName1() override;
    QString GetSummAllName2() override { return GetSummAllName(); }

    // The amount mask of the summary: 2 decimals (5 in thousands), blank
    // for zero.
    QString FolderFmtPrn() const;
    int GetDigCount() { return 2; }
    QString GetTHead50();
    QString GetItogoSumIz();
    QString GetItogoSumPr();
    QString GetItogoSumAdd();
    QString GetItogoSumWithNDS();
    QString GetItogoDopzatratStr();

    TFolder *Folder() const { return FFolder; }

protected:
    static const TPublishedTable &ClassPrintFolderTable();

private:
    TGag *CurRow() const;
    TNDSClass *CurTax() const;
    // × thousands, the summary's mask; blank in a zero print.
    QString RowAmount(double value);

    TFolder *FFolder = nullptr;
};

// The model of the folder's summary, not bound to a report window.
std::unique_ptr<TClassPrintFolder> CreateClassPrintFolder(TFolder *folder);
