/*
 * Turns a project and, when there is one, a single estimate into the strings, flags and number
 * masks that a report prints. The constructor picks the print options, language and count of
 * decimals, attaching a host creates the datasets, and BeforePrint hands the print flags to the
 * report as variables. The remaining getters compute their text on request from the shared
 * pointers to the estimate, the project and the print options. These pointers can be null, so the
 * getters test them and mostly fall back to an empty text. Texts about construction cost go
 * through SmetaSMR and stay empty for another kind of estimate. Several getters are virtual and
 * call one another, so an override in a derived model also changes the longer texts built from it.
 */
#include "UClassPrintFR.h"

#include "RepReport.h"
#include "StrUtilsQV.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassNalog.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"
#include "Util.h"

namespace {

// The text without any "#".
QString PrintFRNoHash(const QString &text) { return CHRTRAN(text, QStringLiteral("#"), QString()); }

// "#" as line feeds, trimmed.
QString PrintFRHashBreaks(const QString &text)
{
    // Trimming comes after the replacement, so a "#" at either end vanishes instead of leaving an
    // empty line: "#A#B#" becomes "A", a line feed and "B".
    return CHRTRAN(text, QStringLiteral("#"), QStringLiteral("\n")).trimmed();
}

// Appends a part of a title: ". " between parts, or " " after a full stop.
void PrintFRAppendTitle(QString &title, const QString &part)
{
    // "Plant" and "Stage P" give "Plant. Stage P", and "Plant." gives the same text without a
    // doubled full stop. The first part gets no separator.
    if (!title.isEmpty())
        title += title.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ");
    title += part;
}

} // namespace

// The order of the steps matters: the option set and the language have to be in place before the
// program name is built and the datasets are created. The unnamed bool is ignored. Either pointer
// may be null, in which case the related members are not assigned here.
TClassPrintFR::TClassPrintFR(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint, bool,
                             TReportHost *host)
{
    FTypePrint = typePrint;
    FProj = project;
    if (project)
        FDigCount = project->FDigCount;
    TCollPrintDoc *sets = nullptr;
    TPrintDoc *current = nullptr;
    // The estimate's own print options win; the project's are used only when there is no estimate.
    if (smeta) {
        FSmDoc = smeta;
        current = smeta->getCurrentPrintOpt();
        sets = smeta->PrintOpt.get();
    } else if (project) {
        current = project->getCurrentPrintOpt();
        sets = project->PrintOpt.get();
    }
    // This flag comes from the current option set, whereas GetIsDogovorPrice reads the set
    // selected below by typePrint. The two can differ, so check which one a text depends on before
    // swapping them.
    FDogCena = current && current->IsDogovorPrice;
    // An index outside 0..PrintDocCount-1 selects no option set here, which is one reason why the
    // getters test FPrintOpt before use.
    if (sets && typePrint >= 0 && typePrint < PrintDocCount)
        SetPrintOpt(sets->Item(typePrint));
    if (project)
        FLang = project->LangPrn;
    // Must follow the assignment of FLang, because the name is picked once here and is not rebuilt
    // by the getters.
    FProgName = QLatin1Char('"') +
                GetLangString(FLang, QStringLiteral("Ольвента - БОРВИНА"), QStringLiteral("Ольвента - Борвіна")) +
                QLatin1Char('"');
    // During construction a virtual call cannot reach a derived class, and the qualified name
    // makes that explicit. A derived model with datasets of its own has to attach them itself.
    if (host)
        TClassPrintFR::SetReportForm(host);
}

// Runs after the derived destructor, when the derived members are already gone, so a derived model
// has to take down its own datasets in its own destructor.
TClassPrintFR::~TClassPrintFR() { RemoveDataSets(); }

QString TClassPrintFR::GetSmetaName() { return FSmDoc ? FSmDoc->NameStrojka : QString(); }

// Can be called again with another host: the old datasets are removed before the base takes the
// new host, so they do not pile up. A null host, or one without a report, leaves the model without
// datasets.
void TClassPrintFR::SetReportForm(TReportHost *host)
{
    RemoveDataSets();
    TReportParam::SetReportForm(host);
    if (host && host->Report)
        CreateDataSets();
}

// Recounts rows only when the base reports a change in the options. The rdsPodpisi dataset is then
// recounted for every print type, rdsRasch for type 2 only.
bool TClassPrintFR::NeedModifyPrintOpt()
{
    const bool result = TReportParam::NeedModifyPrintOpt();
    if (result) {
        RecountDataSet(rdsPodpisi);
        if (FTypePrint == 2)
            RecountDataSet(rdsRasch);
    }
    return result;
}

