/*
 * Builds the printed cost summary from a project folder, with no project or estimate behind it.
 * GetudSmetCount copies the folder's items into FSmetList and must run before the row getters find
 * anything; they then read the item under FSmetRecNo. The tax getters read the folder's own list
 * under FDopZatratRecNo. Column amounts and the totals without taxes go through RowAmount, which
 * scales, masks or blanks them, while the total with taxes is printed unscaled. With no folder the
 * counts are zero and the row texts empty.
 */
#include "ClassPrintFolderU.h"

#include "UClassPrint.h"
#include "UFolderSummary.h"
#include "Util.h"

TClassPrintFolder::TClassPrintFolder(TFolder *folder, int /*typePrint*/)
    : TClassPrintFR(nullptr, nullptr, 11), FFolder(folder)
{
    // Without a folder the base's own language, title and options stay in force, and the getters
    // cope with the null pointer one by one.
    if (!folder)
        return;
    // Has to come first: the title and the program name below are chosen by FLang.
    FLang = folder->Lang();
    // The summary has no project: its title and export name are the
    // folder's.
    SetDocTitle(folder->Name().trimmed().isEmpty()
                    ? GetLangString(FLang, QStringLiteral("Сводка затрат"), QStringLiteral("Зведення витрат"))
                    : folder->Name());
    FProgName = QLatin1Char('"') +
                GetLangString(FLang, QStringLiteral("Ольвента - БОРВИНА"), QStringLiteral("Ольвента - Борвіна")) +
                QLatin1Char('"');
    // A folder without print sets leaves FPrintOpt as the base made it, so code reading the
    // options still has to check for null.
    if (TCollPrintDoc *sets = folder->GetPrintOpt())
        SetPrintOpt(sets->Item(11));
}

std::unique_ptr<TClassPrintFolder> CreateClassPrintFolder(TFolder *folder)
{
    return std::make_unique<TClassPrintFolder>(folder, 11);
}

IProjSettings *TClassPrintFolder::GetParamsDialog() { return FFolder ? FFolder->Settings() : nullptr; }

QString TClassPrintFolder::FolderFmtPrn() const
{
    // Missing options count as printing in whole units. Five decimals of a thousand keep the same
    // kopecks as two decimals of a unit: 1234.56 is 1.23456 thousand.
    return GetFormatString(2, FPrintOpt && FPrintOpt->RoundDig != 0, true, true);
}

QString TClassPrintFolder::RowAmount(double value)
{
    // The multiplier and the mask must follow the same rounding option, or the figures lose
    // digits. A zero print leaves the cell empty instead of formatting 0.
    return GetPrintSmetZero() ? QString() : FormatFloat(FolderFmtPrn(), value * GetThousMult());
}

// --- Rows.

TGag *TClassPrintFolder::CurRow() const
{
    // GetudSmetCount leaves the cursor at -1, so a getter called before the first move gets no
    // row.
    if (!FFolder || FSmetRecNo < 0 || FSmetRecNo >= int(FSmetList.size()))
        return nullptr;
    // The cast relies on FSmetList holding the folder's items, as GetudSmetCount fills it. Another
    // kind of row in that list would be misread here.
    return static_cast<TGag *>(FSmetList[size_t(FSmetRecNo)]);
}

TNDSClass *TClassPrintFolder::CurTax() const
{
    // The bound is the folder's present list and not a copy, so the taxes need no rebuilding
    // before they are read.
    if (!FFolder || FDopZatratRecNo < 0 || FDopZatratRecNo >= int(FFolder->DopZatratList().size()))
        return nullptr;
    return FFolder->DopZatratList()[size_t(FDopZatratRecNo)].get();
}

int TClassPrintFolder::GetudSmetCount()
{
    // Asking for the count also rebuilds the rows and puts the cursor before the first one. A call
    // in the middle of a pass therefore loses the current row.
    FSmetRecNo = -1;
    FSmetList.clear();
    for (int i = 0; FFolder && i < FFolder->Count(); ++i)
        FSmetList.push_back(FFolder->GetItem(i));
    return int(FSmetList.size());
}

int TClassPrintFolder::GetDopZatratCount() { return FFolder ? int(FFolder->DopZatratList().size()) : 0; }

QString TClassPrintFolder::GetDopZatratName()
{
    const TNDSClass *tax = CurTax();
    if (!tax)
        return QString();
    // A tax without a name gives one space, while a missing row gives an empty string.
    return tax->NameNDS.isEmpty() ? QStringLiteral(" ") : tax->NameNDS;
}

