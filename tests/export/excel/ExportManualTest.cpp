// An estimate by labour (form 3-П) in the workbook, read back with xlrd.
#include "ExportFixtures.h"

#include "UClassDopzatrati.h"
#include "UClassIspol.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassRascenkaManual.h"
#include "UClassSmeta.h"
#include "UClassSmetaManual.h"

#include <QProgressBar>

namespace {

// Exports estimates by labour in several calculation variants and checks where each row lands and
// what it says. A test chooses the variant, adds lines with executors described by this struct,
// adds costs, and then calls Export, which saves the workbook and reads it back. The variant must
// be set before lines are added, because each line receives it on construction. Sums are assigned
// and not calculated, so the figures in the cells are the ones the test supplied. Row numbers
// depend on the variant, the number of executors and the printed costs.
struct TExecutor {
    const char *post;
    // AddLine copies total as it stands, so the figures are chosen to agree: 1 person for 10 days
    // at 150 gives 1500, and 2 for 5 days at 300 give 3000.
    double kol, days, zp1, total;
    int contract; // 0 labour, 1 civil-law
};

// The members' order matters: the estimate takes the project's address and so follows it, and the
// language and separator guards come first so that they outlive both.
class ExportManual : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.Num = QStringLiteral("3-1");
        Smeta.NameStrojka = QStringLiteral("Школа#корпус 2");
        Smeta.FDigCount = 2;
        // The estimate's cost list and the project's list below are emptied so that a test's row
        // numbers count only the costs it adds itself.
        Smeta.Rasch->Clear();
        Proj.Prilog = QStringLiteral("приказу № 7");
        // An empty order number, like the empty customer name below, makes the form print a run of
        // underscores to be filled in by hand.
        Proj.ZakazNum.clear();
        Proj.NamePodryad = QStringLiteral("Проектный институт");
        Proj.NameZakaz.clear();
        Proj.FDigCount = 2;
        Proj.FSummaAll = 7500.5;
        Proj.DopZat->Clear();
        TCollPodpis &signs = *Opt().Podpis;
        // One printed signatory keeps the signature to a single row, so the seal and date stand at
        // fixed distances below the grand total. The list must not be empty, as item 0 is filled
        // next.
        for (int i = 0; i < signs.Count(); ++i)
            signs.Item(i)->IsPrint = i == 0;
        signs.Item(0)->Dolg[0] = QStringLiteral("Главный инженер");
        signs.Item(0)->Name[0] = QStringLiteral("Петров П. П.");
        Opt().IsPrintMPZakazchik = false;
        Opt().IsPrint3P_Details = false;
    }
    // The index equals the document type that Export passes, so options changed here apply to the
    // exported form.
    TPrintDoc &Opt() { return *Smeta.PrintOpt->Item(2); }
    // The variant is held both by the estimate and by its list of lines, and the two must agree.
    // Call this before AddLine, which hands the estimate's value to the new line.
    void SetType(int type)
    {
        Smeta.FTypeCalc3P = type;
        Smeta.Rasc->FTypeCalc3P = type;
    }
    // The reference is taken before ownership moves to the list and is valid while the line stays
    // there; clearing the list ends it. The number of digits is set after Add, when the new line
    // is already in the list.
    TRascenkaManual &AddLine(const QString &num, const QString &name, double sum, std::vector<TExecutor> executors)
    {
        auto line = std::make_unique<TRascenkaManual>(Smeta.FTypeCalc3P);
        line->Num = num;
        line->Name = name;
        line->FSumma = sum;
        for (const TExecutor &e : executors) {
            std::unique_ptr<TIspol> p = line->CollIsp->CreateIspol();
            p->Dolgnost = QString::fromUtf8(e.post);
            p->Kol = e.kol;
            p->KolDays = e.days;
            p->ZP1 = e.zp1;
            p->FZPVsego = e.total;
            p->DogovorType = e.contract;
            line->CollIsp->Add(std::move(p));
        }
        TRascenkaManual &raw = *line;
        Smeta.Rasc->Add(std::move(line));
        Smeta.Rasc->SetDigCount(2);
        return raw;
    }
    // The list is a parameter because the same helper fills the estimate's own components and the
    // project's additional costs. The returned reference lets a test set a formula or flags after
    // the list has taken ownership.
    TDopZatrati &AddCost(TCollDopZatrati &list, const QString &name, const QString &var, double value)
    {
        auto dz = std::make_unique<TDopZatrati>();
        dz->Name[0] = name;
        dz->Name[1] = name;
        dz->SetNameVar(var);
        dz->Value = value;
        TDopZatrati &raw = *dz;
        list.Add(std::move(dz));
        return raw;
    }
    // The workbook is kept in the fixture and replaced by each call, while the returned sheet
    // holds its own copy of the cells. The dialog is passed because the exporter writes its
    // caption and progress there.
    std::unique_ptr<TSavedSheet> Export()
    {
        TConvExcelContext ctx;
        ctx.Proj = &Proj;
        ctx.SmDoc = &Smeta;
        ctx.SmetaDocType = 2;
        ctx.Dialog = &Dialog;
        Workbook = SmetaManualExcel(ctx);
        return std::make_unique<TSavedSheet>(*Workbook);
    }

    ScopedLanguage Russian{QStringLiteral("ru")};
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
    TSmetaDocumentManual Smeta{&Proj};
    TfmConvExcel Dialog{nullptr};
    std::unique_ptr<TvteXLSWorkbook> Workbook;
};


