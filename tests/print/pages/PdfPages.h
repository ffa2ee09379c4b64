#pragma once
// Recorded pages replayed into a PDF file and read back with pdftotext
// (poppler-utils).

#include "uPrDevice.h"
#include "uPrPage.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>

// Every recorded page onto its own sheet of the writer, at scale 1.
inline void ReplayIntoPdf(const TMyMetaPage &pages, QPdfWriter &writer, const TFontec &fonts)
{
    QPainter painter(&writer);
    TPainterDC dc(&writer, fonts, &painter);
    for (int page = 0; page <= pages.CountPages; ++page) {
        if (page > 0)
            writer.newPage();
        EXPECT_TRUE(pages.Play(page, dc, 1, 1, 0, 0)) << page;
    }
}

// The text of each page of the file as pdftotext lays it out; none (and a
// failure reported) when it cannot be read.
inline QStringList PdfPageTexts(const QString &file)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) {
        ADD_FAILURE() << "pdftotext (poppler-utils) is needed; scripts/deps.sh installs it";
        return {};
    }
    QProcess run;
    run.start(pdftotext, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!run.waitForFinished(20000) || run.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << run.readAllStandardError().toStdString();
        return {};
    }
    QStringList pages = QString::fromUtf8(run.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A document laid out against an A4 PDF writer of 600 dots per inch with 5 mm
// margins and the three fonts of the print options (each a Name and a size
// sz): layout(dc, caps) records it into the layout's pages, which are then
// replayed into the file. The text of its pages.
template <class TFontSpec, class TLayout>
QStringList LayoutIntoPdf(const QString &file, const TFontSpec (&specs)[3], TPrLayout &lay, TLayout layout)
{
    std::array<TPrnFont, 3> fontSpecs;
    for (size_t i = 0; i < 3; ++i)
        fontSpecs[i] = TPrnFont{specs[i].Name, specs[i].sz};
    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                     QPageLayout::Millimeter));
    const TDeviceCaps caps = DeviceCapsOf(writer);
    const TFontec fonts = LoadFonts(caps.LogPixelsY, fontSpecs);
    lay.MyPages.ClearMyPages();
    {
        TPainterDC measuring(&writer, fonts);
        layout(static_cast<IPrintDC &>(measuring), caps);
    }
    ReplayIntoPdf(lay.MyPages, writer, fonts);
    const QStringList pages = PdfPageTexts(file);
    EXPECT_EQ(pages.size(), lay.MyPages.CountPages + 1);
    return pages;
}
