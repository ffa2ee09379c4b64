#pragma once

// The kinds-of-design-works window: how the cost of one object (a rate line,
// a section line, a manual line, an estimate or the project) is split over
// kinds of design works, and the coefficients of each kind. It works on
// copies; the caller reads Proc, KoefProc and KoefDelList back when Apply is
// set (VidProektRabotApply does that for the object).

#include "UClassKoefProc.h"
#include "UClassProcent.h"
#include "UfrVidProektRabot.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TCollPopravka;
class TCollSmetaDocument;
class TRascenkaManual;
class TRascenkaParent;
class TSmetaDocument;

// The object whose split the window edits; an empty one is refused.
using TVidRabObject =
    std::variant<std::monostate, TRascenkaParent *, TRascenkaManual *, TSmetaDocument *, TCollSmetaDocument *>;

// The coefficient window that "Коэффициенты" opens on the common
// coefficients of the selected kinds: true when applied, with its ordinary
// coefficients and its corrections.
struct TVidRabKoefRequest {
    int ownerKind = 0;
    QString basis;
    int typeProject = -1;
    int smetaKind = 0;
    int smetaType = -1;
    int lang = 0;
    const TCollKoefficent *koef = nullptr;
    const TCollPopravka *popr = nullptr;
};

class TfmVidProektRabot : public QDialog {
public:
    // Columns of the top row and of the coefficient grid.
    enum { rascNum = 0, rascObosnov, rascName, rascSumma };
    enum { koefState = 0, koefOrigin, koefCheck, koefName, koefPrn, koefDefault, koefValue, koefCount };

    TfmVidProektRabot(QWidget *owner, TVidRabotMode mode, int lang);
    ~TfmVidProektRabot() override;

    // Loads the object; std::runtime_error "Ошибка при передаче данных в окно
    // видов проектных работ" for an empty one.
    void LoadProcent(int stage, const QString &number, const QString &basis, const QString &name, double sum,
                     int decimals, TVidRabObject object, int methodType);

    bool Apply = false;
    TCollProcentRasc *Proc() const { return FProc; }
    TCollKoefProc &KoefProc() const { return *FKoefProc; }
    // Each coefficient marked for deletion: its code and the kind's id.
    const std::vector<std::pair<QString, int>> &KoefDelList() const { return FKoefDelList; }

    // --- The commands and the cells, for the window's users and tests.
    TfrVidProektRabot *Frame() const { return frVidProektRabot1; }
    int IdSmeta() const { return FIdSmeta; }
    int OwnerKind() const { return FtpOwnObj; }
    int TypeProject() const { return FTypeProject; }
    int TypeSmeta() const { return FTypeSmeta; }
    int SmetaKind() const { return FSmetaKind; }
    double SummaOrig() const { return FSummaOrig; }
    // Shows the focused kind's coefficients and refreshes the totals.
    void UpdateProcent();
    void RecalcSumRasc();
    void AddVidClick();
    void KoefSelClick();
    void IdSmetaClick();
    void SelectAllClick();
    void ApplyClick();
    void CancelClick();
    void VariantChanged(int index);
    // The coefficient of a row of the coefficient grid.
    TKoefficent *KoefOf(const QTreeWidgetItem *row) const;
    // The text an editor of the coefficient cell starts with; false when the
    // cell cannot be edited.
    bool KoefEditText(const TKoefficent &koef, int column, QString &text) const;
    // Stores the text typed into a coefficient cell.
    void SetKoefCell(TKoefficent &koef, int column, const QString &text);
    // A click in the check column of a coefficient row.
    void KoefCheckClick(QTreeWidgetItem *row);
    // The frame's coefficient column.
    bool KoefColumnStart(TProcentRasc &kind, QString &text);
    void KoefColumnEdited(TProcentRasc &kind, const QString &text);

    // The coefficient window of "Коэффициенты"; TfmKoefficent in mode 1
    // unless replaced (tests).
    static std::function<bool(QWidget *owner, const TVidRabKoefRequest &request, TCollKoefficent &koef,
                              TCollPopravka &popr)>
        SelectKoef;
    // Reads the section coefficient from the normative database; none when
    // it cannot be read. GetKoefFromBase unless replaced (tests).
    static std::function<std::unique_ptr<TKoefficent>()> ReadSectionKoef;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Build();
    void SetModeVisibility();
    // The section command, its box and the spacer before them.
    void ShowIdSmeta(bool show);
    void LoadKoef(const TCollKoefficent *list);
    void ShowKoefRow(QTreeWidgetItem *row);
    void UpdateIdSmetaState();
    // KoefToProc of the working lists; the failure message as an exception.
    void RecalcProc();
    int CurrentKindId() const;
    std::vector<int> SelectedKindIds() const;

    QString FObosnovRasc;
    int FtpOwnObj = 0;
    double FSummaOrig = 0;
    int FStad = 0;
    TVidRabotMode FVrm;
    int FDigCount = 0;
    TCollProcentRasc *FProc = nullptr;
    std::unique_ptr<TCollKoefProc> FKoefProc;
    int FLang = 0;
    int FIdSmeta = -2;
    std::vector<std::pair<QString, int>> FKoefDelList;
    int FTypeProject = -1;
    int FTypeSmeta = -1;
    int FSmetaKind = 0;
    bool FRateLine = false;
    TCollProcents *FVariants = nullptr;
    bool FLoadingKoef = false;

    QTreeWidget *dxRasc = nullptr;
    QWidget *pan_Variant = nullptr;
    QComboBox *cbox_VidPrVariant = nullptr;
    QToolBar *tbMain = nullptr;
    QAction *actAddVid = nullptr;
    QAction *actKoefSel = nullptr;
    QAction *actIdSmeta = nullptr;
    QAction *actSpacer = nullptr;
    QAction *actIdSmetaBox = nullptr;
    QCheckBox *cbIdSmeta = nullptr;
    TfrVidProektRabot *frVidProektRabot1 = nullptr;
    QWidget *panKoef = nullptr;
    QTreeWidget *dxKoef = nullptr;
    QTreeWidget *dxKoefFooter = nullptr;
    QPushButton *rzBtnSelectAll = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btExit = nullptr;
};

// What the caller does when the window was applied: the object takes copies
// of Proc and KoefProc, then deletes each coefficient of KoefDelList from
// its kind (an estimate or the project passes the deletion down).
void VidProektRabotApply(const TfmVidProektRabot &window, TVidRabObject object);

// Creates the window, loads the object, runs it modally and, when applied,
// hands the result to the object (VidProektRabotApply); true when applied.
// The caller then pushes the project's lists down, recalculates and marks
// what changed.
bool VidProektRabotDlg(QWidget *owner, TVidRabotMode mode, int lang, int stage, const QString &number,
                       const QString &basis, const QString &name, double sum, int decimals, TVidRabObject object,
                       int methodType);

// The project structure's "Виды проектных работ" on an estimate, or on the
// project when smeta is none: an estimate from construction cost in
// vrmEditRasc, any other estimate and the project in vrmEditDoc, at the
// document's stage and decimals. True when applied.
bool VidProektRabotDocDlg(QWidget *owner, TSmetaDocument *smeta, TCollSmetaDocument &project, int lang);
