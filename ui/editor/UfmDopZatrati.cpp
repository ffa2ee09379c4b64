/*
 * Lets the user edit the additional cost lines of a project or of one estimate in a dialog.
 * Changes go into the list held by FWork and set its Modify flag; LoadDopZat then recalculates
 * that list and rebuilds the tree from it, and ApplyClick writes it back to the document.
 * Calculation dialogs mostly work on a separate list that TakeList adopts once the user accepts.
 * FMuted keeps the widgets' signals from writing back while code fills them. The free functions at
 * the end reach the open window through a global pointer and register the entry points that other
 * modules call.
 */
#include "UfmDopZatrati.h"

#include "Translation.h"
#include "UClassDopzatrati.h"
#include "UClassNalog.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UDopzatIzisk.h"
#include "UDopzatratiEditRules.h"
#include "UDopzatDialogControls.h"
#include "UEditorSeam.h"
#include "UProjectSeam.h"
#include "UTemplateFile.h"
#include "UfmDopzatratiEdit.h"
#include "UfmIziskRaschetSelect.h"
#include "UfmKoefficent.h"
#include "UfmKomandir.h"
#include "UfmRaschetIziskOtcheti.h"
#include "UfmTransportCalc.h"
#include "UfrDopzatRaschet.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <tuple>

// Set by the constructor and cleared by the destructor. SetModifyState and RefreshDopzat take no
// window argument and find the dialog through this pointer; while it is null they do nothing.
TfmDopZatrati *fmDopZatrati = nullptr;

namespace {

enum TDopColumn { dopColVar = 0, dopColName, dopColValue };
// The first column of a row keeps the line's index in the working list under this role. An index
// goes stale once the list is reordered or shortened, so such a change has to be followed by
// LoadDopZat.
constexpr int RoleLine = Qt::UserRole;

const QString kBusinessTrip = QStringLiteral("BUSINESS_TRIP");
const QString kDogKoef = QStringLiteral("ДК");

// The business-trip line is stored under "BUSINESS_TRIP", or "КОМ" where
// the names of the Russian catalogue are kept.
bool IsBusinessTrip(const QString &var)
{
    return var == kBusinessTrip || var == QStringLiteral("КОМ") || var == DzName(kBusinessTrip);
}

// Scans by IsBusinessTrip because the line may be stored under more than one name. The first match
// wins; -1 means that the list has no such line.
int BusinessTripIndex(const TCollDopZatrati &list)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (IsBusinessTrip(list.GetItem(i)->NameVar()))
            return i;
    return -1;
}

// The variables of the old-style and the new-style survey calculations.
const QStringList &ListOldVars()
{
    // One calculation line with a name from here makes SetVisibleRaschet offer the old-style menu
    // entries and hide the new selection. SetCheckBoxs also uses the list to decide which
    // calculations can be opened for editing.
    static const QStringList vars{
        QStringLiteral("INTERNAL_TRANSPORT.ГЛ"), QStringLiteral("EXTERNAL_TRANSPORT.ГЛ"),
        QStringLiteral("ORG_IZSK.ГЛ"),           QStringLiteral("LIQUIDAT_IZSK.ГЛ"),
        QStringLiteral("METROLOG.ГЛ"),           QStringLiteral("INTERNAL_TRANSPORT.ГД"),
        QStringLiteral("EXTERNAL_TRANSPORT.ГД"), QStringLiteral("ORG_IZSK.ГД"),
        QStringLiteral("LIQUIDAT_IZSK.ГД"),      QStringLiteral("METROLOG.ГД"),
        QStringLiteral("ГЕОЛОТЧЕТ"),             QStringLiteral("ГЕОДЕЗОТЧЕТ"),
    };
    return vars;
}
const QStringList &ListNewVars()
{
    // None of these names occurs in the old list. SetCheckBoxs enables the coefficient command
    // just for calculation lines named here.
    static const QStringList vars{QStringLiteral("INTERNAL_TRANSPORT1"), QStringLiteral("EXTERNAL_TRANSPORT1"),
                                  QStringLiteral("ORGANIZ_LIQUIDAT1"), QStringLiteral("METROLOG1")};
    return vars;
}

// Colours of the grid (the platform's blue-green-red values $FFE9FF and
// $D7EBFF).
const QColor kColorLevel100(0xFF, 0xE9, 0xFF);
// The bytes are swapped against the platform value: $D7EBFF is blue D7, green EB, red FF, while
// QColor takes red first, hence FF, EB, D7.
const QColor kColorLevel1000(0xFF, 0xEB, 0xD7);

// Gives the starting state shared by the lines for risk, inflation and the contract coefficient.
// The line belongs to the caller and is in no list yet, so flags can still be changed before it is
// inserted.
std::unique_ptr<TDopZatrati> StandardLine(const QString &var, const QString &nameRu, const QString &nameUa)
{
    auto line = std::make_unique<TDopZatrati>();
    line->SetNameVar(var);
    line->Name[0] = nameRu;
    line->Name[1] = nameUa;
    line->fl_Autosum = true;
    line->IsCalc = true;
    line->IsLocSmt = false;
    line->IsPrint = true;
    line->AlignLeft = false;
    line->AlignRight = true;
    return line;
}

} // namespace

// A mode other than dzmProject is treated as the estimate mode. In project mode the estimate
// pointer is dropped, so a null FCurSmt later means "no estimate" whatever the caller passed.
TfmDopZatrati::TfmDopZatrati(QWidget *owner, int cMode, TCollSmetaDocument *proj, TSmetaDocument *smt,
                             const QString &)
    : QDialog(owner), FCurProj(proj), FCurSmt(cMode == dzmProject ? nullptr : smt),
      FMode(cMode == dzmProject ? dzmProject : dzmEstimate)
{
    setObjectName(QStringLiteral("fmDopZatrati"));
    // Serves as the source when the document has no list yet, so the working object can be built
    // without a null case.
    const TCollDopZatrati empty;
    const TCollDopZatrati *source = &empty;
    if (FMode == dzmProject && FCurProj && FCurProj->DopZat)
        source = FCurProj->DopZat.get();
    else if (FMode == dzmEstimate && FCurSmt && FCurSmt->Rasch)
        source = FCurSmt->Rasch.get();
    FWork = std::make_unique<TDopZatratiWork>(FMode, *source, TypeSmeta());
    // A replaceable member, so the template commands do not depend on the file dialog itself. Qt
    // returns a null string when the user cancels, which the callers recognise by isEmpty.
    AskTemplateFile = [this](bool save) {
        const QString folder = CurUser().FolderShabloniDopZat;
        const QString filter = Tr(QStringLiteral("Шаблон дополнительных затрат (*.tmpl))")) +
                               QStringLiteral(";;") + Tr(QStringLiteral("Все форматы (*.*)"));
        return save ? QFileDialog::getSaveFileName(this, QString(), folder, filter)
                    : QFileDialog::getOpenFileName(this, QString(), folder, filter);
    };
    BuildLayout();
    if (FMode == dzmProject) {
        if (FCurProj && FCurProj->Nalogs)
            FOrigNalogIdx = FCurNalogIdx = FCurProj->Nalogs->GetCurrentIndex();
        setWindowTitle(Tr(QStringLiteral("Начисления в проекте")));
        // When CheckNewVersion returns true the window opens already modified: Apply is enabled
        // and closing asks about saving, although the user has typed nothing.
        FWork->Modify = FWork->List().CheckNewVersion();
    } else {
        setWindowTitle(Tr(QStringLiteral("Начисления по смете")));
        chLocSmt->setVisible(false);
        pnNalog->setVisible(false);
        pnKind->setVisible(false);
    }
    // Set before the frame is initialised, because both callbacks given to it below look the
    // window up through this pointer.
    fmDopZatrati = this;

    // What showing does: the calculation frame and the lists.
    TfrDopzatRaschet::TOptions options;
    options.RefreshMain = [] { RefreshDopzat(); };
    options.ModifyMain = [] { SetModifyState(); };
    options.Lang = Lang();
    options.ShowValues = true;
    options.ShowCantEdit = true;
    options.ShowCantShow = false;
    options.ShowV2 = true;
    frRaschet->Init(nullptr, options);
    for (const QString &kind : ArrKindDZ[Lang()])
        cbKind->addItem(kind);
    // Comes last, as it ends in ShowDetails, which hands a line to frRaschet and checks KindDZ
    // against the number of entries in cbKind. Both must be ready by then.
    LoadDopZat();
}

