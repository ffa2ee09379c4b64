#pragma once
// Swapping coefficients for their twins of another normative variant.
//
// Many coefficients of the normative base exist once per estimating method
// (ДБН or one of the ДСТУ variants), each with a code of its own. When a
// project moves to another variant, or an estimate is pasted into a project
// of another variant, every coefficient becomes its twin of the new variant
// through the fixed table DbnDstuKoeffArr (UKoeffTables.h). The variant
// column of the table: project type 0 (ДБН) uses column 1, type 1 column 0,
// types 2-5 columns 2-5.
//
// One mapper serves the process: created on first use, released when the
// main window goes.

#include "UClassKoefficent.h"

#include <QString>

class TCollKoefProc;

class TDbnDstuCollKoeff {
public:
    static TDbnDstuCollKoeff &GetInstance();
    // Frees the mapper when it exists.
    static void ReleaseInstance();

    // Maps every coefficient of the list to its twin of column `where`;
    // negative columns do nothing. The twin comes from `source` when that
    // list holds it, else from the normative table KOEFF (when a normative
    // database is connected). The coefficient takes everything from its
    // twin but keeps its inclusion, its inherited mark and a value the user
    // set. A twin missing from KOEFF, or no twin in that column, leaves the
    // coefficient as it was; other database failures pass to the caller
    // (coefficients mapped before stay mapped). With `addNew` and column 3
    // or 4 the amendment coefficients that the list lacks are added.
    void Update(TCollKoefficent &list, int where, bool addNew, const TCollKoefficent *source);
    // Maps the list of every kind of design works, the twins taken from the
    // source set's list of the same kind; no amendment coefficients.
    void Update(TCollKoefProc &set, int where, const TCollKoefProc *source);

    // Finds the row of the code (column 0 of all rows first, then column 1,
    // ...) and gives its cell in column `where` (0-5; any other column
    // counts as 1), possibly empty. False when no row holds the code.
    static bool Find(const QString &guid, int where, QString &twin);
    // Adds to the list, from KOEFF, each amendment coefficient of column
    // `where` (3 or 4) that it lacks; codes missing from KOEFF are passed
    // over.
    void FindKoeffArrNew(TCollKoefficent &list, int where);

private:
    TDbnDstuCollKoeff() = default;
};
