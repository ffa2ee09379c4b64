#pragma once
// The dialog that adds a kind of design works to the normative base or
// renames one: the Russian and the Ukrainian name.

#include "URatesNames.h"

#include <QDialog>

class QLineEdit;
class TIBDatabase;

class TfmAddVidRab : public QDialog {
public:
    // id 0 or less adds a kind; another id renames that kind, whose names
    // are read first (EPIRExceptions when they cannot be).
    TfmAddVidRab(QWidget *parent, TIBDatabase &db, int id);

    int Id() const { return FId; }
    QLineEdit *EdRu() const { return FRu; }
    QLineEdit *EdUa() const { return FUa; }
    // "Применить": asks about an empty name, stores the kind and closes.
    void Apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TIBDatabase &FDb;
    int FId;
    QLineEdit *FRu;
    QLineEdit *FUa;
};

// id -2 adds a kind, another id renames it, in the normative database of
// the data module. 1 when applied (the id written back, the record's
// NameRU the Russian name, NameShortRU emptied); 2 otherwise.
int AddVidRabDlg(int &id, TProcentName &name);
