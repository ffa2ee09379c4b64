/*
 * Checks and applies what is typed for a cost line: its variable name, its percentage or absolute
 * formula, and the formulas of its parameters. A name is filtered character by character, judged
 * by CheckDzVarName and, once accepted, applied by RenameDzLine; WriteBackDzLine then carries the
 * edited line into the target list. The check and the rename trim and upper-case alike, so the
 * name that was judged is the name stored.
 */
#include "UDopzatratiEditRules.h"

#include "Translation.h"
#include "UDopzatIzisk.h"
#include "Util.h"

namespace {

bool IsNameLetter(QChar c)
{
    // Latin letters, "_" and the Russian letters (codes 192-255 of
    // Windows-1251), which the formula reader takes in names.
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'А' && u <= u'я') || u == u'_';
}

// Takes the text by value because the comma is replaced in place: "12,5" is read as 12.5. Exponent
// notation counts too, so "1E5" is a number and not a name.
bool IsNumberText(QString text)
{
    bool ok = false;
    text.replace(QChar(','), QChar('.')).toDouble(&ok);
    return ok;
}

} // namespace

QChar DzVarNameTypedChar(QChar typed, bool fieldEmpty)
{
    if (typed == QChar(' '))
        return QChar('_');
    if (typed == QChar('\b'))
        return typed;
    if (IsNameLetter(typed))
        return typed.toUpper();
    if (!fieldEmpty && typed >= QChar('0') && typed <= QChar('9'))
        return typed;
    return QChar();
}

TDzVarNameCheck CheckDzVarName(const TCollDopZatrati &list, const TDopZatrati &line, const QString &name,
                               bool addMode)
{
    const QString n = name.trimmed().toUpper();
    if (n.isEmpty() || (!addMode && n == line.NameVar()))
        return dvnUnchanged;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TDopZatrati *other = list.GetItem(i);
        // The line itself is skipped by address, so in add mode the caller must pass the object
        // that sits in the list; a copy would meet its original as a duplicate.
        if (other != &line && other->NameVar() == n)
            return dvnDuplicate;
    }
    if (IsNumberText(n))
        return dvnNumber;
    return dvnAccepted;
}

QString DzVarNameMessage(TDzVarNameCheck check)
{
    switch (check) {
    case dvnDuplicate:
        return Tr(QStringLiteral("Переменная с таким именем уже существует.")) +
               Tr(QStringLiteral("Введите другое имя"));
    case dvnNumber:
        return Tr(QStringLiteral("Имя переменной не может быть числом!")) + QChar('\n') +
               Tr(QStringLiteral("Введите другое имя"));
    default:
        return QString();
    }
}

void RenameDzLine(TCollDopZatrati &list, TDopZatrati &line, const QString &name, bool addMode)
{
    const QString n = name.trimmed().toUpper();
    // The old name is still needed here to find the references in the list, so SetNameVar comes
    // last.
    if (addMode)
        line.Rename(n);
    else
        list.RenameVar(line.NameVar(), n);
    line.SetNameVar(n);
}

QString DzPercentFormula(const QString &var, const QString &other, double percent)
{
    return var + QStringLiteral(" = ") + other + QStringLiteral(" * ") +
           FormatFloat(QStringLiteral("#0.#####"), percent) + QStringLiteral(" / 100");
}

QString DzAbsoluteFormula(const QString &var, double value)
{
    // This pattern keeps at least two decimals, while the percentage pattern drops trailing zeros.
    return var + QStringLiteral(" = ") + FormatFloat(QStringLiteral("0.00###"), value);
}

bool WriteBackDzLine(TCollDopZatrati &list, const QString &origVar, const TDopZatrati &edited)
{
    // Found while the line still carries origVar; after the rename below a search for that name
    // would miss it.
    const int index = list.GetIndexByNameVar(origVar);
    if (index < 0)
        return false;
    if (edited.NameVar() != origVar)
        list.RenameVar(origVar, edited.NameVar());
    list.GetItem(index)->Assign(edited);
    return true;
}

QString SetDzParamFormula(TDopZatrati &line, const TCollDopZatrati *list, TItemParam &param,
                          const QString &formula)
{
    const QString old = param.Formula();
    // Stored before the check because CheckSpell receives only names and has to find the new
    // formula in the parameter. The second check runs when the first has no message.
    param.SetFormula(formula);
    QString message;
    if (list)
        message = list->CheckSpell(line.NameVar(), param.VarName());
    if (message.isEmpty())
        message = CheckIziskRaschetInputVal(line.NameVar(), param.VarName(), formula);
    if (!message.isEmpty())
        param.SetFormula(old);
    return message;
}
