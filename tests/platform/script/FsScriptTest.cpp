/*
 * Runs small Pascal-like programs through the script engine and checks the values they leave, or
 * the message and position they fail with. The fixture registers the language and picks Russian
 * messages before each test, and most tests go through its Run helper and then read variables or
 * errors back from the shared script. Tables cover the language, its syntax and runtime errors and
 * the limits on steps, depth and size. The later tests attach a parent script that holds
 * registered functions, classes and variables, and detach it before it goes out of scope. They
 * also count parses to show when a parsed program is used again.
 */
#include "FsScript.h"
#include "TestSupport.h"
#include "Translation.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// GoogleTest builds a new fixture for each test, so variables and settings of the script carry
// over only between runs inside one test.
class FsScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected messages in the tables are Russian and are compared letter by letter, so
        // the language has to be set before anything runs. TearDown switches to Ukrainian for
        // whatever test comes next.
        UseLanguage(QStringLiteral("ru"));
        // SyntaxType refers to the language by this name, and a run under a name that is not
        // registered fails with an error.
        fsAddLanguage(QStringLiteral("PascalScriptQV"), fsPascalScriptQV());
        script.SyntaxType = QStringLiteral("PascalScriptQV");
        script.ExtendedCharset = true;
    }
    void TearDown() override { UseLanguage(QStringLiteral("uk")); }

    // False covers both a program that does not parse and one that fails while running; ErrorMsg
    // and ErrorPos then tell what happened and where.
    bool Run(const QString &text)
    {
        script.Lines = text;
        return script.Run();
    }
    double Num(const char *name) { return script.GetVariable(QString::fromUtf8(name)).ToDouble(); }

    TfsScript script;
};

// A row checks one variable, so a program with several results is listed once for each. Assignment
// is written "=", and a name that is not declared becomes a variable when it is assigned.
struct ProgramCase {
    const char *text;
    const char *var;
    double expected;
};

