#pragma once
// Normative rate records: one rate of the normative base as the normative
// database keeps it (table RASC, blob RS), as normative-base archives and
// update packages carry it, and as the normative base window and the
// estimate editor read it.
//
// The family: TIBRascenkaParent (what every kind shares), TIBRascenka (the
// standard rate; only ever made as TIBRascenkaUa, the record of the
// Ukrainian base with its own stored form) and TIBRascenkaKonstMetal (the
// price table of metal structures, 5 novelty groups by 6 complexity
// groups). The inspection record (UClassIBRascenkaObserve.h) derives from
// TIBRascenkaParent too.
//
// Every record has three stored forms:
// - the V7 record, its own tagged property stream; RASC.RS keeps it
//   enciphered with RCBR keyed by the record's basis code (the short form for
//   a standard record, the full 20-character form for a metal record), so
//   the basis code must be set before a record is read;
// - the archive form: the plain V7 record wrapped with the basis code, the
//   record kind and the state;
// - a JSON form of the fields every kind shares.
//
// Writing a record (a sample normative base, the normative base window):
// make it (TIBRascenkaUa(1) or TIBRascenkaKonstMetal), setObosnov, fill the
// fields, then WriteIBRascRow (UIBRascenkaDB.h) or IBRascToBlob for the RS
// blob alone.
//
// Ownership: a record owns its percentage lists, constructive-element sets
// and analytic variables; the caller owns the record. GUI thread only.

#include "UClassAnalyticVariablesList.h"
#include "UClassConstructiv.h"
#include "UClassProcent.h"
#include "UClassSbornikInfo.h"
#include "UClassVidZatrat.h"
#include "Streams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TCollCalculator;

// Record kinds (RASC.CT). Kinds 7 and -1 are read as standard records too;
// a record of kind -1 cannot be written.
inline constexpr int32_t ctRascStandard = 1;
inline constexpr int32_t ctRascKonstMetal = 2;
inline constexpr int32_t ctRascObserve = 5;
inline constexpr int32_t ctRascNone = -1;

class TIBRascenkaParent {
public:
    explicit TIBRascenkaParent(int32_t ct);
    virtual ~TIBRascenkaParent();
    TIBRascenkaParent(const TIBRascenkaParent &) = delete;
    TIBRascenkaParent &operator=(const TIBRascenkaParent &) = delete;

    // The name of the language (0 Russian, 1 Ukrainian; no fallback); empty
    // for another language, where SetName does nothing.
    virtual QString GetName(int lang) const;
    virtual void SetName(int lang, const QString &value);
    // Back to the empty state of the kind: names and units empty, stage
    // coefficients 1, price level -1, kind of costs vzProj, kind of survey
    // viNone, both percentage lists empty. The basis code, the kind and the
    // state stay.
    virtual void ClearRasc();

    // The V7 record at the stream's position. With `cipher` the whole
    // stream is then enciphered in place (RCBR keyed by CipherKey()) and
    // rewound. EPIRExceptions for a record of kind -1 ("Ошибка сохранения.
    // Нет типа расценки") and, with `cipher`, for a record without a basis
    // code; nothing is written then.
    void SaveToStreamV7(TMemoryStream &stream, bool cipher);
    // Reads the V7 record at the stream's position; with `cipher` the whole
    // stream is first deciphered in place and read from its start. Unknown
    // properties are skipped; missing ones leave their fields as they were.
    // A wrong key gives the stream layer's read error or a record of
    // garbage, as the bytes fall.
    void LoadFromStreamV7(TMemoryStream &stream, bool cipher);
    // {"kp":k1,"kwp":k2,"kwd":k4,"vidzatrat":..,"vidizisk":..,"cenalevel":..}
    // in this order, without blanks; integral numbers without a fraction.
    // The out-texts given (percentages, constructive parts, composition,
    // category, cost table) are set empty. EPIRExceptions for kind -1.
    QString SaveToJSONV7(QString *procText = nullptr, QString *projPartText = nullptr, QString *sostavText = nullptr,
                         QString *categoryText = nullptr, QString *costText = nullptr);
    // The archive form of the kind the caller holds the record as: through
    // this type the base form (property 1 kind, base type and short code;
    // 2 the plain V7 record; 3 the state), the standard record its own.
    void SaveToArchive(TStream &stream);
    // Clears the record, then reads the archive form; the state keeps the
    // low byte of its stored int32.
    void LoadFromArchive(TStream &stream);

