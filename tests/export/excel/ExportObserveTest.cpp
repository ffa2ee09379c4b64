// The inspection estimate in the workbook, read back with xlrd: Ukrainian
// whatever the project's print language.
#include "ExportFixtures.h"

#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassPodpisi.h"
#include "UClassPopravka.h"
#include "UClassPrint.h"
#include "UClassRascenkaObserve.h"
#include "UClassSmeta.h"
#include "UClassSmetaObserve.h"

namespace {

// Each test fills Smeta and Proj in memory, calls Export() and checks the saved sheet by absolute
// row and column. A row more or less high up in the document therefore shifts the positions that
// all later checks use. The sums are set straight into the fields, so what is tested is how they
// are written, not how they are calculated.
class ExportObserve : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.Num = QStringLiteral("О-12");
        Smeta.NameStrojka = QStringLiteral("Житловий будинок#вул. Садова, 5");
        // This list and Proj.DopZat below start empty, so the rows under the estimate's lines come
        // just from what a test adds.
        Smeta.Rasch->Clear();
        // Index 0 of the text arrays holds Russian and index 1 Ukrainian. With the project set to
        // 0, Ukrainian text in the sheet has to come from the exporter's own choice of language.
        Proj.LangPrn = 0;
        Proj.NamePodryad = QStringLiteral("Інститут обстежень");
        Proj.NameZakaz = QStringLiteral("ОСББ Садова");
        Proj.FDigCount = 2;
        Proj.FSummaAll = 12345.67;
        Proj.DopZat->Clear();
        TCollPodpis &signs = *Opt().Podpis;
        // One printed signature keeps the rows after the total fixed. Item(0) is used below
        // without a check, so the list must already hold an entry.
        for (int i = 0; i < signs.Count(); ++i)
            signs.Item(i)->IsPrint = i == 0;
        signs.Item(0)->Dolg[0] = QStringLiteral("Главный инженер");
        signs.Item(0)->Dolg[1] = QStringLiteral("Головний інженер");
        signs.Item(0)->Name[1] = QStringLiteral("Петренко П. П.");
        Opt().IsPrintMPZakazchik = true;
    }
    // Export() passes the same number, 6, as SmetaDocType. The two have to stay in step, or a test
    // would change settings that the exported document doesn't read.
    TPrintDoc &Opt() { return *Smeta.PrintOpt->Item(6); }

    // Adds a line whose values show the rounding of their columns: 12.34567 is expected as
    // "12,3457" and 25.123456 as "25,123". A sizeVal of 0 lets the line's resources print, and
    // calc = false leaves the line out of the document.
    TRascenkaObserve &AddLine(int num, const QString &name, int32_t sizeVal, bool calc = true)
    {
        auto line = std::make_unique<TRascenkaObserve>();
        line->Num = num;
        line->Name[0] = QStringLiteral("Русское имя");
        line->Name[1] = name;
        line->Size[1] = QStringLiteral("100 м2");
        line->SizeVal = sizeVal;
        // Printed straight after the name in the same cell, which is why the text begins with a
        // space.
        line->FStRaschet = QStringLiteral(" (12,5 * 2)");
        line->FTrud = 12.34567;
        line->ObemVal = 1250.5;
        line->FSumma = 25.123456;
        // A factor of 1 is expected as a dash, while 1.2 and 1.15 print as numbers.
        line->k1->Value = 1;
        line->k2->Value = 1.2;
        line->k3->Value = 1.15;
        // Taken before the move, because line is empty afterwards. The object itself stays where
        // it is on the heap, so the reference remains good while the list keeps it.
        TRascenkaObserve &ref = *line;
        Smeta.Rasc->Add(std::move(line));
        ref.SetIsCalculateToDown(calc);
        return ref;
    }
    // The resource takes a signed volume, so a test can check that -3 prints as "3" and 0 as a
    // dash. The fixed Value of 0.12345 shows rounding to four decimals.
    void AddRes(TRascenkaObserve &line, const QString &name, double obem, double trud)
    {
        auto res = std::make_unique<TResObserve>();
        res->Name[0] = QStringLiteral("Ресурс");
        res->Name[1] = name;
        res->Size[1] = QStringLiteral("м2");
        res->Value = 0.12345;
        res->ObemVal = obem;
        res->Trud = trud;
        line.Res->Add(std::move(res));
    }
    // Returns the stored entry so that a test can set further flags on it after the call.
    TDopZatrati &AddCost(TCollDopZatrati &list, const QString &name, const QString &var, double value)
    {
        auto dz = std::make_unique<TDopZatrati>();
        // The Russian name differs from the Ukrainian one by its prefix, so a row written in the
        // wrong language fails the name check.
        dz->Name[0] = QStringLiteral("рус. ") + name;
        dz->Name[1] = name;
        dz->SetNameVar(var);
        dz->Value = value;
        // This doesn't hide the row: entries left with false are still expected in the sheet. The
        // one entry that a test sets to true also shows its FormulaDig after the name.
        dz->IsPrint = false;
        TDopZatrati &ref = *dz;
        list.Add(std::move(dz));
        return ref;
    }
    // Builds a new workbook from the present state of Smeta and Proj, so a test may change
    // something and call it again. The workbook stays in the fixture and is replaced by the next
    // call.
    std::unique_ptr<TSavedSheet> Export()
    {
        TConvExcelContext ctx;
        ctx.Proj = &Proj;
        ctx.SmDoc = &Smeta;
        ctx.SmetaDocType = 6;
        Workbook = SmetaObserveExcel(ctx);
        // Read after the export: the context must name Ukrainian although the project's LangPrn is
        // 0. EXPECT is needed here, since the ASSERT macros return nothing and won't compile in a
        // function with a result.
        EXPECT_EQ(ctx.ProjLang, 1);
        return std::make_unique<TSavedSheet>(*Workbook);
    }

    // Members are built in this order and destroyed in reverse, so the language and the separators
    // are in force before the project is created and until it is gone.
    ScopedLanguage Russian{QStringLiteral("ru")};
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
    // Takes the address of Proj, so it must be declared after it.
    TSmetaDocumentObserve Smeta{&Proj};
    std::unique_ptr<TvteXLSWorkbook> Workbook;
};


