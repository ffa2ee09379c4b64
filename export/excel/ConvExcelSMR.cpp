// An estimate from the cost of construction works as a portrait sheet with
// the four-column table of the printed form.

#include "ConvExcelSheet.h"

#include "Translation.h"
#include "UClassCategorySMR.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"
#include "UClassTypeAndConst.h"
#include "Util.h"

namespace {

// The owner kind of the estimate's coefficient texts.
constexpr int SMRKoefOwnerKind = 30;

// Writes the table body of one estimate. The row-writing methods share x.Row, the next free row,
// and Item, the number shown in the first column, so they have to be called in the order in which
// the rows are printed. Each of them leaves x.Row just below its last row.
class TSMRExport {
public:
    // Both arguments are kept by reference and must outlive the exporter. Inside the class S is
    // the estimate, while x.S(...) is the sheet's styling method.
    TSMRExport(TConvExcelSheet &sheet, TSmetaDocumentSMR &smeta) : x(sheet), S(smeta) {}

    QString CalcText() const;
    void KoefRow();
    void Stages();
    void PrintProcentsSmeta();
    void DopZat();

    // Index for the Russian/Ukrainian name pairs: ProjLang 1 gives 1 and any other value gives 0,
    // so an unexpected language code still selects an existing name.
    int L() const { return x.Ctx.ProjLang == 1 ? 1 : 0; }
    // PrintOpt may be null, which counts as an ordinary estimate and not as a contract price.
    bool Dogovor() const { return x.Ctx.PrintOpt && x.Ctx.PrintOpt->IsDogovorPrice; }
    QString Money(double value) const { return FormatFloat(Mask, value); }

