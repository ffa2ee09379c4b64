#pragma once
// Formula variables and variable lists of the script calculator, and the
// operations on formula texts that prepare a list for a run and show a
// formula with its values put in.
//
// The script calculator works on two protocols, IVarItem (one variable) and
// ICollCalculator (a list of them); the plain implementations are TVarItem
// and TCollCalculator, and other classes (rate lines, contract-price
// variables, cost-structure items) implement the same protocols. The
// protocols are plain abstract classes, not reference-counted; the object
// behind a protocol pointer is reached with dynamic_cast.

#include "FsScript.h"
#include "Streams.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Counts of decimals of a variable with a meaning of their own.
inline constexpr uint8_t DigCountNotSet = 254; // stored unrounded
inline constexpr uint8_t DigCountOfList = 255; // the owning list's count

// One formula variable.
class IVarItem {
public:
    virtual ~IVarItem() = default;
    // "Extended", "String", "Array" or the name of a script class
    // ("TRascScript").
    virtual QString GetVarType() const = 0;
    virtual QString GetVarName() const = 0;
    virtual void SetVarName(const QString &name) = 0;
    virtual QString GetScript() const = 0;
    virtual void SetScript(const QString &script) = 0;
    virtual double GetValue() const = 0;
    virtual void SetValue(double value) = 0;
    virtual uint8_t GetDigCount() const = 0;
    virtual void SetDigCount(uint8_t count) = 0;
};

// A list of formula variables.
class ICollCalculator {
public:
    virtual ~ICollCalculator() = default;
    // The variable at the index, none outside the list.
    virtual IVarItem *GetItemVar(int index) = 0;
    virtual int GetCount() = 0;
    virtual uint8_t GetDigCount() = 0;
    // Appends a variable that the list then owns; returns its index.
    virtual int Add(std::unique_ptr<IVarItem> item) = 0;
    virtual IVarItem *GetVarByName(const QString &name) = 0;
};

// The hook by which a rate exposes its result to scripts.
class IRascScript {
public:
    virtual ~IRascScript() = default;
    virtual double GetR() const = 0;
    virtual void SetR(double value) = 0;
};

// Names of variables are equal: Latin letters compared without regard to
// case, every other character (Cyrillic letters too) exactly.
bool IsSameVarName(QStringView a, QStringView b);

// Makes a new variable for a list (its parent); key 0 except where a list
// stores variables of several classes.
using TVarItemCreate = std::unique_ptr<IVarItem> (*)(ICollCalculator *parent, int key);

// The plain formula variable.
class TVarItem : public IVarItem {
public:
    // A variable created with an empty type takes its type from its name.
    explicit TVarItem(ICollCalculator *parent = nullptr, const QString &type = QString());

    QString GetVarType() const override { return FVarType; }
    QString GetVarName() const override { return FVarName; }
    // With the type still empty: "Array" for a name with "[", else
    // "TRascScript" for a name with ".", else "Extended".
    void SetVarName(const QString &name) override;
    QString GetScript() const override { return Fscript; }
    void SetScript(const QString &script) override { Fscript = script; }
    double GetValue() const override { return FValue; }
    void SetValue(double value) override { FValue = value; }
    // 255 gives the parent list's count (255 stays without a parent).
    uint8_t GetDigCount() const override;
    void SetDigCount(uint8_t count) override { FDigCount = count; }

    // Descriptions by language: 0 Russian, 1 Ukrainian.
    QString GetDiscript(int lang) const;
    void SetDiscript(int lang, const QString &text);
    bool IsDiscriptExistByLang(int lang) const;
    static int AltLang(int lang) { return 1 - lang; }
    // The description of the language, else of the other one, as
    // " (" + description + ")"; empty when there is none.
    QString GetDiscriptByLang(int lang) const;

    virtual void SaveToStream(TStream &stream) const;
    virtual void LoadFromStream(TStream &stream);

