/*
 * Packs projects and folder trees into archive files and restores them into the projects database.
 * For saving, ArchiveProjectsOf gathers rows and images, the body writers turn them into property
 * records, and SealArchive enciphers the body and puts a readable header and the masked length
 * before it. For restoring, ReadArchiveHeader checks the tag, ReadArchiveBody deciphers and parses
 * the body, and LoadProjectsToMem stores each project as a new one, with LoadFolderFromArhive
 * making the folders first. Both directions use the shared ArhivKey, which must be the same when a
 * file is opened as when it was sealed. Recovery files are ordinary archives of one project,
 * written from memory and offered for restoring later.
 */
#include "UProjectArchive.h"

#include "IBSQL.h"
#include "Registry.h"
#include "Translation.h"
#include "UConstStr.h"
#include "UDataServices.h"
#include "UJobStop.h"
#include "UClassIspolBase.h"
#include "UClassLogFile.h"
#include "UProjectDogovorCena.h"
#include "Util.h"
#include "Util3.h"
#include "UtilSaveStream.h"
#include "UdmData.h"
#include "UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zlib.h>

#include <limits>

// Read at the moment an archive is sealed or opened, so a change affects later calls.
// ArhivKeySetting only returns the configured value and does not assign it here.
QString ArhivKey = ArhivKeyDefault;

// A missing value and an empty one both lead to the default key.
QString ArhivKeySetting()
{
    const std::optional<QString> v = TRegistryStore(TRegistryScope::Machine)
                                         .ReadString(QStringLiteral("SOFTWARE\\Tarvimo\\") + ProgramName,
                                                     QStringLiteral("ArhivKey"));
    return v && !v->isEmpty() ? *v : ArhivKeyDefault;
}

namespace {

// Property codes of a project in the body.
constexpr uint16_t PropStart = 1;
// These codes are stored in the files. Giving an existing one another meaning would break the
// reading of archives already saved.
constexpr uint16_t PropRow = 2;
constexpr uint16_t PropImage = 3;
constexpr uint16_t PropMore = 4;

// Marked as not returning, so callers can go on after the check without a branch for the failed
// case.
[[noreturn]] void Damaged(const char *what)
{
    throw EArchiveDamaged(std::string("Damaged project archive: ") + what);
}

bool IsBlowfishTag(const QString &tag) { return tag == ArhivTagProjectsBF || tag == ArhivTagFolderBF; }

// Reads the records of projects up to the end mark.
std::vector<TArhivProject> ReadProjects(TStream &source, int32_t build)
{
    std::vector<TArhivProject> projects;
    TMemoryStream payload;
    TArhivProject current;
    bool open = false;
    // Stores the project gathered so far, if there is one, and begins a blank one. The reset is
    // needed because the move leaves current in an unspecified state, and parts of one project
    // must not reach the next.
    const auto close = [&] {
        if (open)
            projects.push_back(std::move(current));
        current = TArhivProject();
        open = false;
    };
    for (;;) {
        const uint16_t code = GetPropertyS(source, payload);
        if (code == END_OF_PROPERTY)
            break;
        switch (code) {
        case PropStart:
            close();
            // The start record's value is read and dropped; the record only marks where the next
            // project begins.
            payload.ReadInt32();
            open = true;
            break;
        case PropRow:
            current.Guid = StrFromStream(payload);
            current.Num = payload.ReadInt32();
            current.Name = StrFromStream(payload);
            current.Comment = StrFromStream(payload);
            // Other records open a project too, so one that comes without its start record is
            // still kept.
            open = true;
            break;
        case PropImage:
            // From ArhivBuild on the record holds the unpacked size and then the packed image;
            // earlier builds hold the bare image. The size must be read first, since that moves
            // Position() to the first packed byte.
            if (build >= ArhivBuild) {
                const int64_t count = payload.ReadInt64();
                current.Image = InflateImage(payload.Bytes().mid(payload.Position()), count);
            } else {
                current.Image = payload.Bytes();
            }
            open = true;
            break;
        case PropMore:
            current.Shifr = StrFromStream(payload);
            current.CreateDate = DelphiToDateTime(payload.ReadDouble());
            current.OwnerName = StrFromStream(payload);
            open = true;
            break;
        default:
            break; // other codes are passed over
        }
    }
    // The last project has no start record after it, so it is stored here.
    close();
    // The image is the one part a project cannot lack. A missing row or PropMore record just
    // leaves the default values.
    for (const TArhivProject &p : projects)
        if (p.Image.isEmpty())
            Damaged("a project without its image");
    return projects;
}

std::vector<TArhivFolder> ReadFolders(TStream &source, int32_t build)
{
    std::vector<TArhivFolder> folders;
    TMemoryStream payload;
    bool seen = false;
    for (;;) {
        const uint16_t code = GetPropertyS(source, payload);
        if (code == END_OF_PROPERTY)
            break;
        // Only the first property of code 1 is read; further ones and other codes are passed over.
        if (code != 1 || seen)
            continue;
        seen = true;
        // Every entry takes at least its string's count and an end mark.
        const int32_t count = ReadListCount(payload, 4);
        folders.reserve(count);
        for (int32_t i = 0; i < count; ++i) {
            TArhivFolder folder;
            const QString entry = StrFromStream(payload);
            // The cut is at the first "=", so a path may contain that sign itself: "12=A=B" gives
            // code 12 and path "A=B".
            const qsizetype eq = entry.indexOf(u'=');
            if (eq < 0)
                Damaged("a folder entry without '='");
            bool ok = false;
            // A code that is no number becomes 0 and is not refused. Restoring does not depend on
            // it, because LoadFolderFromArhive gives every folder a new code.
            folder.Code = entry.left(eq).toInt(&ok);
            folder.Path = entry.mid(eq + 1);
            // The projects lie inside the same payload and close with their own end mark, which
            // leaves the stream at the next folder entry.
            folder.Projects = ReadProjects(payload, build);
            folders.push_back(std::move(folder));
        }
    }
    if (!seen)
        Damaged("a folder archive without its folders");
    return folders;
}

QDateTime CurrentOr(const QDateTime &now) { return now.isValid() ? now : QDateTime::currentDateTime(); }

} // namespace

