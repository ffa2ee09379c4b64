#pragma once
// The maintenance schedule: the editor of one entry (kind, time, week days)
// and the dialog of the archive folder, the copies to keep and the
// maintenance time, written to the parameter file on "Применить".

#include "UScheduledTask.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimeEdit;
class TIBDatabase;

class TfmScheduledTask : public QDialog {
public:
    TfmScheduledTask(const QString &caption, const TScheduledTaskIni &task, QWidget *owner = nullptr);
    const TScheduledTaskIni &Task() const { return FTask; }
    void accept() override;

private:
    void ShowPeriod();

    QString FCaption;
    TScheduledTaskIni FTask;
    QLineEdit *edName = nullptr;
    QComboBox *cbPeriod = nullptr;
    QLabel *lbTime = nullptr;
    QTimeEdit *edTime = nullptr;
    QLabel *lbDays = nullptr;
    QListWidget *clbDays = nullptr;
};

// Edits a copy of the entry; the entry takes the result on OK.
bool EditScheduledTask(QWidget *owner, const QString &caption, TScheduledTaskIni &task);

class TfmScheduler : public QDialog {
public:
    TfmScheduler(const QString &settingsFile, const QString &caption, TIBDatabase *usersDb,
                 const QString &defaultArchiveFolder, QWidget *owner = nullptr);
    const TSchedulerValues &Values() const { return FValues; }
    void accept() override;

    // The folder dialog (tests answer it).
    std::function<QString(const QString &current)> ChooseFolder;

private:
    void TakeCopies();

    QString FSettingsFile;
    QString FCaption;
    TIBDatabase *FUsersDb;
    TSchedulerValues FValues;
    QLineEdit *edArchive = nullptr;
    QLineEdit *edCopies = nullptr;
    QLineEdit *edService = nullptr;
};

// The dialog; whether "Применить" wrote the settings.
bool ShowScheduler(QWidget *owner, const QString &settingsFile, const QString &caption, TIBDatabase *usersDb,
                   const QString &defaultArchiveFolder);
