#include "UCostModel.h"

#include "UClassNalog.h"
#include "UClassNorms.h"
#include "UDopzatIzisk.h"

void InitCostModel()
{
    InitNalogsGlob();
    CreateCollNorms();
    InitDopzatIzisk();
}

void DoneCostModel()
{
    FreeCollNorms();
    DoneNalogsGlob();
}
