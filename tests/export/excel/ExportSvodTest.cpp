// The summary estimate of a project (form 1-П) in the workbook.
#include "ExportFixtures.h"

#include "UClassDopzatrati.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"

namespace {

// An estimate whose kind and sums are given.
class TSvodSmeta : public TSmetaDocument {
public:
    TSvodSmeta(TCollSmetaDocument *proj, int type, double survey, double design)
        : TSmetaDocument(proj), Survey(survey), Design(design)
    {
        // The type decides whether the summary gives the estimate a row: tdBase gets one, while
        // tdCategory just uses up a number.
        TypeSmeta = type;
        FSummaBezNds = survey + design;
    }
    // Answers for one kind at a time and tests survey first, so a set holding both kinds returns
    // Survey alone, not the sum. Other kinds give 0, and the second argument is ignored.
    double getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet) override
    {
        return kinds.Contains(vzIzisk) ? Survey : kinds.Contains(vzProj) ? Design : 0;
    }
    double Survey, Design;
};

// Tests add estimates to Proj, set its totals by hand and export the summary. The totals are not
// derived from the estimates, so a test that changes an estimate must also change FSummaBezNDS and
// FSummaAll to keep the figures consistent.
class ExportSvod : public ::testing::Test {
protected:
    void SetUp() override
    {
        Proj.Num = QStringLiteral("12");
        Proj.NameStrojka = QStringLiteral("Школа на 600 мест");
        Proj.NamePodryad = QStringLiteral("Проектный институт");
        Proj.NameZakaz = QStringLiteral("Отдел образования");
        Proj.FDigCount = 2;
        Proj.DopZat->Clear();
        TCollPodpis &signs = *Proj.PrintOpt->Item(0)->Podpis;
        for (int i = 0; i < signs.Count(); ++i)
            signs.Item(i)->IsPrint = i == 0;
        signs.Item(0)->Dolg[0] = QStringLiteral("ГИП");
        Proj.PrintOpt->Item(0)->IsPrintMPZakazchik = false;
        Proj.PrintOpt->Item(0)->IsPrintVidRabotSmeta = false;
    }
    // The estimate gets the project's address at creation and is then owned by that project. Its
    // number is simply the first letter of its name.
    void Add(int type, const QString &name, double survey, double design)
    {
        auto smeta = std::make_unique<TSvodSmeta>(&Proj, type, survey, design);
        smeta->NameStrojka = name;
        smeta->Num = name.left(1);
        Proj.Add(std::move(smeta));
    }
    // The language is written into Proj and stays there after the call. It must be set before
    // SmetaSvodExcel runs, as the project is the only place where this method passes it.
    std::unique_ptr<TSavedSheet> Export(int lang = 0)
    {
        TConvExcelContext ctx;
        ctx.Proj = &Proj;
        Proj.LangPrn = lang;
        ctx.SmetaDocType = 0;
        Workbook = SmetaSvodExcel(ctx);
        return std::make_unique<TSavedSheet>(*Workbook);
    }

    ScopedLanguage Russian{QStringLiteral("ru")};
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
    std::unique_ptr<TvteXLSWorkbook> Workbook;
};


