#include "UTemplateFile.h"

#include "Translation.h"
#include "UtilSaveStream.h"

#include <QFile>
#include <QSaveFile>

QString TemplateFileName(const QString &chosen)
{
    return chosen.endsWith(TemplateExt, Qt::CaseInsensitive) ? chosen : chosen + TemplateExt;
}

void SaveTemplateFile(const QString &fileName, uint16_t mask, const QString &title, const QByteArray &body)
{
    TMemoryStream header;
    header.WriteValue<uint16_t>(mask);
    StrToStream(header, title);
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(header.Bytes()) != header.Size() || f.write(body) != body.size() ||
        !f.commit()) {
        const QString reason = f.errorString();
        f.cancelWriting();
        throw ETemplateFile(Tr(QStringLiteral("Ошибка при записи файла шаблона ")) + fileName + QStringLiteral(": ") +
                            reason);
    }
}

void LoadTemplateFile(const QString &fileName, TTemplateFile &file)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ETemplateFile(Tr(QStringLiteral("Ошибка при чтении файла шаблона ")) + fileName + QStringLiteral(": ") +
                            f.errorString());
    TMemoryStream s(f.readAll());
    file.Mask = s.ReadValue<uint16_t>();
    StrFromStream(s, file.Title);
    file.Body.SetBytes(s.ReadAll());
}
