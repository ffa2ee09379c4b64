// Fuzz target of the e-document service's JSON answers (libFuzzer; built
// and run by scripts/fuzz.sh): the lists of documents and of comments come
// from a server on the network. The first byte picks the parser. An answer
// of another shape leaves the list as it was; none may crash or hang.

#include "UVchasnoSvc.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray answer(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        TVchasnoDocComments comments;
        ParseDocComments(answer, comments);
    } else {
        TVchasnoDocs docs;
        ParseDocs(answer, docs);
    }
    return 0;
}
