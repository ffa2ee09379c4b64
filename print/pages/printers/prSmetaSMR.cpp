/*
 * Lays out an estimate whose design cost is worked out from the cost of construction works. Print
 * checks the document's kind and keeps it in Smr before handing over to TPrinterFrame::Print; the
 * title and table overrides read Smr directly, so they depend on that order. The title is drawn
 * relative to Lay.StartY: coordinates are page units, and after a block StartY moves down by its
 * height scaled with Lay.Sym. The table carries a running number down its row groups, and its
 * amounts come from the document.
 */
#include "prSmetaSMR.h"

#include "UClassKoefProc.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"
#include "UClassTypeAndConst.h"
#include "Util.h"

namespace {

// The printed-document kind of the estimate from construction cost.
constexpr int SMRPrintKind = 3;

} // namespace

prSmetaSMR::prSmetaSMR(TPrLayout &layout) : TFourColumnPrinter(layout, SMRPrintKind)
{
    // Every page break of this document repeats the row of column numbers.
    BreakNums = true;
}

bool prSmetaSMR::Print(IPrintDC &CDC, TCollSmetaDocument &CProj, TSmetaDocument *CDoc, int32_t mFirstPage,
                       int32_t mLastPage, int32_t mPageWidth, int32_t mPageHeight, int32_t mFromTop,
                       int32_t mFromLeft)
{
    // Has to come before the base call: the title and the table rows dereference Smr without a
    // null test. Smr is a plain pointer that is not deleted here, so CDoc must stay alive for the
    // whole layout.
    Smr = CheckedSmeta<TSmetaDocumentSMR>(CDoc);
    return TPrinterFrame::Print(CDC, CProj, CDoc, mFirstPage, mLastPage, mPageWidth, mPageHeight, mFromTop, mFromLeft);
}

// Moves StartY three times: past the name, past the rule and past the caption. With a line height
// of 40, a name of three lines fills 0-120 and StartY moves by 120; the rule then lies 10 lower
// and the caption starts 20 lower. captionAdvance is scaled by Lay.Sym here, so callers pass it in
// page units.
void prSmetaSMR::TitleName(const QString &name, bool bold, const QString &caption, int32_t captionAdvance)
{
    const int32_t right = RightEdge();
    const int font = bold ? 5 : 1;
    const int32_t th = TextHeight(font);
    // A blank name still takes one line, so the rule and the caption stay where a one-line name
    // would put them.
    int32_t height = th;
    if (!name.trimmed().isEmpty()) {
        QStringList lines;
        SelectFont(font);
        Wrap(lines, right, name);
        for (int j = 0; j < lines.size(); ++j)
            Text(0, j * th, right, (j + 1) * th, lines[j], 37);
        height = th * int32_t(std::max<qsizetype>(lines.size(), 1));
    }
    Lay.StartY += RoundPx(height * Lay.Sym);
    Line(0, 10, right, 10);
    Lay.StartY += RoundPx(20 * Lay.Sym);
    SelectFont(0);
    Text(0, 0, right, TextHeight(0), caption, 37);
    Lay.StartY += RoundPx(captionAdvance * Lay.Sym);
}

