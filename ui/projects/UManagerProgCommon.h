#pragma once
// Helpers shared by the command files of the project manager window.

#include "Translation.h"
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
