/*
 * Runs a modal list in which organisation categories are edited and one is picked. The constructor
 * hands the table model its SQL and checks, and Reopen reads the rows and puts the focus on a
 * given id. Additions, saves, deletions and the final choice each add a bit to FIsChangeCategory,
 * which SelectCategory returns even when the dialog was cancelled, so that the caller knows
 * whether its own category names are out of date.
 */
#include "UfmCategoryOrgs.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UConstStr.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QToolBar>

namespace {

const QString NoCategoryId = QStringLiteral("0");

} // namespace

TfmCategoryOrgs::TfmCategoryOrgs(QWidget *owner, TIBDatabase &db, int mode, const QString &categoryId)
    : TfmDbList(owner, db,
                {{QStringLiteral("ID"), 0, QStringLiteral("Код")},
                 {QStringLiteral("NAME"), 256, QStringLiteral("Наименование")}},
                {{QStringLiteral("NAME"), QStringLiteral("Наименование"), 250}}),
      FCurCategory(categoryId)
{
    (void)mode; // the picker is the only mode
    setObjectName(QStringLiteral("fmCategoryOrgs"));
    setWindowTitle(Tr(QStringLiteral("Категории организаций")));
    setMinimumSize(300, 350);

    LayOutPicker();

    TDbTableModel *model = Model();
    model->SelectSQL = QStringLiteral("select id, name from category order by name");
    model->FixedRows = {{{QStringLiteral("ID"), NoCategoryId}, {QStringLiteral("NAME"), Tr(QStringLiteral("Без категории"))}}};
    model->InsertSQL = QStringLiteral("insert into category (id, name) values (:ID, :NAME)");
    model->UpdateSQL = QStringLiteral("update category set id = :ID, name = :NAME where id = :OLD_ID");
    // Order matters: the organisations are moved to category 0 before the category goes, so none
    // is left with the id of a deleted category.
    model->DeleteSQL = {QStringLiteral("update company set id_category = 0 where id_category = :OLD_ID"),
                        QStringLiteral("delete from category where id = :OLD_ID")};
    model->CanEditRow = [model](int row) {
        const QString id = model->Value(row, QStringLiteral("ID"));
        return !id.isEmpty() && id != NoCategoryId;
    };
    model->BeforePost = [this](const TDbRecord &row, TDbState) { CheckName(row); };
    Reopen(categoryId);
}

// Reads the rows again and finds the id anew, because row numbers shift when the list is re-sorted
// by name. An unknown id such as "-1" puts the focus on row 0.
void TfmCategoryOrgs::Reopen(const QString &id)
{
    Model()->Open();
    const int row = Model()->Find(QStringLiteral("ID"), id);
    Grid()->SetCurrentRow(row >= 0 ? row : 0);
    UpdateActions();
}

// Runs from BeforePost and refuses a row by throwing EDbRowRefused, so a name of spaces alone or
// one that another category holds stops the save.
void TfmCategoryOrgs::CheckName(const TDbRecord &row) const
{
    const QString name = row.value(QStringLiteral("NAME"));
    if (name.trimmed().isEmpty())
        throw EDbRowRefused(Tr(QStringLiteral("Введите наименование категории!")));
    // A category keeps its own name; another row's name is refused.
    const int same = QueryCount(Model()->Database(),
                             QStringLiteral("select count(*) from category where name = :name and id <> :id"),
                             [&](TIBSQL &q) {
                                 q.ParamByName(QStringLiteral("name")).SetString(name);
                                 q.ParamByName(QStringLiteral("id")).SetInteger(row.value(QStringLiteral("ID")).toLongLong());
                             });
    if (same > 0)
        throw EDbRowRefused(Tr(QStringLiteral("Такая категория уже существут!")));
}

void TfmCategoryOrgs::AddRow()
{
    if (Model()->IsEditing())
        return;
    if (AppendRow(QStringLiteral("GEN_CATEGORY"), {{QStringLiteral("NAME"), QString()}}, true))
        FIsChangeCategory |= CategoryAdded;
}

void TfmCategoryOrgs::DeleteRow()
{
    const int row = Grid()->CurrentRow();
    if (Model()->IsEditing() || row < 0)
        return;
    const QString id = Model()->Value(row, QStringLiteral("ID"));
    if (id.isEmpty() || id == NoCategoryId)
        return;
    try {
        const int used = QueryCount(Model()->Database(),
                                 QStringLiteral("select count(*) from company where id_category = :id"),
                                 [&](TIBSQL &q) { q.ParamByName(QStringLiteral("id")).SetInteger(id.toLongLong()); });
        // An unused category is deleted without a question; the user is asked when at least one
        // organisation would be moved to 0.
        if (used > 0 && QVMessageBox(Tr(QStringLiteral("Удалить выбранную категорию?")), ProgramName,
                                     MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        Model()->Delete(row);
        FIsChangeCategory |= CategoryDeleted;
        // The focus stays on the same row number or moves to the new last row: deleting row 3 of
        // rows 0 to 3 leaves 3 rows, and qMin(3, 2) gives 2.
        Grid()->SetCurrentRow(qMin(row, Model()->Count() - 1));
    } catch (const std::exception &e) {
        ShowDbError(e);
    }
}

void TfmCategoryOrgs::UpdateActions()
{
    TfmDbList::UpdateActions();
    const QString id = Model()->Value(Grid()->CurrentRow(), QStringLiteral("ID"));
    actDelete->setEnabled(actDelete->isEnabled() && !id.isEmpty() && id != NoCategoryId);
}

void TfmCategoryOrgs::AfterPost()
{
    FIsChangeCategory |= CategorySaved;
    // The id is taken before Reopen, since the saved name may have moved the row to another place
    // in the order.
    const QString id = Model()->Value(Grid()->CurrentRow(), QStringLiteral("ID"));
    try {
        Reopen(id);
    } catch (const std::exception &e) {
        ShowDbError(e);
    }
}

void TfmCategoryOrgs::Choose()
{
    // A row still being edited is saved first; if that fails, the dialog stays open and nothing is
    // chosen.
    if (!PostEdit())
        return;
    const int row = Grid()->CurrentRow();
    if (row < 0)
        return;
    FCurCategory = Model()->Value(row, QStringLiteral("ID"));
    FCurCategoryName = Model()->Value(row, QStringLiteral("NAME"));
    FIsChangeCategory |= CategoryChosen;
    FApply = true;
    accept();
}

int SelectCategory(TIBDatabase *db, QString &categoryId, QString &categoryName)
{
    if (!db)
        return 0;
    TfmCategoryOrgs form(DefaultOwner(), *db, 1, categoryId);
    form.exec();
    if (form.Apply()) {
        categoryId = form.CurCategory();
        categoryName = form.CurCategoryName();
    }
    // A category renamed and then chosen gives 2 | 1 = 3; one renamed before a cancel gives 2,
    // with the id and name left as they were.
    return form.IsChangeCategory();
}
