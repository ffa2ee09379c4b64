/*
 * Prices the expertise of a construction project from its construction cost and a share of its
 * equipment cost. The pricing method (GetTypeDSTU) decides the route: methods 0 and 1 interpolate
 * a price in a table, methods 2 to 5 interpolate a percentage and keep the result between a lower
 * and an upper bound. Calc drives the work through CalcSummaSmt, and the texts of the formula, the
 * bounds and the error are left in the calculators and members for printing. Table numbers depend
 * on the method, so the name lists, the table lookup and the stored number have to agree.
 */
#include "UClassSmetaExpertiza.h"
#include "UDocumentKeys.h"

#include "Calculator.h"
#include "ConstVarSMRU.h"
#include "UClassAct.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassNalog.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassTypeAndConst.h"
#include "UtilSaveStream.h"
#include "Util.h"
#include "Translation.h"

#include <QDate>

#include <algorithm>

namespace {

constexpr int PrintKindExpertiza = 8;
// LoadFromStream raises older records to this number; a new step there goes together with a higher
// value here.
constexpr int32_t ExpertizaDocVer = 4;
const QString PodryadOrgIdKey = QStringLiteral("PodryadOrgId");
// GetPropByNum appends this mark and SetOwnPropByNum removes it by exact match, so both have to
// use this constant, spaces included.
const QString RepeatedText = QStringLiteral(" (повторная экспертиза) ");

// Handed to the common base class by the constructor. Each pair is Russian first, Ukrainian
// second; the first Ukrainian text is written again in LoadFromStream for older records.
const TKoefChangeCostTexts ExpertizaTexts = {
    {QStringLiteral("Коэффициент увеличения стоимости экспертизы"),
     QStringLiteral("Kоефіцієнт збільшення вартості експертизи")},
    {QStringLiteral("Удельный вес заработной платы в структуре стоимости работ проектной организации"),
     QStringLiteral("Питома вага заробітної плати в структурі вартості робіт проектної організації")},
    {QStringLiteral("Уровень среднемесячной заработной платы, предусмотренный в исходных данных заказчика на "
                    "разработку проектной документации для разряда сложности работ в строительстве 3,8, грн."),
     QStringLiteral("Рівень середньомісячної заробітної плати, передбачений у вихідних даних замовника на розробку "
                    "проектної документації для розряду складності робіт у будівництві 3,8, грн.")},
    {QStringLiteral("Индекс изменения стоимости строительных работ, определенный за период с даты утверждения "
                    "Порядка по дату определения стоимости расчетной базы"),
     QStringLiteral("Індекс зміни вартості будівельних робіт, визначений за період з дати затвердження прийняття "
                    "Порядку по дату визначення вартості розрахункової бази")},
    {QStringLiteral("Индекс изменения стоимости оборудования, определенный за период с даты утверждения Порядка по "
                    "дату определения стоимости расчетной базы"),
     QStringLiteral("Індекс зміни вартості устаткування, визначений за період з дати затвердження прийняття "
                    "Порядку по дату визначення вартості розрахункової бази")},
};

// --- Vocabulary (Russian, Ukrainian).
const QString ExpertizaTypeRaschet[3][2] = {
    {QStringLiteral("Для ТЭО и эскизных проектов"), QStringLiteral("Для ТЕО і ескізних проектів")},
    {QStringLiteral("Для рабочих проектов"), QStringLiteral("Для робочих проектів")},
    {QStringLiteral("Для проектов"), QStringLiteral("Для проектів")},
};

// The phrases stand before the arrays because those join them at program start, and objects within
// one source file are initialised from top to bottom. Moved below, they would still be empty when
// used.
const QString StrengthRu = QStringLiteral("вопросов прочности, надежности и долговечности зданий и сооружений");
const QString StrengthUa = QStringLiteral("питань міцності, надійності та довговічності будівель і споруд");
const QString EstimateRu = QStringLiteral("сметной части проекта строительства");
const QString EstimateUa = QStringLiteral("кошторисної частини проєкту будівництва");
const QString AllRu = QStringLiteral("по всем направлениям");
const QString AllUa = QStringLiteral("за всіма напрямами");

// Indexes 0 to 2 are the three kinds of expertise and 3 is the estimate part of capital repairs.
// getExpertizaTypeName folds the seven tables of method 0 onto these four entries.
const QString ExpertizaTypeRU[4] = {
    EstimateRu, StrengthRu + QStringLiteral(", безопасности"), AllRu,
    QStringLiteral("сметной части проекта капитального ремонта объектов непроизводственного назначения")};
const QString ExpertizaTypeUA[4] = {
    EstimateUa, StrengthUa + QStringLiteral(", безпеки"), AllUa,
    QStringLiteral("кошторисної частини проєкту капітального ремонту об'єктів невиробничого призначення")};
// Indexed directly by the table number, 0 to 4, as is the list for the letter below; the order of
// the entries therefore follows the order of the table names.
const QString ExpertizaTypeDSTUIzm1RU[5] = {
    AllRu + QStringLiteral(" (категория сложности III)"), AllRu + QStringLiteral(" (категория сложности IV)"),
    AllRu + QStringLiteral(" (категория сложности V)"), StrengthRu, EstimateRu};
const QString ExpertizaTypeDSTUIzm1UA[5] = {
    AllUa + QStringLiteral(" (категорія складності III)"), AllUa + QStringLiteral(" (категорія складності IV)"),
    AllUa + QStringLiteral(" (категорія складності V)"), StrengthUa, EstimateUa};
const QString ExpertizaTypeDSTUIzm2RUWith_7_15_6135[5] = {
    AllRu + QStringLiteral(" (категория сложности III)"), AllRu + QStringLiteral(" (класс последствий СС2)"),
    AllRu + QStringLiteral(" (класс последствий СС3)"), StrengthRu + QStringLiteral(" (класс последствий СС1)"),
    EstimateRu + QStringLiteral(" (класс последствий СС1)")};
const QString ExpertizaTypeDSTUIzm2UAWith_7_15_6135[5] = {
    AllUa + QStringLiteral(" (категорія складності III)"), AllUa + QStringLiteral(" (клас наслідків СС2)"),
    AllUa + QStringLiteral(" (клас наслідків СС3)"), StrengthUa + QStringLiteral(" (клас наслідків СС1)"),
    EstimateUa + QStringLiteral(" (клас наслідків СС1)")};
// Used by methods 4 and 5, whose tables count from 1, so table 1 is entry 0.
const QString ExpertizaTypeDSTUIzm3RU[4] = {
    AllRu + QStringLiteral(" (класс последствий СС2)"), AllRu + QStringLiteral(" (класс последствий СС3)"),
    StrengthRu + QStringLiteral(" (класс последствий СС1)"), EstimateRu + QStringLiteral(" (класс последствий СС1)")};
const QString ExpertizaTypeDSTUIzm3UA[4] = {
    AllUa + QStringLiteral(" (клас наслідків СС2)"), AllUa + QStringLiteral(" (клас наслідків СС3)"),
    StrengthUa + QStringLiteral(" (клас наслідків СС1)"), EstimateUa + QStringLiteral(" (клас наслідків СС1)")};

// Table names: language, then table.
const QStringList ExpertizaTablesName[2] = {
    {QStringLiteral("Изменение №7 к ДБН Д.1.1-7-2000 от 01.06.2011 - Сметная часть проекта строительства"),
     QStringLiteral("Изменение №7 к ДБН Д.1.1-7-2000 от 01.06.2011 - Вопросы прочности, надежности и "
                    "долговечности"),
     QStringLiteral("Изменение №7 к ДБН Д.1.1-7-2000 от 01.06.2011 - По всем направлениям"),
     QStringLiteral("Изменение №8 к ДБН Д.1.1-7-2000 от 01.07.2012 - Сметная часть проекта строительства"),
     QStringLiteral("Изменение №8 к ДБН Д.1.1-7-2000 от 01.07.2012 - Вопросы прочности, надежности и "
                    "долговечности"),
     QStringLiteral("Изменение №8 к ДБН Д.1.1-7-2000 от 01.07.2012 - По всем направлениям"),
     QStringLiteral("Письмо Минрегиона №7/15-6306 от 19.04.2013 - Сметная часть проекта капитального ремонта "
                    "объектов социальной сферы")},
    {QStringLiteral("Зміна №7 до ДБН Д.1.1-7-2000 від 01.06.2011 - Кошторисна частина проєкту будівництва"),
     QStringLiteral("Зміна №7 до ДБН Д.1.1-7-2000 від 01.06.2011 - Питання міцності, надійності та довговічності"),
     QStringLiteral("Зміна №7 до ДБН Д.1.1-7-2000 від 01.06.2011 - За всіма напрямами"),
     QStringLiteral("Зміна №8 до ДБН Д.1.1-7-2000 від 01.07.2012 - Кошторисна частина проєкту будівництва"),
     QStringLiteral("Зміна №8 до ДБН Д.1.1-7-2000 від 01.07.2012 - Питання міцності, надійності та довговічності"),
     QStringLiteral("Зміна №8 до ДБН Д.1.1-7-2000 від 01.07.2012 - За всіма напрямами"),
     QStringLiteral("Лист Мінрегіону №7/15-6306 від 19.04.2013 - Кошторисна частина проєкту капітального ремонту "
                    "об'єктів соціальної сфери")},
};
const QStringList ExpertizaTablesNameDSTU[2] = {
    {QStringLiteral("ДСТУ Б Д.1.1-7:2013 - Сметная часть проекта строительства"),
     QStringLiteral("ДСТУ Б Д.1.1-7:2013 - Вопросы прочности, надежности и долговечности"),
     QStringLiteral("ДСТУ Б Д.1.1-7:2013 - По всем направлениям"),
     QStringLiteral("ДСТУ Б Д.1.1-7:2013 - Сметная часть проекта капитального ремонта")},
    {QStringLiteral("ДСТУ Б Д.1.1-7:2013 - Кошторисна частина проєкту будівництва"),
     QStringLiteral("ДСТУ Б Д.1.1-7:2013 - Питання міцності, надійності та довговічності"),
     QStringLiteral("ДСТУ Б Д.1.1-7:2013 - За всіма напрямами"),
     QStringLiteral("ДСТУ Б Д.1.1-7:2013 - Кошторисна частина проєкту капітального ремонту")},
};

// Gives five names in table order, 0 to 4. The prefix holds the document and the amendment number,
// so amendments 1 and 2 share the wording.
QStringList AmendmentNames(const QString &prefix, int lang)
{
    if (lang == 0)
        return {prefix + QStringLiteral(" - По всем направлениям (категория сложности III)"),
                prefix + QStringLiteral(" - По всем направлениям (категория сложности IV)"),
                prefix + QStringLiteral(" - По всем направлениям (категория сложности V)"),
                prefix + QStringLiteral(" - Вопросы прочности (категории сложности I-III)"),
                prefix + QStringLiteral(" - Сметная часть (категории сложности I-III)")};
    return {prefix + QStringLiteral(" - За всіма напрямами (категорія складності III)"),
            prefix + QStringLiteral(" - За всіма напрямами (категорія складності IV)"),
            prefix + QStringLiteral(" - За всіма напрямами (категорія складності V)"),
            prefix + QStringLiteral(" - Питання міцності (категорії складності I-III)"),
            prefix + QStringLiteral(" - Кошторисна частина (категорії складності I-III)")};
}

// Gives four names: the complexity categories have given way to consequence classes, and the entry
// for category III is gone. TableNames adds a fifth where a method needs one.
QStringList ClassNames(const QString &prefix, int lang)
{
    if (lang == 0)
        return {prefix + QStringLiteral(" - По всем направлениям (класс последствий СС2)"),
                prefix + QStringLiteral(" - По всем направлениям (класс последствий СС3)"),
                prefix + QStringLiteral(" - Вопросы прочности (класс последствий СС1)"),
                prefix + QStringLiteral(" - Сметная часть (класс последствий СС1)")};
    return {prefix + QStringLiteral(" - За всіма напрямами (клас наслідків СС2)"),
            prefix + QStringLiteral(" - За всіма напрямами (клас наслідків СС3)"),
            prefix + QStringLiteral(" - Питання міцності (клас наслідків СС1)"),
            prefix + QStringLiteral(" - Кошторисна частина (клас наслідків СС1)")};
}

QString AmendmentPrefix(int number, int lang)
{
    return QStringLiteral("ДСТУ Б Д.1.1-7:2013 ") + (lang == 0 ? QStringLiteral("Изменение №") : QStringLiteral("Зміна №")) +
           QString::number(number);
}

// The names of the tables of a project type in a language.
QStringList TableNames(int type, int lang, bool letter7_15_6135)
{
    switch (type) {
    case 0: return ExpertizaTablesName[lang];
    case 1: return ExpertizaTablesNameDSTU[lang];
    case 2: return AmendmentNames(AmendmentPrefix(1, lang), lang);
    case 3:
        // With the letter in force the list is still five long: the category III table stays in
        // front, marked as cancelled, and the four class tables follow as 1 to 4. Dropping the
        // first would shift the numbers of stored estimates.
        if (letter7_15_6135) {
            QStringList names = ClassNames(AmendmentPrefix(2, lang), lang);
            names.prepend(AmendmentNames(AmendmentPrefix(2, lang), lang).first() +
                          (lang == 0 ? QStringLiteral(" (отменено письмом №7/15-6135)")
                                     : QStringLiteral(" (скасовано листом №7/15-6135)")));
            return names;
        }
        return AmendmentNames(AmendmentPrefix(2, lang), lang);
    case 4: return ClassNames(AmendmentPrefix(3, lang), lang);
    case 5: {
        QStringList names = ClassNames(lang == 0 ? KnuGuideName
                                                 : QStringLiteral("КНУ Настанова з визначення вартості ПВР (наказ №281)"),
                                       lang);
        // The fifth name is the combined table number 5, strength and estimate part together.
        // SetNumberTable splits it into tables 3 and 4, which stand for those two parts in this
        // list.
        names.append(lang == 0 ? QStringLiteral("Экспертиза по вопросам крепости, надёжности и сметной части (класс "
                                                "последствий CC1)")
                               : QStringLiteral("Експертиза з питань міцності, надійності та кошторисної частини (клас "
                                                "наслідків CC1)"));
        return names;
    }
    default: return {};
    }
}

// Entry 0 belongs to tables 0 to 2 and entry 1 to tables 3 to 5, hence the division by 3 in the
// two getters that read it.
const ZminaRec ExpertizaZmina[2] = {{7, QStringLiteral("01.06.2011")}, {8, QStringLiteral("01.07.2012")}};

QString Thousands(double value) { return FormatFloat(QStringLiteral("#,##0.0##"), value); }

QString NotForeseenMessage(int method)
{
    // The guide's name is put in after translation, so a translated text has to keep the %s mark.
    // Method 5 names one guide, the other methods the other.
    return Tr(QStringLiteral("Для данной расчетной базы не предусмотрены процентные показатели стоимости экспертизы "
                             "проектов строительства согласно %s."))
               .replace(QStringLiteral("%s"), Tr(method == 5 ? KnuGuideName : DstuGuideName)) +
           QStringLiteral(" \n\r") + Tr(QStringLiteral("Выберите другой вариант показателей расчета экспертизы."));
}

QString NoTableMessage()
{
    return Tr(QStringLiteral("Правила определения стоимости проекта не предусматривают выбранную таблицу экспертизы.")) +
           QStringLiteral(" \n\r") + Tr(QStringLiteral("Выберите другой вариант показателей расчета экспертизы."));
}

} // namespace

