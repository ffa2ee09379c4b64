/*
 * Edits one expertise estimate through working fields that are copied from it in the constructor
 * and written back by SmetaExpertizaDlg after confirmation. Other edits go straight into the
 * estimate: tax lines, the summary flag, calculator formulas and lists, the cost-change tree and
 * signatures; reject undoes these from the snapshot taken on opening. The estimate's method number
 * selects the variant list, the captions, the coefficient box and the visible rows. Amounts are
 * held in hryvnias but shown in thousands, and the shown text is remembered so that an untouched
 * edit does not lose digits. The variant chooser at the top is a separate small dialog that
 * translates between list rows and stored variant numbers.
 */
#include "UfmSmetaExpertizaCreate.h"
#include "UtilWidgets.h"

#include "ClassCalculatorU.h"
#include "Translation.h"
#include "UClassDopzatrati.h"
#include "UClassKoeffRecClass.h"
#include "UClassNalog.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaExpertiza.h"
#include "UClassTypeAndConst.h"
#include "UConstStr.h"
#include "UKoefChangeCostTree.h"
#include "UPodpisiDlg.h"
#include "UProjectSeam.h"
#include "UfmFormulaAdd.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The printed-document kind of the expertise (signatures).
constexpr int PrintKindExpertiza = 8;

// Gives two to four decimals: 12.5 shows as 12.50 and 12.34567 as 12.3457, apart from the
// separators in use. What is shown can thus be less exact than what is stored.
const QString ShownFormat = QStringLiteral("#,##0.00##");
const QString ExpertizaGuidanceName = QStringLiteral("КНУ Руководство по определению стоимости ПИР (приказ №281)");
// Shown by RefreshWarning when column 4 plus column 5 exceeds column 7; it informs the user and
// does not stop ApplyData.
const QString ExpertizaWarningText = QStringLiteral(
    "Внесены не корректные данные, проверьте ввод значений! Значение общей стоимости по итогу глав 1-9 ССР "
    "(гр. 7) должно быть не меньше суммы гр.4 и гр.5.");

// Indexed by TExpertizaAmount, as are the name arrays in AmountRow, so the order must follow that
// enumeration.
const char *const ExpertizaAmountErrors[eaCount] = {"Ошибка при вводе суммы СМР!", "Ошибка при вводе суммы оборудования!",
                                           "Ошибка при вводе общей стоимости строительства!"};

QString Shown(double value) { return FormatFloat(ShownFormat, value); }

// A typed amount: an empty text is 0.
bool ReadNumber(const QString &text, double &value)
{
    // Handled before the conversion so that a cleared edit is accepted as zero and not reported as
    // an error.
    if (text.trimmed().isEmpty()) {
        value = 0;
        return true;
    }
    return ConvertFloatStr2(text, value);
}

// The variant lists of the chooser, Russian and Ukrainian, by method; the
// letter No. 7/15-6135 list of method 3 last.
struct TVariant {
    // Both texts are UTF-8 literals and are read with QString::fromUtf8 in Names.
    const char *Ru;
    const char *Ua;
};

