/*
 * Prints a single cost line, FDopZatrat, as a calculation document of its own. Binding the model
 * to a report builds two sets of rows from that line, the initial data in FIn and the calculation
 * in FQv, so the line has to be set before SetReportForm. A row either points to a parameter of
 * the line or carries its own texts, and Column hides the difference from the template. The
 * number, the name and the final amount are read from the line directly. Without a line there are
 * no rows, and the texts taken from it are empty.
 */
#include "ClassPrintRaschet.h"

#include "RepReport.h"
#include "StrUtilsQV.h"
#include "UClassDopzatrati.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "Util.h"

#include <QStringList>

namespace {

// At most four decimals and no trailing zeros: 12.50 prints as 12.5, and zero as 0.
const QString RaschetValueMask = QStringLiteral("#,##0.####");

} // namespace

TClassPrintRaschet::TClassPrintRaschet(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint)
    : TClassPrintFR(project, smeta, typePrint)
{
}

TClassPrintRaschet::~TClassPrintRaschet()
{
    // The datasets hold callbacks into this object, so they are taken off the report before it is
    // destroyed.
    FQv.Remove();
    FIn.Remove();
}

std::unique_ptr<TClassPrintRaschet> CreateClassPrintRaschet(TCollSmetaDocument *project, TSmetaDocument *smeta,
                                                            TDopZatrati *line)
{
    auto model = std::make_unique<TClassPrintRaschet>(project, smeta, 5);
    // The line is set after construction and stays the caller's, so it must live as long as the
    // model.
    model->FDopZatrat = line;
    return model;
}

void TClassPrintRaschet::SetReportForm(TReportHost *host)
{
    // Detaches from the former report before the base takes the new host. With a null host the
    // work ends there and the old rows stay unbound.
    FQv.Remove();
    FIn.Remove();
    TClassPrintFR::SetReportForm(host);
    if (!host || !host->Report)
        return;
    FIn.Create(*this, *host->Report, [this](int row) { FIn.RecNo = row; });
    FQv.Create(*this, *host->Report, [this](int row) { FQv.RecNo = row; });
    // Must precede both Recount calls, which pass on the number of rows just built.
    BuildRows();
    FIn.Recount();
    FQv.Recount();
}

// --- Rows.

TClassPrintRaschet::TGagParam &TClassPrintRaschet::AddRow(TPrefixedDataSet<TGagParam> &list, const char *headingRu,
                                                          const char *headingUa)
{
    // The underlined heading is made together with the first real row. A list is therefore either
    // empty or has its heading at row 0, which Column relies on.
    if (list.Rows.empty()) {
        auto heading = std::make_unique<TGagParam>();
        heading->FV2 = QStringLiteral("<u>") + Lang2(headingRu, headingUa) + QStringLiteral("</u>");
        list.Rows.push_back(heading.get());
        FGagList.push_back(std::move(heading));
    }
    auto row = std::make_unique<TGagParam>();
    // Taken before the pointer is moved, so that the caller can fill in the row now owned by
    // FGagList.
    TGagParam &ref = *row;
    list.Rows.push_back(row.get());
    FGagList.push_back(std::move(row));
    return ref;
}

void TClassPrintRaschet::FillParamName(TItemParam &param)
{
    // The names come from the estimate's own list of calculations; without one, the list the line
    // belongs to is used. The caller must have checked that FDopZatrat is set.
    const TCollDopZatrati *lines = FSmDoc && FSmDoc->Rasch ? FSmDoc->Rasch.get() : FDopZatrat->Parent;
    QStringList vars;
    if (!lines || !lines->GetListVars(FDopZatrat->FNameVar, &vars, false, FLang))
        return;
    // The space and the equals sign belong to the prefix so that variable A does not match a line
    // beginning with A1 =.
    const QString prefix = param.FVarName + QStringLiteral(" =");
    for (const QString &line : vars)
        if (line.startsWith(prefix)) {
            // Keeps all that follows the first equals sign: "A = Площадь" gives " Площадь" with
            // its leading space. The text is stored in the parameter itself, so the next build
            // finds the name filled.
            param.Name[LangIndex()] = line.mid(line.indexOf(QLatin1Char('=')) + 1);
            return;
        }
}

