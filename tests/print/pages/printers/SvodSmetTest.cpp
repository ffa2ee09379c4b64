// The printer of the summary estimate (form 1-П) on the recording device of
// 254 dots per inch whose characters are 10 pixels wide and 40 high (a row
// of any font is 50 page units, one pixel per page unit).
#include "FakeDC.h"
#include "RecordedPages.h"
#include "PdfPages.h"
#include "TestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"
#include "UClassTypeAndConst.h"
#include "URatesContext.h"
#include "Util.h"
#include "prSvodSmet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An estimate of a kind whose amounts the summary splits by its kind of
// costs (or, for form 2-П, by its survey kind).
class TKindSmeta : public TSmetaDocument {
public:
    // The kind of costs and the estimate kind are fixed here and handed back by the two overrides.
    // TypeSmeta is inherited, so it is assigned in the body: an initializer list takes only the
    // class's own members and its bases. The tests pass smetaKind for tdBase alone; the other
    // types leave it at -1 and are told apart by their kind of costs.
    TKindSmeta(TCollSmetaDocument *proj, int type, TVidZatrat vz, int32_t smetaKind = -1)
        : TSmetaDocument(proj), Vz(vz), SmetaKind(smetaKind)
    {
        TypeSmeta = type;
    }
    TVidZatrat GetVidzatratKind() const override { return Vz; }
    int32_t GetSmetaKind() const override { return SmetaKind; }
    TVidZatrat Vz;
    int32_t SmetaKind;
};

// Members are built in the order of declaration and destroyed in reverse. The separators and the
// language are therefore in force before the project and the printer exist, and Lay has to stay
// above Printer, which is constructed from it.
class SvodSmetPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        Proj.Num = QStringLiteral("12");
        Proj.ProjNum = 1024;
        Proj.NameStrojka = QStringLiteral("Школа на 600 мест");
        Proj.NamePodryad = QStringLiteral("Проектный институт");
        Proj.NameZakaz = QStringLiteral("Отдел образования");
        Proj.FDigCount = 2;
        Proj.FSummaAll = 1234567.89;
        // Emptied so that the only additional costs on the page are those a test adds itself.
        Proj.DopZat->Clear();
        Lay.MyPages.ClearMyPages();
    }
    // Ownership passes to the project. The number is the last character of the name, "A" for
    // "Смета A", so a test can derive the expected number cell from the name.
    TSmetaDocument &Add(std::unique_ptr<TSmetaDocument> smeta, const QString &name, double sum)
    {
        smeta->NameStrojka = name;
        smeta->Num = name.right(1);
        smeta->FSummaBezNds = sum;
        return *Proj.Add(std::move(smeta));
    }
    void Print()
    {
        // Several tests print more than once, and Texts must see the last printing only.
        Lay.MyPages.ClearMyPages();
        // ASSERT leaves only this helper, so after a failed printing the test still runs on to its
        // own checks.
        ASSERT_TRUE(Printer.Print(Dc, Proj, nullptr, 1, 10, 2150, 2800, 0, 0));
    }
    QStringList Calls(int page) const
    {
        // A fresh device for each replay keeps the calls of one page apart from those of another.
        // EXPECT is used because ASSERT needs a function returning void.
        TFakeDC out;
        EXPECT_TRUE(Lay.MyPages.Play(page, out, 1, 1, 0, 0));
        return out.Calls;
    }
    QStringList Texts() const
    {
        QStringList texts;
        // CountPages is the index of the last page, hence the <=. A recorded text is the word
        // "text", two more fields and then the words; taking everything from the fourth field on
        // keeps inner and leading spaces, so "text 10 20  Итого" gives " Итого". The expected
        // cells below rely on that leading space.
        for (int page = 0; page <= Lay.MyPages.CountPages; ++page)
            for (const QString &call : Calls(page))
                if (call.startsWith(QStringLiteral("text ")))
                    texts << call.section(QChar(' '), 3);
        return texts;
    }
    TPrintDoc &Opt() { return *Proj.PrintOpt->Item(0); }

    // Decimal comma and a space between thousands: the expected texts, such as "1 234 567,89", are
    // written for these separators.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    ScopedLanguage Russian{QStringLiteral("ru")};
    TPrLayout Lay;
    TFakeDC Dc{254, 10, 40};
    TCollSmetaDocument Proj;
    prSvodSmet Printer{Lay};
};

} // namespace