TfmDopZatrati::~TfmDopZatrati()
{
    // A window opened later may have taken the pointer over; then it is not this window's to
    // clear.
    if (fmDopZatrati == this)
        fmDopZatrati = nullptr;
}

// The result indexes Name and ArrKindDZ, so it is kept to 0 or 1: a LangPrn other than 1, or no
// project, gives 0.
int TfmDopZatrati::Lang() const
{
    return FCurProj && FCurProj->LangPrn == 1 ? 1 : 0;
}

// -1 stands for "no estimate", which is the regular case in project mode.
int TfmDopZatrati::TypeSmeta() const
{
    return FCurSmt ? FCurSmt->TypeSmeta : -1;
}

// The cast also fails for a null estimate. The kind is then left untouched, so callers set their
// variable to -1 beforehand instead of reading it uninitialised.
bool TfmDopZatrati::IsEstimateByRates(int *kind) const
{
    const auto *base = dynamic_cast<const TSmetaDocumentBase *>(FCurSmt);
    if (base && kind)
        *kind = base->GetSmetaKind();
    return base != nullptr;
}

// The tax variable names come from the project's own variants, or from the global collection when
// the project has none. The business-trip dialog and SetNalog receive them.
QString TfmDopZatrati::NalogNames() const
{
    return FCurProj && FCurProj->Nalogs ? FCurProj->Nalogs->dzNameVarText() : NalogsGlobRef().dzNameVarText();
}

// The dialog becomes the parent, so the action is deleted with it and can be found by its object
// name. The inner lambda drops the checked flag that triggered passes, which lets plain handlers
// be used.
QAction *TfmDopZatrati::AddAction(const char *name, const QString &caption, const std::function<void()> &run)
{
    auto *action = new QAction(Tr(caption), this);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, [run] { run(); });
    return action;
}

