// What the estimate editor asks a standard rate line around its cost:
// which interpolation mode fits the main indicator against the bounds of
// the rate (and what to tell the user about it), whether the coefficient
// for typical projects must be added, computed or removed, and which
// warnings apply to the line. The rules follow the general instructions of
// the price collections (item 2.15) and the instructions of books П5 and
// П9.

#include "UClassRascenkaBase.h"

#include "Calculator.h"
#include "UKoeffTables.h"
#include "UPIRExceptions.h"
#include "Translation.h"

#include <QStringList>

namespace {

// Keeps the interpolation mode and the typical-project coefficient in step with the main
// indicator, and words the warnings for the user. CheckLiquidObem compares the indicator with the
// bounds, and SetLiquidInterpolation reconciles the answer with the stored Interpol, which the
// cost calculation later reads. SetKoeffForTypicalProjects adds, recomputes or deletes one
// coefficient in the Koeff list. GetProbleList only reads this state, including the fault left by
// the last calculation, so it should be asked after the cost is computed.
const QChar LF('\n');

// Item 2.15: a main indicator above twice the upper bound is priced by
// labour (form 3-П).
QString DoubleMaximumMessage()
{
    return Tr(QStringLiteral("Значение основного показателя больше удвоенного значения максимальной границы.")) + LF +
           Tr(QStringLiteral("В таком случае, в соответствии с п.2.15 \"Общих указаний\",")) + LF + QChar(' ') +
           Tr(QStringLiteral("данная расценка должна расчитываться по форме 3-П"));
}

// Rates of book П1 given for reference only (the first 12 characters of
// the full basis code).
const QStringList &EnergoReferenceRates()
{
    static const QStringList codes = {
        QStringLiteral("00П100280037"), QStringLiteral("00П100280038"), QStringLiteral("00П100360046"),
        QStringLiteral("00П100360047"), QStringLiteral("00П100360048"), QStringLiteral("00П100360049"),
        QStringLiteral("00П100360050"), QStringLiteral("00П100360051"), QStringLiteral("00П100360052"),
    };
    return codes;
}

// The first parameter of K becomes value; K takes the result of its formula.
void ComputeTypicalProjKoef(TKoefPopr &K, double value)
{
    K.SetValueInFristParam(value);
    double result = 0;
    // GetFloatStr reports failure by a non-empty text. The exception leaves before the two
    // assignments below, so the old values stay, though the parameter has already been changed.
    if (!GetFloatStr(K.GetFormulaDigits(), result).isEmpty())
        throw ECalcFormulaKoef(Tr(QStringLiteral("Ошибка при расчете формулы")) + LF + K.Formula);
    K.FDefVal = result;
    K.FValue = result;
}

// The text of the fault a calculation met, by language.
QString CalcFaultText(TRascCalcFault fault, int lang)
{
    // Language 1 is Ukrainian; any other number gives Russian.
    const bool ua = lang == 1;
    QString reason;
    switch (fault) {
    case rcfNoLowerBound:
        reason = ua ? QStringLiteral("для інтерполяції за нижньою межею не задана нижня межа (Хмин)")
                    : QStringLiteral("для интерполяции по нижней границе не задана нижняя граница (Хмин)");
        break;
    case rcfNoUpperBound:
        reason = ua ? QStringLiteral("для інтерполяції за верхньою межею не задана верхня межа (Хмакс)")
                    : QStringLiteral("для интерполяции по верхней границе не задана верхняя граница (Хмакс)");
        break;
    case rcfModeNotInBook:
        reason = ua ? QStringLiteral("інтерполяція за другою розцінкою не застосовується в цьому збірнику")
                    : QStringLiteral("интерполяция по второй расценке не применяется в этом сборнике");
        break;
    case rcfSameUpperBounds:
        reason = ua ? QStringLiteral("верхня межа другої розцінки дорівнює верхній межі поточної")
                    : QStringLiteral("верхняя граница второй расценки равна верхней границе текущей");
        break;
    case rcfUnknownMode:
        reason = ua ? QStringLiteral("невідомий режим інтерполяції") : QStringLiteral("неизвестный режим интерполяции");
        break;
    case rcfNone:
        // No fault gives an empty text, so the caller can append the result without a test.
        return QString();
    }
    // The leading "<br>" is part of the contract: GetProbleList cuts the first four characters of
    // the joined text.
    return ua ? QStringLiteral("<br>Вартість розцінки не може бути розрахована: ") + reason +
                    QStringLiteral(". Вартість прийнята рівною 0.")
              : QStringLiteral("<br>Стоимость расценки не может быть рассчитана: ") + reason +
                    QStringLiteral(". Стоимость принята равной 0.");
}

} // namespace

