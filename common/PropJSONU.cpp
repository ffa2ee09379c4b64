/*
 * Keeps a set of named values in a JSON object, reads them back as text, int or double, and saves
 * and loads the set as one property in a stream. A bag either owns its document (FOwned) or
 * borrows an object inside someone else's; FProperties points at the object in use in both cases,
 * so the accessors need not care which it is. Lookups go through Find, which leaves its result in
 * FHaveProperty; some readers then overwrite that flag with a stricter answer. Loading replaces
 * the document, so a borrowing bag becomes an owner.
 */
#include "PropJSONU.h"

#include "UClassLogFile.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <type_traits>

// get_ref gives a reference only to the exact type the library stores, and FProperties is taken
// from such a reference.
static_assert(std::is_same_v<TJsonObject, TJsonValue::object_t>,
              "TJsonObject must name the object type of the JSON library");

namespace {

// Tag of the JSON text in the saved stream. Loading skips other tags, so data saved under a
// different number would be passed over silently.
constexpr uint16_t PropJson = 1;

std::string key(const QString &name) { return name.toStdString(); }

QString fromUtf8(const std::string &s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Blanks and control characters off both ends.
QString trimmed(const QString &s)
{
    // " 12\n" has size 4: b stops at 1, e at 3, and mid(1, 2) gives "12". If all is blank, b meets
    // e and the result is empty.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= ' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

// Bytes that are not valid UTF-8 are replaced in the output; the library's default handler would
// throw instead.
QString dump(const TJsonValue &v) { return fromUtf8(v.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace)); }

// The value as text; null gives def.
QString valueText(const TJsonValue &v, const QString &def)
{
    switch (v.type()) {
    case TJsonValue::value_t::null: return def;
    case TJsonValue::value_t::string: return trimmed(fromUtf8(v.get_ref<const std::string &>()));
    default: return trimmed(dump(v));
    }
}

// Searches the whole tree under v for this very object, comparing addresses and not contents, so
// an equal copy elsewhere does not count.
bool holds(const TJsonValue &v, const TJsonObject *object)
{
    if (v.is_object()) {
        if (&v.get_ref<const TJsonObject &>() == object)
            return true;
        for (const auto &member : v.get_ref<const TJsonObject &>())
            if (holds(member.second, object))
                return true;
    } else if (v.is_array()) {
        for (const TJsonValue &e : v)
            if (holds(e, object))
                return true;
    }
    return false;
}

bool toInt(double d, int &out)
{
    // The range test comes first because casting a double outside int is undefined; written as a
    // negation, it also turns NaN away. 3.0 passes as 3, 3.5 fails, and out is untouched on
    // failure.
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) || d != static_cast<int>(d))
        return false;
    out = static_cast<int>(d);
    return true;
}

// Overwrites a field of the same name, whatever its type was. The result is the field's position
// in the object's iteration order, the same order GetChild counts in for objects.
template <typename T>
int setField(TJsonObject &object, const QString &name, T &&value)
{
    const std::string k = key(name);
    auto it = object.find(k);
    if (it != object.end())
        it->second = std::forward<T>(value);
    else
        it = object.emplace(k, std::forward<T>(value)).first;
    return static_cast<int>(std::distance(object.begin(), it));
}

} // namespace

TPropJSON::TPropJSON(TJsonValue *object)
{
    if (!object) {
        Own(TJsonValue::object());
        return;
    }
    // A null value of the caller is turned into an empty object in place, so fields added here
    // appear in the caller's document. That document must outlive the bag as long as it is
    // borrowed.
    if (object->is_null())
        *object = TJsonValue::object();
    if (!object->is_object())
        throw std::invalid_argument("A property bag works on a JSON object only");
    FProperties = &object->get_ref<TJsonObject &>();
}

TPropJSON::~TPropJSON() = default;

// The value must be an object, or get_ref throws. Replacing FOwned destroys the former document,
// and with it whatever GetField or GetChild pointed to there.
void TPropJSON::Own(TJsonValue value)
{
    FOwned = std::make_unique<TJsonValue>(std::move(value));
    FProperties = &FOwned->get_ref<TJsonObject &>();
}

TJsonValue *TPropJSON::Find(const TJsonObject &object, const QString &name)
{
    const auto it = object.find(key(name));
    FHaveProperty = it != object.end();
    return FHaveProperty ? const_cast<TJsonValue *>(&it->second) : nullptr;
}

int TPropJSON::Add(const QString &name, const QString &value) { return setField(*FProperties, name, value.toStdString()); }
int TPropJSON::Add(const QString &name, double value) { return setField(*FProperties, name, value); }
int TPropJSON::AddInt(const QString &name, int value) { return setField(*FProperties, name, value); }

void TPropJSON::AddToList(const QString &name, TPropJSON &other)
{
    TJsonValue *list = Find(*FProperties, name);
    if (!list)
        list = &FProperties->emplace(key(name), TJsonValue::array()).first->second;
    if (!list->is_array())
        return;
    // Moving other's document into a list inside itself would make it its
    // own ancestor: such an object, and one other does not own, is copied.
    if (&other != this && other.FOwned && !holds(*other.FOwned, FProperties)) {
        // After the move other only borrows its object from the list: later changes through other
        // show up there, and other must not be used once this document is gone. In the copying
        // branch the two stay independent.
        list->push_back(std::move(*other.FOwned));
        other.FOwned.reset();
        other.FProperties = &list->back().get_ref<TJsonObject &>();
    } else {
        list->push_back(TJsonValue(*other.FProperties));
    }
}

TJsonValue *TPropJSON::GetField(const QString &name)
{
    if (name.isEmpty())
        return FOwned.get();
    return Find(*FProperties, name);
}

