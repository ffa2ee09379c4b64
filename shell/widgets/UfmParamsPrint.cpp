// The print pages of the settings dialog: page setup, fonts, elements on
// the page and signatures.

#include "UfmParams.h"

#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UShellSlots.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Holds the process-wide override of the printer query. Being returned by reference, the same
// static is assigned by SetPrinterSource and read by InitPrinter; while it is empty, InitPrinter
// asks SystemPrinter instead.
std::function<TPrinterPapers()> &PrinterSource()
{
    static std::function<TPrinterPapers()> source;
    return source;
}

// The current printer as Qt sees it.
TPrinterPapers SystemPrinter()
{
    TPrinterPapers result;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer the paper list stays empty, and an empty list is enough to send
    // InitPrinter to its fallback papers.
    if (info.isNull() || QPrinterInfo::availablePrinters().isEmpty())
        return result;
    QPrinter printer(info, QPrinter::HighResolution);
    result.HasPhysicalPrinter = true;
    // The unprintable borders of the default page, in tenths of a millimetre.
    const QPageLayout layout = printer.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    // Rounds to hundredths first and then cuts the last digit: 4.27 mm gives 427 and then 42.
    // Rounding before the integer division keeps floating-point noise in a value such as 4.2 from
    // costing a whole tenth.
    auto tenths = [](double mm) { return static_cast<int>(std::lround(mm * 100)) / 10; };
    // The QRect is a carrier of four numbers, not a rectangle: right and bottom hold border
    // widths, not coordinates. A page 210 mm wide whose paint area ends at 206 mm gets right = 40.
    // Built from two corner points, right() and bottom() return these numbers unchanged.
    result.Unprintable = QRect(QPoint(tenths(paint.left()), tenths(paint.top())),
                               QPoint(tenths(full.width() - paint.right()), tenths(full.height() - paint.bottom())));
    for (const QPageSize &size : info.supportedPageSizes()) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        // A size with a zero or negative side could not be matched against the width and height
        // fields, so it is left out.
        if (mm.isEmpty())
            continue;
        result.Papers.push_back({size.name(), size.windowsId(), mm.width(), mm.height()});
    }
    return result;
}

// A whole number of a field; nothing for any other text.
std::optional<int> WholeNumber(const QString &text)
{
    // toInt refuses an empty text, "21,5" and numbers beyond the range of int, and callers then
    // choose their own substitute. A minus sign is accepted, so callers that need a range must
    // bound the result themselves.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// Paper sides are compared as integers in tenths of a millimetre, so 210 mm becomes 2100. Rounding
// matters for sizes such as 215.9 mm, whose product may land just below 2159.
int Tenths(double mm) { return static_cast<int>(std::lround(mm * 10)); }

// Margin, width and height fields take digits, backspace, "," and "."
// only.
class TDigitsFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Key presses are the only events judged here. Text that arrives another way, such as a
        // drop or the context menu, does not pass this test, which is why readers of the fields
        // still go through WholeNumber.
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys without text, such as arrows and Shift, and the keys that move between fields or
        // close the dialog must reach the field, or keyboard navigation would stop working in it.
        if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab ||
            key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Escape)
            return false;
        const QChar c = text.at(0);
        // A comma or dot can be typed although WholeNumber does not accept it, so leaving a margin
        // at "2,5" ends in the error message of CheckPrintOpt. QChar(8) is the backspace
        // character.
        if (c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('.') || c == QChar(8))
            return false;
        // Returning true swallows the key press, so the line edit does not see it.
        return true;
    }
};

// How the kinds list of an option is read by UpdateOptionStates. The Enabled, Disabled and Shown
// rules change the look of the box and leave its check mark alone; the two rules with "Unchecked"
// in their name also clear the mark for the listed kinds. Always, Never and NeverEnabled ignore
// the list.
enum class TAvail { Always, EnabledOnly, DisabledFor, ShownOnly, HiddenUncheckedFor, DisabledUncheckedFor, Never,
                    NeverEnabled };

// The option boxes of the pages "Элементы на странице" and "Шрифты".
struct TOption {
    // Serves both as the object name of the check box and as the key OptionIndex searches for, so
    // it must be unique in the table.
    const char *name;
    const char *caption;
    // Points at the bool of TPrintDoc that the box edits. A row with a null pointer needs its own
    // branch in both ReadOption and WriteOption, otherwise it reads as false and its writes are
    // dropped.
    bool TPrintDoc::*field; // none: handled by get/set below
    // Used directly as an index into the groups array of BuildElementsPage. Group 5 has one more
    // effect: UpdateOptionStates clears its boxes whenever the shown kind is not 10.
    int group;              // 0 text, 1 kinds of works, 2 constructive elements, 3 additional, 4 percentages,
                            // 5 act, 6 bold
    TAvail avail;
    // Document kinds, numbered like the items of TCollPrintDoc and the entries of cbTypeDoc, to
    // which the avail rule applies.
    std::initializer_list<int> kinds;
    // Written by Apply: 0 every mode, 1 mode 0 only, 2 modes 1 and 2 only, -1 never.
    int applied;
};

enum { optProcKoefs = 100, optProcSum, optRoundDig, optDCCalc };