// The two calculators are created before the body runs because SetNumberTable writes into them.
// The second one serves the combined table 5 of method 5.
TSmetaDocumentExpertiza::TSmetaDocumentExpertiza(TCollSmetaDocument *project)
    : TSmetaDocumentSMRCommon(project, ExpertizaTexts),
      FRaschetExpertiza(std::make_unique<TRaschetExpertiza>()),
      FRaschetExpertizaAdd(std::make_unique<TRaschetExpertiza>()),
      FDopZat(std::make_unique<TCollDopZatrati>()),
      SMRCollCalc(std::make_unique<TCollCalculator>(QStringLiteral("СУМА_БМР"))),
      OborudCollCalc(std::make_unique<TCollCalculator>(QStringLiteral("СУМА_УСТАТК"))),
      SummaSMRGeneralCollCalc(std::make_unique<TCollCalculator>(QStringLiteral("СУМА_ЗАГАЛЬНА")))
{
    WDate = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    SetNumberTable(0);
    SetIncludeIn1P(1);
    if (project) {
        // The tax current at creation is remembered and its additional costs are copied into
        // FDopZat. IsProjNalog later compares the remembered index with the project's to tell
        // whether the project has moved to another tax.
        TCollNalog &nalogs = *project->get_Nalog();
        CurNalogIdx = nalogs.GetCurrentIndex();
        if (const TNalog *nalog = nalogs.GetItem(CurNalogIdx))
            AssignNalogsExpertiza(FDopZat.get(), nalog->CollDZ, nalogs.dzNameVarText(), true);
    }
    // The man-day cost starts from the project's method; methods 4 and 5 also supply the source
    // note, in both languages, which getMinSumm prints beside the lower bound.
    switch (GetTypeDSTU()) {
    case 4:
        SumZPOsnPokaz = 1670;
        SumZPOsnPokazPrim[0] = QStringLiteral("приказ ГП \"Укрдержбудекспертиза\" от 03.02.2020 №5");
        SumZPOsnPokazPrim[1] = QStringLiteral("наказ ДП \"Укрдержбудекспертиза\" від 03.02.2020 №5");
        break;
    case 5:
        SumZPOsnPokaz = 1780;
        SumZPOsnPokazPrim[0] =
            QStringLiteral("приложение 7, табл. 3, КНУ Руководство по определению стоимости ПИР (приказ №281)");
        SumZPOsnPokazPrim[1] =
            QStringLiteral("додаток 7, табл. 3, КНУ Настанова з визначення вартості ПВР (наказ №281)");
        break;
    default: SumZPOsnPokaz = 513; break;
    }
    // Keeps the starting cost and notes, so the defaults remain known after the working values
    // have been changed.
    SumZPOsnPokazDef = SumZPOsnPokaz;
    SumZPOsnPokazPrimDef[0] = SumZPOsnPokazPrim[0];
    SumZPOsnPokazPrimDef[1] = SumZPOsnPokazPrim[1];
    TypeSmeta = tdExpertiza;
    // A new estimate is of the current format: the steps that bring older
    // stores up to date would overwrite what the user sets before the first
    // save (a multiplier taken for the repeated-expertise one).
    DocVer = ExpertizaDocVer;
}

