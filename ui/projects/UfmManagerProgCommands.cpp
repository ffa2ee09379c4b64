// The folder and project commands of the project manager window: each asks
// what it must, changes the database through the manager's data (one
// transaction per change) and reloads the tree or the list so that the
// changed folder or project is selected again.

#include "UfmManagerProg.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDogovorCena.h"
#include "UClassIspolBase.h"
#include "UClassKoefficent.h"
#include "UClassLogFile.h"
#include "UClassNalog.h"
#include "UClassPayPF.h"
#include "UClassSmeta.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UDataServices.h"
#include "UManagerProgClip.h"
#include "UJobStop.h"
#include "UManagerProgCommon.h"
#include "UManagerProjectModel.h"
#include "UProjectSeam.h"
#include "UfmManagerCreateFolder.h"
#include "UfmProjectMove.h"
#include "Util.h"
#include "UdmData.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The commands share one pattern: take the selected node or projects, refuse what the selection
// does not allow, ask, change the database through FData, then reload. Values needed after a
// dialog or reload are copied first, since a reload rebuilds the tree. SearchFolderCode and
// SearchProjectGuid carry the folder and project to be found again into the reload, so they are
// set before it. Copy and cut put a complete project archive on the clipboard through ProjectSeam,
// and paste stores it as a project in the selected folder.
bool Confirmed(const QString &text) { return QVMessageBox(text, ProgramName, MB_YESNO | MB_ICONQUESTION) == IDYES; }

// The company of the id loaded from the projects database; none when the
// id names no row.
std::unique_ptr<TCompany> LoadCompany(TdmData &dm, int id)
{
    // Zero or less stands for "no organisation chosen" and needs no query. The callers treat a
    // null result as normal and keep the name the user typed.
    if (id <= 0)
        return nullptr;
    auto company = std::make_unique<TCompany>();
    TIBSQL sq(dm.DBProj);
    if (!company->LoadFromBase(id, sq))
        return nullptr;
    return company;
}

} // namespace

// Runs the command and turns what it throws into a log line and a message, so the caller continues
// after a failure and has to find out for itself whether the command succeeded, as RenameInTree
// does with a flag. Exceptions that are neither EJobStopped nor std::exception pass through. Pass
// false for reload when the command changes no folders, or when the tree must not be rebuilt at
// that moment.
void TfmManagerProg::RunCommand(const std::function<void()> &command, bool reload)
{
    try {
        command();
    } catch (const EJobStopped &e) {
        // Stopped at the program's end, not failed: said so, and what was
        // done stays.
        if (LogFile)
            LogFile->Write(QStringLiteral("Список проектов: ") + e.Reason);
        QVMessageBox(e.Reason, ProgramName, MB_ICONINFORMATION);
        if (reload)
            LoadFolders();
    } catch (const std::exception &e) {
        // The text is taken as UTF-8, so commands that throw a std::runtime_error must build it
        // with toStdString and not with a local encoding.
        const QString reason = QString::fromUtf8(e.what());
        if (LogFile)
            LogFile->Write(QStringLiteral("Список проектов - ошибка: ") + reason);
        QVMessageBox(reason, ProgramName, MB_ICONERROR);
        if (reload)
            LoadFolders();
    }
}

// The trash is recognised by its CodePar being FolderRecycled, not by its caption or position. Its
// own code, which the database calls need, is in CodeSelf. Null when the tree holds no such node,
// so callers must check.
QTreeWidgetItem *TfmManagerProg::TrashNode() const
{
    for (int i = 0; i < FTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = FTree->topLevelItem(i);
        if (const CDataFolder *folder = FolderOf(item); folder && folder->CodePar == FolderRecycled)
            return item;
    }
    return nullptr;
}

// Returns copies, so the list stays usable while dialogs are open and after the grid has been
// loaded again. Selected rows without a project are skipped, so the result can be empty even with
// a selection.
std::vector<CDataProject> TfmManagerProg::SelectedProjects() const
{
    std::vector<CDataProject> out;
    for (const QModelIndex &index : FGrid->selectionModel()->selectedRows())
        if (const CDataProject *project = FModel->Project(index.row()))
            out.push_back(*project);
    return out;
}