// A row's position is its identity: FOptionBoxes is filled in the same order, and the toggled
// handlers keep the index. Within a group the order is also the order on screen. As an example,
// chIsPrintSostavRabot sits in group 0, is enabled for kinds 1 and 6, and is written by
// ApplyPrintOptions in modes other than 0.
const TOption Options[] = {
    {"chIsPrintNote", "Печатать примечания к расценкам", &TPrintDoc::IsPrintNote, 0, TAvail::DisabledFor, {6}, 0},
    {"chIsPrintKoefsFullNames", "Печатать полные имена коэффициентов", &TPrintDoc::IsPrintKoefsFullNames, 0,
     TAvail::DisabledFor, {6}, 0},
    {"chIsPrintFormulaSymb", "Печатать текстовую формулу", &TPrintDoc::IsPrintFormulaSymb, 0, TAvail::EnabledOnly, {1}, 0},
    {"chIsPrintOsnPokaz", "Печатать основной показатель в наименовании", &TPrintDoc::IsPrintOsnPokaz, 0,
     TAvail::EnabledOnly, {1}, -1},
    {"chIsPrintFullSMRin1P", "Печатать расшифровку СМР", &TPrintDoc::IsPrintFullSMRin1P, 0, TAvail::ShownOnly, {0}, 0},
    {"chIsPrintSostavRabot", "Печатать состав работ и категории сложности в расценке", &TPrintDoc::IsPrintSostavRabot,
     0, TAvail::EnabledOnly, {1, 6}, 2},
    {"chIsSolidPodp", "Не отрывать подписи", &TPrintDoc::IsSolidPodp, 3, TAvail::Always, {}, 0},
    {"chRoundDig", "Печатать в тысячах гривен", nullptr, 3, TAvail::Always, {}, 0},
    {"chIsPrint3P_Details", "Печатать распределение стоимости по форме 3-П", &TPrintDoc::IsPrint3P_Details, 3,
     TAvail::ShownOnly, {2}, 0},
    {"chIsPrintZero", "Печатать строки с нулевыми значениями распределения стоимости по форме 3-П",
     &TPrintDoc::IsPrintZero, 3, TAvail::ShownOnly, {2}, 0},
    {"chIsPrintDCCalc", "Печатать применение и расчет коэффициента изменения стоимости ДЦ", nullptr, 3, TAvail::Never,
     {}, 0},
    {"chIsPrintMPZakazchik", "Печатать наименование организации заказчика и место для печати",
     &TPrintDoc::IsPrintMPZakazchik, 3, TAvail::HiddenUncheckedFor, {4, 5}, 0},
    {"chIsPrintMPProektir", "Печатать место для печати проектной организации", &TPrintDoc::IsPrintMPProektir, 3,
     TAvail::HiddenUncheckedFor, {4, 5}, 0},
    {"chIsPrintPrilogKStr", "Печатать  \"Приложение к ____\"", &TPrintDoc::IsPrintPrilogKStr, 3,
     TAvail::HiddenUncheckedFor, {4, 8}, 0},
    {"chIsPrintNomZakazaStr", "Печатать номер заказа", &TPrintDoc::IsPrintNomZakazaStr, 3, TAvail::HiddenUncheckedFor,
     {4, 5, 6, 8}, 0},
    {"chIsObjNameTitle", "Печатать наименование объекта строительства", &TPrintDoc::IsObjNameTitle, 3,
     TAvail::DisabledUncheckedFor, {0, 4, 9}, 1},
    {"chIsStadProjTitle", "Печатать стадию проектирования", &TPrintDoc::IsStadProjTitle, 3,
     TAvail::DisabledUncheckedFor, {0, 4, 9}, 1},
    {"chPrintNumbOfRasc", "Печатать номера расценок в гр. 1", &TPrintDoc::PrintNumbOfRasc, 3, TAvail::ShownOnly, {1}, 0},
    {"chPrintNumbOfMeaningfulLine", "Печатать нумерацию значащих строк в гр. 1", &TPrintDoc::PrintNumbOfMeaningfulLine,
     3, TAvail::ShownOnly, {1}, 0},
    {"chIsPrintVidRabotRasc", "всех расценках", &TPrintDoc::IsPrintVidRabotRasc, 1, TAvail::EnabledOnly, {1}, 0},
    {"chIsPrintVidRabotRascCorrect", "расценках, скорректированные", &TPrintDoc::IsPrintVidRabotRascCorrect, 1,
     TAvail::EnabledOnly, {1}, 0},
    {"chIsPrintVidRabotRascExcept", "расценках, исключенные разделы", &TPrintDoc::IsPrintVidRabotRascExcept, 1,
     TAvail::EnabledOnly, {1}, 0},
    {"chIsPrintVidRabotRazdel", "разделе", &TPrintDoc::IsPrintVidRabotRazdel, 1, TAvail::EnabledOnly, {1}, 0},
    {"chIsPrintVidRabotSmeta", "смете", &TPrintDoc::IsPrintVidRabotSmeta, 1, TAvail::EnabledOnly, {0, 1, 3}, 0},
    {"chIsPrintProcKoefsInFormula", "печатать расшифровку процента по видам работ", nullptr, 4, TAvail::EnabledOnly,
     {1}, 1},
    {"chIsPrintProcInFormula", "печатать суммирование процентов по видам работ", nullptr, 4, TAvail::EnabledOnly, {1},
     1},
    {"chIsPrintProjPartRasc", "расценке", &TPrintDoc::IsPrintProjPartRasc, 2, TAvail::EnabledOnly, {1}, 0},
    {"chIsPrintProjPartRazdel", "разделе", &TPrintDoc::IsPrintProjPartRazdel, 2, TAvail::NeverEnabled, {}, 0},
    {"chIsPrintProjPartSmeta", "смете", &TPrintDoc::IsPrintProjPartSmeta, 2, TAvail::EnabledOnly, {0}, 0},
    {"chIsPrintObshDogSum", "Печатать общую договорную цену", &TPrintDoc::IsPrintObshDogSum, 5, TAvail::ShownOnly, {10},
     0},
    {"chIsPrintNakladnInf", "Печатать информацию о накладной", &TPrintDoc::IsPrintNakladnInf, 5, TAvail::ShownOnly,
     {10}, 0},
    {"chIsPrintAvansSum", "Печатать полученный авансовый платеж", &TPrintDoc::IsPrintAvansSum, 5, TAvail::ShownOnly,
     {10}, 0},
    {"chIsPrintPredVipoln", "Печатать выполнения по предыдущим этапам", &TPrintDoc::IsPrintPredVipoln, 5,
     TAvail::ShownOnly, {10}, 0},
    {"chIsBoldNameDoc", "Имя сметы", &TPrintDoc::IsBoldNameDoc, 6, TAvail::Always, {}, 0},
    {"chIsBoldPodryad", "Подрядчика", &TPrintDoc::IsBoldPodryad, 6, TAvail::Always, {}, 0},
    {"chIsBoldZakaz", "Заказчика", &TPrintDoc::IsBoldZakaz, 6, TAvail::Always, {}, 0},
    {"chIsBoldSDigits", "Итоговые числа", &TPrintDoc::IsBoldSDigits, 6, TAvail::Always, {}, 0},
};
constexpr int OptionCount = static_cast<int>(std::size(Options));

// An empty list gives false for every kind.
bool InKinds(const TOption &o, int kind) { return std::find(o.kinds.begin(), o.kinds.end(), kind) != o.kinds.end(); }

int OptionIndex(const char *name)
{
    for (int i = 0; i < OptionCount; ++i)
        if (qstrcmp(Options[i].name, name) == 0)
            return i;
    // No row has index -1, so a failed lookup just fails the comparisons in ReadOption and
    // WriteOption. The constants below are also used to index FOptionBoxes, so their names must
    // exist in the table.
    return -1;
}

// Looked up once at program start. These constants have to stay below Options, because objects of
// one source file are initialised from top to bottom. Renaming a row means changing the string
// here as well.
const int optVidRasc = OptionIndex("chIsPrintVidRabotRasc");
const int optVidRascCorrect = OptionIndex("chIsPrintVidRabotRascCorrect");
const int optProcKoefsIdx = OptionIndex("chIsPrintProcKoefsInFormula");
const int optProcSumIdx = OptionIndex("chIsPrintProcInFormula");

// Gives the check state for one row: straight through the member pointer if there is one,
// otherwise through the branch for that row. LoadPrintOpt uses it to fill the boxes.
bool ReadOption(int index, const TCollPrintDoc &set, const TPrintDoc &doc)
{
    const TOption &o = Options[index];
    if (o.field)
        return doc.*o.field;
    // Just the value 1 counts as checked. A document with RoundDig 3 shows an empty box, and
    // ApplyPrintOptions then stores 0.
    if (index == OptionIndex("chRoundDig"))
        return doc.RoundDig == 1;
    // This flag lives on item 4 of the collection whichever kind is shown, so it has one value for
    // the whole set and not one per document. WriteOption must use the same item.
    if (index == OptionIndex("chIsPrintDCCalc"))
        return set.Item(4)->IsPrintDCCalc;
    if (index == optProcKoefsIdx)
        return doc.IsPrintProcKoefsInFormula();
    if (index == optProcSumIdx)
        return doc.IsPrintProcInFormula();
    return false;
}

// Counterpart of ReadOption, called by StoreOption on a user's click and by ApplyPrintOptions for
// the rows its mode allows. It does not set the modified flag; the callers take care of that where
// it is wanted.
void WriteOption(int index, TCollPrintDoc &set, TPrintDoc &doc, bool value)
{
    const TOption &o = Options[index];
    if (o.field)
        doc.*o.field = value;
    else if (index == OptionIndex("chRoundDig"))
        doc.RoundDig = value ? 1 : 0;
    else if (index == OptionIndex("chIsPrintDCCalc"))
        set.Item(4)->IsPrintDCCalc = value;
    else if (index == optProcKoefsIdx)
        doc.SetIsPrintProcKoefsInFormula(value);
    else if (index == optProcSumIdx)
        doc.SetIsPrintProcInFormula(value);
}

// SelectFont finds a size by its text and falls back to the first entry, so a new size must be
// written as a plain number, the form QString::number gives.
const QStringList FontSizes = {QStringLiteral("6"),  QStringLiteral("7"),  QStringLiteral("8"),
                               QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
                               QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16")};

// Offers families that cover Cyrillic and scale smoothly, each name once. Sorting ignores case, so
// families with lower-case names are not pushed to the end.
QStringList CyrillicFontFamilies()
{
    QStringList families;
    for (const QString &f : QFontDatabase::families(QFontDatabase::Cyrillic))
        if (QFontDatabase::isSmoothlyScalable(f) && !families.contains(f))
            families << f;
    families.sort(Qt::CaseInsensitive);
    return families;
}

} // namespace

