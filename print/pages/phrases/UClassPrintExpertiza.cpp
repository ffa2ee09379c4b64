/*
 * Supplies the texts for printing the calculation of the state expertise cost, in Russian or
 * Ukrainian. CreateClassPrintExpertiza picks the plain calculation or its contract price variant
 * from the document's print options. The language is taken from the project once, in the
 * constructor, and Phrase then chooses between the two wordings. For another language Phrase gives
 * an empty string, so methods that add numbers or names to a phrase test for that first. The
 * remaining values are read from the calculation document at the time of each call.
 */
#include "UClassPrintExpertiza.h"

#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaExpertiza.h"
#include "Util.h"

namespace {

// The printed-document kind of the expertise calculation.
constexpr int ExpertizaPrintKind = 8;

// The coefficient of the ministry letter as printed.
QString Koef08Text(double value) { return FormatFloat(QStringLiteral("0.00"), value); }

} // namespace

// Without a project the language falls back to 0, Russian. A later change of the project's LangPrn
// does not reach this object. The methods use Smeta without a null test, so it must be set and
// must outlive the object.
TClassPrintExpertiza::TClassPrintExpertiza(TCollSmetaDocument *proj, TSmetaDocumentExpertiza *smeta,
                                           const QString &delimiter)
    : Lang(proj ? uint8_t(proj->LangPrn) : 0), Proj(proj), Smeta(smeta), Delimiter(delimiter)
{
}

// The one place where the language code is interpreted: 0 is Russian, 1 is Ukrainian.
QString TClassPrintExpertiza::Phrase(const QString &ru, const QString &ua) const
{
    switch (Lang) {
    case 0: return ru;
    case 1: return ua;
    default: return QString();
    }
}

QString TClassPrintExpertiza::NameSmeta() const
{
    // Tested before arg(), because Qt logs a warning when arg() finds no %1 in the empty string
    // that another language gives.
    if (!KnownLang())
        return QString();
    return Phrase(QStringLiteral("Расчет стоимости государственной экспертизы № %1"),
                  QStringLiteral("Розрахунок вартості державної експертизи № %1"))
        .arg(Smeta->Num);
}

QString TClassPrintExpertiza::AllSmetaStr() const
{
    return Phrase(QStringLiteral("Всего по смете: "), QStringLiteral("Всього по кошторису: "));
}

// Е1 and Е2 are the symbols used in RaschetFormula, so the label and the formula have to be
// changed together.
QString TClassPrintExpertiza::BoundaryExpertizaStr() const
{
    return Phrase(QStringLiteral("Граничные значения стоимости экспертизы (Е1-Е2): "),
                  QStringLiteral("Граничні значення вартості експертизи (Е1-Е2): "));
}

// П1 and П2 also stand in RaschetFormula and must stay the same there.
QString TClassPrintExpertiza::BoundarySMRStr() const
{
    return Phrase(QStringLiteral("Граничные значения сметной стоимости (П1-П2): "),
                  QStringLiteral("Граничні значення кошторисної вартості (П1-П2): "));
}

QString TClassPrintExpertiza::CostOborydStr() const
{
    return Phrase(QStringLiteral("Стоимость оборудования, тыс. грн.(О) = "),
                  QStringLiteral("Вартість устаткування, тис. грн.(У) = "));
}

QString TClassPrintExpertiza::CostSmetaStr() const
{
    return Phrase(QStringLiteral("Стоимость экспертизы "), QStringLiteral("Вартість експертизи "));
}

QString TClassPrintExpertiza::CostSMRStr() const
{
    return Phrase(QStringLiteral("Стоимость СМР, тыс. грн. (СМР) = "), QStringLiteral("Вартість БМР, тис. грн. (БМР) = "));
}

// The Ukrainian abbreviation КВ is the one that RaschetFormula prints for this total.
QString TClassPrintExpertiza::CostSMRTotalStr() const
{
    return Phrase(QStringLiteral("Общая сметная стоимость (СС): "), QStringLiteral("Загальна кошторисна вартість (КВ): "));
}

QString TClassPrintExpertiza::DogStr() const
{
    return Phrase(QStringLiteral("Согласно заключенному Договору: "), QStringLiteral("Відповідно до укладеного Договору: "));
}

QString TClassPrintExpertiza::ExpertizaWorkStr() const
{
    return Phrase(QStringLiteral(" На выполнение экспертизы проекта строительства "),
                  QStringLiteral(" На виконання експертизи проекту будівництва "));
}

