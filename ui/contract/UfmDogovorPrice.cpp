/*
 * Builds and runs the contract price dialog around a working copy, FDc, that belongs to the
 * window. The constructor fills the copy from the project, builds the pages and then runs
 * LoadNorms, which calculates the copy and writes the results into the widgets. Reactions to edits
 * change the copy, or the project for the estimate coefficient switch, and those that affect the
 * figures call LoadNorms again. FReady keeps it from running before the widgets exist, and
 * FLoading stops it from re-entering itself. ApplyClick is the step that writes the copy back to
 * the project.
 */
#include "UfmDogovorPrice.h"

#include "Calculator.h"
#include "Translation.h"
#include "UClassDogovorCena.h"
#include "UClassNalog.h"
#include "UClassNorms.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UDogovorPriceTemplate.h"
#include "UDogovorPriceView.h"
#include "UDogovorPriceWindow.h"
#include "Util.h"
#include "UtilWidgets.h"
#include "UfmChooseNorm.h"
#include "UfmClassPayFSS.h"
#include "UfmClassStructSmtCost.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Two decimals are fixed and three more appear when needed, so 7.5 shows as 7.50 and 1.23456 shows
// in full.
const QString DogovorFieldFormat = QStringLiteral("#0.00###");
// The window's object name, which its log lines carry too.
const QString DogovorPriceName = QStringLiteral("fmDogovorPrice");
// Limits of the design grade field; RazrSmtStep reads them back through minimum() and maximum() as
// the ends it wraps between.
constexpr double RazrSmtMin = 6.0;
constexpr double RazrSmtMax = 7.0;

// The design grade's spin field: its buttons go to the window, which wraps
// them round at either end.
class TDogovorGradeSpin : public QDoubleSpinBox {
public:
    explicit TDogovorGradeSpin(QWidget *parent) : QDoubleSpinBox(parent) {}
    std::function<void(bool up)> OnStep;

    // Only the direction goes to OnStep, so a call with 10 steps, as Page Up makes, counts as a
    // single step. Without a handler the normal Qt stepping applies.
    void stepBy(int steps) override
    {
        if (OnStep && steps != 0)
            OnStep(steps > 0);
        else
            QDoubleSpinBox::stepBy(steps);
    }
};

// A file-dialog filter of the form "text|pattern|text|pattern" in Qt's
// form: each text keeps its own look, its pattern after it is hidden.
QString DogovorQtFilter(const QStringList &parts)
{
    QStringList filters;
    // A pair becomes one entry: {"A", "*.tmpl", "B", "*"} gives "A (*.tmpl);;B (*)". The i + 1
    // bound drops a last text that has no pattern.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

QString DogovorFormat(const QString &pattern, double value) { return FormatFloat(pattern, value); }

} // namespace

// Any language value other than 1 becomes 0, so FLang can index two-element name arrays such as
// Norma2.Name.
TfmDogovorPrice::TfmDogovorPrice(QWidget *owner, int lang, TVidZatrat vzK, TCollSmetaDocument &proj)
    : QDialog(owner), FProj(proj), FvzK(vzK), FLang(lang == 1 ? 1 : 0)
{
    // On failure the constructor stops here with FReady false: FDc and the widget pointers stay
    // null, so Dc() and the reactions may be used only when Ready() is true.
    if (!DogovorWindowStart(*this, DogovorPriceName, Tr(QStringLiteral("Договорная цена")), FProj, FCurNalog))
        return;
    FCurNalog->CollDZ.SetDigCount(FProj.FDigCount);

    // The copy is created with kind 0 and takes the project's kind after its contents, because
    // LoadNorms, the norm choice and showEvent all read TypeDSTU from the copy.
    FDc = CreateDogovorCena(0);
    FDc->AssignFrom(FProj.GetDogovorCena(), FCurNalog.get());
    FDc->SetTypeDSTU(FProj.GetDogovorCena().TypeDSTU());

    // A replaceable hook, so the template reactions can run without a real file dialog. It returns
    // an empty string on cancel, which both callers treat as "do nothing".
    AskTemplateFile = [this](bool save, int filter) {
        const QString folder = CurUser().FolderShabloniDopZat;
        const QString whole = Tr(QStringLiteral("Шаблон договорной цены (*.tmpl))"));
        const QString structure = Tr(QStringLiteral("Шаблон структуры договорной цены (*.tmpl))"));
        const QString all = Tr(QStringLiteral("Все форматы (*.*)"));
        const auto options = QFileDialog::HideNameFilterDetails;
        if (!save)
            return QFileDialog::getOpenFileName(
                this, QString(), folder,
                DogovorQtFilter({whole, QStringLiteral("*.tmpl"), all, QStringLiteral("*")}), nullptr, options);
        const QString filters = DogovorQtFilter(
            {whole, QStringLiteral("*.tmpl"), structure, QStringLiteral("*.tmpl"), all, QStringLiteral("*")});
        // Preselects the filter entry for the template kind: filter 2 takes index 1, the
        // structure, and any other value takes index 0, the whole price. The order of the list
        // above must therefore stay as it is.
        QString selected = filters.split(QStringLiteral(";;")).value(filter == 2 ? 1 : 0);
        return QFileDialog::getSaveFileName(this, QString(), folder, filters, &selected, options);
    };
    ChooseNorm = [this](const TNorms &inUse, TNorms &chosen) {
        TfmChooseNorm dlg(this);
        // The project's own norm collection is offered when it has one, otherwise the shared
        // collection.
        dlg.LoadNorms(inUse, FProj.CollNORMSProj ? *FProj.CollNORMSProj : *CollNORMS(), FLang);
        dlg.exec();
        // The result of exec() is not used; the dialog's apply flag together with a selected norm
        // decides. The norm is copied into `chosen` because the dialog is destroyed on return.
        if (!dlg.apply || !dlg.FNorma)
            return false;
        chosen.AssignFrom(*dlg.FNorma);
        return true;
    };

    BuildUi();
    // Must be set after BuildUi and before LoadNorms: LoadNorms writes to the widgets, and returns
    // at once while the flag is false.
    FReady = true;
    LoadNorms();
}

