#pragma once
// Helpers shared by the command files of the project manager window.

#include "Translation.h"
#include "UClassRascenkaParent.h"
#include "UProjectSeam.h"
#include "UdmData.h"

#include <QApplication>

#include <stdexcept>

// The wait cursor while a long command runs.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// The data module with its projects database connected.
inline TdmData &DataModule()
{
    if (!dmData || !dmData->DBProj.Connected())
        throw std::runtime_error(Tr(QStringLiteral("База данных проектов не подключена")).toStdString());
    return *dmData;
}

// A long job of the manager shows its progress in the main window's status
// line, which lets events through and is a stop point of the job: the job
// ends there (EJobStopped) once the program ends. The line is cleared as
// the job ends, however it ends.
class TManagerJobProgress {
public:
    TManagerJobProgress() : FProgress(ProjectSeam().Progress) {}
    ~TManagerJobProgress()
    {
        if (FProgress)
            FProgress(QString(), 0, 0);
    }
    TManagerJobProgress(const TManagerJobProgress &) = delete;
    TManagerJobProgress &operator=(const TManagerJobProgress &) = delete;

    // The progress of the model's loops (a project read, archived, stored).
    TStreamProgress Stream() const
    {
        if (!FProgress)
            return {};
        return [progress = FProgress](const QString &text, int, int count, QString &, int position) {
            progress(text, count, position);
        };
    }

private:
    std::function<void(const QString &text, int count, int position)> FProgress;
};
