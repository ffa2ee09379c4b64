#pragma once
// The working copy behind the additional-costs window: the window never edits
// a document's lines directly. It copies them here, every operation of the
// window changes the copy and sets Modify, and Apply copies it back.
//
// Kept free of widgets so that the list rules (the total line of an
// estimate, the result line of a project, tax variants, templates) can be
// exercised without a window.

#include "UClassDopzatrati.h"

#include <QString>

#include <cstdint>
#include <memory>

class TCollNalog;

// 1: the lines of a project; 2: the lines of one estimate.
enum TDopZatMode : uint8_t {
    dzmProject = 1,
    dzmEstimate = 2,
};

// Names of the lines the window adds by itself.
inline const QString DzTotalNameRu = QStringLiteral("Всего с начислениями");
inline const QString DzTotalNameUa = QStringLiteral("Всього з нарахуваннями");
inline const QString DzTotalFirstNameRu = QStringLiteral("Всего по смете с начислениями");
inline const QString DzTotalFirstNameUa = QStringLiteral("Всього по кошторису з нарахуваннями");

// The template kind of a mode: 257 ($0101) for a project, 513 ($0201) for an
// estimate.
uint16_t DopZatTemplateMask(TDopZatMode mode);
// The title written into a template of the mode (translated).
QString DopZatTemplateTitle(TDopZatMode mode);
// Why a template of that kind cannot be loaded in the mode (translated);
// empty when it can. Only the mode's own kind is taken: the other mode's
// kind gets its own message, and any other kind (a contract price, an
// archive of organisations) is refused as not a template of additional
// costs - such a file would otherwise be read as a list of lines.
QString DopZatTemplateRefusal(uint16_t mask, TDopZatMode mode);

// A template that cannot be taken; the working copy is left as it was.
class EDopZatTemplate : public EPIRExceptions {
public:
    using EPIRExceptions::EPIRExceptions;
};

class TDopZatratiWork {
public:
    // A copy of the source lines. estimateType: the type of the estimate (3
    // inspection keeps no total line); unused in project mode.
    TDopZatratiWork(TDopZatMode mode, const TCollDopZatrati &source, int estimateType = 0);

    TDopZatMode Mode() const { return FMode; }
    TCollDopZatrati &List() { return FList; }
    const TCollDopZatrati &List() const { return FList; }

    bool Modify = false;

    // Estimate mode except an inspection: a list with lines gets the total
    // line (when it has neither "TOTAL_ESTIMATE_" nor "ВСЕГО_"); a list left
    // with the total line alone loses it. Run before every reload.
    void KeepTotalLine();

    // Inserts a plain line before "RESULT_", else before the first tax line,
    // else first; a project then keeps "RESULT_" before its tax lines, and a
    // list of exactly one line gets the total line. Sets Modify; returns the
    // line's index.
    int AddLine(std::unique_ptr<TDopZatrati> line);
    // Whether the line may be deleted: the total lines may not.
    bool CanDelete(int index) const;
    // Deletes the line (nothing for a total line or outside the list); when
    // "RESULT_" is then the first line it goes too. Sets Modify on a delete.
    bool DeleteLine(int index);
    // Empties the list; sets Modify.
    void ClearAll();

    // Replaces the tax lines by those of the variant; the other lines keep
    // their order. Sets Modify.
    void SetNalog(const TCollDopZatrati &variantLines, const QString &nalogNames);

    // Writes the list as a template of the mode (".tmpl" appended when the
    // name lacks it); returns the file name written. ETemplateFile on a
    // write failure.
    QString SaveTemplate(const QString &fileName) const;
    // Replaces the list by the template's lines and sets Modify.
    // EDopZatTemplate when the file is of another kind; ETemplateFile or a
    // stream error when it cannot be read whole. On any failure the list
    // stays as it was.
    void LoadTemplate(const QString &fileName);

private:
    TDopZatMode FMode;
    int FEstimateType;
    TCollDopZatrati FList;
};