QString TClassPrintExpertiza::FromStr() const { return Phrase(QStringLiteral(" от "), QStringLiteral(" від ")); }

QString TClassPrintExpertiza::IspStr() const
{
    return Phrase(QStringLiteral(" Исполнитель экспертизы проекта "),
                  QStringLiteral(" Виконавець експертизи проекту будівництва "));
}

QString TClassPrintExpertiza::KoefStadiiStr() const
{
    return Phrase(QStringLiteral("Коэффициент стадии проектирования: "), QStringLiteral("Коефіцієнт стадії проектування:"));
}

QString TClassPrintExpertiza::KoefStr() const
{
    return Phrase(QStringLiteral("Коэффициенты "), QStringLiteral("Коефіцієнти "));
}

QString TClassPrintExpertiza::PrimStr() const { return Phrase(QStringLiteral("Примечание:"), QStringLiteral("Примітка:")); }

// This is only text for the printout; nothing is calculated from it, so changing it does not alter
// any sum.
QString TClassPrintExpertiza::RaschetFormula() const
{
    // The Russian formula writes the total cost "CC" in Latin letters.
    return Phrase(QStringLiteral("(((Е1+(CC-П1)*(Е2-Е1)/(П2-П1))^3)*П1) * КС"),
                  QStringLiteral("(((Е1+(КВ-П1)*(Е2-Е1)/(П2-П1))^3)*П1) * КС"));
}

QString TClassPrintExpertiza::SmetaRashetStr() const
{
    return Phrase(QStringLiteral("Расчет показателя:"), QStringLiteral("Розрахунок показника:"));
}

// The number sign is the same in both languages and is put in front even when NameZakaz is empty.
QString TClassPrintExpertiza::DogNum() const { return QStringLiteral("№ ") + Smeta->NameZakaz; }

QString TClassPrintExpertiza::DogDate() const { return Smeta->WDate; }

QString TClassPrintExpertiza::NamePodryad() const { return Smeta->NamePodryad; }

// The document's own name stands in when no construction name is given.
QString TClassPrintExpertiza::ProjectName() const
{
    return Smeta->NameStrojka.isEmpty() ? Smeta->Name : Smeta->NameStrojka;
}

QString TClassPrintExpertiza::SmetaSostavStr() const
{
    // Without this test another language would print the name of the expertise type alone, with no
    // phrase before it.
    if (!KnownLang())
        return QString();
    return Phrase(QStringLiteral(" Составлен расчет стоимости проведения экспертизы "),
                  QStringLiteral(" Складено розрахунок вартості проведення експертизи ")) +
           Smeta->getExpertizaTypeName(Smeta->RaschetExpertiza().NumberTable);
}

// A TypeCalc outside 0 to 3 prints nothing, just as an unknown language does.
QString TClassPrintExpertiza::TypeCalcStr() const
{
    switch (Smeta->TypeCalc) {
    case 0: return Phrase(QStringLiteral("ТЭО и эскизный проект "), QStringLiteral("ТЕО і ескізний проект "));
    case 1: return Phrase(QStringLiteral("Рабочий проект "), QStringLiteral("Робочий проект "));
    case 2: return Phrase(QStringLiteral("Повторная экспертиза"), QStringLiteral("Повторна експертиза"));
    case 3: return Phrase(QStringLiteral("Проект"), QStringLiteral("Проєкт"));
    default: return QString();
    }
}

QString TClassPrintExpertiza::Koef08Str() const
{
    // A coefficient of exactly 1 does not change a product, so the line about the letter is left
    // out. The language test keeps the delimiter and the letter's number from being printed
    // without their phrase.
    if (Smeta->Koeff08 == 1 || !KnownLang())
        return QString();
    return Phrase(QStringLiteral("Коэффициент стоимости согласно письма Минрегиона"),
                  QStringLiteral("Коефіцієнт вартості згідно листа Минрегіона")) +
           Delimiter + QStringLiteral("№ 7/15-6306 от 19.04.2013 = ") + Koef08Text(Smeta->Koeff08);
}

// Gives the factor as the tail of a printed product, for example " * 0.90" for 0.9 with a point as
// separator. It holds no words, so unlike Koef08Str it does not depend on the language.
QString TClassPrintExpertiza::Koef08ValueStr() const
{
    if (Smeta->Koeff08 == 1)
        return QString();
    return QStringLiteral(" * ") + Koef08Text(Smeta->Koeff08);
}