// Object names set here are a contract: SetVisibleRaschet, ShowDetails, SetCheckBoxs and the
// alignment handler find actions by them. The last three use the result without a null check, so
// renaming an action means changing its lookups too.
void TfmDopZatrati::BuildLayout()
{
    setMinimumSize(560, 450);
    resize(900, 640);
    auto *root = new QVBoxLayout(this);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbDopZat"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnAddRaschet = new QToolButton(bar);
    btnAddRaschet->setObjectName(QStringLiteral("btnAddRaschet"));
    btnAddRaschet->setText(Tr(QStringLiteral("Добавить расчет")));
    btnAddRaschet->setPopupMode(QToolButton::InstantPopup);
    pmAddRaschet = new QMenu(btnAddRaschet);
    pmAddRaschet->setObjectName(QStringLiteral("pmAddRaschet"));
    btnAddRaschet->setMenu(pmAddRaschet);
    bar->addWidget(btnAddRaschet);
    QAction *actAdd = AddAction("actAdd", QStringLiteral("Добавить"), [this] { AddClick(); });
    QAction *actEdit = AddAction("actEdit", QStringLiteral("Редактировать"), [this] { EditClick(); });
    QAction *actDel = AddAction("actDel", QStringLiteral("Удалить"), [this] { DelClick(); });
    QAction *actKoefSel = AddAction("actKoefSel", QStringLiteral("Коэффициенты"), [this] { KoefSelClick(); });
    QAction *actPrint = AddAction("actPrintRaschet", QStringLiteral("Печать расчета"), [this] { PrintRaschetClick(); });
    // Without the report window the calculation has nowhere to print.
    if (!EditorSeam().PrintRaschet) {
        actPrint->setEnabled(false);
        actPrint->setToolTip(Tr(QStringLiteral("Печать расчета еще не входит в программу")));
    }
    for (QAction *a : {actAdd, actEdit, actDel, actKoefSel,
                       AddAction("actClear", QStringLiteral("Удалить затраты"), [this] { ClearClick(); }), actPrint})
        bar->addAction(a);
    // The templates, the order and the look of a line: a second row, so
    // that every command shows at the window's usual width.
    root->addWidget(bar);
    bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbDopZatLine"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : {AddAction("actLoad", QStringLiteral("Загрузить шаблон"), [this] { LoadTemplateClick(); }),
                       AddAction("actSave", QStringLiteral("Сохранить в шаблон"), [this] { SaveTemplateClick(); }),
                       AddAction("actDown", QStringLiteral("Переместить вниз"), [this] { MoveClick(false); }),
                       AddAction("actUp", QStringLiteral("Переместить вверх"), [this] { MoveClick(true); })})
        bar->addAction(a);
    bar->addSeparator();
    // One handler serves the three toggles, so it copies all their states into the line, whichever
    // was clicked. They affect just the look of the row, so it is repainted without a
    // recalculation or a reload.
    auto alignChanged = [this] {
        TDopZatrati *line = CurDz();
        if (FMuted || !line)
            return;
        line->AlignLeft = findChild<QAction *>(QStringLiteral("actAlignLeft"))->isChecked();
        line->AlignRight = findChild<QAction *>(QStringLiteral("actAlignRight"))->isChecked();
        line->FormatBold = findChild<QAction *>(QStringLiteral("actBold"))->isChecked();
        FWork->Modify = true;
        PaintRow(dxDopZat->currentItem(), *line);
        RefreshState();
    };
    // The toggles show a mark of their own; the caption is their hint.
    for (auto [name, caption, mark] :
         {std::tuple{"actAlignLeft", QStringLiteral("Выровнять по левому краю"), QStringLiteral("⇤")},
          std::tuple{"actAlignRight", QStringLiteral("Выровнять по правому краю"), QStringLiteral("⇥")},
          std::tuple{"actBold", QStringLiteral("Жирный шрифт"), QStringLiteral("Ж")}}) {
        QAction *toggle = AddAction(name, caption, alignChanged);
        toggle->setCheckable(true);
        toggle->setIconText(mark);
        toggle->setToolTip(Tr(caption));
        bar->addAction(toggle);
    }
    root->addWidget(bar);

    pnNalog = new QWidget(this);
    auto *nl = new QHBoxLayout(pnNalog);
    nl->setContentsMargins(0, 0, 0, 0);
    cbNalog = new QComboBox(pnNalog);
    cbNalog->setObjectName(QStringLiteral("cbNalog"));
    nl->addWidget(new QLabel(Tr(QStringLiteral("Система налогообложения")), pnNalog));
    nl->addWidget(cbNalog, 1);
    // Qt emits activated when the user picks an entry, not when code sets the index, so refilling
    // the box does not by itself switch the tax system.
    connect(cbNalog, &QComboBox::activated, this, [this](int index) { NalogChosen(index); });
    root->addWidget(pnNalog);
    pnKind = new QWidget(this);
    auto *kl = new QHBoxLayout(pnKind);
    kl->setContentsMargins(0, 0, 0, 0);
    cbKind = new QComboBox(pnKind);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    kl->addWidget(new QLabel(Tr(QStringLiteral("Тип затраты")), pnKind));
    kl->addWidget(cbKind, 1);
    // The entry's position is stored as KindDZ, so the order of the texts in ArrKindDZ is part of
    // the data: reordering them would change the meaning of stored lines.
    connect(cbKind, &QComboBox::activated, this, [this](int index) {
        if (TDopZatrati *line = CurDz(); line && !FMuted) {
            line->KindDZ = index;
            FWork->Modify = true;
            PaintRow(dxDopZat->currentItem(), *line);
            RefreshState();
        }
    });
    root->addWidget(pnKind);

    auto *split = new QSplitter(Qt::Vertical, this);
    auto *top = new QWidget(split);
    auto *tl = new QVBoxLayout(top);
    tl->setContentsMargins(0, 0, 0, 0);
    dxDopZat = new QTreeWidget(top);
    dxDopZat->setObjectName(QStringLiteral("dxDopZat"));
    dxDopZat->setRootIsDecorated(false);
    dxDopZat->setColumnCount(3);
    dxDopZat->setHeaderLabels(
        {Tr(QStringLiteral("Шифр")), Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Значение"))});
    dxDopZat->header()->setSectionResizeMode(dopColName, QHeaderView::Stretch);
    dxDopZat->setColumnWidth(dopColVar, 170);
    dxDopZat->setColumnWidth(dopColValue, 130);
    dxDopZat->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    dxDopZat->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *addLine = AddAction("miAddLine", QStringLiteral("Добавить затрату"), [this] { AddClick(); });
    auto *delLine = AddAction("miDelLine", QStringLiteral("Удалить затрату"), [this] { DelClick(); });
    for (QAction *a : {addLine, actEdit, delLine, actKoefSel, actPrint})
        dxDopZat->addAction(a);
    // While LoadDopZat clears and refills the tree, the current row changes in passing. Those
    // signals are skipped, and LoadDopZat shows the details once at the end.
    connect(dxDopZat, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FMuted)
            ShowDetails();
    });
    // Rows are editable as a whole, but just the name column is taken over. The text goes into the
    // name of the current language; the other language keeps its own.
    connect(dxDopZat, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *row, int column) {
        if (FMuted || column != dopColName)
            return;
        if (TDopZatrati *line = FWork->List().GetItem(row->data(dopColVar, RoleLine).toInt())) {
            line->Name[Lang()] = row->text(dopColName);
            FWork->Modify = true;
            RefreshState();
        }
    });
    tl->addWidget(dxDopZat, 1);

    auto *checks = new QHBoxLayout;
    chLocSmt = new QCheckBox(Tr(QStringLiteral("Печатать в смете")), top);
    chLocSmt->setObjectName(QStringLiteral("chLocSmt"));
    chExclude = new QCheckBox(Tr(QStringLiteral("Исключить")), top);
    chExclude->setObjectName(QStringLiteral("chExclude"));
    chPrintFormula = new QCheckBox(Tr(QStringLiteral("Печатать формулу")), top);
    chPrintFormula->setObjectName(QStringLiteral("chPrintFormula"));
    cbRound = new QComboBox(top);
    cbRound->setObjectName(QStringLiteral("cbRound"));
    // This entry sits at index 0 and the digits 0 to 4 follow, so the index of a digit count is
    // the count plus one. SetCheckBoxs relies on this layout.
    cbRound->addItem(Tr(QStringLiteral("по проекту")), DigCountOfList);
    for (int i = 0; i <= 4; ++i)
        cbRound->addItem(QString::number(i), i);
    checks->addWidget(chLocSmt);
    checks->addWidget(chExclude);
    checks->addWidget(chPrintFormula);
    checks->addStretch(1);
    checks->addWidget(new QLabel(Tr(QStringLiteral("Округление")), top));
    checks->addWidget(cbRound);
    tl->addLayout(checks);
    // The box is the inverse of IsCalc. Unlike activated, toggled is also emitted when code calls
    // setChecked, so without the FMuted test merely selecting another row could mark the list as
    // modified. Excluding a line can alter other values, hence the full reload.
    connect(chExclude, &QCheckBox::toggled, this, [this](bool on) {
        TDopZatrati *line = CurDz();
        if (FMuted || !line)
            return;
        line->IsCalc = !on;
        FWork->Modify = true;
        Calc();
        LoadDopZat(line->NameVar());
    });
    connect(chLocSmt, &QCheckBox::toggled, this, [this](bool on) {
        if (TDopZatrati *line = CurDz(); line && !FMuted) {
            line->IsLocSmt = on;
            FWork->Modify = true;
            RefreshState();
        }
    });
    connect(chPrintFormula, &QCheckBox::toggled, this, [this](bool on) {
        if (TDopZatrati *line = CurDz(); line && !FMuted) {
            line->IsPrint = on;
            FWork->Modify = true;
            RefreshState();
        }
    });
    connect(cbRound, &QComboBox::activated, this, [this](int index) {
        TDopZatrati *line = CurDz();
        if (FMuted || !line)
            return;
        // toInt returns 0 on failure, which would pass for a real choice of no decimals. The flag
        // tells the two apart.
        bool whole = false;
        const int value = cbRound->itemData(index).toInt(&whole);
        if (!whole) {
            Error(Tr(QStringLiteral("Ошибка при установке значения округления начисления")));
            return;
        }
        line->SetDigCount(uint8_t(value));
        FWork->Modify = true;
        LoadDopZat(line->NameVar());
    });

    pcDetail = new QStackedWidget(split);
    pcDetail->setObjectName(QStringLiteral("pcDetail"));
    meFormula = new QTextEdit(pcDetail);
    meFormula->setObjectName(QStringLiteral("meFormula"));
    meFormula->setReadOnly(true);
    frRaschet = new TfrDopzatRaschet(pcDetail);
    pcDetail->addWidget(meFormula);
    pcDetail->addWidget(frRaschet);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    root->addWidget(split, 1);

    const TApplyCancel buttons = AddApplyCancel(this, root, [this] { ApplyClick(); }, true);
    btnApply = buttons.Apply;
    btnCancel = buttons.Cancel;
    BuildAddMenu();
}

// Project mode gets the business trip alone. For an estimate every entry is created once, and
// SetVisibleRaschet later hides those that do not suit the estimate, looking them up by the names
// given here.
void TfmDopZatrati::BuildAddMenu()
{
    auto item = [this](const char *name, const QString &caption, const std::function<void()> &run) {
        pmAddRaschet->addAction(AddAction(name, caption, run));
    };
    if (FMode == dzmProject) {
        item("miKomandir", QStringLiteral("Командировочные расходы"), [this] { AddKomandir(); });
        return;
    }
    item("miRisk", QStringLiteral("Средства на покрытие рисков"), [this] { AddRisk(); });
    item("miKomandir", QStringLiteral("Командировочные расходы"), [this] { AddKomandir(); });
    item("miInflation", QStringLiteral("Инфляция"), [this] { AddInflation(); });
    item("miDogKoef", QStringLiteral("Договорной коэффициент"), [this] { AddDogKoef(); });
    item("miTranspInGeol", QStringLiteral("Расходы по внутреннему траспорту (геология)"),
         [this] { AddTransport(false, viEngGeol); });
    item("miTranspInGeod", QStringLiteral("Расходы по внутреннему траспорту (геодезия)"),
         [this] { AddTransport(false, viEngGeodez); });
    pmAddRaschet->addSeparator();
    // Two entries can share this caption because SetVisibleRaschet shows at most one of them: the
    // geology entry needs kind 1, the geodesy entry kind 2.
    const QString metrolog =
        QStringLiteral("Метрологическое обеспечение и дополнительные амортизационные отчисления");
    item("miMetrologGeod", metrolog, [this] { AddMetrolog(viEngGeodez); });
    item("miMetrologGeol", metrolog, [this] { AddMetrolog(viEngGeol); });
    item("miTranspOutGeol", QStringLiteral("Расходы по внешнему траспорту - геология"),
         [this] { AddTransport(true, viEngGeol); });
    item("miTranspOutGeod", QStringLiteral("Расходы по внешнему траспорту - геодезия"),
         [this] { AddTransport(true, viEngGeodez); });
    item("miGeolOtchet", QStringLiteral("Инженерно-геологические расчеты"), [this] { AddOtchet(true); });
    item("miGeodOtchet", QStringLiteral("Составление програм инженерно-геодезических изсканий"),
         [this] { AddOtchet(false); });
    pmAddRaschet->addSeparator();
    item("miSelectIzisk", QStringLiteral("Выбрать расчеты по изыскательским работам"),
         [this] { SelectIziskRaschet(); });
}

