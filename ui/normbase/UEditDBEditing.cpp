/*
 * Adds the editing commands to the normative base window: it creates the actions, places them in
 * the window's menus and runs the editors for rates, corrections, tables, books and sections.
 * Which actions are visible depends on the editing and developer modes and is worked out again
 * whenever the window is shown or activated or a menu opens. A command checks its mode and the
 * focused row, runs a dialog, and then reloads the part of the window that the write changed. The
 * commands share the window's single query object and its rates tree, so pointers to records must
 * not be kept across a reload.
 */
#include "UEditDBEditing.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UCloseGuard.h"
#include "UConstStr.h"
#include "UFailureText.h"
#include "UIBRascenkaDB.h"
#include "UNormBaseEditing.h"
#include "UPravaOfCurrentUser.h"
#include "URascTreeModel.h"
#include "UdmData.h"
#include "UfmEditBook.h"
#include "UfmEditDB.h"
#include "UfmEditSection.h"
#include "UfmEditTable.h"
#include "UfrPopravki.h"
#include "UfrTech.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

void EditingMessage(const QString &text, int icon) { QVMessageBox(text, ProgramName, MB_OK | icon); }
bool Question(const QString &text) { return QVMessageBox(text, ProgramName, MB_YESNO | MB_ICONQUESTION) == IDYES; }
// The developer mode alone is not enough; the current user must also have the right to edit the
// base.
bool DevelOn() { return flDevelMode && PravaOfCurrentUser.CanEditNb; }

} // namespace

// The window is both the QObject parent and the target of every command, so this object ends with
// it. The window's menus, grids and frames have to exist already, since the constructor hooks into
// them.
TEditDBEditing::TEditDBEditing(TfmEditDB &form) : QObject(&form), F(form)
{
    // The modes are read once for the shortcuts and the corrections menu. Turning a mode on later
    // makes the other actions visible but does not add these; the window has to be created again
    // for that.
    FShortcuts = flDevelMode || flEditorMode;
    // Rates menu: the table items, then the rate and correction items, before
    // what the menu held.
    QAction *before = F.pmRasc->actions().value(0);
    auto *items = new QMenu(&F); // only to make the actions; they go into pmRasc
    actNewTable = Add(items, "actNewTable", QStringLiteral("Создать таблицу"), &TEditDBEditing::NewTable);
    actEditTable = Add(items, "actEditTable", QStringLiteral("Редактировать таблицу"), &TEditDBEditing::EditTable);
    actRefreshTable = Add(items, "actRefreshTable", QStringLiteral("Обновить таблицу"), &TEditDBEditing::RefreshTable);
    actEditRasc = Add(items, "actEditRasc", QStringLiteral("Редактировать расценку"), &TEditDBEditing::EditRasc);
    actEditRasc->setToolTip(Tr(QStringLiteral("Редактировать")));
    actSwapAB = Add(items, "actSwapAB", QStringLiteral("Поменять местами А и В"), &TEditDBEditing::SwapAB);
    actDeleteRasc = Add(items, "actDeleteRasc", QStringLiteral("Удалить"), &TEditDBEditing::DeleteRasc);
    actDeleteRasc->setToolTip(Tr(QStringLiteral("Удалить расценку")));
    actEditPopr = Add(items, "actEditPopr", QStringLiteral("Редактировать поправку"), &TEditDBEditing::EditPopr);
    sepTables = new QAction(this);
    sepTables->setSeparator(true);
    sepRates = new QAction(this);
    sepRates->setSeparator(true);
    // When the menu was empty `before` is null, and Qt then appends the actions instead of
    // inserting them.
    F.pmRasc->insertActions(before, {actNewTable, actEditTable, actRefreshTable, sepTables, actEditRasc, actSwapAB,
                                     actDeleteRasc, actEditPopr, sepRates});

    // Books menu: sections, then books.
    pmBooks = new QMenu(&F);
    pmBooks->setObjectName(QStringLiteral("pmBooks"));
    actNewSection = Add(pmBooks, "actNewSection", QStringLiteral("Создать раздел"), &TEditDBEditing::NewSection);
    actEditSection = Add(pmBooks, "actEditSection", QStringLiteral("Редактировать раздел"), &TEditDBEditing::EditSection);
    sepBooks = pmBooks->addSeparator();
    actNewBook = Add(pmBooks, "actNewBook", QStringLiteral("Создать сборник"), &TEditDBEditing::NewBook);
    actEditBook = Add(pmBooks, "actEditBook", QStringLiteral("Редактировать сборник"), &TEditDBEditing::EditBook);
    F.dxBooks->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(F.dxBooks, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        UpdateVisibility();
        // With editing off all the entries are hidden, so the menu is opened only if a real
        // command, not just a separator, would be seen.
        bool any = false;
        for (QAction *a : pmBooks->actions())
            any = any || (a->isVisible() && !a->isSeparator());
        if (any)
            pmBooks->exec(F.dxBooks->viewport()->mapToGlobal(at));
    });
    connect(F.pmRasc, &QMenu::aboutToShow, this, &TEditDBEditing::UpdateVisibility);

    // Corrections menu and the shortcuts: only with a mode on now.
    if (FShortcuts) {
        // F4 is used twice, here for a rate in the tree and below for a correction in its frame.
        // The shortcut context ties each action to its own widget and children, so the focus
        // decides which editor opens.
        actEditRasc->setShortcut(QKeySequence(Qt::Key_F4));
        actEditRasc->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        F.dxRasc->addAction(actEditRasc);
        actNewTable->setShortcut(QKeySequence(Qt::Key_F9));
        actRefreshTable->setShortcut(QKeySequence(Qt::Key_F5));
        for (QAction *a : {actNewTable, actRefreshTable}) {
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // These two belong to the whole window, so F9 and F5 work from any widget inside it.
            F.addAction(a);
        }
        pmPopr = new QMenu(&F);
        pmPopr->setObjectName(QStringLiteral("pmPopr"));
        actEditPoprInPopr =
            Add(pmPopr, "actEditPoprInPopr", QStringLiteral("Редактировать поправку"), &TEditDBEditing::EditPopr);
        actDeletePopr = Add(pmPopr, "actDeletePopr", QStringLiteral("Удалить поправку"), &TEditDBEditing::DeletePopr);
        actEditPoprInPopr->setShortcut(QKeySequence(Qt::Key_F4));
        actEditPoprInPopr->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        F.frPopravki->addAction(actEditPoprInPopr);
        // The grid is looked up by object name; without it only the popup menu is missing, as F4
        // hangs on the frame itself.
        if (auto *grid = F.frPopravki->findChild<QTreeView *>(QStringLiteral("dxPopr"))) {
            grid->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &at) {
                UpdateVisibility();
                pmPopr->exec(grid->viewport()->mapToGlobal(at));
            });
        }
    }
    // This action belongs to the frame and may not be found, so every use of it tests for null.
    actSaveTch = F.frTech->findChild<QAction *>(QStringLiteral("actSaveTch"));
    if (actSaveTch)
        connect(actSaveTch, &QAction::triggered, this, [this] { SaveTchFile(); });
    // The filter is what lets the actions follow a mode that was switched in another window.
    F.installEventFilter(this);
    UpdateVisibility();
}