// The variable names are the contract with the report templates, so renaming one here means
// changing the templates too. Without print options no variable is set at all.
void TClassPrintFR::BeforePrint(TReport &report)
{
    if (!FPrintOpt)
        return;
    const TPrintDoc &o = *FPrintOpt;
    report.SetVariable(QStringLiteral("IsPrintVidRabotSmeta"), GetIsPrintVidRabotSmeta());
    report.SetVariable(QStringLiteral("IsPrintVidRabotRasc"), GetIsPrintVidRabotRasc());
    report.SetVariable(QStringLiteral("IsPrintVidRabotRazdel"), GetIsPrintVidRabotRazdel());
    report.SetVariable(QStringLiteral("IsPrintProjPartSmeta"), GetIsPrintProjPartSmeta());
    report.SetVariable(QStringLiteral("IsPrintProjPartRasc"), GetIsPrintProjPartRasc());
    report.SetVariable(QStringLiteral("IsPrintProjPartRazdel"), GetIsPrintProjPartRazdel());
    report.SetVariable(QStringLiteral("IsPrintMPZakazchik"), GetIsPrintMPZakazchik());
    report.SetVariable(QStringLiteral("IsSolidPodp"), GetIsSolidPodp());
    report.SetVariable(QStringLiteral("PrintNumbOfRasc"), o.PrintNumbOfRasc);
    report.SetVariable(QStringLiteral("PrintNumbOfMeaningfulLine"), o.PrintNumbOfMeaningfulLine);
    report.SetVariable(QStringLiteral("IsDogovorPrice"), GetIsDogovorPrice());
    report.SetVariable(QStringLiteral("IsPrintMPProektir"), o.IsPrintMPProektir);
    report.SetVariable(QStringLiteral("IsPrintPrilogStr"), o.IsPrintPrilogKStr);
    report.SetVariable(QStringLiteral("IsPrintZakazStr"), o.IsPrintNomZakazaStr);
}

// --- Number masks.

double TClassPrintFR::GetThousMult() const { return FPrintOpt && FPrintOpt->RoundDig == 1 ? 0.001 : 1; }

// The mask is also left in FfmtPrn, which the next two getters overwrite as well, so that member
// holds whichever mask was asked for last. The mask does not scale the number: the caller
// multiplies by GetThousMult itself.
QString TClassPrintFR::GetfmtPrn()
{
    FfmtPrn = GetFormatString(uint8_t(FDigCount), GetThousMult() != 1, true, true);
    return FfmtPrn;
}

// Differs from GetfmtPrn only in the third flag passed to GetFormatString.
QString TClassPrintFR::GetfmtPrnZero()
{
    FfmtPrn = GetFormatString(uint8_t(FDigCount), GetThousMult() != 1, false, true);
    return FfmtPrn;
}

// Keeps at least three decimals: a project count of 2 gives 3, while 4 stays 4.
QString TClassPrintFR::GetfmtPrnProc()
{
    FfmtPrn = GetFormatString(uint8_t(std::max(FDigCount, 3)), GetThousMult() != 1, true, true);
    return FfmtPrn;
}

// Builds the mask from the decimals of one additional-cost line instead of the model's FDigCount,
// and leaves FfmtPrn untouched.
QString TClassPrintFR::GetfmtPrnDZ(const TDopZatrati &line, bool printZero)
{
    // 255: the line follows the project's count of decimals.
    int digits = line.FDigCount;
    // Without a project there is nothing to follow, and the line prints without decimals.
    if (digits == 255)
        digits = FProj ? FProj->FDigCount : 0;
    return GetFormatString(uint8_t(digits), GetThousMult() != 1, false, printZero);
}

// The common gate for money: when GetPrintSmetZero holds, the cell is blank whatever the value.
// Code that calls FormatFloat directly has to make this test itself if it needs it.
QString TClassPrintFR::Amount(double value, const QString &mask)
{
    return GetPrintSmetZero() ? QString() : FormatFloat(mask, value);
}

// --- Text helpers.

QString TClassPrintFR::DoVKPS(const QString &text)
{
    // Line feeds, carriage returns and "#" all become one "\r". Leading breaks are dropped and
    // runs collapse, but a trailing break stays: "#A\r\n#B\n" becomes "A\rB\r".
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('#')) {
            // The empty test drops breaks at the start, and the endsWith test merges a run, so
            // "\r\n" does not give two breaks.
            if (!out.isEmpty() && !out.endsWith(QLatin1Char('\r')))
                out += QLatin1Char('\r');
        } else {
            out += c;
        }
    }
    return out;
}

