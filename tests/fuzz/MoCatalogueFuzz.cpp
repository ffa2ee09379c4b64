// Fuzz target of the message catalogues (libFuzzer; built and run by
// scripts/fuzz.sh): .mo files beside the program give the interface its
// texts. A damaged file is refused with a reason; what is read holds no
// more text than the file.

#include "MoCatalogue.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TMoCatalogue catalogue;
    QString error;
    if (!catalogue.LoadFromBytes(bytes, &error) && (error.isEmpty() || catalogue.Count() != 0))
        std::abort();
    if (catalogue.Count() > qsizetype(size))
        std::abort();
    return 0;
}
