/*
 * Presents a project and its estimates to Qt views as a two-level tree, working out the cells when
 * a view asks for them. A node is known by its internal id: index() stores it, SmetaAt and DocAt
 * turn it back into a document, and data, flags and setData work from that document. Rows are
 * positions in the project's list, so a change of the list makes existing indexes stale and must
 * be followed by Rebuild or SetProject. A typed number is passed to the handler given to
 * SetNumEdited, which has to be set before editing works.
 */
#include "UProjectTreeModel.h"

#include "Translation.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UProjectStructure.h"
#include "Util.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <stdexcept>

namespace {

// Internal ids: 0 the project, n + 1 the estimate n.
constexpr quintptr TopId = 0;

// A small round mark of the state images: saved none, deleted red, changed
// blue, excluded grey; the act's executions a green square.
QIcon StateIcon(int state)
{
    // One function serves both icon columns, because the state numbers 1, 2 and 4 do not collide
    // with the image number 99. Other values, such as state 0 or image -1, leave before the pixmap
    // is made and give an empty icon.
    QColor colour;
    switch (state) {
    case 1: colour = QColor(200, 40, 40); break;
    case 2: colour = QColor(40, 90, 200); break;
    case StateImageExcluded: colour = QColor(150, 150, 150); break;
    case ImageActExecution: colour = QColor(40, 150, 60); break;
    default: return QIcon();
    }
    QPixmap pixmap(12, 12);
    // A new pixmap has undefined contents, so without this fill the corners around the mark could
    // show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    if (state == ImageActExecution)
        painter.drawRect(2, 2, 8, 8);
    else
        painter.drawEllipse(1, 1, 10, 10);
    return QIcon(pixmap);
}

} // namespace

TProjectTreeModel::TProjectTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

void TProjectTreeModel::SetProject(TCollSmetaDocument *project)
{
    // The pointer is swapped inside the reset, so views drop their old indexes before they ask
    // about the new project. The project is not owned here and must stay alive until another one
    // or null is set.
    beginResetModel();
    FProject = project;
    endResetModel();
}

void TProjectTreeModel::Rebuild()
{
    // Nothing needs recomputing between the two calls, since rowCount and data read the project's
    // list directly. The pair makes the views forget their indexes and ask again.
    beginResetModel();
    endResetModel();
}

QModelIndex TProjectTreeModel::TopIndex(int column) const { return index(0, column); }

QModelIndex TProjectTreeModel::IndexOfSmeta(const TSmetaDocument *smeta, int column) const
{
    if (!FProject || !smeta)
        return QModelIndex();
    const int row = FProject->IndexOf(smeta);
    // An estimate that is not in the project's list has a negative row and gives an invalid index.
    return row < 0 ? QModelIndex() : index(row, column, TopIndex());
}

TSmetaDocument *TProjectTreeModel::SmetaAt(const QModelIndex &index) const
{
    if (!FProject || !index.isValid() || index.internalId() == TopId)
        return nullptr;
    // Undoes the shift made in index(): estimate 0 has id 1 and estimate 4 has id 5, which keeps
    // id 0 free for the project node.
    return FProject->GetItem(int(index.internalId() - 1));
}

ISmeta *TProjectTreeModel::DocAt(const QModelIndex &index) const
{
    if (!FProject || !index.isValid())
        return nullptr;
    if (index.internalId() == TopId)
        return FProject;
    return SmetaAt(index);
}

QModelIndex TProjectTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!FProject || column < 0 || column >= colCount)
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 ? createIndex(0, column, TopId) : QModelIndex();
    // Only the project node has children. A parent with id 3, which is estimate 2, is refused
    // here, and this keeps the tree two levels deep.
    if (parent.internalId() != TopId || row < 0 || row >= FProject->GetCount())
        return QModelIndex();
    return createIndex(row, column, quintptr(row) + 1);
}

QModelIndex TProjectTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == TopId)
        return QModelIndex();
    // The parent index is given in column 0, by Qt's convention, and this must agree with
    // rowCount, which reports children for column 0 only.
    return createIndex(0, 0, TopId);
}

int TProjectTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!FProject)
        return 0;
    if (!parent.isValid())
        return 1;
    if (parent.internalId() == TopId && parent.column() == 0)
        return FProject->GetCount();
    return 0;
}