// Has to be called before InitPrinter runs to have an effect, since the papers are read there and
// kept in FPapers. Passing an empty function brings SystemPrinter back.
void TfmParams::SetPrinterSource(std::function<TPrinterPapers()> source) { PrinterSource() = std::move(source); }

// --- Printer at creation

void TfmParams::InitPrinter()
{
    // Fills both results of InitPrinter without a printer: LeastMargin on all four sides, and a
    // list whose entry 0 is the user-defined size. That entry has zero sides, which is why the
    // paper search starts from index 1.
    auto fallback = [this] {
        FPageField = QRect(QPoint(LeastMargin, LeastMargin), QPoint(LeastMargin, LeastMargin));
        FPapers = {{Tr(QStringLiteral("Пользовательский")), PaperUserDefined, 0, 0},
                   {QStringLiteral("A4"), PaperA4, 210, 297},
                   {QStringLiteral("A3"), PaperA3, 297, 420}};
    };
    // A failing printer query must not stop the dialog from opening. The exception is shown to the
    // user, and the fallback then assigns the members whole, so no half-filled paper list remains.
    try {
        const TPrinterPapers printer = PrinterSource() ? PrinterSource()() : SystemPrinter();
        if (!printer.HasPhysicalPrinter || printer.Papers.empty()) {
            fallback();
        } else {
            const QRect u = printer.Unprintable;
            // Each side takes the larger of LeastMargin and the printer's own border. FPageField
            // is thus the lower bound that CheckPrintOpt and ValidateMargins apply, again with
            // right and bottom as widths.
            FPageField = QRect(QPoint(std::max(LeastMargin, u.left()), std::max(LeastMargin, u.top())),
                               QPoint(std::max(LeastMargin, u.right()), std::max(LeastMargin, u.bottom())));
            FPapers.clear();
            for (size_t i = 0; i < printer.Papers.size(); ++i) {
                const TPaperInfo &p = printer.Papers[i];
                // Index 0 means "user-defined" to SelectedPaperCode and PaperSides, so the first
                // entry is kept without a size test. Any other paper needs known sides and a
                // longer side of at least 210 mm: A5 (148 x 210) stays, A6 (105 x 148) is dropped.
                const bool known = p.WidthMm > 0 && p.HeightMm > 0;
                if (i == 0 || (known && std::max(p.WidthMm, p.HeightMm) >= 210))
                    FPapers.push_back(p);
            }
            // A3 can be chosen even if the printer does not list it. The name is compared whole,
            // so an entry called "A3 Extra" does not count as A3.
            const bool hasA3 = std::any_of(FPapers.begin(), FPapers.end(),
                                           [](const TPaperInfo &p) { return p.Name == QLatin1String("A3"); });
            if (!hasA3)
                FPapers.push_back({QStringLiteral("A3"), PaperA3, 297, 420});
        }
    } catch (const std::exception &e) {
        QVMessageBox(Tr(QStringLiteral("Проверьте настройки принтера!")) + QStringLiteral("\n(") +
                         QString::fromUtf8(e.what()) + QLatin1Char(')'),
                     ProgramName, MB_OK | MB_ICONERROR);
        fallback();
    }
}

// --- Building

