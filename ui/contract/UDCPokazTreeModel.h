#pragma once
// The variable tree of one group of an averaged-indicator contract price:
// an item model over the group's calculator set (its variables, and the
// children of a variable that is a list), five columns - the tree column,
// the name, the description, the formula and the value - and rows coloured
// by the variable's kind. Only the value of a variable the user enters can
// be edited; the typed text goes to the owner, which rebuilds the model.

#include "VarItemDCU.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>
#include <vector>

class TDCPokazTreeModel : public QAbstractItemModel {
public:
    enum { colTree = 0, colVarName, colName, colFormula, colValue, colCount };

    explicit TDCPokazTreeModel(QObject *parent);

    // The set shown (not owned) and the language of the descriptions.
    void SetSource(TCollCalculatorDCPokaz *set, int lang);
    // Reads the set anew.
    void Rebuild();
    TVarItemDC *VarOf(const QModelIndex &index) const;
    bool HasChildNodes(const QModelIndex &index) const;

    // The typed text of a value cell (any text: the owner decides).
    std::function<void(TVarItemDC &var, const QString &text)> OnValueEdited;

    // The background of a row: a row with children, else by kind.
    static QColor RowColour(TKindVarItem kind, bool hasChildren);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct TNode {
        int Parent = -1;
        int Row = 0;
        TVarItemDC *Var = nullptr;
        std::vector<int> Children;
        QString Texts[colCount];
    };
    void AddNode(int parent, int row, TVarItemDC *var);
    const TNode *NodeOf(const QModelIndex &index) const;

    TCollCalculatorDCPokaz *FSet = nullptr;
    int FLang = 0;
    std::vector<TNode> FNodes;
    std::vector<int> FRoots;
};

// The tree of the variables: multi-line rows as high as their tallest text
// of the description, formula and value in bold type plus 5 pixels, and the
// indentation bands of the ancestors in the colour of a row with children.
class TDCPokazTreeView : public QTreeView {
public:
    explicit TDCPokazTreeView(QWidget *parent);

protected:
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
};
