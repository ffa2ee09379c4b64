#pragma once
// The editor of the user's favourite price collections: reorder, delete
// and save the list, switch automatic sorting, and jump to a collection in
// the normative base. It works on a copy of the list and writes it back on
// saving.
//
// An entry is "<basis code>:<names>", the names being the Russian and the
// Ukrainian name joined by "@".

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QToolButton;
class QPushButton;
class QTreeWidget;

// The node record of the tree.
struct TFavRec {
    QString Obosnov;
    QString Name;
};

// The code and the display name of an entry in the language; the name in
// the other language when that one is empty.
TFavRec FavouriteEntry(const QString &entry, int lang);

class TfmFavouriteDB : public QDialog {
public:
    TfmFavouriteDB(QWidget *owner, int lang);

    // The editor's copy and its state.
    const QStringList &Copy() const { return FList; }
    bool Modified() const { return FModified; }
    int Selected() const { return FSelected; }

    // Commands.
    void FavUp();
    void FavDown();
    void FavDel();
    // False when the settings could not be saved (the user was told).
    bool Save();
    void Go();

    QToolButton *btnFavUp = nullptr;
    QToolButton *btnFavDown = nullptr;
    QToolButton *btnFavDel = nullptr;
    QToolButton *btnSave = nullptr;
    QCheckBox *chbox_FavSort = nullptr;
    QTreeWidget *vtKoef = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnGo = nullptr;

public:
    void reject() override;

private:
    void Rebuild();
    void UpdateActions();
    void SortChanged();
    void SetModified(bool value);

    int FLang = 0;
    QStringList FList;
    bool FModified = false;
    int FSelected = 0;
    bool FLoading = true;
};

// Opens the editor over the user's favourites (language of the names:
// 0 Russian, 1 Ukrainian) and runs it modally.
void FavouritesEdit(QWidget *owner, int lang);
