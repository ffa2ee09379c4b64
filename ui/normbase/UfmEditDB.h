#pragma once
// The normative base window "Нормативная база": the families of price
// collections, the books of a family, the tables of a book with their
// rates (read per table when first opened) and, for the focused rate, its
// composition of work, kinds of design works, constructive elements,
// corrections and technical part. At most one is open: the main window
// reuses it.

#include "UEditDBData.h"
#include "UMDIChild.h"
#include "UNormBaseEditing.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QModelIndex;
class QPlainTextEdit;
class QStandardItemModel;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeView;
class QWidget;
class TIBSQL;
class TRascTreeModel;
class TfrPopravki;
class TfrTech;
class TfrClipboard;
class TIBRascenkaParent;
class TEditDBEditing;

// The pages of the window's lower part.
enum TEditDBPage { pgSostav, pgVidRabot, pgConstr, pgPopr, pgSearch, pgBuffer, pgTech };

class TfmEditDB : public TMDIChild {
public:
    // Opens at the rate code when given (no alert), else lists the book's
    // family and opens the book.
    TfmEditDB(QWidget *parent, const QString &bookCode, const QString &rascCode, bool showHidden);
    ~TfmEditDB() override;

    // --- What the main window reads and calls.
    TMDIChildKind Kind() const override { return TMDIChildKind::NormBase; }
    void LocateObosnov(const QString &code, bool selectSbornik) override;
    QString FavoriteLine() const override;
    void SetShowSbornikHide(bool on) override { isShowSbornikHide = on; }
    void FavoritesAdd() override;
    void TechPart() override;
    void ChaptersDB() override;
    // Copying and sending the focused rate through the program's clipboard.
    void CopySMT(bool send) override;
    void CopyPlusSMT() override;
    void CopyVidRabot() override;
    void ClearBuffer() override { VisiableClipboardBuffer(); }
    void SearchRascFromBuffer() override;
    // A new estimate from the clipboard's rates; the clipboard is emptied
    // once they are pasted.
    void CreateNewSmeta2PProj() override;
    TfrClipboard *ClipboardFrame() const { return frClipboard; }
    // The clipboard page shown while the rate formats hold data.
    void VisiableClipboardBuffer();
    void WindowStateSave() override;
    void ReshowView() override;
    void RetranslateLang() override;

    // --- Going to codes and books.
    bool FindRasc(const QString &code, bool alert) { return SearchRasc(code, alert); }
    bool SearchRasc(const QString &text, bool alert);
    bool SearchByObosnov(const QString &code);
    void SetSbornik(const QString &code);
    void FindBook(const QString &code);
    // The quick-search box: a code goes to its rate, other texts are
    // sought by all their words in the current book (the whole base when
    // asked) and the hits shown on the results page.
    void QuickSearch(const QString &text, bool wholeBase = false);
    // The search dialog over this window's book.
    void SearchInDB() override;
    // Reads the table's rates (row of the table), expanding it and focusing
    // the rate of findCode when given.
    void LoadRascByTable(int table, bool expand, bool clear, const QString &findCode);

    // --- State.
    int tpBookCur = 0;
    QString FSbornikNum;
    QString FSbornikName;
    bool isShowSbornikHide = true;
    bool fl_LoadTable = false;
    int FFilterKind = 0;
    QStringList FFindRascList, FSearchWords, FFindRascListTemp, FSearchWordsTemp;
    const TRascColumns &Columns() const { return FColumns; }
    TRascTreeModel *RascModel() const { return FRasc; }
    // The focused record or table; none when neither.
    TIBRascenkaParent *FocusedRate() const;
    TSbornikInfo *FocusedTable() const;
    // The result page: hits (code, text) shown through the filter.
    void ShowSearchResults(const std::vector<std::pair<QString, QString>> &hits, const QStringList &words);
    // A search's page, its "short basis=name" entries and its words, shown
    // on the results page unfiltered.
    void ShowSearchPage(const QString &html, const QStringList &entries, const QStringList &words);
    void ApplyResultFilter();
    void CloseSearchResults();
    // The correction list window on the focused record's corrections (a
    // double click in the page "Поправки").
    void ShowPopravkiList();

private:
    friend class TEditDBEditing;
    // The correction editor reads with the window's statement object.
    friend TEditClose ShowPopravkiEdit(QWidget *, TPopravka &, QStringList &, QStringList &);
    void BuildUi();
    void Retranslate();
    void LoadListBook(const QString &code);
    void LoadBooks(int family, bool reload, const QString &findCode);
    void LoadSbornik(const QString &code);
    void ShowBookState();
    void ApplyColumns();
    void FocusRow(const QModelIndex &index);
    void RascChangeNode(const QModelIndex &index);
    void ClearRateViews();
    void ShowOrdinaryRate(const TIBRascenkaParent &record);
    void LoadProjPart(const TIBRascenkaParent *record);
    void ShowVariant(int index);
    void LoadTechForRow();
    TIBSQL &Query();
    // An event handler's work: an exception is logged and shown, never
    // passed to the event loop.
    void Guard(const char *where, const std::function<void()> &work);