QAction *TEditDBEditing::Add(QMenu *menu, const char *name, const QString &caption, void (TEditDBEditing::*command)())
{
    QAction *a = menu->addAction(Tr(caption));
    a->setObjectName(QString::fromLatin1(name));
    // Every command made here runs inside the window's Guard under its action name. The lambda
    // keeps the bare `name` pointer, so callers must pass a string that lives as long as the
    // action, such as a literal.
    connect(a, &QAction::triggered, this, [this, command, name] {
        F.Guard(name, [&] { (this->*command)(); });
    });
    return a;
}

bool TEditDBEditing::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and then passed on, so the window still handles it as usual.
    if (watched == &F && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show))
        UpdateVisibility();
    return QObject::eventFilter(watched, event);
}

void TEditDBEditing::UpdateVisibility()
{
    // Rates, tables, sections and books follow the editing mode, while deleting rates and
    // everything about corrections needs the developer mode. The commands test the same conditions
    // again, so they do not rely on visibility alone.
    const bool on = NormBaseEditingOn();
    const bool devel = DevelOn();
    for (QAction *a : {actEditRasc, actSwapAB, actNewTable, actEditTable, actRefreshTable, sepTables, sepRates,
                       actNewSection, actEditSection, actNewBook, actEditBook, sepBooks})
        a->setVisible(on);
    actDeleteRasc->setVisible(devel);
    // Two of these exist only when the corrections menu was created, hence the null test.
    for (QAction *a : {actEditPopr, actEditPoprInPopr, actDeletePopr})
        if (a) {
            a->setVisible(devel);
            a->setEnabled(devel);
        }
    if (actSaveTch)
        actSaveTch->setVisible(devel);
}

