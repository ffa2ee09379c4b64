// What the editor asks a standard rate line around its cost: the choice of
// the interpolation mode with its messages, the typical-project
// coefficient, and the warning list with its order and texts.

#include "RascenkaBaseTestSupport.h"

#include "UKoeffTables.h"
#include "UPIRExceptions.h"

#include <functional>

namespace {

// Namespace-scope objects in one source file are initialized in the order they are defined, and
// the messages below are joined with LF. LF therefore has to stay above them.
const QString LF = QStringLiteral("\n");

// The messages in the Russian source texts.
const QString On = QStringLiteral("Внимание. Включена интерполяция");
const QString Off = QStringLiteral("Интерполяция будет выключена.");
// The messages are compared character by character, so the spaces count. This text has no leading
// space on its first line and one on its last.
const QString DoubleMax = QStringLiteral("Значение основного показателя больше удвоенного значения максимальной "
                                         "границы.") +
                          LF + QStringLiteral("В таком случае, в соответствии с п.2.15 \"Общих указаний\",") + LF +
                          QStringLiteral(" данная расценка должна расчитываться по форме 3-П");
// Unlike the text for twice the maximum, this one starts with a space. The П5 and П9 variants
// below share its first sentence but refer to a different rule and advise a coefficient instead of
// form 3-П.
const QString HalfMin = QStringLiteral(" Значение основного показателя меньше половины минимальной границы.") + LF +
                        QStringLiteral("В таком случае, в соответствии с п.2.15 \"Общих указаний\",") + LF +
                        QStringLiteral(" данная расценка должна расчитываться по форме 3-П");
const QString HalfMinP5 =
    QStringLiteral(" Значение основного показателя меньше половины минимальной границы.") + LF +
    QStringLiteral(" В таком случае, в соответствии с п.4 \"Указаний по  применению  цен\" к сборнику П5 "
                   "\"Угольная промышленность\",") +
    LF + QStringLiteral("данная расценка должна расчитываться с применением коэффициента 0,85 ");
const QString HalfMinP9 =
    QStringLiteral(" Значение основного показателя меньше половины минимальной границы.") + LF +
    QStringLiteral(" В таком случае, в соответствии с п.18 \"Указаний по  применению  цен\" к сборнику П9 "
                   "\"Химическая промышленность\",") +
    LF + QStringLiteral("данная расценка должна расчитываться с применением коэффициентов c П9-5 по П9-14 ");

class RascenkaBaseInterpolTest : public StandardLineTest {
protected:
    // Message texts depend on the current language, and the expected strings are Russian. As a
    // fixture member this is set up anew for each test, before its body runs.
    ScopedLanguage Russian{QStringLiteral("ru")};
};

// One row holds the starting mode, the bounds and X, then the mode and message expected after the
// choice. The last two members have defaults, so a row names a code or a setup step only when it
// needs one.
struct ChoiceCase {
    const char *name;
    // In the table 0 is no interpolation, 1 below the lower bound, 2 above the upper bound, 3
    // switched off by the user and 4 interpolation by a second rate.
    int mode;
    // A value of -1 means that no upper bound is given.
    double xmax;
    double x;
    int expectedMode;
    QString message;
    const char *code = "П1-1-1";
    std::function<void(TRascenkaBase &)> setup = {};
};

// A plain notice appears only when the mode changes: from 0 to 1 at X 5 the line says it is on,
// while staying in 1 at X 5 says nothing. The form 3-П texts do not depend on a change and come
// again on a repeated call. Both limits are strict: X 5 is exactly half of 10 and gets the plain
// notice, X 4 gets the half text. Modes 3 and 4 are kept whatever X is, except that survey rates
// go back to 0 even from 3.
TEST_F(RascenkaBaseInterpolTest, InterpolationChoiceTable)
{
    // The lower bound is 10 throughout.
    const ChoiceCase cases[] = {
        {"inside stays off", 0, 20, 15, 0, QString()},
        {"below switches on", 0, 20, 5, 1, On},
        {"below half tells form 3-П", 0, 20, 4, 1, HalfMin},
        {"below half in book П5", 0, 20, 4, 1, HalfMinP5, "П5-1-1"},
        {"below half in book П9", 0, 20, 4, 1, HalfMinP9, "П9-1-1"},
        {"above switches on", 0, 20, 30, 2, On},
        {"above twice the maximum", 0, 20, 50, 2, DoubleMax},
        {"back inside switches off", 1, 20, 15, 0, Off},
        {"back inside from above", 2, 20, 15, 0, Off},
        {"still below says nothing", 1, 20, 5, 1, QString()},
        {"still below half", 1, 20, 4, 1, HalfMin},
        {"still above says nothing", 2, 20, 30, 2, QString()},
        {"still above twice the maximum", 2, 20, 50, 2, DoubleMax},
        {"from below to above", 1, 20, 30, 2, On},
        {"from above to below", 2, 20, 5, 1, On},
        {"from above to below half", 2, 20, 4, 1, HalfMin},
        {"a zero indicator switches nothing on", 0, 20, 0, 0, QString()},
        {"without an upper bound only the lower counts", 0, -1, 1000, 0, QString()},
        {"without an upper bound below", 0, -1, 5, 1, On},
        {"switched off by the user", 3, 20, 5, 3, QString()},
        {"by a second rate", 4, 20, 50, 4, QString()},
        {"survey rate", 1, 20, 5, 0, QString(), "И1-1-1", [](TRascenkaBase &l) { l.SetVidZatrat(vzIzisk); }},
        {"survey rate in mode 3", 3, 20, 5, 0, QString(), "И1-1-1",
         [](TRascenkaBase &l) { l.SetVidZatrat(vzEngGeoKamer); }},
        {"formula rate", 2, 20, 5, 0, QString(), "П1-1-1", [](TRascenkaBase &l) { l.ClassType = tpCalc; }},
    };
    for (const ChoiceCase &c : cases) {
        // The arguments are A, B, X and the code. The code matters here because its book selects
        // the text for X below half of the lower bound.
        auto line = MakeRate(100, 2, c.x, QString::fromUtf8(c.code));
        Mode(*line, c.mode, 10, c.xmax);
        // Most rows leave setup empty, and calling an empty std::function throws, hence the test.
        // It runs after Mode, so a survey or formula rate starts out with an interpolation mode
        // already set and the call has to clear it.
        if (c.setup)
            c.setup(*line);
        // The old text shows that the call overwrites its argument. Rows with nothing to say
        // expect an empty message, so a leftover from an earlier call would fail them.
        QString message = QStringLiteral("old");
        line->SetLiquidInterpolation(message);
        EXPECT_EQ(line->Interpol, c.expectedMode) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
}

// Both bounds belong to the allowed range: with 10 to 20, X 10 and X 20 give 0, while 9.99 gives 1
// and 20.01 gives 2. Without an upper bound, even 1e9 is accepted. A negative lower bound still
// counts when there is no upper one: -6 against -5 gives 1.
TEST_F(RascenkaBaseInterpolTest, ComparisonWithTheBounds)
{
    struct Case {
        double xmin, xmax, x;
        int cmp;
        const char *text;
    };
    const Case cases[] = {
        {10, 20, 9.99, 1, "Объем меньше миинмальной границы"},
        {10, 20, 10, 0, ""},
        {10, 20, 20, 0, ""},
        {10, 20, 20.01, 2, "Объем больше максимальной границы"},
        {10, -1, 1e9, 0, ""},
        {10, -1, 3, 1, "Объем меньше миинмальной границы"},
        {-5, 20, 30, 0, ""}, // a negative lower bound with an upper one checks nothing
        {-5, -1, -6, 1, "Объем меньше миинмальной границы"},
    };
    for (const Case &c : cases) {
        // The line's own X is 0, which would be below most of these bounds. The value to check
        // goes in as an argument, and the row with X 10 giving 0 shows that the argument decides.
        auto line = MakeRate(100, 2, 0);
        Mode(*line, 0, c.xmin, c.xmax);
        // -1 is not a possible expected result, so a call that leaves cmp alone fails in each row.
        int cmp = -1;
        QString text = QStringLiteral("old");
        line->CheckLiquidObem(cmp, text, c.x);
        EXPECT_EQ(cmp, c.cmp) << c.xmin << " " << c.xmax << " " << c.x;
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.x;
    }
}

TEST_F(RascenkaBaseInterpolTest, MessagesAreTranslated)
{
    // This overrides the fixture's Russian for the rest of the test. Being a local object, it is
    // destroyed before the fixture member, so the two settings are undone in reverse order.
    ScopedLanguage ukrainian(QStringLiteral("uk"));
    // X 50 is above 2 * 20 = 40, so the long text for twice the maximum is expected and not the
    // plain notice.
    auto line = MakeRate(100, 2, 50);
    Mode(*line, 0, 10, 20);
    QString message;
    line->SetLiquidInterpolation(message);
    EXPECT_EQ(line->Interpol, tpInterpolMax);
    // Only the start and the end of the translation are checked, so the wording between them can
    // change without breaking this test.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Значення основного показника більше подвоєного"))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("розраховуватися за формою 3-П"))) << message.toStdString();
}

// ---------------------------------------------------------------------------
// Typical-project coefficient

// The coefficient of the normative base: 1 - 0.1 * N.
std::unique_ptr<TKoefficent> TypicalKoef(const QString &formula = QStringLiteral("=1-0.1*N"))
{
    // The same constant serves as the code here and as the key for finding the coefficient in a
    // line's list later.
    auto k = std::make_unique<TKoefficent>();
    k->Code = KoeffTypicalProjSwitch;
    k->Formula = formula;
    k->VarList = {QStringLiteral("N=1")};
    // The stored values match the formula for the initial N of 1: 1 - 0.1 * 1 = 0.9. A result
    // other than 0.9 in the tests therefore proves that the formula was computed again.
    k->FValue = k->FDefVal = 0.9;
    k->IsCalculate = true;
    return k;
}

// A rate priced by A alone: B 0, A 100.
std::unique_ptr<TRascenkaBase> RateByA(double x, const QString &code = QStringLiteral("П1-1-1"))
{
    return MakeRate(100, 0, x, code);
}

TEST_F(RascenkaBaseInterpolTest, TypicalProjectCoefficientAddedComputedAndDeleted)
{
    const auto base = TypicalKoef();
    auto line = RateByA(3);
    ASSERT_TRUE(line->IsNeedKoeffForTypicalProjects());

    // The return value tells whether the line holds the coefficient after the call, not whether
    // this call added it. N is taken from the main indicator: X 3 gives 1 - 0.1 * 3 = 0.7.
    EXPECT_TRUE(line->SetKoeffForTypicalProjects(base.get()));
    TKoefficent *k = line->Koeff->GetKoefByGuid(KoeffTypicalProjSwitch);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->IsCalculate);
    EXPECT_DOUBLE_EQ(k->FValue, 0.7);
    EXPECT_DOUBLE_EQ(k->FDefVal, 0.7);
    // The line works on its own copy. Writing the new N or value into the passed object would
    // spoil the shared base coefficient for the next line that uses it.
    EXPECT_EQ(base->VarList, QStringList{QStringLiteral("N=1")}); // the caller's coefficient is untouched
    EXPECT_DOUBLE_EQ(base->FValue, 0.9);
    EXPECT_EQ(line->Koeff->GetCount(), 1);

    // A new main indicator recomputes the coefficient the line holds.
    line->FObem = 5;
    // Null is enough here because the line already has its copy, formula included: 1 - 0.1 * 5 =
    // 0.5. The count stays 1, so the coefficient is updated and not added a second time.
    EXPECT_TRUE(line->SetKoeffForTypicalProjects(nullptr));
    EXPECT_DOUBLE_EQ(line->Koeff->GetKoefByGuid(KoeffTypicalProjSwitch)->FValue, 0.5);
    EXPECT_EQ(line->Koeff->GetCount(), 1);

    // Mode 4 or a main indicator up to 1 removes it.
    line->Interpol = tpInterpolA;
    // X is still 5, so it is the mode alone that causes the removal.
    EXPECT_FALSE(line->SetKoeffForTypicalProjects(base.get()));
    EXPECT_EQ(line->Koeff->GetKoefByGuid(KoeffTypicalProjSwitch), nullptr);
    line->Interpol = tpInterpolNone;
    // Once the mode is back to none, the coefficient can be added again. This also gives the next
    // step something to remove.
    EXPECT_TRUE(line->SetKoeffForTypicalProjects(base.get()));
    line->FObem = 1;
    // The limit is strict: X has to be above 1, and exactly 1 removes the coefficient.
    EXPECT_FALSE(line->SetKoeffForTypicalProjects(base.get()));
    EXPECT_EQ(line->Koeff->GetCount(), 0);
}

TEST_F(RascenkaBaseInterpolTest, TypicalProjectCoefficientSwitchedOffStaysOff)
{
    const auto base = TypicalKoef();
    // In table П40-15 the coefficient comes switched off ...
    auto line = RateByA(3, QStringLiteral("П40-15-2"));
    // The base coefficient is switched on, so the off state comes from the table in the line's
    // code. The value is computed all the same: 0.7 for X 3.
    EXPECT_TRUE(line->SetKoeffForTypicalProjects(base.get()));
    TKoefficent *k = line->Koeff->GetKoefByGuid(KoeffTypicalProjSwitch);
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(k->IsCalculate);
    EXPECT_DOUBLE_EQ(k->FValue, 0.7);
    // ... and a switched-off coefficient is left as it is, whatever X does.
    line->FObem = 5;
    EXPECT_TRUE(line->SetKoeffForTypicalProjects(base.get()));
    // Had it been recomputed for X 5, the value would be 0.5.
    EXPECT_DOUBLE_EQ(k->FValue, 0.7);
    line->FObem = 0.5;
    EXPECT_TRUE(line->SetKoeffForTypicalProjects(base.get()));
    // X 0.5 would remove a switched-on coefficient. Comparing pointers shows that the same object
    // stays in the list, not a newly added one, which also keeps k valid for the steps below.
    EXPECT_EQ(line->Koeff->GetKoefByGuid(KoeffTypicalProjSwitch), k);
    // The user switches it on: it follows X again.
    k->IsCalculate = true;
    // 1 - 0.1 * 4 = 0.6, so the earlier off state leaves no lasting mark on the coefficient.
    line->FObem = 4;
    EXPECT_TRUE(line->SetKoeffForTypicalProjects(base.get()));
    EXPECT_DOUBLE_EQ(k->FValue, 0.6);
}

// Each case departs in one respect from a rate with A 100, B 0 and X 3, which the earlier test
// shows to be accepted. A refusal can thus be put down to that one difference.
TEST_F(RascenkaBaseInterpolTest, TypicalProjectCoefficientOnlyForRatesPricedByA)
{
    const auto base = TypicalKoef();
    struct Case {
        const char *name;
        // A factory instead of a finished line, because the line is owned by a unique_ptr and the
        // cases differ in how they build it.
        std::function<std::unique_ptr<TRascenkaBase>()> make;
    };
    const Case cases[] = {
        {"B above 0", [] { return MakeRate(100, 2, 3); }},
        {"A 0", [] { return MakeRate(0, 0, 3); }},
        {"book П46", [] { return RateByA(3, QStringLiteral("П46-1-1")); }},
        {"formula rate", [] { return MakeRate(100, 0, 3, QStringLiteral("П1-1-1"), tpCalc); }},
        {"unit-price rate", [] { return MakeRate(100, 0, 3, QStringLiteral("П1-1-1"), tpBaseAx); }},
    };
    for (const Case &c : cases) {
        auto line = c.make();
        EXPECT_FALSE(line->IsNeedKoeffForTypicalProjects()) << c.name;
        EXPECT_FALSE(line->SetKoeffForTypicalProjects(base.get())) << c.name;
        EXPECT_EQ(line->Koeff->GetCount(), 0) << c.name;
    }
    // Without a coefficient to add nothing is added.
    auto line = RateByA(3);
    // This line qualifies for the coefficient, so the refusal comes from the null argument alone.
    // Compare the earlier call with null, which succeeds because the line already holds a copy.
    EXPECT_FALSE(line->SetKoeffForTypicalProjects(nullptr));
    EXPECT_EQ(line->Koeff->GetCount(), 0);
}

TEST_F(RascenkaBaseInterpolTest, TypicalProjectFormulaThatDoesNotEvaluate)
{
    // The closing bracket without a partner makes the formula impossible to evaluate.
    const auto broken = TypicalKoef(QStringLiteral("=1-0.1*N)"));
    auto line = RateByA(3);
    // A try block is used instead of EXPECT_THROW because the message text is checked as well. If
    // nothing is thrown, FAIL leaves the test function at once.
    try {
        line->SetKoeffForTypicalProjects(broken.get());
        FAIL() << "no exception";
    } catch (const ECalcFormulaKoef &e) {
        // The message quotes the formula as it was entered, with N still in it and not the number
        // put in its place.
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка при расчете формулы\n=1-0.1*N)"));
    }