TJsonValue *TPropJSON::GetChild(const QString &name, int index)
{
    TJsonValue *v = Find(*FProperties, name);
    TJsonValue *child = nullptr;
    if (v && index >= 0) {
        if (v->is_array() && static_cast<size_t>(index) < v->size())
            child = &(*v)[static_cast<size_t>(index)];
        else if (v->is_object() && static_cast<size_t>(index) < v->size())
            child = &std::next(v->get_ref<TJsonObject &>().begin(), index)->second;
    }
    // Find has reported on the field itself; the flag must now tell whether the child exists,
    // which is false for an index out of range or a field that is neither list nor object.
    FHaveProperty = child != nullptr;
    return child;
}

int TPropJSON::GetChildCount(const QString &name)
{
    const TJsonValue *v = Find(*FProperties, name);
    return v && (v->is_array() || v->is_object()) ? static_cast<int>(v->size()) : 0;
}

QString TPropJSON::ValueStr(const QString &name, const QString &def, const TJsonValue *object)
{
    QString text;
    const TJsonObject *source = FProperties;
    if (object)
        source = object->is_object() ? &object->get_ref<const TJsonObject &>() : nullptr;
    if (source) {
        if (const TJsonValue *v = Find(*source, name))
            text = valueText(*v, def);
    }
    // Stricter than Find: a field that is present but holds only blanks counts as not there.
    FHaveProperty = !text.isEmpty();
    return text;
}

// True says only that the field exists. A fraction, a number beyond int, unreadable text, a null
// or a bool all leave def in value.
bool TPropJSON::ValueInt(const QString &name, int &value, int def)
{
    value = def;
    const TJsonValue *v = Find(*FProperties, name);
    if (!v)
        return false;
    if (v->is_number()) {
        if (!toInt(v->get<double>(), value))
            value = def;
    } else if (v->is_string()) {
        if (!Str_is_int(valueText(*v, QString()), value))
            value = def;
    }
    return true;
}

bool TPropJSON::ValueDouble(const QString &name, double &value, double def)
{
    value = def;
    const TJsonValue *v = Find(*FProperties, name);
    if (!v)
        return false;
    // Any other field is read from its text, so "true" or a list is no
    // number; a null field keeps the default, as in ValueStr.
    if (v->is_number())
        value = v->get<double>();
    else if (!v->is_null())
        value = ConvertFloatStr(valueText(*v, QString()));
    return true;
}

QByteArray TPropJSON::JsonText() const
{
    // Most bags hold nothing (every line of an estimate has one): their text
    // needs no writer.
    if (FProperties->empty())
        return QByteArrayLiteral("{}");
    const auto dumped = [](const TJsonValue &v) {
        return v.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
    };
    // A borrowed object has no TJsonValue at hand to write, so it is deep-copied into a temporary
    // one first.
    const std::string text = FOwned ? dumped(*FOwned) : dumped(TJsonValue(*FProperties));
    // The stored form escapes "/" as well, and writes \u00XX in capitals.
    // Outside strings the JSON text has neither "\" nor "/".
    // The text between two such characters is copied in one piece (the
    // print options of an estimate hold some fifteen bags).
    QByteArray out;
    out.reserve(static_cast<qsizetype>(text.size() + text.size() / 16));
    size_t from = 0;
    // For a/b the loop copies "a", adds "\/" and sets from to 2; the tail "b" is appended after
    // the loop.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '/' && (c != '\\' || i + 1 >= text.size()))
            continue;
        out.append(text.data() + from, static_cast<qsizetype>(i - from));
        if (c == '/') {
            out += "\\/";
        } else {
            // An escape: copied whole, the hex digits of \uXXXX in capitals.
            const bool hex = text[i + 1] == 'u';
            // Taking the escape in one step keeps the second character of "\\" from being read as
            // the start of another escape.
            const size_t len = std::min<size_t>(hex ? 6 : 2, text.size() - i);
            QByteArray esc(text.data() + i, static_cast<qsizetype>(len));
            if (hex)
                esc = "\\u" + esc.mid(2).toUpper();
            out += esc;
            i += len - 1;
        }
        from = i + 1;
    }
    out.append(text.data() + from, static_cast<qsizetype>(text.size() - from));
    return out;
}

std::unique_ptr<TMemoryStream> TPropJSON::GetJsonStream() const
{
    return std::make_unique<TMemoryStream>(JsonText());
}

void TPropJSON::SaveToStream(TStream &stream) const
{
    TMemoryStream payload(JsonText());
    SetPropertyS(payload, stream, PropJson);
    SetPropertyEnd(stream);
}

void TPropJSON::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    // Reads up to the end mark even after the JSON was found, leaving the stream behind this bag's
    // data. Without a JSON property the bag keeps its content.
    for (uint16_t code; (code = GetPropertyS(stream, p)) != END_OF_PROPERTY;) {
        if (code != PropJson)
            continue;
        const QByteArray &b = p.Bytes();
        // Most objects hold nothing (every line of an estimate has one):
        // they need no parser.
        if (b == "{}") {
            Own(TJsonValue::object());
            continue;
        }
        // With exceptions off, broken text yields a discarded value, which is no object and so
        // ends in the branch that empties the bag and logs it.
        TJsonValue parsed = TJsonValue::parse(b.constBegin(), b.constEnd(), nullptr, false);
        if (parsed.is_object()) {
            Own(std::move(parsed));
        } else {
            Own(TJsonValue::object());
            LogFile->Write(QStringLiteral("Свойства JSON не прочитаны: сохранённый текст не является объектом JSON"));
        }
    }
}
