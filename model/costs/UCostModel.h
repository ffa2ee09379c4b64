#pragma once
// The process-wide objects of the cost model (the built-in tax variants
// NalogsGlob, the built-in contract-price norm sets CollNORMS and
// CollNORMSDSTU, the survey accruals' calculators of the calculation of
// additional costs) are made at their first use, so that no program and no
// test can calculate without them; all of them are read-only afterwards. A
// program may make them at start-up with InitCostModel(), which also says
// in the program log when the catalogue of variable names is missing; a
// second call does nothing.
void InitCostModel();