// Classifies X and changes nothing in the line. Both comparisons are strict, so a value on a bound
// is inside: with bounds 10 and 50, X = 10 gives no interpolation, 9 gives tpInterpolMin and 60
// gives tpInterpolMax.
void TRascenkaBase::CheckLiquidObem(int &cmp, QString &text, double X)
{
    text.clear();
    cmp = tpInterpolNone;
    const double Xmin = Interpol_min;
    const double Xmax = Interpol_max;
    // Without an upper bound (Xmax -1) only the lower one is checked.
    const bool bothBounds = Xmax >= 0 && Xmin >= 0;
    // A negative lower bound beside a real upper one fails both tests, so such a rate gets no
    // interpolation for any X.
    if ((bothBounds || Xmax < 0) && X < Xmin) {
        cmp = tpInterpolMin;
        text = Tr(QStringLiteral("Объем меньше миинмальной границы"));
    } else if (bothBounds && X > Xmax) {
        cmp = tpInterpolMax;
        text = Tr(QStringLiteral("Объем больше максимальной границы"));
    }
}

QString TRascenkaBase::MessageFortpInterpolMin(const QString &previous)
{
    // At half of the bound or above, the caller's message comes back unchanged: with a lower bound
    // of 10, X = 5 keeps it and X = 4.9 replaces it.
    if (!(GetObemD() < Interpol_min / 2))
        return previous;
    const QString belowHalf =
        QChar(' ') + Tr(QStringLiteral("Значение основного показателя меньше половины минимальной границы.")) + LF;
    const QString &book = BookInfo().Book;
    // The two books named here are the ones BasePrice prices in a special way below half of the
    // bound; the others are sent to form 3-П.
    if (book == u"00П9")
        return belowHalf + QChar(' ') +
               Tr(QStringLiteral("В таком случае, в соответствии с п.18 \"Указаний по  применению  цен\" к сборнику "
                                 "П9 \"Химическая промышленность\",")) +
               LF + Tr(QStringLiteral("данная расценка должна расчитываться с применением коэффициентов c П9-5 по П9-14")) +
               QChar(' ');
    if (book == u"00П5")
        return belowHalf + QChar(' ') +
               Tr(QStringLiteral("В таком случае, в соответствии с п.4 \"Указаний по  применению  цен\" к сборнику П5 "
                                 "\"Угольная промышленность\",")) +
               LF + Tr(QStringLiteral("данная расценка должна расчитываться с применением коэффициента 0,85")) +
               QChar(' ');
    return belowHalf + Tr(QStringLiteral("В таком случае, в соответствии с п.2.15 \"Общих указаний\",")) + LF +
           QChar(' ') + Tr(QStringLiteral("данная расценка должна расчитываться по форме 3-П"));
}