// Names the standard the calculation is based on. The project's method decides; the document's own
// is asked only when there is no project, which cannot happen for objects made by
// CreateClassPrintExpertiza.
QString TClassPrintExpertiza::DBNStr() const
{
    const int method = Proj ? Proj->FTypeSmeta : Smeta->GetTypeDSTU();
    switch (method) {
    case 0: {
        // The Russian continuations write the "c" after "и" as a Latin letter.
        const QString basis = Phrase(
            QStringLiteral("На основании ДБН Д.1.1-7-2000 \"Правила определения стоимости проектно-изыскательских "
                           "работ для строительства, осуществляемого на территории Украины\" (приказ Госстроя "
                           "Украины от 14 декабря 2000 г. № 283) "),
            QStringLiteral(" На підставі ДБН Д.1.1-7-2000 \"Правила визначення вартості проектно-вишукувальних робіт "
                           "для будівництва, що здійснюється на території України\" (наказ Держбуду України від 14 "
                           "грудня 2000р. № 283) "));
        // An empty basis means another language, and then neither ending may be added.
        if (basis.isEmpty())
            return QString();
        // Table 6 refers to the ministry's letter; other tables refer to the amendment whose
        // number and date the document supplies.
        if (Smeta->FNumberTable == 6)
            return basis + Phrase(QStringLiteral("и c учетом письма Минрегиона №7/15-6306 от 19.04.2013"),
                                  QStringLiteral("та з урахуванням листа Мінрегиону №7/15-6306 от 19.04.2013 "));
        // The arg() calls apply to this ending only, not to the basis in front of it. Each call
        // fills the lowest marker left, so the number must come before the date.
        return basis + Phrase(QStringLiteral("и c учетом Изменения № %1 от %2, которые определяют порядок расчета "
                                             "стоимости экспертизы "),
                              QStringLiteral(" та з урахуванням Зміни № %1 від %2, які визначають порядок "
                                             "розрахунку вартості експертизи "))
                           .arg(Smeta->getZminaNumber())
                           .arg(Smeta->getZminaDate());
    }
    // Methods 1, 2 and 3 share one standard and one text.
    case 1:
    case 2:
    case 3:
        return Phrase(
            QStringLiteral("На основании ДСТУ Б Д.1.1-7:2013 \"Правила определения стоимости проектно-изыскательских "
                           "работ и экспертизы проектной документации на строительство\" (приказ Минрегиона Украины "
                           "от 08 августа 2013 г. №374) "),
            QStringLiteral("На підставі ДСТУ Б Д.1.1-7:2013 \"Правила визначення вартості проектно-вишукувальних "
                           "робіт та експертизи проектної документації на будівництво\" (наказ Мінрегіону України від "
                           "08 серпня 2013 р. № 374) "));
    default: return QString();
    }
}

// ---------------------------------------------------------------------------

QString TClassDogPriceExpertiza::NameSmeta() const
{
    // The contract price variant needs the same test as the base class, since its title also takes
    // the number through arg().
    if (!KnownLang())
        return QString();
    return Phrase(QStringLiteral("Договорная цена № %1 "), QStringLiteral("Договірна ціна № %1 ")).arg(Smeta->Num);
}

// Names the total after the contract price, where the base class speaks of the estimate.
QString TClassDogPriceExpertiza::AllSmetaStr() const
{
    return Phrase(QStringLiteral("Всего по договорной цене: "), QStringLiteral("Разом за договірною ціною: "));
}

// ---------------------------------------------------------------------------

std::unique_ptr<TClassPrintExpertiza> CreateClassPrintExpertiza(TCollSmetaDocument *proj, TSmetaDocument *smeta,
                                                                const QString &delimiter)
{
    // The cast gives null both for a null document and for one of another type, so the test below
    // covers both.
    auto *expertiza = dynamic_cast<TSmetaDocumentExpertiza *>(smeta);
    if (!proj || !expertiza)
        return nullptr;
    // Print options may be absent, or may have no entry for this kind; either way the plain
    // calculation is printed.
    const TPrintDoc *opt = expertiza->PrintOpt ? expertiza->PrintOpt->Item(ExpertizaPrintKind) : nullptr;
    // Only the flag in the entry for this printed-document kind selects the contract price
    // wording.
    if (opt && opt->IsDogovorPrice)
        return std::make_unique<TClassDogPriceExpertiza>(proj, expertiza, delimiter);
    return std::make_unique<TClassPrintExpertiza>(proj, expertiza, delimiter);
}
