#pragma once
// The service's log lines come from the connection threads and the main
// thread at once: they all go through here, one at a time, into LogFile.

#include <QString>

void ServiceLog(const QString &text);
