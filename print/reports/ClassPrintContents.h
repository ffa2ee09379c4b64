#pragma once
// The report model of a batch's contents page (document type 99): one
// udSmet row per ticked document of the batch table, its name and the page
// it starts on ("____" when unnumbered, to be written by hand).

#include "UClassPrintFR.h"
#include "UReportPack.h"

class TClassPrintContents : public TClassPrintFR {
public:
    TClassPrintContents(TCollSmetaDocument *project, TReportPackTable *table);

    const TPublishedTable &Published() const override;

    QString GetSmetaName() override { return GetNameSmeta(); }
    QString GetFormaLong() override { return QStringLiteral("Содержание"); }
    QString GetFormaShort() override { return QStringLiteral("Сод."); }
    QString GetForm2p() override { return QStringLiteral("Ф 99"); }
    QString GetudSmetIzSum() override { return QString(); }
    QString GetudSmetName() override;
    QString GetudSmetNN() override { return QString(); }
    QString GetudSmetPrSum() override;
    // The ticked rows of the table, in table order.
    int GetudSmetCount() override;
    // Also moves the table to the row's record.
    void SetudSmetRecNo(int value) override;
    QString GetNameSmeta() override;
    QString GetTHead00();

protected:
    static const TPublishedTable &ClassPrintContentsTable();

private:
    const TReportPackRow *CurRow() const;

    TReportPackTable *FSmtTable = nullptr;
    std::vector<int> FRows;
};
