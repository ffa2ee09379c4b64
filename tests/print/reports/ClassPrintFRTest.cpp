// The report data provider: number masks, the estimate's cipher, totals in
// figures and in words, zero print, and what a template sees of the
// published names and the script variables.

#include "ReportTestSupport.h"
#include "SmetaTestSupport.h"
#include "UClassPrint.h"
#include "UClassPrintFR.h"
#include "UClassDopzatrati.h"
#include "UClassSmeta.h"

#include <gtest/gtest.h>

namespace {

// A project of the method, decimals and language with one estimate of the
// kind whose print options are those of `kind`.
struct TPrintFixture {
    explicit TPrintFixture(int kind = 1, int digits = 2, int lang = 1, int method = 1)
    {
        project.FDigCount = uint8_t(digits);
        project.LangPrn = lang;
        project.set_TypeSmeta(method);
        project.ProjNum = 7;
        project.Num = QStringLiteral("7/1");
        project.ZakazNum = QStringLiteral("З-15");
        // The project takes ownership; the fixture keeps a plain pointer for setting the
        // estimate's fields.
        smeta = static_cast<TStubSmeta *>(project.Add(std::make_unique<TStubSmeta>(&project, 0)));
        smeta->PrintKind = kind;
        smeta->Num = QStringLiteral("3");
    }
    // These are the estimate's own options. The project has a separate set in its PrintOpt, which
    // a test must fill itself when it matters.
    TPrintDoc &Options(int kind = 1) { return *smeta->PrintOpt->Item(kind); }

    ScopedRegionalSettings regional{QChar(','), QChar(' ')};
    TCollSmetaDocument project;
    TStubSmeta *smeta = nullptr;
};

} // namespace

TEST(ClassPrintFR, MasksFollowTheDecimalsTheThousandsAndTheLine)
{
    // A mask has three parts: positive, negative and zero. A single blank as the third part hides
    // zero amounts, a 0 prints them. Printing in thousands multiplies by 0.001 and adds three
    // decimals, so 2 become 5 and no kopecks are lost; the percentage mask goes from 3 to 6.
    const struct {
        int digits;
        uint8_t roundDig;
        const char *prn, *zero, *proc;
        double thous;
    } cases[] = {
        {2, 0, "#,##0.00;-#,##0.00; ", "#,##0.00;-#,##0.00;0", "#,##0.000;-#,##0.000; ", 1},
        {2, 1, "#,##0.00000;-#,##0.00000; ", "#,##0.00000;-#,##0.00000;0", "#,##0.000000;-#,##0.000000; ", 0.001},
        {0, 0, "#,##0;-#,##0; ", "#,##0;-#,##0;0", "#,##0.000;-#,##0.000; ", 1},
    };
    for (const auto &c : cases) {
        TPrintFixture f(1, c.digits);
        f.Options().RoundDig = c.roundDig;
        TClassPrintFR m(&f.project, f.smeta, 1);
        EXPECT_EQ(m.GetfmtPrn(), c.prn) << c.digits << "/" << int(c.roundDig);
        EXPECT_EQ(m.GetfmtPrnZero(), c.zero);
        EXPECT_EQ(m.GetfmtPrnProc(), c.proc);
        EXPECT_DOUBLE_EQ(m.GetThousMult(), c.thous);
    }

    TPrintFixture f(1, 2);
    TClassPrintFR m(&f.project, f.smeta, 1);
    TDopZatrati line;
    line.FDigCount = 255;
    EXPECT_EQ(m.GetfmtPrnDZ(line, true), "#,##0.00;-#,##0.00;0") << "255 follows the project";
    line.FDigCount = 1;
    // The second argument chooses between fixed and optional decimals: true writes zeros into the
    // mask, false writes "#", which drops a trailing zero.
    EXPECT_EQ(m.GetfmtPrnDZ(line, false), "#,##0.#;-#,##0.#;0");
    // The options are read at the time of the call, so the existing model follows the change: 1
    // decimal of the line plus 3 for thousands gives 4.
    f.Options().RoundDig = 1;
    EXPECT_EQ(m.GetfmtPrnDZ(line, true), "#,##0.0000;-#,##0.0000;0");
    // Without a project 255 means no decimals.
    TClassPrintFR bare(nullptr, nullptr, 1);
    line.FDigCount = 255;
    EXPECT_EQ(bare.GetfmtPrnDZ(line, true), "#,##0;-#,##0;0");
}

