/*
 * Fills the controls from one estimate object, lets its class decide which panels are seen, and
 * writes the controls back. LoadData does the first half and picks the panels by dynamic_cast;
 * ApplyData does the second half with the same class tests. Some changes reach the estimate before
 * ApplyData: a non-zero 2-П kind, the averaged-indicator box and the additional costs.
 * ShowInContainer turns the dialog into a wizard page, and fl_ShowInContainer then decides which
 * calculation button LoadData shows and keeps Relayout from resizing.
 */
#include "UfmSmetaCreate.h"
#include "UtilWidgets.h"

#include "UClassDopzatrati.h"
#include "UClassKoefficientDC.h"
#include "UClassCollRascenkaParent.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaManual.h"
#include "UClassSmetaObserve.h"
#include "UClassSmetaStadii.h"
#include "UConstStr.h"
#include "UProjectSeam.h"
#include "USmetaCreateLists.h"
#include "Translation.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The total line of an estimate's additional costs.
const QString TotalNameRu = QStringLiteral("Всего с начислениями");
// Passed to AddVsego together with the Russian name, so the total line gets both texts whatever
// the interface language is.
const QString TotalNameUa = QStringLiteral("Всього з нарахуваннями");

// Builds a named panel with its own vertical layout and appends it to the given layout. Callers
// add their controls through panel->layout(), and hiding the panel hides a caption together with
// its control.
QWidget *Panel(QWidget *parent, const char *name, QVBoxLayout *into)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 2, 8, 2);
    into->addWidget(panel);
    return panel;
}

} // namespace

// The controls must exist before LoadData fills them. The sections box is set between the two
// steps because LoadData leaves it alone for most classes; for an inspection estimate LoadData
// overwrites it with FIsPokazStoimost.
TfmSmetaCreate::TfmSmetaCreate(QWidget *owner, TSmetaDocument *smeta, int iziskSmeta, bool flIziskChapters)
    : QDialog(owner), FSmt(smeta), FIziskSmeta(iziskSmeta), fl_IziskChapters(flIziskChapters)
{
    setObjectName(QStringLiteral("fmSmetaCreate"));
    BuildUi();
    chbChapters->setChecked(fl_IziskChapters);
    LoadData();
}