    // The basis code: the short form (parts joined by "-") and the full
    // form as stored; setObosnov stores the full form of any form.
    QString getObosnov() const;
    void setObosnov(const QString &code);
    QString FullObosnov() const { return FObosnov; }
    QString ObosnovShifr() const { return FShifr; }
    QString Shifr() const { return FShifr; }
    void SetObosnovShifr(const QString &code) { FShifr = code; }
    QString GetObosnovPrint(int lang) const;
    void SetObosnovPrint(int lang, const QString &text);

    // The other language: 1 for 0, 0 for 1.
    static int AltLang(int lang) { return ~lang & 1; }

    // The note of the edit log on a new record: a rule of 67 "-",
    // "#newrasc=" and the short code, "#datetime=" and the time
    // ("yy.MM.dd - hh:mm"), the rule, an empty line; each ended by "\n".
    QString GetNewRascInfo() const;

    // --- Fields.
    QString FObosnov; // full form, 20 characters
    QString FShifr;   // code of the book of the record
    QString FName[2];
    QString FObosnovPrint[2];
    int32_t CT;
    int32_t TPBASE = 0;
    int32_t tpBook = 0;
    int32_t CenaLevel = 0;
    int32_t CenaLevelYear = 0;
    QString stBookDiscr;
    TSbornikState State = ssEnable;
    QString State_Comment;
    QString FullNameBook;
    double k1 = 0;
    double k2 = 0;
    double k4 = 0;
    QString Size[2];
    TVidZatrat VidZatrat = vzNone;
    TVidIzisk VidIzisk = viNone;
    std::unique_ptr<TCollProcentRasc> Proc;
    // Kept with the record in memory, cleared with it, never stored.
    std::unique_ptr<TCollProcentRasc> ProcAdd;
    // Made by the standard record; none for the other kinds.
    std::unique_ptr<TCollConstructivVid> ProjPart;
    std::unique_ptr<TCollProcents> CollProc;

protected:
    // The key of the enciphered V7 record: the short basis code.
    virtual QString CipherKey() const;
    // Before the V7 record is read (and deciphered): nothing here.
    virtual void BeforeLoadV7() {}
    // The V7 properties and the end marker; this base form (kept for the
    // kinds without one of their own): 1 names, units, stage coefficients,
    // kinds of costs and survey; 2 price level; 3 book code; 4 year of the
    // price level.
    virtual void WriteV7(TStream &stream);
    virtual void ReadV7(TStream &stream);
    virtual void WriteArchive(TStream &stream);
    virtual void ReadArchive(TStream &stream);
    // EPIRExceptions unless the record has a kind that can be written.
    void CheckCanSave() const;
    // The archive forms. Base: property 1 the kind, the base type and the
    // short basis code, 2 the plain V7 record, 3 the state. Standard and
    // metal: property 1 the full basis code, 2 and 3 as the base, 4 the
    // kind; the standard reader stores the code as read, the others its
    // full form.
    enum TArchiveForm { afBase, afStandard, afMetal };
    void WriteArchiveForm(TStream &stream, TArchiveForm form);
    void ReadArchiveForm(TStream &stream, TArchiveForm form);
    // Russian name and unit, then Ukrainian name and unit (strings).
    void WriteNamesAndUnits(TStream &p);
    void ReadNamesAndUnits(TStream &p);
    // This record's V7 content from the source's plain V7 record.
    void CopyRecordFrom(TIBRascenkaParent &source);
};

class TIBRascenka : public TIBRascenkaParent {
public:
    ~TIBRascenka() override;

    // The base clearing, then the percentages, constructive parts and
    // analytic variables emptied, A and B 0, MaxY -1, MinO 0, MaxO -1,
    // composition, category and formula empty. The survey type and prices,
    // the wage sum and the labour stay.
    void ClearRasc() override;

    // A copy of the source: kind, basis code, base type, book type and book
    // code, then the rest through the V7 record.
    void AssignFrom(TIBRascenka &source);

    // The language is 0 or 1 and its trimmed text is not empty.
    bool IsNameExist(int lang) const;
    bool IsSizeExist(int lang) const;
    bool IsCategoryExist(int lang) const;
    bool IsSostavExist(int lang) const;
    // The text of the language when it exists, else the other language's.
    QString GetNameByLang(int lang) const;
    QString GetSizeByLang(int lang) const;
    QString GetCategoryByLang(int lang) const;
    QString GetSostavByLang(int lang) const;

    // A hook of the survey records; the standard record returns itself.
    virtual TIBRascenka *AddVarToRascIzisk(TIBRascenka *baseRecord, TCollCalculator *list, double volume);

