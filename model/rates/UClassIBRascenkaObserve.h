#pragma once
// The normative record of the inspection of buildings (record kind 5): a
// work with its unit and size value and the list of its resources (the
// labour norms, UClassResObserve.h). It carries no price; the inspection
// line of an inspection estimate copies its resources and calculates with
// them (UClassRascenkaObserve.h).
//
// Stored forms, as for every normative record (UClassIBRascenkaParent.h):
// - the V7 record: property 1 the Russian and Ukrainian names, the Russian
//   and Ukrainian units, SizeVal and Summa; property 2 the resource list;
//   RASC.RS keeps it enciphered with RCBR keyed by the short basis code;
// - the archive form: 1 the full basis code, 2 the plain V7 record, 3 the
//   state, 4 the record kind.
//
// Writing one into the normative database (a sample normative base, the
// normative base window):
//
//     TIBRascenkaObserve r;
//     r.setObosnov("ПБ1-2-3");
//     r.SetName(0, ...); r.SetName(1, ...); r.Size[0] = ...; r.SizeVal = 100;
//     auto res = std::make_unique<TResObserve>(); ... r.Res->Add(std::move(res));
//     WriteIBRascRow(query, r);   // UIBRascenkaDB.h
//
// and ReadIBRascRow / LoadIBRasc give it back as a TIBRascenkaObserve.

#include "UClassIBRascenkaParent.h"
#include "UClassResObserve.h"

#include <memory>

class TIBRascenkaObserve : public TIBRascenkaParent {
public:
    // Kind 5, cleared.
    TIBRascenkaObserve();
    ~TIBRascenkaObserve() override;

    // Names and units empty, SizeVal and Summa 0, no resources, then the
    // base clearing. The basis code, the state and the kind stay.
    void ClearRasc() override;
    // The unit text of the language of the first resource when every
    // resource gives that text; empty when two differ or there are none.
    QString GetEdIzmFromRes(int Lang) const;
    // The source's basis code and, through its plain V7 record, its names,
    // units, size value, value and resources; the state, its comment and the
    // kind stay this record's. Nothing for none.
    void Assign(TIBRascenkaObserve *src);
    bool IsNameExist(int Lang) const;
    // The name of the language, else the other language's.
    QString GetNameByLang(int Lang) const;
    QString GetSizeByLang(int Lang) const;

    int32_t SizeVal = 0;
    double Summa = 0;
    std::unique_ptr<TCollResObserve> Res;

protected:
    void WriteV7(TStream &stream) override;
    void ReadV7(TStream &stream) override;
    void WriteArchive(TStream &stream) override;
    void ReadArchive(TStream &stream) override;
};
