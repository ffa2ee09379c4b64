// How a standard rate line explains its cost: the calculation string with
// the numbers put in, the formula with symbols, the stage coefficients, the
// lists printed under the line and the parameters of its printed name.
// Every text mirrors a branch of the cost (UClassRascenkaBaseCalc.cpp) and
// reads the values that calculation left. Numbers follow the regional
// settings.

#include "UClassRascenkaBase.h"

#include "UClassKoefficientDC.h"
#include "UClassObosnovVEZ.h"
#include "UClassTypeAndConst.h"
#include "URaschetParts.h"
#include "Util.h"

#include <QStringBuilder>
#include <QStringList>

namespace {

// Values inside calculation strings.
QString Val(double value) { return FormatFloat(QStringLiteral("#,##0.00###"), value); }
// The interpolation weights and the factors of the method.
QString Weight(double value) { return FormatFloat(QStringLiteral("#0.##"), value); }
QString TextShort(double value) { return FormatFloat(fmtEasyCent, value); }

// " * " and the value when the coefficient changes something.
QString FactorIfNot1(double k) { return k != 1 ? QStringLiteral(" * ") % Val(k) : QString(); }

// These four book types are the ones whose stage coefficients get a КС symbol and a line in the
// printed list. GetStadKoefFormulaSymb and GetStadKoefList both test it first, so symbols and
// their explanations appear for the same books.
bool IsStageFamily(int tpBook) { return tpBook == 1 || tpBook == 2 || tpBook == 3 || tpBook == 10; }

// Index 0 holds the Russian text and index 1 the Ukrainian. The list methods map a Lang other than
// 1 to 0 before indexing, which keeps the index within the two elements.
const QString ListHeading[2] = {QStringLiteral("Коэффициенты: "), QStringLiteral("Коефіцієнти: ")};
const QString UserListHeading[2] = {QStringLiteral("Коэффициенты пользовательские: "),
                                    QStringLiteral("Користувацькі коефіцієнти: ")};

// Selections of GetListKoef.
constexpr uint8_t AllKoefs = 0;
// get_KoefList prints the two selections separately, each under its own heading, while
// get_KoefList_N2000 asks for all of them in one pass.
constexpr uint8_t BaseKoefs = 1;
constexpr uint8_t UserKoefs = 2;

// The additive surplus of the corrections when the line has no
// coefficients to close it with: it multiplies the cost all the same.
QString SurplusOnly(const QString &plus) { return plus.isEmpty() ? QString() : QString(plus % QStringLiteral(" )")); }

} // namespace

// ---------------------------------------------------------------------------
// Stage coefficients

QString TRascenkaBase::GetStadKoefFormulaDig(int prStadSmeta)
{
    // The result starts with " * " or is empty, so it can be glued straight after the rate. An
    // unknown stage gives an empty text and leaves the string without a stage factor.
    switch (prStadSmeta) {
    case 0:
        return FactorIfNot1(k4);
    case 1:
        return FactorIfNot1(k2);
    case 2:
        return FactorIfNot1(k1);
    case 4:
        // Stages 4, 5 and 6 stack two factors: the common k1 and then their own k3, k5 or k6. With
        // k1 = 1.1 and k3 = 0.9 the text is " * 1.10 * 0.90"; a factor equal to 1 drops out on its
        // own.
        return FactorIfNot1(k1) % FactorIfNot1(k3);
    case 5:
        return FactorIfNot1(k1) % FactorIfNot1(k5);
    case 6:
        return FactorIfNot1(k1) % FactorIfNot1(k6);
    case 7:
        // A sum: its terms are shown whatever their value; survey works
        // take no stage multiplier here.
        if (MulKoeff(7) == 1)
            return QString();
        // Here k1 multiplies only k7, not the whole bracket: k4 = 0.4, k7 = 0.3 and k1 = 1.2 give
        // " * (0.40 + 0.30 * 1.20)", that is 0.76. Dropping a term equal to 1 would change the
        // sum, so only k1, a true factor, may be left out.
        return QStringLiteral(" * (") % Val(k4) % QStringLiteral(" + ") % Val(k7) % FactorIfNot1(k1) % QChar(')');
    case 10:
        return FactorIfNot1(kPredP);
    default:
        return QString();
    }
}

// Builds the symbols that stand for the stage factors in the printed formula. A factor equal to 1
// gets no symbol, just as it gets no line in GetStadKoefList, so the reader doesn't meet a symbol
// without an explanation.
QString TRascenkaBase::GetStadKoefFormulaSymb(int prStadSmeta)
{
    if (!IsStageFamily(BookInfo().TPBook))
        return QString();
    const QString ks = QStringLiteral(" * КС");
    const QString ks1 = QStringLiteral(" * КС1 ");
    const auto firstThenSecond = [&](double second) {
        QString text = k1 != 1 ? ks1 : QString();
        if (second != 1)
            text += text.isEmpty() ? ks1 : QStringLiteral(" * КС2");
        return text;
    };
    // Stages with a single coefficient use the plain КС; numbers appear only where several
    // coefficients can meet in one formula.
    switch (prStadSmeta) {
    case 0:
        return k4 != 1 ? ks : QString();
    case 1:
        return k2 != 1 ? ks : QString();
    case 2:
        return k1 != 1 ? ks : QString();
    case 10:
        return kPredP != 1 ? ks : QString();
    case 4:
        return firstThenSecond(k3);
    case 5:
        return firstThenSecond(k5);
    case 6:
        return firstThenSecond(k6);
    case 7: {
        QString text;
        int n = 0;
        // Numbers go only to coefficients that differ from 1, in the order k4, k7, k1. With k4 =
        // 1, k7 = 0.8 and k1 = 1.1 the text is " * КС1 * КС2", where КС1 is k7. GetStadKoefList
        // numbers them in the same order with the same skip; change both together or the symbols
        // will point at the wrong lines.
        for (double k : {k4, k7, k1})
            if (k != 1)
                text += ks % QString::number(++n);
        return text;
    }
    default:
        return QString();
    }
}