// Runs on each reload, since the lines present decide what is offered. Take an estimate by rates
// of kind 1 and TypeSmeta 0: with a METROLOG.ГЛ calculation in the list, the selection dialog is
// hidden and four geology entries appear. Without an old-style calculation it is the other way
// round.
void TfmDopZatrati::SetVisibleRaschet()
{
    if (FMode != dzmEstimate || !FCurSmt)
        return;
    const TCollDopZatrati &list = FWork->List();
    bool oldExist = false;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TDopZatrati *d = list.GetItem(i);
        // The name alone is not enough: a line with TypeZ 0 is a plain formula line and does not
        // count as an old-style calculation.
        if (d->TypeZ != 0 && ListOldVars().contains(d->NameVar()))
            oldExist = true;
    }
    int kind = -1;
    const bool byRates = IsEstimateByRates(&kind);
    auto show = [this](const char *name, bool visible) {
        if (auto *a = findChild<QAction *>(QLatin1String(name)))
            a->setVisible(visible);
    };
    show("miSelectIzisk", byRates && (kind == 1 || kind == 2) && !oldExist);
    const bool old = oldExist && byRates && TypeSmeta() == 0;
    const bool geol = old && kind == 1;
    const bool geod = old && kind == 2;
    for (const char *name : {"miTranspInGeol", "miTranspOutGeol", "miGeolOtchet", "miMetrologGeol"})
        show(name, geol);
    for (const char *name : {"miTranspInGeod", "miTranspOutGeod", "miGeodOtchet", "miMetrologGeod"})
        show(name, geod);
}

// Entries are added in the order of the project's tax variants, so an index in the box is also the
// variant's index. NalogChosen and ApplyClick use it that way.
void TfmDopZatrati::FillNalogList()
{
    if (FMode != dzmProject)
        return;
    FMuted = true;
    cbNalog->clear();
    if (FCurProj && FCurProj->Nalogs)
        for (int i = 0; i < FCurProj->Nalogs->GetCount(); ++i)
            cbNalog->addItem(TCollNalog::GetNameByType(FCurProj->Nalogs->GetItem(i)->TypeNalog, Lang()));
    cbNalog->setCurrentIndex(FCurNalogIdx);
    FMuted = false;
}

// Works on the working list in place, so results show up before anything is applied to the
// document. Exceptions pass through; LoadDopZat and Refresh each turn them into a message in their
// own way.
void TfmDopZatrati::Calc()
{
    CalcDopZatrati(FMode, FCurProj, FCurSmt, &FWork->List());
}

// Replaces whatever the calculation threw by one translated text. The exception is meant for
// RefreshDopzat, which shows it.
void TfmDopZatrati::Refresh()
{
    try {
        Calc();
    } catch (const std::exception &) {
        throw EPIRExceptions(Tr(QStringLiteral("Ошибка. Нет процедуры пересчета дополнительных затрат!")));
    }
}

// The one way to bring the tree in line with the list. Call it after changes to the set, order or
// values of lines. The variable to focus is passed by name because rows are created anew; with
// duplicates the first match is focused, and with no match the first row.
void TfmDopZatrati::LoadDopZat(const QString &focusVar)
{
    SetVisibleRaschet();
    FillNalogList();
    TCollDopZatrati &list = FWork->List();
    // Sorting has to precede the row loop, because each row stores its line's position. An
    // estimate that is not by rates, or is of kind 3 and above, keeps the order it has.
    int kind = -1;
    if (IsEstimateByRates(&kind) && kind < 3)
        list.SortByLevel2();
    FWork->KeepTotalLine();
    // A failed calculation is reported but does not stop the reload, so the user still sees the
    // lines and can correct the faulty one.
    try {
        Calc();
    } catch (const std::exception &e) {
        Error(QString::fromUtf8(e.what()));
    }
    // Filling the cells emits itemChanged, which would write names back and set Modify, and
    // clearing the tree emits currentItemChanged while rows are disappearing.
    FMuted = true;
    dxDopZat->clear();
    QTreeWidgetItem *focus = nullptr;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TDopZatrati &d = *list.GetItem(i);
        auto *row = new QTreeWidgetItem(dxDopZat);
        row->setData(dopColVar, RoleLine, i);
        row->setText(dopColVar, d.NameVar());
        row->setText(dopColName, d.GetNameByLang(Lang()));
        row->setText(dopColValue, FormatFloat(GetRoundString(d.GetDigCount(), true), d.Value));
        row->setTextAlignment(dopColValue, Qt::AlignRight | Qt::AlignVCenter);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        PaintRow(row, d);
        if (!focus && !focusVar.isEmpty() && d.NameVar() == focusVar)
            focus = row;
    }
    if (!focus)
        focus = dxDopZat->topLevelItem(0);
    // For an empty list the focus is null here. The tree then has no current row, CurDz returns
    // null and ShowDetails copes with that.
    dxDopZat->setCurrentItem(focus);
    FMuted = false;
    ShowDetails();
}

// The background set from KindDZ covers the whole row first, and the level colour then replaces it
// in the code column alone. In the opposite order the level colour would be lost. A null row is
// accepted, since callers pass the tree's current item.
void TfmDopZatrati::PaintRow(QTreeWidgetItem *row, const TDopZatrati &d)
{
    if (!row)
        return;
    const QBrush base = d.KindDZ != 0 ? QBrush(palette().color(QPalette::ToolTipBase)) : QBrush();
    for (int c = dopColVar; c <= dopColValue; ++c)
        row->setBackground(c, base);
    // Level 100 to 499 gets one colour, 1000 and above the other: 150 takes the first, 1200 the
    // second, while 99, 500 and 999 keep the background of the row.
    if (d.Level >= 100 && d.Level <= 499)
        row->setBackground(dopColVar, kColorLevel100);
    else if (d.Level >= 1000)
        row->setBackground(dopColVar, kColorLevel1000);
    QFont font = dxDopZat->font();
    font.setBold(d.FormatBold);
    row->setFont(dopColName, font);
    // Left wins when both flags are set, and is also the result when neither is. Right alignment
    // needs AlignRight alone.
    row->setTextAlignment(dopColName, Qt::AlignVCenter | (d.AlignRight && !d.AlignLeft ? Qt::AlignRight : Qt::AlignLeft));
    // An excluded line is drawn in the disabled text colour but stays selectable, so that it can
    // be included again.
    row->setForeground(dopColName, d.IsCalc ? QBrush() : QBrush(palette().color(QPalette::Disabled, QPalette::Text)));
}

// Goes from the selected row through its stored index to the line. The result is null without a
// selection. The line belongs to the working list, so handlers note its name before they replace
// or delete lines and do not use the pointer afterwards.
TDopZatrati *TfmDopZatrati::CurDz() const
{
    const QTreeWidgetItem *row = dxDopZat ? dxDopZat->currentItem() : nullptr;
    return row ? FWork->List().GetItem(row->data(dopColVar, RoleLine).toInt()) : nullptr;
}

