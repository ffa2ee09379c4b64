// The automation-system estimate in the workbook, read back with xlrd.
#include "ExportFixtures.h"

#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaASUTP.h"

namespace {

// Prepares an automation-system estimate whose tables start empty, so each test decides which of
// them appear. Export hands it to SmetaASUTPExcel and reads the workbook back; rows are found by
// fixed numbers, as counted from the tables and costs a test adds.
class ExportASUTP : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.Num = QStringLiteral("А-3");
        Smeta.NameStrojka = QStringLiteral("АСУ ТП котельной");
        // Leftover costs or coefficients would add rows and shift the ones checked.
        Smeta.Rasch->Clear();
        Smeta.GetKoeffDCList()->Clear();
        // The estimate's total as printed, stored apart from the tables. The tests choose table
        // amounts that agree with it, such as 1200.25 + 3121.25.
        Smeta.FSumZP = 4321.5;
        Proj.Prilog = QStringLiteral("договору № 7");
        Proj.NamePodryad = QStringLiteral("Проектный институт");
        Proj.FDigCount = 2;
        Proj.FSummaAll = 5000;
        Proj.DopZat->Clear();
        TCollPodpis &signs = *Opt().Podpis;
        for (int i = 0; i < signs.Count(); ++i)
            signs.Item(i)->IsPrint = i == 0;
        signs.Item(0)->Dolg[0] = QStringLiteral("Главный инженер");
        signs.Item(0)->Name[0] = QStringLiteral("Петров П. П.");
        Opt().IsPrintMPZakazchik = false;
    }
    // Entry 7 goes with the SmetaDocType of 7 set in Export.
    TPrintDoc &Opt() { return *Smeta.PrintOpt->Item(7); }
    // Gives the table one part, its name, calculation and amount.
    void Fill(TCollRascenkaASUTP &table, const QString &name, double sum)
    {
        // One part is enough for the table to get its row; a table without parts is passed over.
        table.Add(std::make_unique<TRascenkaASUTP>());
        table.Name2[0] = name;
        // Index 0 is the Russian text and 1 the Ukrainian one. The suffix shows which of them was
        // printed.
        table.Name2[1] = name + QStringLiteral(" (укр)");
        table.FRaschetNumeric = QStringLiteral("2760 * 1,5");
        table.FSumma = sum;
    }
    // Appends a cost to the estimate's or the project's list and returns it for further settings.
    // The reference holds for as long as the list keeps the entry.
    TDopZatrati &AddCost(TCollDopZatrati &list, const QString &name, const QString &var, double value)
    {
        auto dz = std::make_unique<TDopZatrati>();
        dz->Name[0] = name;
        dz->Name[1] = name + QStringLiteral(" (укр)");
        dz->SetNameVar(var);
        dz->Value = value;
        dz->IsPrint = false;
        TDopZatrati &ref = *dz;
        list.Add(std::move(dz));
        return ref;
    }
    // Gives the context no dialog, so the export has to manage without a progress bar.
    std::unique_ptr<TSavedSheet> Export()
    {
        TConvExcelContext ctx;
        ctx.Proj = &Proj;
        ctx.SmDoc = &Smeta;
        ctx.SmetaDocType = 7;
        Workbook = SmetaASUTPExcel(ctx);
        return std::make_unique<TSavedSheet>(*Workbook);
    }

    ScopedLanguage Russian{QStringLiteral("ru")};
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
    TSmetaASUTP Smeta{&Proj};
    std::unique_ptr<TvteXLSWorkbook> Workbook;
};


