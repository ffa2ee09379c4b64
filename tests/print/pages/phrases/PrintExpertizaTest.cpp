// The phrases of the expertise calculation: which provider an estimate
// gets, the composed texts by the estimate's values and the project's
// method, and the languages.
#include "TestSupport.h"
#include "UClassPrint.h"
#include "UClassPrintExpertiza.h"
#include "UClassSmeta.h"
#include "UClassSmetaExpertiza.h"
#include "UClassSmetaSMR.h"

#include <gtest/gtest.h>

namespace {

// Checks the phrases printed for the expertise calculation against expected Russian and Ukrainian
// texts. Each test changes the shared project and estimate, asks Provider() for an object built by
// CreateClassPrintExpertiza, and compares what its methods return. The estimate supplies numbers
// and names, the project the print language and calculation method, and the regional settings the
// decimal separator. A provider is created again after a change of language or option. Values left
// by one step stay in force for the later steps of the same test.
class PrintExpertiza : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.Num = QStringLiteral("5-1");
        Smeta.NameStrojka = QStringLiteral("Школа на 600 мест");
        Smeta.NameZakaz = QStringLiteral("14/25");
        Smeta.WDate = QStringLiteral("01.09.2025");
        Smeta.NamePodryad = QStringLiteral("Экспертная организация");
    }
    // EXPECT_NE only records a failure, because ASSERT_NE cannot be used in a function that
    // returns a value. A null provider therefore still reaches the caller, and a test that would
    // dereference it needs its own check.
    std::unique_ptr<TClassPrintExpertiza> Provider(const QString &delimiter = QStringLiteral("#"))
    {
        auto p = CreateClassPrintExpertiza(&Proj, &Smeta, delimiter);
        EXPECT_NE(p, nullptr);
        return p;
    }

    // Members are built in this order and destroyed in reverse: the comma and space are in force
    // before the documents exist, and the project outlives the estimate that was given its
    // address.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
    TSmetaDocumentExpertiza Smeta{&Proj};
};


