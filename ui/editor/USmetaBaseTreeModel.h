#pragma once
// The rate tree of the form-2-П frame: an item model straight over the
// estimate's nested lines (no copies). A section's rows are the lines of its
// own list. Each index carries its line; columns are found by their role
// below, never by a fixed position elsewhere.

#include <QAbstractItemModel>

#include <vector>

class TCollRascenkaParent;
class TDopZatrati;
class TRascenkaParent;

class TSmetaBaseTreeModel : public QAbstractItemModel {
public:
    enum Column { colIco, colNum, colObosnov, colHaracter, colEdIzm, colObem, colBasis, colStoimost, ColumnCount };
    // The item role of the line of an index.
    static constexpr int LineRole = Qt::UserRole + 1;

    explicit TSmetaBaseTreeModel(QObject *parent = nullptr);

    // The estimate's top-level list (not owned); none empties the tree.
    // `lang` is the project's print language of the basis codes.
    void SetLines(TCollRascenkaParent *lines, int lang);
    TCollRascenkaParent *Lines() const { return FLines; }
    // The additional-cost rows shown after the lines (not owned; the
    // caller passes those it shows). Call Reload after.
    void SetDopZat(std::vector<TDopZatrati *> rows, int digCount);
    // Call after lines were added, moved or deleted.
    void Reload();

    // The line of an index; none for an additional-cost row.
    TRascenkaParent *LineAt(const QModelIndex &index) const;
    // The additional cost of a closing row; none for a line.
    TDopZatrati *DopZatAt(const QModelIndex &index) const;
    QModelIndex IndexOf(const TRascenkaParent *line, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Cells of the basis code, characteristic, unit and main indicator of a
    // line open an editor; the frame decides whether the line allows it.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    TCollRascenkaParent *ListOf(const QModelIndex &parent) const;

    TCollRascenkaParent *FLines = nullptr;
    int FLang = 0;
    std::vector<TDopZatrati *> FDopZat;
    int FDigCount = 2;
};
