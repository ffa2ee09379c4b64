// The workbooks of the documents open in LibreOffice: converted to CSV in
// one run, each shows its total.
#include "ExportFixtures.h"

#include "UClassCollRascenkaParent.h"
#include "UClassDopzatrati.h"
#include "UClassPrint.h"
#include "UClassPrintExpertiza.h"
#include "UClassRascenkaASUTP.h"
#include "UClassRascenkaManual.h"
#include "UClassRascenkaObserve.h"
#include "UClassSmeta.h"
#include "UClassSmetaASUTP.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaExpertiza.h"
#include "UClassSmetaManual.h"
#include "UClassSmetaObserve.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"

#include <QDir>

// Fills one project with six estimates, exports them and the project's summary to .xls, converts
// the files together and searches the resulting CSV for each expected total. The sums are assigned
// by hand, so the exporters print known figures without a calculation. The estimates must be added
// and filled before the table of cases is built, because the table keeps plain pointers to them
// and one expected text is composed from the filled project. The last two checks tell numeric
// cells from formatted text.
TEST(ExportConvert, EveryDocumentsWorkbookOpensWithItsTotal)
{
    ScopedLanguage russian{QStringLiteral("ru")};
    // With a decimal comma and a space between thousands, 4321.5 at two digits is printed as "4
    // 321,50", the form the expected totals use.
    ScopedRegionalSettings regional{QChar(','), QChar(' ')};
    QTemporaryDir dir;
    TCollSmetaDocument proj;
    proj.FDigCount = 2;
    proj.DopZat->Clear();
    proj.FSummaAll = 4321.5;
    proj.FSummaBezNDS = 3601.25;

    // The cast is unchecked, so the kind given to CreateSmeta and the class named here must agree;
    // the same holds for the estimates below.
    auto *base = static_cast<TSmetaDocumentBase *>(proj.Add(proj.CreateSmeta(tdBase)));
    base->Num = QStringLiteral("2-1");
    base->Rasc->Add(std::make_unique<TExportLine>(QStringLiteral("1"), QStringLiteral("Обмеры"), 1500));
    base->Rasc->FSummaBezNds = 1500;
    base->FSummaBezNds = 1500;
    auto *smr = static_cast<TSmetaDocumentSMR *>(proj.Add(proj.CreateSmeta(tdSMR)));
    smr->Num = QStringLiteral("2-2");
    smr->FSummaBezKoeff = 2101.25;
    smr->FSummaBezNds = 2101.25;
    auto *manual = static_cast<TSmetaDocumentManual *>(proj.Add(proj.CreateSmeta(tdManual)));
    manual->Num = QStringLiteral("2-3");
    manual->Rasch->Clear();
    auto work = std::make_unique<TRascenkaManual>(0);
    work->Num = QStringLiteral("1");
    work->Name = QStringLiteral("Обмеры");
    manual->Rasc->Add(std::move(work));
    auto *observe = static_cast<TSmetaDocumentObserve *>(proj.Add(proj.CreateSmeta(tdObserve)));
    observe->Num = QStringLiteral("2-4");
    observe->Rasch->Clear();
    auto inspection = std::make_unique<TRascenkaObserve>();
    inspection->Num = 1;
    // The text goes into the slot with index 1 and is Ukrainian, as is the total expected of this
    // document, although the test runs in Russian.
    inspection->Name[1] = QStringLiteral("Обстеження");
    observe->Rasc->Add(std::move(inspection));
    auto *asutp = static_cast<TSmetaASUTP *>(proj.Add(proj.CreateSmeta(tdASUTP)));
    asutp->Num = QStringLiteral("2-5");
    asutp->Rasch->Clear();
    asutp->Table1->Add(std::make_unique<TRascenkaASUTP>());
    asutp->Table1->FSumma = 1000;
    auto *expertiza = static_cast<TSmetaDocumentExpertiza *>(proj.Add(proj.CreateSmeta(tdExpertiza)));
    expertiza->Num = QStringLiteral("2-6");
    expertiza->Rasch->Clear();
    // The caption comes from the class that composes the printed form, so only the amount is
    // spelled out here.
    const QString expertizaTotal =
        CreateClassPrintExpertiza(&proj, expertiza, QStringLiteral("\n"))->AllSmetaStr() + QStringLiteral("4 321,50");

    // The name becomes the stem of both the .xls and the CSV, and type goes into SmetaDocType, so
    // it must match the exporter in the same row. The summary covers the whole project and has no
    // document.
    const struct {
        const char *name;
        int type;
        TSmetaDocument *doc;
        std::unique_ptr<TvteXLSWorkbook> (*branch)(TConvExcelContext &);
        QString total;
    } docs[] = {
        {"svod", 0, nullptr, SmetaSvodExcel, QStringLiteral("Всего по сводной смете 4 321,50")},
        {"form2p", 1, base, Smeta2PExcel, QStringLiteral("Итого по смете")},
        {"smr", 3, smr, SmetaSMRExcel, QStringLiteral("Всего по смете 4 321,50")},
        {"form3p", 2, manual, SmetaManualExcel, QStringLiteral("Всего по смете: 4 321,50")},
        {"observe", 6, observe, SmetaObserveExcel, QStringLiteral("Всього по кошторису: 4 321,50")},
        {"asutp", 7, asutp, SmetaASUTPExcel, QStringLiteral("Всего по смете 4 321,50")},
        {"expertiza", 8, expertiza, SmetaExpertizaWorkbook, expertizaTotal},
    };
    QStringList files;
    for (const auto &d : docs) {
        // A new context for each document keeps one export's settings out of the next.
        TConvExcelContext ctx;
        ctx.Proj = &proj;
        ctx.SmDoc = d.doc;
        ctx.SmetaDocType = d.type;
        std::unique_ptr<TvteXLSWorkbook> wb = d.branch(ctx);
        files << dir.filePath(QString::fromLatin1(d.name) + QStringLiteral(".xls"));
        wb->SaveAsXLSToFile(files.back());
    }
    const QString out = dir.filePath(QStringLiteral("csv"));
    ASSERT_TRUE(SofficeConvert(files, QStringLiteral("csv"), out));
    for (const auto &d : docs) {
        SCOPED_TRACE(d.name);
        // The CSV name joins the workbook's stem and its sheet's name: svod.xls gives
        // svod-Sheet1.csv.
        const QList<QStringList> rows = ReadCsv(out + QChar('/') + QString::fromLatin1(d.name) + QStringLiteral("-Sheet1.csv"));
        ASSERT_FALSE(rows.isEmpty());
        // A prefix is enough, since a total's cell may go on after the amount; for form2p just the
        // caption is compared.
        bool found = false;
        for (const QStringList &row : rows)
            for (const QString &field : row)
                found = found || field.startsWith(d.total);
        EXPECT_TRUE(found) << d.total.toStdString();
    }
    // The summary's totals row holds numbers.
    const QList<QStringList> svod = ReadCsv(out + QStringLiteral("/svod-Sheet1.csv"));
    bool totals = false;
    // The size check comes first because a row may be too short for index 6. Formatted text would
    // read "3 601,25"; "3601.25" shows a numeric cell.
    for (const QStringList &row : svod)
        totals = totals || (row.size() > 6 && row[1] == QStringLiteral("Итого") && row[6] == QStringLiteral("3601.25"));
    EXPECT_TRUE(totals);
    // The automation estimate's table amount is a number there too.
    bool amount = false;
    for (const QStringList &row : ReadCsv(out + QStringLiteral("/asutp-Sheet1.csv")))
        amount = amount || (row.size() > 4 && row[0] == QStringLiteral("1") && row[4] == QStringLiteral("1000"));
    EXPECT_TRUE(amount);
}
