// The published names of the data provider, its user datasets and the rows
// the base fills itself: calculation lines, additional costs, signatures
// and kinds of design works.

#include "UClassPrintFR.h"

#include "RepReport.h"
#include "StrUtilsQV.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "Util.h"

namespace {

// Deletes the "#" marks outright: with an empty replacement set "a#b" gives "ab". This differs
// from DoVKPS, which turns the same mark into a carriage return, so the two are not
// interchangeable.
QString FRDataNoHash(const QString &text) { return CHRTRAN(text, QStringLiteral("#"), QString()); }

// Boolean as published text: "*" when set, "" when clear. A template can then test a row flag by
// comparing strings.
QString FRDataStar(bool on) { return on ? QStringLiteral("*") : QString(); }

// Row lookup shared by the Cur... methods. Some cursors start at -1, the published cursors accept
// whatever number a template writes, and a list is empty until its count method has run, so both
// bounds are checked here and the getters need only a null test.
template <class T>
T *FRDataRow(const std::vector<T *> &list, int index)
{
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : nullptr;
}

// A dataset: its name, fields, count operation and cursor.
struct TFRDataSetDef {
    // Plain ASCII, since it is read with fromLatin1. It becomes both Name and UserName of the
    // dataset.
    const char *Name;
    // Full published names. OnGetValue passes the requested name to PublishedText, so an entry
    // here must be spelled exactly as in ClassPrintFRTable.
    QStringList Fields;
    // Called through a pointer to a virtual member, so a form's override of the count is the one
    // that runs.
    int (TClassPrintFR::*Count)();
    // Null when there is no setter to call; the cursor field is then written directly. Of the
    // thirteen datasets this holds for udDopZatrat.
    void (TClassPrintFR::*SetCursor)(int);
};

// "udX" + "Str", "Name", ... .
QStringList FRDataFields(const QString &prefix, std::initializer_list<const char *> names)
{
    // The prefix is joined without a separator: "udIsp" and "Name" give "udIspName". The order of
    // the names is kept.
    QStringList fields;
    for (const char *n : names)
        fields << prefix + QString::fromLatin1(n);
    return fields;
}

} // namespace

// --- Published names.

