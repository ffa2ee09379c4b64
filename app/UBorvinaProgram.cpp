#include "UBorvinaProgram.h"

#include "UClassSmetaStadii.h"
#include "UClassUserParams.h"
#include "UCostModel.h"
#include "UDocumentsModel.h"
#include "UMainForm.h"
#include "UfmClassFactorsObserve.h"
#include "UfmClassSmetaStadii.h"

TProgramParts BorvinaProgramParts()
{
    TProgramParts parts;
    // What the model asks of the program's windows and of the logged-in
    // user, bound once before the main window exists.
    parts.BindModel = [] {
        DefaultProjectType = [] { return static_cast<int32_t>(CurUser().TypeSmetaDefault); };
        InstallRatesDialogs();
        ShowSmetaStadiiDialog = [](TNaborCollSmetaStadii &stadii, int lang) { ExecSmetaStadiiDialog(stadii, lang); };
        InitCostModel();
        InitDocumentsModel();
    };
    parts.CreateMainWindow = [](std::unique_ptr<TSharedMem> instanceMark) -> std::unique_ptr<QWidget> {
        return std::make_unique<TMainForm>(TMainFormLinks{}, std::move(instanceMark));
    };
    return parts;
}
