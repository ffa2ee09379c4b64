#pragma once
// The process-wide objects of the foundation (the clear list of the
// expression evaluator, the formula language of the script calculator and
// its functions) are made at their first use, so that no program and no
// test can run a formula without them. A program may make them at
// start-up, before any calculation, with InitFoundation(); a second call
// does nothing.
void InitFoundation();