bool IsArchiveTag(const QString &tag)
{
    return tag == ArhivTagProjects || tag == ArhivTagFolder || tag == ArhivTagProjectsBF || tag == ArhivTagFolderBF ||
           tag == ArhivTagProjectsPlain;
}

bool IsFolderArchiveTag(const QString &tag) { return tag == ArhivTagFolder || tag == ArhivTagFolderBF; }

// ReadArchiveHeader reads these four values in the same order. They stay outside the cipher, so
// the version can be checked before the body is opened.
void SaveHeaderToArchive(TStream &stream, const QString &tag, int32_t build)
{
    StrToStream(stream, tag);
    StrToStream(stream, Tr(ProgramName));
    StrToStream(stream, ArhivVersion);
    stream.WriteInt32(build);
}

QByteArray CompressImage(const QByteArray &image)
{
    // compressBound gives the largest size the packed data can reach, so compress2 has room
    // enough. Afterwards size holds the real length, to which the buffer is cut. The unpacked size
    // is not kept in the result, so the caller has to store it.
    uLongf size = compressBound(uLong(image.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(image.constData()),
                  uLong(image.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("The project image cannot be compressed");
    packed.resize(qsizetype(size));
    return packed;
}

QByteArray InflateImage(const QByteArray &packed, int64_t count)
{
    // Deflate packs at most about 1032 to 1; a count past that, or past the
    // cap, cannot be true and must not be allocated.
    if (count < 0 || count > ArhivMaxImageSize || count > int64_t(packed.size()) * 1040 + 64)
        Damaged("an image size that cannot be");
    // By the check above, 100 packed bytes may claim at most 100 * 1040 + 64 = 104064 bytes. The
    // buffer is not initialized, so its content counts only once it has been filled completely.
    QByteArray image(qsizetype(count), Qt::Uninitialized);
    uLongf got = uLongf(count);
    uLong used = uLong(packed.size());
    const int rc = uncompress2(reinterpret_cast<Bytef *>(image.data()), &got,
                               reinterpret_cast<const Bytef *>(packed.constData()), &used);
    // A stream that ends early can still return Z_OK with fewer bytes than count, which would
    // leave raw memory at the end of the image. Comparing got with count rules that out.
    if (rc != Z_OK || int64_t(got) != count)
        Damaged("an image that does not inflate to its size");
    return image;
}

// Writes the four records of one project. ReadProjects reads the fields of each record in this
// same order, so a field added in the middle would shift those behind it; both sides must change
// together.
void WriteArhivProject(TStream &body, const TArhivProject &project)
{
    TPropertyWriter w(body);
    w.PutInt32(PropStart, 0);
    TMemoryStream &p = w.Payload();
    StrToStream(p, project.Guid);
    p.WriteInt32(project.Num);
    StrToStream(p, project.Name);
    StrToStream(p, project.Comment);
    w.Put(PropRow);
    // The unpacked size goes first, since InflateImage needs it to allocate the buffer and to
    // check the result.
    p.WriteInt64(project.Image.size());
    p.WriteBytes(CompressImage(project.Image));
    w.Put(PropImage);
    StrToStream(p, project.Shifr);
    p.WriteDouble(DateTimeToDelphi(project.CreateDate));
    StrToStream(p, project.OwnerName);
    w.Put(PropMore);
}

// The end mark is written for an empty list as well, so such a body reads back as no projects.
void WriteProjectsBody(TStream &body, const std::vector<TArhivProject> &projects)
{
    for (const TArhivProject &p : projects)
        WriteArhivProject(body, p);
    SetPropertyEnd(body);
}

// The whole tree is a single property of code 1: the folder count, then for each folder its
// "code=path" text and its projects with their end mark. The mark written last ends the outer
// body, not a project list.
void WriteFolderBody(TStream &body, const std::vector<TArhivFolder> &folders)
{
    TMemoryStream payload;
    payload.WriteInt32(int32_t(folders.size()));
    for (const TArhivFolder &f : folders) {
        StrToStream(payload, QString::number(f.Code) + u'=' + f.Path);
        WriteProjectsBody(payload, f.Projects);
    }
    SetPropertyS(payload, body, 1);
    SetPropertyEnd(body);
}

// Enciphers a copy of the body, so the caller's bytes stay as they are. The length is taken after
// enciphering, because it has to tell how many bytes follow in the file.
QByteArray SealArchive(const QString &tag, const QByteArray &body)
{
    TMemoryStream sealed(body);
    TStreamC cipher;
    cipher.Init(ArhivKey);
    cipher.SaveToStream(sealed);
    if (sealed.Size() > std::numeric_limits<int32_t>::max())
        throw std::runtime_error("The project archive is too large");
    TMemoryStream out;
    // ArhivBuild belongs to the record form that WriteArhivProject produces: it tells ReadProjects
    // that each image comes packed behind its size. The two must change together.
    SaveHeaderToArchive(out, tag, ArhivBuild);
    // The mask is undone by the same operation in ReadArchiveBody, as a value combined twice with
    // one mask by exclusive or is itself again.
    out.WriteValue<uint32_t>(uint32_t(sealed.Size()) ^ ArhivLengthMask);
    out.WriteBytes(sealed.Bytes());
    return out.Bytes();
}

// Two kinds of failure are kept apart. Up to a known tag the file counts as no archive at all,
// EArchiveUnknownFormat; once the tag is recognized, a header that ends early is a damaged
// archive.
TArhivHeader ReadArchiveHeader(TStream &stream)
{
    TArhivHeader header;
    try {
        header.Tag = StrFromStream(stream);
    } catch (const EStreamError &) {
        throw EArchiveUnknownFormat("Unknown archive format");
    }
    if (!IsArchiveTag(header.Tag))
        throw EArchiveUnknownFormat("Unknown archive format");
    try {
        header.Program = StrFromStream(stream);
        header.Version = StrFromStream(stream);
        header.Build = stream.ReadInt32();
    } catch (const EStreamError &) {
        Damaged("a header cut short");
    }
    return header;
}

// Either a later version or a higher build is enough. Equal values are not newer, so a file this
// program wrote itself raises no question.
bool ArchiveIsNewer(const TArhivHeader &header)
{
    return CompareVersionsForUpdate(header.Version, ArhivVersion) > 0 || header.Build > ArhivBuild;
}

QString ArchiveNewerQuestion(const TArhivHeader &header)
{
    return Tr(QStringLiteral("Проект создан в программе версии ")) + header.Version + u'\n' +
           Tr(QStringLiteral("Версия Вашей программы: ")) + ArhivVersion + u'\n' +
           Tr(QStringLiteral("Возможна потеря части информации!")) + u'\n' + Tr(QStringLiteral("Продолжить?"));
}

// A std::exception from reading, deciphering or parsing leaves here as EArchiveDamaged. One that
// already has this type passes unchanged, so its text does not get the prefix twice.
TArhivBody ReadArchiveBody(TStream &stream, const TArhivHeader &header)
{
    TArhivBody result;
    result.IsFolder = IsFolderArchiveTag(header.Tag);
    try {
        const uint32_t length = stream.ReadValue<uint32_t>() ^ ArhivLengthMask;
        const bool plain = header.Tag == ArhivTagProjectsPlain;
        // Checked before the buffer is sized, so a false length cannot ask for more memory than
        // the file has bytes left. An enciphered body must also be a multiple of 8 long: 24
        // passes, 20 is refused, while a plain body may have either length.
        if (int64_t(length) > stream.Remaining() || (!plain && length % 8 != 0))
            Damaged("a body length that does not fit the file");
        TMemoryStream body;
        body.SetSize(length);
        stream.ReadBuffer(body.Bytes().data(), length);
        body.Rewind();
        if (!plain) {
            // The tag selects the cipher. SealArchive writes with TStreamC; bodies under the
            // Blowfish tags and the plain tag are accepted here for reading.
            if (IsBlowfishTag(header.Tag)) {
                TStreamBF cipher;
                cipher.Init(ArhivKey);
                cipher.LoadFromStream(body);
            } else {
                TStreamC cipher;
                cipher.Init(ArhivKey);
                cipher.LoadFromStream(body);
            }
        }
        if (result.IsFolder)
            result.Folders = ReadFolders(body, header.Build);
        else
            result.Projects = ReadProjects(body, header.Build);
    } catch (const EArchiveDamaged &) {
        throw;
    } catch (const std::exception &e) {
        throw EArchiveDamaged(std::string("Damaged project archive: ") + e.what());
    }
    return result;
}

TArhivBody ReadArchive(const QByteArray &file, TArhivHeader *header)
{
    TMemoryStream stream(file);
    const TArhivHeader h = ReadArchiveHeader(stream);
    // Filled before the body is read, so the caller has the header even if the body turns out to
    // be damaged. Whether the archive is newer is not checked here.
    if (header)
        *header = h;
    return ReadArchiveBody(stream, h);
}

// Finds each folder's parent among the entries before it. For "A", "A\B" and "A\B\C" the third
// looks back, meets "A\B" first and gets Parent 1 and the name "C". Going backwards through a
// depth-first list meets the nearest ancestor before the farther ones. A parent's index is thus
// always lower than its child's, which LoadFolderFromArhive relies on.
std::vector<TArhivFolderPlace> ArchiveFolderPlaces(const std::vector<TArhivFolder> &folders)
{
    std::vector<TArhivFolderPlace> places(folders.size());
    for (size_t i = 0; i < folders.size(); ++i) {
        const QString &path = folders[i].Path;
        TArhivFolderPlace &place = places[i];
        if (i == 0) {
            // The first folder is the root of the archive and keeps its whole path as its name.
            place.Name = path;
            continue;
        }
        for (size_t j = i; j-- > 0;) {
            // The added backslash keeps "A" from passing for the parent of "AB\C".
            const QString prefix = folders[j].Path + u'\\';
            if (path.size() > prefix.size() && path.startsWith(prefix)) {
                place.Parent = int(j);
                place.Name = path.mid(prefix.size());
                break;
            }
        }
        // Without an ancestor in the list the last part of the path becomes the name. For a path
        // with no backslash lastIndexOf gives -1, so mid(0) takes all of it.
        if (place.Parent < 0)
            place.Name = path.mid(path.lastIndexOf(u'\\') + 1);
    }
    return places;
}

// A comment longer than 1000 characters is dropped whole, not cut; one of exactly 1000 is kept.
// The note of the restore is added in both cases.
QString RestoredComment(const QString &archived, const QDateTime &now)
{
    const QString kept = archived.size() > 1000 ? QString() : archived;
    return kept + Tr(QStringLiteral(" Проект восстановлен из архива: ")) + now.toString(QStringLiteral("dd.MM.yyyy")) +
           Tr(QStringLiteral(" в ")) + now.toString(QStringLiteral("hh:mm"));
}

// A GUID takes precedence over the folder code, and with neither the result is empty. A project
// passed in supplies the image for each row found, so it belongs together with its own GUID.
std::vector<TArhivProject> ArchiveProjectsOf(TdmData &dm, const QString &guid, int32_t folderCode,
                                             TCollSmetaDocument *project, const TStreamProgress &progress)
{
    std::vector<TArhivProject> out;
    if (guid.isEmpty() && folderCode <= 0)
        return out;
    std::unique_ptr<TIBSQL> q = dm.IBSQL_dbProjCreate();
    const QString fields = QStringLiteral(
        "select GUID, CODEPAR, NUM, NAME, COMMENT, EDITDATE, SHIFR, CREATEDATE, OWNERNAME from PROJECTS ");
    if (!guid.isEmpty()) {
        q->SetSQL(fields + QStringLiteral("where GUID = :GUID"));
        q->ParamByName(QStringLiteral("GUID")).SetString(guid);
    } else {
        q->SetSQL(fields + QStringLiteral("where CODEPAR = :codepar"));
        q->ParamByName(QStringLiteral("codepar")).SetInteger(folderCode);
    }
    q->ExecQuery();
    while (!q->Eof()) {
        TArhivProject a;
        a.Guid = q->FieldByName(QStringLiteral("GUID")).AsString();
        a.Num = q->FieldByName(QStringLiteral("NUM")).AsInteger();
        a.Name = q->FieldByName(QStringLiteral("NAME")).AsString();
        a.Comment = q->FieldByName(QStringLiteral("COMMENT")).AsString();
        a.Shifr = q->FieldByName(QStringLiteral("SHIFR")).AsString();
        a.CreateDate = q->FieldByName(QStringLiteral("CREATEDATE")).AsDateTime();
        a.OwnerName = q->FieldByName(QStringLiteral("OWNERNAME")).AsString();
        out.push_back(std::move(a));
        q->Next();
    }
    // All rows are in memory and the query is closed before the first project is loaded through a
    // statement of its own.
    q->Close();

    for (TArhivProject &a : out) {
        TMemoryStream image;
        if (project) {
            project->SaveToArhiv(image, progress);
        } else {
            // A new object for each row, so nothing of one project carries over into the next
            // image.
            TCollSmetaDocument loaded;
            loaded.Guid = a.Guid;
            loaded.CollIspBase = LoadIspolsFromBase(dm, false, a.Guid, 0);
            TIBSQL sq(dm.DBProj);
            // A project that does not load ends the whole archive with an exception instead of
            // being left out of it unnoticed.
            if (!loaded.LoadFromBase(sq, false, progress))
                throw std::runtime_error(Tr(QStringLiteral("Ошибка открытия проекта")).toStdString());
            loaded.CalcDocument(nullptr, nullptr, false);
            loaded.SaveToArhiv(image, progress);
        }
        a.Image = image.Bytes();
    }
    return out;
}

namespace {

QByteArray SealProjects(const std::vector<TArhivProject> &projects)
{
    TMemoryStream body;
    WriteProjectsBody(body, projects);
    return SealArchive(ArhivTagProjects, body.Bytes());
}

} // namespace

void SaveProjectToArhive(TdmData &dm, const QString &guid, TMemoryStream &out, int32_t folderCode,
                         TCollSmetaDocument *project, const TStreamProgress &progress)
{
    // Cleared before the check, so a call without a GUID or folder leaves an empty stream and not
    // an earlier archive.
    out.Clear();
    if (guid.isEmpty() && folderCode <= 0)
        return;
    out.SetBytes(SealProjects(ArchiveProjectsOf(dm, guid, folderCode, project, progress)));
    // The position is left at the end, so a caller that wants to read the archive from this stream
    // has to rewind it first.
    out.SetPosition(out.Size());
}

// Needs no database: row values and image both come from the object as it stands, with unsaved
// changes. The creation date is therefore the moment passed in, not that of a stored row.
QByteArray ProjectArchiveOfMemory(TCollSmetaDocument &project, const QString &ownerName, const QDateTime &now)
{
    TArhivProject a;
    a.Guid = project.Guid;
    a.Num = project.ProjNum;
    a.Name = project.ProjName.isEmpty() ? project.Name : project.ProjName;
    a.Comment = project.ProjComment;
    a.Shifr = project.Num;
    a.CreateDate = now;
    a.OwnerName = ownerName;
    TMemoryStream image;
    project.SaveToArhiv(image, {}, TCollSmetaDocument::TArhivIspols::FromMemory);
    a.Image = image.Bytes();
    return SealProjects({a});
}

QString RecoveryFolder(const QString &reserveFolder)
{
    return QDir(reserveFolder).filePath(QStringLiteral("Recovery"));
}

QString SaveProjectRecovery(TCollSmetaDocument &project, const QString &reserveFolder, const QString &ownerName,
                            const QDateTime &now)
{
    if (reserveFolder.trimmed().isEmpty())
        throw std::runtime_error("No reserve folder for the recovery file");
    const QString folder = RecoveryFolder(reserveFolder);
    if (!QDir().mkpath(folder))
        throw std::runtime_error(("Cannot make the folder " + folder).toStdString());
    // The GUID names the project; the moment keeps two ends apart.
    QString guid = project.Guid;
    // Braces and other characters outside letters, digits and hyphens are removed for the file
    // name: "{AB-1}" becomes "AB-1". If nothing is left, "project" takes its place.
    guid.remove(QRegularExpression(QStringLiteral("[^0-9A-Za-z-]")));
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString file = QDir(folder).filePath((guid.isEmpty() ? QStringLiteral("project") : guid) +
                                               QLatin1Char('-') + stamp + QStringLiteral(".spr"));
    QString error;
    if (!SaveUserFile(file, ProjectArchiveOfMemory(project, ownerName, now), error))
        throw std::runtime_error(error.toStdString());
    return file;
}

QStringList RecoveryFiles(const QString &reserveFolder)
{
    if (reserveFolder.trimmed().isEmpty())
        return {};
    const QDir folder(RecoveryFolder(reserveFolder));
    QStringList files;
    // QDir::Time alone puts the newest file first; reversed, the oldest is offered first. Only the
    // Recovery subfolder is searched, not the reserve folder above it.
    for (const QFileInfo &f : folder.entryInfoList({QStringLiteral("*.spr")}, QDir::Files, QDir::Time | QDir::Reversed))
        files << f.absoluteFilePath();
    return files;
}

// Works through the recovery files one by one; a failure is reported and the next file follows. A
// file is deleted only after its project has come back with a GUID, so one that could not be
// restored is offered again at the next call. The result holds the new GUIDs.
QStringList OfferRecoveryFiles(TdmData &dm, const QString &reserveFolder, int32_t fallbackFolder,
                               const TArhivRestore &restore,
                               const std::function<bool(const QString &name, const QString &file)> &ask)
{
    QStringList restored;
    const auto report = [&](const QString &file, const QString &reason) {
        if (LogFile)
            LogFile->Write(QStringLiteral("Файл восстановления ") + file + QStringLiteral(": ") + reason);
        if (restore.OnError)
            restore.OnError(Tr(QStringLiteral("Проект из файла восстановления не восстановлен:")) +
                            QLatin1Char('\n') + QDir::toNativeSeparators(file) + QLatin1Char('\n') + reason);
    };
    for (const QString &file : RecoveryFiles(reserveFolder)) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            report(file, in.errorString());
            continue;
        }
        const QByteArray bytes = in.readAll();
        // Closed before the file is moved or deleted, which Windows refuses while it is open.
        in.close();
        try {
            const TArhivBody body = ReadArchive(bytes);
            // The question names one project and one GUID is expected back, so a folder or any
            // other number of projects is refused.
            if (body.IsFolder || body.Projects.size() != 1)
                throw EArchiveDamaged("not one project");
            const TArhivProject &project = body.Projects.front();
            if (!ask(project.Name, file)) {
                // A declined file moves up into the reserve folder, where RecoveryFiles does not
                // look, so it is not offered again. QFile::rename does not overwrite; if the name
                // is taken, the file stays where it was and that is reported.
                const QString kept = QDir(reserveFolder).filePath(QFileInfo(file).fileName());
                if (!QFile::rename(file, kept))
                    report(file, Tr(QStringLiteral("Файл не удалось перенести в папку резервных копий.")));
                continue;
            }
            // Into the folder of the project it was saved from, when that
            // project is still there.
            int32_t dest = fallbackFolder;
            {
                std::unique_ptr<TIBSQL> q = dm.IBSQL_dbProjCreate();
                q->SetSQL(QStringLiteral("select CODEPAR from PROJECTS where GUID = :GUID"));
                q->ParamByName(QStringLiteral("GUID")).SetString(project.Guid);
                q->ExecQuery();
                // With no such row, or an empty CODEPAR, the project goes into fallbackFolder.
                if (!q->Eof() && !q->Fields(0).IsNull())
                    dest = q->Fields(0).AsInteger();
                q->Close();
            }
            QString guid;
            // No question function is passed, so a file from a newer program is restored without
            // asking.
            RestoreArchive(dm, bytes, dest, restore, {}, guid);
            if (guid.isEmpty())
                continue; // reported through OnError; the file stays
            restored << guid;
            if (!QFile::remove(file))
                report(file, Tr(QStringLiteral("Проект восстановлен, но файл не удалось удалить.")));
        } catch (const std::exception &e) {
            report(file, QString::fromUtf8(e.what()));
        }
    }
    return restored;
}

// Writes the bare project records with their end mark: no header, no cipher and no length before
// them.
void SaveProjectsToMem(TdmData &dm, int32_t folderCode, TStream &stream)
{
    WriteProjectsBody(stream, ArchiveProjectsOf(dm, QString(), folderCode));
}

namespace {

// The folder and, depth first with siblings by name, every folder below.
// The path is taken by value: it may live in `out`, which grows here.
void LoadFolderPath(TIBDatabase &db, int32_t code, const QString path, std::vector<TArhivFolder> &out)
{
    // The children are collected first and the statement is released before the recursion, so a
    // deep tree does not hold one open statement per level.
    std::vector<std::pair<int32_t, QString>> children;
    {
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("select CODESELF, NAME from FOLDERS where CODEPAR = :codepar order by NAME"));
        q.ParamByName(QStringLiteral("codepar")).SetInteger(code);
        q.ExecQuery();
        while (!q.Eof()) {
            children.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).AsString().trimmed());
            q.Next();
        }
        q.Close();
    }
    for (const auto &[child, name] : children) {
        TArhivFolder f;
        f.Code = child;
        f.Path = path + u'\\' + name;
        // A folder is entered before its own children. ArchiveFolderPlaces depends on this order,
        // as it looks for parents only among earlier entries.
        out.push_back(f);
        LoadFolderPath(db, child, f.Path, out);
    }
}

} // namespace