    auto k = TypicalKoef();
    // This call changes the coefficient it is given and takes N from its second argument. The
    // line's X is 3 and would give 0.7; the passed 2 gives 1 - 0.1 * 2 = 0.8.
    line->SetKoeffTypicProjParam(k.get(), 2);
    EXPECT_DOUBLE_EQ(k->FValue, 0.8);
    EXPECT_DOUBLE_EQ(k->FDefVal, 0.8);
    // A second kind of broken formula: the multiplication lacks its right operand.
    auto bad = TypicalKoef(QStringLiteral("=N*"));
    EXPECT_THROW(line->SetKoeffTypicProjParam(bad.get(), 2), ECalcFormulaKoef);
    line->SetKoeffTypicProjParam(nullptr, 2); // nothing to set
}

// ---------------------------------------------------------------------------
// Warnings

QString Html(const QString &text) { return QStringLiteral("<html><body>") + text + QStringLiteral("</font></body></html>"); }

struct WarningCase {
    const char *name;
    std::function<std::unique_ptr<TRascenkaBase>()> make;
    // 0 asks for Russian and 1 for Ukrainian. The same number indexes the pairs of expected texts.
    // The fixture stays in Russian throughout, so this argument decides the language of the list.
    int lang;
    QString expected; // without the HTML frame
};

