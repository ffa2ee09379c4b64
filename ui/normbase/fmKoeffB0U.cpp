/*
 * Runs a modal dialog with two check lists, corrections and coefficients, plus a switch, and hands
 * the caller the resulting lists. The constructor builds the widgets, fills them from the database
 * and then sets the marks, in that order, since each step uses what the one before it made.
 * FChoice holds the selection and the check boxes mirror it: a click goes to FChoice, and
 * RefreshMarks redraws the boxes from its answers. Row i of a tree stands for element i of FPopr
 * or FKoef, so neither may be reordered alone.
 */
#include "fmKoeffB0U.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassObosnovVEZ.h"
#include "UClassRascenkaParent.h"
#include "UdmData.h"
#include "Util.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The name in the language, or in the other one when empty.
QString InLang(const QString (&texts)[2], int lang)
{
    // Any lang but 1 picks index 0, so lang 2 reads texts[0] and falls back to texts[1]. The
    // result is empty when both texts are.
    const int l = lang == 1 ? 1 : 0;
    return texts[l].isEmpty() ? texts[1 - l] : texts[l];
}

QString ValueText(const TKoefPopr &item)
{
    return item.GetIsFormulaPresent() ? item.GetFormulaDisplay()
                                      : FormatFloat(QStringLiteral("#0.00####"), item.get_Value());
}

QTreeWidget *MakeList(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setRootIsDecorated(false);
    tree->setWordWrap(true);
    // Wrapped text can make one row taller than the next, so the tree has to measure the rows one
    // by one.
    tree->setUniformRowHeights(false);
    tree->setHeaderLabels(headers);
    return tree;
}

} // namespace

TfmKoeffB0::TfmKoeffB0(QWidget *owner, const QString &basisKey, int lang, const TCollKoefficent *koef,
                       const TCollPopravka *popr, int typeDSTU)
    : QDialog(owner), FChoice(koef, popr), FLang(lang), FTypeDSTU(typeDSTU)
{
    setObjectName(QStringLiteral("fmKoeffB0"));
    setWindowTitle(Tr(QStringLiteral("Коэффициенты для расценки с параметром В=0")));
    Build();
    LoadLists(basisKey);
    RefreshMarks();
}

TfmKoeffB0::~TfmKoeffB0() = default;

void TfmKoeffB0::Build()
{
    auto *layout = new QVBoxLayout(this);
    auto *banner = new QLabel(Tr(QStringLiteral(" Вы ввели основной показатель больше 1 для расценки с параметром "
                                                "В=0.\r\n Для правильного расчета  необходимо добавить коэффициент  "
                                                "\r\n для проектирования типовых объектов.")),
                              this);
    banner->setObjectName(QStringLiteral("lbBanner"));
    QFont bold = banner->font();
    bold.setBold(true);
    banner->setFont(bold);
    layout->addWidget(banner);

    auto *gbPopr = new QGroupBox(Tr(QStringLiteral("Техническая часть")), this);
    gbPopr->setObjectName(QStringLiteral("gbPopravki"));
    auto *lp = new QVBoxLayout(gbPopr);
    vtPopravki = MakeList(gbPopr, "vtPopravki",
                          {QString(), Tr(QStringLiteral("Выбор")), Tr(QStringLiteral("Код")),
                           Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Примечание")),
                           Tr(QStringLiteral("Значение"))});
    // The last column would otherwise claim free width as well; with this off, the name column
    // takes it through its Stretch mode.
    vtPopravki->header()->setStretchLastSection(false);
    vtPopravki->header()->resizeSection(vtPopr_Button, 20);
    vtPopravki->header()->setSectionResizeMode(vtPopr_Name, QHeaderView::Stretch);
    lp->addWidget(vtPopravki);
    layout->addWidget(gbPopr, 1);

    auto *gbKoeff = new QGroupBox(Tr(QStringLiteral("Общие указания")), this);
    gbKoeff->setObjectName(QStringLiteral("gbKoeff"));
    auto *lk = new QVBoxLayout(gbKoeff);
    vtKoeff = MakeList(gbKoeff, "vtKoeff",
                       {Tr(QStringLiteral("Наименование")), Tr(QStringLiteral("Примечание")),
                        Tr(QStringLiteral("Значение"))});
    vtKoeff->header()->setStretchLastSection(false);
    vtKoeff->header()->setSectionResizeMode(vtKoeff_Name, QHeaderView::Stretch);
    lk->addWidget(vtKoeff);
    layout->addWidget(gbKoeff, 1);

    cbKoeffOut = new QCheckBox(Tr(QStringLiteral("Расчет без применения коэффициентов по формуле A*X")), this);
    cbKoeffOut->setObjectName(QStringLiteral("cbKoeffOut"));
    layout->addWidget(cbKoeffOut);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *btApply = new QPushButton(Tr(QStringLiteral("Применить")), this);
    btApply->setObjectName(QStringLiteral("btApply"));
    auto *btCancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(btApply);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);

    // The codes come back from exec(): 1 applies, 2 cancels. Esc or closing the window ends with
    // QDialog's own 0, which fmKoefficentB0Dlg treats like 2.
    connect(btApply, &QPushButton::clicked, this, [this] { done(1); });
    connect(btCancel, &QPushButton::clicked, this, [this] { done(2); });
    // itemChanged also fires when code alters an item, which is why ItemChanged tests FUpdating
    // first. The last argument tells which tree sent it.
    connect(vtPopravki, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *item, int column) { ItemChanged(item, column, true); });
    connect(vtKoeff, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *item, int column) { ItemChanged(item, column, false); });
    connect(cbKoeffOut, &QCheckBox::toggled, this, [this](bool on) { SwitchChanged(on); });
    setMinimumWidth(800);
    // The height is at least the banner's plus 240: a banner of 48 gives 288 or more.
    resize(std::max(width(), 800), std::max(height(), banner->sizeHint().height() + 200 + 40));
}

