#pragma once
// The coefficient by number of structures of the inspection rates of the
// book "СОУ1": the first units of a rate are priced in full and every further
// band of units with a smaller coefficient. The volume of such a rate line
// becomes one multiplying correction (kind 9) whose value is the weighted
// mean coefficient over the bands and whose formula writes the weighting out.

#include <QString>

class TCollPopravka;

// Creates, refreshes or deletes in the list the correction of the rate with
// the full basis code for the volume; rates it does not serve are left alone.
// A failure to format a band leaves the list as it was.
void SetKoeffToObserveNew(const QString &fullCode, TCollPopravka &list, double volume);
