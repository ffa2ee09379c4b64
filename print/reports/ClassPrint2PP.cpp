/*
 * Prints the base-price and current sums of an estimate's lines, the survey index coefficients and
 * a closing total. The constructor fills the coefficient and total lists once, and SetReportForm
 * then wraps each list in a dataset of the bound report. When the report reads a field, the
 * dataset's callback stores the row number in a cursor member and asks PublishedText for the
 * value. The published table leads to a getter, which reads the list at that cursor. The cursors
 * are therefore shared between callbacks and getters, and the lists must be full before the
 * datasets are made.
 */
#include "ClassPrint2PP.h"

#include "RepReport.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassRascenkaParent.h"
#include "UClassSmetaDocument.h"
#include "Util.h"

// The host is not handed to the base constructor. It is bound at the end of the body, and the
// qualified call shows that no override of a derived class can run at that point.
TClassPrint2PP::TClassPrint2PP(TCollSmetaDocument *project, TSmetaDocument *smeta, int, bool dogCena,
                               TReportHost *host)
    : TClassPrintRascRows(project, smeta, 1, dogCena)
{
    FOnlyEnabledKinds = true;
    FRefuseBaseAx = true;
    FKindSumProc = false;
    FCheckCursorRange = true;
    FRascenkiRecNo = -1;
    // Both lists come before SetReportForm because MakeGagDataSet reads their size once as the row
    // count.
    FillKoefList();
    FillItogoList();
    if (host)
        TClassPrint2PP::SetReportForm(host);
}

TClassPrint2PP::~TClassPrint2PP() { RemoveOwnDataSets(); }

std::unique_ptr<TClassPrint2PP> CreateClassPrint2PP(TSmetaDocument *smeta)
{
    // A null estimate gives a null project too. With no host the model has no udKoef or udItogo
    // dataset until SetReportForm is called.
    return std::make_unique<TClassPrint2PP>(smeta ? smeta->Project : nullptr, smeta, 90, false);
}

// --- Datasets.

void TClassPrint2PP::RemoveOwnDataSets()
{
    // A dataset leaves its report, if that is still there, as it goes.
    FudKoef.reset();
    FudItogo.reset();
}

// The report gets only a plain pointer, while the returned pointer owns the dataset. The callback
// keeps a reference to the cursor, so the cursor must outlive the dataset; a member does. With two
// coefficients the list has three rows, heading included, so the range is 3; reading UdKoefValue
// at RecNo 2 sets udKoefRecNo to 2 and yields the second coefficient. Rows added later would not
// be counted.
std::unique_ptr<TUserDataSet> TClassPrint2PP::MakeGagDataSet(TReport &report, const QString &name,
                                                             const QStringList &fields,
                                                             const std::vector<std::unique_ptr<TGagKt>> &rows,
                                                             int &cursor)
{
    auto ds = std::make_unique<TUserDataSet>();
    ds->Name = ds->UserName = name;
    ds->Fields = fields;
    ds->RangeEndCount = int(rows.size());
    ds->OnGetValue = [this, &cursor](TUserDataSet &dataSet, const QString &field) {
        cursor = dataSet.RecNo;
        return QVariant(PublishedText(field.trimmed()));
    };
    report.AddDataSet(ds.get());
    return ds;
}

void TClassPrint2PP::SetReportForm(TReportHost *host)
{
    // On a second binding the old datasets must go first. Otherwise the new udKoef would join the
    // report while the old one of the same name still existed.
    RemoveOwnDataSets();
    TClassPrintRascRows::SetReportForm(host);
    if (TUserDataSet *ds = DataSet(rdsRascenki))
        ds->Fields << QStringLiteral("udRascenkiKtStr") << QStringLiteral("udRascenkiKt")
                   << QStringLiteral("udRascenkiBSum");
    if (TUserDataSet *ds = DataSet(rdsRascenkiD))
        ds->Fields << QStringLiteral("udRascenkiDKtStr") << QStringLiteral("udRascenkiDKt")
                   << QStringLiteral("udRascenkiDBSum");
    // Without a report the inherited binding is done but udKoef and udItogo stay empty.
    if (!host || !host->Report)
        return;
    FudKoef = MakeGagDataSet(*host->Report, QStringLiteral("udKoef"), {QStringLiteral("UdKoefName"), QStringLiteral("UdKoefValue")},
                             FKoefList, udKoefRecNo);
    FudItogo = MakeGagDataSet(
        *host->Report, QStringLiteral("udItogo"),
        {QStringLiteral("UdItogoName"), QStringLiteral("UdItogoValueB"), QStringLiteral("UdItogoValueR")}, FItogoList,
        udItogoRecNo);
}

