// The project window on the test projects database: opening a stored
// project, the main window reusing the window of an open project with one
// backup, and saving with the status text and the progress cleared also
// when the save fails.

#include "ProjectFrameSupport.h"
#include "ProjectsTestSupport.h"
#include "UClassUserParams.h"
#include "UEditorSeam.h"
#include "UMDICommands.h"
#include "UMainForm.h"
#include "UfmProject.h"
#include "UfrProjectBase.h"

#include <QMdiArea>
#include <QTemporaryDir>

namespace {

// Runs the real TfmProject against the test projects database. The constructor stores a project of
// three estimates under Guid, and Open() loads it back through the same Guid. Two EditorSeam hooks
// append what the window reports to Status and Progress, so a test compares the whole sequence of
// texts and not just the last state. Saving goes through DispatchMDICommand with tag 1012, the
// path a menu command takes.
class ProjectWindowDb : public ProjectsDbTest {
protected:
    ProjectWindowDb()
    {
        PrepareProjectKinds(1);
        InsertProjectsRow(dm.DBProj, Guid);
        MakeProject(Guid, 3, 6)->SaveToBase(dm.DBProj);
        EditorSeam().StatusText = [this](const QString &text) { Status << text; };
        EditorSeam().Progress = [this](const QString &text, int count, int position) {
            Progress << QStringLiteral("%1|%2|%3").arg(text).arg(count).arg(position);
        };
    }
    ~ProjectWindowDb() override
    {
        // The window goes first, while the hooks and the project kinds it works with are still
        // set. The hooks capture this, so they are replaced before the recording lists are
        // destroyed.
        Window.reset();
        EditorSeam() = TEditorSeam();
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }
    void Open()
    {
        Window = std::make_unique<TfmProject>(Guid, QString());
        Window->resize(1000, 700);
        Window->show();
    }

    // Initialised before the constructor body runs, which already needs it for the projects row
    // and for the stored project.
    const QString Guid = GetNewId();
    std::unique_ptr<TfmProject> Window;
    QStringList Status;
    QStringList Progress;
};

TEST_F(ProjectWindowDb, OpensTheStoredProjectOnTheStructurePage)
{
    Open();
    ASSERT_NE(Window->Project(), nullptr);
    EXPECT_EQ(Window->Project()->GetCount(), 3);
    EXPECT_EQ(Window->ActivePage(), pgStructure);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("1 - Проєкт для збереження"));
    EXPECT_FALSE(Window->Modified());
}

TEST_F(ProjectWindowDb, SavingShowsItsStatusAndClearsItWhateverTheOutcome)
{
    Open();
    Window->Frame()->SetParamModify();
    DispatchMDICommand(*Window, 1012);
    EXPECT_FALSE(Window->Modified());
    EXPECT_EQ(Status, (QStringList{QStringLiteral("Сохранение проекта"), QString()}));
    ASSERT_FALSE(Progress.isEmpty());
    // In the recorder's format this is an empty text with count 0 and position 0.
    EXPECT_EQ(Progress.last(), QStringLiteral("|0|0"));

    // A refused write: the message, the marks kept, the status cleared.
    Exec(QStringLiteral("create exception doc_refused 'refused'"));
    Exec(QStringLiteral("create trigger doc_refuse for documents before insert or update as begin "
                        "exception doc_refused; end"));
    Status.clear();
    Progress.clear();
    // Gives the save a changed estimate to write, so that it reaches the trigger on documents.
    Window->Project()->GetItem(0)->ParamModify = true;
    Window->Project()->GetItem(0)->StateDoc = 2;
    Window->Frame()->SetParamModify();
    AnswerEach({IDOK}, [&] { DispatchMDICommand(*Window, 1012); });
    EXPECT_TRUE(Window->Modified());
    EXPECT_EQ(Status, (QStringList{QStringLiteral("Сохранение проекта"), QString()}));
    ASSERT_FALSE(Progress.isEmpty());
    EXPECT_EQ(Progress.last(), QStringLiteral("|0|0"));
    Exec(QStringLiteral("drop trigger doc_refuse"));
}

TEST_F(ProjectWindowDb, OpeningAnOpenProjectShowsItsWindowWithoutASecondBackup)
{
    QTemporaryDir reserve;
    const QString saved = CurUser().FolderRezerv;
    // Keeps whatever the windows write to the reserve folder inside a temporary directory until
    // the old path is put back below.
    CurUser().FolderRezerv = reserve.path();
    QStringList backups;
    TMainFormLinks links;
    links.CreateProjectWindow = [](const QString &projectGuid, const QString &smetaGuid) -> TMDIChild * {
        return new TfmProject(projectGuid, smetaGuid);
    };
    links.SaveProjectToArhive = [&](const QString &projectGuid, const QString &) { backups << projectGuid; };
    {
        // The form lives in its own block so that it is gone before the reserve folder is
        // restored.
        TMainForm form(std::move(links));
        form.SetRunInitOnShow(false);
        form.show();
        form.OpenProject(Guid);
        form.OpenProject(Guid);
        EXPECT_EQ(form.MDIClient()->subWindowList().size(), 1);
        // One entry after two calls: the second OpenProject neither made a subwindow nor asked for
        // a backup.
        EXPECT_EQ(backups, QStringList{Guid});
        form.MDIClient()->closeAllSubWindows();
    }
    CurUser().FolderRezerv = saved;
}

} // namespace