// Returns one line per stage coefficient that differs from 1, each ended by a newline so that
// other lists can be appended directly. The stage comes from FStadSmet, not from an argument as in
// the formula methods. When stlVarList is given, the same coefficients are also appended to it as
// "name=value" entries; null means only the text is wanted.
QString TRascenkaBase::GetStadKoefList(QStringList *stlVarList, int Lang, int TypeDSTU)
{
    if (!IsStageFamily(BookInfo().TPBook))
        return QString();
    const bool ua = Lang == 1;
    const int l = ua ? 1 : 0;
    // The range check guards the array index: a TypeDSTU outside the table yields an empty method
    // name, and the reference is then printed without it.
    const QString method = TypeDSTU >= 0 && TypeDSTU < TypeSmetaCount ? TypeSmetaNameArr[l][TypeDSTU] : QString();
    // Only the second coefficients of stages 4, 5 and 6 quote this reference, through withRef.
    // Method 5 cites a different clause from the others, and in the same words for both languages.
    const QString reference = TypeDSTU == 5 ? QStringLiteral("п. 3.2 ") % method
                                            : (ua ? QStringLiteral("п.4 дод. Ж ") : QStringLiteral("п.4 прил. Ж ")) % method;
    QString text;
    // The text line and the list entry are produced together under one test, so a coefficient
    // equal to 1 is missing from both and the two outputs can't disagree on which coefficients
    // apply.
    const auto line = [&](double k, const QString &label, const QString &ru, const QString &uk, const QString &entryRu,
                          const QString &entryUk) {
        if (k == 1)
            return;
        text += label % TextShort(k) % QStringLiteral(" (") % (ua ? uk : ru) % QStringLiteral(")\n");
        if (stlVarList)
            stlVarList->append((ua ? entryUk : entryRu) % TextShort(k));
    };
    const QString ks = QStringLiteral("КС = ");
    const QString ks1 = QStringLiteral("КС1 = ");
    const QString ks2 = QStringLiteral("КС2 = ");
    const QString designRu = QStringLiteral("Коэф. на проект");
    const QString designUk = QStringLiteral("Коеф. на проєкт");
    const QString workDocRu = QStringLiteral("Коэф. на рабочую документацию");
    const QString workDocUk = QStringLiteral("Коеф. на робочу документацію");
    const auto withRef = [&](const char16_t *pattern) { return QString::fromUtf16(pattern).arg(reference); };
    // The cases follow the stages of GetStadKoefFormulaDig and GetStadKoefFormulaSymb. A new stage
    // has to be added to all three, otherwise a factor would appear in one text and be missing
    // from another.
    switch (FStadSmet) {
    case 0:
        line(k4, ks, workDocRu, workDocUk, QStringLiteral("КС1:Коэф. на рабочую документацию="),
             QStringLiteral("КС1:Коэф. на рабочую документацию="));
        break;
    case 1:
        line(k2, ks, QStringLiteral("Коэф. на рабочий проект"), QStringLiteral("Коеф. на робочий проєкт"),
             QStringLiteral("КС:Коэф. на рабочий проект="), QStringLiteral("КС:Коэф. на рабочий проект="));
        break;
    case 2:
        line(k1, ks, designRu, designUk, QStringLiteral("КС:Коэф. на проєкт="), QStringLiteral("КС:Коэф. на проєкт="));
        break;
    case 4:
    case 5:
    case 6: {
        line(k1, ks1, designRu, designUk, QStringLiteral("КС1:Коэф. на проект="), QStringLiteral("КС1:Коэф. на проєкт="));
        if (FStadSmet == 4)
            line(k3, ks2, withRef(u"Коэф. на эск. проект, %1"), withRef(u"Коеф. на еск. проєкт, %1"),
                 QStringLiteral("КС2:Коэф. на эск. проект="), QStringLiteral("КС2:Коэф. на эск. проєкт="));
        else if (FStadSmet == 5)
            line(k5, ks2, withRef(u"Коэф. на ТЭО, %1"), withRef(u"Коеф. на ТЕО, %1"), QStringLiteral("КС2:Коэф. на ТЭО="),
                 QStringLiteral("КС2:Коэф. на ТЭО="));
        else
            line(k6, ks2, withRef(u"Коэф. на ТЭР, %1"), withRef(u"Коеф. на ТЕР, %1"), QStringLiteral("КС2:Коэф. на ТЭР="),
                 QStringLiteral("КС2:Коэф. на ТЭР="));
        break;
    }
    case 7: {
        int n = 0;
        // The counter moves only after the test for 1, so skipped coefficients leave no gaps in
        // the numbers. The calls below must keep the order k4, k7, k1 that the symbolic formula
        // uses.
        const auto numbered = [&](double k, const QString &ru, const QString &uk, const QString &entryRu,
                                  const QString &entryUk) {
            if (k == 1)
                return;
            const QString number = QString::number(++n);
            line(k, QStringLiteral("КС") % number % QStringLiteral(" = "), ru, uk, QStringLiteral("КС") % number % entryRu,
                 QStringLiteral("КС") % number % entryUk);
        };
        numbered(k4, workDocRu, workDocUk, QStringLiteral(":Коэф. на рабочую документацию="),
                 QStringLiteral(":Коэф. на рабочую документацию="));
        numbered(k7, QStringLiteral("Коэф. на Р без П"), QStringLiteral("Коеф. на Р без П"),
                 QStringLiteral(":Коэф. на Р без П="), QStringLiteral(":Коэф. на Р без П="));
        numbered(k1, designRu, designUk, QStringLiteral(":Коэф. на проект="), QStringLiteral(":Коэф. на проєкт="));
        break;
    }
    case 10:
        line(kPredP, ks, QStringLiteral("Коэф. на предпроектные работы"), QStringLiteral("Коеф. на передпроєктні роботи"),
             QStringLiteral("КС:Коэф. на проект="), QStringLiteral("КС:Коэф. на проєкт="));
        break;
    default:
        break;
    }
    return text;
}

