// The run of a variable list through the script interpreter: the script
// object of a rate's parameters, the function module of the formula
// language and TCalculator::Run.
#include "ClassCalculatorU.h"

#include "Translation.h"
#include "Util.h"

#include <QHash>

#include <typeinfo>
#include <unordered_map>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QString kRascScriptClass = QStringLiteral("TRascScript");
const QString kExtended = QStringLiteral("Extended");

bool isType(const QString &type, const QString &name) { return type.compare(name, Qt::CaseInsensitive) == 0; }

// The fixed fields by their names, Latin and Cyrillic, in upper case.
const QHash<QString, double TRascScript::*> &fieldsByName()
{
    static const QHash<QString, double TRascScript::*> map = {
        {QStringLiteral("A"), &TRascScript::FA},          {QStringLiteral("А"), &TRascScript::FA},
        {QStringLiteral("B"), &TRascScript::FB},          {QStringLiteral("В"), &TRascScript::FB},
        {QStringLiteral("C"), &TRascScript::FC},          {QStringLiteral("Ц"), &TRascScript::FC},
        {QStringLiteral("X"), &TRascScript::FX},          {QStringLiteral("Х"), &TRascScript::FX},
        {QStringLiteral("XMIN"), &TRascScript::FXmin},    {QStringLiteral("ХМИН"), &TRascScript::FXmin},
        {QStringLiteral("XMAX"), &TRascScript::FXmax},    {QStringLiteral("ХМАКС"), &TRascScript::FXmax},
        {QStringLiteral("A2"), &TRascScript::FA2},        {QStringLiteral("А2"), &TRascScript::FA2},
        {QStringLiteral("XMAX2"), &TRascScript::FXmax2},  {QStringLiteral("ХМАКС2"), &TRascScript::FXmax2},
        {QStringLiteral("R"), &TRascScript::FR},          {QStringLiteral("Р"), &TRascScript::FR},
        {QStringLiteral("BASIS"), &TRascScript::FBasis},  {QStringLiteral("Б"), &TRascScript::FBasis},
    };
    return map;
}

// The registered names of the fixed fields, as the interpreter shows them.
const char *const kFieldNames[] = {"A",    "А",     "B",     "В",      "C",  "Ц", "X",     "Х", "Xmin", "Хмин",
                                   "Xmax", "Хмакс", "A2",    "А2",     "Xmax2", "Хмакс2", "R", "Р", "Basis", "Б"};

int countArg(const TfsValue &v)
{
    return static_cast<int>(std::clamp<int64_t>(v.ToInt(), INT_MIN, INT_MAX));
}

