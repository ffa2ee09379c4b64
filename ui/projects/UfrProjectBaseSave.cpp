// The project structure frame: saving the project (to a copy when somebody
// else saved it meanwhile, to a recovery file during a shut-down), dropping
// the deleted documents once stored, and purging them from the database.

#include "UfrProjectBase.h"
#include "UfrProjectBasePrivate.h"

#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassSmeta.h"
#include "UClassUserParams.h"
#include "UProjectArchive.h"
#include "UProjectTreeModel.h"
#include "UShutdown.h"
#include "UdmData.h"

#include <QDateTime>
#include <QFile>
#include <QTreeView>

using namespace ProjectBaseDetail;

bool TfrProjectBase::SaveProject()
{
    // A save is not cut short by the deadline of a shut-down.
    const TShutdownKeepingWrite keeping;
    const TJob job(*this);
    // The deleted documents leave the tree and the project only once the
    // project is stored; a failed save keeps every mark and every row, so
    // that nothing the user did is lost and the next save writes it all.
    const auto failed = [this](const std::exception &e) {
        const QString reason = QString::fromUtf8(e.what());
        if (LogFile)
            LogFile->Write(QStringLiteral("Project save failed: ") + reason);
        // The program is ending and nobody can be told: the changes go to a
        // recovery file, which the next start offers to restore.
        if (ShutdownBegun())
            return KeepInRecoveryFile();
        Warn(Tr(QStringLiteral("Проект не сохранен.")) + QLatin1Char('\n') + reason, MB_ICONERROR);
        Repaint();
        return false;
    };
    try {
        FHost.SaveProj1();
    } catch (const EProjectSaveConflict &e) {
        // Somebody else saved the project since it was opened: the changes
        // made here can still go into a copy, the other save stays.
        const QString reason = QString::fromUtf8(e.what());
        if (LogFile)
            LogFile->Write(QStringLiteral("Project save refused: ") + reason);
        if (!AskYesNo(reason + QStringLiteral("\n\n") + Tr(QStringLiteral("Сохранить проект как копию?")),
                      MB_ICONWARNING | MB_KEEPYES)) {
            Repaint();
            return false;
        }
        try {
            FHost.SaveProjCopy();
        } catch (const std::exception &copyFailure) {
            return failed(copyFailure);
        }
        if (TCollSmetaDocument *proj = getCurProj())
            FHost.SetWindowCaption(proj->Name);
    } catch (const std::exception &e) {
        return failed(e);
    }
    DropRecoveryFile();
    ClearDelDocs();
    FModify = false;
    Repaint();
    return true;
}

bool TfrProjectBase::KeepInRecoveryFile()
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj)
        return false;
    try {
        const QString file =
            SaveProjectRecovery(*proj, CurUser().FolderRezerv, CurUser().Name, QDateTime::currentDateTime());
        if (LogFile)
            LogFile->Write(QStringLiteral("Project kept in the recovery file ") + file);
        UseRecoveryFile(file);
        FModify = false;
        return true;
    } catch (const std::exception &e) {
        if (LogFile)
            LogFile->Write(QStringLiteral("Project recovery file not written: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool TfrProjectBase::KeepSnapshotForRecovery()
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj || InJob())
        return false;
    // Written whole before the deadline may come.
    const TShutdownKeepingWrite keeping;
    try {
        const QString file =
            SaveProjectRecovery(*proj, CurUser().FolderRezerv, CurUser().Name, QDateTime::currentDateTime());
        if (LogFile)
            LogFile->Write(QStringLiteral("Завершение работы: изменения проекта \"%1\" записаны в файл "
                                          "восстановления %2")
                               .arg(proj->Name, file));
        UseRecoveryFile(file);
        return true;
    } catch (const std::exception &e) {
        if (LogFile)
            LogFile->Write(QStringLiteral("Завершение работы: файл восстановления проекта \"%1\" не записан: %2")
                               .arg(proj->Name, QString::fromUtf8(e.what())));
        return false;
    }
}

void TfrProjectBase::UseRecoveryFile(const QString &file)
{
    if (!FRecoveryFile.isEmpty() && FRecoveryFile != file && !QFile::remove(FRecoveryFile) && LogFile)
        LogFile->Write(QStringLiteral("Recovery file not removed: ") + FRecoveryFile);
    FRecoveryFile = file;
    const TCollSmetaDocument *proj = getCurProj();
    ShutdownLeftToRecovery(this, QStringLiteral("\"%1\" %2").arg(proj ? proj->Name : QString(), file));
}

void TfrProjectBase::DropRecoveryFile()
{
    if (FRecoveryFile.isEmpty())
        return;
    // The project is stored: the next start has nothing to offer of it.
    if (!QFile::remove(FRecoveryFile) && QFile::exists(FRecoveryFile) && LogFile)
        LogFile->Write(QStringLiteral("Recovery file of a stored project not removed: ") + FRecoveryFile);
    else if (LogFile)
        LogFile->Write(QStringLiteral("Завершение работы: проект сохранен, файл восстановления %1 удален")
                           .arg(FRecoveryFile));
    FRecoveryFile.clear();
    ShutdownStored(this);
}

void TfrProjectBase::ClearDelDocs()
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj)
        return;
    TSmetaDocument *focused = getCurSmeta();
    const bool focusedRemoved = focused && focused->StateDoc == 1;
    const QString focusGuid = focused && !focusedRemoved ? focused->CodeSelf : QString();
    DetachViews();
    FModel->SetProject(nullptr);
    for (int i = proj->GetCount() - 1; i >= 0; --i)
        if (proj->GetItem(i)->StateDoc == 1)
            proj->Delete(i);
    FModel->SetProject(proj);
    dxProject->expandAll();
    const int at = focusGuid.isEmpty() ? -1 : proj->GetIndexByGuid(focusGuid);
    FocusIndex(at >= 0 ? FModel->IndexOfSmeta(proj->GetItem(at)) : FModel->TopIndex());
    ChangeNode();
}

void TfrProjectBase::PurgeDeleted()
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj ||
        !AskYesNo(Tr(QStringLiteral("Вы действительно хотите безвозвратно очистить все удаленные документы?"))))
        return;
    // Purging after a failed save would drop documents whose deletion was
    // never stored.
    if (FModify && !SaveProject())
        return;
    try {
        proj->DeleteAllSmetsFromBaseProject(dmData->sqProj);
    } catch (const std::exception &e) {
        ShowFailure(QString::fromUtf8(e.what()));
        return;
    }
    FModify = true;
    proj->StateDoc = 2;
}