// ---------------------------------------------------------------------------
// Calculation string

QString TRascenkaBase::GetRaschetStBase(const QString &stB, const QString &stK13, const QString &stK,
                                        const QString &stPrAddins, const QString &stObem)
{
    // For this book the constant part A is left out: B = 2 and X = 10 give "(2.00 * 10.00)".
    // GetFormulaStBase makes the same exception, so both texts keep the same shape.
    if (BookInfo().Book == u"0П72")
        return QChar('(') % stB % stK13 % QStringLiteral(" * ") % stObem % stPrAddins % QChar(')') % stK;
    // The usual shape is A plus B times the indicator: A = 100, B = 2 and X = 10 give "(100.00 +
    // 2.00 * 10.00)". Additive corrections stand next to A, outside the product, and stK13
    // multiplies only B. The factors in stK follow the bracket and so act on the whole sum.
    return QChar('(') % Val(Get_A()) % stPrAddins % QStringLiteral(" + ") % stB % stK13 % QStringLiteral(" * ") % stObem %
           QChar(')') % stK;
}

// The shape without a constant part: price B times the indicator, plus the additive corrections.
// It has no slot for a multiplier of B, unlike GetRaschetStBase.
QString TRascenkaBase::GetRaschetStBaseIzysk(const QString &stObem, const QString &stPrAddins, const QString &stK)
{
    QString stB = Val(Get_B());
    // Additions to B are bracketed with it, because the multiplication by the indicator that
    // follows would otherwise bind only to the last term.
    if (Poprav->CalcPoprBAdd() != 0)
        stB = QChar('(') % stB % Poprav->GetRaschetStringBAdd() % QChar(')');
    return QChar('(') % stB % QStringLiteral(" * ") % stObem % stPrAddins % QChar(')') % stK;
}