// A named line of book П1 with nothing to warn about: B 2, bounds 10 to 20,
// X 15.
std::unique_ptr<TRascenkaBase> Quiet(const QString &code = QStringLiteral("П1-1-1"))
{
    // B 2 keeps away the advice for rates priced by A, and X 15 lies inside the bounds. The cases
    // below change single fields of this line, so what appears in their list comes from those
    // changes.
    auto line = MakeRate(100, 2, 15, code);
    // Without a name the list would contain the warning about a missing name or unit.
    line->NameUser = QStringLiteral("Работа");
    Mode(*line, 0, 10, 20);
    // MaxO is separate from the upper bound set through Mode. The warning for twice the maximum
    // depends on it, as the case with MaxO -1 shows.
    line->MaxO = 20;
    return line;
}

// The list joins its warnings in a fixed order, and the complete string is compared. Texts that
// follow others carry a leading break tag; the zero, bound and priced-by-A texts have none,
// because they open the list in these cases.
TEST_F(RascenkaBaseInterpolTest, WarningOrderAndTexts)
{
    const QString zero[2] = {QStringLiteral("Значение основного показателя равно нулю"),
                             QStringLiteral("Значення основного показника дорівнює нулю")};
    // Three messages in one string: the upper bound of the current rate, then A and the upper
    // bound of the second rate. They appear together when a line in mode 4 has none of these
    // values.
    const QString secondRate[2] = {
        QStringLiteral("<br>Не задан параметр \"Верхняя граница текущей расценки\"") +
            QStringLiteral("<br>Не задан параметр \"А второй расценки\"") +
            QStringLiteral("<br>Не задан параметр \"Верхняя граница второй расценки\""),
        QStringLiteral("<br>Не заданий параметр \"Верхня межа поточної розцінки\"") +
            QStringLiteral("<br>Не заданий параметр \"А другий розцінки\"") +
            QStringLiteral("<br>Не заданий параметр \"Верхня межа другої розцінки\""),
    };
    const QString stage[2] = {QStringLiteral("<br>Коэффициент по стадии равен 0"),
                              QStringLiteral("<br>Коефіцієнт по стадії дорівнює 0")};
    const QString es[2] = {
        QStringLiteral("<br>Данные расценки были внесены в соответствии с письмом УКРСЕЛЬЕНЕРГОПРОЕКТ №04-01/760 от "
                       "20.10.08 приведены справочно."),
        QStringLiteral("<br>Дані розцінки були внесені відповідно до листа УКРСЕЛЬЕНЕРГОПРОЕКТ №04-01 / 760 від "
                       "20.10.08 наведено довідково."),
    };
    const QString noName[2] = {
        QStringLiteral("<br>Отсутствует наименования работ или единицы измерения расценки.  Возможно в базе данных они "
                       "отсутствует на выбраном языке. Попробуйте обновить имя расценки в соответствии с требуемым вам "
                       "языком."),
        QStringLiteral("<br>Відсутня найменування робіт або одиниці виміру розцінки.  Можливо в базі даних вони "
                       "відсутня на вибраному мовою. Спробуйте оновити ім`я розцінки відповідно до необхідного вам "
                       "мовою."),
    };
    const QString belowHalf[2] = {
        QStringLiteral("Значение основного показателя меньше половины минимальной границы.см. п.2.15 «Общих указаний» "),
        QStringLiteral("Значення основного показника менше половини мінімальної межі.см. п.2.15 «Загальних вказівок» "),
    };
    const QString belowHalfP5[2] = {
        QStringLiteral("Значение основного показателя меньше половины минимальной границы - см. п.2.15 «Общих "
                       "указаний» и п.4 «Указаний по применению цен» Раздела 5."),
        QStringLiteral("Значення основного показника менше половини мінімальної межі - см. П.2.15 «Загальних "
                       "вказівок» і п.4 «Вказівок щодо застосування цін» Розділу 5."),
    };
    const QString belowHalfP9[2] = {
        QStringLiteral("Значение основного показателя меньше половины минимальной границы.см. п.2.15 «Общих указаний» "
                       "и п.18 «Указаний по  применению  цен» Раздела 9."),
        QStringLiteral("Значення основного показника менше половини мінімальної межі.см. п.2.15 «Загальних вказівок» "
                       "і п.18 «Вказівок щодо застосування цін» Розділу 9."),
    };
    // The two languages are not word-for-word translations: the reference to the rules is ordered
    // differently, and the Ukrainian text ends with a space. Each is compared as it stands.
    const QString doubleMax[2] = {
        QStringLiteral("Значение основного показателя больше удвоенного значения максимальной границы.см. \"Общих "
                       "указаний\" п.2.15"),
        QStringLiteral("Значення основного показника більше подвоєного значення максимальної межі.см. п.2.15 "
                       "«Загальних вказівок» "),
    };
    const QString typical[2] = {
        QStringLiteral("<br>К расценке применен коэффициент для типовых проектов.Применение данного коэффициента "
                       "предлагается автоматически к расценке в случае, когда есть только параметр А и основной "
                       "показатель больше единицы. Вы можете отменить применение данного коэффициента на вкладке "
                       "«Коэффициенты»."),
        QStringLiteral("<br>До розцінки застосований коефіцієнт для типових проєктів.Застосування даного коефіцієнта "
                       "пропонується автоматично до розцінки в разі, коли є тільки параметр А і основний показник "
                       "більше одиниці.Ви можете скасувати застосування даного коефіцієнта на вкладці "
                       "«Коефіцієнти»."),
    };
    const QString energo[2] = {
        QStringLiteral("<br>Данные расценки были внесены в соответствии с письмом ГПИО \"ЭНЕРГОСЕТЬПРОЕКТ\" №38-10/103 "
                       "от 21.11.91 приведены справочно и не являются действующими на территории Украины. "),
        QStringLiteral("<br>Дані розцінки були внесені відповідно до листа ГПІО \"Енергомережпроект\" №38-10 / 103 від "
                       "21.11.91 наведено довідково і не є діючими на території України. "),
    };
    const QString byA[2] = {
        QStringLiteral("Параметр В=0,0 и основной показатель больше единицы. Примените к расценке коэффициент для "
                       "проектирования типовых объектов."),
        QStringLiteral("Параметр В = 0,0 і основний показник більше одиниці. Застосуйте до розцінки коефіцієнт для "
                       "проєктування типових об`єктів."),
    };
    const QString byAx[2] = {
        QStringLiteral("Основной показатель больше единицы. Проверьте необходимость учета типовых/повторно применяемых "
                       "проектов."),
        QStringLiteral("Основний показник більше одиниці. Перевірте необхідність врахування типових / повторно "
                       "застосовуваних проєктів."),
    };

    std::vector<WarningCase> cases;
    for (int l : {0, 1}) {
        // Everything that goes with a zero main indicator, in order.
        cases.push_back({"zero, second rate, stage, ЭС, no name",
                         [] {
                             auto line = Quiet(QStringLiteral("ЭС1-1-1"));
                             // Each change brings one part of the expected string: X 0 the zero
                             // text, the cleared name the last one, mode 4 without an upper bound
                             // the second-rate block, and k4 at 0 the stage text. The ЭС code adds
                             // the reference to the letter.
                             line->FObem = 0;
                             line->NameUser.clear();
                             Mode(*line, tpInterpolA, 10, -1);
                             line->k4 = 0;
                             return line;
                         },
                         l, zero[l] + secondRate[l] + stage[l] + es[l] + noName[l]});
        cases.push_back({"below half, typical coefficient, reference rate",
                         [] {
                             auto line = Quiet(QStringLiteral("П1-28-37"));
                             // X 4 is below half of the lower bound: 10 / 2 = 5.
                             line->FObem = 4;
                             auto k = TypicalKoef();
                             // The coefficient is put into the list directly, since a line with B
                             // 2 would refuse it through SetKoeffForTypicalProjects. The warning
                             // thus depends on the coefficient being there and not on how the rate
                             // is priced.
                             line->Koeff->Add(std::move(k));
                             return line;
                         },
                         l, belowHalf[l] + typical[l] + energo[l]});
        cases.push_back({"below half in П5", [] {
                             auto line = Quiet(QStringLiteral("П5-1-1"));
                             line->FObem = 4;
                             return line;
                         },
                         l, belowHalfP5[l]});
        cases.push_back({"below half in П9", [] {
                             auto line = Quiet(QStringLiteral("П9-1-1"));
                             // Just under the limit of 5, to show that the comparison is not
                             // rounded.
                             line->FObem = 4.99;
                             return line;
                         },
                         l, belowHalfP9[l]});
        cases.push_back({"twice the maximum", [] {
                             auto line = Quiet();
                             // Just above the limit: 2 * 20 = 40.
                             line->FObem = 40.5;
                             return line;
                         },
                         l, doubleMax[l]});
        cases.push_back({"priced by A", [] {
                             auto line = Quiet();
                             // With B 0, A 100 and X 15 the rate qualifies for the typical-project
                             // coefficient but does not hold it, so the list advises applying it.
                             line->FB = 0;
                             return line;
                         },
                         l, byA[l]});
        cases.push_back({"unit-price rate", [] {
                             // Built without Quiet and therefore without its bounds. B is 0 here
                             // too, yet this class of rate gets its own text, which asks to check
                             // for typical projects instead of advising the coefficient.
                             auto line = MakeRate(100, 0, 15, QStringLiteral("П1-1-1"), tpBaseAx);
                             line->NameUser = QStringLiteral("Работа");
                             return line;
                         },
                         l, byAx[l]});
        // Stage 7 of a survey rate: k4 + k1 * k7 all the same.
        cases.push_back({"stage 7 multiplier", [] {
                             auto line = Quiet(QStringLiteral("И1-1-1"));
                             line->SetVidZatrat(vzIzisk);
                             line->set_StadSmet(7);
                             // With k4 and k7 both 0 the sum is 0 + k1 * 0 = 0 whatever k1 is, so
                             // the stage warning appears.
                             line->k4 = 0;
                             line->k7 = 0;
                             return line;
                         },
                         l, stage[l].mid(4)});
    }
    for (const WarningCase &c : cases) {
        auto line = c.make();
        EXPECT_EQ(line->GetProbleList(c.lang), Html(c.expected)) << c.name << " lang " << c.lang;
    }
}

