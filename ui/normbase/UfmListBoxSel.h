#pragma once

// The pick-one-value dialog: a list box (plain variant) or a one-column
// grid (extended variant) with "Применить" and "Отмена".

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class QTreeWidget;

// A small object hung on list items: a text identifier copied at creation.
class TSelectListItem {
public:
    explicit TSelectListItem(QString aId) : id(std::move(aId)) {}
    QString id;
};

// Items of the dialog: a text each, with an optional object (not owned).
using TSelectListItems = std::vector<std::pair<QString, const TSelectListItem *>>;

class TfmListBoxSel : public QDialog {
public:
    explicit TfmListBoxSel(QWidget *parent = nullptr);

    // Fills the list box (extended = false) or the grid and shows only that one.
    void Fill(const QString &caption, const TSelectListItems &items, int index, bool extended);
    // The confirmed choice; empty text and no object without one.
    void Result(QString &text, const TSelectListItem *&object) const;

    bool FApply = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyClick();

    QLabel *FPanel;
    QListWidget *lbox;
    QTreeWidget *dxG;
    bool FExtended = false;
};

// Returns true when the user confirmed a value; the caption replaces the
// panel text unchanged; an index within range is preselected.
bool SelectFromListBox(const QString &caption, const TSelectListItems &items, int index, QString &text,
                       const TSelectListItem *&object);
// The same over a grid; the caption is translated before it is shown.
bool SelectFromListBoxEx(const QString &caption, const TSelectListItems &items, int index, QString &text,
                         const TSelectListItem *&object);