void TfmManagerProg::DeleteProject(const QString &guid)
{
    // The database goes first: if it throws, the Word reports of the project that is still stored
    // are not touched.
    FData.DeleteProject(guid);
    if (ProjectSeam().DeleteWordReports)
        ProjectSeam().DeleteWordReports(guid);
}

// --- Folders.

void TfmManagerProg::actFolderCreateExecute()
{
    // With nothing selected the new folder goes under the first top-level node.
    QTreeWidgetItem *parent = FTree->currentItem() ? FTree->currentItem() : FTree->topLevelItem(0);
    const CDataFolder *folder = FolderOf(parent);
    // A node without a folder record or with a negative code is no real folder and cannot be a
    // parent.
    if (!folder || folder->CodeSelf < 0)
        return;
    if (parent == TrashNode()) {
        QVMessageBox(Tr(QStringLiteral("Невозможно создать папку в корзине!")), ProgramName, MB_ICONERROR);
        return;
    }
    const CDataFolder target = *folder;
    // A duplicate name shows the message and opens a fresh dialog; the loop ends when a folder is
    // created or the user cancels. Any other exception leaves the method.
    for (;;) {
        TfmManagerCreateFolder dialog(this, TfmManagerCreateFolder::ModeFolder, Tr(QStringLiteral("Создание папки")),
                                      Tr(QStringLiteral("Введите наименование новой папки")));
        dialog.exec();
        if (!dialog.Apply)
            return;
        try {
            // CreateFolder returns the code of the new folder, which the reload below then
            // selects.
            SearchFolderCode = FData.CreateFolder(target, dialog.FolderName());
        } catch (const EFolderDuplicate &) {
            QVMessageBox(Tr(QStringLiteral("В данной папке уже содержится папка с именем %s. Введите другое имя папки."))
                             .replace(QStringLiteral("%s"), dialog.FolderName()),
                         ProgramName, MB_ICONERROR);
            continue;
        }
        break;
    }
    LoadFoldersSelecting(SearchFolderCode);
}

void TfmManagerProg::actFolderRenameExecute()
{
    QTreeWidgetItem *item = FTree->currentItem();
    const CDataFolder *folder = FolderOf(item);
    if (!folder || folder->CodeSelf < 0)
        return;
    // CodePar is tested and not CodeSelf, because that is where a service folder carries its mark,
    // as the trash does with FolderRecycled.
    if (IsSystemFolder(folder->CodePar, false)) {
        QVMessageBox(Tr(QStringLiteral("Вы выбрали служебную папку, редактирование наименования недоступно.")),
                     ProgramName, MB_ICONINFORMATION);
        return;
    }
    // Taken before the dialog and the reload; the folder pointer belongs to the tree's present
    // content.
    const int code = folder->CodeSelf;
    TfmManagerCreateFolder dialog(this, TfmManagerCreateFolder::ModeFolder, Tr(QStringLiteral("Редактирование папки")),
                                  Tr(QStringLiteral("Введите наименование папки")));
    dialog.SetFolderName(item->text(0));
    dialog.exec();
    if (!dialog.Apply)
        return;
    FData.RenameFolder(code, dialog.FolderName());
    LoadFoldersSelecting(code);
}

void TfmManagerProg::RenameInTree(QTreeWidgetItem *item)
{
    const CDataFolder *folder = FolderOf(item);
    // Top-level nodes cannot be renamed by editing the tree.
    if (!folder || !item->parent())
        return;
    QString name = item->text(0).trimmed();
    // An apostrophe is stored as a backquote: " Дом'1 " becomes "Дом`1".
    name.replace(QLatin1Char('\''), QLatin1Char('`'));
    if (name.isEmpty()) {
        // Nothing to store: the stored name comes back.
        QTimer::singleShot(0, this, &TfmManagerProg::LoadFolders);
        return;
    }
    const int code = folder->CodeSelf;
    // The tree is not rebuilt inside its own change signal: a failure
    // reloads it afterwards, showing the stored name again.
    bool stored = false;
    RunCommand(
        [&] {
            FData.RenameFolder(code, name);
            // Reached only if RenameFolder did not throw. RunCommand swallows the exception, so
            // this flag is the one sign of success.
            stored = true;
        },
        false);
    if (!stored) {
        QTimer::singleShot(0, this, &TfmManagerProg::LoadFolders);
        return;
    }
    // Writing the cleaned name changes the item again; without the blocker that would send the
    // change signal and lead back into this method.
    const QSignalBlocker block(FTree);
    item->setText(0, name);
}