// Removes only carriage returns at the end, the kind of trailing break that DoVKPS can leave.
// Other trailing characters, spaces included, stay.
QString TClassPrintFR::DoTrimVK(const QString &text)
{
    QString out = text;
    while (out.endsWith(QLatin1Char('\r')))
        out.chop(1);
    return out;
}

// --- Data of the document.

TCollDopZatrati *TClassPrintFR::GetDopZat()
{
    // The estimate's list comes first. An estimate that has none falls through to the project's
    // list, and the result is null when neither exists.
    if (FSmDoc)
        if (TCollDopZatrati *list = FSmDoc->get_DopZat())
            return list;
    return FProj ? FProj->DopZat.get() : nullptr;
}

// False covers several cases: another kind of estimate, no list of works, no item at this index,
// or an item that is switched off.
bool TClassPrintFR::GetudVidRabotEnable(int index)
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    if (!smr || !smr->Proc)
        return false;
    const TProcentRasc *item = smr->Proc->GetItem(index);
    return item && item->FIsEnable;
}

// Null both when there is no estimate and when it is of another kind, so callers need just one
// test.
TSmetaDocumentSMR *TClassPrintFR::SmetaSMR() const { return dynamic_cast<TSmetaDocumentSMR *>(FSmDoc); }

// The estimate's method takes precedence over the project's, and 0 stands in when there is
// neither. The organisation captions further down read the project's method directly instead.
int TClassPrintFR::TypeDSTU() const
{
    if (FSmDoc)
        return FSmDoc->GetTypeDSTU();
    return FProj ? FProj->get_TypeSmeta() : 0;
}

QString TClassPrintFR::Lang2(const char *ru, const char *ua) const
{
    return GetLangString(FLang, QString::fromUtf8(ru), QString::fromUtf8(ua));
}

// Gives nothing for language codes other than 0 and 1, whereas Lang2 passes any code on to
// GetLangString.
QString TClassPrintFR::Caption(const char *ru, const char *ua) const
{
    if (FLang != 0 && FLang != 1)
        return QString();
    return Lang2(ru, ua);
}

// --- Identification and titles.

QString TClassPrintFR::GetFullVersionStr() { return (FProgName + GetVarVersion()).trimmed(); }

// An estimate with an empty number yields an empty text; the project's number is used only when
// there is no estimate.
QString TClassPrintFR::GetVarSmetaNum()
{
    if (FSmDoc)
        return FSmDoc->Num;
    return FProj ? FProj->get_Num() : QString();
}

// Joins up to three parts with underscores: the order number or the project number, the document
// type, and the estimate number. With PrintTitle 0, project 12 and estimate 3 this gives "12_",
// the type, then "_3". The separators are added even when a part is empty, so without options or a
// project the text begins with an underscore.
QString TClassPrintFR::GetVarSmetaShifr()
{
    QString shifr;
    if (FPrintOpt && FProj)
        shifr = FPrintOpt->PrintTitle != 0 ? FProj->get_NumZak() : QString::number(FProj->ProjNum);
    if (FTypePrint >= 0 && FTypePrint < PrintDocCount)
        shifr += QLatin1Char('_') + GetTipDocuments(FLang, FTypePrint);
    return shifr + QLatin1Char('_') + GetVarSmetaNum();
}

// A contract price returns early with its own wording and never uses the title from the options.
// Otherwise the "№ " sign appears only with a number, while the space after the title stays in
// both cases.
QString TClassPrintFR::GetNameSmeta()
{
    const QString num = GetVarSmetaNum();
    if (FDogCena)
        return Lang2("Договорная цена № %1 ", "Договірна ціна № %1 ").arg(num);
    const QString title = FPrintOpt ? FPrintOpt->GetNameSmetaTitle(FLang) : QString();
    return title + QLatin1Char(' ') + (num.isEmpty() ? QString() : QStringLiteral("№ ") + num);
}

QString TClassPrintFR::GetProjPrilog()
{
    return Lang2("Приложение %1", "Додаток %1").arg(FSmDoc ? FSmDoc->Prilog : QString());
}

QString TClassPrintFR::GetProjPrilog1() { return Lang2("Приложение к", "Додаток до"); }
QString TClassPrintFR::GetProjPrilog2() { return FProj ? FProj->get_Prilog() : QString(); }