const TPublishedTable &TClassPrintFR::ClassPrintFRTable()
{
    using C = TClassPrintFR;
    // Built once, on the first call, and shared by every model of this class. Nothing belonging to
    // one model may be stored in it, which is why each entry takes the model as an argument.
    static const TPublishedTable table = [] {
        // The table of TReportParam is handed over by address as the parent, so it has to live as
        // long as this one.
        TPublishedTable t(&TReportParam::ReportParamTable());
        // Identification and titles.
        t.Str("FullVersionStr", &C::GetFullVersionStr);
        // The entries hold pointers to virtual members. A form's model that overrides a getter
        // therefore answers under the same published name without registering it again.
        t.Str("VarSmetaNum", &C::GetVarSmetaNum);
        t.Str("VarSmetaShifr", &C::GetVarSmetaShifr);
        t.Str("NameSmeta", &C::GetNameSmeta);
        t.Str("NameSmeta2", &C::GetNameSmeta2);
        t.Str("NameSmeta3", &C::GetNameSmeta3);
        t.Str("NameSmeta4", &C::GetNameSmeta4);
        t.Str("NameSmeta5", &C::GetNameSmeta5);
        t.Str("NameSmeta6", &C::GetNameSmeta6);
        t.Str("ProjPrilog", &C::GetProjPrilog);
        t.Str("ProjPrilog1", &C::GetProjPrilog1);
        t.Str("ProjPrilog2", &C::GetProjPrilog2);
        t.Str("NameProjectWork", &C::GetNameProjectWork);
        t.Str("NameProjectWork2", &C::GetNameProjectWork2);
        t.Str("NameProjectWork3", &C::GetNameProjectWork3);
        t.Str("NameProjectWork4", &C::GetNameProjectWork4);
        t.Str("NameProjectWork5", &C::GetNameProjectWork5);
        t.Str("NameProjectWork6", &C::GetNameProjectWork6);
        t.Str("ZakazNum", &C::GetZakazNum);
        t.Str("ProjectNameTitle", &C::GetProjectNameTitle);
        t.Str("NamePodryad", &C::GetNamePodryad);
        t.Str("NameZakazchik", &C::GetNameZakazchik);
        t.Str("AdresObjecta", &C::GetAdresObjecta);
        t.Str("NameIziskat", &C::GetNameIziskat);
        t.Str("NameExpert", &C::GetNameExpert);
        t.Str("AdresObjectaStr", &C::GetAdresObjectaStr);
        t.Str("Form2p", &C::GetForm2p);
        t.Str("Form2pMetod", &C::GetForm2pMetod);
        t.Str("SmetStadiyaProject", &C::GetSmetStadiyaProject);
        t.Str("SmetVidIziskRabot", &C::GetSmetVidIziskRabot);
        t.Str("Language", &C::GetLanguage);
        // TypeForm() takes no part in virtual dispatch and is wrapped by hand. The static_cast
        // here and in the entries below is unchecked: the table must be used only with models that
        // are TClassPrintFR or derived from it.
        t.Add("TypeForm", TPublishedKind::String,
              [](TReportParam &m) { return QVariant(static_cast<C &>(m).TypeForm()); });
        t.Add("DogCena", TPublishedKind::Boolean,
              [](TReportParam &m) { return QVariant(static_cast<C &>(m).DogCena()); });
        // Organisation captions and headings.
        t.Str("FactoryStr", &C::GetFactoryStr);
        t.Str("ProjectOrgStr", &C::GetProjectOrgStr);
        t.Str("IziskatOrgStr", &C::GetIziskatOrgStr);
        t.Str("ZakazchikOrgStr", &C::GetZakazchikOrgStr);
        t.Str("THeadHaracterStr", &C::GetTHeadHaracterStr);
        t.Str("THeadRasNameStr", &C::GetTHeadRasNameStr);
        t.Str("THeadRashetStr", &C::GetTHeadRashetStr);
        t.Str("THeadCostStr", &C::GetTHeadCostStr);
        t.Str("THeadNppStr", &C::GetTHeadNppStr);
        t.Str("HeaderMoney", &C::GetHeaderMoney);
        t.Str("CurrMoney", &C::GetCurrMoney);
        t.Str("RascName", &C::GetRascName);
        // Estimate from construction cost.
        t.Str("CostPokazStr", &C::GetCostPokazStr);
        t.Str("PokazRashetStr", &C::GetPokazRashetStr);
        t.Str("RaschetCost", &C::GetRaschetCost);
        t.Str("CostName", &C::GetCostName);
        t.Str("KoefStr", &C::GetKoefStr);
        t.Str("KoefListName", &C::GetKoefListName);
        t.Str("KoefRashetName", &C::GetKoefRashetName);
        t.Str("KoefCostName", &C::GetKoefCostName);
        // Stages.
        t.Str("StadiiStr", &C::GetStadiiStr);
        t.Str("StadiiName", &C::GetStadiiName);
        t.Str("StadiiValue", &C::GetStadiiValue);
        t.Str("StadiiCalc", &C::GetStadiiCalc);
        t.Str("StadiiTableName", &C::GetStadiiTableName);
        t.Str("StadiiAllName", &C::GetStadiiAllName);
        t.Str("StadiiAllValue", &C::GetStadiiAllValue);
        t.Str("StadiiAllSum", &C::GetStadiiAllSum);
        // Kinds of design works.
        t.Str("VidRabotStr", &C::GetVidRabotStr);
        t.Str("VidRabotName", &C::GetVidRabotName);
        t.Str("VidRabotName1", &C::GetVidRabotName1);
        t.Str("VidRabotValue", &C::GetVidRabotValue);
        t.Str("VidRabotSum", &C::GetVidRabotSum);
        t.Str("VidRabotAllName", &C::GetVidRabotAllName);
        t.Str("VidRabotAllRashet", &C::GetVidRabotAllRashet);
        t.Str("VidRabotAllKt100", &C::GetVidRabotAllKt100);
        t.Str("VidRabotAllSum", &C::GetVidRabotAllSum);
        // Not to be confused with udVidRabot1Name further down, which is a field of the
        // udVidRabot1 dataset. The three names ending in 1 here are in no dataset's field list.
        t.Str("udVidRabotName1", &C::GetudVidRabotName1);
        t.Str("udVidRabotValue1", &C::GetudVidRabotValue1);
        t.Str("udVidRabotSum1", &C::GetudVidRabotSum1);
        // Totals.
        t.Str("SummAllName", &C::GetSummAllName);
        t.Str("SummAllName1", &C::GetSummAllName1);
        t.Str("SummAllName2", &C::GetSummAllName2);
        t.Str("SummAllNameFooter", &C::GetSummAllNameFooter);
        t.Str("ItogoStr", &C::GetItogoStr);
        t.Str("ItogoSum", &C::GetItogoSum);
        t.Str("ItogoSmetaStr", &C::GetItogoSmetaStr);
        t.Str("ItogoSmetaSum", &C::GetItogoSmetaSum);
        t.Str("IsPrintKoeffDC", &C::GetIsPrintKoeffDC);
        t.Str("KoeffDCStr", &C::GetKoeffDCStr);
        t.Str("KoeffDCVal", &C::GetKoeffDCVal);
        t.Str("TypeNalog", &C::GetTypeNalog);
        t.Str("NDSNePredusmotr", &C::GetNDSNePredusmotr);
        // Print flags and page values.
        t.Bool("IsPrintVidRabotRasc", &C::GetIsPrintVidRabotRasc);
        t.Bool("IsPrintVidRabotRazdel", &C::GetIsPrintVidRabotRazdel);
        t.Bool("IsPrintProjPartSmeta", &C::GetIsPrintProjPartSmeta);
        t.Bool("IsPrintProjPartRasc", &C::GetIsPrintProjPartRasc);
        t.Bool("IsPrintProjPartRazdel", &C::GetIsPrintProjPartRazdel);
        t.Bool("IsPrintMPZakazchik", &C::GetIsPrintMPZakazchik);
        t.Bool("IsDogovorPrice", &C::GetIsDogovorPrice);
        t.Bool("IsSolidPodp", &C::GetIsSolidPodp);
        // Makes a getter for one flag of the print options. "->*" binds tighter than "&&", so the
        // flag is read only after the null test, and a model without print options answers false.
        // The member pointer is captured by value because the getter outlives this function.
        const auto option = [](bool TPrintDoc::*flag) {
            return [flag](TReportParam &m) { return QVariant(m.PrintOpt() && m.PrintOpt()->*flag); };
        };
        // The same test as above, published as "*" or "" for entries whose kind is String.
        const auto optionStar = [](bool TPrintDoc::*flag) {
            return [flag](TReportParam &m) { return QVariant(FRDataStar(m.PrintOpt() && m.PrintOpt()->*flag)); };
        };
        t.Add("IsObjNameTitle", TPublishedKind::Boolean, option(&TPrintDoc::IsObjNameTitle));
        t.Add("IsStadProjTitle", TPublishedKind::Boolean, option(&TPrintDoc::IsStadProjTitle));
        t.Add("PrintNumbOfRasc", TPublishedKind::Boolean, option(&TPrintDoc::PrintNumbOfRasc));
        t.Add("PrintNumbOfMeaningfulLine", TPublishedKind::Boolean, option(&TPrintDoc::PrintNumbOfMeaningfulLine));
        t.Add("IsMirrorField", TPublishedKind::Boolean, option(&TPrintDoc::MirrorField));
        t.Add("IsPrintNakladnInf", TPublishedKind::String, optionStar(&TPrintDoc::IsPrintNakladnInf));
        t.Add("IsPrintObshDogSum", TPublishedKind::String, optionStar(&TPrintDoc::IsPrintObshDogSum));
        t.Add("IsPrintPredVipoln", TPublishedKind::String, optionStar(&TPrintDoc::IsPrintPredVipoln));
        t.Add("IsPrintAvansSum", TPublishedKind::String, optionStar(&TPrintDoc::IsPrintAvansSum));
        // Set is "1" here and not "*", so this entry cannot go through optionStar without changing
        // what a template compares with.
        t.Add("IsPrintFullSMRin1P", TPublishedKind::String, [](TReportParam &m) {
            return QVariant(m.PrintOpt() && m.PrintOpt()->IsPrintFullSMRin1P ? QStringLiteral("1") : QString());
        });
        t.Str("MPZakazchik", &C::GetMPZakazchik);
        t.Str("MPPodryadchik", &C::GetMPPodryadchik);
        // One of the few entries with a writer. Reading takes the print options, or 0 without
        // them; writing goes through SetOrientation and leaves the null handling to it.
        t.Add(
            "Orientation", TPublishedKind::Integer,
            [](TReportParam &m) { return QVariant(m.PrintOpt() ? int(m.PrintOpt()->Orientation) : 0); },
            [](TReportParam &m, const QVariant &v) { m.SetOrientation(v.toInt()); });
        // Published as a tenth of the stored number. Dividing by 10.0 and not by 10 keeps the
        // fraction: a stored 155 gives 15.5. Without print options the margin is 0.
        t.Add("MarginLeft", TPublishedKind::Float,
              [](TReportParam &m) { return QVariant(m.PrintOpt() ? m.PrintOpt()->MarginLeft / 10.0 : 0.0); });
        t.Add("MarginTop", TPublishedKind::Float,
              [](TReportParam &m) { return QVariant(m.PrintOpt() ? m.PrintOpt()->MarginTop / 10.0 : 0.0); });
        t.Str("IsIzisk", &C::GetIsIzisk);
        t.Str("UrovenCen", &C::GetUrovenCen);
        t.Str("UrovenCenNa", &C::GetUrovenCenNa);
        // Answers "" for every model and ignores the options. The name stays in the table, so a
        // template that refers to it finds an entry.
        t.Add("IsPrintAdres", TPublishedKind::String, [](TReportParam &) { return QVariant(QString()); });

        // Rows of the datasets.
        t.Str("RaschName", &C::GetRaschName);
        t.Str("RaschRashet", &C::GetRaschRashet);
        t.Str("RaschRasshifr", &C::GetRaschRasshifr);
        t.Str("RaschValue", &C::GetRaschValue);
        t.Str("RaschSum", &C::GetRaschSum);
        t.Str("RaschNAlignRight", &C::GetRaschNAlignRight);
        t.Str("RaschNBold", &C::GetRaschNBold);
        t.Str("RaschIsServiceVar", &C::GetRaschIsServiceVar);
        t.Str("RaschNameVar", &C::GetRaschNameVar);
        t.Str("HeaderRaschStr", &C::GetHeaderRaschStr);
        t.Str("IsRaschCom", &C::GetIsRaschCom);
        t.Str("DopZatratName", &C::GetDopZatratName);
        t.Str("DopZatratName1", &C::GetDopZatratName1);
        t.Str("DopZatratRashet", &C::GetDopZatratRashet);
        t.Str("DopZatratRasshifr", &C::GetDopZatratRasshifr);
        t.Str("DopZatratValue", &C::GetDopZatratValue);
        t.Str("DopZatratNAlignRight", &C::GetDopZatratNAlignRight);
        t.Str("DopZatratNBold", &C::GetDopZatratNBold);
        t.Str("PodpisiName", &C::GetPodpisiName);
        t.Str("PodpisiDolg", &C::GetPodpisiDolg);
        t.Str("PodpisiPlace", &C::GetPodpisiPlace);
        t.Str("PodpisiIsFreeStr", &C::GetPodpisiIsFreeStr);
        t.Str("udVidRabotName", &C::GetudVidRabotName);
        t.Str("udVidRabotStr", &C::GetudVidRabotStr);
        t.Str("udVidRabotSum", &C::GetudVidRabotSum);
        t.Str("udVidRabotValue", &C::GetudVidRabotValue);
        t.Str("udRascenkiStr", &C::GetudRascenkiStr);
        t.Str("udRascenkiName", &C::GetudRascenkiName);
        t.Str("udRascenkiValue", &C::GetudRascenkiValue);
        t.Str("udRascenkiSum", &C::GetudRascenkiSum);
        t.Str("udRascenkiIsRazdel", &C::GetudRascenkiIsRazdel);
        t.Str("udRascenkiVRno100", &C::GetudRascenkiVRno100);
        t.Str("udRascenkiCno100", &C::GetudRascenkiCno100);
        t.Str("udRascenkiIsNote", &C::GetudRascenkiIsNote);
        t.Str("udRascenkiDStr", &C::GetudRascenkiDStr);
        t.Str("udRascenkiDName", &C::GetudRascenkiDName);
        t.Str("udRascenkiDValue", &C::GetudRascenkiDValue);
        t.Str("udRascenkiDSum", &C::GetudRascenkiDSum);
        t.Str("udRascenkiDVRno100", &C::GetudRascenkiDVRno100);
        t.Str("udRascenkiDCno100", &C::GetudRascenkiDCno100);
        t.Str("udRascenkiDIsNote", &C::GetudRascenkiDIsNote);
        // The count as text, because udRascenkiD lists CountStr among its fields and dataset
        // values are delivered through PublishedText. It asks the virtual count method, so an
        // override that refills its list does so on each read.
        t.Add("udRascenkiDCountStr", TPublishedKind::String,
              [](TReportParam &m) { return QVariant(QString::number(static_cast<C &>(m).GetudRascenkiDCount())); });
        // The raw cursor, with no 1 added: -1 until it is first set, and inside a dataset request
        // the RecNo that OnGetValue has just stored. A template that wants numbering from 1 has to
        // add it.
        t.Add("udRascenkiDRecNoStr", TPublishedKind::String,
              [](TReportParam &m) { return QVariant(QString::number(static_cast<C &>(m).FRascenkiDRecNo)); });
        t.Str("udConstructivStr", &C::GetudConstructivStr);
        t.Str("udConstructivName", &C::GetudConstructivName);
        t.Str("udConstructivValue", &C::GetudConstructivValue);
        t.Str("udConstructivSum", &C::GetudConstructivSum);
        t.Str("udConstructiv1Str", &C::GetudConstructiv1Str);
        t.Str("udConstructiv1Name", &C::GetudConstructiv1Name);
        t.Str("udConstructiv1Value", &C::GetudConstructiv1Value);
        t.Str("udConstructiv1Sum", &C::GetudConstructiv1Sum);
        t.Str("udConstructiv2Str", &C::GetudConstructiv2Str);
        t.Str("udConstructiv2Name", &C::GetudConstructiv2Name);
        t.Str("udConstructiv2Value", &C::GetudConstructiv2Value);
        t.Str("udConstructiv2Sum", &C::GetudConstructiv2Sum);
        t.Str("udVidRabot1Str", &C::GetudVidRabot1Str);
        t.Str("udVidRabot1Name", &C::GetudVidRabot1Name);
        t.Str("udVidRabot1Value", &C::GetudVidRabot1Value);
        t.Str("udVidRabot1Sum", &C::GetudVidRabot1Sum);
        t.Str("udVidRabot2Str", &C::GetudVidRabot2Str);
        t.Str("udVidRabot2Name", &C::GetudVidRabot2Name);
        t.Str("udVidRabot2Value", &C::GetudVidRabot2Value);
        t.Str("udVidRabot2Sum", &C::GetudVidRabot2Sum);
        t.Str("udIspName", &C::GetudIspName);
        t.Str("udIspCol", &C::GetudIspCol);
        t.Str("udIspRabota", &C::GetudIspRabota);
        t.Str("udIspZatTrud", &C::GetudIspZatTrud);
        t.Str("udIspZatTrudTD", &C::GetudIspZatTrudTD);
        t.Str("udIspZatTrudGD", &C::GetudIspZatTrudGD);
        t.Str("udIspZarPlatTD", &C::GetudIspZarPlatTD);
        t.Str("udIspZarPlatGD", &C::GetudIspZarPlatGD);
        t.Str("udIspZarPlat1D", &C::GetudIspZarPlat1D);
        t.Str("udIspZarPlatAll", &C::GetudIspZarPlatAll);
        t.Str("udSmetStadii", &C::GetudSmetStadii);
        t.Str("udSmetName", &C::GetudSmetName);
        t.Str("udSmetNN", &C::GetudSmetNN);
        t.Str("udSmetIzSum", &C::GetudSmetIzSum);
        t.Str("udSmetPrSum", &C::GetudSmetPrSum);
        t.Str("udSmetSum", &C::GetudSmetSum);
        t.Str("udSmetMode", &C::GetudSmetMode);
        t.Str("udSmetCol_4", &C::GetudSmetCol_4);
        t.Str("udSmetCol_5", &C::GetudSmetCol_5);
        t.Str("udSmetCol_6", &C::GetudSmetCol_6);
        t.Str("udSmetCol_7", &C::GetudSmetCol_7);

        // Row counts (integers: templates read them through the datasets).
        t.Int("RaschCount", &C::GetRaschCount);
        t.Int("udRascenkiCount", &C::GetudRascenkiCount);
        // Reading a count is not passive. This one, RaschCount, DopZatratCount and PodpisiCount
        // clear and refill their row lists, so row pointers taken earlier should not be kept
        // across the read.
        t.Int("udVidRabotCount", &C::GetudVidRabotCount);
        t.Int("DopZatratCount", &C::GetDopZatratCount);
        t.Int("PodpisiCount", &C::GetPodpisiCount);
        t.Int("udConstructivCount", &C::GetudConstructivCount);
        t.Int("udSmetCount", &C::GetudSmetCount);
        t.Int("udRascenkiDCount", &C::GetudRascenkiDCount);
        t.Int("udIspCount", &C::GetudIspCount);
        t.Int("udVidRabot1Count", &C::GetudVidRabot1Count);
        t.Int("udVidRabot2Count", &C::GetudVidRabot2Count);
        t.Int("udConstructiv1Count", &C::GetudConstructiv1Count);
        t.Int("udConstructiv2Count", &C::GetudConstructiv2Count);

        // Cursors, read-write; udDopZatrat's is the field itself.
        const struct {
            const char *Name;
            // Used for reading every cursor, and for writing when Set is null.
            int C::*Field;
            // Null means that a write goes straight to Field. Otherwise the setter is called, so
            // that a form's override of it notices the move.
            void (C::*Set)(int);
        } cursors[] = {
            {"RaschRecNo", &C::FRaschRecNo, &C::SetRaschRecNo},
            {"udRascenkiRecNo", &C::FRascenkiRecNo, &C::SetudRascenkiRecNo},
            {"udVidRabotRecNo", &C::FVidRabotRecNo, &C::SetudVidRabotRecNo},
            {"DopZatratRecNo", &C::FDopZatratRecNo, nullptr},
            {"PodpisiRecNo", &C::FPodpisiRecNo, &C::SetPodpisiRecNo},
            {"udConstructivRecNo", &C::FConstructivRecNo, &C::SetudConstructivRecNo},
            {"udSmetRecNo", &C::FSmetRecNo, &C::SetudSmetRecNo},
            {"udRascenkiDRecNo", &C::FRascenkiDRecNo, &C::SetudRascenkiDRecNo},
            {"udIspRecNo", &C::FIspRecNo, &C::SetudIspRecNo},
            {"udVidRabot1RecNo", &C::FVidRabot1RecNo, &C::SetudVidRabot1RecNo},
            {"udVidRabot2RecNo", &C::FVidRabot2RecNo, &C::SetudVidRabot2RecNo},
            {"udConstructiv1RecNo", &C::FConstructiv1RecNo, &C::SetudConstructiv1RecNo},
            {"udConstructiv2RecNo", &C::FConstructiv2RecNo, &C::SetudConstructiv2RecNo},
        };
        for (const auto &d : cursors) {
            // Field and setter are copied out of the array entry and captured by value. The array
            // is local to this initialiser, so a captured reference to d would dangle by the time
            // a template uses the cursor.
            const auto field = d.Field;
            const auto set = d.Set;
            t.Add(
                d.Name, TPublishedKind::Integer,
                [field](TReportParam &m) { return QVariant(static_cast<C &>(m).*field); },
                [field, set](TReportParam &m, const QVariant &v) {
                    C &model = static_cast<C &>(m);
                    // No range check is made on the value: a row outside the list simply yields
                    // empty texts later. A value that is not a number becomes 0 in toInt and so
                    // selects the first row.
                    if (set)
                        (model.*set)(v.toInt());
                    else
                        model.*field = v.toInt();
                });
        }
        // Past this point the table is const. A form that needs more names can build its own table
        // with this one as the parent, as is done here with that of TReportParam.
        return t;
    }();
    return table;
}