// Defaulted in this file, where the includes above supply the types that the smart pointers have
// to destroy.
TSmetaDocumentExpertiza::~TSmetaDocumentExpertiza() = default;

// ---------------------------------------------------------------------------
// What differs from the other kinds

int TSmetaDocumentExpertiza::get_StadSmetaID()
{
    // A repeated expertise outranks the type of calculation: with KoeffPovtor at 0.5 the answer is
    // 9 even when TypeCalc is 1. A TypeCalc above 2 falls back to the stage set on the document.
    if (KoeffPovtor != 1)
        return 9;
    switch (TypeCalc) {
    case 0: return 8;
    case 1: return 1;
    case 2: return 2;
    default: return FStadSmeta;
    }
}

QString TSmetaDocumentExpertiza::get_SummaBezStadii() { return Money(3, SMR); }
// The cost is held in hryvnias and shown here in thousands: 2500000 appears as 2500.
// get_SummaBezStadii shows the same member undivided.
QString TSmetaDocumentExpertiza::get_SummaSMR() { return Money(3, SMR / 1000); }

double TSmetaDocumentExpertiza::getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet)
{
    // The expertise belongs to neither design nor survey works, so it answers only a set that
    // contains vzNone; the set of document types is not looked at.
    return kinds.Contains(vzNone) ? FSummaBezNds : 0;
}

void TSmetaDocumentExpertiza::SetIncludeIn1P(int value) { FPropJson->AddInt(IncludeIn1PKey, value); }

int TSmetaDocumentExpertiza::GetIncludeIn1P()
{
    // A record without the key counts as included, since 1 is both the starting value and the
    // default.
    int value = 1;
    FPropJson->ValueInt(IncludeIn1PKey, value, 1);
    return value;
}

