#include "UDocumentsModel.h"

#include "UClassPrint.h"
#include "UClassSmetaStadii.h"

#include <memory>

namespace {
std::unique_ptr<TCollPrintDoc> gPrintDocDef;
std::unique_ptr<TNaborCollSmetaStadii> gDefStadii;
} // namespace

void InitDocumentsModel()
{
    if (!gPrintDocDef) {
        gPrintDocDef = std::make_unique<TCollPrintDoc>();
        PrintDocDef = gPrintDocDef.get();
    }
    if (!gDefStadii) {
        gDefStadii = std::make_unique<TNaborCollSmetaStadii>();
        gDefStadii->Init();
        DefStadii = gDefStadii.get();
    }
}

void DoneDocumentsModel()
{
    DefStadii = nullptr;
    gDefStadii.reset();
    PrintDocDef = nullptr;
    gPrintDocDef.reset();
}