void TfmSmetaCreate::BuildUi()
{
    setWindowTitle(Tr(QStringLiteral("Создание сметы")));
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 6, 0, 6);
    main->setSpacing(2);

    pnName = Panel(this, "pnName", main);
    pnName->layout()->addWidget(new QLabel(Tr(QStringLiteral("Номер сметы")), pnName));
    edNum = Named(new QLineEdit(pnName), "edNum");
    pnName->layout()->addWidget(edNum);
    pnName->layout()->addWidget(new QLabel(Tr(QStringLiteral("Наименование")), pnName));
    mmName = Named(new QPlainTextEdit(pnName), "mmName");
    mmName->setFixedHeight(60);
    pnName->layout()->addWidget(mmName);

    pnVidZatrat = Panel(this, "pnVidZatrat", main);
    pnVidZatrat->layout()->addWidget(new QLabel(Tr(QStringLiteral("Вид затрат")), pnVidZatrat));
    cbVidZatrat = Named(new QComboBox(pnVidZatrat), "cbVidZatrat");
    pnVidZatrat->layout()->addWidget(cbVidZatrat);

    pnStadii = Panel(this, "pnStadii", main);
    pnStadii->layout()->addWidget(new QLabel(Tr(QStringLiteral("Стадия")), pnStadii));
    cbStadii = Named(new QComboBox(pnStadii), "cbStadii");
    cbStadii->setMaxVisibleItems(10);
    pnStadii->layout()->addWidget(cbStadii);

    pnTypeCalc = Panel(this, "pnTypeCalc", main);
    pnTypeCalc->layout()->addWidget(new QLabel(Tr(QStringLiteral("Тип расчета")), pnTypeCalc));
    cbTypeCalc = Named(new QComboBox(pnTypeCalc), "cbTypeCalc");
    pnTypeCalc->layout()->addWidget(cbTypeCalc);
    // The activated signal comes from a user's choice, not from setCurrentIndex, so LoadData can
    // fill the list without running TypeCalcChanged.
    connect(cbTypeCalc, &QComboBox::activated, this, [this](int row) { TypeCalcChanged(row); });

    pnIziskRaschet = Panel(this, "pnIziskRaschet", main);
    btnIziskRaschet2 = Named(new QPushButton(Tr(QStringLiteral("Установить расчеты")), pnIziskRaschet),
                             "btnIziskRaschet2");
    pnIziskRaschet->layout()->addWidget(btnIziskRaschet2);
    connect(btnIziskRaschet2, &QPushButton::clicked, this, [this] { SetIziskRaschet(); });

    pnChapters = Panel(this, "pnChapters", main);
    chbChapters = Named(new QCheckBox(Tr(QStringLiteral("Создать разделы по видам изысканий")), pnChapters),
                        "chbChapters");
    pnChapters->layout()->addWidget(chbChapters);
    // The clicked signal is not sent by setChecked, so showing the stored state in LoadData does
    // not write it back to the estimate.
    connect(chbChapters, &QCheckBox::clicked, this, [this](bool on) { ChaptersClicked(on); });

    QWidget *pnNDS = Panel(this, "pnNDS", main);
    chbNotNDS = Named(new QCheckBox(Tr(QStringLiteral("Не является объектом НДС (п. 186.3 НКУ)")), pnNDS), "chbNotNDS");
    pnNDS->layout()->addWidget(chbNotNDS);

    QWidget *pnKoeffDC = Panel(this, "pnKoeffDC", main);
    chbKoeffDC = Named(new QCheckBox(Tr(QStringLiteral("Применить договорной коэффициент к смете")), pnKoeffDC),
                       "chbKoeffDC");
    chbKoeffDC->setEnabled(false);
    pnKoeffDC->layout()->addWidget(chbKoeffDC);

    main->addStretch(1);
    pnButtons = new QWidget(this);
    pnButtons->setObjectName(QStringLiteral("pnButtons"));
    auto *buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(8, 6, 8, 0);
    btnDopzat = Named(new QPushButton(Tr(QStringLiteral("Установить начисления")), pnButtons), "btnDopzat");
    btnIziskRaschet = Named(new QPushButton(Tr(QStringLiteral("Установить расчеты")), pnButtons), "btnIziskRaschet");
    btnCancel = Named(new QPushButton(Tr(QStringLiteral("Отмена (ESC)")), pnButtons), "btnCancel");
    btnApply = Named(new QPushButton(Tr(QStringLiteral("Применить (F2)")), pnButtons), "btnApply");
    buttons->addWidget(btnDopzat);
    buttons->addWidget(btnIziskRaschet);
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);
    btnApply->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    main->addWidget(pnButtons);
    connect(btnDopzat, &QPushButton::clicked, this, [this] { SetDopZatrati(); });
    connect(btnIziskRaschet, &QPushButton::clicked, this, [this] { SetIziskRaschet(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        FApply = false;
        reject();
    });
    connect(btnApply, &QPushButton::clicked, this, [this] { ApplyData(true); });
    // The keys go through the buttons, so Escape also clears FApply. The shortcuts are kept in a
    // list because ShowInContainer has to disable them.
    FShortcuts = {new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { btnApply->click(); }),
                  new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { btnCancel->click(); })};
    // Without the editors that these open the buttons have nothing to do.
    btnDopzat->setEnabled(bool(ProjectSeam().DopZatratiDlg));
    btnIziskRaschet->setEnabled(bool(ProjectSeam().IziskRaschetSelect));
    btnIziskRaschet2->setEnabled(bool(ProjectSeam().IziskRaschetSelect));
    // The height of 10 is only a start value; Relayout replaces it with the height that the
    // visible panels need.
    resize(460, 10);
}