TEST(ClassPrintFR, TheCipherJoinsProjectKindAndEstimate)
{
    // The language changes the mark between ЛК and ЛС, and PrintTitle 1 puts the order number З-15
    // in place of the project number 7. Without an estimate the project's own Num, 7/1, closes the
    // cipher. Kind 13 loses the project part and the mark, and "_3" remains.
    const struct {
        int lang;
        int printTitle;
        int kind;
        bool withSmeta;
        const char *shifr;
    } cases[] = {
        {1, 0, 1, true, "7_ЛК 2-П_3"},
        {0, 0, 1, true, "7_ЛС 2-П_3"},
        {1, 1, 1, true, "З-15_ЛК 2-П_3"},
        {1, 0, 0, false, "7_ЗКР_7/1"},
        {1, 0, 13, true, "_3"}, // a kind without print options
    };
    for (const auto &c : cases) {
        // Kind 13 has no entry in the options, so the fixture is built with kind 1 and only the
        // model receives 13. The same limit guards the two assignments below.
        TPrintFixture f(c.kind < 13 ? c.kind : 1, 2, c.lang);
        if (c.kind < 13) {
            f.Options(c.kind).PrintTitle = c.printTitle;
            // Set in the project's options as well as the estimate's, because one case passes no
            // estimate and then only the project can supply the setting.
            f.project.PrintOpt->Item(c.kind)->PrintTitle = c.printTitle;
        }
        TClassPrintFR m(&f.project, c.withSmeta ? f.smeta : nullptr, c.kind);
        EXPECT_EQ(m.GetVarSmetaShifr(), QString::fromUtf8(c.shifr));
        EXPECT_EQ(m.PublishedText(QStringLiteral("varsmetashifr")), QString::fromUtf8(c.shifr))
            << "names ignore case";
        // This model uses the cipher as its short form name; the road audit model, by contrast,
        // gives a fixed word there.
        EXPECT_EQ(m.GetFormaShort(), m.GetVarSmetaShifr());
        EXPECT_EQ(m.GetRepFileNumber(), c.kind);
    }
}

TEST(ClassPrintFR, TotalInFiguresAndWordsAndBlankInAZeroPrint)
{
    TPrintFixture f(1, 2, 1);
    // The two totals differ on purpose: the amount in words must come from the 1234.5 of the
    // project, and ItogoSum from the 1000 of the estimate.
    f.project.FSummaAll = 1234.5;
    f.smeta->FSummaBezNds = 1000;
    TClassPrintFR m(&f.project, f.smeta, 1);
    // A no-break space stands between the figure and the currency, while the thousands are
    // separated by an ordinary blank. The two look alike in a failure message.
    const QString words = QStringLiteral("1 234,50") + QChar(0xA0) +
                          QStringLiteral("грн. (одна тисяча двісті тридцять чотири гривні 50 копійок)");
    EXPECT_EQ(m.GetSummAllName2(), words);
    EXPECT_EQ(m.GetSummAllName1(), "Всього за кошторисом") << "a ДСТУ project";
    EXPECT_EQ(m.PublishedText(QStringLiteral("SummAllName")), "Всього за кошторисом  " + words);
    EXPECT_EQ(m.GetItogoSum(), "1 000,00");

    m.SetPrintSmetZeroInt(1);
    EXPECT_EQ(m.GetSummAllName2(), "");
    EXPECT_EQ(m.GetSummAllName(), "Всього за кошторисом  ");
    EXPECT_EQ(m.GetItogoSum(), "");
    EXPECT_EQ(m.GetItogoStr(), "Разом за кошторисом") << "captions stay in a zero print";
}

