// Default coefficients of rate lines added from the normative base, read
// from KOEFF of a copy of the normative database.

#include "NormativeDbTest.h"
#include "UClassKoefficent.h"
#include "UClassRascenkaBase.h"
#include "UKoeffBase.h"
#include "UKoeffDef.h"

namespace {

// Checks which KOEFF rows SetKoeffDef puts on a rate line, judging by the line's code, its kind of
// costs and a method number. The database tests fill the table through AddKoeff, build a line with
// Line, run SetKoeffDef and compare the list that Codes reads back. One database serves the whole
// suite and the rows are committed, so SetUp has to empty the table before each test. The last
// test uses no database and checks the lookups by method number as plain functions.
class KoeffDefDbTest : public NormativeDbTest {
protected:
    static void AddKoeff(const QString &code, int kind, const QString &listSb, int state = 0)
    {
        TKoefficent k;
        k.Code = code;
        k.Name[0] = code;
        k.BaseKind = kind;
        k.ListSb = listSb;
        k.State = state;
        // Stored non-empty on purpose: a test below expects an empty Sbornik on the attached
        // coefficients, which would prove nothing if the row had none.
        k.Sbornik = QStringLiteral("00П1");
        TIBSQL q(*Db);
        SaveKoeffToBase(q, k, true, false);
        q.Transaction().CommitRetaining();
    }
    void SetUp() override
    {
        NormativeDbTest::SetUp();
        Exec(QStringLiteral("delete from KOEFF"));
    }
    static std::unique_ptr<TRascenkaBase> Line(const QString &code, TVidZatrat vz = vzProj)
    {
        auto line = std::make_unique<TRascenkaBase>(tpBase);
        line->SetObosnov(code);
        line->SetVidZatrat(vz);
        return line;
    }
    static QStringList Codes(TRascenkaParent &line)
    {
        QStringList out;
        for (int i = 0; i < line.get_Koefs()->GetCount(); ++i)
            out << line.get_Koefs()->GetItem(i)->Code;
        return out;
    }
};

TEST_F(KoeffDefDbTest, CollectionPatternsByKindAndMethod)
{
    // The second of two patterns is the one that fits, with spaces around the separator and at
    // both ends, so the list must be split and trimmed before matching.
    AddKoeff(QStringLiteral("USER"), 0, QStringLiteral(" 00К2* ; 00П1* "));
    // This has to match the line П1-12-3, so patterns are compared with a padded form of the code,
    // in which П1 becomes 00П1 and 12 becomes 0012.
    AddKoeff(QStringLiteral("DEF100"), 100, QStringLiteral("00П10012*"));
    AddKoeff(QStringLiteral("M300"), 300, QStringLiteral("00П1*"));
    AddKoeff(QStringLiteral("M310"), 310, QStringLiteral("00П1*"));
    AddKoeff(QStringLiteral("OTHERBOOK"), 0, QStringLiteral("00К2*"));
    AddKoeff(QStringLiteral("DEAD"), 0, QStringLiteral("00П1*"), 1);
    AddKoeff(QStringLiteral("NOLIST"), 0, QString());

    // Rows come by kind; the line's list keeps its coefficients by level
    // (the defaults of kind 100 on level 1000 last).
    struct Case {
        int method;
        QStringList codes;
    } cases[] = {
        {0, {"USER", "M300", "DEF100"}},
        {1, {"USER", "M310", "DEF100"}},
        {7, {"USER", "DEF100"}},
    };
    // USER and DEF100 come with each method here, while the method adds its own kind: 0 brings
    // M300 and 1 brings M310. Method 7 brings neither.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        auto line = Line(QStringLiteral("П1-12-3"));
        TIBSQL q(*Db);
        SetKoeffDef(*line, c.method, q);
        EXPECT_EQ(Codes(*line), c.codes);
        for (int i = 0; i < line->get_Koefs()->GetCount(); ++i) {
            const TKoefficent &k = *line->get_Koefs()->GetItem(i);
            EXPECT_TRUE(k.Sbornik.isEmpty());
            EXPECT_EQ(k.Level, k.BaseKind == 100 ? 1000 : 0) << k.Code.toStdString();
        }
    }
}

// The survey coefficient of the method: the 1.5 variant for a field kind on
// the field list, an office kind on the office list (00И10039 is on both).
TEST_F(KoeffDefDbTest, SurveyCoefficientAndItsVariant)
{
    // The rows have an empty ListSb and are still expected on the lines, so survey coefficients
    // are found by their code and not by pattern. No row is added for method 3, yet a case below
    // uses it, so its code must equal one of those added here.
    for (int method : {0, 1, 2, 5})
        for (bool v : {false, true})
            AddKoeff(SurveyKoeffCode(method, v), 100, QString());

    struct Case {
        const char *code;
        TVidZatrat vz;
        int method;
        bool variant15;
    } cases[] = {
        {"И1-39-1", vzIzisk, 0, true},       {"И1-39-1", vzIziskKamer, 0, true},
        {"И1-9-1", vzIzisk, 1, true},        {"И1-9-1", vzIziskKamer, 1, false},
        {"И1-9-1", vzEngGeoKamer, 3, false}, {"И2-100-1", vzEngGeo, 5, true},
        {"И1-1-1", vzIzisk, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        auto line = Line(QString::fromUtf8(c.code), c.vz);
        TIBSQL q(*Db);
        SetKoeffDef(*line, c.method, q);
        // Fatal on mismatch, because the next checks read item 0 and need the list to hold it.
        ASSERT_EQ(Codes(*line), QStringList{SurveyKoeffCode(c.method, c.variant15)});
        EXPECT_EQ(line->get_Koefs()->GetItem(0)->Level, 1000);
        EXPECT_TRUE(line->get_Koefs()->GetItem(0)->IsCalculate);
    }
    // Not a survey kind of costs, or not a survey book: nothing.
    const std::pair<const char *, TVidZatrat> others[] = {{"И1-39-1", vzProj}, {"П1-12-3", vzIzisk}};
    // The survey rows are still in the table, so an empty result comes from the line: the first
    // has a survey code with a design kind of costs, the second the reverse.
    for (const auto &[code, vz] : others) {
        auto line = Line(QString::fromUtf8(code), vz);
        TIBSQL q(*Db);
        SetKoeffDef(*line, 0, q);
        EXPECT_TRUE(Codes(*line).isEmpty());
    }
}

TEST(KoeffDef, MethodKindsAndCodes)
{
    EXPECT_EQ(KoeffDefMethodKind(0), 300);
    EXPECT_EQ(KoeffDefMethodKind(1), 310);
    EXPECT_EQ(KoeffDefMethodKind(4), 330);
    EXPECT_EQ(KoeffDefMethodKind(5), 340);
    EXPECT_EQ(KoeffDefMethodKind(6), -1);
    // The literal is needed because the database test takes its codes from SurveyKoeffCode on both
    // sides and would pass with a changed one.
    EXPECT_EQ(SurveyKoeffCode(3, true), QStringLiteral("0AA4BE95-44C7-41DA-86C7-1BF467E534CA"));
    EXPECT_TRUE(SurveyKoeffCode(-1, false).isEmpty());
}

} // namespace
