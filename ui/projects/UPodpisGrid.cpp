/*
 * Shows a borrowed list of signature lines in a table and writes edits straight back into it.
 * Checks change through CellClicked and texts through CellEdited, both ending in OnModified. Row
 * numbers equal list positions, so the owner must call SetList again after adding or removing
 * lines, and before destroying the list.
 */
#include "UPodpisGrid.h"

#include "Translation.h"
#include "UClassPodpisi.h"

#include <QHeaderView>
#include <QPalette>

namespace {

QTableWidgetItem *CheckItem(bool checked)
{
    auto *item = new QTableWidgetItem;
    // Toggled by a click on the cell, not by the view.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

TPodpisGrid::TPodpisGrid(QWidget *parent) : QTableWidget(0, colCount, parent)
{
    setHorizontalHeaderLabels({QString(), Tr(QStringLiteral("Должность")), Tr(QStringLiteral("Фамилия")),
                               Tr(QStringLiteral("Заголовок"))});
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(colPrint, QHeaderView::Fixed);
    header->resizeSection(colPrint, 28);
    header->setSectionResizeMode(colDolg, QHeaderView::Stretch);
    header->setSectionResizeMode(colName, QHeaderView::Stretch);
    header->setSectionResizeMode(colFreeString, QHeaderView::ResizeToContents);
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int column) { CellClicked(row, column); });
    connect(this, &QTableWidget::cellChanged, this, [this](int row, int column) { CellEdited(row, column); });
}

void TPodpisGrid::SetList(TCollPodpis *podpis, int lang)
{
    FPodpis = podpis;
    // Any value other than 1 falls back to 0, which keeps the index into Dolg and Name within the
    // two languages.
    FLang = lang == 1 ? 1 : 0;
    Reload();
}

void TPodpisGrid::Reload()
{
    // Filling cells emits cellChanged; the flag keeps CellEdited from taking that for the user's
    // typing.
    FLoading = true;
    setRowCount(FPodpis ? FPodpis->Count() : 0);
    for (int row = 0; row < rowCount(); ++row) {
        const TPodpis *p = FPodpis->Item(row);
        setItem(row, colPrint, CheckItem(p->IsPrint));
        setItem(row, colDolg, new QTableWidgetItem(p->Dolg[FLang]));
        setItem(row, colName, new QTableWidgetItem(p->Name[FLang]));
        setItem(row, colFreeString, CheckItem(p->IsFreeString));
        PaintGrey(row);
    }
    FLoading = false;
}

// Needs the row's items in place and FLoading set, because changing a brush emits cellChanged for
// the text cells as well.
void TPodpisGrid::PaintGrey(int row)
{
    const TPodpis *p = FPodpis->Item(row);
    const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
    const QBrush normal = palette().brush(QPalette::Active, QPalette::Text);
    item(row, colDolg)->setForeground(p->IsPrint ? normal : grey);
    // The post depends on the print check alone, while the name also turns grey on a heading line.
    item(row, colName)->setForeground(p->IsPrint && !p->IsFreeString ? normal : grey);
}

void TPodpisGrid::CellClicked(int row, int column)
{
    TPodpis *p = FPodpis ? FPodpis->Item(row) : nullptr;
    if (!p || (column != colPrint && column != colFreeString))
        return;
    // The reference changes the line itself; the cell's check mark is then set to follow it.
    bool &flag = column == colPrint ? p->IsPrint : p->IsFreeString;
    flag = !flag;
    FLoading = true;
    item(row, column)->setCheckState(flag ? Qt::Checked : Qt::Unchecked);
    PaintGrey(row);
    FLoading = false;
    // Called after FLoading is cleared, so a callback that edits the grid is handled normally.
    if (OnModified)
        OnModified();
}

void TPodpisGrid::CellEdited(int row, int column)
{
    if (FLoading)
        return;
    TPodpis *p = FPodpis ? FPodpis->Item(row) : nullptr;
    if (!p || (column != colDolg && column != colName))
        return;
    (column == colDolg ? p->Dolg : p->Name)[FLang] = item(row, column)->text();
    if (OnModified)
        OnModified();
}
