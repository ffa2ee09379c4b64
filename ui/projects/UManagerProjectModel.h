#pragma once
// The rows of the project manager's project list: one CDataProject per row
// (or a caption row without data, as the group rows of the recent view),
// in the columns of the list. Sorting orders two project rows by the
// column's value: numbers and dates numerically, name and cipher byte-wise
// in Windows-1251.

#include "UInterfaceProjSettings.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class TCollLastProj;

class TManagerProjectModel : public QAbstractTableModel {
public:
    enum TColumn { colNum, colShifr, colName, colSummaAll, colSummaDC, colComment, colDate, colCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row.
    void SetProjects(std::vector<CDataProject> projects);
    // Replaces every row by the projects that `fill` leaves in the list it
    // is given: the model's own, holding the projects shown so far, to be
    // refilled in place (TManagerProgData::ProjectsOfFolder), so that a
    // list shown again and again keeps its memory. Should `fill` fail, the
    // model is left empty and the failure passed on.
    void RefillProjects(const std::function<void(std::vector<CDataProject> &)> &fill);
    // A caption row (no project), e.g. a group of the recent view.
    void AddCaption(const QString &caption);
    void AddProject(const CDataProject &project);
    void Clear();

    // The project of the row; none for a caption row or a row out of range.
    const CDataProject *Project(int row) const;
    // The row of the GUID; -1 when none.
    int RowOf(const QString &guid) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A name edited in the grid goes through Rename (false keeps the old
    // name); the other columns store nothing.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    std::function<bool(const CDataProject &project, const QString &name)> Rename;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The caption of the name column (the selected folder's text).
    void SetNameCaption(const QString &caption);

    // Sums as whole numbers with thousands separators; empty when 0.
    static QString SumText(double value);

private:
    // A row: a caption, or the place of its project in FProjects. Place: the
    // row's place before a sort, which rows equal in the column keep.
    struct TRow {
        QString Caption;
        int Project = -1;
        int Place = 0;
    };
    void RowsOfProjects();
    std::vector<CDataProject> FProjects;
    std::vector<TRow> FRows;
    QString FNameCaption;
};

// The recent view: the list sorted by edit date, newest first, in the groups
// "Сегодня" to "Более года назад" by their day ranges from today; a group
// with entries adds its caption row and one row per entry (an entry two
// ranges hold is listed under both); empty groups add nothing.
void FillRecentView(TManagerProjectModel &model, const TCollLastProj &recent, const QDate &today);
