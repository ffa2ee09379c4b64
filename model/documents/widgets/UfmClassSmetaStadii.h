#pragma once
// The stage form "Удельный вес стоимости проектных работ": the stages of a
// set with their recommended values, percentages and costs. Mode 0 is the
// modal dialog on a copy of the caller's sets, with the set chooser and the
// buttons "Применить" (copies the copy back) and "Выход"; mode 1 is the
// form embedded in the project window, working on the caller's sets
// themselves and showing the cost column. Only the percentages are edited,
// and the switch that includes a stage is toggled by a click in the check
// column; neither may make the included stages exceed 100 %. After every
// change the active set is recalculated and, when a window to notify is
// set, the event WM_SMETASTADII_CHANGE is posted to it.

#include "UClassSmetaStadii.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCellEditDelegate;
class TEditTree;

// The event type posted after the stage shares were edited; the receiver
// recalculates.
inline constexpr int WM_SMETASTADII_CHANGE = 1225;

class TfmClassSmetaStadii : public QDialog, public ISmetaStadiiView {
public:
    // Columns of dxStadii and of its footer.
    enum {
        dxStadii_IsCalc = 0,
        dxStadii_Name,
        dxStadii_ValSt,
        dxStadii_Value,
        dxStadii_Calc,
        dxStadiiColumnCount
    };

    // Mode 0 dialog, 1 embedded in the parent (filling it).
    TfmClassSmetaStadii(QWidget *parent, int mode);
    ~TfmClassSmetaStadii() override;

    // Passes the form's texts through the translation layer.
    void FormCreate();

    // ISmetaStadiiView: mode 0 remembers the sets and works on a copy;
    // mode 1 works on the sets themselves. The active set is shown.
    void LoadStadii(TNaborCollSmetaStadii &stadii, int lang) override;

    // Chooser: shows the chosen set and makes it the active one.
    void cbNaborChange(int index);
    // A typed percentage for the row.
    void dxStadiiEdited(QTreeWidgetItem *node, const QString &text);
    // A click in the check column of the row.
    void ToggleStage(QTreeWidgetItem *node);
    // "Применить": the working sets back into the caller's, and close.
    void btnApplyClick();

    int Mode() const { return FMode; }
    TNaborCollSmetaStadii *Stadii() const { return FStadii; }
    // The stage a row carries; none for another row.
    TSmetaStadii *StageOf(const QTreeWidgetItem *node) const;
    QTreeWidget *Tree() const;
    QTreeWidget *Footer() const { return dxFooter; }

    // The window told of every change (none by default).
    QPointer<QObject> hwndParentForm;

private:
    TCollSmetaStadii *ShownSet() const;
    void FillChooser();
    void ShowStages();
    void RefreshRows();
    void DrawFooter();
    void AfterChange();

    QWidget *pnTop = nullptr;
    QLabel *lbNabor = nullptr;
    QComboBox *cbNabor = nullptr;
    TEditTree *dxStadii = nullptr;
    QTreeWidget *dxFooter = nullptr;
    QWidget *pnButtons = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnExit = nullptr;
    TCellEditDelegate *FDelegate = nullptr;

    int FMode = 0;
    int FLang = 0;
    int FCurIdx = -1;
    TNaborCollSmetaStadii *FOrigStadii = nullptr;
    TNaborCollSmetaStadii *FStadii = nullptr;
    std::unique_ptr<TNaborCollSmetaStadii> FOwnStadii;
};

// Shows the stage form as a modal dialog over a copy of the sets in the
// language; true when "Применить" copied the copy back.
bool ExecSmetaStadiiDialog(TNaborCollSmetaStadii &stadii, int lang);
