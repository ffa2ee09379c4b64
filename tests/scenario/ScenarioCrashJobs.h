#pragma once
// The long jobs a user starts in the main program, as the crash test's
// program (ScenarioCrashChild.cpp) starts them for the table of jobs at a
// signal (SignalJobs.tsv): each as the user does it, through the windows and
// their commands, on the big project SCENARIO_CRASH_BIG (which it first
// moves into a folder of the user's own, "Сигнал"), while another project
// is open and changed. Its lines:
//   running <job> <what shows it>   the job's progress shows it under way
//   returned <job> <0|1> <how> <ms> the command that ran the job returned;
//                                   1 when the program's end had begun by
//                                   then (the job met the signal); how:
//                                   "completed" when what the job makes is
//                                   there, else "stopped"; ms: the longest
//                                   stretch it let no events through while
//                                   its progress showed
// Besides the jobs of the table, "hold" is a job that forgets the rule: it
// lets events through and asks no stop, holding the close for ever.
// A step that cannot be done fails the program (error <text>, exit 1).
// SCENARIO_CRASH_FILES is a folder for the files the jobs write, and
// SCENARIO_CRASH_ARCHIVE the project archive a restore reads.

#include <QString>

#include <functional>
#include <memory>

class TMainForm;

class TJobDriver {
public:
    // `say` writes a line, `fail` ends the program with the error.
    TJobDriver(TMainForm &form, const QString &job, std::function<void(const QString &)> say,
               std::function<void(const QString &)> fail);
    ~TJobDriver();
    TJobDriver(const TJobDriver &) = delete;
    TJobDriver &operator=(const TJobDriver &) = delete;

    // Whether the job is one of the driver's.
    static bool Knows(const QString &job);
    // On every tick of the program's script, from its start on (also on
    // the job's own passes of events).
    void Tick();

private:
    class TImpl;
    std::unique_ptr<TImpl> F;
};
