#pragma once
// A strip of cells above or below a tree view that follows its columns:
// the bands over groups of columns and the footer under them. A cell spans
// its columns as they are placed and sized now; a cell whose columns are
// all hidden is not drawn.

#include <QString>
#include <QWidget>

#include <vector>

class QTreeView;

class TColumnStrip : public QWidget {
public:
    struct TCell {
        std::vector<int> Columns;
        QString Text;
        Qt::Alignment Align = Qt::AlignCenter;
    };

    // band: drawn as header sections (above the view), else as a footer.
    TColumnStrip(QTreeView *view, bool band, QWidget *parent);

    void SetCells(std::vector<TCell> cells);
    void SetText(int cell, const QString &text);
    QString Text(int cell) const;
    int CellCount() const { return int(FCells.size()); }
    // Whether any column of the cell is shown.
    bool CellShown(int cell) const;
    // The cell's place in the strip (empty when it is not shown).
    QRect CellRect(int cell) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTreeView *FView;
    bool FBand;
    std::vector<TCell> FCells;
};
