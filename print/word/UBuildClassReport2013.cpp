#include "UBuildClassReport2013.h"

#include "ClassCalculatorU.h"
#include "UBuildClassCalc.h"
#include "UBuildClassReportCommon.h"
#include "UClassBuildClass.h"
#include "Util.h"
#include "WordDocument.h"

#include <utility>

namespace {

// The fixed texts of the report, Russian (0) and Ukrainian (1).
struct TTexts2013 {
    const char16_t *NotThreatens;
    const char16_t *Threatens;
    const char16_t *Culture[2];
    const char16_t *Level[3];
    const char16_t *Composition;
    const char16_t *ByKind;
    const char16_t *HighDangLaw;
    const char16_t *Where;
    const char16_t *Repair[3];
};

const TTexts2013 Texts2013[2] = {
    {u"не угрожает",
     u"может угрожать",
     {u" местного значения", u" национального значения"},
     {u" местного уровня", u" регионального уровня", u" общегосударственного уровня"},
     u"В состав комплекса входят следующие сооружения:",
     u" по виду деятельности ",
     u" согласно Закону Украины \"Об объектах повышенной опасности\" ",
     u"где:\r",
     {u"Согласно п.4.14 ДСТУ-Н Б В.1.2-16:2013 \"При разработке проектной документации на реконструкцию, капитальный "
      u"ремонт, техническое переоснащение части существующего объекта или техническое переоснащение всего объекта без "
      u"полной остановки его ",
      u"эксплуатации по функциональному назначению категорию сложности объекта строительства по такой документации "
      u"определяют ",
      u"без учета категории сложности эксплуатируемого объекта\" для части объекта установлен класс последствий - "}},
    {u"не загрожує",
     u"може загрожувати",
     {u" місцевого значення", u" національного значення"},
     {u" місцевого рівня", u" регіонального рівня", u" загальнодержавного рівня"},
     u"До складу комплексу входять наступні споруди:",
     u" за видом діяльності ",
     u" згідно з Законом України \"Про об'єкти підвищеної небезпеки\"",
     u"де:\r",
     {u"Згідно з п.4.14 ДСТУ-Н Б В.1.2-16:2013 \"При розробленні проектної документації на реконструкцію, капітальний "
      u"ремонт, технічне переоснащення частини існуючого об'єкта або технічне переоснащення всього об'єкта без "
      u"повного призупинення його ",
      u"використання за функціональним призначенням категорію складності об'єкту будівництва за такою документацією "
      u"визначають ",
      u"без урахування категорії складності об'єкту, що експлуатується\" для частини об'єкту встановлено клас "
      u"наслідків - "}},
};

QString T(const char16_t *text) { return QString::fromUtf16(text); }

const QString CivilDefenceClause = QStringLiteral(" (п. 4.16 ДСТУ-Н Б В.1.2-16:2013)");
const QString Amount2013 = QStringLiteral("0.00");

// The texts of one object as the report names them.
class TObjectTexts2013 {
public:
    TObjectTexts2013(const TBuildClassCalc &calc, const TBuildClassReportData &data, const TBuildClassObject &o)
        : FCalc(calc), FData(data), FTexts(Texts2013[data.LangReport == 1 ? 1 : 0]), O(o)
    {
    }

    QString ClassName(int code) const { return DecodeClassResultId(code); }
    QString CategoryName(int code) const { return DecodeCategoryComplexityId(code); }

    QString Prefix(int value) const { return T(value == 0 ? FTexts.NotThreatens : FTexts.Threatens); }
    QString CulturePostfix() const
    {
        const int t = O.Lossculturetype;
        return t == 1 || t == 2 ? T(FTexts.Culture[t - 1]).toLower() : QString();
    }
    QString LevelPostfix() const
    {
        const int l = O.Suspendtransportlevel;
        return l >= 1 && l <= 3 ? T(FTexts.Level[l - 1]).toLower() : QString();
    }

