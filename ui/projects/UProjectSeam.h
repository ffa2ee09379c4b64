#pragma once
// The dialogs and printing that the project structure frame opens but other
// libraries own (the creation dialogs of the estimate kinds, the stage and
// organisation choosers, the consequence-class objects form, printing of a
// document). The program's start-up fills each entry with the owner's
// function; an empty entry means the feature is missing from this program,
// and the command that needs it does nothing. Tests fill them with fakes.
//
// Each dialog entry runs the dialog modally and returns true when the user
// confirmed it; its estimate or out-parameters then hold the result.

#include <QString>

#include <functional>

class QWidget;
class TCollSmetaDocument;
class TCategorySMR;
class TCollKoefficent;
class QByteArray;
class TCollDopZatrati;
class TCollIspolBase;
class TSmetaDocument;
class TFolder;
class IKoefPopr;
class IProjSettings;
class ISmeta;
class TActTotal;
class TCollIspolBase;
class TCollPopravka;
class TKoefficent;
class TCompany;
struct CDataProject;

// What the print settings dialog changed (or-ed into the document).
struct TPrintSettingsResult {
    int StateDoc = 0;
    bool ModifyPrintOpt = false;
    bool ModifyProp = false;
    bool ModifyDopzat = false;
    bool ModifyKoef = false;
};