TEST_F(SvodSmetPrinter, SevenColumnsClampedToTheirLimits)
{
    // Seven columns need eight bounds, the last equal to the table width. At 2000 the widths are
    // 100, 520, 560, 180, 200, 200 and 240; at 1800 they are 100, 468, 454, 162, 200, 200 and 216,
    // so the first column and the two of 200 do not shrink with the table.
    struct Case {
        int32_t W;
        std::vector<int32_t> bounds;
    } cases[] = {
        {2000, {0, 100, 620, 1180, 1360, 1560, 1760, 2000}},
        // a narrow table: every share at its minimum, the name takes the rest
        {1800, {0, 100, 568, 1022, 1184, 1384, 1584, 1800}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.W);
        Printer.SetTableColumns(c.W);
        EXPECT_EQ(Printer.columns, c.bounds);
    }
    // The loop left the bounds of the 1800 table, so the width is set again. Each bound of the
    // four-column table is also a bound of the seven-column one at this width, which keeps the
    // vertical rules of both in line.
    Printer.SetTableColumns(2000);
    EXPECT_EQ(Printer.columnsVid, (std::vector<int32_t>{0, 100, 1180, 1560, 2000}));
}

TEST_F(SvodSmetPrinter, ThousandsWithoutDecimalsAndTheFullAmountInWords)
{
    // Kind 0 makes this a design estimate, so its amount stands in the design and total columns.
    // With no digits the amount is divided by 1000 and shown with three decimals: 1 234 567,89
    // becomes 1 234,568. The words still spell the undivided amount, down to the 89 kopecks.
    Add(std::make_unique<TKindSmeta>(&Proj, tdBase, vzNone, 0), QStringLiteral("Смета A"), 1234567.89);
    Proj.FSummaBezNDS = 1234567.89;
    struct Case {
        uint8_t digits;
        const char *heading;
        const char *amount;
        const char *total;
    } cases[] = {
        {0, "тыс.грн.", " 1 234,568", "Всего по сводной смете: 1 234,568 (один миллион двести тридцать четыре тысячи"},
        {2, " грн.", " 1 234 567,89", "Всего по сводной смете: 1 234 567,89 (один миллион двести тридцать четыре тысячи"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.digits);
        Proj.FDigCount = c.digits;
        Print();
        const QStringList t = Texts();
        EXPECT_TRUE(t.contains(QStringLiteral(" Полная стоимость работ,")));
        // The list is searched for a whole text, not a part of one, so " грн." is not satisfied by
        // " тыс.грн.".
        EXPECT_TRUE(t.contains(QChar(' ') + QString::fromUtf8(c.heading).trimmed())) << t.join('|').toStdString();
        EXPECT_EQ(Printer.ThousDiv, c.digits == 0 ? 1000 : 1);
        // the estimate's row: design works and the total
        EXPECT_EQ(t.count(QString::fromUtf8(c.amount)), 2 + 1 /* total row */ + 1) << t.join('|').toStdString();
        // The sentence can be recorded in several pieces; joining them and reducing runs of
        // whitespace to one space lets a phrase be found across the breaks.
        const QString all = t.join(QString()).simplified();
        EXPECT_TRUE(all.contains(QString::fromUtf8(c.total))) << all.toStdString();
        // the words end with the kopecks of the full amount
        EXPECT_TRUE(all.contains(QStringLiteral("89 копеек)"))) << all.toStdString();
    }
}

TEST_F(SvodSmetPrinter, TitleCarriesTheNumberOnlyWhenThereIsOne)
{
    // A number of blanks only counts as none: the title then ends after "СМЕТА " without the №
    // sign. The last two cases differ in the method alone, which changes one word of the Ukrainian
    // subtitle, "та" to "і".
    struct Case {
        const char *num;
        int lang;
        int method;
        const char *title;
        const char *sub;
    } cases[] = {
        {"12", 0, 0, "СВОДНАЯ СМЕТА №12", "на проектные и изыскательские работы"},
        {"  ", 0, 0, "СВОДНАЯ СМЕТА ", "на проектные и изыскательские работы"},
        {"12", 1, 0, "ЗВЕДЕНИЙ КОШТОРИС №12", "на проектні та вишукувальні роботи"},
        {"12", 1, 1, "ЗВЕДЕНИЙ КОШТОРИС №12", "на проектні і вишукувальні роботи"},
    };
    // The check after the loop reads the pages of the last case, so that case has to stay
    // Ukrainian with the number 12: 1024_ЗКР_12 is built from ProjNum and Num around the middle
    // part.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        Proj.Num = QString::fromUtf8(c.num);
        Proj.LangPrn = c.lang;
        Proj.FTypeSmeta = c.method;
        Print();
        const QStringList t = Texts();
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.title)));
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.sub)));
        EXPECT_TRUE(t.contains(QStringLiteral("Форма № 1-П")));
    }
    // the page header names the summary by the kind of the language
    EXPECT_TRUE(Texts().contains(QStringLiteral("1024_ЗКР_12")));
}

