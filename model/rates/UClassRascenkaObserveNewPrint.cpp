// The texts of the inspection line of an estimate by price collections:
// its calculation string with values and with letters, the total of its
// percentages by kinds of works, and its printed basis reference, which
// names the normative document of each inspection book.

#include "UClassRascenkaObserveNew.h"

#include "StrUtilsQV.h"
#include "UClassKoefficientDC.h"
#include "UClassObosnovVEZ.h"
#include "URaschetParts.h"
#include "Util.h"

namespace {

// Shows at least two and at most five decimals, so 0.5 reads "0.50".
QString Fmt(double v) { return FormatFloat(QStringLiteral("#,##0.00###"), v); }

// " * " + text + extra when the text is not empty, else extra alone; empty
// when that is only the multiplication sign.
QString Factors(const QString &text, const QString &extra)
{
    // "1.1" with the extra " * 1.2" gives " * 1.1 * 1.2". The result carries its own leading sign
    // and can be appended directly to other factors.
    const QString r = text.isEmpty() ? extra : QStringLiteral(" * ") + text + extra;
    return r.trimmed() == u"*" ? QString() : r;
}

bool Same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The parts of a basis code a reference is made of.
struct TRef {
    QString Book;   // first four characters of the full code
    QString Letter; // letter group of the book
    QString T;      // table
    QString P;      // item
    // Kept as text because it need not be a number; RomanPart tests it.
    QString Booknum;
};

// The item of a rate of the ecological price list.
QString EcoItem(const QString &T, const QString &P)
{
    QString p = P;
    p.replace(QChar('-'), QChar('.'));
    const QStringList parts = p.split(QChar('.'));
    // value() gives an empty string for a missing part, so an item without a separator is
    // accepted.
    const QString s2 = parts.value(0);
    const QString s1 = parts.value(1);
    // In table 1 the digits after item 2 are separate levels: "2-13" becomes "2.1.3.".
    if (T == u"1" && s2 == u"2") {
        p = s2 + QChar('.');
        for (QChar c : s1)
            p += c + QStringLiteral(".");
    } else if (T == u"2" && s2 == u"2" && (s1.startsWith(QChar('2')) || s1.startsWith(QChar('3')))) {
        // In table 2 only the first digit of the sub-item is kept, so "2-31" becomes "2.3". Items
        // outside these two cases just have their dashes turned into dots.
        p = QStringLiteral("2.") + s1.left(1);
    }
    return p;
}

// " частина " and the book number in Roman numerals, when it is a number.
QString RomanPart(const QString &booknum)
{
    // Book number "2" adds the part in Roman numerals, II; a text that is no number adds nothing
    // and the reference goes on without a part.
    int n = 0;
    return Str_is_int(booknum, n) ? QStringLiteral(" частина ") + ArabicToRome(n) : QString();
}

QString TableItem(const TRef &r) { return QStringLiteral(" табл. ") + r.T + QStringLiteral(" п.") + r.P; }

// The reference of a book without a document of its own.
QString DefaultRef(const TRef &r)
{
    // This one item is cited as the note to table 9, not as a numbered item.
    if (r.T == u"9" && r.P == u"16")
        return QStringLiteral("СОУ Д.1.2-02495431-001:2008 прим. к табл. 9");
    return QStringLiteral("СОУ Д.1.2-02495431-001:2008") + TableItem(r);
}

// The references both printed names share: the ecological price list and
// the hour norms of the letter "ГНЧ"; empty for other books.
QString CommonRef(const TRef &r)
{
    // The table number serves as the chapter and again as the start of the item: table 1, item
    // "2-13" ends in "гл. 1 п. 1.2.1.3.".
    if (Same(r.Book, QStringLiteral("00Э1")))
        return QStringLiteral("Ценник на эколог. работы гл. ") + r.T + QStringLiteral(" п. ") + r.T +
               QChar('.') + EcoItem(r.T, r.P);
    // An item with a dash follows the table directly, as in "3.5-2"; a plain item 5 gets the dash
    // put before it, as in "3. -5".
    if (Same(r.Letter, QStringLiteral("ГНЧ")))
        return QStringLiteral("ГНЧ") + RomanPart(r.Booknum) + QStringLiteral(" норма ") + r.T + QChar('.') +
               (r.P.contains(QChar('-')) ? r.P : QStringLiteral(" -") + r.P);
    return QString();
}

// The parts of the line's basis code.
TRef RefOf(TRascenkaObserveNew &line)
{
    // The braces fill TRef by position and its fields are all strings, so a change of their order
    // would compile but mix up the parts.
    const QString full = line.GetBasisKey();
    return {TObosnovVEZ::GetBook(full), TObosnovVEZ::GetBookLetter(full), line.get_tablenum(), line.get_punktnum(),
            TObosnovVEZ::GetBooknum(full)};
}

// Books whose reference is their document, the table and the item; the
// printed name of the form 3-На knows only some of them.
struct TDocumentBook {
    const char16_t *Book;
    const char16_t *Document;
    // When false, the form 3-На passes over this entry and ends at the default reference.
    bool In3Na;
};
const TDocumentBook DocumentBooks[] = {
    {u"СОУ2", u"СОУ 42.1-37641918-097:2017", true},  {u"СОУ4", u"СОУ 45.2-00018112-049:2009", false},
    {u"СОУ7", u"СОУ 42.1-37641918-081:2017", false}, {u"0СТ1", u"ДСТУ Б Д.1.2-3:2016 ", true},
    {u"0СТ2", u"ДСТУ Б Д.1.2-1:2013 ", false},
};

// The printed basis reference of a code; `full` for the printed name of
// the estimate, else for the form 3-На.
QString Reference(const TRef &r, bool ua, bool full)
{
    // The tests run from shared to special: common references, the document table, then the books
    // with wording of their own. The first match wins, and a book that matches none gets the
    // default document.
    if (QString ref = CommonRef(r); !ref.isEmpty())
        return ref;
    // Book "СОУ4" shows the effect of the flag: the estimate prints its own document, while the
    // form 3-На skips the row and falls through to DefaultRef.
    for (const TDocumentBook &b : DocumentBooks)
        if (Same(r.Book, QString::fromUtf16(b.Book)) && (full || b.In3Na))
            return QString::fromUtf16(b.Document) + TableItem(r);
    if (Same(r.Book, QStringLiteral("СТ89"))) {
        if (full)
            return (ua ? QStringLiteral("Збірник НДІЗБ Держбуду СРСР (1989р.)")
                       : QStringLiteral("Сборник НИИЖБ Госстроя СССР (1989г.)")) +
                   TableItem(r);
        return (ua ? QStringLiteral("Збірник НДІЗБ Держбуду СРСР") : QStringLiteral("Сборник НИИЖБ Госстроя СССР")) +
               TableItem(r);
    }
    // The form 3-На stops here; the book rules below serve only the printed name of the estimate.
    if (!full)
        return DefaultRef(r);
    if (Same(r.Book, QStringLiteral("СОУ3"))) {
        QString t = r.T;
        t.replace(QChar('-'), QChar('.'));
        // Tables 3.111 and 3.112 are both cited as table 3.11. The dashes are replaced before the
        // comparison, so "3-111" is caught as well.
        if (t == u"3.111" || t == u"3.112")
            t = QStringLiteral("3.11");
        QString p = r.P;
        p.replace(QChar('-'), QChar('.'));
        return QStringLiteral("СОУ-Н МПЕ 40.1.21.141:2005 табл. ") + t + QStringLiteral(" п.") + p;
    }
    // The table number is printed inside section 6, so table 2 reads "6.2".
    if (Same(r.Book, QStringLiteral("СОУ6")))
        return QStringLiteral("СОУ 42.1-37641918-109:2013 табл. 6.") + r.T + QStringLiteral(" п.") + r.P;
    if (Same(r.Book, QStringLiteral("ОНТ2")))
        return QStringLiteral("ГНТ") + RomanPart(r.Booknum) + QStringLiteral(", табл. ") + r.T +
               QStringLiteral(", п.") + r.P;
    if (Same(r.Book, QStringLiteral("0НЧ1")))
        return (ua ? QStringLiteral("Зб. норм часу на роботи з тех. інвентарізації об") + QChar('`') +
                         QStringLiteral("єктів нерух. майна")
                   : QStringLiteral("Сб. норм времени на работы с тех. инвертаризации объектов недвиж. имущества")) +
               TableItem(r);
    return DefaultRef(r);
}

} // namespace

