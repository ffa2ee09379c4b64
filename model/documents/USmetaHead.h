#pragma once
// Pieces the properties streams of several estimate kinds share: the common
// head (the header texts, the kind, the stage, the kind of costs when the
// kind keeps one, the note and the sum), the clean-up of an archived act's
// organisations, a variable of a calculation table, and the archive form of
// an estimate with lines.

#include "UClassRascenkaParent.h"
#include "UClassVidZatrat.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>

class Parametr;
class TActTotal;
class TSmetaDocument;
class TStream;

// Name, Num, Prilog, NamePodryad, NameZakaz, WDate, DopNum, DopDate,
// ZakazNum, NameStrojka, TypeSmeta, the stage, AdresObj, the kind of costs
// (one byte, only when kind is given), Prim and FSummaBezNds.
void SmetaHeadToStream(TStream &stream, const TSmetaDocument &smeta, const TVidZatrat *kind);
// Reads the same fields into the estimate, all but the stage, which it
// returns for the kind to apply (and the kind of costs into kind, when
// given).
int32_t SmetaHeadFromStream(TStream &stream, TSmetaDocument &smeta, TVidZatrat *kind);
// An archived estimate refers to no organisation of the receiving
// database: the act's contractor and customer get ids -1.
void ForgetActCompanies(TActTotal &act);
// The variable of the table; 0 when it is missing.
double ParamOrZero(const Parametr &prm, const QString &name);

// One part of a tagged stream, written or read.
using TStreamPart = std::function<void(TStream &)>;
// Each part as the property of its place (1, 2, ...), then the end mark.
void WriteTaggedParts(TStream &stream, std::initializer_list<TStreamPart> parts);
// Each property read by the part of its place; other properties skipped.
void ReadTaggedParts(TStream &stream, std::initializer_list<TStreamPart> parts);

// The archive form of an estimate with lines, as tagged parts: its
// properties, its lines, its coefficients (only withKoeff) and its print
// options.
void SaveSmetaArchiv(TStream &stream, TSmetaDocument &smeta, const TStreamProgress &progress, bool withKoeff);
// Reads that form back; the act's organisations are forgotten
// (ForgetActCompanies).
void LoadSmetaArchiv(TStream &stream, TSmetaDocument &smeta, bool withKoeff, const TStreamProgress &progress = {});