void TSmetaDocumentExpertiza::SetDigCount(uint8_t digits)
{
    TSmetaDocumentSMRCommon::SetDigCount(digits);
    FDopZat->SetDigCount(digits);
}

TPrintDoc *TSmetaDocumentExpertiza::getCurrentPrintOpt() { return PrintOpt->Item(PrintKindExpertiza); }

void TSmetaDocumentExpertiza::UpdateSumZPOsnPokaz(int type)
{
    // Replaces the cost only on an exact match with the former figure, so a value entered by hand,
    // such as 600, stays through a change of method.
    if (type == 4 && SumZPOsnPokaz == 513)
        SumZPOsnPokaz = 1350;
    else if (type == 5 && SumZPOsnPokaz == 1350)
        SumZPOsnPokaz = 1780;
}

// The document's table number and the calculators' numbers are separate. Table 5 stays 5 in the
// document while the two calculators get 3 and 4. Methods 0 and 1 look up FNumberTable itself, so
// this split does not touch their own table 5.
void TSmetaDocumentExpertiza::SetNumberTable(int32_t value)
{
    FNumberTable = value;
    FRaschetExpertiza->NumberTable = value;
    if (value == 5) {
        FRaschetExpertiza->NumberTable = 3;
        FRaschetExpertizaAdd->NumberTable = 4;
    }
}

// Chooses which of the two calculators the printed texts are taken from; TypeRaschetExpertiza has
// to be set to 1 to read the second part of the combined table.
TRaschetExpertiza &TSmetaDocumentExpertiza::RaschetExpertiza()
{
    return TypeRaschetExpertiza == 1 ? *FRaschetExpertizaAdd : *FRaschetExpertiza;
}

QString TSmetaDocumentExpertiza::GetProcent() { return FormatFloat(QStringLiteral("0.####"), RaschetExpertiza().Procent); }

int TSmetaDocumentExpertiza::GetIdPodryad()
{
    // Gives -1 when no organisation has been stored.
    int value = -1;
    FPropJson->ValueInt(PodryadOrgIdKey, value, -1);
    return value;
}

void TSmetaDocumentExpertiza::SetIdPodryad(int value) { FPropJson->AddInt(PodryadOrgIdKey, value); }

// Just the value 1 reads as "yes", the same test Calc makes before it adds the costs of the tax.
QString TSmetaDocumentExpertiza::GetIncludeIn1PStr() { return GetTextRuByBoolean(GetIncludeIn1P() == 1, LangPrn == 1 ? 1 : 0); }

void TSmetaDocumentExpertiza::SetIncludeIn1PStr(const QString &text) { SetIncludeIn1P(GetBooleanByTextRu(text) ? 1 : 0); }

bool TSmetaDocumentExpertiza::IsProjNalog() const
{
    // False without a project. Otherwise it tells whether the tax remembered at creation or
    // loading is still the project's current one.
    return Project && Project->get_Nalog()->GetCurrentIndex() == CurNalogIdx;
}

QString TSmetaDocumentExpertiza::get_Oborud() const { return Money(3, Oborud / 1000); }
QString TSmetaDocumentExpertiza::get_CostSmrTotal() { return Money(3, GetCostSmrTotal() / 1000); }
QString TSmetaDocumentExpertiza::GetSummaSMRGeneral() const { return Money(3, SummaSMRGeneral / 1000); }
// ProcentOborud is a fraction: 0.1 is shown as 10 percent. The printed formula therefore divides
// by 100 again.
QString TSmetaDocumentExpertiza::GetProcentOborud() const { return Money(2, ProcentOborud * 100); }

// Spells out the sum in thousands from the members as they stand. ProcentOborud is set by
// GetCostSmrTotal, so that has to run first for the text to match the calculated cost.
QString TSmetaDocumentExpertiza::CostSmrTotalRashet() const
{
    return Money(3, SMR / 1000) + QStringLiteral(" + ") + Money(3, Oborud / 1000) + QStringLiteral(" * ") +
           GetProcentOborud() + QStringLiteral(" / 100 ");
}

QString TSmetaDocumentExpertiza::OborudShareText(double share)
{
    // The share comes in as a fraction and is printed in percent: 0.25 ends the text with 25. Both
    // costs are shown in thousands, which leaves their ratio unchanged.
    return get_Oborud() + QLatin1Char('/') + GetSummaSMRGeneral() + QLatin1Char('=') + Money(2, share * 100);
}

QString TSmetaDocumentExpertiza::getExpertizaTableName(int index) const
{
    const int type = GetTypeDSTU();
    const QStringList names = TableNames(type, LangPrn == 1 ? 1 : 0, FTypeRascheta == 1);
    if (names.isEmpty())
        return QString();
    // Under methods 4 and 5 the tables are numbered from 1.
    const int first = type == 4 || type == 5 ? 1 : 0;
    // Clamping keeps a number left over from another method inside the list. Method 5 has five
    // names counted from 1: index 5 gives the last name, and a leftover 0 gives the first. Under
    // method 3 an index of 7 gives the name of table 4.
    return names[std::clamp(index, first, first + int(names.size()) - 1) - first];
}

QString TSmetaDocumentExpertiza::getExpertizaTypeName(int table) const
{
    const bool ua = LangPrn == 1;
    // Gives an empty text for an index outside the list, so a stored number foreign to the current
    // method prints nothing here. Method 1 below differs and falls back to entry 0.
    const auto pick = [](const QString *list, int count, int index) {
        return index >= 0 && index < count ? list[index] : QString();
    };
    switch (GetTypeDSTU()) {
    case 0:
        // Tables 0-2 (amendment №7) and 3-5 (amendment №8) are the same three
        // kinds of expertise; table 6 the estimate part of capital repairs.
        return pick(ua ? ExpertizaTypeUA : ExpertizaTypeRU, 4, table >= 0 && table < 6 ? table % 3 : table == 6 ? 3 : -1);
    case 1: return (ua ? ExpertizaTypeUA : ExpertizaTypeRU)[table >= 0 && table <= 3 ? table : 0];
    case 2:
    case 3:
        // FTypeRascheta at 1 stands for the letter, which renames the tables from the second one
        // on; the same flag chooses the table names.
        if (FTypeRascheta == 1)
            return pick(ua ? ExpertizaTypeDSTUIzm2UAWith_7_15_6135 : ExpertizaTypeDSTUIzm2RUWith_7_15_6135, 5, table);
        return pick(ua ? ExpertizaTypeDSTUIzm1UA : ExpertizaTypeDSTUIzm1RU, 5, table);
    case 4:
    // Tables count from 1 here, so table 1 reads entry 0 and a leftover 0 becomes -1, for which
    // pick gives an empty text.
    case 5: return pick(ua ? ExpertizaTypeDSTUIzm3UA : ExpertizaTypeDSTUIzm3RU, 4, table - 1);
    default: return QString();
    }
}

