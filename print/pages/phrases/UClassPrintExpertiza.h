#pragma once
// The phrases of the calculation of the cost of a state expertise: every
// fixed text of the document in Russian or Ukrainian and the few texts
// composed from the estimate, shared by the own printer and the workbook
// export so that both read alike. The caller gives the line-break text it
// uses inside multi-line cells ("#" for the printer, a line feed for a
// workbook).
//
// The plain provider serves the ordinary calculation; the contract-price
// provider differs in its title and grand-total phrase.

#include <QString>

#include <cstdint>
#include <memory>

class TCollSmetaDocument;
class TSmetaDocument;
class TSmetaDocumentExpertiza;

class TClassPrintExpertiza {
public:
    // The print language is the project's; none of the two is owned and the
    // provider must not outlive them.
    TClassPrintExpertiza(TCollSmetaDocument *proj, TSmetaDocumentExpertiza *smeta, const QString &delimiter);
    virtual ~TClassPrintExpertiza() = default;
    TClassPrintExpertiza(const TClassPrintExpertiza &) = delete;
    TClassPrintExpertiza &operator=(const TClassPrintExpertiza &) = delete;

    // --- What differs between the plain and the contract-price document.
    virtual QString NameSmeta() const;
    virtual QString AllSmetaStr() const;

    // --- Fixed phrases; empty for a language other than 0 and 1.
    QString BoundaryExpertizaStr() const;
    QString BoundarySMRStr() const;
    QString CostOborydStr() const;
    QString CostSmetaStr() const;
    QString CostSMRStr() const;
    QString CostSMRTotalStr() const;
    QString DogStr() const;
    QString ExpertizaWorkStr() const;
    QString FromStr() const;
    QString IspStr() const;
    QString KoefStadiiStr() const;
    QString KoefStr() const;
    QString PrimStr() const;
    QString RaschetFormula() const;
    QString SmetaRashetStr() const;

    // --- Texts of the estimate, the same in both languages.
    // "№ " and the contract's number (the estimate's NameZakaz).
    QString DogNum() const;
    // The contract's date (WDate).
    QString DogDate() const;
    // The executor of the expertise.
    QString NamePodryad() const;
    // NameStrojka, or Name when that is empty.
    QString ProjectName() const;

    // --- Composed texts; empty for a language other than 0 and 1.
    // The kind of expertise of the active calculation's table.
    QString SmetaSostavStr() const;
    // The stage of the expertised design (TypeCalc 0-3).
    QString TypeCalcStr() const;
    // The ministry letter's coefficient over two lines; empty when it is 1.
    QString Koef08Str() const;
    // " * " and the ministry letter's coefficient; empty when it is 1.
    QString Koef08ValueStr() const;
    // The normative basis of the project's estimating method.
    QString DBNStr() const;

    uint8_t Lang = 0;
    TCollSmetaDocument *Proj = nullptr;
    TSmetaDocumentExpertiza *Smeta = nullptr;
    QString Delimiter;

protected:
    // The text of the print language: Russian for 0, Ukrainian for 1,
    // nothing for another.
    QString Phrase(const QString &ru, const QString &ua) const;
    bool KnownLang() const { return Lang == 0 || Lang == 1; }
};

// The same document printed as a contract price.
class TClassDogPriceExpertiza : public TClassPrintExpertiza {
public:
    using TClassPrintExpertiza::TClassPrintExpertiza;
    QString NameSmeta() const override;
    QString AllSmetaStr() const override;
};

// A new provider for the expertise estimate: the contract-price one when the
// estimate's print options of the expertise document ask for a contract
// price. None for a missing project or an estimate that is no expertise
// estimate.
std::unique_ptr<TClassPrintExpertiza> CreateClassPrintExpertiza(TCollSmetaDocument *proj, TSmetaDocument *smeta,
                                                                const QString &delimiter);