TfmDogovorPrice::~TfmDogovorPrice() = default;

// Looks the action up by object name among all descendants, so it also finds those inside the norm
// fields; the result is null when no action has that name.
QAction *TfmDogovorPrice::Action(const char *name) const { return findChild<QAction *>(QLatin1String(name)); }

void TfmDogovorPrice::Guarded(const std::function<void()> &action) { DogovorGuarded(DogovorPriceName, action); }

// ---------------------------------------------------------------------------
// The form

void TfmDogovorPrice::BuildUi()
{
    resize(900, 680);
    auto *box = new QVBoxLayout(this);
    QToolBar *bar = DogovorToolBar(this);
    // Turns a member function into a callback that runs under Guarded. The callback holds `this`
    // and the slot by value, since it outlives BuildUi, while addAction below may capture by
    // reference because it is called only here.
    const auto guarded = [this](void (TfmDogovorPrice::*slot)()) {
        return [this, slot] { Guarded([this, slot] { (this->*slot)(); }); };
    };
    const auto addAction = [&](const char *name, const QString &text, void (TfmDogovorPrice::*slot)()) {
        return DogovorToolAction(bar, name, text, guarded(slot));
    };
    DogovorPrintAction(bar, guarded(&TfmDogovorPrice::PrintClick));
    addAction("actSave", QStringLiteral("Сохранить"), &TfmDogovorPrice::SaveTemplateClick);
    DogovorToolAction(bar, "actCancel", QStringLiteral("Отмена"), [this] { reject(); });
    addAction("actSigns", QStringLiteral("Подписи"), &TfmDogovorPrice::SignsClick);
    addAction("actLoad", QStringLiteral("Загрузить"), &TfmDogovorPrice::LoadTemplateClick);
    addAction("actApply", QStringLiteral("Применить"), &TfmDogovorPrice::ApplyClick);
    box->addWidget(bar);

    // The norms above the pages.
    auto *head = new QGridLayout;
    head->addWidget(new QLabel(Tr(QStringLiteral("Показатели договорной цены")), this), 0, 0);
    e_Norma = Named(new QLineEdit(this), "e_Norma");
    e_Norma->setReadOnly(true);
    QAction *choose = e_Norma->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                         QLineEdit::TrailingPosition);
    choose->setObjectName(QStringLiteral("actNormaChoose"));
    choose->setToolTip(Tr(QStringLiteral("Выбор варианта норм")));
    connect(choose, &QAction::triggered, this, [this] { Guarded([this] { e_NormaButtonClick(); }); });
    head->addWidget(e_Norma, 0, 1);
    head->addWidget(new QLabel(Tr(QStringLiteral("Нормативные показатели")), this), 1, 0);
    edNorma2008 = Named(new QLineEdit(this), "edNorma2008");
    edNorma2008->setReadOnly(true);
    QAction *reset = edNorma2008->addAction(style()->standardIcon(QStyle::SP_BrowserReload),
                                            QLineEdit::TrailingPosition);
    reset->setObjectName(QStringLiteral("actNorma2008"));
    connect(reset, &QAction::triggered, this, [this] { Guarded([this] { edNorma2008ButtonClick(); }); });
    head->addWidget(edNorma2008, 1, 1);
    head->setColumnStretch(1, 1);
    box->addLayout(head);

    // showEvent opens pages by index, with 2 standing for the cost structure, so a change in the
    // order of these tabs must be carried over there.
    pcMain = Named(new QTabWidget(this), "pcMain");
    FParams = new TDogovorPriceParamsPage(pcMain);
    pcMain->addTab(FParams, Tr(QStringLiteral("Параметры договорной цены")));
    pcMain->addTab(BuildZPPage(), Tr(QStringLiteral("Параметры ЗП и отчисления  ЕСВ")));
    pcMain->addTab(BuildStructPage(), Tr(QStringLiteral("Структура стоимости")));
    FTotals = new TDogovorPriceTotalsPage(pcMain);
    pcMain->addTab(FTotals, Tr(QStringLiteral("Итоги")));
    box->addWidget(pcMain, 1);

    // Set before the handlers are bound, so PrintCalcClicked does not run and write this starting
    // state into the copy. LoadNorms then shows the flag the copy really holds.
    FParams->chboxPrintCalc->setChecked(true);
    DogovorBindParams(
        this, DogovorPriceName, *FParams, [this](bool on) { PrintCalcClicked(on); },
        [this](bool on) { KoeffDCClicked(on); }, [this] { PrintFieldsLeft(); });
    connect(FParams->chStructStProj, &QCheckBox::toggled, this,
            [this](bool on) { Guarded([this, on] { StructStClicked(on); }); });
}

