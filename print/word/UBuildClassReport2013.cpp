/*
 * Builds the Word report of the 2013 norm by turning the calculated objects into named document
 * properties, which the fields of the templates show. BuildReport2013 recomputes the list, has
 * MergeObjectDescription bring the per-object blocks into line with it, and then writes the
 * properties and numbered lists from the first object. TObjectTexts2013 supplies the wording that
 * differs from the 2019 norm, and the shared functions reach it through the virtual methods of
 * TBcObjectTexts. The name tables repeat by hand the names that are written, so a new property has
 * to be added in both places.
 */
#include "UBuildClassReport2013.h"

#include "ClassCalculatorU.h"
#include "UBuildClassCalc.h"
#include "UBuildClassReportCommon.h"
#include "UClassBuildClass.h"
#include "Util.h"
#include "WordDocument.h"

#include <utility>

namespace {

// The texts of the report the 2019 norm words otherwise, Russian (0) and
// Ukrainian (1).
struct TTexts2013 {
    // Indexed by Suspendtransportlevel - 1, so the order has to follow the level numbers 1 to 3.
    const char16_t *Level[3];
    // Consecutive pieces of one sentence, printed through three separate properties; the class
    // name is appended to the last piece.
    const char16_t *Repair[3];
};

const TTexts2013 Texts2013[2] = {
    {{u" местного уровня", u" регионального уровня", u" общегосударственного уровня"},
     {u"Согласно п.4.14 ДСТУ-Н Б В.1.2-16:2013 \"При разработке проектной документации на реконструкцию, капитальный "
      u"ремонт, техническое переоснащение части существующего объекта или техническое переоснащение всего объекта без "
      u"полной остановки его ",
      u"эксплуатации по функциональному назначению категорию сложности объекта строительства по такой документации "
      u"определяют ",
      u"без учета категории сложности эксплуатируемого объекта\" для части объекта установлен класс последствий - "}},
    {{u" місцевого рівня", u" регіонального рівня", u" загальнодержавного рівня"},
     {u"Згідно з п.4.14 ДСТУ-Н Б В.1.2-16:2013 \"При розробленні проектної документації на реконструкцію, капітальний "
      u"ремонт, технічне переоснащення частини існуючого об'єкта або технічне переоснащення всього об'єкта без "
      u"повного призупинення його ",
      u"використання за функціональним призначенням категорію складності об'єкту будівництва за такою документацією "
      u"визначають ",
      u"без урахування категорії складності об'єкту, що експлуатується\" для частини об'єкту встановлено клас "
      u"наслідків - "}},
};

// The pattern keeps two decimals even for round sums, so 12.5 is shown with 50 after the
// separator; the 2019 report drops such zeros.
const QString Amount2013 = QStringLiteral("0.00");

// A language code other than 1 gives the Russian texts, the same rule the shared texts follow.
const TTexts2013 &TextsOf2013(const TBuildClassReportData &data) { return Texts2013[data.LangReport == 1 ? 1 : 0]; }

// The texts of one object as the report names them.
class TObjectTexts2013 : public TBcObjectTexts {
public:
    // The base is constructed before N, so the table is looked up again for it. The length of
    // Level goes along as the highest level LevelPostfix accepts, here 3.
    TObjectTexts2013(const TBuildClassCalc &calc, const TBuildClassReportData &data, const TBuildClassObject &o)
        : TBcObjectTexts(calc, data, o, Amount2013, TextsOf2013(data).Level, int(std::size(TextsOf2013(data).Level))),
          N(TextsOf2013(data))
    {
    }

    // The high-danger kind of the object's code.
    void KindParts(QString &first, QString &rest) const override
    {
        // Both parts start empty, so an object without a kind code does not keep text from the
        // caller's variables. A code with no row in D.Kinds ends the same way, because name stays
        // empty.
        first.clear();
        rest.clear();
        if (!HasKind())
            return;
        QString name;
        for (const THiEcoDangerRow &k : D.Kinds)
            if (k.Id == O.HiEcoDanger)
                name = D.LangReport == 1 ? k.Name : k.NameRu;
        BcSplitLongText(name, first, rest);
    }
    // Class and category follow from the single kind code itself, not from the row found for its
    // name.
    int KindClass() const override { return C.GetClassResultByHiEcoDanger(O.HiEcoDanger); }
    int KindCategory() const override { return C.GetCategoryComplexityByHiEcoDanger(O.HiEcoDanger); }

    QString Repair(int part) const override
    {
        // Outside 0 to 2 the three pieces are empty together, so their properties are written
        // blank and the sentence disappears as a whole.
        if (O.Remont < 0 || O.Remont > 2)
            return QString();
        // part indexes N.Repair directly, so it must be 0, 1 or 2.
        QString text = BcText(N.Repair[part]);
        if (part == 2)
            text += ClassName(C.GetClassResultByRemont(O.Remont)) + QLatin1Char('.');
        return text;
    }