    TConvExcelSheet &x;
    TSmetaDocumentSMR &S;
    // Number formats. SmetaSMRExcel fills both after construction because they depend on the
    // project's digit count; until then Money would format with an empty mask.
    QString Mask;
    QString RoundMask;
    // Number of the current table row. KoefRow and Stages advance it themselves, while
    // PrintProcentsSmeta expects its caller to have done so.
    int Item = 1;
};

// Builds the multi-line text for the calculation cell of the first row: category, cost of works,
// cost index and the resulting calculation. Every part after the category begins with a line
// break, so optional parts can drop out without leaving blank lines.
QString TSMRExport::CalcText() const
{
    const TConvExcelContext &ctx = x.Ctx;
    const int method = ctx.Proj->FTypeSmeta;
    const QChar lb('\n');
    QString t = ctx.Lang(QStringLiteral("Категория сложности = "), QStringLiteral("Категорія складності = ")) +
                (S.Category ? S.Category->get_Category() : QString()) + lb + QStringLiteral(" (") +
                (S.Category ? S.Category->PrintPrim(method, L()) : QString()) + QChar(')');
    const QString smr = ctx.Lang(QStringLiteral("Стоимость СМР, тыс."), QStringLiteral("Вартість БМР, тис.")) +
                        QStringLiteral("грн") + QStringLiteral(" = ") + S.get_SummaSMR();
    // With type 1 the cost of works comes from a quantity and a unit price, so both are listed and
    // the product is written out. For other types the sum is printed as it stands, with an
    // equipment share where one applies.
    if (S.TypeCalcSMR == 1) {
        t += lb + ListSmetaSMRProp(S.EdIzmIndex, L()) + QChar(' ') + FormatFloat(QStringLiteral("#0.00"), S.Square);
        t += lb + ctx.Lang(QStringLiteral("Стоимость одного "), QStringLiteral("Вартість одного ")) +
             ListSmetaSMRProp_EdIzm(S.EdIzmIndex, L()) + QStringLiteral(",грн = ") +
             FormatFloat(QStringLiteral("#0"), S.SquareCost);
        // The check is made once because it decides two things: the coefficient's own line, whose
        // cited standard depends on the method, and the extra factor at the end of the product
        // below.
        const bool k91 = S.CheckSMRKoef91();
        if (k91 && method == 0)
            t += lb + ctx.Lang(QStringLiteral("Коэф. (ДБН 1.1-7-2000 п.3.2.2) = "),
                               QStringLiteral("Коеф. (ДБН 1.1-7-2000 п.3.2.2) = ")) +
                 FormatFloat(QStringLiteral("#0.00"), S.Koef91);
        else if (k91 && method == 1)
            t += lb + ctx.Lang(QStringLiteral("Коэф. (ДСТУ Б Д.1.1-7:2013 п.5.2.1) = "),
                               QStringLiteral("Коеф. (ДСТУ Б Д.1.1-7:2013 п.5.2.1) = ")) +
                 FormatFloat(QStringLiteral("#0.00"), S.Koef91);
        t += lb + smr;
        // SquareCost is in hryvnias but the result is in thousands, hence the division by 1000: a
        // unit price of 8500 enters the formula as 8.5. It is rounded to five places so that small
        // prices keep their significant digits.
        t += lb + FormatFloat(QStringLiteral("#0.##"), RoundF(2, S.Square)) + QStringLiteral(" * ") +
             FormatFloat(QStringLiteral("#0.000##"), RoundF(5, S.SquareCost / 1000)) + QStringLiteral(" / 1.2");
        if (k91)
            t += QStringLiteral(" * ") + FormatFloat(QStringLiteral("0.00"), S.Koef91);
    } else {
        t += lb + smr;
        // The equipment lines belong to method 1 and need a non-zero equipment sum. Without them
        // the cost of works printed above is the final figure.
        if (method == 1 && S.SummaOborud != 0) {
            t += lb + ctx.Lang(QStringLiteral("Общая стоимость строительства, тыс. грн. = %1 "),
                               QStringLiteral("Загальна вартість будівництва, тис. грн. = %1 "))
                          .arg(S.GetSummaSMRGeneral());
            t += lb + ctx.Lang(QStringLiteral("Стоимость оборудования, тыс. грн. = %1 "),
                               QStringLiteral("Вартість устаткування, тис. грн. = %1 "))
                          .arg(S.GetSummaOborud());
            t += lb +
                 ctx.Lang(QStringLiteral("Часть добавленной стоимости оборудования  = %1 "),
                          QStringLiteral("Частка доданої вартості устаткування  = %1 "))
                     .arg(S.GetProcentOborud()) +
                 QChar('%');
            t += lb + ctx.Lang(QStringLiteral("Итоговая стоимость СМР, тыс. грн. = %1 "),
                               QStringLiteral("Підсумкова вартість БМР, тис. грн. = %1 "))
                          .arg(S.GetSummaSMRWithOborud());
            // Spells out how the final cost arises, in the form "works + equipment * percent%",
            // from the same getters that supplied the lines above, so the text and the figures
            // agree.
            t += lb +
                 ctx.Lang(QStringLiteral("Расчет итоговой стоимости СМР: "),
                          QStringLiteral("Розрахунок підсумкової вартість БМР: ")) +
                 lb + S.get_SummaSMR() + QStringLiteral(" + ") + S.GetSummaOborud() + QStringLiteral(" * ") +
                 S.GetProcentOborud() + QChar('%');
        }
    }
    t += lb + ctx.Lang(QStringLiteral("Показатель стоимости проектных работ"),
                       QStringLiteral("Показник вартості проектних робіт")) +
         QStringLiteral(" = ") + S.get_MultK();
    // RaschetK is optional, and its heading is dropped along with it. The calculation in RaschetST
    // that follows is printed in every case.
    if (!S.RaschetK.isEmpty())
        t += lb + ctx.Lang(QStringLiteral("Расчет показателя:"), QStringLiteral("Розрахунок показника:")) + lb +
             S.RaschetK;
    t += lb +
         ctx.Lang(QStringLiteral("Расчет стоимости проектных работ:"), QStringLiteral("Розрахунок вартості проектних робіт:")) +
         lb + S.RaschetST;
    return t;
}

// Adds the row with the total after coefficients. If the list of coefficient texts is empty, it
// returns before touching Item or x.Row, so the table closes up and the stages take number 2
// instead of 3.
void TSMRExport::KoefRow()
{
    const TCollKoefficent *koef = S.Koeff.get();
    if (!koef ||
        koef->GetListKoef(koef->vzColl, L(), false, true, false, true, 0, false, SMRKoefOwnerKind).isEmpty())
        return;
    ++Item;
    const int y = x.Row;
    x.S(x.Put(0, y, QString::number(Item)), 20, 0);
    x.S(x.Put(1, y,
              Dogovor() ? x.Ctx.Lang(QStringLiteral("Всего по договорной цене стоимость проектных работ с учетом "
                                                    "коэффициентов"),
                                     QStringLiteral("Всього за договірною ціною вартість проектних робіт з урахуванням "
                                                    "коефіцієнтів"))
                        : x.Ctx.Lang(QStringLiteral("Всего по смете стоимость проектных работ с учетом коэффициентов"),
                                     QStringLiteral("Всього по кошторису вартість проектних робіт з урахуванням "
                                                    "коефіцієнтів"))),
        0, 0);
    // This call uses other flags than the emptiness test above, so the text can still turn out
    // blank after trimming. In that case the formula is left out too and the cell stays empty.
    QString calc = koef->GetListKoef(koef->vzColl, L(), true, false, false, false, 0, false, SMRKoefOwnerKind).trimmed();
    if (!calc.isEmpty()) {
        QString labour;
        calc += QChar('\n') + FormatFloat(RoundMask, S.FSummaBezKoeff) + koef->GetListMult(labour, QString());
    }
    x.S(x.Put(2, y, calc), 0, 0);
    // The formula beside it starts from FSummaBezKoeff, the amount of the first row; this column
    // shows the sum with coefficients, before the split into stages.
    x.S(x.Put(3, y, FormatFloat(RoundMask, S.FSummaBezStad)), 10, 0);
    ++x.Row;
}

void TSMRExport::Stages()
{
    ++Item;
    int y = x.Row;
    x.S(x.Put(0, y, QString::number(Item)), 20, 4);
    x.S(x.Put(1, y, x.Ctx.Lang(QStringLiteral("    в том числе по стадиям проектирования"),
                               QStringLiteral("    у тому числі по стадіях проектування"))),
        0, 4);
    x.S(x.At(2, y), 0, 4);
    x.S(x.At(3, y), 0, 4);
    // The active set may be missing, either because there is no collection or because the lookup
    // gives null. The heading row is then printed alone.
    const TCollSmetaStadii *set = S.Stadii ? S.Stadii->Item(S.Stadii->ActiveIndex) : nullptr;
    for (int i = 0; set && i < set->Count(); ++i) {
        const TSmetaStadii *stage = set->Item(i);
        if (!stage || !stage->IsCalc)
            continue;
        ++x.Row;
        y = x.Row;
        const int border = i == set->Count() - 1 ? 3 : 1;
        x.S(x.At(0, y), 20, border);
        x.S(x.Put(1, y, stage->Name[L()]), 0, border);
        x.S(x.Put(2, y, FormatFloat(fmtKoef, stage->Value) + QStringLiteral(" %")), 20, border);
        x.S(x.Put(3, y, Money(stage->Calc)), 10, border);
    }
    // Stages that add up to 100 percent give the full sum already shown above, so no total is
    // needed. With stages of 40 and 30 percent the sum is 70, and a row with that percentage and
    // its amount follows.
    if (set && set->GetProcentSum() != 100) {
        ++x.Row;
        y = x.Row;
        x.S(x.Put(1, y, x.Ctx.Lang(QStringLiteral("Итого с учетом стадий проектирования"),
                                   QStringLiteral("Всього з урахуванням стадій проектування"))),
            0, 1);
        x.S(x.Put(2, y, FormatFloat(fmtKoef, set->GetProcentSum()) + QStringLiteral(" %")), 20, 1);
        x.S(x.Put(3, y, Money(set->Summa())), 10, 1);
    }
    ++x.Row;
}

// Breaks the estimate down by kinds of work. The collection from get_Proc() is dereferenced
// without a test, so the caller must have checked it for null and must have advanced Item.
void TSMRExport::PrintProcentsSmeta()
{
    const TCollProcentRasc &proc = *S.get_Proc();
    const TCollKoefProc *koefs = S.KoefProc.get();
    int y = x.Row;
    x.S(x.Put(0, y, Item), 20, 1);
    x.S(x.Put(1, y, x.Ctx.Lang(QStringLiteral("По видам проектных работ:"), QStringLiteral("По видам проектних робіт:"))),
        20, 1);
    x.S(x.At(2, y), 20, 1);
    x.S(x.At(3, y), 20, 1);
    ++x.Row;
    const int stage = S.FStadSmeta;
    for (int i = 0; i < proc.Count(); ++i) {
        const TProcentRasc *item = proc.GetItem(i);
        if (!item || !item->FIsEnable)
            continue;
        // The coefficients are kept apart from the percentages and matched by ID. Neither the
        // collection nor an entry for this ID has to exist; without them the plain percentage is
        // printed.
        const TKoefProc *entry = koefs ? koefs->ItemOfProc(item->ID) : nullptr;
        y = x.Row;
        x.S(x.At(0, y), 20, 1);
        x.S(x.Put(1, y, item->GetNameValue(L())), 0, 1);
        QString calc;
        if (entry)
            calc = entry->GetKoefList(L()) + QChar('\n');
        calc += FormatFloat(QStringLiteral("#0.##"), item->Get_Value(stage)) + QChar('%');
        // The multipliers and the resulting percentage are added when the entry really holds
        // coefficients. Otherwise the text would end in an equation with nothing to multiply by.
        if (entry && entry->Koef.GetCount() > 0) {
            QString labour;
            calc += entry->Koef.GetListMult(labour, QString()) + QStringLiteral(" = ") +
                    FormatFloat(QStringLiteral("#0.##"), item->get_ResultP(stage)) + QChar('%');
        }
        // Trimming removes the line break left at the front when an entry has an empty coefficient
        // list.
        x.S(x.Put(2, y, calc.trimmed()), 0, 1);
        x.S(x.Put(3, y, Money(item->FSummaStatic)), 10, 1);
        ++x.Row;
    }
    y = x.Row;
    x.S(x.At(0, y), 20, 3);
    x.S(x.Put(1, y, x.Ctx.Lang(QStringLiteral("Итого по смете с учетом коэффициента к видам проектных работ:"),
                               QStringLiteral("Всього по кошторису з урахуванням коефіцієнта до видів проектних робіт:"))),
        0, 3);
    // The percentages are summed and turned into a factor, so a total of 95 percent is printed as
    // 0.95. The amount in the last column is read from the estimate, not computed from this text.
    x.S(x.Put(2, y, Money(S.FSummaWOProc) + QStringLiteral(" * ") + FormatFloat(fmtKoef, proc.get_SumProcent() / 100)),
        0, 3);
    x.S(x.Put(3, y, Money(S.get_SummaBezNds())), 11, 3);
    ++x.Row;
}

// Prints the additional cost lines in two passes, first those of the estimate itself, then those
// of the project. The passes differ in their filters and names but share the last two columns
// through the rest lambda.
void TSMRExport::DopZat()
{
    // Fills the formula and amount cells of row y. A line without IsPrint still gets a framed
    // blank for the formula, so the table grid stays unbroken.
    auto rest = [this](int y, const TDopZatrati &dz, int bold) {
        if (dz.IsPrint) {
            // The formula is copied because the line is const; its # marks, which are line breaks
            // in names, become spaces here.
            QString formula = dz.FormulaDig;
            formula.replace(QChar('#'), QChar(' '));
            x.S(x.Put(2, y, formula.trimmed()), 1, 3, 1 + bold, 9, true);
        } else {
            x.S(x.At(2, y), 1, 3, 1, 9, true);
        }
        x.S(x.Put(3, y, Money(dz.Value)), 2, 3, 1 + bold, 9, true);
    };
    if (S.Rasch) {
        for (int i = 0; i < S.Rasch->Count(); ++i) {
            const TDopZatrati *dz = S.Rasch->Item(i);
            // A zero amount hides a line whose NameVar has text. A zero line with a blank NameVar
            // is still printed.
            if (!dz || (dz->Value == 0 && !dz->NameVar().trimmed().isEmpty()))
                continue;
            const int y = x.Row;
            // An offset on the font code, not a flag: 1 becomes 11 and 2 becomes 12 for bold
            // lines.
            const int bold = dz->FormatBold ? 10 : 0;
            // The padding is added to the row's present height, so a row of 15 points becomes 21.
            // Running this twice for one row would add it twice.
            x.Height(y, x.HeightOf(y) + 6);
            x.S(x.At(0, y), 1, 1, 1, 9, true);
            x.S(x.Put(1, y, dz->Name[L()]), dz->AlignRight ? 2 : 1, 3, 2 + bold, 9, true);
            rest(y, *dz, bold);
            ++x.Row;
        }
    }
    TCollSmetaDocument &proj = *x.Ctx.Proj;
    if (proj.DopZat) {
        for (int i = 0; i < proj.DopZat->Count(); ++i) {
            const TDopZatrati *dz = proj.DopZat->Item(i);
            // Project lines must be both calculated and marked for local estimates. Unlike the
            // pass above, a zero amount does not hide them.
            if (!dz || !dz->IsCalc || !dz->IsLocSmt)
                continue;
            const int y = x.Row;
            const int bold = dz->FormatBold ? 10 : 0;
            x.Height(y, x.HeightOf(y) + 6);
            x.S(x.At(0, y), dz->AlignRight ? 2 : 1, 3, 2 + bold, 9, true);
            // Under a contract price the line of kind 1 gets a fixed caption in place of its
            // stored name, to match the document's title.
            const QString name = dz->KindDZ == 1 && Dogovor()
                                     ? x.Ctx.Lang(QStringLiteral("Всего по договорной цене"),
                                                  QStringLiteral("Всього за договірною ціною"))
                                     : dz->Name[L()];
            x.S(x.Put(1, y, name), dz->AlignRight ? 2 : 1, 3, 2 + bold, 9, true);
            rest(y, *dz, bold);
            ++x.Row;
        }
    }
}

} // namespace

