// An estimate from the cost of construction works in the workbook.
#include "ExportFixtures.h"

#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"

namespace {

// The sums are given as finished results, so the tests check the layout and the number formats.
// The stage amounts are the exception: Stages() has them calculated. The coefficient and the
// stages can change between exports, and each Export() writes the present state anew.
class ExportSMR : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.Num = QStringLiteral("2-7");
        Smeta.NameStrojka = QStringLiteral("Поликлиника на 300 посещений");
        Smeta.FSummaBezKoeff = 152300.5;
        Smeta.FSummaBezNds = 152300.5;
        Smeta.Square = 1250.456;
        Smeta.SquareCost = 25123.4;
        Smeta.SummaSMR = 26178.123;
        Smeta.MultK = 5.82;
        Smeta.RaschetST = QStringLiteral("26178,123 * 5,82 / 100 * 1000 = 152300,50");
        Proj.NamePodryad = QStringLiteral("Проектный институт");
        Proj.NameZakaz = QStringLiteral("Управление здравоохранения");
        Proj.FDigCount = 2;
        Proj.FSummaAll = 182760.6;
        Proj.DopZat->Clear();
        Stages({{"Проект", 40}, {"Рабочая документация", 60}});
        TCollPodpis &signs = *Opt().Podpis;
        for (int i = 0; i < signs.Count(); ++i)
            signs.Item(i)->IsPrint = i == 0;
        Opt().IsPrintMPZakazchik = false;
        Opt().IsPrintVidRabotSmeta = false;
    }
    // Replaces the whole collection with a single active set, so a test can call it again with
    // other percentages.
    void Stages(std::initializer_list<std::pair<const char *, double>> list)
    {
        auto set = std::make_unique<TCollSmetaStadii>();
        for (const auto &[name, value] : list) {
            auto stage = std::make_unique<TSmetaStadii>();
            stage->Name[0] = QString::fromUtf8(name);
            stage->Value = value;
            set->Add(std::move(stage));
        }
        Smeta.Stadii->Clear();
        Smeta.Stadii->Add(std::move(set));
        Smeta.Stadii->ActiveIndex = 0;
        // Called through the collection, because set is empty after the move. The base is always
        // 152300.5, so a stage of 60 % gives 91 380,30.
        Smeta.Stadii->Item(0)->Calculate(152300.5);
    }
    // Sets the default and the actual value alike and switches the coefficient on. With 1.2 the
    // fixture's 152300.5 becomes 182760.6, the total used in the tests.
    void AddKoef(double value)
    {
        auto k = std::make_unique<TKoefficent>();
        k->Name[0] = QStringLiteral("Коэффициент сложности");
        k->PrnName[0] = QStringLiteral("Коэффициент сложности");
        k->set_DefValI(value);
        k->set_FaktI(value);
        k->IsCalculate = true;
        Smeta.Koeff->Add(std::move(k));
    }
    // The index is the same 3 that Export() passes as SmetaDocType, so the settings changed here
    // are those of the exported document.
    TPrintDoc &Opt() { return *Smeta.PrintOpt->Item(3); }
    std::unique_ptr<TSavedSheet> Export()
    {
        TConvExcelContext ctx;
        ctx.Proj = &Proj;
        ctx.SmDoc = &Smeta;
        ctx.SmetaDocType = 3;
        Workbook = SmetaSMRExcel(ctx);
        return std::make_unique<TSavedSheet>(*Workbook);
    }

    // The separators are behind the expected "152 300,50". Being declared before the documents,
    // these settings also outlive them.
    ScopedLanguage Russian{QStringLiteral("ru")};
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
    TSmetaDocumentSMR Smeta{&Proj};
    std::unique_ptr<TvteXLSWorkbook> Workbook;
};


