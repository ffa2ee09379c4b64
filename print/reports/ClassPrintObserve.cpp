/*
 * Turns the calculated lines of an inspection estimate into two linked sets of report rows.
 * GetRasc_Count rebuilds the line rows, and moving the line cursor with SetRasc_RecNo rebuilds the
 * works rows under the new line. The texts are composed while a row is built, so the column
 * getters only pick a field of the current row. Rows are owned by FGagList, and the two datasets
 * merely point to them. The remaining getters replace base texts and sums for this kind of
 * estimate.
 */
#include "ClassPrintObserve.h"

#include "RepReport.h"
#include "StrUtilsQV.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UClassPrint.h"
#include "UClassRascenkaObserve.h"
#include "UClassResObserve.h"
#include "UClassSmeta.h"
#include "UClassSmetaObserve.h"
#include "Util.h"

namespace {

// The captions of the table, Russian and Ukrainian: THead01 ... THead10,
// THead69, THead79, THead5a.
const char *const ObserveHeaderText[2][13] = {
    {"№\nтаблицы\nиз\nприл. 1", "Виды работ, приведенных в таблицах приложения 1", "Единица\nизмерения\r Vi",
     "Трудо-\nемкость,\nна ед.изм.,\rчел. - ч.\rti", "Объемы\nработ\rV",
     "Коэффициенты\nв таблицах приложения 1\rKi", "сложность\nобъекта\rК1", "состояние\nконструкций\rК2",
     "место\nпроведения\nобследования\rК3",
     "Трудоемкость,\rчел. - ч. \r{гр4 + [(гр5 - гр3) : гр3] · гр4 · гр6} · Kn", "Поправочные коэффициенты",
     "Коэффициенты влияния факторов", "Единица измерения объема работ"},
    {"№\rтаблиці\nз\nдодатка 1", "Види робіт, що наведені у таблицях додатка 1", "Одиниця\nвиміру\r Vi",
     "Трудо-\nмісткість,\nна од.виміру\rлюд. - год.\rti", "Обсяги\nробіт\rV",
     "Коефіцієнти\nв таблицях додатка 1\rKi", "складність\nоб'єкта\rК1", "стан\nконструкцій\rК2",
     "місце\nпроведення\nобстеження\rК3",
     "Трудомісткість,\rлюд. - год.\r{гр4 + [(гр5 - гр3) : гр3] · гр4 · гр6} · Kn", "Поправочні коефіцієнти",
     "Коефіцієнти впливу факторів", "Одиниця виміру обсягу робіт"},
};

// Runs parallel to the columns of ObserveHeaderText: a name and its caption share one index, so
// both arrays must change together. Index 10, for example, pairs THead69 with the caption of the
// correction coefficients.
const char *const ObserveHeaderNames[13] = {"THead01", "THead02", "THead03", "THead04", "THead05",
                                            "THead06", "THead07", "THead08", "THead09", "THead10",
                                            "THead69", "THead79", "THead5a"};

} // namespace

TClassPrintObserve::TClassPrintObserve(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint,
                                       bool dogCena, TReportHost *host)
    : TClassPrintFR(project, smeta, typePrint, dogCena)
{
    // SetudRascenkiRecNo ignores a move to the row it is already on. Starting at -1 makes the
    // first move to row 0 reach the base.
    FRascenkiRecNo = -1;
    // The qualified call states which version runs. A constructor would not reach an override in a
    // derived class anyway, so such a class must bind its own datasets itself.
    if (host)
        TClassPrintObserve::SetReportForm(host);
}

TClassPrintObserve::~TClassPrintObserve()
{
    // The row callbacks given to the datasets capture this object, so the datasets leave the
    // report before the model goes.
    FRascD.Remove();
    FRasc.Remove();
}

std::unique_ptr<TClassPrintObserve> CreateClassPrintObserve(TSmetaDocument *smeta)
{
    // A null estimate is accepted and gives a model with neither project nor estimate, for which
    // GetRasc_Count returns 0.
    return std::make_unique<TClassPrintObserve>(smeta ? smeta->Project : nullptr, smeta, 6, false);
}