// Builds the string up to the line's coefficients and leaves in plus and stKi what RaschetStKoefs
// needs to finish it. The split lets MakeTexts use one body with two coefficient parts. The
// interpolation mode and its bounds are read from fields, so the cost must have been calculated
// before.
QString TRascenkaBase::RaschetStBody(int prStadSmeta, Parametr &cprm, QString &plus, QString &stKi)
{
    const int stage = prStadSmeta;
    const TBookInfo &info = BookInfo();
    const double A = Get_A();
    const double B = Get_B();
    const double X = GetObemD();
    const double Xmin = Interpol_min;
    const double Xmax = Interpol_max;
    // A zero indicator doesn't count as being below half. With Xmin = 100, X = 40 passes the test
    // and X = 50 doesn't, since the comparison is strict.
    const bool belowHalf = X > 0 && X < Xmin / 2;

    // 1. Corrections, percentages, constructive elements.
    const QString addins = Poprav->GetRaschetStringAddins();
    // The correction text is trimmed already: " + " and it, trimmed.
    const QString stAdd = addins.isEmpty() ? QString() : QString(QStringLiteral("+ ") % addins);
    // Both are results, and MakeTexts passes in a plus still holding the surplus of the symbolic
    // formula. Without the reset that text could leak into the string with numbers.
    plus.clear();
    stKi.clear();
    const QString hardFakt = Poprav->GetRaschetStringHardFakt(plus);
    const QString stPopr = CorrectionPart(Poprav->GetRaschetString(false), hardFakt);
    // The percentages are summed for the requested stage and turned into a factor: a sum of 85 is
    // printed as " * 0.85".
    const QString stProc =
        Proc->get_ClassChange() ? QStringLiteral(" * ") % Val(Proc->CalcItemsResult(stage) / 100.0) : QString();
    const QString stKonstr =
        ProjPart->GetChange() ? QStringLiteral(" * ") % ProjPart->GetRaschetString() : QStringLiteral(" ");

    // 2. The main indicator by mode.
    QString stObem;
    QString st085;
    // Below or above the table the indicator becomes a weighted mix of the bound and the actual
    // value: with Xmin = 100 and X = 80 it reads 0.4 * 100 + 0.6 * 80, that is 88.
    switch (Interpol) {
    case tpInterpolNone:
    case tpInterpolDisable:
        stObem = Val(X);
        break;
    case tpInterpolMin: {
        // In this book the indicator stops falling at half of the lower bound: with Xmin = 100 and
        // X = 40 the second term uses 50, so the mix is 0.4 * 100 + 0.6 * 50 = 70 rather than 64.
        const QString last = info.Book == u"00П9" && belowHalf ? Val(Xmin / 2) : Val(X);
        stObem = QChar('(') % Weight(0.4) % QStringLiteral(" * ") % GetInterpol_Min() % QStringLiteral(" + ") %
                 Weight(0.6) % QStringLiteral(" * ") % last % QChar(')');
        // This book keeps the actual X and lowers the result by a separate factor of 0.85 instead.
        // It is held apart in st085 because it multiplies the finished rate, not the indicator.
        if (info.Book == u"00П5" && belowHalf)
            st085 = QStringLiteral(" * ") % Weight(0.85) % QChar(' ');
        break;
    }
    case tpInterpolMax:
        stObem = QChar('(') % Weight(0.4) % QStringLiteral(" * ") % GetInterpol_Max() % QStringLiteral(" + ") %
                 Weight(0.6) % QStringLiteral(" * ") % Val(X) % QChar(')');
        break;
    default:
        break;
    }

    // 3. The B0 factor.
    QString b0Text = Poprav->GetRaschetStringB0().trimmed();
    // The typical project coefficient joins the B0 corrections as a term of a sum, not as another
    // factor. The brackets are needed because the whole text is later placed after a
    // multiplication sign.
    if (const TKoefficent *typical = Koeff->GetKoeffTypicalProj(true)) {
        const QString value = FormatFloat(fmtKoef, typical->get_Value());
        b0Text = b0Text.isEmpty() ? value : QStringLiteral(" ( ") % b0Text % QStringLiteral(" + ") % value % QStringLiteral(" ) ");
    }
    // With GetIsB0 set, no separate B0 factor follows the rate. b0Text itself is kept, since the
    // typical project branch below can place it inside the rate.
    const QString stB0 = !GetIsB0() && !b0Text.isEmpty() ? QStringLiteral(" * ") % b0Text : QString();

    // 4. The rate itself.
    const QString stK = (RascN != 1 ? QStringLiteral(" * ") % GetRascN() : QString()) % GetStadKoefFormulaDig(stage);
    // The branches run from special to general: a formula rate first, then design works with their
    // book and mode exceptions, then survey works. A kind of cost found in neither group leaves
    // the rate empty.
    QString rate;
    if (ClassType == tpCalc) {
        rate = RaschetStForCalc(stAdd, stK, &cprm, stKi);
    } else if (vzProektGroup.Contains(FVidZatrat)) {
        const QString sA = Val(A);
        if (info.Book == u"0П46" && (Interpol == tpInterpolMin || Interpol == tpInterpolMax)) {
            const QString bound = Val(Interpol == tpInterpolMin ? Xmin : Xmax);
            // This book has no separate B here: the slope is A divided by the bound. With A =
            // 1000, a bound of 100, X = 80 and no corrections, 1000 + 1000 / 100 * 0.6 * (80 -
            // 100) gives 880.
            rate = QChar('(') % sA % QStringLiteral(" + ") % sA % QStringLiteral(" / ") % bound % QStringLiteral(" * ") %
                   Weight(0.6) % QStringLiteral(" * (") % Val(X) % QStringLiteral(" - ") % bound % stAdd %
                   QStringLiteral("))") % stK;
        } else if (Interpol == tpInterpolA) {
            const QString sA2 = Val(InterpolA_A2);
            const QString sXmax = Val(Xmax);
            const QString sXmax2 = Val(InterpolA_Max2);
            // The common slope of the line through the two table points (Xmax, A) and
            // (InterpolA_Max2, A2). For A = 100, A2 = 160 and bounds 10 and 20 it is 60 / 10 = 6.
            // The text ends with " * " and expects a bracketed distance after it.
            const QString q = QStringLiteral("((") % sA2 % QStringLiteral(" - ") % sA % QStringLiteral(") / (") % sXmax2 %
                              QStringLiteral(" - ") % sXmax % QStringLiteral(")) * ");
            // Book 00П6 corrects the distance outside the two points: 0.6 above and 1.4 below. In
            // the example of points (10, 100) and (20, 160), X = 30 gives 160 + 6 * 10 * 0.6 = 196
            // and X = 5 gives 100 - 6 * 5 * 1.4 = 58. Between the points nothing changes.
            const bool p6 = info.Book == u"00П6";
            // Three cases differ in the point they start from. With the slope of 6 above, X = 15
            // lies between the points and gives 100 + 6 * 5 = 130; both bounds belong to this
            // case. X = 30 starts from A2 and gives 160 + 6 * 10 = 220; X = 5 goes down from A and
            // gives 100 - 6 * 5 = 70.
            if (X >= Xmax && X <= InterpolA_Max2)
                rate = QChar('(') % sA % QStringLiteral(" + ") % q % QChar('(') % Val(X) % QStringLiteral(" - ") % sXmax %
                       QStringLiteral("))") % stK;
            else if (X > InterpolA_Max2)
                rate = QChar('(') % sA2 % QStringLiteral(" + ") % q % QChar('(') % Val(X) % QStringLiteral(" - ") %
                       sXmax2 % (p6 ? QStringLiteral(") * ") % Weight(0.6) % QChar(')') : QStringLiteral("))")) % stK;
            else
                rate = QChar('(') % sA % QStringLiteral(" - ") % q % QChar('(') % sXmax % QStringLiteral(" - ") % Val(X) %
                       (p6 ? QStringLiteral(") * ") % Weight(1.4) % QChar(')') : QStringLiteral("))")) % stK;
        } else if (IsNeedKoeffForTypicalProjects()) {
            if (Koeff->IsKoeffForTypicalProjectsEnable() == 1) {
                rate = X == 1 ? QString(QChar('(') % sA % stAdd % QStringLiteral(" * ") % stObem % QChar(')') % stK)
                              : QString(QChar('(') % sA % stAdd % QChar(')') % stK);
            } else if (X > 1 && !b0Text.isEmpty()) {
                // The first object is taken at full price and the others at the B0 share. With A =
                // 500, X = 3 and a share of 0.35 the text reads 500 * 1 + (500 * 2 * 0.35), that
                // is 850. A is bracketed together with its additions because it is used as a
                // factor twice.
                const QString a = stAdd.isEmpty() ? sA : QChar('(') % sA % stAdd % QChar(')');
                rate = QChar('(') % a % QStringLiteral(" * 1") % QStringLiteral("+(") % a % QStringLiteral(" * ") %
                       Val(X - 1) % QStringLiteral(" * ") % b0Text % QChar(')') % QChar(')') % stK;
            } else {
                rate = QChar('(') % sA % stAdd % QStringLiteral(" + ") % Val(B) % QStringLiteral(" * ") % stObem %
                       QChar(')') % stK;
            }
        } else {
            QString stB = Val(B);
            // The test is on the calculated sum of additions to B, so the brackets and terms
            // appear only when the sum isn't zero. The multiplier below is tested against 1 for
            // the same reason: a neutral correction adds no text.
            if (Poprav->CalcPoprBAdd() != 0)
                stB = QChar('(') % stB % Poprav->GetRaschetStringBAdd() % QChar(')');
            const QString stK13 = Poprav->CalcPoprBMult() != 1
                                      ? QStringLiteral(" * ") % Poprav->GetRaschetStringBMult().trimmed()
                                      : QString();
            rate = GetRaschetStBase(stB, stK13, stK, stAdd, stObem);
        }
    } else if (vzIziskGroup.Contains(FVidZatrat) || FVidZatrat == vzNone) {
        // A line whose kind of cost isn't set takes the survey shape too, so it still gets a
        // calculation string.
        rate = GetRaschetStBaseIzysk(stObem, stAdd, stK);
    }

    // The order matches the block of the symbolic formula: the 0.85 factor, corrections, B0,
    // percentages, constructive elements. A reader compares the two texts factor by factor, so a
    // reordering has to be made in FormulaBody as well.
    return rate % st085 % stPopr % stB0 % stProc % stKonstr;
}