QWidget *TfmDogovorPrice::BuildZPPage()
{
    auto *page = Named(new QWidget(pcMain), "tsZP");
    auto *box = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    auto *h1 = new QLabel(Tr(QStringLiteral("Норма")), page);
    auto *h2 = new QLabel(Tr(QStringLiteral("Договорная цена")), page);
    for (QLabel *h : {h1, h2})
        h->setStyleSheet(QStringLiteral("font-weight: bold"));
    grid->addWidget(h1, 0, 1);
    grid->addWidget(h2, 0, 2);
    int row = 1;
    // Creates a right-aligned field and connects it to NormFieldLeft only when it is editable.
    // NormFieldLeft finds its target by the widget pointer, so a new editable field also needs a
    // row in the table there.
    const auto field = [&](const char *name, bool readOnly) {
        auto *e = Named(new QLineEdit(page), name);
        e->setReadOnly(readOnly);
        e->setAlignment(Qt::AlignRight);
        if (!readOnly)
            connect(e, &QLineEdit::editingFinished, this, [this, e] { NormFieldLeft(e); });
        return e;
    };
    // A null right widget leaves the third column empty, as for the wage coefficient, which has no
    // contract counterpart.
    const auto addRow = [&](const QString &caption, QWidget *left, QWidget *right) {
        grid->addWidget(new QLabel(Tr(caption), page), row, 0);
        grid->addWidget(left, row, 1);
        if (right)
            grid->addWidget(right, row, 2);
        ++row;
    };
    e_NormTime = field("e_NormTime", false);
    e_NormTime2 = field("e_NormTime2", false);
    addRow(QStringLiteral("Норма продолжительности рабочего времени, час"), e_NormTime, e_NormTime2);
    e_ZPMid = field("e_ZPMid", false);
    e_ZPMid2 = field("e_ZPMid2", false);
    addRow(QStringLiteral("Среднемесячная заработная плата, грн"), e_ZPMid, e_ZPMid2);
    e_RazrMid = field("e_RazrMid", false);
    e_RazrMid2 = field("e_RazrMid2", false);
    addRow(QStringLiteral("Средний разряд работ"), e_RazrMid, e_RazrMid2);
    auto *spin = Named(new TDogovorGradeSpin(page), "e_RazrSmt");
    spin->setDecimals(2);
    spin->setRange(RazrSmtMin, RazrSmtMax);
    spin->setSingleStep(0.1);
    spin->setAlignment(Qt::AlignRight);
    // With tracking off, the spin box does not report half-typed values; a typed grade is taken in
    // RazrSmtLeft once editing finishes.
    spin->setKeyboardTracking(false);
    spin->OnStep = [this](bool up) { Guarded([this, up] { RazrSmtStep(up); }); };
    connect(spin, &QDoubleSpinBox::editingFinished, this, [this] { Guarded([this] { RazrSmtLeft(); }); });
    e_RazrSmt = spin;
    e_RazrSmt2 = field("e_RazrSmt2", false);
    addRow(QStringLiteral("Разряд для проектно-изыскательских работ"), e_RazrSmt, e_RazrSmt2);
    e_ZPSmt = field("e_ZPSmt", true);
    e_ZPSmt2 = field("e_ZPSmt2", true);
    addRow(QStringLiteral("Зарплата для работников проектных организаций, грн"), e_ZPSmt, e_ZPSmt2);
    e_KoefZP = field("e_KoefZP", true);
    addRow(QStringLiteral("Коэффициент изменения уровня заработной платы"), e_KoefZP, nullptr);
    grid->setColumnStretch(0, 1);
    box->addLayout(grid);

    auto *fss = Named(new QGroupBox(Tr(QStringLiteral("Единый взнос на общеобязательное социальное страхование")),
                                    page),
                      "gbFSS");
    auto *fssBox = new QVBoxLayout(fss);
    pan_FSS = Named(new QWidget(fss), "pan_FSS");
    auto *panBox = new QVBoxLayout(pan_FSS);
    panBox->setContentsMargins(0, 0, 0, 0);
    // The frame reports changes through this callback. LoadNorms also fills the frame, and a
    // report that arrives during that filling ends at the FLoading check.
    fmFSS = new TfmClassPayFSS(pan_FSS, [this] { Guarded([this] { LoadNorms(); }); }, true);
    panBox->addWidget(fmFSS);
    fssBox->addWidget(pan_FSS, 1);
    auto *fssRow = new QHBoxLayout;
    fssRow->addWidget(new QLabel(Tr(QStringLiteral("Процент отчисления, %")), fss));
    e_FSS = Named(new QLineEdit(fss), "e_FSS");
    e_FSS->setReadOnly(true);
    e_FSS->setAlignment(Qt::AlignRight);
    fssRow->addWidget(e_FSS);
    fssRow->addStretch(1);
    auto *btnDefault = Named(new QPushButton(Tr(QStringLiteral("Установить по умолчанию")), fss), "btnDefaultFSS");
    connect(btnDefault, &QPushButton::clicked, this, [this] { Guarded([this] { DefaultFSSClick(); }); });
    fssRow->addWidget(btnDefault);
    auto *btnCalc = Named(new QPushButton(Tr(QStringLiteral("Расчет")), fss), "btnCalc");
    btnCalc->hide();
    connect(btnCalc, &QPushButton::clicked, this, [this] { Guarded([this] { LoadNorms(); }); });
    fssRow->addWidget(btnCalc);
    fssBox->addLayout(fssRow);
    box->addWidget(fss, 1);
    return page;
}

