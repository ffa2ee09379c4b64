#pragma once
// The book picker "Выбор сборников": a check tree of the families of price
// collections with their books (cancelled books too); ticking a family
// ticks its books. The search dialog uses it to choose the books to search.

#include <QDialog>
#include <QStringList>

class QTreeWidget;
class TIBDatabase;

class TfmSbornikSelect : public QDialog {
public:
    // Reads the families and books from `db` in the base language `lang`.
    TfmSbornikSelect(QWidget *parent, TIBDatabase &db, int lang);

    // Ticks one book node per listed book code (full book parts).
    void SetCheckedSborniks(const QStringList &codes);
    // The book parts of the ticked books that make well-formed codes.
    const QStringList &GetCheckedSborniks();
    bool Apply() const { return FApply; }

private:
    void LoadBaseTree(TIBDatabase &db, int lang);

    QTreeWidget *cht_Base;
    QStringList FChecked;
    bool FApply = false;
};