    ICollCalculator *Parent; // not owned; may be none

protected:
    QString FVarName;
    QString Fscript;
    double FValue = 0;
    uint8_t FDigCount = DigCountNotSet;
    QString FVarType;
    QString FDiscript[2];
};

// The default factory: a TVarItem whose parent is the list.
std::unique_ptr<IVarItem> VarItemCreateBase(ICollCalculator *parent, int key);

// The plain list of formula variables, in order.
//
// Ownership: the list owns the variables it makes itself (AddVar, reading a
// stream, the text operations) and those handed to Add; it frees them when
// it is destroyed or by ClearAll. Taking a variable out of the list (Delete,
// Remove, Clear, reading a stream) does not free it: it stays valid as long
// as the list lives. AddRef shows a variable that belongs to another list;
// this list never frees such a variable.
class TCollCalculator : public ICollCalculator {
public:
    explicit TCollCalculator(const QString &ResultVar = QString(), TVarItemCreate factory = nullptr);
    ~TCollCalculator() override;
    TCollCalculator(const TCollCalculator &) = delete;
    TCollCalculator &operator=(const TCollCalculator &) = delete;

    IVarItem *GetItemVar(int index) override;
    int GetCount() override { return static_cast<int>(FItems.size()); }
    uint8_t GetDigCount() override { return static_cast<uint8_t>(FDigCount); }
    int Add(std::unique_ptr<IVarItem> item) override;
    // The first variable whose name equals the trimmed name, Latin letters
    // compared without regard to case (Cyrillic ones exactly); its index goes
    // to IndxByName.
    IVarItem *GetVarByName(const QString &name) override;

    int AddRef(IVarItem *item);
    int IndexOf(const IVarItem *item) const;
    // Out of the list, not freed.
    void Delete(int index);
    bool Remove(IVarItem *item);
    void Move(int from, int to);
    void Clear();
    // Frees the variables the list owns and empties it.
    void ClearAll();

    bool VarExist(const QString &name, IVarItem *&item);
    // The named variable as an object of class T (none when it is another
    // class); true when a variable of that name exists.
    template <class T>
    bool VarExistObject(const QString &name, T *&object)
    {
        IVarItem *item = GetVarByName(name);
        object = dynamic_cast<T *>(item);
        return item != nullptr;
    }

    // Creates the variable with the factory (key 0) when no variable has the
    // name, then sets the script of the named variable.
    void AddVar(const QString &name, const QString &script);
    // The value of the result variable, 0 without one.
    double GetVsego();
    // Copies the source through its stream form.
    void AssingFrom(TCollCalculator &source);

    // Property 1: count and each variable's record; property 2: ResultVar.
    virtual void SaveToStream(TStream &stream);
    // Nothing for an empty stream; otherwise the list is emptied (nothing
    // freed) and refilled by the factory. A record cut short raises the
    // stream's error; the variables read before it stay in the list.
    virtual void LoadFromStream(TStream &stream);

    // Some variable's script uses the name as a word.
    bool FindVarInScripts(const QString &name);
    // The non-empty scripts joined by "; ".
    QString GetFormulaCalc();
    // The expression of the named variable's script (its last word between
    // ";" and "=").
    QString GetScriptWoVar(const QString &name);
    // One line per variable other than the result variable (with
    // descriptions asked), joined by ";" CR; the result variable's script
    // (with the formula asked).
    void GetDiscriptVars(bool withDescr, bool withFormula, QString &text, QString &script, int lang);
    // The printable formula of a rate's main indicator.
    QString GetFormulaObem(bool withDescr, bool withValues, int lang, bool withFormula);
    // Cuts every word that is the name (Latin letters in any case), with the
    // operator that binds it, out of the script of the scripted variable (the
    // result variable when none is named), and takes the variable out of the
    // list when a word was cut.
    void RemoveVariableFromFormula(const QString &name, QStringView delims, const QString &scriptedVar = QString());

