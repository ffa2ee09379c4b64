// The registry of the survey accruals, the check of the distances typed by
// the user and the dispatch from a line to its builder and calculator.

#include "IziskTestSupport.h"
#include "Translation.h"

namespace {

using IziskRegistryTest = IziskTest;

// Pins the content and order of the registry, then builds a line from each row and checks what the
// rows share. A new survey accrual needs its row in the expected list, and its builder has to end
// with the running-total item.
TEST_F(IziskRegistryTest, EveryRegistryRowBuildsItsLineInItsVersion)
{
    QStringList rows;
    for (const TIziskRaschItem &r : dzIziskRasch)
        rows << r.VarName + u'/' + QString::number(r.Ver);
    EXPECT_EQ(rows, (QStringList{u"INTERNAL_TRANSPORT1/0"_s, u"INTERNAL_TRANSPORT1/1"_s, u"EXTERNAL_TRANSPORT1/0"_s,
                                 u"ORGANIZ_LIQUIDAT1/0"_s, u"ORGANIZ_LIQUIDAT1/1"_s, u"METROLOG1/0"_s,
                                 u"SUPPL_TABLE3_1/0"_s, u"SUPPL_TABLE3_2/0"_s, u"SUPPL_TABLE3_3/0"_s}));
    // Index 4 is ORGANIZ_LIQUIDAT1 version 1 in the order checked above; a row inserted ahead of
    // it shifts this index.
    EXPECT_EQ(dzIziskRasch[4].Name[1],
              u"Організація і ліквідація вишукувань з внутрішнім транспортом за складовими"_s);

    for (const TIziskRaschItem &r : dzIziskRasch) {
        SCOPED_TRACE(r.VarName.toStdString() + " " + std::to_string(r.Ver));
        TDopZatrati line;
        EXPECT_EQ(InitIzisk(r.VarName, &line, r.Ver), &line);
        EXPECT_EQ(line.NameVar(), r.VarName);
        EXPECT_EQ(line.DzVer, r.Ver);
        EXPECT_EQ(line.TypeZ, 1);
        // The line's own result, then the running total, hidden from the
        // user.
        ASSERT_GE(line.v2.Count(), 2);
        const TItemParam &last = *line.v2.GetItemPrm(line.v2.Count() - 1);
        EXPECT_EQ(last.VarName(), u"TOTAL_ESTIMATE"_s);
        EXPECT_EQ(last.Formula(), u"TOTAL_ESTIMATE + "_s + r.VarName);
        EXPECT_FALSE(last.IsPrint || last.CanEdit || last.CanShow);
        EXPECT_GE(line.GetV2ItemIndex(r.VarName), 0);
        EXPECT_GE(line.GetV2ItemIndex(u"П14"_s), 0);
        // For METROLOG1 the formula has to begin with "METROLOG1 = 0;", a line break and
        // "TOTAL_ESTIMATE = TOTAL_ESTIMATE + METROLOG1". Text after that is not compared.
        EXPECT_TRUE(line.Formula().startsWith(r.VarName + u" = 0;\nTOTAL_ESTIMATE = TOTAL_ESTIMATE + "_s + r.VarName));
    }
}

// An empty result means the value is accepted, otherwise it is the message for the user. The
// internal distance accepts both ends of 0 to 25 km. Comma and point both work as decimal sign:
// "12,5" passes, while "25.5" is read as a number and fails on the range.
TEST_F(IziskRegistryTest, DistanceInputCheck)
{
    const QString notNumber = Tr(u"Ошибка при вводе параметра."_s) + u'\n' +
                              Tr(u"Значение: \"%1\" не является числом"_s);
    const QString inRange = Tr(u"Значение параметра должно быть в диапазоне от 0 до 25 км"_s);
    const QString over25 = Tr(u"Значение параметра должно быть свыше 25 км"_s);
    struct Case {
        const char16_t *var;
        const char16_t *param;
        const char16_t *value;
        QString expected;
    } cases[] = {
        {u"INTERNAL_TRANSPORT1", u"П1", u"0", QString()},
        {u"INTERNAL_TRANSPORT1", u"П1", u"25", QString()},
        {u"INTERNAL_TRANSPORT1", u"П1", u"12,5", QString()},
        {u"INTERNAL_TRANSPORT1", u"П1", u"25.5", inRange},
        {u"INTERNAL_TRANSPORT1", u"П1", u"-1", inRange},
        {u"INTERNAL_TRANSPORT1", u"П1", u"abc", notNumber.arg(u"abc"_s)},
        {u"INTERNAL_TRANSPORT1", u"П1", u"", notNumber.arg(QString())},
        {u" internal_transport1 ", u"П1", u"30", inRange},
        {u"EXTERNAL_TRANSPORT1", u"П1", u"26", QString()},
        {u"EXTERNAL_TRANSPORT1", u"П1", u"25.9", over25},
        {u"EXTERNAL_TRANSPORT1", u"П1", u"км", notNumber.arg(u"км"_s)},
        // Only the distance of the two transport lines is checked.
        {u"INTERNAL_TRANSPORT1", u"П2", u"abc", QString()},
        {u"METROLOG1", u"П1", u"abc", QString()},
    };
    // The name is compared without regard to case or outer blanks: " internal_transport1 " with 30
    // gets the range message, where an unrecognised name would pass as METROLOG1 does.
    for (const Case &c : cases)
        EXPECT_EQ(CheckIziskRaschetInputVal(QString::fromUtf16(c.var), QString::fromUtf16(c.param),
                                            QString::fromUtf16(c.value)),
                  c.expected)
            << QString::fromUtf16(c.var).toStdString() << " " << QString::fromUtf16(c.value).toStdString();
}

TEST_F(IziskRegistryTest, InitIziskUpperCasesTheNameAndBuildsOnlyKnownPairs)
{
    TDopZatrati lower;
    InitIzisk(u"internal_transport1"_s, &lower, 0);
    EXPECT_EQ(lower.NameVar(), u"INTERNAL_TRANSPORT1"_s);
    EXPECT_EQ(lower.Level, 120);
    EXPECT_EQ(PrmNames(lower.v2),
              (QStringList{u"П4"_s, u"П14"_s, u"ВНУТР_ТРАНСП_Р1"_s, u"INTERNAL_TRANSPORT1"_s, u"TOTAL_ESTIMATE"_s}));

    // External transport exists in version 0 only: version 1 marks the
    // line and builds nothing.
    TDopZatrati external;
    InitIzisk(u"EXTERNAL_TRANSPORT1"_s, &external, 1);
    EXPECT_EQ(external.DzVer, 1);
    EXPECT_EQ(external.NameVar(), QString());
    EXPECT_EQ(external.v1.Count() + external.v2.Count(), 0);

    // DzVer starts at 5 so that an untouched line can be told from one set to a default. Version 2
    // leaves both the version and the name alone, unlike the version 1 request for external
    // transport above.
    TDopZatrati other;
    other.DzVer = 5;
    InitIzisk(u"METROLOG1"_s, &other, 2);
    EXPECT_EQ(other.DzVer, 5);
    EXPECT_EQ(other.NameVar(), QString());
    EXPECT_EQ(InitIzisk(u"METROLOG1"_s, nullptr, 0), nullptr);
}

TEST_F(IziskRegistryTest, OnlyVersionsZeroAndOneAreComputed)
{
    auto run = [this](int ver) {
        // The fixture list outlives the call, so it is cleared first; otherwise the second run
        // would evaluate two lines with the same variable names.
        list.Clear();
        TDopZatrati &line = AddIzisk(u"INTERNAL_TRANSPORT1"_s, 0);
        // The version is changed after building, so both runs have the same parameters and differ
        // just in what the calculator does with DzVer.
        line.DzVer = ver;
        SetInput(line, u"П1"_s, u"3"_s);
        Run({{u"СУМ_П_БАЗА_АВТО"_s, 1000}, {u"СУМ_П"_s, 10000}, {u"ДОГ_КОЭФ"_s, 1}});
        return Prm(line, u"П4"_s).Formula();
    };
    // 3 km and a cost of 1000 fall in the first bands of table 4, up to 5 km and up to 5000, which
    // give 7 %. Version 2 gets no table lookup and П4 reads 0.
    EXPECT_EQ(run(0), u"7"_s);
    EXPECT_EQ(run(2), u"0"_s);
}

// Per-group names carry the group in the suffix, ГЛ for geology and ГД for geodesy, while the two
// reports are matched by their whole names. Case matters here, in contrast to InitIzisk:
// "internal_transport.гл" is unknown.
TEST_F(IziskRegistryTest, PerGroupAccrualsAndTheirTwins)
{
    struct Case {
        const char16_t *var;
        TVidIzisk group;
        const char16_t *twin;
    } cases[] = {
        {u"INTERNAL_TRANSPORT.ГЛ", viEngGeol, u"INTERNAL_TRANSPORT.ГД"},
        {u"INTERNAL_TRANSPORT.ГД", viEngGeodez, u"INTERNAL_TRANSPORT.ГЛ"},
        {u"EXTERNAL_TRANSPORT.ГЛ", viEngGeol, u"EXTERNAL_TRANSPORT.ГД"},
        {u"EXTERNAL_TRANSPORT.ГД", viEngGeodez, u"EXTERNAL_TRANSPORT.ГЛ"},
        {u"METROLOG.ГЛ", viEngGeol, u"METROLOG.ГД"},
        {u"METROLOG.ГД", viEngGeodez, u"METROLOG.ГЛ"},
        {u"ORG_IZSK.ГЛ", viEngGeol, u"ORG_IZSK.ГД"},
        {u"ORG_IZSK.ГД", viEngGeodez, u"ORG_IZSK.ГЛ"},
        {u"LIQUIDAT_IZSK.ГЛ", viEngGeol, u"LIQUIDAT_IZSK.ГД"},
        {u"LIQUIDAT_IZSK.ГД", viEngGeodez, u"LIQUIDAT_IZSK.ГЛ"},
        {u"ГЕОЛОТЧЕТ", viEngGeol, u"ГЕОДЕЗОТЧЕТ"},
        {u"ГЕОДЕЗОТЧЕТ", viEngGeodez, u"ГЕОЛОТЧЕТ"},
        {u"EXTERNAL_TRANSPORT.ГФ", viNone, u""},
        {u"internal_transport.гл", viNone, u""},
        {u"INTERNAL_TRANSPORT1", viNone, u""},
    };
    for (const Case &c : cases) {
        const QString var = QString::fromUtf16(c.var);
        SCOPED_TRACE(var.toStdString());
        EXPECT_EQ(DopzatIziskType(var), c.group);
        EXPECT_EQ(DopzatGetInvByIzks(var), QString::fromUtf16(c.twin));

        TDopZatrati line;
        // The result tells whether there was a line to fill, not whether the name was known: the
        // viNone cases return true as well, and the null line at the end returns false. Callers
        // have to look at NameVar() to see if something was built.
        EXPECT_TRUE(InitUNIVERS(var, &line));
        if (c.group == viNone) {
            // An unknown name leaves the line as it was.
            EXPECT_EQ(line.NameVar(), QString());
            EXPECT_EQ(line.TypeZ, 0);
            continue;
        }
        EXPECT_EQ(line.NameVar(), var);
        EXPECT_EQ(line.TypeZ, 1);
        EXPECT_GE(line.GetV2ItemIndex(var), 0);
        // The twin built in its place belongs to the other group.
        TDopZatrati twin;
        InitUNIVERS(DopzatGetInvByIzks(var), &twin);
        EXPECT_EQ(DopzatIziskType(twin.NameVar()), c.group == viEngGeol ? viEngGeodez : viEngGeol);
    }
    EXPECT_FALSE(InitUNIVERS(u"METROLOG.ГЛ"_s, nullptr));
}

} // namespace
