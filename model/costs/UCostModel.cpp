#include "UCostModel.h"

#include "UClassNalog.h"
#include "UClassNorms.h"

void InitCostModel()
{
    InitNalogsGlob();
    CreateCollNorms();
}

void DoneCostModel()
{
    FreeCollNorms();
    DoneNalogsGlob();
}
