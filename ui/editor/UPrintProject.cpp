#include "UPrintProject.h"

#include "UClassCollRascenkaParent.h"
#include "UClassLogFile.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaManual.h"
#include "UClassTypeAndConst.h"
#include "UConstStr.h"
#include "UInterfaceSmeta.h"
#include "UPrintDispatch.h"
#include "UProjectSeam.h"
#include "UfmProject.h"
#include "UfrProjectBase.h"
#include "fmQVMessageBoxU.h"
#include "Translation.h"

#include <QTreeView>

namespace {

// The box stays above every window.
constexpr int MbTopmost = 0x40000;

// The printed-document code of an estimate's kind.
int PrintCodeOf(int kind)
{
    switch (kind) {
    case tdBase: return pd2P;
    case tdManual: return pd3P;
    case tdSMR: return pdSMR;
    case tdObserve: return pdObserve;
    case tdASUTP: return pdASUTP;
    case tdExpertiza: return pdExpertiza;
    case tdCategory: return pdCategory;
    case tdAuto: return pdAuto;
    default: return -1;
    }
}

// A form-2-П estimate whose print options ask for full coefficient names
// and whose lines lack them in the print language: the user decides
// whether to print anyway.
bool ConfirmUntranslatedNames(TSmetaDocument &smeta, int lang)
{
    TPrintDoc *print = smeta.getCurrentPrintOpt();
    auto *base = dynamic_cast<TSmetaDocumentBase *>(&smeta);
    if (!print || !print->IsPrintKoefsFullNames || !base || !base->Rasc)
        return true;
    const QString list = base->Rasc->GetRascWEmptyKoeffsNames(lang);
    if (list.isEmpty())
        return true;
    const int ui = CurrentLanguage() == QLatin1String("uk") ? 1 : 0;
    const QString text =
        Tr(QStringLiteral("Ниже приведен список расценок, в которых имена и примечания коэффициентов не переведены "
                          "на язык проекта")) +
        QStringLiteral(" (") + LangCaption[ui][lang == 0 ? 0 : 1] + QStringLiteral(")\n") + list + QLatin1Char('\n') +
        Tr(QStringLiteral("Продолжить печать документа?"));
    return QVMessageBox(text, ProgramName, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The estimate recalculated for itself (its project's totals for it), then
// printed.
void PrintRecalculated(TSmetaDocument &smeta, int typeDoc, TfmProject &window)
{
    TCollSmetaDocument *project = window.Project();
    if (!project)
        return;
    project->CalcDocument(&smeta, nullptr, false);
    window.PreviewDlg(typeDoc, *project, &smeta);
}

// The report engine's request for a printed document of the project or
// an estimate; none when the estimate's kind has no report model.
std::optional<TReportRequest> ReportRequestOf(int typeDoc, int subType, TCollSmetaDocument &project,
                                              TSmetaDocument *smeta)
{
    const std::optional<TReportModel> model =
        ReportModelFor(typeDoc, smeta ? smeta->TypeSmeta : -1, smeta ? smeta->GetTypeDSTU() : 0);
    if (!model)
        return std::nullopt;
    TReportRequest request;
    request.Model = *model;
    request.TypeDoc = typeDoc;
    request.SubType = subType;
    request.Dbn = smeta && smeta->GetTypeDSTU() == 0;
    request.Project = &project;
    request.Smeta = smeta;
    return request;
}

} // namespace

void PrintDocOn(ISmeta *node, TfmProject &window)
{
    TCollSmetaDocument *project = window.Project();
    if (!node || !project)
        return;
    if (node == static_cast<ISmeta *>(project)) {
        project->CalcDocument(nullptr, nullptr, false);
        window.PreviewDlg(pdProject, *project, nullptr);
    } else {
        auto *smeta = dynamic_cast<TSmetaDocument *>(node);
        const int typeDoc = smeta ? PrintCodeOf(smeta->TypeSmeta) : -1;
        if (typeDoc < 0)
            return;
        if (typeDoc != pdCategory)
            project->CalcDocument(smeta, nullptr, false);
        if (typeDoc == pd2P && !ConfirmUntranslatedNames(*smeta, project->LangPrn))
            return;
        if (auto *manual = dynamic_cast<TSmetaDocumentManual *>(smeta); manual && manual->Rasc) {
            // The printed form numbers every line from the first.
            int razdel = 0, pos = 0;
            manual->Rasc->ReNumRascAll(QString(), razdel, pos);
        }
        window.PreviewDlg(typeDoc, *project, smeta);
    }
    project->CalcDocument(nullptr, nullptr, false);
    TfrProjectBase *frame = window.Frame();
    if (frame->isVisible())
        frame->Tree()->viewport()->update();
}

void PrinDocExpertizaOn(TSmetaDocument &smeta, TfmProject &window) { PrintRecalculated(smeta, pdExpertiza, window); }

void PrinDocSMROn(TSmetaDocument &smeta, TfmProject &window) { PrintRecalculated(smeta, pdSMR, window); }

void PrinDocAutoOn(TSmetaDocument &smeta, TfmProject &window) { PrintRecalculated(smeta, pdAuto, window); }

void BindEditorPrinting()
{
    auto bind = [](void (*print)(TSmetaDocument &, TfmProject &)) {
        return [print](TSmetaDocument &smeta) {
            if (TfmProject *window = ProjectWindowOf(smeta))
                print(smeta, *window);
        };
    };
    TProjectSeam &seam = ProjectSeam();
    seam.PrintSMR = bind(PrinDocSMROn);
    seam.PrintExpertiza = bind(PrinDocExpertizaOn);
    seam.PrintAuto = bind(PrinDocAutoOn);
    // The project manager's folder summary goes to the same report window.
    // It is offered only where there is a report window: gathering a folder
    // for a report that cannot be shown is work lost.
    seam.CanPrintFolder = [] { return bool(EditorSeam().ShowReport); };
    seam.PrintFolder = [](QWidget *owner, TFolder &folder) {
        if (!EditorSeam().ShowReport)
            return;
        TReportRequest request;
        request.Model = TReportModel::PrintFolder;
        request.TypeDoc = pdFolder;
        request.Folder = &folder;
        EditorSeam().ShowReport(owner, request);
    };
}

// --- The window's print operations.

void TfmProject::PreviewDlg(int typeDoc, TCollSmetaDocument &project, TSmetaDocument *smeta)
{
    const TEditorSeam &seam = EditorSeam();
    TPrintRequest request;
    request.TypeDoc = typeDoc;
    request.Method = project.get_TypeSmeta();
    request.SmetaKind = smeta ? smeta->TypeSmeta : -1;
    request.DstuType = smeta ? smeta->GetTypeDSTU() : 0;
    int subType = 0;
    // Without the chooser there is no other form to offer: the document
    // itself is printed.
    if (PrintAsksChooser(request) && seam.SelectPrintDocument)
        subType = seam.SelectPrintDocument(this, typeDoc, smeta, project.LangPrn);
    const TPrintDecision decision = DecidePrint(request, subType);
    switch (decision.Path) {
    case TPrintPath::None:
        return;
    case TPrintPath::Engine: {
        // Without the report window the document is not left unprinted:
        // the own preview shows it with its own printer (or says it has
        // none). A template that cannot be loaded is the report window's
        // to tell.
        if (!seam.ShowReport) {
            if (seam.ShowPreview)
                seam.ShowPreview(this, typeDoc, project, smeta);
            return;
        }
        ShowPrint2P(decision.Document, decision.SubType, project, smeta);
        return;
    }
    case TPrintPath::WordReport:
        if (smeta && !SmetaDocumentCategoryReport(typeDoc, project, *smeta)) {
            // A topmost information box with the text centred.
            QVMessageBox(Tr(QStringLiteral("Для печати расчета КП необходимо открыть расчет и ввести исходные данные!")),
                         ProgramName, MbTopmost | MB_ICONINFORMATION, 0, 2);
        }
        return;
    case TPrintPath::Preview:
        if (seam.ShowPreview)
            seam.ShowPreview(this, decision.Document, project, smeta);
        return;
    }
}

void TfmProject::ShowPrint2P(int typeDoc, int subType, TCollSmetaDocument &project, TSmetaDocument *smeta)
{
    const std::optional<TReportRequest> request = ReportRequestOf(typeDoc, subType, project, smeta);
    if (!request || !EditorSeam().ShowReport)
        return;
    EditorSeam().ShowReport(this, *request);
}

bool TfmProject::SmetaDocumentCategoryReport(int /*typeDoc*/, TCollSmetaDocument &project, TSmetaDocument &calc)
{
    const auto &build = EditorSeam().CategoryReport;
    if (!build || !build(this, project, calc, CategoryReportHeaders(project, calc)))
        return false;
    calc.StateDoc = 2;
    calc.ParamModify = true;
    frProjectBase->LoadProject(project.Guid, 1, calc.CodeSelf, true);
    return true;
}
