/*
 * Lists a project's printable documents as table rows with ticks and prints the ticked ones as one
 * batch. SetProject fills the table; a change of ticks leads to CanPrint, which gathers the ticked
 * estimates in FOnSmtList, recalculates the project over them and refreshes the sums and footers.
 * PrintSelected makes each ticked row current in turn, RenderInto builds its model and pages in
 * Report2, and PrintCurrentSmeta appends them to Report1. Both the project's totals and
 * Table.RecNo are shared state that a run changes, so it puts them back at its end.
 */
#include "UReportPack.h"

#include "ClassPrint1P.h"
#include "ClassPrint2P.h"
#include "ClassPrint2P3Na.h"
#include "ClassPrint2PP.h"
#include "ClassPrint2PUDBN.h"
#include "ClassPrint3P.h"
#include "ClassPrintASUTP.h"
#include "ClassPrintAuto.h"
#include "ClassPrintExp.h"
#include "ClassPrintObserve.h"
#include "ClassPrintSMR.h"
#include "RepReport.h"
#include "Translation.h"
#include "UClassDogovorCena.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaDocumentBase.h"
#include "UFReportCore.h"
#include "UFolderSummary.h"
#include "UInterfaceSmeta.h"
#include "UProjectDogovorCena.h"
#include "Util.h"

#include <QDebug>

#include <exception>

// Moves RecNo to the first row with the id; when there is none, RecNo stays where it was.
bool TReportPackTable::Locate(const QString &id)
{
    for (int i = 0; i < Count(); ++i)
        if (Rows[size_t(i)].mteID == id) {
            RecNo = i;
            return true;
        }
    return false;
}

int TReportPackTable::IndexOfType(int rowType) const
{
    for (int i = 0; i < Count(); ++i)
        if (Rows[size_t(i)].mteTypeSmeta == rowType)
            return i;
    return -1;
}

// One set of hooks shared by all callers, made at the first call. RenderInto tests the contract
// price factory before it calls it.
TReportPackSeams &ReportPackSeams()
{
    static TReportPackSeams seams;
    return seams;
}

// Maps a row to its model, sub-type and template number. The contract price and the summary are
// settled by row type alone and always give a choice; for estimates the kind decides, and an
// unlisted kind gives none, so that RenderInto adds no pages.
std::optional<TReportPackChoice> ReportPackChoice(int rowType, int smetaKind, int form, int projectMethod)
{
    TReportPackChoice c;
    if (rowType == PackRowDogCena) {
        c.DogCena = true;
        c.DocNumber = 4;
        return c;
    }
    if (rowType == PackRowSummary) {
        c.Model = TReportModel::Print1P;
        c.SubType = form != 0 ? 6 : 0;
        c.DocNumber = 0;
        return c;
    }
    // Project method 0 selects the ДБН variant, which RenderInto passes to LoadReport as variant
    // 1.
    c.Dbn = projectMethod == 0;
    switch (smetaKind) {
    case tdBase:
        if (form == 2) {
            c.Model = TReportModel::Print2PP;
            c.DocNumber = 90;
        } else if (form >= 3 && form <= 5) {
            // Indexed by form - 3: form 3 gives sub-type 0, form 4 gives 6 and form 5 gives 5. The
            // range test above keeps the index within the three entries.
            static const int subTypes[] = {0, 6, 5};
            c.Model = TReportModel::Print2P3Na;
            c.SubType = subTypes[form - 3];
            c.DocNumber = 91;
        } else {
            // Form 1, the contract price view of the estimate, also lands here; RenderInto tells
            // it apart through IsDogovorPrice and not through the model.
            c.Model = TReportModel::Print2P;
            c.DocNumber = 1;
        }
        return c;
    case tdASUTP:
        c.Model = TReportModel::PrintASUTP;
        c.DocNumber = 7;
        return c;
    case tdManual:
        c.Model = TReportModel::Print3P;
        // Form 2 gives sub-type 1, form 3 gives 6, and forms 0 and 1 both give 0.
        c.SubType = form == 2 ? 1 : form == 3 ? 6 : 0;
        c.DocNumber = 2;
        return c;
    case tdSMR:
        // An estimate from construction cost of a ДБН project prints as the
        // project window prints it: the ДБН model and its template.
        c.Model = c.Dbn ? TReportModel::Print2PDBN : TReportModel::PrintSMR;
        c.DocNumber = 3;
        return c;
    case tdExpertiza:
        c.Model = TReportModel::PrintExp;
        c.DocNumber = 8;
        return c;
    case tdAuto:
        c.Model = TReportModel::PrintAuto;
        c.DocNumber = 12;
        return c;
    case tdObserve:
        c.Model = TReportModel::PrintObserve;
        c.DocNumber = 6;
        return c;
    default:
        return std::nullopt;
    }
}

