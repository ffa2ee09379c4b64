#pragma once
// The interpreter of the program's formula script language: a Pascal-like
// language whose assignment sign is "=", whose variables need not be
// declared and whose identifiers may be Cyrillic.
//
// A program text is tokenised, parsed once into a compact tree and then
// evaluated by walking the tree. The tree is kept: a script run again with
// the same text and the same registrations (its own and its parents'; the
// values of variables may change) runs it without parsing again. A script
// sees only what is registered with it or with its parent (in practice the
// process-wide global unit, filled by the function modules): variables,
// named objects, functions and classes whose properties are read and
// written through callbacks. There is no way
// to reach files or the system: a USES clause and the address operator are
// refused, and every run ends with an error after a limited number of steps
// so that an endless loop cannot freeze the program.
//
// Errors of a run come back as a message and a position "line:column" (both
// from 1) in the program text; Run itself never raises.

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

class TfsClass;
class TfsScript;
struct TfsArrayData;

// A name in upper case, as the interpreter compares identifiers (and passes
// property names to their callbacks).
QString fsUpperName(const QString &name);

// Kinds of script values.
enum class TfsType : uint8_t { Null, Bool, Int, Double, String, Object, Array, Set };

// A failure of a script operation (a conversion, a call, a property
// callback). A callback may raise it, or any std::exception, to fail the run
// with its text; the script can catch it with TRY ... EXCEPT.
class EfsError : public std::runtime_error {
public:
    explicit EfsError(const QString &message);
    QString Message() const { return QString::fromStdString(what()); }
};

// One value of a script: a number, a text, a Boolean, an object reference
// (the object is owned elsewhere), an array (copied on write) or a set.
class TfsValue {
public:
    TfsValue() = default;
    TfsValue(double v) : FType(TfsType::Double), FDouble(v) {}
    TfsValue(int v) : FType(TfsType::Int), FInt(v) {}
    TfsValue(int64_t v) : FType(TfsType::Int), FInt(v) {}
    TfsValue(bool v) : FType(TfsType::Bool), FBool(v) {}
    TfsValue(const QString &v) : FType(TfsType::String), FStr(v) {}
    static TfsValue Object(void *instance, const TfsClass *cls);
    // An array of hi - lo + 1 null elements indexed lo..hi (EfsError when
    // the size is unreasonable).
    static TfsValue Array(int64_t lo, int64_t hi);

    TfsType Type() const { return FType; }
    bool IsNull() const { return FType == TfsType::Null; }
    bool IsNumber() const { return FType == TfsType::Int || FType == TfsType::Double; }

    // Conversions; EfsError when the value has no such form. Null is 0, "",
    // false; a Boolean is 1 or 0 as a number; a text is read as a number
    // with "." or "," as the decimal separator.
    double ToDouble() const;
    // Numbers are rounded to the nearest integer, halves to even.
    int64_t ToInt() const;
    bool ToBool() const;
    QString ToString() const;

    void *Instance() const { return FType == TfsType::Object ? FObj : nullptr; }
    const TfsClass *Class() const { return FType == TfsType::Object ? FClass : nullptr; }

    // Arrays: bounds and elements (EfsError outside the bounds).
    int64_t Low() const;
    int64_t High() const;
    const TfsValue &Element(int64_t index) const;
    void SetElement(int64_t index, const TfsValue &value);
    // The element for writing; the array data is made this value's own first.
    TfsValue &ElementRef(int64_t index);

    // The interpreter's access to array and set data.
    const std::shared_ptr<TfsArrayData> &Data() const { return FArr; }
    static TfsValue FromData(TfsType type, std::shared_ptr<TfsArrayData> data);

private:
    TfsType FType = TfsType::Null;
    union {
        bool FBool;
        int64_t FInt = 0;
        double FDouble;
        void *FObj;
    };
    const TfsClass *FClass = nullptr;
    QString FStr;
    std::shared_ptr<TfsArrayData> FArr; // elements of an array, ranges of a set
};

