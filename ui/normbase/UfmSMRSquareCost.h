#pragma once
// The pick of an averaged cost of construction from the normative
// database: a sphere of construction (housing, social objects, housing
// forecast), a price-level date and one row (a region, or a kind of social
// object); it returns the cost with the date and the normative letter that
// published it, in both languages.

#include <QDate>
#include <QDialog>
#include <QString>

class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// Raises the dialog's errors as exceptions carrying their message.
class TExceptionsLog {
public:
    [[noreturn]] static void OnException(const QString &message);
};

// The data of one grid row.
struct TGridItem {
    int id = 0;
    int num = 0;
    QString name; // the row name in the dialog's language
    double cost = 0;
    QDate date_id; // the price-level date
    QString LetterRU;
    QString LetterUA;
};

class TfmSMRSquareCost : public QDialog {
public:
    // Loads the dates of the table type (the latest selected) and its rows,
    // focusing the row whose number is the unit number (else the top row).
    // The forecast sphere is offered only for table type 2. Errors of the
    // table type and of the database pass on.
    TfmSMRSquareCost(QWidget *owner, int tableType, int unitNum, int lang);
    ~TfmSMRSquareCost() override;

    bool Apply() const { return FApply; }
    double Cost() const { return FCost; }
    // The sphere: 0, 1 or 2; raises "Ошибка при выборе типа таблиц"
    // otherwise.
    int GetTableType() const;
    // For social objects the focused row's number; otherwise -1.
    int GetSelectedNum() const;
    QString GetLetter(int lang) const { return FLetter[lang == 1 ? 1 : 0]; }
    QString PriceDate() const { return DateLetter; }
    // The item of a grid row; none for another row.
    const TGridItem *ItemOf(QTreeWidgetItem *row) const;

    // "Применить" and a double click in the grid.
    void ApplyClick();

private:
    void LoadDates();
    void LoadRows(int unitNum);
    void DateChanged();
    void SphereChanged();
    void FormCreate();

    bool FApply = false;
    double FCost = 0;
    QString FLetter[2];
    int FLang = 0;
    QString DateLetter;

    QButtonGroup *rgSphere = nullptr;
    QRadioButton *rbSphere[3] = {};
    QComboBox *cbDate = nullptr;
    QTreeWidget *dxSmrCost = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnApply = nullptr;
    bool FFilling = false;
};

// Opens the pick; the three texts are emptied first. True when applied:
// then the cost, the sphere as table type, the unit number (-1 unless
// social objects), the price date ("dd.mm.yyyy") and the two letters are
// the chosen ones. Errors of the table type and of the database pass on.
bool fmSMRSquareCostDlg(QWidget *owner, int &tableType, int &unitNum, double &cost, QString &priceDate,
                        QString &letterRu, QString &letterUa, int lang);
