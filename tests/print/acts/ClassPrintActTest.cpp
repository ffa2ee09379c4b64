// The report model of the act: what an execution prints as variables and
// published names, the blanks that stand for missing numbers and dates, the
// signer pairs and the single-tax rows.

#include "ClassPrintAct.h"
#include "TestSupport.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassNalog.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"

#include <gtest/gtest.h>

namespace {

// Builds a small project, an act and one execution, recalculates them, and compares what a print
// model returns with texts and sums worked out by hand. Each test changes the shared project, act
// or execution first, calls RecalcVip again when an amount or the tax variant changed, and then
// asks for a model. The model gets pointers to these shared objects, so a test may also change one
// of them after the model exists and query it again. Values come out by two routes: GetValue
// returns variants for report variables, PublishedText returns finished strings.
const QString Nbsp(QChar(0x00A0));

// Exec points into Act's executions and is what Model() prints. A test that adds stages must
// repoint Exec, or the model still prints the first one.
class ClassPrintAct : public ::testing::Test {
protected:
    void SetUp() override
    {
        Proj.FDigCount = 2;
        Proj.LangPrn = 0;
        Proj.set_TypeSmeta(1);
        Act.SetDigCount(2);
        // The tax variant goes in before RecalcVip below, because the VAT of the stage and of the
        // advance is calculated from it.
        UseVariant(QStringLiteral("НДС 20%"));
        Act.ActDate = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
        Act.ActDogNum = QStringLiteral("Д-17");
        Act.ActDogDate = QDateTime(QDate(2024, 2, 5), QTime(0, 0));
        // The extra 0.004 lies below the two printed decimals, so the model has to return 10000.0
        // and not the stored value.
        Act.SumDCwoNalogs = 10000.004;
        Act.SumNDS = 2000;
        Act.SumDC = 12000;
        Act.PodryadComp->FullName = QStringLiteral("ТОВ Проект");
        Act.PodryadComp->RUK = QStringLiteral("Петров П.П.");
        Act.PodryadComp->OKPO = QStringLiteral("12345678");
        Act.ZakazComp->FullName = QStringLiteral("ПАТ Замовник");
        Act.ZakazComp->RUK = QStringLiteral("Сидоров С.С.");
        Act.ZakazComp->MFO = QStringLiteral("300001");
        auto e = std::make_unique<TActExecution>(2, 0, nullptr);
        e->ExecNum = QStringLiteral("3");
        e->ExecDate = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
        // 31.12.1990 stands for "no date": the waybill date then prints as a dotted blank, not as
        // a day in 1990.
        e->ExecNakDate = QDateTime(QDate(1990, 12, 31), QTime(0, 0));
        e->FSumCurEtapWoNDS = 1000;
        // 250.125 sits exactly on half a kopeck and shows the rounding direction: 250.13 is
        // expected. With 20 % VAT the advance is 300.15.
        e->FSumAvansWoNDC = 250.125;
        // The raw pointer is taken before the move below empties e; afterwards the execution is
        // reached only through Exec or the act's list.
        Exec = e.get();
        Act.Executions->AddExec(std::move(e));
        // Must follow the inputs above: the VAT, totals and amount to pay that the tests read are
        // results of this call.
        Act.Executions->RecalcVip();
    }

    // Switches the tax variant in both places that hold it: the act gets a copy of the cost lines
    // and the variant's name, the project gets its current index. Sums already calculated are not
    // refreshed here, so call RecalcVip afterwards. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void UseVariant(const QString &name)
    {
        const TCollNalog &builtIn = NalogsGlobRef();
        const TNalog *variant = builtIn.GetItem(builtIn.GetIndexByName(name));
        ASSERT_NE(variant, nullptr) << name.toStdString();
        Act.NalogDz().Assign(variant->CollDZ);
        Act.SetNalogNameCurrent(name);
        Proj.Nalogs->SetCurrentIndex(Proj.Nalogs->GetIndexByName(name));
    }

    // The act's signature lines: the first `count` printed.
    void PrintedLines(int count)
    {
        TCollPodpis &lines = *Proj.PrintOpt->Item(ActDocumentType)->Podpis;
        for (int i = 0; i < lines.Count(); ++i) {
            TPodpis &line = *lines.Item(i);
            // Lines past count are switched off explicitly, so a later call with a smaller count
            // fully replaces an earlier one; 0 leaves no line printed.
            line.IsPrint = i < count;
            // Index 0 holds the Russian text and index 1 the Ukrainian one, matching the values of
            // LangPrn. The line number in the text shows which line ended up in which printed
            // cell.
            line.Dolg[0] = QStringLiteral("Должность %1").arg(i);
            line.Dolg[1] = QStringLiteral("Посада %1").arg(i);
            line.Name[0] = QStringLiteral("Имя %1").arg(i);
            line.Name[1] = QStringLiteral("Ім'я %1").arg(i);
        }
    }

