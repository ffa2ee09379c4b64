// The publisher's signing step of update packages:
//
//     BorvinaSignUpdate <private key.pem> <package.xml>
//
// signs the header file and its ".upg" twin with the Ed25519 private key
// (PEM), each over its bytes up to the end of "</DOCUMENTS>", and writes
// the signature as "VERIFY". The key never leaves the publisher's machine.

#include "UClassBorvinaUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: BorvinaSignUpdate <private key.pem> <package.xml>\n");
        return 2;
    }
    QFile keyFile(args[1]);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the key file: %s\n", qPrintable(keyFile.errorString()));
        return 1;
    }
    const QByteArray key = keyFile.readAll();
    const QFileInfo header(args[2]);
    const QString upg = header.dir().filePath(header.completeBaseName() + QStringLiteral(".upg"));
    for (const QString &file : {header.filePath(), upg}) {
        const QString error = SignUpdateFile(file, key);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(error));
            return 1;
        }
        std::printf("signed %s\n", qPrintable(file));
    }
    return 0;
}
