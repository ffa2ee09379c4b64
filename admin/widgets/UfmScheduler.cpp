/*
 * Edits the maintenance schedule in two dialogs, one opened from the other. TfmScheduler loads its
 * values once into FValues, lets the widgets change that copy and hands it to ApplySchedulerValues
 * when the user confirms; until then the changes stay in memory. The time of the maintenance is
 * edited in TfmScheduledTask, which EditScheduledTask runs on a copy of FValues.Service and copies
 * back on acceptance. So an entry confirmed in the inner dialog is still lost if the outer one is
 * cancelled.
 */
#include "UfmScheduler.h"

#include "FileModes.h"

#include "IBDatabase.h"
#include "Translation.h"
#include "UAdminDialogs.h"
#include "UVeil.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char *const SchedulerDayNames[] = {"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота",
                                         "Воскресенье"};

// Serves both dialogs. The signal is connected to QDialog::accept, but that slot is virtual, so
// the button runs the accept() of the dialog at hand with its checks.
QDialogButtonBox *SchedulerButtons(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *ok = buttons->addButton(Tr(QStringLiteral("Применить")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOk"));
    QPushButton *cancel = buttons->addButton(Tr(QStringLiteral("Отмена")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QToolButton *PickButton(QWidget *parent, const char *name, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    button->setToolTip(hint);
    return button;
}

} // namespace

TfmScheduledTask::TfmScheduledTask(const QString &caption, const TScheduledTaskIni &task, QWidget *owner)
    : QDialog(owner), FCaption(caption)
{
    FTask.Assign(task);
    // Set by itself, so the copy has the right file name whatever Assign does with it.
    FTask.FileName = task.FileName;
    setObjectName(QStringLiteral("fmScheduledTask"));
    setWindowTitle(Tr(QStringLiteral("Выбор времени выполнения задачи")));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edName = new QLineEdit(FTask.Name, this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setReadOnly(true);
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    cbPeriod->addItems({Tr(QStringLiteral("Не выполняется")), Tr(QStringLiteral("Ежедневно")), Tr(QStringLiteral("Еженедельно"))});
    // The rows stand in the order of the task types, so the row number is the type, and accept()
    // reads it back the same way. A type above ttWeekly has no row and shows as not run.
    cbPeriod->setCurrentIndex(FTask.TaskType <= ttWeekly ? FTask.TaskType : ttNotRun);
    edTime = new QTimeEdit(QTime(FTask.Hour, FTask.Minute), this);
    edTime->setObjectName(QStringLiteral("edTime"));
    edTime->setDisplayFormat(QStringLiteral("HH:mm"));
    clbDays = new QListWidget(this);
    clbDays->setObjectName(QStringLiteral("clbDays"));
    for (int i = 0; i < 7; ++i) {
        auto *item = new QListWidgetItem(Tr(QString::fromUtf8(SchedulerDayNames[i])), clbDays);
        // Entry i is Monday + i; Sunday (day 0) is the last.
        const QString day = QString::number(i == 6 ? 0 : i + 1);
        item->setData(Qt::UserRole, day);
        // Days are ticked for a weekly entry alone: with "1" and "3" in WeekDays, Monday and
        // Wednesday start ticked. For the other kinds the list starts without ticks, even if
        // WeekDays holds something.
        item->setCheckState(FTask.TaskType == ttWeekly && FTask.WeekDays.contains(day) ? Qt::Checked : Qt::Unchecked);
    }
    lbTime = new QLabel(Tr(QStringLiteral("Время:")), this);
    lbDays = new QLabel(Tr(QStringLiteral("Дни недели:")), this);
    form->addRow(Tr(QStringLiteral("Название задачи:")), edName);
    form->addRow(Tr(QStringLiteral("Периодичность:")), cbPeriod);
    form->addRow(lbTime, edTime);
    form->addRow(lbDays, clbDays);
    layout->addLayout(form);
    layout->addWidget(SchedulerButtons(this));
    connect(cbPeriod, &QComboBox::currentIndexChanged, this, &TfmScheduledTask::ShowPeriod);
    // The signal was connected after the starting row was set, so the first layout needs this
    // call.
    ShowPeriod();
    edTime->setFocus();
}

// Hides what the chosen kind does not use: row 0 shows neither time nor days, row 1 the time, row
// 2 both. Hidden days keep their ticks, so switching to daily and back loses nothing.
void TfmScheduledTask::ShowPeriod()
{
    const int period = cbPeriod->currentIndex();
    lbTime->setVisible(period != ttNotRun);
    edTime->setVisible(period != ttNotRun);
    lbDays->setVisible(period == ttWeekly);
    clbDays->setVisible(period == ttWeekly);
}

void TfmScheduledTask::accept()
{
    if (edName->text().trimmed().isEmpty())
        return;
    QStringList days;
    for (int i = 0; i < clbDays->count(); ++i)
        if (clbDays->item(i)->checkState() == Qt::Checked)
            days.append(clbDays->item(i)->data(Qt::UserRole).toString());
    // A weekly entry without a day would name no time to run, so the dialog stays open. Ticks left
    // over under another kind are not looked at here.
    if (cbPeriod->currentIndex() == ttWeekly && days.isEmpty()) {
        AdminMessage(Tr(QStringLiteral("Выберите дни недели, когда следует выполнять обслуживание баз данных")),
                     amIconWarning);
        clbDays->setFocus();
        return;
    }
    FTask.Reset(false);
    FTask.Name = edName->text();
    FTask.Hour = edTime->time().hour();
    FTask.Minute = edTime->time().minute();
    FTask.TaskType = static_cast<uint8_t>(cbPeriod->currentIndex());
    // Ticks made before the kind was changed to daily do not get into the entry.
    if (FTask.TaskType == ttWeekly)
        FTask.WeekDays = days;
    FTask.Modified = true;
    QDialog::accept();
}

bool EditScheduledTask(QWidget *owner, const QString &caption, TScheduledTaskIni &task)
{
    TfmScheduledTask dialog(caption, task, owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString file = task.FileName;
    task.Assign(dialog.Task());
    task.FileName = file;
    return true;
}

TfmScheduler::TfmScheduler(const QString &settingsFile, const QString &caption, TIBDatabase *usersDb,
                           const QString &defaultArchiveFolder, QWidget *owner)
    : QDialog(owner), FSettingsFile(settingsFile), FCaption(caption), FUsersDb(usersDb)
{
    // Loaded before the widgets are made, since they take their starting texts from FValues.
    FValues = LoadSchedulerValues(settingsFile, defaultArchiveFolder, usersDb);
    setObjectName(QStringLiteral("fmScheduler"));
    setWindowTitle(Tr(QStringLiteral("Расписание обслуживания баз данных")));
    // Looked up at each click, so a replacement set after construction takes effect.
    ChooseFolder = [this](const QString &current) {
        return QFileDialog::getExistingDirectory(this, Tr(QStringLiteral("Выберите папку для архивов")), current);
    };
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;

    auto *archiveRow = new QHBoxLayout;
    edArchive = new QLineEdit(FValues.ArchiveFolder, this);
    edArchive->setObjectName(QStringLiteral("edArchive"));
    edArchive->setReadOnly(true);
    edArchive->setMinimumWidth(320);
    QToolButton *pickArchive = PickButton(this, "btnArchive", Tr(QStringLiteral("Выбор папки для архивов")));
    archiveRow->addWidget(edArchive, 1);
    archiveRow->addWidget(pickArchive);
    form->addRow(Tr(QStringLiteral("Путь к папке архивов")), archiveRow);

    edCopies = new QLineEdit(QString::number(FValues.Copies), this);
    edCopies->setObjectName(QStringLiteral("edCopies"));
    // Keeps signs and letters out, but lets through an empty field and numbers of any length;
    // TakeCopies deals with those.
    edCopies->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edCopies));
    form->addRow(Tr(QStringLiteral("Количество сохраняемых копий")), edCopies);

    auto *serviceRow = new QHBoxLayout;
    edService = new QLineEdit(FValues.Service.GetDisplayText(), this);
    edService->setObjectName(QStringLiteral("edService"));
    edService->setReadOnly(true);
    QToolButton *pickService = PickButton(this, "btnService", Tr(QStringLiteral("Выбор времени выполнения задачи")));
    serviceRow->addWidget(edService, 1);
    serviceRow->addWidget(pickService);
    form->addRow(Tr(QStringLiteral("Обслуживание баз данных")), serviceRow);
    layout->addLayout(form);
    layout->addWidget(SchedulerButtons(this));

    connect(pickArchive, &QToolButton::clicked, this, [this] {
        const QString folder = ChooseFolder ? ChooseFolder(FValues.ArchiveFolder) : QString();
        if (!folder.isEmpty()) {
            // Taken before the check below, which only warns: the folder stays chosen even when
            // the warning appears.
            FValues.ArchiveFolder = folder;
            edArchive->setText(folder);
            // The service refuses to keep its archives where others could
            // read, replace or redirect them: said now, not at the night's run.
            if (QFileInfo(folder).isDir() && !IsServiceFolder(folder))
                AdminMessage(Tr(QStringLiteral("Папка %1 не принадлежит пользователю службы или открыта для записи всем: "
                                               "служба не будет сохранять в неё архивы."))
                                 .arg(folder),
                             amIconWarning);
        }
    });
    connect(edCopies, &QLineEdit::editingFinished, this, &TfmScheduler::TakeCopies);
    connect(pickService, &QToolButton::clicked, this, [this] {
        if (EditScheduledTask(this, FCaption, FValues.Service))
            edService->setText(FValues.Service.GetDisplayText());
    });
}

// Turns the typed text into the count, held between 3 and 100: "1" becomes 3, "250" becomes 100,
// and the field shows the result. Empty text or a number too large for int is reported, and the
// last good count is put back.
void TfmScheduler::TakeCopies()
{
    bool ok = false;
    const int copies = edCopies->text().trimmed().toInt(&ok);
    if (!ok) {
        AdminMessage(edCopies->text() + QLatin1Char(' ') + Tr(QStringLiteral("не является целым числом")), amIconError);
        edCopies->setText(QString::number(FValues.Copies));
        return;
    }
    FValues.Copies = std::clamp(copies, 3, 100);
    edCopies->setText(QString::number(FValues.Copies));
}

void TfmScheduler::accept()
{
    // The field may still hold a count not taken over yet. An unreadable one is reported and
    // replaced by the previous count, and saving goes on with that.
    TakeCopies();
    try {
        // A false result means the settings file was not written, an EIBError that the database
        // failed; both keep the dialog open with its values, so the user can try again or cancel.
        if (!ApplySchedulerValues(FSettingsFile, FValues, FUsersDb)) {
            AdminMessage(Tr(QStringLiteral("Не удалось записать файл настроек")) + QStringLiteral(":\n") + FSettingsFile,
                         amIconError);
            return;
        }
    } catch (const EIBError &e) {
        AdminMessage(e.Message(), amIconError);
        return;
    }
    QDialog::accept();
}

bool ShowScheduler(QWidget *owner, const QString &settingsFile, const QString &caption, TIBDatabase *usersDb,
                   const QString &defaultArchiveFolder)
{
    TfmScheduler dialog(settingsFile, caption, usersDb, defaultArchiveFolder, owner);
    // Accepted is reached only through accept() after ApplySchedulerValues has succeeded.
    return ShowModalWithVeil(dialog) == QDialog::Accepted;
}