// Every statement kind and declaration of the language, each checked by
// the value the program leaves in one variable.
TEST_F(FsScriptTest, StatementsAndDeclarations)
{
    // Some rows pin down less obvious rules. Halves round to the even number: 2.5 gives 2 and 3.5
    // gives 4. An else belongs to the nearest if, so X stays 0 in the nested one. Else in a case
    // takes several statements: 4 + 1 = 5. Exit still runs the finally part, which leaves 9.
    // Assigning an array copies it, so A[1] stays 1 and 1 * 10 + 2 = 12. "and" skips its right
    // side when the left is false, which avoids 1 / 0.
    const ProgramCase cases[] = {
        {"begin X = 2 * 3 + 1 end.", "X", 7},
        {"begin X = 7 / 2; Y = 7 div 2; Z = 7 mod 3 end.", "X", 3.5},
        {"begin X = 7 / 2; Y = 7 div 2; Z = 7 mod 3 end.", "Y", 3},
        {"begin X = 7 / 2; Y = 7 div 2; Z = 7 mod 3 end.", "Z", 1},
        {"begin X = -2 * -3 - -(1 + 1) end.", "X", 8},
        {"begin X = (1 shl 4) or 1 xor 3; Y = 6 and 3 end.", "X", 18},
        {"begin if 2 > 1 then X = 1 else X = 2 end.", "X", 1},
        {"begin if not (2 > 1) then X = 1 else X = 2 end.", "X", 2},
        {"begin X = 0; if X <> 0 then if X > 1 then X = 5 else X = 6 end.", "X", 0},
        {"begin I = 0; S = 0; while I < 10 do begin I = I + 1; S = S + I end end.", "S", 55},
        {"begin I = 0; repeat I = I + 3 until I >= 10 end.", "I", 12},
        {"begin S = 0; for I = 1 to 4 do S = S + I end.", "S", 10},
        {"begin S = ''; for I = 3 downto 1 do S = S + 'x'; N = 0; for I = 5 to 1 do N = 1 end.", "N", 0},
        {"begin S = 0; for I = 1 to 10 do begin if I = 3 then continue; if I = 5 then break; S = S + I end end.",
         "S", 7},
        {"begin X = 0; case 7 of 1: X = 1; 2, 3: X = 2; 5..8: X = 3; else X = 4 end end.", "X", 3},
        {"begin X = 0; case 9 of 1: X = 1; 5..8: X = 3 else X = 4; X = X + 1 end end.", "X", 5},
        {"begin X = 1; try X = 1 / 0; X = 2 except X = 3 end end.", "X", 3},
        {"begin X = 1; try try X = 1 / 0 finally X = 10 end except X = X + 1 end end.", "X", 11},
        {"var X: Integer; procedure P; begin try Exit finally X = 9 end; X = 1 end; begin P end.", "X", 9},
        {"begin X = 1; Exit; X = 2 end.", "X", 1},
        {"const K = 2 * 5; var A, B: Double = 1.5; begin X = K + A + B end.", "X", 13},
        {"var I: Integer; begin I = 2.5; X = I; I = 3.5; Y = I end.", "X", 2},
        {"var I: Integer; begin I = 2.5; X = I; I = 3.5; Y = I end.", "Y", 4},
        {"procedure Inc2(var V: Double; const D: Double); begin V = V + D * 2 end;"
         "var X: Double; begin X = 1; Inc2(X, 3) end.",
         "X", 7},
        {"function Sq(A: Double): Double; begin Result = A * A end; begin X = Sq(3) + Sq(4) end.", "X", 25},
        {"function Fact(N: Integer): Integer; begin if N <= 1 then Fact = 1 else Fact = N * Fact(N - 1) end;"
         "begin X = Fact(10) end.",
         "X", 3628800},
        {"function Outer(N: Integer): Integer; var T: Integer;"
         "  procedure AddT(D: Integer); begin T = T + D end;"
         "begin T = N; AddT(5); AddT(1); Result = T end; begin X = Outer(4) end.",
         "X", 10},
        {"function Zero: Double; begin Result = 0.25 end; begin X = Zero + Zero() end.", "X", 0.5},
        {"var A: array[1..3] of Double; I: Integer; begin for I = 1 to 3 do A[I] = I * 10; X = A[1] + A[3] end.",
         "X", 40},
        {"var M: array[0..1, 1..2] of Integer; begin M[1, 2] = 5; M[0][1] = 2; X = M[1][2] * M[0, 1] end.", "X", 10},
        {"var A, B: array[1..2] of Integer; begin A[1] = 1; B = A; B[1] = 2; X = A[1] * 10 + B[1] end.", "X", 12},
        {"begin S = 'ab' + 'c'; X = 0; if S = 'abc' then X = 1; if S[2] = 'b' then X = X + 1 end.", "X", 2},
        {"var S: String; begin S = 'abc'; S[1] = 'x'; X = 0; if S = 'xbc' then X = 1 end.", "X", 1},
        {"begin X = 0; if 3 in [1, 2..4] then X = 1; if 7 in [1, 2..4] then X = 5 end.", "X", 1},
        {"begin X = 0; if (1 < 2) and (2 < 3) or False then X = 1 end.", "X", 1},
        {"begin X = 0; Y = 0; if (X <> 0) and (1 / X > 1) then Y = 1 end.", "Y", 0},
        {"// line comment\nbegin { brace } X = 1; (* paren\n star *) X = X + $1F end.", "X", 32},
        {"program Test; begin Сумма_2П = 3; Итог = СУММА_2п * 2 end.", "ИТОГ", 6},
        {"BEGIN x = 1; IF X = 1 THEN x = 2 End.", "X", 2},
        {"begin X = 1.5E2 + 2.5e-1 end.", "X", 150.25},
        {"begin ; ; X = 1; ; end.", "X", 1},
    };
    for (const ProgramCase &c : cases) {
        // A fresh script for each row keeps variables left by one program from helping or spoiling
        // the next.
        TfsScript s;
        s.SyntaxType = QStringLiteral("PascalScriptQV");
        s.ExtendedCharset = true;
        s.Lines = QString::fromUtf8(c.text);
        // A failed run ends the whole table, since the value of the variable would mean nothing
        // after it.
        ASSERT_TRUE(s.Run()) << c.text << " -> " << s.ErrorMsg.toStdString() << " at " << s.ErrorPos.toStdString();
        EXPECT_DOUBLE_EQ(s.GetVariable(QString::fromUtf8(c.var)).ToDouble(), c.expected) << c.text;
    }
}