TEST_F(SvodSmetPrinter, RowsSplitSurveyAndDesignByKindOfEstimate)
{
    // Looks for the first stage number that has a name, since an unnamed one could not be told
    // from a missing stage. The limit of 100 ends the search if there is none.
    int stage = 0;
    while (GetStadiyaName(stage, 0).isEmpty() && stage < 100)
        ++stage;
    auto smr = std::make_unique<TSmetaDocumentSMR>(&Proj);
    smr->FVidzatrat = vzProj;
    smr->Stadii->ActiveIndex = 1;
    // Read before the estimate is moved into the table below. This estimate shows the name of its
    // own active stage, not the one FStadSmeta selects.
    const QString smrStage = smr->Stadii->GetNameActiveStad(0);
    ASSERT_FALSE(smrStage.isEmpty());
    // A null survey marks an estimate that must have no row at all; otherwise survey and design
    // hold the two expected amounts without the leading space.
    struct Row {
        std::unique_ptr<TSmetaDocument> smeta;
        const char *name;
        double sum;
        const char *survey;
        const char *design;
    };
    // The checks address rows by position: index 5 is the inspection and index 8 the estimate from
    // construction cost. Moving a row means changing those indices. G and J share a type and
    // differ only in the kind of costs, which alone sends one to survey and the other to design.
    Row rows[] = {
        {std::make_unique<TKindSmeta>(&Proj, tdBase, vzNone, 0), "Смета A", 100, "0", "100,00"},
        {std::make_unique<TKindSmeta>(&Proj, tdBase, vzNone, 1), "Смета B", 200, "200,00", "0"},
        {std::make_unique<TKindSmeta>(&Proj, tdManual, vzIzisk), "Смета C", 300, "300,00", "0"},
        {std::make_unique<TKindSmeta>(&Proj, tdManual, vzProjPlan), "Смета D", 400, "0", "400,00"},
        {std::make_unique<TKindSmeta>(&Proj, tdCategory, vzNone), "Смета E", 0, nullptr, nullptr},
        {std::make_unique<TKindSmeta>(&Proj, tdObserve, vzinspVisual), "Смета F", 500, "0", "0"},
        {std::make_unique<TKindSmeta>(&Proj, tdASUTP, vzEngGeo), "Смета G", 600, "600,00", "0"},
        {std::make_unique<TKindSmeta>(&Proj, tdExpertiza, vzProj), "Смета H", 700, "0", "700,00"},
        {std::move(smr), "Смета I", 800, "0", "800,00"},
        {std::make_unique<TKindSmeta>(&Proj, tdASUTP, vzProj), "Смета J", 900, "0", "900,00"},
    };
    for (Row &r : rows) {
        // The common stage is given to the estimate from construction cost too, which proves that
        // its own stage wins. After the move r.smeta is null, so the checks use only the plain
        // fields of the row.
        r.smeta->FStadSmeta = stage;
        Add(std::move(r.smeta), QString::fromUtf8(r.name), r.sum);
    }
    // The sum of the ten estimates, set by hand because the test runs no calculation of the
    // project.
    Proj.FSummaBezNDS = 4500;
    Print();
    const QStringList t = Texts();
    SCOPED_TRACE(t.join(QChar('|')).toStdString());
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &r = rows[i];
        const QString name = QChar(' ') + QString::fromUtf8(r.name);
        SCOPED_TRACE(r.name);
        const qsizetype at = t.indexOf(name);
        if (!r.survey) {
            // the consequence class is left out, its number with it
            EXPECT_LT(at, 0);
            EXPECT_FALSE(t.contains(QStringLiteral(" %1").arg(i + 1)));
            continue;
        }
        // Around the name the texts of a row run: row number, stage, name, estimate number,
        // survey, design, total. value() gives an empty string outside the list, so a short row
        // fails the comparison instead of stopping the program.
        ASSERT_GE(at, 0);
        const bool inspection = i == 5;
        const QString expectedStage =
            inspection ? QString() : i == 8 ? smrStage : GetStadiyaName(stage, 0);
        if (inspection) {
            // no stage: the number stands right before the name
            EXPECT_EQ(t.value(at - 1), QStringLiteral(" %1").arg(i + 1));
        } else {
            EXPECT_EQ(t.value(at - 1), QChar(' ') + expectedStage);
            EXPECT_EQ(t.value(at - 2), QStringLiteral(" %1").arg(i + 1));
        }
        EXPECT_EQ(t.value(at + 1), name.right(2));
        // The side without an amount prints a bare "0", not "0,00". An inspection has "0" on both
        // sides and its 500 only in the total.
        EXPECT_EQ(t.value(at + 2), QChar(' ') + QString::fromUtf8(r.survey));
        EXPECT_EQ(t.value(at + 3), QChar(' ') + QString::fromUtf8(r.design));
        EXPECT_EQ(t.value(at + 4), QChar(' ') + FormatFloat(QStringLiteral("#,##0.00"), r.sum));
    }
    // the total row: the project's sums of survey and of design estimates
    const qsizetype total = t.indexOf(QStringLiteral(" Итого"));
    ASSERT_GT(total, 0);
    // Survey is 200 + 300 + 600. The design figure is not the column added up: the rows show 2 900
    // in all, and 2 200 is that less the 700 of estimate H.
    EXPECT_EQ(t.mid(total + 1, 3), (QStringList{QStringLiteral(" 1 100,00"), QStringLiteral(" 2 200,00"),
                                                QStringLiteral(" 4 500,00")}));
    // the row of column numbers shows exactly 1 to 7
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(t.count(QString::number(n)), 1) << n;
    // Row numbers carry a leading space, so the " 8" of the eighth estimate is a different text
    // and does not count here.
    EXPECT_FALSE(t.contains(QStringLiteral("8")));
}