QWidget *TfmParams::BuildPageSetupPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsPage"));
    // One filter object serves all six number fields; the dialog owns it.
    auto *filter = new TDigitsFilter(this);
    cbTypeDoc = new QComboBox(page);
    cbTypeDoc->setObjectName(QStringLiteral("cbTypeDoc"));
    cbTypeDoc->setMaxVisibleItems(13);
    // Makes one number field with the key filter installed. The object names given here are how
    // the fields can be found from outside the page.
    auto field = [&](const char *name) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->installEventFilter(filter);
        e->setMaximumWidth(90);
        return e;
    };
    edMarginLeft = field("edMarginLeft");
    edMarginTop = field("edMarginTop");
    edMarginRight = field("edMarginRight");
    edMarginBottom = field("edMarginBottom");
    edPaperWidth = field("edPaperWidth");
    edPaperHeight = field("edPaperHeight");
    cbPaperSize = new QComboBox(page);
    cbPaperSize->setObjectName(QStringLiteral("cbPaperSize"));
    rbPortrait = new QRadioButton(Tr(QStringLiteral("Книжная")), page);
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbLandscape = new QRadioButton(Tr(QStringLiteral("Альбомная")), page);
    rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    imgOrientation = new QLabel(page);
    imgOrientation->setObjectName(QStringLiteral("imgOrientation"));
    chMirrorField = new QCheckBox(Tr(QStringLiteral("Зеркальные поля")), page);
    chMirrorField->setObjectName(QStringLiteral("chMirrorField"));
    rbTitleNumProj = new QRadioButton(Tr(QStringLiteral("Номер проекта")), page);
    rbTitleNumProj->setObjectName(QStringLiteral("rbTitleNumProj"));
    rbTitleNumZak = new QRadioButton(Tr(QStringLiteral("Номер заказа")), page);
    rbTitleNumZak->setObjectName(QStringLiteral("rbTitleNumZak"));
    // The ids are stored data: idClicked writes 0 or 1 straight into PrintTitle, and LoadPrintOpt
    // selects rbTitleNumZak for 1. Changing the ids would change what existing documents mean.
    auto *titleGroup = new QButtonGroup(page);
    titleGroup->addButton(rbTitleNumProj, 0);
    titleGroup->addButton(rbTitleNumZak, 1);
    auto *orientationGroup = new QButtonGroup(page);
    orientationGroup->addButton(rbPortrait, 0);
    orientationGroup->addButton(rbLandscape, 1);

    // The combo box must hold the papers in the order of FPapers, because PaperSides and
    // TuningPageParam use one index for both. InitPrinter therefore has to run before this page is
    // built.
    for (const TPaperInfo &p : FPapers)
        cbPaperSize->addItem(p.Name, p.Code);

    auto *form = new QFormLayout;
    form->addRow(Tr(QStringLiteral("Тип документа")), cbTypeDoc);
    auto *margins = new QGroupBox(Tr(QStringLiteral("Отступы")), page);
    auto *ml = new QFormLayout(margins);
    ml->addRow(Tr(QStringLiteral("Слева")), edMarginLeft);
    ml->addRow(Tr(QStringLiteral("Сверху")), edMarginTop);
    ml->addRow(Tr(QStringLiteral("Справа")), edMarginRight);
    ml->addRow(Tr(QStringLiteral("Снизу")), edMarginBottom);
    ml->addRow(chMirrorField);
    auto *paper = new QGroupBox(Tr(QStringLiteral("Бумага")), page);
    auto *pl = new QFormLayout(paper);
    pl->addRow(Tr(QStringLiteral("Размер")), cbPaperSize);
    pl->addRow(Tr(QStringLiteral("Ширина")), edPaperWidth);
    pl->addRow(Tr(QStringLiteral("Высота")), edPaperHeight);
    auto *orow = new QHBoxLayout;
    orow->addWidget(rbPortrait);
    orow->addWidget(rbLandscape);
    orow->addWidget(imgOrientation);
    pl->addRow(orow);
    auto *header = new QGroupBox(Tr(QStringLiteral("Печатать в колонтитуле")), page);
    auto *hl = new QHBoxLayout(header);
    hl->addWidget(rbTitleNumProj);
    hl->addWidget(rbTitleNumZak);

    gbTitles = new QGroupBox(Tr(QStringLiteral("Заголовки")), page);
    gbTitles->setObjectName(QStringLiteral("gbTitles"));
    auto *tl = new QFormLayout(gbTitles);
    // Creates a title field, puts its pointer into the member passed by reference and adds its
    // row. textEdited fires for typing and not for setText, so loading a document does not mark it
    // as changed. The text stays in the field until ApplyPrintOptions copies it.
    auto title = [&](QLineEdit *&e, const char *name, const char *caption, QFormLayout *into) {
        e = new QLineEdit(gbTitles);
        e->setObjectName(QString::fromLatin1(name));
        into->addRow(Tr(QString::fromUtf8(caption)), e);
        connect(e, &QLineEdit::textEdited, this, [this] { MarkPrintOpt(); });
    };
    title(edTitleRu, "edTitleRu", "Заголовок (русский)", tl);
    title(edSubTitleRu, "edSubTitleRu", "Подзаголовок (русский)", tl);
    title(edTitleUa, "edTitleUa", "Заголовок (украинский)", tl);
    title(edSubTitleUa, "edSubTitleUa", "Подзаголовок (украинский)", tl);
    // The act's titles sit on a panel of their own, so LoadPrintOpt can show or hide them,
    // captions included, with one call.
    pnActTitles = new QWidget(gbTitles);
    pnActTitles->setObjectName(QStringLiteral("pnActTitles"));
    auto *al = new QFormLayout(pnActTitles);
    al->setContentsMargins(0, 0, 0, 0);
    title(edPodryadRu, "edPodryadRu", "Исполнитель (русский)", al);
    title(edPodryadUa, "edPodryadUa", "Исполнитель (украинский)", al);
    title(edZakazRu, "edZakazRu", "Заказчик (русский)", al);
    title(edZakazUa, "edZakazUa", "Заказчик (украинский)", al);
    tl->addRow(pnActTitles);

    auto *top = new QHBoxLayout;
    top->addWidget(margins);
    top->addWidget(paper);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(top);
    layout->addWidget(header);
    layout->addWidget(gbTitles);
    layout->addStretch();

    // The activated signal comes from a user's choice only, so refilling the list in LoadTypeDocs
    // does not land here.
    connect(cbTypeDoc, &QComboBox::activated, this, [this](int index) {
        // The kind can be switched here in mode 0 alone; in the other modes a choice in the list
        // has no effect on the shown document.
        if (FTypeOpen != 0 || index < 0)
            return;
        // The previous value is restored at the end instead of a plain false, so the handler may
        // run inside another load without ending that load's protection.
        const bool loading = fl_WindowLoading;
        fl_WindowLoading = true;
        // The fields of the kind now shown start unchanged; a change typed
        // on another page is still a change.
        const QStringList before = Fields();
        // Must be set before the loaders run, since they find their document through Shown(),
        // which depends on it.
        FShownKind = index;
        LoadFonts();
        LoadPodpisi(-1);
        LoadPrintOpt();
        fl_WindowLoading = loading;
        const QStringList after = Fields();
        // A field whose text changed by the reload gets the new text as its baseline. If a margin
        // goes from "20" to "30", its baseline becomes "30". A field typed on another page reads
        // the same before and after, so its old baseline stays and it still counts as changed.
        // Lists of different length cannot be paired by index, so the baseline is then left alone.
        if (after.size() == before.size() && after.size() == FUnchangedFields.size())
            for (qsizetype i = 0; i < after.size(); ++i)
                if (after[i] != before[i])
                    FUnchangedFields[i] = after[i];
    });
    // Each margin is checked when the user leaves it. Passing the field itself tells CheckPrintOpt
    // which single margin to store, although it checks all four.
    for (QLineEdit *e : {edMarginLeft, edMarginTop, edMarginRight, edMarginBottom})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (fl_WindowLoading)
                return;
            const QString error = CheckPrintOpt(e);
            if (!error.isEmpty())
                QVMessageBox(error, ProgramName, MB_OK | MB_ICONERROR);
        });
    // Width and height react twice. Every edit that leaves two whole numbers looks for a matching
    // paper, so 2100 beside 2970 selects A4 at once. The limits wait until the field is left, as
    // correcting a half-typed number such as "21" would disturb typing.
    for (QLineEdit *e : {edPaperWidth, edPaperHeight}) {
        connect(e, &QLineEdit::textEdited, this, [this] {
            if (FUpdating || fl_WindowLoading)
                return;
            const auto w = WholeNumber(edPaperWidth->text());
            const auto h = WholeNumber(edPaperHeight->text());
            if (w && h)
                TuningPageParam(0, *w, *h);
        });
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (!FUpdating && !fl_WindowLoading)
                WidthOrHeightLeft();
        });
    }
    // Like idClicked below, activated is not sent when code changes the selection, so the calls to
    // setCurrentIndex in TuningPageParam do not start this again.
    connect(cbPaperSize, &QComboBox::activated, this, [this] {
        if (!FUpdating && !fl_WindowLoading)
            PaperChosen();
    });
    connect(orientationGroup, &QButtonGroup::idClicked, this, [this] {
        if (!FUpdating && !fl_WindowLoading)
            OrientationClicked();
    });
    // toggled is also sent when LoadPrintOpt sets the box, so without the loading test opening a
    // document would mark it as modified.
    connect(chMirrorField, &QCheckBox::toggled, this, [this](bool on) {
        if (fl_WindowLoading)
            return;
        Shown().MirrorField = on;
        MarkPrintOpt();
    });
    connect(titleGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (fl_WindowLoading)
            return;
        Shown().PrintTitle = id;
        MarkPrintOpt();
    });
    return page;
}

QWidget *TfmParams::BuildFontsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsFonts"));
    auto *form = new QFormLayout;
    // Builds one font row. The entry number is the index in TPrintDoc::Fonts (0 title, 1 text, 2
    // digits) and must agree with the numbers LoadFonts passes to SelectFont.
    auto fontRow = [&](QComboBox *&font, QComboBox *&size, const char *fontName, const char *sizeName,
                       const char *caption, int entry) {
        font = new QComboBox(page);
        font->setObjectName(QString::fromLatin1(fontName));
        size = new QComboBox(page);
        size->setObjectName(QString::fromLatin1(sizeName));
        size->addItems(FontSizes);
        auto *row = new QHBoxLayout;
        row->addWidget(font, 1);
        row->addWidget(size);
        form->addRow(Tr(QString::fromUtf8(caption)), row);
        QComboBox *f = font;
        QComboBox *s = size;
        // currentIndexChanged also fires when the lists are filled or selected by code, hence the
        // loading test. An index of -1 means nothing is selected and there is no name to store.
        connect(f, &QComboBox::currentIndexChanged, this, [this, f, entry] {
            if (fl_WindowLoading || f->currentIndex() < 0)
                return;
            Shown().Fonts[entry].Name = f->currentText();
            MarkPrintOpt();
        });
        connect(s, &QComboBox::currentIndexChanged, this, [this, s, entry] {
            if (fl_WindowLoading || s->currentIndex() < 0)
                return;
            Shown().Fonts[entry].sz = s->currentText().toInt();
            MarkPrintOpt();
        });
    };
    fontRow(cbFontTitle, cbSizeTitle, "cbFontTitle", "cbSizeTitle", "Шрифт заголовка", 0);
    fontRow(cbFontText, cbSizeText, "cbFontText", "cbSizeText", "Шрифт текста", 1);
    fontRow(cbFontDigits, cbSizeDigits, "cbFontDigits", "cbSizeDigits", "Шрифт чисел", 2);
    // This group stays empty here; BuildElementsPage finds it by its object name and adds the
    // boxes of group 6. The layout created below has to exist by then, because the boxes are added
    // through owner->layout().
    auto *bold = new QGroupBox(Tr(QStringLiteral("Выделить жирным")), page);
    bold->setObjectName(QStringLiteral("gbBold"));
    new QVBoxLayout(bold);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(bold);
    layout->addStretch();
    return page;
}