// The position is "line:column", both counted from 1.
struct ErrorCase {
    const char *text;
    const char *message;
    const char *pos;
};

// The texts of the language's error table, each where the parser finds it.
TEST_F(FsScriptTest, SyntaxErrorsGiveTheTableTextAndPosition)
{
    // The position is that of the token found where another was expected: in "begin X = end." the
    // word end starts at column 11. When the text runs out, it is one past the last character, so
    // the 15 characters of "begin X = 1 end" give 1:16. An unfinished string is reported at its
    // opening quote.
    const ErrorCase cases[] = {
        {"begin for 1 = 1 to 2 do end.", "Ожидается переменная", "1:11"},
        {"begin X = end.", "Ожидается выражение", "1:11"},
        {"var ; begin end.", "Ожидается объявление переменной", "1:5"},
        {"var X Integer; begin end.", "Ожидается ':'", "1:7"},
        {"begin X = 1 Y = 2 end.", "Ожидается ';'", "1:13"},
        {"begin X = 1 end", "Ожидается '.'", "1:16"},
        {"begin X = (1 + 2 end.", "Ожидается ')'", "1:18"},
        {"var A: array[1..2] of Integer; begin A[1 = 2 end.", "Ожидается']'", "1:46"},
        {"const K 5; begin end.", "Ожидается '='", "1:9"},
        {"X = 1", "Ожидается 'BEGIN'", "1:1"},
        {"begin X = 1;", "Ожидается 'END'", "1:13"},
        {"begin case 1 do end end.", "Ожидается 'OF'", "1:14"},
        {"begin if 1 > 0 X = 1 end.", "Ожидается 'THEN'", "1:16"},
        {"begin repeat X = 1", "Ожидается 'UNTIL'", "1:19"},
        {"begin for I = 1 up 2 do end.", "Ожидается 'TO' или 'DOWNTO'", "1:17"},
        {"begin while 1 > 0 X = 1 end.", "Ожидается 'DO'", "1:19"},
        {"begin try X = 1 end.", "Ожидается ';'", "1:17"},
        {"begin try X = 1", "Ожидается 'FINALLY' или 'EXCEPT'", "1:16"},
        {"var A: array 1..2] of Integer; begin end.", "Ожидается '['", "1:14"},
        {"var A: array[1 2] of Integer; begin end.", "Ожидается '..'", "1:16"},
        {"begin\n  X = 1;\n  Y = Z\nend.", "Неизвестный идентификатор: 'Z'", "3:7"},
        {"begin X = 'abc end.", "Незавершенная строка", "1:11"},
        {"var X: TNoSuchType; begin end.", "Неизвестный тип: 'TNoSuchType'", "1:8"},
    };
    for (const ErrorCase &c : cases) {
        // The same script serves all rows, so each failed run has to replace the message and
        // position of the one before.
        EXPECT_FALSE(Run(QString::fromUtf8(c.text))) << c.text;
        EXPECT_EQ(script.ErrorMsg, QString::fromUtf8(c.message)) << c.text;
        EXPECT_EQ(script.ErrorPos, QString::fromUtf8(c.pos)) << c.text;
    }
}

TEST_F(FsScriptTest, RuntimeErrorsStopTheRunAtTheirStatement)
{
    const ErrorCase cases[] = {
        {"begin X = 1;\nY = X / 0 end.", "Деление на ноль", "2:1"},
        {"begin X = 5 mod 0 end.", "Деление на ноль", "1:7"},
        {"var D: Double; begin D = 'abc' end.", "'abc' не является числом", "1:22"},
        {"var A: array[1..2] of Integer; begin A[3] = 1 end.", "Индекс 3 вне границ", "1:38"},
        {"begin X = 1; X[1] = 2 end.", "Значение не является массивом или строкой", "1:14"},
    };
    for (const ErrorCase &c : cases) {
        EXPECT_FALSE(Run(QString::fromUtf8(c.text))) << c.text;
        EXPECT_EQ(script.ErrorMsg, QString::fromUtf8(c.message)) << c.text;
        EXPECT_EQ(script.ErrorPos, QString::fromUtf8(c.pos)) << c.text;
    }
}