// The part of an "Array" variable's name before "[" and its index; false
// when the text between the brackets is no integer.
bool arrayElement(const QString &name, QString &base, int64_t &index)
{
    const qsizetype open = name.indexOf(QChar('['));
    const qsizetype close = name.indexOf(QChar(']'), open + 1);
    base = name.left(open);
    bool ok = false;
    index = open < 0 || close < 0 ? 0 : name.mid(open + 1, close - open - 1).trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

// ---------------------------------------------------------------------------
// TRascScript

double *TRascScript::Field(const QString &upperName)
{
    const auto it = fieldsByName().constFind(upperName);
    return it == fieldsByName().constEnd() ? nullptr : &(this->*(*it));
}

// Names are upper-cased in full, Cyrillic letters too, as the interpreter
// passes them: a value set under 'р.хмакс' is the one a script reads as
// 'Р.Хмакс'.
double TRascScript::GetProp(const TRascScript *object, const TfsClass &cls, const QString &name)
{
    if (!object || !isType(cls.Name(), kRascScriptClass))
        return 0;
    const QString upper = fsUpperName(name);
    if (const double *f = const_cast<TRascScript *>(object)->Field(upper))
        return *f;
    return object->GetPropItem(upper);
}

void TRascScript::SetProp(TRascScript *object, const TfsClass &, double value, const QString &name)
{
    if (!object)
        return;
    const QString upper = fsUpperName(name);
    if (double *f = object->Field(upper))
        *f = value;
    else
        object->SetPropItem(upper, value);
}

void TRascScript::SetProp(TfsScript &script, TRascScript *object, double value, const QString &name,
                          const TfsClass &cls)
{
    if (!object)
        return;
    const QString upper = fsUpperName(name);
    if (!object->Field(upper) && !object->IsExists(upper))
        script.AddClassProperty(&cls, name, kExtended, TFunctionsQV::GetProp, TFunctionsQV::SetProp);
    SetProp(object, cls, value, name);
}

double TRascScript::GetPropItem(const QString &name) const
{
    const auto it = FProp.find(fsUpperName(name));
    return it == FProp.end() ? 0.0 : it->second.Value;
}

void TRascScript::SetPropItem(const QString &name, double value) { FProp[fsUpperName(name)] = TRascScriptProp{value}; }

bool TRascScript::IsExists(const QString &name) const { return FProp.count(fsUpperName(name)) != 0; }

// ---------------------------------------------------------------------------
// TFunctionsQV

TFunctionsQV::TFunctionsQV(TfsScript &script) : TfsRTTIModule(script)
{
    const auto call = [this](const QString &name, TfsArgs args) { return CallMethod(name, args); };
    for (const char *decl : {"function RoundF(x : Double; i : Integer) : Double",
                             "function ОКРУГЛ(x : Double; i : Integer) : Double",
                             "function ОКРУГЛВВЕРХ(x : Double; i : Integer) : Double",
                             "function ОКРУГЛВНИЗ(x : Double; i : Integer) : Double",
                             "function POWER(x : Double; i : Integer) : Double",
                             "function СТЕПЕНЬ(x : Double; i : Double) : Double"})
        script.AddMethod(QString::fromUtf8(decl), call);
    TfsClass *cls = script.AddClass(kRascScriptClass, QStringLiteral("TObject"));
    for (const char *name : kFieldNames)
        cls->AddProperty(QString::fromUtf8(name), kExtended, GetProp, SetProp);
    script.ExtendedCharset = true;
}

std::unique_ptr<TfsRTTIModule> TFunctionsQV::Create(TfsScript &script) { return std::make_unique<TFunctionsQV>(script); }

TfsValue TFunctionsQV::CallMethod(const QString &name, TfsArgs args)
{
    const QString n = fsUpperName(name);
    if (n == QLatin1String("ROUNDF") || n == QStringLiteral("ОКРУГЛ"))
        return RoundF(countArg(args[1]), args[0].ToDouble());
    if (n == QStringLiteral("ОКРУГЛВВЕРХ"))
        return RoundFUp(countArg(args[1]), args[0].ToDouble());
    if (n == QStringLiteral("ОКРУГЛВНИЗ"))
        return RoundFLow(countArg(args[1]), args[0].ToDouble());
    if (n == QLatin1String("POWER") || n == QStringLiteral("СТЕПЕНЬ"))
        return std::pow(args[0].ToDouble(), args[1].ToDouble());
    return TfsValue();
}

TfsValue TFunctionsQV::GetProp(void *object, const TfsClass &cls, const QString &name)
{
    return TRascScript::GetProp(static_cast<const TRascScript *>(object), cls, name);
}

void TFunctionsQV::SetProp(void *object, const TfsClass &cls, const TfsValue &value, const QString &name)
{
    TRascScript::SetProp(static_cast<TRascScript *>(object), cls, value.ToDouble(), name);
}

// ---------------------------------------------------------------------------
// TCalculator: the run

std::unique_ptr<TfsScript> TCalculator::FsScriptCreate()
{
    // The formula language and its functions are registered for the whole
    // process at the first script made.
    static const bool registered = [] {
        fsAddLanguage(PascalScriptQVName, fsPascalScriptQV());
        AddModule(TFunctionsQV::Create);
        return true;
    }();
    Q_UNUSED(registered);
    auto script = std::make_unique<TfsScript>(&fsGlobalUnit());
    script->ExtendedCharset = true;
    script->SyntaxType = PascalScriptQVName;
    return script;
}

namespace {
void dropPreparedRuns();
}

void TCalculator::AddModule(TfsModuleClass module)
{
    fsAddModuleClass(module);
    fsRebuildGlobalUnit();
    dropPreparedRuns();
}

void TCalculator::RemoveModule(TfsModuleClass module)
{
    fsRemoveModuleClass(module);
    fsRebuildGlobalUnit();
    dropPreparedRuns();
}

double TCalculator::GetProp(const TRascScript *object, const TfsClass &cls, const QString &name)
{
    return TRascScript::GetProp(object, cls, name);
}

void TCalculator::SetProp(TfsScript &script, TRascScript *object, double value, const QString &name,
                          const TfsClass &cls)
{
    TRascScript::SetProp(script, object, value, name, cls);
}

namespace {

// One variable of a list, as a run sees it.
struct TRunItem {
    IVarItem *Var = nullptr;
    const std::type_info *Kind = nullptr; // the variable's class: whether it is a nested list
    QString Type, Name, Script;
};

bool runSameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

void readItems(ICollCalculator *list, std::vector<TRunItem> &items)
{
    const int count = list->GetCount();
    items.resize(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        TRunItem &it = items[static_cast<size_t>(i)];
        it.Var = list->GetItemVar(i);
        if (!it.Var) {
            it = TRunItem();
            continue;
        }
        it.Kind = &typeid(*it.Var);
        it.Type = it.Var->GetVarType();
        it.Name = it.Var->GetVarName();
        it.Script = it.Var->GetScript();
    }
}

uint64_t hashItems(const std::vector<TRunItem> &items)
{
    uint64_t h = items.size() * 0x9E3779B97F4A7C15ull;
    const auto mix = [&h](uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    };
    for (const TRunItem &it : items) {
        mix(reinterpret_cast<uintptr_t>(it.Kind));
        mix(qHash(it.Type));
        mix(qHash(it.Name));
        mix(qHash(it.Script));
    }
    return h;
}

// Where the object keeps the value of a property it has (a fixed field or
// an extra value), by the property's upper-cased name.
double *valueOf(TRascScript &o, const QString &upper)
{
    const auto f = fieldsByName().constFind(upper);
    return f != fieldsByName().constEnd() ? &(o.*(*f)) : &o.FProp.at(upper).Value;
}

// A fresh script object, its extra values kept as zeros: reading one gives
// 0 as reading an absent one does.
void resetObject(TRascScript &o)
{
    o.FA = o.FB = o.FR = o.FC = o.FXmax2 = o.FX = o.FXmax = o.FBasis = o.FXmin = o.FA2 = 0;
    for (auto &entry : o.FProp)
        entry.second.Value = 0;
}

// The program of a variable list, ready to run: its script with the
// variables and script objects registered and the program text set. Made
// by the first run of a list and kept for the runs of lists of the same
// variables and scripts, which only put their values in; the script
// itself keeps its parsed program while nothing it depends on changes.
class TPreparedRun {
public:
    explicit TPreparedRun(uint64_t unitStamp) : UnitStamp(unitStamp) {}

    // Registers the variables with a new script (running nested lists on
    // the way). False with the message when a type names no class.
    bool Build(const std::vector<TRunItem> &items, QString &error, QString &ErrorPos);
    bool Matches(const std::vector<TRunItem> &items) const;
    // The values of the list's variables, as Build registered them.
    void Load(const std::vector<TRunItem> &items);
    // Runs the program and writes the results back in list order.
    bool Execute(ICollCalculator *list, const std::vector<TRunItem> &items, QString &error, QString &ErrorPos);

    const uint64_t UnitStamp; // the global unit's, when the classes were found
    bool Nested = false;      // a variable is itself a list: run afresh each time
    bool Busy = false;        // running: a run started from inside it makes its own
    uint64_t LastUse = 0;

private:
    struct TKey {
        const std::type_info *Kind;
        QString Type, Name, Script;
    };
    enum class TBind : uint8_t { None, Number, Text, ArrayItem, Property };
    struct TBinding {
        TBind Kind = TBind::None;
        int Slot = -1;          // the script variable (Number, Text, ArrayItem)
        int64_t Index = 0;      // ArrayItem
        int ObjectSlot = -1;    // Property: the object is registered at this variable
        TRascScript *Object = nullptr;
        const TfsClass *Class = nullptr;
        QString Upper;          // the property's name
        double *Target = nullptr; // where the variable's value goes and comes from
        bool Readable = false;  // the class is TRascScript: others read as 0
    };
    struct TArray {
        int Slot = -1;
        int64_t Lo = 0, Hi = -1;
        std::vector<std::pair<int64_t, size_t>> Items; // index, list position
    };

    TRascScript *Object(const QString &name, const TfsClass &cls, int &slot);
    double Value(const TBinding &b) const;

    std::vector<TKey> FKey;
    std::unique_ptr<TfsScript> FScript;
    std::map<QString, std::unique_ptr<TRascScript>> FObjects; // by upper-cased name
    std::vector<TBinding> FBindings;
    std::vector<TArray> FArrays;
};

TRascScript *TPreparedRun::Object(const QString &name, const TfsClass &cls, int &slot)
{
    std::unique_ptr<TRascScript> &obj = FObjects[fsUpperName(name)];
    slot = -1;
    if (!obj) {
        obj = std::make_unique<TRascScript>();
        slot = FScript->AddObject(name, obj.get(), &cls);
    }
    return obj.get();
}

// The program of a run: the scripts of the list, each followed by ";",
// between these two.
const QString ProgramBegin = QStringLiteral(" begin ");
const QString ProgramEnd = QStringLiteral(" end. ");

bool TPreparedRun::Build(const std::vector<TRunItem> &items, QString &error, QString &ErrorPos)
{
    FScript = TCalculator::FsScriptCreate();
    QString program;
    std::map<QString, TArray> arrays;
    FBindings.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const TRunItem &it = items[i];
        FKey.push_back({it.Kind, it.Type, it.Name, it.Script});
        IVarItem *v = it.Var;
        if (!v)
            continue;
        TBinding &b = FBindings[i];
        if (isType(it.Type, QStringLiteral("Array"))) {
            QString base;
            if (arrayElement(it.Name, base, b.Index)) {
                TArray &a = arrays[fsUpperName(base)];
                a.Lo = a.Items.empty() ? b.Index : std::min(a.Lo, b.Index);
                a.Hi = a.Items.empty() ? b.Index : std::max(a.Hi, b.Index);
                a.Items.emplace_back(b.Index, i);
                b.Kind = TBind::ArrayItem;
            }
        } else if (isType(it.Type, kExtended)) {
            b.Kind = TBind::Number;
            b.Slot = FScript->AddVariable(it.Name, kExtended, TfsValue(v->GetValue()));
        } else if (isType(it.Type, QStringLiteral("String"))) {
            b.Kind = TBind::Text;
            b.Slot = FScript->AddVariable(it.Name, QStringLiteral("String"), TfsValue(it.Script));
        } else {
            const TfsClass *cls = FScript->FindClass(it.Type);
            if (!cls) {
                error += QChar('\n') + Tr(QStringLiteral("не определен тип: ")) + it.Type;
                return false;
            }
            const qsizetype dot = it.Name.indexOf(QChar('.'));
            b.Kind = TBind::Property;
            b.Class = cls;
            b.Readable = isType(cls->Name(), kRascScriptClass);
            b.Object = Object(dot < 0 ? it.Name : it.Name.left(dot), *cls, b.ObjectSlot);
            if (dot >= 0) {
                const QString prop = it.Name.mid(dot + 1);
                TCalculator::SetProp(*FScript, b.Object, v->GetValue(), prop, *cls);
                b.Upper = fsUpperName(prop);
                b.Target = valueOf(*b.Object, b.Upper);
            }
        }
        if (auto *nested = dynamic_cast<ICollCalculator *>(v)) {
            Nested = true;
            error.clear();
            ErrorPos.clear();
            TCalculator::Run(nested, error, ErrorPos, FScript.get());
        }
        if (!it.Script.isEmpty())
            program += TCalculator::ChangeCommaToPointForReal(it.Script) + QChar(';');
    }
    for (auto &[upper, a] : arrays) {
        TfsValue value = TfsValue::Array(a.Lo, a.Hi);
        for (const auto &[index, pos] : a.Items)
            value.SetElement(index, TfsValue(items[pos].Var->GetValue()));
        a.Slot = FScript->AddVariable(upper, QStringLiteral("Array"), value);
        for (const auto &item : a.Items)
            FBindings[item.second].Slot = a.Slot;
        FArrays.push_back(std::move(a));
    }
    FScript->Lines = ProgramBegin + program + ProgramEnd;
    return true;
}

bool TPreparedRun::Matches(const std::vector<TRunItem> &items) const
{
    if (items.size() != FKey.size() || Nested)
        return false;
    for (size_t i = 0; i < items.size(); ++i) {
        const TRunItem &it = items[i];
        const TKey &k = FKey[i];
        if (it.Kind != k.Kind || !runSameText(it.Type, k.Type) || !runSameText(it.Name, k.Name) ||
            !runSameText(it.Script, k.Script))
            return false;
    }
    return true;
}

void TPreparedRun::Load(const std::vector<TRunItem> &items)
{
    for (auto &entry : FObjects)
        resetObject(*entry.second);
    for (size_t i = 0; i < items.size(); ++i) {
        const TBinding &b = FBindings[i];
        switch (b.Kind) {
        case TBind::Number: FScript->SetVariableValue(b.Slot, TfsValue(items[i].Var->GetValue())); break;
        case TBind::Text: FScript->SetVariableValue(b.Slot, TfsValue(items[i].Script)); break;
        case TBind::Property:
            if (b.ObjectSlot >= 0)
                FScript->SetVariableValue(b.ObjectSlot, TfsValue::Object(b.Object, b.Class));
            if (b.Target)
                *b.Target = items[i].Var->GetValue();
            break;
        default: break;
        }
    }
    for (const TArray &a : FArrays) {
        TfsValue value = TfsValue::Array(a.Lo, a.Hi);
        for (const auto &[index, pos] : a.Items)
            value.SetElement(index, TfsValue(items[pos].Var->GetValue()));
        FScript->SetVariableValue(a.Slot, value);
    }
}

double TPreparedRun::Value(const TBinding &b) const
{
    switch (b.Kind) {
    case TBind::Number: return FScript->VariableValue(b.Slot).ToDouble();
    case TBind::ArrayItem: return FScript->VariableValue(b.Slot).Element(b.Index).ToDouble();
    case TBind::Property:
        if (!b.Readable)
            return 0;
        return b.Target ? *b.Target : b.Object->GetPropItem(b.Upper);
    default: return 0;
    }
}

bool TPreparedRun::Execute(ICollCalculator *list, const std::vector<TRunItem> &items, QString &error,
                           QString &ErrorPos)
{
    TfsScript &script = *FScript;
    if (!script.Run() || !script.ErrorPos.isEmpty()) {
        error += QChar('\n') + script.ErrorMsg;
        ErrorPos = script.ErrorPos;
        return false;
    }
    // The results, in list order, rounded to each variable's count.
    const uint8_t listCount = list->GetDigCount();
    for (size_t i = 0; i < items.size(); ++i) {
        const TBinding &b = FBindings[i];
        if (b.Kind == TBind::None || b.Kind == TBind::Text) // a text: its script is its value
            continue;
        IVarItem *v = items[i].Var;
        uint8_t digits = v->GetDigCount();
        if (digits == DigCountOfList)
            digits = listCount;
        const double value = Value(b);
        v->SetValue(digits == DigCountNotSet ? value : RoundF(digits, value));
    }
    return true;
}

// The prepared runs of the lists run lately, by their variables and
// scripts. An estimate runs the same few lists of its rates over and over.
class TRunCache {
public:
    static constexpr size_t Capacity = 256;

    std::shared_ptr<TPreparedRun> Find(uint64_t hash, const std::vector<TRunItem> &items, uint64_t unitStamp)
    {
        const auto it = FRuns.find(hash);
        if (it == FRuns.end())
            return nullptr;
        const std::shared_ptr<TPreparedRun> run = it->second;
        if (run->UnitStamp != unitStamp) { // the classes it found are gone
            FRuns.erase(it);
            return nullptr;
        }
        if (run->Busy || !run->Matches(items))
            return nullptr;
        run->LastUse = ++FClock;
        return run;
    }
    void Keep(uint64_t hash, std::shared_ptr<TPreparedRun> run)
    {
        if (FRuns.size() >= Capacity && !FRuns.count(hash)) {
            auto oldest = FRuns.begin();
            for (auto it = FRuns.begin(); it != FRuns.end(); ++it)
                if (it->second->LastUse < oldest->second->LastUse)
                    oldest = it;
            FRuns.erase(oldest);
        }
        run->LastUse = ++FClock;
        FRuns[hash] = std::move(run);
    }
    void Clear()
    {
        FRuns.clear();
        FLastHash.clear();
    }

    // The hash of the variables a list had when it last ran: a list run
    // again unchanged is found without hashing its texts.
    const uint64_t *LastHash(const ICollCalculator *list) const
    {
        const auto it = FLastHash.find(list);
        return it == FLastHash.end() ? nullptr : &it->second;
    }
    void SetLastHash(const ICollCalculator *list, uint64_t hash)
    {
        if (FLastHash.size() >= 64 * Capacity)
            FLastHash.clear();
        FLastHash[list] = hash;
    }

private:
    // Shared with the run that uses one, so that dropping the runs from
    // inside a run (a module changed by a function) frees nothing in use.
    std::unordered_map<uint64_t, std::shared_ptr<TPreparedRun>> FRuns;
    std::unordered_map<const ICollCalculator *, uint64_t> FLastHash;
    uint64_t FClock = 0;
};

// Runs happen on one thread; a thread of its own gets a cache of its own.
TRunCache &runCache()
{
    thread_local TRunCache cache;
    return cache;
}

void dropPreparedRuns() { runCache().Clear(); }

} // namespace

