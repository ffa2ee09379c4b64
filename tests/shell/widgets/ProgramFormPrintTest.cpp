// "Печать документа" of the project window as the program binds it: the
// summary, an estimate by labour, an estimate from construction cost and an
// expertise calculation of a project by a ДСТУ method print, in each form
// the chooser offers, through the report window with the shipped template,
// no longer through the own preview. With BORVINA_FORM_PDF_DIR set, each
// window's pages are written there as a PDF too (pictures of the forms).

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "UBorvinaProgram.h"
#include "UClassIspol.h"
#include "UClassRascenkaManual.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaManual.h"
#include "UClassTypeAndConst.h"
#include "UEditorSeam.h"
#include "UPrintProject.h"
#include "UProjectSeam.h"
#include "RepExport.h"
#include "RepReport.h"
#include "UFReportCore.h"
#include "UfmFReport.h"
#include "UfmProject.h"
#include "UReportRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What the report window showed.
struct TSeenFormReport {
    bool Opened = false;
    QString Template;
    int Pages = 0;
    qint64 PdfSize = 0;
};

class ProgramFormPrint : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        Links = BorvinaMainFormLinks();
        // The templates as the sources keep them.
        SavedFolder = ReportProgramFolderOverride();
        ReportProgramFolderOverride() = QStringLiteral(BORVINA_DATA_DIR);
        auto proj = std::make_unique<TCollSmetaDocument>();
        proj->set_TypeSmeta(GetParam());
        proj->Name = QStringLiteral("Школа");
        proj->Num = QStringLiteral("17");
        proj->NameStrojka = QStringLiteral("Школа на 300 місць");
        proj->NamePodryad = QStringLiteral("ТОВ Проект");
        proj->NameZakaz = QStringLiteral("Міська рада");
        Manual = static_cast<TSmetaDocumentManual *>(proj->Add(proj->CreateSmeta(tdManual)));
        Manual->Num = QStringLiteral("3-1");
        Manual->NameStrojka = QStringLiteral("Обстеження будівлі");
        Manual->FTypeCalc3P = 1;
        auto line = std::make_unique<TRascenkaManual>(0);
        line->Num = QStringLiteral("1");
        line->Name = QStringLiteral("Обстеження конструкцій");
        TRascenkaManual &work = *line;
        Manual->Rasc->Add(std::move(line));
        auto isp = work.CollIsp->CreateIspol();
        isp->Dolgnost = QStringLiteral("Інженер");
        isp->KolDays = 5;
        isp->ZP1 = 800;
        work.CollIsp->Add(std::move(isp));
        Smr = proj->Add(proj->CreateSmeta(tdSMR));
        Smr->Num = QStringLiteral("4-1");
        Expertiza = proj->Add(proj->CreateSmeta(tdExpertiza));
        Expertiza->Num = QStringLiteral("5-1");
        Window = std::make_unique<TfmProject>(std::move(proj), QString());
        Window->resize(900, 600);
        Window->show();
        ProcessEvents();
    }
    void TearDown() override
    {
        Window.reset();
        ReportProgramFolderOverride() = SavedFolder;
        EditorSeam() = TEditorSeam();
        ProjectSeam() = TProjectSeam();
    }
    // Reads what the report window shows and closes it.
    std::function<void(QWidget *)> Look(TSeenFormReport &seen, const QString &picture)
    {
        return [this, &seen, picture](QWidget *dialog) {
            auto *report = dynamic_cast<TfmFReport *>(dialog);
            if (!report) {
                ADD_FAILURE() << "not the report window: " << dialog->metaObject()->className();
                dialog->close();
                return;
            }
            seen.Opened = true;
            seen.Template = QFileInfo(report->Report1().FileName).fileName();
            TPreparedPages &pages = report->Report1().PreparedPages();
            seen.Pages = pages.Count();
            QString error;
            const QString pdf = Pdfs.filePath(picture + QStringLiteral(".pdf"));
            if (ExportPdf(pages, pdf, TPdfOptions(), error))
                seen.PdfSize = QFileInfo(pdf).size();
            else
                ADD_FAILURE() << error.toStdString();
            const QString keep = qEnvironmentVariable("BORVINA_FORM_PDF_DIR");
            if (!keep.isEmpty()) {
                QDir().mkpath(keep);
                QFile::remove(QDir(keep).filePath(picture + QStringLiteral(".pdf")));
                QFile::copy(pdf, QDir(keep).filePath(picture + QStringLiteral(".pdf")));
            }
            report->close();
        };
    }
    // Prints the node with the chooser's form `option` and closes the
    // window that opens.
    TSeenFormReport Print(ISmeta *node, const char *option, const QString &picture)
    {
        TSeenFormReport seen;
        const std::function<void(QWidget *)> look = Look(seen, picture);
        WithModal([&] { PrintDocOn(node, *Window); },
                  [&](QWidget *dialog) {
                      if (dialog->objectName() != QLatin1String("fmSelectPrintDocument")) {
                          ADD_FAILURE() << "the chooser did not come first";
                          look(dialog);
                          return;
                      }
                      auto *button = FindByName<QRadioButton>(dialog, QString::fromLatin1(option));
                      if (!button || !button->isVisibleTo(dialog)) {
                          ADD_FAILURE() << "the chooser does not offer " << option;
                          dialog->close();
                          return;
                      }
                      button->setChecked(true);
                      WhenNextModalShows(dialog, look);
                      FindByName<QPushButton>(dialog, QStringLiteral("btOk"))->click();
                  });
        return seen;
    }

    ScopedLanguage Language{QStringLiteral("uk")};
    TMainFormLinks Links;
    std::unique_ptr<TfmProject> Window;
    TSmetaDocumentManual *Manual = nullptr;
    TSmetaDocument *Smr = nullptr;
    TSmetaDocument *Expertiza = nullptr;
    QTemporaryDir Pdfs;
    QString SavedFolder;
};