// No coefficients, two stages making 100 %, one signature, no seal of the
// customer.
TEST_F(ExportSMR, RowsOfTheEstimate)
{
    const auto s = Export();
    // The missing rows 9, 16, 18, 20 and 22 are the blank ones between the heading, the table, the
    // total, the signature and the seal.
    const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 17, 19, 21, 23};
    EXPECT_EQ(s->FilledRows(), expected);
    EXPECT_EQ(s->Text(1, 0), QStringLiteral("СМЕТА № 2-7"));
    EXPECT_EQ(s->Text(10, 3), QStringLiteral("Стоимость,грн"));
    EXPECT_EQ(s->Text(12, 0), QStringLiteral("1"));
    EXPECT_EQ(s->Text(12, 3), QStringLiteral("152 300,50"));
    EXPECT_TRUE(s->Text(12, 2).contains(QStringLiteral("Расчет стоимости проектных работ:\n26178,123")));
    EXPECT_EQ(s->Text(13, 0), QStringLiteral("2")) << "without coefficients the stages are item 2";
    EXPECT_EQ(s->Text(14, 1), QStringLiteral("Проект"));
    EXPECT_EQ(s->Text(14, 2), QStringLiteral("40,00 %"));
    EXPECT_EQ(s->Text(15, 3), QStringLiteral("91 380,30"));
    EXPECT_EQ((*s->Cell(15, 3))["borders"], nlohmann::json::parse("[1,1,0,1]")) << "the last stage closes the table";
    EXPECT_EQ((*s->Cell(14, 3))["borders"], nlohmann::json::parse("[1,1,0,0]"));
    EXPECT_TRUE(s->Text(17, 1).startsWith(QStringLiteral("Всего по смете 182 760,60 (")));
    EXPECT_EQ(s->Text(21, 0), QStringLiteral("М. П. "));
}

// The calculation from the size of the object, the coefficient 0.91 only
// under the methods that have it, and the stage total when the stages do not
// make 100 %.
TEST_F(ExportSMR, CalculationTextCoefficientsAndStageTotal)
{
    // Selects the calculation from the size of the object in place of the ready text in RaschetST.
    // With EdIzmIndex at 2 the size is captioned as a number of places.
    Smeta.TypeCalcSMR = 1;
    Smeta.EdIzmIndex = 2;
    Smeta.Koef91 = 0.91;
    const struct {
        int method;
        bool line;
    } methods[] = {{0, true}, {1, true}, {2, false}};
    // Exports anew for each method, changing just FTypeSmeta. Method 2 drops the explaining line
    // "Коэф. (", while the factor 0,91 stays in the formula under all three.
    for (const auto &m : methods) {
        SCOPED_TRACE(m.method);
        Proj.FTypeSmeta = m.method;
        const auto s = Export();
        const QString calc = s->Text(12, 2);
        EXPECT_TRUE(calc.contains(QStringLiteral("\nКоличество мест, ед. 1250,46\nСтоимость одного места,грн = 25123")))
            << calc.toStdString();
        EXPECT_EQ(calc.contains(QStringLiteral("Коэф. (")), m.line) << calc.toStdString();
        // The size 1250.456 is rounded to 1250,46, and the cost of one place, 25123.4, enters the
        // formula in thousands as 25,1234.
        EXPECT_TRUE(calc.contains(QStringLiteral("1250,46 * 25,1234 / 1.2 * 0,91"))) << calc.toStdString();
    }

    AddKoef(1.2);
    // Equals 152300.5 * 1.2. It is set by hand, because adding the coefficient above doesn't
    // recalculate the estimate's sums here.
    Smeta.FSummaBezStad = 182760.6;
    // 40 and 50 make 90 %, which brings out the stage total. The coefficient row at 13 pushes the
    // stage heading to row 14, the two stages to 15 and 16, and the total to 17.
    Stages({{"Проект", 40}, {"Рабочая документация", 50}});
    const auto s = Export();
    EXPECT_EQ(s->Text(13, 0), QStringLiteral("2"));
    EXPECT_TRUE(s->Text(13, 1).startsWith(QStringLiteral("Всего по смете стоимость проектных работ с учетом")));
    EXPECT_EQ(s->Text(13, 3), QStringLiteral("182 760,60"));
    EXPECT_EQ(s->Text(14, 0), QStringLiteral("3")) << "with coefficients the stages are item 3";
    EXPECT_EQ(s->Text(17, 1), QStringLiteral("Итого с учетом стадий проектирования"));
    EXPECT_EQ(s->Text(17, 2), QStringLiteral("90,00 %"));
}

} // namespace