namespace {

QString PackFormName(const QString &name)
{
    // An empty name becomes a single blank, which FormMenu trims away again and so offers no menu
    // for that row.
    const QString cut = name.left(128);
    return cut.isEmpty() ? QStringLiteral(" ") : cut;
}

std::unique_ptr<TReportParam> PackSmetaModel(const TReportPackChoice &c, TSmetaDocument *smeta)
{
    switch (c.Model) {
    case TReportModel::Print2P: return CreateClassPrint2P(smeta);
    case TReportModel::Print2PP: return CreateClassPrint2PP(smeta);
    // The document type is the same 91 that ReportPackChoice gives as this model's template
    // number.
    case TReportModel::Print2P3Na: return CreateClassPrint2P3Na(smeta, 91, c.SubType);
    case TReportModel::Print2PDBN: return CreateClassPrint2PDBN(smeta);
    case TReportModel::PrintASUTP: return CreateClassPrintASUTP(smeta);
    case TReportModel::Print3P: return CreateClassPrint3P(smeta, c.SubType);
    case TReportModel::PrintSMR: return CreateClassPrintSMR(smeta);
    case TReportModel::PrintExp: return CreateClassPrintExp(smeta);
    case TReportModel::PrintAuto: return CreateClassPrintAuto(smeta);
    case TReportModel::PrintObserve: return CreateClassPrintObserve(smeta);
    default: return nullptr;
    }
}

} // namespace

// --- The table.

void TReportPack::SetProject(TCollSmetaDocument *project)
{
    FProject = project;
    FMultiSetPrint = false;
    // The sum format and the footer text must be set before IniProjectDS, which ends in CanPrint
    // and builds the name footer from them.
    FFmtSum = GetFormatString(project ? project->FDigCount : 0, false, false, true);
    FItogoStr = Tr(QStringLiteral("Итого по 1-П: "));
    IniProjectDS();
}

// Finds the estimate anew through the row's id at each call; the summary and contract price rows
// have none and give null.
TSmetaDocument *TReportPack::SmetaOf(const TReportPackRow &row) const
{
    if (!FProject || row.mteTypeSmeta != PackRowSmeta)
        return nullptr;
    return FProject->GetItem(FProject->GetIndexByGuid(row.mteID));
}