// Builds the whole sheet from top to bottom and hands the workbook to the caller. It writes
// ProjLang and PrintOpt into ctx, so the caller's context is changed, and it requires ctx.Proj to
// be set.
std::unique_ptr<TvteXLSWorkbook> SmetaSMRExcel(TConvExcelContext &ctx)
{
    // A null document and one of another type both give null here and end in the same exception,
    // before ctx is changed.
    auto *smeta = dynamic_cast<TSmetaDocumentSMR *>(ctx.SmDoc);
    if (!smeta)
        throw EvteExcelError(
            Tr(QStringLiteral("Документ не является сметой от стоимости строительства")).toStdString());
    TCollSmetaDocument &proj = *ctx.Proj;
    // The language has to be set before the first text is chosen, since the titles, the table and
    // the sum in words all depend on it.
    ctx.ProjLang = proj.LangPrn;
    // Print options are optional as a whole and by entry, so each later use tests PrintOpt first.
    ctx.PrintOpt = smeta->PrintOpt ? smeta->PrintOpt->Item(3) : nullptr;
    const bool dog = ctx.PrintOpt && ctx.PrintOpt->IsDogovorPrice;

    TConvExcelSheet x(ctx);
    TSMRExport e(x, *smeta);
    e.Mask = GetFormatString(proj.FDigCount, false, false, true);
    e.RoundMask = GetRoundString(proj.FDigCount, true);
    // The first two entries are the title lines; the other three go beneath the construction,
    // contractor and customer names. In the contract form the second title is empty, but its row
    // is still written, so the row numbers below hold for both forms.
    const QString titles[5] = {
        dog ? ctx.Lang(QStringLiteral("Договорная цена № "), QStringLiteral("Договірна ціна № "))
            : ctx.Lang(QStringLiteral("СМЕТА № "), QStringLiteral("КОШТОРИС №")),
        dog ? QString()
            : ctx.Lang(QStringLiteral("на проектные и изыскательские работы"),
                       QStringLiteral("на проектні та вишукувальні роботи")),
        ctx.Lang(QStringLiteral("(наименование строительства)"), QStringLiteral("(найменування будівництва)")),
        dog ? ctx.Lang(QStringLiteral("Наименование проектной организации: "),
                       QStringLiteral("Найменування проектної організації: "))
            : ctx.Lang(QStringLiteral("(наименование проектной организации)"),
                       QStringLiteral("(найменування проектної організації)")),
        dog ? ctx.Lang(QStringLiteral("Наименование организации-заказчика: "),
                       QStringLiteral("Найменування ") + OrganizationUa() + QStringLiteral("-замовника: "))
            : ctx.Lang(QStringLiteral("(наименование организации-заказчика)"),
                       QStringLiteral("(найменування організації-замовника)")),
    };

    ConvExcelPageSetup(*x.Sheet, false);
    x.Widths({4, 32, 38, 15});
    x.Height(1, 24);
    x.WrapOff(x.S(x.Put(0, 1, 3, 1, titles[0] + smeta->Num), 3, 3, 12, 14, false));
    x.Height(2, 18);
    x.WrapOff(x.S(x.Put(0, 2, 3, 2, titles[1]), 3, 3, 2, 10, false));
    x.Height(3, 18);
    // Names store their line breaks as #, which ConvExcelLines turns into real ones. The thin
    // bottom edge is the rule that the caption in the next row refers to.
    x.BottomEdge(x.S(x.Put(0, 3, 3, 3, ConvExcelLines(smeta->NameStrojka)), 3, 2, 12, 12, false));
    x.S(x.Put(0, 4, 3, 4, titles[2]), 3, 1, 2, 8, false);
    x.Height(5, 24);
    x.BottomEdge(x.WrapOff(x.S(x.Put(0, 5, 3, 5, ConvExcelLines(proj.NamePodryad)), 3, 2, 2, 10, false)));
    x.S(x.Put(0, 6, 3, 6, titles[3]), 3, 1, 2, 8, false);
    x.Height(7, 24);
    x.BottomEdge(x.WrapOff(x.S(x.Put(0, 7, 3, 7, ConvExcelLines(proj.NameZakaz)), 3, 2, 2, 10, false)));
    x.S(x.Put(0, 8, 3, 8, titles[4]), 3, 1, 2, 8, false);
    // The heading uses fixed rows 1 to 8. Row 9 stays blank, and from here on positions follow
    // x.Row.
    x.Row = 10;

    // The table head takes two rows, captions and column numbers 1 to 4, so the data starts at row
    // 12.
    for (int c = 0; c < 4; ++c) {
        x.S(x.Put(c, x.Row, ctx.Caption(HeaderTextSMR, 4, c)), 3, 1, 2, 9, true);
        x.S(x.Put(c, x.Row + 1, c + 1), 3, 1, 2, 9, true);
    }
    x.Row += 2;
    e.Item = 1;

    {
        const int y = x.Row;
        x.S(x.Put(0, y, QString::number(e.Item)), 20, 0);
        x.S(x.Put(1, y, ctx.Lang(QStringLiteral("Стоимость проектных работ "), QStringLiteral("Вартість проектних робіт"))),
            0, 0);
        x.S(x.Put(2, y, e.CalcText()), 0, 0);
        // The amount before coefficients, which KoefRow takes up again as the start of its
        // formula.
        x.S(x.Put(3, y, e.Money(smeta->FSummaBezKoeff)), 11, 0);
        ++x.Row;
    }
    e.KoefRow();
    e.Stages();
    // Checks the option first, then that the collection exists and has enabled items. This covers
    // the dereference in PrintProcentsSmeta, and Item is not advanced for a block that is not
    // printed.
    if (ctx.PrintOpt && ctx.PrintOpt->IsPrintVidRabotSmeta && smeta->get_Proc() && smeta->get_Proc()->HaveEnableItems()) {
        ++e.Item;
        e.PrintProcentsSmeta();
    }
    e.DopZat();

    ++x.Row;
    // Figures and words are produced from the same FSummaAll. Wrapping is off so that the long
    // line runs on past its own cell instead of making the row taller.
    x.WrapOff(x.S(x.Put(1, x.Row,
                        ConvExcelTotalInWords(ctx,
                                              dog ? ctx.Lang(QStringLiteral("Всего по договорной цене "),
                                                             QStringLiteral("Разом за договірною ціною "))
                                                  : ctx.Lang(QStringLiteral("Всего по смете "),
                                                             QStringLiteral("Всього по кошторису ")),
                                              e.Money(proj.FSummaAll), proj.FSummaAll)),
                  0, 10));
    x.Row += 2;

    // The signature line and the name share one merged cell: 16 underscores, 25 spaces, then the
    // name. Turning wrapping off keeps them on one line.
    x.Signatures([&x](int y, const QString &dolg, const QString &name) {
        x.S(x.Put(0, y, 1, y, dolg), 1, 2, 2, 9, false);
        x.WrapOff(x.S(x.Put(2, y, QString(16, QChar('_')) + QString(25, QChar(' ')) + name), 1, 2, 2, 9, false));
    });
    // The first callback places the seal captions and the second the dates. They differ in the
    // right-hand cell, where the date gets explicit alignment and size instead of a style code.
    x.SealAndDate(
        [&x](int y, const QString &left, const QString &right) {
            x.Height(y, 24);
            x.WrapOff(x.S(x.Put(0, y, 1, y, left), 3, 10));
            x.WrapOff(x.S(x.Put(2, y, right), 3, 10));
        },
        [&x](int y, const QString &left, const QString &right) {
            x.Height(y, 24);
            x.WrapOff(x.S(x.Put(0, y, 1, y, left), 3, 10));
            x.WrapOff(x.S(x.Put(2, y, right), 1, 2, 2, 10, false));
        });
    // The workbook is a member of x, so it is not moved implicitly on return, and a unique_ptr
    // cannot be copied. After this x no longer owns a workbook and must not be used for writing.
    return std::move(x.Workbook);
}
