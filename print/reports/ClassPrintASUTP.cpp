/*
 * Turns one estimate into rows and strings that a report reads by name. GetudRascenkiCount
 * collects one row per non-empty price table; SetudRascenkiRecNo selects one and refills three
 * dependent lists: factors, price composition and coefficients. The text getters read the current
 * row of their list, so its count method must run first. Row 0 of each dependent list is a
 * heading. TGag rows belong to FGagList; the lists hold plain pointers. ClassPrintASUTPTable ties
 * report names to these methods on top of the base's names.
 */
#include "ClassPrintASUTP.h"

#include "RepReport.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "UClassRascenkaASUTP.h"
#include "UClassSmeta.h"
#include "UClassSmetaASUTP.h"
#include "Util.h"

namespace {

// The table headings THead10 ... THead40 and the cost heading.
const char *const ASUTPHeaderText[2][5] = {
    {"№   п/п", "Характеристика объекта строительства или вида работ",
     "Наименование документа обоснования и №№ частей, глав, таблиц, пунктов", "Расчет стоимости", "Стоимость, "},
    {"Ч.ч.", "Характеристика об'єкта будівництва або виду робіт",
     "Назва документу обгрунтування та №№ частин, глав, таблиць, пунктів", "Розрахунок вартості", "Вартість, "},
};

// The thresholds of the points of table 2, one per part of documentation.
constexpr double ASUTPPredBal2[5] = {6, 4, 6, 6, 6};
constexpr double ASUTPPredBal6[5] = {9, 7, 13, 13, 13};
// Read for factor 7 at sub-point 14, as the array above is for factor 6. The two differ only in
// part 0, 10 against 9.
constexpr double ASUTPPredBal7[5] = {10, 7, 13, 13, 13};

// Prints at most two decimals and none for a whole number.
QString ASUTPNum(double v) { return FormatFloat(QStringLiteral("#0.##"), v); }

// " (B+rest)" for a threshold B, nothing for 0.
QString ASUTPSplit(double threshold, double points)
{
    if (threshold == 0)
        return QString();
    // A threshold of 9 with 12 points gives " (9+3)". The leading space lets callers append the
    // text directly to the printed total.
    return QStringLiteral(" (") + ASUTPNum(threshold) + QLatin1Char('+') + ASUTPNum(points - threshold) +
           QLatin1Char(')');
}

} // namespace

// The host is not handed to the base constructor: the three datasets are members of this class and
// do not exist until the base is built, so binding waits for the body.
TClassPrintASUTP::TClassPrintASUTP(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint, bool dogCena,
                                   TReportHost *host)
    : TClassPrintFR(project, smeta, typePrint, dogCena)
{
    // No table is current yet. Starting at -1 also makes the first move to row 0 count as a change
    // in SetudRascenkiRecNo, which would otherwise return without filling the dependent lists.
    FRascenkiRecNo = -1;
    if (host)
        TClassPrintASUTP::SetReportForm(host);
}

TClassPrintASUTP::~TClassPrintASUTP()
{
    // The datasets were given callbacks that capture this object, so they are removed while it is
    // still whole.
    FKt.Remove();
    FCn.Remove();
    FFk.Remove();
}

std::unique_ptr<TClassPrintASUTP> CreateClassPrintASUTP(TSmetaDocument *smeta)
{
    // A null estimate is accepted and gives a model without a project. No host is passed, so the
    // Kt, Cn and Fk datasets are created only if SetReportForm is called later.
    return std::make_unique<TClassPrintASUTP>(smeta ? smeta->Project : nullptr, smeta, 7, false);
}

// Can be called repeatedly to move the model to another report. The old datasets go first, then
// the base rebinds its own, and a null host or a host without a report leaves this class's three
// datasets detached.
void TClassPrintASUTP::SetReportForm(TReportHost *host)
{
    FKt.Remove();
    FCn.Remove();
    FFk.Remove();
    TClassPrintFR::SetReportForm(host);
    if (!host || !host->Report)
        return;
    // Each callback stores the row the report has reached, and the text getters of that dataset
    // then answer for this row.
    FKt.Create(*this, *host->Report, [this](int row) { FKt.RecNo = row; });
    FCn.Create(*this, *host->Report, [this](int row) { FCn.RecNo = row; });
    FFk.Create(*this, *host->Report, [this](int row) { FFk.RecNo = row; });
}

bool TClassPrintASUTP::FullNames() const { return FPrintOpt && FPrintOpt->IsPrintKoefsFullNames; }