int TCalculator::ErrorOffsetInScript(ICollCalculator *list, const QString &name, const QString &ErrorPos)
{
    bool lineRead = false, columnRead = false;
    const int line = ErrorPos.section(QChar(':'), 0, 0).toInt(&lineRead);
    const int column = ErrorPos.section(QChar(':'), 1, 1).toInt(&columnRead);
    if (!list || !lineRead || !columnRead || line < 1 || column < 1)
        return -1;
    // The program text as Build writes it, and where the script lies in it.
    QString program = ProgramBegin;
    qsizetype start = -1, length = 0;
    for (int i = 0; i < list->GetCount(); ++i) {
        const IVarItem *v = list->GetItemVar(i);
        if (!v || v->GetScript().isEmpty())
            continue;
        const QString script = ChangeCommaToPointForReal(v->GetScript());
        if (start < 0 && IsSameVarName(v->GetVarName(), name)) {
            start = program.size();
            length = script.size();
        }
        program += script + QChar(';');
    }
    if (start < 0)
        return -1;
    qsizetype pos = 0;
    for (int l = 1; l < line; ++l) {
        pos = program.indexOf(QChar('\n'), pos);
        if (pos < 0)
            return -1;
        ++pos;
    }
    pos += column - 1;
    return pos >= start && pos <= start + length ? int(pos - start) : -1;
}