// Can run many times on the same form: on creation, after embedding, on a change of kind and on
// ReloadData. It therefore clears the lists and hides the optional panels before it builds the
// state again, and controls that were edited but not applied are overwritten.
void TfmSmetaCreate::LoadData()
{
    if (!FSmt)
        return;
    edNum->setText(FSmt->Num);
    mmName->setPlainText(FSmt->Name.trimmed());
    FLang = GetLanguageCodeForLangInterface();

    cbStadii->clear();
    // Stays -1 when no stage of the list has the estimate's id. The first row is then selected,
    // and ApplyData stores that row's id.
    int stage = -1;
    if (TCollSmetaStadii *stadii = FSmt->get_Stadii())
        for (int i = 0; i < stadii->Count(); ++i) {
            const TSmetaStadii *s = stadii->Item(i);
            cbStadii->addItem(s->Name[FLang == 1 ? 1 : 0], s->idStadii);
            if (s->idStadii == FSmt->FStadSmeta)
                stage = i;
        }
    if (cbStadii->count() > 0)
        cbStadii->setCurrentIndex(stage >= 0 ? stage : 0);

    cbVidZatrat->clear();
    for (const TTextWithId &row : SmetaCreateVidZatratRows(FLang))
        cbVidZatrat->addItem(row.Text, row.Id);
    // The second row is the starting choice on each load; the estimate's own cost kind is not read
    // here.
    cbVidZatrat->setCurrentIndex(1);

    // Everything that depends on the class is hidden first, so a reload after a change of kind
    // leaves no panel of the former kind visible.
    pnChapters->setVisible(false);
    pnVidZatrat->setVisible(false);
    pnTypeCalc->setVisible(false);
    pnIziskRaschet->setVisible(false);
    btnDopzat->setVisible(false);
    btnIziskRaschet->setVisible(false);
    chbChapters->setText(Tr(QStringLiteral("Создать разделы по видам изысканий")));

    if (auto *base = dynamic_cast<TSmetaDocumentBase *>(FSmt)) {
        pnStadii->setVisible(true);
        chbKoeffDC->setEnabled(true);
        if (FIziskSmeta != 0) {
            // Only a non-zero kind is written during loading. Going back to 0 is handled by
            // SetSmetaType.
            base->SetSmetaKind(FIziskSmeta);
            // The embedded form has no button bar, so the calculations button in this panel stands
            // in for btnIziskRaschet. In the dialog the panel stays hidden and the bar's button is
            // used.
            pnIziskRaschet->setVisible(fl_ShowInContainer);
            btnIziskRaschet2->setVisible(fl_ShowInContainer);
            btnIziskRaschet->setVisible(true);
            pnChapters->setVisible(true);
        }
    } else if (dynamic_cast<TSmetaDocumentManual *>(FSmt)) {
        pnStadii->setVisible(true);
        cbTypeCalc->clear();
        for (const TTextWithId &row : SmetaCreateTypeCalc3PRows(FLang))
            cbTypeCalc->addItem(row.Text, row.Id);
        // Row 1 is one of the rows that TypeCalcChanged accepts for the contract coefficient, so
        // the box enabled below agrees with this choice.
        cbTypeCalc->setCurrentIndex(1);
        chbKoeffDC->setEnabled(true);
        pnVidZatrat->setVisible(true);
        pnTypeCalc->setVisible(true);
    } else if (auto *observe = dynamic_cast<TSmetaDocumentObserve *>(FSmt)) {
        pnStadii->setVisible(true);
        // An inspection has no sections by survey type, so the same check box is given a new
        // caption and shows whether the averaged indicator is used.
        chbChapters->setText(Tr(QStringLiteral("Расчет по усредненому показателю")));
        chbChapters->setChecked(observe->FIsPokazStoimost);
        pnChapters->setVisible(true);
        chbKoeffDC->setEnabled(observe->FIsPokazStoimost);
        btnDopzat->setVisible(true);
    }
    chbNotNDS->setChecked(FSmt->IsNotNDSObject);
    Relayout();
}

// The contract coefficient can be applied with rows 1 and 3 of the calculation types. For another
// row the box is cleared as well as disabled, so returning to row 1 does not bring back an old
// tick.
void TfmSmetaCreate::TypeCalcChanged(int row)
{
    const bool allowed = row == 1 || row == 3;
    if (!allowed)
        chbKoeffDC->setChecked(false);
    chbKoeffDC->setEnabled(allowed);
}

// An inspection estimate takes the new state at once. For other classes nothing happens here;
// ApplyData reads the box when it decides whether to create sections.
void TfmSmetaCreate::ChaptersClicked(bool checked)
{
    if (auto *observe = dynamic_cast<TSmetaDocumentObserve *>(FSmt))
        observe->SetIsPokazStoimost(checked);
}

// The editor gets a copy of the cost lines, so leaving it without confirming changes nothing in
// the estimate.
void TfmSmetaCreate::SetDopZatrati()
{
    const TProjectSeam &seam = ProjectSeam();
    if (!FSmt || !seam.DopZatratiDlg)
        return;
    TCollDopZatrati edited;
    edited.Assign(*FSmt->Rasch);
    if (!seam.DopZatratiDlg(this, 2, FSmt->Project, *FSmt, edited))
        return;
    // The confirmed lines must be in the estimate before the calculation, because CalcDopZatrati
    // is given the estimate's own collection and not the edited copy.
    FSmt->Rasch->Assign(edited);
    CalcDopZatrati(2, FSmt->Project, FSmt, FSmt->Rasch.get());
    FSmt->StateDoc = 2;
    FSmt->ParamModify = true;
}

