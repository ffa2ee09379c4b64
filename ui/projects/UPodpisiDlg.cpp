/*
 * Lets the user edit a private copy of a signature list in a modal dialog, switching between two
 * languages. The grid shows one language at a time, and each edit goes into the copy at once, so
 * reloading the grid on a language switch loses no finished edit. PodpisiDlg is the entry: it runs
 * the form and copies the list back only when the result is 1.
 */
#include "UPodpisiDlg.h"

#include "Translation.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "fmQVMessageBoxU.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The flags leave out ItemIsEditable too, so a key press or double click opens no text editor over
// a check.
QTableWidgetItem *CheckItem(bool checked)
{
    auto *item = new QTableWidgetItem;
    // Toggled by a click on the cell, not by the view.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

TfmPodpisi::TfmPodpisi(QWidget *owner, const TCollPodpis &podpis, int lang, int typeSmeta)
    : QDialog(owner), FPodpis(std::make_unique<TCollPodpis>()), FLang(lang == 1 ? 1 : 0), FTypeSmeta(typeSmeta)
{
    setObjectName(QStringLiteral("fmPodpisi"));
    setWindowTitle(Tr(QStringLiteral("Редактирование списка подписей")));
    resize(640, 460);
    // From here on the form touches only its own list, which is why cancelling needs no undo.
    FPodpis->Assign(podpis);

    auto *pnLang = new QWidget(this);
    pnLang->setObjectName(QStringLiteral("pnLang"));
    auto *lbLang = new QLabel(Tr(QStringLiteral("Язык подписей")), pnLang);
    lbLang->setObjectName(QStringLiteral("lbLang"));
    btnRus = new QToolButton(pnLang);
    btnRus->setObjectName(QStringLiteral("btnRus"));
    btnRus->setText(Tr(QStringLiteral("  Русский")));
    btnUkr = new QToolButton(pnLang);
    btnUkr->setObjectName(QStringLiteral("btnUkr"));
    btnUkr->setText(Tr(QStringLiteral("Украинский")));
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QToolButton *b : {btnRus, btnUkr}) {
        b->setCheckable(true);
        b->setAutoRaise(true);
        group->addButton(b);
    }
    // Connected to clicked rather than toggled: SetLang itself calls setChecked, which emits
    // toggled but not clicked, so it does not call itself again.
    connect(btnRus, &QToolButton::clicked, this, [this] { SetLang(0); });
    connect(btnUkr, &QToolButton::clicked, this, [this] { SetLang(1); });
    auto *langRow = new QHBoxLayout(pnLang);
    langRow->setContentsMargins(0, 0, 0, 0);
    langRow->addWidget(lbLang);
    langRow->addWidget(btnRus);
    langRow->addWidget(btnUkr);
    langRow->addStretch(1);

    auto *band = new QGroupBox(Tr(QStringLiteral("Подписи документа")), this);
    band->setObjectName(QStringLiteral("gbPodpis"));
    dxPodpis = new QTableWidget(0, colCount, band);
    dxPodpis->setObjectName(QStringLiteral("dxPodpis"));
    dxPodpis->setHorizontalHeaderLabels({QString(), Tr(QStringLiteral("Должность")), Tr(QStringLiteral("Фамилия")),
                                         Tr(QStringLiteral("Заголовок"))});
    dxPodpis->verticalHeader()->hide();
    dxPodpis->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxPodpis->setSelectionMode(QAbstractItemView::SingleSelection);
    dxPodpis->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    QHeaderView *header = dxPodpis->horizontalHeader();
    header->setSectionResizeMode(colPrint, QHeaderView::Fixed);
    header->resizeSection(colPrint, 28);
    header->setSectionResizeMode(colDolg, QHeaderView::Stretch);
    header->setSectionResizeMode(colName, QHeaderView::Stretch);
    header->setSectionResizeMode(colFreeString, QHeaderView::ResizeToContents);
    connect(dxPodpis, &QTableWidget::cellClicked, this, [this](int row, int column) { CellClicked(row, column); });
    connect(dxPodpis, &QTableWidget::cellChanged, this, [this](int row, int column) { CellEdited(row, column); });
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->addWidget(dxPodpis);

    btnApply = new QPushButton(Tr(QStringLiteral("Применить")), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnCancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnDefault = new QPushButton(Tr(QStringLiteral("Установить по умолчанию")), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    // Dialog buttons are auto-default in Qt; turning that off keeps Enter, for example after a
    // cell edit, from pressing one of them.
    for (QPushButton *b : {btnApply, btnCancel, btnDefault})
        b->setAutoDefault(false);
    // The result codes are the form's contract with PodpisiDlg: 1 accepts, and everything else
    // counts as cancelled.
    connect(btnApply, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(btnDefault, &QPushButton::clicked, this, [this] { SetDefault(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault);
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnLang);
    layout->addWidget(band, 1);
    layout->addLayout(buttons);

    // Comes last because it checks a language button and fills the grid, so both must already
    // exist.
    SetLang(FLang);
}

// Switches the texts shown and reads the grid anew from the copy. The checks belong to the line,
// not to a language, so they look the same in both.
void TfmPodpisi::SetLang(int lang)
{
    // Values other than 1 become 0, since FLang indexes the two-language texts.
    FLang = lang == 1 ? 1 : 0;
    (FLang == 1 ? btnUkr : btnRus)->setChecked(true);
    LoadGrid();
}

void TfmPodpisi::LoadGrid()
{
    // Each setItem emits cellChanged; without the flag CellEdited would run for every text cell
    // and mark the list as modified just by showing it.
    FLoading = true;
    dxPodpis->setRowCount(FPodpis->Count());
    for (int row = 0; row < FPodpis->Count(); ++row) {
        const TPodpis *p = FPodpis->Item(row);
        dxPodpis->setItem(row, colPrint, CheckItem(p->IsPrint));
        dxPodpis->setItem(row, colDolg, new QTableWidgetItem(p->Dolg[FLang]));
        dxPodpis->setItem(row, colName, new QTableWidgetItem(p->Name[FLang]));
        dxPodpis->setItem(row, colFreeString, CheckItem(p->IsFreeString));
    }
    FLoading = false;
}

void TfmPodpisi::CellClicked(int row, int column)
{
    FModifyPrintOpt = true;
    TPodpis *p = FPodpis->Item(row);
    if (!p || (column != colPrint && column != colFreeString))
        return;
    // One flag is picked by column and flipped in the copy; the cell is then redrawn from it, so
    // the list leads and the grid follows.
    bool &flag = column == colPrint ? p->IsPrint : p->IsFreeString;
    flag = !flag;
    // Guards against the cellChanged that setCheckState emits.
    FLoading = true;
    dxPodpis->item(row, column)->setCheckState(flag ? Qt::Checked : Qt::Unchecked);
    FLoading = false;
}

// Stores the typed text for the current language only; the other language's text of the same line
// stays as it was.
void TfmPodpisi::CellEdited(int row, int column)
{
    if (FLoading)
        return;
    TPodpis *p = FPodpis->Item(row);
    if (!p || (column != colDolg && column != colName))
        return;
    (column == colDolg ? p->Dolg : p->Name)[FLang] = dxPodpis->item(row, column)->text();
    FModifyPrintOpt = true;
}

// Replaces the whole copy, both languages included, with the user's default lines for this kind of
// document. Cancelling the dialog afterwards still discards the reset.
void TfmPodpisi::SetDefault()
{
    // Only a confirmed reset replaces the lines.
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите установить настройки печати по умолчанию?")),
                     ProgramName, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const TPrintDoc *defaults = CurUser().ps->get_PrnOpt()->Item(FTypeSmeta);
    // Without defaults for this kind the current lines are kept and not marked as modified.
    if (!defaults)
        return;
    FPodpis->Assign(*defaults->Podpis);
    FModifyPrintOpt = true;
    // The number of lines may differ from before, so the grid is rebuilt rather than updated.
    LoadGrid();
}

// Runs the form and translates its result for the caller.
int PodpisiDlg(QWidget *owner, TCollPodpis &podpis, bool &modified, int lang, int typeSmeta)
{
    TfmPodpisi form(owner, podpis, lang, typeSmeta);
    // Closing the window or pressing Esc makes exec return 0, which is reported as 2 just like the
    // cancel button.
    if (form.exec() != 1)
        return 2;
    // The list and the flag are read from the form while it still exists; it owns the copy and
    // destroys it on return.
    podpis.Assign(form.Podpis());
    modified = form.ModifyPrintOpt();
    return 1;
}
