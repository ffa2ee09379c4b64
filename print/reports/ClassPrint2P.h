#pragma once
// The report model of an estimate by price collections on form 2-П: the
// rows of the rate lines with the printed name (corrections and
// coefficients applied to the line), the characteristic, the cost
// calculation and the cost, the section subtotals, the lines' kinds of
// design works and constructive elements, the composition of works and
// the complexity category. Titles, organisations, additional costs and
// signatures are those of the data provider.

#include "UClassPrintRascRows.h"

class TClassPrint2P : public TClassPrintRascRows {
public:
    TClassPrint2P(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint = 1, bool dogCena = false,
                  TReportHost *host = nullptr);

    const TPublishedTable &Published() const override;

    QString GetFormaLong() override { return QStringLiteral("2-П"); }
    QString GetFormaShort() override { return QStringLiteral("2-П"); }
    QString GetudRascenkiName() override { return LineName(CurLine()); }
    QString GetudRascenkiDName() override { return LineName(CurLineD()); }
    QString GetudRascenkiValue() override { return LineCalc(CurLine(), false); }
    QString GetudRascenkiDValue() override { return LineCalc(CurLineD(), false); }
    QString GetSmetaKoefList();

protected:
    static const TPublishedTable &ClassPrint2PTable();

private:
    // The printed name with the line's corrections and coefficients; keeps
    // the line's summaries of kinds of works and constructive elements.
    QString LineName(TRascenkaParent *line);
};

// The model of the estimate, not bound to a report window.
std::unique_ptr<TClassPrint2P> CreateClassPrint2P(TSmetaDocument *smeta);
