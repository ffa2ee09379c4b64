// Interpolation of a B=0 rate by parameter A against a second rate, and the
// choice of a ready formula.

#include "CellEditTestSupport.h"
#include "RascPagesTestSupport.h"
#include "Translation.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UfmRascInterpolA.h"

#include <QLabel>

namespace {

// Builds one table row and hands its ownership to the caller. The name is derived from the code,
// the kind defaults to the standard one, and a field such as Trud has to be set afterwards.
std::unique_ptr<TIBRascenka> Record(const QString &code, double a, double maxO, int32_t ct = ctRascStandard)
{
    auto r = std::make_unique<TIBRascenkaUa>(ct);
    r->setObosnov(code);
    r->A = a;
    r->MaxO = maxO;
    r->SetName(0, QStringLiteral("Расценка ") + code);
    return r;
}

// The line's own rate (A 100, upper bound 10) and a second one (A 150,
// upper bound 20) of its table.
std::vector<std::unique_ptr<TIBRascenka>> Table(const QString &book)
{
    // The tests address rows by index: row 0 carries the code that LineByA gives the line, so it
    // counts as the own rate, and row 1 is the one to choose as second.
    std::vector<std::unique_ptr<TIBRascenka>> records;
    records.push_back(Record(book + QStringLiteral("-1-1"), 100, 10));
    records.push_back(Record(book + QStringLiteral("-1-2"), 150, 20));
    return records;
}

// B is 0, so the price rests on A alone, and x is the main indicator. Interpol_max repeats the
// bound of the table's row 0, which keeps the line and its own record in agreement.
std::unique_ptr<TRascenkaBase> LineByA(const QString &book, double x)
{
    auto line = MakeRate(100, 0, x, book + QStringLiteral("-1-1"));
    line->Interpol = tpInterpolA;
    line->Interpol_max = 10;
    return line;
}

class RascInterpolATest : public RascPagesTest {};

// With П1 the slope (150 - 100) / (20 - 10) = 5 holds on both sides of the bounds: X=5 gives 100 -
// 25 = 75 and X=30 gives 100 + 100 = 200. П6 agrees at X=15 but damps the step past the second
// bound: 150 + 5 * (30 - 20) * 0.6 = 180. Below the first bound the books differ as well, 65
// against 75.
TEST_F(RascInterpolATest, PriceByASecondRate)
{
    struct Case {
        const char *book;
        double x;
        double price;
    } cases[] = {
        {"П1", 15, 125}, {"П1", 5, 75}, {"П1", 30, 200}, {"П6", 30, 180}, {"П6", 5, 65}, {"П6", 15, 125},
    };
    for (const Case &c : cases) {
        const QString book = QString::fromUtf8(c.book);
        auto line = LineByA(book, c.x);
        TRascInterpolAWork work(*line, 2);
        work.SetRecords(Table(book));
        // The index refers to the rows just set, so SetRecords comes first, and UpdateFormula runs
        // before the sum is read from the copy.
        work.SetSecond(1);
        const QString text = work.UpdateFormula();
        EXPECT_DOUBLE_EQ(work.Copy().get_SummaDbl(), c.price) << c.book << " X=" << c.x;
        EXPECT_TRUE(text.endsWith(QStringLiteral(" = ") + work.Copy().get_Summa())) << text.toStdString();
        // The line itself is untouched until confirmed.
        EXPECT_EQ(line->InterpolA_A2, 0);
    }
}

TEST_F(RascInterpolATest, OwnRateIsRefusedAndKindFiveGivesItsLabour)
{
    auto line = LineByA(QStringLiteral("П1"), 15);
    TRascInterpolAWork work(*line, 2);
    auto records = Table(QStringLiteral("П1"));
    // A is 7 while the labour is 150, so the price tells which one was used: 150 gives 100 + 5 * 5
    // = 125, whereas 7 would give 100 - 9.3 * 5 = 53.5.
    auto labour = Record(QStringLiteral("П1-1-3"), 7, 20, ctRascObserve);
    labour->Trud = 150;
    records.push_back(std::move(labour));
    work.SetRecords(std::move(records));

    EXPECT_TRUE(work.IsOwn(0));
    EXPECT_EQ(work.StartIndex(), 0);
    // A refused choice leaves no second rate, hence apNoSecondRate. SetSecond accepts the same row
    // without checking it, so Apply makes its own comparison and answers apSameRate.
    EXPECT_FALSE(work.ChooseSecond(0));
    EXPECT_EQ(work.Apply(), TRascInterpolAWork::apNoSecondRate);
    work.SetSecond(0);
    EXPECT_EQ(work.Apply(), TRascInterpolAWork::apSameRate);

    EXPECT_DOUBLE_EQ(TRascInterpolAWork::RecordA(*work.Record(2)), 150);
    EXPECT_DOUBLE_EQ(TRascInterpolAWork::RecordA(*work.Record(1)), 150);
    ASSERT_TRUE(work.ChooseSecond(2));
    work.UpdateFormula();
    EXPECT_DOUBLE_EQ(work.Copy().get_SummaDbl(), 125);
    EXPECT_DOUBLE_EQ(work.Copy().InterpolA_A2, 150);

    EXPECT_EQ(work.Apply(), TRascInterpolAWork::apOk);
    // The indicator changes after Apply has succeeded and still reaches the line, together with
    // the second rate's A, bound and code.
    work.SetObem(12);
    work.CopyBack(*line);
    EXPECT_DOUBLE_EQ(line->InterpolA_A2, 150);
    EXPECT_DOUBLE_EQ(line->InterpolA_Max2, 20);
    EXPECT_EQ(line->InterpolRascObosnov, QStringLiteral("П1-1-3"));
    EXPECT_DOUBLE_EQ(line->FObem, 12);
    EXPECT_EQ(line->GetObem(), QStringLiteral("12"));
}

TEST_F(RascInterpolATest, TypedValuesOfTheCopy)
{
    auto line = LineByA(QStringLiteral("П1"), 15);
    TRascInterpolAWork work(*line, 2);
    work.SetRecords(Table(QStringLiteral("П1")));
    // Text that is no number is refused with false, so the row keeps a usable bound.
    EXPECT_FALSE(work.SetRecordMax(1, QStringLiteral("двадцать")));
    EXPECT_TRUE(work.SetRecordMax(1, QStringLiteral("30")));
    EXPECT_TRUE(work.SetRecordMax(0, QString())); // empty is 0
    EXPECT_DOUBLE_EQ(work.Record(0)->MaxO, 0);
    EXPECT_FALSE(work.SetA(QStringLiteral("x")));
    EXPECT_TRUE(work.SetA(QStringLiteral("110")));
    // The own bound of the calculation is typed here, with a comma as decimal separator. Row 0 now
    // holds 0, yet the price below uses 10; a bound of 0 would give 110 + 40 / 30 * 15 = 130.
    EXPECT_TRUE(work.SetMax(QStringLiteral("10,0")));
    work.SetSecond(1);
    work.UpdateFormula();
    // 110 + (150 - 110) / (30 - 10) * (15 - 10)
    EXPECT_DOUBLE_EQ(work.Copy().get_SummaDbl(), 120);
    // Typed values stay in the copy, since CopyBack was not called.
    EXPECT_DOUBLE_EQ(line->FA, 100);
}

TEST_F(RascInterpolATest, DialogFocusesTheStoredSecondRateAndRefusesTheOwnOne)
{
    auto line = LineByA(QStringLiteral("П1"), 15);
    line->InterpolRascObosnov = QStringLiteral("П1-1-2");
    line->InterpolA_Max2 = 25;
    QString prefix;
    // The loader is a static hook shared by every dialog, so the previous one is kept and put back
    // at the end; the lambda refers to locals of this test.
    const auto saved = TfmRascInterpolA::LoadRecords;
    TfmRascInterpolA::LoadRecords = [&](const QString &p) {
        prefix = p;
        // A new table is built on each call because the records are handed over by ownership, and
        // the dialog is opened twice in this test.
        return Table(QStringLiteral("П1"));
    };
    {
        TfmRascInterpolA dialog(nullptr, *line, 2, 0);
        EXPECT_EQ(prefix, TObosnovVEZ::GetRascBookTable(line->GetBasisKey(), -1));
        QTreeWidget *list = dialog.List();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        // The stored code П1-1-2 selects the row, so the user returns to the earlier choice.
        EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
        // The state is kept as a number in the item's user role: 3 on the second rate in use, 1 on
        // the line's own rate.
        EXPECT_EQ(list->topLevelItem(1)->data(TfmRascInterpolA::colState, Qt::UserRole).toInt(), 3);
        EXPECT_EQ(list->topLevelItem(0)->data(TfmRascInterpolA::colState, Qt::UserRole).toInt(), 1);
        // The bound stored in the line, 25, takes precedence over the 20 of the loaded record.
        EXPECT_EQ(list->topLevelItem(1)->text(TfmRascInterpolA::colMax), QStringLiteral("25"));
        // 100 + (150 - 100) / (25 - 10) * 5
        EXPECT_NEAR(dialog.Work().Copy().get_SummaDbl(), 116.67, 0.005);

        // A double click on the own rate is refused.
        WithModal([&] { dialog.RowDoubleClicked(0); },
                  [](QWidget *box) {
                      EXPECT_EQ(BoxText(box),
                                Tr(QStringLiteral("Данная расценка является исходной, выберите другую расценку.")));
                      Answer(box, IDOK);
                  });
        // The refused double click leaves the earlier second rate in use.
        EXPECT_EQ(dialog.Work().SecondIndex(), 1);

        // Focusing the own rate and confirming is refused; the dialog stays.
        list->setCurrentItem(list->topLevelItem(0));
        WithModal([&] { dialog.ApplyClick(); },
                  [](QWidget *box) {
                      EXPECT_TRUE(BoxText(box).startsWith(
                          Tr(QStringLiteral("Ошибка. Вторая расценка должна отличаться от первой!"))));
                      Answer(box, IDOK);
                  });
        // FApply stays false, so the refusal does not count as a confirmation.
        EXPECT_FALSE(dialog.FApply);

        // A typed upper bound of a row renews the calculation.
        list->setCurrentItem(list->topLevelItem(1));
        // With the bound at 20 the slope is 5 again, and 100 + 5 * 5 = 125 replaces the earlier
        // 116.67.
        dialog.MaxEdited(1, QStringLiteral("20"));
        EXPECT_DOUBLE_EQ(dialog.Work().Copy().get_SummaDbl(), 125);
        EXPECT_FALSE(dialog.FormulaText().isEmpty());
    }
    // Confirmed through the function: the line takes the second rate.
    WithModal([&] { EXPECT_TRUE(fmRascInterpolADlg(nullptr, line.get(), 2, 0)); },
              [](QWidget *dialog) { FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click(); });
    EXPECT_DOUBLE_EQ(line->InterpolA_A2, 150);
    // The 20 typed into the first dialog was never confirmed, so the second dialog started again
    // from the stored 25.
    EXPECT_DOUBLE_EQ(line->InterpolA_Max2, 25);
    EXPECT_EQ(line->InterpolRascObosnov, QStringLiteral("П1-1-2"));
    TfmRascInterpolA::LoadRecords = saved;
}

TEST_F(RascInterpolATest, EightFormulasAsTheyAreWritten)
{
    ASSERT_EQ(RateFormulas.size(), 8u);
    const QString first = QString::fromUtf16(RateFormulas[0].Formula);
    EXPECT_EQ(first, QStringLiteral("(A * X)"));
    // Latin and Cyrillic letters look alike here, so single characters are compared by code: in
    // "(A * X)" the letter A is at index 1 and X at index 5.
    EXPECT_EQ(first[1].unicode(), u'A'); // Latin
    EXPECT_EQ(first[5].unicode(), u'X');
    const QString third = QString::fromUtf16(RateFormulas[2].Formula);
    EXPECT_EQ(third[1].unicode(), u'Ц');
    const QString sixth = QString::fromUtf16(RateFormulas[5].Formula);
    // The scripts are mixed within one formula: the closing Х is Cyrillic, while the A at index 1
    // is Latin. Retyping the table by eye could change this unnoticed.
    EXPECT_TRUE(sixth.endsWith(QStringLiteral("(Хмакс - \u0425))"))) << sixth.toStdString();
    EXPECT_EQ(sixth[1].unicode(), u'A');
    EXPECT_TRUE(sixth.contains(QStringLiteral("(A2 - A)")));
    EXPECT_EQ(QString::fromUtf16(RateFormulas[7].Formula),
              QStringLiteral("(A2 + ((A2 - A) / (Хмакс2 - Хмакс)) * (X - Хмакс2) * 0.6)"));
}

TEST_F(RascInterpolATest, FormulaChoiceReturnsTheFocusedRowOrFalse)
{
    // The starting text shows that a cancelled choice leaves the output argument alone.
    QString chosen = QStringLiteral("kept");
    WithModal([&] { EXPECT_FALSE(SelectFormula(QStringLiteral("A * X"), chosen)); },
              [](QWidget *dialog) { FindByName<QPushButton>(dialog, QStringLiteral("btnCancel"))->click(); });
    EXPECT_EQ(chosen, QStringLiteral("kept"));

    WithModal([&] { EXPECT_TRUE(SelectFormula(QStringLiteral("A * X"), chosen)); },
              [](QWidget *dialog) {
                  auto *list = FindByName<QTreeWidget>(dialog, QStringLiteral("lvFormula"));
                  ASSERT_EQ(list->topLevelItemCount(), 8);
                  EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
                  // Moving away from the initially focused row 0 proves that the result is read
                  // from the row focused when the button is pressed.
                  list->setCurrentItem(list->topLevelItem(3));
                  FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
              });
    EXPECT_EQ(chosen, QString::fromUtf16(RateFormulas[3].Formula));
}

} // namespace
