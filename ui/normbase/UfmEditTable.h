#pragma once
// The editor of a table of a book of the normative base: one TABLES row.
// It writes its row itself and commits retaining on the caller's statement.

#include "UContainerEditing.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class TIBSQL;

struct TTableInfo {
    QString Obosnov; // the full code of the table
    QString NameRu;
    QString NameUa;
};

class TfmEditTable : public QDialog {
public:
    // Add mode: caption "Новая таблица", the code editable and focused.
    TfmEditTable(QWidget *owner, TIBSQL &query);
    // Edit mode: the short code shown read-only, the Russian name focused.
    TfmEditTable(QWidget *owner, TIBSQL &query, const TTableInfo &info);

    // The code written (book part and table part of the full code).
    QString Obosnov() const { return FObosnov; }

    // Writes the row; false (with the warning or error shown) when nothing
    // was written. Database errors pass on as std::runtime_error.
    bool SetTable();

protected:
    void done(int result) override;

private:
    void Build();
    void OkClick();
    bool Refuse(const QString &text, bool error);

    TIBSQL &FQuery;
    TActionType FActionType;
    TTableInfo FInfo;
    QString FObosnov;
    QLineEdit *edObosnov = nullptr;
    QLineEdit *edNameRu = nullptr;
    QLineEdit *edNameUa = nullptr;
};
