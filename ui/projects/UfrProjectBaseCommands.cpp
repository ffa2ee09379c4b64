// The project-level commands of the project structure frame: coefficients
// and the coefficient grid, taxes and additional costs, print settings,
// contract price, acts, performers, signatures, batch printing, project
// properties and reloading from the database.

#include "UfrProjectBase.h"
#include "UfrProjectBasePrivate.h"

#include "Calculator.h"
#include "Streams.h"
#include "Translation.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDopzatrati.h"
#include "UClassIspolBase.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassNalog.h"
#include "UClassPodpisi.h"
#include "UClassPopravka.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassSmetaManual.h"
#include "UConstStr.h"
#include "UInterfaceProjSettings.h"
#include "UProjectDogovorCena.h"
#include "UProjectLevel.h"
#include "UProjectSeam.h"
#include "UProjectStructure.h"
#include "UProjectTreeModel.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QDateTime>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

using namespace ProjectBaseDetail;

namespace {

// Runs a dialog of another library; its failure is shown and logged.
template <class F>
bool Guarded(F &&run)
{
    // A dialog that returns false and one that throws look the same to the caller, so a single
    // test covers both. Only exceptions derived from std::exception are caught. A seam call
    // without a result is wrapped in a lambda that returns true.
    try {
        return run();
    } catch (const std::exception &e) {
        ShowFailure(QString::fromUtf8(e.what()));
        return false;
    }
}

// Null stays null, so callers may pass getCurSmeta() even while the project node is focused. A
// result is given only when both the document type and the real class fit, and callers use it as
// the test for having corrections (Poprav).
TSmetaDocumentBase *Base2P(TSmetaDocument *smeta)
{
    return smeta && smeta->get_TypeSmeta() == tdBase ? dynamic_cast<TSmetaDocumentBase *>(smeta) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Coefficients

void TfrProjectBase::KoefChanged(ISmeta &doc)
{
    // The shared last step of the coefficient commands: mark the document and the frame, let the
    // project run KoeffToSmet, then calculate. The calculation must come last, or the sums would
    // still rest on the old coefficients.
    TCollSmetaDocument *proj = getCurProj();
    doc.set_StateDoc(2);
    doc.set_ModifyKoef(true);
    FModify = true;
    if (proj)
        proj->KoeffToSmet(-1);
    // With false a calculation error does not come up as a warning of its own, which suits a step
    // that follows each edit.
    ProjectCalc(false);
}

// On an estimate the grid can hold up to three lists: its coefficients, the corrections of a
// tdBase estimate, and the contract price lines. IsSmetaDrawKoeffDC decides on the last: 0 leaves
// them out, 1 shows them and asks for the check column, and any other value shows them without it.
// The project node gives its coefficients alone.
void TfrProjectBase::ReloadKoefGrid(const QString &focusCode)
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj)
        return;
    if (TSmetaDocument *smeta = getCurSmeta()) {
        TCollKoefficentDC *dc = IsSmetaDrawKoeffDC(*smeta) ? smeta->KoeffDC.get() : nullptr;
        TSmetaDocumentBase *base = Base2P(smeta);
        LoadKoef(smeta->Koeff.get(), 10, IsSmetaDrawKoeffDC(*smeta) == 1, base ? base->Poprav.get() : nullptr, dc,
                 focusCode);
    } else {
        LoadKoef(proj->Koeff.get(), 0, false, nullptr, nullptr, focusCode);
    }
}

// The row carries its list kind and code in the name cell, and the item is looked up by that code,
// so the position of a row says nothing about its index in the list. The result still belongs to
// the document's list and must not be used after it is deleted there. Row -1, which stands for no
// current row, gives null.
IKoefPopr *TfrProjectBase::KoefRowItem(int row, int *kind) const
{
    QTreeWidgetItem *item = dxKoef->topLevelItem(row);
    ISmeta *doc = getCurDoc();
    if (!item || !doc)
        return nullptr;
    const int k = item->data(kcName, Qt::UserRole).toInt();
    const QString code = item->data(kcName, Qt::UserRole + 1).toString();
    // Set as soon as the row is read, even if the lookup below finds nothing. Without a row or a
    // document it is not written at all, which is why callers start it at -1.
    if (kind)
        *kind = k;
    auto *smeta = dynamic_cast<TSmetaDocument *>(doc);
    // Contract price lines are looked up on an estimate only; on the project node this branch ends
    // in null.
    if (k == 0) {
        TCollKoefficentDC *dc = smeta ? smeta->KoeffDC.get() : nullptr;
        const int at = dc ? dc->GetInedxByGuid(code) : -1;
        return at >= 0 ? dc->Item(at) : nullptr;
    }
    if (k == 2) {
        TSmetaDocumentBase *base = Base2P(smeta);
        const int at = base && base->Poprav ? base->Poprav->GetIndexByCode(code) : -1;
        return at >= 0 ? base->Poprav->GetItem(at) : nullptr;
    }
    TCollKoefficent *koef = doc->get_Koef();
    const int at = koef ? koef->GetInedxByGuid(code) : -1;
    return at >= 0 ? koef->Item(at) : nullptr;
}

