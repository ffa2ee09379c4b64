// The contract price by averaged indicators: opening, the group tables in
// their order, the sums without coefficients, typed values, the index
// variable, the manual coefficient, the printed-calculation switch, and the
// entries of the project structure.

#include "ContractTestSupport.h"
#include "UClassDCPokaz.h"
#include "UDCPokazTreeModel.h"
#include "UProjectSeam.h"
#include "UfmDCPokaz.h"
#include "UfmDogovorPrice.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Drives the indicator contract-price window through its own table model, fields and buttons, and
// checks both what it shows and what reaches the project. A test builds a project, opens the
// window directly or through the modal fmDCPokazDLG, makes an edit, and lets pending events run
// before reading the results. Edits act on the window's own contract price, Dc(), and the project
// receives them on apply. The index picker, the contract slots and the project seam are shared by
// the whole process, so whatever a test binds there has to be undone.
class DCPokazWindow : public ContractTest {
protected:
    // The picker is static and outlives the test, while the lambdas the tests put there capture
    // locals by reference; leaving one in place would let a later test call into a dead stack
    // frame.
    ~DCPokazWindow() override { TfmDCPokazTable::IndexPicker = fmSavedPicker; }

    std::unique_ptr<TCollSmetaDocument> MakePokazProject(int method = 0)
    {
        // Kind 1 makes the project's contract price a TDCPokaz, so the window finds the right kind
        // already there and the estimates are in place before it opens.
        auto p = MakeProject(method);
        p->SetTypeDC(1);
        return p;
    }
    std::unique_ptr<TfmDCPokaz> Open(TCollSmetaDocument &p)
    {
        // The project is passed by reference, so tests declare it before the window, which is then
        // destroyed first.
        auto w = std::make_unique<TfmDCPokaz>(nullptr, 0, vzNone, p);
        EXPECT_TRUE(w->Ready());
        w->show();
        ProcessEvents();
        return w;
    }
    // The row of the variable in the table's tree (searched through the
    // children), in the column.
    static QModelIndex Find(const TfmDCPokazTable &table, const QString &name, int column)
    {
        const TDCPokazTreeModel *m = table.Model();
        // A std::function, because the lambda calls itself. The search goes depth first, tests a
        // row before its children, and returns the first match.
        std::function<QModelIndex(const QModelIndex &)> walk = [&](const QModelIndex &parent) -> QModelIndex {
            for (int r = 0; r < m->rowCount(parent); ++r) {
                // The walk descends through column 0, and the requested column is applied only to
                // the index returned. VarOf may give null for a row, hence the check before the
                // name is read.
                const QModelIndex at = m->index(r, 0, parent);
                if (m->VarOf(at) && m->VarOf(at)->GetVarName() == name)
                    return m->index(r, column, parent);
                if (const QModelIndex found = walk(at); found.isValid())
                    return found;
            }
            return QModelIndex();
        };
        return walk(QModelIndex());
    }
    static TVarItemDC *Var(const TfmDCPokazTable &table, const QString &name)
    {
        // Callers dereference the result at once, so the name has to exist in the given table.
        return table.Model()->VarOf(Find(table, name, 0));
    }

    // Initialised while the fixture is constructed, before a test body can replace the picker.
    TDCPokazIndexPicker fmSavedPicker = TfmDCPokazTable::IndexPicker;
};