// The position in a variant list determines the number stored in the estimate. Inserting or moving
// a row would make stored numbers point to another variant; this holds for the lists below too.
const TVariant Method0[] = {
    {"Изменение №7 к ДБН Д.1.1-7-2000 от 01.06.2011 - Сметная часть проекта строительства",
     "Зміна №7 до ДБН Д.1.1-7-2000 від 01.06.2011 - Кошторисна частина проекту будівництва "},
    {"Изменение №7 к ДБН Д.1.1-7-2000 от 01.06.2011 - По вопросам крепости, надёжности ...",
     "Зміна №7 до ДБН Д.1.1-7-2000 від 01.06.2011 - З питань фортеці, надійності ..."},
    {"Изменение №7 к ДБН Д.1.1-7-2000 от 01.06.2011 - По всем направлениям ",
     "Зміна №7 до ДБН Д.1.1-7-2000 від 01.06.2011 - В усіх напрямках"},
    {"Изменение №8 к ДБН Д.1.1-7-2000 от 01.07.2012 - Сметная часть проекта строительства",
     "Зміна №8 до ДБН Д.1.1-7-2000 від 01.07.2012 - Кошторисна частина проекту будівництва "},
    {"Изменение №8 к ДБН Д.1.1-7-2000 от 01.07.2012 - По вопросам крепости, надёжности ...",
     "Зміна №8 до ДБН Д.1.1-7-2000 від 01.07.2012 - З питань фортеці, надійності ..."},
    {"Изменение №8 к ДБН Д.1.1-7-2000 от 01.07.2012 - По всем направлениям ",
     "Зміна №8 до ДБН Д.1.1-7-2000 від 01.07.2012 - В усіх напрямках"},
    {"Письмо №7/15-6306 от 19.04.2013 - Сметная часть проектов капитальных ремонтов объектов социальной сферы",
     "Лист №7 / 15-6306 від 19.04.2013 - Кошторисна частина проектів капітальних ремонтів об’єктів соціальної "
     "сфери"},
};
// Numbered from 0. An estimate without a choice gets number 2 in LoadControls, which here is the
// expertise in all directions.
const TVariant Method1[] = {
    {"ДСТУ Б Д.1.1-7:2013 - Сметная часть проекта строительства",
     "ДСТУ Б Д.1.1-7 діє до: 2013 - Кошторисна частина проекту будівництва "},
    {"ДСТУ Б Д.1.1-7:2013 - По вопросам крепости, надёжности ...",
     "ДСТУ Б Д.1.1-7 діє до: 2013 - З питань фортеці, надійності ..."},
    {"ДСТУ Б Д.1.1-7:2013 - По всем направлениям ", "ДСТУ Б Д.1.1-7 діє до: 2013 - По всіх напрямках"},
    {"ДСТУ Б Д.1.1-7:2013 - Сметная часть проектной документации на капитальные ремонты объектов "
     "непроизводственного назначения",
     "ДСТУ Б Д.1.1-7 діє до: 2013 - Кошторисна частина проектної документації на капітальні ремонти об’єктів "
     "невиробничого призначення"},
};
// Numbered from 0 to 4, with the default 2 pointing to complexity category V.
const TVariant Method2[] = {
    {"Изменение №1 ДСТУ Б Д.1.1-7:2013 - По всем направлениям (категория сложности III)",
     "Зміна №1 ДСТУ Б Д.1.1-7 діє до: 2013 - По всіх напрямках (категорія складності III)"},
    {"Изменение №1 ДСТУ Б Д.1.1-7:2013 - По всем направлениям (категория сложности IV)",
     "Зміна №1 ДСТУ Б Д.1.1-7 діє до: 2013 - По всіх напрямках (категорія складності IV)"},
    {"Изменение №1 ДСТУ Б Д.1.1-7:2013 - По всем направлениям (категория сложности V)",
     "Зміна №1 ДСТУ Б Д.1.1-7 діє до: 2013 - По всіх напрямках (категорія складності V)"},
    {"Изменение №1 ДСТУ Б Д.1.1-7:2013 - По вопросам крепости, надёжности ...(категория сложности I-III)",
     "Зміна №1 ДСТУ Б Д.1.1-7 діє до: 2013 - З питань фортеці, надійності ... (категорія складності I-III)"},
    {"Изменение №1 ДСТУ Б Д.1.1-7:2013 - Сметная часть проекта строительства (категория сложности I-III)",
     "Зміна №1 ДСТУ Б Д.1.1-7 діє до: 2013 - Кошторисна частина проекту будівництва (категорія складності I-III)"},
};
// Same order as the method 2 list, but the default number for this method is 1, complexity
// category IV.
const TVariant Method3[] = {
    {"Изменение №2 ДСТУ Б Д.1.1-7:2013 - По всем направлениям (категория сложности III)",
     "Зміна №2 ДСТУ Б Д.1.1-7:2013 - По всіх напрямках (категорія складності III)"},
    {"Изменение №2 ДСТУ Б Д.1.1-7:2013 - По всем направлениям (категория сложности IV)",
     "Зміна №2 ДСТУ Б Д.1.1-7:2013 - По всіх напрямках (категорія складності IV)"},
    {"Изменение №2 ДСТУ Б Д.1.1-7:2013 - По всем направлениям (категория сложности V)",
     "Зміна №2 ДСТУ Б Д.1.1-7:2013 - По всіх напрямках (категорія складності V)"},
    {"Изменение №2 ДСТУ Б Д.1.1-7:2013 - По вопросам крепости, надёжности ...(категория сложности I-III)",
     "Зміна №2 ДСТУ Б Д.1.1-7:2013 - З питань фортеці, надійності ... (категорія складності I-III)"},
    {"Изменение №2 ДСТУ Б Д.1.1-7:2013 - Сметная часть проекта строительства (категория сложности I-III)",
     "Зміна №2 ДСТУ Б Д.1.1-7:2013 - Кошторисна частина проекту будівництва (категорія складності I-III)"},
};
// Has as many rows as Method3, so a stored number from 0 to 4 is valid in both lists; the
// calculation type decides which text it stands for.
const TVariant Method3Letter[] = {
    {"Изменение №2 ДСТУ Б Д.1.1-7:2013 - По всем направлениям (категория сложности III) - отменена письмом "
     "№7/15-6135",
     "Зміна №2 ДСТУ Б Д.1.1-7:2013 - По всіх напрямках (категорія складності III) - скасовано листа №7 / 15-6135"},
    {"Изменение №2 ДСТУ Б Д.1.1-7:2013 - По всем направлениям (класс последствий CC2)",
     "Зміна №2 ДСТУ Б Д.1.1-7:2013 - По всіх напрямках (клас наслідків CC2)"},
    {"Изменение №2 ДСТУ Б Д.1.1-7:2013 - По всем направлениям (класс последствий CC3)",
     "Зміна №2 ДСТУ Б Д.1.1-7:2013 - По всіх напрямках (клас наслідків CC3)"},
    {"Изменение №2 ДСТУ Б Д.1.1-7:2013 - По вопросам крепости, надёжности ...(класс последствий CC1)",
     "Зміна №2 ДСТУ Б Д.1.1-7:2013 - З питань фортеці, надійності ... (клас наслідків CC1)"},
    {"Изменение №2 ДСТУ Б Д.1.1-7:2013 - Сметная часть проекта строительства (класс последствий CC1)",
     "Зміна №2 ДСТУ Б Д.1.1-7:2013 - Кошторисна частина проекту будівництва (клас наслідків CC1)"},
};
// Numbered from 1: number 1 is the first row, consequence class CC2, and number 4 is the last.
const TVariant Method4[] = {
    {"Изменение №3 ДСТУ Б Д.1.1-7:2013 - Экспертиза по всем направлениям (класс последствий CC2)",
     "Зміна №3 ДСТУ Б Д.1.1-7:2013 - Експертиза в усіх напрямках (клас наслідків CC2)"},
    {"Изменение №3 ДСТУ Б Д.1.1-7:2013 - Экспертиза по всем направлениям (класс последствий CC3)",
     "Зміна №3 ДСТУ Б Д.1.1-7:2013 - Експертиза в усіх напрямках (клас наслідків CC3)"},
    {"Изменение №3 ДСТУ Б Д.1.1-7:2013 - Экспертиза по вопросам крепости, надёжности ...(класс последствий CC1)",
     "Зміна №3 ДСТУ Б Д.1.1-7:2013 - Експертиза з питань міцності, надійності ... (клас наслідків CC1)"},
    {"Изменение №3 ДСТУ Б Д.1.1-7:2013 - Экспертиза сметной части (класс последствий CC1)",
     "Зміна №3 ДСТУ Б Д.1.1-7:2013 - Експертиза кошторисної частини (клас наслідків CC1)"},
};
// Also numbered from 1, up to 5. The first four rows keep the order of method 4, and the fifth
// joins strength, reliability and the estimate part.
const TVariant Method5[] = {
    {"Экспертиза по всем направлениям (класс последствий CC2)", "Експертиза в усіх напрямках (клас наслідків CC2)"},
    {"Экспертиза по всем направлениям (класс последствий CC3)", "Експертиза в усіх напрямках (клас наслідків CC3)"},
    {"Экспертиза по вопросам крепости, надёжности ...(класс последствий CC1)",
     "Експертиза з питань міцності, надійності ... (клас наслідків CC1)"},
    {"Экспертиза сметной части (класс последствий CC1)", "Експертиза кошторисної частини (клас наслідків CC1)"},
    {"Экспертиза по вопросам крепости, надёжности и сметной части (класс последствий CC1)",
     "Експертиза з питань міцності, надійності та кошторисної частини (клас наслідків CC1)"},
};

// The array length is deduced from the argument, so a list can grow without a separate count.
// Language 1 picks the Ukrainian text and another value the Russian one.
template <size_t N>
QStringList Names(const TVariant (&list)[N], int lang)
{
    QStringList names;
    for (const TVariant &v : list)
        names << QString::fromUtf8(lang == 1 ? v.Ua : v.Ru);
    return names;
}

// Methods 4 and 5 number their variants from 1.
bool NumberedFromOne(int method) { return method == 4 || method == 5; }

} // namespace

// ---------------------------------------------------------------------------
// The variant chooser

QStringList ExpertizaVariantNames(int method, int calcType, int lang)
{
    // The calculation type matters for method 3 alone, where type 1 selects the letter's list. An
    // unknown method gives an empty list, which ExpertizaVariantRow has to cope with.
    switch (method) {
    case 0: return Names(Method0, lang);
    case 1: return Names(Method1, lang);
    case 2: return Names(Method2, lang);
    case 3: return calcType == 1 ? Names(Method3Letter, lang) : Names(Method3, lang);
    case 4: return Names(Method4, lang);
    case 5: return Names(Method5, lang);
    default: return {};
    }
}

// Turns a stored number into a list row and forces it into the list. Number 3 is row 3 for method
// 1 but row 2 for method 5; number 9 with the five variants of method 5 gives min(9, 5) - 1, row
// 4.
int ExpertizaVariantRow(int number, int method, int calcType)
{
    // Only the count is needed, and both languages come from the same array, so the language
    // passed here makes no difference.
    const int count = int(ExpertizaVariantNames(method, calcType, 0).size());
    // The value -1 is replaced by count - 1 before the numbering is applied: with the four
    // variants of method 1 it becomes 3, the last row.
    if (number == -1)
        number = count - 1;
    int row = 0;
    if (NumberedFromOne(method))
        row = std::min(number, count) - 1;
    else
        row = std::min(number, count - 1);
    // Catches number 0 in a list numbered from 1, which gives -1, and the empty list of an unknown
    // method.
    return std::max(row, 0);
}