// Arguments of a registered function, converted to its declared types.
using TfsArgs = std::span<const TfsValue>;
// Handles a call of a registered function; gets the name as declared.
using TfsCallMethod = std::function<TfsValue(const QString &methodName, TfsArgs args)>;
// Reads and writes a property of an object; gets the property's name in
// upper case.
using TfsGetProp = std::function<TfsValue(void *instance, const TfsClass &cls, const QString &propName)>;
using TfsSetProp = std::function<void(void *instance, const TfsClass &cls, const TfsValue &value, const QString &propName)>;

struct TfsProperty {
    QString Name;     // as registered
    QString UpperName;
    QString TypeName; // the value is converted to it before the setter
    TfsGetProp Get;
    TfsSetProp Set;
};

// A script class: a name, a parent class and properties.
class TfsClass {
public:
    TfsClass(const QString &name, const TfsClass *parent);
    TfsClass(const TfsClass &) = delete;
    TfsClass &operator=(const TfsClass &) = delete;

    const QString &Name() const { return FName; }
    const TfsClass *Parent() const { return FParent; }
    // Registers (or replaces) a property.
    void AddProperty(const QString &name, const QString &typeName, TfsGetProp getter, TfsSetProp setter);
    // The class's own property of that name (any case), none when absent.
    const TfsProperty *OwnProperty(const QString &name) const;
    // This class or one of its ancestors is cls.
    bool InheritsFrom(const TfsClass *cls) const;

private:
    QString FName;
    const TfsClass *FParent;
    std::vector<std::unique_ptr<TfsProperty>> FProps;
    QHash<QString, TfsProperty *> FByName;
};

// What the interpreter takes from a language description: the texts of the
// syntax errors, by code (index 0 is code 1).
struct TfsLanguage {
    static constexpr int ErrorCount = 20;
    QString Errors[ErrorCount];
};

// The description of the formula script language, with its error texts.
const TfsLanguage &fsPascalScriptQV();
// Languages a script can name in SyntaxType; registered at start-up.
void fsAddLanguage(const QString &name, const TfsLanguage &language);
void fsRemoveLanguage(const QString &name);
const TfsLanguage *fsFindLanguage(const QString &name);

// A function module: made for a script (the global unit), it registers its
// functions and classes on it in its constructor and answers their calls.
class TfsRTTIModule {
public:
    explicit TfsRTTIModule(TfsScript &script) : Script(script) {}
    virtual ~TfsRTTIModule() = default;

protected:
    TfsScript &Script;
};
// A module "class": makes the module for a script.
using TfsModuleClass = std::unique_ptr<TfsRTTIModule> (*)(TfsScript &script);

namespace fs_detail {
struct TProgram;
}

class TfsScript {
public:
    // Steps of a run before it is ended (statements and loop rounds).
    static constexpr int64_t DefaultStepLimit = 5'000'000;

    explicit TfsScript(TfsScript *parent = nullptr);
    ~TfsScript();
    TfsScript(const TfsScript &) = delete;
    TfsScript &operator=(const TfsScript &) = delete;

    TfsScript *Parent() const { return FParent; }
    void SetParent(TfsScript *parent);

    // The name of a registered language.
    QString SyntaxType;
    // Letters outside ASCII (Cyrillic) may make identifiers.
    bool ExtendedCharset = false;
    // The program text.
    QString Lines;
    int64_t StepLimit = DefaultStepLimit;

