#pragma once
// The editor of a section of the normative base: one LISTBOOK row (a group
// of books shown as one entry of the collection list). It writes its row
// itself and commits retaining on the caller's statement.

#include "UContainerEditing.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class TIBSQL;

struct TSectionInfo {
    int TpBook = -1;
    QString Name;
};

class TfmEditSection : public QDialog {
public:
    // Add mode: caption "Новый раздел", section number -1, empty name.
    TfmEditSection(QWidget *owner, TIBSQL &query);
    // Edit mode of the section `info`.
    TfmEditSection(QWidget *owner, TIBSQL &query, const TSectionInfo &info);

    // The section number, also the new one after an add.
    int GetCurTpBook() const { return FSection.TpBook; }
    int TpBook() const { return GetCurTpBook(); }

    // Writes the row; false (with the warning shown) when nothing was written.
    // Database errors pass on as std::runtime_error with their message.
    bool SetSection();

protected:
    void done(int result) override;

private:
    void Build();
    void OkClick();
    void InsertNew(const QString &name);

    TIBSQL &FQuery;
    TActionType FActionType;
    TSectionInfo FSection;
    QLineEdit *edName = nullptr;
};
