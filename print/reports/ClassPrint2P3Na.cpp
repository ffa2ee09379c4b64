/*
 * Builds the rows and captions of the price form for inspection works, with separate columns for
 * unit, volume, rate and labour or cost, plus the two variants of guidance No. 67. The row getters
 * fetch the current line and pass it to shared helpers, which test through Inspection whether it
 * is an inspection line and otherwise fall back to the general position interface or a dash.
 * SetReportForm must run before the extra columns can be read, as it adds them to the row
 * datasets. The variants replace captions, and one of them also holds a print option switched on
 * for as long as it lives.
 */
#include "ClassPrint2P3Na.h"

#include "RepReport.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassRascenkaObserveNew.h"
#include "UClassRascenkaParent.h"
#include "UClassSmetaDocument.h"
#include "Util.h"

namespace {

// The coefficient list of the estimate or of a section without its final
// line feed.
QString Print3NaKoefList(const TCollKoefficent &koefs, int lang, bool withIndex, bool fullNames)
{
    // Sections ask for the list with withIndex set and the estimate without it; the other
    // arguments are the same for both.
    QString text = koefs.GetListKoef(koefs.vzColl, lang, true, withIndex, fullNames, true, 0, false, 30);
    // Drops one line feed at most, so blank lines inside or before the end of the list survive.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

TClassPrint2P3Na::TClassPrint2P3Na(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint, bool dogCena,
                                   TReportHost *host)
    : TClassPrintRascRows(project, smeta, typePrint, dogCena)
{
    // These fields are set before the host is bound, so SetReportForm already finds the values of
    // this form.
    FKindSumProc = false;
    FVolumeColumn = true;
    FRascenkiRecNo = -1;
    if (host)
        TClassPrint2P3Na::SetReportForm(host);
}

// Returns null for a document type other than 91, so the caller must test the result. Within that
// type, subType 5 and 6 pick the two guidance-67 forms, and other values give the plain form.
std::unique_ptr<TClassPrint2P3Na> CreateClassPrint2P3Na(TSmetaDocument *smeta, int typeDoc, int subType)
{
    if (typeDoc != 91)
        return nullptr;
    TCollSmetaDocument *project = smeta ? smeta->Project : nullptr;
    if (subType == 5)
        return std::make_unique<TClassPrint2P3Na67Pril4>(project, smeta);
    if (subType == 6) {
        auto model = std::make_unique<TClassPrint2P3Na67>(project, smeta);
        // The sub-type is set after construction; since no host is passed to the constructor,
        // nothing has been bound before it is known.
        model->SetSubTypePrint(1);
        return model;
    }
    return std::make_unique<TClassPrint2P3Na>(project, smeta);
}

void TClassPrint2P3Na::SetReportForm(TReportHost *host)
{
    // The base goes first because the loop below extends the datasets that DataSet returns; an
    // index without a dataset is skipped.
    TClassPrintRascRows::SetReportForm(host);
    for (const auto &[index, prefix] : {std::pair{rdsRascenki, "udRascenki"}, std::pair{rdsRascenkiD, "udRascenkiD"}})
        if (TUserDataSet *ds = DataSet(index))
            for (const char *column : {"03", "04", "05", "06"})
                ds->Fields << QString::fromLatin1(prefix) + QString::fromLatin1(column);
}

// --- Lines.

TRascenkaObserveNew *TClassPrint2P3Na::Inspection(TRascenkaParent *line) const
{
    // The tag is checked before the cast, and both must agree. Null comes back for a null line or
    // another kind of line, so callers use the result as their test for inspection lines.
    return line && line->ClassType == tpObserveNew ? dynamic_cast<TRascenkaObserveNew *>(line) : nullptr;
}

// The asterisk marks a value in man-hours rather than man-days, as explained by the heading from
// GetTHeadRashetStr. Lines that are not inspections get no mark.
QString TClassPrint2P3Na::HourMark(TRascenkaParent *line) const
{
    TRascenkaObserveNew *inspection = Inspection(line);
    return inspection && inspection->GetZPSize() == 1 ? QStringLiteral("*") : QString();
}

QString TClassPrint2P3Na::LineName(TRascenkaParent *line)
{
    ISmetaBasePosition &p = Position(line);
    // Totals are taken before the name is put together, so they are kept in each print mode,
    // including the one that prints the bare name.
    TakeItogs(*line);
    QString table;
    QString name = p.get_NameForPrint(FLang, fl_PrintFormulaSymb, table);
    // An inspection line replaces the general name with its own wording, which also depends on the
    // zero-print mode. The corrections below are appended to whichever name was chosen.
    if (TRascenkaObserveNew *inspection = Inspection(line))
        name = inspection->get_NameForPrint3Na(FLang, fl_PrintFormulaSymb, FPrintSmetZeroInt);
    // Mode 1 leaves the name bare, mode 0 adds corrections and then coefficients, and other values
    // add corrections alone. The carriage returns put each list on its own line, and the final
    // trim runs in all modes.
    if (FPrintSmetZeroInt != 1) {
        const bool fullNames = FPrintOpt && FPrintOpt->IsPrintKoefsFullNames;
        name += QLatin1Char('\r') + p.get_PoprList(FLang, fullNames);
        if (FPrintSmetZeroInt == 0)
            name += QLatin1Char('\r') + p.get_KoefList(FLang, fullNames, TypeDSTU());
    }
    return DoTrimVK(DoVKPS(name));
}

QString TClassPrint2P3Na::LineValue(TRascenkaParent *line)
{
    ISmetaBasePosition &p = Position(line);
    // Inner lines too: a zero print shows no amounts at all.
    if (line->ClassType == tpNote || GetPrintSmetZero())
        return QString();
    QString text = p.GetRaschetString();
    // With symbolic formulas on, the formula stands above the calculation with the numbers put in,
    // separated by a carriage return.
    if (fl_PrintFormulaSymb)
        text = p.GetRaschetFormula_() + QLatin1Char('\r') + text;
    return DoVKPS(text);
}

QString TClassPrint2P3Na::Name3Na(const QString &str, const QString &value) const
{
    // Without a calculation the heading is dropped too. LineValue returns an empty text for notes
    // and zero prints, so such rows show just the name.
    if (value.isEmpty())
        return str;
    return str + QLatin1Char('\n') + Lang2("Расчет:", "Розрахунок:") + QLatin1Char('\n') + value;
}

QString TClassPrint2P3Na::GetudRascenkiStr()
{
    TRascenkaParent *line = CurLine();
    QString text = LineStr(line);
    // Sections carry coefficients of their own, printed under the section title. Both HaveKoef and
    // the pointer are tested, since the list is read through the pointer.
    if (LineIsRazdel(line) && line->HaveKoef() && line->Koeff) {
        const QString list =
            Print3NaKoefList(*line->Koeff, FLang, true, FPrintOpt && FPrintOpt->IsPrintKoefsFullNames);
        text += QLatin1Char('\n') + Lang2("Коэффициенты по разделу:\n", "Коефіцієнти по розділу:\n") + list;
    }
    return text;
}

QString TClassPrint2P3Na::GetudRascenki03() { return Position(CurLine()).GetSize(); }
QString TClassPrint2P3Na::GetudRascenkiD03() { return Position(CurLineD()).GetSize(); }
QString TClassPrint2P3Na::GetudRascenki04() { return Position(CurLine()).GetObem(); }
QString TClassPrint2P3Na::GetudRascenkiD04() { return Position(CurLineD()).GetObem(); }

QString TClassPrint2P3Na::GetudRascenki05()
{
    TRascenkaParent *line = CurLine();
    // The returned reference is not used here; the values come from the typed line that Inspection
    // gives.
    Position(line);
    TRascenkaObserveNew *inspection = Inspection(line);
    return inspection ? inspection->GetB() + HourMark(line) : QStringLiteral("-");
}

// Inner lines are read through the general interface: no dash stands in for lines of other kinds,
// and no hour mark is added.
QString TClassPrint2P3Na::GetudRascenkiD05() { return Position(CurLineD()).GetB(); }

// Labour is the numeric volume times the line's Trud: a volume of 2.5 and a Trud of 4 give 10,
// followed by an asterisk if hourMark is set and the line counts in hours. Other kinds of line
// print a dash. The zero-print mode is not consulted here, unlike in CostPerUnit.
QString TClassPrint2P3Na::Labour(TRascenkaParent *line, bool hourMark)
{
    Position(line);
    TRascenkaObserveNew *inspection = Inspection(line);
    if (!inspection)
        return QStringLiteral("-");
    return FormatFloat(fmtEasyCent, inspection->GetObemD() * inspection->Trud) +
           (hourMark ? HourMark(line) : QString());
}

QString TClassPrint2P3Na::CostPerUnit(TRascenkaParent *line)
{
    Position(line);
    // Tested before the kind of line, so a zero print leaves the cell blank even where a dash
    // would otherwise stand.
    if (GetPrintSmetZero())
        return QString();
    TRascenkaObserveNew *inspection = Inspection(line);
    if (!inspection)
        return QStringLiteral("-");
    // Without print options the amount is requested with a rounding argument of 0. The hour mark
    // follows the cost as well, because the price then refers to an hour.
    return inspection->GetSummaForPrintEd(FPrintOpt ? FPrintOpt->RoundDig : 0) + HourMark(line);
}

// --- The whole document.

QString TClassPrint2P3Na::GetSmetaKoefList()
{
    if (!FSmDoc || !FSmDoc->Koeff || FSmDoc->Koeff->GetCount() == 0)
        return QString();
    const QString list =
        Print3NaKoefList(*FSmDoc->Koeff, FLang, false, FPrintOpt && FPrintOpt->IsPrintKoefsFullNames);
    // An empty list suppresses the heading, so the template gets an empty text rather than a title
    // with nothing below it.
    if (list.isEmpty())
        return list;
    return Lang2("Коэффициенты по смете:\n", "Коефіцієнти по кошторису:\n") + list;
}

QString TClassPrint2P3Na::GetProjPrilog() { return Lang2("на выполнение работ ", "на виконання робіт "); }
QString TClassPrint2P3Na::GetFactoryStr() { return Lang2("наименование работы", "найменування работи"); }

QString TClassPrint2P3Na::GetTHeadRashetStr()
{
    // The asterisk after man-hours is the key to the mark that HourMark appends to the values, so
    // the two must change together.
    return Lang2("Затраты труда,\nчел.-дн. / чел.-ч.*", "Витрати труда,\nлюд.-дн. / люд.-год.*");
}

QString TClassPrint2P3Na::GetTHead04()
{
    // X here and T in the next heading are the symbols of the calculation; the captions of
    // guidance No. 67 leave them out.
    return Lang2("Количество единиц измерения\n(объем\nработ, X)", "Кількість одиниць виміру\n(обсяг\nробіт, X)");
}

QString TClassPrint2P3Na::GetTHead05() { return Lang2("на единицу измерения\n(T)", "на одиницю виміру\n(T)"); }

const TPublishedTable &TClassPrint2P3Na::Published() const { return ClassPrint2P3NaTable(); }

// Built once, on first use, and shared by all models of the class. The entries are member
// pointers, so a virtual getter is resolved on the actual object and a variant that overrides it
// needs no entry of its own.
const TPublishedTable &TClassPrint2P3Na::ClassPrint2P3NaTable()
{
    using C = TClassPrint2P3Na;
    static const TPublishedTable table = [] {
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        t.Str("udRascenkiRazdelSum", &C::GetudRascenkiRazdelSum);
        t.Str("RazdelItogoStr", &C::GetRazdelItogoStr);
        t.Str("udVidRabot1Header", &C::GetudVidRabot1Header);
        t.Str("udVidRabot2Header", &C::GetudVidRabot2Header);
        t.Str("udConstructiv1Header", &C::GetudConstructiv1Header);
        t.Str("udConstructiv2Header", &C::GetudConstructiv2Header);
        // The name is published under its own 3Na name, which lets a template print name and
        // calculation in one cell.
        t.Str("udRascenkiName3Na", &C::GetudRascenkiName3Na);
        t.Str("udRascenkiDName3Na", &C::GetudRascenkiDName3Na);
        t.Str("udRascenki03", &C::GetudRascenki03);
        t.Str("udRascenki04", &C::GetudRascenki04);
        t.Str("udRascenki05", &C::GetudRascenki05);
        t.Str("udRascenki06", &C::GetudRascenki06);
        t.Str("udRascenkiD03", &C::GetudRascenkiD03);
        t.Str("udRascenkiD04", &C::GetudRascenkiD04);
        t.Str("udRascenkiD05", &C::GetudRascenkiD05);
        t.Str("udRascenkiD06", &C::GetudRascenkiD06);
        t.Str("udVidRabot1IsEnable", &C::GetudVidRabot1IsEnable);
        t.Str("udVidRabot2IsEnable", &C::GetudVidRabot2IsEnable);
        t.Str("udVidRabotRascCorrect", &C::GetudVidRabotRascCorrect);
        t.Str("udVidRabotDRascCorrect", &C::GetudVidRabotDRascCorrect);
        t.Str("IsPrintVidRabotRascCorrect", &C::GetIsPrintVidRabotRascCorrect);
        t.Str("IsPrintVidRabotRascExcept", &C::GetIsPrintVidRabotRascExcept);
        t.Str("SmetaKoefList", &C::GetSmetaKoefList);
        t.Str("THead04", &C::GetTHead04);
        t.Str("THead05", &C::GetTHead05);
        return t;
    }();
    return table;
}

// --- Guidance No. 67: captions both of its forms print.

namespace {

// Literals are decoded as UTF-8, so this source must stay in that encoding. The language is a
// parameter because these helpers are free functions, shared by two classes whose captions agree,
// and cannot read FLang.
QString Print3Na67(int lang, const char *ru, const char *ua)
{
    return GetLangString(lang, QString::fromUtf8(ru), QString::fromUtf8(ua));
}

QString Print3Na67ProjPrilog(int lang)
{
    return Print3Na67(lang,
                      "на выполнение работ по оценки технического состояния и эксплуатационной пригодности зданий и "
                      "сооружений ",
                      "на виконання робіт з оцінки технічного стану та експлуатаційної придатності будівель і споруд ");
}

QString Print3Na67FactoryStr(int lang)
{
    return Print3Na67(lang,
                      "наименование объекта, вида работ по оценке технического состояния и эксплуатационной "
                      "пригодности зданий и сооружений",
                      "найменування об’єкта, виду робіт з оцінки технічного стану та експлуатаційної придатності "
                      "будівель і споруд");
}

QString Print3Na67ProjectOrgStr(int lang)
{
    return Print3Na67(lang,
                      "Наименование организации, выполняющей оценку технического состояния и эксплуатационной "
                      "пригодности",
                      "Найменування організації, що виконує оцінку технічного стану та експлуатаційної придатності");
}

QString Print3Na67Head04(int lang)
{
    return Print3Na67(lang, "Количество единиц измерения\n(объем\nработ)", "Кількість одиниць виміру\n(обсяг\nробіт)");
}

QString Print3Na67Head05(int lang) { return Print3Na67(lang, "на единицу измерения", "на одиницю виміру"); }

} // namespace

QString TClassPrint2P3Na67::GetForm2p() { return Lang2("Приложение 2 к Постановлению", "Додаток 2 до Настанови"); }
QString TClassPrint2P3Na67::GetProjPrilog() { return Print3Na67ProjPrilog(FLang); }
QString TClassPrint2P3Na67::GetFactoryStr() { return Print3Na67FactoryStr(FLang); }
QString TClassPrint2P3Na67::GetProjectOrgStr() { return Print3Na67ProjectOrgStr(FLang); }
// Replaces the labour heading of the plain form with cost in hryvnias, so this caption does not
// explain the asterisk.
QString TClassPrint2P3Na67::GetTHeadRashetStr() { return Lang2("Стоимость, грн.", "Вартість, грн."); }
QString TClassPrint2P3Na67::GetSummAllName1() { return Lang2("Всего сметная стоимость", "Всього кошторисна вартість"); }
QString TClassPrint2P3Na67::GetTHead04() { return Print3Na67Head04(FLang); }
QString TClassPrint2P3Na67::GetTHead05() { return Print3Na67Head05(FLang); }

TClassPrint2P3Na67Pril4::TClassPrint2P3Na67Pril4(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint,
                                                 bool dogCena, TReportHost *host)
    : TClassPrint2P3Na(project, smeta, typePrint, dogCena, host)
{
    // The options object is remembered separately, so the destructor restores the same object even
    // if FPrintOpt is pointed elsewhere in the meantime.
    FPrilogOpt = FPrintOpt;
    if (FPrilogOpt) {
        // The old value is saved before the flag is forced on. The options belong to others and
        // see the change too, so this form affects whatever reads them while it exists.
        FPrilogWas = FPrilogOpt->IsPrintPrilogKStr;
        FPrilogOpt->IsPrintPrilogKStr = true;
    }
}

// Puts the saved flag back, so the options must outlive the model. Models sharing the same options
// have to be destroyed in reverse order of creation: if the flag starts false, the first saves
// false and the second saves true, and just that order ends with false again.
TClassPrint2P3Na67Pril4::~TClassPrint2P3Na67Pril4()
{
    if (FPrilogOpt)
        FPrilogOpt->IsPrintPrilogKStr = FPrilogWas;
}

// The captions below repeat those of the other guidance-67 form through the shared helpers, apart
// from the appendix number and the total line, which are worded here.
QString TClassPrint2P3Na67Pril4::GetForm2p() { return Lang2("Приложение 4 к Постановлению", "Додаток 4 до Настанови"); }
QString TClassPrint2P3Na67Pril4::GetProjPrilog() { return Print3Na67ProjPrilog(FLang); }
QString TClassPrint2P3Na67Pril4::GetFactoryStr() { return Print3Na67FactoryStr(FLang); }
QString TClassPrint2P3Na67Pril4::GetProjectOrgStr() { return Print3Na67ProjectOrgStr(FLang); }
QString TClassPrint2P3Na67Pril4::GetSummAllName1() { return Lang2("Всего по смете", "Всього за кошторисом"); }
QString TClassPrint2P3Na67Pril4::GetTHead04() { return Print3Na67Head04(FLang); }
QString TClassPrint2P3Na67Pril4::GetTHead05() { return Print3Na67Head05(FLang); }
