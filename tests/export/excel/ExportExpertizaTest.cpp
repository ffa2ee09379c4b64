// The expertise calculation in the workbook: the phrases of the printed
// form, read back with xlrd.
#include "ExportFixtures.h"

#include "ConvExcelSheet.h"
#include "UClassDopzatrati.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassPrintExpertiza.h"
#include "UClassSmeta.h"
#include "UClassSmetaExpertiza.h"

namespace {

// Exports an expertise estimate with fixed sums and compares the cells with the phrases that the
// print class gives for the same data. SetUp fills the estimate and project, a test then adjusts
// options, costs or coefficients, and Export builds the workbook, the phrases and the saved sheet
// from that state. Changes must therefore come before Export, and Phrases may be used only after
// it. The tests rely on exact row numbers, which move with the printed costs and signatures.
class ExportExpertiza : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.Num = QStringLiteral("5-1");
        Smeta.NameStrojka = QStringLiteral("Школа#на 600#мест");
        Smeta.NameZakaz = QStringLiteral("14/25");
        Smeta.NamePodryad = QStringLiteral("Экспертная организация");
        Smeta.Prim = QStringLiteral("Стоимость определена без учета НДС");
        Smeta.SMR = 26178123;
        Smeta.FSummaBezKoeff = 41250.75;
        // The value is printed with two decimals in the coefficient's text: 1 gives "1,00" here,
        // and a test that sets 1.2 expects "1,20".
        Smeta.Val = 1;
        // Starting without costs fixes the base layout, with the total in row 15; each cost that
        // is printed pushes it down by one.
        Smeta.Rasch->Clear();
        TRaschetExpertiza &calc = Smeta.RaschetExpertiza();
        calc.BoundaryStr = QStringLiteral("25 000");
        calc.ValueStr = QStringLiteral("41,25");
        calc.RaschetK.clear();
        // Two digits give the amounts their form: 49500.9 is expected as "49 500,90".
        Proj.FDigCount = 2;
        Proj.FSummaAll = 49500.9;
        Proj.DopZat->Clear();
        TCollPodpis &signs = *Opt().Podpis;
        // Just the first signatory stays on, so the signature takes one row. The list must hold at
        // least one entry, as item 0 is filled right after the loop.
        for (int i = 0; i < signs.Count(); ++i)
            signs.Item(i)->IsPrint = i == 0;
        signs.Item(0)->Dolg[0] = QStringLiteral("Главный эксперт");
        signs.Item(0)->Name[0] = QStringLiteral("Иванов И. И.");
        Opt().IsPrintMPZakazchik = false;
    }
    // Index 8 is the same number that Export passes as the document type, so changes made through
    // this reference reach the exported form.
    TPrintDoc &Opt() { return *Smeta.PrintOpt->Item(8); }
    // Each call replaces Workbook and Phrases. A sheet returned earlier stays usable, because its
    // cells were already read into its own members.
    std::unique_ptr<TSavedSheet> Export()
    {
        TConvExcelContext ctx;
        ctx.Proj = &Proj;
        ctx.SmDoc = &Smeta;
        ctx.SmetaDocType = 8;
        Workbook = SmetaExpertizaWorkbook(ctx);
        // The line break is passed in so that phrases of several lines compare equal to the cell
        // text, which uses the same character.
        Phrases = CreateClassPrintExpertiza(&Proj, &Smeta, QStringLiteral("\n"));
        return std::make_unique<TSavedSheet>(*Workbook);
    }
    // Both language slots get the same name, so the expected text does not depend on the print
    // language. An empty variable name makes a plain text line, which is kept even at zero.
    void AddCost(const QString &name, const QString &var, double value)
    {
        auto dz = std::make_unique<TDopZatrati>();
        dz->Name[0] = name;
        dz->Name[1] = name;
        dz->SetNameVar(var);
        dz->Value = value;
        Smeta.Rasch->Add(std::move(dz));
    }

    ScopedLanguage Russian{QStringLiteral("ru")};
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    // The project is declared before the estimate that takes its address, so it is built first and
    // destroyed last. The language and separator guards above outlive both.
    TCollSmetaDocument Proj;
    TSmetaDocumentExpertiza Smeta{&Proj};
    std::unique_ptr<TvteXLSWorkbook> Workbook;
    std::unique_ptr<TClassPrintExpertiza> Phrases;
};


