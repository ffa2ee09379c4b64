#pragma once
// The composition of an automation (АСУТП) estimate: which of the price
// list's three tables it includes, and, when it is created, its number and
// name. Opened by the project structure's "Смета на АСУТП" (kind 0, a new
// estimate) and by the editor frame's "Редактировать" (kind 1). The
// estimate changes only on "Применить (F2)".

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TSmetaASUTP;

class TfmSmetaASUTCreate : public QDialog {
public:
    // kind 0 creates (number and name editable), 1 edits the composition.
    TfmSmetaASUTCreate(QWidget *owner, TSmetaASUTP *smeta, int kind);

    bool FApply = false;

private:
    void BuildUi();
    void LoadData();
    void ApplyClick();

    int FKind = 0;
    TSmetaASUTP *FSmt = nullptr; // not owned
    // Whether each table held parts when the dialog opened.
    bool FStateCh1 = false;
    bool FStateCh2 = false;
    bool FStateCh3 = false;

    QLineEdit *e_Num = nullptr;
    QLineEdit *e_Name = nullptr;
    std::array<QCheckBox *, 3> chbox_t{};
    QCheckBox *chboxIsNotNDSObject = nullptr;
    QCheckBox *chKoeffDC = nullptr;
    QLabel *pnlWarning = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
};

// Runs the dialog on the estimate: true when applied.
bool SmetaASUTCreateDlg(QWidget *owner, TSmetaASUTP &smeta, int kind);
