/*
 * Supplies the captions, row lists and cell texts for printing a labour estimate.
 * GetudRascenkiCount collects the calculated manual lines, and SetudRascenkiRecNo then loads the
 * current line's executors, so the udIsp getters have data only after both have run. GetRaschCount
 * similarly prepares the cost components that GetRaschName and GetComOrVsegoStr describe. The row
 * getters read the shared cursors through CurRascenka, CurIspol, CurRasch and CurDopZatrat and
 * return an empty text when there is no current row. TClassPrint3P67 replaces captions and title
 * texts only, and the published table ties template names to the getters of both classes.
 */
#include "ClassPrint3P.h"

#include "RepReport.h"
#include "StrUtilsQV.h"
#include "UClassDopzatrati.h"
#include "UClassIspol.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "UClassRascenkaManual.h"
#include "UClassSmeta.h"
#include "UClassSmetaManual.h"
#include "UClassTypeAndConst.h"
#include "Util.h"

namespace {

QString P3NoHash(const QString &text) { return CHRTRAN(text, QStringLiteral("#"), QString()); }

// The variable name as written, or as the "dz" catalogue renames it.
bool P3IsVar(const QString &var, const QString &name) { return var == name || var == DzName(name); }

// Any non-zero contract type counts as civil-law. This one test decides which of the paired
// columns, labour or civil-law, gets the figure and which gets the dash.
bool P3IsCivil(const TIspol &ispol) { return ispol.DogovorType != 0; }

// The coefficient note of the labour estimate, by print language.
const QString P3KoefNote[2] = {QStringLiteral("Коэффициенты по смете:\n"), QStringLiteral("Коефіцієнти по кошторису:\n")};

} // namespace

TClassPrint3P::TClassPrint3P(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint)
    : TClassPrintFR(project, smeta, typePrint)
{
}

// Builds a model even for a null estimate; the project is then null too and the sub-type print is
// left untouched. For example, Simpl 6 in a project of type 3 gives a TClassPrint3P67 with
// sub-type "S" and sub-type print 2, while Simpl 0 in the same project gives a TClassPrint3P with
// an empty sub-type and sub-type print 1.
std::unique_ptr<TClassPrint3P> CreateClassPrint3P(TSmetaDocument *CDoc, int Simpl)
{
    TCollSmetaDocument *project = CDoc ? CDoc->Project : nullptr;
    std::unique_ptr<TClassPrint3P> model = Simpl == 6 ? std::make_unique<TClassPrint3P67>(project, CDoc, 2)
                                                      : std::make_unique<TClassPrint3P>(project, CDoc, 2);
    model->SetSubType(Simpl <= 0 ? QString() : QStringLiteral("S"));
    if (project) {
        // Only project types 2 to 5 set the sub-type print; for other types the model keeps the
        // value it was constructed with.
        const int type = project->get_TypeSmeta();
        if (type >= 2 && type <= 5)
            model->SetSubTypePrint(Simpl == 6 ? 2 : 1);
    }
    return model;
}

// Null when there is no estimate or when it is of another class, so every caller has to test the
// result before using manual-only fields.
TSmetaDocumentManual *TClassPrint3P::Manual() const { return dynamic_cast<TSmetaDocumentManual *>(FSmDoc); }

// --- Captions.

QString TClassPrint3P::GetTHeadOP10() { return Caption("№\rп/п", "Ч.ч."); }

QString TClassPrint3P::GetTHeadOP20()
{
    return Caption("Наименование должностей исполнителей (производственный персонал)",
                   "Найменування посад виконавців (виробничий персонал)");
}

QString TClassPrint3P::GetTHeadOP30() { return Caption("Коли-\rчество людей", "Кількість осіб"); }
QString TClassPrint3P::GetTHeadOP40() { return Caption("Затраты труда, чел.-дней", "Витрати труда, люд.-днів"); }
QString TClassPrint3P::GetTHeadOP50() { return Caption("за 1 день", "за 1 день"); }

QString TClassPrint3P::GetTHeadOP5060()
{
    // Caption may come back empty. The money unit is added only to a real caption, otherwise the
    // heading would consist of a lone "грн.".
    const QString caption = Caption("Показатель сметной стоимости, ", "Показник кошторисної вартості, ");
    return caption.isEmpty() ? QString() : caption + GetHeaderMoney() + QStringLiteral("грн.");
}