// Brings Interpol in line with the present indicator. The message is cleared first, so an empty
// one on return means there is nothing to tell the user.
void TRascenkaBase::SetLiquidInterpolation(QString &message)
{
    message.clear();
    // Script rates and the survey group are priced without interpolation, so a mode left from
    // earlier settings is dropped silently.
    if (ClassType == tpCalc || vzIziskGroup.Contains(FVidZatrat)) {
        Interpol = tpInterpolNone;
        return;
    }
    // These two modes do not follow from comparing X with the bounds, so they are kept whatever
    // the indicator is.
    if (Interpol == tpInterpolDisable || Interpol == tpInterpolA)
        return;
    const double X = GetObemD();
    int cmp = 0;
    QString text;
    CheckLiquidObem(cmp, text, X);
    const int m = Interpol;
    // With an upper bound of -1 this is true for any X above -2. It is therefore read only where
    // CheckLiquidObem has answered tpInterpolMax, which needs real bounds.
    const bool aboveDoubleMax = X > 2 * Interpol_max;

    // The mode already fits, so only the message can change: it appears when X is below half of
    // the lower bound or above twice the upper one.
    if (m == cmp) {
        if (m == tpInterpolMin)
            message = MessageFortpInterpolMin(message);
        else if (m == tpInterpolMax && aboveDoubleMax)
            message = DoubleMaximumMessage();
        return;
    }
    // The indicator left the side of the bounds the mode was chosen for.
    const int u = m | cmp;
    // The tests here combine the modes as bits and so depend on their numeric values; renumbering
    // the modes would break them. A 3 stands for both low bits being set by the old and the
    // fitting mode together.
    if (u == 3)
        Interpol = tpInterpolNone;
    // Since u contains cmp, this asks simply whether cmp is zero, that is, whether the indicator
    // needs no interpolation any more.
    if ((cmp & u) == 0) {
        Interpol = tpInterpolNone;
        message = Tr(QStringLiteral("Интерполяция будет выключена."));
    }
    // A zero indicator does not switch interpolation on, so a line whose quantity is not entered
    // yet raises no notice.
    if (((m & u) == 0 || u == 3) && !text.trimmed().isEmpty() && X != 0) {
        message = Tr(QStringLiteral("Внимание. Включена интерполяция"));
        if (cmp == tpInterpolMin) {
            Interpol = tpInterpolMin;
            // The general notice passes through and is replaced only when X is below half of the
            // lower bound.
            message = MessageFortpInterpolMin(message);
        } else if (cmp == tpInterpolMax) {
            Interpol = tpInterpolMax;
            // With an upper bound of 50, X = 60 keeps the notice that interpolation is on, while X
            // = 120 replaces it with the advice to use form 3-П.
            if (aboveDoubleMax)
                message = DoubleMaximumMessage();
        }
    }
}

// K is a template that is copied, never changed, and may be null; then a missing coefficient is
// not added. The result is true if the user has switched the coefficient off or if it was added or
// recomputed, and false if the line does not need it, the list refused it or it was removed.
bool TRascenkaBase::SetKoeffForTypicalProjects(const TKoefficent *K)
{
    if (!IsNeedKoeffForTypicalProjects())
        return false;
    // A switch the user has turned off stays off.
    if (Koeff->IsKoeffForTypicalProjectsEnable() == 0)
        return true;
    const double X = GetObemD();
    bool result = false;
    // One item is not a repetition, so at X = 1 the coefficient is deleted, as it is when the
    // second rate is used for interpolation.
    if (X > 1 && Interpol != tpInterpolA) {
        // Looking for an existing one first prevents a second copy when the indicator changes
        // again.
        TKoefficent *koef = Koeff->GetKoefByGuid(KoeffTypicalProjSwitch);
        if (!koef && K) {
            try {
                koef = Koeff->GetItem(Koeff->AddCopy(*K));
            } catch (const EKoeffAdd &) {
                // The level order of the list refuses it: the line goes
                // without the coefficient.
                return result;
            }
            // Set only on a fresh copy; a coefficient already in the list keeps its own flag.
            // Rates of this one table get it added but not counted.
            koef->IsCalculate = BookInfo().BookTable != u"0П400015";
            result = true;
        }
        if (koef) {
            // Recomputed on each call, because the value depends on X. A formula error is thrown
            // from here to the caller: the catch above covers only the adding.
            ComputeTypicalProjKoef(*koef, X);
            result = true;
        }
    } else {
        // The index is negative when the coefficient is not in the list, and then there is nothing
        // to delete.
        const int index = Koeff->GetInedxByGuid(KoeffTypicalProjSwitch);
        if (index >= 0)
            Koeff->Delete(index);
    }
    return result;
}

void TRascenkaBase::SetKoeffTypicProjParam(TKoefPopr *K, double value)
{
    // A null coefficient is ignored. Unlike SetKoeffForTypicalProjects, this does not check
    // whether the line needs the coefficient.
    if (K)
        ComputeTypicalProjKoef(*K, value);
}

// In stage 7 MulKoeff answers 1 for the survey group, which would hide zero factors. Here k4 = 0
// and k1 = 0 give 0 for that group too, so the warning appears.
double TRascenkaBase::StageMultiplierForWarning(int stage) const
{
    return stage == 7 ? k4 + k1 * k7 : MulKoeff(stage);
}

