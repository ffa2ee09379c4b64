#pragma once
// The one initialisation of the process-wide objects of the cost model: the
// built-in tax variants (NalogsGlob) and the built-in contract-price norm
// sets (CollNORMS, CollNORMSDSTU), and the survey accruals' calculators
// registered with the calculation of additional costs. Programs call InitCostModel() once at
// start-up, right after InitFoundation(), and DoneCostModel() at the end;
// tests call InitCostModel() before they use those objects. All of them are
// read-only afterwards.

// Creates the objects; a second call does nothing.
void InitCostModel();
// Frees them again (reverse order); InitCostModel may follow.
void DoneCostModel();