    // The change note of the normative base editor: one line per field that
    // differs between this record (old) and `other` (new), behind a header
    // of four lines ("#editrasc=" and the short code, "#datetime=" and the
    // time "dd.MM.yy - hh:mm"), then an empty line; empty when nothing
    // differs; "Ошибка! Пустой класс расценки" (translated) without other.
    QString GetCompareInfo(const TIBRascenka *other) const;

    // ProjPart made anew from CollProc: one set per percentage list (named
    // after it), one element per kind of works with its slot-0 value and
    // switch. The names of the kinds go into the constructive-element name
    // table of the rates context under their IDs; an ID outside that table
    // gets no name there and is logged.
    void CollProcInProjPart();

    double A = 0;
    double B = 0;
    TIziskType IziskType = tpIzskNone;
    double CenaIzisk[IziskTypeCount] = {};
    double MaxY = -1; // not stored
    double MinO = 0;
    double MaxO = -1;
    QString Sostav[2];
    QString Category[2];
    std::unique_ptr<TAnalyticVariablesList> AVars;
    QString FormulaCalc;
    double SumZP = 0;
    double Trud = 0;

protected:
    // Never made by itself: the base of TIBRascenkaUa.
    explicit TIBRascenka(int32_t ct);
};

// The standard rate record; every standard record of the program is one.
class TIBRascenkaUa : public TIBRascenka {
public:
    explicit TIBRascenkaUa(int32_t ct = ctRascStandard);

protected:
    void BeforeLoadV7() override;
    void WriteV7(TStream &stream) override;
    void ReadV7(TStream &stream) override;
    // Property 1 the full basis code, 2 the plain V7 record, 3 the state,
    // 4 the kind; the read code is stored as it is, the base type stays.
    void WriteArchive(TStream &stream) override;
    void ReadArchive(TStream &stream) override;
};

// The price table of metal structures.
class TIBRascenkaKonstMetal : public TIBRascenkaParent {
public:
    static constexpr int NoviznaCount = 5;
    static constexpr int HardCount = 6;

    // Kind 2; not cleared: every field 0 until cleared or read.
    TIBRascenkaKonstMetal();

    // Names, object, unit empty, groups -1, the 30 costs 0, then the base
    // clearing.
    void ClearRasc() override;
    // The basis code and the plain V7 record of the source; kind, base type
    // and book code stay.
    void Assign(TIBRascenkaKonstMetal &source);
    // Novelty 0..4 and complexity 0..5: a cell of the cost table.
    static bool InCostTable(int novelty, int complexity)
    {
        return novelty >= 0 && novelty < NoviznaCount && complexity >= 0 && complexity < HardCount;
    }
    // The cost; -1 outside novelty 0..4 or complexity 0..5.
    double GetCost(int novelty, int complexity) const;
    // Nothing outside the ranges.
    void SetCost(int novelty, int complexity, double value);
    QString GetObosnovShort() const { return getObosnov(); }

    // The metal archive form, used where the record is held as a metal
    // record (it hides the base operations of the same name, which give the
    // base form through the base type): property 1 the full basis code, 2
    // the plain V7 record, 3 the state, 4 the kind.
    void SaveToArchive(TStream &stream);
    void LoadFromArchive(TStream &stream);

    double Sum[NoviznaCount][HardCount] = {};
    QString ObjNorm[2];
    QString EdIzm[2];
    int32_t GrNovizni = 0;
    int32_t GrHard = 0;

protected:
    // The full basis code.
    QString CipherKey() const override;
    // One property: names, object, unit, groups, the costs row by row. The
    // reader does not clear first.
    void WriteV7(TStream &stream) override;
    void ReadV7(TStream &stream) override;
};

// Basis-code ranges, one per line of the trimmed text: a code covers itself
// and every code below it (low: its full form; high: the full form with
// each "0000" group filled with "я", code 255), "a*b" runs from a to b
// inclusive. The lists are appended to, not cleared. Always true.
bool ReadObosnovDiap(const QString &text, QStringList &low, QStringList &high);

// The record of a row of RASC. The class comes from the kind: 1, 7 and -1
// a standard record, 2 a metal record, 5 an inspection record; any other
// kind from the book of the basis code (family 5 inspection with kind 5,
// family 6 metal with kind 2, else standard with kind 1). Then the kind,
// base type, basis code and (when not negative) book type are set, a
// non-empty blob is read as the enciphered V7 record, and the book code is
// set.
std::unique_ptr<TIBRascenkaParent> LoadIBRasc(int32_t ct, int32_t tpBase, const QString &bookShifr,
                                               const QByteArray &blob, const QString &obosnov, int32_t tpBookValue);
// The RS blob of a record: its V7 record, enciphered.
QByteArray IBRascToBlob(TIBRascenkaParent &record);