// Virtual, so a model with further names returns its own table here. Name lookups depend on this
// being the table that matches the model's real class.
const TPublishedTable &TClassPrintFR::Published() const { return ClassPrintFRTable(); }

// --- Datasets.

void TClassPrintFR::CreateDataSets()
{
    using C = TClassPrintFR;
    // The entries must stand in the order of TReportDataSetIndex, because the loop stores entry i
    // in slot i and DataSet() looks it up by that index. A missing entry would still compile, but
    // would leave a null Name and a null Count that the loop then uses.
    const TFRDataSetDef defs[rdsCount] = {
        {"udRasch",
         {QStringLiteral("RaschName"), QStringLiteral("RaschRashet"), QStringLiteral("RaschRasshifr"),
          QStringLiteral("RaschValue"), QStringLiteral("RaschSum"), QStringLiteral("RaschNAlignRight"),
          QStringLiteral("RaschNBold"), QStringLiteral("RaschNameVar")},
         &C::GetRaschCount, &C::SetRaschRecNo},
        {"udRascenki",
         FRDataFields(QStringLiteral("udRascenki"), {"Str", "Name", "Value", "Sum", "IsRazdel", "VRno100", "Cno100"}),
         &C::GetudRascenkiCount, &C::SetudRascenkiRecNo},
        {"udVidRabot", FRDataFields(QStringLiteral("udVidRabot"), {"Str", "Name", "Value", "Sum"}),
         &C::GetudVidRabotCount, &C::SetudVidRabotRecNo},
        {"udDopZatrat",
         {QStringLiteral("DopZatratName"), QStringLiteral("DopZatratRashet"), QStringLiteral("DopZatratRasshifr"),
          QStringLiteral("DopZatratValue"), QStringLiteral("SummAllName"), QStringLiteral("DopZatratNAlignRight"),
          QStringLiteral("DopZatratNBold")},
         &C::GetDopZatratCount, nullptr},
        {"udPodpisi", {QStringLiteral("PodpisiDolg"), QStringLiteral("PodpisiName"), QStringLiteral("PodpisiPlace")},
         &C::GetPodpisiCount, &C::SetPodpisiRecNo},
        {"udConstructiv", FRDataFields(QStringLiteral("udConstructiv"), {"Str", "Name", "Value", "Sum"}),
         &C::GetudConstructivCount, &C::SetudConstructivRecNo},
        {"udSmet",
         FRDataFields(QStringLiteral("udSmet"),
                      {"Stadii", "Name", "NN", "IzSum", "PrSum", "Sum", "Col_4", "Col_5", "Col_6", "Col_7"}),
         &C::GetudSmetCount, &C::SetudSmetRecNo},
        {"udRascenkiD",
         FRDataFields(QStringLiteral("udRascenkiD"),
                      {"Str", "Name", "Value", "Sum", "CountStr", "RecNoStr", "VRno100", "Cno100"}),
         &C::GetudRascenkiDCount, &C::SetudRascenkiDRecNo},
        {"udIsp",
         FRDataFields(QStringLiteral("udIsp"), {"Name", "Col", "ZatTrud", "ZatTrudTD", "ZatTrudGD", "ZarPlatTD",
                                                "ZarPlatGD", "ZarPlat1D", "ZarPlatAll"}),
         &C::GetudIspCount, &C::SetudIspRecNo},
        {"udVidRabot1", FRDataFields(QStringLiteral("udVidRabot1"), {"Str", "Name", "Value", "Sum"}),
         &C::GetudVidRabot1Count, &C::SetudVidRabot1RecNo},
        {"udVidRabot2", FRDataFields(QStringLiteral("udVidRabot2"), {"Str", "Name", "Value", "Sum"}),
         &C::GetudVidRabot2Count, &C::SetudVidRabot2RecNo},
        {"udConstructiv1", FRDataFields(QStringLiteral("udConstructiv1"), {"Str", "Name", "Value", "Sum"}),
         &C::GetudConstructiv1Count, &C::SetudConstructiv1RecNo},
        {"udConstructiv2", FRDataFields(QStringLiteral("udConstructiv2"), {"Str", "Name", "Value", "Sum"}),
         &C::GetudConstructiv2Count, &C::SetudConstructiv2RecNo},
    };
    // Needs a bound host: FReportForm is dereferenced without a test, so the host has to be set
    // before this method is called.
    TReport *report = FReportForm->Report;
    for (int i = 0; i < rdsCount; ++i) {
        const TFRDataSetDef &d = defs[i];
        auto ds = std::make_unique<TUserDataSet>();
        // Name and UserName are the same text, so a template finds the dataset under either.
        ds->Name = QString::fromLatin1(d.Name);
        ds->UserName = ds->Name;
        ds->Fields = d.Fields;
        // Copied because defs is gone when the method returns, while the handler below lives as
        // long as the dataset.
        const auto setCursor = d.SetCursor;
        // Every request first moves the cursor to the engine's row, so that
        // a getter reads the current item through it.
        ds->OnGetValue = [this, setCursor](TUserDataSet &dataSet, const QString &field) {
            // Each dataset moves only its own cursor, so nested bands over different datasets do
            // not disturb one another. Two loops over the same dataset share one cursor.
            if (setCursor)
                (this->*setCursor)(dataSet.RecNo);
            else
                FDopZatratRecNo = dataSet.RecNo;
            // The name is not compared with Fields, so any published name answers through any
            // dataset, for example RaschIsServiceVar, which udRasch does not list. Blanks around
            // the name are removed before the lookup.
            return QVariant(PublishedText(field.trimmed()));
        };
        // Fixes the number of rows and, for the lists the base fills itself, also fills the list
        // that the getters read. It is a snapshot: if rows are added or removed later, the count
        // has to be taken again. While a base constructor is running, the virtual call reaches the
        // base's count and not that of a form.
        ds->RangeEndCount = (this->*d.Count)();
        // The report gets a plain pointer and the model remains the owner. Moving the unique_ptr
        // into its slot afterwards does not move the dataset itself, so the pointer held by the
        // report stays valid.
        report->AddDataSet(ds.get());
        FDataSets[size_t(i)] = std::move(ds);
    }
}

