#pragma once

// The lists of the dialog for a rate with parameter B=0: the B0 corrections
// of the rate's book, the typical-project coefficients of the estimate's
// normative variant, and the working lists the dialog edits.

#include "UClassKoefficent.h"
#include "UClassPopravka.h"

#include <QStringList>

#include <memory>
#include <vector>

class TIBSQL;

// The KOEFF codes offered for a normative variant: the first three of
// KoeffTypicalProj for 0, the six of KoeffTypicalProj_Metod for 5, the six
// of KoeffTypicalProj otherwise.
QStringList KoeffB0Codes(int typeDSTU);

// The corrections of kind 11 (B0) linked to a range holding the basis code
// (full form) whose code begins with the rate's book, by code, once each.
// Database errors pass to the caller.
std::vector<std::unique_ptr<TPopravka>> LoadPopravkiB0(TIBSQL &query, const QString &basisKey);

// The KOEFF rows of the codes (compared without regard to case) in the order
// the database returns them.
std::vector<std::unique_ptr<TKoefficent>> LoadKoeffB0(TIBSQL &query, int typeDSTU);

// The working lists: copies of the line's lists at opening, edited by the
// dialog's commands. The opening copies are kept so that cancelling hands
// back the line's lists unchanged.
class TKoeffB0Choice {
public:
    TKoeffB0Choice(const TCollKoefficent *koef, const TCollPopravka *popr);

    bool HasPopr(const TPopravka &p) const { return FCollPopr->GetIndexByCode(p.Code) >= 0; }
    bool HasKoef(const TKoefficent &k) const { return FCollKoef->GetInedxByGuid(k.Code) >= 0; }

    // Removes the correction when its code is in the list, else adds a copy.
    void TogglePopr(const TPopravka &p);
    // Removes the coefficient when chosen; else replaces whatever
    // typical-project coefficient is in the list by a copy of it.
    void ChooseKoef(const TKoefficent &k);
    // Setting the switch removes every shown item that is in the lists;
    // clearing it brings nothing back.
    void SetCheckKoeffOut(bool on, const std::vector<const TPopravka *> &shownPopr,
                          const std::vector<const TKoefficent *> &shownKoef);
    bool CheckKoeffOut() const { return FCheckKoeffOut; }

    const TCollKoefficent &Koef() const { return *FCollKoef; }
    const TCollPopravka &Popr() const { return *FCollPopr; }

    // The lists handed to the caller: the edited ones when applied, the
    // opening ones otherwise.
    std::unique_ptr<TCollKoefficent> TakeKoef(bool applied);
    std::unique_ptr<TCollPopravka> TakePopr(bool applied);

private:
    std::unique_ptr<TCollKoefficent> FCollKoef, FOpenKoef;
    std::unique_ptr<TCollPopravka> FCollPopr, FOpenPopr;
    bool FCheckKoeffOut = false;
};
