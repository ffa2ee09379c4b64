// The report models of form 3-П: which model and template variant a
// sub-form gives, the order of the cost components, the executors of the
// current manual line by kind of contract, and the coefficient note.

#include "ClassPrint3P.h"
#include "ReportTestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassIspol.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassRascenkaManual.h"
#include "UClassSmeta.h"
#include "UClassSmetaManual.h"

#include <gtest/gtest.h>

namespace {

// Builds a project with one manual estimate and offers helpers that fill it with cost components,
// lines, executors and a coefficient. The helpers return references, so a test can change an
// object after the estimate has taken ownership of it.
class ClassPrint3P : public ::testing::Test {
protected:
    void SetUp() override
    {
        Proj.FDigCount = 2;
        Proj.LangPrn = 0;
        Proj.FTypeSmeta = 3;
        // The project owns the estimate. The raw pointer kept in the fixture is just a shortcut
        // and is valid as long as Proj lives.
        Smeta = static_cast<TSmetaDocumentManual *>(Proj.Add(std::make_unique<TSmetaDocumentManual>(&Proj)));
        // The tests compare whole lists of components, so the list must start empty and hold
        // nothing but what Component adds.
        Smeta->Rasch->Clear();
    }
    // Without a name the variable's own name is used. The reference is taken before the move and
    // stays valid, since moving a unique_ptr hands over ownership and leaves the object where it
    // is.
    TDopZatrati &Component(const QString &var, double value, const QString &name = QString())
    {
        auto line = std::make_unique<TDopZatrati>();
        line->FNameVar = var;
        line->Value = value;
        line->Name[0] = name.isEmpty() ? var : name;
        TDopZatrati &ref = *line;
        Smeta->Rasch->Add(std::move(line));
        return ref;
    }
    TRascenkaManual &Line(const QString &num, bool calculated)
    {
        auto line = std::make_unique<TRascenkaManual>(0);
        line->Num = num;
        line->Name = QStringLiteral("Работа ") + num;
        TRascenkaManual &ref = *line;
        Smeta->Rasc->Add(std::move(line));
        ref.SetIsCalculate(calculated);
        return ref;
    }
    // The contract kind decides which columns the executor fills: 0 goes to the TD columns and 1
    // to the GD columns. CalcIspol runs last, when the days, the wage and the contract are all
    // set.
    TIspol &Executor(TRascenkaManual &line, const char *post, double days, double wage, int contract)
    {
        auto ispol = line.CollIsp->CreateIspol();
        ispol->Dolgnost = QString::fromUtf8(post);
        ispol->KolDays = days;
        ispol->ZP1 = wage;
        ispol->DogovorType = contract;
        TIspol &ref = *ispol;
        line.CollIsp->Add(std::move(ispol));
        ref.CalcIspol();
        return ref;
    }
    void ManDayCoefficient(double value)
    {
        auto k = std::make_unique<TKoefficent>();
        k->Code = KoeffManDayObserveCode;
        k->Name[0] = QStringLiteral("Коэффициент трудозатрат");
        k->PrnName[0] = QStringLiteral("К трудозатрат");
        k->set_DefValI(value);
        k->set_FaktI(value);
        k->IsCalculate = true;
        Smeta->Koeff->Add(std::move(k));
        // The coefficient note depends on this kind of costs. With vzProj in its place the note is
        // empty, as a test below shows.
        Smeta->Koeff->vzColl = vzinspVisual;
    }
    TPrintDoc &Opt() { return *Smeta->PrintOpt->Item(2); }
    // Setting the row number and then asking for a value is what moves the model to the row.
    // Datasets that depend on the row are refilled by this same call.
    static QString Field(TUserDataSet &ds, int row, const char *field)
    {
        ds.RecNo = row;
        return ds.OnGetValue(ds, QString::fromLatin1(field)).toString();
    }