// Leaves the thirteen slots null, not dangling: DataSet() then answers none, RecountDataSet does
// nothing, and a second call is harmless. CreateDataSets can fill the slots again for another
// host.
void TClassPrintFR::RemoveDataSets()
{
    // A dataset leaves its report, if that is still there, as it goes.
    for (auto &ds : FDataSets)
        ds.reset();
}

// Brings the row count of a dataset up to date after the print options have changed, without
// making the dataset anew. The report keeps the same pointer.
void TClassPrintFR::RecountDataSet(TReportDataSetIndex index)
{
    TUserDataSet *ds = FDataSets[size_t(index)].get();
    // Before the model is bound there is no dataset to update. The row list is not refilled in
    // that case either.
    if (!ds)
        return;
    // Only rdsPodpisi and rdsRasch are served: every index other than rdsPodpisi receives the
    // count of calculation lines. Another dataset needs a branch of its own here before it is
    // passed in.
    ds->RangeEndCount = index == rdsPodpisi ? GetPodpisiCount() : GetRaschCount();
}

// --- Row counts.

namespace {

// A calculation line prints unless it is 0 and carries a variable of its
// own (a "$" marks a heading line, which always prints).
bool FRDataRaschTaken(const TDopZatrati &line)
{
    // Comes before the rule on zeros, so even a "$" heading is dropped when it is not marked for
    // calculation.
    if (!line.IsCalc)
        return false;
    // A variable made only of blanks counts as none. With a Value of 0, a line with variable "КОМ"
    // is dropped, while one with "" or with "$X" is kept. The comparison with 0 is exact: a value
    // of 0.001 prints even if its mask later rounds it to zero.
    const QString var = line.FNameVar.trimmed();
    return !(line.Value == 0 && !var.isEmpty() && !line.FNameVar.contains(QLatin1Char('$')));
}

} // namespace

