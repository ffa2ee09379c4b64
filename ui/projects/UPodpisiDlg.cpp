#include "UPodpisiDlg.h"

#include "Translation.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "fmQVMessageBoxU.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfmPodpisi::TfmPodpisi(QWidget *owner, const TCollPodpis &podpis, int lang, int typeSmeta)
    : QDialog(owner), FPodpis(std::make_unique<TCollPodpis>()), FLang(lang == 1 ? 1 : 0), FTypeSmeta(typeSmeta)
{
    setObjectName(QStringLiteral("fmPodpisi"));
    setWindowTitle(Tr(QStringLiteral("Редактирование списка подписей")));
    resize(640, 460);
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
    dxPodpis = new TPodpisGrid(band);
    dxPodpis->setObjectName(QStringLiteral("dxPodpis"));
    // Any click in the grid counts as an edit of the list, as it always has.
    connect(dxPodpis, &QTableWidget::cellClicked, this, [this] { FModifyPrintOpt = true; });
    dxPodpis->OnModified = [this] { FModifyPrintOpt = true; };
    auto *bandLayout = new QVBoxLayout(band);
    bandLayout->addWidget(dxPodpis);

    btnApply = new QPushButton(Tr(QStringLiteral("Применить")), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnCancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnDefault = new QPushButton(Tr(QStringLiteral("Установить по умолчанию")), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    for (QPushButton *b : {btnApply, btnCancel, btnDefault})
        b->setAutoDefault(false);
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

    SetLang(FLang);
}

void TfmPodpisi::SetLang(int lang)
{
    FLang = lang == 1 ? 1 : 0;
    (FLang == 1 ? btnUkr : btnRus)->setChecked(true);
    LoadGrid();
}

void TfmPodpisi::LoadGrid() { dxPodpis->SetList(FPodpis.get(), FLang); }

void TfmPodpisi::SetDefault()
{
    // Only a confirmed reset replaces the lines.
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите установить настройки печати по умолчанию?")),
                     ProgramName, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const TPrintDoc *defaults = CurUser().ps->get_PrnOpt()->Item(FTypeSmeta);
    if (!defaults)
        return;
    FPodpis->Assign(*defaults->Podpis);
    FModifyPrintOpt = true;
    LoadGrid();
}

int PodpisiDlg(QWidget *owner, TCollPodpis &podpis, bool &modified, int lang, int typeSmeta)
{
    TfmPodpisi form(owner, podpis, lang, typeSmeta);
    if (form.exec() != 1)
        return 2;
    podpis.Assign(form.Podpis());
    modified = form.ModifyPrintOpt();
    return 1;
}