namespace {
// An index outside the list gives null, which the getters turn into a blank text.
const TGagKt *Print2PPGag(const std::vector<std::unique_ptr<TGagKt>> &rows, int index)
{
    return index >= 0 && index < int(rows.size()) ? rows[size_t(index)].get() : nullptr;
}
} // namespace

QString TClassPrint2PP::GetudKoefName()
{
    const TGagKt *row = Print2PPGag(FKoefList, udKoefRecNo);
    return row ? row->FNameKt : QString();
}

QString TClassPrint2PP::GetudKoefValue()
{
    const TGagKt *row = Print2PPGag(FKoefList, udKoefRecNo);
    return row ? row->FValueKt : QString();
}

QString TClassPrint2PP::GetudItogoName()
{
    const TGagKt *row = Print2PPGag(FItogoList, udItogoRecNo);
    return row ? row->FNameKt : QString();
}

QString TClassPrint2PP::GetudItogoValueB()
{
    const TGagKt *row = Print2PPGag(FItogoList, udItogoRecNo);
    // In a total row FValueKt holds the sum at base prices and FValueKt2 the current sum.
    return row ? row->FValueKt : QString();
}

QString TClassPrint2PP::GetudItogoValueR()
{
    const TGagKt *row = Print2PPGag(FItogoList, udItogoRecNo);
    return row ? row->FValueKt2 : QString();
}

// --- The coefficient and total rows.

void TClassPrint2PP::FillKoefList()
{
    const QString heading = Lang2("Ки - Индексы определения сметной стоимости изыскательских работ",
                                  "Кі - Індекси визначення кошторисної вартості вишукувальних робіт ");
    // Row 0 is reserved for the heading before it is known whether a coefficient follows. If none
    // does, or there is no document, the dataset still has this one blank row.
    FKoefList.push_back(std::make_unique<TGagKt>(QString(), QString()));
    QString basis;
    bool found = false;
    const TCollKoefficent *koefs = FSmDoc ? FSmDoc->Koeff.get() : nullptr;
    for (int i = 0; koefs && i < koefs->GetCount(); ++i) {
        const TKoefficent *k = koefs->GetItem(i);
        if (!k || k->Level != 2000)
            continue;
        bool shows = false;
        // One accepted kind of works is enough, and the break keeps the coefficient to a single
        // row however many kinds accept it.
        for (TVidZatrat vz : {vzIzisk, vzIziskKamer, vzEngGeo, vzEngGeoKamer, vzEngGeoDSTU})
            if (k->CanShow(10, vz, QString())) {
                shows = true;
                break;
            }
        if (!shows)
            continue;
        FKoefList.push_back(std::make_unique<TGagKt>(k->get_NameLangI(FLang),
                                                     FormatFloat(QStringLiteral("#,##0.########"), k->get_Value())));
        // The heading quotes the basis of the first shown coefficient only. The flag is separate
        // from the text because that basis may itself be empty.
        if (!found) {
            basis = k->PrnName[LangIndex()];
            found = true;
        }
    }
    if (found)
        FKoefList.front()->FValueKt = heading + QStringLiteral("\n(") + basis + QLatin1Char(')');
}

void TClassPrint2PP::FillItogoList()
{
    const double base = FSmDoc ? FSmDoc->getSummaRub() : 0;
    // The third section of the mask serves zero, so 1234.5 keeps its decimal without padding zeros
    // while 0, also used when there is no document, prints as a dash.
    FItogoList.push_back(std::make_unique<TGagKt>(
        GetItogoStr(), FormatFloat(QStringLiteral("#,##0.#########;-#,##0.#########; -"), base), GetItogoSum()));
}

// --- Row values.

QString TClassPrint2PP::GetForm2p()
{
    if (TypeDSTU() == 5)
        return QString();
    return Lang2("Форма № 2-П (проверочная)", "Форма № 2-П (перевірочна)");
}

