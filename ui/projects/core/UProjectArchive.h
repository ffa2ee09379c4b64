#pragma once
// Project archives ".spr": one or more projects, or a folder with its
// subfolders and projects, carried out of the projects database and back.
//
// A file is a header (format tag, program name, version, build), the body
// length masked with ArhivLengthMask, and the body enciphered as a whole.
// The body is a tagged property stream: per project property 1 (a start
// mark), 2 (GUID, number, name, comment), 3 (the image's byte count and the
// image as one zlib stream), 4 (cipher, creation time, author); the end
// mark closes it. A folder body is one property 1 holding the count of
// folders and per folder its entry string ("code=path") and its projects.
//
// Reading is in two steps: the whole file is parsed and checked first
// (ReadArchiveHeader, ReadArchiveBody), and only a file that reads to its
// end is stored (LoadProjectsToMem, LoadFolderFromArhive), each project in
// one transaction of its own.

#include "Streams.h"
#include "UClassSmeta.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

class TdmData;

// Format tags (the body cipher in brackets).
inline const QString ArhivTagProjects = QStringLiteral("76E5C5AD9FF24CBC85D2E767F4BD68D8"); // CAST-128
inline const QString ArhivTagFolder = QStringLiteral("6589B31B50274DB298ADB26ABDA5472B"); // CAST-128
inline const QString &ArhivTagProjectsBF = ProjectArchiveFormatCiphered1; // Blowfish, read only
inline const QString &ArhivTagFolderBF = ProjectArchiveFormatCiphered2; // Blowfish, read only
inline const QString ArhivTagProjectsPlain = QStringLiteral("A2B26A0368694EF1951683688CC1795A"); // read only

inline const QString ArhivVersion = QStringLiteral("5.8.5");
inline constexpr int32_t ArhivBuild = 65543;
// Combined by exclusive or with the body length in the header. Ours: files
// of older installations do not open.
inline constexpr uint32_t ArhivLengthMask = 0x6B3D95C7u;
// The shipped value of the archive key; the setting holds the one in force.
inline const QString ArhivKeyDefault = QStringLiteral("qz4t7bwmxu;hdcjgy");
// The archive key in force (a setting, never logged or shown).
extern QString ArhivKey;
// The installation's archive key: the machine setting "ArhivKey" under the
// program's key, else the shipped value. Start-up puts it in ArhivKey.
QString ArhivKeySetting();
// The largest project image a reader inflates.
inline constexpr int64_t ArhivMaxImageSize = int64_t(1) << 30;

// A file that is not an archive of a known format.
class EArchiveUnknownFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A damaged body: wrong length, failed inflation, an unreadable stream.
class EArchiveDamaged : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TArhivHeader {
    QString Tag;
    QString Program;
    QString Version;
    int32_t Build = 0;
};

// One archived project: its PROJECTS row and its archive image (inflated).
struct TArhivProject {
    QString Guid;
    int32_t Num = 0;
    QString Name;
    QString Comment;
    QByteArray Image;
    QString Shifr;
    QDateTime CreateDate;
    QString OwnerName;
};

// One folder entry: its code in the archived database, its path, and the
// projects kept in exactly that folder.
struct TArhivFolder {
    int32_t Code = 0;
    QString Path;
    std::vector<TArhivProject> Projects;
};

struct TArhivBody {
    bool IsFolder = false;
    std::vector<TArhivProject> Projects; // of a projects archive
    std::vector<TArhivFolder> Folders; // of a folder archive
};

bool IsArchiveTag(const QString &tag);
bool IsFolderArchiveTag(const QString &tag);

// --- Writing.
// Tag, program name, version and build.
void SaveHeaderToArchive(TStream &stream, const QString &tag, int32_t build);
// Properties 1 to 4 of one project; the image is compressed here.
void WriteArhivProject(TStream &body, const TArhivProject &project);
// The projects and the end mark.
void WriteProjectsBody(TStream &body, const std::vector<TArhivProject> &projects);
// Property 1 (count, entries with their projects) and the end mark.
void WriteFolderBody(TStream &body, const std::vector<TArhivFolder> &folders);
// The whole file: header with the tag, the body padded, enciphered with
// CAST-128 under ArhivKey, its masked length, the enciphered body.
QByteArray SealArchive(const QString &tag, const QByteArray &body);

// The image as one zlib stream at the maximum level.
QByteArray CompressImage(const QByteArray &image);
// Inflates exactly `count` bytes; EArchiveDamaged when the stream is
// broken, gives another size, or the count is past what the bytes could
// hold or past ArhivMaxImageSize.
QByteArray InflateImage(const QByteArray &packed, int64_t count);

// --- Reading.
// EArchiveUnknownFormat for a tag not in the table (or a file too short to
// hold one); EArchiveDamaged for a header cut short.
TArhivHeader ReadArchiveHeader(TStream &stream);
// Whether the archive comes from a later version or build.
bool ArchiveIsNewer(const TArhivHeader &header);
// The question shown then (translated).
QString ArchiveNewerQuestion(const TArhivHeader &header);
// Reads the masked length and the body behind the header, deciphers and
// parses it whole. EArchiveDamaged when anything does not fit.
TArhivBody ReadArchiveBody(TStream &stream, const TArhivHeader &header);
// Both steps, for callers that do not ask.
TArhivBody ReadArchive(const QByteArray &file, TArhivHeader *header = nullptr);

