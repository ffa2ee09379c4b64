/*
 * Runs lists of variables as one program: TCalculator::Run joins the scripts in list order into a
 * single line, executes it and, on success, writes the values back rounded to each variable's
 * digits. A failed run returns false with a message, for script errors also a line:column
 * position, and leaves the values alone. The tests cover the language's functions, names with a
 * point as properties of script objects, and modules that add functions while registered. The
 * parsed program is used again for lists with the same names and scripts, so some tests count
 * parses or nest runs.
 */
#include "ClassCalculatorU.h"
#include "Foundation.h"
#include "TestSupport.h"
#include "Translation.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

namespace {

// One variable of a test list. Without digits its value is not rounded at write-back; without a
// type the item is made with an empty type name and the type follows from the name, as with Р.X.
struct RunVarDef {
    const char *name;
    double value;
    const char *script;
    uint8_t digits = DigCountNotSet;
    const char *type = nullptr;
};

class CalculatorRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitFoundation();
        UseLanguage(QStringLiteral("ru"));
    }
    // UseLanguage is not undone with the fixture, so the Russian chosen for the expected messages
    // has to be put back to Ukrainian here.
    void TearDown() override { UseLanguage(QStringLiteral("uk")); }

    // Appends to the list without emptying it, so a test that fills it twice calls ClearAll first.
    // The list takes ownership of each item.
    void Fill(std::initializer_list<RunVarDef> vars)
    {
        for (const RunVarDef &d : vars) {
            auto v = std::make_unique<TVarItem>(&list, d.type ? QString::fromUtf8(d.type) : QString());
            v->SetVarName(QString::fromUtf8(d.name));
            v->SetValue(d.value);
            v->SetScript(QString::fromUtf8(d.script));
            v->SetDigCount(d.digits);
            list.Add(std::move(v));
        }
    }
    bool Run() { return TCalculator::Run(&list, error, errorPos); }
    double Value(const char *name) { return list.GetVarByName(QString::fromUtf8(name))->GetValue(); }

    TCollCalculator list;
    QString error, errorPos;
};

TEST_F(CalculatorRun, ScriptsRunInListOrderAndRoundOnlyAtWriteBack)
{
    // B is 6 by the time C and D run. D holds 6 / 7 = 0.857142... during the run and becomes 0.86
    // only at write-back, while C is already rounded by its own script.
    Fill({{"A", 2, ""}, {"B", 0, "B = A * 3"}, {"C", 0, "C = ОКРУГЛ(B / 7, 2)"}, {"D", 0, "D = B / 7", 2},
          {"E", 0, "E = 1.005", 2}, {"F", 0, "F = 1.005"}, {"G", 0, "G = 2 / 3", DigCountOfList}});
    list.FDigCount = 3;
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(errorPos.isEmpty());
    EXPECT_EQ(Value("B"), 6);
    EXPECT_EQ(Value("C"), 0.86);
    EXPECT_EQ(Value("D"), 0.86);   // rounded when written back...
    EXPECT_EQ(Value("E"), 1.01);   // ...half away from zero
    EXPECT_EQ(Value("F"), 1.005);  // 254: unrounded
    EXPECT_EQ(Value("G"), 0.667);  // 255: the list's count
}

TEST_F(CalculatorRun, ListWithoutScriptsWritesEveryValueBackRounded)
{
    Fill({{"A", 1.23456, "", 2}, {"B", 7.5, "", 0}, {"C", 1.23456, ""}});
    ASSERT_TRUE(Run());
    EXPECT_EQ(Value("A"), 1.23);
    EXPECT_EQ(Value("B"), 8);
    EXPECT_EQ(Value("C"), 1.23456);
}

TEST_F(CalculatorRun, FunctionsOfTheLanguage)
{
    // X lies between two one-decimal values, so up gives 2.4 and down 2.3. A count of -2 rounds to
    // hundreds, 1234.5 to 1200. R7 reads the first comma as a decimal sign and the second as a
    // separator: 2.5 + 2.35 = 4.85. Function names are found in either case.
    Fill({{"X", 2.345, ""},
          {"R1", 0, "R1 = RoundF(X, 2)"},
          {"R2", 0, "R2 = ОКРУГЛВВЕРХ(X, 1)"},
          {"R3", 0, "R3 = ОКРУГЛВНИЗ(X, 1)"},
          {"R4", 0, "R4 = POWER(2, 10)"},
          {"R5", 0, "R5 = СТЕПЕНЬ(16, 0.5)"},
          {"R6", 0, "R6 = округл(1234.5, -2)"},
          {"R7", 0, "R7 = 2,5 + ОКРУГЛ(X, 2)"}});
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(Value("R1"), 2.35);
    EXPECT_EQ(Value("R2"), 2.4);
    EXPECT_EQ(Value("R3"), 2.3);
    EXPECT_EQ(Value("R4"), 1024);
    EXPECT_EQ(Value("R5"), 4);
    EXPECT_EQ(Value("R6"), 1200);
    EXPECT_EQ(Value("R7"), 4.85); // "2,5" is a number; the comma of the call separates
}

