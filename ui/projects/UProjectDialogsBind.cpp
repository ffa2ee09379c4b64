// The entries of the seam whose dialogs this library holds itself, or
// reaches below it (the coefficient windows of the normative base).

#include "UProjectSeam.h"

#include "IBSQL.h"
#include "UClassCompany.h"
#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "UClassSmeta.h"
#include "UClassSmetaAuto.h"
#include "UClassSmetaExpertiza.h"
#include "UInterfaceProjSettings.h"
#include "Translation.h"
#include "UdmData.h"
#include "UfmKoeffAdd.h"
#include "UfmKoefficent.h"
#include "UfmManagerCreateFolder.h"
#include "UfmPopravkiAdd.h"
#include "UfmSmetaAuto.h"
#include "UfmSmetaExpertizaCreate.h"
#include "fmKoefSelectU.h"

// Fills the shared table with captureless functions that adapt each window to the plain signature
// its entry declares. A window that reports a result code is reduced to true or false, and forms
// that have an Apply flag are judged by that flag, not by what exec returns. Entries not assigned
// here keep what they held.
void BindProjectDialogs()
{
    TProjectSeam &seam = ProjectSeam();
    seam.SmetaExpertizaDlg = [](QWidget *owner, TCollSmetaDocument &, TSmetaDocument &smeta, bool &print) {
        // An estimate of another class yields null, so the call answers false without opening the
        // window.
        auto *expertiza = dynamic_cast<TSmetaDocumentExpertiza *>(&smeta);
        return expertiza && SmetaExpertizaDlg(owner, *expertiza, print) == 1;
    };
    seam.SmetaAutoDlg = [](QWidget *owner, TSmetaDocument &smeta, bool &print, const QString &caption) {
        auto *audit = dynamic_cast<TSmetaDocumentAuto *>(&smeta);
        return audit && fmSmetaAutoDlg(owner, *audit, print, caption) == 1;
    };
    // Property 29: the method of inspection, with its cost per man-day for
    // an estimate by price collections, alone for one by labour.
    seam.VidInspectionDlg = [](QWidget *owner, int &kind, double &cost, int lang) {
        // The dialog works on a one-byte method while the entry carries an int, so a local copy
        // goes in. It is written back only after KoefSelectOK; on cancel the caller's kind is
        // unchanged.
        uint8_t method = static_cast<uint8_t>(kind);
        if (fmVidInspectionDlg(owner, method, cost, lang) != KoefSelectOK)
            return false;
        kind = method;
        return true;
    };
    seam.VidInspection3PDlg = [](QWidget *owner, int &kind, int lang) {
        uint8_t method = static_cast<uint8_t>(kind);
        if (fmVidInspection3PDlg(owner, method, lang) != KoefSelectOK)
            return false;
        kind = method;
        return true;
    };
    seam.SmetaCategoryDlg = [](QWidget *owner, TSmetaDocument &smeta) { return FmSmetaCategoryDlg(owner, smeta) == 1; };
    seam.KoefficentDlg = [](QWidget *owner, int docType, int smetaKind, int method, int ownerKind,
                            TCollKoefficent &koef, TCollPopravka *poprav, int lang) {
        TfmKoefficent form(owner, 1, &koef, poprav, ownerKind, QString(), vzNone, method, smetaKind, docType);
        form.SetLang(lang);
        form.exec();
        // Apply is read while the form still exists; without it both of the caller's lists stay as
        // they were.
        if (!form.Apply)
            return false;
        // The form lives only until this function returns, so its lists have to be copied out now.
        // Corrections are optional and are copied only when the caller passed a list.
        koef.AssignCopy(form.CollKoef(), 0);
        if (poprav)
            poprav->AssignFrom(form.CollPopr());
        return true;
    };
    seam.KoefficentPick = [](QWidget *owner, int method, int lang, TKoefficent &chosen) {
        TfmKoefficent form(owner, 1, nullptr, nullptr, -1, QString(), vzNone, method, 0, -1);
        form.SetLang(lang);
        form.exec();
        // Applying with no coefficient selected leaves an empty code, which counts as no choice,
        // and chosen is not touched.
        if (!form.Apply || form.Koef().get_CodeI().isEmpty())
            return false;
        chosen.AssignKoef(form.Koef());
        return true;
    };
    seam.KoefficentPaste = [](QWidget *owner, int method) {
        TfmKoefficent form(owner, 0, nullptr, nullptr, -1, QString(), vzNone, method, 0, -1);
        // Must come before exec, which does not return until the window is closed.
        form.SetPasteAfterOpen(true);
        form.exec();
    };
    seam.KoeffAddDlg = [](QWidget *owner, TKoefficent &koef) { return ShowKoeffAdd(owner, 0, oAdd, koef); };
    seam.FormulaPopravkiAdd = [](QWidget *owner, IKoefPopr &item) { return ShowFormPopravkiAdd(owner, &item); };
    seam.ProjectProperties = [](QWidget *owner, TCollSmetaDocument &project, CDataProject &record) {
        TfmManagerCreateFolder dialog(owner, TfmManagerCreateFolder::ModeProjectProperties,
                                      Tr(QStringLiteral("Свойства проекта")), Tr(QStringLiteral("Наименование проекта")),
                                      &project, &record, &project, 0);
        dialog.exec();
        return dialog.Apply;
    };
    seam.LoadCompany = [](int id, TCompany &company) {
        // The query needs the projects database of the data module, so without that module the
        // company counts as not loaded.
        if (!dmData)
            return false;
        TIBSQL sq(dmData->DBProj);
        return company.LoadFromBase(id, sq);
    };
    seam.SaveProjectProperties = [](TCollSmetaDocument &project, const CDataProject &record) {
        if (!dmData)
            return;
        TIBSQL sq(dmData->DBProj);
        // Properties go first, then the additional costs, both through the same query object.
        project.SaveToBaseProjectProperties(sq, record);
        project.SaveToBaseProjectDopzat(sq);
    };
}
