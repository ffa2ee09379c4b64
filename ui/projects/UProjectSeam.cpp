#include "UProjectSeam.h"

TProjectSeam &ProjectSeam()
{
    static TProjectSeam seam;
    return seam;
}