TEST_F(CalculatorRun, ObjectVariablesAreScriptObjectProperties)
{
    // Latin and Cyrillic spellings reach one property: Р.X and Р.Х are both 5, so Y is 5 * 2 + 5 =
    // 15, and Р.ХМАКС with Р.Xmax makes 7 + 7 = 14. Т.Б is read as Т.Basis, giving W = 1.5 + 6.
    Fill({{"Р.X", 5, ""}, {"Y", 0, "Y = Р.X * 2 + Р.Х"}, {"Р.R", 0, "Р.R = Р.X + 1"},
          {"р.хмакс", 7, ""}, {"Z", 0, "Z = Р.ХМАКС + Р.Xmax"}, {"Р.Q", 3, "Р.Q = Р.Q * 10"},
          {"Т.Б", 1.5, ""}, {"W", 0, "W = Т.Basis + Р.R"}});
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(list.GetVarByName(QStringLiteral("Р.X"))->GetVarType(), QStringLiteral("TRascScript"));
    EXPECT_EQ(Value("Y"), 15);
    EXPECT_EQ(Value("Р.X"), 5);
    EXPECT_EQ(Value("Р.R"), 6);
    EXPECT_EQ(Value("Z"), 14);
    EXPECT_EQ(Value("Р.Q"), 30); // an extra property, registered for the run
    EXPECT_EQ(Value("W"), 7.5);

    // The extra property belongs to that run only.
    TCollCalculator other;
    auto v = std::make_unique<TVarItem>(&other);
    v->SetVarName(QStringLiteral("Р.X"));
    v->SetScript(QStringLiteral("Р.X = Р.Q"));
    other.Add(std::move(v));
    // No variable of this list is named Р.Q, so the property is unknown and the run fails.
    EXPECT_FALSE(TCalculator::Run(&other, error, errorPos));
    EXPECT_EQ(error, QStringLiteral("\nНеизвестный идентификатор: 'Q'"));
}