// The reverse of ExpertizaVariantRow for a row inside the list: row 2 is number 3 for methods 4
// and 5 and number 2 for the others. Both functions rely on NumberedFromOne, so the two directions
// stay in step.
int ExpertizaVariantNumber(int row, int method) { return NumberedFromOne(method) ? row + 1 : row; }

TfmSelectExpertiza1::TfmSelectExpertiza1(QWidget *owner, int number, int method, int calcType, int lang)
    : QDialog(owner), FMethod(method)
{
    setObjectName(QStringLiteral("fmSelectExpertiza1"));
    setWindowTitle(Tr(QStringLiteral("Выбор варианта показателей экспертизы")));
    auto *layout = new QVBoxLayout(this);
    QString caption = Tr(QStringLiteral("Варианты показателей"));
    // Only method 5 names the guidance and its appendix in the group caption; the variant texts of
    // the earlier methods already name their document.
    if (method == 5)
        caption += QStringLiteral(" (") + Tr(ExpertizaGuidanceName) + QStringLiteral(", ") + Tr(QStringLiteral("приложение")) +
                   QStringLiteral(" 6)");
    gbVariants = Named(new QGroupBox(caption, this), "gbVariants");
    auto *group = new QVBoxLayout(gbVariants);
    rgVariants = Named(new QListWidget(gbVariants), "rgVariants");
    rgVariants->setWordWrap(true);
    rgVariants->addItems(ExpertizaVariantNames(method, calcType, lang));
    // The stored number is mapped and limited here, so an out-of-range number still opens with a
    // valid row selected.
    rgVariants->setCurrentRow(ExpertizaVariantRow(number, method, calcType));
    group->addWidget(rgVariants);
    layout->addWidget(gbVariants, 1);
    auto *buttons = new QHBoxLayout;
    auto *btnApply = Named(new QPushButton(Tr(QStringLiteral("Применить (F2)")), this), "btnApply");
    auto *btnCancel = Named(new QPushButton(Tr(QStringLiteral("Отмена (ESC)")), this), "btnCancel");
    // Only F2 needs a shortcut: Escape is handled by QDialog itself, which closes with result 0,
    // and SelectExpertizaDlg treats that like Cancel.
    new QShortcut(QKeySequence(Qt::Key_F2), this, [btnApply] { btnApply->click(); });
    btnApply->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnApply, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // A double click selects the row first and then confirms, so Number() returns the clicked
    // variant.
    connect(rgVariants, &QListWidget::itemDoubleClicked, this, [this] { done(1); });
    resize(620, 320);
}

// Still works after exec has returned, because the list lives as long as the form object.
int TfmSelectExpertiza1::Number() const { return ExpertizaVariantNumber(rgVariants->currentRow(), FMethod); }

// Changes the caller's number on confirmation only. Results other than 1, such as 0 from Escape
// and 2 from Cancel, are all returned as 2.
int SelectExpertizaDlg(QWidget *owner, int &number, int method, int calcType, int lang)
{
    TfmSelectExpertiza1 form(owner, number, method, calcType, lang);
    // Opens the chooser at the mouse pointer, next to the button that was clicked.
    form.move(QCursor::pos());
    const int result = form.exec();
    if (result == 1)
        number = form.Number();
    return result == 1 ? 1 : 2;
}

// ---------------------------------------------------------------------------
// The expertise dialog

TfmSmetaExpertizaCreate::TfmSmetaExpertizaCreate(QWidget *owner, TSmetaDocumentExpertiza &smeta)
    : QDialog(owner), FOrigSmt(smeta), FSnapshot(smeta)
{
    // The snapshot was taken in the initializer list above, before anything here could touch the
    // estimate; reject depends on that.
    setObjectName(QStringLiteral("fmSmetaExpertizaCreate"));
    // From here the values go into working fields. The form edits these copies, and they return to
    // the estimate in SmetaExpertizaDlg after confirmation.
    Ident = smeta.Num;
    ProjectName = smeta.NameStrojka;
    Val = smeta.Val;
    Koeff08 = smeta.Koeff08;
    KoeffPovtor = smeta.KoeffPovtor;
    AbsNodeIndex = smeta.TypeCalc;
    Opis = smeta.FNumberTable;
    // Kept in hryvnias as in the estimate; division by 1000 happens only for display and for the
    // calculator.
    Amount[eaSMR] = smeta.SMR;
    Amount[eaOborud] = smeta.Oborud;
    Amount[eaGeneral] = smeta.SummaSMRGeneral;
    SumZPOsnPokaz = smeta.SumZPOsnPokaz;
    NamePodryad = smeta.NamePodryad;
    IdOrgPodryad = smeta.GetIdPodryad();
    DogvrNum = smeta.NameZakaz;
    DogvrDate = smeta.WDate;
    Prim = smeta.Prim;
    // Points into the estimate's print options and is not owned by the form. It stays null when
    // there are none, which EditSigns checks for.
    if (TPrintDoc *print = smeta.getCurrentPrintOpt())
        Podpis = print->Podpis.get();
    FLang = smeta.LangPrn;
    BuildUi();
    // Comes after BuildUi because BuildUi sets the ordinary title, which would overwrite this one.
    if (smeta.FTypeRascheta == 1)
        setWindowTitle(Tr(QStringLiteral("Расчет стоимости государственной экспертизы (письмо №7/15-6135)")));
}

TfmSmetaExpertizaCreate::~TfmSmetaExpertizaCreate() = default;

// Asked from the estimate each time and not cached. Methods 2 and above show the total-cost row,
// and method 5 adds the cost-change tab.
int TfmSmetaExpertizaCreate::Method() const { return FOrigSmt.GetTypeDSTU(); }

// Returns the address of the estimate's own string, so writing through it changes the estimate at
// once, before confirmation. The default branch serves the general amount.
QString *TfmSmetaExpertizaCreate::Formula(TExpertizaAmount amount) const
{
    switch (amount) {
    case eaSMR: return &FOrigSmt.SMRFormula;
    case eaOborud: return &FOrigSmt.OborudFormula;
    default: return &FOrigSmt.SummaSMRGeneralFormula;
    }
}

// Returns the address of the owning pointer and not of the list, because TakeCalculatorResult must
// be able to create a list where the estimate has none.
std::unique_ptr<TCollCalculator> *TfmSmetaExpertizaCreate::CollCalc(TExpertizaAmount amount) const
{
    switch (amount) {
    case eaSMR: return &FOrigSmt.SMRCollCalc;
    case eaOborud: return &FOrigSmt.OborudCollCalc;
    default: return &FOrigSmt.SummaSMRGeneralCollCalc;
    }
}

