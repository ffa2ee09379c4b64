/*
 * Fills four slots of the caller's factory table from one template, each factory making its own
 * estimate class for the project it is given.
 */
#include "USmetaKinds4.h"

#include "UClassSmetaASUTP.h"
#include "UClassSmetaAuto.h"
#include "UClassSmetaManual.h"
#include "UClassSmetaObserve.h"

namespace {

template <class Kind>
TSmetaKindFactory FactoryOf()
{
    return [](TCollSmetaDocument &project) -> std::unique_ptr<TSmetaDocument> {
        return std::make_unique<Kind>(&project);
    };
}

} // namespace

void RegisterLabourInspectionAuditAutomationKinds(TSmetaKindFactory *kinds)
{
    // The table must be long enough for the highest kind code set here; its size is not checked.
    kinds[tdManual] = FactoryOf<TSmetaDocumentManual>();
    kinds[tdObserve] = FactoryOf<TSmetaDocumentObserve>();
    kinds[tdASUTP] = FactoryOf<TSmetaASUTP>();
    kinds[tdAuto] = FactoryOf<TSmetaDocumentAuto>();
}