// Contract prices have no subtitle; the test is made on the selected option set, not on FDogCena.
QString TClassPrintFR::GetNameProjectWork()
{
    if (GetIsDogovorPrice() || !FPrintOpt)
        return QString();
    return FPrintOpt->GetNameSmetaSubTitle(FLang);
}

// A blank number, including one of spaces only, is replaced by a row of underscores so that the
// printed line keeps a gap.
QString TClassPrintFR::GetZakazNum()
{
    const QString num = FProj ? FProj->get_NumZak() : QString();
    return Lang2("Заказ № %1", "Замовлення № %1").arg(num.trimmed().isEmpty() ? QStringLiteral("_______") : num);
}

// Without an estimate this is just the project's name. With one it joins up to three parts: the
// project's name and the stage, each under its own option, and the estimate's name between them.
// "#" is dropped from the project's name but becomes a line feed in the others: "Plant", "Block#A"
// and "Stage P" give "Plant. Block", a line feed, then "A. Stage P".
QString TClassPrintFR::GetProjectNameTitle()
{
    if (!FSmDoc) {
        const QString name = FProj ? FProj->get_NameStrojka() : QString();
        return name.trimmed().isEmpty() ? QString() : PrintFRNoHash(name);
    }
    QString title;
    if (FPrintOpt && FPrintOpt->IsObjNameTitle && FProj && !FProj->get_NameStrojka().trimmed().isEmpty())
        title = PrintFRNoHash(FProj->get_NameStrojka()).trimmed();
    if (!FSmDoc->NameStrojka.trimmed().isEmpty())
        PrintFRAppendTitle(title, PrintFRHashBreaks(FSmDoc->NameStrojka));
    if (FPrintOpt && FPrintOpt->IsStadProjTitle) {
        const QString stage = FSmDoc->get_StadSmeta(FLang);
        if (!stage.isEmpty())
            PrintFRAppendTitle(title, PrintFRHashBreaks(stage));
    }
    return title;
}

namespace {
// The trimmed copy serves only to detect a blank text; outer spaces of a non-blank one are kept.
QString PrintFRProjectText(const QString &text) { return text.trimmed().isEmpty() ? QString() : PrintFRNoHash(text); }
} // namespace

QString TClassPrintFR::GetNamePodryad() { return FProj ? PrintFRProjectText(FProj->get_NamePodryad()) : QString(); }
QString TClassPrintFR::GetNameZakazchik() { return FProj ? PrintFRProjectText(FProj->get_NameZakaz()) : QString(); }
QString TClassPrintFR::GetAdresObjecta() { return FProj ? PrintFRProjectText(FProj->get_AdresObj()) : QString(); }
QString TClassPrintFR::GetAdresObjectaStr() { return Lang2("Адрес объекта: ", "Адреса об'єкта: "); }

// Works as a pair with GetForm2pMetod: under method 5 the annex reference takes this place and the
// form number moves to the other getter, which is empty under the other methods.
QString TClassPrintFR::GetForm2p()
{
    if (TypeDSTU() == 5)
        return Lang2("Приложение 4 к Руководству\n(пункт 2.19, 2.21, 3.2)", "Додаток 4 до Настанови\n(пункт 2.19, 2.21, 3.2)");
    return QStringLiteral("Форма № 2-П");
}

QString TClassPrintFR::GetForm2pMetod() { return TypeDSTU() == 5 ? QStringLiteral("Форма № 2-П") : QString(); }
QString TClassPrintFR::GetSmetStadiyaProject() { return FSmDoc ? FSmDoc->get_StadSmeta(FLang) : QString(); }
QString TClassPrintFR::GetSmetVidIziskRabot() { return FSmDoc ? FSmDoc->get_Vidzatrat() : QString(); }
// Every language code other than 1 counts as "RU".
QString TClassPrintFR::GetLanguage() { return FLang == 1 ? QStringLiteral("UA") : QStringLiteral("RU"); }

// --- Organisation captions and table headings.

QString TClassPrintFR::GetFactoryStr()
{
    // Reads the project's method, not the estimate's. A missing project counts as method 0 and so
    // gets the wording with the enterprise and the construction stage.
    const int method = FProj ? FProj->get_TypeSmeta() : 0;
    if (method == 0)
        return Lang2("Наименование предприятия, стройки, сооружения, стадии проектирования, этапа, вида проектных "
                     "или изыскательских работ: ",
                     "Найменування підприємства, будівництва, спорудження, стадії проєктування, етапу, виду "
                     "проєктних або вишукувальних робіт: ");
    if (method == 5)
        return Lang2("наименование объекта строительства, стадии проектирования, вида проектных, "
                     "научно-проектных, изыскательских работ",
                     "найменування об'єкта будівництва, стадії проєктування, виду проєктних, науково-проектних, "
                     "вишукувальних робіт");
    return Lang2("Наименование объекта строительства, стадии проектирования, вида проектных или изыскательских "
                 "работ: ",
                 "Найменування об'єкта будівництва, стадії проєктування, виду проєктних або вишукувальних робіт: ");
}

