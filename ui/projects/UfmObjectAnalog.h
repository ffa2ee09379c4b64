#pragma once
// "Объекты-аналоги": the list of analogue objects of the projects database.
// In edit mode the user keeps the list ("Выход" closes it); in pick mode
// "Применить" returns the chosen object's id and costs (UAH). Every way out
// with unsaved rows asks first (TCloseGuard), the pick's choice too: a pick
// hands back a stored row only.

#include "UCloseGuard.h"
#include "UObjectAnalogData.h"

class QLabel;
class QPushButton;
class QTableWidget;
class TIBDatabase;

class TfmObjectAnalog : public TGuardedDialog {
public:
    TfmObjectAnalog(QWidget *owner, TIBDatabase &db, bool pickMode, int currentId);

    TObjectAnalogList &List() { return FList; }
    QTableWidget *Grid() const { return grid; }
    // The chosen row's id and costs (pick mode, result 1).
    int ChosenId() const { return FChosenId; }
    double ChosenSMR() const { return FChosenSMR; }
    double ChosenOborud() const { return FChosenOborud; }

    // The commands.
    void Add();
    void DeleteCurrent();
    // Writes the changed rows; false (the user told why) when the database
    // refuses them, which keep their changes.
    bool Save();
    void CancelEdit();
    // Drops the unsaved rows: the list as the database holds it.
    void Drop();
    void Exit();
    void Choose();

private:
    void Reload(int focusRow);
    void FillRow(int row);
    void CellEdited(int row, int column);
    void PostEdit();
    void UpdateState();

    TIBDatabase &FDb;
    TObjectAnalogList FList;
    bool FPickMode = false;
    bool FFilling = false;
    bool FDropped = false;
    int FChosenId = -1;
    double FChosenSMR = 0;
    double FChosenOborud = 0;
    QTableWidget *grid = nullptr;
    QLabel *lbCount = nullptr;
    QPushButton *btnSave = nullptr;
};

// The window over the projects database of the data module: the result (1
// chosen in pick mode, 2 otherwise); on 1 the id (as text) and the costs
// take the chosen object's.
int ObjectAnalogDLG(QWidget *owner, QString &id, double &costSMR, double &costOborud, bool pickMode);
int ObjectAnalogDLG(QWidget *owner, TIBDatabase &db, QString &id, double &costSMR, double &costOborud,
                    bool pickMode);
