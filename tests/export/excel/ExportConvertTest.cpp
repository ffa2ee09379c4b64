// The workbooks of the three documents open in LibreOffice: converted to
// CSV in one run, each shows its total.
#include "ExportFixtures.h"

#include "UClassCollRascenkaParent.h"
#include "UClassDopzatrati.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"

#include <QDir>

TEST(ExportConvert, EveryDocumentsWorkbookOpensWithItsTotal)
{
    ScopedLanguage russian{QStringLiteral("ru")};
    ScopedRegionalSettings regional{QChar(','), QChar(' ')};
    QTemporaryDir dir;
    TCollSmetaDocument proj;
    proj.FDigCount = 2;
    proj.DopZat->Clear();
    proj.FSummaAll = 4321.5;
    proj.FSummaBezNDS = 3601.25;

    auto *base = static_cast<TSmetaDocumentBase *>(proj.Add(proj.CreateSmeta(tdBase)));
    base->Num = QStringLiteral("2-1");
    base->Rasc->Add(std::make_unique<TExportLine>(QStringLiteral("1"), QStringLiteral("Обмеры"), 1500));
    base->Rasc->FSummaBezNds = 1500;
    base->FSummaBezNds = 1500;
    auto *smr = static_cast<TSmetaDocumentSMR *>(proj.Add(proj.CreateSmeta(tdSMR)));
    smr->Num = QStringLiteral("2-2");
    smr->FSummaBezKoeff = 2101.25;
    smr->FSummaBezNds = 2101.25;

    const struct {
        const char *name;
        int type;
        TSmetaDocument *doc;
        std::unique_ptr<TvteXLSWorkbook> (*branch)(TConvExcelContext &);
        const char *total;
    } docs[] = {
        {"svod", 0, nullptr, SmetaSvodExcel, "Всего по сводной смете 4 321,50"},
        {"form2p", 1, base, Smeta2PExcel, "Итого по смете"},
        {"smr", 3, smr, SmetaSMRExcel, "Всего по смете 4 321,50"},
    };
    QStringList files;
    for (const auto &d : docs) {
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
        const QList<QStringList> rows = ReadCsv(out + QChar('/') + QString::fromLatin1(d.name) + QStringLiteral("-Sheet1.csv"));
        ASSERT_FALSE(rows.isEmpty());
        bool found = false;
        for (const QStringList &row : rows)
            for (const QString &field : row)
                found = found || field.startsWith(QString::fromUtf8(d.total));
        EXPECT_TRUE(found) << d.total;
    }
    // The summary's totals row holds numbers.
    const QList<QStringList> svod = ReadCsv(out + QStringLiteral("/svod-Sheet1.csv"));
    bool totals = false;
    for (const QStringList &row : svod)
        totals = totals || (row.size() > 6 && row[1] == QStringLiteral("Итого") && row[6] == QStringLiteral("3601.25"));
    EXPECT_TRUE(totals);
}