QString TClassPrint3P::GetTHeadOP60() { return Caption("всего", "всього"); }
QString TClassPrint3P::GetTHeadZP41() { return Caption("по трудовым договорам", "за трудовими договорами"); }

QString TClassPrint3P::GetTHeadZP42()
{
    return Caption("по гражданско-правовым договорам", "за цивільно-правовими договорами");
}

QString TClassPrint3P::GetTHeadZP5060()
{
    const QString caption = Caption("Заработная плата исполнителей, ", "Заробітна плата виконавців, ");
    return caption.isEmpty() ? QString() : caption + GetHeaderMoney() + QStringLiteral("грн.");
}

// Calculation types 1 and 3 give "OP" and the rest "ZP". An estimate that is not manual gives an
// empty text, which matches neither value: GetItogoStr then takes its wage caption, while
// GetDopZatratName does not switch to its "ZP" wording.
QString TClassPrint3P::GetTypeCalcStr()
{
    TSmetaDocumentManual *manual = Manual();
    if (!manual)
        return QString();
    return manual->FTypeCalc3P == 1 || manual->FTypeCalc3P == 3 ? QStringLiteral("OP") : QStringLiteral("ZP");
}

// Works as a pair with GetForm2pMetod. With TypeDSTU 5 the appendix title stands here and the form
// number moves to GetForm2pMetod; otherwise the form number stands here and the other text is
// empty. Change both together, or the form number is printed twice or not at all.
QString TClassPrint3P::GetForm2p()
{
    if (TypeDSTU() == 5)
        return Caption("Приложение 5 к Руководству\n(пункт 2.20, 2.21, 4.1, 4.4)",
                       "Додаток 5 до Настанови\n(пункт 2.20, 2.21, 4.1, 4.4)");
    return QStringLiteral("Форма № 3-П");
}

QString TClassPrint3P::GetForm2pMetod() { return TypeDSTU() == 5 ? QStringLiteral("Форма № 3-П") : QString(); }

QString TClassPrint3P::GetFormaLong()
{
    TSmetaDocumentManual *manual = Manual();
    if (!manual)
        return QStringLiteral("3-П");
    // The long form name joins three parts with underscores: the form number, the kind of costs
    // and the name of the calculation type.
    return QStringLiteral("3-П") + QLatin1Char('_') + manual->get_Vidzatrat() + QLatin1Char('_') +
           GetTypeCalc3PName(manual->FTypeCalc3P, 0);
}

QString TClassPrint3P::GetHeaderRaschStr()
{
    return Caption("в том числе по составляющим стоимости:", "у тому числі по складових вартості:");
}

QString TClassPrint3P::GetItogoStr()
{
    if (GetTypeCalcStr() != QStringLiteral("OP"))
        return Caption("Итого основная заработная плата", "Разом основна заробітна плата");
    return TClassPrintFR::GetItogoStr();
}

QString TClassPrint3P::GetItogoSum()
{
    if (!FSmDoc || GetPrintSmetZero())
        return QString();
    // With a non-zero RoundDig the total is printed in thousands: a wage sum of 12500 becomes 12.5
    // before the print mask is applied.
    double sum = FSmDoc->FSumZP;
    if (FPrintOpt && FPrintOpt->RoundDig != 0)
        sum /= 1000;
    return FormatFloat(GetfmtPrn(), sum);
}

QString TClassPrint3P::GetIsPrint3P_Details()
{
    return FPrintOpt && FPrintOpt->IsPrint3P_Details ? QStringLiteral("*") : QString();
}

// --- Manual lines and their executors.

int TClassPrint3P::GetudRascenkiCount()
{
    // Rebuilds the list from scratch and puts the cursor before the first row. The reset matters
    // because SetudRascenkiRecNo ignores a move to the position it already holds; from -1 the move
    // to row 0 is a real change and loads the executors.
    FRascenkiList.clear();
    FRascenkiRecNo = -1;
    TSmetaDocumentManual *manual = Manual();
    if (manual && manual->Rasc)
        for (int i = 0; i < manual->Rasc->GetCount(); ++i)
            if (TRascenkaManual *line = manual->Rasc->GetItem(i); line && line->GetIsCalculate())
                FRascenkiList.push_back(line);
    return int(FRascenkiList.size());
}

