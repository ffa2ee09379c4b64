// Script values, their conversions and the operators of the language.
#include "FsInternal.h"

#include <charconv>
#include <cmath>
#include <limits>

using namespace fs_detail;

namespace {

// Implements what the interpreter does with values: conversions between kinds, array element
// access, arithmetic and logic, comparison, and set membership. The operators first look at the
// kinds of both operands and otherwise fall back on the value's own conversions, so an operand
// without a fitting form ends the operation with EfsError. Arrays and sets share one kind of data
// block behind a shared pointer; copying a value shares the block, and writing an array element
// first makes a private copy if the block is shared. Null takes part nearly everywhere as 0, an
// empty text or false.
const char *typeName(TfsType t)
{
    switch (t) {
    case TfsType::Null: return "Null";
    case TfsType::Bool: return "Boolean";
    case TfsType::Int: return "Integer";
    case TfsType::Double: return "Extended";
    case TfsType::String: return "String";
    case TfsType::Object: return "Object";
    case TfsType::Array: return "Array";
    case TfsType::Set: return "Set";
    }
    return "?";
}

// Must stay noreturn: the conversion switches below end in a call to it and have no return value
// after it.
[[noreturn]] void convertError(TfsType from, const char *to) { throw EfsError(MsgConvert(typeName(from), to)); }

// A text read as a number: blanks around, optional sign, digits with "." or
// "," as the decimal separator, optional exponent.
bool textToNumber(const QString &text, double &value)
{
    const QString t = text.trimmed();
    // Each character yields at most one byte, so the 64 limit is what keeps the loop below inside
    // buf.
    if (t.isEmpty() || t.size() > 64)
        return false;
    char buf[72];
    qsizetype n = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        // "1,5" becomes "1.5". A text with both separators, such as "1,234.5", becomes "1.234.5"
        // and fails below, because parsing stops at the second point.
        if (u == u',')
            buf[n++] = '.';
        else if (u < 128)
            buf[n++] = static_cast<char>(u);
        else
            return false;
    }
    const char *b = buf;
    // from_chars accepts a leading minus but not a plus.
    if (*b == '+')
        ++b;
    const auto [end, ec] = std::from_chars(b, buf + n, value);
    // The whole text has to be used up, so "12abc" is no number. The finite test is needed because
    // from_chars also reads "inf" and "nan".
    return ec == std::errc() && end == buf + n && std::isfinite(value);
}

double checked(double v)
{
    // Turns an infinite or undefined result into a script error at the operation that produced it,
    // for example 1e308 * 10.
    if (!std::isfinite(v))
        throw EfsError(MsgBadFloat());
    return v;
}

QString checkedLength(QString s)
{
    if (s.size() > MaxStringLength)
        throw EfsError(MsgStringTooLong());
    return s;
}

bool isTextLike(const TfsValue &v) { return v.Type() == TfsType::String || v.Type() == TfsType::Null; }
bool isIntLike(const TfsValue &v) { return v.Type() == TfsType::Int || v.Type() == TfsType::Null; }

} // namespace

// The text is held as UTF-8, which is how Message() reads it back, so Cyrillic survives the round
// trip.
EfsError::EfsError(const QString &message) : std::runtime_error(message.toStdString()) {}

TfsValue TfsValue::Object(void *instance, const TfsClass *cls)
{
    TfsValue v;
    v.FType = TfsType::Object;
    v.FObj = instance;
    v.FClass = cls;
    return v;
}

TfsValue TfsValue::Array(int64_t lo, int64_t hi)
{
    // hi == lo - 1 is allowed and gives an empty array: Array(1, 0) has no elements.
    if (hi < lo - 1 || hi - lo + 1 > MaxArrayItems)
        throw EfsError(MsgArrayTooLarge());
    auto data = std::make_shared<TfsArrayData>();
    data->Lo = lo;
    data->Items.resize(static_cast<size_t>(hi - lo + 1));
    return FromData(TfsType::Array, std::move(data));
}

TfsValue TfsValue::FromData(TfsType type, std::shared_ptr<TfsArrayData> data)
{
    // Nothing is checked here: type has to be Array or Set and data non-null, since the accessors
    // test the kind only and then dereference the block.
    TfsValue v;
    v.FType = type;
    v.FArr = std::move(data);
    return v;
}

