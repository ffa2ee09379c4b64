/*
 * Shows a checkable list of calculations above a frame that edits the focused one. Both panes work
 * on FChoice, built from the caller's list: a tick goes into it at once, and the frame is given
 * the address of the row's line. Applying therefore has nothing left to gather; it sets the flag
 * and accepts. The caller then takes the result through GetSelectedDopzat or UpdateRaschetList.
 */
#include "UfmIziskRaschetSelect.h"

#include "Translation.h"
#include "UClassDopzatrati.h"
#include "UDopzatIzisk.h"
#include "UDopzatDialogControls.h"
#include "UfrDopzatRaschet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Holds the index that FChoice and dzIziskRasch share, so the handlers don't depend on where a row
// stands in the tree.
constexpr int RoleRow = Qt::UserRole;
}

TfmIziskRaschetSelect::TfmIziskRaschetSelect(QWidget *owner, int lang, const TCollDopZatrati &source)
    : QDialog(owner), FChoice(source), FSelected(std::make_unique<TCollDopZatrati>()), FLang(lang == 1 ? 1 : 0)
{
    setObjectName(QStringLiteral("fmIziskRaschetSelect"));
    setWindowTitle(Tr(QStringLiteral("Выбор расчетов по изыскательским работам")));
    setMinimumSize(500, 370);
    resize(820, 480);
    auto *root = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Vertical, this);
    tlRaschets = new QTreeWidget(split);
    tlRaschets->setObjectName(QStringLiteral("tlRaschets"));
    tlRaschets->setHeaderHidden(true);
    tlRaschets->setRootIsDecorated(false);
    for (int i = 0; i < FChoice.RowCount(); ++i) {
        auto *row = new QTreeWidgetItem(tlRaschets, {dzIziskRasch[i].Name[FLang]});
        row->setData(0, RoleRow, i);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(0, FChoice.Ticked(i) ? Qt::Checked : Qt::Unchecked);
    }
    frRaschet = new TfrDopzatRaschet(split);
    TfrDopzatRaschet::TOptions options;
    options.ShowV2 = false;
    options.ShowCantEdit = false;
    options.ShowValues = false;
    options.ShowCantShow = false;
    options.Lang = FLang;
    frRaschet->Init(nullptr, options);
    split->setStretchFactor(1, 1);
    root->addWidget(split, 1);
    // Connected after the rows are filled, so setting the initial ticks doesn't write back into
    // FChoice. The setCurrentItem call below does come through here and loads the first
    // calculation into the frame.
    connect(tlRaschets, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *row) { RowChanged(row); });
    connect(tlRaschets, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *row) {
        FChoice.SetTicked(row->data(0, RoleRow).toInt(), row->checkState(0) == Qt::Checked);
    });

    const TApplyCancel buttons = AddApplyCancel(this, root, [this] {
        FApply = true;
        accept();
    });
    btnApply = buttons.Apply;
    btnCancel = buttons.Cancel;
    tlRaschets->expandAll();
    tlRaschets->setCurrentItem(tlRaschets->topLevelItem(0));
    tlRaschets->setFocus();
}

TfmIziskRaschetSelect::~TfmIziskRaschetSelect() = default;

void TfmIziskRaschetSelect::RowChanged(QTreeWidgetItem *row)
{
    if (!row) {
        frRaschet->SetDopzat(nullptr);
        return;
    }
    frRaschet->SetDopzat(&FChoice.RowLine(row->data(0, RoleRow).toInt()));
}

// Refills the one list the dialog owns. The reference dies with the dialog, and a later call
// rewrites the same object.
TCollDopZatrati &TfmIziskRaschetSelect::GetSelectedDopzat()
{
    FChoice.GetSelectedDopzat(*FSelected);
    return *FSelected;
}

void TfmIziskRaschetSelect::keyPressEvent(QKeyEvent *event)
{
    if (!ApplyCancelKey(this, event, [this] {
            FApply = true;
            accept();
        }))
        QDialog::keyPressEvent(event);
}
