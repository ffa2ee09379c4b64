// The model of one additional-cost calculation: the rows of its source data
// and calculation by the kind of line, the captions of unnamed parameters,
// its number and its total in words.

#include "ClassPrintRaschet.h"
#include "ReportTestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaObserve.h"
#include "Util.h"

#include <gtest/gtest.h>

namespace {

// Builds an estimate with three additional costs: the variables А and Б, then the line under test,
// whose formula uses them. Tests change that line and its parameter lists v1 (source data) and v2
// (results), bind a model with Bound and compare whole tables through Rows. The estimate owns the
// line, and the member of that name only points to it. The line stands third, which is where the
// number 3 in the titles comes from.
struct TRaschetFixture {
    TRaschetFixture()
    {
        project.FDigCount = 2;
        smeta = std::make_unique<TSmetaDocumentObserve>(&project);
        smeta->Num = QStringLiteral("6-1");
        // Emptied first, so the positions of the three costs do not depend on what a new estimate
        // already holds.
        smeta->Rasch->Clear();
        for (const char *name : {"А", "Б"}) {
            auto earlier = std::make_unique<TDopZatrati>();
            earlier->FNameVar = QString::fromUtf8(name);
            earlier->Name[0] = QStringLiteral("Змінна ") + QString::fromUtf8(name);
            // The two languages get different captions, so a test can tell which one was taken.
            earlier->Name[1] = QStringLiteral("Змінна ") + QString::fromUtf8(name) + QStringLiteral(" укр");
            smeta->Rasch->Add(std::move(earlier));
        }
        auto owned = std::make_unique<TDopZatrati>();
        // The plain pointer is kept before the move hands the cost over to the estimate.
        line = owned.get();
        line->FNameVar = QStringLiteral("ПП1");
        line->Name[0] = QStringLiteral("Командировка");
        line->Name[1] = QStringLiteral("Відрядження");
        // The "#" is dropped in print: the row shows А*Б = 2*3, the names first and then the
        // figures.
        line->FFormula = QStringLiteral("А#*Б");
        line->FormulaDig = QStringLiteral("2*3");
        line->Value = 1234.5;
        smeta->Rasch->Add(std::move(owned));
    }
    TItemParam &Param(TParamList &list, const QString &var, double sum, const QString &name = QString())
    {
        auto p = std::make_unique<TItemParam>();
        p->FVarName = var;
        p->Summa = sum;
        p->Name[0] = name;
        p->Name[1] = name;
        // Taken before the move, so the caller can go on changing the parameter inside the list.
        TItemParam &ref = *p;
        list.Add(std::move(p));
        return ref;
    }
    std::unique_ptr<TClassPrintRaschet> Bound()
    {
        // The line's fields and parameters should be set before this call where rows are checked,
        // since binding also fills in missing captions.
        auto m = CreateClassPrintRaschet(&project, smeta.get(), line);
        m->SetReportForm(&host);
        return m;
    }
    static QStringList Rows(TClassPrintRaschet &m, TUserDataSet *ds)
    {
        QStringList out;
        // A missing data set counts as an empty table, so it compares equal to an expected empty
        // list.
        for (int r = 0; ds && r < ds->RangeEndCount; ++r) {
            ds->RecNo = r;
            QStringList cells;
            for (const char *f : {"N1", "N2", "N3"})
                cells << ds->OnGetValue(*ds, QString::fromLatin1(f)).toString();
            out << cells.join(QLatin1Char('|'));
        }
        (void)m;
        return out;
    }

    ScopedRegionalSettings regional{QChar(','), QChar(' ')};
    TCollSmetaDocument project;
    std::unique_ptr<TSmetaDocumentObserve> smeta;
    TDopZatrati *line = nullptr;
    TReport report;
    TReportHost host{&report, nullptr};
};

} // namespace