void TClassPrintObserve::SetReportForm(TReportHost *host)
{
    // The old datasets are removed before the base switches to the new host. With no host or no
    // report the method stops after that, which makes it the way to detach the model.
    FRascD.Remove();
    FRasc.Remove();
    TClassPrintFR::SetReportForm(host);
    if (!host || !host->Report)
        return;
    // The line callback goes through SetRasc_RecNo because a move must rebuild the works. Nothing
    // depends on the works cursor, so its callback just stores the row.
    FRasc.Create(*this, *host->Report, [this](int row) { SetRasc_RecNo(row); });
    FRascD.Create(*this, *host->Report, [this](int row) { FRascD.RecNo = row; });
    // GetRasc_Count fills the rows and resets the cursor, so it has to run before the report
    // starts moving through the lines.
    FRasc.Recount(GetRasc_Count());
    FRascD.Recount();
}

QString TClassPrintObserve::HeaderText(int index) const
{
    // The index is not checked: it must be 0 to 12, the range the table of published names uses.
    return QString::fromUtf8(ObserveHeaderText[LangIndex()][index]);
}

// --- Rows.

TClassPrintObserve::TGag &TClassPrintObserve::NewGag()
{
    auto gag = std::make_unique<TGag>();
    // The reference is taken before the pointer moves into the list. It stays good when the list
    // grows, because the row itself does not move.
    TGag &ref = *gag;
    FGagList.push_back(std::move(gag));
    return ref;
}

int TClassPrintObserve::GetRasc_Count()
{
    FRasc.Rows.clear();
    // Back to -1, so that a later move to row 0 counts as a change in SetRasc_RecNo and builds the
    // works of the new first row.
    FRasc.RecNo = -1;
    // An estimate of another kind, or none, gives null here and ends as zero rows.
    auto *smeta = dynamic_cast<TSmetaDocumentObserve *>(FSmDoc);
    const TCollRascenkaObserve *lines = smeta ? smeta->Rasc.get() : nullptr;
    const int lang = FLang;
    for (int i = 0; lines && i < lines->GetCount(); ++i) {
        TRascenkaObserve *line = lines->GetRasc(i);
        // Lines left out of the calculation get no row, so a row number is not a line index: if
        // the second of three lines is skipped, the third becomes row 1.
        if (!line || !line->FIsCalculate)
            continue;
        TGag &row = NewGag();
        row.FItems = line;
        row.FV1 = TObosnovVEZ::GetRascNum(line->GetBasisKey(), -1, QStringLiteral("-"));
        row.FV2 = line->GetNameByLang(lang) + QLatin1Char('\r') + line->FStRaschet;
        row.FV3 = line->GetSizePrn(lang);
        row.FV4 = FormatFloat(QStringLiteral("0.####"), line->FTrud);
        // The three parts of the mask are for positive, negative and zero values; a zero volume
        // prints as a space, whereas the labour mask above prints 0.
        row.FV5 = FormatFloat(QStringLiteral(",##0.####;-,##0.####; "), line->ObemVal);
        QString corrections = line->Popr ? line->Popr->GetListPopr(lang) : QString();
        if (line->Koef)
            corrections += QLatin1Char('\r') + line->Koef->GetListKoef(0, lang, line->Koef->vzColl, true, false, false,
                                                                      false, 0, false, 30);
        // The factors are appended after \r. Trimming removes that break when the line has no
        // corrections and the factors stand alone.
        row.FV6 = corrections.trimmed();
        row.FV7 = line->k1 ? line->k1->GetValSt() : QString();
        row.FV8 = line->k2 ? line->k2->GetValSt() : QString();
        row.FV9 = line->k3 ? line->k3->GetValSt() : QString();
        row.FV10 = FormatFloat(QStringLiteral("0.###"), line->FSumma);
        // Filled even in a zero print; Column does the blanking when the value is read.
        row.FV5a = line->GetSizeByLang(lang);
        FRasc.Rows.push_back(&row);
    }
    return FRasc.Count();
}

