/*
 * Defines the single process-wide rights object that the header declares.
 */
#include "UPravaOfCurrentUser.h"

TPravaOfCurrentUser PravaOfCurrentUser;