// Scripts come from documents and packages: nothing outside what is
// registered is reachable, and no script can hang or crash the program.
TEST_F(FsScriptTest, UnsafeConstructsAreRefused)
{
    // USES and '@' are refused by the parser with messages of their own, the latter on either side
    // of an assignment. DeleteFile and TObject fail merely as unknown names, because nothing
    // registered them with this script.
    const ErrorCase cases[] = {
        {"uses SysUtils; begin end.", "Раздел USES в сценарии не допускается", "1:1"},
        {"program P; uses 'x.pas'; begin end.", "Раздел USES в сценарии не допускается", "1:12"},
        {"begin X = @Y end.", "Оператор адреса '@' в сценарии не допускается", "1:11"},
        {"begin @X = 1 end.", "Оператор адреса '@' в сценарии не допускается", "1:7"},
        {"begin DeleteFile('a.txt') end.", "Неизвестный идентификатор: 'DeleteFile'", "1:7"},
        {"begin X = TObject.Create end.", "Неизвестный идентификатор: 'TObject'", "1:11"},
    };
    for (const ErrorCase &c : cases) {
        EXPECT_FALSE(Run(QString::fromUtf8(c.text))) << c.text;
        EXPECT_EQ(script.ErrorMsg, QString::fromUtf8(c.message)) << c.text;
        EXPECT_EQ(script.ErrorPos, QString::fromUtf8(c.pos)) << c.text;
    }
}

TEST_F(FsScriptTest, StepLimitEndsEndlessLoops)
{
    // In the fourth loop each division by zero is caught by the program's own except. The error of
    // the step limit must not be caught in the same way, or the loop would go on for ever. The
    // last two rows recurse without a loop.
    const char *loops[] = {
        "begin while True do X = 1 end.",
        "begin while True do ; end.",
        "begin repeat until False end.",
        "begin while True do try X = 1 / 0 except end end.",
        "procedure P; begin P end; begin P end.",
        "function F(N: Integer): Integer; begin Result = F(N + 1) end; begin X = F(0) end.",
    };
    // A low limit ends the loops quickly; it stays in force for later runs until it is set again.
    script.StepLimit = 100000;
    for (const char *text : loops) {
        EXPECT_FALSE(Run(QString::fromUtf8(text))) << text;
        // Recursion may reach the depth limit before the step limit, so either message will do.
        // The step message is compared by its beginning only, as more text may follow.
        EXPECT_TRUE(script.ErrorMsg.startsWith(QStringLiteral("Выполнение сценария прервано")) ||
                    script.ErrorMsg == QStringLiteral("Слишком глубокая вложенность или рекурсия в сценарии"))
            << text << ": " << script.ErrorMsg.toStdString();
        // Only the presence of a position is checked, because the statement at which the limit
        // strikes depends on how steps are counted.
        EXPECT_FALSE(script.ErrorPos.isEmpty());
    }
    // The default limit leaves room for any real formula.
    script.StepLimit = TfsScript::DefaultStepLimit;
    // The sum is 100000 * 100001 / 2 = 5000050000, which does not fit in 32 bits, so the row also
    // checks that adding up does not wrap.
    ASSERT_TRUE(Run(QStringLiteral("begin S = 0; for I = 1 to 100000 do S = S + I end.")));
    EXPECT_EQ(Num("S"), 5000050000.0);
}

TEST_F(FsScriptTest, HugeOrDeepInputFailsCleanly)
{
    // The brackets nest 5000 deep, and the parser has to stop with an error before the program's
    // stack runs out. The message is the one also used for recursion at run time.
    const QString deep = QString(5000, u'(') + QStringLiteral("1") + QString(5000, u')');
    EXPECT_FALSE(Run(QStringLiteral("begin X = ") + deep + QStringLiteral(" end.")));
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Слишком глубокая вложенность или рекурсия в сценарии"));

    // The same check for nested statements instead of nested expressions.
    QString nested = QStringLiteral("begin ");
    for (int i = 0; i < 5000; ++i)
        nested += QStringLiteral("if 1 > 0 then ");
    EXPECT_FALSE(Run(nested + QStringLiteral("X = 1 end.")));

    // The body is empty, so the declaration alone must fail. Some two thousand million elements of
    // eight bytes would take about 16 GB.
    EXPECT_FALSE(Run(QStringLiteral("var A: array[0..2000000000] of Double; begin end.")));
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Недопустимый размер массива"));

    // Thirty doublings of two characters would make 2^31 characters in only thirty rounds. The
    // step limit is no help against that, so the length has a limit of its own.
    EXPECT_FALSE(Run(QStringLiteral("begin S = 'ab'; for I = 1 to 30 do S = S + S end.")));
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Слишком длинная строка"));
}