double TfsValue::ToDouble() const
{
    switch (FType) {
    case TfsType::Double: return FDouble;
    case TfsType::Int: return static_cast<double>(FInt);
    case TfsType::Null: return 0;
    case TfsType::Bool: return FBool ? 1 : 0;
    case TfsType::String: {
        double d;
        if (!textToNumber(FStr, d))
            throw EfsError(MsgNotNumber(FStr));
        return d;
    }
    default: convertError(FType, "Extended");
    }
}

int64_t TfsValue::ToInt() const
{
    if (FType == TfsType::Int)
        return FInt;
    // Halves go to even: 2.5 gives 2 and 3.5 gives 4. Whatever is not already an Integer passes
    // through a double, so the text "9007199254740993" comes out as 9007199254740992.
    const double d = std::nearbyint(ToDouble());
    // Casting a double outside the int64_t range is undefined, so the limits lie just inside it.
    // The negated form also refuses NaN.
    if (!(d >= -9.2e18 && d <= 9.2e18))
        convertError(FType, "Integer");
    return static_cast<int64_t>(d);
}

bool TfsValue::ToBool() const
{
    switch (FType) {
    case TfsType::Bool: return FBool;
    case TfsType::Int: return FInt != 0;
    case TfsType::Double: return FDouble != 0;
    case TfsType::Null: return false;
    default: convertError(FType, "Boolean");
    }
}

QString TfsValue::ToString() const
{
    switch (FType) {
    case TfsType::String: return FStr;
    case TfsType::Null: return QString();
    case TfsType::Int: return QString::number(FInt);
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3. The
    // separator is a point whatever the locale.
    case TfsType::Double: return QString::number(FDouble, 'g', 15);
    case TfsType::Bool: return FBool ? QStringLiteral("True") : QStringLiteral("False");
    default: convertError(FType, "String");
    }
}

int64_t TfsValue::Low() const
{
    if (FType != TfsType::Array)
        throw EfsError(MsgNotIndexable());
    return FArr->Lo;
}

// For an empty array this is Low() - 1, so the bounds tests below refuse every index.
int64_t TfsValue::High() const { return Low() + static_cast<int64_t>(FArr->Items.size()) - 1; }

const TfsValue &TfsValue::Element(int64_t index) const
{
    if (index < Low() || index > High())
        throw EfsError(MsgIndex(index));
    return FArr->Items[static_cast<size_t>(index - FArr->Lo)];
}

TfsValue &TfsValue::ElementRef(int64_t index)
{
    if (index < Low() || index > High())
        throw EfsError(MsgIndex(index));
    // Copies of an array share one block until one of them is written; without this step the write
    // would show in all of them. The copy is one level deep: nested arrays stay shared until they
    // are written themselves.
    if (FArr.use_count() > 1)
        FArr = std::make_shared<TfsArrayData>(*FArr);
    return FArr->Items[static_cast<size_t>(index - FArr->Lo)];
}

void TfsValue::SetElement(int64_t index, const TfsValue &value) { ElementRef(index) = value; }

// ---------------------------------------------------------------------------