void TfrProjectBase::BuildKoefGridEvents()
{
    // Only the edit key opens a cell editor by itself. Double clicks are left to the handler
    // below, which chooses between the cell, the formula editor and a window.
    dxKoef->setEditTriggers(QAbstractItemView::EditKeyPressed);
    // Qt sends itemChanged for texts set by the program as well as for typed ones. FLoadingProps
    // keeps a fill of the grid from being taken for an edit.
    connect(dxKoef, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (FLoadingProps || !item)
            return;
        const int row = dxKoef->indexOfTopLevelItem(item);
        if (column == kcValue)
            KoefValueEdited(row, item->text(kcValue));
        else if (column == kcName || column == kcNote)
            KoefNamesEdited(row, item->text(kcName), item->text(kcNote));
    });
    connect(dxKoef, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int column) {
        if (column == kcCheck && !dxKoef->isColumnHidden(kcCheck))
            KoefCheckClicked(dxKoef->indexOfTopLevelItem(item));
    });
    connect(dxKoef, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int column) {
        const int row = dxKoef->indexOfTopLevelItem(item);
        int kind = -1;
        IKoefPopr *koef = KoefRowItem(row, &kind);
        if (column == kcValue && koef && kind != 0) {
            // An item with a formula has its own editor; another one is
            // edited in the cell, starting from its formula.
            if (koef->get_IsFormulaPresentI()) {
                // The formula editor changes the item itself, so no text goes through
                // KoefValueEdited here. If it is cancelled or not bound, the double click ends
                // without falling back to the cell editor.
                const auto &edit = ProjectSeam().FormulaPopravkiAdd;
                if (edit && Guarded([&] { return edit(this, *koef); }) && getCurDoc()) {
                    KoefChanged(*getCurDoc());
                    ReloadKoefGrid(koef->get_CodeI());
                }
                return;
            }
            {
                // Without the blocker, putting the formula into the cell would raise itemChanged
                // and run KoefValueEdited before the user typed anything. It is released before
                // the editor opens, so the text the user commits is still reported.
                const QSignalBlocker block(dxKoef);
                item->setText(kcValue, koef->get_FormulaI());
            }
            dxKoef->editItem(item, kcValue);
            return;
        }
        if (column == kcName || column == kcNote) {
            if (item->flags() & Qt::ItemIsEditable)
                dxKoef->editItem(item, column);
            return;
        }
        // Reached from the remaining columns, and from the value cell when the row is a contract
        // price line or has no item.
        KoefDoubleClicked(row);
    });
}

// The chooser works on copies of the coefficients and, for a tdBase estimate, of the corrections.
// They are written back only when it returns true, so a cancelled or failed window leaves the
// document's lists as they were.
void TfrProjectBase::KoefSelClick()
{
    TCollSmetaDocument *proj = getCurProj();
    const auto &open = ProjectSeam().KoefficentDlg;
    if (!proj || !open)
        return;
    TSmetaDocument *smeta = getCurSmeta();
    const int docType = smeta ? smeta->get_TypeSmeta() : int(tdProject);
    const int ownerKind = KoefSelOwnerKind(docType);
    // A negative owner kind means that the chooser is not offered for this type of document.
    if (ownerKind < 0)
        return;
    ISmeta &doc = smeta ? static_cast<ISmeta &>(*smeta) : *proj;
    TSmetaDocumentBase *base = Base2P(smeta);
    TCollKoefficent koef{QString()};
    if (doc.get_Koef())
        koef.AssignCopy(*doc.get_Koef(), 0);
    TCollPopravka poprav;
    if (base && base->Poprav)
        poprav.AssignFrom(*base->Poprav);
    if (!Guarded([&] {
            return open(this, docType, base ? base->GetSmetaKind() : 0, proj->FTypeSmeta, ownerKind, koef,
                        base ? &poprav : nullptr, GetLangProj());
        }))
        return;
    doc.get_Koef()->AssignCopy(koef, 0);
    if (base) {
        // The corrections are a separate list, and KoefChanged marks only the coefficients, so
        // ParamModify has to be raised here as well.
        base->Poprav->AssignFrom(poprav);
        base->ParamModify = true;
    }
    KoefChanged(doc);
    ReloadKoefGrid(QString());
}

