#pragma once
// Corrections of rates and their lists.
//
// A correction ("поправка") is a number that the normative base attaches to
// ranges of rates; its kind of calculation (TypeCalc) decides where its value
// enters the price of a rate. Normative corrections live in POPR (the record
// enciphered with RCBF, keyed by the correction's code) with their rate
// ranges in POPRLINK. A correction list keeps its corrections in the order
// given; a correction's position gives it its label ("П" and the number) in
// every printed calculation.

#include "UClassKoefPopr.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TIBSQL;
class TMemoryStream;

class TPopravka : public TKoefPopr {
public:
    // Values 0, kind 0, TypeCalcValue ktcNone, included.
    TPopravka();

    // Resets the item as a new one (but with TypeCalcValue ktcValue); keeps
    // CountUse and the take-over fields.
    void Clear() override;
    // Copies the stored record only (not the ranges, not the take-over fields).
    void AssignFrom(const TPopravka &source);
    void AssignFromInterface(const IKoefPopr &item) override;

    // The stored record (a tagged property stream).
    void SaveToStream(TStream &stream) const override;
    // Reads the stored record over the current fields.
    void LoadFromStream(TStream &stream) override;
    // The ranges and the record, as normative archives carry them.
    void SaveToArchive(TStream &stream) const;
    void LoadFromArchive(TStream &stream);
    // The enciphered record of POPR.PR (Code set by the caller first).
    void LoadFromStreamBase(TMemoryStream &stream);
    // Loads the normative correction `code` with its ranges; a code without
    // ranges loads nothing.
    void LoadFromStreamBase(TIBSQL &query, const QString &code);
    // Writes the record and enciphers it in place with the code as key.
    void SaveToStreamBase(TMemoryStream &stream) const;

    template <class T>
    static TPopravka *GetThisObjectEx(T *object)
    {
        return ObjectAs<TPopravka>(object);
    }

    int GetGlobalTypeCalc() const override;
    QString GetClassName() const override { return QStringLiteral("TPopravka"); }
    QString ToString() const override;

    // IKoefPopr as a correction answers it.
    void set_CodeI(const QString &) override {}
    void set_DefValI(double value) override { FDefVal = value; }
    double get_DefValI() const override { return get_DefVal(); }
    void set_FormulaI(const QString &formula) override { Formula = formula; }
    void set_LevelI(int) override {}
    int get_LevelI() const override { return -1; }
    void set_HardFaktI(bool on) override { TypeCalc = on ? 4 : 0; }
    bool get_HardFaktI() const override { return TypeCalc == 4; }
    void set_NumI(int) override {}
    int get_NumI() const override { return 0; }
    void set_KindKoefI(int) override {}
    int get_KindKoefI() const override { return TypeCalc == 4 ? 1 : 0; }
    void set_BaseKindI(int) override {}
    int get_BaseKindI() const override { return 0; }
    void set_ListSbI(const QString &) override {}
    QString get_ListSbI() const override { return {}; }
    void set_CodeParI(const QString &) override {}
    QString get_CodeParI() const override { return {}; }
    void set_StateI(int) override {}
    int get_StateI() const override { return 0; }
    bool get_IsFolderI() const override { return false; }
    bool get_flKoefIsPar() const override { return flKoefIsPar; }
    // 1 and 2 are stored; any other value stores ktcNone.
    void set_TypeCalcValue(int value) override;
    void set_vzK(TVidZatrat) override {}
    TVidZatrat get_vzK() const override { return vzNone; }
    void set_Sbornik(const QString &) override {}
    QString get_Sbornik() const override { return {}; }
    bool CanEditName() const override { return false; }

    uint8_t TypeCalc = 0;
    QString Obosnov1; // start basis codes of the rate ranges, joined by ";"
    QString Obosnov2; // end basis codes, in the same order
    int32_t CountUse = 0;
    double MaxIncr = 0;
    bool PoprToProc = false;
    QStringList ProcArr; // numbers of kinds of design works
    // Taken over from the owner's list (not stored).
    bool flKoefIsPar = false;
    QString KoefIsParNum;
    int32_t KoefIsParType = 0;
};

// Labels of the texts for printed forms, by language.
inline const QString PoprListTitle = QStringLiteral("Поправки: \n");
inline const QString PoprListKplNote[2] = {QStringLiteral(" Кпл - Полевые работы - 50% "),
                                           QStringLiteral(" Кпл - Польові роботы - 50% ")};

class TCollPopravka {
public:
    TCollPopravka();
    ~TCollPopravka();
    TCollPopravka(const TCollPopravka &) = delete;
    TCollPopravka &operator=(const TCollPopravka &) = delete;

    void Clear();
    int GetCount() const { return static_cast<int>(FItem.size()); }
    // Nothing outside 0..Count-1.
    TPopravka *GetItem(int index) const;
    // Appends; the list owns the correction from then on.
    void Add(std::unique_ptr<TPopravka> item);
    // Directly behind the anchor (by identity), or at the end.
    void InsertAfter(std::unique_ptr<TPopravka> item, const TPopravka *anchor);
    void Delete(int index);
    // The first correction whose code equals the text exactly; -1 / none.
    int GetIndexByCode(const QString &code) const;
    TPopravka *GetObjectByGuid(const QString &code) const;

    // A 32-bit count, then each correction's record.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);
    // Copies the corrections through the stream form; the rounding settings
    // and the prefix stay.
    void AssignFrom(const TCollPopravka &source);
    // Takes corrections over from the owner's list; true when one was removed
    // or added.
    bool AssignKoefFromParent(const TCollPopravka *parent);
    void ChangeTypeCalc(uint8_t from, uint8_t to);
    bool IsExistEmptyNamesByLang(int lang) const;

    // Values of the kinds of calculation.
    double CalcPopr(bool withHardFakt) const;
    double CalcPoprAddins() const;
    double GetCalcHardFakt(double &plus) const;
    double CalcPoprB0() const;
    double CalcPoprBAdd() const;
    double CalcPoprBMult() const;
    double CalcPoprSouAdd() const;
    double CalcPoprObserve() const;

    // Calculation texts with values and with labels.
    QString GetRaschetString(bool withHardFakt) const;
    QString GetRaschetFormula(bool withHardFakt) const;
    QString GetRaschetStringHardFakt(QString &plus) const;
    QString GetRaschetFormulaHardFakt(QString &plus) const;
    QString GetRaschetStringAddins() const;
    QString GetRaschetFormulaAddins() const;
    QString GetRaschetStringB0() const;
    QString GetRaschetFormulaB0() const;
    QString GetRaschetStringBAdd() const;
    QString GetRaschetFormulaBAdd() const;
    QString GetRaschetStringBMult() const;
    QString GetRaschetFormulaBMult() const;
    QString GetRaschetStringSouAdd() const;
    QString GetRaschetFormulaSouAdd() const;
    QString GetRaschetStringObserve() const;
    // Lists for printed forms.
    QString GetListPopr(int lang) const;
    QString get_PoprList(int lang, bool fullNames) const;

    int StepArr = 100;
    uint8_t DigCountKoef = 0;     // decimals of products of corrections; 0 no rounding
    bool IsDigCountKoef = false;  // round every step of the multiplying product
    QString CollName = QStringLiteral("П");

private:
    void Grow();
    // "main" and "plus" texts of the complicating factors, with values or
    // with labels.
    QString HardFaktText(bool labels, QString &plus) const;
    QString ProductText(bool labels, bool withHardFakt) const;

    std::vector<std::unique_ptr<TPopravka>> FItem;
};
