#pragma once
// The document tree of the project structure frame as an item model: the
// project as the one top row, its estimates as the top row's children in
// the project's list order. The model reads the project on demand, so a
// reset is all a change of the list needs.

#include <QAbstractItemModel>

#include <functional>

class ISmeta;
class TCollSmetaDocument;
class TSmetaDocument;

class TProjectTreeModel : public QAbstractItemModel {
public:
    enum TColumn {
        colIm = 0,   // dxProject_im: short name of the printed form
        colNum,      // dxProject_Num "№"
        colName,     // dxProject_Name "Наименование"
        colVsego,    // dxProjectVsego "Всего с начислениями"
        colTypeDoc,  // dxProjectTypeDoc: document type, -1 the project
        colSumProj,  // dxProject_SumProj "Проектные"
        colSumIzisk, // dxProject_SumIzisk "Изыскательские"
        colSumAdd,   // dxProject_SumAdd "Дополнительные"
        colCount
    };
    enum TRole {
        StateIndexRole = Qt::UserRole + 1, // the node's state image
        ImageIndexRole,                    // the node's image, -1 none
        GuidRole,                          // the document's GUID
    };
    // A typed number of a document: the document and the text.
    using TNumEdited = std::function<void(ISmeta &doc, const QString &text)>;

    explicit TProjectTreeModel(QObject *parent = nullptr);

    // Shows the project (none: an empty tree).
    void SetProject(TCollSmetaDocument *project);
    TCollSmetaDocument *Project() const { return FProject; }
    // Re-reads the project's list.
    void Rebuild();
    void SetNumEdited(TNumEdited handler) { FNumEdited = std::move(handler); }

    QModelIndex TopIndex(int column = 0) const;
    QModelIndex IndexOfSmeta(const TSmetaDocument *smeta, int column = 0) const;
    // The node's estimate (none for the project node); the node's document.
    TSmetaDocument *SmetaAt(const QModelIndex &index) const;
    ISmeta *DocAt(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    QString SumText(ISmeta &doc, int column) const;

    TCollSmetaDocument *FProject = nullptr;
    TNumEdited FNumEdited;
};
