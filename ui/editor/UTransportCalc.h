#pragma once
// The transport calculations of a survey estimate's additional costs, apart
// from their dialog: the per-group line, the distance rules and the
// coefficient of the general instructions that the user may switch on.

#include "UClassDopzatrati.h"
#include "UClassVidZatrat.h"

#include <QString>

enum TTransportType : uint8_t {
    ttInternal = 0,
    ttExternal = 1,
};

// Geophysics counts as geology.
TVidIzisk TransportGroup(TVidIzisk group);
// "INTERNAL_TRANSPORT" / "EXTERNAL_TRANSPORT" with the group's suffix.
QString TransportLineVar(TTransportType type, TVidIzisk group);
// The message (translated) for a typed distance; empty when accepted:
// internal up to 25 km; external above 25 km, or 0 (not counted).
QString TransportDistanceMessage(TTransportType type, double distance);

// The group's transport line of the list; built and appended when missing
// (a list then of one line gets the total line).
TDopZatrati &TransportLine(TCollDopZatrati &list, TTransportType type, TVidIzisk group);

// The input of the coefficient: "КОЭФ1" (internal, п.8) or "КОЭФ2"
// (external, п.9), and its default value.
QString TransportKoefVar(TTransportType type);
double TransportKoefDefault(TTransportType type);
bool HasTransportKoef(const TDopZatrati &line, TTransportType type);
// Switches the coefficient on (the input with the text as its formula,
// multiplied into the result formulas) or off (the input removed, the
// formulas back without it). EPIRExceptions naming the variable when a
// result parameter is missing.
void SetTransportKoef(TDopZatrati &line, TTransportType type, TVidIzisk group, bool on, const QString &text);
