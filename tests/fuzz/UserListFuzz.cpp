// Fuzz target of user-list files (libFuzzer; built and run by
// scripts/fuzz.sh): the administrator program loads lists of users that
// come from other installations. The file is read as the load reads it;
// a document that reads is written in the file's form, which must read
// again. Never a crash, a hang or a leak.

#include "FuzzSupport.h"
#include "UUserListFile.h"

#include <pugixml.hpp>

#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("users.xml"));
    if (!FuzzWriteFile(file, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    pugi::xml_document doc;
    if (OpenUserListDocument(file, true, doc) != UserListOk)
        return 0;
    doc.document_element().attribute("ID").as_int();
    if (!FuzzWriteFile(file, UserListFileBytes(doc)))
        return 0;
    pugi::xml_document again;
    if (OpenUserListDocument(file, true, again) != UserListOk)
        std::abort();
    return 0;
}