void TfmManagerProg::actFolderDeleteExecute()
{
    QTreeWidgetItem *item = FTree->currentItem();
    const CDataFolder *folder = FolderOf(item);
    // Top-level nodes, the trash among them, cannot be deleted.
    if (!folder || !item->parent())
        return;
    const int code = folder->CodeSelf;
    const QString warning = Tr(QStringLiteral("При удалении папки, все проекты, которые она содержит будут удалены. "));
    // The place in the tree decides: a folder anywhere below the trash is deleted for good, any
    // other is moved into the trash.
    if (RootOf(item) == TrashNode()) {
        if (!Confirmed(warning + Tr(QStringLiteral("Вы действительно хотите удалить выбранную папку?"))))
            return;
        // The whole subtree goes with it, so that no row is left without a
        // parent.
        FData.DeleteFolderTree(code);
        LoadFolders();
        return;
    }
    // Looked up before the question, so the user is not asked when there is nowhere to move the
    // folder.
    QTreeWidgetItem *trash = TrashNode();
    if (!trash)
        return;
    if (!Confirmed(warning + QLatin1Char('\n') +
                   Tr(QStringLiteral("Вы действительно хотите удалить выбранную папку в корзину?"))))
        return;
    FData.SendFolderToBin(code, FolderOf(trash)->CodeSelf);
    // The folder keeps its code when it moves, so the same code selects it again at its new place
    // in the trash.
    LoadFoldersSelecting(code);
}

void TfmManagerProg::actTrashClearExecute()
{
    QTreeWidgetItem *trash = TrashNode();
    if (!trash)
        return;
    if (!Confirmed(Tr(QStringLiteral("При очисте корзины все документы и папки находящиеся в ней будут удалены. "
                                     "Вы действительно хотите очистить корзину?"))))
        return;
    FData.ClearBin(FolderOf(trash)->CodeSelf);
    SearchFolderCode = 2;
    LoadFolders();
}

void TfmManagerProg::actFolderRecoverExecute()
{
    QTreeWidgetItem *item = FTree->currentItem();
    const CDataFolder *folder = FolderOf(item);
    // Only folders below the trash can be recovered; the CodePar test leaves out the trash node
    // itself.
    if (!folder || RootOf(item) != TrashNode() || folder->CodePar == FolderRecycled)
        return;
    const int code = folder->CodeSelf;
    TfmProjectMove dialog(this, FData, QString(), QString());
    // The field works both ways: it goes in as the folder's own code and comes back as the
    // destination the user picked.
    dialog.FFolderDestCode = code;
    dialog.exec();
    if (dialog.Apply) {
        SearchFolderCode = dialog.FFolderDestCode;
        FData.RestoreFolder(code, dialog.FFolderDestCode);
        // Selects the recovered folder itself, not the destination it was put into.
        LoadFoldersSelecting(code);
        return;
    }
    LoadFolders();
}

void TfmManagerProg::actFolderMoveExecute()
{
    QTreeWidgetItem *item = FTree->currentItem();
    const CDataFolder *folder = FolderOf(item);
    if (!folder || !item->parent())
        return;
    const int code = folder->CodeSelf;
    SearchFolderCode = code;
    // Passed by reference: the dialog starts from the folder's own code and writes the chosen
    // destination here. It is used only when the dialog returns true.
    int dest = code;
    if (!fmFolderModeDlg(this, FData, dest, item->text(0), QString())) {
        LoadFolders();
        return;
    }
    FData.MoveFolder(code, dest);
    LoadFoldersSelecting(code);
}