void TfrProjectBase::KoeffAddClick()
{
    pcDocument->setCurrentIndex(tabKoef);
    TCollSmetaDocument *proj = getCurProj();
    ISmeta *doc = getCurDoc();
    if (!doc) {
        Warn(Tr(QStringLiteral("Не выбран документ для создания коэфицента!")), MB_ICONERROR);
        return;
    }
    const auto &pick = ProjectSeam().KoefficentPick;
    TKoefficent chosen;
    if (!proj || !pick || !Guarded([&] { return pick(this, proj->FTypeSmeta, GetLanguageCodeForLangInterface(), chosen); }))
        return;
    TCollKoefficent *koef = doc->get_Koef();
    if (!koef)
        return;
    // The code is the key by which KoefRowItem, the deletion and the focus find a coefficient. Two
    // entries with one code would give two rows that lead to the same item.
    if (koef->GetInedxByGuid(chosen.get_CodeI()) >= 0) {
        Warn(Tr(QStringLiteral("Невозможно добавить коэффициент. На данном документе уже существует выбранный "
                               "коэффициент!")),
             MB_ICONWARNING);
        return;
    }
    // The list takes ownership of what is added, so it gets a copy of its own; chosen stays valid
    // and still supplies the code to focus at the end.
    auto copy = std::make_unique<TKoefficent>();
    copy->AssignKoef(chosen);
    koef->Add(std::move(copy));
    if (TSmetaDocument *smeta = getCurSmeta())
        smeta->AssignKoefFromPar(proj->Koeff.get(), -1);
    KoefChanged(*doc);
    ReloadKoefGrid(chosen.get_CodeI());
}

void TfrProjectBase::KoefAddLineClick()
{
    pcDocument->setCurrentIndex(tabKoef);
    ISmeta *doc = getCurDoc();
    const auto &add = ProjectSeam().KoeffAddDlg;
    if (!doc || !add || !doc->get_Koef())
        return;
    // The coefficient belongs to this method until the dialog confirms it, so a cancelled or
    // failed dialog just lets it go.
    auto koef = std::make_unique<TKoefficent>();
    if (!Guarded([&] { return add(this, *koef); }))
        return;
    // The code is read before the move, because afterwards the pointer is empty and the
    // coefficient belongs to the list.
    const QString code = koef->get_CodeI();
    doc->get_Koef()->Add(std::move(koef));
    KoefChanged(*doc);
    ReloadKoefGrid(code);
}

void TfrProjectBase::KoeffDelClick()
{
    pcDocument->setCurrentIndex(tabKoef);
    if (pcDocument->currentIndex() != tabKoef) {
        Warn(Tr(QStringLiteral("Не выбран коэффициент. Перейдите на закладку")) + QStringLiteral(" \"") +
                 Tr(QStringLiteral("Коэффициенты и выберите требуемый коэффициент")) + QLatin1Char('"'),
             MB_ICONERROR);
        return;
    }
    ISmeta *doc = getCurDoc();
    const int row = dxKoef->indexOfTopLevelItem(dxKoef->currentItem());
    int kind = -1;
    // Only kind 1 goes on from here. A contract price line or a correction is ignored, and a
    // correction is removed through the check column instead.
    IKoefPopr *item = KoefRowItem(row, &kind);
    if (!doc || !item || kind != 1)
        return;
    if (item->get_flKoefIsPar()) {
        Warn(Tr(QStringLiteral("Выбранный коэффициент применен к документу верхнего уровня.")) + QLatin1Char('\n') +
                 Tr(QStringLiteral("Удаление невозможно!")),
             MB_ICONERROR);
        return;
    }
    if (!AskYesNo(Tr(QStringLiteral("Вы действительно хотите удалить выбранный коэффициент?"))))
        return;
    // The code is copied first, since deleting the coefficient from its list ends the life of the
    // item it comes from.
    const QString code = item->get_CodeI();
    if (TSmetaDocument *smeta = getCurSmeta())
        smeta->DeleteKoef(code);
    else
        getCurProj()->DeleteKoef(code);
    // takeTopLevelItem hands the row over to the caller, so it must be deleted here. Taking out
    // the one row makes a refill of the grid unnecessary.
    delete dxKoef->takeTopLevelItem(row);
    KoefChanged(*doc);
}

