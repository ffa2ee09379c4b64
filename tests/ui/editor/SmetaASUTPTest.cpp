// The automation (АСУТП) estimate's editors: the composition's rules
// (tables filled and emptied, the default coefficient only on a newly
// filled table, the warning by method), the values of factors, the variant
// choice and the stage grid; then the composition dialog and the editor
// frame on page 5 of a project window, driven as the user does.

#include "CellEditTestSupport.h"
#include "ProjectStorageSupport.h"
#include "TestSupport.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassSmeta.h"
#include "UClassSmetaASUTP.h"
#include "UColumnStrip.h"
#include "UKoefRowEdit.h"
#include "UKoeffInit.h"
#include "UProjectCommands.h"
#include "USmetaASUTPRules.h"
#include "UfmListBoxSel.h"
#include "UfmProject.h"
#include "UfmSmetaASUTCreate.h"
#include "UfrSmetaASUTP.h"
#include "fmQVMessageBoxU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The code shared by every default coefficient; tests count entries with it to prove that a filled
// table holds exactly one.
const QString ASUTPCode = KoeffASUTPSmetaCode;

// Runs the command; every message box of the program that opens meanwhile
// is answered with OK and its text collected, any other modal dialog goes
// to `dialog`. A window left open after five seconds fails the test.
QStringList Modals(const std::function<void()> &command, const std::function<void(QWidget *)> &dialog = {})
{
    QStringList boxes;
    // The command usually blocks inside a modal window, whose nested event loop still fires this
    // timer, so the answers are given from within the running command. The handler captures locals
    // by reference; that holds because the timer dies when this function returns.
    QTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Only ticks that find a visible modal window are counted: 500 ticks of 10 ms make the
        // five seconds. The counter isn't reset between windows, so the limit covers all windows
        // of one command together.
        if (++ticks > 500) {
            ADD_FAILURE() << "a window stayed open: " << modal->windowTitle().toStdString();
            // The program's own message boxes are tested for first, so `dialog` never receives one
            // and needn't tell them apart.
            modal->close();
        } else if (dynamic_cast<TfmQVMessageBox *>(modal)) {
            boxes << BoxText(modal);
            Answer(modal, IDOK);
        } else if (dialog) {
            dialog(modal);
        } else {
            // The window is closed as well as reported, because otherwise the command would stay
            // blocked in it until the time limit.
            ADD_FAILURE() << "an unexpected dialog: " << modal->windowTitle().toStdString();
            modal->close();
        }
    });
    // The timer must run before the command starts, since the command may not return until a
    // window has been answered.
    timer.start(10);
    command();
    return boxes;
}

int CountKoef(const TCollRascenkaASUTP &table, const QString &code)
{
    // Counts matches instead of stopping at the first, so that a default coefficient added a
    // second time shows up as 2.
    int n = 0;
    for (int i = 0; i < table.Koef->Count(); ++i)
        n += table.Koef->GetItem(i)->Code == code;
    return n;
}

// A coefficient of the user's, to tell a kept list from a fresh one.
void AddUserKoef(TCollRascenkaASUTP &table, double value)
{
    // The value equals the default, so this coefficient counts as unchanged by the user's typing.
    // The list takes ownership on Add; `k` is empty afterwards, so everything has to be set
    // before.
    auto k = std::make_unique<TKoefficent>();
    k->Code = QStringLiteral("USER-1");
    k->Name[0] = k->Name[1] = QStringLiteral("Свой");
    k->FValue = k->FDefVal = value;
    k->Formula = QString::number(value);
    k->Sbornik = ASUTPSbornik;
    table.Koef->Add(std::move(k));
}

// An estimate of a project of that method, its tables filled by the mask
// (bit t: table t), each filled table with the default coefficient.
struct TAsuProject {
    std::unique_ptr<TCollSmetaDocument> Proj = std::make_unique<TCollSmetaDocument>();
    // Points into the document that Proj owns. It stays usable after Proj is moved elsewhere, as
    // long as the new owner keeps the document alive.
    TSmetaASUTP *Smeta = nullptr;

    // Builds the project in an order that matters: the method and language first, then the
    // estimate and its tables, then the default coefficients, then a calculation once the estimate
    // belongs to the project.
    explicit TAsuProject(int tables, int method = 1, int lang = 0)
    {
        Proj->Guid = GetNewId();
        Proj->Name = QStringLiteral("Завод");
        Proj->set_TypeSmeta(method);
        Proj->LangPrn = lang;
        auto made = Proj->CreateSmeta(tdASUTP);
        // The plain pointer is taken before `made` is moved into the project below, because `made`
        // is empty from then on.
        Smeta = static_cast<TSmetaASUTP *>(made.get());
        Smeta->CodeSelf = GetNewId();
        Smeta->Num = QStringLiteral("7");
        Smeta->NameStrojka = QStringLiteral("Автоматизація");
        Smeta->LangPrn = lang;
        // Mask 0b101, for example, has bits 0 and 2 set, so tables 0 and 2 get their parts and
        // table 1 stays empty.
        for (int t = 0; t < ASUTP_TableCount; ++t)
            if (tables & (1 << t))
                ASUTPTable(*Smeta, t)->AddRaszdel();
        // The empty "before" counts say that no table had parts, so every table filled above
        // counts as new and receives the default coefficient.
        InitNewASUTPTablesKoef(*Smeta, {});
        Proj->Add(std::move(made));
        Proj->CalcDocument(nullptr, nullptr, false);
        // The change marks are cleared last, after filling and calculating, so that a mark found
        // later comes from the action under test and not from this setup.
        Smeta->StateDoc = 0;
        Smeta->RascModify = false;
        Proj->StateDoc = 0;
    }
};

// Prepares the project kinds before each test and takes them down after it, so no test sees the
// global state of another. The language and regional settings are members: they are in force
// before the constructor's body runs and are released only after the destructor's body.
class ASUTPRules : public ::testing::Test {
protected:
    ASUTPRules() { PrepareProjectKinds(1); }
    ~ASUTPRules() override
    {
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }
    ScopedLanguage Language{QStringLiteral("ru")};
    ScopedRegionalSettings Regional;
};