    // A variable of a type ("Extended", "Integer", "String", "Variant",
    // "Array", a class name, ...) with its initial value; an existing
    // variable of that name gets the new type and value. Returns the
    // variable's index for SetVariableValue and VariableValue.
    int AddVariable(const QString &name, const QString &typeName, const TfsValue &value);
    // A new initial value of an added variable (or object), its type kept:
    // the parsed program stays usable.
    void SetVariableValue(int index, const TfsValue &value);
    // An object the script reaches by name; the caller owns it. Returns its
    // index as a variable.
    int AddObject(const QString &name, void *instance, const TfsClass *cls);
    // A class with its parent class (found here or in the parents; none for
    // a root class); an existing class of that name is returned as it is.
    TfsClass *AddClass(const QString &name, const QString &parentName);
    // The class of that name here or in the parents; none when unknown.
    TfsClass *FindClass(const QString &name) const;
    // A function by its declaration, such as
    // "function RoundF(x : Double; i : Integer) : Double"; EfsError when the
    // declaration cannot be read.
    void AddMethod(const QString &declaration, TfsCallMethod handler);
    // A property of a class registered for this script (and its children)
    // only, not for the class itself.
    void AddClassProperty(const TfsClass *cls, const QString &name, const QString &typeName, TfsGetProp getter,
                          TfsSetProp setter);
    // The property of an object of class cls: the class's own, then this
    // script's, then the parents', then the same for the ancestor classes.
    const TfsProperty *FindProperty(const TfsClass *cls, const QString &name) const;
    // Takes a module made for this script; it lives until Clear.
    void AddModule(std::unique_ptr<TfsRTTIModule> module);
    // Removes everything registered and the program.
    void Clear();
    // Changes whenever something is registered with this script or one of
    // its parents (values of variables aside), so that what was found in
    // them before is known to be out of date.
    uint64_t Stamp() const;

    // Parses the program (unless it was parsed from the same text and
    // registrations before) and runs it. False with ErrorMsg and ErrorPos
    // set when the program cannot be parsed or fails while running.
    bool Run();
    QString ErrorMsg;
    QString ErrorPos; // "line:column", empty without a position

    // A variable of the script after a run (declared or assigned by the
    // program, or added); Null when there is none.
    bool VariableExists(const QString &name) const;
    TfsValue GetVariable(const QString &name) const;
    // The same for an added variable by its index.
    const TfsValue &VariableValue(int index) const;

    // Implementation details shared with the parser and the evaluator.
    struct TMethod {
        QString Name;
        QString UpperName;
        std::vector<QString> ParamTypes; // declared type of each parameter
        std::vector<uint8_t> ParamKinds; // the kinds the arguments are converted to
        QString ResultType;              // empty for a procedure
        uint8_t ResultKind = 0;
        TfsCallMethod Handler;
    };
    struct TGlobal {
        QString Name;
        QString TypeName;
        TfsValue Value;
        void *Instance = nullptr; // named objects
        const TfsClass *Class = nullptr;
    };
    const TMethod *FindMethod(const QString &upperName) const;
    const TGlobal *FindGlobal(const QString &upperName) const;
    TfsClass *FindClassUpper(const QString &upperName) const;

private:
    TfsScript *FParent;
    std::vector<std::unique_ptr<TfsClass>> FClasses;
    QHash<QString, TfsClass *> FClassByName;
    std::vector<std::unique_ptr<TMethod>> FMethods;
    QHash<QString, TMethod *> FMethodByName;
    std::vector<TGlobal> FGlobals;
    QHash<QString, int> FGlobalByName;
    struct TClassProps {
        std::vector<std::unique_ptr<TfsProperty>> Props;
        QHash<QString, TfsProperty *> ByName;
    };
    QHash<const TfsClass *, std::shared_ptr<TClassProps>> FClassProps;
    std::vector<std::unique_ptr<TfsRTTIModule>> FModules;
    // The last program parsed; its values are the last run's while
    // FProgramCurrent (no variable added since).
    std::unique_ptr<fs_detail::TProgram> FProgram;
    bool FProgramCurrent = false;
    // Drawn anew whenever something a parse depends on is registered here.
    uint64_t FGeneration;

    void Changed();
    bool Reusable(const fs_detail::TProgram &program, uint64_t stamp) const;
    void Prepare(fs_detail::TProgram &program, bool reuse);
};

// Programs parsed in this process so far (a script run again unchanged adds
// none).
uint64_t fsParseCount();

// The process-wide global unit: the parent of the calculator's scripts,
// holding what the function modules register.
TfsScript &fsGlobalUnit();
// The process-wide list of module classes; the global unit is rebuilt from
// it (cleared, then every module made for it in list order).
void fsAddModuleClass(TfsModuleClass module);
void fsRemoveModuleClass(TfsModuleClass module);
void fsRebuildGlobalUnit();
