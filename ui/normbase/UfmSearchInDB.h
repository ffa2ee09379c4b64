#pragma once
// The search dialog "Поиск в нормативной базе": goes to a rate by its
// basis code, or finds rates by words of their names over the whole base,
// the current book or chosen books and hands the hits to the normative
// base window. A name search can be stopped ("Стоп", a question first).

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TfmEditDB;

// A stop request for the running dialog search.
extern bool fl_StopSign;

class TfmSearchInDB : public QDialog {
public:
    TfmSearchInDB(QWidget *owner, TfmEditDB *parentWin, bool showHidden, const QString &bookCode);

    // A name search found rates and its results were handed over.
    bool FIsFind = false;
    QString FstObosnovDef;
    TfmEditDB *ParentWin;
    bool isShowSbornikHide;
    // The picked books of "Искать в указанной книге" (book parts).
    QStringList FBooks;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void rg_searchClick();
    void WriteOption();
    void GoClick();
    void SearchByObosnov(const QString &typed);
    void SearchByName(const QString &text);
    void PickBooks();
    void SetSearching(bool on);
    // The one area button that is on; none searches the whole base.
    QRadioButton *AreaOn() const;
    void SetArea(QRadioButton *on);

    QComboBox *cbox_search;
    QGroupBox *rg_search;
    QRadioButton *rbObosnov;
    QRadioButton *rbName;
    QGroupBox *rg_text;
    QRadioButton *rbText[3];
    QButtonGroup *FAreaGroup;
    QRadioButton *chbox_allbase;
    QRadioButton *chbox_CurSbornik;
    QRadioButton *chbox_books;
    QLineEdit *e_sborniks;
    QToolButton *btn_sborniks;
    QCheckBox *chbox_word;
    QLabel *aniLang;
    QPushButton *btnGo;
    QPushButton *btnStop;
    QPushButton *btnExitStop;
    bool FSearching = false;
    bool FClosing = false;
};

// Shows the dialog modally over the normative base window `parentWin`;
// true when a name search handed its hits to the window.
bool fmSearchInDBDlg(QWidget *owner, TfmEditDB *parentWin, bool showHidden, const QString &bookCode);