int TSmetaDocumentExpertiza::getZminaNumber() const
{
    // Tables 0 to 2 give 7 and tables 3 to 5 give 8; for instance 4 / 3 is 1, the second entry.
    // Table 6 rests on a letter instead of an amendment and gives 0, and getZminaDate an empty
    // text.
    return FNumberTable >= 0 && FNumberTable < 6 ? ExpertizaZmina[FNumberTable / 3].Num : 0;
}

QString TSmetaDocumentExpertiza::getZminaDate() const
{
    return FNumberTable >= 0 && FNumberTable < 6 ? ExpertizaZmina[FNumberTable / 3].Date : QString();
}

QString TSmetaDocumentExpertiza::getMaxSumm() const
{
    // The flag is 1 when GetExpertizaIzm1 has cut the cost down to the upper bound. The note stays
    // empty until a calculation has set it.
    if (FSummDiapOut != 1)
        return QString();
    const int method = GetTypeDSTU();
    // These amounts are printed text in thousands, separate from the bound used in the
    // calculation, which comes from ExpertizaUpperBound; a change of the bound has to be made in
    // both.
    const QString amount = method == 4 ? QStringLiteral("1249") : method == 5 ? QStringLiteral("1313") : QStringLiteral("833");
    return LangPrn == 1 ? QStringLiteral(" (не більше %1 тис.грн.)").arg(amount)
                        : QStringLiteral(" (не более %1 тыс.грн.)").arg(amount);
}

QString TSmetaDocumentExpertiza::getMinSumm()
{
    // The flag is -1 when CalcPercentTable has raised the cost to two man-days.
    if (FSummDiapOut != -1)
        return QString();
    const bool ua = LangPrn == 1;
    const int method = GetTypeDSTU();
    // The source of the man-day cost goes into the text only for methods 4 and 5: method 4 wraps
    // the note in a reference to an appendix, method 5 prints it as it is.
    const QString note = SumZPOsnPokazPrim[ua ? 1 : 0];
    QString source;
    if (!note.isEmpty() && method == 4)
        source = (ua ? QStringLiteral("дод. Е прим.%1") : QStringLiteral("прил. Е прим.%1")).arg(note);
    else if (!note.isEmpty() && method == 5)
        source = note;
    const QString text = ua ? QStringLiteral(" (мінімальна вартість експеризи 2 люд.-дня *%1 грн.(усереднений показник), %2) ")
                            : QStringLiteral(" (минимальная стоимость экспертизы 2 чел.-дня *%1 грн.(усредненный показатель), %2) ");
    // FSummaBezStad is the amount before the lower bound was applied, so the print shows the
    // calculated figure next to the minimum that replaced it. Both marks are filled in a single
    // arg call, so a percent sign inside the note is not taken for a mark.
    return QStringLiteral(" = ") + Money(FDigCount, RaschetExpertiza().FSummaBezStad) +
           text.arg(Money(FDigCount, SumZPOsnPokaz, false), source);
}

// ---------------------------------------------------------------------------
// The property grid

bool TSmetaDocumentExpertiza::GetCanShowByNum(int num)
{
    // Numbers 18, 19 and 27 get a special name in GetPropByNum but are not listed here, so that
    // method returns false for them with the name filled in.
    switch (num) {
    case 9:
    case 14:
    case 15:
    case 16:
    case 22:
    case 23:
    case 24:
    case 32: return true;
    default: return false;
    }
}

bool TSmetaDocumentExpertiza::GetPropByNum(int num, QString &name, QString &value)
{
    // The base class fills in name and value first; the name is then replaced, and the value is
    // replaced for the numbers handled in the switch.
    TSmetaDocument::GetPropByNum(num, name, value);
    name = PropName(num);
    if (num == 27)
        name = Tr(QStringLiteral("Коэффициент увеличения стоимости экспертизы"));
    else if (num == 18 && EdIzmIndex != -1)
        name = ListSmetaSMRProp(EdIzmIndex, 0);
    else if (num == 19 && EdIzmIndex != -1)
        name = QStringLiteral("Стоимость ") + ListSmetaSMRProp_EdIzm(EdIzmIndex, 0);
    if (!GetCanShowByNum(num))
        return false;
    const int lang = LangPrn == 1 ? 1 : 0;
    switch (num) {
    case 9: value = get_Vidzatrat(); break;
    case 14: value = getExpertizaTableName(FNumberTable); break;
    case 15: value = get_SummaSMR(); break;
    case 16:
        // TypeCalc is a stored byte, so it is checked before it indexes the three names; a larger
        // one gives an empty text.
        value = TypeCalc < 3 ? ExpertizaTypeRaschet[TypeCalc][lang] : QString();
        if (KoeffPovtor != 1)
            value += RepeatedText;
        break;
    case 22: value = NameStrojka; break;
    case 23: value = GetTextRuByBoolean(IsNotNDSObject, LangPrn); break;
    case 24: value = get_Oborud(); break;
    case 32: value = GetIncludeIn1PStr(); break;
    default: break;
    }
    return true;
}

void TSmetaDocumentExpertiza::SetOwnPropByNum(int num, const QString &value)
{
    if (num == 32) {
        SetIncludeIn1PStr(value);
    } else if (num == 16) {
        // The value shown is the expertise's own type name (with the mark of
        // a repeated expertise): it is read back as one of those names.
        QString name = value;
        // The mark has to be removed before trimming, because it ends in a space and would no
        // longer match. "Для проектов (повторная экспертиза) " becomes "Для проектов" and sets
        // TypeCalc to 2; KoeffPovtor is not changed by this.
        name.remove(RepeatedText);
        name = name.trimmed();
        // Both languages are compared, whatever the print language, and case is ignored. A text
        // that matches no name leaves TypeCalc as it was.
        for (int type = 0; type < 3; ++type)
            for (int lang = 0; lang < 2; ++lang)
                if (name.compare(ExpertizaTypeRaschet[type][lang], Qt::CaseInsensitive) == 0)
                    TypeCalc = uint8_t(type);
    }
}

// ---------------------------------------------------------------------------
// Calculation