void prSmetaSMR::PrintTitle()
{
    const bool dog = Dogovor();
    const int32_t right = RightEdge();
    Lay.StartY += RoundPx(30 * Lay.Sym);

    const QString title = dog ? Lang(QStringLiteral("Договорная цена №"), QStringLiteral("Договірна ціна № "))
                              : Lang(QStringLiteral("СМЕТА № "), QStringLiteral("КОШТОРИС №"));
    const int32_t h3 = TextHeight(3) + 20;
    SelectFont(3);
    Text(0, 0, right, h3, title + Smr->Num, 37);
    Lay.StartY += RoundPx(h3 * Lay.Sym);

    // Empty for a contract price, yet the advance below is the same in both cases, so the object
    // starts at the same height.
    const QString kind = dog ? QString()
                             : Lang(QStringLiteral("на проектные и изыскательские работы"),
                                    QStringLiteral("на проєктні та вишукувальні роботи"));
    const int32_t h1 = TextHeight(1) + 20;
    SelectFont(1);
    Text(0, 0, right, h1, kind, 37);
    Lay.StartY += RoundPx(1.5 * h1 * Lay.Sym);

    // The object, word-wrapped and centred, with a rule and its caption.
    const int font = PrintOpt && PrintOpt->IsBoldNameDoc ? 5 : 1;
    const int32_t th = TextHeight(font);
    QStringList lines;
    SelectFont(font);
    Wrap(lines, right, Smr->NameStrojka);
    // The lines start 10 units below StartY and the advance after the loop adds the same 10: two
    // lines of 50 fill 10-110, StartY moves by 110, and the rule is drawn 10 below the last line.
    for (int j = 0; j < lines.size(); ++j)
        Text(0, 10 + j * th, right, 10 + (j + 1) * th, lines[j], 37);
    Lay.StartY += RoundPx((int32_t(lines.size()) * th + 10) * Lay.Sym);
    Line(0, 10, right, 10);
    Lay.StartY += RoundPx(20 * Lay.Sym);
    SelectFont(0);
    Text(0, 0, right, TextHeight(0),
         Lang(QStringLiteral("(наименование строительства)"), QStringLiteral("(найменування будівництва)")), 37);
    Lay.StartY += RoundPx(70 * Lay.Sym);

    TitleName(Proj->NamePodryad, PrintOpt && PrintOpt->IsBoldPodryad,
              dog ? Lang(QStringLiteral("Наименование проектной организации: "),
                         QStringLiteral("Найменування проєктної організації: "))
                  : Lang(QStringLiteral("(наименование проектной организации)"),
                         QStringLiteral("(найменування проєктної організації)")),
              70);
    // This advance includes the height of font 0, so what follows starts 40 units under the
    // caption whatever that height is.
    TitleName(Proj->NameZakaz, PrintOpt && PrintOpt->IsBoldZakaz,
              dog ? Lang(QStringLiteral("Наименование организации-заказчика: "),
                         QStringLiteral("Найменування організації-замовника: "))
                  : Lang(QStringLiteral("(наименование организации-заказчика)"),
                         QStringLiteral("(найменування організації-замовника)")),
              TextHeight(0) + 40);
}

// Builds the text of one cell. The parts are joined with '#', which breaks the line when the cell
// is wrapped, so the order of appending is the printed order, and a part that itself begins with
// '#' gets two breaks in a row.
QString prSmetaSMR::CalcText()
{
    const int L = LangIndex();
    const int type = Proj->FTypeSmeta;
    TSmetaDocumentSMR &s = *Smr;
    QStringList parts;
    parts << Lang(QStringLiteral("Категория сложности = "), QStringLiteral("Категорія складності = ")) +
                 s.Category->get_Category() + QStringLiteral("# (") + s.Category->PrintPrim(type, L) +
                 QChar(')');

    const QString smr = Lang(QStringLiteral("Стоимость СМР, тыс. грн. = "), QStringLiteral("Вартість БМР, тис. грн. = ")) +
                        s.get_SummaSMR();
    if (s.TypeCalcSMR == 1) {
        const bool k91 = s.CheckSMRKoef91();
        parts << ListSmetaSMRProp(s.EdIzmIndex, L) + QChar(' ') + FormatFloat(QStringLiteral("#0.00"), s.Square);
        parts << Lang(QStringLiteral("Стоимость одного "), QStringLiteral("Вартість одного ")) +
                     ListSmetaSMRProp_EdIzm(s.EdIzmIndex, L) + QStringLiteral(",грн = ") +
                     FormatFloat(QStringLiteral("#0"), s.SquareCost);
        if (k91 && type == 0)
            parts << Lang(QStringLiteral("Коэф. (ДБН 1.1-7-2000 п.3.2.2) = "),
                          QStringLiteral("Коеф. (ДБН 1.1-7-2000 п.3.2.2) = ")) +
                         FormatFloat(QStringLiteral("#0.00"), s.Koef91);
        else if (k91 && type == 1)
            parts << Lang(QStringLiteral("Коэф. (ДСТУ Б Д.1.1-7:2013 п.5.2.1) = "),
                          QStringLiteral("Коеф. (ДСТУ Б Д.1.1-7:2013 п.5.2.1) = ")) +
                         FormatFloat(QStringLiteral("#0.00"), s.Koef91);
        parts << smr;
        // Shows the calculation without evaluating it. The unit cost is divided by 1000 because
        // the cost is given in thousands: a Square of 1500 and a SquareCost of 12345.67 give "1500
        // * 12.34567 / 1.2", and a Koef91 of 0.9 adds " * 0.90". The unit cost line above prints
        // the same value as 12346, so the formula carries more digits.
        QString formula = FormatFloat(QStringLiteral("#0.##"), RoundF(2, s.Square)) + QStringLiteral(" * ") +
                          FormatFloat(QStringLiteral("#0.000##"), RoundF(5, s.SquareCost / 1000)) +
                          QStringLiteral(" / 1.2");
        if (k91)
            formula += QStringLiteral(" * ") + FormatFloat(QStringLiteral("0.00"), s.Koef91);
        parts << formula;
    } else {
        QString text = smr;
        // The equipment lines are for type 1 only; with a zero SummaOborud the construction cost
        // stands alone.
        if (type == 1 && s.SummaOborud != 0) {
            // Each line of the equipment's share begins with a carriage
            // return, which breaks the line as well.
            const QString cr(QChar('\r'));
            text += cr + Lang(QStringLiteral("Общая стоимость строительства, тыс. грн. = %1 "),
                              QStringLiteral("Загальна вартість будівництва, тис. грн. = %1 "))
                             .arg(s.GetSummaSMRGeneral());
            text += cr + Lang(QStringLiteral("Стоимость оборудования, тыс. грн. = %1 "),
                              QStringLiteral("Вартість устаткування, тис. грн. = %1 "))
                             .arg(s.GetSummaOborud());
            text += cr + Lang(QStringLiteral("Часть добавленной стоимости оборудования  = %1 "),
                              QStringLiteral("Частка доданої вартості устаткування  = %1 "))
                             .arg(s.GetProcentOborud()) +
                    QChar('%');
            text += cr + Lang(QStringLiteral("Итоговая стоимость СМР, тыс. грн. = %1 "),
                              QStringLiteral("Підсумкова вартість БМР, тис. грн. = %1 "))
                             .arg(s.GetSummaSMRWithOborud());
            // The '#' puts the expression on its own line under the caption, in the form "100 + 20
            // * 15%", from the same getters as the lines above.
            text += cr + Lang(QStringLiteral("Расчет итоговой стоимости СМР: "),
                              QStringLiteral("Розрахунок підсумкової вартість БМР: ")) +
                    QChar('#') + s.get_SummaSMR() + QStringLiteral(" + ") +
                    s.GetSummaOborud() + QStringLiteral(" * ") + s.GetProcentOborud() + QChar('%');
        }
        parts << text;
    }

    parts << Lang(QStringLiteral("Показатель стоим. проект. работ"), QStringLiteral("Показник варт. проект. робіт")) +
                 QStringLiteral(" = ") + s.get_MultK();
    if (!s.RaschetK.isEmpty())
        parts << Lang(QStringLiteral("#Расчет показателя:"), QStringLiteral("#Розрахунок показника:")) +
                     QStringLiteral("# (") + s.RaschetK + QChar(')');
    parts << Lang(QStringLiteral("Расчет стоимости проектных работ:"), QStringLiteral("Розрахунок вартості проектних робіт:")) +
                 QChar('#') + s.RaschetST;
    return parts.join(QChar('#'));
}

