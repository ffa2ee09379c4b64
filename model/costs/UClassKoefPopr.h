#pragma once
// The common base of coefficients and corrections and the one interface
// through which dialogs, lists and copy operations see either of them.
//
// The base keeps what both have: a code, names and print names in the two
// languages (0 Russian, 1 Ukrainian), a formula with its variables, an actual
// and a default value, the inclusion flag and the way the value is given. It
// computes nothing: it finds the variables of a formula and puts their values
// into its text; whoever needs the number evaluates that text.

#include "Streams.h"
#include "Util.h"
#include "UClassVidZatrat.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// How the value of an item is given; stored in one byte.
enum TKoeffTypeCalc : uint8_t {
    ktcNone = 0,
    ktcValue = 1,   // typed in
    ktcFormula = 2, // comes from the formula
};

class TKoefPopr;

// A coefficient or a correction as dialogs and lists see it. Language
// arguments are 0 (Russian) or 1 (Ukrainian). Not reference-counted: the list
// that holds the item owns it.
class IKoefPopr {
public:
    virtual ~IKoefPopr() = default;

    virtual void set_CodeI(const QString &code) = 0;
    virtual QString get_CodeI() const = 0;
    virtual void set_NameI(int lang, const QString &name) = 0;
    virtual QString get_NameI(int lang) const = 0;
    virtual void set_NamePrnI(int lang, const QString &name) = 0;
    virtual QString get_NamePrnI(int lang) const = 0;
    virtual void set_ASUTPPatrsI(int value) = 0;
    virtual int get_ASUTPPatrsI() const = 0;
    virtual void set_DefValI(double value) = 0;
    virtual double get_DefValI() const = 0;
    virtual void set_FaktI(double value) = 0;
    virtual double get_FaktI() const = 0;
    virtual void set_FormulaI(const QString &formula) = 0;
    virtual QString get_FormulaI() const = 0;
    virtual void FormulaClear() = 0;
    virtual void set_LevelI(int level) = 0;
    virtual int get_LevelI() const = 0;
    virtual void set_HardFaktI(bool on) = 0;
    virtual bool get_HardFaktI() const = 0;
    virtual void set_NumI(int num) = 0;
    virtual int get_NumI() const = 0;
    virtual void set_KindKoefI(int kind) = 0;
    virtual int get_KindKoefI() const = 0;
    virtual void set_BaseKindI(int kind) = 0;
    virtual int get_BaseKindI() const = 0;
    virtual void set_ListSbI(const QString &list) = 0;
    virtual QString get_ListSbI() const = 0;
    virtual void set_CodeParI(const QString &code) = 0;
    virtual QString get_CodeParI() const = 0;
    virtual void set_StateI(int state) = 0;
    virtual int get_StateI() const = 0;
    virtual void set_TpBaseI(int value) = 0;
    virtual int get_TpBaseI() const = 0;
    virtual void setVidzatratI(int value) = 0;
    virtual int get_VidzatratI() const = 0;
    virtual void set_CenaLevelI(int value) = 0;
    virtual int get_CenaLevelI() const = 0;
    // The setters empty the list and copy the given one when there is one.
    virtual void set_VarListI(const QStringList *list) = 0;
    virtual const QStringList &get_VarListI() const = 0;
    virtual void set_VarListNamesI(const QStringList *list) = 0;
    virtual const QStringList &get_VarListNamesI() const = 0;
    virtual bool get_IsFormulaPresentI() const = 0;
    virtual bool get_IsFolderI() const = 0;
    virtual bool get_IsCalculate() const = 0;
    virtual void set_IsCalculate(bool on) = 0;
    virtual QString GetFormulaDigits() const = 0;
    virtual bool get_flKoefIsPar() const = 0;
    virtual TKoeffTypeCalc get_TypeCalcValue() const = 0;
    virtual void set_TypeCalcValue(int value) = 0;
    virtual void set_vzK(TVidZatrat vz) = 0;
    virtual TVidZatrat get_vzK() const = 0;
    virtual void set_Sbornik(const QString &code) = 0;
    virtual QString get_Sbornik() const = 0;
    // Name and print name of the language, or of the other language when that
    // one is blank.
    virtual QString get_NameLangI(int lang) const = 0;
    virtual QString get_NamePrnLangI(int lang) const = 0;
    virtual int GetGlobalTypeCalc() const = 0;
    virtual bool CanShowFakt() const = 0;
    virtual bool CanEditName() const = 0;
    virtual QString GetClassName() const = 0;
    virtual TKoefPopr *GetObject() = 0;
    virtual void SetCanEdit(bool on) = 0;
    virtual void SaveToStream(TStream &stream) const = 0;
    virtual void LoadFromStream(TStream &stream) = 0;
    virtual void AssignFromInterface(const IKoefPopr &item) = 0;
    virtual bool IsNamePrnExistByLang(uint8_t lang) const = 0;
    virtual bool IsNameExistByLang(uint8_t lang) const = 0;
    virtual QString ToString() const = 0;
};

// Characters of formula identifiers: a first character, the following ones,
// and the delimiters that make an occurrence of a name a whole word.
bool IsFormulaVarFirstSymb(QChar c);
bool IsFormulaVarSymbol(QChar c);
bool IsFormulaDelimiter(QChar c);

// A string list stored as text: each line followed by CR LF, in
// Windows-1251 (ECodecError for a line without that form).
void TextLinesToStream(TStream &stream, const QStringList &lines);
// The lines of such a text; CR, LF and CR LF all end a line.
QStringList TextLinesFromBytes(const QByteArray &bytes);

// The name and the value of a "name=value" line (empty name without "=").
QString VarLineName(const QString &line);
QString VarLineValue(const QString &line);