void TfrProjectBase::KoefSendToBaseClick()
{
    const int row = dxKoef->indexOfTopLevelItem(dxKoef->currentItem());
    IKoefPopr *item = KoefRowItem(row);
    TCollSmetaDocument *proj = getCurProj();
    if (!item || !proj || !ProjectSeam().PutKoeffClip)
        return;
    // The item is written to a stream of its own first, because its length has to stand in front
    // of its data. The clipboard gets one byte, two 32-bit numbers and then the item: for an item
    // of 120 bytes that is 1 + 4 + 4 + 120 = 129 bytes.
    TMemoryStream own;
    item->SaveToStream(own);
    TMemoryStream clip;
    clip.WriteByte(1);
    clip.WriteInt32(1);
    clip.WriteInt32(int32_t(own.Size()));
    own.SaveToStream(clip);
    ProjectSeam().PutKoeffClip(clip.Bytes());
    // The clipboard is filled whether or not this window is bound, so the command is of use
    // without it. The call has no result to test, hence the fixed true.
    if (ProjectSeam().KoefficentPaste)
        Guarded([&] {
            ProjectSeam().KoefficentPaste(this, proj->FTypeSmeta);
            return true;
        });
}

void TfrProjectBase::KoefValueEdited(int row, const QString &text)
{
    int kind = -1;
    IKoefPopr *item = KoefRowItem(row, &kind);
    ISmeta *doc = getCurDoc();
    if (!item || !doc || kind == 0)
        return;
    bool changed = false;
    // The error and the changed flag are handled separately: an error is shown, and only a real
    // change marks the document and recalculates.
    const QString error = EditKoefValue(*item, item->get_DefValI(), text, changed);
    if (!error.isEmpty())
        Warn(Tr(error), MB_ICONERROR);
    if (changed)
        KoefChanged(*doc);
    // This runs inside the grid's own itemChanged, and a refill would delete the row that Qt is
    // still working with, so it waits for the event loop. It is also done after an error, which
    // puts the stored value back in place of the refused text. The code is captured by value, and
    // the timer is dropped if the frame goes first.
    QTimer::singleShot(0, this, [this, code = item->get_CodeI()] { ReloadKoefGrid(code); });
}

void TfrProjectBase::KoefNamesEdited(int row, const QString &name, const QString &note)
{
    int kind = -1;
    IKoefPopr *item = KoefRowItem(row, &kind);
    ISmeta *doc = getCurDoc();
    // A coefficient that comes from the project keeps its names here, as does a contract price
    // line.
    if (!item || !doc || kind == 0 || item->get_flKoefIsPar())
        return;
    const int lang = GetLangProj();
    // Both cells are passed whichever one was edited. Closing the editor without a real difference
    // must not mark the document changed.
    if (item->get_NameLangI(lang) == name && item->get_NamePrnLangI(lang) == note)
        return;
    item->set_NameI(lang, name);
    item->set_NamePrnI(lang, note);
    KoefChanged(*doc);
}

// A click means something different for each row: a contract price line is switched, a coefficient
// inherited from the project is taken in or out of the calculation, and the estimate's own
// coefficient or correction is deleted after a question. It applies to estimates only.
void TfrProjectBase::KoefCheckClicked(int row)
{
    TCollSmetaDocument *proj = getCurProj();
    TSmetaDocument *smeta = getCurSmeta();
    int kind = -1;
    IKoefPopr *item = KoefRowItem(row, &kind);
    if (!proj || !smeta || !item)
        return;
    // Kept as a copy because the item may be deleted below, while the code is needed again for the
    // delayed refill.
    const QString code = item->get_CodeI();
    if (kind == 0) {
        ToggleKoefDC(*smeta->KoeffDC, smeta->KoeffDC->GetInedxByGuid(code));
    } else if (item->get_flKoefIsPar()) {
        item->set_IsCalculate(!item->get_IsCalculate());
    } else {
        const int answer = QVMessageBox(Tr(QStringLiteral("Коэффициент не будет применяться к данной смете.")) +
                                            QLatin1Char('\n') + Tr(QStringLiteral("Удалить коэффициент ?")),
                                        ProgramName, MB_YESNOCANCEL | MB_ICONQUESTION);
        // No and Cancel have the same effect: the item stays and nothing is marked.
        if (answer != IDYES)
            return;
        if (kind == 2) {
            // The base estimate and its list need no test here, since KoefRowItem finds a
            // correction only where both exist.
            TSmetaDocumentBase *base = Base2P(smeta);
            base->Poprav->Delete(base->Poprav->GetIndexByCode(code));
        } else {
            smeta->Koeff->Delete(smeta->Koeff->GetInedxByGuid(code));
        }
    }
    // The estimate's own list may have changed, so the project's coefficients are applied to it
    // again. Contract price lines are kept in KoeffDC and do not need this.
    if (kind != 0)
        smeta->AssignKoefFromPar(proj->Koeff.get(), -1);
    proj->ModifyProp = true;
    proj->StateDoc = 2;
    smeta->StateDoc = 2;
    smeta->ModifyKoef = true;
    smeta->ParamModify = true;
    FModify = true;
    ProjectCalc(false);
    // The refill is put off because the click signal of the row is still being handled. If the
    // item was deleted, its code is no longer in the list.
    QTimer::singleShot(0, this, [this, code] { ReloadKoefGrid(code); });
}

