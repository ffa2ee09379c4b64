// The built-in coefficient sets.

#include "CostsTestSupport.h"
#include "UKoeffBase.h"
#include "UKoeffInit.h"
#include "UKoeffTables.h"
#include "Win1251.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Every text of every coefficient can be stored, and no code repeats.
void ExpectStorable(const TCollKoefficent &list)
{
    // EXPECT rather than ASSERT keeps the walk going after a failure, so one run reports each
    // repeated code and each text that cannot be encoded, with the offending text in the message.
    QSet<QString> codes;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TKoefficent &k = *list.GetItem(i);
        EXPECT_FALSE(codes.contains(k.Code)) << k.Code.toStdString();
        codes.insert(k.Code);
        for (const QString *text : {&k.Name[0], &k.Name[1], &k.PrnName[0], &k.PrnName[1], &k.Sbornik})
            EXPECT_TRUE(CanEncodeWin1251(*text)) << text->toStdString();
    }
}

} // namespace

TEST(KoeffInit, IndexSets)
{
    // Five sets exist, numbered 0 to 4, so 5 is the first number outside the range. The row added
    // beforehand makes the zero count meaningful: an unknown set still empties the list, it does
    // not leave the old content standing.
    TCollKoefficent list(QStringLiteral("К"));
    list.Add(NewKoef(QStringLiteral("OLD"), 1));
    InitIndexKoef(5, list);
    EXPECT_EQ(list.GetCount(), 0);

    InitIndexKoef(0, list);
    // ASSERT stops here on a wrong count, because the next line dereferences the item, and GetItem
    // gives null for an index outside the list.
    ASSERT_EQ(list.GetCount(), 1);
    const TKoefficent &base = *list.GetItem(0);
    EXPECT_EQ(base.Code, QStringLiteral("4988AC43-C383-48E7-8317-F77E4AA240F2"));
    EXPECT_EQ(base.Name[0], QStringLiteral("Базис"));
    EXPECT_EQ(base.Name[1], QStringLiteral("Базис"));
    EXPECT_TRUE(base.PrnName[0].isEmpty());
    // 201 marks a folder row, the value for which get_IsFolderI answers true; ordinary
    // coefficients of these sets carry 200.
    EXPECT_EQ(base.BaseKind, 201);
    EXPECT_EQ(base.CodeParent, KoeffRootCode);

    // The same list is filled again in each round, so these counts hold only if InitIndexKoef
    // replaces the content. If it appended, set 1 would show 1 + 7 = 8 rows and not 7. The
    // reference taken above must not be read once this loop has refilled the list.
    const int counts[IndexKoefSetCount] = {1, 7, 7, 9, 17};
    for (int set = 0; set < IndexKoefSetCount; ++set) {
        InitIndexKoef(set, list);
        EXPECT_EQ(list.GetCount(), counts[set]) << set;
        ExpectStorable(list);
    }
}

