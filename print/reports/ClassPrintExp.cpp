/*
 * Produces the captions, amounts and formula texts of a printed calculation of the cost of an
 * expertise, and offers them to the report by name through a published table. The getters reach
 * the document through Expertiza(), take their wording from the print language and, where the
 * norms differ, from the edition number TypeDSTU(). The document can switch between calculations 0
 * and 1, so a getter that needs a certain one calls Select before reading. That switch is shared
 * state in the document itself: the constructor saves it and the destructor puts it back. Many
 * getters drop their figures in a zero print.
 */
#include "ClassPrintExp.h"

#include "ClassPrintSMR.h"
#include "StrUtilsQV.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaExpertiza.h"
#include "Util.h"

#include <QStringList>

namespace {

QString ExpNoHash(const QString &text) { return CHRTRAN(text, QStringLiteral("#"), QString()); }

// A coefficient as printed beside its caption.
QString ExpKoef(double value) { return FormatFloat(QStringLiteral("0.00"), value); }

} // namespace

// Remembers which calculation the document had selected, because the getters change that choice
// while the report is printed.
TClassPrintExp::TClassPrintExp(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint)
    : TClassPrintFR(project, smeta, typePrint)
{
    if (TSmetaDocumentExpertiza *exp = Expertiza())
        FSavedTypeRaschet = exp->TypeRaschetExpertiza;
}

// Restores the choice saved by the constructor. The document is read and written here, so it must
// outlive this object.
TClassPrintExp::~TClassPrintExp()
{
    if (TSmetaDocumentExpertiza *exp = Expertiza())
        exp->TypeRaschetExpertiza = FSavedTypeRaschet;
}

// Type 8 is also the number GetVarSmetaShifr passes for the document type name. A null document is
// accepted: the project is then null too, and the getters fall back to empty texts or bare
// captions.
std::unique_ptr<TClassPrintExp> CreateClassPrintExp(TSmetaDocument *CDoc)
{
    return std::make_unique<TClassPrintExp>(CDoc ? CDoc->Project : nullptr, CDoc, 8);
}

// Gives null both for a missing document and for one of another type, which is why the callers
// test the result before using it.
TSmetaDocumentExpertiza *TClassPrintExp::Expertiza() const { return dynamic_cast<TSmetaDocumentExpertiza *>(FSmDoc); }

// Writes the choice into the document, not into this object. It stays in force for all later reads
// until the next Select or the destructor, so call it before taking a figure that depends on the
// calculation.
void TClassPrintExp::Select(int calculation)
{
    if (TSmetaDocumentExpertiza *exp = Expertiza())
        exp->TypeRaschetExpertiza = calculation;
}

// --- Captions.

QString TClassPrintExp::DogStr() { return Caption("Согласно заключенному Договору: ", "Відповідно до укладеного Договору: "); }
QString TClassPrintExp::FromStr() { return Caption(" от ", " від "); }

QString TClassPrintExp::ExpertizaWorkStr()
{
    return Caption(" На выполнение экспертизы проекта строительства ", " На виконання експертизи проєкту будівництва ");
}

QString TClassPrintExp::IspStr()
{
    return Caption("Исполнитель экспертизы проекта ", "Виконавець експертизи проєкту будівництва ");
}

QString TClassPrintExp::CostSMRStr()
{
    // Editions 0 and 1 name the sum directly, while later ones refer to the total of chapters 1-9.
    // The same split between 1 and 2 returns in the other captions and in CostText, so a new
    // edition number has to fit all of them.
    if (TypeDSTU() <= 1)
        return Caption("Стоимость СМР, тыс. грн. (СМР) = ", "Вартість БМР, тис. грн. (БМР) = ");
    return Caption("Cтоимость СМР по итогу глав 1-9 ССР (графа 4), тыс. грн. = ",
                   "Вартість БМР за підсумком глав 1-9 ЗКР (графа 4) , тис. грн. = ");
}

QString TClassPrintExp::CostOborydStr()
{
    if (TypeDSTU() <= 1)
        return Caption("Стоимость оборудования, тыс. грн.(О) = ", "Вартість устаткування, тис. грн.(У) = ");
    return Caption("Cтоимость оборудования по итогу глав 1-9 ССР (графа 5), тыс. грн. = ",
                   "Вартість устаткування за підсумком глав 1-9 ЗКР (графа 5), тис. грн. = ");
}

QString TClassPrintExp::ProcentOborudStr()
{
    return Caption("Часть добавленной стоимости оборудования, % = ", "Частка доданої вартості устаткування, % = ");
}

QString TClassPrintExp::CostSMRTotalStr() { return Caption("Расчетная база (РБ):", "Розрахункова база (РБ):"); }