// N goes in the first column and moves on only when a group of rows was printed. The stages always
// take a number, so without a coefficient row they are 2 and the kinds of works 3; with it, 3 and
// 4.
void prSmetaSMR::PrintBody()
{
    int N = 1;
    FourRow(Cells(QString::number(N), Lang(QStringLiteral("Стоимость проектных работ "), QStringLiteral("Вартість проектних робіт")),
                  CalcText(), Amount(Smr->FSummaBezKoeff), 8),
            TRules::Framed, TBreak::None);
    ++N;
    if (PrintKoefRow(*Smr, N))
        ++N;
    PrintStadii(N);
    ++N;
    if (PrintVidRabot(N))
        ++N;
    PrintDopZat();
    PrintGrandTotal(Dogovor() ? Lang(QStringLiteral("Всего по договорной цене: "), QStringLiteral("Разом за договірною ціною: "))
                              : Lang(QStringLiteral("Всего по смете: "), QStringLiteral("Всього по кошторису: ")));
}

void prSmetaSMR::PrintStadii(int N)
{
    const int L = LangIndex();
    FourRow(Cells(QString::number(N),
                  Lang(QStringLiteral("    в том числе по стадиям проектирования"),
                       QStringLiteral("    у тому числі по стадіях проектування")),
                  QString(), QString()),
            TRules::Columns, TBreak::None);
    // The collection or its active set may be missing; set is then null and both the loop and the
    // total are skipped, while the heading above and the closing rule are still drawn.
    const TCollSmetaStadii *set = Smr->Stadii ? Smr->Stadii->Item(Smr->Stadii->ActiveIndex) : nullptr;
    for (int i = 0; set && i < set->Count(); ++i) {
        const TSmetaStadii *stage = set->Item(i);
        if (!stage || !stage->IsCalc)
            continue;
        FourRow({Cell(), Cell(stage->Name[L]),
                 Cell(FormatFloat(QStringLiteral("#0.00###"), stage->Value) + QStringLiteral(" %"), 1, 37),
                 Cell(Amount(stage->Calc), 1, 38, 0, 10)},
                TRules::Columns, TBreak::None);
    }
    // The stage rows have column rules only, so this line closes them. If the percentages add up
    // to, say, 80, a total row with 80 % and its own bottom rule follows.
    Line(columns.front(), 0, columns.back(), 0);
    // Stages that do not make the whole cost get their total.
    if (set && set->GetProcentSum() != 100)
        FourRow({Cell(),
                 Cell(Lang(QStringLiteral(" # Итого с учетом стадий проектирования"),
                            QStringLiteral(" # Всього з урахуванням стадій проєктування"))),
                 Cell(QChar('#') + FormatFloat(QStringLiteral("#0.00###"), set->GetProcentSum()) + QStringLiteral(" %"),
                       1, 37),
                 Cell(QChar('#') + Amount(set->Summa()), 1, 38, 0, 10)},
                TRules::ColumnsAndBottom, TBreak::None);
}

