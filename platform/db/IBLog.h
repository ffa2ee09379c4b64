#pragma once
// Where the database code writes its log lines. The program points the sink
// at its log once at start-up; until then the lines go nowhere. Nothing
// passed here may carry a password: callers log names, paths and messages
// only.

#include <QString>

#include <functional>

using TIBLogSink = std::function<void(const QString &line)>;

// Replaces the sink (an empty function discards the lines again).
void SetIBLogSink(TIBLogSink sink);
// Writes one line to the sink.
void IBLog(const QString &line);
