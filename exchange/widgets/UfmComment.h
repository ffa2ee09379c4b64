#pragma once
// "Комментарий": one comment to a document of the e-document service;
// "Применить" does nothing while the text holds only blanks.

#include <QDialog>

class QPlainTextEdit;

class TfmComment : public QDialog {
public:
    explicit TfmComment(QWidget *owner);
    QString Text() const;
    QPlainTextEdit *Memo() const { return mmComment; }

private:
    QPlainTextEdit *mmComment = nullptr;
};
