#pragma once
// The project window's tests: the window with its database save and frame
// actions replaced by recorders, opened on the fixture project in memory.

#include "ProjectFrameSupport.h"
#include "UEditorSeam.h"
#include "UProjectSeam.h"
#include "UProjectTreeModel.h"
#include "UfmProject.h"
#include "UfrProjectBase.h"
#include "fmQVMessageBoxU.h"

#include <QTreeView>

// The window with the database save replaced: it records the saves and
// fails when told to; it records the frame actions and the estimate
// editors' operations instead of running them.
class TTestProjectWindow : public TfmProject {
public:
    using TfmProject::TfmProject;
    void SaveProj1() override
    {
        ++Saves;
        if (FailSave)
            throw EProjectSave(QStringLiteral("disk full"));
        for (int i = 0; i < Project()->GetCount(); ++i)
            Project()->GetItem(i)->ParamModify = false;
    }
    void RunFrameAction(const QString &frame, const QString &action) override { Ran << frame + u'.' + action; }
    void ReloadProject() override { Ran << QStringLiteral("reload"); }
    void SmetaBaseInsertVarName(const QString &name) override { Ran << QStringLiteral("insert ") + name; }
    void SmetaBaseRecalcRasc(bool all) override { Ran << QStringLiteral("recalc %1").arg(all); }
    int Saves = 0;
    bool FailSave = false;
    QStringList Ran;
};

class ProjectWindow : public ::testing::Test {
protected:
    ProjectWindow()
    {
        PrepareProjectKinds(1);
        RegisterStandInKinds();
    }
    ~ProjectWindow() override
    {
        Window.reset();
        ProjectSeam() = TProjectSeam();
        EditorSeam() = TEditorSeam();
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }
    // Opens the fixture project, with the estimate of that index (-1: none).
    void Open(int smetaIndex = -1, const QString &name = QStringLiteral("Проект"))
    {
        auto proj = std::make_unique<TCollSmetaDocument>();
        FillFixtureProject(*proj);
        proj->Name = name;
        proj->NumInBase = 17;
        const QString guid = smetaIndex >= 0 ? proj->GetItem(smetaIndex)->CodeSelf : QString();
        Window = std::make_unique<TTestProjectWindow>(std::move(proj), guid);
        Window->resize(1000, 700);
        Window->show();
    }
    TCollSmetaDocument &Proj() { return *Window->Project(); }
    TSmetaDocument *Focused()
    {
        const QModelIndex index = Window->Frame()->Tree()->currentIndex();
        return Window->Frame()->TreeModel()->SmetaAt(index);
    }

    std::unique_ptr<TTestProjectWindow> Window;
};