TEST_F(DCPokazWindow, OpeningOnAPlainProjectReplacesItsContractPriceEvenWhenCancelled)
{
    auto p = MakeProject();
    ASSERT_EQ(p->GetTypeDC(), 0);
    // Starts as true, so the false expected below can only come from the call.
    bool result = true;
    WithModal([&] { result = fmDCPokazDLG(nullptr, *p, vzNone, 0); },
              [&](QWidget *dialog) { static_cast<TfmDCPokaz *>(dialog)->reject(); });
    EXPECT_FALSE(result);
    // Opening alone switches the kind, and rejecting the dialog does not switch it back.
    EXPECT_EQ(p->GetTypeDC(), 1);
    EXPECT_NE(dynamic_cast<TDCPokaz *>(&p->GetDogovorCena()), nullptr);

    // Without a tax system: the message, nothing shown, the kind still 1.
    auto q = MakeProject();
    // Index -1 leaves the project with no current tax system, so the modal that appears is a
    // message box and not the window.
    q->Nalogs->SetCurrentIndex(-1);
    QString text;
    WithModal([&] { result = fmDCPokazDLG(nullptr, *q, vzNone, 0); },
              [&](QWidget *box) {
                  // The text is copied before the answer closes the box.
                  text = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_FALSE(result);
    EXPECT_TRUE(text.contains(QStringLiteral("Некорректно установленна")));
    EXPECT_EQ(q->GetTypeDC(), 1);
}

TEST_F(DCPokazWindow, GroupTabsInTheirOrderEachOnItsGroup)
{
    auto p = MakePokazProject();
    auto w = Open(*p);
    const struct {
        const char *caption;
        TVidZatrat kind;
    } tabs[] = {
        {"Проектные работы", vzProj},
        {"Проектно-планировочные работы", vzProjPlan},
        {"Изыскательские работы (полевые)", vzIzisk},
        {"Изыскательские работы (камеральные)", vzIziskKamer},
        {"Инженерно-геодезические работы", vzEngGeo},
    };
    // These two stop the test on a mismatch, because the loop below indexes five tabs and five
    // tables.
    ASSERT_EQ(w->GroupPages()->count(), 5);
    ASSERT_EQ(w->TableCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w->GroupPages()->tabText(i), QString::fromUtf8(tabs[i].caption));
        EXPECT_EQ(w->Table(i)->Kind(), tabs[i].kind);
        // Compares pointers: a table edits the group inside the window's own contract price, not a
        // copy of it.
        EXPECT_EQ(w->Table(i)->Group(), w->Dc().GetDCPokaz(tabs[i].kind));
        EXPECT_GT(w->Table(i)->Model()->rowCount(), 0) << i;
    }
    // The words of this caption are joined by a middle dot, not a space.
    EXPECT_EQ(w->Pages()->tabText(1), QStringLiteral("Усредненные·показатели"));
    EXPECT_FALSE(w->ParamsPage()->chKoeffDC->isEnabled());
    // isVisibleTo asks whether the control would show if its page did, so the answer holds even
    // when the page is not the current tab.
    EXPECT_FALSE(w->ParamsPage()->chStructStProj->isVisibleTo(w->ParamsPage()));
    EXPECT_TRUE(w->ParamsPage()->edYearDC->isVisibleTo(w->ParamsPage())) << "always, whatever the method";
}

// The estimates carry the coefficients themselves: the contract price adds
// their sums as they are, except the inspection part of a ДСТУ project.
TEST_F(DCPokazWindow, SumsCarryNoCoefficientButTheDSTUInspectionPart)
{
    // Method 2 is the ДСТУ project, the one case where a coefficient is applied to a sum.
    auto p = MakePokazProject(2);
    TStubSmeta &inspection = Estimate(*p, tdObserve, vzProj, -1, 100);
    inspection.PokazStoimost = true;
    // With this switch off the group coefficients become 1, and the test could not tell a
    // multiplied sum from a plain one.
    p->GetDogovorCena().SetIsPrintDCCalc(true);
    auto w = Open(*p);
    const double k = w->Dc().GetKoeffByVidzat(vzProj);
    ASSERT_NE(k, 1.0);
    EXPECT_EQ(w->TotalsPage()->Total("st_itog_2pproj"), Money(1000));
    // 1000 + 500 + 300: the inspection estimate's 100 is left out here and appears only in its own
    // total below, multiplied by k.
    EXPECT_EQ(w->TotalsPage()->Total("st_itog_2p"), Money(1800));
    EXPECT_EQ(w->TotalsPage()->Total("st_itog_observe_osnpokaz"), Money(100 * k));
}

TEST_F(DCPokazWindow, TypedValuesAreTakenOnlyWhenTheyAreNumbers)
{
    auto p = MakePokazProject();
    auto w = Open(*p);
    TfmDCPokazTable *table = w->Table(0);
    const QModelIndex cell = Find(*table, QStringLiteral("Д_2021"), TDCPokazTreeModel::colValue);
    // Д_2021 is a typed value and so editable, while Д_м_2021 is calculated and must refuse
    // editing.
    ASSERT_TRUE(cell.isValid());
    ASSERT_TRUE(table->Model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(table->Model()->flags(Find(*table, QStringLiteral("Д_м_2021"), TDCPokazTreeModel::colValue)) &
                 Qt::ItemIsEditable)
        << "a formula is not typed";
    const double before = w->Dc().GetKoeffByVidzat(vzProj);

    table->Model()->setData(cell, QStringLiteral("abc"));
    ProcessEvents();
    // 250 is the value the variable had before the edit; text that is not a number leaves it
    // alone.
    EXPECT_DOUBLE_EQ(Var(*table, QStringLiteral("Д_2021"))->GetValue(), 250);

    table->Model()->setData(cell, QStringLiteral("1,5"));
    ProcessEvents();
    EXPECT_DOUBLE_EQ(Var(*table, QStringLiteral("Д_2021"))->GetValue(), 1.5);
    EXPECT_NE(w->Dc().GetKoeffByVidzat(vzProj), before) << "recalculated";
    // The mask shows at least two and at most five decimals, so a coefficient of 1 reads 1,00 and
    // one of 1.25 reads 1,25.
    EXPECT_EQ(table->PlanField()->text(), FormatFloat(QStringLiteral("##0.00###"), w->Dc().GetKoeffByVidzat(vzProj)));
    EXPECT_EQ(Find(*table, QStringLiteral("Д_2021"), TDCPokazTreeModel::colValue).data().toString(),
              QStringLiteral("1,5"));
}

TEST_F(DCPokazWindow, TheIndexWithoutAPeriodOpensAtNovember2021)
{
    auto p = MakePokazProject();
    auto w = Open(*p);
    TfmDCPokazTable *table = w->Table(0);
    QString begYear;
    // -1 marks a picker that was not called; no month or table type expected below has that value.
    int begMonth = -1, tableType = -1;
    // Replaces the index dialog. The start period arrives in by and bm, the choice goes back
    // through the other references, and returning 1 means a pick was made.
    TfmDCPokazTable::IndexPicker = [&](QWidget *, int type, const QString &, QString &by, QString &ey, int32_t &bm,
                                       int32_t &em, int, double &value, QString &note, QString &, bool &fact) {
        tableType = type;
        begYear = by;
        begMonth = bm;
        ey = QStringLiteral("2024");
        em = 3;
        value = 1.25;
        note = QStringLiteral("ИПЦ");
        fact = true;
        return 1;
    };
    table->ValueClicked(Find(*table, QStringLiteral("К_сп"), TDCPokazTreeModel::colValue));
    EXPECT_EQ(tableType, 5);
    EXPECT_EQ(begYear, QStringLiteral("2021"));
    EXPECT_EQ(begMonth, 11);
    const TVarItemDC *index = Var(*table, QStringLiteral("К_сп"));
    EXPECT_DOUBLE_EQ(index->GetValue(), 1.25);
    EXPECT_EQ(index->GetIndxEndYear(), QStringLiteral("2024"));
    EXPECT_EQ(index->GetIndxEndMonth(), 3);
    // The picker never wrote to bm, so the month stored here is the default start it was offered.
    EXPECT_EQ(index->GetIndxBegMonth(), 11);
    EXPECT_TRUE(index->GetIsFact());
    EXPECT_EQ(index->GetDiscript(0), QStringLiteral("ИПЦ"));

    // A period chosen before is handed as it is; a cancelled pick changes
    // nothing; other cells open nothing.
    TfmDCPokazTable::IndexPicker = [&](QWidget *, int, const QString &, QString &by, QString &, int32_t &bm, int32_t &,
                                       int, double &value, QString &, QString &, bool &) {
        begYear = by;
        begMonth = bm;
        // Written although the pick is cancelled by returning 2; the variable must keep 1.25 and
        // ignore the 9.
        value = 9;
        return 2;
    };
    table->ValueClicked(Find(*table, QStringLiteral("К_сп"), TDCPokazTreeModel::colValue));
    EXPECT_EQ(begYear, QStringLiteral("2021"));
    EXPECT_EQ(begMonth, 11);
    EXPECT_DOUBLE_EQ(Var(*table, QStringLiteral("К_сп"))->GetValue(), 1.25);
    // Reset so that a call of the picker would show, since it overwrites this variable. Neither
    // the name cell of the index nor the value cell of another variable may open it.
    begMonth = -1;
    table->ValueClicked(Find(*table, QStringLiteral("К_сп"), TDCPokazTreeModel::colName));
    table->ValueClicked(Find(*table, QStringLiteral("К_7"), TDCPokazTreeModel::colValue));
    EXPECT_EQ(begMonth, -1);
}

TEST_F(DCPokazWindow, TheManualCoefficient)
{
    auto p = MakePokazProject();
    auto w = Open(*p);
    TfmDCPokazTable *table = w->Table(0);
    // Read before the manual switch is touched, to compare with what the field shows once the
    // switch is off again.
    const double calculated = w->Dc().GetKoeffByVidzat(vzProj);
    EXPECT_TRUE(table->PlanField()->isReadOnly());
    table->PlanSwitch()->setChecked(true);
    EXPECT_TRUE(table->Group()->CheckKoefByUser);
    EXPECT_FALSE(table->PlanField()->isReadOnly());
    table->PlanField()->setText(QStringLiteral("abc"));
    // Setting the text does not finish the edit; PlanLeft is what carries it into the group, so it
    // follows each change.
    table->PlanLeft();
    const double kept = table->Group()->KoefByUser;
    table->PlanField()->setText(QStringLiteral("1,25"));
    table->PlanLeft();
    EXPECT_DOUBLE_EQ(table->Group()->KoefByUser, 1.25);
    // Shows that the first, non-numeric text had not already produced 1.25, so that value comes
    // from the second one.
    EXPECT_NE(kept, 1.25);
    EXPECT_DOUBLE_EQ(w->Dc().GetKoeffByVidzat(vzProj), 1.25);

    table->PlanSwitch()->setChecked(false);
    EXPECT_FALSE(table->Group()->CheckKoefByUser);
    EXPECT_TRUE(table->PlanField()->isReadOnly());
    // Turning the switch off brings back the calculated coefficient, not the last one typed.
    EXPECT_EQ(table->PlanField()->text(), FormatFloat(QStringLiteral("##0.00###"), calculated));
}

// "Печать" prints the working copy while printing is bound; without it the
// command is off and says why.
TEST_F(DCPokazWindow, PrintingTheWorkingCopy)
{
    auto p = MakePokazProject();
    const TDogovorCena *printed = nullptr;
    // Bound before the window is opened, because the print command is expected to be enabled as
    // soon as the window is up.
    ContractSlots().PrintDogovorPrice = [&](QWidget *, TCollSmetaDocument &project, const TNalog *,
                                            const TDogovorCena &dc) {
        EXPECT_EQ(&project, p.get());
        printed = &dc;
    };
    auto w = Open(*p);
    QAction *print = w->findChild<QAction *>(QStringLiteral("actPrint"));
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isEnabled());
    print->trigger();
    // Compares addresses: the window must pass its own contract price, unsaved edits included, and
    // not the project's.
    EXPECT_EQ(printed, &w->Dc());

    ContractSlots() = TContractSlots();
    // A second window is opened to see the command without a binding; the first one was created
    // while printing was bound.
    auto off = Open(*p);
    QAction *none = off->findChild<QAction *>(QStringLiteral("actPrint"));
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isEnabled());
    EXPECT_EQ(none->toolTip(), QStringLiteral("Печать договорной цены еще не входит в программу"));
}

