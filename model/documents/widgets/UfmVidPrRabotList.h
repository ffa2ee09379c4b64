#pragma once
// The pick list "Список видов проектных работ": every kind of design works
// of the name list with a check that tells whether the split holds it. The
// dialog works on a copy of the split: "Применить" gives the copy back,
// "Выход" leaves the split as it was. The list can be filtered and searched
// by the Russian names, and kinds can be added to or renamed in the
// normative base (with the right to edit it).

#include "UClassProcent.h"
#include "URatesNames.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfmVidPrRabotList : public QDialog {
public:
    enum { colCheck = 0, colShortName, colName, colCount };

    TfmVidPrRabotList(QWidget *owner, TNamedObjects<TProcentName> &names, int lang, const TCollProcentRasc &split);
    ~TfmVidPrRabotList() override;

    TCollProcentRasc &Copy() const { return *FCopy; }
    QTreeWidget *Grid() const { return FGrid; }
    // The id a row stands for.
    static int IdOf(const QTreeWidgetItem *row);
    void ToggleRow(QTreeWidgetItem *row);
    // Filters the rows by the search text.
    void Filter();
    // The next row after the last found whose shown name holds the text.
    void FindNext();
    void ShowOnlySelected(bool on);
    // The add dialog for a new kind, or for the focused row's kind.
    void AddName();
    void EditName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Rebuild(int focusId);
    void AfterNameDialog(int id);

    TNamedObjects<TProcentName> &FNames;
    int FLang;
    std::unique_ptr<TCollProcentRasc> FCopy;
    QTreeWidget *FGrid;
    QLineEdit *FSearch;
    QCheckBox *FOnlySelected;
    QPushButton *FAdd;
    QPushButton *FEdit;
    int FLastFound = -1;
};

// Shows the pick list on a copy of the split; true, and the copy in the
// split, when the user applied.
bool SelectVidRab(QWidget *owner, TNamedObjects<TProcentName> &names, int lang, TCollProcentRasc &split);

// Reloads the global names of the kinds from the normative base after a
// kind was added or renamed (bound to the data module by default).
extern std::function<void()> ReloadVidRabNames;