TEST_F(ASUTPRules, TickingFillsAndUntickingEmptiesOnlyTheTablesThatChanged)
{
    // Table 0 was there with a value and a coefficient of the user's; the
    // choice keeps it, adds table 2, and for table 1 (there too) drops it.
    TAsuProject p(0b011);
    TSmetaASUTP &s = *p.Smeta;
    // The mask and the counts number the tables from 0 while the members number them from 1:
    // Table1 is table 0, Table2 is table 1 and Table3 is table 2.
    ASSERT_TRUE(SetASUTPPartValue(*s.Table1->GetRasc(0), 0, QStringLiteral("II степень")));
    AddUserKoef(*s.Table1, 1.1);
    // Has to be taken before the composition is applied. A table that goes from zero parts here to
    // some parts later is what InitNewASUTPTablesKoef treats as newly filled.
    const TASUTPTableCounts before = ASUTPTableCounts(s);
    EXPECT_EQ(before, (TASUTPTableCounts{4, 7, 0}));

    TASUTPComposition choice;
    // The choice is the complete wanted state, not a list of changes: table 0 stays, table 1 is
    // emptied and table 2 is filled.
    choice.Tables = {true, false, true};
    // Kind 1 is editing an existing estimate. The third argument tells which tables are filled
    // now, so that a table ticked both before and after is left as it is.
    ApplyASUTPComposition(s, 1, ASUTPTablesFilled(s), choice);
    // Runs after the composition is applied, comparing {4, 7, 0} with the present {4, 0, 7}: only
    // table 2 rose from zero, so only it gets the default coefficient.
    InitNewASUTPTablesKoef(s, before);

    EXPECT_EQ(ASUTPTableCounts(s), (TASUTPTableCounts{4, 0, 7}));
    // The kept table: its value and its coefficients, the default one not
    // added a second time.
    EXPECT_EQ(s.Table1->GetRasc(0)->GetInVal(0), QStringLiteral("II степень"));
    EXPECT_EQ(CountKoef(*s.Table1, ASUTPCode), 1);
    EXPECT_EQ(CountKoef(*s.Table1, QStringLiteral("USER-1")), 1);
    // The emptied table has no coefficients left; the new one the default
    // coefficient alone, at 6.87.
    EXPECT_EQ(s.Table2->Koef->Count(), 0);
    ASSERT_EQ(s.Table3->Koef->Count(), 1);
    EXPECT_EQ(s.Table3->Koef->GetItem(0)->Code, ASUTPCode);
    EXPECT_DOUBLE_EQ(s.Table3->Koef->GetItem(0)->get_Value(), 6.87);

    // Ticked again later: fresh parts, the default coefficient alone.
    AddUserKoef(*s.Table3, 1.2);
    ASSERT_TRUE(SetASUTPPartValue(*s.Table3->GetRasc(1), 0, QStringLiteral("12")));
    const TASUTPTableCounts again = ASUTPTableCounts(s);
    choice.Tables = {true, false, false};
    ApplyASUTPComposition(s, 1, ASUTPTablesFilled(s), choice);
    EXPECT_EQ(s.Table3->Count(), 0);
    EXPECT_EQ(s.Table3->Koef->Count(), 0);
    choice.Tables = {true, false, true};
    // Taken while table 2 is empty, so it reads {4, 0, 0}. With counts from before the emptying,
    // the table would look as if it had been there all along and would get no default coefficient.
    const TASUTPTableCounts emptied = ASUTPTableCounts(s);
    ApplyASUTPComposition(s, 1, ASUTPTablesFilled(s), choice);
    InitNewASUTPTablesKoef(s, emptied);
    EXPECT_EQ(s.Table3->Count(), 7);
    // The "12" entered before the table was emptied is gone, which shows that the parts were built
    // anew and not merely hidden and shown again.
    EXPECT_TRUE(s.Table3->GetRasc(1)->GetInVal(0).isEmpty());
    EXPECT_EQ(s.Table3->Koef->Count(), 1);
    EXPECT_EQ(CountKoef(*s.Table3, ASUTPCode), 1);
    (void)again;
}

TEST_F(ASUTPRules, CreatingTakesNumberAndNameEditingKeepsThem)
{
    // Kind 0 creates and kind 1 edits. Both runs get the same number and name in the choice; only
    // creating may write them, while the flag IsNotNDSObject is taken over in both.
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        TAsuProject p(0);
        TSmetaASUTP &s = *p.Smeta;
        // Starts from another kind of costs than the one expected after creating, so that the
        // switch to vzProj can be seen. With KoeffDC off, in the second run, this set has to
        // survive.
        s.KoeffDC->SetVidZatratSet(vzIzisk);
        TASUTPComposition choice;
        choice.Tables = {false, false, true};
        choice.Num = QStringLiteral("12");
        choice.Name = QStringLiteral("АСУ котельні");
        choice.IsNotNDSObject = true;
        choice.KoeffDC = kind == 0;
        ApplyASUTPComposition(s, kind, {}, choice);
        EXPECT_EQ(s.Num, kind == 0 ? QStringLiteral("12") : QStringLiteral("7"));
        EXPECT_EQ(s.Name, kind == 0 ? QStringLiteral("АСУ котельні") : QString());
        EXPECT_EQ(s.NameStrojka, kind == 0 ? QStringLiteral("АСУ котельні") : QStringLiteral("Автоматизація"));
        EXPECT_TRUE(s.get_IsNotNDSObject());
        // The contract-price coefficients follow the estimate's kind of
        // costs only when asked.
        EXPECT_EQ(s.KoeffDC->SetOfVidZatrat(), s.KoeffDC->GetVidZatratSet(kind == 0 ? vzProj : vzIzisk));
    }
}

TEST_F(ASUTPRules, WarningByMethod)
{
    const QString excluded = QStringLiteral("\"Ценник на разработку технической документации на АСУТП\" исключен из "
                                            "перечня ведомственных сборников, приведенных в таблице Ж.4 приложения Ж "
                                            "ДСТУ Б Д.1.1-7:2013 с учетом изменения № 1.");
    const QString guidance = QStringLiteral("\"Ценник на разработку технической документации на АСУТП\" не включен в "
                                            "перечень ведомственных сборников, приведенных в таблице 4 приложения 7 "
                                            "КНУ Руководство по определению стоимости ПИР (приказ №281).");
    // Methods 2 to 4 share one text and 5 has its own. The values on either side, including -1 and
    // 6, must give an empty text, which the dialog takes as no warning to show.
    const struct {
        int method;
        QString text;
    } cases[] = {{-1, {}}, {0, {}}, {1, {}}, {2, excluded}, {3, excluded}, {4, excluded}, {5, guidance}, {6, {}}};
    for (const auto &c : cases)
        EXPECT_EQ(ASUTPWarningText(c.method), c.text) << c.method;
}

TEST_F(ASUTPRules, ValuesOfFactors)
{
    TAsuProject p(0b111);
    // The tests rely on the fixed order of the parts in table 0: index 0 is a choice among named
    // variants, index 2 a number the user types.
    TRascenkaASUTP &variant = *p.Smeta->Table1->GetRasc(0); // Ф1, I-IV степень
    TRascenkaASUTP &counted = *p.Smeta->Table1->GetRasc(2); // Ф3, a quantity
    ASSERT_TRUE(ASUTPIsVariantPart(variant));
    ASSERT_FALSE(ASUTPIsVariantPart(counted));

    // The text is stored as typed, with its decimal comma, and the points are worked out from it.
    // That is why the refusals below are checked against both the text and the points.
    ASSERT_TRUE(SetASUTPPartValue(counted, 0, QStringLiteral("12,5")));
    const double points = counted.Bal();
    EXPECT_GT(points, 0);
    // What is no number leaves the stored value and its points.
    for (const char *text : {"abc", "", "1,2,3", "12 шт"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SetASUTPPartValue(counted, 0, QString::fromUtf8(text)));
        EXPECT_EQ(counted.GetInVal(0), QStringLiteral("12,5"));
        EXPECT_EQ(counted.Bal(), points);
    }
    // A variant set by its Ukrainian text reads back in Russian when asked with language 0, so
    // what counts is the variant and not the wording it was entered with. The third degree is
    // worth 4 points.
    ASSERT_TRUE(SetASUTPPartValue(variant, 1, QStringLiteral("III ступінь")));
    EXPECT_EQ(variant.GetInVal(0), QStringLiteral("III степень"));
    EXPECT_DOUBLE_EQ(variant.Bal(), 4);
}