void TSmetaDocumentExpertiza::Calc(Parametr *prm)
{
    // Reset ahead of BeginCalc, so a document that is not calculated does not keep the index of
    // its last run.
    IndexKoef = 1;
    if (!BeginCalc())
        return;
    IndexOborud = 1;
    IndexSmr = 1;
    // CalcSummaSmt gives back the sum with the coefficients and, as a side effect, sets
    // FSummaBezNds to the sum without them. Both are needed by the steps that follow.
    FSummaBezKoeff = CalcSummaSmt();
    RunKoefChangeCost(SMR, Oborud, SummaSMRGeneral, IndexSmr, IndexOborud);
    TakeIndexKoef();
    // Copied now because the later steps may replace FSummaBezNds with a sum that includes further
    // costs.
    FSummaBezStad = FSummaBezNds;
    SpreadAndAddCosts(RoundF(FDigCount, FSummaBezKoeff));
    if (GetIncludeIn1P() == 1 && prm) {
        // The setting comes from the caller's table, while the costs are calculated on the
        // document's own one. "1" adds the tax's costs in each case, "2" only when the document's
        // tax is no longer the project's; without a caller's table the step is skipped.
        const QString withDopzat = prm->getStr(SummaBezNdsWithDopzatVar);
        if (withDopzat == QLatin1String("1") || (withDopzat == QLatin1String("2") && !IsProjNalog())) {
            FDopZat->Calc(*gprm, false, FDigCount);
            // The total after the additional costs replaces the sum without VAT, so the exempt
            // part below has to be set after this.
            gprm->get(dzTotalVar, FSummaBezNds);
        }
    }
    FSummaNeoblagNDS = IsNotNDSObject ? FSummaBezNds : 0;
}

double TSmetaDocumentExpertiza::GetCostSmrTotal()
{
    const int method = GetTypeDSTU();
    // Methods 2 to 5 let AddOborudToSummaSMR find the share of equipment and store it in the
    // members passed by reference; the explanatory text is thrown away here.
    if (method >= 2 && method <= 5) {
        QString text;
        return AddOborudToSummaSMR(ProcentOborud, ProcentSMRInGeneral, SMR, Oborud, SummaSMRGeneral,
                                   ProcentOborudInGeneral, text, false);
    }
    // The other methods take a tenth of the equipment. A construction cost of 2000000 with
    // equipment of 500000 gives 2000 + 50 = 2050 thousand, returned as 2050000. Rounding thousands
    // to Rounder + 3 digits equals rounding hryvnias to Rounder digits.
    ProcentOborud = 0.1;
    const int r = Rounder + 3;
    return RoundF(r, RoundF(r, SMR / 1000) + RoundF(r, 0.1 * Oborud / 1000)) * 1000;
}

double TSmetaDocumentExpertiza::AddOborudToSummaSMR(double &Procent, double &Procent_SMR, double SMRCost,
                                                    double OborudCost, double SMRCostGeneral, double &Procent_Oborud,
                                                    QString &text, bool NoFindProcent)
{
    return AddOborud(Procent, Procent_SMR, SMRCost, OborudCost, SMRCostGeneral, Procent_Oborud, text, NoFindProcent);
}

// Calculates one percentage table into its own calculator and adds the result to "answer". M
// multiplies the table result before the lower bound is tested, K after it. With "first" set, the
// document's sum starts anew; the second part of a combined table adds to it instead.
void TSmetaDocumentExpertiza::CalcPercentTable(TRaschetExpertiza &calc, int method, double base, double M, double K,
                                               bool lowerBound, bool first, double &answer)
{
    TExpertizaTable table{};
    double found = 0;
    if (ExpertizaTableOf(method, calc.NumberTable, table)) {
        // Besides the amount, this call resets and sets the document's error text and bound flag,
        // which is why the flag is changed again only further down.
        found = GetExpertizaIzm1(calc, table, ExpertizaUpperBound(method), base);
    } else {
        // A table number the method has no table for (a stored estimate
        // whose project changed its method): nothing is read past a table.
        calc.Procent = 0;
        FErrorMessage = NoTableMessage();
    }
    // Three stages stay apart in the calculator: the bare table result, the amount with the
    // multipliers, and a copy in FSummaBezStad that the lower bound does not touch.
    calc.FSummaBezNds = found;
    calc.FSummaBezKoeff = calc.FSummaBezNds * M;
    if (first) {
        FSummaBezNds = calc.FSummaBezKoeff;
        calc.FSummaBezStad = FSummaBezNds;
    } else {
        FSummaBezNds += calc.FSummaBezKoeff;
        calc.FSummaBezStad = calc.FSummaBezKoeff;
    }
    // The minimum is the price of two man-days. At a man-day cost of 1780 it is 3560, so a first
    // result of 3000 is raised to 3560 in FSummaBezKoeff, while FSummaBezNds keeps 3000.
    const double lower = 2 * SumZPOsnPokaz;
    if (lowerBound && lower > (first ? FSummaBezNds : calc.FSummaBezNds)) {
        calc.FSummaBezKoeff = lower;
        FSummDiapOut = -1;
    }
    // The coefficients come after the minimum and so act on it too: with K at 1.2, a minimum of
    // 3560 contributes 4272.
    calc.FSummaBezKoeff *= K;
    answer += calc.FSummaBezKoeff;
}

double TSmetaDocumentExpertiza::CalcSummaSmt()
{
    const int method = GetTypeDSTU();
    TRaschetExpertiza &RE = *FRaschetExpertiza;
    // Has to precede the table lookup, and also leaves the equipment share in ProcentOborud for
    // the printed formula.
    const double base = GetCostSmrTotal();
    // M joins the document's own multipliers and K the product of its coefficient list. Methods 0
    // and 1 use K alone; the percentage methods use both, at different points.
    const double M = Val * Koeff08 * KoeffPovtor;
    const double K = Koeff->GetMultAllKoeff(FVidzatrat, true, 1, false);
    double answer = 0;
    if (method == 0 || method == 1) {
        TExpertizaTable table{};
        // Reads FNumberTable and not the calculator's number, because method 0 has a table 5 of
        // its own and SetNumberTable has put 3 into the calculator for it.
        if (ExpertizaTableOf(method, FNumberTable, table))
            RE.FSummaBezNds = GetExpertiza3(Rounder, table, RE.ValueStr, RE.BoundaryStr, RE.RaschetK, base);
        RE.FSummaBezKoeff = RE.FSummaBezNds;
        FSummaBezNds = RE.FSummaBezKoeff;
        RE.FSummaBezKoeff *= K;
        answer = RE.FSummaBezKoeff;
    } else if (method >= 2 && method <= 5) {
        // Table 0 is the one cancelled by the letter, so the choice moves to the next table, and
        // the move stays in the document.
        if (method == 3 && FTypeRascheta == 1 && FNumberTable == 0)
            SetNumberTable(1);
        // The tables of methods 4 and 5 count from 1; a 0 left from an earlier method would point
        // to no table.
        if (method >= 4 && FNumberTable == 0)
            SetNumberTable(1);
        // Method 2 keeps the limit already held, methods 3 to 5 take theirs from the method. The
        // cut itself is made in GetExpertizaIzm1 with the bound passed to it.
        DontMoreThanValue = method == 2 ? DontMoreThanValue : ExpertizaUpperBound(method);
        // Every method with a lower bound keeps the table result behind it,
        // so that the printed minimum shows it.
        CalcPercentTable(RE, method, base, M, K, method >= 3, true, answer);
        // The combined table: the first call has handled table 3 and this one adds table 4 from
        // the same base and with the same multipliers.
        if (method == 5 && FNumberTable == 5)
            CalcPercentTable(*FRaschetExpertizaAdd, method, base, M, K, true, false, answer);
    }
    // Rounded once after both parts have been added, so the halves of a combined table do not
    // bring in two rounding errors.
    answer = RoundF(FDigCount, answer);
    FSummaBezNds = RoundF(FDigCount, FSummaBezNds);
    return answer;
}