// An empty list is returned as an empty string without the HTML frame, so a caller can test the
// result for emptiness.
TEST_F(RascenkaBaseInterpolTest, WarningsThatDoNotApply)
{
    // Nothing to report.
    EXPECT_EQ(Quiet()->GetProbleList(0), QString());
    // The zero-volume warning alone, framed, without its "<br>".
    auto zero = Quiet();
    zero->FObem = 0;
    EXPECT_EQ(zero->GetProbleList(0),
              QStringLiteral("<html><body>Значение основного показателя равно нулю</font></body></html>"));
    // A formula rate has no warnings at all.
    zero->ClassType = tpCalc;
    // The missing name would be reported for a standard rate, as would X 0. The result is still
    // empty, so the class of the line outweighs both.
    zero->NameUser.clear();
    EXPECT_EQ(zero->GetProbleList(0), QString());

    // Twice the maximum is no warning without MaxO, for a rate priced by A,
    // or without a lower bound given.
    auto noMaxO = Quiet();
    noMaxO->FObem = 50;
    // The upper bound set through Mode is still 20 and X 50 is above 40, so the silence comes from
    // MaxO.
    noMaxO->MaxO = -1;
    EXPECT_EQ(noMaxO->GetProbleList(0), QString());
    // A B0 correction or an applied typical-project coefficient answers the
    // rate priced by A.
    auto b0 = Quiet();
    b0->FB = 0;
    // With B 0 and X 15 this line would otherwise get the advice to apply the coefficient.
    AddPopr(*b0, 11, 0.3);
    EXPECT_EQ(b0->GetProbleList(0), QString());
    // Stages outside the table of multipliers give no stage warning; the
    // multiplier of the line's own stage is the one checked.
    auto stage3 = Quiet();
    // At the stage a new line starts with, k4 at 0 is reported, as the ЭС case shows. The silence
    // below therefore comes from the change of stage.
    stage3->k4 = 0;
    stage3->set_StadSmet(3);
    EXPECT_EQ(stage3->GetProbleList(0), QString());
    stage3->set_StadSmet(2);
    EXPECT_EQ(stage3->GetProbleList(0), QString());
}

