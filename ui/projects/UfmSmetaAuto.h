#pragma once
// "Расчет стоимости аудита безопасности автомобильных дорог": the head data
// of a road-safety audit calculation and its calculation variables as a
// tree; the cost of the design works ("ВП") is picked from estimates of the
// project. The form edits the caller's estimate directly and keeps a copy
// to restore it when the user does not confirm.
//
// "Создание расчета КП и КС": names a new consequence-class calculation and
// chooses its calculation variant.

#include "USmetaSnapshot.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TSmetaDocumentAuto;
class TSmetaDocument;

class TfmSmetaAuto : public QDialog {
public:
    enum { colName = 0, colDiscript, colScript, colValue };

    TfmSmetaAuto(QWidget *owner, TSmetaDocumentAuto &smeta, const QString &caption);

    QTreeWidget *Tree() const { return tvVars; }
    bool bPrint = false;

    // Reactions (also for tests).
    // Rebuilds the variable tree from the estimate's list.
    void LoadTree();
    // The cost of design works chosen: the value and the choice of
    // estimates.
    void VPChosen(double value, const QString &selection);
    void OrganisationChosen(int id, const QString &fullName);
    void RemoveOrganisation();
    void IncludeChosen(int row);
    void Confirm(bool print);
    int KeptOrgId() const { return FIdPodryad; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void BuildUi();
    void CellClicked(QTreeWidgetItem *item, int column);
    void ChooseOrganisation();
    void EditSigns();

    TSmetaDocumentAuto &Smeta;
    TSmetaSnapshot FOrigSmeta;
    int FLang = 0;
    int FIdPodryad = -1;

    QLineEdit *edNum = nullptr;
    QPlainTextEdit *mmName = nullptr;
    QLineEdit *edPodryad = nullptr;
    QComboBox *cbInclude = nullptr;
    QLabel *lbHeading = nullptr;
    QTreeWidget *tvVars = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnSigns = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnApply = nullptr;
};

// 1 when confirmed (print set when the user asked to print); any other
// result leaves the estimate as it was on opening.
int fmSmetaAutoDlg(QWidget *owner, TSmetaDocumentAuto &smeta, bool &print, const QString &caption);

class TfmSmetaCategoryCreate : public QDialog {
public:
    TfmSmetaCategoryCreate(QWidget *owner, TSmetaDocument &smeta);

    QLineEdit *NumEdit() const { return edNum; }
    QLineEdit *NameEdit() const { return edName; }
    QCheckBox *LawBox() const { return chbLaw; }
    void Apply();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TSmetaDocument &FSmetaCategory;
    QLineEdit *edNum = nullptr;
    QLineEdit *edName = nullptr;
    QCheckBox *chbLaw = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
};

// 1 when confirmed (the calculation then holds number, name and variant).
int FmSmetaCategoryDlg(QWidget *owner, TSmetaDocument &smeta);
