#include "UBuildClassReport8855.h"

#include "ClassCalculatorU.h"
#include "UBuildClassCalc.h"
#include "UBuildClassReportCommon.h"
#include "UClassBuildClass.h"
#include "WordDocument.h"

#include <QSet>

#include <utility>

namespace {

struct TTexts8855 {
    const char16_t *NotThreatens;
    const char16_t *Threatens;
    const char16_t *Culture[2];
    const char16_t *Level[4];
    const char16_t *Composition;
    const char16_t *ByKind;
    const char16_t *HighDangLaw;
    const char16_t *Where;
    const char16_t *Repair;
    const char16_t *RepairVerb;
    const char16_t *NoKinds;
};

const TTexts8855 Texts8855[2] = {
    {u"не угрожает",
     u"может угрожать",
     {u" местного значения", u" национального значения"},
     {u" объектного уровня", u" местного уровня", u" регионального уровня", u" общегосударственного уровня"},
     u"В состав комплекса входят следующие сооружения:",
     u" по виду деятельности ",
     u" согласно Закону Украины \"Об объектах повышенной опасности\" ",
     u"где:\r",
     u"Согласно п.4.3 ДСТУ 8855:2019 \"Класс последствий (ответственности) может быть определен для части "
     u"(обособленной) части объекта\" - класс последствий для части (обособленной части) объекта",
     u" установлен -",
     u"не установлено."},
    {u"не загрожує",
     u"може загрожувати",
     {u" місцевого значення", u" національного значення"},
     {u" об`єктового рівня", u" місцевого рівня", u" регіонального рівня", u" загальнодержавного рівня"},
     u"До складу комплексу входять наступні споруди:",
     u" за видом діяльності ",
     u" згідно з Законом України \"Про об'єкти підвищеної небезпеки\"",
     u"де:\r",
     u"Згідно з п.4.3 ДСТУ 8855:2019 «Клас наслідків (відповідальності) може бути визначено для частини "
     u"(відокремленої частини) об’єкта» - клас наслідків для частини (відокремленої частини) об’єкта ",
     u" встановлено -",
     u"не встановлено."},
};

QString T8855(const char16_t *text) { return QString::fromUtf16(text); }

const QString Amount8855 = QStringLiteral("0.##");
const QString CivilDefence8855 = QStringLiteral(" (п. 4.16 ДСТУ-Н Б В.1.2-16:2013)");

// The texts of one object as the report of the 2019 norm names them.
class TObjectTexts8855 {
public:
    TObjectTexts8855(const TBuildClassCalc &calc, const TBuildClassReportData &data, const TBuildClassObject &o)
        : C(calc), D(data), X(Texts8855[data.LangReport == 1 ? 1 : 0]), O(o)
    {
    }

    QString Amount(double v) const { return BcFormat(Amount8855, v); }
    QString ClassName(int code) const { return DecodeClassResultId(code); }
    QString CategoryName(int code) const { return DecodeCategoryComplexityId(code); }
    QString InBrackets(const QString &value) const { return QStringLiteral(" (") + value + QLatin1Char(')'); }

    QString Prefix(int value) const { return T8855(value == 0 ? X.NotThreatens : X.Threatens); }
    QString CulturePostfix() const
    {
        const int t = O.Lossculturetype;
        return t == 1 || t == 2 ? T8855(X.Culture[t - 1]).toLower() : QString();
    }
    QString LevelPostfix() const
    {
        const int l = O.Suspendtransportlevel;
        return l >= 1 && l <= 4 ? T8855(X.Level[l - 1]).toLower() : QString();
    }

    // The activity kinds the object's list checks, in table order.
    std::vector<const THiEcoDangerRow *> CheckedKinds() const
    {
        QSet<int> ids;
        for (const QString &word : O.CheckHiEcoDanger.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = word.trimmed().toInt(&ok);
            if (ok)
                ids.insert(id);
        }
        std::vector<const THiEcoDangerRow *> kinds;
        for (const THiEcoDangerRow &k : D.Kinds)
            if (ids.contains(k.Id))
                kinds.push_back(&k);
        return kinds;
    }
    QString KindName(const THiEcoDangerRow &k) const { return D.LangReport == 1 ? k.Name : k.NameRu; }