namespace fs_detail {

bool SimpleType(const QString &n, VType &type)
{
    // Names must arrive in upper case. The integer names all lead to the same 64-bit kind, so no
    // narrower range is enforced: 300 stays 300 as a BYTE.
    static const QHash<QString, VType> types = {
        {QStringLiteral("INTEGER"), VType::Int},   {QStringLiteral("BYTE"), VType::Int},
        {QStringLiteral("WORD"), VType::Int},      {QStringLiteral("CARDINAL"), VType::Int},
        {QStringLiteral("LONGINT"), VType::Int},   {QStringLiteral("INT64"), VType::Int},
        {QStringLiteral("SHORTINT"), VType::Int},  {QStringLiteral("SMALLINT"), VType::Int},
        {QStringLiteral("LONGWORD"), VType::Int},  {QStringLiteral("SINGLE"), VType::Double},
        {QStringLiteral("DOUBLE"), VType::Double}, {QStringLiteral("EXTENDED"), VType::Double},
        {QStringLiteral("REAL"), VType::Double},   {QStringLiteral("CURRENCY"), VType::Double},
        {QStringLiteral("BOOLEAN"), VType::Bool},  {QStringLiteral("STRING"), VType::String},
        {QStringLiteral("CHAR"), VType::String},   {QStringLiteral("WIDESTRING"), VType::String},
        {QStringLiteral("ANSISTRING"), VType::String}, {QStringLiteral("VARIANT"), VType::Variant},
        {QStringLiteral("ARRAY"), VType::Array},
    };
    const auto it = types.constFind(n);
    if (it == types.constEnd())
        return false;
    type = *it;
    return true;
}

TfsValue Coerce(const TfsValue &v, VType type)
{
    // A value already of the wanted kind is returned unchanged. Null is accepted for an object but
    // not for an array, and a set gets through only as Variant.
    switch (type) {
    case VType::Variant: return v;
    case VType::Int: return v.Type() == TfsType::Int ? v : TfsValue(v.ToInt());
    case VType::Double: return v.Type() == TfsType::Double ? v : TfsValue(v.ToDouble());
    case VType::Bool: return v.Type() == TfsType::Bool ? v : TfsValue(v.ToBool());
    case VType::String: return v.Type() == TfsType::String ? v : TfsValue(v.ToString());
    case VType::Object:
        if (v.Type() != TfsType::Object && v.Type() != TfsType::Null)
            convertError(v.Type(), "Object");
        return v;
    case VType::Array:
        if (v.Type() != TfsType::Array)
            convertError(v.Type(), "Array");
        return v;
    }
    return v;
}

TfsValue Arith(Op op, const TfsValue &l, const TfsValue &r)
{
    const TfsType lt = l.Type(), rt = r.Type();
    // Shortcut for two Extended operands; operators not listed here go on to the general switch.
    if (lt == TfsType::Double && rt == TfsType::Double) {
        const double a = l.ToDouble(), b = r.ToDouble();
        switch (op) {
        case Op::Add: return checked(a + b);
        case Op::Sub: return checked(a - b);
        case Op::Mul: return checked(a * b);
        case Op::Divide:
            if (b == 0)
                throw EfsError(MsgDivByZero());
            return checked(a / b);
        default: break;
        }
    }
    switch (op) {
    case Op::Add:
        // Joins only when both sides are text or Null and at least one is text. "2" + 3 therefore
        // falls through to the numeric branch and gives 5, while "2" + "3" gives "23".
        if ((lt == TfsType::String || rt == TfsType::String) && isTextLike(l) && isTextLike(r))
            return checkedLength(l.ToString() + r.ToString());
        [[fallthrough]];
    case Op::Sub:
    case Op::Mul:
        // Integer results stay exact while they fit. On overflow the block below repeats the
        // operation in doubles, so 9223372036854775807 + 1 becomes an Extended of about 9.22e18.
        if (isIntLike(l) && isIntLike(r)) {
            const int64_t a = l.ToInt(), b = r.ToInt();
            int64_t res;
            const bool overflow = op == Op::Add   ? __builtin_add_overflow(a, b, &res)
                                  : op == Op::Sub ? __builtin_sub_overflow(a, b, &res)
                                                  : __builtin_mul_overflow(a, b, &res);
            if (!overflow)
                return res;
        }
        {
            const double a = l.ToDouble(), b = r.ToDouble();
            return checked(op == Op::Add ? a + b : op == Op::Sub ? a - b : a * b);
        }
    case Op::Divide: {
        // Division yields an Extended even for two integers.
        const double b = r.ToDouble();
        if (b == 0)
            throw EfsError(MsgDivByZero());
        return checked(l.ToDouble() / b);
    }
    case Op::IntDiv:
    case Op::Mod: {
        // Operands are rounded first, so 7.5 div 2 works out as 8 div 2 = 4.
        const int64_t a = l.ToInt(), b = r.ToInt();
        if (b == 0)
            throw EfsError(MsgDivByZero());
        if (b == -1) // the one quotient that overflows
            return op == Op::IntDiv ? TfsValue(checked(-static_cast<double>(a))) : TfsValue(int64_t(0));
        // Truncates toward zero: -7 div 2 is -3 and -7 mod 2 is -1.
        return op == Op::IntDiv ? a / b : a % b;
    }
    case Op::And:
    case Op::Or:
    case Op::Xor:
        // Logical when a Boolean is involved and no number is; otherwise bitwise on integers,
        // where True counts as 1, so True and 3 gives 1. Both operands are already evaluated at
        // this point.
        if ((lt == TfsType::Bool || rt == TfsType::Bool) && lt != TfsType::Int && rt != TfsType::Int &&
            lt != TfsType::Double && rt != TfsType::Double) {
            const bool a = l.ToBool(), b = r.ToBool();
            return op == Op::And ? (a && b) : op == Op::Or ? (a || b) : (a != b);
        } else {
            const int64_t a = l.ToInt(), b = r.ToInt();
            return op == Op::And ? (a & b) : op == Op::Or ? (a | b) : (a ^ b);
        }
    case Op::Shl:
    case Op::Shr: {
        const int64_t a = l.ToInt(), b = r.ToInt();
        // C++ leaves shifts by 64 or more, or by a negative count, undefined; here they give 0.
        if (b < 0 || b > 63)
            return int64_t(0);
        // Shifting as unsigned makes shr fill with zeros: -1 shr 63 is 1.
        return op == Op::Shl ? static_cast<int64_t>(static_cast<uint64_t>(a) << b)
                             : static_cast<int64_t>(static_cast<uint64_t>(a) >> b);
    }
    default: break;
    }
    return TfsValue();
}

namespace {

// <0, 0, >0
int order(const TfsValue &l, const TfsValue &r)
{
    const TfsType lt = l.Type(), rt = r.Type();
    if (lt == TfsType::Null && rt == TfsType::Null)
        return 0;
    // Two texts compare by character code, so "10" sorts before "9". Null equals an empty text.
    if ((lt == TfsType::String || rt == TfsType::String) && isTextLike(l) && isTextLike(r))
        return QString::compare(l.ToString(), r.ToString(), Qt::CaseSensitive);
    if (lt == TfsType::Int && rt == TfsType::Int) {
        const int64_t a = l.ToInt(), b = r.ToInt();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    // Mixed kinds compare as numbers: "10" is greater than 9, and a text that is not a number
    // raises.
    const double a = l.ToDouble(), b = r.ToDouble();
    return a < b ? -1 : a > b ? 1 : 0;
}

bool isObjectLike(const TfsValue &v) { return v.Type() == TfsType::Object || v.Type() == TfsType::Null; }

} // namespace

TfsValue Compare(Op op, const TfsValue &l, const TfsValue &r)
{
    // Objects are equal when they are the same instance. Null has no instance, so comparing with
    // Null tests for an empty reference. Ordering an object goes on to order(), whose number
    // conversion raises.
    if ((l.Type() == TfsType::Object || r.Type() == TfsType::Object) && isObjectLike(l) && isObjectLike(r) &&
        (op == Op::Eq || op == Op::Ne)) {
        const bool same = l.Instance() == r.Instance();
        return op == Op::Eq ? same : !same;
    }
    const int c = order(l, r);
    switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Le: return c <= 0;
    case Op::Gt: return c > 0;
    case Op::Ge: return c >= 0;
    default: return false;
    }
}

TfsValue Negate(const TfsValue &v)
{
    // The smallest integer has no positive counterpart, so it is negated as an Extended.
    if (v.Type() == TfsType::Int && v.ToInt() != std::numeric_limits<int64_t>::min())
        return -v.ToInt();
    return -v.ToDouble();
}

TfsValue LogicalNot(const TfsValue &v)
{
    // An Integer has its bits inverted, so not 0 is -1; other kinds go through ToBool, so not Null
    // is True.
    if (v.Type() == TfsType::Int)
        return ~v.ToInt();
    return !v.ToBool();
}

TfsValue MakeSet(std::vector<TfsValue> &&ranges)
{
    // ranges is a flat list of low, high pairs; a single value has to appear as both bounds, so 1
    // and 3..5 are stored as 1, 1, 3, 5.
    auto data = std::make_shared<TfsArrayData>();
    data->Items = std::move(ranges);
    return TfsValue::FromData(TfsType::Set, std::move(data));
}

bool InSet(const TfsValue &v, const TfsValue &set)
{
    if (set.Type() != TfsType::Set)
        throw EfsError(MsgConvert(typeName(set.Type()), "Set"));
    const std::vector<TfsValue> &items = set.Data()->Items;
    // Both bounds are inclusive. With 1, 1, 3, 5 the value 4 fails the first pair and matches the
    // second. An empty set or a reversed pair matches nothing, and a pair that cannot be compared
    // with v raises before later pairs are tried.
    for (size_t i = 0; i + 1 < items.size(); i += 2)
        if (order(items[i], v) <= 0 && order(v, items[i + 1]) <= 0)
            return true;
    return false;
}

} // namespace fs_detail
