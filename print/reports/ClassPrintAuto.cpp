/*
 * Answers a report's requests for the captions, amounts and calculation text of one audit
 * estimate. Names are resolved through ClassPrintAutoTable, which adds this form's entries to the
 * base's and leads either to a getter or to a fixed Russian and Ukrainian pair. The getters keep
 * no state of their own; they read the estimate, the project and the print options at each call
 * and allow for these being absent. The project type steers the wording, and only types 2 to 5 get
 * the calculation text that GetRaschetCost puts together from the other getters.
 */
#include "ClassPrintAuto.h"

#include "StrUtilsQV.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaAuto.h"
#include "Util.h"

// This class adds no datasets, so the host can go straight to the base constructor.
TClassPrintAuto::TClassPrintAuto(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint, bool dogCena,
                                 TReportHost *host)
    : TClassPrintFR(project, smeta, typePrint, dogCena, host)
{
}

// The estimate may be null, in which case there is no project either. Type 12 is also the document
// type used in GetVarSmetaShifr; the two numbers belong together.
std::unique_ptr<TClassPrintAuto> CreateClassPrintAuto(TSmetaDocument *smeta)
{
    return std::make_unique<TClassPrintAuto>(smeta ? smeta->Project : nullptr, smeta, 12, false);
}

QString TClassPrintAuto::GetNamePodryad() { return FSmDoc ? FSmDoc->NamePodryad : QString(); }
// Without an estimate the number sign is still printed, followed by nothing.
QString TClassPrintAuto::GetDogNum() { return QStringLiteral("№ ") + (FSmDoc ? FSmDoc->NameZakaz : QString()); }
QString TClassPrintAuto::GetDogDate() { return FSmDoc ? FSmDoc->WDate : QString(); }
QString TClassPrintAuto::GetPrim() { return FSmDoc ? FSmDoc->Prim : QString(); }

// Null both when there is no estimate and when it is of another type, so one test covers both
// cases.
TSmetaDocumentAuto *TClassPrintAuto::Audit() const { return dynamic_cast<TSmetaDocumentAuto *>(FSmDoc); }
// A missing project reads as type 0, which GetCostOborydStr treats like type 1.
int TClassPrintAuto::ProjectType() const { return FProj ? FProj->get_TypeSmeta() : 0; }

QString TClassPrintAuto::GetDopZatratName()
{
    // In a contract-price print, record 1 of the additional costs becomes the contract total,
    // provided such a line exists. Other records keep the base's name.
    if (FDogCena && FDopZatratRecNo == 1 && CurDopZatrat())
        return FLang == 0 ? QStringLiteral("Всего по договорной цене") : QStringLiteral("Всього за договірною ціною");
    return TClassPrintFR::GetDopZatratName();
}

QString TClassPrintAuto::GetRaschRashet()
{
    const TDopZatrati *line = CurRasch();
    // A calculation is shown only for a line that is both calculated and marked for printing, and
    // not in a zero print.
    if (!line || GetPrintSmetZero() || !line->IsCalc || !line->IsPrint)
        return QString();
    // The '#' marks inside the stored formula are dropped, so they do not reach the paper.
    return CHRTRAN(line->FormulaDig, QStringLiteral("#"), QString());
}

QString TClassPrintAuto::GetVarSmetaShifr()
{
    // Project part, document type and up to 26 characters of the estimate number, joined with
    // underscores. PrintTitle decides whether the project part is the order number or the project
    // number.
    QString shifr;
    if (FProj)
        shifr = FPrintOpt && FPrintOpt->PrintTitle != 0 ? FProj->ZakazNum : QString::number(FProj->ProjNum);
    return shifr + QLatin1Char('_') + GetTipDocuments(FLang, 12) + QLatin1Char('_') +
           (FSmDoc ? FSmDoc->Num.left(26) : QString());
}

QString TClassPrintAuto::GetNameProjectWork()
{
    QString text = GetDogStr() + QLatin1Char(' ') + GetDogNum();
    const QString date = GetDogDate();
    // The word for "from" is added only together with a date, so a contract without one ends at
    // its number.
    if (!date.isEmpty())
        text += QLatin1Char(' ') + GetFromStr() + QLatin1Char(' ') + date;
    return text;
}

QString TClassPrintAuto::GetProjectNameTitle()
{
    const QString title = TClassPrintFR::GetProjectNameTitle();
    // Falls back to the estimate's own name when the base finds no title.
    return title.isEmpty() && FSmDoc ? FSmDoc->Name : title;
}

QString TClassPrintAuto::GetTHeadCostStr()
{
    return Lang2("Стоимость, ", "Вартість, ") + GetHeaderMoney() + QStringLiteral("грн.");
}

