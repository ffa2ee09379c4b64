/*
 * Shows a modal window that runs one database job and streams its report into a text view. The
 * first show event queues Run on a zero timer, and Run passes the job and the form itself, as the
 * job's view, to RunDbToolJob. FRunning is set for the length of that call and makes reject and
 * closeEvent turn away requests to close.
 */
#include "UFProgressForm.h"

#include "Translation.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

TFProgressForm::TFProgressForm(TDbToolJob &job, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FJob(job)
{
    setObjectName(QStringLiteral("FProgressForm"));
    setWindowTitle(job.Caption);
    resize(640, 420);
    auto *layout = new QVBoxLayout(this);
    mmReport = new QPlainTextEdit(this);
    mmReport->setObjectName(QStringLiteral("mmReport"));
    mmReport->setReadOnly(true);
    mmReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(mmReport, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnExit = new QPushButton(Tr(QStringLiteral("Выход")), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(btnExit);
    layout->addLayout(buttons);
}

void TFProgressForm::ClearReport() { mmReport->clear(); }

void TFProgressForm::AddReportLine(const QString &line)
{
    mmReport->appendPlainText(line);
    mmReport->verticalScrollBar()->setValue(mmReport->verticalScrollBar()->maximum());
}

// The job occupies the GUI thread, so the window repaints during it because events are processed
// here. A close request can therefore arrive in mid-run, which is why FRunning is checked.
void TFProgressForm::Pump() { QCoreApplication::processEvents(); }

void TFProgressForm::reject()
{
    if (!FRunning)
        QDialog::reject();
}

void TFProgressForm::closeEvent(QCloseEvent *event)
{
    if (FRunning)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TFProgressForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // A window hidden and shown again gets another show event; the flag keeps the job from running
    // twice.
    if (FStarted)
        return;
    FStarted = true;
    // The operation runs once the window is on the screen.
    QTimer::singleShot(0, this, &TFProgressForm::Run);
}

void TFProgressForm::Run()
{
    FRunning = true;
    btnExit->setEnabled(false);
    QCoreApplication::processEvents();
    // The destructor unlocks the window on a normal return and during stack unwinding alike; with
    // FRunning left true the dialog could not be closed.
    struct TEnd {
        TFProgressForm &Form;
        ~TEnd()
        {
            Form.FRunning = false;
            Form.btnExit->setEnabled(true);
        }
    } end{*this};
    RunDbToolJob(FJob, *this);
}

void ShowDbToolWindow(TDbToolJob &job, QWidget *owner)
{
    TFProgressForm form(job, owner);
    form.exec();
}
