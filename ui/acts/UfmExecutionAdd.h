#pragma once
// The small dialog that asks the number and the date of a new execution of
// an act ("Создание выполнения").

#include <QDate>
#include <QDialog>
#include <QString>

class QLineEdit;
class QDateEdit;
class QPushButton;

class TfmExecutionAdd : public QDialog {
public:
    explicit TfmExecutionAdd(QWidget *owner = nullptr);

    // Clears the applied mark; the entered values stay.
    void Reset() { FApply = false; }
    bool Apply() const { return FApply; }
    QString GetNumExec() const;
    QDate GetDateExec() const;
    void SetValues(const QString &number, const QDate &date);

    QLineEdit *edNum = nullptr;
    QDateEdit *deDate = nullptr;
    QPushButton *btApply = nullptr;
    QPushButton *btCancel = nullptr;

private:
    bool FApply = false;
};