TEST_F(ASUTPRules, AVariantPickMapsTheFullTextToTheShortOne)
{
    TAsuProject p(0b001);
    TRascenkaASUTP &f1 = *p.Smeta->Table1->GetRasc(0);
    const struct {
        int lang;
        QString full;
        bool found;
        QString shortText;
    } cases[] = {
        {0, QStringLiteral("I степень - ТОУ имеет действующие аналоги в СССР и, возможно, за рубежом"), true,
         QStringLiteral("I степень")},
        {1, QStringLiteral("I ступінь - ТОУ має діючі аналоги в СРСР і, можливо, за кордоном"), true,
         QStringLiteral("I ступінь")},
        {0, QStringLiteral("IV степень"), true, QStringLiteral("IV степень")},
        // The other language's text or a short text that is no full one.
        {0, QStringLiteral("IV ступінь"), false, {}},
        {0, QStringLiteral("I степень"), false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.full.toStdString());
        // Short and Full run in parallel: entry i of one belongs to entry i of the other, and the
        // pick is translated through that shared index. The fourth variant has the same text in
        // both, so a full text may equal its short one.
        const TASUTPVariantList variants = ASUTPPartVariants(f1, c.lang);
        ASSERT_EQ(variants.Short.size(), 4);
        ASSERT_EQ(variants.Full.size(), 4);
        // Declared anew for each case, so an empty result after a failed search proves that the
        // output was left untouched.
        QString shortText;
        EXPECT_EQ(ASUTPShortOfFull(variants, c.full, shortText), c.found);
        EXPECT_EQ(shortText, c.shortText);
    }
    // A counted factor offers no variants; the current one is found by its
    // short text.
    EXPECT_TRUE(ASUTPPartVariants(*p.Smeta->Table1->GetRasc(2), 0).Full.isEmpty());
    // -1 means that no value has been set yet. Otherwise the index counts from 0, so the third
    // degree is 2, and it is the same in both languages even though the value was set in Russian.
    EXPECT_EQ(ASUTPCurrentVariant(f1, 0), -1);
    f1.SetInVal(0, QStringLiteral("III степень"));
    EXPECT_EQ(ASUTPCurrentVariant(f1, 0), 2);
    EXPECT_EQ(ASUTPCurrentVariant(f1, 1), 2);
}

TEST_F(ASUTPRules, StageGridOfTables1And2)
{
    TAsuProject p(0b111);
    TSmetaASUTP &s = *p.Smeta;
    // Both tables with stages need values in their factors, or the amounts would give the sums
    // below nothing to compare.
    for (TCollRascenkaASUTP *t : {s.Table2.get(), s.Table3.get()}) {
        ASSERT_TRUE(SetASUTPPartValue(*t->GetRasc(0), 0, QStringLiteral("Непрерывный")));
        ASSERT_TRUE(SetASUTPPartValue(*t->GetRasc(1), 0, QStringLiteral("25")));
    }
    // The grid shows amounts the calculation has left in the table, so the project is recalculated
    // after the values are set and before the grid is built.
    p.Proj->CalcDocument(nullptr, nullptr, false);

    EXPECT_TRUE(ASUTPStadGrid(*s.Table1, 0).Rows.empty()) << "table 0 has no stages";

    const TASUTPStadGrid one = ASUTPStadGrid(*s.Table2, 0);
    ASSERT_EQ(one.Rows.size(), 5u);
    EXPECT_EQ(one.Rows[0].Name, QStringLiteral("Общесистемные реш."));
    EXPECT_EQ(one.Rows[4].Name, QStringLiteral("Программное обесп."));
    EXPECT_EQ(ASUTPStadGrid(*s.Table2, 1).Rows[4].Name, QStringLiteral("Програмне забезп."));
    double s0 = 0, s1 = 0;
    for (int j = 0; j < 5; ++j) {
        const TASUTPStadRow &r = one.Rows[size_t(j)];
        EXPECT_EQ(r.Proc[0], s.Table2->Stads[0]->ProcValue5[size_t(j)]);
        EXPECT_EQ(r.Proc[1], s.Table2->Stads[1]->ProcValue5[size_t(j)]);
        EXPECT_DOUBLE_EQ(r.ProcAll, 100);
        // The total of a sub-part sums what each stage rounded.
        EXPECT_DOUBLE_EQ(r.SummaAll, RoundF(s.Table2->DigCount(), r.Summa[0] + r.Summa[1]));
        // The grid adds amounts already rounded per stage, while Summa5 works on the sub-part as a
        // whole, so the two may differ slightly. Rounding to whole units, stages of 10.4 and 10.4
        // give 10 + 10 = 20, but their sum 20.8 gives 21.
        EXPECT_NEAR(r.SummaAll, s.Table2->Summa5(j), 1);
        s0 += r.Summa[0];
        s1 += r.Summa[1];
    }
    EXPECT_DOUBLE_EQ(one.FooterSumma[0], s0);
    EXPECT_DOUBLE_EQ(one.FooterSumma[1], s1);
    // The footer's total must agree with the table's own sum, since the user sees both; the stage
    // totals are checked separately against the rows added up above.
    EXPECT_DOUBLE_EQ(one.FooterAll, s.Table2->Summa());
    EXPECT_GT(one.FooterAll, 0);

    // This table isn't divided into sub-parts, so it has a single row, and its percentages come
    // from ProcValue of each stage and not from the five entries of ProcValue5.
    const TASUTPStadGrid two = ASUTPStadGrid(*s.Table3, 0);
    ASSERT_EQ(two.Rows.size(), 1u);
    EXPECT_EQ(two.Rows[0].Name, QStringLiteral("Стоимость работ"));
    EXPECT_EQ(two.Rows[0].Proc, (std::array<double, 2>{40, 60}));
    EXPECT_DOUBLE_EQ(two.FooterSumma[0], s.Table3->Stads[0]->Summa);
    EXPECT_DOUBLE_EQ(two.FooterAll, s.Table3->Summa());

    // A stage that does not count is left out of the totals.
    s.Table3->Stads[1]->IsCalc = false;
    p.Proj->CalcDocument(nullptr, nullptr, false);
    const TASUTPStadGrid alone = ASUTPStadGrid(*s.Table3, 0);
    EXPECT_EQ(alone.Counts, (std::array<bool, 2>{true, false}));
    EXPECT_DOUBLE_EQ(alone.Rows[0].ProcAll, 40);
    EXPECT_DOUBLE_EQ(alone.Rows[0].SummaAll, s.Table3->Stads[0]->Summa);
    EXPECT_DOUBLE_EQ(alone.FooterSumma[1], 0);
    EXPECT_DOUBLE_EQ(alone.FooterAll, s.Table3->Summa());
    EXPECT_DOUBLE_EQ(alone.FooterAll, s.Table3->Stads[0]->Summa);

    // Percentages typed: a number into its cell, else nothing.
    EXPECT_TRUE(SetASUTPStadProc(*s.Table2, 1, 4, QStringLiteral("75,5")));
    EXPECT_DOUBLE_EQ(s.Table2->Stads[1]->ProcValue5[4], 75.5);
    EXPECT_TRUE(SetASUTPStadProc(*s.Table3, 0, 0, QStringLiteral("35")));
    EXPECT_DOUBLE_EQ(s.Table3->Stads[0]->ProcValue, 35);
    // Four refusals with different causes: text that is no number, a row beyond the single one of
    // this table, a stage that doesn't exist, and a table without stages. The value 35 set above
    // has to outlast them.
    EXPECT_FALSE(SetASUTPStadProc(*s.Table3, 0, 0, QStringLiteral("много")));
    EXPECT_FALSE(SetASUTPStadProc(*s.Table3, 0, 1, QStringLiteral("5")));
    EXPECT_FALSE(SetASUTPStadProc(*s.Table2, 2, 0, QStringLiteral("5")));
    EXPECT_FALSE(SetASUTPStadProc(*s.Table1, 0, 0, QStringLiteral("5")));
    EXPECT_DOUBLE_EQ(s.Table3->Stads[0]->ProcValue, 35);
}