// A contract price line of a tdBase estimate opens the contract price window at its own kind of
// costs; any other row leads to the coefficient chooser.
void TfrProjectBase::KoefDoubleClicked(int row)
{
    TCollSmetaDocument *proj = getCurProj();
    int kind = -1;
    IKoefPopr *item = KoefRowItem(row, &kind);
    TSmetaDocument *smeta = getCurSmeta();
    if (proj && item && kind == 0 && (!smeta || smeta->get_TypeSmeta() == tdBase)) {
        // The window of the project's own kind at the coefficient's kind of
        // costs: only the kind commands switch the kind, after asking.
        const auto &open = ProjectSeam().DogovorPriceChange;
        // Calculated before the window so that it starts from current sums, and again afterwards
        // whatever the window returned.
        ProjectCalc(false);
        if (open)
            Guarded([&] { return open(this, *proj, item->get_vzK(), GetLangProj()); });
        ProjectCalc(false);
        return;
    }
    KoefSelClick();
}

// ---------------------------------------------------------------------------
// Taxes, print settings, contract price

void TfrProjectBase::NalogClick()
{
    TCollSmetaDocument *proj = getCurProj();
    const auto &open = ProjectSeam().DopZatrati;
    if (!proj || !open)
        return;
    // This window always works on the project, even when an estimate is focused. Its result is not
    // tested, so the properties and the view are refreshed in either case.
    Guarded([&] { return open(this, 1, *proj, nullptr, QString()); });
    LoadSmetaProperty(getCurDoc(), -1);
    Repaint();
}

void TfrProjectBase::PrintOptClick()
{
    TCollSmetaDocument *proj = getCurProj();
    const auto &open = ProjectSeam().PrintSettings;
    if (!proj || !open)
        return;
    TSmetaDocument *smeta = getCurSmeta();
    // The project is passed as kind 0. An estimate whose kind is 0 or 12 opens no window.
    const int kind = smeta ? TypePrintIntOf(smeta) : 0;
    if (smeta && (kind == 0 || kind == 12))
        return;
    if (smeta)
        smeta->LangPrn = proj->LangPrn;
    IProjSettings &settings = smeta ? static_cast<IProjSettings &>(*smeta) : *proj;
    TPrintSettingsResult result;
    Guarded([&] { return open(this, settings, proj->LangPrn, kind, result); });
    if (smeta) {
        // The flags in result, not the window's return value, decide what is marked. They are
        // merged with OR, so a change noted earlier is never cleared: StateDoc 2 with a result of
        // 0 stays 2.
        smeta->ParamModify = smeta->ParamModify || result.ModifyPrintOpt;
        smeta->StateDoc |= result.StateDoc;
    } else {
        proj->StateDoc |= uint8_t(result.StateDoc);
        proj->ModifyProp = proj->ModifyProp || result.ModifyProp;
        proj->ModifyPrnOpt = proj->ModifyPrnOpt || result.ModifyPrintOpt;
        proj->ModifyDopZat = proj->ModifyDopZat || result.ModifyDopzat;
        proj->ModifyKoef = proj->ModifyKoef || result.ModifyKoef;
    }
    ProjectCalc(false);
    // Read again because the current print settings may be others after the window. The signature
    // commands work on FShownPrint, so it must match what the grid shows.
    FShownPrint = smeta ? smeta->getCurrentPrintOpt() : proj->getCurrentPrintOpt();
    LoadSigns(FShownPrint, FSignsLang);
}

void TfrProjectBase::DogovorCenaClick()
{
    TCollSmetaDocument *proj = getCurProj();
    const auto &open = ProjectSeam().DogovorPriceChange;
    if (!proj || !open)
        return;
    ProjectCalc(false);
    // vzNone opens the window without a particular kind of costs, unlike the double click on a
    // contract price line, which passes that line's kind.
    Guarded([&] { return open(this, *proj, vzNone, GetLangProj()); });
    ProjectCalc(false);
    ChangeNode();
}