TEST_F(CalculatorRun, ScriptObjectFieldsAndExtraValues)
{
    TRascScript r;
    r.SetXmin(1);
    r.SetR(2);
    r.SetPropItem(QStringLiteral("кф"), 3);
    const TfsClass *cls = fsGlobalUnit().FindClass(QStringLiteral("TRascScript"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(TRascScript::GetProp(&r, *cls, QStringLiteral("хмин")), 1);
    EXPECT_EQ(TRascScript::GetProp(&r, *cls, QStringLiteral("XMIN")), 1);
    EXPECT_EQ(r.GetR(), 2);
    EXPECT_EQ(TRascScript::GetProp(&r, *cls, QStringLiteral("КФ")), 3);
    EXPECT_TRUE(r.IsExists(QStringLiteral("Кф")));
    // A missing extra value reads as 0, so IsExists is needed to tell it from a stored 0.
    EXPECT_EQ(r.GetPropItem(QStringLiteral("нет")), 0);
    const TfsClass *root = fsGlobalUnit().FindClass(QStringLiteral("TObject"));
    EXPECT_EQ(TRascScript::GetProp(&r, *root, QStringLiteral("R")), 0); // not the script class
}

TEST_F(CalculatorRun, FailuresComeBackAsTextAndPosition)
{
    Fill({{"A", 1, ""}, {"S.X", 0, "", DigCountNotSet, "TNoSuchClass"}});
    EXPECT_FALSE(Run());
    EXPECT_EQ(error, QStringLiteral("\nне определен тип: TNoSuchClass"));

    list.ClearAll();
    Fill({{"A", 1, ""}, {"B", 0, "B = (A + 1"}});
    EXPECT_FALSE(Run());
    EXPECT_EQ(error, QStringLiteral("\nОжидается ')'"));
    EXPECT_EQ(errorPos, QStringLiteral("1:18")); // in " begin B = (A + 1; end. "

    list.ClearAll();
    Fill({{"A", 1, ""}, {"B", 5, "B = A / 0"}});
    EXPECT_FALSE(Run());
    EXPECT_EQ(error, QStringLiteral("\nДеление на ноль"));
    // A run-time error points at the start of the statement: B is at column 8, after the seven
    // characters of " begin ".
    EXPECT_EQ(errorPos, QStringLiteral("1:8"));
    EXPECT_EQ(Value("B"), 5); // nothing written back

    // Scripts reach nothing outside the language.
    list.ClearAll();
    Fill({{"A", 1, "uses Windows"}});
    EXPECT_FALSE(Run());
    EXPECT_EQ(error, QStringLiteral("\nРаздел USES в сценарии не допускается"));
    list.ClearAll();
    Fill({{"A", 1, "A = @A"}});
    EXPECT_FALSE(Run());
    EXPECT_EQ(error, QStringLiteral("\nОператор адреса '@' в сценарии не допускается"));

    // An endless loop ends with the step limit.
    list.ClearAll();
    Fill({{"A", 1, "while A > 0 do A = A + 1"}});
    EXPECT_FALSE(Run());
    EXPECT_TRUE(error.startsWith(QStringLiteral("\nВыполнение сценария прервано"))) << error.toStdString();
    // The loop raised A many times, yet the failed run leaves the list's value at 1.
    EXPECT_EQ(Value("A"), 1);
}

TEST_F(CalculatorRun, ErrorPositionInAVariablesScript)
{
    // " begin C = 2.5 * A;B = A +* C; end. ": the "*" after "+" is column 27,
    // the eighth character of B's script.
    Fill({{"A", 1, ""}, {"C", 0, "C = 2,5 * A"}, {"B", 0, "B = A +* C"}});
    EXPECT_FALSE(Run());
    EXPECT_EQ(errorPos, QStringLiteral("1:27"));
    // B's script starts at column 20, so column 27 is offset 27 - 20 = 7, counted from 0. C covers
    // columns 8 to 18 and does not contain the position, hence -1; an empty script, an empty
    // position and a line other than 1 give -1 as well. Turning 2,5 into 2.5 keeps the length, so
    // columns still match the script.
    EXPECT_EQ(TCalculator::ErrorOffsetInScript(&list, QStringLiteral("B"), errorPos), 7);
    EXPECT_EQ(TCalculator::ErrorOffsetInScript(&list, QStringLiteral("C"), errorPos), -1);
    EXPECT_EQ(TCalculator::ErrorOffsetInScript(&list, QStringLiteral("A"), errorPos), -1);
    EXPECT_EQ(TCalculator::ErrorOffsetInScript(&list, QStringLiteral("B"), QString()), -1);
    EXPECT_EQ(TCalculator::ErrorOffsetInScript(&list, QStringLiteral("B"), QStringLiteral("2:1")), -1);
}

TEST_F(CalculatorRun, ArrayAndStringVariables)
{
    // Indexed names are elements of one array: X = 2 * 3 and M[3] = 6 + 1, written back to the
    // separate list items.
    Fill({{"M[1]", 2, ""}, {"M[2]", 3, ""}, {"S", 0, "'abc'", DigCountNotSet, "String"}, {"X", 0, "X = M[1] * M[2]"},
          {"M[3]", 0, "M[3] = X + 1"}});
    // A text variable's script is its value, and a statement of the program:
    // only a text that is a statement runs.
    list.GetItemVar(2)->SetScript(QStringLiteral("S = S + 'x'"));
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(Value("X"), 6);
    EXPECT_EQ(Value("M[3]"), 7);
    EXPECT_EQ(Value("M[1]"), 2);
}

// A list run again, or another list of the same variables and scripts,
// runs the program parsed for the first with the values it has now.
TEST_F(CalculatorRun, ListsOfTheSameScriptsShareOneParse)
{
    // First run: B = 2 * 5 + 1 + 0 = 11, then C = 3 + 11 = 14. B's script also raises Р.XMIN,
    // which is no list variable, so that anything left over in the script object would show in the
    // next run.
    Fill({{"A", 2, ""}, {"Р.X", 5, ""}, {"Р.C", 0, "Р.C = Р.C + 1"}, {"Р.Q", 1, ""},
          {"B", 0, "B = A * Р.X + Р.Q + Р.XMIN; Р.XMIN = Р.XMIN + 100"}, {"M[1]", 3, ""}, {"C", 0, "C = M[1] + B"}});
    const uint64_t parsed = fsParseCount();
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(Value("B"), 11);
    EXPECT_EQ(Value("C"), 14);
    EXPECT_EQ(Value("Р.C"), 1);
    EXPECT_EQ(fsParseCount(), parsed + 1);

    list.GetVarByName(QStringLiteral("A"))->SetValue(3);
    list.GetVarByName(QStringLiteral("Р.X"))->SetValue(7);
    list.GetVarByName(QStringLiteral("Р.C"))->SetValue(5);
    list.GetVarByName(QStringLiteral("M[1]"))->SetValue(4);
    // Now B = 3 * 7 + 1 + 0 = 22; a leftover XMIN of 100 would make it 122.
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(Value("B"), 22); // nothing of the first run's objects is left: Р.XMIN is 0 again
    EXPECT_EQ(Value("C"), 26);
    EXPECT_EQ(Value("Р.C"), 6);
    EXPECT_EQ(fsParseCount(), parsed + 1);

    TCollCalculator other;
    // Names and scripts are copied but not values, so the copy starts from zeros: with A = 1 both
    // B and C come to 0 and Р.C to 1.
    for (int i = 0; i < list.GetCount(); ++i) {
        const IVarItem *from = list.GetItemVar(i);
        auto v = std::make_unique<TVarItem>(&other);
        v->SetVarName(from->GetVarName());
        v->SetScript(from->GetScript());
        other.Add(std::move(v));
    }
    other.GetVarByName(QStringLiteral("A"))->SetValue(1);
    ASSERT_TRUE(TCalculator::Run(&other, error, errorPos)) << error.toStdString();
    EXPECT_EQ(other.GetVarByName(QStringLiteral("C"))->GetValue(), 0);
    EXPECT_EQ(other.GetVarByName(QStringLiteral("Р.C"))->GetValue(), 1);
    EXPECT_EQ(fsParseCount(), parsed + 1);
    EXPECT_EQ(Value("B"), 22); // the first list keeps its results

    // A changed script is parsed afresh.
    list.GetVarByName(QStringLiteral("C"))->SetScript(QStringLiteral("C = M[1] - B"));
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(Value("C"), 4 - 22);
    EXPECT_EQ(fsParseCount(), parsed + 2);
}

// The function module of the audit estimate, added for one run.
class TTestModule : public TfsRTTIModule {
public:
    // Registers the function with the script being made; the lambda gets the arguments as values
    // and returns double the first one.
    explicit TTestModule(TfsScript &script) : TfsRTTIModule(script)
    {
        script.AddMethod(QStringLiteral("function РАСЧЕТК(x : Double) : Double"),
                         [](const QString &, TfsArgs args) -> TfsValue { return args[0].ToDouble() * 2; });
    }
    // AddModule takes this factory rather than an object, because a module is constructed for a
    // particular script. RemoveModule is given the same function.
    static std::unique_ptr<TfsRTTIModule> Create(TfsScript &script) { return std::make_unique<TTestModule>(script); }
};

TEST_F(CalculatorRun, ModulesAddFunctionsForTheirRun)
{
    Fill({{"X", 0, "X = расчетк(4) + ОКРУГЛ(0.5, 0)"}});
    TCalculator::AddModule(TTestModule::Create);
    // EXPECT rather than ASSERT, so that a failure still reaches RemoveModule and the module does
    // not stay registered for later tests.
    EXPECT_TRUE(Run()) << error.toStdString();
    TCalculator::RemoveModule(TTestModule::Create);
    EXPECT_EQ(Value("X"), 9);
    // The program prepared with the module must not be used again once the module is gone.
    EXPECT_FALSE(Run());
    EXPECT_EQ(error, QStringLiteral("\nНеизвестный идентификатор: 'расчетк'"));
}

// No start-up call is needed: the formula language and its functions are
// registered at the first script made (ctest runs this in a process of its
// own).
TEST(CalculatorFirstUse, FormulaLanguageNeedsNoStartUpCall)
{
    // Does not use the fixture, whose SetUp calls InitFoundation and would hide a missing
    // first-use registration.
    TCollCalculator list;
    auto x = std::make_unique<TVarItem>(&list);
    x->SetVarName(QStringLiteral("X"));
    x->SetScript(QStringLiteral("X = ОКРУГЛ(2.345, 2) + 1"));
    IVarItem *xp = x.get();
    list.Add(std::move(x));
    QString error, pos;
    ASSERT_TRUE(TCalculator::Run(&list, error, pos)) << error.toStdString();
    EXPECT_EQ(xp->GetValue(), 3.35);
    InitFoundation(); // changes nothing
    ASSERT_TRUE(TCalculator::Run(&list, error, pos)) << error.toStdString();
}

// The same function of another module.
class TOtherTestModule : public TfsRTTIModule {
public:
    // Same signature as in TTestModule but three times the argument, so that the result shows
    // which module was called.
    explicit TOtherTestModule(TfsScript &script) : TfsRTTIModule(script)
    {
        script.AddMethod(QStringLiteral("function РАСЧЕТК(x : Double) : Double"),
                         [](const QString &, TfsArgs args) -> TfsValue { return args[0].ToDouble() * 3; });
    }
    static std::unique_ptr<TfsRTTIModule> Create(TfsScript &script)
    {
        return std::make_unique<TOtherTestModule>(script);
    }
};

// Another module with the same function: the list's script is parsed
// afresh and calls the new one.
TEST_F(CalculatorRun, AChangedModuleIsParsedAfresh)
{
    Fill({{"X", 0, "X = расчетк(4) + ОКРУГЛ(0.5, 0)"}});
    TCalculator::AddModule(TTestModule::Create);
    ASSERT_TRUE(Run()) << error.toStdString();
    EXPECT_EQ(Value("X"), 9);
    TCalculator::RemoveModule(TTestModule::Create);
    TCalculator::AddModule(TOtherTestModule::Create);
    // Read after the exchange of modules, so that the one extra parse belongs to the run below,
    // which gives 4 * 3 + 1 = 13.
    const uint64_t parsed = fsParseCount();
    EXPECT_TRUE(Run()) << error.toStdString();
    TCalculator::RemoveModule(TOtherTestModule::Create);
    EXPECT_EQ(Value("X"), 13);
    EXPECT_EQ(fsParseCount(), parsed + 1);
}

// A function that runs a list of the same scripts from inside a run: the
// inner run must not take over the outer one's prepared program.
TCollCalculator *gInnerList = nullptr;

class TReentrantModule : public TfsRTTIModule {
public:
    explicit TReentrantModule(TfsScript &script) : TfsRTTIModule(script)
    {
        script.AddMethod(QStringLiteral("function ВНУТРИ(x : Double) : Double"),
                         [](const QString &, TfsArgs args) -> TfsValue {
                             // The pointer is taken and set to null before the inner run. That run
                             // calls this function too and must find null, otherwise it would
                             // start itself again without end.
                             TCollCalculator *inner = std::exchange(gInnerList, nullptr);
                             if (!inner)
                                 return args[0].ToDouble();
                             QString error, pos;
                             EXPECT_TRUE(TCalculator::Run(inner, error, pos)) << error.toStdString();
                             return args[0].ToDouble() + 1000;
                         });
    }
    static std::unique_ptr<TfsRTTIModule> Create(TfsScript &script)
    {
        return std::make_unique<TReentrantModule>(script);
    }
};

TEST_F(CalculatorRun, ARunFromInsideARunKeepsBothApart)
{
    TCalculator::AddModule(TReentrantModule::Create);
    Fill({{"A", 1, ""}, {"X", 0, "X = ВНУТРИ(A) + A"}});
    TCollCalculator inner;
    // Same names and scripts as the outer list but A = 5, so both fit the same prepared program
    // and a mix-up shows in the results.
    for (const auto &[name, value, script] : {std::tuple{"A", 5.0, ""}, std::tuple{"X", 0.0, "X = ВНУТРИ(A) + A"}}) {
        auto v = std::make_unique<TVarItem>(&inner);
        v->SetVarName(QString::fromUtf8(name));
        v->SetValue(value);
        v->SetScript(QString::fromUtf8(script));
        inner.Add(std::move(v));
    }
    ASSERT_TRUE(Run()) << error.toStdString(); // prepares the list's program
    gInnerList = &inner;
    // This run starts the inner one from inside: the outer X is 1 + 1000 + 1 = 1002 and the inner
    // one 5 + 5 = 10, each from its own A.
    ASSERT_TRUE(Run()) << error.toStdString();
    TCalculator::RemoveModule(TReentrantModule::Create);
    EXPECT_EQ(Value("X"), 1002);
    EXPECT_EQ(inner.GetVarByName(QStringLiteral("X"))->GetValue(), 10);
    EXPECT_EQ(Value("A"), 1);
}

} // namespace
