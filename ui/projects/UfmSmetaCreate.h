#pragma once
// "Создание сметы": the head data of a new estimate on form 2-П (design
// works, other surveys or geodesy), on form 3-П or of an inspection of
// buildings - number, name, design stage and the parameters of the kind.
// Modal, opened by the project structure frame's creation commands (the
// caller adds the estimate on Apply, frees it otherwise), or embedded as a
// page of the creation wizard, which reloads and applies it itself.

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class TSmetaDocument;

class TfmSmetaCreate : public QDialog {
public:
    // iziskSmeta: the 2-П kind (0 design, 1 other surveys, 2 geodesy; 0 for
    // the other estimates); flIziskChapters: the first state of the sections
    // box (for inspection: whether the estimate is calculated by the
    // averaged indicator).
    TfmSmetaCreate(QWidget *owner, TSmetaDocument *smeta, int iziskSmeta, bool flIziskChapters);

    bool Apply() const { return FApply; }

    // Embeds the form into the page (the wizard): no name panel, no buttons.
    void ShowInContainer(QWidget *page);
    // A new 2-П kind, and the estimate reloaded. The kind 0 also sets the
    // estimate's kind back to design works.
    void SetSmetaType(int iziskSmeta);
    void ReloadData() { LoadData(); }
    // Writes the controls into the estimate as "Применить (F2)" does, with no
    // check of the name and without closing.
    void ApplyChanges() { ApplyData(false); }

    int IziskSmeta() const { return FIziskSmeta; }
    bool ShownInContainer() const { return fl_ShowInContainer; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void LoadData();
    // fromButton: the name is checked and the dialog closes.
    void ApplyData(bool fromButton);
    void TypeCalcChanged(int row);
    void ChaptersClicked(bool checked);
    void SetDopZatrati();
    void SetIziskRaschet();
    void Relayout();

    TSmetaDocument *FSmt = nullptr; // not owned
    int FIziskSmeta = 0;
    bool fl_IziskChapters = false;
    bool fl_ShowInContainer = false;
    bool FApply = false;
    int FLang = 0;

    QWidget *pnName = nullptr;
    QLineEdit *edNum = nullptr;
    QPlainTextEdit *mmName = nullptr;
    QWidget *pnVidZatrat = nullptr;
    QComboBox *cbVidZatrat = nullptr;
    QWidget *pnStadii = nullptr;
    QComboBox *cbStadii = nullptr;
    QWidget *pnTypeCalc = nullptr;
    QComboBox *cbTypeCalc = nullptr;
    QWidget *pnIziskRaschet = nullptr;
    QPushButton *btnIziskRaschet2 = nullptr;
    QWidget *pnChapters = nullptr;
    QCheckBox *chbChapters = nullptr;
    QCheckBox *chbNotNDS = nullptr;
    QCheckBox *chbKoeffDC = nullptr;
    QWidget *pnButtons = nullptr;
    QPushButton *btnDopzat = nullptr;
    QPushButton *btnIziskRaschet = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnApply = nullptr;
    QList<QShortcut *> FShortcuts;
};