// Finds a price, in thousands, by linear interpolation between table rows and returns it in
// hryvnias. Outside the table the nearest end row applies unchanged. The three text parameters
// receive the row bounds, the row values and the formula for printing. High is the index of the
// last row, not the number of rows.
double TSmetaDocumentExpertiza::GetExpertiza3(int R, const TExpertizaTable &table, QString &valueText,
                                              QString &boundaryText, QString &formula, double base)
{
    const double *B = table.Boundary;
    const double *V = table.Value;
    const int H = table.High;
    // The table bounds are in thousands, so the base is brought to the same unit first; the later
    // comparison with == relies on this rounding.
    const double x = RoundF(R + 3, base / 1000);
    const QString units = LangPrn == 0 ? QStringLiteral(" тыс.грн.") : QStringLiteral(" тис.грн");
    const auto num = [R](double v) { return Money(R + 3, v, false); };
    formula.clear();
    double value = 0;
    const auto edge = [&](const QString &mark, int row) {
        value = V[row] * 1000;
        formula = mark + Thousands(B[row]) + units;
        boundaryText = mark + Thousands(B[row]);
        valueText = num(value);
    };
    if (x < B[0]) {
        edge(QStringLiteral("< "), 0);
    } else if (x > B[H]) {
        edge(QStringLiteral("> "), H);
    } else if (x == B[H]) {
        edge(QStringLiteral("= "), H);
    } else {
        // Finds the last row whose bound does not exceed x. The end cases are handled above, so x
        // is below B[H], j is at most H - 1 and row j + 1 exists.
        int j = 0;
        for (int i = 0; i <= H; ++i)
            if (x >= B[i])
                j = i;
        // With bounds 100 and 200, prices 2 and 3 and x at 150, this gives 2 + 50 * 1 / 100 = 2.5
        // thousand, that is 2500.
        const double b = RoundF(4, V[j] + (x - B[j]) * (V[j + 1] - V[j]) / (B[j + 1] - B[j]));
        value = b * 1000;
        boundaryText = num(B[j]) + QLatin1Char('-') + num(B[j + 1]);
        valueText = num(V[j]) + QLatin1Char('-') + num(V[j + 1]);
        formula = QStringLiteral("((") + num(V[j]) + QStringLiteral("+ (") + num(x) + QStringLiteral("- ") + num(B[j]) +
                  QStringLiteral(" ) * (") + num(V[j + 1]) + QStringLiteral("- ") + num(V[j]) + QStringLiteral(" ) / (") +
                  num(B[j + 1]) + QStringLiteral("- ") + num(B[j]) + QStringLiteral(" ))^4)*1000.0");
    }
    // A zero base costs nothing, although the first branch above has already taken the price of
    // the lowest row and filled in the texts.
    return x == 0 ? 0 : RoundF(R, value);
}

// Finds the percentage for the base by linear interpolation and returns that part of the base, cut
// to "upper". The value -1 in a table means that the row has no percentage. Such a row, or a zero
// base, gives 0 with an error text.
double TSmetaDocumentExpertiza::GetExpertizaIzm1(TRaschetExpertiza &calc, const TExpertizaTable &table, double upper,
                                                 double base)
{
    const double *B = table.Boundary;
    const double *V = table.Value;
    const int H = table.High;
    const int R = Rounder;
    const int method = GetTypeDSTU();
    const double x = RoundF(R + 3, base / 1000);
    const QString units = LangPrn == 0 ? QStringLiteral(" тыс.грн.") : QStringLiteral(" тис.грн.");
    const auto num = [R](double v) { return Money(R + 3, v, true); };
    // Clears what the previous run left, so an old formula, error or bound mark is not printed
    // with a new result.
    calc.RaschetK.clear();
    FErrorMessage.clear();
    FSummDiapOut = 0;
    double P = 0;
    const auto edge = [&](const QString &mark, int row) {
        P = V[row];
        calc.RaschetK = mark + Thousands(B[row]) + units;
        calc.BoundaryStr = mark + Thousands(B[row]);
        calc.ValueStr = Money(R + 3, P, false);
    };
    if (x < B[0]) {
        edge(QStringLiteral("< "), 0);
    } else if (x == B[H]) {
        edge(QStringLiteral("= "), H);
    } else if (x > B[H]) {
        edge(QStringLiteral("> "), H);
    } else {
        // Reaching this branch means x lies from B[0] up to, but not including, B[H], so the first
        // pass of the loop already sets j to 0.
        int j = 1;
        for (int i = 0; i <= H; ++i) {
            if (x >= B[i])
                j = i;
            if (x <= B[i]) {
                // Stops at the first bound not below x. If that upper row has no percentage, j
                // moves onto it, so P becomes -1: there is no interpolation towards a missing
                // value, and the choice is reported as not foreseen.
                if (V[i] == -1)
                    j = i;
                break;
            }
        }
        P = V[j];
        if (P != -1) {
            // The next row can be missing here only when x falls exactly on the bound of row j.
            // The next value is then replaced by V[j], which keeps the -1 out of the formula, and
            // P is simply V[j].
            const bool nextMissing = j + 1 > H || V[j + 1] == -1;
            const double next = nextMissing ? V[j] : V[j + 1];
            // With bounds 1000 and 2000, percentages 0.5 and 0.4 and x at 1250, this gives 0.5 +
            // 250 * (-0.1) / 1000 = 0.475. Three digits are kept, as the printed formula says.
            P = j + 1 > H ? V[j] : RoundF(3, V[j] + (x - B[j]) * (next - V[j]) / (B[j + 1] - B[j]));
            // When the next row is missing, the texts describe the interval that ends at row j; x
            // is its upper bound, so the printed formula still leads to V[j].
            const int a = nextMissing ? j - 1 : j;
            const int b = a + 1;
            calc.BoundaryStr = num(B[a]) + QLatin1Char('-') + num(B[b]);
            calc.ValueStr = num(V[a]) + QLatin1Char('-') + num(V[b]);
            calc.RaschetK = QStringLiteral("ОКРУГЛ((") + num(V[a]) + QStringLiteral("+ (") + num(x) +
                            QStringLiteral("- ") + num(B[a]) + QStringLiteral(" ) * (") + num(V[b]) +
                            QStringLiteral("- ") + num(V[a]) + QStringLiteral(" ) / (") + num(B[b]) +
                            QStringLiteral("- ") + num(B[a]) + QStringLiteral(" )),3)");
        }
    }
    // Stored before the test below, so the calculator holds -1 when no percentage is foreseen.
    calc.Procent = P;
    if (x != 0 && P != -1) {
        // P is in percent and the base in hryvnias: 0.475 percent of 1250000 is 5937.5. If that
        // exceeds the bound, the bound is returned and the flag 1 makes getMaxSumm print its note.
        double answer = base * P / 100;
        if (answer > upper) {
            answer = upper;
            FSummDiapOut = 1;
        }
        return answer;
    }
    // Also reached with a zero base, where the percentage may exist but there is nothing to apply
    // it to.
    FErrorMessage = NotForeseenMessage(method);
    return 0;
}

