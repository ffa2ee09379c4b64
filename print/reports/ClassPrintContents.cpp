/*
 * Builds the rows of a contents page from a batch table. GetudSmetCount gathers the ticked rows
 * into FRows and has to run first, because SetudSmetRecNo and CurRow turn a record number into a
 * table row through that list. The name and page getters then read the current row and return an
 * empty text when there is none.
 */
#include "ClassPrintContents.h"

#include "UClassPrint.h"
#include "Util.h"

TClassPrintContents::TClassPrintContents(TCollSmetaDocument *project, TReportPackTable *table)
    : TClassPrintFR(project, nullptr, 99), FSmtTable(table)
{
}

std::unique_ptr<TReportParam> CreateClassPrintContents(TCollSmetaDocument *project, TReportPackTable *table)
{
    return std::make_unique<TClassPrintContents>(project, table);
}

const TReportPackRow *TClassPrintContents::CurRow() const
{
    if (!FSmtTable || FSmetRecNo < 0 || FSmetRecNo >= int(FRows.size()))
        return nullptr;
    const int row = FRows[size_t(FSmetRecNo)];
    // FRows keeps row numbers, so a row that has left the table since the count is caught here.
    return FSmtTable->Has(row) ? &FSmtTable->Row(row) : nullptr;
}

int TClassPrintContents::GetudSmetCount()
{
    FRows.clear();
    FSmetList.clear();
    // No record is current until SetudSmetRecNo picks one.
    FSmetRecNo = -1;
    for (int i = 0; FSmtTable && i < FSmtTable->Count(); ++i)
        if (FSmtTable->Row(i).mtePrint)
            FRows.push_back(i);
    return int(FRows.size());
}

void TClassPrintContents::SetudSmetRecNo(int value)
{
    TClassPrintFR::SetudSmetRecNo(value);
    if (FSmtTable && value >= 0 && value < int(FRows.size()))
        FSmtTable->RecNo = FRows[size_t(value)];
}

QString TClassPrintContents::GetudSmetName()
{
    const TReportPackRow *row = CurRow();
    if (!row)
        return QString();
    if (row->mteTypeSmeta == PackRowSmeta)
        return row->mteNum + QStringLiteral(" - ") + row->mteName;
    // Names lie in pairs by language: kind 4 starts at index 8, kind 0 at index 0.
    const int kind = row->mteTypeSmeta == PackRowDogCena ? 4 : 0;
    return row->mteType + QStringLiteral(" - ") + row->mteNum + QStringLiteral(" - ") +
           TipDocumentsName[2 * kind + LangIndex()];
}

QString TClassPrintContents::GetudSmetPrSum()
{
    const TReportPackRow *row = CurRow();
    // The third format section serves zero: page 12 prints "12", page 0 prints "____".
    return row ? FormatFloat(QStringLiteral("0; ;____"), row->mtePage) : QString();
}

QString TClassPrintContents::GetNameSmeta() { return Lang2("Содержание", "Зміст"); }
QString TClassPrintContents::GetTHead00() { return Lang2("Стр.", "Стор."); }

const TPublishedTable &TClassPrintContents::Published() const { return ClassPrintContentsTable(); }

const TPublishedTable &TClassPrintContents::ClassPrintContentsTable()
{
    using C = TClassPrintContents;
    static const TPublishedTable table = [] {
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        t.Str("THead00", &C::GetTHead00);
        return t;
    }();
    return table;
}
