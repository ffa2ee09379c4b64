#pragma once
// The layout text of a grid: which columns are shown, how they are sorted
// and how wide they are, one text per grid in the user's options. Written
// "grid;" then per column "name=visible*sort@width;" (sort 0 none, 1
// descending, 2 ascending; "@width" only when widths are stored).
//
// The functions work on a plain description of the grid, so that every
// kind of grid view can be read into one and set from one.

#include <QString>

#include <vector>

enum TGridSort { gsNone = 0, gsDown = 1, gsUp = 2 };

struct TGridColumnState {
    QString Name; // the column's component name
    QString Caption;
    bool Visible = true;
    int Sort = gsNone;
    int Width = 0;
    int MinWidth = 0;
    bool Sizable = true; // false: a fixed width
    bool DisableCustomizing = false;
    int Band = -1; // index into TGridState::Bands; -1 none
};

struct TGridBandState {
    QString Caption;
    bool Visible = true;
};

struct TGridState {
    QString Name; // the grid's component name
    std::vector<TGridColumnState> Columns;
    std::vector<TGridBandState> Bands;

    TGridColumnState *Column(const QString &name);
    // Every band that holds a visible column is shown, every other hidden.
    void UpdateBands();
};

QString GetGridSetus(const TGridState &grid, bool withWidths);
// Applies the text; items naming no column of the grid are skipped.
void SetGridSetus(TGridState &grid, const QString &text);
