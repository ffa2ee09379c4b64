#pragma once
// "Банки": the banks of the projects database (MFO, name, city). The user
// adds, edits and deletes banks and picks one for an organisation. Each
// saved row and each deletion is committed at once; a bank that an
// organisation refers to is not deleted.

#include "UfmDbList.h"

#include <QString>

class QLineEdit;

class TfmBanks : public TfmDbList {
public:
    // The list positioned on the bank of that id (the first bank when there
    // is none such).
    TfmBanks(QWidget *owner, TIBDatabase &db, const QString &bankId);

    bool Apply() const { return FApply; }
    const QString &CurBankID() const { return FCurBankID; }

    // The filter of the search field: off for an empty text, else the
    // banks whose city, MFO or name holds the text, letter case ignored.
    void Search();
    // "Применить", a double click: the focused bank is chosen.
    void Choose() override;

private:
    void AddRow() override;
    void DeleteRow() override;

    QLineEdit *edSearch = nullptr;
    QAction *actSearch = nullptr;
    bool FApply = false;
    QString FCurBankID;
};

// The bank list over the projects database, positioned on the bank id;
// when the user chose a bank the id becomes its id and the result is true.
// False at once without a database.
bool SelectBank(TIBDatabase *db, QString &bankId);