TEST_F(DCPokazWindow, ClearingThePrintedCalculationMakesEveryGroupOne)
{
    auto p = MakePokazProject();
    p->GetDogovorCena().SetIsPrintDCCalc(true);
    auto w = Open(*p);
    ASSERT_TRUE(w->ParamsPage()->chboxPrintCalc->isChecked());
    // Makes sure the field does not already read 1,00, otherwise the check after clearing would
    // prove nothing.
    ASSERT_NE(w->Table(0)->PlanField()->text(), QStringLiteral("1,00"));
    w->ParamsPage()->chboxPrintCalc->setChecked(false);
    EXPECT_EQ(w->Table(0)->PlanField()->text(), QStringLiteral("1,00"));
    // Another group is checked on its own tab, because the switch has to reach all groups and not
    // just the one on display.
    w->GroupPages()->setCurrentIndex(2);
    EXPECT_EQ(w->Table(2)->PlanField()->text(), QStringLiteral("1,00"));
}

TEST_F(DCPokazWindow, ApplyHandsTheGroupsToTheProject)
{
    auto p = MakePokazProject();
    bool result = false;
    WithModal([&] { result = fmDCPokazDLG(nullptr, *p, vzNone, 0); },
              [&](QWidget *dialog) {
                  auto *w = static_cast<TfmDCPokaz *>(dialog);
                  // Lets the dialog finish its pending events before the edit; the second call
                  // does the same for the edit before it is applied.
                  ProcessEvents();
                  TfmDCPokazTable *table = w->Table(0);
                  table->Model()->setData(Find(*table, QStringLiteral("Д_pik"), TDCPokazTreeModel::colValue),
                                          QStringLiteral("247"));
                  ProcessEvents();
                  w->ApplyClick();
              });
    EXPECT_TRUE(result);
    EXPECT_TRUE(p->ModifyDCena);
    EXPECT_TRUE(p->ModifyProp);
    EXPECT_EQ(p->StateDoc, 2);
    // Casting to a reference throws std::bad_cast if the project holds another kind of contract
    // price, so the test fails here and not on a null pointer.
    auto &dc = dynamic_cast<TDCPokaz &>(p->GetDogovorCena());
    // The value is looked up in the project's own group, where Д_pik sits under the heading at
    // position 1, so it proves that apply carried the edit over.
    auto *heading = dynamic_cast<TCollVarItemDC *>(dc.GetDCPokaz(vzProj)->GetItemVar(1));
    ASSERT_NE(heading, nullptr);
    EXPECT_DOUBLE_EQ(heading->GetVarByName(QStringLiteral("Д_pik"))->GetValue(), 247);
}

