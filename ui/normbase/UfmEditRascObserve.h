#pragma once
// The editor of an inspection rate: names and unit in the chosen language,
// measurer, labour and the list of resources. It edits its own copy of the
// rate and writes no table.

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QTableWidget;
class TIBRascenkaObserve;

class TfmEditRascObserve : public QDialog {
public:
    enum { apNone = 0, apEdit = 1, apAdd = 2 };

    explicit TfmEditRascObserve(QWidget *owner);
    ~TfmEditRascObserve() override;

    void SetRasc(TIBRascenkaObserve &rasc);
    TIBRascenkaObserve &Rasc() { return *FRasc; }
    int Apply() const { return FApply; }
    int Lang() const;

    // "Редактировть" and "Добавить": the checks, then the record takes the
    // fields (cleared first when `fresh`); errors are shown, false then.
    bool StoreFields(bool fresh);

private:
    void Build();
    void LoadRasc();
    void ResEdited(int row, int column);
    void Finish(int apply);

    std::unique_ptr<TIBRascenkaObserve> FRasc;
    int FApply = apNone;
    int FShownLang = 1;
    QComboBox *cbLang = nullptr;
    QLineEdit *eObosnov = nullptr;
    QLineEdit *eName = nullptr;
    QLineEdit *eSize = nullptr;
    QLineEdit *eSizeVal = nullptr;
    QLineEdit *eSumma = nullptr;
    QTableWidget *dxRes = nullptr;
};