// Builds caption, edit, calculator button and unit for one amount and stores the label and edit
// under the amount's index. The captions are provisional; LoadControls replaces them according to
// the method.
QWidget *TfmSmetaExpertizaCreate::AmountRow(TExpertizaAmount amount, QWidget *parent)
{
    static const char *const edits[eaCount] = {"edSMR", "edOborud", "edGeneral"};
    static const char *const labels[eaCount] = {"lbSMR", "lbOborud", "lbGeneral"};
    static const char *const buttons[eaCount] = {"btnCalcSMR", "btnCalcOborud", "btnCalcGeneral"};
    static const char *const captions[eaCount] = {"Итоговая стоимость СМР", "Cтоимость оборудования",
                                                  "Общая стоимость строительства"};
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    lbAmount[amount] = Named(new QLabel(Tr(QString::fromUtf8(captions[amount])), row), labels[amount]);
    lbAmount[amount]->setWordWrap(true);
    layout->addWidget(lbAmount[amount], 1);
    edAmount[amount] = Named(new QLineEdit(row), edits[amount]);
    edAmount[amount]->setAlignment(Qt::AlignRight);
    edAmount[amount]->setFixedWidth(150);
    // The filter is the dialog itself: it limits typing to digits and separators and reads the
    // amount when the edit loses focus.
    edAmount[amount]->installEventFilter(this);
    layout->addWidget(edAmount[amount]);
    auto *calc = Named(new QToolButton(row), buttons[amount]);
    calc->setText(QStringLiteral("..."));
    // The amount is captured by value, so the button keeps working for its own row after this
    // method has returned.
    connect(calc, &QToolButton::clicked, this, [this, amount] { RunCalculator(amount); });
    layout->addWidget(calc);
    layout->addWidget(new QLabel(Tr(QStringLiteral("тыс. грн.")), row));
    return row;
}

// Fills a two-column grid from top to bottom, with r as the row now being filled. The rows' values
// are not loaded here but in LoadControls.
QWidget *TfmSmetaExpertizaCreate::BuildMainTab()
{
    auto *tab = Named(new QWidget(pcMain), "tsMain");
    auto *grid = new QGridLayout(tab);
    int r = 0;
    // Puts a caption into column 0 without advancing r; the control added next takes column 1 of
    // the same row and moves r on. A label call must therefore come before its control.
    auto label = [&](const char *text) {
        auto *l = new QLabel(Tr(QString::fromUtf8(text)), tab);
        l->setWordWrap(true);
        grid->addWidget(l, r, 0, Qt::AlignTop);
        return l;
    };
    label("Номер расчета");
    edIdent = Named(new QLineEdit(tab), "edIdent");
    grid->addWidget(edIdent, r++, 1);
    label("Наименование расчета");
    mmProjectName = Named(new QPlainTextEdit(tab), "mmProjectName");
    mmProjectName->setFixedHeight(48);
    grid->addWidget(mmProjectName, r++, 1);
    label("Договор №");
    {
        auto *row = new QHBoxLayout;
        edDogvrNum = Named(new QLineEdit(tab), "edDogvrNum");
        row->addWidget(edDogvrNum, 1);
        row->addWidget(new QLabel(Tr(QStringLiteral("от")), tab));
        edDogvrDate = Named(new QLineEdit(tab), "edDogvrDate");
        edDogvrDate->setFixedWidth(100);
        row->addWidget(edDogvrDate);
        auto *today = Named(new QToolButton(tab), "btnToday");
        today->setText(Tr(QStringLiteral("Сегодня")));
        // Writes the format that SmetaExpertizaDlg tries first when it reads the date back.
        connect(today, &QToolButton::clicked, this,
                [this] { edDogvrDate->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))); });
        auto *clear = Named(new QToolButton(tab), "btnClearDate");
        clear->setText(Tr(QStringLiteral("Очистить")));
        connect(clear, &QToolButton::clicked, edDogvrDate, &QLineEdit::clear);
        row->addWidget(today);
        row->addWidget(clear);
        grid->addLayout(row, r++, 1);
    }
    label("Исполнитель экспертизы проекта");
    {
        auto *row = new QHBoxLayout;
        mmPodryad = Named(new QPlainTextEdit(tab), "mmPodryad");
        mmPodryad->setFixedHeight(40);
        row->addWidget(mmPodryad, 1);
        auto *choose = Named(new QPushButton(Tr(QStringLiteral("Выбор организации")), tab), "btnSelectOrg");
        choose->setAutoDefault(false);
        connect(choose, &QPushButton::clicked, this, [this] { ChooseOrganisation(); });
        row->addWidget(choose, 0, Qt::AlignTop);
        grid->addLayout(row, r++, 1);
    }
    label("Система налогообложения");
    cbNalog = Named(new QComboBox(tab), "cbNalog");
    // Connected to activated, so filling the list or restoring the selection does not rewrite the
    // estimate's tax lines; only a user's choice does.
    connect(cbNalog, &QComboBox::activated, this, [this](int row) { TaxChosen(row); });
    grid->addWidget(cbNalog, r++, 1);
    label(" Учитывать стоимость экспертизы в сводной смете");
    cbInclude = Named(new QComboBox(tab), "cbInclude");
    connect(cbInclude, &QComboBox::activated, this, [this](int row) { IncludeChosen(row); });
    grid->addWidget(cbInclude, r++, 1);
    label("Варианты показателей");
    {
        auto *row = new QHBoxLayout;
        mmOpis = Named(new QPlainTextEdit(tab), "mmOpis");
        // The text is derived from the variant number in Opis, so it can be changed through the
        // chooser alone.
        mmOpis->setReadOnly(true);
        mmOpis->setFixedHeight(48);
        row->addWidget(mmOpis, 1);
        btnOpis = Named(new QToolButton(tab), "btnOpis");
        btnOpis->setText(Tr(QStringLiteral("Выбор")));
        connect(btnOpis, &QToolButton::clicked, this, [this] { ChooseTable(); });
        row->addWidget(btnOpis, 0, Qt::AlignTop);
        grid->addLayout(row, r++, 1);
    }
    grid->addWidget(AmountRow(eaSMR, tab), r++, 0, 1, 2);
    grid->addWidget(AmountRow(eaOborud, tab), r++, 0, 1, 2);
    // The whole row is kept as pnGeneral because methods below 2 hide it, and RefreshWarning uses
    // its hidden state as the sign that no total is asked for.
    pnGeneral = Named(AmountRow(eaGeneral, tab), "pnGeneral");
    grid->addWidget(pnGeneral, r++, 0, 1, 2);
    {
        auto *row = new QHBoxLayout;
        auto *l = new QLabel(Tr(QStringLiteral("Показатель стоимости проектных работ на 1 чел.-день, грн.")), tab);
        l->setWordWrap(true);
        row->addWidget(l, 1);
        edSumZP = Named(new QLineEdit(tab), "edSumZP");
        edSumZP->setAlignment(Qt::AlignRight);
        edSumZP->setFixedWidth(150);
        // Shares the key filter of the amounts, but leaving this edit triggers no reading;
        // ApplyData reads it.
        edSumZP->installEventFilter(this);
        row->addWidget(edSumZP);
        auto *reset = Named(new QToolButton(tab), "btnSumZPDefault");
        reset->setText(QStringLiteral("↺"));
        reset->setToolTip(Tr(QStringLiteral("Вернуть значение мин. стоимости чел.-дня")));
        connect(reset, &QToolButton::clicked, this, [this] { ResetSumZP(); });
        row->addWidget(reset);
        grid->addLayout(row, r++, 0, 1, 2);
    }
    label("Обоснование показателя стоимости");
    mmSumZPPrim = Named(new QPlainTextEdit(tab), "mmSumZPPrim");
    mmSumZPPrim->setFixedHeight(40);
    grid->addWidget(mmSumZPPrim, r++, 1);
    auto *gbKoef = Named(new QGroupBox(Tr(QStringLiteral("Поправочные коэффициенты")), tab), "gbKoef");
    {
        auto *k = new QVBoxLayout(gbKoef);
        // The button ids 0, 1 and 2 are the values of AbsNodeIndex and also the index into the
        // coefficient table in ApplyData: 0.6, 1.1 and 1.0. The captions, ids and table must keep
        // the same order.
        rgVal = new QButtonGroup(gbKoef);
        const char *const radios[3] = {"0.6 - для ТЭО и эскизных проектов ", "1.1 - для рабочих проектов ",
                                       "1.0 - для проектов "};
        for (int i = 0; i < 3; ++i) {
            auto *radio = new QRadioButton(Tr(QString::fromUtf8(radios[i])), gbKoef);
            radio->setObjectName(QStringLiteral("rbVal%1").arg(i));
            rgVal->addButton(radio, i);
            k->addWidget(radio);
        }
        // Created without a caption, because its text and meaning depend on the method and are set
        // in SetupKoeff08.
        chbKoeff08 = Named(new QCheckBox(gbKoef), "chbKoeff08");
        connect(chbKoeff08, &QCheckBox::clicked, this, [this](bool on) { Koeff08Clicked(on); });
        k->addWidget(chbKoeff08);
        auto *row = new QHBoxLayout;
        chbPovtor = Named(new QCheckBox(Tr(QStringLiteral("0.1-0.7 -  для повторной экспертизы ")), gbKoef),
                          "chbPovtor");
        connect(chbPovtor, &QCheckBox::clicked, this, [this](bool on) { PovtorClicked(on); });
        edPovtor = Named(new QLineEdit(gbKoef), "edPovtor");
        edPovtor->setFixedWidth(80);
        edPovtor->installEventFilter(this);
        row->addWidget(chbPovtor);
        row->addWidget(edPovtor);
        row->addStretch(1);
        k->addLayout(row);
    }
    grid->addWidget(gbKoef, r++, 0, 1, 2);
    label("Примечание");
    mmPrim = Named(new QPlainTextEdit(tab), "mmPrim");
    mmPrim->setFixedHeight(40);
    grid->addWidget(mmPrim, r++, 1);
    pnWarning = Named(new QLabel(Tr(ExpertizaWarningText), tab), "pnWarning");
    pnWarning->setWordWrap(true);
    pnWarning->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold"));
    pnWarning->hide();
    grid->addWidget(pnWarning, r++, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // By now r is the first unused row; giving it the stretch keeps the rows above together at the
    // top.
    grid->setRowStretch(r, 1);
    return tab;
}

