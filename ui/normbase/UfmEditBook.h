#pragma once
// The editor of a book (price collection) of the normative base: one BOOK
// row with its technical part document. It writes its row itself and
// commits retaining on the caller's statement.

#include "UContainerEditing.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QToolButton;
class TIBSQL;

struct TBookInfo {
    QString Obosnov; // the code of the book (full form or its first 4 characters)
    QString NameRu;
    QString NameUa;
    int Tch = 0; // 1 when a technical part is stored
};

class TfmEditBook : public QDialog {
public:
    // Add mode: caption "Новый сборник", the code editable and focused.
    TfmEditBook(QWidget *owner, TIBSQL &query);
    // Edit mode: the short code shown read-only, the Russian name focused.
    TfmEditBook(QWidget *owner, TIBSQL &query, const TBookInfo &info);

    QString Obosnov() const { return FObosnov; }

    // Writes the row; false (with the warning or error shown) when nothing
    // was written. Database errors pass on as std::runtime_error.
    bool SetBook();

protected:
    void done(int result) override;

private:
    void Build();
    void OkClick();
    bool Refuse(const QString &text, bool error);
    void ShowTchState(bool filled);
    void TchButtonClick();
    void ViewClick();
    bool TchBoxHoldsStored() const;

    TIBSQL &FQuery;
    TActionType FActionType;
    TBookInfo FInfo;
    QString FObosnov;
    bool FTchChanged = false;
    QLineEdit *edObosnov = nullptr;
    QLineEdit *edNameRu = nullptr;
    QLineEdit *edNameUa = nullptr;
    QLineEdit *edTch = nullptr;
    QToolButton *btnTch = nullptr;
    QToolButton *btnView = nullptr;
};