// The tests come before the first row is drawn, so false means that the page is unchanged and N is
// still free for the caller.
bool prSmetaSMR::PrintVidRabot(int N)
{
    const TCollProcentRasc *proc = Smr->Proc.get();
    if (!(PrintOpt && PrintOpt->IsPrintVidRabotSmeta) || !proc || !proc->HaveEnableItems())
        return false;
    const int L = LangIndex();
    const bool dog = Dogovor();
    FourRow({Cell(QString::number(N), 1, 37, 0, 10),
             Cell(Lang(QStringLiteral("По видам проектных работ:"), QStringLiteral("По видам проєктних робіт:")), 1, 36, 0,
                   10),
             Cell(), Cell()},
            TRules::Columns, TBreak::Nums);
    const TCollKoefProc *koefs = Smr->KoefProc.get();
    // One stage serves the whole list: the percentage and the result after coefficients must be
    // read for the same stage, or the two sides of the printed equation would not belong together.
    const int stage = Smr->FStadSmeta;
    for (int i = 0; i < proc->Count(); ++i) {
        const TProcentRasc *item = proc->GetItem(i);
        if (!item || !item->FIsEnable)
            continue;
        // Coefficients are matched to the kind of work by its ID; when none are found the cell
        // holds just the percentage.
        const TKoefProc *k = koefs ? koefs->ItemOfProc(item->ID) : nullptr;
        QString calc;
        if (k)
            calc = WithoutLineEnds(k->GetKoefList(L)) + QChar('#');
        calc += FormatFloat(QStringLiteral("#0.##"), item->Get_Value(stage)) + QChar('%');
        // A kind at 20 % that its coefficients bring to 22 % reads: the coefficient list, then on
        // the next line "20%", the multipliers and " = 22%".
        if (k && k->Koef.GetCount() > 0) {
            QString labour;
            calc += k->Koef.GetListMult(labour, QString()) + QStringLiteral(" = ") +
                    FormatFloat(QStringLiteral("#0.##"), item->get_ResultP(stage)) + QChar('%');
        }
        FourRow({Cell(), Cell(item->GetNameValue(L)), Cell(calc, 6), Cell(Amount(item->FSummaStatic), 7, 38, 0, 10)},
                TRules::Columns, TBreak::ClosedNums);
    }
    const QString label =
        dog ? Lang(QStringLiteral("Итого по договорной цене с учетом коэффициента к видам проектных работ:"),
                   QStringLiteral("Всього за договірною ціною з урахуванням коефіцієнта до видів проектних робіт:"))
            : Lang(QStringLiteral("Итого по смете с учетом коэффициента к видам проектных работ:"),
                   QStringLiteral("Всього по кошторису з урахуванням коефіцієнта до видів проектних робіт:"));
    // Shows the sum and the factor applied to it: a get_SumProcent of 95 is printed as 0.95. The
    // amount beside it is the stored FSumZP; the product is not worked out here.
    FourRow({Cell(), Cell(label, 1, 36, 5, 0),
             Cell(Amount(Smr->FSummaWOProc) + QStringLiteral(" * ") +
                       FormatFloat(QStringLiteral("#0.00###"), proc->get_SumProcent() / 100),
                   1, 36, 5, 0),
             Cell(Amount(Smr->FSumZP), 8, 38, 0, 10)},
            TRules::ColumnsAndBottom, TBreak::Nums);
    return true;
}