// Builds one structure tab and stores its widgets in the members for the kind; the frame goes out
// through the reference parameter. pcStruct must already exist, as it is the tab's parent.
QWidget *TfmDogovorPrice::StructTab(TVidZatrat kind, const QString &caption, TfmClassStructSmtCost *&frame)
{
    auto *tab = new QWidget(pcStruct);
    auto *box = new QVBoxLayout(tab);
    frame = new TfmClassStructSmtCost(tab, [this] { Guarded([this] { LoadNorms(); }); }, 1);
    box->addWidget(frame, 1);
    const TDogovorKoefRow row = DogovorKoefRow(tab, box, Tr(caption));
    QLineEdit *field = row.Field;
    QCheckBox *manual = row.Manual;
    connect(field, &QLineEdit::editingFinished, this, [this, kind] { KoefFieldLeft(kind); });
    connect(manual, &QCheckBox::toggled, this,
            [this, kind](bool on) { Guarded([this, kind, on] { KoefByUserClicked(kind, on); }); });
    switch (kind) {
    case vzProj:
        tab->setObjectName(QStringLiteral("tsProj"));
        st_ProjKoef = Named(field, "st_ProjKoef");
        chKoefByUserProj = Named(manual, "chKoefByUserProj");
        break;
    case vzIzisk:
        tab->setObjectName(QStringLiteral("tsIzisk"));
        st_IziskKoef = Named(field, "st_IziskKoef");
        chKoefByUserIzisk = Named(manual, "chKoefByUserIzisk");
        break;
    // Any kind other than vzProj and vzIzisk lands on the geodetic widgets. KoefField and
    // KoefSwitch make the same choice, so the three must change together.
    default:
        tab->setObjectName(QStringLiteral("tsGeo"));
        st_GeoKoef = Named(field, "st_GeoKoef");
        chKoefByUserGeo = Named(manual, "chKoefByUserGeo");
        break;
    }
    return tab;
}

