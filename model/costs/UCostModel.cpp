/*
 * Calls three shared accessors once, purely for what their first use sets up.
 */
#include "UCostModel.h"

#include "UClassDopzatrati.h"
#include "UClassNalog.h"
#include "UClassNorms.h"

void InitCostModel()
{
    NalogsGlobRef();
    CollNORMS();
    DzName(QString());
}
