/*
 * Saves an estimate's state to memory through its own stream methods and loads it back on request.
 * The snapshot holds a reference to the estimate, which must therefore outlive it.
 */
#include "USmetaSnapshot.h"

#include "Streams.h"
#include "UClassPrint.h"
#include "UClassSmetaDocument.h"

namespace {

QByteArray PropsOf(const TSmetaDocument &smeta)
{
    TMemoryStream stream;
    smeta.SaveToStream(stream);
    return stream.Bytes();
}

QByteArray PrintOf(const TSmetaDocument &smeta)
{
    TMemoryStream stream;
    if (smeta.PrintOpt)
        smeta.PrintOpt->SaveToStream(stream);
    return stream.Bytes();
}

} // namespace

TSmetaSnapshot::TSmetaSnapshot(TSmetaDocument &smeta)
    : FSmeta(smeta), FProps(PropsOf(smeta)), FPrint(PrintOf(smeta)), FStateDoc(smeta.StateDoc),
      FParamModify(smeta.ParamModify), FModifyKoef(smeta.ModifyKoef)
{
}

void TSmetaSnapshot::Restore()
{
    TMemoryStream props(FProps);
    FSmeta.LoadFromStream(props);
    if (FSmeta.PrintOpt) {
        TMemoryStream print(FPrint);
        FSmeta.PrintOpt->LoadFromStream(print);
    }
    // The flags are put back last, so that anything the loading above does to them is overwritten.
    FSmeta.StateDoc = FStateDoc;
    FSmeta.ParamModify = FParamModify;
    FSmeta.ModifyKoef = FModifyKoef;
}

QByteArray TSmetaSnapshot::Bytes(const TSmetaDocument &smeta) { return PropsOf(smeta) + PrintOf(smeta); }
