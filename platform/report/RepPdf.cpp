// Prepared pages as a PDF: the report painter on a QPdfWriter, fonts
// embedded, no encryption.
#include "RepExport.h"

#include "RepPaint.h"
#include "Translation.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace {

QPageLayout PdfPageLayout(const TPageFormat &f)
{
    const double w = std::min(f.Width, f.Height);
    const double h = std::max(f.Width, f.Height);
    const QPageSize size(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, f.Width > f.Height ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

// A PDF text string: UTF-16 with its byte-order mark, in hex.
QByteArray PdfTextString(const QString &text)
{
    QByteArray out = "<FEFF";
    for (QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

// The document information of the writer (which names Qt as producer)
// replaced by ours through an incremental update: a new information object,
// a cross-reference section for it and a trailer pointing back to the
// writer's. The bytes stay as they are when the writer's trailer is not
// found.
QByteArray PdfWithInfo(const QByteArray &pdf, const TPdfOptions &options)
{
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startAt < trailerAt)
        return pdf;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startAt - trailerAt));
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const QRegularExpressionMatch root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    const QRegularExpressionMatch prev =
        QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(QString::fromLatin1(pdf.mid(startAt)));
    if (!size.hasMatch() || !root.hasMatch() || !prev.hasMatch())
        return pdf;
    const int object = size.captured(1).toInt();
    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    const qsizetype objectAt = out.size();
    out += QByteArray::number(object) + " 0 obj\n<<\n/Producer " + PdfTextString(options.Producer) + "\n/Creator " +
           PdfTextString(options.Creator) + "\n/Title " + PdfTextString(options.Title) + "\n>>\nendobj\n";
    const qsizetype xrefAt = out.size();
    out += "xref\n0 1\n0000000000 65535 f \n" + QByteArray::number(object) + " 1\n" +
           QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " + root.captured(1).toLatin1() +
           "\n/Info " + QByteArray::number(object) + " 0 R\n/Prev " + prev.captured(1).toLatin1() + "\n>>\nstartxref\n" +
           QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

} // namespace

bool ExportPdf(const TPreparedPages &pages, const QString &fileName, const TPdfOptions &options, QString &error)
{
    if (pages.Count() == 0) {
        error = Tr(QStringLiteral("В отчете нет страниц"));
        return false;
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(options.Resolution);
        writer.setTitle(options.Title);
        writer.setCreator(options.Creator);
        writer.setPageLayout(PdfPageLayout(pages.Page(0).Format));
        QPainter painter;
        if (!painter.begin(&writer)) {
            error = Tr(QStringLiteral("Не удалось начать запись PDF"));
            return false;
        }
        TPaintOptions paint;
        paint.Target = visExport;
        for (int i = 0; i < pages.Count(); ++i) {
            if (i > 0) {
                writer.setPageLayout(PdfPageLayout(pages.Page(i).Format));
                writer.newPage();
            }
            PaintPreparedPage(painter, pages.Page(i), paint);
        }
        painter.end();
    }
    return RepSaveBytes(fileName, PdfWithInfo(bytes, options), error);
}