void SaveFolderToArhive(TdmData &dm, TMemoryStream &out, int32_t folderCode, const TStreamProgress &progress)
{
    out.Clear();
    if (folderCode <= 0)
        return;
    std::vector<TArhivFolder> folders;
    {
        TIBSQL q(dm.DBProj);
        q.SetSQL(QStringLiteral("select NAME from FOLDERS where CODESELF = :codeself"));
        q.ParamByName(QStringLiteral("codeself")).SetInteger(folderCode);
        q.ExecQuery();
        if (q.Eof())
            throw std::runtime_error("The folder does not exist");
        TArhivFolder root;
        root.Code = folderCode;
        root.Path = q.Fields(0).AsString();
        q.Close();
        folders.push_back(root);
    }
    // The root is already entry 0, and its untrimmed name begins every path below it.
    LoadFolderPath(dm.DBProj, folderCode, folders.front().Path, folders);
    // Each entry takes only the projects lying directly in its folder; those deeper down belong to
    // entries of their own. A folder without projects keeps an empty list and is still archived.
    for (TArhivFolder &f : folders)
        f.Projects = ArchiveProjectsOf(dm, QString(), f.Code, nullptr, progress);
    TMemoryStream body;
    WriteFolderBody(body, folders);
    out.SetBytes(SealArchive(ArhivTagFolder, body.Bytes()));
    out.SetPosition(out.Size());
}

