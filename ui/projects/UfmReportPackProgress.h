#pragma once
// The progress window of long print preparations (a folder's cost summary,
// the batch printing of documents): a segmented bar, the line "document n
// of m", a small animation and "Прервать". It stays on top, centred on the
// main window, and is shown without waiting; the work polls Aborted(),
// which the program's end answers as "Прервать" does.

#include "UFolderSummary.h"
#include "UJobStop.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

class TfmReportPackProgress : public QDialog, public IFolderProgress {
public:
    explicit TfmReportPackProgress(QWidget *owner);

    int CurrentDoc() const { return FCurrentDoc; }
    int DocCount() const { return FDocCount; }
    // IFolderProgress.
    void SetDocCount(int count) override;
    void setCurrentDoc(int index) override;
    void ShowProgress() override;
    void ProcessMessages() override;
    // "Прервать" pressed, or the program ending.
    bool Aborted() const override { return FStop.Requested(); }

    QString FCaption;
    // The label's format text: the document's number, then the count.
    QString FFormulaStr;

private:
    void UpdateLabel();

    int FCurrentDoc = 0;
    int FDocCount = 0;
    // Asked by the work's polls (a const question of the interface).
    mutable TJobStop FStop;
    QProgressBar *ProgressBar = nullptr;
    QLabel *lbDoc = nullptr;
    QProgressBar *Animate1 = nullptr;
    QPushButton *btnAbort = nullptr;
};

// The label's default format text (a source text of the translation).
inline const QString ReportPackFormulaDefault = QStringLiteral("Обрабатывается %d-й документ из %d.");

// Creates the window, not shown: the caption, the format text (empty: the
// default), the count and the current document. The caller shows and frees
// it.
std::unique_ptr<TfmReportPackProgress> fmReportPackProgressDlg(QWidget *owner, const QString &caption,
                                                               const QString &formula, int currentDoc, int docCount);