// Collects the printable lines of the estimate in their stored order. CurRasch indexes this list,
// so it must have run before any Rasch getter and again after the lines change. The list only
// points at the lines; the estimate owns them and must outlive their use.
int TClassPrintFR::GetRaschCount()
{
    FRaschList.clear();
    // Cleared on each pass; otherwise a trip line found earlier would keep the flag set after that
    // line is gone.
    FIsRaschCom = false;
    // A print of the project itself has no estimate and so gets no calculation rows.
    if (FSmDoc && FSmDoc->Rasch) {
        const TCollDopZatrati &list = *FSmDoc->Rasch;
        for (int i = 0; i < list.GetCount(); ++i) {
            TDopZatrati *line = list.GetItem(i);
            // Null items are left out, so any index inside the list leads to a real line.
            if (!line || !FRDataRaschTaken(*line))
                continue;
            FRaschList.push_back(line);
            // Looks only at lines that print: a trip line with a value of 0 was dropped above and
            // does not set the flag. The match is exact, with no trimming, so a name with a stray
            // blank is not recognised. GetIsRaschCom publishes the result.
            if (line->FNameVar == QStringLiteral("BUSINESS_TRIP") || line->FNameVar == QStringLiteral("КОМ"))
                FIsRaschCom = true;
        }
    }
    return int(FRaschList.size());
}

