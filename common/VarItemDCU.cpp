/*
 * Keeps the attributes of formula variables in JSON property bags and lists such variables for a
 * calculator. Getters convert the JSON value they find or fall back to a default. A group holds
 * its children as JSON objects in its own document and lays wrapper objects over them on demand,
 * so a change made through a wrapper lands in the group's document. The list saves each item
 * behind its kind number, and the load hands that number to the factory.
 */
#include "VarItemDCU.h"

#include "Util.h"
#include "UtilSaveStream.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

const QString kVarType = QStringLiteral("VarType");
const QString kDigCount = QStringLiteral("DigCount");
const QString kList = QStringLiteral("List");
const QString kExtendedType = QStringLiteral("Extended");

// The child's count of decimals: 254 when it is missing or no integer.
uint8_t childDigCount(const TJsonValue &child)
{
    const auto it = child.find("DigCount");
    if (it == child.end() || !it->is_number_integer())
        return DigCountNotSet;
    const auto v = it->get<int64_t>();
    // A count that does not fit the byte is treated as not set instead of being wrapped: 300 would
    // otherwise turn into 44.
    return v >= 0 && v <= 255 ? static_cast<uint8_t>(v) : DigCountNotSet;
}

} // namespace

// ---------------------------------------------------------------------------
// TVarItemDC

TVarItemDC::TVarItemDC(ICollCalculator *parent, uint8_t digCount, const QString &type, TJsonValue *object)
    : TPropJSON(object), FParent(parent)
{
    SetVarType(type);
    SetDigCount(digCount);
}

// Missing and null give the default; a value that is no string comes back as its JSON text, so a
// stored 5 reads as "5".
QString TVarItemDC::Text(const char *name, const QString &def) const
{
    const auto it = Properties().find(name);
    if (it == Properties().end() || it->second.is_null())
        return def;
    if (it->second.is_string())
        return QString::fromStdString(it->second.get<std::string>());
    return QString::fromStdString(it->second.dump());
}

double TVarItemDC::Number(const char *name, double def) const
{
    const auto it = Properties().find(name);
    if (it == Properties().end())
        return def;
    if (it->second.is_number())
        return it->second.get<double>();
    if (it->second.is_boolean())
        return it->second.get<bool>() ? 1 : 0;
    double v;
    if (it->second.is_string() && ConvertFloatStr3(QString::fromStdString(it->second.get<std::string>()), v))
        return v;
    return def;
}

// The range is checked on the double before the cast, because converting an out-of-range double to
// int is undefined in C++. A stored 3.0 gives 3, while 2.5 or 3000000000 gives the default.
int TVarItemDC::Integer(const char *name, int def) const
{
    const double d = Number(name, def);
    return d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max() && d == std::trunc(d)
               ? static_cast<int>(d)
               : def;
}

QString TVarItemDC::GetVarType() const
{
    const QString t = Text("VarType");
    return t.isEmpty() ? kExtendedType : t;
}
void TVarItemDC::SetVarType(const QString &type) { TPropJSON::Add(kVarType, type); }
QString TVarItemDC::GetVarName() const { return Text("VarName"); }
void TVarItemDC::SetVarName(const QString &name) { TPropJSON::Add(QStringLiteral("VarName"), name); }
QString TVarItemDC::GetScript() const { return Text("Script"); }
void TVarItemDC::SetScript(const QString &script) { TPropJSON::Add(QStringLiteral("Script"), script); }
double TVarItemDC::GetValue() const { return Number("Value", 0); }
void TVarItemDC::SetValue(double value) { TPropJSON::Add(QStringLiteral("Value"), value); }

uint8_t TVarItemDC::GetDigCount() const
{
    const int v = Integer("DigCount", 0);
    // A count outside 0 to 255 becomes 0 here, not DigCountNotSet. DigCountOfList climbs: a child
    // asks its group, and a group holding the same mark asks its own parent; without a parent the
    // mark itself is returned.
    const auto count = static_cast<uint8_t>(v >= 0 && v <= 255 ? v : 0);
    if (count == DigCountOfList && FParent)
        return FParent->GetDigCount();
    return count;
}
void TVarItemDC::SetDigCount(uint8_t count) { AddInt(kDigCount, count); }