QWidget *TfmParams::BuildElementsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsElements"));
    // Each group gets its layout at once, since the loop over Options adds boxes through
    // owner->layout() and would otherwise dereference null.
    auto group = [&](QGroupBox *&box, const char *name, const QString &caption) {
        box = new QGroupBox(caption, page);
        box->setObjectName(QString::fromLatin1(name));
        new QVBoxLayout(box);
    };
    group(gbTextInfo, "gbTextInfo", Tr(QStringLiteral("Отображение текстовой информации ")));
    group(gbVidRabot, "gbVidRabot", Tr(QStringLiteral("Печатать виды работ в:")));
    group(gbProjPart, "gbProjPart", Tr(QStringLiteral("Печатать виды конструктивных элементов в:")));
    group(gbAddSettings, "gbAddSettings", Tr(QStringLiteral("Дополнительные настройки")));
    group(gbProc, "gbProc", Tr(QStringLiteral("Проценты по видам работ")));
    group(gbAct, "gbAct", Tr(QStringLiteral("Дополнительные настройки")));
    // The search covers the children of the dialog, so the fonts page must already have been built
    // and placed inside the dialog. Otherwise the result is null, and the first bold option would
    // crash in the loop below.
    QGroupBox *bold = findChild<QGroupBox *>(QStringLiteral("gbBold"));
    // The order is that of TOption::group, so group 4 means gbProc. A new group needs both a slot
    // here and a larger array.
    QGroupBox *groups[7] = {gbTextInfo, gbVidRabot, gbProjPart, gbAddSettings, gbProc, gbAct, bold};
    FOptionBoxes.clear();
    for (int i = 0; i < OptionCount; ++i) {
        const TOption &o = Options[i];
        QGroupBox *owner = groups[o.group];
        auto *box = new QCheckBox(Tr(QString::fromUtf8(o.caption)), owner);
        box->setObjectName(QString::fromLatin1(o.name));
        owner->layout()->addWidget(box);
        FOptionBoxes.push_back(box);
        // The row index is captured by value and stays valid because Options is constant.
        // StoreOption decides whether the toggle came from the user.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { StoreOption(i, on); });
    }
    auto *layout = new QVBoxLayout(page);
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(gbTextInfo);
    left->addWidget(gbVidRabot);
    left->addWidget(gbProc);
    left->addWidget(gbProjPart);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(gbAddSettings);
    right->addWidget(gbAct);
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(right);
    layout->addLayout(columns);
    return page;
}

QWidget *TfmParams::BuildSignaturesPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsPodpisi"));
    btnSignsUa = new QPushButton(Tr(QStringLiteral("Украинский")), page);
    btnSignsUa->setObjectName(QStringLiteral("btnSignsUa"));
    btnSignsRu = new QPushButton(Tr(QStringLiteral("  Русский")), page);
    btnSignsRu->setObjectName(QStringLiteral("btnSignsRu"));
    // The two buttons behave as a pair without a button group: each click calls LoadPodpisi, which
    // sets both check marks, so clicking the pressed one leaves it pressed. Auto-default is off so
    // that Enter in the dialog does not press them.
    for (QPushButton *b : {btnSignsUa, btnSignsRu}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
    }
    btnPickName = new QToolButton(page);
    btnPickName->setObjectName(QStringLiteral("btnPickName"));
    btnPickName->setText(QStringLiteral("..."));
    btnPickName->setToolTip(Tr(QStringLiteral("Фамилия")));
    // Evaluated once, while the page is built. A ChooseContact slot installed later does not
    // enable the button.
    btnPickName->setEnabled(bool(ShellSlots().ChooseContact));
    tlPodpis = new QTreeWidget(page);
    tlPodpis->setObjectName(QStringLiteral("tlPodpis"));
    tlPodpis->setColumnCount(4);
    tlPodpis->setHeaderLabels({QString(), Tr(QStringLiteral("Должность")), Tr(QStringLiteral("Фамилия")),
                               Tr(QStringLiteral("Заголовок"))});
    tlPodpis->setRootIsDecorated(false);
    tlPodpis->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
    tlPodpis->header()->resizeSection(0, 30);
    tlPodpis->header()->resizeSection(1, 260);
    tlPodpis->header()->resizeSection(2, 200);
    auto *row = new QHBoxLayout;
    row->addWidget(btnSignsUa);
    row->addWidget(btnSignsRu);
    row->addStretch();
    row->addWidget(btnPickName);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(tlPodpis, 1);

    connect(btnSignsUa, &QPushButton::clicked, this, [this] { LoadPodpisi(1); });
    connect(btnSignsRu, &QPushButton::clicked, this, [this] { LoadPodpisi(0); });
    // Columns 0 and 3 show flags. A click flips the flag in the document, and the tree is then
    // rebuilt from it, so the check mark follows the data and not the other way round.
    connect(tlPodpis, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
        if (column != 0 && column != 3)
            return;
        // A row's position in the tree equals its index in Podpis, because LoadPodpisi adds one
        // top-level item per line in order. Sorting or filtering the tree would break this link.
        TPodpis *line = Shown().Podpis->Item(tlPodpis->indexOfTopLevelItem(item));
        if (!line)
            return;
        if (column == 0)
            line->IsPrint = !line->IsPrint;
        else
            line->IsFreeString = !line->IsFreeString;
        MarkPrintOpt();
        // Rebuilding deletes all tree items, including the one passed to this handler, so item
        // must not be used after this call.
        LoadPodpisi(FSignsLang);
    });
    connect(tlPodpis, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // LoadPodpisi causes itemChanged for every cell it fills; the loading flag keeps those
        // from being written back as edits.
        if (fl_WindowLoading || (column != 1 && column != 2))
            return;
        TPodpis *line = Shown().Podpis->Item(tlPodpis->indexOfTopLevelItem(item));
        if (!line)
            return;
        // Column 1 is the position and column 2 the surname. Only the text of the language now
        // shown is replaced; the other language keeps its own.
        QString &text = column == 1 ? line->Dolg[FSignsLang] : line->Name[FSignsLang];
        text = item->text(column);
        MarkPrintOpt();
    });
    connect(btnPickName, &QToolButton::clicked, this, [this] {
        QTreeWidgetItem *item = tlPodpis->currentItem();
        // Without a selected row there is no line to fill, and the picker is not opened.
        TPodpis *line = item ? Shown().Podpis->Item(tlPodpis->indexOfTopLevelItem(item)) : nullptr;
        QString name;
        // The chosen name is stored only if the slot returns true, so a refused choice leaves the
        // line and the modified flag as they were.
        if (!line || !ShellSlots().ChooseContact
            || !ShellSlots().ChooseContact(this, FPodr.get(), FZak.get(), FSignsLang, name))
            return;
        line->Name[FSignsLang] = name;
        MarkPrintOpt();
        LoadPodpisi(FSignsLang);
    });
    return page;
}

// --- Loading

TPrintDoc &TfmParams::Shown() const { return *FCollPrintOpt->Item(std::clamp(FShownKind, 0, PrintDocCount - 1)); }

// Gives the raw kind, whereas Shown() clamps it to the range 0 to PrintDocCount - 1 before using
// it as an index.
int TfmParams::DocType() const { return FShownKind; }

// Ignored while loading, so code that fills widgets may reach it freely. A change that must count
// during a load, as in SelectFont, has to set FModifyPrintOpt directly.
void TfmParams::MarkPrintOpt()
{
    if (!fl_WindowLoading)
        FModifyPrintOpt = true;
}

void TfmParams::LoadTypeDocs()
{
    // clear() drops the selection, so the index is saved first and the same kind is selected again
    // under its name in the current language. On the first call the index is -1 and kind 0 is
    // selected.
    const int kind = cbTypeDoc->currentIndex();
    cbTypeDoc->clear();
    for (int i = 0; i < PrintDocCount; ++i)
        cbTypeDoc->addItem(GetTipDocuments(FLang, i));
    cbTypeDoc->setCurrentIndex(kind < 0 ? 0 : kind);
}