// Builds the factor strings first and then sets them around labour, volume and day cost. Labour
// 0.5, volume 10 and cost 355 without corrections read "0.50 * 10.00 * 355.00". It uses the line's
// present state, so CalcRasc calls it after the sums are done.
QString TRascenkaObserveNew::GetRaschetSt(int prStadSmeta, Parametr &cprm, bool Inc2000)
{
    QString plus;
    // plus is passed here first and then to the coefficient list, so this call has to stay ahead
    // of GetListMult.
    const QString hard = Poprav->GetRaschetStringHardFakt(plus);
    const QString R = Factors(Poprav->GetRaschetString(false), hard);
    const QString K = GetStadKoefFormulaDig(prStadSmeta);
    const QString Add = AdditionPart(Poprav->GetRaschetStringAddins());
    const QString P = Proc->get_ClassChange()
                          ? QStringLiteral(" * ") + Fmt(Proc->CalcItemsResult(prStadSmeta) / 100.0)
                          : QString();
    // Without a change this is a single space, not an empty string, which is why M is trimmed
    // before it is tested below.
    const QString E =
        ProjPart->GetChange() ? QStringLiteral(" * ") + ProjPart->GetRaschetString() : QStringLiteral(" ");
    QString T;
    // GetListMult receives T as well. T is not part of M; it is placed after the day cost in the
    // last line, so it may be read only after this statement.
    const QString M = R + P + E + Koeff->GetListMult(T, plus) + K;
    QString D;
    if (const TCollKoefficentDC *dc = GetKoeffDC())
        D = dc->GetListMultForRascBase(dc->GetVidZatratSmetaKindBySmeta(FVidZatrat), Inc2000, QString());
    const QString N = RascN != 1 ? QStringLiteral(" * ") + GetRascN() : QString();
    // A formula line shows its own expression; the text of labour times volume below does not
    // apply to it.
    if (ClassType == tpCalcObserveNew)
        return RaschetStForCalc(Add, K, cprm);

    QString B = Fmt(Trud);
    // The brackets keep the addition with the labour, as CalcRasc multiplies their sum by the
    // volume. The sign has to come with the added text, since none is put in here.
    if (Poprav->CalcPoprBAdd() != 0)
        B = QChar('(') + B + Poprav->GetRaschetStringBAdd() + QChar(')');
    const QString S = Poprav->CalcPoprSouAdd() != 0 ? Poprav->GetRaschetStringSouAdd() : QString();
    const QString X = Fmt(GetObemD());
    const bool withM = !M.trimmed().isEmpty();
    QString text;
    // S stands after the volume and inside the outer brackets because CalcRasc adds it once,
    // before multiplying by the day cost.
    if (!S.isEmpty())
        text = withM ? QStringLiteral("(( ") + B + M + QStringLiteral(" )") + QStringLiteral(" * ") + X + S +
                           QStringLiteral(" ) ")
                     : QStringLiteral("( ") + B + QStringLiteral(" * ") + X + S + QStringLiteral(" ) ");
    else
        text = withM ? QStringLiteral("( ") + B + M + QStringLiteral(" )") + QStringLiteral(" * ") + X
                     : B + QStringLiteral(" * ") + X;
    return text + QStringLiteral(" * ") + Fmt(GetZP()) + T + D + N;
}

