// An estimate by rates (form 2-П) in the workbook, read back with xlrd.
#include "ExportFixtures.h"

#include "UClassCollRascenkaParent.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassRascenkaRazdel.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"

#include <QProgressBar>

namespace {

// Prepares a small estimate and its project, passes them straight to Smeta2PExcel without a file
// dialog, and reads the resulting workbook back through TSavedSheet. The tests find cells by fixed
// row numbers, so SetUp empties or fixes whatever would add rows, and a test that adds a line or
// an option must count the shift it causes.
class Export2P : public ::testing::Test {
protected:
    void SetUp() override
    {
        Smeta.TypeSmeta = tdBase;
        Smeta.Num = QStringLiteral("2-1-7");
        Smeta.NameStrojka = QStringLiteral("Школа на 600 мест");
        Proj.ZakazNum = QStringLiteral("З-15");
        Proj.NamePodryad = QStringLiteral("Проектный институт");
        // Two decimals, which is why 1500 is expected as "1 500,00".
        Proj.FDigCount = 2;
        // The grand total is a stored value and is not worked out from the lines: it prints as 1
        // 234 567,89 even where the only line is worth 1500.
        Proj.FSummaAll = 1234567.89;
        // Entries in either list of additional costs would take rows of their own below the
        // estimate's total and move what follows.
        Proj.DopZat->Clear();
        Smeta.Rasch->Clear();
        // One printed signature.
        TCollPodpis &signs = *Opt().Podpis;
        // Just the first signature is printed, so the signatures take a known number of rows. The
        // two lines after the loop rely on the list having at least one entry.
        for (int i = 0; i < signs.Count(); ++i)
            signs.Item(i)->IsPrint = i == 0;
        signs.Item(0)->Dolg[0] = QStringLiteral("Главный инженер");
        signs.Item(0)->Name[0] = QStringLiteral("Петров П. П.");
        Opt().IsPrintMPZakazchik = false;
    }
    // The options entry with the same number as the SmetaDocType given to the export.
    TPrintDoc &Opt() { return *Smeta.PrintOpt->Item(1); }
    // Adds a line and raises the total of the list it goes into, but not the totals of enclosing
    // lists. The reference is taken before ownership moves to the list and is good for as long as
    // the list keeps the line.
    TExportLine &AddLine(TCollRascenkaParent &list, const QString &num, const QString &text, double sum)
    {
        auto line = std::make_unique<TExportLine>(num, text, sum);
        TExportLine &raw = *line;
        list.Add(std::move(line));
        list.FSummaBezNds += sum;
        return raw;
    }
    // Starts from a fresh context each time, so a test may change the estimate and export again.
    // The workbook is kept in the fixture, while the caller owns the sheet read back.
    std::unique_ptr<TSavedSheet> Export()
    {
        Ctx = TConvExcelContext();
        Ctx.Proj = &Proj;
        Ctx.SmDoc = &Smeta;
        Ctx.SmetaDocType = 1;
        Ctx.Dialog = &Dialog;
        Workbook = Smeta2PExcel(Ctx);
        return std::make_unique<TSavedSheet>(*Workbook);
    }