TEST_F(SvodSmetPrinter, KindsOfWorksAdditionalCostsAndSeal)
{
    // The key 9311 equals the ID given to the kinds below; the printed name is found through it,
    // as the kind itself is given none.
    auto kindName = std::make_unique<TProcentName>();
    kindName->NameRU = QStringLiteral("Рабочий проект");
    RatesContext().VidRabName.Add(QStringLiteral("9311"), std::move(kindName));
    // Both kinds have the same ID, percentage and amount and differ only in being enabled, so a
    // single occurrence of the name shows that the disabled one was skipped.
    for (bool enabled : {true, false}) {
        auto kind = std::make_unique<TProcentRasc>();
        kind->ID = 9311;
        kind->Set_Value(0, 60);
        kind->FSummaStatic = 900;
        kind->FIsEnable = enabled;
        Proj.Proc->Add(std::move(kind));
    }
    struct Line {
        const char *name;
        const char *formula;
        double value;
        bool calc;
    } lines[] = {{"Налог на добавленную стоимость", "20%", 180, true}, {"Отключенные затраты", "", 50, false}};
    for (const Line &l : lines) {
        auto dz = std::make_unique<TDopZatrati>();
        dz->Name[0] = QString::fromUtf8(l.name);
        dz->FormulaDig = QString::fromUtf8(l.formula);
        dz->Value = l.value;
        dz->IsCalc = l.calc;
        Proj.DopZat->Add(std::move(dz));
    }
    Opt().IsPrintVidRabotSmeta = true;
    Opt().IsPrintMPZakazchik = false;
    Print();
    const QStringList t = Texts();
    SCOPED_TRACE(t.join(QChar('|')).toStdString());
    const qsizetype heading = t.indexOf(QStringLiteral(" По видам проектных работ:"));
    ASSERT_GE(heading, 0);
    // one enabled kind: name, percentage, amount
    EXPECT_EQ(t.mid(heading + 1, 3),
              (QStringList{QStringLiteral(" Рабочий проект"), QStringLiteral("60%"), QStringLiteral("900,00")}));
    EXPECT_EQ(t.count(QStringLiteral(" Рабочий проект")), 1);
    const qsizetype nds = t.indexOf(QStringLiteral(" Налог на добавленную стоимость"));
    ASSERT_GT(nds, heading);
    EXPECT_EQ(t.mid(nds + 1, 2), (QStringList{QStringLiteral(" 20%"), QStringLiteral(" 180,00")}));
    // Searched in the joined texts, because the list itself would match only a whole text and miss
    // a part of the name.
    EXPECT_FALSE(t.join(QChar('|')).contains(QStringLiteral("Отключенные")));

    // the seal starts at column 2, the page's origin 150 to the right
    const QStringList last = Calls(Lay.MyPages.CountPages);
    const std::vector<int> seal = TextRect(last, QStringLiteral("М. П."));
    ASSERT_FALSE(seal.empty());
    EXPECT_EQ(seal[0], 150 + Printer.columns[1]);
}