void TfrProjectBase::DogCenaClick(int type)
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj)
        return;
    const TProjectSeam &seam = ProjectSeam();
    // Without its window the command can do nothing, and changes nothing.
    const bool hasWindow = (type == 0 && seam.DogovorPrice) || (type == 1 && seam.DCPokaz);
    if (!hasWindow)
        return;
    const auto open = [&] {
        return Guarded([&] {
            return type == 0 ? seam.DogovorPrice(this, *proj, vzNone, GetLangProj())
                             : seam.DCPokaz(this, *proj, vzNone, GetLangProj());
        });
    };
    // The project already uses this type of calculation, so nothing would be lost and no question
    // is asked. The other path switches the type and goes on only after a Yes.
    if (proj->GetTypeDC() == type) {
        ProjectCalc(false);
        open();
        ProjectCalc(false);
        ChangeNode();
        return;
    }
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите изменить расчет договорной цены")) +
                         QStringLiteral("?\n") + Tr(QStringLiteral("Текущий расчет договорной цены будет потерян")) +
                         QLatin1Char('.'),
                     Tr(ProgramName), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The estimates are marked changed only when the window applied the new
    // calculation.
    if (!open())
        return;
    SetParamModify();
    ProjectCalc(false);
    ChangeNode();
}

// ---------------------------------------------------------------------------
// Act, performers

void TfrProjectBase::ActClick()
{
    TCollSmetaDocument *proj = getCurProj();
    ISmeta *doc = getCurDoc();
    const auto &open = ProjectSeam().Act1;
    if (!proj || !doc || !doc->get_ActTotal() || !open)
        return;
    TSmetaDocument *smeta = getCurSmeta();
    Parametr table;
    try {
        // The table is filled for exactly what the act covers: the focused estimate alone, or the
        // whole project on its node. CalcDocument comes first, and the contract price is then
        // calculated by rule.
        if (smeta) {
            const std::vector<TSmetaDocument *> one{smeta};
            proj->CalcDocument(smeta, &one, false);
            CalcDogovorCenaByRule(*proj, &one, &table, smeta);
        } else {
            proj->CalcDocument(nullptr, nullptr, false);
            CalcDogovorCenaByRule(*proj, nullptr, &table);
        }
    } catch (const std::exception &e) {
        ShowFailure(QString::fromUtf8(e.what()), true);
        // The calculation may have stopped halfway or covered one estimate only, so the whole
        // project is calculated again before leaving.
        ProjectCalc(false);
        return;
    }
    // The window works on a copy: the document's act changes only when the
    // window applied it.
    TActTotal &act = *doc->get_ActTotal();
    TActTotal copy;
    copy.Assign(act);
    PrepareActTotal(*proj, *doc, copy, table);
    // Owned here and lent to the window by reference, so the lines must live until it has closed.
    std::unique_ptr<TCollDopZatrati> lines = ActTaxLines(*proj);
    const QString taxName = proj->Nalogs ? proj->Nalogs->GetCurrentName() : QString();
    if (Guarded([&] { return open(this, copy, GetLangProj(), *proj, *doc, *lines, taxName); })) {
        act.Assign(copy);
        doc->set_ModifyProp(true);
        doc->set_StateDoc(2);
        FModify = true;
    }
    // Needed after a cancelled window too, because the steps above may have calculated just one
    // estimate.
    ProjectCalc(false);
}

void TfrProjectBase::IspolUpdateClick()
{
    TCollSmetaDocument *proj = getCurProj();
    const auto &open = ProjectSeam().IspolList;
    if (!proj || !open || !IsSmetaManual())
        return;
    TSmetaDocument *focused = getCurSmeta();
    auto *manual = dynamic_cast<TSmetaDocumentManual *>(focused);
    // An estimate of another type has no performers to update, so the command does nothing there.
    if (focused && (focused->get_TypeSmeta() != tdManual || !manual))
        return;
    // On the project node the list is given the kind of costs and the
    // calculation type of the project's first form-3-П estimate.
    TSmetaDocumentManual *source = manual;
    // The loop does not run when a manual estimate is focused; otherwise it stops at the first one
    // found.
    for (int i = 0; !source && i < proj->GetCount(); ++i)
        source = dynamic_cast<TSmetaDocumentManual *>(proj->GetItem(i));
    if (!source)
        return;
    // Tells the window whether there is a choice to offer, and is read again afterwards. With a
    // focused estimate, 0 updates that one, 1 updates each manual estimate of the project, and any
    // other value changes nothing. On the project node all manual estimates are updated whatever
    // it holds.
    int question = manual ? 0 : 255;
    TCollIspolBase list(proj->FTypeSmeta);
    if (!Guarded([&] {
            return open(this, *proj, source->GetTypeCalc3P(), int(source->FVidzatrat), proj->FTypeSmeta, question, list);
        }))
        return;
    auto update = [&](TSmetaDocumentManual &smeta) {
        UpdateRascSmetaManual(smeta, list);
        smeta.StateDoc = 2;
        smeta.RascModify = true;
    };
    if (manual && question == 0) {
        update(*manual);
    } else if (!manual || question == 1) {
        for (int i = 0; i < proj->GetCount(); ++i)
            if (auto *each = dynamic_cast<TSmetaDocumentManual *>(proj->GetItem(i)))
                update(*each);
    } else {
        return;
    }
    proj->StateDoc = 2;
    FModify = true;
    ProjectCalc(false);
}

