// Texts of the interpreter. The language's syntax errors are part of its
// description; the other texts are the interpreter's own. All are Russian
// source texts, translated when an error is produced.
#include "FsInternal.h"
#include "Translation.h"

namespace fs_detail {

// Supplies the texts that the interpreter shows when a script cannot be parsed or run. In the
// message functions Tr is applied to the fixed Russian text before arg fills in names and numbers,
// so Tr receives the same text on each call whatever the script contains. The syntax errors at the
// end take another road: they are kept untranslated in a table and pass through Tr when the parser
// reports one by its number.
QString MsgUndeclared(const QString &name) { return Tr(QStringLiteral("Неизвестный идентификатор: '%1'")).arg(name); }
QString MsgUnknownType(const QString &name) { return Tr(QStringLiteral("Неизвестный тип: '%1'")).arg(name); }
QString MsgParamCount(const QString &name)
{
    return Tr(QStringLiteral("Неверное число параметров при вызове '%1'")).arg(name);
}
QString MsgUsesRefused() { return Tr(QStringLiteral("Раздел USES в сценарии не допускается")); }
QString MsgAddressRefused() { return Tr(QStringLiteral("Оператор адреса '@' в сценарии не допускается")); }
QString MsgStepLimit()
{
    return Tr(QStringLiteral("Выполнение сценария прервано: превышено допустимое число шагов (возможно, бесконечный цикл)"));
}
QString MsgTooDeep() { return Tr(QStringLiteral("Слишком глубокая вложенность или рекурсия в сценарии")); }
QString MsgOutOfMemory() { return Tr(QStringLiteral("Недостаточно памяти для выполнения сценария")); }
QString MsgUnterminatedString() { return Tr(QStringLiteral("Незавершенная строка")); }
QString MsgNotAnObject() { return Tr(QStringLiteral("Ожидается объект")); }
QString MsgReadOnly(const QString &name) { return Tr(QStringLiteral("Значение '%1' нельзя изменить")).arg(name); }
QString MsgDivByZero() { return Tr(QStringLiteral("Деление на ноль")); }
QString MsgBadFloat() { return Tr(QStringLiteral("Недопустимая операция с плавающей точкой")); }
QString MsgNotNumber(const QString &text) { return Tr(QStringLiteral("'%1' не является числом")).arg(text); }
QString MsgConvert(const char *from, const char *to)
{
    // Both names go in with one arg call, which replaces %1 and %2 in a single pass; two chained
    // calls would also replace a marker that came in with the first name.
    return Tr(QStringLiteral("Невозможно преобразовать значение типа %1 в тип %2"))
        .arg(QLatin1String(from), QLatin1String(to));
}
QString MsgIndex(int64_t index) { return Tr(QStringLiteral("Индекс %1 вне границ")).arg(index); }
QString MsgNotIndexable() { return Tr(QStringLiteral("Значение не является массивом или строкой")); }
QString MsgStringTooLong() { return Tr(QStringLiteral("Слишком длинная строка")); }
QString MsgArrayTooLarge() { return Tr(QStringLiteral("Недопустимый размер массива")); }
QString MsgUnknownLanguage(const QString &name)
{
    return Tr(QStringLiteral("Неизвестный язык сценария: '%1'")).arg(name);
}
QString MsgBadDeclaration(const QString &text) { return Tr(QStringLiteral("Неверное объявление: '%1'")).arg(text); }
QString MsgNotAProperty(const QString &cls, const QString &name)
{
    return Tr(QStringLiteral("У класса '%1' нет свойства '%2'")).arg(cls, name);
}

} // namespace fs_detail

const TfsLanguage &fsPascalScriptQV()
{
    // Built once and shared by reference. The position of a text is its code: Parser::Fail takes
    // codes from 1 and reads Errors[code - 1], so Fail(5) reports the fifth entry, the missing
    // semicolon. A text inserted or moved in the middle would give the parser's codes the wrong
    // messages.
    static const TfsLanguage lang = {{
        QStringLiteral("Ожидается переменная"),
        QStringLiteral("Ожидается выражение"),
        QStringLiteral("Ожидается объявление переменной"),
        QStringLiteral("Ожидается ':'"),
        QStringLiteral("Ожидается ';'"),
        QStringLiteral("Ожидается '.'"),
        QStringLiteral("Ожидается ')'"),
        QStringLiteral("Ожидается']'"),
        QStringLiteral("Ожидается '='"),
        QStringLiteral("Ожидается 'BEGIN'"),
        QStringLiteral("Ожидается 'END'"),
        QStringLiteral("Ожидается 'OF'"),
        QStringLiteral("Ожидается 'THEN'"),
        QStringLiteral("Ожидается 'UNTIL'"),
        QStringLiteral("Ожидается 'TO' или 'DOWNTO'"),
        QStringLiteral("Ожидается 'DO'"),
        QStringLiteral("Ожидается 'FINALLY' или 'EXCEPT'"),
        QStringLiteral("Ожидается '['"),
        QStringLiteral("Ожидается '..'"),
        QStringLiteral("Ожидается '>'"),
    }};
    return lang;
}
