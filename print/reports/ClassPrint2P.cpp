/*
 * Produces the printed name of an estimate's rate lines and the list of estimate-wide
 * coefficients, and ties template names to the getters that answer them. A row getter hands its
 * line to LineName, which joins the name with corrections and coefficients and takes the line's
 * totals along the way. How much is joined depends on the print flags held in the model. The name
 * table is built on that of TClassPrintFR, which supplies the general names.
 */
#include "ClassPrint2P.h"

#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassRascenkaParent.h"
#include "UClassSmetaDocument.h"

TClassPrint2P::TClassPrint2P(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint, bool dogCena,
                             TReportHost *host)
    : TClassPrintRascRows(project, smeta, typePrint, dogCena)
{
    FRascenkiRecNo = -1;
    // The call is qualified because virtual dispatch inside a constructor stops at this class
    // anyway; a derived class that overrides SetReportForm has to bind the host itself.
    if (host)
        TClassPrint2P::SetReportForm(host);
}

std::unique_ptr<TClassPrint2P> CreateClassPrint2P(TSmetaDocument *smeta)
{
    // A null estimate is accepted here and gives a model with a null project as well.
    return std::make_unique<TClassPrint2P>(smeta ? smeta->Project : nullptr, smeta, 1, false);
}

QString TClassPrint2P::LineName(TRascenkaParent *line)
{
    ISmetaBasePosition &p = Position(line);
    // The flag is a member, so once a zero print clears it, it stays cleared for the lines that
    // follow.
    if (GetPrintSmetZero())
        fl_PrintFormulaSymb = false;
    QString table;
    QString name = p.get_NameForPrint(FLang, fl_PrintFormulaSymb, table);
    // Mode 1 prints the bare name and leaves before TakeItogs, so the line's totals are not taken.
    // Mode 0 appends both corrections and coefficients; other values append the corrections alone.
    if (FPrintSmetZeroInt == 1)
        return name;
    const bool fullNames = FPrintOpt && FPrintOpt->IsPrintKoefsFullNames;
    name += QLatin1Char('\r') + p.get_PoprList(FLang, fullNames);
    if (FPrintSmetZeroInt == 0)
        name += QLatin1Char('\r') + p.get_KoefList(FLang, fullNames, TypeDSTU());
    name = DoVKPS(name);
    TakeItogs(*line);
    return DoTrimVK(name);
}

QString TClassPrint2P::GetSmetaKoefList()
{
    if (!FSmDoc || !FSmDoc->Koeff || FSmDoc->Koeff->GetCount() == 0)
        return QString();
    QString text = FSmDoc->GetCommonKoef(FLang);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Tested after the chop, so a text made of a single line feed also prints no heading.
    if (text.isEmpty())
        return text;
    return Lang2("Коэффициенты по смете:\n", "Коефіцієнти за кошторисом:\n") + text;
}

const TPublishedTable &TClassPrint2P::Published() const { return ClassPrint2PTable(); }

const TPublishedTable &TClassPrint2P::ClassPrint2PTable()
{
    using C = TClassPrint2P;
    static const TPublishedTable table = [] {
        // The parent is the table of TClassPrintFR, so the getters that TClassPrintRascRows adds
        // have to be listed here.
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        t.Str("udRascenkiRazdelSum", &C::GetudRascenkiRazdelSum);
        t.Str("RazdelItogoStr", &C::GetRazdelItogoStr);
        t.Str("udVidRabot1Header", &C::GetudVidRabot1Header);
        t.Str("udVidRabot2Header", &C::GetudVidRabot2Header);
        t.Str("udConstructiv1Header", &C::GetudConstructiv1Header);
        t.Str("udConstructiv2Header", &C::GetudConstructiv2Header);
        t.Str("udVidRabot1IsEnable", &C::GetudVidRabot1IsEnable);
        t.Str("udVidRabot2IsEnable", &C::GetudVidRabot2IsEnable);
        t.Str("udVidRabotRascCorrect", &C::GetudVidRabotRascCorrect);
        t.Str("udVidRabotDRascCorrect", &C::GetudVidRabotDRascCorrect);
        t.Str("IsPrintVidRabotRascCorrect", &C::GetIsPrintVidRabotRascCorrect);
        // The Except row names share the getters of the Correct ones, while the IsPrint switches
        // of the two have separate getters.
        t.Str("udVidRabotRascExcept", &C::GetudVidRabotRascCorrect);
        t.Str("udVidRabotDRascExcept", &C::GetudVidRabotDRascCorrect);
        t.Str("IsPrintVidRabotRascExcept", &C::GetIsPrintVidRabotRascExcept);
        t.Str("SmetaKoefList", &C::GetSmetaKoefList);
        t.Str("isPrintSostavRabot", &C::GetisPrintSostavRabot);
        // One getter answers both switches, so composition of works and complexity category are
        // turned on and off together.
        t.Str("isPrintCategorSlogn", &C::GetisPrintSostavRabot);
        t.Str("udRascenkiSostavRabot", &C::GetudRascenkiSostavRabot);
        t.Str("udRascenkiDSostavRabot", &C::GetudRascenkiDSostavRabot);
        t.Str("udRascenkiCategorSlogn", &C::GetudRascenkiCategorSlogn);
        t.Str("udRascenkiDCategorSlogn", &C::GetudRascenkiDCategorSlogn);
        return t;
    }();
    return table;
}