void TfmKoeffB0::LoadLists(const QString &basisKey)
{
    TIBSQL query(dmData->DB);
    FPopr = LoadPopravkiB0(query, basisKey);
    FKoef = LoadKoeffB0(query, FTypeDSTU);
    // The signals are already connected, so setText on an item in the tree raises itemChanged.
    // Column vtKoeff_Name holds both the text and the check box: without the flag, filling in a
    // name would count as a click and call ChooseKoef.
    FUpdating = true;
    for (const auto &p : FPopr) {
        auto *item = new QTreeWidgetItem(vtPopravki);
        item->setText(vtPopr_Code, TObosnovVEZ::MakeShortObosnov(p->Code).left(8));
        item->setText(vtPopr_Name, InLang(p->Name, FLang));
        item->setText(vtPopr_Prn, InLang(p->PrnName, FLang));
        item->setText(vtPopr_Value, ValueText(*p));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    for (const auto &k : FKoef) {
        auto *item = new QTreeWidgetItem(vtKoeff);
        item->setText(vtKoeff_Name, InLang(k->Name, FLang));
        item->setText(vtKoeff_Prn, InLang(k->PrnName, FLang));
        item->setText(vtKoeff_Value, ValueText(*k));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    FUpdating = false;
}

// Sets the boxes of all rows, not just the clicked one, because a choice or the switch can change
// marks elsewhere. The first call also makes the boxes appear, as an item shows one once a check
// state is set for the column.
void TfmKoeffB0::RefreshMarks()
{
    // A mark that changes raises itemChanged; without the flag that would be taken for another
    // click and lead back into this method.
    FUpdating = true;
    for (int i = 0; i < vtPopravki->topLevelItemCount(); ++i)
        vtPopravki->topLevelItem(i)->setCheckState(vtPopr_Check,
                                                    FChoice.HasPopr(*FPopr[i]) ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < vtKoeff->topLevelItemCount(); ++i)
        vtKoeff->topLevelItem(i)->setCheckState(vtKoeff_Name,
                                                 FChoice.HasKoef(*FKoef[i]) ? Qt::Checked : Qt::Unchecked);
    FUpdating = false;
}

// Qt has already flipped the box when this runs. The new state is not read: FChoice works from the
// row's object, and RefreshMarks then sets the box to the outcome, which undoes the flip if the
// choice did not follow it.
void TfmKoeffB0::ItemChanged(QTreeWidgetItem *item, int column, bool popr)
{
    if (FUpdating)
        return;
    QTreeWidget *tree = popr ? vtPopravki : vtKoeff;
    const int row = tree->indexOfTopLevelItem(item);
    // Changes in columns without a check box are not clicks. The row is -1 for an item that is not
    // at the top level, and must not index the vectors.
    if (row < 0 || column != (popr ? int(vtPopr_Check) : int(vtKoeff_Name)))
        return;
    if (popr)
        FChoice.TogglePopr(*FPopr[row]);
    else
        FChoice.ChooseKoef(*FKoef[row]);
    RefreshMarks();
}

void TfmKoeffB0::SwitchChanged(bool on)
{
    // The loaded objects are lent as plain pointers, marked or not; FPopr and FKoef go on owning
    // them.
    std::vector<const TPopravka *> popr;
    std::vector<const TKoefficent *> koef;
    for (const auto &p : FPopr)
        popr.push_back(p.get());
    for (const auto &k : FKoef)
        koef.push_back(k.get());
    FChoice.SetCheckKoeffOut(on, popr, koef);
    RefreshMarks();
}

// Blocks until the dialog closes. Rasc must not be null, as it is read at once. An error while the
// lists are loaded leaves before any of the output parameters is written.
int fmKoefficentB0Dlg(TRascenkaParent *Rasc, int lang, std::unique_ptr<TCollKoefficent> &CollKoef,
                      std::unique_ptr<TCollPopravka> &CollPopr, bool &CheckKoeffOut, int TypeDSTU)
{
    TfmKoeffB0 dlg(QApplication::activeWindow(), Rasc->GetBasisKey(), lang, Rasc->Koeff.get(), Rasc->Poprav.get(),
                   TypeDSTU);
    const int result = dlg.exec();
    // Any code but 1 counts as a cancel, so 0 and 2 both return 2 and set CheckKoeffOut to false.
    const bool applied = result == 1;
    // The lists are taken while dlg still exists; the assignment frees whatever list the caller's
    // pointer held before.
    CollKoef = dlg.Choice().TakeKoef(applied);
    CollPopr = dlg.Choice().TakePopr(applied);
    CheckKoeffOut = applied && dlg.Choice().CheckKoeffOut();
    return applied ? 1 : 2;
}