// --- Projects.

void TfmManagerProg::actProjectCreateExecute()
{
    QTreeWidgetItem *node = FTree->currentItem();
    const CDataFolder *folder = FolderOf(node);
    // A project cannot be created at a node that is no real folder, nor anywhere in the trash.
    if (!folder || folder->CodeSelf < 0 || RootOf(node) == TrashNode())
        return;
    const int target = folder->CodeSelf;
    TdmData &dm = DataModule();
    TUserParams &user = CurUser();

    // The new project with the user's defaults.
    auto project = std::make_unique<TCollSmetaDocument>();
    // Goes first, since the lines below read the GUID, the type and the print language from the
    // project and must see what the user's defaults set.
    project->AssignFromIps(user.ps.get());
    project->CollIspBase = LoadIspolsFromBase(dm, true, project->Guid, project->FTypeSmeta);
    GetDefaultIndexKoefFolderName(dm, project->get_LangPrn(), project->stKoefIndexDiscr);
    project->set_DigCountKoef(0);
    project->set_IsDigCountKoef(false);
    // Emptied first, so that without a default list for this type the project starts with no
    // coefficients.
    project->KoefVZ->Clear();
    if (auto current = GetDefaultIndexKoefList(dm, project->FTypeSmeta))
        project->KoefVZ->AssignCopy(*current, 0);

    // The record is the dialog's working copy of the project's row. It is filled in advance with
    // the user's own contractor and customer, where the settings have them; name and id go
    // together, because the id later decides whether the full company is loaded.
    CDataProject record;
    record.EditDate = record.CreateDate = QDateTime::currentDateTime();
    record.OwnerName = user.Name;
    if (const TCompany *contractor = user.ps->get_PodryadComp()) {
        record.Podrjadchik = contractor->FullName;
        record.PodrjadchikIDOrg = contractor->ID;
    }
    if (const TCompany *customer = user.ps->get_ZakazComp()) {
        record.Zakazchik = customer->FullName;
        record.ZakazchikIDOrg = customer->ID;
    }

    TfmManagerCreateFolder dialog(this, TfmManagerCreateFolder::ModeCreateProject,
                                  Tr(QStringLiteral("Создание проекта")),
                                  Tr(QStringLiteral("Введите наименование проекта")), project.get(), &record,
                                  project.get(), 1);
    dialog.exec();
    // Nothing has been saved yet, so cancelling just drops the project and the record.
    if (!dialog.Apply)
        return;

    // Done after the dialog, because the current tax entry may have been changed in it. GetItem
    // can return null, and then the project keeps the additional costs it has.
    if (const TNalog *nalog = project->Nalogs->GetItem(project->Nalogs->GetCurrentIndex()))
        project->DopZat->Assign(nalog->CollDZ);
    project->SetNewProject();
    // The final GUID. It has to be set before the row is filled and the documents are saved, since
    // both, and the search for the new project afterwards, go by it.
    project->Guid = GetNewId();
    if (record.Name != project->Name)
        project->Name = record.Name;
    project->set_NameStrojka(record.Strojka_Name);
    project->set_NameZakaz(record.Zakazchik);
    project->set_NamePodryad(record.Podrjadchik);
    project->set_NameExpert(record.PodrjadchikIzysk);
    // An organisation that cannot be loaded keeps the typed name.
    if (auto company = LoadCompany(dm, record.ZakazchikIDOrg))
        project->set_ZakazComp(company.get());
    else
        project->set_NameZakaz(record.Zakazchik);
    if (auto company = LoadCompany(dm, record.PodrjadchikIDOrg))
        project->set_PodryadComp(company.get());
    else
        project->set_NamePodryad(record.Podrjadchik);
    // Here the project takes over the company object itself, so it is moved and not passed as a
    // borrowed pointer.
    if (auto company = LoadCompany(dm, record.PodrjadchikIzyskIDOrg))
        project->ExpertComp = std::move(company);
    else
        project->set_NameExpert(record.PodrjadchikIzysk);
    project->NumInBase = dialog.Num();
    project->ProjName = dialog.FolderName();
    project->SetVer(1);
    project->set_Num(record.Shifr);
    project->set_TypeSmeta(record.RaschOSS);
    project->StateDoc = 2;
    // Raised before SaveToBase, so that these parts of the new project count as changed when it is
    // saved.
    project->ModifyProp = project->ModifyDopZat = project->ModifyKoef = project->ModifyPrnOpt = true;
    // The working coefficients start as a full copy of the list in KoefVZ, taken after the dialog
    // so that the user's choices there are included.
    project->Koeff->Clear();
    project->Koeff->AssignCopy(*project->KoefVZ, 0);
    // A user without these settings leaves the contract price's values as they are.
    if (const TCollPayPF *fss = user.ps->get_FSS())
        project->DogovorCena->Norma2.PayPF.AssignFrom(*fss);
    project->ModifyDCena = true;

    // The row and the project's documents in one transaction: a failure
    // leaves nothing.
    TInsertProjectRow row;
    row.Guid = project->Guid;
    row.NumInBase = dialog.Num();
    row.Name = project->Name;
    row.TypeSmeta = project->FTypeSmeta;
    row.ProjComment = project->ProjComment;
    row.Num_ = project->Num;
    // Borrowed from the project, which lives until the save below is over.
    row.CollIspBase = project->CollIspBase.get();
    const QString owner = user.Name;
    // The callback inserts the project's row with the query SaveToBase hands it, which is what
    // puts the row into the same transaction as the documents. It captures local variables by
    // reference, so it must not be kept beyond the call.
    project->SaveToBase(dm.DBProj, {},
                        [&](TIBSQL &q) { InsertProjectRow(q, row, target, owner, QDateTime::currentDateTime()); });

    // Set before the list is loaded, so that the new project becomes the current one;
    // actProjectOpenExecute below depends on that.
    SearchProjectGuid = project->Guid;
    LoadProjects(target);
    if (dialog.OpenAfterCreate())
        actProjectOpenExecute();
}