// Builds toolbar, main tab and cost-change tab. The controls stay unfilled until the dialog is
// shown.
void TfmSmetaExpertizaCreate::BuildUi()
{
    setWindowTitle(Tr(QStringLiteral("Расчет стоимости экспертизы")));
    auto *main = new QVBoxLayout(this);
    auto *bar = Named(new QToolBar(this), "tbMain");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // An empty key sequence gives a button without a shortcut. The window context lets the keys
    // work whichever control of the dialog has the focus.
    auto action = [&](const char *name, const char *caption, const QKeySequence &key) {
        auto *a = bar->addAction(Tr(QString::fromUtf8(caption)));
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        return a;
    };
    actPrint = action("actPrint", "Печать (CTRL+P)", QKeySequence(Qt::CTRL | Qt::Key_P));
    actPodpis = action("actPodpis", "Подписи", QKeySequence());
    bar->addSeparator();
    actApply = action("actApply", "Применить (F2)", QKeySequence(Qt::Key_F2));
    actCancel = action("actCancel", "Отмена (ESC)", QKeySequence(Qt::Key_Escape));
    main->addWidget(bar);
    // Printing is an ordinary confirmation with a flag: ApplyData does the same checks for 1 and 0
    // and records in Print which one it was.
    connect(actPrint, &QAction::triggered, this, [this] { ApplyData(1); });
    connect(actApply, &QAction::triggered, this, [this] { ApplyData(0); });
    // Goes through the overridden reject, so Cancel and Escape restore the estimate.
    connect(actCancel, &QAction::triggered, this, [this] { reject(); });
    connect(actPodpis, &QAction::triggered, this, [this] { EditSigns(); });
    pcMain = Named(new QTabWidget(this), "pcMain");
    pcMain->addTab(BuildMainTab(), Tr(QStringLiteral("Расчет стоимости экспертизы")));
    tsKoef = Named(new QWidget(pcMain), "tsKoef");
    auto *k = new QVBoxLayout(tsKoef);
    tvKoef = new TKoefChangeCostTree(tsKoef);
    // The tree works on the estimate itself, so its changes are undone only by the snapshot. The
    // language is passed as a function so the tree reads FLang when it needs it.
    tvKoef->SetSmeta(&FOrigSmt, [this] { return FLang; });
    k->addWidget(tvKoef);
    pcMain->addTab(tsKoef, Tr(QStringLiteral("Расчет коэффициента изменения стоимости")));
    main->addWidget(pcMain, 1);
    resize(720, 780);
}

// Filling happens on showing and not in the constructor, from the working fields plus the few
// values kept in the estimate.
void TfmSmetaExpertizaCreate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LoadControls();
}

