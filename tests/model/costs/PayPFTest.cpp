/*
 * Checks the tables of payroll contributions: how a versioned table is filled, how Calc adds its
 * rates into one total with a formula text, and how tables are compared, stored and shown. Init
 * picks the table by version, and the contributions in it decide which of two calculation schemes
 * Calc uses. The total exists only after Calc, since loading and assignment bring the formula text
 * but not the number. The editor is replaced by a recording view, so no window is needed.
 */
#include "CostsTestSupport.h"
#include "TestSupport.h"
#include "UClassPayPF.h"

#include <gtest/gtest.h>

namespace {

class PayPFTest : public ::testing::Test {
protected:
    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
};

// The contributions' GUIDs, names and rates of a table.
QStringList Describe(const TCollPayPF &t)
{
    QStringList lines;
    for (int i = 0; i < t.Count(); ++i) {
        const TPayPF *p = t.Item(i);
        // The chained calls fill the lowest free places in turn: three texts, the rate, then two
        // more texts. The rate is written with a decimal point whatever the fixture's settings
        // are, for example 31.8.
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(p->Guid, p->Name[0], p->Name[1]).arg(p->Value).arg(p->Formula, p->UserVal);
    }
    return lines;
}

// A view that records what a table shows.
struct TRecordingPayView : IPayPFView {
    // Records the table that the view was attached to, for comparison by address; the view does
    // not own it.
    TCollPayPF *Owner = nullptr;
    QStringList Rows;
    QStringList Calls;
    void SetClassOwner(TCollPayPF *table) override { Owner = table; }
    void BeginUpdate() override { Calls << QStringLiteral("begin"); }
    void EndUpdate() override { Calls << QStringLiteral("end"); }
    void ClearNodes() override
    {
        // Dropping the rows here lets a test see whether old rows are cleared before a refill.
        Rows.clear();
        Calls << QStringLiteral("clear");
    }
    void AddNode(TPayPF *item, const QString &name, const QString &value) override
    {
        // Adds to Rows but not to Calls, so the call list stays the same length however many
        // contributions are shown. Eight characters of the GUID are enough to recognise a row.
        Rows << item->Guid.left(8) + QChar('|') + name + QChar('|') + value;
    }
};


// Tables with the single contribution add three rates and ignore the tax: 36.82 + 0.702 + 1.039 =
// 38.561. The old scheme also charges the first rate on two of the others and rounds to three
// decimals: 33.2 + 1.5 + 0.498 + 0.78 + 0.25896 + 1.3 + 0.72 = 38.25696, so 38.257. For the single
// tax at 6% or 10% it returns a fixed 0.62. An unknown tax name gives 0 and an empty formula, and
// the comparison is case sensitive.
TEST_F(PayPFTest, TotalRateOfEveryScheme)
{
    struct Case {
        int Version;
        QString Tax;
        double Total;
        QString Formula;
    };
    const QString vat = QStringLiteral("НДС 20%");
    const QList<Case> cases = {
        {6, vat, 38.561, QStringLiteral("36,82% + 0,702% + 1,039%")},
        {6, QStringLiteral("Единый налог 5%"), 38.561, QStringLiteral("36,82% + 0,702% + 1,039%")},
        {6, QString(), 38.561, QStringLiteral("36,82% + 0,702% + 1,039%")},
        {5, vat, 38.324, QStringLiteral("36,82% + 0,465% + 1,039%")},
        {8, vat, 38.424, QStringLiteral("36,82% + 0,565% + 1,039%")},
        {10, vat, 23.3255, QStringLiteral("22% + 0,3739% + 0,9516%")},
        {11, vat, 22, QStringLiteral("22% + 0% + 0%")},
        {12, vat, 22, QStringLiteral("22% + 0% + 0%")},
        {13, QString(), 22, QStringLiteral("22% + 0% + 0%")},
        {2, vat, 38.257,
         QStringLiteral("33,2% + 1,5% + 1,5% * 0,332 + 0,78% + 0,78% * 0,332 + 1,3% + 0,72%")},
        {1, vat, 38.67,
         QStringLiteral("31,8% + 2,9% + 2,9% * 0,318 + 0,78% + 0,78% * 0,318 + 1,3% + 0,72%")},
        {4, QStringLiteral("Единый налог 6%"), 0.62, QStringLiteral("(0,62)")},
        {7, QStringLiteral("Единый налог 10%"), 0.62, QStringLiteral("(0,62)")},
        // The old scheme knows three tax variants only.
        {4, QStringLiteral("Единый налог 3%"), 0, QString()},
        {4, QStringLiteral("ндс 20%"), 0, QString()},
        {3, QString(), 0, QString()},
    };
    for (const Case &c : cases) {
        // A new table for each case, so that no total or formula left from the previous one can
        // satisfy a check.
        TCollPayPF t;
        t.Init(c.Version);
        EXPECT_DOUBLE_EQ(t.Calc(c.Tax), c.Total) << "version " << c.Version << " " << c.Tax.toStdString();
        EXPECT_DOUBLE_EQ(t.FSS(), c.Total);
        EXPECT_EQ(t.FormulaFSS(), c.Formula) << "version " << c.Version;
    }
}

TEST_F(PayPFTest, SchemeFollowsThePresenceOfTheSingleContributionNotItsRate)
{
    TCollPayPF t;
    t.Init(6);
    // A rate of 0 keeps the contribution in the table. The new scheme still applies and gives 0 +
    // 0.702 + 1.039 = 1.741, where the old one would return 0.62 for this tax. Only the number is
    // changed, so the "0%" in the formula comes from the rate and not from the contribution's own
    // text.
    t.Item(t.GetIndexByGuid(PayPFGuidSingle))->Value = 0;
    EXPECT_DOUBLE_EQ(t.Calc(QStringLiteral("Единый налог 6%")), 1.741);
    EXPECT_EQ(t.FormulaFSS(), QStringLiteral("0% + 0,702% + 1,039%"));

    // The companions alone, without the single contribution: the old
    // scheme, which knows none of them.
    TCollPayPF companions;
    for (int i = 1; i < 3; ++i) {
        auto p = std::make_unique<TPayPF>();
        p->Guid = t.Item(i)->Guid;
        p->Value = t.Item(i)->Value;
        companions.Add(std::move(p));
    }
    // The tax name is one that the old scheme accepts, so the 0 comes from the contributions it
    // cannot find and not from the tax.
    EXPECT_DOUBLE_EQ(companions.Calc(QStringLiteral("НДС 20%")), 0);
    EXPECT_EQ(companions.FormulaFSS(), QString());
}

TEST_F(PayPFTest, RatesInTheSystemsDecimalNotation)
{
    // Overrides the fixture's decimal comma for this test; the formula must follow the current
    // setting.
    ScopedRegionalSettings dot(QChar('.'), QChar(','));
    TCollPayPF t;
    t.Init(10);
    t.Calc(QString());
    EXPECT_EQ(t.FormulaFSS(), QStringLiteral("22% + 0.3739% + 0.9516%"));
}

// Membership is decided by exclusion: only two GUIDs lie outside, and a contribution with an empty
// GUID counts as inside. A new kind that must stay outside therefore has to be excluded
// explicitly.
TEST_F(PayPFTest, ContributionsOfTheContractPrice)
{
    const QStringList outside = {PayPFGuidSingleOnDisability, PayPFGuidSingleCivil};
    for (const QString &guid : {PayPFGuidPension, PayPFGuidUnemployment, PayPFGuidDisability, PayPFGuidAccident,
                                PayPFGuidFirstDays, PayPFGuidSingle, PayPFGuidSingleBenefit, PayPFGuidSingleFirstDays,
                                PayPFGuidSingleOnDisability, PayPFGuidSingleCivil, QString()}) {
        TPayPF p;
        p.Guid = guid;
        EXPECT_EQ(p.getIsInDC(), !outside.contains(guid)) << guid.toStdString();
    }
}

// One table object is initialised again and again, so each Init must also replace what the
// previous version left. The long texts are compared to the letter, including spacing, line breaks
// and punctuation.
TEST_F(PayPFTest, BuiltInTables)
{
    TCollPayPF t;
    t.Init(1);
    ASSERT_EQ(t.Count(), 5);
    EXPECT_EQ(t.Name[0], QStringLiteral("Закон о бюджете Украины на 2006г."));
    EXPECT_EQ(t.Name[1], QStringLiteral("Закон про бюджет України на 2006р."));
    // Version 1 carries the Russian names in both slots.
    EXPECT_EQ(Describe(t).at(0), QStringLiteral("%1|Норма отчислений в пенсионный фонд|Норма отчислений в пенсионный "
                                                 "фонд|31.8|31.8|31.8")
                                     .arg(PayPFGuidPension));
    EXPECT_EQ(t.Item(0)->Name[0], t.Item(0)->Name[1]);

    t.Init(7);
    EXPECT_EQ(t.Name[0], QStringLiteral("Закон о бюджете Украины на 2010г."));
    EXPECT_EQ(t.Item(4)->Name[1], QStringLiteral("Засоби на оплату перших п'яти днів тимчасової непрацездатності"));

    t.Init(5);
    const QString law = QStringLiteral("Закон Украины от 08.07.2010 № 2464-VI \"О сборе и учете единого взноса на ОГСС\"");
    EXPECT_EQ(t.Name[0], law);
    EXPECT_EQ(t.Item(3)->Name[0],
              QStringLiteral("Единый взнос на сумму денежного обеспечения на оплату первых пяти дней нетрудоспособности"));
    t.Init(6);
    EXPECT_TRUE(t.Item(3)->Name[0].startsWith(QStringLiteral("Размер единого взноса на сумму оплаты первых 5 дней")));
    EXPECT_TRUE(t.Item(3)->Name[1].endsWith(QStringLiteral("непрацездатності(понад 5 днів)")));

    t.Init(9);
    EXPECT_EQ(t.Name[0], law + QStringLiteral(";\nПостановление Кабинет Министров Украины  от 26.11.2014 №675 с "
                                              "изменениями согласно\nПостановлению КМУ от 30.01.2015 №48"));
    EXPECT_EQ(t.Name[1], QStringLiteral("Закон України від 08.07.2010 № 2464-VI \"Про збір та облік єдиного внеску на "
                                        "ОГСС\";\nПостанова Кабінет Міністрів України від 26.11.2014 №675 зі змінами "
                                        "згідно\nПостановою КМУ від 30.01.2015 №48"));

    t.Init(13);
    EXPECT_EQ(t.Name[0], law + QChar(';'));
    // The order matters as well as the content, because rows are addressed by index in other tests
    // and the editor lists them in this order.
    EXPECT_EQ(QStringList({t.Item(0)->Guid, t.Item(1)->Guid, t.Item(2)->Guid, t.Item(3)->Guid, t.Item(4)->Guid}),
              QStringList({PayPFGuidSingle, PayPFGuidSingleBenefit, PayPFGuidSingleFirstDays,
                           PayPFGuidSingleOnDisability, PayPFGuidSingleCivil}));
    // The texts are stored as written in the table, "0.0" here and "22" for the first
    // contribution, and are not formatted from the rate.
    EXPECT_EQ(t.Item(1)->Formula, QStringLiteral("0.0"));
    EXPECT_EQ(t.Item(1)->UserVal, QStringLiteral("0.0"));
    EXPECT_EQ(t.Item(0)->Formula, QStringLiteral("22"));
    EXPECT_TRUE(t.Discr[0].isEmpty());
}

// An unsupported version removes the contributions but leaves the name of the legal basis from the
// earlier Init. Whether a table was found can be told from Count, not from Name.
TEST_F(PayPFTest, VersionsWithoutATableLeaveItEmptyAndTheBasisAsItWas)
{
    for (int version : {0, 14, -1, 100}) {
        TCollPayPF t;
        t.Init(6);
        t.Init(version);
        EXPECT_EQ(t.Count(), 0) << version;
        EXPECT_TRUE(t.Name[0].startsWith(QStringLiteral("Закон Украины от 08.07.2010"))) << version;
    }
}

// Equality requires the same count and the same rates for contributions found in both tables. One
// without a partner is not compared, so versions 10 and 4, which share none, count as equal. A
// true result therefore does not prove that two tables hold the same contributions.
TEST_F(PayPFTest, Equality)
{
    TCollPayPF a, b;
    a.Init(10);
    b.Init(10);
    EXPECT_TRUE(a.IsEqul(a));
    EXPECT_TRUE(a.IsEqul(b));
    b.Item(1)->Value += 0.001;
    EXPECT_FALSE(a.IsEqul(b));
    // Names and texts do not count; a different count does.
    b.Init(10);
    b.Item(0)->Name[0] = QStringLiteral("другое");
    EXPECT_TRUE(a.IsEqul(b));
    b.Init(4);
    EXPECT_TRUE(a.IsEqul(b)) << "no contribution has a partner";
    b.Init(0);
    EXPECT_FALSE(a.IsEqul(b));
}

TEST_F(PayPFTest, StreamKeepsEverythingButTheTotal)
{
    TCollPayPF t;
    t.Init(10);
    t.Discr[0] = QStringLiteral("описание");
    t.Discr[1] = QStringLiteral("опис ґ");
    // A user value that differs from the built-in text, so the round trip cannot pass by restoring
    // defaults.
    t.Item(2)->UserVal = QStringLiteral("0,95");
    t.Calc(QString());
    const QByteArray bytes = Saved(t);
    EXPECT_EQ(PropertyCodes(bytes), QList<uint16_t>({1, 2, 3}));
    EXPECT_EQ(PropertyCodes(Saved(*t.Item(0))), QList<uint16_t>({1}));

    TCollPayPF copy;
    copy.Init(2); // replaced by the stored contributions
    TMemoryStream s(WithUnknownProperty(bytes));
    copy.LoadFromStream(s);
    EXPECT_EQ(Describe(copy), Describe(t));
    EXPECT_EQ(copy.Name[0], t.Name[0]);
    EXPECT_EQ(copy.Discr[1], t.Discr[1]);
    EXPECT_EQ(copy.FormulaFSS(), t.FormulaFSS());
    // The formula text is loaded but the total is not, so the two disagree until Calc runs again.
    EXPECT_EQ(copy.FSS(), 0);
    EXPECT_EQ(s.Remaining(), 0);

    TCollPayPF assigned;
    // On an empty table this yields 0, which must survive the assignment although the source's
    // total is 23.3255.
    assigned.Calc(QString());
    assigned.AssignFrom(t);
    EXPECT_EQ(Describe(assigned), Describe(t));
    EXPECT_EQ(assigned.FormulaFSS(), t.FormulaFSS());
    EXPECT_EQ(assigned.FSS(), 0) << "the total stays";
}

TEST_F(PayPFTest, DamagedStreamsFail)
{
    TCollPayPF t;
    t.Init(6);
    const QByteArray bytes = Saved(t);
    // Cut short anywhere.
    for (int cut : {1, 7, static_cast<int>(bytes.size()) / 2, static_cast<int>(bytes.size()) - 1}) {
        // The cuts range from a single byte to everything but the last one, so even a nearly
        // complete stream must raise the error.
        TCollPayPF copy;
        TMemoryStream s(bytes.left(cut));
        EXPECT_THROW(copy.LoadFromStream(s), EReadError) << cut;
    }
    // A contribution count beyond the payload, or negative.
    for (int32_t count : {-1, 1000000, 6}) {
        // Builds the contributions property by hand around a wrong count. The table has five
        // contributions, so 6 is wrong by just one, and the proper end mark leaves the count as
        // the only damage.
        TMemoryStream p;
        p.WriteInt32(count);
        for (int i = 0; i < t.Count(); ++i)
            t.Item(i)->SaveToStream(p);
        TMemoryStream s;
        SetPropertyS(p, s, 2);
        SetPropertyEnd(s);
        s.Rewind();
        TCollPayPF copy;
        EXPECT_THROW(copy.LoadFromStream(s), EReadError) << count;
    }
}

// The second argument selects the language of the names: 1 Ukrainian, 0 Russian. Values use the
// regional decimal comma with at least two decimals, so 22 is shown as 22,00 while 0,3739 keeps
// all four.
TEST_F(PayPFTest, FillsTheEditor)
{
    TCollPayPF t;
    t.Init(10);
    TRecordingPayView view;
    // A leftover row; the count of five below holds only if LoadWindow clears the view first.
    view.Rows << QStringLiteral("old row");
    t.LoadWindow(view, 1);
    EXPECT_EQ(view.Owner, &t);
    EXPECT_EQ(view.Calls, QStringList({"clear", "begin", "end"}));
    ASSERT_EQ(view.Rows.size(), 5);
    EXPECT_EQ(view.Rows[0], QStringLiteral("67157732|Єдиний внесок на загальнообов`язкове державне соціальне "
                                           "страхування|22,00"));
    EXPECT_EQ(view.Rows[1].section(QChar('|'), 2), QStringLiteral("0,3739"));
    t.LoadWindow(view, 0);
    EXPECT_TRUE(view.Rows[0].contains(QStringLiteral("Единый взнос")));
}

} // namespace