// Shows the selected line in one of two pages: a calculation (TypeZ not 0) in the frame with its
// grid, a plain line as read-only formula text. It then refreshes the check boxes and commands,
// also when no line is selected.
void TfmDopZatrati::ShowDetails()
{
    meFormula->clear();
    TDopZatrati *line = CurDz();
    // Lines of level 101 to 499 and 501 to 1000 keep their place, so both move commands are
    // disabled. Level 100, 500 or 1001 can be moved.
    const bool fixedLevel = line && ((line->Level >= 101 && line->Level <= 499) ||
                                     (line->Level >= 501 && line->Level <= 1000));
    findChild<QAction *>(QStringLiteral("actUp"))->setEnabled(!fixedLevel);
    findChild<QAction *>(QStringLiteral("actDown"))->setEnabled(!fixedLevel);
    if (line && line->TypeZ != 0) {
        pcDetail->setCurrentWidget(frRaschet);
        frRaschet->SetDopzat(line);
    } else {
        pcDetail->setCurrentWidget(meFormula);
        frRaschet->ClearGrid();
        if (line) {
            FMuted = true;
            // A stored kind outside the entries is displayed as the first one; the line itself
            // keeps its value until the user picks an entry.
            cbKind->setCurrentIndex(line->KindDZ >= 0 && line->KindDZ < cbKind->count() ? line->KindDZ : 0);
            FMuted = false;
            const QColor text = palette().color(QPalette::WindowText);
            // Splitting removes the semicolons, so each statement gets its own back. "A = B; C =
            // D;" gives "A = B;" and "C = D;", while the empty rest after the last semicolon
            // becomes a lone ";" and is skipped.
            for (const QString &statement : line->GetFormulaEx().split(QChar(';'))) {
                const QString shown = (statement + QChar(';')).trimmed();
                if (shown == QStringLiteral(";"))
                    continue;
                meFormula->setTextColor(IsCommentLine(shown) ? QColor(Qt::darkGreen) : text);
                meFormula->append(shown);
            }
        }
    }
    SetCheckBoxs(line);
    RefreshState();
}

// Copies the line's flags into the widgets and decides which commands suit it. The boxes emit
// toggled when set from here, so the whole method runs muted. A null line clears the boxes and
// disables the print, coefficient and edit commands.
void TfmDopZatrati::SetCheckBoxs(TDopZatrati *line)
{
    FMuted = true;
    chExclude->setChecked(line && !line->IsCalc);
    chLocSmt->setChecked(line && line->IsLocSmt);
    chPrintFormula->setChecked(line && line->IsPrint);
    findChild<QAction *>(QStringLiteral("actAlignLeft"))->setChecked(line && line->AlignLeft);
    findChild<QAction *>(QStringLiteral("actAlignRight"))->setChecked(line && line->AlignRight);
    findChild<QAction *>(QStringLiteral("actBold"))->setChecked(line && line->FormatBold);
    const bool raschet = line && line->TypeZ != 0;
    // Printing needs both a calculation line and a registered report function, and is decided
    // again for each selected line.
    findChild<QAction *>(QStringLiteral("actPrintRaschet"))->setEnabled(raschet && EditorSeam().PrintRaschet);
    // Index 0 is "as in the project". Otherwise 2 digits give index 3, and 7 digits are cut to 4
    // and give index 5, the last entry. The line's own digit count is not changed by this.
    if (line)
        cbRound->setCurrentIndex(line->GetIsDigCountProj() ? 0 : std::min<int>(line->FDigCount, 4) + 1);
    // The test of the name may use the line without a null check, because raschet is true just for
    // a line that exists.
    findChild<QAction *>(QStringLiteral("actKoefSel"))
        ->setEnabled(raschet && ListNewVars().contains(line->NameVar()));
    // Plain lines, old-style calculations and the business trip can be opened for editing. The
    // contract coefficient is ruled out by name, whatever its type.
    bool edit = false;
    if (line && line->NameVar() != kDogKoef)
        edit = line->TypeZ == 0 || ListOldVars().contains(line->NameVar()) || IsBusinessTrip(line->NameVar());
    findChild<QAction *>(QStringLiteral("actEdit"))->setEnabled(edit);
    FMuted = false;
}

// Apply follows the Modify flag, so a handler that sets the flag without reloading the list has to
// call this itself.
void TfmDopZatrati::RefreshState()
{
    const bool rows = dxDopZat->topLevelItemCount() > 0;
    chLocSmt->setEnabled(rows);
    chExclude->setEnabled(rows);
    chPrintFormula->setEnabled(rows);
    btnApply->setEnabled(FWork->Modify);
}