    // The cost of all the object's kind, with its formula when it has one.
    QString ObjectAmountText() const
    {
        // With a cost of 100 and a count of 3 the text carries the product 300, followed by " = "
        // and the formula when there is one. Both values go into one arg call, so a percent sign
        // inside the formula is not taken for a placeholder.
        const QString formula = BcFormulaOf(*O.ObjectAmountFormula);
        return QStringLiteral(" ( %1 %2 ) ")
            .arg(Amount(O.ObjectAmount * O.ObjectCount), formula.isEmpty() ? QString() : QStringLiteral(" = ") + formula);
    }

    const TTexts2013 &N;
};

// Listed in the order BcDocumentValues emits them when classesFirst is false: each people class is
// followed by its category, and the cost values sit between RatioMainAmount and ObjectViewCount.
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

// Base names without an object number. UpdateSingleObjectFields appends the id, so object 7 gets
// SingleAgeUse7, while id 0 keeps the bare name.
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

// Each name serves both as the bookmark where the list is inserted and as the stem of its numbered
// properties, such as Signatures1 and Signatures2.
const char *const Lists2013[] = {"ObjectList", "LossEconomicAmountFormulaList", "LossEconomicAmountFormulaListWhere",
                                 "Signatures"};

// The per-object properties of a single object's block.
TBcValues ObjectValues(const TObjectTexts2013 &t)
{
    const TBuildClassObject &o = t.O;
    // The false leaves out ChildObjectNameSecond, which is not in this report's name table.
    TBcValues values = BcObjectValues(t, false);
    const std::pair<const char *, QString> own[] = {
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
    for (const auto &[name, value] : own)
        values.emplace_back(QString::fromLatin1(name), value);
    return values;
}

} // namespace

int BuildClassMainTemplate2013(int typeRascheta, int langReport)
{
    if (typeRascheta == 1)
        return langReport == 1 ? 10 : 12;
    return langReport == 1 ? 6 : 8;
}

// Expects the number of a main template. A block number does not work here: 9, the block that goes
// with the Russian template 8, would give 1.
int BuildClassLangOfTemplate2013(int reportId) { return reportId == 8 || reportId == 12 ? 0 : 1; }

QStringList BuildClassDocumentProperties2013() { return BcNames(DocumentProperties2013, std::size(DocumentProperties2013)); }
QStringList BuildClassObjectProperties2013() { return BcNames(ObjectProperties2013, std::size(ObjectProperties2013)); }
QStringList BuildClassLists2013() { return BcNames(Lists2013, std::size(Lists2013)); }

void BuildReport2013(TWordDocument &main, const TWordDocument &block, const TBuildClassReportData &data)
{
    TCollBuildClass &list = *data.List;
    const TBuildClassCalc calc(data.TypeRascheta, data.LangReport);
    // Has to run before any text is made, because the texts read results stored in the objects. It
    // works on the caller's list, not on a copy.
    calc.CalcGroupObjectParams(list);
    const int lang = data.LangReport == 1 ? 1 : 0;

    // Object blocks.
    MergeObjectDescription(main, block, list, nullptr,
                           [&](const TBuildClassObject &o, const QString &from, const QString &to) {
                               // Holds references to calc, data and o, so it is built per block
                               // and dropped when the block is filled.
                               const TObjectTexts2013 t(calc, data, o);
                               UpdateSingleObjectFields(main, from, to, ObjectValues(t), o.Id);
                           });

    // Document properties, of the first object.
    const TBuildClassObject *first = list.First();
    // With an empty list the blocks have already been merged, but the document properties, lists
    // and fields stay as they were.
    if (!first)
        return;
    const TBuildClassObject &o = *first;
    const TObjectTexts2013 t(calc, data, o);
    // For a complex first object the cost values are written as empty strings rather than left
    // out, so values from an earlier run do not stay in the document.
    const bool single = o.IsSingle();
    const TBcValues costs = {
        {QStringLiteral("ObjectAmount"), single ? t.ObjectAmountText() : QString()},
        {QStringLiteral("AgeUse"), single ? t.InBrackets(QString::number(o.AgeUse)) : QString()},
        {QStringLiteral("RatioAmortize"), single ? t.InBrackets(BcGeneral(o.RatioAmortize)) : QString()},
    };
    for (const auto &[name, value] : BcDocumentValues(t, list, false, {}, costs))
        main.SetProperty(name, value);

    // The lists.
    const TBcLossLists lists = BcLossLists(t, list);
    // The lists go in together because the old fields of the whole set are removed before the
    // first new list is inserted.
    SetMsReportPropLists(main, {{QStringLiteral("ObjectList"), lists.Objects},
                                {QStringLiteral("LossEconomicAmountFormulaList"), lists.Losses},
                                {QStringLiteral("LossEconomicAmountFormulaListWhere"), lists.Where},
                                {QStringLiteral("Signatures"), SignatureLines(data.Signatures, lang)}});
    // Comes last so that the fields pick up the properties and lists written above.
    main.UpdateFields();
}