// The counterpart of GetRaschetSt with letters for values. Both must test the same conditions, or
// the printed formula and its figures would show different factors.
QString TRascenkaObserveNew::GetRaschetFormula(int prStaSmeta, bool, bool)
{
    QString plus;
    const QString hard = Poprav->GetRaschetFormulaHardFakt(plus);
    const QString R = Factors(Poprav->GetRaschetFormula(false), hard);
    QString T;
    const QString Ks = Koeff->GetFormulaKoefs(T, plus);
    QString Kd;
    // The contract-price list gets the same T and plus as the line's own list, so it has to be
    // asked second.
    if (const TCollKoefficentDC *dc = GetKoeffDC())
        Kd = dc->GetFormulaKoefs(T, plus);
    const QString Add = AdditionPart(Poprav->GetRaschetFormulaAddins());
    const QString Pr = Proc->get_ClassChange() ? QStringLiteral(" * ПРОЦ") : QString();
    const QString E = ProjPart->GetChange() ? QStringLiteral(" * КЭ") : QString();
    // The additions open this string and the factors follow, each with its own leading sign. A
    // formula line simply appends the whole to its formula text.
    const QString K = Add.trimmed() + R + Pr + E + Ks + GetStadKoefFormulaSymb(prStaSmeta);
    const QString N = RascN != 1 ? QStringLiteral(" * N") : QString();
    if (ClassType == tpCalcObserveNew)
        return GetstFormulaCalc() + K;

    QString B = QStringLiteral("Т");
    // Here the plus sign is written out, unlike in the text with values.
    if (Poprav->CalcPoprBAdd() != 0)
        B = QStringLiteral("(Т + ") + Poprav->GetRaschetFormulaBAdd() + QChar(')');
    const QString S = Poprav->CalcPoprSouAdd() != 0 ? Poprav->GetRaschetFormulaSouAdd() : QString();
    const bool withK = !K.trimmed().isEmpty();
    QString text;
    // With no factors and no additions the result is "Т * Х * Ц"; an index coefficient alone gives
    // "( Т * Кинд) * Х * Ц".
    if (!S.isEmpty())
        text = withK ? QStringLiteral("(( ") + B + K + QStringLiteral(") * Х  + ") + S + QStringLiteral(" ) * Ц")
                     : QStringLiteral("( ") + B + QStringLiteral(" * Х + ") + S + QStringLiteral(" ) * Ц ");
    else
        text = withK ? QStringLiteral("( ") + B + K + QStringLiteral(") * Х * Ц") : B + QStringLiteral(" * Х * Ц ");
    return text + T + Kd + N;
}

