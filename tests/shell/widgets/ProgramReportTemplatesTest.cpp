// The shipped report templates in the program: printing an estimate by
// price collections of a ДСТУ project, in each form the chooser offers, and
// an estimate from construction cost of a ДБН project, in each of its
// forms, opens the report window with the form's template (no longer the
// own preview), and the window's pages are a document.
//
// BORVINA_TEMPLATE_PDF_DIR keeps a PDF of each window's pages there.

#include "GuiTestSupport.h"
#include "RepExport.h"
#include "RepReport.h"
#include "TestSupport.h"
#include "UBorvinaProgram.h"
#include "UClassRascenkaParent.h"
#include "UClassRascenkaRazdel.h"
#include "UClassCollRascenkaParent.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassTypeAndConst.h"
#include "UEditorSeam.h"
#include "UFReportCore.h"
#include "UPrintDispatch.h"
#include "UPrintProject.h"
#include "UProjectSeam.h"
#include "UfmFReport.h"
#include "UfmProject.h"
#include "UfmSelectPrintDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What the report window showed.
struct TSeenReport {
    QString Template;
    int Pages = 0;
    QString Pdf;
};

class ProgramReportTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        Links = BorvinaMainFormLinks();
        SavedFolder = ReportProgramFolderOverride();
        ReportProgramFolderOverride() = QStringLiteral(BORVINA_DATA_DIR);
    }
    void TearDown() override
    {
        Window.reset();
        ReportProgramFolderOverride() = SavedFolder;
        EditorSeam() = TEditorSeam();
        ProjectSeam() = TProjectSeam();
    }
    // A project of the method in its window with one estimate of the kind.
    TSmetaDocument *OpenProject(int method, int kind, const QString &name)
    {
        auto proj = std::make_unique<TCollSmetaDocument>();
        proj->set_TypeSmeta(method);
        proj->Name = name;
        proj->NamePodryad = QStringLiteral("ТОВ Проектний інститут");
        proj->NameZakaz = QStringLiteral("Міська рада");
        TSmetaDocument *smeta = proj->Add(proj->CreateSmeta(kind));
        smeta->Num = QStringLiteral("%1-1").arg(kind == tdSMR ? 3 : kind == tdBase ? 2 : kind);
        smeta->set_NameStrojka(name);
        Window = std::make_unique<TfmProject>(std::move(proj), QString());
        Window->resize(900, 600);
        Window->show();
        ProcessEvents();
        return smeta;
    }
    // Prints the estimate in the chooser's form and closes the report
    // window it opens.
    TSeenReport Print(TSmetaDocument *smeta, int choice, const QString &label)
    {
        TSeenReport seen;
        const auto look = [&](QWidget *dialog) {
            auto *window = dynamic_cast<TfmFReport *>(dialog);
            if (!window) {
                ADD_FAILURE() << label.toStdString() << ": not the report window but "
                              << dialog->metaObject()->className();
                dialog->close();
                return;
            }
            seen.Template = QFileInfo(window->Report1().FileName).fileName();
            seen.Pages = window->Report1().PreparedPages().Count();
            const QString keep = qEnvironmentVariable("BORVINA_TEMPLATE_PDF_DIR");
            seen.Pdf = QDir(keep.isEmpty() ? Dir.path() : keep).filePath(label + QStringLiteral(".pdf"));
            QString error;
            EXPECT_TRUE(ExportPdf(window->Report1().PreparedPages(), seen.Pdf, TPdfOptions{}, error))
                << error.toStdString();
            window->close();
        };
        WithModal([&] { PrintDocOn(smeta, *Window); },
                  [&](QWidget *dialog) {
                      auto *chooser = dynamic_cast<TfmSelectPrintDocument *>(dialog);
                      if (!chooser) {
                          look(dialog);
                          return;
                      }
                      chooser->Button(choice)->setChecked(true);
                      WhenNextModalShows(dialog, look, 15000);
                      FindByName<QPushButton>(dialog, QStringLiteral("btOk"))->click();
                  },
                  15000);
        return seen;
    }
    // The forms the chooser offers for the estimate.
    QList<int> Offered(TSmetaDocument *smeta)
    {
        TfmSelectPrintDocument chooser(Window.get(), smeta->TypeSmeta == tdSMR ? pdSMR : pd2P, smeta, 0);
        QList<int> forms;
        for (int choice = pfCurrentDoc; choice <= pfObmer; ++choice)
            if (chooser.Button(choice) && !chooser.Button(choice)->isHidden())
                forms << choice;
        return forms;
    }

    ScopedLanguage Language{QStringLiteral("uk")};
    TMainFormLinks Links;
    QString SavedFolder;
    QTemporaryDir Dir;
    std::unique_ptr<TfmProject> Window;
};