bool TEditDBEditing::FocusedRateRow(int &table, int &row) const
{
    const QModelIndex index = F.dxRasc->currentIndex();
    // Tables are the top level of the tree and rates their children, so an index without a parent
    // is a table and gives false. `table` and `row` are set before the record itself is checked,
    // so use them only after true.
    if (!index.isValid() || !index.parent().isValid())
        return false;
    table = index.parent().row();
    row = index.row();
    return F.FRasc->Rate(table, row) != nullptr;
}

// Edits the focused rate on a separate record and replaces the tree's record only after the write.
// A placeholder opens an empty record of the family's kind, which is how the first rate of a table
// gets entered. Closing the editor with "next" moves to the following rate and calls this method
// again, until the user closes it otherwise or the table ends.
void TEditDBEditing::EditRasc()
{
    int table = 0, row = 0;
    if (!NormBaseEditingOn() || !FocusedRateRow(table, row) || !RunRascEditor)
        return;
    TIBRascenkaParent *old = F.FRasc->Rate(table, row);
    const TSbornikInfo *info = F.FRasc->Table(table);
    // Without table data the kind is taken from the code of the open book.
    const QString familyCode = info ? info->obosnov_full : TObosnovVEZ::MakeFullObosnov(F.FSbornikNum);
    const TRascKind kind = RascKindOfFamily(GetTPBook(familyCode, false));
    // The tree's record stays untouched while the user types, and the write needs both: `old` as
    // it was and `edited` as it should become.
    std::unique_ptr<TIBRascenkaParent> edited =
        IsPlaceholder(old) ? MakePlaceholder(info ? info->obosnov_full : QString()) : CopyRasc(*old);
    TEditClose close = ecNone;
    TRascWrite done;
    // A write the database refuses tells its reason and brings the editor
    // back with the edit: nothing typed is lost to a refusal.
    const bool stored = EditUntilStored(
        [&] {
            // Each round gets the same `edited`, so a repeated editor opens with the values of the
            // refused attempt. Closing with ecNone ends the loop without a write.
            close = RunRascEditor(&F, *edited, kind);
            return close != ecNone;
        },
        [&] {
            try {
                done = WriteEditedRasc(F.Query(), *old, *edited, close, kind,
                                       {Question, [](const QString &text) { EditingMessage(text, MB_ICONINFORMATION); }});
                return true;
            } catch (const std::exception &e) {
                const QString text =
                    FailureText(Tr(QStringLiteral("Ошибка при сохранении расценки в базу")), CommandFailureText(e));
                if (LogFile)
                    LogFile->Write(text);
                EditingMessage(text, MB_ICONERROR);
                return false;
            }
        });
    if (!stored)
        return;
    const QString code = edited->FObosnov;
    F.dxRasc->viewport()->update();
    // An added rate changes the rows of its table, so the table is reloaded when the rate belongs
    // to the open book; otherwise the window searches for it in its own book.
    if (done.Added) {
        if (TObosnovVEZ::GetBook(code) == F.FSbornikNum)
            F.LoadRascByTable(table, true, true, code);
        else
            F.SearchByObosnov(code);
    } else {
        // Ownership passes to the tree here and `edited` is null afterwards. The details of the
        // row are refreshed in any case.
        if (done.Written)
            F.FRasc->ReplaceRate(table, row, std::move(edited));
        F.RascChangeNode(F.dxRasc->currentIndex());
    }
    // The next row is looked up again because the table may have been reloaded since; a null
    // result means the last rate was reached.
    if (close == ecEditNext && F.FRasc->Rate(table, row + 1)) {
        F.FocusRow(F.FRasc->RateIndex(table, row + 1));
        EditRasc();
    }
}

void TEditDBEditing::SwapAB()
{
    int table = 0, row = 0;
    if (!NormBaseEditingOn() || !FocusedRateRow(table, row))
        return;
    // The swap is limited to ordinary rates: the class, the placeholder test and the kind of the
    // family all have to agree.
    auto *rate = dynamic_cast<TIBRascenka *>(F.FRasc->Rate(table, row));
    if (!rate || IsPlaceholder(rate) || RascKindOfFamily(GetTPBook(rate->FObosnov, false)) != rkOrdinary)
        return;
    // The code is copied because the reload below can destroy the record that holds it.
    const QString code = rate->FObosnov;
    // When nothing was swapped a repaint is enough and the table is not read again.
    if (SwapRascAB(F.Query(), *rate, QDateTime::currentDateTime()))
        F.LoadRascByTable(table, true, true, code);
    else
        F.dxRasc->viewport()->update();
}

