// An estimate of form 2-П laid out against a PDF device with real fonts,
// replayed into the PDF and read back with pdftotext.
#include "PdfPages.h"
#include "TestSupport.h"
#include "UClassCollRascenkaParent.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "URatesContext.h"
#include "UClassRascenkaRazdel.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "prSmetaBase.h"
#include "uPrDevice.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Builds a small estimate by hand, with a note, a section, a kind of works and a coefficient, and
// checks that their texts survive the way through a real PDF. LayoutIntoPdf calls the lambda with
// the device and its measures, the printer fills lay, and the text of the pages comes back for
// searching. The amounts are assigned directly, so each expected number can be traced to a field
// set here.
TEST(SmetaBasePdf, TitleAndTotalInWordsReachThePdf)
{
    ScopedRegionalSettings regional(QChar(','), QChar(' '));
    QTemporaryDir dir;
    // With the environment variable set, the PDF is written to that path and stays for inspection;
    // otherwise it goes into the temporary directory, which is deleted with dir.
    const QString file = qEnvironmentVariableIsSet("BORVINA_KEEP_PDF") ? qEnvironmentVariable("BORVINA_KEEP_PDF")
                                                                       : dir.filePath(QStringLiteral("smeta.pdf"));

    TCollSmetaDocument proj;
    proj.ProjNum = 1024;
    proj.FDigCount = 2;
    proj.FSummaAll = 15250.4;
    proj.NamePodryad = QStringLiteral("Проектный институт");
    proj.NameZakaz = QStringLiteral("Городской отдел образования");
    TSmetaDocumentBase smeta(&proj);
    smeta.TypeSmeta = tdBase;
    smeta.Num = QStringLiteral("2-1-7");
    smeta.NameStrojka = QStringLiteral("Школа на 600 мест, стадия П");
    auto note = std::make_unique<TRascenkaNote>();
    note->SetHaracter(QStringLiteral("Обмерные работы здания школы"));
    smeta.Rasc->Add(std::move(note));
    auto section = std::make_unique<TRascenkaRazdel>(smeta.Rasc.get());
    section->SetHaracter(QStringLiteral("Раздел 1. Изыскания"));
    auto inSection = std::make_unique<TRascenkaNote>();
    inSection->SetHaracter(QStringLiteral("Топографическая съемка участка"));
    // The nested note goes into the section's own list, not the estimate's; the section has its
    // own total as well.
    section->CollRasc->Add(std::move(inSection));
    section->CollRasc->FSummaBezNds = 3250.4;
    smeta.Rasc->Add(std::move(section));
    smeta.Rasc->FSummaBezNds = 15250.4;
    // the estimate's split by kinds of design works
    auto kindName = std::make_unique<TProcentName>();
    kindName->NameRU = QStringLiteral("Рабочий проект");
    // The kind's name is found through its number: the key 9301 here has to match kind->ID below,
    // or the row would have no such name to print.
    RatesContext().VidRabName.Add(QStringLiteral("9301"), std::move(kindName));
    auto kind = std::make_unique<TProcentRasc>();
    kind->ID = 9301;
    kind->Set_Value(0, 100);
    kind->FSummaStatic = 15250.4;
    smeta.Proc->Add(std::move(kind));
    // a contract-price coefficient of 1.1
    auto dc = std::make_unique<TKoefficent>();
    dc->Name[0] = QStringLiteral("Договорной коэффициент изменения стоимости");
    dc->set_DefValI(1.1);
    dc->IsCalculate = true;
    smeta.GetKoeffDCList()->Clear();
    smeta.GetKoeffDCList()->Add(std::move(dc));
    // The coefficient applies to this sum: 15250.4 * 1.1 = 16775.44, expected below as 16 775,44.
    // The grand total is read from proj.FSummaAll and stays at 15 250,40.
    smeta.FSumZP = 15250.4;
    TPrintDoc &opt = *smeta.PrintOpt->Item(1);
    // The notes and the split by kinds are optional; the checks for their texts below need both
    // switches on.
    opt.IsPrintNote = true;
    opt.IsPrintVidRabotSmeta = true;

    TPrLayout lay;
    const QStringList pages = LayoutIntoPdf(file, opt.Fonts, lay, [&](IPrintDC &dc, const TDeviceCaps &caps) {
        prSmetaBase printer(lay);
        // A failed assertion leaves just the lambda; the test goes on with whatever pages come
        // back.
        ASSERT_TRUE(printer.Print(dc, proj, &smeta, 1, 10, caps.HorzRes, caps.VertRes, caps.PhysicalOffsetY,
                                  caps.PhysicalOffsetX));
    });
    // simplified() turns line ends and runs of blanks into single blanks, so a phrase that was
    // wrapped on the page is still found whole.
    const QString text = pages.join(QChar('\n')).simplified();
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains(QStringLiteral("Форма № 2-П")));
    EXPECT_TRUE(text.contains(QStringLiteral("СМЕТА №2-1-7")));
    EXPECT_TRUE(text.contains(QStringLiteral("Школа на 600 мест")));
    EXPECT_TRUE(text.contains(QStringLiteral("Обмерные работы здания школы")));
    EXPECT_TRUE(text.contains(QStringLiteral("Итого по смете")));
    EXPECT_TRUE(text.contains(QStringLiteral("Итого по разделу")));
    EXPECT_TRUE(text.contains(QStringLiteral("Итого по смете с учетом коэффициента: 16 775,44")));
    EXPECT_TRUE(text.contains(QStringLiteral("Рабочий проект 100% 15 250,40")));
    EXPECT_TRUE(text.contains(QStringLiteral("Всего по смете: 15 250,40 (пятнадцать тысяч")));
}