TEST_F(ProgramReportTemplates, EveryFormOfADstuEstimateByPriceCollectionsPrintsThroughItsTemplate)
{
    TSmetaDocument *smeta = OpenProject(1, tdBase, QStringLiteral("Школа на 600 місць"));
    auto section = std::make_unique<TRascenkaRazdel>(nullptr);
    section->NameUser = QStringLiteral("Розділ 1. Проектні роботи");
    static_cast<TSmetaDocumentBase *>(smeta)->Rasc->Add(std::move(section));
    const QMap<int, QString> templates{{pfCurrentDoc, "01.rep"}, {pfDogPrice, "01.rep"}, {pfProverka, "90.rep"},
                                       {pf2P3Na, "91.rep"},      {pf3POP, "91.rep"},     {pfObmer, "91_01.rep"}};
    // An estimate of design works offers form 3-На and its variants, one of
    // survey works the checking form.
    const struct {
        int kind;
        QList<int> forms;
    } cases[] = {
        {0, {pfCurrentDoc, pfDogPrice, pf2P3Na, pf3POP, pfObmer}},
        {1, {pfCurrentDoc, pfDogPrice, pfProverka}},
    };
    for (const auto &c : cases) {
        static_cast<TSmetaDocumentBase *>(smeta)->FSmetaKind = c.kind;
        EXPECT_EQ(Offered(smeta), c.forms) << "kind " << c.kind;
        for (int choice : Offered(smeta)) {
            const QString label = QStringLiteral("dstu-kind%1-form%2").arg(c.kind).arg(choice);
            const TSeenReport seen = Print(smeta, choice, label);
            EXPECT_EQ(seen.Template, templates.value(choice)) << label.toStdString();
            EXPECT_GE(seen.Pages, 1) << label.toStdString();
        }
    }
}

TEST_F(ProgramReportTemplates, EveryFormOfADbnEstimateFromConstructionCostPrintsThroughItsTemplate)
{
    TSmetaDocument *smeta = OpenProject(0, tdSMR, QStringLiteral("Школа на 600 місць"));
    const QList<int> offered = Offered(smeta);
    EXPECT_FALSE(offered.isEmpty());
    for (int choice : offered) {
        const QString label = QStringLiteral("dbn-smr-form%1").arg(choice);
        const TSeenReport seen = Print(smeta, choice, label);
        EXPECT_EQ(seen.Template, QStringLiteral("03_DBN.rep")) << label.toStdString();
        EXPECT_GE(seen.Pages, 1) << label.toStdString();
    }
}

// The inspection and automation estimates and the road-safety audit of a
// ДСТУ project print through their own templates, each a document with its
// title.
TEST_F(ProgramReportTemplates, InspectionAutomationAndAuditOfADstuProjectPrintThroughTheirTemplates)
{
    const struct {
        int kind;
        const char *file;
    } cases[] = {{tdObserve, "06.rep"}, {tdASUTP, "07.rep"}, {tdAuto, "12.rep"}};
    for (const auto &c : cases) {
        TSmetaDocument *smeta = OpenProject(3, c.kind, QStringLiteral("Міст через річку"));
        const QString label = QStringLiteral("dstu-kind%1").arg(c.kind);
        const TSeenReport seen = Print(smeta, pfCurrentDoc, label);
        EXPECT_EQ(seen.Template, QString::fromLatin1(c.file)) << label.toStdString();
        ASSERT_GE(seen.Pages, 1) << label.toStdString();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {seen.Pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        const QString number = QStringLiteral("%1-1").arg(c.kind);
        EXPECT_TRUE(printed.contains(QStringLiteral("№ ") + number))
            << label.toStdString() << ": " << printed.left(300).toStdString();
    }
}

} // namespace