QString TClassPrintFR::GetProjectOrgStr()
{
    const int method = FProj ? FProj->get_TypeSmeta() : 0;
    if (method == 0)
        return Lang2("Наименование проектной организации ", "Найменування проєктної організації ");
    if (method == 5)
        return Lang2("Наименование проектной (научно-проектной, изыскательской) организации ",
                     "Найменування проєктної (науково-проєктної, вишукувальної) організації ");
    return Lang2("Наименование проектной (изыскательской) организации ",
                 "Найменування проєктної (вишукувальної) організації ");
}

QString TClassPrintFR::GetIziskatOrgStr()
{
    return Lang2("Наименование изыскательской организации: ", "Найменування вишукувальної організації: ");
}

QString TClassPrintFR::GetZakazchikOrgStr()
{
    return Lang2("Наименование организации-заказчика ", "Найменування організації-замовника ");
}

QString TClassPrintFR::GetTHeadHaracterStr()
{
    const int method = FProj ? FProj->get_TypeSmeta() : 0;
    if (method == 0)
        return Lang2("Характеристика предприятия, здания сооружения или вида работ ",
                     "Характеристика підприємства, будівлі, споруди або виду робіт ")
            .trimmed();
    return Lang2("Характеристика объекта строительства или вида работ",
                 "Характеристика об'єкта будівництва або виду робіт")
        .trimmed();
}

// Only method 0 refers to the price collection; all other methods, 5 included, share the second
// wording.
QString TClassPrintFR::GetTHeadRasNameStr()
{
    const int method = FProj ? FProj->get_TypeSmeta() : 0;
    if (method == 0)
        return Lang2("№№ частей, глав, таблиц, §§ и пунктов, указаний к разделу или главе  Сборника цен на "
                     "проектные и изыскательские работы для строительства ",
                     "№№ частин, глав, таблиць, §§ і пунктів, вказівок до розділу або глави  Збірника цін на "
                     "проєктні й вишукувальні роботи для будівництва ");
    return Lang2("Наименование документа обоснования и №№ частей, глав, таблиц, пунктов",
                 "Назва документу обгрунтування та №№ частин, глав, таблиць, пунктів");
}

QString TClassPrintFR::GetTHeadRashetStr() { return Lang2("Расчет стоимости", "Розрахунок вартості"); }

QString TClassPrintFR::GetTHeadCostStr()
{
    if (FPrintOpt && FPrintOpt->RoundDig != 0)
        return Lang2("Стоимость, тыс.грн", "Вартість, тис.грн");
    return Lang2("Стоимость, грн", "Вартість, грн");
}

// The short Ukrainian heading needs both language 1 and a project whose method is not 0; without a
// project the "№" form is used.
QString TClassPrintFR::GetTHeadNppStr()
{
    if (FLang == 1 && FProj && FProj->get_TypeSmeta() != 0)
        return QStringLiteral("Ч.ч.");
    return QStringLiteral("№ п/п");
}

QString TClassPrintFR::GetHeaderMoney()
{
    return FPrintOpt && FPrintOpt->RoundDig != 0 ? Lang2("тыс.", "тис.") : QString();
}

// A negative NumberTable means there is no table to name, so the text is empty.
QString TClassPrintFR::GetRascName()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    return smr && smr->NumberTable >= 0 ? smr->getSMRTablePrintName(FLang) : QString();
}

// --- Estimate from construction cost.

QString TClassPrintFR::GetCostPokazStr()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    return smr ? Lang2("Показатель стоим. проект. работ = ", "Показник варт. проєкт. робіт = ") + smr->get_MultK()
               : QString();
}

// Returns nothing when there is no calculation text, so the caption does not print with empty
// brackets.
QString TClassPrintFR::GetPokazRashetStr()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    if (!smr || smr->RaschetK.isEmpty())
        return QString();
    return Lang2("Расчет показателя: ", "Розрахунок показника: ") + QLatin1Char('(') + smr->RaschetK +
           QLatin1Char(')');
}

QString TClassPrintFR::GetRaschetCost()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    return smr ? smr->RaschetST : QString();
}