TEST_F(ASUTPRules, CoefficientRowValues)
{
    TKoefficent k;
    k.FValue = k.FDefVal = 1.2;
    k.Formula = QStringLiteral("1.2");
    EXPECT_TRUE(KoefRowValueText(k).isEmpty()) << "no fact value while it equals the default";
    QString error;
    // The result tells whether something changed, not whether the text was valid. Blanks around
    // the formula are ignored, so this is the same text: false with no error, unlike the broken
    // formula further down.
    EXPECT_FALSE(SetKoefRowValue(k, QStringLiteral(" 1.2 "), error));
    EXPECT_TRUE(error.isEmpty());

    // The formula is kept as typed and its result stored beside it: 2*1,5 gives 3, shown as "3,00"
    // because it now differs from the default 1.2.
    EXPECT_TRUE(SetKoefRowValue(k, QStringLiteral("2*1,5"), error));
    EXPECT_DOUBLE_EQ(k.get_Value(), 3);
    EXPECT_EQ(k.Formula, QStringLiteral("2*1,5"));
    EXPECT_EQ(KoefRowValueText(k), QStringLiteral("3,00"));

    // A formula that can't be worked out returns false with an error text, and both the earlier
    // formula and its value stay.
    EXPECT_FALSE(SetKoefRowValue(k, QStringLiteral("2*"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(k.Formula, QStringLiteral("2*1,5"));
    EXPECT_DOUBLE_EQ(k.get_Value(), 3);

    // An empty text is the default value.
    EXPECT_TRUE(SetKoefRowValue(k, QString(), error));
    EXPECT_DOUBLE_EQ(k.get_Value(), 1.2);
    EXPECT_TRUE(KoefRowValueText(k).isEmpty());

    // The 1 is the language whose name and printed name are written. Writing the same pair again
    // returns false, so the caller can skip marking the estimate as changed.
    EXPECT_TRUE(SetKoefRowNames(k, 1, QStringLiteral("Мій"), QStringLiteral("Примітка")));
    EXPECT_EQ(k.Name[1], QStringLiteral("Мій"));
    EXPECT_EQ(k.PrnName[1], QStringLiteral("Примітка"));
    EXPECT_FALSE(SetKoefRowNames(k, 1, QStringLiteral("Мій"), QStringLiteral("Примітка")));
}

// ---------------------------------------------------------------------------
// The dialog and the frame

class ASUTPEditor : public ASUTPRules {
protected:
    // The window goes first, while the project kinds still exist, because the base class resets
    // them afterwards. SelectKoef is static and may hold a function that refers to a finished
    // test's locals, so the saved one has to be put back.
    ~ASUTPEditor() override
    {
        Window.reset();
        TfrSmetaASUTP::SelectKoef = SavedSelectKoef;
    }
    // Shows a window for a new project and points Smeta and Frame at it. A test may call it again;
    // pointers taken from the earlier window are invalid from then on.
    void Open(int tables, int method = 1, int lang = 0)
    {
        Window.reset();
        TAsuProject p(tables, method, lang);
        Smeta = p.Smeta;
        // The window takes over the document while Smeta still points into it. The estimate's own
        // code tells the window which estimate to open.
        Window = std::make_unique<TfmProject>(std::move(p.Proj), Smeta->CodeSelf);
        Window->resize(1000, 700);
        Window->show();
        ProcessEvents();
        Frame = dynamic_cast<TfrSmetaASUTP *>(Window->PageWidget(pgAsutp));
        ASSERT_NE(Frame, nullptr);
    }
    TCollSmetaDocument &Proj() { return *Window->Project(); }
    // Part -1 stands for the row of the table itself; 0 and up are its factors.
    void Focus(int table, int part)
    {
        QTreeWidgetItem *row = Frame->RowOf(table, part);
        ASSERT_NE(row, nullptr);
        Frame->RascTree()->setCurrentItem(row, TfrSmetaASUTP::colName);
    }
    QString Cell(int table, int part, int column)
    {
        QTreeWidgetItem *row = Frame->RowOf(table, part);
        // A missing row yields a text that no cell contains, so the comparison in the test fails
        // with a readable message and the test doesn't crash.
        return row ? row->text(column) : QStringLiteral("<no row>");
    }

    std::unique_ptr<TfmProject> Window;
    // Smeta and Frame belong to the window and its project, so they live only as long as Window
    // does.
    TSmetaASUTP *Smeta = nullptr;
    TfrSmetaASUTP *Frame = nullptr;
    // Read when the fixture is built, before a test can replace the function, so the destructor
    // has the real one to restore.
    decltype(TfrSmetaASUTP::SelectKoef) SavedSelectKoef = TfrSmetaASUTP::SelectKoef;
};

TEST_F(ASUTPEditor, DialogShowsTheEstimateAndTheWarningOfTheMethod)
{
    const struct {
        int method;
        int kind;
        bool warning;
    } cases[] = {{1, 0, false}, {2, 1, true}, {5, 0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        TAsuProject p(0b100, c.method);
        p.Smeta->set_IsNotNDSObject(true);
        TfmSmetaASUTCreate dialog(nullptr, p.Smeta, c.kind);
        // The dialog is shown without exec, so the test goes on and can use it directly. It must
        // be shown, because isVisible is false for a child of a hidden window.
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), c.kind == 0 ? QStringLiteral("Создание сметы на АСУТП")
                                                    : QStringLiteral("Редактирование состава сметы на АСУТП"));
        auto *warning = FindByName<QLabel>(&dialog, QStringLiteral("pnlWarning"));
        EXPECT_EQ(warning->isVisible(), c.warning);
        EXPECT_EQ(warning->text(), ASUTPWarningText(c.method));
        EXPECT_EQ(FindByName<QLineEdit>(&dialog, QStringLiteral("e_Name"))->text(), QStringLiteral("Автоматизація"));
        // The number can be edited only while creating, which matches the rule that editing keeps
        // the stored number and name.
        EXPECT_EQ(FindByName<QLineEdit>(&dialog, QStringLiteral("e_Num"))->isEnabled(), c.kind == 0);
        EXPECT_FALSE(FindByName<QCheckBox>(&dialog, QStringLiteral("chbox_t1"))->isChecked());
        EXPECT_FALSE(FindByName<QCheckBox>(&dialog, QStringLiteral("chbox_t2"))->isChecked());
        EXPECT_TRUE(FindByName<QCheckBox>(&dialog, QStringLiteral("chbox_t3"))->isChecked());
        EXPECT_TRUE(FindByName<QCheckBox>(&dialog, QStringLiteral("chboxIsNotNDSObject"))->isChecked());
        EXPECT_FALSE(FindByName<QCheckBox>(&dialog, QStringLiteral("chKoeffDC"))->isChecked());
        // Cancel changes nothing.
        FindByName<QCheckBox>(&dialog, QStringLiteral("chbox_t1"))->setChecked(true);
        FindByName<QCheckBox>(&dialog, QStringLiteral("chbox_t3"))->setChecked(false);
        FindByName<QPushButton>(&dialog, QStringLiteral("btnCancel"))->click();
        EXPECT_FALSE(dialog.FApply);
        EXPECT_EQ(ASUTPTableCounts(*p.Smeta), (TASUTPTableCounts{0, 0, 7}));
    }
}

TEST_F(ASUTPEditor, DialogRefusesANameTheDatabaseCannotHold)
{
    TAsuProject p(0);
    TfmSmetaASUTCreate dialog(nullptr, p.Smeta, 0);
    dialog.show();
    FindByName<QLineEdit>(&dialog, QStringLiteral("e_Name"))->setText(QStringLiteral("Об'єкт 😀"));
    FindByName<QCheckBox>(&dialog, QStringLiteral("chbox_t1"))->setChecked(true);
    // The refusal arrives as a message box that blocks the click, so it has to be answered from
    // inside by Modals. Its text must name the field at fault.
    const QStringList boxes = Modals([&] { FindByName<QPushButton>(&dialog, QStringLiteral("btnApply"))->click(); });
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Наименование"))) << boxes[0].toStdString();
    EXPECT_FALSE(dialog.FApply);
    // Table 0 was ticked too, yet it stays empty: the name is checked before any part of the
    // choice is applied.
    EXPECT_EQ(p.Smeta->Table1->Count(), 0);
    EXPECT_EQ(p.Smeta->NameStrojka, QStringLiteral("Автоматизація"));
}

TEST_F(ASUTPEditor, PageShowsTheFilledTablesWithTheirParts)
{
    Open(0b100);
    EXPECT_EQ(Window->ActivePage(), pgAsutp);
    QTreeWidget *tree = Frame->RascTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(TfrSmetaASUTP::colName), QStringLiteral("Техническое обеспечение АСУТП"));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 7);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    // At first the table's row is focused, not a factor: FocusedTable is set while FocusedPart is
    // null. The pages on the side depend on this focus.
    EXPECT_EQ(Frame->FocusedTable(), Smeta->Table3.get());
    EXPECT_EQ(Frame->FocusedPart(), nullptr);
    EXPECT_TRUE(Frame->Pages()->isTabEnabled(TfrSmetaASUTP::pgStad));
    EXPECT_EQ(Frame->Pages()->currentIndex(), TfrSmetaASUTP::pgRaschet);
    EXPECT_EQ(Frame->KoefGrid()->topLevelItemCount(), 1) << "the default coefficient";
    EXPECT_EQ(Frame->KoefGrid()->topLevelItem(0)->text(TfrSmetaASUTP::koefDefVal), QStringLiteral("6,87"));
    EXPECT_EQ(Frame->RascFooter()->Text(0), QStringLiteral("Общее колличество балов"));
    EXPECT_EQ(Frame->RascFooter()->Text(1), Smeta->GetBalSt());

    // Table 0 has no stages; a factor of table 1 its five sub-points.
    Open(0b011, 1, 1);
    ASSERT_EQ(Frame->RascTree()->topLevelItemCount(), 2);
    EXPECT_EQ(Cell(0, -1, TfrSmetaASUTP::colName), QStringLiteral("Технічне завдання на створення АСУТП"));
    EXPECT_FALSE(Frame->Pages()->isTabEnabled(TfrSmetaASUTP::pgStad));
    EXPECT_EQ(Frame->SostavGrid()->topLevelItemCount(), 0);
    Focus(1, 0);
    EXPECT_EQ(Frame->SostavGrid()->topLevelItemCount(), 5);
    EXPECT_EQ(Frame->SostavGrid()->topLevelItem(0)->text(TfrSmetaASUTP::sostName),
              QStringLiteral("Розробка загальносистемних рішень"));
    EXPECT_TRUE(Frame->Pages()->isTabEnabled(TfrSmetaASUTP::pgStad));
}