// A project printing in Russian still gets the Ukrainian document: title,
// captions, names, the amount in words and the signatures.
TEST_F(ExportObserve, UkrainianWhateverThePrintLanguage)
{
    AddLine(1, QStringLiteral("Обстеження фундаментів"), 5);
    const auto s = Export();
    EXPECT_EQ(s->Text(1, 0), QStringLiteral("КОШТОРИС №О-12"));
    EXPECT_EQ(s->Text(2, 0),
              QStringLiteral("на обстеження, оцінки технічного стану і паспортизації будівель і споруд"));
    EXPECT_EQ(s->Text(4, 0), QStringLiteral("Житловий будинок#вул. Садова, 5")) << "the object name as it stands";
    EXPECT_EQ(s->Text(5, 0), QStringLiteral("(найменування)"));
    EXPECT_EQ(s->Text(6, 0), QStringLiteral("Інститут обстежень"));
    EXPECT_EQ(s->Text(7, 0), QStringLiteral("(найменування проектної організації)"));
    EXPECT_EQ(s->Text(9, 0), QStringLiteral("(найменування організації-замовника)"));
    // The ranges are half-open, as xlrd gives them: row 4 alone, columns 0 to 10.
    EXPECT_TRUE(s->Merged(4, 5, 0, 11));
    // The last of the four numbers is the bottom edge, so the object name is underlined and has no
    // other border.
    EXPECT_EQ((*s->Cell(4, 0))["borders"], nlohmann::json::parse("[0,0,0,1]"));
    EXPECT_EQ(s->Text(11, 1), QStringLiteral("Види робіт"));
    EXPECT_EQ(s->Text(11, 3), QStringLiteral("Трудомісткість на од.виміру\nлюд.-год."));
    EXPECT_EQ(s->Text(11, 7), QStringLiteral("скадність об`єкта К1"));
    EXPECT_EQ(s->Text(12, 10), QStringLiteral("11"));
    // One text for each column from 0 to 10. Column 6 is empty because the line has no corrections
    // or coefficients, and column 7 is the dash for k1 = 1.
    const char *line[] = {"1",      "Обстеження фундаментів (12,5 * 2)", "", "12,3457", "100 м2", "1 250,5", "",
                          "-",      "1,2",                                "1,15", "25,123"};
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(s->Text(13, c), QString::fromUtf8(line[c])) << c;
    // Just the start of the amount in words is compared.
    EXPECT_TRUE(s->Text(15, 1).startsWith(QStringLiteral("Всього по кошторису: 12 345,67 (дванадцять тисяч")))
        << s->Text(15, 1).toStdString();
    EXPECT_EQ(s->Text(17, 0), QStringLiteral("Головний інженер"));
    EXPECT_EQ(s->Text(17, 6), QStringLiteral("Петренко П. П."));
    EXPECT_EQ(s->Text(19, 0), QStringLiteral("М. П. подрядчика"));
    EXPECT_EQ(s->Text(19, 6), QStringLiteral("М. П. заказчика"));
    EXPECT_TRUE(s->Text(21, 6).startsWith(QStringLiteral("\"______\"")));
}