void TEditDBEditing::DeleteRasc()
{
    int table = 0, row = 0;
    if (!DevelOn() || !FocusedRateRow(table, row))
        return;
    TIBRascenkaParent *rate = F.FRasc->Rate(table, row);
    if (IsPlaceholder(rate) || !Question(Tr(QStringLiteral("Вы действительно хотите удалить расценку из базы?"))))
        return;
    // The row leaves the database first and the tree last: if the delete throws, the tree still
    // shows the rate, and the message can still read the basis from the record.
    DeleteIBRascRow(F.Query(), rate->FObosnov);
    EditingMessage(Tr(QStringLiteral("Расценка с обоснованием")) + QLatin1Char(' ') + rate->getObosnov() + QLatin1Char(' ')
                + Tr(QStringLiteral("была удалена из нормативной базы")),
            MB_ICONINFORMATION);
    F.FRasc->RemoveRate(table, row);
}

bool TEditDBEditing::SelectPopr(const QString &code)
{
    auto *grid = F.frPopravki->findChild<QTreeView *>(QStringLiteral("dxPopr"));
    if (!grid || !grid->model())
        return false;
    // The frame only tells which correction is current, so the search makes each row current in
    // turn and compares codes. A match stays selected; without one the last row is left current.
    for (int i = 0; i < grid->model()->rowCount(); ++i) {
        grid->setCurrentIndex(grid->model()->index(i, 0));
        if (const TPopravka *p = F.frPopravki->GetCurPopravka_ptr(); p && p->Code == code)
            return true;
    }
    return false;
}

// Edits the current correction of the focused rate, or starts a new one when none is current.
// After the write the list is reloaded and the correction found again by its code, because the old
// pointer and row may no longer hold. Closing with "next" opens the following row in the same way.
void TEditDBEditing::EditPopr()
{
    int table = 0, row = 0;
    if (!DevelOn() || !FocusedRateRow(table, row) || !RunPoprEditor)
        return;
    TIBRascenkaParent *rate = F.FRasc->Rate(table, row);
    if (IsPlaceholder(rate))
        return;
    TPopravka popr;
    QStringList firsts, lasts;
    if (const TPopravka *cur = F.frPopravki->GetCurPopravka_ptr()) {
        // The editor works on a copy, and the code is set separately from the other fields.
        popr.AssignFrom(*cur);
        popr.Code = cur->Code;
        // Empty parts are dropped, so "a;b;" gives just a and b.
        firsts = cur->Obosnov1.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        lasts = cur->Obosnov2.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    } else {
        // With no current correction, a code is proposed from the first four characters of the
        // rate's basis.
        popr.TypeCalc = 0;
        popr.Code = TObosnovVEZ::MakeFullObosnov(rate->getObosnov().left(4) + QLatin1Char('1'));
    }
    const TEditClose close = RunPoprEditor(&F, popr, firsts, lasts);
    if (!WritePopr(F.Query(), popr, firsts, lasts, close, [](const QString &text) { EditingMessage(text, MB_ICONERROR); }))
        return;
    F.RascChangeNode(F.dxRasc->currentIndex());
    if (!SelectPopr(popr.Code) || close != ecEditNext)
        return;
    auto *grid = F.frPopravki->findChild<QTreeView *>(QStringLiteral("dxPopr"));
    // Past the last row the index is invalid, and that ends the chain of calls.
    const QModelIndex next = grid->currentIndex().siblingAtRow(grid->currentIndex().row() + 1);
    if (next.isValid()) {
        grid->setCurrentIndex(next);
        EditPopr();
    }
}

void TEditDBEditing::DeletePopr()
{
    int table = 0, row = 0;
    if (!DevelOn() || !FocusedRateRow(table, row))
        return;
    TIBRascenkaParent *rate = F.FRasc->Rate(table, row);
    const TPopravka *cur = F.frPopravki->GetCurPopravka_ptr();
    if (IsPlaceholder(rate) || !cur)
        return;
    // The code is copied because the reload replaces the list that `cur` points into. The "::" on
    // the delete call below selects the free function; without it the name would mean this member.
    const QString code = cur->Code;
    if (!Question(Tr(QStringLiteral("Удалить поправку ")) + code + QLatin1Char('?')))
        return;
    ::DeletePopr(F.Query(), code, QDate::currentDate());
    if (dynamic_cast<TIBRascenka *>(rate))
        F.frPopravki->SetLanguage(Language);
    F.frPopravki->LoadPopravki(rate->FObosnov, QString(), 0);
}

void TEditDBEditing::NewTable()
{
    if (!NormBaseEditingOn() || !F.dxBooks->currentIndex().isValid())
        return;
    // The window then opens the book by the code the dialog ended with, which need not be the book
    // selected before.
    TfmEditTable form(&F, F.Query());
    if (form.exec() == QDialog::Accepted)
        F.LoadSbornik(form.Obosnov());
}