int TProjectTreeModel::columnCount(const QModelIndex &) const { return colCount; }

QString TProjectTreeModel::SumText(ISmeta &doc, int column) const
{
    double value = 0;
    // A group that fits no document gives no sum rather than an error in
    // the middle of painting.
    try {
        switch (column) {
        // The address tells the project from an estimate, as the two take their total from
        // different methods.
        case colVsego: value = &doc == FProject ? doc.get_SummaAllD() : doc.get_SummaBezNds(); break;
        case colSumProj: value = doc.getSumSmetaKind({vzProj, vzProjPlan, vzinspVisual, vzinspTool}, {}); break;
        case colSumIzisk:
            value = doc.getSumSmetaKind({vzIzisk, vzIziskKamer, vzEngGeo, vzEngGeoKamer, vzEngGeoDSTU}, {});
            break;
        case colSumAdd: value = doc.getSumSmetaKind({vzNone}, {}); break;
        default: return QString();
        }
    } catch (const std::exception &) {
        return QString();
    }
    // The number format comes from the project's FDigCount for estimates too, so a column is
    // formatted alike in all rows.
    return FormatFloat(GetFormatString(FProject->FDigCount, true, false, false), value);
}

QVariant TProjectTreeModel::data(const QModelIndex &index, int role) const
{
    ISmeta *doc = DocAt(index);
    if (!doc)
        return QVariant();
    // DocAt has already excluded a missing project and an invalid index, so from here on a null
    // smeta means the project node.
    TSmetaDocument *smeta = SmetaAt(index);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (column) {
        case colIm: return smeta ? TypePrintShortOf(smeta, FProject->LangPrn) : QString();
        case colNum: return doc->get_Num();
        case colName: return smeta ? DocTreeName(*smeta) : ProjectTreeName(*FProject);
        case colTypeDoc: return QString::number(smeta ? smeta->get_TypeSmeta() : -1);
        default: return SumText(*doc, column);
        }
    case Qt::DecorationRole:
        // The icons are drawn from the model's own roles, so what is painted cannot differ from
        // what StateIndexRole and ImageIndexRole report.
        if (column == colIm)
            return StateIcon(data(index, StateIndexRole).toInt());
        if (column == colNum)
            return StateIcon(data(index, ImageIndexRole).toInt());
        return QVariant();
    case Qt::TextAlignmentRole:
        // colTypeDoc stands between the sum columns in the enumeration and has to be excepted from
        // the right alignment.
        return column >= colVsego && column != colTypeDoc ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                                          : QVariant();
    case Qt::FontRole:
        if (!smeta) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return QVariant();
    case Qt::ForegroundRole: return smeta ? QVariant() : QVariant(QColor(128, 0, 0));
    case StateIndexRole: return smeta ? DocStateIndex(*smeta) : doc->get_StateDoc();
    case ImageIndexRole: return DocImageIndex(*doc);
    case GuidRole: return doc->get_CodeSelf();
    default: return QVariant();
    }
}

QVariant TProjectTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case colNum: return Tr(QStringLiteral("№"));
    case colName: return Tr(QStringLiteral("Наименование"));
    case colVsego: return Tr(QStringLiteral("Всего с начислениями"));
    case colSumProj: return Tr(QStringLiteral("Проектные"));
    case colSumIzisk: return Tr(QStringLiteral("Изыскательские"));
    case colSumAdd: return Tr(QStringLiteral("Дополнительные"));
    default: return QString();
    }
}

Qt::ItemFlags TProjectTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the number is typed in the tree, and never of a deleted estimate.
    if (index.column() == colNum) {
        const TSmetaDocument *smeta = SmetaAt(index);
        // The project node has no estimate, so its number can be edited; state 1 marks a deleted
        // estimate.
        if (!smeta || smeta->StateDoc != 1)
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool TProjectTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Asking flags() again applies the same rule to calls that do not come from a view's editor.
    // Without a handler the edit is refused below.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    ISmeta *doc = DocAt(index);
    if (!doc || !FNumEdited)
        return false;
    FNumEdited(*doc, value.toString());
    return true;
}