QString TClassPrintExp::BoundarySMRStr()
{
    if (TypeDSTU() >= 2)
        return Caption("Граничные значения расчетной базы (П1-П2): ", "Граничні значення розрахункової бази (П1-П2): ");
    return Caption("Граничные значения сметной стоимости (П1-П2): ", "Граничні значення кошторисної вартості (П1-П2): ");
}

QString TClassPrintExp::BoundaryExpertizaStr()
{
    // From edition 2 on, the limits Е1-Е2 are percentages of the base; before that they are costs.
    // RaschetFormula and CostText follow the same distinction.
    if (TypeDSTU() >= 2)
        return Caption("Граничные значения процентного показателя стоимости экспертизы (Е1-Е2): ",
                       "Граничні значення відсоткового показника вартості експертизи (Е1-Е2): ");
    return Caption("Граничные значения стоимости экспертизы (Е1-Е2): ", "Граничні значення вартості експертизи (Е1-Е2): ");
}

QString TClassPrintExp::SmetaRashetStr() { return Caption("Расчет показателя:", "Розрахунок показника:"); }
QString TClassPrintExp::GetKoefStr() { return Caption("Коэффициенты ", "Коефіцієнти "); }
QString TClassPrintExp::PoprKoefStr() { return Caption("Поправочный коэффициент = ", "Поправочний коефіцієнт = "); }

QString TClassPrintExp::KoefStadiiStr()
{
    return Caption("Коэффициент стадии проектирования: ", "Коефіцієнт стадії проєктування:");
}

QString TClassPrintExp::KoefKindStr() { return Caption("Коэффициент вида экспертизы", "Коефіцієнт виду експертизи"); }

// Names the design stage for KoefStadiiFullStr. A stage other than 0, 1 or 2 gives an empty text,
// as does a missing document.
QString TClassPrintExp::TypeCalcStr()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp)
        return QString();
    switch (exp->TypeCalc) {
    case 0: return Caption("ТЭО и эскизный проект ", "ТЕО і ескізний проєкт ");
    case 1: return Caption("Рабочий проект ", "Робочий проєкт ");
    case 2: return Caption("Проект", "Проєкт");
    default: return QString();
    }
}

QString TClassPrintExp::PrimStr() { return Caption("Примечание:", "Примітка:"); }

QString TClassPrintExp::AllSmetaStr()
{
    if (FDogCena)
        return Caption("Всего по договорной цене: ", "Всього за договірною ціною: ");
    return Caption("Всего по расчету: ", "Всього за розрахунком: ");
}

// Languages other than 0 and 1 get a single space here, not an empty text.
QString TClassPrintExp::GetSummAllName1()
{
    const QString text = AllSmetaStr();
    return FLang == 0 || FLang == 1 ? text : QStringLiteral(" ");
}

QString TClassPrintExp::GetItogoStr() { return Caption("Итого по расчету", "Разом за розрахунком"); }
QString TClassPrintExp::GetTHeadRasNameStr() { return Caption("Наименование", "Найменування"); }
QString TClassPrintExp::GetTHeadRashetStr() { return Caption("Расчет стоимости", "Розрахунок вартості"); }

QString TClassPrintExp::GetTHeadCostStr()
{
    const QString caption = Caption("Стоимость, ", "Вартість, ");
    // The money unit is added only to an existing caption, so the heading cannot consist of a unit
    // alone.
    return caption.isEmpty() ? QString() : caption + GetHeaderMoney() + QStringLiteral("грн") + QStringLiteral(".");
}

QString TClassPrintExp::GetTHeadNppStr() { return FLang == 0 || FLang == 1 ? QStringLiteral("№   п/п") : QString(); }

QString TClassPrintExp::IndexAllName()
{
    return Caption("Итого с учетом коэффициента увеличения стоимости экспертизы",
                   "Разом з урахуванням коефіцієнта збільшення вартості єкспертизи");
}

QString TClassPrintExp::IndxObosnov()
{
    return Caption("(КНУ Руководство по определению стоимости ПИР (приказ №281), п. 2.9, п. 7.6 )",
                   "(КНУ Настанова з визначення вартості ПВР (наказ №281), п. 2.9, п. 7.6)");
}

QString TClassPrintExp::SummaSMRGeneral()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp)
        return QString();
    // IsxodnieDannie builds the same caption for the same sum, so the two wordings should be
    // changed together.
    const QString caption =
        TypeDSTU() <= 1 ? Caption("Общая стоимость строительства, тыс. грн. = ", "Загальна вартість будівництва, тис. грн. = ")
                        : Caption("Общая стоимость по итогу глав 1-9 ССР (графа 7), тыс. грн. = ",
                                  "Загальна вартість за підсумком глав 1-9 ЗКР (графа 7) , тис. грн. = ");
    return caption + exp->GetSummaSMRGeneral();
}