    // The high-danger kind: prefix, name, the two parts of the quoted name.
    bool HasKind() const { return O.HiEcoDanger >= 1 && O.HiEcoDanger <= 59; }
    QString KindPrefix() const { return HasKind() ? QString() : QStringLiteral("не "); }
    void KindParts(QString &first, QString &rest) const
    {
        first.clear();
        rest.clear();
        if (!HasKind())
            return;
        QString name;
        for (const THiEcoDangerRow &k : FData.Kinds)
            if (k.Id == O.HiEcoDanger)
                name = FData.LangReport == 1 ? k.Name : k.NameRu;
        BcSplitLongText(name, first, rest);
    }
    QString KindName() const
    {
        if (!HasKind())
            return QString();
        QString first, rest;
        KindParts(first, rest);
        return T(FTexts.ByKind) + QLatin1Char('"') + first + QLatin1Char('"');
    }
    QString KindResolution() const
    {
        if (!HasKind())
            return QString();
        QString first, rest;
        KindParts(first, rest);
        return QStringLiteral(" (\"") + first;
    }
    QString KindResolutionPlus() const
    {
        if (!HasKind())
            return QString();
        QString first, rest;
        KindParts(first, rest);
        return rest + QStringLiteral("\")");
    }

    QString FlagPrefix(int flag) const { return flag == 1 ? QString() : QStringLiteral("не "); }
    QString GoPostfix() const { return O.ObjectGO == 1 ? CivilDefenceClause : QString(); }
    QString HighDangPostfix() const { return O.ObjectHighDang == 1 ? T(FTexts.HighDangLaw) : QString(); }

    QString Repair(int part) const
    {
        if (O.Remont < 0 || O.Remont > 2)
            return QString();
        QString text = T(FTexts.Repair[part]);
        if (part == 2)
            text += ClassName(FCalc.GetClassResultByRemont(O.Remont)) + QLatin1Char('.');
        return text;
    }

    QString Amount(double v) const { return BcFormat(Amount2013, v); }
    // The cost of all the object's kind, with its formula when it has one.
    QString ObjectAmountText() const
    {
        const QString formula = BcFormulaOf(*O.ObjectAmountFormula);
        return QStringLiteral(" ( %1 %2 ) ")
            .arg(Amount(O.ObjectAmount * O.ObjectCount), formula.isEmpty() ? QString() : QStringLiteral(" = ") + formula);
    }
    // The loss expression, with or without its result.
    QString LossFormula(bool withResult) const
    {
        if (O.ObjectAmount != 0) {
            QString text = BcGeneral(O.RatioMainAmount) + QStringLiteral(" * ") + Amount(O.ObjectAmount * O.ObjectCount)
                           + QStringLiteral(" * (1 - 1/2 * ") + QString::number(O.AgeUse) + QStringLiteral(" * ")
                           + BcGeneral(O.RatioAmortize) + QStringLiteral(") ");
            if (withResult)
                text += QStringLiteral("= ") + Amount(O.LosseconomicAmount);
            return text;
        }
        TCollCalculator &set = *O.LossEconomicAmountFormula;
        if (!BcFormulaOf(set).isEmpty()) {
            if (withResult)
                return BcFullFormula(set, Amount(O.LosseconomicAmount));
            bool any = false;
            return BcExpressionOf(set, any);
        }
        return Amount(O.LosseconomicAmount);
    }
    QString LossWhere() const
    {
        if (O.ObjectAmount != 0 || BcFormulaOf(*O.LossEconomicAmountFormula).isEmpty())
            return QString();
        return BcVariableLines(*O.LossEconomicAmountFormula, FData.LangReport);
    }
    QString MinWageLine() const
    {
        return Amount(O.LosseconomicAmount) + QStringLiteral(" / ") + Amount(O.MinimumWage) + QStringLiteral(" = ")
               + Amount(O.Losseconomicsize);
    }
    QString InBrackets(const QString &value) const { return QStringLiteral(" (") + value + QLatin1Char(')'); }