TEST_F(ExportManual, TitleBlockOfAnOrdinaryEstimate)
{
    SetType(0);
    const auto s = Export();
    EXPECT_EQ(s->Text(1, 6), QStringLiteral("Форма № 3-П"));
    EXPECT_EQ(s->Text(2, 0), QStringLiteral("Приложение к приказу № 7"));
    EXPECT_EQ(s->Text(3, 6), QStringLiteral("Заказ № _______"));
    EXPECT_EQ(s->Text(6, 0), QStringLiteral("СМЕТА №3-1"));
    EXPECT_TRUE(s->Merged(6, 7, 0, 7));
    EXPECT_EQ(s->Font(6, 0)["name"], "Times New Roman");
    // Font heights are in twentieths of a point, so 280 is 14 points.
    EXPECT_EQ(s->Font(6, 0)["height"], 280);
    EXPECT_EQ(s->Text(7, 0), QStringLiteral("на проектные (изыскательские) работы"));
    EXPECT_TRUE(s->Text(8, 0).endsWith(QStringLiteral("изыскательских работ : ")));
    EXPECT_EQ(s->Text(8, 2), QStringLiteral("Школа\nкорпус 2"));
    // The caption takes five lines over columns 0-1: 12.75 * 5 + 9.
    EXPECT_EQ(s->Height(8), 72.75);
    EXPECT_EQ(s->Text(9, 0), QStringLiteral("Наименование проектной организации: Проектный институт"));
    EXPECT_EQ(s->Text(10, 0), QStringLiteral("Наименование организации-заказчика: ") + QString(47, QChar('_')));
    // This row stays empty between the title block and the table, whose header starts in row 12.
    EXPECT_EQ(s->Text(11, 0), QString());
    EXPECT_EQ(Dialog.lb_caption->text(), QStringLiteral("Вывод данных"));
    EXPECT_EQ(Dialog.pbar->value(), 1);
}