// Which earlier entry each folder entry goes below (-1: the destination),
// and the name it takes: the latest earlier entry whose path, followed by
// a backslash, begins the entry's path; the name is the rest of the path.
// The first entry takes its whole path as name.
struct TArhivFolderPlace {
    int Parent = -1;
    QString Name;
};
std::vector<TArhivFolderPlace> ArchiveFolderPlaces(const std::vector<TArhivFolder> &folders);

// The comment of a restored project: the archived one (dropped when
// longer than 1000 characters) and the restore note with the moment.
QString RestoredComment(const QString &archived, const QDateTime &now);

// --- The projects database.
// The archive of one project (guid) or of every project of a folder
// (folder code > 0, no subfolders); with neither, `out` stays empty. With
// `project` given, its state in memory is the image of that project.
void SaveProjectToArhive(TdmData &dm, const QString &guid, TMemoryStream &out, int32_t folderCode,
                         TCollSmetaDocument *project, const TStreamProgress &progress = {});
// The archive of one project as memory holds it, the database never
// touched (it may be gone): number, name, comment, cipher and executor
// positions come from the project itself.
QByteArray ProjectArchiveOfMemory(TCollSmetaDocument &project, const QString &ownerName, const QDateTime &now);
// The archived projects of one folder, read from the database.
std::vector<TArhivProject> ArchiveProjectsOf(TdmData &dm, const QString &guid, int32_t folderCode,
                                             TCollSmetaDocument *project = nullptr,
                                             const TStreamProgress &progress = {});
// The project records of one folder and an end mark.
void SaveProjectsToMem(TdmData &dm, int32_t folderCode, TStream &stream);
// The folder archive of the folder (nothing for a code of 0 or less).
void SaveFolderToArhive(TdmData &dm, TMemoryStream &out, int32_t folderCode, const TStreamProgress &progress = {});

// Who restores: the display name and code of the user (owner of restored
// folders), and where failures of single projects are reported.
struct TArhivRestore {
    QString UserName;
    int32_t UserCode = 0;
    std::function<void(const QString &message)> OnError;
    QDateTime Now; // the restore moment; now when invalid
    // The progress of each project's store. A progress that raises
    // EJobStopped (the program's end) stops the restore there: the project
    // under way is rolled back, those before it stay.
    TStreamProgress Progress;
};
// Stores the projects in the folder, each with its estimates under new
// GUIDs, the next free number, the restore note, in one transaction of its
// own; a project that fails is rolled back whole, reported through OnError
// ("Ошибка при сохранении проекта" and the text), and the next follows.
// Returns the new GUID of the last stored project.
QString LoadProjectsToMem(TdmData &dm, int32_t folderCode, const std::vector<TArhivProject> &projects,
                          const QString &tag, const TArhivRestore &restore);
// Creates the folders below the destination and stores their projects.
// Each folder row is committed at once.
void LoadFolderFromArhive(TdmData &dm, const std::vector<TArhivFolder> &folders, int32_t dest,
                          const QString &tag, const TArhivRestore &restore);

// The whole restore of an archive file into the folder `dest`: header, the
// question for a newer archive (askNewer; No returns false and stores
// nothing), the body read and checked whole, then the projects or folders
// stored. EArchiveUnknownFormat or EArchiveDamaged before anything is
// stored. lastGuid: the new GUID of the last project of a projects archive.
bool RestoreArchive(TdmData &dm, const QByteArray &file, int32_t dest, const TArhivRestore &restore,
                    const std::function<bool(const QString &question)> &askNewer, QString &lastGuid);

// --- Recovery files: the changes of a project that could not be stored
// while the program was shutting down (nobody was there to read why), kept
// as a project archive in the sub-folder "Recovery" of the user's reserve
// folder, beside the backups that opening a project leaves there, until the
// next start offers to restore them.
QString RecoveryFolder(const QString &reserveFolder);
// Writes the project's recovery file (whole or not at all); its path. An
// exception with the reason when it cannot be written.
QString SaveProjectRecovery(TCollSmetaDocument &project, const QString &reserveFolder, const QString &ownerName,
                            const QDateTime &now);
// The recovery files waiting, oldest first.
QStringList RecoveryFiles(const QString &reserveFolder);
// Offers each waiting recovery file: `ask` gets the project's name and the
// file and says whether to restore it. A restored project becomes a new
// project (the restore of an archive) in the folder of the project it was
// saved from, or in `fallbackFolder` when that is gone, and its file is
// removed; a refused file moves into the reserve folder itself, where it
// stays a project archive for "Восстановить проект из архива". A file that
// cannot be read or stored is reported through restore.OnError and stays.
// The GUIDs of the restored projects.
QStringList OfferRecoveryFiles(TdmData &dm, const QString &reserveFolder, int32_t fallbackFolder,
                               const TArhivRestore &restore,
                               const std::function<bool(const QString &name, const QString &file)> &ask);
