#pragma once
// Print options of documents.
//
// Every project, every estimate and the user's defaults carry one set of
// print options (TCollPrintDoc): thirteen entries (TPrintDoc), one per
// printed-document kind, each with the page set-up, three fonts, the title
// texts, the signature lines, the choice of printed form and the switches
// the printers and report models read while they lay out that kind of
// document. The unit also holds the vocabulary of printed-document kinds.
//
// Printed-document kinds (the index of an entry in a set, and the document
// type code of the printers and report templates): 0 project (summary
// estimate), 1 estimate by price collections, 2 labour estimate, 3 estimate
// from construction cost, 4 contract price, 5 one additional-cost
// calculation, 6 inspection of buildings, 7 automation estimate,
// 8 expertise, 9 consequence class, 10 act of completed work, 11 cost
// summary of a folder, 12 road-safety audit.
//
// Language index of the text pairs: 0 Russian, 1 Ukrainian.

#include "PropJSONU.h"
#include "Streams.h"
#include "UClassPodpisi.h"
#include "UFirstUse.h"
#include "UInterfaceSmetaBasePosition.h"
#include "UOwnedList.h"
#include "UPIRExceptions.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

inline constexpr int PrintDocCount = 13;
// The layout version a set is brought up to when it is loaded.
inline constexpr int32_t PrintDocVersion = 7;

// Names of the kinds, by kind: long (TipDocuments, TipDocumentsUa) and
// short (TipDocumentsShort, TipDocumentsShortUa).
extern const QString TipDocuments[PrintDocCount];
extern const QString TipDocumentsUa[PrintDocCount];
extern const QString TipDocumentsShort[PrintDocCount];
extern const QString TipDocumentsShortUa[PrintDocCount];
// The default document name of entry k (Russian at 2k, Ukrainian at 2k+1),
// and the names the printed-form chooser shows (same layout).
extern const QString TipDocumentsName[2 * PrintDocCount];
extern const QString TipDocumentsNamePrint[2 * PrintDocCount];
// Suffixes of the short names: the kind of an estimate by price collections
// (0 design, 1 geology, 2 geodesy) and the calculation type of a labour
// estimate (0-3, both languages).
extern const QString SmetaKindArray[3];
extern const QString SmetaKindArrayUa[3];
extern const QString TypeCalc3PArray[4];

// A font of a printed document.
struct TFontsDiscr {
    QString Name;
    int32_t sz = 0;
    bool operator==(const TFontsDiscr &) const = default;
};

// The fonts of the own print path: headings, text, small text, titles.
extern const TFontsDiscr PrintFont[4];

// The name of a kind (TipDocumentsUa for Lang 1, else TipDocuments); empty
// outside 0-12.
QString GetTipDocuments(int Lang, int Index);

// A stored set that could not be read to its end. What was read is kept in
// the set and the failure is logged; the operation that loads the set shows
// the message and keeps the stored form as it is.
class EPrintDocLoad : public EPIRExceptions {
public:
    using EPIRExceptions::EPIRExceptions;
};

// The title texts of an entry, under a key (only "0" is used).
class TTitleName {
public:
    QString NameTitle;
    QString NameSmetaTitle[2];
    QString NameSmetaSubTitle[2];
    QString NamePodryad[2];   // caption of the contractor
    QString NameZakazchik[2]; // caption of the customer

    // Tag 1 title, subtitle (Russian) and key; tag 2 title and subtitle
    // (Ukrainian); tag 3 customer then contractor captions; end mark. A
    // short text is the stream's read error.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);
};

// The options of one printed-document kind.
class TPrintDoc : public IPrintProcOptions {
public:
    TPrintDoc();
    ~TPrintDoc() override;
    TPrintDoc(const TPrintDoc &) = delete;
    TPrintDoc &operator=(const TPrintDoc &) = delete;

    // The creation defaults of the switches and an empty printed-form list;
    // page set-up, fonts, names, titles and signature lines stay.
    void Clear();

    // The entry record: a tagged block of tags 1-24. Reading takes the
    // tags in any order and skips unknown ones. A switch byte missing at
    // the end of a payload, a printed-form number missing from tag 23 and a
    // tag 22 too short for its count are absent fields: they keep their
    // values. A short text or number elsewhere (tags 1, 2, 13, a title
    // entry) is the stream's read error.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    // Texts of the title entry "0" in the language; empty without one.
    QString GetNameSmetaTitle(int Lang) const;
    QString GetNameSmetaSubTitle(int Lang) const;
    QString GetPodrydTitle(int Lang) const;
    QString GetZakazchikTitle(int Lang) const;
    // Finds the entry of the key or appends one, then sets each text whose
    // argument is not empty.
    void SetTitle(const QString &key, const QString &titleRu, const QString &titleUa, const QString &subTitleRu,
                  const QString &subTitleUa, const QString &zakazRu, const QString &zakazUa,
                  const QString &podryadRu, const QString &podryadUa);
    // The entry of the key, made when missing.
    TTitleName &TitleByKey(const QString &key);
    // None when there is no entry of the key.
    const TTitleName *FindTitle(const QString &key) const;
    int TitleCount() const { return FTitleName.Count(); }
    TTitleName *Title(int index) const { return FTitleName.Item(index); }
    void ClearTitles() { FTitleName.Clear(); }

    // The two switches kept in the property bag (decimal texts "-1" and
    // "0"; a missing or unreadable value is false).
    bool IsPrintProcInFormula() const;
    void SetIsPrintProcInFormula(bool value);
    bool IsPrintProcKoefsInFormula() const;
    void SetIsPrintProcKoefsInFormula(bool value);
    TPropJSON &PropJson() const { return *FPropJson; }

