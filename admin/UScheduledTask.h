#pragma once
// One entry of the service's maintenance schedule: a task section of the
// parameter file ("BaseTaskService", ...) with its kind (not run, daily,
// weekly), week days and time of day, and the text the schedule dialog
// shows for it. The file is changed under its lock (ModifyIniFile), as
// every writer of the parameter file does.

#include <QString>
#include <QStringList>

#include <cstdint>

inline const QString secTaskBackUp = QStringLiteral("BaseTaskBackUp");
inline const QString secTaskRestore = QStringLiteral("BaseTaskRestore");
inline const QString secTaskDelete = QStringLiteral("BaseTaskDelete");
inline const QString secTaskService = QStringLiteral("BaseTaskService");

// Task kinds.
inline constexpr uint8_t ttNotRun = 0;
inline constexpr uint8_t ttDaily = 1;
inline constexpr uint8_t ttWeekly = 2;

class TScheduledTaskIni {
public:
    TScheduledTaskIni() { Reset(true); }

    QString Name;
    uint8_t TaskType = ttNotRun;
    bool Modified = false;
    // Day numbers as texts: 0 Sunday, 1 Monday ... 6 Saturday.
    QStringList WeekDays;
    int Hour = 0;
    int Minute = 0;
    QString Section;
    QString Id = QStringLiteral("-1");
    QString FileName;

    // Not run, not modified, a random time, no days; with `withId` also the
    // id "-1" and no section.
    void Reset(bool withId);
    void Assign(const TScheduledTaskIni &other);
    // A time from 09:01 to 18:59.
    void RandomTime();

    // Reads the section when it exists in the file; else changes nothing.
    void LoadFromIni();
    // With `save` and a task that runs: TaskType, WeekDays (weekly only;
    // the key is deleted otherwise), Hour, Min; else the section is erased.
    // False when the file could not be written.
    bool SaveToIni(bool save) const;

    bool IsValid() const;
    // "Ежедневно : в 09:05", "Еженедельно : Вс,Пн в 09:05"; empty when not
    // valid.
    QString GetDisplayText() const;
};

class TIBDatabase;

// The server-wide profile row of the users database that holds how long
// deleted objects are kept.
inline const QString ServerProfileKey = QStringLiteral("ZWQ57F759D1-E37B-4985-BC82-F00B54061D81");
inline constexpr int DefaultKeepDeletedDays = 30;

// The profile's XML text for the days to keep deleted objects (1..365, or
// -1: always), and back (the default when the text holds none).
QString KeepDeletedXml(int days);
int KeepDeletedFromXml(const QString &xml, int def = DefaultKeepDeletedDays);

// What the schedule dialog edits.
struct TSchedulerValues {
    QString ArchiveFolder;
    // Copies of each archive to keep, 3..100.
    int Copies = 3;
    TScheduledTaskIni Service;
    int KeepDeletedDays = DefaultKeepDeletedDays;
};

// The values of the settings file ([ARCHIV] PathArchiv, default the given
// folder; CopyArchiv, default 3, brought into 3..100; the maintenance
// entry) and of the users database when it is connected (else 30).
TSchedulerValues LoadSchedulerValues(const QString &settingsFile, const QString &defaultArchiveFolder,
                                     TIBDatabase *usersDb);
// "Применить": the keep-deleted days into the users database when it is
// connected; the three other task sections erased, [ARCHIV] written, and
// the maintenance entry saved when its display text is not empty (else its
// section erased). False when the settings file could not be written.
// Database errors raise EIBError.
bool ApplySchedulerValues(const QString &settingsFile, const TSchedulerValues &values, TIBDatabase *usersDb);