void TClassPrintObserve::SetRasc_RecNo(int value)
{
    // A repeated move to the same row keeps the works rows and their cursor untouched.
    if (value == FRasc.RecNo)
        return;
    FRasc.RecNo = value;
    FRascD.Rows.clear();
    FVidRabot1List.clear();
    if (TGag *row = FRasc.Current(); row && row->FItems)
        BuildWorks(*row->FItems);
    // Done even when no works were added, so that the dataset does not keep the row count of the
    // previous line.
    FRascD.Recount();
}

void TClassPrintObserve::BuildWorks(TRascenkaObserve &line)
{
    // Works are printed only on request of the print options; missing options mean no.
    if (!FPrintOpt || !FPrintOpt->IsPrintSostavRabot || !line.Res)
        return;
    bool heading = false;
    for (int i = 0; i < line.Res->GetCount(); ++i) {
        TResObserve *work = line.Res->GetItem(i);
        if (!work || !work->IsCalc)
            continue;
        // The heading waits for the first calculated work, so a line without any gets no lone
        // heading.
        if (!heading) {
            TGag &head = NewGag();
            head.FV2 = Lang2("Состав работ:", "Склад робіт:");
            head.FP = QStringLiteral("*");
            FRascD.Rows.push_back(&head);
            heading = true;
        }
        TGag &row = NewGag();
        row.FItem = work;
        // The number is the work's place in the full list of the line, not among the printed ones.
        // If works 1 and 3 are calculated, they print as 1. and 3., with a gap.
        row.FV2 = QString::number(i + 1) + QStringLiteral(". ") + work->GetNameByLang(FLang);
        row.FV4 = FormatFloat(QStringLiteral("0.####"), work->Value);
        FRascD.Rows.push_back(&row);
    }
}

QString TClassPrintObserve::Column(const TGag *row, int n)
{
    if (!row)
        return QString();
    switch (n) {
    case 1: return row->FV1;
    case 2: return row->FV2;
    case 3: return row->FV3;
    case 4: return row->FV4;
    case 5: return row->FV5;
    case 6: return row->FV6;
    case 7: return row->FV7;
    case 8: return row->FV8;
    case 9: return row->FV9;
    // Checked at reading time, so switching the zero print on or off needs no rebuilding of the
    // rows.
    case 10: return GetPrintSmetZero() ? QString() : row->FV10;
    case 11: return row->FV5a;
    default: return QString();
    }
}

QString TClassPrintObserve::GetRascD_P()
{
    const TGag *row = FRascD.Current();
    return row ? row->FP : QString();
}

// --- Values of the base redefined.

bool TClassPrintObserve::GetIsPrintProjPartRasc() { return FPrintOpt && FPrintOpt->IsPrintProjPartRasc; }
bool TClassPrintObserve::GetIsPrintProjPartRazdel() { return FPrintOpt && FPrintOpt->IsPrintProjPartRazdel; }
bool TClassPrintObserve::GetIsPrintProjPartSmeta() { return FPrintOpt && FPrintOpt->IsPrintProjPartSmeta; }

QString TClassPrintObserve::GetDopZatratName()
{
    const TDopZatrati *line = CurDopZatrat();
    if (!line)
        return QString();
    // Under a contract price the line of kind 1 gets a fixed caption in place of its own name.
    if (line->KindDZ == 1 && FPrintOpt && FPrintOpt->IsDogovorPrice)
        return Lang2("Всего по договорной цене", "Всього за договірною ціною");
    return line->Name[LangIndex()];
}

QString TClassPrintObserve::GetRaschName()
{
    const TDopZatrati *line = CurRasch();
    if (!line)
        return QString();
    QString name = line->Name[LangIndex()];
    if (!GetPrintSmetZero())
        name += QLatin1Char('\r') + CHRTRAN(line->FormulaDig, QStringLiteral("#"), QString());
    return name;
}