// The index must be 0 to 4 and is not checked here. Only column 4, the cost, gets the money unit
// added, because its stored text ends in an open comma.
QString TClassPrintASUTP::HeaderText(int index)
{
    QString text = QString::fromUtf8(ASUTPHeaderText[LangIndex()][index]);
    if (index == 4)
        text += GetHeaderMoney() + QStringLiteral("грн");
    return text;
}

// Creates a row owned by FGagList. Each row is a separate heap object, so the returned reference
// stays valid when the list grows and when the pointer lists are cleared.
TClassPrintASUTP::TGag &TClassPrintASUTP::NewGag()
{
    auto gag = std::make_unique<TGag>();
    TGag &ref = *gag;
    FGagList.push_back(std::move(gag));
    return ref;
}

TClassPrintASUTP::TGag *TClassPrintASUTP::CurTable() const
{
    // The cast relies on GetudRascenkiCount, which clears this list and puts only TGag rows into
    // it. A row number outside the list, including the initial -1, gives null, and callers must
    // expect that.
    return FRascenkiRecNo >= 0 && FRascenkiRecNo < int(FRascenkiList.size())
               ? static_cast<TGag *>(FRascenkiList[size_t(FRascenkiRecNo)])
               : nullptr;
}

// --- Table rows.

int TClassPrintASUTP::GetudRascenkiCount()
{
    FRascenkiList.clear();
    auto *smeta = dynamic_cast<TSmetaASUTP *>(FSmDoc);
    // An estimate of another type, or none, gives an empty report; the list has already been
    // cleared.
    if (!smeta)
        return 0;
    const QString mask = GetFormatString(uint8_t(DigCount()), false, false, true);
    for (TCollRascenkaASUTP *table : {smeta->Table1.get(), smeta->Table2.get(), smeta->Table3.get()}) {
        // Missing and empty tables produce no row, so a row number is not a table number. With
        // only tables 1 and 3 filled, row 1 is table 3; use tpTable() to tell which table a row
        // stands for.
        if (!table || table->Count() == 0)
            continue;
        TGag &row = NewGag();
        row.FItems = table;
        row.FV2 = table->Name2[LangIndex()];
        row.FV3 = Lang2("Ценник на АСУТП, часть ", "Цінник на АСУТП, частина ") + QString::number(table->tpTable() + 1);
        // The sum is kept unscaled; GetudRascenkiSum applies the thousands multiplier when
        // printing.
        row.FV5 = table->FSumma;
        row.FV4 = table->GetRaschetNumeric(true, 0);
        // tpTable() counts from 0, so this is table 2. Its calculation is replaced by the sum of
        // its five parts of documentation, leaving out parts that are zero.
        if (table->tpTable() == 1) {
            QString text;
            for (int i = 0; i < 5; ++i)
                if (table->Summa5(i) != 0)
                    text += QStringLiteral(" + ") + FormatFloat(mask, table->Summa5(i));
            // Drops the leading space and plus sign: parts of 10 and 5 build " + 10 + 5" and leave
            // " 10 + 5", to which " = " and the total are added. The size test skips this when no
            // part has a sum.
            if (text.size() > 2)
                text.remove(0, 2);
            row.FV4 = text + QStringLiteral(" = ") + FormatFloat(mask, RoundF(DigCount(), table->FSumma));
        }
        FRascenkiList.push_back(&row);
    }
    return int(FRascenkiList.size());
}

QString TClassPrintASUTP::GetudRascenkiName()
{
    const TGag *row = CurTable();
    return row ? row->FV3 : QString();
}

QString TClassPrintASUTP::GetudRascenkiStr()
{
    const TGag *row = CurTable();
    return row ? row->FV2 : QString();
}

QString TClassPrintASUTP::GetudRascenkiSum()
{
    // Holds the amount back both without a current table and in a zero print, while the table's
    // name and description still appear.
    const TGag *row = CurTable();
    // A zero print shows no amounts.
    if (!row || GetPrintSmetZero())
        return QString();
    return FormatFloat(GetfmtPrn(), row->FV5 * GetThousMult());
}

QString TClassPrintASUTP::GetudRascenkiValue()
{
    const TGag *row = CurTable();
    return row && !GetPrintSmetZero() ? row->FV4 : QString();
}

