#pragma once
// The tree of the cost-change variables of an estimate from construction
// cost or of an expertise calculation (the tab "Расчет коэффициента
// изменения стоимости" under the guidance No. 281): one row per variable
// under its parent, coloured by kind; the value of a kvVar variable is typed
// in place, the indices "І_б" and "І_у" are chosen in the price-index
// dialog. Every change recalculates the estimate and rebuilds the tree.

#include <QTreeWidget>

#include <functional>

class TSmetaDocumentSMRCommon;
class TVarItemContract;

class TKoefChangeCostTree : public QTreeWidget {
public:
    explicit TKoefChangeCostTree(QWidget *parent);

    // The estimate whose variables are shown, and the language of their
    // descriptions (asked at every rebuild and choice).
    void SetSmeta(TSmetaDocumentSMRCommon *smeta, std::function<int()> lang);
    // Recalculates the estimate and shows its variables again.
    void Rebuild();
    // The count of top-level variables of the last rebuild.
    int TopCount() const { return FTopCount; }

    // Reactions (also for tests).
    void ValueEdited(QTreeWidgetItem *item);
    void ItemClicked(QTreeWidgetItem *item, int column);

private:
    void AddRows(QTreeWidgetItem *parent, const QString &guid);
    TVarItemContract *VarOf(QTreeWidgetItem *item) const;
    int Lang() const { return FLang ? FLang() : 0; }

    TSmetaDocumentSMRCommon *FSmeta = nullptr;
    std::function<int()> FLang;
    int FTopCount = 0;
    bool FRebuilding = false;
};