// Two estimates, no percentages or additional costs, one signature, no
// customer seal.
TEST_F(ExportSvod, RowsOfTheSummary)
{
    // The "#" is expected as a line break in the cell. The survey sum of 0 prints as a single
    // space, not as "0,00".
    Add(tdBase, QStringLiteral("Обмеры#здания"), 0, 1500);
    Add(tdBase, QStringLiteral("Изыскания"), 700, 0);
    // 1500 + 700, the total before tax; the 2640 below is the same sum with 20 % added.
    Proj.FSummaBezNDS = 2200;
    Proj.FSummaAll = 2640;
    const auto s = Export();
    // Rows 10, 17, 19, 21 and 23 are blank and separate the blocks.
    std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 18, 20, 22, 24};
    EXPECT_EQ(s->FilledRows(), expected);
    EXPECT_EQ(s->Text(1, 6), QStringLiteral("Форма № 1-П"));
    EXPECT_EQ(s->Text(2, 0), QStringLiteral("СВОДНАЯ СМЕТА №12"));
    EXPECT_EQ(s->Text(11, 4), QStringLiteral("Полная стоимость работ,\nгрн."));
    EXPECT_EQ(s->Text(12, 4), QStringLiteral("изыскательских"));
    EXPECT_EQ(s->Text(13, 6), QStringLiteral("7"));
    EXPECT_EQ(s->Text(14, 2), QStringLiteral("Обмеры\nздания"));
    EXPECT_EQ(s->Text(14, 4), QStringLiteral(" ")) << "zero prints blank";
    EXPECT_EQ(s->Text(14, 5), QStringLiteral("1 500,00"));
    EXPECT_EQ((*s->Cell(14, 5))["type"], "text");
    EXPECT_EQ(s->Text(15, 0), QStringLiteral("2"));
    EXPECT_EQ(s->Text(16, 1), QStringLiteral("Итого"));
    // A number cell is read back as its bare value, so there are no separators or decimals here,
    // unlike the text cells above.
    EXPECT_EQ(s->Text(16, 6), QStringLiteral("2200"));
    EXPECT_EQ((*s->Cell(16, 6))["type"], "number") << "totals sum in the spreadsheet";
    // The sections are for positive, negative and zero values. The third is a space, so a zero
    // total looks blank, just like a zero amount in the rows.
    EXPECT_EQ((*s->Cell(16, 6))["format"], "#,##0.00;-#,##0.00; ");
    EXPECT_TRUE(s->Text(18, 1).startsWith(QStringLiteral("Всего по сводной смете 2 640,00 (две тысячи")))
        << s->Text(18, 1).toStdString();
    EXPECT_EQ(s->Text(20, 1), QStringLiteral("ГИП"));
    EXPECT_EQ(s->Text(22, 0), QStringLiteral("М. П. "));
    EXPECT_TRUE(s->Merged(11, 13, 0, 1)) << "the first captions span two rows";
    EXPECT_EQ(s->Height(11), 25.5);
}

// No decimals: every amount in thousands with three decimals, the words in
// hryvnias; a consequence-class calculation keeps its number.
// The captions under the contractor and the customer in Ukrainian.
TEST_F(ExportSvod, CaptionsInUkrainian)
{
    Add(tdBase, QStringLiteral("Изыскания"), 700, 0);
    const auto s = Export(1);
    EXPECT_EQ(s->Text(7, 0), QStringLiteral("(найменування проектної організації)"));
    EXPECT_EQ(s->Text(9, 0), QStringLiteral("(найменування організації-замовника)"));
}

// The project's settings and its list of estimates change together here, so the expected rows
// differ from those of the first test: the totals begin at row 16 and one additional cost follows
// at 17.
TEST_F(ExportSvod, ThousandsAndTheNumberingGap)
{
    Proj.FDigCount = 0;
    // A number of spaces alone counts as empty, so the title loses its "№" as well.
    Proj.Num = QStringLiteral("  ");
    Add(tdBase, QStringLiteral("Обмеры"), 0, 1500);
    // Writes no row but takes position 2, so the next estimate stands on row 15 with the number 3.
    Add(tdCategory, QStringLiteral("Класс последствий"), 0, 0);
    Add(tdBase, QStringLiteral("Изыскания"), 700, 0);
    Proj.FSummaBezNDS = 2200;
    Proj.FSummaAll = 2640;
    auto dz = std::make_unique<TDopZatrati>();
    dz->Name[0] = QStringLiteral("НДС 20%");
    dz->Value = 440;
    Proj.DopZat->Add(std::move(dz));
    const auto s = Export();
    EXPECT_EQ(s->Text(2, 0), QStringLiteral("СВОДНАЯ СМЕТА "));
    EXPECT_EQ(s->Text(11, 4), QStringLiteral("Полная стоимость работ,\nтыс.грн."));
    EXPECT_EQ(s->Text(14, 5), QStringLiteral("1,500"));
    EXPECT_EQ(s->Text(15, 0), QStringLiteral("3")) << "the calculation keeps its position";
    EXPECT_EQ(s->Text(16, 1), QStringLiteral("Итого"));
    // 2200 / 1000, stored as a number. The three decimals come from the cell's format, so the
    // value itself reads "2.2"; in the same way the 440 below reads "0.44".
    EXPECT_EQ(s->Text(16, 6), QStringLiteral("2.2"));
    EXPECT_EQ(s->Text(17, 1), QStringLiteral("НДС 20%"));
    EXPECT_EQ(s->Text(17, 6), QStringLiteral("0.44"));
    EXPECT_EQ((*s->Cell(17, 6))["format"], "#,##0.000;-#,##0.000; ");
    EXPECT_EQ(s->Height(17), 18.75);
    // The figure is in thousands, while the words spell out the full 2640.
    EXPECT_TRUE(s->Text(19, 1).startsWith(QStringLiteral("Всего по сводной смете 2,640 (две тысячи шестьсот сорок")))
        << s->Text(19, 1).toStdString();
}

} // namespace