TRascenkaManual *TClassPrint3P::CurRascenka() const
{
    // The cast is unchecked. It holds because GetudRascenkiCount stores TRascenkaManual lines in
    // this list, so nothing of another class may be added to it.
    return FRascenkiRecNo >= 0 && FRascenkiRecNo < int(FRascenkiList.size())
               ? static_cast<TRascenkaManual *>(FRascenkiList[size_t(FRascenkiRecNo)])
               : nullptr;
}

TIspol *TClassPrint3P::CurIspol() const
{
    return FIspRecNo >= 0 && FIspRecNo < int(FIspList.size()) ? static_cast<TIspol *>(FIspList[size_t(FIspRecNo)])
                                                              : nullptr;
}

void TClassPrint3P::SetudRascenkiRecNo(int value)
{
    // A repeated position must not reload the executors, since that would also throw the executor
    // cursor back to -1 in the middle of a line.
    if (value == FRascenkiRecNo)
        return;
    // The base class moves the cursor first, because CurRascenka below has to see the new line and
    // not the previous one.
    TClassPrintFR::SetudRascenkiRecNo(value);
    FIspList.clear();
    FIspRecNo = -1;
    // Without a report form the executor list stays empty, so the udIsp getters return empty
    // texts.
    if (!FReportForm)
        return;
    if (TRascenkaManual *line = CurRascenka(); line && line->CollIsp)
        for (int i = 0; i < line->CollIsp->GetCount(); ++i)
            if (TIspol *ispol = line->CollIsp->GetItem(i))
                FIspList.push_back(ispol);
    // The detail band of executors runs once per executor of the line.
    if (TUserDataSet *isp = DataSet(rdsIsp))
        isp->RangeEndCount = int(FIspList.size());
}

QString TClassPrint3P::GetudRascenkiStr()
{
    TRascenkaManual *line = CurRascenka();
    return line ? line->get_Num() : QString();
}

QString TClassPrint3P::GetudRascenkiName()
{
    TRascenkaManual *line = CurRascenka();
    return line ? line->get_Name() : QString();
}

QString TClassPrint3P::IspAmount(double value) { return FormatFloat(GetfmtPrn(), value * GetThousMult()); }

QString TClassPrint3P::GetudIspName()
{
    const TIspol *ispol = CurIspol();
    return ispol ? ispol->get_Name(FLang) : QString();
}

QString TClassPrint3P::GetudIspCol()
{
    const TIspol *ispol = CurIspol();
    return ispol ? ispol->get_Kol() : QString();
}

QString TClassPrint3P::GetudIspZatTrud()
{
    const TIspol *ispol = CurIspol();
    return ispol ? ispol->get_KolDays() : QString();
}

QString TClassPrint3P::GetudIspZatTrudTD()
{
    const TIspol *ispol = CurIspol();
    if (!ispol)
        return QString();
    // A civil-law executor gets a dash here and has the days printed by GetudIspZatTrudGD, so each
    // executor's days appear in exactly one of the two columns.
    if (P3IsCivil(*ispol))
        return QStringLiteral("-");
    // The coefficient is shown as a factor and not multiplied in: days "10" with the coefficient
    // text "1.2" print as "10*1.2". A coefficient of 1 is left out.
    QString text = ispol->get_KolDays();
    if (ispol->GetKoefVal() != 1)
        text += QLatin1Char('*') + ispol->GetKoefValStr();
    return text;
}

QString TClassPrint3P::GetudIspZatTrudGD()
{
    const TIspol *ispol = CurIspol();
    if (!ispol)
        return QString();
    return P3IsCivil(*ispol) ? ispol->get_KolDays() : QStringLiteral("-");
}

QString TClassPrint3P::GetudIspZarPlat1D()
{
    const TIspol *ispol = CurIspol();
    if (!ispol || GetPrintSmetZero())
        return QString();
    // ZP1 is printed without the coefficient applied, and a coefficient other than 1 follows it as
    // a written factor. The total in GetudIspZarPlatAll comes from the stored FZPVsego and is not
    // computed from this text.
    QString text = IspAmount(ispol->ZP1);
    if (ispol->GetKoefVal() != 1)
        text += QStringLiteral(" * ") + ispol->GetKoefValStr();
    return text;
}