namespace {

// One archived project into the folder, in one transaction; its new GUID.
QString StoreProject(TdmData &dm, TCollSmetaDocument &project, const TArhivProject &a, int32_t folderCode,
                     const QString &tag, const QDateTime &now, const TStreamProgress &progress)
{
    {
        TMemoryStream image(a.Image);
        project.Guid = a.Guid;
        project.LoadFromArhiv(image, tag, progress);
    }
    // The archived GUID serves only for loading. From here the object is a new project, and the
    // GUID returned at the end is the one it holds after this step.
    project.SetNewProject();
    project.ProjName = a.Name;
    project.Name = a.Name;
    project.ProjComment = RestoredComment(a.Comment, now);
    // The counterpart of ProjectArchiveOfMemory, which stores the project's Num as Shifr.
    project.set_Num(a.Shifr);
    project.StateDoc = 2;
    // Everything is marked as changed, because nothing of this new project is in the database yet.
    project.ModifyProp = project.ModifyKoef = project.ModifyDopZat = project.ModifyPrnOpt = project.ModifyDCena = true;
    project.KoeffToSmet(-1);
    project.KoefProcToSmet(-1);
    CalcDogovorCenaByRule(project, nullptr, nullptr);
    project.CalcDocument(nullptr, nullptr, false);

    TInsertProjectRow row = InsertProjectRowOf(project);
    // The row and the documents go in together, the number taken inside the
    // same transaction: a failure leaves nothing of the project.
    project.SaveToBase(dm.DBProj, progress, [&](TIBSQL &q) {
        // If the highest number is 41, the project gets 42. Row and object both receive it, so
        // that the two agree after saving.
        row.NumInBase = TdmData::ProjectMaxNumber(q) + 1;
        project.NumInBase = row.NumInBase;
        InsertProjectRow(q, row, folderCode, a.OwnerName, a.CreateDate);
    });
    return project.Guid;
}

} // namespace

