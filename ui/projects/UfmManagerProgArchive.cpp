// The archive commands of the project manager window: a project or a folder
// into a ".spr" file, a copy to a chosen folder or to an e-mail, and the
// restore of an archive into a folder the user picks.

#include "UfmManagerProg.h"

#include "StrUtilsQV.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UJobStop.h"
#include "UManagerProgCommon.h"
#include "UProjectArchive.h"
#include "UProjectSeam.h"
#include "UfmProjectMove.h"
#include "UdmData.h"
#include "UserFile.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

// Each command copies the selected project or folder code, asks for a file, and then works through
// the helpers above the class methods. ProjectArchive and SaveFolderToArhive build the whole
// archive in memory before WriteWhole touches the disk, so a stop or a failed read leaves the
// target file alone. The load goes the other way: header, body, destination dialog, and then the
// database. Most commands run inside RunCommand, which logs and shows what they throw;
// actProjectSaveTo35Execute handles its own errors. Hooks of ProjectSeam replace the file dialog
// and the mail program when they are set.
const QString ArchiveFilter = QStringLiteral("Проекты (*.spr)|*.spr|Все файлы|*.*");

// "caption|pattern|caption|pattern" as a filter of the Qt dialog.
QString QtFilter(const QString &filter)
{
    // The parts are taken in pairs, and an odd part at the end is ignored. Untranslated, the
    // archive filter gives "Проекты (*.spr);;Все файлы (*)": the first caption already has a
    // bracket and stays as it is, the second gets its pattern appended, with "*.*" turned into "*"
    // so that names without a dot match too.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString pattern = parts[i + 1] == QStringLiteral("*.*") ? QStringLiteral("*") : parts[i + 1];
        const QString caption = Tr(parts[i]);
        out << (caption.contains(u'(') ? caption : caption + QStringLiteral(" (") + pattern + u')');
    }
    return out.join(QStringLiteral(";;"));
}

QString AskArchiveFile(QWidget *owner, bool save, const QString &folder, const QString &name)
{
    const QString filter = Tr(ArchiveFilter);
    // The hook gets the filter in its "caption|pattern" form; QtFilter converts it for the Qt
    // dialogs alone. Either way an empty result means that the user cancelled, and the callers
    // rely on that.
    if (ProjectSeam().ArchiveFileDialog)
        return ProjectSeam().ArchiveFileDialog(owner, save, folder, name, filter);
    const QString start = name.isEmpty() ? folder : QDir(folder).filePath(name);
    return save ? QFileDialog::getSaveFileName(owner, QString(), start, QtFilter(filter))
                : QFileDialog::getOpenFileName(owner, QString(), start, QtFilter(filter));
}

QString WithSprExtension(const QString &file)
{
    // The test ignores case, so "a.SPR" stays, while "a.zip" becomes "a.zip.spr".
    return file.endsWith(QStringLiteral(".spr"), Qt::CaseInsensitive) ? file : file + QStringLiteral(".spr");
}

// The user's file whole or not at all: a failed write leaves no half file
// and raises the message with the reason.
void WriteWhole(const QString &path, const QByteArray &bytes)
{
    QString error;
    // toStdString gives UTF-8, and the handlers that show or log what() decode it with fromUtf8,
    // so a Cyrillic reason survives the trip.
    if (!SaveUserFile(path, bytes, error))
        throw std::runtime_error(error.toStdString());
}

// The archive of a stored project; its progress in the status line, where
// it stops at the program's end.
QByteArray ProjectArchive(const QString &guid)
{
    const TManagerJobProgress progress;
    TMemoryStream out;
    try {
        SaveProjectToArhive(DataModule(), guid, out, 0, nullptr, progress.Stream());
    } catch (const EJobStopped &e) {
        // Thrown again as the same type, so that the caller still reports a stop as information
        // and not as an error; the added first line says that no archive was written.
        throw EJobStopped(Tr(QStringLiteral("Архив не записан.")) + u'\n' + e.Reason);
    }
    return out.Bytes();
}

void Inform(const QString &text) { QVMessageBox(Tr(text), ProgramName, MB_ICONINFORMATION); }

} // namespace