    std::unique_ptr<TIBSQL> FQuery;
    std::vector<TBookRow> FBooks;
    std::vector<TFamilyRow> FFamilies;
    TRascColumns FColumns;
    std::vector<std::pair<QString, QString>> FHits;
    bool FHoldBookChange = false;
    std::function<void()> FRefreshHighlight;
    const TIBRascenkaParent *FVariantsRecord = nullptr;

    QComboBox *cbox_books = nullptr;
    QTreeView *dxBooks = nullptr;
    QStandardItemModel *FBooksModel = nullptr;
    QTextBrowser *htmlState = nullptr;
    QWidget *panState = nullptr;
    QComboBox *cbox_fastsearch = nullptr;
    QWidget *pan_n2 = nullptr;
    QComboBox *cbox_novizna = nullptr;
    QComboBox *cbox_hard = nullptr;
    QTreeView *dxRasc = nullptr;
    TRascTreeModel *FRasc = nullptr;
    QTabWidget *pcBottom = nullptr;
    // Page "Состав работ".
    QWidget *panSostav = nullptr;
    QLabel *lbVidZatrat = nullptr;
    QLabel *lbVidIzisk = nullptr;
    QLabel *lbTypeIzisk = nullptr;
    QLabel *lbFormulaCaption = nullptr;
    QLabel *lbFormula = nullptr;
    QLabel *lbK1 = nullptr;
    QLabel *lbK2 = nullptr;
    QPlainTextEdit *mmSostav = nullptr;
    QTreeView *dxRes = nullptr;
    QStandardItemModel *FResModel = nullptr;
    // Page "Виды проектных работ".
    QListWidget *lvProcVariants = nullptr;
    QTreeView *dxVidRabot = nullptr;
    QStandardItemModel *FVidRabotModel = nullptr;
    // Page "Конструктивные элементы".
    QListWidget *lvConstrVariants = nullptr;
    QTreeView *dxConstr = nullptr;
    QStandardItemModel *FConstrModel = nullptr;
    QLabel *lbNoConstr = nullptr;
    TfrPopravki *frPopravki = nullptr;
    // Page "Результаты поиска".
    QComboBox *cbox_search = nullptr;
    QToolButton *btnHighlight = nullptr;
    QComboBox *cbox_color = nullptr;
    QTextBrowser *htmlSearch = nullptr;
    QLabel *lbSearchStatus1 = nullptr;
    QLabel *lbSearchStatus2 = nullptr;
    TfrTech *frTech = nullptr;
    QMenu *pmRasc = nullptr;
    QAction *actShowProcVariants = nullptr;
    TfrClipboard *frClipboard = nullptr;
    QString BookStateComment(const QString &code);
    TEditDBEditing *FEditing = nullptr;
};

// The main window's history of quick-search texts.
extern QStringList QuickSearchList;

// The open normative base window among the main window's children, if any.
// Creates the window for the main window's openers ("Открыть нормативную
// базу", favourites, by code): the rate code when it names a rate, else
// the book.
TfmEditDB *CreateNormBaseWindow(const QString &code);
