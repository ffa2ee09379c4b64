#pragma once
// The contents window "Содержание": the list of families of price
// collections, the contents of the chosen family as a tree, a text search
// in it with a find list over all families, adding a position to the
// favourites and picking a position for the normative base window.

#include "UChapterContents.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class TfmChapter : public QDialog {
public:
    // `basis`: where to open; the family is the one of its book. The
    // collection type passed is not kept (0 is used).
    TfmChapter(QWidget *owner, int tpBase, const QString &basis, bool showHidden, int lang);
    ~TfmChapter() override;

    bool FCanShow = true;
    int FtpBase = 0;
    int Ftpbook = -1;
    QString Basis;
    QString FtpBookName;
    int FLanguage = 0;
    bool Apply = false;
    bool IsShowSbornikHide = true;

    const QString &Obosnov() const { return Basis; }
    // The positions of the family shown.
    const TChapterNodes &Nodes() const { return FNodes; }
    // Shows the family's contents, opening at `basis` when given.
    void LoadChapters(int tpBase, const QString &basis, int tpBook);
    void SearchText(TChapterNode *from);
    void UpdateFindList2();
    void SearchObosnov(const QString &link);
    TChapterNode *FocusedNode() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadSborniks();
    void OnClickSbornik();
    void FillTree();
    void FocusNode(TChapterNode *node);
    void DisplaySbornikStateInfo(const TChapterNode *node);
    void UpdateFindList();
    void Repaint();
    void Pick(bool close);
    void FavAdd();
    QByteArray ReadChapterBlob(int tpBook, bool &exists, bool &isNull, QString &name) const;

    TChapterNodes FNodes;
    QListWidget *gb_Sborniks;
    QGroupBox *FSborniksBox;
    QTreeWidget *dxChapter;
    QLineEdit *e_filter;
    QCheckBox *chbox_ShowSborniksList;
    QCheckBox *chSbornikHide;
    QCheckBox *chbox_HighlightFindRasc;
    QCheckBox *chbox_ShowFindNames;
    QWidget *pan_findlist;
    QTextBrowser *hv_find;
    QWidget *panSbornikInfo;
    QTextBrowser *viewer;
    QLabel *pan_empty;
};