TEST_F(ASUTPEditor, TypedValuesAreStoredOrRefusedAndTheProjectRecalculated)
{
    Open(0b001);
    QTreeWidget *tree = Frame->RascTree();
    // A quantity of Ф3 typed into its cell.
    TypeIntoCell(tree, Frame->RowOf(0, 2), TfrSmetaASUTP::colVal, QStringLiteral("25"));
    EXPECT_EQ(Smeta->Table1->GetRasc(2)->GetInVal(0), QStringLiteral("25"));
    // StateDoc was 0 after setup, so the 2 here can only come from the typed value. The frame is
    // also expected to recalculate by itself; the test never calls CalcDocument.
    EXPECT_EQ(Smeta->StateDoc, 2);
    EXPECT_TRUE(Smeta->RascModify);
    const double points = Smeta->Table1->GetRasc(2)->Bal();
    EXPECT_GT(points, 0);
    EXPECT_EQ(Cell(0, 2, TfrSmetaASUTP::colBal),
              FormatFloat(GetFormatString(Smeta->Table1->DigCount(), false, false, false), points));
    EXPECT_GT(Smeta->FSumZP, 0) << "recalculated";
    EXPECT_EQ(Frame->RascFooter()->Text(1), Smeta->GetBalSt());

    // Text that is no number: the message, the old value back, and the
    // project recalculated all the same.
    Smeta->StateDoc = 0;
    // An impossible sum is planted, because the refused text leaves the value as it was and a
    // skipped recalculation would otherwise go unnoticed.
    Smeta->FSumZP = -1;
    EXPECT_EQ(Modals([&] { TypeIntoCell(tree, Frame->RowOf(0, 2), TfrSmetaASUTP::colVal, QStringLiteral("много")); }),
              QStringList{QStringLiteral("Ошибка при вводе значения!")});
    EXPECT_EQ(Smeta->Table1->GetRasc(2)->GetInVal(0), QStringLiteral("25"));
    EXPECT_EQ(Cell(0, 2, TfrSmetaASUTP::colVal), QStringLiteral("25"));
    EXPECT_EQ(Smeta->Table1->GetRasc(2)->Bal(), points);
    EXPECT_GT(Smeta->FSumZP, 0);
    EXPECT_EQ(Smeta->StateDoc, 2);

    // Only the value cell of a part opens an editor.
    for (auto [part, column] : {std::pair{-1, TfrSmetaASUTP::colVal}, std::pair{2, TfrSmetaASUTP::colName},
                                std::pair{2, TfrSmetaASUTP::colBal}}) {
        tree->setCurrentItem(Frame->RowOf(0, part), column);
        ProcessEvents();
        EXPECT_EQ(OpenEditor(tree), nullptr) << part << " " << column;
        EXPECT_EQ(tree->viewport()->findChild<QWidget *>(QStringLiteral("edValue")), nullptr);
    }

    // A variant part edits through a closed list of its short texts.
    tree->setCurrentItem(Frame->RowOf(0, 0), TfrSmetaASUTP::colVal);
    ProcessEvents();
    auto *list = tree->viewport()->findChild<QComboBox *>(QStringLiteral("edValueInput"));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(list->count(), 4);
    // Index 3 is the fourth degree, worth 8 points. Return commits the choice, and only then do
    // the cell and the stored points change.
    list->setCurrentIndex(3);
    QTest::keyClick(list, Qt::Key_Return);
    ProcessEvents();
    ProcessEvents();
    EXPECT_EQ(Cell(0, 0, TfrSmetaASUTP::colVal), QStringLiteral("IV степень"));
    EXPECT_DOUBLE_EQ(Smeta->Table1->GetRasc(0)->Bal(), 8);
}

