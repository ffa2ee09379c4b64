// Fuzz target of Word documents (libFuzzer; built and run by
// scripts/fuzz.sh): report templates, stored copies and the copies a user
// edits come back as .docx packages. A package is read, its fields and
// properties listed and updated, and it is saved and read again. Any
// failure must be an EWordDocument, never a crash, a hang or a leak.
//
// Built with WORD_FUZZ_SEEDS it writes a seed corpus instead.

#include "FuzzSupport.h"
#include "WordDocument.h"

#include <QDir>

namespace {

const QByteArray Document =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
    R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> DOCPROPERTY Name </w:instrText></w:r>)"
    R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>old</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)"
    R"(<w:p><w:bookmarkStart w:id="1" w:name="List"/><w:bookmarkEnd w:id="1"/></w:p>)"
    R"(<w:p><w:fldSimple w:instr=" DOCPROPERTY Other "><w:r><w:t>x</w:t></w:r></w:fldSimple></w:p><w:sectPr/></w:body></w:document>)";
const QByteArray Custom =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
    R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Name"><vt:lpwstr>v</vt:lpwstr></property></Properties>)";

} // namespace

#ifdef WORD_FUZZ_SEEDS

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QByteArray docx =
        WordPackage({{QStringLiteral("word/document.xml"), Document}, {QStringLiteral("docProps/custom.xml"), Custom}});
    return FuzzWriteFile(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("seed-docx")), docx) ? 0 : 1;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        TWordDocument doc(bytes);
        doc.PropertyNames();
        doc.BookmarkNames();
        doc.FieldNames();
        doc.HeaderFieldNames();
        doc.Text();
        doc.SetProperty(QStringLiteral("Name"), QStringLiteral("new"));
        doc.InsertFieldList(QStringLiteral("List"), QStringLiteral("Item"), 2);
        doc.UpdateFields();
        // What is saved reads again.
        const QByteArray saved = doc.Save();
        TWordDocument again(saved);
    } catch (const EWordDocument &) {
    }
    return 0;
}

#endif