// Chooses the legal basis by edition, 0 to 5. CostSmetaStr and CostSmetaStrAdd put it on the line
// below their title. An edition outside the range gives an empty text.
QString TClassPrintExp::DBNStr()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    switch (TypeDSTU()) {
    case 0: {
        QString text = Caption("На основании ДБН Д.1.1-7-2000 \"Правила определения стоимости проектно-изыскательских "
                               "работ для строительства, осуществляемого на территории Украины\" (приказ Госстроя "
                               "Украины от 14 декабря 2000 г. № 283) ",
                               " На підставі ДБН Д.1.1-7-2000 \"Правила визначення вартості проєктно-вишукувальних "
                               "робіт для будівництва, що здійснюється на території України\" (наказ Держбуду України "
                               "від 14 грудня 2000р. № 283) ");
        // Table 6 cites a letter, every other table an amendment. The chained arg calls fill the
        // lowest placeholder left, so the number must come before the date. Without a document the
        // number is 0 and the date empty.
        if (exp && exp->FNumberTable == 6)
            text += Caption("и c учетом письма №7/15-6306 от 19.04.2013", "та з урахуванням листа №7/15-6306 от 19.04.2013 ");
        else
            text += Caption("и c учетом Изменения № %1 от %2, которые определяют порядок расчета стоимости экспертизы ",
                            " та з урахуванням Зміни № %1 від %2, які визначають порядок розрахунку вартості "
                            "експертизи ")
                        .arg(exp ? exp->getZminaNumber() : 0)
                        .arg(exp ? exp->getZminaDate() : QString());
        return text;
    }
    case 1:
        return Caption("На основании ДСТУ Б Д.1.1-7:2013 \"Правила определения стоимости проектно-изыскательских "
                       "работ и экспертизы проектной документации на строительство\" (приказ Минрегиона Украины от 08 "
                       "августа 2013 г. № 374) ",
                       "На підставі ДСТУ Б Д.1.1-7:2013 \"Правила визначення вартості проєктно-вишукувальних робіт та "
                       "експертизи проєктної документації на будівництво\" (наказ Мінрегіону України від 08 серпня "
                       "2013 р. № 374) ");
    case 2:
        return Caption("На основании Изменения №1 ДСТУ Б Д.1.1-7:2013 \"Правила определения стоимости "
                       "проектно-изыскательских работ и экспертизы проектной документации на строительство\" (приказ "
                       "Минрегиона Украины от 12 ноября 2015 г. № 290) ",
                       "На підставі Зміни №1 ДСТУ Б Д.1.1-7:2013 \"Правила визначення вартості проєктно-вишукувальних "
                       "робіт та експертизи проєктної документації на будівництво\" (наказ Мінрегіону України від 12 "
                       "листопада 2015 р. № 290) ");
    case 3:
        // Within edition 3, calculation type 1 cites an additional letter. All other types, and a
        // missing document, fall through to the plain amendment text.
        if (exp && exp->FTypeRascheta == 1)
            return Caption("На основании Изменения №2 ДСТУ Б Д.1.1-7:2013 \"Правила определения стоимости "
                           "проектно-изыскательских работ и экспертизы проектной документации на строительство\" "
                           "(приказ Минрегиона Украины от 17 июня 2016 г. № 161 и с учетом письма №7/15-6135 от "
                           "09.06.2017) ",
                           "На підставі Зміни №2 ДСТУ Б Д.1.1-7:2013 \"Правила визначення вартості "
                           "проєктно-вишукувальних робіт та експертизи проєктної документації на будівництво\" (наказ "
                           "Мінрегіону України від 17 червня 2016 р. № 161 та з урахуванням листа №7/15-6135 від "
                           "09.06.2017) ");
        return Caption("На основании Изменения №2 ДСТУ Б Д.1.1-7:2013 \"Правила определения стоимости "
                       "проектно-изыскательских работ и экспертизы проектной документации на строительство\" (приказ "
                       "Минрегиона Украины от 17 июня 2016 г. № 161) ",
                       "На підставі Зміни №2 ДСТУ Б Д.1.1-7:2013 \"Правила визначення вартості проєктно-вишукувальних "
                       "робіт та експертизи проєктної документації на будівництво\" (наказ Мінрегіону України від 17 "
                       "червня 2016 р. № 161) ");
    case 4:
        return Caption("На основании Изменения №3 ДСТУ Б Д.1.1-7:2013 \"Правила определения стоимости "
                       "проектно-изыскательских работ и экспертизы проектной документации на строительство\" (приказ "
                       "ГП \"УкрНДНЦ\" от 24 сентября 2018 г. № 334) ",
                       "На підставі Зміни №3 ДСТУ Б Д.1.1-7:2013 \"Правила визначення вартості проєктно-вишукувальних "
                       "робіт та експертизи проєктної документації на будівництво\" (наказ ДП \"УкрНДНЦ\" від 24 "
                       "вересня 2018 р. № 334) ");
    case 5:
        return Caption("На основании \"Руководства по определению стоимости стоимости проектных, научно-проектных, "
                       "изыскательских работ и экспертизы проектной документации на строительство\" (приказ "
                       "Минрегиона от 01.11.2021г. №281) ",
                       "На підставі \"Настанови з визначення вартості проектних, науково-проектних, вишукувальних "
                       "робіт та експертизи проектної документації на будівництво\"(наказ Мінрегіона від "
                       "01.11.2021г. №281) ");
    default:
        return QString();
    }
}