struct TProjectSeam {
    // The creation dialog of forms 2-П and 3-П and of inspection estimates
    // (TfmSmetaCreate): the flag (chapters by kinds of survey for 2-П, 1 for
    // 3-П, the averaged indicator for inspection), the survey type.
    std::function<bool(QWidget *owner, bool flag, int surveyType, TSmetaDocument &smeta)> SmetaCreate;
    // The automation estimate (TfmSmetaASUTCreate, mode 0 creates).
    std::function<bool(QWidget *owner, int mode, TSmetaDocument &smeta)> SmetaASUTCreate;
    // Initialises the coefficient lists of an automation estimate's tables.
    std::function<void(TSmetaDocument &smeta)> InitASUTPSmetaKoef;
    // The estimate from construction cost (TfmSmetaSMRCreate): print is set
    // when the user asked to print it.
    std::function<bool(QWidget *owner, TCollSmetaDocument &project, TSmetaDocument &smeta, bool &print)> SmetaSMRCreate;
    // The expertise calculation (SmetaExpertizaDlg).
    std::function<bool(QWidget *owner, TCollSmetaDocument &project, TSmetaDocument &smeta, bool &print)>
        SmetaExpertizaDlg;
    // The road-safety audit calculation (fmSmetaAutoDlg) with its caption.
    std::function<bool(QWidget *owner, TSmetaDocument &smeta, bool &print, const QString &caption)> SmetaAutoDlg;
    // The consequence-class calculation (FmSmetaCategoryDlg).
    std::function<bool(QWidget *owner, TSmetaDocument &smeta)> SmetaCategoryDlg;
    // The objects form of a consequence-class calculation: works on a copy
    // and hands it over only when confirmed.
    std::function<bool(QWidget *owner, TCollSmetaDocument &project, TSmetaDocument &smeta)> BuildClassParams;
    // Printing of an estimate from construction cost, an expertise and a
    // road-audit calculation (PrinDocSMROn, PrinDocExpertizaOn,
    // PrinDocAutoOn).
    std::function<void(TSmetaDocument &smeta)> PrintSMR;
    std::function<void(TSmetaDocument &smeta)> PrintExpertiza;
    std::function<void(TSmetaDocument &smeta)> PrintAuto;
    // The report window with the cost summary of a folder (document type
    // 11), shown and freed (PrintDocFolderOn).
    std::function<void(QWidget *owner, TFolder &folder)> PrintFolder;
    // The design-stage choice (fmStadiiDlg): the stage identifier in and
    // out.
    std::function<bool(QWidget *owner, TSmetaDocument *smeta, TCollSmetaDocument &project, int &stadiiId, int lang)>
        StadiiDlg;
    // The category or consequence class of an object from construction
    // cost (TfmCategorySMR), for the estimate's method; edits the category
    // in place.
    std::function<void(QWidget *owner, int typeDSTU, TCategorySMR &category)> CategorySMRDlg;
    // The averaged cost of construction per unit (TfmSMRSquareCost) of the
    // table type, in the language; the selected row in and out, the cost
    // out. Errors of the table type and of the database pass on.
    std::function<bool(QWidget *owner, int tableType, int lang, int &unitNum, double &cost)> SMRSquareCostDlg;
    // The method of inspection with its cost per man-day (fmVidInspectionDlg)
    // and the method alone (fmVidInspection3PDlg).
    std::function<bool(QWidget *owner, int &kind, double &cost, int lang)> VidInspectionDlg;
    std::function<bool(QWidget *owner, int &kind, int lang)> VidInspection3PDlg;
    // The additional-costs window on the project (mode 1, smeta nil) or on
    // an estimate (mode 2), opened at a variable; true when applied (the
    // document then holds the edited lines).
    std::function<bool(QWidget *owner, int mode, TCollSmetaDocument &project, TSmetaDocument *smeta,
                       const QString &variable)>
        DopZatrati;
    // The value button of an estimate's additional cost: the calculation
    // dialog of the line's variable (business trip, transport, report),
    // else the additional-costs window at it; true when applied.
    std::function<bool(QWidget *owner, TCollSmetaDocument &project, TSmetaDocument &smeta, const QString &variable)>
        DopZatLine;
    // The kinds-of-design-works window on the estimate, or on the project
    // when smeta is none; true when applied (the document then holds the
    // edited split and coefficients).
    std::function<bool(QWidget *owner, TSmetaDocument *smeta, TCollSmetaDocument &project, int lang)> VidProektRabotDlg;
    // The additional-costs editor (TfmDopZatrati) in a mode (2: the lines of
    // one estimate) on a copy of the estimate's lines: true when confirmed,
    // the copy then holding the edited lines.
    std::function<bool(QWidget *owner, int mode, TCollSmetaDocument *project, TSmetaDocument &smeta,
                       TCollDopZatrati &lines)>
        DopZatratiDlg;
    // The chooser of the survey calculations (TfmIziskRaschetSelect) on an
    // estimate's additional costs in the language: on confirmation the lines
    // are brought in line with the choice.
    std::function<bool(QWidget *owner, TCollDopZatrati &lines, int lang)> IziskRaschetSelect;
    // The main window's progress line: the text ("@" keeps it), the count
    // of steps (65535 keeps it, a negative one adds), the position (a
    // negative one steps on). An empty text with count 0 clears it.
    std::function<void(const QString &text, int count, int position)> Progress;
    // The coefficients window on a set of index coefficients (the
    // language): true when confirmed, with the chosen coefficients in the
    // list and the set's name.
    std::function<bool(QWidget *owner, TCollKoefficent &list, int lang, QString &name)> IndexKoefDlg;
    // The organisations dialog in choosing mode, positioned on the id (-1
    // none): true with the chosen organisation's id and full name.
    std::function<bool(QWidget *owner, int current, int &chosen, QString &name)> ChooseOrganisation;
    // The project record of the in-process clipboard (format "PROJECT"):
    // stores the bytes; reads them back (empty when the format holds none).
    std::function<void(const QByteArray &bytes)> PutProjectClip;
    std::function<QByteArray()> GetProjectClip;
    // Deletes the Word report copies of a deleted project.
    std::function<void(const QString &projectGuid)> DeleteWordReports;
    // The main window's file dialog for project archives: save (true) or
    // open, in the folder, with the proposed name and the filter; the chosen
    // path, empty when cancelled. Empty entry: a plain file dialog.
    std::function<QString(QWidget *owner, bool save, const QString &folder, const QString &name,
                          const QString &filter)>
        ArchiveFileDialog;
    // Saves the project of the first open project window, before the
    // manager writes an archive.
    std::function<void()> SaveOpenProject;
    // Hands a file to the desktop's mail client as the attachment of a new
    // message; false when no client took it. Empty entry: xdg-email.
    std::function<bool(const QString &path)> MailAttachment;
    // Shows or hides the main window's two commands of letter 7/15-6135,
    // which follow the frame's own.
    std::function<void(bool visible)> ShowLetterActions;

