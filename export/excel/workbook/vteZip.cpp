/*
 * Builds a zip archive in memory with libzip and prepares the names and text that go into a
 * workbook package. TvteZipPackage only collects entries at first; Bytes() then writes them into a
 * new growable buffer, so it changes nothing in the package and can run again after more entries
 * are added. A failed open, add, close or read releases the archive and buffer before
 * EvteExcelError is raised. The other functions keep no state and return cleaned or joined copies;
 * in VteSheetNames the result also depends on the order of the sheets.
 */
#include "vteZip.h"

#include "vteExcel.h"

#include "Translation.h"

#include <zip.h>

namespace {

[[noreturn]] void VteZipFail(const char *what)
{
    throw EvteExcelError(Tr(QStringLiteral("Не удалось собрать архив книги: %1")).arg(QString::fromUtf8(what)).toStdString());
}

} // namespace

void TvteZipPackage::Add(const QString &name, QByteArray data, bool stored)
{
    FEntries.push_back({name, std::move(data), stored});
}

QByteArray TvteZipPackage::Bytes() const
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        VteZipFail(zip_error_strerror(&error));
    // zip_close() gives up the archive's reference to its source. This extra reference keeps the
    // finished bytes readable, and the zip_source_free() calls below release it.
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        VteZipFail(zip_error_strerror(&error));
    }
    for (const TEntry &e : FEntries) {
        // The last argument, 0, leaves the bytes owned by FEntries. libzip reads them during
        // zip_close(), so they must stay alive and unchanged until it returns.
        zip_source_t *source = zip_source_buffer(archive, e.Data.constData(), zip_uint64_t(e.Data.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, e.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            // The message belongs to the archive, so it is copied before zip_discard() destroys
            // it.
            const QByteArray reason = zip_strerror(archive);
            zip_discard(archive);
            zip_source_free(buffer);
            VteZipFail(reason.constData());
        }
        zip_set_file_compression(archive, zip_uint64_t(index), e.Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) != 0) {
        const QByteArray reason = zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(buffer);
        VteZipFail(reason.constData());
    }
    QByteArray bytes;
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(qsizetype(size));
            if (zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) != size)
                bytes.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (bytes.isEmpty())
        VteZipFail("read");
    return bytes;
}

QString VteXmlSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(text[++i]);
            continue;
        }
        // Whole pairs were copied above, so only an unpaired half gets here.
        if (c.isSurrogate())
            continue;
        const ushort u = c.unicode();
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
            continue;
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        out.append(c);
    }
    return out;
}

std::vector<QString> VteSheetNames(const TvteXLSWorkbook &workbook)
{
    std::vector<QString> names;
    for (int s = 0; s < workbook.SheetsCount(); ++s) {
        QString name = workbook.Sheets(s)->Title();
        for (QChar &c : name)
            if (QStringLiteral("[]:*?/\\").contains(c))
                c = QChar('_');
        while (name.startsWith(QChar('\'')))
            name.remove(0, 1);
        while (name.endsWith(QChar('\'')))
            name.chop(1);
        // The cut comes before the trim, so a space left at the cut goes too. A title of nothing
        // but spaces ends up empty here and takes the numbered name.
        name = name.left(31).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Sheet%1").arg(s + 1);
        auto taken = [&names](const QString &candidate) {
            for (const QString &n : names)
                if (n.compare(candidate, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        QString unique = name;
        for (int k = 2; taken(unique); ++k) {
            const QString suffix = QStringLiteral(" (%1)").arg(k);
            // The base is shortened, not the suffix: a taken 31-character name keeps its first 27
            // characters and gets " (2)", which makes 31 again.
            unique = name.left(31 - suffix.size()) + suffix;
        }
        names.push_back(unique);
    }
    return names;
}

QString VteQuotedSheetName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QChar('\''), QStringLiteral("''"));
    return QChar('\'') + quoted + QChar('\'');
}

QString VteHeaderText(const QString &left, const QString &center, const QString &right)
{
    QString text;
    if (!left.isEmpty())
        text += QStringLiteral("&L") + left;
    if (!center.isEmpty())
        text += QStringLiteral("&C") + center;
    if (!right.isEmpty())
        text += QStringLiteral("&R") + right;
    if (text.size() > VteMaxHeaderLength) {
        text.truncate(VteMaxHeaderLength);
        // Neither half a surrogate pair nor a lone "&" that would start a
        // code is left at the cut.
        if (text.back().isHighSurrogate())
            text.chop(1);
        // A literal ampersand is written as "&&", so an even run at the end is complete and stays,
        // while an odd run such as "&&&" loses its last character.
        qsizetype amps = 0;
        while (amps < text.size() && text[text.size() - 1 - amps] == QChar('&'))
            ++amps;
        if (amps % 2 == 1)
            text.chop(1);
    }
    return text;
}