TKindVarItem TVarItemDC::GetKind() const { return static_cast<TKindVarItem>(Integer("Kind", 0)); }
void TVarItemDC::SetKind(TKindVarItem kind) { AddInt(QStringLiteral("Kind"), kind); }
QString TVarItemDC::GetNumStr() const { return Text("NumStr"); }
void TVarItemDC::SetNumStr(const QString &text) { TPropJSON::Add(QStringLiteral("NumStr"), text); }
int TVarItemDC::GetLevel() const { return Integer("Level", 0); }
void TVarItemDC::SetLevel(int level) { AddInt(QStringLiteral("Level"), level); }
// Without the property a variable is visible, whereas IsFact below starts out false.
bool TVarItemDC::GetVisible() const { return Integer("Visible", 1) != 0; }
void TVarItemDC::SetVisible(bool visible) { AddInt(QStringLiteral("Visible"), visible ? 1 : 0); }
bool TVarItemDC::GetIsFact() const { return Integer("IsFact", 0) != 0; }
void TVarItemDC::SetIsFact(bool fact) { AddInt(QStringLiteral("IsFact"), fact ? 1 : 0); }
QString TVarItemDC::GetIndxBegYear() const { return Text("IndxBegYear"); }
void TVarItemDC::SetIndxBegYear(const QString &year) { TPropJSON::Add(QStringLiteral("IndxBegYear"), year); }
int TVarItemDC::GetIndxBegMonth() const { return Integer("IndxBegMonth", 0); }
void TVarItemDC::SetIndxBegMonth(int month) { AddInt(QStringLiteral("IndxBegMonth"), month); }
QString TVarItemDC::GetIndxEndYear() const { return Text("IndxEndYear"); }
void TVarItemDC::SetIndxEndYear(const QString &year) { TPropJSON::Add(QStringLiteral("IndxEndYear"), year); }
int TVarItemDC::GetIndxEndMonth() const { return Integer("IndxEndMonth", 0); }
void TVarItemDC::SetIndxEndMonth(int month) { AddInt(QStringLiteral("IndxEndMonth"), month); }

QString TVarItemDC::GetDiscript(int lang) const { return Text(lang == 1 ? "DiscriptUa" : "DiscriptRu"); }
void TVarItemDC::SetDiscript(int lang, const QString &text)
{
    TPropJSON::Add(lang == 1 ? QStringLiteral("DiscriptUa") : QStringLiteral("DiscriptRu"), text);
}

void TVarItemDC::LoadFromStream(TStream &stream) { TPropJSON::LoadFromStream(stream); }

// ---------------------------------------------------------------------------
// TCollVarItemDC

TCollVarItemDC::TCollVarItemDC(ICollCalculator *parent, uint8_t digCount, TJsonValue *object)
    : TVarItemDC(parent, digCount, kExtendedType, object)
{
    // The list's SaveToStream writes this number and its load passes it to the factory as key, so
    // it must stay the one for which VarItemDCCreate makes a group.
    TypeItemDC = 1;
}

void TCollVarItemDC::AddChild(TVarItemDC &child) { AddToList(kList, child); }

int TCollVarItemDC::Add(std::unique_ptr<IVarItem> item)
{
    auto *child = dynamic_cast<TVarItemDC *>(item.get());
    // A refused object is destroyed with the parameter, so the caller loses it even when the
    // result is -1.
    if (!child || child == this)
        return -1;
    AddChild(*child);
    FAdded.push_back(std::move(item));
    return GetCount() - 1;
}

int TCollVarItemDC::GetCount() { return GetChildCount(kList); }

IVarItem *TCollVarItemDC::GetItemVar(int index)
{
    TJsonValue *child = GetChild(kList, index);
    if (!child || !child->is_object())
        return nullptr;
    // Read before the wrapper is made, since the TVarItemDC constructor writes "DigCount" into the
    // child. A child without a count thus ends up with DigCountNotSet stored in the document.
    const uint8_t digits = childDigCount(*child);
    // Wrappers are keyed by the address of the child's JSON object, not by index, so a child that
    // changes position keeps its wrapper. A new key starts with an empty pointer, which the test
    // below fills.
    std::unique_ptr<TVarItemDC> &w = FWrappers[&child->get_ref<const TJsonObject &>()];
    if (!w) {
        w = std::make_unique<TVarItemDC>(this, digits, kExtendedType, child);
    } else {
        w->SetVarType(kExtendedType);
        w->SetDigCount(digits);
    }
    return w.get();
}

