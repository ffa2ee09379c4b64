#pragma once
// The correction editor of the editing mode: a correction of the normative
// base with its names, notes, value, kind of calculation and the ranges of
// basis codes it applies to. It reads the stored correction and the book's
// last correction code; the caller writes what it returns.

#include "UClassPopravka.h"
#include "UNormBaseEditing.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TIBSQL;

class TfmPopravkiEdit : public QDialog {
public:
    enum { apNone = 0, apEdit = 1, apAdd = 2, apEditNext = 3 };

    TfmPopravkiEdit(QWidget *owner, TIBSQL &query);

    // Copies the correction, then shows the stored correction of its code
    // with its ranges (a new code keeps the given values, fields empty).
    void SetPopr(const TPopravka &popr);
    int Apply() const { return FApply; }
    TPopravka &Popr() { return FPopr; }
    QStringList Diap1() const;
    QStringList Diap2() const;
    // The book's last correction code in short form; empty when it has none.
    QString LastCode() const;
    // F3: "Код" becomes the code after the last one; errors are shown.
    void SetMaxPopr();
    // The list of kinds of works from the correction's numbers: each by its
    // Russian name, with its place in the names list. A number without a
    // name raises std::runtime_error.
    void LoadProcByPopr();
    // "Восстановить": after the question, the stored correction again.
    void Restore();
    // The formula button.
    void EditFormula();

    // The formula dialog on the correction; true when the user applied.
    static std::function<bool(QWidget *owner, IKoefPopr &item)> FormulaDialog;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Build();
    void LoadPopravki();
    void AddRange();
    void DeleteRange();
    void Save(int apply);
    void ShowError(const std::exception &e);

    TIBSQL &FQuery;
    TPopravka FPopr;
    int FApply = apNone;
    QLineEdit *e_code = nullptr;
    QLineEdit *e_newcode = nullptr;
    QPlainTextEdit *mNameRu = nullptr;
    QPlainTextEdit *mNameUa = nullptr;
    QLineEdit *ePrnRu = nullptr;
    QLineEdit *ePrnUa = nullptr;
    QLineEdit *e_Value = nullptr;
    QLineEdit *eFormula = nullptr;
    QComboBox *cbox_type = nullptr;
    QListWidget *lstDiap1 = nullptr;
    QListWidget *lstDiap2 = nullptr;
    QCheckBox *chboxPoprProc = nullptr;
    QListWidget *lboxProc = nullptr;
    QPushButton *btSostav = nullptr;
};

// The editor of a correction, modal; bound as RunPoprEditor. The owner is
// the normative base window, whose statement object the form reads with.
TEditClose ShowPopravkiEdit(QWidget *owner, TPopravka &popr, QStringList &firsts, QStringList &lasts);
