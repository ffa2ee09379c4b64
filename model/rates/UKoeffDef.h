#pragma once
// Default coefficients of a rate line added from the normative base: the
// KOEFF rows bound to price collections whose pattern matches the line's
// basis key, and for survey rates the survey coefficient of the estimating
// method (with its own variant for the works of the 1.5 list).

#include "UClassVidZatrat.h"

#include <QString>

class TIBSQL;
class TRascenkaParent;

// The KOEFF kind of the method's default coefficients: 300 for method 0,
// 310 for 1, 330 for 2-4, 340 for 5; -1 for any other method.
int KoeffDefMethodKind(int method);
// The survey coefficient of the method, its 1.5 variant when asked; empty
// for a method without one.
QString SurveyKoeffCode(int method, bool variant15);
// The 1.5 variant applies: a field kind whose book-and-table key is in the
// field list, or an office kind whose key is in the office list.
bool SurveyKoeffVariant15(TVidZatrat vz, const QString &bookTableKey);

// Adds the default coefficients to the line, reading KOEFF of the
// normative database through the statement (its values bound as
// parameters). A row whose INFO does not load passes its error on.
void SetKoeffDef(TRascenkaParent &line, int method, TIBSQL &query);