// A six-digit total in Ukrainian, in text of 10, 16 and 24 points (one, two
// and three lines): pdftotext reads the amount in words whole, from the label
// on.
TEST(SmetaBasePdf, SixDigitTotalInWordsIsWholeInThePdf)
{
    ScopedRegionalSettings regional(QChar(','), QChar(' '));
    // Each size gets a project, an estimate and a layout of its own, so no pages or options carry
    // over.
    for (int size : {10, 16, 24}) {
        SCOPED_TRACE(size);
        QTemporaryDir dir;
        TCollSmetaDocument proj;
        proj.LangPrn = 1;
        proj.FDigCount = 2;
        proj.FSummaAll = 136556;
        TSmetaDocumentBase smeta(&proj);
        smeta.TypeSmeta = tdBase;
        smeta.Num = QStringLiteral("2-1");
        smeta.Rasc->FSummaBezNds = 136556;
        TPrintDoc &opt = *smeta.PrintOpt->Item(1);
        // The size has to be set before LayoutIntoPdf receives opt.Fonts.
        opt.Fonts[1].sz = size;
        TPrLayout lay;
        const QStringList pages = LayoutIntoPdf(dir.filePath(QStringLiteral("smeta.pdf")), opt.Fonts, lay,
                                                [&](IPrintDC &dc, const TDeviceCaps &caps) {
                                                    prSmetaBase printer(lay);
                                                    ASSERT_TRUE(printer.Print(dc, proj, &smeta, 1, 10, caps.HorzRes,
                                                                              caps.VertRes, caps.PhysicalOffsetY,
                                                                              caps.PhysicalOffsetX));
                                                });
        const QString text = pages.join(QChar('\n')).simplified();
        // The amount in words spells the apostrophe as a backquote, and the search must do the
        // same. The kopecks stay in digits.
        EXPECT_TRUE(text.contains(QStringLiteral("Всього по кошторису: 136 556,00 (сто тридцять шість тисяч п`ятсот "
                                                 "п`ятдесят шість гривень 00 копійок)")))
            << text.toStdString();
    }
}