// The empty second table takes no number; an excluded filled table still
// has its row. Table amounts and the estimate's total are numbers in the
// project's mask, the additional costs text.
TEST_F(ExportASUTP, PriceTablesAndTheirAmounts)
{
    Fill(*Smeta.Table1, QStringLiteral("Техническое задание"), 1200.25);
    Fill(*Smeta.Table3, QStringLiteral("Техническое обеспечение"), 3121.25);
    Smeta.Table3->IsCalc = false;
    // Overrides the 2 of SetUp, hence three decimals both in the number format and in the texts
    // such as "120,500".
    Proj.FDigCount = 3;
    // Zero with a variable: this cost gets no row, and the next one, zero without a variable,
    // stands directly below the estimate's total in row 17.
    AddCost(*Smeta.Rasch, QStringLiteral("Непредвиденные"), QStringLiteral("NEPR"), 0);
    AddCost(*Smeta.Rasch, QStringLiteral("Командировочные"), QString(), 0);
    TDopZatrati &trans = AddCost(*Smeta.Rasch, QStringLiteral("Транспорт"), QStringLiteral("TRANS"), 120.5);
    trans.NameRaschObosnov[0] = QStringLiteral("п. 5");
    trans.IsPrint = true;
    // The # marks come out as spaces, giving "100 * 1,205". The amount beside it is the Value
    // passed above.
    trans.FormulaDig = QStringLiteral("100#*#1,205");
    // Printed as given, 4 441,000, without being added up from the rows above it.
    TDopZatrati &sum = AddCost(*Proj.DopZat, QStringLiteral("Сумма по документу"), QString(), 4441);
    sum.KindDZ = 1;
    sum.IsLocSmt = true;
    const auto s = Export();

    EXPECT_EQ(s->Text(1, 4), QStringLiteral("Форма № 2-П"));
    EXPECT_EQ(s->Text(2, 0), QStringLiteral("Приложение к договору № 7"));
    // The project has no order number, so a run of underscores is left to be filled in by hand, as
    // for the customer's name further down.
    EXPECT_EQ(s->Text(3, 4), QStringLiteral("Заказ № _______"));
    EXPECT_EQ(s->Text(6, 0), QStringLiteral("СМЕТА №А-3"));
    EXPECT_EQ(s->Text(7, 0), QStringLiteral("на разработку АСУТП"));
    EXPECT_EQ(s->Text(8, 2), QStringLiteral("АСУ ТП котельной"));
    EXPECT_EQ(s->Text(9, 0), QStringLiteral("Наименование проектной организации: "));
    EXPECT_EQ(s->Text(10, 2), QString(47, QChar('_')));
    EXPECT_EQ(s->Text(12, 4), QStringLiteral("Стоимость, грн"));

    // The three sections of the format serve positive, negative and zero amounts; a zero shows as
    // a bare 0 without decimals.
    const QString mask = QStringLiteral("#,##0.000;-#,##0.000;0");
    // The third table gets number 2 because the numbering counts printed tables. The total in row
    // 16 has no number.
    const struct {
        int row;
        const char *number, *name;
        double amount;
    } tables[] = {
        {14, "1", "Техническое задание", 1200.25},
        {15, "2", "Техническое обеспечение", 3121.25},
        {16, "", "Итого по смете", 4321.5},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.row);
        EXPECT_EQ(s->Text(t.row, 0), QString::fromUtf8(t.number));
        EXPECT_TRUE(s->Text(t.row, 1).startsWith(QString::fromUtf8(t.name)));
        // Ends the test if the cell is missing, since the checks below dereference it.
        ASSERT_NE(s->Cell(t.row, 4), nullptr);
        EXPECT_EQ((*s->Cell(t.row, 4))["type"], "number");
        // Exact comparison is fine here: quarters and halves have exact binary values.
        EXPECT_EQ((*s->Cell(t.row, 4))["value"].get<double>(), t.amount);
        EXPECT_EQ((*s->Cell(t.row, 4))["format"], mask.toStdString());
    }
    EXPECT_EQ(s->Text(14, 3), QStringLiteral("2760 * 1,5"));
    EXPECT_TRUE(s->Text(14, 2).startsWith(QStringLiteral("Ценник на АСУТП")));
    EXPECT_EQ((*s->Cell(14, 0))["type"], "number");

    EXPECT_EQ(s->Text(17, 1), QStringLiteral("Командировочные")) << "a text line without a variable stays";
    EXPECT_EQ(s->Text(17, 4), QStringLiteral("0"));
    EXPECT_EQ(s->Text(18, 1), QStringLiteral("Транспорт"));
    EXPECT_EQ(s->Text(18, 2), QStringLiteral("п. 5"));
    EXPECT_EQ(s->Text(18, 3), QStringLiteral("100 * 1,205"));
    EXPECT_EQ(s->Text(18, 4), QStringLiteral("120,500"));
    EXPECT_EQ((*s->Cell(18, 4))["type"], "text");
    EXPECT_EQ(s->Text(19, 1), QStringLiteral("Сумма по документу"));
    EXPECT_EQ(s->Text(19, 4), QStringLiteral("4 441,000"));
    // The 5 000,000 comes from the project's FSummaAll, not from the rows above.
    EXPECT_TRUE(s->Text(21, 1).startsWith(QStringLiteral("Всего по смете 5 000,000 (пять тысяч")))
        << s->Text(21, 1).toStdString();
    EXPECT_EQ(s->Text(23, 1), QStringLiteral("Главный инженер"));
    EXPECT_EQ(s->Text(23, 2), QString(17, QChar('_')));
    EXPECT_EQ(s->Text(23, 3), QString(12, QChar(' ')) + QStringLiteral("Петров П. П."));
    EXPECT_EQ(s->Text(25, 0), QStringLiteral("М. П. "));
    EXPECT_TRUE(s->Text(27, 0).startsWith(QStringLiteral("\"______\" ")));
}