QWidget *TfmDogovorPrice::BuildStructPage()
{
    auto *page = Named(new QWidget(pcMain), "tsStruct");
    auto *box = new QVBoxLayout(page);
    pcStruct = Named(new QTabWidget(page), "pcStruct");
    // The tab order, design 0, survey 1 and geodetic 2, is what showEvent relies on when it
    // selects a tab by index.
    pcStruct->addTab(StructTab(vzProj, QStringLiteral("Коэффициент изменения стоимости проектных работ"), fmStruProj),
                     Tr(QStringLiteral("Проектные")));
    pcStruct->addTab(
        StructTab(vzIzisk, QStringLiteral("Коэффициент  изменения стоимости изыскательских работ"), fmStruIzisk),
        Tr(QStringLiteral("Изыскательские")));
    pcStruct->addTab(
        StructTab(vzEngGeo, QStringLiteral("Коэффициент  изменения стоимости геодезических работ"), fmStruGeo),
        Tr(QStringLiteral("Геодезические")));
    box->addWidget(pcStruct);
    return page;
}

QLineEdit *TfmDogovorPrice::KoefField(TVidZatrat kind) const
{
    return kind == vzProj ? st_ProjKoef : kind == vzIzisk ? st_IziskKoef : st_GeoKoef;
}

QCheckBox *TfmDogovorPrice::KoefSwitch(TVidZatrat kind) const
{
    return kind == vzProj ? chKoefByUserProj : kind == vzIzisk ? chKoefByUserIzisk : chKoefByUserGeo;
}

void TfmDogovorPrice::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The starting page is chosen at the first show only, so showing the window again keeps the
    // page the user was on.
    if (FShown || !FReady)
        return;
    FShown = true;
    pcMain->setCurrentIndex(0);
    pcStruct->setCurrentIndex(0);
    // The page of the kind of costs the caller is after; the geodetic
    // kinds, tested last, end on their own tab.
    if (vzProektGroup.Contains(FvzK)) {
        pcMain->setCurrentIndex(2);
        pcStruct->setCurrentIndex(0);
    }
    if (vzIziskGroup.Contains(FvzK)) {
        pcMain->setCurrentIndex(2);
        pcStruct->setCurrentIndex(1);
    }
    if (vzGeodezGroup.Contains(FvzK)) {
        pcMain->setCurrentIndex(2);
        pcStruct->setCurrentIndex(2);
    }
    const int type = FDc->TypeDSTU();
    // The print fields are visible for kinds 2 to 5 and hidden for the others.
    FParams->SetPrintFieldsVisible(type >= 2 && type <= 5);
}

// ---------------------------------------------------------------------------
// The recalculation

