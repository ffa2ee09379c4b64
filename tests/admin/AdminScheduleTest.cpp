// Entries of the service's maintenance schedule in the parameter file.
#include "IBMeta.h"
#include "IBSQL.h"
#include "IniFile.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UScheduledTask.h"
#include "UUsersDatabase.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks schedule entries first one by one, then as the values of a dialog. An entry is turned
// into its display text, saved to a section of the parameter file and read back; a type of "not
// run" removes the section. The dialog values come from two stores, the parameter file and the
// users database, and the second test changes each in turn to see the limits, the defaults and
// what applying leaves alone.
TEST(AdminSchedule, EntriesTextsAndSections)
{
    // The expected texts below are Russian.
    ScopedLanguage language(QStringLiteral("ru"));
    QTemporaryDir dir;
    const QString param = dir.filePath(QStringLiteral("paramVEZ.ini"));
    TScheduledTaskIni task;
    task.FileName = param;
    task.Section = secTaskService;
    task.Name = QStringLiteral("Обслуживание баз данных");

    // Day numbers run from 0, Sunday, and the text sorts them: the list 1, 0 reads Вс,Пн. A weekly
    // entry without days, or with the day 7, has no text, just like one that does not run.
    const struct {
        uint8_t type;
        QStringList days;
        int hour, minute;
        const char *text;
    } cases[] = {
        {ttDaily, {}, 9, 5, "Ежедневно : в 09:05"},
        {ttWeekly, {QStringLiteral("1"), QStringLiteral("0")}, 23, 59, "Еженедельно : Вс,Пн в 23:59"},
        {ttWeekly, {}, 9, 5, ""},
        {ttWeekly, {QStringLiteral("7")}, 9, 5, ""},
        {ttNotRun, {}, 9, 5, ""},
    };
    for (const auto &c : cases) {
        task.TaskType = c.type;
        task.WeekDays = c.days;
        task.Hour = c.hour;
        task.Minute = c.minute;
        EXPECT_EQ(task.GetDisplayText(), QString::fromUtf8(c.text)) << c.text;
    }
    // A copy, because task needs its name again below. The type is set to daily, since the last
    // case left "not run", which would give an empty text by itself.
    TScheduledTaskIni nameless = task;
    nameless.Name.clear();
    nameless.TaskType = ttDaily;
    EXPECT_TRUE(nameless.GetDisplayText().isEmpty());

    // Weekly Monday and Sunday: written in list order, read back.
    task.TaskType = ttWeekly;
    task.WeekDays = {QStringLiteral("1"), QStringLiteral("0")};
    task.Hour = 9;
    task.Minute = 5;
    ASSERT_TRUE(task.SaveToIni(true));
    // The file is opened afresh to see what reached the disk. It keeps the list's order, 1,0; only
    // the display text sorts.
    EXPECT_EQ(TIniFile(param).ReadString(secTaskService, QStringLiteral("WeekDays")), QStringLiteral("1,0"));
    TScheduledTaskIni read;
    read.FileName = param;
    read.Section = secTaskService;
    // Set by hand because an entry without a name has no display text.
    read.Name = task.Name;
    read.LoadFromIni();
    EXPECT_EQ(read.GetDisplayText(), QStringLiteral("Еженедельно : Вс,Пн в 09:05"));

    // Daily drops the days; "not run" erases the section and nothing else.
    task.TaskType = ttDaily;
    ASSERT_TRUE(task.SaveToIni(true));
    // The key goes although task.WeekDays still holds both days: the type decides what is written.
    EXPECT_FALSE(TIniFile(param).ValueExists(secTaskService, QStringLiteral("WeekDays")));
    {
        // A foreign section, written between two saves, which erasing the entry's own section must
        // not touch.
        TIniFile ini(param);
        ini.WriteString(QStringLiteral("ARCHIV"), QStringLiteral("CopyArchiv"), QStringLiteral("5"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    task.TaskType = ttNotRun;
    ASSERT_TRUE(task.SaveToIni(true));
    EXPECT_FALSE(TIniFile(param).SectionExists(secTaskService));
    EXPECT_EQ(TIniFile(param).ReadString(QStringLiteral("ARCHIV"), QStringLiteral("CopyArchiv")), QStringLiteral("5"));

    // A section that never existed: nothing read, a time from 09:01 to 18:59.
    for (int i = 0; i < 200; ++i) {
        // The proposed time varies, so many fresh entries are tried.
        TScheduledTaskIni fresh;
        fresh.FileName = param;
        fresh.Section = secTaskBackUp;
        fresh.LoadFromIni();
        EXPECT_EQ(fresh.TaskType, ttNotRun);
        // Compared as minutes of the day, 541 to 1139. The minute is checked apart, since a full
        // hour such as 10:00 would pass both limits.
        EXPECT_GE(fresh.Hour * 60 + fresh.Minute, 9 * 60 + 1);
        EXPECT_LE(fresh.Hour * 60 + fresh.Minute, 18 * 60 + 59);
        EXPECT_GE(fresh.Minute, 1);
    }
}

TEST(AdminSchedule, DialogValuesFromAndToTheFiles)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TTestDatabases dbs;
    TIBDatabase db;
    ConnectUsersDatabase(db, dbs.Users(), DefaultIBAccount(), dbs.Root());
    {
        TIBSQL q(db);
        if (!IBFieldExists(q, QStringLiteral("USERSF"), QStringLiteral("USERFACE")))
            ExecUpgradeStatement(q, QStringLiteral("ALTER TABLE USERSF ADD USERFACE BLOB SUB_TYPE 1 SEGMENT SIZE 4096"));
    }
    const QString param = QDir(dbs.Root()).filePath(QStringLiteral("paramVEZ.ini"));
    const QString fallback = QDir(dbs.Root()).filePath(QStringLiteral("ARHIV"));
    {
        TIniFile ini(param);
        // Leftover entries of the three other tasks, there to be erased when the values are
        // applied.
        for (const QString &section : {secTaskBackUp, secTaskRestore, secTaskDelete})
            ini.WriteInteger(section, QStringLiteral("TaskType"), 1);
        ini.WriteString(QStringLiteral("SERVICE"), QStringLiteral("Keep"), QStringLiteral("me"));
        ini.WriteInteger(QStringLiteral("ARCHIV"), QStringLiteral("CopyArchiv"), 2);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // The file names no archive folder, so the fallback is returned, and the database holds no
    // number of days yet, so 30 is.
    TSchedulerValues v = LoadSchedulerValues(param, fallback, &db);
    EXPECT_EQ(v.ArchiveFolder, fallback);
    EXPECT_EQ(v.Copies, 3) << "2 is below the least";
    EXPECT_TRUE(v.Service.GetDisplayText().isEmpty()) << "no maintenance section";
    EXPECT_EQ(v.KeepDeletedDays, 30);

    // Nothing else than the three other task sections is erased, and no
    // maintenance section written.
    v.KeepDeletedDays = 90;
    // One call writes to both stores: copies to the parameter file, days to be kept to the users
    // database.
    ASSERT_TRUE(ApplySchedulerValues(param, v, &db));
    TIniFile written(param);
    for (const QString &section : {secTaskBackUp, secTaskRestore, secTaskDelete, secTaskService})
        EXPECT_FALSE(written.SectionExists(section)) << section.toStdString();
    EXPECT_EQ(written.ReadString(QStringLiteral("SERVICE"), QStringLiteral("Keep")), QStringLiteral("me"));
    // The raised value replaces the 2 in the file. The default of 0 would expose a missing key.
    EXPECT_EQ(written.ReadInteger(QStringLiteral("ARCHIV"), QStringLiteral("CopyArchiv"), 0), 3);
    EXPECT_EQ(LoadSchedulerValues(param, fallback, &db).KeepDeletedDays, 90);

    {
        TIniFile ini(param);
        // Just above the upper limit: 101 is read as 100, so copies range from 3 to 100.
        ini.WriteInteger(QStringLiteral("ARCHIV"), QStringLiteral("CopyArchiv"), 101);
        ASSERT_TRUE(ini.UpdateFile());
    }
    v = LoadSchedulerValues(param, fallback, &db);
    EXPECT_EQ(v.Copies, 100);

    // Without the users database: 30, and nothing stored there.
    db.Close();
    // The pointer is still passed but the database is closed, and the default stands in for the
    // stored 90.
    v = LoadSchedulerValues(param, fallback, &db);
    EXPECT_EQ(v.KeepDeletedDays, 30);
    v.KeepDeletedDays = 7;
    // Applying succeeds without the database, but the 7 is dropped: after reopening, 90 is still
    // there.
    ASSERT_TRUE(ApplySchedulerValues(param, v, &db));
    db.Open();
    EXPECT_EQ(LoadSchedulerValues(param, fallback, &db).KeepDeletedDays, 90);
    // A negative number survives the round trip unchanged, while text that is not XML gives the
    // default of 30.
    EXPECT_EQ(KeepDeletedFromXml(KeepDeletedXml(-1)), -1);
    EXPECT_EQ(KeepDeletedFromXml(QStringLiteral("not xml")), 30);
}
