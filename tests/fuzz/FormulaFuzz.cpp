// Fuzz target of the formulas a user types (libFuzzer; built and run by
// scripts/fuzz.sh). The input is a formula text in Windows-1251; the first
// byte picks what reads it: the expression evaluator (check and value), the
// rewriting of old formulas, or the script calculator running it as the
// statement of a variable beside a few others. Any text must end in a value
// or an error message: never a crash, a hang or a leak.

#include "Calculator.h"
#include "ClassCalculatorU.h"
#include "Foundation.h"
#include "Win1251.h"

#include <memory>

namespace {

void AddVar(TCollCalculator &list, const char *name, double value, const QString &script)
{
    auto v = std::make_unique<TVarItem>(&list);
    v->SetVarName(QString::fromUtf8(name));
    v->SetValue(value);
    v->SetScript(script);
    list.Add(std::move(v));
}

} // namespace

#ifdef FORMULA_FUZZ_SEEDS

#include <QDir>
#include <QFile>

// Writes a few formulas of every kind as the seed corpus.
int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const struct {
        char Kind;
        const char *Text;
    } seeds[] = {
        {0, "A*2+(КОЭФ-1)#2"},
        {0, "A^2|0$1/0"},
        {1, "X = A^2 + B"},
        {1, "X = A#2"},
        {2, "Ц = ОКРУГЛ(L * 1,2, 2)"},
        {2, "if Р.X < 100 then Ц = 1 else Ц = СТЕПЕНЬ(L / 1000, 0,6)"},
        {2, "var i: integer; begin Ц := 0; for i := 1 to 10 do Ц := Ц + i; end."},
        {2, "Ц = ОКРУГЛВВЕРХ(L, 0); Р.X = Ц * 2"},
    };
    int n = 0;
    for (const auto &seed : seeds) {
        QFile f(QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("seed-%1").arg(n++)));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(QByteArray(1, seed.Kind) + ToWin1251(QString::fromUtf8(seed.Text)));
    }
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        InitFoundation();
        return true;
    }();
    (void)started;
    if (size < 1)
        return 0;
    const QString text = FromWin1251(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    switch (data[0] % 3) {
    case 0: {
        Parametr table;
        table.add(QStringLiteral("A"), false, 2.5);
        table.add(QStringLiteral("КОЭФ"), false, 1.15);
        int code = 0;
        QString error;
        SyntaxCheck(text, &table, code, error, true);
        double value = 0;
        CalculateString(text, value, &table, error, false);
        break;
    }
    case 1: {
        QString rewritten;
        TCalculator::ChangeFuncDeprRus(text, rewritten, QStringLiteral("Ц"));
        break;
    }
    case 2: {
        TCollCalculator list(QStringLiteral("Ц"));
        AddVar(list, "L", 125.5, QString());
        AddVar(list, "Р.X", 250, QString());
        AddVar(list, "Ц", 0, text);
        QString error, pos;
        TCalculator::Run(&list, error, pos);
        break;
    }
    }
    return 0;
}

#endif