QString TClassPrint2PP::LineName(TRascenkaParent *line)
{
    ISmetaBasePosition &p = Position(line);
    QString table;
    const QString name = p.get_NameForPrint(FLang, fl_PrintFormulaSymb, table);
    // Under zero printing the name goes out as the position gives it, and neither DoVKPS nor
    // TakeItogs runs for the line.
    if (GetPrintSmetZero())
        return name;
    const QString text = DoVKPS(name);
    TakeItogs(*line);
    return DoTrimVK(text);
}

QString TClassPrint2PP::LineKtStr(TRascenkaParent *line)
{
    ISmetaBasePosition &p = Position(line);
    const bool fullNames = FPrintOpt && FPrintOpt->IsPrintKoefsFullNames;
    // Corrections come first, then the coefficients, parted by a carriage return. Without print
    // options the short names are used.
    return DoTrimVK(DoVKPS(p.get_PoprList(FLang, fullNames) + QLatin1Char('\r') +
                           p.get_KoefList_N2000(FLang, fullNames, TypeDSTU())));
}

QString TClassPrint2PP::LineKt(TRascenkaParent *line, const QString &mask)
{
    ISmetaBasePosition &p = Position(line);
    const TCollKoefficent *koefs = p.get_Koefs();
    // The coefficient is looked up by the line's own kind of works. A line without a coefficient
    // list counts as 0, which the callers' masks print as "-", whereas 1.5 prints as 1.50.
    return FormatFloat(mask, koefs ? koefs->GetKtByVidzat(p.get_VidZatratVal()) : 0);
}

QString TClassPrint2PP::LineBSum(TRascenkaParent *line) { return Position(line).get_SummaBasis(); }

QString TClassPrint2PP::GetudRascenkiDSostavRabot2PP()
{
    const TRascenkaParent *line = CurLineD();
    if (!line || line->Sostav[LangIndex()].isEmpty())
        return QString();
    return QStringLiteral("Состав работ:\n") + line->Sostav[LangIndex()];
}

const TPublishedTable &TClassPrint2PP::Published() const { return ClassPrint2PPTable(); }

const TPublishedTable &TClassPrint2PP::ClassPrint2PPTable()
{
    using C = TClassPrint2PP;
    // Built on the first call and shared by all instances, since it holds member pointers and no
    // object. Names not listed here are left to the TClassPrintFR table given as parent.
    static const TPublishedTable table = [] {
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        t.Str("udRascenkiRazdelSum", &C::GetudRascenkiRazdelSum);
        t.Str("RazdelItogoStr", &C::GetRazdelItogoStr);
        t.Str("udRascenkiKtStr", &C::GetudRascenkiKtStr);
        t.Str("udRascenkiKt", &C::GetudRascenkiKt);
        t.Str("udRascenkiBSum", &C::GetudRascenkiBSum);
        t.Str("udRascenkiDKtStr", &C::GetudRascenkiDKtStr);
        t.Str("udRascenkiDKt", &C::GetudRascenkiDKt);
        t.Str("udRascenkiDBSum", &C::GetudRascenkiDBSum);
        t.Str("THeadRashetBase", &C::GetTHeadRashetBase);
        t.Str("THeadKtc", &C::GetTHeadKtc);
        t.Str("udKoefName", &C::GetudKoefName);
        t.Str("udKoefValue", &C::GetudKoefValue);
        t.Str("udItogoName", &C::GetudItogoName);
        t.Str("udItogoValueB", &C::GetudItogoValueB);
        t.Str("udItogoValueR", &C::GetudItogoValueR);
        t.Str("isPrintSostavRabot", &C::GetisPrintSostavRabot);
        t.Str("isPrintCategorSlogn", &C::GetisPrintSostavRabot);
        t.Str("udRascenkiSostavRabot", &C::GetudRascenkiSostavRabot);
        t.Str("udRascenkiDSostavRabot", &C::GetudRascenkiDSostavRabot2PP);
        t.Str("udRascenkiCategorSlogn", &C::GetudRascenkiCategorSlogn);
        t.Str("udRascenkiDCategorSlogn", &C::GetudRascenkiDCategorSlogn);
        return t;
    }();
    return table;
}
