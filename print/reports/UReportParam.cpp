/*
 * Supplies a printable document's page geometry, fonts, names and published properties, falling
 * back when data is absent. Most page getters read the bound print options first, then the
 * template's first page, then a constant, while the setters write to the options alone.
 * SetPrintOpt therefore comes first: it stores the pointer, clamps the margins through those same
 * getters and setters, and may fill the options from the template. ParamsDialogShowModal leaves
 * its answer in FParamsAnswer, which NeedModifyPrintOpt later merges into the project or the
 * estimate. Models derive from this class and override the virtual texts that titles and file
 * names are built from.
 */
#include "UReportParam.h"

#include "RepReport.h"
#include "StrUtilsQV.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassUserParams.h"
#include "Util.h"

#include <cmath>

namespace {

const QString ReportParamDefaultFont = QStringLiteral("ARIAL");

// Millimetres of the template's page as tenths, rounded (halves to even).
int ReportParamTenths(double mm) { return int(std::nearbyint(mm * 10)); }

// Device pixels as tenths of a millimetre.
int ReportParamPixelsToTenths(int pixels, int dpi)
{
    // A resolution of zero or less cannot be divided by, so that side counts as having no
    // unprintable margin.
    if (dpi <= 0)
        return 0;
    // The rounding happens in hundredths of a millimetre and the integer division then drops the
    // last digit: 100 pixels at 600 dpi give 423.33, then 423, then 42, which is 4.2 mm.
    return int(std::nearbyint(double(pixels) / dpi * 2540)) / 10;
}

} // namespace

TPageField PrinterPageFieldMM(const TPrinterPageCaps &caps)
{
    TPageField f;
    f.Left = ReportParamPixelsToTenths(caps.PhysicalOffsetX, caps.LogPixelsX);
    f.Top = ReportParamPixelsToTenths(caps.PhysicalOffsetY, caps.LogPixelsY);
    // The right margin is what the sheet has left after the left offset and the printable width:
    // 4960 - 100 - 4760 leaves 100 pixels, or 42 tenths at 600 dpi. The bottom one is found the
    // same way with the vertical resolution.
    f.Right =
        ReportParamPixelsToTenths(caps.PhysicalWidth - caps.PhysicalOffsetX - caps.HorzRes, caps.LogPixelsX);
    f.Bottom =
        ReportParamPixelsToTenths(caps.PhysicalHeight - caps.PhysicalOffsetY - caps.VertRes, caps.LogPixelsY);
    return f;
}

TReportSeams &ReportSeams()
{
    // Built on the first call and shared by all callers; the reference lets start-up code assign
    // the functions in place. Until then both are empty, so callers test them before use.
    static TReportSeams seams;
    return seams;
}

TReportParam::TReportParam()
{
    // The title in Russian: the language is 0 until a model sets its own.
    FProgName = GetLangString(FLang, QStringLiteral("Ольвента - БОРВИНА"), QStringLiteral("Ольвента - Борвіна"));
}

TReportParam::~TReportParam() = default;

const TPublishedTable &TReportParam::ReportParamTable()
{
    // The lambda runs once, so all models share this one table. It must not capture a model: the
    // getters receive the instance on each call. GetFormaLong and GetFormaShort are virtual, so a
    // derived model's text is what a template gets through them.
    static const TPublishedTable table = [] {
        TPublishedTable t;
        t.Str("FormaLong", &TReportParam::GetFormaLong);
        t.Str("FormaShort", &TReportParam::GetFormaShort);
        // This entry is given a setter as well, which makes it writable through SetPublished; Lang
        // and LangStr are registered with a getter alone.
        t.Add(
            "SubType", TPublishedKind::String, [](TReportParam &m) { return QVariant(m.SubType()); },
            [](TReportParam &m, const QVariant &v) { m.SetSubType(v.toString()); });
        t.Str("RightText", &TReportParam::GetRightTextProp);
        t.Add("Lang", TPublishedKind::Integer, [](TReportParam &m) { return QVariant(m.GetLang()); });
        t.Add("LangStr", TPublishedKind::String, [](TReportParam &m) { return QVariant(m.GetLangStr()); });
        return t;
    }();
    return table;
}

const TPublishedTable &TReportParam::Published() const { return ReportParamTable(); }

QString TReportParam::PublishedText(const QString &name)
{
    const TPublishedProp *p = Published().Find(name);
    // The kind is tested, not converted: "Lang" is an integer entry and yields "", while "LangStr"
    // yields the same number as text.
    if (!p || p->Kind != TPublishedKind::String)
        return QString();
    return p->Get(*this).toString();
}

QVariant TReportParam::PublishedValue(const QString &name)
{
    const TPublishedProp *p = Published().Find(name);
    return p ? p->Get(*this) : QVariant();
}