TEST_F(SvodSmetPrinter, AnEmptyContractorTakesOneRowBetweenTheRules)
{
    auto captionTop = [this] {
        return TextRect(Calls(0), QStringLiteral("(наименование проектной организации)")).at(1);
    };
    Print();
    // The position has to be taken now, since the next Print clears the recorded pages. If the
    // caption were not found, at(1) would throw and fail the test.
    const int named = captionTop();
    Proj.NamePodryad = QStringLiteral("   ");
    Print();
    // the name took one row of font 0 (40 + 10)
    EXPECT_EQ(named - captionTop(), 50);
}

TEST_F(SvodSmetPrinter, TheSummaryReachesThePdf)
{
    int stage = 0;
    while (GetStadiyaName(stage, 0).isEmpty() && stage < 100)
        ++stage;
    struct Row {
        int type;
        TVidZatrat vz;
        int32_t kind;
        const char *name;
        double sum;
    } rows[] = {
        {tdBase, vzNone, 0, "Рабочий проект школы на 600 мест с пристройкой спортивного зала", 152500.4},
        {tdBase, vzNone, 1, "Инженерно-геологические изыскания", 48200},
        {tdManual, vzIzisk, -1, "Обмерные работы", 12600},
        {tdObserve, vzinspVisual, -1, "Обследование несущих конструкций", 30100},
    };
    for (const Row &r : rows) {
        auto smeta = std::make_unique<TKindSmeta>(&Proj, r.type, r.vz, r.kind);
        smeta->FStadSmeta = stage;
        Add(std::move(smeta), QString::fromUtf8(r.name), r.sum);
    }
    auto nds = std::make_unique<TDopZatrati>();
    nds->Name[0] = QStringLiteral("НДС");
    nds->FormulaDig = QStringLiteral("243400,40*0,2");
    nds->Value = 48680.08;
    Proj.DopZat->Add(std::move(nds));
    // The figures agree with the rows: 152 500,40 + 48 200 + 12 600 + 30 100 = 243 400,40, a fifth
    // of it is 48 680,08, and together they make 292 080,48. They are set by hand, so a changed
    // row needs all of them changed.
    Proj.FSummaBezNDS = 243400.4;
    Proj.FSummaAll = 292080.48;
    Proj.Num = QStringLiteral("12-2026");
    Opt().Podpis->Item(0)->IsPrint = true;
    Opt().Podpis->Item(0)->Dolg[0] = QStringLiteral("Главный инженер проекта");
    Opt().Podpis->Item(0)->Name[0] = QStringLiteral("И. И. Иванов");
    QTemporaryDir dir;
    // The temporary directory is deleted with its object at the end of the test; a directory named
    // in the environment keeps the file for viewing.
    const QString keep = qEnvironmentVariable("BORVINA_KEEP_PDF_DIR");
    const QString file = (keep.isEmpty() ? dir.path() : keep) + QStringLiteral("/form1p.pdf");
    // The page size and offsets come from the PDF device here, the vertical offset before the
    // horizontal one. ASSERT leaves only the lambda, so the text checks below run even after a
    // failed printing.
    const QStringList pages = LayoutIntoPdf(file, Opt().Fonts, Lay, [&](IPrintDC &dc, const TDeviceCaps &caps) {
        ASSERT_TRUE(Printer.Print(dc, Proj, nullptr, 1, 10, caps.HorzRes, caps.VertRes, caps.PhysicalOffsetY,
                                  caps.PhysicalOffsetX));
    });
    // Line breaks and repeated spaces become one space, so a phrase wrapped on the page is still
    // found.
    const QString text = pages.join(QChar('\n')).simplified();
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains(QStringLiteral("Форма № 1-П")));
    EXPECT_TRUE(text.contains(QStringLiteral("СВОДНАЯ СМЕТА №12-2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("Обмерные работы")));
    EXPECT_TRUE(text.contains(QStringLiteral("48 680,08")));
    EXPECT_TRUE(text.contains(QStringLiteral("Всего по сводной смете: 292 080,48 (двести девяносто две тысячи")));
    EXPECT_TRUE(text.contains(QStringLiteral("И. И. Иванов")));
}