// Gives the formula in symbols; CostText prints the line with its numbers right below. The core is
// a linear interpolation between the limits: with П1=100, П2=200, Е1=4, Е2=3 and CC=150 it is 4 +
// 50*(-1)/100 = 3.5. In editions 0 and 1 the result is multiplied by П1 and КС at once. In
// editions 2 to 5 it is a percentage, which CostText applies to the base in a second formula.
QString TClassPrintExp::RaschetFormula()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    const int type = TypeDSTU();
    QString formula;
    if (type == 0 || type == 1)
        formula = QStringLiteral("(((Е1+(CC-П1)*(Е2-Е1)/(П2-П1))^4)*П1) * КС");
    else if (type >= 2 && type <= 5)
        formula = QStringLiteral("((Е1+(CC-П1)*(Е2-Е1)/(П2-П1))^3)");
    else
        return QString();
    if (exp && exp->KoeffPovtor != 1)
        formula += QStringLiteral(" * КП");
    return formula;
}

// --- Values of the estimate.

QString TClassPrintExp::DogNum()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    return exp ? QStringLiteral("№ ") + exp->NameZakaz : QString();
}

QString TClassPrintExp::DogDate()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    return exp ? exp->WDate : QString();
}

QString TClassPrintExp::GetNameProjectWork()
{
    QString text = DogStr() + QLatin1Char(' ') + DogNum();
    const QString date = DogDate();
    // The word "from" is added only together with a date, so an undated contract ends after its
    // number.
    if (!date.isEmpty())
        text += QLatin1Char(' ') + FromStr() + QLatin1Char(' ') + date;
    return text;
}

QString TClassPrintExp::GetNamePodryad()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    return exp ? exp->NamePodryad : QString();
}

QString TClassPrintExp::GetProjectNameTitle()
{
    const QString title = TClassPrintFR::GetProjectNameTitle();
    // The document's own name stands in when the base class finds no title.
    return title.isEmpty() && FSmDoc ? FSmDoc->Name : title;
}

// Joins the project number, the type name and the document number with underscores. Project 15 and
// document 3-1 give "15_", the type name, then "_3-1". With a nonzero PrintTitle the project's
// order number replaces 15. Only the first 26 characters of the document number are used, and
// without a project the code begins with the underscore.
QString TClassPrintExp::GetVarSmetaShifr()
{
    QString shifr;
    if (FProj)
        shifr = FPrintOpt && FPrintOpt->PrintTitle != 0 ? FProj->get_NumZak() : QString::number(FProj->ProjNum);
    return shifr + QLatin1Char('_') + GetTipDocuments(FLang, 8) + QLatin1Char('_') +
           (FSmDoc ? FSmDoc->Num.left(26) : QString());
}

QString TClassPrintExp::Prim()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    return exp ? exp->Prim : QString();
}

QString TClassPrintExp::CostSmetaStr()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp)
        return QString();
    // The selection must precede RaschetExpertiza(), because the table number that decides the
    // title is read from the selected calculation.
    Select(0);
    return Caption("Стоимость проведения экспертизы ", "Вартість проведення експертизи ") +
           exp->getExpertizaTypeName(exp->RaschetExpertiza().NumberTable) + QLatin1Char('\r') + DBNStr();
}

QString TClassPrintExp::CostSmetaStrAdd()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp)
        return QString();
    // Same title as CostSmetaStr, but with the table number of calculation 1.
    Select(1);
    return Caption("Стоимость проведения экспертизы ", "Вартість проведення експертизи ") +
           exp->getExpertizaTypeName(exp->RaschetExpertiza().NumberTable) + QLatin1Char('\r') + DBNStr();
}