// ---------------------------------------------------------------------------
// Signatures, batch printing

void TfrProjectBase::SignsCopyClick()
{
    // The signatures copied are those of the print settings now shown in the grid, whether of the
    // project or of an estimate.
    if (!FShownPrint || !FShownPrint->Podpis || !ProjectSeam().PutSignsClip)
        return;
    TMemoryStream stream;
    FShownPrint->Podpis->SaveToStream(stream);
    ProjectSeam().PutSignsClip(stream.Bytes());
}

void TfrProjectBase::SignsPasteClick()
{
    ISmeta *doc = getCurDoc();
    const QByteArray bytes = ProjectSeam().GetSignsClip ? ProjectSeam().GetSignsClip() : QByteArray();
    if (!doc || !FShownPrint || !FShownPrint->Podpis || bytes.isEmpty())
        return;
    if (!AskYesNo(Tr(QStringLiteral("Вы действительно хотите вставить подписи из буфера?"))))
        return;
    if (!Guarded([&] {
            // The clipboard is first read into a separate list. Data that cannot be loaded fails
            // there, before the document's signatures are touched.
            TCollPodpis signs;
            TMemoryStream stream(bytes);
            signs.LoadFromStream(stream);
            TMemoryStream copy;
            signs.SaveToStream(copy);
            // Writing leaves the stream at its end, so it has to be rewound or the load below
            // would find nothing to read.
            copy.SetPosition(0);
            FShownPrint->Podpis->LoadFromStream(copy);
            return true;
        }))
        return;
    LoadSigns(FShownPrint, -1);
    doc->set_ModifyPrnOpt(true);
    doc->set_StateDoc(2);
    FModify = true;
}

void TfrProjectBase::SignsDownClick()
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj || getCurSmeta())
        return;
    if (!AskYesNo(Tr(QStringLiteral("Вы действительно хотите распространить подписи на все сметы проекта?"))))
        return;
    proj->SingsFillDown();
    // Each estimate is marked because its signatures were replaced along with the others; marking
    // the project alone would not record that.
    for (int i = 0; i < proj->GetCount(); ++i) {
        proj->GetItem(i)->StateDoc = 2;
        proj->GetItem(i)->ParamModify = true;
    }
    FModify = true;
    Repaint();
}

void TfrProjectBase::PacketPrintClick()
{
    TCollSmetaDocument *proj = getCurProj();
    ISmeta *doc = getCurDoc();
    if (!proj || !ProjectSeam().PacketPrint)
        return;
    const QString guid = doc ? doc->get_CodeSelf() : proj->Guid;
    // The printing recalculates the project as it goes.
    const TJob job(*this);
    Guarded([&] {
        ProjectSeam().PacketPrint(*proj, guid);
        return true;
    });
}

// ---------------------------------------------------------------------------
// Project properties, reloading