// Counts by the same rule as GetRaschCount but leaves FRaschList and FIsRaschCom untouched, so it
// can be asked while rows are being printed. Both must go on using FRDataRaschTaken, or the two
// counts will disagree.
int TClassPrintFR::GetSmtRaschCount()
{
    int count = 0;
    if (FSmDoc && FSmDoc->Rasch) {
        const TCollDopZatrati &list = *FSmDoc->Rasch;
        for (int i = 0; i < list.GetCount(); ++i)
            if (const TDopZatrati *line = list.GetItem(i); line && FRDataRaschTaken(*line))
                ++count;
    }
    return count;
}

// Refills the rows of udDopZatrat. Unlike the calculation lines, a line with a value of 0 stays
// in.
int TClassPrintFR::GetDopZatratCount()
{
    FDopZatratList.clear();
    // The project is required even when an estimate is printed. The list is already cleared, so no
    // rows of an earlier state remain.
    if (!FProj)
        return 0;
    if (TCollDopZatrati *list = GetDopZat())
        for (int i = 0; i < list->GetCount(); ++i) {
            TDopZatrati *line = list->GetItem(i);
            // For an estimate a line must also be marked IsLocSmt; for the project as a whole
            // IsCalc is enough. A line with IsCalc set and IsLocSmt clear therefore appears in the
            // project's print and not in the estimate's.
            if (line && line->IsCalc && (!FSmDoc || line->IsLocSmt))
                FDopZatratList.push_back(line);
        }
    return int(FDopZatratList.size());
}