// A class whose properties live in a map, to check the callbacks.
struct Bag {
    // The callbacks receive property names in upper case, which is why the test fills and reads
    // the key "ДЛИНА" for a property registered as "Длина". Reading a missing key creates it with
    // the value 0.
    std::map<QString, double> Values;
};

TEST_F(FsScriptTest, RegisteredFunctionsAndClassProperties)
{
    // This script is never run; it holds registrations that the fixture's script sees once it is
    // made the parent.
    TfsScript unit;
    TfsClass *root = unit.AddClass(QStringLiteral("TObject"), QString());
    // The parent class is given by name, and Parent() must return the very object that AddClass
    // gave for TObject.
    TfsClass *cls = unit.AddClass(QStringLiteral("TBag"), QStringLiteral("TObject"));
    EXPECT_EQ(cls->Parent(), root);
    // One pair of callbacks serves several properties, since the name says which one is meant. The
    // cast holds because AddObject below binds this class to a Bag.
    const auto get = [](void *obj, const TfsClass &, const QString &name) -> TfsValue {
        return static_cast<Bag *>(obj)->Values[name];
    };
    const auto set = [](void *obj, const TfsClass &, const TfsValue &v, const QString &name) {
        static_cast<Bag *>(obj)->Values[name] = v.ToDouble();
    };
    cls->AddProperty(QStringLiteral("Длина"), QStringLiteral("Extended"), get, set);
    QStringList calls;
    // The declaration is parsed for the name, the parameter types and the result. The lambda keeps
    // a reference to calls, so the list has to outlive every run that may call the function.
    unit.AddMethod(QStringLiteral("function Сложить(x : Double; i : Integer) : Double"),
                   [&calls](const QString &name, TfsArgs args) -> TfsValue {
                       calls << name;
                       EXPECT_EQ(args[1].Type(), TfsType::Int); // converted to the declared type
                       return args[0].ToDouble() + static_cast<double>(args[1].ToInt());
                   });
    // A declaration without a function name is refused at registration, so the null callback does
    // not come into play.
    EXPECT_THROW(unit.AddMethod(QStringLiteral("function (x) : Double"), nullptr), EfsError);

    Bag bag;
    bag.Values[QStringLiteral("ДЛИНА")] = 2;
    script.SetParent(&unit);
    // The script is given the address of bag, so assignments in the program change the C++ object
    // directly.
    script.AddObject(QStringLiteral("Р"), &bag, cls);
    // A property for this script only.
    script.AddClassProperty(cls, QStringLiteral("ширина"), QStringLiteral("Extended"), get, set);

    ASSERT_TRUE(Run(QStringLiteral("begin Р.ШИРИНА = 3; Р.длина = сложить(р.Длина, 2.5) * Р.Ширина;"
                                   " with Р do Площадь = Длина * Ширина; IsBag = Р is TBag end.")))
        << script.ErrorMsg.toStdString();
    EXPECT_EQ(bag.Values[QStringLiteral("ДЛИНА")], 12); // 2 + round(2.5) = 4, times 3
    // Inside "with" the bare names mean the properties of Р, read after the assignment: 12 * 3 =
    // 36. Площадь is not a property, so it becomes an ordinary variable.
    EXPECT_EQ(Num("Площадь"), 36);
    EXPECT_TRUE(script.GetVariable(QStringLiteral("ISBAG")).ToBool());
    // The function is called exactly once and gets its name as declared, although the program
    // writes it in lower case.
    EXPECT_EQ(calls, QStringList{QStringLiteral("Сложить")});
    // The property added through script must stay invisible to the parent, so other scripts
    // sharing that parent would not see it either.
    EXPECT_EQ(unit.FindProperty(cls, QStringLiteral("ширина")), nullptr);

    EXPECT_FALSE(Run(QStringLiteral("begin Р.Высота = 1 end.")));
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Неизвестный идентификатор: 'Высота'"));
    EXPECT_FALSE(Run(QStringLiteral("begin X = Сложить(1) end.")));
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Неверное число параметров при вызове 'Сложить'"));
    // An object handed in by the host can be used, but its name cannot be given another value.
    EXPECT_FALSE(Run(QStringLiteral("begin Р = 1 end.")));
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Значение 'Р' нельзя изменить"));

    // A failing callback fails the run with its text, unless caught.
    unit.AddMethod(QStringLiteral("procedure Fail"), [](const QString &, TfsArgs) -> TfsValue {
        throw EfsError(QStringLiteral("отказ"));
    });
    // Fail was registered after earlier runs, and the next run must already find it in the parent.
    EXPECT_FALSE(Run(QStringLiteral("begin Fail end.")));
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("отказ"));
    EXPECT_TRUE(Run(QStringLiteral("begin try Fail except X = 1 end end.")));
    // The fixture's script lives longer than the local unit, so the link is cut before unit is
    // destroyed.
    script.SetParent(nullptr);
}

