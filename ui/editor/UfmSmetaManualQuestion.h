#pragma once
// The question after the performers list of a project was edited: whether
// the wages of the current form-3-П estimate or of every form-3-П estimate
// of the project are to be recalculated.

#include <QDialog>

class QButtonGroup;
class QGroupBox;

class TfmSmetaManualQuestion : public QDialog {
public:
    // index 0 the current estimate, 1 every one; 255 asks about every
    // estimate alone (the index then becomes 0).
    TfmSmetaManualQuestion(QWidget *owner, int index);
    int Index() const;
    bool Applied() const { return FApplied; }

private:
    QGroupBox *rgQuestion = nullptr;
    QButtonGroup *FGroup = nullptr;
    bool FAll = false;
    bool FApplied = false;
};

// 1 and the chosen index when applied, 2 and the index unchanged otherwise.
int fmSmetaManualQuestionDlg(QWidget *owner, int &index);
