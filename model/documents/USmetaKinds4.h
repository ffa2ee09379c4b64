#pragma once
// The labour, inspection, road-safety audit and automation estimates as
// built-in kinds of the registry (USmetaKinds.h).

#include "USmetaKinds.h"

// Sets the factories of kinds 1, 3, 4 and 7 in the registry's table
// (indexed by document kind code).
void RegisterLabourInspectionAuditAutomationKinds(TSmetaKindFactory *kinds);