// Closes what RaschetStBody left open. A surplus in plus is handed to the line's own coefficients
// to be included and closed there; with no coefficients SurplusOnly adds the closing bracket.
// Inc2000 is passed on to the coefficient collections and changes nothing in the body.
QString TRascenkaBase::RaschetStKoefs(bool Inc2000, const QString &plus, const QString &stKi)
{
    // The coefficients of the line, then those of the contract price (a
    // formula rate takes them through its factor Кі).
    QString koef = Koeff->GetCount() > 0 ? Koeff->GetListMultForRascBase(FVidZatrat, Inc2000, plus) : SurplusOnly(plus);
    if (ClassType == tpCalc) {
        koef += stKi;
    } else if (const TCollKoefficentDC *dc = GetKoeffDC()) {
        // The surplus is passed as an empty text because the line's own part has already used it;
        // passing plus again would print it twice.
        koef += dc->GetListMultForRascBase(dc->GetVidZatratSmetaKindBySmeta(FVidZatrat), Inc2000, QString());
    }
    return koef;
}

QString TRascenkaBase::GetRaschetSt(int prStadSmeta, Parametr &cprm, bool Inc2000)
{
    QString plus;
    QString stKi;
    // The body must be complete before the coefficients are asked for, since it fills plus and
    // stKi. Joining both calls in one expression would leave their order to the compiler.
    const QString body = RaschetStBody(prStadSmeta, cprm, plus, stKi);
    return body % RaschetStKoefs(Inc2000, plus, stKi);
}


// ---------------------------------------------------------------------------
// Formula

QString TRascenkaBase::GetFormulaStBase(const QString &stB, const QString &stK13, const QString &block,
                                        const QString &stK085, const QString &stPrAddins, const QString &stObem)
{
    // The symbolic twin of GetRaschetStBase, with the same exception for the book without A. Here
    // the additive corrections stand after the product instead of next to A, which leaves the sum
    // unchanged.
    const QString open = BookInfo().Book == u"0П72" ? QStringLiteral("(") : QStringLiteral("(A + ");
    return open % stB % stK13 % QStringLiteral(" * ") % stObem % stPrAddins.trimmed() % QChar(')') % stK085 % block;
}

