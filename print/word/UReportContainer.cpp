/*
 * Wraps a .docx for storage and takes it out again, two mirrored steps that share the header
 * length and the stream name. Unpacking checks the header first, so the compound file reader gets
 * exactly the bytes the header counts.
 */
#include "UReportContainer.h"

#include "CompoundFile.h"

#include <QtEndian>

namespace {

constexpr int ReportHeaderBytes = 12;
const QString PackageStream = QStringLiteral("Package");

} // namespace

QByteArray PackReport(const QByteArray &docx)
{
    TCompoundFileWriter writer;
    writer.AddStream(PackageStream, docx);
    const QByteArray file = writer.ToBytes();
    QByteArray stored(ReportHeaderBytes, '\0');
    qToLittleEndian<quint32>(ReportSignature, stored.data());
    qToLittleEndian<quint32>(ReportAspect, stored.data() + 4);
    qToLittleEndian<quint32>(quint32(file.size()), stored.data() + 8);
    return stored + file;
}

QByteArray UnpackReport(const QByteArray &stored)
{
    // The length is tested first, because reading the signature needs bytes that a shorter input
    // lacks.
    if (stored.size() < ReportHeaderBytes || qFromLittleEndian<quint32>(stored.constData()) != ReportSignature)
        throw EReportContainer("the stored report has no report header");
    const quint32 size = qFromLittleEndian<quint32>(stored.constData() + 8);
    // Bytes past the stated size are dropped: of 112 stored bytes, a size of 100 passes and 101
    // throws.
    if (size > quint32(stored.size() - ReportHeaderBytes))
        throw EReportContainer("the stored report is cut short");
    const QByteArray file = stored.mid(ReportHeaderBytes, qsizetype(size));
    try {
        TCompoundFileReader reader(file);
        if (!reader.HasStream(PackageStream))
            throw ELegacyReport("the stored report is a binary Word document");
        return reader.Stream(PackageStream);
    } catch (const ECompoundFileError &e) {
        throw EReportContainer(std::string("the stored report is damaged: ") + e.what());
    }
}