void TClassPrintASUTP::SetudRascenkiRecNo(int value)
{
    // Refilling the lists is not needed for the same row. A caller that rebuilds the tables and
    // stays on the same row number therefore does not get new dependent lists from here.
    if (value == FRascenkiRecNo)
        return;
    // The base has to move first, since the three counts below find their table through
    // FRascenkiRecNo.
    TClassPrintFR::SetudRascenkiRecNo(value);
    FFk.Recount(GetFk_Count());
    FCn.Recount(GetCn_Count());
    FKt.Recount(GetKt_Count());
}

// --- Coefficients.

int TClassPrintASUTP::GetKt_Count()
{
    FKt.Rows.clear();
    const TGag *table = CurTable();
    if (FRascenkiList.empty() || !table || !table->FItems)
        return 0;
    // The heading row has no coefficient behind it, so a null pointer holds its place and the
    // coefficients start at row 1.
    FKt.Rows.push_back(nullptr);
    // A table without a coefficient collection still returns 1, for the heading alone.
    // Coefficients that are switched off or not to be shown are left out.
    const TCollKoefficent *koefs = table->FItems->Koef.get();
    for (int i = 0; koefs && i < koefs->GetCount(); ++i)
        if (TKoefficent *k = koefs->GetItem(i); k && k->IsCalculate && k->CanShow(30, koefs->vzColl, koefs->Sbornik))
            FKt.Rows.push_back(k);
    return FKt.Count();
}

QString TClassPrintASUTP::GetKt_N3()
{
    // Has to be tested before Current(), because the heading's pointer is null and would otherwise
    // print as nothing.
    if (FKt.RecNo == 0 && !FKt.Rows.empty())
        return Lang2("Коэффициенты: ", "Коефіціенти: ");
    const TKoefficent *k = FKt.Current();
    if (!k)
        return QString();
    const QString name = FullNames() ? k->get_NameLangI(FLang) + QStringLiteral(". ") + k->get_NamePrnLangI(FLang)
                                     : k->get_NamePrnLangI(FLang);
    // The number is the printed row, not the place in the collection: if the second of three
    // coefficients is left out, the third prints as К2. The value keeps at least two decimals, so
    // 2 shows two zeros after the separator.
    return QStringLiteral("К") + QString::number(FKt.RecNo) + QLatin1Char('=') +
           FormatFloat(QStringLiteral("#0.00###"), k->get_Value()) + QStringLiteral(" (") + name + QStringLiteral(").");
}

// --- Price composition.

int TClassPrintASUTP::GetCn_Count()
{
    // Rebuilds the heading and, for table 2, one row per part of documentation that has points.
    // Tables 1 and 3 have a single price per point, so everything they need fits in the heading.
    FCn.Rows.clear();
    const TGag *current = CurTable();
    if (FRascenkiList.empty() || !current || !current->FItems)
        return 0;
    const TCollRascenkaASUTP &table = *current->FItems;
    const int number = table.tpTable() + 1;
    TGag &head = NewGag();
    head.FV3 = number == 1   ? Lang2("Табл. 1.3, цена 1-го балла 2760 руб.", "Табл. 1.3, ціна 1-го бала 2760 крб.")
               : number == 2 ? QStringLiteral("Табл. 2.3")
                             : Lang2("Табл. 3.3, цена 1-го балла 4380 руб.", "Табл. 3.3, ціна 1-го бала 4380 крб.");
    FCn.Rows.push_back(&head);
    const bool tp = table.Stads[0] && table.Stads[0]->IsCalc;
    const bool rd = table.Stads[1] && table.Stads[1]->IsCalc;
    // True when at least one of the two stages is off or absent. The heading then names a stage
    // and its percentage; with ТП off the РД wording is used, whatever the state of РД.
    const bool incomplete = !tp || !rd;
    if (number == 2) {
        head.FV2 = QStringLiteral("<u>") + Lang2("Части документации", "Частини документації") + QStringLiteral("</u>");
        if (incomplete)
            head.FV3 += !tp ? Lang2(", Табл.2.4 Стадия РД", ", Табл.2.4 Стадія РД")
                            : Lang2(", Табл.2.4 Стадия ТП", ", Табл.2.4 Стадія ТП");
        const auto percents = table.GetStadProc5();
        for (int i = 0; i < 5; ++i) {
            // A part without points adds nothing to the price and gets no row. FPart keeps the
            // real part index, since the row number no longer matches it once a part is skipped.
            if (table.Bal5(i) <= 0)
                continue;
            TGag &row = NewGag();
            row.FPart = i;
            row.FV4 = table.RaschetNumeric5(i);
            row.FV3 = Lang2("Баллы =", "Бали =") + FloatToStr(table.Bal5(i)) +
                      Lang2(", цена 1-го балла %1 руб.", ", ціна 1-го бала %1 крб.")
                          .arg(TCollRascenkaASUTP::GetTable2MulStr(i));
            // The stage factor is shown when it changes the price or when a stage is missing. A
            // percentage of 40 prints as 0.4; with both stages on and 100 percent, it is omitted.
            if (percents[size_t(i)] != 100 || incomplete)
                row.FV3 += QStringLiteral(", КС") + TCollRascenkaASUTP::GetNameASUTPPatrsShortSmall(FLang, i) +
                           QStringLiteral(" = ") + ASUTPNum(percents[size_t(i)] / 100);
            FCn.Rows.push_back(&row);
        }
    } else {
        const double percent = table.GetStadProc();
        // With a stage missing the factor is printed even at 100 percent; with both stages on it
        // appears only when it differs from 100.
        if (incomplete)
            head.FV3 += (!tp ? Lang2(", п. 2.4 Стадия РД", ", п. 2.4 Стадія РД")
                             : Lang2(", п. 2.4 Стадия ТП", ", п. 2.4 Стадія ТП")) +
                        QStringLiteral(", КС = ") + ASUTPNum(percent / 100);
        else if (percent != 100)
            head.FV3 += QStringLiteral(", КС = ") + ASUTPNum(percent / 100);
    }
    return FCn.Count();
}

