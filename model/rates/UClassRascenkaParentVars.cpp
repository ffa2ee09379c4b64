// Formula variables of a rate line: the default variables, how a line fills
// the evaluator table and the calculator list with them, the syntax check of
// a price formula and the texts that show a formula and the percentages by
// kinds of works inside a calculation string.

#include "UClassRascenkaParent.h"

#include "Calculator.h"
#include "StrUtilsQV.h"
#include "Translation.h"
#include "URascVariables.h"
#include "Util.h"

// Entries are picked by position, not by name: InitParamsDefault pairs entries 0 to 8 with its
// values, and InitParamsDefaultForRaschet uses 0 to 7 and 9. Moving or inserting an entry gives
// values to the wrong names unless both of those tables change too. A new name also becomes one
// that RascVariablesIsExist reports.
const TRascVariable RascVariables[CountRascVariables] = {
    {QStringLiteral("X"),
     {QStringLiteral("Основной показатель текущей расценки"), QStringLiteral("Основний показник поточної розцінки")},
     QStringLiteral("Осн. показ.Х")},
    {QStringLiteral("А"),
     {QStringLiteral("Параметр А текущей расценки"), QStringLiteral("Параметр А поточної розцінки")},
     QStringLiteral("А")},
    {QStringLiteral("В"),
     {QStringLiteral("Параметр Б текущей расценки"), QStringLiteral("Параметр Б поточної розцінки")},
     QStringLiteral("B")},
    {QStringLiteral("Ц"),
     {QStringLiteral("Стоимость текущей расценки"), QStringLiteral("Вартість поточної розцінки")},
     QStringLiteral("Ц")},
    {QStringLiteral("А2"),
     {QStringLiteral("Параметр А второй расценки для интерполяции"),
      QStringLiteral("Параметр А другої розцінки для інтерполяції")},
     QStringLiteral("A2")},
    {QStringLiteral("Хмин"),
     {QStringLiteral("Нижняя граница основного показателя"), QStringLiteral("Нижня межа основного показника")},
     QStringLiteral("Хмин")},
    {QStringLiteral("Хмакс"),
     {QStringLiteral("Верхняя граница основного показателя"), QStringLiteral("Верхня межа основного показника")},
     QStringLiteral("Хмакс")},
    {QStringLiteral("Хмакс2"),
     {QStringLiteral("Верхняя граница основного показателя второй расценки"),
      QStringLiteral("Верхня межа основного показника другої розцінки")},
     QStringLiteral("Хмакс2")},
    {QStringLiteral("Х"),
     {QStringLiteral("Основной показатель текущей расценки"), QStringLiteral("Основний показник поточної розцінки")},
     QStringLiteral("Осн. показ.Х")},
    {QStringLiteral("Кд"), {QStringLiteral("Договорной коэффициент"), QStringLiteral("Договірний коефіцієнт")},
     QStringLiteral("Кд")},
};

void InitDefaultRascVariables(QStringList &list, int Lang)
{
    list.clear();
    for (const TRascVariable &v : RascVariables)
        list << v.Name + QStringLiteral(" = ") + GetLangString(Lang, v.Discript[0], v.Discript[1]);
}

namespace {
int IndexOfRascVariable(const QString &name)
{
    // Both sides go through the same letter conversion, so the match does not depend on which
    // look-alike letters were typed. The first match wins, and -1 means the name is not a default
    // variable.
    const QString n = ChangeEnglishToRussianLetters(name);
    for (int i = 0; i < CountRascVariables; ++i)
        if (ChangeEnglishToRussianLetters(RascVariables[i].Name) == n)
            return i;
    return -1;
}

// Gives the converted name, the same form in which SetFormulaCalc stores formula text, so names in
// tables and formulas agree. The index must be valid; it is not checked here.
QString VarName(int i) { return ChangeEnglishToRussianLetters(RascVariables[i].Name); }
} // namespace

bool RascVariablesIsExist(const QString &name) { return IndexOfRascVariable(name) >= 0; }

QString GetDefRascVarShortName(const QString &name)
{
    const int i = IndexOfRascVariable(name);
    return i < 0 ? QString() : RascVariables[i].ShortName;
}

void TRascenkaParent::InitParamsDefault(Parametr &prm)
{
    // Position ties each value to RascVariables[i], and the loop bound 9 must equal the length of
    // this array. Кд, entry 9, is not set here; it goes only into the calculator list.
    const double values[] = {GetObemD(),   Get_A(),      Get_B(),      Get_B(),       InterpolA_A2,
                             Interpol_min, Interpol_max, InterpolA_Max2, GetObemD()};
    for (int i = 0; i < 9; ++i)
        prm.add(VarName(i), false, values[i]);
}

