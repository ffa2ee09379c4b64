#pragma once
// The job-position dialog of the performers list: the Russian and the
// Ukrainian name of one position, edited in place.

#include <QDialog>

class QLineEdit;
class TIspolBase;

class TfmJobPos : public QDialog {
public:
    TfmJobPos(QWidget *owner, const QString &caption, TIspolBase &item);

    // "Применить": an empty name is pointed out (OK goes on, Cancel goes
    // back to it); then both names as typed and the code trimmed go into
    // the position and the dialog closes as applied.
    void actApplyExecute();
    bool Applied() const { return FApplied; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False when the user chose to correct the empty name.
    bool CheckName(QLineEdit *edit, const QString &language);

    TIspolBase &FItem;
    QLineEdit *edDolgnost = nullptr;
    QLineEdit *edDolgnostUa = nullptr;
    QLineEdit *edCode = nullptr;
    bool FApplied = false;
};

// The dialog on the position: 1 when applied, 2 otherwise.
int AddJobPosDlg(QWidget *owner, TIspolBase &item);
int EditJobPosDlg(QWidget *owner, TIspolBase &item);
