#pragma once
// An estimate or a project as the structure frame, the dialogs and the
// printers reach both alike. Implemented by the project (TCollSmetaDocument)
// and by every estimate (TSmetaDocument and its kinds). Not
// reference-counted: the interface does not keep its object alive.
//
// Language arguments: 0 Russian, 1 Ukrainian.

#include "UClassVidZatrat.h"

#include <QString>

#include <cstdint>
#include <initializer_list>

class TActTotal;
class TCollKoefProc;
class TCollKoefficent;
class TCollProcentRasc;
class TCollSmetaStadii;
class TPrintDoc;

inline constexpr const char *IID_ISmeta = "{68757AE6-8726-4DF6-ACF3-BD86600DB975}";

// Document kind codes (typedoc): the kind of an estimate in a project.
enum TTypeDoc : int32_t {
    tdProject = -1,     // the project's own row
    tdBase = 0,         // by price collections, form 2-П
    tdManual = 1,       // by labour, form 3-П
    tdSMR = 2,          // from the cost of construction works
    tdObserve = 3,      // inspection of buildings
    tdASUTP = 4,        // automation system
    tdExpertiza = 5,    // state expertise
    tdCategory = 6,     // consequence class
    tdAuto = 7,         // road-safety audit
};
inline constexpr int TypeDocCount = 8;

// A set of document kinds, bit n for kind n.
class TTypeDocSet {
public:
    constexpr TTypeDocSet() = default;
    constexpr TTypeDocSet(std::initializer_list<int> kinds)
    {
        for (int k : kinds)
            if (k >= 0 && k < 16)
                FBits |= uint16_t(1u << k);
    }
    constexpr bool Contains(int kind) const { return kind >= 0 && kind < 16 && (FBits >> kind) & 1u; }
    constexpr bool IsEmpty() const { return FBits == 0; }

private:
    uint16_t FBits = 0;
};

class ISmeta {
public:
    virtual ~ISmeta() = default;

    // The document's GUID: an estimate's CodeSelf, the project's Guid.
    virtual QString get_CodeSelf() = 0;
    virtual void set_Name(const QString &value) = 0;
    virtual QString get_Name() = 0;
    virtual void set_Num(const QString &value) = 0;
    virtual QString get_Num() = 0;
    virtual void set_NamePodryad(const QString &value) = 0;
    virtual QString get_NamePodryad() = 0;
    virtual void set_NameZakaz(const QString &value) = 0;
    virtual QString get_NameZakaz() = 0;
    virtual void set_DopNum(const QString &value) = 0;
    virtual QString get_DopNum() = 0;
    virtual void set_DopDate(const QString &value) = 0;
    virtual QString get_DopDate() = 0;
    virtual void set_AdresObj(const QString &value) = 0;
    virtual QString get_AdresObj() = 0;

    // The design stage by its name in either language.
    virtual void set_StadSmeta(int lang, const QString &name) = 0;
    virtual QString get_StadSmeta(int lang) = 0;
    virtual TCollSmetaStadii *get_Stadii() = 0;
    virtual void set_Prilog(const QString &value) = 0;
    virtual QString get_Prilog() = 0;
    virtual void set_NumZak(const QString &value) = 0;
    virtual QString get_NumZak() = 0;
    virtual void set_NameStrojka(const QString &value) = 0;
    virtual QString get_NameStrojka() = 0;
    // The kind of costs as text.
    virtual void set_Vidzatrat(const QString &value) = 0;
    virtual QString get_Vidzatrat() = 0;
    // The document kind code (an estimate) or the estimating method (the
    // project).
    virtual int get_TypeSmeta() = 0;

    virtual void set_ModifyProp(bool value) = 0;
    virtual bool get_ModifyProp() = 0;
    virtual void set_ModifyKoef(bool value) = 0;
    virtual bool get_ModifyKoef() = 0;
    virtual void set_ModifyDopZat(bool value) = 0;
    virtual bool get_ModifyDopZat() = 0;
    virtual void set_ModifyPrnOpt(bool value) = 0;
    virtual bool get_ModifyPrnOpt() = 0;
    virtual void set_StateDoc(int value) = 0;
    virtual int get_StateDoc() = 0;

    virtual QString get_SummaBezStadii() = 0;
    virtual QString get_SummaSMR() = 0;
    virtual void set_SummaSMR(const QString &value) = 0;
    virtual int get_StadSmetaID() = 0;
    virtual void set_StadSmetaID(int id) = 0;
    virtual TCollProcentRasc *get_Proc() = 0;
    virtual TCollKoefficent *get_Koef() = 0;
    virtual TCollKoefProc *get_KoefProc() = 0;

    virtual double get_SummaBezNds() = 0;
    virtual QString get_SummaAll() = 0;
    virtual double getSums(TVidZatrat kind) = 0;
    virtual double get_SummaAllD() = 0;
    virtual double get_SummaNDS() = 0;
    virtual double GetSummaBezNDSWithKoeffDC() = 0;
    virtual double getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet excluded) = 0;
    virtual double getSumBezNdsSmetaKind(TVidZatratSet kinds) = 0;
    virtual double getSummaIziskDopzatrati(TVidZatratSet kinds) = 0;
    virtual TActTotal *get_ActTotal() = 0;
    virtual void set_LangPrn(int value) = 0;
    virtual int get_LangPrn() = 0;

    virtual bool CanEditModifyProp() = 0;
    virtual bool CanEditModifyKoef() = 0;
    virtual bool CanEditModifyDopZat() = 0;
    virtual bool CanEditModifyPrnOpt() = 0;
    // Numbered properties 0-32 of the property grid (ListSmetaProp).
    virtual bool GetCanEditByNum(int num) = 0;
    virtual bool GetCanShowByNum(int num) = 0;
    // The name ("###" outside 0-32) and, when the property is shown, its
    // value and true; else an empty value and false.
    virtual bool GetPropByNum(int num, QString &name, QString &value) = 0;
    // Sets a property from its text; the error text, empty on success.
    virtual QString SetPropByNum(int num, const QString &value) = 0;
    virtual TPrintDoc *getCurrentPrintOpt() = 0;
    virtual bool get_IsNotNDSObject() = 0;
    virtual void set_IsNotNDSObject(bool value) = 0;
};
