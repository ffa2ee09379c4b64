// The run of a variable list through the script interpreter: the script
// object of a rate's parameters, the function module of the formula
// language and TCalculator::Run.
#include "ClassCalculatorU.h"

#include "Translation.h"
#include "Util.h"

#include <QHash>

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

void TCalculator::AddModule(TfsModuleClass module)
{
    fsAddModuleClass(module);
    fsRebuildGlobalUnit();
}

void TCalculator::RemoveModule(TfsModuleClass module)
{
    fsRemoveModuleClass(module);
    fsRebuildGlobalUnit();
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

// The script objects of one run, by upper-cased name.
struct RunObjects {
    std::map<QString, std::unique_ptr<TRascScript>> ByName;

    TRascScript *Get(TfsScript &script, const QString &name, const TfsClass &cls)
    {
        std::unique_ptr<TRascScript> &obj = ByName[fsUpperName(name)];
        if (!obj) {
            obj = std::make_unique<TRascScript>();
            script.AddObject(name, obj.get(), &cls);
        }
        return obj.get();
    }
    TRascScript *Find(const QString &name) const
    {
        const auto it = ByName.find(fsUpperName(name));
        return it == ByName.end() ? nullptr : it->second.get();
    }
};

// An array of the script made of the list's variables "M[i]".
struct RunArray {
    int64_t Lo = 0, Hi = -1;
    std::vector<std::pair<int64_t, double>> Items;
};

} // namespace

bool TCalculator::Run(ICollCalculator *list, QString &error, QString &ErrorPos, TfsScript *FsScriptPar)
{
    Q_UNUSED(FsScriptPar)
    error.clear();
    ErrorPos.clear();
    if (!list)
        return true;
    std::unique_ptr<TfsScript> script = FsScriptCreate();
    RunObjects objects;
    try {
        // The variables, the script objects and the program.
        QString program;
        std::map<QString, RunArray> arrays;
        const int count = list->GetCount();
        for (int i = 0; i < count; ++i) {
            IVarItem *v = list->GetItemVar(i);
            if (!v)
                continue;
            const QString type = v->GetVarType();
            const QString name = v->GetVarName();
            if (isType(type, QStringLiteral("Array"))) {
                QString base;
                int64_t index;
                if (arrayElement(name, base, index)) {
                    RunArray &a = arrays[fsUpperName(base)];
                    a.Lo = a.Items.empty() ? index : std::min(a.Lo, index);
                    a.Hi = a.Items.empty() ? index : std::max(a.Hi, index);
                    a.Items.emplace_back(index, v->GetValue());
                }
            } else if (isType(type, kExtended)) {
                script->AddVariable(name, kExtended, TfsValue(v->GetValue()));
            } else if (isType(type, QStringLiteral("String"))) {
                script->AddVariable(name, QStringLiteral("String"), TfsValue(v->GetScript()));
            } else {
                const TfsClass *cls = script->FindClass(type);
                if (!cls) {
                    error += QChar('\n') + Tr(QStringLiteral("не определен тип: ")) + type;
                    return false;
                }
                const qsizetype dot = name.indexOf(QChar('.'));
                TRascScript *obj = objects.Get(*script, dot < 0 ? name : name.left(dot), *cls);
                if (dot >= 0)
                    SetProp(*script, obj, v->GetValue(), name.mid(dot + 1), *cls);
            }
            if (auto *nested = dynamic_cast<ICollCalculator *>(v)) {
                error.clear();
                ErrorPos.clear();
                Run(nested, error, ErrorPos, script.get());
            }
            const QString text = v->GetScript();
            if (!text.isEmpty())
                program += ChangeCommaToPointForReal(text) + QChar(';');
        }
        for (const auto &[upper, a] : arrays) {
            TfsValue value = TfsValue::Array(a.Lo, a.Hi);
            for (const auto &[index, item] : a.Items)
                value.SetElement(index, TfsValue(item));
            script->AddVariable(upper, QStringLiteral("Array"), value);
        }

        script->Lines = QStringLiteral(" begin ") + program + QStringLiteral(" end. ");
        if (!script->Run() || !script->ErrorPos.isEmpty()) {
            error += QChar('\n') + script->ErrorMsg;
            ErrorPos = script->ErrorPos;
            return false;
        }

        // The results, in list order, rounded to each variable's count.
        const uint8_t listCount = list->GetDigCount();
        for (int i = 0; i < count; ++i) {
            IVarItem *v = list->GetItemVar(i);
            if (!v)
                continue;
            const QString type = v->GetVarType();
            const QString name = v->GetVarName();
            uint8_t digits = v->GetDigCount();
            if (digits == DigCountOfList)
                digits = listCount;
            double value;
            if (isType(type, QStringLiteral("String"))) {
                continue; // a text: its script is its value
            } else if (isType(type, QStringLiteral("Array"))) {
                QString base;
                int64_t index;
                if (!arrayElement(name, base, index))
                    continue;
                value = script->GetVariable(base).Element(index).ToDouble();
            } else if (isType(type, kExtended)) {
                value = script->GetVariable(name).ToDouble();
            } else {
                const qsizetype dot = name.indexOf(QChar('.'));
                const TRascScript *obj = objects.Find(dot < 0 ? name : name.left(dot));
                value = GetProp(obj, *script->FindClass(type), dot < 0 ? QString() : name.mid(dot + 1));
            }
            v->SetValue(digits == DigCountNotSet ? value : RoundF(digits, value));
        }
        return true;
    } catch (const std::exception &e) {
        error += QChar('\n') + QString::fromStdString(e.what());
        return false;
    }
}
