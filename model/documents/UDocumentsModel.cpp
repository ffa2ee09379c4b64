/*
 * Makes the model's shared objects on demand and asks a bound callback for the default estimating
 * method, replacing answers outside 0-5 with 5.
 */
#include "UDocumentsModel.h"

#include "UClassPrint.h"
#include "UClassSmetaStadii.h"
#include "USmetaKinds.h"

std::function<int32_t()> DefaultProjectType;

void InitDocumentsModel()
{
    PrintDocDefRef();
    DefStadiiRef();
    IsSmetaKindRegistered(0);
}

int32_t GetDefaultProjectType()
{
    const int32_t type = DefaultProjectType ? DefaultProjectType() : DefaultProjectTypeUnbound;
    return type >= 0 && type <= 5 ? type : DefaultProjectTypeUnbound;
}
