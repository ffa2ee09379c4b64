/*
 * Builds the Word report of the 2019 norm along the same path as the 2013 one: recompute, merge
 * the object blocks, write the properties of the first object, insert the numbered lists, refresh
 * the fields. It adds a social loss to the economic one, explains the variables of its formulas,
 * and prints a list of activity kinds for the document and for each object block. TObjectTexts8855
 * overrides the wording and the loss total, so shared lines such as the minimum-wage one use the
 * sum of both losses. The kind lists depend on bookmarks that are renamed per object right after a
 * block is pasted, before the block is filled.
 */
#include "UBuildClassReport8855.h"

#include "ClassCalculatorU.h"
#include "UBuildClassCalc.h"
#include "UBuildClassReportCommon.h"
#include "UClassBuildClass.h"
#include "WordDocument.h"

#include <QSet>

#include <utility>

namespace {

// The texts of the report the 2013 norm words otherwise, Russian (0) and
// Ukrainian (1).
struct TTexts8855 {
    // Four levels, where level 1 is the object level. The 2013 table starts with the local level,
    // so one and the same number is worded differently in the two reports.
    const char16_t *Level[4];
    // The object's own name is printed between Repair and RepairVerb, and the class name comes
    // after the verb.
    const char16_t *Repair;
    const char16_t *RepairVerb;
    // Stands in the kinds list as its one line when no checked kind is found.
    const char16_t *NoKinds;
};

const TTexts8855 Texts8855[2] = {
    {{u" объектного уровня", u" местного уровня", u" регионального уровня", u" общегосударственного уровня"},
     u"Согласно п.4.3 ДСТУ 8855:2019 \"Класс последствий (ответственности) может быть определен для части "
     u"(обособленной) части объекта\" - класс последствий для части (обособленной части) объекта",
     u" установлен -",
     u"не установлено."},
    {{u" об`єктового рівня", u" місцевого рівня", u" регіонального рівня", u" загальнодержавного рівня"},
     u"Згідно з п.4.3 ДСТУ 8855:2019 «Клас наслідків (відповідальності) може бути визначено для частини "
     u"(відокремленої частини) об’єкта» - клас наслідків для частини (відокремленої частини) об’єкта ",
     u" встановлено -",
     u"не встановлено."},
};

// Decimals appear here just when they are needed, so 300 has none and 12.50 is shown with a single
// 5.
const QString Amount8855 = QStringLiteral("0.##");

const TTexts8855 &TextsOf8855(const TBuildClassReportData &data) { return Texts8855[data.LangReport == 1 ? 1 : 0]; }

// The texts of one object as the report of the 2019 norm names them.
class TObjectTexts8855 : public TBcObjectTexts {
public:
    // The table is looked up for the base as well, since N is initialised after it. The array
    // length lets LevelPostfix accept levels up to 4.
    TObjectTexts8855(const TBuildClassCalc &calc, const TBuildClassReportData &data, const TBuildClassObject &o)
        : TBcObjectTexts(calc, data, o, Amount8855, TextsOf8855(data).Level, int(std::size(TextsOf8855(data).Level))),
          N(TextsOf8855(data))
    {
    }

    // The activity kinds the object's list checks, in table order.
    std::vector<const THiEcoDangerRow *> CheckedKinds() const
    {
        // Collecting the ids in a set drops duplicates and leaves the order to the table. With the
        // text "7, 3,x,3" and rows 1, 3 and 7 the result is rows 3 and 7; the word x is skipped,
        // and an id without a row yields nothing.
        QSet<int> ids;
        for (const QString &word : O.CheckHiEcoDanger.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = word.trimmed().toInt(&ok);
            if (ok)
                ids.insert(id);
        }
        // The pointers lead into D.Kinds, so they hold while the report data lives and its vector
        // is not changed.
        std::vector<const THiEcoDangerRow *> kinds;
        for (const THiEcoDangerRow &k : D.Kinds)
            if (ids.contains(k.Id))
                kinds.push_back(&k);
        return kinds;
    }
    QString KindName(const THiEcoDangerRow &k) const { return D.LangReport == 1 ? k.Name : k.NameRu; }

