// The road-safety-audit model: the calculation text by method and in a
// zero print, the contract reference, the contract-price row and the
// calculation lines.

#include "ClassPrintAuto.h"
#include "ReportTestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaAuto.h"
#include "UReportModelTable.h"

#include <gtest/gtest.h>

namespace {

// Holds what one model needs: separators, project, estimate and report host. Members are destroyed
// in reverse order of declaration, so the estimate, which was given a pointer to the project, goes
// before the project. Keep that order when adding members.
struct TAutoFixture {
    explicit TAutoFixture(int method)
    {
        project.FDigCount = 2;
        project.LangPrn = 0;
        project.ProjNum = 5;
        // The method is set before the estimate is created, so the estimate's constructor already
        // receives a project of the right method.
        project.set_TypeSmeta(method);
        // The fixture owns this estimate itself; it is not added to the project's own collection.
        smeta = std::make_unique<TSmetaDocumentAuto>(&project);
        smeta->Num = QStringLiteral("12-1");
        smeta->NameZakaz = QStringLiteral("Д-44");
    }
    static QString Field(TUserDataSet &ds, int row, const QString &field)
    {
        // The callback is given no row number, so the row has to be chosen through RecNo before
        // the value is asked for.
        ds.RecNo = row;
        return ds.OnGetValue(ds, field).toString();
    }

    ScopedRegionalSettings regional{QChar(','), QChar(' ')};
    TCollSmetaDocument project;
    std::unique_ptr<TSmetaDocumentAuto> smeta;
    TReport report;
    TReportHost host{&report, nullptr};
};

} // namespace

TEST(ClassPrintAuto, CalculationTextByMethodAndInAZeroPrint)
{
    // Under methods 0 and 1 the whole calculation text is empty, yet the single captions still
    // come out, ending in "= " or ": " with no figure after them.
    for (const int method : {0, 1}) {
        TAutoFixture f(method);
        auto m = CreateClassPrintAuto(f.smeta.get());
        EXPECT_EQ(m->PublishedText(QStringLiteral("RaschetCost")), "") << method;
        EXPECT_EQ(m->PublishedText(QStringLiteral("CostSMRStr")), "Стоимость проектных работ, грн. (ВП) = ");
        EXPECT_EQ(m->PublishedText(QStringLiteral("CostOborydStr")), "Стоимость оборудования, тыс. грн.(О) = ");
        EXPECT_EQ(m->PublishedText(QStringLiteral("BoundarySMRStr")), "Граничные значения сметной стоимости (П1-П2): ");
    }
    TAutoFixture f(3);
    auto m = CreateClassPrintAuto(f.smeta.get());
    EXPECT_EQ(m->TypePrint(), 12);
    EXPECT_EQ(m->PublishedText(QStringLiteral("FormaShort")), "Аудит");
    // The lines of the text are separated by carriage returns. The size check is an ASSERT because
    // the next check indexes the list.
    const QStringList full = m->PublishedText(QStringLiteral("RaschetCost")).split(QLatin1Char('\r'));
    ASSERT_EQ(full.size(), 3);
    // The expected figure is taken from the estimate, so this checks where the amount is placed
    // and not how it is calculated.
    EXPECT_EQ(full[0], "Стоимость проектных работ, грн. (ВП) = " + f.smeta->get_SummaSMR());
    // The mode is switched on a model that has already given its full text. The next read must
    // return the same three captions without figures, so the text may not be kept from the first
    // read.
    m->SetPrintSmetZeroInt(2);
    EXPECT_EQ(m->PublishedText(QStringLiteral("RaschetCost")).split(QLatin1Char('\r')),
              (QStringList{"Стоимость проектных работ, грн. (ВП) = ",
                           "Граничные значения расчетной базы (П1-П2): ",
                           "Граничные значения процентного показателя стоимости экспертизы (Е1-Е2): "}));
    EXPECT_EQ(m->PublishedText(QStringLiteral("CostName")), "");
    EXPECT_TRUE(m->PublishedText(QStringLiteral("CostOborydStr")).startsWith(QStringLiteral("Cтоимость")));
}

