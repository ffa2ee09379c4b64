/*
 * Works directly on the project objects it is handed and keeps no state between calls. For an act,
 * PrepareActTotal fills the totals in place, while ActTaxLines builds a separate list that the
 * caller owns. The functions that re-price performers, edit a coefficient or toggle one change the
 * objects in memory and call no save. The last three map a document kind to an owner kind or to a
 * reason text, where an empty text means the command is available.
 */
#include "UProjectLevel.h"

#include "Calculator.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassIspol.h"
#include "UClassIspolBase.h"
#include "UClassKoefPopr.h"
#include "UClassKoefficientDC.h"
#include "UClassNalog.h"
#include "UClassRascenkaManual.h"
#include "UClassSmeta.h"
#include "UClassSmetaManual.h"
#include "Translation.h"
#include "UInterfaceSmeta.h"
#include "Util.h"

#include <QDateTime>

namespace {

QString ActiveTax(TCollSmetaDocument &project)
{
    return project.Nalogs ? project.Nalogs->GetActiveName(0) : QString();
}

} // namespace

void PrepareActTotal(TCollSmetaDocument &project, ISmeta &doc, TActTotal &act, const Parametr &table)
{
    const QString tax = ActiveTax(project);
    if (tax == QStringLiteral("Единый налог 3%")) {
        double en3 = 0;
        table.get(QStringLiteral("ВСЕГОЕН3"), en3);
        act.SumDCwoNalogs = en3;
    }
    // An act with executions already recorded keeps its dates, names, organisations and remaining
    // sums; all that follows is for a fresh act.
    if (act.ExecutionExist())
        return;
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    act.ActDate = today;
    act.ActDogDate = today;
    act.ActName = doc.get_NameStrojka();
    act.PodryadComp->Assign(project.PodryadComp.get());
    // Set after Assign, so that the project's own wording of the name stands whatever the copy
    // brought.
    act.PodryadComp->FullName = project.NamePodryad;
    act.ZakazComp->Assign(project.ZakazComp.get());
    act.ZakazComp->FullName = project.NameZakaz;
    act.SetNalogNameCurrent(project.Nalogs ? project.Nalogs->GetCurrentName() : QString());
    const TDogovorCena &dc = project.GetDogovorCena();
    // Under these two tax names SumDCwoNalogs and SumDC end up as the same figure.
    if (tax == QStringLiteral("Единый налог 5%") || tax == QStringLiteral("Единый налог 5% с ВС"))
        act.SumDCwoNalogs = dc.FSummaDC_full;
    else
        act.SumDCwoNalogs = dc.FSummaDC_Vsego_Pr;
    act.SumDC = dc.FSummaDC_full;
    act.SumNDS = dc.FSummaDC_NDS;
    act.SumDCNeoblagNDS = dc.FSummaDC_Vsego_woNDS;
}

std::unique_ptr<TCollDopZatrati> ActTaxLines(TCollSmetaDocument &project)
{
    auto lines = std::make_unique<TCollDopZatrati>();
    lines->SetDigCount(project.FDigCount);
    const TNalog *nalog = project.Nalogs ? project.Nalogs->GetItem(project.Nalogs->GetCurrentIndex()) : nullptr;
    if (!nalog)
        return lines;
    const TCollDopZatrati &source = nalog->CollDZ;
    int from = source.GetNalogIndex();
    if (from < 0)
        from = source.Count();
    for (int i = from; i < source.Count(); ++i)
        lines->AddNew(*source.Item(i));
    return lines;
}

int UpdateRascSmetaManual(TSmetaDocumentManual &smeta, const TCollIspolBase &list)
{
    const int type = smeta.GetTypeCalc3P();
    const double indicator = list.OsnPokaz(smeta.FVidzatrat);
    int updated = 0;
    for (int i = 0; smeta.Rasc && i < smeta.Rasc->GetCount(); ++i) {
        TRascenkaManual *line = smeta.Rasc->GetItem(i);
        if (!line || !line->CollIsp)
            continue;
        for (int k = 0; k < line->CollIsp->GetCount(); ++k) {
            TIspol *ispol = line->CollIsp->GetItem(k);
            const int at = list.GetIndexByCode(ispol->Code);
            // A performer whose code is not in the list is left alone and not counted, even for
            // types 1 and 3, which take nothing from the list position itself.
            if (at < 0)
                continue;
            if (type == 1 || type == 3)
                ispol->ZP1 = indicator;
            else
                ispol->AssignFromBase(*list.Item(at));
            ++updated;
        }
    }
    return updated;
}

QString EditKoefValue(IKoefPopr &item, double defaultValue, const QString &text, bool &changed)
{
    changed = false;
    const QString trimmed = text.trimmed();
    // Compared after trimming, so added blanks are no change. An empty text on an item with an
    // empty formula also stops here, before the default is considered.
    if (trimmed == item.get_FormulaI())
        return QString();
    const QString formula = trimmed.isEmpty() ? FormatFlt(QStringLiteral("#0.00###"), defaultValue) : trimmed;
    double value = 0;
    // Evaluated before either setter runs, so formula and value change together or not at all.
    const QString error = GetFloatStr(formula, value);
    if (!error.isEmpty())
        return error;
    item.set_FormulaI(formula);
    item.set_FaktI(value);
    changed = true;
    return QString();
}

void ToggleKoefDC(TCollKoefficentDC &list, int index)
{
    TKoefficent *chosen = list.Item(index);
    if (!chosen)
        return;
    // With coefficient 0 on, toggling 2 clears the whole list and then sets 2; toggling 2 again
    // only clears it and leaves none on.
    const bool on = chosen->get_IsCalculate();
    if (!on)
        for (int i = 0; i < list.Count(); ++i)
            list.Item(i)->set_IsCalculate(false);
    chosen->set_IsCalculate(!on);
}

int KoefSelOwnerKind(int typeDoc)
{
    switch (typeDoc) {
    case tdProject: return 0;
    case tdBase:
    case tdSMR: return 10;
    case tdExpertiza: return 70;
    default: return -1;
    }
}

QString KoefSelOffReason(int typeDoc)
{
    // Tests for a negative value because 0 is a valid owner kind, that of the project.
    return KoefSelOwnerKind(typeDoc) < 0 ? Tr(QStringLiteral("Для документа этого вида коэффициенты здесь не выбираются"))
                                         : QString();
}

// Works by exclusion: a kind not named here is allowed, whereas KoefSelOwnerKind refuses the kinds
// it does not name.
QString VidRabotOffReason(int typeDoc)
{
    // Off for the kinds whose estimates have pages of their own.
    return typeDoc == tdManual || typeDoc == tdObserve || typeDoc == tdASUTP
               ? Tr(QStringLiteral("Для документа этого вида виды проектных работ здесь не выбираются"))
               : QString();
}