// Any answer other than Yes counts as a refusal, including a closed message box.
bool TfmDopZatrati::Ask(const QString &text)
{
    return QVMessageBox(text, ProgramName, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TfmDopZatrati::Info(const QString &text)
{
    QVMessageBox(text, ProgramName, MB_OK | MB_ICONINFORMATION);
}

void TfmDopZatrati::Error(const QString &text)
{
    QVMessageBox(text, ProgramName, MB_OK | MB_ICONERROR);
}

// The shared last step of the calculation dialogs: adopt the edited list, mark it modified,
// reload. The line to focus is given by name, because pointers into the previous content must not
// be used after Assign.
void TfmDopZatrati::TakeList(const TCollDopZatrati &list, const QString &focusVar)
{
    FWork->List().Assign(list);
    FWork->Modify = true;
    LoadDopZat(focusVar);
}

// --- Adding and editing.

void TfmDopZatrati::AddClick()
{
    TfmDopzatratiEdit dialog(this, oAdd, FWork->List(), QString());
    dialog.exec();
    if (!dialog.Apply())
        return;
    auto line = std::make_unique<TDopZatrati>();
    // The result is copied, since the dialog still holds its own line and goes away at the end of
    // this method.
    line->Assign(*dialog.DopZat());
    // Read before the line is moved into the list; afterwards the local pointer is null.
    const QString var = line->NameVar();
    FWork->AddLine(std::move(line));
    LoadDopZat(var);
}

// Puts a prepared line into a copy of the list and opens the calculation dialog on that copy. The
// working list changes just when the dialog is accepted, so cancelling also undoes the insertion
// or the replacement made here.
void TfmDopZatrati::AddDopzatratiInCollDopzatrat(std::unique_ptr<TDopZatrati> line, const QString &caption)
{
    TCollDopZatrati local;
    local.Assign(FWork->List());
    const QString var = line->NameVar();
    if (TDopZatrati *own = local.GetItem(local.GetIndexByNameVar(var))) {
        if (!Ask(Tr(QStringLiteral("Расчет")) + QChar(' ') + line->GetNameByLang(Lang()) + QChar(' ') +
                 Tr(QStringLiteral("уже существут в начислениях.")) + QChar('\n') +
                 Tr(QStringLiteral("Вы хотите заменить текущий расчет новым?"))))
            return;
        // The user chose the new calculation: it takes the old one's place.
        own->Assign(*line);
    } else {
        // The new line goes to the index of the result line, or else of the tax lines, or else to
        // 0. TypeSmeta 3 skips this search and passes -1 to Insert. In project mode TypeSmeta() is
        // -1, so the search applies there too.
        int place = -1;
        if (TypeSmeta() != 3) {
            place = local.GetIndexByNameVar(dzResultLineVar);
            if (place < 0)
                place = local.GetNalogIndex();
            if (place < 0)
                place = 0;
        }
        local.Insert(place, std::move(line));
    }
    if (FMode == dzmProject)
        local.AddItogo(QString(), QString());
    // A count of one means that the new line stands alone. A total line is added unless that
    // single line is already a total, under its present or its old name.
    if (local.GetCount() == 1 && !local.IsVarVsegoExist() && local.GetIndexByNameVar(dzTotalLineVarOld) < 0)
        local.AddVsego(DzTotalFirstNameRu, DzTotalFirstNameUa);
    // After a refusal the tree is still reloaded. If the variable was already in the working list
    // its row is focused, otherwise the first row.
    if (CreateDopZatratiOVOSDlg(this, local, var, caption))
        TakeList(local, var);
    else
        LoadDopZat(var);
}

void TfmDopZatrati::AddRisk()
{
    AddDopzatratiInCollDopzatrat(StandardLine(QStringLiteral("ПР"), QStringLiteral("Средства на покрытие рисков"),
                                              QStringLiteral("Кошти на покриття ризиків")),
                                 QStringLiteral("Средства на покрытие рисков"));
}

void TfmDopZatrati::AddInflation()
{
    AddDopzatratiInCollDopzatrat(
        StandardLine(QStringLiteral("ИНФЛЯЦИЯ"),
                     QStringLiteral("Средства на покрытие дополнительных затрат, связанных с инфляционными процессами"),
                     QStringLiteral("Кошти на покриття додаткових витрат, пов'язаних з інфляційними процесами")),
        QStringLiteral("Инфляция"));
}

void TfmDopZatrati::AddDogKoef()
{
    auto line = StandardLine(kDogKoef, QStringLiteral("Стоимость с учетом договорного (пользовательского) коэффициента"),
                             QStringLiteral("Вартість з урахуванням договірного (користувацького) коефіцієнту"));
    // Overrides the value set by StandardLine, as the formula below assigns ВСЕГО itself.
    line->fl_Autosum = false;
    line->TypeWizard = 2;
    line->FDefVal = 1;
    // With TOTAL_ESTIMATE at 1000 and the coefficient at its initial 0,1, ДК becomes 100 and ВСЕГО
    // then takes the same 100.
    line->SetFormula(QStringLiteral("ДК = TOTAL_ESTIMATE * К_ДК; ВСЕГО = ДК"));
    TItemParam &total = line->v1.AddNew(dzTotalLineVar, QStringLiteral("Стоимость работ, грн."),
                                        QStringLiteral("Вартість робіт, грн."), dzTotalVar);
    total.CanEdit = false;
    TItemParam &koef = line->v1.AddNew(QStringLiteral("К_ДК"), QStringLiteral("Договорной коэффициент"),
                                       QStringLiteral("Договірний коефіцієнт"), QStringLiteral("0,1"));
    // The coefficient is the input left open to the user; the total above it is marked as not
    // editable.
    koef.CanEdit = true;
    koef.IsDefVal = true;
    AddDopzatratiInCollDopzatrat(std::move(line), QStringLiteral("Договорной коэффициент"));
}

// The dialog works on a copy, and the index is read again after it to find the line to focus. A
// null line at that index just means that the first row is focused.
void TfmDopZatrati::AddKomandir()
{
    int index = BusinessTripIndex(FWork->List());
    TCollDopZatrati list;
    list.Assign(FWork->List());
    if (!fmKomandirDlg(this, list, 0, Lang(), kmAdd, index, FMode == dzmProject ? -1 : TypeSmeta(), NalogNames()))
        return;
    const TDopZatrati *line = list.GetItem(index);
    TakeList(list, line ? line->NameVar() : QString());
}

// An existing line is announced before the dialog opens, and a refusal ends the command there. The
// dialog starts from the working list and returns a complete list of its own, so cancelling it
// needs no clean-up.
void TfmDopZatrati::AddTransport(bool external, TVidIzisk group)
{
    const TTransportType type = external ? ttExternal : ttInternal;
    const QString var = TransportLineVar(type, group);
    if (FWork->List().GetIndexByNameVar(var) >= 0 &&
        !Ask(Tr(external ? QStringLiteral("Расчет расходов по внешнему транспорту уже существут в начислениях.")
                         : QStringLiteral("Расчет расходов по внутреннему транспорту уже существут в начислениях.")) +
             QChar('\n') + Tr(QStringLiteral("Вы хотите заменить текщий расчет новым?"))))
        return;
    TfmTransportCalc dialog(this, type, Lang(), FWork->List(), FCurSmt, group);
    dialog.exec();
    if (dialog.Apply())
        TakeList(dialog.CollDopZat(), var);
}

// Follows the same path as AddTransport: ask about an existing line, run the dialog, and adopt its
// list after Apply. The flag picks both the variable and the dialog's type, 1 for geology and 0
// for geodesy.
void TfmDopZatrati::AddOtchet(bool geolog)
{
    const QString var = OtchetLineVar(geolog ? otGeolog : otGeodez);
    if (FWork->List().GetIndexByNameVar(var) >= 0 &&
        !Ask(Tr(QStringLiteral("Выбранный расчет уже существут в начислениях.")) + QChar('\n') +
             Tr(QStringLiteral("Вы хотите заменить текщий расчет новым?"))))
        return;
    TfmRaschetIziskOtcheti dialog(this, geolog ? 1 : 0, Lang(), FWork->List(), FCurSmt);
    dialog.exec();
    if (dialog.Apply())
        TakeList(dialog.CollDopZat(), var);
}

// Needs no dialog: the line is filled by InitMetrologRaschet and added straight to the working
// list. A second line of the same group is refused, not offered as a replacement.
void TfmDopZatrati::AddMetrolog(TVidIzisk group)
{
    const QString var = QStringLiteral("METROLOG") + dzNameSufIzsk[group];
    if (FWork->List().GetIndexByNameVar(var) >= 0) {
        Info(Tr(QStringLiteral("Расчет по метрологическому обеспечению уже существут в начислениях.")));
        return;
    }
    auto line = std::make_unique<TDopZatrati>();
    InitMetrologRaschet(*line, group);
    FWork->List().Add(std::move(line));
    FWork->Modify = true;
    LoadDopZat(var);
}

// The dialog reads the working list and changes it just in UpdateRaschetList, after Apply. Several
// lines may be affected, so no variable is named for the focus and the first row is selected.
void TfmDopZatrati::SelectIziskRaschet()
{
    TfmIziskRaschetSelect dialog(this, Lang(), FWork->List());
    dialog.exec();
    if (!dialog.Apply())
        return;
    FWork->Modify = true;
    dialog.UpdateRaschetList(FWork->List());
    LoadDopZat();
}

// Chooses the editor by variable name: business trip, transport and reports have dialogs of their
// own, other lines get the general one. With full set, which Ctrl+F3 does, this choice is skipped
// and the general editor opens for any line.
void TfmDopZatrati::EditClick(bool full)
{
    TDopZatrati *line = CurDz();
    if (!line)
        return;
    const QString var = line->NameVar();
    // Kept because the general editor may rename the variable; the edited line is then found again
    // by position.
    const int index = FWork->List().GetIndexByObject(line);
    if (!full) {
        if (var == kDogKoef)
            return;
        if (IsBusinessTrip(var)) {
            int at = index;
            TCollDopZatrati list;
            list.Assign(FWork->List());
            // The sum comes from the estimate; in project mode there is none and 0 is passed.
            const double sumZP = FCurSmt ? FCurSmt->FSumZP : 0;
            if (fmKomandirDlg(this, list, sumZP, Lang(), kmEdit, at, FMode == dzmProject ? -1 : TypeSmeta(),
                              NalogNames())) {
                const TDopZatrati *edited = list.GetItem(at);
                TakeList(list, edited ? edited->NameVar() : var);
            }
            return;
        }
        // Tries the four names made of type and group. After a match the method returns even if
        // the dialog was cancelled, so the general editor does not open behind it.
        for (bool external : {false, true})
            for (TVidIzisk group : {viEngGeol, viEngGeodez})
                if (var == TransportLineVar(external ? ttExternal : ttInternal, group)) {
                    TfmTransportCalc dialog(this, external ? 1 : 0, Lang(), FWork->List(), FCurSmt, group);
                    dialog.exec();
                    if (dialog.Apply())
                        TakeList(dialog.CollDopZat(), var);
                    return;
                }
        if (var == QStringLiteral("METROLOG.ГЛ") || var == QStringLiteral("METROLOG.ГД")) {
            Info(Tr(QStringLiteral("Данный расчет не может редактироваться")));
            return;
        }
        for (bool geolog : {false, true})
            if (var == OtchetLineVar(geolog ? otGeolog : otGeodez)) {
                TfmRaschetIziskOtcheti dialog(this, geolog ? 1 : 0, Lang(), FWork->List(), FCurSmt);
                dialog.exec();
                if (dialog.Apply())
                    TakeList(dialog.CollDopZat(), var);
                return;
            }
    }
    TfmDopzatratiEdit dialog(this, oEdit, FWork->List(), var);
    dialog.exec();
    if (!dialog.Apply())
        return;
    // The line is located by the name it had before editing, as the edited copy may already carry
    // a new one.
    WriteBackDzLine(FWork->List(), var, *dialog.DopZat());
    FWork->Modify = true;
    const TDopZatrati *edited = FWork->List().GetItem(index);
    LoadDopZat(edited ? edited->NameVar() : QString());
}

void TfmDopZatrati::DelClick()
{
    TDopZatrati *line = CurDz();
    if (!line)
        return;
    const int index = FWork->List().GetIndexByObject(line);
    // CanDelete can refuse a line. The message then names the total variable and points to the
    // exclude option, which keeps the line in the list but out of the calculation.
    if (!FWork->CanDelete(index)) {
        Info(Tr(QStringLiteral("Переменную")) + QStringLiteral(" \"") + dzTotalLineVar + QStringLiteral("\" ") +
             Tr(QStringLiteral("удалить нельзя.")) + QChar('\n') +
             Tr(QStringLiteral("Чтобы не печатать данную переменную установите опицию")) + QStringLiteral(" \"") +
             Tr(QStringLiteral("Исключить")) + QChar('"'));
        return;
    }
    // The question shows the first name that is not empty: Name[0], then Name[1], then the
    // variable itself. The text is copied, so it does not depend on the line that is about to be
    // deleted.
    QString name = line->Name[0];
    if (name.isEmpty())
        name = line->Name[1];
    if (name.isEmpty())
        name = line->NameVar();
    if (!Ask(Tr(QStringLiteral("Удалить")) + QStringLiteral(" \"") + name + QChar('"')))
        return;
    FWork->DeleteLine(index);
    LoadDopZat();
}

void TfmDopZatrati::ClearClick()
{
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите удалить все затраты и расчеты?")), ProgramName,
                     MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    FWork->ClearAll();
    LoadDopZat();
}

void TfmDopZatrati::MoveClick(bool up)
{
    TDopZatrati *line = CurDz();
    if (!line)
        return;
    TCollDopZatrati &list = FWork->List();
    const int index = list.GetIndexByObject(line);
    // Stays -1 for the first row moved up or the last moved down. The focus then remains on the
    // old index, otherwise it follows the line to the position returned by the move.
    int moved = -1;
    if (up && index > 0)
        moved = list.MoveUp(index);
    else if (!up && index < list.GetCount() - 1)
        moved = list.MoveDown(index);
    FWork->Modify = true;
    const TDopZatrati *focus = list.GetItem(moved < 0 ? index : moved);
    LoadDopZat(focus ? focus->NameVar() : QString());
}

void TfmDopZatrati::KoefSelClick()
{
    TDopZatrati *line = CurDz();
    if (!line)
        return;
    const QString var = line->NameVar();
    // The dialog gets raw pointers to these two blocks, so they are owned here, outside the try
    // block, and outlive it.
    std::unique_ptr<TCollPopravka> popr = line->Koeff.GetPoprBlock();
    std::unique_ptr<TCollKoefficent> koef = line->Koeff.GetKoefBlock();
    const int typeProj = FCurProj ? FCurProj->get_TypeSmeta() : 0;
    try {
        TfmKoefficent window(this, 1, koef.get(), popr.get(), 30, line->Obosnov.ObosnovFull, vzNone, typeProj, 0, -1);
        window.SetLang(Lang());
        window.exec();
        if (!window.Apply)
            return;
        // Clearing first keeps the old coefficients from remaining beside the chosen ones. The
        // corrections are converted afterwards and so join the coefficients just copied.
        line->Koeff.Clear();
        line->Koeff.AssignCopy(window.CollKoef(), 0);
        line->Koeff.ConvertPoprInKoef(&window.CollPopr());
    } catch (const std::exception &e) {
        // On failure the method leaves without setting Modify and without a reload.
        Error(QString::fromUtf8(e.what()));
        return;
    }
    FWork->Modify = true;
    LoadDopZat(var);
}

// --- Templates, printing, taxes.

void TfmDopZatrati::SaveTemplateClick()
{
    // An empty path means that the user cancelled or that no file chooser is set; both end the
    // command silently.
    const QString file = AskTemplateFile ? AskTemplateFile(true) : QString();
    if (file.isEmpty())
        return;
    try {
        FWork->SaveTemplate(file);
    } catch (const std::exception &e) {
        Error(QString::fromUtf8(e.what()));
        return;
    }
    Info(Tr(FMode == dzmProject ? QStringLiteral("Шаблон дополнительных затрат успешно сохранен.")
                                : QStringLiteral("Шаблон начислений по смете успешно сохранен.")));
}

void TfmDopZatrati::LoadTemplateClick()
{
    const QString file = AskTemplateFile ? AskTemplateFile(false) : QString();
    if (file.isEmpty())
        return;
    try {
        FWork->LoadTemplate(file);
    } catch (const std::exception &e) {
        // After a failed load the tree is not rebuilt; the user sees the error text and the rows
        // as they were.
        Error(QString::fromUtf8(e.what()));
        return;
    }
    LoadDopZat();
}

void TfmDopZatrati::PrintRaschetClick()
{
    // Tests the line itself as well, so the call does nothing for a plain formula line even if the
    // action is triggered.
    if (TDopZatrati *line = CurDz(); line && line->TypeZ != 0)
        PrintDocDopzatratiOn(this, FCurProj, FCurSmt, line);
}

void TfmDopZatrati::NalogChosen(int index)
{
    if (FMuted || FMode != dzmProject || !FCurProj || !FCurProj->Nalogs)
        return;
    const TNalog *variant = FCurProj->Nalogs->GetItem(index);
    if (!variant)
        return;
    // Just remembered here. The project's current tax variant is changed by ApplyClick, so
    // cancelling the window leaves it as it was.
    FCurNalogIdx = index;
    // The built-in variant of that tax type holds the current tax lines;
    // a variant the program does not know keeps the project's own lines.
    const TCollNalog &glob = NalogsGlobRef();
    const TNalog *source = variant;
    // Compares by tax type, not by position, as the two collections may be ordered differently.
    // The first match is taken.
    for (int i = 0; i < glob.GetCount(); ++i)
        if (glob.GetItem(i)->TypeNalog == variant->TypeNalog) {
            source = glob.GetItem(i);
            break;
        }
    // Noted by name before SetNalog, which can replace the line that is selected now.
    const QString focus = CurDz() ? CurDz()->NameVar() : QString();
    FWork->SetNalog(source->CollDZ, NalogNames());
    LoadDopZat(focus);
}

// Writes the working list back and closes the window. Without changes it returns at once and the
// window stays open.
void TfmDopZatrati::ApplyClick()
{
    if (!FWork->Modify)
        return;
    const TCollDopZatrati &list = FWork->List();
    if (FMode == dzmProject && FCurProj) {
        FCurProj->DopZat->Assign(list);
        if (FCurProj->Nalogs) {
            FCurProj->Nalogs->SetCurrentIndex(FCurNalogIdx);
            // The chosen variant gets a copy of the list as well, so it carries the user's edits
            // along with the project.
            if (TNalog *variant = FCurProj->Nalogs->GetItem(FCurNalogIdx))
                variant->CollDZ.Assign(list);
        }
        FCurProj->StateDoc = 2;
        FCurProj->ModifyDopZat = true;
    } else if (FCurSmt) {
        FCurSmt->Rasch->Assign(list);
        FCurSmt->MarkParamModify();
    }
    // Both flags are set before accept. ShowDopZatrati returns apply once the window has closed,
    // so this is how its caller learns that the document was changed.
    FWork->Modify = false;
    apply = true;
    accept();
}

// Cancelling and closing the window both lead here. Yes runs ApplyClick, which closes the window
// through accept, so the base method must not run as well. No discards the working list. Any other
// answer keeps the window open with its changes.
void TfmDopZatrati::reject()
{
    if (FWork->Modify && !apply) {
        switch (QVMessageBox(Tr(QStringLiteral("Сохранить изменения?")), ProgramName,
                             MB_YESNOCANCEL | MB_ICONQUESTION | MB_KEEPYES)) {
        case IDYES: ApplyClick(); return;
        case IDNO: break;
        default: return;
        }
    }
    QDialog::reject();
}

void TfmDopZatrati::closeEvent(QCloseEvent *event)
{
    // The event is refused and reject decides instead. If it were accepted, the window would close
    // even after the user chose to go on editing.
    event->ignore();
    reject();
}

void TfmDopZatrati::keyPressEvent(QKeyEvent *event)
{
    // The shared Apply and Cancel keys come first; a key they consume goes no further.
    if (ApplyCancelKey(this, event, [this] { ApplyClick(); }))
        return;
    switch (event->key()) {
    case Qt::Key_F3:
        EditClick(event->modifiers() & Qt::ControlModifier);
        return;
    default: QDialog::keyPressEvent(event);
    }
}

// --- Callbacks of the open window.

void SetModifyState()
{
    // Called by the calculation frame when the user changes a value there. The button is enabled
    // directly, since the frame's edits do not pass through RefreshState.
    if (fmDopZatrati) {
        fmDopZatrati->SetModify(true);
        fmDopZatrati->findChild<QPushButton *>(QStringLiteral("btnApply"))->setEnabled(true);
    }
}

void RefreshDopzat()
{
    if (!fmDopZatrati)
        return;
    // Called from inside the frame, so the exception is turned into a message here and does not
    // travel on through the frame's code.
    try {
        fmDopZatrati->Refresh();
    } catch (const std::exception &e) {
        QVMessageBox(QString::fromUtf8(e.what()), ProgramName, MB_OK | MB_ICONERROR);
    }
}

void PrintDocDopzatratiOn(QWidget *owner, TCollSmetaDocument *proj, TSmetaDocument *smt, TDopZatrati *dz)
{
    // Does nothing when no report function is registered or no line is given.
    if (const auto &print = EditorSeam().PrintRaschet; print && dz)
        print(owner, proj, smt, dz);
}

bool ShowDopZatrati(QWidget *owner, int mode, TCollSmetaDocument &proj, TSmetaDocument *smt, const QString &variable)
{
    // The window lives just for this modal call. The result is true if ApplyClick wrote the list
    // to the document, and false if the user left without saving or had nothing to save.
    TfmDopZatrati window(owner, mode, &proj, smt, variable);
    window.exec();
    return window.apply;
}

namespace {

// The value button of an estimate's additional cost.
bool EditDopZatLine(QWidget *owner, TCollSmetaDocument &proj, TSmetaDocument &smeta, const QString &var)
{
    // Refers to the estimate's own list, not a copy. Results are therefore stored in the estimate
    // at once, and each path that changes it has to call MarkParamModify.
    TCollDopZatrati &list = *smeta.Rasch;
    const int lang = proj.LangPrn == 1 ? 1 : 0;
    // Adopts a dialog's list. It returns true so that it can close an "Apply() && take(...)"
    // expression, where it runs just after acceptance.
    auto take = [&](const TCollDopZatrati &edited) {
        list.Assign(edited);
        smeta.MarkParamModify();
        return true;
    };
    if (IsBusinessTrip(var)) {
        int index = list.GetIndexByNameVar(var);
        // The business-trip dialog receives the estimate's list directly, so there is nothing to
        // copy back and marking the estimate is enough.
        if (!fmKomandirDlg(owner, list, smeta.FSumZP, lang, kmEdit, index, smeta.TypeSmeta,
                           proj.Nalogs ? proj.Nalogs->dzNameVarText() : QString()))
            return false;
        smeta.MarkParamModify();
        return true;
    }
    for (bool external : {false, true})
        for (TVidIzisk group : {viEngGeol, viEngGeodez})
            if (var == TransportLineVar(external ? ttExternal : ttInternal, group)) {
                TfmTransportCalc dialog(owner, external ? 1 : 0, lang, list, &smeta, group);
                dialog.exec();
                return dialog.Apply() && take(dialog.CollDopZat());
            }
    if (var == QStringLiteral("METROLOG.ГЛ") || var == QStringLiteral("METROLOG.ГД")) {
        QVMessageBox(Tr(QStringLiteral("Данный расчет не может редактироваться")), ProgramName,
                     MB_OK | MB_ICONINFORMATION);
        return false;
    }
    for (bool geolog : {false, true})
        if (var == OtchetLineVar(geolog ? otGeolog : otGeodez)) {
            TfmRaschetIziskOtcheti dialog(owner, geolog ? 1 : 0, lang, list, &smeta);
            dialog.exec();
            return dialog.Apply() && take(dialog.CollDopZat());
        }
    // Variables without a dialog of their own open the whole window for the estimate, which stores
    // and marks the changes itself.
    return ShowDopZatrati(owner, dzmEstimate, proj, &smeta, var);
}

} // namespace

// Stores the functions in the project seam so that other modules can open these dialogs without
// including their headers. It has to run before the first of those calls.
void BindDopZatratiSeam()
{
    ProjectSeam().DopZatrati = ShowDopZatrati;
    ProjectSeam().DopZatLine = EditDopZatLine;
    // The estimate creation dialog hands a copy of the estimate's lines:
    // the window edits the estimate itself, and on Apply the copy takes
    // the edited lines so that the caller's write-back keeps them.
    ProjectSeam().DopZatratiDlg = [](QWidget *owner, int mode, TCollSmetaDocument *project, TSmetaDocument &smeta,
                                     TCollDopZatrati &lines) {
        // Without a project, or when the window reports no change, the caller's lines stay as they
        // are.
        if (!project || !ShowDopZatrati(owner, mode, *project, &smeta, QString()))
            return false;
        lines.Assign(*smeta.Rasch);
        return true;
    };
    // Edits the caller's lines in place, and just after Apply. The return value tells the caller
    // whether they changed; neither recalculating nor marking a document happens here.
    ProjectSeam().IziskRaschetSelect = [](QWidget *owner, TCollDopZatrati &lines, int lang) {
        TfmIziskRaschetSelect dialog(owner, lang, lines);
        dialog.exec();
        if (!dialog.Apply())
            return false;
        dialog.UpdateRaschetList(lines);
        return true;
    };
}