void TfmManagerProg::actProjectModifyExecute()
{
    const CDataProject *current = CurrentProject();
    if (!current)
        return;
    TdmData &dm = DataModule();
    auto project = std::make_unique<TCollSmetaDocument>();
    // The GUID tells the two loads below which project to read; only its properties and additional
    // costs are loaded, not its documents.
    project->Guid = current->Guid;
    TIBSQL sq(dm.DBProj);
    project->LoadFromBaseProjectProperties(sq);
    project->LoadFromBaseProjectDopzat(sq);
    CDataProject record;
    // Starts from the grid's row and then takes the names and the type from the stored project, so
    // the dialog shows the database's values where the two differ.
    record.Assign(*current);
    record.Strojka_Name = project->get_NameStrojka();
    record.Zakazchik = project->get_NameZakaz();
    record.Podrjadchik = project->get_NamePodryad();
    record.RaschOSS = project->FTypeSmeta;

    TfmManagerCreateFolder dialog(this, TfmManagerCreateFolder::ModeProjectProperties,
                                  Tr(QStringLiteral("Свойства проекта")), Tr(QStringLiteral("Наименование проекта")),
                                  project.get(), &record, project.get(), 0);
    dialog.exec();
    if (!dialog.Apply)
        return;
    // Runs only after the user has accepted, with the tax entry that is current when the dialog
    // closes.
    if (const TNalog *nalog = project->Nalogs->GetItem(project->Nalogs->GetCurrentIndex()))
        AssignNalogs(project->DopZat.get(), nalog->CollDZ, project->Nalogs->dzNameVarText(), false);
    if (record.Name != project->Name)
        project->Name = record.Name;
    project->set_NameStrojka(record.Strojka_Name);
    project->set_NameZakaz(record.Zakazchik);
    project->set_NamePodryad(record.Podrjadchik);
    // Unlike for a new project, the existing coefficients are not cleared and copied over but
    // updated from KoefVZ.
    project->Koeff->ChangeIndexKoefs(*project->KoefVZ);
    project->SaveToBaseProjectProperties(sq, record);
    project->SaveToBaseProjectDopzat(sq);
    // Set before the view is loaded again, so that the edited project is found in it.
    // ReloadSelectedView is enough here, as no folder has changed.
    SearchProjectGuid = project->Guid;
    ReloadSelectedView();
}