// Builds the formula without the coefficients and reports through withKoefs whether the caller has
// to append FormulaKoefs. With flOnlyRasc the factors after the rate are dropped. The branches
// return early, so their order decides which shape wins: book exceptions, two-point interpolation,
// price letters, formula rates, typical projects, and finally the common shape.
QString TRascenkaBase::FormulaBody(int prStadSmeta, bool flOnlyRasc, QString &plus, bool &withKoefs)
{
    const int stage = prStadSmeta;
    const TBookInfo &info = BookInfo();
    const double X = GetObemD();
    const double Xmax = Interpol_max;
    const bool belowHalf = X > 0 && X < Interpol_min / 2;

    // 1. Corrections; the coefficients come last (FormulaKoefs).
    const QString addins = Poprav->GetRaschetFormulaAddins();
    const QString stAdd = addins.isEmpty() ? QString() : QStringLiteral(" + ") % addins;
    plus.clear();
    const QString hardFakt = Poprav->GetRaschetFormulaHardFakt(plus);
    const QString stPopr = CorrectionPart(Poprav->GetRaschetFormula(false), hardFakt);
    // This is only the default; the two branches for formula rates below set their own value.
    withKoefs = !flOnlyRasc;

    // 2. The B0 factor.
    const QString b0Popr = Poprav->GetRaschetFormulaB0().trimmed();
    const QString b0Typical = Koeff->GetFormulaTypicalProj().trimmed();
    // The plus sign is needed only between two non-empty parts. If one is missing, joining them
    // simply returns the other, and if both are missing the result is empty and no B0 factor is
    // printed.
    const QString b0 = b0Popr.isEmpty() || b0Typical.isEmpty() ? QString(b0Popr % b0Typical) : QString(b0Popr % u'+' % b0Typical);
    const QString stB0 = !GetIsB0() && !b0.isEmpty() ? QStringLiteral(" *(") % b0 % QChar(')') : QString();

    // 3-4. Percentages, constructive elements, the block after the rate.
    const QString stProc = Proc->get_ClassChange() ? QStringLiteral(" * ПРОЦ") : QString();
    const QString stKonstr = ProjPart->GetChange() ? QStringLiteral(" * КЭ") : QString();
    const QString stStage = GetStadKoefFormulaSymb(stage);
    // Everything that multiplies the rate is gathered once, so each branch below only has to
    // append it. For flOnlyRasc it is empty and the branches need no test of their own.
    const QString block = flOnlyRasc ? QString()
                                     : (RascN != 1 ? QStringLiteral(" * N") : QString()) % stStage % stPopr % stB0 %
                                           stProc % stKonstr;

    // 5. The main indicator.
    QString stObem;
    QString st085;
    switch (Interpol) {
    case tpInterpolNone:
    case tpInterpolDisable:
        stObem = QStringLiteral("X");
        break;
    case tpInterpolMin:
        stObem = info.Book == u"00П9" && belowHalf ? QStringLiteral("(0.4 * Хмин + 0.6 * Хмин / 2)")
                                                   : QStringLiteral("(0.4 * Хмин + 0.6 * X)");
        // The symbol stands for the factor 0.85 of the string with numbers; get_PoprList prints
        // its value and the clause it rests on.
        if (info.Book == u"00П5" && belowHalf)
            st085 = QStringLiteral(" * Пд");
        break;
    case tpInterpolMax:
        stObem = QStringLiteral("(0.4 * Хмакс + 0.6 * X)");
        break;
    default:
        break;
    }

    // 6. The rate.
    if (info.Book == u"0П46" && Interpol == tpInterpolMin)
        return QStringLiteral("(А + А / Хмин * 0.6 * (Х - Хмин))") % block;
    if (info.Book == u"0П46" && Interpol == tpInterpolMax)
        return QStringLiteral("(А + А / Хмакс * 0.6 * (X - Хмакс))") % block;
    if (Interpol == tpInterpolA) {
        const bool p6 = info.Book == u"00П6";
        // The same three cases and the same inclusive bounds as in RaschetStBody. If the
        // comparisons differed, a value on a boundary would get a formula that doesn't match its
        // numbers.
        if (X >= Xmax && X <= InterpolA_Max2)
            return QStringLiteral("(A + ((A2 - A) / (Хмакс2 - Хмакс)) * (X - Хмакс))") % block;
        if (X > InterpolA_Max2)
            return (p6 ? QStringLiteral("(A2 + ((A2 - A) / (Хмакс2 - Хмакс)) * (X - Хмакс2) * 0.6)")
                       : QStringLiteral("(A2 + ((A2 - A) / (Хмакс2 - Хмакс)) * (X - Хмакс2))")) +
                   block;
        return (p6 ? QStringLiteral("(А - ((А2 - А) / (Хмакс2 - Хмакс)) * (Хмакс - Х) * 1.4)")
                   : QStringLiteral("(А - ((А2 - А) / (Хмакс2 - Хмакс)) * (Хмакс - Х))")) +
               block;
    }
    static const QStringList priceLetters = {QStringLiteral("И"), QStringLiteral("Л"), QStringLiteral("ТК"),
                                             QStringLiteral("ЗК"), QStringLiteral("ЭС")};
    // Books with these letters are priced by a single unit price, shown as Ц, so their formula has
    // no A or B. The check comes before the general one for formula rates, which therefore sees
    // only the other books.
    if (priceLetters.contains(info.Letter)) {
        if (ClassType == tpCalc) {
            // The stored formula is followed by the stage symbols only, and the coefficients are
            // requested from the caller even when flOnlyRasc is set.
            withKoefs = true;
            return FFormulaCalc % stStage;
        }
        const QString sB = Poprav->CalcPoprBAdd() != 0
                               ? QStringLiteral("(Ц + ") % Poprav->GetRaschetFormulaBAdd().trimmed() % QChar(')')
                               : QStringLiteral("Ц");
        return QChar('(') % sB % QStringLiteral(" * ") % stObem % stAdd.trimmed() % QChar(')') % block;
    }
    if (ClassType == tpCalc && !flOnlyRasc) {
        // For other books the stored formula is the whole text, so the caller must not add
        // coefficients to it. With flOnlyRasc this branch is passed over and the rate is described
        // by the shapes below.
        withKoefs = false;
        return FFormulaCalc;
    }
    if (IsNeedKoeffForTypicalProjects()) {
        if (!b0.isEmpty()) {
            const QString a = stAdd.isEmpty() ? QStringLiteral("А ") : QStringLiteral("(А ") % stAdd % QStringLiteral(" )");
            // The symbolic form of the first object at full price and the rest at the B0 share:
            // without additions it reads А *1 + (А * (X-1) * (B0 terms)). Additions to A are
            // repeated in both places, as in the string with numbers.
            return QChar('(') % a % QStringLiteral(" *1 + (") % a % QStringLiteral(" * ") % QChar('(') % stObem %
                   QStringLiteral("-1") % QChar(')') % QStringLiteral(" * (") % b0 % QChar(')') % QStringLiteral("))") %
                   block;
        }
        return QStringLiteral("(А ") % stAdd.trimmed() % QStringLiteral(" + В * ") % stObem % QChar(')') % block;
    }
    const QString stB = Poprav->CalcPoprBAdd() != 0 ? QStringLiteral("(В + ") % Poprav->GetRaschetFormulaBAdd().trimmed() % QChar(')')
                                                    : QStringLiteral("В");
    const QString stK13 =
        Poprav->CalcPoprBMult() != 1 ? QStringLiteral(" * ") % Poprav->GetRaschetFormulaBMult().trimmed() : QString();
    // The only branch that passes st085 on, so the factor Пд appears only in formulas of the
    // common shape.
    return GetFormulaStBase(stB, stK13, block, st085, stAdd, stObem);
}

// The symbolic counterpart of RaschetStKoefs, with the same handling of the surplus: the line's
// own coefficients close it, or SurplusOnly does when there are none.
QString TRascenkaBase::FormulaKoefs(bool Inc2000, const QString &plus)
{
    QString koef = Koeff->GetCount() > 0 ? Koeff->GetFormulaKoefsForRascBase(Inc2000, plus) : SurplusOnly(plus);
    if (ClassType == tpCalc) {
        // The variable Кі is optional in a formula rate. Without this check a rate that doesn't
        // define it would have nothing to print after the multiplication sign.
        if (CollRaschet1->GetVarByName(QStringLiteral("Кі")))
            koef += QStringLiteral(" * ") % CollRaschet1->GetScriptWoVar(QStringLiteral("Кі")).trimmed();
    } else if (const TCollKoefficentDC *dc = GetKoeffDC()) {
        koef += dc->GetFormulaKoefsForRascBase(Inc2000, QString());
    }
    return koef;
}

QString TRascenkaBase::GetRaschetFormula(int prStadSmeta, bool flOnlyRasc, bool Inc2000)
{
    QString plus;
    bool withKoefs = false;
    const QString body = FormulaBody(prStadSmeta, flOnlyRasc, plus, withKoefs);
    // plus is used only when coefficients are wanted; otherwise the body is already the complete
    // formula.
    return withKoefs ? body % FormulaKoefs(Inc2000, plus) : body;
}