    // IPrintProcOptions.
    bool GetIsPrintProcInFormula() const override { return IsPrintProcInFormula(); }
    bool GetIsPrintProcKoefsInFormula() const override { return IsPrintProcKoefsInFormula(); }

    QString NameDoc;
    QString NameDocUa;
    // The kind whose settings the settings dialog shows for this entry.
    int32_t TypeDoc = 0;
    // 0 portrait, 1 landscape.
    uint8_t Orientation = 0;
    // Tenths of a millimetre.
    int32_t MarginLeft = 0;
    int32_t MarginTop = 0;
    int32_t MarginRight = 0;
    int32_t MarginBottom = 0;
    int32_t PaperWidth = 0;
    int32_t PaperHeight = 0;
    // The paper-size code of the settings dialog; 0 unless chosen.
    int32_t PaperSize = 0;
    bool MirrorField = false;
    // The running page header: 0 the project number, 1 the order number.
    int32_t PrintTitle = 0;
    // [0] headings, [1] text, [2] numbers.
    TFontsDiscr Fonts[3];
    std::unique_ptr<TCollPodpis> Podpis;

    bool IsPrintNote = false;
    bool IsPrintVidRabotRasc = false;
    bool IsPrintVidRabotRazdel = false;
    bool IsPrintVidRabotSmeta = false;
    bool IsPrintVidRabotRascCorrect = false;
    bool IsPrintVidRabotRascExcept = false;
    bool IsPrintProjPartRasc = false;
    bool IsPrintProjPartRazdel = false;
    bool IsPrintProjPartSmeta = false;
    bool PrintNumbOfRasc = false;
    bool PrintNumbOfMeaningfulLine = false;
    bool IsPrintFormulaSymb = false;
    bool IsBoldNameDoc = false;
    bool IsBoldPodryad = false;
    bool IsBoldZakaz = false;
    bool IsBoldSDigits = false;
    // 1: amounts in thousands of hryvnias, 0: in hryvnias.
    uint8_t RoundDig = 0;
    bool IsPrint3P_Details = false;
    bool IsPrintZero = false;
    bool IsSolidPodp = false;
    bool IsPrintKoefsFullNames = false;
    bool IsPrintDCCalc = false;
    bool IsPrintOsnPokaz = false;
    bool IsPrintMPZakazchik = false;
    bool IsPrintFullSMRin1P = false;
    bool IsPrintPrilogKStr = false;
    bool IsPrintNomZakazaStr = false;
    bool IsPrintMPProektir = false;
    bool IsObjNameTitle = false;
    bool IsStadProjTitle = false;
    bool IsPrintNakladnInf = false;
    bool IsPrintObshDogSum = false;
    bool IsPrintPredVipoln = false;
    bool IsPrintAvansSum = false;
    bool IsPrintSostavRabot = false;

    // Names of the printed forms in pairs (form i: Russian at 2i, Ukrainian
    // at 2i+1); never stored, always the defaults of the kind.
    QStringList PrintFormList;
    // The chosen printed form; -1 when none is chosen yet.
    int32_t PrintFormNum = 0;
    // Run-time only: print the contract-price variant (form 1 chosen).
    bool IsDogovorPrice = false;

private:
    // The first entry of the key; -1 when none.
    int IndexOfTitle(const QString &key) const;

    TOwnedList<TTitleName> FTitleName;
    std::unique_ptr<TPropJSON> FPropJson;
};

// A set of print options: one entry per printed-document kind.
class TCollPrintDoc {
public:
    // The entries with the defaults of their kinds, at the current version:
    // a new set has nothing to migrate.
    TCollPrintDoc();
    TCollPrintDoc(const TCollPrintDoc &) = delete;
    TCollPrintDoc &operator=(const TCollPrintDoc &) = delete;

    int Count() const { return PrintDocCount; }
    // Entry 0-12; none outside.
    TPrintDoc *Item(int index) const;

    // The per-kind defaults on the existing entries (fields they do not
    // name keep their values) and the default titles.
    void Clear();
    // Clear, then the source's stored form read into this set (running the
    // version steps from the source's version).
    void Assign(const TCollPrintDoc &source);

    // int32 13, the entries in kind order, then a tagged block: tag 1 the
    // version, tag 2 OpenExportFile.
    void SaveToStream(TStream &stream) const;
    // Nothing from an empty stream. Reads the entries (entries beyond the
    // 13 are read and dropped), the version (0 without the block) and runs
    // the version steps. A stream that breaks off leaves what was read in
    // the set (the entries not reached keep their values), logs the failure
    // and raises EPrintDocLoad; no version step runs then.
    void LoadFromStream(TStream &stream);

    // The version steps from the stored version up to the current one; a
    // negative or later version is kept and runs no step.
    void UpdateForVer(int32_t ver);
    // The default titles: for version 2 and below those of kinds 0-4, 6-8,
    // 10 and 11; for version 5 that of kind 12.
    void UpdateTitleName(int32_t ver);
    // The printed-form lists of kinds 0-3.
    void UpdatePrintForm();

    int32_t FVersion = PrintDocVersion;
    // Open an exported file once it is written.
    bool OpenExportFile = true;

private:
    // Sets the act's contractor and customer captions on its entry "0".
    void UpdateActCaptions();

    std::array<std::unique_ptr<TPrintDoc>, PrintDocCount> FItem;
};

// The built-in default set of the program (PrintDocDef), made at its first
// use; the settings dialog copies it when it has no settings of a project
// or of the user.
TCollPrintDoc &PrintDocDefRef();
inline constexpr TFirstUse<TCollPrintDoc, PrintDocDefRef> PrintDocDef{};