class TKoefPopr : public IKoefPopr {
public:
    TKoefPopr();
    ~TKoefPopr() override = default;

    // The calculation-type code by which a rate line treats the item.
    int GetGlobalTypeCalc() const override = 0;
    virtual double get_Value() const { return FValue; }
    virtual double get_DefVal() const { return FDefVal; }
    // IsCalculate on, both variable lists empty.
    virtual void Clear();
    bool IsNamePrnExistByLang(uint8_t lang) const override;
    bool IsNameExistByLang(uint8_t lang) const override;
    // The actual value differs from the default value.
    bool CanShowFakt() const override { return get_Value() != get_DefVal(); }

    bool GetIsFormulaPresent() const;
    // The formula after its first "=" (of the trimmed text) when it has one.
    QString GetFormulaDisplay() const;
    QString GetFormulaDigits() const override;
    // The actual value still equals the default value.
    bool GetAnalogParent() const { return get_Value() == get_DefVal(); }

    // Follows the item of the parent list: a value still at its default
    // takes the parent's value (the formula becomes that value as text);
    // the default value, names and print names always follow. True when the
    // value changed.
    bool FollowParent(const TKoefPopr &parent);

    // Writes the value ("#0.#####") as the value of the first variable line;
    // false, and nothing written, when there is none.
    bool SetValueInFristParam(double value);

    // The identifiers of a formula in order of appearance (duplicates kept);
    // the list is emptied first.
    static void GetVarListFromFormula(const QString &formula, QStringList *list);
    // The formula with every whole-word occurrence of each name of the
    // "name=value" lines replaced by its value, lines in list order.
    static void SetVarValues(const QString &formula, const QStringList &vars, QString &result);
    static QString SetVarValues(const QString &formula, const QStringList &vars);

    // Type tests of any polymorphic object: true and the object as an item
    // of the out-parameter's class (this class or a descendant) when it is
    // one; false and nothing otherwise.
    template <class T, class Item>
    static bool GetThisObject(T *object, Item *&item)
    {
        item = ObjectAs<Item>(object);
        return item != nullptr;
    }
    template <class T>
    static TKoefPopr *GetThisObjectEx(T *object)
    {
        return ObjectAs<TKoefPopr>(object);
    }

    // IKoefPopr operations that coefficients and corrections answer alike.
    QString get_CodeI() const override { return Code; }
    void set_NameI(int lang, const QString &name) override;
    QString get_NameI(int lang) const override;
    void set_NamePrnI(int lang, const QString &name) override;
    QString get_NamePrnI(int lang) const override;
    void set_FaktI(double value) override { FValue = value; }
    double get_FaktI() const override { return get_Value(); }
    QString get_FormulaI() const override { return Formula; }
    void FormulaClear() override { Formula.clear(); }
    void set_VarListI(const QStringList *list) override;
    const QStringList &get_VarListI() const override { return VarList; }
    void set_VarListNamesI(const QStringList *list) override;
    const QStringList &get_VarListNamesI() const override { return VarListNames; }
    bool get_IsFormulaPresentI() const override { return GetIsFormulaPresent(); }
    bool get_IsCalculate() const override { return IsCalculate; }
    void set_IsCalculate(bool on) override { IsCalculate = on; }
    TKoeffTypeCalc get_TypeCalcValue() const override { return TypeCalcValue; }
    QString get_NameLangI(int lang) const override;
    QString get_NamePrnLangI(int lang) const override;
    TKoefPopr *GetObject() override { return this; }
    // Nothing in the model keeps these for either kind of item.
    int get_TpBaseI() const override { return 0; }
    int get_VidzatratI() const override { return 0; }
    int get_CenaLevelI() const override { return 0; }
    void set_TpBaseI(int) override {}
    void setVidzatratI(int) override {}
    void set_CenaLevelI(int) override {}
    void set_ASUTPPatrsI(int) override {}
    int get_ASUTPPatrsI() const override { return 0; }
    void SetCanEdit(bool) override {}

    double FValue = 0;
    double FDefVal = 0;
    QString Code;
    QString Name[2];
    QString PrnName[2];
    QString Formula;
    QStringList VarList;      // name=current value
    QStringList VarListNames; // name=description
    bool IsCalculate = true;
    TKoeffTypeCalc TypeCalcValue = ktcValue;

protected:
    template <class Item, class T>
    static Item *ObjectAs(T *object)
    {
        return object ? dynamic_cast<Item *>(object) : nullptr;
    }
    // What both kinds take from an item seen through the interface: code,
    // names, print names, formula, default value, value, inclusion, the way
    // the value is given and both variable lists.
    void AssignBaseFromInterface(const IKoefPopr &item);
    // The lines shared by the diagnostic texts of both kinds, from "Поля
    // предка TKoefPopr:" to the line of TypeCalcValue.
    void AppendBaseDump(QStringList &lines) const;
    // The typed-in or formula kind that an item read without that property
    // takes from its formula.
    TKoeffTypeCalc TypeCalcFromFormula() const { return GetIsFormulaPresent() ? ktcFormula : ktcValue; }
    // The name (print name) of the language, else of the other one.
    static QString LangWithFallback(const QString (&texts)[2], int lang);
};

// Marks an item as taken over from the parent list: the variable name under
// which the parent shows it (`parentName`), or, when the parent had itself
// inherited it, the parent's own mark.
template <class Item>
void MarkInherited(Item &item, const Item &source, const QString &parentName)
{
    item.flKoefIsPar = true;
    if (source.flKoefIsPar) {
        item.KoefIsParType = 2;
        item.KoefIsParNum = source.KoefIsParNum;
    } else {
        item.KoefIsParType = 1;
        item.KoefIsParNum = parentName;
    }
}

