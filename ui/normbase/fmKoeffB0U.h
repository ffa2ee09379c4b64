#pragma once

// The dialog that a rate line with parameter B=0 opens: the B0 corrections
// of the rate's book, one coefficient for the design of typical objects and
// the switch that leaves both out of the calculation.

#include "UKoeffB0Lists.h"

#include <QDialog>

class QCheckBox;
class QTreeWidget;
class QTreeWidgetItem;
class TRascenkaParent;

class TfmKoeffB0 : public QDialog {
public:
    enum { vtPopr_Button, vtPopr_Check, vtPopr_Code, vtPopr_Name, vtPopr_Prn, vtPopr_Value };
    enum { vtKoeff_Name, vtKoeff_Prn, vtKoeff_Value };

    // Copies the lists (either may be null); reads the two lists from the
    // normative database (errors pass to the caller).
    TfmKoeffB0(QWidget *owner, const QString &basisKey, int lang, const TCollKoefficent *koef,
               const TCollPopravka *popr, int typeDSTU);
    ~TfmKoeffB0() override;

    TKoeffB0Choice &Choice() { return FChoice; }

private:
    void Build();
    void LoadLists(const QString &basisKey);
    void RefreshMarks();
    void ItemChanged(QTreeWidgetItem *item, int column, bool popr);
    void SwitchChanged(bool on);

    TKoeffB0Choice FChoice;
    int FLang = 0;
    int FTypeDSTU = 0;
    bool FUpdating = false;
    std::vector<std::unique_ptr<TPopravka>> FPopr;
    std::vector<std::unique_ptr<TKoefficent>> FKoef;
    QTreeWidget *vtPopravki = nullptr;
    QTreeWidget *vtKoeff = nullptr;
    QCheckBox *cbKoeffOut = nullptr;
};

// Runs the dialog for the line. CollKoef and CollPopr receive new lists the
// caller owns: the edited ones on "Применить" (1), the line's lists as they
// were at opening on "Отмена" (2), so that applying them changes nothing.
int fmKoefficentB0Dlg(TRascenkaParent *Rasc, int lang, std::unique_ptr<TCollKoefficent> &CollKoef,
                      std::unique_ptr<TCollPopravka> &CollPopr, bool &CheckKoeffOut, int TypeDSTU);