// Rebuilds the rows from the project: the contract price if there is one, then the summary, then
// the estimates. So the summary is row 0 or row 1, and code that needs it must look it up by type.
void TReportPack::IniProjectDS()
{
    FMultiSetPrint = true;
    Table.Rows.clear();
    Table.RecNo = 0;
    FErrorString.clear();
    if (!FProject) {
        FMultiSetPrint = false;
        CanPrint();
        return;
    }
    TCollSmetaDocument &p = *FProject;
    const int digits = p.FDigCount;
    // A calculation that throws leaves its message in FErrorString, and the rows are still built
    // from the sums the project holds.
    try {
        if (p.DogovorCena)
            CalcDogovorCenaByRule(p, nullptr, nullptr);
        FErrorString = p.CalcDocument(nullptr, nullptr, false);
    } catch (const std::exception &e) {
        FErrorString = QString::fromUtf8(e.what());
    }
    if (p.DogovorCena) {
        TReportPackRow row;
        row.mteNum = p.Num;
        row.mteName = Tr(QStringLiteral("Договорная цена"));
        row.mteID = QStringLiteral("*");
        row.mteType = QStringLiteral("ДЦ");
        row.mteTypeSmeta = PackRowDogCena;
        row.mteSumm = RoundF(digits, p.DogovorCena->FSummaDC_full);
        Table.Rows.push_back(row);
    }
    {
        TReportPackRow row;
        row.mteNum = p.Num;
        row.mteName = Tr(QStringLiteral("Сводная смета"));
        row.mteID = p.Guid;
        row.mteType = TypePrintShortOf(nullptr, 0);
        row.mteTypeSmeta = PackRowSummary;
        row.mteSumm = RoundF(digits, p.FSummaAll);
        TPrintDoc *opt = p.getCurrentPrintOpt();
        if (opt && !opt->PrintFormList.isEmpty()) {
            // A negative form number is set to 0 before the current form and its name are read
            // from the list.
            if (opt->PrintFormNum < 0)
                opt->PrintFormNum = 0;
            row.mteForm = p.getPrintCurFormInt();
            row.mteFormName = PackFormName(p.getPrintCurFormStr());
        }
        Table.Rows.push_back(row);
    }
    for (int i = 0; i < p.GetCount(); ++i) {
        TSmetaDocument *smeta = p.GetItem(i);
        if (!smeta)
            continue;
        if (auto *base = dynamic_cast<TSmetaDocumentBase *>(smeta))
            base->SetSmetaKind(base->GetSmetaKind());
        // Categories and documents whose StateDoc is 1 get no row, so a row's index is not the
        // estimate's index in the project.
        if (smeta->TypeSmeta == tdCategory || smeta->StateDoc == 1)
            continue;
        TReportPackRow row;
        row.mteNum = smeta->Num;
        row.mteName = smeta->get_Name();
        row.mteID = smeta->CodeSelf;
        row.mteParrentID = p.Guid;
        row.mteType = TypePrintShortOf(smeta, 0);
        row.mteTypeSmeta = PackRowSmeta;
        row.mteSumm = RoundF(digits, smeta->FSummaBezNds);
        row.mteForm = smeta->getPrintCurFormInt();
        row.mteFormName = PackFormName(smeta->getPrintCurFormStr());
        Table.Rows.push_back(row);
    }
    Table.RecNo = 0;
    FMultiSetPrint = false;
    // Ticks the summary and the estimates whose rounded sum is not zero, and leaves the contract
    // price row as it is. This also runs the one CanPrint for the new table.
    AllSetPrint(true, true, true);
}

// --- Ticks.

void TReportPack::SetPrint(int row, bool value)
{
    if (!Table.Has(row))
        return;
    Table.Row(row).mtePrint = value;
    // CanPrint recalculates the whole project, so it is held back while many rows are being
    // changed.
    if (!FMultiSetPrint)
        CanPrint();
}

// With value false every row it reaches is unticked, whatever its sum; onlyNonZero matters only
// when ticking. The flag is lowered before CanPrint, which then runs once for all rows.
void TReportPack::AllSetPrint(bool value, bool onlyNonZero, bool leaveDogCena)
{
    FMultiSetPrint = true;
    for (TReportPackRow &row : Table.Rows) {
        if (leaveDogCena && row.mteTypeSmeta == PackRowDogCena)
            continue;
        row.mtePrint = value && (!onlyNonZero || row.mteSumm != 0);
    }
    FMultiSetPrint = false;
    CanPrint();
}

void TReportPack::TitleClick()
{
    // Pictures 1 (all ticked) and 2 (some ticked) both lead to unticking; only picture 0 ticks.
    if (TitlePicture == 1 || TitlePicture == 2)
        UntickAll();
    else
        TickAll();
}

// Recalculates the project with the ticked estimates as its list, so FOnSmtList must be up to
// date; CanPrint fills it first. An exception ends up in FErrorString.
void TReportPack::CalcSelection()
{
    if (!FProject)
        return;
    try {
        FErrorString = FProject->CalcDocument(nullptr, &FOnSmtList, false);
    } catch (const std::exception &e) {
        FErrorString = QString::fromUtf8(e.what());
    }
}

