#pragma once
// A coefficient record of the consequence-class calculations, also the
// index record (year and month) of the start or end of an indexation
// period.

#include "Streams.h"

#include <QString>

#include <cstdint>

class TKoeffRecClass {
public:
    // Property 1: Indx (int32), Value (double), Check (byte), Discript.
    void SaveToStream(TStream &stream) const;
    // Takes property 1 back into its fields; the others stay.
    void LoadFromStream(TStream &stream);

    int32_t Indx = 0;
    double Value = 0;
    uint8_t Check = 0;
    QString Discript;
    QString IndxYear;
    int32_t IndxMonth = 0;
    int32_t ChildCount = 0;
    bool isEdit = false;
};
