/*
 * Keeps two parallel lists for a table view: the projects themselves, and display rows that either
 * carry a caption or hold an index into the projects. Views reach a project through its row, so
 * sorting rearranges the rows while the project list stays put. Whatever changes the project list
 * must bring the rows into step within the same reset or insert bracket, or the row indices point
 * at wrong or absent projects. FillRecentView uses the public calls to build a grouped list, whose
 * caption rows then switch sorting off.
 */
#include "UManagerProjectModel.h"

#include "Translation.h"
#include "UClassUserParams.h"
#include "Util.h"
#include "Win1251.h"

#include <algorithm>

// Gives row i the project i, dropping captions and any earlier sort order. It sends no signals of
// its own, so callers run it between beginResetModel and endResetModel.
void TManagerProjectModel::RowsOfProjects()
{
    FRows.clear();
    FRows.reserve(FProjects.size());
    for (size_t i = 0; i < FProjects.size(); ++i)
        FRows.push_back({QString(), int(i), int(i)});
}

void TManagerProjectModel::SetProjects(std::vector<CDataProject> projects)
{
    beginResetModel();
    FProjects = std::move(projects);
    RowsOfProjects();
    endResetModel();
}

void TManagerProjectModel::RefillProjects(const std::function<void(std::vector<CDataProject> &)> &fill)
{
    beginResetModel();
    try {
        // Until RowsOfProjects runs, FRows still describes the old list, so the callback must not
        // ask this model for projects while it refills.
        fill(FProjects);
    } catch (...) {
        // The rows may now index past a half-filled list, so both lists are emptied. The reset
        // must also be closed before rethrowing, or attached views stay in the middle of it.
        FProjects.clear();
        FRows.clear();
        endResetModel();
        throw;
    }
    RowsOfProjects();
    endResetModel();
}

void TManagerProjectModel::AddCaption(const QString &caption)
{
    // The announcement comes before the push, so the current size is the index the new row will
    // get; first and last are equal because one row is added.
    beginInsertRows({}, int(FRows.size()), int(FRows.size()));
    FRows.push_back({caption, -1, int(FRows.size())});
    endInsertRows();
}

void TManagerProjectModel::AddProject(const CDataProject &project)
{
    beginInsertRows({}, int(FRows.size()), int(FRows.size()));
    FProjects.push_back(project);
    // The project was pushed just before, so its index is the new size minus one. After a caption
    // and project A, adding B gives row 2 with project index 1.
    FRows.push_back({QString(), int(FProjects.size()) - 1, int(FRows.size())});
    endInsertRows();
}

void TManagerProjectModel::Clear() { SetProjects({}); }

// The pointer goes into FProjects: it survives a sort, which moves only rows, but not a refill or
// an added project, which may reallocate the vector.
const CDataProject *TManagerProjectModel::Project(int row) const
{
    if (row < 0 || row >= int(FRows.size()) || FRows[row].Project < 0)
        return nullptr;
    return &FProjects[size_t(FRows[row].Project)];
}

// A linear search from the top that passes over captions. Where the recent view lists a project
// under two groups, the upper row is returned.
int TManagerProjectModel::RowOf(const QString &guid) const
{
    for (int row = 0; row < int(FRows.size()); ++row)
        if (const CDataProject *p = Project(row); p && p->Guid == guid)
            return row;
    return -1;
}

int TManagerProjectModel::rowCount(const QModelIndex &parent) const
{
    // A flat table has no children, so a valid parent must report zero rows.
    return parent.isValid() ? 0 : int(FRows.size());
}

int TManagerProjectModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : colCount; }

QString TManagerProjectModel::SumText(double value)
{
    // Only an exact zero is blank; 0.4 still goes through the format.
    return value == 0 ? QString() : FormatFloat(QStringLiteral("#,##0"), value);
}

QVariant TManagerProjectModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(FRows.size()))
        return {};
    const TRow &row = FRows[index.row()];
    const CDataProject *project = Project(index.row());
    // Alignment is answered before the caption check, so caption rows are aligned by column too.
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case colNum:
        case colDate:
            return int(Qt::AlignCenter);
        case colSummaAll:
        case colSummaDC:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // Display and edit roles share the values below, so an editor opens with the text shown in the
    // cell.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (!project)
        return index.column() == colName ? QVariant(row.Caption) : QVariant();
    const CDataProject &p = *project;
    switch (index.column()) {
    case colNum:
        return p.Num;
    case colShifr:
        return p.Shifr;
    case colName:
        return p.Name;
    case colSummaAll:
        return SumText(p.SummaAll);
    case colSummaDC:
        return SumText(p.SUM_DC);
    case colComment:
        return p.Comment;
    case colDate:
        return p.EditDate.isValid() ? p.EditDate.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    return {};
}