// The order matters: the count and the list of ticked estimates come first, then the calculation
// that uses the list, then the sums and the footer, and the notice to the listener last, when all
// of them agree.
void TReportPack::CanPrint()
{
    FPrintCnt = 0;
    FOnSmtList.clear();
    for (const TReportPackRow &row : Table.Rows) {
        if (!row.mtePrint)
            continue;
        ++FPrintCnt;
        if (TSmetaDocument *smeta = SmetaOf(row))
            FOnSmtList.push_back(smeta);
    }
    PrintEnabled = FPrintCnt > 0;
    // Zero is tested before equality, so an empty table shows picture 0 and not 1. With five rows,
    // 5 ticks give 1 and 3 ticks give 2.
    TitlePicture = FPrintCnt == 0 ? 0 : FPrintCnt == Table.Count() ? 1 : 2;
    PrintFooter = QString::number(FPrintCnt) + Tr(QStringLiteral(" из ")) + QString::number(Table.Count());
    double total = 0;
    if (FProject) {
        TCollSmetaDocument &p = *FProject;
        CalcSelection();
        total = RoundF(p.FDigCount, p.FSummaAll);
        // The sums go into the rows of their kinds, only where such a row
        // is: without a contract price the first row is the summary.
        if (const int summary = Table.IndexOfType(PackRowSummary); summary >= 0)
            Table.Row(summary).mteSumm = total;
        // The contract price is worked out from the ticked estimates too, after the project's own
        // calculation.
        if (const int dc = Table.IndexOfType(PackRowDogCena); dc >= 0 && p.DogovorCena) {
            try {
                CalcDogovorCenaByRule(p, &FOnSmtList, nullptr);
            } catch (const std::exception &e) {
                FErrorString = QString::fromUtf8(e.what());
            }
            Table.Row(dc).mteSumm = RoundF(p.FDigCount, p.DogovorCena->FSummaDC_full);
        }
    }
    NameFooter = FItogoStr + FormatFloat(FFmtSum, total);
    Changed();
}

void TReportPack::Changed()
{
    if (OnChanged)
        OnChanged();
}

// --- Printed forms.

std::vector<TReportPackForm> TReportPack::FormMenu(int row)
{
    // Each item's tag is the form number that ChooseForm stores and ReportPackChoice later reads,
    // so the tags here and the forms tested there must change together.
    std::vector<TReportPackForm> items;
    if (!FProject || !Table.Has(row) || Table.Row(row).mteFormName.trimmed().isEmpty())
        return items;
    const TReportPackRow &r = Table.Row(row);
    const int lang = FProject->LangPrn == 1 ? 1 : 0;
    auto add = [&items, lang](const char *ru, const char *ua, int tag) {
        items.push_back({QString::fromUtf8(lang == 1 ? ua : ru), tag, false});
    };
    int current = r.mteForm;
    TSmetaDocument *smeta = SmetaOf(r);
    if (r.mteTypeSmeta == PackRowSummary) {
        add("Форма 1-П", "Форма 1-П", 0);
        add("Форма 1-П (Постановление №67)", "Форма 1-П (Настанова №67)", 1);
    } else if (smeta && smeta->TypeSmeta == tdBase) {
        // The names lie in pairs by language: index 2 for language 0 and index 3 for language 1.
        items.push_back({TipDocumentsName[2 * 1 + lang], 0, false});
        add("Договорная цена", "Договірна ціна", 1);
        // A kind other than 0 offers only the checking form; kind 0 offers forms 3 to 5 instead.
        if (smeta->GetSmetaKind() != 0) {
            add("Смета 2-П (проверочная)", "Кошторис 2-П (перевірочна)", 2);
        } else {
            add("Форма № 3-На (ДСТУ-Н Б Д.1.1-8:2008)", "Форма № 3-На (ДСТУ-Н Б Д.1.1-8: 2008)", 3);
            add("Смета 2-П (Постановление №67)", "Кошторис 2-П (Настанова №67)", 4);
            add("Смета 2-П (Постановление №67. Прил. 4)", "Кошторис 2-П (Настанова №67. Додаток 4)", 5);
        }
    } else if (smeta && smeta->TypeSmeta == tdManual) {
        add("Смета 3-П", "Кошторис 3-П", 0);
        add("Договорная цена", "Договірна ціна", 1);
        const int calc = smeta->GetTypeCalc3P();
        if (calc != 0 && calc != 2) {
            add("Форма 3-П (Упрощенная)", "Форма 3-П (Спрощена)", 2);
            add("Форма 3-П (Постановление №67)", "Форма 3-П (Настанова №67)", 3);
        }
    } else if (smeta) {
        // The other kinds supply their own list, and the position in it serves as the tag.
        for (int i = 0; i < smeta->getPrintFormCount(); ++i)
            items.push_back({smeta->getPrintFormStr(i, lang), i, false});
    }
    for (TReportPackForm &item : items)
        item.Checked = item.Tag == current;
    return items;
}