// The sum before the coefficients, scaled to the printed unit. GetKoefRashetName shows the same
// figure followed by the multipliers, and GetKoefCostName prints a separately stored sum.
QString TClassPrintFR::GetCostName()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    return smr ? Amount(smr->FSummaBezKoeff * GetThousMult(), GetfmtPrn()) : QString();
}

QString TClassPrintFR::GetKoefStr()
{
    return Lang2("Всего по смете стоимость проектных работ с учетом коэффициентов ",
                 "Всього по кошторису вартість проєктних робіт з урахуванням коефіцієнтів ");
}

// Works for any kind of estimate that has coefficients, unlike GetKoefRashetName, which needs one
// from construction cost.
QString TClassPrintFR::GetKoefListName()
{
    if (!FSmDoc || !FSmDoc->Koeff || !FPrintOpt)
        return QString();
    const TCollKoefficent &k = *FSmDoc->Koeff;
    return k.GetListKoef(k.vzColl, FLang, true, true, FPrintOpt->IsPrintKoefsFullNames, true, 0, false, 0);
}

QString TClassPrintFR::GetKoefRashetName()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    if (!smr)
        return QString();
    // Only fills the first argument of GetListMult; whatever is put into it is not used here.
    QString labour;
    // The sum is neither scaled by GetThousMult nor blanked by GetPrintSmetZero, unlike in
    // GetCostName.
    return FormatFloat(GetRoundString(FDigCount, true), smr->FSummaBezKoeff) +
           (smr->Koeff ? smr->Koeff->GetListMult(labour, QString()) : QString());
}

QString TClassPrintFR::GetKoefCostName()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    return smr ? Amount(smr->FSummaBezStad * GetThousMult(), GetfmtPrn()) : QString();
}

// Quietly false for another kind of estimate. The construction-cost model overrides this with a
// version that raises instead.
bool TClassPrintFR::GetbSMRKoef91()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    return smr && smr->CheckSMRKoef91();
}

// Writes the formula as text and computes no result. An area of 1500 at a unit cost of 12000 gives
// "1500 * 12.000 / 1.2", the cost being divided by 1000 first.
QString TClassPrintFR::SMRFormula()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    if (!smr)
        return QString();
    QString f = FormatFloat(QStringLiteral("#0.##"), RoundF(2, smr->Square)) + QStringLiteral(" * ") +
                FormatFloat(QStringLiteral("#0.000##"), RoundF(5, smr->SquareCost / 1000)) + QStringLiteral(" / 1.2");
    // Called through the virtual method, so a derived model decides whether the extra factor is
    // shown.
    if (GetbSMRKoef91())
        f += QStringLiteral(" * ") + FormatFloat(QStringLiteral("0.00"), smr->Koef91);
    return f;
}

QString TClassPrintFR::SummaSMR()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    return smr ? Lang2("Стоимость СМР, тыс. грн. = ", "Вартість БМР, тис. грн. = ") + smr->get_SummaSMR() : QString();
}

QString TClassPrintFR::SummaSMRGeneral()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    return smr ? Lang2("Общая стоимость строительства, тыс. грн. = ", "Загальна вартість будівництва, тис. грн. = ") +
                     smr->GetSummaSMRGeneral()
               : QString();
}

QString TClassPrintFR::SummaOborud()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    return smr ? Lang2("Стоимость оборудования, тыс. грн. = ", "Вартість устаткування, тис. грн. = ") +
                     smr->GetSummaOborud()
               : QString();
}

QString TClassPrintFR::ProcentOborud()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    return smr ? Lang2("Часть добавленной стоимости оборудования, % = ",
                       "Частка доданої вартості устаткування, % = ") +
                     smr->GetProcentOborud()
               : QString();
}

QString TClassPrintFR::SummaSMRItog()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    return smr ? Lang2("Итоговая стоимость СМР, тыс. грн. = ", "Підсумкова вартість БМР, тис. грн. = ") +
                     smr->GetSummaSMRWithOborud()
               : QString();
}

// Puts the formula on a second line under its caption, as text only: values of 1000, 200 and 30
// read "1000 + 200 * 30%". The total itself comes from SummaSMRItog.
QString TClassPrintFR::RashetSMRItog()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    if (!smr)
        return QString();
    return Lang2("Расчет итоговой стоимости СМР:", "Розрахунок підсумкової вартість БМР:") + QLatin1Char('\n') +
           smr->get_SummaSMR() + QStringLiteral(" + ") + smr->GetSummaOborud() + QStringLiteral(" * ") +
           smr->GetProcentOborud() + QLatin1Char('%');
}