// The calculation variant decides the header rows, the rows per executor
// and whether the estimate's total row comes; an executor's values stand in
// the row of his kind of contract.
TEST_F(ExportManual, TheCalculationVariantShapesTheTable)
{
    // Two executors take two rows each in variants 0 and 2: the line starts in row 16, its total
    // is in 20 and the grand total in 23. In variants 1 and 3 they take one row each: start 15,
    // line total 17, estimate's total 19, grand total 21.
    const struct {
        int type;
        int numbers; // the row of the column numbers
        const char *caption5;
        int k;      // rows of the line above its total row
        int total;  // the estimate's total row, -1 none
        int grand;  // the grand total's row
    } cases[] = {
        {0, 15, "Основная заработная плата за 1 день,грн", 4, -1, 23},
        {2, 15, "Основная заработная плата за 1 день,грн", 4, -1, 23},
        {1, 14, "Показатель сметной стоимости в расчете на 1 чел-день,грн", 2, 19, 21},
        {3, 14, "Показатель сметной стоимости в расчете на 1 чел-день,грн", 2, 19, 21},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // The previous variant's line has to go first, or the new one would start further down.
        // The variant is set before AddLine so that the new line is built for it.
        Smeta.Rasc->Clear();
        SetType(c.type);
        AddLine(QStringLiteral("1"), QStringLiteral("Обмерные работы"), 4500,
                {{"Инженер", 1, 10, 150, 1500, 0}, {"Геодезист", 2, 5, 300, 3000, 1}});
        Smeta.FSummaBezNds = 4500;
        const auto s = Export();
        EXPECT_EQ(s->Text(12, 5), QString::fromUtf8(c.caption5));
        EXPECT_EQ(s->Text(12, 2), QStringLiteral("Исполнители"));
        EXPECT_EQ(s->Text(c.numbers, 6), QStringLiteral("7"));
        EXPECT_EQ((*s->Cell(c.numbers, 6))["type"], "number");
        const int y = c.numbers + 1;
        EXPECT_EQ(s->Text(y, 0), QStringLiteral("1"));
        // The end row is exclusive: with four executor rows from 16, the number covers 16 to 20,
        // the last being the line's total, while the name covers 16 to 19.
        EXPECT_TRUE(s->Merged(y, y + c.k + 1, 0, 1)) << "the number spans the line's total row";
        EXPECT_TRUE(s->Merged(y, y + c.k, 1, 2));
        EXPECT_EQ(s->Text(y, 3), QStringLiteral("Инженер"));
        // Four rows for two executors mark the variants that separate labour from civil-law
        // contracts; the others have a single row per executor and no captions for the kinds.
        if (c.k == 4) {
            EXPECT_EQ(s->Text(13, 4), QStringLiteral("по трудовым договорам"));
            EXPECT_EQ(s->Text(14, 4), QStringLiteral("по гражданско-правовым договорам"));
            EXPECT_EQ(s->Text(14, 5), QStringLiteral("Вознаграждение по ГПД за 1 день,грн"));
            EXPECT_TRUE(s->Merged(y, y + 2, 2, 3));
            EXPECT_TRUE(s->Merged(y, y + 2, 6, 7));
            // Labour contract: values above, a dash below; civil-law: the
            // other way round.
            const char *rows[4][2] = {{"10", "150"}, {" - ", " - "}, {" - ", " - "}, {"5", "300"}};
            // The engineer has a labour contract, so 10 and 150 stand in his first row. The
            // surveyor has a civil-law one, so his 5 and 300 stand in his second.
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(s->Text(y + i, 4), QString::fromUtf8(rows[i][0])) << i;
                EXPECT_EQ(s->Text(y + i, 5), QString::fromUtf8(rows[i][1])) << i;
            }
            EXPECT_EQ(s->Text(y + 2, 3), QStringLiteral("Геодезист"));
            EXPECT_EQ(s->Text(y + 2, 6), QStringLiteral("3 000,00"));
        } else {
            EXPECT_EQ(s->Text(13, 2), QStringLiteral("количество"));
            EXPECT_TRUE(s->Merged(12, 14, 5, 6));
            EXPECT_EQ(s->Text(y, 4), QStringLiteral("10"));
            EXPECT_EQ(s->Text(y + 1, 3), QStringLiteral("Геодезист"));
            EXPECT_EQ(s->Text(y + 1, 4), QStringLiteral("5"));
            EXPECT_EQ(s->Text(y + 1, 6), QStringLiteral("3 000,00"));
        }
        EXPECT_EQ(s->Text(y + c.k, 1), QStringLiteral("Итого по расценке"));
        EXPECT_EQ(s->Text(y + c.k, 6), QStringLiteral("4 500,00"));
        EXPECT_EQ(s->Text(y + c.k + 1, 1), QString()) << "the empty row that closes the lines";
        if (c.total >= 0) {
            EXPECT_EQ(s->Text(c.total, 1), QStringLiteral("Итого по смете"));
            EXPECT_EQ(s->Text(c.total, 6), QStringLiteral("4 500,00"));
            EXPECT_EQ(s->Height(c.total), 29.25);
        }
        // With -1 for the total the condition holds in each row, so the loop shows that the
        // estimate's total is absent; otherwise it shows that there is no second one.
        for (int row = y + c.k + 1; row < c.grand; ++row)
            if (row != c.total) {
                EXPECT_NE(s->Text(row, 1), QStringLiteral("Итого по смете")) << row;
            }
        // The amount in words follows in the same cell, so only its beginning is compared.
        EXPECT_TRUE(s->Text(c.grand, 1).startsWith(QStringLiteral("Всего по смете: 7 500,50 (семь тысяч")))
            << s->Text(c.grand, 1).toStdString();
        EXPECT_EQ(s->Text(c.grand + 2, 1), QStringLiteral("Главный инженер"));
        EXPECT_EQ(s->Text(c.grand + 2, 2), QString(17, QChar('_')));
        EXPECT_EQ(s->Text(c.grand + 2, 4), QString(12, QChar(' ')) + QStringLiteral("Петров П. П."));
        EXPECT_EQ(s->Text(c.grand + 4, 1), QStringLiteral("М. П. "));
        EXPECT_TRUE(s->Text(c.grand + 6, 1).startsWith(QStringLiteral("\"______\" ")));
    }
}