void TfmDogovorPrice::LoadNorms()
{
    // Calculation comes first and display second, because the widgets below read the results
    // stored in FDc. The method is called from nearly all reactions, so it has to cope with being
    // called too early or from inside itself; both cases return without any effect.
    if (!FReady || FLoading)
        return;
    // The rollback restores the flag on every way out, including an exception. A flag left true
    // would make later recalculations and field edits return silently.
    const QScopedValueRollback busy(FLoading, true);

    Parametr prm;
    // The parameters are gathered from the project anew for each calculation, so changes made to
    // the project, such as the one in KoeffDCClicked, are taken into account.
    FProj.GetParametrsForDC(prm, nullptr, false);
    FDc->CalculateDC(prm, FCurNalog.get(), true, FProj.GetCheckKoeffDCInRasc());

    edNorma2008->setText(DogovorNormBasisText(FDc->TypeDSTU()));
    e_Norma->setText(FDc->Norma2.Name[FLang]);
    e_Norma->setToolTip(FDc->Norma2.Name[FLang]);
    // The contract's design grade follows the base norm.
    FCurNorma = &FDc->Norma;
    // Set after CalculateDC and before ShowColumns, so the contract column shows the grade held in
    // Norma.
    FDc->RazrSmt = FCurNorma->RazrSmt;
    {
        // Without the block, showing a changed flag would fire the toggle handler, which writes to
        // the copy and asks for another recalculation.
        const QSignalBlocker block(FParams->chboxPrintCalc);
        FParams->chboxPrintCalc->setChecked(FDc->GetIsPrintDCCalc());
    }
    ShowColumns();
    e_KoefZP->setText(DogovorFormat(QStringLiteral("0.00000"), RoundF(5, FDc->ZPKoef)));
    FParams->lb_Nalog->setText(FProj.GetNalogs().GetActiveName(FLang));
    FParams->LoadPrintFields(*FDc);

    FDc->Norma2.PayPF.LoadWindow(*fmFSS, FLang);
    e_FSS->setText(DogovorFormat(QStringLiteral("0.000"), FDc->Norma2.get_FSSProcent()));
    FDc->Norma2.NaborStru.LoadWindow(*fmStruProj, vzProj, FLang);
    FDc->Norma2.NaborStru.LoadWindow(*fmStruIzisk, vzIzisk, FLang);
    FDc->Norma2.NaborStru.LoadWindow(*fmStruGeo, vzEngGeo, FLang);

    for (TVidZatrat kind : {vzProj, vzIzisk, vzEngGeo}) {
        KoefField(kind)->setText(DogovorKoefText(FDc->GetKoeffByVidzat(kind)));
        QCheckBox *manual = KoefSwitch(kind);
        // The toggle handler must stay silent while the stored state is shown, otherwise it would
        // write that state back to the copy. As DogovorKoefManual is then not reached, the field's
        // read-only state is set here directly: editable only while the manual switch is on.
        const QSignalBlocker block(manual);
        manual->setChecked(FDc->GetCheckKoefByUser(kind));
        KoefField(kind)->setReadOnly(!manual->isChecked());
    }
    {
        const QSignalBlocker blockStruct(FParams->chStructStProj);
        // This block protects the project itself: the handler of this switch passes its state to
        // DogovorKoeffDCInRasc, so merely showing the flag would act on the estimates.
        const QSignalBlocker blockKoeff(FParams->chKoeffDC);
        FParams->chStructStProj->setChecked(FDc->CheckStructSt);
        FParams->chKoeffDC->setChecked(FProj.GetCheckKoeffDCInRasc());
    }
    FTotals->ShowTotals(FProj, *FDc, FLang);
    FParams->ShowNalog(FProj, *FDc, FLang);
}

void TfmDogovorPrice::ShowColumns()
{
    // The "Норма" column is read from Norma and the contract column from the copy's own fields,
    // not from Norma2. Code that changes Norma2 must therefore also set those fields for the new
    // values to appear.
    const TNorms &n = FDc->Norma;
    const TDogovorCena &d = *FDc;
    const auto show = [](QLineEdit *e, double v) { e->setText(DogovorFormat(DogovorFieldFormat, v)); };
    show(e_NormTime, n.NormTime);
    show(e_ZPMid, n.ZPMid);
    show(e_RazrMid, n.RazrMid);
    show(e_ZPSmt, n.ZPSmt);
    show(e_NormTime2, d.NormTime);
    show(e_ZPMid2, d.ZPMid);
    show(e_RazrMid2, d.RazrMid);
    show(e_RazrSmt2, d.RazrSmt);
    show(e_ZPSmt2, d.ZPSmt);
    const QSignalBlocker block(e_RazrSmt);
    // The spin box clamps to 6.0 to 7.0, so a norm of 5.5 would show as 6.00. PreValue is read
    // back from the box, not from the norm, so that it can be compared exactly with the box's
    // limits.
    e_RazrSmt->setValue(n.RazrSmt);
    PreValue = e_RazrSmt->value();
}

// ---------------------------------------------------------------------------
// Edits

void TfmDogovorPrice::NormFieldLeft(QLineEdit *field)
{
    if (!FReady || FLoading)
        return;
    struct TTarget {
        QLineEdit *Field;
        double *Norm;
        double *Contract;
        double *Norm2;
    };
    TDogovorCena &d = *FDc;
    // Ties each editable field to the values it changes. The first three write to Norma alone; the
    // rest write to the copy and Norma2 together, which keeps both in step. Entering 160 in
    // e_NormTime2 sets FDc->NormTime and Norma2.NormTime to 160 and leaves Norma.NormTime alone.
    const TTarget targets[] = {
        {e_NormTime, &d.Norma.NormTime, nullptr, nullptr},
        {e_ZPMid, &d.Norma.ZPMid, nullptr, nullptr},
        {e_RazrMid, &d.Norma.RazrMid, nullptr, nullptr},
        {e_NormTime2, nullptr, &d.NormTime, &d.Norma2.NormTime},
        {e_ZPMid2, nullptr, &d.ZPMid, &d.Norma2.ZPMid},
        {e_RazrMid2, nullptr, &d.RazrMid, &d.Norma2.RazrMid},
        {e_RazrSmt2, nullptr, &d.RazrSmt, &d.Norma2.RazrSmt},
    };
    for (const TTarget &t : targets) {
        if (t.Field != field)
            continue;
        double value = 0;
        // Nothing is stored until the text has parsed. On refusal ShowColumns puts the last stored
        // values back into the fields, replacing the bad text.
        if (!ConvertFloatStr2(field->text(), value)) {
            FLoading = true; // the box takes the focus: no second message
            QVMessageBox(Tr(QStringLiteral("Ошибка при вводе!")), Tr(ProgramName), MB_ICONERROR);
            FLoading = false;
            ShowColumns();
            return;
        }
        if (t.Norm)
            *t.Norm = value;
        if (t.Contract)
            *t.Contract = value;
        if (t.Norm2)
            *t.Norm2 = value;
        // Runs even when the number is unchanged, as no comparison is made. Guarded is needed here
        // because the field's signal is connected to this method directly.
        Guarded([this] { LoadNorms(); });
        return;
    }
}