TEST_F(FsScriptTest, VariablesAddedBeforeTheRunAreTypedAndReadBack)
{
    script.AddVariable(QStringLiteral("A"), QStringLiteral("Extended"), TfsValue(2.0));
    script.AddVariable(QStringLiteral("S"), QStringLiteral("String"), TfsValue(QStringLiteral("x")));
    // The array has the indexes 1 and 2. Only element 2 is filled here; the program writes element
    // 1 itself.
    TfsValue arr = TfsValue::Array(1, 2);
    arr.SetElement(2, TfsValue(5.0));
    script.AddVariable(QStringLiteral("M"), QStringLiteral("Array"), arr);
    ASSERT_TRUE(Run(QStringLiteral("begin A = A * 3 + M[2]; S = S + 'y'; M[1] = 7; N = 1 end.")));
    // A was declared Extended, so it still holds a Double after the run: 2 * 3 + 5 = 11. The
    // lookup ignores case here too.
    EXPECT_EQ(script.GetVariable(QStringLiteral("a")).Type(), TfsType::Double);
    EXPECT_EQ(Num("A"), 11);
    EXPECT_EQ(script.GetVariable(QStringLiteral("S")).ToString(), QStringLiteral("xy"));
    EXPECT_EQ(script.GetVariable(QStringLiteral("M")).Element(1).ToDouble(), 7);
    // N exists because the program assigned it, while Q was named nowhere.
    EXPECT_TRUE(script.VariableExists(QStringLiteral("N")));
    EXPECT_FALSE(script.VariableExists(QStringLiteral("Q")));

    // The language name is looked up when the script runs, so a wrong one shows up as a failed
    // run, not at the assignment.
    script.SyntaxType = QStringLiteral("Other");
    EXPECT_FALSE(Run(QStringLiteral("begin end.")));
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Неизвестный язык сценария: 'Other'"));
}