QString TClassPrintFolder::GetDopZatratValue()
{
    const TNDSClass *tax = CurTax();
    return tax ? RowAmount(tax->SumNDS) : QString();
}

QString TClassPrintFolder::GetudSmetName()
{
    const TGag *row = CurRow();
    return row ? row->SmetName() : QString();
}

QString TClassPrintFolder::GetudSmetStadii()
{
    const TGag *row = CurRow();
    return row ? row->ObosnStr() : QString();
}

QString TClassPrintFolder::GetudSmetCol_4()
{
    const TGag *row = CurRow();
    return row ? RowAmount(row->V4()) : QString();
}

QString TClassPrintFolder::GetudSmetCol_5()
{
    const TGag *row = CurRow();
    return row ? RowAmount(row->V5()) : QString();
}

QString TClassPrintFolder::GetudSmetCol_6()
{
    const TGag *row = CurRow();
    return row ? RowAmount(row->V6()) : QString();
}

QString TClassPrintFolder::GetudSmetCol_7()
{
    const TGag *row = CurRow();
    return row ? RowAmount(row->V7()) : QString();
}

// --- Totals and captions.

QString TClassPrintFolder::GetItogoStr() { return Lang2("Итого по сводке затрат", "Разом за зведенням витрат"); }
// The totals are the folder's own and are not added up from the rows. They use RowAmount so that
// they share the unit and the blanking of the columns above them.
QString TClassPrintFolder::GetItogoSum() { return FFolder ? RowAmount(FFolder->ItogoSum()) : QString(); }
QString TClassPrintFolder::GetItogoSumIz() { return FFolder ? RowAmount(FFolder->ItogoSumIz()) : QString(); }
QString TClassPrintFolder::GetItogoSumPr() { return FFolder ? RowAmount(FFolder->ItogoSumPr()) : QString(); }
QString TClassPrintFolder::GetItogoSumAdd() { return FFolder ? RowAmount(FFolder->ItogoSumAdd()) : QString(); }

QString TClassPrintFolder::GetItogoSumWithNDS()
{
    // Bypasses RowAmount: the figure stays in whole units even when the columns are in thousands,
    // and a zero print does not blank it.
    return FormatFloat(fmtMillonCent, FFolder ? FFolder->ItogoSumNDS() : 0.0);
}

QString TClassPrintFolder::GetItogoDopzatratStr()
{
    return Lang2("Итого по сводке затрат с налогами", "Разом за зведенням витрат з податками");
}

QString TClassPrintFolder::GetVarSmetaNum() { return QString::number(FFolder ? FFolder->Count() : 0); }

QString TClassPrintFolder::GetProjectOrgStr()
{
    return Lang2("Наименование проектной (научно-проектной, изыскательской) организации",
                 "Найменування проєктної (науково-проєктної, вишукувальної) організації");
}

QString TClassPrintFolder::GetSummAllName()
{
    // One value feeds both the figures and the words, so the two cannot disagree.
    const double sum = FFolder ? FFolder->ItogoSumNDS() : 0.0;
    return FormatFloat(fmtMillonCent, sum) + QStringLiteral(" (") + MoneyAsString(true, FLang, sum).toLower() +
           QLatin1Char(')');
}

QString TClassPrintFolder::GetSummAllName1() { return Lang2("Всего по сводке затрат ", "Всього за зведенням витрат "); }

QString TClassPrintFolder::GetTHead50()
{
    // The words are split by hand with a hyphen and \r, so a new wording needs its breaks placed
    // again in both languages.
    return Lang2("проект-\rных\r(научно- проектных)", "проєкт-\rних\r(науково- проєктних)");
}

// --- Published names.

const TPublishedTable &TClassPrintFolder::Published() const { return ClassPrintFolderTable(); }

const TPublishedTable &TClassPrintFolder::ClassPrintFolderTable()
{
    using C = TClassPrintFolder;
    // Built once, on the first call, on top of the base table. The getters added are those this
    // class introduces itself, not its overrides.
    static const TPublishedTable table = [] {
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        t.Int("DigCount", &C::GetDigCount);
        t.Str("THead50", &C::GetTHead50);
        t.Str("ItogoSumIz", &C::GetItogoSumIz);
        t.Str("ItogoSumPr", &C::GetItogoSumPr);
        t.Str("ItogoSumAdd", &C::GetItogoSumAdd);
        t.Str("ItogoSumWithNDS", &C::GetItogoSumWithNDS);
        t.Str("ItogoDopzatratStr", &C::GetItogoDopzatratStr);
        return t;
    }();
    return table;
}
