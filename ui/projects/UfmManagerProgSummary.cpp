// "Печать сводки затрат" of the project manager window: the cost summary of
// the selected folder, gathered with a progress window and printed through
// the report window.

#include "UfmManagerProg.h"

#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UFolderSummary.h"
#include "UManagerProgCommon.h"
#include "UProjectSeam.h"
#include "UfmReportPackProgress.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

void PrintDocFolderOn(QWidget *owner, TFolder &folder)
{
    if (ProjectSeam().PrintFolder)
        ProjectSeam().PrintFolder(owner, folder);
}

void TfmManagerProg::actFolderPrintSummaryExecute()
{
    const CDataFolder *selected = CurrentFolder();
    const TProjectSeam &seam = ProjectSeam();
    if (!selected || selected->CodeSelf <= 0 || !seam.PrintFolder || (seam.CanPrintFolder && !seam.CanPrintFolder()))
        return;
    const int32_t code = selected->CodeSelf;
    const QString name = CurrentFolderName();
    RunCommand(
        [&] {
            TdmData &dm = DataModule();
            const std::unique_ptr<TIBSQL> sq = dm.IBSQL_dbProjCreate();
            const std::unique_ptr<TIBSQL> sqlBase = dm.IBSQL_dbProjCreate();
            TFolder folder(code, *sq, *sqlBase, GetLanguageCodeForLangInterface(), CurUser().ps.get());
            folder.SetName(name);
            QString error;
            bool stopped = false;
            {
                const std::unique_ptr<TfmReportPackProgress> progress =
                    fmReportPackProgressDlg(this, Tr(QStringLiteral("Подготовка отчета")), QString(), 0, 0);
                stopped = folder.LoadFolder(progress.get(), error);
                // The message goes over the manager, not under the progress.
                progress->hide();
                if (stopped)
                    QVMessageBox(error, ProgramName, MB_ICONERROR);
            }
            // The rows gathered so far print, also after an error or an abort.
            PrintDocFolderOn(this, folder);
        },
        false);
}