IVarItem *TCollVarItemDC::GetVarByName(const QString &name)
{
    const QString sought = name.trimmed();
    const int count = GetCount();
    // Names are compared on the raw JSON, so a search makes a wrapper only for the match and
    // leaves the properties of the other children as they are.
    for (int i = 0; i < count; ++i) {
        const TJsonValue *child = GetChild(kList, i);
        if (!child || !child->is_object())
            continue;
        const QString childName = ValueStr(QStringLiteral("VarName"), QString(), child);
        if (IsSameVarName(childName, sought))
            return GetItemVar(i);
    }
    return nullptr;
}

void TCollVarItemDC::LoadFromStream(TStream &stream)
{
    // Dropped before the read, because both containers hold objects that work on the former
    // children. Pointers handed out earlier by GetItemVar end here.
    FWrappers.clear();
    FAdded.clear();
    TVarItemDC::LoadFromStream(stream);
}

// ---------------------------------------------------------------------------
// TCollCalculatorDCPokaz

std::unique_ptr<IVarItem> VarItemDCCreate(ICollCalculator *parent, int key)
{
    if (key == 1)
        return std::make_unique<TCollVarItemDC>(parent, DigCountNotSet);
    return std::make_unique<TVarItemDC>(parent, DigCountNotSet, kExtendedType);
}

TCollCalculatorDCPokaz::TCollCalculatorDCPokaz(const QString &resultVar, TVarItemCreate factory)
    : TCollCalculator(resultVar, factory ? factory : VarItemDCCreate)
{
}

void TCollCalculatorDCPokaz::SaveToStream(TStream &stream)
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    // The count stands ahead of the items, so those to be written are gathered first, and an item
    // of another class is left out of both. With three items of which one is no TVarItemDC, the
    // count is 2.
    std::vector<TVarItemDC *> items;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *item = dynamic_cast<TVarItemDC *>(GetItemVar(i)))
            items.push_back(item);
    p.WriteInt32(static_cast<int32_t>(items.size()));
    for (TVarItemDC *item : items) {
        p.WriteInt32(item->TypeItemDC);
        item->SaveToStream(p);
    }
    w.Put(1);
    StrToStream(p, ResultVar);
    p.WriteDouble(KoefByUser);
    p.WriteBool(CheckKoefByUser);
    w.Put(2);
    w.End();
}

void TCollCalculatorDCPokaz::LoadFromStream(TStream &stream)
{
    // Returns ahead of Clear, so an empty stream leaves the present items and coefficient as they
    // are.
    if (stream.Remaining() == 0)
        return;
    Clear();
    TMemoryStream p;
    for (uint16_t code; (code = GetPropertyS(stream, p)) != END_OF_PROPERTY;) {
        if (code == 1) {
            // Every item takes at least its kind and an end marker.
            const int32_t count = ReadListCount(p, 6);
            for (int32_t i = 0; i < count; ++i) {
                const int32_t kind = p.ReadInt32();
                std::unique_ptr<IVarItem> item = FVarItemCreate(this, kind);
                auto *dc = dynamic_cast<TVarItemDC *>(item.get());
                if (!dc)
                    throw std::logic_error("TCollCalculatorDCPokaz::LoadFromStream: the factory must make TVarItemDC objects");
                dc->LoadFromStream(p);
                Add(std::move(item));
            }
        } else if (code == 2) {
            ResultVar = StrFromStream(p);
            KoefByUser = p.ReadDouble();
            CheckKoefByUser = p.ReadBool();
        }
    }
}

// The result only refers to the variables, so this list and its groups must outlive it, and
// reloading a group destroys the wrappers it points to. One level is opened: a group inside a
// group goes in as a single item.
std::unique_ptr<TCollCalculatorDCPokaz> TCollCalculatorDCPokaz::GetList()
{
    auto flat = std::make_unique<TCollCalculatorDCPokaz>(ResultVar);
    flat->FDigCount = 3;
    for (int i = 0; i < GetCount(); ++i) {
        IVarItem *item = GetItemVar(i);
        // Tested first, because a group is a TVarItemDC too and would otherwise go in whole.
        if (auto *group = dynamic_cast<TCollVarItemDC *>(item)) {
            for (int k = 0; k < group->GetCount(); ++k)
                flat->AddRef(group->GetItemVar(k));
        } else if (dynamic_cast<TVarItemDC *>(item)) {
            flat->AddRef(item);
        }
    }
    return flat;
}
