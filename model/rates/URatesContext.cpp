#include "URatesContext.h"

#include "UClassCollRascenkaParent.h"
#include "Util.h"

namespace {
std::unique_ptr<TRatesContext> gContext;
} // namespace

TRatesContext::TRatesContext()
    : NewId([] { return GetNewId(); }), Now([] { return QDateTime::currentDateTime(); }),
      CreateLine(CreateRascenkaBuiltIn)
{
}

TRatesContext &RatesContext()
{
    if (!gContext)
        gContext = std::make_unique<TRatesContext>();
    return *gContext;
}

void ResetRatesContext() { gContext.reset(); }
