#pragma once
// Recorded pages replayed into a PDF file and read back with pdftotext
// (poppler-utils).

#include "uPrDevice.h"
#include "uPrPage.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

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