// Stores the projects one after another and returns the GUID of the last one that succeeded, or an
// empty text if none did. A failed project is logged and reported and the rest go on, so a
// returned GUID does not mean that all were stored.
QString LoadProjectsToMem(TdmData &dm, int32_t folderCode, const std::vector<TArhivProject> &projects,
                          const QString &tag, const TArhivRestore &restore)
{
    QString last;
    TCollSmetaDocument project;
    // Taken once, so all projects of one restore carry the same moment in their comments.
    const QDateTime now = CurrentOr(restore.Now);
    for (const TArhivProject &a : projects) {
        try {
            last = StoreProject(dm, project, a, folderCode, tag, now, restore.Progress);
        } catch (const EJobStopped &) {
            // Not a project that failed: the restore ends here.
            throw;
        } catch (const std::exception &e) {
            const QString text = QString::fromUtf8(e.what());
            if (LogFile)
                LogFile->Write(QStringLiteral("Архив проектов: ошибка восстановления \"%1\": %2").arg(a.Name, text));
            if (restore.OnError)
                restore.OnError(Tr(QStringLiteral("Ошибка при сохранении проекта")) + u'\n' + text);
        }
    }
    return last;
}

// Makes the folders in archive order under new codes and fills each with its projects before the
// next. codes maps an entry's index to its new code; as a parent comes before its children, its
// code is known when a child needs it. Entries without a parent go under dest.
void LoadFolderFromArhive(TdmData &dm, const std::vector<TArhivFolder> &folders, int32_t dest, const QString &tag,
                          const TArhivRestore &restore)
{
    const std::vector<TArhivFolderPlace> places = ArchiveFolderPlaces(folders);
    std::vector<int32_t> codes(folders.size(), 0);
    for (size_t i = 0; i < folders.size(); ++i) {
        const int32_t parent = places[i].Parent < 0 ? dest : codes[size_t(places[i].Parent)];
        const int32_t code = int32_t(dm.Generate(QStringLiteral("Select GEN_ID(GEN_FOLDERS, 1) FROM RDB$DATABASE")));
        TIBSQL &q = dm.sqProj;
        q.Close();
        q.SetSQL(QStringLiteral("insert into FOLDERS (CODEPAR, CODESELF, NAME, MODE, OWNER, OWNERCODE) "
                                "values (:codepar, :codeself, :name, 0, :owner, :ownercode)"));
        q.ParamByName(QStringLiteral("codepar")).SetInteger(parent);
        q.ParamByName(QStringLiteral("codeself")).SetInteger(code);
        q.ParamByName(QStringLiteral("name")).SetString(places[i].Name);
        q.ParamByName(QStringLiteral("owner")).SetString(restore.UserName);
        q.ParamByName(QStringLiteral("ownercode")).SetInteger(restore.UserCode);
        q.ExecQuery();
        q.Close();
        // The folder is committed before its projects, each of which is stored in a transaction of
        // its own. A restore that breaks off later therefore leaves the folders made so far.
        dm.TransProj.CommitRetaining();
        codes[i] = code;
        LoadProjectsToMem(dm, code, folders[i].Projects, tag, restore);
    }
}

// False means only that the user declined a newer archive; damage is thrown. True does not prove
// that every project was stored, since single failures go to restore.OnError. lastGuid stays empty
// for a folder archive.
bool RestoreArchive(TdmData &dm, const QByteArray &file, int32_t dest, const TArhivRestore &restore,
                    const std::function<bool(const QString &question)> &askNewer, QString &lastGuid)
{
    lastGuid.clear();
    TMemoryStream stream(file);
    const TArhivHeader header = ReadArchiveHeader(stream);
    // Asked after the header and before the body, so declining costs no deciphering and touches no
    // data. Without a question function a newer archive is simply read.
    if (ArchiveIsNewer(header) && askNewer && !askNewer(ArchiveNewerQuestion(header)))
        return false;
    const TArhivBody body = ReadArchiveBody(stream, header);
    if (body.IsFolder)
        LoadFolderFromArhive(dm, body.Folders, dest, header.Tag, restore);
    else
        lastGuid = LoadProjectsToMem(dm, dest, body.Projects, header.Tag, restore);
    return true;
}