// Signatures come from the print options and not from the document, so a change of options makes
// the list stale until this runs again. Without options there are none.
int TClassPrintFR::GetPodpisiCount()
{
    FPodpisiList.clear();
    if (FPrintOpt && FPrintOpt->Podpis)
        for (int i = 0; i < FPrintOpt->Podpis->Count(); ++i)
            if (TPodpis *p = FPrintOpt->Podpis->Item(i); p && p->IsPrint)
                FPodpisiList.push_back(p);
    return int(FPodpisiList.size());
}

int TClassPrintFR::GetudVidRabotCount()
{
    FVidRabotList.clear();
    // The estimate's own list wins even when it is null: there is no fallback to the project once
    // an estimate is present.
    TCollProcentRasc *proc = FSmDoc ? FSmDoc->Proc.get() : FProj ? FProj->get_Proc() : nullptr;
    if (proc)
        for (int i = 0; i < proc->GetCount(); ++i)
            if (TProcentRasc *item = proc->GetItem(i); item && item->FIsEnable)
                FVidRabotList.push_back(item);
    return int(FVidRabotList.size());
}

// --- Current rows.

TDopZatrati *TClassPrintFR::CurRasch() const { return FRDataRow(FRaschList, FRaschRecNo); }
// The cursor has no setter; it is written by the dataset handler or through the published
// DopZatratRecNo.
TDopZatrati *TClassPrintFR::CurDopZatrat() const { return FRDataRow(FDopZatratList, FDopZatratRecNo); }
// Null until GetPodpisiCount has found at least one signature to print.
TPodpis *TClassPrintFR::CurPodpis() const { return FRDataRow(FPodpisiList, FPodpisiRecNo); }
// The cursor starts at 0, so once the list is filled the first row can be read without a cursor
// move.
TProcentRasc *TClassPrintFR::CurVidRabot() const { return FRDataRow(FVidRabotList, FVidRabotRecNo); }

// --- Calculation lines.

QString TClassPrintFR::DopZatratValueText(const TDopZatrati &line)
{
    // A money line shows how it was reached, its formula in figures, because its amount stands in
    // the column of sums. A line named "КОЭФ" is the exception: it is shown as a number even when
    // its kind is money.
    if (line.Kind == kdMoney && line.FNameVar != QStringLiteral("КОЭФ"))
        return FRDataNoHash(line.FormulaDig);
    // The value goes in as it is, without GetThousMult, since this branch serves coefficients and
    // other figures that are not sums of money.
    return FormatFloat(GetfmtPrnDZ(line, false), line.Value);
}

QString TClassPrintFR::GetRaschName()
{
    const TDopZatrati *line = CurRasch();
    if (!line)
        return QString();
    // The carriage return is added even if the second part is empty. The array needs LangIndex,
    // which maps every language but 1 to 0, while getNamePrintable is given the language as
    // stored.
    return line->Name[LangIndex()] + QLatin1Char('\r') + line->getNamePrintable(FLang, GetPrintSmetZero());
}