// Builds one HTML text from independent checks, each adding a piece that begins with "<br>".
// Script rates return at once, without even the parent's warnings.
QString TRascenkaBase::GetProbleList(int Lang)
{
    if (ClassType == tpCalc)
        return QString();
    const bool ua = Lang == 1;
    const double X = GetObemD();
    const TBookInfo &book = BookInfo();
    QString text;

    if (X == 0)
        text += ua ? QStringLiteral("<br>Значення основного показника дорівнює нулю")
                   : QStringLiteral("<br>Значение основного показателя равно нулю");

    // X > 0 keeps a zero indicator out, as it has its own warning above. The branches differ only
    // in the instructions they cite.
    if (IsInterpolParamExist() && X > 0 && X < Interpol_min / 2) {
        if (book.Book == u"00П5")
            text += ua ? QStringLiteral("<br>Значення основного показника менше половини мінімальної межі - см. "
                                        "П.2.15 «Загальних вказівок» ") +
                             QStringLiteral("і п.4 «Вказівок щодо застосування цін» Розділу 5.")
                       : QStringLiteral("<br>Значение основного показателя меньше половины минимальной границы - см. "
                                        "п.2.15 «Общих указаний» ") +
                             QStringLiteral("и п.4 «Указаний по применению цен» Раздела 5.");
        else if (book.Book == u"00П9")
            text += ua ? QStringLiteral("<br>Значення основного показника менше половини мінімальної межі.") +
                             QStringLiteral("см. п.2.15 «Загальних вказівок» і п.18 «Вказівок щодо застосування цін» "
                                            "Розділу 9.")
                       : QStringLiteral("<br>Значение основного показателя меньше половины минимальной границы.") +
                             QStringLiteral("см. п.2.15 «Общих указаний» и п.18 «Указаний по  применению  цен» "
                                            "Раздела 9.");
        else
            text += ua ? QStringLiteral("<br>Значення основного показника менше половини мінімальної межі.") +
                             QStringLiteral("см. п.2.15 «Загальних вказівок» ")
                       : QStringLiteral("<br>Значение основного показателя меньше половины минимальной границы.") +
                             QStringLiteral("см. п.2.15 «Общих указаний» ");
    }

    // With Interpol_max at -1 the first comparison holds for any positive X, so the further tests
    // are needed. Lines that need the typical-project coefficient are left out, since a large
    // count is normal for them.
    if (X > 2 * Interpol_max && MaxO > -1 && X > 0 && IsInterpolParamExist() && !IsNeedKoeffForTypicalProjects())
        text += ua ? QStringLiteral("<br>Значення основного показника більше подвоєного значення максимальної межі.") +
                         QStringLiteral("см. п.2.15 «Загальних вказівок» ")
                   : QStringLiteral("<br>Значение основного показателя больше удвоенного значения максимальной "
                                    "границы.") +
                         QStringLiteral("см. \"Общих указаний\" п.2.15");

    // An unset upper bound is -1, while the two values of the second rate are unset at 0.
    // BasePrice refuses only equal upper bounds, so these gaps are reported here and do not stop
    // the calculation.
    if (Interpol == tpInterpolA) {
        if (Interpol_max == -1)
            text += ua ? QStringLiteral("<br>Не заданий параметр \"Верхня межа поточної розцінки\"")
                       : QStringLiteral("<br>Не задан параметр \"Верхняя граница текущей расценки\"");
        if (InterpolA_A2 == 0)
            text += ua ? QStringLiteral("<br>Не заданий параметр \"А другий розцінки\"")
                       : QStringLiteral("<br>Не задан параметр \"А второй расценки\"");
        if (InterpolA_Max2 == 0)
            text += ua ? QStringLiteral("<br>Не заданий параметр \"Верхня межа другої розцінки\"")
                       : QStringLiteral("<br>Не задан параметр \"Верхняя граница второй расценки\"");
    }

    // A zero multiplier makes the whole cost zero. The stage comes from the line's own FStadSmet,
    // not from the argument a calculation was given.
    if (StageMultiplierForWarning(FStadSmet) == 0)
        text += ua ? QStringLiteral("<br>Коефіцієнт по стадії дорівнює 0")
                   : QStringLiteral("<br>Коэффициент по стадии равен 0");

    // Kept in a variable because the last reminder below must stay silent when the coefficient is
    // already applied.
    const bool typicalApplied = Koeff->IsKoeffTypicalProj();
    if (typicalApplied)
        text += ua ? QStringLiteral("<br>До розцінки застосований коефіцієнт для типових проєктів.") +
                         QStringLiteral("Застосування даного коефіцієнта пропонується автоматично до розцінки в "
                                        "разі,") +
                         QStringLiteral(" коли є тільки параметр А і основний показник більше одиниці.") +
                         QStringLiteral("Ви можете скасувати застосування даного коефіцієнта на вкладці "
                                        "«Коефіцієнти».")
                   : QStringLiteral("<br>К расценке применен коэффициент для типовых проектов.") +
                         QStringLiteral("Применение данного коэффициента предлагается автоматически к расценке в "
                                        "случае,") +
                         QStringLiteral(" когда есть только параметр А и основной показатель больше единицы. ") +
                         QStringLiteral("Вы можете отменить применение данного коэффициента на вкладке "
                                        "«Коэффициенты».");

    if (book.Letter == u"ЭС")
        text += ua ? QStringLiteral("<br>Дані розцінки були внесені відповідно до листа ") +
                         QStringLiteral("УКРСЕЛЬЕНЕРГОПРОЕКТ №04-01 / 760 від 20.10.08 наведено довідково.")
                   : QStringLiteral("<br>Данные расценки были внесены в соответствии с письмом ") +
                         QStringLiteral("УКРСЕЛЬЕНЕРГОПРОЕКТ №04-01/760 от 20.10.08 приведены справочно.");

    // Only the first 12 characters are compared, so longer codes that begin with a listed one
    // match as well.
    if (EnergoReferenceRates().contains(book.Full.left(12)))
        text += ua ? QStringLiteral("<br>Дані розцінки були внесені відповідно до листа ") +
                         QStringLiteral("ГПІО \"Енергомережпроект\" №38-10 / 103 від 21.11.91 наведено довідково і "
                                        "не є діючими на території України. ")
                   : QStringLiteral("<br>Данные расценки были внесены в соответствии с письмом ") +
                         QStringLiteral("ГПИО \"ЭНЕРГОСЕТЬПРОЕКТ\" №38-10/103 от 21.11.91 приведены справочно и не "
                                        "являются действующими на территории Украины. ");

    // With B = 0 the quantity does not change an ordinary price, so more than one item calls for a
    // repetition factor. The reminder is given only if neither a B0 correction nor the
    // typical-project coefficient is there.
    if (Get_B() == 0 && X > 1 && Poprav->CalcPoprB0() == 0 && !typicalApplied) {
        // This class multiplies A by the indicator and has no use for B, so its text does not
        // mention the parameter.
        if (ClassType == tpBaseAx)
            text += ua ? QStringLiteral("<br>Основний показник більше одиниці. Перевірте необхідність врахування "
                                        "типових / повторно застосовуваних проєктів.")
                       : QStringLiteral("<br>Основной показатель больше единицы. Проверьте необходимость учета "
                                        "типовых/повторно применяемых проектов.");
        else
            text += ua ? QStringLiteral("<br>Параметр В = 0,0 і основний показник більше одиниці. Застосуйте до "
                                        "розцінки коефіцієнт для проєктування типових об`єктів.")
                       : QStringLiteral("<br>Параметр В=0,0 и основной показатель больше единицы. Примените к "
                                        "расценке коэффициент для проектирования типовых объектов.");
    }

    // The fault is that of the latest CalcRasc, which resets it at its start.
    text += CalcFaultText(FCalcFault, Lang);
    text += TRascenkaParent::GetProbleList(Lang);
    // Drops the "<br>" in front of the first warning. If only the parent's text is present, it
    // loses its first four characters too, so it has to begin with the same tag. On an empty text
    // nothing happens.
    text.remove(0, 4);
    if (text.isEmpty())
        return text;
    return QStringLiteral("<html><body>") + text + QStringLiteral("</font></body></html>");
}
