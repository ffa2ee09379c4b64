/*
 * Shows the cost-change variables of an estimate as a tree and takes changes of their values.
 * Rebuild recalculates the estimate, clears the tree and refills it recursively through AddRows; a
 * row keeps only the GUID of its variable, and VarOf finds the variable again when it is needed.
 * Values change either by typing in column 3 of a kvVar row or by clicking column 3 of certain
 * kvKoef rows, which opens a dialog. An accepted change marks the estimate as modified and leads
 * to a rebuild, so item pointers must not be kept across one.
 */
#include "UKoefChangeCostTree.h"

#include "ClassCalculatorU.h"
#include "Translation.h"
#include "UClassSmetaSMRCommon.h"
#include "Util.h"
#include "VarItemContractU.h"
#include "fmKoefSelectU.h"

#include <QTimer>

namespace {

constexpr int RoleGuid = Qt::UserRole;

// The colour of a row: parent rows, then by the variable's kind.
QColor RowColour(const TVarItemContract &item, bool hasChildren)
{
    if (hasChildren)
        return QColor(175, 210, 235);
    switch (item.Kind) {
    case kvConst:
        return QColor(255, 255, 225); // the info-tip background
    case kvFormula:
        return QColor(228, 236, 247);
    case kvKoef:
        return QColor(181, 195, 221);
    default:
        return QColor(Qt::white);
    }
}

} // namespace

TKoefChangeCostTree::TKoefChangeCostTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tvKoef"));
    setHeaderLabels({Tr(QStringLiteral("Название переменной")), Tr(QStringLiteral("Наименование")),
                     Tr(QStringLiteral("Формула расчета")), Tr(QStringLiteral("Значение"))});
    setWordWrap(true);
    setColumnWidth(0, 140);
    setColumnWidth(1, 320);
    setColumnWidth(2, 200);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Filling the tree raises itemChanged too, the background of column 3 included; ValueEdited
    // ignores it while FRebuilding is set, or each rebuild would queue another.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 3)
            ValueEdited(item);
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // The editor opens from the event loop, after the change of the current item is finished;
        // the comparison drops it if the user has moved on meanwhile.
        if (item && (item->flags() & Qt::ItemIsEditable))
            QTimer::singleShot(0, this, [this, item] {
                if (currentItem() == item)
                    editItem(item, 3);
            });
    });
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item, int column) { ItemClicked(item, column); });
}

void TKoefChangeCostTree::SetSmeta(TSmetaDocumentSMRCommon *smeta, std::function<int()> lang)
{
    FSmeta = smeta;
    FLang = std::move(lang);
}

void TKoefChangeCostTree::AddRows(QTreeWidgetItem *parent, const QString &guid)
{
    TCollCalculator *list = FSmeta->KoefChangeCost.get();
    const int count = FSmeta->GetCountByLevel(list, guid);
    // Set by the top call only; null entries and hidden rows are counted too.
    if (!parent)
        FTopCount = count;
    for (int i = 0; i < count; ++i) {
        TVarItemContract *var = FSmeta->GetItemByLevel(list, guid, i);
        if (!var)
            continue;
        var->ChildCount = FSmeta->GetCountByLevel(list, var->Guid);
        // 15 significant digits hide binary noise: 0.1 + 0.2 shows as 0.3.
        const QStringList cells{var->GetVarName(), var->GetDiscript(Lang()), var->GetFormulaForPrint(),
                                QString::number(var->GetValue(), 'g', 15)};
        auto *item = parent ? new QTreeWidgetItem(parent, cells) : new QTreeWidgetItem(this, cells);
        item->setData(0, RoleGuid, var->Guid);
        const QColor colour = RowColour(*var, var->ChildCount > 0);
        for (int c = 0; c < 4; ++c)
            item->setBackground(c, colour);
        Qt::ItemFlags flags = item->flags() & ~Qt::ItemIsEditable;
        if (var->Kind == kvVar)
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        // setHidden works only on an item already in the tree, which the constructors above take
        // care of.
        item->setHidden(!var->Visible);
        AddRows(item, var->Guid);
    }
}

void TKoefChangeCostTree::Rebuild()
{
    if (!FSmeta || !FSmeta->KoefChangeCost)
        return;
    FRebuilding = true;
    // Values must be computed before AddRows turns them into cell text.
    FSmeta->Calc(nullptr);
    clear();
    AddRows(nullptr, QString());
    expandAll();
    FRebuilding = false;
}

TVarItemContract *TKoefChangeCostTree::VarOf(QTreeWidgetItem *item) const
{
    if (!item || !FSmeta || !FSmeta->KoefChangeCost)
        return nullptr;
    const QString guid = item->data(0, RoleGuid).toString();
    TCollCalculator *list = FSmeta->KoefChangeCost.get();
    for (int i = 0; i < list->GetCount(); ++i) {
        // Entries of another class fail the cast and are skipped; a GUID no longer in the list
        // ends in nullptr.
        auto *v = dynamic_cast<TVarItemContract *>(list->GetItemVar(i));
        if (v && v->Guid == guid)
            return v;
    }
    return nullptr;
}

void TKoefChangeCostTree::ValueEdited(QTreeWidgetItem *item)
{
    if (FRebuilding)
        return;
    TVarItemContract *var = VarOf(item);
    if (!var || var->Kind != kvVar)
        return;
    QString text = item->text(3);
    text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    double value = 0;
    // Text that is not a number leaves the variable and the change marks alone; the rebuild below
    // then puts the old value back in the cell.
    if (ConvertFloatStr3(text, value)) {
        var->SetValue(value);
        FSmeta->StateDoc = 2;
        FSmeta->ParamModify = true;
    }
    // Deferred because this runs inside the item's own change signal, and Rebuild deletes that
    // item.
    QTimer::singleShot(0, this, [this] { Rebuild(); });
}

void TKoefChangeCostTree::ItemClicked(QTreeWidgetItem *item, int column)
{
    if (column != 3)
        return;
    TVarItemContract *var = VarOf(item);
    if (!var || var->Kind != kvKoef)
        return;
    const QString name = var->GetVarName();
    const bool base = name == QStringLiteral("І_б");
    if (!base && name != QStringLiteral("І_у"))
        return;
    const int lang = Lang();
    // The dialog works on copies; they go back into the variable only on the result 1, so a
    // cancelled choice changes nothing.
    QString note = var->GetDiscript(lang);
    QString formula;
    double value = var->GetValue();
    bool fact = var->IsFact;
    QString begYear = var->IndxBegYear;
    QString endYear = var->IndxEndYear;
    int32_t begMonth = var->IndxBegMonth;
    int32_t endMonth = var->IndxEndMonth;
    if (fmKoefIndexSMRSelectDlg(this, base ? 3 : 4, QStringLiteral("2021"), begYear, endYear, begMonth, endMonth,
                                lang, value, note, formula, fact) != 1)
        return;
    var->SetDiscript(lang, note);
    var->SetValue(value);
    var->IsFact = fact;
    var->IndxBegYear = begYear;
    var->IndxEndYear = endYear;
    var->IndxBegMonth = begMonth;
    var->IndxEndMonth = endMonth;
    FSmeta->StateDoc = 2;
    FSmeta->ParamModify = true;
    Rebuild();
}
