#pragma once
// The one initialisation of the process-wide objects of the documents
// model: the built-in default print options (PrintDocDef) and the default
// stage sets (DefStadii). Programs call InitDocumentsModel() once at
// start-up, after InitCostModel(), and DoneDocumentsModel() at the end;
// tests call InitDocumentsModel() before they use those objects.

// Creates the objects; a second call does nothing.
void InitDocumentsModel();
// Frees them again; InitDocumentsModel may follow.
void DoneDocumentsModel();