// --- Stages of design.

QString TClassPrintFR::GetStadiiStr()
{
    return Lang2(" в том числе по стадиям проектирования: ", " у тому числі по стадіях проєктування:  ");
}

QString TClassPrintFR::GetStadiiTableName()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    if (!smr || !smr->Stadii)
        return QString();
    QString table;
    // Stage sets 0 and 2 refer to table 3, sets 3 and 4 to table 2. Any other set, 1 included, has
    // no table and gives an empty text. The number is then placed in the title of the document
    // that fits the method.
    switch (smr->Stadii->ActiveIndex) {
    case 0:
    case 2:
        table = QStringLiteral("3");
        break;
    case 3:
    case 4:
        table = QStringLiteral("2");
        break;
    default:
        return QString();
    }
    if (TypeDSTU() == 5)
        return Lang2("КНУ Руководство по определению стоимости ПИР (приказ №281), таблица %1",
                     "КНУ Настанова з визначення вартості ПВР (наказ №281), таблиця %1")
            .arg(table);
    return Lang2("ДСТУ Б Д.1.1-7:2013, таблица %1", "ДСТУ Б Д.1.1-7:2013, таблиця %1").arg(table);
}

QString TClassPrintFR::GetStadiiAllName()
{
    return Lang2(" Итого с учетом стадий проектирования", " Разом з урахуванням стадій проєктування");
}

// The total share of the active stage set, for example "100.00 %". As a percentage it is not
// scaled and does not go through Amount, so it still prints when money is blanked.
QString TClassPrintFR::GetStadiiAllValue()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    const TCollSmetaStadii *set = smr && smr->Stadii ? smr->Stadii->Item(smr->Stadii->ActiveIndex) : nullptr;
    return set ? FormatFloat(QStringLiteral("#0.00###"), set->GetProcentSum()) + QStringLiteral(" %") : QString();
}

// Empty when there is no active set; otherwise the set's sum, scaled and blanked like other money.
QString TClassPrintFR::GetStadiiAllSum()
{
    TSmetaDocumentSMR *smr = SmetaSMR();
    const TCollSmetaStadii *set = smr && smr->Stadii ? smr->Stadii->Item(smr->Stadii->ActiveIndex) : nullptr;
    return set ? Amount(set->Summa() * GetThousMult(), GetfmtPrn()) : QString();
}

// --- Kinds of design works.

QString TClassPrintFR::GetVidRabotStr()
{
    // The second line comes from GetVidRabotName1, which the construction-cost model overrides, so
    // this text follows the actual report class.
    return Lang2("По видам проектных работ:", "По видам проєктних робіт:") + QLatin1Char('\r') + GetVidRabotName1();
}

QString TClassPrintFR::GetVidRabotAllName()
{
    return Lang2("Итого по смете с учетом коэффициента к видам проектных работ: ",
                 "Усьго по кошторису з урахуванням коефіцієнта до видів проєктних робіт: ");
}

// The justification argument is ignored here; it is part of the signature for overrides.
QString TClassPrintFR::GetudVidRabotStr1(const QString &)
{
    return Lang2("По видам проектных работ:", "По видам проєктних робіт:");
}

QString TClassPrintFR::GetudConstructivStr1(const QString &)
{
    return Lang2("По видам конструктивных элементов:", "За видами конструктивних елементів:");
}

// --- Totals.

QString TClassPrintFR::GetSummAllName() { return GetSummAllName1() + QStringLiteral("  ") + GetSummAllName2(); }

QString TClassPrintFR::GetSummAllName1()
{
    // The contract price is tested first, so its wording wins under any method.
    if (FDogCena)
        return Lang2("Всего по договорной цене: ", "Всього за договірною ціною: ");
    if (FProj && FProj->get_TypeSmeta() != 0)
        return Lang2("Всего по смете", "Всього за кошторисом");
    return Lang2("Всего по смете: ", "Всього по кошторису: ");
}

// Prints the total of the whole project, not of the single estimate, and in full hryvnias even
// when the columns are in thousands.
QString TClassPrintFR::GetSummAllName2()
{
    if (GetPrintSmetZero() || !FProj)
        return QString();
    const double sum = FProj->FSummaAll;
    // The non-breaking space keeps the figure and its currency on one line. The amount in words is
    // lowercased because it follows in brackets.
    return FormatFloat(fmtMillonCent, sum) + QChar(0xA0) + QStringLiteral("грн.") + QStringLiteral(" (") +
           MoneyAsString(true, FLang, sum).toLower() + QLatin1Char(')');
}