QString TRascenkaObserveNew::get_ProcItog(int Lang, const IPrintProcOptions *PrintOpt)
{
    if (!Proc->get_ClassChange())
        return QString();
    // PrintOpt may be null; both options then count as off and the plain coefficient is printed,
    // 0.8 for a total of 80 percent.
    const bool inFormula = PrintOpt && PrintOpt->GetIsPrintProcInFormula();
    const bool koefsInFormula = PrintOpt && PrintOpt->GetIsPrintProcKoefsInFormula();
    const QString st = inFormula || koefsInFormula ? GetProcFormulaCalc(inFormula)
                                                   : FormatFloat(fmtKoef, Proc->get_SumProcent() / 100.0);
    QString text;
    if (Lang != 0)
        text = QStringLiteral("Коеф. по видам проектних робіт: ") + st;
    else
        text = QStringLiteral("Итоговый коэф. по видам проектных работ ") +
               (Proc->Obosnov.isEmpty() ? QString() : QStringLiteral("( ") + Proc->Obosnov + QStringLiteral(" ) ")) +
               QStringLiteral(": ") + st;
    // The coefficients used in the formula are listed below it on a new line.
    if (koefsInFormula)
        text += QChar('\n') + GetProcKoefList(false);
    return text;
}

QString TRascenkaObserveNew::get_NameForPrint(int Lang, bool withParams, QString &TableStr)
{
    TableStr.clear();
    // Changes the language of the line itself, and it stays changed after the call. GetZPSizeName
    // below relies on it.
    setLang(Lang);
    QString ref = Reference(RefOf(*this), Lang == 1, true);
    if (!withParams)
        return ref;
    const QString O = GetObemNameShort(Lang);
    const QString U = GetZPSizeName();
    // The minimum-wage books give the labour in coefficients of that wage.
    const bool minWage = GetZPSize() == 2;
    // The details follow "#", so the reference can be told from them: "#Т=0.50 чел.-день; ", the
    // indicator's short name, then ": X=10; Ц=355.00 грн". X is the text as typed, while labour
    // and cost are formatted numbers. For minimum-wage books the unit is empty.
    ref += (minWage ? QStringLiteral("#Кмзп=") : QStringLiteral("#Т=")) + GetB() + QChar(' ') + U +
           QStringLiteral("; ") + O + QStringLiteral(": X=") + GetObem() +
           (minWage ? QStringLiteral("; МЗП=") : QStringLiteral("; Ц=")) + GetA() + QStringLiteral(" грн");
    if (Kindx != 1)
        ref += QStringLiteral("; Кинд=") + GetK1();
    return ref;
}

// Shares Reference with the estimate's name but asks for the shorter set of books. The details
// carry no labour and no volume figure, just the indicator's name, the cost and the index.
QString TRascenkaObserveNew::get_NameForPrint3Na(int Lang, bool withDetails, int PrintSmetZeroInt)
{
    setLang(Lang);
    const bool ua = Lang == 1;
    QString ref = Reference(RefOf(*this), ua, false);
    if (!withDetails)
        return ref;
    ref += QChar('#') + GetObemNameShort(Lang);
    // From 2 upwards the cost and its unit are left out; the indicator's name and an index other
    // than 1 are still printed.
    if (PrintSmetZeroInt < 2) {
        const QString unit = GetZPSize() == 1 ? (ua ? QStringLiteral("/люд.-год.") : QStringLiteral("/чел.-ч."))
                                              : (ua ? QStringLiteral("/люд.-дн.") : QStringLiteral("/чел.-дн."));
        ref += QStringLiteral(" Ц=") + GetA() + QStringLiteral(" грн") + unit;
    }
    if (Kindx != 1)
        ref += QStringLiteral("; Кинд=") + GetK1();
    return ref;
}