TEST(KoeffInit, ContentsOfTheNewestSet)
{
    // Set 4 has 17 rows: the folder and six rows under index 7, then ten index-level rows. The
    // checks by position below depend on that split.
    TCollKoefficent list(QStringLiteral("К"));
    InitIndexKoef(4, list);
    const QString folder = QStringLiteral("D35A909F-6DE9-437C-96B3-1C797A6C7054");

    const TKoefficent &f = *list.GetItem(0);
    EXPECT_EQ(f.Code, folder);
    EXPECT_EQ(f.Num, 4);
    EXPECT_EQ(f.Name[0], QStringLiteral("01.07.2008 г."));
    EXPECT_EQ(f.Name[1], QStringLiteral("01.07.2008 р."));
    EXPECT_EQ(f.PrnName[0], QStringLiteral("Приказ Минрегионстроя Украины от 01.07.2008 №297"));
    // A new TKoefficent starts with formula "1" and value 1, so a folder row needs both
    // overwritten to end up with no formula and a value of 0.
    EXPECT_TRUE(f.Formula.isEmpty());
    EXPECT_DOUBLE_EQ(f.get_Value(), 0);
    EXPECT_TRUE(f.get_IsFolderI());

    const TKoefficent &design = *list.GetItem(1);
    EXPECT_EQ(design.Code, QStringLiteral("A4EA6FFB-6F1D-4233-9484-702140DF98C6"));
    EXPECT_EQ(design.Num, 1);
    EXPECT_EQ(design.BaseKind, 200);
    EXPECT_EQ(design.CodeParent, folder);
    EXPECT_EQ(design.vzK, vzProj);
    // Level 0 sorts ahead of level 2000, which keeps this row near the front although its kind of
    // costs is set.
    EXPECT_EQ(design.Level, 0);
    // Formula text, value and default value are three separate fields. Changing a rate means
    // changing them together, or one of these three checks fails.
    EXPECT_EQ(design.Formula, QStringLiteral("7.77"));
    EXPECT_DOUBLE_EQ(design.get_Value(), 7.77);
    EXPECT_DOUBLE_EQ(design.get_DefVal(), 7.77);
    EXPECT_EQ(design.Name[1], QStringLiteral("Проєктні роботи"));
    // The order's name as it was typed, with Latin "i".
    EXPECT_EQ(design.PrnName[1], QStringLiteral("Наказ М") + u'i' + QStringLiteral("нрег") + u'i' +
                                     QStringLiteral("онбуду України від 01.07.2008 №297"));
    EXPECT_FALSE(design.flKoefIsPar);
    EXPECT_EQ(list.GetItem(6)->vzK, vzEngGeoKamer);

    // The index level: each new one in front of those before it, so the
    // geodesy rows added last come first.
    const QStringList expected = {"154CF514-1583-4698-B997-CF4E4A0822AD", "74D70981-5108-47AA-876D-906B668B7CBD",
                                  "5D3FAE9E-8722-4CDC-911E-B7557B44AEF3", "AB1250A7-DBDE-461B-AFC0-926F5BD06ACD",
                                  "77FC3391-EFC8-420A-A398-B3D30667D6A5", "F37840AB-07A7-482B-8B5D-BECC9EA93056",
                                  "2D46B776-3294-44FC-B49D-57CFA1C21909", "CFD6B94A-2D1C-402C-855F-E51DBAE47FAD",
                                  "647E375C-05DC-4A4A-A91C-FABCF97CD00C", "1556733B-D152-4ADD-B895-74DD3C814588"};
    // mid(7) drops the folder and the six rows after it, leaving the ten index-level codes in list
    // order.
    EXPECT_EQ(Codes(list).mid(7), expected);
    const TKoefficent &aviation = *list.GetKoefByGuid(QStringLiteral("CFD6B94A-2D1C-402C-855F-E51DBAE47FAD"));
    EXPECT_EQ(aviation.CodeParent, KoeffVedomstFolderCode);
    EXPECT_EQ(aviation.Sbornik, QStringLiteral("0В14"));
    EXPECT_EQ(aviation.Level, 2000);
    // Num is a stored number and not a position: this row stands at index 14 with Num 9, and the
    // geodesy row just before it at index 13 has Num 101.
    EXPECT_EQ(aviation.Num, 9);
    const TKoefficent &geodesy = *list.GetKoefByGuid(QStringLiteral("2D46B776-3294-44FC-B49D-57CFA1C21909"));
    EXPECT_EQ(geodesy.CodeParent, folder);
    EXPECT_EQ(geodesy.Num, 101);
    EXPECT_DOUBLE_EQ(geodesy.get_Value(), 1.8888);
    EXPECT_EQ(geodesy.Sbornik, QStringLiteral("0ТК1"));
    EXPECT_EQ(geodesy.PrnName[1], QStringLiteral("Приказ Мінприроди України від 16.07.2007 №330"));
}