void TReportPack::ChooseForm(int row, int tag)
{
    if (!FProject || !Table.Has(row))
        return;
    TReportPackRow &r = Table.Row(row);
    if (r.mteTypeSmeta == PackRowSummary) {
        FProject->setPrintCurFormInt(tag);
        // The row takes the form the document reports after the change, not the tag itself, so
        // that the table shows what will be printed.
        r.mteForm = FProject->getPrintCurFormInt();
        r.mteFormName = PackFormName(FProject->getPrintCurFormStr());
    } else if (TSmetaDocument *smeta = SmetaOf(r)) {
        smeta->setPrintCurFormInt(tag);
        r.mteForm = smeta->getPrintCurFormInt();
        r.mteFormName = PackFormName(smeta->getPrintCurFormStr());
    }
    Changed();
}

// --- Rendering.

bool TReportPack::PrintCurrentSmeta(TFReportCore &core, TReport &target)
{
    // Clearing first means that the page count below speaks only of this document, even when
    // RenderInto returns early without a model.
    TFReportCore::ClearReport(target);
    try {
        RenderInto(core, target);
    } catch (const std::exception &e) {
        // A document that cannot be made adds nothing; the run goes on.
        qWarning("batch printing: %s", e.what());
        // Drops whatever was built before the exception, so that no partial document is counted or
        // appended.
        TFReportCore::ClearReport(target);
        if (OnLoadError)
            OnLoadError(QString::fromUtf8(e.what()));
    }
    const int pages = target.PreparedPages().Count();
    // A document rendered straight into Report1 is already in its place; from another report the
    // pages are copied over as a new part, and the start number advances only with sequential
    // numbering.
    if (&target != &core.Report1() && pages > 0 && core.ClassPrintFR()) {
        core.AddPagesFrom(target, Options.SequentiallyNP, false, true);
    }
    return pages > 0;
}

// Works on the table's current row, which the caller must set. Returning early leaves the target
// empty, and PrintCurrentSmeta takes that as nothing printed.
void TReportPack::RenderInto(TFReportCore &core, TReport &target)
{
    TReportPackRow *row = Table.Current();
    if (!FProject || !row)
        return;
    TCollSmetaDocument &p = *FProject;
    std::optional<TReportPackChoice> choice;
    std::unique_ptr<TReportParam> model;
    if (row->mteTypeSmeta == PackRowSmeta) {
        TSmetaDocument *smeta = SmetaOf(*row);
        if (!smeta)
            return;
        choice = ReportPackChoice(row->mteTypeSmeta, smeta->TypeSmeta, row->mteForm, p.get_TypeSmeta());
        if (!choice)
            return;
        // The estimate is calculated and its contract price flag set before the model is made from
        // it. The flag is written both ways, so an earlier choice of form 1 does not linger.
        p.CalcDocument(smeta, nullptr, false);
        if (TPrintDoc *opt = smeta->getCurrentPrintOpt())
            opt->IsDogovorPrice = row->mteForm == 1;
        model = PackSmetaModel(*choice, smeta);
    } else if (row->mteTypeSmeta == PackRowSummary) {
        // Takes the totals from the ticked estimates again, as rendering a single estimate
        // recalculates the project for that one.
        CalcSelection();
        // Any form above 0 counts as 1, which gives sub-type 6. The choice is read below without a
        // test because a summary row always gets one.
        choice = ReportPackChoice(row->mteTypeSmeta, -1, p.getPrintCurFormInt() > 0 ? 1 : 0, p.get_TypeSmeta());
        model = CreateClassPrint1P(&p, choice->SubType, &FOnSmtList);
    } else {
        choice = ReportPackChoice(row->mteTypeSmeta, -1, 0, p.get_TypeSmeta());
        if (p.DogovorCena)
            CalcDogovorCenaByRule(p, &FOnSmtList, nullptr);
        if (ReportPackSeams().CreateClassPrintDogCena)
            model = ReportPackSeams().CreateClassPrintDogCena(p, FOnSmtList);
    }
    if (!model)
        return;
    // The options go in before the move, after which the model belongs to the core and this
    // pointer is empty.
    model->SmetNameToSheetXlsx = Options.SheetNameXlsx;
    model->SetPrintSmetZeroInt(Options.ZeroPrint());
    core.SetClassPrintFR(std::move(model));
    QString error;
    // LoadReport takes the sub-type, page and styles from the core's model, so the model must be
    // set before. A failure is reported and the target emptied, without an exception.
    if (!core.LoadReport(target, choice->DocNumber, choice->Dbn ? 1 : 0, false, true, error)) {
        qWarning("batch printing: %s", qPrintable(error));
        TFReportCore::ClearReport(target);
        if (OnLoadError)
            OnLoadError(error);
    }
}

