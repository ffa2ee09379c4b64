// The steps every document takes with its additional costs and taxes.

#include "UDopzatDocument.h"

#include "Calculator.h"
#include "UClassNalog.h"
#include "Util.h"

TDopzatResult CalcDocumentDopZat(IDopzatDocument &doc, Parametr &prm, bool estimateMode)
{
    TCollDopZatrati &list = doc.GetDopZat();
    // Both zeroing steps must come before GetParamsFromDoc, or they would wipe the sums the
    // document has just published.
    InitDopzatratiNull(prm);
    list.IniVariablesZero(prm);
    doc.GetParamsFromDoc(prm);

    double exclusVat = 0;
    prm.get(dzExclusVatVar, exclusVat);
    // A negative exempt sum also keeps the line. The list is adjusted before SetDigCount and Calc,
    // so the added line gets the same decimals and takes part in this calculation.
    if (exclusVat != 0)
        Dopzat_NeoblagNDS_Add(list);
    else
        Dopzat_NeoblagNDS_Del(list);

    const uint8_t digits = doc.GetDigCount();
    list.SetDigCount(digits);
    list.Calc(prm, estimateMode, digits);

    TDopzatResult result;
    prm.get(dzTotalVar, result.Total);
    prm.get(dzVatVar, result.VAT);
    result.VAT = RoundF(digits, result.VAT);
    return result;
}

void LoadProjectNalogs(TCollNalog &nalogs, TStream &stream)
{
    nalogs.LoadFromStream(stream);
    TCollNalog::ChangeNDS(&nalogs);
    TCollNalog::ChangeEN6(&nalogs);
    TCollNalog::ChangeEN2_2022(&nalogs);
    TCollNalog::ChangeVZ_2025(&nalogs);
}

bool SetProjectNalogByName(INalogProject &project, const QString &name)
{
    TCollNalog &nalogs = project.GetNalogs();
    int index = nalogs.GetIndexByName(name);
    if (index < 0) {
        // The built-in variants are appended only after the first lookup fails, so a variant the
        // project already holds is used with its own lines. The index is then looked up again
        // because the list has grown.
        TCollNalog::AppendCollNalogs(&nalogs, &NalogsGlobRef());
        index = nalogs.GetIndexByName(name);
    }
    if (index < 0)
        return false;
    nalogs.SetCurrentIndex(index);
    AssignNalogs(&project.GetDopZat(), nalogs.GetItem(index)->CollDZ, NalogsGlobRef().dzNameVarText(), false);
    return true;
}

void ResetProjectNalogs(INalogProject &project)
{
    TCollNalog &nalogs = project.GetNalogs();
    nalogs.Init();
    TCollDopZatrati &list = project.GetDopZat();
    if (const TNalog *current = nalogs.GetItem(nalogs.GetCurrentIndex()))
        list.Assign(current->CollDZ);
    else
        list.Clear();
    // Comes last so that the count applies to the lines just copied in.
    list.SetDigCount(project.GetDigCount());
}