    // The single kind code of older calculations decides whether the texts
    // of the kinds appear; the names are those of the checked kinds.
    void KindParts(QString &first, QString &rest) const override
    {
        // Each name is preceded by a space, so the joined text also starts with one. The names
        // have no other separator.
        QString names;
        for (const THiEcoDangerRow *k : CheckedKinds())
            names += QLatin1Char(' ') + KindName(*k);
        // The base class asks for these parts after HasKind has accepted the single code, so
        // checked kinds without such a code appear in KindLines but not in these texts.
        BcSplitLongText(names, first, rest);
    }
    // The checked list is passed on as raw text, so class and category do not depend on which rows
    // D.Kinds holds.
    int KindClass() const override { return ClassOfHiEcoDangerList(O.CheckHiEcoDanger); }
    int KindCategory() const override { return CategoryOfHiEcoDangerList(O.CheckHiEcoDanger); }
    // "- name - SHIFR;" per checked kind, the last one ending with ".".
    QStringList KindLines() const
    {
        const std::vector<const THiEcoDangerRow *> kinds = CheckedKinds();
        if (kinds.empty())
            return {BcText(N.NoKinds)};
        QStringList lines;
        // The carriage return closes each line as a paragraph of its own. Two kinds give one line
        // ending in ";" and one ending in "."; a single kind gets "." at once.
        for (size_t i = 0; i < kinds.size(); ++i)
            lines << QStringLiteral("- ") + KindName(*kinds[i]).trimmed() + QStringLiteral(" - ") + kinds[i]->Shifr
                         + (i + 1 == kinds.size() ? QStringLiteral(".\r") : QStringLiteral(";\r"));
        return lines;
    }

    // The clause, the object's name, the verb with the class.
    QString Repair(int part) const override
    {
        // The same range check as in the 2013 texts: outside 0 to 2 the clause, the name and the
        // verb vanish together.
        if (O.Remont < 0 || O.Remont > 2)
            return QString();
        if (part == 0)
            return BcText(N.Repair);
        if (part == 1)
            return O.ObjectName;
        return BcText(N.RepairVerb) + ClassName(C.GetClassResultByRemont(O.Remont)) + QLatin1Char('.');
    }

    QString SocialFormula(bool full) const
    {
        // The result is the stored social loss; it is printed beside the formula, not worked out
        // from it here.
        return SetFormula(*O.LossSocialAmountFormula, O.LossSocialAmountFormulaResult, full);
    }
    QString ObjectAmountText() const
    {
        // The cost of one object times the number of such objects, which is also the amount the
        // loss formula starts from.
        const double value = O.ObjectCount * O.ObjectAmount;
        TCollCalculator &set = *O.ObjectAmountFormula;
        // The template puts the text right after its "грн".
        if (BcFormulaOf(set).isEmpty())
            return QLatin1Char(' ') + Amount(value);
        // Reads as the formula, the formula with its values if it has any, and then the product
        // computed above.
        return QLatin1Char(' ') + BcFullFormula(set, Amount(value));
    }
    QString Where(TCollCalculator &set) const { return WhereText(WhereLines(set)); }
    QString LossWhere() const override { return WhereText(LossWhereLines()); }
    // Replaces the base total, which is the economic loss alone. MinWageLine calls it virtually,
    // so with losses of 1000 and 200 its dividend is 1200.
    double LossTotal() const override { return O.LosseconomicAmount + O.LossSocialAmountFormulaResult; }
    QString TotalLine() const
    {
        // Losses of 1000 and 200 read "Ф = 1000 + 200 = 1200".
        return QStringLiteral("Ф = ") + Amount(O.LosseconomicAmount) + QStringLiteral(" + ")
               + Amount(O.LossSocialAmountFormulaResult) + QStringLiteral(" = ") + Amount(LossTotal());
    }

