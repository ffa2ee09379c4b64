#pragma once
// The print dialog of the own print path, "Параметры печати": how many
// copies, odd, even or all pages, and all pages, the page shown or a list of
// page numbers such as 1,2,3-10.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

using TArrInt = std::vector<int32_t>;

// The copies a print run may ask for.
inline constexpr int MinCopies = 1;
inline constexpr int MaxCopies = 1000;

// Reads a page list: items separated by ",", each a whole number or a range
// "a-b" (blanks around an item are ignored). Fills arr with the numbers in
// the order given, duplicates kept; a range whose end is below its start
// adds nothing, and a range adds no number above pageCount, so any range
// costs at most the document's pages. Returns false at the first item that
// is not a number or a range (the numbers read before it stay); an empty
// text is true with no numbers.
bool AnalysisPos(const QString &text, TArrInt &arr, int32_t pageCount);

// An up-down control bound to an edit: its arrows step a position between
// a minimum and a maximum and write it into the edit.
class TUpDown : public QWidget {
public:
    TUpDown(QWidget *owner, QLineEdit *associate, int min, int max);
    int Position() const { return FPosition; }
    // Held within the minimum and the maximum; the edit shows it.
    void SetPosition(int position);
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    // The new range; the position is held within it.
    void SetRange(int min, int max);
    // Called after an arrow moved the position.
    std::function<void()> OnClick;

private:
    QLineEdit *FAssociate;
    QToolButton *FUp;
    QToolButton *FDown;
    int FMin;
    int FMax;
    int FPosition;
};

class TfmPrint : public QDialog {
public:
    // pageCount: the pages of the document, the largest number a range of
    // the page list yields.
    TfmPrint(QWidget *owner, int pageCount);
    ~TfmPrint() override;

    // Set only when the user confirmed with "Печать".
    bool Apply = false;

    // The number of copies typed, 1 when it is not a whole number from 1 to
    // 1000.
    int Copies() const;
    // 0 all pages, 1 odd pages, 2 even pages.
    int Diapason() const;
    // 2 "номера", 1 "текущая", 0 "все".
    int Pages() const;
    // The page numbers of the list.
    TArrInt Nums() const;
    // "Постраничная печать".
    bool PrintBad() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Passes the texts through the translation layer.
    void FormCreate();
    void PagesClick(QRadioButton *button);
    // Leaving the copies box: a count takes the up-down there, anything
    // else is refused.
    void e_countExit();
    void btnPrintClick();
    static bool ReadCopies(const QString &text, int &copies);

    int FPageCount;
    QLabel *lblCopies = nullptr;
    QLabel *lblDiapason = nullptr;
    QFrame *Bevel1 = nullptr;
    TUpDown *UpDown1 = nullptr;
    QGroupBox *gbPages = nullptr;
    QLabel *lblHint = nullptr;
    QRadioButton *rbtn_All = nullptr;
    QRadioButton *rbtn_Curent = nullptr;
    QRadioButton *rbtn_Nums = nullptr;
    QLineEdit *e_nums = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnCancel = nullptr;
    QCheckBox *chbox_PrintBad = nullptr;
    QComboBox *cbox_Diapason = nullptr;
    QLineEdit *e_count = nullptr;
};