void TClassPrintRaschet::BuildRows()
{
    // Emptied before any check, so a line that is missing or not to be printed leaves both lists
    // without rows or headings.
    FIn.Rows.clear();
    FQv.Rows.clear();
    FIn.RecNo = -1;
    FQv.RecNo = -1;
    TDopZatrati *line = FDopZatrat;
    if (!line || !line->IsPrint)
        return;
    const char *inRu = " Исходные данные ";
    const char *inUa = "Вихідні дані";
    const char *qvRu = " Расчет ";
    const char *qvUa = "Розрахунок";
    const int l = LangIndex();
    if (line->TypeZ == 1) {
        // One filter serves both parameter lists, which differ only in the target set and its
        // heading. Because AddRow runs after the filter, a list whose parameters are all rejected
        // gets no heading either.
        auto take = [&](const TParamList &params, TPrefixedDataSet<TGagParam> &list, const char *ru, const char *ua) {
            for (int i = 0; i < params.Count(); ++i) {
                TItemParam *p = params.Item(i);
                if (!p || !p->IsPrint || !p->CanShow)
                    continue;
                // A parameter worth 0 prints only as a text line (no name).
                if (p->Summa == 0 && !p->FVarName.trimmed().isEmpty())
                    continue;
                AddRow(list, ru, ua).FItemParam = p;
            }
        };
        take(line->v1, FIn, inRu, inUa);
        take(line->v2, FQv, qvRu, qvUa);
        return;
    }
    // A TypeZ other than 0 and 1 produces no rows.
    if (line->TypeZ != 0)
        return;
    switch (line->TypeWizard) {
    // There are no parameters to show here, so the line becomes a single calculation row that
    // carries its own name and value.
    case 0: {
        TGagParam &row = AddRow(FQv, qvRu, qvUa);
        row.FV1 = line->FNameVar;
        row.FV2 = line->Name[l];
        row.FV3 = FormatFloat(RaschetValueMask, line->Value);
        break;
    }
    case 1:
    case 2: {
        // Unlike the branch for TypeZ 1, neither the print flags nor a zero value drops a
        // parameter: each one present is listed.
        for (int i = 0; i < line->v1.Count(); ++i) {
            TItemParam *p = line->v1.Item(i);
            if (!p)
                continue;
            // Only an empty name in the current language is looked up; a name already given is
            // kept.
            if (p->Name[l].isEmpty())
                FillParamName(*p);
            AddRow(FIn, inRu, inUa).FItemParam = p;
        }
        TGagParam &row = AddRow(FQv, qvRu, qvUa);
        row.FV1 = line->FNameVar;
        // Name, formula and the formula with numbers share one cell: a name N with A*B and 2*3
        // gives N, then A*B = 2*3 on the next line. The # marks are removed from the whole text,
        // the name included.
        row.FV2 = CHRTRAN(line->Name[l] + QLatin1Char('\n') + line->FFormula + QStringLiteral(" = ") + line->FormulaDig,
                          QStringLiteral("#"), QString());
        row.FV3 = FormatFloat(RaschetValueMask, line->Value);
        break;
    }
    default:
        break;
    }
}

QString TClassPrintRaschet::Column(const TPrefixedDataSet<TGagParam> &list, int n, bool calculation)
{
    const TGagParam *row = list.Current();
    if (!row)
        return QString();
    const TItemParam *p = row->FItemParam;
    // Row 0 is the heading by the way AddRow builds a list; its variable and value cells stay
    // empty.
    const bool heading = list.RecNo == 0;
    switch (n) {
    case 1:
        if (heading)
            return QString();
        return p ? p->FVarName : row->FV1;
    case 2: {
        // Rows without a parameter, the heading among them, carry their text in the row itself.
        if (!p)
            return row->FV2;
        QString text = p->Name[LangIndex()];
        // The formula is added only for a calculation column, and only when the parameter has one
        // with numbers.
        if (calculation && !p->FormulaDig.isEmpty())
            text += QLatin1Char('\n') + p->FFormula + QStringLiteral(" = ") + p->FormulaDig;
        return text;
    }
    case 3:
        if (heading)
            return QString();
        return p ? FormatFloat(RaschetValueMask, p->Summa) : row->FV3;
    default:
        return QString();
    }
}

// --- Texts.

QString TClassPrintRaschet::RaschetNumber() const
{
    if (!FDopZatrat)
        return QString();
    // The line with this variable name prints its own stored number. Others count from zero, so
    // Num 4 prints as 5.
    if (FDopZatrat->FNameVar == QStringLiteral("КОМ"))
        return FDopZatrat->NumberPrn;
    return QString::number(FDopZatrat->Num + 1);
}

QString TClassPrintRaschet::GetFormaLong()
{
    // The names lie in pairs, Russian then Ukrainian, so document type 5 takes entries 10 and 11.
    return TipDocumentsName[2 * 5 + LangIndex()] + QLatin1Char(' ') + RaschetNumber();
}

QString TClassPrintRaschet::GetFormaShort() { return GetTipDocuments(FLang, 5) + QLatin1Char(' ') + RaschetNumber(); }

QString TClassPrintRaschet::GetNameSmeta() { return Lang2("РАСЧЕТ № ", "РОЗРАХУНОК № ") + RaschetNumber(); }

QString TClassPrintRaschet::GetProjPrilog()
{
    return Lang2("Приложение к смете № ", "Додаток до кошторису № ") + GetVarSmetaNum();
}