// The estimate's totals as the template reads them, with the "in
// thousands" setting off and on: the amount and its mask follow it
// together, and so do the captions of the money column.
TEST(ClassPrintFR, TotalsFollowTheThousandsSetting)
{
    // 1 234 567,89 * 0,001 = 1 234,56789, which needs the 5-decimal mask. If only the amount
    // followed the setting, it would print as 1 234,57; if only the mask did, as 1 234 567,89000.
    const struct {
        uint8_t roundDig;
        const char *itogo, *itogoSmeta, *cost, *money;
    } cases[] = {
        {0, "1 234 567,89", "1 234 567,89", "Вартість, грн", ""},
        {1, "1 234,56789", "1 234,56789", "Вартість, тис.грн", "тис."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.roundDig));
        TPrintFixture f(1, 2, 1);
        f.smeta->FSummaBezNds = 1234567.89;
        f.smeta->FSumZP = 1234567.89;
        f.Options().RoundDig = c.roundDig;
        TClassPrintFR m(&f.project, f.smeta, 1);
        EXPECT_EQ(m.PublishedText(QStringLiteral("ItogoSum")), QString::fromUtf8(c.itogo));
        EXPECT_EQ(m.PublishedText(QStringLiteral("ItogoSmetaSum")), QString::fromUtf8(c.itogoSmeta));
        EXPECT_EQ(m.PublishedText(QStringLiteral("THeadCostStr")), QString::fromUtf8(c.cost));
        EXPECT_EQ(m.PublishedText(QStringLiteral("HeaderMoney")), QString::fromUtf8(c.money));
    }
}

TEST(ClassPrintFR, CaptionsFollowLanguageMethodAndContractPrice)
{
    // Under method 1 the captions follow the language. Under method 0 the number column stays "№
    // п/п" even in Ukrainian, and the total caption ends in a colon. The contract price replaces
    // the wording about the estimate in both total captions.
    const struct {
        int lang;
        int method;
        bool dogovor;
        const char *npp, *summ1, *itogo;
    } cases[] = {
        {0, 1, false, "№ п/п", "Всего по смете", "Итого по смете"},
        {1, 1, false, "Ч.ч.", "Всього за кошторисом", "Разом за кошторисом"},
        {1, 0, false, "№ п/п", "Всього по кошторису: ", "Разом за кошторисом"},
        {0, 0, true, "№ п/п", "Всего по договорной цене: ", "Итого по договорной цене"},
    };
    for (const auto &c : cases) {
        TPrintFixture f(1, 2, c.lang, c.method);
        f.Options().IsDogovorPrice = c.dogovor;
        TClassPrintFR m(&f.project, f.smeta, 1);
        EXPECT_EQ(m.GetTHeadNppStr(), QString::fromUtf8(c.npp));
        EXPECT_EQ(m.GetSummAllName1(), QString::fromUtf8(c.summ1));
        EXPECT_EQ(m.GetItogoStr(), QString::fromUtf8(c.itogo));
        // Comparing the result of startsWith with the flag checks both directions: the contract
        // price title has to appear when the option is on and be absent when it is off.
        EXPECT_EQ(m.GetNameSmeta().startsWith(GetLangString(c.lang, QStringLiteral("Договорная цена № 3"),
                                                            QStringLiteral("Договірна ціна № 3"))),
                  c.dogovor);
    }
}