    // The single kind code of older calculations decides whether the texts
    // of the kinds appear; the names are those of the checked kinds.
    bool HasKind() const { return O.HiEcoDanger >= 1 && O.HiEcoDanger <= 59; }
    void KindParts(QString &first, QString &rest) const
    {
        QString names;
        for (const THiEcoDangerRow *k : CheckedKinds())
            names += QLatin1Char(' ') + KindName(*k);
        BcSplitLongText(names, first, rest);
    }
    QString KindPrefix() const { return HasKind() ? QString() : QStringLiteral("не "); }
    QString KindNameText() const
    {
        if (!HasKind())
            return QString();
        QString first, rest;
        KindParts(first, rest);
        return T8855(X.ByKind) + QLatin1Char('"') + first + QLatin1Char('"');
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
    int KindsClass() const { return ClassOfHiEcoDangerList(O.CheckHiEcoDanger); }
    int KindsCategory() const { return CategoryOfHiEcoDangerList(O.CheckHiEcoDanger); }
    // "- name - SHIFR;" per checked kind, the last one ending with ".".
    QStringList KindLines() const
    {
        const std::vector<const THiEcoDangerRow *> kinds = CheckedKinds();
        if (kinds.empty())
            return {T8855(X.NoKinds)};
        QStringList lines;
        for (size_t i = 0; i < kinds.size(); ++i)
            lines << QStringLiteral("- ") + KindName(*kinds[i]).trimmed() + QStringLiteral(" - ") + kinds[i]->Shifr
                         + (i + 1 == kinds.size() ? QStringLiteral(".\r") : QStringLiteral(";\r"));
        return lines;
    }

    QString FlagPrefix(int flag) const { return flag == 1 ? QString() : QStringLiteral("не "); }
    QString GoClause() const { return O.ObjectGO == 1 ? CivilDefence8855 : QString(); }
    QString HighDangClause() const { return O.ObjectHighDang == 1 ? T8855(X.HighDangLaw) : QString(); }

    bool HasRepair() const { return O.Remont >= 0 && O.Remont <= 2; }
    QString Repair() const { return HasRepair() ? T8855(X.Repair) : QString(); }
    QString RepairPlus() const { return HasRepair() ? O.ObjectName : QString(); }
    QString RepairPlusPlus() const
    {
        return HasRepair() ? T8855(X.RepairVerb) + ClassName(C.GetClassResultByRemont(O.Remont)) + QLatin1Char('.')
                           : QString();
    }

    // A formula set as the report shows it: the value alone without a
    // script, else the expression, or (full) the formula, the expression and
    // the value.
    QString SetFormula(TCollCalculator &set, double value, bool full) const
    {
        if (BcFormulaOf(set).isEmpty())
            return Amount(value);
        if (full)
            return BcFullFormula(set, Amount(value));
        bool any = false;
        return BcExpressionOf(set, any);
    }
    QString LossFormula(bool full) const
    {
        if (O.ObjectAmount != 0) {
            QString text = BcGeneral(O.RatioMainAmount) + QStringLiteral(" * ") + Amount(O.ObjectCount * O.ObjectAmount)
                           + QStringLiteral(" * (1 - 1/2 * ") + QString::number(O.AgeUse) + QStringLiteral(" * ")
                           + BcGeneral(O.RatioAmortize) + QStringLiteral(") ");
            if (full)
                text += QStringLiteral("= ") + Amount(O.LosseconomicAmount);
            return text;
        }
        return SetFormula(*O.LossEconomicAmountFormula, O.LosseconomicAmount, full);
    }
    QString SocialFormula(bool full) const
    {
        return SetFormula(*O.LossSocialAmountFormula, O.LossSocialAmountFormulaResult, full);
    }
    QString ObjectAmountText() const
    {
        const double value = O.ObjectCount * O.ObjectAmount;
        TCollCalculator &set = *O.ObjectAmountFormula;
        // The template puts the text right after its "грн".
        if (BcFormulaOf(set).isEmpty())
            return QLatin1Char(' ') + Amount(value);
        return QLatin1Char(' ') + BcFullFormula(set, Amount(value));
    }
    QString Where(TCollCalculator &set) const
    {
        if (BcFormulaOf(set).isEmpty())
            return QString();
        const QString lines = BcVariableLines(set, D.LangReport);
        return lines.isEmpty() ? QString() : T8855(X.Where) + lines;
    }
    QString LossWhere() const { return O.ObjectAmount != 0 ? QString() : Where(*O.LossEconomicAmountFormula); }
    double Total() const { return O.LosseconomicAmount + O.LossSocialAmountFormulaResult; }
    QString TotalLine() const
    {
        return QStringLiteral("Ф = ") + Amount(O.LosseconomicAmount) + QStringLiteral(" + ")
               + Amount(O.LossSocialAmountFormulaResult) + QStringLiteral(" = ") + Amount(Total());
    }
    QString MinWageLine() const
    {
        return Amount(Total()) + QStringLiteral(" / ") + Amount(O.MinimumWage) + QStringLiteral(" = ")
               + Amount(O.Losseconomicsize);
    }

    const TBuildClassCalc &C;
    const TBuildClassReportData &D;
    const TTexts8855 &X;
    const TBuildClassObject &O;
};

const char *const DocumentProperties8855[] = {
    "LeftHeader", "RightHeader", "EstimNumber", "MainObjectName", "AlwaysPeopleCount", "OncePeopleCount",
    "OutsidePeopleCount", "AlwaysPeopleClassResult", "OncePeopleClassResult", "OutsidePeopleClassResult",
    "AlwaysPeopleCategoryComplexity", "OncePeopleCategoryComplexity", "OutsidePeopleCategoryComplexity",
    "CultureTypePrefix", "CultureTypePostfix", "CultureTypeClassResult", "CultureTypeCategoryComplexity",
    "SuspendTransportLevelPrefix", "SuspendTransportLevelPostfix", "SuspendTransportLevelClassResult",
    "SuspendTransportLevelCategoryComplexity", "HiEcoDanger", "HiEcoDangerName", "HiEcoDangerResolution",
    "HiEcoDangerResolutionPlus", "HiEcoDangerClassResult", "HiEcoDangerCategoryComplexity", "ObjectGOPrefix",
    "ObjectGOClassResult", "ObjectGOCategoryComplexity", "ObjectGOResolutionPostfix", "ObjectHighDangPrefix",
    "ObjectHighDangClassResult", "ObjectHighDangCategoryComplexity", "ObjectHighDangResolutionPostfix",
    "RemontResolution", "RemontResolutionPlus", "RemontResolutionPlusPlus", "LossEconomicAmountFormula",
    "LossSocialAmountFormula", "LossSocialAmountWhere", "LossItogResultFormula", "LossItogResult", "ObjectListPrefix",
    "LossEconomicMinWageFormula", "LossEconomicClassResult", "LossEconomicCategoryComplexity", "LossEconomicAmount",
    "RatioMainAmount", "AgeUse", "RatioAmortize", "ObjectAmount", "ObjectAmountWhere", "ObjectViewCount",
    "CategoryComplexity", "ClassResult",
};

const char *const ObjectProperties8855[] = {
    "ChildObjectName", "ChildObjectNameSecond", "SingleAlwaysPeopleCount", "SingleOncePeopleCount",
    "SingleOutsidePeopleCount", "SingleAlwaysPeopleClassResult", "SingleOncePeopleClassResult",
    "SingleOutsidePeopleClassResult", "SingleCultureTypePrefix", "SingleCultureTypePostfix",
    "SingleCultureTypeClassResult", "SingleSuspendTransportLevelPrefix", "SingleSuspendTransportLevelPostfix",
    "SingleSuspendTransportLevelClassResult", "SingleHiEcoDanger", "SingleHiEcoDangerName",
    "SingleHiEcoDangerResolution", "SingleHiEcoDangerResolutionPlus", "SingleHiEcoDangerClassResult",
    "SingleObjectGOPrefix", "SingleObjectGOClassResult", "SingleObjectGOResolutionPostfix",
    "SingleObjectHighDangPrefix", "SingleObjectHighDangClassResult", "SingleObjectHighDangResolutionPostfix",
    "SingleRemontResolution", "SingleRemontResolutionPlus", "SingleRemontResolutionPlusPlus",
    "SingleLossEconomicAmountFormula", "SingleLossEconomicAmountWhere", "SingleLossEconomicMinWageFormula",
    "SingleLossEconomicClassResult", "SingleLossEconomicAmount", "SingleLossSocialAmountFormula",
    "SingleLossSocialAmountWhere", "SingleLossItogResult", "SingleRatioMainAmount", "SingleAgeUse",
    "SingleRatioAmortize", "SingleObjectAmount", "SingleObjectAmountWhere", "SingleObjectAmountFormula",
    "SingleClassResult",
};

const char *const Lists8855[] = {"ObjectList", "Signatures", "LossEconomicAmountFormulaList",
                                 "LossEconomicAmountFormulaListWhere", "HiEcoDangerList"};

QStringList Names8855(const char *const *names, size_t count)
{
    QStringList list;
    for (size_t i = 0; i < count; ++i)
        list << QString::fromLatin1(names[i]);
    return list;
}

QString SingleKindsList(int id) { return QStringLiteral("SingleHiEcoDangerList") + QString::number(id) + QLatin1Char('_'); }

std::vector<std::pair<QString, QString>> ObjectValues8855(const TObjectTexts8855 &t)
{
    const TBuildClassCalc &c = t.C;
    const TBuildClassObject &o = t.O;
    return {
        {"ChildObjectName", o.ObjectName},
        {"ChildObjectNameSecond", o.ObjectName},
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
        {"SingleHiEcoDangerName", t.KindNameText()},
        {"SingleHiEcoDangerResolution", t.KindResolution()},
        {"SingleHiEcoDangerResolutionPlus", t.KindResolutionPlus()},
        {"SingleHiEcoDangerClassResult", t.ClassName(t.KindsClass())},
        {"SingleObjectGOPrefix", t.FlagPrefix(o.ObjectGO)},
        {"SingleObjectGOClassResult", t.ClassName(c.GetClassResultByObjectGO(o.ObjectGO))},
        {"SingleObjectGOResolutionPostfix", t.GoClause()},
        {"SingleObjectHighDangPrefix", t.FlagPrefix(o.ObjectHighDang)},
        {"SingleObjectHighDangClassResult", t.ClassName(c.GetClassResultByObjectGO(o.ObjectHighDang))},
        {"SingleObjectHighDangResolutionPostfix", t.HighDangClause()},
        {"SingleRemontResolution", t.Repair()},
        {"SingleRemontResolutionPlus", t.RepairPlus()},
        {"SingleRemontResolutionPlusPlus", t.RepairPlusPlus()},
        {"SingleLossEconomicAmountFormula", QStringLiteral("Ф = ") + t.LossFormula(true)},
        {"SingleLossEconomicAmountWhere", t.LossWhere()},
        {"SingleLossEconomicMinWageFormula", t.MinWageLine()},
        {"SingleLossEconomicClassResult", t.ClassName(c.GetClassResultByLossEconomicSize(o.Losseconomicsize))},
        {"SingleLossEconomicAmount", t.InBrackets(t.Amount(o.LosseconomicAmount))},
        {"SingleLossSocialAmountFormula", QStringLiteral("Ф = ") + t.SocialFormula(true)},
        {"SingleLossSocialAmountWhere", t.Where(*o.LossSocialAmountFormula)},
        {"SingleLossItogResult", t.TotalLine()},
        {"SingleRatioMainAmount", t.InBrackets(BcGeneral(o.RatioMainAmount))},
        {"SingleAgeUse", t.InBrackets(QString::number(o.AgeUse))},
        {"SingleRatioAmortize", t.InBrackets(BcGeneral(o.RatioAmortize))},
        {"SingleObjectAmount", t.ObjectAmountText()},
        {"SingleObjectAmountWhere", t.Where(*o.ObjectAmountFormula)},
        // A row holds its cost formula only while it is edited; reports are
        // made from the objects, whose cost text holds its formula.
        {"SingleObjectAmountFormula", QString()},
        {"SingleClassResult", t.ClassName(o.ClassResultPrint)},
    };
}

} // namespace

QStringList BuildClassDocumentProperties8855() { return Names8855(DocumentProperties8855, std::size(DocumentProperties8855)); }
QStringList BuildClassObjectProperties8855() { return Names8855(ObjectProperties8855, std::size(ObjectProperties8855)); }
QStringList BuildClassLists8855() { return Names8855(Lists8855, std::size(Lists8855)); }

void BuildReport8855(TWordDocument &main, const TWordDocument &block, const TBuildClassReportData &data)
{
    TCollBuildClass &list = *data.List;
    const TBuildClassCalc calc(2, data.LangReport);
    calc.CalcGroupObjectParams(list);
    const int lang = data.LangReport == 1 ? 1 : 0;
    const TTexts8855 &texts = Texts8855[lang];

    MergeObjectDescription(
        main, block, list,
        [&](const TBuildClassObject &, int id) {
            if (!main.HasBookmark(SingleKindsList(id)))
                main.RenameBookmark(QStringLiteral("SingleHiEcoDangerList"), SingleKindsList(id));
        },
        [&](const TBuildClassObject &o, const QString &from, const QString &to) {
            const TObjectTexts8855 t(calc, data, o);
            for (const auto &[name, value] : ObjectValues8855(t))
                UpdateSingleObjectField(main, from, to, value, name, o.Id);
            SetMsReportPropListInBlock(main, from, to, SingleKindsList(o.Id), t.KindLines());
        });

    const TBuildClassObject *first = list.First();
    if (!first)
        return;
    const TBuildClassObject &o = *first;
    const TObjectTexts8855 t(calc, data, o);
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
        {"OncePeopleClassResult", t.ClassName(calc.GetClassResultByOncePeople(once))},
        {"OutsidePeopleClassResult", t.ClassName(calc.GetClassResultByOutsidePeople(outside))},
        {"AlwaysPeopleCategoryComplexity", t.CategoryName(calc.GetCategoryComplexityByAlwaysPeople(always))},
        {"OncePeopleCategoryComplexity", t.CategoryName(calc.GetCategoryComplexityByOncePeople(once))},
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
        {"HiEcoDangerName", t.KindNameText()},
        {"HiEcoDangerResolution", t.KindResolution()},
        {"HiEcoDangerResolutionPlus", t.KindResolutionPlus()},
        {"HiEcoDangerClassResult", t.ClassName(t.KindsClass())},
        {"HiEcoDangerCategoryComplexity", t.CategoryName(t.KindsCategory())},
        {"ObjectGOPrefix", t.FlagPrefix(o.ObjectGO)},
        {"ObjectGOClassResult", t.ClassName(calc.GetClassResultByObjectGO(o.ObjectGO))},
        {"ObjectGOCategoryComplexity", t.CategoryName(calc.GetCategoryComplexityByObjectGO(o.ObjectGO))},
        {"ObjectGOResolutionPostfix", t.GoClause()},
        {"ObjectHighDangPrefix", t.FlagPrefix(o.ObjectHighDang)},
        {"ObjectHighDangClassResult", t.ClassName(calc.GetClassResultByObjectGO(o.ObjectHighDang))},
        {"ObjectHighDangCategoryComplexity", t.CategoryName(calc.GetCategoryComplexityByObjectGO(o.ObjectHighDang))},
        {"ObjectHighDangResolutionPostfix", t.HighDangClause()},
        {"RemontResolution", t.Repair()},
        {"RemontResolutionPlus", t.RepairPlus()},
        {"RemontResolutionPlusPlus", t.RepairPlusPlus()},
        {"LossEconomicAmountFormula", t.Amount(o.LosseconomicAmount)},
        {"LossSocialAmountFormula", QStringLiteral("Ф = ") + t.SocialFormula(true)},
        {"LossSocialAmountWhere", t.Where(*o.LossSocialAmountFormula)},
        {"LossItogResultFormula", t.Amount(t.Total())},
        {"LossItogResult", t.TotalLine()},
        {"ObjectListPrefix", complex ? T8855(texts.Composition) : QString()},
        {"LossEconomicMinWageFormula", t.MinWageLine()},
        {"LossEconomicClassResult", t.ClassName(calc.GetClassResultByLossEconomicSize(o.Losseconomicsize))},
        {"LossEconomicCategoryComplexity",
         t.CategoryName(calc.GetCategoryComplexityByLossEconomicSize(o.Losseconomicsize))},
        {"LossEconomicAmount", t.InBrackets(t.Amount(o.LosseconomicAmount))},
        {"RatioMainAmount", single ? t.InBrackets(BcGeneral(o.RatioMainAmount)) : QString()},
        {"AgeUse", single ? t.InBrackets(QString::number(o.AgeUse)) : QString()},
        {"RatioAmortize", single ? t.InBrackets(BcGeneral(o.RatioAmortize)) : QString()},
        {"ObjectAmount", single ? t.ObjectAmountText() : QString()},
        {"ObjectAmountWhere", single ? t.Where(*o.ObjectAmountFormula) : QString()},
        {"ObjectViewCount", t.InBrackets(QString::number(calc.GetObjectCount(list, BuildClassSingle)))},
        {"CategoryComplexity", t.CategoryName(o.CategoryComplexityPrint)},
        {"ClassResult", t.ClassName(o.ClassResultPrint)},
    };
    for (const auto &[name, value] : values)
        main.SetProperty(QString::fromLatin1(name), value);