// Without additional costs: the total in row 15, the notes in 16 and 17,
// the signature from 19, the seal and date lines two and four rows below it.
TEST_F(ExportExpertiza, RowsWithoutAdditionalCosts)
{
    const auto s = Export();
    EXPECT_EQ(s->Text(1, 0), Phrases->NameSmeta());
    EXPECT_EQ(s->Text(2, 0), Phrases->DogStr() + QChar(' ') + Phrases->DogNum() + QChar(' ') + Phrases->FromStr() +
                                 QChar(' ') + Phrases->DogDate());
    EXPECT_EQ(s->Text(4, 0), QStringLiteral("Школа\nна 600\nмест")) << "two # give three lines";
    // The end indexes are exclusive: this is row 4 alone, over columns 0 to 3.
    EXPECT_TRUE(s->Merged(4, 5, 0, 4));
    EXPECT_EQ(s->Font(4, 0)["name"], "Times New Roman") << "not bold without the option";
    EXPECT_EQ(s->Text(6, 0), Phrases->NamePodryad());
    EXPECT_EQ(s->Text(10, 3), QStringLiteral("Стоимость,грн"));
    EXPECT_EQ(s->Text(11, 3), QStringLiteral("4"));
    // Text turns a number into a string too, so "4" alone would not tell a numeric cell from text;
    // the type has to be checked separately.
    EXPECT_EQ((*s->Cell(11, 3))["type"], "number");
    EXPECT_EQ(s->Text(12, 0), QStringLiteral("1"));
    EXPECT_EQ(s->Text(12, 1), Phrases->CostSmetaStr());
    EXPECT_EQ(s->Text(12, 3), QStringLiteral("41 250,75"));
    EXPECT_EQ((*s->Cell(12, 3))["type"], "text") << "amounts are formatted text";
    EXPECT_EQ(s->Text(13, 0), QStringLiteral("2"));
    EXPECT_EQ(s->Text(13, 1), Phrases->KoefStr());
    EXPECT_EQ(s->Text(13, 2), Phrases->KoefStadiiStr() + QChar('\n') + Phrases->TypeCalcStr() +
                                  QStringLiteral(" = 1,00\n") + Phrases->Koef08Str());
    EXPECT_TRUE(s->Text(12, 2).endsWith(QChar('\n') + Phrases->BoundaryExpertizaStr() + QStringLiteral("41,25")))
        << "without a calculation of the coefficient the boundary line ends the text";
    EXPECT_TRUE(s->Text(15, 1).startsWith(Phrases->AllSmetaStr() + QStringLiteral("49 500,90 (сорок девять тысяч")))
        << s->Text(15, 1).toStdString();
    EXPECT_TRUE(s->Text(15, 1).endsWith(QChar(')')));
    EXPECT_EQ(s->Text(16, 1), Phrases->PrimStr());
    EXPECT_EQ(s->Text(17, 1), Smeta.Prim);
    // Joining the two cells checks in one step that both are empty in the row between the notes
    // and the signature.
    EXPECT_EQ(s->Text(18, 0) + s->Text(18, 1), QString());
    EXPECT_EQ(s->Text(19, 0), QStringLiteral("Главный эксперт"));
    EXPECT_EQ(s->Text(19, 2), QString(16, QChar('_')) + QString(25, QChar(' ')) + QStringLiteral("Иванов И. И."));
    EXPECT_EQ(s->Height(19), 18);
    EXPECT_EQ(s->Text(21, 0), QStringLiteral("М. П. "));
    EXPECT_TRUE(s->Text(23, 0).startsWith(QStringLiteral("\"______\"")));

    // No signature: the seal at Y + 6, the date at Y + 8.
    Opt().Podpis->Item(0)->IsPrint = false;
    const auto bare = Export();
    // Without the signature the seal moves up from row 21 to 20 and the date from 23 to 22, so
    // they stay two rows apart.
    EXPECT_EQ(bare->Text(20, 0), QStringLiteral("М. П. "));
    EXPECT_TRUE(bare->Text(22, 0).startsWith(QStringLiteral("\"______\"")));
}