// Every form the chooser offers for the summary, the estimate by labour
// (calculated from the averaged indicator), the estimate from construction
// cost and the expertise, and the template it prints with: by the ДСТУ of
// 2013 (method 1) and by the guidance 281 (method 5).
TEST_P(ProgramFormPrint, EachFormPrintsThroughTheReportWindowWithItsTemplate)
{
    const int method = GetParam();
    const bool guidance = method == 5;
    const struct {
        ISmeta *node;
        const char *option;
        QString expected;
        const char *picture;
    } cases[] = {
        {Window->Project(), "rbtnCurrentDoc", guidance ? "00_01.rep" : "00.rep", "summary"},
        {Window->Project(), "rbtnObmer", guidance ? "00_02.rep" : "00.rep", "summary-67"},
        {Manual, "rbtnCurrentDoc", guidance ? "02_01.rep" : "02.rep", "labour"},
        {Manual, "rbtnDogPrice", guidance ? "02_01.rep" : "02.rep", "labour-contract-price"},
        {Manual, "rbtn3POP", guidance ? "02_01.rep" : "02.rep", "labour-simplified"},
        {Manual, "rbtnObmer", guidance ? "02_02.rep" : "02.rep", "labour-67"},
        {Smr, "btDoc2PForSMR", guidance ? "03_01.rep" : "03.rep", "construction-cost"},
        {Smr, "rbtnDogPrice", guidance ? "03_01.rep" : "03.rep", "construction-cost-contract-price"},
        {Expertiza, "rbtnCurrentDoc", "08.rep", "expertise"},
        {Expertiza, "rbtnDogPrice", "08.rep", "expertise-contract-price"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture);
        const TSeenFormReport seen = Print(c.node, c.option, QStringLiteral("method%1-%2").arg(method).arg(QLatin1String(c.picture)));
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(seen.Template, c.expected);
        EXPECT_GE(seen.Pages, 1);
        EXPECT_GT(seen.PdfSize, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, ProgramFormPrint, ::testing::Values(1, 5));

using ProgramDbnFormPrint = ProgramFormPrint;

// Batch printing prints the estimate by labour and the expertise of a ДБН
// project with their models and the ДБН templates, in the columns of the
// own forms; the report window loads them as it does for a batch.
TEST_P(ProgramDbnFormPrint, TheDbnTemplatesOfBatchPrintingLoad)
{
    for (const auto &[smeta, model, type, expected, picture] :
         {std::tuple{static_cast<TSmetaDocument *>(Manual), TReportModel::Print3P, 2, "02_DBN.rep", "dbn-labour"},
          std::tuple{Expertiza, TReportModel::PrintExp, 8, "08_DBN.rep", "dbn-expertise"}}) {
        SCOPED_TRACE(picture);
        Window->Project()->CalcDocument(smeta, nullptr, false);
        TReportRequest request;
        request.Model = model;
        request.TypeDoc = type;
        request.Dbn = true;
        request.Project = Window->Project();
        request.Smeta = smeta;
        TSeenFormReport seen;
        WithModal([&] { ShowReportRequest(Window.get(), request); }, Look(seen, QString::fromLatin1(picture)));
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(seen.Template, QString::fromLatin1(expected));
        EXPECT_GE(seen.Pages, 1);
        EXPECT_GT(seen.PdfSize, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Dbn, ProgramDbnFormPrint, ::testing::Values(0));

} // namespace