bool TCalculator::Run(ICollCalculator *list, QString &error, QString &ErrorPos, TfsScript *FsScriptPar)
{
    Q_UNUSED(FsScriptPar)
    error.clear();
    ErrorPos.clear();
    if (!list)
        return true;
    try {
        std::vector<TRunItem> items;
        readItems(list, items);
        const uint64_t unit = fsGlobalUnit().Stamp();
        TRunCache &cache = runCache();
        std::shared_ptr<TPreparedRun> run;
        if (const uint64_t *last = cache.LastHash(list))
            run = cache.Find(*last, items, unit);
        uint64_t hash = 0;
        if (!run) {
            hash = hashItems(items);
            run = cache.Find(hash, items, unit);
            if (run)
                cache.SetLastHash(list, hash);
        }
        if (run) {
            run->Load(items);
        } else {
            run = std::make_shared<TPreparedRun>(unit);
            if (!run->Build(items, error, ErrorPos))
                return false;
            if (!run->Nested) {
                cache.Keep(hash, run);
                cache.SetLastHash(list, hash);
            }
        }
        struct TBusy {
            TPreparedRun &Run;
            explicit TBusy(TPreparedRun &run) : Run(run) { Run.Busy = true; }
            ~TBusy() { Run.Busy = false; }
        } busy(*run);
        return run->Execute(list, items, error, ErrorPos);
    } catch (const std::exception &e) {
        error += QChar('\n') + QString::fromStdString(e.what());
        return false;
    }
}
