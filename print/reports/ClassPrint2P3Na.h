#pragma once
// The report models of form 3-На, the labour-based calculation of an
// estimate by price collections: its rate lines with sections, unit of
// measure, volume, labour per unit and total labour, the corrections and
// coefficients of each line, their kinds of design works and constructive
// elements, and the additional costs. Two variants serve the inspection
// guidance No. 67: the cost calculation and its appendix 4.

#include "UClassPrintRascRows.h"

class TClassPrint2P3Na : public TClassPrintRascRows {
public:
    TClassPrint2P3Na(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint = 1, bool dogCena = false,
                     TReportHost *host = nullptr);

    const TPublishedTable &Published() const override;
    // Adds the unit, volume and labour columns to the line datasets.
    void SetReportForm(TReportHost *host) override;

    virtual QString GetudRascenki05();
    virtual QString GetudRascenkiD05();
    virtual QString GetudRascenkiName3Na() { return Name3Na(GetudRascenkiStr(), GetudRascenkiValue()); }
    virtual QString GetudRascenkiDName3Na() { return Name3Na(GetudRascenkiDStr(), GetudRascenkiDValue()); }
    virtual QString GetTHead04();
    virtual QString GetTHead05();

    QString GetFormaLong() override { return QStringLiteral("3-На"); }
    QString GetFormaShort() override { return QStringLiteral("3-На"); }
    QString GetForm2p() override { return QStringLiteral("Форма № 3-На"); }
    QString GetProjPrilog() override;
    QString GetFactoryStr() override;
    QString GetTHeadRashetStr() override;

    QString GetudRascenkiStr() override;
    QString GetudRascenkiName() override { return LineName(CurLine()); }
    QString GetudRascenkiDName() override { return LineName(CurLineD()); }
    QString GetudRascenkiValue() override { return LineValue(CurLine()); }
    QString GetudRascenkiDValue() override { return LineValue(CurLineD()); }
    QString GetudRascenki03();
    QString GetudRascenkiD03();
    QString GetudRascenki04();
    QString GetudRascenkiD04();
    QString GetudRascenki06() { return Labour(CurLine(), true); }
    QString GetudRascenkiD06() { return Labour(CurLineD(), false); }
    QString GetSmetaKoefList();

protected:
    static const TPublishedTable &ClassPrint2P3NaTable();
    // The inspection line, or none for any other kind.
    class TRascenkaObserveNew *Inspection(TRascenkaParent *line) const;
    // "*" after an amount of a line priced per man-hour.
    QString HourMark(TRascenkaParent *line) const;
    // The cost per unit of an inspection line ("-" for any other), blank
    // under zero printing.
    QString CostPerUnit(TRascenkaParent *line);

private:
    QString LineName(TRascenkaParent *line);
    QString LineValue(TRascenkaParent *line);
    QString Labour(TRascenkaParent *line, bool hourMark);
    QString Name3Na(const QString &str, const QString &value) const;
};

// The cost calculation of the inspection guidance No. 67.
class TClassPrint2P3Na67 : public TClassPrint2P3Na {
public:
    using TClassPrint2P3Na::TClassPrint2P3Na;

    QString GetForm2p() override;
    QString GetProjPrilog() override;
    QString GetFactoryStr() override;
    QString GetProjectOrgStr() override;
    QString GetTHeadRashetStr() override;
    QString GetSummAllName1() override;
    QString GetudRascenki05() override { return CostPerUnit(CurLine()); }
    QString GetudRascenkiD05() override { return CostPerUnit(CurLineD()); }
    QString GetTHead04() override;
    QString GetTHead05() override;
};

// Appendix 4 of the inspection guidance No. 67: prints the appendix line
// of the estimate's print options while it lives.
class TClassPrint2P3Na67Pril4 : public TClassPrint2P3Na {
public:
    TClassPrint2P3Na67Pril4(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint = 1,
                            bool dogCena = false, TReportHost *host = nullptr);
    // Gives the print options their appendix line back.
    ~TClassPrint2P3Na67Pril4() override;

    QString GetForm2p() override;
    QString GetProjPrilog() override;
    QString GetFactoryStr() override;
    QString GetProjectOrgStr() override;
    QString GetSummAllName1() override;
    QString GetTHead04() override;
    QString GetTHead05() override;

private:
    TPrintDoc *FPrilogOpt = nullptr;
    bool FPrilogWas = false;
};

// The model of form 3-На for document type 91 (sub-type 5 the appendix 4,
// 6 the cost calculation of guidance No. 67, any other the plain form);
// none for any other document type. Not bound to a report window.
std::unique_ptr<TClassPrint2P3Na> CreateClassPrint2P3Na(TSmetaDocument *smeta, int typeDoc, int subType);