// ---------------------------------------------------------------------------
// Storage

void TSmetaDocumentExpertiza::SaveToStream(TStream &stream) const
{
    // Values written one after another before a Put share its tag and carry no marks of their own,
    // so LoadFromStream has to read them in the same order and with the same types. A new value
    // needs a new tag number, or older records would be read wrongly.
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    SaveHead(p);
    p.WriteDouble(SMR);
    w.Put(1);
    p.WriteByte(TypeCalc);
    p.WriteDouble(Oborud);
    p.WriteDouble(Val);
    w.Put(2);
    w.PutInt32(3, FNumberTable);
    w.PutBool(4, IsNotNDSObject);
    KoefProc->SaveToStream(p);
    w.Put(5);
    Rasch->SaveToStream(p);
    w.Put(6);
    Category->SaveToStream(p);
    w.Put(7);
    w.PutDouble(8, Koef91);
    Stadii->SaveToStream(p);
    w.Put(9);
    ActTotal->SaveToStream(p);
    w.Put(10);
    w.PutInt32(11, DocVer);
    w.PutInt32(12, EdIzmIndex);
    Proc->SaveToStream(p);
    w.Put(13);
    w.PutDouble(14, Koeff08);
    p.WriteDouble(KoeffPovtor);
    p.WriteDouble(SummaSMRGeneral);
    w.Put(15);
    // Three texts under one tag: construction cost, equipment, overall cost. The loader walks the
    // same list.
    for (const QString *text : {&SMRFormula, &OborudFormula, &SummaSMRGeneralFormula})
        StrToStream(p, *text);
    w.Put(16);
    w.PutInt32(17, FTypeRascheta);
    w.PutDouble(18, SumZPOsnPokaz);
    StrToStream(p, SumZPOsnPokazPrim[0]);
    StrToStream(p, SumZPOsnPokazPrim[1]);
    w.Put(19);
    for (const auto *calc : {&SMRCollCalc, &OborudCollCalc, &SummaSMRGeneralCollCalc})
        (*calc)->SaveToStream(p);
    w.Put(20);
    KoefChangeCost->SaveToStream(p);
    w.Put(21);
    KoeffDC->SaveToStream(p);
    w.Put(22);
    FPropJson->SaveToStream(p);
    w.Put(23);
    // The tax index travels with the additional costs taken from that tax, so IsProjNalog still
    // works after loading.
    p.WriteInt32(CurNalogIdx);
    FDopZat->SaveToStream(p);
    w.Put(24);
    w.End();
}

void TSmetaDocumentExpertiza::LoadFromStream(TStream &stream)
{
    // Zero stays if the stream has no tag 11, which marks the oldest records for the steps below.
    DocVer = 0;
    TMemoryStream p;
    for (uint16_t tag = GetPropertyS(stream, p); tag != END_OF_PROPERTY; tag = GetPropertyS(stream, p)) {
        switch (tag) {
        case 1:
            LoadHead(p);
            SMR = p.ReadDouble();
            break;
        case 2:
            TypeCalc = p.ReadByte();
            Oborud = p.ReadDouble();
            Val = p.ReadDouble();
            break;
        // Goes through the setter so that both calculators get their table numbers too; assigning
        // the member alone would leave them on the tables set by the constructor.
        case 3: SetNumberTable(p.ReadInt32()); break;
        case 4: IsNotNDSObject = p.ReadBool(); break;
        case 5: KoefProc->LoadFromStream(p); break;
        case 6: Rasch->LoadFromStream(p); break;
        case 7: Category->LoadFromStream(p); break;
        case 8: Koef91 = p.ReadDouble(); break;
        case 9: Stadii->LoadFromStream(p); break;
        case 10: ActTotal->LoadFromStream(p); break;
        case 11: DocVer = p.ReadInt32(); break;
        case 12: EdIzmIndex = p.ReadInt32(); break;
        case 13: Proc->LoadFromStream(p); break;
        case 14: Koeff08 = p.ReadDouble(); break;
        case 15:
            KoeffPovtor = p.ReadDouble();
            SummaSMRGeneral = p.ReadDouble();
            break;
        case 16:
            for (QString *text : {&SMRFormula, &OborudFormula, &SummaSMRGeneralFormula})
                StrFromStream(p, *text);
            break;
        case 17: SetTypeRascheta(p.ReadInt32()); break;
        case 18: SumZPOsnPokaz = p.ReadDouble(); break;
        case 19:
            StrFromStream(p, SumZPOsnPokazPrim[0]);
            StrFromStream(p, SumZPOsnPokazPrim[1]);
            break;
        case 20:
            for (auto *calc : {&SMRCollCalc, &OborudCollCalc, &SummaSMRGeneralCollCalc})
                (*calc)->LoadFromStream(p);
            break;
        case 21: KoefChangeCost->LoadFromStream(p); break;
        case 22: KoeffDC->LoadFromStream(p); break;
        case 23: FPropJson->LoadFromStream(p); break;
        case 24:
            // Replaces the index and the costs the constructor took from the project's current
            // tax.
            CurNalogIdx = p.ReadInt32();
            FDopZat->LoadFromStream(p);
            break;
        default: break;
        }
    }
    if (DocVer == 0)
        DocVer = 1;
    // For type 2 the older records carry the repeated-expertise multiplier in Val, so it is copied
    // to KoeffPovtor, over a value read with tag 15. This can run only after the loop, when both
    // the type and the multiplier have been read.
    if (DocVer < 2) {
        if (TypeCalc == 2)
            KoeffPovtor = Val;
        DocVer = 2;
    }
    // Repeats the copy for records stored as version 2. An older record arrives here from the step
    // above and gets the same value again, which changes nothing.
    if (DocVer == 2) {
        if (TypeCalc == 2)
            KoeffPovtor = Val;
        DocVer = 3;
    }
    // Changes just the Ukrainian description (index 1) of the stored variable, to the text a new
    // document gets from ExpertizaTexts; the value stays. A record without the variable is still
    // raised to the current version.
    if (DocVer == 3) {
        TVarItem *var = nullptr;
        if (KoefChangeCost->VarExistObject(VAR_KOEFF_CHANGE_VEZ, var) && var)
            var->SetDiscript(1, QStringLiteral("Kоефіцієнт збільшення вартості експертизи"));
        DocVer = ExpertizaDocVer;
    }
}