TEST(KoeffInit, OlderSets)
{
    TCollKoefficent list(QStringLiteral("К"));
    InitIndexKoef(1, list);
    const TKoefficent &plan = *list.GetItem(2);
    EXPECT_EQ(plan.Code, QStringLiteral("D9219945-EA35-441B-8F3E-59C577E9424F"));
    // The decimal separator in the formula text belongs to the set: a comma with two decimals
    // here, a point in set 4. The value is checked as a number, independent of that spelling.
    EXPECT_EQ(plan.Formula, QStringLiteral("4,00"));
    EXPECT_DOUBLE_EQ(plan.get_Value(), 4);
    EXPECT_EQ(plan.vzK, vzProjPlan);
    EXPECT_TRUE(plan.flKoefIsPar);

    InitIndexKoef(2, list);
    EXPECT_EQ(list.GetItem(0)->PrnName[1], QStringLiteral("Наказ Мін. регіон. розв. та буд. України від 06.07.2007 №92"));
    // The Latin letter is joined in as u'i' because it looks the same as the Cyrillic one on
    // screen. Typing the Cyrillic letter instead would make startsWith fail with no visible
    // difference.
    EXPECT_TRUE(list.GetItem(1)->PrnName[1].startsWith(QStringLiteral("Наказ М") + u'i'));

    InitIndexKoef(3, list);
    EXPECT_EQ(list.GetItem(0)->Name[0], QStringLiteral("01.04.2008 г."));
    // Set 3 has nine rows, so index 7 is the last but one, the first after the seven that the
    // older sets also hold in number.
    const TKoefficent &n2 = *list.GetItem(7);
    EXPECT_EQ(n2.Code, QStringLiteral("9B5239ED-2EC9-42DB-A59E-54E5B06F0209"));
    EXPECT_EQ(n2.Sbornik, QStringLiteral("00Н2"));
    EXPECT_EQ(n2.Name[0], n2.Name[1]);
    EXPECT_DOUBLE_EQ(n2.get_Value(), 6.55);
}

TEST(KoeffInit, DepartmentalIndexCoefficientsAreAdded)
{
    TCollKoefficent list(QStringLiteral("К"));
    list.Add(NewKoef(QStringLiteral("OLD"), 1));
    InitIndexKoef_V2V3(list);
    // Unlike InitIndexKoef, this call adds to what is there: the old row plus four new ones makes
    // five.
    ASSERT_EQ(list.GetCount(), 5);
    const TKoefficent &k = *list.GetKoefByGuid(QStringLiteral("04BD049D-A9A9-4912-BDA4-4FE5B0736576"));
    EXPECT_EQ(k.vzK, vzIzisk);
    EXPECT_EQ(k.Sbornik, QStringLiteral("00В3"));
    EXPECT_EQ(k.Num, 12);
    EXPECT_TRUE(k.Name[0].endsWith(QStringLiteral("процессов\" (полеквые работы)")));
    EXPECT_TRUE(k.Name[1].startsWith(QStringLiteral("Цінник \"На виробництво")));
    EXPECT_EQ(k.PrnName[0], QStringLiteral("Приказ Минрегионстроя Украины от 01.07.2008 №297"));
    ExpectStorable(list);

    InitASUTPSmetaKoef(list);
    // A level 2000 row goes in front of those of the same level, so the row added last lands at
    // index 1, right behind the one lower-level row, and the four earlier ones move back.
    const TKoefficent &a = *list.GetItem(1);
    EXPECT_EQ(a.Code, KoeffASUTPSmetaCode);
    EXPECT_DOUBLE_EQ(a.get_Value(), 6.87);
    EXPECT_DOUBLE_EQ(a.get_DefVal(), 6.87);
    EXPECT_EQ(a.Formula, QStringLiteral("6.87"));
    EXPECT_EQ(a.Level, 2000);
    EXPECT_EQ(a.Sbornik, QStringLiteral("0АСУ"));
    EXPECT_EQ(a.BaseKind, 0);
    EXPECT_EQ(list.GetCount(), 6);
}