    // --- The project-level commands of the structure frame.
    // The coefficients window (TfmKoefficent) on copies of a document's
    // coefficients (and of the corrections of a form-2-П estimate): the
    // document type (-1 the project), the kind of a form-2-П estimate, the
    // project's method, the owner kind, the language. True when applied;
    // the lists then hold the window's.
    std::function<bool(QWidget *owner, int docType, int smetaKind, int method, int ownerKind, TCollKoefficent &koef,
                       TCollPopravka *poprav, int lang)>
        KoefficentDlg;
    // The coefficients window for picking one coefficient (the project's
    // method, the language): true with the chosen coefficient in `chosen`.
    std::function<bool(QWidget *owner, int method, int lang, TKoefficent &chosen)> KoefficentPick;
    // The coefficients window that pastes the coefficient of the clipboard
    // into the user's coefficient base as it opens.
    std::function<void(QWidget *owner, int method)> KoefficentPaste;
    // The coefficient editor (TfmKoeffAdd) adding a new coefficient.
    std::function<bool(QWidget *owner, TKoefficent &koef)> KoeffAddDlg;
    // The correction formula editor on an item with a formula.
    std::function<bool(QWidget *owner, IKoefPopr &item)> FormulaPopravkiAdd;
    // The in-process clipboard formats "KOEFFICENT" (put) and "SIGNS" (put
    // and read; empty when it holds none).
    std::function<void(const QByteArray &bytes)> PutKoeffClip;
    std::function<void(const QByteArray &bytes)> PutSignsClip;
    std::function<QByteArray()> GetSignsClip;
    // The print settings dialog (TfmParams) on the document's settings for
    // the printed-document kind; true when applied, with what changed.
    std::function<bool(QWidget *owner, IProjSettings &settings, int lang, int docKind, TPrintSettingsResult &result)>
        PrintSettings;
    // The contract-price windows on the project, opened at the page of a
    // kind of costs (vzK, a TVidZatrat; 0 none), in the language: the plain
    // contract price (fmDogovorPriceDLG) and the one by averaged indicators
    // (fmDCPokazDLG), each switching the project to its kind first, and the
    // window of the project's own kind (fmDogovorPriceChangeDLG), which
    // switches nothing. True when the user applied what the window shows
    // (the project then holds it), false when cancelled.
    std::function<bool(QWidget *owner, TCollSmetaDocument &project, int vzK, int lang)> DogovorPrice;
    std::function<bool(QWidget *owner, TCollSmetaDocument &project, int vzK, int lang)> DogovorPriceChange;
    std::function<bool(QWidget *owner, TCollSmetaDocument &project, int vzK, int lang)> DCPokaz;
    // The act window (TfmAct1) on a copy of the document's act total with
    // the tax lines and the tax name: true when applied, the copy then
    // holding the window's act.
    std::function<bool(QWidget *owner, TActTotal &act, int lang, TCollSmetaDocument &project, ISmeta &doc,
                       TCollDopZatrati &taxLines, const QString &taxName)>
        Act1;
    // The performers list of the project (TfmListIspol, kind 3) in the
    // language of the normative base, for the calculation type and kind of
    // costs of a form-3-П estimate and the project's method; question in:
    // 0 (this estimate or all of the project, asked) or 255 (the whole
    // project, asked as one question). True when applied: the list has been
    // reloaded and stored, `list` holds it and question the answer (0 this
    // estimate, 1 every form-3-П estimate).
    std::function<bool(QWidget *owner, TCollSmetaDocument &project, int calcType, int vidzatrat, int typeDSTU,
                       int &question, TCollIspolBase &list)>
        IspolList;
    // Batch printing of the project from the focused document.
    std::function<void(TCollSmetaDocument &project, const QString &focusGuid)> PacketPrint;
    // Whether the folder cost summary has a window to print in (the report
    // window); unbound counts as yes once PrintFolder is bound.
    std::function<bool()> CanPrintFolder;
    // The project-parameters dialog in its project-properties mode on the
    // record: true when confirmed, the record then holding the input.
    std::function<bool(QWidget *owner, TCollSmetaDocument &project, CDataProject &record)> ProjectProperties;
    // Loads an organisation of the projects database by its id; false when
    // it cannot be loaded.
    std::function<bool(int id, TCompany &company)> LoadCompany;
    // Writes the project's properties and additional costs to the database
    // at once.
    std::function<void(TCollSmetaDocument &project, const CDataProject &record)> SaveProjectProperties;
};

// Fills the entries of this library's own dialogs (the expertise, audit
// and consequence-class dialogs, the coefficient windows, the project
// parameters) with their implementations; start-up calls it once.
void BindProjectDialogs();

// The process-wide table.
TProjectSeam &ProjectSeam();

// The commands of the structure frame that open a window of their own, and
// the main window's command that reaches each.
struct TWindowCommand {
    const char *FrameAction;
    const char *MainAction;
};
inline constexpr TWindowCommand WindowCommands[] = {
    {"actDogovorCena", "actDogovorCena"},
    {"actDogCena", "actDogCena"},
    {"actDogovorCenaPokaz", "actDogCenaPokaz"},
    {"actAct", "actActTotal"},
    {"actPacketPrint", "actPacketPrint"},
    {"actSmetaCategoryCreate", "actSmetaAddCategory"},
    {"actSmetaCategoryCreate_8855", "actSmetaAddCategory8855"},
};
// Why such a command can do nothing (shown as its tooltip while it is off):
// the window it opens is not bound. Empty when it is bound, and for any
// other command.
QString MissingWindowReason(const QString &frameAction);