TEST_F(RascenkaBaseInterpolTest, WarningsFollowTheTypicalProjectCoefficient)
{
    const auto base = TypicalKoef();
    auto line = Quiet();
    line->FB = 0;
    // X 3 is also below half of the lower bound. The check further down that the list starts with
    // the text on the applied coefficient shows that a rate with B 0 gets no warning about the
    // bounds.
    line->FObem = 3;
    EXPECT_TRUE(line->GetProbleList(0).contains(QStringLiteral("Примените к расценке коэффициент")));
    ASSERT_TRUE(line->SetKoeffForTypicalProjects(base.get()));
    const QString applied = line->GetProbleList(0);
    EXPECT_TRUE(applied.startsWith(QStringLiteral("<html><body>К расценке применен коэффициент для типовых проектов.")))
        << applied.toStdString();
    // The advice and the notice that the coefficient is applied exclude each other; showing both
    // would tell the user to do what is already done.
    EXPECT_FALSE(applied.contains(QStringLiteral("Примените к расценке коэффициент")));
    // Switched off by the user: the advice comes back.
    line->SetStateKTP(false);
    EXPECT_TRUE(line->GetProbleList(0).contains(QStringLiteral("Примените к расценке коэффициент")));
}

TEST_F(RascenkaBaseInterpolTest, CalculationFaultStandsBeforeTheWarningsOfEveryLine)
{
    auto line = Quiet(QStringLiteral("П46-1-1"));
    line->NameUser.clear();
    line->FObem = 0;
    // Interpolation below the lower bound has no bound to work from when that bound is 0, which is
    // what makes the calculation fail.
    Mode(*line, tpInterpolMin, 0, 20);
    // The fault is recorded by the calculation, so this has to run before the list is requested.
    Calc(*line);
    // An assertion that stops the test, because without this fault the order checks below would
    // have nothing to find.
    ASSERT_EQ(line->CalcFault(), rcfNoLowerBound);
    const QString text = line->GetProbleList(0);
    const qsizetype zero = text.indexOf(QStringLiteral("Значение основного показателя равно нулю"));
    // The text is matched up to the colon only, so the reason that follows can be worded freely.
    const qsizetype fault = text.indexOf(QStringLiteral("<br>Стоимость расценки не может быть рассчитана: "));
    const qsizetype name = text.indexOf(QStringLiteral("<br>Отсутствует наименования работ"));
    // 12 is the length of the two opening tags, so the zero warning comes first. indexOf gives -1
    // for a text not found, so this check and the two comparisons also prove that all three texts
    // are present.
    EXPECT_EQ(zero, 12);
    EXPECT_LT(zero, fault);
    EXPECT_LT(fault, name);
}

} // namespace