    // These two fix the language of the captions and the separators, a comma for decimals and a
    // space for thousands, independently of the machine's settings.
    ScopedLanguage Russian{QStringLiteral("ru")};
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
    TSmetaDocumentBase Smeta{&Proj};
    // Never shown; it lends the export its progress bar, which the test of nested sections reads
    // afterwards.
    TfmConvExcel Dialog{nullptr};
    TConvExcelContext Ctx;
    std::unique_ptr<TvteXLSWorkbook> Workbook;
};


// One rate line, a coefficient of 1, no percentages or additional costs,
// one signature, no customer seal.
TEST_F(Export2P, RowsOfAnOrdinaryEstimate)
{
    AddLine(*Smeta.Rasc, QStringLiteral("1"), QStringLiteral("Обмерные работы"), 1500);
    const auto s = Export();
    const std::vector<int> filled = s->FilledRows();
    // Row 12 holds the column numbers, 13 the rate line, 14 the estimate's total, 16 the grand
    // total, 18 the signature, 20 the seal and 22 the date. The rows in the second list are the
    // gaps between these blocks and must stay empty.
    for (int row : {1, 2, 5, 7, 8, 9, 11, 12, 13, 14, 16, 18, 20, 22})
        EXPECT_NE(std::find(filled.begin(), filled.end(), row), filled.end()) << row;
    for (int row : {0, 3, 4, 10, 15, 17, 19, 21, 23})
        EXPECT_EQ(std::find(filled.begin(), filled.end(), row), filled.end()) << row;

    EXPECT_EQ(s->Text(1, 4), QStringLiteral("Форма № 2-П"));
    EXPECT_EQ(s->Text(2, 4), QStringLiteral("Заказ № З-15"));
    EXPECT_EQ(s->Text(5, 0), QStringLiteral("СМЕТА №2-1-7"));
    EXPECT_EQ(s->Text(7, 2), QStringLiteral("Школа на 600 мест"));
    EXPECT_EQ(s->Text(9, 2), QString(47, QChar('_'))) << "no customer";
    EXPECT_EQ(s->Text(12, 2), QStringLiteral("3"));
    EXPECT_EQ((*s->Cell(12, 2))["type"], "number") << "the column numbers are integers";
    EXPECT_EQ(s->Text(13, 0), QStringLiteral("1"));
    EXPECT_EQ(s->Text(13, 2), QStringLiteral("СЦП\nтабл. 5"));
    EXPECT_EQ(s->Text(13, 4), QStringLiteral("1 500,00"));
    EXPECT_EQ((*s->Cell(13, 4))["type"], "text") << "amounts are formatted text";
    EXPECT_EQ(s->Text(14, 1), QStringLiteral("Итого по смете"));
    EXPECT_EQ(s->Text(14, 4), QStringLiteral("1 500,00"));
    EXPECT_TRUE(s->Text(16, 1).startsWith(QStringLiteral("Всего по смете: 1 234 567,89 (один миллион")))
        << s->Text(16, 1).toStdString();
    EXPECT_EQ(s->Text(18, 1), QStringLiteral("Главный инженер"));
    EXPECT_EQ(s->Text(18, 3), QString(12, QChar(' ')) + QStringLiteral("Петров П. П."));
    EXPECT_EQ(s->Text(20, 1), QStringLiteral("М. П. "));
    EXPECT_TRUE(s->Text(22, 1).startsWith(QStringLiteral("\"______\" ")));
    // The upper bounds are exclusive: this is row 5 alone, columns 0 to 4.
    EXPECT_TRUE(s->Merged(5, 6, 0, 5)) << "the heading spans the five columns";
    EXPECT_EQ(s->Font(5, 0)["name"], "Times New Roman");
    // xlrd gives font heights in twentieths of a point, so 280 is 14 points.
    EXPECT_EQ(s->Font(5, 0)["height"], 280);
    EXPECT_EQ(s->Height(5), 24);
    EXPECT_EQ((*s->Cell(13, 4))["borders"], nlohmann::json::parse("[1,1,1,0]"));
}

// Label rows grow with the longer of label and value: the Russian object
// caption (118 characters over 34) makes 60, a 300-character object 85.5,
// the contractor and customer captions 34.5.
TEST_F(Export2P, LabelRowsGrowWithTheirTexts)
{
    AddLine(*Smeta.Rasc, QStringLiteral("1"), QStringLiteral("Обмерные работы"), 1500);
    auto s = Export();
    EXPECT_EQ(s->Height(7), 60);
    EXPECT_EQ(s->Height(8), 34.5);
    EXPECT_EQ(s->Height(9), 34.5);
    Smeta.NameStrojka = QString(300, QChar(u'ш'));
    // The second export in the same test shows that the height follows the longer value: row 7
    // goes from 60 to 85.5.
    s = Export();
    EXPECT_EQ(s->Height(7), 85.5);
}

// Amounts in thousands everywhere but the coefficient's total and the grand
// total; the header says so.
TEST_F(Export2P, ThousandsLeaveTheCoefficientTotalAndTheGrandTotalInHryvnias)
{
    AddLine(*Smeta.Rasc, QStringLiteral("1"), QStringLiteral("Обмерные работы"), 1500);
    // Switches the amounts to thousands and adds three decimals to the project's two: 1500 becomes
    // 1.5 and prints as "1,50000". The amounts left in hryvnias get the five decimals as well.
    Opt().RoundDig = 1;
    TCollKoefficentDC &dc = *Smeta.GetKoeffDCList();
    dc.Clear();
    auto k = std::make_unique<TKoefficent>();
    k->Name[0] = QStringLiteral("Договорной коэффициент");
    k->set_DefValI(1.25);
    k->IsCalculate = true;
    dc.Add(std::move(k));
    // The total with the coefficient is 1500 * 1.25 = 1875, printed undivided in row 16, whereas
    // the cost of 2500 below it prints as 2,50000.
    Smeta.FSumZP = 1500;
    auto dz = std::make_unique<TDopZatrati>();
    dz->Name[0] = QStringLiteral("Командировочные");
    dz->Value = 2500;
    Smeta.Rasch->Add(std::move(dz));
    const auto s = Export();
    EXPECT_EQ(s->Text(11, 4), QStringLiteral("Стоимость, тыс.грн"));
    EXPECT_EQ(s->Text(13, 4), QStringLiteral("1,50000"));
    EXPECT_EQ(s->Text(14, 4), QStringLiteral("1,50000"));
    EXPECT_EQ(s->Text(15, 1), QStringLiteral("Договорной коэффициент"));
    EXPECT_EQ(s->Text(15, 3), QStringLiteral("1,25"));
    EXPECT_EQ(s->Text(16, 4), QStringLiteral("1 875,00000")) << "the coefficient's total stays in hryvnias";
    EXPECT_EQ(s->Text(17, 1), QStringLiteral("Командировочные"));
    EXPECT_EQ(s->Text(17, 4), QStringLiteral("2,50000"));
    EXPECT_TRUE(s->Text(19, 1).startsWith(QStringLiteral("Всего по смете: 1 234 567,89000 ("))) << s->Text(19, 1).toStdString();
}

// Sections recurse to any depth; each closes with its own total. The
// progress bar counts the lines of the estimate's own list only.
TEST_F(Export2P, NestedSectionsAndTheProgress)
{
    // The tree is a line of 100 and a section, which holds a line of 200 and an inner section with
    // a line of 300 and one of 50 switched off.
    TCollRascenkaParent &rasc = *Smeta.Rasc;
    AddLine(rasc, QStringLiteral("1"), QStringLiteral("Обмерные работы"), 100);
    auto outer = std::make_unique<TRascenkaRazdel>(&rasc);
    // The pointer is taken before the section moves into the list, which owns it from then on.
    TRascenkaRazdel *o = outer.get();
    rasc.Add(std::move(outer));
    AddLine(*o->CollRasc, QStringLiteral("2"), QStringLiteral("Изыскания"), 200);
    auto inner = std::make_unique<TRascenkaRazdel>(o->CollRasc.get());
    TRascenkaRazdel *in = inner.get();
    o->CollRasc->Add(std::move(inner));
    AddLine(*in->CollRasc, QStringLiteral("3"), QStringLiteral("Бурение"), 300);
    AddLine(*in->CollRasc, QStringLiteral("4"), QStringLiteral("Отключено"), 50).Off();
    // Set after the last AddLine, which has also added the 50 of the switched-off line. The totals
    // are 300 inside, 200 + 300 = 500 around it and 100 + 500 = 600 for the estimate.
    in->CollRasc->FSummaBezNds = 300;
    o->CollRasc->FSummaBezNds = 500;
    rasc.FSummaBezNds = 600;
    const auto s = Export();
    // Rows 14 and 16 are the headings of the two sections. The switched-off line takes no row: the
    // inner total in 18 directly follows the line in 17.
    const struct {
        int row;
        const char *col1;
        const char *amount;
    } rows[] = {
        {13, "Обмерные работы", "100,00"},  {15, "Изыскания", "200,00"}, {17, "Бурение", "300,00"},
        {18, "Итого по разделу", "300,00"}, {19, "Итого по разделу", "500,00"}, {20, "Итого по смете", "600,00"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(s->Text(r.row, 1), QString::fromUtf8(r.col1)) << r.row;
        EXPECT_EQ(s->Text(r.row, 4), QString::fromUtf8(r.amount)) << r.row;
    }
    EXPECT_EQ(s->Text(14, 4), QString()) << "a section has no amount of its own";
    // The estimate's own list has two entries, the line and the outer section; with the header
    // step that makes 3, however many lines the sections hold.
    EXPECT_EQ(Dialog.pbar->maximum(), 3);
    EXPECT_EQ(Dialog.pbar->value(), 3) << "the header step and the two lines of the estimate's own list";
}

// A contract price drops the form rows at the top, so its heading stands in row 3 instead of 5 and
// the estimate's total in row 12 instead of 14. The test also fixes which additional costs of zero
// are printed.
TEST_F(Export2P, ContractPriceAndAdditionalCosts)
{
    AddLine(*Smeta.Rasc, QStringLiteral("1"), QStringLiteral("Обмерные работы"), 1500);
    Opt().IsDogovorPrice = true;
    // The first has a variable and a value of zero and is left out. The second is zero too but has
    // no variable, so it stays in row 13, and the third has a value and follows in row 14.
    const struct {
        const char *name;
        const char *var;
        double value;
    } own[] = {{"Непредвиденные", "NEPR", 0}, {"Командировочные", "", 0}, {"Транспорт", "TRANS", 120.5}};
    for (const auto &l : own) {
        auto dz = std::make_unique<TDopZatrati>();
        dz->Name[0] = QString::fromUtf8(l.name);
        dz->SetNameVar(QString::fromUtf8(l.var));
        dz->Value = l.value;
        Smeta.Rasch->Add(std::move(dz));
    }
    auto sum = std::make_unique<TDopZatrati>();
    sum->Name[0] = QStringLiteral("Сумма документа");
    // This kind of project line is printed under the contract-price caption in row 15, not under
    // the name given above.
    sum->KindDZ = 1;
    sum->IsLocSmt = true;
    sum->Value = 0;
    Proj.DopZat->Add(std::move(sum));
    const auto s = Export();
    // The joined text is empty only if both cells are.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(s->Text(row, 0) + s->Text(row, 4), QString()) << row;
    EXPECT_EQ(s->Text(3, 0), QStringLiteral("Договорная цена № 2-1-7"));
    EXPECT_EQ(s->Text(4, 0), QString());
    EXPECT_EQ(s->Text(12, 1), QStringLiteral("Итого по договорной цене"));
    EXPECT_EQ(s->Text(13, 1), QStringLiteral("Командировочные"));
    EXPECT_EQ(s->Text(13, 4), QStringLiteral("0")) << "the mask prints zero as 0";
    EXPECT_EQ(s->Text(14, 1), QStringLiteral("Транспорт"));
    EXPECT_EQ(s->Text(15, 1), QStringLiteral("Всего по договорной цене"));
    EXPECT_EQ(s->Text(15, 4), QStringLiteral("0")) << "project lines are never left out for zero";
    EXPECT_TRUE(s->Text(17, 1).startsWith(QStringLiteral("Всего по договорной цене: ")));
}

} // namespace
