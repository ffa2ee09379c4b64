// Printing from the preview on a machine without a printer: the print
// dialog offers a PDF file ("<project>-<form>.pdf" in the documents folder)
// and the document goes there. Each printer of the program prints a small
// project whose totals come from its own recalculation; the PDF, read back
// with pdftotext, holds the recalculated total.

#include "PdfPages.h"
#include "TestSupport.h"
#include "UClassCollRascenkaParent.h"
#include "UClassIspol.h"
#include "UClassPrint.h"
#include "UClassRascenkaBase.h"
#include "UClassRascenkaManual.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaExpertiza.h"
#include "UClassSmetaManual.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"
#include "UfmPrint.h"
#include "Util.h"
#include "unPreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the two dialogs of a print: the program's own (all pages, one
// copy) and the system's print dialog, accepted with the file it proposes.
class TPrintAnswers {
public:
    TPrintAnswers()
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (auto *system = qobject_cast<QPrintDialog *>(modal)) {
                SystemDialog = true;
                File = system->printer()->outputFileName();
                system->accept();
            } else if (auto *print = modal->findChild<QPushButton *>(QStringLiteral("btnPrint"))) {
                print->click();
            } else {
                Unexpected << modal->windowTitle();
                modal->close();
            }
        });
        FTimer.start();
    }
    bool SystemDialog = false;
    QString File;
    QStringList Unexpected;

private:
    QTimer FTimer;
};

QString Money(double value) { return FormatFloat(QStringLiteral("#,##0.00"), value); }

class PreviewPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            GTEST_SKIP() << "this machine has a printer; the test is for one without";
        Proj.Name = QStringLiteral("Школа");
        Proj.FDigCount = 2;
        Proj.FTypeSmeta = 0;
    }

    // Prints the document through the preview's "Друк" on the system's
    // printer; the text of the PDF it wrote.
    QString PrintToPdf(int type, TSmetaDocument *doc)
    {
        TfmPreview form(nullptr, type, &Proj, doc, nullptr, SystemPreviewPrinter());
        form.UpdateShow();
        form.show();
        const QString expected = form.DefaultPdfFile();
        EXPECT_TRUE(expected.startsWith(Home.path())) << expected.toStdString();
        EXPECT_TRUE(expected.endsWith(QStringLiteral(".pdf")));
        QFile::remove(expected);
        TPrintAnswers answers;
        form.findChild<QToolButton *>(QStringLiteral("ToolButton4"))->click();
        EXPECT_TRUE(answers.SystemDialog) << "the print dialog offers the file";
        EXPECT_EQ(answers.File, expected);
        EXPECT_TRUE(answers.Unexpected.isEmpty()) << answers.Unexpected.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(QFile::exists(expected)) << expected.toStdString();
        return PdfPageTexts(expected).join(QLatin1Char('\n'));
    }

    QTemporaryDir Home;
    ScopedEnv HomeEnv{"HOME", Home.path()};
    ScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.filePath(QStringLiteral(".config"))};
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    ScopedLanguage Russian{QStringLiteral("ru")};
    TCollSmetaDocument Proj;
};

// The total as the form prints it: with or without the thousands' blank.
bool HoldsAmount(const QString &text, double value)
{
    const QString grouped = Money(value);
    QString plain = grouped;
    plain.remove(QLatin1Char(' '));
    QString flat = text;
    flat.replace(QChar(0xA0), QLatin1Char(' '));
    return flat.contains(grouped) || flat.contains(plain);
}

TEST_F(PreviewPdf, EveryPrinterPrintsItsRecalculatedTotalToAPdfFile)
{
    // Form 2-П: a rate of 1 234,56 + 2 * 100 for 3 units.
    auto base = std::make_unique<TSmetaDocumentBase>(&Proj);
    base->Num = QStringLiteral("2-1");
    base->NameStrojka = QStringLiteral("Проектные работы");
    auto rate = std::make_unique<TRascenkaBase>(tpBase);
    rate->FObosnov = QStringLiteral("П1-1-1");
    rate->NameUser = QStringLiteral("Жилой дом");
    rate->FA = 1234.56;
    rate->FB = 100;
    rate->FObem = 3;
    rate->SetVidZatrat(vzProj);
    rate->SetDigCount(2);
    rate->FIsCalculate = true;
    base->Rasc->Add(std::move(rate));
    TSmetaDocument *form2P = Proj.Add(std::move(base));

    // Form 3-П: an engineer for 4 days at 812,50.
    auto labour = std::make_unique<TSmetaDocumentManual>(&Proj);
    labour->Num = QStringLiteral("3-1");
    labour->NameStrojka = QStringLiteral("Обмерные работы");
    auto work = std::make_unique<TRascenkaManual>(0);
    work->Num = QStringLiteral("1");
    work->Name = QStringLiteral("Обмеры здания");
    auto engineer = work->CollIsp->CreateIspol();
    engineer->Dolgnost = QStringLiteral("Инженер");
    engineer->KolDays = 4;
    engineer->ZP1 = 812.5;
    work->CollIsp->Add(std::move(engineer));
    labour->Rasc->Add(std::move(work));
    TSmetaDocument *form3P = Proj.Add(std::move(labour));

    // The expertise of a construction of 26 178 123.
    auto expertise = std::make_unique<TSmetaDocumentExpertiza>(&Proj);
    expertise->Num = QStringLiteral("5-1");
    expertise->NameStrojka = QStringLiteral("Школа на 600 мест");
    expertise->SMR = 26178123;
    TSmetaDocument *expert = Proj.Add(std::move(expertise));

    // As the print command does: the project recalculated for the printed
    // estimate alone (for the summary, whole), so that its total is the
    // estimate's.
    const struct {
        const char *What;
        int Type;
        TSmetaDocument *Doc;
    } cases[] = {
        {"form 2-П", 1, form2P},
        {"form 3-П", 2, form3P},
        {"expertise", 8, expert},
        {"summary 1-П", 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(Proj.CalcDocument(c.Doc, nullptr, false).isEmpty());
        const double total = Proj.FSummaAll;
        ASSERT_GT(total, 0);
        if (c.Doc) {
            EXPECT_GT(c.Doc->FSummaBezNds, 0);
        }
        const QString text = PrintToPdf(c.Type, c.Doc);
        EXPECT_TRUE(HoldsAmount(text, total)) << "the total " << Money(total).toStdString() << " is not printed:\n"
                                              << text.left(3000).toStdString();
    }
}

// A file that cannot be written says why the print did not begin.
TEST_F(PreviewPdf, AFileThatCannotBeWrittenSaysWhy)
{
    auto owned = std::make_unique<TSmetaDocumentBase>(&Proj);
    TSmetaDocument *smeta = Proj.Add(std::move(owned));
    TfmPreview form(nullptr, 1, &Proj, smeta, nullptr, SystemPreviewPrinter());
    form.UpdateShow();
    const std::unique_ptr<IPrintSink> sink = form.Printer().Sink(form.Fonts(form.Printer().Caps().LogPixelsY));
    // The printer's file is none yet: its job cannot begin, and says so.
    try {
        sink->BeginJob();
        ADD_FAILURE() << "a job began without a file";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Не выбран файл"))) << e.what();
    }
}

} // namespace