TEST_F(PrintExpertiza, TheContractPriceOptionChoosesTheProvider)
{
    struct Case {
        bool dogovor;
        const char *name;
        const char *total;
    } cases[] = {
        {false, "Расчет стоимости государственной экспертизы № 5-1", "Всего по смете: "},
        {true, "Договорная цена № 5-1 ", "Всего по договорной цене: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dogovor);
        // The flag of item 8 must be set before the provider is created, since it decides which
        // class is created.
        Smeta.PrintOpt->Item(8)->IsDogovorPrice = c.dogovor;
        const auto p = Provider();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(dynamic_cast<TClassDogPriceExpertiza *>(p.get()) != nullptr, c.dogovor);
        EXPECT_EQ(p->NameSmeta(), QString::fromUtf8(c.name));
        EXPECT_EQ(p->AllSmetaStr(), QString::fromUtf8(c.total));
        EXPECT_EQ(p->Lang, 0);
        EXPECT_EQ(p->Delimiter, QStringLiteral("#"));
    }
    // the contract price of another printed document does not count
    Smeta.PrintOpt->Item(8)->IsDogovorPrice = false;
    Smeta.PrintOpt->Item(3)->IsDogovorPrice = true;
    EXPECT_EQ(dynamic_cast<TClassDogPriceExpertiza *>(Provider().get()), nullptr);

    Proj.LangPrn = 1;
    Smeta.PrintOpt->Item(8)->IsDogovorPrice = true;
    const auto ua = Provider();
    EXPECT_EQ(ua->NameSmeta(), QStringLiteral("Договірна ціна № 5-1 "));
    EXPECT_EQ(ua->AllSmetaStr(), QStringLiteral("Разом за договірною ціною: "));
}

TEST_F(PrintExpertiza, NoProviderForAnotherEstimateOrWithoutAProject)
{
    TSmetaDocumentSMR other(&Proj);
    EXPECT_EQ(CreateClassPrintExpertiza(&Proj, &other, QStringLiteral("#")), nullptr);
    EXPECT_EQ(CreateClassPrintExpertiza(&Proj, nullptr, QStringLiteral("#")), nullptr);
    EXPECT_EQ(CreateClassPrintExpertiza(nullptr, &Smeta, QStringLiteral("#")), nullptr);
}

TEST_F(PrintExpertiza, TheMinistryLetterCoefficient)
{
    // A coefficient of 1 gives two empty texts. With 0.8 the delimiter stands between the letter's
    // name and its number, so the caller decides whether that is # or a line break.
    struct Case {
        double koef;
        const char *delimiter;
        const char *text;
        const char *value;
    } cases[] = {
        {1, "#", "", ""},
        {0.8, "#", "Коэффициент стоимости согласно письма Минрегиона#№ 7/15-6306 от 19.04.2013 = 0,80", " * 0,80"},
        {0.8, "\n", "Коэффициент стоимости согласно письма Минрегиона\n№ 7/15-6306 от 19.04.2013 = 0,80", " * 0,80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Smeta.Koeff08 = c.koef;
        const auto p = Provider(QString::fromLatin1(c.delimiter));
        EXPECT_EQ(p->Koef08Str(), QString::fromUtf8(c.text));
        EXPECT_EQ(p->Koef08ValueStr(), QString::fromUtf8(c.value));
    }
    // the system's decimal separator
    ScopedRegionalSettings dot(QChar('.'), QChar(' '));
    // The inner settings replace the comma for the rest of this test, so the same 0.8 now prints
    // with a point.
    Smeta.Koeff08 = 0.8;
    EXPECT_EQ(Provider()->Koef08ValueStr(), QStringLiteral(" * 0.80"));
}

TEST_F(PrintExpertiza, TheNormativeBasisByTheProjectsMethod)
{
    const QString dbn = QStringLiteral("На основании ДБН Д.1.1-7-2000 \"Правила определения стоимости");
    const QString dstu = QStringLiteral("На основании ДСТУ Б Д.1.1-7:2013 \"Правила определения стоимости");
    // method 0, table 3: an amendment
    Proj.FTypeSmeta = 0;
    Smeta.FNumberTable = 3;
    // The ending expected below is built from the estimate's own amendment number and date, so a
    // zero number would let the test compare a text about no amendment at all.
    ASSERT_NE(Smeta.getZminaNumber(), 0);
    QString text = Provider()->DBNStr();
    EXPECT_TRUE(text.startsWith(dbn)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("№ 283) и c учетом Изменения № %1 от %2, которые определяют порядок "
                                             "расчета стоимости экспертизы ")
                                  .arg(Smeta.getZminaNumber())
                                  .arg(Smeta.getZminaDate())))
        << text.toStdString();
    // the "c" after "и" is a Latin letter
    const qsizetype at = text.indexOf(QStringLiteral(") и ")) + 4;
    // The 4 added above skips the bracket, the space, the letter and the second space. If the
    // fragment were not found, indexOf would give -1 and position 3 would hold a Cyrillic letter,
    // so the check would still fail.
    EXPECT_EQ(text.at(at), QLatin1Char('c'));
    // method 0, table 6: the ministry letter
    Smeta.FNumberTable = 6;
    text = Provider()->DBNStr();
    EXPECT_TRUE(text.startsWith(dbn));
    EXPECT_TRUE(text.endsWith(QStringLiteral("№ 283) и c учетом письма Минрегиона №7/15-6306 от 19.04.2013")));
    for (int method : {1, 2, 3}) {
        Proj.FTypeSmeta = method;
        text = Provider()->DBNStr();
        EXPECT_TRUE(text.startsWith(dstu)) << method;
        EXPECT_TRUE(text.endsWith(QStringLiteral("от 08 августа 2013 г. №374) "))) << method;
    }
    for (int method : {4, 5}) {
        Proj.FTypeSmeta = method;
        EXPECT_EQ(Provider()->DBNStr(), QString()) << method;
    }
    Proj.FTypeSmeta = 0;
    Proj.LangPrn = 1;
    // Table 6 remains from the step above, which is why the Ukrainian text ends with the ministry
    // letter. Its leading and trailing spaces are part of the expected phrase.
    text = Provider()->DBNStr();
    EXPECT_TRUE(text.startsWith(QStringLiteral(" На підставі ДБН Д.1.1-7-2000"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("та з урахуванням листа Мінрегиону №7/15-6306 от 19.04.2013 ")));
}

TEST_F(PrintExpertiza, TheStageOfTheExpertisedDesign)
{
    const char *ru[] = {"ТЭО и эскизный проект ", "Рабочий проект ", "Повторная экспертиза", "Проект", ""};
    const char *ua[] = {"ТЕО і ескізний проект ", "Робочий проект ", "Повторна експертиза", "Проєкт", ""};
    // The stage is the index into both lists; 4 lies past the last named stage and must give an
    // empty text.
    for (int type = 0; type <= 4; ++type) {
        Smeta.TypeCalc = uint8_t(type);
        Proj.LangPrn = 0;
        EXPECT_EQ(Provider()->TypeCalcStr(), QString::fromUtf8(ru[type])) << type;
        Proj.LangPrn = 1;
        EXPECT_EQ(Provider()->TypeCalcStr(), QString::fromUtf8(ua[type])) << type;
    }
}

TEST_F(PrintExpertiza, EstimateTextsAndAnUnknownLanguage)
{
    // The coefficient is set for the last check of the test, where its value must still print
    // although the phrase around it is empty.
    Smeta.Koeff08 = 0.8;
    auto p = Provider();
    EXPECT_EQ(p->DogNum(), QStringLiteral("№ 14/25"));
    EXPECT_EQ(p->DogDate(), QStringLiteral("01.09.2025"));
    EXPECT_EQ(p->NamePodryad(), QStringLiteral("Экспертная организация"));
    EXPECT_EQ(p->ProjectName(), QStringLiteral("Школа на 600 мест"));
    EXPECT_EQ(p->RaschetFormula(), QStringLiteral("(((Е1+(CC-П1)*(Е2-Е1)/(П2-П1))^3)*П1) * КС"));
    // "CC" of the Russian formula is Latin
    EXPECT_TRUE(p->RaschetFormula().contains(QLatin1String("CC")));
    EXPECT_TRUE(p->SmetaSostavStr().startsWith(QStringLiteral(" Составлен расчет стоимости проведения экспертизы ")));
    EXPECT_TRUE(p->SmetaSostavStr().endsWith(Smeta.getExpertizaTypeName(Smeta.RaschetExpertiza().NumberTable)));
    Smeta.NameStrojka.clear();
    Smeta.Name = QStringLiteral("Объект без названия стройки");
    // The provider made before the change is used again, so the name is read from the estimate at
    // the call, with Name as the fallback for an empty NameStrojka.
    EXPECT_EQ(p->ProjectName(), QStringLiteral("Объект без названия стройки"));

    Proj.LangPrn = 1;
    p = Provider();
    EXPECT_EQ(p->KoefStadiiStr(), QStringLiteral("Коефіцієнт стадії проектування:"));
    EXPECT_EQ(p->RaschetFormula(), QStringLiteral("(((Е1+(КВ-П1)*(Е2-Е1)/(П2-П1))^3)*П1) * КС"));

    // any other language: every phrase empty, the estimate's own texts stay
    Proj.LangPrn = 2;
    p = Provider();
    for (const QString &phrase :
         {p->NameSmeta(), p->AllSmetaStr(), p->BoundaryExpertizaStr(), p->BoundarySMRStr(), p->CostOborydStr(),
          p->CostSmetaStr(), p->CostSMRStr(), p->CostSMRTotalStr(), p->DogStr(), p->ExpertizaWorkStr(), p->FromStr(),
          p->IspStr(), p->KoefStadiiStr(), p->KoefStr(), p->PrimStr(), p->RaschetFormula(), p->SmetaRashetStr(),
          p->SmetaSostavStr(), p->TypeCalcStr(), p->Koef08Str(), p->DBNStr()})
        EXPECT_EQ(phrase, QString()) << phrase.toStdString();
    EXPECT_EQ(p->DogNum(), QStringLiteral("№ 14/25"));
    EXPECT_EQ(p->Koef08ValueStr(), QStringLiteral(" * 0,80"));
}

} // namespace