TEST_F(ASUTPEditor, ValueButtonOpensTheInputBoxOrTheVariantChoice)
{
    Open(0b001, 1, 1);
    // A counted factor: the input box with the current value.
    Focus(0, 3);
    // Makes a handler for the input box that checks the value offered and types another. The texts
    // are captured by copy, so the handler doesn't depend on the lifetime of the arguments.
    auto input = [](const QString &expected, const QString &typed) {
        return [expected, typed](QWidget *dialog) {
            auto *box = dynamic_cast<QInputDialog *>(dialog);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Ввод значения параметра"));
            EXPECT_EQ(box->labelText(), QStringLiteral("Введите значение"));
            EXPECT_EQ(box->textValue(), expected);
            box->setTextValue(typed);
            box->accept();
        };
    };
    EXPECT_TRUE(Modals([&] { Frame->ValEditButtonClick(); }, input(QString(), QStringLiteral("40"))).isEmpty());
    EXPECT_EQ(Cell(0, 3, TfrSmetaASUTP::colVal), QStringLiteral("40"));
    EXPECT_EQ(Smeta->StateDoc, 2);
    // No number: the message names the text, the value stays.
    EXPECT_EQ(Modals([&] { Frame->ValEditButtonClick(); }, input(QStringLiteral("40"), QStringLiteral("сорок"))),
              QStringList{QStringLiteral("Ошибка при вводе.\nЗначение: \"сорок\" не является числом.")});
    EXPECT_EQ(Cell(0, 3, TfrSmetaASUTP::colVal), QStringLiteral("40"));

    // A variant factor: the full texts in the project's language, the
    // current one chosen; the short text of the pick goes into the cell.
    Focus(0, 0);
    // Set directly in the project's language, so the dialog has to find the current variant by
    // that text: the second degree is row 1 of the list.
    Smeta->Table1->GetRasc(0)->SetInVal(1, QStringLiteral("II ступінь"));
    WithModal([&] { Frame->ValEditButtonClick(); },
              [&](QWidget *dialog) {
                  auto *grid = FindByName<QTreeWidget>(dialog, QStringLiteral("dxG"));
                  ASSERT_EQ(grid->topLevelItemCount(), 4);
                  EXPECT_EQ(grid->currentItem(), grid->topLevelItem(1));
                  EXPECT_EQ(grid->topLevelItem(0)->text(0),
                            QStringLiteral("I ступінь - ТОУ має діючі аналоги в СРСР і, можливо, за кордоном"));
                  grid->setCurrentItem(grid->topLevelItem(0));
                  FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
              });
    // Picking the long text puts only its short form into the cell, the mapping done by
    // ASUTPShortOfFull. The first degree is worth 1 point.
    EXPECT_EQ(Cell(0, 0, TfrSmetaASUTP::colVal), QStringLiteral("I ступінь"));
    EXPECT_DOUBLE_EQ(Smeta->Table1->GetRasc(0)->Bal(), 1);
}