QString TClassPrintObserve::GetRaschSum()
{
    const TDopZatrati *line = CurRasch();
    // A line whose variable name contains $ prints its name but no sum.
    if (!line || GetPrintSmetZero() || line->FNameVar.contains(QLatin1Char('$')))
        return QString();
    return FormatFloat(GetfmtPrnDZ(*line, true), line->Value);
}

QString TClassPrintObserve::GetItogoSum()
{
    if (!FSmDoc || GetPrintSmetZero())
        return QString();
    double sum = FSmDoc->FSummaBezNds;
    // The stored sum is in whole units and is divided only for printing: 1234560 becomes 1234.56.
    if (FPrintOpt && FPrintOpt->RoundDig != 0)
        sum /= 1000;
    return FormatFloat(GetfmtPrn(), sum);
}

QString TClassPrintObserve::GetVarSmetaShifr()
{
    QString shifr;
    if (FProj)
        shifr = FPrintOpt && FPrintOpt->PrintTitle != 0 ? FProj->ZakazNum : QString::number(FProj->ProjNum);
    // Joins the project number, the document type and at most 26 characters of the estimate number
    // with underscores. Without a project the text begins with an underscore.
    return shifr + QLatin1Char('_') + GetTipDocuments(FLang, 6) + QLatin1Char('_') +
           (FSmDoc ? FSmDoc->Num.left(26) : QString());
}

void TClassPrintObserve::SetudRascenkiRecNo(int value)
{
    if (value != FRascenkiRecNo)
        TClassPrintFR::SetudRascenkiRecNo(value);
}

// --- Published names.

const TPublishedTable &TClassPrintObserve::Published() const { return ClassPrintObserveTable(); }

const TPublishedTable &TClassPrintObserve::ClassPrintObserveTable()
{
    using C = TClassPrintObserve;
    static const TPublishedTable table = [] {
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        // The lambda takes the index by value, since the table outlives the loop.
        for (int i = 0; i < 13; ++i)
            t.Add(ObserveHeaderNames[i], TPublishedKind::String,
                  [i](TReportParam &m) { return QVariant(static_cast<C &>(m).HeaderText(i)); });
        // Reading this name from a template is not neutral: it rebuilds the line rows and resets
        // the cursor.
        t.Add(
            "Rasc_Count", TPublishedKind::Integer,
            [](TReportParam &m) { return QVariant(static_cast<C &>(m).GetRasc_Count()); });
        // Writing the name has the same effect as a move by the dataset, including the rebuilt
        // works.
        t.Add(
            "Rasc_RecNo", TPublishedKind::Integer,
            [](TReportParam &m) { return QVariant(static_cast<C &>(m).GetRasc_RecNo()); },
            [](TReportParam &m, const QVariant &v) { static_cast<C &>(m).SetRasc_RecNo(v.toInt()); });
        t.Add(
            "RascD_Count", TPublishedKind::Integer,
            [](TReportParam &m) { return QVariant(static_cast<C &>(m).GetRascD_Count()); });
        t.Add(
            "RascD_RecNo", TPublishedKind::Integer,
            [](TReportParam &m) { return QVariant(static_cast<C &>(m).GetRascD_RecNo()); },
            [](TReportParam &m, const QVariant &v) { static_cast<C &>(m).SetRascD_RecNo(v.toInt()); });
        // The range must match the cases of Column, where 11 stands for FV5a; a number outside
        // them reads as empty text.
        for (int n = 1; n <= 11; ++n) {
            t.Add(QStringLiteral("Rasc_N%1").arg(n).toLatin1().constData(), TPublishedKind::String,
                  [n](TReportParam &m) { return QVariant(static_cast<C &>(m).RascColumn(n)); });
            t.Add(QStringLiteral("RascD_N%1").arg(n).toLatin1().constData(), TPublishedKind::String,
                  [n](TReportParam &m) { return QVariant(static_cast<C &>(m).RascDColumn(n)); });
        }
        t.Str("RascD_P", &C::GetRascD_P);
        return t;
    }();
    return table;
}