// A calculation of the coefficient continues the explanation with its
// formula and the coefficient of the kind of project.
TEST_F(ExportExpertiza, TheCoefficientsCalculationFollowsTheBoundaries)
{
    Smeta.RaschetExpertiza().RaschetK = QStringLiteral("0,5 * 2");
    Smeta.Val = 1.2;
    const auto s = Export();
    const QString text = s->Text(12, 2);
    const QString tail = QChar('\n') + Phrases->BoundaryExpertizaStr() + QStringLiteral("41,25\n") +
                         Phrases->SmetaRashetStr() + QChar('\n') + Phrases->RaschetFormula() +
                         QStringLiteral("\n (0,5 * 2) * 1,20") + Phrases->Koef08ValueStr();
    EXPECT_TRUE(text.endsWith(tail)) << text.toStdString();
}

// The costs start in row 14. The zero cost with a variable takes no row, so the text line is in
// 14, the travel cost in 15 and the project's line in 16; these three rows move the total from 15
// to 18.
TEST_F(ExportExpertiza, AdditionalCostsAndTheContractPrice)
{
    AddCost(QStringLiteral("Непредвиденные"), QStringLiteral("NEPR"), 0);
    AddCost(QStringLiteral("Текст"), QString(), 0);
    AddCost(QStringLiteral("Командировочные"), QStringLiteral("KOM"), 1250.5);
    // This project line is expected under the contract price caption, not under its own name,
    // while its value of 49500.9 is printed as the amount.
    auto total = std::make_unique<TDopZatrati>();
    total->Name[1] = QStringLiteral("Підсумок проекту");
    total->KindDZ = 1;
    total->IsLocSmt = true;
    total->Value = 49500.9;
    Proj.DopZat->Add(std::move(total));
    // IsLocSmt is not set on this line, which is what keeps it out of a single estimate.
    auto other = std::make_unique<TDopZatrati>();
    other->Name[1] = QStringLiteral("Лише для зведеного");
    other->Value = 10;
    Proj.DopZat->Add(std::move(other));
    Proj.LangPrn = 1;
    Opt().IsDogovorPrice = true;
    const auto s = Export();
    // The contract price option makes the factory return this class. The test stops here if it
    // does not, since the later comparisons take their texts from Phrases.
    ASSERT_NE(dynamic_cast<TClassDogPriceExpertiza *>(Phrases.get()), nullptr);
    EXPECT_EQ(s->Text(1, 0), Phrases->NameSmeta());
    EXPECT_EQ(s->Text(10, 3), QStringLiteral("Вартість,грн"));
    EXPECT_EQ(s->Text(14, 1), QStringLiteral("Текст")) << "a text line without a variable stays";
    EXPECT_EQ(s->Text(14, 3), QStringLiteral("0"));
    EXPECT_EQ(s->Text(15, 1), QStringLiteral("Командировочные"));
    EXPECT_EQ(s->Text(15, 3), QStringLiteral("1 250,50"));
    EXPECT_EQ(s->Height(15), 18.75);
    EXPECT_EQ(s->Text(16, 1), QStringLiteral("Всього за договірною ціною"));
    EXPECT_EQ(s->Text(16, 3), QStringLiteral("49 500,90"));
    EXPECT_EQ(s->Text(17, 1), QString()) << "a project line outside single estimates is left out";
    // The prefix ends before the apostrophe in the Ukrainian numeral, so the comparison does not
    // depend on which apostrophe character is used.
    EXPECT_TRUE(s->Text(18, 1).startsWith(Phrases->AllSmetaStr() + QStringLiteral("49 500,90 (сорок дев")))
        << s->Text(18, 1).toStdString();
}

} // namespace
