// The project window's default coefficients of lines sent from the
// normative base (SetKoeffDef), read from KOEFF of the test normative
// database for the project's method, applied to the lines a paste places.

#include "ProjectFrameSupport.h"
#include "ProjectsTestSupport.h"
#include "SmetaBaseViewFake.h"
#include "UClassIBRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassRascenkaBase.h"
#include "UCopyRasc.h"
#include "UKoeffBase.h"
#include "UQVClipboard.h"
#include "USmetaBasePaste.h"
#include "UfmProject.h"

namespace {

class ProjectWindowKoeffDef : public ProjectsDbTest {
protected:
    ProjectWindowKoeffDef()
    {
        PrepareProjectKinds(1);
        RegisterStandInKinds();
        dm.DB.SetDatabaseName(Dbs.Normative());
        dm.DB.SetAccount(DefaultIBAccount());
        dm.DB.Open();
        ExecCommit(dm.DB, QStringLiteral("delete from KOEFF"));
        ClipBoardSP().Clear();
    }
    ~ProjectWindowKoeffDef() override
    {
        Window.reset();
        ClipBoardSP().Clear();
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }
    void AddKoeff(const QString &code, int kind, const QString &listSb)
    {
        TKoefficent k;
        k.Code = code;
        k.Name[0] = code;
        k.BaseKind = kind;
        k.ListSb = listSb;
        TIBSQL q(dm.DB);
        SaveKoeffToBase(q, k, true, false);
        q.Transaction().CommitRetaining();
    }
    static QStringList Codes(TRascenkaParent &line)
    {
        QStringList out;
        for (int i = 0; i < line.get_Koefs()->GetCount(); ++i)
            out << line.get_Koefs()->GetItem(i)->Code;
        return out;
    }

    std::unique_ptr<TfmProject> Window;
};

TEST_F(ProjectWindowKoeffDef, PastedLinesTakeTheDefaultCoefficientsOfTheProjectsMethod)
{
    AddKoeff(QStringLiteral("ALL"), 0, QStringLiteral("00П1*"));
    AddKoeff(QStringLiteral("M300"), 300, QStringLiteral("00П1*"));
    AddKoeff(QStringLiteral("M310"), 310, QStringLiteral("00П1*"));
    AddKoeff(QStringLiteral("OTHER"), 0, QStringLiteral("00К2*"));
    auto proj = std::make_unique<TCollSmetaDocument>();
    FillFixtureProject(*proj);
    ASSERT_EQ(proj->get_TypeSmeta(), 1);
    TFakeSmetaView view;
    view.Estimate = static_cast<TSmetaDocumentBase *>(proj->GetItem(0));
    Window = std::make_unique<TfmProject>(std::move(proj), QString());

    // A standard rate and an inspection rate sent from the normative base.
    for (const char *code : {"П1-12-3", "ГНЧ1-1-1"}) {
        TIBRascenkaUa r;
        r.setObosnov(QString::fromUtf8(code));
        r.SetName(0, QStringLiteral("Имя"));
        ASSERT_TRUE(CopyPlusRascToClipboard(ClipBoardSP(), r, QString(), 0));
    }
    ASSERT_TRUE(PasteSmetaBase(view, ClipBoardSP(), false,
                               [this](TRascenkaParent &line) { Window->SetKoeffDef(line); }));
    TCollRascenkaParent &lines = *view.Estimate->Rasc;
    ASSERT_EQ(lines.Count(), 2);
    // Method 1 takes kind 310; the inspection line takes none.
    EXPECT_EQ(Codes(*lines.GetItem(0)), QStringList({"ALL", "M310"}));
    EXPECT_TRUE(Codes(*lines.GetItem(1)).isEmpty());

    // Without the normative database a line keeps what it has.
    dm.DB.Close();
    TRascenkaBase line(tpBase);
    line.SetObosnov(QStringLiteral("П1-12-3"));
    Window->SetKoeffDef(line);
    EXPECT_TRUE(Codes(line).isEmpty());
}

} // namespace