// Makes no selection of its own: the title follows the calculation that is selected at the moment
// of the call.
QString TClassPrintExp::SmetaSostavStr()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp)
        return QString();
    return Caption(" Составлен расчет стоимости проведения экспертизы ",
                   " Складено розрахунок вартості проведення експертизи ") +
           exp->getExpertizaTypeName(exp->RaschetExpertiza().NumberTable);
}

// Gives the factor ready to append to a product: 0.8 becomes " * 0.80". A coefficient of exactly 1
// changes nothing and gives an empty text, so CostText can append the result without testing it.
QString TClassPrintExp::Koef08ValueStr()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    return exp && exp->Koeff08 != 1 ? QStringLiteral(" * ") + ExpKoef(exp->Koeff08) : QString();
}

// Describes the coefficient in the words of the edition in force: 0 and 5 have their own source,
// the remaining editions share the default. It is empty for a coefficient of 1, and
// KoefStadiiFullStr relies on that to skip the line. A zero print keeps the caption and omits the
// number.
QString TClassPrintExp::Koef08Str()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp || exp->Koeff08 == 1)
        return QString();
    QString caption;
    switch (TypeDSTU()) {
    case 0:
        caption = Caption("Коэффициент стоимости согласно письма Минрегиона\r№ 7/15-6306 от 19.04.2013 = ",
                          "Коефіцієнт вартості згідно листа Минрегиона\r№ 7/15-6306 от 19.04.2013 = ");
        break;
    case 5:
        caption = Caption("Коэффициент стоимости при разработке проектной документации, которая предусматривает "
                          "разделение объекта строительства по очередям (пусковым комплексам),\rп.7.2, п.2.10 КНУ "
                          "Руководство по определению стоимости ПИР (приказ №281) = ",
                          "Коефіцієнт вартості при розробці проєктної документації, яка передбачає поділ об'єкта "
                          "будівництва за чергами (пусковими комплексами),\rп.7.2, п.2.10 КНУ Настанова з визначення "
                          "вартості ПВР (наказ №281) = ");
        break;
    default:
        caption = Caption("Коэффициент стоимости при разработке проектной документации, которая предусматривает "
                          "разделение объекта строительства по очередям (пусковым комплексам),\rп.7.2 и п.5.4.2 ДСТУ "
                          "Б Д.1.1-7:2013 = ",
                          "Коефіцієнт вартості при розробці проєктної документації, яка передбачає поділ об'єкта "
                          "будівництва за чергами (пусковими комплексами),\rп. 7.2 і п. 5.4.2 ДСТУ Б Д. 1.1-7:2013 = ");
        break;
    }
    return GetPrintSmetZero() ? caption : caption + ExpKoef(exp->Koeff08);
}

QString TClassPrintExp::KoeffPovtorValueStr()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    return exp && exp->KoeffPovtor != 1 ? QStringLiteral(" * ") + ExpKoef(exp->KoeffPovtor) : QString();
}

// Follows the same rules as Koef08Str: no line for a coefficient of 1, and a caption without its
// number in a zero print.
QString TClassPrintExp::KoeffPovtorStr()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp || exp->KoeffPovtor == 1)
        return QString();
    const QString caption = Caption("Повторная экспертиза = ", "Повторна експертиза = ");
    return GetPrintSmetZero() ? caption : caption + ExpKoef(exp->KoeffPovtor);
}

// Builds a block of lines separated by carriage returns: the caption, the stage with its
// coefficient, then one line for each extra coefficient in use. With Val 0.9, KoeffPovtor 1 and
// Koeff08 0.8 the stage line ends in " = 0.90", no repeat line appears, and the Koef08Str text
// closes the block.
QString TClassPrintExp::KoefStadiiFullStr()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp)
        return QString();
    QString text = KoefStadiiStr() + QLatin1Char('\r') + TypeCalcStr();
    if (!GetPrintSmetZero())
        text += QStringLiteral(" = ") + ExpKoef(exp->Val);
    for (const QString &line : {KoeffPovtorStr(), Koef08Str()})
        if (!line.isEmpty())
            text += QLatin1Char('\r') + line;
    return text;
}

QString TClassPrintExp::GetKoefListName()
{
    if (!FSmDoc || !FSmDoc->Koeff)
        return QString();
    const TCollKoefficent &k = *FSmDoc->Koeff;
    // Full names need print options that ask for them; without options the flag is false.
    const bool full = FPrintOpt && FPrintOpt->IsPrintKoefsFullNames;
    return k.GetListKoef(k.vzColl, FLang, true, false, full, false, 0, false, KoeffListOwnerKind);
}

// Returns the coefficients as a multiplication tail that CostText appends to its numeric line. An
// empty result also tells CostText to leave out the coefficient list. The labour text is required
// by the call but not used here.
QString TClassPrintExp::GetKoefRashetName()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp || !exp->Koeff)
        return QString();
    QString labour;
    return exp->Koeff->GetListMult(labour, QString());
}