TEST(ClassPrintFR, ScriptVariablesCarryTheFlagsWhileTheNamesGiveNoText)
{
    TPrintFixture f(1);
    TPrintDoc &o = f.Options();
    o.IsPrintMPZakazchik = true;
    o.IsPrintVidRabotSmeta = true;
    o.PrintNumbOfRasc = true;
    o.IsPrintNomZakazaStr = true;
    o.IsSolidPodp = false;
    o.PrintNumbOfMeaningfulLine = false;
    o.IsPrintMPProektir = false;
    o.IsPrintPrilogKStr = false;
    TClassPrintFR m(&f.project, f.smeta, 1);
    TReport report;
    // Copies the flags into the report as script variables, so it has to run before the report is
    // asked for them.
    m.BeforePrint(report);
    const struct {
        const char *name;
        // Some variables are named differently from the options set above, such as IsPrintZakazStr
        // beside IsPrintNomZakazaStr. The Rasc and Razdel flags are not set in this test, so their
        // expected false relies on the defaults.
        bool value;
    } vars[] = {
        {"IsPrintVidRabotSmeta", true},  {"IsPrintVidRabotRasc", false},      {"IsPrintVidRabotRazdel", false},
        {"IsPrintProjPartSmeta", false}, {"IsPrintProjPartRasc", false},      {"IsPrintProjPartRazdel", false},
        {"IsPrintMPZakazchik", true},    {"IsSolidPodp", false},              {"PrintNumbOfRasc", true},
        {"PrintNumbOfMeaningfulLine", false}, {"IsDogovorPrice", false},      {"IsPrintMPProektir", false},
        {"IsPrintPrilogStr", false},     {"IsPrintZakazStr", true},
    };
    for (const auto &v : vars) {
        // Checked first, so that a variable that was not set cannot pass for one that is false.
        ASSERT_TRUE(report.HasVariable(QString::fromLatin1(v.name))) << v.name;
        EXPECT_EQ(report.Variable(QString::fromLatin1(v.name)).toBool(), v.value) << v.name;
    }
    EXPECT_EQ(m.PublishedText(QStringLiteral("IsPrintMPZakazchik")), "") << "a Boolean gives no text";
    // The same name does carry the flag when it is read as a value; only its text form is empty.
    EXPECT_TRUE(m.PublishedValue(QStringLiteral("IsPrintMPZakazchik")).toBool());
    EXPECT_EQ(m.PublishedText(QStringLiteral("MPZakazchik")), "М.П. замовника");
    EXPECT_EQ(m.PublishedText(QStringLiteral("RaschCount")), "") << "an integer gives no text";
    EXPECT_EQ(m.PublishedText(QStringLiteral("NoSuchName")), "");
    EXPECT_EQ(m.GetValue(QStringLiteral("NoSuchName")).toString(), "");

    // Kind 13 has no print options: no variable is set.
    TClassPrintFR none(&f.project, f.smeta, 13);
    EXPECT_EQ(none.PrintOpt(), nullptr);
    TReport empty;
    none.BeforePrint(empty);
    EXPECT_FALSE(empty.HasVariable(QStringLiteral("IsPrintMPZakazchik")));
    EXPECT_TRUE(none.GetIsSolidPodp()) << "solid signatures without print options";
}

TEST(ClassPrintFR, TitlesTakeTheProgramInTheLanguageAndTheProjectsTexts)
{
    TPrintFixture f(1, 2, 1);
    // The "#" in stored texts marks a line break, and the getters treat it differently: the
    // contractor's name drops it, the title turns it into a line feed, and the estimate's name
    // returns it untouched.
    f.project.NamePodryad = QStringLiteral("ТОВ #Проект#");
    f.project.NameStrojka = QStringLiteral("Школа");
    f.smeta->NameStrojka = QStringLiteral("Корпус#А");
    // With this option the title puts the project's name before the estimate's, joined by a full
    // stop and a blank.
    f.Options().IsObjNameTitle = true;
    TClassPrintFR m(&f.project, f.smeta, 1);
    EXPECT_EQ(m.GetProgName(), "\"Ольвента - Борвіна\" версія 5.8.5");
    EXPECT_EQ(m.GetNamePodryad(), "ТОВ Проект");
    EXPECT_EQ(m.GetProjectNameTitle(), "Школа. Корпус\nА");
    EXPECT_EQ(m.GetZakazNum(), "Замовлення № З-15");
    EXPECT_EQ(m.GetSmetaName(), "Корпус#А");
    // A number made of blanks counts as missing, and underscores are printed in its place for
    // filling in by hand.
    f.project.ZakazNum = QStringLiteral("  ");
    EXPECT_EQ(m.GetZakazNum(), "Замовлення № _______");
    // In this input the leading "\n#" disappears, the "\r\n#" between the letters shrinks to one
    // carriage return, and the closing "#" becomes another. DoTrimVK below then shows the trailing
    // returns being cut.
    EXPECT_EQ(TClassPrintFR::DoVKPS(QStringLiteral("\n#a\r\n#b#")), "a\rb\r");
    EXPECT_EQ(TClassPrintFR::DoTrimVK(QStringLiteral("a\r\r")), "a");
}