QString TClassPrintAuto::GetCostName()
{
    if (!FSmDoc || GetPrintSmetZero())
        return QString();
    // The multiplier is applied here, at printing; the estimate's sum itself is unchanged.
    return FormatFloat(GetfmtPrn(), FSmDoc->get_SummaBezNds() * GetThousMult());
}

QString TClassPrintAuto::GetKoefListName()
{
    if (!FSmDoc || !FSmDoc->Koeff)
        return QString();
    const TCollKoefficent &k = *FSmDoc->Koeff;
    // Without print options the full-names flag is false and the short form of the list is
    // requested.
    return k.GetListKoef(k.vzColl, FLang, true, false, FPrintOpt && FPrintOpt->IsPrintKoefsFullNames, false, 0, false,
                         30);
}

QString TClassPrintAuto::GetKoefRashetName()
{
    if (!FSmDoc || !FSmDoc->Koeff)
        return QString();
    // GetListMult takes this string as its first argument; whatever it leaves there is not used,
    // only the returned list.
    QString labour;
    return FSmDoc->Koeff->GetListMult(labour, QString());
}

QString TClassPrintAuto::GetSummAllName1()
{
    if (FDogCena)
        return Lang2("Всего по договорной цене: ", "Всього за договірною ціною: ");
    return Lang2("Всего по расчету: ", "Всього за розрахунком: ");
}

QString TClassPrintAuto::GetCostOborydStr()
{
    const int type = ProjectType();
    if (type == 0 || type == 1)
        return Lang2("Стоимость оборудования, тыс. грн.(О) = ", "Вартість устаткування, тис. грн.(У) = ");
    // Types 2 to 5 name the equipment cost by its place in the summary estimate. Types above 5
    // have no caption.
    if (type >= 2 && type <= 5)
        return Lang2("Cтоимость оборудования по итогу глав 1-9 ССР (графа 5), тыс. грн. = ",
                     "Вартість устаткування за підсумком глав 1-9 ЗКР (графа 5), тис. грн. = ");
    return QString();
}

QString TClassPrintAuto::GetCostSmetaStr()
{
    const QString method =
        Lang2("Стоимость проведения работ по аудиту безопасности автомобильных дорог (\"Методика определения "
              "стоимости дорожных работ и услуг...\", п.4.28.2 и приложение 26)",
              "Вартість проведення робіт з аудиту безпеки автомобільних доріг (\"Методика визначення вартості "
              "дорожніх робіт та послуг...\", п.4.28.2 та додаток 26)");
    // The normative basis sentence of this form is empty.
    return method + QLatin1Char('\r');
}

QString TClassPrintAuto::GetBoundarySMRStr()
{
    const int type = ProjectType();
    // GetRaschetCost returns early for types outside 2 to 5, so the other wording below is reached
    // only through the published name.
    if (type >= 2 && type <= 5)
        return Lang2("Граничные значения расчетной базы (П1-П2): ", "Граничні значення розрахункової бази (П1-П2): ");
    return Lang2("Граничные значения сметной стоимости (П1-П2): ", "Граничні значення кошторисної вартості (П1-П2): ");
}

QString TClassPrintAuto::GetBoundaryExpertizaStr()
{
    const int type = ProjectType();
    if (type >= 2 && type <= 5)
        return Lang2("Граничные значения процентного показателя стоимости экспертизы (Е1-Е2): ",
                     "Граничні значення відсоткового показника вартості експертизи (Е1-Е2): ");
    return Lang2("Граничные значения стоимости экспертизы (Е1-Е2): ", "Граничні значення вартості експертизи (Е1-Е2): ");
}

QString TClassPrintAuto::GetSummaBezKoeff()
{
    if (!FSmDoc)
        return QString();
    return FormatFloat(GetFormatString(uint8_t(DigCount()), false, false, true),
                       FSmDoc->get_SummaBezNds() * GetThousMult());
}

QString TClassPrintAuto::GetIndexAllSum()
{
    if (!FSmDoc || GetPrintSmetZero())
        return QString();
    return FormatFloat(GetRoundString(DigCount(), true), FSmDoc->GetSummaBezNDSWithKoeffDC());
}