void TfmManagerProg::actProjectSaveToArhivExecute()
{
    const CDataProject *current = CurrentProject();
    if (!current)
        return;
    // A copy, because the file dialog and the long save run before the last use of the record, and
    // the pointer need not stay valid that long.
    const CDataProject project = *current;
    RunCommand(
        [&] {
            // The archive is read by GUID through the data module, so a project open for editing
            // is saved first to get its latest changes in.
            if (ProjectSeam().SaveOpenProject)
                ProjectSeam().SaveOpenProject();
            // Number 12 and name "Мост" give "12_Мост", which is then made into a valid file name.
            const QString name = MakeFileNameFromString(QString::number(project.Num) + u'_' + project.Name);
            const QString file = AskArchiveFile(this, true, CurUser().FolderArhiv, name);
            if (file.isEmpty())
                return;
            {
                // The inner block ends the wait cursor before the success message opens.
                TWaitCursor wait;
                WriteWhole(WithSprExtension(file), ProjectArchive(project.Guid));
            }
            Inform(QStringLiteral("Проект успешно сохранен в архив"));
        },
        false);
}

void TfmManagerProg::actFolderSaveToArhivExecute()
{
    const CDataFolder *folder = CurrentFolder();
    // Nodes without a folder record and codes of zero or below have no folder to archive.
    if (!folder || folder->CodeSelf <= 0)
        return;
    const int32_t code = folder->CodeSelf;
    RunCommand(
        [&] {
            const QString file = AskArchiveFile(this, true, CurUser().FolderArhiv, QString());
            if (file.isEmpty())
                return;
            {
                TWaitCursor wait;
                const TManagerJobProgress progress;
                TMemoryStream out;
                try {
                    // The stream is filled completely before WriteWhole runs; a stop throws past
                    // the write, so an existing file of that name keeps its content.
                    SaveFolderToArhive(DataModule(), out, code, progress.Stream());
                } catch (const EJobStopped &e) {
                    throw EJobStopped(Tr(QStringLiteral("Архив не записан.")) + u'\n' + e.Reason);
                }
                WriteWhole(WithSprExtension(file), out.Bytes());
            }
            Inform(QStringLiteral("Папка проектов успешно сохранена в архив"));
        },
        false);
}

void TfmManagerProg::actProjectLoadFromArhivExecute()
{
    const QString file = AskArchiveFile(this, false, CurUser().FolderArhiv, QString());
    if (file.isEmpty())
        return;
    // Here the reload after a failure stays on, unlike in the save commands, because a restore
    // that breaks off may already have changed the folders.
    RunCommand([&] {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error(in.errorString().toStdString());
        TMemoryStream stream(in.readAll());
        in.close();
        TArhivHeader header;
        try {
            // The header must be read first: the body is read on from the same stream and needs
            // the header to be understood.
            header = ReadArchiveHeader(stream);
        } catch (const EArchiveUnknownFormat &) {
            QVMessageBox(Tr(QStringLiteral("Ошибка! Файл неизвестного формата!")), ProgramName, MB_ICONERROR);
            return;
        }
        // The question comes up for a newer archive only; any answer but Yes ends the command
        // before the body is read.
        if (ArchiveIsNewer(header) &&
            QVMessageBox(ArchiveNewerQuestion(header), ProgramName, MB_YESNO | MB_ICONINFORMATION) != IDYES)
            return;
        TArhivBody body;
        try {
            // The body is read completely before the destination is asked for and the database is
            // changed, so a damaged file restores nothing.
            body = ReadArchiveBody(stream, header);
        } catch (const EArchiveDamaged &e) {
            if (LogFile)
                LogFile->Write(QStringLiteral("Архив проектов: ") + file + QStringLiteral(" - ") +
                               QString::fromUtf8(e.what()));
            QVMessageBox(Tr(QStringLiteral("Файл архива повреждён. Ничего не восстановлено.")), ProgramName,
                         MB_ICONERROR);
            return;
        }

        TfmProjectMove dialog(this, FData, QString(), file);
        const CDataFolder *folder = CurrentFolder();
        // The dialog starts at the selected folder, or at 0 when the selected node has none, and
        // hands the chosen destination back in the same field.
        dialog.FFolderDestCode = folder ? folder->CodeSelf : 0;
        dialog.exec();
        if (!dialog.Apply)
            return;
        const int32_t dest = dialog.FFolderDestCode;

        TArhivRestore restore;
        restore.UserName = FData.User().DisplayName;
        restore.UserCode = FData.User().UCode;
        int failed = 0;
        // A refused project is reported here and counted, without an exception. The counter is
        // captured by reference, so it must outlive the load calls below.
        restore.OnError = [&failed](const QString &message) {
            ++failed;
            QVMessageBox(message, ProgramName, MB_ICONERROR);
        };
        // Set by a project archive only. After a folder archive it stays empty, and so does
        // SearchProjectGuid.
        QString last;
        try {
            TWaitCursor wait;
            const TManagerJobProgress progress;
            restore.Progress = progress.Stream();
            TdmData &dm = DataModule();
            if (body.IsFolder)
                LoadFolderFromArhive(dm, body.Folders, dest, header.Tag, restore);
            else
                last = LoadProjectsToMem(dm, dest, body.Projects, header.Tag, restore);
        } catch (const EJobStopped &e) {
            // The projects stored before the stop stay, and show.
            LoadFoldersSelecting(dest);
            SearchFolderCode = dest;
            // Goes on to RunCommand, which shows it as information. The tree is already reloaded
            // at the destination by then, and SearchFolderCode keeps that folder for the reload
            // RunCommand does itself.
            throw EJobStopped(Tr(QStringLiteral("Архив проектов загружен не полностью.")) + u'\n' + e.Reason);
        }
        // The tree is read again with the destination selected and the last
        // restored project focused.
        SearchProjectGuid = last;
        LoadFoldersSelecting(dest);
        SearchFolderCode = dest;
        // Told only when every project came in; a project refused has
        // said why already.
        if (failed == 0)
            Inform(QStringLiteral("Архив проектов загружен!"));
    });
}