void TEditDBEditing::EditTable()
{
    const QModelIndex index = F.dxRasc->currentIndex();
    // The test is the reverse of FocusedRateRow: only a top-level row, a table, can be edited
    // here.
    if (!NormBaseEditingOn() || !index.isValid() || index.parent().isValid())
        return;
    const TSbornikInfo *t = F.FRasc->Table(index.row());
    if (!t)
        return;
    TfmEditTable form(&F, F.Query(), TTableInfo{t->obosnov_full, t->Name[0], t->Name[1]});
    if (form.exec() == QDialog::Accepted)
        F.LoadSbornik(form.Obosnov());
}

void TEditDBEditing::RefreshTable()
{
    const QModelIndex index = F.dxRasc->currentIndex();
    if (!NormBaseEditingOn() || !index.isValid() || index.parent().isValid())
        return;
    const int table = index.row();
    // A table that shows nothing but its placeholder is reloaded with a different flag from one
    // that has real rates.
    const bool onlyPlaceholder = F.FRasc->RateCount(table) == 1 && IsPlaceholder(F.FRasc->Rate(table, 0));
    F.LoadRascByTable(table, true, !onlyPlaceholder, QString());
}

void TEditDBEditing::ShowFamily(int tpBook)
{
    // The list is read again first, because a new or renamed family is not in it yet. The family
    // is then found by number and not by name; if it is absent, the books stay as they are.
    F.LoadListBook(QString());
    const int at = F.cbox_books->findData(tpBook);
    if (at < 0)
        return;
    F.cbox_books->setCurrentIndex(at);
    F.tpBookCur = tpBook;
    F.LoadBooks(tpBook, true, QString());
}

void TEditDBEditing::NewSection()
{
    if (!NormBaseEditingOn())
        return;
    TfmEditSection form(&F, F.Query());
    if (form.exec() != QDialog::Accepted)
        return;
    ShowFamily(form.GetCurTpBook());
}

void TEditDBEditing::EditSection()
{
    if (!NormBaseEditingOn())
        return;
    // The name comes from the text of the combo box, so the box must be showing the family held in
    // tpBookCur.
    TfmEditSection form(&F, F.Query(), TSectionInfo{F.tpBookCur, F.cbox_books->currentText()});
    if (form.exec() != QDialog::Accepted)
        return;
    ShowFamily(form.GetCurTpBook());
}

void TEditDBEditing::NewBook()
{
    if (!NormBaseEditingOn())
        return;
    TfmEditBook form(&F, F.Query());
    if (form.exec() == QDialog::Accepted)
        F.LoadBooks(F.tpBookCur, true, form.Obosnov());
}

void TEditDBEditing::EditBook()
{
    // An invalid index has row -1, so the range test below also covers the case of no selected
    // book.
    const int row = F.dxBooks->currentIndex().row();
    if (!NormBaseEditingOn() || row < 0 || row >= static_cast<int>(F.FBooks.size()))
        return;
    const TSbornikInfo &b = *F.FBooks[row].Info;
    TIBSQL &q = F.Query();
    q.Close();
    q.SetSQL(QStringLiteral("select count(*) from BOOK where OBOSNOV = :OBOSNOV and TCH is not null"));
    q.ParamByName(QStringLiteral("OBOSNOV")).SetString(TObosnovVEZ::GetBook(b.obosnov_full));
    q.ExecQuery();
    // An aggregate query without grouping returns one row, so the field is read without an Eof
    // test. The number becomes a plain flag, 1 when the book has a stored TCH and 0 when it has
    // none.
    const int tch = q.Fields(0).AsInteger() > 0 ? 1 : 0;
    // The dialog gets the same query object, so it has to be closed before being handed over.
    q.Close();
    TfmEditBook form(&F, q, TBookInfo{b.obosnov_full, b.Name[0], b.Name[1], tch});
    if (form.exec() == QDialog::Accepted)
        F.LoadBooks(F.tpBookCur, true, form.Obosnov());
}

void TEditDBEditing::SaveTchFile()
{
    if (!DevelOn() || !dmData)
        return;
    const QString file = QFileDialog::getOpenFileName(&F, QString(), QString(), QStringLiteral("HTML (*.html)"));
    // A cancelled file dialog returns an empty name, and then nothing is written.
    if (!file.isEmpty())
        dmData->SaveTchToBase(F.frTech->CurrentTchCode(), F.frTech->CurrentType(), file, F.Query());
}