// The rows of both tables by the kind of line and its wizard; a line that
// does not print has none, not even the headings.
TEST(ClassPrintRaschet, RowsByKindOfLine)
{
    // The expected rows include the heading. For a calculation by parameters the hidden Н and the
    // zero Z drop out, while the zero text without a variable stays. A formula line prints its own
    // name and value, 1 234,5, rather than the result parameter's 7.
    struct {
        const char *what;
        int typeZ, wizard;
        bool print;
        QStringList in, qv;
    } cases[] = {
        {"calculation by parameters", 1, 0, true,
         {"|<u> Исходные данные </u>|", "Д|Длина|12,5", "|Текст без переменной|0"},
         {"|<u> Расчет </u>|", "ПП1|Итог\n1 * 2 = 2|7"}},
        {"not printed", 1, 0, false, {}, {}},
        {"formula, absolute value", 0, 0, true, {}, {"|<u> Расчет </u>|", "ПП1|Командировка|1 234,5"}},
        {"formula, percent", 0, 1, true,
         {"|<u> Исходные данные </u>|", "Д|Длина|12,5", "Н|Невидимый|3", "|Текст без переменной|0", "Б| Змінна Б|0"},
         {"|<u> Расчет </u>|", "ПП1|Командировка\nА*Б = 2*3|1 234,5"}},
        {"formula, other wizard", 0, 3, true, {}, {}},
        {"another kind of line", 2, 0, true, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TRaschetFixture f;
        f.line->TypeZ = uint8_t(c.typeZ);
        f.line->TypeWizard = c.wizard;
        f.line->IsPrint = c.print;
        f.Param(f.line->v1, QStringLiteral("Д"), 12.5, QStringLiteral("Длина"));
        f.Param(f.line->v1, QStringLiteral("Н"), 3, QStringLiteral("Невидимый")).CanShow = false;
        f.Param(f.line->v1, QStringLiteral("Z"), 0, QStringLiteral("Нулевой"));
        // The variable name is emptied after the parameter is added; its row then has an empty
        // first cell.
        f.Param(f.line->v1, QStringLiteral(" "), 0, QStringLiteral("Текст без переменной")).FVarName = QString();
        // Added without a name, so its caption has to come from cost Б; the expected text starts
        // with the space put before such a caption.
        if (c.wizard == 1)
            f.Param(f.line->v1, QStringLiteral("Б"), 0);
        // Seen only in the calculation by parameters, where the formula and its figures join into
        // "1 * 2 = 2" under the name.
        TItemParam &result = f.Param(f.line->v2, QStringLiteral("ПП1"), 7, QStringLiteral("Итог"));
        result.FFormula = QStringLiteral("1 * 2");
        result.FormulaDig = QStringLiteral("2");
        auto m = f.Bound();
        // Wizard 1 lists every input parameter, the hidden and the zero ones too.
        QStringList in = c.in;
        // Index 3 follows the heading, Д and Н, which is the order in which the parameters were
        // added.
        if (c.wizard == 1)
            in.insert(3, QStringLiteral("Z|Нулевой|0"));
        EXPECT_EQ(TRaschetFixture::Rows(*m, m->InDataSet()), in);
        EXPECT_EQ(TRaschetFixture::Rows(*m, m->QvDataSet()), c.qv);
        // The published counts include the heading row, and are 0 when nothing prints.
        EXPECT_EQ(m->GetIn_Count(), in.size());
        EXPECT_EQ(m->PublishedValue(QStringLiteral("Qv_Count")).toInt(), c.qv.size());
        if (c.typeZ != 2) {
            EXPECT_FALSE(m->GetSummAllName2().isEmpty()) << "the total prints whatever the rows";
        }
    }
}

// An unnamed parameter of a formula line takes the caption of its variable
// in the print language and keeps it.
TEST(ClassPrintRaschet, UnnamedParameterTakesTheVariablesCaption)
{
    TRaschetFixture f;
    f.project.LangPrn = 1;
    // Wizard 2 lists the source data and writes out the formula, as wizard 1 does in the table
    // above.
    f.line->TypeWizard = 2;
    TItemParam &a = f.Param(f.line->v1, QStringLiteral("А"), 2);
    auto m = f.Bound();
    // The caption is written into the document's own parameter during binding, in the slot of the
    // print language and with a leading space.
    EXPECT_EQ(a.Name[1], " Змінна А укр");
    // value() gives an empty string for a missing row, so an empty table fails the comparison
    // instead of stopping the run.
    EXPECT_EQ(TRaschetFixture::Rows(*m, m->InDataSet()).value(0), "|<u>Вихідні дані</u>|");
    EXPECT_EQ(TRaschetFixture::Rows(*m, m->QvDataSet()).value(1), "ПП1|Відрядження\nА*Б = 2*3|1 234,5");
}

// The number: the position from 1, or NumberPrn of the business trip; the
// titles in both languages.
TEST(ClassPrintRaschet, NumberAndTitles)
{
    TRaschetFixture f;
    auto m = f.Bound();
    EXPECT_EQ(m->GetNameSmeta(), "РАСЧЕТ № 3");
    EXPECT_EQ(m->GetFormaLong(), "Расчеты по проекту 3");
    EXPECT_EQ(m->GetFormaShort(), GetTipDocuments(0, 5) + QStringLiteral(" 3"));
    EXPECT_EQ(m->GetProjPrilog(), "Приложение к смете № 6-1");
    EXPECT_EQ(m->PublishedText(QStringLiteral("NameProjectWork")), "Командировка");
    f.line->NameForPrint[0] = QStringLiteral("Для друку");
    // The name for print wins over Name, and is read from the line at the call, so the bound model
    // sees the change.
    EXPECT_EQ(m->GetNameProjectWork(), "Для друку");
    // The line still stands third, so 5а in the titles can only come from NumberPrn.
    f.line->FNameVar = QStringLiteral("КОМ");
    f.line->NumberPrn = QStringLiteral("5а");
    f.project.LangPrn = 1;
    auto ua = f.Bound();
    EXPECT_EQ(ua->GetNameSmeta(), "РОЗРАХУНОК № 5а");
    EXPECT_EQ(ua->GetFormaLong(), "Розрахунки за проєктом 5а");
    EXPECT_EQ(ua->GetFormaShort(), GetTipDocuments(1, 5) + QStringLiteral(" 5а"));
    EXPECT_EQ(ua->PublishedText(QStringLiteral("THead20")), "Найменування вихідних даних і витрат");
    EXPECT_EQ(ua->PublishedText(QStringLiteral("SummAllName1")), "Всього по розрахунку: ");
}

// The total: the line's value of a formula line; the named parameter of a
// calculation line, nothing when the name names none.
TEST(ClassPrintRaschet, TotalInFiguresAndWords)
{
    TRaschetFixture f;
    auto m = f.Bound();
    // A non-breaking space keeps the amount and its currency together; the words are in lower
    // case.
    EXPECT_EQ(m->GetSummAllName2(), QStringLiteral("1 234,50") + QChar(0xA0) + QStringLiteral("грн. (") +
                                        MoneyAsString(true, 0, 1234.5).toLower() + QLatin1Char(')'));
    // The kind is looked at on each call. The total now comes from the parameter named like the
    // line, 10, and no longer from the line's value of 1234.5.
    f.line->TypeZ = 1;
    f.Param(f.line->v2, QStringLiteral("ПП1"), 10);
    EXPECT_TRUE(m->GetSummAllName2().startsWith(QStringLiteral("10,00"))) << m->GetSummAllName2().toStdString();
    f.line->FNameVar = QStringLiteral("НЕТ");
    EXPECT_EQ(m->GetSummAllName2(), QString());
}