// Fills the four stored texts from two bodies. plus is shared, so the order matters: both formula
// texts must be finished before RaschetStBody overwrites it with the surplus in numbers.
void TRascenkaBase::MakeTexts(int stage, Parametr &cprm, bool formulaBasisWithIndex)
{
    // The four texts share everything but their coefficient parts.
    QString plus;
    bool withKoefs = false;
    const QString formula = FormulaBody(stage, false, plus, withKoefs);
    FStFormula = withKoefs ? formula % FormulaKoefs(true, plus) : formula;
    // The basis formula differs from the main one only in the flag given to the coefficients. With
    // formulaBasisWithIndex set both calls get the same arguments.
    FStFormulaBasis = withKoefs ? formula % FormulaKoefs(formulaBasisWithIndex, plus) : formula;
    QString stKi;
    const QString body = RaschetStBody(stage, cprm, plus, stKi);
    FStRaschet = body % RaschetStKoefs(true, plus, stKi);
    // The basis string goes with the basis formula: when that formula is empty, the string is left
    // empty too instead of standing alone.
    FStRaschetBasis = FStFormulaBasis.isEmpty() ? QString() : body % RaschetStKoefs(false, plus, stKi);
}

// ---------------------------------------------------------------------------
// Lists printed under the line

QString TRascenkaBase::get_KoefList(int Lang, bool flFullNames, int TypeDSTU)
{
    const int l = Lang == 1 ? 1 : 0;
    QString text = GetStadKoefList(nullptr, Lang, TypeDSTU) %
                   Koeff->GetListKoef(FVidZatrat, Lang, true, true, flFullNames, true, BaseKoefs, false,
                                      KoeffListOwnerKind);
    // Coefficients of the contract price follow the line's own ones under the same heading, so
    // they are added before the heading is decided on.
    if (const TCollKoefficentDC *dc = GetKoeffDC())
        text += dc->GetListKoef(dc->GetVidZatratSmetaKindBySmeta(FVidZatrat), Lang, ClassType != tpCalc, true,
                                flFullNames, true, AllKoefs, false, KoeffListOwnerKind);
    // The heading is put in front only after the parts are joined, so an empty list prints nothing
    // at all rather than a lone heading.
    if (!text.isEmpty())
        text = ListHeading[l] % QChar('\n') % text;
    const QString user =
        Koeff->GetListKoef(FVidZatrat, Lang, true, true, flFullNames, true, UserKoefs, false, KoeffListOwnerKind);
    if (!user.isEmpty())
        text += UserListHeading[l] % QChar('\n') % user;
    return text;
}

// The short variant: stage and line coefficients in one list under one heading, with user
// coefficients not separated and those of the contract price not included.
QString TRascenkaBase::get_KoefList_N2000(int Lang, bool flFullNames, int TypeDSTU)
{
    const QString text = GetStadKoefList(nullptr, Lang, TypeDSTU) %
                         Koeff->GetListKoef(FVidZatrat, Lang, true, false, flFullNames, false, AllKoefs, false,
                                            KoeffListOwnerKind);
    return text.isEmpty() ? QString() : ListHeading[Lang == 1 ? 1 : 0] % QChar('\n') % text;
}

QString TRascenkaBase::get_PoprList(int Lang, bool flFullNames)
{
    QString text = TRascenkaParent::get_PoprList(Lang, flFullNames);
    // Explains the symbol Пд that FormulaBody puts into the formula of this book. With
    // Interpol_min = 100 the note appears for X = 40 and not for X = 50.
    if (BookInfo().Book == u"00П5" && IsInterpolParamExist() && GetObemD() < Interpol_min / 2)
        text += Lang == 1 ? QStringLiteral(" Пд = 0.85(ЗБЦПР р.5 вказ. щодо застос. цін п. 4)")
                          : QStringLiteral(" Пд = 0.85(СБЦПР р.5 указ. по прим. цен п. 4)");
    return text;
}

QString TRascenkaBase::get_ProcList(int Lang)
{
    if (!Proc->get_ClassChange())
        return QString();
    QString lines;
    for (int i = 0; i < Proc->GetCount(); ++i) {
        const TProcentRasc *item = Proc->GetItem(i);
        // A work is listed only if it is switched on and has a positive share at the current
        // stage, so works that add nothing to the percentage are not printed.
        if (item->FIsEnable && item->Get_Value(FStadSmet) > 0)
            lines += item->GetNameValue(Lang) % QChar('\n');
    }
    if (lines.isEmpty())
        return QString();
    const QString heading = Lang == 0 ? QStringLiteral("Виды проектных работ:") : QStringLiteral("Виды проєктных работ:");
    // Trimming removes the newline left after the last item; the caller gets a block without a
    // trailing empty line.
    return QString(heading % QChar('\n') % lines).trimmed();
}

QString TRascenkaBase::get_ProcItog(int Lang, const IPrintProcOptions *PrintOpt)
{
    if (!Proc->get_ClassChange())
        return QString();
    // PrintOpt may be null, which counts as both options being off and leads to the plain number.
    const bool procInFormula = PrintOpt && PrintOpt->GetIsPrintProcInFormula();
    const bool koefsInFormula = PrintOpt && PrintOpt->GetIsPrintProcKoefsInFormula();
    // Either option replaces the number with the way it was worked out. Otherwise the sum of
    // percentages is shown as a factor: 85 becomes 0.85.
    const QString value = procInFormula || koefsInFormula ? GetProcFormulaCalc(procInFormula)
                                                          : FormatFloat(fmtKoef, Proc->get_SumProcent() / 100.0);
    QString text;
    if (Lang == 1) {
        text = QStringLiteral("Коеф. по видам проектних робіт: ") % value;
    } else {
        text = QStringLiteral("Итоговый коэф. по видам проектных работ ");
        if (!Proc->Obosnov.isEmpty())
            text += QStringLiteral("( ") % Proc->Obosnov % QStringLiteral(" ) ");
        text += QStringLiteral(": ") % value;
    }
    if (koefsInFormula)
        text += QChar('\n') % GetProcKoefList(false);
    return text;
}

// ---------------------------------------------------------------------------
// Printed name