    const TTexts8855 &N;
};

// Listed in the order BcDocumentValues emits them when classesFirst is true: the three people
// classes, then the three categories. The social loss and total names come from the losses
// argument, the cost names from costs.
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

// Base names, to which the object id is added on writing. The per-object kind lists are missing
// here because SingleKindsList makes their names from the id.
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

QString SingleKindsList(int id) { return QStringLiteral("SingleHiEcoDangerList") + QString::number(id) + QLatin1Char('_'); }

TBcValues ObjectValues8855(const TObjectTexts8855 &t)
{
    const TBuildClassObject &o = t.O;
    // The true adds ChildObjectNameSecond, a second property with the same object name.
    TBcValues values = BcObjectValues(t, true);
    const std::pair<const char *, QString> own[] = {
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
    for (const auto &[name, value] : own)
        values.emplace_back(QString::fromLatin1(name), value);
    return values;
}

} // namespace

QStringList BuildClassDocumentProperties8855() { return BcNames(DocumentProperties8855, std::size(DocumentProperties8855)); }
QStringList BuildClassObjectProperties8855() { return BcNames(ObjectProperties8855, std::size(ObjectProperties8855)); }
QStringList BuildClassLists8855() { return BcNames(Lists8855, std::size(Lists8855)); }

void BuildReport8855(TWordDocument &main, const TWordDocument &block, const TBuildClassReportData &data)
{
    TCollBuildClass &list = *data.List;
    // The variant is fixed at 2, so data.TypeRascheta has no effect on this report.
    const TBuildClassCalc calc(2, data.LangReport);
    // Comes before the blocks and texts, which read the results stored in the objects.
    calc.CalcGroupObjectParams(list);
    const int lang = data.LangReport == 1 ? 1 : 0;

    MergeObjectDescription(
        main, block, list,
        [&](const TBuildClassObject &, int id) {
            // A pasted block brings the template's bookmark under its common name. Renaming it
            // here gives the fill step its insertion point and frees the common name for the next
            // paste. The check skips the rename when this object's bookmark already exists.
            if (!main.HasBookmark(SingleKindsList(id)))
                main.RenameBookmark(QStringLiteral("SingleHiEcoDangerList"), SingleKindsList(id));
        },
        [&](const TBuildClassObject &o, const QString &from, const QString &to) {
            const TObjectTexts8855 t(calc, data, o);
            UpdateSingleObjectFields(main, from, to, ObjectValues8855(t), o.Id);
            // The name with the id keeps the properties of one object's list from replacing those
            // of another, since properties belong to the whole document.
            SetMsReportPropListInBlock(main, from, to, SingleKindsList(o.Id), t.KindLines());
        });

    const TBuildClassObject *first = list.First();
    // An empty list ends here, after the blocks have been merged but before a property or list is
    // written.
    if (!first)
        return;
    const TBuildClassObject &o = *first;
    const TObjectTexts8855 t(calc, data, o);
    const bool single = o.IsSingle();
    // Unlike the costs below, these are filled for a complex first object too, from its own loss
    // fields.
    const TBcValues losses = {
        {QStringLiteral("LossSocialAmountFormula"), QStringLiteral("Ф = ") + t.SocialFormula(true)},
        {QStringLiteral("LossSocialAmountWhere"), t.Where(*o.LossSocialAmountFormula)},
        {QStringLiteral("LossItogResultFormula"), t.Amount(t.LossTotal())},
        {QStringLiteral("LossItogResult"), t.TotalLine()},
    };
    // Blank for a complex first object, whose blocks show these values for the single objects
    // instead.
    const TBcValues costs = {
        {QStringLiteral("AgeUse"), single ? t.InBrackets(QString::number(o.AgeUse)) : QString()},
        {QStringLiteral("RatioAmortize"), single ? t.InBrackets(BcGeneral(o.RatioAmortize)) : QString()},
        {QStringLiteral("ObjectAmount"), single ? t.ObjectAmountText() : QString()},
        {QStringLiteral("ObjectAmountWhere"), single ? t.Where(*o.ObjectAmountFormula) : QString()},
    };
    for (const auto &[name, value] : BcDocumentValues(t, list, true, losses, costs))
        main.SetProperty(name, value);

    const TBcLossLists lists = BcLossLists(t, list);
    // The document-wide kinds list comes from the first object; the blocks already have theirs.
    SetMsReportPropLists(main, {{QStringLiteral("ObjectList"), lists.Objects},
                                {QStringLiteral("Signatures"), SignatureLines(data.Signatures, lang)},
                                {QStringLiteral("LossEconomicAmountFormulaList"), lists.Losses},
                                {QStringLiteral("LossEconomicAmountFormulaListWhere"), lists.Where},
                                {QStringLiteral("HiEcoDangerList"), t.KindLines()}});
    main.UpdateFields();
}