QString TClassPrintASUTP::GetCn_N2()
{
    const TGag *row = FCn.Current();
    if (!row)
        return QString();
    // Only table 2 puts text in the heading's FV2, so for tables 1 and 3 this column is empty.
    if (FCn.RecNo == 0)
        return row->FV2;
    // FPart is -1 unless a row stands for a part, and must not reach the name lookup as an index.
    if (row->FPart < 0)
        return QString();
    return FullNames() ? TCollRascenkaASUTP::GetNameASUTPPatrs(FLang, true, true, row->FPart)
                       : TCollRascenkaASUTP::GetNameASUTPPatrs(FLang, false, false, row->FPart);
}

QString TClassPrintASUTP::GetCn_N3()
{
    const TGag *row = FCn.Current();
    return row ? row->FV3 : QString();
}

QString TClassPrintASUTP::GetCn_N4()
{
    const TGag *row = FCn.Current();
    return row ? row->FV4 : QString();
}

// --- Factors.

QString TClassPrintASUTP::SubPointName(const TCollRascenkaASUTP &table, int id, int subPoint) const
{
    QString name = QStringLiteral("п.") + QString::number(id) + QLatin1Char('.') + QString::number(subPoint);
    if (FullNames())
        name += QStringLiteral(". \"") + table.GetASUTP_TableVariantsFULL(FLang, id, subPoint - 1) + QLatin1Char('"');
    return name;
}

// Builds the reference to the selected sub-point and leaves the matching split texts in
// FBalDistributionStr. Certain sub-points extend the one before them: their points consist of a
// threshold plus a rest, and both sub-points are then named.
QString TClassPrintASUTP::PointDescription(const TCollRascenkaASUTP &table, const TRascenkaASUTP &factor)
{
    // Cleared on every call, because the caller appends these texts unconditionally and would
    // otherwise print the split of the previous factor.
    for (QString &split : FBalDistributionStr)
        split.clear();
    const int number = table.tpTable() + 1;
    const int id = factor.id;
    const int s = factor.SelectedPunkt;
    QString text = SubPointName(table, id, s);
    const double *perPart = nullptr;
    double threshold = 0;
    // For table 1, factor 3, sub-point 7 with 12 points, the threshold 9 leaves the split " (9+3)"
    // and the method returns "п.3.6, п.3.7" in short form.
    if (number == 1 && ((id == 3 && s == 7) || (id == 4 && s == 14)))
        threshold = id == 3 ? 9 : 13;
    else if (number == 3 && ((id == 2 && s == 5) || (id == 6 && s == 14) || (id == 7 && s == 14)))
        threshold = id == 2 ? 4 : 13;
    else if (number == 2 && id == 2 && s == 7)
        perPart = ASUTPPredBal2;
    else if (number == 2 && id == 6 && s == 14)
        perPart = ASUTPPredBal6;
    else if (number == 2 && id == 7 && s == 14)
        perPart = ASUTPPredBal7;
    if (threshold == 0 && !perPart)
        return text;
    // In table 2 the points differ by part, so there is one split per part. All five are filled
    // here, and GetFk_Count uses those of the selected parts.
    if (perPart)
        for (int j = 0; j < 5; ++j)
            FBalDistributionStr[size_t(j)] = ASUTPSplit(perPart[j], factor.Bals(j));
    else
        FBalDistributionStr[0] = ASUTPSplit(threshold, factor.FBal);
    // The preceding sub-point always exists, as the cases above start at sub-point 5.
    return SubPointName(table, id, s - 1) + QStringLiteral(", ") + text;
}

