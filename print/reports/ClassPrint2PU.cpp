/*
 * Turns the estimate's calculation lines and enabled kinds of works into report texts, and
 * publishes five header captions that derived forms fill in. GetRaschCount collects the lines into
 * FRaschList, and the name, formula and value getters then each describe the current line. The
 * estimate keeps the lines; the list holds plain pointers, so it has to be refilled once they
 * change.
 */
#include "ClassPrint2PU.h"

#include "StrUtilsQV.h"
#include "UClassDopzatrati.h"
#include "UClassProcent.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaSMR.h"
#include "Util.h"

QString TClassPrint2PU::FixedMask() const { return GetFormatString(uint8_t(FDigCount), false, false, true); }

int TClassPrint2PU::GetRaschCount()
{
    // Lines that are not calculated still take a row, though its name, formula and value print
    // blank.
    FRaschList.clear();
    if (FSmDoc && FSmDoc->Rasch)
        for (int i = 0; i < FSmDoc->Rasch->GetCount(); ++i)
            if (TDopZatrati *line = FSmDoc->Rasch->GetItem(i))
                FRaschList.push_back(line);
    return int(FRaschList.size());
}

QString TClassPrint2PU::GetRaschName()
{
    const TDopZatrati *line = CurRasch();
    return line && line->IsCalc ? line->Name[LangIndex()] : QString();
}

QString TClassPrint2PU::GetRaschRashet()
{
    const TDopZatrati *line = CurRasch();
    // IsPrint governs the formula alone: a calculated line with it off still shows its name and
    // value.
    if (!line || GetPrintSmetZero() || !line->IsCalc || !line->IsPrint)
        return QString();
    return CHRTRAN(line->FormulaDig, QStringLiteral("#"), QString());
}

QString TClassPrint2PU::GetRaschValue()
{
    const TDopZatrati *line = CurRasch();
    if (!line || GetPrintSmetZero() || !line->IsCalc)
        return QString();
    return FormatFloat(FixedMask(), line->Value);
}

QString TClassPrint2PU::GetVidRabotAllKt100()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    if (!smr || !smr->Proc)
        return QStringLiteral("1");
    // Percent becomes a factor, so 85 gives 0.85; without a list of kinds the factor is 1.
    return FloatToStr(smr->Proc->get_SumProcent() / 100);
}

QString TClassPrint2PU::GetVidRabotName1()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    QString text;
    if (smr && smr->Proc)
        for (int i = 0; i < smr->Proc->GetCount(); ++i)
            if (const TProcentRasc *kind = smr->Proc->GetItem(i); kind && kind->FIsEnable)
                text += QLatin1Char('\r') + kind->GetNameValue(FLang);
    return text;
}

QString TClassPrint2PU::GetProjectNameTitle()
{
    if (!FSmDoc || FSmDoc->NameStrojka.trimmed().isEmpty())
        return QString();
    // Here "#" marks a line break, while in formulas it is dropped.
    return CHRTRAN(FSmDoc->NameStrojka, QStringLiteral("#"), QStringLiteral("\n"));
}

const TPublishedTable &TClassPrint2PU::Published() const { return ClassPrint2PUTable(); }

const TPublishedTable &TClassPrint2PU::ClassPrint2PUTable()
{
    using C = TClassPrint2PU;
    static const TPublishedTable table = [] {
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        t.Str("HaracterStr", &C::GetHaracterStr);
        t.Str("RascStr", &C::GetRascStr);
        t.Str("RashetStr", &C::GetRashetStr);
        t.Str("CostStr", &C::GetCostStr);
        t.Str("NppStr", &C::GetNppStr);
        return t;
    }();
    return table;
}