TEST_F(ASUTPEditor, StageGridsAndAStageNotCountingHidesItsBand)
{
    Open(0b110);
    for (TCollRascenkaASUTP *t : {Smeta->Table2.get(), Smeta->Table3.get()})
        ASSERT_TRUE(SetASUTPPartValue(*t->GetRasc(1), 0, QStringLiteral("30")));
    Proj().CalcDocument(nullptr, nullptr, false);
    // The values were changed behind the frame's back, so it has to be loaded again. The second
    // argument counts the factors from 1, so 2 focuses the factor with index 1.
    Frame->LoadRasc(1, 2);
    ASSERT_EQ(Frame->FocusedPart(), Smeta->Table2->GetRasc(1));
    QTreeWidget *grid = Frame->StadGrid();
    TColumnStrip *bands = Frame->StadBands();
    TColumnStrip *footer = Frame->StadFooter();
    EXPECT_EQ(grid->topLevelItemCount(), 5);
    EXPECT_EQ(grid->topLevelItem(1)->text(TfrSmetaASUTP::stadName), QStringLiteral("Организационное обесп."));
    EXPECT_EQ(grid->topLevelItem(0)->text(TfrSmetaASUTP::stadS0Proc), QStringLiteral("80"));
    EXPECT_EQ(footer->Text(TfrSmetaASUTP::stadName), QStringLiteral("Итого"));
    EXPECT_EQ(bands->Text(TfrSmetaASUTP::bandS0), QStringLiteral("ТП (П)"));

    Focus(2, -1);
    ASSERT_EQ(grid->topLevelItemCount(), 1);
    EXPECT_EQ(grid->topLevelItem(0)->text(TfrSmetaASUTP::stadName), QStringLiteral("Стоимость работ"));
    EXPECT_EQ(grid->topLevelItem(0)->text(TfrSmetaASUTP::stadS1Proc), QStringLiteral("60"));
    auto *tp = FindByName<QCheckBox>(Frame, QStringLiteral("chbox_tp"));
    auto *rd = FindByName<QCheckBox>(Frame, QStringLiteral("chbox_p"));
    EXPECT_TRUE(tp->isChecked());
    EXPECT_TRUE(rd->isChecked());
    EXPECT_TRUE(bands->CellShown(TfrSmetaASUTP::bandS1));
    // Kept while both stages count, to compare with the sum after one of them is switched off.
    const double whole = Smeta->Table3->Summa();

    // "Рабочая документация" stops counting: its band and columns go, the
    // totals hold the other stage alone.
    Frame->Pages()->setCurrentIndex(TfrSmetaASUTP::pgStad);
    ProcessEvents();
    // The click goes through the check box, so the frame must store the flag, recalculate and hide
    // the columns without further help from the test.
    rd->click();
    EXPECT_FALSE(Smeta->Table3->Stads[1]->IsCalc);
    EXPECT_EQ(Smeta->StateDoc, 2);
    EXPECT_TRUE(grid->isColumnHidden(TfrSmetaASUTP::stadS1Proc));
    EXPECT_TRUE(grid->isColumnHidden(TfrSmetaASUTP::stadS1Sum));
    EXPECT_FALSE(grid->isColumnHidden(TfrSmetaASUTP::stadS0Sum));
    EXPECT_FALSE(bands->CellShown(TfrSmetaASUTP::bandS1));
    EXPECT_TRUE(bands->CellRect(TfrSmetaASUTP::bandS1).isEmpty());
    EXPECT_FALSE(footer->CellShown(TfrSmetaASUTP::stadS1Sum));
    EXPECT_TRUE(bands->CellShown(TfrSmetaASUTP::bandS0));
    // Only the 40 percent stage is left: a whole of 1000 would become 400. The tolerance of 1
    // allows for the stages having been rounded separately.
    EXPECT_NEAR(Smeta->Table3->Summa(), RoundF(0, whole * 0.4), 1);
    EXPECT_EQ(grid->topLevelItem(0)->text(TfrSmetaASUTP::stadAllProc), QStringLiteral("40"));
    EXPECT_EQ(footer->Text(TfrSmetaASUTP::stadAllSum),
              FormatFloat(GetFormatString(Smeta->Table3->DigCount(), false, false, true), Smeta->Table3->Summa()));
    EXPECT_EQ(grid->topLevelItem(0)->text(TfrSmetaASUTP::stadAllSum), footer->Text(TfrSmetaASUTP::stadAllSum));

    // A percentage typed: a number is kept, anything else refused.
    TypeIntoCell(grid, grid->topLevelItem(0), TfrSmetaASUTP::stadS0Proc, QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(Smeta->Table3->Stads[0]->ProcValue, 50);
    // With the other stage not counting, the total percentage is just the typed one: 50, not 50 +
    // 60.
    EXPECT_EQ(grid->topLevelItem(0)->text(TfrSmetaASUTP::stadAllProc), QStringLiteral("50"));
    // The comparison is exact: the message of this grid has no exclamation mark, while the one of
    // the value cell in the tree has.
    EXPECT_EQ(Modals([&] { TypeIntoCell(grid, grid->topLevelItem(0), TfrSmetaASUTP::stadS0Proc, QStringLiteral("пол")); }),
              QStringList{QStringLiteral("Ошибка при вводе значения")});
    EXPECT_DOUBLE_EQ(Smeta->Table3->Stads[0]->ProcValue, 50);
    EXPECT_EQ(grid->topLevelItem(0)->text(TfrSmetaASUTP::stadS0Proc), QStringLiteral("50"));
}

TEST_F(ASUTPEditor, SubPointsToggleThePointsOfAFactorOfTable1)
{
    Open(0b010);
    ASSERT_TRUE(SetASUTPPartValue(*Smeta->Table2->GetRasc(0), 0, QStringLiteral("Циклический")));
    // Loads the value set above into the page and focuses the factor with index 0, since the
    // second argument counts from 1.
    Frame->LoadRasc(1, 1);
    TRascenkaASUTP &part = *Smeta->Table2->GetRasc(0);
    const double all = part.Bal();
    QTreeWidget *grid = Frame->SostavGrid();
    ASSERT_EQ(grid->topLevelItemCount(), 5);
    EXPECT_EQ(grid->topLevelItem(2)->checkState(TfrSmetaASUTP::sostSelected), Qt::Checked);
    // Emitting the signal doesn't toggle the box by itself, so the changed check state below
    // proves that the frame's handler did it, along with the stored selection.
    emit grid->itemClicked(grid->topLevelItem(2), TfrSmetaASUTP::sostSelected);
    EXPECT_FALSE(part.PunctSelected(2));
    EXPECT_EQ(grid->topLevelItem(2)->checkState(TfrSmetaASUTP::sostSelected), Qt::Unchecked);
    // Dropping one sub-point takes exactly its own points off the factor and leaves the other four
    // counting.
    EXPECT_DOUBLE_EQ(part.Bal(), all - part.Bals(2));
    EXPECT_EQ(Smeta->StateDoc, 2);
    // A click elsewhere in the row changes nothing.
    emit grid->itemClicked(grid->topLevelItem(3), TfrSmetaASUTP::sostName);
    EXPECT_TRUE(part.PunctSelected(3));
}

TEST_F(ASUTPEditor, EditingTheCompositionThroughItsCommand)
{
    Open(0b100);
    // The page's command opens the dialog in kind 1; table 0 ticked comes
    // with the default coefficient, table 2 keeps its own coefficients.
    AddUserKoef(*Smeta->Table3, 1.5);
    WithModal([&] { Window->SmetaAsutpEdit(); },
              [&](QWidget *dialog) {
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Редактирование состава сметы на АСУТП"));
                  FindByName<QCheckBox>(dialog, QStringLiteral("chbox_t1"))->setChecked(true);
                  // F2 accepts the dialog from the keyboard and Escape, used further down, cancels
                  // it.
                  QTest::keyClick(dialog, Qt::Key_F2);
              });
    EXPECT_EQ(ASUTPTableCounts(*Smeta), (TASUTPTableCounts{4, 0, 7}));
    EXPECT_EQ(Smeta->Table1->Koef->Count(), 1);
    EXPECT_EQ(CountKoef(*Smeta->Table1, ASUTPCode), 1);
    EXPECT_EQ(Smeta->Table3->Koef->Count(), 2);
    EXPECT_EQ(Smeta->StateDoc, 2);
    EXPECT_TRUE(Smeta->RascModify && Smeta->ParamModify);
    EXPECT_EQ(Proj().StateDoc, 2);
    EXPECT_EQ(Frame->RascTree()->topLevelItemCount(), 2);

    // Escape leaves everything.
    WithModal([&] { Window->SmetaAsutpEdit(); },
              [&](QWidget *dialog) {
                  FindByName<QCheckBox>(dialog, QStringLiteral("chbox_t3"))->setChecked(false);
                  QTest::keyClick(dialog, Qt::Key_Escape);
              });
    EXPECT_EQ(Smeta->Table3->Count(), 7);

    // With every table taken out the tree is empty; the command still
    // brings tables back.
    WithModal([&] { Window->SmetaAsutpEdit(); },
              [&](QWidget *dialog) {
                  // Table 1 was never filled in this test, so clearing these two boxes leaves the
                  // estimate without tables.
                  for (const char *name : {"chbox_t1", "chbox_t3"})
                      FindByName<QCheckBox>(dialog, QString::fromLatin1(name))->setChecked(false);
                  QTest::keyClick(dialog, Qt::Key_F2);
              });
    EXPECT_EQ(Frame->RascTree()->topLevelItemCount(), 0);
    WithModal([&] { Window->SmetaAsutpEdit(); },
              [&](QWidget *dialog) {
                  FindByName<QCheckBox>(dialog, QStringLiteral("chbox_t2"))->setChecked(true);
                  QTest::keyClick(dialog, Qt::Key_F2);
              });
    ASSERT_EQ(Frame->RascTree()->topLevelItemCount(), 1);
    // With no row to return to, the focus goes to the table just filled. It was empty before, so
    // it also gets its default coefficient.
    EXPECT_EQ(Frame->FocusedTable(), Smeta->Table2.get());
    EXPECT_EQ(CountKoef(*Smeta->Table2, ASUTPCode), 1);
}

TEST_F(ASUTPEditor, CoefficientsOfTheFocusedTable)
{
    Open(0b101);
    ASSERT_TRUE(SetASUTPPartValue(*Smeta->Table3->GetRasc(1), 0, QStringLiteral("30")));
    Proj().CalcDocument(nullptr, nullptr, false);
    Focus(2, 3);
    TASUTPKoefRequest seen;
    // Replaces the selection dialog with a function that records the request and answers at once.
    // It captures locals of this test by reference, which is why the fixture restores the
    // original.
    TfrSmetaASUTP::SelectKoef = [&](QWidget *, const TASUTPKoefRequest &request, TCollKoefficent &result) {
        seen = request;
        // The result is the whole new list, not an addition, so the present coefficients are
        // copied first. Without that the default one would be lost and the count below would be 1.
        result.AssignCopy(*request.Koef, 0);
        auto k = std::make_unique<TKoefficent>();
        k->Code = QStringLiteral("NEW");
        k->Name[0] = QStringLiteral("Новый");
        k->FValue = k->FDefVal = 2;
        k->Formula = QStringLiteral("2");
        k->Sbornik = ASUTPSbornik;
        result.Add(std::move(k));
        return true;
    };
    const double before = Smeta->Table3->Summa();
    Window->SmetaAsuKoeffSel();
    EXPECT_EQ(seen.OwnerKind, 62);
    EXPECT_EQ(seen.Koef, Smeta->Table3->Koef.get());
    EXPECT_EQ(seen.SmetaType, tdASUTP);
    EXPECT_EQ(Smeta->Table3->Koef->Count(), 2);
    EXPECT_GT(before, 0);
    // The added coefficient is 2, so the table's sum doubles; the small tolerance is for rounding.
    EXPECT_NEAR(Smeta->Table3->Summa(), before * 2, 0.02);
    EXPECT_EQ(Frame->FocusedPart(), Smeta->Table3->GetRasc(3)) << "the same part focused again";
    EXPECT_EQ(Frame->KoefGrid()->topLevelItemCount(), 2);

    // Typed into the grid: a formula, an error restoring the old one.
    QTreeWidget *grid = Frame->KoefGrid();
    Frame->Pages()->setCurrentIndex(TfrSmetaASUTP::pgKoef);
    // The order of the rows in the grid isn't taken for granted, so the new coefficient is found
    // by its name.
    const int row = grid->topLevelItem(0)->text(TfrSmetaASUTP::koefName) == QStringLiteral("Новый") ? 0 : 1;
    TypeIntoCell(grid, grid->topLevelItem(row), TfrSmetaASUTP::koefFormula, QStringLiteral("1,5*2"));
    // The search is given the coefficient's Code. The pointer is kept through the edits below,
    // which change this same coefficient in place.
    const TKoefficent *k = Smeta->Table3->Koef->GetKoefByGuid(QStringLiteral("NEW"));
    ASSERT_NE(k, nullptr);
    EXPECT_DOUBLE_EQ(k->get_Value(), 3);
    // The cell shows the result, 1,5*2 = 3 as "3,00", while the coefficient keeps the formula as
    // typed.
    EXPECT_EQ(grid->topLevelItem(row)->text(TfrSmetaASUTP::koefFormula), QStringLiteral("3,00"));
    EXPECT_EQ(
        Modals([&] { TypeIntoCell(grid, grid->topLevelItem(row), TfrSmetaASUTP::koefFormula, QStringLiteral("3*")); })
            .size(),
        1);
    EXPECT_EQ(k->Formula, QStringLiteral("1,5*2"));
    TypeIntoCell(grid, grid->topLevelItem(row), TfrSmetaASUTP::koefNamePrn, QStringLiteral("Для друку"));
    // The project was opened with language 0, so the printed name goes into entry 0 although the
    // text is Ukrainian.
    EXPECT_EQ(k->PrnName[0], QStringLiteral("Для друку"));

    // A part of table 0: owner kind 60; the dialog cancelled changes
    // nothing; without a focused row nothing opens.
    Focus(0, 1);
    // Returning false means cancelled: the request is still recorded, but the result must not
    // reach the table.
    TfrSmetaASUTP::SelectKoef = [&](QWidget *, const TASUTPKoefRequest &request, TCollKoefficent &) {
        seen = request;
        return false;
    };
    Window->KoefficentSel();
    EXPECT_EQ(seen.OwnerKind, 60);
    EXPECT_EQ(Smeta->Table1->Koef->Count(), 1);
    Frame->RascTree()->setCurrentItem(nullptr);
    // A value no table uses. The replaced function is still installed and would overwrite it, so
    // finding -1 afterwards proves that it was not called.
    seen.OwnerKind = -1;
    Window->SmetaAsuKoeffSel();
    EXPECT_EQ(seen.OwnerKind, -1);
}

} // namespace