bool TReportParam::HasPublished(const QString &name) const { return Published().Find(name) != nullptr; }

bool TReportParam::SetPublished(const QString &name, const QVariant &value)
{
    const TPublishedProp *p = Published().Find(name);
    // A name that exists but has no setter, such as "Lang", is refused like an unknown one, and
    // nothing is written.
    if (!p || !p->Set)
        return false;
    p->Set(*this, value);
    return true;
}

// --- Virtual operations.

QString TReportParam::GetSheetNomerXLSX()
{
    // The underscore is always added, so with the empty base texts the result is just "_". With
    // form "A" and number "2-1" it is "A_2-1".
    return GetFormaShort() + QLatin1Char('_') + (SmetNameToSheetXlsx ? GetSmetaName() : GetSmetaNomer());
}

int TReportParam::GetRepFileNumber() { return -1; }

bool TReportParam::GetIsPrintVidRabotSmeta() { return FPrintOpt && FPrintOpt->IsPrintVidRabotSmeta; }

IProjSettings *TReportParam::GetParamsDialog()
{
    // The estimate wins over the project. This getter also writes to the estimate, so calling it
    // is not free of side effects.
    if (FSmDoc) {
        if (FProj)
            FSmDoc->LangPrn = FProj->LangPrn;
        return FSmDoc;
    }
    return FProj;
}

QString TReportParam::GetProgName() { return FProgName; }
QString TReportParam::GetRightText() { return QString(); }
QString TReportParam::GetSmetaNomer() { return QString(); }
QString TReportParam::GetSmetaName() { return QString(); }
void TReportParam::SetReportForm(TReportHost *host) { FReportForm = host; }

bool TReportParam::NeedModifyPrintOpt()
{
    const TPrintSettingsAnswer &a = FParamsAnswer;
    // These three print types keep their marks on the project; the others keep them on the
    // estimate. Marks are only added, never cleared: a StateDoc of 1 merged with 2 becomes 3.
    if (FTypePrint == 0 || FTypePrint == 4 || FTypePrint == 10) {
        if (FProj) {
            FProj->ModifyPrnOpt = FProj->ModifyPrnOpt || a.ModifyPrintOpt;
            FProj->StateDoc = uint8_t(FProj->StateDoc | a.StateDoc);
        }
    } else if (FSmDoc) {
        FSmDoc->ParamModify = FSmDoc->ParamModify || a.ModifyPrintOpt;
        FSmDoc->StateDoc = FSmDoc->StateDoc | a.StateDoc;
    }
    // Judged from the dialog's answer alone, not from the merged marks, so changes made earlier do
    // not trigger a rebuild.
    return a.StateDoc == 2 && a.ModifyPrintOpt;
}

// An empty string is still a valid QVariant, unlike the invalid one PublishedValue returns for an
// unknown name.
QVariant TReportParam::GetValue(const QString &) { return QString(); }
QString TReportParam::GetFormaLong() { return QString(); }
QString TReportParam::GetFormaShort() { return QString(); }

// --- Print options and page.

void TReportParam::SetPrintOpt(TPrintDoc *printOpt)
{
    // Stored before validation, which works through FPrintOpt. The destructor does not free the
    // options, so the caller must keep them alive while the model uses them.
    FPrintOpt = printOpt;
    ValidateMarginsPrintOpt();
    TReportPage *page = GetReportFirstPage();
    // A PaperSize of 0 marks options that have no page format yet; otherwise the document's own
    // format is kept and the template is ignored.
    if (!FPrintOpt || !page || FPrintOpt->PaperSize != 0)
        return;
    const TPageFormat &f = page->Format;
    FPrintOpt->PaperSize = f.PaperSize;
    FPrintOpt->Orientation = f.Landscape ? 1 : 0;
    // The template is in millimetres and the options in tenths: 297 mm is stored as 2970.
    FPrintOpt->PaperWidth = ReportParamTenths(f.Width);
    FPrintOpt->PaperHeight = ReportParamTenths(f.Height);
    FPrintOpt->MarginLeft = ReportParamTenths(f.LeftMargin);
    FPrintOpt->MarginTop = ReportParamTenths(f.TopMargin);
    FPrintOpt->MarginRight = ReportParamTenths(f.RightMargin);
    FPrintOpt->MarginBottom = ReportParamTenths(f.BottomMargin);
    FPrintOpt->MirrorField = f.MirrorMargins;
}