    const TBuildClassCalc &FCalc;
    const TBuildClassReportData &FData;
    const TTexts2013 &FTexts;
    const TBuildClassObject &O;
};

const char *const DocumentProperties2013[] = {
    "LeftHeader", "RightHeader", "EstimNumber", "MainObjectName", "AlwaysPeopleCount", "OncePeopleCount",
    "OutsidePeopleCount", "AlwaysPeopleClassResult", "AlwaysPeopleCategoryComplexity", "OncePeopleClassResult",
    "OncePeopleCategoryComplexity", "OutsidePeopleClassResult", "OutsidePeopleCategoryComplexity", "CultureTypePrefix",
    "CultureTypePostfix", "CultureTypeClassResult", "CultureTypeCategoryComplexity", "SuspendTransportLevelPrefix",
    "SuspendTransportLevelPostfix", "SuspendTransportLevelClassResult", "SuspendTransportLevelCategoryComplexity",
    "HiEcoDanger", "HiEcoDangerName", "HiEcoDangerResolution", "HiEcoDangerResolutionPlus", "HiEcoDangerClassResult",
    "HiEcoDangerCategoryComplexity", "ObjectGOPrefix", "ObjectGOClassResult", "ObjectGOCategoryComplexity",
    "ObjectGOResolutionPostfix", "ObjectHighDangPrefix", "ObjectHighDangClassResult",
    "ObjectHighDangCategoryComplexity", "ObjectHighDangResolutionPostfix", "RemontResolution", "RemontResolutionPlus",
    "RemontResolutionPlusPlus", "LossEconomicAmountFormula", "ObjectListPrefix", "LossEconomicMinWageFormula",
    "LossEconomicClassResult", "LossEconomicCategoryComplexity", "LossEconomicAmount", "RatioMainAmount",
    "ObjectAmount", "AgeUse", "RatioAmortize", "ObjectViewCount", "CategoryComplexity", "ClassResult",
};

const char *const ObjectProperties2013[] = {
    "ChildObjectName", "SingleAlwaysPeopleCount", "SingleOncePeopleCount", "SingleOutsidePeopleCount",
    "SingleAlwaysPeopleClassResult", "SingleOncePeopleClassResult", "SingleOutsidePeopleClassResult",
    "SingleCultureTypePrefix", "SingleCultureTypePostfix", "SingleCultureTypeClassResult",
    "SingleSuspendTransportLevelPrefix", "SingleSuspendTransportLevelPostfix", "SingleSuspendTransportLevelClassResult",
    "SingleHiEcoDanger", "SingleHiEcoDangerName", "SingleHiEcoDangerResolution", "SingleHiEcoDangerResolutionPlus",
    "SingleHiEcoDangerClassResult", "SingleObjectGOPrefix", "SingleObjectGOClassResult",
    "SingleObjectGOResolutionPostfix", "SingleObjectHighDangPrefix", "SingleObjectHighDangClassResult",
    "SingleObjectHighDangResolutionPostfix", "SingleRemontResolution", "SingleRemontResolutionPlus",
    "SingleRemontResolutionPlusPlus", "SingleLossEconomicAmountFormula", "SingleLossEconomicAmountWhere",
    "SingleLossEconomicMinWageFormula", "SingleLossEconomicClassResult", "SingleLossEconomicAmount",
    "SingleRatioMainAmount", "SingleObjectAmount", "SingleObjectAmountFormula", "SingleAgeUse", "SingleRatioAmortize",
    "SingleObjectViewCount", "SingleClassResult",
};

const char *const Lists2013[] = {"ObjectList", "LossEconomicAmountFormulaList", "LossEconomicAmountFormulaListWhere",
                                 "Signatures"};

QStringList NamesOf(const char *const *names, size_t count)
{
    QStringList list;
    for (size_t i = 0; i < count; ++i)
        list << QString::fromLatin1(names[i]);
    return list;
}

// The per-object properties of a single object's block.
std::vector<std::pair<QString, QString>> ObjectValues(const TObjectTexts2013 &t)
{
    const TBuildClassCalc &c = t.FCalc;
    const TBuildClassObject &o = t.O;
    return {
        {"ChildObjectName", o.ObjectName},
        {"SingleAlwaysPeopleCount", QString::number(o.AlwaysPeople)},
        {"SingleOncePeopleCount", QString::number(o.OncePeople)},
        {"SingleOutsidePeopleCount", QString::number(o.OutsidePeople)},
        {"SingleAlwaysPeopleClassResult", t.ClassName(c.GetClassResultByAlwaysPeople(o.AlwaysPeople))},
        {"SingleOncePeopleClassResult", t.ClassName(c.GetClassResultByOncePeople(o.OncePeople))},
        {"SingleOutsidePeopleClassResult", t.ClassName(c.GetClassResultByOutsidePeople(o.OutsidePeople))},
        {"SingleCultureTypePrefix", t.Prefix(o.Lossculturetype)},
        {"SingleCultureTypePostfix", t.CulturePostfix()},
        {"SingleCultureTypeClassResult", t.ClassName(c.GetClassResultByLossCultureType(o.Lossculturetype))},
        {"SingleSuspendTransportLevelPrefix", t.Prefix(o.Suspendtransportlevel)},
        {"SingleSuspendTransportLevelPostfix", t.LevelPostfix()},
        {"SingleSuspendTransportLevelClassResult",
         t.ClassName(c.GetClassResultBySuspendTransportLevel(o.Suspendtransportlevel))},
        {"SingleHiEcoDanger", t.KindPrefix()},
        {"SingleHiEcoDangerName", t.KindName()},
        {"SingleHiEcoDangerResolution", t.KindResolution()},
        {"SingleHiEcoDangerResolutionPlus", t.KindResolutionPlus()},
        {"SingleHiEcoDangerClassResult", t.ClassName(c.GetClassResultByHiEcoDanger(o.HiEcoDanger))},
        {"SingleObjectGOPrefix", t.FlagPrefix(o.ObjectGO)},
        {"SingleObjectGOClassResult", t.ClassName(c.GetClassResultByObjectGO(o.ObjectGO))},
        {"SingleObjectGOResolutionPostfix", t.GoPostfix()},
        {"SingleObjectHighDangPrefix", t.FlagPrefix(o.ObjectHighDang)},
        {"SingleObjectHighDangClassResult", t.ClassName(c.GetClassResultByObjectGO(o.ObjectHighDang))},
        {"SingleObjectHighDangResolutionPostfix", t.HighDangPostfix()},
        {"SingleRemontResolution", t.Repair(0)},
        {"SingleRemontResolutionPlus", t.Repair(1)},
        {"SingleRemontResolutionPlusPlus", t.Repair(2)},
        {"SingleLossEconomicAmountFormula", QStringLiteral("Ф = ") + t.LossFormula(true)},
        {"SingleLossEconomicAmountWhere", t.LossWhere()},
        {"SingleLossEconomicMinWageFormula", t.MinWageLine()},
        {"SingleLossEconomicClassResult", t.ClassName(c.GetClassResultByLossEconomicSize(o.Losseconomicsize))},
        {"SingleLossEconomicAmount", t.InBrackets(t.Amount(o.LosseconomicAmount))},
        {"SingleRatioMainAmount", t.InBrackets(BcGeneral(o.RatioMainAmount))},
        {"SingleObjectAmount", t.ObjectAmountText()},
        // The cost formula lives in a row only while it is edited; a report
        // is made from the objects, whose cost text holds its formula.
        {"SingleObjectAmountFormula", QString()},
        {"SingleAgeUse", t.InBrackets(QString::number(o.AgeUse))},
        {"SingleRatioAmortize", t.InBrackets(BcGeneral(o.RatioAmortize))},
        {"SingleObjectViewCount", QStringLiteral(" (1)")},
        {"SingleClassResult", t.ClassName(o.ClassResultPrint)},
    };
}

} // namespace

