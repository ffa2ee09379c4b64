#pragma once
// The design stage chooser of the paste of kinds of design works into an
// estimate from construction cost: three stages in the given language, the
// first selected; "Применить" (F2) takes the selected one, "Отмена" (Esc)
// closes without a choice.

#include <QDialog>

class QComboBox;

class TfmStadiiProjChoose : public QDialog {
public:
    TfmStadiiProjChoose(int lang, QWidget *parent = nullptr);

    // The chosen stage: 3 until one was applied.
    int Stage() const { return FStage; }
    bool Applied() const { return FApplied; }

private:
    void ApplyClick();

    QComboBox *cbStadii = nullptr;
    int FStage = 3;
    bool FApplied = false;
};

// Runs the chooser; true when it was applied, with the stage in `stage`
// (2 project, 1 working project, 0 working documentation; 3 while none).
bool ChoiseStadProj(int &stage, int lang);
