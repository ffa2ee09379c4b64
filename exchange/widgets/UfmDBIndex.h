#pragma once
// The window of the rebuild of the rates' search names ("Индексация базы
// для поиска"): mode 0 for the user, started with "Старт" and stopped with
// "Прервать"; mode 1 unattended, started when it is shown and closed when
// the run ends (the update installer's mandatory rebuild).

#include "UJobStop.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class TIBDatabase;

class TfmDBIndex : public QDialog {
public:
    // On the normative database given (the data module's when none).
    TfmDBIndex(QWidget *owner, int mode, TIBDatabase *db = nullptr);

    void btnStartClick();
    void btnStopClick();
    bool FinishState() const { return FFinishState; }
    bool InProcess() const { return fl_InProcess; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    int FMode;
    TIBDatabase *FDb;
    // "Прервать" once confirmed, and the program's end.
    TJobStop FStop;
    bool fl_FirstShow = true;
    bool fl_InProcess = false;
    bool FFinishState = false;
    QWidget *pnTop = nullptr;
    QWidget *pnText = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnExit = nullptr;
    QLabel *lbStatus = nullptr;
    QLabel *lbCounter = nullptr;
    QProgressBar *pbProgress = nullptr;
};

// The unattended rebuild; true when it finished without error.
bool Srv_DBIndexMake();
// The main window's "Индексация базы данных".
void ShowDBIndex(QWidget *owner);
