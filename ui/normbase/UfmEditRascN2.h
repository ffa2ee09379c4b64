#pragma once
// The editor of a rate of the non-standard equipment book "00Н2": names in
// two languages and the table of costs by novelty group (rows А to Д) and
// complexity group (columns 1 to 6). It edits its own copy of the rate and
// writes no table.

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QTableWidget;
class TIBRascenkaKonstMetal;

class TfmEditRascN2 : public QDialog {
public:
    enum { apNone = 0, apEdit = 1, apAdd = 2 };

    explicit TfmEditRascN2(QWidget *owner);
    ~TfmEditRascN2() override;

    void SetRasc(TIBRascenkaKonstMetal &rasc);
    TIBRascenkaKonstMetal &Rasc() { return *FRasc; }
    int Apply() const { return FApply; }

    // Copies the focused row's six values into every row below it.
    void Spread();
    // Stores the fields and the table into the record; the first failing
    // check's text (translated) is returned, else an empty text.
    QString VerfyEnterData();

    void done(int result) override;

private:
    void Build();
    void LoadRasc();
    void StoreTexts();
    void CellEdited(int row, int column);

    std::unique_ptr<TIBRascenkaKonstMetal> FRasc;
    int FApply = apNone;
    int FLang = 0;
    QLineEdit *eObosnov = nullptr;
    QLineEdit *eName = nullptr;
    QLineEdit *eEdIzm = nullptr;
    QLineEdit *eObjNorm = nullptr;
    QComboBox *cbLang = nullptr;
    QTableWidget *dxRasc = nullptr;
};