void TfmManagerProg::actProjectDeleteExecute()
{
    const std::vector<CDataProject> projects = SelectedProjects();
    if (projects.empty())
        return;
    QStringList guids;
    for (const CDataProject &project : projects)
        guids << project.Guid;
    // The type of the folder on show decides: in the trash the projects are deleted for good
    // together with their Word reports, elsewhere they are only moved to the trash.
    if (CurFolderType == FolderRecycled) {
        if (!Confirmed(Tr(QStringLiteral("Вы действительно хотите удалить все выбранные проекты ?"))))
            return;
        // One call per project: if one throws, those before it are already gone and the rest are
        // not tried.
        for (const QString &guid : guids)
            DeleteProject(guid);
    } else {
        QTreeWidgetItem *trash = TrashNode();
        if (!trash)
            return;
        if (!Confirmed(Tr(QStringLiteral("Вы действительно хотите отправить в корзину все выбранные проекты ?"))))
            return;
        // All projects go in one call, and their Word reports stay, since the projects can still
        // be recovered.
        FData.SendProjectsToBin(guids, FolderOf(trash)->CodeSelf);
    }
    // A node without a folder record leaves the earlier search code in place.
    if (const CDataFolder *folder = CurrentFolder())
        SearchFolderCode = folder->CodeSelf;
    LoadFolders();
}

void TfmManagerProg::actProjectMoveExecute()
{
    const std::vector<CDataProject> projects = SelectedProjects();
    if (projects.empty())
        return;
    if (const CDataFolder *folder = CurrentFolder())
        SearchFolderCode = folder->CodeSelf;
    // The first of the selected projects is the one to be focused after the reload, whether the
    // move is carried out or cancelled.
    SearchProjectGuid = projects.front().Guid;
    QStringList guids, names;
    for (const CDataProject &project : projects) {
        guids << project.Guid;
        names << project.Name.trimmed();
    }
    // The dialog gets the names as one text with a line for each project; guids keeps the same
    // order but is used only for the move.
    TfmProjectMove dialog(this, FData, names.join(QLatin1Char('\n')), QString());
    dialog.FFolderDestCode = SearchFolderCode;
    dialog.exec();
    if (dialog.Apply) {
        FData.MoveProjects(guids, dialog.FFolderDestCode);
        SearchFolderCode = dialog.FFolderDestCode;
        LoadFoldersSelecting(dialog.FFolderDestCode);
        return;
    }
    LoadFolders();
}

// --- Copy, cut and paste.

void TfmManagerProg::MakeClipRecord(bool cut)
{
    const CDataProject *current = CurrentProject();
    // Without a clipboard hook there is nowhere to put the project, so the costly read is not
    // started.
    if (!current || !ProjectSeam().PutProjectClip)
        return;
    TdmData &dm = DataModule();
    TWaitCursor wait;
    // A cut reads the whole project too: it shows its progress and stops
    // at the program's end as a copy does.
    const TManagerJobProgress progress;
    // Made from progress, which therefore has to live until the archive is written; the load and
    // the archiving both report through it.
    const TStreamProgress report = progress.Stream();

    TProjectClipRecord record;
    // A cut only sets this mark. Nothing is removed here; the project stays in its folder until it
    // is pasted.
    record.DeleteAfterPaste = cut;
    record.Guid = current->Guid;
    record.Num = current->Num;
    record.Name = current->Name;
    record.Comment = current->Comment;
    record.OwnerName = current->OwnerName;
    record.CreateDate = current->CreateDate;
    TCollSmetaDocument project;
    project.Guid = current->Guid;
    // The list of performers is put in place before the project is loaded and calculated.
    project.CollIspBase = LoadIspolsFromBase(dm, false, current->Guid, 0);
    TIBSQL sq(dm.DBProj);
    try {
        if (!project.LoadFromBase(sq, false, report))
            throw std::runtime_error(Tr(QStringLiteral("Ошибка открытия проекта")).toStdString());
        // Calculated between loading and archiving, so the archive holds the project in its
        // calculated state.
        project.CalcDocument(nullptr, nullptr, false);
        TMemoryStream archive;
        project.SaveToArhiv(archive, report);
        record.Archive = archive.Bytes();
    } catch (const EJobStopped &e) {
        // Nothing went to the clipboard, and a cut project stays where it is.
        throw EJobStopped(Tr(QStringLiteral("Проект \"%1\" не скопирован.")).arg(record.Name) + u'\n' + e.Reason);
    }
    // The last step, so the clipboard keeps its former content if anything above throws.
    ProjectSeam().PutProjectClip(ProjectClipToBytes(record));
}