QString TClassPrintAuto::GetRaschetCost()
{
    TSmetaDocumentAuto *audit = Audit();
    const int type = ProjectType();
    // The calculation needs both an audit estimate and a project of type 2 to 5; otherwise the
    // whole text is empty.
    if (!audit || type < 2 || type > 5)
        return QString();
    // A zero print keeps the captions and drops the values and formulas. With a coefficient
    // present, the full text has nine lines and the zero print five.
    const bool zero = GetPrintSmetZero();
    QStringList lines;
    lines << GetCostSMRStr() + (zero ? QString() : audit->get_SummaSMR());
    lines << GetBoundarySMRStr() + (zero ? QString() : audit->GetBoundaryStr());
    lines << GetBoundaryExpertizaStr() + (zero ? QString() : audit->GetValueStr());
    const QString koef = audit->GetRaschetK();
    // Without a calculated coefficient there is nothing to explain, and the text stops after the
    // first three lines.
    if (!koef.isEmpty()) {
        lines << GetSmetaRashetStr();
        if (!zero) {
            // The formula is plain text: the figures come from the audit estimate, so editing it
            // changes no result. It interpolates between the boundary values and squares the
            // outcome. With П1=100, П2=200, Е1=2, Е2=1 and ВП=150 it gives 1.5, squared 2.25
            // percent.
            lines << QStringLiteral("((Е1+(ВП-П1)*(Е2-Е1)/(П2-П1))^2)");
            lines << QStringLiteral(" (") + koef + QStringLiteral(") =") + audit->GetProcent() + QStringLiteral(" %");
        }
        lines << Lang2("Расчета стоимости аудита безопасности автомобильных дорог :",
                       "Розрахунок вартості аудиту безпеки автомобільних доріг :");
        if (!zero) {
            // Continuing those figures, 150 * (2.25 / 100) is 3.375. The next line shows the
            // estimate's own calculation followed by its minimum-sum text.
            lines << QStringLiteral("ВП * (В / 100)");
            lines << audit->GetRashetExpValue() + audit->getMinSumm();
        }
    }
    return lines.join(QLatin1Char('\r'));
}

const TPublishedTable &TClassPrintAuto::Published() const { return ClassPrintAutoTable(); }

const TPublishedTable &TClassPrintAuto::ClassPrintAutoTable()
{
    using C = TClassPrintAuto;
    static const TPublishedTable table = [] {
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        // Registers a fixed caption in two languages. The reference to the table is used only
        // while it is being built; the entry itself keeps copies of both strings and picks the
        // language at each reading, so a later change of language takes effect.
        const auto text = [&t](const char *name, const char *ru, const char *ua) {
            const QString r = QString::fromUtf8(ru), u = QString::fromUtf8(ua);
            t.Add(name, TPublishedKind::String,
                  [r, u](TReportParam &m) { return QVariant(GetLangString(m.GetLang(), r, u)); });
        };
        t.Str("DogStr", &C::GetDogStr);
        t.Str("DogNum", &C::GetDogNum);
        t.Str("FromStr", &C::GetFromStr);
        t.Str("DogDate", &C::GetDogDate);
        text("ExpertizaWorkStr", " На выполнение экспертизы проекта строительства ",
             " На виконання експертизи проєкту будівництва ");
        text("IspStr", "Наименование исполнителя работ ", "Найменування виконавця робіт ");
        t.Str("CostOborydStr", &C::GetCostOborydStr);
        t.Str("CostSMRStr", &C::GetCostSMRStr);
        t.Str("CostSmetaStr", &C::GetCostSmetaStr);
        text("CostSMRTotalStr", "Расчетная база (РБ):", "Розрахункова база (РБ):");
        t.Str("BoundarySMRStr", &C::GetBoundarySMRStr);
        t.Str("BoundaryExpertizaStr", &C::GetBoundaryExpertizaStr);
        t.Str("SmetaRashetStr", &C::GetSmetaRashetStr);
        text("PoprKoefStr", "Поправочный коэффициент = ", "Поправочний коефіцієнт = ");
        text("KoefKindStr", "Коэффициент вида экспертизы", "Коефіцієнт виду експертизи");
        text("PrimStr", "Примечание:", "Примітка:");
        t.Str("Prim", &C::GetPrim);
        // The published name differs from the getter's, as it does for CostItog below; search for
        // the getter when tracing a report field.
        t.Str("AllSmetaStr", &C::GetSummAllName1);
        // Same text as the formula line in GetRaschetCost; keep the two in step.
        text("RaschetFormula", "((Е1+(ВП-П1)*(Е2-Е1)/(П2-П1))^2)", "((Е1+(ВП-П1)*(Е2-Е1)/(П2-П1))^2)");
        t.Str("SummaBezKoeff", &C::GetSummaBezKoeff);
        text("IndexAllName", "Итого с учетом коэффициента увеличения стоимости экспертизы",
             "Разом з урахуванням коефіцієнта збільшення вартості єкспертизи");
        t.Str("IndexAllSum", &C::GetIndexAllSum);
        text("IndxObosnov", "(КНУ Руководство по определению стоимости ПИР (приказ №281), п. 2.9, п. 7.6 )",
             "(КНУ Настанова з визначення вартості ПВР (наказ №281), п. 2.9, п. 7.6)");
        t.Str("CostItog", &C::GetCostName);
        for (const char *empty : {"DBNStr", "SmetaSostavStr", "IndxName", "IndxValue", "IndxRashet", "IndexAllValue",
                                  "IndxVarList", "IsIndexPrint", "IsAddRashetPrint", "IsxodnieDannie"})
            text(empty, "", "");
        return t;
    }();
    return table;
}