void TfrProjectBase::ProjectModifyClick()
{
    TCollSmetaDocument *proj = getCurProj();
    const TProjectSeam &seam = ProjectSeam();
    if (!proj || !seam.ProjectProperties)
        return;
    // The window edits this record, not the project, so cancelling it leaves the project
    // unchanged. A missing organisation is passed with the id -1.
    CDataProject record;
    record.Guid = proj->Guid;
    record.Comment = proj->ProjComment;
    record.Name = proj->ProjName.isEmpty() ? proj->Name : proj->ProjName;
    record.Num = proj->NumInBase;
    record.Shifr = proj->Num;
    record.EditDate = QDateTime::currentDateTime();
    record.Strojka_Name = proj->NameStrojka;
    record.Zakazchik = proj->NameZakaz;
    record.Podrjadchik = proj->NamePodryad;
    record.PodrjadchikIzysk = proj->get_NameExpert();
    record.ZakazchikIDOrg = proj->ZakazComp ? proj->ZakazComp->ID : -1;
    record.PodrjadchikIDOrg = proj->PodryadComp ? proj->PodryadComp->ID : -1;
    record.PodrjadchikIzyskIDOrg = proj->ExpertComp ? proj->ExpertComp->ID : -1;
    record.RaschOSS = proj->FTypeSmeta;
    // The calculation method before the window, kept to find out below whether the user changed
    // it.
    const int method = proj->FTypeSmeta;
    if (!Guarded([&] { return seam.ProjectProperties(this, *proj, record); }))
        return;
    // The tax lines of the current system follow the program's templates.
    if (proj->Nalogs && proj->Nalogs->GetActiveIndex() >= 0) {
        // The template is found by the name of the current tax system. If there is none, the
        // project keeps its tax lines.
        const TCollNalog &glob = NalogsGlobRef();
        if (const TNalog *tmpl = glob.GetItem(glob.GetIndexByName(proj->Nalogs->GetCurrentName())))
            AssignNalogs(proj->DopZat.get(), tmpl->CollDZ, proj->Nalogs->dzNameVarText(), false);
    }
    // The comparison is with ProjName, although the record may have been filled from Name. With
    // ProjName empty and Name "A", an untouched record still differs, and both fields end up as
    // "A".
    if (record.Name != proj->ProjName) {
        proj->ProjName = record.Name;
        proj->Name = record.Name;
    }
    proj->Num = record.Shifr;
    proj->NameStrojka = record.Strojka_Name;
    proj->NameZakaz = record.Zakazchik;
    proj->NamePodryad = record.Podrjadchik;
    proj->set_NameExpert(record.PodrjadchikIzysk);
    if (proj->KoefVZ)
        proj->Koeff->ChangeIndexKoefs(*proj->KoefVZ);
    SetCaption();
    // Each organisation from the database by the record's id; one that
    // cannot be loaded keeps the typed name.
    const auto load = [&](std::unique_ptr<TCompany> &company, int id, const QString &typed) {
        if (!company)
            company = std::make_unique<TCompany>();
        // Only a positive id is looked up. A failed load is shown, and the method then goes on
        // with the typed name.
        if (id > 0 && seam.LoadCompany && Guarded([&] { return seam.LoadCompany(id, *company); }))
            return;
        company->FullName = typed;
    };
    load(proj->ZakazComp, record.ZakazchikIDOrg, record.Zakazchik);
    load(proj->PodryadComp, record.PodrjadchikIDOrg, record.Podrjadchik);
    load(proj->ExpertComp, record.PodrjadchikIzyskIDOrg, record.PodrjadchikIzysk);
    if (seam.SaveProjectProperties)
        Guarded([&] {
            seam.SaveProjectProperties(*proj, record);
            return true;
        });
    // The method is switched only when it really changed, and before the coefficients are passed
    // on and the project is calculated, so that both follow the new method.
    if (record.RaschOSS != method)
        Guarded([&] {
            proj->set_TypeSmeta(record.RaschOSS);
            return true;
        });
    proj->KoeffToSmet(-1);
    FModify = true;
    // The window does not report which fields were edited, so each part it may have touched is
    // marked.
    proj->StateDoc = 2;
    proj->ModifyProp = true;
    proj->ModifyKoef = true;
    proj->ModifyDopZat = true;
    ProjectCalc(false);
    UpdateVidRabot(getCurDoc());
    ChangeNode();
}

void TfrProjectBase::RefreshProjClick()
{
    TCollSmetaDocument *proj = getCurProj();
    if (!proj)
        return;
    if (!AskYesNo(Tr(QStringLiteral("Вы действительно хотите обновить данные из базы?"))))
        return;
    // A project without changes is reloaded by the window's own command.
    if (!FModify && !proj->IsModify())
        return;
    const int answer = QVMessageBox(Tr(QStringLiteral("Проект")) + QStringLiteral(" \n") + proj->Name +
                                        QLatin1Char('\n') + Tr(QStringLiteral("Был изменен. Сохранить изменения?")),
                                    ProgramName, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return;
    // A failed save stops the reload, which would otherwise throw away the changes that could not
    // be stored. The answer No goes on and gives them up.
    if (answer == IDYES && !SaveProject())
        return;
    TSmetaDocument *smeta = getCurSmeta();
    // The code is copied because the reload replaces the documents in memory; it is then used to
    // focus the same estimate again.
    const QString focus = smeta ? smeta->CodeSelf : QString();
    // By now the changes are either stored or given up, so the mark is cleared before loading.
    FModify = false;
    // A project that does not load has said why; its window closes.
    if (LoadProject(proj->Guid, 1, focus, false))
        Warn(Tr(QStringLiteral("Проект был обновлен из базы.")), MB_ICONINFORMATION);
}