// Prints get_SummaBezNds. The document's similarly named GetSummaBezKoeff is what GetCostName and
// CostNameAdd print.
QString TClassPrintExp::SummaBezKoeff()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    return exp ? FormatFloat(GetfmtPrn(), GetThousMult() * exp->get_SummaBezNds()) : QString();
}

QString TClassPrintExp::GetCostName()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp || GetPrintSmetZero())
        return QString();
    // The amount belongs to calculation 0, whatever an earlier getter has left selected.
    Select(0);
    return FormatFloat(GetfmtPrn(), GetThousMult() * exp->GetSummaBezKoeff());
}

QString TClassPrintExp::CostNameAdd()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp || GetPrintSmetZero())
        return QString();
    Select(1);
    // The amount is formatted while calculation 1 is still selected. Switching back to 0 any
    // earlier would print the wrong calculation; the switch afterwards lets getters without their
    // own selection read calculation 0.
    const QString text = FormatFloat(GetfmtPrn(), GetThousMult() * exp->GetSummaBezKoeff());
    Select(0);
    return text;
}

// Takes the total from the document's field as it stands and starts no calculation or selection
// here. IndexAllValue shows the same field as the first factor of its product.
QString TClassPrintExp::CostItog()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp || GetPrintSmetZero())
        return QString();
    return FormatFloat(GetfmtPrn(), GetThousMult() * exp->FSummaBezKoeff);
}

// CostText describes the selected calculation, so this getter and RaschetCostAdd differ only in
// what they select before calling it.
QString TClassPrintExp::GetRaschetCost()
{
    if (!Expertiza())
        return QString();
    Select(0);
    return CostText();
}

QString TClassPrintExp::RaschetCostAdd()
{
    if (!Expertiza())
        return QString();
    Select(1);
    return CostText();
}

// Lays out the whole calculation as lines joined by carriage returns. Editions 0 and 1 show the
// initial data, the limits and one formula, then return early. Later editions show the limits, a
// formula for the percentage, a formula for the cost and the coefficients behind them. The caller
// has to select the calculation beforehand.
QString TClassPrintExp::CostText()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp)
        return QString();
    const TRaschetExpertiza &calc = exp->RaschetExpertiza();
    const QString heading = Caption("Расчет стоимости экспертизы :", "Розрахунок вартості експертизи:");
    QStringList lines;
    if (TypeDSTU() <= 1) {
        // The figures stay in a zero print: they are the initial data.
        lines << CostSMRStr() + exp->get_SummaSMR();
        lines << CostOborydStr() + exp->get_Oborud();
        lines << CostSMRTotalStr();
        lines << exp->CostSmrTotalRashet() + QLatin1Char('=') + exp->get_CostSmrTotal();
        lines << BoundarySMRStr() + calc.BoundaryStr;
        lines << BoundaryExpertizaStr() + calc.ValueStr;
        // An empty RaschetK means there is no interpolation to show, so the heading and both
        // formula lines are left out together.
        if (!calc.RaschetK.isEmpty()) {
            lines << heading;
            lines << RaschetFormula();
            lines << QStringLiteral(" (") + calc.RaschetK + QStringLiteral(")") + QStringLiteral(" * ") +
                         ExpKoef(exp->Val) + Koef08ValueStr() + KoeffPovtorValueStr();
        }
        return lines.join(QLatin1Char('\r'));
    }
    // In a zero print of the later editions the captions remain and the figures and formulas go.
    const bool zero = GetPrintSmetZero();
    lines << BoundarySMRStr() + (zero ? QString() : calc.BoundaryStr);
    lines << BoundaryExpertizaStr() + (zero ? QString() : calc.ValueStr);
    // Fetched once because it decides three things below: the symbols in the formula, the tail of
    // the numeric line and whether the coefficient list is printed.
    const QString koefMult = GetKoefRashetName();
    if (!calc.RaschetK.isEmpty()) {
        lines << SmetaRashetStr();
        if (!zero) {
            lines << RaschetFormula();
            // Numeric counterpart of the percentage formula. GetProcent supplies the result after
            // the equals sign, and the cost line further down uses the same percentage.
            lines << QStringLiteral(" (") + calc.RaschetK + QStringLiteral(") =") + exp->GetProcent() + exp->getMaxSumm();
        }
        lines << heading;
        if (!zero) {
            // The cost is the base times the percentage times the stage coefficient: a base of
            // 2000, 1.5 percent and КС 0.9 give 2000 * 0.015 * 0.9 = 27. КП and КО are added under
            // the same conditions, and in the same order, as KoeffPovtorValueStr and
            // Koef08ValueStr supply their numbers below. Keep the two lines in step, or symbols
            // and figures no longer match.
            QString formula = QStringLiteral("РБ * (ПРОЦ / 100) * КС");
            if (exp->KoeffPovtor != 1)
                formula += QStringLiteral(" * КП");
            if (exp->Koeff08 != 1)
                formula += QStringLiteral(" * КО");
            if (!koefMult.isEmpty() && exp->Koeff) {
                QString labour;
                formula += exp->Koeff->GetFormulaKoefs(labour, QString());
            }
            lines << formula;
            lines << exp->get_CostSmrTotal() + QStringLiteral(" * ( ") + exp->GetProcent() +
                         QStringLiteral(" / 100) * ") + FormatFloat(GetRoundString(2, false), exp->Val) +
                         KoeffPovtorValueStr() + Koef08ValueStr() + koefMult + exp->getMinSumm();
        }
    }
    // Stands outside the RaschetK test, so the stage and its coefficients are printed even when
    // there is no interpolation to show.
    lines << KoefStadiiFullStr();
    if (!koefMult.isEmpty()) {
        lines << GetKoefStr();
        lines << GetKoefListName();
    }
    return lines.join(QLatin1Char('\r'));
}