// Copies the working fields into the controls and adapts captions and visibility to the method.
// FLoading is set meanwhile so that a loss of focus is not taken for a finished edit.
void TfmSmetaExpertizaCreate::LoadControls()
{
    FLoading = true;
    const int method = Method();
    edIdent->setText(Ident);
    mmProjectName->setPlainText(ProjectName);
    mmPodryad->setPlainText(NamePodryad);
    // No variant chosen yet: methods 1 and 2 start with number 2 and the others with 1. The
    // default must be set before the name is looked up and before SetupKoeff08 reads Opis.
    if (Opis == -1)
        Opis = method == 1 || method == 2 ? 2 : 1;
    mmOpis->setPlainText(FOrigSmt.getExpertizaTableName(Opis));
    // Only method 5 uses the cost-change coefficient, so its tab is hidden for the others and the
    // tree is rebuilt below under the same condition.
    pcMain->setTabVisible(1, method == 5);
    for (int a = 0; a < eaCount; ++a) {
        // An amount of 1234567.89 is shown as 1234.568 thousand. The text is remembered so
        // ReadAmount can return the exact amount for an untouched edit; reading the text back
        // would give 1234568.
        FShownText[a] = Shown(RoundF(3, Amount[a] / 1000));
        edAmount[a]->setText(FShownText[a]);
    }
    ShowSumZP(SumZPOsnPokaz);
    mmSumZPPrim->setPlainText(FOrigSmt.SumZPOsnPokazPrim[FLang == 1 ? 1 : 0]);
    // Limits a stored index outside 0 to 2 to the nearest button, so one of the three is selected.
    if (QAbstractButton *b = rgVal->button(std::clamp(AbsNodeIndex, 0, 2)))
        b->setChecked(true);
    // A repeat coefficient of 1 stands for no repeat expertise, so the box and its edit follow
    // from the value and need no separate flag.
    chbPovtor->setChecked(KoeffPovtor != 1);
    edPovtor->setText(Shown(KoeffPovtor));
    edPovtor->setVisible(chbPovtor->isChecked());
    SetupKoeff08();
    edDogvrNum->setText(DogvrNum);
    edDogvrDate->setText(DogvrDate);
    mmPrim->setPlainText(Prim);
    // From method 2 on, the amounts are the totals of chapters 1-9 of the summary estimate,
    // columns 4, 5 and 7. The captions change and the total row appears together.
    const bool ssr = method >= 2;
    lbAmount[eaSMR]->setText(Tr(ssr ? QStringLiteral("Cтоимость СМР по итогу глав 1-9 ССР (графа 4)")
                                    : QStringLiteral("Cтоимость СМР")));
    lbAmount[eaOborud]->setText(Tr(ssr ? QStringLiteral("Cтоимость оборудования по итогу глав 1-9 ССР (графа 5)")
                                       : QStringLiteral("Cтоимость оборудования")));
    lbAmount[eaGeneral]->setText(Tr(ssr ? QStringLiteral("Общая стоимость по итогу глав 1-9 ССР (графа 7)")
                                        : QStringLiteral("Общая стоимость строительства")));
    pnGeneral->setVisible(ssr);
    cbInclude->clear();
    cbInclude->addItem(Tr(QStringLiteral("Нет")), 0);
    cbInclude->addItem(Tr(QStringLiteral("Да")), 1);
    // Read from the estimate and not from a working field, because IncludeChosen writes there
    // directly.
    cbInclude->setCurrentIndex(FOrigSmt.GetIncludeIn1P() == 1 ? 1 : 0);
    {
        const QSignalBlocker block(cbNalog);
        cbNalog->clear();
        TCollSmetaDocument *project = FOrigSmt.Project;
        // A missing project or tax list leaves the box empty. The item data holds the index in the
        // tax list, which TaxChosen uses to find the entry again.
        if (TCollNalog *nalogs = project ? project->get_Nalog() : nullptr)
            for (int i = 0; i < nalogs->GetCount(); ++i)
                cbNalog->addItem(
                    TCollNalog::GetNameByType(GetNalogTypeByName(nalogs->GetItem(i)->Name), project->LangPrn), i);
        // A stored index outside the list shows no selection instead of another tax system.
        cbNalog->setCurrentIndex(FOrigSmt.CurNalogIdx >= 0 && FOrigSmt.CurNalogIdx < cbNalog->count()
                                     ? FOrigSmt.CurNalogIdx
                                     : -1);
    }
    if (method == 5)
        tvKoef->Rebuild();
    // Opening starts without the warning, even if the stored amounts would cause it;
    // RefreshWarning decides after an amount is left or calculated.
    pnWarning->hide();
    FLoading = false;
}

// Tests the label's own hidden flag. isVisible would also be false while the dialog or its tab is
// not shown.
bool TfmSmetaExpertizaCreate::WarningShown() const { return !pnWarning->isHidden(); }

void TfmSmetaExpertizaCreate::RefreshWarning()
{
    // Without the total row there is nothing to compare. Both sides are rounded to 9 decimals
    // because sums of doubles carry noise: 0.1 + 0.2 is slightly more than 0.3 and would raise the
    // warning for equal amounts.
    pnWarning->setVisible(!pnGeneral->isHidden() &&
                          RoundF(9, Amount[eaSMR] + Amount[eaOborud]) > RoundF(9, Amount[eaGeneral]));
}

// Sets caption, visibility and tick of the one box that serves different coefficients. It shows
// Koeff08 but does not change it, since setChecked sends no clicked signal.
void TfmSmetaExpertizaCreate::SetupKoeff08()
{
    const int method = Method();
    switch (method) {
    case 0:
        chbKoeff08->setVisible(Opis == 4);
        chbKoeff08->setChecked(Opis == 4 && Koeff08 != 1);
        chbKoeff08->setText(Tr(QStringLiteral("0.8 - коэффициент согласно письма Минрегиона № 7/15-6306 от 19.04.2013")));
        break;
    case 1: chbKoeff08->setVisible(false); break;
    // The tick and caption are kept up to date although the box is hidden for this method, so the
    // form still reflects a stored coefficient.
    case 5:
        chbKoeff08->setVisible(false);
        chbKoeff08->setChecked(Koeff08 != 1);
        chbKoeff08->setText(Tr(QStringLiteral("1.05 - разделение объекта по очередям (пусковым комплексам),")) +
                            QStringLiteral(" п.7.2, п.2.10") + QStringLiteral(" ") + Tr(ExpertizaGuidanceName));
        break;
    // Methods 2, 3 and 4 offer the coefficient 1.05 for a division into construction stages; a
    // stored value of 1 means it is not applied.
    default:
        chbKoeff08->setVisible(true);
        chbKoeff08->setChecked(Koeff08 != 1);
        chbKoeff08->setText(Tr(QStringLiteral(
            "1.05 - разделение объекта по очередям (пусковым комплексам), п.7.2 и п.5.4.2 ДСТУ Б Д.1.1-7:2013")));
        break;
    }
}

// Sets the box as well as the value, so a direct call has the same effect as a user's click.
void TfmSmetaExpertizaCreate::Koeff08Clicked(bool checked)
{
    const int method = Method();
    chbKoeff08->setChecked(checked);
    // Method 1 has no such coefficient: the box goes away and Koeff08 keeps its value.
    if (method == 1) {
        chbKoeff08->setVisible(false);
        return;
    }
    // Unticked gives the neutral 1. Ticked gives 0.8 for method 0 and 1.05 for the rest, matching
    // the captions set in SetupKoeff08.
    Koeff08 = !checked ? 1.0 : method == 0 ? 0.8 : 1.05;
}

// Switching on replaces the neutral 1 by 0.1, the lower end of the range in the caption; a value
// such as 0.5 that is already there stays. Switching off returns to 1, so the former value is
// lost.
void TfmSmetaExpertizaCreate::PovtorClicked(bool checked)
{
    chbPovtor->setChecked(checked);
    if (!checked)
        KoeffPovtor = 1.0;
    else if (KoeffPovtor == 1)
        KoeffPovtor = 0.1;
    edPovtor->setVisible(checked);
    edPovtor->setText(Shown(KoeffPovtor));
}

// Takes over the typed repeat coefficient and reports whether it could be read. An empty text is
// refused here, unlike in the amounts, where it means 0. A refusal shows no message; the focus
// returns to the edit.
bool TfmSmetaExpertizaCreate::PovtorLeft()
{
    double value = 0;
    if (!ConvertFloatStr2(edPovtor->text(), value) || edPovtor->text().trimmed().isEmpty()) {
        edPovtor->setFocus();
        return false;
    }
    // Rounded to two decimals before it is stored, and shown again in that form: 0.456 becomes
    // 0.46.
    KoeffPovtor = RoundF(2, value);
    edPovtor->setText(FormatFloat(QStringLiteral("0.0#"), KoeffPovtor));
    return true;
}