    int FDigCount = 0;
    TVarItemCreate FVarItemCreate;
    QString ResultVar;
    int IndxByName = -1;

private:
    std::vector<IVarItem *> FItems;
    std::vector<std::unique_ptr<IVarItem>> FOwned;
};

// Word delimiters of formula texts.
inline constexpr QStringView DelimConst = u" ()*+,-/:;=";   // identifiers
inline constexpr QStringView DelimConst2 = u" *+-/:;";      // count after an old operator
inline constexpr QStringView DelimConstCalcOld = u"#$^|";   // old rounding operators

// Short description of a variable by name; empty when there is none.
using TGetDefRascVarShortName = std::function<QString(const QString &name)>;

// An extra named value of a script object.
struct TRascScriptProp {
    double Value = 0;
};

// The script object through which a script reads and writes the parameters
// of a rate: a variable 'Р.X' of a list is the property X of the object Р.
// Ten fixed fields, each under a Latin and a Cyrillic name, and any number
// of extra named values.
class TRascScript : public IRascScript {
public:
    TRascScript() = default;

    double GetR() const override { return FR; }
    void SetR(double value) override { FR = value; }
    void SetA(double value) { FA = value; }
    void SetA2(double value) { FA2 = value; }
    void SetB(double value) { FB = value; }
    void SetBasis(double value) { FBasis = value; }
    void SetC(double value) { FC = value; }
    void SetX(double value) { FX = value; }
    void SetXmax(double value) { FXmax = value; }
    void SetXmax2(double value) { FXmax2 = value; }
    void SetXmin(double value) { FXmin = value; }

    // The property of an object of the script class cls: 0 unless cls is
    // the class "TRascScript"; the field of the name, else the extra value.
    static double GetProp(const TRascScript *object, const TfsClass &cls, const QString &name);
    // The interpreter's setter: the field of the name, else the extra value.
    static void SetProp(TRascScript *object, const TfsClass &cls, double value, const QString &name);
    // As a run sets a variable's value: a name outside the fixed ones that
    // the object has no value of yet is first registered as a property of
    // cls for this script.
    static void SetProp(TfsScript &script, TRascScript *object, double value, const QString &name,
                        const TfsClass &cls);

    // Extra values by name (upper-cased), 0 when absent.
    double GetPropItem(const QString &name) const;
    void SetPropItem(const QString &name, double value);
    bool IsExists(const QString &name) const;

    double FA = 0, FB = 0, FR = 0, FC = 0, FXmax2 = 0, FX = 0, FXmax = 0, FBasis = 0, FXmin = 0, FA2 = 0;
    std::map<QString, TRascScriptProp> FProp;

private:
    // The fixed field of an upper-case name, none for other names.
    double *Field(const QString &upperName);
};

// The function module of the formula language: the rounding and power
// functions and the script class TRascScript.
class TFunctionsQV : public TfsRTTIModule {
public:
    // Registers the functions and the class on the script and switches its
    // extended character set on.
    explicit TFunctionsQV(TfsScript &script);
    // The module class, for the interpreter's list of modules.
    static std::unique_ptr<TfsRTTIModule> Create(TfsScript &script);
    // Answers a call of one of the functions (name in any case).
    TfsValue CallMethod(const QString &name, TfsArgs args);
    static TfsValue GetProp(void *object, const TfsClass &cls, const QString &name);
    static void SetProp(void *object, const TfsClass &cls, const TfsValue &value, const QString &name);
};

// The name under which the formula language is registered.
inline const QString PascalScriptQVName = QStringLiteral("PascalScriptQV");

// Class operations of the script calculator on formula texts and lists.
class TCalculator {
public:
    TCalculator() = delete;