// Passes the estimate's own collection with no working copy in between, unlike SetDopZatrati.
void TfmSmetaCreate::SetIziskRaschet()
{
    const TProjectSeam &seam = ProjectSeam();
    if (FSmt && seam.IziskRaschetSelect)
        seam.IziskRaschetSelect(this, *FSmt->Rasch, FLang);
}

// Serves both the Apply button and the wizard. With fromButton false an empty name is written as
// it is and the form stays open.
void TfmSmetaCreate::ApplyData(bool fromButton)
{
    if (!FSmt)
        return;
    const QString name = mmName->toPlainText().trimmed();
    // The check comes before the first write, so a refused name leaves the estimate untouched.
    if (name.isEmpty() && fromButton) {
        QVMessageBox(Tr(QStringLiteral("Введите имя сметы!")), ProgramName, MB_ICONINFORMATION);
        return;
    }
    FSmt->Num = edNum->text();
    FSmt->Name = name;
    FSmt->set_NameStrojka(name);
    // With an empty stage list there is no current row, and the estimate keeps its stage.
    if (cbStadii->currentIndex() >= 0)
        FSmt->SetStadSmeta(cbStadii->currentData().toInt());

    TCollKoefficentDC *dc = FSmt->KoeffDC.get();
    // A disabled box does not count even when it is ticked. The estimate may also have no
    // coefficient collection, hence the last test.
    const bool applyDC = chbKoeffDC->isEnabled() && chbKoeffDC->isChecked() && dc;
    if (auto *manual = dynamic_cast<TSmetaDocumentManual *>(FSmt)) {
        manual->set_TypeCalc3P(cbTypeCalc->currentData().toInt());
        const auto kind = static_cast<TVidZatrat>(cbVidZatrat->currentData().toInt());
        manual->SetVidZatrat(kind);
        if (applyDC)
            dc->SetVidZatratSet(kind);
    } else if (auto *observe = dynamic_cast<TSmetaDocumentObserve *>(FSmt)) {
        if (applyDC)
            dc->SetVidZatratSet(observe->FVidZatrat);
    } else if (auto *base = dynamic_cast<TSmetaDocumentBase *>(FSmt)) {
        // Sections are created for survey kinds only; for kind 0 the box is hidden but may still
        // hold the state passed to the constructor.
        if (chbChapters->isChecked() && FIziskSmeta != 0)
            base->Rasc->IziskChaptersCreate(true);
        if (applyDC)
            dc->SetSmetakind(FIziskSmeta);
    }
    // The total line is added only when a survey estimate has cost lines to sum up.
    if (FIziskSmeta != 0 && FSmt->Rasch->GetCount() > 0)
        FSmt->Rasch->AddVsego(TotalNameRu, TotalNameUa);
    FSmt->set_IsNotNDSObject(chbNotNDS->isChecked());
    if (fromButton) {
        // Set before the dialog closes, so the caller finds Apply() true once exec returns.
        FApply = true;
        accept();
    }
}

// Does nothing for a null page or when the form is already visible, so a second call on a shown
// page does not embed it again.
void TfmSmetaCreate::ShowInContainer(QWidget *page)
{
    if (isVisible() || !page)
        return;
    // The Qt::Widget flag makes the dialog an ordinary child instead of a window. Changing the
    // parent also hides it, which is why show() is called at the end.
    setParent(page, Qt::Widget);
    pnName->setVisible(false);
    pnButtons->setVisible(false);
    // F2 and Escape would otherwise click the hidden buttons and close the embedded form.
    for (QShortcut *shortcut : FShortcuts)
        shortcut->setEnabled(false);
    // Must be set before LoadData, which reads it to choose the calculation button and, through
    // Relayout, to leave the size to the page.
    fl_ShowInContainer = true;
    if (!page->layout()) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    page->layout()->addWidget(this);
    LoadData();
    show();
}

// LoadData writes non-zero kinds only, so a return to 0 has to reach the estimate here, before the
// reload.
void TfmSmetaCreate::SetSmetaType(int iziskSmeta)
{
    FIziskSmeta = iziskSmeta;
    if (iziskSmeta == 0)
        if (auto *base = dynamic_cast<TSmetaDocumentBase *>(FSmt))
            base->SetSmetaKind(0);
    LoadData();
}

// Fits the dialog's height to the panels now visible and keeps its width. The layout is activated
// first so that sizeHint takes the latest show and hide calls into account.
void TfmSmetaCreate::Relayout()
{
    if (!fl_ShowInContainer && layout()) {
        layout()->activate();
        resize(width(), sizeHint().height());
    }
}

// The height is fitted again once the dialog is shown, because the first Relayout ran inside the
// constructor.
void TfmSmetaCreate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Relayout();
}