void TfmManagerProg::actProjectSaveTo35Execute()
{
    const CDataProject *current = CurrentProject();
    if (!current)
        return;
    const CDataProject project = *current;
    // The name is cut to 32 characters before it is cleaned; the user can still change it in the
    // dialog.
    const QString file = AskArchiveFile(this, true, CurUser().FolderArhiv, ClearFileName(project.Name.left(32)));
    if (file.isEmpty())
        return;
    // Not run through RunCommand: the user sees one general message for a failure, and the exact
    // reason goes to the log.
    try {
        QByteArray bytes;
        {
            TWaitCursor wait;
            bytes = ProjectArchive(project.Guid);
        }
        // The archive is already in memory, so its exact size can be compared with the free space
        // of the target folder. If the volume cannot be determined the check is skipped and the
        // write decides. The size is shown in whole kilobytes, rounded down: 5000 bytes read as 4.
        const QStorageInfo storage(QFileInfo(file).absolutePath());
        if (storage.isValid() && storage.bytesAvailable() < bytes.size()) {
            QVMessageBox(Tr(QStringLiteral("Недостаточно свободного места на диске.")) + u'\n' +
                             Tr(QStringLiteral("Требуемый объём - ")) + QString::number(bytes.size() / 1024) +
                             Tr(QStringLiteral("Кб")),
                         ProgramName, MB_ICONERROR);
            return;
        }
        WriteWhole(file, bytes);
    } catch (const EJobStopped &e) {
        if (LogFile)
            LogFile->Write(QStringLiteral("Архив проектов: ") + file + QStringLiteral(" - ") + e.Reason);
        QVMessageBox(e.Reason, ProgramName, MB_ICONINFORMATION);
    } catch (const std::exception &e) {
        if (LogFile)
            LogFile->Write(QStringLiteral("Архив проектов: ") + file + QStringLiteral(" - ") + QString::fromUtf8(e.what()));
        QVMessageBox(Tr(QStringLiteral("Ошибка WINDOWS при создании файла.")), ProgramName, MB_ICONERROR);
    }
}

void TfmManagerProg::actProjectSendMailExecute()
{
    const CDataProject *current = CurrentProject();
    if (!current)
        return;
    const CDataProject project = *current;
    RunCommand(
        [&] {
            const QString dir = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                    .filePath(QStringLiteral("borvina"));
            if (!QDir().mkpath(dir))
                throw std::runtime_error(("Cannot create the folder " + dir).toStdString());
            // The name is shortened before ".spr" is added, so a long project name cannot cost the
            // file its extension.
            const QString path =
                QDir(dir).filePath(MakeFileNameFromString(ClearFileName(project.Name.left(32)) + QStringLiteral(".spr")));
            {
                TWaitCursor wait;
                WriteWhole(path, ProjectArchive(project.Guid));
            }
            // The file is left in the temporary folder: xdg-email is started detached and may read
            // the attachment after this method has returned.
            if (ProjectSeam().MailAttachment)
                ProjectSeam().MailAttachment(path);
            else
                QProcess::startDetached(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), path});
        },
        false);
}