void TfmDogovorPrice::RazrSmtLeft()
{
    if (!FReady || FLoading)
        return;
    const double v = RoundF(2, e_RazrSmt->value());
    FDc->RazrSmt = v;
    // Norma has to be set too: LoadNorms copies its grade over FDc->RazrSmt, so a value stored in
    // the copy alone would be lost.
    FDc->Norma.RazrSmt = v;
    LoadNorms();
}

void TfmDogovorPrice::RazrSmtStep(bool up)
{
    if (!FReady)
        return;
    double v = e_RazrSmt->value();
    // The end is judged by PreValue, the last value shown or stepped to. With PreValue 7.0 a step
    // up gives 6.0, and with 6.0 a step down gives 7.0; otherwise 6.95 plus 0.1 is held at 7.0.
    if (up && PreValue == e_RazrSmt->maximum())
        v = e_RazrSmt->minimum();
    else if (!up && PreValue == e_RazrSmt->minimum())
        v = e_RazrSmt->maximum();
    else
        v = qBound(e_RazrSmt->minimum(), v + (up ? 1 : -1) * e_RazrSmt->singleStep(), e_RazrSmt->maximum());
    {
        const QSignalBlocker block(e_RazrSmt);
        e_RazrSmt->setValue(v);
    }
    // Read back after the box has rounded to two decimals. A sum such as 6.9 + 0.1 thus ends
    // exactly on the maximum, and the equality test above works at the next step.
    PreValue = e_RazrSmt->value();
    const double grade = RoundF(2, PreValue);
    FDc->RazrSmt = grade;
    FDc->Norma.RazrSmt = grade;
    FDc->Norma2.RazrSmt = grade;
    LoadNorms();
}

void TfmDogovorPrice::e_NormaButtonClick()
{
    // A separate object receives the choice, so a cancelled dialog, or a missing hook, leaves the
    // copy as it was.
    auto chosen = std::make_unique<TNorms>(FDc->TypeDSTU());
    if (!ChooseNorm || !ChooseNorm(FDc->Norma2, *chosen))
        return;
    FDc->Norma2.AssignFrom(*chosen);
    // Assigned again after the copy, so that Norma2 keeps the contract's kind whatever kind the
    // chosen norm carried.
    FDc->Norma2.SetTypeDSTU(FDc->TypeDSTU());
    // The contract column and the norm must agree, so the chosen figures also go into the copy's
    // own fields, which ShowColumns reads.
    FDc->NormTime = chosen->NormTime;
    FDc->ZPMid = chosen->ZPMid;
    FDc->ZPSmt = chosen->ZPSmt;
    FDc->RazrMid = chosen->RazrMid;
    FDc->RazrSmt = chosen->RazrSmt;
    LoadNorms();
}

void TfmDogovorPrice::edNorma2008ButtonClick()
{
    // The base norm is the first item of the shared collection, not the project's. If there is
    // none, Norma stays as it is, while the contribution table is still initialised for Norma2's
    // own version.
    if (const TNorms *n2008 = CollNORMS()->GetItem(0))
        FDc->Norma.AssignFrom(*n2008);
    FDc->Norma2.PayPF.Init(FDc->Norma2.ver);
    LoadNorms();
}

void TfmDogovorPrice::DefaultFSSClick()
{
    // Without user parameters there is no default table and the current one stays. An equal table
    // is not copied again, but the recalculation runs in any case.
    const TCollPayPF *def = CurUser().ps ? CurUser().ps->get_FSS() : nullptr;
    if (def && !FDc->Norma2.PayPF.IsEqul(*def))
        FDc->Norma2.PayPF.AssignFrom(*def);
    LoadNorms();
}