// Resources follow only a calculated line whose size value is 0; an
// excluded line writes nothing. The line's row names its corrections and
// coefficients in Russian with "#" kept, its resources in Ukrainian with
// "#" as a line break; a resource's volume prints without its sign, zero as
// a dash.
TEST_F(ExportObserve, LinesAndTheirResources)
{
    TRascenkaObserve &first = AddLine(1, QStringLiteral("Обміри"), 0);
    auto popr = std::make_unique<TPopravka>();
    // Expected as "1,10", with two decimals, in front of the printed name in brackets.
    popr->FValue = 1.1;
    popr->IsCalculate = true;
    popr->PrnName[0] = QStringLiteral("поправка");
    popr->PrnName[1] = QStringLiteral("поправка укр");
    first.Popr->Add(std::move(popr));
    auto koef = std::make_unique<TKoefficent>();
    koef->PrnName[0] = QStringLiteral("коэф.#рус");
    koef->PrnName[1] = QStringLiteral("коеф.#укр");
    koef->set_DefValI(1.25);
    koef->IsCalculate = true;
    first.Koef->Add(std::move(koef));
    AddRes(first, QStringLiteral("Стіни"), -3, 1.5);
    AddRes(first, QStringLiteral("Перекриття"), 0, 0.25);
    // Its resource must vanish with it. If either were written, the third line would not land on
    // row 16, right after the resources of the first.
    TRascenkaObserve &off = AddLine(2, QStringLiteral("Вимкнена"), 0, false);
    AddRes(off, QStringLiteral("Не друкується"), 1, 1);
    TRascenkaObserve &sized = AddLine(3, QStringLiteral("Кошторисна"), 10);
    AddRes(sized, QStringLiteral("Ресурс з розміром"), 1, 1);
    const auto s = Export();

    // Column 6 lists the corrections first and the coefficients after them, one to a text line.
    const QString ru = s->Text(13, 6);
    EXPECT_TRUE(ru.startsWith(QStringLiteral("1,10 (поправка)\n"))) << ru.toStdString();
    EXPECT_TRUE(ru.contains(QStringLiteral("(коэф.#рус)"))) << ru.toStdString();
    const QString ua = s->Text(14, 6);
    EXPECT_TRUE(ua.startsWith(QStringLiteral("1,10 (поправка укр)\n"))) << ua.toStdString();
    EXPECT_TRUE(ua.contains(QStringLiteral("(коеф.\nукр)"))) << ua.toStdString();
    // The breaks stand between entries, so the last one has none after it.
    EXPECT_FALSE(ua.endsWith(QChar('\n')));

    const struct {
        int row;
        const char *name, *obem, *trud;
    } rows[] = {
        {14, "Стіни", "3", "1,5"},
        {15, "Перекриття", "-", "0,25"},
        {16, "Кошторисна (12,5 * 2)", "1 250,5", "25,123"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(s->Text(r.row, 1), QString::fromUtf8(r.name));
        EXPECT_EQ(s->Text(r.row, 5), QString::fromUtf8(r.obem));
        EXPECT_EQ(s->Text(r.row, 10), QString::fromUtf8(r.trud));
    }
    EXPECT_EQ(s->Text(14, 3), QStringLiteral("0,1235"));
    EXPECT_EQ(s->Text(14, 8), QStringLiteral("1,2")) << "the line's factors repeat on its resources";
    // Row 17 directly follows the third line, so its resource would appear here.
    EXPECT_EQ(s->Text(17, 1), QString()) << "the resources of a line with a size value are not written";
}

// Cost components keep their list positions as numbers; the last printed
// one closes the table. The project's lines draw the bottom edge only when
// the list's last entry is printed.
TEST_F(ExportObserve, CostComponentsAndTheProjectsLines)
{
    AddLine(1, QStringLiteral("Обміри"), 5);
    AddCost(*Smeta.Rasch, QStringLiteral("Трудомісткість"), QStringLiteral("TRUD"), 25.123);
    // A zero value drops the row but not the number: the next component is still expected as 3.
    AddCost(*Smeta.Rasch, QStringLiteral("Непередбачені"), QStringLiteral("NEPR"), 0);
    TDopZatrati &formula = AddCost(*Smeta.Rasch, QStringLiteral("Вартість"), QStringLiteral("VART"), 1500);
    formula.IsPrint = true;
    // Appended to the name, with "#" turned into a line break, which gives "Вартість = 25,123" and
    // "* 59,7" below it.
    formula.FormulaDig = QStringLiteral(" = 25,123#* 59,7");
    AddCost(*Smeta.Rasch, QStringLiteral("Договірна ціна"), QStringLiteral("ПБ_ДЦ"), 1800.5);
    // Left out although its value isn't zero. The bottom edge therefore belongs to the entry
    // before it, not to the last one in the list.
    AddCost(*Smeta.Rasch, QStringLiteral("Не рахується"), QStringLiteral("OFF"), 10).IsCalc = false;
    TDopZatrati &sum = AddCost(*Proj.DopZat, QStringLiteral("Сума по документу"), QString(), 1500);
    // With the contract price switched on, this entry prints under a fixed caption, "Разом за
    // договірною ціною", instead of its own name.
    sum.KindDZ = 1;
    sum.IsLocSmt = true;
    AddCost(*Proj.DopZat, QStringLiteral("ПДВ"), QStringLiteral("NDS"), 300).IsLocSmt = true;
    // Not printed, and last in the project's list, so at first no project row closes the table.
    AddCost(*Proj.DopZat, QStringLiteral("Для зведеного"), QStringLiteral("SV"), 1).IsLocSmt = false;
    // Changes the title, leaves row 2 empty and rewords the total.
    Opt().IsDogovorPrice = true;
    // Three decimals tell the project's mask from the two-digit one.
    Proj.FDigCount = 3;

    auto s = Export();
    EXPECT_EQ(s->Text(1, 0), QStringLiteral("Договірна ціна № О-12"));
    EXPECT_EQ(s->Text(2, 0), QString());
    EXPECT_EQ(s->Text(7, 0), QStringLiteral("Найменування проектної організації: "));
    // The first two components use two decimals and a height of 18. The contract price and the
    // project's lines use the project's three decimals and a height of 24, and the project's lines
    // carry no number.
    const struct {
        int row;
        const char *number, *name, *amount;
        double height;
        const char *borders;
    } rows[] = {
        {14, "1", "Трудомісткість", "25,12", 18, "[1,1,0,0]"},
        {15, "3", "Вартість = 25,123\n* 59,7", "1 500,00", 18, "[1,1,0,0]"},
        {16, "4", "Договірна ціна", "1 800,500", 24, "[1,1,0,1]"},
        {17, "", "Разом за договірною ціною", "1 500,000", 24, "[1,1,0,0]"},
        {18, "", "ПДВ", "300,000", 24, "[1,1,0,0]"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(s->Text(r.row, 0), QString::fromUtf8(r.number));
        EXPECT_EQ(s->Text(r.row, 1), QString::fromUtf8(r.name));
        EXPECT_EQ(s->Text(r.row, 9), QString::fromUtf8(r.amount));
        EXPECT_EQ(s->Height(r.row), r.height);
        // Stops the test before a missing cell is dereferenced on the next line.
        ASSERT_NE(s->Cell(r.row, 9), nullptr);
        EXPECT_EQ((*s->Cell(r.row, 9))["borders"], nlohmann::json::parse(r.borders));
    }
    EXPECT_TRUE(s->Text(20, 1).startsWith(QStringLiteral("Всього за договірню ціною: 12 345,670 (")));

    // The project list's last entry printed: its row closes the table.
    Proj.DopZat->Item(2)->IsLocSmt = true;
    s = Export();
    EXPECT_EQ(s->Text(19, 1), QStringLiteral("Для зведеного"));
    EXPECT_EQ((*s->Cell(19, 9))["borders"], nlohmann::json::parse("[1,1,0,1]"));
    EXPECT_EQ((*s->Cell(18, 9))["borders"], nlohmann::json::parse("[1,1,0,0]"));
}

} // namespace
