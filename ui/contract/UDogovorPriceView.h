#pragma once
// What both contract-price windows show alike: the page of the contract's
// print parameters (the project's tax system, the kind, date and year of the
// contract and the print switches) and the page of totals with the tax
// lines of the last calculation, and the texts both derive from the
// working copy.

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class TCollNalog;
class TCollSmetaDocument;
class TDogovorCena;
class TNorms;

// The GUID of the single social contribution among the payroll
// contributions of a norm.
inline const QString SingleContributionGuid = QStringLiteral("67157732-B8EE-46E7-B151-89E67CE70F90");

// The project's tax system fits the payroll contributions of the contract's
// norm: always when they hold the single social contribution, else only for
// the tax types 1, 4, 5, 6, 8 and 9 (none active does not fit).
bool DogovorNalogFits(const TCollNalog &nalogs, const TNorms &norma2);

// The legal basis of the norms in use for the estimating-method variant.
QString DogovorNormBasisText(int typeDSTU);

// "Параметры договорной цены".
class TDogovorPriceParamsPage : public QWidget {
public:
    explicit TDogovorPriceParamsPage(QWidget *parent);

    // The kind list anew with its translated items.
    void FillKinds();
    // The tax system's name and whether it fits (the warning).
    void ShowNalog(TCollSmetaDocument &proj, const TDogovorCena &dc, int lang);
    // Year, date and kind from the working copy, and back.
    void LoadPrintFields(const TDogovorCena &dc);
    void StorePrintFields(TDogovorCena &dc) const;
    // The year, date and kind with their labels.
    void SetPrintFieldsVisible(bool visible);

    QLabel *lb_Nalog = nullptr;
    QLabel *lbNalogWarning = nullptr;
    QLabel *lbTypeDC = nullptr;
    QComboBox *cbTypeDC = nullptr;
    QLabel *lbMadeDC = nullptr;
    QLineEdit *edMadeDC = nullptr;
    QLabel *lbYearDC = nullptr;
    QLineEdit *edYearDC = nullptr;
    QCheckBox *chboxPrintCalc = nullptr;
    QCheckBox *chStructStProj = nullptr;
    QCheckBox *chKoeffDC = nullptr;
};

// "Итоги".
class TDogovorPriceTotalsPage : public QWidget {
public:
    explicit TDogovorPriceTotalsPage(QWidget *parent);

    // The totals of the working copy and of the project, in the project's
    // count of decimals, and the tax lines of the last calculation.
    void ShowTotals(TCollSmetaDocument &proj, TDogovorCena &dc, int lang);
    // The shown text of a total by its control name (tests, pictures).
    QString Total(const char *name) const;

    QTreeWidget *dxNalog = nullptr;
};
