/*
 * Works out the captions, checks and sums of the act editor as free functions without state of
 * their own, on the act and executions handed in. ActApplyPercent takes its base from ActStageBase
 * and writes into the execution without recalculating the list, so the caller must do that.
 * ActAddExecution recalculates the list itself once the new execution is in it.
 */
#include "UActRules.h"

#include "UClassAct.h"
#include "Util.h"

#include <memory>

QString ActPriceCaption(const QString &taxName)
{
    if (taxName == QStringLiteral("Единый налог 3%") || taxName == QStringLiteral("Единый налог 3% с ВС") ||
        taxName == QStringLiteral("НДС 20%"))
        return QStringLiteral("Договорная цена без НДС");
    return QStringLiteral("Договорная цена");
}

bool ActTaxNamesDiffer(const QString &actName, const QString &projectName)
{
    return actName.compare(projectName, Qt::CaseInsensitive) != 0;
}

QString ActExecTabCaption(const TActExecution &exec)
{
    if (exec.ExecDate.isValid() && exec.ExecDate.date() >= ActTabDatedFrom)
        return QStringLiteral("№") + exec.ExecNum + QStringLiteral(" (") +
               exec.ExecDate.date().toString(QStringLiteral("dd.MM.yy")) + QLatin1Char(')');
    return exec.ExecNum;
}

TActExecution &ActAddFirstExecution(TActTotal &act, int lang)
{
    auto exec = std::make_unique<TActExecution>(act.DigCount(), lang, nullptr);
    exec->ExecDate = QDateTime::currentDateTime();
    exec->ExecName = act.ActName;
    TActExecution &ref = *exec;
    act.Executions->AddExec(std::move(exec));
    return ref;
}

double ActStageBase(double remainder, double contractVat, const QString &taxName)
{
    double base = remainder;
    // VAT of 20% on top makes up a sixth of the gross: 1200 loses 200 and leaves 1000.
    if (contractVat > 0)
        base -= base / 6;
    const struct {
        const char *Name;
        double Percent;
    } singleTaxes[] = {
        {"Единый налог 3%", 3},
        {"Единый налог 5%", 5},
        {"Единый налог 3% с ВС", 4},
        {"Единый налог 5% с ВС", 6},
    };
    // The single tax is taken from the base already freed of VAT: 1000 at 5% gives 950. A name not
    // in the table leaves the base as it is.
    for (const auto &t : singleTaxes)
        if (taxName == QString::fromUtf8(t.Name))
            return base - base * t.Percent / 100;
    return base;
}

void ActApplyPercent(TActTotal &act, TActExecution &exec, double percent)
{
    const double base = ActStageBase(exec.DogOstatok(), act.SumNDS, act.GetNalogNameCurrent());
    exec.FProcVip = percent;
    exec.FSumCurEtapWoNDS = RoundF(act.DigCount(), base * percent / 100);
    exec.FSumCurEtapNeoblagNDC = RoundF(act.DigCount(), exec.DogOstatokNeoblagNDS() * percent / 100);
}

bool ActStageOverRemainder(const TActExecution &exec, int digits)
{
    // With a remainder of 1000, a stage of 1001.50 gives -1.50 and is marked; one of 1001 gives
    // -1.00 and is not.
    return RoundF(digits, exec.DogOstatok() - exec.SumCurEtap) < -1.0;
}

bool ActExecutionExists(const TCollActExecution &list, const QString &number, const QDate &day)
{
    for (int i = 0; i < list.Count(); ++i) {
        const TActExecution *e = list.Execu(i);
        if (e->ExecNum == number && e->ExecDate.date() == day)
            return true;
    }
    return false;
}

TActExecution *ActAddExecution(TActTotal &act, const QString &number, const QDateTime &date, int lang)
{
    TCollActExecution &list = *act.Executions;
    TActExecution *prev = list.GetPrevExec(number, date);
    // -1 stands for no execution before this one.
    const int prevIndex = prev ? list.GetIndexOf(prev) : -1;
    auto exec = std::make_unique<TActExecution>(act.DigCount(), lang, prev);
    exec->ExecNum = number;
    exec->ExecDate = date;
    double neoblag = 0;
    list.GetSumLastVip(prevIndex, exec->FSumLastVipWoNDC, exec->SumLastVipNDC, exec->SumLastVip, neoblag,
                       exec->SumLastVipEN);
    exec->FSumCurEtapNeoblagNDC = neoblag;
    exec->SumLastOpl = list.GetSumLasopl(prevIndex);
    // The remainder is the contract's: read it as a member of the list.
    exec->ptrCollection = &list;
    // Returning here destroys the new execution, as exec still owns it.
    if (RoundF(act.DigCount(), exec->DogOstatok()) == 0)
        return nullptr;
    // Taken before the move, which leaves exec empty.
    TActExecution *added = exec.get();
    list.AddExec(std::move(exec));
    list.RecalcVip();
    return added;
}
