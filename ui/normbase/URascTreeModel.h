#pragma once
// The rates tree of the normative base window as an item model: the
// tables of the open book (level 0) and the rate records of each table
// (level 1). The model owns the tables' information and the records.

#include "UClassIBRascenkaParent.h"
#include "UClassSbornikInfo.h"
#include "UEditDBData.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QSet>

#include <memory>
#include <vector>

class TRascTreeModel : public QAbstractItemModel {
public:
    explicit TRascTreeModel(QObject *parent = nullptr);
    ~TRascTreeModel() override;

    // --- What the view shows.
    void SetTpBook(int tpBook) { FTpBook = tpBook; }
    int TpBook() const { return FTpBook; }
    // Novelty group and complexity category of non-standard equipment.
    void SetGroups(int novelty, int hard);
    // Codes (short form) whose rows get the highlight colour; an invalid
    // colour switches the highlight off.
    void SetHighlight(const QSet<QString> &codes, const QColor &color);
    // Every cell is to be drawn again (language switch).
    void Reshow();

    // --- Contents.
    void Clear();
    // Each table gets one placeholder child.
    void SetTables(std::vector<std::unique_ptr<TSbornikInfo>> tables);
    int TableCount() const { return static_cast<int>(FTables.size()); }
    TSbornikInfo *Table(int table) const;
    int RateCount(int table) const;
    TIBRascenkaParent *Rate(int table, int row) const;
    // The table's rows replaced by the records.
    void SetRates(int table, std::vector<std::unique_ptr<TIBRascenkaParent>> rates);
    // The rate row takes the record (its cells drawn again); the row removed.
    void ReplaceRate(int table, int row, std::unique_ptr<TIBRascenkaParent> record);
    void RemoveRate(int table, int row);
    // The first child is a placeholder (the table's rates are not read).
    bool IsTableUnread(int table) const;

    QModelIndex TableIndex(int table, int column = 0) const;
    QModelIndex RateIndex(int table, int row, int column = 0) const;
    // -1 for a table row's parent; the table of a rate row.
    static int TableOf(const QModelIndex &index);

    // QAbstractItemModel.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    void SetTrudCaption(const QString &caption);

private:
    QVariant TableData(const TSbornikInfo &t, int column, int role) const;
    QVariant RateData(const TIBRascenkaParent &r, int column, int role) const;

    struct TTableNode {
        std::unique_ptr<TSbornikInfo> Info;
        std::vector<std::unique_ptr<TIBRascenkaParent>> Rates;
    };
    std::vector<TTableNode> FTables;
    int FTpBook = 1;
    int FNovelty = 0;
    int FHard = 0;
    QSet<QString> FHighlight;
    QColor FHighlightColor;
    QString FTrudCaption = QStringLiteral("Трудозатраты");
    mutable bool FLoggedError = false;
};

#include <QStyledItemDelegate>

class QTreeView;

// Draws the cells of a tree as usual and makes a row as high as the
// wrapped text of its widest-wrapping cell needs in its column's width.
class TWrapDelegate : public QStyledItemDelegate {
public:
    explicit TWrapDelegate(QTreeView *view);
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QTreeView *FView;
};