// Sets the variable, creating it when the list has none of that name, so a repeated call updates
// the value instead of adding a duplicate. The VarName parameter hides the VarName(int) helper
// inside this method.
void TRascenkaParent::CollRaschet_add(ICollCalculator &CollRaschet, const QString &VarName, double value)
{
    IVarItem *item = CollRaschet.GetVarByName(VarName);
    if (!item) {
        auto created = std::make_unique<TVarItem>(&CollRaschet);
        item = created.get();
        CollRaschet.Add(std::move(created));
    }
    item->SetVarName(VarName);
    item->SetValue(value);
}

void TRascenkaParent::InitParamsDefaultForRaschet(ICollCalculator &CollRaschet, ICollCalculator *CollRaschet1,
                                                  const Parametr *cprm)
{
    // The calculator list takes every default but the second main
    // indicator, and the contract-price coefficient beside them.
    const std::pair<int, double> defaults[] = {
        {0, GetObemD()},   {1, Get_A()},        {2, Get_B()},          {3, Get_B()},         {4, InterpolA_A2},
        {5, Interpol_min}, {6, Interpol_max}, {7, InterpolA_Max2}, {9, MultAllKoeffDC}};
    for (const auto &[i, value] : defaults)
        CollRaschet_add(CollRaschet, VarName(i), value);
    if (!CollRaschet1)
        return;
    ICollCalculator *owner = GetCollRaschet1();
    for (int i = 0; i < CollRaschet1->GetCount(); ++i) {
        const IVarItem *var = CollRaschet1->GetItemVar(i);
        const QString name = var->GetVarName();
        // The defaults were set above from the line itself; copying them from CollRaschet1 would
        // overwrite those values.
        if (RascVariablesIsExist(name))
            continue;
        double value = 0;
        // Sources in order: the table cprm, the line's own list, the value in CollRaschet1. If
        // they hold 2, 3 and 4 for a name, 2 is stored; if cprm is null or lacks the name, 3 is.
        if (cprm && cprm->get(name, value)) {
            // the estimate's table wins
        } else if (const IVarItem *line = owner ? owner->GetVarByName(name) : nullptr) {
            value = line->GetValue();
        } else {
            value = var->GetValue();
        }
        CollRaschet_add(CollRaschet, name, value);
    }
}

void TRascenkaParent::SetFormulaCalc(const QString &text) { FFormulaCalc = ChangeEnglishToRussianLetters(text); }

QString TRascenkaParent::GetFormulaObem(bool withDiscript, bool GetRashet, int Lang)
{
    return ObemFormula->GetFormulaObem(withDiscript, GetRashet, Lang, true);
}

QString TRascenkaParent::CheckFormulaSyntax(QString &stFormula, int &CodeError, Parametr *)
{
    return CheckFormulaSyntaxBy(stFormula, CodeError, true);
}

// On success returns an empty string, sets CodeError to 0 and replaces stFormula with the analysed
// script. On failure CodeError is 2 and the result is the message. Judge the outcome by CodeError,
// since the message can be empty when the analysis fails without an error text. CollRaschet1 must
// exist; the check works on that list directly and resets its FDigCount.
QString TRascenkaParent::CheckFormulaSyntaxBy(QString &stFormula, int &CodeError, bool byStatement)
{
    QString message;
    QString text;
    if (TCalculator::ChangeFuncDeprRus(stFormula, text, CollRaschet1->ResultVar))
        message = text;
    CollRaschet1->FDigCount = DigCountNotSet;
    QString script;
    QString resultVar = CollRaschet1->ResultVar;
    QString error;
    const auto analyse = byStatement ? TCalculator::GetVariableList1 : TCalculator::GetVariableList;
    if (!analyse(text, CollRaschet1.get(), true, true, script, resultVar, error)) {
        CodeError = 2;
        // The analysis says what is wrong; that helps more than the formula.
        if (!error.trimmed().isEmpty())
            message = error.trimmed();
        return message;
    }
    QString position;
    // Run receives the list and no script, so it has to follow a successful analysis. It can fail
    // by returning false or by leaving an error text, and both are checked.
    if (!TCalculator::Run(CollRaschet1.get(), error, position) || !error.isEmpty()) {
        CodeError = 2;
        const QString first =
            FillFormat(Tr(QStringLiteral("Ошибка при вычислении формулы %s : %s .")), {script, error.trimmed()});
        return QStringList{first, Tr(QStringLiteral("Проверьте:")),
                           Tr(QStringLiteral("\".\" или \",\"  - разделитель целой и дробной части числа")),
                           Tr(QStringLiteral("\", \"(запятая с пробелом) - разделитель параметров функции"))}
            .join(QChar('\n'));
    }
    stFormula = script;
    CodeError = 0;
    return QString();
}

