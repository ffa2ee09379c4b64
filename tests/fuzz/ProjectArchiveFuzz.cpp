// Fuzz target of project archives ".spr" (libFuzzer; built and run by
// scripts/fuzz.sh): users hand each other archives of projects and
// folders. The first byte picks what the rest is: a whole file, or a body
// sealed here as a projects or a folder archive so that the parser behind
// the cipher is reached. A read parses the whole file before anything is
// stored: it may only fail with the archive's own errors.
//
// Built with SPR_FUZZ_SEEDS it writes a seed corpus instead.

#include "FuzzSupport.h"
#include "UProjectArchive.h"

#include <QDir>

#include <cstdlib>

namespace {

void Read(const QByteArray &file)
{
    try {
        const TArhivBody body = ReadArchive(file);
        if (body.IsFolder)
            ArchiveFolderPlaces(body.Folders);
    } catch (const EArchiveUnknownFormat &) {
    } catch (const EArchiveDamaged &) {
    }
}

} // namespace

#ifdef SPR_FUZZ_SEEDS

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    TArhivProject p;
    p.Guid = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    p.Num = 7;
    p.Name = QStringLiteral("Проєкт");
    p.Comment = QStringLiteral("примітка");
    p.Image = QByteArray("image of the project ").repeated(30);
    p.Shifr = QStringLiteral("ШФ-1");
    p.CreateDate = QDateTime(QDate(2024, 3, 5), QTime(10, 30));
    p.OwnerName = QStringLiteral("Іваненко");
    TMemoryStream projects;
    WriteProjectsBody(projects, {p});
    TArhivFolder folder;
    folder.Code = 3;
    folder.Path = QStringLiteral("Проєкти\\Папка");
    folder.Projects = {p};
    TMemoryStream folders;
    WriteFolderBody(folders, {folder, folder});
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const std::pair<const char *, QByteArray> seeds[] = {
        {"seed-file", QByteArray(1, '\0') + SealArchive(ArhivTagProjects, projects.Bytes())},
        {"seed-projects", QByteArray(1, '\1') + projects.Bytes()},
        {"seed-folder", QByteArray(1, '\2') + folders.Bytes()},
    };
    for (const auto &[name, bytes] : seeds)
        if (!FuzzWriteFile(dir.filePath(QString::fromLatin1(name)), bytes))
            return 1;
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: Read(bytes); break;
    case 1: Read(SealArchive(ArhivTagProjects, bytes)); break;
    default: Read(SealArchive(ArhivTagFolder, bytes)); break;
    }
    return 0;
}

#endif