void TReportParam::ValidateMarginsPrintOpt()
{
    if (FPrintOpt) {
        // A zero dimension is replaced by the A4 one, each on its own.
        if (FPrintOpt->PaperWidth == 0)
            FPrintOpt->PaperWidth = 2100;
        if (FPrintOpt->PaperHeight == 0)
            FPrintOpt->PaperHeight = 2970;
    }
    // Without a bound query or a printer, 5 mm is assumed unprintable on each side.
    TPageField unprintable{50, 50, 50, 50};
    if (ReportSeams().PrinterPageCaps)
        if (const std::optional<TPrinterPageCaps> caps = ReportSeams().PrinterPageCaps())
            unprintable = PrinterPageFieldMM(*caps);
    // The printer's margin first; then anything below 7 mm is 5 mm, and
    // nothing is wider than 50 mm.
    const auto fit = [](int margin, int least) {
        // The steps run in this order: with a least of 42, a margin of 30 becomes 42 and then 50;
        // with a least of 80 it becomes 80 and stays; 620 ends at 500.
        if (margin < least)
            margin = least;
        if (margin < 70)
            margin = 50;
        if (margin > 500)
            margin = 500;
        return margin;
    };
    // Without print options the setters do nothing, so the clamped values are dropped and the
    // template stays unchanged.
    SetMarginLeft(fit(GetMarginLeft(), unprintable.Left));
    SetMarginTop(fit(GetMarginTop(), unprintable.Top));
    SetMarginRight(fit(GetMarginRight(), unprintable.Right));
    SetMarginBottom(fit(GetMarginBottom(), unprintable.Bottom));
}

// Unlike the getters below, this one does not consult the template: without options it answers 0.
int TReportParam::GetPaperSize() { return FPrintOpt ? FPrintOpt->PaperSize : 0; }

int TReportParam::GetOrientation()
{
    if (FPrintOpt)
        return FPrintOpt->Orientation;
    if (TReportPage *page = GetReportFirstPage())
        return page->Format.Landscape ? 1 : 0;
    return 0;
}

int TReportParam::GetPaperWidth()
{
    if (FPrintOpt)
        return FPrintOpt->PaperWidth;
    if (TReportPage *page = GetReportFirstPage())
        return ReportParamTenths(page->Format.Width);
    return 2100;
}

int TReportParam::GetPaperHeight()
{
    if (FPrintOpt)
        return FPrintOpt->PaperHeight;
    if (TReportPage *page = GetReportFirstPage())
        return ReportParamTenths(page->Format.Height);
    return 2970;
}

int TReportParam::GetMarginLeft()
{
    if (FPrintOpt)
        return FPrintOpt->MarginLeft;
    if (TReportPage *page = GetReportFirstPage())
        return ReportParamTenths(page->Format.LeftMargin);
    // The last-resort left margin is 20 mm, twice that of the other three sides.
    return 200;
}

int TReportParam::GetMarginTop()
{
    if (FPrintOpt)
        return FPrintOpt->MarginTop;
    if (TReportPage *page = GetReportFirstPage())
        return ReportParamTenths(page->Format.TopMargin);
    return 100;
}

int TReportParam::GetMarginRight()
{
    if (FPrintOpt)
        return FPrintOpt->MarginRight;
    if (TReportPage *page = GetReportFirstPage())
        return ReportParamTenths(page->Format.RightMargin);
    return 100;
}

int TReportParam::GetMarginBottom()
{
    if (FPrintOpt)
        return FPrintOpt->MarginBottom;
    if (TReportPage *page = GetReportFirstPage())
        return ReportParamTenths(page->Format.BottomMargin);
    return 100;
}

bool TReportParam::GetMirrorField()
{
    if (FPrintOpt)
        return FPrintOpt->MirrorField;
    if (TReportPage *page = GetReportFirstPage())
        return page->Format.MirrorMargins;
    return false;
}

void TReportParam::SetOrientation(int value)
{
    // Any non-zero value is stored as 1, so the field holds only 0 or 1.
    if (FPrintOpt)
        FPrintOpt->Orientation = uint8_t(value == 0 ? 0 : 1);
}
void TReportParam::SetPaperWidth(int value)
{
    if (FPrintOpt)
        FPrintOpt->PaperWidth = value;
}
void TReportParam::SetPaperHeight(int value)
{
    if (FPrintOpt)
        FPrintOpt->PaperHeight = value;
}
void TReportParam::SetMarginLeft(int value)
{
    if (FPrintOpt)
        FPrintOpt->MarginLeft = value;
}
void TReportParam::SetMarginTop(int value)
{
    if (FPrintOpt)
        FPrintOpt->MarginTop = value;
}
void TReportParam::SetMarginRight(int value)
{
    if (FPrintOpt)
        FPrintOpt->MarginRight = value;
}
void TReportParam::SetMarginBottom(int value)
{
    if (FPrintOpt)
        FPrintOpt->MarginBottom = value;
}

// --- Fonts.

