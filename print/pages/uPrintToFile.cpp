#include "uPrintToFile.h"

#include "StrUtilsQV.h"
#include "Translation.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>

QString DefaultPrintPdfFile(const QString &project, const QString &form)
{
    QString name = project.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Borvina");
    if (!form.trimmed().isEmpty())
        name += QLatin1Char('-') + form.trimmed();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(MakeFileNameFromString(name) + QStringLiteral(".pdf"));
}

bool OfferPrintToFile(QPrinter &printer, const QString &defaultFile)
{
    if (printer.outputFormat() != QPrinter::PdfFormat)
        return false;
    if (printer.outputFileName().isEmpty()) {
        QDir().mkpath(QFileInfo(defaultFile).absolutePath());
        printer.setOutputFileName(defaultFile);
    }
    return true;
}

QString PrintJobFailure(const QPrinter &printer)
{
    QString reason;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        const QString file = printer.outputFileName();
        const QFileInfo info(file);
        if (file.isEmpty())
            reason = Tr(QStringLiteral("Не выбран файл, в который печатать."));
        else if (!info.absoluteDir().exists())
            reason = Tr(QStringLiteral("Папки %1 нет.")).arg(QDir::toNativeSeparators(info.absolutePath()));
        else
            reason = Tr(QStringLiteral("Файл %1 не удалось открыть для записи.")).arg(QDir::toNativeSeparators(file));
    } else {
        reason = Tr(QStringLiteral("Принтер %1 недоступен.")).arg(printer.printerName());
    }
    return Tr(QStringLiteral("Не удалось начать печать на принтере.")) + QLatin1Char('\n') + reason;
}
