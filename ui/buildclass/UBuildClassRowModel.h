#pragma once
// The rows of a calculator window (its in-memory row set): one row per
// object of the working list, in list order, each under the columns of
// TBcCol. A value typed into an editor goes to the row through SetValue,
// which runs the calculation's reactions (class, category, loss) and
// reports every other column they changed; the editor that typed keeps its
// text. The complex object's row is drawn bold.

#include "UBuildClassCalc.h"

#include <QAbstractTableModel>

#include <vector>

class TCollBuildClass;

class TBuildClassRowModel : public QAbstractTableModel {
public:
    TBuildClassRowModel(QObject *parent, const TBuildClassCalc &calc);

    void SetList(TCollBuildClass *list) { FList = list; }
    // The display pattern of the amounts (the cost, the minimum wage, the
    // losses).
    void SetAmountFormat(const QString &pattern) { FAmountFormat = pattern; }
    TCollBuildClass *List() const { return FList; }
    const TBuildClassCalc &Calc() const { return FCalc; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display: names as they stand, amounts "0.00", other numbers plain;
    // Edit: the value itself; Font: bold for the complex object.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Edit role: SetValue.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The rows of the list: the complex object recomputed first, then one
    // row per object.
    void Rebuild();
    int AppendRow(const TBuildClassRow &row);
    void RemoveRow(int row);
    TBuildClassRow &Row(int row) { return FRows[size_t(row)]; }
    const TBuildClassRow &Row(int row) const { return FRows[size_t(row)]; }
    // The row of the object of that Id; -1 when none.
    int RowOfId(int32_t id) const;
    // Sets the column of the row and runs what its change runs; every other
    // column that changed is reported (the one set only when asked).
    void SetValue(int row, TBcCol col, const QVariant &value, bool reportOwn = false);
    // Replaces the whole row (a cancelled edit) and reports it; with a
    // column given, the columns that changed other than that one (its
    // editor keeps the text being typed).
    void ResetRow(int row, const TBuildClassRow &values, int skipColumn = -1);
    // A reaction of the calculation that needs the whole row (the service
    // life left, the class again after the activity kinds changed): the
    // function runs on the row, then the changes are reported.
    template <typename F>
    void Apply(int row, F &&work)
    {
        const TBuildClassRow before = FRows[size_t(row)];
        work(FRows[size_t(row)]);
        ReportChanges(row, before, -1);
    }

private:
    void ReportChanges(int row, const TBuildClassRow &before, int skipColumn);

    const TBuildClassCalc &FCalc;
    TCollBuildClass *FList = nullptr;
    std::vector<TBuildClassRow> FRows;
    QString FAmountFormat = QStringLiteral("0.00");
};
