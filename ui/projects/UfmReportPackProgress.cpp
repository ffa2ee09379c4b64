/*
 * Shows how far a long job has come while the job itself runs on the same thread. The job reports
 * through SetDocCount and setCurrentDoc, which update the bar and the label, and calls
 * ProcessMessages so that the window repaints and the abort button can be pressed. A press only
 * records a request in FStop; the job has to ask Aborted() and stop by itself.
 */
#include "UfmReportPackProgress.h"

#include "Translation.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The bar of the original window had this many segments.
constexpr int BarSegments = 45;

// "%d" replaced in turn by the values.
QString FormatCounts(QString format, int first, int second)
{
    // Each pass searches from the start, because the previous mark has already become digits: with
    // 3 and 10, "%d / %d" turns into "3 / %d" and then "3 / 10". A format with fewer marks ignores
    // the remaining values.
    for (int value : {first, second}) {
        const qsizetype at = format.indexOf(QStringLiteral("%d"));
        if (at < 0)
            break;
        format.replace(at, 2, QString::number(value));
    }
    return format;
}

} // namespace

// CustomizeWindowHint drops the default title bar buttons, so the window has a title but no close
// button.
TfmReportPackProgress::TfmReportPackProgress(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmReportPackProgress"));
    auto *layout = new QVBoxLayout(this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setMinimumWidth(BarSegments * 8);
    layout->addWidget(ProgressBar);
    lbDoc = new QLabel(this);
    lbDoc->setObjectName(QStringLiteral("lbDoc"));
    lbDoc->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbDoc);
    auto *bottom = new QHBoxLayout;
    // A busy bar stands for the small animation.
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setRange(0, 0);
    Animate1->setTextVisible(false);
    Animate1->setFixedSize(48, 12);
    bottom->addWidget(Animate1);
    bottom->addStretch();
    btnAbort = new QPushButton(Tr(QStringLiteral("Прервать")), this);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    connect(btnAbort, &QPushButton::clicked, this, [this] {
        FStop.Request();
        btnAbort->setEnabled(false);
    });
    bottom->addWidget(btnAbort);
    layout->addLayout(bottom);
    FFormulaStr = ReportPackFormulaDefault;
    UpdateLabel();
}

void TfmReportPackProgress::SetDocCount(int count)
{
    FDocCount = count;
    // A count of 0 or less gives the range 0 to 0, which Qt draws as a busy bar.
    ProgressBar->setRange(0, std::max(count, 0));
    UpdateLabel();
}

void TfmReportPackProgress::setCurrentDoc(int index)
{
    FCurrentDoc = index;
    // The index counts from 0, so the bar shows documents finished and the label the one in work:
    // index 2 of 10 gives bar value 2 and the number 3. The inner max keeps the upper bound from
    // falling below 0, which std::clamp requires.
    ProgressBar->setValue(std::clamp(index, 0, std::max(FDocCount, 0)));
    UpdateLabel();
}

void TfmReportPackProgress::UpdateLabel() { lbDoc->setText(FormatCounts(Tr(FFormulaStr), FCurrentDoc + 1, FDocCount)); }

void TfmReportPackProgress::ShowProgress()
{
    // The size must be settled before the frame is centred below.
    adjustSize();
    // Centred on the main window (the top of the owner's chain), else on
    // the screen.
    const QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    while (main && main->parentWidget())
        main = main->parentWidget()->window();
    const QRect area = main ? main->frameGeometry()
                       : screen()    ? screen()->availableGeometry()
                                     : QRect();
    if (area.isValid()) {
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
    show();
    raise();
    // Lets the window paint before the caller goes on with its work.
    ProcessMessages();
}

void TfmReportPackProgress::ProcessMessages() { QApplication::processEvents(); }

std::unique_ptr<TfmReportPackProgress> fmReportPackProgressDlg(QWidget *owner, const QString &caption,
                                                               const QString &formula, int currentDoc, int docCount)
{
    auto form = std::make_unique<TfmReportPackProgress>(owner);
    form->setWindowTitle(caption);
    form->FCaption = caption;
    // The format comes before the two setters, since each of them redraws the label; the count
    // comes before the index, which is clamped to it.
    form->FFormulaStr = formula.isEmpty() ? ReportPackFormulaDefault : formula;
    form->SetDocCount(docCount);
    form->setCurrentDoc(currentDoc);
    return form;
}