int TClassPrintASUTP::GetFk_Count()
{
    FFk.Rows.clear();
    const TGag *current = CurTable();
    if (FRascenkiList.empty() || !current || !current->FItems)
        return 0;
    const TCollRascenkaASUTP &table = *current->FItems;
    const int number = table.tpTable() + 1;
    TGag &head = NewGag();
    head.FV2 = QStringLiteral("<u>") + Lang2("Факторы", "Фактори") + QStringLiteral("</u>");
    // Only %1 is replaced and ".2" is literal text, so table 3 gives "Табл. 3.2".
    head.FV3 = QStringLiteral("Табл. %1.2").arg(number);
    FFk.Rows.push_back(&head);
    const QString prefix = Lang2(" баллы Ф", " бали Ф");
    for (int i = 0; i < table.Count(); ++i) {
        TRascenkaASUTP *factor = table.GetRasc(i);
        // A factor with no selected sub-point or with zero points does not take part in the price
        // and gets no row.
        if (!factor || factor->SelectedPunkt == 0 || factor->FBal == 0)
            continue;
        // PointDescription must run before the split texts are read below; this statement fills
        // them for the current factor.
        QString text = PointDescription(table, *factor) + QStringLiteral(", ") + prefix + QString::number(factor->F_idx);
        if (number == 2) {
            QStringList parts;
            // Parts are listed only where a sub-point is selected, each with its own points and
            // split, separated by semicolons. Tables 1 and 3 have one total and use split 0.
            for (int j = 0; j < 5; ++j)
                if (factor->PunctSelected(j))
                    parts << TCollRascenkaASUTP::GetNameASUTPPatrsShort(FLang, j) + QLatin1Char('=') +
                                 ASUTPNum(factor->Bals(j)) + FBalDistributionStr[size_t(j)];
            text += QStringLiteral(" (") + parts.join(QStringLiteral("; ")) + QLatin1Char(')');
        } else {
            text += QLatin1Char('=') + ASUTPNum(factor->FBal) + FBalDistributionStr[0];
        }
        TGag &row = NewGag();
        row.FItem = factor;
        row.FV3 = text;
        FFk.Rows.push_back(&row);
    }
    return FFk.Count();
}

QString TClassPrintASUTP::GetFk_N2()
{
    const TGag *row = FFk.Current();
    if (!row)
        return QString();
    // The heading has no factor behind it, so its own text is returned before FItem is used.
    if (FFk.RecNo == 0 || !row->FItem)
        return row->FV2;
    const TRascenkaASUTP &f = *row->FItem;
    const QString name = FullNames() ? f.Name[LangIndex()] + QStringLiteral(": ")
                                     : QStringLiteral("Ф") + QString::number(f.F_idx) + QStringLiteral(": ");
    return name + f.GetInVal(FLang);
}

QString TClassPrintASUTP::GetFk_N3()
{
    const TGag *row = FFk.Current();
    return row ? row->FV3 : QString();
}

// --- Values of the base redefined.

bool TClassPrintASUTP::GetIsPrintVidRabotSmeta() { return FPrintOpt && FPrintOpt->IsPrintVidRabotSmeta; }
// These print switches all read as off when the estimate has no print options.
bool TClassPrintASUTP::GetIsPrintVidRabotRasc() { return FPrintOpt && FPrintOpt->IsPrintVidRabotRasc; }
bool TClassPrintASUTP::GetIsPrintVidRabotRazdel() { return FPrintOpt && FPrintOpt->IsPrintVidRabotRazdel; }
bool TClassPrintASUTP::GetIsPrintProjPartRasc() { return FPrintOpt && FPrintOpt->IsPrintProjPartRasc; }
bool TClassPrintASUTP::GetIsPrintProjPartRazdel() { return FPrintOpt && FPrintOpt->IsPrintProjPartRazdel; }
bool TClassPrintASUTP::GetIsPrintProjPartSmeta() { return FPrintOpt && FPrintOpt->IsPrintProjPartSmeta; }