QString TRascenkaBase::get_NameForPrint(int Lang, bool withParams, QString &TableStr)
{
    // When the basis of the line doesn't pass the check there is no table to look a name up in, so
    // the stored basis text is returned as it is. TableStr is cleared so that the caller doesn't
    // keep a table from an earlier line.
    if (!TObosnovVEZ::CheckObosnov(BookInfo().Full)) {
        TableStr.clear();
        return FObosnov;
    }
    QString text = TRascenkaParent::get_NameForPrint(Lang, withParams, TableStr);
    if (Interpol == tpInterpolA) {
        QString table;
        // Two-point interpolation rests on two table rows, so the name of the second is added
        // after a semicolon. Its table goes into a local variable, which leaves TableStr with what
        // the parent call set for the first row.
        const QString second =
            get_NameForPrintLoc(Lang, false, table, TObosnovVEZ::MakeFullObosnov(InterpolRascObosnov), false);
        if (!second.isEmpty())
            text += QStringLiteral("; ") % second;
    }
    // The '#' marks where the name ends and the parameters begin. It is added for these three
    // kinds of rate even if GetParamCalc returns an empty text.
    if (withParams && (ClassType == tpBase || ClassType == tpCalc || ClassType == tpBaseAx))
        text += QChar('#') % GetParamCalc(GetObemNameShort(Lang));
    return text;
}

// Sorts the book types by the way their parameters are printed: with the letters A and B, with a
// single price Ц, or not at all. Both versions of GetParamCalc rely on it, so a new book type is
// added in one place.
TRascenkaBase::TParamFamily TRascenkaBase::ParamFamily()
{
    switch (BookInfo().TPBook) {
    case 1:
    case 2:
    case 10:
    case 15:
        return pfDesign;
    case 3:
    case 7:
    case 8:
    case 14:
    case 16:
        return pfPrice;
    default:
        return pfNone;
    }
}

// Each part starts with its own "; ", so the result can follow the X value directly and is empty
// without interpolation. The flag changes only the letters in the names of the bounds, not the
// values or their order.
QString TRascenkaBase::InterpolParams(bool latin)
{
    const QString xmin = latin ? QStringLiteral("; Xmin=") : QStringLiteral("; Хмин=");
    const QString xmax = latin ? QStringLiteral("; Xmax=") : QStringLiteral("; Хмакс=");
    const QString xmax2 = latin ? QStringLiteral("; Xmax2=") : QStringLiteral("; Хмакс2=");
    switch (Interpol) {
    case tpInterpolMin:
        return xmin % GetInterpol_Min();
    case tpInterpolMax:
        return xmax % GetInterpol_Max();
    case tpInterpolA:
        return QStringLiteral("; A2=") % GetInterpolA_A2() % xmax2 % GetInterpolA_Max2() % xmax % GetInterpol_Max();
    default:
        return QString();
    }
}

QString TRascenkaBase::GetParamCalc(const QString &stObem)
{
    switch (ParamFamily()) {
    case pfDesign: {
        // A zero A is left out of the list. With A = 100, B = 2 and X = 10 the text has the form
        // "A=100; B=2; <indicator>: X=10", and with A = 0 it starts at B.
        QString text = Get_A() != 0 ? QStringLiteral("A=") % GetA() % QStringLiteral("; ") : QString();
        text += QStringLiteral("B=") % GetB() % QStringLiteral("; ") % stObem % QStringLiteral(": X=") % GetObem();
        return text % InterpolParams(false);
    }
    case pfPrice:
        // A formula rate has no single price to show, so the text prepared for its name is printed
        // instead.
        if (ClassType == tpCalc)
            return FNameForPrintCalc;
        return QStringLiteral("Ц=") % GetB() % QStringLiteral("; ") % stObem % QStringLiteral(": X=") % GetObem();
    default:
        return QString();
    }
}

// ---------------------------------------------------------------------------
// The unit-price rate

QString TRascenkaBaseAx::GetRaschetStBase(const QString &, const QString &, const QString &stK,
                                          const QString &stPrAddins, const QString &stObem)
{
    // Here A is the price of one unit and multiplies the indicator: A = 100 and X = 3 give
    // "(100.00 * 3.00)". The two unnamed parameters carry B and its multiplier, which this shape
    // doesn't use; they stay so that the signature matches the base one.
    return QChar('(') % Val(Get_A()) % QStringLiteral(" * ") % stObem % stPrAddins % QChar(')') % stK;
}

QString TRascenkaBaseAx::GetRaschetStBaseIzysk(const QString &stObem, const QString &stPrAddins, const QString &stK)
{
    // Survey works take the same shape as design works, so the price comes from A here as well,
    // not from B as in the base version.
    return GetRaschetStBase(QString(), QString(), stK, stPrAddins, stObem);
}

QString TRascenkaBaseAx::GetFormulaStBase(const QString &, const QString &, const QString &block,
                                          const QString &stK085, const QString &stPrAddins, const QString &stObem)
{
    // The additions are inserted as they come, with their leading " + ", so the spaces around the
    // sign are kept. The factors in stK085 and block stay outside the bracket, as in the base
    // shape.
    return QStringLiteral("(A * ") % stObem % stPrAddins % QChar(')') % stK085 % block;
}

QString TRascenkaBaseAx::GetParamCalc(const QString &stObem)
{
    switch (ParamFamily()) {
    case pfDesign: {
        // No B is printed because the rate doesn't use it, and A is shown even when it is zero,
        // being the only price. The bounds are named with Latin letters, unlike in the base
        // version.
        QString text = QStringLiteral("A=") % GetA() % QStringLiteral("; ") % stObem % QStringLiteral(": X=") % GetObem();
        return text % InterpolParams(true);
    }
    case pfPrice:
        if (ClassType == tpCalc)
            return QStringLiteral(" Ц= (") % FRaschetStParam % QChar(')');
        // The price shown as Ц is taken from A, matching the calculation string of this class; the
        // base version takes it from B.
        return QStringLiteral("Ц=") % GetA() % QStringLiteral("; ") % stObem % QStringLiteral(": X=") % GetObem();
    default:
        return QString();
    }
}