QString TClassPrintRaschet::GetNameProjectWork()
{
    if (!FDopZatrat)
        return QString();
    // The choice is made for the current language alone: a print name given only in Russian does
    // not replace the ordinary Ukrainian name.
    const QString print = FDopZatrat->NameForPrint[LangIndex()];
    return print.isEmpty() ? FDopZatrat->Name[LangIndex()] : print;
}

QString TClassPrintRaschet::GetFactoryStr()
{
    return Lang2("наименование предприятия, здания, сооружения, стадии проектирования, этапа, вида проектных или "
                 "изыскательских работ",
                 "найменування підприємства, будівництва, спорудження, стадії проєктування, етапу, виду проєктних "
                 "або вишукувальних робіт");
}

QString TClassPrintRaschet::GetProjectOrgStr()
{
    return Lang2("наименование проектной организации", "найменування проєктної організації");
}

QString TClassPrintRaschet::GetZakazchikOrgStr()
{
    return Lang2("наименование организации-заказчика", "найменування організації-замовника");
}

QString TClassPrintRaschet::GetAdresObjectaStr() { return Lang2("адрес объекта", "адреса об'єкта"); }
QString TClassPrintRaschet::GetSummAllName1() { return Lang2("Всего по расчету: ", "Всього по розрахунку: "); }
QString TClassPrintRaschet::GetTHead10() { return Lang2("Переменная", "Змінна"); }
QString TClassPrintRaschet::GetTHead20()
{
    return Lang2("Наименование исходных данных и затрат", "Найменування вихідних даних і витрат");
}
QString TClassPrintRaschet::GetTHead30() { return Lang2("Значение", "Значення"); }

QString TClassPrintRaschet::GetObosnovanie() { return FDopZatrat ? FDopZatrat->NamePrim[LangIndex()] : QString(); }

QString TClassPrintRaschet::GetSummAllName2()
{
    if (!FDopZatrat)
        return QString();
    double sum = FDopZatrat->Value;
    // For TypeZ 0 the line's own value is the amount. Otherwise it is the parameter named like the
    // line, and if that is not found the text stays empty and does not fall back to the line's
    // value.
    if (FDopZatrat->TypeZ != 0 && !FDopZatrat->GetValueItemParam(FDopZatrat->FNameVar, sum))
        return QString();
    // The no-break space keeps the currency on the same line as the figure. Figures and words are
    // made from the same sum.
    return FormatFloat(fmtMillonCent, sum) + QChar(0xA0) + QStringLiteral("грн.") + QStringLiteral(" (") +
           MoneyAsString(true, FLang, sum).toLower() + QLatin1Char(')');
}

// --- Published names.

const TPublishedTable &TClassPrintRaschet::Published() const { return ClassPrintRaschetTable(); }

const TPublishedTable &TClassPrintRaschet::ClassPrintRaschetTable()
{
    using C = TClassPrintRaschet;
    // Filled on the first call and shared by later ones; names not found here are left to the base
    // table given as parent.
    static const TPublishedTable table = [] {
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        t.Str("THead10", &C::GetTHead10);
        t.Str("THead20", &C::GetTHead20);
        t.Str("THead30", &C::GetTHead30);
        t.Str("Obosnovanie", &C::GetObosnovanie);
        t.Int("In_Count", &C::GetIn_Count);
        t.Int("Qv_Count", &C::GetQv_Count);
        // The cursors are published with a setter as well, so a template can move through a list
        // itself.
        t.Add(
            "In_RecNo", TPublishedKind::Integer,
            [](TReportParam &m) { return QVariant(static_cast<C &>(m).GetIn_RecNo()); },
            [](TReportParam &m, const QVariant &v) { static_cast<C &>(m).SetIn_RecNo(v.toInt()); });
        t.Add(
            "Qv_RecNo", TPublishedKind::Integer,
            [](TReportParam &m) { return QVariant(static_cast<C &>(m).GetQv_RecNo()); },
            [](TReportParam &m, const QVariant &v) { static_cast<C &>(m).SetQv_RecNo(v.toInt()); });
        // Three columns for each list, matching the cases of Column; the number is captured by
        // value because the loop ends long before the lambdas run.
        for (int n = 1; n <= 3; ++n) {
            t.Add(QStringLiteral("In_N%1").arg(n).toLatin1().constData(), TPublishedKind::String,
                  [n](TReportParam &m) { return QVariant(static_cast<C &>(m).InColumn(n)); });
            t.Add(QStringLiteral("Qv_N%1").arg(n).toLatin1().constData(), TPublishedKind::String,
                  [n](TReportParam &m) { return QVariant(static_cast<C &>(m).QvColumn(n)); });
        }
        return t;
    }();
    return table;
}