QString TClassPrintASUTP::GetDopZatratName()
{
    const TDopZatrati *line = CurDopZatrat();
    if (!line)
        return QString();
    // The contract-price caption replaces the stored name only for lines of kind 1; the others
    // keep their own name in the print language.
    if (line->KindDZ == 1 && FPrintOpt && FPrintOpt->IsDogovorPrice)
        return Lang2("Всего по договорной цене", "Всього за договірною ціною");
    return line->Name[LangIndex()];
}

QString TClassPrintASUTP::GetIsPrintKoeffDC()
{
    if (!FSmDoc || !FSmDoc->KoeffDC)
        return QString();
    const TCollKoefficentDC &dc = *FSmDoc->KoeffDC;
    // The coefficient comes from one of two calculations, depending on whether it is applied
    // inside the price lines. The asterisk marks any result other than exactly 1.
    const double k = dc.GetCheckKoeffDCInRasc() ? dc.GetKoeffCalculate(TVidZatrat(1)) : dc.GetCalcByVidZatrat();
    return k != 1 ? QStringLiteral("*") : QString();
}

QString TClassPrintASUTP::GetItogoStr()
{
    return GetIsDogovorPrice() ? Lang2("Итого по договорной цене", "Разом за договірною ціною")
                               : Lang2("Итого", "Разом");
}

QString TClassPrintASUTP::GetItogoSum()
{
    if (!FSmDoc || GetPrintSmetZero())
        return QString();
    return FormatFloat(GetfmtPrn(), FSmDoc->FSumZP * GetThousMult());
}

QString TClassPrintASUTP::GetKoeffDCVal()
{
    if (!FSmDoc || !FSmDoc->KoeffDC || GetPrintSmetZero())
        return QString();
    return FormatFloat(QStringLiteral("##0.00##"), FSmDoc->KoeffDC->GetCalcByVidZatrat());
}

QString TClassPrintASUTP::GetVarSmetaShifr()
{
    // Joins project, document type and estimate number with underscores. The project part is the
    // order number or the project number, depending on PrintTitle, and stays empty without a
    // project, so the code then begins with an underscore. The estimate number is cut to 26
    // characters.
    QString shifr;
    if (FProj)
        shifr = FPrintOpt && FPrintOpt->PrintTitle != 0 ? FProj->ZakazNum : QString::number(FProj->ProjNum);
    return shifr + QLatin1Char('_') + GetTipDocuments(FLang, 7) + QLatin1Char('_') +
           (FSmDoc ? FSmDoc->Num.left(26) : QString());
}

// --- Published names.

const TPublishedTable &TClassPrintASUTP::Published() const { return ClassPrintASUTPTable(); }

const TPublishedTable &TClassPrintASUTP::ClassPrintASUTPTable()
{
    using C = TClassPrintASUTP;
    // Built once, on the first call, and shared by all models of this class. It starts from the
    // base's table, so the base's names remain available.
    static const TPublishedTable table = [] {
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        const char *heads[] = {"THead10", "THead20", "THead30", "THead40", "THead50"};
        // The index is captured by value, as the entry outlives the loop. The downcast holds
        // because Published() hands this table out for objects of this class.
        for (int i = 0; i < 5; ++i)
            t.Add(heads[i], TPublishedKind::String,
                  [i](TReportParam &m) { return QVariant(static_cast<C &>(m).HeaderText(i)); });
        // Reading a count by name refills its list, so it is more than a query. Pointers taken
        // from the list earlier should not be assumed to match its rows afterwards.
        t.Int("Kt_Count", &C::GetKt_Count);
        t.Int("Cn_Count", &C::GetCn_Count);
        t.Int("Fk_Count", &C::GetFk_Count);
        t.Str("Kt_N3", &C::GetKt_N3);
        t.Str("Cn_N2", &C::GetCn_N2);
        t.Str("Cn_N3", &C::GetCn_N3);
        t.Str("Cn_N4", &C::GetCn_N4);
        t.Str("Fk_N2", &C::GetFk_N2);
        t.Str("Fk_N3", &C::GetFk_N3);
        // These names are published but have no value on this form, and they read as empty
        // strings.
        for (const char *empty : {"Kt_N4", "Kt_N5", "Cn_N5", "Fk_N4", "Fk_N5"})
            t.Add(empty, TPublishedKind::String, [](TReportParam &) { return QVariant(QString()); });
        return t;
    }();
    return table;
}