void TfmManagerProg::CopySMT() { MakeClipRecord(false); }

void TfmManagerProg::CutSMT()
{
    // Checked here as well as in MakeClipRecord, so that no question appears when no project is
    // selected.
    if (!CurrentProject())
        return;
    if (!Confirmed(Tr(QStringLiteral("Вы действительно хотите вырезать выбранный проект?"))))
        return;
    MakeClipRecord(true);
}

void TfmManagerProg::PasteSMT()
{
    QTreeWidgetItem *node = FTree->currentItem();
    const CDataFolder *folder = FolderOf(node);
    if (!folder || folder->CodeSelf < 0)
        return;
    // The root is compared, so folders inside the trash are refused along with the trash itself.
    if (RootOf(node) == TrashNode()) {
        QVMessageBox(Tr(QStringLiteral("Ошибка. Невозможно произвести вставку проекта в корзину.")), ProgramName,
                     MB_ICONERROR);
        return;
    }
    if (!ProjectSeam().GetProjectClip)
        return;
    const QByteArray bytes = ProjectSeam().GetProjectClip();
    TProjectClipRecord record;
    // An empty clipboard, or one that holds something other than a project record, is ignored
    // without a message.
    if (bytes.isEmpty() || !ProjectClipFromBytes(bytes, record))
        return;
    // Copied before the paste and the reload, because the folder pointer belongs to the current
    // tree.
    const int target = folder->CodeSelf;
    QString guid;
    // Handled here and not by RunCommand: the messages name the project or the failed paste, and
    // after a failure the method returns without reloading the tree.
    try {
        TWaitCursor wait;
        const TManagerJobProgress progress;
        guid = PasteProject(DataModule(), FData, record, target, progress.Stream());
    } catch (const EJobStopped &e) {
        // Nothing of the project stored, and a cut one stays where it was.
        if (LogFile)
            LogFile->Write(QStringLiteral("Вставка проекта прервана: ") + e.Reason);
        QVMessageBox(Tr(QStringLiteral("Проект \"%1\" не вставлен.")).arg(record.Name) + u'\n' + e.Reason, ProgramName,
                     MB_ICONINFORMATION);
        return;
    } catch (const std::exception &e) {
        if (LogFile)
            LogFile->Write(QStringLiteral("Ошибка при вставке проекта: ") + QString::fromUtf8(e.what()));
        QVMessageBox(Tr(QStringLiteral("Ошибка при вставке проекта")) + QLatin1Char('\n') + QString::fromUtf8(e.what()),
                     ProgramName, MB_ICONERROR);
        return;
    }
    // Reached only after a successful paste. The reports removed are those of the cut project,
    // under the GUID in the record; the pasted project is the one in guid.
    if (record.DeleteAfterPaste && ProjectSeam().DeleteWordReports)
        ProjectSeam().DeleteWordReports(record.Guid);
    SearchFolderCode = target;
    // The GUID PasteProject returned, so the reload focuses the pasted project and not its source.
    SearchProjectGuid = guid;
    LoadFoldersSelecting(target);
}