QString TRascenkaParent::RaschetStForCalc(const QString &stPrAddins, const QString &stK, Parametr *, QString &stKi)
{
    stKi.clear();
    QString text;
    bool anyValues = false;
    QString error;
    const QString resultVar = CollRaschet1->ResultVar;
    if (IVarItem *price = CollRaschet1->GetVarByName(resultVar))
        text = TCalculator::GetExpression(price->GetScript(), resultVar, false, false, anyValues, error,
                                          CollRaschet1.get());
    const QString ki = QStringLiteral("Кі");
    if (IVarItem *factor = CollRaschet1->GetVarByName(ki)) {
        stKi = TCalculator::GetExpression(factor->GetScript(), ki, true, false, anyValues, error, CollRaschet1.get());
        // The multiplication sign goes only before a non-empty factor, so stKi can be appended as
        // it is in either case.
        if (!stKi.isEmpty())
            stKi = QStringLiteral(" * ") + stKi;
    }
    // With text "10 + 5", additions "* 1.2" and stK " * 0.9" the result is "(10 + 5 * 1.2) * 0.9".
    // stKi is not part of it and goes back to the caller separately.
    return QChar('(') + text + QChar(' ') + stPrAddins.trimmed() + QChar(')') + stK;
}

QString TRascenkaParent::GetProcFormulaCalc(bool flPrintProcInFormula)
{
    const auto fmt = [](double percent) { return FormatFloat(fmtKoef, percent / 100.0); };
    QString own;    // kinds with coefficients of their own
    QString plain;  // the others
    double b = 0;
    for (int i = 0; i < Proc->GetCount(); ++i) {
        const TProcentRasc *item = Proc->GetItem(i);
        if (!item->FIsEnable)
            continue;
        if (const TKoefProc *kind = KoefsProc->ItemOfProc(item->ID)) {
            QString labour;
            own += QStringLiteral(" + ") + fmt(item->Get_Value(FStadSmet)) + kind->Koef.GetListMult(labour, QString());
        } else {
            // Kinds without coefficients are collected twice, as the sum b and as the list plain;
            // flPrintProcInFormula later decides which one is printed. For 35 and 25 the list
            // holds the fractions 0.35 and 0.25, and the sum prints as 0.6 if get_ResultP returns
            // the same values.
            b += item->get_ResultP(FStadSmet);
            plain += QStringLiteral(" + ") + fmt(item->Get_Value(FStadSmet));
        }
    }
    // Every term was added with " + " in front; this drops those three leading characters and does
    // nothing on an empty string.
    own.remove(0, 3);
    plain.remove(0, 3);
    const QString total = fmt(Proc->get_SumProcent());
    if (!own.isEmpty()) {
        if (b == 0)
            return QChar('(') + own + QStringLiteral(") = ") + total;
        if (flPrintProcInFormula)
            return QChar('(') + own + QStringLiteral(" + ") + plain + QStringLiteral(") = ") + total;
        return QChar('(') + own + QStringLiteral(" + ") + fmt(b) + QStringLiteral(") = ") + total;
    }
    if (flPrintProcInFormula)
        return QChar('(') + plain + QStringLiteral(") = ") + total;
    return fmt(b);
}

QString TRascenkaParent::GetProcKoefList(bool)
{
    // The coefficients are copied into a local list, so the kinds keep their own lists. They come
    // in the order of Proc, from the same enabled kinds that form the coefficient part in
    // GetProcFormulaCalc; disabled kinds and kinds without coefficients add nothing.
    TCollKoefficent list(QStringLiteral("К"));
    for (int i = 0; i < Proc->GetCount(); ++i) {
        const TProcentRasc *item = Proc->GetItem(i);
        if (!item->FIsEnable)
            continue;
        const TKoefProc *kind = KoefsProc->ItemOfProc(item->ID);
        if (!kind)
            continue;
        const TCollKoefficent &koefs = kind->Koef;
        for (int k = 0; k < koefs.GetCount(); ++k)
            list.AddCopy(*koefs.GetItem(k));
    }
    return list.GetListKoef(list.vzColl, FLang, true, true, false, true, 0, false, KoeffListOwnerKind);
}
