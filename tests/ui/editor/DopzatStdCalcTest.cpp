// The business-trip and transport calculations without their dialogs.

#include "TestSupport.h"
#include "UDopZatratiWork.h"
#include "UKomandirCalc.h"
#include "UTransportCalc.h"

#include <gtest/gtest.h>

namespace {

TEST(KomandirCalc, TripResultsAndTheCallersListUntouched)
{
    TCollDopZatrati source;
    // Add mode on an empty list: the calculator works on its own copy, puts the new line at 0 and
    // closes the list with a total line. The caller's list stays empty, so the result has to be
    // taken from List().
    TKomandirCalc calc(source, 0, kmAdd, -1, 0);
    EXPECT_EQ(calc.CurNumber(), 0);
    ASSERT_EQ(calc.List().GetCount(), 2); // the line, then the total line
    EXPECT_EQ(calc.List().GetItem(1)->NameVar(), dzTotalLineVar);

    EXPECT_TRUE(calc.SetInputs({2, 5, 1, 30, 100, 1, 200}).isEmpty());
    calc.Recalc();
    EXPECT_DOUBLE_EQ(calc.DailyAllowances(), 300);
    EXPECT_DOUBLE_EQ(calc.Lodging(), 800);
    EXPECT_DOUBLE_EQ(calc.Travel(), 800);
    // The total is the sum of the three parts: 300 + 800 + 800 = 1900.
    EXPECT_DOUBLE_EQ(calc.Total(), 1900);
    EXPECT_FALSE(calc.RoadLongerThanTrip());
    EXPECT_EQ(source.GetCount(), 0);

    // Edit mode on the copy written back: the inputs read as they were.
    TKomandirCalc again(calc.List(), 0, kmEdit, 0, 0);
    EXPECT_EQ(again.Inputs(), (TKomandirInputs{2, 5, 1, 30, 100, 1, 200}));
    // The third input, 3, now exceeds the second, 1, and the road check reports it; with 1 against
    // 5 above it was false.
    again.SetInputs({1, 1, 3, 0, 0, 0, 0});
    EXPECT_TRUE(again.RoadLongerThanTrip());
    // Edit mode needs an existing line at the index, and the source list is empty.
    EXPECT_ANY_THROW(TKomandirCalc(source, 0, kmEdit, 0, 0));
}

TEST(KomandirCalc, APlainLineIsTurnedIntoTheTripAndProjectLinesGoBeforeTheResult)
{
    TCollDopZatrati list;
    auto plain = std::make_unique<TDopZatrati>();
    plain->SetNameVar(QStringLiteral("КОМ"));
    plain->SetFormula(QStringLiteral("КОМ = 5"));
    list.Add(std::move(plain));
    TKomandirCalc edit(list, 0, kmEdit, 0, 0);
    // Opening a plain formula line in edit mode turns it into a type 1 line already in the
    // constructor, before any inputs are set.
    EXPECT_EQ(edit.Line().TypeZ, 1);

    TCollDopZatrati project;
    auto a = std::make_unique<TDopZatrati>();
    a->SetNameVar(QStringLiteral("А"));
    project.Add(std::move(a));
    // The last argument is -1 here and 0 in the other cases. It gives a line with IsLocSmt off and
    // a list that ends in dzResultLineVar, with the new line between А and that closing line.
    TKomandirCalc add(project, 0, kmAdd, -1, -1);
    EXPECT_FALSE(add.Line().IsLocSmt);
    ASSERT_EQ(add.List().GetCount(), 3);
    EXPECT_EQ(add.CurNumber(), 1);
    EXPECT_EQ(add.List().GetItem(2)->NameVar(), dzResultLineVar);
}

TEST(TransportCalc, DistanceRules)
{
    ScopedLanguage russian(QStringLiteral("ru"));
    struct Case {
        TTransportType type;
        double distance;
        bool accepted;
    };
    // The two types share the border at 25: internal takes 25 and external starts above it. A
    // distance of 0 passes for both.
    const Case cases[] = {
        {ttInternal, 25, true}, {ttInternal, 25.5, false}, {ttInternal, 0, true},
        {ttExternal, 25, false}, {ttExternal, 26, true},   {ttExternal, 0, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TransportDistanceMessage(c.type, c.distance).isEmpty(), c.accepted)
            << int(c.type) << " " << c.distance;
    EXPECT_EQ(TransportDistanceMessage(ttExternal, 10), QStringLiteral("Значение расстояния должно быть более 25 км."));
}

TEST(TransportCalc, TheCoefficientTickedAndUntickedRestoresTheFormulas)
{
    struct Case {
        TTransportType type;
        TVidIzisk group;
    };
    for (const Case c : {Case{ttInternal, viEngGeol}, Case{ttInternal, viEngGeodez}, Case{ttExternal, viEngGeophiz}}) {
        SCOPED_TRACE(int(c.type) * 10 + c.group);
        TCollDopZatrati list;
        TDopZatrati &line = TransportLine(list, c.type, c.group);
        EXPECT_EQ(line.NameVar(), TransportLineVar(c.type, c.group));
        EXPECT_EQ(&TransportLine(list, c.type, c.group), &line); // found, not built again
        ASSERT_EQ(list.GetCount(), 2);

        const QString suffix = dzNameSufIzsk[TransportGroup(c.group)];
        const QString mainVar = line.NameVar();
        // Reads the formula from the line at each call, so it shows the state after the latest
        // tick or untick.
        auto formula = [&](const QString &var) { return line.v2.Item(line.GetV2ItemIndex(var))->Formula(); };

        SetTransportKoef(line, c.type, c.group, true, QStringLiteral("1,25"));
        EXPECT_TRUE(HasTransportKoef(line, c.type));
        const QString koef = TransportKoefVar(c.type);
        EXPECT_TRUE(formula(mainVar).endsWith(QStringLiteral(" * ") + koef)) << formula(mainVar).toStdString();
        SetTransportKoef(line, c.type, c.group, true, QStringLiteral("1,3")); // once only
        EXPECT_EQ(line.v1.Item(line.GetV1ItemIndex(koef))->Formula(), QStringLiteral("1,3"));

        SetTransportKoef(line, c.type, c.group, false, QString());
        EXPECT_FALSE(HasTransportKoef(line, c.type));
        // The internal calculation has a second formula, named with the group's suffix, that must
        // come back as well; unticking has to leave both without the factor.
        if (c.type == ttInternal) {
            EXPECT_EQ(formula(mainVar), QStringLiteral("П3 * П4 / 100 * П6"));
            EXPECT_EQ(formula(QStringLiteral("ВНУТР_ТРАНСП_Р") + suffix), QStringLiteral("П2 * П4 / 100 * П6"));
        } else {
            EXPECT_EQ(formula(mainVar), QStringLiteral("(П4 + П5) * П6 / 100 * П8"));
        }
    }
    TDopZatrati plain;
    EXPECT_ANY_THROW(SetTransportKoef(plain, ttInternal, viEngGeol, true, QStringLiteral("1")));
}

} // namespace