QString TClassPrint3P::GetudIspZarPlatTD()
{
    const TIspol *ispol = CurIspol();
    // The zero print is tested before the kind of contract, so in that mode the cell is blank even
    // where a civil-law executor would otherwise get a dash.
    if (!ispol || GetPrintSmetZero())
        return QString();
    return P3IsCivil(*ispol) ? QStringLiteral("-") : IspAmount(ispol->ZP1);
}

QString TClassPrint3P::GetudIspZarPlatGD()
{
    const TIspol *ispol = CurIspol();
    if (!ispol)
        return QString();
    // The civil-law wage prints in a zero print too.
    return P3IsCivil(*ispol) ? IspAmount(ispol->ZP1) : QStringLiteral("-");
}

QString TClassPrint3P::GetudIspZarPlatAll()
{
    const TIspol *ispol = CurIspol();
    if (!ispol || GetPrintSmetZero())
        return QString();
    return IspAmount(ispol->FZPVsego);
}

// --- Cost components.

int TClassPrint3P::GetRaschCount()
{
    FRaschList.clear();
    // Cleared on every count, because the loop below only ever sets it to true.
    FIsRaschCom = false;
    if (!FSmDoc || !FSmDoc->Rasch)
        return 0;
    const bool printZero = FPrintOpt && FPrintOpt->IsPrintZero;
    const TCollDopZatrati &list = *FSmDoc->Rasch;
    for (int i = 0; i < list.GetCount(); ++i) {
        TDopZatrati *line = list.GetItem(i);
        if (!line || !line->IsCalc)
            continue;
        // With the print-zero option on, every calculated line passes as non-zero. Otherwise a
        // zero line survives only if its variable name is blank or contains "$": a zero "КОМ" line
        // is dropped, a zero line without a name stays.
        const bool nonZero = printZero || line->Value != 0;
        const QString var = line->FNameVar.trimmed();
        if (!nonZero && !(var.isEmpty() || var.contains(QLatin1Char('$'))))
            continue;
        // The additional wage leads the components (each such line is put
        // in front in turn).
        if (P3IsVar(line->FNameVar, QStringLiteral("ЗП_ДОП")))
            FRaschList.insert(FRaschList.begin(), line);
        else
            FRaschList.push_back(line);
        // Reached only by lines that were kept, so a zero "КОМ" line skipped above does not raise
        // the flag. The names are compared as written, without the catalogue renaming that P3IsVar
        // allows.
        if (line->FNameVar == QStringLiteral("BUSINESS_TRIP") || line->FNameVar == QStringLiteral("КОМ") ||
            line->FNameVar == QStringLiteral("ДК"))
            FIsRaschCom = true;
    }
    return int(FRaschList.size());
}

QString TClassPrint3P::GetRaschName()
{
    const TDopZatrati *line = CurRasch();
    if (!line)
        return QString();
    QString text = line->Name[LangIndex()];
    // In a zero print, and for service variables, the bare name is returned, with neither the
    // currency nor the formula that would reveal amounts.
    if (GetPrintSmetZero() || GetRaschIsServiceVar() == QStringLiteral("*"))
        return text;
    text += QStringLiteral(", ") + QStringLiteral("грн.");
    if (!line->FormulaDig.isEmpty() && line->IsPrint) {
        // A digit count of 255 means the line has no precision of its own, and the model's
        // FDigCount is used instead.
        int digits = line->GetDigCount();
        if (digits == 255)
            digits = FDigCount;
        // The first character of FormulaDig is dropped before printing: "=100*0.2" with the value
        // 20 gives "(100*0.2 = 20)", the result being written by the rounding mask.
        text += QStringLiteral(" (") + line->FormulaDig.mid(1) + QStringLiteral(" = ") +
                FormatFloat(GetRoundString(digits, true), line->Value) + QLatin1Char(')');
    }
    return text;
}