// Gives an amount in hryvnias without storing it, so ApplyData can check all three before changing
// any. With report set, a bad text brings a message and returns the focus to the edit.
bool TfmSmetaExpertizaCreate::ReadAmount(TExpertizaAmount amount, double &value, bool report)
{
    const QString text = edAmount[amount]->text();
    // An edit still showing what the stored amount gave keeps that amount.
    if (text == FShownText[amount]) {
        value = Amount[amount];
        return true;
    }
    double thousands = 0;
    if (ReadNumber(text, thousands)) {
        // The edit is in thousands: a typed 12.5 becomes 12500.
        value = thousands * 1000;
        return true;
    }
    if (report) {
        QVMessageBox(Tr(QString::fromUtf8(ExpertizaAmountErrors[amount])), ProgramName, MB_OK | MB_ICONERROR);
        edAmount[amount]->setFocus();
    }
    return false;
}

// Stores one amount when its edit is left and checks the warning again. An unreadable text leaves
// the former amount in place.
bool TfmSmetaExpertizaCreate::AmountLeft(TExpertizaAmount amount)
{
    double value = 0;
    if (amount == eaOborud && edAmount[eaOborud]->isHidden())
        value = 0;
    else if (!ReadAmount(amount, value, true))
        return false;
    Amount[amount] = value;
    RefreshWarning();
    return true;
}

// Gives the calculator its starting value in thousands, the unit of the edit. An untouched edit
// supplies the stored amount at full precision and not the rounded text; an unreadable text brings
// no message here.
double TfmSmetaExpertizaCreate::CalculatorStart(TExpertizaAmount amount) const
{
    double value = 0;
    const QString text = edAmount[amount]->text();
    if (text == FShownText[amount])
        return Amount[amount] / 1000;
    ReadNumber(text, value);
    return value;
}

// The calculator works on a local list filled from the estimate's list, if there is one. Leaving
// it without confirming drops the local list and changes neither the amount nor the estimate.
void TfmSmetaExpertizaCreate::RunCalculator(TExpertizaAmount amount)
{
    auto calc = std::make_unique<TCollCalculator>(QStringLiteral("Х"));
    if (const std::unique_ptr<TCollCalculator> &stored = *CollCalc(amount))
        calc->AssingFrom(*stored);
    QString formula = *Formula(amount);
    // The script of the result variable takes precedence over the separately stored formula, which
    // serves when the list has no such variable.
    if (IVarItem *result = calc->GetVarByName(calc->ResultVar))
        formula = result->GetScript();
    double value = CalculatorStart(amount);
    const TKoeffRecClass *beg = FOrigSmt.IndxBeg.get();
    const TKoeffRecClass *end = FOrigSmt.IndxEnd.get();
    // The index periods are optional: a missing one is passed as an empty year and month 0.
    if (!ShowCalculatorSMR(this, calc.get(), FLang, beg ? beg->IndxYear : QString(), end ? end->IndxYear : QString(),
                           beg ? beg->IndxMonth : 0, end ? end->IndxMonth : 0, formula, value))
        return;
    TakeCalculatorResult(amount, formula, value, *calc);
}

void TfmSmetaExpertizaCreate::TakeCalculatorResult(TExpertizaAmount amount, const QString &formula, double value,
                                                   TCollCalculator &list)
{
    // The calculator works in the edit's unit; the amount keeps its result
    // unrounded.
    FShownText[amount] = Shown(value);
    // The remembered text is set just before, so ReadAmount recognises this text and returns the
    // unrounded amount: a result of 12.345678 shows as 12.3457 and is kept as 12345.678.
    edAmount[amount]->setText(FShownText[amount]);
    Amount[amount] = value * 1000;
    *Formula(amount) = formula;
    std::unique_ptr<TCollCalculator> &stored = *CollCalc(amount);
    // Created on the first confirmed calculation, with the result variable of the incoming list,
    // and then filled by copying, so the estimate does not depend on the caller's list.
    if (!stored)
        stored = std::make_unique<TCollCalculator>(list.ResultVar);
    stored->AssingFrom(list);
    // setText does not move the focus, so AmountLeft would not run for this change and the warning
    // has to be checked here.
    RefreshWarning();
}

// Remembers the exact value next to its text. ApplyData uses the value while the text is
// unchanged, so the display format does not cut off decimals.
void TfmSmetaExpertizaCreate::ShowSumZP(double value)
{
    FShownSumZPValue = value;
    FShownSumZP = Shown(value);
    edSumZP->setText(FShownSumZP);
}

// Brings back the default rate and its justification together, since the text explains the number.
// Both change only controls and remembered values; the estimate follows on confirmation.
void TfmSmetaExpertizaCreate::ResetSumZP()
{
    ShowSumZP(FOrigSmt.SumZPOsnPokazDef);
    mmSumZPPrim->setPlainText(FOrigSmt.SumZPOsnPokazPrimDef[FLang == 1 ? 1 : 0]);
}

// Works on a local number, so a cancelled choice leaves Opis as it was.
void TfmSmetaExpertizaCreate::ChooseTable()
{
    int number = Opis;
    if (SelectExpertizaDlg(this, number, Method(), FOrigSmt.FTypeRascheta, FLang) == 1)
        TableChosen(number);
}

// Keeps the number in the form; SetNumberTable is called after confirmation. The coefficient box
// is set up again because for method 0 it depends on the variant.
void TfmSmetaExpertizaCreate::TableChosen(int number)
{
    Opis = number;
    mmOpis->setPlainText(FOrigSmt.getExpertizaTableName(Opis));
    SetupKoeff08();
}

// Writes to the estimate at once: the chosen index first, then the additional cost lines that
// belong to the tax system.
void TfmSmetaExpertizaCreate::TaxChosen(int row)
{
    FOrigSmt.CurNalogIdx = row;
    TCollSmetaDocument *project = FOrigSmt.Project;
    // A missing project, list or entry ends the method before the existing lines are cleared.
    TCollNalog *nalogs = project ? project->get_Nalog() : nullptr;
    const TNalog *nalog = nalogs ? nalogs->GetItem(cbNalog->itemData(row).toInt()) : nullptr;
    if (row < 0 || !nalog)
        return;
    TCollDopZatrati *lines = FOrigSmt.get_DopZat();
    // The former lines are removed first, so those of the previous tax system do not remain beside
    // the new ones.
    lines->Clear();
    AssignNalogsExpertiza(lines, nalog->CollDZ, nalogs->dzNameVarText(), true);
}

void TfmSmetaExpertizaCreate::IncludeChosen(int row)
{
    // A negative row means that nothing is selected, and the flag stays as it is. The item data is
    // 0 for no and 1 for yes.
    if (row >= 0)
        FOrigSmt.SetIncludeIn1P(cbInclude->itemData(row).toInt());
}

void TfmSmetaExpertizaCreate::ChooseOrganisation()
{
    // The organisation chooser comes from outside and may not be set; the button then does
    // nothing.
    const auto &choose = ProjectSeam().ChooseOrganisation;
    // The result goes into local variables, so cancelling changes neither the id nor the name.
    int id = -1;
    QString name = NamePodryad;
    if (choose && choose(this, IdOrgPodryad, id, name))
        OrganisationChosen(id, name);
}

// The name is written to the edit too, because ApplyData reads it back from there and would
// otherwise restore the former text.
void TfmSmetaExpertizaCreate::OrganisationChosen(int id, const QString &fullName)
{
    IdOrgPodryad = id;
    NamePodryad = fullName;
    mmPodryad->setPlainText(fullName);
}