// A contract price in Ukrainian: no form rows, the contract-price captions,
// the contract-price coefficient after the estimate's total; the bold marks
// of the heading values come from the options of form 2-П.
TEST_F(ExportASUTP, ContractPriceInUkrainian)
{
    // The only filled table is the second one, and it is printed as number 1.
    Fill(*Smeta.Table2, QStringLiteral("Общесистемные решения"), 4321.5);
    Proj.LangPrn = 1;
    Opt().IsDogovorPrice = true;
    // The two options entries are set to opposite values, so the bold weight checked in row 5 can
    // only come from entry 1.
    Opt().IsBoldNameDoc = false;
    Smeta.PrintOpt->Item(1)->IsBoldNameDoc = true;
    auto k = std::make_unique<TKoefficent>();
    // Only the Ukrainian name is filled in, matching the print language set above.
    k->Name[1] = QStringLiteral("Договірний коефіцієнт");
    k->set_DefValI(1.25);
    k->IsCalculate = true;
    Smeta.GetKoeffDCList()->Add(std::move(k));
    // Equals the total with the coefficient, 4321.5 * 1.25 = 5401.875, rounded to two decimals,
    // but is entered by hand. Its row carries the contract-price caption instead of this name.
    TDopZatrati &sum = AddCost(*Proj.DopZat, QStringLiteral("Сумма по документу"), QString(), 5401.88);
    sum.KindDZ = 1;
    sum.IsLocSmt = true;
    const auto s = Export();
    // Covers all five columns of the rows above the heading, which now stands in row 3 instead of
    // 6.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(s->Text(row, col), QString()) << row << ", " << col;
    EXPECT_EQ(s->Text(3, 0), QStringLiteral("Договірна ціна № А-3"));
    EXPECT_EQ(s->Text(4, 0), QString());
    // The object's name has a single text, so it stays as entered while the captions around it
    // change language.
    EXPECT_EQ(s->Text(5, 2), QStringLiteral("АСУ ТП котельной"));
    EXPECT_EQ(s->Font(5, 2)["weight"], 1000);
    EXPECT_EQ(s->Text(7, 0), QStringLiteral("Найменування організації-замовника: "));
    EXPECT_EQ(s->Text(9, 4), QStringLiteral("Вартість,грн"));
    EXPECT_EQ(s->Text(11, 0), QStringLiteral("1"));
    EXPECT_TRUE(s->Text(11, 1).startsWith(QStringLiteral("Общесистемные решения (укр)")));
    EXPECT_EQ(s->Text(12, 1), QStringLiteral("Разом за договірною ціною"));
    EXPECT_EQ(s->Text(13, 1), QStringLiteral("Договірний коефіцієнт"));
    EXPECT_EQ(s->Text(13, 3), QStringLiteral("1,25"));
    EXPECT_EQ(s->Text(14, 1), QStringLiteral("Всього за кошторисом з урахуванням коефіцієнта: "));
    EXPECT_EQ(s->Text(15, 1), QStringLiteral("Всього за договірною ціною"));
    EXPECT_TRUE(s->Text(17, 1).startsWith(QStringLiteral("Разом за договірною ціною: 5 000,00 (п`ять тисяч")))
        << s->Text(17, 1).toStdString();
}

} // namespace