// The project structure's entries: each command opens the window of its
// kind, the contract-price command and a contract coefficient the window of
// the project's own kind, which stays.
TEST_F(DCPokazWindow, TheStructuresEntriesOpenTheWindowOfTheirKind)
{
    // Fills the entries of the project seam; the check below stops the test if one of them is
    // still empty.
    BindContractWindows();
    const TProjectSeam &seam = ProjectSeam();
    ASSERT_TRUE(seam.DogovorPrice && seam.DogovorPriceChange && seam.DCPokaz);
    // Each row gives the kind before, the entry used, the window expected and the kind afterwards.
    // For example, {1, 0} takes an indicator project through the plain entry: fmDogovorPrice opens
    // and the kind drops to 0, while {1, 2} opens fmDCPokaz and the kind stays 1.
    const struct {
        int type;
        int entry; // 0 plain, 1 by indicators, 2 the project's own
        const char *window;
        int typeAfter;
    } cases[] = {
        {1, 2, "fmDCPokaz", 1}, {0, 2, "fmDogovorPrice", 0}, {0, 1, "fmDCPokaz", 1}, {1, 0, "fmDogovorPrice", 0},
    };
    for (const auto &c : cases) {
        auto p = MakeProject();
        p->SetTypeDC(c.type);
        QString shown;
        WithModal(
            [&] {
                switch (c.entry) {
                case 0: seam.DogovorPrice(nullptr, *p, vzEngGeo, 0); break;
                case 1: seam.DCPokaz(nullptr, *p, vzNone, 0); break;
                default: seam.DogovorPriceChange(nullptr, *p, vzEngGeo, 0); break;
                }
            },
            [&](QWidget *dialog) {
                shown = dialog->objectName();
                // The cast gives null for the indicator window, so the page is checked only in the
                // plain one. Both entries that can open it are called with vzEngGeo, which is page
                // 2.
                if (auto *plain = dynamic_cast<TfmDogovorPrice *>(dialog)) {
                    EXPECT_EQ(plain->StructPages()->currentIndex(), 2) << "at the coefficient's kind";
                }
                static_cast<QDialog *>(dialog)->reject();
            });
        EXPECT_EQ(shown, QLatin1String(c.window)) << c.type << " " << c.entry;
        // The dialog was rejected, so a changed kind comes from opening the window and not from
        // applying it.
        EXPECT_EQ(p->GetTypeDC(), c.typeAfter) << c.type << " " << c.entry;
    }
    // The seam is global; emptying it keeps these bindings out of the tests that run next.
    ProjectSeam() = TProjectSeam();
}

} // namespace