void TfmDogovorPrice::KoefByUserClicked(TVidZatrat kind, bool checked)
{
    // The switch is stored first because GetKoeffByVidzat is then asked for the coefficient to
    // show in the new state.
    FDc->SetCheckKoefByUser(kind, checked);
    DogovorKoefManual(KoefField(kind), checked, FDc->GetKoeffByVidzat(kind));
}

void TfmDogovorPrice::KoefFieldLeft(TVidZatrat kind)
{
    QLineEdit *field = KoefField(kind);
    // A read-only field shows a coefficient that was not typed by hand; storing its displayed text
    // would overwrite the user's own KoefByUser.
    if (!FReady || FLoading || field->isReadOnly())
        return;
    double value = 0;
    // Text that is not a number is passed over without a message and KoefByUser keeps its value. A
    // valid number is only stored; no recalculation starts here.
    if (!ConvertFloatStr3(field->text(), value))
        return;
    if (TCollStructSmtCost *table = FDc->Norma2.NaborStru.GetItemVidZatrat(kind))
        table->KoefByUser = value;
}

void TfmDogovorPrice::PrintCalcClicked(bool checked)
{
    FDc->SetIsPrintDCCalc(checked);
    LoadNorms();
}

void TfmDogovorPrice::StructStClicked(bool checked) { FDc->CheckStructSt = checked; }

void TfmDogovorPrice::KoeffDCClicked(bool checked)
{
    // Acts on the project at once; "Отмена" does not undo it.
    DogovorKoeffDCInRasc(FProj, checked);
    // Has to follow the change in the project, since LoadNorms reads the switch from there and
    // passes it to CalculateDC.
    LoadNorms();
}

void TfmDogovorPrice::PrintFieldsLeft()
{
    if (FReady && !FLoading)
        FParams->StorePrintFields(*FDc);
}

void TfmDogovorPrice::ApplyClick()
{
    // A toolbar click does not take the focus from a field, so a print field still being edited
    // may not have been stored yet. Printing and saving a template collect these fields for the
    // same reason.
    PrintFieldsLeft();
    FProj.GetDogovorCena().AssignFrom(*FDc, FCurNalog.get());
    // Set before accept() closes the dialog, so the caller finds it true afterwards; after
    // "Отмена" it stays false.
    Apply = true;
    accept();
}

void TfmDogovorPrice::PrintClick()
{
    PrintFieldsLeft();
    // Prints the working copy, so edits not yet applied to the project appear on paper.
    DogovorPrint(this, FProj, FCurNalog.get(), *FDc);
}

void TfmDogovorPrice::SignsClick() { DogovorSigns(this, FProj); }

void TfmDogovorPrice::SaveTemplateClick()
{
    const int answer = QVMessageBox(Tr(QStringLiteral("Сохранить шаблон договорной цены - да, или шаблон структуры "
                                                      "договорной цены - нет ?")),
                                    Tr(ProgramName), MB_YESNO | MB_ICONQUESTION);
    // "Yes" saves the whole price and "No" the structure only; any other answer leaves without
    // asking for a file.
    const bool whole = answer == IDYES;
    if (answer != IDYES && answer != IDNO)
        return;
    const QString chosen = AskTemplateFile ? AskTemplateFile(true, whole ? 1 : 2) : QString();
    if (chosen.isEmpty())
        return;
    PrintFieldsLeft();
    try {
        SaveDogovorTemplate(chosen, whole, *FDc);
    } catch (const ETemplateFile &e) {
        // Only template errors are reported here, and the success message is skipped; other
        // exceptions pass on to Guarded, through which the toolbar calls this method.
        QVMessageBox(e.Message(), Tr(ProgramName), MB_ICONERROR);
        return;
    }
    QVMessageBox(whole ? Tr(QStringLiteral("Шаблон договорной цены успешно сохранен."))
                       : Tr(QStringLiteral("Шаблон структуры договорной цены успешно сохранен.")),
                 Tr(ProgramName), MB_ICONINFORMATION);
}

void TfmDogovorPrice::LoadTemplateClick()
{
    const QString chosen = AskTemplateFile ? AskTemplateFile(false, 1) : QString();
    if (chosen.isEmpty())
        return;
    try {
        // The template goes into the working copy, so the project is unchanged until ApplyClick.
        // LoadNorms must follow, as it calculates and shows what was loaded.
        LoadDogovorTemplate(chosen, *FDc);
    } catch (const ETemplateFile &e) {
        QVMessageBox(e.Message(), Tr(ProgramName), MB_ICONERROR);
        return;
    }
    LoadNorms();
}
