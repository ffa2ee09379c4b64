#include "UServiceLog.h"

#include "UClassLogFile.h"

#include <mutex>

void ServiceLog(const QString &text)
{
    static std::mutex lock;
    std::lock_guard guard(lock);
    LogFile->Write(text);
}