int BuildClassMainTemplate2013(int typeRascheta, int langReport)
{
    if (typeRascheta == 1)
        return langReport == 1 ? 10 : 12;
    return langReport == 1 ? 6 : 8;
}

int BuildClassLangOfTemplate2013(int reportId) { return reportId == 8 || reportId == 12 ? 0 : 1; }

QStringList BuildClassDocumentProperties2013() { return NamesOf(DocumentProperties2013, std::size(DocumentProperties2013)); }
QStringList BuildClassObjectProperties2013() { return NamesOf(ObjectProperties2013, std::size(ObjectProperties2013)); }
QStringList BuildClassLists2013() { return NamesOf(Lists2013, std::size(Lists2013)); }

void BuildReport2013(TWordDocument &main, const TWordDocument &block, const TBuildClassReportData &data)
{
    TCollBuildClass &list = *data.List;
    const TBuildClassCalc calc(data.TypeRascheta, data.LangReport);
    calc.CalcGroupObjectParams(list);
    const int lang = data.LangReport == 1 ? 1 : 0;
    const TTexts2013 &texts = Texts2013[lang];

    // Object blocks.
    MergeObjectDescription(main, block, list, nullptr,
                           [&](const TBuildClassObject &o, const QString &from, const QString &to) {
                               const TObjectTexts2013 t(calc, data, o);
                               for (const auto &[name, value] : ObjectValues(t))
                                   UpdateSingleObjectField(main, from, to, value, name, o.Id);
                           });

    // Document properties, of the first object.
    const TBuildClassObject *first = list.First();
    if (!first)
        return;
    const TBuildClassObject &o = *first;
    const TObjectTexts2013 t(calc, data, o);
    const TBuildClassParams &params = *list.BuildClassResult;
    const int always = o.AlwaysPeople * o.ObjectCount;
    const int once = o.OncePeople * o.ObjectCount;
    const int outside = o.OutsidePeople * o.ObjectCount;
    const bool single = o.IsSingle();
    const bool complex = calc.FindComplexObject(list) != nullptr;
    const std::pair<const char *, QString> values[] = {
        {"LeftHeader", lang == 0 ? params.LeftHeader : params.LeftHeaderUA},
        {"RightHeader", lang == 0 ? params.RightHeader : params.RightHeaderUa},
        {"EstimNumber", params.EstimNumber},
        {"MainObjectName", o.ObjectName},
        {"AlwaysPeopleCount", QString::number(always)},
        {"OncePeopleCount", QString::number(once)},
        {"OutsidePeopleCount", QString::number(outside)},
        {"AlwaysPeopleClassResult", t.ClassName(calc.GetClassResultByAlwaysPeople(always))},
        {"AlwaysPeopleCategoryComplexity", t.CategoryName(calc.GetCategoryComplexityByAlwaysPeople(always))},
        {"OncePeopleClassResult", t.ClassName(calc.GetClassResultByOncePeople(once))},
        {"OncePeopleCategoryComplexity", t.CategoryName(calc.GetCategoryComplexityByOncePeople(once))},
        {"OutsidePeopleClassResult", t.ClassName(calc.GetClassResultByOutsidePeople(outside))},
        {"OutsidePeopleCategoryComplexity", t.CategoryName(calc.GetCategoryComplexityByOutsidePeople(outside))},
        {"CultureTypePrefix", t.Prefix(o.Lossculturetype)},
        {"CultureTypePostfix", t.CulturePostfix()},
        {"CultureTypeClassResult", t.ClassName(calc.GetClassResultByLossCultureType(o.Lossculturetype))},
        {"CultureTypeCategoryComplexity", t.CategoryName(calc.GetCategoryComplexityByLossCultureType(o.Lossculturetype))},
        {"SuspendTransportLevelPrefix", t.Prefix(o.Suspendtransportlevel)},
        {"SuspendTransportLevelPostfix", t.LevelPostfix()},
        {"SuspendTransportLevelClassResult",
         t.ClassName(calc.GetClassResultBySuspendTransportLevel(o.Suspendtransportlevel))},
        {"SuspendTransportLevelCategoryComplexity",
         t.CategoryName(calc.GetCategoryComplexityBySuspendTransportLevel(o.Suspendtransportlevel))},
        {"HiEcoDanger", t.KindPrefix()},
        {"HiEcoDangerName", t.KindName()},
        {"HiEcoDangerResolution", t.KindResolution()},
        {"HiEcoDangerResolutionPlus", t.KindResolutionPlus()},
        {"HiEcoDangerClassResult", t.ClassName(calc.GetClassResultByHiEcoDanger(o.HiEcoDanger))},
        {"HiEcoDangerCategoryComplexity", t.CategoryName(calc.GetCategoryComplexityByHiEcoDanger(o.HiEcoDanger))},
        {"ObjectGOPrefix", t.FlagPrefix(o.ObjectGO)},
        {"ObjectGOClassResult", t.ClassName(calc.GetClassResultByObjectGO(o.ObjectGO))},
        {"ObjectGOCategoryComplexity", t.CategoryName(calc.GetCategoryComplexityByObjectGO(o.ObjectGO))},
        {"ObjectGOResolutionPostfix", t.GoPostfix()},
        {"ObjectHighDangPrefix", t.FlagPrefix(o.ObjectHighDang)},
        {"ObjectHighDangClassResult", t.ClassName(calc.GetClassResultByObjectGO(o.ObjectHighDang))},
        {"ObjectHighDangCategoryComplexity", t.CategoryName(calc.GetCategoryComplexityByObjectGO(o.ObjectHighDang))},
        {"ObjectHighDangResolutionPostfix", t.HighDangPostfix()},
        {"RemontResolution", t.Repair(0)},
        {"RemontResolutionPlus", t.Repair(1)},
        {"RemontResolutionPlusPlus", t.Repair(2)},
        {"LossEconomicAmountFormula", t.Amount(o.LosseconomicAmount)},
        {"ObjectListPrefix", complex ? T(texts.Composition) : QString()},
        {"LossEconomicMinWageFormula", t.MinWageLine()},
        {"LossEconomicClassResult", t.ClassName(calc.GetClassResultByLossEconomicSize(o.Losseconomicsize))},
        {"LossEconomicCategoryComplexity",
         t.CategoryName(calc.GetCategoryComplexityByLossEconomicSize(o.Losseconomicsize))},
        {"LossEconomicAmount", t.InBrackets(t.Amount(o.LosseconomicAmount))},
        {"RatioMainAmount", single ? t.InBrackets(BcGeneral(o.RatioMainAmount)) : QString()},
        {"ObjectAmount", single ? t.ObjectAmountText() : QString()},
        {"AgeUse", single ? t.InBrackets(QString::number(o.AgeUse)) : QString()},
        {"RatioAmortize", single ? t.InBrackets(BcGeneral(o.RatioAmortize)) : QString()},
        {"ObjectViewCount", t.InBrackets(QString::number(calc.GetObjectCount(list, BuildClassSingle)))},
        {"CategoryComplexity", t.CategoryName(o.CategoryComplexityPrint)},
        {"ClassResult", t.ClassName(o.ClassResultPrint)},
    };
    for (const auto &[name, value] : values)
        main.SetProperty(QString::fromLatin1(name), value);

    // The lists.
    QStringList objects;
    QStringList losses;
    const int firstSingle = complex ? 1 : 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TBuildClassObject &s = *list.GetItem(i);
        if (!s.IsSingle())
            continue;
        if (complex)
            objects << QStringLiteral("- ") + s.ObjectName + QLatin1Char('\r');
        QString line = TObjectTexts2013(calc, data, s).LossFormula(false);
        if (i == firstSingle)
            line = QStringLiteral("Ф = ") + line;
        line += i == list.Count() - 1 ? QStringLiteral("\r = ") : QStringLiteral(" + \r");
        losses << line;
    }
    QStringList where;
    if (list.Count() == 1 && single) {
        const QString lines = t.LossWhere();
        if (!lines.isEmpty())
            where << T(texts.Where) + lines + QLatin1Char('\r');
    }
    SetMsReportPropList(main, QStringLiteral("ObjectList"), objects);
    SetMsReportPropList(main, QStringLiteral("LossEconomicAmountFormulaList"), losses);
    SetMsReportPropList(main, QStringLiteral("LossEconomicAmountFormulaListWhere"), where);
    SetMsReportPropList(main, QStringLiteral("Signatures"), SignatureLines(data.Signatures, lang));
    main.UpdateFields();
}
