#pragma once
// Where the additional-cost calculation hands over to the survey-works
// accruals. The survey lines (internal and external transport, organisation
// and liquidation, reports, regional and metrology accruals) are ordinary
// calculation lines of an additional-cost list whose parameters the survey
// calculators prepare during TCollDopZatrati::Calc through this interface.

#include "UClassVidZatrat.h"

class Parametr;
class TCollDopZatrati;
class TDopZatrati;

class IDopzatIziskCalc {
public:
    virtual ~IDopzatIziskCalc() = default;

    // Computes one registry line; called for every calculation line after
    // its input parameters were defined in the table and before its
    // coefficients and computed parameters.
    virtual void IziskRaschetCalc(TDopZatrati &line, Parametr &prm) = 0;
    // The internal- and external-transport percentages of the per-group
    // line of a survey group (viEngGeol or viEngGeodez); 0 without one.
    virtual double GetTranspInProcent(const TCollDopZatrati &list, TVidIzisk group) = 0;
    virtual double GetTranspOutProcent(const TCollDopZatrati &list, TVidIzisk group) = 0;
    // The table variables of the organisation and liquidation lines.
    virtual void GetOrgLikvIziskParams(TCollDopZatrati &list, Parametr &prm) = 0;
    // The table variables of the geology and geodesy report lines.
    virtual void GetGeolOtchet(TCollDopZatrati &list, Parametr &prm) = 0;
    virtual void GetGeodezOtchet(TCollDopZatrati &list, Parametr &prm) = 0;
};

// The survey calculators of the calculation: the built-in ones
// (DopzatIziskCalcBuiltIn) unless others are set (not owned; tests set
// recording fakes); none sets the built-in ones again.
void SetDopzatIziskCalc(IDopzatIziskCalc *calc);
IDopzatIziskCalc *GetDopzatIziskCalc();
// The built-in survey calculators (UDopzatIzisk.cpp).
IDopzatIziskCalc &DopzatIziskCalcBuiltIn();