// A line without executors still takes its rows above its total row.
TEST_F(ExportManual, ALineWithoutExecutorsSpansItsRows)
{
    // In this variant an empty line still reserves the two rows of one executor, 16 and 17, with
    // its total in 18. The second line then starts in 19 and has its total in 21.
    SetType(0);
    AddLine(QStringLiteral("1"), QStringLiteral("Согласование"), 0, {});
    AddLine(QStringLiteral("2"), QStringLiteral("Обмеры"), 300, {{"Техник", 1, 2, 150, 300, 0}});
    const auto s = Export();
    EXPECT_TRUE(s->Merged(16, 19, 0, 1));
    EXPECT_TRUE(s->Merged(16, 18, 1, 2));
    EXPECT_EQ(s->Text(18, 1), QStringLiteral("Итого по расценке"));
    // A zero sum reads "0", without the two decimals other amounts have.
    EXPECT_EQ(s->Text(18, 6), QStringLiteral("0"));
    EXPECT_EQ(s->Text(19, 0), QStringLiteral("2"));
    EXPECT_EQ(s->Text(21, 6), QStringLiteral("300,00"));
    EXPECT_EQ(s->Text(22, 1), QString()) << "the row that closes the lines";
}

// The cost components: headings carry no number, the civil-law wages are
// item "1а." and numbering goes on with 2; a computed line that came to
// nothing is left out, a text line keeps its place with a blank amount.
TEST_F(ExportManual, CostComponentsAndTheProjectsAdditionalCosts)
{
    SetType(1);
    Opt().IsPrint3P_Details = true;
    AddLine(QStringLiteral("1"), QStringLiteral("Обмеры"), 1500, {{"Техник", 1, 10, 150, 1500, 0}});
    Smeta.FSummaBezNds = 2200;
    AddCost(*Smeta.Rasch, QStringLiteral("Затраты"), QStringLiteral("ЗАТР$"), 0);
    // The # signs separate the parts of the formula and are printed as spaces: "1000#*#1" becomes
    // "1000 * 1", followed by the result on the same line.
    AddCost(*Smeta.Rasch, QStringLiteral("Основная зарплата"), QStringLiteral("BASIC_SALARY"), 1000).FormulaDig =
        QStringLiteral("1000#*#1");
    AddCost(*Smeta.Rasch, QStringLiteral("Вознаграждение по ГПД"), QStringLiteral("ЗП_ГРАЖД"), 500);
    // This zero cost has a variable and takes neither a row nor a number, so the travel cost after
    // it becomes item 2.
    AddCost(*Smeta.Rasch, QStringLiteral("Непредвиденные"), QStringLiteral("NEPR"), 0);
    AddCost(*Smeta.Rasch, QStringLiteral("Командировочные"), QStringLiteral("KOM"), 200);
    AddCost(*Smeta.Rasch,
            QStringLiteral("Примечание: расходы на проезд к месту работ и обратно учтены в командировочных"),
            QString(), 0);
    TDopZatrati &proj = AddCost(*Proj.DopZat, QStringLiteral("НДС"), QStringLiteral("NDS"), 440);
    proj.IsLocSmt = true;
    // The leading # leaves no extra space: the formula follows the name as "НДС 2200 * 0,2", which
    // agrees with the value of 440.
    proj.FormulaDig = QStringLiteral("#2200#*#0,2");
    proj.FormatBold = true;
    // With IsLocSmt off the line takes no row, so the table's bottom edge comes directly after the
    // tax in row 24.
    AddCost(*Proj.DopZat, QStringLiteral("Для сводной"), QStringLiteral("SV"), 1).IsLocSmt = false;
    const auto s = Export();
    // The line in row 15, its total 16, the closing row 17, the estimate's
    // total 18.
    EXPECT_EQ(s->Text(18, 1), QStringLiteral("Итого по смете\nв том числе:"));
    EXPECT_EQ(s->Text(18, 6), QStringLiteral("2 200,00"));
    // A blank amount is one space, not an empty string. The taller height belongs to rows with two
    // lines of text, either from a formula or because a long name wraps.
    const struct {
        const char *number, *text, *amount;
        double height;
    } rows[] = {
        {"", "Затраты", " ", 18.75},
        {"1.", "Основная зарплата,грн\n1000 * 1 = 1 000,00", "1 000,00", 29.75},
        {"1а.", "Вознаграждение по ГПД,грн", "500,00", 18.75},
        {"2.", "Командировочные,грн", "200,00", 18.75},
        {"3.", "Примечание: расходы на проезд к месту работ и обратно учтены в командировочных,грн", " ", 29.75},
    };
    int row = 19;
    for (const auto &r : rows) {
        SCOPED_TRACE(row);
        EXPECT_EQ(s->Text(row, 0), QString::fromUtf8(r.number));
        EXPECT_EQ(s->Text(row, 1), QString::fromUtf8(r.text));
        EXPECT_EQ(s->Text(row, 6), QString::fromUtf8(r.amount));
        EXPECT_EQ(s->Height(row), r.height);
        EXPECT_EQ((*s->Cell(row, 6))["borders"], nlohmann::json::parse("[1,1,0,0]")) << "side edges only";
        ++row;
    }
    EXPECT_EQ(s->Text(24, 1), QStringLiteral("НДС 2200 * 0,2"));
    EXPECT_EQ(s->Text(24, 6), QStringLiteral("440,00"));
    // FormatBold on the project's cost reaches the amount cell as font weight 1000.
    EXPECT_EQ(s->Font(24, 6)["weight"], 1000);
    // Cell gives null when nothing was stored at that place, so the test must stop here before the
    // borders are read through the pointer.
    ASSERT_NE(s->Cell(25, 0), nullptr);
    EXPECT_EQ((*s->Cell(25, 0))["borders"], nlohmann::json::parse("[0,0,1,0]")) << "the table's bottom edge";
    EXPECT_TRUE(s->Text(26, 1).startsWith(QStringLiteral("Всего по смете: 7 500,50 (")));
}

