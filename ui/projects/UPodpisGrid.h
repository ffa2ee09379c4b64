#pragma once
// A grid of signature lines in one language: the print check, the post, the
// name and the heading check. It edits the list it is given in place and
// tells its owner of every change; lines that are not printed, and the
// names of heading lines, are drawn grey.

#include <QTableWidget>

#include <functional>

class TCollPodpis;

class TPodpisGrid : public QTableWidget {
public:
    enum { colPrint = 0, colDolg, colName, colFreeString, colCount };

    explicit TPodpisGrid(QWidget *parent = nullptr);

    // Shows the list (none: empty) in the language (0 Russian, 1
    // Ukrainian); the list stays the caller's.
    void SetList(TCollPodpis *podpis, int lang);
    TCollPodpis *List() const { return FPodpis; }
    int Lang() const { return FLang; }
    // Called after a check was toggled or a text was edited.
    std::function<void()> OnModified;

private:
    void Reload();
    void CellClicked(int row, int column);
    void CellEdited(int row, int column);
    void PaintGrey(int row);

    TCollPodpis *FPodpis = nullptr;
    int FLang = 0;
    bool FLoading = false;
};