    // A new script of the formula language with the global unit as parent
    // and the extended character set on.
    static std::unique_ptr<TfsScript> FsScriptCreate();
    // Runs the scripts of a list as one program and writes the results back
    // into its variables, rounded to their counts of decimals. False with
    // the messages (each after a line feed) in the error text and the
    // interpreter's position "line:column" in ErrorPos; never raises.
    // FsScriptPar is the script of the run that runs a nested list; a
    // nested run makes its own script all the same.
    static bool Run(ICollCalculator *list, QString &error, QString &ErrorPos, TfsScript *FsScriptPar = nullptr);
    // Where the error of a run of the list (its ErrorPos) lies in the script
    // of the named variable: the 0-based offset there, -1 when it lies
    // elsewhere or there is no position.
    static int ErrorOffsetInScript(ICollCalculator *list, const QString &name, const QString &ErrorPos);
    // Adds a function module to the interpreter's list and rebuilds the
    // global unit; RemoveModule takes it off and rebuilds the unit again,
    // so that its functions are gone with it.
    static void AddModule(TfsModuleClass module);
    static void RemoveModule(TfsModuleClass module);
    // Forward to TRascScript.
    static double GetProp(const TRascScript *object, const TfsClass &cls, const QString &name);
    static void SetProp(TfsScript &script, TRascScript *object, double value, const QString &name,
                        const TfsClass &cls);

    // Puts the result name before every statement without an assignment
    // and takes the result name from the last statement.
    static void AddResultToFormula(const QString &formula, QString &resultName, QString &text, bool &changed);
    // Prepares a list for a run: the variables the text uses are added
    // with 0, with DeleteIsEmtpy the others taken out, the result variable
    // put last (and given the text as script with ChangeResultVarScript).
    // False with the message in the error text on failure.
    static bool GetVariableList(const QString &ScriptText, TCollCalculator *list, bool ChangeResultVarScript,
                                bool DeleteIsEmtpy, QString &ChangeScriptText, QString &ResultVar, QString &error);
    // The same, statement by statement.
    static bool GetVariableList1(const QString &ScriptText, TCollCalculator *list, bool ChangeResultVarScript,
                                 bool DeleteIsEmtpy, QString &ChangeScriptText, QString &ResultVar, QString &error);
    static void MoveResultVar(TCollCalculator *list, const QString &name);
    // The script of the named variable, or only its part after "=".
    static QString GetFormula(ICollCalculator *list, const QString &resultName, bool withResultVar);
    // The text with the values of the list's variables put in (whole words
    // only; a negative value after an operator in brackets). With
    // IsValueOneZero a factor of 1 is left out with its own "*" or "/" and a
    // term of 0 with its own "+" or "-"; every other 1 and 0 stays, so that
    // the text read as a formula gives the value of the original.
    static QString GetExpression(const QString &ScriptText, const QString &resultName, bool IsValueOneZero,
                                 bool withResultVar, bool &anyValues, QString &error, ICollCalculator *list);
    // The text without the whole words that are the name, each cut with the
    // operator that binds it, trimmed.
    static QString RemoveVariableFromFormula(const QString &text, const QString &name, QStringView delims);
    static QString RemoveVariableInDollarSigns(const QString &text);
    static bool FindVarInFormula(const QString &text, const QString &name);
    // Decimal commas of numbers become points; argument commas stay.
    static QString ChangeCommaToPointForReal(const QString &script);
    // Rewrites the old rounding operators "^", "#", "$", "|" of the
    // expression evaluator into the script language (ОКРУГЛ, ОКРУГЛВНИЗ,
    // comparisons), computing what the old form computes with no extra
    // decimals for "^"; true when it did. A text that cannot be read as the
    // old form is left as it is (false).
    static bool ChangeFuncDeprRus(const QString &ScriptText, QString &text, const QString &resultName);
    static QString GetNextVarName(ICollCalculator *list, const QString &prefix);
    static QString GetVariableListForPrint(ICollCalculator *source, ICollCalculator *print,
                                           const TGetDefRascVarShortName &shortName, const QString &resultName);
};