TEST(ClassPrintAuto, ContractReferenceAndDocumentCode)
{
    TAutoFixture f(3);
    auto m = CreateClassPrintAuto(f.smeta.get());
    // Without a date the reference stops after the number. Once WDate is filled, the same model
    // adds "от" and the date, with two blanks on both sides of the word.
    EXPECT_EQ(m->PublishedText(QStringLiteral("NameProjectWork")), "Согласно заключенному Договору:  № Д-44");
    f.smeta->WDate = QStringLiteral("01.02.2025");
    EXPECT_EQ(m->PublishedText(QStringLiteral("NameProjectWork")),
              "Согласно заключенному Договору:  № Д-44  от  01.02.2025");
    // Three parts joined by underscores: the project number 5, the mark of this kind of estimate
    // and the estimate number 12-1.
    EXPECT_EQ(m->PublishedText(QStringLiteral("VarSmetaShifr")), "5_АБД_12-1");
    f.smeta->Name = QStringLiteral("Аудит дороги");
    EXPECT_EQ(m->PublishedText(QStringLiteral("ProjectNameTitle")), "Аудит дороги") << "the estimate's name";
    EXPECT_EQ(m->PublishedText(QStringLiteral("THeadNppStr")), "№   п/п");
    EXPECT_EQ(m->PublishedText(QStringLiteral("THeadCostStr")), "Стоимость, грн.");

    TReportRequest request;
    request.Model = TReportModel::PrintAuto;
    request.Smeta = f.smeta.get();
    EXPECT_NE(CreateReportModel(request), nullptr);
}

TEST(ClassPrintAuto, ContractPriceRowAndUnprintedCalculations)
{
    TAutoFixture f(3);
    // Lines already in the project are removed first, so that the row count of 2 below comes from
    // the two added here.
    f.project.DopZat->Clear();
    for (const char *name : {"НДС", "Итого"}) {
        auto line = std::make_unique<TDopZatrati>();
        line->Name[0] = QString::fromUtf8(name);
        line->IsLocSmt = true;
        f.project.DopZat->Add(std::move(line));
    }
    f.smeta->Rasch->Clear();
    // The two lines differ in IsPrint alone, so a difference in their printed formulas can come
    // only from that flag.
    for (const bool print : {true, false}) {
        auto line = std::make_unique<TDopZatrati>();
        line->Name[0] = QStringLiteral("Строка");
        line->FormulaDig = QStringLiteral("1#+2");
        line->IsPrint = print;
        f.smeta->Rasch->Add(std::move(line));
    }
    for (const bool dogCena : {false, true}) {
        // The flag goes into the options of kind 12, which the model is created for, and of kind
        // 0, so both agree with the constructor argument.
        f.smeta->PrintOpt->Item(12)->IsDogovorPrice = dogCena;
        f.smeta->PrintOpt->Item(0)->IsDogovorPrice = dogCena;
        TClassPrintAuto m(&f.project, f.smeta.get(), 12, dogCena);
        m.SetReportForm(&f.host);
        TUserDataSet &dop = *m.DataSet(rdsDopZatrat);
        ASSERT_EQ(dop.RangeEndCount, 2);
        EXPECT_EQ(f.Field(dop, 0, QStringLiteral("DopZatratName")), "НДС");
        // The contract price renames the "Итого" row only; the tax row above it keeps its name in
        // both passes.
        EXPECT_EQ(f.Field(dop, 1, QStringLiteral("DopZatratName")), dogCena ? "Всего по договорной цене" : "Итого");
        TUserDataSet &rasch = *m.DataSet(rdsRasch);
        // The "#" inside the stored formula is dropped in print: "1#+2" becomes "1+2".
        EXPECT_EQ(f.Field(rasch, 0, QStringLiteral("RaschRashet")), "1+2");
        // An unprinted line can still be read as row 1, but its formula is blank.
        EXPECT_EQ(f.Field(rasch, 1, QStringLiteral("RaschRashet")), "");
    }
}
