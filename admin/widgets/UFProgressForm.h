#pragma once
// The progress window of a backup, restore or validation: the service's
// report streams into a text view while the operation runs, and "Выход"
// closes the window once it has ended.

#include "UDatabaseTools.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TFProgressForm : public QDialog, public TDbToolView {
public:
    TFProgressForm(TDbToolJob &job, QWidget *owner = nullptr);

    void ClearReport() override;
    void AddReportLine(const QString &line) override;
    void Pump() override;

    // Nothing closes the window while the operation runs.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Run();

    TDbToolJob &FJob;
    bool FStarted = false;
    bool FRunning = false;
    QPlainTextEdit *mmReport = nullptr;
    QPushButton *btnExit = nullptr;
};

// Runs the job in the window, shown modally over the owner.
void ShowDbToolWindow(TDbToolJob &job, QWidget *owner);