QString TClassPrintFR::GetRaschRashet()
{
    const TDopZatrati *line = CurRasch();
    // The calculation text contains figures, so a zero print leaves it blank.
    if (!line || GetPrintSmetZero())
        return QString();
    const bool full = FPrintOpt && FPrintOpt->IsPrintKoefsFullNames;
    // The print option chooses between two prepared texts, with coefficients under their full
    // names or in the shorter form. Without print options the shorter one is used.
    QString text =
        FRDataNoHash(full ? line->NameRaschObosnov_KtFullName[LangIndex()] : line->NameRaschObosnov_Kt[LangIndex()]);
    // Removes line feeds at the end only: "abc\n\n" becomes "abc". A carriage return at the end
    // stops the loop and stays.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QString TClassPrintFR::GetRaschRasshifr()
{
    const TDopZatrati *line = CurRasch();
    // The note and the calculation are joined with no separator. In a zero print GetRaschRashet is
    // empty, so the note alone remains.
    return line ? FRDataNoHash(line->NamePrim[LangIndex()]) + GetRaschRashet() : QString();
}

QString TClassPrintFR::GetRaschValue()
{
    const TDopZatrati *line = CurRasch();
    // IsPrint hides this column only. GetRaschSum does not look at it, so such a line still shows
    // its amount.
    if (!line || GetPrintSmetZero() || !line->IsPrint)
        return QString();
    return DopZatratValueText(*line);
}

QString TClassPrintFR::GetRaschSum()
{
    const TDopZatrati *line = CurRasch();
    // Headings marked with "$" and coefficients have no amount. Without this test a coefficient of
    // 1.2 would be formatted as money and, in a print in thousands, scaled down to 0.0012.
    if (!line || GetPrintSmetZero() || line->FNameVar.contains(QLatin1Char('$')) || line->Kind == kdKoef ||
        line->FNameVar == QStringLiteral("КОЭФ"))
        return QString();
    // Scaled just before formatting, leaving the stored value alone: 12500 is formatted as 12.5
    // when thousands are shown and as 12500 otherwise. The mask is requested with printZero true,
    // unlike in the value column.
    return FormatFloat(GetfmtPrnDZ(*line, true), line->Value * GetThousMult());
}

QString TClassPrintFR::GetRaschNAlignRight()
{
    const TDopZatrati *line = CurRasch();
    return FRDataStar(line && line->AlignRight);
}

QString TClassPrintFR::GetRaschNBold()
{
    const TDopZatrati *line = CurRasch();
    return FRDataStar(line && line->FormatBold);
}

QString TClassPrintFR::GetRaschIsServiceVar()
{
    const TDopZatrati *line = CurRasch();
    // The "$" may stand anywhere in the name. This is the same test that lets a zero line into the
    // list and keeps its sum blank.
    return FRDataStar(line && line->FNameVar.contains(QLatin1Char('$')));
}

QString TClassPrintFR::GetRaschNameVar()
{
    const TDopZatrati *line = CurRasch();
    // Given as stored, untrimmed, so a template comparing names sees any blanks.
    return line ? line->FNameVar : QString();
}

// --- Additional costs.

QString TClassPrintFR::GetDopZatratName()
{
    const TDopZatrati *line = CurDopZatrat();
    if (!line)
        return QString();
    const QString name = line->Name[LangIndex()];
    // An unnamed row gives one space, while a cursor outside the list gives "". A template can
    // thus tell an existing row without a name from no row.
    return name.isEmpty() ? QStringLiteral(" ") : name;
}

QString TClassPrintFR::GetDopZatratRashet()
{
    const TDopZatrati *line = CurDopZatrat();
    // In this dataset the formula or figure is published as Rashet; the calculation lines publish
    // the same text as RaschValue. The conditions are those of GetRaschValue.
    if (!line || GetPrintSmetZero() || !line->IsPrint)
        return QString();
    return DopZatratValueText(*line);
}

QString TClassPrintFR::GetDopZatratRasshifr()
{
    const TDopZatrati *line = CurDopZatrat();
    // The note alone, without the calculation that GetRaschRasshifr appends. It is not blanked in
    // a zero print.
    return line ? FRDataNoHash(line->NamePrim[LangIndex()]) : QString();
}

QString TClassPrintFR::GetDopZatratValue()
{
    const TDopZatrati *line = CurDopZatrat();
    // Stricter than GetRaschSum: only kdMoney passes, where the other refuses kdKoef and lets the
    // remaining kinds through. The variable name is not considered, so a money line named "КОЭФ"
    // does show an amount here.
    if (!line || GetPrintSmetZero() || line->Kind != kdMoney)
        return QString();
    return FormatFloat(GetfmtPrnDZ(*line, true), line->Value * GetThousMult());
}

QString TClassPrintFR::GetDopZatratNAlignRight()
{
    const TDopZatrati *line = CurDopZatrat();
    return FRDataStar(line && line->AlignRight);
}

QString TClassPrintFR::GetDopZatratNBold()
{
    const TDopZatrati *line = CurDopZatrat();
    return FRDataStar(line && line->FormatBold);
}

// --- Signatures.

QString TClassPrintFR::GetPodpisiName()
{
    const TPodpis *p = CurPodpis();
    // Names and positions are not figures, so a zero print keeps them.
    return p ? p->Name[LangIndex()] : QString();
}

QString TClassPrintFR::GetPodpisiDolg()
{
    const TPodpis *p = CurPodpis();
    return p ? p->Dolg[LangIndex()] : QString();
}

QString TClassPrintFR::GetPodpisiIsFreeStr()
{
    const TPodpis *p = CurPodpis();
    return FRDataStar(p && p->IsFreeString);
}

// --- Kinds of design works.

QString TClassPrintFR::GetudVidRabotStr()
{
    const TProcentRasc *item = CurVidRabot();
    // Gets the language as stored, not LangIndex, and leaves the choice of text to the item.
    return item ? item->GetNameValue(FLang) : QString();
}

QString TClassPrintFR::GetudVidRabotSum()
{
    const TProcentRasc *item = CurVidRabot();
    if (!item || GetPrintSmetZero())
        return QString();
    // Uses the general amount mask, since these rows are not additional-cost lines for
    // GetfmtPrnDZ. No estimate is needed, so the sums also print for a project.
    return FormatFloat(GetfmtPrn(), item->FSummaStatic * GetThousMult());
}

QString TClassPrintFR::GetudVidRabotValue()
{
    const TProcentRasc *item = CurVidRabot();
    // The stage and the coefficients both come from the estimate. In a project print the rows are
    // there, with names and sums, but this column is empty.
    if (!item || !FSmDoc || FPrintSmetZeroInt == 1)
        return QString();
    // Coefficients are matched to the kind of work by its ID, not by position. None found leaves
    // the bare percentage.
    const TKoefProc *koef = FSmDoc->KoefProc ? FSmDoc->KoefProc->ItemOfProc(item->ID) : nullptr;
    QString text;
    // The list of coefficients stands on lines of its own above the percentage, hence a carriage
    // return on both sides.
    if (koef)
        text += QLatin1Char('\r') + koef->GetKoefList(FLang) + QLatin1Char('\r');
    const int stage = FSmDoc->FStadSmeta;
    // The percentage for the estimate's own stage, before coefficients. The mask keeps at most two
    // decimals and drops trailing zeros: 12.50 prints as 12.5%.
    text += FormatFloat(QStringLiteral("#0.##"), item->Get_Value(stage)) + QLatin1Char('%');
    // The multiplication and its result are added only if there is something to multiply by. With
    // a percentage of 10 and a result of 12, the line reads "10%", then the multipliers, then " =
    // 12%"; with an empty list it ends at "10%".
    if (koef && koef->Koef.GetCount() > 0) {
        // GetListMult needs a string variable for its first argument. What it may leave there is
        // not used in this column.
        QString labour;
        text += koef->Koef.GetListMult(labour, QString()) + QStringLiteral(" = ") +
                FormatFloat(QStringLiteral("#0.##"), item->get_ResultP(stage)) + QLatin1Char('%');
    }
    return text;
}
