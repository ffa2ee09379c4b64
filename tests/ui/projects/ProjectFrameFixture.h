#pragma once
// The project structure frame on the fixture project (in memory), with the
// seams, the default project type and the estimate kinds put back after
// each test.

#include "ProjectFrameSupport.h"
#include "TestSupport.h"
#include "UDocumentsModel.h"
#include "UProjectSeam.h"
#include "UfrProjectBase.h"

#include <gtest/gtest.h>

#include <memory>

class TProjectFrameFixture : public ::testing::Test {
protected:
    TProjectFrameFixture()
    {
        PrepareProjectKinds(1);
        RegisterStandInKinds();
        FillFixtureProject(*Host.Proj);
        Frame = std::make_unique<TfrProjectBase>(Host);
        Frame->resize(1000, 600);
        Frame->LoadProject(Host.Proj->Guid, 1, QString(), true);
    }
    ~TProjectFrameFixture() override
    {
        Frame.reset();
        ProjectSeam() = TProjectSeam();
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }

    TCollSmetaDocument &Proj() { return *Host.Proj; }
    TSmetaDocument &Smeta(int i) { return *Proj().GetItem(i); }

    ScopedLanguage FLanguage{QStringLiteral("ru")};
    TFakeHost Host;
    std::unique_ptr<TfrProjectBase> Frame;
};
