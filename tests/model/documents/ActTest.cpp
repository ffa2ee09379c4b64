// Acts of completed work: taxes of an act, the sums carried from act to act,
// the order of acts, the stored forms and the migrations of older stores.

#include "DocumentsTestSupport.h"
#include "TestSupport.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDopzatrati.h"
#include "UClassNalog.h"
#include "Util.h"

#include <gtest/gtest.h>

namespace {

QDateTime At(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

class ActTest : public ::testing::Test {
protected:
    // A total whose acts are taxed by a built-in tax variant.
    void UseVariant(TActTotal &total, const QString &name)
    {
        const TCollNalog &builtIn = NalogsGlobRef();
        const TNalog *variant = builtIn.GetItem(builtIn.GetIndexByName(name));
        ASSERT_NE(variant, nullptr);
        total.NalogDz().Assign(variant->CollDZ);
        total.SetNalogNameCurrent(name);
    }

    TActExecution &AddAct(TActTotal &total, const QString &num, const QDateTime &date, double woNDS,
                          double exempt = 0)
    {
        auto act = std::make_unique<TActExecution>(total.DigCount(), 0, nullptr);
        act->ExecNum = num;
        act->ExecDate = date;
        act->FSumCurEtapWoNDS = woNDS;
        act->FSumCurEtapNeoblagNDC = exempt;
        TActExecution &ref = *act;
        total.Executions->AddExec(std::move(act));
        return ref;
    }

    QStringList Numbers(const TCollActExecution &list)
    {
        QStringList numbers;
        for (int i = 0; i < list.Count(); ++i)
            numbers << list.Execu(i)->ExecNum;
        return numbers;
    }

    ScopedRegionalSettings FRegional{QChar(','), QChar(' ')};
};


TEST_F(ActTest, TaxesOfAnAct)
{
    TActTotal total;
    total.SetDigCount(2);
    UseVariant(total, QStringLiteral("НДС 20%"));
    EXPECT_EQ(total.Executions->GetNalogVarCurrent(), QStringLiteral("VAT"));

    // The exempt part is capped at the amount it applies to.
    struct Case {
        double woNDS, exempt, vat, total;
    } cases[] = {
        {1000, 0, 200, 1200},
        {1000, 1500, 0, 1000},
        {1000, 400, 120, 1120},
        {1000, -5, 200, 1200}, // a negative part counts as none
    };
    for (const Case &c : cases) {
        TActExecution &act = AddAct(total, QStringLiteral("1"), At(2024, 3, 1), c.woNDS, c.exempt);
        act.FSumAvansWoNDC = 300;
        act.GetSumCurEtap();
        EXPECT_DOUBLE_EQ(act.SumCurEtapNDS, c.vat) << c.exempt;
        EXPECT_DOUBLE_EQ(act.SumCurEtap, c.total) << c.exempt;
        act.GetSumAvans();
        const double avansExempt = c.exempt > 0 ? std::min(c.exempt, 300.0) : 0;
        EXPECT_DOUBLE_EQ(act.SumAvansNDC, (300 - avansExempt) * 0.2) << c.exempt;
        act.GetSumToPay();
        EXPECT_DOUBLE_EQ(act.FSumToPayWoNDC, c.woNDS - 300);
        const double payExempt = c.exempt > 0 ? std::min(c.exempt, 700.0) : 0;
        EXPECT_DOUBLE_EQ(act.SumToPayNDC, (700 - payExempt) * 0.2) << c.exempt;
        total.Executions->Clear();
    }

    // The single tax: the current system's variable plus the military levy.
    TActTotal single;
    single.SetDigCount(2);
    UseVariant(single, QStringLiteral("Единый налог 3% с ВС"));
    EXPECT_EQ(single.Executions->GetNalogVarCurrent(), QStringLiteral("ЕН3"));
    TActExecution &act = AddAct(single, QStringLiteral("1"), At(2024, 3, 1), 960);
    act.GetSumCurEtap();
    EXPECT_DOUBLE_EQ(act.SumCurEtapEN, 40); // 30 single tax + 10 levy
    single.SumDCwoNalogs = 9600;
    EXPECT_DOUBLE_EQ(act.GetSumEN(), 400);

    // No tax system, no taxes; an act outside a list has no tax lines.
    TActTotal none;
    UseVariant(none, QStringLiteral("Не определена"));
    TActExecution &plain = AddAct(none, QStringLiteral("1"), At(2024, 3, 1), 1000);
    plain.GetSumCurEtap();
    EXPECT_DOUBLE_EQ(plain.SumCurEtap, 1000);
    EXPECT_DOUBLE_EQ(plain.SumCurEtapEN, 0);
    TActExecution alone(2, 0, nullptr);
    alone.FSumCurEtapWoNDS = 1000;
    alone.GetSumCurEtap();
    EXPECT_EQ(alone.SumCurEtap, 0);
    EXPECT_EQ(alone.GetSumEN(), 0);
}

TEST_F(ActTest, TaxVariablesOfTheSystems)
{
    TCollActExecution list(0, nullptr);
    struct Case {
        const char16_t *name, *var;
    } cases[] = {
        {u"НДС 20%", u"VAT"},           {u"Единый налог 3%", u"ЕН3"}, {u"Единый налог 3% с ВС", u"ЕН3"},
        {u"Единый налог 5%", u"ЕН5"},   {u"Единый налог 5% с ВС", u"ЕН5"}, {u"Единый налог 2%", u"ЕН2"},
        {u"Не определена", u""},        {u"Налог на роскошь", u""},
    };
    for (const Case &c : cases) {
        list.NalogNameCurrent = QString::fromUtf16(c.name);
        EXPECT_EQ(list.GetNalogVarCurrent(), QString::fromUtf16(c.var)) << list.NalogNameCurrent.toStdString();
    }
}

// Three acts: each carries the executed and paid totals of the acts before
// it, each term rounded before it is added.
TEST_F(ActTest, SumsCarriedFromActToAct)
{
    TActTotal total;
    total.SetDigCount(2);
    UseVariant(total, QStringLiteral("НДС 20%"));
    total.SumDC = 12000;
    // Added out of order: the recalculation sorts by date first.
    AddAct(total, QStringLiteral("3"), At(2024, 5, 1), 333.333);
    TActExecution &first = AddAct(total, QStringLiteral("1"), At(2024, 3, 1), 1000, 100);
    first.FSumLastVipWoNDC = 500; // work done before the first act
    first.FSumLastVipNeoblagNDC = 50;
    AddAct(total, QStringLiteral("2"), At(2024, 4, 1), 2000.004);

    TCollActExecution &list = *total.Executions;
    list.RecalcVip();
    ASSERT_EQ(Numbers(list), (QStringList{"1", "2", "3"}));
    const TActExecution &a1 = *list.Execu(0), &a2 = *list.Execu(1), &a3 = *list.Execu(2);

    // The first act's previous work is taxed without an exempt part.
    EXPECT_DOUBLE_EQ(a1.SumLastVipNDC, 100);
    EXPECT_DOUBLE_EQ(a1.SumLastVip, 600);
    EXPECT_DOUBLE_EQ(a1.SumLastOpl, 650);
    EXPECT_DOUBLE_EQ(a1.SumCurEtap, 1180); // (1000 - 100) * 0.2 VAT
    EXPECT_DOUBLE_EQ(a1.DogOstatok(), 12000 - 650);

    EXPECT_DOUBLE_EQ(a2.FSumLastVipWoNDC, 1500);
    EXPECT_DOUBLE_EQ(a2.SumLastVipNDC, 280);
    EXPECT_DOUBLE_EQ(a2.SumLastVip, 1780);
    EXPECT_DOUBLE_EQ(a2.FSumLastVipNeoblagNDC, 150);
    EXPECT_DOUBLE_EQ(a2.SumLastOpl, 1830); // 1180 + 650

    // Act 2's own amounts enter rounded: 2000.004 -> 2000.
    EXPECT_DOUBLE_EQ(a3.FSumLastVipWoNDC, 3500);
    EXPECT_DOUBLE_EQ(a3.SumLastVipNDC, 280 + 400);
    EXPECT_DOUBLE_EQ(a3.SumLastOpl, 1830 + 2400);

    double wo, nds, sum, neoblag, en;
    list.GetSumLastVip(5, wo, nds, sum, neoblag, en);
    EXPECT_EQ(wo + nds + sum + neoblag + en, 0);
    EXPECT_EQ(list.GetSumLasopl(-1), 0);
}

TEST_F(ActTest, OrderOfActs)
{
    TActTotal total;
    AddAct(total, QStringLiteral("2"), At(2024, 3, 1, 15), 0);
    AddAct(total, QStringLiteral("10"), At(2024, 3, 1, 9), 0);
    AddAct(total, QStringLiteral("1"), At(2024, 2, 28, 23), 0);
    TCollActExecution &list = *total.Executions;
    list.SortByDate();
    // The day decides first, then the number as bytes ("10" before "2"),
    // whatever the time of day.
    EXPECT_EQ(Numbers(list), (QStringList{"1", "10", "2"}));
    EXPECT_EQ(list.GetLastExec()->ExecNum, QStringLiteral("2"));
    EXPECT_EQ(list.GetIndexOf(list.Execu(1)), 1);
    TActExecution outside(0, 0, nullptr);
    EXPECT_EQ(list.GetIndexOf(&outside), -1);
    EXPECT_EQ(list.Execu(3), nullptr);

    EXPECT_EQ(list.GetPrevExec(QStringLiteral("1"), At(2024, 1, 1)), nullptr);
    EXPECT_EQ(list.GetPrevExec(QStringLiteral("9"), At(2025, 1, 1))->ExecNum, QStringLiteral("2"));
    // The same date-time and number counts as preceding.
    EXPECT_EQ(list.GetPrevExec(QStringLiteral("10"), At(2024, 3, 1, 9))->ExecNum, QStringLiteral("10"));
    EXPECT_EQ(list.GetPrevExec(QStringLiteral("0"), At(2024, 3, 1, 9))->ExecNum, QStringLiteral("1"));

    EXPECT_FALSE(list.CheckUniqueExec(QStringLiteral("10"), At(2024, 3, 1, 9)));
    EXPECT_TRUE(list.CheckUniqueExec(QStringLiteral("10"), At(2024, 3, 2, 9)));
    EXPECT_TRUE(list.CheckUniqueExec(QStringLiteral("11"), At(2024, 3, 1, 9)));
}

TEST_F(ActTest, NewActsTakeTextsOfTheLanguageOrOfThePreviousAct)
{
    const TActExecution ru(2, 0, nullptr), ua(2, 1, nullptr), other(2, 7, nullptr);
    EXPECT_EQ(ru.ExecText,
              QStringLiteral(" выполненные работы отвечают условиям договора, в надлежащем порядке оформлены и приняты Заказчиком "));
    EXPECT_EQ(ua.ExecDopText, QStringLiteral("Сторони претензій одна до одної не мають. "));
    EXPECT_TRUE(other.ExecText.isEmpty());
    EXPECT_FALSE(ru.ExecDate.isValid());

    TActExecution prev(2, 1, nullptr);
    prev.ExecNum = QStringLiteral("7");
    prev.ExecName = QStringLiteral("Об'єкт");
    prev.ExecRegion = QStringLiteral("Київ");
    prev.ExecDiscr = QStringLiteral("етап");
    prev.FSumCurEtapWoNDS = 100;
    const QDateTime before = QDateTime::currentDateTime();
    const TActExecution next(2, 0, &prev);
    EXPECT_EQ(next.ExecNum, prev.ExecNum);
    EXPECT_EQ(next.ExecName, prev.ExecName);
    EXPECT_EQ(next.ExecRegion, prev.ExecRegion);
    EXPECT_EQ(next.ExecText, prev.ExecText);
    EXPECT_EQ(next.ExecDopText, prev.ExecDopText);
    EXPECT_EQ(next.ExecDiscr, prev.ExecDiscr);
    EXPECT_EQ(next.FSumCurEtapWoNDS, 0);
    EXPECT_GE(next.ExecDate, before.addSecs(-1));
}

TEST_F(ActTest, StoredFormRoundTripAndCopies)
{
    TActTotal total;
    total.SetDigCount(2);
    UseVariant(total, QStringLiteral("НДС 20%"));
    total.ActDogNum = QStringLiteral("Д-15");
    total.ActDogDate = At(2024, 1, 10);
    total.SumDC = 12000;
    total.SumDCwoNalogs = 10000;
    total.SumDCNeoblagNDS = 500;
    total.PodryadComp->FullName = QStringLiteral("ТОВ \"Проєкт\"");
    total.ZakazComp->ID = 7;
    TActExecution &act = AddAct(total, QStringLiteral("1"), At(2024, 3, 1, 10, 30), 1000, 100);
    act.ExecNakNum = QStringLiteral("РН-1");
    act.ExecNakDate = At(2024, 3, 2);
    act.ExecRegion = QStringLiteral("Київ");
    act.FProcVip = 10;
    act.SumOstatokVip = 1.5;
    total.Executions->RecalcVip();

    TActTotal copy;
    copy.Assign(total);
    EXPECT_TRUE(copy.IsEquel(total));
    EXPECT_EQ(copy.DigCount(), 2);
    EXPECT_EQ(Saved(copy), Saved(total));
    const TActExecution &back = *copy.Executions->Execu(0);
    EXPECT_EQ(back.ExecDate, act.ExecDate);
    EXPECT_EQ(back.ExecNakDate, act.ExecNakDate);
    EXPECT_EQ(back.SumCurEtap, act.SumCurEtap);
    EXPECT_EQ(back.FSumCurEtapNeoblagNDC, 100);
    EXPECT_EQ(back.ptrCollection, copy.Executions.get());
    EXPECT_EQ(copy.GetNalogNameCurrent(), QStringLiteral("НДС 20%"));
    EXPECT_EQ(copy.NalogDz().GetCount(), total.NalogDz().GetCount());
    EXPECT_EQ(copy.PodryadComp->FullName, total.PodryadComp->FullName);
    EXPECT_EQ(copy.ActDogDate, total.ActDogDate);
    EXPECT_TRUE(copy.ExecutionExist());

    copy.Executions->Execu(0)->FProcVip = 11;
    EXPECT_FALSE(copy.IsEquel(total));

    // Clear keeps the contract's number and date.
    total.fl_Exist = true;
    total.Clear();
    EXPECT_EQ(total.ActDogNum, QStringLiteral("Д-15"));
    EXPECT_EQ(total.ActDogDate, At(2024, 1, 10));
    EXPECT_FALSE(total.fl_Exist);
    EXPECT_FALSE(total.ExecutionExist());
    EXPECT_EQ(total.SumDC, 0);
    EXPECT_EQ(total.PodryadComp->FullName, QString());
    EXPECT_EQ(total.ZakazComp->ID, -1);
}

// An older store with the single act and no list of acts gets that act as
// its first act.
TEST_F(ActTest, OlderSingleActBecomesTheFirstAct)
{
    const QByteArray tag1 = Byte(1) + Str(QStringLiteral("А-3")) + Dbl(45352.5) + Str(QStringLiteral("Об'єкт")) +
                            Str(QStringLiteral("Текст")) + Str(QStringLiteral("Опис")) + Str(QStringLiteral("Д-1")) +
                            Dbl(45300) + Dbl(12000) + Dbl(2000) + Dbl(600) + Dbl(650) + Dbl(1200) + Dbl(550);
    TActTotal total;
    LoadBytes(total, Block({{1, tag1}}));
    ASSERT_EQ(total.Executions->Count(), 1);
    const TActExecution &act = *total.Executions->Execu(0);
    EXPECT_EQ(act.ExecNum, QStringLiteral("А-3"));
    EXPECT_EQ(act.ExecDate, At(2024, 3, 1, 12));
    EXPECT_EQ(act.ExecName, QStringLiteral("Об'єкт"));
    EXPECT_EQ(act.ExecText, QStringLiteral("Текст"));
    EXPECT_EQ(act.ExecDiscr, QStringLiteral("Опис"));
    EXPECT_EQ(act.SumLastVip, 600);
    EXPECT_EQ(act.SumLastOpl, 650);
    EXPECT_EQ(act.SumCurEtap, 1200);
    EXPECT_EQ(act.SumToPay, 550);
    EXPECT_EQ(total.ActDogNum, QStringLiteral("Д-1"));
    EXPECT_EQ(total.SumDC, 12000);

    // Without fl_Exist nothing is made; a tag 1 ending early keeps the rest.
    const QByteArray shortTag = Byte(0) + Str(QStringLiteral("А-4")) + Dbl(45352.5) + Str(QString()) +
                                Str(QString()) + Str(QString()) + Str(QStringLiteral("Д-2")) + Dbl(45300) + Dbl(5000);
    TActTotal older;
    older.SumNDS = 77;
    LoadBytes(older, Block({{1, shortTag}}));
    EXPECT_FALSE(older.ExecutionExist());
    EXPECT_EQ(older.SumDC, 5000);
    EXPECT_EQ(older.SumNDS, 0); // cleared by the load, then absent
    // A text cut short is the stream's read error.
    TActTotal damaged;
    EXPECT_THROW(LoadBytes(damaged, Block({{1, Byte(1) + I16(20) + QByteArray("ab")}})), EReadError);
}

// An act stored with tag 1 alone held its totals with a VAT of 20 %: the
// amounts without VAT are derived from them; a tag 2 replaces them.
TEST_F(ActTest, ActWithoutTag2DerivesAmountsWithoutVat)
{
    const QByteArray tag1 = Str(QStringLiteral("1")) + Dbl(45352) + Str(QString()) + Str(QString()) +
                            Str(QString()) + Dbl(10) + Dbl(600) + Dbl(600) + Dbl(0) + Dbl(0) + Dbl(1200) + Dbl(1200);
    TActExecution act(2, 0, nullptr);
    LoadBytes(act, Block({{1, tag1}}));
    EXPECT_DOUBLE_EQ(act.FSumCurEtapWoNDS, 1000);
    EXPECT_DOUBLE_EQ(act.FSumLastVipWoNDC, 500);
    EXPECT_EQ(act.FProcVip, 10);
    // The Russian default texts of a new act stay where the store has none.
    EXPECT_EQ(act.ExecDopText, ActDefaultDopText(0));

    const QByteArray tag2 = Str(QString()) + Dbl(0) + Str(QString()) + Str(QString()) + Dbl(490) + Dbl(0) + Dbl(990);
    TActExecution withTag2(2, 0, nullptr);
    LoadBytes(withTag2, Block({{1, tag1}, {2, tag2}}));
    EXPECT_EQ(withTag2.FSumLastVipWoNDC, 490);
    EXPECT_EQ(withTag2.FSumCurEtapWoNDS, 990);

    // A list of acts: each act starts with the Russian default texts, and a
    // tag 2 too short for its count holds no acts.
    TCollActExecution list(2, nullptr);
    LoadBytes(list, Block({{1, Byte(3)}, {2, I32(1) + Block({{1, tag1}})}}));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.DigCount(), 3);
    EXPECT_EQ(list.Execu(0)->FDigCount, 3);
    EXPECT_EQ(list.Execu(0)->ExecDopText, ActDefaultDopText(0));
    LoadBytes(list, Block({{2, QByteArray("\x01\x00", 2)}}));
    EXPECT_EQ(list.Count(), 0);
}

TEST(TDateTimeForm, DaysSince1899)
{
    EXPECT_EQ(DateTimeToDelphi(QDateTime()), 0);
    EXPECT_FALSE(DelphiToDateTime(0).isValid());
    EXPECT_EQ(DateTimeToDelphi(At(2024, 3, 1, 12)), 45352.5);
    EXPECT_EQ(DelphiToDateTime(45352.75), At(2024, 3, 1, 18));
    EXPECT_EQ(DelphiToDateTime(-1.25), At(1899, 12, 29, 6));
    EXPECT_EQ(DateTimeToDelphi(At(1899, 12, 29, 6)), -1.25);
    EXPECT_EQ(DelphiToDateTime(1.99999999999), At(1900, 1, 1)); // rounded to the next midnight
}

} // namespace