QVariant TManagerProjectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case colNum:
        return Tr(QStringLiteral("№"));
    case colShifr:
        return Tr(QStringLiteral("Шифр"));
    case colName:
        return FNameCaption.isEmpty() ? Tr(QStringLiteral("Наименование")) : FNameCaption;
    case colSummaAll:
        return Tr(QStringLiteral("Сумма по смете 1П"));
    case colSummaDC:
        return Tr(QStringLiteral("Сумма по ДЦ"));
    case colComment:
        return Tr(QStringLiteral("Примечание"));
    case colDate:
        return Tr(QStringLiteral("Изменен"));
    }
    return {};
}

Qt::ItemFlags TManagerProjectModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the name is stored when edited; the cipher, the sums and the
    // comment open an editor whose text the next reload replaces.
    if (index.isValid() && Project(index.row()) && index.column() != colNum && index.column() != colDate)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TManagerProjectModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != colName || !Project(index.row()) || !Rename)
        return false;
    // This reference is held across the Rename call, so the callback must not refill or extend the
    // model's list.
    CDataProject &project = FProjects[size_t(FRows[index.row()].Project)];
    // Rename receives the text as typed, while the model stores it trimmed once Rename has agreed;
    // on refusal the old name has not been touched.
    if (!Rename(project, value.toString()))
        return false;
    project.Name = value.toString().trimmed();
    emit dataChanged(index, index);
    return true;
}

void TManagerProjectModel::SetNameCaption(const QString &caption)
{
    FNameCaption = caption;
    emit headerDataChanged(Qt::Horizontal, colName, colName);
}

void TManagerProjectModel::sort(int column, Qt::SortOrder order)
{
    // Three-way comparison of two projects by the column: negative, zero or positive. Direction is
    // applied by the caller, so that ties can be told apart from order.
    const auto key = [column](const CDataProject &a, const CDataProject &b) -> int {
        const auto cmp = [](auto x, auto y) { return x < y ? -1 : y < x ? 1 : 0; };
        switch (column) {
        case colNum:
            return cmp(a.Num, b.Num);
        case colShifr:
            return CompareWin1251(a.Shifr, b.Shifr);
        case colName:
            return CompareWin1251(a.Name, b.Name);
        case colSummaAll:
            return cmp(a.SummaAll, b.SummaAll);
        case colSummaDC:
            return cmp(a.SUM_DC, b.SUM_DC);
        case colDate:
            return cmp(a.EditDate, b.EditDate);
        default:
            return QString::compare(a.Comment, b.Comment);
        }
    };
    // Caption rows (the groups of the recent view) keep the rows below them
    // in their place.
    if (std::any_of(FRows.begin(), FRows.end(), [](const TRow &row) { return row.Project < 0; }))
        return;
    beginResetModel();
    // Stable by the rows' places: a stable sort takes temporary room of
    // half the list from the allocator at every sort.
    for (size_t i = 0; i < FRows.size(); ++i)
        FRows[i].Place = int(i);
    // Only rows move. Projects numbered 30, 10, 20 in ascending order give rows with indices 1, 2,
    // 0, while FProjects keeps its order.
    std::sort(FRows.begin(), FRows.end(), [&](const TRow &a, const TRow &b) {
        const int c = key(FProjects[size_t(a.Project)], FProjects[size_t(b.Project)]);
        if (c != 0)
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        // Ties ignore the direction, so equal rows keep their previous order in a descending sort
        // as well.
        return a.Place < b.Place;
    });
    endResetModel();
}

// Rebuilds the model from the recent projects, group by group. The caption rows it adds make sort
// return early, so the date order set here stays.
void FillRecentView(TManagerProjectModel &model, const TCollLastProj &recent, const QDate &today)
{
    static const char *const Groups[] = {"Сегодня",
                                         "Вчера",
                                         "Неделю назад",
                                         "Более двух недель назад",
                                         "Более месяца назад",
                                         "Более года назад"};
    // Sorting happens on a copy because the caller's list is const and keeps its own order.
    TCollLastProj sorted;
    sorted.Assign(recent);
    sorted.SortByDateEdit();
    model.Clear();
    // The group number serves both as the argument of GetListGroupDays and as the index into
    // Groups, so the bound must equal the number of captions there.
    for (int group = 0; group < 6; ++group) {
        const auto entries = sorted.GetListGroupDays(group, today);
        if (!entries || entries->Count() == 0)
            continue;
        model.AddCaption(Tr(QString::fromUtf8(Groups[group])));
        for (int i = 0; i < entries->Count(); ++i) {
            const TLastProj &e = *entries->Item(i);
            CDataProject p;
            p.Guid = e.Guid;
            // The number is stored as text here; text that is not a number becomes 0.
            p.Num = e.Num.toInt();
            p.Name = e.Name;
            p.Shifr = e.Shifr;
            p.OwnerName = e.Ownername;
            p.CreateDate = e.CreateDAte;
            p.EditDate = e.EditDate;
            p.CodePar = e.CodePar;
            model.AddProject(p);
        }
    }
}