void TfmParams::LoadFonts()
{
    const bool loading = fl_WindowLoading;
    fl_WindowLoading = true;
    // The family lists do not depend on the document, so they are queried and added once; a second
    // pass would append every family again.
    if (!FFontsLoaded) {
        const QStringList families = CyrillicFontFamilies();
        for (QComboBox *c : {cbFontTitle, cbFontText, cbFontDigits})
            c->addItems(families);
        FFontsLoaded = true;
    }
    SelectFont(cbFontTitle, cbSizeTitle, 0);
    SelectFont(cbFontText, cbSizeText, 1);
    SelectFont(cbFontDigits, cbSizeDigits, 2);
    fl_WindowLoading = loading;
}

void TfmParams::SelectFont(QComboBox *list, QComboBox *sizes, int entry)
{
    TFontsDiscr &font = Shown().Fonts[entry];
    // MatchFixedString ignores case, so a stored "arial" finds "Arial".
    int at = list->findText(font.Name, Qt::MatchFixedString);
    if (at < 0) {
        // Older-style names with a " Cyr" suffix are mapped to the plain family: "Arial Cyr" has
        // the suffix at position 5, giving "Arial". If that family is in the list, the document
        // takes the list's spelling of the name.
        const qsizetype cyr = font.Name.toLower().indexOf(QLatin1String(" cyr"));
        if (cyr >= 0) {
            const QString cut = font.Name.left(cyr);
            at = list->findText(cut, Qt::MatchFixedString);
            if (at >= 0) {
                font.Name = list->itemText(at);
                // Set directly because LoadFonts runs with the loading flag on, where MarkPrintOpt
                // does nothing. The replaced name would otherwise not count as a change to save.
                FModifyPrintOpt = true;
            }
        }
    }
    // An unknown font shows the first family, while the document keeps its own name until the user
    // picks another one. With no families at all nothing is selected.
    list->setCurrentIndex(at < 0 ? (list->count() > 0 ? 0 : -1) : at);
    // A size outside the list, such as 13, is shown as the first entry, 6. The stored size stays
    // 13, as the handler does not write during a load.
    const int size = sizes->findText(QString::number(font.sz));
    sizes->setCurrentIndex(size < 0 ? 0 : size);
}

void TfmParams::LoadPodpisi(int lang)
{
    // A negative value asks for the project's print language, where 1 is Ukrainian and anything
    // else is treated as Russian (0). Without a project the language shown last is kept.
    if (lang < 0)
        lang = FIProj ? (FIProj->get_LangPrn() == 1 ? 1 : 0) : FSignsLang;
    // Remembered because the edit and pick handlers write into Dolg and Name with this index.
    FSignsLang = lang;
    btnSignsUa->setChecked(lang == 1);
    btnSignsRu->setChecked(lang == 0);
    const bool loading = fl_WindowLoading;
    fl_WindowLoading = true;
    tlPodpis->clear();
    const TCollPodpis &lines = *Shown().Podpis;
    const QBrush grey(Qt::gray);
    for (int i = 0; i < lines.Count(); ++i) {
        const TPodpis *p = lines.Item(i);
        auto *item = new QTreeWidgetItem(tlPodpis);
        // The user-checkable flag is left out on purpose of the click handler: Qt does not flip
        // the marks itself, so one click changes the flag once.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        item->setCheckState(0, p->IsPrint ? Qt::Checked : Qt::Unchecked);
        item->setText(1, p->Dolg[lang]);
        item->setText(2, p->Name[lang]);
        item->setCheckState(3, p->IsFreeString ? Qt::Checked : Qt::Unchecked);
        // Both texts of a line that is not printed are grey. A line with the free-string flag has
        // at least its surname column grey.
        if (!p->IsPrint)
            for (int c = 1; c < 3; ++c)
                item->setForeground(c, grey);
        if (p->IsFreeString)
            item->setForeground(2, grey);
    }
    fl_WindowLoading = loading;
}

void TfmParams::LoadPrintOpt()
{
    const bool loading = fl_WindowLoading;
    fl_WindowLoading = true;
    // Keeps the paper handlers quiet while the fields below are filled one by one and do not yet
    // agree with each other.
    FUpdating = true;
    TPrintDoc &doc = Shown();
    const int kind = FShownKind;
    edMarginLeft->setText(QString::number(doc.MarginLeft));
    edMarginTop->setText(QString::number(doc.MarginTop));
    edMarginRight->setText(QString::number(doc.MarginRight));
    edMarginBottom->setText(QString::number(doc.MarginBottom));
    // A paper code the current printer does not offer selects entry 0, the user-defined size.
    const int paper = cbPaperSize->findData(doc.PaperSize);
    cbPaperSize->setCurrentIndex(paper < 0 ? 0 : paper);
    SetOrientation(doc.Orientation);
    FUpdating = false;
    // The stored sides have the last word over the stored code and orientation. Source 0 searches
    // the papers again, so 2970 by 2100 ends as A4, landscape, whatever was selected above.
    // StorePaper may write the result into the document, but with the loading flag on this is not
    // marked as a change.
    TuningPageParam(0, doc.PaperWidth, doc.PaperHeight);
    FUpdating = true;

    gbTitles->setVisible(kind != 5 && kind != 9);
    edSubTitleRu->setVisible(kind != 8);
    edSubTitleUa->setVisible(kind != 8);
    // Hiding a line edit leaves its caption standing in a form layout; setRowVisible takes the
    // caption away too.
    if (auto *l = qobject_cast<QFormLayout *>(gbTitles->layout())) {
        l->setRowVisible(edSubTitleRu, kind != 8);
        l->setRowVisible(edSubTitleUa, kind != 8);
    }
    // In these calls, index 0 is the Russian text and 1 the Ukrainian one, matching the order
    // ApplyPrintOptions stores them in.
    edTitleRu->setText(doc.GetNameSmetaTitle(0));
    edSubTitleRu->setText(doc.GetNameSmetaSubTitle(0));
    edTitleUa->setText(doc.GetNameSmetaTitle(1));
    edSubTitleUa->setText(doc.GetNameSmetaSubTitle(1));
    pnActTitles->setVisible(kind == 10);
    edPodryadRu->setText(doc.GetPodrydTitle(0));
    edPodryadUa->setText(doc.GetPodrydTitle(1));
    edZakazRu->setText(doc.GetZakazchikTitle(0));
    edZakazUa->setText(doc.GetZakazchikTitle(1));

    chMirrorField->setChecked(doc.MirrorField);
    (doc.PrintTitle == 1 ? rbTitleNumZak : rbTitleNumProj)->setChecked(true);
    // Sets every box from the document. The loading flag makes StoreOption return at once, so
    // nothing is written back.
    for (int i = 0; i < OptionCount; ++i)
        FOptionBoxes[i]->setChecked(ReadOption(i, *FCollPrintOpt, doc));
    // Has to follow the loop above, because it reads the check marks of two boxes and clears those
    // the kind does not offer. It must also come before the loading flag is restored, so that such
    // clearing is not taken for a user's change.
    UpdateOptionStates();
    FUpdating = false;
    fl_WindowLoading = loading;
}