    // Fixes the decimal comma and the space between thousands, which the expected texts rely on.
    // Being declared first, it is in force before the project is built and is removed after the
    // project is destroyed.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
    TSmetaDocumentManual *Smeta = nullptr;
};


TEST_F(ClassPrint3P, FactoryBySubFormAndMethod)
{
    // Sub-form 6 gives the separate class whatever the method. The template variant depends on the
    // method too: methods 0 and 1 give -1. The letter S appears for the sub-forms above zero.
    const struct {
        int simpl, method;
        bool is67;
        int subTypePrint;
        const char *subType;
    } cases[] = {
        {0, 3, false, 1, ""},  {1, 3, false, 1, "S"}, {6, 3, true, 2, "S"},
        {6, 0, true, -1, "S"}, {0, 1, false, -1, ""}, {-1, 5, false, 1, ""},
    };
    for (const auto &c : cases) {
        // The method is set before the factory is called, since the model made depends on it
        // together with the sub-form.
        Proj.FTypeSmeta = c.method;
        auto m = CreateClassPrint3P(Smeta, c.simpl);
        EXPECT_EQ(dynamic_cast<TClassPrint3P67 *>(m.get()) != nullptr, c.is67) << c.simpl << "/" << c.method;
        EXPECT_EQ(m->SubTypePrint(), c.subTypePrint) << c.simpl << "/" << c.method;
        EXPECT_EQ(m->PublishedText(QStringLiteral("SubType")), QString::fromUtf8(c.subType));
        EXPECT_EQ(m->TypePrint(), 2);
    }
    Proj.FTypeSmeta = 0;
    auto m67 = CreateClassPrint3P(Smeta, 6);
    EXPECT_EQ(m67->PublishedText(QStringLiteral("THeadZP30")), "Количество исполнителей, чел.");
    EXPECT_EQ(m67->PublishedText(QStringLiteral("THeadZP20")),
              "Наименование должностей исполнителей (производственный персонал)");
    EXPECT_EQ(m67->PublishedText(QStringLiteral("Form2p")), "Приложение 3 к Постановлению");
}

// The additional wage goes first wherever it stands (two of them end in
// the reverse order); a zero line of a variable is dropped unless zeros
// print or it is a heading line.
TEST_F(ClassPrint3P, CostComponentsOrder)
{
    Component(QStringLiteral("КОМ"), 100, QStringLiteral("Командировочные"));
    Component(QStringLiteral("ЗП_ДОП"), 20, QStringLiteral("Доп 1"));
    Component(QStringLiteral("X"), 0);
    Component(QStringLiteral("$H"), 0, QStringLiteral("Заголовок"));
    Component(QStringLiteral("ЗП_ДОП"), 30, QStringLiteral("Доп 2"));
    // Left out although its value is not zero, because it is not calculated. Printing zeros does
    // not bring it back either.
    Component(QStringLiteral("OFF"), 5).IsCalc = false;
    TDopZatrati &total = Component(QStringLiteral("ВСЕГО_1"), 150, QStringLiteral("Всего"));
    // The name of this row ends with the formula: the leading "=" is dropped, "#" stays, and the
    // value 150,00 is added after it.
    total.FormulaDig = QStringLiteral("=100#+50");

    TClassPrint3P m(&Proj, Smeta);
    // Counts the rows anew on each call, so the same lambda can be used again after an option
    // changes. It leaves the last row current, so the checks that follow choose their row
    // themselves.
    const auto names = [&m] {
        QStringList list;
        const int count = m.GetRaschCount();
        for (int i = 0; i < count; ++i) {
            m.SetRaschRecNo(i);
            list << m.PublishedText(QStringLiteral("RaschNameVar")) + QLatin1Char('|') +
                        m.PublishedText(QStringLiteral("ComOrVsegoStr"));
        }
        return list;
    };
    EXPECT_EQ(names(), (QStringList{"ЗП_ДОП|", "ЗП_ДОП|", "КОМ|*", "$H|", "ВСЕГО_1|*"}));
    EXPECT_EQ(m.PublishedText(QStringLiteral("IsRaschCom")), "*");
    m.SetRaschRecNo(0);
    // Both additional wages share one variable name, so the list above cannot tell them apart. The
    // printed name shows that the one added last comes first.
    EXPECT_EQ(m.GetRaschName(), "Доп 2, грн.");
    m.SetRaschRecNo(3);
    EXPECT_EQ(m.GetRaschName(), "Заголовок") << "a heading line carries no unit";
    m.SetRaschRecNo(4);
    EXPECT_EQ(m.GetRaschName(), "Всего, грн. (100#+50 = 150,00)");
    // With no row selected the mark is empty.
    m.SetRaschRecNo(-1);
    EXPECT_EQ(m.PublishedText(QStringLiteral("ComOrVsegoStr")), "");

    Opt().IsPrintZero = true;
    // The sixth row is X with its zero value.
    EXPECT_EQ(names().size(), 6) << "with zeros printed the zero line stays";
}

TEST_F(ClassPrint3P, ExecutorsOfTheCurrentLineByContract)
{
    ManDayCoefficient(1.15);
    TRascenkaManual &first = Line(QStringLiteral("1"), true);
    Executor(first, "Инженер", 10, 500, 0);
    Executor(first, "Эксперт", 2, 800, 1);
    TRascenkaManual &off = Line(QStringLiteral("2"), false);
    // This executor must not turn up anywhere, because its line is not calculated.
    Executor(off, "Скрытый", 1, 1, 0);
    TRascenkaManual &third = Line(QStringLiteral("3"), true);
    Executor(third, "Техник", 4, 300, 0);

    // The report and the host are declared before the model, so they are destroyed after it and
    // the pointer given to SetReportForm stays valid throughout.
    TReport report;
    TReportHost host{&report, nullptr};
    TClassPrint3P m(&Proj, Smeta);
    m.SetReportForm(&host);
    TUserDataSet &lines = *m.DataSet(rdsRascenki);
    TUserDataSet &isp = *m.DataSet(rdsIsp);
    ASSERT_EQ(lines.RangeEndCount, 2) << "the uncalculated line is no row";
    // Row 1 is the line numbered 3, since the uncalculated line between them takes no index.
    EXPECT_EQ(Field(lines, 1, "udRascenkiStr"), "3");
    EXPECT_EQ(isp.RangeEndCount, 1) << "moving to the line gives its executors";
    EXPECT_EQ(Field(isp, 0, "udIspName"), "Техник");

    // Going back to the first line must replace the list again, this time with two executors
    // instead of one.
    EXPECT_EQ(Field(lines, 0, "udRascenkiName"), "Работа 1");
    ASSERT_EQ(isp.RangeEndCount, 2);
    const char *fields[] = {"udIspZatTrudTD", "udIspZatTrudGD", "udIspZarPlatTD", "udIspZarPlatGD", "udIspZarPlat1D"};
    // Joins the five cells of one executor, so that a single comparison shows which columns are
    // filled, dashed or blank.
    const auto row = [&](int r) {
        QStringList cells;
        for (const char *f : fields)
            cells << Field(isp, r, f);
        return cells.join(QLatin1Char('|'));
    };
    // Contract 0 fills the TD columns and puts a dash in the GD ones. The coefficient is printed
    // beside the days and the daily wage, not multiplied in.
    EXPECT_EQ(row(0), "10*1,15|-|500,00|-|500,00 * 1,15");
    // For contract 1 the days carry no coefficient, though the last column still shows it.
    EXPECT_EQ(row(1), "-|2|-|800,00|800,00 * 1,15");
    // Here the coefficient is multiplied in: 10 days * 500 * 1,15 = 5 750.
    EXPECT_EQ(Field(isp, 0, "udIspZarPlatAll"), "5 750,00");

    m.SetPrintSmetZeroInt(2);
    // The days remain for filling in by hand, while the wage cells that held money or a dash in
    // the TD column become blank.
    EXPECT_EQ(row(0), "10*1,15|-||-|");
    EXPECT_EQ(row(1), "-|2||800,00|") << "the civil-law wage prints in a zero print";

    // Without the coefficient no suffix.
    Smeta->Koeff->Clear();
    m.SetPrintSmetZeroInt(0);
    EXPECT_EQ(row(0), "10|-|500,00|-|500,00");
}

TEST_F(ClassPrint3P, CoefficientNoteTotalsAndCaptions)
{
    TClassPrint3P m(&Proj, Smeta);
    EXPECT_EQ(m.PublishedText(QStringLiteral("SmetaKoefList")), "");
    // The coefficient is added after the model was made and still shows up, because the note is
    // composed at the time of reading.
    ManDayCoefficient(1.2);
    EXPECT_EQ(m.PublishedText(QStringLiteral("SmetaKoefList")), "Коэффициенты по смете:\rК1=1,20 (К трудозатрат)");
    // With full names on, the name comes before the print name inside the brackets. Without the
    // option the print name stands there alone.
    Opt().IsPrintKoefsFullNames = true;
    Proj.LangPrn = 1;
    TClassPrint3P ua(&Proj, Smeta);
    EXPECT_EQ(ua.PublishedText(QStringLiteral("SmetaKoefList")),
              "Коефіцієнти по кошторису:\rК1=1,20 (Коэффициент трудозатрат. К трудозатрат)");
    Smeta->Koeff->vzColl = vzProj;
    EXPECT_EQ(ua.PublishedText(QStringLiteral("SmetaKoefList")), "") << "only under inspection kinds of costs";

    Smeta->FSumZP = 123456.78;
    EXPECT_EQ(ua.PublishedText(QStringLiteral("ItogoSum")), "123 456,78");
    // In thousands 123 456,78 turns into 123,45678, with five decimals so that no digit is lost.
    // The unit in the table heading below changes along with it.
    Opt().RoundDig = 1;
    EXPECT_EQ(ua.PublishedText(QStringLiteral("ItogoSum")), "123,45678");
    EXPECT_EQ(ua.PublishedText(QStringLiteral("TypeCalcStr")), "ZP");
    EXPECT_EQ(ua.PublishedText(QStringLiteral("ItogoStr")), "Разом основна заробітна плата");
    EXPECT_EQ(ua.PublishedText(QStringLiteral("THeadZP5060")), "Заробітна плата виконавців, тис.грн.");
    // Switches the kind of calculation from 0 to 1, and the published code goes from ZP to OP.
    Smeta->FTypeCalc3P = 1;
    EXPECT_EQ(ua.PublishedText(QStringLiteral("TypeCalcStr")), "OP");
    // Only the beginning is checked, so the rest of the long form name may vary.
    EXPECT_TRUE(ua.GetFormaLong().startsWith(QStringLiteral("3-П_")));
}

// A template with the lines as master rows and the executors as their
// detail rows prints each line's own executors.
TEST_F(ClassPrint3P, TemplatePrintsEachLineWithItsExecutors)
{
    // No coefficient is added here, so the wages print without a suffix and the expected texts
    // stay short.
    TRascenkaManual &first = Line(QStringLiteral("1"), true);
    Executor(first, "Инженер", 10, 500, 0);
    Executor(first, "Эксперт", 2, 800, 1);
    Line(QStringLiteral("2"), false);
    TRascenkaManual &third = Line(QStringLiteral("3"), true);
    Executor(third, "Техник", 4, 300, 0);

    TReport report;
    TReportHost host{&report, nullptr};
    TClassPrint3P m(&Proj, Smeta);
    m.SetReportForm(&host);
    // The executor band is nested in the line band, so the engine goes through the executors of
    // one line before it moves to the next.
    LoadTestReport(report, TemplateXml(R"(<report><page width="200" height="280" left="10" top="10" right="10" bottom="10">
      <masterData name="mdLines" dataset="udRascenki" height="6">
        <memo name="mLine" width="100" height="6">[udRascenki.udRascenkiStr]. [udRascenki.udRascenkiName]</memo>
        <detailData name="ddIsp" dataset="udIsp" height="6">
          <memo name="mIsp" width="100" height="6">[udIsp.udIspName]: [udIsp.udIspZarPlatTD] / [udIsp.udIspZarPlatGD]</memo>
        </detailData>
      </masterData>
    </page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    ASSERT_EQ(report.PreparedPages().Count(), 1);
    // The line numbered 2 is absent. The executors after each line differ, which shows that the
    // detail rows are read again for every master row.
    EXPECT_EQ(PageTexts(report.PreparedPages().Page(0)),
              (QStringList{"1. Работа 1", "Инженер: 500,00 / -", "Эксперт: - / 800,00", "3. Работа 3",
                           "Техник: 300,00 / -"}));
}

} // namespace
