#pragma once
// The one initialisation of the process-wide objects of the foundation.
// Programs call InitFoundation() once at start-up, before any calculation,
// and DoneFoundation() at the end; tests call InitFoundation() before they
// use those objects. Objects added later join here, not as static
// initialisers scattered over the units.

// Creates the process-wide objects; a second call does nothing.
void InitFoundation();
// Frees them again (reverse order); InitFoundation may follow.
void DoneFoundation();