// Recomputes visibility, enabling and forced clearing of all option boxes from the shown kind and
// the current marks. LoadPrintOpt calls it after filling the boxes, and StoreOption after a toggle
// that affects the percentage box.
void TfmParams::UpdateOptionStates()
{
    const int kind = FShownKind;
    const bool act = kind == 10;
    gbTextInfo->setVisible(!act);
    gbVidRabot->setVisible(!act);
    gbProjPart->setVisible(!act);
    gbAddSettings->setVisible(!act);
    gbProc->setVisible(!act);
    gbAct->setVisible(act);
    // Disabling a group box disables the boxes inside it as well, whatever setEnabled gives them
    // in the loop below.
    gbTextInfo->setEnabled(kind != 9);
    gbAddSettings->setEnabled(kind != 9);
    for (int i = 0; i < OptionCount; ++i) {
        const TOption &o = Options[i];
        QCheckBox *box = FOptionBoxes[i];
        bool visible = true, enabled = true, unchecked = false;
        switch (o.avail) {
        case TAvail::Always:
            break;
        case TAvail::EnabledOnly:
            enabled = InKinds(o, kind);
            break;
        case TAvail::DisabledFor:
            enabled = !InKinds(o, kind);
            break;
        case TAvail::ShownOnly:
            visible = InKinds(o, kind);
            break;
        // For chIsPrintMPZakazchik with kinds 4 and 5, kind 4 hides and clears the box, while kind
        // 1 shows it with its mark untouched.
        case TAvail::HiddenUncheckedFor:
            visible = !InKinds(o, kind);
            unchecked = !visible;
            break;
        case TAvail::DisabledUncheckedFor:
            enabled = !InKinds(o, kind);
            unchecked = !enabled;
            break;
        case TAvail::Never:
            visible = false;
            break;
        case TAvail::NeverEnabled:
            enabled = false;
            break;
        }
        // The percentage breakdown is not offered together with kinds of works printed in all
        // rates or in corrected rates. Checking either of those boxes disables and clears this
        // one.
        if (i == optProcKoefsIdx && enabled &&
            (FOptionBoxes[optVidRasc]->isChecked() || FOptionBoxes[optVidRascCorrect]->isChecked())) {
            enabled = false;
            unchecked = true;
        }
        // The act's boxes are unchecked for every other kind.
        if (o.group == 5 && !act)
            unchecked = true;
        box->setVisible(visible);
        box->setEnabled(enabled);
        if (unchecked && box->isChecked()) {
            const bool loading = fl_WindowLoading;
            // Clearing a box the kind does not offer is not a change of the
            // user's, except the percentage box that follows its neighbours.
            fl_WindowLoading = loading || i != optProcKoefsIdx;
            // Fires toggled and so reaches StoreOption. With the loading flag on, the document
            // keeps its value for now; ApplyPrintOptions later writes the cleared state for the
            // rows its mode covers. For the percentage box outside a load, the document is updated
            // and marked here.
            box->setChecked(false);
            fl_WindowLoading = loading;
        }
    }
}

// Runs for each toggle of an option box. It writes at once to the shown document, so the options
// of a kind survive a switch to another kind before Apply.
void TfmParams::StoreOption(int index, bool checked)
{
    if (fl_WindowLoading)
        return;
    WriteOption(index, *FCollPrintOpt, Shown(), checked);
    FModifyPrintOpt = true;
    // These two boxes decide whether the percentage box is offered. The nested toggle this may
    // cause comes back with another index, so the calls do not recurse further.
    if (index == optVidRasc || index == optVidRascCorrect)
        UpdateOptionStates();
}

// --- Margins

QString TfmParams::CheckPrintOpt(QLineEdit *leaving)
{
    // The arrays here run in one order, left, top, right, bottom, and are read with the same
    // index; a change in one must be made in all.
    QLineEdit *fields[4] = {edMarginLeft, edMarginTop, edMarginRight, edMarginBottom};
    const char *errors[4] = {"Ошибка при вводе отступа слева!", "Ошибка при вводе отступа сверху!",
                             "Ошибка при вводе отступа справа!", "Ошибка при вводе отступа снизу!"};
    const int least[4] = {FPageField.left(), FPageField.top(), FPageField.right(), FPageField.bottom()};
    int32_t TPrintDoc::*margins[4] = {&TPrintDoc::MarginLeft, &TPrintDoc::MarginTop, &TPrintDoc::MarginRight,
                                      &TPrintDoc::MarginBottom};
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        // The first field that is not a whole number ends the check with its own message, and no
        // margin is stored. Fields before it may already show their bounded value.
        const auto v = WholeNumber(fields[i]->text());
        if (!v)
            return Tr(QString::fromUtf8(errors[i]));
        // The upper limit is raised to the lower one if the printer's border exceeds
        // GreatestMargin, because std::clamp requires the lower bound not to be above the upper.
        values[i] = std::clamp(*v, least[i], std::max(least[i], GreatestMargin));
        if (values[i] != *v)
            fields[i]->setText(QString::number(values[i]));
    }
    // Only the margin being left goes into the document, and only if it differs, so passing
    // through a field does not mark a change. A null leaving makes this a pure check.
    for (int i = 0; i < 4; ++i) {
        if (fields[i] != leaving)
            continue;
        if (Shown().*margins[i] != values[i]) {
            Shown().*margins[i] = values[i];
            MarkPrintOpt();
        }
    }
    return QString();
}

// Silent form of the margin check for Apply. Text that is not a whole number counts as 0 and is
// raised to the lower bound, so afterwards all four fields hold valid numbers.
void TfmParams::ValidateMargins()
{
    QLineEdit *fields[4] = {edMarginLeft, edMarginTop, edMarginRight, edMarginBottom};
    const int least[4] = {FPageField.left(), FPageField.top(), FPageField.right(), FPageField.bottom()};
    for (int i = 0; i < 4; ++i) {
        const int v = WholeNumber(fields[i]->text()).value_or(0);
        const int bounded = std::clamp(v, least[i], std::max(least[i], GreatestMargin));
        fields[i]->setText(QString::number(bounded));
    }
}

// --- Paper

int TfmParams::Orientation() const { return rbLandscape->isChecked() ? 1 : 0; }

// Sets the button and the picture without storing anything. setChecked does not send idClicked, so
// OrientationClicked is not started from here.
void TfmParams::SetOrientation(int orientation)
{
    (orientation == 1 ? rbLandscape : rbPortrait)->setChecked(true);
    imgOrientation->setPixmap(QApplication::style()
                                  ->standardIcon(orientation == 1 ? QStyle::SP_ArrowRight : QStyle::SP_ArrowUp)
                                  .pixmap(24, 24));
}

// Entry 0 and an empty selection both mean the user-defined size, whatever code entry 0 carries.
int TfmParams::SelectedPaperCode() const
{
    return cbPaperSize->currentIndex() <= 0 ? PaperUserDefined : cbPaperSize->currentData().toInt();
}

// Gives the sides of a listed paper in tenths of a millimetre as listed, not turned: A4 gives 2100
// and 2970. It returns false for entry 0, for an index outside the list and for a paper without
// sides.
bool TfmParams::PaperSides(int index, int &width, int &height) const
{
    if (index <= 0 || index >= static_cast<int>(FPapers.size()))
        return false;
    width = Tenths(FPapers[index].WidthMm);
    height = Tenths(FPapers[index].HeightMm);
    return width > 0 && height > 0;
}

void TfmParams::StorePaper(int code, int width, int height)
{
    TPrintDoc &doc = Shown();
    // Orientation comes from the radio buttons, so a caller that changes it must call
    // SetOrientation first. Comparing before writing keeps an unchanged paper from marking the
    // document.
    if (doc.PaperSize != code || doc.PaperWidth != width || doc.PaperHeight != height ||
        doc.Orientation != Orientation()) {
        doc.PaperSize = code;
        doc.PaperWidth = width;
        doc.PaperHeight = height;
        doc.Orientation = static_cast<uint8_t>(Orientation());
        MarkPrintOpt();
    }
    // Remembered even when nothing changed: these sides replace a width or height that cannot be
    // read as a number.
    FPrevWidth = width;
    FPrevHeight = height;
}