QString TClassPrint3P::GetDopZatratName()
{
    const TDopZatrati *line = CurDopZatrat();
    if (!line)
        return QString();
    QString text;
    // The order of the cases matters. The contract price caption wins over the "ZP" wording of the
    // total line, and the line's own name is used only when neither applies.
    if (line->KindDZ == 1 && GetIsDogovorPrice())
        text = Caption("Всего по договорной цене", "Всього за договірною ціною");
    else if (GetTypeCalcStr() == QStringLiteral("ZP") &&
             (line->FNameVar.contains(dzTotalLineVar) || line->FNameVar.contains(dzTotalLineVarOld)))
        text = Caption("Стоимость работ", "Вартість робіт");
    else
        text = P3NoHash(line->Name[LangIndex()]);
    if (line->IsPrint && !line->FormulaDig.isEmpty())
        text += QStringLiteral(" (") + P3NoHash(line->FormulaDig) + QLatin1Char(')');
    return text;
}

// A yes/no answer given as text: "*" for a marked component and empty otherwise. "ВСЕГО" is
// matched as a prefix, so "ВСЕГО1" is marked too, while "КОМ", "СЕБЕСТ" and "ДК" must match in
// full.
QString TClassPrint3P::GetComOrVsegoStr()
{
    if (FRaschRecNo < 0)
        return QString();
    const TDopZatrati *line = CurRasch();
    if (!line)
        return QString();
    const QString &var = line->FNameVar;
    const bool marked = P3IsVar(var, QStringLiteral("КОМ")) || P3IsVar(var, QStringLiteral("СЕБЕСТ")) ||
                        var == QStringLiteral("ДК") || var.startsWith(QStringLiteral("ВСЕГО")) ||
                        var.startsWith(DzName(QStringLiteral("ВСЕГО")));
    return marked ? QStringLiteral("*") : QString();
}

// Joins up to two parts under one heading: the man-day observation coefficient as "К1=value
// (name)" and the list of DC coefficients. A part whose coefficient equals 1 is omitted, and with
// both parts missing the heading is omitted as well.
QString TClassPrint3P::GetSmetaKoefList()
{
    TSmetaDocumentManual *manual = Manual();
    if (!FSmDoc)
        return QString();
    const bool full = FPrintOpt && FPrintOpt->IsPrintKoefsFullNames;
    QString note;
    // The observation coefficient is looked up only when the estimate's kind of costs belongs to
    // vzInspOnlyGroup, and it may still be absent from the collection.
    if (FSmDoc->Koeff && FSmDoc->Koeff->GetCount() > 0 && vzInspOnlyGroup.Contains(FSmDoc->Koeff->vzColl)) {
        const TKoefficent *k = FSmDoc->Koeff->GetKoefByGuid(KoeffManDayObserveCode);
        if (k && k->get_Value() != 1) {
            note = k->get_NamePrnLangI(FLang);
            if (full)
                note = k->get_NameLangI(FLang) + QStringLiteral(". ") + note;
            note = QStringLiteral("К1=") + FormatFloat(fmtEasyCent, k->get_Value()) + QStringLiteral(" (") + note +
                   QLatin1Char(')');
        }
    }
    QString dcPart;
    // DC coefficients are listed only for calculation types 1 and 3, the same ones GetTypeCalcStr
    // reports as "OP".
    if (manual && (manual->FTypeCalc3P == 1 || manual->FTypeCalc3P == 3) && manual->KoeffDC) {
        const TCollKoefficentDC &dc = *manual->KoeffDC;
        if (dc.GetCheckKoeffDCInRasc() && dc.GetCalcByVidZatratInRasc(dc.vzColl) != 1)
            dcPart = dc.GetListKoef(dc.vzColl, FLang, true, true, full, true, 0, false, KoeffListOwnerKind);
    }
    QString result;
    if (!note.isEmpty()) {
        if (!dcPart.isEmpty())
            note += QLatin1Char('\n') + dcPart;
        result = P3KoefNote[LangIndex()] + note;
    } else if (!dcPart.isEmpty()) {
        result = P3KoefNote[LangIndex()] + dcPart;
    }
    return DoTrimVK(DoVKPS(result));
}

// --- The guidance-67 form.

QString TClassPrint3P67::Text67(const char *ru, const char *ua) const
{
    // The literals are decoded as UTF-8, so this source has to be compiled with UTF-8 narrow
    // strings or the Cyrillic text is garbled. Unlike the results of Caption, these texts do not
    // depend on anything but the language.
    return FLang == 1 ? QString::fromUtf8(ua) : QString::fromUtf8(ru);
}

QString TClassPrint3P67::GetTHeadOP30() { return Caption("Количество исполнителей, чел.", "Кількість виконавців, люд."); }

