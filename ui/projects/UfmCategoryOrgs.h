#pragma once
// "Категории организаций": the categories into which organisations are
// filed. The user adds, renames and deletes categories and picks one. The
// category 0 ("Все", held by the database from its creation) and the fixed
// row "Без категории" (also 0) are neither edited nor deleted; deleting a
// category moves its organisations to 0. Each write is committed at once.

#include "UfmDbList.h"

#include <QString>

// Bits of IsChangeCategory.
inline constexpr int CategoryChosen = 1;
inline constexpr int CategorySaved = 2;
inline constexpr int CategoryDeleted = 4;
inline constexpr int CategoryAdded = 8;

class TfmCategoryOrgs : public TfmDbList {
public:
    // Mode 1: the picker (the only mode). The list is positioned on the
    // category of that id ("-1": none).
    TfmCategoryOrgs(QWidget *owner, TIBDatabase &db, int mode, const QString &categoryId);

    bool Apply() const { return FApply; }
    const QString &CurCategory() const { return FCurCategory; }
    const QString &CurCategoryName() const { return FCurCategoryName; }
    int IsChangeCategory() const { return FIsChangeCategory; }

    // "Применить", a double click: the focused row is chosen.
    void Choose() override;

private:
    void AddRow() override;
    void DeleteRow() override;
    void UpdateActions() override;
    void AfterPost() override;
    void CheckName(const TDbRecord &row) const;
    void Reopen(const QString &id);

    bool FApply = false;
    QString FCurCategory;
    QString FCurCategoryName;
    int FIsChangeCategory = 0;
};

// The category list over the projects database, positioned on the id; when
// the user chose a category the id and the name become its own. Returns
// the bits of IsChangeCategory; 0 at once without a database.
int SelectCategory(TIBDatabase *db, QString &categoryId, QString &categoryName);