// Passes the estimate's signatures themselves and not a copy. They are changed before the form is
// confirmed, and reject brings them back.
void TfmSmetaExpertizaCreate::EditSigns()
{
    if (!Podpis)
        return;
    bool modified = false;
    PodpisiDlg(this, *Podpis, modified, FLang, PrintKindExpertiza);
}

// One filter for the three amounts, the daily rate and the repeat coefficient; other widgets go
// straight to the base class. It limits keys, selects a zero on entry and reads the value on
// leaving.
bool TfmSmetaExpertizaCreate::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    const bool amountEdit = edit && (std::find(std::begin(edAmount), std::end(edAmount), edit) != std::end(edAmount) ||
                                     edit == edSumZP || edit == edPovtor);
    if (!amountEdit)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter takes over the repeat coefficient at once. The event is then passed on to the
            // edit and not swallowed.
            if (edit == edPovtor)
                PovtorLeft();
            return false;
        }
        // Swallows printable characters other than digits, comma and point, so a minus sign cannot
        // be typed. Keys without printable text, such as Backspace or the arrows, pass. Pasted
        // text is not filtered, so the readers still have to check what they get.
        if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit() && text != QStringLiteral(",") &&
            text != QStringLiteral("."))
            return true;
    } else if (event->type() == QEvent::FocusIn && edit != edPovtor) {
        // A zero is selected on entry so that typing replaces it. The selection is delayed until
        // the focus event is finished, since a mouse click would otherwise set the cursor and
        // remove it.
        double value = 0;
        if (ConvertFloatStr2(edit->text(), value) && value == 0)
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::FocusOut && !FLoading && isVisible()) {
        // The reading is delayed until the focus has moved, because AmountLeft may show a message
        // and take the focus back. Visibility is tested again inside, as the dialog may have been
        // closed in the meantime.
        for (int a = 0; a < eaCount; ++a)
            if (edit == edAmount[a])
                QTimer::singleShot(0, this, [this, a] {
                    if (isVisible())
                        AmountLeft(TExpertizaAmount(a));
                });
        // The edit may have been hidden by the very click that took the focus, when the box is
        // unticked; its text then no longer counts.
        if (edit == edPovtor)
            QTimer::singleShot(0, this, [this] {
                if (isVisible() && !edPovtor->isHidden())
                    PovtorLeft();
            });
    }
    return QDialog::eventFilter(watched, event);
}

// Checks first and stores afterwards: the amounts and the rate are read into local variables, so a
// bad one returns before it replaces anything. On success the fields hold what SmetaExpertizaDlg
// copies, and the dialog closes with 1.
bool TfmSmetaExpertizaCreate::ApplyData(int button)
{
    double amounts[eaCount] = {};
    for (int a = 0; a < eaCount; ++a)
        if (!ReadAmount(TExpertizaAmount(a), amounts[a], true))
            return false;
    double sumZP = FShownSumZPValue;
    // An unchanged text keeps the remembered rate at full precision; only a changed one is
    // converted, and an emptied edit gives 0.
    if (edSumZP->text() != FShownSumZP && !ReadNumber(edSumZP->text(), sumZP)) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при вводе суммы!")), ProgramName, MB_OK | MB_ICONERROR);
        edSumZP->setFocus();
        return false;
    }
    // Runs last among the checks because PovtorLeft stores the coefficient itself when it
    // succeeds. An unticked box skips it, and the neutral 1 is set below.
    if (chbPovtor->isChecked() && !PovtorLeft())
        return false;
    std::copy(std::begin(amounts), std::end(amounts), std::begin(Amount));
    SumZPOsnPokaz = sumZP;
    // The justification has no working field and goes directly into the estimate, in the slot of
    // its print language.
    FOrigSmt.SumZPOsnPokazPrim[FOrigSmt.LangPrn == 1 ? 1 : 0] = mmSumZPPrim->toPlainText();
    // With no button selected checkedId is -1; index 0 is used then, so the table below is not
    // read outside its three entries.
    AbsNodeIndex = std::max(rgVal->checkedId(), 0);
    static const double vals[3] = {0.6, 1.1, 1.0};
    Val = vals[AbsNodeIndex];
    if (!chbPovtor->isChecked())
        KoeffPovtor = 1.0;
    Ident = edIdent->text();
    ProjectName = mmProjectName->toPlainText();
    DogvrNum = edDogvrNum->text();
    DogvrDate = edDogvrDate->text();
    NamePodryad = mmPodryad->toPlainText();
    Prim = mmPrim->toPlainText();
    fl_CheckComplit = true;
    Print = button == 1;
    // SmetaExpertizaDlg recognises confirmation by the result 1, so the fields must be filled
    // before this call.
    done(1);
    return true;
}

// Cancel, Escape and the window's close button all arrive here. The estimate is restored before
// the dialog ends, so the caller gets it back as it was on opening.
void TfmSmetaExpertizaCreate::reject()
{
    // What the form changed at once (tax lines, summary flag, calculator
    // lists, cost-change variables, signatures) goes back too.
    FSnapshot.Restore();
    done(2);
}

// Runs the dialog and moves the working fields into the estimate after confirmation. Otherwise it
// returns 2, leaves print alone, and reject has already restored what the form changed directly.
int SmetaExpertizaDlg(QWidget *owner, TSmetaDocumentExpertiza &smeta, bool &print)
{
    TfmSmetaExpertizaCreate form(owner, smeta);
    if (form.exec() != 1)
        return 2;
    smeta.Num = form.Ident;
    smeta.Koeff08 = form.Koeff08;
    smeta.SetNumberTable(form.Opis);
    smeta.SMR = form.Amount[eaSMR];
    smeta.Oborud = form.Amount[eaOborud];
    smeta.NamePodryad = form.NamePodryad;
    smeta.SetIdPodryad(form.IdOrgPodryad);
    smeta.NameZakaz = form.DogvrNum;
    // A date that does not read (or reads as none) empties the field.
    QDate date = QDate::fromString(form.DogvrDate.trimmed(), QStringLiteral("dd.MM.yyyy"));
    // The first format needs two digits for day and month; the second also accepts 5.3.2024, which
    // is then stored as 05.03.2024.
    if (!date.isValid())
        date = QDate::fromString(form.DogvrDate.trimmed(), QStringLiteral("d.M.yyyy"));
    // 30.12.1899 is day zero of the OLE date type and counts as no date.
    smeta.WDate = date.isValid() && date != QDate(1899, 12, 30) ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    smeta.Val = form.Val;
    // ApplyData leaves an index from 0 to 2, so the narrowing cast loses nothing.
    smeta.TypeCalc = uint8_t(form.AbsNodeIndex);
    smeta.KoeffPovtor = form.KoeffPovtor;
    smeta.SummaSMRGeneral = form.Amount[eaGeneral];
    smeta.SumZPOsnPokaz = form.SumZPOsnPokaz;
    smeta.NameStrojka = form.ProjectName;
    smeta.Prim = form.Prim;
    print = form.Print;
    // Comes last so that the calculation sees the new amounts, coefficients and variant.
    smeta.Calc(nullptr);
    return 1;
}