QString TClassPrintFR::GetSummAllNameFooter()
{
    return TypeDSTU() == 5 ? Lang2("сумма прописью", "сума прописом") : QString();
}

QString TClassPrintFR::GetItogoStr()
{
    // Tests the selected option set, while GetSummAllName1 tests FDogCena.
    if (GetIsDogovorPrice())
        return Lang2("Итого по договорной цене", "Разом за договірною ціною");
    return Lang2("Итого по смете", "Разом за кошторисом");
}

QString TClassPrintFR::GetItogoSum()
{
    // The blanking test is made here because the sum is formatted directly and not through Amount.
    if (!FSmDoc || GetPrintSmetZero())
        return QString();
    double sum = FSmDoc->FSummaBezNds;
    if (FPrintOpt && FPrintOpt->RoundDig != 0)
        sum /= 1000;
    return FormatFloat(GetfmtPrn(), sum);
}

QString TClassPrintFR::GetItogoSmetaStr()
{
    return Lang2("Итого по смете с учетом коэффициента", "Разом за кошторисом з урахуванням коефіцієнта");
}

QString TClassPrintFR::GetItogoSmetaSum()
{
    if (!FSmDoc)
        return QString();
    // Rounds in full units before scaling, so the thousands show the already rounded sum: with 2
    // decimals, 12345.678 becomes 12345.68 and then 12.34568.
    return Amount(RoundF(FDigCount, FSmDoc->GetSummaBezNDSWithKoeffDC()) * GetThousMult(), GetfmtPrn());
}

// Returns the star that marks an estimate whose KoeffDC value differs from 1. The comparison is
// exact, so the smallest deviation brings the star.
QString TClassPrintFR::GetIsPrintKoeffDC()
{
    if (!FSmDoc || !FSmDoc->KoeffDC)
        return QString();
    const TCollKoefficentDC &dc = *FSmDoc->KoeffDC;
    // For estimate types 0 and 1 the star is dropped when GetCheckKoeffDCInRasc holds.
    if ((FSmDoc->TypeSmeta == 0 || FSmDoc->TypeSmeta == 1) && dc.GetCheckKoeffDCInRasc())
        return QString();
    return dc.GetCalcByVidZatrat() != 1 ? QStringLiteral("*") : QString();
}

QString TClassPrintFR::GetKoeffDCStr()
{
    return FSmDoc && FSmDoc->KoeffDC ? FSmDoc->KoeffDC->GetNameLang(FLang) : QString();
}

QString TClassPrintFR::GetKoeffDCVal()
{
    if (!FSmDoc || !FSmDoc->KoeffDC)
        return QString();
    // A coefficient rather than money, so GetThousMult is not applied, but Amount still blanks it
    // along with the sums.
    return Amount(FSmDoc->KoeffDC->GetCalcByVidZatrat(), QStringLiteral("##0.00##"));
}

// Index 1 yields a bare "20", while 2 and 3 carry the percent sign, so whoever prints the value
// cannot assume one format. Other indexes give an empty text.
QString TClassPrintFR::GetTypeNalog()
{
    if (!FProj || !FProj->Nalogs)
        return QString();
    switch (FProj->Nalogs->GetActiveIndex()) {
    case 1:
        return QStringLiteral("20");
    case 2:
        return QStringLiteral("3%");
    case 3:
        return QStringLiteral("5%");
    default:
        return QString();
    }
}

QString TClassPrintFR::GetNDSNePredusmotr()
{
    if (!FProj || !FProj->Nalogs)
        return QString();
    // Tests the type of the active tax, not its position in the list as GetTypeNalog does.
    const int type = FProj->Nalogs->GetActiveTypeNalog();
    return type == 0 || type == 5 || type == 9 ? Lang2("НДС не предусмотрен", "ПДВ не передбачений") : QString();
}

// --- Print flags.

bool TClassPrintFR::GetIsPrintMPZakazchik() { return FPrintOpt && FPrintOpt->IsPrintMPZakazchik; }
bool TClassPrintFR::GetIsDogovorPrice() { return FPrintOpt && FPrintOpt->IsDogovorPrice; }
// Without print options this flag defaults to true, while the two flags above default to false.
bool TClassPrintFR::GetIsSolidPodp() { return !FPrintOpt || FPrintOpt->IsSolidPodp; }

QString TClassPrintFR::GetMPZakazchik()
{
    return GetIsPrintMPZakazchik() ? Lang2("М.П. заказчика", "М.П. замовника") : QString();
}
