#pragma once
// What the fuzz targets and their seed writers share.

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes the bytes as the whole file; false when that fails.
inline bool FuzzWriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