QString TReportParam::GetHeaderFontName() { return FPrintOpt ? FPrintOpt->Fonts[0].Name : ReportParamDefaultFont; }
// Fonts is read by position: 0 for headers, 1 for text, 2 for digits. The fallback size is 10, but
// 9 for digits.
int TReportParam::GetHeaderFontSize() { return FPrintOpt ? FPrintOpt->Fonts[0].sz : 10; }
QString TReportParam::GetTextFontName() { return FPrintOpt ? FPrintOpt->Fonts[1].Name : ReportParamDefaultFont; }
int TReportParam::GetTextFontSize() { return FPrintOpt ? FPrintOpt->Fonts[1].sz : 10; }
QString TReportParam::GetDigitsFontName() { return FPrintOpt ? FPrintOpt->Fonts[2].Name : ReportParamDefaultFont; }
int TReportParam::GetDigitsFontSize() { return FPrintOpt ? FPrintOpt->Fonts[2].sz : 9; }
// The explainer font is fixed and does not follow the print options.
QString TReportParam::GetExplainerFontName() { return ReportParamDefaultFont; }
int TReportParam::GetExplainerFontSize() { return 8; }
bool TReportParam::GetTextIsBoldNameDoc() { return FPrintOpt && FPrintOpt->IsBoldNameDoc; }
bool TReportParam::GetTextIsBoldPodryad() { return FPrintOpt && FPrintOpt->IsBoldPodryad; }
bool TReportParam::GetTextIsBoldZakaz() { return FPrintOpt && FPrintOpt->IsBoldZakaz; }
bool TReportParam::GetDigitsIsBoldItog() { return FPrintOpt && FPrintOpt->IsBoldSDigits; }

// --- Titles, names, version, language.

TReportPage *TReportParam::GetReportFirstPage()
{
    if (!FReportForm || !FReportForm->PrepareReport)
        return nullptr;
    return FReportForm->PrepareReport->FirstPage();
}

QString TReportParam::GetDocTitle(bool)
{
    // FDocTitle serves only when there is no project. Project "12", estimate "2-1" and long form
    // "A" give "12_2-1_(A)"; the argument is not used.
    QString title = FDocTitle;
    if (FProj)
        title = FProj->get_Num();
    if (FSmDoc)
        title += QLatin1Char('_') + FSmDoc->Num;
    return title + QStringLiteral("_(") + GetFormaLong() + QLatin1Char(')');
}

QString TReportParam::GetFileExpName(bool packet)
{
    // Without a project the name starts from the model's own title, as the
    // document title does.
    QString name;
    if (packet) {
        // A batch name carries neither estimate nor form: project "12" gives "12(Пакет)".
        name = (FProj ? FProj->get_Num() : QString()) + QStringLiteral("(Пакет)");
    } else {
        name = FProj ? FProj->get_Num() : FDocTitle;
        if (FSmDoc)
            name += QLatin1Char('_') + FSmDoc->Num;
        name += QStringLiteral("_(") + GetFormaShort() + QLatin1Char(')');
    }
    // Cut to 210 characters before cleaning, so a very long number loses the form suffix at its
    // end.
    return ClearFileName(name.left(210));
}

QString TReportParam::GetVarVersion()
{
    if (FLang == 0)
        return QStringLiteral(" версия ") + ReportProgramVersionText;
    if (FLang == 1)
        return QStringLiteral(" версія ") + ReportProgramVersionText;
    // Other languages get the bare number, without the leading space the two texts above start
    // with.
    return ReportProgramVersionText;
}

bool TReportParam::GetOpenExportFile()
{
    // Reads the project's own options, not FPrintOpt, and answers true when there are none.
    if (!FProj || !FProj->PrintOpt)
        return true;
    return FProj->PrintOpt->OpenExportFile;
}

void TReportParam::SetOpenExportFile(bool value)
{
    if (!FProj || !FProj->PrintOpt)
        return;
    FProj->PrintOpt->OpenExportFile = value;
    FProj->ModifyPrnOpt = true;
    FProj->StateDoc = 2;
}

QString TReportParam::CurUser_FolderExport() { return CurUser().FolderExport; }

bool TReportParam::ParamsDialogShowModal()
{
    // Both hooks run even when no dialog can be shown, so an override can rely on them as a pair.
    ParamsDialogBefore();
    bool applied = false;
    if (IProjSettings *settings = GetParamsDialog(); settings && ReportSeams().ShowPrintSettings) {
        TPrintSettingsRequest request;
        request.Settings = settings;
        request.Mode = GetParamsDialogMode();
        request.DocType = FTypePrint;
        request.Lang = FLang;
        request.ReportApply = OnReportApply;
        // Cleared before the dialog opens, so marks from the previous showing do not reach
        // NeedModifyPrintOpt.
        FParamsAnswer = TPrintSettingsAnswer();
        applied = ReportSeams().ShowPrintSettings(request, FParamsAnswer);
    }
    ParamsDialogAfter();
    return applied;
}