TEST(KoeffInit, AutomationComplicatingFactors)
{
    TCollKoefficent list(QStringLiteral("К"));
    const int counts[] = {19, 19, 27};
    for (uint8_t table = 0; table < 3; ++table) {
        // A leftover row is put in before each fill. If InitASUTPKoef kept it, table 0 would count
        // 20 instead of 19.
        list.Add(NewKoef(QStringLiteral("OLD"), 1));
        InitASUTPKoef(list, table);
        EXPECT_EQ(list.GetCount(), counts[table]);
        ExpectStorable(list);
        const TKoefficent &first = *list.GetItem(0);
        EXPECT_EQ(first.Code, QStringLiteral("10DF7A84-DA7A-4AAD-8537-F8D08A1B2878"));
        // KindKoef 1 and Level 500 belong together: that pair makes a complicating factor, and the
        // interface setters keep the two in step.
        EXPECT_EQ(first.KindKoef, 1);
        EXPECT_EQ(first.Level, 500);
        EXPECT_EQ(first.Formula, QStringLiteral("0,8"));
        EXPECT_DOUBLE_EQ(first.get_Value(), 0.8);
        EXPECT_DOUBLE_EQ(first.get_DefVal(), 0.8);
        // The first factor has the same code and value in the three tables; what differs is the
        // table number in its printed name. The chosen string is copied, so it outlives the
        // temporary list.
        const QString prefix = QStringList{"Табл. 1.1 ", "Табл. 2.1 ", "Табл. 3.1 "}[table];
        EXPECT_EQ(first.PrnName[0], prefix + QStringLiteral("К1"));
        EXPECT_EQ(first.PrnName[1], prefix + QStringLiteral("К1"));
    }

    // Table 3.1: factor 13 of its own, the point-count coefficient last.
    const TKoefficent &f13 = *list.GetKoefByGuid(QStringLiteral("01247875-0E81-4CFD-B834-51E1C9D62D1F"));
    EXPECT_EQ(f13.PrnName[0], QStringLiteral("Табл. 3.1 К13"));
    EXPECT_DOUBLE_EQ(f13.get_Value(), 1.5);
    EXPECT_TRUE(f13.Name[0].startsWith(QStringLiteral("13. Реализация АСУТП")));
    // The list still holds the third fill of the loop, 27 rows, so this is index 26. Level 1000
    // places the row behind the level 500 factors.
    const TKoefficent &last = *list.GetItem(list.GetCount() - 1);
    EXPECT_EQ(last.Code, KoeffPointCountCode);
    EXPECT_EQ(last.Level, 1000);
    EXPECT_EQ(last.KindKoef, 0);
    EXPECT_DOUBLE_EQ(last.get_Value(), 1);
    EXPECT_TRUE(last.Formula.isEmpty());
    // The blank between the two words is a no-break space, written as an escape because an
    // ordinary space would look alike and not match.
    EXPECT_TRUE(last.Name[0].contains(QStringLiteral("по\u00A0факторам")));
    EXPECT_EQ(last.PrnName[1], QStringLiteral("Примітка 4 до т2.2 і т3.2 цінника на розробку технічної документації на АСУТП"));
    // The bound stops one short of the end to leave out the point-count row, whose level is 1000.
    for (int i = 0; i < list.GetCount() - 1; ++i)
        EXPECT_EQ(list.GetItem(i)->Level, 500) << i;

    // Table 1.1: factor 13 is the reduced technical assignment; no point
    // count; the trailing blank of the Ukrainian name stays.
    InitASUTPKoef(list, 0);
    // The same code stands for a different factor in table 3.1, where the value is 1.5 and not 1,
    // so a code identifies a row only together with its table. The references taken from the
    // previous fill must not be used after the refill above.
    const TKoefficent &r13 = *list.GetKoefByGuid(QStringLiteral("01247875-0E81-4CFD-B834-51E1C9D62D1F"));
    EXPECT_EQ(r13.PrnName[1], QStringLiteral("Табл. 1.1 Коб"));
    EXPECT_DOUBLE_EQ(r13.get_Value(), 1);
    EXPECT_TRUE(r13.Name[1].endsWith(QStringLiteral("(менше 1,0) ")));
    EXPECT_EQ(list.GetKoefByGuid(KoeffPointCountCode), nullptr);
    EXPECT_EQ(list.GetKoefByGuid(QStringLiteral("2680E0A8-816F-4B6F-8A04-1AA74F108863")), nullptr); // 2.1 only

    // Tables 1.1 and 2.1 both have 19 rows, so the count cannot tell them apart. These two codes
    // can: each is present in one table and absent from the other.
    InitASUTPKoef(list, 1);
    EXPECT_NE(list.GetKoefByGuid(QStringLiteral("2680E0A8-816F-4B6F-8A04-1AA74F108863")), nullptr);
    EXPECT_EQ(list.GetKoefByGuid(QStringLiteral("01247875-0E81-4CFD-B834-51E1C9D62D1F")), nullptr);

    // A table number past the last one empties the list, the same rule InitIndexKoef follows for
    // an unknown set.
    InitASUTPKoef(list, 3);
    EXPECT_EQ(list.GetCount(), 0);
}