// Returns false when a run is already on, there is no project or the user stopped it; a document
// that failed to load does not make it false. FPrinting keeps out a second run started from the
// events handled on the way.
bool TReportPack::PrintSelected(TFReportCore &core, IFolderProgress *progress)
{
    if (FPrinting || !FProject)
        return false;
    FPrinting = true;
    const int current = Table.RecNo;
    TFReportCore::ClearReport(core.Report1());
    core.RepPartParamList.ClearList();
    core.FStartPageNumb = Options.SequentiallyNP ? Options.StartNPage : 1;
    core.FPrintFromNewSheet = Options.PrintFromNewSheet;
    core.FPrintPageNumb = Options.PrintPageN;
    if (progress) {
        progress->SetDocCount(FPrintCnt);
        progress->setCurrentDoc(0);
        progress->ShowProgress();
    }
    // A document's preparation lets the progress window's events through
    // at each sheet, and its stop ("Прервать", the program's end) ends the
    // preparation there.
    TReport &prepared = core.Report2();
    if (progress)
        prepared.OnProgress = [progress, &prepared](int) {
            progress->ProcessMessages();
            if (progress->Aborted())
                prepared.Terminate();
        };
    // Report2 outlives this call but the progress window belongs to the caller, so the hook is
    // taken off on every way out, an exception included.
    struct TUnhook {
        TReport &Report;
        ~TUnhook() { Report.OnProgress = nullptr; }
    } unhook{prepared};
    bool cancelled = false;
    int k = 0;
    for (int i = 0; i < Table.Count(); ++i) {
        if (!Table.Row(i).mtePrint)
            continue;
        if (progress)
            progress->ProcessMessages();
        // Tested right after the events are handled, so a stop just pressed keeps the next
        // document from starting.
        if (progress && progress->Aborted()) {
            cancelled = true;
            break;
        }
        // k counts the ticked rows only: with rows 0, 2 and 5 ticked the window gets 0, 1 and 2.
        if (progress)
            progress->setCurrentDoc(k);
        ++k;
        Table.RecNo = i;
        // The start number is noted before the document is rendered, since appending its pages may
        // advance it. Without sequential, printed numbers the row's page is 0.
        Table.Row(i).mtePage = Options.SequentiallyNP && Options.PrintPageN ? core.FStartPageNumb : 0;
        PrintCurrentSmeta(core, core.Report2());
    }
    if (progress) {
        // Catches a stop that came during the last document, after the loop's own test.
        progress->ProcessMessages();
        cancelled = cancelled || progress->Aborted();
    }
    if (ProcessMessages)
        ProcessMessages();
    // The contents come after all documents because their model is given the table, whose page
    // numbers the loop has just filled in. They are appended at the end as a part of their own and
    // leave the start number alone.
    if (Options.PrintContents && !cancelled) {
        TFReportCore::ClearReport(core.Report2());
        core.SetClassPrintFR(CreateClassPrintContents(FProject, &Table));
        QString error;
        if (core.LoadReport(core.Report2(), 99, 0, false, true, error)) {
            core.AddPagesFrom(core.Report2(), false, false, true);
        } else {
            qWarning("batch printing: %s", qPrintable(error));
            if (OnLoadError)
                OnLoadError(error);
        }
    }
    // Rendering calculated the project for single estimates or the ticked ones; this brings back
    // the totals over all of it.
    RestoreProjectTotals();
    if (ProcessMessages)
        ProcessMessages();
    Table.RecNo = current;
    FPrinting = false;
    return !cancelled;
}

// Readies Report1 for a document rendered straight into it: numbering starts at 1 whatever the
// batch options say, and only the choice to print page numbers is kept.
void TReportPack::PreparePreview(TFReportCore &core) const
{
    TFReportCore::ClearReport(core.Report1());
    core.RepPartParamList.ClearList();
    core.FStartPageNumb = 1;
    core.FPrintPageNumb = Options.PrintPageN;
    core.FPrintFromNewSheet = false;
}

void TReportPack::RestoreProjectTotals()
{
    if (!FProject)
        return;
    try {
        // A null list stands in place of the ticked estimates, so ticks have no part in these
        // totals.
        FProject->CalcDocument(nullptr, nullptr, false);
    } catch (const std::exception &e) {
        FErrorString = QString::fromUtf8(e.what());
    }
}