// Brings the paper list, the two sides and the orientation into agreement. The source says what
// the user changed: 0 the sides, which then decide paper and orientation; 1 the paper, which gives
// the sides; 2 the orientation, which turns the sides. FUpdating is on meanwhile, so the handlers
// do not call back in.
void TfmParams::TuningPageParam(int source, int width, int height)
{
    const bool updating = FUpdating;
    FUpdating = true;
    if (source == 1) {
        const int index = cbPaperSize->currentIndex();
        int w = 0, h = 0;
        if (PaperSides(index, w, h)) {
            const bool portrait = Orientation() == 0;
            // The listed sides are turned to suit the chosen orientation: A4 with landscape
            // selected has 2100 < 2970 and becomes 2970 by 2100.
            if ((portrait && w > h) || (!portrait && w < h))
                std::swap(w, h);
            edPaperWidth->setText(QString::number(w));
            edPaperHeight->setText(QString::number(h));
            StorePaper(cbPaperSize->currentData().toInt(), w, h);
            FUpdating = updating;
            ValidatePageWH();
            return;
        }
        // The user-defined entry has no sides of its own, so those in the fields stay, or the last
        // stored ones where a field holds no number.
        StorePaper(0, WholeNumber(edPaperWidth->text()).value_or(FPrevWidth),
                   WholeNumber(edPaperHeight->text()).value_or(FPrevHeight));
        FUpdating = updating;
        return;
    }
    if (source == 2) {
        const bool portrait = Orientation() == 0;
        if ((portrait && width > height) || (!portrait && width < height))
            std::swap(width, height);
    }
    int found = -1;
    bool landscape = false;
    // Looks for a paper with exactly these sides, either way round, starting after the
    // user-defined entry. For 2970 by 2100, A4 matches in the second test, and h > w (2970 > 2100)
    // makes it landscape. The first match wins; 2099 by 2970 matches nothing and stays
    // user-defined.
    for (int i = 1; i < static_cast<int>(FPapers.size()); ++i) {
        int w = 0, h = 0;
        if (!PaperSides(i, w, h))
            continue;
        if (w == width && h == height) {
            found = i;
            landscape = w > h;
            break;
        }
        if (h == width && w == height) {
            found = i;
            landscape = h > w;
            break;
        }
    }
    edPaperWidth->setText(QString::number(width));
    edPaperHeight->setText(QString::number(height));
    if (found > 0) {
        cbPaperSize->setCurrentIndex(found);
        // With source 2 the user has just clicked the orientation, so it must not be derived again
        // from the sides.
        if (source == 0)
            SetOrientation(landscape ? 1 : 0);
    } else {
        cbPaperSize->setCurrentIndex(0);
        // Without a matching paper the sides decide, and equal sides count as landscape.
        if (source == 0)
            SetOrientation(height <= width ? 1 : 0);
    }
    StorePaper(found > 0 ? FPapers[found].Code : PaperUserDefined, width, height);
    FUpdating = updating;
}

void TfmParams::ValidatePageWH()
{
    // The flag stops a second run from starting while this one is rewriting the fields.
    if (FDoValidate)
        return;
    FDoValidate = true;
    const bool updating = FUpdating;
    FUpdating = true;
    // An emptied field takes the smallest allowed side, while other text that is not a number
    // falls back to the last stored side further down.
    if (edPaperWidth->text().trimmed().isEmpty())
        edPaperWidth->setText(QString::number(LeastPaperWidth));
    if (edPaperHeight->text().trimmed().isEmpty())
        edPaperHeight->setText(QString::number(LeastPaperHeight));
    int w = WholeNumber(edPaperWidth->text()).value_or(FPrevWidth);
    int h = WholeNumber(edPaperHeight->text()).value_or(FPrevHeight);
    w = std::min(w, GreatestPaperSide);
    h = std::min(h, GreatestPaperSide);
    // If the width is too small but the height would do as a width, the page is turned instead of
    // widened. Otherwise the width is raised to the minimum. The sides may have traded places, so
    // the orientation is worked out again.
    if (w < LeastPaperWidth) {
        if (h >= LeastPaperWidth)
            std::swap(w, h);
        else
            w = LeastPaperWidth;
        SetOrientation(h <= w ? 1 : 0);
    }
    // Needed after the swap too, since the height has a minimum of its own and may now hold the
    // former, small width.
    w = std::max(w, LeastPaperWidth);
    h = std::max(h, LeastPaperHeight);
    edPaperWidth->setText(QString::number(w));
    edPaperHeight->setText(QString::number(h));
    StorePaper(SelectedPaperCode(), w, h);
    FUpdating = updating;
    FDoValidate = false;
}

void TfmParams::WidthOrHeightLeft()
{
    const auto w = WholeNumber(edPaperWidth->text());
    const auto h = WholeNumber(edPaperHeight->text());
    // The orientation follows the typed sides before they are bounded. If either field is not a
    // number it stays as it is, and ValidatePageWH replaces the text.
    if (w && h)
        SetOrientation(*h <= *w ? 1 : 0);
    ValidatePageWH();
}

void TfmParams::OrientationClicked()
{
    // The radio button already shows the new orientation here. With 2100 by 2970 and a click on
    // landscape, TuningPageParam swaps the sides to 2970 by 2100 and still finds A4; the limits
    // are applied afterwards.
    const int w = WholeNumber(edPaperWidth->text()).value_or(FPrevWidth);
    const int h = WholeNumber(edPaperHeight->text()).value_or(FPrevHeight);
    TuningPageParam(2, w, h);
    ValidatePageWH();
}

// The zeros are placeholders: with source 1 the sides come from the paper list or the fields.
void TfmParams::PaperChosen() { TuningPageParam(1, 0, 0); }

// --- Apply of the print options

void TfmParams::ApplyPrintOptions()
{
    // Comes first, so the margins read below are whole numbers within their bounds and not text
    // the user left unfinished.
    ValidateMargins();
    // Only the shown document is filled from the widgets.
    TPrintDoc &doc = Shown();
    doc.MirrorField = chMirrorField->isChecked();
    doc.MarginLeft = WholeNumber(edMarginLeft->text()).value_or(doc.MarginLeft);
    doc.MarginTop = WholeNumber(edMarginTop->text()).value_or(doc.MarginTop);
    doc.MarginRight = WholeNumber(edMarginRight->text()).value_or(doc.MarginRight);
    doc.MarginBottom = WholeNumber(edMarginBottom->text()).value_or(doc.MarginBottom);
    doc.PaperSize = SelectedPaperCode();
    doc.PaperWidth = WholeNumber(edPaperWidth->text()).value_or(doc.PaperWidth);
    doc.PaperHeight = WholeNumber(edPaperHeight->text()).value_or(doc.PaperHeight);
    doc.Orientation = static_cast<uint8_t>(Orientation());
    for (int i = 0; i < OptionCount; ++i) {
        const TOption &o = Options[i];
        const bool modeZero = FTypeOpen == 0;
        // In mode 0 this skips chIsPrintSostavRabot (2) and writes chIsObjNameTitle (1); in modes
        // 1 and 2 it is the reverse. chIsPrintOsnPokaz (-1) is skipped in every mode and reaches
        // the document through StoreOption, which does not look at this column.
        if (o.applied < 0 || (o.applied == 1 && !modeZero) || (o.applied == 2 && modeZero))
            continue;
        QCheckBox *box = FOptionBoxes[i];
        // For the rows of modes 1 and 2 a disabled box counts as unchecked even if it still shows
        // a mark. The other rows store the mark as it stands.
        const bool value = box->isChecked() && (o.applied != 2 || box->isEnabled());
        WriteOption(i, *FCollPrintOpt, doc, value);
    }
    // The edited titles go into the entry with key "0", index 0 for Russian and 1 for Ukrainian.
    // All of them are written, including those hidden for the shown kind.
    TTitleName &title = doc.TitleByKey(QStringLiteral("0"));
    title.NameSmetaTitle[0] = edTitleRu->text();
    title.NameSmetaSubTitle[0] = edSubTitleRu->text();
    title.NameSmetaTitle[1] = edTitleUa->text();
    title.NameSmetaSubTitle[1] = edSubTitleUa->text();
    title.NamePodryad[0] = edPodryadRu->text();
    title.NamePodryad[1] = edPodryadUa->text();
    title.NameZakazchik[0] = edZakazRu->text();
    title.NameZakazchik[1] = edZakazUa->text();
    // The project is handed the whole collection, not just the shown document. The dialog's smart
    // pointer keeps ownership. Without a project the changes stay in the dialog's own collection.
    if (FIProj)
        FIProj->set_PrnOpt(FCollPrintOpt.get());
}