    QStringList objects;
    QStringList losses;
    const int firstSingle = complex ? 1 : 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TBuildClassObject &s = *list.GetItem(i);
        if (!s.IsSingle())
            continue;
        if (complex)
            objects << QStringLiteral("- ") + s.ObjectName + QLatin1Char('\r');
        QString line = TObjectTexts8855(calc, data, s).LossFormula(false);
        if (i == firstSingle)
            line = QStringLiteral("Ф = ") + line;
        line += i == list.Count() - 1 ? QStringLiteral("\r = ") : QStringLiteral(" + \r");
        losses << line;
    }
    QStringList where;
    if (list.Count() == 1 && single) {
        const QString lines = t.LossWhere();
        if (!lines.isEmpty())
            where << lines + QLatin1Char('\r');
    }
    SetMsReportPropList(main, QStringLiteral("ObjectList"), objects);
    SetMsReportPropList(main, QStringLiteral("Signatures"), SignatureLines(data.Signatures, lang));
    SetMsReportPropList(main, QStringLiteral("LossEconomicAmountFormulaList"), losses);
    SetMsReportPropList(main, QStringLiteral("LossEconomicAmountFormulaListWhere"), where);
    SetMsReportPropList(main, QStringLiteral("HiEcoDangerList"), t.KindLines());
    main.UpdateFields();
}
