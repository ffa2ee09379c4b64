#include "UBorvinaProgram.h"

#include "UClassSmetaStadii.h"
#include "UClassUserParams.h"
#include "UCostModel.h"
#include "UDocumentsModel.h"
#include "UMainForm.h"
#include "UNormBaseHost.h"
#include "UfmEditDB.h"
#include "UfmClassFactorsObserve.h"
#include "UfmClassSmetaStadii.h"

namespace {

// The normative base window reaches the main window through this.
class TMainFormNormBaseHost : public INormBaseHost {
public:
    void SetStatusString(const QString &text) override
    {
        if (MainForm)
            MainForm->SetStatusString(text);
    }
    void SetProgressRz(int maximum) override
    {
        if (MainForm)
            MainForm->SetProgressRz(maximum);
    }
    void MakeProgressStepRZ() override
    {
        if (MainForm)
            MainForm->MakeProgressStepRZ();
    }
    void SetLangNormBase(int lang) override
    {
        if (MainForm)
            MainForm->SetLangNormBase(lang);
    }
    void LoadFavoritesSborniki(const QStringList &favorites) override
    {
        if (MainForm)
            MainForm->LoadFavoritesSborniki(favorites);
    }
    void LoadProjectsForCopy(QMenu *menu, bool withPrefix) override
    {
        if (MainForm)
            MainForm->LoadProjectsForCopy(menu, withPrefix);
    }
};

} // namespace

TMainFormLinks BorvinaMainFormLinks()
{
    static TMainFormNormBaseHost host;
    NormBaseHost = &host;
    TMainFormLinks links;
    links.CreateNormBaseWindow = [](const QString &code) -> TMDIChild * { return CreateNormBaseWindow(code); };
    return links;
}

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
        return std::make_unique<TMainForm>(BorvinaMainFormLinks(), std::move(instanceMark));
    };
    return parts;
}