// Lists the initial data and the calculation base, one item per line. The captions stay in a zero
// print, in every edition, and the figures are blanked.
QString TClassPrintExp::IsxodnieDannie()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp)
        return QString();
    const bool zero = GetPrintSmetZero();
    // Blanks a figure in a zero print. The argument is evaluated before the test, so the
    // document's getters run in either case.
    const auto value = [zero](const QString &text) { return zero ? QString() : text; };
    const QString general =
        TypeDSTU() <= 1 ? Caption("Общая стоимость строительства, тыс. грн. = ", "Загальна вартість будівництва, тис. грн. = ")
                        : Caption("Общая стоимость по итогу глав 1-9 ССР (графа 7), тыс. грн. = ",
                                  "Загальна вартість за підсумком глав 1-9 ЗКР (графа 7) , тис. грн. = ");
    QStringList lines;
    lines << CostSMRStr() + value(exp->get_SummaSMR());
    lines << CostOborydStr() + value(exp->get_Oborud());
    lines << general + value(exp->GetSummaSMRGeneral());
    lines << GetLangString(FLang, QStringLiteral("Процент стоимости оборудования в общей стоимости, % = "),
                           QStringLiteral("Відсоток вартості устаткування у загальній вартості, % = ")) +
                 value(exp->RaschetOborudStr);
    lines << ProcentOborudStr() + value(exp->GetProcentOborud());
    lines << CostSMRTotalStr();
    // This line is a bare formula without a caption, so in a zero print it is dropped entirely
    // instead of being blanked.
    if (!zero)
        lines << exp->CostSmrTotalRashet();
    lines << Caption("Итого расчетной базы, тыс. грн. = ", "Разом розрахункової бази, тис. грн. = ") +
                 value(exp->get_CostSmrTotal());
    return lines.join(QLatin1Char('\r'));
}

// Answers yes or no as text: "*" for table 5, empty for any other table or without a document.
QString TClassPrintExp::IsAddRashetPrint()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    return exp && exp->FNumberTable == 5 ? QStringLiteral("*") : QString();
}

QString TClassPrintExp::GetDopZatratName()
{
    // Record 1 is renamed to the contract price total, but only when a contract price is printed
    // and the record exists. All other cases keep the name from the base class.
    if (FDopZatratRecNo == 1 && FDogCena && CurDopZatrat())
        return FLang == 0 ? QStringLiteral("Всего по договорной цене") : QStringLiteral("Всього за договірною ціною");
    return TClassPrintFR::GetDopZatratName();
}

QString TClassPrintExp::GetRaschRashet()
{
    const TDopZatrati *line = CurRasch();
    // Only a line that is both calculated and marked for printing shows its formula; a zero print
    // shows none. The "#" marks inside the stored formula are stripped before printing.
    if (!line || GetPrintSmetZero() || !line->IsCalc || !line->IsPrint)
        return QString();
    return ExpNoHash(line->FormulaDig);
}

// --- The cost-change index.

QString TClassPrintExp::IndxName()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    return exp ? TReportIndexTexts::IndxName(*exp, FLang) : QString();
}

QString TClassPrintExp::IndxRashet()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    return exp ? TReportIndexTexts::IndxRashet(*exp) : QString();
}

QString TClassPrintExp::IndxVarList()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    return exp ? TReportIndexTexts::IndxVarList(*exp, FLang) : QString();
}

