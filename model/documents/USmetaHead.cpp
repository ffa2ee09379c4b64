/*
 * Holds the stream layouts that several estimate kinds share. The head is a plain run of fields
 * without tags, so its writer and reader must keep the same order and agree on the optional byte.
 * The archive is a run of numbered parts built on the tagged helpers, where a part's place in the
 * list is its tag in the stream.
 */
#include "USmetaHead.h"

#include "Calculator.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassSmetaDocument.h"
#include "UtilSaveStream.h"

namespace {

// The nine header texts in their stored order.
template <class Smeta, class Each>
void ForHeadTexts(Smeta &s, Each each)
{
    // The writer and the reader both go through this one list, so their order cannot drift apart.
    // Moving an entry changes the stored format.
    for (auto *text : {&s.Name, &s.Num, &s.Prilog, &s.NamePodryad, &s.NameZakaz, &s.WDate, &s.DopNum, &s.DopDate,
                       &s.ZakazNum, &s.NameStrojka})
        each(*text);
}

} // namespace

void SmetaHeadToStream(TStream &stream, const TSmetaDocument &smeta, const TVidZatrat *kind)
{
    ForHeadTexts(smeta, [&stream](const QString &text) { StrToStream(stream, text); });
    stream.WriteInt32(smeta.TypeSmeta);
    stream.WriteInt32(smeta.FStadSmeta);
    StrToStream(stream, smeta.AdresObj);
    // Nothing in the stream tells whether this byte is there. The reader must pass a kind exactly
    // when the writer did, or Prim and the sum are read one byte off.
    if (kind)
        stream.WriteByte(uint8_t(*kind));
    StrToStream(stream, smeta.Prim);
    stream.WriteDouble(smeta.FSummaBezNds);
}

int32_t SmetaHeadFromStream(TStream &stream, TSmetaDocument &smeta, TVidZatrat *kind)
{
    ForHeadTexts(smeta, [&stream](QString &text) { StrFromStream(stream, text); });
    smeta.TypeSmeta = stream.ReadInt32();
    const int32_t stage = stream.ReadInt32();
    StrFromStream(stream, smeta.AdresObj);
    if (kind) {
        // A code outside the known kinds becomes vzNone instead of an invalid enum value.
        const uint8_t code = stream.ReadByte();
        *kind = code < VidZatratCount ? TVidZatrat(code) : vzNone;
    }
    StrFromStream(stream, smeta.Prim);
    smeta.FSummaBezNds = stream.ReadDouble();
    return stage;
}

void ForgetActCompanies(TActTotal &act)
{
    // Both organisations must exist, as the pointers are used unchecked.
    for (TCompany *company : {act.PodryadComp.get(), act.ZakazComp.get()}) {
        company->ID = -1;
        company->ID_Bank = -1;
    }
}

double ParamOrZero(const Parametr &prm, const QString &name)
{
    double value = 0;
    prm.get(name, value);
    return value;
}

void WriteTaggedParts(TStream &stream, std::initializer_list<TStreamPart> parts)
{
    TPropertyWriter w(stream);
    uint16_t tag = 0;
    for (const TStreamPart &part : parts) {
        part(w.Payload());
        w.Put(++tag);
    }
    w.End();
}

void ReadTaggedParts(TStream &stream, std::initializer_list<TStreamPart> parts)
{
    TMemoryStream p;
    // The lower bound keeps tag 0 from indexing before the list. A part whose tag does not occur
    // in the stream is not called, so its target stays as it was.
    for (uint16_t tag = GetPropertyS(stream, p); tag != END_OF_PROPERTY; tag = GetPropertyS(stream, p))
        if (tag >= 1 && tag <= parts.size())
            parts.begin()[tag - 1](p);
}

void SaveSmetaArchiv(TStream &stream, TSmetaDocument &smeta, const TStreamProgress &progress, bool withKoeff)
{
    const TStreamPart props = [&smeta](TStream &p) { smeta.SaveToStream(p); };
    const TStreamPart lines = [&smeta, &progress](TStream &p) { smeta.SaveToStreamRasc(p, progress); };
    const TStreamPart print = [&smeta](TStream &p) { smeta.PrintOpt->SaveToStream(p); };
    // The flag shifts the tags: with coefficients they are part 3 and the print options part 4,
    // without them the print options are part 3. Loading must use the flag the archive was saved
    // with.
    if (withKoeff)
        WriteTaggedParts(stream, {props, lines, [&smeta](TStream &p) { smeta.Koeff->SaveToStream(p); }, print});
    else
        WriteTaggedParts(stream, {props, lines, print});
}

void LoadSmetaArchiv(TStream &stream, TSmetaDocument &smeta, bool withKoeff, const TStreamProgress &progress)
{
    const TStreamPart props = [&smeta](TStream &p) {
        smeta.LoadFromStream(p);
        // Runs after the properties are loaded, so that ids coming from the archive do not
        // survive.
        ForgetActCompanies(*smeta.ActTotal);
    };
    const TStreamPart lines = [&smeta, &progress](TStream &p) { smeta.LoadFromStreamRasc(p, progress); };
    const TStreamPart print = [&smeta](TStream &p) { smeta.PrintOpt->LoadFromStream(p); };
    if (withKoeff)
        ReadTaggedParts(stream, {props, lines, [&smeta](TStream &p) { smeta.Koeff->LoadFromStream(p); }, print});
    else
        ReadTaggedParts(stream, {props, lines, print});
}