// A script run again with its text unchanged runs the tree parsed before,
// from the values its variables have now; anything a parse depends on
// that changes makes it parse again.
TEST_F(FsScriptTest, ParsedProgramIsKeptWhileTextAndRegistrationsStay)
{
    TfsScript unit;
    double factor = 2;
    // The function reads factor through a reference, so its result can change with no new
    // registration. That tells a kept program apart from kept results.
    unit.AddMethod(QStringLiteral("function F(x : Double) : Double"),
                   [&factor](const QString &, TfsArgs args) -> TfsValue { return args[0].ToDouble() * factor; });
    // AddVariable returns a number by which SetVariableValue later reaches the variable without a
    // name.
    const int k = unit.AddVariable(QStringLiteral("K"), QStringLiteral("Extended"), TfsValue(10.0));
    script.SetParent(&unit);
    const int a = script.AddVariable(QStringLiteral("A"), QStringLiteral("Extended"), TfsValue(1.0));
    const QString text = QStringLiteral("var V: Double = 1; begin N = N + 1; V = V * 3; X = F(A) + K + V end.");

    // The counter has already counted the parses of other tests, so only the difference from this
    // start value is compared.
    const uint64_t parsed = fsParseCount();
    ASSERT_TRUE(Run(text)) << script.ErrorMsg.toStdString();
    EXPECT_EQ(fsParseCount(), parsed + 1);
    // F(1) = 2, K = 10 and V = 1 * 3 = 3 make 15.
    EXPECT_EQ(Num("X"), 15);

    // New values: of the script's variable, of the parent's, of what a
    // function gives. The variables of the program start afresh.
    script.SetVariableValue(a, TfsValue(4.0));
    unit.SetVariableValue(k, TfsValue(100.0));
    factor = 3;
    ASSERT_TRUE(script.Run());
    // F(4) = 12 with the new factor, K = 100 and V = 3 again, which makes 115.
    EXPECT_EQ(Num("X"), 115);
    // N would be 2 and V would be 9 if the values of the first run were still there. A, which the
    // host added, keeps the 4 it was given.
    EXPECT_EQ(Num("N"), 1);
    EXPECT_EQ(Num("V"), 3);
    EXPECT_EQ(Num("A"), 4);
    // Adding a variable again under the same name and type, in whatever case, only replaces its
    // value, so the parsed program stays usable. The next run gives 15 + 100 + 3 = 118.
    script.AddVariable(QStringLiteral("a"), QStringLiteral("extended"), TfsValue(5.0));
    EXPECT_EQ(Num("A"), 5); // the value added, until the next run
    ASSERT_TRUE(script.Run());
    EXPECT_EQ(Num("X"), 118);
    EXPECT_EQ(fsParseCount(), parsed + 1);

    // Another text, another registration, another type: parsed again.
    ASSERT_TRUE(Run(QStringLiteral("begin X = F(A) * 2 end.")));
    EXPECT_EQ(Num("X"), 30);
    EXPECT_EQ(fsParseCount(), parsed + 2);
    // The new declaration takes the place of the one-parameter F in the parent. The text of the
    // script is unchanged, yet it must be parsed again, and the call with one argument no longer
    // fits.
    unit.AddMethod(QStringLiteral("function F(x : Double; y : Double) : Double"),
                   [](const QString &, TfsArgs args) -> TfsValue { return args[0].ToDouble() - args[1].ToDouble(); });
    EXPECT_FALSE(script.Run());
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Неверное число параметров при вызове 'F'"));
    ASSERT_TRUE(Run(QStringLiteral("begin X = F(A, 1) * 2 end.")));
    // (5 - 1) * 2 = 8, with A still 5 from the value added above.
    EXPECT_EQ(Num("X"), 8);
    // This time the type changes as well, so the old program cannot be kept. The string "7" is
    // converted for the Double parameter: (7 - 1) * 2 = 12.
    script.AddVariable(QStringLiteral("A"), QStringLiteral("String"), TfsValue(QStringLiteral("7")));
    ASSERT_TRUE(script.Run());
    EXPECT_EQ(Num("X"), 12);
    // The five parses are the first text, the second text, the changed F, the text with two
    // arguments and the new type of A. The attempt that failed counts too.
    EXPECT_EQ(fsParseCount(), parsed + 5);
    script.SetParent(nullptr);
}

TEST_F(FsScriptTest, IdentifiersNeedTheExtendedCharsetForCyrillic)
{
    // The name is the Cyrillic letter Х, which looks like the Latin X but is refused as long as
    // the extended character set is off.
    script.ExtendedCharset = false;
    EXPECT_FALSE(Run(QStringLiteral("begin Х = 1 end.")));
    script.ExtendedCharset = true;
    EXPECT_TRUE(Run(QStringLiteral("begin Х = 1; І_п = Х + 1 end.")));
    // The variable is written "І_п" in the program and read as "і_П", so case is ignored for
    // Ukrainian letters as well.
    EXPECT_EQ(Num("і_П"), 2);
}

} // namespace

namespace {

TEST_F(FsScriptTest, MessagesFollowTheInterfaceLanguage)
{
    // SetUp had already chosen Russian, so this shows that the language in force at the run
    // decides the text, not the one in force when the script was set up. The second message also
    // checks that the name is put into the translated text.
    UseLanguage(QStringLiteral("uk"));
    EXPECT_FALSE(Run(QStringLiteral("begin X = end.")));
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Очікується вираз"));
    EXPECT_FALSE(Run(QStringLiteral("begin X = Y end.")));
    EXPECT_EQ(script.ErrorMsg, QStringLiteral("Невідомий ідентифікатор: 'Y'"));
}

} // namespace