QString TClassPrint3P67::GetTHeadOP40()
{
    return Caption("Трудозатраты, чел.-дн. (чел.-мес.)", "Трудовитрати, люд.-дн. (люд.-міс.)");
}

QString TClassPrint3P67::GetTHeadOP50() { return Caption("за 1 день (месяц)", "за 1 день (місяць)"); }

QString TClassPrint3P67::GetTHeadOP5060()
{
    const QString caption = Caption("Стоимость в расчете, ", "Вартість в розрахунку, ");
    return caption.isEmpty() ? QString() : caption + GetHeaderMoney() + QStringLiteral("грн.");
}

QString TClassPrint3P67::GetTHeadOP60() { return Caption("всего", "всього"); }
QString TClassPrint3P67::GetForm2p() { return Text67("Приложение 3 к Постановлению", "Додаток 3 до Настанови"); }

QString TClassPrint3P67::GetNameProjectWork()
{
    return Text67("на выполнение работ по оценки технического состояния и эксплуатационной пригодности зданий и "
                  "сооружений ",
                  "на виконання робіт з оцінки технічного стану та експлуатаційної придатності будівель і споруд ");
}

QString TClassPrint3P67::GetFactoryStr()
{
    return Text67("наименование объекта, вида работ по оценке технического состояния и эксплуатационной пригодности "
                  "построек и сооружений",
                  "(найменування об’єкта, виду робіт з оцінки технічного стану та експлуатаційної придатності "
                  "будівель і споруд");
}

QString TClassPrint3P67::GetProjectOrgStr()
{
    return Text67("Наименование организации, выполняющей оценку технического состояния и эксплуатационной "
                  "пригодности",
                  "Найменування організації, що виконує оцінку технічного стану та експлуатаційної придатності");
}

QString TClassPrint3P67::GetTHeadRashetStr() { return Text67("Стоимость, грн.", "Вартість, грн."); }
QString TClassPrint3P67::GetSummAllName1() { return Text67("Всего сметная стоимость", "Всього кошторисна вартість"); }

// --- Published names.

const TPublishedTable &TClassPrint3P::ClassPrint3PTable()
{
    using C = TClassPrint3P;
    // Built once, on the first call, and then shared by all models of both classes.
    static const TPublishedTable table = [] {
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        // Pointers to virtual getters still dispatch on the object. "THeadOP30" called on a
        // TClassPrint3P67 therefore gives its own caption, and that class needs no table.
        // GetTHeadOP10 and GetTHeadOP20 are not virtual and read the same in both forms. Several
        // ZP names share a getter with an OP name, so a change to that getter alters both tables.
        const struct {
            const char *Name;
            QString (C::*Get)();
        } names[] = {
            {"TypeCalcStr", &C::GetTypeCalcStr},
            {"THeadOP10", &C::GetTHeadOP10},
            {"THeadOP20", &C::GetTHeadOP20},
            {"THeadOP30", &C::GetTHeadOP30},
            {"THeadOP40", &C::GetTHeadOP40},
            {"THeadOP50", &C::GetTHeadOP50},
            {"THeadOP60", &C::GetTHeadOP60},
            {"THeadOP5060", &C::GetTHeadOP5060},
            {"THeadZP10", &C::GetTHeadOP10},
            {"THeadZP20", &C::GetTHeadOP20},
            {"THeadZP30", &C::GetTHeadOP30},
            {"THeadZP40", &C::GetTHeadOP40},
            {"THeadZP41", &C::GetTHeadZP41},
            {"THeadZP42", &C::GetTHeadZP42},
            {"THeadZP50", &C::GetTHeadOP50},
            {"THeadZP51", &C::GetTHeadZP41},
            {"THeadZP52", &C::GetTHeadZP42},
            {"THeadZP60", &C::GetTHeadOP60},
            {"THeadZP5060", &C::GetTHeadZP5060},
            {"IsPrint3P_Details", &C::GetIsPrint3P_Details},
            {"ComOrVsegoStr", &C::GetComOrVsegoStr},
            {"SmetaKoefList", &C::GetSmetaKoefList},
        };
        for (const auto &n : names)
            t.Str(n.Name, n.Get);
        return t;
    }();
    return table;
}

const TPublishedTable &TClassPrint3P::Published() const { return ClassPrint3PTable(); }