QString TClassPrintExp::IsIndexPrint()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    return exp ? TReportIndexTexts::IsIndexPrint(*exp, TypeDSTU()) : QString();
}

// Prints the index itself through FloatToStr, without the two-decimal format that the other
// coefficients get from ExpKoef.
QString TClassPrintExp::IndxValue()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    return exp && !GetPrintSmetZero() ? FloatToStr(exp->IndexKoef) : QString();
}

QString TClassPrintExp::IndexAllValue()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp)
        return QString();
    // Shows the product without working it out: a total of 1000 and an index of 1.1 appear as two
    // factors around " * ". IndexAllSum prints the resulting amount as the document supplies it,
    // with the same number format.
    return FormatFloat(GetRoundString(FDigCount, true), exp->FSummaBezKoeff) + QStringLiteral(" * ") +
           FloatToStr(exp->IndexKoef);
}

QString TClassPrintExp::IndexAllSum()
{
    TSmetaDocumentExpertiza *exp = Expertiza();
    if (!exp || GetPrintSmetZero())
        return QString();
    return FormatFloat(GetRoundString(FDigCount, true), exp->GetSummaBezNDSWithKoeffDC());
}

// --- Published names.

const TPublishedTable &TClassPrintExp::ClassPrintExpTable()
{
    using C = TClassPrintExp;
    // Built once, on the first call, and shared by all objects of the class. It is given the base
    // class's table to start from and adds the names introduced here.
    static const TPublishedTable table = [] {
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        // A new getter can be reached by name only after it is entered here. The pointer type
        // admits non-const methods without arguments that return QString. The name is a separate
        // string, so renaming a method does not change what the report asks for.
        const struct {
            const char *Name;
            QString (C::*Get)();
        } names[] = {
            {"DogStr", &C::DogStr},
            {"DogNum", &C::DogNum},
            {"FromStr", &C::FromStr},
            {"DogDate", &C::DogDate},
            {"ExpertizaWorkStr", &C::ExpertizaWorkStr},
            {"IspStr", &C::IspStr},
            {"DBNStr", &C::DBNStr},
            {"SmetaSostavStr", &C::SmetaSostavStr},
            {"CostSMRStr", &C::CostSMRStr},
            {"CostOborydStr", &C::CostOborydStr},
            {"ProcentOborudStr", &C::ProcentOborudStr},
            {"CostSmetaStr", &C::CostSmetaStr},
            {"CostSmetaStrAdd", &C::CostSmetaStrAdd},
            {"CostSMRTotalStr", &C::CostSMRTotalStr},
            {"BoundarySMRStr", &C::BoundarySMRStr},
            {"BoundaryExpertizaStr", &C::BoundaryExpertizaStr},
            {"SmetaRashetStr", &C::SmetaRashetStr},
            {"PoprKoefStr", &C::PoprKoefStr},
            {"TypeCalcStr", &C::TypeCalcStr},
            {"KoefStadiiStr", &C::KoefStadiiStr},
            {"Koef08Str", &C::Koef08Str},
            {"Koef08ValueStr", &C::Koef08ValueStr},
            {"KoeffPovtorStr", &C::KoeffPovtorStr},
            {"KoeffPovtorValueStr", &C::KoeffPovtorValueStr},
            {"KoefKindStr", &C::KoefKindStr},
            {"PrimStr", &C::PrimStr},
            {"Prim", &C::Prim},
            {"AllSmetaStr", &C::AllSmetaStr},
            {"RaschetFormula", &C::RaschetFormula},
            {"SummaBezKoeff", &C::SummaBezKoeff},
            {"KoefStadiiFullStr", &C::KoefStadiiFullStr},
            {"IndxName", &C::IndxName},
            {"IndxValue", &C::IndxValue},
            {"IndxRashet", &C::IndxRashet},
            {"IndexAllName", &C::IndexAllName},
            {"IndexAllValue", &C::IndexAllValue},
            {"IndexAllSum", &C::IndexAllSum},
            {"IndxObosnov", &C::IndxObosnov},
            {"IndxVarList", &C::IndxVarList},
            {"IsIndexPrint", &C::IsIndexPrint},
            {"IsAddRashetPrint", &C::IsAddRashetPrint},
            {"RaschetCostAdd", &C::RaschetCostAdd},
            {"CostNameAdd", &C::CostNameAdd},
            {"CostItog", &C::CostItog},
            {"IsxodnieDannie", &C::IsxodnieDannie},
        };
        for (const auto &n : names)
            t.Str(n.Name, n.Get);
        return t;
    }();
    return table;
}

// Hands out this class's table, so lookups through the base class also find the names added above.
const TPublishedTable &TClassPrintExp::Published() const { return ClassPrintExpTable(); }