// The contract price form has no form number, appendix or order lines, so the title moves from row
// 6 to 3 and the rest follows: the table header from 12 to 9 and the first line from 16 to 13.
TEST_F(ExportManual, ContractPriceInUkrainian)
{
    SetType(0);
    Proj.LangPrn = 1;
    Opt().IsDogovorPrice = true;
    AddLine(QStringLiteral("1"), QStringLiteral("Обміри"), 1500, {{"Технік", 1, 10, 150, 1500, 0}});
    // The line still appears in row 17 although IsPrint is off, and under the contract price
    // caption instead of its own name.
    TDopZatrati &sum = AddCost(*Proj.DopZat, QStringLiteral("Сума по документу"), QString(), 1500);
    sum.KindDZ = 1;
    sum.IsLocSmt = true;
    sum.IsPrint = false;
    const auto s = Export();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 7; ++col) {
            EXPECT_EQ(s->Text(row, col), QString()) << row << ", " << col;
        }
    EXPECT_EQ(s->Text(3, 0), QStringLiteral("Договірна ціна № 3-1"));
    EXPECT_EQ(s->Text(4, 0), QString());
    EXPECT_TRUE(s->Text(5, 0).endsWith(QStringLiteral("вишукувальних робіт: ")));
    EXPECT_EQ(s->Text(7, 0), QStringLiteral("Найменування організації-замовника: ") + QString(47, QChar('_')));
    EXPECT_EQ(s->Text(9, 0), QStringLiteral("№   п/п"));
    EXPECT_EQ(s->Text(10, 4), QStringLiteral("за трудовими договорами"));
    EXPECT_EQ(s->Text(13, 1), QStringLiteral("Обміри"));
    EXPECT_EQ(s->Text(15, 1), QStringLiteral("Всього за розцінкою"));
    EXPECT_EQ(s->Text(17, 1), QStringLiteral("Всього за договірною ціною "));
    // The single executor fills rows 13 and 14, the line's total is in 15 and the project's sum in
    // 17, which puts the grand total in 19.
    EXPECT_TRUE(s->Text(19, 1).startsWith(QStringLiteral("Разом за договірною ціною: 7 500,50 (сім тисяч")))
        << s->Text(19, 1).toStdString();
}

} // namespace