    // Uses Exec and the print language as they are at the call, so tests set both first and ask
    // for a new model after changing the language.
    std::unique_ptr<TClassPrintAct> Model() { return CreateClassPrintAct(&Proj, Exec, &Act); }

    // The money variables of the model: each a double of that value.
    struct TSum {
        const char *name;
        double value;
    };
    static void ExpectSums(TClassPrintAct &m, std::initializer_list<TSum> sums)
    {
        for (const TSum &sum : sums) {
            const QVariant v = m.GetValue(QString::fromLatin1(sum.name));
            EXPECT_EQ(v.typeId(), QMetaType::Double) << sum.name;
            EXPECT_DOUBLE_EQ(v.toDouble(), sum.value) << sum.name;
        }
    }

    // Declared before the project and the act, so the separators are in force before those are
    // constructed and until after they are destroyed.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
    TActTotal Act;
    TActExecution *Exec = nullptr;
};

TEST_F(ClassPrintAct, AModelWithoutAnExecutionServesNoVariable)
{
    // Constructed directly with a null execution. The document type is still answered, but even
    // cVer, which is the same text for any act, comes back invalid.
    TClassPrintAct none(&Proj, nullptr, &Act);
    EXPECT_EQ(none.TypePrint(), ActDocumentType);
    for (const char *name : {"cVer", "pName", "aName", "sumDC", "sumPay_txt"}) {
        EXPECT_FALSE(none.GetValue(QString::fromLatin1(name)).isValid()) << name;
    }
    auto m = Model();
    EXPECT_EQ(m->GetValue(QStringLiteral("cVer")).toString(), QStringLiteral("5.8.5"));
    EXPECT_FALSE(m->GetValue(QStringLiteral("CVER")).isValid()) << "variable names are compared with case";
    // An unknown name gives the same invalid variant as a missing execution, so a caller cannot
    // tell the two apart from the result.
    EXPECT_FALSE(m->GetValue(QStringLiteral("xName")).isValid());
}

TEST_F(ClassPrintAct, OrganisationsTextsAndRoundedSums)
{
    Exec->ExecName = QStringLiteral("Школа");
    Exec->ExecRegion = QStringLiteral("Київ");
    auto m = Model();
    const struct {
        const char *name;
        QString value;
    } texts[] = {
        {"pName", "ТОВ Проект"}, {"pFIO", "Петров П.П."}, {"pOKPO", "12345678"}, {"zName", "ПАТ Замовник"},
        {"zFIO", "Сидоров С.С."}, {"zMFO", "300001"},   {"pMFO", ""},          {"aName", "Школа"},
        {"aMesto", "Київ"},       {"anNum", ""},
    };
    // The prefix picks the source: p the contractor, z the customer, a the execution. pMFO was
    // never filled in and reads as empty text.
    for (const auto &t : texts) {
        EXPECT_EQ(m->GetValue(QString::fromLatin1(t.name)).toString(), t.value) << t.name;
    }
    // Each sum rounded to the act's decimals; the "paid" columns print the
    // advance of this stage.
    EXPECT_GT(Exec->SumAvans, 250.13);
    // Each figure is rounded on its own from the unrounded amount. To pay is 1000 - 250.125 =
    // 749.875, printed as 749.88; subtracting the rounded advance would give 749.87. The printed
    // advance and payment therefore add up to 1000.01.
    ExpectSums(*m, {
        {"sumDC", 10000.0},
        {"sumDCNDS", 2000},
        {"sumDCAll", 12000},
        {"sumEtap", 1000},
        {"sumEtapNDS", RoundF(2, Exec->SumCurEtapNDS)},
        {"sumEtapAll", RoundF(2, Exec->SumCurEtap)},
        {"sumPay", 749.88},
        {"sumPayAll", RoundF(2, Exec->SumToPay)},
        {"sumLastOpl", 250.13},
        {"sumLastOplNDS", RoundF(2, Exec->SumAvansNDC)},
        {"sumLastOplAll", RoundF(2, Exec->SumAvans)},
    });
    // Words start with a capital letter; the advance in words too.
    EXPECT_EQ(m->GetValue(QStringLiteral("sumEtap_txt")).toString(), QStringLiteral("Одна тысяча двести гривень 00 копеек"));
    // The _txt variables spell the amount with VAT, although the plain names hold it without:
    // 250.125 plus 20 % is 300.15, hence three hundred here, and sumDC_txt below names twelve
    // thousand, not ten.
    EXPECT_TRUE(m->GetValue(QStringLiteral("sumLastOpl_txt")).toString().startsWith(QStringLiteral("Триста")));
    Proj.LangPrn = 1;
    auto ua = Model();
    EXPECT_TRUE(ua->GetValue(QStringLiteral("sumDC_txt")).toString().startsWith(QStringLiteral("Дванадцять тисяч")));
}

// Every money field the act prints, for the third of three executions
// under VAT 20 %, against the sums worked out by hand: the previous
// executions' sums (the second with a part exempt from VAT), this stage,
// its advance and what is to be paid, each without VAT, its VAT and with
// VAT.
TEST_F(ClassPrintAct, EveryPrintedMoneyFieldAgainstItsCalculation)
{
    Act.SumDCwoNalogs = 20000;
    Act.SumNDS = 4000;
    Act.SumDC = 24000;
    // Clears the fixture's advance, so the only advance in this act is the 1000 of the third
    // stage.
    Exec->FSumAvansWoNDC = 0;
    // Adds a stage and returns a pointer to it, taken before the move. Nothing is recalculated
    // here; one RecalcVip after the last stage does that.
    auto add = [&](QDate date, double stage, double exempt, double advance) {
        auto e = std::make_unique<TActExecution>(2, 0, nullptr);
        e->ExecDate = QDateTime(date, QTime(0, 0));
        e->FSumCurEtapWoNDS = stage;
        e->FSumCurEtapNeoblagNDC = exempt;
        e->FSumAvansWoNDC = advance;
        TActExecution *made = e.get();
        Act.Executions->AddExec(std::move(e));
        return made;
    };
    // VAT is due on 2000 - 500 = 1500 only, which gives 300. With the first stage's 200 that makes
    // the 500 expected for the previous executions.
    add(QDate(2024, 4, 15), 2000, 500, 0);
    // Repointing Exec makes the model print the third stage; the first two then count as previous
    // ones.
    Exec = add(QDate(2024, 5, 15), 4000, 0, 1000);
    Act.Executions->RecalcVip();
    auto m = Model();
    // This stage is 4000 + 800 = 4800 and its advance 1000 + 200 = 1200, which leaves 3000 + 600 =
    // 3600 to pay. Earlier stages do not enter the amount to pay.
    ExpectSums(*m, {
        {"sumDC", 20000},
        {"sumDCNDS", 4000},
        {"sumDCAll", 24000},
        // Before: 1000 + 2000, VAT 200 + 20 % of 1500, 500 exempt.
        {"sumLastVip", 3000},
        {"sumLastVipNDS", 500},
        {"sumLastVipAll", 3500},
        {"sumLastVipNeoblagNDS", 500},
        {"sumEtap", 4000},
        {"sumEtapNDS", 800},
        {"sumEtapAll", 4800},
        {"sumLastOpl", 1000},
        {"sumLastOplNDS", 200},
        {"sumLastOplAll", 1200},
        {"sumPay", 3000},
        {"sumPayNDS", 600},
        {"sumPayAll", 3600},
    });
}

TEST_F(ClassPrintAct, BlanksForMissingNumbersAndDates)
{
    struct Case {
        int lang;
        const char *dogNum;
        QDate dogDate;
        QString aDogNum, aDogDate;
    } cases[] = {
        {0, "Д-17", QDate(2024, 2, 5), "Д-17", "05 февраля 2024 г."},
        {1, "Д-17", QDate(2024, 2, 5), "Д-17", "05 лютого 2024 р."},
        {0, "   ", QDate(), "__________", "\"_____\"" + Nbsp + QString(26, '_')},
        {1, "", QDate(), "__________", "\"_____\"" + Nbsp + QString(26, '_')},
    };
    for (const Case &c : cases) {
        Proj.LangPrn = c.lang;
        // A number made only of spaces counts as missing, just like an empty one, and prints as
        // ten underscores.
        Act.ActDogNum = QString::fromUtf8(c.dogNum);
        Act.ActDogDate = c.dogDate.isValid() ? QDateTime(c.dogDate, QTime(0, 0)) : QDateTime();
        auto m = Model();
        EXPECT_EQ(m->PublishedText(QStringLiteral("ADogNum")), c.aDogNum) << c.dogNum;
        // The blank for the contract date is the same in both languages and has a no-break space
        // after the quoted day.
        EXPECT_EQ(m->PublishedText(QStringLiteral("ADogDate")), c.aDogDate) << c.lang;
        // The waybill of 31.12.1990 is a dotted blank in the language.
        EXPECT_EQ(m->GetValue(QStringLiteral("anDate")).toString(),
                  QStringLiteral("_____._____.20_____") + (c.lang ? QStringLiteral("р.") : QStringLiteral("г.")));
        EXPECT_EQ(m->GetValue(QStringLiteral("aDate")).toString(),
                  c.lang ? QStringLiteral("15 березня 2024 р.") : QStringLiteral("15 марта 2024 г."));
    }
    Exec->ExecDate = QDateTime(QDate(1990, 12, 31), QTime(0, 0));
    Proj.LangPrn = 0;
    EXPECT_EQ(Model()->GetValue(QStringLiteral("aDate")).toString(), QStringLiteral("_____._____.20_____г."));
    // An act total without a date of its own leaves the act's date to fill in.
    Act.ActDate = QDateTime();
    // A real execution date is put back, so the blank expected next can only come from the act
    // total's missing date.
    Exec->ExecDate = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
    // This blank has an ordinary space after the quoted day, unlike the contract date's, so the
    // Nbsp constant would not match.
    EXPECT_EQ(Model()->GetValue(QStringLiteral("aDate")).toString(), "\"_____\" " + QString(26, '_'));
}

TEST_F(ClassPrintAct, SignersInPairsWithTheHeadsOnTheFirstRow)
{
    PrintedLines(3);
    auto m = Model();
    // Lines are paired in order, left then right: three printed lines give (0, 1) and (2, none),
    // so two rows.
    ASSERT_EQ(m->GetPodpisiCount(), 2);
    m->SetPodpisiRecNo(0);
    EXPECT_EQ(m->PublishedText(QStringLiteral("PodpisiName")), QStringLiteral("Петров П.П."));
    EXPECT_EQ(m->PublishedText(QStringLiteral("PodpisiName2")), QStringLiteral("Сидоров С.С."));
    EXPECT_EQ(m->PublishedText(QStringLiteral("PodpisiDolg")), QStringLiteral("Должность 0"));
    EXPECT_EQ(m->PublishedText(QStringLiteral("PodpisiDolg2")), QStringLiteral("Должность 1"));
    EXPECT_EQ(m->PublishedText(QStringLiteral("PodpisiPlaceMP")), QStringLiteral("*"));
    EXPECT_EQ(m->PublishedText(QStringLiteral("PodpisiPlaceMP2")), QStringLiteral("*"));
    EXPECT_EQ(m->PublishedText(QStringLiteral("PodpisiPlace2")), QString(17, '_'));
    m->SetPodpisiRecNo(1);
    EXPECT_EQ(m->PublishedText(QStringLiteral("PodpisiName")), QStringLiteral("Имя 2"));
    EXPECT_EQ(m->PublishedText(QStringLiteral("PodpisiDolg")), QStringLiteral("Должность 2"));
    EXPECT_EQ(m->PublishedText(QStringLiteral("PodpisiName2")), QString());
    EXPECT_EQ(m->PublishedText(QStringLiteral("PodpisiDolg2")), QString());
    EXPECT_EQ(m->PublishedText(QStringLiteral("PodpisiPlaceMP")), QString());

    // Without heads the first row names the lines' persons, in the language.
    Act.PodryadComp->RUK.clear();
    Act.ZakazComp->RUK.clear();
    Proj.LangPrn = 1;
    // An even count fills both halves: four lines again make two rows. A new model follows,
    // because the language changed as well.
    PrintedLines(4);
    auto ua = Model();
    EXPECT_EQ(ua->GetPodpisiCount(), 2);
    ua->SetPodpisiRecNo(0);
    EXPECT_EQ(ua->PublishedText(QStringLiteral("PodpisiName")), QStringLiteral("Ім'я 0"));
    EXPECT_EQ(ua->PublishedText(QStringLiteral("PodpisiName2")), QStringLiteral("Ім'я 1"));
    EXPECT_EQ(ua->PublishedText(QStringLiteral("PodpisiDolg2")), QStringLiteral("Посада 1"));
    PrintedLines(0);
    EXPECT_EQ(Model()->GetPodpisiCount(), 0);
}

TEST_F(ClassPrintAct, SingleTaxRowsByTheTaxVariant)
{
    struct Case {
        const char *variant;
        int type;
        const char *isPrintEn;
        const char *enStrRu;
        const char *enStrUa;
    } cases[] = {
        {"НДС 20%", 1, "", "Единый налог:", "Єдиний податок:"},
        {"Единый налог 3%", 4, "*", "Единый налог:", "Єдиний податок:"},
        {"Единый налог 3% с ВС", 8, "*", "Единый налог с ВС:", "Єдиний податок з ВЗ:"},
        {"Единый налог 5% с ВС", 9, "*", "Единый налог с ВС:", "Єдиний податок з ВЗ:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant);
        // The variant changes the act and the project, and the recalculation below then brings the
        // execution's single tax into line with it.
        UseVariant(QString::fromUtf8(c.variant));
        ASSERT_EQ(Proj.Nalogs->GetActiveTypeNalog(), c.type);
        Act.Executions->RecalcVip();
        Proj.LangPrn = 0;
        auto m = Model();
        EXPECT_EQ(m->PublishedText(QStringLiteral("IsPrintEn")), QString::fromUtf8(c.isPrintEn));
        // The caption is filled in even under VAT, where IsPrintEn is empty; that mark, not the
        // caption, tells the variants apart.
        EXPECT_EQ(m->PublishedText(QStringLiteral("SumENStr")), QString::fromUtf8(c.enStrRu));
        Proj.LangPrn = 1;
        EXPECT_EQ(Model()->PublishedText(QStringLiteral("SumENStr")), QString::fromUtf8(c.enStrUa));
        // Type 1 is VAT, so there is no single-tax amount to compare.
        if (c.type != 1) {
            // The single tax of this stage, rounded and printed as a sum.
            EXPECT_EQ(m->PublishedText(QStringLiteral("SumCurEtapEN")),
                      FormatFloat(m->GetfmtPrnZero(), RoundF(2, Exec->SumCurEtapEN)));
            // The comparison above takes its expected value from the same field, so it would also
            // hold for zero; this makes sure a tax was really calculated.
            EXPECT_GT(Exec->SumCurEtapEN, 0);
        }
    }
}

TEST_F(ClassPrintAct, TitlesOfTheAct)
{
    // A reference into the project's own options, so the change to opt near the end reaches a
    // model that already exists.
    TPrintDoc &opt = *Proj.PrintOpt->Item(ActDocumentType);
    // After the first argument the titles come in pairs, Russian then Ukrainian.
    opt.SetTitle(QStringLiteral("0"), QStringLiteral("АКТ"), QStringLiteral("АКТ"), QStringLiteral("к договору"),
                 QStringLiteral("до договору"), QStringLiteral("Заказчик"), QStringLiteral("Замовник"),
                 QStringLiteral("Подрядчик"), QStringLiteral("Виконавець"));
    auto m = Model();
    EXPECT_EQ(m->GetNameSmeta(), QStringLiteral("АКТ № 3"));
    EXPECT_EQ(m->GetNameProjectWork(), QStringLiteral("к договору №Д-17 от 05 февраля 2024 г."));
    // The guillemets are added by the model; the stored title has none.
    EXPECT_EQ(m->PublishedText(QStringLiteral("ZakazchikTitle")), QStringLiteral("«Заказчик»"));
    EXPECT_EQ(m->PublishedText(QStringLiteral("PodrydTitle")), QStringLiteral("«Подрядчик»"));
    // The short form name does not follow the title set above: it stays "Акт" although the title
    // is in capitals.
    EXPECT_EQ(m->GetFormaShort(), QStringLiteral("Акт"));
    EXPECT_EQ(m->PublishedText(QStringLiteral("ANum")), QStringLiteral("3"));
    EXPECT_EQ(m->PublishedText(QStringLiteral("AllNDSStr")), QStringLiteral("Всего:"));
    Exec->ExecNum.clear();
    // The number is read at the call, so the existing model sees it cleared. The number sign goes
    // with it, but the space after the title stays.
    EXPECT_EQ(m->GetNameSmeta(), QStringLiteral("АКТ "));
    Proj.LangPrn = 1;
    Proj.set_TypeSmeta(5);
    auto ua = Model();
    EXPECT_EQ(ua->GetNameProjectWork(), QStringLiteral("до договору №Д-17 від 05 лютого 2024 р."));
    EXPECT_EQ(ua->PublishedText(QStringLiteral("AllNDSStr")), QStringLiteral("Всього з ПДВ:"));
    // With the contract-price option on, the contract reference disappears entirely, even though
    // the act still has a number and a date for it.
    opt.IsDogovorPrice = true;
    EXPECT_EQ(ua->GetNameProjectWork(), QString());
}

} // namespace
