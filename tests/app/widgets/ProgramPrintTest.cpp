// Printing from a project window of the program as its start-up binds it:
// an estimate of a ДБН project reaches the own preview on the system's
// printer, and a document type without a printed form says so there.

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "UBorvinaProgram.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassTypeAndConst.h"
#include "UEditorSeam.h"
#include "UPrintProject.h"
#include "UProjectSeam.h"
#include "UfmProject.h"
#include "unPreview.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// What the preview showed when it came up.
struct TSeenPreview {
    bool Opened = false;
    QWidget *Owner = nullptr;
    int Type = -1;
    TCollSmetaDocument *Proj = nullptr;
    TSmetaDocument *Doc = nullptr;
    int Pages = 0;
    bool SaysNoPrinter = false;
};

class ProgramPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The links bind the project window's seams as the program does.
        Links = BorvinaMainFormLinks();
        auto proj = std::make_unique<TCollSmetaDocument>();
        proj->set_TypeSmeta(0);
        proj->Name = QStringLiteral("Школа");
        Smeta2P = proj->Add(proj->CreateSmeta(tdBase));
        Smeta2P->Num = QStringLiteral("2-1");
        Observe = proj->Add(proj->CreateSmeta(tdObserve));
        Window = std::make_unique<TfmProject>(std::move(proj), QString());
        Window->resize(900, 600);
        Window->show();
        ProcessEvents();
    }
    void TearDown() override
    {
        Window.reset();
        EditorSeam() = TEditorSeam();
        ProjectSeam() = TProjectSeam();
    }
    // Prints the node from the window and closes the preview it opens.
    TSeenPreview Print(ISmeta *node)
    {
        TSeenPreview seen;
        WithModal([&] { PrintDocOn(node, *Window); },
                  [&](QWidget *dialog) {
                      auto *preview = dynamic_cast<TfmPreview *>(dialog);
                      if (!preview) {
                          ADD_FAILURE() << "not the preview: " << dialog->metaObject()->className();
                          dialog->close();
                          return;
                      }
                      seen.Opened = true;
                      seen.Owner = preview->parentWidget();
                      seen.Type = preview->TipDocumenta();
                      seen.Proj = preview->CurProj();
                      seen.Doc = preview->CurDoc();
                      seen.Pages = preview->MyPages().CountPages + 1;
                      auto *none = preview->findChild<QLabel *>(QStringLiteral("lblNoPrinter"));
                      seen.SaysNoPrinter = none && none->isVisible();
                      preview->close();
                  });
        return seen;
    }

    ScopedLanguage Language{QStringLiteral("ru")};
    TMainFormLinks Links;
    std::unique_ptr<TfmProject> Window;
    TSmetaDocument *Smeta2P = nullptr;
    TSmetaDocument *Observe = nullptr;
};

TEST_F(ProgramPrint, AnEstimateOfADbnProjectOpensTheOwnPreview)
{
    ASSERT_TRUE(EditorSeam().ShowPreview);
    const TSeenPreview seen = Print(Smeta2P);
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.Owner, Window.get());
    EXPECT_EQ(seen.Type, 1);
    EXPECT_EQ(seen.Proj, Window->Project());
    EXPECT_EQ(seen.Doc, Smeta2P);
    EXPECT_GE(seen.Pages, 1);
    EXPECT_FALSE(seen.SaysNoPrinter) << "form 2-П has its printer";
}

TEST_F(ProgramPrint, ADocumentTypeWithoutAPrintedFormSaysSoInThePreview)
{
    ASSERT_EQ(PreviewPrinterOf(6), nullptr) << "inspection has no printer routine yet";
    const TSeenPreview seen = Print(Observe);
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.Type, 6);
    EXPECT_EQ(seen.Doc, Observe);
    EXPECT_TRUE(seen.SaysNoPrinter);
}

} // namespace
